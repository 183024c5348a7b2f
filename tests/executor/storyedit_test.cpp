// Tests of the story edits: the temporary return around an output range
// (removed by deletion or cut to the clipboard), deletion and reading of
// story text, hidden items and their extents, and the view updates.
#include <cstring>
#include <string>
#include <vector>

#include "executor/storyedit.h"
#include "foundation/hostapi.h"
#include "host/host.h"
#include "host/model/document.h"
#include "support/clipboard.h"
#include "support/fixture.h"
#include "support/units.h"
#include "win/winstandin.h"

namespace {

class StoryEdit : public PluginTest {
protected:
    host::document* doc = nullptr;
    host::box* box = nullptr;
    xtstoryref story = 0;

    void SetUp() override
    {
        // The base fixture goes up first and comes down last, so the clipboard resets and the
        // document work happen inside its lifetime.
        PluginTest::SetUp();
        winclipboardreset();
        doc = &host::newdocument();
        box = &host::addtextbox(*doc, u"Hello brave world");
        story = box->story;
    }
    void TearDown() override
    {
        winclipboardreset();
        PluginTest::TearDown();
    }
    // Looks the story up at each use and dereferences the result unchecked, so the reference must
    // name a live story.
    host::story& st() { return *host::findstory(story); }
    // Names of the calls of the group since the log was cleared.
    static std::vector<std::string> calls(host::group g)
    {
        // Keeps log order and repeated names, so comparing with a list checks both the sequence
        // and the number of calls.
        std::vector<std::string> v;
        for (const host::hostcall& c : host::calllog())
            if (c.g == g)
                v.push_back(c.name);
        return v;
    }
};

// ---- the temporary return ----

TEST_F(StoryEdit, OpenRangeRemovesTheRangeAndLeavesTheReturnAfterIt)
{
    struct rangecase {
        const char* name;
        int32 start, end;
        bool cut;
        std::u16string text;
        std::u16string clip;
    };
    const rangecase cases[] = {
        {"deleted", 6, 12, false, u"Hello \rworld", u"<none>"},
        {"cut", 6, 12, true, u"Hello \rworld", u"brave "},
        {"ends reversed", 12, 6, false, u"Hello \rworld", u"<none>"},
        {"empty range", 6, 6, true, u"Hello \rbrave world", u"<none>"},
        {"whole story", 0, 17, true, u"\r", u"Hello brave world"},
    };
    for (const rangecase& k : cases) {
        SCOPED_TRACE(k.name);
        winclipboardreset();
        st().settext(u"Hello brave world");
        int32 updates = host::textupdates();
        EXPECT_EQ(storyopenrange(story, k.start, k.end, k.cut), 1);
        // The ends may come in either order: 12 and 6 give 6, the same caret as 6 and 12.
        int32 lo = k.start < k.end ? k.start : k.end;
        EXPECT_EQ(st().text(), k.text);
        EXPECT_EQ(cliptext(), k.clip);
        // the caret stands at the lower end, before the return
        EXPECT_EQ(st().selstart(), lo);
        EXPECT_EQ(st().selend(), lo);
        EXPECT_EQ(st().unitat(lo), u'\r');
        EXPECT_EQ(host::textupdates(), updates + 1);
        EXPECT_EQ(host::lastupdatemode(), 0);
    }
}

TEST_F(StoryEdit, OpenRangeHidesAShowingCaretFirst)
{
    host::setcaretshowing(true);
    host::clearcalllog();
    storyopenrange(story, 0, 5, false);
    EXPECT_FALSE(host::caretshowing());
    std::vector<std::string> err = calls(host::group::error);
    // The caret is hidden only after the host has answered that it is showing.
    EXPECT_EQ(err, (std::vector<std::string>{"caretshowing", "hidecaret"}));

    host::clearcalllog();
    // The first call left the caret hidden, so this one asks and has nothing to hide.
    storyopenrange(story, 0, 0, false);
    EXPECT_EQ(calls(host::group::error), (std::vector<std::string>{"caretshowing"}));
}

TEST_F(StoryEdit, TheReturnTakesTheInsertionAttributes)
{
    host::charformat big;
    big.size = 30 * 65536;
    st().setchar(0, 17, big);
    host::clearcalllog();
    storyinsertreturn(story, 5);
    EXPECT_EQ(st().text(), u"Hello\r brave world");
    // Position 5 is the return itself. It has the size of the text around it because the
    // attributes are set before the insertion, as the order of the log shows.
    EXPECT_EQ(st().charat(5).size, 30 * 65536);
    EXPECT_FALSE(st().pending());
    std::vector<std::string> text = calls(host::group::text);
    EXPECT_EQ(text, (std::vector<std::string>{"setcharattr", "inserttext"}));
}

TEST_F(StoryEdit, CloseRangeTakesTheReturnOutAndPlacesTheCaret)
{
    storyopenrange(story, 6, 12, true);
    tstr t = T(u"mild ");
    ASSERT_EQ(xt.text.inserttext(story, 6, t.data(), 5, nullptr), 0);
    int32 updates = host::textupdates();
    // The five units typed at 6 pushed the return to 11, so 11 is both the unit to remove and the
    // caret position afterwards. The last argument reaches the host as the select flag.
    storycloserange(story, true, 11, 1);
    EXPECT_EQ(st().text(), u"Hello mild world");
    EXPECT_EQ(st().selstart(), 11);
    EXPECT_EQ(st().selend(), 11);
    EXPECT_EQ(host::lastselectflag(), 1);
    EXPECT_EQ(host::textupdates(), updates + 1);

    // without a return nothing is removed
    storycloserange(story, false, 3, 0);
    EXPECT_EQ(st().text(), u"Hello mild world");
    EXPECT_EQ(st().selstart(), 3);
    EXPECT_EQ(host::lastselectflag(), 0);
}

// ---- deleting and reading ----

TEST_F(StoryEdit, DeleteAnswersWhetherTheHostDeleted)
{
    EXPECT_TRUE(storydelete(story, 0, 6, 0, 1));
    EXPECT_EQ(st().text(), u"brave world");
    EXPECT_FALSE(storydelete(story, 4, 4, 0, 1)); // nothing to delete
    EXPECT_FALSE(storydelete(0, 0, 3, 0, 1));     // no story
    EXPECT_FALSE(storydelete(story + 1000, 0, 3, 0, 1));
    // The unit at 5 is a space here, not a return: the routine removes the one unit at the
    // position whatever it holds.
    storydeletereturn(story, 5);
    EXPECT_EQ(st().text(), u"braveworld");
}

TEST_F(StoryEdit, ReadBytesKeepsOneByteAPosition)
{
    int32 ptrs = host::liveptrs();
    st().settext(u"A\u00E9\u20ACz");
    // The buffer is two bytes longer than the text and filled with 0xEE, so a write past the
    // fourth byte shows.
    uint8 out[6];
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(storyreadbytes(story, 0, 4, out), 0);
#if MORVIT_HOST != 6
    const uint8 want[6] = {'A', 0xE9, 0xAC, 'z', 0xEE, 0xEE}; // the low bytes of the units
#else
    const uint8 want[6] = {'A', 0xE9, 0x80, 'z', 0xEE, 0xEE}; // Windows Latin bytes
#endif
    EXPECT_EQ(std::memcmp(out, want, sizeof out), 0);

    // a read past the end keeps what the host could read
    std::memset(out, 0xEE, sizeof out);
    // Reading starts at the third of four units, so only two bytes can be stored. The call still
    // answers 0 and leaves the rest of the buffer alone.
    EXPECT_EQ(storyreadbytes(story, 2, 5, out), 0);
    EXPECT_EQ(out[1], 'z');
    EXPECT_EQ(out[2], 0xEE);
    // Position 9 lies wholly beyond the text, which is an error, unlike a read that starts inside
    // it and runs over the end.
    EXPECT_NE(storyreadbytes(story, 9, 2, out), 0);
    EXPECT_EQ(host::liveptrs(), ptrs);
}

TEST_F(StoryEdit, UnitAtReadsOneUnit)
{
    EXPECT_EQ(storyunitat(story, 0), 'H');
    EXPECT_EQ(storyunitat(story, 16), 'd');
    // Position 17 is the end of the text and holds no unit. It answers 0, as a negative position
    // does.
    EXPECT_EQ(storyunitat(story, 17), 0);
    EXPECT_EQ(storyunitat(story, -1), 0);
}

// ---- hidden items ----

TEST_F(StoryEdit, HiddenItemsAreFoundBothWaysWithinTheLimit)
{
    // "Hello" [begin 'B'] " brave" [end 'E' + 8 bytes] " world"
    const uint8 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    constexpr uint32 B = 0x42474E42, E = 0x45444E45;
    ASSERT_EQ(st().insertitem(5, B, nullptr, 0), 0);
    // The first item takes one position, so the second stands at 5 + 1 + 6 = 12.
    ASSERT_EQ(st().insertitem(12, E, data, 8), 0);
    int32 len = st().length();

    struct findcase {
        const char* name;
        int32 from, direction;
        uint32 code;
        int32 limit;
        bool found;
        int32 pos;
        uint32 foundcode;
    };
    // Direction 1 searches forward and 0 backward, and code 0 accepts any item. The start position
    // is included in a forward search but the limit is not: the item at 12 is missed with limit
    // 12.
    const findcase cases[] = {
        {"forward any", 0, 1, 0, len, true, 5, B},
        {"forward at the position", 5, 1, 0, len, true, 5, B},
        {"forward by code", 0, 1, E, len, true, 12, E},
        {"forward short of the limit", 0, 1, E, 12, false, -1, 0},
        {"backward any", len, 0, 0, 0, true, 12, E},
        {"backward by code", len, 0, B, 0, true, 5, B},
        {"backward short of the limit", 12, 0, B, 6, false, -1, 0},
        {"none of the code", 0, 1, 0x5A5A5A5A, len, false, -1, 0},
    };
    for (const findcase& k : cases) {
        SCOPED_TRACE(k.name);
        // The position goes in as the start of the search and comes out as the place of the item,
        // or -1 when none is found.
        int32 pos = k.from;
        uint32 found = 0;
        EXPECT_EQ(hiddenitemfind(story, &pos, k.direction, k.code, &found, k.limit), k.found);
        EXPECT_EQ(pos, k.pos);
        if (k.found) {
            EXPECT_EQ(found, k.foundcode);
        }
    }
    // the extent after an end item with 8 data bytes
    EXPECT_EQ(hiddenitemextent(story, 13, 1, 8), 12 + 9);
    // No item stands just before position 3, hence -1. In the call above, 13 follows the item at
    // 12, and the extent ends at 12 + 1 + 8 = 21.
    EXPECT_EQ(hiddenitemextent(story, 3, 1, 8), -1);

    int32 pos = 0;
    EXPECT_FALSE(hiddenitemfind(0, &pos, 1, 0, nullptr, 10));
    EXPECT_EQ(pos, -1);
}

// ---- boxes and views ----

TEST_F(StoryEdit, AnchorBoxCopyPlacesNothingYet)
{
    EXPECT_EQ(anchorboxcopy(nullptr, 0, 3), 0);
    EXPECT_EQ(st().length(), 17);
}

TEST_F(StoryEdit, ViewUpdatesKeepTheSelection)
{
    st().select(2, 7);
    host::clearcalllog();
    refreshdocview();
    EXPECT_EQ(host::lastupdatemode(), 2);
    EXPECT_EQ(st().selstart(), 2);
    EXPECT_EQ(st().selend(), 7);
    EXPECT_EQ(host::callcount(host::group::box, "setboxselection"), 1);

    host::clearcalllog();
    locateinsertion();
    EXPECT_EQ(host::lastupdatemode(), 2);
    EXPECT_EQ(host::callcount(host::group::text, "getselection"), 1);
    EXPECT_EQ(st().selstart(), 2);

    // without a current box only the text is updated
    host::setcurbox(0);
    host::clearcalllog();
    locateinsertion();
    refreshdocview();
    // Each of the two calls still updates the text once, which makes the two updates counted
    // below, but neither the selection nor the box is asked for.
    EXPECT_EQ(host::callcount(host::group::text, "getselection"), 0);
    EXPECT_EQ(host::callcount(host::group::text, "updatetext"), 2);
}

#if MORVIT_HOST == 6
TEST_F(StoryEdit, SelParaAttrsReadsTheSelectionsParagraph)
{
    host::parasheetdef s;
    s.name = u"Body";
    s.id = 4;
    ASSERT_EQ(host::addparasheet(*doc, s), 4);
    host::paraformat f;
    f.leftindent = 9 * 65536;
    f.styleid = 4;
    ASSERT_TRUE(st().setpara(0, f));
    st().select(3, 3);
    paraattrs pa;
    std::memset(&pa, 0, sizeof pa);
    EXPECT_EQ(selparaattrs(story, 0, &pa), 4);
    EXPECT_EQ(pa.leftindent, 9 * 65536);
    // The tab list comes back as a handle that belongs to the caller, who must dispose of it.
    xt.mem.disposehandle(pa.tabs.tabs);
    EXPECT_EQ(selparaattrs(0, 0, &pa), 0);
}
#endif

} // namespace
