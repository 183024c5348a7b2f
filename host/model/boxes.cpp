/* The model's boxes beyond text boxes: records of new boxes per kind,
 * picture, empty and line boxes, tables with their cells and merges,
 * names, pages, anchoring, chains, per-box data, pictures, and the store
 * of free shapes (module state: the shapes by reference). */
#include "host/model/boxes.h"

#include <algorithm>
#include <map>
#include <new>

#include "host/host.h"
#include "host/model/document.h"
#include "host/model/spreads.h"

namespace host {

// The ids here are what box records store as their shape reference. next only grows, so a disposed
// id is not handed out again before a reset, and since it starts at 1, 0 is free to mean "no
// shape", as dupshape returns it.
static struct shapestate {
    std::map<int32, std::vector<int32>> shapes;
    int32 next = 1;
} sh;

// Assigning a fresh state also restarts the numbering at 1. A box record that outlived this call
// could therefore name a shape made later, so boxes have to go together with their shapes.
void shapesreset()
{
    sh = shapestate{};
}

/* ---- records ---- */

template <class T>
static void put(std::vector<uint8_t>& rec, int32 off, T v)
{
    // Callers spell out T so that the field's type selects the write, not the type of the
    // argument: shape and content are 8 bits wide, bounds 32.
    setboxfield<T>(rec.data(), off, v);
}

std::vector<uint8_t> newboxrecord(int32 kind)
{
    std::vector<uint8_t> rec(size_t(kboxrecsize), 0);
    // These starting values serve the empty box and any unknown kind, which get a record rather
    // than a failure.
    uint8 content = boxcontent_none, shape = 5;
    switch (kind) {
    case boxkind_text: content = boxcontent_text; break;
    case boxkind_picture: content = boxcontent_picture; break;
    case boxkind_line: shape = 1; break;
    case boxkind_table: content = boxcontent_table; break;
    default: break;
    }
    put<uint8>(rec, boxlay::content, content);
    put<uint8>(rec, boxlay::shape, shape);
    // Bounds are four 32-bit values, 4 bytes apart, in the order top, left, bottom, right;
    // getboxbounds and setboxbounds rely on the same order. The default box is 236 - 36 = 200
    // points high and 336 - 36 = 300 wide.
    put<int32>(rec, boxlay::bounds, 36 * kone);
    put<int32>(rec, boxlay::bounds + 4, 36 * kone);
    // A line's bottom equals its top, so its height is 0 and its visible thickness comes from the
    // frame width of 1 point set below.
    put<int32>(rec, boxlay::bounds + 8, (kind == boxkind_line ? 36 : 236) * kone);
    put<int32>(rec, boxlay::bounds + 12, 336 * kone);
    put<int32>(rec, boxlay::framewidth, kind == boxkind_line ? kone : 0);
    put<int32>(rec, boxlay::frameshade, kone);
    put<int32>(rec, boxlay::bgshade, kone);
    if (kind == boxkind_table) {
        put<uint16>(rec, boxlay::flagsb, boxflagb_table);
        put<int32>(rec, boxlay::tablevalue, 1);
    }
    if (kind == boxkind_text)
        put<uint8>(rec, boxlay::columns, 1);
    if (kind == boxkind_picture) {
        put<int32>(rec, boxlay::picxscale, kone);
        put<int32>(rec, boxlay::picyscale, kone);
    }
    return rec;
}

uint8 boxcontent(const box& b)
{
    return boxfield<uint8>(b.record.data(), boxlay::content);
}

uint8 boxshape(const box& b)
{
    return boxfield<uint8>(b.record.data(), boxlay::shape);
}

boxbounds getboxbounds(const box& b)
{
    const uint8_t* r = b.record.data();
    return {boxfield<int32>(r, boxlay::bounds), boxfield<int32>(r, boxlay::bounds + 4),
            boxfield<int32>(r, boxlay::bounds + 8), boxfield<int32>(r, boxlay::bounds + 12)};
}

void setboxbounds(box& b, const boxbounds& r)
{
    put<int32>(b.record, boxlay::bounds, r.top);
    put<int32>(b.record, boxlay::bounds + 4, r.left);
    put<int32>(b.record, boxlay::bounds + 8, r.bottom);
    put<int32>(b.record, boxlay::bounds + 12, r.right);
}

/* ---- making boxes ---- */

box& addpicturebox(document& d)
{
    return addbox(d, boxkind_picture);
}

box& addemptybox(document& d)
{
    return addbox(d, boxkind_empty);
}

box& addlinebox(document& d)
{
    return addbox(d, boxkind_line);
}

// Adds the table's box first, so that the cells can refer to it, then one text box per cell, and
// stores the grid only when every cell has its box. A refused size returns before anything is
// added to the document.
box* addtable(document& d, int32 rows, int32 columns, const std::vector<std::u16string>& texts)
{
    if (rows < 1 || columns < 1 || rows > 1000 || columns > 1000)
        return nullptr;
    box& t = addbox(d, boxkind_table);
    xtboxref tref = t.ref;
    tabledef tab;
    tab.columns = columns;
    tab.rows = rows;
    tab.vlines.resize(size_t(columns) + 1);
    tab.hlines.resize(size_t(rows) + 1);
    tab.colwidths.assign(size_t(columns), 72 * kone);
    tab.rowheights.assign(size_t(rows), 24 * kone);
    tab.cells.resize(size_t(rows) * size_t(columns));
    boxbounds tb = getboxbounds(t);
    for (int32 r = 0; r < rows; ++r)
        for (int32 c = 0; c < columns; ++c) {
            // Cells and texts share this row-by-row index: with 3 columns, row 1, column 2 is 1 *
            // 3 + 2 = 5. Surplus texts are ignored.
            size_t i = size_t(r) * size_t(columns) + size_t(c);
            box& cell = addtextbox(d, i < texts.size() ? texts[i] : std::u16string());
            // A nonzero cellkind marks the box as a cell and keeps chainboxes from linking it;
            // intable is what celltable follows back to the table.
            cell.cellkind = 1;
            cell.intable = tref;
            cell.cellrow = r;
            cell.cellcolumn = c;
            cell.page = t.page;
            // Cells tile the grid from the table's top left corner. For a table at 36,36, row 1,
            // column 2 gets top 60, left 180, bottom 84, right 252.
            setboxbounds(cell, {tb.top + r * 24 * kone, tb.left + c * 72 * kone,
                                tb.top + (r + 1) * 24 * kone, tb.left + (c + 1) * 72 * kone});
            tab.cells[i].box = cell.ref;
        }
    box* tp = findbox(tref);
    tp->table = std::move(tab);
    // Replaces the default bounds by the extent of the grid: 2 rows and 3 columns from 36,36 end
    // at bottom 84, right 252.
    setboxbounds(*tp, {tb.top, tb.left, tb.top + rows * 24 * kone, tb.left + columns * 72 * kone});
    // Each added cell became the current box in its turn, so the table has to be made current
    // again at the end.
    setcurbox(tref);
    return tp;
}

box* celltable(const box& cell)
{
    box* t = cell.intable ? findbox(cell.intable) : nullptr;
    return t != nullptr && t->kind == boxkind_table ? t : nullptr;
}

// The result points into the table's cell vector, so it must not be kept across a change of that
// vector's size. The final size test covers a grid whose cell list is shorter than rows times
// columns.
tablecell* tablecellat(box& table, int32 row, int32 column)
{
    tabledef& t = table.table;
    if (table.kind != boxkind_table || row < 0 || column < 0 || row >= t.rows ||
        column >= t.columns)
        return nullptr;
    size_t i = size_t(row) * size_t(t.columns) + size_t(column);
    return i < t.cells.size() ? &t.cells[i] : nullptr;
}

// Tests the whole range before it marks a cell, so a refused merge leaves the table as it was.
bool mergecells(box& table, int32 row, int32 column, int32 across, int32 down)
{
    // The upper limit is what the cell's 16-bit across and down can hold.
    if (across < 1 || down < 1 || across > 0xFFFF || down > 0xFFFF)
        return false;
    // The range is a rectangle, so if its first and last cells lie in the grid, the cells between
    // do too, and the loops below can use tablecellat without a null test.
    if (tablecellat(table, row, column) == nullptr ||
        tablecellat(table, row + down - 1, column + across - 1) == nullptr)
        return false;
    for (int32 r = row; r < row + down; ++r)
        for (int32 c = column; c < column + across; ++c) {
            const tablecell* x = tablecellat(table, r, c);
            if (x->origin || x->covered)
                return false;
        }
    // Merging 2 across and 2 down from 0,0 covers 0,1, 1,0 and 1,1 and leaves 0,0 uncovered.
    for (int32 r = row; r < row + down; ++r)
        for (int32 c = column; c < column + across; ++c)
            tablecellat(table, r, c)->covered = r != row || c != column;
    tablecell* o = tablecellat(table, row, column);
    // A range of 1 by 1 is accepted as well and sets origin, so that cell then refuses later
    // merges.
    o->origin = true;
    o->across = uint16(across);
    o->down = uint16(down);
    return true;
}

box* setpicturecell(box& table, int32 row, int32 column)
{
    tablecell* c = tablecellat(table, row, column);
    box* b = c ? findbox(c->box) : nullptr;
    if (b == nullptr)
        return nullptr;
    // The bounds are saved and the old shape disposed while the old record still exists; the new
    // record below overwrites both the bounds and the shape reference.
    boxbounds r = getboxbounds(*b);
    dropboxshape(*b);
    b->kind = boxkind_picture;
    // Only the box's link to its story is cut here; the story itself is not touched.
    b->story = 0;
    b->record = newboxrecord(boxkind_picture);
    setboxbounds(*b, r);
    b->picture = boxpicture{};
    return b;
}

/* ---- what every box has ---- */

bool setboxname(box& b, std::u16string name)
{
    // The size counts UTF-16 units, so a character outside the basic plane uses two of them.
    if (name.size() > size_t(kboxnamemax))
        return false;
    b.name = std::move(name);
    return true;
}

bool setboxpage(box& b, int32 page)
{
    const document* d = finddocument(b.doc);
    // Pages count from 1, so a page equal to the number of pages is the last one and still valid.
    if (d == nullptr || page < 0 || page > int32(d->pages.size()))
        return false;
    b.page = page;
    return true;
}

// For a real page the spread argument is neither checked nor stored, and the box keeps its earlier
// spread. Both values are checked before either is changed.
bool setboxplace(box& b, int32 page, int32 spread)
{
    const document* d = finddocument(b.doc);
    if (d == nullptr || (page == 0 && (spread < 1 || spread > std::max(1, spreadcount(*d)))))
        return false;
    if (!setboxpage(b, page))
        return false;
    if (page == 0)
        b.spread = spread;
    return true;
}

// The box's anchoredin is not proof by itself, since it can outlast the item. The walk over the
// story's items settles it, at a cost that grows with their number.
bool stillanchored(const box& b)
{
    const story* st = b.anchoredin ? findstory(b.anchoredin) : nullptr;
    if (st == nullptr)
        return false;
    for (const storyitem& it : st->items())
        if (it.kind == posk_anchored && it.ref == b.ref)
            return true;
    return false;
}

// The box is changed only after the story has accepted the item, so a failure leaves anchoredin
// and the page as they were. A stale anchoredin does not stop a new anchoring.
int32 anchorbox(box& b, xtstoryref s, int32 pos, bool takepage)
{
    story* st = findstory(s);
    if (st == nullptr || b.story == s || stillanchored(b))
        return -43;
    int32 r;
    try {
        r = st->insertanchored(pos, b.ref);
    } catch (const std::bad_alloc&) {
        // Running out of memory is turned into a result code here, so callers do not see the
        // exception.
        return xtnomem;
    }
    if (r != 0)
        return r;
    b.anchoredin = s;
    // When the story has no owner box, the box keeps its page.
    if (const box* owner = takepage ? storyowner(s) : nullptr)
        b.page = owner->page;
    return 0;
}

box* anchoredat(xtstoryref s, int32 pos)
{
    const story* st = findstory(s);
    storyitem it;
    // The item is read only after itemat has succeeded; its kind is tested because other items can
    // stand at the position.
    if (st == nullptr || !st->itemat(pos, &it) || it.kind != posk_anchored)
        return nullptr;
    return findbox(it.ref);
}

bool chainboxes(box& first, box& second)
{
    // Chains grow only at their tail: after A-B, C can be linked after B, but not after A, whose
    // next is taken.
    if (&first == &second || first.kind != boxkind_text || second.kind != boxkind_text ||
        first.story == 0 || second.story == 0 || first.next != 0 || second.prev != 0 ||
        second.next != 0 || first.doc != second.doc || first.cellkind != 0 ||
        second.cellkind != 0)
        return false;
    /* second stands alone (no prev, no next), so it is in no chain and
       linking it cannot make a loop */
    story* own = findstory(second.story);
    // The second box's story reference is about to be replaced, so any text in it would drop out
    // of view.
    if (own == nullptr || own->length() != 0)
        return false;
    // first may itself be a later box of the chain; it already carries the shared story, so
    // copying its reference gives the new tail the same one.
    second.story = first.story;
    first.next = second.ref;
    second.prev = first.ref;
    return true;
}

// Follows prev until it is 0. A reference that finds no box ends the walk at the last box reached,
// and the step limit makes it end even if the links form a loop.
box* chainhead(box& b)
{
    box* first = &b;
    for (int32 k = 0; first->prev != 0 && k < kmaxchainwalk; ++k) {
        box* before = findbox(first->prev);
        if (before == nullptr)
            break;
        first = before;
    }
    return first;
}

const box* chainhead(const box& b)
{
    // The cast is sound because the walk only reads, and the result is handed back as const.
    return chainhead(const_cast<box&>(b));
}

bool setboxdatablock(box& b, std::vector<uint8_t> block)
{
    if (!block.empty() && block.size() != size_t(kboxdatasize))
        return false;
    b.boxdata = std::move(block);
    return true;
}

void setitemdata(box& b, std::vector<uint8_t> bytes)
{
    setholderdata(b.holders[0], kitemdataid, std::move(bytes));
}

/* ---- pictures ---- */

bool setboxpicture(box& b, boxpicture p)
{
    // Picture cells pass too, since setpicturecell changes the kind of the cell's box.
    if (b.kind != boxkind_picture)
        return false;
    b.picture = std::move(p);
    return true;
}

/* ---- free shapes ---- */

bool isfreeshape(uint8 shape)
{
    return shape == 3 || shape == 4 || shape == 10 || shape == 11;
}

// The record still holds the disposed id afterwards, so the caller has to overwrite it at once, as
// setpicturecell and setboxfreeshape do.
void dropboxshape(const box& b)
{
    // The shape code has to be tested first: in other boxes the bytes at shaperef are not a shape
    // id, and reading them as one could dispose an unrelated shape.
    if (isfreeshape(boxshape(b)))
        disposeshape(boxfield<int32>(b.record.data(), boxlay::shaperef));
}

int32 newshape(std::vector<int32> points)
{
    int32 id = sh.next++;
    sh.shapes[id] = std::move(points);
    return id;
}

int32 dupshape(int32 shape)
{
    auto it = sh.shapes.find(shape);
    if (it == sh.shapes.end())
        return 0;
    // The points are copied into newshape's by-value parameter before the store changes.
    return newshape(it->second);
}

bool disposeshape(int32 shape)
{
    return sh.shapes.erase(shape) != 0;
}

bool shapealive(int32 shape)
{
    return sh.shapes.count(shape) != 0;
}

// The pointer stays good while other shapes come and go, because map nodes do not move; it ends
// with disposeshape of this shape or a reset.
const std::vector<int32>* shapepoints(int32 shape)
{
    auto it = sh.shapes.find(shape);
    return it == sh.shapes.end() ? nullptr : &it->second;
}

int32 liveshapes()
{
    return int32(sh.shapes.size());
}

bool setboxfreeshape(box& b, uint8 shape, std::vector<int32> points)
{
    if (!isfreeshape(shape))
        return false;
    // This must come before the writes below, which replace the old shape code and reference it
    // reads.
    dropboxshape(b);
    put<uint8>(b.record, boxlay::shape, shape);
    put<int32>(b.record, boxlay::shaperef, newshape(std::move(points)));
    return true;
}

/* ---- the test API of host.h ---- */

template <class F>
static xtboxref makein(xtdocref d, F make)
{
    // The maker runs only for a known document; otherwise 0 is returned and nothing is added.
    document* doc = finddocument(d);
    return doc ? make(*doc).ref : 0;
}

xtboxref newpicturebox(xtdocref d)
{
    return makein(d, addpicturebox);
}

xtboxref newemptybox(xtdocref d)
{
    return makein(d, addemptybox);
}

xtboxref newlinebox(xtdocref d)
{
    return makein(d, addlinebox);
}

xtboxref newtextbox(xtdocref d, std::u16string text)
{
    document* doc = finddocument(d);
    return doc ? addtextbox(*doc, std::move(text)).ref : 0;
}

xtboxref newtable(xtdocref d, int32_t rows, int32_t columns,
                  const std::vector<std::u16string>& texts)
{
    document* doc = finddocument(d);
    // An unknown document and a refused size both come back as 0.
    box* t = doc ? addtable(*doc, rows, columns, texts) : nullptr;
    return t ? t->ref : 0;
}

xtboxref tablecellbox(xtboxref t, int32_t row, int32_t column)
{
    box* x = findbox(t);
    tablecell* c = x ? tablecellat(*x, row, column) : nullptr;
    return c ? c->box : 0;
}

bool mergetablecells(xtboxref t, int32_t row, int32_t column, int32_t across, int32_t down)
{
    box* x = findbox(t);
    return x != nullptr && mergecells(*x, row, column, across, down);
}

xtboxref setcellpicture(xtboxref t, int32_t row, int32_t column)
{
    box* x = findbox(t);
    box* c = x ? setpicturecell(*x, row, column) : nullptr;
    return c ? c->ref : 0;
}

bool setgridline(xtboxref t, bool vertical, int32_t index, const gridlinerec& line)
{
    box* x = findbox(t);
    if (x == nullptr || x->kind != boxkind_table)
        return false;
    std::vector<gridline>& lines = vertical ? x->table.vlines : x->table.hlines;
    // The list's own size sets the limit, so a table of 3 columns takes vertical indexes 0 to 3
    // and refuses 4.
    if (index < 0 || size_t(index) >= lines.size())
        return false;
    gridline g;
    for (int k = 0; k < 5; ++k)
        g.v[k] = line.v[k];
    for (int k = 0; k < 3; ++k)
        g.w[k] = line.w[k];
    lines[size_t(index)] = g;
    return true;
}

/* Entry i of a table's list of widths or heights; null outside. */
static int32* tablemeasure(xtboxref t, bool widths, int32_t i)
{
    box* x = findbox(t);
    if (x == nullptr || x->kind != boxkind_table)
        return nullptr;
    // Callers write through the returned pointer at once, before the vector can change.
    std::vector<int32>& v = widths ? x->table.colwidths : x->table.rowheights;
    return i >= 0 && size_t(i) < v.size() ? &v[size_t(i)] : nullptr;
}

// Changes only the entry in the width list; the bounds of the table and its cell boxes stay as
// they are, and setrowheight does the same for heights.
bool setcolumnwidth(xtboxref t, int32_t column, int32_t width)
{
    int32* p = tablemeasure(t, true, column);
    if (p)
        *p = width;
    return p != nullptr;
}

bool setrowheight(xtboxref t, int32_t row, int32_t height)
{
    int32* p = tablemeasure(t, false, row);
    if (p)
        *p = height;
    return p != nullptr;
}

bool setcellfit(xtboxref cell, int32_t fit)
{
    box* x = findbox(cell);
    if (x == nullptr || fit < 0 || fit > 3)
        return false;
    uint16 w = boxfield<uint16>(x->record.data(), boxlay::sizeword);
    // The fit value sits in bits 9 and 10, and the other bits are kept: 0x1234 with fit 2 becomes
    // 0x1034, then 0x1434.
    w = uint16((w & ~0x0600u) | uint32(fit) << 9);
    put<uint16>(x->record, boxlay::sizeword, w);
    return true;
}

bool namebox(xtboxref b, std::u16string name)
{
    box* x = findbox(b);
    return x != nullptr && setboxname(*x, std::move(name));
}

int32_t anchorboxat(xtboxref b, xtstoryref s, int32_t pos)
{
    box* x = findbox(b);
    // An unknown box gets the same -43 as a refused anchoring. takepage is left at its default, so
    // the box moves to the page of the story's box.
    return x ? anchorbox(*x, s, pos) : -43;
}

bool chainafter(xtboxref first, xtboxref second)
{
    box* a = findbox(first);
    box* b = findbox(second);
    return a != nullptr && b != nullptr && chainboxes(*a, *b);
}

bool placebox(xtboxref b, int32_t page, int32_t spread)
{
    box* x = findbox(b);
    return x != nullptr && setboxplace(*x, page, spread);
}

bool setoverflow(xtboxref b, bool overflowed)
{
    box* x = findbox(b);
    if (x == nullptr)
        return false;
    x->overflow = overflowed;
    return true;
}

bool setboxlink(xtboxref b, int32_t id)
{
    box* x = findbox(b);
    // Only the sign is checked; the id is not looked up here.
    if (x == nullptr || id < 0)
        return false;
    x->hyperlink = id;
    return true;
}

bool setpicture(xtboxref b, const boxpicture& p)
{
    box* x = findbox(b);
    return x != nullptr && setboxpicture(*x, p);
}

bool setboxblock(xtboxref b, std::vector<uint8_t> block)
{
    box* x = findbox(b);
    return x != nullptr && setboxdatablock(*x, std::move(block));
}

bool setboxitemdata(xtboxref b, std::vector<uint8_t> bytes)
{
    box* x = findbox(b);
    if (x == nullptr)
        return false;
    setitemdata(*x, std::move(bytes));
    return true;
}

bool setfreeshape(xtboxref b, uint8_t shape, std::vector<int32_t> points)
{
    box* x = findbox(b);
    // For an unknown box no shape is made, so liveshapes does not change.
    return x != nullptr && setboxfreeshape(*x, shape, std::move(points));
}

}  // namespace host
