// Files, paths and shortcuts on real files in a temporary folder that the
// drive C: stands for: lookup with the ".lnk" fallback and shortcut resolution
// (Shell Link files and symbolic links), picture-file records, full paths
// and the cut-path failures, the host application folder, the support-file
// search order, whole text files, the document's file and (host 6) the
// cache of documents' filespecs kept by host events.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files.h"
#include "foundation/hosttext.h"
#include "host/host.h"
#include "host/model/document.h"
#include "support/filespecs.h"
#include "support/fixture.h"
#include "support/units.h"
#include "win/linkfile.h"
#include "win/winstandin.h"

using testfiles::shelllinkbytes;
using testfiles::writefile;

namespace {

// Fixture that puts one temporary folder behind drive C: and gives the tests two known files,
// Pics/photo.tif and x.txt, and the folder Pics/Sub. The root, application path, search-path
// variable and working directory are shared by the whole process, so a test that changes them
// relies on SetUp and TearDown to keep the next one independent.
class Files : public PluginTest {
protected:
    testfiles::tempfolder tmp;
    std::string oldcwd;

    void SetUp() override
    {
        PluginTest::SetUp();
        // A fatal failure here ends SetUp before the files are written and oldcwd is read.
        // GoogleTest then skips the test body but still runs TearDown.
        ASSERT_FALSE(tmp.path().empty());
        host::setroot(tmp.path());
        host::setapppath("C:\\App\\host.exe");
        writefile(tmp.at("Pics/photo.tif"), "tif");
        writefile(tmp.at("x.txt"), "x");
        std::filesystem::create_directories(tmp.at("Pics/Sub"));
        oldcwd = std::filesystem::current_path().string();
        // A value inherited from the shell would add folders to the support-file search and change
        // which file the tests find.
        unsetenv(supportpathvar);
    }

    void TearDown() override
    {
        std::error_code ec;
        // Leaves the temporary folder before the member tmp is destroyed, which happens after
        // TearDown. The error_code form does not throw, even when oldcwd is still empty because
        // SetUp stopped early.
        std::filesystem::current_path(oldcwd, ec);
        unsetenv(supportpathvar);
        PluginTest::TearDown();
    }

    // The filespec of a folder (empty name) by the path of a file inside it.
    static filespec folderof(const std::string& filepath)
    {
        filespec fs = madespec(filepath);
        // Volume and folder stay as madespec found them; with the name gone the spec stands for
        // the folder itself. The tests pass these two fields on as the place to search.
        fs.name[0] = '\0';
        return fs;
    }

    static std::string fullpath(const filespec& fs)
    {
        // Room for 255 bytes and the NUL, the limit that the tests of long paths work against. The
        // check below is not fatal, so the buffer is returned even after a failure.
        char path[256];
        EXPECT_EQ(specfullpath(&fs, path), 0);
        return path;
    }

    // The record's path (a picfile handle).
    static std::string recordpath(xthandle pf)
    {
        std::vector<uint8_t> b = host::handlebytes(pf);
        // A record is an 8-byte head followed by a NUL-terminated path, so 9 bytes is the least
        // that can hold even an empty path. The "?" matches none of the names expected by the
        // tests.
        if (b.size() < 9)
            return "?";
        // Copies up to the first NUL, so the record must hold a terminated path; spare bytes after
        // it do not matter.
        return std::string(reinterpret_cast<const char*>(b.data()) + 8);
    }

    // The first bytes of an open reference, and closes it.
    static std::string readref(int16 ref)
    {
        char buf[64];
        // Goes in as the room in buf and comes back as the number of bytes read. The string is
        // built from that count because file contents carry no NUL.
        int32 n = sizeof buf;
        xt.file.read(ref, &n, buf);
        xt.file.close(ref);
        return std::string(buf, size_t(n));
    }
};

TEST(FilePaths, IsAbsolutePath)
{
    struct pathcase {
        const char* path;
        bool absolute;
    } cases[] = {
        {"C:\\a", true},   {"c:/a", true},      {"C:\\", false},   {"C:", false},
        {"C:a", false},    {"C:ab", false},     {"\\a", true},     {"/a", true},
        {"\\\\server", true}, {"\\", true},     {"a\\b", false},   {"", false},
        {"Pics\\x.tif", false}, {"1:\\x", true},
    };
    // After a drive and colon, a separator and at least one more character are needed: "C:\a" is
    // absolute, while "C:\" and "C:ab" are not. A leading slash or backslash is enough, even
    // alone. The character before the colon need not be a letter, as "1:\x" shows.
    for (const pathcase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(isabsolutepath(c.path), c.absolute);
    }
    EXPECT_FALSE(isabsolutepath(nullptr));
}

TEST_F(Files, FindsTheFileElseItsShortcut)
{
    filespec pics = folderof("C:\\Pics\\photo.tif");
    filespec out{};
    // The lookup ignores case and gives back the name as it is spelled on disk.
    EXPECT_EQ(winfindfileorlink(&out, pics.volume, pics.folder, "PHOTO.TIF"), 0);
    EXPECT_STREQ(out.name, "photo.tif");
    writefile(tmp.at("Pics/logo.lnk"), shelllinkbytes("C:\\Pics\\photo.tif"));
    EXPECT_EQ(winfindfileorlink(&out, pics.volume, pics.folder, "logo"), 0);
    EXPECT_STREQ(out.name, "logo.lnk") << "the shortcut file itself";
    // A marker value: if the failing lookup wrote to out, 99 would be gone.
    out.volume = 99;
    EXPECT_EQ(winfindfileorlink(&out, pics.volume, pics.folder, "none"), -43);
    EXPECT_EQ(out.volume, 99) << "untouched when nothing was found";

    // names at the 255-byte limit: ".lnk" must still fit, else not found
    std::string at251(251, 'n');
    writefile(tmp.at(at251 + ".lnk"), shelllinkbytes("C:\\x.txt"));
    filespec root = folderof("C:\\x.txt");
    // 251 + 4 for ".lnk" is 255 bytes and just fits. With 252 the shortcut's name would need 256,
    // so the fallback must answer -43 and leave out alone.
    EXPECT_EQ(winfindfileorlink(&out, root.volume, root.folder, at251.c_str()), 0);
    EXPECT_EQ(std::string(out.name), at251 + ".lnk");
    std::string at252(252, 'n');
    out.volume = 99;
    EXPECT_EQ(winfindfileorlink(&out, root.volume, root.folder, at252.c_str()), -43);
    EXPECT_EQ(out.volume, 99);
}

TEST_F(Files, ResolvesShellLinksAndSymbolicLinksToTheirTargets)
{
    writefile(tmp.at("Pics/short.lnk"), shelllinkbytes("C:\\Pics\\photo.tif", 20));
    writefile(tmp.at("Pics/tofolder.lnk"), shelllinkbytes("C:\\Pics\\Sub"));
    // A Shell Link header takes 76 bytes, so the cut at 90 keeps the header but at most 14 bytes
    // of what follows. The file still ends in ".lnk" and yet must count as an ordinary file.
    writefile(tmp.at("Pics/broken.lnk"), shelllinkbytes("C:\\Pics\\photo.tif").substr(0, 90));
    std::filesystem::create_symlink(tmp.at("Pics/photo.tif"), tmp.at("Pics/sym.tif"));
    struct linkcase {
        const char* path;
        bool resolved;
        bool isfolder;
        int16 result;
        const char* finalname;
    } cases[] = {
        {"C:\\Pics\\short.lnk", true, false, 0, "photo.tif"},
        {"C:\\Pics\\sym.tif", true, false, 0, "photo.tif"},
        {"C:\\Pics\\photo.tif", false, false, 0, "photo.tif"},
        {"C:\\Pics\\broken.lnk", false, false, 0, "broken.lnk"}, /* not a link: itself */
        {"C:\\Pics\\tofolder.lnk", true, true, -37, ""},
    };
    for (const linkcase& c : cases) {
        SCOPED_TRACE(c.path);
        filespec fs = madespec(c.path);
        // Both flags start as the opposite of the expected answer, so a case passes only if
        // winresolvelink writes them, also when nothing was resolved and when it answers -37.
        bool isfolder = !c.isfolder, resolved = !c.resolved;
        EXPECT_EQ(winresolvelink(&fs, &isfolder, &resolved), c.result);
        EXPECT_EQ(resolved, c.resolved);
        EXPECT_EQ(isfolder, c.isfolder);
        // A shortcut to a folder answers -37 with both flags set; what the spec's name holds then
        // is left open.
        if (c.result == 0) {
            EXPECT_STREQ(fs.name, c.finalname);
        }
    }
}

TEST_F(Files, PicfileLocateFollowsShortcutsAndRefusesFolders)
{
    writefile(tmp.at("Pics/logo.lnk"), shelllinkbytes("C:\\Pics\\photo.tif"));
    writefile(tmp.at("Pics/dir.lnk"), shelllinkbytes("C:\\Pics\\Sub"));
    filespec pics = folderof("C:\\Pics\\photo.tif");
    // Eight zero bytes and the literal's own NUL make the smallest record: an empty head and an
    // empty path.
    xthandle pf = host::newhandle("\0\0\0\0\0\0\0\0", 9);
    // only logo.lnk is there: found through it, the target stored
    EXPECT_EQ(picfilelocate(&pics, "logo", pf, false), 1);
    EXPECT_EQ(recordpath(pf), "photo.tif");
    // 8 bytes of head, 9 for "photo.tif" and 1 for its NUL make 18, so the 9-byte record must have
    // grown.
    EXPECT_GE(host::handlebytes(pf).size(), size_t(9 + 9));
#if MORVIT_HOST == 8
    filespec back{};
    EXPECT_EQ(picfilegetspec(pf, &back), 0);
    // Compares the first 6 bytes only, since the names differ: back has the picture's name while
    // pics has an empty one.
    EXPECT_EQ(std::memcmp(&back, &pics, 6), 0) << "volume and folder of Pics";
#endif
    EXPECT_EQ(picfilelocate(&pics, "dir", pf, false), 0) << "a shortcut to a folder";
    EXPECT_EQ(picfilelocate(&pics, "Sub", pf, false), 0) << "a folder";
    EXPECT_EQ(picfilelocate(&pics, "", pf, false), 0);
    EXPECT_EQ(picfilelocate(&pics, "none.tif", pf, false), 0);
    // an absolute name ignores the folder; no folder: the name is a path
    EXPECT_EQ(picfilelocate(&pics, "C:\\x.txt", pf, false), 1);
    EXPECT_EQ(recordpath(pf), "x.txt");
    // The ".lnk" fallback works for a full path too: "C:\Pics\logo" finds logo.lnk, and the record
    // gets the name of its target.
    EXPECT_EQ(picfilelocate(nullptr, "C:\\Pics\\logo", pf, false), 1);
    EXPECT_EQ(recordpath(pf), "photo.tif");
    // the host's file search when asked
    writefile(tmp.at("Elsewhere/lost.tif"), "l");
    host::setsearchfolders({"C:\\Elsewhere"});
    // The last argument switches the host's search on. Without it the file in Elsewhere stays
    // unfound although the search folder is already set.
    EXPECT_EQ(picfilelocate(&pics, "lost.tif", pf, false), 0);
    EXPECT_EQ(picfilelocate(&pics, "lost.tif", pf, true), 1);
    EXPECT_EQ(recordpath(pf), "lost.tif");
    EXPECT_EQ(picfilelocate(&pics, "gone.tif", pf, true), 0);
    xt.mem.disposehandle(pf);
    // Counts the host's file objects still alive; anything but 0 means that a call on the way kept
    // an object without releasing it.
    EXPECT_EQ(host::livespecobjs(), 0);
}

TEST_F(Files, SpecFullPathEndsAFolderWithOneBackslash)
{
    // The path comes back in the case used on disk, not as it was typed.
    EXPECT_EQ(fullpath(madespec("c:\\pics\\PHOTO.tif")), "C:\\Pics\\photo.tif");
    EXPECT_EQ(fullpath(folderof("C:\\Pics\\photo.tif")), "C:\\Pics\\");
    EXPECT_EQ(fullpath(folderof("C:\\x.txt")), "C:\\") << "the root has its backslash already";
#if MORVIT_HOST != 6
    filespec pics = folderof("C:\\Pics\\photo.tif");
    EXPECT_TRUE(specisfolder(&pics));
    filespec photo = madespec("C:\\Pics\\photo.tif");
    EXPECT_FALSE(specisfolder(&photo));
#endif
    char name[256];
    filespec photo2 = madespec("C:\\Pics\\photo.tif");
    specname(&photo2, name);
    EXPECT_STREQ(name, "photo.tif");
    EXPECT_EQ(host::livespecobjs(), 0);
}

// Folders deep enough that the full path passes 255 bytes: a cut path
// would name another file, so the answer is a failure with nothing kept.
TEST_F(Files, APathThatDoesNotFitIsAFailureNotACutPath)
{
    std::string a(100, 'a'), b(100, 'b'), c(100, 'c');
    writefile(tmp.at(a + "/" + b + "/" + c + "/f.txt"), "deep");
    writefile(tmp.at(a + "/" + b + "/g.txt"), "g");
    filespec root = folderof("C:\\x.txt");
    // The deep file is reached in two steps, through the folder of g.txt. The relative paths are
    // then 207 and 106 bytes, where a single one from the root would need 308.
    filespec bfile{};
    ASSERT_EQ(xt.file.makespec(root.volume, root.folder, (a + "\\" + b + "\\g.txt").c_str(), &bfile),
              0);
    filespec deep{};
    ASSERT_EQ(xt.file.makespec(bfile.volume, bfile.folder, (c + "\\f.txt").c_str(), &deep), 0);
    char path[256];
    // Fills the buffer so that the empty string below can only come from specfullpath clearing it.
    // The full path would be 3 + 100 + 1 + 100 + 1 + 100 + 1 + 5 = 311 bytes.
    std::memset(path, 'z', sizeof path);
    EXPECT_EQ(specfullpath(&deep, path), -36);
    EXPECT_STREQ(path, "");
    // 3 + 100 + 1 + 100 + 1 + 46 = 251 bytes; its folder with the backslash fits
    std::string fifty(46, 'd');
    writefile(tmp.at(a + "/" + b + "/" + fifty + "/h.txt"), "h");
    filespec fits{};
    ASSERT_EQ(xt.file.makespec(bfile.volume, bfile.folder, (fifty + "\\h.txt").c_str(), &fits), 0);
    // h.txt served only to get a spec inside the folder; without its name the path asked for is
    // the folder's, 251 bytes and a backslash.
    fits.name[0] = '\0';
    EXPECT_EQ(specfullpath(&fits, path), 0);
    EXPECT_EQ(std::strlen(path), 252u);
    // 254 bytes and its backslash still fit; 255 leave no room for it
    for (size_t extra : {size_t(2), size_t(3), size_t(4)}) {
        std::string longer(46 + extra, 'e');
        writefile(tmp.at(a + "/" + b + "/" + longer + "/h.txt"), "h");
        filespec f{};
        ASSERT_EQ(xt.file.makespec(bfile.volume, bfile.folder, (longer + "\\h.txt").c_str(), &f), 0);
        f.name[0] = '\0';
        SCOPED_TRACE(251 + extra);
        // 251 + extra is the folder's length without the backslash. Extra 3 gives 254, and 255
        // with it, which fills the buffer up to the NUL; extra 4 would give 256 and must fail with
        // an empty path.
        if (251 + extra <= 254) {
            EXPECT_EQ(specfullpath(&f, path), 0);
            EXPECT_EQ(std::strlen(path), 252 + extra);
        } else {
            EXPECT_EQ(specfullpath(&f, path), -36);
            EXPECT_STREQ(path, "");
        }
    }
    EXPECT_EQ(host::livespecobjs(), 0);
}

// The folder is what precedes the file name, ending in a backslash. A bare drive as in
// "C:host.exe" gets one added, and a name without any folder gives an empty string and still
// succeeds. The long path with ".exe" is 257 bytes; it is refused with -1, because a cut path
// cannot be relied on to show the right folder.
TEST_F(Files, HostAppFolderIsTheApplicationsFolder)
{
    struct appcase {
        std::string app;
        int16 result;
        std::string folder;
    } cases[] = {
        {"C:\\App\\host.exe", 0, "C:\\App\\"},
        {"C:host.exe", 0, "C:\\"},
        {"host.exe", 0, ""},
        {"C:\\" + std::string(250, 'p') + ".exe", -1, "untouched"}, /* cut at 255 */
        {"C:\\" + std::string(250, 'p'), 0, "C:\\"},                 /* 253 bytes */
    };
    for (const appcase& c : cases) {
        SCOPED_TRACE(c.app.size());
        host::setapppath(c.app);
        // The preset text shows that the failing case leaves the caller's buffer as it was.
        char buf[256] = "untouched";
        EXPECT_EQ(hostappfolder(buf), c.result);
        EXPECT_EQ(std::string(buf), c.folder);
    }
}

// Copies of table.ttx with different contents lie in each place searched, so the text read tells
// which place won. The test then takes away one winner after another: the given folder, the Plimsy
// folder, the current folder and at last the list.
TEST_F(Files, SupportFilesComeFromPlimsyThenTheCurrentFolderThenTheSearchPath)
{
    writefile(tmp.at("App/Plimsy/table.ttx"), "plimsy");
    writefile(tmp.at("Cwd/table.ttx"), "cwd");
    writefile(tmp.at("One/table.ttx"), "one");
    writefile(tmp.at("Two/table.ttx"), "two");
    writefile(tmp.at("Two/only.ttx"), "two only");
    writefile(tmp.at("Pics/table.ttx"), "pics");
    // Entries are separated by semicolons. The first does not exist and must be skipped, and the
    // last is a real path of the system rather than one on drive C:.
    setenv(supportpathvar, ("C:\\Nothing;C:\\One;" + tmp.at("Two")).c_str(), 1);
    std::filesystem::current_path(tmp.at("Cwd"));
    int16 ref = 0;
    filespec pics = folderof("C:\\Pics\\photo.tif");
    EXPECT_EQ(opensupportfile(&pics, supportfolder, &ref, "table.ttx"), 0);
    EXPECT_EQ(readref(ref), "pics") << "the given folder first";
    EXPECT_EQ(opensupportfile(nullptr, supportfolder, &ref, "TABLE.ttx"), 0);
    EXPECT_EQ(readref(ref), "plimsy") << "before the search path";
    std::filesystem::remove(tmp.at("App/Plimsy/table.ttx"));
    // only.ttx exists in the last list entry alone, so this passes only if the search goes through
    // all earlier places without stopping at a miss.
    EXPECT_EQ(opensupportfile(&pics, supportfolder, &ref, "only.ttx"), 0);
    EXPECT_EQ(readref(ref), "two only");
    EXPECT_EQ(opensupportfile(nullptr, supportfolder, &ref, "table.ttx"), 0);
    EXPECT_EQ(readref(ref), "cwd") << "the current folder before the list";
    // The new current folder holds no table.ttx, which leaves the list to answer. Both One and Two
    // have the file, and One is named first.
    std::filesystem::current_path(tmp.path());
    EXPECT_EQ(opensupportfile(nullptr, supportfolder, &ref, "table.ttx"), 0);
    EXPECT_EQ(readref(ref), "one") << "the list in order";
    EXPECT_EQ(opensupportfile(nullptr, supportfolder, &ref, "missing.ttx"), -43);
    // ref was last set by the successful open above, so the failing call must have cleared it.
    EXPECT_EQ(ref, 0);
    // an empty subfolder means beside the application itself
    writefile(tmp.at("App/beside.ttx"), "beside");
    EXPECT_EQ(opensupportfile(nullptr, "", &ref, "beside.ttx"), 0);
    EXPECT_EQ(readref(ref), "beside");
    // opened for reading only
    EXPECT_EQ(opensupportfile(nullptr, "", &ref, "beside.ttx"), 0);
    EXPECT_EQ(xt.file.seteof(ref, 0), -54);
    xt.file.close(ref);
    EXPECT_EQ(host::openfiles(), 0);
}

// An application folder and name that do not fit 255 bytes are "not
// found" there, and the search goes on.
TEST_F(Files, ASupportPathThatDoesNotFitIsNotFound)
{
    // The application folder takes 3 + 230 + 1 = 234 bytes; "Plimsy\" and the 30-byte name bring
    // it to 271. The file does exist there, so -43 comes from the length and not from a missing
    // file.
    host::setapppath("C:\\" + std::string(230, 'q') + "\\host.exe");
    std::string name(30, 'r');
    writefile(tmp.at(std::string(230, 'q') + "/Plimsy/" + name), "too far");
    writefile(tmp.at("One/" + name), "one");
    int16 ref = 0;
    EXPECT_EQ(opensupportfile(nullptr, supportfolder, &ref, name.c_str()), -43);
    // With the list set, the same call must get past the place that is too long and find the copy
    // in One.
    setenv(supportpathvar, "C:\\One", 1);
    EXPECT_EQ(opensupportfile(nullptr, supportfolder, &ref, name.c_str()), 0);
    EXPECT_EQ(readref(ref), "one");
}

// The capacity is counted in text units and comes back as the number written. Ten units fit a
// capacity of 10; with 9 the first nine are delivered along with -3. Line ends become single CRs,
// so the 6 bytes of lines.txt give 5 units. A missing file answers -1 and leaves the capacity
// unchanged.
TEST_F(Files, ReadFileTextFillsTheCapacityExactlyOrAnswersTooLong)
{
    writefile(tmp.at("Pics/ten.txt"), "0123456789");
    writefile(tmp.at("Pics/lines.txt"), "a\r\nb\nc");
    filespec pics = folderof("C:\\Pics\\photo.tif");
    struct readcase {
        const char* name;
        int32 cap;
        int16 result;
        int32 written;
        std::u16string text;
    } cases[] = {
        {"ten.txt", 10, 0, 10, u"0123456789"},
        {"ten.txt", 11, 0, 10, u"0123456789"},
        {"ten.txt", 9, -3, 9, u"012345678"},
        {"lines.txt", 10, 0, 5, u"a\rb\rc"},
        {"missing.txt", 10, -1, 10, u""},
    };
    for (const readcase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " into " << c.cap);
        // 16 units are more than the largest capacity of 11, so the unit just after the text can
        // be checked for a stray write.
        tstr buf(16, tunit('#'));
        int32 cap = c.cap;
        EXPECT_EQ(readfiletext(&pics, &cap, c.name, buf.data()), c.result);
        EXPECT_EQ(cap, c.written);
        if (c.result == 0 || c.result == -3) {
            EXPECT_EQ(buf.substr(0, size_t(c.written)), T(c.text).substr(0, size_t(c.written)));
            EXPECT_EQ(buf[size_t(c.written)], tunit('#')) << "no NUL written";
        }
    }
    EXPECT_EQ(host::openfiles(), 0);
}

#if MORVIT_HOST == 8
TEST_F(Files, PicfileRecordsFromObjectsAndTheImport)
{
    filespec photo = madespec("C:\\Pics\\photo.tif");
    xtfsobj o = nullptr;
    ASSERT_EQ(xt.file.newspecobj(&photo, &o), 0);
    // Exactly 8 bytes, without the literal's NUL: a head with no path at all, which picfilesetref
    // must enlarge. The 5 in the first byte is there to prove that the head's start survives.
    xthandle pf = host::newhandle("\x05\0\0\0\0\0\0\0", 8);
    EXPECT_EQ(picfilesetref(o, pf), 0);
    EXPECT_EQ(recordpath(pf), "C:\\Pics\\photo.tif");
    std::vector<uint8_t> rec = host::handlebytes(pf);
    EXPECT_EQ(rec[0], 5) << "the import options stay";
    filespec found{};
    EXPECT_EQ(picfilegetspec(pf, &found), 0);
    // Compares the whole struct, so the bytes behind the name's NUL have to agree as well.
    EXPECT_EQ(std::memcmp(&found, &photo, sizeof found), 0);
    xt.file.releasespecobj(o);
    // a path of 260 units or more leaves the old one
    std::string a(100, 'a'), b(100, 'b'), c(60, 'c');
    writefile(tmp.at(a + "/" + b + "/" + c + "/f.txt"), "deep");
    filespec root = folderof("C:\\x.txt");
    filespec mid{};
    // The relative path is 100 + 1 + 100 + 1 + 60 = 262 bytes and is refused, which is why the
    // next lines go through g.txt to reach the folder.
    ASSERT_EQ(xt.file.makespec(root.volume, root.folder, (a + "\\" + b + "\\" + c).c_str(), &mid), -37);
    writefile(tmp.at(a + "/" + b + "/g.txt"), "g");
    ASSERT_EQ(xt.file.makespec(root.volume, root.folder, (a + "\\" + b + "\\g.txt").c_str(), &mid), 0);
    filespec deep{};
    ASSERT_EQ(xt.file.makespec(mid.volume, mid.folder, (c + "\\f.txt").c_str(), &deep), 0);
    ASSERT_EQ(xt.file.newspecobj(&deep, &o), 0);
    // The file's path is 3 + 100 + 1 + 100 + 1 + 60 + 1 + 5 = 271 units. The call still answers 0,
    // so a caller cannot tell from the result that the old path was kept.
    EXPECT_EQ(picfilesetref(o, pf), 0);
    EXPECT_EQ(recordpath(pf), "C:\\Pics\\photo.tif");
    xt.file.releasespecobj(o);
    // a record without a terminated path is refused, never read past
    xthandle bad = host::newhandle("\0\0\0\0\0\0\0\0abc", 11);
    EXPECT_EQ(picfilegetspec(bad, &found), -37);
    // the import: the host's answer, the object released either way
    EXPECT_EQ(picfileimport(pf, 1, 0, 0, 0), -1);
    // The unterminated path gives the same -37 as picfilegetspec, not the -1 seen for the good
    // record.
    EXPECT_EQ(picfileimport(bad, 1, 0, 0, 0), -37);
    xt.mem.disposehandle(pf);
    xt.mem.disposehandle(bad);
    EXPECT_EQ(host::livespecobjs(), 0);
}
#endif

// The need is 8 + name + 1 bytes: 18 for "photo.tif" and 213 for the 204-byte name. Sizes 17 and
// 18 lie on either side of the first limit, and the 300-byte record shows that a larger one is not
// shrunk.
TEST_F(Files, PicfileSetSpecGrowsTheRecordToTheName)
{
    writefile(tmp.at("Pics/" + std::string(200, 'n') + ".tif"), "n");
    struct growcase {
        int32 size;   /* the record's size before */
        std::string name;
        size_t after; /* at least */
    } cases[] = {
        {9, "photo.tif", 18},
        {300, "photo.tif", 300},
        {17, "photo.tif", 18},
        {18, "photo.tif", 18},
        {20, std::string(200, 'n') + ".tif", 213},
    };
    for (const growcase& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> zero(size_t(c.size), 0);
        xthandle pf = host::newhandle(zero.data(), c.size);
        filespec fs = madespec("C:\\Pics\\" + c.name);
        EXPECT_EQ(picfilesetspec(&fs, pf), 0);
        std::vector<uint8_t> rec = host::handlebytes(pf);
        EXPECT_GE(rec.size(), c.after);
        EXPECT_EQ(recordpath(pf), c.name);
        int16 volume = 0;
        // The volume lies at offset 2 of the record; memcpy reads it without asking for alignment.
        std::memcpy(&volume, rec.data() + 2, 2);
        EXPECT_EQ(volume, fs.volume);
        xt.mem.disposehandle(pf);
    }
    xthandle small = host::newhandle("\0\0\0\0\0\0\0\0", 9);
    filespec fs = madespec("C:\\Pics\\photo.tif");
    // Makes the host's memory calls fail from the next one on. The 9-byte record needs 18 bytes,
    // so picfilesetspec has to ask for memory and must pass on -108.
    host::failafter(host::group::memory, 0);
    EXPECT_EQ(picfilesetspec(&fs, small), -108);
    xt.mem.disposehandle(small);
}

#if MORVIT_HOST != 6
TEST_F(Files, TheDocumentsFileIsTheChosenOfTheProjectsTwo)
{
    host::document& d = host::newdocument();
    // Both buffers start non-empty so that the empty strings after the failure show they were
    // cleared.
    char name[256] = "x", path[256] = "x";
    filespec fs{};
    EXPECT_FALSE(docfilespec(0, &fs)) << "never saved: a folder";
    EXPECT_EQ(docnameandfolder(0, name, path), -43);
    EXPECT_STREQ(name, "");
    EXPECT_STREQ(path, "");
    writefile(tmp.at("Docs/Brochure.lay"), "d");
    writefile(tmp.at("Docs/Copy.lay"), "d");
    // The last argument picks which of the two paths is the document's file: 0 the first, 1 the
    // second. Document number 0 in the calls below means the current document.
    host::setdocfile(d.ref, "C:\\docs\\brochure.lay", "C:\\Docs\\Copy.lay", 0);
    EXPECT_TRUE(docfilespec(0, &fs));
    EXPECT_STREQ(fs.name, "Brochure.lay");
    host::setdocfile(d.ref, "C:\\docs\\brochure.lay", "C:\\Docs\\Copy.lay", 1);
    EXPECT_TRUE(docfilespec(d.ref, &fs));
    EXPECT_STREQ(fs.name, "Copy.lay");
    EXPECT_EQ(docnameandfolder(0, name, path), 0);
    EXPECT_STREQ(name, "Copy.lay");
    EXPECT_STREQ(path, "C:\\Docs\\Copy.lay");
    // With no current document, number 0 has nothing to stand for and the lookup fails.
    host::setcurdocument(-1);
    EXPECT_FALSE(docfilespec(0, &fs));
    EXPECT_EQ(host::livespecobjs(), 0);
}
#else
// Starts each test with a freshly initialised cache, since its entries are shared state that would
// otherwise carry over from the test before.
class DocSpecCache : public Files {
protected:
    void SetUp() override
    {
        Files::SetUp();
        docspeccacheinit();
    }
    // Sends event 1003 with an object of the file, then the event.
    static void fileevent(int32 code, xtdocref doc, const std::string& path)
    {
        filespec fs{};
        ASSERT_EQ(xt.file.makespec(0, 0, path.c_str(), &fs), 0);
        xtfsobj o = nullptr;
        ASSERT_EQ(xt.file.newspecobj(&fs, &o), 0);
        xtdocfileevent6 ev{doc, o};
        docspeccacheevent(xtev6_fileobj, &ev);
        // Only the saved event carries the file object itself; for the others the cache must use
        // what it took from the event just before. The object is released after both events, so
        // the cache has to keep a filespec and not the object.
        ev.file = code == xtev6_docsaved ? o : nullptr;
        docspeccacheevent(code, &ev);
        xt.file.releasespecobj(o);
    }
};

TEST_F(DocSpecCache, HostEventsKeepTheDocumentsFile)
{
    writefile(tmp.at("Docs/A.lay"), "a");
    writefile(tmp.at("Docs/B.lay"), "b");
    host::document& a = host::newdocument();
    fileevent(xtev6_docopened, a.ref, "C:\\Docs\\A.lay");
    host::document& b = host::newdocument();
    fileevent(xtev6_docopened, b.ref, "C:\\Docs\\B.lay");
    filespec fs{};
    EXPECT_TRUE(docfilespec(a.ref, &fs));
    EXPECT_STREQ(fs.name, "A.lay");
    EXPECT_TRUE(docfilespec(0, &fs)) << "b is current";
    EXPECT_STREQ(fs.name, "B.lay");
    char name[256], path[256];
    EXPECT_EQ(docnameandfolder(0, name, path), 0);
    EXPECT_STREQ(path, "C:\\Docs\\B.lay");

    // saved: the host's routine gives the document's file (b's second one)
    writefile(tmp.at("Docs/B2.lay"), "b2");
    host::setdocfile(b.ref, "C:\\Docs\\B.lay", "C:\\Docs\\B2.lay", 1);
    // The event carries A.lay while the host reports B2.lay for this document; the differing names
    // show that the host's answer wins over the event's object.
    fileevent(xtev6_docsaved, b.ref, "C:\\Docs\\A.lay");
    EXPECT_TRUE(docfilespec(b.ref, &fs));
    EXPECT_STREQ(fs.name, "B2.lay");

    // front: the current document's entry becomes the last filespec, which
    // the next opened document takes
    host::setcurdocument(a.ref);
    // The event names no document, so the cache has to ask the host which one is current.
    xtdocfileevent6 none{-1, nullptr};
    docspeccacheevent(xtev6_docfront, &none);
    host::document& c = host::newdocument();
    // No file object was announced for c, so the filespec left by the front event, that of a, is
    // what it gets.
    xtdocfileevent6 opened{c.ref, nullptr};
    docspeccacheevent(xtev6_docopened, &opened);
    EXPECT_TRUE(docfilespec(c.ref, &fs));
    EXPECT_STREQ(fs.name, "A.lay");

    // closing: the current document's entry goes, the others stay
    docspeccacheevent(xtev6_docclosing, &none);
    // c was the newest document and therefore current, so the closing event removes its entry
    // although the event carries -1.
    EXPECT_FALSE(docfilespec(c.ref, &fs));
    EXPECT_TRUE(docfilespec(a.ref, &fs));
    EXPECT_TRUE(docfilespec(b.ref, &fs));
    EXPECT_EQ(host::livespecobjs(), 0);
}

TEST_F(DocSpecCache, EntriesGrowByEightAndMoveDownWhenOneGoes)
{
    filespec fs{};
    for (int32 k = 0; k < 20; k++) {
        // Folder 100 + k goes with document 1000 + k, so a later lookup shows whether key and
        // filespec stayed together.
        fs.folder = 100 + k;
        docspeccacheadd(1000 + k, &fs);
    }
    fs.folder = 999;
    docspeccacheadd(1005, &fs); /* present: no second entry */
    EXPECT_EQ(docspeccachefind(1005), 5);
    EXPECT_EQ(docspeccachefind(1019), 19);
    docspeccacheremove(1005);
    // This also proves that the repeated add made no second entry, as one would still be found
    // here.
    EXPECT_EQ(docspeccachefind(1005), -1);
    EXPECT_EQ(docspeccachefind(1019), 18);
    filespec out{};
    EXPECT_TRUE(docspeccacheget(1006, &out));
    // Entry 1006 moved from place 6 to 5, and its filespec must have moved with it.
    EXPECT_EQ(int32(out.folder), 106);
    EXPECT_FALSE(docspeccacheget(1005, &out));
    // 19 entries in room for 24: five more fit, the sixth needs growth
    for (int32 k = 0; k < 5; k++)
        docspeccacheadd(2000 + k, &fs);
    host::failafter(host::group::memory, 0, true);
    docspeccacheadd(3000, &fs);
    EXPECT_EQ(docspeccachefind(3000), -1) << "dropped when the cache cannot grow";
    host::failafter(host::group::memory, -1);
    docspeccacheadd(3001, &fs);
    // Place 24 is the 25th entry: the failed growth left the 24 others and their count intact, and
    // once memory is back the cache grows as usual.
    EXPECT_EQ(docspeccachefind(3001), 24);
}
#endif

}  // namespace
