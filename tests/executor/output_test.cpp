// Writing into a story through an output context, read back from the
// stand-in host's story: the range an output replaces and the temporary
// return, table cells, plain text a line at a time, styled text through the
// reader with its attributes, styles, anchors, hyperlinks and index entries,
// hidden items and marked text with the positions they take, nested
// contexts, making the document current, progressive view refresh, and the
// reader's file resolver.
#include <cstring>
#include <string>
#include <vector>

#include "executor/output.h"
#include "foundation/files.h"
#include "foundation/hostapi.h"
#include "foundation/stream.h"
#include "host/host.h"
#include "host/model/document.h"
#include "support/clipboard.h"
#include "support/fixture.h"
#include "support/units.h"
#include "tagreader/tagctx.h"
#include "win/linkfile.h"
#include "win/winstandin.h"

namespace {

// The codes expected on the two items of a marked text, in story order. The table cell test also
// hands the first to outmarker to get a hidden item without marked text.
constexpr uint32 markedbegin = 0x41495042, markedend = 0x41495022;
// The single character a story shows in place of hidden marked text; its code depends on the host
// version.
constexpr char16_t softhyphen = kHostVersion == 6 ? u'\x1F' : u'\u00AD';

// Gives a test a fresh document with one text box of 17 units and a context that has not begun. A
// test brackets its writing with outbegin and outend itself, and reads the result back through
// st().
class Output : public PluginTest {
protected:
    // Points into the host's model, as box does; the fixture never releases either.
    host::document* doc = nullptr;
    host::box* box = nullptr;
    // Owned by the fixture: made by outnew in SetUp, released by outfree in TearDown.
    outctx* ctx = nullptr;
    charattrs ca;

    void SetUp() override
    {
        PluginTest::SetUp();
        winclipboardreset();
        indexserviceinit();
        doc = &host::newdocument();
        box = &host::addtextbox(*doc, u"Hello brave world");
        ctx = outnew();
        ASSERT_NE(ctx, nullptr);
        // Cleared first, so that the fields not set below are zero, the face among them. Sizes are
        // held times 65536; 20 differs from the 12 of the box's own text, so a test can tell which
        // of the two formats a character took.
        std::memset(&ca, 0, sizeof ca);
        ca.size = 20 * 65536;
        ca.hscale = 65536;
        ca.shade = 65536;
        ca.colorid = 1;
    }
    void TearDown() override
    {
        // Null when SetUp stopped at its assertion; TearDown still runs then.
        if (ctx != nullptr)
            outfree(ctx);
        winclipboardreset();
        PluginTest::TearDown();
    }

    // Looks the story up again at each call. The result is dereferenced unchecked, so the box must
    // still have its story.
    host::story& st() { return *host::findstory(box->story); }

    // The story's text with each position of an item as '|' and each byte
    // of a hidden item's data as '.'.
    static std::u16string shown(const host::story& s)
    {
        std::u16string r;
        // The range F700 to F7FF has 256 values, as many as a byte. An item with ten data bytes
        // comes out as one bar and ten dots.
        for (char16_t u : s.text())
            r += u == 0xFFFC ? u'|' : (u >= 0xF700 && u <= 0xF7FF) ? u'.' : u;
        return r;
    }
    // Queues text with the four switches off unless given. The converted units live only until
    // this returns, while the text may be written by a later outflush or outend, so the tests rely
    // on outtext not needing them afterwards. An empty text still makes the call, with length 0.
    void text(std::u16string_view t, uint16 styled = 0, uint16 tags = 0, uint16 quotes = 0,
              uint16 keep = 0)
    {
        tstr units = T(t);
        outtext(ctx, units.data(), int32(units.size()), styled, tags, quotes, keep);
    }
    // Tags are acted on, while quotes and dashes stay as typed and the story's own format is not
    // kept.
    void styled(std::u16string_view t) { text(t, 1, 1, 0, 0); }
    // Names of the text service's calls since the log was cleared, of
    // those named.
    static std::vector<std::string> textcalls(std::initializer_list<std::string_view> names)
    {
        // Keeps the order of the log and its repeats, so two insertions give two equal names;
        // calls of other services are passed over even if a name matches.
        std::vector<std::string> v;
        for (const host::hostcall& c : host::calllog())
            if (c.g == host::group::text)
                for (std::string_view n : names)
                    if (n == c.name)
                        v.push_back(c.name);
        return v;
    }
};

// ---- beginning and ending ----

TEST_F(Output, AnOutputReplacesItsRangeInFrontOfATemporaryReturn)
{
    // The columns follow the steps of an output: the range and cut flag given to outbegin, the
    // story right after it, the text written, then the story, caret and clipboard after outend.
    struct Case {
        const char* name;
        int32 start, end;
        bool cut;
        std::u16string write, during, after;
        int32 caret;
        std::u16string clip;
    };
    // The end of a range is exclusive: 6 to 12 is "brave ", six units. Writing the four units of
    // "big " at 6 leaves the caret at 10. The range is removed without the cut flag too, but then
    // the clipboard stays untouched, as it does when an empty range is cut.
    const Case cases[] = {
        {"nothing written", 6, 12, false, u"", u"Hello \rworld", u"Hello world", 6, u"<none>"},
        {"cut", 6, 12, true, u"", u"Hello \rworld", u"Hello world", 6, u"brave "},
        {"replaced", 6, 12, true, u"big ", u"Hello \rworld", u"Hello big world", 10, u"brave "},
        {"ends reversed", 12, 6, false, u"big ", u"Hello \rworld", u"Hello big world", 10,
         u"<none>"},
        {"empty range", 5, 5, true, u", dear", u"Hello\r brave world",
         u"Hello, dear brave world", 11, u"<none>"},
        {"a line", 0, 0, false, u"Hi!\r", u"\rHello brave world", u"Hi!\rHello brave world", 4,
         u"<none>"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Story and clipboard are shared by all rounds, so both are put back before each case.
        st().settext(u"Hello brave world");
        winclipboardreset();
        // The box reference is 0 here, where the other tests pass box->ref; the output still goes
        // to this box's story.
        outbegin(ctx, 0, k.start, k.end, k.cut);
        EXPECT_EQ(ctx->returninserted, 1);
        // Ends given the wrong way round are swapped: 12 and 6 start at 6.
        EXPECT_EQ(ctx->pos, std::min(k.start, k.end));
        EXPECT_EQ(st().text(), k.during);
        text(k.write);
        outend(ctx);
        EXPECT_EQ(st().text(), k.after);
        EXPECT_EQ(st().selstart(), k.caret);
        EXPECT_EQ(st().selend(), k.caret);
        EXPECT_EQ(cliptext(), k.clip);
    }
}

TEST_F(Output, TableCellsGetAReturnOnlyForAHiddenItem)
{
    // Both kinds of cell have to behave alike.
    for (int32 kind : {1, 2}) {
        SCOPED_TRACE(kind);
        st().settext(u"Hello");
        ASSERT_TRUE(host::setboxcell(box->ref, kind));
        // A range of three units is given with the cut flag set, yet the cell keeps its text and
        // the clipboard stays empty. The output just goes in at the start of the range.
        outbegin(ctx, box->ref, 0, 3, true);
        EXPECT_EQ(ctx->returninserted, 0);
        EXPECT_EQ(st().text(), u"Hello") << "nothing removed in a cell";
        text(u"A");
        outflush(ctx);
        EXPECT_EQ(st().text(), u"AHello");
        // The item is what brings the temporary return into a cell: "A" at 0, the item at 1, the
        // return at 2, then the old text. outend takes the return out again.
        outmarker(ctx, markedbegin);
        outflush(ctx);
        EXPECT_EQ(shown(st()), u"A|\rHello");
        outend(ctx);
        EXPECT_EQ(shown(st()), u"A|Hello");
        EXPECT_EQ(cliptext(), u"<none>");
    }
}

TEST_F(Output, AfterTheEndTheReaderHoldsNothingAndTheContextBeginsAgain)
{
    // Counted before the first output, so that whatever a round allocates must be gone after its
    // outend, while the context itself lives on.
    int32 handles = host::livehandles(), ptrs = host::liveptrs();
    paraattrs pa;
    std::memset(&pa, 0, sizeof pa);
    tabentry tabs[2];
    std::memset(tabs, 0, sizeof tabs);
    tabs[1].position = 72 * 65536;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Each round replaces units 0 to 5. The first turns "Hello" into the nine units of
        // "Hey\rthere"; the second therefore removes just the first five of those and leaves
        // "here" standing behind its own text.
        outbegin(ctx, box->ref, 0, 5, false);
        outparaformat(ctx, 0, &pa, 2, tabs);
        outcharformat(ctx, 0, &ca);
        styled(u"Hey\rthere");
        outend(ctx);
        EXPECT_EQ(host::livehandles(), handles);
        EXPECT_EQ(host::liveptrs(), ptrs);
        // no record of the reader keeps a released tab handle
        EXPECT_EQ(ctx->reader->pa.tabs.tabs, 0u);
    }
    // the second output replaced "Hey\rt"
    EXPECT_EQ(st().text(), u"Hey\rtherehere brave world");
}

// ---- plain text ----

TEST_F(Output, PlainTextIsInsertedALineAtATime)
{
    struct Case {
        std::u16string text;
        std::vector<std::string> calls;
        int32 parastart;
    };
    const std::string P = "applyparaattrs", I = "inserttext";
    // Each piece ending in 0x0B, 0x0C or a return is one insertion, and so is the rest after the
    // last. The paragraph format is applied once however many returns there are, and parastart is
    // the position after the last return: in the fourth text that return is at 5, giving 6. The
    // literal is split because b and c are hex digits and would be read into the escapes before
    // them.
    const Case cases[] = {
        {u"abc", {I}, 0},
        {u"a\rb", {P, I, I}, 2},
        {u"ab\r", {P, I}, 3},
        {u"a\x0B" u"b\x0C" u"c\rd", {P, I, I, I, I}, 6},
        {u"\r\r", {P, I, I}, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.text.begin(), k.text.end()));
        st().settext(u"");
        outbegin(ctx, box->ref, 0, 0, false);
        text(k.text);
        // Cleared after queueing, so that what outbegin called does not count and the log holds
        // just the work of outflush.
        host::clearcalllog();
        outflush(ctx);
        EXPECT_EQ(textcalls({P, I}), k.calls);
        EXPECT_EQ(ctx->pos, int32(k.text.size()));
        EXPECT_EQ(ctx->parastart, k.parastart);
        outend(ctx);
        // The temporary return goes, but a return that ends the written text stays.
        EXPECT_EQ(st().text(), k.text);
    }
}

// Formats and text are queued together and must be applied in that order, not with the last format
// winning for everything.
TEST_F(Output, QueuedTextTakesTheFormatsQueuedBeforeIt)
{
    charattrs small = ca;
    small.size = 9 * 65536;
    paraattrs pa[2];
    std::memset(pa, 0, sizeof pa);
    pa[0].leftindent = 10 * 65536;
    pa[1].leftindent = 30 * 65536;
    outbegin(ctx, box->ref, 0, 0, false);
    outparaformat(ctx, 0, &pa[0], 0, nullptr);
    outcharformat(ctx, 0, &ca);
    text(u"big\r");
    outparaformat(ctx, 0, &pa[1], 0, nullptr);
    outcharformat(ctx, 0, &small);
    text(u"small");
    outend(ctx);
    EXPECT_EQ(st().text(), u"big\rsmallHello brave world");
    // Four positions for "big" and its return, five for "small", then the first character of the
    // old text, which keeps its 12.
    const int32 sizes[] = {20, 20, 20, 20, 9, 9, 9, 9, 9, 12};
    for (int32 i = 0; i < int32(std::size(sizes)); ++i)
        EXPECT_EQ(st().charat(i).size, sizes[i] * 65536) << i;
    // the last paragraph, without a line end yet, gets its format at the end
    ASSERT_EQ(st().paragraphcount(), 2);
    EXPECT_EQ(st().para(0).leftindent, 10 * 65536);
    EXPECT_EQ(st().para(1).leftindent, 30 * 65536);
}

// ---- styled text ----

TEST_F(Output, StyledTextIsReadWithTheReadersAttributes)
{
    struct Case {
        const char* name;
        uint16 styled, quotes, keep;
        std::u16string text;
        int32 size;
    };
    // With quotes on, the straight quotes become curly and the two hyphens one dash, so 13 units
    // typed give 12 in the story. With keep on, the text takes the story's 12 instead of the 20
    // set through outcharformat. Without styled, neither switch has an effect.
    const Case cases[] = {
        {"quotes", 1, 1, 0, u"\u201CHi\u201D \u2014 there", 20},
        {"as typed", 1, 0, 0, u"\"Hi\" -- there", 20},
        {"story format kept", 1, 1, 1, u"\u201CHi\u201D \u2014 there", 12},
        {"plain ignores the flags", 0, 1, 1, u"\"Hi\" -- there", 20},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        st().settext(u"Hello");
        outbegin(ctx, box->ref, 0, 0, false);
        outcharformat(ctx, 0, &ca);
        text(u"\"Hi\" -- there", k.styled, 0, k.quotes, k.keep);
        outend(ctx);
        EXPECT_EQ(st().text(), k.text + u"Hello");
        // Checks the written characters alone; the old text behind them keeps its own size.
        for (int32 i = 0; i < int32(k.text.size()); ++i)
            ASSERT_EQ(st().charat(i).size, k.size * 65536) << i;
    }
}

TEST_F(Output, StyledTagsChangeTheStoryButNotTheFormatsInForce)
{
    st().settext(u"");
    outbegin(ctx, box->ref, 0, 0, false);
    outcharformat(ctx, 0, &ca);
    styled(u"a<B>b<B>c");
    text(u"d");
    outend(ctx);
    EXPECT_EQ(st().text(), u"abcd");
    // The tag toggles: a is plain, b bold, c plain again, and d comes from a plain text call. The
    // size stays 20 throughout, so a tag changes the face without resetting the rest.
    const uint16 faces[] = {0, 1, 0, 0};
    for (int32 i = 0; i < 4; ++i) {
        EXPECT_EQ(st().charat(i).face, faces[i]) << i;
        EXPECT_EQ(st().charat(i).size, 20 * 65536) << i;
    }
    EXPECT_EQ(ctx->reader->ca.face, 0);

    // a reader error is passed over: the text on both sides is written
    st().settext(u"");
    // The unknown tag leaves no characters behind, and the bold tag after it still works: e, at
    // position 4, has face 1.
    outbegin(ctx, box->ref, 0, 0, false);
    styled(u"ab<Zq>cd<B>e");
    outend(ctx);
    EXPECT_EQ(st().text(), u"abcde");
    EXPECT_EQ(st().charat(4).face, 1);
}

// The name of a paragraph style sheet record.
std::u16string sheetname(const parasheet& s)
{
    std::u16string n;
    // A name that fills all 64 units has no zero at its end, so the length is checked before the
    // unit.
    for (int i = 0; i < 64 && s.name[i] != 0; ++i)
        n += sizeof s.name[0] == 1 ? char16_t(uint8(s.name[i])) : char16_t(s.name[i]);
    return n;
}

// A format may name a style the document does not have. The reader then works from a substitute in
// its scratch records, while the style numbers in force stay as they were given.
TEST_F(Output, StylesThatAreGoneAreReadAsTheFirstParagraphStyle)
{
    host::parasheetdef body;
    body.id = 5;
    body.name = u"Body";
    body.cattrs.size = 14 * 65536;
    // The cases below name style 5, so the document must have taken the number asked for.
    ASSERT_EQ(host::addparasheet(*doc, body), 5);
    paraattrs pa;
    std::memset(&pa, 0, sizeof pa);
    struct Case {
        int32 parastyle, charstyle;
        std::u16string sheet;
    };
    // Style 5 exists and 99 does not, so the second case falls back to "Normal". Character style
    // 77 is missing too, and its attributes are then those of the paragraph style.
    const Case cases[] = {{5, 0, u"Body"}, {99, 0, u"Normal"}, {5, 77, u"Body"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.parastyle * 100 + k.charstyle);
        outbegin(ctx, box->ref, 0, 0, false);
        outparaformat(ctx, k.parastyle, &pa, 0, nullptr);
        outcharformat(ctx, k.charstyle, &ca);
        styled(u"x");
        // The scratch records are filled when the queued text is read, so it is flushed before
        // they are looked at, and looked at before outend.
        outflush(ctx);
        tagctx* c = ctx->reader;
        EXPECT_EQ(sheetname(c->scratchpara), k.sheet);
        if (k.charstyle == 77) {
            EXPECT_EQ(std::memcmp(&c->scratchchar.attrs, &c->scratchpara.cattrs, sizeof ca), 0);
        }
        // the styles in force are those of before
        EXPECT_EQ(c->parastyle, k.parastyle);
        EXPECT_EQ(c->charstyle, k.charstyle);
        outend(ctx);
    }
}

TEST_F(Output, AnchorsAndHyperlinksCoverTheirOwnText)
{
    st().settext(u"");
    outbegin(ctx, box->ref, 0, 0, false);
    text(u"ab");
    // The name is passed without the number sign that the stored item carries in front.
    tstr name = T(u"Top");
    outanchor(ctx, name.data(), 3);
    styled(u"one <&Ys>two<&Ye> three <&Ys>four<&Ye>.");
    outend(ctx);
    EXPECT_EQ(shown(st()), u"ab|one two three four.");
    std::vector<host::storyitem> items = st().items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].pos, 2);
    EXPECT_EQ(items[0].kind, host::posk_anchor);
    ASSERT_NE(items[0].name, nullptr);
    EXPECT_EQ(*items[0].name, u"#Top");
    std::vector<host::storylink> links;
    // The story's list also has entries with id 0, which are no links and are left out.
    for (const host::storylink& l : st().links())
        if (l.id != 0)
            links.push_back(l);
    ASSERT_EQ(links.size(), 2u);
    // The anchor takes position 2, so "one " fills 3 to 6 and "two" 7 to 9; the end is exclusive.
    // " three " then fills 10 to 16 and "four" starts at 17.
    EXPECT_EQ(links[0].start, 7);
    EXPECT_EQ(links[0].end, 10);
    EXPECT_EQ(links[1].start, 17);
    EXPECT_EQ(links[1].end, 21);
}

TEST_F(Output, IndexEntriesGoToTheIndexServiceWhenThereIsOne)
{
    for (bool service : {true, false}) {
        SCOPED_TRACE(service);
        host::setindexservice(service);
        // Run again after the switch, because SetUp ran it before the service was set for this
        // round.
        indexserviceinit();
        // The host's list is not emptied between rounds, so entries are counted from here.
        size_t before = host::indexentries().size();
        st().settext(u"");
        outbegin(ctx, box->ref, 0, 0, false);
        text(u"ab");
        styled(u"see <XO>word<XC> and<XI>.");
        outend(ctx);
        EXPECT_EQ(st().text(), u"absee word and.");
        const std::vector<host::indexentry>& e = host::indexentries();
        ASSERT_EQ(e.size() - before, service ? 2u : 0u);
        if (service) {
            EXPECT_EQ(e[before].story, box->story);
            // "ab" and "see " take six units, so the word covers 6 to 10. The lone tag stands at
            // 14, after " and", and gives an entry of no length.
            EXPECT_EQ(e[before].start, 6);
            EXPECT_EQ(e[before].end, 10);
            EXPECT_EQ(e[before + 1].start, 14);
            EXPECT_EQ(e[before + 1].end, 14);
        }
    }
}

// ---- hidden items and marked text ----

TEST_F(Output, HiddenItemsTakeOnePositionAndOneForEachByte)
{
    static const uint8 data[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    st().settext(u"");
    outbegin(ctx, box->ref, 0, 0, false);
    text(u"ab");
    outhidden(ctx, 0x41495021, data, 10);
    text(u"c");
    outmarker(ctx, 0x41495041);
    text(u"d");
    outflush(ctx);
    // Two letters, the item with its ten bytes at 2 to 12, c at 13, the marker at 14 and d at 15
    // make 16. A marker has no data and so spans one position, against 11 for the first item.
    EXPECT_EQ(ctx->pos, 16);
    EXPECT_EQ(shown(st()), u"ab|..........c|d\r");
    outend(ctx);
    std::vector<host::storyitem> items = st().items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].pos, 2);
    EXPECT_EQ(items[0].span, 11);
    EXPECT_EQ(items[0].code, 0x41495021u);
    EXPECT_EQ(st().itemdata(2), std::vector<uint8>(data, data + 10));
    EXPECT_EQ(items[1].pos, 14);
    EXPECT_EQ(items[1].span, 1);
    EXPECT_EQ(items[1].code, 0x41495041u);
    EXPECT_EQ(st().selstart(), 16);
}

TEST_F(Output, MarkedTextStandsBetweenItsItems)
{
    struct Case {
        std::u16string text;
        uint8 letter;
        uint16 hidden;
        std::u16string show;
        std::string data;
    };
    // The data on the second item starts with "2" and the letter, its case kept. Visible text
    // stands in the story itself and adds nothing to the data; hidden text is one soft hyphen in
    // the story and follows the letter as UTF-8, the euro sign as three bytes.
    const Case cases[] = {
        {u"Head", 'A', 0, u"Head", "2A"},
        {u"Head", 'a', 1, std::u16string(1, softhyphen), "2aHead"},
        {u"\u20ACuro", 'b', 1, std::u16string(1, softhyphen), "2b\xE2\x82\xACuro"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.data);
        st().settext(u"");
        outbegin(ctx, box->ref, 0, 0, false);
        // One context serves all rounds, so this also shows that the mark of the round before is
        // not carried over.
        EXPECT_FALSE(outanymarked(ctx));
        tstr t = T(k.text);
        EXPECT_EQ(outmarked(ctx, t.data(), int32(t.size()), k.letter, k.hidden), 1);
        text(u"!");
        EXPECT_TRUE(outanymarked(ctx));
        EXPECT_EQ(ctx->markedcount, 1);
        outend(ctx);
        EXPECT_EQ(shown(st()), u"|" + k.show + u"|" + std::u16string(k.data.size(), u'.') + u"!");
        std::vector<host::storyitem> items = st().items();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].code, markedbegin);
        EXPECT_EQ(items[1].code, markedend);
        std::vector<uint8> data = st().itemdata(items[1].pos);
        EXPECT_EQ(std::string(data.begin(), data.end()), k.data);
    }
}

TEST_F(Output, HiddenMarkedTextIsCutToWholeCharacters)
{
    // 1 + 700 x 3 bytes of UTF-8: what fits in 2046 bytes is the a and 681
    // euro signs
    std::u16string text = u"a" + std::u16string(700, u'\u20AC');
    tstr t = T(text);
    st().settext(u"");
    outbegin(ctx, box->ref, 0, 0, false);
    ASSERT_EQ(outmarked(ctx, t.data(), int32(t.size()), 'x', 1), 1);
    outend(ctx);
    std::vector<host::storyitem> items = st().items();
    ASSERT_EQ(items.size(), 2u);
    std::vector<uint8> data = st().itemdata(items[1].pos);
    // Two lead bytes, the a and 681 times 3 make 2046; another euro sign would need three bytes
    // more. The last three bytes must be a whole sign, as a cut inside one would leave broken
    // UTF-8.
    ASSERT_EQ(data.size(), 2u + 1 + 681 * 3);
    EXPECT_EQ(data[2], 'a');
    EXPECT_EQ(std::vector<uint8>(data.end() - 3, data.end()), (std::vector<uint8>{0xE2, 0x82, 0xAC}));
    EXPECT_EQ(items[1].pos, 2);
    // The two items and the soft hyphen take three positions, and each data byte takes one more.
    EXPECT_EQ(st().length(), 2 + 1 + int32(data.size()));
}

// ---- nested contexts, the document made current ----

TEST_F(Output, ANestedContextWritesItsBoxAndCountsItsMarkedText)
{
    host::box& inner = host::addtextbox(*doc, u"old");
    outbegin(ctx, box->ref, 0, 0, false);
    // The child begins its own output at once: the inner story has its temporary return before
    // anything is written, while the outer context is still open.
    outctx* child = outopenbox(inner.ref);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(host::boxstory(inner.ref)->text(), u"\rold");
    tstr t = T(u"In");
    outmarked(child, t.data(), 2, 'c', 0);
    // Ends the child's output and adds its count to the outer context, which marked nothing
    // itself. The child is not touched after this.
    outclosebox(child, ctx);
    EXPECT_EQ(ctx->markedcount, 1);
    EXPECT_TRUE(outanymarked(ctx));
    EXPECT_EQ(shown(*host::boxstory(inner.ref)), u"|In|..old");
    outend(ctx);
    EXPECT_EQ(st().text(), u"Hello brave world");
}

TEST_F(Output, SyncingFlushesAndUpdatesTheDisplay)
{
    outbegin(ctx, box->ref, 0, 0, false);
    text(u"abc");
    outsync(ctx);
    // A sync writes what is queued but does not end the output, so the temporary return is still
    // there.
    EXPECT_EQ(st().text(), u"abc\rHello brave world");
    EXPECT_EQ(host::lastupdatemode(), 2);
    EXPECT_EQ(st().selstart(), 3);
    // box copies, masters and page information come with later work
    EXPECT_EQ(outanchorbox(ctx, nullptr), 0);
    EXPECT_EQ(ctx->pos, 3);
    EXPECT_FALSE(outsetmaster(ctx, 3, false, false));
    // Both results start with values other than those expected, so that -1 and 0 can come only
    // from the call.
    pageinforec info{0, 0, 0, 0, 0};
    xtboxref shownbox = 99;
    outpageinfo(ctx, &info, &shownbox);
    EXPECT_EQ(info.pagenum, -1);
    EXPECT_EQ(shownbox, 0);
    outend(ctx);
    EXPECT_EQ(st().text(), u"abcHello brave world");
}

TEST_F(Output, ProgressiveRefreshShowsTheTextWrittenSinceTheLastSync)
{
    struct Case {
        bool service;
        int32 mode;
        std::vector<std::string> calls;
    };
    // With the service in mode 0, the sync shows units 0 to 3 and outend just the two added since,
    // 3 to 5. In mode 2 the mode is asked for and nothing is refreshed; without the service there
    // are no calls.
    const Case cases[] = {
        {true, 0, {"mode", "continuing", "refresh 0 3", "continuing", "refresh 3 5"}},
        {true, 2, {"mode"}},
        {false, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.service * 10 + k.mode);
        host::setviewservice(k.service, k.mode);
        // The host is bound again so that the plug-in sees the service as set for this round.
        ASSERT_EQ(hostbind(host::hostrecord(MORVIT_HOST)), 0);
        size_t first = host::viewcalls().size();
        outbegin(ctx, box->ref, 0, 0, false);
        text(u"abc");
        outsync(ctx);
        text(u"de");
        outend(ctx);
        std::vector<std::string> calls;
        for (size_t i = first; i < host::viewcalls().size(); ++i) {
            const host::viewcall& v = host::viewcalls()[i];
            EXPECT_EQ(v.box, box->ref);
            calls.push_back(v.name == "refresh" ? "refresh " + std::to_string(v.from) + " " +
                                                      std::to_string(v.to)
                                                : v.name);
        }
        // Host version 6 is expected to make no view calls, whatever the case says.
        EXPECT_EQ(calls, kHostVersion == 6 ? std::vector<std::string>{} : k.calls);
    }
}

// Lets n allocations succeed and fails the next. Both n fail, so making a context takes at least
// two; with n at 1 the first block must be given back. The story must not be left with a temporary
// return either.
TEST_F(Output, WithoutMemoryNoContextIsMade)
{
    for (int32 n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        int32 ptrs = host::liveptrs();
        host::failafter(host::group::memory, n);
        EXPECT_EQ(outnew(), nullptr);
        // Armed afresh, as outnew has used up the count.
        host::failafter(host::group::memory, n);
        EXPECT_EQ(outopenbox(box->ref), nullptr);
        host::failafter(host::group::memory, -1);
        EXPECT_EQ(host::liveptrs(), ptrs);
        EXPECT_EQ(host::boxstory(box->ref)->text(), u"Hello brave world");
    }
}

// ---- the reader's file resolver ----

class FindFile : public Output {
protected:
    testfiles::tempfolder tmp;
    // Lent to the reader as its source; the reader's own stream has to be put back before outend.
    stream source;

    void SetUp() override
    {
        Output::SetUp();
        ASSERT_FALSE(tmp.path().empty());
        for (const char* f : {"docs/both.xtt", "src/both.xtt", "src/srconly.xtt",
                              "docs/doconly.xtt", "docs/doc.lay", "src/data.txt",
                              "abs/abs.xtt"})
            testfiles::writefile(tmp.at(f), "x");
        // a shortcut to a folder
        std::filesystem::create_directories(tmp.at("docs/folder"));
        testfiles::writefile(tmp.at("docs/folder.xtt.lnk"),
                             testfiles::shelllinkbytes(winwindowspath(tmp.at("docs/folder"))));
        // Puts the stream into its closed state, which the test checks before opening it and
        // TearDown can close even if it was never opened.
        streaminit(&source);
    }
    void TearDown() override
    {
        streamclose(&source);
        Output::TearDown();
    }
    // Gives the document a file in docs. Host version 6 has it looked up in the plug-in's cache by
    // project; later versions take it from the host.
    void givedocfile()
    {
#if MORVIT_HOST != 6
        ASSERT_TRUE(host::setdocfile(doc->ref, tmp.at("docs/doc.lay")));
#else
        filespec fs{};
        ASSERT_EQ(xt.file.makespec(0, 0, tmp.at("docs/doc.lay").c_str(), &fs), 0);
        docspeccacheinit();
        docspeccacheadd(doc->project, &fs);
#endif
    }
    void givesourcefile()
    {
        filespec fs{};
        ASSERT_EQ(xt.file.makespec(0, 0, tmp.at("src/data.txt").c_str(), &fs), 0);
        ASSERT_EQ(streamopenfile(&source, &fs, streammode_read, 0), 0);
    }
    // The result and the folder of the file found ("docs", "src", ...).
    std::string find(const std::string& name)
    {
        // Gives a failure as its number and a success as folder and name, so that a step compares
        // one string. A path ending in docs\both.xtt becomes "docs/both.xtt", whichever separator
        // the path uses.
        tagctx* c = ctx->reader;
        filespec out{};
        int16 r = outfindfile(&out, name.c_str(), c);
        if (r != 0)
            return std::to_string(r);
        char path[256];
        EXPECT_EQ(specfullpath(&out, path), 0);
        std::string p = path;
        std::string parent = p.substr(0, p.find_last_of("\\/"));
        return parent.substr(parent.find_last_of("\\/") + 1) + "/" + p.substr(p.find_last_of("\\/") + 1);
    }
};

TEST_F(FindFile, TheDocumentsFolderThenTheSourcesFolder)
{
    outbegin(ctx, box->ref, 0, 0, false);
    tagctx* c = ctx->reader;
    EXPECT_EQ(c->resolver, outfindfile);
    // Kept to stand for "no source file" in the steps and to be restored at the end.
    stream* own = c->source;
    struct Step {
        bool doc, src;
        const char* name;
        std::string found;
    };
    // The order matters: once the document has a file it keeps it, so the steps without one come
    // first. The document's folder wins when both have the file, and the source's is tried when
    // the first has none. A shortcut that leads to a folder gives -37, not the -43 of a file not
    // found.
    const Step steps[] = {
        {false, false, "both.xtt", "-43"},           // nowhere to look
        {false, true, "both.xtt", "src/both.xtt"},   // untitled: beside the source only
        {false, true, "doconly.xtt", "-43"},
        {true, true, "both.xtt", "docs/both.xtt"},
        {true, true, "srconly.xtt", "src/srconly.xtt"},
        {true, false, "srconly.xtt", "-43"},
        {true, true, "folder.xtt", "-37"},
        {true, true, "missing.xtt", "-43"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.name) + (s.doc ? " doc" : "") + (s.src ? " src" : ""));
        if (s.doc)
            givedocfile();
        c->source = own;
        if (s.src) {
            // Opened at the first step that needs it and reused by the later ones.
            if (source.kind == stream_closed)
                givesourcefile();
            c->source = &source;
        }
        EXPECT_EQ(find(s.name), s.found);
    }
    // an absolute name is taken as it is
    EXPECT_EQ(find(tmp.at("abs/abs.xtt")), "abs/abs.xtt");
    EXPECT_EQ(find(tmp.at("abs/none.xtt")), "-43");
    // The reader must not go into outend holding a stream that belongs to the fixture.
    c->source = own;
    outend(ctx);
}

}  // namespace
