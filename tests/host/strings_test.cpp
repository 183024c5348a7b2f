// Tests of the host's string objects, filled strings, text converter and
// character classes, on faces 8 (numbered services) and 7 (copied tables).

#include <cstring>

#include "hosttest.h"
#include "xtapi/xtstrings.h"

// Creates strings, filled strings and converters through service tables fetched for a face, then
// checks both the results and the host's counts of live objects and buffers. Strings, buffers and
// the conversion error state are shared between faces, so a test can create or set something
// through one table and read or free it through the other. The counts cover everything still
// alive, so a test releases what it made before it expects zero. The character class test keeps no
// table in the fixture and runs the same cases through each face in turn.
class HostStrings : public HostFixture {
protected:
    xthstrsvc s8 = hostservice<xthstrsvc>(8, xtsvc_hstr, xtcopy_hstr);
    xthstrsvc s7 = hostservice<xthstrsvc>(7, xtsvc_hstr, xtcopy_hstr);
    xthfstrsvc f8 = hostservice<xthfstrsvc>(8, xtsvc_hfstr, xtcopy_hfstr);
    xtconvsvc c8 = hostservice<xtconvsvc>(8, xtsvc_conv, xtcopy_conv);
    xtconvsvc c7 = hostservice<xtconvsvc>(7, xtsvc_conv, xtcopy_conv);
};

TEST_F(HostStrings, ObjectsFromUnitsGiveTheirRange)
{
    // Positions and lengths count UTF-16 units. The emoji takes units 4 and 5, so start 2 with
    // length 4 gives c, é and both surrogate halves: four units, three characters.
    const char16_t text[] = u"abc\u00E9\U0001F600z";
    xthstr s = nullptr;
    ASSERT_EQ(s8.newfromunits(text, 2, 4, &s), 0);
    int32 n = -1;
    EXPECT_EQ(s8.length(s, &n), 0);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(std::u16string(s8.units(s)), u"c\u00E9\U0001F600");
    // The '#' filling shows how far a copy writes: three units land in buf[0] to buf[2], and
    // buf[3] must stay '#', so no terminator is added.
    char16_t buf[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#'};
    EXPECT_EQ(s7.copyunits(s, 1, 3, buf), 0); // the same object through face 7
    EXPECT_EQ(std::u16string(buf, 4), u"\u00E9\U0001F600#");
    // Start 2 plus count 3 ends at 5, past the length of 4. A partial copy would have put a high
    // surrogate in buf[0], where the é of the previous copy must remain.
    EXPECT_EQ(s8.copyunits(s, 2, 3, buf), -1); // past the end: nothing copied
    EXPECT_EQ(buf[0], u'\u00E9');
    EXPECT_EQ(s8.copyunits(s, -1, 1, buf), -1);
    s8.release(s);
    EXPECT_NE(s8.length(s, &n), 0); // released: unknown
    EXPECT_EQ(std::u16string(s8.units(s)), u"");
    EXPECT_EQ(host::livestrings(), 0);
    // s still holds the released pointer here, so the null check after this call proves that a
    // failed creation clears its output.
    EXPECT_EQ(s8.newfromunits(nullptr, 0, 3, &s), -1);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(s8.newfromunits(text, 0, -1, &s), -1);
}

// Windows Latin bytes: the published table, '?' for the five undefined bytes.
TEST_F(HostStrings, ObjectsFromWindowsLatinBytes)
{
    struct bytecase { unsigned char b; char16_t u; };
    static const bytecase cases[] = {
        {0x41, u'A'},     {0x80, 0x20AC}, {0x81, u'?'},   {0x8A, 0x0160}, {0x8D, u'?'},
        {0x8F, u'?'},     {0x90, u'?'},   {0x93, 0x201C}, {0x94, 0x201D}, {0x9D, u'?'},
        {0x9F, 0x0178},   {0xA0, 0x00A0}, {0xAB, 0x00AB}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const bytecase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.b));
        // The neighbours x and y expose a wrong offset: only start 1 with count 1 picks the byte
        // under test.
        char bytes[3] = {'x', char(c.b), 'y'};
        xthstr s = nullptr;
        ASSERT_EQ(s8.newfrombytes(bytes, 1, 1, &s), 0);
        EXPECT_EQ(host::hstrtext(s), std::u16string(1, c.u));
        s8.release(s);
    }
}

TEST_F(HostStrings, FilledStringsExposeOneObject)
{
    xthfstr f = nullptr;
    ASSERT_EQ(f8.newfrombytes("Cyan\xE9", 5, &f), 0);
    xthstr s = f8.string(f);
    EXPECT_EQ(host::hstrtext(s), u"Cyan\u00E9");
    // Asking again returns the same object and the live count stays 1. The filled string owns it,
    // so releasing f ends s as well and s gets no release of its own.
    EXPECT_EQ(f8.string(f), s);
    EXPECT_EQ(host::livestrings(), 1);
    f8.release(f);
    EXPECT_EQ(host::livestrings(), 0);
    EXPECT_FALSE(host::hstrtext(s).has_value());
    ASSERT_EQ(f8.newempty(&f), 0);
    EXPECT_EQ(host::hfstrtext(f), u"");
    f8.release(f);
}

// The converter makes a NUL-terminated Windows Latin buffer; characters
// without a byte, a surrogate pair included, become one '?'.
TEST_F(HostStrings, ConverterToWindowsLatin)
{
    struct convcase { std::u16string in; std::string out; };
    const convcase cases[] = {
        {u"abc", "abc"},
        {u"", ""},
        {u"\u20AC\u201C\u00E9\u00FF", "\x80\x93\xE9\xFF"},
        {u"a\u0100b", "a?b"},
        {u"x\U0001F600y", "x?y"},
        {u"\xD800z", "?z"}, // a lone surrogate
        {u"\u0081", "?"},   // no byte stands for it
    };
    xtconv c = nullptr;
    ASSERT_EQ(c8.newconverter(0, &c), 0);
    for (const convcase& k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.out));
        int32 size = -1;
        char* buf = nullptr;
        // A leftover value is planted first, so the 0 read afterwards shows that a successful
        // conversion resets the error state.
        c8.seterror(99);
        ASSERT_EQ(c8.convert(c, k.in.data(), int32(k.in.size()), &size, &buf), 0);
        EXPECT_EQ(c8.geterror(), 0);
        ASSERT_NE(buf, nullptr);
        // The size includes the closing NUL: "x", a surrogate pair and "y" are four units in,
        // three bytes out, and give a size of 4.
        EXPECT_EQ(size, int32(k.out.size() + 1));
        EXPECT_EQ(std::string(buf, size_t(size)), k.out + '\0');
        c7.freebuffer(buf);
    }
    EXPECT_EQ(host::livebuffers(), 1); // the converter
    // errors land in the error state
    int32 size = 0;
    char* buf = nullptr;
    EXPECT_EQ(c8.convert(c, nullptr, 3, &size, &buf), -1);
    EXPECT_EQ(c8.geterror(), -1);
    EXPECT_EQ(buf, nullptr);
    // With a count of 0 the very next conversion fails, here with valid input, so xtnomem can come
    // only from the forced failure.
    host::failafter(host::group::conv, 0);
    EXPECT_EQ(c8.convert(c, u"a", 1, &size, &buf), xtnomem);
    EXPECT_EQ(c8.geterror(), xtnomem);
    c8.release(c);
    EXPECT_EQ(c8.convert(c, u"a", 1, &size, &buf), -43);
    xtconv other = nullptr;
    EXPECT_EQ(c8.newconverter(1, &other), -43);
    EXPECT_EQ(other, nullptr);
    // The error state belongs to no single table: a value set through face 7 is read back through
    // face 8.
    c7.seterror(converr_nosize);
    EXPECT_EQ(c8.geterror(), converr_nosize);
    EXPECT_EQ(host::livebuffers(), 0);
}

using HostCharClasses = HostFixture;

TEST_F(HostCharClasses, ClassesOfCharacters)
{
    // The answers are compared as exact numbers, so a test must yield 1 for yes, not just any
    // nonzero value. The flags stand in the same order as the function pointers and the want array
    // below; a new class has to be added at the same place in all three.
    struct classcase {
        uint32 c;
        int upper, lower, space, ignorable, letter, open, close;
    };
    // The last row is one past the highest Unicode code point, 0x10FFFF: it belongs to no class,
    // yet the call still succeeds.
    static const classcase cases[] = {
        {'A', 1, 0, 0, 0, 1, 0, 0},
        {'z', 0, 1, 0, 0, 1, 0, 0},
        {0xC9, 1, 0, 0, 0, 1, 0, 0},   // É
        {0xE9, 0, 1, 0, 0, 1, 0, 0},   // é
        {'5', 0, 0, 0, 0, 0, 0, 0},
        {' ', 0, 0, 1, 0, 0, 0, 0},
        {'\t', 0, 0, 1, 0, 0, 0, 0},
        {0xA0, 0, 0, 1, 0, 0, 0, 0},   // no-break space
        {0x2003, 0, 0, 1, 0, 0, 0, 0}, // em space
        {0xAD, 0, 0, 0, 1, 0, 0, 0},   // soft hyphen
        {0x200B, 0, 0, 0, 1, 0, 0, 0}, // zero width space
        {0x201C, 0, 0, 0, 0, 0, 1, 0},
        {0x201D, 0, 0, 0, 0, 0, 0, 1},
        {'"', 0, 0, 0, 0, 0, 0, 0},
        {0xAB, 0, 0, 0, 0, 0, 0, 0},   // « is no open quote here
        {0x2018, 0, 0, 0, 0, 0, 0, 0},
        {0x3042, 0, 0, 0, 0, 1, 0, 0}, // hiragana a
        {0x1D400, 1, 0, 0, 0, 1, 0, 0},// mathematical bold A
        {0x110000, 0, 0, 0, 0, 0, 0, 0},
    };
    for (int face : {8, 7}) {
        xtclasssvc k = hostservice<xtclasssvc>(face, xtsvc_class, xtcopy_class);
        int32 (*const tests[])(uint32, int32*) = {k.isupper, k.islower, k.isspace, k.isignorable,
                                                   k.isletter, k.isopenquote, k.isclosequote};
        for (const classcase& c : cases) {
            SCOPED_TRACE(testing::Message() << "face " << face << " U+" << std::hex << c.c);
            const int want[] = {c.upper, c.lower, c.space, c.ignorable, c.letter, c.open, c.close};
            for (size_t i = 0; i < std::size(tests); ++i) {
                // Starting from -1, which is neither answer, catches a call that returns 0 without
                // writing its result.
                int32 yes = -1;
                EXPECT_EQ(tests[i](c.c, &yes), 0);
                EXPECT_EQ(yes, want[i]) << "test " << i;
            }
        }
        EXPECT_NE(k.isupper('A', nullptr), 0);
    }
}
