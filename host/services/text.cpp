/* The text service (xttextsvc): attributes of a range of a story (those at
 * the range's start), the selection and its attributes, the current story
 * and story lengths. Positions are clamped to the story. Face 6 counts
 * positions in bytes, which are the host's units one for one. */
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

void host::textreset()
{
    lastflag = -1;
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
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, /* to come */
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
