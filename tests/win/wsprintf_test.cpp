// Tests of wsprintfA: integer sizes, flags and widths, strings and their
// precision, the 1024-byte limit, and conversions it does not know.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "win/windows.h"
#include "win/winstandin.h"

namespace {

// Checks wsprintfA by formatting into local buffers and comparing both the text and the returned
// length, which leaves out the NUL. Tables of cases cover integers, the output limit and
// conversions that are copied unchanged; strings and null arguments are checked call by call.
// Buffers in the limit test are larger than 1024 bytes and prefilled, so that an overrun shows up
// as a changed byte instead of damaging the stack.
struct intcase {
  const char* fmt;
  int value;
  const char* expected;
};

TEST(WinFormat, Integers) {
  // The h size keeps the low 16 bits: 0x12345 becomes 0x2345, which is 9029, and 65535 reads as -1
  // when signed. Zero padding goes after the sign, so -42 in width 5 is "-0042", and a '-' flag
  // overrides it. %lc takes a UTF-16 character and gives its Windows Latin byte, or '?' when there
  // is none.
  const intcase cases[] = {
      {"%ld", 1, "1"},
      {"%ld", -1, "-1"},
      {"%ld", 0, "0"},
      {"%ld", INT_MAX, "2147483647"},
      {"%ld", INT_MIN, "-2147483648"},
      {"%d", -305, "-305"},
      {"%i", 42, "42"},
      {"%5ld", -42, "  -42"},
      {"%-5ld|", -42, "-42  |"},
      {"%05ld", -42, "-0042"},
      {"%05d", 42, "00042"},
      {"%-05d|", 7, "7    |"},
      {"%2d", -12345, "-12345"},
      {"%.4d", -7, "-0007"},
      {"%6.3d", 5, "   005"},
      {"%u", -1, "4294967295"},
      {"%lu", INT_MIN, "2147483648"},
      {"%x", 255, "ff"},
      {"%X", -1, "FFFFFFFF"},
      {"%08lX", 0xBEEF, "0000BEEF"},
      {"%hd", 65535, "-1"},
      {"%hd", 0x12345, "9029"},
      {"%hu", -1, "65535"},
      {"%hx", -2, "fffe"},
      {"%c", 'A', "A"},
      {"%3c|", 'A', "  A|"},
      {"%-3c|", 'A', "A  |"},
      {"%hc", 0xE9, "\xE9"},
      {"%lc", 0x20AC, "\x80"},
      {"%lc", 0x4E00, "?"},
      {"[%ld%%]", 50, "[50%]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fmt);
    char buf[64];
    int n = wsprintfA(buf, c.fmt, c.value);
    EXPECT_STREQ(buf, c.expected);
    EXPECT_EQ(n, int(std::strlen(c.expected)));
  }
}

TEST(WinFormat, Strings) {
  char buf[128];
  EXPECT_EQ(wsprintfA(buf, "%s %s %s", "Morvit", "1.0", "(c) Morvit"), 21);
  EXPECT_STREQ(buf, "Morvit 1.0 (c) Morvit");
  // Precision cuts before width pads: %5.2s takes "ab" from "abcdef" and then adds three spaces.
  wsprintfA(buf, "[%6s][%-6s][%.3s][%5.2s]", "ab", "ab", "abcdef", "abcdef");
  EXPECT_STREQ(buf, "[    ab][ab    ][abc][   ab]");
  // A null string is replaced by "(null)" first, and the precision then applies to that text,
  // leaving "(n".
  wsprintfA(buf, "%s|%.2s", static_cast<const char*>(nullptr), static_cast<const char*>(nullptr));
  EXPECT_STREQ(buf, "(null)|(n");
  // With a precision the string need not be terminated.
  const char unterminated[3] = {'x', 'y', 'z'};
  // The array holds no NUL, so reading must stop after three characters or it would run past the
  // end.
  wsprintfA(buf, "%.3s!", unterminated);
  EXPECT_STREQ(buf, "xyz!");
  wsprintfA(buf, "%hs", "narrow");
  EXPECT_STREQ(buf, "narrow");
  // Wide strings become Windows Latin bytes, '?' for what has none.
  wsprintfA(buf, "%ls|%.2ls", u"caf\u00e9 \u20ac\u4e00", u"\u00c9t\u00e9");
  EXPECT_STREQ(buf, "caf\xE9 \x80?|\xC9t");
  wsprintfA(buf, "%s", "");
  EXPECT_STREQ(buf, "");
}

TEST(WinFormat, OutputLimitedTo1024Bytes) {
  const std::string big(2000, 'a');
  struct limitcase {
    const char* name;
    std::string fmt;
    bool takesstring;
  };
  // The huge numbers have too many digits even for a 64-bit integer. Parsing must not wrap round
  // to a small value, or the output would fall short of the limit.
  const limitcase cases[] = {
      {"long string", "%s", true},
      {"padded string", "%-1500s", true},
      {"long literal", big, false},
      {"wide field", "%2000d", false},
      {"huge width", "%99999999999999999999d", false},
      {"huge precision", "%.99999999999999999999d", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char buf[1100];
    std::memset(buf, 'x', sizeof buf);
    int n = c.takesstring ? wsprintfA(buf, c.fmt.c_str(), big.c_str())
                          : wsprintfA(buf, c.fmt.c_str(), 7);
    // The limit of 1024 bytes includes the NUL, which leaves 1023 characters.
    EXPECT_EQ(n, 1023);
    EXPECT_EQ(buf[1023], '\0');
    EXPECT_EQ(std::strlen(buf), 1023u);
    for (size_t i = 1024; i < sizeof buf; ++i) ASSERT_EQ(buf[i], 'x') << "overrun at " << i;
  }
  char buf[1100];
  // The limit also holds across several conversions: '1' lands at index 1021 and '|' at 1022, so
  // the 2 is dropped.
  EXPECT_EQ(wsprintfA(buf, "%1022d|%d", 1, 2), 1023);
  EXPECT_EQ(buf[1021], '1');
  EXPECT_EQ(buf[1022], '|');
}

TEST(WinFormat, UnknownConversionsAreCopied) {
  struct copycase {
    const char* fmt;
    const char* expected;
  };
  // None of these takes an argument, so the %d after them gets the 7.
  const copycase cases[] = {
      {"%q%d", "%q7"},       {"%lld%d", "%lld7"}, {"%f%d", "%f7"},
      {"%#x%d", "%#x7"},     {"%*d%d", "%*d7"},   {"%-5z%d", "%-5z7"},
      {"%d%", "7%"},         {"%d%-5", "7%-5"},   {"%d%l", "7%l"},
  };
  // If "%*d" took the 7 as its width, the following %d would have no argument left. A conversion
  // cut off by the end of the format is copied as it stands.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fmt);
    char buf[64];
    int n = wsprintfA(buf, c.fmt, 7);
    EXPECT_STREQ(buf, c.expected);
    EXPECT_EQ(n, int(std::strlen(c.expected)));
  }
}

TEST(WinFormat, NullArguments) {
  char buf[8] = "old";
  // A null format still terminates the buffer, so "old" becomes empty; a null buffer just gives 0.
  EXPECT_EQ(wsprintfA(buf, nullptr), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(wsprintfA(nullptr, "%d", 1), 0);
}

}  // namespace
