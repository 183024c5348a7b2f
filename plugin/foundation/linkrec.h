/* Link markers: the record that ties a piece of output to a catalog key and
 * a few more values, and its compact letter-coded text form as documents
 * store it (own data of a box, data of a link-marker hidden item). The text
 * form is the same in every build. */
#pragma once

#include "foundation/base.h"

/* Flags of a link marker. */
enum : uint8 {
    linkflag_p = 0x1,
    linkflag_t = 0x2,
    linkflag_u = 0x4,
    linkflag_o = 0x8,
};

/* Text capacities in units, the NUL included. */
enum : int32 { linkdmax = 256, linkkeymax = 256, linkfmax = 64, linksmax = 64 };

/* A link marker in memory. A number 0, an empty text and a clear flag are
 * absent. Texts are in the build's units (host 6: Windows Latin bytes). */
struct linkrec {
    tunit dtext[linkdmax];    /* D: at most 255 units */
    uint8 flags;              /* linkflag_... */
    tunit key[linkkeymax];    /* K: at most 255 units */
    tunit ftext[linkfmax];    /* F: at most 63 units */
    int32 number;             /* # */
    int32 evalue;             /* E */
    int32 cvalue;             /* C */
    tunit stext[linksmax];    /* S: at most 63 units */
};

/* Bytes callers give the encoder. */
constexpr int32 linktextmax = 2048;

/* Clears every byte: empty texts, no flags, all numbers 0. */
void linkrecclear(linkrec* r);

/* Writes the record's present fields in their fixed order (E, the flags P,
 * T, U, O, C, D, K, F, #, S) as text form into buf. 1 with *outlen the
 * bytes written; 0 when they do not fit in cap bytes: then *outlen is 0
 * and, when cap allows, buf holds an empty NUL-terminated text. Never
 * writes past cap bytes; no terminator on success. */
int16 linkrecencode(int32 cap, void* buf, int32* outlen /* OUT */, const linkrec* r);

/* Clears the record, then reads len bytes of text form into it. 1 when
 * every byte was read as fields; 0 for a malformed text, with the fields
 * decoded before the fault kept. */
int16 linkrecdecode(const void* text, linkrec* r, int32 len);
