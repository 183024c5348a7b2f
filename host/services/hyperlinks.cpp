/* The hyperlink service (xtlinksvc): the name of the named anchor over a
 * range of a story (faces 8 and 7 fill a filled string, face 6 a 256-byte
 * Windows Latin buffer; *start moves to the anchor's position), the
 * hyperlinks of the documents with their descriptions by id; named
 * anchors made at a position, hyperlinks found by description, made, and
 * applied over ranges of a story; the hyperlink id of a box. */
#include <new>
#include <algorithm>

#include "host/model/document.h"
#include "host/services/services.h"
#include "xtapi/xthyperlink.h"

using host::group;

int32_t host::addhyperlink(xtdocref d, int32_t kind, std::u16string name, std::u16string dest,
                           int32_t page)
{
    document* doc = finddocument(d);
    if (doc == nullptr)
        return -1;
    doc->hyperlinks.push_back({kind, page, std::move(name), std::move(dest)});
    return int32_t(doc->hyperlinks.size());
}

/* The document's hyperlink of the id; null when none. */
static const host::hyperlink* findlink(xtdocref d, int32 id)
{
    const host::document* doc = host::finddocument(d);
    if (doc == nullptr || id < 1 || id > int32(doc->hyperlinks.size()))
        return nullptr;
    return &doc->hyperlinks[size_t(id - 1)];
}

/* Face 8: the texts as new string objects the caller releases. */
static int32 getlink8(xtdocref d, int32 id, xtlinkdesc<8>* out)
{
    if (host::failcall(group::hyperlink, "getlink", 8))
        return xtnomem;
    const host::hyperlink* l = findlink(d, id);
    if (l == nullptr || out == nullptr)
        return -43;
    xthstr name = host::hstrmake(l->name);
    xthstr dest = host::hstrmake(l->dest);
    if (name == nullptr || dest == nullptr) {
        host::releasehstr(name);
        host::releasehstr(dest);
        return xtnomem;
    }
    *out = {l->kind, l->page, name, dest};
    return 0;
}

static void releaselink8(xtlinkdesc<8>* desc)
{
    host::logcall(group::hyperlink, "releaselink", 8);
    if (desc == nullptr)
        return;
    host::releasehstr(desc->name);
    host::releasehstr(desc->dest);
    desc->name = desc->dest = nullptr;
}

/* Face 7: the name in UTF-16 (at most 255 units). */
static void putname(const std::u16string& name, xtlinkdesc<7>* out)
{
    size_t n = std::min<size_t>(name.size(), 255);
    std::copy_n(name.begin(), n, out->name);
    out->name[n] = 0;
    out->namelen = int16(n);
}

/* Face 6: the name as Windows Latin text. */
static void putname(const std::u16string& name, xtlinkdesc<6>* out)
{
    host::latinput(name, out->name, sizeof out->name);
}

/* Faces 7 and 6: the texts copied into the description, the destination
 * as Windows Latin text. */
template <int H>
static int32 getlinkplain(xtdocref d, int32 id, xtlinkdesc<H>* out)
{
    if (host::failcall(group::hyperlink, "getlink", H))
        return xtnomem;
    const host::hyperlink* l = findlink(d, id);
    if (l == nullptr || out == nullptr)
        return -43;
    *out = {};
    out->kind = l->kind;
    out->page = l->page;
    putname(l->name, out);
    host::latinput(l->dest, out->dest, sizeof out->dest);
    return 0;
}

/* Faces 7 and 6 keep their texts in the description: nothing to release. */
template <int H>
static void releaselinkplain(xtlinkdesc<H>* /*desc*/)
{
    host::logcall(group::hyperlink, "releaselink", H);
}

/* The name of the anchor over [*start, end), and *start moved to where
 * it stands; null when none. */
static const std::u16string* anchorof(xtstoryref s, int32* start, int32 end)
{
    host::story* st = host::findstory(s);
    if (st == nullptr || start == nullptr)
        return nullptr;
    int32 where = *start;
    const std::u16string* name = st->anchorat(*start, end, &where);
    if (name != nullptr)
        *start = where;
    return name;
}

template <int H>
static int32 anchorname(xtstoryref s, int32* start, int32 end, xthfstr out)
{
    if (host::failcall(group::hyperlink, "anchorname", H))
        return xtnomem;
    const std::u16string* a = anchorof(s, start, end);
    if (a == nullptr)
        return -43;
    return host::hfstrfill(out, *a) ? 0 : -1;
}

static int32 anchorname6(xtstoryref s, int32* start, int32 end, char* buf)
{
    if (host::failcall(group::hyperlink, "anchorname", 6))
        return xtnomem;
    if (buf == nullptr)
        return -1;
    const std::u16string* a = anchorof(s, start, end);
    if (a == nullptr)
        return -43;
    host::latinput(*a, buf, 256);
    return 0;
}

/* ---- named anchors ---- */

/* Whether another story of the document than s has an anchor of the name. */
static bool takenelsewhere(const host::document& d, xtstoryref s, const std::u16string& name)
{
    for (xtboxref b : d.boxes) {
        const host::box* x = host::findbox(b);
        if (x == nullptr || x->story == 0 || x->story == s)
            continue;
        const host::story* st = host::findstory(x->story);
        if (st != nullptr && st->hasanchor(name))
            return true;
    }
    return false;
}

/* The text of a name the plug-in passes: faces 8 and 7 a string object,
 * face 6 NUL-terminated Windows Latin text. */
static const std::u16string* nameof(xthstr name, std::u16string&)
{
    return host::hstrget(name);
}

static const std::u16string* nameof(const char* name, std::u16string& buf)
{
    if (name == nullptr)
        return nullptr;
    buf = host::latinctext(name, 255);
    return &buf;
}

/* linkname_free, linkname_ours (face 6: linkname_ours6) when the item's
 * story has an anchor of the name, linkname_taken when another story of
 * its document has one; -43 for no text box or no name. */
template <int H, class N>
static int32 canname(xtboxref item, N name)
{
    if (host::failcall(group::hyperlink, "canname", H))
        return xtnomem;
    std::u16string buf;
    const std::u16string* n = nameof(name, buf);
    const host::box* b = host::findbox(item);
    const host::story* st = b ? host::findstory(b->story) : nullptr;
    if (n == nullptr || n->empty() || st == nullptr)
        return -43;
    if (st->hasanchor(*n))
        return H == 6 ? linkname_ours6 : linkname_ours;
    const host::document* d = host::finddocument(b->doc);
    if (d != nullptr && takenelsewhere(*d, b->story, *n))
        return linkname_taken;
    return linkname_free;
}

/* Inserts an anchor of the name at pos (one position); -43 for no story,
 * no name, a position outside the story or a name another story of the
 * document has. */
template <int H, class N>
static int32 makeanchor(xtstoryref s, int32 pos, N name)
{
    if (host::failcall(group::hyperlink, "makeanchor", H))
        return xtnomem;
    std::u16string buf;
    const std::u16string* n = nameof(name, buf);
    host::story* st = host::findstory(s);
    if (n == nullptr || n->empty() || st == nullptr)
        return -43;
    const host::box* b = host::storyowner(s);
    const host::document* d = b ? host::finddocument(b->doc) : nullptr;
    if (d != nullptr && takenelsewhere(*d, s, *n))
        return -43;
    try {
        return st->insertanchor(pos, *n);
    } catch (const std::bad_alloc&) {
        return xtnomem;
    }
}

/* ---- hyperlinks by description ---- */

/* A description as the model's hyperlink; false when it holds no name
 * the host can read. */
static bool linkof(const xtlinkdesc<8>& d, host::hyperlink& out)
{
    const std::u16string* name = host::hstrget(d.name);
    const std::u16string* dest = d.dest ? host::hstrget(d.dest) : nullptr;
    if (name == nullptr || (d.dest != nullptr && dest == nullptr))
        return false;
    out = {d.kind, d.page, *name, dest ? *dest : std::u16string()};
    return true;
}

static bool linkof(const xtlinkdesc<7>& d, host::hyperlink& out)
{
    size_t n = 0;
    while (n < 255 && d.name[n] != 0)
        n++;
    out = {d.kind, d.page, std::u16string(d.name, n), host::latinctext(d.dest, 255)};
    return true;
}

static bool linkof(const xtlinkdesc<6>& d, host::hyperlink& out)
{
    out = {d.kind, d.page, host::latinctext(d.name, 255), host::latinctext(d.dest, 255)};
    return true;
}

/* Descriptions are the same when kind, page and name are, and, but for a
 * link to a page, the destination. */
static bool samelink(const host::hyperlink& a, const host::hyperlink& b)
{
    return a.kind == b.kind && a.page == b.page && a.name == b.name &&
           (a.kind == link_page || a.dest == b.dest);
}

template <int H>
static int32 findlinkby(xtdocref d, const xtlinkdesc<H>* desc, int32* id)
{
    if (host::failcall(group::hyperlink, "findlink", H))
        return xtnomem;
    if (id)
        *id = 0;
    const host::document* doc = host::finddocument(d);
    host::hyperlink l;
    if (doc == nullptr || desc == nullptr || id == nullptr || !linkof(*desc, l))
        return -43;
    for (size_t i = 0; i < doc->hyperlinks.size(); ++i)
        if (samelink(doc->hyperlinks[i], l)) {
            *id = int32(i + 1);
            return 0;
        }
    return -43;
}

template <int H>
static int32 newlink(xtdocref d, const xtlinkdesc<H>* desc, int32* id)
{
    if (host::failcall(group::hyperlink, "newlink", H))
        return xtnomem;
    if (id)
        *id = 0;
    host::document* doc = host::finddocument(d);
    host::hyperlink l;
    if (doc == nullptr || desc == nullptr || id == nullptr || !linkof(*desc, l))
        return -43;
    try {
        doc->hyperlinks.push_back(std::move(l));
    } catch (const std::bad_alloc&) {
        return xtnomem;
    }
    *id = int32(doc->hyperlinks.size());
    return 0;
}

/* Puts [start, end) (clamped) of the story under hyperlink id; -43 for no
 * story or an id its document does not have. */
template <int H>
static int32 applylink(xtstoryref s, int32 start, int32 end, int32 id)
{
    if (host::failcall(group::hyperlink, "applylink", H))
        return xtnomem;
    host::story* st = host::findstory(s);
    const host::box* b = host::storyowner(s);
    const host::document* d = b ? host::finddocument(b->doc) : nullptr;
    if (st == nullptr || d == nullptr || id < 1 || id > int32(d->hyperlinks.size()))
        return -43;
    try {
        st->applylink(start, end, id);
    } catch (const std::bad_alloc&) {
        return xtnomem;
    }
    return 0;
}

/* The hyperlink id of a box; -43 for no such box or none on it. */
template <int H>
static int32 boxlink(xtboxref b, int32* id)
{
    bool fail = host::failcall(group::hyperlink, "boxlink", H);
    if (id == nullptr)
        return -43;
    *id = 0;
    if (fail)
        return xtnomem;
    const host::box* x = host::findbox(b);
    if (x == nullptr || x->hyperlink == 0)
        return -43;
    *id = x->hyperlink;
    return 0;
}

static const xtlinksvc<8> linksvc8 = {
    anchorname<8>,          /* anchorname */
    getlink8,               /* getlink */
    releaselink8,           /* releaselink */
    canname<8, xthstr>,     /* canname */
    makeanchor<8, xthstr>,  /* makeanchor */
    findlinkby<8>,          /* findlink */
    newlink<8>,             /* newlink */
    applylink<8>,           /* applylink */
    boxlink<8>,             /* boxlink */
};

static const xtlinksvc<7> linksvc7 = {
    anchorname<7>,          /* anchorname */
    getlinkplain<7>,        /* getlink */
    releaselinkplain<7>,    /* releaselink */
    canname<7, xthstr>,     /* canname */
    makeanchor<7, xthstr>,  /* makeanchor */
    findlinkby<7>,          /* findlink */
    newlink<7>,             /* newlink */
    applylink<7>,           /* applylink */
    boxlink<7>,             /* boxlink */
};

static const xtlinksvc<6> linksvc6 = {
    anchorname6,                 /* anchorname */
    getlinkplain<6>,             /* getlink */
    releaselinkplain<6>,         /* releaselink */
    canname<6, const char*>,     /* canname */
    makeanchor<6, const char*>,  /* makeanchor */
    findlinkby<6>,               /* findlink */
    newlink<6>,                  /* newlink */
    applylink<6>,                /* applylink */
    boxlink<6>,                  /* boxlink */
};

host::servicetable host::hyperlinktable(int face)
{
    switch (face) {
    case 8: return {&linksvc8, sizeof(xtlinksvc<8>)};
    case 7: return {&linksvc7, sizeof(xtlinksvc<7>)};
    case 6: return {&linksvc6, sizeof(xtlinksvc<6>)};
    default: return {nullptr, 0};
    }
}
