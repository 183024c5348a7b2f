/* The text service (xttextsvc): attributes of a range of a story (those at
 * the range's start), the selection and its attributes, the current story
 * and story lengths; then editing: insertion with or without attributes,
 * deletion, reading, one character attribute by code, paragraph
 * attributes and tabs over ranges, the display update, run kinds and the
 * story's box; then the story's style runs and what stands at the
 * selection, for reading a story run by run; last a box's line records.
 * Positions are clamped to the story where the entry says so.
 * Face 6 counts positions in bytes, which are the host's units one for
 * one (a unit without a Windows Latin byte reads as '?'). */
#include <algorithm>
#include <new>
#include <vector>

#include "host/services/facerecords.h"
#include "xtapi/xttext.h"

using host::group;

template <int H>
static int32 getcharattrs(xtstoryref s, int32 start, int32 /*end*/,
                          typename xtface<H>::charattrs* out, int16* id)
{
    if (host::failcall(group::text, "getcharattrs", H))
        return xtnomem;
    host::story* st = host::findstory(s);
    if (st == nullptr)
        return -43;
    const host::charformat& f = st->charat(start);
    if (out)
        host::tofacechar(f, *out);
    if (id)
        *id = int16(f.styleid);
    return 0;
}

/* The paragraph's attributes with a new tab handle the caller owns. */
template <int H>
static void givepara(const host::paraformat& f, typename xtface<H>::paraattrs* out, int16* id)
{
    if (out)
        host::tofacepara(f, *out, host::newtabhandle<H>(f.tabs));
    if (id)
        *id = int16(f.styleid);
}

template <int H>
static int32 getparaattrs(xtstoryref s, int32 start, int32 /*end*/,
                          typename xtface<H>::paraattrs* out, int16* id)
{
    if (host::failcall(group::text, "getparaattrs", H))
        return xtnomem;
    host::story* st = host::findstory(s);
    if (st == nullptr)
        return -43;
    givepara<H>(st->para(st->paragraphof(start)), out, id);
    return 0;
}

template <int H>
static int32 getselection(xtstoryref s, int32* start, int32* end)
{
    if (host::failcall(group::text, "getselection", H))
        return xtnomem;
    host::story* st = host::findstory(s);
    if (st == nullptr)
        return -43;
    if (start)
        *start = st->selstart();
    if (end)
        *end = st->selend();
    return 0;
}

template <int H>
static int32 setselection(xtstoryref s, int32 start, int32 end)
{
    if (host::failcall(group::text, "setselection", H))
        return xtnomem;
    host::story* st = host::findstory(s);
    if (st == nullptr)
        return -43;
    st->select(start, end);
    return 0;
}

template <int H>
static int32 getselcharattrs(xtstoryref s, typename xtface<H>::charattrs* out, int16* id)
{
    if (host::failcall(group::text, "getselcharattrs", H))
        return xtnomem;
    host::story* st = host::findstory(s);
    if (st == nullptr)
        return -43;
    const host::charformat& f = st->charat(st->selstart());
    if (out)
        host::tofacechar(f, *out);
    if (id)
        *id = int16(f.styleid);
    return 0;
}

template <int H>
static int32 getselparaattrs(xtstoryref s, typename xtface<H>::paraattrs* out, int16* id)
{
    if (host::failcall(group::text, "getselparaattrs", H))
        return xtnomem;
    host::story* st = host::findstory(s);
    if (st == nullptr)
        return -43;
    givepara<H>(st->para(st->paragraphof(st->selstart())), out, id);
    return 0;
}

template <int H>
static xtstoryref curstory(void)
{
    if (host::failcall(group::text, "curstory", H))
        return 0;
    host::box* b = host::curbox();
    return b ? b->story : 0;
}

/* The story's length in units; -1 for no such story. */
template <int H>
static int32 storylength(xtstoryref s)
{
    if (host::failcall(group::text, "storylength", H))
        return -1;
    host::story* st = host::findstory(s);
    return st ? st->length() : -1;
}

/* The flag of the last selectflag call, -1 none since the reset. */
static int32 lastflag = -1;

/* Sets the selection like setselection and keeps the flag (1: the
 * selection is also brought into view) for lastselectflag. */
template <int H>
static int32 selectflag(xtstoryref s, int32 start, int32 end, int32 flag)
{
    if (host::failcall(group::text, "selectflag", H))
        return xtnomem;
    host::story* st = host::findstory(s);
    if (st == nullptr)
        return -43;
    st->select(start, end);
    lastflag = flag;
    return 0;
}

int32_t host::lastselectflag()
{
    return lastflag;
}

/* Switches the box's selection display off; -43 for no text box. */
template <int H>
static int32 selectionoff(xtboxref b)
{
    if (host::failcall(group::text, "selectionoff", H))
        return xtnomem;
    host::box* bx = host::findbox(b);
    if (bx == nullptr || bx->story == 0)
        return -43;
    bx->selectionshown = false;
    return 0;
}

bool host::selectionshown(xtboxref b)
{
    const box* bx = findbox(b);
    return bx == nullptr || bx->selectionshown;
}

/* ---- editing ---- */

/* The face's units as the model's UTF-16 units. */
template <int H>
static std::u16string unitsof(const typename xtface<H>::unit* text, int32 count)
{
    if constexpr (H == 6)
        return host::latintounits(text, size_t(count));
    else
        return std::u16string(text, size_t(count));
}

template <int H>
static int32 inserttext(xtstoryref s, int32 pos, const typename xtface<H>::unit* text, int32 count,
                        const xtinsertattrs<H>* attrs)
{
    if (host::failcall(group::text, "inserttext", H))
        return xtnomem;
    host::story* st = host::findstory(s);
    if (st == nullptr || pos < 0 || pos > st->length() || count < 0 ||
        (count > 0 && text == nullptr))
        return -43;
    try {
        std::u16string u = unitsof<H>(text, count);
        if (attrs == nullptr)
            return st->insert(pos, u, nullptr);
        /* what the record does not hold (the page-number kind) stays as
           the insertion point has it */
        host::charformat f = st->insertionattrs(pos);
        host::fromfacechar(attrs->ca, f);
        f.styleid = attrs->styleid;
        return st->insert(pos, u, &f);
    } catch (const std::bad_alloc&) {
        return xtnomem;
    }
}

template <int H>
static int32 deletetext(xtstoryref s, int32 start, int32 end, int32 /*a*/, int32 /*b*/,
                        int32* failed)
{
    if (host::failcall(group::text, "deletetext", H)) {
        if (failed)
            *failed = 1;
        return xtnomem;
    }
    host::story* st = host::findstory(s);
    if (st == nullptr) {
        if (failed)
            *failed = 1;
        return -43;
    }
    int32 n = st->erase(start, end);
    if (failed)
        *failed = n == 0 ? 1 : 0;
    return 0;
}

template <int H>
static int32 readtext(xtstoryref s, int32 pos, int32* count, typename xtface<H>::unit* out,
                      int32 limit)
{
    if (host::failcall(group::text, "readtext", H))
        return xtnomem;
    host::story* st = host::findstory(s);
    if (st == nullptr || count == nullptr || pos < 0 || pos > st->length()) {
        if (count)
            *count = 0;
        return -43;
    }
    int32 n = std::max(0, std::min(*count, limit));
    n = std::min(n, st->length() - pos);
    if (out == nullptr)
        n = 0;
    if constexpr (H == 6) {
        for (int32 i = 0; i < n; ++i) {
            char16_t u = st->unitat(pos + i);
            out[i] = u >= 0xD800 && u < 0xE000 ? '?' : host::latinbyte(u);
        }
    } else if (n > 0) {
        st->read(pos, n, out);
    }
    *count = n;
    return 0;
}

template <int H>
static int32 setcharattr(xtstoryref s, int32 code, int32 value)
{
    if (host::failcall(group::text, "setcharattr", H))
        return xtnomem;
    host::story* st = host::findstory(s);
    return st ? st->setcharattr(code, value) : -43;
}

template <int H>
static int32 applyparaattrs(xtstoryref s, int32 start, int32 end, int32 selector, xthandle tabs,
                            const void* rec)
{
    if (host::failcall(group::text, "applyparaattrs", H))
        return xtnomem;
    host::story* st = host::findstory(s);
    if (st == nullptr || (selector != parasel_all && selector != parasel_tabs))
        return -43;
    try {
        std::vector<host::tabstop> stops;
        if (!host::tabsfromhandle<H>(tabs, stops))
            return -43;
        if (selector == parasel_tabs) {
            st->applytabs(start, end, stops);
            return 0;
        }
        if (rec == nullptr)
            return -43;
        xtparaapply<H> r;
        std::memcpy(&r, rec, sizeof r);
        host::paraformat f;
        host::fromfacepara(r.pa, f);
        f.styleid = r.styleid;
        f.tabs = std::move(stops);
        st->applypara(start, end, f);
    } catch (const std::bad_alloc&) {
        return xtnomem;
    }
    return 0;
}

static int32 updates = 0, lastmode = -1;

/* The display is drawn from the model whenever asked; the calls are only
 * counted. */
template <int H>
static int32 updatetext(int32 mode)
{
    if (host::failcall(group::text, "updatetext", H))
        return xtnomem;
    updates++;
    lastmode = mode;
    return 0;
}

int32_t host::textupdates()
{
    return updates;
}

int32_t host::lastupdatemode()
{
    return lastmode;
}

template <int H>
static int32 runkind(xtstoryref s, int32 pos)
{
    host::logcall(group::text, "runkind", H);
    host::story* st = host::findstory(s);
    return st ? st->kindat(pos) : runkind_none;
}

template <int H>
static xtboxref storybox(xtstoryref s)
{
    if (host::failcall(group::text, "storybox", H))
        return 0;
    host::box* b = host::storyowner(s);
    return b ? b->ref : 0;
}

/* ---- reading a story run by run ---- */

/* The story's runs as lengths laid end to end from 0: a new run where the
 * character attributes change, except inside an item, and every item a run
 * of its own (a hidden item with data its own position, then its data). */
static std::vector<int32> styleruns(const host::story& st)
{
    std::vector<host::storyitem> items = st.items();
    std::vector<int32> starts;
    for (const host::storyitem& it : items) {
        starts.push_back(it.pos);
        if (it.kind == host::posk_hidden && it.span > 1)
            starts.push_back(it.pos + 1);
        starts.push_back(it.pos + it.span);
    }
    size_t k = 0;
    for (const host::storyrun& r : st.charruns()) {
        /* items come in the order of their positions, as do the runs */
        while (k < items.size() && items[k].pos + items[k].span <= r.start)
            k++;
        bool inside = k < items.size() && items[k].pos < r.start;
        if (!inside)
            starts.push_back(r.start);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::vector<int32> lengths;
    int32 len = st.length();
    for (size_t i = 0; i < starts.size() && starts[i] < len; ++i) {
        int32 next = i + 1 < starts.size() ? std::min(starts[i + 1], len) : len;
        if (starts[i] >= 0 && next > starts[i])
            lengths.push_back(next - starts[i]);
    }
    return lengths;
}

template <int H>
static int32 getstyleruns(xtstoryref s, xthandle* out)
{
    if (out)
        *out = 0;
    if (host::failcall(group::text, "getstyleruns", H))
        return xtnomem;
    host::story* st = host::findstory(s);
    if (st == nullptr || out == nullptr)
        return -43;
    try {
        std::vector<int32> runs = styleruns(*st);
        xthandle h = host::handlefrom(runs.data(), runs.size() * sizeof(int32));
        if (h == 0)
            return xtnomem;
        *out = h;
    } catch (const std::bad_alloc&) {
        return xtnomem;
    }
    return 0;
}

/* What stands at the selection's first position, as selattr_kind tells
 * it; the end of the story reads as text. */
static int32 selkindat(const host::story& st, int32 pos)
{
    switch (st.kindat(pos)) {
    case host::posk_anchored: return selkind_anchored;
    case host::posk_anchor: return selkind_anchor;
    case host::posk_hiddendata: return selkind_data;
    case host::posk_hidden: {
        host::storyitem it;
        return st.itemat(pos, &it) ? int32(it.code) : selkind_text;
    }
    default: return selkind_text;
    }
}

template <int H>
static int32 selattr(xtstoryref s, int32 selector, int32* out)
{
    if (host::failcall(group::text, "selattr", H))
        return xtnomem;
    host::story* st = host::findstory(s);
    if (st == nullptr || out == nullptr || selector != selattr_kind)
        return -43;
    *out = selkindat(*st, st->selstart());
    return 0;
}

template <int H>
static int32 getlines(xtboxref b, xthandle* out)
{
    if (out)
        *out = 0;
    if (host::failcall(group::text, "getlines", H))
        return xtnomem;
    if (out == nullptr)
        return -43;
    return host::linerecords(b, linerecsize<H>, linemarkat<H>, out);
}

void host::textreset()
{
    lastflag = -1;
    updates = 0;
    lastmode = -1;
}

template <int H>
static const xttextsvc<H> textsvc = {
    getcharattrs<H>,    /* getcharattrs */
    getparaattrs<H>,    /* getparaattrs */
    getselection<H>,    /* getselection */
    setselection<H>,    /* setselection */
    getselcharattrs<H>, /* getselcharattrs */
    getselparaattrs<H>, /* getselparaattrs */
    curstory<H>,        /* curstory */
    storylength<H>,     /* storylength */
    selectflag<H>,      /* selectflag */
    selectionoff<H>,    /* selectionoff */
    inserttext<H>,      /* inserttext */
    deletetext<H>,      /* deletetext */
    readtext<H>,        /* readtext */
    setcharattr<H>,     /* setcharattr */
    applyparaattrs<H>,  /* applyparaattrs */
    updatetext<H>,      /* updatetext */
    runkind<H>,         /* runkind */
    storybox<H>,        /* storybox */
    getstyleruns<H>,    /* getstyleruns */
    selattr<H>,         /* selattr */
    getlines<H>,        /* getlines */
};

host::servicetable host::texttable(int face)
{
    switch (face) {
    case 8: return {&textsvc<8>, sizeof(xttextsvc<8>)};
    case 7: return {&textsvc<7>, sizeof(xttextsvc<7>)};
    case 6: return {&textsvc<6>, sizeof(xttextsvc<6>)};
    default: return {nullptr, 0};
    }
}
