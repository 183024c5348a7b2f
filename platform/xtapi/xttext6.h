/* Host 6 only: the host's help with its 8-bit texts. It turns a
 * length-prefixed string (a length byte and at most 255 bytes) into a plain
 * one and releases the text records some of its calls hand out. */
#pragma once

#include "xtapi/xttypes.h"

typedef struct xthosttext6* xthtext6; /* a text record the host hands out */

constexpr uint32 xtif_text6 = 0x36545458; /* "XTT6" xttext6svc */

struct xttext6svc {
    /* the string's bytes and a NUL into out (256 bytes) */
    void (*pstrtocstr)(const unsigned char* pstr, char* out /* OUT */);
    void (*releasetext)(xthtext6 t);                 /* frees the record; null is ignored */
};
