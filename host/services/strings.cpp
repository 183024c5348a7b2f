/* String objects (xthstrsvc) and filled strings (xthfstrsvc), the numbered
 * services of face 8 and the copied ones of face 7; face 6 has none. The
 * host keeps every live object in a registry, so an unknown or released
 * object is refused instead of read. */
#include <map>
#include <memory>

#include "host/services/services.h"

using host::group;

// Keeps string objects alive in two registries keyed by the objects' own addresses and hands them
// out through tables of entries, one instance per face. Entries and host helpers look a pointer up
// in its registry before reading through it, so a released one gets a failure answer or an empty
// text. A filled string owns a plain string held in the same registry as the others, which lets
// callers read it with the plain string entries. The two sides meet in that registry: releasing
// the exposed object directly leaves its filled string to notice the loss at its next use.
struct xthstring {
    std::u16string text;
};

struct xthfstring {
    xthstring* str; /* the object it exposes, owned by it */
};

namespace {

// Each key equals the pointer its unique_ptr owns, so erasing an entry frees the object.
static struct strstate {
    std::map<xthstring*, std::unique_ptr<xthstring>> strs;
    std::map<xthfstring*, std::unique_ptr<xthfstring>> fstrs;
} ss;

}  // namespace

// Compares the address only and never reads through s, so s may be null or already freed.
static xthstring* findstr(xthstr s)
{
    return ss.strs.count(s) ? s : nullptr;
}

static xthfstring* findfstr(xthfstr s)
{
    return ss.fstrs.count(s) ? s : nullptr;
}

xthstr host::hstrmake(std::u16string text)
{
    auto o = std::make_unique<xthstring>();
    o->text = std::move(text);
    // Taken before the move below, which leaves o null.
    xthstring* p = o.get();
    ss.strs[p] = std::move(o);
    return p;
}

// The pointer leads into the object itself: it ends with the object's release, and a later fill
// shows through it.
const std::u16string* host::hstrget(xthstr s)
{
    xthstring* o = findstr(s);
    return o ? &o->text : nullptr;
}

static xthfstr fstrmake(std::u16string text)
{
    auto o = std::make_unique<xthfstring>();
    o->str = host::hstrmake(std::move(text));
    xthfstring* p = o.get();
    ss.fstrs[p] = std::move(o);
    return p;
}

bool host::hfstrfill(xthfstr s, std::u16string text)
{
    xthfstring* o = findfstr(s);
    if (o == nullptr)
        return false;
    if (findstr(o->str) == nullptr) /* its object was released by mistake */
        o->str = hstrmake({});
    // Assigned in place, so an object that fstring gave out earlier stays valid and shows the new
    // text.
    o->str->text = std::move(text);
    return true;
}

/* ---- xthstrsvc ---- */

/* What making an object from a range of a text starts with: the fault
 * switch, then the arguments. 0 to go on (*out cleared), else the answer. */
template <int H>
static int32 startnew(const char* name, const void* text, int32 start, int32 count, xthstr* out)
{
    if (host::failcall(group::hstr, name, H)) {
        if (out)
            *out = nullptr;
        return xtnomem;
    }
    if (out == nullptr)
        return -1;
    *out = nullptr;
    // A null text passes with count 0 and makes an empty object. The text's real length is unknown
    // here, so the caller must vouch for start + count.
    if (start < 0 || count < 0 || (text == nullptr && count > 0))
        return -1;
    return 0;
}

template <int H>
static int32 newfromunits(const char16_t* text, int32 start, int32 count, xthstr* out)
{
    if (int32 r = startnew<H>("newfromunits", text, start, count, out); r != 0)
        return r;
    *out = host::hstrmake(count > 0 ? std::u16string(text + start, size_t(count)) : u"");
    return 0;
}

template <int H>
static int32 newfrombytes(const char* text, int32 start, int32 count, xthstr* out)
{
    if (int32 r = startnew<H>("newfrombytes", text, start, count, out); r != 0)
        return r;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(text);
    *out = host::hstrmake(count > 0 ? host::latintounits(b + start, size_t(count)) : u"");
    return 0;
}

template <int H>
static int32 length(xthstr s, int32* out)
{
    xthstring* o = findstr(s);
    // failcall comes first so that the call is logged even when an argument is bad. On failure
    // *out is left as it was.
    if (host::failcall(group::hstr, "length", H) || o == nullptr || out == nullptr)
        return -43;
    *out = int32(o->text.size());
    return 0;
}

/* The units of an unknown object are an empty text, never null. */
template <int H>
static const char16_t* units(xthstr s)
{
    // The pointer is into the object's own storage, so it holds only until the object is released
    // or refilled.
    host::logcall(group::hstr, "units", H);
    xthstring* o = findstr(s);
    return o ? o->text.c_str() : u"";
}

template <int H>
static int32 copyunits(xthstr s, int32 start, int32 count, char16_t* dest)
{
    xthstring* o = findstr(s);
    if (host::failcall(group::hstr, "copyunits", H) || o == nullptr)
        return -43;
    // The sum is widened because start 2147483647 plus count 1 would overflow 32 bits. With 5
    // units, start 5 and count 0 passes and copies nothing; start 5 and count 1 answers -1.
    if (start < 0 || count < 0 || int64_t(start) + count > int64_t(o->text.size()) ||
        (dest == nullptr && count > 0))
        return -1;
    // Copies exactly count units and adds no NUL.
    o->text.copy(dest, size_t(count), size_t(start));
    return 0;
}

template <int H>
static void release(xthstr s)
{
    host::logcall(group::hstr, "release", H);
    // Erasing by key makes an unknown or repeated release do nothing.
    ss.strs.erase(s);
}

template <int H>
static const xthstrsvc hstrsvc = {
    newfromunits<H>, /* newfromunits */
    newfrombytes<H>, /* newfrombytes */
    length<H>,       /* length */
    units<H>,        /* units */
    copyunits<H>,    /* copyunits */
    release<H>,      /* release */
};

/* ---- xthfstrsvc ---- */

template <int H>
static int32 newempty(xthfstr* out)
{
    if (host::failcall(group::hfstr, "newempty", H)) {
        if (out)
            *out = nullptr;
        return xtnomem;
    }
    if (out == nullptr)
        return -1;
    *out = fstrmake({});
    return 0;
}

template <int H>
static int32 fnewfrombytes(const char* text, int32 count, xthfstr* out)
{
    if (host::failcall(group::hfstr, "newfrombytes", H)) {
        if (out)
            *out = nullptr;
        return xtnomem;
    }
    if (out == nullptr)
        return -1;
    *out = nullptr;
    if (count < 0 || (text == nullptr && count > 0))
        return -1;
    *out = fstrmake(host::latintounits(reinterpret_cast<const uint8_t*>(text), size_t(count)));
    return 0;
}

template <int H>
static xthstr fstring(xthfstr s)
{
    host::logcall(group::hfstr, "string", H);
    xthfstring* o = findfstr(s);
    if (o == nullptr)
        return nullptr;
    if (findstr(o->str) == nullptr)
        o->str = host::hstrmake({});
    // The filled string remains the owner; frelease frees this object too.
    return o->str;
}

template <int H>
static void frelease(xthfstr s)
{
    host::logcall(group::hfstr, "release", H);
    xthfstring* o = findfstr(s);
    if (o == nullptr)
        return;
    // The exposed object goes first, since o->str can't be read once o is erased.
    ss.strs.erase(o->str);
    ss.fstrs.erase(o);
}

template <int H>
static const xthfstrsvc hfstrsvc = {
    newempty<H>,      /* newempty */
    fnewfrombytes<H>, /* newfrombytes */
    fstring<H>,       /* string */
    frelease<H>,      /* release */
};

host::servicetable host::hstrtable(int face)
{
    switch (face) {
    case 8: return {&hstrsvc<8>, sizeof(xthstrsvc)};
    case 7: return {&hstrsvc<7>, sizeof(xthstrsvc)};
    default: return {nullptr, 0};
    }
}

host::servicetable host::hfstrtable(int face)
{
    switch (face) {
    case 8: return {&hfstrsvc<8>, sizeof(xthfstrsvc)};
    case 7: return {&hfstrsvc<7>, sizeof(xthfstrsvc)};
    default: return {nullptr, 0};
    }
}

void host::stringsreset()
{
    ss.fstrs.clear();
    ss.strs.clear();
}

xthstr host::newhstr(std::u16string_view text)
{
    return hstrmake(std::u16string(text));
}

void host::releasehstr(xthstr s)
{
    ss.strs.erase(s);
}

std::optional<std::u16string> host::hstrtext(xthstr s)
{
    const std::u16string* t = hstrget(s);
    if (t == nullptr)
        return std::nullopt;
    return *t;
}

xthfstr host::newhfstr(std::u16string_view text)
{
    return fstrmake(std::u16string(text));
}

// Unlike fstring, this makes no replacement for a released object but answers nullopt.
std::optional<std::u16string> host::hfstrtext(xthfstr s)
{
    xthfstring* o = findfstr(s);
    if (o == nullptr || findstr(o->str) == nullptr)
        return std::nullopt;
    return o->str->text;
}

int32_t host::livestrings()
{
    /* a filled string and the object it exposes count once */
    int32_t exposed = 0;
    // One plain and one filled string give 2 + 1 - 1 = 2. If the exposed object was released, it
    // is 1 + 1 - 0, still 2.
    for (const auto& f : ss.fstrs)
        if (findstr(f.second->str))
            exposed++;
    return int32_t(ss.strs.size() + ss.fstrs.size()) - exposed;
}
