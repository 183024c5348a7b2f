// Values and their conversions on their own: the number walk with its
// messages, integers cut to 32 bits, booleans, measurements with their
// clamp, the Windows Latin and NUL-terminated copies with their limits, and
// the setters, over a run's set-up without a parse.
#include <cstring>
#include <string>
#include <vector>

#include "executor/exec.h"
#include "executor/rundriver.h"
#include "foundation/messages.h"
#include "language/tree.h"
#include "support/units.h"
#include "xtapi/xtmeasure.h"
#include "win/winstandin.h"

namespace {

// Adds two helpers to the run set-up: one makes values from literals, the other collects the
// alerts that a conversion raised. Tests empty the alerts after each step, so that a count belongs
// to that step alone.
class ExecValues : public ExecUnitTest {
protected:
    // A value viewing the text, which the fixture keeps.
    value of(std::u16string_view s)
    {
        // A later call may make the vector grow and move its strings, and a short string carries
        // its characters along. Use a value before asking for the next one.
        texts.push_back(T(s));
        value v{};
        v.text = texts.back().data();
        v.length = int32(texts.back().size());
        return v;
    }

    // The alerts since the last call, emptied.
    static std::vector<std::string> takealerts()
    {
        std::vector<std::string> out;
        for (const winalert& a : winalerts())
            out.push_back(a.text);
        winclearalerts();
        return out;
    }

    std::vector<tstr> texts{};
};

// Reads by length, since the text of a value need not end in a NUL.
tstr textof(const value& v)
{
    return tstr(v.text, size_t(v.length));
}

TEST_F(ExecValues, NumberWalkAcceptsAndRefusesWithItsMessages)
{
    struct Case {
        std::u16string text;
        // The first switch permits a decimal point; the second turns a text without digits from 0
        // into a failure.
        bool point, emptyfails;
        double number;      // when accepted
        const char* code;   // the message of a refusal, null when accepted
    };
    // Spaces may stand before, after and between the minus and the digits, but a tab may not. Each
    // refusal has its own code: E16 for a point where none is permitted, E17 for a second point,
    // E18 for a minus after the digits, E20 for anything after a space that follows the number. A
    // minus without digits fails with E19 even where an empty text would pass as 0.
    const Case cases[] = {
        {u" - 12 ", false, false, -12, nullptr},
        {u"12  ", false, true, 12, nullptr},
        {u" 7", true, true, 7, nullptr},
        {u"3.25", true, true, 3.25, nullptr},
        {u"-.5", true, true, -0.5, nullptr},
        {u"", false, false, 0, nullptr},
        {u".", true, false, 0, nullptr},
        {u"", false, true, 0, "[E15]"},
        {u"   ", true, true, 0, "[E15]"},
        {u".", true, true, 0, "[E15]"},
        {u"1.5", false, false, 0, "[E16]"},
        {u"1.2.3", true, true, 0, "[E17]"},
        {u"1-", false, false, 0, "[E18]"},
        {u"-", false, false, 0, "[E19]"},
        {u" - . ", true, false, 0, "[E19]"},
        {u"1 2", false, false, 0, "[E20]"},
        {u"1 a", false, false, 0, "[E20]"},
        {u"+1", false, false, 0, "[E21]"},
        {u"1e5", true, true, 0, "[E21]"},
        {u"\t1", false, false, 0, "[E21]"},
        {u"--1", false, false, 0, "[E31]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        value v = of(c.text);
        // Starts at a value no case expects, so the 0 after a refusal must have been written by
        // the call.
        double d = 99;
        int16 r = valuetonumber(&v, &d, c.emptyfails, true, c.point);
        std::vector<std::string> alerts = takealerts();
        if (c.code == nullptr) {
            EXPECT_EQ(r, 0);
            EXPECT_DOUBLE_EQ(d, c.number);
            EXPECT_TRUE(alerts.empty());
            continue;
        }
        EXPECT_EQ(r, -1);
        EXPECT_EQ(d, 0);
        ASSERT_EQ(alerts.size(), 1u);
        // A match at position 0 means the alert begins with the code.
        EXPECT_EQ(alerts[0].rfind(c.code, 0), 0u) << alerts[0];
        // The culprit is the whole value (the empty-number message has none).
        if (std::strcmp(c.code, "[E15]") != 0) {
            std::string culprit(c.text.begin(), c.text.end());
            // Bytes 0x91 and 0x92 are the single quotation marks of Windows Latin, which enclose
            // the culprit in the message.
            EXPECT_NE(alerts[0].find("\x91" + culprit + "\x92"), std::string::npos) << alerts[0];
        }
        // Without report the same refusal is silent.
        d = 99;
        EXPECT_EQ(valuetonumber(&v, &d, c.emptyfails, false, c.point), -1);
        EXPECT_EQ(d, 0);
        EXPECT_TRUE(takealerts().empty());
    }
}

TEST_F(ExecValues, IntegersAreCutToTheirLow32Bits)
{
    // Whole numbers beyond 32 bits wrap without an error: 4294967297 is 2^32 + 1 and leaves 1,
    // while 2147483648 is 2^31 and becomes the lowest integer. An empty text counts as 0.
    const struct {
        std::u16string text;
        int32 n;
    } cases[] = {
        {u"", 0},
        {u"2147483647", 2147483647},
        {u"2147483648", INT32_MIN},
        {u"-2147483648", INT32_MIN},
        {u"4294967297", 1},
        {u"-4294967297", -1},
        {u"-4294967296", 0},
        // Too many digits for a double: no number at all, so 0.
        {std::u16string(400, u'9'), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()).substr(0, 20));
        value v = of(c.text);
        int32 n = 7;
        EXPECT_EQ(valuetoint(&v, &n), 0);
        EXPECT_EQ(n, c.n);
    }
    EXPECT_TRUE(takealerts().empty());

    // Integers are read with the decimal point refused, so this fails, reports once and still sets
    // the result to 0.
    value bad = of(u"1.5");
    int32 n = 7;
    EXPECT_EQ(valuetoint(&bad, &n), -1);
    EXPECT_EQ(n, 0);
    std::vector<std::string> alerts = takealerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].rfind("[E16]", 0), 0u) << alerts[0];
}

TEST_F(ExecValues, BooleansAreTheRunTextsIgnoringCase)
{
    // The whole text has to match, so one letter too many or too few is refused, and digits are no
    // booleans.
    const struct {
        std::u16string text;
        int16 r, flag;
    } cases[] = {
        {u"true", 0, 1}, {u"TRUE", 0, 1}, {u"False", 0, 0},
        {u"truex", -1, 0}, {u"tru", -1, 0}, {u"", -1, 0}, {u"1", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        value v = of(c.text);
        // 5 is neither answer, so a refusal is seen to write 0. The same value is then converted
        // twice, first silently and then with reporting, and both calls must agree.
        int16 flag = 5;
        EXPECT_EQ(valuetobool(&v, &flag, false), c.r);
        EXPECT_EQ(flag, c.flag);
        EXPECT_TRUE(takealerts().empty());
        EXPECT_EQ(valuetobool(&v, &flag, true), c.r);
        std::vector<std::string> alerts = takealerts();
        if (c.r == 0) {
            EXPECT_TRUE(alerts.empty());
        } else {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].rfind("[E13]", 0), 0u) << alerts[0];
        }
    }
}

TEST_F(ExecValues, MeasurementsAreClampedAndMalformedOnesReported)
{
    // Measurements are fixed-point numbers with 16 fraction bits, so the limits here are 1 and
    // 100.
    const xtfixed lo = 1 << 16;
    const xtfixed hi = 100 << 16;
    // An inch is 72 points. 500 pt is pulled down to the upper limit and 0 raised to the lower
    // one, both without an alert. 150% is 1.5, which is 3 << 15.
    const struct {
        std::u16string text;
        int32 kind;
        xtfixed n;
    } good[] = {
        {u"12pt", measkind_length, 12 << 16},
        {u"1in", measkind_length, 72 << 16},
        {u"500 pt", measkind_length, hi},
        {u"0", measkind_length, lo},
        {u"150%", measkind_percent, 3 << 15},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        value v = of(c.text);
        xtfixed n = 0;
        EXPECT_EQ(valuetomeasure(&v, &n, c.kind, lo, hi), 0);
        EXPECT_EQ(n, c.n);
    }
    EXPECT_TRUE(takealerts().empty());

    value bad = of(u"12 parsecs");
    xtfixed n = 0;
    EXPECT_EQ(valuetomeasure(&bad, &n, measkind_length, lo, hi), -1);
    std::vector<std::string> alerts = takealerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].rfind("[E49]", 0), 0u) << alerts[0];

    // 32 units do not fit the measurement's buffer: the copy and the parse
    // both report.
    value longer = of(std::u16string(31, u' ') + u"1");
    EXPECT_EQ(valuetomeasure(&longer, &n, measkind_length, lo, hi), -1);
    alerts = takealerts();
    // The order matters: the failed copy reports first, then the parse that follows it.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].rfind("[E14]", 0), 0u) << alerts[0];
    EXPECT_EQ(alerts[1].rfind("[E49]", 0), 0u) << alerts[1];
    // One space fewer makes 31 units, which fit together with the NUL.
    value fits = of(std::u16string(30, u' ') + u"1");
    EXPECT_EQ(valuetomeasure(&fits, &n, measkind_length, lo, hi), 0);
    EXPECT_EQ(n, lo);
}

TEST_F(ExecValues, MessageBufferTakes255BytesOfWindowsLatin)
{
    // The accented letter becomes the single byte 0xE9 and the euro sign, U+20AC, becomes 0x80.
    value v = of(u"caf\u00E9 \u20AC");
    ASSERT_EQ(valuetomsgbuf(&v), 0);
    EXPECT_STREQ(msgbuf, "caf\xE9 \x80");

    value full = of(std::u16string(255, u'x'));
    ASSERT_EQ(valuetomsgbuf(&full), 0);
    EXPECT_EQ(std::strlen(msgbuf), 255u);
    EXPECT_TRUE(takealerts().empty());

    // One unit over the limit is refused with a message, not cut to fit.
    value over = of(std::u16string(256, u'x'));
    EXPECT_EQ(valuetomsgbuf(&over), -1);
    std::vector<std::string> alerts = takealerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].rfind("[E14]", 0), 0u) << alerts[0];
}

TEST_F(ExecValues, CopyToBufferNeedsRoomForTheNul)
{
    value v = of(u"abcd");
    tunit buf[5];
    ASSERT_EQ(valuetoustr(&v, buf, 5), 0);
    EXPECT_EQ(tstr(buf), T(u"abcd"));
    EXPECT_TRUE(takealerts().empty());
    // Four places would hold the letters but not the NUL, so the copy is refused.
    EXPECT_EQ(valuetoustr(&v, buf, 4), -1);
    std::vector<std::string> alerts = takealerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].rfind("[E14]", 0), 0u) << alerts[0];
}

TEST_F(ExecValues, SettersAndCopies)
{
    value v{};
    // Set beforehand so that the check below proves the setter clears it.
    v.flags = vf_record;
    valuesetbool(&v, true);
    // The pointers are compared: a boolean refers to the shared run text instead of getting a
    // copy.
    EXPECT_EQ(v.text, runtrue);
    EXPECT_EQ(textof(v), T(u"true"));
    EXPECT_EQ(v.flags & vf_record, 0);
    valuesetbool(&v, false);
    EXPECT_EQ(textof(v), T(u"false"));

    // The lowest integer is included because its positive counterpart does not fit in 32 bits.
    const struct {
        int32 n;
        std::u16string text;
    } ints[] = {{0, u"0"}, {-7, u"-7"}, {2147483647, u"2147483647"},
                {INT32_MIN, u"-2147483648"}};
    for (const auto& c : ints) {
        valuesetint(&v, c.n);
        // The digits live inside the value itself. A plain assignment of the struct would leave
        // the copy pointing into the source's buffer.
        EXPECT_EQ(v.text, v.inbuf);
        EXPECT_EQ(textof(v), T(c.text));
    }

    // A copy of an integer has the text in its own inline buffer.
    value w{};
    valuecopy(&w, &v);
    // Here v still holds the last integer of the loop. Overwriting it shows that the copy does not
    // share its buffer.
    valuesetint(&v, 5);
    EXPECT_EQ(w.text, w.inbuf);
    EXPECT_EQ(textof(w), T(u"-2147483648"));

    // Larger than the 256 units a text may take and filled with a marker, so a write past that
    // limit can be seen.
    std::vector<tunit> buf(400, tunit('#'));
    value t{};
    t.text = buf.data();
    t.flags = vf_record;
    tstr given = T(u"gr\u00FC\u00DF");
    valuesetustr(&t, given.c_str());
    EXPECT_EQ(textof(t), given);
    EXPECT_EQ(t.flags & vf_record, 0);

    // The bytes are read as Windows Latin and widened, so 0xE9 becomes U+00E9.
    valuesetcstr(&t, "caf\xE9");
    EXPECT_EQ(textof(t), T(u"caf\u00E9"));
    std::string longtext(300, 'a');
    valuesetcstr(&t, longtext.c_str());
    // Of 300 letters 256 are kept, in places 0 to 255; the marker in place 256 shows that not even
    // a NUL is written after them.
    EXPECT_EQ(t.length, 256);
    EXPECT_EQ(buf[256], tunit('#'));
}

} // namespace
