/* Host measurement service: measurement text to 16.16 values and back.
 * Kinds: 4 a length in points (units pt, p, in and ", mm, cm, c; a bare
 * number is points), 100 a plain number, 101 a percentage (100% = 1.0). */
#pragma once

#include "xtapi/xtstrings.h"

enum : int32 { measkind_length = 4, measkind_number = 100, measkind_percent = 101 };

template <int H> struct xtmeasuresvc {
    /* text -> value; *valid nonzero when the text was a valid measurement */
    int32 (*texttovalue)(xthstr text, xtfixed* value, int32 kind, int32 flag, int32* valid);
    /* value -> new text object; *ok nonzero on success */
    int32 (*valuetotext)(xtfixed value, int32 kind, xthstr* out, int32* ok);
    /* count bytes of 8-bit text written on the other platform (Mac Roman)
       become this platform's Windows Latin in place ('?' for a character
       without a byte); 0, or -1 for bad arguments */
    int32 (*foreigntext)(unsigned char* text, int32 count);
};

/* Host 6: length-prefixed 8-bit strings (a length byte, at most 255 bytes). */
template <> struct xtmeasuresvc<6> {
    int32 (*texttovalue)(const unsigned char* pstr, xtfixed* value, int32 kind, int32 flag, int32* valid);
    int32 (*valuetotext)(xtfixed value, int32 kind, unsigned char* pstr /* OUT: 256 bytes */, int32* ok);
    int32 (*foreigntext)(unsigned char* text, int32 count); /* as for hosts 8 and 7 */
};
