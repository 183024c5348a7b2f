/* The geometry service (xtgeomsvc): shape references of free-shaped boxes,
 * copied and disposed in the model's store of shapes; disposals of
 * unknown shapes are counted. */
#include "host/model/boxes.h"
#include "host/services/services.h"
#include "xtapi/xtgeometry.h"

using host::group;

static struct geomstate {
    int32_t baddisposals = 0;
} gs;

void host::geometryreset()
{
    gs = geomstate{};
}

int32_t host::badshapedisposals()
{
    return gs.baddisposals;
}

/* A copy of the shape in *out; -43 for an unknown shape. */
template <int H>
static int32 dupshape(int32 shape, int32* out)
{
    bool fail = host::failcall(group::geometry, "dupshape", H);
    if (out == nullptr)
        return -43;
    *out = 0;
    if (fail)
        return xtnomem;
    int32 copy = host::dupshape(shape);
    if (copy == 0)
        return -43;
    *out = copy;
    return 0;
}

template <int H>
static void disposeshape(int32 shape)
{
    host::logcall(group::geometry, "disposeshape", H);
    if (shape != 0 && !host::disposeshape(shape))
        gs.baddisposals++;
}

template <int H>
static const xtgeomsvc geomsvc = {
    dupshape<H>,     /* dupshape */
    disposeshape<H>, /* disposeshape */
};

host::servicetable host::geometrytable(int face)
{
    switch (face) {
    case 8: return {&geomsvc<8>, sizeof(xtgeomsvc)};
    case 7: return {&geomsvc<7>, sizeof(xtgeomsvc)};
    case 6: return {&geomsvc<6>, sizeof(xtgeomsvc)};
    default: return {nullptr, 0};
    }
}
