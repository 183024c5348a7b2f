// The string library: capacity rules of every writer (and termination when
// one fails), stepping over surrogate pairs, search, deletion, comparison,
// conversions with 8-bit Windows Latin strings, integers, and the routines
// that go through the host (case, collation, measurements).
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/encodings.h"
#include "foundation/ustring.h"
#include "host/host.h"
#include "support/fixture.h"
#include "support/units.h"

namespace {


// The text and its NUL in a heap block of exactly that size, so that a read
// past the NUL is caught by the address sanitizer.
std::vector<tunit> Z(std::u16string_view s)
{
    tstr t = T(s);
    std::vector<tunit> v(t.begin(), t.end());
    v.push_back(0);
    return v;
}

// Widens each byte to one unit as it stands, without going through T. That suits the expected text
// of host 6, where a byte such as 0x81 must come back unchanged.
std::vector<tunit> Zbytes(std::string_view s)
{
    std::vector<tunit> v(s.begin(), s.end());
    v.push_back(0);
    return v;
}

// The units before the NUL, shown as hex for readable failures.
std::string show(const tunit* p)
{
    // Stops at the first NUL, so comparing two shown strings says nothing about the units after
    // it; the tests check those separately with guard units.
    std::string s;
    for (; *p != 0; ++p) {
        char buf[8];
        // The width follows the unit size, so 0xE9 gives "E9 " with one-byte units and "00E9 "
        // with larger ones. Four digits, a space and the NUL take six of the eight bytes in buf.
        std::snprintf(buf, sizeof buf, sizeof(tunit) == 1 ? "%02X " : "%04X ", unsigned(*p));
        s += buf;
    }
    return s;
}

std::string show(const tstr& t)
{
    return show(t.c_str());
}

[[maybe_unused]] std::string show(std::u16string_view s)
{
    // Converts through T first, so an expected UTF-16 literal is turned into the host's own units
    // before it is compared with a result in the same units.
    return show(T(s));
}

// Chooses the expected column at run time: the fields ending in 8 hold for every host but 6, those
// ending in 6 for host 6. Tests that host 6 can't run at all are left out with the preprocessor
// instead.
constexpr bool wide = kHostVersion != 6;

// ---- length and stepping ----

TEST(UstringLength, CountsUnitsAndCharacters)
{
    // Units and characters differ only where a lead is followed by a trail. "a" plus U+1F600 is 3
    // units but 2 characters; a lone lead or a lone trail counts as one character. On host 6 the
    // pair has become a single '?', so both counts are 2.
    struct Case { const char* name; std::u16string text; int32 units8, chars8, units6, chars6; };
    const Case cases[] = {
        {"empty", u"", 0, 0, 0, 0},
        {"ascii", u"abc", 3, 3, 3, 3},
        {"pair", u"a\U0001F600", 3, 2, 2, 2},
        {"lone lead before the NUL", u"a\xD83D", 2, 2, 2, 2},
        {"lead before a non-trail", u"\xD800" u"A", 2, 2, 2, 2},
        {"lone trail then pair", u"\xDC00\xD800\xDC00", 3, 2, 2, 2},
        {"two pairs", u"\U00010000\U0010FFFF", 4, 2, 2, 2},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        std::vector<tunit> s = Z(t.text);
        EXPECT_EQ(ustrlen(s.data()), wide ? t.units8 : t.units6);
        EXPECT_EQ(ustrcharcount(s.data()), wide ? t.chars8 : t.chars6);
    }
}

TEST(UstringLength, CharacterAtIndex)
{
    // The index counts characters, not units. -1 asks for the last character, the index equal to
    // the count gives the NUL as 0, and anything beyond that or below -1 gives -1. For "a" plus a
    // pair, index 2 is therefore 0 while 3 and -2 are -1. Empty text has no last character, so -1
    // fails there.
    struct Case { std::u16string text; int32 index; int32 c8, c6; };
    const Case cases[] = {
        {u"a\U0001F600", 0, 'a', 'a'},
        {u"a\U0001F600", 1, 0x1F600, '?'},
        {u"a\U0001F600", -1, 0x1F600, '?'},
        {u"a\U0001F600", 2, 0, 0},
        {u"a\U0001F600", 3, -1, -1},
        {u"a\U0001F600", -2, -1, -1},
        {u"", -1, -1, -1},
        {u"", 0, 0, 0},
        {u"", 1, -1, -1},
        {u"a\xD83D", 1, 0xD83D, '?'},
        {u"\xE9", 0, 0xE9, 0xE9},  // host 6: the byte value, 0-255
        {u"\u20AC", -1, 0x20AC, 0x80},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(show(t.text) + "at " + std::to_string(t.index));
        // The vector from Z is a temporary that lives until the end of the full expression, so its
        // pointer is good for this call but must not be kept for a later statement.
        EXPECT_EQ(ustrcharat(Z(t.text).data(), t.index), wide ? t.c8 : t.c6);
    }
}

#if MORVIT_HOST != 6
TEST(UstringLength, PreviousCharacterStepsBackOverPairsNeverBeforeTheStart)
{
    // a, pair, b, then a trail that follows no lead.
    std::vector<tunit> s = Z(u"a\U0001F600b\xDE00");
    const tunit* p = s.data();
    struct Case { int from, to; };
    // Offsets are in units: a at 0, the pair at 1 and 2, b at 3, the stray trail at 4, the NUL at
    // 5. From 3 the step covers the whole pair and lands on 1; from 5 it moves one unit, because b
    // before the trail is no lead. Starting inside the pair, at 2, gives its lead, and the start
    // itself stays put.
    const Case cases[] = {{5, 4}, {4, 3}, {3, 1}, {2, 1}, {1, 0}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ustrprevchar(p, p + c.from) - p, c.to) << "from " << c.from;
    }
    // A trail preceded by another trail is not a pair, so the step is one unit and must not reach
    // 0.
    std::vector<tunit> t = Z(u"\xDE00\xDE00");
    EXPECT_EQ(ustrprevchar(t.data(), t.data() + 2) - t.data(), 1);
}
#endif

// ---- copy and append ----

// A buffer of cap units followed by guard units, all set to 'x'.
struct guarded {
    // Holds cap + 4 units. With a capacity of 0 the pointer from p() already points at the guards,
    // so even a lone terminator written there shows up.
    std::vector<tunit> b;
    int32 cap;
    explicit guarded(int32 n, std::u16string_view start = u"") : b(size_t(n) + 4, tunit('x')), cap(n)
    {
        tstr t = T(start);
        if (n > 0) {
            // The start text is cut to n - 1 units to leave room for its NUL. A case can thus pass
            // "old" with a capacity of 1 and begin with an empty string.
            t.resize(std::min(t.size(), size_t(n - 1)));
            std::copy(t.begin(), t.end(), b.begin());
            b[t.size()] = 0;
        }
    }
    tunit* p() { return b.data(); }
    bool guardsintact() const
    {
        for (size_t i = size_t(cap); i < b.size(); ++i)
            if (b[i] != tunit('x'))
                return false;
        return true;
    }
};

TEST(UstringCopy, CopyCutsToTheCapacity)
{
    // The capacity includes the NUL, so 5 keeps four units of the text. With 3, "a" plus a pair
    // keeps "a" and the lead and loses the trail; on host 6 the same text is "a?" and fits whole.
    struct Case { int32 cap; std::u16string src, out8, out6; };
    const Case cases[] = {
        {5, u"abcdef", u"abcd", u"abcd"},
        {7, u"abcdef", u"abcdef", u"abcdef"},
        {1, u"abcdef", u"", u""},
        {3, u"a\U0001F600", u"a\xD83D", u"a\U0001F600"},  // the cut may split a pair
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::to_string(t.cap) + " " + show(t.src));
        guarded g(t.cap);
        EXPECT_EQ(ustrcopy(g.p(), t.cap, Z(t.src).data()), g.p());
        EXPECT_EQ(show(g.p()), show(wide ? t.out8 : t.out6));
        EXPECT_TRUE(g.guardsintact());
    }
    // With no capacity there is no room even for a NUL, so nothing at all may be written.
    guarded none(0);
    ustrcopy(none.p(), 0, Z(u"ab").data());
    EXPECT_TRUE(none.guardsintact());

    // Overlapping: the text moves down within its own buffer.
    std::vector<tunit> s = Z(u"abcdef");
    // Source and destination share the buffer, with the source two units further on. The units
    // have to be read before they are overwritten, as a copy from the front does.
    ustrcopy(s.data(), 7, s.data() + 2);
    EXPECT_EQ(show(s.data()), show(u"cdef"));
}

#if MORVIT_HOST != 6
TEST(UstringCopy, CopyNStopsAtCountCapacityOrNul)
{
    // The result has the smallest of count, capacity - 1 and the length of the source. Capacity 4
    // with count 10 gives "abc", and a negative count acts like 0 and leaves an empty string.
    struct Case { int32 cap; std::u16string src; int32 count; std::u16string out; };
    const Case cases[] = {
        {8, u"abcdef", 3, u"abc"}, {4, u"abcdef", 10, u"abc"}, {8, u"ab", 10, u"ab"},
        {8, u"abc", 0, u""},       {8, u"abc", -2, u""},       {1, u"abc", 3, u""},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::to_string(t.cap) + " " + std::to_string(t.count));
        guarded g(t.cap);
        EXPECT_EQ(ustrcopyn(g.p(), t.cap, Z(t.src).data(), t.count), g.p());
        EXPECT_EQ(show(g.p()), show(t.out));
        EXPECT_TRUE(g.guardsintact());
    }
    guarded none(0);
    ustrcopyn(none.p(), 0, Z(u"ab").data(), 2);
    EXPECT_TRUE(none.guardsintact());
}
#endif

TEST(UstringCopy, CatAppendsWhatFitsAndTerminates)
{
    // -1 means that some text was left out, yet what fitted stays in the buffer: "ab" plus "cdef"
    // in 5 units gives "abcd" and -1. A full buffer with nothing to add is a success here, unlike
    // in ustrcatcstr and ustrcatbytes.
    struct Case { const char* name; int32 cap; std::u16string start, src, out; int16 result; };
    const Case cases[] = {
        {"all", 6, u"ab", u"cd", u"abcd", 0},
        {"exactly", 5, u"ab", u"cd", u"abcd", 0},
        {"cut", 5, u"ab", u"cdef", u"abcd", -1},
        {"full", 5, u"abcd", u"x", u"abcd", -1},
        {"full, nothing to add", 5, u"abcd", u"", u"abcd", 0},
        {"empty buffer", 3, u"", u"xyz", u"xy", -1},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        guarded g(t.cap, t.start);
        EXPECT_EQ(ustrcat(g.p(), t.cap, Z(t.src).data()), t.result);
        EXPECT_EQ(show(g.p()), show(t.out));
        EXPECT_TRUE(g.guardsintact());
    }
    // A buffer without a NUL is terminated at its last unit, never read on.
    std::vector<tunit> raw(4, tunit('q'));
    EXPECT_EQ(ustrcat(raw.data(), 4, Z(u"z").data()), -1);
    EXPECT_EQ(show(raw.data()), show(u"qqq"));
    guarded none(0);
    EXPECT_EQ(ustrcat(none.p(), 0, Z(u"z").data()), -1);
    EXPECT_TRUE(none.guardsintact());
    // Appending the buffer's own text.
    guarded self(8, u"abc");
    // The first appended unit lands on the NUL that also ends the source. The end of the source
    // must be settled before copying, or the copy would chase its own output and never meet a NUL.
    EXPECT_EQ(ustrcat(self.p(), 8, self.p()), 0);
    EXPECT_EQ(show(self.p()), show(u"abcabc"));
}

TEST(UstringCopy, AppendCharNeedsRoomForTheWholeCharacter)
{
    // A pair needs two units besides the NUL. After "ab" that makes 2 + 2 + 1 = 5 and fits; after
    // "abc" it makes 6, so the call fails and leaves the text alone rather than writing half a
    // pair. Host 6 needs one unit for its '?', so there the second case succeeds.
    struct Case { int32 cap; std::u16string start; int32 c; int16 r8; std::u16string out8;
                  int16 r6; std::u16string out6; };
    const Case cases[] = {
        {5, u"ab", 0x1F600, 0, u"ab\U0001F600", 0, u"ab?"},
        {5, u"abc", 0x1F600, -1, u"abc", 0, u"abc?"},
        {5, u"abc", 'd', 0, u"abcd", 0, u"abcd"},
        {5, u"abcd", 'e', -1, u"abcd", -1, u"abcd"},
        {5, u"", 0xE9, 0, u"\xE9", 0, u"\xE9"},
        {5, u"", 0x20AC, 0, u"\u20AC", 0, u"?"},       // host 6 writes 0-255 as is, else '?'
        {5, u"", 0x110000, 0, u"?", 0, u"?"},
        {5, u"", -7, 0, u"?", 0, u"?"},
        {3, u"", 0x10FFFF, 0, u"\U0010FFFF", 0, u"?"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(show(t.start) + "+ " + std::to_string(t.c));
        guarded g(t.cap, t.start);
        EXPECT_EQ(ustrappendchar(g.p(), t.cap, t.c), wide ? t.r8 : t.r6);
        EXPECT_EQ(show(g.p()), show(wide ? t.out8 : t.out6));
        EXPECT_TRUE(g.guardsintact());
    }
    guarded none(0);
    EXPECT_EQ(ustrappendchar(none.p(), 0, 'a'), -1);
    EXPECT_TRUE(none.guardsintact());
}

TEST(UstringCopy, PutCharWritesOneUnitOrAPair)
{
    // For 0x1F600, subtracting 0x10000 leaves 0xF600. Its upper bits, 0x3D, are added to 0xD800
    // for the lead 0xD83D, and its low ten bits, 0x200, to 0xDC00 for the trail 0xDE00. Values
    // that are negative or above 0x10FFFF become '?' on all hosts.
    struct Case { int32 c; std::vector<int32> out8, out6; };
    const Case cases[] = {
        {0x41, {0x41}, {0x41}},
        {0xFF, {0xFF}, {0xFF}},
        {0x100, {0x100}, {'?'}},
        {0xFFFF, {0xFFFF}, {'?'}},
        {0x10000, {0xD800, 0xDC00}, {'?'}},
        {0x1F600, {0xD83D, 0xDE00}, {'?'}},
        {0x10FFFF, {0xDBFF, 0xDFFF}, {'?'}},
        {0x110000, {'?'}, {'?'}},
        {-1, {'?'}, {'?'}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.c);
        const std::vector<int32>& expect = wide ? t.out8 : t.out6;
        // Room for the longest result, a pair, and one more unit that must still be 'x'
        // afterwards.
        tunit out[3] = {tunit('x'), tunit('x'), tunit('x')};
        ASSERT_EQ(uputchar(t.c, out), int32(expect.size()));
        for (size_t k = 0; k < expect.size(); ++k) {
            EXPECT_EQ(int32(out[k]), expect[k]);
        }
        EXPECT_EQ(out[expect.size()], tunit('x'));  // no NUL
    }
}

// ---- search and deletion ----

TEST(UstringSearch, FindCharComparesWholeCharacters)
{
    std::vector<tunit> s = Z(u"ab\U0001F600c");
    // Positions are in units, so 'c' after the pair is at 4, or at 3 on host 6. Half of a pair is
    // never a match for the lead or trail value alone, and searching for 0 finds nothing rather
    // than the NUL.
    struct Case { int32 c; int at8, at6; };  // -1: none
    const Case cases[] = {
        {'a', 0, 0}, {'c', 4, 3}, {0x1F600, 2, -1}, {0xDE00, -1, -1}, {0xD83D, -1, -1},
        {'?', -1, 2}, {0, -1, -1}, {'z', -1, -1},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.c);
        const tunit* p = ustrfindchar(static_cast<const tunit*>(s.data()), t.c);
        int expect = wide ? t.at8 : t.at6;
        EXPECT_EQ(p == nullptr ? -1 : int(p - s.data()), expect);
    }
    // A pointer to writable text gives back a writable pointer into the same buffer; the cast in
    // the loop above asks for the const form instead.
    tunit* q = ustrfindchar(s.data(), 'b');
    ASSERT_NE(q, nullptr);
    *q = 'B';
    EXPECT_EQ(s[1], tunit('B'));
}

TEST(UstringSearch, FindAnyLooksForAnyByteOfTheSet)
{
    // The earliest match in the text wins, whatever the order of the set: with ";," the comma at 5
    // is found before the semicolon. An empty set matches nothing.
    struct Case { std::u16string text; const char* set; int at; };
    const Case cases[] = {
        {u"hello, world; x", ";,", 5}, {u"hello", "xyzo", 4}, {u"hello", "", -1},
        {u"", ",", -1},                {u"abc", "d", -1},     {u"a\U0001F600,", ",", wide ? 3 : 2},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(show(t.text) + t.set);
        std::vector<tunit> s = Z(t.text);
        const tunit* p = ustrfindany(static_cast<const tunit*>(s.data()), t.set);
        EXPECT_EQ(p == nullptr ? -1 : int(p - s.data()), t.at);
    }
}

TEST(UstringSearch, DeleteRemovesCharactersInPlace)
{
    // Index and count are in characters, so deleting one character at 1 from "a", pair, "b"
    // removes both units of the pair. A count past the end deletes up to the end. An index that is
    // negative or past the end, or a count of 0 or less, leaves the text as it was.
    struct Case { std::u16string text; int32 i, n; std::u16string out; };
    const Case cases[] = {
        {u"abcdef", 2, 10, u"ab"},     {u"abcdef", 6, 1, u"abcdef"}, {u"abcdef", 7, 1, u"abcdef"},
        {u"abcdef", 0, 2, u"cdef"},    {u"abcdef", 1, 1, u"acdef"},  {u"abcdef", -1, 1, u"abcdef"},
        {u"abcdef", 1, 0, u"abcdef"},  {u"abcdef", 1, -3, u"abcdef"},
        {u"a\U0001F600b", 1, 1, u"ab"}, {u"\U0001F600\U0001F601c", 0, 2, u"c"},
        {u"ab\xD83D", 2, 5, u"ab"},    {u"", 0, 1, u""},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(show(t.text) + std::to_string(t.i) + "/" + std::to_string(t.n));
        std::vector<tunit> s = Z(t.text);
        EXPECT_EQ(ustrdelete(s.data(), t.i, t.n), s.data());
        EXPECT_EQ(show(s.data()), show(t.out));
    }
}

// ---- comparison (the host-independent cases) ----

TEST(UstringCompare, ByCodePointAndFolded)
{
    // In the last row the lead 0xD83D is below 0xFFFF, so comparing unit by unit would give -1;
    // the code point 0x1F600 is above it, hence 1. On host 6 both sides have become '?' and are
    // equal. In the '[' row, 0x5B is above 'A' but below the folded 'a', which reverses the
    // answer.
    struct Case { std::u16string a, b; int16 cmp8, cmp6, casecmp; };
    const Case cases[] = {
        {u"abc", u"abd", -1, -1, -1},
        {u"abd", u"abc", 1, 1, 1},
        {u"ab", u"abc", -1, -1, -1},
        {u"abc", u"abc", 0, 0, 0},
        {u"", u"", 0, 0, 0},
        {u"A", u"a", -1, -1, 0},
        {u"HeLLo", u"hello", -1, -1, 0},
        {u"a", u"B", 1, 1, -1},
        {u"[", u"A", 1, 1, -1},  // folded: '[' is below 'a'
        // By code point, not by unit: the pair is above U+FFFF.
        {u"\U0001F600", u"\uFFFF", 1, 0, wide ? 1 : 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(show(t.a) + "/ " + show(t.b));
        std::vector<tunit> a = Z(t.a), b = Z(t.b);
        EXPECT_EQ(ustrcmp(a.data(), b.data()), wide ? t.cmp8 : t.cmp6);
        EXPECT_EQ(ustrcasecmp(a.data(), b.data()), t.casecmp);
    }
}

TEST(UstringCompare, FirstNUnitsEndAtASharedNul)
{
    // The count is an upper limit in units. "ab" against "ab" ends at the NUL they share even for
    // 1000000, while "ab" against "abc" for 3 compares the NUL with 'c' and gives -1. A count of 0
    // makes any two strings equal.
    struct Case { std::u16string a, b; int32 n; int16 cmp, casecmp; };
    const Case cases[] = {
        {u"abcx", u"abcy", 3, 0, 0},  {u"abcx", u"abcy", 4, -1, -1}, {u"ab", u"abc", 3, -1, -1},
        {u"ab", u"ab", 10, 0, 0},     {u"ab", u"ab", 1000000, 0, 0}, {u"ABCx", u"abcY", 3, -1, 0},
        {u"ABCx", u"abcY", 4, -1, -1}, {u"x", u"y", 0, 0, 0},        {u"b", u"a", 1, 1, 1},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(show(t.a) + "/ " + show(t.b) + std::to_string(t.n));
        std::vector<tunit> a = Z(t.a), b = Z(t.b);  // exact blocks: no read past the NUL
        EXPECT_EQ(ustrncmp(a.data(), b.data(), t.n), t.cmp);
        EXPECT_EQ(ustrncasecmp(a.data(), b.data(), t.n), t.casecmp);
    }
}

TEST(UstringCompare, AgainstEightBitStrings)
{
    // Here a byte stands for the character of the same number and is not converted from Windows
    // Latin. 0xE9 therefore equals U+00E9, but 0x80 does not equal the euro U+20AC except on host
    // 6.
    struct Case { std::u16string u; std::string c; bool equal8, equal6; };
    const Case cases[] = {
        {u"\u00E9", "\xE9", true, true},
        {u"\u20AC", "\x80", false, true},  // host 6 holds the euro as the byte 0x80
        {u"HELLO", "hello", true, true},
        {u"hello", "HeLLo", true, true},
        {u"abc", "ab", false, false},
        {u"ab", "abc", false, false},
        {u"", "", true, true},
        {u"\U0001F600", "?", false, true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(show(t.u) + t.c);
        std::vector<char> c(t.c.begin(), t.c.end());
        c.push_back(0);
        EXPECT_EQ(ustrcasecmpcstr(Z(t.u).data(), c.data()) == 0, wide ? t.equal8 : t.equal6);
    }
    EXPECT_LT(ustrcasecmpcstr(Z(u"ab").data(), "abc"), 0);
    EXPECT_GT(ustrcasecmpcstr(Z(u"b").data(), "A"), 0);

    struct NCase { std::string c; std::u16string u; int32 n; int16 result; };
    const NCase ncases[] = {
        {"file://", u"FILE://host/x", 7, 0},
        {"FILE://", u"file://", 7, 0},
        {"file://", u"file:/", 7, 1},
        {"ab", u"ab", 50, 0},
        {"\xC9", u"\u00E9", 1, -1},  // nothing but A-Z is folded
        {"a", u"b", 0, 0},
    };
    for (const NCase& t : ncases) {
        SCOPED_TRACE(t.c + "/" + show(t.u));
        std::vector<char> c(t.c.begin(), t.c.end());
        c.push_back(0);
        EXPECT_EQ(ustrncasecmpcstr(c.data(), Z(t.u).data(), t.n), t.result);
    }
}

// ---- 8-bit Windows Latin strings ----

TEST(UstringLatin, FromAndCatEightBitText)
{
    // Host 6 copies the bytes.
    struct Case { const char* name; int32 cap; std::u16string start; std::string src;
                  bool from; int16 result; std::u16string out8; std::string out6; };
    const Case cases[] = {
        {"from", 8, u"old", "a\x80\xE9", true, 0, u"a\u20AC\u00E9", "a\x80\xE9"},
        {"from cut", 3, u"", "abc", true, -1, u"ab", "ab"},
        {"from empty", 3, u"xy", "", true, 0, u"", ""},
        {"undefined byte", 4, u"", "\x81z", true, 0, u"?z", "\x81z"},
        {"cat", 6, u"ab", "cd", false, 0, u"abcd", "abcd"},
        {"cat cut", 4, u"ab", "cd", false, -1, u"abc", "abc"},
        {"cat into full", 3, u"ab", "", false, -1, u"ab", "ab"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        guarded g(t.cap, t.start);
        int16 r = t.from ? ustrfromcstr(g.p(), t.cap, t.src.c_str())
                         : ustrcatcstr(g.p(), t.cap, t.src.c_str());
        EXPECT_EQ(r, t.result);
        EXPECT_EQ(show(g.p()), wide ? show(t.out8) : show(Zbytes(t.out6).data()));
        EXPECT_TRUE(g.guardsintact());
    }
}

TEST(UstringLatin, CatBytesRefusesAFullBufferEvenForNoBytes)
{
    guarded full(3, u"ab");
    // Two characters and the NUL fill all 3 units, so the call fails even though it has nothing to
    // write. With a capacity of 4, one unit is free and the same empty append succeeds.
    EXPECT_EQ(ustrcatbytes(full.p(), 3, "", 0), -1);
    EXPECT_EQ(ustrcatbytes(full.p(), 3, "c", 1), -1);
    EXPECT_EQ(show(full.p()), show(u"ab"));
    guarded room(4, u"ab");
    EXPECT_EQ(ustrcatbytes(room.p(), 4, "", 0), 0);
    EXPECT_EQ(ustrcatbytes(room.p(), 4, "cd", 1), 0);  // the count, not the NUL, ends the bytes
    EXPECT_EQ(show(room.p()), show(u"abc"));
    EXPECT_TRUE(room.guardsintact());
    guarded none(0);
    EXPECT_EQ(ustrcatbytes(none.p(), 0, "a", 1), -1);
    EXPECT_TRUE(none.guardsintact());
}

TEST(UstringLatin, CstrCatUstr)
{
    // The reverse direction: the euro becomes byte 0x80 again, and a character without an 8-bit
    // form, such as U+0100, becomes '?'. A pair gives one '?', not two.
    struct Case { const char* name; int32 cap; std::string start; std::u16string src;
                  int16 result; std::string out; };
    const Case cases[] = {
        {"full buffer", 4, "abc", u"x", -1, "abc"},
        {"full buffer, empty text", 4, "abc", u"", 0, "abc"},
        {"no form", 8, "a", u"\u0100b", 0, "a?b"},
        {"euro", 8, "", u"\u20AC", 0, "\x80"},
        {"pair", 8, "a", u"\U0001F600", 0, "a?"},
        {"cut", 4, "a", u"bcd", -1, "abc"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // Four guard bytes follow the capacity, as in guarded, which can't be used here because
        // its buffer holds units and not bytes.
        std::vector<char> buf(size_t(t.cap) + 4, 'x');
        std::memcpy(buf.data(), t.start.c_str(), t.start.size() + 1);
        EXPECT_EQ(cstrcatustr(buf.data(), t.cap, Z(t.src).data()), t.result);
        EXPECT_STREQ(buf.data(), t.out.c_str());
        for (size_t i = size_t(t.cap); i < buf.size(); ++i) {
            EXPECT_EQ(buf[i], 'x');
        }
    }
    char raw[3] = {'q', 'q', 'q'};  // no NUL: terminated at its last byte
    EXPECT_EQ(cstrcatustr(raw, 3, Z(u"z").data()), -1);
    EXPECT_STREQ(raw, "qq");
}

// ---- integers ----

TEST(UstringNumbers, StringToInt)
{
    // Spaces and tabs may lead, a newline may not, and a sign must be followed directly by a
    // digit. Reading stops at the first other character, so "  -42x" is -42. Too large a number
    // wraps modulo 2^32 instead of failing: 4294967297 gives 1.
    struct Case { std::u16string text; int16 result; int32 value; };
    const Case cases[] = {
        {u"  -42x", 0, -42},       {u"\t+7", 0, 7},         {u"-", -1, 0},
        {u"abc", -1, 0},           {u"", -1, 0},            {u"- 5", -1, 0},
        {u"007", 0, 7},            {u" 12 34", 0, 12},      {u"2147483647", 0, INT32_MAX},
        {u"-2147483648", 0, INT32_MIN}, {u"4294967296", 0, 0}, {u"4294967297", 0, 1},
        {u"\n5", -1, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(show(t.text));
        // Starts at a value that no case expects, so the failing cases prove that the function
        // itself stores 0.
        int32 v = 12345;
        EXPECT_EQ(ustrtoint(Z(t.text).data(), &v), t.result);
        EXPECT_EQ(v, t.value);
    }
}

TEST(UstringNumbers, IntToStringLeavesTheBufferTerminated)
{
    // The capacity must hold the sign, the digits and the NUL: INT32_MIN takes 1 + 10 + 1 = 12
    // units. One unit less gives -1 and an empty string, never a part of the number.
    struct Case { int32 v; int32 cap; int16 result; std::u16string out; };
    const Case cases[] = {
        {0, 2, 0, u"0"},
        {0, 1, -1, u""},
        {7, 2, 0, u"7"},
        {-7, 3, 0, u"-7"},
        {-7, 2, -1, u""},
        {123456, 7, 0, u"123456"},
        {123456, 6, -1, u""},
        {INT32_MIN, 12, 0, u"-2147483648"},
        {INT32_MIN, 11, -1, u""},
        {INT32_MAX, 11, 0, u"2147483647"},
        {INT32_MAX, 10, -1, u""},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::to_string(t.v) + " in " + std::to_string(t.cap));
        guarded g(t.cap, u"old");
        // The start text "old" and its NUL take units 0 to 3. The rest of the capacity gets 'y',
        // so a longer number that isn't terminated runs on into visible text. With a smaller
        // capacity the range to fill would end before it begins.
        if (t.cap > 3)
            std::fill(g.b.begin() + 4, g.b.begin() + t.cap, tunit('y'));
        EXPECT_EQ(inttoustr(t.v, g.p(), t.cap), t.result);
        EXPECT_EQ(show(g.p()), show(t.out));
        EXPECT_TRUE(g.guardsintact());
    }
    guarded none(0);
    EXPECT_EQ(inttoustr(5, none.p(), 0), -1);
    EXPECT_TRUE(none.guardsintact());
}

// ---- through the host: case, collation, measurements ----

class UstringHost : public PluginTest {};

TEST_F(UstringHost, LowerAndUpperCase)
{
    // Host 6 changes A to Z alone, so 0xC9 stays there, while the others also lower accented and
    // Cyrillic letters. Values above U+FFFF and negative ones come back as they were on every
    // host.
    struct Case { int32 c; int32 lower8, lower6; };
    const Case cases[] = {
        {'A', 'a', 'a'},       {'Z', 'z', 'z'},         {'a', 'a', 'a'},
        {'@', '@', '@'},       {'[', '[', '['},         {0xC9, 0xE9, 0xC9},
        {0xE9, 0xE9, 0xE9},    {0x416, 0x436, 0x416},   {0x100, 0x101, 0x100},
        {0x10400, 0x10400, 0x10400},  // above U+FFFF: unchanged
        {-3, -3, -3},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(ulower(t.c), wide ? t.lower8 : t.lower6) << t.c;
    }
#if MORVIT_HOST != 6
    const std::pair<int32, int32> upper[] = {{0xE9, 0xC9}, {0xC9, 0xC9}, {0x436, 0x416},
                                             {0xFF, 0x178}, {0x10428, 0x10428}, {0x2260, 0x2260}};
    for (auto [c, u] : upper) {
        EXPECT_EQ(uupper(c), u) << c;
    }
    // Without an answer from the class service the character stays.
    host::failafter(host::group::cclass, 0, true);
    // The failure set up above holds for this call and the next. 'Q' is lowered all the same,
    // because plain letters don't depend on the class service.
    EXPECT_EQ(ulower(0xC9), 0xC9);
    EXPECT_EQ(uupper(0xE9), 0xE9);
    EXPECT_EQ(ulower('Q'), 'q');
#endif
}

TEST_F(UstringHost, FoldedComparisonsGoThroughTheHost)
{
    std::vector<tunit> a = Z(u"\u00C9COLE"), b = Z(u"\u00E9cole");
    // Host 6 folds A to Z alone, so it compares 0xC9 with 0xE9 and gives -1.
    EXPECT_EQ(ustrcasecmp(a.data(), b.data()), wide ? 0 : -1);
    EXPECT_EQ(ustrncasecmp(a.data(), b.data(), 5), wide ? 0 : -1);
    EXPECT_EQ(ustrcasecmpcstr(Z(u"\u00C9").data(), "\xE9"), wide ? 0 : -1);
    // The unit string is folded to 0xE9, but the byte 0xC9 is not, since just A to Z are folded on
    // that side. So the same letter on both sides gives 1. Host 6 leaves both as 0xC9 and finds
    // them equal.
    EXPECT_EQ(ustrcasecmpcstr(Z(u"\u00C9").data(), "\xC9"), wide ? 1 : 0);
}

TEST_F(UstringHost, Collation)
{
    // Without case, hosts other than 6 also ignore accents, so "resume" equals its accented form.
    // With case, lower case sorts first: "a" against "A" is -1.
    struct Case { std::u16string a, b; int16 nocase8, nocase6, collate; };
    const Case cases[] = {
        {u"resume", u"R\u00E9sum\u00E9", 0, -1, -1},
        {u"ABC", u"abc", 0, 0, 1},
        {u"a", u"A", 0, 0, -1},
        {u"apple", u"Banana", -1, -1, -1},  // by the locale, not by code
        {u"b", u"a", 1, 1, 1},
        {u"same", u"same", 0, 0, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(show(t.a) + "/ " + show(t.b));
        std::vector<tunit> a = Z(t.a), b = Z(t.b);
        // The NUL that Z adds must not be counted in the lengths. A length of -1 instead lets the
        // function find the NUL, and has to give the same answer.
        int32 na = int32(a.size() - 1), nb = int32(b.size() - 1);
        EXPECT_EQ(ustrcollatenocase(a.data(), na, b.data(), nb), wide ? t.nocase8 : t.nocase6);
        EXPECT_EQ(ustrcollate(a.data(), na, b.data(), nb), t.collate);
        EXPECT_EQ(ustrcollate(a.data(), -1, b.data(), -1), t.collate);
    }
    // The strings differ from the third unit on, so with lengths of 2 they are equal. A length of
    // -5 then serves to make the host's call fail.
    std::vector<tunit> a = Z(u"abcd"), b = Z(u"abxy");
    EXPECT_EQ(ustrcollate(a.data(), 2, b.data(), 2), 0);
    // A failed system call: equal on hosts 8 and 7, the answer minus 2 on host 6.
    EXPECT_EQ(ustrcollatenocase(a.data(), -5, b.data(), -1), wide ? 0 : -2);
    EXPECT_EQ(ustrcollate(a.data(), -5, b.data(), -1), wide ? 0 : -2);
}

TEST_F(UstringHost, TextToMeasurement)
{
    // Values have 16 fraction bits: 12 points are 12 << 16, an inch is 72 points, 2 picas are 24
    // points, and 50% is one half, 0x8000.
    struct Case { std::u16string text; int32 kind; int16 result; xtfixed value; };
    const Case cases[] = {
        {u"12pt", measkind_length, 0, 12 << 16},
        {u"1in", measkind_length, 0, 72 << 16},
        {u"2p", measkind_length, 0, 24 << 16},
        {u"50%", measkind_percent, 0, 0x8000},
        {u"0.25", measkind_number, 0, 0x4000},
        {u"abc", measkind_length, -1, 0},
        {u"", measkind_number, -1, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(show(t.text));
        xtfixed v = 99;
        EXPECT_EQ(ustrtonum(Z(t.text).data(), &v, t.kind, 0), t.result);
        // The value is compared only after success; what a failed conversion leaves in v is not
        // laid down here.
        if (t.result == 0) {
            EXPECT_EQ(v, t.value);
        }
    }
    // Conversion goes through host strings, and none may be left over, including after the rows
    // that failed. The same check follows the forced failures below.
    EXPECT_EQ(host::livestrings(), 0);
    xtfixed v = 0;
    host::failafter(host::group::measure, 0);
    EXPECT_EQ(ustrtonum(Z(u"12pt").data(), &v, measkind_length, 0), -1);
#if MORVIT_HOST != 6
    host::failafter(host::group::hstr, 0);
    EXPECT_EQ(ustrtonum(Z(u"12pt").data(), &v, measkind_length, 0), -1);
#else
    // Longer than a length-prefixed string holds.
    std::vector<tunit> longtext(300, tunit('1'));
    longtext.push_back(0);
    EXPECT_EQ(ustrtonum(longtext.data(), &v, measkind_number, 0), -1);
#endif
    EXPECT_EQ(host::livestrings(), 0);
}

TEST_F(UstringHost, MeasurementToText)
{
    // -1.5 is -(3 << 15), that is -98304 of 65536 to the unit. "12pt" needs 5 units with its NUL.
    // With 3, the cut text "12" stays and the result is -1, whereas inttoustr would leave an empty
    // string.
    struct Case { xtfixed v; int32 kind; int32 cap; int16 result; std::u16string out; };
    const Case cases[] = {
        {12 << 16, measkind_length, 16, 0, u"12pt"},
        {0x8000, measkind_percent, 16, 0, u"50%"},
        {-(3 << 15), measkind_number, 16, 0, u"-1.5"},
        {12 << 16, measkind_length, 5, 0, u"12pt"},
        {12 << 16, measkind_length, 3, -1, u"12"},
        {12 << 16, 77, 16, -1, u""},  // the host knows no such kind
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::to_string(t.v) + " in " + std::to_string(t.cap));
        guarded g(t.cap, u"ol");
        EXPECT_EQ(numtoustr(t.v, t.kind, g.p(), t.cap), t.result);
        EXPECT_EQ(show(g.p()), show(t.out));
        EXPECT_TRUE(g.guardsintact());
    }
    guarded g(16, u"old");
    host::failafter(host::group::measure, 0);
    EXPECT_EQ(numtoustr(1 << 16, measkind_number, g.p(), 16), -1);
    EXPECT_EQ(show(g.p()), "");  // emptied, not left as it was
    EXPECT_EQ(host::livestrings(), 0);
}

}  // namespace
