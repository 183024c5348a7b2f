/* Reading a document text into a plan, checked whole: every value in
 * range, every reference (boxes, masters, pages, colours, fonts, style
 * sheets, H&Js, hyperlinks) resolved (doccheck.cpp). */
#include <algorithm>
#include <map>
#include <set>

#include "host/docfile/docplan.h"
#include "host/services/services.h"

namespace host::docplan {

using namespace docjson;

namespace {

// Bounds the list of masters as well as the pages.
constexpr int32 kmaxpages = 100000;
constexpr int64_t kmaxcells = 100000;   /* cells of one table */
/* boxes of a document, table cells included: a few bytes of text must not
   make gigabytes of boxes */
constexpr int64_t kmaxboxes = 200000;
// Story positions are int32; this bound of 536870911 leaves room above the longest story for sums
// of positions and spans.
constexpr int64_t kmaxstory = INT32_MAX / 4;

/* ---- own data, attributes ---- */

std::map<uint32, std::vector<uint8_t>> readdata(const node& n)
{
    if (!n.j.is_object())
        fail(n.path, "expected an object of hex data by four-character id");
    std::map<uint32, std::vector<uint8_t>> out;
    for (auto it = n.j.begin(); it != n.j.end(); ++it) {
        uint32 id = datakey(n.path, it.key());
        // An id can be written as four characters or as 0x and hex digits, so two different keys
        // of the object can mean the same id. Without this check the later one would silently
        // replace the earlier.
        if (out.count(id))
            fail(memberpath(n.path, it.key()), "the id is given twice");
        out[id] = hex({it.value(), memberpath(n.path, it.key())});
    }
    return out;
}

// The range is checked before the cast, so 40000 is a fault and does not wrap to -25536.
int16 i16(const node& n)
{
    return int16(integer(n, INT16_MIN, INT16_MAX));
}

// Keys that are missing leave the defaults of charformat in place. Ids of fonts, colours and style
// sheets are not resolved here but put in p.refs with their paths, so the text may name an entry
// before it has been read.
charformat readchar(plan& p, const node& n)
{
    n.keys({"font", "face", "size", "hscale", "scaleflags", "kern", "track", "baseshift",
            "language", "readerbits", "shade", "opacity", "color", "pagekind", "style"});
    charformat f;
    if (n.has("font")) {
        f.font = i16(n["font"]);
        // Only fonts above 0 become references, so 0 and negative numbers pass unchecked. Colours
        // differ: there 0 is an id like the others and only negative numbers are exempt.
        if (f.font > 0)
            p.refs.push_back({ref_font, f.font, n["font"].path});
    }
    if (n.has("face"))
        f.face = uint16(integer(n["face"], 0, 0xFFFF));
    // Given as a plain number and kept in 16.16: 12.5 becomes 819200, which is 12.5 times 65536.
    if (n.has("size"))
        f.size = fixed(n["size"]);
    if (n.has("hscale"))
        f.hscale = fixed(n["hscale"]);
    if (n.has("scaleflags"))
        f.scaleflags = uint16(integer(n["scaleflags"], 0, 0xFFFF));
    if (n.has("kern"))
        f.kern = fixed(n["kern"]);
    if (n.has("track"))
        f.track = fixed(n["track"]);
    if (n.has("baseshift"))
        f.baseshift = fixed(n["baseshift"]);
    if (n.has("language"))
        f.language = uint8(integer(n["language"], 0, 0xFF));
    if (n.has("readerbits"))
        f.readerbits = uint16(integer(n["readerbits"], 0, 0xFFFF));
    if (n.has("shade"))
        f.shade = fixed(n["shade"]);
    if (n.has("opacity"))
        f.opacity = fixed(n["opacity"]);
    if (n.has("color")) {
        f.colorid = i16(n["color"]);
        if (f.colorid >= 0)
            p.refs.push_back({ref_color, f.colorid, n["color"].path});
    }
    if (n.has("pagekind"))
        f.pagekind = i16(n["pagekind"]);
    if (n.has("style")) {
        f.styleid = int32(integer(n["style"], INT32_MIN, INT32_MAX));
        if (f.styleid >= 0) /* below 0: no sheet (-2 a paragraph sheet's own attributes) */
            p.refs.push_back({ref_charsheet, f.styleid, n["style"].path});
    }
    return f;
}

// Reads the rule above or below a paragraph in the way readchar reads attributes: defaults stay
// for missing keys, and a colour from 0 up is noted for the later check.
rulefmt readrule(plan& p, const node& n)
{
    n.keys({"width", "style", "shade", "color", "leftindent", "rightindent", "position"});
    rulefmt r;
    if (n.has("width"))
        r.width = fixed(n["width"]);
    if (n.has("style"))
        r.style = i16(n["style"]);
    if (n.has("shade"))
        r.shade = fixed(n["shade"]);
    if (n.has("color")) {
        r.colorid = i16(n["color"]);
        if (r.colorid >= 0)
            p.refs.push_back({ref_color, r.colorid, n["color"].path});
    }
    if (n.has("leftindent"))
        r.leftindent = fixed(n["leftindent"]);
    if (n.has("rightindent"))
        r.rightindent = fixed(n["rightindent"]);
    if (n.has("position"))
        r.position = fixed(n["position"]);
    return r;
}

tabstop readtab(const node& n)
{
    n.keys({"position", "align", "char", "fill", "fill2"});
    tabstop t;
    if (n.has("position"))
        t.position = fixed(n["position"]);
    if (n.has("align"))
        t.align = i16(n["align"]);
    // The align character may be any code point up to 0x10FFFF, while the two fill characters
    // below must fit one UTF-16 unit, as their casts would cut off anything larger.
    if (n.has("char"))
        t.alignchar = character(n["char"], 0x10FFFF);
    if (n.has("fill"))
        t.fill1 = char16_t(character(n["fill"], 0xFFFF));
    if (n.has("fill2"))
        t.fill2 = char16_t(character(n["fill2"], 0xFFFF));
    return t;
}

paraformat readpara(plan& p, const node& n)
{
    n.keys({"flags", "just", "dropcaplines", "dropcapchars", "keeptgthrstart", "keeptgthrend",
            "hj", "language", "leftindent", "firstindent", "rightindent", "leading",
            "spcbefore", "spcafter", "ruleabove", "rulebelow", "notabs", "tabs", "style"});
    paraformat f;
    // These two helpers write through the reference only when the key is there, so a missing key
    // keeps the default that paraformat set.
    auto u8 = [&](const char* k, uint8& v) {
        if (n.has(k))
            v = uint8(integer(n[k], 0, 0xFF));
    };
    auto fx = [&](const char* k, xtfixed& v) {
        if (n.has(k))
            v = fixed(n[k]);
    };
    if (n.has("flags"))
        f.flags = uint16(integer(n["flags"], 0, 0xFFFF));
    u8("just", f.just);
    u8("dropcaplines", f.dropcaplines);
    u8("dropcapchars", f.dropcapchars);
    u8("keeptgthrstart", f.keeptgthrstart);
    u8("keeptgthrend", f.keeptgthrend);
    // A negative number means no H&J to look up; 0 is a real entry, the one readlists starts the
    // list with.
    if (n.has("hj")) {
        f.handjset = i16(n["hj"]);
        if (f.handjset >= 0)
            p.refs.push_back({ref_hj, f.handjset, n["hj"].path});
    }
    u8("language", f.language);
    fx("leftindent", f.leftindent);
    fx("firstindent", f.firstindent);
    fx("rightindent", f.rightindent);
    fx("leading", f.leading);
    fx("spcbefore", f.spcbefore);
    fx("spcafter", f.spcafter);
    if (n.has("ruleabove"))
        f.ruleabove = readrule(p, n["ruleabove"]);
    if (n.has("rulebelow"))
        f.rulebelow = readrule(p, n["rulebelow"]);
    if (n.has("notabs"))
        f.notabs = boolean(n["notabs"]);
    // Tabs are appended in the order of the text; they are neither sorted nor checked for equal
    // positions.
    if (n.has("tabs")) {
        node t = n["tabs"];
        for (size_t i = 0, k = t.array(); i < k; ++i)
            f.tabs.push_back(readtab(t[i]));
    }
    if (n.has("style")) {
        f.styleid = int32(integer(n["style"], INT32_MIN, INT32_MAX));
        if (f.styleid >= 0)
            p.refs.push_back({ref_parasheet, f.styleid, n["style"].path});
    }
    return f;
}

/* ---- stories ---- */

/* Positions of the story: start and end in [0, length], start <= end. */
void readrange(const node& n, int32 length, int32* start, int32* end, bool enddefault)
{
    *start = int32(integer(n["start"], 0, length));
    *end = n.has("end") || !enddefault ? int32(integer(n["end"], 0, length)) : *start;
    // When the end was left out it equals the start, so this fault is reached only with an "end"
    // in the text, and its path can be taken.
    if (*end < *start)
        fail(n["end"].path, "the end comes before the start");
}

// Reads the runs first, adding up the story's length and its paragraphs, and then checks
// paragraphs, links, anchors and selection against those totals. The order matters: ranges read
// before the runs would be held against a length of 0.
void readstory(plan& p, const node& n, planstory& s)
{
    s.given = true;
    // A null counts as given but not present: the maker then creates the text box without a story,
    // and makestory has nothing to fill.
    if (n.j.is_null()) {
        s.present = false;
        return;
    }
    n.keys({"runs", "paras", "links", "anchors", "selection"});
    int64_t length = 0;
    // Even an empty story has one paragraph, and each carriage return in the text adds one: "a",
    // return, "b" makes two.
    int32 paragraphs = 1;
    if (n.has("runs")) {
        node runs = n["runs"];
        for (size_t i = 0, k = runs.array(); i < k; ++i) {
            node r = runs[i];
            planpiece pc;
            pc.path = r.path;
            // A run that needs no attributes can be the bare text, either a string or an array of
            // UTF-16 units.
            if (r.j.is_string() || r.j.is_array()) {
                pc.text = text16(r);
            } else {
                r.keys({"text", "hidden", "data", "box", "anchor", "attrs"});
                // Counting the keys catches both a run with none of them and a run with two, such
                // as a text that also names a box.
                int what = int(r.has("text")) + int(r.has("hidden")) + int(r.has("box")) +
                           int(r.has("anchor"));
                if (what != 1)
                    fail(r.path, "a run is one of text, hidden, box or anchor");
                if (r.has("data") && !r.has("hidden"))
                    fail(r["data"].path, "only a hidden item has data");
                if (r.has("text")) {
                    pc.text = text16(r["text"]);
                } else if (r.has("hidden")) {
                    pc.kind = posk_hidden;
                    pc.code = fourcc(r["hidden"]);
                    if (r.has("data"))
                        pc.data = hex(r["data"]);
                } else if (r.has("box")) {
                    pc.kind = posk_anchored;
                    // Box ids begin at 1 because 0 stands for no id in the plan. Whether such a
                    // box exists cannot be told yet, as it may come later in the text.
                    pc.box = int32(integer(r["box"], 1, INT32_MAX));
                    // Narrowed from the run to its "box" member, so a later fault about this box
                    // points at the id itself.
                    pc.path = r["box"].path;
                } else {
                    pc.kind = posk_anchor;
                    pc.text = text16(r["anchor"]);
                }
                if (r.has("attrs"))
                    pc.attrs = readchar(p, r["attrs"]);
            }
            // The same spans as in makestory, and the two must stay equal: a hidden item with 4
            // bytes of data takes 5 positions, an anchored box 3 and an anchor 1.
            int64_t span = pc.kind == posk_text ? int64_t(pc.text.size())
                           : pc.kind == posk_hidden ? 1 + int64_t(pc.data.size())
                           : pc.kind == posk_anchored ? 3 : 1;
            // The sum is 64 bits wide and checked after every run, so it cannot overflow and the
            // cast to int32 after the loop loses nothing.
            length += span;
            if (length > kmaxstory)
                fail(r.path, "the story is too long");
            // Only text runs add paragraphs; a carriage return in an anchor's name or in hidden
            // data starts none.
            if (pc.kind == posk_text)
                paragraphs += int32(std::count(pc.text.begin(), pc.text.end(), u'\r'));
            s.pieces.push_back(std::move(pc));
        }
    }
    s.length = int32(length);
    if (n.has("paras")) {
        node ps = n["paras"];
        size_t k = ps.array();
        // Fewer formats than paragraphs are fine, and the remaining paragraphs get none from the
        // plan. More would make makestory set paragraphs that do not exist.
        if (k > size_t(paragraphs))
            fail(ps.path, "the story has " + std::to_string(paragraphs) + " paragraphs");
        for (size_t i = 0; i < k; ++i)
            s.paras.push_back(readpara(p, ps[i]));
    }
    if (n.has("links")) {
        node ls = n["links"];
        for (size_t i = 0, k = ls.array(); i < k; ++i) {
            node l = ls[i];
            l.keys({"start", "end", "id"});
            storylink x{};
            // A link must give its end, while an anchor below may leave it out: a start of 5 alone
            // then marks the empty range from 5 to 5.
            readrange(l, s.length, &x.start, &x.end, false);
            x.id = int32(integer(l["id"], 1, INT32_MAX));
            p.refs.push_back({ref_hyperlink, x.id, l["id"].path});
            s.links.push_back(x);
        }
    }
    if (n.has("anchors")) {
        node as = n["anchors"];
        for (size_t i = 0, k = as.array(); i < k; ++i) {
            node a = as[i];
            a.keys({"start", "end", "name"});
            storyanchor x{};
            readrange(a, s.length, &x.start, &x.end, true);
            x.name = text16(a["name"]);
            s.anchors.push_back(std::move(x));
        }
    }
    if (n.has("selection")) {
        node sel = n["selection"];
        if (sel.array() != 2)
            fail(sel.path, "expected start and end");
        // Both ends may equal the length, which puts the selection after the last unit.
        s.selstart = int32(integer(sel[0], 0, s.length));
        s.selend = int32(integer(sel[1], 0, s.length));
        if (s.selend < s.selstart)
            fail(sel[1].path, "the end comes before the start");
    }
}

/* ---- boxes ---- */

const char* const kkindnames[] = {"text", "picture", "empty", "line", "table"};

boxpicture readpicture(const node& n)
{
    n.keys({"file", "type", "kind", "data", "attr1", "attr2", "attr3", "field1", "field2"});
    boxpicture pic;
    // Set even for an empty object, so a picture without any members still differs from a box with
    // no picture.
    pic.present = true;
    if (n.has("file"))
        pic.file = text8(n["file"]);
    if (n.has("type"))
        pic.filetype = fourcc(n["type"]);
    if (n.has("kind"))
        pic.kind = int32(integer(n["kind"], INT32_MIN, INT32_MAX));
    if (n.has("data"))
        pic.data = hex(n["data"]);
    if (n.has("attr1"))
        pic.attr1 = i16(n["attr1"]);
    if (n.has("attr2"))
        pic.attr2 = fixed(n["attr2"]);
    if (n.has("attr3"))
        pic.attr3 = fixed(n["attr3"]);
    if (n.has("field1"))
        pic.field1 = int32(integer(n["field1"], INT32_MIN, INT32_MAX));
    if (n.has("field2"))
        pic.field2 = int32(integer(n["field2"], INT32_MIN, INT32_MAX));
    return pic;
}

/* Faults at an unknown key of a box (cells know fewer). */
void boxkeys(const node& n, bool cell)
{
    static const char* const common[] = {"id", "kind", "name", "page", "spread", "record", "bounds",
                                         "shape", "points", "cellkind", "hyperlink",
                                         "boxdata", "data", "data2", "text", "story",
                                         "picture"};
    // Cells alone know "merge", and boxes outside a table alone know "next" and "table". The keys
    // of krecfields pass here whatever the kind of the box is, since the kind has not been read
    // yet.
    for (auto it = n.j.begin(); it != n.j.end(); ++it) {
        const std::string& k = it.key();
        bool known = std::find(std::begin(common), std::end(common), k) != std::end(common) ||
                     (cell ? k == "merge" : k == "next" || k == "table");
        for (size_t f = 0; !known && f < krecfieldcount; ++f)
            known = k == krecfields[f].key;
        if (!known)
            fail(memberpath(n.path, k), "unknown key");
    }
}

gridline readgridline(const node& n)
{
    // Fewer than 8 values are accepted and the rest keep the defaults of gridline. The first 5 go
    // to the 32-bit v and the last 3 to the 16-bit w, so index 6 lands in w[1].
    size_t k = n.array();
    if (k > 8)
        fail(n.path, "a grid line has 8 values");
    gridline g;
    for (size_t i = 0; i < k; ++i) {
        if (i < 5)
            g.v[i] = int32(integer(n[i], INT32_MIN, INT32_MAX));
        else
            g.w[i - 5] = i16(n[i]);
    }
    return g;
}

/* A list of at most max values, the rest filled with dflt. */
template <class T, class F>
std::vector<T> readlist(const node& n, size_t max, T dflt, const char* what, F read)
{
    size_t k = n.array();
    if (k > max)
        fail(n.path, "more " + std::string(what) + " than the table has (" + std::to_string(max) +
                         ")");
    // The result has the table's full size whatever was given, so later code can index it by row
    // or column. Two widths for 4 columns leave the last two at dflt.
    std::vector<T> v(max, dflt);
    for (size_t i = 0; i < k; ++i)
        v[i] = read(n[i]);
    return v;
}

// Declared ahead because readtable reads its cells through it, and a table box leads back to
// readtable. A cell can only be text or picture, so the nesting ends after one level.
void readbox(plan& p, const node& n, planbox& b, planbox* table);

// Settles the size of the grid, then its measures and lines, then the table's own record, then the
// cells and last the merges. Each step relies on the ones before it: a cell takes its default
// bounds from the measures and the record.
void readtable(plan& p, const node& bn, planbox& t)
{
    static const json none = json::object(); /* no "table": one empty cell */
    node n = bn.has("table") ? bn["table"] : node{none, memberpath(bn.path, "table")};
    n.keys({"rows", "columns", "widths", "heights", "vlines", "hlines", "cells"});
    size_t rowsgiven = 0, colsgiven = 0;
    if (n.has("cells")) {
        node cs = n["cells"];
        rowsgiven = cs.array();
        // The longest row decides the number of columns, and a row that is not an array is a fault
        // here already.
        for (size_t r = 0; r < rowsgiven; ++r)
            colsgiven = std::max(colsgiven, cs[r].array());
    }
    // Sizes that are not given follow from the cells, with at least 1: rows of 2 and 3 cells make
    // a table of 2 rows and 3 columns, and no cells at all make one of 1 by 1.
    int64_t rows = n.has("rows") ? integer(n["rows"], 1, 1000)
                                 : std::max<int64_t>(1, int64_t(rowsgiven));
    int64_t cols = n.has("columns") ? integer(n["columns"], 1, 1000)
                                    : std::max<int64_t>(1, int64_t(colsgiven));
    // Sizes that were given are already within 1000, so this can only be reached through the
    // number of cells, and "cells" is then sure to exist.
    if (rows > 1000 || cols > 1000)
        fail(n["cells"].path, "a table has at most 1000 rows and 1000 columns");
    if (size_t(rows) < rowsgiven)
        fail(n["cells"].path,
             "more rows of cells than the table has (" + std::to_string(rows) + ")");
    if (size_t(cols) < colsgiven)
        fail(n["cells"].path, "more cells in a row than the table has columns (" +
                                  std::to_string(cols) + ")");
    // Both sides can be allowed while their product is not: 1000 by 1000 would be a million cells.
    if (rows * cols > kmaxcells)
        fail(n.path, "a table has at most " + std::to_string(kmaxcells) + " cells");
    // Cells are added to the count before they are made, so a text that is too big fails before
    // the memory is taken. The table itself was counted in readdoc.
    p.boxcount += rows * cols;
    if (p.boxcount > kmaxboxes)
        fail(n.path, "a document has at most " + std::to_string(kmaxboxes) +
                         " boxes, table cells included");
    tabledef& g = t.grid;
    g.rows = int32(rows);
    g.columns = int32(cols);
    auto fx = [](const node& x) { return fixed(x); };
    g.colwidths = n.has("widths")
                      ? readlist<int32>(n["widths"], size_t(cols), 72 * kone, "widths", fx)
                      : std::vector<int32>(size_t(cols), 72 * kone);
    g.rowheights = n.has("heights")
                       ? readlist<int32>(n["heights"], size_t(rows), 24 * kone, "heights", fx)
                       : std::vector<int32>(size_t(rows), 24 * kone);
    // A grid has one line more than it has columns or rows, the outer edges included: 3 columns
    // have 4 vertical lines.
    g.vlines = n.has("vlines") ? readlist<gridline>(n["vlines"], size_t(cols) + 1, gridline{},
                                                     "vertical lines", readgridline)
                               : std::vector<gridline>(size_t(cols) + 1);
    g.hlines = n.has("hlines") ? readlist<gridline>(n["hlines"], size_t(rows) + 1, gridline{},
                                                     "horizontal lines", readgridline)
                               : std::vector<gridline>(size_t(rows) + 1);

    /* the table's record: by default as large as its grid */
    boxbounds dflt;
    {
        std::vector<uint8_t> base = newboxrecord(boxkind_table);
        dflt.top = boxfield<int32>(base.data(), boxlay::bounds);
        dflt.left = boxfield<int32>(base.data(), boxlay::bounds + 4);
        // Up to 1000 sizes of 32 bits are added here, which can pass the int32 range; the sums are
        // therefore 64 bits wide and clamped when they become bounds.
        int64_t h = 0, w = 0;
        for (int32 x : g.rowheights)
            h += x;
        for (int32 x : g.colwidths)
            w += x;
        dflt.bottom = int32(std::clamp<int64_t>(dflt.top + h, INT32_MIN, INT32_MAX));
        dflt.right = int32(std::clamp<int64_t>(dflt.left + w, INT32_MIN, INT32_MAX));
    }
    // Must be done before the cells are read, because readboxof takes the table's top and left
    // from this record.
    t.record = buildrecord(bn, boxkind_table, &dflt);

    // Sized once, so the reference to a cell stays valid while it is read, and the row by row
    // order is the one makebox turns back into rows and columns.
    t.cells.resize(size_t(rows * cols));
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t c = 0; c < cols; ++c) {
            size_t i = size_t(r * cols + c);
            planbox& cell = t.cells[i];
            cell.iscell = true;
            cell.row = int32(r);
            cell.column = int32(c);
            // Rows may be shorter than the table or missing altogether; every place without a cell
            // in the text gets an empty text cell.
            if (size_t(r) < rowsgiven && size_t(c) < n["cells"][size_t(r)].j.size()) {
                readbox(p, n["cells"][size_t(r)][size_t(c)], cell, &t);
            } else {
                json empty = json::object();
                readbox(p, node{empty, n.path}, cell, &t);
                // readbox stored the table's path here; it is cleared because this cell stands
                // nowhere in the text.
                cell.path.clear();
            }
        }

    /* merges: inside the grid, none over another */
    std::vector<bool> taken(t.cells.size(), false);
    // The cells added these while they were read, each with its own row and column as the top left
    // corner. They are checked only now, when all of them are known.
    for (const planmerge& m : t.merges) {
        size_t at = size_t(m.row) * size_t(cols) + size_t(m.column);
        std::string where = t.cells[at].path + "/merge";
        // Checked before any place is marked, so the index into taken stays inside the grid. In a
        // table of 4 columns, a merge of 3 across at column 2 reaches 5 and is a fault.
        if (m.row + m.down > rows || m.column + m.across > cols)
            fail(where, "the merge leaves the table");
        for (int32 r = m.row; r < m.row + m.down; ++r)
            for (int32 c = m.column; c < m.column + m.across; ++c) {
                size_t i = size_t(r) * size_t(cols) + size_t(c);
                // Two merges may not share even one cell. A merge of 1 by 1 claims just its own
                // cell, so another merge covering that cell is refused too.
                if (taken[i])
                    fail(where, "the merge overlaps another");
                taken[i] = true;
            }
    }
}

/* A box from its object; textnode: a cell given as its text alone. */
void readboxof(plan& p, const node& n, planbox& b, planbox* table, const node* textnode);

void readbox(plan& p, const node& n, planbox& b, planbox* table)
{
    // Only a cell may be a bare text, as a string or an array of UTF-16 units. It is read as an
    // empty object at the same path, with the text handed on beside it, so all the defaults of a
    // cell still apply.
    if (table != nullptr && (n.j.is_string() || n.j.is_array())) {
        static const json empty = json::object();
        readboxof(p, node{empty, n.path}, b, table, &n);
    } else {
        readboxof(p, n, b, table, nullptr);
    }
}

// Reads any box or cell. The kind is settled first, since it decides which members are allowed;
// the record comes near the end, because the check of the points needs the shape it holds.
void readboxof(plan& p, const node& n, planbox& b, planbox* table, const node* textnode)
{
    bool cell = table != nullptr;
    if (!n.j.is_object())
        fail(n.path, cell ? "expected a cell: an object or a text" : "expected an object");
    b.path = n.path;
    boxkeys(n, cell);

    if (n.has("kind")) {
        node k = n["kind"];
        if (!k.j.is_string())
            fail(k.path, "expected a box kind");
        const std::string& s = k.j.get_ref<const std::string&>();
        auto it = std::find(std::begin(kkindnames), std::end(kkindnames), s);
        if (it == std::end(kkindnames))
            fail(k.path, "unknown box kind \"" + s + "\"");
        // The place in kkindnames is the number of the kind, so the order of the names has to
        // follow the boxkind values.
        b.kind = int32(it - std::begin(kkindnames));
        if (cell && b.kind != boxkind_text && b.kind != boxkind_picture)
            fail(k.path, "a cell is a text or a picture cell");
    } else {
        // Without a kind the members decide: a table makes a table, a picture a picture box,
        // anything else a text box.
        b.kind = n.has("table") ? boxkind_table : n.has("picture") ? boxkind_picture : boxkind_text;
    }
    if (n.has("table") && b.kind != boxkind_table)
        fail(n["table"].path, "only a table has a table");
    if (n.has("picture") && b.kind != boxkind_picture)
        fail(n["picture"].path, "only a picture box has a picture");
    if (n.has("text") && n.has("story"))
        fail(n["story"].path, "a box has a text or a story, not both");
    // Another kind would have its text skipped without a word further down, so it is refused here.
    for (const char* k : {"text", "story"})
        if (n.has(k) && b.kind != boxkind_text)
            fail(n[k].path, "only a text box has a story");
    if (n.has("next") && b.kind != boxkind_text)
        fail(n["next"].path, "only a text box chains");

    if (n.has("id"))
        b.id = int32(integer(n["id"], 1, INT32_MAX));
    if (n.has("name")) {
        b.name = text16(n["name"]);
        if (b.name.size() > size_t(kboxnamemax))
            fail(n["name"].path,
                 "a box name has at most " + std::to_string(kboxnamemax) + " units");
    }
    // readpages has run before any box is read, so the number of pages is known: with 3 pages, 0
    // to 3 pass. A box that names no page keeps -1.
    if (n.has("page"))
        b.page = int32(integer(n["page"], 0, int64_t(p.pages.size())));
    if (n.has("spread")) {
        /* whether the box lies on the pasteboard, and the spread there, is
           checked once every page is known */
        b.spread = int32(integer(n["spread"], 1, INT32_MAX));
        b.spreadpath = n["spread"].path;
    }
    b.cellkind = cell ? 1 : 0;
    if (n.has("cellkind"))
        b.cellkind = int32(integer(n["cellkind"], INT32_MIN, INT32_MAX));
    if (n.has("hyperlink")) {
        // 0 is accepted as no hyperlink and is therefore not noted as a reference.
        b.hyperlink = int32(integer(n["hyperlink"], 0, INT32_MAX));
        if (b.hyperlink != 0)
            p.refs.push_back({ref_hyperlink, b.hyperlink, n["hyperlink"].path});
    }
    if (n.has("boxdata")) {
        node d = n["boxdata"];
        b.boxdata = hex(d);
        // Either nothing at all or exactly the full size; no partial data gets into the plan.
        if (!b.boxdata.empty() && b.boxdata.size() != size_t(kboxdatasize))
            fail(d.path, "needs " + std::to_string(kboxdatasize) + " bytes, has " +
                             std::to_string(b.boxdata.size()));
    }
    if (n.has("data"))
        b.data[0] = readdata(n["data"]);
    if (n.has("data2"))
        b.data[1] = readdata(n["data2"]);
    if (n.has("next")) {
        // Kept as an id, because the next box may stand further down in the text and have no entry
        // yet.
        b.next = int32(integer(n["next"], 1, INT32_MAX));
        b.nextpath = n["next"].path;
    }
    if (cell && n.has("merge")) {
        node m = n["merge"];
        if (m.array() != 2)
            fail(m.path, "expected across and down");
        int32 across = int32(integer(m[0], 1, 1000)), down = int32(integer(m[1], 1, 1000));
        // The merge is stored with the table and not with the cell; readtable checks it once all
        // cells are read.
        table->merges.push_back({b.row, b.column, across, down});
    }

    if (b.kind == boxkind_text) {
        if (textnode || n.has("text")) {
            planpiece pc;
            node t = textnode ? *textnode : n["text"];
            pc.text = text16(t);
            pc.path = t.path;
            // The size is checked before it is cast to int32, and the length is taken before the
            // piece is moved into the list, after which its text could no longer be relied on.
            if (pc.text.size() > size_t(kmaxstory))
                fail(pc.path, "the story is too long");
            b.story.given = true;
            b.story.length = int32(pc.text.size());
            b.story.pieces.push_back(std::move(pc));
        } else if (n.has("story")) {
            // A null story is allowed for a text box of the document but not for a text cell.
            if (cell && n["story"].j.is_null())
                fail(n["story"].path, "a text cell has a story");
            readstory(p, n["story"], b.story);
        }
    }
    if (n.has("picture"))
        b.picture = readpicture(n["picture"]);

    if (b.kind == boxkind_table) {
        // A table builds its own record there, as its default bounds depend on the grid.
        readtable(p, n, b);
    } else if (cell) {
        /* by default a cell covers its place in the grid */
        const tabledef& g = table->grid;
        int32 top = boxfield<int32>(table->record.data(), boxlay::bounds);
        int32 left = boxfield<int32>(table->record.data(), boxlay::bounds + 4);
        // The sizes of the rows above and the columns to the left are added to the table's corner:
        // with columns all 72 wide, the cell in column 2 starts 144 from the left edge and ends at
        // 216. The sums are 64 bits wide, and clip brings them back into range.
        int64_t y = top, x = left;
        for (int32 r = 0; r < b.row; ++r)
            y += g.rowheights[size_t(r)];
        for (int32 c = 0; c < b.column; ++c)
            x += g.colwidths[size_t(c)];
        auto clip = [](int64_t v) { return int32(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        boxbounds d{clip(y), clip(x), clip(y + g.rowheights[size_t(b.row)]),
                    clip(x + g.colwidths[size_t(b.column)])};
        // These bounds are only the default, used when the cell gives neither "record" nor
        // "bounds".
        b.record = buildrecord(n, b.kind, &d);
    } else {
        b.record = buildrecord(n, b.kind, nullptr);
    }

    // Taken from the finished record, so it holds whether the shape came from "shape" or from the
    // bytes of a whole "record".
    bool free = isfreeshape(boxfield<uint8>(b.record.data(), boxlay::shape));
    if (n.has("points")) {
        node pts = n["points"];
        if (!free)
            fail(pts.path, "only a free shape (3, 4, 10, 11) has points");
        size_t k = pts.array();
        if (k % 2 != 0)
            fail(pts.path, "points come as x, y pairs");
        for (size_t i = 0; i < k; ++i)
            b.points.push_back(fixed(pts[i]));
    }
    // Follows the shape and not the points: a free shape without points is still set by the maker,
    // with an empty list.
    b.hasshape = free;
}

/* ---- the document ---- */

/* An entry of a list of numbered entries: its id (given, or one above the
 * highest so far); an entry whose id is there already replaces it, once. */
template <class T>
T& placeentry(std::vector<T>& list, std::set<int64_t>& given, const node& n, int64_t lo,
              int64_t hi, int64_t first, const char* what)
{
    int64_t id = -1;
    if (n.has("id")) {
        id = integer(n["id"], lo, hi);
        // Only ids met in this text count as given, so an entry the list started with can be
        // replaced once. Ids handed out automatically are noted too, and naming one of them later
        // is a fault.
        if (given.count(id))
            fail(n["id"].path, std::string(what) + " " + std::to_string(id) + " is given twice");
    } else {
        // The lowest id to hand out, raised above every entry there is. With colours up to 7 in
        // the list the next is 8; a colour given as 20 makes the next 21, and gaps are not filled.
        id = first;
        for (const T& e : list)
            id = std::max<int64_t>(id, int64_t(e.id) + 1);
        if (id > hi)
            fail(n.path, std::string("no ") + what + " id is left");
    }
    given.insert(id);
    // An entry already there keeps its place in the list, and the caller overwrites its fields.
    // The reference returned points into the list, so it holds only until the next entry is added.
    for (T& e : list)
        if (e.id == id)
            return e;
    list.push_back(T{});
    list.back().id = decltype(T::id)(id);
    return list.back();
}

// Fills each list with its starting entries and then lays the entries of the text over them. A
// reference to another sheet is only noted, so a sheet may be based on one that comes later.
void readlists(plan& p, const node& root)
{
    /* the lists a new document starts with */
    p.colors = {{0, u"White"}, {1, u"Black"}, {5, u"Cyan"}, {6, u"Magenta"}, {7, u"Yellow"}};
    p.charsheets.push_back({0, u"Normal", -1, charformat{}});
    p.parasheets.push_back({0, u"Normal", -1, charformat{}, paraformat{}});
    p.hjs.push_back({0, u"Standard"});

    if (root.has("colors")) {
        node cs = root["colors"];
        std::set<int64_t> given;
        for (size_t i = 0, k = cs.array(); i < k; ++i) {
            node c = cs[i];
            std::u16string name;
            if (c.j.is_string()) {
                // A bare name is wrapped in an object without an id, so placeentry numbers it like
                // any other entry; the path stays that of the string.
                json obj = {{"name", c.j}};
                node o{obj, c.path};
                colorentry& e = placeentry(p.colors, given, o, 0, INT16_MAX, 8, "colour");
                e.name = text16(c);
            } else {
                c.keys({"id", "name"});
                colorentry& e = placeentry(p.colors, given, c, 0, INT16_MAX, 8, "colour");
                // Replacing an entry does not keep its old name: an object with id 1 and no name
                // leaves that colour with an empty one.
                e.name = c.has("name") ? text16(c["name"]) : std::u16string();
            }
        }
        // The starting colours take part in this, so a colour called Black without id 1 would be
        // numbered apart and clash with the Black already in the list. To rename or replace one,
        // its id has to be given.
        for (size_t i = 0; i < p.colors.size(); ++i)
            for (size_t k = 0; k < i; ++k)
                if (samename(p.colors[i].name, p.colors[k].name))
                    fail(cs.path, "two colours are named " + tojson(p.colors[i].name).dump());
    }
    if (root.has("fonts")) {
        node fs = root["fonts"];
        std::set<int64_t> given;
        for (size_t i = 0, k = fs.array(); i < k; ++i) {
            node f = fs[i];
            f.keys({"id", "name"});
            // No fonts are there to begin with, so the first one without an id gets 1.
            fontentry& e = placeentry(p.fonts, given, f, 0, INT16_MAX, 1, "font");
            e.name = f.has("name") ? text16(f["name"]) : std::u16string();
        }
    }
    if (root.has("hjs")) {
        node hs = root["hjs"];
        std::set<int64_t> given;
        for (size_t i = 0, k = hs.array(); i < k; ++i) {
            node h = hs[i];
            h.keys({"id", "name"});
            // The lowest id is 0 but Standard already holds it, so the first entry without an id
            // gets 1.
            hjdef& e = placeentry(p.hjs, given, h, 0, INT16_MAX, 0, "H&J");
            e.name = h.has("name") ? text16(h["name"]) : std::u16string();
        }
    }
    if (root.has("charsheets")) {
        node ss = root["charsheets"];
        std::set<int64_t> given;
        for (size_t i = 0, k = ss.array(); i < k; ++i) {
            node s = ss[i];
            s.keys({"id", "name", "basedon", "attrs"});
            charsheetdef& e = placeentry(p.charsheets, given, s, 0, INT32_MAX, 0,
                                           "character style sheet");
            e.name = s.has("name") ? text16(s["name"]) : std::u16string();
            e.basedon = s.has("basedon") ? int32(integer(s["basedon"], -1, INT32_MAX)) : -1;
            if (e.basedon >= 0)
                p.refs.push_back({ref_charsheet, e.basedon, s["basedon"].path});
            // Set even when "attrs" is missing, so a replaced sheet starts from plain defaults and
            // inherits nothing from the entry it replaces.
            e.attrs = s.has("attrs") ? readchar(p, s["attrs"]) : charformat{};
        }
    }
    if (root.has("parasheets")) {
        node ss = root["parasheets"];
        std::set<int64_t> given;
        for (size_t i = 0, k = ss.array(); i < k; ++i) {
            node s = ss[i];
            s.keys({"id", "name", "basedon", "attrs", "para", "next", "charstyle"});
            parasheetdef& e = placeentry(p.parasheets, given, s, 0, INT32_MAX, 0,
                                           "paragraph style sheet");
            e.name = s.has("name") ? text16(s["name"]) : std::u16string();
            e.basedon = s.has("basedon") ? int32(integer(s["basedon"], -1, INT32_MAX)) : -1;
            if (e.basedon >= 0)
                p.refs.push_back({ref_parasheet, e.basedon, s["basedon"].path});
            e.cattrs = s.has("attrs") ? readchar(p, s["attrs"]) : charformat{};
            e.pattrs = s.has("para") ? readpara(p, s["para"]) : paraformat{};
            e.nextstyle = s.has("next") ? int32(integer(s["next"], -1, INT32_MAX)) : -1;
            if (e.nextstyle >= 0)
                p.refs.push_back({ref_parasheet, e.nextstyle, s["next"].path});
            e.charstyle = s.has("charstyle") ? int32(integer(s["charstyle"], -2, INT32_MAX)) : -2;
            // The range has to start at -2 to allow that value, which lets -1 through as well; it
            // has no meaning here and is refused by itself.
            if (e.charstyle == -1)
                fail(s["charstyle"].path, "-2 (its own attributes) or a character style sheet");
            if (e.charstyle >= 0)
                p.refs.push_back({ref_charsheet, e.charstyle, s["charstyle"].path});
        }
    }
}

// Reads the masters before the pages, because each page names its master by number and is checked
// against the list at once, not through p.refs.
void readpages(plan& p, const node& root)
{
    if (root.has("masters")) {
        node ms = root["masters"];
        p.mastersgiven = true;
        size_t k = ms.array();
        if (k > size_t(kmaxpages))
            fail(ms.path, "too many masters");
        for (size_t i = 0; i < k; ++i) {
            node m = ms[i];
            planmaster pm;
            if (m.j.is_string()) {
                pm.name = text16(m);
            } else {
                m.keys({"name", "other", "data"});
                if (m.has("name"))
                    pm.name = text16(m["name"]);
                if (m.has("other"))
                    pm.other = text16(m["other"]);
                if (m.has("data"))
                    pm.data = readdata(m["data"]);
            }
            p.masters.push_back(std::move(pm));
        }
    } else {
        // Without "masters" there is one default master, while an empty array leaves none; the
        // checks on lastmaster below are there for that second case.
        p.masters.push_back({u"A-Master A", u"Master A", {}});
    }
    // Masters are numbered from 3, so two of them are 3 and 4; with none the value is 2 and no
    // number passes masterof.
    int64_t lastmaster = 2 + int64_t(p.masters.size());
    auto masterof = [&](const node& n) {
        int64_t m = integer(n, INT32_MIN, INT32_MAX);
        if (m < 3 || m > lastmaster)
            fail(n.path, "no master " + std::to_string(m));
        return int32(m);
    };
    if (!root.has("pages")) {
        // One page on master 3, the default of planpage, so that master has to exist.
        p.pages.resize(1);
        if (lastmaster < 3)
            fail("/pages", "no master 3 for the document's page");
        return;
    }
    node ps = root["pages"];
    // A number here is how many pages there are, whereas a number inside the array is a master: 3
    // gives three pages, and an array holding just 3 gives one page on master 3.
    if (ps.j.is_number()) {
        int64_t k = integer(ps, 0, kmaxpages);
        // A document of 0 pages needs no master, so an empty list of masters is accepted with it.
        if (k > 0 && lastmaster < 3)
            fail(ps.path, "no master 3 for the pages");
        p.pages.resize(size_t(k));
        return;
    }
    size_t k = ps.array();
    if (k > size_t(kmaxpages))
        fail(ps.path, "too many pages");
    for (size_t i = 0; i < k; ++i) {
        node pg = ps[i];
        planpage pp;
        if (pg.j.is_number()) {
            pp.master = masterof(pg);
        } else {
            pg.keys({"master", "data"});
            // A page that names no master gets 3, which must then exist just as if it had been
            // written out.
            if (pg.has("master"))
                pp.master = masterof(pg["master"]);
            else if (lastmaster < 3)
                fail(pg.path, "no master 3");
            if (pg.has("data"))
                pp.data = readdata(pg["data"]);
        }
        p.pages.push_back(std::move(pp));
    }
}

void readlinks(plan& p, const node& root)
{
    if (!root.has("hyperlinks"))
        return;
    node hs = root["hyperlinks"];
    static const char* const kinds[] = {"url", "file", "anchor", "page"};
    for (size_t i = 0, k = hs.array(); i < k; ++i) {
        node h = hs[i];
        h.keys({"kind", "name", "dest", "page"});
        // Kind 1, the "url" of the names above, unless the text says otherwise.
        hyperlink l{1, 0, {}, {}};
        if (h.has("kind")) {
            node kn = h["kind"];
            if (kn.j.is_string()) {
                const std::string& s = kn.j.get_ref<const std::string&>();
                auto it = std::find(std::begin(kinds), std::end(kinds), s);
                if (it == std::end(kinds))
                    fail(kn.path, "unknown hyperlink kind \"" + s + "\"");
                // Kinds count from 1, so "anchor", the third name, is 3. A kind given as a number
                // is taken as it is and not held against the four names.
                l.kind = int32(it - std::begin(kinds)) + 1;
            } else {
                l.kind = int32(integer(kn, INT32_MIN, INT32_MAX));
            }
        }
        if (h.has("name"))
            l.name = text16(h["name"]);
        if (h.has("dest"))
            l.dest = text16(h["dest"]);
        if (h.has("page"))
            l.page = int32(integer(h["page"], INT32_MIN, INT32_MAX));
        p.hyperlinks.push_back(std::move(l));
    }
}

}  // namespace

// Drives the reading in an order the parts depend on: the pages must be known before a box can
// name one, and the checks of the whole plan come last. The first thing found wrong throws and
// ends the reading, leaving a partly filled plan.
void readdoc(plan& p, const node& root)
{
    root.keys({"facing", "files", "whichfile", "colors", "fonts", "charsheets", "parasheets",
               "hjs", "masters", "pages", "hyperlinks", "data", "boxes", "current"});
    if (root.has("facing"))
        p.facing = boolean(root["facing"]);
    if (root.has("files")) {
        node fs = root["files"];
        // The plan has room for two paths; a third would be written past its array.
        if (fs.array() > 2)
            fail(fs.path, "a document has two file paths at most");
        for (size_t i = 0; i < fs.j.size(); ++i)
            p.files[i] = text8(fs[i]);
    }
    if (root.has("whichfile"))
        p.whichfile = int32(integer(root["whichfile"], 0, 1));
    readlists(p, root);
    readpages(p, root);
    readlinks(p, root);
    if (root.has("data"))
        p.data = readdata(root["data"]);
    if (root.has("boxes")) {
        node bs = root["boxes"];
        size_t k = bs.array();
        if (k > size_t(kmaxboxes))
            fail(bs.path, "a document has at most " + std::to_string(kmaxboxes) +
                              " boxes, table cells included");
        // The plan's order list holds pointers to boxes, so this vector gets its full size at once
        // and must not grow after the checks have filled that list.
        p.boxes.resize(k);
        // Counts all the outer boxes before any table adds its cells: with 150000 boxes, tables
        // with 60000 cells in total would go over the limit of 200000.
        p.boxcount = int64_t(k);
        for (size_t i = 0; i < k; ++i)
            readbox(p, bs[i], p.boxes[i], nullptr);
    }
    if (root.has("current")) {
        // 0 asks for no current box; with the key missing the plan keeps -1, and the first box
        // becomes current.
        p.current = int32(integer(root["current"], 0, INT32_MAX));
        p.currentpath = root["current"].path;
    }
    // Runs last, when every list, page and box is there for the references to be held against.
    checkplan(p);
}

}  // namespace host::docplan
