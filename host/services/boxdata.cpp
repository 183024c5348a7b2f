/* The optional per-box data service (xtboxdatasvc) of faces 8 and 7: the
 * 36-byte block the model keeps per box. Offered only while a test has
 * switched it on (off after a reset), as a host without it behaves. */
#include <cstring>

#include "host/model/document.h"
#include "host/services/services.h"
#include "xtapi/xtbox.h"

using host::group;

static struct boxdatastate {
    bool on = false;
} bds;

void host::boxdatareset()
{
    bds = boxdatastate{};
}

void host::setboxdataservice(bool present)
{
    bds.on = present;
}

/* 1 when the box has a block, else 0 (also for no such box). */
template <int H>
static int32 hasdata(xtboxref b)
{
    if (host::failcall(group::boxdata, "hasdata", H))
        return 0;
    const host::box* x = host::findbox(b);
    return x != nullptr && x->boxdata.size() == size_t(boxdatasize) ? 1 : 0;
}

/* The block into the 36 bytes of out; -43 for no such box or no block. */
template <int H>
static int32 readdata(xtboxref b, void* out)
{
    if (host::failcall(group::boxdata, "readdata", H))
        return xtnomem;
    const host::box* x = host::findbox(b);
    if (x == nullptr || out == nullptr || x->boxdata.size() != size_t(boxdatasize))
        return -43;
    std::memcpy(out, x->boxdata.data(), size_t(boxdatasize));
    return 0;
}

template <int H>
static const xtboxdatasvc boxdatasvc = {
    hasdata<H>,  /* hasdata */
    readdata<H>, /* readdata */
};

host::servicetable host::boxdatatable(int face)
{
    if (!bds.on)
        return {nullptr, 0};
    switch (face) {
    case 8: return {&boxdatasvc<8>, sizeof(xtboxdatasvc)};
    case 7: return {&boxdatasvc<7>, sizeof(xtboxdatasvc)};
    default: return {nullptr, 0};
    }
}
