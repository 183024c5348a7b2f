// Tests of private profile strings: values found by section and key (any
// case), blanks and one pair of quotes taken off, the default for anything
// missing, values cut to the buffer, and where a bare file name is looked for.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "win/linkfile.h"
#include "win/winstandin.h"

namespace fs = std::filesystem;

namespace {

// Writes small ini files into a temporary folder that stands in for the Windows folder and reads
// them back with GetPrivateProfileStringA. Most checks go through read, which asks for vo.ini by
// its bare name and so depends on SetUp having set that folder. The cutting and path tests call
// the function directly, since they need their own buffer sizes or file names. TearDown clears the
// folder setting, which belongs to the whole process.
class Ini : public ::testing::Test {
protected:
    testfiles::tempfolder tmp;
    // Must stay declared after tmp, because members are initialised in that order and this one
    // reads tmp's path.
    fs::path folder = tmp.path();

    void SetUp() override
    {
        ASSERT_FALSE(tmp.path().empty());
        winsetwindowsfolder(folder.string());
    }
    void TearDown() override { winsetwindowsfolder(""); }
    void write(const std::string& name, const std::string& text)
    {
        testfiles::writefile(tmp.at(name), text);
    }
    // The value read from vo.ini in the Windows folder, default "dflt".
    std::string read(const char* section, const char* key, const char* def = "dflt")
    {
        // The starting text makes a call that leaves the buffer alone visible: its 9 characters
        // would not match a returned length of 0.
        char buf[64] = "untouched";
        DWORD n = GetPrivateProfileStringA(section, key, def, buf, sizeof buf, "vo.ini");
        EXPECT_EQ(n, std::string(buf).size());
        return buf;
    }
};

TEST_F(Ini, FindsTheKeyOfTheSection)
{
    struct Case { const char* name; const char* file; const char* value; };
    // Blanks come off before quotes, so those inside a quoted value stay. A later block of the
    // same section is searched too, while among equal keys the first one wins.
    const Case cases[] = {
        {"plain", "[Morvit]\nMacKeyShortcuts=0\n", "0"},
        {"any case", "[mORVIT]\nmackeyshortcuts=1\n", "1"},
        {"blanks", "  [ Morvit ]  \n  MacKeyShortcuts  =   12 \t\n", "12"},
        {"crlf", "[Morvit]\r\nMacKeyShortcuts=7\r\n", "7"},
        {"quoted", "[Morvit]\nMacKeyShortcuts=\" a b \"\n", " a b "},
        {"single quotes", "[Morvit]\nMacKeyShortcuts='x'\n", "x"},
        {"unmatched quote kept", "[Morvit]\nMacKeyShortcuts=\"x\n", "\"x"},
        {"empty value", "[Morvit]\nMacKeyShortcuts=\n", ""},
        {"first wins", "[Morvit]\nMacKeyShortcuts=1\nMacKeyShortcuts=2\n", "1"},
        {"after other sections", "[Other]\nMacKeyShortcuts=5\n[Morvit]\nMacKeyShortcuts=6\n", "6"},
        {"section again", "[Morvit]\nA=1\n[Other]\nB=2\n[Morvit]\nMacKeyShortcuts=3\n", "3"},
        {"other section only", "[Other]\nMacKeyShortcuts=5\n", "dflt"},
        {"before any section", "MacKeyShortcuts=5\n[Morvit]\n", "dflt"},
        {"comment", "[Morvit]\n;MacKeyShortcuts=5\n", "dflt"},
        {"line without =", "[Morvit]\nMacKeyShortcuts\n", "dflt"},
        {"longer key", "[Morvit]\nMacKeyShortcutsX=5\n", "dflt"},
        {"no line end", "[Morvit]\nMacKeyShortcuts=9", "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, so the reader must not answer from an earlier case's
        // contents.
        write("vo.ini", c.file);
        EXPECT_EQ(read("Morvit", "MacKeyShortcuts"), c.value);
    }
}

TEST_F(Ini, MissingFileGivesTheDefault)
{
    EXPECT_EQ(read("Morvit", "MacKeyShortcuts"), "dflt");
    EXPECT_EQ(read("Morvit", "MacKeyShortcuts", nullptr), "");
    write("vo.ini", "[Morvit]\nMacKeyShortcuts=0\n");
    // A null section or key lists nothing here.
    EXPECT_EQ(read(nullptr, "MacKeyShortcuts"), "dflt");
    EXPECT_EQ(read("Morvit", nullptr), "dflt");
}

TEST_F(Ini, ValueIsCutToTheBuffer)
{
    write("vo.ini", "[Morvit]\nKey=123456789\n");
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    // A size of 4 leaves room for 3 characters and the NUL, and the answer counts the characters
    // alone. The byte behind them must keep its 'x'.
    EXPECT_EQ(GetPrivateProfileStringA("Morvit", "Key", "", buf, 4, "vo.ini"), 3u);
    EXPECT_STREQ(buf, "123");
    EXPECT_EQ(buf[4], 'x');
    EXPECT_EQ(GetPrivateProfileStringA("Morvit", "Key", "", buf, 1, "vo.ini"), 0u);
    EXPECT_EQ(buf[0], 0);
    // Size 1 just stored a NUL here; the mark is set again to show that size 0 writes nothing at
    // all.
    buf[0] = 'x';
    EXPECT_EQ(GetPrivateProfileStringA("Morvit", "Key", "", buf, 0, "vo.ini"), 0u);
    EXPECT_EQ(buf[0], 'x');
    // The default is cut alike.
    EXPECT_EQ(GetPrivateProfileStringA("Morvit", "None", "abcdef", buf, 3, "vo.ini"), 2u);
    EXPECT_STREQ(buf, "ab");
}

TEST_F(Ini, BareNamesLieInTheWindowsFolderOtherPathsAsGiven)
{
    fs::path elsewhere = folder / "sub";
    fs::create_directory(elsewhere);
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // first read.
    std::ofstream(elsewhere / "other.ini") << "[S]\nK=there\n";
    char buf[32];
    GetPrivateProfileStringA("S", "K", "none", buf, sizeof buf, "other.ini");
    EXPECT_STREQ(buf, "none");
    GetPrivateProfileStringA("S", "K", "none", buf, sizeof buf,
                             (elsewhere / "other.ini").string().c_str());
    EXPECT_STREQ(buf, "there");
}

TEST_F(Ini, DefaultWindowsFolderFollowsTheConfigurationHome)
{
    winsetwindowsfolder("");
    const char* oldxdg = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because the setenv below may make the pointer from getenv invalid.
    std::string saved = oldxdg ? oldxdg : "";
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(winwindowsfolder(), "/somewhere/config/morvit");
    unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    EXPECT_EQ(winwindowsfolder(), std::string(home ? home : "") + "/.config/morvit");
    // If the variable was not set before, the unsetenv above has already restored that state.
    if (oldxdg)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    winsetwindowsfolder(folder.string());
    EXPECT_EQ(winwindowsfolder(), folder.string());
}

} // namespace
