/* Host dialog service: texts of dialog items. An item is the host's
 * reference of an item of an open dialog. Hosts 8 and 7 pass string
 * objects; host 6 length-prefixed 8-bit strings. */
#pragma once

#include "xtapi/xtstrings.h"

typedef int32 xtdlgitem;

template <int H> struct xtdlgsvc {
    int32 (*settext)(xtdlgitem item, xthstr text);                  /* static text; null text clears */
    int32 (*gettext)(xtdlgitem item, xthstr* out);                  /* at most 256 units */
    int32 (*setedittext)(xtdlgitem item, xthstr text, int32 a);
    int32 (*getedittext)(xtdlgitem item, xthstr* out, int32 a, int32 b);
    int32 (*setcombotext)(xtdlgitem item, xthstr text, int32 a, int32 b);
    int32 (*getcombotext)(xtdlgitem item, xthstr* out, int32 a, int32 b, int32 c);
};

template <> struct xtdlgsvc<6> {
    int32 (*settext)(xtdlgitem item, const unsigned char* pstr);
    int32 (*gettext)(xtdlgitem item, unsigned char* pstr /* OUT: 256 bytes */);
    int32 (*setedittext)(xtdlgitem item, const unsigned char* pstr, int32 a);
    int32 (*getedittext)(xtdlgitem item, unsigned char* pstr, int32 a, int32 b);
    int32 (*setcombotext)(xtdlgitem item, const unsigned char* pstr, int32 a, int32 b);
    int32 (*getcombotext)(xtdlgitem item, unsigned char* pstr, int32 a, int32 b, int32 c);
};
