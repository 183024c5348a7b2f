/* The reader's two stacks in host handles that grow by doubling: saved
 * formats (&+ and &-) and the nesting levels of open text boxes, tables and
 * cells. Entries own duplicates of their tab-stop handles; a push without
 * memory pushes nothing. */
#include <cstring>

#include "foundation/hostapi.h"
#include "foundation/owndata.h"
#include "tagreader/tagctx.h"

constexpr int16 firstcapacity = 4;
constexpr int16 maxcapacity = 16384; /* doubling once more would overflow the 16-bit count */

/* ---- tab specs ---- */

/* tabspecrelease: disposes of the tab-stop handle; the tab list keeps its
 * word but holds no stops. */
void tabspecrelease(tabspec* t)
{
    if (t->tabs != 0)
        xt.mem.disposehandle(t->tabs);
    t->tabs = 0;
    t->count = 0;
}

/* ---- storage ---- */

/* Makes room for the entry at top + 1: the first push takes room for four
 * entries, a full stack doubles. false when the memory cannot be had
 * (capacity and storage stay as they were). */
static bool makeroom(xthandle* storage, int16* capacity, int16 top, int32 entrysize)
{
    if (*storage == 0) {
        *capacity = 0;
        xthandle h = xt.mem.newhandle(firstcapacity * entrysize, 0);
        if (h == 0)
            return false;
        *storage = h;
        *capacity = firstcapacity;
        return true;
    }
    if (top + 1 < *capacity)
        return true;
    if (*capacity >= maxcapacity)
        return false;
    int16 doubled = int16(*capacity * 2);
    if (xt.mem.sethandlesize(*storage, doubled * entrysize) != 0)
        return false;
    *capacity = doubled;
    return true;
}

/* Entries are copied in and out whole, so the handle's bytes need no
 * particular alignment. */
template <typename E>
static void getentry(xthandle storage, int16 i, E* e)
{
    std::memcpy(e, static_cast<const uint8*>(xt.mem.handleaddr(storage)) + size_t(i) * sizeof(E),
                sizeof(E));
}

template <typename E>
static void putentry(xthandle storage, int16 i, const E& e)
{
    std::memcpy(static_cast<uint8*>(xt.mem.handleaddr(storage)) + size_t(i) * sizeof(E), &e,
                sizeof(E));
}

/* Releases the tab-stop handle of attribute entry i. */
static void dropattr(tagctx* c, int16 i)
{
    tagattrentry e;
    getentry(c->attrs, i, &e);
    tabspecrelease(&e.tabs);
}

/* ---- the attribute stack ---- */

/* tagattrpush: the &+ tag: the current formats as a new entry on top;
 * false with error 26 when there is no memory for it (nothing is pushed). */
bool tagattrpush(tagctx* c)
{
    if (!makeroom(&c->attrs, &c->attrcap, c->attrtop, int32(sizeof(tagattrentry)))) {
        c->error = tagerr_stackmem;
        return false;
    }
    tagattrentry e;
    std::memset(&e, 0, sizeof e);
    e.ca = c->ca;
    e.pa = c->pa;
    e.tabs = c->tabs;
    if (!owntabs(&e.tabs)) {
        c->error = tagerr_stackmem;
        return false;
    }
    e.pa.tabs = e.tabs;
    putentry(c->attrs, int16(c->attrtop + 1), e);
    c->attrtop++;
    return true;
}

/* The formats of the top entry become the current ones; the entry's tab
 * handle passes to the context. The tab spec inside the paragraph
 * attributes only mirrors the context's own, which holds the handle. */
static void attrrestore(tagctx* c)
{
    tagattrentry e;
    getentry(c->attrs, c->attrtop, &e);
    c->ca = e.ca;
    c->pa = e.pa;
    tabspecrelease(&c->tabs);
    c->tabs = e.tabs;
    c->pa.tabs = c->tabs;
    c->attrtop--;
}

/* tagattrpop: the &- tag; error 25 when nothing was pushed at the
 * current nesting level (the formats stay). */
void tagattrpop(tagctx* c)
{
    if (c->attrtop <= c->attrfloor) {
        c->error = tagerr_popfloor;
        return;
    }
    attrrestore(c);
}

/* ---- the nesting stack ---- */

/* tagnestpush: opens a nesting level of the kind (tagnest_...): the
 * current formats are pushed and become the level's floor, the style ids,
 * the style definitions and the definition state are kept, and the state
 * starts at 0. On failure (false, error 26) nothing is pushed on either
 * stack. */
bool tagnestpush(tagctx* c, int32 kind)
{
    if (!makeroom(&c->nests, &c->nestcap, c->nesttop, int32(sizeof(tagnestentry))) ||
        !makeroom(&c->attrs, &c->attrcap, c->attrtop, int32(sizeof(tagattrentry)))) {
        c->error = tagerr_stackmem;
        return false;
    }
    tagnestentry n;
    std::memset(&n, 0, sizeof n);
    n.prevfloor = c->attrfloor;
    n.parastyle = c->parastyle;
    n.charstyle = c->charstyle;
    n.defpara = c->defpara;
    n.defchar = c->defchar;
    n.defstate = c->defstate;
    n.kind = kind;
    if (!owntabs(&n.defpara.pattrs.tabs)) {
        c->error = tagerr_stackmem;
        return false;
    }
    if (!tagattrpush(c)) {
        tabspecrelease(&n.defpara.pattrs.tabs);
        return false;
    }
    c->attrfloor = c->attrtop;
    putentry(c->nests, int16(c->nesttop + 1), n);
    c->nesttop++;
    c->defstate = 0;
    return true;
}

/* The kind of nesting level i. */
static int32 nestkind(tagctx* c, int16 i)
{
    tagnestentry n;
    getentry(c->nests, i, &n);
    return n.kind;
}

/* tagnesttop: the kind of the innermost level, 0 when none is open. */
int32 tagnesttop(tagctx* c)
{
    if (c->nesttop < 0 || c->nests == 0)
        return 0;
    return nestkind(c, c->nesttop);
}

/* tagnesthas: whether a level of the kind is open at any depth. */
bool tagnesthas(tagctx* c, int32 kind)
{
    if (c->nests == 0)
        return false;
    for (int16 i = c->nesttop; i >= 0; --i)
        if (nestkind(c, i) == kind)
            return true;
    return false;
}

/* tagnestpop: closes the innermost level: the formats pushed inside it are
 * discarded, those of the moment it opened come back, and so do its style
 * ids (fetched again into the style lookups), the style definitions and
 * the definition state. */
void tagnestpop(tagctx* c)
{
    if (c->nesttop < 0 || c->nests == 0)
        return;
    tagnestentry n;
    getentry(c->nests, c->nesttop, &n);
    while (c->attrtop > c->attrfloor)
        dropattr(c, c->attrtop--);
    c->attrfloor = n.prevfloor;
    if (c->attrtop > c->attrfloor)
        attrrestore(c);

    c->parastyle = n.parastyle;
    tabspecrelease(&c->scratchpara.pattrs.tabs);
#if MORVIT_HOST != 6
    if (!getparasheet(&c->scratchpara, c->parastyle, c->doc))
        getparasheetat(&c->scratchpara, 0, c->doc);
#else
    getparasheet(&c->scratchpara, c->parastyle, c->doc); /* no fetches by index */
#endif
    tabspecrelease(&c->defpara.pattrs.tabs);
    c->defpara = n.defpara;

    c->charstyle = n.charstyle;
    if (getcharsheet(&c->scratchchar, c->charstyle, c->doc))
        c->scratchpara.cattrs = c->scratchchar.attrs;
    else if (c->charstyle == -2)
        c->scratchchar.attrs = c->scratchpara.cattrs;
    else if (getcharsheetat(&c->scratchchar, 0, c->doc))
        c->scratchpara.cattrs = c->scratchchar.attrs;
    c->defchar = n.defchar;
    c->defstate = n.defstate;
    c->nesttop--;
}

/* ---- emptying ---- */

/* tagstacksempty: both stacks emptied; every handle their entries own is
 * released. */
void tagstacksempty(tagctx* c)
{
    if (c->attrs != 0)
        for (int16 i = c->attrtop; i >= 0; --i)
            dropattr(c, i);
    if (c->nests != 0) {
        for (int16 i = c->nesttop; i >= 0; --i) {
            tagnestentry n;
            getentry(c->nests, i, &n);
            tabspecrelease(&n.defpara.pattrs.tabs);
        }
    }
    c->attrtop = -1;
    c->attrfloor = -1;
    c->nesttop = -1;
}

/* tagstacksfree: emptied, and their storage released. */
void tagstacksfree(tagctx* c)
{
    tagstacksempty(c);
    xt.mem.disposehandle(c->attrs);
    xt.mem.disposehandle(c->nests);
    c->attrs = 0;
    c->nests = 0;
    c->attrcap = 0;
    c->nestcap = 0;
}
