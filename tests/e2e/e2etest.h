// Fixture of the end-to-end tests: a fresh stand-in host and user interface
// with a Windows folder, preferences folder and clipboard of the test's
// own; scripts run against this build's own export on its own face.
#pragma once

#include <string>
#include <string_view>

#include "foundation/wintest.h"
#include "host/ui/script.h"
#include "shell/shell.h"

class EndToEnd : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        host::ui::reset();
        host::setprefsfolder(winfolder.string());
    }
    void TearDown() override
    {
        if (host::ui::activeface() != 0)
            host::ui::quit();
        host::ui::reset();
        host::reset();
        WinTest::TearDown();
    }
    // Runs the script on this build's face (or another); empty on success.
    static std::string run(std::string_view script, int face = MORVIT_HOST)
    {
        return host::ui::runscript(script, {face, XTActivateCallback});
    }
};
