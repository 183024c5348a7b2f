/* The import-run memory arena: zeroed memory for everything the tokenizer,
 * the parser and the executor make in one run, released as a whole. */
#pragma once

#include "foundation/base.h"

/* Creates the arena; 0, or -1 when the host has no memory. */
int16 meminit(void);
/* size zeroed bytes, or null (out of memory; a negative size is reported). */
void* memalloc(int32 size);
/* Releases every block of the run and the slot table. */
void memfreeall(void);
