// Fixture of the Windows platform services' tests: the plug-in bound to a
// fresh host, the Windows stand-in's clipboard, keys, window redraws and
// display reset, a Windows folder of the test's own, and the host's main
// window as the plug-in's main window.
#pragma once

#include <filesystem>
#include <string>

#include "foundation/winservices.h"
#include "host/host.h"
#include "support/fixture.h"
#include "win/linkfile.h"
#include "win/winstandin.h"

class WinTest : public PluginTest {
protected:
    testfiles::tempfolder tmp;
    std::filesystem::path winfolder;

    void SetUp() override
    {
        PluginTest::SetUp();
        ASSERT_FALSE(tmp.path().empty());
        winfolder = tmp.path();
        winsetwindowsfolder(winfolder.string());
        winclipboardreset();
        winreleasekeys();
        winforgetredraws();
        winsetpalettedisplay(false);
        mainwindow = host::mainwindow();
    }
    void TearDown() override
    {
        winclipboardreset();
        winreleasekeys();
        winsetwindowsfolder("");
        PluginTest::TearDown();
    }
};
