// Tests of documents on disk: what a JSON document makes in the model (and
// its defaults), saving and loading again giving the same model (also after
// edits through the services), every kind of bad document giving its
// message while the model stays as it was, and saves that never lose the
// old file.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/docfile/docfile.h"
#include "host/model/document.h"
#include "host/model/spreads.h"
#include "hosttest.h"
#include "xtapi/xtbox.h"
#include "xtapi/xthidden.h"
#include "xtapi/xthyperlink.h"
#include "xtapi/xtmemory.h"
#include "xtapi/xttext.h"

namespace {

namespace fs = std::filesystem;
using host::boxlay;

// Ends in a slash, so a test can append a bare file name such as "full.json" and get a full path.
const std::string kfixtures = std::string(MORVIT_FIXTURES) + "/docs/";

// Text for failure messages only. Each unit from 0x80 up becomes a question mark, so two texts
// that differ only there print alike, and a surrogate pair shows as two marks. Comparisons
// therefore work on the u16string itself and not on this result.
std::string narrow(const std::u16string& s)
{
    // A plain byte string, because the notes are std::string and end up in a GoogleTest message.
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// ---- comparing two documents of the model, field by field ----

struct differ {
    // Held by reference: both documents have to outlive the comparison. Nothing in this struct
    // changes either of them.
    const host::document& a;
    const host::document& b;
    // One entry for each difference found, in the order run() meets them. An empty list is what
    // "the same document" means to the tests.
    std::vector<std::string> out;
    // Two documents never share box references, so a reference can only be compared after turning
    // it into an index of its own document's box list. run() fills both maps once it knows the box
    // counts agree; boxes() and stories() rely on them being complete.
    std::map<xtboxref, int> ia, ib; // box -> its place in the document's list

    void note(const std::string& what) { out.push_back(what); }

    // The place of a box (or of the box whose story s is) in its document; -1 none.
    static int placeof(const std::map<xtboxref, int>& m, xtboxref r)
    {
        // A reference that is not in the map, such as the 0 of a box without a neighbour, gives
        // -1. Two boxes that both lack a neighbour therefore compare as equal.
        auto it = m.find(r);
        return it == m.end() ? -1 : it->second;
    }
    static int ownerplace(const std::map<xtboxref, int>& m, xtstoryref s)
    {
        // A story has no index of its own, so it is identified by the place of the box that owns
        // it.
        const host::box* o = host::storyowner(s);
        return o ? placeof(m, o->ref) : -1;
    }

    void holders(const std::string& what, xtholder x, xtholder y)
    {
        // The id lists are compared as whole vectors, so the same ids in another order count as a
        // difference too.
        std::vector<uint32> kx = host::holderids(x), ky = host::holderids(y);
        if (kx != ky) {
            note(what + ": own data ids differ");
            return;
        }
        // Reached only when both holders list the same ids, which is why both lookups can be
        // dereferenced here.
        for (uint32 id : kx)
            if (*host::holderdata(x, id) != *host::holderdata(y, id))
                note(what + ": own data differs");
    }

    void stories(const std::string& what, const host::story* x, const host::story* y)
    {
        // Exactly one null is a difference. Two nulls pass this test and leave at the next one
        // with nothing noted.
        if ((x == nullptr) != (y == nullptr)) {
            note(what + ": one has no story");
            return;
        }
        if (x == nullptr)
            return;
        // Later checks pair positions of x with the same positions of y. Once the texts differ,
        // those positions no longer correspond, so the text is reported alone and the rest is
        // skipped.
        if (x->text() != y->text()) {
            note(what + ": text \"" + narrow(x->text()) + "\" vs \"" + narrow(y->text()) + "\"");
            return;
        }
        // Stops at the first position that differs: one wrong run of attributes would otherwise
        // add a note for each of its characters.
        for (int32 p = 0; p < x->length(); ++p)
            if (!(x->charat(p) == y->charat(p))) {
                note(what + ": character attributes differ at " + std::to_string(p));
                break;
            }
        if (x->paragraphcount() != y->paragraphcount())
            note(what + ": paragraph counts differ");
        else
            for (int32 i = 0; i < x->paragraphcount(); ++i)
                if (!(x->para(i) == y->para(i)))
                    note(what + ": paragraph " + std::to_string(i) + " differs");
        // Kept in local vectors because the loop below binds references to their elements.
        std::vector<host::storyitem> xi = x->items(), yi = y->items();
        if (xi.size() != yi.size()) {
            note(what + ": item counts differ");
        } else {
            for (size_t i = 0; i < xi.size(); ++i) {
                const host::storyitem &p = xi[i], &q = yi[i];
                // The name is an optional pointer. Comparing whether each side has one comes
                // first, so the two names are dereferenced only when both exist. Item data is
                // fetched by each story's own position for the item.
                bool same = p.pos == q.pos && p.kind == q.kind && p.span == q.span &&
                            p.code == q.code && (p.name == nullptr) == (q.name == nullptr) &&
                            (p.name == nullptr || *p.name == *q.name) &&
                            x->itemdata(p.pos) == y->itemdata(q.pos);
                // The reference of an anchored box differs between documents even when they are
                // equal, so it is compared as a place in the box list. For the other kinds it is
                // left out.
                if (p.kind == host::posk_anchored)
                    same = same && placeof(ia, p.ref) == placeof(ib, q.ref);
                if (!same)
                    note(what + ": item " + std::to_string(i) + " differs");
            }
        }
        std::vector<host::storylink> xl = x->links(), yl = y->links();
        // The pattern used for the lists from here on: the flag starts as "sizes are equal" and is
        // also the loop condition. With different sizes the loop never runs, so indexing the
        // second list by the first one's size stays in range, and one mismatch ends it with a
        // single note.
        bool linkssame = xl.size() == yl.size();
        for (size_t i = 0; linkssame && i < xl.size(); ++i)
            linkssame = xl[i].start == yl[i].start && xl[i].end == yl[i].end &&
                        xl[i].id == yl[i].id;
        if (!linkssame)
            note(what + ": hyperlink ranges differ");
        const auto &xa = x->anchorranges(), &ya = y->anchorranges();
        bool anchorssame = xa.size() == ya.size();
        for (size_t i = 0; anchorssame && i < xa.size(); ++i)
            anchorssame = xa[i].start == ya[i].start && xa[i].end == ya[i].end &&
                          xa[i].name == ya[i].name;
        if (!anchorssame)
            note(what + ": named anchors differ");
        if (x->selstart() != y->selstart() || x->selend() != y->selend())
            note(what + ": selections differ");
    }

    // Compares one pair of boxes that stand at the same index. Whatever refers to another box or
    // story goes through the index maps; everything else is compared by value. The checks don't
    // stop at the first difference, so one box can give several notes.
    void boxes(int i, const host::box& x, const host::box& y)
    {
        std::string what = "box " + std::to_string(i);
        if (x.kind != y.kind)
            note(what + ": kinds differ");
        // Copies, because the shape reference is blanked in them further down and the model's own
        // records must stay as they are.
        std::vector<uint8_t> rx = x.record, ry = y.record;
        // Only x's shape byte is read. If y has another shape, the record comparison below still
        // reports it, since nothing but the shape reference is blanked.
        uint8 shape = boxfield<uint8>(rx.data(), boxlay::shape);
        if (shape == 3 || shape == 4 || shape == 10 || shape == 11) {
            // the shape references differ; their points must not
            int32 sx = boxfield<int32>(rx.data(), boxlay::shaperef);
            int32 sy = boxfield<int32>(ry.data(), boxlay::shaperef);
            const std::vector<int32>* px = host::shapepoints(sx);
            const std::vector<int32>* py = host::shapepoints(sy);
            // A lookup that finds no points counts as a difference even when it fails on both
            // sides: a free shape has to have its points.
            if (px == nullptr || py == nullptr || *px != *py)
                note(what + ": shape points differ");
            // With the points compared by value, both references are set to 0. Left in place, two
            // equal free shapes would always fail the byte comparison that follows.
            setboxfield<int32>(rx.data(), boxlay::shaperef, 0);
            setboxfield<int32>(ry.data(), boxlay::shaperef, 0);
        }
        // Record bytes are compared raw, so a change in a byte that no JSON key names is seen as
        // well. Only the first differing offset is noted, which is enough to find the field in the
        // layout.
        if (rx != ry) {
            for (size_t k = 0; k < rx.size() && k < ry.size(); ++k)
                if (rx[k] != ry[k]) {
                    note(what + ": records differ at byte " + std::to_string(k));
                    break;
                }
        }
        if (x.name != y.name)
            note(what + ": names differ");
        if (x.page != y.page)
            note(what + ": pages " + std::to_string(x.page) + " vs " + std::to_string(y.page));
        host::boxplace px, py;
        // The host:: prefix is needed: inside this struct the plain name finds the static placeof
        // above, which takes a map. Spreads are looked at only on page 0, the pasteboard, where
        // the page number does not tell which spread the box lies beside.
        if (x.page == 0 && host::placeof(x, &px) && host::placeof(y, &py) && px.spread != py.spread)
            note(what + ": spreads " + std::to_string(px.spread) + " vs " +
                 std::to_string(py.spread));
        if (x.cellkind != y.cellkind || x.hyperlink != y.hyperlink || x.boxdata != y.boxdata)
            note(what + ": cell kind, hyperlink or per-box data differ");
        holders(what + " holder 1", x.holders[0], y.holders[0]);
        holders(what + " holder 2", x.holders[1], y.holders[1]);
        const host::boxpicture &p = x.picture, &q = y.picture;
        if (p.present != q.present || p.file != q.file || p.filetype != q.filetype ||
            p.kind != q.kind || p.data != q.data || p.attr1 != q.attr1 || p.attr2 != q.attr2 ||
            p.attr3 != q.attr3 || p.field1 != q.field1 || p.field2 != q.field2)
            note(what + ": pictures differ");
        // Previous and next are compared as places, with -1 for the end of a chain on both sides.
        if (placeof(ia, x.prev) != placeof(ib, y.prev) ||
            placeof(ia, x.next) != placeof(ib, y.next))
            note(what + ": chains differ");
        // Whether the box is anchored at all is compared first. The second half then runs only
        // when both are anchored, and checks that the containers stand at the same place in the
        // two lists.
        if ((x.anchoredin != 0) != (y.anchoredin != 0) ||
            (x.anchoredin != 0 && ownerplace(ia, x.anchoredin) != ownerplace(ib, y.anchoredin)))
            note(what + ": anchoring differs");
        if (placeof(ia, x.intable) != placeof(ib, y.intable) || x.cellrow != y.cellrow ||
            x.cellcolumn != y.cellcolumn)
            note(what + ": table places differ");
        const host::tabledef &s = x.table, &t = y.table;
        // The number of cells belongs to this test, because the loop in the other branch indexes
        // both cell lists by the size of the first.
        if (s.columns != t.columns || s.rows != t.rows || s.vlines != t.vlines ||
            s.hlines != t.hlines || s.colwidths != t.colwidths || s.rowheights != t.rowheights ||
            s.cells.size() != t.cells.size()) {
            note(what + ": grids differ");
        } else {
            for (size_t k = 0; k < s.cells.size(); ++k) {
                const host::tablecell &c = s.cells[k], &d = t.cells[k];
                // Each cell names its box by reference, so that too is compared by place; the
                // merge data are plain values.
                if (placeof(ia, c.box) != placeof(ib, d.box) || c.origin != d.origin ||
                    c.across != d.across || c.down != d.down || c.covered != d.covered)
                    note(what + ": cell " + std::to_string(k) + " differs");
            }
        }
        if ((x.story == 0) != (y.story == 0))
            note(what + ": one has no story");
        else if (x.prev == 0)
            stories(what, host::findstory(x.story), host::findstory(y.story));
    }

    // Settings, masters, pages and the named lists come first, as they need no box references.
    // Boxes come last, after the index maps are filled. The result is returned by value, which
    // differences() depends on.
    std::vector<std::string> run()
    {
        if (a.facing != b.facing || a.files[0] != b.files[0] || a.files[1] != b.files[1] ||
            a.whichfile != b.whichfile)
            note("document settings differ");
        holders("document", a.holder, b.holder);
        if (a.masters.size() != b.masters.size()) {
            note("master counts differ");
        } else {
            for (size_t i = 0; i < a.masters.size(); ++i) {
                if (a.masters[i].name != b.masters[i].name ||
                    a.masters[i].othername != b.masters[i].othername)
                    note("master names differ");
                holders("master", a.masters[i].holder, b.masters[i].holder);
            }
        }
        if (a.pages.size() != b.pages.size()) {
            note("page counts differ");
        } else {
            for (size_t i = 0; i < a.pages.size(); ++i) {
                if (a.pages[i].master != b.pages[i].master)
                    note("page masters differ");
                holders("page", a.pages[i].holder, b.pages[i].holder);
            }
        }
        // One flag serves all the named lists below: each list starts it afresh with its size
        // comparison.
        bool same = a.colors.size() == b.colors.size();
        for (size_t i = 0; same && i < a.colors.size(); ++i)
            same = a.colors[i].id == b.colors[i].id && a.colors[i].name == b.colors[i].name;
        if (!same)
            note("colours differ");
        same = a.fonts.size() == b.fonts.size();
        for (size_t i = 0; same && i < a.fonts.size(); ++i)
            same = a.fonts[i].id == b.fonts[i].id && a.fonts[i].name == b.fonts[i].name;
        if (!same)
            note("fonts differ");
        same = a.charsheets.size() == b.charsheets.size();
        for (size_t i = 0; same && i < a.charsheets.size(); ++i) {
            const host::charsheetdef &x = a.charsheets[i], &y = b.charsheets[i];
            // The style sheets are compared by id, by the sheet they are based on and by their
            // attribute structs, not by name alone.
            same = x.id == y.id && x.name == y.name && x.basedon == y.basedon && x.attrs == y.attrs;
        }
        if (!same)
            note("character style sheets differ");
        same = a.parasheets.size() == b.parasheets.size();
        for (size_t i = 0; same && i < a.parasheets.size(); ++i) {
            const host::parasheetdef &x = a.parasheets[i], &y = b.parasheets[i];
            same = x.id == y.id && x.name == y.name && x.basedon == y.basedon &&
                   x.cattrs == y.cattrs && x.pattrs == y.pattrs && x.nextstyle == y.nextstyle &&
                   x.charstyle == y.charstyle;
        }
        if (!same)
            note("paragraph style sheets differ");
        same = a.hjs.size() == b.hjs.size();
        for (size_t i = 0; same && i < a.hjs.size(); ++i)
            same = a.hjs[i].id == b.hjs[i].id && a.hjs[i].name == b.hjs[i].name;
        if (!same)
            note("H&Js differ");
        same = a.hyperlinks.size() == b.hyperlinks.size();
        for (size_t i = 0; same && i < a.hyperlinks.size(); ++i) {
            const host::hyperlink &x = a.hyperlinks[i], &y = b.hyperlinks[i];
            same = x.kind == y.kind && x.page == y.page && x.name == y.name && x.dest == y.dest;
        }
        if (!same)
            note("hyperlinks differ");
        if (a.boxes.size() != b.boxes.size()) {
            note("box counts " + std::to_string(a.boxes.size()) + " vs " +
                 std::to_string(b.boxes.size()));
            // Boxes are paired by index, so with different counts each pair after the extra box
            // would be reported. The two counts say more than that.
            return out;
        }
        // Both maps are filled completely before the first boxes() call, because a box can refer
        // to one later in the list: a next box, an anchored box or a table's cells.
        for (size_t i = 0; i < a.boxes.size(); ++i) {
            ia[a.boxes[i]] = int(i);
            ib[b.boxes[i]] = int(i);
        }
        for (size_t i = 0; i < a.boxes.size(); ++i)
            boxes(int(i), *host::findbox(a.boxes[i]), *host::findbox(b.boxes[i]));
        return out;
    }
};

// One line for each difference, or an empty string for equal documents. Tests compare the result
// with "", so a failure prints the whole list.
std::string differences(const host::document& a, const host::document& b)
{
    std::string s;
    // The differ is a temporary that can be gone before the loop body runs. The loop works because
    // run() hands back its own copy of the list; returning a reference to the member would leave
    // it reading a destroyed vector.
    for (const std::string& d : differ{a, b, {}, {}, {}}.run())
        s += d + "\n";
    return s;
}

// Binary mode gives the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so compare the result with known non-empty contents.
std::string readfile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class DocFile : public HostFixture {
protected:
    // The document of the text; a failed load is a test failure (null).
    host::document* loadok(std::string_view text)
    {
        // Loading has a side effect the tests have to allow for: the loaded document becomes the
        // current one.
        host::docload r = host::loadtext(text);
        // EXPECT and not ASSERT, because the fatal macros work only in functions that return void.
        // The null is passed on, so each caller checks it with its own ASSERT_NE before using the
        // document.
        EXPECT_NE(r.doc, nullptr) << r.error;
        EXPECT_EQ(r.error, "");
        return r.doc;
    }

    // Saves the document as text and loads that as a second document:
    // the two must be the same, and saving the second gives the same text.
    void roundtrip(const host::document& d)
    {
        // Taken before the load, while d is still as the test left it: the load makes another
        // document current.
        std::string text = host::savetext(d);
        host::document* again = loadok(text);
        // A fatal failure here leaves only roundtrip(), not the test that called it.
        ASSERT_NE(again, nullptr) << text;
        EXPECT_EQ(differences(d, *again), "") << text;
        // The second save covers what the field comparison does not look at, such as the current
        // box, as far as it shows in the text.
        EXPECT_EQ(host::savetext(*again), text);
    }

    // An index past the end throws from at(), which GoogleTest reports as a failure of the test.
    // The list holds table cells as well as the boxes written in the JSON, so indexes count both.
    host::box& boxat(const host::document& d, size_t i) { return *host::findbox(d.boxes.at(i)); }
};

// ---- what a document makes ----

TEST_F(DocFile, SmallestDocumentsTakeTheDefaults)
{
    host::document* d = loadok(R"({"boxes":[{"text":"Hello"}]})");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(host::curdocument(), d);
    ASSERT_EQ(d->boxes.size(), 1u);
    host::box& b = boxat(*d, 0);
    EXPECT_EQ(host::curbox(), &b) << "the first box is current";
    EXPECT_EQ(b.kind, host::boxkind_text);
    // The whole record is compared with a fresh one of the same kind, so a default that the loader
    // sets differently in any byte shows up.
    EXPECT_EQ(b.record, host::newboxrecord(host::boxkind_text));
    EXPECT_EQ(b.page, 1);
    EXPECT_EQ(host::findstory(b.story)->text(), u"Hello");
    // what a new document has
    ASSERT_EQ(d->masters.size(), 1u);
    EXPECT_EQ(d->masters[0].name, u"A-Master A");
    EXPECT_EQ(d->masters[0].othername, u"Master A");
    ASSERT_EQ(d->pages.size(), 1u);
    // Masters are numbered from 3: the one at index 0 is 3 and a second one is 4. The fault "no
    // master 4" for a document with a single master rests on the same numbering.
    EXPECT_EQ(d->pages[0].master, 3);
    EXPECT_EQ(d->colors.size(), 5u);
    EXPECT_EQ(d->charsheets.size(), 1u);
    EXPECT_EQ(d->parasheets.size(), 1u);
    EXPECT_EQ(d->hjs.size(), 1u);
    EXPECT_FALSE(d->facing);

    host::document* empty = loadok("{}");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->boxes.empty());
    EXPECT_EQ(host::curdocument(), empty);
    // Loading a document without boxes leaves no current box, even though an earlier document in
    // this test had one.
    EXPECT_EQ(host::curbox(), nullptr);
    EXPECT_EQ(host::savetext(*empty), "{}\n") << "a new document saves as nothing but defaults";

    // every kind by its name alone
    host::document* kinds = loadok(R"({"boxes": [{"kind": "table"}, {"kind": "picture"},
                                                {"kind": "line"}, {"kind": "empty"}]})");
    ASSERT_NE(kinds, nullptr);
    // Four entries in the JSON make five boxes: the table at 0, its cell at 1, then picture, line
    // and empty at 2, 3 and 4.
    ASSERT_EQ(kinds->boxes.size(), 5u) << "the table's one cell is a box too";
    host::box& t = boxat(*kinds, 0);
    EXPECT_EQ(t.table.rows, 1);
    EXPECT_EQ(t.table.columns, 1);
    // A table's cells follow it directly in the box list.
    EXPECT_EQ(host::celltable(boxat(*kinds, 1)), &t);
    const int32 kind[] = {host::boxkind_picture, host::boxkind_line, host::boxkind_empty};
    for (int i = 0; i < 3; ++i) {
        // The offset of 2 steps over the table and its cell.
        host::box& b = boxat(*kinds, size_t(2 + i));
        EXPECT_EQ(b.kind, kind[i]);
        EXPECT_EQ(b.record, host::newboxrecord(kind[i]));
        EXPECT_EQ(b.story, 0);
        EXPECT_FALSE(b.picture.present);
    }
}

TEST_F(DocFile, DefaultsFollowTheirContainers)
{
    host::document* d = loadok(R"({
        "pages": 3, "masters": ["A-Master A", "B-Other"],
        "colors": ["Red", "Green", {"id": 20, "name": "Blue"}, "Grey"],
        "boxes": [
            {"id": 1, "page": 2, "story": {"runs": ["x", {"box": 2}]}},
            {"id": 2, "story": {"runs": [{"box": 3}]}},
            {"id": 3, "kind": "picture"},
            {"page": 3, "table": {"widths": [50], "cells": [["a", "b"], ["c"]]}}
        ],
        "current": 0})");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pages.size(), 3u);
    EXPECT_EQ(d->masters[1].name, u"B-Other");
    EXPECT_EQ(d->masters[1].othername, u"");
    struct colorcase { int32 id; const char16_t* name; };
    // An entry without an id takes the one after its predecessor. Red and Green get 8 and 9, Blue
    // asks for 20, and Grey therefore gets 21 and not 10.
    const colorcase colors[] = {{8, u"Red"}, {9, u"Green"}, {20, u"Blue"}, {21, u"Grey"}};
    ASSERT_EQ(d->colors.size(), 9u);
    for (size_t i = 0; i < std::size(colors); ++i) {
        // The first five colours are those each new document has, so the ones from the JSON start
        // at index 5.
        EXPECT_EQ(d->colors[5 + i].id, colors[i].id) << i;
        EXPECT_EQ(d->colors[5 + i].name, colors[i].name) << i;
    }
    EXPECT_EQ(host::curbox(), nullptr) << "current 0: no current box";

    // anchored boxes stand on the page of the box they are anchored in, also nested
    EXPECT_EQ(boxat(*d, 1).page, 2);
    // Box 3 is anchored in box 2, which names no page itself and is anchored in box 1 on page 2.
    // The page has to pass through both levels, whatever the order in the list.
    EXPECT_EQ(boxat(*d, 2).page, 2);
    EXPECT_EQ(boxat(*d, 1).anchoredin, boxat(*d, 0).story);
    // The run "x" takes position 0, so the anchored box stands at position 1.
    EXPECT_EQ(host::anchoredat(boxat(*d, 0).story, 1), &boxat(*d, 1));

    // a table: 2 x 2 from its cells, widths given and defaulted, cells on its page
    host::box& t = boxat(*d, 3);
    ASSERT_EQ(t.kind, host::boxkind_table);
    // No row or column count is given: two rows come from the cell lists, two columns from the
    // longest of them.
    EXPECT_EQ(t.table.rows, 2);
    EXPECT_EQ(t.table.columns, 2);
    // Only the first width is given, so the second column takes the default of 72. Both heights
    // take the default of 24.
    EXPECT_EQ(t.table.colwidths, (std::vector<int32>{50 * host::kone, 72 * host::kone}));
    EXPECT_EQ(t.table.rowheights, (std::vector<int32>{24 * host::kone, 24 * host::kone}));
    // There is one more grid line than there are columns or rows: 2 + 1 = 3 each way.
    EXPECT_EQ(t.table.vlines.size(), 3u);
    EXPECT_EQ(t.table.hlines.size(), 3u);
    // The order is top, left, bottom, right. From the corner at 36, 36 the bottom is 36 + 2 * 24 =
    // 84 and the right is 36 + 50 + 72 = 158.
    EXPECT_EQ(host::getboxbounds(t), (host::boxbounds{36 * host::kone, 36 * host::kone,
                                                      84 * host::kone, 158 * host::kone}));
    // In row order. The second row gives only "c", so its missing cell is made as an empty text
    // cell.
    const char16_t* texts[] = {u"a", u"b", u"c", u""};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
            host::box* cell = host::findbox(host::tablecellat(t, r, c)->box);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(host::findstory(cell->story)->text(), texts[r * 2 + c]);
            EXPECT_EQ(cell->page, 3);
            EXPECT_EQ(cell->cellkind, 1);
            EXPECT_EQ(host::celltable(*cell), &t);
            // For cell 1,1 this gives left 36 + 50 = 86 and top 36 + 24 = 60, hence bottom 84 and
            // right 86 + 72 = 158, the table's own corner.
            int32 left = (36 + (c ? 50 : 0)) * host::kone, top = (36 + 24 * r) * host::kone;
            EXPECT_EQ(host::getboxbounds(*cell),
                      (host::boxbounds{top, left, top + 24 * host::kone,
                                       left + (c ? 72 : 50) * host::kone}));
        }
}

TEST_F(DocFile, FullFixtureMakesEveryPart)
{
    // The numbers below repeat what stands in the fixture file, so a change there needs the
    // matching change here.
    host::docload r = host::load(kfixtures + "full.json");
    ASSERT_NE(r.doc, nullptr) << r.error;
    host::document& d = *r.doc;
    EXPECT_TRUE(d.facing);
    EXPECT_EQ(d.files[0], "C:\\Jobs\\catalog.lay");
    EXPECT_EQ(d.colors.back().id, 12);
    ASSERT_EQ(d.fonts.size(), 2u);
    EXPECT_EQ(d.fonts[1].id, 4);
    ASSERT_EQ(d.parasheets.size(), 2u);
    EXPECT_EQ(d.parasheets[1].cattrs.size, 18 * host::kone);
    EXPECT_EQ(d.parasheets[1].pattrs.spcafter, 6 * host::kone);
    EXPECT_EQ(d.parasheets[1].charstyle, 3);
    EXPECT_EQ(d.hjs[1].id, 1);
    EXPECT_EQ(d.hjs[1].name, u"Tight");
    ASSERT_EQ(d.pages.size(), 3u);
    EXPECT_EQ(d.pages[1].master, 4);
    EXPECT_EQ(*host::holderdata(d.pages[1].holder, xtfourcc("PAGE")), std::vector<uint8_t>{0xFF});
    EXPECT_EQ(*host::holderdata(d.masters[1].holder, xtfourcc("MAST")),
              (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(*host::holderdata(d.holder, xtfourcc("dPIA")),
              (std::vector<uint8_t>{0x00, 0x11, 0x22, 0x33}));
    ASSERT_EQ(d.hyperlinks.size(), 2u);
    EXPECT_EQ(d.hyperlinks[1].kind, 4);
    EXPECT_EQ(d.hyperlinks[1].page, 2);

    // the text box: record fields, data, story with runs, items, paragraphs
    host::box& body = boxat(d, 0);
    EXPECT_EQ(body.name, u"Body");
    EXPECT_EQ(body.page, 2);
    // Measures are fixed-point integers. Writing 300.5 as 300 * kone + kone / 2 keeps the expected
    // value exact, with no floating point involved.
    EXPECT_EQ(host::getboxbounds(body).right, 300 * host::kone + host::kone / 2);
    EXPECT_EQ(boxfield<uint8>(body.record.data(), boxlay::columns), 2);
    EXPECT_EQ(boxfield<int32>(body.record.data(), boxlay::gutter), 12 * host::kone);
    EXPECT_EQ(body.hyperlink, 2);
    // Per-box data has a fixed size of 36 bytes; the faults further down include one for data of
    // another length.
    EXPECT_EQ(body.boxdata.size(), 36u);
    EXPECT_EQ(body.boxdata[35], 0x23);
    host::story& st = *host::findstory(body.story);
    // The parts in story order: 16 units of text, 3 for the anchored box, 4 for the hidden item, 1
    // for the named anchor and 23 more of text. The positions used below come from these sums: 16,
    // then 16 + 3 = 19, then 19 + 4 = 23.
    EXPECT_EQ(st.length(), 16 + 3 + 4 + 1 + 23);
    EXPECT_EQ(st.charat(6).face, 1);
    EXPECT_EQ(st.charat(6).size, 14 * host::kone + host::kone / 2);
    EXPECT_EQ(st.charat(6).colorid, 12);
    EXPECT_EQ(st.kindat(16), host::posk_anchored);
    host::storyitem hid;
    ASSERT_TRUE(st.itemat(19, &hid));
    EXPECT_EQ(hid.kind, host::posk_hidden);
    EXPECT_EQ(hid.code, xtfourcc("XbeG"));
    EXPECT_EQ(st.itemdata(19), (std::vector<uint8_t>{'A', 'B', 'C'}));
    // Position 21 lies inside the hidden item, which takes 19 to 22.
    EXPECT_EQ(st.charat(21).styleid, 3) << "an item's data carries its attributes";
    EXPECT_EQ(st.kindat(23), host::posk_anchor);
    EXPECT_TRUE(st.hasanchor(u"top"));
    EXPECT_TRUE(st.hasanchor(u"boldword"));
    EXPECT_EQ(st.paragraphcount(), 3);
    const host::paraformat& p1 = st.para(1);
    EXPECT_EQ(p1.leftindent, 9 * host::kone);
    EXPECT_EQ(p1.handjset, 1);
    EXPECT_EQ(p1.styleid, 1);
    ASSERT_EQ(p1.tabs.size(), 2u);
    EXPECT_EQ(p1.tabs[0].fill1, u'.');
    EXPECT_EQ(p1.tabs[1].position, 144 * host::kone + host::kone / 4);
    EXPECT_EQ(p1.tabs[1].alignchar, U',');
    EXPECT_EQ(p1.ruleabove.colorid, 8);
    // Position 0 lies in a range of hyperlink 1 and position 5 lies in none, for which linkat
    // gives 0.
    EXPECT_EQ(st.linkat(0), 1);
    EXPECT_EQ(st.linkat(5), 0);
    EXPECT_EQ(st.selstart(), 3);
    EXPECT_EQ(st.selend(), 7);

    // the anchored picture, the line, the free shape, the chain
    host::box& pic = boxat(d, 1);
    EXPECT_EQ(pic.anchoredin, body.story);
    EXPECT_EQ(pic.page, 2);
    EXPECT_TRUE(pic.picture.present);
    EXPECT_EQ(pic.picture.filetype, xtfourcc("TIFF"));
    EXPECT_EQ(pic.picture.data, (std::vector<uint8_t>{0xCA, 0xFE}));
    EXPECT_EQ(pic.picture.attr2, host::kone / 2);
    EXPECT_EQ(pic.picture.field2, -8);
    EXPECT_EQ(boxfield<int32>(pic.record.data(), boxlay::picxscale), 3 * host::kone / 4);
    host::box& line = boxat(d, 2);
    EXPECT_EQ(line.kind, host::boxkind_line);
    EXPECT_EQ(line.page, 0);
    EXPECT_EQ(boxfield<int32>(line.record.data(), boxlay::framewidth), 5 * host::kone / 2);
    host::box& shape = boxat(d, 3);
    EXPECT_EQ(host::boxshape(shape), 10);
    int32 shaperef = boxfield<int32>(shape.record.data(), boxlay::shaperef);
    const std::vector<int32>* pts = host::shapepoints(shaperef);
    ASSERT_NE(pts, nullptr);
    EXPECT_EQ(pts->size(), 6u);
    EXPECT_EQ(pts->back(), 86 * host::kone + host::kone / 2);
    host::box& overflow = boxat(d, 4);
    EXPECT_EQ(body.next, overflow.ref);
    EXPECT_EQ(overflow.prev, body.ref);
    // The second box of a chain has no story of its own but refers to the first one's. The
    // comparison above depends on this when it looks at stories only where prev is 0.
    EXPECT_EQ(overflow.story, body.story);

    // the table: merge, picture cell, grid lines, the current cell
    host::box& t = boxat(d, 5);
    EXPECT_EQ(t.page, 3);
    EXPECT_EQ(t.table.rows, 3);
    EXPECT_EQ(t.table.columns, 2);
    // Two groups of values to a grid line, five and three, all different, so that values read into
    // the wrong place would show.
    EXPECT_EQ(t.table.vlines[0], (host::gridline{{1, 2, 3, 4, 5}, {6, 7, 8}}));
    EXPECT_EQ(t.table.vlines[2], host::gridline{});
    EXPECT_EQ(t.table.hlines[1].v[1], 9);
    EXPECT_EQ(t.table.rowheights[0], 20 * host::kone);
    // The last row has the default height of 24, while the first has 20.
    EXPECT_EQ(t.table.rowheights[2], 24 * host::kone);
    const host::tablecell* origin = host::tablecellat(t, 0, 0);
    EXPECT_TRUE(origin->origin);
    // The merge starts at 0,0 and is two cells wide, so 0,1 is covered. The covered cell keeps its
    // entry in the grid and is marked.
    EXPECT_EQ(origin->across, 2);
    EXPECT_TRUE(host::tablecellat(t, 0, 1)->covered);
    host::box* piccell = host::findbox(host::tablecellat(t, 1, 1)->box);
    ASSERT_NE(piccell, nullptr);
    EXPECT_EQ(piccell->kind, host::boxkind_picture);
    EXPECT_EQ(piccell->story, 0);
    EXPECT_EQ(piccell->picture.file, "pen.tif");
    EXPECT_EQ(host::findbox(host::tablecellat(t, 2, 0)->box)->cellkind, 2);
    // The current box can be a table cell, here the picture cell at 1,1.
    EXPECT_EQ(host::curbox(), piccell);
}

// ---- round trips ----

TEST_F(DocFile, FixturesRoundTrip)
{
    for (const char* name : {"full.json", "example.json"}) {
        SCOPED_TRACE(name);
        host::docload r = host::load(kfixtures + name);
        ASSERT_NE(r.doc, nullptr) << r.error;
        // roundtrip() compares with the loaded document and not with the fixture's text, so the
        // fixtures are free to be laid out differently from what a save writes.
        roundtrip(*r.doc);
    }
}

TEST_F(DocFile, ModelBuiltDocumentRoundTrips)
{
    // what the JSON forms have to carry beyond plain text: lone surrogates,
    // bytes that are no UTF-8, codes that are no characters, a record
    // changed where no key names it, merges and picture cells
    host::document& d = host::newdocument();
    host::addmaster(d, u"B-Master B", u"Master B");
    // 4 is the number of the master added just above, so the two calls have to stay in this order.
    host::addpage(d, 4);
    host::addfont(d, 9, u"Courier");
    // The escape ends at the dot, leaving one byte 0xE9 in the path. Followed by a dot, that byte
    // is no valid UTF-8.
    d.files[1] = std::string("/tmp/caf\xE9.lay");
    d.whichfile = 1;
    host::addhyperlink(d.ref, 3, u"Anchor", u"somewhere");
    host::addhyperlink(d.ref, 17, u"odd kind", u"");
    // The literal is split after the escape on purpose: c and d are hex digits, and in one literal
    // they would be read as part of \xD800.
    host::box& tb = host::addtextbox(d, std::u16string(u"ab\xD800" u"cd\rline two"));
    host::story& st = *host::findstory(tb.story);
    host::charformat big;
    big.size = 30 * host::kone;
    big.styleid = -2;
    st.setchar(1, 4, big);
    uint8_t bytes[] = {0, 0xFF, 0x7F};
    // Position 5 is after "ab", the lone surrogate and "cd", just before the paragraph end. The
    // data include 0 and 0xFF, so they cannot be handled as a terminated string or as plain text.
    ASSERT_EQ(st.insertitem(5, 0x00000102, bytes, 3), 0);
    host::box& pic = host::addpicturebox(d);
    // Anchoring at 0 moves everything behind it. The box takes 3 units, so the hidden item put at
    // 5 now starts at 8.
    ASSERT_EQ(host::anchorbox(pic, tb.story, 0), 0);
    host::boxpicture p;
    p.present = true;
    p.file = "\xFF\xFE";
    p.filetype = 0x01020304;
    ASSERT_TRUE(host::setboxpicture(pic, p));
    ASSERT_TRUE(host::setboxname(pic, u"Logo"));
    host::setitemdata(pic, std::vector<uint8_t>(24, 7));
    // This id has its top bit set, so it comes back unchanged only if ids are written and read as
    // unsigned 32-bit numbers.
    ASSERT_TRUE(host::setholderdata(pic.holders[1], 0x80000001, {1, 2, 3}));
    setboxfield<uint16>(pic.record.data(), 300, 0xBEEF); // no key for these bytes
    host::box& line = host::addlinebox(d);
    // The last coordinate is 7 raw units, about 0.0001 as a decimal. It survives the round trip
    // only if fractions are written with enough digits to give the same integer again.
    ASSERT_TRUE(host::setboxfreeshape(line, 4, {0, 0, 5 * host::kone, 7}));
    ASSERT_TRUE(host::setboxpage(line, 2));
    host::box* t = host::addtable(d, 2, 3, {u"1", u"2", u"3", u"4"});
    ASSERT_NE(t, nullptr);
    // The reference is kept because t is not used across the merge and the change to a picture
    // cell; it is looked up again afterwards.
    xtboxref tref = t->ref;
    // Starts at row 0, column 1 and takes 2 by 2 cells, so it covers columns 1 and 2 in both rows.
    // Column 0 stays free for the picture cell at 1,0.
    ASSERT_TRUE(host::mergecells(*t, 0, 1, 2, 2));
    ASSERT_NE(host::setpicturecell(*t, 1, 0), nullptr);
    t = host::findbox(tref);
    t->table.colwidths[2] = 10 * host::kone;
    host::box& a = host::addtextbox(d, u"");
    host::box& b = host::addtextbox(d, u"");
    ASSERT_TRUE(host::chainboxes(a, b));
    // The text is set after the boxes are chained and goes into the story that both of them then
    // share.
    host::findstory(a.story)->settext(u"flows on");
    // Cell 0,2 is covered by the merge that starts at 0,1. The save therefore has to be able to
    // name the box of a covered cell as the current one.
    host::setcurbox(host::tablecellat(*t, 0, 2)->box);
    roundtrip(d);
}

TEST_F(DocFile, RoundTripsAfterEditsThroughTheServices)
{
    host::document* d = loadok(R"({
        "fonts": [{"id": 2, "name": "Arial"}],
        "boxes": [{"text": "Hello world\rend"}, {"kind": "picture", "name": "pic"}]})");
    ASSERT_NE(d, nullptr);
    // References and not pointers, since the services below take references.
    xtboxref tb = d->boxes[0], pb = d->boxes[1];
    xtstoryref s = host::findbox(tb)->story;
    auto text = hosttable<xttextsvc<8>>(8, xtif_text);
    auto hidden = hosttable<xthiddensvc>(8, xtif_hidden);
    auto boxes = hosttable<xtboxsvc>(8, xtif_box);
    auto links = hosttable<xtlinksvc<8>>(8, xtif_hyperlink);

    // Value-initialised, so the attributes that are not set below are zero. The font has to be one
    // the document has: 2 is Arial from the JSON.
    xtinsertattrs<8> rec{};
    rec.ca.font = 2;
    rec.ca.face = 1;
    // Fixed point with 16 fraction bits, so this is a size of 16.
    rec.ca.size = 16 << 16;
    rec.ca.hscale = 1 << 16;
    rec.ca.colorid = 5;
    rec.styleid = 0;
    std::u16string brave = u"brave ";
    // "Hello " is 6 units long, so the story now reads "Hello brave world" before its paragraph
    // end.
    ASSERT_EQ(text.inserttext(s, 6, brave.data(), int32(brave.size()), &rec), 0);
    // Set before the attribute call, which takes no range of its own: it works on the selection,
    // here the word "Hello".
    ASSERT_EQ(text.setselection(s, 0, 5), 0);
    ASSERT_EQ(text.setcharattr(s, charattr_track, 20), 0);
    int32 failed = 0;
    ASSERT_EQ(text.deletetext(s, 1, 2, 0, 0, &failed), 0);
    ASSERT_EQ(hidden.insertitem(s, 3, xtfourcc("XbeG"), "\x01\x02", 2), 0);
    int32 link = host::addhyperlink(d->ref, 1, u"Site", u"http://example.invalid/");
    // The range 0 to 3 ends where the hidden item was inserted, so the link covers text only.
    ASSERT_EQ(links.applylink(s, 0, 3, link), 0);
    xthstr name = host::newhstr(u"here");
    ASSERT_EQ(links.makeanchor(s, 8, name), 0);
    // The test made this string and gives it back itself once the anchor exists.
    host::releasehstr(name);

    xthandle h = host::newhandle("own", 3);
    ASSERT_EQ(boxes.putdata(boxes.boxholder(pb, 1), xtfourcc("dPIA"), h), 0);
    void* copy = nullptr;
    // The service hands out a copy of the record. The two edits below reach the model when
    // storeboxrecord() is called, and the copy is released after that.
    ASSERT_EQ(boxes.getboxrecord(pb, &copy), 0);
    setboxfield<int32>(copy, xtboxlayout<8>::rotation, 45 << 16);
    setboxfield<uint8>(copy, 250, 0x5A);
    ASSERT_EQ(boxes.storeboxrecord(pb, copy), 0);
    boxes.releaseboxrecord(copy, 1);

    std::string saved = host::savetext(*d);
    // A field with a key is written in readable units: 45, not the stored integer 45 * 65536 =
    // 2949120.
    EXPECT_NE(saved.find("\"rotation\": 45"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"record\""), std::string::npos) << "byte 250 has no key";
    roundtrip(*d);
}

TEST_F(DocFile, BoxWhoseAnchorWasDeletedKeepsItsPage)
{
    // once its item is cut from the story, the box stands on its own and
    // its page is no longer its container's to give
    host::document* d = loadok(R"({"pages": 2, "boxes": [
        {"page": 2, "story": {"runs": ["ab", {"box": 2}]}},
        {"id": 2, "kind": "picture"}]})");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(boxat(*d, 1).page, 2);
    host::story& st = *host::findstory(boxat(*d, 0).story);
    // The story is 5 units long, "ab" and 3 for the anchored box. Erasing from 2 to 5 removes just
    // those 3 and returns that number.
    ASSERT_EQ(st.erase(2, 5), 3);
    ASSERT_EQ(st.length(), 2);
    host::document* again = loadok(host::savetext(*d));
    ASSERT_NE(again, nullptr);
    // The JSON gave this box no page; it got 2 from its container. If the save still left the page
    // out, the box would come back on the default page 1.
    EXPECT_EQ(boxat(*again, 1).page, 2);
    EXPECT_EQ(boxat(*again, 1).anchoredin, 0);
}

TEST_F(DocFile, PasteboardBoxesKeepTheSpreadTheyLieBeside)
{
    host::document* d = loadok(R"({"facing": true, "pages": 4, "boxes": [
        {"page": 0, "spread": 3}, {"page": 0}, {"page": 2},
        {"page": 0, "spread": 2, "story": {"runs": [{"box": 5}]}},
        {"id": 5, "kind": "picture"}]})");
    ASSERT_NE(d, nullptr);
    // With facing pages, four pages make three spreads: page 1 alone, pages 2 and 3 together, then
    // page 4. So 3 is the highest spread a box can name here.
    EXPECT_EQ(boxat(*d, 0).spread, 3);
    EXPECT_EQ(boxat(*d, 1).spread, 1);
    EXPECT_EQ(boxat(*d, 3).spread, 2);
    host::boxplace p;
    // Box 5 gives neither page nor spread. Its place is worked out from its container, the fourth
    // box, which lies beside spread 2.
    ASSERT_TRUE(host::placeof(boxat(*d, 4), &p)) << "anchored beside its container";
    EXPECT_EQ(p.spread, 2);
    EXPECT_EQ(p.page, 0);
    std::string saved = host::savetext(*d);
    EXPECT_NE(saved.find("\"spread\": 3"), std::string::npos) << saved;
    // The second box does lie beside spread 1, so this shows that the default is left out, not
    // that the case is absent.
    EXPECT_EQ(saved.find("\"spread\": 1"), std::string::npos) << "spread 1 is the default";
    roundtrip(*d);
    // without facing pages there are four spreads; with them again three,
    // and the box beside the fourth is saved beside the last
    host::setfacingpages(d->ref, false);
    // Possible only now: without facing pages each of the four pages is a spread, so there is a
    // fourth one.
    ASSERT_TRUE(host::placebox(d->boxes[1], 0, 4));
    // The round trip above loaded a second document and so made that one current. This puts the
    // current box back in d before d is saved again.
    host::setcurbox(d->boxes[0]);
    roundtrip(*d);
    host::setfacingpages(d->ref, true);
    host::document* again = loadok(host::savetext(*d));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(boxat(*again, 1).spread, 3);
}

TEST_F(DocFile, DroppedDocumentLeavesNothingBehind)
{
    // what a load that cannot finish does with the document it made
    host::document& keep = host::newdocument();
    // Made before the load, so the checks at the end can tell "everything of one document went"
    // from "everything went".
    host::box& kept = host::addtextbox(keep, u"keep");
    host::document* d = loadok(R"({"data": {"dPIA": "01"}, "boxes": [
        {"id": 1, "story": {"runs": ["x", {"box": 2}]}, "data": {"abcd": "02"}},
        {"id": 2, "kind": "line", "shape": 4, "points": [0, 0, 1, 1]},
        {"table": {"cells": [["a", {"kind": "picture"}]]}}], "current": 1})");
    ASSERT_NE(d, nullptr);
    // References and the box list are copied out first: after the drop, d and its boxes may no
    // longer be read.
    xtdocref ref = d->ref;
    xtholder docholder = d->holder, boxholder = boxat(*d, 0).holders[0];
    std::vector<xtboxref> boxes = d->boxes;
    xtstoryref story = boxat(*d, 0).story;
    // One shape is live, the points of the line with shape 4. The count has to be back at 0 after
    // the drop.
    ASSERT_EQ(host::liveshapes(), 1);
    host::dropdocument(ref);
    EXPECT_EQ(host::finddocument(ref), nullptr);
    for (xtboxref b : boxes)
        EXPECT_EQ(host::findbox(b), nullptr) << b;
    EXPECT_EQ(host::findstory(story), nullptr);
    EXPECT_FALSE(host::holderexists(docholder));
    EXPECT_FALSE(host::holderexists(boxholder));
    EXPECT_EQ(host::liveshapes(), 0);
    // Dropping the current document leaves none current. The older document that is still there
    // does not step in.
    EXPECT_EQ(host::curdocument(), nullptr);
    EXPECT_EQ(host::curbox(), nullptr);
    // Compared by address: the surviving box is the same object, so pointers into other documents
    // hold across a drop.
    EXPECT_EQ(host::findbox(kept.ref), &kept) << "other documents stay";
    EXPECT_EQ(host::findstory(kept.story)->text(), u"keep");
}

// ---- bad documents ----

TEST_F(DocFile, EveryKindOfFaultGivesItsMessage)
{
    // One row of the table below: a document with a fault and the message it has to give.
    struct badcase {
        // Meant to hold one fault each. The loader reports a single message, so with two faults
        // the row would depend on the order of its checks.
        const char* json;
        // The whole message, except for rows that begin with "bad JSON": there the JSON parser's
        // own wording follows, so only the start is given.
        const char* error;
    };
    // Messages begin with a JSON Pointer to the culprit, where a slash inside a key is written ~1:
    // key "a/b" gives a~1b. Limits include what a table adds: two tables of 1000 * 100 cells each
    // pass the limit of 100000 cells, but 200000 cells and the 2 table boxes exceed 200000 boxes.
    // Facing pages again count as spreads: 3 pages make 2.
    const badcase cases[] = {
        // not JSON, or not the right JSON
        {"", "bad JSON: parse error at line 1, column 1: "},
        {"{\"boxes\": [}", "bad JSON: parse error at line 1, column 12: "},
        {"[]", "/: expected an object"},
        {R"({"boxes": {}})", "/boxes: expected an array"},
        {R"({"facing": 1})", "/facing: expected true or false"},
        {R"({"boxes": [{"text": 5}]})",
         "/boxes/0/text: expected a string or an array of text units"},
        {R"({"boxes": [{"bounds": [1, 2, "3", 4]}]})", "/boxes/0/bounds/2: expected a number"},
        {R"({"boxes": [{"page": 1.5}]})", "/boxes/0/page: expected an integer"},
        {R"({"boxs": []})", "/boxs: unknown key"},
        {R"({"boxes": [{"story": {"runs": [{"text": "a", "atrs": {}}]}}]})",
         "/boxes/0/story/runs/0/atrs: unknown key"},
        {R"({"boxes": [{"data": {"a/b": "00"}}]})",
         "/boxes/0/data/a~1b: expected 4 characters or 0x and 8 hex digits"},
        {R"({"boxes": [{"story": {"links": [{"start": 0, "end": 0}]}}]})",
         "/boxes/0/story/links/0/id: missing"},
        // unknown kinds
        {R"({"boxes": [{"kind": "circle"}]})", "/boxes/0/kind: unknown box kind \"circle\""},
        {R"({"hyperlinks": [{"kind": "mail", "name": "x"}]})",
         "/hyperlinks/0/kind: unknown hyperlink kind \"mail\""},
        {R"({"boxes": [{"story": {"runs": [{"text": "a", "box": 1}]}}]})",
         "/boxes/0/story/runs/0: a run is one of text, hidden, box or anchor"},
        {R"({"boxes": [{"kind": "picture", "text": "x"}]})",
         "/boxes/0/text: only a text box has a story"},
        {R"({"boxes": [{"kind": "line", "table": {}}]})",
         "/boxes/0/table: only a table has a table"},
        {R"({"boxes": [{"kind": "picture", "columns": 2}]})",
         "/boxes/0/columns: not a field of a picture box"},
        {R"({"boxes": [{"table": {"cells": [[{"kind": "line"}]]}}]})",
         "/boxes/0/table/cells/0/0/kind: a cell is a text or a picture cell"},
        // spreads: only beside a spread there is, only on the pasteboard
        {R"({"pages": 2, "boxes": [{"page": 0, "spread": 3}]})",
         "/boxes/0/spread: no spread 3: the document has 2"},
        {R"({"facing": true, "pages": 3, "boxes": [{"page": 0, "spread": 3}]})",
         "/boxes/0/spread: no spread 3: the document has 2"},
        {R"({"pages": 0, "boxes": [{"spread": 2}]})",
         "/boxes/0/spread: no spread 2: the document has 1"},
        {R"({"boxes": [{"spread": 1}]})",
         "/boxes/0/spread: only a box on the pasteboard (page 0) lies beside a spread"},
        {R"({"boxes": [{"page": 0, "spread": 0}]})",
         "/boxes/0/spread: 0 is out of range (1 to 2147483647)"},
        {R"({"boxes": [{"page": 0, "spread": "2"}]})", "/boxes/0/spread: expected an integer"},
        // values out of range
        {R"({"boxes": [{"story": {"runs": [{"text": "a", "attrs": {"font": 40000}}]}}]})",
         "/boxes/0/story/runs/0/attrs/font: 40000 is out of range (-32768 to 32767)"},
        {R"({"boxes": [{"story": {"runs": [{"text": "a", "attrs": {"size": 40000}}]}}]})",
         "/boxes/0/story/runs/0/attrs/size: 40000 is out of range (-32768 to 32767.99998)"},
        {R"({"boxes": [{"name": "a name of more than twenty units"}]})",
         "/boxes/0/name: a box name has at most 20 units"},
        {R"({"boxes": [{"boxdata": "0102"}]})", "/boxes/0/boxdata: needs 36 bytes, has 2"},
        {R"({"boxes": [{"record": "00"}]})", "/boxes/0/record: needs 538 bytes, has 1"},
        {R"({"data": {"dPIA": "0g"}})", "/data/dPIA: not a hex digit at 1"},
        {R"({"data": {"dPIA": "012"}})", "/data/dPIA: hex digits come in pairs"},
        {R"({"pages": 2000000000})", "/pages: 2000000000 is out of range (0 to 100000)"},
        {R"({"boxes": [{"table": {"rows": 1000, "columns": 1000}}]})",
         "/boxes/0/table: a table has at most 100000 cells"},
        {R"({"boxes": [{"table": {"rows": 1000, "columns": 100}},
                       {"table": {"rows": 1000, "columns": 100}}]})",
         "/boxes/1/table: a document has at most 200000 boxes, table cells included"},
        {R"({"boxes": [{"table": {"columns": 1, "cells": [["a", "b"]]}}]})",
         "/boxes/0/table/cells: more cells in a row than the table has columns (1)"},
        {R"({"boxes": [{"table": {"widths": [1, 2]}}]})",
         "/boxes/0/table/widths: more widths than the table has (1)"},
        {R"({"boxes": [{"story": {"runs": ["a\rb"], "paras": [{}, {}, {}]}}]})",
         "/boxes/0/story/paras: the story has 2 paragraphs"},
        {R"({"boxes": [{"story": {"runs": ["abc"], "links": [{"start": 1, "end": 9, "id": 1}]}}]})",
         "/boxes/0/story/links/0/end: 9 is out of range (0 to 3)"},
        {R"({"boxes": [{"story": {"runs": ["abc"], "selection": [2, 1]}}]})",
         "/boxes/0/story/selection/1: the end comes before the start"},
        {R"({"boxes": [{"shape": 10, "bounds": [0, 0, 1, 1]}]})",
         "/boxes/0/bounds: a free shape has points, no bounds"},
        {R"({"boxes": [{"points": [0, 0]}]})",
         "/boxes/0/points: only a free shape (3, 4, 10, 11) has points"},
        {R"({"boxes": [{"table": {"cells": [[{"merge": [2, 1]}]]}}]})",
         "/boxes/0/table/cells/0/0/merge: the merge leaves the table"},
        {R"({"boxes": [{"table": {"cells": [[{"merge": [2, 1]}, {"merge": [1, 1]}]]}}]})",
         "/boxes/0/table/cells/0/1/merge: the merge overlaps another"},
        // references that lead nowhere
        {R"({"boxes": [{"story": {"runs": [{"box": 4}]}}]})",
         "/boxes/0/story/runs/0/box: no box with id 4"},
        {R"({"boxes": [{"next": 2}]})", "/boxes/0/next: no box with id 2"},
        {R"({"boxes": [{"text": "a"}], "current": 3})", "/current: no box with id 3"},
        {R"({"pages": [3, 4]})", "/pages/1: no master 4"},
        {R"({"masters": [], "pages": [{}]})", "/pages/0: no master 3"},
        {R"({"boxes": [{"page": 2}]})", "/boxes/0/page: 2 is out of range (0 to 1)"},
        {R"({"boxes": [{"story": {"runs": [{"text": "a", "attrs": {"color": 2}}]}}]})",
         "/boxes/0/story/runs/0/attrs/color: no colour 2"},
        {R"({"boxes": [{"story": {"runs": [{"text": "a", "attrs": {"font": 3}}]}}]})",
         "/boxes/0/story/runs/0/attrs/font: no font 3"},
        {R"({"boxes": [{"story": {"runs": [{"text": "a", "attrs": {"style": 1}}]}}]})",
         "/boxes/0/story/runs/0/attrs/style: no character style sheet 1"},
        {R"({"parasheets": [{"name": "P", "next": 7}]})",
         "/parasheets/0/next: no paragraph style sheet 7"},
        {R"({"boxes": [{"story": {"paras": [{"hj": 1}]}}]})",
         "/boxes/0/story/paras/0/hj: no H&J 1"},
        {R"({"boxes": [{"hyperlink": 1}]})", "/boxes/0/hyperlink: no hyperlink 1"},
        // what cannot be
        {R"({"boxes": [{"id": 1}, {"id": 1}]})", "/boxes/1/id: box id 1 is taken (/boxes/0)"},
        {R"({"colors": ["red", "Red"]})", "/colors: two colours are named \"Red\""},
        {R"({"colors": [{"id": 9, "name": "a"}, {"id": 9, "name": "b"}]})",
         "/colors/1/id: colour 9 is given twice"},
        {R"({"boxes": [{"id": 1, "story": {"runs": [{"box": 2}]}}, {"id": 2},
                       {"story": {"runs": [{"box": 2}]}}]})",
         "/boxes/2/story/runs/0/box: box 2 is anchored twice (/boxes/0/story/runs/0/box)"},
        {R"({"boxes": [{"id": 1, "story": {"runs": [{"box": 1}]}}]})",
         "/boxes/0/story/runs/0/box: a box cannot be anchored in its own story"},
        {R"({"boxes": [{"id": 1, "story": {"runs": [{"box": 2}]}},
                       {"id": 2, "story": {"runs": [{"box": 1}]}}]})",
         "/boxes/0/story/runs/0/box: the boxes hold each other in a loop"},
        {R"({"boxes": [{"id": 1, "story": {"runs": [{"box": 2}]}},
                       {"id": 2, "table": {"cells": [[{"story": {"runs": [{"box": 1}]}}]]}}]})",
         "/boxes/0/story/runs/0/box: the boxes hold each other in a loop"},
        {R"({"boxes": [{"table": {"cells": [[{"id": 5}]]}}, {"story": {"runs": [{"box": 5}]}}]})",
         "/boxes/1/story/runs/0/box: a table cell cannot be anchored"},
        {R"({"boxes": [{"id": 1, "next": 2}, {"id": 2, "next": 1}]})",
         "/boxes/0/next: the chain loops"},
        {R"({"boxes": [{"id": 1, "next": 2}, {"id": 2, "text": "own"}]})",
         "/boxes/0/next: box 2 follows in a chain, so it has no story of its own"},
        {R"({"boxes": [{"id": 1, "next": 3}, {"id": 2, "next": 3}, {"id": 3}]})",
         "/boxes/1/next: box 3 follows two boxes"},
        {R"({"boxes": [{"id": 1, "next": 2}, {"id": 2, "kind": "picture"}]})",
         "/boxes/0/next: a chain links text boxes with stories, not cells"},
        // the model chains no box with a cell kind, so the check may not pass one
        {R"({"boxes": [{"id": 1, "cellkind": 1, "next": 2}, {"id": 2}]})",
         "/boxes/0/next: a chain links text boxes with stories, not cells"},
        {R"({"boxes": [{"id": 1, "next": 2}, {"id": 2, "cellkind": 2}]})",
         "/boxes/0/next: a chain links text boxes with stories, not cells"},
        // half a unit below the lowest 16.16 value would round past it
        {R"({"boxes": [{"rotation": -32768.0000076293945}]})",
         "/boxes/0/rotation: -32768.000007629395 is out of range (-32768 to 32767.99998)"},
    };
    // a document that is current before, and stays so
    host::document& before = host::newdocument();
    host::box& keep = host::addtextbox(before, u"keep");
    for (const badcase& c : cases) {
        // Names the document in each failure. The checks below are all EXPECT, so one wrong row
        // does not keep the later ones from running.
        SCOPED_TRACE(c.json);
        host::docload r = host::loadtext(c.json);
        EXPECT_EQ(r.doc, nullptr);
        // rfind with position 0 looks only at the start of the string, which makes it a "starts
        // with" test.
        if (std::string(c.error).rfind("bad JSON", 0) == 0)
            EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
        else
            EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line";
        // Checked after each row, so a load that touches the current document or box before it
        // fails is tied to the document that did it.
        EXPECT_EQ(host::curdocument(), &before);
        EXPECT_EQ(host::curbox(), &keep);
        EXPECT_EQ(host::finddocument(before.ref + 1), nullptr) << "no document was made";
    }
}

TEST_F(DocFile, HostileInputMeetsAnErrorNotACrash)
{
    // Nesting this deep exhausts the stack of a reader that calls itself for each level. The array
    // and the object form are both tried, as they can take different paths through a parser.
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    std::string deepobj;
    for (int i = 0; i < 50000; ++i)
        deepobj += "{\"a\":";
    deepobj += "1" + std::string(50000, '}');
    // The explicit length is needed: built from the literal alone, the string would end at the
    // zero byte. The 28 counts all characters including that zero, so it changes with the literal.
    std::string nul("{\"boxes\": [{\"text\": \"a\0b\"}]}", 28);
    // Each input hits an edge: half a UTF-8 sequence, a number too large for a double, one far too
    // large for fixed point, the largest unsigned 64-bit id, a text unit one past 65535, a table
    // with no rows and a negative page count.
    const std::string inputs[] = {
        deep,
        deepobj,
        nul,
        std::string("{\"boxes\": [{\"text\": \"\xC3\"}]}"),
        R"({"boxes": [{"story": {"runs": [{"hidden": 1e400}]}}]})",
        R"({"boxes": [{"bounds": [1e308, 0, 0, 0]}]})",
        R"({"boxes": [{"id": 18446744073709551615}]})",
        R"({"boxes": [{"story": {"runs": [{"text": [65536]}]}}]})",
        R"({"boxes": [{"table": {"rows": 0}}]})",
        R"({"pages": -1})",
    };
    for (const std::string& in : inputs) {
        // Cut to 60 characters, since the nested inputs run to hundreds of thousands.
        SCOPED_TRACE(in.substr(0, 60));
        host::docload r = host::loadtext(in);
        EXPECT_EQ(r.doc, nullptr);
        // Only the presence of a message is checked here; the exact wording is the business of the
        // table test above.
        EXPECT_FALSE(r.error.empty());
    }
    // the lowest 16.16 value itself is taken
    host::document* low = loadok(R"({"boxes": [{"rotation": -32768}]})");
    ASSERT_NE(low, nullptr);
    // -32768 * 65536 is exactly the smallest 32-bit integer, so the lower limit belongs to the
    // range.
    EXPECT_EQ(boxfield<int32>(boxat(*low, 0).record.data(), boxlay::rotation), INT32_MIN);

    // a story as its text units keeps what no string can carry
    host::document* d = loadok(R"({"boxes": [{"story": {"runs": [[97, 55296, 98]]}}]})");
    ASSERT_NE(d, nullptr);
    // 55296 is 0xD800, a surrogate without its partner. The literal is split because b is a hex
    // digit and would join the escape.
    EXPECT_EQ(host::findstory(boxat(*d, 0).story)->text(), std::u16string(u"a\xD800" u"b"));
}

// ---- files ----

class DocFileOnDisk : public DocFile {
protected:
    // A new folder for each test, so entries() counts only what that test put there.
    fs::path dir;
    void SetUp() override
    {
        DocFile::SetUp();
        // An array and not a pointer to the literal: mkdtemp writes the real name over the six X
        // characters.
        char tmpl[] = "/tmp/docfiletest.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        // Runs for failed tests too, so a failure that was ordered but not used up cannot reach
        // the next test.
        host::failsaves(0);
        std::error_code ec;
        // The overload with an error code does not throw, so a clean-up problem cannot hide the
        // result of the test.
        fs::remove_all(dir, ec);
        DocFile::TearDown();
    }
    // Counts the direct entries, folders included, and does not look inside them. The tests use it
    // to see that a save leaves no temporary file.
    size_t entries() const
    {
        size_t n = 0;
        for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it)
            ++n;
        return n;
    }
};

TEST_F(DocFileOnDisk, SaveThenLoad)
{
    host::document* d = loadok(R"({"boxes": [{"text": "on disk"}]})");
    ASSERT_NE(d, nullptr);
    std::string path = (dir / "doc.json").string();
    std::string error;
    ASSERT_TRUE(host::save(*d, path, &error)) << error;
    // The file holds exactly the text that savetext() gives, with nothing added around it.
    EXPECT_EQ(readfile(path), host::savetext(*d));
    EXPECT_EQ(entries(), 1u) << "no temporary file is left";
    host::docload r = host::load(path);
    ASSERT_NE(r.doc, nullptr) << r.error;
    EXPECT_EQ(differences(*d, *r.doc), "");

    host::docload missing = host::load((dir / "none.json").string());
    EXPECT_EQ(missing.doc, nullptr);
    // The end of the message is the system's text for the error, here for a path that does not
    // exist.
    EXPECT_EQ(missing.error,
              "cannot read " + (dir / "none.json").string() + ": No such file or directory");
    // a folder opens but cannot be read: an error, never an exception
    host::docload folder = host::load(dir.string());
    EXPECT_EQ(folder.doc, nullptr);
    EXPECT_EQ(folder.error, "cannot read " + dir.string() + ": Is a directory");
}

TEST_F(DocFileOnDisk, FailedSavesKeepTheOldFile)
{
    host::document* d = loadok(R"({"boxes": [{"text": "new"}]})");
    ASSERT_NE(d, nullptr);
    std::string path = (dir / "doc.json").string();
    {
        // The inner block closes the stream, so the old contents are on disk before the first save
        // is tried.
        std::ofstream old(path);
        old << "old contents";
    }
    ::chmod(path.c_str(), 0640);

    // the write fails (a full disk): the old file stays, the temporary goes
    host::failsaves(1);
    std::string error;
    EXPECT_FALSE(host::save(*d, path, &error));
    EXPECT_EQ(error, "cannot write " + path + ": No space left on device");
    EXPECT_EQ(readfile(path), "old contents");
    // Just the old file: the temporary of the failed save has been removed.
    EXPECT_EQ(entries(), 1u);

    // the rename fails: a folder stands at the path
    std::string folder = (dir / "taken").string();
    fs::create_directory(folder);
    fs::path inside = fs::path(folder) / "keep";
    // The stream is a temporary, closed at the end of the statement, so the file is written before
    // the save. It is there to show that the folder was not emptied to make room.
    std::ofstream(inside.string()) << "x";
    EXPECT_FALSE(host::save(*d, folder, &error));
    // Only the part up to the reason is compared, as the reason itself comes from the system.
    EXPECT_NE(error.find("cannot write " + folder + ": "), std::string::npos);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::exists(inside));
    // These are doc.json and the folder; the file inside the folder is not counted. A third entry
    // would be a temporary left by the failed rename.
    EXPECT_EQ(entries(), 2u);

    // no folder to write in
    EXPECT_FALSE(host::save(*d, (dir / "none" / "doc.json").string(), &error));
    EXPECT_EQ(error, "cannot write " + (dir / "none" / "doc.json").string() +
                         ": No such file or directory");

    // a reset switches the failing saves off
    host::failsaves(2);
    // The reset also clears the model, which is why the document is loaded again before the next
    // save. Had the ordered failures outlived it, that save would fail.
    host::reset();
    d = loadok(R"({"boxes": [{"text": "new"}]})");
    ASSERT_NE(d, nullptr);

    // and the next save goes through, keeping the file's permissions
    ASSERT_TRUE(host::save(*d, path, &error)) << error;
    EXPECT_EQ(readfile(path), host::savetext(*d));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions. The save puts a new file in
    // place of the old one, so 0640 is found here only if the old file's mode was carried over.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
