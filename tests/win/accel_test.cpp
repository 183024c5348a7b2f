// Tests of accelerator tables: tables loaded from registered resources (one
// per resource, owned by the module), copies of their entries, tables made
// and destroyed with a live count, and the translation of key messages into
// WM_COMMAND for the window by key, message kind and the modifiers held.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "win/winstandin.h"

namespace {

const HINSTANCE kmodule = reinterpret_cast<HINSTANCE>(uintptr_t(0x5B000));

// Builds an accelerator resource.
struct accelbytes {
    std::vector<uint8_t> b;

    accelbytes& word(unsigned w)
    {
        b.push_back(uint8_t(w & 0xFF));
        b.push_back(uint8_t(w >> 8));
        return *this;
    }
    accelbytes& entry(unsigned flags, unsigned key, unsigned cmd) { return word(flags).word(key).word(cmd).word(0); }
};

// The WM_COMMAND messages a window received.
std::vector<WPARAM> commands;

LRESULT recorder(HWND, UINT message, WPARAM wparam, LPARAM)
{
    if (message == WM_COMMAND)
        commands.push_back(wparam);
    return 0;
}

class Accelerators : public ::testing::Test {
protected:
    HWND window = winnewwindow();

    void SetUp() override
    {
        winforgetaccels(kmodule);
        winreleasekeys();
        commands.clear();
        winsetwindowproc(window, recorder);
    }
    void TearDown() override
    {
        winsetwindowproc(window, nullptr);
        winforgetaccels(kmodule);
        winreleasekeys();
        EXPECT_EQ(winliveaccels(), 0);
    }
    static void add(UINT id, const accelbytes& a) { winregisteraccel(kmodule, id, a.b.data(), a.b.size()); }
    static HACCEL load(UINT id) { return LoadAcceleratorsA(kmodule, MAKEINTRESOURCEA(id)); }
};

TEST_F(Accelerators, LoadsOneTablePerResource)
{
    add(7, accelbytes().entry(FALT, '<', 101).entry(FVIRTKEY | FCONTROL, 0x41, 102).entry(0x80 | FALT, '|', 103));
    HACCEL t = load(7);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(load(7), t);  // the module's table, handed out again
    EXPECT_EQ(CopyAcceleratorTableA(t, nullptr, 0), 3);

    ACCEL e[4] = {};
    ASSERT_EQ(CopyAcceleratorTableA(t, e, 4), 3);
    EXPECT_EQ(e[0].fVirt, FALT);
    EXPECT_EQ(e[0].key, '<');
    EXPECT_EQ(e[0].cmd, 101);
    EXPECT_EQ(e[1].fVirt, FVIRTKEY | FCONTROL);
    EXPECT_EQ(e[2].fVirt, FALT);  // the end flag is the resource's, not the entry's
    EXPECT_EQ(e[2].cmd, 103);
    ACCEL one[1] = {};
    EXPECT_EQ(CopyAcceleratorTableA(t, one, 1), 1);
    EXPECT_EQ(one[0].cmd, 101);

    EXPECT_FALSE(DestroyAcceleratorTable(t));  // owned by the module
    EXPECT_EQ(winliveaccels(), 0);
    winforgetaccels(kmodule);
    EXPECT_EQ(CopyAcceleratorTableA(t, nullptr, 0), 0);  // gone with its module
    EXPECT_EQ(load(7), nullptr);
}

TEST_F(Accelerators, RefusesMissingAndMalformedResources)
{
    add(8, accelbytes().entry(FALT, 'a', 1));            // no entry flagged last
    add(9, accelbytes().entry(FALT, 'a', 1).word(0x80));  // the last entry cut short
    for (UINT id : {8u, 9u, 10u, 0u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(load(id), nullptr);
    }
    EXPECT_EQ(LoadAcceleratorsA(kmodule, reinterpret_cast<LPCSTR>(uintptr_t(0x10000))), nullptr);

    // A resource taken away is not found again, though it was loaded before.
    add(11, accelbytes().entry(0x80 | FALT, 'a', 1));
    ASSERT_NE(load(11), nullptr);
    winregisteraccel(kmodule, 11, nullptr, 0);
    EXPECT_EQ(load(11), nullptr);
}

TEST_F(Accelerators, MadeTablesAreCountedUntilDestroyed)
{
    ACCEL e[2] = {{FALT, '=', 5}, {FALT, '>', 6}};
    EXPECT_EQ(CreateAcceleratorTableA(e, 0), nullptr);
    EXPECT_EQ(CreateAcceleratorTableA(nullptr, 2), nullptr);
    HACCEL a = CreateAcceleratorTableA(e, 2);
    HACCEL b = CreateAcceleratorTableA(e, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(winliveaccels(), 2);
    e[0].cmd = 99;  // the table keeps its own copy
    ACCEL out[2] = {};
    ASSERT_EQ(CopyAcceleratorTableA(a, out, 2), 2);
    EXPECT_EQ(out[0].cmd, 5);

    EXPECT_TRUE(DestroyAcceleratorTable(a));
    EXPECT_FALSE(DestroyAcceleratorTable(a));
    EXPECT_EQ(CopyAcceleratorTableA(a, nullptr, 0), 0);
    EXPECT_EQ(TranslateAcceleratorA(window, a, nullptr), 0);
    EXPECT_EQ(winliveaccels(), 1);
    EXPECT_TRUE(DestroyAcceleratorTable(b));
    EXPECT_FALSE(DestroyAcceleratorTable(nullptr));
}

TEST_F(Accelerators, TranslatesMatchingKeyMessages)
{
    ACCEL e[] = {{FALT, '\\', 11}, {0, 'x', 12}, {FVIRTKEY | FCONTROL | FSHIFT, 0x41, 13}};
    HACCEL t = CreateAcceleratorTableA(e, 3);
    ASSERT_NE(t, nullptr);
    struct Case {
        const char* what;
        UINT message;
        WPARAM key;
        std::vector<int> held;
        int command;  // 0: not translated
    };
    const Case cases[] = {
        {"Alt character", WM_SYSCHAR, '\\', {VK_MENU}, 11},
        {"Alt character, right Alt", WM_CHAR, '\\', {VK_RMENU}, 11},
        {"character without its Alt", WM_CHAR, '\\', {}, 0},
        {"plain character", WM_CHAR, 'x', {}, 12},
        {"plain character with Alt", WM_SYSCHAR, 'x', {VK_MENU}, 0},
        {"other character", WM_CHAR, 'y', {}, 0},
        {"character entry on a key-down", WM_KEYDOWN, 'x', {}, 0},
        {"virtual key", WM_KEYDOWN, 0x41, {VK_CONTROL, VK_SHIFT}, 13},
        {"virtual key, one modifier short", WM_KEYDOWN, 0x41, {VK_CONTROL}, 0},
        {"virtual key, one modifier more", WM_SYSKEYDOWN, 0x41, {VK_CONTROL, VK_SHIFT, VK_MENU}, 0},
        {"virtual key on a character message", WM_CHAR, 0x41, {VK_CONTROL, VK_SHIFT}, 0},
        {"key-up", WM_KEYUP, 0x41, {VK_CONTROL, VK_SHIFT}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        winreleasekeys();
        for (int k : c.held)
            winsetkeydown(k, true);
        commands.clear();
        MSG m = {window, c.message, c.key, 1, 0, {0, 0}};
        int answer = TranslateAcceleratorA(window, t, &m);
        EXPECT_EQ(answer != 0, c.command != 0);
        if (c.command != 0) {
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(commands[0], MAKEWPARAM(unsigned(c.command), 1));
        } else {
            EXPECT_TRUE(commands.empty());
        }
        EXPECT_EQ(m.message, c.message);  // the message itself is the caller's
    }
    winreleasekeys();
    MSG m = {window, WM_CHAR, 'x', 1, 0, {0, 0}};
    EXPECT_EQ(TranslateAcceleratorA(nullptr, t, &m), 0);
    EXPECT_EQ(TranslateAcceleratorA(window, nullptr, &m), 0);
    EXPECT_TRUE(commands.empty());
    DestroyAcceleratorTable(t);
}

}  // namespace
