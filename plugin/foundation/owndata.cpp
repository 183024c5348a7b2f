/* Own data on host objects and the shared host fetches. The first half
 * finds the holder of an object's data and stores or reads it; the second
 * fetches style sheets, H&Js and the attributes of a range of text. */
#include "foundation/owndata.h"

#include <cstring>

/* ---- own data ---- */

/* The holder of page n (from 1) of the current document, or 0. */
static xtholder pageholder(int32 n)
{
    if (n < 1)
        return 0;
#if MORVIT_HOST == 6
    return xt.box.docpageholder(curdocid(), n);
#else
    xtdocref doc = curdocid();
    xtlistref pages = 0;
    if (xt.doc.pagelist(doc, &pages) != 0 || pages == 0)
        return 0;
    /* A list that does not show the masters counts them before page 1. */
    int32 showsmasters = 0;
    if (xt.doc.listshowsmasters(pages, &showsmasters) != 0 || !showsmasters)
        n += xt.doc.mastercount(doc);
    return xt.box.pageholder(pages, n);
#endif
}

/* owndataitem: the holder of the object's own data by kind (see
 * ownkind_...), or 0 when the kind has none or the host gives none. */
xtholder owndataitem(int32 object, int16 kind)
{
    switch (kind) {
    case ownkind_box:
    case ownkind_boxalt:
    case ownkind_box2: {
        xtboxref box = object != 0 ? object : xt.box.curbox();
        if (box == 0)
            return 0;
        return xt.box.boxholder(box, kind == ownkind_box2 ? 2 : 1);
    }
    case ownkind_page:
        return pageholder(object);
    case ownkind_doc: {
        xtdocref doc = curdocid();
        xtprojref proj = 0;
        if (doc == -1 || xt.doc.docproject(doc, &proj) != 0)
            return 0;
        return xt.box.docholder(proj);
    }
    case ownkind_object:
        return xt.box.objholder(object);
    default:
        return 0;
    }
}

/* putowndata: attaches a copy of the handle's bytes to the object's holder
 * under the id; answers the host's check of the host's answer, 0 on
 * success. An object without a holder is left to the host to refuse. */
int16 putowndata(int16 kind, int32 object, uint32 id, xthandle data)
{
    xtholder holder = owndataitem(object, kind);
    return int16(xt.box.datacheck(xt.box.putdata(holder, id, data)));
}

/* getowndata: a new handle with the object's data under the id, which the
 * caller disposes; 0 when the object carries none. */
xthandle getowndata(int16 kind, int32 object, uint32 id)
{
    xtholder holder = owndataitem(object, kind);
    if (holder == 0)
        return 0;
    return xt.box.getdata(holder, id);
}

/* docnotify: marks the current document as changed (change code 3). */
void docnotify(void)
{
    xt.doc.docchanged(curdocid(), docchange_modified);
}

/* curdocid: the document of the current document window, -1 for none. */
xtdocref curdocid(void)
{
    return xt.doc.curdoc();
}

/* ---- style sheets and H&Js ---- */

/* A new handle with a copy of h's bytes, or 0 when out of memory or h is
 * no handle. */
static xthandle copyhandle(xthandle h)
{
    int32 size = xt.mem.gethandlesize(h);
    if (size < 0)
        return 0;
    xthandle copy = xt.mem.newhandle(size, 0);
    if (copy == 0)
        return 0;
    if (size > 0)
        std::memcpy(xt.mem.handleaddr(copy), xt.mem.handleaddr(h), size_t(size));
    return copy;
}

/* owntabs: the tab spec's handle replaced by a copy of its own; false when
 * the copy could not be made (the tab list then holds no handle and no stops). */
bool owntabs(tabspec* tabs)
{
    if (tabs->tabs == 0)
        return true;
    tabs->tabs = copyhandle(tabs->tabs);
    if (tabs->tabs == 0)
        tabs->count = 0;
    return tabs->tabs != 0;
}

/* The document's list of style sheets and H&Js, or 0. */
static xtlistref sheetlist(xtdocref doc)
{
    xtlistref list = 0;
    if (xt.styles.sheetlist(doc, &list) != 0)
        return 0;
    return list;
}

/* The list to fetch sheet id from, into *list; false, without asking the
 * host, for an id that names no sheet: on host 6 one with bit 15 set
 * (fetched by id alone), elsewhere -1, -2, the document -1 or a document
 * without a list. */
static bool sheetlistfor(int32 id, xtdocref doc, xtlistref* list)
{
#if MORVIT_HOST == 6
    if ((id & 0x8000) != 0)
        return false;
    *list = sheetlist(doc);
    return true;
#else
    if (id == -1 || id == -2 || doc == -1)
        return false;
    *list = sheetlist(doc);
    return *list != 0;
#endif
}

/* The host's answer to a sheet fetch as found or not: host 6 answers
 * nonzero when found, the others 0. */
static bool sheetfound(int32 answer)
{
    return kHostVersion == 6 ? answer != 0 : answer == 0;
}

/* getcharsheet: the character style sheet with that id into *out (a
 * scratch record when out is null); false for an id that names no sheet
 * (without asking the host) or a sheet the document lacks. */
bool getcharsheet(charsheet* out, int32 id, xtdocref doc)
{
    charsheet scratch;
    xtlistref list = 0;
    return sheetlistfor(id, doc, &list) &&
           sheetfound(xt.styles.getcharsheet(list, id, out != nullptr ? out : &scratch));
}

/* getparasheet: the same for paragraph style sheets; a caller's record
 * gets a copy of the tab handle it owns. A scratch record keeps the
 * host's handle untouched. */
bool getparasheet(parasheet* out, int32 id, xtdocref doc)
{
    parasheet scratch;
    xtlistref list = 0;
    if (!sheetlistfor(id, doc, &list) ||
        !sheetfound(xt.styles.getparasheet(list, id, out != nullptr ? out : &scratch)))
        return false;
    return out == nullptr || owntabs(&out->pattrs.tabs);
}

/* The id of the index-th sheet of the kind, or false. */
static bool sheetidat(int32 kind, int32 index, xtdocref doc, int32* id)
{
    if (index < 0 || doc == -1)
        return false;
    xtlistref list = sheetlist(doc);
    return list != 0 && xt.styles.sheetidat(list, kind, index, id) == 0;
}

/* getcharsheetat: the index-th character style sheet (from 0); false for
 * a negative index, the document -1 or a missing sheet. */
bool getcharsheetat(charsheet* out, int32 index, xtdocref doc)
{
    int32 id = 0;
    return sheetidat(sheetkind_char, index, doc, &id) && getcharsheet(out, id, doc);
}

#if MORVIT_HOST != 6
/* getparasheetat: the index-th paragraph style sheet, its tab handle the
 * caller's; false as getcharsheetat. */
bool getparasheetat(parasheet* out, int32 index, xtdocref doc)
{
    int32 id = 0;
    return sheetidat(sheetkind_para, index, doc, &id) && getparasheet(out, id, doc);
}

/* gethjat: the index-th H&J set (the host fetches H&Js by
 * index); false as getcharsheetat. */
bool gethjat(hjspec* out, int32 index, xtdocref doc)
{
    if (index < 0 || doc == -1)
        return false;
    xtlistref list = sheetlist(doc);
    hjspec scratch;
    return list != 0 && xt.styles.gethj(list, index, out != nullptr ? out : &scratch) == 0;
}
#endif

/* ---- attributes of a range ---- */

#if MORVIT_HOST == 6
/* Host 6 reads attributes through the selection: makes the range the
 * story's selection unless it already is; false when the host refused. */
static bool selectrange(xtstoryref story, int32 start, int32 end)
{
    int32 selstart = -1, selend = -1;
    if (xt.text.getselection(story, &selstart, &selend) == 0 && selstart == start &&
        selend == end)
        return true;
    return xt.text.setselection(story, start, end) == 0;
}
#endif

/* gettextcharattrs: the character attributes of the range into *out and
 * their style id into *id (when given); true on success. */
bool gettextcharattrs(xtstoryref story, int32 start, int32 end, charattrs* out, int32* id)
{
    charattrs scratch;
    int16 styleid = 0;
#if MORVIT_HOST == 6
    if (!selectrange(story, start, end) ||
        xt.text.getselcharattrs(story, out != nullptr ? out : &scratch, &styleid) != 0)
        return false;
#else
    if (xt.text.getcharattrs(story, start, end, out != nullptr ? out : &scratch, &styleid) != 0)
        return false;
#endif
    if (id != nullptr)
        *id = styleid;
    return true;
}

/* gettextparaattrs: the paragraph attributes (with the tab list, whose
 * handle the caller owns) and the paragraph style id of the range. */
bool gettextparaattrs(xtstoryref story, int32 start, int32 end, paraattrs* out, int32* id)
{
    paraattrs scratch;
    paraattrs* dest = out != nullptr ? out : &scratch;
    std::memset(&scratch, 0, sizeof scratch);
    int16 styleid = 0;
#if MORVIT_HOST == 6
    if (!selectrange(story, start, end) || xt.text.getselparaattrs(story, dest, &styleid) != 0)
        return false;
#else
    if (xt.text.getparaattrs(story, start, end, dest, &styleid) != 0)
        return false;
#endif
    if (out == nullptr)
        xt.mem.disposehandle(scratch.tabs.tabs); /* nobody else would free it */
    if (id != nullptr)
        *id = styleid;
    return true;
}
