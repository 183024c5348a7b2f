// Tests of the host's tables through the table service of every face: the
// size, value and grid lines, widths and heights as values and as new
// handles, the cells as boxes with their stories, merges, picture cells,
// the cells' fitting bits in their records, and answers for what is no
// table.

#include <algorithm>
#include <cstring>

#include "host/model/document.h"
#include "hosttest.h"
#include "xtapi/xtbox.h"
#include "xtapi/xtboxrec.h"
#include "xtapi/xtmemory.h"
#include "xtapi/xtpicture.h"
#include "xtapi/xttable.h"

// Checks a host table of three columns and two rows through the table service of faces 8, 7 and 6.
// The fixture starts from a reset host and builds a fresh table for each test. The tests change
// the model through host functions, then read the result back through each face's function table
// and expect the same values. Handles that the service hands out belong to the caller, so two
// tests end by counting live handles. The last test covers references that are no table and a
// failure forced on the whole group.
class HostTables : public HostFixture {
protected:
    host::document* doc = nullptr;
    xtboxref table = 0; // 3 columns, 2 rows

    void SetUp() override
    {
        host::reset();
        doc = &host::newdocument();
        // Rows come before columns here, while tablesize answers columns first. The texts fill the
        // cells row by row.
        table = host::newtable(doc->ref, 2, 3, {u"a1", u"b1", u"c1", u"a2", u"b2", u"c2"});
        ASSERT_NE(table, 0);
    }
};

// A 3 x 2 table: 4 vertical and 3 horizontal lines, 6 cells that are text
// boxes of their own, with the texts row by row.
TEST_F(HostTables, GridAndCellsOfEveryFace)
{
    // Distinct values in the fields, one of them negative, make a swapped or wrongly sized field
    // show.
    gridlinerec line{};
    for (int k = 0; k < 5; ++k)
        line.v[k] = 100 + k;
    line.w[0] = 5;
    line.w[1] = -6;
    line.w[2] = 7;
    // Three columns have four vertical lines, 0 to 3, and two rows have three horizontal ones, 0
    // to 2. The last of each is set and the next index is refused.
    ASSERT_TRUE(host::setgridline(table, true, 3, line));
    EXPECT_FALSE(host::setgridline(table, true, 4, line));
    ASSERT_TRUE(host::setgridline(table, false, 2, line));
    EXPECT_FALSE(host::setgridline(table, false, 3, line));
    ASSERT_TRUE(host::setcolumnwidth(table, 2, 50 * 0x10000));
    ASSERT_TRUE(host::setrowheight(table, 1, 30 * 0x10000));
    EXPECT_FALSE(host::setcolumnwidth(table, 3, 1));

    for (int face : {8, 7, 6}) {
        SCOPED_TRACE(testing::Message() << "face " << face);
        xttablesvc ts = hosttable<xttablesvc>(face, xtif_table);
        xtboxsvc bx = hosttable<xtboxsvc>(face, xtif_box);
        int16 cols = 0, rows = 0;
        ASSERT_EQ(ts.tablesize(table, &cols, &rows), 0);
        EXPECT_EQ(cols, 3);
        EXPECT_EQ(rows, 2);
        int32 value = 0;
        EXPECT_EQ(ts.tablevalue(table, &value), 0);
        EXPECT_NE(value, 0);

        struct linecase {
            int32 vertical, index, result;
            bool set;
        };
        // The set flag marks the two lines changed above; the other valid line must come back as
        // an all-zero record.
        const linecase lines[] = {{1, 0, 0, false}, {1, 3, 0, true},   {1, 4, -43, false},
                                  {0, 2, 0, true},  {0, 3, -43, false}, {1, -1, -43, false}};
        for (const linecase& c : lines) {
            gridlinerec g;
            // The comparison below covers the whole record, so a byte the host leaves unwritten
            // keeps 0xEE and fails it.
            std::memset(&g, 0xEE, sizeof g);
            EXPECT_EQ(ts.gridline(table, c.vertical, c.index, &g), c.result)
                << c.vertical << " " << c.index;
            if (c.result == 0) {
                gridlinerec want = c.set ? line : gridlinerec{};
                EXPECT_EQ(std::memcmp(&g, &want, sizeof g), 0) << c.vertical << " " << c.index;
            }
        }

        xthandle w = 0, h = 0;
        ASSERT_EQ(ts.colwidths(table, &w), 0);
        ASSERT_EQ(ts.rowheights(table, &h), 0);
        std::vector<uint8_t> wb = host::handlebytes(w), hb = host::handlebytes(h);
        // Three widths of 4 bytes make 12, two heights make 8.
        ASSERT_EQ(wb.size(), 12u);
        ASSERT_EQ(hb.size(), 8u);
        // Column 0 keeps its default of 72 in 16.16 fixed point. Offset 8 is column 2 and offset 4
        // in the heights is row 1, the two that were changed.
        EXPECT_EQ(boxfield<int32>(wb.data(), 0), 72 * 0x10000);
        EXPECT_EQ(boxfield<int32>(wb.data(), 8), 50 * 0x10000);
        EXPECT_EQ(boxfield<int32>(hb.data(), 4), 30 * 0x10000);
        xtmemsvc mem = hosttable<xtmemsvc>(face, xtif_memory);
        // The caller owns both handles. Kept, they would add two per face to the live count
        // checked at the end.
        mem.disposehandle(w);
        mem.disposehandle(h);
        int32 one = 0;
        EXPECT_EQ(ts.colwidth(table, 2, &one), 0);
        EXPECT_EQ(one, 50 * 0x10000);
        EXPECT_EQ(ts.rowheight(table, 0, &one), 0);
        // Row 0 was not changed and shows the default height of 24.
        EXPECT_EQ(one, 24 * 0x10000);
        EXPECT_EQ(ts.colwidth(table, 3, &one), -43);
        EXPECT_EQ(ts.rowheight(table, 2, &one), -43);

        // Collects the cells' references to prove that the six cells are six different boxes.
        std::vector<xtboxref> seen;
        static const char16_t* const texts[2][3] = {{u"a1", u"b1", u"c1"}, {u"a2", u"b2", u"c2"}};
        for (int32 r = 0; r < 2; ++r)
            for (int32 c = 0; c < 3; ++c) {
                xtboxref cell = 0;
                ASSERT_EQ(ts.cellbox(table, r, c, &cell), 0);
                EXPECT_EQ(std::find(seen.begin(), seen.end(), cell), seen.end());
                seen.push_back(cell);
                EXPECT_EQ(bx.iscell(cell), 1);
                EXPECT_EQ(bx.istextbox(cell), 1);
                EXPECT_EQ(host::findstory(bx.boxstory(cell))->text(), texts[r][c]);
                // Byte 40 of the box record holds the content kind, at the same offset in each
                // face.
                EXPECT_EQ(host::boxrecordbytes(cell, face)[40], boxcontent_text);
            }
        // Starts at 5 to show that a refused call sets it to 0.
        xtboxref cell = 5;
        EXPECT_EQ(ts.cellbox(table, 2, 0, &cell), -43);
        EXPECT_EQ(cell, 0);
        EXPECT_EQ(ts.cellbox(table, 0, 3, &cell), -43);
        EXPECT_EQ(bx.iscell(table), 0);
    }
    EXPECT_EQ(host::livehandles(), 0);
}

TEST_F(HostTables, MergesGiveOriginExtentsAndCoveredCells)
{
    // The arguments are row, column, cells across, cells down. Two across from column 2 would need
    // column 3, which does not exist.
    EXPECT_FALSE(host::mergetablecells(table, 1, 2, 2, 1)) << "leaves the grid";
    EXPECT_FALSE(host::mergetablecells(table, 0, 0, 0, 1));
    // Joins columns 1 and 2 over rows 0 and 1, four cells in one.
    ASSERT_TRUE(host::mergetablecells(table, 0, 1, 2, 2));
    // Two across from the corner takes in row 0, column 1, which is the origin of the merge just
    // made.
    EXPECT_FALSE(host::mergetablecells(table, 0, 0, 2, 1)) << "meets the merge";
    struct mergecase {
        int32 row, column;
        uint8 origin;
        uint16 across, down;
        uint8 covered;
    };
    // The origin alone carries the 2 by 2 extent. The three cells it covers report 1 by 1 with the
    // covered mark, and column 0 stays plain.
    static const mergecase cases[] = {
        {0, 0, 0, 1, 1, 0}, {0, 1, 1, 2, 2, 0}, {0, 2, 0, 1, 1, 1},
        {1, 0, 0, 1, 1, 0}, {1, 1, 0, 1, 1, 1}, {1, 2, 0, 1, 1, 1},
    };
    for (int face : {8, 7, 6}) {
        xttablesvc ts = hosttable<xttablesvc>(face, xtif_table);
        for (const mergecase& c : cases) {
            SCOPED_TRACE(testing::Message() << "face " << face << " cell " << c.row << ","
                                            << c.column);
            // No expected value is 9, so an output that was not written shows.
            uint8 origin = 9, covered = 9;
            uint16 across = 9, down = 9;
            ASSERT_EQ(ts.cellmerge(table, c.row, c.column, &origin, &across, &down, &covered), 0);
            EXPECT_EQ(origin, c.origin);
            EXPECT_EQ(across, c.across);
            EXPECT_EQ(down, c.down);
            EXPECT_EQ(covered, c.covered);
        }
        uint8 o, cv;
        uint16 a, d;
        EXPECT_EQ(ts.cellmerge(table, 2, 0, &o, &a, &d, &cv), -43);
        // The cell exists, but a null output gets the same -43 as a cell outside the grid.
        EXPECT_EQ(ts.cellmerge(table, 0, 0, nullptr, &a, &d, &cv), -43);
    }
}

// A picture cell is a picture box of the table; a cell's fitting bits
// stand in bits 9-10 of its record's size word, the low byte (flags A)
// untouched.
TEST_F(HostTables, PictureCellsAndFittingBits)
{
    xtboxref pic = host::setcellpicture(table, 1, 0);
    ASSERT_NE(pic, 0);
    EXPECT_EQ(pic, host::tablecellbox(table, 1, 0));
    host::boxpicture p;
    p.present = true;
    p.kind = 1;
    ASSERT_TRUE(host::setpicture(pic, p));

    xtboxref cell = host::tablecellbox(table, 0, 2);
    // Written straight into the model's record, to give the size word a known low byte that the
    // fitting calls must keep.
    host::findbox(cell)->record[size_t(xtboxlayout<8>::flagsa)] = 0x15;
    // Two bits hold 0 to 3, so 4 is refused.
    EXPECT_FALSE(host::setcellfit(cell, 4));
    ASSERT_TRUE(host::setcellfit(cell, 3));
    // Setting 2 after 3 shows that the old bits are cleared; merely adding them would leave 3.
    ASSERT_TRUE(host::setcellfit(cell, 2));
    for (int face : {8, 7, 6}) {
        SCOPED_TRACE(face);
        EXPECT_EQ(host::boxrecordbytes(pic, face)[40], boxcontent_picture);
        EXPECT_EQ(hosttable<xtboxsvc>(face, xtif_box).iscell(pic), 1);
        uint16 word = boxfield<uint16>(host::boxrecordbytes(cell, face).data(), 4);
        // 2 shifted left by 9 is 0x0400, and with the low byte 0x15 it makes 0x0415.
        EXPECT_EQ(word, 0x0415);
    }
    xtpicinfo info{};
    EXPECT_EQ(hosttable<xtpicsvc<8>>(8, xtif_picture).getpicture(pic, &info), 0);
    EXPECT_EQ(info.state, 1);

    // a cell's free shape goes with the record it had before
    xtboxref shaped = host::tablecellbox(table, 1, 1);
    ASSERT_TRUE(host::setfreeshape(shaped, 10, {0, 0, 1, 1}));
    ASSERT_EQ(host::liveshapes(), 1);
    // The cell keeps its box reference when it turns into a picture cell, though its record is
    // replaced.
    EXPECT_EQ(host::setcellpicture(table, 1, 1), shaped);
    EXPECT_EQ(host::liveshapes(), 0);
}

// What is no table, and failures through the group's switch.
TEST_F(HostTables, NoTableAndFailures)
{
    xtboxref text = host::addtextbox(*doc, u"t").ref;
    xttablesvc ts = hosttable<xttablesvc>(8, xtif_table);
    int16 c = 0, r = 0;
    int32 v = 0;
    gridlinerec g{};
    xthandle h = 7;
    xtboxref b = 0;
    // A box of another kind, zero and 999 get the same refusal.
    for (xtboxref notable : {text, 0, 999}) {
        SCOPED_TRACE(notable);
        EXPECT_EQ(ts.tablesize(notable, &c, &r), -43);
        EXPECT_EQ(ts.tablevalue(notable, &v), -43);
        EXPECT_EQ(ts.gridline(notable, 1, 0, &g), -43);
        EXPECT_EQ(ts.colwidths(notable, &h), -43);
        // h began at 7, so the first round shows that a refused call clears it.
        EXPECT_EQ(h, 0u);
        EXPECT_EQ(ts.rowheights(notable, &h), -43);
        EXPECT_EQ(ts.colwidth(notable, 0, &v), -43);
        EXPECT_EQ(ts.rowheight(notable, 0, &v), -43);
        EXPECT_EQ(ts.cellbox(notable, 0, 0, &b), -43);
    }
    EXPECT_EQ(ts.tablesize(table, nullptr, &r), -43);
    // Zero rows, 1001 columns and an unknown document each give 0, the reference of no table.
    EXPECT_EQ(host::newtable(doc->ref, 0, 3), 0);
    EXPECT_EQ(host::newtable(doc->ref, 2, 1001), 0);
    EXPECT_EQ(host::newtable(-1, 2, 2), 0);

    // Cleared so that the count below covers only the calls made from here on.
    host::clearcalllog();
    host::failafter(host::group::table, 0, true);
    EXPECT_EQ(ts.tablesize(table, &c, &r), xtnomem);
    EXPECT_EQ(ts.tablevalue(table, &v), xtnomem);
    EXPECT_EQ(ts.gridline(table, 1, 0, &g), xtnomem);
    EXPECT_EQ(ts.colwidths(table, &h), xtnomem);
    EXPECT_EQ(ts.rowheights(table, &h), xtnomem);
    EXPECT_EQ(ts.colwidth(table, 0, &v), xtnomem);
    EXPECT_EQ(ts.rowheight(table, 0, &v), xtnomem);
    EXPECT_EQ(ts.cellbox(table, 0, 0, &b), xtnomem);
    uint8 o, cv;
    uint16 a, d;
    EXPECT_EQ(ts.cellmerge(table, 0, 0, &o, &a, &d, &cv), xtnomem);
    // Each of the nine calls above is counted although it failed.
    EXPECT_EQ(host::callcount(host::group::table), 9);
    host::failafter(host::group::table, -1);
    EXPECT_EQ(ts.tablesize(table, &c, &r), 0);
    // Neither the refused nor the failed calls left a handle behind.
    EXPECT_EQ(host::livehandles(), 0);
}
