/* The hyperlink service (xtlinksvc): the name of the named anchor over a
 * range of a story. Faces 8 and 7 fill a filled string, face 6 a 256-byte
 * Windows Latin buffer. *start is left where it was. */
#include "host/model/document.h"
#include "host/services/services.h"
#include "xtapi/xthyperlink.h"

using host::group;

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

template <int H>
static const xtlinksvc<H> linksvc = {
    anchorname<H>, /* anchorname */
};

static const xtlinksvc<6> linksvc6 = {
    anchorname6, /* anchorname */
};

host::servicetable host::hyperlinktable(int face)
{
    switch (face) {
    case 8: return {&linksvc<8>, sizeof(xtlinksvc<8>)};
    case 7: return {&linksvc<7>, sizeof(xtlinksvc<7>)};
    case 6: return {&linksvc6, sizeof(xtlinksvc<6>)};
    default: return {nullptr, 0};
    }
}
