/* The box service (xtboxsvc): the current box, the holders of own data of
 * boxes, documents (by project), page-list items and other objects, and
 * the own data kept on them under four-character ids as copies; the
 * selection of a box's story and whether a box is a table cell; copies of
 * box records laid out per face (tracked until released) and stored back,
 * box names, anchored boxes and chains; boxes found by their own data, and
 * the pages and spreads boxes lie on. */
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>

#include "host/model/document.h"
#include "host/model/spreads.h"
#include "host/services/services.h"
#include "xtapi/xtbox.h"
#include "xtapi/xtboxrec.h"

using host::group;

template <int H>
static xtboxref curbox(void)
{
    if (host::failcall(group::box, "curbox", H))
        return 0;
    host::box* b = host::curbox();
    return b ? b->ref : 0;
}

template <int H>
static xtholder boxholder(xtboxref b, int32 which)
{
    if (host::failcall(group::box, "boxholder", H))
        return 0;
    host::box* x = host::findbox(b);
    if (x == nullptr || (which != 1 && which != 2))
        return 0;
    return x->holders[which - 1];
}

template <int H>
static xtholder docholder(xtprojref p)
{
    if (host::failcall(group::box, "docholder", H))
        return 0;
    host::document* d = host::documentofproject(p);
    return d ? d->holder : 0;
}

/* Item index (from 1) of the document's page list: the masters 1 to the
 * master count (1 and 2, the blank ones, have no holder), then the pages. */
static xtholder listitemholder(const host::document& d, int32 index)
{
    int32 count = host::mastercount(d);
    if (index >= 3 && index <= count)
        return d.masters[size_t(index - 3)].holder;
    if (index > count && index - count <= int32(d.pages.size()))
        return d.pages[size_t(index - count - 1)].holder;
    return 0;
}

template <int H>
static xtholder pageholder(xtlistref pages, int32 index)
{
    if (host::failcall(group::box, "pageholder", H))
        return 0;
    host::document* d = host::documentoflist(pages);
    if (d == nullptr || d->pagelist != pages)
        return 0;
    return listitemholder(*d, index);
}

template <int H>
static xtholder objholder(int32 object)
{
    if (host::failcall(group::box, "objholder", H))
        return 0;
    return host::objectholder(object);
}

/* Page n (from 1) of the document. */
template <int H>
static xtholder docpageholder(xtdocref d, int32 n)
{
    if (host::failcall(group::box, "docpageholder", H))
        return 0;
    host::document* doc = host::finddocument(d);
    if (doc == nullptr || n < 1 || n > int32(doc->pages.size()))
        return 0;
    return doc->pages[size_t(n - 1)].holder;
}

/* Keeps a copy of the handle's bytes under the id; -43 for an unknown
 * holder or handle. */
template <int H>
static int32 putdata(xtholder h, uint32 id, xthandle data)
{
    if (host::failcall(group::box, "putdata", H))
        return xtnomem;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    if (!host::holderexists(h) || !host::handleview(data, &bytes, &size))
        return -43;
    host::setholderdata(h, id, std::vector<uint8_t>(bytes, bytes + size));
    return 0;
}

template <int H>
static int32 removedata(xtholder h, uint32 id)
{
    if (host::failcall(group::box, "removedata", H))
        return xtnomem;
    return host::removeholderdata(h, id) ? 0 : -43;
}

template <int H>
static xthandle getdata(xtholder h, uint32 id)
{
    if (host::failcall(group::box, "getdata", H))
        return 0;
    const std::vector<uint8_t>* d = host::holderdata(h, id);
    return d ? host::handlefrom(d->data(), d->size()) : 0;
}

template <int H>
static int32 datacheck(int32 answer)
{
    host::logcall(group::box, "datacheck", H);
    return answer;
}

/* Makes the box (and its document) current; -43 for no such box. */
template <int H>
static int32 setcurbox(xtboxref b)
{
    if (host::failcall(group::box, "setcurbox", H))
        return xtnomem;
    if (host::findbox(b) == nullptr)
        return -43;
    host::setcurbox(b);
    return 0;
}

/* 1 when the box is a text box (it has a story), else 0. */
template <int H>
static int32 istextbox(xtboxref b)
{
    host::logcall(group::box, "istextbox", H);
    host::box* x = host::findbox(b);
    return x != nullptr && x->story != 0 ? 1 : 0;
}

template <int H>
static xtstoryref boxstory(xtboxref b)
{
    if (host::failcall(group::box, "boxstory", H))
        return 0;
    host::box* x = host::findbox(b);
    return x ? x->story : 0;
}

/* Sets the selection of the box's story (clamped; the caret when start
 * equals end); -43 for a box without a story. */
template <int H>
static int32 setboxselection(xtboxref b, int32 start, int32 end)
{
    if (host::failcall(group::box, "setboxselection", H))
        return xtnomem;
    host::story* st = host::boxstory(b);
    if (st == nullptr)
        return -43;
    st->select(start, end);
    return 0;
}

/* 1 when the box is a table cell (as a test made it), else 0. */
template <int H>
static int32 iscell(xtboxref b)
{
    host::logcall(group::box, "iscell", H);
    host::box* x = host::findbox(b);
    return x != nullptr && x->cellkind == 1 ? 1 : 0;
}

/* 1 when the box is of the host's second kind of cell box, else 0. */
template <int H>
static int32 iscellkind(xtboxref b)
{
    host::logcall(group::box, "iscellkind", H);
    host::box* x = host::findbox(b);
    return x != nullptr && x->cellkind == 2 ? 1 : 0;
}

/* ---- box records, names, anchored boxes and chains ---- */

namespace {

/* A copy of a box record handed out, until released. */
struct reccopy {
    std::unique_ptr<uint8_t[]> bytes;
    int face;
};

struct recstate {
    std::map<const void*, reccopy> copies;
    int32_t badreleases = 0;
    int32_t stores = 0;
};

}  // namespace

static recstate rs;

void host::boxesreset()
{
    rs = recstate{};
}

/* The model's record (face-8 layout) as face H lays it out into out
 * (xtboxlayout<H>::size bytes): face 6 leaves out the bytes face 8 alone
 * has and ends in 4 bytes of its own (zero). The picture kind byte is the
 * picture's. */
template <int H>
static void tofacerecord(const host::box& b, uint8_t* out)
{
    const uint8_t* r = b.record.data();
    if (H == 6) {
        std::memcpy(out, r, size_t(boxrec6gapstart));
        std::memcpy(out + boxrec6gapstart, r + boxrec6gapstart + boxrec6gap,
                    size_t(host::kboxrecsize - boxrec6gapstart - boxrec6gap));
        std::memset(out + host::kboxrecsize - boxrec6gap, 0,
                    size_t(xtboxlayout<6>::size - (host::kboxrecsize - boxrec6gap)));
    } else {
        std::memcpy(out, r, size_t(host::kboxrecsize));
    }
    if (b.kind == host::boxkind_picture && b.picture.present)
        setboxfield<uint8>(out, xtboxlayout<H>::pickind, uint8(b.picture.kind));
}

/* A face's record back into the model's; face 6 keeps the bytes only
 * face 8 has as they were. */
template <int H>
static void fromfacerecord(const uint8_t* in, host::box& b)
{
    uint8_t* r = b.record.data();
    if (H == 6) {
        std::memcpy(r, in, size_t(boxrec6gapstart));
        std::memcpy(r + boxrec6gapstart + boxrec6gap, in + boxrec6gapstart,
                    size_t(host::kboxrecsize - boxrec6gapstart - boxrec6gap));
    } else {
        std::memcpy(r, in, size_t(host::kboxrecsize));
    }
}

/* A new copy of the box's record in *out; -43 for no such box, -108. */
template <int H>
static int32 getboxrecord(xtboxref b, void** out)
{
    bool fail = host::failcall(group::box, "getboxrecord", H);
    if (out == nullptr)
        return -43;
    *out = nullptr;
    if (fail)
        return xtnomem;
    host::box* x = host::findbox(b);
    if (x == nullptr)
        return -43;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size_t(xtboxlayout<H>::size)]);
    if (!bytes)
        return xtnomem;
    tofacerecord<H>(*x, bytes.get());
    void* p = bytes.get();
    try {
        rs.copies.emplace(p, reccopy{std::move(bytes), H});
    } catch (const std::bad_alloc&) {
        return xtnomem;
    }
    *out = p;
    return 0;
}

/* Forgets a copy; a pointer that is no live copy is counted, not freed. */
template <int H>
static void releaseboxrecord(void* rec, int32 /*flag*/)
{
    host::logcall(group::box, "releaseboxrecord", H);
    if (rec == nullptr)
        return;
    if (rs.copies.erase(rec) == 0)
        rs.badreleases++;
}

/* Writes a record back into the box; -43 for no such box or no record. */
template <int H>
static int32 storeboxrecord(xtboxref b, const void* rec)
{
    if (host::failcall(group::box, "storeboxrecord", H))
        return xtnomem;
    host::box* x = host::findbox(b);
    if (x == nullptr || rec == nullptr)
        return -43;
    fromfacerecord<H>(static_cast<const uint8_t*>(rec), *x);
    rs.stores++;
    return 0;
}

/* The name as NUL-terminated UTF-16 in the 42 bytes of out (zero-filled);
 * -43 for no such box or a box without a name (out then empty). */
template <int H>
static int32 getboxname(xtboxref b, char16_t* out)
{
    if (host::failcall(group::box, "getboxname", H))
        return xtnomem;
    if (out == nullptr)
        return -43;
    std::memset(out, 0, size_t(boxnamesize));
    host::box* x = host::findbox(b);
    if (x == nullptr || x->name.empty())
        return -43;
    size_t n = std::min(x->name.size(), size_t(boxnamemax));
    std::memcpy(out, x->name.data(), n * sizeof(char16_t));
    return 0;
}

template <int H>
static xtboxref anchoredbox(xtstoryref s, int32 pos)
{
    if (host::failcall(group::box, "anchoredbox", H))
        return 0;
    host::box* x = host::anchoredat(s, pos);
    return x ? x->ref : 0;
}

template <int H>
static xtboxref chainprev(xtboxref b)
{
    if (host::failcall(group::box, "chainprev", H))
        return 0;
    host::box* x = host::findbox(b);
    return x ? x->prev : 0;
}

template <int H>
static xtboxref chainnext(xtboxref b)
{
    if (host::failcall(group::box, "chainnext", H))
        return 0;
    host::box* x = host::findbox(b);
    return x ? x->next : 0;
}

/* ---- finding boxes, pages and spreads ---- */

/* The first box of the document (in document order, any box) whose story
 * holder has the same bytes as the handle under the id. */
template <int H>
static xtboxref findbydata(xtdocref d, uint32 id, xthandle data)
{
    if (host::failcall(group::box, "findbydata", H))
        return 0;
    const host::document* doc = host::finddocument(d);
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    if (doc == nullptr || !host::handleview(data, &bytes, &size))
        return 0;
    for (xtboxref r : doc->boxes) {
        const host::box* b = host::findbox(r);
        const std::vector<uint8_t>* has = b ? host::holderdata(b->holders[0], id) : nullptr;
        if (has != nullptr && has->size() == size &&
            (size == 0 || std::memcmp(has->data(), bytes, size) == 0))
            return r;
    }
    return 0;
}

/* Page boxes: spread, position in the spread (twice: the host's index of
 * the page in the spread's list is the same), page number, 0. Pasteboard
 * boxes: their spread, 0, 0, 2001, 0. The rest of the words 0. */
template <int H>
static int32 pageinfo(xtboxref b, int16* out)
{
    if (host::failcall(group::box, "pageinfo", H))
        return xtnomem;
    const host::box* x = host::findbox(b);
    host::boxplace p;
    if (out == nullptr || x == nullptr || !host::placeof(*x, &p))
        return -43;
    std::fill(out, out + pageinfowords, int16(0));
    out[0] = int16(std::min(p.spread, 0x7FFF));
    if (p.page != 0) {
        out[1] = out[2] = int16(p.inspread);
        out[3] = int16(std::min(p.page, 0x7FFF));
    } else {
        out[3] = int16(pageinfo_offpage);
    }
    return 0;
}

template <int H>
static xtboxref firstonspread(xtdocref d, int32 spread, int32 /*flag*/)
{
    if (host::failcall(group::box, "firstonspread", H))
        return 0;
    const host::document* doc = host::finddocument(d);
    const host::box* x = doc ? host::freeboxonspread(*doc, spread, 0) : nullptr;
    return x ? x->ref : 0;
}

/* The free box after b in document order on b's spread. */
template <int H>
static xtboxref nextonspread(xtboxref b)
{
    if (host::failcall(group::box, "nextonspread", H))
        return 0;
    const host::box* x = host::findbox(b);
    const host::document* doc = x ? host::finddocument(x->doc) : nullptr;
    host::boxplace p;
    if (doc == nullptr || !host::placeof(*x, &p))
        return 0;
    const host::box* n = host::freeboxonspread(*doc, p.spread, x->order + 1);
    return n ? n->ref : 0;
}

std::vector<uint8_t> host::boxrecordbytes(xtboxref b, int face)
{
    box* x = findbox(b);
    if (x == nullptr)
        return {};
    std::vector<uint8_t> v;
    switch (face) {
    case 8: v.resize(size_t(xtboxlayout<8>::size)); tofacerecord<8>(*x, v.data()); break;
    case 7: v.resize(size_t(xtboxlayout<7>::size)); tofacerecord<7>(*x, v.data()); break;
    case 6: v.resize(size_t(xtboxlayout<6>::size)); tofacerecord<6>(*x, v.data()); break;
    default: break;
    }
    return v;
}

int32_t host::liverecordcopies()
{
    return int32_t(rs.copies.size());
}

int32_t host::badrecordreleases()
{
    return rs.badreleases;
}

std::vector<const void*> host::recordcopies()
{
    std::vector<const void*> v;
    for (const auto& [p, c] : rs.copies)
        v.push_back(p);
    return v;
}

int32_t host::recordstores()
{
    return rs.stores;
}

bool host::setboxcell(xtboxref b, int32_t kind)
{
    box* x = findbox(b);
    if (x == nullptr)
        return false;
    x->cellkind = kind;
    return true;
}

template <int H>
static const xtboxsvc boxsvc = {
    curbox<H>,        /* curbox */
    boxholder<H>,     /* boxholder */
    docholder<H>,     /* docholder */
    pageholder<H>,    /* pageholder */
    objholder<H>,     /* objholder */
    docpageholder<H>, /* docpageholder */
    putdata<H>,       /* putdata */
    getdata<H>,       /* getdata */
    removedata<H>,    /* removedata */
    datacheck<H>,     /* datacheck */
    setcurbox<H>,     /* setcurbox */
    istextbox<H>,     /* istextbox */
    boxstory<H>,      /* boxstory */
    setboxselection<H>, /* setboxselection */
    iscell<H>,        /* iscell */
    iscellkind<H>,    /* iscellkind */
    getboxrecord<H>,  /* getboxrecord */
    releaseboxrecord<H>, /* releaseboxrecord */
    storeboxrecord<H>, /* storeboxrecord */
    H == 6 ? nullptr : getboxname<H>, /* getboxname: host 6 has no box names */
    anchoredbox<H>,   /* anchoredbox */
    chainprev<H>,     /* chainprev */
    chainnext<H>,     /* chainnext */
    findbydata<H>,    /* findbydata */
    pageinfo<H>,      /* pageinfo */
    firstonspread<H>, /* firstonspread */
    nextonspread<H>,  /* nextonspread */
};

host::servicetable host::boxtable(int face)
{
    switch (face) {
    case 8: return {&boxsvc<8>, sizeof(xtboxsvc)};
    case 7: return {&boxsvc<7>, sizeof(xtboxsvc)};
    case 6: return {&boxsvc<6>, sizeof(xtboxsvc)};
    default: return {nullptr, 0};
    }
}
