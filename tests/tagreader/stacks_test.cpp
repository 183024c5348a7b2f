// Tests of the stacks and the action protocol: implicit closes and stray
// ends, formats scoped by nesting levels, the limit of eight tables, pushes
// without memory, the tab-stop handles entries own, and the style look-ups
// by name.
#include <cstring>
#include <functional>
#include <vector>

#include "foundation/hosttext.h"
#include "foundation/owndata.h"
#include "host/host.h"
#include "host/model/document.h"
#include "tagreader/tagtest.h"

namespace {

constexpr xtfixed pt(int32 v)
{
    // The value is in 16.16 fixed point: pt(36) is 36 * 65536 = 2359296. The product is formed in
    // 32 bits, so v must stay between -32768 and 32767.
    return v * 65536;
}

// An action with the error that travelled with it.
struct seen {
    int32 action;
    int32 error;
    bool operator==(const seen&) const = default;
};

std::ostream& operator<<(std::ostream& o, const seen& s)
{
    return o << s.action << "/" << s.error;
}

// Drives the action protocol without a consumer. An action is posted with tagsetaction and stays
// posted until tagact_none acknowledges it; begin clears the start's action this way, through does
// the same for one action, and rest leaves the action now posted in place so that it heads the
// list.
class Stacks : public TagTest {
protected:
    // Starts over the text with tags and acknowledges the start's action,
    // as the consumer's first scan would before any tag is read.
    void begin(std::u16string_view text)
    {
        start(text, tagopt_tags);
        ASSERT_EQ(c->action, tagact_newsource);
        ASSERT_TRUE(tagsetaction(c, tagact_none));
    }
    // Posts an action as a tag handler would and acknowledges it, as the
    // consumer's next scan does.
    void through(int32 code)
    {
        tagsetaction(c, code);
        tagsetaction(c, tagact_none);
    }
    // The rest of the source as the consumer sees it, from the action now
    // posted on.
    std::vector<seen> rest()
    {
        std::vector<seen> v;
        for (const drained& d : drain())
            v.push_back({d.action, d.error});
        return v;
    }
    // A tab spec of two stops in a handle of its own.
    static tabspec twostops()
    {
        tabentry e[2];
        // memset also clears any padding, which matters because the contents of such handles are
        // compared byte by byte.
        std::memset(e, 0, sizeof e);
        e[0].position = pt(36);
        e[1].position = pt(72);
        return {0, 2, host::newhandle(e, int32(sizeof e))};
    }
};

// Each case posts what the tags would have posted, then reads the rest.
struct closecase {
    const char* name;
    // Leaves its last action unacknowledged, so want begins with that action or with the close
    // that had to go before it.
    std::function<void(tagctx*)> setup;
    std::u16string text;
    std::vector<seen> want;
};

TEST_F(Stacks, LevelsCloseImplicitlyInOrder)
{
    auto post = [](tagctx* c, std::initializer_list<int32> codes) {
        // The loop variable is a reference so that its address can be compared with the last
        // element's; a copy would never match, and the final code would be acknowledged too and
        // vanish from the result.
        for (const int32& k : codes) {
            tagsetaction(c, k);
            if (&k != codes.end() - 1)
                tagsetaction(c, tagact_none);
        }
    };
    // Codes 10 and 11 start and end a text box, 24 and 25 a cell; 21 ends a table, 22 starts a
    // row, 3 is text and 32 the end. Levels close from the inside out before the action that
    // forces them. A box or table closed this way carries its own error, a cell carries none, and
    // the end that was really posted comes after them with 0.
    const closecase cases[] = {
        {"a text box never closed",
         [&](tagctx* c) { post(c, {tagact_textboxstart}); }, u"x",
         {{10, 0}, {3, 0}, {11, tagerr_boxclosed}, {32, 0}}},
        {"a table whose last cell stays open",
         [&](tagctx* c) {
             post(c, {tagact_tablestart});
             tagsetaction(c, tagact_none);
             // Content kind 3 makes the cell a text cell. Without it the x would be dropped and
             // the {3, 0} entry would not appear.
             c->box.contentkind = 3;
             post(c, {tagact_cellstart});
         },
         u"x", {{24, 0}, {3, 0}, {25, 0}, {21, tagerr_tableclosed}, {32, 0}}},
        {"a row start inside a cell",
         [&](tagctx* c) {
             post(c, {tagact_tablestart, tagact_cellstart, tagact_rowstart});
         },
         u"", {{25, 0}, {22, 0}, {21, tagerr_tableclosed}, {32, 0}}},
        {"a table end inside a box inside a cell",
         [&](tagctx* c) {
             post(c, {tagact_tablestart, tagact_cellstart, tagact_textboxstart, tagact_tableend});
         },
         u"", {{11, tagerr_boxclosed}, {25, 0}, {21, 0}, {32, 0}}},
        {"a box end closes the table inside it",
         [&](tagctx* c) {
             post(c, {tagact_textboxstart, tagact_tablestart, tagact_cellstart,
                      tagact_textboxend});
         },
         u"", {{25, 0}, {21, tagerr_tableclosed}, {11, 0}, {32, 0}}},
        {"a stray table end closes no box",
         [&](tagctx* c) { post(c, {tagact_textboxstart, tagact_tableend}); }, u"",
         {{21, 0}, {11, tagerr_boxclosed}, {32, 0}}},
        {"a stray cell end closes no table",
         [&](tagctx* c) { post(c, {tagact_tablestart, tagact_cellend}); }, u"",
         {{25, 0}, {21, tagerr_tableclosed}, {32, 0}}},
        {"a stray box end closes no cell",
         [&](tagctx* c) { post(c, {tagact_tablestart, tagact_cellstart, tagact_textboxend}); },
         u"", {{11, 0}, {25, 0}, {21, tagerr_tableclosed}, {32, 0}}},
        {"an error travels behind a deferred action",
         [&](tagctx* c) {
             post(c, {tagact_textboxstart});
             tagsetaction(c, tagact_none);
             // Posting the end with a box open puts the box's end first and holds the end back.
             // The error posted next gets no action of its own: its code replaces tagerr_boxclosed
             // on the waiting box end, and the held end follows with 0.
             tagsetaction(c, tagact_end);
             c->error = tagerr_badarg;
             tagsetaction(c, tagact_error);
         },
         u"", {{11, tagerr_badarg}, {32, 0}}},
    };
    for (const closecase& k : cases) {
        SCOPED_TRACE(k.name);
        begin(k.text);
        k.setup(c);
        EXPECT_EQ(rest(), k.want);
        EXPECT_EQ(c->nesttop, -1);
        EXPECT_EQ(c->attrtop, -1);
        EXPECT_EQ(c->tablelevel, -1);
        tagfree(c);
    }
}

TEST_F(Stacks, AfterTheEndEveryScanAnswersTheEnd)
{
    begin(u"ab");
    std::vector<seen> got = rest();
    ASSERT_EQ(got.back().action, tagact_end);
    for (int32 i = 0; i < 3; ++i) {
        EXPECT_EQ(tagscan(c), tagact_end);
        EXPECT_EQ(c->action, tagact_end);
    }
    EXPECT_FALSE(tagsetaction(c, tagact_none));
}

TEST_F(Stacks, APopRightAfterABoxBeginsIsRefused)
{
    begin(u"<&->x");
    c->ca.size = pt(10);
    // The box start saves the current formats and raises the floor to that entry, so <&-> inside
    // the box cannot take it. The scan reports the refused pop and goes on with x.
    tagsetaction(c, tagact_textboxstart);
    EXPECT_EQ(rest(), (std::vector<seen>{{10, 0}, {1, tagerr_popfloor}, {3, 0},
                                         {11, tagerr_boxclosed}, {32, 0}}));
    EXPECT_EQ(c->ca.size, pt(10));
}

TEST_F(Stacks, PushAndPopThroughTags)
{
    begin(u"<&+>a<&->b<&->");
    c->ca.size = pt(10);
    // The first scan handles the push before it returns "a", so 10 is what gets saved. The 20 set
    // afterwards is replaced when the second scan handles the pop before "b"; the second pop then
    // finds no entry.
    ASSERT_EQ(tagscan(c), tagact_text);
    c->ca.size = pt(20);
    ASSERT_EQ(tagscan(c), tagact_text);
    EXPECT_EQ(c->run[0], 'b');
    EXPECT_EQ(c->ca.size, pt(10));
    EXPECT_EQ(tagscan(c), tagact_error);
    EXPECT_EQ(c->error, tagerr_popfloor);
    EXPECT_EQ(tagscan(c), tagact_end);
}

// Formats pushed inside a box and never popped go when the box ends; the
// formats, tab stops, styles and definitions of the moment it began come
// back, and every duplicated tab handle is released.
TEST_F(Stacks, ALevelScopesFormatsStylesAndDefinitions)
{
    host::document& doc = host::newdocument();
    host::parasheetdef body;
    body.id = 12;
    body.name = u"Body";
    body.pattrs.leading = pt(14);
    body.charstyle = 40;
    ASSERT_EQ(host::addparasheet(doc, body), 12);
    host::charsheetdef emph;
    emph.id = 40;
    emph.name = u"Emph";
    emph.attrs.size = pt(9);
    ASSERT_EQ(host::addcharsheet(doc, emph), 40);
    int32 live = host::livehandles();

    begin(u"");
    c->doc = doc.ref;
    c->tabs = twostops();
    // The bytes are copied out now because the handle itself need not survive the box; afterwards
    // the contents are compared, not the handle.
    std::vector<uint8_t> stops = host::handlebytes(c->tabs.tabs);
    c->ca.size = pt(10);
    c->parastyle = 12;
    c->charstyle = 40;
    c->defstate = 1;
    setsheetname(T(u"Outer").c_str(), &c->defpara);
    c->defpara.pattrs.tabs = twostops();

    through(tagact_textboxstart);
    EXPECT_EQ(c->defstate, 0);
    c->ca.size = pt(11);
    tagattrpush(c);
    c->ca.size = pt(12);
    tabspecrelease(&c->tabs);
    tagattrpush(c);
    c->ca.size = pt(13);
    c->parastyle = 0;
    c->charstyle = 0;
    c->defstate = 2;
    setsheetname(T(u"Inner").c_str(), &c->defpara);
    tabspecrelease(&c->defpara.pattrs.tabs);
    // Entry 0 was made by the box start, 1 and 2 by the two pushes. The box end must drop the
    // upper two and restore from 0.
    EXPECT_EQ(c->attrtop, 2);

    through(tagact_textboxend);
    EXPECT_EQ(c->attrtop, -1);
    EXPECT_EQ(c->attrfloor, -1);
    EXPECT_EQ(c->nesttop, -1);
    EXPECT_EQ(c->ca.size, pt(10));
    ASSERT_EQ(c->tabs.count, 2);
    EXPECT_EQ(host::handlebytes(c->tabs.tabs), stops);
    EXPECT_EQ(c->parastyle, 12);
    EXPECT_EQ(c->charstyle, 40);
    EXPECT_EQ(c->defstate, 1);
    EXPECT_EQ(c->defpara.pattrs.tabs.count, 2);
    parasheet outer{};
    setsheetname(T(u"Outer").c_str(), &outer);
    EXPECT_EQ(std::memcmp(c->defpara.name, outer.name, sizeof outer.name), 0);
    // The restored id 12 is followed into the document once more, and from there to character
    // style 40, whose 9 points replace the sheet's own size.
    EXPECT_EQ(c->scratchpara.pattrs.leading, pt(14)) << "the style is fetched again";
    EXPECT_EQ(c->scratchpara.cattrs.size, pt(9)) << "with its character style's attributes";

    tagfree(c);
    EXPECT_EQ(host::livehandles(), live);
    EXPECT_EQ(host::badmemoryuses(), 0);
}

// Entries left on the stacks own their tab handles until the context goes.
TEST_F(Stacks, UnpoppedEntriesReleaseTheirHandles)
{
    int32 live = host::livehandles();
    begin(u"");
    c->tabs = twostops();
    c->defpara.pattrs.tabs = twostops();
    tagattrpush(c);
    through(tagact_textboxstart);
    through(tagact_tablestart);
    tagattrpush(c);
    through(tagact_cellstart);
    // Starts push on both stacks, tagattrpush only on the attribute stack: three levels fill
    // nesting entries 0 to 2, and with the two extra pushes the attribute stack reaches 4.
    EXPECT_EQ(c->nesttop, 2);
    EXPECT_EQ(c->attrtop, 4);
    tagfree(c);
    EXPECT_EQ(host::livehandles(), live);

    // A start that keeps the state empties the stacks the same way.
    begin(u"");
    c->tabs = twostops();
    through(tagact_textboxstart);
    tagattrpush(c);
    start(u"", tagopt_tags, true);
    EXPECT_EQ(c->attrtop, -1);
    EXPECT_EQ(c->nesttop, -1);
    tagfree(c);
    EXPECT_EQ(host::livehandles(), live);
    EXPECT_EQ(host::badmemoryuses(), 0);
}

TEST_F(Stacks, ANinthTableIsRefused)
{
    begin(u"");
    for (int32 i = 0; i < tagmaxtables; ++i)
        through(tagact_tablestart);
    EXPECT_EQ(c->tablelevel, 7);
    // The refused start still returns true, so the caller learns of the refusal from error and
    // from the action staying tagact_none.
    EXPECT_TRUE(tagsetaction(c, tagact_tablestart));
    EXPECT_EQ(c->error, tagerr_badarg);
    EXPECT_EQ(c->action, tagact_none);
    EXPECT_EQ(c->tablelevel, 7);
    EXPECT_EQ(c->nesttop, 7);
    c->error = 0;
    // The drained list begins with the action posted at the moment, and after the refusal that is
    // tagact_none, hence {0, 0} in front. The eight tables then close one by one ahead of the end.
    std::vector<seen> want{{0, 0}};
    for (int32 i = 0; i < tagmaxtables; ++i)
        want.push_back({tagact_tableend, tagerr_tableclosed});
    want.push_back({tagact_end, 0});
    EXPECT_EQ(rest(), want);
}

TEST_F(Stacks, CellsSetTheTableFlags)
{
    begin(u"");
    c->box.anchored = 1;
    through(tagact_tablestart);
    EXPECT_EQ(c->tableflags[0], tabflag_anchored);
    // Content kind 3 sets both cell bits, kind 4 only tabflag_incell. The cell end clears both and
    // leaves the anchored bit, which belongs to the table.
    c->box.contentkind = 3;
    through(tagact_cellstart);
    EXPECT_EQ(c->tableflags[0], tabflag_anchored | tabflag_incell | tabflag_intextcell);
    through(tagact_cellend);
    EXPECT_EQ(c->tableflags[0], tabflag_anchored);
    c->box.contentkind = 4;
    through(tagact_cellstart);
    EXPECT_EQ(c->tableflags[0], tabflag_anchored | tabflag_incell);

    // An anchored box or table closes an open link marker.
    c->linkmarkeropen = 1;
    // This box is anchored because of the 1 set at the top of the test. Its start reports the open
    // marker as an error and clears the flag.
    tagsetaction(c, tagact_textboxstart);
    EXPECT_EQ(c->error, tagerr_linkmarker);
    EXPECT_EQ(c->linkmarkeropen, 0);
}

// A push that cannot grow its stack pushes nothing: the stacks stay as
// they were and usable, and no close finds a level that was never pushed.
TEST_F(Stacks, APushWithoutMemoryPushesNothing)
{
    int32 live = host::livehandles();
    begin(u"");
    c->tabs = twostops();
    c->ca.size = pt(1);

    // The second argument is how many memory calls succeed before one fails. The failure happens
    // once, since later pushes here work again without a reset.
    host::failafter(host::group::memory, 0);
    tagattrpush(c);
    EXPECT_EQ(c->error, tagerr_stackmem);
    EXPECT_EQ(c->attrtop, -1);
    EXPECT_EQ(c->attrcap, 0);
    EXPECT_EQ(c->attrs, 0u);
    c->error = 0;
    tagattrpop(c);
    EXPECT_EQ(c->error, tagerr_popfloor);

    for (int32 i = 1; i <= 4; ++i) {
        c->ca.size = pt(i);
        tagattrpush(c);
    }
    // Four entries fill a capacity of 4, so the next push has to resize first. That resize fails,
    // and both top and capacity must stay.
    EXPECT_EQ(c->attrtop, 3);
    EXPECT_EQ(c->attrcap, 4);
    c->error = 0;
    host::failafter(host::group::memory, 0); // the resize to 8
    c->ca.size = pt(5);
    tagattrpush(c);
    EXPECT_EQ(c->error, tagerr_stackmem);
    EXPECT_EQ(c->attrtop, 3);
    EXPECT_EQ(c->attrcap, 4);
    c->error = 0;
    host::failafter(host::group::memory, 1); // the resize works, the tab copy fails
    tagattrpush(c);
    EXPECT_EQ(c->error, tagerr_stackmem);
    EXPECT_EQ(c->attrtop, 3);
    // The larger block is kept although the push failed. attrtop decides which entries count, so
    // the spare room is simply used by the next push.
    EXPECT_EQ(c->attrcap, 8);
    c->error = 0;
    tagattrpush(c);
    EXPECT_EQ(c->attrtop, 4);
    // Sizes come back as 5, 4, 3, 2, 1, the fifth from the push that finally worked; the failed
    // ones left no entry between. The count of 2 shows that the stops were saved with the formats.
    for (int32 i = 5; i >= 1; --i) {
        tagattrpop(c);
        EXPECT_EQ(c->ca.size, pt(i));
        EXPECT_EQ(c->tabs.count, 2);
    }
    EXPECT_EQ(c->error, 0);

    // A level that cannot be pushed is not open: its start is still
    // posted with error 26, its end closes nothing else.
    through(tagact_textboxstart);
    host::failafter(host::group::memory, 0);
    c->error = 0;
    EXPECT_TRUE(tagsetaction(c, tagact_tablestart));
    EXPECT_EQ(c->action, tagact_tablestart);
    EXPECT_EQ(c->error, tagerr_stackmem);
    // The failed push leaves no trace in the table level or on either stack; index 0 on both is
    // the text box opened before.
    EXPECT_EQ(c->tablelevel, -1);
    EXPECT_EQ(c->nesttop, 0);
    EXPECT_EQ(c->attrtop, 0);
    tagsetaction(c, tagact_none);
    // This end has no table to close. Were it to take the top level instead, it would close the
    // box.
    through(tagact_tableend);
    EXPECT_EQ(tagnesttop(c), tagnest_textbox) << "the box stays open";
    host::failafter(host::group::memory, 0);
    tagsetaction(c, tagact_cellstart);
    EXPECT_EQ(c->nesttop, 0);
    tagsetaction(c, tagact_none);
    through(tagact_cellend);
    EXPECT_EQ(tagnesttop(c), tagnest_textbox);
    through(tagact_textboxend);
    EXPECT_EQ(c->nesttop, -1);
    EXPECT_EQ(c->attrtop, -1);

    tagfree(c);
    EXPECT_EQ(host::livehandles(), live);
    EXPECT_EQ(host::badmemoryuses(), 0);
}

TEST_F(Stacks, TheNestingStackDoublesLikeTheAttributeStack)
{
    int32 live = host::livehandles();
    begin(u"");
    for (int32 i = 0; i < 9; ++i)
        through(tagact_textboxstart);
    // Nine entries outgrow 4 and 8, so both capacities stand at 16 although only indexes 0 to 8
    // are in use.
    EXPECT_EQ(c->nesttop, 8);
    EXPECT_EQ(c->nestcap, 16);
    EXPECT_EQ(c->attrcap, 16);
    for (int32 i = 0; i < 9; ++i)
        through(tagact_textboxend);
    EXPECT_EQ(c->nesttop, -1);
    tagfree(c);
    EXPECT_EQ(host::livehandles(), live);
}

// ---- style sheets by name and the missing styles ----

class StyleNames : public Stacks {
protected:
    host::document* doc = nullptr;

    void SetUp() override
    {
        Stacks::SetUp();
        doc = &host::newdocument();
        host::parasheetdef body;
        body.id = 12;
        body.name = u"Body";
        body.cattrs.size = pt(8);
        body.pattrs.leading = pt(14);
        host::tabstop t;
        t.position = pt(20);
        body.pattrs.tabs = {t};
        ASSERT_EQ(host::addparasheet(*doc, body), 12);
        host::parasheetdef head;
        head.id = 13;
        head.name = u"Head";
        head.pattrs.leading = pt(30);
        // Head names character style 40 before that style is added to the document; the reference
        // is by id and is followed when the sheet is fetched. Body names none, so its own size
        // applies.
        head.charstyle = 40;
        ASSERT_EQ(host::addparasheet(*doc, head), 13);
        host::charsheetdef emph;
        emph.id = 40;
        emph.name = u"Emph";
        emph.attrs.size = pt(9);
        ASSERT_EQ(host::addcharsheet(*doc, emph), 40);
        ASSERT_EQ(host::addhj(*doc, {9, u"Tight"}), 9);
    }
};

TEST_F(StyleNames, EntriesAreFoundByTheirExactNames)
{
    struct namecase {
        int32 kind;
        const char16_t* name;
        bool found;
        int32 id, index;
    };
    // The index is the position among the entries of that kind, with the one of id 0 first: Body
    // has id 12 but index 1. A miss must leave id and index untouched, which the -1 set before the
    // call shows. Different case, a shorter name, another kind and an empty name are misses.
    const namecase cases[] = {
        {sheetkind_para, u"Body", true, 12, 1},   {sheetkind_para, u"Head", true, 13, 2},
        {sheetkind_para, u"Normal", true, 0, 0},  {sheetkind_para, u"body", false, -1, -1},
        {sheetkind_para, u"Bod", false, -1, -1},  {sheetkind_para, u"Emph", false, -1, -1},
        {sheetkind_char, u"Emph", true, 40, 1},   {sheetkind_char, u"Normal", true, 0, 0},
        {sheetkind_hj, u"Tight", true, 9, 1},     {sheetkind_hj, u"Standard", true, 0, 0},
        {sheetkind_hj, u"Body", false, -1, -1},   {3, u"Body", false, -1, -1},
        {sheetkind_para, u"", false, -1, -1},
    };
    for (const namecase& k : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&k - cases));
        tstr name = T(k.name);
        int32 id = -1, index = -1;
        EXPECT_EQ(tagfindnamed(&id, &index, k.kind, name.c_str(), int32(name.size()), doc->ref),
                  k.found);
        EXPECT_EQ(id, k.id);
        EXPECT_EQ(index, k.index);
    }
    tstr body = T(u"Body text");
    EXPECT_TRUE(tagfindnamed(nullptr, nullptr, sheetkind_para, body.c_str(), 4, doc->ref))
        << "the length counts, not the terminator";
    EXPECT_FALSE(tagfindnamed(nullptr, nullptr, sheetkind_para, body.c_str(), 4, -1));

    int32 id = -1;
    charsheet cs;
    EXPECT_TRUE(tagcharstyleid(&id, T(u"Emph").c_str(), &cs, doc->ref));
    EXPECT_EQ(id, 40);
    EXPECT_EQ(cs.attrs.size, pt(9));
    parasheet ps;
    EXPECT_TRUE(tagparastyleid(&id, T(u"Body").c_str(), &ps, doc->ref));
    EXPECT_EQ(id, 12);
    EXPECT_EQ(ps.pattrs.leading, pt(14));
    ASSERT_NE(ps.pattrs.tabs.tabs, 0u);
    tabspecrelease(&ps.pattrs.tabs);
    EXPECT_FALSE(tagparastyleid(&id, T(u"Nope").c_str(), nullptr, doc->ref));

    // A record whose tab stops cannot be copied holds none.
    host::failafter(host::group::memory, 0);
    EXPECT_FALSE(tagparastyleid(&id, T(u"Body").c_str(), &ps, doc->ref));
    EXPECT_EQ(ps.pattrs.tabs.tabs, 0u);
    EXPECT_EQ(ps.pattrs.tabs.count, 0);
}

TEST_F(StyleNames, AMissingParagraphStyleIsLookedUpAgainWhenAcknowledged)
{
    begin(u"");
    c->doc = doc->ref;
    ASSERT_TRUE(getparasheet(nullptr, 12, doc->ref)); // the host makes its own tab handle
    int32 live = host::livehandles();

    // The consumer made the style meanwhile: its formats become current,
    // its own character attributes with them.
    setsheetname(T(u"Body").c_str(), &c->defpara);
    // The look-up happens in the acknowledgement, by the name in defpara, so the name has to be in
    // place before tagact_none is set.
    tagsetaction(c, tagact_parastylemissing);
    EXPECT_TRUE(tagsetaction(c, tagact_none));
    EXPECT_EQ(c->parastyle, 12);
    EXPECT_EQ(c->charstyle, -2);
    EXPECT_EQ(c->ca.size, pt(8));
    EXPECT_EQ(c->scratchchar.attrs.size, pt(8));
    EXPECT_EQ(c->pa.leading, pt(14));
    ASSERT_EQ(c->tabs.count, 1);
    EXPECT_NE(c->tabs.tabs, c->scratchpara.pattrs.tabs.tabs) << "a handle of the context's own";

    // A style with a character style takes that style's attributes.
    setsheetname(T(u"Head").c_str(), &c->defpara);
    through(tagact_parastylemissing);
    EXPECT_EQ(c->parastyle, 13);
    EXPECT_EQ(c->charstyle, 40);
    EXPECT_EQ(c->ca.size, pt(9));
    EXPECT_EQ(c->scratchpara.cattrs.size, pt(9));
    EXPECT_EQ(c->pa.leading, pt(30));
    // Head has no stops, so the copy taken for Body has to be released and not just forgotten; the
    // handle count at the end would show it.
    EXPECT_EQ(c->tabs.count, 0);

    // Still missing: id 0, whose style the document has.
    setsheetname(T(u"Nope").c_str(), &c->defpara);
    through(tagact_parastylemissing);
    EXPECT_EQ(c->parastyle, 0);

    tagfree(c);
    EXPECT_EQ(host::livehandles(), live);
    EXPECT_EQ(host::badmemoryuses(), 0);
}

TEST_F(StyleNames, AMissingCharacterStyleIsLookedUpAgainWhenAcknowledged)
{
    begin(u"");
    c->doc = doc->ref;
    c->ca.size = pt(3);
    setsheetname(T(u"Emph").c_str(), &c->defchar);
    through(tagact_charstylemissing);
    EXPECT_EQ(c->charstyle, 40);
    EXPECT_EQ(c->ca.size, pt(9));

    setsheetname(T(u"Nope").c_str(), &c->defchar);
    through(tagact_charstylemissing);
    EXPECT_EQ(c->charstyle, 0);
    EXPECT_EQ(c->ca.size, pt(12)) << "the style of id 0";
}

TEST_F(StyleNames, ALevelsEndFallsBackToTheFirstStyles)
{
    begin(u"");
    c->doc = doc->ref;
    // Id 99 is not in the document and -2 names no character style, so the end of the box finds
    // neither to fetch. The ids still come back as they were; the scratch records take the first
    // paragraph style's formats.
    c->parastyle = 99;
    c->charstyle = -2;
    through(tagact_textboxstart);
    c->parastyle = 12;
    through(tagact_textboxend);
    EXPECT_EQ(c->parastyle, 99);
    EXPECT_EQ(c->charstyle, -2);
#if MORVIT_HOST != 6
    EXPECT_EQ(c->scratchpara.pattrs.leading, 0) << "the document's first paragraph style";
#endif
    EXPECT_EQ(c->scratchchar.attrs.size, c->scratchpara.cattrs.size);
}

}  // namespace
