/* The resource service (xtressvc): resource files made from tables or
 * opened from disk (the preferences file), resources as copies or as
 * handles the file owns, "STRQ" string-list items, the current resource
 * file (0, the host's own, at first), one space of file references. */

/* A resource file on disk holds, all numbers little-endian:
 *   u32 magic 0x4652564D ("MVRF"), u32 version 1, u32 count of entries,
 *   then each entry: u32 type, i32 id, u8 name length, the name's bytes,
 *   u32 data length, the data's bytes;
 * and nothing after the last entry. A file that breaks any of this (or
 * holds two entries of one type and id) is no readable resource file: it
 * opens, every resource call on it answers -193, and it is never written.
 * A file is written whole, through a temporary file renamed over it.
 * String lists are read defensively too: a malformed one never leads to
 * a read outside its bytes. */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <string_view>

#include "host/services/services.h"
#include "win/winstandin.h"
#include "xtapi/xtmemory.h"
#include "xtapi/xtresource.h"

using host::group;

constexpr uint32 restype_strq = xtfourcc("STRQ");
constexpr int32_t kmaxentries = 1 << 20; /* a table without its end is cut here */

constexpr uint32 kresmagic = xtfourcc("MVRF");
constexpr uint32 kresversion = 1;
constexpr size_t kresheader = 12;          /* magic, version, count */
constexpr size_t kresentrymin = 13;        /* type, id, name length, data length */
constexpr size_t kmaxresfile = size_t(256) << 20; /* larger files are not read */

enum : int32 {
    resnotfound = -192,  /* no such resource */
    resfilebad = -193,   /* not a readable resource file */
    resaddfailed = -194, /* the resource cannot be added */
};

namespace {

struct resource {
    uint32 type;
    int32 id;
    std::string name;
    std::vector<uint8_t> bytes;  /* as stored: registered, read or last written */
    bool stored = true;          /* false: added and not written yet */
    xthandle h = 0;              /* the handle the file gave out or was given; 0 none */
    bool changed = false;        /* write it from its handle */
};

/* A file on disk is one whose reference the file service has open. */
struct resfile {
    std::vector<resource> res;
    bool readable = true;        /* false: every call answers -193 */
};

static struct resstate {
    std::map<int16, resfile> files;
    int16 nextref = 1;
    int32 lasterror = 0;
    int16 current = 0;
} rs;

}  // namespace

/* ---- the file layout ---- */

static void putu32(std::vector<uint8_t>& b, uint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

static uint32 getu32(const uint8_t* p)
{
    return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
}

/* The file's bytes for the resources (in order, each as given). */
static std::vector<uint8_t> encoderes(const std::vector<host::storedresource>& list)
{
    std::vector<uint8_t> b;
    putu32(b, kresmagic);
    putu32(b, kresversion);
    putu32(b, uint32(list.size()));
    for (const host::storedresource& r : list) {
        putu32(b, r.type);
        putu32(b, uint32(r.id));
        size_t n = r.name.size() < 255 ? r.name.size() : 255;
        b.push_back(uint8_t(n));
        b.insert(b.end(), r.name.begin(), r.name.begin() + std::ptrdiff_t(n));
        putu32(b, uint32(r.bytes.size()));
        b.insert(b.end(), r.bytes.begin(), r.bytes.end());
    }
    return b;
}

/* The resources of a file's bytes; false (and *out empty) when the bytes
 * are not a resource file. Every length is checked against what is left
 * before it is used. */
static bool decoderes(const uint8_t* p, size_t size, std::vector<host::storedresource>* out)
{
    out->clear();
    if (p == nullptr || size < kresheader || getu32(p) != kresmagic ||
        getu32(p + 4) != kresversion)
        return false;
    uint32 count = getu32(p + 8);
    size_t pos = kresheader;
    if (count > (size - pos) / kresentrymin)
        return false;
    std::vector<host::storedresource> list;
    std::vector<uint64_t> keys; /* type and id of each entry, to find one twice */
    list.reserve(count);
    keys.reserve(count);
    for (uint32 i = 0; i < count; ++i) {
        if (size - pos < 9)
            return false;
        host::storedresource r;
        r.type = getu32(p + pos);
        r.id = int32(getu32(p + pos + 4));
        size_t namelen = p[pos + 8];
        pos += 9;
        if (size - pos < namelen + 4)
            return false;
        r.name.assign(reinterpret_cast<const char*>(p + pos), namelen);
        pos += namelen;
        size_t datalen = getu32(p + pos);
        pos += 4;
        if (size - pos < datalen)
            return false;
        r.bytes.assign(p + pos, p + pos + datalen);
        pos += datalen;
        keys.push_back(uint64_t(r.type) << 32 | uint32(r.id));
        list.push_back(std::move(r));
    }
    if (pos != size)
        return false;
    std::sort(keys.begin(), keys.end());
    if (std::adjacent_find(keys.begin(), keys.end()) != keys.end())
        return false;
    *out = std::move(list);
    return true;
}

/* The resources of the file at the Linux path; false when it cannot be
 * read whole (or is larger than any resource file is) or is no resource
 * file. */
static bool loadres(const std::string& path, std::vector<host::storedresource>* out)
{
    out->clear();
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            break;
        if (n < 0 || bytes.size() + size_t(n) > kmaxresfile) {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return ok && decoderes(bytes.data(), bytes.size(), out);
}

/* ---- resource files and handles ---- */

static resfile* findfile(int16 ref)
{
    auto f = rs.files.find(ref);
    return f == rs.files.end() ? nullptr : &f->second;
}

/* A stored resource of the file. */
static resource* findresource(int16 fileref, uint32 type, int32 id)
{
    resfile* f = findfile(fileref);
    if (f == nullptr)
        return nullptr;
    for (resource& r : f->res)
        if (r.type == type && r.id == id && r.stored)
            return &r;
    return nullptr;
}

/* Forgets the handles of the file that were disposed of behind its back,
 * their changes with them, and the added resources that had no other
 * bytes. Afterwards every resource is stored or has a live handle, and
 * every handle the file holds is alive. */
static void forgetdead(resfile& f)
{
    for (resource& r : f.res)
        if (r.h != 0 && !host::handlealive(r.h)) {
            r.h = 0;
            r.changed = false;
        }
    std::erase_if(f.res, [](const resource& r) { return !r.stored && r.h == 0; });
}

/* The resource of the file with the type and id, stored or added; null
 * when none. */
static resource* findpresent(resfile& f, uint32 type, int32 id)
{
    forgetdead(f);
    for (resource& r : f.res)
        if (r.type == type && r.id == id)
            return &r;
    return nullptr;
}

/* The file whose resource h is, with its reference and the resource's
 * index; null for none. */
static resfile* findhandle(xthandle h, int16* ref, size_t* index)
{
    if (h == 0)
        return nullptr;
    for (auto& [r, f] : rs.files) {
        forgetdead(f);
        for (size_t i = 0; i < f.res.size(); ++i)
            if (f.res[i].h == h) {
                *ref = r;
                *index = i;
                return &f;
            }
    }
    return nullptr;
}

/* The answer for a handle that is no resource's: -193 while the current
 * file is unreadable (every call on it answers so), else -192. */
static int32 unknownhandle()
{
    resfile* f = findfile(rs.current);
    return f == nullptr || !f->readable ? resfilebad : resnotfound;
}

/* Disposes of a handle the file owns, through the face's memory service
 * as a host's own release does. */
static void disposeowned(xthandle h, int face)
{
    const auto* mem = static_cast<const xtmemsvc*>(host::memorytable(face).table);
    if (mem != nullptr)
        mem->disposehandle(h);
}

/* Forgets the resource file of ref with the handles it owns; the host's
 * own file becomes current when it was. */
static void dropfile(int16 ref, int face)
{
    auto it = rs.files.find(ref);
    if (it == rs.files.end())
        return;
    forgetdead(it->second);
    std::vector<xthandle> owned;
    for (const resource& r : it->second.res)
        if (r.h != 0)
            owned.push_back(r.h);
    rs.files.erase(it);
    for (xthandle h : owned)
        disposeowned(h, face);
    if (rs.current == ref)
        rs.current = 0;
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

/* ---- entries of every face ---- */

template <int H>
static int32 addresources(const xtresentry* table, int16* fileref)
{
    if (host::failcall(group::resource, "addresources", H))
        return rs.lasterror = xtnomem;
    if (table == nullptr || fileref == nullptr)
        return rs.lasterror = -1;
    resfile file;
    for (int32_t i = 0; i < kmaxentries && table[i].data != nullptr; ++i) {
        if (table[i].size < 0)
            return rs.lasterror = -1;
        resource r{table[i].type, table[i].id, {},
                   std::vector<uint8_t>(table[i].data, table[i].data + table[i].size)};
        file.res.push_back(std::move(r));
    }
    int16 ref = host::newref();
    if (ref == 0)
        return rs.lasterror = -1;
    *fileref = ref;
    rs.files[ref] = std::move(file);
    return rs.lasterror = 0;
}

/* Closes a resource file made from a table; a file on disk is closed
 * through the file service instead (-43 here). */
template <int H>
static void closeresources(int16 fileref)
{
    host::logcall(group::resource, "closeresources", H);
    if (findfile(fileref) == nullptr || host::isfileref(fileref)) {
        rs.lasterror = -43;
        return;
    }
    dropfile(fileref, H);
    rs.lasterror = 0;
}

template <int H>
static xthandle getresource(int16 fileref, uint32 type, int32 id)
{
    if (host::failcall(group::resource, "getresource", H)) {
        rs.lasterror = xtnomem;
        return 0;
    }
    const resfile* f = findfile(fileref);
    if (f != nullptr && !f->readable) {
        rs.lasterror = resfilebad;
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
 * of both keeps the resources' bytes). Both must be files made from
 * tables: a file on disk takes nothing it would write unasked. */
template <int H>
static int32 registerresources(int16 resources, int16 fileref)
{
    if (host::failcall(group::resource, "registerresources", H))
        return rs.lasterror = xtnomem;
    resfile* from = findfile(resources);
    resfile* to = findfile(fileref);
    if (from == nullptr || to == nullptr || host::isfileref(resources) || host::isfileref(fileref))
        return rs.lasterror = -43;
    if (from == to)
        return rs.lasterror = 0;
    for (const resource& r : from->res) {
        if (!r.stored)
            continue;
        if (resource* same = findresource(fileref, r.type, r.id)) {
            same->name = r.name;
            same->bytes = r.bytes;
        } else {
            to->res.push_back({r.type, r.id, r.name, r.bytes});
        }
    }
    return rs.lasterror = 0;
}

/* The resource of the current file as the handle the file owns: the one
 * given out before while it lives, else a new one holding the stored
 * bytes. 0 with -192 (missing), -193 (the file is unreadable or none) or
 * -108. */
template <int H>
static xthandle getres(uint32 type, int32 id)
{
    if (host::failcall(group::resource, "getres", H)) {
        rs.lasterror = xtnomem;
        return 0;
    }
    resfile* f = findfile(rs.current);
    if (f == nullptr || !f->readable) {
        rs.lasterror = resfilebad;
        return 0;
    }
    resource* r = findpresent(*f, type, id);
    if (r == nullptr) {
        rs.lasterror = resnotfound;
        return 0;
    }
    if (r->h == 0) {
        r->h = host::handlefrom(r->bytes.data(), r->bytes.size());
        if (r->h == 0) {
            rs.lasterror = xtnomem;
            return 0;
        }
    }
    rs.lasterror = 0;
    return r->h;
}

/* Makes h a new resource of the current file, changed and not yet
 * written. -194 for no live handle, a handle that is a resource already,
 * a type and id the file has, or a name of more than 255 bytes; -193 when
 * the file is unreadable. On failure the handle stays the caller's. */
template <int H>
static void addres(xthandle h, uint32 type, int32 id, const char* name)
{
    if (host::failcall(group::resource, "addres", H)) {
        rs.lasterror = xtnomem;
        return;
    }
    resfile* f = findfile(rs.current);
    if (f == nullptr || !f->readable) {
        rs.lasterror = resfilebad;
        return;
    }
    int16 owner = 0;
    size_t at = 0;
    size_t namelen = name ? strnlen(name, 256) : 0;
    if (h == 0 || !host::handlealive(h) || findhandle(h, &owner, &at) || namelen > 255 ||
        findpresent(*f, type, id) != nullptr) {
        rs.lasterror = resaddfailed;
        return;
    }
    f->res.push_back({type, id, std::string(name ? name : "", namelen), {}, false, h, true});
    rs.lasterror = 0;
}

template <int H>
static void changedres(xthandle h)
{
    if (host::failcall(group::resource, "changedres", H)) {
        rs.lasterror = xtnomem;
        return;
    }
    int16 ref = 0;
    size_t i = 0;
    resfile* f = findhandle(h, &ref, &i);
    if (f == nullptr) {
        rs.lasterror = unknownhandle();
        return;
    }
    f->res[i].changed = true;
    rs.lasterror = 0;
}

/* Writes the handle's file when any of its resources changed: each
 * changed resource's bytes come from its handle. A file on disk is
 * replaced whole; when that fails (a file error, -54 for a file opened
 * read-only) nothing is taken over and the changes stay pending. */
template <int H>
static void writeres(xthandle h)
{
    if (host::failcall(group::resource, "writeres", H)) {
        rs.lasterror = xtnomem;
        return;
    }
    int16 ref = 0;
    size_t at = 0;
    resfile* f = findhandle(h, &ref, &at);
    if (f == nullptr) {
        rs.lasterror = unknownhandle();
        return;
    }
    bool anychanged = false;
    std::vector<host::storedresource> image;
    for (const resource& r : f->res) {
        host::storedresource s{r.type, r.id, r.name, r.bytes};
        if (r.changed) {
            anychanged = true;
            const uint8_t* b = nullptr;
            size_t n = 0;
            host::handleview(r.h, &b, &n);
            s.bytes.assign(b, b + n);
        }
        image.push_back(std::move(s));
    }
    if (!anychanged) {
        rs.lasterror = 0;
        return;
    }
    if (host::isfileref(ref)) {
        int32 result = host::replacefile(ref, encoderes(image));
        if (result != 0) {
            rs.lasterror = result;
            return;
        }
    }
    for (size_t i = 0; i < f->res.size(); ++i) {
        resource& r = f->res[i];
        if (r.changed)
            r.bytes = std::move(image[i].bytes);
        r.stored = true;
        r.changed = false;
    }
    rs.lasterror = 0;
}

/* Forgets the resource's handle and disposes of it; its unwritten
 * changes go with it (one added and never written leaves the file). */
template <int H>
static void releaseres(xthandle h)
{
    host::logcall(group::resource, "releaseres", H);
    int16 ref = 0;
    size_t i = 0;
    resfile* f = findhandle(h, &ref, &i);
    if (f == nullptr) {
        rs.lasterror = unknownhandle();
        return;
    }
    if (f->res[i].stored) {
        f->res[i].h = 0;
        f->res[i].changed = false;
    } else {
        f->res.erase(f->res.begin() + std::ptrdiff_t(i));
    }
    disposeowned(h, H);
    rs.lasterror = 0;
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
    getres<H>,                                 /* getres */
    addres<H>,                                 /* addres */
    changedres<H>,                             /* changedres */
    writeres<H>,                               /* writeres */
    releaseres<H>,                             /* releaseres */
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

/* ---- for the other services ---- */

void host::resourcereset()
{
    rs = resstate{};
}

int16 host::newref()
{
    for (int32_t tries = 0; tries < INT16_MAX; ++tries) {
        int16 ref = rs.nextref;
        rs.nextref = int16(ref == INT16_MAX ? 1 : ref + 1);
        if (!isfileref(ref) && findfile(ref) == nullptr)
            return ref;
    }
    return 0;
}

std::vector<uint8_t> host::emptyresfile()
{
    return encoderes({});
}

void host::openresfile(int16 ref, const std::string& path)
{
    std::vector<storedresource> list;
    resfile f;
    f.readable = loadres(path, &list);
    for (storedresource& s : list)
        f.res.push_back({s.type, s.id, std::move(s.name), std::move(s.bytes)});
    rs.files[ref] = std::move(f);
}

void host::closeresfile(int16 ref, int face)
{
    dropfile(ref, face);
}

/* ---- test-facing controls ---- */

int16 host::newresourcefile()
{
    int16 ref = newref();
    if (ref == 0)
        return -1;
    rs.files[ref];
    return ref;
}

int16 host::curresfile()
{
    return rs.current;
}

std::vector<uint8_t> host::resfilebytes(const std::vector<storedresource>& resources)
{
    return encoderes(resources);
}

std::optional<std::vector<host::storedresource>> host::readresfile(const std::string& path)
{
    std::vector<storedresource> list;
    if (!loadres(winlinuxpath(path), &list))
        return std::nullopt;
    return list;
}

bool host::writeresfile(const std::string& path, const std::vector<storedresource>& resources)
{
    for (const storedresource& r : resources)
        if (r.name.size() > 255)
            return false;
    std::string lp = winlinuxpath(path);
    if (lp.empty())
        return false;
    std::vector<uint8_t> bytes = encoderes(resources);
    std::ofstream out(lp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    return !out.fail();
}
