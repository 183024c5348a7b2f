// Host text adaptors: string objects into buffers with the capacity rules,
// the converter, dialog item texts, style-sheet names, 8-bit tab-stop
// characters, length-prefixed strings, and that every object made or
// received is released.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/hosttext.h"
#include "foundation/messages.h"
#include "foundation/ustring.h"
#include "host/host.h"
#include "host/model/document.h"
#include "support/fixture.h"
#include "support/units.h"

namespace {

// TearDown runs after the body of each test built on this fixture, HostNames included. A test must
// therefore release the string objects it made before it returns, and a leak inside a tested
// function shows up there rather than at the call.
class HostText : public PluginTest {
protected:
    void TearDown() override
    {
        // Both counts are read before the base class tears down, so they describe what the test
        // body left behind.
        EXPECT_EQ(host::livestrings(), 0) << "a string object was not released";
        EXPECT_EQ(host::livebuffers(), 0) << "a converter or its buffer was not released";
        PluginTest::TearDown();
    }
};

// Copies up to the first NUL, so the buffer must be terminated. A function that forgot its NUL
// would make this read on into the filler.
std::basic_string<tunit> text(const tunit* s)
{
    return std::basic_string<tunit>(s);
}

// Filler for the units a function must not touch. It is not zero, so even a lone NUL written past
// the capacity is noticed, and it occurs in none of the strings used with it.
constexpr tunit kSentinel = tunit(0x77);

#if MORVIT_HOST != 6

// The capacity counts units and includes the NUL. With "abc" in a buffer of 10 the room is 7, the
// NUL takes one, and six digits are appended. The result is 0 when the whole object went in and -1
// when it was cut, though the part that fits is still kept.
TEST_F(HostText, UstrCatHstrKeepsTheCapacityRule)
{
    struct Case {
        const char* name;
        const char16_t* before; // the buffer's string
        int32 cap;
        const char16_t* object;
        int16 result;
        const char16_t* after;
    };
    // The rows stand on both sides of each limit. "abc" in 13 leaves room for 10, but ten digits
    // and a NUL need 11, so the last digit goes; capacity 14 gives that one unit more. The
    // surrogate pair needs 1 + 2 + 1 = 4 units and just fits.
    const Case cases[] = {
        {"cut: 10 into room 7", u"abc", 10, u"0123456789", -1, u"abc012345"},
        {"empty, capacity 11 takes all", u"", 11, u"0123456789", 0, u"0123456789"},
        {"empty, capacity 10 keeps 9", u"", 10, u"0123456789", -1, u"012345678"},
        {"length equal to the room is cut", u"abc", 13, u"0123456789", -1, u"abc012345678"},
        {"one more unit fits all", u"abc", 14, u"0123456789", 0, u"abc0123456789"},
        {"full buffer, empty object", u"abc", 4, u"", 0, u"abc"},
        {"full buffer, one unit", u"abc", 4, u"x", -1, u"abc"},
        {"capacity 1", u"", 1, u"x", -1, u""},
        {"surrogate pair whole", u"a", 4, u"\U0001F600", 0, u"a\U0001F600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new vector for each row, longer than the largest capacity in the table, so there are
        // always units behind the limit to inspect.
        std::vector<tunit> buf(32, kSentinel);
        std::u16string before(c.before);
        std::copy(before.begin(), before.end(), buf.begin());
        // The copy above leaves out the terminator, and the function under test finds the place to
        // append by it.
        buf[before.size()] = 0;
        xthstr s = host::newhstr(c.object);
        EXPECT_EQ(ustrcathstr(buf.data(), c.cap, s), c.result);
        EXPECT_EQ(text(buf.data()), c.after);
        // Starts at the capacity itself, the first index the function does not own.
        for (size_t i = size_t(c.cap); i < buf.size(); ++i)
            ASSERT_EQ(buf[i], kSentinel) << "written beyond the capacity at " << i;
        host::releasehstr(s);
    }
}

// The existing text has to end within the capacity before anything can be appended. These calls
// have no such end or no buffer at all, and answer -1 without storing even a NUL.
TEST_F(HostText, UstrCatHstrWritesNothingIntoABufferWithoutRoomOrNul)
{
    xthstr s = host::newhstr(u"xyz");
    // No element is zero, so a search for the end that ignored the capacity would not stop at
    // index 3 either.
    tunit buf[6] = {'a', 'b', 'c', kSentinel, kSentinel, kSentinel};
    EXPECT_EQ(ustrcathstr(buf, 3, s), -1); // no NUL within the capacity
    EXPECT_EQ(ustrcathstr(buf, 0, s), -1);
    EXPECT_EQ(ustrcathstr(nullptr, 10, s), -1);
    EXPECT_EQ(buf[3], kSentinel);
    EXPECT_EQ(buf[0], u'a');
    host::releasehstr(s);
}

// The host failing to give the length is a failure, not success with
// nothing appended.
TEST_F(HostText, UstrCatHstrAnswersMinusOneWhenTheLengthIsUnknown)
{
    xthstr s = host::newhstr(u"0123456789");
    tunit buf[16] = {'a', 'b', 0};
    // A count of 0 makes the next host call of this group fail; -1, used further down, lifts the
    // fault again.
    host::failafter(host::group::hstr, 0);
    // Appending leaves the old text alone on failure: "ab" must survive, where the replacing
    // function below ends with an empty buffer.
    EXPECT_EQ(ustrcathstr(buf, 16, s), -1);
    EXPECT_EQ(text(buf), u"ab");

    // A released object has no length either; ustrfromhstr empties first.
    host::releasehstr(s);
    EXPECT_EQ(ustrcathstr(buf, 16, s), -1);
    EXPECT_EQ(ustrfromhstr(buf, 16, s), -1);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(ustrcathstr(buf, 16, nullptr), -1);
}

// The second call finds "name" in the buffer and must start over rather than append. Capacity 4
// then holds three units and the NUL, so the text is "nam" and the answer -1. The object is only
// read and serves both calls.
TEST_F(HostText, UstrFromHstrReplacesTheBuffer)
{
    xthstr s = host::newhstr(u"name");
    tunit buf[8] = {'o', 'l', 'd', 0};
    EXPECT_EQ(ustrfromhstr(buf, 8, s), 0);
    EXPECT_EQ(text(buf), u"name");
    EXPECT_EQ(ustrfromhstr(buf, 4, s), -1);
    EXPECT_EQ(text(buf), u"nam");
    host::releasehstr(s);
}

// The capacity is in bytes of the converted text, NUL included. The five characters of the first
// row become five bytes, 0xFC and 0x80 among them, so 6 is enough and 5 loses the euro sign. With
// "ab" already in a buffer of 6, four bytes are left: three letters and the NUL.
TEST_F(HostText, CstrFromHstrConvertsAndCuts)
{
    struct Case {
        const char* name;
        const char* before;
        int32 cap;
        const char16_t* object;
        int16 result;
        const char* after;
    };
    // A character without an 8-bit form becomes '?' and the answer stays 0. Only a cut text gives
    // -1, so a caller cannot tell from the result that a character was replaced.
    const Case cases[] = {
        {"all fit", "", 256, u"Gr\u00FCn\u20AC", 0, "Gr\xFCn\x80"},
        {"size with NUL equal to the room", "", 6, u"Gr\u00FCn\u20AC", 0, "Gr\xFCn\x80"},
        {"one byte short", "", 5, u"Gr\u00FCn\u20AC", -1, "Gr\xFCn"},
        {"capacity 1", "", 1, u"abc", -1, ""},
        {"appended after the string", "ab", 6, u"Gr\u00FCn", -1, "abGr\xFC"},
        {"no 8-bit form", "", 16, u"A\u0100B", 0, "A?B"},
        {"empty object", "ab", 8, u"", 0, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Longer than the largest capacity, 256, and filled with a letter that none of the rows
        // contain.
        std::vector<char> buf(300, 'Z');
        std::strcpy(buf.data(), c.before);
        xthstr s = host::newhstr(c.object);
        EXPECT_EQ(cstrcathstr(buf.data(), c.cap, s), c.result);
        EXPECT_STREQ(buf.data(), c.after);
        for (size_t i = size_t(c.cap); i < buf.size(); ++i)
            ASSERT_EQ(buf[i], 'Z') << "written beyond the capacity at " << i;
        host::releasehstr(s);
    }
}

// Two host services are needed, the string calls and the converter, and each is made to fail in
// turn. The replacing function empties the buffer before it converts, so "old" is gone even though
// the conversion failed.
TEST_F(HostText, CstrFromHstrFailsWhenTheConverterDoes)
{
    xthstr s = host::newhstr(u"abc");
    char buf[16] = "old";
    host::failafter(host::group::conv, 0);
    EXPECT_EQ(cstrfromhstr(buf, 16, s), -1);
    EXPECT_STREQ(buf, "");
    // Lifts the fault, so the same object can be converted and the buffer holds a known "abc" for
    // the next step.
    host::failafter(host::group::conv, -1);
    EXPECT_EQ(cstrfromhstr(buf, 16, s), 0);
    EXPECT_STREQ(buf, "abc");
    host::failafter(host::group::hstr, 0);
    EXPECT_EQ(cstrcathstr(buf, 16, s), -1);
    // The appending function failed before it wrote, so the text from the call before is still
    // there.
    EXPECT_STREQ(buf, "abc");
    host::releasehstr(s);
}

#endif // MORVIT_HOST != 6

#if MORVIT_HOST == 8

// Each row spoils one argument and keeps the others good, so the code returned belongs to that
// argument alone. The same code must also be left in the host's error state, for callers that ask
// there instead of using the result.
TEST_F(HostText, HostConvertTextSetsTheErrorStateForBadArguments)
{
    const char16_t src[] = u"abc";
    int32 size = 0;
    char* out = nullptr;
    bool ok = false;
    struct Case {
        const char* name;
        int32 count;
        const char16_t* units;
        int32* size;
        char** out;
        bool* ok;
        int32 code;
    };
    const Case cases[] = {
        {"no units", 0, src, &size, &out, &ok, converr_nounits},
        {"negative count", -1, src, &size, &out, &ok, converr_nounits},
        {"no source", 3, nullptr, &size, &out, &ok, converr_nosource},
        {"no size", 3, src, nullptr, &out, &ok, converr_nosize},
        {"no buffer", 3, src, &size, nullptr, &ok, converr_nobuffer},
        {"no flag", 3, src, &size, &out, nullptr, converr_noflag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hostconverttext(c.count, c.units, c.size, c.out, 0, c.ok), c.code);
        EXPECT_EQ(xt.conv.geterror(), c.code);
    }
    // The arguments are checked before a converter is made, so a refused call has nothing to
    // release.
    EXPECT_EQ(host::callcount(host::group::conv, "newconverter"), 0);
}

// On success the caller owns the output buffer and must give it back through freebuffer, while the
// converter is released inside the call. TearDown fails if either stays alive.
TEST_F(HostText, HostConvertTextConvertsAndReleasesTheConverter)
{
    const char16_t src[] = u"a\u20ACb";
    int32 size = 0;
    char* out = nullptr;
    bool ok = false;
    ASSERT_EQ(hostconverttext(3, src, &size, &out, 0, &ok), 0);
    EXPECT_TRUE(ok);
    // Three units become three bytes, and the size counts the NUL as a fourth.
    ASSERT_EQ(size, 4);
    // The literal is split because the b would otherwise be read as another hex digit of the
    // escape.
    EXPECT_STREQ(out, "a\x80" "b");
    xt.conv.freebuffer(out);

    // A converter id the host does not know: its result, no flag.
    ok = true;
    EXPECT_EQ(hostconverttext(3, src, &size, &out, 1, &ok), -43);
    EXPECT_FALSE(ok);
    EXPECT_EQ(xt.conv.geterror(), -43);
}

#endif // MORVIT_HOST == 8

// The same steps run for three kinds of item. The lambdas capture nothing, so they convert to
// plain function pointers, and they fix the extra arguments of the edit and combo calls to give
// all three one signature.
TEST_F(HostText, DialogTextsRoundTripThroughTheHost)
{
    const auto name = T(u"Caf\u00E9 au lait");
    tunit buf[64];
    struct Kind {
        const char* name;
        int32 (*set)(xtdlgitem, const tunit*);
        int32 (*get)(xtdlgitem, tunit*, int32);
    };
    const Kind kinds[] = {
        {"static", [](xtdlgitem i, const tunit* t) { return dlgsettext(i, t); },
         [](xtdlgitem i, tunit* b, int32 n) { return dlggettext(i, b, n); }},
        {"edit", [](xtdlgitem i, const tunit* t) { return dlgsetedittext(i, t, 1); },
         [](xtdlgitem i, tunit* b, int32 n) { return dlggetedittext(i, b, n, 1, 2); }},
        {"combo", [](xtdlgitem i, const tunit* t) { return dlgsetcombotext(i, t, 1, 2); },
         [](xtdlgitem i, tunit* b, int32 n) { return dlggetcombotext(i, b, n, 1, 2, 3); }},
    };
    xtdlgitem item = 100;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        // Counting up before use gives the kinds items 101, 102 and 103, so no kind can pass on a
        // text stored by the one before.
        ++item;
        ASSERT_EQ(k.set(item, name.c_str()), 0);
        EXPECT_EQ(host::itemtext(item), u"Caf\u00E9 au lait");
        ASSERT_EQ(k.get(item, buf, 64), 0);
        EXPECT_EQ(text(buf), name);
        // Cut to the caller's capacity; no buffer still releases the object.
        ASSERT_EQ(k.get(item, buf, 5), 0);
        EXPECT_EQ(text(buf), T(u"Caf\u00E9"));
        EXPECT_EQ(k.get(item, nullptr, 0), 0);
        // A null text clears the item.
        ASSERT_EQ(k.set(item, nullptr), 0);
        EXPECT_EQ(host::itemtext(item), u"");
        // An item never set: the host's result, the buffer empty.
        buf[0] = 'x';
        buf[1] = 0;
        // No kind sets an item this high. The buffer was given an "x" first, so its emptying can
        // be seen.
        EXPECT_EQ(k.get(item + 1000, buf, 64), -43);
        EXPECT_EQ(buf[0], 0);
    }
}

// The host's error comes back unchanged and the item gets no text, not even an empty one. TearDown
// adds the other half: a string object made for the failed call must be released on this path too.
TEST_F(HostText, DialogSetterAnswersTheHostsFailure)
{
    const auto t = T(u"text");
    host::failafter(host::group::dialog, 0);
    EXPECT_EQ(dlgsettext(7, t.c_str()), -108);
    EXPECT_FALSE(host::itemtext(7).has_value());
}

// Both overloads, for character and paragraph sheets, must cut at the same length. The rows 62, 63
// and 64 surround the limit, and 200 is far beyond it.
TEST_F(HostText, SetSheetNameStoresAtMost63Units)
{
    struct Case {
        size_t length;
        size_t stored;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {62, 62}, {63, 63}, {64, 63}, {200, 63}};
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        std::basic_string<tunit> name;
        // The letters run from A to Z and start again, so a copy that began at the wrong place
        // would differ from the expected start of the name.
        for (size_t i = 0; i < c.length; ++i)
            name.push_back(tunit('A' + i % 26));
        charsheet cs;
        parasheet ps;
        // The records start as non-zero bytes, so a NUL or a length word that was not stored would
        // show.
        std::memset(&cs, 0x5A, sizeof cs);
        std::memset(&ps, 0x5A, sizeof ps);
        setsheetname(name.c_str(), &cs);
        setsheetname(name.c_str(), &ps);
#if MORVIT_HOST == 8
        // The length word never counts more units than the field holds.
        EXPECT_EQ(cs.namelen, int16(c.stored));
        EXPECT_EQ(ps.namelen, int16(c.stored));
        EXPECT_EQ(std::u16string(cs.name), name.substr(0, c.stored));
        EXPECT_EQ(std::u16string(ps.name), name.substr(0, c.stored));
        EXPECT_EQ(cs.res130[0], 0x5A); // nothing written past the field
#else
        // These hosts keep the name in 8-bit characters. The test letters are ASCII, so narrowing
        // each unit gives the expected text without a converter.
        EXPECT_EQ(std::string(cs.name), std::string(name.begin(), name.begin() + c.stored));
        EXPECT_EQ(std::string(ps.name), std::string(name.begin(), name.begin() + c.stored));
#endif
    }
}

#if MORVIT_HOST == 7
// The euro sign has a Windows Latin code and is stored as 0x80. U+0100 has none and becomes '?',
// so the characters after it keep their places.
TEST_F(HostText, SetSheetNameStoresWindowsLatin)
{
    charsheet cs;
    setsheetname(u"\u20AC\u0100x", &cs);
    EXPECT_STREQ(cs.name, "\x80?x");
}
#endif

#if MORVIT_HOST != 8

TEST_F(HostText, TabStopCharactersAsEightBitCodes)
{
    // Host 7 encodes as Windows Latin; host 6 keeps codes 0-255 as they are.
    struct Case {
        const char* name;
        int32 first, second;
        // The first character goes in the high byte and the second in the low byte: '.' and '-'
        // give 0x2E2D.
        uint16 word;
        // The answer speaks for the second character only: its code, or -1 if it has none. A first
        // character without a code shows only as '?' in the high byte.
        int32 result;
    };
    const Case cases[] = {
        {"ASCII", '.', '-', uint16('.' << 8 | '-'), '-'},
        {"Latin-1", 0xE9, 0xB7, uint16(0xE9 << 8 | 0xB7), 0xB7},
#if MORVIT_HOST == 7
        {"euro and bullet", 0x20AC, 0x2022, uint16(0x80 << 8 | 0x95), 0x95},
        {"no form", 0x0100, 0x0101, uint16('?' << 8 | '?'), -1},
#else
        {"above 255", 0x20AC, 0x2022, uint16('?' << 8 | '?'), -1},
        {"first above 255", 0x0100, 'x', uint16('?' << 8 | 'x'), 'x'},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tabentry stop{};
        // A known value in a neighbouring field, to see that only the characters are written.
        stop.position = 0x10000;
        EXPECT_EQ(tabsetchars(c.first, &stop, c.second), c.result);
        EXPECT_EQ(stop.fillchars, c.word);
        EXPECT_EQ(stop.position, 0x10000);
    }
}

// Where tabsetchars stores '?', this function stores nothing: it answers -1 and the stop keeps the
// character it had, here the comma.
TEST_F(HostText, TabSetCharLeavesTheStopWithoutAnEightBitForm)
{
    tabentry stop{};
    EXPECT_EQ(tabsetchar(',', &stop), ',');
    EXPECT_EQ(stop.alignchar, ',');
    EXPECT_EQ(tabsetchar(0x0100, &stop), -1);
    EXPECT_EQ(stop.alignchar, ',');
#if MORVIT_HOST == 7
    EXPECT_EQ(tabsetchar(0x20AC, &stop), 0x80);
    EXPECT_EQ(stop.alignchar, 0x80);
#else
    // Host 6 takes 0x80 as the code it is, but refuses the euro sign at U+20AC. The stop must then
    // still hold 0x80.
    EXPECT_EQ(tabsetchar(0x80, &stop), 0x80);
    EXPECT_EQ(tabsetchar(0x20AC, &stop), -1);
    EXPECT_EQ(stop.alignchar, 0x80);
#endif
}

// The reverse of tabsetchars: the high byte goes to the first text and the low byte to the second.
// Each buffer needs two units, one character and its NUL.
TEST_F(HostText, TabCharsToUstrGivesOneCharacterTexts)
{
    tunit t1[2], t2[2];
    tabentry stop{};
    stop.fillchars = uint16(0x80 << 8 | '.');
    tabcharstoustr(&stop, t1, t2);
#if MORVIT_HOST == 7
    EXPECT_EQ(text(t1), u"\u20AC");
#else
    EXPECT_EQ(t1[0], 0x80);
    EXPECT_EQ(t1[1], 0);
#endif
    EXPECT_EQ(text(t2), T(u"."));

    // No first character: an empty text.
    stop.fillchars = uint16('-');
    t1[0] = 'x';
    tabcharstoustr(&stop, t1, t2);
    EXPECT_EQ(t1[0], 0);
    EXPECT_EQ(text(t2), T(u"-"));
}

// The first call brings the text to three units, which leaves room for two more and the NUL. Of
// "cdef" only "cd" goes in, so the answer is -1 and the length 5.
TEST_F(HostText, UstrAppendCstrAppendsWindowsLatin)
{
    tunit buf[6] = {'a', 0};
    EXPECT_EQ(ustrappendcstr(buf, 6, "\x80" "b"), 0);
#if MORVIT_HOST == 7
    EXPECT_EQ(text(buf), u"a\u20ACb");
#else
    EXPECT_EQ(text(buf), T(u"a\u20ACb")); // the byte 0x80 stays itself
#endif
    EXPECT_EQ(ustrappendcstr(buf, 6, "cdef"), -1);
    EXPECT_EQ(ustrlen(buf), 5);
}

#endif // MORVIT_HOST != 8

#if MORVIT_HOST == 6

// Takes the length from the first byte and not from a NUL, so bytes left behind the string by an
// earlier, longer one do not count.
std::string pstr(const unsigned char* p)
{
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// A position that is negative, at the end or beyond it gives an empty string and no read outside
// the source. So does a position equal to max, even where the source goes on, as in "hellohello"
// with 5 and 5.
TEST_F(HostText, PstrFromCstrTakesAPositionAndAMaximum)
{
    struct Case {
        const char* name;
        int32 max, pos;
        const char* src;
        const char* result;
    };
    const Case cases[] = {
        {"whole", 255, 0, "hello", "hello"},
        {"from a position", 255, 2, "hello", "llo"},
        {"at most max", 3, 0, "hello", "hel"},
        {"position at the end", 255, 5, "hello", ""},
        {"position beyond the end", 255, 9, "hello", ""},
        {"position max", 5, 5, "hellohello", ""},
        {"negative position", 255, -1, "hello", ""},
        {"max 0", 0, 0, "hello", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char p[256];
        // Filled with a large value, so that the rows expecting an empty string prove the length
        // byte was set to 0.
        std::memset(p, 0xEE, sizeof p);
        pstrfromcstr(p, c.max, c.pos, c.src);
        EXPECT_EQ(pstr(p), c.result);
    }
    // A long text stops at 255 bytes.
    std::string longtext(300, 'q');
    unsigned char p[256];
    // The maximum asked for is more than a length byte can count. Without the stop at 255 the
    // length would wrap and the 256-byte buffer would overflow.
    pstrfromcstr(p, 1000, 0, longtext.c_str());
    EXPECT_EQ(p[0], 255);
}

// These functions take a byte count and a position instead of looking for a NUL. The length byte
// must stop at 255, both when a string is made and when one is extended.
TEST_F(HostText, PstrBytesAreCutAt255)
{
    std::string src(300, 'b');
    src[0] = 'a';
    unsigned char p[256];
    pstrfrombytes(p, 300, 0, src.c_str());
    EXPECT_EQ(p[0], 255);
    pstrfrombytes(p, 0, 0, src.c_str());
    EXPECT_EQ(p[0], 0);
    pstrfrombytes(p, 3, -1, src.c_str());
    EXPECT_EQ(p[0], 0);

    // Leaves exactly five bytes free, so of the ten digits appended next only "01234" fits.
    pstrfrombytes(p, 250, 1, src.c_str());
    pstrcatbytes(10, 0, p, "0123456789");
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(pstr(p).substr(250), "01234");
    pstrcatbytes(10, 0, p, "0123456789"); // already full
    EXPECT_EQ(p[0], 255);

    pstrfrombytes(p, 2, 0, "xy");
    // Count first, then position: three bytes from index 2 skip the dots and append "abc".
    pstrcatbytes(3, 2, p, "..abc");
    EXPECT_EQ(pstr(p), "xyabc");
}

// The C string is built in the shared msgbuf, not in memory of its own, so a caller must use or
// copy it before anything else writes there.
TEST_F(HostText, PstrToCstrAnswersMsgbuf)
{
    unsigned char p[256];
    pstrfrombytes(p, 5, 0, "hello world");
    char* c = pstrtocstr(p);
    EXPECT_EQ(c, msgbuf);
    EXPECT_STREQ(c, "hello");
    // With no object to release, the second argument comes straight back, so a caller can return
    // its result through this call.
    EXPECT_EQ(hosttextrelease(nullptr, 42), 42);
}

// The same capacity rule as for string objects: four units hold "wxy" and the NUL, with -1 for the
// cut. A null source counts as an empty string and succeeds, whereas ustrcathstr answers -1 to a
// null object.
TEST_F(HostText, UstrCatPstrKeepsTheCapacity)
{
    unsigned char p[256];
    pstrfrombytes(p, 4, 0, "wxyz");
    tunit buf[8] = {'a', 'b', 0};
    EXPECT_EQ(ustrcatpstr(buf, 8, p), 0);
    EXPECT_EQ(text(buf), T(u"abwxyz"));
    EXPECT_EQ(ustrfrompstr(buf, 4, p), -1);
    EXPECT_EQ(text(buf), T(u"wxy"));
    EXPECT_EQ(ustrfrompstr(buf, 8, nullptr), 0);
    EXPECT_EQ(buf[0], 0);
}

TEST_F(HostText, HiddenDataSizeIsZeroUntilTheHostScansHiddenItems)
{
    // Not zero beforehand, so the function has to store the 0 itself.
    uint16 size = 7;
    EXPECT_EQ(hiddendatasize(0, &size, 1), 0);
    EXPECT_EQ(size, 0);
}

#endif // MORVIT_HOST == 6

// ---- names from the document model ----

class HostNames : public HostText {
protected:
    void SetUp() override
    {
        HostText::SetUp();
        doc = &host::newdocument();
        box = &host::addtextbox(*doc, u"Hello world");
    }
    // Both pointers refer to objects the host handed out by reference. The fixture does not own
    // them and must not delete them.
    host::document* doc = nullptr;
    host::box* box = nullptr;
};

// A master has two names, the applied one with its prefix and the other without. A name too long
// for the buffer is cut and still answers 0; an unknown or blank master answers -43 and must leave
// the buffer empty instead of "old".
TEST_F(HostNames, MasterNamesInBothForms)
{
    int32 n = host::addmaster(*doc, u"B-Caf\u00E9", u"Caf\u00E9");
    // The new master is number 4, and the rows below rely on that as well as on number 3 being
    // there already.
    ASSERT_EQ(n, 4);
    struct Case {
        const char* name;
        int32 master;
        bool alt;
        int32 cap;
        int32 result;
        const char16_t* text;
    };
    const Case cases[] = {
        {"applied", 3, false, 64, 0, u"A-Master A"},
        {"other", 3, true, 64, 0, u"Master A"},
        {"Windows Latin", 4, false, 64, 0, u"B-Caf\u00E9"},
        {"other of 4", 4, true, 64, 0, u"Caf\u00E9"},
        {"cut to the buffer", 3, false, 5, 0, u"A-Ma"},
        {"no such master", 9, false, 64, -43, u""},
        {"blank master", 2, true, 64, -43, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tunit buf[64] = {'o', 'l', 'd', 0};
        int32 r = c.alt ? getmasteraltname(doc->ref, c.master, buf, c.cap)
                        : getmastername(doc->ref, c.master, buf, c.cap);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(text(buf), T(c.text));
    }
}

TEST_F(HostNames, AnchorNameOfARange)
{
    host::story* st = host::findstory(box->story);
    ASSERT_NE(st, nullptr);
    // Covers units 6 to 11 of "Hello world", which is the second word.
    st->addanchor(6, 11, u"target");
    tunit buf[16] = {'o', 'l', 'd', 0};
    // The start goes in by pointer, so the call could change it; for an anchor that begins at 6 it
    // must still be 6 afterwards.
    int32 start = 6;
    EXPECT_EQ(getanchorname(box->story, &start, 7, buf, 16), 0);
    EXPECT_EQ(text(buf), T(u"target"));
    EXPECT_EQ(start, 6);
    EXPECT_EQ(getanchorname(box->story, &start, 7, buf, 4), 0);
    EXPECT_EQ(text(buf), T(u"tar"));
    // The range from 0 to 1 ends before the anchor begins, so nothing is found and the name from
    // the last call is cleared.
    start = 0;
    EXPECT_EQ(getanchorname(box->story, &start, 1, buf, 16), -43);
    EXPECT_EQ(buf[0], 0);
}

#if MORVIT_HOST == 8

// Names come in as Windows Latin, so the byte 0x80 has to match the euro sign the document stores.
// Unknown, empty and null names and a bad document all give color_none, so callers need only one
// check.
TEST_F(HostNames, FindColorByName)
{
    int32 forest = host::addcolor(*doc, u"Forest \u20AC");
    ASSERT_GE(forest, 8);
    struct Case {
        const char* name;
        int32 id;
    };
    const Case cases[] = {
        {"Black", color_black},
        {"Forest \x80", forest},
        {"Missing", color_none},
        {"", color_none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findcolorbyname(doc->ref, c.name, 0), c.id);
    }
    EXPECT_EQ(findcolorbyname(doc->ref, nullptr, 0), color_none);
    EXPECT_EQ(findcolorbyname(-1, "Black", 0), color_none);
}

// One buffer serves all three calls: each success replaces the whole name, and the unknown id 99
// empties it rather than leaving "Cyan".
TEST_F(HostNames, GetColorNameAsWindowsLatin)
{
    int32 forest = host::addcolor(*doc, u"Forest \u20AC");
    char buf[256] = "old";
    EXPECT_EQ(getcolorname(forest, 0, 0, buf), 0);
    EXPECT_STREQ(buf, "Forest \x80");
    EXPECT_EQ(getcolorname(color_cyan, 0, 0, buf), 0);
    EXPECT_STREQ(buf, "Cyan");
    EXPECT_EQ(getcolorname(99, 0, 0, buf), -43);
    EXPECT_STREQ(buf, "");
}

// The name is both input and output, so callers must pass a writable buffer. Matching ignores
// case, success overwrites the name with the host's spelling, and failure leaves it as it was. The
// font number may be left out by passing null.
TEST_F(HostNames, FindFontByNameWritesTheHostsSpelling)
{
    ASSERT_TRUE(host::addfont(*doc, 12, u"Helvetica"));
    char name[256] = "HELVETICA";
    int16 font = 0;
    EXPECT_TRUE(findfontbyname(0, name, 0, 0, &font));
    EXPECT_STREQ(name, "Helvetica");
    EXPECT_EQ(font, 12);
    std::strcpy(name, "Nowhere Sans");
    EXPECT_FALSE(findfontbyname(0, name, 0, 0, &font));
    EXPECT_STREQ(name, "Nowhere Sans");
    EXPECT_TRUE(findfontbyname(0, std::strcpy(name, "helvetica"), 0, 0, nullptr));
}

#endif // MORVIT_HOST == 8

// A file the host cannot find gives the host's own -43, while a null name or file record is
// answered with xtbadname.
TEST_F(HostNames, OpeningFilesAnswersTheHostsResult)
{
    int16 ref = 0;
    EXPECT_EQ(openfilebyname("Morvit.prf", fileloc_preferences, fileperm_readwrite, &ref), -43);
    EXPECT_EQ(host::callcount(host::group::file, "openbyname"), 1);
    filespec fs{};
    std::strcpy(fs.name, "C:\\data.txt");
    EXPECT_EQ(openfilespec(&fs, fileperm_read, &ref), -43);
    EXPECT_EQ(openfilespec(nullptr, fileperm_read, &ref), xtbadname);
    EXPECT_EQ(openfilebyname(nullptr, 2, 3, &ref), xtbadname);
}

#if MORVIT_HOST == 6

// The block goes out through the box and is looked up in its first holder under xqbkid, then read
// back through the box. This checks the stored bytes as well as the round trip.
TEST_F(HostNames, ItemDataBlockOfTheBox)
{
    unsigned char block[xqbksize];
    for (int i = 0; i < xqbksize; ++i)
        block[i] = uint8_t(i * 7);
    ASSERT_EQ(itemsetxqbk(box->ref, block), 0);
    const std::vector<uint8_t>* kept = host::holderdata(box->holders[0], xqbkid);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(*kept, std::vector<uint8_t>(block, block + xqbksize));

    unsigned char back[xqbksize] = {0};
    bool found = false;
    itemgetxqbk(box->ref, back, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(std::memcmp(back, block, sizeof back), 0);

    // A block of another size is not taken; a box without one neither.
    host::setholderdata(box->holders[0], xqbkid, std::vector<uint8_t>(20, 1));
    std::memset(back, 0xEE, sizeof back);
    itemgetxqbk(box->ref, back, &found);
    EXPECT_FALSE(found);
    // The flag alone is not enough: a refused block must leave the caller's bytes untouched.
    EXPECT_EQ(back[0], 0xEE);
    host::box& other = host::addtextbox(*doc, u"x");
    // Still false from the check before, so it is set to true to make the call clear it.
    found = true;
    itemgetxqbk(other.ref, back, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(host::badmemoryuses(), 0);
}

#endif // MORVIT_HOST == 6

}  // namespace
