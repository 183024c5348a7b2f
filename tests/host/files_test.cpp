// Tests of the host's file service on real files in a temporary folder:
// reading with the in/out count, length, end of file and position,
// permissions and busy answers, the mapping of Windows-style paths (case,
// Linux absolute paths), filespecs and their objects, opening by name in
// the preferences location, the file search, a project's files, the
// virtual clock, and what a reset closes.

#include <cstring>

#include "host/model/document.h"
#include "host/services/paths.h"
#include "hosttest.h"
#include "win/linkfile.h"
#include "win/winstandin.h"
#include "xtapi/xtfile.h"

using testfiles::writefile;

// Drives the file service tables of faces 8, 7 and 6 against real files in a temporary folder that
// stands for C:\. SetUp leaves one file there, 11 bytes long, and binds the three tables; the
// tests then turn a path into a filespec, the filespec into an open reference or an object, and
// check what comes back. The tables work on the same host state, so an object made through one is
// read through another, and busy answers and clock ticks add up across them. References a test
// leaves open are closed by the reset in the base fixture's TearDown.
class HostFiles : public HostFixture {
protected:
    testfiles::tempfolder tmp;
    xtfilesvc<8> f8{};
    xtfilesvc<7> f7{};
    xtfilesvc<6> f6{};

    void SetUp() override
    {
        // The reset has to come before setroot, because it also forgets the root folder.
        host::reset();
        // A fatal failure here makes the test body be skipped, so no test runs with an empty root.
        ASSERT_FALSE(tmp.path().empty());
        host::setroot(tmp.path());
        writefile(tmp.at("Data/Report.TXT"), "hello world");
        f8 = hosttable<xtfilesvc<8>>(8, xtif_file);
        f7 = hosttable<xtfilesvc<7>>(7, xtif_file);
        f6 = hosttable<xtfilesvc<6>>(6, xtif_file);
    }

    // A full-path filespec (volume 0, folder 0).
    static filespec pathspec(const std::string& path)
    {
        // The filespec starts zeroed and the copy stops one byte short of the field, so the name
        // ends in a NUL even when a long path is cut.
        filespec fs{};
        std::strncpy(fs.name, path.c_str(), sizeof fs.name - 1);
        return fs;
    }

    // Opens through face 8 and hands back the reference. A failed open is recorded with its path
    // but does not stop the test, so later checks on that reference may fail too.
    int16 open(const std::string& path, int32 perm)
    {
        filespec fs = pathspec(path);
        int16 ref = 0;
        EXPECT_EQ(f8.openspec(&fs, perm, &ref), 0) << path;
        return ref;
    }
};

TEST_F(HostFiles, ReadsAtThePositionWithTheCountOfWhatWasRead)
{
    int16 ref = open("C:\\Data\\Report.TXT", fileperm_read);
    char buf[32] = {};
    // The count goes in as the bytes wanted and comes back as the bytes read, so it has to be set
    // again before each read.
    int32 n = 5;
    EXPECT_EQ(f8.read(ref, &n, buf), 0);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    int32 pos = -1;
    EXPECT_EQ(f8.getpos(ref, &pos), 0);
    EXPECT_EQ(pos, 5);
    // the end comes first: the partial count with -39, then nothing more
    n = 10;
    // Five of the 11 bytes are gone, so a request for 10 gets the last 6 and the end-of-file
    // answer together.
    EXPECT_EQ(f8.read(ref, &n, buf), -39);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(std::string(buf, 6), " world");
    n = 4;
    EXPECT_EQ(f8.read(ref, &n, buf), -39);
    EXPECT_EQ(n, 0);
    int32 len = 0;
    EXPECT_EQ(f8.geteof(ref, &len), 0);
    EXPECT_EQ(len, 11);
    // back to the start; beyond the end stops at the end
    EXPECT_EQ(f8.setpos(ref, 6), 0);
    n = 5;
    // From 6, five bytes reach exactly the end at 11. That is a full read and answers 0; -39 needs
    // fewer bytes than were asked for.
    EXPECT_EQ(f8.read(ref, &n, buf), 0);
    EXPECT_EQ(std::string(buf, 5), "world");
    // 12 is one past the length. The call answers -39 but still moves the position, to 11.
    EXPECT_EQ(f8.setpos(ref, 12), -39);
    EXPECT_EQ(f8.getpos(ref, &pos), 0);
    EXPECT_EQ(pos, 11);
    // a bad count or reference reads nothing
    n = -1;
    EXPECT_EQ(f8.read(ref, &n, buf), -36);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(f8.close(ref), 0);
    n = 5;
    // The count is set to 5 again so that the 0 checked below must have been written by the
    // refused read.
    EXPECT_EQ(f8.read(ref, &n, buf), -36);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(f8.close(ref), -36);
}

TEST_F(HostFiles, PermissionsDecideWhatAReferenceMayDo)
{
    char buf[8];
    int16 r = open("C:\\Data\\Report.TXT", fileperm_read);
    // This read reference stays open to the end of the test, which shows that a reader does not
    // keep writers out and lets the new length be seen through it later.
    EXPECT_EQ(f8.seteof(r, 3), -54);
    int16 w = open("C:\\Data\\Report.TXT", fileperm_write);
    int32 n = 2;
    EXPECT_EQ(f8.read(w, &n, buf), -54);
    // a second writer is refused while the first is open; readers are not
    filespec fs = pathspec("C:\\Data\\Report.TXT");
    int16 again = 0;
    // The write reference w is still open, so a second one that may write gets -49 and leaves the
    // caller's reference at 0.
    EXPECT_EQ(f8.openspec(&fs, fileperm_readwrite, &again), -49);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(f8.openspec(&fs, fileperm_read, &again), 0);
    EXPECT_EQ(f8.close(again), 0);
    EXPECT_EQ(f8.close(w), 0);
    int16 rw = open("C:\\Data\\Report.TXT", fileperm_readwrite);
    // The position is put at 8, beyond the new length of 5, so that cutting the file has to pull
    // it back.
    EXPECT_EQ(f8.setpos(rw, 8), 0);
    EXPECT_EQ(f8.seteof(rw, 5), 0);
    int32 len = 0, pos = 0;
    EXPECT_EQ(f8.geteof(rw, &len), 0);
    EXPECT_EQ(len, 5);
    EXPECT_EQ(f8.getpos(rw, &pos), 0);
    EXPECT_EQ(pos, 5) << "the position follows the end back";
    // the read-only reference sees the shorter file
    EXPECT_EQ(f8.geteof(r, &len), 0);
    EXPECT_EQ(len, 5);
    // no such permission, and a folder, are refused
    EXPECT_EQ(f8.openspec(&fs, 4, &again), -37);
    filespec folder = pathspec("C:\\Data");
    EXPECT_EQ(f8.openspec(&folder, fileperm_read, &again), -37);
}

TEST_F(HostFiles, BusyAnswersComeForTheNextOpensOnly)
{
    // The two busy answers are counted for the host, not per table: face 8 uses up the first, face
    // 7 the second, and face 6 gets through.
    host::setfilebusy(-49, 2);
    filespec fs = pathspec("C:\\Data\\Report.TXT");
    int16 ref = 7;
    EXPECT_EQ(f8.openspec(&fs, fileperm_read, &ref), -49);
    EXPECT_EQ(f7.openspec(&fs, fileperm_read, &ref), -49);
    EXPECT_EQ(f6.openspec(&fs, fileperm_read, &ref), 0);
    EXPECT_GT(ref, 0);
    host::setfilebusy(-54, 1);
    // The folder is set so that the second open by name can find the file; the first shows that
    // this way of opening uses up a busy answer as well.
    host::setprefsfolder("C:\\Data");
    EXPECT_EQ(f7.openbyname("report.txt", fileloc_preferences, fileperm_read, &ref), -54);
    EXPECT_EQ(f7.openbyname("report.txt", fileloc_preferences, fileperm_read, &ref), 0);
}

TEST_F(HostFiles, DelayTicksAdvancesAVirtualClockThatResetClears)
{
    // Ticks from the three tables add up on one clock: 30 + 12 = 42. The negative delay changes
    // nothing.
    f8.delayticks(30);
    f6.delayticks(12);
    f7.delayticks(-5);
    EXPECT_EQ(host::ticks(), 42);
    host::reset();
    EXPECT_EQ(host::ticks(), 0);
}

// Where each path lands with C:\ on the temporary folder, and what opening
// it answers.
TEST_F(HostFiles, WindowsPathsMapOntoTheRootIgnoringCase)
{
    // The two names differ in case alone, so this test needs a file system that tells them apart.
    // "Exact.Txt" matches neither exactly and lands on "EXACT.txt", because 'E' (0x45) sorts
    // before 'e' (0x65).
    writefile(tmp.at("Data/exact.txt"), "lower");
    writefile(tmp.at("Data/EXACT.txt"), "upper");
    // One row of the table: the path to open, the answer expected, and the content, which is
    // compared just for rows that answer 0. The row with "x\.." names a folder that was never
    // made, so ".." must drop the part before it without looking on disk.
    struct pathcase {
        std::string path;
        int32 result;
        std::string content; /* the first bytes read */
    } cases[] = {
        {"C:\\Data\\Report.TXT", 0, "hello"},
        {"c:\\DATA\\report.txt", 0, "hello"},
        {"C:/data/REPORT.txt", 0, "hello"},
        {"\\Data\\.\\x\\..\\Report.TXT", 0, "hello"},
        {tmp.at("Data/Report.TXT"), 0, "hello"}, /* the Linux path itself */
        {tmp.at("data/report.txt"), 0, "hello"},
        {"C:\\Data\\exact.txt", 0, "lower"},     /* an exact match wins */
        {"C:\\Data\\EXACT.txt", 0, "upper"},
        {"C:\\Data\\Exact.Txt", 0, "upper"},     /* else the first in byte order */
        {"C:\\Data\\missing.txt", -43, ""},
        {"C:\\Nothing\\Report.TXT", -43, ""},
        {"D:\\Data\\Report.TXT", -43, ""},
        {"\\\\server\\share\\Report.TXT", -43, ""},
        {"C:\\Data\\Re?ort.TXT", -37, ""},
        {"C:\\Data\\Re*", -37, ""},
        {"C:\\Data\\a:b", -37, ""},
    };
    for (const pathcase& c : cases) {
        SCOPED_TRACE(c.path);
        filespec fs = pathspec(c.path);
        int16 ref = 0;
        ASSERT_EQ(f8.openspec(&fs, fileperm_read, &ref), c.result);
        // A refused open gave no reference, so there is nothing to read or close.
        if (c.result != 0)
            continue;
        char buf[5];
        // The contents in the table are five bytes long. The two short files hold exactly that
        // much, so reading them still answers 0 and not -39.
        int32 n = 5;
        EXPECT_EQ(f8.read(ref, &n, buf), 0);
        EXPECT_EQ(std::string(buf, size_t(n)), c.content);
        EXPECT_EQ(f8.close(ref), 0);
    }
}

TEST_F(HostFiles, MakespecNamesFilesByFolderAndName)
{
    filespec byname{};
    // With volume and folder 0 the name is taken as a full path. The result splits it into a
    // volume, a folder id and the bare file name.
    EXPECT_EQ(f8.makespec(0, 0, "c:\\data\\report.txt", &byname), 0);
    EXPECT_EQ(byname.volume, 1);
    EXPECT_STREQ(byname.name, "Report.TXT") << "the name as it is on disk";
    // the same file through its folder, and the folder itself
    filespec again{};
    EXPECT_EQ(f7.makespec(byname.volume, byname.folder, "REPORT.TXT", &again), 0);
    // The whole struct is compared, including the bytes behind the name's NUL, so both ways of
    // naming a file must fill it identically.
    EXPECT_EQ(std::memcmp(&again, &byname, sizeof again), 0);
    filespec folder{};
    // An empty name together with a known folder stands for the folder itself. Without a folder it
    // is refused, as a row of the table below shows.
    EXPECT_EQ(f6.makespec(byname.volume, byname.folder, "", &folder), 0);
    EXPECT_EQ(int32(folder.folder), int32(byname.folder));
    EXPECT_STREQ(folder.name, "");
    // a relative path below the folder; an absolute name ignores it
    writefile(tmp.at("Data/Sub/inner.txt"), "x");
    filespec inner{};
    // The subfolder moves into the folder id: the result holds the id of Sub and just the file
    // name, in its case on disk.
    EXPECT_EQ(f8.makespec(byname.volume, byname.folder, "sub\\INNER.txt", &inner), 0);
    EXPECT_STREQ(inner.name, "inner.txt");
    EXPECT_NE(int32(inner.folder), int32(byname.folder));
    EXPECT_EQ(f8.makespec(1, inner.folder, "C:\\Data\\Report.TXT", &again), 0);
    EXPECT_EQ(int32(again.folder), int32(byname.folder));

    // A row of refused calls. The answer -43 goes with things that cannot be found, -37 with names
    // that are malformed or lead to a folder.
    struct failcase {
        int16 volume;
        int32 folder;
        const char* name;
        int32 result;
    } fails[] = {
        {0, 0, "C:\\Data\\none.txt", -43},
        {1, byname.folder, "none.txt", -43},
        {1, 999999, "Report.TXT", -43},          /* unknown folder */
        {7, byname.folder, "Report.TXT", -43},   /* unknown volume */
        {0, 0, "C:\\Data", -37},                 /* a folder where a file was wanted */
        {1, byname.folder, "Sub", -37},
        {0, 0, "", -37},
        {0, 0, "C:\\Data\\a|b", -37},
        {0, 0, "C:\\Data\\a\"b", -37},
        {0, 0, "C:\\Data\\a\tb", -37},
    };
    for (const failcase& c : fails) {
        SCOPED_TRACE(c.name);
        filespec out{};
        // 77 is a marker: if a failing makespec wrote to its output, the marker would be gone.
        out.volume = 77;
        EXPECT_EQ(f8.makespec(c.volume, c.folder, c.name, &out), c.result);
        EXPECT_EQ(out.volume, 77) << "nothing written";
    }
    // a name field without its NUL is a bad name
    filespec full{};
    std::memset(full.name, 'a', sizeof full.name);
    int16 ref = 0;
    EXPECT_EQ(f8.openspec(&full, fileperm_read, &ref), -37);
}

TEST_F(HostFiles, AnOpenReferenceGivesItsFilespec)
{
    // The file is opened by an upper-case path, yet its filespec must equal the one made from the
    // name in its case on disk.
    int16 ref = open("C:\\DATA\\REPORT.TXT", fileperm_read);
    filespec fromref{}, made{};
    EXPECT_EQ(f8.refspec(ref, &fromref), 0);
    EXPECT_EQ(f8.makespec(0, 0, "C:\\Data\\Report.TXT", &made), 0);
    EXPECT_EQ(std::memcmp(&fromref, &made, sizeof made), 0);
    // This is the one reference open in the test, so the next number belongs to no file.
    EXPECT_EQ(f8.refspec(int16(ref + 1), &fromref), -36);
}

TEST_F(HostFiles, SpecObjectsGiveTheirPathVolumeAndFolder)
{
    filespec fs{};
    ASSERT_EQ(f8.makespec(0, 0, "C:\\data\\report.txt", &fs), 0);
    xtfsobj o = nullptr;
    ASSERT_EQ(f8.newspecobj(&fs, &o), 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(host::livespecobjs(), 1);
    // Faces 8 and 7 return the path as a new string handle, which the caller releases; face 6
    // writes it into a buffer of a given size. The same object is passed to all three.
    for (int face : {8, 7}) {
        SCOPED_TRACE(face);
        xthstr s = nullptr;
        EXPECT_EQ(face == 8 ? f8.objpath(o, &s) : f7.objpath(o, &s), 0);
        EXPECT_EQ(host::hstrtext(s).value_or(u"?"), u"C:\\Data\\Report.TXT");
        host::releasehstr(s);
    }
    char buf[32];
    EXPECT_EQ(f6.objpath(o, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "C:\\Data\\Report.TXT");
    // The path has 18 characters and needs 19 bytes with its NUL. A size of 18 is therefore
    // refused and leaves an empty string, while 19 just fits.
    EXPECT_EQ(f6.objpath(o, buf, 18), -37) << "the path does not fit: nothing";
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(f6.objpath(o, buf, 19), 0);
    int16 vol = 0;
    int32 folder = 0;
    filespec back{};
    EXPECT_EQ(f8.objvolume(o, &vol), 0);
    EXPECT_EQ(f8.objfolder(o, &folder), 0);
    EXPECT_EQ(f8.objspec(o, &back), 0);
    EXPECT_EQ(vol, fs.volume);
    EXPECT_EQ(folder, int32(fs.folder));
    EXPECT_EQ(std::memcmp(&back, &fs, sizeof fs), 0);

    // a folder's object: its path without a separator, the root's with one
    filespec dir{}, root{};
    ASSERT_EQ(f8.makespec(fs.volume, fs.folder, "", &dir), 0);
    // makespec refuses the root's path because it is a folder, so the root's filespec is put
    // together by hand from volume 1 and its folder id.
    ASSERT_EQ(f8.makespec(0, 0, "C:\\", &root), -37);
    root.volume = 1;
    root.folder = host::folderid(tmp.path());
    xtfsobj od = nullptr, oroot = nullptr;
    ASSERT_EQ(f8.newspecobj(&dir, &od), 0);
    ASSERT_EQ(f8.newspecobj(&root, &oroot), 0);
    EXPECT_EQ(f6.objpath(od, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "C:\\Data");
    EXPECT_EQ(f6.objpath(oroot, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "C:\\");

    // an object of a file not made yet, in a folder that exists
    filespec later = fs;
    std::strcpy(later.name, "later.txt");
    xtfsobj ol = nullptr;
    // A new object needs an existing folder but not an existing file; the path "C:\Nothing\x.txt"
    // further down fails for want of the folder.
    EXPECT_EQ(f8.newspecobj(&later, &ol), 0);
    EXPECT_EQ(f6.objpath(ol, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "C:\\Data\\later.txt");
    filespec nowhere = pathspec("C:\\Nothing\\x.txt");
    // The pointer starts as a non-null dummy, so finding it null afterwards proves that the failed
    // call cleared it.
    xtfsobj on = reinterpret_cast<xtfsobj>(1);
    EXPECT_EQ(f8.newspecobj(&nowhere, &on), -43);
    EXPECT_EQ(on, nullptr);

    for (xtfsobj x : {o, od, oroot, ol})
        f8.releasespecobj(x);
    EXPECT_EQ(host::livespecobjs(), 0);
    // An object that has been released is no longer known, and asking for its volume answers -43.
    EXPECT_EQ(f8.objvolume(o, &vol), -43);
}

TEST_F(HostFiles, OpensByNameInThePreferencesFolder)
{
    writefile(tmp.at("Prefs/Morvit.prf"), "prefs");
    // The folder is given as a Linux path in the wrong case, and the file name below differs in
    // case too; both must be matched to what is on disk.
    host::setprefsfolder(tmp.at("prefs"));
    int16 ref = 0;
    xthstr name = host::newhstr(u"morvit.PRF");
    EXPECT_EQ(f8.openbyname(name, fileloc_preferences, fileperm_readwrite, &ref), 0);
    // The name's handle can go as soon as the open returns; the reference is used without it
    // afterwards.
    host::releasehstr(name);
    filespec fs{};
    EXPECT_EQ(f8.refspec(ref, &fs), 0);
    EXPECT_STREQ(fs.name, "Morvit.prf");
    int16 r6 = 0;
    // The face 8 reference to this file is still open for reading and writing, and a reader is let
    // in beside it.
    EXPECT_EQ(f6.openbyname("Morvit.prf", fileloc_preferences, fileperm_read, &r6), 0);
    EXPECT_EQ(f7.openbyname("Morvit.prf", 1, fileperm_read, &r6), -43) << "no such location";
    EXPECT_EQ(f7.openbyname("Other.prf", fileloc_preferences, fileperm_read, &r6), -43);
    // the default folder is C:\Windows
    host::setprefsfolder("");
    writefile(tmp.at("Windows/Morvit.prf"), "");
    EXPECT_EQ(f7.openbyname("Morvit.prf", fileloc_preferences, fileperm_read, &r6), 0);
}

TEST_F(HostFiles, TheFileSearchLooksInItsFoldersInOrder)
{
    writefile(tmp.at("One/pic.tif"), "1");
    writefile(tmp.at("Two/pic.tif"), "2");
    writefile(tmp.at("Two/only.tif"), "2");
    // The folder in this filespec does not exist. The search goes by the last part of the path and
    // ignores its case.
    filespec fs = pathspec("C:\\Gone\\PIC.TIF");
    EXPECT_EQ(f8.findfile(&fs, 0, 0, -1), -43) << "no folders to look in";
    host::setsearchfolders({"C:\\Nothing", "C:\\One", tmp.at("Two")});
    // The missing folder C:\Nothing is passed over, and One comes before Two, so the filespec is
    // rewritten to the copy in One.
    EXPECT_EQ(f8.findfile(&fs, 0, 0, -1), 0);
    filespec one{};
    ASSERT_EQ(f8.makespec(0, 0, "C:\\One\\pic.tif", &one), 0);
    EXPECT_EQ(std::memcmp(&fs, &one, sizeof fs), 0);
    // The one call counted is the test's own makespec above; findfile must not show up in the log
    // under that name.
    EXPECT_EQ(host::callcount(host::group::file, "makespec"), 1) << "the search is no makespec";
    filespec only = pathspec("only.tif");
    EXPECT_EQ(f6.findfile(&only, 0, 0, -1), 0);
    EXPECT_STREQ(only.name, "only.tif");
    filespec none = pathspec("none.tif");
    EXPECT_EQ(f7.findfile(&none, 0, 0, -1), -43);
    EXPECT_STREQ(none.name, "none.tif");
}

TEST_F(HostFiles, AProjectGivesItsTwoFilesAndTheChoice)
{
    host::document& d = host::newdocument();
    writefile(tmp.at("Docs/Brochure.lay"), "doc");
    ASSERT_TRUE(host::setdocfile(d.ref, "C:\\Docs\\brochure.lay", "", 0));
    EXPECT_FALSE(host::setdocfile(d.ref + 100, "x"));
    xtroutine r = nullptr;
    ASSERT_EQ(f6.routine(xtroutine_projfiles, &r), 0);
    // An unknown routine number also clears the pointer, which is why the right one is fetched
    // again below.
    EXPECT_EQ(f6.routine(1234, &r), -43);
    EXPECT_EQ(r, nullptr);
    ASSERT_EQ(f6.routine(xtroutine_projfiles, &r), 0);
    xtprojfilesfn via6 = reinterpret_cast<xtprojfilesfn>(r);
    // Face 6 reaches this function through its routine number and the others through a table
    // member; all three must give the same answers.
    for (xtprojfilesfn fn : {f8.projectfiles, f7.projectfiles, via6}) {
        xtfsobj a = nullptr, b = nullptr;
        int32 which = -1;
        ASSERT_EQ(fn(d.project, &a, &b, &which), 0);
        EXPECT_EQ(which, 0);
        char buf[64];
        EXPECT_EQ(f6.objpath(a, buf, sizeof buf), 0);
        EXPECT_STREQ(buf, "C:\\Docs\\Brochure.lay");
        filespec second{};
        EXPECT_EQ(f8.objspec(b, &second), 0);
        EXPECT_STREQ(second.name, "") << "never saved there: the root folder";
        // Both objects belong to the caller. If a round kept them, the count of live objects at
        // the end of the test would not be 0.
        f8.releasespecobj(a);
        f8.releasespecobj(b);
    }
    xtfsobj a = nullptr, b = nullptr;
    int32 which = 0;
    host::setdocfile(d.ref, "C:\\Docs\\brochure.lay", tmp.at("Docs/Copy.lay"), 1);
    ASSERT_EQ(f8.projectfiles(d.project, &a, &b, &which), 0);
    EXPECT_EQ(which, 1);
    filespec copy{};
    EXPECT_EQ(f8.objspec(b, &copy), 0);
    EXPECT_STREQ(copy.name, "Copy.lay") << "a file not there yet keeps its name";
    f8.releasespecobj(a);
    f8.releasespecobj(b);
    // The document's folder is missing, so the call fails as a whole: the first object comes back
    // null and no object is left alive.
    host::setdocfile(d.ref, "C:\\Nowhere\\x.lay");
    EXPECT_EQ(f8.projectfiles(d.project, &a, &b, &which), -43);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(f8.projectfiles(d.project + 99, &a, &b, &which), -43);
    EXPECT_EQ(host::livespecobjs(), 0);
}

TEST_F(HostFiles, ResetClosesEveryReferenceAndForgetsTheRoot)
{
    int16 a = open("C:\\Data\\Report.TXT", fileperm_read);
    // The second reference is dropped on purpose: the reset has to close files whose reference
    // nobody holds any more.
    open("C:\\Data\\Report.TXT", fileperm_readwrite);
    filespec fs{};
    ASSERT_EQ(f8.makespec(0, 0, "C:\\Data\\Report.TXT", &fs), 0);
    xtfsobj o = nullptr;
    ASSERT_EQ(f8.newspecobj(&fs, &o), 0);
    EXPECT_EQ(host::openfiles(), 2);
    host::reset();
    EXPECT_EQ(host::openfiles(), 0);
    EXPECT_EQ(host::livespecobjs(), 0);
    EXPECT_EQ(winroot(), "/");
    int32 len = 0;
    // The old reference number must not reach a file after the reset.
    EXPECT_EQ(f8.geteof(a, &len), -36);
    EXPECT_EQ(f8.makespec(fs.volume, fs.folder, "Report.TXT", &fs), -43) << "folder ids are gone";
}

// Every entry logs its call; the file group's fault switch fails opens.
TEST_F(HostFiles, FaultSwitchFailsTheNextOpen)
{
    // A count of 0 makes the very next call fail. The switch then goes off by itself, and the
    // failed call is logged like the other, which gives two.
    host::failafter(host::group::file, 0);
    filespec fs = pathspec("C:\\Data\\Report.TXT");
    int16 ref = 0;
    EXPECT_EQ(f8.openspec(&fs, fileperm_read, &ref), xtnomem);
    EXPECT_EQ(f8.openspec(&fs, fileperm_read, &ref), 0);
    EXPECT_EQ(host::callcount(host::group::file, "openspec"), 2);
}
