// Tests of GetAsyncKeyState over the keys the hook says are held: the
// generic Shift, Ctrl and Alt keys count either side's key.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "win/winstandin.h"

namespace {

// Marks keys as held through winsetkeydown and asks GetAsyncKeyState about them, whose top bit,
// 0x8000, means that the key is down now.
bool held(int key)
{
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

TEST(Keys, HeldKeysAndTheirGenericKeys)
{
    struct Case { const char* name; std::initializer_list<int> down; bool shift, ctrl, alt, lshift; };
    // The link runs one way: a held left Shift counts as Shift, but a held generic Shift does not
    // count as the left one.
    const Case cases[] = {
        {"none", {}, false, false, false, false},
        {"shift", {VK_SHIFT}, true, false, false, false},
        {"left shift", {VK_LSHIFT}, true, false, false, true},
        {"right ctrl", {VK_RCONTROL}, false, true, false, false},
        {"left alt and ctrl", {VK_LMENU, VK_CONTROL}, false, true, true, false},
        {"all", {VK_SHIFT, VK_CONTROL, VK_MENU}, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Held keys outlast a case, so each case starts from none; the call at the end clears them
        // for later tests.
        winreleasekeys();
        for (int k : c.down)
            winsetkeydown(k, true);
        EXPECT_EQ(held(VK_SHIFT), c.shift);
        EXPECT_EQ(held(VK_CONTROL), c.ctrl);
        EXPECT_EQ(held(VK_MENU), c.alt);
        EXPECT_EQ(held(VK_LSHIFT), c.lshift);
        EXPECT_FALSE(held('A'));
    }
    winsetkeydown(VK_MENU, true);
    winsetkeydown(VK_MENU, false);
    EXPECT_FALSE(held(VK_MENU));
    winreleasekeys();
}

} // namespace
