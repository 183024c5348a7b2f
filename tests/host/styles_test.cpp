// Tests of the host style-sheet service in each face: sheets by id and by
// index of a kind, their records (names in the face's form, attributes,
// tab handles the host owns), H&Js by index, and refusals.

#include <cstring>

#include "host/model/document.h"
#include "hosttest.h"
#include "xtapi/xtmemory.h"
#include "xtapi/xtstyles.h"

// Checks that the style-sheet service gives one document's sheets correctly through three versions
// of its function table. The fixture adds two character sheets, two paragraph sheets and an H&J to
// a new document. A template on the face number then fetches that face's table, takes the
// document's sheet list and reads the same sheets through it. Expected answers differ by face, so
// the template picks them at compile time or from the face number. A last test switches on a
// failure in the styles group and compares how two faces report it.
class HostStyles : public HostFixture {
protected:
    host::document* doc = nullptr;
    const std::u16string longname = std::u16string(70, u'L');

    void SetUp() override
    {
        HostFixture::SetUp();
        doc = &host::newdocument();
        host::charsheetdef emph;
        emph.id = 40;
        emph.name = u"Emphas\u00E9 \u03A9";
        emph.basedon = 0;
        emph.attrs.font = 3;
        emph.attrs.size = 14 << 16;
        emph.attrs.colorid = 5;
        emph.attrs.styleid = 40;
        ASSERT_EQ(host::addcharsheet(*doc, emph), 40);
        // An id of -1 lets the host choose, and it gives 41, one past the 40 just added.
        ASSERT_EQ(host::addcharsheet(*doc, {-1, longname, -1, {}}), 41);
        // Id 40 is in use, so the sheet is refused with -1 and the list keeps its length; index 3
        // is expected to be missing later.
        ASSERT_EQ(host::addcharsheet(*doc, {40, u"Taken", -1, {}}), -1);

        host::parasheetdef body;
        body.id = 12;
        body.name = u"Body";
        body.cattrs.size = 10 << 16;
        body.pattrs.leading = 14 << 16;
        body.pattrs.handjset = 9;
        // The fields run alignment, alignment character, first fill, second fill, position. The
        // second tab fills all five with distinct values, so a swap in a face's conversion would
        // show.
        body.pattrs.tabs = {{1, 0, u'.', 0, 36 << 16}, {3, u',', u'\u2022', u'-', 72 << 16}};
        ASSERT_EQ(host::addparasheet(*doc, body), 12);
        host::parasheetdef none;
        none.name = u"No Tabs";
        // This is a state of its own: it comes back as a marker word, not just as a count of zero.
        none.pattrs.notabs = true;
        ASSERT_EQ(host::addparasheet(*doc, none), 13);
        ASSERT_EQ(host::addhj(*doc, {9, u"Tight"}), 9);
    }
};

template <int H>
static void checkface(const host::document& doc, const std::u16string& longname)
{
    SCOPED_TRACE(testing::Message() << "face " << H);
    using F = xtface<H>;
    xtstylesvc<H> s = hosttable<xtstylesvc<H>>(H, xtif_styles);
    xtmemsvc m = hosttable<xtmemsvc>(H, xtif_memory);
    // Face 6 answers the by-id getters with 1 for found and 0 for missing; faces 7 and 8 give 0
    // and -43. The calls by index use 0 and -43 in each face.
    const int32 found = H == 6 ? 1 : 0, missing = H == 6 ? 0 : -43;
    xtlistref l = 0;
    ASSERT_EQ(s.sheetlist(doc.ref, &l), 0);
    EXPECT_NE(l, 0);
    EXPECT_EQ(s.sheetlist(doc.ref + 100, &l), -43);
    // Fetched again because the refused call was handed the same variable.
    ASSERT_EQ(s.sheetlist(doc.ref, &l), 0);

    // by index of a kind
    struct indexcase { int32 kind, index, result, id; };
    // Index 0 of each kind is a sheet with id 0 that the fixture did not add; the added ones
    // follow in order. An id of -7 means the refused call left the output alone.
    static const indexcase indexes[] = {
        {sheetkind_char, 0, 0, 0},   {sheetkind_char, 1, 0, 40}, {sheetkind_char, 2, 0, 41},
        {sheetkind_char, 3, -43, -7}, {sheetkind_char, -1, -43, -7},
        {sheetkind_para, 0, 0, 0},   {sheetkind_para, 1, 0, 12}, {sheetkind_para, 2, 0, 13},
        {sheetkind_para, 3, -43, -7},
        {sheetkind_hj, 0, 0, 0},     {sheetkind_hj, 1, 0, 9},    {sheetkind_hj, 2, -43, -7},
        {3, 0, -43, -7},
    };
    for (const indexcase& c : indexes) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " index " << c.index);
        int32 id = -7;
        EXPECT_EQ(s.sheetidat(l, c.kind, c.index, &id), c.result);
        EXPECT_EQ(id, c.id);
    }

    // character sheets by id
    typename F::charsheet cs;
    // The fill makes a field or reserved byte that the host fails to write stand out.
    std::memset(&cs, 0xEE, sizeof cs);
    ASSERT_EQ(s.getcharsheet(l, 40, &cs), found);
    EXPECT_EQ(cs.attrs.font, 3);
    EXPECT_EQ(cs.attrs.size, 14 << 16);
    EXPECT_EQ(cs.attrs.colorid, 5);
    EXPECT_EQ(cs.attrs.hscale, 0x10000);
    if constexpr (H == 8) {
        // Seven letters, a space and the omega make 9 units.
        EXPECT_EQ(cs.namelen, 9);
        EXPECT_EQ(std::u16string(cs.name), u"Emphas\u00E9 \u03A9");
        EXPECT_EQ(cs.basedon, 0);
        EXPECT_EQ(cs.res130[0] | cs.res130[1], 0) << "reserved bytes are zero";
    } else {
        // The older faces give one byte a character: the accented e is 0xE9, and the omega has no
        // byte and becomes a question mark.
        EXPECT_STREQ(cs.name, "Emphas\xE9 ?");
        if constexpr (H == 7) {
            EXPECT_EQ(cs.basedon, 0);
        }
    }
    ASSERT_EQ(s.getcharsheet(l, 41, &cs), found);
    if constexpr (H == 8) {
        // The 70-unit name is cut to 63, with a closing zero after it, which the string
        // constructor relies on.
        EXPECT_EQ(cs.namelen, 63);
        EXPECT_EQ(std::u16string(cs.name), longname.substr(0, 63));
    } else {
        EXPECT_EQ(std::string(cs.name), std::string(63, 'L'));
    }
    // Filled again so that the byte check below speaks only for the four missing lookups.
    std::memset(&cs, 0xEE, sizeof cs);
    EXPECT_EQ(s.getcharsheet(l, 12, &cs), missing); // a paragraph sheet's id
    EXPECT_EQ(s.getcharsheet(l, -1, &cs), missing);
    EXPECT_EQ(s.getcharsheet(l, -2, &cs), missing);
    EXPECT_EQ(s.getcharsheet(l + 1000, 40, &cs), missing);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&cs)[0], 0xEE) << "a missing sheet writes nothing";
    // A null record is accepted, so a caller can ask just whether a sheet exists.
    EXPECT_EQ(s.getcharsheet(l, 40, nullptr), found);

    // paragraph sheets: the host's tab handle, the same at every call
    typename F::parasheet ps;
    ASSERT_EQ(s.getparasheet(l, 12, &ps), found);
    EXPECT_EQ(ps.cattrs.size, 10 << 16);
    EXPECT_EQ(ps.pattrs.leading, 14 << 16);
    EXPECT_EQ(ps.pattrs.handjset, 9);
    EXPECT_EQ(ps.pattrs.tabs.word, 0);
    ASSERT_EQ(ps.pattrs.tabs.count, 2);
    // Kept for comparison with a second read. It is the host's handle, so it is not disposed here.
    xthandle tabs = ps.pattrs.tabs.tabs;
    ASSERT_NE(tabs, 0u);
    ASSERT_EQ(m.gethandlesize(tabs), int32(2 * sizeof(typename F::tabentry)));
    auto* t = static_cast<const typename F::tabentry*>(m.handleaddr(tabs));
    EXPECT_EQ(t[0].align, 1);
    EXPECT_EQ(t[0].position, 36 << 16);
    EXPECT_EQ(t[1].align, 3);
    EXPECT_EQ(t[1].position, 72 << 16);
    if constexpr (H == 8) {
        EXPECT_EQ(t[0].fill1, u'.');
        EXPECT_EQ(t[0].fill2, 0);
        EXPECT_EQ(t[1].alignchar, int32(u','));
        EXPECT_EQ(t[1].fill1, 0x2022);
        EXPECT_EQ(t[1].fill2, u'-');
    } else {
        // The older faces pack both fills into one word, the first in the high byte: a full stop
        // and no second fill give 0x2E00.
        EXPECT_EQ(t[0].fillchars, '.' << 8);
        EXPECT_EQ(t[1].alignchar, ',');
        EXPECT_EQ(t[1].fillchars, 0x95 << 8 | '-'); // the bullet is byte 0x95
    }
    typename F::parasheet again;
    ASSERT_EQ(s.getparasheet(l, 12, &again), found);
    EXPECT_EQ(again.pattrs.tabs.tabs, tabs);
    ASSERT_EQ(s.getparasheet(l, 13, &ps), found);
    // A sheet marked as having no tabs answers 0x8000 with no handle, where sheet 12 has word 0
    // and two tabs.
    EXPECT_EQ(ps.pattrs.tabs.word, int16(0x8000));
    EXPECT_EQ(ps.pattrs.tabs.count, 0);
    EXPECT_EQ(ps.pattrs.tabs.tabs, 0u);
    // Id 40 exists, but as a character sheet; the lookup goes by kind.
    EXPECT_EQ(s.getparasheet(l, 40, &ps), missing);

    // H&Js by index
    typename F::hjspec hj;
    ASSERT_EQ(s.gethj(l, 1, &hj), 0);
    if constexpr (H == 8) {
        EXPECT_EQ(std::u16string(hj.name, size_t(hj.namelen)), u"Tight");
    } else {
        EXPECT_STREQ(hj.name, "Tight");
    }
    EXPECT_EQ(s.gethj(l, 2, &hj), -43);
    EXPECT_EQ(s.gethj(l, -1, &hj), -43);
}

TEST_F(HostStyles, SheetsByIdAndIndexInEachFace)
{
    checkface<8>(*doc, longname);
    checkface<7>(*doc, longname);
    checkface<6>(*doc, longname);
    // each face has its own tab handle of a sheet; they live until reset
    EXPECT_EQ(host::livehandles(), 3);
}

TEST_F(HostStyles, FaultsAnswerNotFound)
{
    xtstylesvc<8> s8 = hosttable<xtstylesvc<8>>(8, xtif_styles);
    xtstylesvc<6> s6 = hosttable<xtstylesvc<6>>(6, xtif_styles);
    xtlistref l = doc->sheetlist;
    charsheet8 c8;
    charsheet6 c6;
    // With true as the last argument the failure lasts, so both reads below meet it.
    host::failafter(host::group::styles, 0, true);
    EXPECT_EQ(s8.getcharsheet(l, 0, &c8), xtnomem);
    // Face 6 has no error code here: running out of memory looks the same as a missing sheet, 0.
    EXPECT_EQ(s6.getcharsheet(l, 0, &c6), 0);
    // A count of -1 switches the failure off again.
    host::failafter(host::group::styles, -1);
    EXPECT_EQ(s8.getcharsheet(l, 0, &c8), 0);
    EXPECT_EQ(s6.getcharsheet(l, 0, &c6), 1);
    EXPECT_STREQ(c6.name, "Normal");
}
