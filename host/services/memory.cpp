/* The memory service: movable handles (32-bit ids of blocks), plain
 * pointers, the last memory error and 16.16 multiply and divide. Bytes not
 * cleared on request are filled with 0xA5, so reliance on cleared memory
 * shows; a resize always moves the block, so stale addresses show too. */
#include <climits>
#include <cstring>
#include <map>
#include <memory>

#include "host/services/services.h"
#include "xtapi/xtmemory.h"

using host::group;

constexpr size_t kmaxblock = size_t(256) << 20; /* the host's largest block */
constexpr uint8_t kjunk = 0xA5;

namespace {

/* A handle's block. */
struct memblock {
    std::unique_ptr<uint8_t[]> bytes; /* at least one byte, so addresses are never null */
    size_t size = 0;
    int32_t locks = 0;
};

static struct memstate {
    std::map<xthandle, memblock> handles;
    std::map<void*, std::unique_ptr<uint8_t[]>> ptrs;
    xthandle next = 0x100;
    int32 lasterror = 0;
    int32_t baduses = 0;
} ms;

}  // namespace

/* A new block of size bytes, cleared or filled with junk; null when the
 * size is beyond the host's largest block. */
static std::unique_ptr<uint8_t[]> newbytes(size_t size, bool clear)
{
    if (size > kmaxblock)
        return nullptr;
    std::unique_ptr<uint8_t[]> b(new (std::nothrow) uint8_t[size ? size : 1]);
    if (b)
        std::memset(b.get(), clear ? 0 : kjunk, size ? size : 1);
    return b;
}

static memblock* findblock(xthandle h)
{
    auto it = ms.handles.find(h);
    return it == ms.handles.end() ? nullptr : &it->second;
}

/* A handle for the block; 0 when the ids ran out (never in practice). */
static xthandle addblock(std::unique_ptr<uint8_t[]> bytes, size_t size)
{
    if (ms.next == 0)
        return 0;
    xthandle h = ms.next++;
    ms.handles[h] = memblock{std::move(bytes), size, 0};
    return h;
}

template <int H>
static xthandle newhandle(int32 size, int32 clear)
{
    if (host::failcall(group::memory, "newhandle", H) || size < 0) {
        ms.lasterror = xtnomem;
        return 0;
    }
    std::unique_ptr<uint8_t[]> b = newbytes(size_t(size), clear != 0);
    xthandle h = b ? addblock(std::move(b), size_t(size)) : 0;
    ms.lasterror = h ? 0 : xtnomem;
    return h;
}

/* Resizes, keeping the bytes up to the smaller size; the block moves. */
template <int H>
static int32 sethandlesize(xthandle h, int32 size)
{
    memblock* m = findblock(h);
    if (m == nullptr)
        ms.baduses++;
    if (host::failcall(group::memory, "sethandlesize", H) || m == nullptr || size < 0) {
        ms.lasterror = xtnomem;
        return xtnomem;
    }
    std::unique_ptr<uint8_t[]> b = newbytes(size_t(size), false);
    if (!b) {
        ms.lasterror = xtnomem;
        return xtnomem;
    }
    std::memcpy(b.get(), m->bytes.get(), m->size < size_t(size) ? m->size : size_t(size));
    m->bytes = std::move(b);
    m->size = size_t(size);
    ms.lasterror = 0;
    return 0;
}

template <int H>
static int32 gethandlesize(xthandle h)
{
    host::logcall(group::memory, "gethandlesize", H);
    memblock* m = findblock(h);
    if (m == nullptr) {
        ms.baduses++;
        ms.lasterror = xtnomem;
        return -1;
    }
    ms.lasterror = 0;
    return int32(m->size);
}

template <int H>
static void* lockhandle(xthandle h)
{
    host::logcall(group::memory, "lockhandle", H);
    memblock* m = findblock(h);
    if (m == nullptr) {
        ms.baduses++;
        ms.lasterror = xtnomem;
        return nullptr;
    }
    m->locks++;
    ms.lasterror = 0;
    return m->bytes.get();
}

template <int H>
static void unlockhandle(xthandle h)
{
    host::logcall(group::memory, "unlockhandle", H);
    memblock* m = findblock(h);
    if (m == nullptr) {
        ms.baduses++;
        return;
    }
    if (m->locks > 0)
        m->locks--;
    ms.lasterror = 0;
}

template <int H>
static void* handleaddr(xthandle h)
{
    host::logcall(group::memory, "handleaddr", H);
    memblock* m = findblock(h);
    if (m == nullptr) {
        ms.baduses++;
        return nullptr;
    }
    return m->bytes.get();
}

template <int H>
static void disposehandle(xthandle h)
{
    host::logcall(group::memory, "disposehandle", H);
    ms.lasterror = 0;
    if (h == 0)
        return;
    if (ms.handles.erase(h) == 0)
        ms.baduses++;
}

template <int H>
static void* newptr(int32 size, int32 clear)
{
    if (host::failcall(group::memory, "newptr", H) || size < 0) {
        ms.lasterror = xtnomem;
        return nullptr;
    }
    std::unique_ptr<uint8_t[]> b = newbytes(size_t(size), clear != 0);
    if (!b) {
        ms.lasterror = xtnomem;
        return nullptr;
    }
    void* p = b.get();
    ms.ptrs[p] = std::move(b);
    ms.lasterror = 0;
    return p;
}

template <int H>
static void disposeptr(void* p)
{
    host::logcall(group::memory, "disposeptr", H);
    ms.lasterror = 0;
    if (p == nullptr)
        return;
    if (ms.ptrs.erase(p) == 0)
        ms.baduses++;
}

template <int H>
static int32 memerror(void)
{
    host::logcall(group::memory, "memerror", H);
    return ms.lasterror;
}

static xtfixed saturate(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : xtfixed(v);
}

/* a x b in 16.16, rounded to nearest (halves away from zero), saturated. */
template <int H>
static xtfixed fixmul(xtfixed a, xtfixed b)
{
    host::logcall(group::memory, "fixmul", H);
    int64_t p = int64_t(a) * int64_t(b);
    int64_t q = p >= 0 ? (p + 0x8000) >> 16 : -((-p + 0x8000) >> 16);
    return saturate(q);
}

/* a / b in 16.16: (a << 16) / b in 64 bits, cut toward zero, saturated;
 * b = 0 gives 0x7FFF0000. */
template <int H>
static xtfixed fixdiv(xtfixed a, xtfixed b)
{
    host::logcall(group::memory, "fixdiv", H);
    if (b == 0)
        return 0x7FFF0000;
    return saturate(int64_t(a) * 65536 / int64_t(b));
}

template <int H>
static const xtmemsvc memtable = {
    newhandle<H>,     /* newhandle */
    sethandlesize<H>, /* sethandlesize */
    gethandlesize<H>, /* gethandlesize */
    lockhandle<H>,    /* lockhandle */
    unlockhandle<H>,  /* unlockhandle */
    handleaddr<H>,    /* handleaddr */
    disposehandle<H>, /* disposehandle */
    newptr<H>,        /* newptr */
    disposeptr<H>,    /* disposeptr */
    memerror<H>,      /* memerror */
    fixmul<H>,        /* fixmul */
    fixdiv<H>,        /* fixdiv */
};

host::servicetable host::memorytable(int face)
{
    switch (face) {
    case 8: return {&memtable<8>, sizeof(xtmemsvc)};
    case 7: return {&memtable<7>, sizeof(xtmemsvc)};
    case 6: return {&memtable<6>, sizeof(xtmemsvc)};
    default: return {nullptr, 0};
    }
}

void host::memoryreset()
{
    ms.handles.clear();
    ms.ptrs.clear();
    ms.next = 0x100;
    ms.lasterror = 0;
    ms.baduses = 0;
}

xthandle host::handlefrom(const void* bytes, size_t size)
{
    std::unique_ptr<uint8_t[]> b = newbytes(size, true);
    if (!b)
        return 0;
    if (bytes != nullptr && size > 0)
        std::memcpy(b.get(), bytes, size);
    return addblock(std::move(b), size);
}

bool host::handleview(xthandle h, const uint8_t** bytes, size_t* size)
{
    memblock* m = findblock(h);
    if (m == nullptr)
        return false;
    *bytes = m->bytes.get();
    *size = m->size;
    return true;
}

xthandle host::newhandle(const void* bytes, int32_t size)
{
    return size < 0 ? 0 : handlefrom(bytes, size_t(size));
}

std::vector<uint8_t> host::handlebytes(xthandle h)
{
    memblock* m = findblock(h);
    if (m == nullptr)
        return {};
    return std::vector<uint8_t>(m->bytes.get(), m->bytes.get() + m->size);
}

bool host::handlealive(xthandle h)
{
    return findblock(h) != nullptr;
}

int32_t host::handlelocks(xthandle h)
{
    memblock* m = findblock(h);
    return m ? m->locks : 0;
}

int32_t host::livehandles()
{
    return int32_t(ms.handles.size());
}

int32_t host::liveptrs()
{
    return int32_t(ms.ptrs.size());
}

int32_t host::badmemoryuses()
{
    return ms.baduses;
}
