// Tests of the alert log behind MessageBoxA, its observer, and the focus
// window and handles.

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "win/windows.h"
#include "win/winstandin.h"

namespace {

class WinMessageBox : public ::testing::Test {
 protected:
  void SetUp() override { winclearalerts(); }
  void TearDown() override {
    // Some observers capture locals of a test body by reference; one left installed would dangle
    // once that test returns.
    winsetalertobserver(nullptr);
    winclearalerts();
    SetFocus(nullptr);
  }
};

TEST_F(WinMessageBox, RecordsEachAlertInOrder) {
  HWND owner = winnewwindow();
  SetFocus(owner);
  EXPECT_EQ(MessageBoxA(GetFocus(), "Caf\xE9 not found", "Morvit Error Alert", MB_ICONERROR | MB_OK),
            IDOK);
  EXPECT_EQ(MessageBoxA(nullptr, "second", "other", MB_OK), IDOK);
  const auto& log = winalerts();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].owner, owner);
  EXPECT_EQ(log[0].caption, "Morvit Error Alert");
  EXPECT_EQ(log[0].text, "Caf\xE9 not found");  // raw bytes, not converted
  // MB_OK is zero, so MB_ICONERROR | MB_OK is recorded as plain MB_ICONERROR.
  EXPECT_EQ(log[0].style, MB_ICONERROR);
  EXPECT_EQ(log[1].owner, nullptr);
  EXPECT_EQ(log[1].text, "second");
  EXPECT_EQ(log[1].caption, "other");
  EXPECT_EQ(log[1].style, MB_OK);
  winclearalerts();
  EXPECT_TRUE(winalerts().empty());
}

TEST_F(WinMessageBox, NullTextsRecordEmpty) {
  EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_ICONERROR), IDOK);
  ASSERT_EQ(winalerts().size(), 1u);
  EXPECT_EQ(winalerts()[0].text, "");
  EXPECT_EQ(winalerts()[0].caption, "");
}

TEST_F(WinMessageBox, ObserverSeesEachAlert) {
  std::vector<std::string> seen;
  size_t logsize = 0;
  winsetalertobserver([&](const winalert& a) {
    seen.push_back(a.caption + ": " + a.text);
    logsize = winalerts().size();  // the log may be read from the observer
  });
  MessageBoxA(nullptr, "one", "A", MB_OK);
  MessageBoxA(nullptr, "two", "B", MB_OK);
  EXPECT_EQ(seen, (std::vector<std::string>{"A: one", "B: two"}));
  EXPECT_EQ(logsize, 2u);
  winsetalertobserver(nullptr);
  MessageBoxA(nullptr, "three", "C", MB_OK);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(winalerts().size(), 3u);
}

TEST_F(WinMessageBox, ObserverMayClearOrThrow) {
  std::string text;
  winsetalertobserver([&](const winalert& a) {
    // Clearing comes before the read on purpose: if the argument were the log's own element,
    // a.text would then be a destroyed string.
    winclearalerts();
    text = a.text;  // still valid after the log is cleared
  });
  EXPECT_EQ(MessageBoxA(nullptr, "kept", "x", MB_OK), IDOK);
  EXPECT_EQ(text, "kept");
  EXPECT_TRUE(winalerts().empty());

  // The exception must stop inside MessageBoxA, with the alert still logged. The log was empty
  // here, so its size becomes 1.
  winsetalertobserver([](const winalert&) { throw std::runtime_error("observer"); });
  EXPECT_EQ(MessageBoxA(nullptr, "thrown", "x", MB_OK), IDOK);
  ASSERT_EQ(winalerts().size(), 1u);
  EXPECT_EQ(winalerts()[0].text, "thrown");
}

TEST(WinWindow, FocusAndHandles) {
  HWND a = winnewwindow(), b = winnewwindow();
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a, b);
  std::set<HWND> handles{a, b};
  for (int i = 0; i < 100; ++i) handles.insert(winnewwindow());
  // A set drops duplicates, so 2 + 100 handles give 102 only if none repeats.
  EXPECT_EQ(handles.size(), 102u);
  EXPECT_EQ(handles.count(nullptr), 0u);

  HWND before = SetFocus(a);
  EXPECT_EQ(GetFocus(), a);
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(SetFocus(nullptr), b);
  EXPECT_EQ(GetFocus(), nullptr);
  SetFocus(before);
}

}  // namespace
