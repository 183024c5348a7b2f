/* Style sheets and H&Js of a document by name: the first entry of a list
 * whose name equals the given one, the character and paragraph style ids
 * with their records, and the look-ups that follow once the consumer has
 * acknowledged a style the text named but the document lacked. */
#include <cstring>

#include "foundation/hostapi.h"
#include "foundation/owndata.h"
#include "foundation/ustring.h"
#include "tagreader/tagctx.h"

constexpr int32 sheetnamesize = 65; /* a record's name holds at most 64 units */

/* The name of a style or H&J record as text (hosts 7 and 6 keep it as
 * Windows Latin bytes). */
template <typename S>
static void recordname(const S& s, tunit (&out)[sheetnamesize])
{
    constexpr int32 field = int32(sizeof s.name / sizeof s.name[0]);
#if MORVIT_HOST == 8
    ustrcopyn(out, sheetnamesize, s.name, field);
#else
    out[0] = 0;
    ustrcatbytes(out, sheetnamesize, s.name, int32(strnlen(s.name, field)));
#endif
}

/* The name of entry index (id eid) of the list's kind into out; false when
 * the host gives no record for it. */
static bool entryname(xtlistref list, int32 kind, int32 index, int32 eid,
                      tunit (&out)[sheetnamesize])
{
    switch (kind) {
    case sheetkind_char: {
        charsheet rec;
        int32 r = xt.styles.getcharsheet(list, eid, &rec);
        if (kHostVersion == 6 ? r == 0 : r != 0)
            return false;
        recordname(rec, out);
        return true;
    }
    case sheetkind_para: {
        parasheet rec; /* its tab handle stays the host's */
        int32 r = xt.styles.getparasheet(list, eid, &rec);
        if (kHostVersion == 6 ? r == 0 : r != 0)
            return false;
        recordname(rec, out);
        return true;
    }
    case sheetkind_hj: {
        hjspec rec;
        if (xt.styles.gethj(list, index, &rec) != 0)
            return false;
        recordname(rec, out);
        return true;
    }
    default:
        return false;
    }
}

/* tagfindnamed: the entries of the document's list of the kind, from
 * index 0 up to the list's count, by their names (compared exactly). */
bool tagfindnamed(int32* id, int32* index, int32 kind, const tunit* name, int32 len,
                  xtdocref doc)
{
    xtlistref list = 0;
    int32 count = 0;
    if (doc == -1 || name == nullptr || len < 0 || len >= sheetnamesize ||
        xt.styles.sheetlist(doc, &list) != 0 || list == 0 ||
        xt.styles.sheetcount(list, kind, &count) != 0)
        return false;
    for (int32 i = 0; i < count; ++i) {
        int32 eid = 0;
        tunit ename[sheetnamesize];
        if (xt.styles.sheetidat(list, kind, i, &eid) != 0 || !entryname(list, kind, i, eid, ename))
            continue;
        if (ustrlen(ename) == len && ustrncmp(ename, name, len) == 0) {
            if (id != nullptr)
                *id = eid;
            if (index != nullptr)
                *index = i;
            return true;
        }
    }
    return false;
}

/* tagcharstyleid: the character style of that name, fetched into rec when
 * one is given. */
bool tagcharstyleid(int32* id, const tunit* name, charsheet* rec, xtdocref doc)
{
    int32 sid = 0;
    if (!tagfindnamed(&sid, nullptr, sheetkind_char, name, ustrlen(name), doc))
        return false;
    if (id != nullptr)
        *id = sid;
    return rec == nullptr || getcharsheet(rec, sid, doc);
}

/* tagparastyleid: the paragraph style of that name, fetched into rec (with
 * a tab handle of the caller's) when one is given. */
bool tagparastyleid(int32* id, const tunit* name, parasheet* rec, xtdocref doc)
{
    int32 sid = 0;
    if (!tagfindnamed(&sid, nullptr, sheetkind_para, name, ustrlen(name), doc))
        return false;
    if (id != nullptr)
        *id = sid;
    return rec == nullptr || getparasheet(rec, sid, doc);
}

/* tagackparastyle: the paragraph style id becomes that of the name (0
 * when it still does not exist); when its record can be fetched into the
 * paragraph lookup, its character style (or its own character attributes)
 * and its paragraph attributes become current, with a tab handle of the
 * context's own. */
void tagackparastyle(tagctx* c)
{
    tunit name[sheetnamesize];
    recordname(c->defpara, name);
    int32 id = 0; /* stays 0 when the style is not found */
    tagparastyleid(&id, name, nullptr, c->doc);
    c->parastyle = id;
    tabspecrelease(&c->scratchpara.pattrs.tabs);
    if (!getparasheet(&c->scratchpara, id, c->doc))
        return;
    c->charstyle = c->scratchpara.charstyle;
    if (getcharsheet(&c->scratchchar, c->charstyle, c->doc))
        c->scratchpara.cattrs = c->scratchchar.attrs;
    else
        c->scratchchar.attrs = c->scratchpara.cattrs;
    c->ca = c->scratchchar.attrs;
    c->pa = c->scratchpara.pattrs;
    tabspecrelease(&c->tabs);
    c->tabs = c->scratchpara.pattrs.tabs;
    if (!owntabs(&c->tabs))
        c->error = tagerr_tabmem;
    c->pa.tabs = c->tabs;
}

/* tagackcharstyle: the character style id becomes that of the name in
 * the character style being defined (0 when none); when it can be
 * fetched, its attributes become current. */
void tagackcharstyle(tagctx* c)
{
    tunit name[sheetnamesize];
    recordname(c->defchar, name);
    int32 id = 0; /* stays 0 when the style is not found */
    tagcharstyleid(&id, name, nullptr, c->doc);
    c->charstyle = id;
    if (getcharsheet(&c->scratchchar, id, c->doc))
        c->ca = c->scratchchar.attrs;
}
