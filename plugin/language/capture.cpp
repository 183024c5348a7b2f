/* Inline box capture: parseboxp copies an anchored box's host record and
 * reads its name, per-box data, link text and hyperlink; the per-kind steps
 * parse a text box's story into its own prototype, read a picture's
 * attributes and file, or a table's grid, sizes and cells. freeboxrecs gives
 * the host references that the records hold back at the end of the run. */
#include "language/capture.h"

#include <cstring>

#include "foundation/arena.h"
#include "foundation/hosttext.h"
#include "foundation/messages.h"
#include "foundation/owndata.h"
#include "language/parser.h"
#include "language/tree.h"

typedef xtboxlayout<MORVIT_HOST> boxlayout;

/* Boxes anchored in the stories of anchored boxes (or in cells) are
 * captured while their container is; deeper nesting than this (a box
 * anchored, directly or not, in its own story would nest for ever) is
 * refused with [P16] before the stack could run out. This bounds the
 * nested scans too: a scan is only re-entered from a capture. */
static constexpr int32 maxcapturedepth = 32;

/* Module state: how deep the capture of nested boxes is. */
struct capturestate {
    int32 depth;
};
static capturestate cs;

/* Shapes that keep a host shape reference in place of their bounds. */
static bool hasshaperef(const uint8* rec)
{
    uint8 shape = boxfield<uint8>(rec, boxlayout::shape);
    return shape == 3 || shape == 4 || shape == 10 || shape == 11;
}

/* The kind of box the host record describes: capkind_text, capkind_picture,
 * capkind_table, or 0 for one that cannot be captured. */
static int32 boxkind(const void* rec)
{
    uint8 content = boxfield<uint8>(rec, boxlayout::content);
    if (content == boxcontent_text)
        return capkind_text;
    if (content == boxcontent_picture)
        return capkind_picture;
    uint16 flagsb = boxfield<uint16>(rec, boxlayout::flagsb);
    if ((flagsb & boxflagb_table) != 0 &&
        (content == boxcontent_table || boxfield<int32>(rec, boxlayout::tablevalue) != 0))
        return capkind_table;
    return 0;
}

/* Shows [P16] and answers the code of a failure already shown. */
static int16 capturenomem(void)
{
    parsenomem();
    return capture_shown;
}

/* Releases the host references of one record: its shape, a picture's file
 * and data handle, and those of a table's cells. Each reference is cleared
 * once released. */
static void freeboxrec(boxrec* r, int32 kind)
{
    if (r == nullptr)
        return;
    if (hasshaperef(r->hostrec)) {
        int32 shape = boxfield<int32>(r->hostrec, boxlayout::shaperef);
        if (shape != 0) {
            xt.geom.disposeshape(shape);
            setboxfield<int32>(r->hostrec, boxlayout::shaperef, 0);
        }
    }
    switch (kind) {
    case capkind_text:
        freeboxrecs(&r->nested);
        break;
    case capkind_picture:
#if MORVIT_HOST != 6
        if (r->importref != nullptr) {
            xt.file.releasespecobj(r->importref);
            r->importref = nullptr;
        }
#endif
        if (r->pichandle != 0) {
            xt.mem.disposehandle(r->pichandle);
            r->pichandle = 0;
        }
        break;
    case capkind_table:
        if (r->cells != nullptr) {
            int32 count = int32(r->rows) * int32(r->columns);
            for (int32 i = 0; i < count; i++)
                freeboxrec(r->cells[i].box, r->cells[i].kind);
        }
        break;
    default:
        break;
    }
}

void freeboxrecs(proto* p)
{
    if (p == nullptr)
        return;
    for (boxrec* r = p->textboxes; r != nullptr; r = r->next)
        freeboxrec(r, capkind_text);
    for (boxrec* r = p->pictures; r != nullptr; r = r->next)
        freeboxrec(r, capkind_picture);
    for (boxrec* r = p->tables; r != nullptr; r = r->next)
        freeboxrec(r, capkind_table);
}

void freeprototypeboxes(void)
{
    freeboxrecs(pstate.result);
}

/* ---- the common part ---- */

/* The box's per-box data block: through the optional service (hosts 8 and
 * 7), or the box's own 24-byte item data (host 6). */
static void readboxdata(boxrec* r, xtboxref box)
{
    r->hasboxdata = 0;
#if MORVIT_HOST == 6
    bool found = false;
    itemgetxqbk(box, r->boxdata, &found);
    r->hasboxdata = found ? 1 : 0;
#else
    if (xt.hasboxdata && xt.boxdata.hasdata(box) != 0) {
        if (xt.boxdata.readdata(box, r->boxdata) == 0)
            r->hasboxdata = 1;
        else
            std::memset(r->boxdata, 0, sizeof r->boxdata);
    }
#endif
}

/* The box's name (hosts 8 and 7; host 6 has no box names). */
static void readname(boxrec* r, xtboxref box)
{
    r->hasname = 0;
#if MORVIT_HOST != 6
    if (xt.box.getboxname != nullptr && xt.box.getboxname(box, r->name) == 0) {
        r->name[boxnamesize / 2 - 1] = 0;
        r->hasname = r->name[0] != 0 ? 1 : 0;
    }
    if (r->hasname == 0)
        std::memset(r->name, 0, sizeof r->name);
#else
    (void)box;
#endif
}

/* The box's link text (own data 0x64504941) copied into the arena; 0, or
 * capture_shown when out of memory. */
static int16 readlinktext(boxrec* r, xtboxref box)
{
    r->linktext = nullptr;
    r->linklen = 0;
    xthandle h = getowndata(ownkind_box, box, linkdataid);
    if (h == 0)
        return 0;
    int32 size = xt.mem.gethandlesize(h);
    int16 result = 0;
    if (size > 0) {
        uint8* copy = static_cast<uint8*>(memalloc(size));
        if (copy == nullptr) {
            result = capturenomem();
        } else {
            std::memcpy(copy, xt.mem.handleaddr(h), size_t(size));
            r->linktext = copy;
            r->linklen = size;
        }
    }
    xt.mem.disposehandle(h);
    return result;
}

/* The box's hyperlink id; 0 when it has none or the id is no 16-bit id. */
static uint16 readhyperlink(xtboxref box)
{
    int32 id = 0;
    if (xt.link.boxlink == nullptr || xt.link.boxlink(box, &id) != 0 || id <= 0 || id > 0xFFFF)
        return 0;
    return uint16(id);
}

/* Joins the head of the list of its kind, one above the previous head. */
static void listrecord(boxrec* r, int32 kind, proto* list)
{
    boxrec** head = kind == capkind_picture ? &list->pictures
                    : kind == capkind_text  ? &list->textboxes
                                            : &list->tables;
    int16 prev = *head != nullptr ? (*head)->number : 0;
    r->number = prev < INT16_MAX ? int16(prev + 1) : INT16_MAX;
    r->next = *head;
    *head = r;
}

/* A record's settings as a capture leaves them before its kind's part. */
static void initrecord(boxrec* r)
{
    r->pendingwidth = unsetvalue;
    r->pendingheight = unsetvalue;
    r->fitmode = 3;
    r->picattr1 = -3;
    r->picattr2 = 0x10000;
    r->picattr3 = 0x10000;
    r->pendingxscale = unsetvalue;
    r->pendingyscale = unsetvalue;
    r->pendingxoffset = unsetvalue;
    r->pendingyoffset = unsetvalue;
}

/* parseboxp: record, classify, per-box data, name, shape, the kind's
 * part, link text, hyperlink, list. */
int16 parseboxp(boxrec** out, int32* kind, xtboxref box, proto* list)
{
    *out = nullptr;
    *kind = 0;
    void* host = nullptr;
    if (xt.box.getboxrecord(box, &host) != 0 || host == nullptr) {
        checkfailed("parse boxp");
        return capture_norecord;
    }
    int32 k = boxkind(host);
    if (k == 0) {
        xt.box.releaseboxrecord(host, 1);
        return capture_refused;
    }
    *kind = k;
#if MORVIT_HOST == 6
    if (k == capkind_table) {
        xt.box.releaseboxrecord(host, 1);
        return capture_table6;
    }
#endif
    if (cs.depth >= maxcapturedepth) {
        xt.box.releaseboxrecord(host, 1);
        return capturenomem();
    }
    boxrec* r = static_cast<boxrec*>(memalloc(int32(sizeof(boxrec))));
    if (r == nullptr) {
        xt.box.releaseboxrecord(host, 1);
        return capturenomem();
    }
    std::memcpy(r->hostrec, host, size_t(boxrecsize));
    initrecord(r);
    readboxdata(r, box);
    readname(r, box);

    /* The copy gets a shape reference of its own, so that releasing it
     * never touches the box's. */
    int16 result = 0;
    if (hasshaperef(r->hostrec)) {
        int32 shape = boxfield<int32>(r->hostrec, boxlayout::shaperef);
        if (shape != 0) {
            int32 copy = 0;
            if (xt.geom.dupshape(shape, &copy) != 0)
                copy = 0;
            setboxfield<int32>(r->hostrec, boxlayout::shaperef, copy);
            if (copy == 0)
                result = capturenomem();
        }
    }
    xt.box.releaseboxrecord(host, 1);

    if (result == 0) {
        cs.depth++;
        if (k == capkind_text)
            result = capturetextbox(r, box);
        else if (k == capkind_picture)
            result = capturepicture(r, box);
        else
            result = capturetable(r, box);
        cs.depth--;
    }
    if (result == 0)
        result = readlinktext(r, box);
    if (result != 0) {
        freeboxrec(r, k);
        return result;
    }
    r->hyperlink = readhyperlink(box);
    if (list != nullptr)
        listrecord(r, k, list);
    *out = r;
    return 0;
}

/* ---- text boxes ---- */

/* capturetextbox: the view mode, then the whole story parsed into the
 * record's own prototype. The story's selection, which the scan moves, is
 * put back after a successful parse; after a failed one the fault stays
 * selected, and its message has been shown. */
int16 capturetextbox(boxrec* r, xtboxref box)
{
    r->viewmode = 2;
    if (xt.hasview) {
        int32 mode = 0;
        if (xt.view.mode(box, &mode) == 0)
            r->viewmode = uint16(mode);
    }
    xtstoryref story = xt.box.boxstory(box);
    if (story == 0) {
        checkfailed("capturetextbox");
        return capture_shown;
    }
    int32 length = xt.text.storylength(story);
    if (length < 0)
        length = 0;
    int32 selstart = 0;
    int32 selend = 0;
    bool hadsel = xt.text.getselection(story, &selstart, &selend) == 0;
    if (parsebox(box, story, 0, length, &r->nested) != 0)
        return capture_shown;
    if (hadsel)
        xt.text.setselection(story, selstart, selend);
    return 0;
}

/* ---- picture boxes ---- */

/* capturepicture: the defaults (no picture: -3, 1.0, 1.0), then what the
 * host's picture gives, and in every case a zeroed file record. 0, or
 * capture_shown when out of memory. */
int16 capturepicture(boxrec* r, xtboxref box)
{
    r->picattr1 = -3;
    r->picattr2 = 0x10000;
    r->picattr3 = 0x10000;
#if MORVIT_HOST == 6
    xtpicinfo6 info{};
    if (xt.pic.getpicture(box, &info) == 0) {
        int32 v = 0;
        if (xt.pic.boxqueryattr(box, 0, &v) == 0)
            setboxfield<int32>(r->hostrec, boxlayout::picfield1, v);
        if (xt.pic.boxqueryattr(box, 1, &v) == 0)
            setboxfield<int32>(r->hostrec, boxlayout::picfield2, v);
        if (boxfield<uint8>(r->hostrec, boxlayout::pickind) == 3)
            r->pichandle = info.data;
        else if (info.data != 0)
            xt.mem.disposehandle(info.data);
        int32 namelen = info.namelen;
        if (namelen < 0)
            namelen = 0;
        if (namelen > int32(sizeof info.rec) - 40)
            namelen = int32(sizeof info.rec) - 40;
        int32 size = namelen + 40;
        r->picfile6 = static_cast<uint8*>(memalloc(size));
        if (r->picfile6 == nullptr)
            return capturenomem();
        std::memcpy(r->picfile6, info.rec, size_t(size));
        r->picfile6len = size;
    }
#else
    xtpicinfo info{};
    if (xt.pic.getpicture(box, &info) == 0) {
        setboxfield<int32>(r->hostrec, boxlayout::picfield1, info.field1);
        setboxfield<int32>(r->hostrec, boxlayout::picfield2, info.field2);
        if (info.state == 0) {
            r->importref = info.file;
            r->importtype = info.type;
        } else if (info.file != nullptr) {
            xt.file.releasespecobj(info.file);
        }
        if (info.kind == 3)
            r->pichandle = info.data;
        else if (info.data != 0)
            xt.mem.disposehandle(info.data);
        r->picattr1 = info.attr1;
        r->picattr2 = info.attr2;
        r->picattr3 = info.attr3;
    }
#endif
    r->filerec = static_cast<picfile*>(memalloc(int32(sizeof(picfile))));
    if (r->filerec == nullptr)
        return capturenomem();
    return 0;
}

/* ---- tables ---- */

/* count records of size bytes in the arena (null for none); false when
 * they cannot be had. */
static bool allocarray(void** out, int32 count, int32 size)
{
    *out = nullptr;
    if (count <= 0)
        return true;
    if (int64_t(count) * size > INT32_MAX)
        return false;
    *out = memalloc(count * size);
    return *out != nullptr;
}

/* A host block of count 32-bit sizes copied into both arrays (a short
 * block fills what it holds); the block is disposed. */
static void copysizes(xthandle h, int32 count, int32* asheld, int32* working)
{
    if (h == 0)
        return;
    int32 have = xt.mem.gethandlesize(h) / 4;
    if (have > count)
        have = count;
    if (have > 0) {
        const void* p = xt.mem.handleaddr(h);
        std::memcpy(asheld, p, size_t(have) * 4);
        std::memcpy(working, p, size_t(have) * 4);
    }
    xt.mem.disposehandle(h);
}

/* One cell: its box, merge information and capture. 0, or the code of a
 * failure in the cell that has been shown; a cell that cannot be captured
 * keeps kind 0 and no record. */
static int16 capturecell(boxrec* t, xtboxref table, int32 row, int32 column)
{
    tablecell* cell = &t->cells[row * int32(t->columns) + column];
    xtboxref cellbox = 0;
    if (xt.table.cellbox(table, row, column, &cellbox) != 0)
        cellbox = 0;
    uint8 origin = 0;
    uint8 covered = 0;
    uint16 across = 0;
    uint16 down = 0;
    if (xt.table.cellmerge(table, row, column, &origin, &across, &down, &covered) == 0) {
        cell->mergeorigin = origin;
        cell->across = across;
        cell->down = down;
        cell->covered = covered;
    }
    if (cellbox == 0)
        return 0;
    boxrec* r = nullptr;
    int32 kind = 0;
    int16 result = parseboxp(&r, &kind, cellbox, nullptr);
    if (result == capture_refused || result == capture_table6)
        return 0;
    if (result != 0)
        return capture_shown;
    cell->kind = kind;
    cell->box = r;

    /* A cell that fits the row's height (or the column's width) has it
     * read again once the cell's content is known. */
    int32 fit = (boxfield<uint16>(r->hostrec, boxlayout::sizeword) >> 9) & 3;
    int32 v = 0;
    if ((fit == 2 || fit == 3) && column == 0 && xt.table.rowheight(table, row, &v) == 0)
        t->rowheights[row] = v;
    if ((fit == 1 || fit == 3) && row == 0 && xt.table.colwidth(table, column, &v) == 0)
        t->colwidths[column] = v;
    return 0;
}

/* capturetable: size and value, grid lines, column widths and row
 * heights, then every cell row by row. 0, or capture_shown (out of
 * memory, a table the host cannot size, a failure in a cell). */
int16 capturetable(boxrec* r, xtboxref box)
{
    int16 columns = 0;
    int16 rows = 0;
    if (xt.table.tablesize(box, &columns, &rows) != 0 || columns < 0 || rows < 0) {
        checkfailed("capturetable");
        return capture_shown;
    }
    r->columns = uint16(columns);
    r->rows = uint16(rows);
    int32 value = 0;
    if (xt.table.tablevalue(box, &value) == 0)
        r->tablevalue = value;

    const int32 gl = int32(sizeof(gridlinerec));
    if (!allocarray(reinterpret_cast<void**>(&r->vlines), columns + 1, gl) ||
        !allocarray(reinterpret_cast<void**>(&r->hlines), rows + 1, gl) ||
        !allocarray(reinterpret_cast<void**>(&r->colwidths0), columns, 4) ||
        !allocarray(reinterpret_cast<void**>(&r->colwidths), columns, 4) ||
        !allocarray(reinterpret_cast<void**>(&r->rowheights0), rows, 4) ||
        !allocarray(reinterpret_cast<void**>(&r->rowheights), rows, 4))
        return capturenomem();
    tablecell* cells = nullptr;
    int64_t count = int64_t(columns) * rows;
    if (count > INT32_MAX / int32(sizeof(tablecell)) ||
        !allocarray(reinterpret_cast<void**>(&cells), int32(count), int32(sizeof(tablecell))))
        return capturenomem();

    for (int32 i = 0; i <= columns; i++) {
        if (xt.table.gridline(box, 1, i, &r->vlines[i]) != 0)
            std::memset(&r->vlines[i], 0, sizeof r->vlines[i]);
    }
    for (int32 j = 0; j <= rows; j++) {
        if (xt.table.gridline(box, 0, j, &r->hlines[j]) != 0)
            std::memset(&r->hlines[j], 0, sizeof r->hlines[j]);
    }
    xthandle h = 0;
    if (xt.table.colwidths(box, &h) == 0)
        copysizes(h, columns, r->colwidths0, r->colwidths);
    h = 0;
    if (xt.table.rowheights(box, &h) == 0)
        copysizes(h, rows, r->rowheights0, r->rowheights);

    /* The cells are the record's from here on, so that a failure releases
     * what the cells captured so far took. */
    r->cells = cells;
    for (int32 row = 0; row < rows; row++) {
        for (int32 column = 0; column < columns; column++) {
            int16 result = capturecell(r, box, row, column);
            if (result != 0)
                return result;
        }
    }
    return 0;
}
