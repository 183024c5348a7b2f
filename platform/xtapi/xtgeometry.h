/* Host geometry service: the shape references of free-shaped boxes. */
#pragma once

#include "xtapi/xttypes.h"

struct xtgeomsvc {
    /* a copy of the shape the caller owns; 0 or -108 */
    int32 (*dupshape)(int32 shape, int32* out);
    void (*disposeshape)(int32 shape);
};
