// Tests of start-up and shut-down of the Windows side: the main window, the
// preferences file (missing is no error), the plug-in's resources under its
// resource file, the resource file made current for the settings, and the
// integer read from the ini file with its default.

#include <fstream>
#include <string>

#include "foundation/messages.h"
#include "resources/resources.h"
#include "wintest.h"

namespace {

class WinServices : public WinTest {
protected:
    int16 resfile = 0;

    void SetUp() override
    {
        WinTest::SetUp();
        resfile = host::newresourcefile();
        host::setprefsfolder(winfolder.string());
    }
    void write(const std::string& name, const std::string& text)
    {
        std::ofstream(winfolder / name, std::ios::binary) << text;
    }
    bool hasresource(int16 file, uint32 type, int32 id)
    {
        xthandle h = xt.res.getresource(file, type, id);
        xt.mem.disposehandle(h);
        return h != 0;
    }
};

TEST_F(WinServices, StartsWithoutAPreferencesFile)
{
    host::setprefsfolder((winfolder / "none").string()); // no folder: the file cannot be made
    mainwindow = nullptr;
    host::clearcalllog();
    ASSERT_EQ(wininit(16, 17, resfile), 1);
    EXPECT_EQ(mainwindow, host::mainwindow());
    EXPECT_NE(mainwindow, nullptr);
    EXPECT_EQ(plugresfile, resfile);
    EXPECT_EQ(host::callcount(host::group::file, "openbyname"), 1);
    EXPECT_EQ(prefsfile, host::curresfile()); // the settings stay in the host's resource file
    EXPECT_EQ(host::openfiles(), 0);
    // The plug-in's resources answer under its resource file, and string
    // lists through its own resources.
    EXPECT_TRUE(hasresource(resfile, restype_menu, 20000));
    EXPECT_TRUE(hasresource(resfile, restype_strq, 21000));
    EXPECT_STREQ(getmsg(strq_runtexts, 1), "true");

    int16 own = ownresfile;
    winterm();
    EXPECT_EQ(host::callcount(host::group::file, "close"), 0);
    EXPECT_EQ(ownresfile, -1);
    EXPECT_FALSE(hasresource(own, restype_strq, 21000));
}

TEST_F(WinServices, OpensAndClosesThePreferencesFile)
{
    write("Morvit.prf", "settings");
    xt.res.useresfile(resfile);
    ASSERT_EQ(wininit(16, 17, resfile), 1);
    EXPECT_GT(prefsfile, 0);
    EXPECT_EQ(host::openfiles(), 1);
    EXPECT_EQ(host::curresfile(), resfile); // restored after the open

    winuseprefsfile(true);
    EXPECT_EQ(host::curresfile(), prefsfile);
    winuseprefsfile(false);
    EXPECT_EQ(host::curresfile(), resfile);

    winterm();
    EXPECT_EQ(host::callcount(host::group::file, "close"), 1);
    EXPECT_EQ(host::openfiles(), 0);
}

TEST_F(WinServices, WithoutPreferencesFileTheResourceFileServesTheSettings)
{
    host::setprefsfolder((winfolder / "none").string());
    xt.res.useresfile(0);
    ASSERT_EQ(wininit(16, 17, resfile), 1);
    ASSERT_EQ(prefsfile, 0);
    winuseprefsfile(true);
    EXPECT_EQ(host::curresfile(), resfile);
    // A preferences file that is the host's current file is not closed.
    winterm();
    EXPECT_EQ(host::callcount(host::group::file, "close"), 0);
}

TEST_F(WinServices, FailsWhenItsResourcesCannotBeOpened)
{
    host::failafter(host::group::resource, 0);
    EXPECT_EQ(wininit(16, 17, resfile), 0);
    host::failafter(host::group::resource, -1);
    EXPECT_EQ(wininit(16, 17, int16(resfile + 50)), 0); // no such resource file to register under
}

TEST_F(WinServices, IniValueWithItsDefault)
{
    ASSERT_EQ(wininit(16, 17, resfile), 1);
    // No ini file at all.
    EXPECT_EQ(wingetinivalue(21, 1), 1);
    EXPECT_EQ(wingetinivalue(21, -3), -3);
    EXPECT_EQ(wingetinivalue(21, INT32_MIN), INT32_MIN);

    struct Case { const char* name; const char* value; int32 result; };
    const Case cases[] = {
        {"zero", "0", 0},
        {"one", "1", 1},
        {"blanks, sign, then other text", "  -12x", -12},
        {"plus", "+7", 7},
        {"tab first", "\t 42", 42},
        {"no digits", "abc", 0},
        {"sign only", "-", 0},
        {"empty", "", 0},
        {"too big", "99999999999999", INT32_MAX},
        {"too small", "-99999999999999", INT32_MIN},
        {"cut to the buffer's 15 bytes", "000000000000000123", 0},
        {"largest", "2147483647", INT32_MAX},
        {"smallest", "-2147483648", INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("vo.ini", std::string("[Morvit]\nMacKeyShortcuts=") + c.value + "\n");
        EXPECT_EQ(wingetinivalue(21, 1), c.result);
    }
    // The section is the application name: another section's key is not read.
    write("vo.ini", "[Other]\nMacKeyShortcuts=0\n");
    EXPECT_EQ(wingetinivalue(21, 1), 1);
    // A key whose name cannot be loaded gives the default.
    write("vo.ini", "[Morvit]\nMacKeyShortcuts=0\n");
    EXPECT_EQ(wingetinivalue(18, 5), 5);
}

} // namespace
