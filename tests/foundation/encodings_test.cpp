// Text encodings: the two byte tables, the per-character encoders and the
// UTF-8 decoder, both bulk converters in every encoding and both directions,
// their argument rules, and conversion in place for every overlap of source
// and destination (with the host's temporary block where one is needed).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/encodings.h"
#include "host/host.h"
#include "support/fixture.h"
#include "support/units.h"

namespace {

// Checks the conversion of text units to bytes and back in eight encodings, first one character at
// a time, then through the bulk converters. Two helpers, tobytes and tounits, convert between
// separate heap buffers. Their results are compared with tables of expected values, and they also
// serve as the reference for the overlap sweeps, which repeat the same conversions inside one
// arena at every offset. The host 6 build holds text as Windows Latin bytes and the others as
// 16-bit units, so many expectations come in two forms.
typedef std::vector<uint8> bytes;

// Results are compared as text so that a failure prints readable values: C3 and A9 become "C3 A9".
// A length of 0 gives an empty string, so two empty results compare equal.
std::string hex(const uint8* p, size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        if (i)
            s += ' ';
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

std::string hex(const bytes& b)
{
    return hex(b.data(), b.size());
}

// Writes two digits for a one-byte unit and four for a wider one, each followed by a space. The
// trailing space makes these strings unlike those of the byte versions, so compare only unit text
// with unit text.
std::string hex(const tstr& t)
{
    std::string s;
    for (tunit u : t) {
        char buf[8];
        std::snprintf(buf, sizeof buf, sizeof(tunit) == 1 ? "%02X " : "%04X ", unsigned(u));
        s += buf;
    }
    return s;
}

// Converts with a destination of exactly `room` bytes on the heap, so that
// a write past the room is caught by the address sanitizer.
bool tobytes(const tstr& text, int32 enc, int32 room, bytes* out)
{
    // At least one element is allocated, because data() of an empty vector may be null and the
    // converter should get a real pointer even with no room.
    std::vector<char> dst(size_t(room > 0 ? room : 1));
    int32 cap = room;
    // The capacity goes in as the room in bytes and comes back as the number of bytes written.
    bool all = unicodetobytes(text.data(), int32(text.size()), dst.data(), &cap, enc);
    // A capacity outside the room would make a bad iterator range, so it yields an empty result
    // here and is reported by the check that follows.
    out->assign(dst.begin(), dst.begin() + (cap >= 0 && cap <= room ? cap : 0));
    EXPECT_TRUE(cap >= 0 && cap <= (room > 0 ? room : 0)) << "capacity out " << cap;
    return all;
}

// The mirror of tobytes. Here the room and the returned capacity count text units, not bytes,
// while the source length is in bytes.
bool tounits(const bytes& src, int32 enc, int32 room, tstr* out)
{
    std::vector<tunit> dst(size_t(room > 0 ? room : 1));
    int32 cap = room;
    bool all = bytestounicode(reinterpret_cast<const char*>(src.data()), int32(src.size()),
                              dst.data(), &cap, enc);
    out->assign(dst.begin(), dst.begin() + (cap >= 0 && cap <= room ? cap : 0));
    EXPECT_TRUE(cap >= 0 && cap <= (room > 0 ? room : 0)) << "capacity out " << cap;
    return all;
}

// ---- tables and per-character routines ----

TEST(EncodingsTables, HoldThePublishedMappings)
{
    int undefined = 0;
    // A zero entry marks a byte without a character. The Windows Latin table has exactly five, and
    // the loop after the count names them, so together the two checks leave no room for a sixth.
    for (int i = 0; i < 128; ++i)
        undefined += winlatintable[i] == 0;
    EXPECT_EQ(undefined, 5);
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_EQ(winlatintable[b - 0x80], 0) << b;
    }
    for (int i = 0; i < 128; ++i) {
        EXPECT_NE(macromantable[i], 0) << i;
    }
    // The tables cover only the upper half of the byte range, so byte 0x80 is entry 0 and byte
    // 0xFF is entry 127.
    struct entry { const uint16* table; int byte; uint16 c; };
    const entry entries[] = {
        {winlatintable, 0x80, 0x20AC}, {winlatintable, 0x8A, 0x0160}, {winlatintable, 0x99, 0x2122},
        {winlatintable, 0x9F, 0x0178}, {winlatintable, 0xA0, 0x00A0}, {winlatintable, 0xFF, 0x00FF},
        {macromantable, 0x80, 0x00C4}, {macromantable, 0xA5, 0x2022}, {macromantable, 0xBD, 0x03A9},
        {macromantable, 0xC6, 0x2206}, {macromantable, 0xCA, 0x00A0}, {macromantable, 0xDB, 0x20AC},
        {macromantable, 0xDE, 0xFB01}, {macromantable, 0xF0, 0xF8FF}, {macromantable, 0xF5, 0x0131},
        {macromantable, 0xFF, 0x02C7},
    };
    for (const entry& e : entries) {
        EXPECT_EQ(e.table[e.byte - 0x80], e.c) << std::hex << e.byte;
    }
}

TEST(EncodingsTables, EveryDefinedByteRoundTripsThroughItsEncoder)
{
    for (int b = 0x80; b < 0x100; ++b) {
        SCOPED_TRACE(b);
        // The zero entries must be skipped: 0 encodes as byte 0, not as the undefined byte the
        // entry stands at.
        if (winlatintable[b - 0x80] != 0) {
            EXPECT_EQ(unitowinlatin(winlatintable[b - 0x80]), b);
        }
        EXPECT_EQ(unitomacroman(macromantable[b - 0x80]), b);
        // Here b serves as a code point. From 0x80 up there is no ASCII code, and the encoder says
        // so with -1 and not with a replacement character.
        EXPECT_EQ(unitoascii(b), -1);
    }
    // No byte for the undefined codes' own code points, and none below 0.
    for (int c : {0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x100, 0x2260, -1, -200}) {
        EXPECT_EQ(unitowinlatin(c), -1) << c;
    }
    // Mac Roman has the euro at 0xDB, and the currency sign U+00A4 has no byte there at all.
    for (int c : {0xA4, 0x81, 0xFFFF, -1}) {
        EXPECT_EQ(unitomacroman(c), -1) << c;
    }
    for (int c = 0; c < 0x80; ++c) {
        EXPECT_EQ(unitoascii(c), c);
        EXPECT_EQ(unitowinlatin(c), c);
        EXPECT_EQ(unitomacroman(c), c);
    }
    EXPECT_EQ(unitoascii(-5), -1);
}

TEST(EncodingsTables, EveryDefinedByteRoundTripsThroughTheConverters)
{
    for (int enc : {enc_winlatin, enc_macroman}) {
        for (int b = 0x80; b < 0x100; ++b) {
            SCOPED_TRACE(std::to_string(enc) + "/" + std::to_string(b));
            tstr text;
            ASSERT_TRUE(tounits({uint8(b)}, enc, 1, &text));
            ASSERT_EQ(text.size(), 1u);
            // The single-byte routine must agree with the bulk converter for the same byte,
            // replacement character included.
            EXPECT_EQ(bytetounit(b, enc), int32(text[0])) << "a single byte reads the same";
#if MORVIT_HOST == 6
            // Internal text is Windows Latin: code 2 copies, code 3 maps.
            EXPECT_EQ(text[0], enc == enc_winlatin ? b : macromantowinlatin[b]);
            bool back = enc == enc_winlatin || b != 0xAD;  // 0xAD has no Windows Latin code
#else
            const uint16* table = enc == enc_winlatin ? winlatintable : macromantable;
            // An undefined byte such as 0x81 reads as '?', and the '?' is then written back as
            // '?'. That is why the round trip is expected to restore only bytes with a table
            // entry.
            EXPECT_EQ(text[0], table[b - 0x80] != 0 ? table[b - 0x80] : '?');
            bool back = table[b - 0x80] != 0;
#endif
            bytes out;
            ASSERT_TRUE(tobytes(text, enc, 1, &out));
            EXPECT_EQ(out, back ? bytes{uint8(b)} : bytes{'?'});
        }
    }
}

#if MORVIT_HOST == 6
TEST(EncodingsTables, MacRomanAndWindowsLatinMapsFollowTheCharacters)
{
    for (int b = 0; b < 0x80; ++b) {
        EXPECT_EQ(macromantowinlatin[b], b);
        EXPECT_EQ(winlatintomacroman[b], b);
    }
    // A character both code pages hold maps to its code in the other.
    int shared = 0;
    for (int m = 0x80; m < 0x100; ++m) {
        // Goes from the Mac byte to its character and on to the Windows byte. A negative answer
        // means Windows Latin lacks the character, and the pair is left to the explicit list
        // further down.
        int w = unitowinlatin(macromantable[m - 0x80]);
        if (w >= 0) {
            ++shared;
            EXPECT_EQ(macromantowinlatin[m], w) << m;
            EXPECT_EQ(winlatintomacroman[w], m) << w;
        }
    }
    // Of the 128 upper Mac Roman codes, 25 have no character in common with Windows Latin, which
    // leaves 103 shared ones.
    EXPECT_EQ(shared, 128 - 25);
    struct pair { int mac, win; };
    // Characters that only Mac Roman holds are parked on other Windows codes, such as 0xB0 on
    // 0x81, so that they can come back. 0xAD has no such place and becomes '?'.
    const pair others[] = {{0xAD, 0x3F}, {0xB0, 0x81}, {0xBD, 0x9E}, {0xC6, 0xB3},
                           {0xF0, 0xD0}, {0xFD, 0xFD}, {0xFF, 0x8A}};
    for (const pair& p : others) {
        EXPECT_EQ(macromantowinlatin[p.mac], p.win) << p.mac;
        // Codes below 0x80 map to themselves, so the '?' that 0xAD turned into stays '?' and
        // cannot lead back to 0xAD.
        if (p.win >= 0x80) {
            EXPECT_EQ(winlatintomacroman[p.win], p.mac) << p.win;
        }
    }
    // Two Windows codes, 0xA4 and 0x80, lead to Mac 0xDB, but 0xDB leads back only to 0x80. A 0xA4
    // sent through both maps therefore returns as 0x80.
    EXPECT_EQ(winlatintomacroman[0xA4], 0xDB);
    EXPECT_EQ(macromantowinlatin[0xDB], 0x80);
    EXPECT_EQ(winlatintomacroman[0x80], 0xDB);
    EXPECT_EQ(winlatintomacroman[0x3F], 0x3F);
}

TEST(EncodingsTables, TextByteSearchesTheWindowsLatinTable)
{
    // 0x81 gives '?' although it is a valid byte value, because the search is for characters and
    // the table has none at that place. Values beyond 16 bits and negative ones end the same way.
    const std::pair<int32, int> cases[] = {{0x41, 0x41}, {0x20AC, 0x80}, {0xE9, 0xE9}, {0x81, '?'},
                                           {0x100, '?'}, {0x1F600, '?'}, {-1, '?'}, {0, 0}};
    for (auto [c, b] : cases) {
        EXPECT_EQ(unitotextbyte(c), b) << c;
    }
}
#endif

TEST(EncodingsUtf8, EncodesEachLengthAndRefusesWhatDoesNotFit)
{
    // The result is the number of bytes written. 0 means the sequence does not fit, and -1 means a
    // negative character. A value above 0x10FFFF becomes a single '?', which itself needs a room
    // of one byte.
    struct Case { int32 c; int32 room; int32 result; bytes out; };
    const Case cases[] = {
        {0x00, 1, 1, {0x00}},
        {0x7F, 1, 1, {0x7F}},
        {0x80, 2, 2, {0xC2, 0x80}},
        {0x7FF, 2, 2, {0xDF, 0xBF}},
        {0x800, 3, 3, {0xE0, 0xA0, 0x80}},
        {0x20AC, 3, 3, {0xE2, 0x82, 0xAC}},
        {0xD800, 3, 3, {0xED, 0xA0, 0x80}},  // a lone surrogate in its 3-byte form
        {0xFFFF, 3, 3, {0xEF, 0xBF, 0xBF}},
        {0x10000, 4, 4, {0xF0, 0x90, 0x80, 0x80}},
        {0x1F600, 4, 4, {0xF0, 0x9F, 0x98, 0x80}},
        {0x10FFFF, 4, 4, {0xF4, 0x8F, 0xBF, 0xBF}},
        {0x110000, 1, 1, {'?'}},
        {0x7FFFFFFF, 4, 1, {'?'}},
        {0x1F600, 3, 0, {}},
        {0x20AC, 2, 0, {}},
        {0x80, 1, 0, {}},
        {0x41, 0, 0, {}},
        {0x110000, 0, 0, {}},
        {-1, 4, -1, {}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.c);
        uint8 buf[6];
        // The longest sequence has four bytes. The other two, and whatever lies behind a shorter
        // or refused sequence, must keep the 0xEE filling, so a partly written sequence is caught.
        std::memset(buf, 0xEE, sizeof buf);
        EXPECT_EQ(unitoutf8(t.c, t.room, reinterpret_cast<char*>(buf)), t.result);
        size_t n = t.out.size();
        EXPECT_EQ(hex(buf, n), hex(t.out));
        for (size_t k = n; k < sizeof buf; ++k) {
            EXPECT_EQ(buf[k], 0xEE) << "byte " << k << " written";
        }
    }
}

TEST(EncodingsUtf8, DecodesGoodSequencesAndRefusesMalformedOnes)
{
    // A refusal gives -1 with 0 bytes used. F4 90 80 80 shows the upper bound: 4 << 18 plus 0x10
    // << 12 is 0x110000, one above the largest character. Surrogates are refused too, although the
    // encoder writes them, so a lone surrogate does not survive a trip through UTF-8.
    struct Case { const char* name; bytes in; int32 count; int32 c; int32 used; };
    const Case cases[] = {
        {"empty", {0x41}, 0, -1, 0},
        {"negative count", {0x41}, -3, -1, 0},
        {"ascii", {0x41, 0x42}, 2, 0x41, 1},
        {"nul", {0x00}, 1, 0, 1},
        {"two bytes", {0xC3, 0xA9}, 2, 0xE9, 2},
        {"three bytes", {0xE2, 0x82, 0xAC, 0x41}, 4, 0x20AC, 3},
        {"four bytes", {0xF0, 0x9F, 0x98, 0x80}, 4, 0x1F600, 4},
        {"largest", {0xF4, 0x8F, 0xBF, 0xBF}, 4, 0x10FFFF, 4},
        {"overlong nul", {0xC0, 0x80}, 2, 0, 2},
        {"overlong three", {0xE0, 0x81, 0x81}, 3, 0x41, 3},
        {"overlong four", {0xF0, 0x80, 0x80, 0xAF}, 4, 0x2F, 4},
        {"continuation first", {0x80, 0x80}, 2, -1, 0},
        {"five leading ones", {0xF8, 0x88, 0x80, 0x80, 0x80}, 5, -1, 0},
        {"FF", {0xFF}, 1, -1, 0},
        {"cut by the count", {0xE2, 0x82, 0xAC}, 2, -1, 0},
        {"bad continuation", {0xC3, 0x41}, 2, -1, 0},
        {"bad third byte", {0xE2, 0x82, 0xC0}, 3, -1, 0},
        {"surrogate", {0xED, 0xA0, 0x80}, 3, -1, 0},
        {"last surrogate", {0xED, 0xBF, 0xBF}, 3, -1, 0},
        {"FFFE", {0xEF, 0xBF, 0xBE}, 3, -1, 0},
        {"FFFF", {0xEF, 0xBF, 0xBF}, 3, -1, 0},
        {"above 10FFFF", {0xF4, 0x90, 0x80, 0x80}, 4, -1, 0},
        {"F7 BF BF BF", {0xF7, 0xBF, 0xBF, 0xBF}, 4, -1, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // Starts at a value no case expects, so the check for 0 proves that a refusal sets the
        // count as well.
        int32 used = 99;
        EXPECT_EQ(utf8tounit(reinterpret_cast<const char*>(t.in.data()), t.count, &used), t.c);
        EXPECT_EQ(used, t.used);
    }
}

// ---- the bulk converters ----

TEST(EncodingsConvert, ArgumentRules)
{
    tstr text = T(u"ab");
    const char src[] = "ab";
    char out[8] = {};
    tunit units[8] = {};
    // Runs one past each end of the valid codes 1 to 8. An invalid code fails and sets the
    // capacity to 0 even though there was room.
    for (int32 enc = 0; enc <= 9; ++enc) {
        SCOPED_TRACE(enc);
        bool valid = enc >= 1 && enc <= 8;
        int32 cap = 8;
        EXPECT_EQ(unicodetobytes(text.data(), 2, out, &cap, enc), valid);
        // Two characters take 8 bytes in UTF-32, 4 in UTF-16 and 2 in the other encodings, where
        // both are ASCII.
        EXPECT_EQ(cap, valid ? (enc >= 7 ? 8 : enc >= 5 ? 4 : 2) : 0);
        cap = 8;
        EXPECT_EQ(bytestounicode(src, 2, units, &cap, enc), valid);
        // The same two bytes are one UTF-16 unit and only half of a UTF-32 value. The incomplete
        // value is dropped, and the call still succeeds with 0 units.
        EXPECT_EQ(cap, valid ? (enc >= 7 ? 0 : enc >= 5 ? 1 : 2) : 0);
        if (!valid)
            continue;
        // A count of 0 converts nothing and succeeds, even without room.
        cap = 0;
        EXPECT_TRUE(unicodetobytes(text.data(), 0, out, &cap, enc));
        EXPECT_EQ(cap, 0);
        cap = 0;
        EXPECT_TRUE(bytestounicode(src, 0, units, &cap, enc));
        EXPECT_EQ(cap, 0);
        // No room fails with nothing written.
        cap = 0;
        EXPECT_FALSE(unicodetobytes(text.data(), 2, out, &cap, enc));
        EXPECT_EQ(cap, 0);
        cap = 0;
        // This fails for UTF-32 as well, although two bytes would yield no unit and need no room.
        // A lack of room is decided before the source is looked at.
        EXPECT_FALSE(bytestounicode(src, 2, units, &cap, enc));
        EXPECT_EQ(cap, 0);
        // A negative capacity counts as no room and comes back as 0, so a caller can use the
        // result as a length.
        cap = -4;
        EXPECT_FALSE(unicodetobytes(text.data(), 2, out, &cap, enc));
        EXPECT_EQ(cap, 0);
    }
}

TEST(EncodingsConvert, ToBytes)
{
    // The host-6 build converts the text's Windows Latin bytes (see T), so
    // characters it cannot hold arrive there as '?'.
    struct Case {
        const char* name;
        // T turns this into the build's own text. On host 6 a surrogate pair arrives as a single
        // '?'.
        std::u16string text;
        int32 enc, room;
        // The flag tells whether the whole text was consumed. A character replaced by '?' still
        // counts as converted, and only a lack of room makes it false.
        bytes out8; bool all8;   // hosts 8 and 7
        bytes out6; bool all6;   // host 6
    };
    // A character is written whole or not at all. The pair in UTF-8 needs 4 bytes, so a room of 3
    // stays empty. UTF-16 uses 4 of 5 bytes, and UTF-32 uses 8 of 11, with the rest left
    // unwritten.
    const Case cases[] = {
        {"ascii", u"A\u00E9\u20AC", enc_ascii, 8, {'A', '?', '?'}, true, {'A', '?', '?'}, true},
        {"ascii of e-acute", u"\u00E9", enc_ascii, 1, {'?'}, true, {'?'}, true},
        {"win euro", u"\u20AC", enc_winlatin, 1, {0x80}, true, {0x80}, true},
        {"win U+0100", u"\u0100", enc_winlatin, 1, {'?'}, true, {'?'}, true},
        {"win pair", u"\U0001F600x", enc_winlatin, 4, {'?', 'x'}, true, {'?', 'x'}, true},
        {"win cut", u"abc", enc_winlatin, 2, {'a', 'b'}, false, {'a', 'b'}, false},
        {"mac euro", u"\u20AC", enc_macroman, 1, {0xDB}, true, {0xDB}, true},
        {"mac accents", u"\u00E9\u00C4\u00FF", enc_macroman, 3, {0x8E, 0x80, 0xD8}, true,
         {0x8E, 0x80, 0xD8}, true},
        {"mac only", u"\u2260\u03A9", enc_macroman, 2, {0xAD, 0xBD}, true, {'?', '?'}, true},
        {"mac cut", u"abc", enc_macroman, 1, {'a'}, false, {'a'}, false},
        {"utf8 pair room 4", u"\U0001F600", enc_utf8, 4, {0xF0, 0x9F, 0x98, 0x80}, true, {'?'}, true},
        {"utf8 pair room 3", u"\U0001F600", enc_utf8, 3, {}, false, {'?'}, true},
        {"utf8 pair then a", u"\U0001F600a", enc_utf8, 5, {0xF0, 0x9F, 0x98, 0x80, 'a'}, true,
         {'?', 'a'}, true},
        {"utf8 mixed", u"a\u00E9\u20AC", enc_utf8, 6, {'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC}, true,
         {'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC}, true},
        {"utf8 room used up", u"a\u00E9", enc_utf8, 2, {'a'}, false, {'a'}, false},
        {"utf8 exact room", u"ab", enc_utf8, 2, {'a', 'b'}, true, {'a', 'b'}, true},
        {"utf8 lone lead at end", u"a\xD800", enc_utf8, 4, {'a', 0xED, 0xA0, 0x80}, true,
         {'a', '?'}, true},
        {"utf8 lead before non-trail", u"\xD800" u"A", enc_utf8, 4, {0xED, 0xA0, 0x80, 'A'}, true,
         {'?', 'A'}, true},
        {"utf8 lone trail", u"\xDC00", enc_utf8, 3, {0xED, 0xB0, 0x80}, true, {'?'}, true},
        {"utf16le", u"ab", enc_utf16le, 4, {'a', 0, 'b', 0}, true, {'a', 0, 'b', 0}, true},
        {"utf16be", u"ab", enc_utf16be, 4, {0, 'a', 0, 'b'}, true, {0, 'a', 0, 'b'}, true},
        {"utf16le euro", u"\u20AC", enc_utf16le, 2, {0xAC, 0x20}, true, {0xAC, 0x20}, true},
        {"utf16le pair", u"\U0001F600", enc_utf16le, 4, {0x3D, 0xD8, 0x00, 0xDE}, true,
         {'?', 0}, true},
        {"utf16be odd room", u"abc", enc_utf16be, 5, {0, 'a', 0, 'b'}, false, {0, 'a', 0, 'b'}, false},
        {"utf16le room 1", u"a", enc_utf16le, 1, {}, false, {}, false},
        {"utf32le", u"a\u20AC", enc_utf32le, 8, {'a', 0, 0, 0, 0xAC, 0x20, 0, 0}, true,
         {'a', 0, 0, 0, 0xAC, 0x20, 0, 0}, true},
        {"utf32be", u"a\u20AC", enc_utf32be, 8, {0, 0, 0, 'a', 0, 0, 0x20, 0xAC}, true,
         {0, 0, 0, 'a', 0, 0, 0x20, 0xAC}, true},
        {"utf32le pair", u"\U0001F600", enc_utf32le, 4, {0x00, 0xF6, 0x01, 0x00}, true,
         {'?', 0, 0, 0}, true},
        {"utf32be lone lead", u"\xD800", enc_utf32be, 4, {0, 0, 0xD8, 0x00}, true, {0, 0, 0, '?'}, true},
        {"utf32 room for two", u"abc", enc_utf32le, 11, {'a', 0, 0, 0, 'b', 0, 0, 0}, false,
         {'a', 0, 0, 0, 'b', 0, 0, 0}, false},
        {"utf32 pair fills", u"a\U0001F600", enc_utf32le, 8, {'a', 0, 0, 0, 0x00, 0xF6, 0x01, 0x00},
         true, {'a', 0, 0, 0, '?', 0, 0, 0}, true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        bytes out;
        bool all = tobytes(T(t.text), t.enc, t.room, &out);
        EXPECT_EQ(all, kHostVersion == 6 ? t.all6 : t.all8);
        EXPECT_EQ(hex(out), hex(kHostVersion == 6 ? t.out6 : t.out8));
    }
}

TEST(EncodingsConvert, FromBytes)
{
    // Host 6 expects the Windows Latin bytes of the text of hosts 8 and 7
    // (see T), unless its own column gives them.
    struct Case {
        const char* name;
        bytes in;
        // The room counts text units here, whereas in ToBytes it counts bytes.
        int32 enc, room;
        std::u16string out8; bool all8;
        // Set when the host 6 result cannot be derived by putting the other column through T, for
        // instance where a byte is copied as it stands instead of becoming '?'.
        bool own6 = false; bytes out6 = {}; bool all6 = false;
    };
    // Malformed UTF-8 ends the conversion with a failure but keeps what came before it: 61 FF 62
    // yields just "a". A leftover byte at the end of UTF-16 or UTF-32 input is ignored and the
    // call succeeds. A character above U+FFFF needs two units on hosts 8 and 7, so with room for
    // one it is left out entirely, while on host 6 its single '?' fits.
    const Case cases[] = {
        {"ascii upper half", {0x41, 0x00, 0x81, 0x80}, enc_ascii, 8, u"A??\u20AC", true,
         true, {0x41, 0x00, 0x81, 0x80}, true},
        {"win", {0x41, 0x00, 0x81, 0x80}, enc_winlatin, 8, u"A??\u20AC", true,
         true, {0x41, 0x00, 0x81, 0x80}, true},
        {"win cut", {'a', 'b', 'c'}, enc_winlatin, 2, u"ab", false},
        {"mac euro", {0xDB}, enc_macroman, 1, u"\u20AC", true},
        {"mac accents", {0x8E, 0x80, 0xF5}, enc_macroman, 3, u"\u00E9\u00C4\u0131", true,
         true, {0xE9, 0xC4, 0xA6}, true},
        {"mac only", {0xAD, 0xB0}, enc_macroman, 2, u"\u2260\u221E", true, true, {'?', 0x81}, true},
        {"utf8", {0x61, 0xC3, 0xA9, 0x62}, enc_utf8, 8, u"a\u00E9b", true},
        {"utf8 FF", {0x61, 0xFF, 0x62}, enc_utf8, 8, u"a", false},
        {"utf8 surrogate", {0x61, 0xED, 0xA0, 0x80}, enc_utf8, 8, u"a", false},
        {"utf8 overlong nul", {0xC0, 0x80}, enc_utf8, 8, std::u16string(1, u'\0'), true},
        {"utf8 pair", {0xF0, 0x9F, 0x98, 0x80}, enc_utf8, 8, u"\U0001F600", true},
        {"utf8 pair no room", {0xF0, 0x9F, 0x98, 0x80}, enc_utf8, 1, u"", false, true, {'?'}, true},
        {"utf8 pair after a", {'a', 0xF0, 0x9F, 0x98, 0x80}, enc_utf8, 2, u"a", false,
         true, {'a', '?'}, true},
        {"utf8 cut sequence", {'a', 0xE2, 0x82}, enc_utf8, 8, u"a", false},
        {"utf8 full", {'a', 'b', 'c'}, enc_utf8, 2, u"ab", false},
        {"utf8 euro", {0xE2, 0x82, 0xAC}, enc_utf8, 1, u"\u20AC", true},
        {"utf16le odd byte", {'a', 0, 'b', 0, 'c'}, enc_utf16le, 8, u"ab", true},
        {"utf16be pair", {0, 'a', 0xD8, 0x3D, 0xDE, 0x00}, enc_utf16be, 8, u"a\U0001F600", true},
        {"utf16le lone lead last", {'a', 0, 0x00, 0xD8}, enc_utf16le, 8, u"a\xD800", true},
        {"utf16le room 1", {'a', 0, 'b', 0}, enc_utf16le, 1, u"a", false},
        {"utf32le pair value", {0x00, 0xF6, 0x01, 0x00}, enc_utf32le, 8, u"?", true},
        {"utf32be euro", {0, 0, 0x20, 0xAC}, enc_utf32be, 8, u"\u20AC", true},
        {"utf32le remainder", {'A', 0, 0, 0, 'B'}, enc_utf32le, 8, u"A", true},
        {"utf32le surrogate", {0x00, 0xD8, 0, 0}, enc_utf32le, 8, u"\xD800", true},
        {"utf32be huge", {0xFF, 0xFF, 0xFF, 0xFF}, enc_utf32be, 8, u"?", true},
        {"utf32 room 1", {'A', 0, 0, 0, 'B', 0, 0, 0}, enc_utf32le, 1, u"A", false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        tstr out;
        bool all = tounits(t.in, t.enc, t.room, &out);
        if (kHostVersion == 6 && t.own6) {
            EXPECT_EQ(all, t.all6);
            // Units are one byte wide on this host, so the expected bytes are the expected units
            // and must not go through T.
            EXPECT_EQ(hex(out), hex(tstr(t.out6.begin(), t.out6.end())));
        } else {
            EXPECT_EQ(all, t.all8);
            EXPECT_EQ(hex(out), hex(T(t.out8)));
        }
    }
}

TEST(EncodingsConvert, EveryEncodingRoundTrips)
{
    // UTF-32 values above U+FFFF come back as '?': no pairs are made.
    tstr text = T(u"Ab\u00E9\u20AC\u0160\u00FF\U0001F600 z");
    // Differs from the text above only in the character outside the 16-bit range. On host 6 the
    // two are equal, since T has already made that character a '?'.
    tstr text32 = T(u"Ab\u00E9\u20AC\u0160\u00FF? z");
    // Starts at UTF-8 because the encodings before it cannot hold every character of the text, and
    // a '?' would not come back as the original.
    for (int32 enc = enc_utf8; enc <= enc_utf32be; ++enc) {
        SCOPED_TRACE(enc);
        bytes ext;
        ASSERT_TRUE(tobytes(text, enc, 64, &ext));
        tstr back;
        EXPECT_TRUE(tounits(ext, enc, 64, &back));
        EXPECT_EQ(hex(back), hex(enc >= enc_utf32le ? text32 : text));
    }
}

// ---- overlapping source and destination ----

// The stand-in host supplies the temporary block; its count of pointers
// shows which conversions take one and that each is released.
class EncodingsOverlap : public PluginTest {};

// Leaves space on both sides of the source for the widest sweep. Sixteen letters become 64 bytes
// of UTF-32, so the largest room is 69: the destination starts as early as 320 - 75 = 245 and ends
// at 320 + 38 + 69 = 427 at the latest.
constexpr int kArena = 640;
constexpr int kSrc = 320;  // where the source starts in the arena

struct arena {
    // The alignment lets text units be read and written at the source start and at whole-unit
    // steps from it.
    alignas(8) uint8 b[kArena];
};

uint8 fill(int i)
{
    // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so a stray write or
    // a shifted copy hardly ever matches what was there.
    return uint8(i * 37 + 11);
}

// Sources for the sweeps: mixed widths (pairs, 3-byte UTF-8, a lone lead at
// the end), and an ASCII run.
std::vector<tstr> sweeptexts()
{
    // The texts move the two ends at different speeds. Six euros grow from 12 bytes of 16-bit text
    // to 18 in UTF-8, so writing overtakes reading, while the letters shrink from 32 bytes to 16.
    return {T(u"a\u00E9\u20AC\U0001F600z\u0100\U00010348\u2260q\xD800"),
            T(u"abcdefghijklmnop"), T(u"\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC")};
}

TEST_F(EncodingsOverlap, ToBytesAtEveryOffset)
{
    for (const tstr& text : sweeptexts()) {
        int32 count = int32(text.size());
        int32 srcbytes = count * int32(sizeof(tunit));
        for (int32 enc = enc_ascii; enc <= enc_utf32be; ++enc) {
            bytes full;
            // A generous room first, just to learn how many bytes the whole result takes.
            tobytes(text, enc, 256, &full);
            int32 need = int32(full.size());
            // Exact room, spare room, and about half, which cuts the result short: a need of 12
            // gives 12, 17 and 7.
            for (int32 room : {need, need + 5, need / 2 + 1}) {
                bytes ref;
                // The reference uses the same room but separate buffers, so any difference inside
                // the arena comes from the overlap.
                bool refall = tobytes(text, enc, room, &ref);
                // The destination slides from six bytes clear in front of the source, across it,
                // to six bytes clear behind its end.
                for (int32 off = -room - 6; off <= srcbytes + 6; ++off) {
                    SCOPED_TRACE("text " + hex(text) + " enc " + std::to_string(enc) + " room " +
                                 std::to_string(room) + " offset " + std::to_string(off));
                    arena a;
                    for (int i = 0; i < kArena; ++i)
                        a.b[i] = fill(i);
                    std::memcpy(a.b + kSrc, text.data(), size_t(srcbytes));
                    // Taken after the source is in place, so the later comparison covers the
                    // source bytes as well as the filling.
                    arena before = a;
                    int32 ptrs = host::callcount(host::group::memory, "newptr");
                    int32 cap = room;
                    bool all = unicodetobytes(reinterpret_cast<const tunit*>(a.b + kSrc), count,
                                              reinterpret_cast<char*>(a.b + kSrc + off), &cap, enc);
                    EXPECT_EQ(all, refall);
                    // Stops the test when it fails, because the length serves as the bound for the
                    // reads and the comparison below.
                    ASSERT_EQ(cap, int32(ref.size()));
                    EXPECT_EQ(hex(a.b + kSrc + off, size_t(cap)), hex(ref));
                    // Only the bytes reported as written may change. Unused room and any part of
                    // the source outside the result must stay as they were.
                    for (int i = 0; i < kArena; ++i)
                        if (i < kSrc + off || i >= kSrc + off + cap) {
                            ASSERT_EQ(a.b[i], before.b[i]) << "byte " << i - kSrc << " changed";
                        }
                    // Checked after every conversion, so a temporary block that is not released
                    // shows at the very offset that took it.
                    EXPECT_EQ(host::liveptrs(), 0);
                    // In place, only UTF-8 takes a block.
                    if (off == 0 && enc != enc_utf8) {
                        EXPECT_EQ(host::callcount(host::group::memory, "newptr"), ptrs);
                    }
                }
            }
        }
    }
}

TEST_F(EncodingsOverlap, FromBytesAtEveryOffset)
{
    for (const tstr& text : sweeptexts()) {
        for (int32 enc = enc_ascii; enc <= enc_utf32be; ++enc) {
            bytes src;
            tobytes(text, enc, 256, &src);
            // In the mixed text the inserted byte splits the euro: 61 C3 A9 E2 82 FF. Two units
            // come out and the rest is never decoded, so the sweep also covers a conversion that
            // fails halfway.
            if (enc == enc_utf8)
                src.insert(src.begin() + 5, 0xFF);  // decoding ends at a malformed byte
            int32 count = int32(src.size());
            tstr full;
            tounits(src, enc, 256, &full);
            int32 need = int32(full.size());
            for (int32 room : {need, need + 3, need / 2 + 1}) {
                tstr ref;
                bool refall = tounits(src, enc, room, &ref);
                // The room counts units, but the arena offsets are in bytes.
                int32 dstbytes = room * int32(sizeof(tunit));
                // A byte source may start at any address. A shift of 1 puts it at an odd one,
                // where 16-bit units never begin.
                for (int32 srcshift : {0, 1}) {
                    int32 s = kSrc + srcshift;
                    // Moves by whole units to keep the destination aligned. With 16-bit units and
                    // a shift of 1 it therefore never meets the source start, so the check for
                    // conversion in place applies to shift 0 only.
                    for (int32 d = kSrc - dstbytes - 8; d <= s + count + 8; d += int32(sizeof(tunit))) {
                        SCOPED_TRACE("text " + hex(text) + " enc " + std::to_string(enc) + " room " +
                                     std::to_string(room) + " offset " + std::to_string(d - s));
                        arena a;
                        for (int i = 0; i < kArena; ++i)
                            a.b[i] = fill(i);
                        std::memcpy(a.b + s, src.data(), src.size());
                        arena before = a;
                        int32 ptrs = host::callcount(host::group::memory, "newptr");
                        int32 cap = room;
                        bool all = bytestounicode(reinterpret_cast<const char*>(a.b + s), count,
                                                  reinterpret_cast<tunit*>(a.b + d), &cap, enc);
                        EXPECT_EQ(all, refall);
                        ASSERT_EQ(cap, int32(ref.size()));
                        tstr got(reinterpret_cast<const tunit*>(a.b + d), size_t(cap));
                        EXPECT_EQ(hex(got), hex(ref));
                        // Turns the unit count into bytes for the comparison of the surroundings.
                        int32 written = cap * int32(sizeof(tunit));
                        for (int i = 0; i < kArena; ++i)
                            if (i < d || i >= d + written) {
                                ASSERT_EQ(a.b[i], before.b[i]) << "byte " << i - s << " changed";
                            }
                        EXPECT_EQ(host::liveptrs(), 0);
                        // Bytes at the start of the destination convert in place
                        // without a block, but for UTF-8 on hosts 8 and 7.
                        if (d == s && (enc != enc_utf8 || kHostVersion == 6)) {
                            EXPECT_EQ(host::callcount(host::group::memory, "newptr"), ptrs);
                        }
                    }
                }
            }
        }
    }
}

TEST_F(EncodingsOverlap, InPlaceInOneBuffer)
{
    // UTF-32 written over its own text, and Windows Latin bytes turned into
    // text in the buffer that holds them.
    tstr text = T(u"a\u20AC\U0001F600b");
    std::vector<tunit> buf(16, tunit(0));
    std::copy(text.begin(), text.end(), buf.begin());
    // The capacity is in bytes: 32 with 16-bit units and 16 on host 6. The four characters take 16
    // bytes in UTF-32, so on host 6 they fill the buffer exactly.
    int32 cap = int32(buf.size() * sizeof(tunit));
    ASSERT_TRUE(unicodetobytes(buf.data(), int32(text.size()), reinterpret_cast<char*>(buf.data()),
                               &cap, enc_utf32be));
    // The third character is 0x1F600, written with its high byte first as 00 01 F6 00.
    const bytes expect8 = {0, 0, 0, 'a', 0, 0, 0x20, 0xAC, 0, 1, 0xF6, 0x00, 0, 0, 0, 'b'};
    const bytes expect6 = {0, 0, 0, 'a', 0, 0, 0x20, 0xAC, 0, 0, 0, '?', 0, 0, 0, 'b'};
    EXPECT_EQ(hex(reinterpret_cast<const uint8*>(buf.data()), size_t(cap)),
              hex(kHostVersion == 6 ? expect6 : expect8));

    std::vector<tunit> units(8, tunit(0));
    // With 16-bit units the four bytes lie in the first two units, and the result covers eight
    // bytes. Working from the front, the first unit written would destroy 0x80 before it was read.
    std::memcpy(units.data(), "a\x80\xE9z", 4);
    cap = 8;
    ASSERT_TRUE(bytestounicode(reinterpret_cast<const char*>(units.data()), 4, units.data(), &cap,
                               enc_winlatin));
    EXPECT_EQ(hex(tstr(units.data(), size_t(cap))), hex(T(u"a\u20AC\u00E9z")));
    // Covers both conversions above: neither may ask the host for memory.
    EXPECT_EQ(host::callcount(host::group::memory, "newptr"), 0);
}

TEST_F(EncodingsOverlap, WithoutTheBlockNothingIsConverted)
{
    tstr text = T(u"abc\u00E9");
    std::vector<tunit> buf(16, tunit(0));
    std::copy(text.begin(), text.end(), buf.begin());
    // The failure stays on for both conversions below, until the call with -1 lifts it.
    host::failafter(host::group::memory, 0, true);
    int32 cap = 16;
    // The output starts one byte into its own source, an overlap that needs the temporary block.
    // When the block cannot be had, the call must fail before writing anything, which the
    // comparison with the original text confirms.
    EXPECT_FALSE(unicodetobytes(buf.data(), int32(text.size()), reinterpret_cast<char*>(buf.data()) + 1,
                                &cap, enc_utf8));
    EXPECT_EQ(cap, 0);
    EXPECT_EQ(hex(tstr(buf.data(), text.size())), hex(text));

    // The destination starts two bytes after the source and runs over it.
    std::vector<tunit> dst(16, tunit(0));
    std::memcpy(dst.data(), "ab\xC3\xA9", 4);
    cap = 8;
    // The same refusal in the other direction. The capacity of 8 would be ample, so the missing
    // block is what makes the call fail, and the capacity comes back as 0.
    EXPECT_FALSE(bytestounicode(reinterpret_cast<const char*>(dst.data()), 4,
                                reinterpret_cast<tunit*>(reinterpret_cast<char*>(dst.data()) + 2),
                                &cap, enc_utf8));
    EXPECT_EQ(cap, 0);
    host::failafter(host::group::memory, -1);
    EXPECT_EQ(host::liveptrs(), 0);
}

}  // namespace
