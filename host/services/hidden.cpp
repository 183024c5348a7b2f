/* The hidden-item service (xthiddensvc). */
#include "host/services/services.h"
#include "xtapi/xthidden.h"

static const xthiddensvc hiddensvc = {nullptr, nullptr, nullptr, nullptr, nullptr};

host::servicetable host::hiddentable(int face)
{
    if (face != 8 && face != 7 && face != 6)
        return {nullptr, 0};
    return {&hiddensvc, sizeof hiddensvc};
}
