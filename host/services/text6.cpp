/* Face 6's help with 8-bit texts: a length-prefixed string made plain, and
 * the release of the text records that face hands out (none are handed out
 * yet; releasing null or an unknown record does nothing). */
#include <cstring>

#include "host/services/services.h"
#include "xtapi/xttext6.h"

using host::group;

static void pstrtocstr(const unsigned char* pstr, char* out)
{
    host::logcall(group::text, "pstrtocstr", 6);
    if (out == nullptr)
        return;
    out[0] = 0;
    if (pstr == nullptr)
        return;
    std::memcpy(out, pstr + 1, pstr[0]);
    out[pstr[0]] = 0;
}

static void releasetext(xthtext6 t)
{
    (void)t;
    host::logcall(group::text, "releasetext", 6);
}

static const xttext6svc text6svc = {
    pstrtocstr,  /* pstrtocstr */
    releasetext, /* releasetext */
};

host::servicetable host::text6table(int face)
{
    if (face != 6)
        return {nullptr, 0};
    return {&text6svc, sizeof text6svc};
}
