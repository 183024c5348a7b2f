/* The file service (xtfilesvc). Files come in a later step of the host:
 * until then opening answers -43 (not found) and no object can be made of
 * a filespec (-1), so the plug-in's file paths see a missing file. */
#include "host/services/services.h"
#include "xtapi/xtfile.h"

using host::group;

template <int H>
static int32 openbyname(xthstr /*name*/, int32 /*location*/, int32 /*perm*/, int16* /*ref*/)
{
    return host::failcall(group::file, "openbyname", H) ? xtnomem : -43;
}

template <int H>
static int32 openbyname8bit(const char* /*name*/, int32 /*location*/, int32 /*perm*/,
                            int16* /*ref*/)
{
    return host::failcall(group::file, "openbyname", H) ? xtnomem : -43;
}

template <int H>
static int32 openspec(const filespec* /*fs*/, int32 /*perm*/, int16* /*ref*/)
{
    return host::failcall(group::file, "openspec", H) ? xtnomem : -43;
}

template <int H>
static int32 newspecobj(const filespec* /*fs*/, xtfsobj* out)
{
    bool fail = host::failcall(group::file, "newspecobj", H);
    if (out)
        *out = nullptr;
    return fail ? xtnomem : -1;
}

template <int H>
static void releasespecobj(xtfsobj /*o*/)
{
    host::logcall(group::file, "releasespecobj", H);
}

static const xtfilesvc<8> filesvc8 = {
    openbyname<8>,     /* openbyname */
    openspec<8>,       /* openspec */
    newspecobj<8>,     /* newspecobj */
    releasespecobj<8>, /* releasespecobj */
};

static const xtfilesvc<7> filesvc7 = {
    openbyname8bit<7>, /* openbyname */
    openspec<7>,       /* openspec */
    newspecobj<7>,     /* newspecobj */
    releasespecobj<7>, /* releasespecobj */
};

static const xtfilesvc<6> filesvc6 = {{
    openbyname8bit<6>, /* openbyname */
    openspec<6>,       /* openspec */
    newspecobj<6>,     /* newspecobj */
    releasespecobj<6>, /* releasespecobj */
}};

host::servicetable host::filetable(int face)
{
    switch (face) {
    case 8: return {&filesvc8, sizeof(xtfilesvc<8>)};
    case 7: return {&filesvc7, sizeof(xtfilesvc<7>)};
    case 6: return {&filesvc6, sizeof(xtfilesvc<6>)};
    default: return {nullptr, 0};
    }
}
