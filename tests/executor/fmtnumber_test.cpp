// Number formatting by pictures: digit positions, grouping, the fraction's
// rounding and its carry into the integer digits, the minus rule, other
// separators, the output capacity and the work buffers that cannot be had;
// then format and fmt through a whole run.
#include <string>
#include <vector>

#include "executor/exec.h"
#include "executor/rundriver.h"
#include "foundation/ustring.h"
#include "host/host.h"
#include "language/langtest.h"
#include "support/fixture.h"
#include "support/units.h"

namespace {

class ExecFormat : public PluginTest {
protected:
    // The formatted text with the separators, through an output of cap units.
    static std::string format(std::u16string_view number, std::u16string_view picture,
                              char16_t thousands = u',', char16_t decimal = u'.', int32 cap = 256)
    {
        tstr n = T(number), p = T(picture), sep = T(std::u16string{thousands, decimal});
        std::vector<tunit> out(size_t(cap) + 4, tunit('Z'));
        int32 capacity = cap;
        fmtnumber(n.c_str(), p.c_str(), sep[0], sep[1], out.data(), &capacity);
        for (size_t i = size_t(cap); i < out.size(); ++i)
            EXPECT_EQ(out[i], tunit('Z')) << "written past the capacity";
        if (cap > 0) {
            EXPECT_EQ(capacity, ustrlen(out.data())) << "the capacity is the length";
        }
        return utf8(out.data(), capacity);
    }
};

struct FormatCase {
    std::u16string number, picture, expected;
};

TEST_F(ExecFormat, Pictures)
{
    const FormatCase cases[] = {
        {u"1234567.891", u"$#,##0.00", u"$1,234,567.89"},
        {u"1234567.896", u"$#,##0.00", u"$1,234,567.90"},
        {u"5", u"000", u"005"},
        {u"12", u"####", u"12"},
        {u"12345", u"##", u"12345"},
        {u"12", u"#.00", u"12.00"},
        {u"12.34", u".00", u"34"},
        {u"0.125", u"0.00", u"0.13"},
        {u"0.124", u"0.00", u"0.12"},
        {u"1.199", u"#.##", u"1.2"},
        {u"1.2043", u"#.00", u"1.20"},
        {u"12.5", u"#.0##", u"12.5"},
        {u"12.50", u"#.##", u"12.50"},
        {u"3.14159", u"0.0000", u"3.1416"},
        {u"12.3", u"#.00 %", u"12.30 %"},
        {u"$1,234.5 USD", u"#.00", u"1234.50"},
        {u"", u"#", u""},
        {u"", u"0.00", u"0.00"},
        {u".5", u"#.00", u".50"},
        {u"0.5", u"#.00", u"0.50"},
        {u"12", u"Total: #,##0 EUR", u"Total: 12 EUR"},
        {u"12", u"abc", u"abc"},
        {u"12", u"", u""},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(casename(c.number) + " by " + casename(c.picture));
        EXPECT_EQ(format(c.number, c.picture), casename(c.expected));
    }
}

TEST_F(ExecFormat, RoundingCarriesIntoTheIntegerDigits)
{
    const FormatCase cases[] = {
        {u"9.96", u"#.0", u"10.0"},
        {u"2.7", u"#", u"3"},
        {u"2.4", u"#", u"2"},
        {u"0.96", u"0.0", u"1.0"},
        {u"999.5", u"#,###", u"1,000"},
        {u"1.95", u"#.#", u"2"},
        {u"-9.96", u"-#.0", u"-10.0"},
        {u".96", u"#.0", u"1.0"},
        {u"0.99999999999999999999", u"0.00", u"1.00"},
        {u"12.996", u".00", u"00"}, // the integer part that took the carry is not shown
        // a carry that adds a digit adds a group
        {u"999999.995", u"#,##0.00", u"1,000,000.00"},
        {u"99.5", u"0,000", u"0,100"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(casename(c.number) + " by " + casename(c.picture));
        EXPECT_EQ(format(c.number, c.picture), casename(c.expected));
    }
}

TEST_F(ExecFormat, MinusSignAndGrouping)
{
    const FormatCase cases[] = {
        {u"-42", u"-#", u"-42"},
        {u"42", u"-#", u"42"},
        {u"-42", u"#", u"42"},
        {u"-42", u"#-", u"42"},  // after a digit position: never shown
        {u"42-", u"-#", u"42"},  // a minus after the first digit does not count
        {u"-42", u"(-#)", u"(-42)"},
        {u"-1234.5", u"-#,##0.00", u"-1,234.50"},
        {u"1234567890123456789012345", u"#,##0",
         u"1,234,567,890,123,456,789,012,345"},
        {u"123", u"#,##0", u"123"},
        {u"0", u"#,##0", u"0"},
        {u"1234", u"#,##0.00", u"1,234.00"},
        // the picture's own "0"s are grouped like the digits
        {u"5", u"0,000", u"0,005"},
        {u"5", u"000,000", u"000,005"},
        {u"1234567", u"0,000", u"1,234,567"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(casename(c.number) + " by " + casename(c.picture));
        EXPECT_EQ(format(c.number, c.picture), casename(c.expected));
    }
}

TEST_F(ExecFormat, OtherSeparators)
{
    EXPECT_EQ(format(u"1234567,891", u"#.##0,00", u'.', u','), "1.234.567,89");
    EXPECT_EQ(format(u"1.234,5", u"#.##0,00", u'.', u','), "1.234,50");
    EXPECT_EQ(format(u"1234567", u"#\u00A0##0", u'\u00A0', u','),
              casename(u"1\u00A0234\u00A0567"));
    // a full stop that is no separator is a character of the picture
    EXPECT_EQ(format(u"1234", u"# ##0.", u' ', u','), "1 234.");
}

TEST_F(ExecFormat, OutputCapacity)
{
    EXPECT_EQ(format(u"1234567.891", u"$#,##0.00", u',', u'.', 5), "$1,2");
    EXPECT_EQ(format(u"1234567.891", u"$#,##0.00", u',', u'.', 14), "$1,234,567.89");
    EXPECT_EQ(format(u"1234567.891", u"$#,##0.00", u',', u'.', 13), "$1,234,567.8");
    EXPECT_EQ(format(u"5", u"0", u',', u'.', 0), "");
}

TEST_F(ExecFormat, NoWorkBuffersGiveAnEmptyResult)
{
    // a number too long for the work buffers on the stack needs the host's
    const std::u16string longnumber(300, u'1');
    const std::string grouped = format(longnumber, u"#,##0", u',', u'.', 512);
    EXPECT_EQ(grouped.size(), 300u + 99u);
    for (int32 after : {0, 1}) {
        SCOPED_TRACE("memory fails after " + std::to_string(after));
        host::failafter(host::group::memory, after);
        EXPECT_EQ(format(longnumber, u"#,##0", u',', u'.', 512), "");
        // ordinary texts ask the host for nothing
        EXPECT_EQ(format(u"1234.5", u"#,##0.00"), "1,234.50");
        host::failafter(host::group::memory, -1);
    }
    EXPECT_EQ(format(longnumber, u"#,##0", u',', u'.', 512), grouped);
}

// ---- through a whole run ----

class ExecFormatRun : public ExecTest {};

TEST_F(ExecFormatRun, FormatAndFmt)
{
    RunResult r = run(u"\u00ABfields val\u00BB\u00ABput format(val, \"$#,##0.00\")\u00BB|"
                      u"\u00ABput fmt(val, \"#\")\u00BB\r",
                      "1234567.891\n2.7\n");
    EXPECT_EQ(r.errors, 0) << (r.alerts.empty() ? "" : r.alerts[0]);
    EXPECT_EQ(casename(r.story), "$1,234,567.89|1234568\n$2.70|3\n");
}

}  // namespace
