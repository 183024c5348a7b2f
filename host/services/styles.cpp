/* The style-sheet service (xtstylesvc): character and paragraph style
 * sheets and H&Js of a document's sheet list, by id or by index of a kind,
 * in the face's records. A paragraph sheet's record holds a tab handle the
 * host owns (one per sheet and face, valid until reset). Face 6 answers a
 * sheet fetch with nonzero when found and 0 when not. */
#include <map>
#include <tuple>

#include "host/services/facerecords.h"
#include "xtapi/xtstyles.h"

using host::group;

namespace {

static struct stylestate {
    /* the host's tab handles of paragraph sheets by document, sheet id and face */
    std::map<std::tuple<xtdocref, int32, int>, xthandle> tabs;
} st;

}  // namespace

/* The document whose sheet list l is. */
static const host::document* sheetdoc(xtlistref l)
{
    const host::document* d = host::documentoflist(l);
    return d && d->sheetlist == l ? d : nullptr;
}

/* The host's tab handle of the sheet for face H, made on first use. */
template <int H>
static xthandle hosttabs(const host::document& d, const host::parasheetdef& s)
{
    if (s.pattrs.tabs.empty())
        return 0;
    xthandle& h = st.tabs[{d.ref, s.id, H}];
    if (h == 0 || !host::handlealive(h))
        h = host::newtabhandle<H>(s.pattrs.tabs);
    return h;
}

/* What a sheet fetch answers: faces 8 and 7 0 or -43, face 6 1 or 0. */
template <int H>
static int32 foundanswer(bool found)
{
    if (H == 6)
        return found ? 1 : 0;
    return found ? 0 : -43;
}

template <int H>
static int32 sheetlist(xtdocref d, xtlistref* out)
{
    bool fail = host::failcall(group::styles, "sheetlist", H);
    if (out == nullptr)
        return -1;
    *out = 0;
    if (fail)
        return xtnomem;
    const host::document* doc = host::finddocument(d);
    if (doc == nullptr)
        return -43;
    *out = doc->sheetlist;
    return 0;
}

template <int H>
static int32 getcharsheet(xtlistref l, int32 id, typename xtface<H>::charsheet* out)
{
    if (host::failcall(group::styles, "getcharsheet", H))
        return H == 6 ? 0 : xtnomem;
    const host::document* d = sheetdoc(l);
    const host::charsheetdef* s = d ? host::findcharsheet(*d, id) : nullptr;
    if (s && out)
        host::tofacesheet(*s, *out);
    return foundanswer<H>(s != nullptr);
}

template <int H>
static int32 getparasheet(xtlistref l, int32 id, typename xtface<H>::parasheet* out)
{
    if (host::failcall(group::styles, "getparasheet", H))
        return H == 6 ? 0 : xtnomem;
    const host::document* d = sheetdoc(l);
    const host::parasheetdef* s = d ? host::findparasheet(*d, id) : nullptr;
    if (s && out)
        host::tofacesheet(*s, *out, hosttabs<H>(*d, *s));
    return foundanswer<H>(s != nullptr);
}

/* Calls use with the document's entries of the kind, in list order;
 * false for an unknown kind. */
template <class F>
static bool withkind(const host::document& d, int32 kind, F use)
{
    switch (kind) {
    case sheetkind_char: use(d.charsheets); return true;
    case sheetkind_para: use(d.parasheets); return true;
    case sheetkind_hj: use(d.hjs); return true;
    default: return false;
    }
}

/* The id of the index-th (from 0) sheet of the kind; -43 when none. */
template <int H>
static int32 sheetidat(xtlistref l, int32 kind, int32 index, int32* id)
{
    if (host::failcall(group::styles, "sheetidat", H))
        return xtnomem;
    const host::document* d = sheetdoc(l);
    if (d == nullptr || id == nullptr || index < 0)
        return -43;
    int32 r = -43;
    withkind(*d, kind, [&](const auto& entries) {
        if (size_t(index) < entries.size()) {
            *id = entries[size_t(index)].id;
            r = 0;
        }
    });
    return r;
}

/* The index-th (from 0) H&J; -43 when none. */
template <int H>
static int32 gethj(xtlistref l, int32 index, typename xtface<H>::hjspec* out)
{
    if (host::failcall(group::styles, "gethj", H))
        return xtnomem;
    const host::document* d = sheetdoc(l);
    if (d == nullptr || index < 0 || size_t(index) >= d->hjs.size())
        return -43;
    if (out)
        host::tofacehj(d->hjs[size_t(index)], *out);
    return 0;
}

/* The number of entries of the kind in the list; -43 for an unknown list
 * or kind. */
template <int H>
static int32 sheetcount(xtlistref l, int32 kind, int32* count)
{
    if (host::failcall(group::styles, "sheetcount", H))
        return xtnomem;
    const host::document* d = sheetdoc(l);
    if (d == nullptr || count == nullptr)
        return -43;
    auto size = [&](const auto& entries) { *count = int32(entries.size()); };
    return withkind(*d, kind, size) ? 0 : -43;
}

template <int H>
static const xtstylesvc<H> stylesvc = {
    sheetlist<H>,    /* sheetlist */
    getcharsheet<H>, /* getcharsheet */
    getparasheet<H>, /* getparasheet */
    sheetidat<H>,    /* sheetidat */
    gethj<H>,        /* gethj */
    sheetcount<H>,   /* sheetcount */
};

host::servicetable host::stylestable(int face)
{
    switch (face) {
    case 8: return {&stylesvc<8>, sizeof(xtstylesvc<8>)};
    case 7: return {&stylesvc<7>, sizeof(xtstylesvc<7>)};
    case 6: return {&stylesvc<6>, sizeof(xtstylesvc<6>)};
    default: return {nullptr, 0};
    }
}

void host::stylesreset()
{
    st.tabs.clear();
}
