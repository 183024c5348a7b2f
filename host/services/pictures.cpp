/* The picture service (xtpicsvc). Picture import needs the host's files,
 * which come in a later step: until then every import answers -1. */
#include "host/services/services.h"
#include "xtapi/xtpicture.h"

using host::group;

template <int H>
static int32 importfile(xtfsobj /*file*/, xtboxref /*box*/, int32 /*a*/, int32 /*b*/, int32 /*c*/)
{
    return host::failcall(group::picture, "importfile", H) ? xtnomem : -1;
}

template <int H>
static int32 importspec(const filespec* /*file*/, xtboxref /*box*/, int32 /*a*/, int32 /*b*/,
                        int32 /*c*/)
{
    return host::failcall(group::picture, "importfile", H) ? xtnomem : -1;
}

static const xtpicsvc<8> picsvc8 = {
    importfile<8>, /* importfile */
    nullptr,       /* getpicture */
};

static const xtpicsvc<7> picsvc7 = {
    importspec<7>, /* importfile */
    nullptr,       /* getpicture */
};

static const xtpicsvc<6> picsvc6 = {
    importspec<6>, /* importfile */
    nullptr,       /* getpicture */
    nullptr,       /* boxqueryattr */
};

host::servicetable host::picturetable(int face)
{
    switch (face) {
    case 8: return {&picsvc8, sizeof(xtpicsvc<8>)};
    case 7: return {&picsvc7, sizeof(xtpicsvc<7>)};
    case 6: return {&picsvc6, sizeof(xtpicsvc<6>)};
    default: return {nullptr, 0};
    }
}
