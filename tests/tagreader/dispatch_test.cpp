// The tag dispatcher through the scan loop: the version and encoding tags,
// master pages by number and name, the literal <, line continuation,
// comments, raw markers, the alignment, keep-with-next and H&J paragraph
// codes and the targets they act on in style definitions, unknown codes and
// how a tag goes on after each error, the table limit, and the codes the
// dispatcher hands on: each consumes its list and posts its action.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/hostapi.h"
#include "host/host.h"
#include "host/model/document.h"
#include "tagreader/tagtest.h"

namespace {

// Picks the expectations that differ by host: on host 6, *h$ falls back to H&J 0 and the o code is
// unknown.
constexpr bool h6 = kHostVersion == 6;
// Builds the 16.16 fixed-point form in which the context holds the version: 5.5 becomes 5.5 *
// 65536 = 360448. The product must fit int32, so v has to stay below 32768; the largest value used
// here is 10000.
constexpr int32 v16(double v)
{
    return int32(v * 65536);
}

// An action with what the dispatcher left for it in the context.
struct event {
    // Action and error are copied at each step. The fields below them are filled only for the
    // action they belong to and otherwise keep these defaults, so a zero master or an empty text
    // can simply mean another kind of event.
    int32 action = 0;
    int32 error = 0;
    std::u16string text;
    int16 master = 0;
    uint16 masterpage = 0, masterfirst = 0;
    uint32 itemcode = 0;
    uint16 markerflag = 0;
    std::string data;       // the pending marker's bytes
    std::u16string name;    // the hyperlink name (anchors)
};

// Turns a scan into a list of events that tests compare as a whole. read() starts a source and
// drains it through events(); the static helpers then reduce the list to its actions, errors or
// text. A test that must change the context before the first tag is scanned calls start() itself
// and then events().
class Dispatch : public TagTest {
protected:
    std::string bytes; // a started byte source lives as long as it is read

    // Reads the text with tags on, left alignment and no keep flags (a
    // start keeps the current formats), and records every action until
    // the end.
    std::vector<event> read(std::u16string_view text)
    {
        // Starting does not scan yet, it only leaves the new-source action, so the resets below
        // are in place before the first tag is read.
        start(text, tagopt_tags);
        c->pa.just = 0;
        c->pa.flags = 0;
        return events();
    }

    // Drains a source that is already started. The current action is recorded before the next
    // scan, so the list begins with the new-source action left by the start and ends with the end
    // action.
    std::vector<event> events()
    {
        std::vector<event> out;
        // The bound keeps a scanner that never reaches the end from hanging the test; the list
        // then lacks its final end action and the comparisons fail.
        for (int32 n = 0; n < 10000; ++n) {
            event e;
            e.action = c->action;
            e.error = c->error;
            // The run, marker and link data live in the context, which the next tagscan reuses, so
            // they are copied out now.
            if (c->action == tagact_text)
                for (int32 i = 0; i < c->runlen; ++i)
                    e.text.push_back(char16_t(c->run[i]));
            if (c->action == tagact_master) {
                e.master = c->masterindex;
                e.masterpage = c->masterpage;
                e.masterfirst = c->masterfirst;
            }
            if (c->action == tagact_marker) {
                e.itemcode = c->marker.itemcode;
                e.markerflag = c->marker.flag;
                // Copied by length, so a zero byte in the marker would not cut the data short.
                e.data.assign(reinterpret_cast<const char*>(c->marker.data),
                              size_t(c->marker.length));
            }
            if (c->action == tagact_anchor)
                for (int32 i = 0; c->link.name[i] != 0; ++i)
                    e.name.push_back(char16_t(c->link.name[i]));
            out.push_back(e);
            if (c->action == tagact_end)
                break;
            tagscan(c);
        }
        return out;
    }

    static std::vector<int32> acts(const std::vector<event>& d)
    {
        std::vector<int32> a;
        for (const event& e : d)
            a.push_back(e.action);
        return a;
    }

    // Collects only errors that were posted as an action of their own. An error code that travels
    // with another action, such as the end-of-input code on the end action, is not in this list
    // and has to be read from the event.
    static std::vector<int32> errs(const std::vector<event>& d)
    {
        std::vector<int32> a;
        for (const event& e : d)
            if (e.action == tagact_error)
                a.push_back(e.error);
        return a;
    }

    // Joins the runs of the text actions. How the text was split into runs is lost here; acts()
    // shows that.
    static std::u16string text(const std::vector<event>& d)
    {
        std::u16string s;
        for (const event& e : d)
            s += e.text;
        return s;
    }

    // Returns a pointer into the given list, or nullptr when no event has the action. It is valid
    // only as long as the list is neither destroyed nor reassigned.
    static const event* first(const std::vector<event>& d, int32 action)
    {
        for (const event& e : d)
            if (e.action == action)
                return &e;
        return nullptr;
    }
};

// ---- version and encoding ----

TEST_F(Dispatch, VersionAndEncodingTagsSilenceTheRestOfTheirLine)
{
    // A source starts with version 7 and encoding 1, which is what a row shows when its tag
    // changes nothing. Too large values are limited: version 20000 becomes 10000 and encoding 12
    // becomes 9. A $ has no default here, so it reports an error and leaves the value alone, yet
    // the rest of the line is still skipped. The line end itself goes with the skipped text:
    // "text<e9>gone\rkept" reads as "textkept".
    struct vcase {
        const char16_t* text;
        int32 version;
        int32 enccode;
        std::u16string runs;
        std::vector<int32> errors;
    } cases[] = {
        {u"<v5.5>gone\rkept", v16(5.5), 1, u"kept", {}},
        {u"<v7.00><e1>gone\rkept", v16(7), 1, u"kept", {}},
        {u"<v 3>gone<*C>more\rkept", v16(3), 1, u"kept", {}},
        {u"<v20000>\rkept", v16(10000), 1, u"kept", {}},
        {u"<v$>gone\rkept", v16(7), 1, u"kept", {tagerr_nodefault}},
        {u"<e5>\rkept", v16(7), 5, u"kept", {}},
        {u"<e12>\rkept", v16(7), 9, u"kept", {}},
        {u"<e$>gone\rkept", v16(7), 1, u"kept", {tagerr_nodefault}},
        {u"text<e9>gone\rkept", v16(7), 9, u"textkept", {}},
    };
    for (const vcase& k : cases) {
        // Narrows the tag unit by unit for the trace label, which works because the texts in this
        // table are plain ASCII.
        SCOPED_TRACE(std::string(k.text, k.text + std::char_traits<char16_t>::length(k.text)));
        std::vector<event> d = read(k.text);
        EXPECT_EQ(text(d), k.runs);
        EXPECT_EQ(errs(d), k.errors);
        EXPECT_EQ(c->version, k.version);
        EXPECT_EQ(c->enccode, k.enccode);
        EXPECT_EQ(c->defstate, 0) << "the line end ends the skip";
    }
}

// The encoding tag switches how the rest of a byte source is read.
TEST_F(Dispatch, TheEncodingTagSwitchesTheSource)
{
    // The same byte 0x80 comes out as the euro sign or as a capital A with dieresis, depending on
    // the tag before it. The line end after each tag is needed because the encoding tag silences
    // the rest of its own line.
    struct ecase {
        std::string bytes;
        std::u16string runs; // as the drain reports them on this build
    } cases[] = {
        {"\x80", B(u"\u20AC")},                  // Windows Latin by default
        {"<e0>\r\x80", B(u"\u00C4")},            // Mac Roman
        {"<e9>\rcaf\xC3\xA9", B(u"caf\u00E9")},  // UTF-8
        {"<e5>\r\x80", u"\u0080"},               // encoding 0: each byte itself
        {"<e1>\r\x80", B(u"\u20AC")},
    };
    for (const ecase& k : cases) {
        SCOPED_TRACE(k.bytes);
        bytes = k.bytes;
        tagstartbytes(c, tagopt_tags, bytes.data(), 0, int32(bytes.size()), false,
                      xt.doc.curdoc());
        EXPECT_EQ(text(events()), k.runs);
    }
}

// ---- master pages ----

TEST_F(Dispatch, MastersByNumberAndByEitherFormOfTheirName)
{
    host::document& doc = host::newdocument(); // master 3: "A-Master A" / "Master A"
    // The new master lands at index 4, right after the document's own at 3. Numbers in the tag
    // count from the first of these, so number 1 is index 3 and number 2 is index 4.
    ASSERT_EQ(host::addmaster(doc, u"B-Body", u"Body"), 4);
    struct mcase {
        const char16_t* tag;
        // Fractions are cut, so "2.7" selects number 2 and thus index 4. Numbers 0, 3, -1 and
        // 40000 match no master. Names match in either form and regardless of case, unlike H&J
        // names, and $ selects the first master.
        int16 master; // 0: error 19
        // The p and f letters set these separately and may be combined; without them both stay 0,
        // also after an earlier row had set them.
        uint16 page, firstflag;
    } cases[] = {
        {u"<&m1>", 3, 0, 0},
        {u"<&m2>", 4, 0, 0},
        {u"<&m\"2.7\">", 4, 0, 0},
        {u"<&m$>", 3, 0, 0},
        {u"<&m3>", 0, 0, 0},
        {u"<&m0>", 0, 0, 0},
        {u"<&m\"-1\">", 0, 0, 0},
        {u"<&m\"40000\">", 0, 0, 0},
        {u"<&m\"b-body\">", 4, 0, 0},
        {u"<&m\"BODY\">", 4, 0, 0},
        {u"<&m\"Master A\">", 3, 0, 0},
        {u"<&m\"Nobody\">", 0, 0, 0},
        {u"<&m\"\">", 0, 0, 0},
        {u"<&mp2>", 4, 1, 0},
        {u"<&mf1>", 3, 0, 1},
        {u"<&mpf\"Body\">", 4, 1, 1},
        {u"<^m2>", 4, 0, 0},
        {u"<^mpf1>", 3, 1, 1},
    };
    for (const mcase& k : cases) {
        SCOPED_TRACE(std::string(k.tag, k.tag + std::char_traits<char16_t>::length(k.tag)));
        // The x after the tag shows that scanning resumes right behind the > both when a master is
        // found and when it is not.
        std::vector<event> d = read(std::u16string(k.tag) + u"x");
        const event* m = first(d, tagact_master);
        // A failed lookup gives exactly one error and no master action, so the receiver never sees
        // an index for it.
        if (k.master == 0) {
            EXPECT_EQ(m, nullptr);
            EXPECT_EQ(errs(d), std::vector<int32>{tagerr_master});
        } else {
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->master, k.master);
            EXPECT_EQ(m->masterpage, k.page);
            EXPECT_EQ(m->masterfirst, k.firstflag);
            EXPECT_EQ(errs(d), std::vector<int32>{});
        }
        EXPECT_EQ(text(d), u"x") << "the tag ends at its >";
    }
}

TEST_F(Dispatch, WithoutADocumentNoMasterIsFound)
{
    // No document is created in this test, so even number 1, which is valid in the table above,
    // gives the master error.
    std::vector<event> d = read(u"<&m1>");
    EXPECT_EQ(first(d, tagact_master), nullptr);
    EXPECT_EQ(errs(d), std::vector<int32>{tagerr_master});
}

// ---- the literal <, continuation, comments ----

TEST_F(Dispatch, ContinuationsCommentsAndTheLiteralLess)
{
    struct ccase {
        const char* name;
        const char16_t* text;
        // A < inside a tag closes it and becomes text itself, so in "<*C<x>y" the rest, x>y, is
        // plain text too. A line end inside a comment is not swallowed: it ends the tag with an
        // error and is then read as text with all that follows, so the *C behind it never runs.
        std::u16string runs;
        // A colon drops the unit after it, and a carriage return with its line feed counts as one.
        // The > is the exception: it still ends the tag, but with an error.
        std::vector<int32> errors;
        // Shows which code ran last: *C gives 1, *R 2, *J 3 and *F 4, while 0 means that none was
        // applied.
        int32 just;
    } cases[] = {
        {"< ends the tag as a literal <", u"<*C<x>y", u"<x>y", {}, 1},
        {"blanks between codes", u"< *R \t *C>x", u"x", {}, 1},
        {"x does nothing", u"<x*R x>y", u"y", {}, 2},
        {"a continued line", u"a<*C:\r\n*R>b", u"ab", {}, 2},
        {"a continued line without a line feed", u"a<*C:\r*J>b", u"ab", {}, 3},
        {"a continuation drops any unit", u"<:Q*R>b", u"b", {}, 2},
        {": before >", u"a<*C:>b", u"ab", {tagerr_badarg}, 1},
        {"a comment, then a code", u"<'a > comment'*R>x", u"x", {}, 2},
        {"a tag of only a comment", u"a<'note'>b", u"ab", {}, 0},
        {"an escaped quote stays in the comment", u"<'it\\'s'*C>x", u"x", {}, 1},
        {"other backslashes are dropped", u"<'a\\b'*F>x", u"x", {}, 4},
        {"a line end inside a comment", u"a<'no\rte'*C>b", u"a\rte'*C>b", {tagerr_lineend}, 0},
        {"a backslash before a line end", u"a<'no\\\rb", u"a\rb", {tagerr_lineend}, 0},
    };
    for (const ccase& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<event> d = read(k.text);
        EXPECT_EQ(text(d), k.runs);
        EXPECT_EQ(errs(d), k.errors);
        EXPECT_EQ(c->pa.just, k.just);
    }
}

TEST_F(Dispatch, TheEndOfInputInsideATagEndsTheSource)
{
    // The inputs stop at different depths: in a comment, after a continuation, and after the
    // first, second or third letter of a code.
    for (const char16_t* t : {u"a<'comment", u"a<*C:", u"a<&", u"a<*", u"a<^", u"a<&tr",
                              u"a<&m", u"a<e", u"a<*h", u"a<X"}) {
        SCOPED_TRACE(std::string(t, t + std::char_traits<char16_t>::length(t)));
        std::vector<event> d = read(t);
        EXPECT_EQ(text(d), u"a");
        ASSERT_FALSE(d.empty());
        EXPECT_EQ(d.back().action, tagact_end);
        // The code comes with the end action itself rather than as a separate error action, so
        // errs() would not show it.
        EXPECT_EQ(d.back().error, tagerr_eoi);
    }
}

// ---- raw markers ----

TEST_F(Dispatch, RawMarkersKeepTheirPrintableUnitsUpTo2047)
{
    // Longer than the 2047 units a marker keeps. The surplus is dropped but still read up to the
    // >, so the x behind it arrives as text.
    const std::u16string longtext(3000, u'q');
    struct rcase {
        const char* name;
        std::u16string text;
        std::string data;
    } cases[] = {
        {"three letters", u"<#ABC>x", "ABC"},
        {"control units are dropped, line ends too", u"<#A\tB\rC\nD>x", "ABCD"},
        {"an empty marker", u"<#>x", ""},
        {"a long marker keeps 2047", u"<#" + longtext + u">x", std::string(2047, 'q')},
    };
    for (const rcase& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<event> d = read(k.text);
        // Exactly one marker action is expected, also for the empty marker and for the overlong
        // one, and no error action.
        EXPECT_EQ(acts(d), (std::vector<int32>{tagact_newsource, tagact_marker, tagact_text,
                                               tagact_end}));
        const event* m = first(d, tagact_marker);
        ASSERT_NE(m, nullptr);
        // The item code and the flag are the same for each row, whatever the marker contains.
        EXPECT_EQ(m->itemcode, 0x416D417Au);
        EXPECT_EQ(m->markerflag, 1);
        EXPECT_EQ(m->data, k.data);
        EXPECT_EQ(text(d), u"x");
    }
    // at the end of input the marker is posted, then the end
    std::vector<event> d = read(u"<#AB");
    EXPECT_EQ(acts(d), (std::vector<int32>{tagact_newsource, tagact_marker, tagact_end}));
    // Unlike the unfinished tags in the test above, an unfinished raw marker still delivers what
    // it collected; the end-of-input code follows on the end action.
    EXPECT_EQ(d.back().error, tagerr_eoi);
    EXPECT_EQ(first(d, tagact_marker)->data, "AB");
}

// ---- paragraph codes ----

TEST_F(Dispatch, AlignmentAndKeepWithNext)
{
    struct pcase {
        const char16_t* text;
        int32 just;
        // The number acts as a switch: 5 turns the flag on as 1 does, and -3 turns it off as 0
        // does. There is no default for $, so "*kn1*kn$" reports an error and keeps the flag that
        // *kn1 had set.
        bool keep;
        std::vector<int32> errors;
    } cases[] = {
        {u"<*L>", 0, false, {}},  {u"<*C>", 1, false, {}}, {u"<*R>", 2, false, {}},
        {u"<*J>", 3, false, {}},  {u"<*F>", 4, false, {}}, {u"<*R*L>", 0, false, {}},
        {u"<*kn1>", 0, true, {}}, {u"<*kn1*kn0>", 0, false, {}},
        {u"<*kn5>", 0, true, {}}, {u"<*kn-3>", 0, false, {}},
        {u"<*kn1*kn$>", 0, true, {tagerr_nodefault}},
        {u"<*kn 1 *C>", 1, true, {}},
    };
    for (const pcase& k : cases) {
        SCOPED_TRACE(std::string(k.text, k.text + std::char_traits<char16_t>::length(k.text)));
        std::vector<event> d = read(k.text);
        EXPECT_EQ(errs(d), k.errors);
        EXPECT_EQ(c->pa.just, k.just);
        // Only this bit is tested, because the flags word can hold others.
        EXPECT_EQ((c->pa.flags & pa_keepwithnext) != 0, k.keep);
    }
}

TEST_F(Dispatch, HJsAreFoundByName)
{
    host::document& doc = host::newdocument(); // H&J "Standard" at index 0
    // The 9 is the id of the H&J, not its place in the list. The paragraph stores the place, which
    // is why the lookup of "Tight" below expects 1.
    ASSERT_EQ(host::addhj(doc, {9, u"Tight"}), 9);
    struct hcase {
        const char* name;
        const char16_t* text;
        // The value 5 lies beyond the two entries of the list, which forces the fallback to index
        // 0. The row for "Standard" sets it to 1 to show that a given name does not take the
        // style's H&J.
        int16 styleshj; // the H&J of the current paragraph style (for $)
        // Since 7 is no valid index here, finding it afterwards proves that a failed lookup left
        // the paragraph untouched.
        int16 hj;       // the paragraph's afterwards; it starts as 7
        std::vector<int32> errors;
    } cases[] = {
        {"by name", u"<*h\"Tight\">", 0, 1, {}},
        {"the first one", u"<*h\"Standard\">", 1, 0, {}},
        {"names are exact", u"<*h\"tight\">", 0, 7, {tagerr_hj}},
        {"unknown", u"<*h\"Loose\">", 0, 7, {tagerr_hj}},
        {"$: the style's H&J (host 6 fetches none: Standard)", u"<*h$>", 1, h6 ? 0 : 1, {}},
        {"$: Standard when the style's cannot be had", u"<*h$>", 5, 0, {}},
        {"a line end in the argument", u"<*h\"Tig\rht\">", 0, 7, {tagerr_lineend}},
    };
    for (const hcase& k : cases) {
        SCOPED_TRACE(k.name);
        // read() would drain the source at once, so the two H&J values are set by hand between the
        // start and the first scan.
        start(k.text, tagopt_tags);
        c->pa.handjset = 7;
        c->scratchpara.pattrs.handjset = k.styleshj;
        std::vector<event> d = events();
        EXPECT_EQ(errs(d), k.errors);
        EXPECT_EQ(c->pa.handjset, k.hj);
    }
}

// In a paragraph style definition the codes act on the style; in a
// character style definition they set error 45 and change neither the
// character style nor the current paragraph.
TEST_F(Dispatch, ParagraphCodesInStyleDefinitions)
{
    start(u"<*R*kn1>", tagopt_tags);
    // State 1 is a paragraph style definition and state 2, below, a character style definition. It
    // is set after the start and before the first scan, so the tag is already read inside the
    // definition.
    c->defstate = 1;
    std::vector<event> d = events();
    EXPECT_EQ(errs(d), std::vector<int32>{});
    EXPECT_EQ(c->defpara.pattrs.just, 2);
    EXPECT_NE(c->defpara.pattrs.flags & pa_keepwithnext, 0);
    // The current paragraph must not follow the style: it keeps the left alignment and the clear
    // flag it began with.
    EXPECT_EQ(c->pa.just, 0);
    EXPECT_EQ(c->pa.flags & pa_keepwithnext, 0);

    for (const char16_t* t : {u"<*C>", u"<*kn1>", u"<*h\"Standard\">", u"<*p(1pt,2pt)>",
                              u"<*t(10pt,0,\" \")>", u"<*ra(1pt)>", u"<*d(2,3)>", u"<*kt(A)>"}) {
        SCOPED_TRACE(std::string(t, t + std::char_traits<char16_t>::length(t)));
        // The unknown code in a second tag is a probe. If part of a refused code's list were left
        // over, it would be read as codes or text and the errors would no longer be exactly these
        // two.
        start(std::u16string(t) + u"<*Q>", tagopt_tags);
        c->defstate = 2;
        // Both structures are copied whole and compared whole below, so a change to any field is
        // noticed, not just to the ones these codes normally set.
        charsheet before = c->defchar;
        paraattrs pa = c->pa;
        d = events();
        EXPECT_EQ(errs(d), (std::vector<int32>{tagerr_parainchar, tagerr_unknowncode}))
            << "the list is consumed: the next tag reads as a tag";
        EXPECT_EQ(std::memcmp(&before, &c->defchar, sizeof before), 0);
        EXPECT_EQ(std::memcmp(&pa, &c->pa, sizeof pa), 0);
    }
}

// Inside a skipped definition (states 3 and 4) a tag does nothing and the
// text after its > is read; the line end ends the definition.
TEST_F(Dispatch, SkippedDefinitionsSkipWholeTags)
{
    // The states differ only in the action posted at the line end, def8 for 3 and def9 for 4.
    // Neither the *R nor the text box in the skipped tag leaves a trace, and "gone" is not
    // reported.
    for (int32 state : {3, 4}) {
        SCOPED_TRACE(state);
        start(u"<*R&tb(1,2)>gone\r<*C>kept", tagopt_tags);
        c->defstate = state;
        std::vector<event> d = events();
        EXPECT_EQ(acts(d), (std::vector<int32>{tagact_newsource,
                                               state == 3 ? tagact_def8 : tagact_def9,
                                               tagact_text, tagact_end}));
        EXPECT_EQ(text(d), u"kept");
        EXPECT_EQ(c->pa.just, 1) << "only the tag after the line end applies";
    }
    // Input that ends inside a skipped tag posts just the end; no line end was reached, so there
    // is no def8 action.
    start(u"<*R", tagopt_tags);
    c->defstate = 3;
    EXPECT_EQ(acts(events()), (std::vector<int32>{tagact_newsource, tagact_end}));
}

// ---- unknown codes ----

TEST_F(Dispatch, UnknownCodesSetError2AndTheTagGoesOn)
{
    struct ucase {
        const char16_t* text;
        // Each unknown code costs one error and reading goes on at the next unit, so "QQ*C" gives
        // two errors and still centers. A > where a further letter was expected ends the tag as
        // usual, and a line end there gives 13 and stays in the text. After X a wrong letter gives
        // 1 rather than 2, and the *C behind it still works.
        std::vector<int32> errors;
        std::u16string runs;
        int32 just;
    } cases[] = {
        {u"a<Q>b", {2}, u"ab", 0},
        {u"a<QQ*C>b", {2, 2}, u"ab", 1},
        {u"a<*Q*R>b", {2}, u"ab", 2},
        {u"a<*>b", {2}, u"ab", 0},
        {u"a<*k>b", {2}, u"ab", 0},
        {u"a<*kx*C>b", {2}, u"ab", 1},
        {u"a<*rz>b", {2}, u"ab", 0},
        {u"a<^z*C>b", {2}, u"ab", 1},
        {u"a<^>b", {2}, u"ab", 0},
        {u"a<&>b", {2}, u"ab", 0},
        {u"a<&z*C>b", {2}, u"ab", 1},
        {u"a<&tz>b", {2}, u"ab", 0},
        {u"a<&trx>b", {2}, u"ab", 0},
        {u"a<&tcz>b", {2}, u"ab", 0},
        {u"a<&nz>b", {2}, u"ab", 0},
        {u"a<&pz>b", {2}, u"ab", 0},
        {u"a<&lz>b", {2}, u"ab", 0},
        {u"a<&Cz>b", {2}, u"ab", 0},
        {u"a<&Yz>b", {2}, u"ab", 0},
        {u"a<Xz*C>b", {1}, u"ab", 1},
        {u"a<X>b", {2}, u"ab", 0},
        {u"a<*\rb", {13}, u"a\rb", 0},
        {u"a<&t\rb", {13}, u"a\rb", 0},
        {u"a<*k\rb", {13}, u"a\rb", 0},
        {u"a<o>b", h6 ? std::vector<int32>{2} : std::vector<int32>{}, u"ab", 0},
    };
    for (const ucase& k : cases) {
        SCOPED_TRACE(std::string(k.text, k.text + std::char_traits<char16_t>::length(k.text)));
        std::vector<event> d = read(k.text);
        EXPECT_EQ(errs(d), k.errors);
        EXPECT_EQ(text(d), k.runs);
        EXPECT_EQ(c->pa.just, k.just);
    }
}

// ---- tables ----

TEST_F(Dispatch, ANinthTableIsRefusedAndItsListIsNotRead)
{
    // Eight tables may be open at once, and these starts fill that limit without closing one.
    std::u16string eight;
    for (int i = 0; i < 8; ++i)
        eight += u"<&ts>";
    std::vector<event> d = read(eight + u"<&tsu(*C)>");
    std::vector<int32> expected{tagact_newsource};
    expected.insert(expected.end(), 8, tagact_tablestart);
    // The ninth start gives the first error. Its list is then read as ordinary codes: the ( is
    // unknown, *C is valid and silent, and the ) is unknown, which makes three errors in all.
    expected.insert(expected.end(), {tagact_error, tagact_error, tagact_error});
    // The end of input closes the tables that are still open, one end action for each.
    expected.insert(expected.end(), 8, tagact_tableend);
    expected.push_back(tagact_end);
    EXPECT_EQ(acts(d), expected);
    EXPECT_EQ(errs(d), (std::vector<int32>{tagerr_badarg, tagerr_unknowncode,
                                           tagerr_unknowncode}));
    // With no table open the level is -1, so the refused ninth start has not been counted.
    EXPECT_EQ(c->tablelevel, -1);
}

// ---- codes handed on ----

// Each code reads its whole list (a quoted > and a sub-list inside it do
// not end the tag) and posts its action: always, or only when the list was
// read without error.
TEST_F(Dispatch, HandedOnCodesConsumeTheirListsAndPostTheirActions)
{
    // One list with a number, a quoted > and a nested list. If any of it were left unread, the tag
    // would end early or the remainder would show up as errors or text.
    const std::u16string L = u"(1,\"q>r\",(2,3))";
    const int32 T = tagact_text, E = tagact_end;
    struct hcase {
        std::u16string text;
        // A text box or table left open is closed at the end of input, hence the 11 or 21 before
        // the end without a tag for it. Two T in a row are the line end and the z, which arrive as
        // separate text actions. Text directly in a table, or in a cell opened with &tcp, is
        // dropped.
        std::vector<int32> actions; // after the start's action 2
        // Holds only errors posted as actions. "<&tb(1,\rz" has none because its start action is
        // posted regardless, whereas "<&pb(1,\rz" posts error 13 in place of its box. Opening a
        // second &Cs, or closing one that is not open, gives 43; the &Ys and &Ye pair does the
        // same with 49.
        std::vector<int32> errors;
        std::u16string runs;
    } cases[] = {
        {u"<&tb" + L + u">z", {10, T, 11, E}, {}, u"z"},
        {u"<&tbu2" + L + u">z", {10, T, 11, E}, {}, u"z"},
        {u"<&tb(1,\rz", {10, T, T, 11, E}, {}, u"\rz"}, // always, also after an error
        {u"<&pb" + L + u">z", {12, T, E}, {}, u"z"},
        {u"<&pbu2" + L + u">z", {12, T, E}, {}, u"z"},
        {u"<&pb(1,\rz", {1, T, T, E}, {13}, u"\rz"},
        {u"<&nb" + L + u">z", {12, T, E}, {}, u"z"},
        {u"<&nbu" + L + u">z", {12, T, E}, {}, u"z"},
        {u"<&nb2" + L + u">z", {12, T, E}, {}, u"z"},
        {u"<&lb" + L + u">z", {12, T, E}, {}, u"z"},
        {u"<&lbu" + L + u">z", {12, T, E}, {}, u"z"},
        {u"<&g" + L + u">z", {13, T, E}, {}, u"z"},
        {u"<&g(1,(2\rz", {13, T, T, E}, {}, u"\rz"},
        {u"<^f" + L + u">z", {15, T, E}, {}, u"z"},
        {u"<^f(\"a\rz", {1, T, T, E}, {13}, u"\rz"},
        {u"<&o" + L + u">z", {T, E}, {}, u"z"},
        {u"<*kt" + L + u">z", {T, E}, {}, u"z"},
        {u"<*d" + L + u">z", {T, E}, {}, u"z"},
        {u"<*p" + L + u">z", {T, E}, {}, u"z"},
        {u"<*ra" + L + u"*rb" + L + u">z", {T, E}, {}, u"z"},
        {u"<*t" + L + u">z", {T, E}, {}, u"z"},
        {u"<&te>z", {11, T, E}, {}, u"z"},
        {u"<&ts" + L + u">z", {20, 21, E}, {}, u""}, // text outside a cell is dropped
        {u"<&tsu" + L + u"&tse>z", {20, 21, T, E}, {}, u"z"},
        {u"<&ts><&trs" + L + u"&tre>", {20, 22, 23, 21, E}, {}, u""},
        {u"<&ts><&tcs" + L + u">z<&tce>", {20, 24, T, 25, 21, E}, {}, u"z"},
        {u"<&ts><&tcp" + L + u">z<&tce>", {20, 24, 25, 21, E}, {}, u""},
        {u"<&ts><&trs(\rz", {20, 22, 21, E}, {}, u""},
        {u"<A(x,AIPD,\"q>r\")[name]>z", {16, T, E}, {}, u"z"},
        {u"<A(x,AIPD)>z", {1, T, E}, {1}, u"z"},       // no [name]
        {u"<A(x,AIPD)[name>z", {1, E}, {1}, u""},   // no ]: the rest is the name
        {u"<A(x,AIPD)\rz", {1, 1, T, T, E}, {1, 13}, u"\rz"},
        {u"<&Cb" + L + u">z", {16, T, E}, {}, u"z"},
        {u"<&Cs><&Ce" + L + u">z", {16, 16, T, E}, {}, u"z"},
        {u"<&Ce>z", {1, T, E}, {43}, u"z"},
        {u"<&Cs><&Cs>z", {16, 1, T, E}, {43}, u"z"},
        {u"<&Yb" + L + u">z", {31, T, E}, {}, u"z"},
        {u"<&Yb(\"a\rz", {1, T, T, E}, {13}, u"\rz"},
        {u"<&Ys><&Ye" + L + u">z", {29, 30, T, E}, {}, u"z"},
        {u"<&Ye>z", {1, T, E}, {49}, u"z"},
        {u"<&Ys><&Ys>z", {29, 1, T, E}, {49}, u"z"},
        {u"<XO><XC,\"q>r\",(2,3)>z", {17, 18, T, E}, {}, u"z"},
        {u"<XI,\"q>r\",b>z", {19, T, E}, {}, u"z"},
        {u"<XC,a>z", {18, T, E}, {}, u"z"}, // error 1 travels with action 18
        {u"<@Emph:fz>z", {T, E}, {}, u"z"},
        {u"<@Emph\rz", {1, T, T, E}, {13}, u"\rz"},
    };
    for (const hcase& k : cases) {
        SCOPED_TRACE(std::string(k.text.begin(), k.text.end()));
        std::vector<event> d = read(k.text);
        std::vector<int32> expected{tagact_newsource};
        expected.insert(expected.end(), k.actions.begin(), k.actions.end());
        EXPECT_EQ(acts(d), expected);
        EXPECT_EQ(errs(d), k.errors);
        EXPECT_EQ(text(d), k.runs);
    }
#if MORVIT_HOST != 6
    // Outside host 6 the o code exists: it takes a list like the others and posts no action. On
    // host 6 it counts as unknown, as the table of unknown codes expects.
    std::vector<event> d = read(u"<o" + L + u">z");
    EXPECT_EQ(acts(d), (std::vector<int32>{tagact_newsource, T, E}));
    EXPECT_EQ(text(d), u"z");
#endif
}

// What the action protocol reads of a box or table tag: its kind and
// whether it is anchored.
TEST_F(Dispatch, BoxAndTableTagsPresetTheirKindAndAnchoring)
{
    struct bcase {
        const char16_t* text;
        int32 action;
        // Text boxes and &tcs cells give 3, picture boxes and &tcp cells 4, tables 2, and the &nb
        // and &lb codes 0.
        int32 kind;
        // The u in a code clears this. A cell has no u of its own and takes the setting of its
        // table: 0 inside &tsu, 1 inside &ts.
        int32 anchored;
    } cases[] = {
        {u"<&tb()>", tagact_textboxstart, 3, 1},   {u"<&tbu()>", tagact_textboxstart, 3, 0},
        {u"<&pb2()>", tagact_box, 4, 1},           {u"<&pbu2()>", tagact_box, 4, 0},
        {u"<&nb()>", tagact_box, 0, 1},            {u"<&lbu()>", tagact_box, 0, 0},
        {u"<&ts()>", tagact_tablestart, 2, 1},     {u"<&tsu()>", tagact_tablestart, 2, 0},
        {u"<&tsu><&tcs>", tagact_cellstart, 3, 0}, {u"<&ts><&tcp>", tagact_cellstart, 4, 1},
    };
    for (const bcase& k : cases) {
        SCOPED_TRACE(std::string(k.text, k.text + std::char_traits<char16_t>::length(k.text)));
        start(k.text, tagopt_tags);
        int32 a = tagact_none;
        // Stops right at the wanted action instead of draining the source, because the box fields
        // are read from the context and later scans may change them. The bound and the end check
        // finish the loop if the action never comes, and the assertion below then fails.
        for (int32 n = 0; n < 20 && a != k.action && a != tagact_end; ++n)
            a = tagscan(c);
        ASSERT_EQ(a, k.action);
        EXPECT_EQ(c->box.contentkind, k.kind);
        EXPECT_EQ(c->box.anchored, k.anchored);
    }
}

TEST_F(Dispatch, LinkMarkersAndAnchorsLeaveTheirData)
{
    // The complete marker, the opening one and the closing one carry three different item codes;
    // only the complete one has flag 0.
    std::vector<event> d = read(u"<&Cb(1)><&Cs><&Ce(x)>");
    std::vector<uint32> codes;
    std::vector<uint16> flags;
    for (const event& e : d)
        if (e.action == tagact_marker) {
            codes.push_back(e.itemcode);
            flags.push_back(e.markerflag);
        }
    EXPECT_EQ(codes, (std::vector<uint32>{0x41495064, 0x41495044, 0x41495024}));
    EXPECT_EQ(flags, (std::vector<uint16>{0, 1, 1}));
    // The closing tag has cleared the open state, without which a further &Ce or &Cs would be
    // judged wrongly.
    EXPECT_EQ(c->linkmarkeropen, 0);

    // The quoted > belongs to the name and does not end the tag. A w without a name still posts an
    // anchor, with an empty name.
    d = read(u"<w\"Chapter>1\"><&Ya\"Two\"><w>");
    std::vector<std::u16string> names;
    for (const event& e : d)
        if (e.action == tagact_anchor)
            names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::u16string>{B(u"Chapter>1"), B(u"Two"), u""}));
    EXPECT_EQ(errs(d), std::vector<int32>{});

    // A line end inside the quoted name suppresses the anchor altogether. The error is the
    // bad-argument one, not the line-end error that the H&J code gives for the same slip.
    d = read(u"<w\"open\r");
    EXPECT_EQ(first(d, tagact_anchor), nullptr);
    EXPECT_EQ(errs(d), std::vector<int32>{tagerr_badarg});
}

} // namespace
