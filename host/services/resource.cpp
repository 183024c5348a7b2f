/* The resource service (xtressvc): tables of resources registered as
 * resource files, resources read back as new handles, items of "STRQ"
 * string lists (E7 03, then NUL-terminated Windows Latin items, then one
 * closing NUL), and the current resource file (0, the host's own, at
 * first). Lists are read defensively: a malformed one never leads to a
 * read outside its bytes. */
#include <cstring>
#include <map>
#include <string_view>

#include "host/services/services.h"
#include "xtapi/xtresource.h"

using host::group;

constexpr uint32 restype_strq = xtfourcc("STRQ");
constexpr int32_t kmaxentries = 1 << 20; /* a table without its end is cut here */

namespace {

struct resource {
    uint32 type;
    int32 id;
    std::vector<uint8_t> bytes;
};

static struct resstate {
    std::map<int16, std::vector<resource>> files;
    int16 next = 1;
    int32 lasterror = 0;
    int16 current = 0;
} rs;

}  // namespace

static resource* findresource(int16 fileref, uint32 type, int32 id)
{
    auto f = rs.files.find(fileref);
    if (f == rs.files.end())
        return nullptr;
    for (resource& r : f->second)
        if (r.type == type && r.id == id)
            return &r;
    return nullptr;
}

/* Item n (from 1) of a stored string list; false when the blob is no list
 * or has no such item. The bytes after the last NUL, if any, count as a
 * last item cut at the end of the blob. */
static bool strqitem(const std::vector<uint8_t>& blob, int32 item, std::string_view* out)
{
    if (item < 1 || blob.size() < 2 || blob[0] != 0xE7 || blob[1] != 0x03)
        return false;
    size_t end = blob.size();
    if (end > 2 && blob[end - 1] == 0)
        end--; /* the closing NUL */
    size_t pos = 2;
    for (int32 n = 1; pos < end; ++n) {
        size_t e = pos;
        while (e < end && blob[e] != 0)
            ++e;
        if (n == item) {
            *out = std::string_view(reinterpret_cast<const char*>(blob.data()) + pos, e - pos);
            return true;
        }
        pos = e + 1;
    }
    return false;
}

/* The item's bytes of list in the file; false when missing. */
static bool listitem(int16 fileref, int16 list, int16 item, std::string_view* out)
{
    const resource* r = findresource(fileref, restype_strq, list);
    return r != nullptr && strqitem(r->bytes, item, out);
}

template <int H>
static int32 addresources(const xtresentry* table, int16* fileref)
{
    if (host::failcall(group::resource, "addresources", H))
        return rs.lasterror = xtnomem;
    if (table == nullptr || fileref == nullptr || rs.next <= 0)
        return rs.lasterror = -1;
    std::vector<resource> file;
    for (int32_t i = 0; i < kmaxentries && table[i].data != nullptr; ++i) {
        if (table[i].size < 0)
            return rs.lasterror = -1;
        file.push_back({table[i].type, table[i].id,
                        std::vector<uint8_t>(table[i].data, table[i].data + table[i].size)});
    }
    *fileref = rs.next++;
    rs.files[*fileref] = std::move(file);
    return rs.lasterror = 0;
}

template <int H>
static void closeresources(int16 fileref)
{
    host::logcall(group::resource, "closeresources", H);
    rs.lasterror = rs.files.erase(fileref) ? 0 : -43;
}

template <int H>
static xthandle getresource(int16 fileref, uint32 type, int32 id)
{
    if (host::failcall(group::resource, "getresource", H)) {
        rs.lasterror = xtnomem;
        return 0;
    }
    const resource* r = findresource(fileref, type, id);
    if (r == nullptr) {
        rs.lasterror = -43;
        return 0;
    }
    xthandle h = host::handlefrom(r->bytes.data(), r->bytes.size());
    rs.lasterror = h ? 0 : xtnomem;
    return h;
}

template <int H>
static int32 reserror(void)
{
    host::logcall(group::resource, "reserror", H);
    return rs.lasterror;
}

/* Face 8: the item as a new string object; -43 (and a null object) when
 * the list or item is missing. */
template <int H>
static int32 getliststring(int16 fileref, int16 list, int16 item, xthstr* out)
{
    bool fail = host::failcall(group::resource, "getliststring", H);
    if (out == nullptr)
        return rs.lasterror = -1;
    *out = nullptr;
    if (fail)
        return rs.lasterror = xtnomem;
    std::string_view b;
    if (!listitem(fileref, list, item, &b))
        return rs.lasterror = -43;
    *out = host::hstrmake(host::latintounits(reinterpret_cast<const uint8_t*>(b.data()), b.size()));
    return rs.lasterror = 0;
}

/* The item's bytes into buf (256 bytes: at most 255 and a NUL); a missing
 * list or item answers -43 and leaves buf as it was. */
template <int H>
static int32 readliststring(int16 fileref, int16 list, int16 item, char* buf)
{
    if (host::failcall(group::resource, "readliststring", H))
        return rs.lasterror = xtnomem;
    if (buf == nullptr)
        return rs.lasterror = -1;
    std::string_view b;
    if (!listitem(fileref, list, item, &b))
        return rs.lasterror = -43;
    size_t n = b.size() < 255 ? b.size() : 255;
    std::memcpy(buf, b.data(), n);
    buf[n] = 0;
    return rs.lasterror = 0;
}

template <int H>
static int16 curresfile(void)
{
    host::logcall(group::resource, "curresfile", H);
    return rs.current;
}

template <int H>
static void useresfile(int16 fileref)
{
    host::logcall(group::resource, "useresfile", H);
    rs.current = fileref;
}

/* fileref holds a copy of the resources' entries besides its own (an entry
 * of both keeps the resources' bytes). */
template <int H>
static int32 registerresources(int16 resources, int16 fileref)
{
    if (host::failcall(group::resource, "registerresources", H))
        return rs.lasterror = xtnomem;
    auto from = rs.files.find(resources);
    auto to = rs.files.find(fileref);
    if (from == rs.files.end() || to == rs.files.end())
        return rs.lasterror = -43;
    if (from == to)
        return rs.lasterror = 0;
    for (const resource& r : from->second) {
        if (resource* same = findresource(fileref, r.type, r.id))
            *same = r;
        else
            to->second.push_back(r);
    }
    return rs.lasterror = 0;
}

/* Faces 7 and 6 have no string objects: their getliststring slot is null
 * and they read list items with readliststring. */
template <int H>
static const xtressvc<H> ressvc = {
    addresources<H>,                           /* addresources */
    closeresources<H>,                         /* closeresources */
    getresource<H>,                            /* getresource */
    reserror<H>,                               /* reserror */
    H == 8 ? getliststring<H> : nullptr,       /* getliststring */
    readliststring<H>,                         /* readliststring */
    curresfile<H>,                             /* curresfile */
    useresfile<H>,                             /* useresfile */
    registerresources<H>,                      /* registerresources */
};

host::servicetable host::resourcetable(int face)
{
    switch (face) {
    case 8: return {&ressvc<8>, sizeof(xtressvc<8>)};
    case 7: return {&ressvc<7>, sizeof(xtressvc<7>)};
    case 6: return {&ressvc<6>, sizeof(xtressvc<6>)};
    default: return {nullptr, 0};
    }
}

void host::resourcereset()
{
    rs.files.clear();
    rs.next = 1;
    rs.lasterror = 0;
    rs.current = 0;
}

int16 host::newresourcefile()
{
    if (rs.next <= 0)
        return -1;
    int16 ref = rs.next++;
    rs.files[ref];
    return ref;
}

int16 host::curresfile()
{
    return rs.current;
}
