// The link-marker codec: the bytes each record encodes to (every form, the
// fixed field order, the number forms), the capacity rules of the encoder,
// decoding of every form including the Windows Latin ones, and refused
// texts (short headers, lengths past the end, bad digits, texts too long
// for their field), with the fields before a fault kept.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/linkrec.h"
#include "support/fixture.h"
#include "support/units.h"

namespace {

// Encoded text is counted by its size, since it may hold a NUL or bytes that are not ASCII.
typedef std::string bytes;

// Makes failed comparisons readable: printable ASCII stays, other bytes appear as an escape. The
// loop variable is unsigned because a negative char would print with extra leading F digits.
std::string hex(const bytes& b)
{
    std::string s;
    for (unsigned char c : b) {
        char buf[8];
        std::snprintf(buf, sizeof buf, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
        s += buf;
    }
    return s;
}

// The capacity includes the NUL. A failed assertion returns from this helper only and leaves the
// field unchanged.
void settext(tunit* field, int32 cap, std::u16string_view text)
{
    tstr t = T(text);
    ASSERT_LT(int32(t.size()), cap);
    std::memcpy(field, t.data(), t.size() * sizeof(tunit));
    field[t.size()] = 0;
}

tstr textof(const tunit* field)
{
    return tstr(field);
}

// The record's fields, for comparing two records field by field.
std::string show(const linkrec& r)
{
    // Units outside printable ASCII appear as their hex value in angle brackets, so texts that
    // differ only in such units still compare as different.
    auto str = [](const tunit* t) {
        std::string s;
        for (; *t != 0; ++t) {
            char buf[8];
            std::snprintf(buf, sizeof buf, *t >= 0x20 && *t < 0x7F ? "%c" : "<%X>", unsigned(*t));
            s += buf;
        }
        return s;
    };
    char nums[96];
    std::snprintf(nums, sizeof nums, " flags=%u #=%d E=%d C=%d", unsigned(r.flags), r.number,
                  r.evalue, r.cvalue);
    return "D=" + str(r.dtext) + " K=" + str(r.key) + " F=" + str(r.ftext) + " S=" +
           str(r.stext) + nums;
}

// Encodes into a heap block of exactly cap bytes, so that a write past it
// is caught by the address sanitizer.
bool encode(const linkrec& r, int32 cap, bytes* out)
{
    // At least one byte, so the vector is never empty; for a capacity of 0 or less the encoder is
    // given a null buffer instead.
    std::vector<unsigned char> buf(size_t(cap > 0 ? cap : 1), 0xEE);
    // An impossible length, so an encoder that did not set it would fail the range check below.
    int32 len = -7;
    int16 ok = linkrecencode(cap, cap > 0 ? buf.data() : nullptr, &len, &r);
    EXPECT_TRUE(ok == 0 || ok == 1);
    EXPECT_TRUE(len >= 0 && len <= cap) << "length out " << len;
    if (ok == 0) {
        EXPECT_EQ(len, 0);
        if (cap > 0) {
            EXPECT_EQ(buf[0], 0) << "a failed encoding leaves an empty, terminated text";
        }
    }
    // The checks above do not stop the helper, so a length out of range is taken as 0 here to
    // avoid reading past the block.
    out->assign(reinterpret_cast<const char*>(buf.data()), size_t(len >= 0 && len <= cap ? len : 0));
    return ok == 1;
}

// Decodes from a heap block of exactly the text's size.
bool decode(const bytes& text, linkrec* r)
{
    std::vector<char> buf(text.empty() ? 1 : text.size());
    std::memcpy(buf.data(), text.data(), text.size());
    int16 ok = linkrecdecode(buf.data(), r, int32(text.size()));
    EXPECT_TRUE(ok == 0 || ok == 1);
    return ok == 1;
}

linkrec cleared()
{
    linkrec r;
    // Garbage first, so that zeros found afterwards were written by linkrecclear.
    std::memset(&r, 0x5A, sizeof r);
    linkrecclear(&r);
    return r;
}

class LinkRec : public PluginTest {};

// Compares the raw bytes, not just the fields. An empty record encodes to no bytes at all, which
// succeeds even with capacity 0, and decoding no bytes must clear a record that held garbage.
TEST_F(LinkRec, ClearedRecordIsAllZero)
{
    linkrec r = cleared();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&r);
    for (size_t i = 0; i < sizeof r; ++i)
        ASSERT_EQ(p[i], 0) << "byte " << i;
    bytes out = "x";
    EXPECT_TRUE(encode(r, 0, &out));
    EXPECT_EQ(out, "");
    linkrec back = cleared();
    std::memset(&back, 0x5A, sizeof back);
    EXPECT_TRUE(decode("", &back));
    EXPECT_EQ(show(back), show(cleared()));
}

// The order in the record's text is E, flags P T U O, C, D, K, F, #, S, whatever order the fields
// were set in. Zero numbers and empty texts are left out.
TEST_F(LinkRec, EncodesEveryFormInItsFixedOrder)
{
    struct Case {
        const char* name;
        void (*fill)(linkrec*);
        bytes expected;
    };
    // A number takes the shortest form: D for a single digit, N with a one-digit length, M with a
    // two-digit length. So 9 is "D#9", 10 is "N#210", and -5 is "N#2-5" because the sign counts as
    // a character. Texts go from Z to Y at ten bytes, counted in UTF-8 and not in units.
    const Case cases[] = {
        {"E, two flags and a key",
         [](linkrec* r) {
             r->evalue = 3;
             r->flags = linkflag_p | linkflag_o;
             settext(r->key, linkkeymax, u"ABCDE");
         },
         "DE3BPBOZK5ABCDE"},
        {"every field, in order",
         [](linkrec* r) {
             r->stext[0] = 's';
             r->number = 1;
             r->ftext[0] = 'f';
             r->key[0] = 'k';
             r->dtext[0] = 'd';
             r->cvalue = 7;
             r->flags = linkflag_o | linkflag_u | linkflag_t | linkflag_p;
             r->evalue = 12;
         },
         "NE212BPBTBUBODC7ZD1dZK1kZF1fD#1ZS1s"},
        {"number 10", [](linkrec* r) { r->number = 10; }, "N#210"},
        {"number -5", [](linkrec* r) { r->number = -5; }, "N#2-5"},
        {"number 9 in one digit", [](linkrec* r) { r->number = 9; }, "D#9"},
        {"nine digits", [](linkrec* r) { r->cvalue = 999999999; }, "NC9999999999"},
        {"ten digits", [](linkrec* r) { r->cvalue = 1234567890; }, "MC101234567890"},
        {"nine characters with the sign", [](linkrec* r) { r->evalue = -12345678; },
         "NE9-12345678"},
        {"the lowest number", [](linkrec* r) { r->number = INT32_MIN; }, "M#11-2147483648"},
        {"a twelve-byte key",
         [](linkrec* r) { settext(r->key, linkkeymax, u"abcdefghijkl"); }, "YK12abcdefghijkl"},
        {"a nine-byte text stays Z", [](linkrec* r) { settext(r->ftext, linkfmax, u"123456789"); },
         "ZF9123456789"},
        {"UTF-8 of letters beyond ASCII",
         [](linkrec* r) { settext(r->dtext, linkdmax, u"\u00E9\u20AC"); },
         "ZD5\xC3\xA9\xE2\x82\xAC"},
        {"flag T alone", [](linkrec* r) { r->flags = linkflag_t; }, "BT"},
        {"other flag bits are not written", [](linkrec* r) { r->flags = 0xF0; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        linkrec r = cleared();
        c.fill(&r);
        bytes out;
        ASSERT_TRUE(encode(r, linktextmax, &out));
        EXPECT_EQ(hex(out), hex(c.expected));
        // The text reads back as the same record.
        linkrec back;
        EXPECT_TRUE(decode(out, &back));
        // Only the low four flag bits have a letter, so the others are dropped from the original
        // before it is compared with what was read back.
        r.flags &= 0x0F;
        EXPECT_EQ(show(back), show(r));
    }
}

// From 100 bytes on, a text takes form X with three digits. The key is at its limit of 255 units,
// yet its length is written as 765, because the number counts bytes.
TEST_F(LinkRec, LongTextsTakeTheThreeDigitForm)
{
    linkrec r = cleared();
    std::u16string d(150, u'x');
    settext(r.dtext, linkdmax, d);
    // 255 euro signs: 765 bytes of UTF-8, in every build.
    std::u16string k(255, u'\u20AC');
    settext(r.key, linkkeymax, k);
    bytes out;
    ASSERT_TRUE(encode(r, linktextmax, &out));
    bytes euros;
    for (int i = 0; i < 255; ++i)
        euros += "\xE2\x82\xAC";
    EXPECT_EQ(out, "XD150" + std::string(150, 'x') + "XK765" + euros);
    linkrec back;
    ASSERT_TRUE(decode(out, &back));
    EXPECT_EQ(textof(back.key), T(k));
    EXPECT_EQ(textof(back.dtext), T(d));
}

// A text that does not fit whole is refused, never cut. Capacity 16 succeeds, so no room for a NUL
// is needed. At 3 and 11 the limit falls right after a finished field, and even then nothing is
// kept.
TEST_F(LinkRec, EncoderKeepsToItsCapacity)
{
    linkrec r = cleared();
    r.evalue = 3;
    settext(r.key, linkkeymax, u"ABCDE");
    r.number = 42;
    // "DE3" "ZK5ABCDE" "N#242": 3 + 8 + 5 bytes.
    const bytes whole = "DE3ZK5ABCDEN#242";
    struct Case {
        int32 cap;
        bool fits;
    };
    const Case cases[] = {{16, true}, {17, true}, {15, false}, {11, false}, {10, false},
                          {3, false}, {1, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cap);
        bytes out;
        EXPECT_EQ(encode(r, c.cap, &out), c.fits);
        EXPECT_EQ(out, c.fits ? whole : "");
    }
    // A bad capacity or no buffer is a failure, not a crash.
    int32 len = 9;
    EXPECT_EQ(linkrecencode(-1, nullptr, &len, &r), 0);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(linkrecencode(10, nullptr, &len, &r), 0);
}

// The lower half of the forms is only read here: T, U and S carry Windows Latin with one, two and
// three length digits, as Z, Y and X do for UTF-8. Each row also starts from a garbage record, so
// the decoder must clear it first.
TEST_F(LinkRec, DecodesEveryForm)
{
    struct Case {
        const char* name;
        bytes text;
        void (*fill)(linkrec*);
    };
    // Form D subtracts '0' from any byte, so 'x' gives 72 and ':' gives 10. An unknown letter is
    // dropped but its length is still honoured: after "ZQ3" three bytes are passed over, and
    // reading goes on at "DE4".
    const Case cases[] = {
        {"D sets E", "DE3", [](linkrec* r) { r->evalue = 3; }},
        {"D of 0 is allowed", "DC0", [](linkrec*) {}},
        // the value is the byte minus '0', a digit or not
        {"D of another byte", "DExD#:", [](linkrec* r) {
             r->evalue = 'x' - '0';
             r->number = 10;
         }},
        {"N negative", "N#3-12", [](linkrec* r) { r->number = -12; }},
        {"N with a plus sign", "NC2+7", [](linkrec* r) { r->cvalue = 7; }},
        {"M", "ME102147483647", [](linkrec* r) { r->evalue = INT32_MAX; }},
        {"every flag", "BPBTBUBO",
         [](linkrec* r) { r->flags = linkflag_p | linkflag_t | linkflag_u | linkflag_o; }},
        {"an unknown flag sets nothing", "BXBp", [](linkrec*) {}},
        {"an unknown number letter is dropped", "DQ5N%212MZ10-123456789", [](linkrec*) {}},
        {"an unknown text letter is passed over", "ZQ3abcDE4YW10abcdefghij",
         [](linkrec* r) { r->evalue = 4; }},
        {"Z UTF-8", "ZK2\xC3\xA9", [](linkrec* r) { settext(r->key, linkkeymax, u"\u00E9"); }},
        {"T Windows Latin", "TK3\xE9t\x80",
         [](linkrec* r) { settext(r->key, linkkeymax, u"\u00E9t\u20AC"); }},
        {"U Windows Latin", "UD02ab", [](linkrec* r) { settext(r->dtext, linkdmax, u"ab"); }},
        {"S Windows Latin", "SF003abc", [](linkrec* r) { settext(r->ftext, linkfmax, u"abc"); }},
        {"an empty text", "ZS0DE1", [](linkrec* r) { r->evalue = 1; }},
        {"the last field wins", "DE1DE2", [](linkrec* r) { r->evalue = 2; }},
        {"any order", "ZS1sD#5BU", [](linkrec* r) {
             r->stext[0] = 's';
             r->number = 5;
             r->flags = linkflag_u;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        linkrec expected = cleared();
        c.fill(&expected);
        linkrec got;
        std::memset(&got, 0x5A, sizeof got);
        EXPECT_TRUE(decode(c.text, &got));
        EXPECT_EQ(show(got), show(expected));
    }
}

// Decoding stops at the first fault and answers 0, but fields read before it stay in the record.
// Callers must check the result and not the record, which may be half filled.
TEST_F(LinkRec, RefusesMalformedTexts)
{
    // One unit more than a key can hold; the matching text of 255 is accepted in the test of the
    // limits.
    std::string key256 = "XK256" + std::string(256, 'k');
    std::string f64 = "YF64" + std::string(64, 'f');
    std::string e64;  // 64 two-byte letters: 64 units, one too many for F
    for (int i = 0; i < 64; ++i)
        e64 += "\xC3\xA9";
    struct Case {
        const char* name;
        bytes text;
        void (*kept)(linkrec*); /* the fields decoded before the fault */
    };
    // Length digits are checked, unlike the value in form D: ':' would count as 10 and '/' as -1,
    // and both are refused. 2147483648 is one above the largest 32-bit number. The row with the
    // NUL gives its size, 4, because a string made from the literal alone would end before that
    // byte.
    const Case cases[] = {
        {"unknown form", "QE3", [](linkrec*) {}},
        {"lower-case form", "de3", [](linkrec*) {}},
        {"a NUL byte", bytes("DE3\0", 4), [](linkrec* r) { r->evalue = 3; }},
        {"B cut", "DE3B", [](linkrec* r) { r->evalue = 3; }},
        {"D cut", "DE", [](linkrec*) {}},
        {"N cut in its header", "N#", [](linkrec*) {}},
        {"N length past the end", "N#5123", [](linkrec*) {}},
        {"N without digits", "N#0", [](linkrec*) {}},
        {"N of no number", "N#2ab", [](linkrec*) {}},
        {"N of a sign alone", "N#1-", [](linkrec*) {}},
        {"N length not a digit", "N#:1234567890", [](linkrec*) {}},
        {"M cut in its header", "M#1", [](linkrec*) {}},
        {"M of 16 characters", "M#161234567890123456", [](linkrec*) {}},
        {"M beyond 32 bits", "M#102147483648", [](linkrec*) {}},
        {"Z cut in its header", "ZK", [](linkrec*) {}},
        {"Z length past the end", "DE3ZK9abc", [](linkrec* r) { r->evalue = 3; }},
        {"Z length below zero", "ZK/abc", [](linkrec*) {}},
        {"Y length not digits", "YK1Aabc", [](linkrec*) {}},
        {"X cut in its header", "XK12", [](linkrec*) {}},
        {"S cut in its header", "SK01", [](linkrec*) {}},
        {"bad UTF-8", "ZK2\xFF\xFE", [](linkrec*) {}},
        {"key of 256 units", key256, [](linkrec*) {}},
        {"F of 64 units", "BP" + f64, [](linkrec* r) { r->flags = linkflag_p; }},
        {"F of 64 two-byte letters", "XF128" + e64, [](linkrec*) {}},
        {"S of 64 units", "US64" + std::string(64, 's'), [](linkrec*) {}},
        {"D of 256 Windows Latin units", "SD256" + std::string(256, 'd'), [](linkrec*) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        linkrec expected = cleared();
        c.kept(&expected);
        linkrec got;
        std::memset(&got, 0x5A, sizeof got);
        EXPECT_FALSE(decode(c.text, &got));
        EXPECT_EQ(show(got), show(expected));
    }
}

// The longest texts that still fit: 255 units for the key and 63 for F and S, each leaving one
// unit for the NUL.
TEST_F(LinkRec, TextsAtTheirLimitsDecode)
{
    linkrec r;
    ASSERT_TRUE(decode("XK255" + std::string(255, 'k'), &r));
    EXPECT_EQ(textof(r.key), tstr(255, tunit('k')));
    ASSERT_TRUE(decode("YF63" + std::string(63, 'f') + "YS63" + std::string(63, 's'), &r));
    EXPECT_EQ(textof(r.ftext), tstr(63, tunit('f')));
    EXPECT_EQ(textof(r.stext), tstr(63, tunit('s')));
    // A character beyond the basic plane takes two units in hosts 8 and 7.
    std::string pairs;
    for (int i = 0; i < 32; ++i)
        pairs += "\xF0\x9F\x98\x80";
    // 32 characters make 64 units as surrogate pairs, one too many for F, but only 32 in host 6,
    // where one unit holds the whole character.
    EXPECT_EQ(decode("XF128" + pairs, &r), kHostVersion == 6);
    // One character fewer, cut at a multiple of four bytes to keep the UTF-8 whole: 124 bytes, and
    // 62 units or 31.
    std::string pairs31 = pairs.substr(0, 31 * 4);
    ASSERT_TRUE(decode("XF124" + pairs31, &r));
    EXPECT_EQ(int32(textof(r.ftext).size()), kHostVersion == 6 ? 31 : 62);
}

}  // namespace
