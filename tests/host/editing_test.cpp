// Tests of the text service's editing entries in each face: insertion with
// and without an attribute record, reading, deletion, one character
// attribute by code, paragraph attributes and tab stops over ranges, the
// run kinds, the story's box and the display updates; face 6's bytes.

#include <cstring>
#include <string>
#include <vector>

#include "host/model/document.h"
#include "hosttest.h"
#include "xtapi/xttext.h"

namespace {

// Each test starts from a text box whose story is the 11 units "Hello world". An override replaces
// the base's SetUp, so it has to call StoryFixture::SetUp itself.
class HostEditing : public StoryFixture {
protected:
    void SetUp() override
    {
        StoryFixture::SetUp();
        maketextbox(u"Hello world");
    }
};

// The face's units of an ASCII text.
template <int H>
std::basic_string<typename xtface<H>::unit> units(const char* s)
{
    std::basic_string<typename xtface<H>::unit> u;
    // The cast to uint8_t keeps a char above 0x7F from being sign-extended where the face's unit
    // is wider than a byte.
    for (; *s; ++s)
        u.push_back(typename xtface<H>::unit(uint8_t(*s)));
    return u;
}

// Runs one script against face H. The steps build on each other: the reads rely on the 20 units
// left by the two insertions, and the deletions on that same text. A failed ASSERT leaves only
// this function, so the caller still goes on to the other faces.
template <int H>
void insertandread(host::story* st, xtstoryref s)
{
    SCOPED_TRACE(testing::Message() << "face " << H);
    // The three faces share one story, so the text is set afresh here.
    st->settext(u"Hello world");
    xttextsvc<H> t = hosttable<xttextsvc<H>>(H, xtif_text);
    // with a record: its attributes and its style id
    xtinsertattrs<H> rec{};
    rec.ca.font = 7;
    rec.ca.face = 1;
    rec.ca.size = 10 << 16;
    rec.ca.hscale = 1 << 16;
    rec.ca.colorid = 5;
    rec.styleid = 3;
    auto big = units<H>("BIG ");
    ASSERT_EQ(t.inserttext(s, 6, big.data(), 4, &rec), 0);
    // without one: the insertion point's (here the unit before: the record's)
    auto more = units<H>("more ");
    ASSERT_EQ(t.inserttext(s, 10, more.data(), 5, nullptr), 0);
    EXPECT_EQ(st->text(), u"Hello BIG more world");
    // The first and last units of both insertions: "BIG " fills 6 to 9 and "more " 10 to 14. Units
    // 5 and 15, checked below, are the old neighbours, which must keep font 0.
    for (int32 p : {6, 9, 10, 14}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(st->charat(p).font, 7);
        EXPECT_EQ(st->charat(p).colorid, 5);
        EXPECT_EQ(st->charat(p).styleid, 3);
    }
    EXPECT_EQ(st->charat(5).font, 0);
    EXPECT_EQ(st->charat(15).font, 0);
    // refusals leave the story alone
    EXPECT_EQ(t.inserttext(s, 99, big.data(), 4, nullptr), -43);
    EXPECT_EQ(t.inserttext(s + 100, 0, big.data(), 4, nullptr), -43);
    EXPECT_EQ(t.inserttext(s, 0, nullptr, 4, nullptr), -43);
    EXPECT_EQ(t.inserttext(s, 0, big.data(), -1, nullptr), -43);
    EXPECT_EQ(t.storylength(s), 20);

    // reading: at most min(count, limit) units, no NUL
    typename xtface<H>::unit buf[32];
    std::memset(buf, 0x55, sizeof buf);
    struct readcase { int32 pos, count, limit, result, got; const char* text; };
    // The story has 20 units. Position 20 is its end and reads nothing without an error, while 21
    // and -1 are refused. Refused reads and a negative count both bring the count back as 0.
    static const readcase reads[] = {
        {0, 5, 100, 0, 5, "Hello"}, {6, 100, 3, 0, 3, "BIG"}, {15, 100, 100, 0, 5, "world"},
        {20, 4, 4, 0, 0, ""},       {21, 4, 4, -43, 0, ""},   {-1, 4, 4, -43, 0, ""},
        {0, -3, 4, 0, 0, ""},
    };
    for (const readcase& c : reads) {
        SCOPED_TRACE(testing::Message() << "read at " << c.pos);
        // The count goes in as the request and comes back as the units read, so each case needs
        // its own copy.
        int32 count = c.count;
        EXPECT_EQ(t.readtext(s, c.pos, &count, buf, c.limit), c.result);
        EXPECT_EQ(count, c.got);
        EXPECT_EQ(std::basic_string<typename xtface<H>::unit>(buf, size_t(count)),
                  units<H>(c.text));
    }

    // deletion: clamped; *failed when nothing went
    int32 failed = -1;
    // The second number is an end, not a length: 6 to 15 takes out the nine units "BIG more ".
    EXPECT_EQ(t.deletetext(s, 6, 15, 0, 1, &failed), 0);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(st->text(), u"Hello world");
    // An empty range is no error: the result is 0 and only the flag tells that nothing was
    // deleted.
    EXPECT_EQ(t.deletetext(s, 8, 8, 0, 1, &failed), 0);
    EXPECT_EQ(failed, 1);
    // The end 500 is cut to the length 11, so just "ld" goes.
    EXPECT_EQ(t.deletetext(s, 9, 500, 0, 1, &failed), 0);
    EXPECT_EQ(st->text(), u"Hello wor");
    EXPECT_EQ(t.deletetext(s + 100, 0, 1, 0, 1, &failed), -43);
    EXPECT_EQ(failed, 1);
}

}  // namespace

TEST_F(HostEditing, InsertReadAndDeleteInEachFace)
{
    insertandread<8>(st, box->story);
    insertandread<7>(st, box->story);
    insertandread<6>(st, box->story);
}

TEST_F(HostEditing, SelectionMovesWithInsertedText)
{
    xttextsvc<8> t = hosttable<xttextsvc<8>>(8, xtif_text);
    st->select(6, 11); // "world"
    // Text put exactly at the selection's start lands before it: 6..11 moves by four to 10..15.
    // Text inside it, or at its end as further down, makes it longer instead.
    ASSERT_EQ(t.inserttext(box->story, 6, u"big ", 4, nullptr), 0);
    EXPECT_EQ(st->selstart(), 10);
    EXPECT_EQ(st->selend(), 15);
    ASSERT_EQ(t.inserttext(box->story, 12, u"-", 1, nullptr), 0);
    EXPECT_EQ(st->selstart(), 10);
    EXPECT_EQ(st->selend(), 16);
    ASSERT_EQ(t.inserttext(box->story, 16, u"!", 1, nullptr), 0); // at the selection's end
    EXPECT_EQ(st->selend(), 17);
    EXPECT_EQ(st->text(), u"Hello big wo-rld!");
}

TEST_F(HostEditing, InsertionRecordKeepsTheCaretsPageKind)
{
    // the page-number kind is no field of the record: it stays as set on the caret
    xttextsvc<8> t = hosttable<xttextsvc<8>>(8, xtif_text);
    st->select(11, 11);
    // With an empty selection this sets the caret's attributes, and the insertion at the same
    // position picks them up.
    ASSERT_EQ(t.setcharattr(box->story, charattr_pagekind, 5), 0);
    xtinsertattrs<8> rec{};
    rec.ca.font = 2;
    rec.ca.size = 12 << 16;
    ASSERT_EQ(t.inserttext(box->story, 11, u"#", 1, &rec), 0);
    EXPECT_EQ(st->charat(11).pagekind, 5);
    EXPECT_EQ(st->charat(11).font, 2);
    EXPECT_EQ(st->insertionattrs().font, 2); // the record became the caret's
}

TEST_F(HostEditing, SetCharAttrOnSelectionAndCaret)
{
    xttextsvc<7> t = hosttable<xttextsvc<7>>(7, xtif_text);
    xtstoryref s = box->story;
    ASSERT_EQ(t.setselection(s, 0, 5), 0);
    ASSERT_EQ(t.setcharattr(s, charattr_face, 1), 0);   // bold on
    // The face value is not simply stored, which would leave 3. Bold is already on, so asking for
    // 1 | 2 takes it off and adds italic: 1 becomes 2.
    ASSERT_EQ(t.setcharattr(s, charattr_face, 1 | 2), 0); // bold to italic
    ASSERT_EQ(t.setcharattr(s, charattr_size, 20 << 16), 0);
    EXPECT_EQ(st->charat(0).face, 2);
    // Unit 4 is the last one in the selection 0..5 and unit 5 the first one outside it.
    EXPECT_EQ(st->charat(4).size, 20 << 16);
    EXPECT_EQ(st->charat(5).face, 0);
    EXPECT_EQ(t.setcharattr(s, 1234, 1), -43);
    EXPECT_EQ(t.setcharattr(s + 9, charattr_font, 1), -43);
    // on the caret: only the insertion attributes, which the next text takes
    ASSERT_EQ(t.setselection(s, 11, 11), 0);
    ASSERT_EQ(t.setcharattr(s, charattr_font, 9), 0);
    // Accepted on a caret, and the font 9 set just before must survive it.
    ASSERT_EQ(t.setcharattr(s, charattr_pending, 0), 0);
    EXPECT_EQ(st->charat(10).font, 0);
    ASSERT_EQ(t.inserttext(s, 11, u"!", 1, nullptr), 0);
    EXPECT_EQ(st->charat(11).font, 9);
}

namespace {

// Paragraph 0 covers units 0 to 3, paragraph 1 units 4 to 7 and paragraph 2 units 8 to 12, each
// return counting with the paragraph it ends. The later steps reuse what the earlier ones applied.
template <int H>
void applyparas(host::story* st, xtstoryref s)
{
    SCOPED_TRACE(testing::Message() << "face " << H);
    st->settext(u"one\rtwo\rthree");
    xttextsvc<H> t = hosttable<xttextsvc<H>>(H, xtif_text);
    typedef typename xtface<H>::tabentry tabentry;
    xtparaapply<H> rec{};
    rec.styleid = 4;
    rec.pa.just = 2;
    rec.pa.leftindent = 9 << 16;
    tabentry tabs[2]{};
    tabs[0].position = 30 << 16;
    tabs[1].position = 60 << 16;
    tabs[1].align = 3;
    // The tab entry's fields differ between the faces. As the type depends on H, the branch not
    // taken is never instantiated and may name fields this face lacks.
    if constexpr (H == 8) {
        tabs[1].alignchar = ',';
        tabs[1].fill1 = '.';
    } else {
        tabs[1].alignchar = 0xE9;       // 8-bit: e acute
        // The fill character sits in the high byte, and is expected back as fill1.
        tabs[1].fillchars = '.' << 8;
    }
    // No count of stops is passed along; the handle's size carries it. Below, a handle of sizeof
    // tabs[0] bytes gives a single stop.
    xthandle h = host::newhandle(tabs, sizeof tabs);
    // [2, 5] touches paragraphs 0 and 1
    ASSERT_EQ(t.applyparaattrs(s, 2, 5, parasel_all, h, &rec), 0);
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        const host::paraformat& p = st->para(n);
        EXPECT_EQ(p.just, 2);
        EXPECT_EQ(p.leftindent, 9 << 16);
        EXPECT_EQ(p.styleid, 4);
        ASSERT_EQ(p.tabs.size(), 2u);
        EXPECT_EQ(p.tabs[1].position, 60 << 16);
        EXPECT_EQ(p.tabs[1].alignchar, H == 8 ? U',' : U'\u00E9');
        EXPECT_EQ(p.tabs[1].fill1, u'.');
    }
    EXPECT_EQ(st->para(2).just, 0);
    // tab stops alone, over the last paragraph
    ASSERT_EQ(t.applyparaattrs(s, 9, 9, parasel_tabs, host::newhandle(tabs, sizeof tabs[0]),
                               nullptr),
              0);
    EXPECT_EQ(st->para(2).tabs.size(), 1u);
    EXPECT_EQ(st->para(2).just, 0);
    // no tabs: handle 0
    ASSERT_EQ(t.applyparaattrs(s, 0, 0, parasel_all, 0, &rec), 0);
    EXPECT_TRUE(st->para(0).tabs.empty());
    // what getparaattrs gives back carries the same stops
    typename xtface<H>::paraattrs out;
    int16 id = 0;
    // Position 5 is in paragraph 1, which still has both stops; only paragraph 0 was cleared.
    ASSERT_EQ(t.getparaattrs(s, 5, 5, &out, &id), 0);
    EXPECT_EQ(id, 4);
    EXPECT_EQ(out.tabs.count, 2);
    // refusals
    EXPECT_EQ(t.applyparaattrs(s, 0, 0, 7, 0, &rec), -43);
    EXPECT_EQ(t.applyparaattrs(s, 0, 0, parasel_all, 0, nullptr), -43);
    EXPECT_EQ(t.applyparaattrs(s, 0, 0, parasel_all, 987654, &rec), -43);
}

}  // namespace

TEST_F(HostEditing, ParagraphAttributesAndTabsOverRanges)
{
    applyparas<8>(st, box->story);
    applyparas<7>(st, box->story);
    applyparas<6>(st, box->story);
}

TEST_F(HostEditing, Face6ExchangesWindowsLatinBytes)
{
    xttextsvc<6> t = hosttable<xttextsvc<6>>(6, xtif_text);
    st->settext(u"\u20AC\u4E2D\U0001F600");
    // the euro has a byte (0x80), the others none: '?' each unit
    unsigned char buf[8] = {};
    int32 count = 8;
    ASSERT_EQ(t.readtext(box->story, 0, &count, buf, 8), 0);
    // Three characters but four units, since U+1F600 is a surrogate pair and each half gives its
    // own '?'.
    ASSERT_EQ(count, 4);
    EXPECT_EQ(buf[0], 0x80);
    EXPECT_EQ(buf[1], '?');
    EXPECT_EQ(buf[2], '?');
    EXPECT_EQ(buf[3], '?');
    const unsigned char in[] = {0xE9, 0x80, 0x9F, 'a'};
    ASSERT_EQ(t.inserttext(box->story, 0, in, 4, nullptr), 0);
    // The way back uses the same code page: 0x80 becomes the euro and 0x9F becomes U+0178, not the
    // control codes of those numbers.
    EXPECT_EQ(st->text(0, 4), u"\u00E9\u20AC\u0178a");
}

TEST_F(HostEditing, RunKindsStoryBoxAndUpdates)
{
    xttextsvc<8> t = hosttable<xttextsvc<8>>(8, xtif_text);
    xtstoryref s = box->story;
    const uint8_t data[] = {1, 2};
    // Each insertion goes right behind the one before, so earlier positions stay put. The item
    // takes three units, one plus its two data bytes, the anchored box three and the anchor one:
    // 11 + 3 + 3 + 1 = 18 units in all.
    ASSERT_EQ(st->insertitem(2, 0x41495022, data, 2), 0); // 2 .. 4
    ASSERT_EQ(st->insertanchored(5, box->ref), 0);         // 5 .. 7
    ASSERT_EQ(st->insertanchor(8, u"#here"), 0);           // 8
    struct kindcase { int32 pos, kind; };
    // Unit 17 is the last one; 18, the story's end, already has no kind.
    static const kindcase kinds[] = {
        {0, runkind_text},    {2, runkind_hidden},   {3, runkind_hiddendata}, {4, runkind_hiddendata},
        {5, runkind_anchored}, {7, runkind_anchored}, {8, runkind_anchor},    {9, runkind_text},
        {17, runkind_text},   {18, runkind_none},   {-1, runkind_none},
    };
    for (const kindcase& c : kinds)
        EXPECT_EQ(t.runkind(s, c.pos), c.kind) << c.pos;
    EXPECT_EQ(t.runkind(s + 5, 0), runkind_none);
    EXPECT_EQ(t.storybox(s), box->ref);
    EXPECT_EQ(t.storybox(s + 5), 0);
    EXPECT_EQ(host::textupdates(), 0);
    EXPECT_EQ(t.updatetext(2), 0);
    EXPECT_EQ(t.updatetext(0), 0);
    EXPECT_EQ(host::textupdates(), 2);
    // The mode of the latest call, 0, and not the 2 passed first.
    EXPECT_EQ(host::lastupdatemode(), 0);
    host::reset();
    EXPECT_EQ(host::textupdates(), 0);
    EXPECT_EQ(host::lastupdatemode(), -1);
}

TEST_F(HostEditing, NewEntriesLogAndFail)
{
    xttextsvc<8> t = hosttable<xttextsvc<8>>(8, xtif_text);
    // Cleared after the setup, so that the log holds just the two calls below.
    host::clearcalllog();
    ASSERT_EQ(t.inserttext(box->story, 0, u"a", 1, nullptr), 0);
    EXPECT_EQ(t.runkind(box->story, 0), runkind_text);
    ASSERT_EQ(host::calllog().size(), 2u);
    EXPECT_STREQ(host::calllog()[0].name, "inserttext");
    EXPECT_STREQ(host::calllog()[1].name, "runkind");
    // A count of 0 lets no further call of the text group through: the very next one fails and
    // must leave the story as it was.
    host::failafter(host::group::text, 0);
    EXPECT_EQ(t.inserttext(box->story, 0, u"b", 1, nullptr), -108);
    EXPECT_EQ(st->text(), u"aHello world");
}
