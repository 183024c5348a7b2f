// Macros as tagged text uses them: definitions with &! and &!2, each form
// of placeholder filled from a call's arguments, the expansion read inside
// the calling tag, redefinition, the refused nested call, the errors of
// definitions, calls and placeholders, the store's layout and growth, and
// what a start keeps; and generated texts of macro pieces.
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "support/rng.h"
#include "tagreader/tagtest.h"

namespace {

class Macros : public TagTest {
protected:
    std::vector<drained> d;

    // The text runs of a tagged text read with tags on; d keeps the drain.
    std::u16string read(std::u16string_view text, bool keep = false)
    {
        start(text, tagopt_tags, keep);
        d = drain();
        return runs(d);
    }
};

// A definition of m whose body is the text between > and <, so that the
// expansion reads as text, and a call of m with the arguments.
std::u16string callm(std::u16string_view body, std::u16string_view args)
{
    return u"<&!(m,\">" + std::u16string(body) + u"<\")><!m(" + std::u16string(args) + u")>";
}

// Bytes an entry of the store takes on this build.
int32 entrybytes(int32 namelen, int32 bodylen)
{
    return (12 + (namelen + bodylen + 1) * int32(sizeof(tunit)) + 3) & ~3;
}

struct phcase {
    const char* name;
    std::u16string body;
    std::u16string args;
    std::u16string expected;
};

TEST_F(Macros, PlaceholdersTakeTheirPartOfTheArguments)
{
    const phcase cases[] = {
        {"digit", u"[!1]", u"abcde", u"[abcde]"},
        {"number", u"!(1)", u"abcde", u"abcde"},
        {"blanks around the number", u"!(  1 )", u"abcde", u"abcde"},
        {"one unit", u"!(1 2)", u"abcde", u"b"},
        {"zero is the last unit", u"!(1 0)", u"abcde", u"e"},
        {"minus one the one before it", u"!(1 -1)", u"abcde", u"d"},
        {"one unit past the end", u"!(1 6)", u"abcde", u""},
        {"one unit before the start", u"!(1 -5)", u"abcde", u""},
        {"to the end", u"!(1 2:)", u"abcde", u"bcde"},
        {"to the last unit", u"!(1 2:0)", u"abcde", u"bcde"},
        {"a range", u"!(1 2:4)", u"abcde", u"bcd"},
        {"a range with blanks", u"!( 1 2 : 4 )", u"abcde", u"bcd"},
        {"an end past the argument is cut", u"!(1 3:99)", u"abcde", u"cde"},
        {"a start after the end", u"!(1 4:2)", u"abcde", u""},
        {"a start after the length", u"!(1 6:)", u"abcde", u""},
        {"a start before the first unit is cut", u"!(1 -9:2)", u"abcde", u"ab"},
        {"both counted from the end", u"!(1 -2:-1)", u"abcde", u"cd"},
        {"swapped", u"!2!1", u"a,b", u"ba"},
        {"the same argument twice", u"!1-!(1 1)", u"ab", u"ab-a"},
        {"an argument not given is removed", u"x!3y", u"a,b", u"xy"},
        {"!0 is never filled", u"x!0y", u"a", u"xy"},
        {"a digit placeholder takes one digit", u"!12", u"a", u"a2"},
        {"a large number", u"x!(99999999999)y", u"a", u"xy"},
        {"!! is one !", u"x!!1y", u"a", u"x!1y"},
        {"! and another character", u"!x!y", u"a", u"xy"},
        {"a ! in an argument stays", u"[!1]", u"a!2b!!,Q", u"[a!2b!!]"},
        {"argument text is not searched again", u"!1!2", u"!2,b", u"!2b"},
        {"an empty list", u"[!1]", u"", u"[]"},
        {"a sub-item counts first", u"!1", u"(p)q", u"p"},
        {"the second argument of sub-items", u"!1.!2", u"a,(x,y)", u"a.x"},
    };
    for (const phcase& k : cases) {
        EXPECT_EQ(read(callm(k.body, k.args) + u"z"), B(k.expected + u"z")) << k.name;
        EXPECT_EQ(errors(d), std::vector<int32>{}) << k.name;
    }
}

#if MORVIT_HOST != 6
TEST_F(Macros, OneCharacterAboveTheBasicPlaneIsNotSplit)
{
    EXPECT_EQ(read(callm(u"!(1 2)", u"a\U0001F600b")), u"\U0001F600");
    EXPECT_EQ(read(callm(u"!(1 3)", u"a\U0001F600b")), u"\xDE00") << "positions count units";
}
#endif

TEST_F(Macros, TheExpansionIsReadInsideTheCallingTag)
{
    // "<" in a tag is a literal "<" and ends the tag, so the calling tag's
    // ">" that follows the expansion is text
    EXPECT_EQ(read(u"<&!(lt,<)><!lt()>y"), u"<>y");
    // codes of the expansion and of the rest of the tag run on together
    EXPECT_EQ(read(u"<&!(d,\"&d(0)\")>a<!d()>b<c>"), u"ab<c>");
    // the expansion ends in the text state: the tag's ">" is text; a ! at
    // the expansion's end is no placeholder
    EXPECT_EQ(read(u"<&!(m,\">x!\")><!m()>y"), u"x!>y");
    // a macro defines another (a ! of the body's own text is written !!)
    EXPECT_EQ(read(u"<&!(def,\"&!!(n,\\\">k<\\\")\")><!def()><!n()>"), u"k");
    EXPECT_EQ(errors(d), std::vector<int32>{});
}

TEST_F(Macros, BoldFromAMacro)
{
    start(u"<&!(b,B)><!b()>x", tagopt_tags);
    d = drain();
    EXPECT_EQ(errors(d), std::vector<int32>{});
    EXPECT_EQ(runs(d), u"x");
    EXPECT_NE(c->ca.face & 0x1, 0) << "bold";
}

TEST_F(Macros, TheSecondFormNamesTheSeparator)
{
    EXPECT_EQ(read(u"<&!2(m,;,\">!2|!1<\")><!m(a,b;c)>"), u"c|a,b");
    EXPECT_EQ(read(u"<&!2(m,,\">!2|!1<\")><!m(a,b;c)>"), u"b;c|a") << "no separator: a comma";
    EXPECT_EQ(read(u"<&!2(m,;,\">!1\",\"!2<\")><!m(x;y)>"), u"xy") << "body items joined";
    EXPECT_EQ(errors(d), std::vector<int32>{});
}

TEST_F(Macros, ARedefinitionHidesTheOlderEntry)
{
    EXPECT_EQ(read(u"<&!2(ab,;,\">1<\")><&!(ab,\">2<\")><!ab()>"), u"2");
    const tagmacros& m = c->macros;
    ASSERT_NE(m.store, 0u);
    std::vector<uint8_t> bytes = host::handlebytes(m.store);
    ASSERT_EQ(bytes.size(), 1024u);
    const int32 size = entrybytes(2, 3);
    EXPECT_EQ(m.storefirst, size) << "the newer entry follows the older";
    EXPECT_EQ(m.storefree, 1024 - 2 * size);
    // each entry: next, name length, body length, the name, the body, the separator
    struct {
        int32 at, next;
        char16_t sep;
        std::u16string body;
    } const entries[] = {{size, 0, u',', u">2<"}, {0, -1, u';', u">1<"}};
    for (const auto& e : entries) {
        int32 head[3];
        std::memcpy(head, bytes.data() + e.at, sizeof head);
        EXPECT_EQ(head[0], e.next);
        EXPECT_EQ(head[1], 2);
        EXPECT_EQ(head[2], 3);
        tunit text[6];
        std::memcpy(text, bytes.data() + e.at + 12, sizeof text);
        EXPECT_EQ(std::u16string(text, text + 6), B(u"ab" + e.body + e.sep));
    }
}

TEST_F(Macros, ACallInsideAnExpansionIsRefused)
{
    EXPECT_EQ(read(u"<&!(in,\">i<\")><&!(out,\">a<!!in(z)>b<\")><!out()>c"), u"abc");
    EXPECT_EQ(errors(d), std::vector<int32>{tagerr_macronest});
    // once the expansion is read up, the next call works
    EXPECT_EQ(read(u"<&!(in,\">i<\")><&!(out,\">a<!!in\")><!out()(z)>c"), u"aic");
    EXPECT_EQ(errors(d), std::vector<int32>{});
}

struct errcase {
    const char* name;
    std::u16string text;
    std::vector<int32> errors;
    std::u16string runs;
};

TEST_F(Macros, FailedDefinitionsAndCallsStartNoExpansion)
{
    const std::u16string k = u"<&!(m,\">k<\")>";
    const std::u16string item(255, u'a');
    std::u16string longbody = u"<&!(m,\">\""; // ">" and 4080 units
    for (int32 i = 0; i < 16; ++i)
        longbody += u"," + item;
    const std::u16string grows = u">" + [] {
        std::u16string s;
        for (int32 i = 0; i < 40; ++i)
            s += u"!1";
        return s;
    }() + u"<";
    const errcase cases[] = {
        {"missing macro", u"<!zz(a)>x", {tagerr_macroundef}, u"x"},
        {"names keep their case", k + u"<!M()>x", {tagerr_macroundef}, u"x"},
        {"a name of 256 units", k + u"<!" + std::u16string(256, u'n') + u"(a)>x",
         {tagerr_macroname}, u"x"},
        {"a name of 255 units", u"<!" + std::u16string(255, u'n') + u"(a)>x",
         {tagerr_macroundef}, u"x"},
        {"a body of 4096 units", longbody + u",\"" + std::u16string(14, u'b') + u"<\")><!m()>x",
         {}, std::u16string(4080, u'a') + std::u16string(14, u'b') + u"x"},
        {"a body of 4097 units", longbody + u",\"" + std::u16string(15, u'b') + u"<\")><!m()>x",
         {tagerr_macrobody, tagerr_macroundef}, u"x"},
        {"an expansion beyond 8192 units", u"<&!(m,\"" + grows + u"\")><!m(" + item + u")>x",
         {tagerr_macrogrow}, u"x"},
        {"the call's list ends at the tag's end", k + u"<!m(a>x", {tagerr_badarg}, u"x"},
        {"a definition without a list", u"<&!>x", {tagerr_badarg}, u"x"},
        {"a definition with a bare value", u"<&!m>x", {tagerr_badarg}, u"x"},
        {"a definition without a name", k + u"<&!(,\">z<\")><!m()>x", {tagerr_badarg}, u"kx"},
        {"an empty definition", u"<&!()>x", {tagerr_badarg}, u"x"},
        {"a line end in the name", u"<!ab\rcd", {tagerr_lineend}, u"\rcd"},
        {"> belongs to the name", k + u"<!m>x\ry", {tagerr_lineend}, u"\ry"},
    };
    for (const errcase& e : cases) {
        EXPECT_EQ(read(e.text), B(e.runs)) << e.name;
        EXPECT_EQ(errors(d), e.errors) << e.name;
        EXPECT_EQ(actions(d).back(), tagact_end) << e.name;
    }
    EXPECT_EQ(read(u"<!ab"), u"");
    EXPECT_EQ(actions(d), (std::vector<int32>{tagact_newsource, tagact_end}));
    EXPECT_EQ(d.back().error, tagerr_eoi) << "the end of input in the name";
}

TEST_F(Macros, MalformedPlaceholders)
{
    const std::u16string bodies[] = {u"!(", u"!()", u"!(a)", u"!(-)", u"!(1 2 3)", u"!(1 2:3:4)",
                                     u"!(1 -)", u"!(1 2:-)", u"!(1 x)", u"!1!(1"};
    for (const std::u16string& b : bodies) {
        EXPECT_EQ(read(callm(b, u"a") + u"x"), u"x") << "with an argument: no expansion";
        EXPECT_EQ(errors(d), std::vector<int32>{tagerr_placeholder});
    }
    // met only by the final pass, the expansion starts as far as it was done
    EXPECT_EQ(read(callm(u"a!2!(x)!!", u"") + u"y"), u"a!(x)!!y");
    EXPECT_EQ(errors(d), std::vector<int32>{tagerr_placeholder});
}

TEST_F(Macros, TheStoreGrowsByDoubling)
{
    std::u16string defs, calls, expected;
    for (int32 i = 0; i < 12; ++i) {
        const std::u16string name(1, char16_t(u'a' + i));
        const std::u16string body(100, char16_t(u'A' + i));
        defs += u"<&!(" + name + u",\">" + body + u"<\")>";
        calls = u"<!" + name + u"()>" + calls;
        expected = body + expected;
    }
    EXPECT_EQ(read(defs + calls), expected);
    EXPECT_EQ(errors(d), std::vector<int32>{});
    const int32 used = 12 * entrybytes(1, 102);
    const int32 size = host::handlebytes(c->macros.store).size();
    EXPECT_EQ(size, kHostVersion == 6 ? 2048 : 4096);
    EXPECT_EQ(c->macros.storefree, size - used);

    // one entry that needs several doublings at once
    std::u16string big = u"<&!(big,\">\"", bigtext;
    for (int32 i = 0; i < 12; ++i) {
        big += u"," + std::u16string(250, char16_t(u'a' + i));
        bigtext += std::u16string(250, char16_t(u'a' + i));
    }
    EXPECT_EQ(read(big + u",\"<\")><!big()>"), bigtext);
    EXPECT_EQ(host::handlebytes(c->macros.store).size(), kHostVersion == 6 ? 4096u : 8192u);
    EXPECT_EQ(c->macros.storefree, int32(host::handlebytes(c->macros.store).size()) -
                                       entrybytes(3, 3002));
}

TEST_F(Macros, NoMemoryForTheStoreIsError34)
{
    start(u"<&!(m,\">k<\")><!m()>x", tagopt_tags);
    host::failafter(host::group::memory, 0, true);
    d = drain();
    host::failafter(host::group::memory, -1);
    EXPECT_EQ(errors(d), (std::vector<int32>{tagerr_macromem, tagerr_macroundef}));
    EXPECT_EQ(runs(d), u"x");

    // a store that cannot grow keeps what it holds
    EXPECT_EQ(read(u"<&!(m,\">k<\")>"), u"");
    const std::u16string n(254, u'n');
    start(u"<&!(n,\">" + n + u"\"," + n + u"," + n + u",\"" + n + u"<\")><!n()><!m()>",
          tagopt_tags, true);
    host::failafter(host::group::memory, 0, true);
    d = drain();
    host::failafter(host::group::memory, -1);
    EXPECT_EQ(errors(d), (std::vector<int32>{tagerr_macromem, tagerr_macroundef}));
    EXPECT_EQ(runs(d), u"k");
}

TEST_F(Macros, AStartKeepingTheStateKeepsTheMacros)
{
    read(u"<&!(m,\">k<\")>");
    EXPECT_EQ(read(u"<!m()>", true), u"k");
    EXPECT_EQ(read(u"<!m()>"), u"") << "a full start forgets them";
    EXPECT_EQ(errors(d), std::vector<int32>{tagerr_macroundef});
    EXPECT_EQ(c->macros.store, 0u);
}

// Generated texts of definitions, calls and placeholder pieces, read
// through starts that keep the state and some that run out of memory: each
// source ends, the expansion stays within its buffer, and freeing the
// context releases the store.
TEST_F(Macros, GeneratedTextsEndCleanly)
{
    static const char16_t* const pieces[] = {
        u"<&!(m,", u"<&!2(n,;,", u"<&!(", u"\">", u"<\"", u"\"", u"!1", u"!2", u"!9", u"!0",
        u"!(1 2:3)", u"!(2 -1)", u"!(1 -7:)", u"!(", u"!!", u"!", u")>", u"<!m(", u"<!n(",
        u"<!", u",", u";", u"a", u"bc", u"<", u">", u"(", u")", u"\r", u" ", u"\\",
        u"<!m(!1!1!1!1,", u"&+", u"&-", u"\U0001F600",
        // whole definitions and calls, so that expansions are read, nest and grow
        u"<&!(m,\">!1<!!m(!2)<\")>", u"<&!2(n,;,\"!(1 2:)!!!3\")>", u"<!m(a,b)>", u"<!n(x;y)>",
        u"<&!(g,!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1!1)>",
        u"<!g(\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
        u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
        u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
        u"aaaaaaaaa\")>",
    };
    rng r(7103);
    for (int32 run = 0; run < 200; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        int32 handles = host::livehandles(), ptrs = host::liveptrs();
        for (int32 s = 0; s < 3; ++s) {
            std::u16string t;
            for (int32 i = 1 + r.below(60); i > 0; --i)
                t += pieces[r.below(int32(std::size(pieces)))];
            if (r.chance(10))
                host::failafter(host::group::memory, r.below(4), r.chance(50));
            start(t, tagopt_tags, s > 0 && r.chance(70));
            d = drain(1000000);
            host::failafter(host::group::memory, -1);
            ASSERT_EQ(actions(d).back(), tagact_end) << "no end of the source";
            const tagmacros& m = c->macros;
            ASSERT_GE(m.expcount, 0);
            ASSERT_GE(m.exppos, 0);
            ASSERT_LE(int64_t(m.exppos) + m.expcount, tagexpandsize);
        }
        tagfree(c);
        EXPECT_EQ(host::livehandles(), handles);
        EXPECT_EQ(host::liveptrs(), ptrs);
        EXPECT_EQ(host::badmemoryuses(), 0);
    }
}

} // namespace
