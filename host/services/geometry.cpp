/* The geometry service (xtgeomsvc): shape references of free-shaped boxes. */
#include "host/services/services.h"
#include "xtapi/xtgeometry.h"

static const xtgeomsvc geomsvc = {};

host::servicetable host::geometrytable(int face)
{
    return face == 8 || face == 7 || face == 6 ? servicetable{&geomsvc, sizeof geomsvc}
                                               : servicetable{nullptr, 0};
}
