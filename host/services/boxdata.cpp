/* The optional per-box data service (xtboxdatasvc) of faces 8 and 7. */
#include "host/services/services.h"
#include "xtapi/xtbox.h"

static const xtboxdatasvc boxdatasvc = {};

host::servicetable host::boxdatatable(int face)
{
    return face == 8 || face == 7 ? servicetable{&boxdatasvc, sizeof boxdatasvc}
                                  : servicetable{nullptr, 0};
}
