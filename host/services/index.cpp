/* The index service, as another plug-in would offer it through the host's
 * record of services: its entry block holds the call that takes an
 * index-entry block. The stand-in records each entry for tests to read
 * and inserts nothing into the story (it answers 0 units). */
#include <cstring>
#include <new>

#include "host/services/services.h"
#include "xtapi/xthost.h"

using host::group;

static struct indexstate {
    bool present = true;
    std::vector<host::indexentry> entries;
} ixs;

void host::indexreset()
{
    ixs = indexstate{};
}

bool host::indexpresent()
{
    return ixs.present;
}

void host::setindexservice(bool present)
{
    ixs.present = present;
}

const std::vector<host::indexentry>& host::indexentries()
{
    return ixs.entries;
}

template <class T>
static T field(const uint8_t* b, int32 off)
{
    T v;
    std::memcpy(&v, b + off, sizeof v);
    return v;
}

/* A text of the block: faces 8 and 7 a length and UTF-16 units (at most
 * 256), face 6 NUL-terminated Windows Latin bytes (at most 256). */
template <int H>
static std::u16string textat(const uint8_t* b, int32 off)
{
    if constexpr (H == 6) {
        size_t n = 0;
        while (n < 256 && b[off + int32(n)] != 0)
            n++;
        return host::latintounits(b + off, n);
    } else {
        uint16 len = field<uint16>(b, off);
        if (len > 256)
            len = 256;
        std::u16string t(len, u'\0');
        std::memcpy(t.data(), b + off + 2, size_t(len) * sizeof(char16_t));
        return t;
    }
}

/* The index service's call: records the entry; 0 units inserted. */
template <int H>
static int32 addentry(void* entry)
{
    host::logcall(group::index, "addentry", H);
    if (entry == nullptr)
        return 0;
    typedef xtindexlayout<H> L;
    const uint8_t* b = static_cast<const uint8_t*>(entry);
    try {
        host::indexentry e;
        e.face = H;
        e.story = field<int32>(b, L::story);
        e.start = field<int32>(b, L::start);
        e.end = field<int32>(b, L::end);
        for (int k = 0; k < 4; ++k)
            e.levels[k] = textat<H>(b, L::level1 + k * L::textsize);
        e.sortas = textat<H>(b, L::sortas);
        e.charstyle = field<uint16>(b, L::charstyle);
        e.scopekind = field<uint8>(b, L::scopekind);
        e.scopevalue = field<uint16>(b, L::scopevalue);
        e.last = textat<H>(b, L::lasttext);
        e.bytes.assign(b, b + L::size);
        if (ixs.entries.size() < 1000000)
            ixs.entries.push_back(std::move(e));
    } catch (const std::bad_alloc&) {
    }
    return 0;
}

template <int H>
static const xtindexblock indexblock = {
    addentry<H>, /* addentry */
};

const void* host::indexentryblock(int face, int32_t* size)
{
    if (size)
        *size = int32_t(sizeof(xtindexblock));
    switch (face) {
    case 8: return &indexblock<8>;
    case 7: return &indexblock<7>;
    case 6: return &indexblock<6>;
    default: return nullptr;
    }
}
