// Tests of the Windows stand-in's file calls: the mapping of Windows-style
// paths onto a root folder and back, file attributes, the module's file
// name with its cut rule, Windows Latin to UTF-16, and the search along the
// current folder and an environment variable's folder list.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "win/linkfile.h"
#include "win/winstandin.h"

using testfiles::writefile;

namespace {

// Checks path mapping, file attributes, the module file name and the environment search against a
// small file tree in a temporary folder. SetUp makes that folder the root that drive C: stands for
// and puts one mixed-case file in it, so a test can name the same file as a Windows path or a
// Linux path. Root, application path, current folder and environment belong to the whole process,
// so TearDown puts each back. The code page test needs no files and stands outside the fixture.
class WinFiles : public ::testing::Test {
protected:
  testfiles::tempfolder tmp;
  std::string oldcwd;

  void SetUp() override {
    ASSERT_FALSE(tmp.path().empty());
    winsetroot(tmp.path());
    writefile(tmp.at("Data/Report.TXT"), "r");
    oldcwd = std::filesystem::current_path().string();
  }
  void TearDown() override {
    std::error_code ec;
    // Leaves the temporary folder before tmp's destructor removes it; otherwise the next SetUp
    // would ask for a current folder that no longer exists. The error_code form keeps a failure
    // from throwing out of TearDown.
    std::filesystem::current_path(oldcwd, ec);
    unsetenv("MORVITTESTPATH");
    winsetroot("/");
    winsetapppath("");
  }
};

TEST_F(WinFiles, PathsMapOntoTheRootAndBack) {
  struct mapcase {
    std::string win;
    std::string linux;  // empty: maps to nothing
  } cases[] = {
      {"C:\\Data\\Report.TXT", tmp.at("Data/Report.TXT")},
      {"c:/data/report.txt", tmp.at("Data/Report.TXT")},
      {"\\DATA\\Report.txt", tmp.at("Data/Report.TXT")},
      {"C:\\Data\\..\\..\\..\\Data\\.\\Report.TXT", tmp.at("Data/Report.TXT")},
      {"C:\\data\\New\\Deeper.txt", tmp.at("Data/New/Deeper.txt")},  // below a missing name: as given
      {"C:\\", tmp.path()},
      {tmp.at("DATA/report.TXT"), tmp.at("Data/Report.TXT")},
      {"/", "/"},
      {"D:\\Data", ""},
      {"\\\\server\\share", ""},
      {"", ""},
  };
  // The row with four ".." steps shows that climbing stops at the root: the surplus steps are
  // dropped and the path still ends at Data/Report.TXT under tmp. A Linux path inside the root
  // gets just its letter case matched to the disk.
  for (const mapcase& c : cases) {
    SCOPED_TRACE(c.win);
    EXPECT_EQ(winlinuxpath(c.win), c.linux);
  }
  EXPECT_EQ(winwindowspath(tmp.at("Data/Report.TXT")), "C:\\Data\\Report.TXT");
  EXPECT_EQ(winwindowspath(tmp.path()), "C:\\");
  EXPECT_EQ(winwindowspath("/usr/lib"), "/usr/lib") << "outside the drive";
  // The sibling's name begins with the root's whole text, so a bare prefix comparison would
  // wrongly place it on the drive; the match has to end at a separator.
  EXPECT_EQ(winwindowspath(tmp.path() + "x/y"), tmp.path() + "x/y") << "a sibling is outside";
  winsetroot("/");
  EXPECT_EQ(winwindowspath("/usr/lib"), "C:\\usr\\lib");
  EXPECT_EQ(winlinuxpath("C:\\"), "/");
  // a relative path is taken from the current folder
  std::filesystem::current_path(tmp.at("Data"));
  EXPECT_EQ(winlinuxpath("report.txt"), tmp.at("Data/Report.TXT"));
  winsetroot("");
  EXPECT_EQ(winroot(), "/");
}

TEST_F(WinFiles, FileAttributesTellFoldersFromFiles) {
  EXPECT_EQ(GetFileAttributesA("C:\\DATA"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA("C:\\data\\report.txt") & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_NE(GetFileAttributesA("C:\\data\\report.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA("C:\\Data\\none.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA("D:\\Data"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA(""), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA(nullptr), INVALID_FILE_ATTRIBUTES);
  // Windows Latin names meet their UTF-8 names on disk
  writefile(tmp.at("Data/Caf\xC3\xA9.txt"), "e");
  // Byte C9 is a capital E acute in Windows Latin, while the disk holds the small one as the UTF-8
  // bytes C3 A9. The lookup thus has to convert the name and ignore case beyond ASCII.
  EXPECT_NE(GetFileAttributesA("C:\\Data\\CAF\xC9.TXT"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(WinFiles, ModuleFileNameIsCutOnlyWithTheCutAnswer) {
  winsetapppath("C:\\App\\host.exe");  // 15 bytes
  char buf[32];
  EXPECT_EQ(GetModuleFileNameA(nullptr, buf, sizeof buf), 15u);
  EXPECT_STREQ(buf, "C:\\App\\host.exe");
  EXPECT_EQ(GetModuleFileNameA(nullptr, buf, 16), 15u);
  // The 15 characters need 16 bytes with the NUL. A size of 15 keeps 14 characters and also
  // returns 15, so a caller detects a cut by comparing the answer with the size it passed.
  EXPECT_EQ(GetModuleFileNameA(nullptr, buf, 15), 15u) << "cut: the size itself";
  EXPECT_STREQ(buf, "C:\\App\\host.ex");
  EXPECT_EQ(GetModuleFileNameA(nullptr, buf, 0), 0u);
  // by default the running executable, as a Windows path
  winsetapppath("");
  // With the root at "/", the executable lies on the drive wherever it was built, so its name must
  // start with "C:\".
  winsetroot("/");
  char own[1024];
  DWORD n = GetModuleFileNameA(nullptr, own, sizeof own);
  ASSERT_GT(n, 3u);
  ASSERT_LT(n, sizeof own);
  EXPECT_EQ(std::string(own, 3), "C:\\");
  EXPECT_EQ(winlinuxpath(own), std::filesystem::canonical("/proc/self/exe").string());
}

TEST(WinCodePage, MultiByteToWideCharIsWindowsLatin) {
  WCHAR out[8] = {};
  // Three bytes and the NUL make 4. Byte 80 is the euro sign in Windows Latin, where plain Latin-1
  // has a control code.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a\x80\xE9", -1, out, 8), 4);
  EXPECT_EQ(out[0], u'a');
  EXPECT_EQ(out[1], u'\u20AC');
  EXPECT_EQ(out[2], u'\u00E9');
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 2, out, 8), 2) << "a count: no NUL";
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", -1, nullptr, 0), 7) << "the size needed";
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", -1, out, 6), 0) << "does not fit";
  EXPECT_EQ(MultiByteToWideChar(65001, 0, "abc", -1, out, 8), 0) << "another code page";
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, out, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, out, 8), 0);
}

TEST_F(WinFiles, SearchEnvLooksInTheCurrentFolderThenTheListInOrder) {
  writefile(tmp.at("Cwd/t.ttx"), "c");
  writefile(tmp.at("One/t.ttx"), "1");
  writefile(tmp.at("Two/t.ttx"), "2");
  writefile(tmp.at("Two/u.ttx"), "2");
  // The list holds an empty entry, a missing folder, a folder with a trailing backslash that must
  // not be doubled, and a Linux path.
  setenv("MORVITTESTPATH", (";C:\\None;c:\\one\\;" + tmp.at("Two")).c_str(), 1);
  char buf[256];
  std::filesystem::current_path(tmp.at("Cwd"));
  EXPECT_EQ(_searchenv_s("t.ttx", "MORVITTESTPATH", buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "C:\\Cwd\\t.ttx");
  // The root folder has no t.ttx of its own, so from here on the list decides, and One comes
  // before Two.
  std::filesystem::current_path(tmp.path());
  EXPECT_EQ(_searchenv_s("T.TTX", "MORVITTESTPATH", buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "c:\\one\\T.TTX") << "the folder as listed";
  EXPECT_EQ(_searchenv_s("u.ttx", "MORVITTESTPATH", buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), tmp.at("Two") + "\\u.ttx");
  EXPECT_EQ(_searchenv_s("v.ttx", "MORVITTESTPATH", buf, sizeof buf), ENOENT);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(_searchenv_s("u.ttx", "MORVITUNSETVAR", buf, sizeof buf), ENOENT);
  // a path that does not fit is never cut
  EXPECT_EQ(_searchenv_s("T.TTX", "MORVITTESTPATH", buf, 12), ERANGE);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(_searchenv_s("T.TTX", "MORVITTESTPATH", buf, 13), 0);
  EXPECT_EQ(_searchenv_s(nullptr, "MORVITTESTPATH", buf, sizeof buf), EINVAL);
  EXPECT_EQ(_searchenv_s("t.ttx", "MORVITTESTPATH", buf, 0), EINVAL);
  EXPECT_EQ(_searchenv_s("", "MORVITTESTPATH", buf, sizeof buf), ENOENT);
}

}  // namespace
