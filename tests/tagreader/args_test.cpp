// Tests of the tag argument readers: numbers with units, defaults, ranges
// and relative forms; integers; string tokens and names; numeric character
// codes after \#; the one-character test of the token.
#include <string>

#include "tagreader/tagtest.h"

namespace {

// Calls the tag argument readers directly on short texts, without running the scan loop over them.
// The helper over() restarts the context and puts it inside a tag; the test then calls one reader
// and looks at the value or token, the error in the context, and the next unit that taggetc
// returns. That last look shows how much of the text the reader took, which decides what would be
// read as the next code. Tables hold the expected results, and the host 6 build swaps some of them
// for single-byte ones.
class Args : public TagTest {
protected:
    // The token as UTF-16 (host 6: each byte's value).
    std::u16string token() const
    {
        std::u16string s;
        for (int32 i = 0; c->token[i] != 0; ++i)
            s.push_back(char16_t(c->token[i]));
        return s;
    }
    // Starts over the text as the inside of a tag.
    void over(std::u16string_view text)
    {
        start(text, tagopt_tags);
        c->scanstate = tagscan_tag;
    }
};

// 16.16 fixed point: pt(1.25) is 81920 and pt(-3.5) is -229376. The cast cuts off toward zero,
// which loses nothing for the halves and quarters used here.
constexpr xtfixed pt(double v)
{
    return xtfixed(v * 65536.0);
}

// 32767.0 in 16.16, the largest whole number the type holds; results that would pass it are
// expected to stop here rather than wrap.
constexpr int32 big = 0x7FFF0000;

// A text in the build's units as UTF-16 (host 6: each byte's value).
std::u16string wide(const tstr& t)
{
    return std::u16string(t.begin(), t.end());
}

// One measurement: the text after the tag code, the flags, the current
// value and the range; what it reads as and what is left to read.
struct measurecase {
    const char16_t* text;
    int32 flags;
    // Put into the variable before the call: the base of the relative forms, and what must still
    // be there after a failure.
    xtfixed current;
    xtfixed min, max;
    bool ok;
    xtfixed value;    // the value afterwards (unchanged on failure)
    int32 error;
    int32 next;       // the next unit left to read (-1: the end)
    int32 scanstate;
};

// Worked cases: "(.+1in)" on 5 pt gives 5 + 72 = 77 pt, and "(50%)" gives 0x8000, half of 1.0.
// With relative forms allowed, "." alone means the current value, but ".5" is still the number one
// half. Dividing by zero and adding 2000 to 31767 both end at the range's top. A line end inside
// an argument stays unread and puts the scanner back into text, so 13 is the next unit.
const measurecase measurecases[] = {
    {u"(12pt)>", 0, 0, 0, big, true, pt(12), 0, '>', tagscan_tag},
    {u"(1in)", 0, 0, 0, big, true, pt(72), 0, -1, tagscan_tag},
    {u"(  2  p )x", 0, 0, 0, big, true, pt(24), 0, 'x', tagscan_tag},
    {u"(1\u201D)", 0, 0, 0, big, true, pt(72), 0, -1, tagscan_tag}, // curly inch mark
    {u"12B", 0, 0, 0, big, true, pt(12), 0, 'B', tagscan_tag},       // a unit needs parentheses
    {u"  -3.5>", 0, 0, -big, big, true, pt(-3.5), 0, '>', tagscan_tag},
    {u"--3", 0, 0, -big, big, false, 0, tagerr_measure, '-', tagscan_tag}, // "-" alone
    {u">B", 0, pt(5), 0, big, true, 0, 0, 'B', tagscan_text},       // nothing: 0, the tag ends
    {u"(50%)", measure_percent, 0, 0, big, true, 0x8000, 0, -1, tagscan_tag},
    {u"(50%)", measure_percent | measure_number, 0, 0, big, true, 0x8000, 0, -1, tagscan_tag},
    {u"(7)", measure_number, 0, 0, big, true, pt(7), 0, -1, tagscan_tag},
    {u"(7pt)", measure_number, pt(1), 0, big, false, pt(1), tagerr_measure, -1, tagscan_tag},
    {u"$", measure_default, pt(1), 0, big, true, pt(9), 0, -1, tagscan_tag},
    {u"$", 0, pt(1), 0, big, false, pt(1), tagerr_nodefault, -1, tagscan_tag},
    {u"$", measure_default, pt(1), pt(10), big, true, pt(10), 0, -1, tagscan_tag}, // clamped default
    {u".", measure_relative, pt(5), 0, big, true, pt(5), 0, -1, tagscan_tag},
    {u"(.+2)", measure_relative, pt(5), 0, big, true, pt(7), 0, -1, tagscan_tag},
    {u"(.+1in)", measure_relative, pt(5), 0, big, true, pt(77), 0, -1, tagscan_tag},
    {u"(.-2)", measure_relative, pt(5), -big, big, true, pt(3), 0, -1, tagscan_tag},
    {u"(.*2)", measure_relative, pt(5), 0, big, true, pt(10), 0, -1, tagscan_tag},
    {u"(./4)", measure_relative, pt(5), 0, big, true, pt(1.25), 0, -1, tagscan_tag},
    {u"(./0)", measure_relative, pt(5), 0, big, true, big, 0, -1, tagscan_tag},
    {u"(.*2pt)", measure_relative, pt(5), 0, big, false, pt(5), tagerr_measure, -1, tagscan_tag},
    {u"(.+2)", 0, pt(5), 0, big, false, pt(5), tagerr_measure, -1, tagscan_tag}, // not relative
    {u".5", measure_relative, pt(5), 0, big, true, pt(0.5), 0, -1, tagscan_tag},
    {u"(.+2000)", measure_relative, big - pt(1000), 0, big, true, big, 0, -1, tagscan_tag},
    {u"(500)", 0, pt(1), 0, pt(100), true, pt(100), 0, -1, tagscan_tag},
    {u"(500)", measure_refuse, pt(1), 0, pt(100), false, pt(1), tagerr_range, -1, tagscan_tag},
    {u"(-1)", 0, pt(1), 0, pt(100), true, 0, 0, -1, tagscan_tag},
    {u"(abc)", 0, pt(1), 0, big, false, pt(1), tagerr_measure, -1, tagscan_tag},
    {u"(12", 0, pt(1), 0, big, false, pt(1), tagerr_eoi, -1, tagscan_tag},
    {u"(12\rx", 0, pt(1), 0, big, false, pt(1), tagerr_lineend, 13, tagscan_text},
    {u"\rx", 0, pt(1), 0, big, false, pt(1), tagerr_lineend, 13, tagscan_text},
    {u"", 0, pt(1), 0, big, false, pt(1), tagerr_eoi, -1, tagscan_tag},
};

TEST_F(Args, MeasurementsWithUnitsDefaultsRangesAndRelativeForms)
{
    for (const measurecase& m : measurecases) {
        SCOPED_TRACE(testing::Message() << "case " << (&m - measurecases));
        over(m.text);
        xtfixed v = m.current;
        EXPECT_EQ(tagreadmeasure(c, &v, pt(9), m.flags, m.min, m.max), m.ok);
        EXPECT_EQ(v, m.value);
        EXPECT_EQ(c->error, m.error);
        // Tells a '>' left for the scanner, as after "(12pt)", from one taken as an empty
        // argument, as in ">B", where 'B' comes next.
        EXPECT_EQ(taggetc(c), m.next);
        EXPECT_EQ(c->scanstate, m.scanstate);
    }
}

TEST_F(Args, ANumberLongerThanTheTokenIsRefused)
{
    // 300 digits overrun the token. The reader must still take them all, and the closing
    // parenthesis too, or the leftover digits would be read as tag codes.
    struct longcase {
        std::u16string text;
        int32 next;
    };
    const longcase cases[] = {
        {std::u16string(300, u'1') + u">", '>'},
        {u"(" + std::u16string(300, u'1') + u")>", '>'},
    };
    for (const longcase& l : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&l - cases));
        over(l.text);
        xtfixed v = pt(3);
        EXPECT_FALSE(tagreadmeasure(c, &v, 0, 0, 0, big));
        EXPECT_EQ(c->error, tagerr_toklong);
        EXPECT_EQ(v, pt(3));
        EXPECT_EQ(taggetc(c), l.next) << "the whole argument is read";
    }
}

// Integers: plain numbers rounded down, relative forms, clamping.
TEST_F(Args, IntegersAreRoundedDownAndClamped)
{
    struct intcase {
        const char16_t* text;
        int32 flags;
        int16 current, min, max;
        bool ok;
        int16 value;
        int32 error;
    };
    // "-1.5" becomes -2 and "-32767.5" becomes -32768, because rounding goes down, not toward
    // zero. "(.*3)" on 4 makes 12 and is clamped to 10. 40000 fails instead of being clamped,
    // since the number is read as 16.16 first and does not fit.
    const intcase cases[] = {
        {u"-1.5", 0, 0, -100, 100, true, -2, 0},
        {u"2.7", 0, 0, -100, 100, true, 2, 0},
        {u"50", 0, 0, 0, 10, true, 10, 0},
        {u"50", measure_refuse, 3, 0, 10, true, 10, 0}, // tagreadint always clamps
        {u"(.+3)", measure_relative, 4, 0, 10, true, 7, 0},
        {u"(.*3)", measure_relative, 4, 0, 10, true, 10, 0},
        {u"$", measure_default, 4, 0, 10, true, 6, 0},
        {u"$", 0, 4, 0, 10, false, 4, tagerr_nodefault},
        {u"(1in)", 0, 4, 0, 100, false, 4, tagerr_measure}, // a plain number takes no unit
        {u">", 0, 4, -5, 10, true, 0, 0},
        {u"-32767.5", 0, 0, -32768, 32767, true, -32768, 0},
        {u"32767.5", 0, 0, -32768, 32767, true, 32767, 0},
        {u"40000", 0, 5, -32768, 32767, false, 5, tagerr_measure}, // beyond 16.16
    };
    for (const intcase& k : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&k - cases));
        over(k.text);
        int16 v = k.current;
        EXPECT_EQ(tagreadint(c, &v, 6, k.min, k.max, k.flags), k.ok);
        EXPECT_EQ(v, k.value);
        EXPECT_EQ(c->error, k.error);
    }
    // tagparseint itself refuses out of range values when asked to.
    over(u"");
    // tagparseint takes its number from the token, not from the text, so "50" and its closing zero
    // are written there by hand.
    c->token[0] = '5';
    c->token[1] = '0';
    c->token[2] = 0;
    int16 v = 3;
    EXPECT_FALSE(tagparseint(c, &v, 0, 0, 10, measure_refuse));
    EXPECT_EQ(c->error, tagerr_range);
    EXPECT_EQ(v, 3);
}

// String tokens: quoted strings with escapes, the default, one character.
TEST_F(Args, TokensAreQuotedStringsDefaultsOrOneCharacter)
{
    struct tokencase {
        const char16_t* text;
        bool ok;
        const char16_t* token;
        int32 error;
        int32 next;
        int32 scanstate;
    };
    // An escaped '>' is an ordinary character and the tag goes on, while a bare '>' gives an empty
    // token, counts as success and ends the tag.
    const tokencase cases[] = {
        {u"  \"Body Text\">", true, u"Body Text", 0, '>', tagscan_tag},
        {u"\u201CCurly\u201D>", true, u"Curly", 0, '>', tagscan_tag},
        {u"\"a\\\"b\\\\c\"", true, u"a\"b\\c", 0, -1, tagscan_tag},
        {u"\"tab\there\"", true, u"tabhere", 0, -1, tagscan_tag}, // control characters dropped
        {u"$>", true, u"dflt", 0, '>', tagscan_tag},
        {u"xy", true, u"x", 0, 'y', tagscan_tag},
        {u"\\>>", true, u">", 0, '>', tagscan_tag},
        {u">B", true, u"", 0, 'B', tagscan_text},
        {u"\"open", false, u"open", tagerr_eoi, -1, tagscan_tag},
        {u"\"open\rx", false, u"open", tagerr_lineend, 13, tagscan_text},
        {u"", false, u"", tagerr_eoi, -1, tagscan_tag},
    };
    for (const tokencase& k : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&k - cases));
        over(k.text);
        EXPECT_EQ(tagreadtoken(c, "dflt"), k.ok);
        EXPECT_EQ(token(), wide(T(k.token)));
        EXPECT_EQ(c->error, k.error);
        EXPECT_EQ(taggetc(c), k.next);
        EXPECT_EQ(c->scanstate, k.scanstate);
    }
    // 256 characters are one more than the token holds. The closing quote is still found, which
    // keeps the rest of the string from being read as codes.
    over(u"\"" + std::u16string(256, u'q') + u"\">");
    EXPECT_FALSE(tagreadtoken(c, ""));
    EXPECT_EQ(c->error, tagerr_quotelong);
    EXPECT_EQ(taggetc(c), '>') << "the whole string is read";
}

TEST_F(Args, NamesEndAtADelimiterAndOverflowIsFlagged)
{
    // Starts as true so that the later false proves the reader writes the flag even without an
    // overflow.
    bool overflow = true;
    over(u"Body\\:Text:rest");
    // The escaped colon becomes part of the name; the plain one ends it, is returned and is
    // consumed, so 'r' comes next.
    EXPECT_EQ(tagreadname(c, &overflow, ":=\r"), ':');
    EXPECT_EQ(token(), u"Body:Text");
    EXPECT_FALSE(overflow);
    EXPECT_EQ(taggetc(c), 'r');

    // The literal is split because \x01b would be read as the single character 0x1B.
    over(u"a\x01" u"b\r");
    EXPECT_EQ(tagreadname(c, &overflow, ":\r"), 13);
    EXPECT_EQ(token(), u"ab") << "control characters are dropped";

    over(std::u16string(300, u'n') + u"=");
    EXPECT_EQ(tagreadname(c, &overflow, ":="), '=');
    EXPECT_TRUE(overflow);
    EXPECT_EQ(token(), std::u16string(255, u'n'));

    over(u"no end");
    EXPECT_EQ(tagreadname(c, &overflow, ":"), -1);
    EXPECT_EQ(token(), u"no end");
}

#if MORVIT_HOST != 6
TEST_F(Args, ANameNeverEndsInHalfASurrogatePair)
{
    bool overflow = false;
    // 254 letters and a pair make 256 units. One more unit would fit, but it would be a lone high
    // surrogate, so the pair is dropped whole and counted as overflow.
    over(std::u16string(254, u'n') + u"\U0001F600:");
    EXPECT_EQ(tagreadname(c, &overflow, ":"), ':');
    EXPECT_TRUE(overflow);
    EXPECT_EQ(token(), std::u16string(254, u'n'));
}
#endif

// Character codes after \#: per code page, raw, and per build.
TEST_F(Args, CharacterCodesFollowTheCodePage)
{
    struct codecase {
        const char16_t* text;
        int32 enccode;
        bool raw;
        int32 wide;   // hosts 8 and 7
        int32 bytes;  // host 6
        int32 next;
    };
    // Decimal digits are a byte in the text's code page: 233 is U+00E9 in Windows Latin but U+00C8
    // in Mac Roman, and raw mode skips that step. No digits at all give 0, while a code without a
    // character gives '?'. Hexadecimal stops after six digits, so "U10FFFF7" leaves the 7.
    const codecase cases[] = {
        {u"233x", tagenc_winlatin, false, 0xE9, 0xE9, 'x'},
        {u"233", tagenc_macroman, false, 0xC8, 0xC8, -1},
        {u"128", tagenc_winlatin, false, 0x20AC, 0x80, -1},
        {u"128", tagenc_macroman, false, 0xC4, 0xC4, -1},
        {u"128", tagenc_macroman, true, 128, 128, -1},
        {u"129", tagenc_winlatin, false, '?', 0x81, -1}, // a byte without a character
        {u"65", tagenc_winlatin, false, 'A', 'A', -1},
        {u"1234", tagenc_winlatin, false, '{', '{', '4'},  // three digits at most
        {u"300", tagenc_winlatin, false, '?', '?', -1},
        {u"x", tagenc_winlatin, false, 0, 0, 'x'},
        {u"U+1F600", tagenc_winlatin, false, 0x1F600, '?', -1},
        {u"U00e9;", tagenc_winlatin, false, 0xE9, 0xE9, ';'},
        {u"U+20AC", tagenc_macroman, false, 0x20AC, 0x80, -1},
        {u"U+0394", tagenc_winlatin, false, 0x394, '?', -1},
        {u"U110000", tagenc_winlatin, false, '?', '?', -1},
        {u"U10FFFF7", tagenc_winlatin, false, 0x10FFFF, '?', '7'},
        {u"U+", tagenc_winlatin, false, 0, 0, -1},
    };
    for (const codecase& k : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&k - cases));
        over(k.text);
        c->enccode = k.enccode;
        EXPECT_EQ(tagcodepage(c), k.enccode == tagenc_macroman ? 3 : 2);
        EXPECT_EQ(tagcharcode(c, k.raw), kHostVersion == 6 ? k.bytes : k.wide);
        EXPECT_EQ(taggetc(c), k.next);
    }
}

TEST_F(Args, EscapesInTokensTakeCodesAndLeaveControlsToTheReader)
{
    over(u"\"\\#U+1F600\\#233\"");
    EXPECT_TRUE(tagreadtoken(c, ""));
#if MORVIT_HOST != 6
    EXPECT_EQ(token(), u"\U0001F600\u00E9") << "a code above U+FFFF takes two units";
#else
    EXPECT_EQ(token(), u"?\u00E9");
#endif
    over(u"\r");
    EXPECT_EQ(tagargchar(c, false), 0);
    EXPECT_EQ(taggetc(c), 13) << "the line end is left to be read";
    over(u"");
    EXPECT_EQ(tagargchar(c, false), 0);
}

TEST_F(Args, TheTokenIsOneCharacterWithSurrogatesAndCase)
{
    struct iscase {
        const char16_t* token;
        int32 ch;
        bool ignorecase;
        bool is;
    };
    // The whole token has to be one character: "AB" fails although its first letter matches, a
    // surrogate pair matches its code 0x1F600 but not its high half 0xD83D, and an empty token
    // does not match code 0 although its first unit is zero.
    const iscase cases[] = {
        {u"A", 'A', false, true},     {u"A", 'a', false, false}, {u"A", 'a', true, true},
        {u"a", 'A', true, true},      {u"AB", 'A', true, false}, {u"", 0, false, false},
#if MORVIT_HOST != 6
        {u"\u00C9", 0xE9, true, true},
        {u"\U0001F600", 0x1F600, false, true}, {u"\U0001F600", 0xD83D, false, false},
        {u"\U0001F600x", 0x1F600, false, false},
#endif
    };
    for (const iscase& k : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&k - cases));
        over(u"");
        tstr t = T(k.token);
        std::copy(t.begin(), t.end(), c->token);
        // The copy brings no terminator, so it is added here; without it, units already in the
        // buffer could be taken as part of the token.
        c->token[t.size()] = 0;
        EXPECT_EQ(tagtokenis(c, k.ch, k.ignorecase), k.is);
    }
}

}  // namespace
