/* Host picture service: importing a picture file into a picture box. */
#pragma once

#include "xtapi/xtfile.h"

template <int H> struct xtpicsvc {
    int32 (*importfile)(xtfsobj file, xtboxref box, int32 a, int32 b, int32 c);
};

template <> struct xtpicsvc<7> {
    int32 (*importfile)(const filespec* file, xtboxref box, int32 a, int32 b, int32 c);
};
template <> struct xtpicsvc<6> : xtpicsvc<7> {};
