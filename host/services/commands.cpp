/* The command service (xtcmdsvc) and the optional view-update service. */
#include "host/services/services.h"
#include "xtapi/xtcommand.h"

static const xtcmdsvc cmdsvc = {nullptr, nullptr};

host::servicetable host::commandtable(int face)
{
    if (face != 8 && face != 7 && face != 6)
        return {nullptr, 0};
    return {&cmdsvc, sizeof cmdsvc};
}

host::servicetable host::viewtable(int)
{
    return {nullptr, 0};
}
