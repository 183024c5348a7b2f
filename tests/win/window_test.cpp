// Tests of the windows' enabled state: every window starts enabled,
// EnableWindow answers the state it found, windows keep their own state,
// and the reset of redraw state enables them all again.

#include <gtest/gtest.h>

#include "win/winstandin.h"

namespace {

class Windows : public ::testing::Test {
protected:
    void SetUp() override { winforgetredraws(); }
    void TearDown() override { winforgetredraws(); }
};

}  // namespace

TEST_F(Windows, EnablingIsKeptPerWindowUntilTheReset)
{
    HWND a = winnewwindow();
    HWND b = winnewwindow();
    EXPECT_EQ(IsWindowEnabled(a), 1);
    EXPECT_EQ(IsWindowEnabled(b), 1);
    // the answer is whether the window was disabled before the call
    EXPECT_EQ(EnableWindow(a, 0), 0);
    EXPECT_EQ(EnableWindow(a, 0), 1);
    EXPECT_EQ(IsWindowEnabled(a), 0);
    EXPECT_EQ(IsWindowEnabled(b), 1);
    EXPECT_EQ(EnableWindow(a, 1), 1);
    EXPECT_EQ(EnableWindow(a, 1), 0);
    EXPECT_EQ(IsWindowEnabled(a), 1);
    EXPECT_EQ(EnableWindow(b, 0), 0);
    winforgetredraws();
    EXPECT_EQ(IsWindowEnabled(b), 1);
    EXPECT_EQ(EnableWindow(b, 1), 0);
}

TEST_F(Windows, NoWindowIsNeverEnabled)
{
    HWND none = nullptr;
    HWND made = winnewwindow();
    HWND unmade = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(made) + 400);
    for (HWND w : {none, unmade}) {
        EXPECT_EQ(IsWindowEnabled(w), 0);
        EXPECT_EQ(EnableWindow(w, 0), 0);
        EXPECT_EQ(EnableWindow(w, 1), 0);
        EXPECT_EQ(IsWindowEnabled(w), 0);
    }
}
