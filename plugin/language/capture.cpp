/* Inline box capture. */
#include "language/capture.h"

int16 parseboxp(boxrec** out, int32* kind, xtboxref, proto*)
{
    *out = nullptr;
    *kind = 0;
    return -1;
}

void freeboxrecs(proto*) {}

void freeprototypeboxes(void) {}
