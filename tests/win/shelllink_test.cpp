// Tests of the shortcut object: made by CoCreateInstance, asked for its
// file interface, loading Shell Link files (with and without an item-id
// list), symbolic links and files that are no link, refusing malformed
// link files, and the target path with its buffer rule.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "win/linkfile.h"
#include "win/winstandin.h"

using testfiles::shelllinkbytes;
using testfiles::writefile;

namespace {

// Drives the shortcut object through its COM interfaces against link files written to a temporary
// folder that winsetroot presents as drive C:. The helper target creates an object, loads a path
// through IPersistFile and reads the result through IShellLinkA, reducing the outcome to one
// string that the table tests compare. One table holds links and files that are no links, the
// other holds damaged copies of a good link. The last test calls the interfaces directly to check
// error codes, reference counts and buffer sizes.
class WinShellLink : public ::testing::Test {
protected:
  testfiles::tempfolder tmp;

  void SetUp() override {
    // A fatal failure here keeps the test body from running, so winsetroot never gets an empty
    // path.
    ASSERT_FALSE(tmp.path().empty());
    winsetroot(tmp.path());
    writefile(tmp.at("Pics/photo.tif"), "tif");
  }
  // The root is shared by the whole process, so it must not keep pointing at this test's folder.
  void TearDown() override { winsetroot("/"); }

  // The target the object gives after loading the path; "(no link)" when
  // loading fails, "(no path)" when GetPath gives none.
  static std::string target(const std::string& path) {
    IShellLinkA* link = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    // EXPECT_EQ does not stop the function, and ASSERT_EQ cannot be used where a value is
    // returned, so a null object needs its own exit.
    if (link == nullptr) return "(no object)";
    IPersistFile* file = nullptr;
    EXPECT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    // Widens byte by byte, which is right for ASCII paths only; the paths in these tests are all
    // ASCII.
    std::u16string wide(path.begin(), path.end());
    std::string answer = "(no link)";
    if (file->Load(wide.c_str(), STGM_READ) == S_OK) {
      EXPECT_EQ(link->Resolve(nullptr, SLR_NO_UI | SLR_ANY_MATCH), S_OK);
      char buf[MAX_PATH];
      answer = link->GetPath(buf, MAX_PATH, nullptr, SLGP_UNCPRIORITY) == S_OK ? buf : "(no path)";
    } else {
      EXPECT_EQ(link->Resolve(nullptr, SLR_NO_UI), E_FAIL);
    }
    // Both pointers count on one object: creation gives 1 and QueryInterface makes 2, so the
    // releases must report 1 and then 0.
    EXPECT_EQ(file->Release(), 1u);
    EXPECT_EQ(link->Release(), 0u);
    return answer;
  }
};

TEST_F(WinShellLink, LinksGiveTheirTargetsOtherFilesAreNoLinks) {
  std::string lnk = shelllinkbytes("C:\\Pics\\photo.tif");
  writefile(tmp.at("plain.lnk"), lnk);
  // The 300-byte item-id list pushes the link information further back, so the loader has to skip
  // it by its stored size.
  writefile(tmp.at("idlist.lnk"), shelllinkbytes("C:\\Pics\\photo.tif", 300));
  // Here the target is split into a base path and a suffix, which must be joined to
  // "C:\Pics\photo.tif".
  writefile(tmp.at("suffix.lnk"), shelllinkbytes("C:\\Pics\\", -1, "photo.tif"));
  writefile(tmp.at("notalink.txt"), "just text");
  std::filesystem::create_symlink(tmp.at("Pics/photo.tif"), tmp.at("sym.tif"));
  // A relative symbolic link counts from the folder that holds it, so this one names the same
  // photo as sym.tif.
  std::filesystem::create_symlink("Pics/photo.tif", tmp.at("relsym.tif"));
  // This target lies outside the root and so has no C: spelling; the table expects the plain
  // "/usr".
  std::filesystem::create_symlink("/usr", tmp.at("outside"));
  struct linkcase {
    const char* path;
    std::string target;
  } cases[] = {
      {"C:\\plain.lnk", "C:\\Pics\\photo.tif"},
      {"c:\\PLAIN.LNK", "C:\\Pics\\photo.tif"},
      {"C:\\idlist.lnk", "C:\\Pics\\photo.tif"},
      {"C:\\suffix.lnk", "C:\\Pics\\photo.tif"},
      {"C:\\sym.tif", "C:\\Pics\\photo.tif"},
      {"C:\\relsym.tif", "C:\\Pics\\photo.tif"},
      {"C:\\outside", "/usr"},
      {"C:\\notalink.txt", "(no link)"},
      {"C:\\Pics\\photo.tif", "(no link)"},
      {"C:\\Pics", "(no link)"},
      {"C:\\missing.lnk", "(no link)"},
      {"D:\\plain.lnk", "(no link)"},
  };
  // Lookup ignores case, so c:\PLAIN.LNK finds plain.lnk, while the same name on D: must not reach
  // it.
  for (const linkcase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(target(c.path), c.target);
  }
}

// Every way a link file can be cut or lie about its sizes is "no link".
TEST_F(WinShellLink, MalformedLinkFilesAreNoLinks) {
  std::string good = shelllinkbytes("C:\\Pics\\photo.tif", 4);
  // A 76-byte header, the 2-byte list size and the 4 list bytes put it at offset 82.
  const size_t info = 0x4C + 2 + 4;  // where the link information starts
  // Overwrites bytes in place without changing the length, so the other offsets stay valid and a
  // case differs from the good file in one spot.
  auto with = [&](size_t at, std::string bytes) {
    std::string b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  auto u32 = [](std::uint32_t v) {
    std::string b;
    testfiles::putu32(b, v);
    return b;
  };
  struct badcase {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header cut", good.substr(0, 40)},
      {"header size", with(0, u32(0x4D))},
      {"class", with(4, u32(0x00021402))},
      {"id list past the end", with(0x4C, std::string("\xFF\xFF", 2))},
      {"no link information", with(0x14, u32(0x1))},
      {"information cut", good.substr(0, info + 20)},
      {"information size past the end", with(info, u32(100000))},
      {"information size too small", with(info, u32(8))},
      {"header size past the information", with(info + 4, u32(5000))},
      {"no local base path", with(info + 8, u32(0x2))},
      {"base path offset past the end", with(info + 16, u32(4000))},
      {"base path offset inside the header", with(info + 16, u32(4))},
      {"base path without its NUL", with(good.size() - 6, "xx")},
  };
  for (const badcase& c : cases) {
    SCOPED_TRACE(c.what);
    // The same name is rewritten for each case; target makes a new object every time, so no
    // earlier target can leak into the answer.
    writefile(tmp.at("bad.lnk"), c.bytes);
    EXPECT_EQ(target("C:\\bad.lnk"), "(no link)");
  }
  // The control: these bytes load under the same name, so the refusals above come from the damage
  // and not from the base file.
  writefile(tmp.at("bad.lnk"), good);
  EXPECT_EQ(target("C:\\bad.lnk"), "C:\\Pics\\photo.tif") << "the unchanged file is a link";
}

TEST_F(WinShellLink, ObjectAndInterfaceRules) {
  // Starts non-null so that the check below proves the failing call stored a null.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(IID_IPersistFile, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &out),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, nullptr),
            E_POINTER);
  EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, CLSID_ShellLink, &out),
            E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  IPersistFile* file = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile,
                             reinterpret_cast<void**>(&file)),
            S_OK);
  IShellLinkA* link = nullptr;
  // The object is made as IPersistFile and then asked for IShellLinkA. Both views share one state:
  // what file loads, link reports.
  ASSERT_EQ(file->QueryInterface(IID_IShellLinkA, reinterpret_cast<void**>(&link)), S_OK);
  char buf[MAX_PATH] = "x";
  EXPECT_EQ(link->GetPath(buf, MAX_PATH, nullptr, 0), S_FALSE) << "nothing loaded";
  EXPECT_STREQ(buf, "");
  writefile(tmp.at("a.lnk"), shelllinkbytes("C:\\Pics\\photo.tif"));
  EXPECT_EQ(file->Load(u"C:\\a.lnk", STGM_READ), S_OK);
  // The path is 17 characters long and needs 18 bytes with its NUL. One that does not fit is not
  // cut: the buffer becomes an empty string.
  EXPECT_EQ(link->GetPath(buf, 17, nullptr, 0), S_FALSE) << "17 bytes hold the path, no NUL";
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(link->GetPath(buf, 18, nullptr, 0), S_OK);
  EXPECT_STREQ(buf, "C:\\Pics\\photo.tif");
  EXPECT_EQ(link->GetPath(nullptr, 19, nullptr, 0), E_INVALIDARG);
  // A null name fails, and it also drops the target loaded before, as the next GetPath shows.
  EXPECT_EQ(file->Load(nullptr, STGM_READ), E_POINTER);
  EXPECT_EQ(link->GetPath(buf, MAX_PATH, nullptr, 0), S_FALSE) << "a failed load forgets";
  EXPECT_EQ(link->Release(), 1u);
  EXPECT_EQ(file->Release(), 0u);
}

}  // namespace
