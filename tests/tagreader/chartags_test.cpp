// The character-attribute codes and special characters through the scan
// loop: style bits with their toggles, set forms and exclusive pairs, the
// style-sheet forms ($, a$, N$, G$), the value codes with their ranges,
// defaults and relative forms, the scale's direction, the baseline shift at
// a size and a version, fonts and colours by name, the specials of each
// build with the one-character no-break and the page-number kinds, and the
// errors after which the text goes on.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "foundation/hostapi.h"
#include "host/host.h"
#include "host/model/document.h"
#include "tagreader/tagcodes.h"
#include "tagreader/tagtest.h"

namespace {

// Runs short tagged texts through the scan loop and checks the actions it delivers together with
// the character attributes in the context. read() starts a text from a given record and takes a
// snapshot at each action, since attributes can differ from run to run. Tests that also need style
// sheets call start() first, then fill the context's fields, then drain(); filling them earlier
// would act on the context before it is restarted. A new document for each test holds the fonts
// and colours looked up by name. The flag h6 picks the expectations of the host 6 build.
constexpr bool h6 = kHostVersion == 6;
constexpr xtfixed one = 0x10000;

constexpr xtfixed v16(double v)
{
    // Rounds to the nearest unit: 0.4 is 26214.4 and becomes 26214, 0.8 is 52428.8 and becomes
    // 52429. Half a unit is subtracted for negative values because the cast cuts toward zero.
    return xtfixed(v * 65536 + (v < 0 ? -0.5 : 0.5));
}

// An ASCII text as UTF-16.
std::u16string u16(const char* s)
{
    return std::u16string(s, s + std::strlen(s));
}

// An action with the attributes in force for it.
struct seen {
    int32 action;
    int32 error;
    std::u16string text;
    uint16 face;
    int32 pagekind;
};

class CharTags : public TagTest {
protected:
    host::document* doc = nullptr;

    void SetUp() override
    {
        TagTest::SetUp();
        // Made after the base fixture is set up; the font and colour tests add their entries to
        // it, and the pointer is borrowed, not deleted here.
        doc = &host::newdocument();
    }

    // A plain 12 pt record in black.
    static charattrs plain()
    {
        // Value-initialised, so style bits, font, kern, track, baseline shift and scale flags
        // start at 0, and the fields below are those where 0 would not mean plain.
        charattrs a{};
        a.size = 12 * one;
        a.hscale = one;
        a.colorid = int16(color_black);
        a.shade = one;
        a.opacity = one;
        return a;
    }

    // Reads the text with tags on from the current attributes ca.
    std::vector<seen> read(std::u16string_view text, const charattrs& ca)
    {
        start(text, tagopt_tags);
        c->ca = ca;
        std::vector<seen> out;
        // The limit keeps a scanner that stops making progress from hanging the test; the last
        // entry is then not the end action, which the checks on d.back() catch.
        for (int32 n = 0; n < 1000; ++n) {
            // The first snapshot is taken before tagscan has run and shows what start() left; the
            // exact run lists further down rely on that not being a text action.
            seen s{c->action, c->error, {}, c->ca.face, c->pagekind};
            if (c->action == tagact_text)
                for (int32 i = 0; i < c->runlen; ++i)
                    s.text.push_back(char16_t(c->run[i]));
            // Stored before the test for the end, so the last entry is the end action and errs()
            // can find its error.
            out.push_back(s);
            if (c->action == tagact_end)
                break;
            tagscan(c);
        }
        return out;
    }

    std::vector<seen> read(std::u16string_view text) { return read(text, plain()); }

    // The errors of the error actions, and that of the end (12 at the end
    // of input inside a tag).
    static std::vector<int32> errs(const std::vector<seen>& d)
    {
        std::vector<int32> e;
        for (const seen& s : d)
            if (s.action == tagact_error || (s.action == tagact_end && s.error != 0))
                e.push_back(s.error);
        return e;
    }

    static std::u16string texts(const std::vector<seen>& d)
    {
        std::u16string t;
        for (const seen& s : d)
            t += s.text;
        return t;
    }

    // A bare {} cannot be passed to EXPECT_EQ, so the empty list gets a type here.
    static std::vector<int32> none() { return {}; }
};

using CharStyle = CharTags;
using CharValue = CharTags;
using CharFont = CharTags;
using Special = CharTags;

// ---- style bits ----

TEST_F(CharStyle, CodesToggleOrSetTheirBitsAndClearTheExclusiveOne)
{
    // "<BB>" toggles twice and ends at 0, while "<~B~B>" sets twice and ends at 0x1. Exclusive
    // codes clear their partner: "<HK>" leaves 0x400 alone, and "<~W>" on 0x5 drops underline 0x4,
    // keeps bold 0x1 and adds 0x1000, giving 0x1001. "<O S V />" adds up 0x8, 0x10, 0x100 and
    // 0x200 to 0x318; the spaces have no effect.
    struct facecase {
        const char* tag;
        uint16 before;
        uint16 after;
    } cases[] = {
        {"<B>", 0, 0x1},          {"<BB>", 0, 0},            {"<~B~B>", 0, 0x1},
        {"<~B>", 0x1, 0x1},       {"<I>", 0x2, 0},           {"<O S V />", 0, 0x318},
        {"<KH>", 0, 0x800},       {"<HK>", 0, 0x400},        {"<~K>", 0x800, 0x400},
        {"<UW>", 0, 0x1000},      {"<WU>", 0, 0x4},          {"<~W>", 0x5, 0x1001},
        {"<+->", 0, 0x40},        {"<-+>", 0, 0x20},         {"<~->", 0x21, 0x41},
        {"<U>", 0x1004, 0},       // toggling underline off also clears word underline
        {"<P>", 0xFFFF, 0},       {"<PB>", 0x2A, 0x1},
    };
    for (const facecase& k : cases) {
        SCOPED_TRACE(k.tag);
        charattrs a = plain();
        a.face = k.before;
        std::vector<seen> d = read(u16(k.tag) + u"x", a);
        EXPECT_EQ(errs(d), none());
        EXPECT_EQ(c->ca.face, k.after);
        EXPECT_EQ(texts(d), u"x");
    }
    // every code: once on, twice off, set twice on
    const struct { char16_t code; uint16 bit; } bits[] = {
        {u'B', 0x1}, {u'I', 0x2}, {u'U', 0x4}, {u'W', 0x1000}, {u'O', 0x8}, {u'S', 0x10},
        {u'+', 0x20}, {u'-', 0x40}, {u'V', 0x100}, {u'/', 0x200}, {u'K', 0x400}, {u'H', 0x800},
    };
    for (const auto& b : bits) {
        SCOPED_TRACE(char(b.code));
        const std::u16string code(1, b.code), tilde = u"~" + code;
        read(u"<" + code + u">");
        EXPECT_EQ(c->ca.face, b.bit);
        read(u"<" + code + code + u">");
        EXPECT_EQ(c->ca.face, 0);
        read(u"<" + tilde + tilde + u">");
        EXPECT_EQ(c->ca.face, b.bit);
    }
}

TEST_F(CharStyle, DollarFormsTakeTheStyleSheetsBits)
{
    // With 0x82 in the paragraph style and 0x404 in the character style, "<$>" replaces the whole
    // set of bits, so 0x1 is lost. "<N$>" moves just the no-break bit 0x80: 0x1 becomes 0x81, and
    // "<N$$>" takes it from 0x81 again because 0x404 does not contain it.
    struct dollarcase {
        const char* tag;
        uint16 before;
        uint16 after;
    } cases[] = {
        {"<$>", 0x1, 0x82},        // the paragraph style's bits
        {"<$$>", 0x1, 0x404},      // the character style's
        {"<$B>", 0, 0x83},         // the B after $ is a code of its own
        {"<N1>", 0x1, 0x81},       {"<N0>", 0x81, 0x1},
        {"<N$>", 0x1, 0x81},       // the paragraph style has no-break
        {"<N$$>", 0x81, 0x1},      // the character style has none
        {"<N1N$$>", 0, 0},
    };
    for (const dollarcase& k : cases) {
        SCOPED_TRACE(k.tag);
        start(u16(k.tag), tagopt_tags);
        c->ca = plain();
        c->ca.face = k.before;
        // The two styles share no bits, so taking the wrong one would show.
        c->scratchpara.cattrs.face = 0x82;
        c->scratchchar.attrs.face = 0x404;
        std::vector<drained> d = drain();
        EXPECT_EQ(errors(d), none());
        EXPECT_EQ(c->ca.face, k.after);
    }
}

TEST_F(CharStyle, WholeRecordFromAStyleSheet)
{
    charattrs para = plain(), chr = plain(), a = plain();
    para.size = 9 * one;
    para.font = 3;
    chr.size = 30 * one;
    chr.colorid = 6;
    start(u"<a$>x<a$$>y", tagopt_tags);
    c->scratchpara.cattrs = para;
    c->scratchchar.attrs = chr;
    c->ca = a;
    // A tag without an error delivers no action of its own, so this one call applies <a$> and
    // stops at the x.
    tagscan(c);
    ASSERT_EQ(c->action, tagact_text);
    // Comparing the whole record also catches a field that was left over; after <a$$> the
    // paragraph style's font 3 must be gone as well.
    EXPECT_EQ(std::memcmp(&c->ca, &para, sizeof para), 0);
    tagscan(c);
    ASSERT_EQ(c->action, tagact_text);
    EXPECT_EQ(std::memcmp(&c->ca, &chr, sizeof chr), 0);

    // a without $: error 1, and the unit after it is the next code
    std::vector<seen> d = read(u"<aB>x");
    EXPECT_EQ(errs(d), std::vector<int32>{tagerr_badarg});
    EXPECT_EQ(c->ca.face, 0x1);
    EXPECT_EQ(c->ca.size, 12 * one) << "the record stays";
    EXPECT_EQ(texts(d), u"x");
}

TEST_F(CharStyle, ErrorsAfterTildeAndNLeaveTheTextGoingOn)
{
    // After an error the scanner picks up again at a defined place: in "<~P B>" the P is used up
    // by the error and B still sets bold. A line end or '>' is left to the scanner instead, so
    // "<N" before a line end reports the missing digit first and the unfinished tag second.
    struct errcase {
        std::u16string text;
        std::vector<int32> errors;
        std::u16string text_out;
        uint16 face;
    } cases[] = {
        {u"<~Q>x", {tagerr_unknowncode}, u"x", 0},
        {u"<~P B>x", {tagerr_unknowncode}, u"x", 0x1},   // ~P is no set form
        {u"<~>x", {tagerr_unknowncode}, u"x", 0},        // > ends the tag
        {u"<~\rx", {tagerr_lineend}, u"\rx", 0},         // the line end is text
        {u"<~", {tagerr_eoi}, u"", 0},
        {u"<N2>x", {tagerr_range}, u"x", 0},
        {u"<N>x", {tagerr_range}, u"x", 0},              // > still ends the tag
        {u"<N\rx", {tagerr_range, tagerr_lineend}, u"\rx", 0},
        {u"<N", {tagerr_range, tagerr_eoi}, u"", 0},
    };
    for (const errcase& k : cases) {
        SCOPED_TRACE(std::string(k.text.begin(), k.text.end()));
        std::vector<seen> d = read(k.text);
        EXPECT_EQ(errs(d), k.errors);
        EXPECT_EQ(texts(d), k.text_out);
        EXPECT_EQ(c->ca.face, k.face);
        EXPECT_EQ(d.back().action, tagact_end);
    }
}

TEST_F(CharStyle, ReaderBitsOfG)
{
    // The code changes the low bits alone. From 0xF001, "<G$$>" with a style of 0x0FF3 gives
    // 0xF003: the style's lowest two bits go in, its upper digits do not, and the record keeps its
    // own 0xF000. Numbers are clamped to 0 or 1, so 7 acts as 1 and -3 as 0.
    struct gcase {
        const char* tag;
        uint16 after;  // low bits of readerbits; 0xFFFF: error 2 (host 6)
    } cases[] = {
        {"<G1>", 0xF001}, {"<G0>", 0xF000}, {"<G7>", 0xF001}, {"<G-3>", 0xF000},
        {"<G$>", 0xF002}, {"<G$$>", 0xF003},
    };
    for (const gcase& k : cases) {
        SCOPED_TRACE(k.tag);
        start(u16(k.tag), tagopt_tags);
        charattrs a = plain();
        a.readerbits = 0xF001;
        c->ca = a;
        c->scratchpara.cattrs.readerbits = 0x0002;
        c->scratchchar.attrs.readerbits = 0x0FF3;
        std::vector<drained> d = drain();
        if (h6) {
            EXPECT_EQ(errors(d).front(), tagerr_unknowncode); // what follows G is read as codes
            EXPECT_EQ(c->ca.readerbits, 0xF001);
        } else {
            EXPECT_EQ(errors(d), none());
            EXPECT_EQ(c->ca.readerbits, k.after);
        }
    }
}

// ---- codes with a value ----

TEST_F(CharValue, RangesDefaultsAndRelativeForms)
{
    // Results are clamped after the arithmetic: "<z(.-20)>" on 12 pt makes -8 and ends at the
    // minimum of 2 pt. Shade is given in percent but stored as a fraction, so "<s(.-10)>" on 0.5
    // gives 0.4.
    struct valuecase {
        const char* tag;
        // A pointer to member, so one table and one loop serve size, kern, track and shade.
        xtfixed charattrs::*field;
        xtfixed before;
        xtfixed style;     // the character style's value
        xtfixed after;
    } cases[] = {
        {"<z10>", &charattrs::size, 12 * one, 0, 10 * one},
        {"<z1>", &charattrs::size, 12 * one, 0, 2 * one},
        {"<z1000>", &charattrs::size, 12 * one, 0, 720 * one},
        {"<z$>", &charattrs::size, 12 * one, 14 * one, 14 * one},
        {"<z(.+2)>", &charattrs::size, 12 * one, 0, 14 * one},
        {"<z(.*2)>", &charattrs::size, 12 * one, 0, 24 * one},
        {"<z(.-20)>", &charattrs::size, 12 * one, 0, 2 * one},
        {"<z(1in)>", &charattrs::size, 12 * one, 0, 72 * one},
        {"<k20>", &charattrs::kern, 0, 0, 20 * one},
        {"<k-600>", &charattrs::kern, 0, 0, -500 * one},
        {"<k$>", &charattrs::kern, 5 * one, -7 * one, -7 * one},
        {"<k(.+5)>", &charattrs::kern, 10 * one, 0, 15 * one},
        {"<t-30>", &charattrs::track, 0, 0, -30 * one},
        {"<t9999>", &charattrs::track, 0, 0, 500 * one},
        {"<t$>", &charattrs::track, 0, 40 * one, 40 * one},
        {"<t(.-5)>", &charattrs::track, 0, 0, -5 * one},
        {"<s50>", &charattrs::shade, one, 0, one / 2},
        {"<s150>", &charattrs::shade, one, 0, one},
        {"<s$>", &charattrs::shade, one, one / 4, one / 4},
        {"<s(.-10)>", &charattrs::shade, one / 2, 0, v16(0.4)},
    };
    for (const valuecase& k : cases) {
        SCOPED_TRACE(k.tag);
        start(u16(k.tag), tagopt_tags);
        charattrs a = plain();
        a.*k.field = k.before;
        c->ca = a;
        c->scratchchar.attrs = plain();
        c->scratchchar.attrs.*k.field = k.style;
        std::vector<drained> d = drain();
        EXPECT_EQ(errors(d), none());
        EXPECT_EQ(c->ca.*k.field, k.after);
    }
}

TEST_F(CharValue, UnreadableArgumentsLeaveTheField)
{
    std::vector<seen> d = read(u"<z(abc)>x");
    EXPECT_EQ(errs(d), std::vector<int32>{tagerr_measure});
    EXPECT_EQ(c->ca.size, 12 * one);
    EXPECT_EQ(texts(d), u"x");

    // The bad argument is skipped up to its closing parenthesis, so the s behind it is still read
    // as a code and reports an error of its own.
    d = read(u"<k(1,2)s(zz)>x");
    EXPECT_EQ(errs(d), (std::vector<int32>{tagerr_measure, tagerr_measure}));
    EXPECT_EQ(c->ca.kern, 0);
    EXPECT_EQ(c->ca.shade, one);
}

TEST_F(CharValue, OpacityAndLanguageByBuild)
{
    // Language numbers are clamped to 0 through 106, so 200 ends at 106 and -1 at 0. "<p(.-25)>"
    // starts from full opacity: 1.0 - 0.25 = 0.75.
    struct buildcase {
        const char* tag;
        bool language;   // else the percentage after the shade
        int32 after;
    } cases[] = {
        {"<p30>", false, v16(0.3)}, {"<p200>", false, one}, {"<p$>", false, one / 8},
        {"<p(.-25)>", false, v16(0.75)},
        {"<n5>", true, 5}, {"<n200>", true, 106}, {"<n$>", true, 42}, {"<n-1>", true, 0},
    };
    for (const buildcase& k : cases) {
        SCOPED_TRACE(k.tag);
        start(u16(k.tag), tagopt_tags);
        c->ca = plain();
        c->ca.language = 9;
        c->scratchchar.attrs = plain();
        c->scratchchar.attrs.opacity = one / 8;
        c->scratchchar.attrs.language = 42;
        std::vector<drained> d = drain();
        int32 got = k.language ? int32(c->ca.language) : c->ca.opacity;
        if (h6) {
            EXPECT_EQ(errors(d).front(), tagerr_unknowncode);
            EXPECT_EQ(got, k.language ? 9 : one);
        } else {
            EXPECT_EQ(errors(d), none());
            EXPECT_EQ(got, k.after);
        }
    }
}

TEST_F(CharValue, TheRecordHoldsOneScaleAndItsDirection)
{
    // Bit 0x1 of the flags marks the scale as vertical. In "<h50y200>" the second code replaces
    // the first, leaving 200% vertical. "h" stops at 25% and 400%, but "&h" goes down to 0. A
    // style scale in the other direction counts as 100%, and so does the base of a relative form:
    // "<h(.+10)>" on 200% vertical gives 110%.
    struct scalecase {
        const char* tag;
        xtfixed before;
        uint16 beforeflags;
        xtfixed style;
        uint16 styleflags;
        // Written as 2 * v16(0.6) where a product is expected, because 39322 doubled is 78644
        // while v16(1.2) would round to 78643.
        xtfixed after;
        uint16 afterflags;
    } cases[] = {
        {"<h50>", one, 0x1C, one, 0, one / 2, 0x1C},        // the trap bits stay
        {"<h50y200>", one, 0, one, 0, 2 * one, 0x1},
        {"<y200h50>", one, 0, one, 0, one / 2, 0},
        {"<h10>", one, 0, one, 0, one / 4, 0},
        {"<h500>", one, 0, one, 0, 4 * one, 0},
        {"<&h10>", one, 0, one, 0, v16(0.1), 0},
        {"<&h0>", one, 0x1, one, 0, 0, 0},
        {"<y$>", one, 0, v16(0.8), 0, one, 0x1},            // style horizontal: 100%
        {"<y$>", one, 0, v16(1.5), 0x1, v16(1.5), 0x1},
        {"<h$>", one, 0x1, v16(0.8), 0, v16(0.8), 0},
        {"<&h$>", one, 0x1, v16(1.5), 0x1, one, 0},
        {"<h(.+10)>", 2 * one, 0x1, one, 0, v16(1.1), 0},      // a vertical scale counts as 100%
        {"<y(.*2)>", v16(0.6), 0x1, one, 0, 2 * v16(0.6), 0x1},
    };
    for (const scalecase& k : cases) {
        SCOPED_TRACE(k.tag);
        start(u16(k.tag), tagopt_tags);
        c->ca = plain();
        c->ca.hscale = k.before;
        c->ca.scaleflags = k.beforeflags;
        c->scratchchar.attrs = plain();
        c->scratchchar.attrs.hscale = k.style;
        c->scratchchar.attrs.scaleflags = k.styleflags;
        std::vector<drained> d = drain();
        EXPECT_EQ(errors(d), none());
        EXPECT_EQ(c->ca.hscale, k.after);
        EXPECT_EQ(c->ca.scaleflags, k.afterflags);
    }
}

TEST_F(CharValue, BaselineShiftIsAMultipleOfTheSizeWithItsSignTurned)
{
    // "<b6>" at 12 pt is 6 / 12 = 0.5, stored as -0.5 at version 7 and as 0.5 at version 0.
    // "<b50>" would be about 4.17 and stops at 3. "br" gives the fraction directly in percent, so
    // "<br50>" needs no division. "$" copies the style's field as it stands, sign included. A size
    // of 0 gives 0, as there is nothing to divide by.
    struct shiftcase {
        const char* tag;
        xtfixed size;
        xtfixed version;
        xtfixed style;     // the character style's field
        xtfixed after;
    } cases[] = {
        {"<b6>", 12 * one, 7 * one, 0, -one / 2},
        {"<br50>", 12 * one, 7 * one, 0, -one / 2},
        {"<b6>", 12 * one, 0, 0, one / 2},           // version 0 keeps the sign
        {"<br50>", 12 * one, 0, 0, -one / 2},        // br turns it whatever the version
        {"<b-3>", 12 * one, 7 * one, 0, one / 4},
        {"<b50>", 12 * one, 7 * one, 0, -3 * one},   // at most 3 times the size
        {"<b-50>", 10 * one, 7 * one, 0, 3 * one},
        {"<br500>", 12 * one, 7 * one, 0, -3 * one},
        {"<b$>", 20 * one, 7 * one, -one / 4, -one / 4},
        {"<b$>", 20 * one, 0, -one / 4, -one / 4},
        {"<br$>", 20 * one, 7 * one, -one / 4, -one / 4},
        {"<b6>", 0, 7 * one, 0, 0},                  // no size: no shift
    };
    for (const shiftcase& k : cases) {
        SCOPED_TRACE(std::string(k.tag) + " version " + std::to_string(k.version >> 16));
        start(u16(k.tag), tagopt_tags);
        c->version = k.version;
        c->ca = plain();
        c->ca.size = k.size;
        // A leftover value that no case expects, so the 0 for a size of 0 has to be written, not
        // just left standing.
        c->ca.baseshift = 12345;
        c->scratchchar.attrs = plain();
        c->scratchchar.attrs.baseshift = k.style;
        std::vector<drained> d = drain();
        EXPECT_EQ(errors(d), none());
        EXPECT_EQ(c->ca.baseshift, k.after);
        EXPECT_EQ(c->ca.size, k.size);
    }
}

// ---- fonts and colours ----

TEST_F(CharFont, FontsByNameAndTheStylesFont)
{
    ASSERT_TRUE(host::addfont(*doc, 12, u"Helvetica"));
    ASSERT_TRUE(host::addfont(*doc, 14, u"Times Roman"));
    const std::u16string name63(63, u'A'), name64(64, u'B');
    ASSERT_TRUE(host::addfont(*doc, 20, name63));
    // The host accepts the 64-character name too, so when the reader does not find it the reason
    // is the length limit of 63.
    ASSERT_TRUE(host::addfont(*doc, 21, name64));
    struct fontcase {
        std::u16string text;
        // An id, which "$" turns into the font's name and looks up again; 99 has no font here and
        // ends in an error.
        int16 stylefont;
        int16 after;
        std::vector<int32> errors;
    } cases[] = {
        {u"<f\"Helvetica\">", 0, 12, {}},
        {u"<f\"times roman\">", 0, 14, {}},          // the host ignores case
        {u"<f$>", 14, 14, {}},                       // the character style's font by name
        {u"<f$>", 99, 5, {tagerr_font}},             // a style font the host does not know
        {u"<f\"Nowhere\">", 0, 5, {tagerr_font}},
        {u"<f\"" + name63 + u"\">", 0, 20, {}},
        {u"<f\"" + name64 + u"\">", 0, 5, {tagerr_font}},   // 64 bytes: not found
        {u"<f\"" + std::u16string(200, u'C') + u"\">", 0, 5, {tagerr_font}},
        {u"<f>", 0, 5, {tagerr_font}},
    };
    for (const fontcase& k : cases) {
        SCOPED_TRACE(std::string(k.text.begin(), k.text.begin() + std::min<size_t>(20, k.text.size())));
        start(k.text + u"x", tagopt_tags);
        c->ca = plain();
        c->ca.font = 5;
        c->scratchchar.attrs = plain();
        c->scratchchar.attrs.font = k.stylefont;
        std::vector<drained> d = drain();
        EXPECT_EQ(errors(d), k.errors);
        EXPECT_EQ(c->ca.font, k.after);
        EXPECT_EQ(runs(d), u"x");
    }
}

TEST_F(CharFont, ColoursByLetterAndByName)
{
    const int32 forest = host::addcolor(*doc, u"Forest");
    // Keeps the added colour apart from the ids 0 to 7 that the other cases expect.
    ASSERT_GE(forest, 8);
    struct colorcase {
        std::u16string text;
        int16 stylecolor;
        int16 after;
        std::vector<int32> errors;
        // Single letters with a colour of their own are answered without the list; "Q" and
        // spelled-out names such as "Cyan" are searched for, and 64 characters are refused before
        // any search.
        bool asks;        // whether the document's list is searched
    } cases[] = {
        {u"<ck>", 0, 1, {}, false},
        {u"<c\"C\">", 0, 5, {}, false},
        {u"<cm>", 0, 6, {}, false},
        {u"<cW>", 0, 0, {}, false},
        {u"<cy>", 0, 7, {}, false},
        {u"<c\"forest\">", 0, int16(forest), {}, true},
        {u"<c\"Cyan\">", 0, 5, {}, true},
        {u"<c$>", int16(forest), int16(forest), {}, true},
        {u"<c\"Nothing\">", 0, 6, {tagerr_color}, true},
        {u"<cQ>", 0, 6, {tagerr_color}, true},
        {u"<c\"" + std::u16string(64, u'F') + u"\">", 0, 6, {tagerr_color}, false},
    };
    for (const colorcase& k : cases) {
        SCOPED_TRACE(std::string(k.text.begin(), k.text.begin() + std::min<size_t>(20, k.text.size())));
        start(k.text + u"x", tagopt_tags);
        c->ca = plain();
        c->ca.colorid = 6;
        c->scratchchar.attrs = plain();
        c->scratchchar.attrs.colorid = k.stylecolor;
        // Cleared just before the scan, so searches made while setting up are not counted.
        host::clearcalllog();
        std::vector<drained> d = drain();
        EXPECT_EQ(errors(d), k.errors);
        EXPECT_EQ(c->ca.colorid, k.after);
        EXPECT_EQ(host::callcount(host::group::color, "findbyname") > 0, k.asks);
        EXPECT_EQ(runs(d), u"x");
    }
}

TEST_F(CharFont, LookupsAnswerFoundOrNot)
{
    ASSERT_TRUE(host::addfont(*doc, 30, u"Garamond"));
    const int32 forest = host::addcolor(*doc, u"Forest");
    int16 id = -1;
    EXPECT_TRUE(tagfontid(&id, T(u"GARAMOND").c_str()));
    EXPECT_EQ(id, 30);
    id = -1;
    EXPECT_FALSE(tagfontid(&id, T(u"").c_str()));
    EXPECT_EQ(id, -1) << "not found leaves the id";
    EXPECT_TRUE(tagcolorid(&id, T(u"Forest").c_str(), doc->ref));
    EXPECT_EQ(id, forest);
    EXPECT_FALSE(tagcolorid(&id, T(u"Forest").c_str(), -1)) << "no such document";
    char name[256];
    EXPECT_TRUE(tagcolorname(name, forest, doc->ref));
    EXPECT_STREQ(name, "Forest");
    EXPECT_TRUE(tagcolorname(name, color_magenta, doc->ref));
    EXPECT_STREQ(name, "Magenta");
    // Old text is put in first, because a failed lookup has to empty the buffer, unlike tagfontid,
    // which leaves its id as it was.
    std::strcpy(name, "old");
    EXPECT_FALSE(tagcolorname(name, 99, doc->ref));
    EXPECT_STREQ(name, "");
}

// ---- special characters ----

TEST_F(Special, CharactersOfEachBuild)
{
    // nullopt: error 2 on that build
    struct specialcase {
        // What follows the backslash; the loop puts it inside a tag between an a and a b. Codes
        // given as numbers can lead to the same character as a letter code: 16 matches p and 31
        // matches h, on both kinds of build.
        const char* code;
        std::optional<std::u16string> wide;  // hosts 8 and 7
        std::optional<std::u16string> latin; // host 6, as bytes
    } cases[] = {
        {"_", u"\u2014", std::nullopt},  {"-", u"-", u"-"},
        {"5", u"\u2004", std::nullopt},  {"$", u"\u2005", std::nullopt},
        {"^", u"\u2006", std::nullopt},  {"8", u"\u2007", std::nullopt},
        {"p", u"\u2008", u"\x10"},       {"[", u"\u2009", std::nullopt},
        {"{", u"\u200A", std::nullopt},  {"z", u"\u200B", std::nullopt},
        {"j", u"\u2060", std::nullopt},  {"e", u"\u2002", std::nullopt},
        {"m", u"\u2003", u"\x97"},       {"f", u"\x0F", u"\xA0"},
        {"h", u"\u00AD", u"\x1F"},       {"q", u"\x0F", u"\x0F"},
        {"s", u" ", u" "},               {"t", u"\t", u"\t"},
        {"n", u"\x07", u"\x07"},         {"c", u"\x0B", u"\x0B"},
        {"b", u"\x0C", u"\x0C"},         {"d", u"\x1D", u"\x1D"},
        {"i", u"\x1E", u"\x1E"},         {"<", u"<", u"<"},
        {">", u">", u">"},               {"@", u"@", u"@"},
        {"\\", u"\\", u"\\"},            {"Q", std::nullopt, std::nullopt},
        {"!Q", std::nullopt, std::nullopt}, {"!!", std::nullopt, std::nullopt},
        {"#65", u"A", u"A"},             {"#169", u"\u00A9", u"\xA9"},
        {"#128", u"\u20AC", u"\x80"},    {"#300", u"?", u"?"},
        {"#U+20AC", u"\u20AC", u"\x80"}, {"#U1F600", u"\U0001F600", u"?"},
        {"#U+110000", u"?", u"?"},       {"#7", u"\x07", u"\x07"},
        {"#16", u"\u2008", u"\x10"},     {"#31", u"\u00AD", u"\x1F"},
        {"#8", u"", u""},                {"#", u"", u""},   // dropped: nothing, no error
        {"#65B", u"A", u"A"},            // B after the code toggles bold
    };
    for (const specialcase& k : cases) {
        SCOPED_TRACE(k.code);
        // An empty optional expects an error, while an empty string expects that nothing is
        // delivered and no error either, as for "#8".
        const std::optional<std::u16string>& want = h6 ? k.latin : k.wide;
        std::u16string code(k.code, k.code + std::strlen(k.code));
        std::vector<seen> d = read(u"a<\\" + code + u">b");
        if (want) {
            EXPECT_EQ(errs(d), none());
            EXPECT_EQ(texts(d), u"a" + *want + u"b");
        } else {
            EXPECT_EQ(errs(d), std::vector<int32>{tagerr_unknowncode});
            EXPECT_EQ(texts(d), u"ab") << "the text goes on";
        }
    }
    read(u"<\\#65B>");
    EXPECT_EQ(c->ca.face, 0x1);
}

TEST_F(Special, EmDashAndEnSpaceDependOnTheVersion)
{
    // The meaning changes at 7.0: 6.99 still gives U+2014 for m, 7.0 gives U+2003. Host 6 gives
    // the same byte at each version tried.
    struct versioncase {
        const char* code;
        xtfixed version;
        std::u16string wide;
        std::u16string latin;
    } cases[] = {
        {"m", v16(6.0), u"\u2014", u"\x97"}, {"m", v16(6.99), u"\u2014", u"\x97"},
        {"m", v16(7.0), u"\u2003", u"\x97"}, {"m", v16(8.0), u"\u2003", u"\x97"},
        {"f", v16(6.0), u"\u2002", u"\xA0"}, {"f", v16(7.0), u"\x0F", u"\xA0"},
    };
    for (const versioncase& k : cases) {
        SCOPED_TRACE(std::string(k.code) + " " + std::to_string(k.version));
        start(u"<\\" + std::u16string(1, char16_t(k.code[0])) + u">", tagopt_tags);
        c->version = k.version;
        EXPECT_EQ(runs(drain()), h6 ? k.latin : k.wide);
    }
}

TEST_F(Special, NoBreakForOneCharacter)
{
    // In "<\!s>x" the bit 0x80 joins 0x1 for the space's run and is gone for the x. If it was set
    // before, or N1 follows in the same tag, it must stay. A dropped code delivers no run, so its
    // list has the single face of the x.
    struct nobreakcase {
        const char* name;
        std::u16string text;
        uint16 before;
        std::vector<uint16> faces;  // the style bits of each text run
    } cases[] = {
        {"asked: this run only", u"<\\!s>x", 0x1, {0x81, 0x1}},
        {"set already: stays", u"<\\!s>x", 0x81, {0x81, 0x81}},
        {"tab: always", u"<\\t>x", 0, {0x80, 0}},
        {"not asked", u"<\\s>x", 0, {0, 0}},
        {"not honoured", u"<\\!n>x", 0, {0, 0}},
        {"two in one tag", u"<\\!-\\!s>x", 0, {0x80, 0x80, 0}},
        {"dropped code adds no bit", u"<\\!#8>x", 0, {0}},
        {"N1 after it holds", u"<\\!sN1>x", 0, {0x80, 0x80}},
    };
    for (const nobreakcase& k : cases) {
        SCOPED_TRACE(k.name);
        charattrs a = plain();
        a.face = k.before;
        std::vector<seen> d = read(k.text, a);
        std::vector<uint16> faces;
        for (const seen& s : d)
            if (s.action == tagact_text)
                faces.push_back(s.face);
        EXPECT_EQ(errs(d), none());
        EXPECT_EQ(faces, k.faces);
    }
}

TEST_F(Special, NoBreakOnlyForTheCurrentAttributes)
{
    // a style definition's record never gets the bit that the scan loop
    // would clear from the current attributes
    start(u"!s", tagopt_tags);
    c->ca = plain();
    // Set on purpose: if the request were noted in nobreakone, the scan loop would take this bit
    // away from text that had it all along.
    c->ca.face = 0x80;
    charattrs def = plain();
    tagspecialchar(c, &def);
    EXPECT_EQ(c->runlen, 1);
    EXPECT_EQ(def.face, 0);
    EXPECT_EQ(c->nobreakone, 0);
    EXPECT_EQ(c->ca.face, 0x80);
}

TEST_F(Special, PageNumbersLastOneRun)
{
    // These page-number codes deliver the same unit 0x04, so the kind is what tells them apart. It
    // has to be back at 0 for the b, and "!" changes nothing about it.
    struct pagecase {
        const char* code;
        int32 kind;
    } cases[] = {{"2", 5}, {"3", 6}, {"4", 7}, {"!3", 6}};
    for (const pagecase& k : cases) {
        SCOPED_TRACE(k.code);
        std::vector<seen> d = read(u"a<\\" + u16(k.code) +
                                   u">b");
        std::vector<std::pair<std::u16string, int32>> got;
        for (const seen& s : d)
            if (s.action == tagact_text)
                got.push_back({s.text, s.pagekind});
        std::vector<std::pair<std::u16string, int32>> want = {
            {u"a", 0}, {u"\x04", k.kind}, {u"b", 0}};
        EXPECT_EQ(got, want);
        EXPECT_EQ(c->ca.face & 0x80, 0) << "no no-break for a page number";
    }
}

TEST_F(Special, EndsOfInputAndLinesAfterTheBackslash)
{
    // Input that runs out inside the tag gives a single error, and a line end is reported and then
    // still delivered as text. The text before the tag is not lost in either case.
    struct endcase {
        std::u16string text;
        std::vector<int32> errors;
        std::u16string out;
    } cases[] = {
        {u"a<\\", {tagerr_eoi}, u"a"},
        {u"a<\\!", {tagerr_eoi}, u"a"},
        {u"a<\\\rb", {tagerr_lineend}, u"a\rb"},
        {u"a<\\!\rb", {tagerr_lineend}, u"a\rb"},
        {u"<\\Q\\s>", {tagerr_unknowncode}, u" "},   // the tag goes on after an error
    };
    for (const endcase& k : cases) {
        SCOPED_TRACE(std::string(k.text.begin(), k.text.end()));
        std::vector<seen> d = read(k.text);
        EXPECT_EQ(errs(d), k.errors);
        EXPECT_EQ(texts(d), k.out);
        EXPECT_EQ(d.back().action, tagact_end);
    }
}

}  // namespace
