// Tests of the host measurement service: measurement text to 16.16 values
// in every unit and kind, values back to text, faces 8 (string objects)
// and 6 (length-prefixed Windows Latin strings).

#include <cmath>
#include <cstring>

#include "hosttest.h"
#include "xtapi/xtmeasure.h"

// Checks the measurement service in both directions through two of its faces, with one table of
// cases feeding both. The helpers value8 and value6 wrap the same texttovalue call for the two
// string forms, so a row must give the same value and verdict whichever face reads it. Values
// going out as text are compared the same way, and a last test feeds the written text back in.
// Result buffers and verdicts start from odd values, so a call that leaves its output alone shows
// up as a mismatch.
class HostMeasure : public HostFixture {
protected:
    xtmeasuresvc<8> m8 = hosttable<xtmeasuresvc<8>>(8, xtif_measure);
    xtmeasuresvc<6> m6 = hosttable<xtmeasuresvc<6>>(6, xtif_measure);

    // The text's value on face 8; valid set to the service's verdict.
    xtfixed value8(const std::u16string& text, int32 kind, int32* valid)
    {
        // The string object belongs to the test, so it is released here after the call;
        // ValueToText later counts the strings still alive.
        xthstr s = host::newhstr(text);
        // No row expects -12345, so a refused text that comes back as 0 proves that the service
        // wrote the 0 itself.
        xtfixed v = -12345;
        EXPECT_EQ(m8.texttovalue(s, &v, kind, 0, valid), 0);
        host::releasehstr(s);
        return v;
    }

    xtfixed value6(const std::string& text, int32 kind, int32* valid)
    {
        // The first byte is the length and the text follows without a terminator. Only 255 bytes
        // fit after it, so callers must keep the text to that length.
        unsigned char p[256] = {static_cast<unsigned char>(text.size())};
        std::memcpy(p + 1, text.data(), text.size());
        xtfixed v = -12345;
        EXPECT_EQ(m6.texttovalue(p, &v, kind, 0, valid), 0);
        return v;
    }
};

static xtfixed fx(double v)
{
    // Rounds to the nearest 1/65536 instead of cutting: 12.5 gives 0xC8000, and 10 mm, about
    // 28.346 points, lands on the nearest step as the service's answer must.
    return xtfixed(std::nearbyint(v * 65536.0));
}

TEST_F(HostMeasure, TextToValue)
{
    // Points per millimetre, about 2.8346, and points per cicero: 12 x 0.376065 mm is 4.51278 mm,
    // or about 12.792 points.
    const double mm = 72.0 / 25.4, cicero = 12 * 0.376065 * 72.0 / 25.4;
    struct textcase {
        const char* text;
        int32 kind;
        bool valid;
        xtfixed value;
    };
    // Lengths come back in points, so 1in is 72 and 2.5P is 2.5 x 12 = 30. 0.00001 x 65536 is
    // 0.655, which rounds up to 1. 1000in would be 72000 points, past the 16.16 range, although
    // the number itself fits. Percentages are stored as fractions, with or without the sign.
    const textcase cases[] = {
        {"12", measkind_length, true, fx(12)},
        {"12pt", measkind_length, true, fx(12)},
        {" 12.5 pt ", measkind_length, true, fx(12.5)},
        {"1p", measkind_length, true, fx(12)},
        {"2.5P", measkind_length, true, fx(30)},
        {"1in", measkind_length, true, fx(72)},
        {"0.5\"", measkind_length, true, fx(36)},
        {"10mm", measkind_length, true, fx(10 * mm)},
        {"1cm", measkind_length, true, fx(10 * mm)},
        {"1c", measkind_length, true, fx(cicero)},
        {"-3pt", measkind_length, true, fx(-3)},
        {"+.25in", measkind_length, true, fx(18)},
        {"4.", measkind_length, true, fx(4)},
        {"\t7\t", measkind_length, true, fx(7)},
        {"0.00001", measkind_length, true, 1},              // rounded to nearest
        {"32767", measkind_length, true, 0x7FFF0000},
        {"32768", measkind_length, false, 0},               // beyond 16.16
        {"1000in", measkind_length, false, 0},
        {"", measkind_length, false, 0},
        {"  ", measkind_length, false, 0},
        {"pt", measkind_length, false, 0},
        {".", measkind_length, false, 0},
        {"12 pt x", measkind_length, false, 0},
        {"12ptpt", measkind_length, false, 0},
        {"1,5", measkind_length, false, 0},
        {"- 3", measkind_length, false, 0},
        {"12%", measkind_length, false, 0},
        {"1e3", measkind_length, false, 0},
        {"3.25", measkind_number, true, fx(3.25)},
        {"-2", measkind_number, true, fx(-2)},
        {"3pt", measkind_number, false, 0},
        {"50%", measkind_percent, true, fx(0.5)},
        {"50", measkind_percent, true, fx(0.5)},
        {"100 %", measkind_percent, true, 0x10000},
        {"12.5%", measkind_percent, true, fx(0.125)},
        {"%", measkind_percent, false, 0},
        {"50%%", measkind_percent, false, 0},
        {"12", 7, false, 0},                                // unknown kind
    };
    for (const textcase& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" kind " << c.kind);
        std::string t = c.text;
        // Set to -1 before both calls, so that a verdict left over from the face before cannot
        // pass for a new one.
        int32 valid = -1;
        // Widening byte by byte gives correct UTF-16 only because the texts in the table are plain
        // ASCII.
        EXPECT_EQ(value8(std::u16string(t.begin(), t.end()), c.kind, &valid), c.value);
        EXPECT_EQ(valid, c.valid ? 1 : 0);
        valid = -1;
        EXPECT_EQ(value6(t, c.kind, &valid), c.value);
        EXPECT_EQ(valid, c.valid ? 1 : 0);
    }
    // a digit string far too long for any number is refused, not overrun
    int32 valid = -1;
    // Only face 8 can be asked this, because a length byte cannot announce 5000 characters.
    EXPECT_EQ(value8(std::u16string(5000, u'9'), measkind_length, &valid), 0);
    EXPECT_EQ(valid, 0);
    xtfixed v = 0;
    EXPECT_EQ(m8.texttovalue(nullptr, &v, measkind_length, 0, &valid), -43);
    EXPECT_EQ(valid, 0);
}

TEST_F(HostMeasure, ValueToText)
{
    struct valuecase {
        xtfixed value;
        int32 kind;
        const char* text;
    };
    // Text has at most three decimals and drops trailing zeros: 0x20000 / 3 is 43690, or 0.66666,
    // and becomes 0.667. The largest value, 32767.99998, rounds up to 32768pt, a text that
    // texttovalue would refuse, so the two directions do not mirror each other at the top of the
    // range.
    static const valuecase cases[] = {
        {0xC0000, measkind_length, "12pt"},
        {0xC8000, measkind_length, "12.5pt"},
        {0x10000 / 3, measkind_length, "0.333pt"},
        {0x20000 / 3, measkind_length, "0.667pt"},
        {-0x18000, measkind_length, "-1.5pt"},
        {0, measkind_length, "0pt"},
        {1, measkind_length, "0pt"},                  // 0.0000153 rounds to 0
        {-1, measkind_length, "0pt"},                 // and no "-0"
        {0x7FFFFFFF, measkind_length, "32768pt"},
        {INT32_MIN, measkind_length, "-32768pt"},
        {0x34000, measkind_number, "3.25"},
        {0x8000, measkind_percent, "50%"},
        {0x10000, measkind_percent, "100%"},
        {0x2000, measkind_percent, "12.5%"},
    };
    for (const valuecase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.value << " kind " << std::dec << c.kind);
        xthstr s = nullptr;
        int32 ok = -1;
        ASSERT_EQ(m8.valuetotext(c.value, c.kind, &s, &ok), 0);
        EXPECT_EQ(ok, 1);
        std::string want = c.text;
        EXPECT_EQ(host::hstrtext(s), std::u16string(want.begin(), want.end()));
        host::releasehstr(s);
        unsigned char p[256];
        // If the length byte were not written it would read 0xEE, 238, and the comparison below
        // would fail.
        std::memset(p, 0xEE, sizeof p);
        ok = -1;
        ASSERT_EQ(m6.valuetotext(c.value, c.kind, p, &ok), 0);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), p[0]), want);
    }
    xthstr s = nullptr;
    int32 ok = -1;
    // An unknown kind must leave no string behind: the result is an error, ok is cleared and s
    // stays null.
    EXPECT_NE(m8.valuetotext(0x10000, 3, &s, &ok), 0);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(s, nullptr);
    // Also proves that the refused call above made no string.
    EXPECT_EQ(host::livestrings(), 0);
}

// What the host writes it reads back to the same value (within rounding to
// three decimals) in every kind.
TEST_F(HostMeasure, TextRoundTrip)
{
    for (int32 kind : {measkind_length, measkind_number, measkind_percent}) {
        // These values have at most three decimals in all three kinds, so they return exactly.
        // 0x5555 would not: it is written as 0.333 and read back as 0x553F.
        for (xtfixed v : {0xC0000, 0x18000, -0x48000, 0x7D0000, 0x4000, 0x10000}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " " << std::hex << v);
            xthstr s = nullptr;
            int32 ok = 0, valid = 0;
            ASSERT_EQ(m8.valuetotext(v, kind, &s, &ok), 0);
            xtfixed back = 0;
            ASSERT_EQ(m8.texttovalue(s, &back, kind, 0, &valid), 0);
            EXPECT_EQ(valid, 1);
            EXPECT_EQ(back, v);
            host::releasehstr(s);
        }
    }
}
