/* The tokenizer: turns the statement text between the chevrons, handed to
 * it one character at a time with its position in the prototype story,
 * into tokens on the flat scan list. It enters the language's keywords into
 * the name table and owns the token buffer. */
#pragma once

#include "foundation/base.h"

struct node;

/* Most units one number, identifier or string constant may hold. */
constexpr int32 tokbufmax = 1024;

/* The end marker tokend feeds: every value from it up ends a statement. */
constexpr int32 tokendmarker = kHostVersion == 6 ? 0x100 : 0x10000;

/* Enters the keywords and makes the token buffer; 0, or -1 when the host
 * has no memory for the buffer. */
int16 tokinit(void);
/* Enters an 8-bit spelling as the keyword of the code; 0, or -1 when it
 * could not be entered. */
int16 tokdefkeyword(int32 code, const char* spelling, int32 length);
/* Back to "between tokens"; called at every open chevron. */
void tokreset(void);
/* Feeds one character at its position in the story; 0, or -1 when an error
 * has been shown (the parse must stop). */
int16 tokchar(int32 c, int32 pos);
/* Feeds the end marker: finishes a pending token, refuses an open string. */
int16 tokend(int32 pos);
/* Releases the token buffer. */
void tokfree(void);
/* A token of the code from the current token's start up to pos (at least
 * one position), handed to the token sink; null when out of memory. */
node* tokemit(int32 code, int32 paysize, int32 pos);
/* Selects count positions from start, shows the message (list, item) with
 * its singular or plural ending; -1. */
int16 tokerror(int32 start, int32 count, int16 list, int16 item);
/* Selects [start, end) with the flag in the story of the box being scanned. */
void tokselect(int32 start, int32 end, int32 flag);
