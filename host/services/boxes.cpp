/* The box service (xtboxsvc): the current box, the holders of own data of
 * boxes, documents (by project), page-list items and other objects, and
 * the own data kept on them under four-character ids as copies; the
 * selection of a box's story and whether a box is a table cell. */
#include "host/model/document.h"
#include "host/services/services.h"
#include "xtapi/xtbox.h"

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
    datacheck<H>,     /* datacheck */
    setcurbox<H>,     /* setcurbox */
    istextbox<H>,     /* istextbox */
    boxstory<H>,      /* boxstory */
    setboxselection<H>, /* setboxselection */
    iscell<H>,        /* iscell */
    iscellkind<H>,    /* iscellkind */
    nullptr,          /* getboxrecord */
    nullptr,          /* releaseboxrecord */
    nullptr,          /* storeboxrecord */
    nullptr,          /* getboxname */
    nullptr,          /* anchoredbox */
    nullptr,          /* chainprev */
    nullptr,          /* chainnext */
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
