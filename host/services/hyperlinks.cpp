/* The hyperlink service (xtlinksvc): the name of the named anchor over a
 * range of a story (faces 8 and 7 fill a filled string, face 6 a 256-byte
 * Windows Latin buffer; *start is left where it was), and the hyperlinks
 * of the documents with their descriptions by id. */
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

/* The anchor over [*start, end); null when none. */
static const host::storyanchor* anchorof(xtstoryref s, const int32* start, int32 end)
{
    host::story* st = host::findstory(s);
    if (st == nullptr || start == nullptr)
        return nullptr;
    return st->anchorat(*start, end);
}

template <int H>
static int32 anchorname(xtstoryref s, int32* start, int32 end, xthfstr out)
{
    if (host::failcall(group::hyperlink, "anchorname", H))
        return xtnomem;
    const host::storyanchor* a = anchorof(s, start, end);
    if (a == nullptr)
        return -43;
    return host::hfstrfill(out, a->name) ? 0 : -1;
}

static int32 anchorname6(xtstoryref s, int32* start, int32 end, char* buf)
{
    if (host::failcall(group::hyperlink, "anchorname", 6))
        return xtnomem;
    if (buf == nullptr)
        return -1;
    const host::storyanchor* a = anchorof(s, start, end);
    if (a == nullptr)
        return -43;
    host::latinput(a->name, buf, 256);
    return 0;
}

static const xtlinksvc<8> linksvc8 = {
    anchorname<8>,  /* anchorname */
    getlink8,       /* getlink */
    releaselink8,   /* releaselink */
    nullptr, nullptr, nullptr, nullptr, nullptr, /* to come: canname .. applylink */
};

static const xtlinksvc<7> linksvc7 = {
    anchorname<7>,          /* anchorname */
    getlinkplain<7>,        /* getlink */
    releaselinkplain<7>,    /* releaselink */
    nullptr, nullptr, nullptr, nullptr, nullptr, /* to come: canname .. applylink */
};

static const xtlinksvc<6> linksvc6 = {
    anchorname6,            /* anchorname */
    getlinkplain<6>,        /* getlink */
    releaselinkplain<6>,    /* releaselink */
    nullptr, nullptr, nullptr, nullptr, nullptr, /* to come: canname .. applylink */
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
