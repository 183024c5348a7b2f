// Tests of LoadStringA over registered string tables and of GetLocaleInfoA's
// separators.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "win/windows.h"
#include "win/winstandin.h"

namespace {

// Checks two lookups that copy text into a caller's buffer and treat a short buffer differently:
// LoadStringA cuts the text to fit, GetLocaleInfoA refuses. Module handles are made up from small
// numbers, module(0x51) being 0x510000, and serve here as keys for the registered string tables.
// Tables and separators outlive a test, so the fixtures forget or reset them in TearDown.
HINSTANCE module(std::uintptr_t n) { return reinterpret_cast<HINSTANCE>(n * 0x10000); }

class WinLoadString : public ::testing::Test {
 protected:
  HINSTANCE plugin = module(0x51), other = module(0x52);
  void SetUp() override {
    // Both modules get an id 16 with different texts, so a lookup in the wrong table would show.
    winregisterstrings(plugin, 16, "vo.ini");
    winregisterstrings(plugin, 21, "MacKeyShortcuts");
    winregisterstrings(other, 16, "elsewhere");
  }
  void TearDown() override {
    winforgetmodule(plugin);
    winforgetmodule(other);
  }
};

TEST_F(WinLoadString, CutToCapacity) {
  struct loadcase {
    int cap, answer;
    const char* text;
  };
  // The capacity includes the NUL but the answer does not: "vo.ini" fits whole in 7, while 6
  // leaves room for "vo.in" and answers 5.
  const loadcase cases[] = {
      {64, 6, "vo.ini"}, {7, 6, "vo.ini"}, {6, 5, "vo.in"}, {2, 1, "v"}, {1, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("cap " + std::to_string(c.cap));
    char buf[80];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(LoadStringA(plugin, 16, buf, c.cap), c.answer);
    EXPECT_STREQ(buf, c.text);
    // The buffer was filled with 'x', so a changed byte from index cap onwards means a write past
    // the capacity.
    for (size_t i = size_t(c.cap); i < sizeof buf; ++i)
      ASSERT_EQ(buf[i], 'x') << "written past the capacity at " << i;
  }
}

TEST_F(WinLoadString, MissingEntryModuleOrCapacity) {
  char buf[16];
  std::strcpy(buf, "old");
  // A missing string still empties the buffer, so "old" must not survive a failed lookup that had
  // room to write.
  EXPECT_EQ(LoadStringA(plugin, 17, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  std::strcpy(buf, "old");
  EXPECT_EQ(LoadStringA(module(0x99), 16, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  std::strcpy(buf, "old");
  EXPECT_EQ(LoadStringA(plugin, 16, buf, 0), 0);
  EXPECT_EQ(LoadStringA(plugin, 16, buf, -5), 0);
  EXPECT_STREQ(buf, "old");  // nothing may be written without room
  EXPECT_EQ(LoadStringA(plugin, 16, nullptr, 10), 0);
}

TEST_F(WinLoadString, ModulesKeepTheirOwnTables) {
  char buf[32];
  EXPECT_EQ(LoadStringA(other, 16, buf, sizeof buf), 9);
  EXPECT_STREQ(buf, "elsewhere");
  EXPECT_EQ(LoadStringA(other, 21, buf, sizeof buf), 0);

  winregisterstrings(plugin, 16, "morvit.ini");  // replaces
  EXPECT_EQ(LoadStringA(plugin, 16, buf, sizeof buf), 10);
  EXPECT_STREQ(buf, "morvit.ini");
  winregisterstrings(plugin, 16, nullptr);  // removes
  EXPECT_EQ(LoadStringA(plugin, 16, buf, sizeof buf), 0);

  // Id 21 was still registered here, so its loss shows that the whole table goes; the other module
  // keeps its own.
  winforgetmodule(plugin);
  EXPECT_EQ(LoadStringA(plugin, 21, buf, sizeof buf), 0);
  EXPECT_EQ(LoadStringA(other, 16, buf, sizeof buf), 9);
}

class WinLocaleInfo : public ::testing::Test {
 protected:
  void TearDown() override { winsetlocaleseparators(nullptr, nullptr); }

  static std::string info(LCTYPE type) {
    char buf[16];
    int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buf, sizeof buf);
    // Returns before buf is read, since a failed call need not have filled it.
    if (n == 0) return "<none>";
    // This count includes the NUL, unlike the one from LoadStringA.
    EXPECT_EQ(size_t(n), std::strlen(buf) + 1);
    return buf;
  }
};

TEST_F(WinLocaleInfo, DefaultsAndOverride) {
  EXPECT_EQ(info(LOCALE_SDECIMAL), ".");
  EXPECT_EQ(info(LOCALE_STHOUSAND), ",");
  winsetlocaleseparators(",", "\xA0");
  EXPECT_EQ(info(LOCALE_SDECIMAL), ",");
  EXPECT_EQ(info(LOCALE_STHOUSAND), "\xA0");
  // Null restores that separator's default and does not keep the earlier ",", so the decimal is
  // "." again.
  winsetlocaleseparators(nullptr, "'");
  EXPECT_EQ(info(LOCALE_SDECIMAL), ".");
  EXPECT_EQ(info(LOCALE_STHOUSAND), "'");
  winsetlocaleseparators(nullptr, nullptr);
  EXPECT_EQ(info(LOCALE_STHOUSAND), ",");
  EXPECT_EQ(info(0x10), "<none>");
  EXPECT_EQ(info(0), "<none>");
}

TEST_F(WinLocaleInfo, BufferSize) {
  winsetlocaleseparators(nullptr, "\xC2\xA0");  // a two-byte separator
  // Size 0 asks for the space needed: two bytes and the NUL make 3. No buffer is required for
  // that.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, nullptr, 0), 3);
  char buf[4] = {'x', 'x', 'x', 'x'};
  // One byte short gives 0, not a shortened separator.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buf, 2), 0);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buf, -1), 0);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, nullptr, 3), 0);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buf, 3), 3);
  EXPECT_STREQ(buf, "\xC2\xA0");
  EXPECT_EQ(buf[3], 'x');
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, nullptr, 0), 2);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x10, nullptr, 0), 0);
}

}  // namespace
