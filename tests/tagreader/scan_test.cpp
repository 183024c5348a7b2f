// The scan loop as its consumers see it: the start's action and the end,
// text runs cut at their limit and at line ends, control characters,
// typographic quotes and dashes, kerned text, tags switched off and on,
// the literal <, errors inside tags, surrogate pairs at the run limit,
// the state a start keeps or resets, and the release of what a context holds.
#include <string>
#include <vector>

#include "host/host.h"
#include "tagreader/tagtest.h"

namespace {

using SmartScan = TagTest;
using Scan = TagTest;

std::u16string repeat(char16_t ch, size_t n)
{
    // Parentheses pick the constructor that takes a count and a character; braces would prefer the
    // initializer list and try to build the string out of n and ch themselves.
    return std::u16string(n, ch);
}

std::u16string ctl(int ch)
{
    // The length of one is given outright so that ctl(0) is a string holding one zero unit. A
    // null-terminated literal would lose it, and the case for character 0 would then test nothing.
    return std::u16string(1, char16_t(ch));
}

TEST_F(Scan, EmptyInputPostsTheNewSourceThenTheEnd)
{
    start(u"", tagopt_tags);
    std::vector<drained> d = drain();
    EXPECT_EQ(actions(d), (std::vector<int32>{tagact_newsource, tagact_end}));
    // after the end every scan answers the end at once
    for (int i = 0; i < 3; ++i) {
        tagscan(c);
        EXPECT_EQ(c->action, tagact_end);
        EXPECT_EQ(c->runlen, 0);
    }
}

TEST_F(Scan, RunsEndAtTheirLimitAndAtLineEnds)
{
    // The 300-letter case divides into 256 and 44 on version 6 and into 255 and 45 elsewhere. A
    // source of exactly the limit must give one run, with no empty run behind it.
    const size_t limit = kHostVersion == 6 ? 256 : 255;
    struct runcase {
        const char* name;
        std::u16string text;
        std::vector<std::u16string> runs;
        std::vector<int32> lineends;
    } cases[] = {
        {"300 letters", repeat(u'x', 300), {repeat(u'x', limit), repeat(u'x', 300 - limit)}, {0, 0}},
        {"exactly the limit", repeat(u'y', limit), {repeat(u'y', limit)}, {0}},
        {"CR, VT and FF end runs", u"ab\rc\vd\fe", {u"ab\r", u"c\v", u"d\f", u"e"}, {1, 1, 1, 0}},
        {"CR LF: the LF is dropped", u"ab\r\ncd", {u"ab\r", u"cd"}, {1, 0}},
        {"a line end as the last unit", u"a\r", {u"a\r"}, {1}},
    };
    for (const runcase& k : cases) {
        SCOPED_TRACE(k.name);
        start(k.text, 0);
        std::vector<drained> d = drain();
        EXPECT_EQ(runlist(d), k.runs);
        std::vector<int32> ends;
        // Only text actions are collected, so ends matches the run list entry by entry:
        // "ab\rc\vd\fe" gives 1, 1, 1, 0, the last run being ended by the input and not by a line
        // end.
        for (const drained& x : d)
            if (x.action == tagact_text)
                ends.push_back(x.lineend);
        EXPECT_EQ(ends, k.lineends);
        EXPECT_EQ(d.back().action, tagact_end);
    }
}

TEST_F(Scan, ControlCharactersAreMappedUnlessKept)
{
    const bool h6 = kHostVersion == 6;
    struct ctlcase {
        int ch;
        std::u16string mapped; // without keep-controls (empty: dropped)
    } cases[] = {
        {0, u""},   {1, u""},  {6, u""},   {7, ctl(7)},   {8, u""},   {9, u"\t"},
        {10, u""},  {14, u""}, {15, ctl(15)}, {17, ctl(17)}, {20, ctl(20)}, {21, u""},
        {28, u""},  {29, ctl(29)}, {30, ctl(30)},
        {16, h6 ? ctl(16) : u"\u2008"},
        {31, h6 ? ctl(31) : u"\u00AD"},
    };
    for (const ctlcase& k : cases) {
        SCOPED_TRACE(k.ch);
        // The letters on both sides make a dropped character visible as plain "ab" and show that
        // the scan goes on after it. Character 16 gives a, U+2008, b except on version 6, where it
        // stays 16.
        start(u"a" + ctl(k.ch) + u"b", 0);
        EXPECT_EQ(runs(drain()), u"a" + k.mapped + u"b");
        start(u"a" + ctl(k.ch) + u"b", tagopt_keepcontrols);
        EXPECT_EQ(runs(drain()), u"a" + ctl(k.ch) + u"b") << "kept as it is";
    }
}

TEST_F(SmartScan, QuotePairsFollowTheHostPreference)
{
    struct prefcase {
        int32 pref;
        std::u16string expected;
    } cases[] = {
        {0, u"\u201Cq\u201D"}, {1, u"\u201Dq\u201D"}, {2, u"\u201Eq\u201C"},
        {3, u"\u00ABq\u00BB"}, {4, u"\u00BBq\u00AB"},
        {5, u"\u201Cq\u201D"}, {-1, u"\u201Cq\u201D"}, // out of range: as 0
    };
    // The two out-of-range cases come last, so the straight-quote check after the loop runs with
    // preference -1 still set.
    for (const prefcase& k : cases) {
        SCOPED_TRACE(k.pref);
        host::setquotespref(k.pref);
        start(u"\"q\"", tagopt_smart);
        EXPECT_EQ(runs(drain()), B(k.expected));
    }
    // without the option quotes stay straight
    start(u"\"q\"", 0);
    EXPECT_EQ(runs(drain()), u"\"q\"");
}

TEST_F(SmartScan, AQuoteOpensAfterBlanksBreaksAndBracketsAndClosesAfterALetter)
{
    struct quotecase {
        const char* name;
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {"start of the source", u"\"a", u"\u201Ca"},
        {"after a blank", u"a \"b", u"a \u201Cb"},
        {"after a tab", u"a\t\"b", u"a\t\u201Cb"},
        {"after a line end", u"a\r\"b", u"a\r\u201Cb"},
        {"after (", u"(\"b", u"(\u201Cb"},
        {"after [", u"[\"b", u"[\u201Cb"},
        {"after {", u"{\"b", u"{\u201Cb"},
        {"after a no-break space", u"a\u00A0\"b", u"a\u00A0\u201Cb"},
        {"after an opening quote", u"\"\"b", u"\u201C\u201Cb"},
        {"after a letter", u"a\"", u"a\u201D"},
        {"after a digit", u"1\"", u"1\u201D"},
        {"apostrophe in a word", u"it's", u"it\u2019s"},
        {"single quote after a blank", u"a 'b'", u"a \u2018b\u2019"},
        {"single after a single opening", u"''", u"\u2018\u2019"},
        {"double after a single opening", u"'\"", u"\u2018\u201C"},
        {"after a letter that ended the run before", repeat(u'x', 256) + u"\"",
         repeat(u'x', 256) + u"\u201D"},
    };
    // What stands before the quote decides its direction. An opening quote counts as a place to
    // open for a double quote, so "" opens twice, yet a single quote right after a single opening
    // one closes. Opening at the start of the source agrees with lastchar, which a full start sets
    // to 13, the same as a line end.
    for (const quotecase& k : cases) {
        SCOPED_TRACE(k.name);
        start(k.text, tagopt_smart);
        EXPECT_EQ(runs(drain()), B(k.expected));
    }
}

TEST_F(SmartScan, TwoHyphensMakeADashAndOneStays)
{
    struct dashcase {
        const char* name;
        std::u16string text;
        std::vector<std::u16string> runs;
    } cases[] = {
        {"two hyphens", u"a--b", {u"a\u2014b"}},
        {"one hyphen", u"a-b", {u"a-b"}},
        {"three hyphens", u"a---b", {u"a\u2014-b"}},
        {"a hyphen at the end", u"a-", {u"a-"}},
        {"a hyphen before a line end", u"a-\rb", {u"a-\r", u"b"}},
    };
    // Hyphens pair from the left: three of them give one dash and leave the third as it is. A
    // hyphen at the end of the input or before a line end has no partner and must still come out.
    for (const dashcase& k : cases) {
        SCOPED_TRACE(k.name);
        start(k.text, tagopt_smart);
        std::vector<std::u16string> expected;
        for (const std::u16string& r : k.runs)
            expected.push_back(B(r));
        EXPECT_EQ(runlist(drain()), expected);
    }
    start(u"a--b", 0);
    EXPECT_EQ(runs(drain()), u"a--b") << "without the option";
}

TEST_F(Scan, KernedTextComesOneCharacterPerRun)
{
    // kern is set before a full start and still acts on its text, so starting over does not clear
    // it; the test has to put it back to 0 itself before the second source. The line end gets a
    // run of its own as well.
    c->ca.kern = 0x8000;
    start(u"abc\r", 0);
    EXPECT_EQ(runlist(drain()), (std::vector<std::u16string>{u"a", u"b", u"c", u"\r"}));
    c->ca.kern = 0;
    start(u"abc", 0);
    EXPECT_EQ(runlist(drain()), (std::vector<std::u16string>{u"abc"}));
}

// The page-number kind and the one-character no-break last for one run.
TEST_F(Scan, EachScanClearsTheOneRunSettings)
{
    start(u"ab", 0);
    // Planted after start, so what is checked is the scan's own clearing and not start's. Of 0x81
    // the scan takes away 0x80 and keeps 0x01.
    c->pagekind = 5;
    c->nobreakone = 1;
    c->ca.face = 0x81;
    tagscan(c);
    EXPECT_EQ(c->pagekind, 0);
    EXPECT_EQ(c->nobreakone, 0);
    EXPECT_EQ(c->ca.face, 0x01) << "only the no-break bit goes";
    EXPECT_EQ(c->action, tagact_text);
}

TEST_F(Scan, WithoutTheTagsOptionTagsAreText)
{
    const std::u16string text = u"a<b>c@x:d<&d(1)>e";
    start(text, 0);
    std::vector<drained> d = drain();
    EXPECT_EQ(runs(d), text);
    for (const drained& x : d)
        EXPECT_EQ(x.error, 0);
}

TEST_F(Scan, TagCodesKnownToTheReader)
{
    // In the action lists 2 is the new source, 3 a text run, 1 an error and 32 the end. In "a<<b"
    // the first < opens a tag and the second, read inside it, is returned as a run of its own and
    // closes the tag, hence three text runs. "a<Q<b" shows the same after an error: Q is reported,
    // the tag stays open and the next < is the literal one.
    struct tagcase {
        const char* name;
        std::u16string text;
        std::vector<int32> actions;
        std::vector<int32> errors; // of the error actions, in order
        std::u16string text_out;
    } cases[] = {
        {"a literal <", u"a<<b", {2, 3, 3, 3, 32}, {}, u"a<b"},
        {"blanks between codes", u"a<  \t >b", {2, 3, 3, 32}, {}, u"ab"},
        {"an empty tag", u"a<>b", {2, 3, 3, 32}, {}, u"ab"},
        {"an unknown code, and the tag goes on", u"a<Q<b", {2, 3, 1, 3, 3, 32}, {2}, u"a<b"},
        {"an unknown & code", u"a<&Q>b", {2, 3, 1, 3, 32}, {2}, u"ab"},
        {"& then >", u"a<&>b", {2, 3, 1, 3, 32}, {2}, u"ab"},
        {"a line end inside a tag is text", u"a<\rb", {2, 3, 1, 3, 3, 32}, {13}, u"a\rb"},
        {"the end of input inside a tag", u"a<", {2, 3, 32}, {}, u"a"},
        {"@ with no style tag is text", u"a@b", {2, 3, 3, 32}, {}, u"a@b"},
    };
    for (const tagcase& k : cases) {
        SCOPED_TRACE(k.name);
        start(k.text, tagopt_tags);
        std::vector<drained> d = drain();
        EXPECT_EQ(actions(d), k.actions);
        EXPECT_EQ(errors(d), k.errors);
        EXPECT_EQ(runs(d), k.text_out);
    }
    start(u"a<", tagopt_tags);
    EXPECT_EQ(drain().back().error, tagerr_eoi) << "the end travels with error 12";
}

TEST_F(Scan, TheDTagSwitchesTagsOnlyWithAList)
{
    struct dcase {
        const char* name;
        std::u16string text;
        std::u16string text_out;
        std::vector<int32> errors;
    } cases[] = {
        {"(0) turns tags off", u"a<&d(0)>b<c>@d:", u"ab<c>@d:", {}},
        {"a bare 0 changes nothing", u"a<&d 0>b<<", u"ab<", {}},
        {"(1) keeps them on", u"a<&d(1)>b<<", u"ab<", {}},
        {"(2) is out of range", u"a<&d(2)>b<<", u"ab<", {tagerr_range}},
    };
    // The << behind the tag tells whether tags are still on: "b<<" comes out as "b<" when they are
    // and would keep both characters when they are not. So the range error of (2) also leaves them
    // on.
    for (const dcase& k : cases) {
        SCOPED_TRACE(k.name);
        start(k.text, tagopt_tags);
        std::vector<drained> d = drain();
        EXPECT_EQ(runs(d), k.text_out);
        EXPECT_EQ(errors(d), k.errors);
    }
    // the switch lasts until the next start, which takes the option again
    start(u"<&d(0)>", tagopt_tags);
    drain();
    // The third argument keeps the state of the source before, yet << is read as a literal <
    // again: the switch comes from the options even then.
    start(u"a<<", tagopt_tags, true);
    EXPECT_EQ(runs(drain()), u"a<");
}

#if MORVIT_HOST != 6
// A pair that would not fit the run's 255 units begins the next run.
TEST_F(Scan, ASurrogatePairIsNeverSplitAcrossRuns)
{
    const std::u16string pair = u"\U0001F600";
    struct paircase {
        size_t before;
        std::vector<std::u16string> runs;
    } cases[] = {
        {253, {repeat(u'a', 253) + pair, u"b"}},
        {254, {repeat(u'a', 254), pair + u"b"}},
        {255, {repeat(u'a', 255), pair + u"b"}},
    };
    // A pair takes two units. After 253 letters it fills the run to 255; after 254 it would reach
    // 256, so that run stops one unit short and the pair opens the next.
    for (const paircase& k : cases) {
        SCOPED_TRACE(k.before);
        start(repeat(u'a', k.before) + pair + u"b", 0);
        EXPECT_EQ(runlist(drain()), k.runs);
    }
    // pairs one after another
    std::u16string many;
    // With 255 units to a run, 127 pairs fit and one unit stays unused, so the 600 units come as
    // 254, 254 and 92. The test asserts just the limit, the unbroken pairs and the joined text.
    for (int i = 0; i < 300; ++i)
        many += pair;
    start(many, 0);
    std::vector<std::u16string> r = runlist(drain());
    std::u16string joined;
    for (const std::u16string& x : r) {
        EXPECT_LE(x.size(), 255u);
        EXPECT_FALSE(x.back() >= 0xD800 && x.back() <= 0xDBFF) << "a run ends inside a pair";
        joined += x;
    }
    EXPECT_EQ(joined, many);
    // a lone lead surrogate is text like any other unit
    start(u"a\xD800" u"b", 0);
    // The literal is written in two pieces because the hexadecimal escape would otherwise take the
    // b as another digit.
    EXPECT_EQ(runs(drain()), u"a\xD800" u"b");
}
#endif

// Text between table tags outside a text cell goes nowhere.
TEST_F(Scan, TextOutsideATextCellIsDropped)
{
    start(u"abc", 0);
    // The level is planted after start, since a full start sets it to -1. No table start was
    // posted, so the end has no level to close and follows at once.
    c->tablelevel = 0;
    c->tableflags[0] = tabflag_incell;
    EXPECT_EQ(actions(drain()), (std::vector<int32>{tagact_newsource, tagact_end}));
    start(u"abc", 0);
    c->tablelevel = 0;
    c->tableflags[0] = tabflag_incell | tabflag_intextcell;
    EXPECT_EQ(runs(drain()), u"abc");
}

// Inside a style definition runs are dropped, and the line end posts the
// definition's action; state 5 only skips to the line end.
TEST_F(Scan, RunsInsideAStyleDefinitionAreDropped)
{
    struct defcase {
        int32 state;
        std::vector<int32> actions;
    } cases[] = {
        {1, {tagact_parastyledef, tagact_text, tagact_end}},
        {2, {tagact_charstyledef, tagact_text, tagact_end}},
        {3, {tagact_def8, tagact_text, tagact_end}},
        {4, {tagact_def9, tagact_text, tagact_end}},
        {5, {tagact_text, tagact_end}},
    };
    for (const defcase& k : cases) {
        SCOPED_TRACE(k.state);
        // The 300 letters pass the run limit, so the definition's text is cut at least once and
        // the dropping must outlast that cut. The line end then clears defstate, and "next" is
        // ordinary text again.
        start(repeat(u'x', 300) + u"\rnext", 0);
        c->defstate = k.state;
        std::vector<drained> d = drain();
        d.erase(d.begin()); // the start's action
        EXPECT_EQ(actions(d), k.actions);
        EXPECT_EQ(runs(d), u"next");
        EXPECT_EQ(c->defstate, 0);
    }
}

TEST_F(Scan, AFullStartResetsWhatAStartKeepingTheStateCarries)
{
    start(u"a", tagopt_tags);
    c->version = 0x00040000;
    c->enccode = tagenc_macroman;
    tagresolver resolver = [](filespec*, const char*, tagctx*) -> int16 { return -43; };
    c->resolver = resolver;
    drain();
    start(u"b", 0, true);
    EXPECT_EQ(c->version, 0x00040000);
    EXPECT_EQ(c->enccode, tagenc_macroman);
    EXPECT_EQ(c->resolver, resolver);
    EXPECT_EQ(c->tagson, 0) << "the options are taken anew";
    EXPECT_EQ(c->action, tagact_newsource);
    start(u"c", tagopt_tags);
    EXPECT_EQ(c->version, 0x00070000);
    EXPECT_EQ(c->enccode, tagenc_winlatin);
    EXPECT_EQ(c->resolver, nullptr);
    EXPECT_EQ(c->doc, xt.doc.curdoc());
    EXPECT_EQ(c->tablelevel, -1);
    EXPECT_EQ(c->lastchar, 13);
}

// Tags read from a replacement, the stacks and starts that follow one
// another leave nothing behind once the context is freed.
TEST_F(Scan, FreeingTheContextReleasesEverythingItHolds)
{
    int32 handles = host::livehandles(), ptrs = host::liveptrs();
    start(u"<&+><&+><&tte(x,y)>x<&->", tagopt_tags);
    drain();
    tagsnapshot(c);
    start(u"<&+><&tte(a,b)>a", tagopt_tags, true);
    drain();
    start(u"<&tte(q,r)>q<&+>", tagopt_tags); // a full start without tagfree first
    drain();
    tagfree(c);
    EXPECT_EQ(host::livehandles(), handles);
    EXPECT_EQ(host::liveptrs(), ptrs);
    // Equal counts show that nothing leaked; misuse of a block, such as releasing it twice, is
    // checked apart. The cleared fields below keep a later start or free from touching old blocks.
    EXPECT_EQ(host::badmemoryuses(), 0);
    EXPECT_EQ(c->transstore, 0u);
    EXPECT_EQ(c->tteentry, nullptr);
    EXPECT_EQ(c->snapshot, nullptr);
}

// Every tab spec of the context owns its handle until the context goes; a
// handle that two of them share is released once.
TEST_F(Scan, FreeingTheContextReleasesEveryTabHandle)
{
    const int32 handles = host::livehandles();
    tabspec* const specs[] = {&c->tabs, &c->defpara.pattrs.tabs, &c->scratchpara.pattrs.tabs,
                              &c->paratags.tabs, &c->writer.lasttabs};
    start(u"a", 0);
    for (tabspec* t : specs) {
        t->tabs = xt.mem.newhandle(16, 1);
        t->count = 1;
    }
    tagfree(c);
    EXPECT_EQ(host::livehandles(), handles);
    for (tabspec* t : specs) {
        EXPECT_EQ(t->tabs, 0u);
        EXPECT_EQ(t->count, 0);
    }
    start(u"a", 0);
    c->tabs.tabs = xt.mem.newhandle(16, 1);
    c->tabs.count = 1;
    // Assigning the struct copies the handle's value, not the block, so two specs now name one
    // block. Releasing it once per spec would free it twice.
    c->writer.lasttabs = c->tabs;
    tagfree(c);
    EXPECT_EQ(host::livehandles(), handles);
    EXPECT_EQ(host::badmemoryuses(), 0);
}

} // namespace
