// Fixture of the shell's tests: the plug-in activated by the stand-in host
// through its export (the Windows folder, preferences folder and clipboard
// of the test's own), and quit again after the test; with a helper that
// reads the plug-in's menu back from the menu bar.
#pragma once

#include <string>
#include <vector>

#include "foundation/wintest.h"
#include "host/model/document.h"
#include "host/ui/registry.h"
#include "host/ui/ui.h"
#include "shell/shell.h"

class ShellTest : public WinTest {
protected:
    typedef xtevents<MORVIT_HOST> ev;

    void SetUp() override
    {
        WinTest::SetUp();
        host::setprefsfolder(winfolder.string());
        ASSERT_TRUE(host::ui::activate(MORVIT_HOST, XTActivateCallback));
    }
    void TearDown() override
    {
        if (host::ui::activeface() != 0)
            host::ui::quit();
        host::reset();
        WinTest::TearDown();
    }

    // The plug-in's menu in the bar; a test failure and an empty one when
    // it is not there once.
    static host::ui::menubarmenu ourmenu()
    {
        std::vector<host::ui::menubarmenu> bar = host::ui::menubar();
        EXPECT_EQ(bar.size(), 1u);
        return bar.size() == 1 ? bar[0] : host::ui::menubarmenu{};
    }
};
