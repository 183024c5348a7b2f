// Tests of resource files on disk: the preferences file opened by name (made
// empty when missing), resources as handles the file owns (getres, addres,
// changedres, writeres, releaseres) on all three faces, the reserror codes,
// files that are no resource file left untouched, writes through a
// temporary file, and file and resource-file references in one space.

#include <dirent.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "hosttest.h"
#include "win/linkfile.h"
#include "xtapi/xtfile.h"
#include "xtapi/xtmemory.h"
#include "xtapi/xtresource.h"

using testfiles::writefile;

// Drives resource files on a real temporary folder and compares what the calls answer with what is
// on disk. A test opens the preferences file, makes it current with useresfile, works on handles
// through getres, addres, changedres, writeres and releaseres, and asks reserror after a step,
// since several of these calls return nothing. Once added or fetched, a handle belongs to the
// file, and closing or releasing disposes of it. The disk is checked independently with
// readresfile, fileat and folderlist, so an answer that merely looks right in memory is not
// enough.
constexpr uint32 kvods = 0x53446F56; // "VoDS"
// The first letter sits in the lowest byte: 0x50 is P, 0x49 I, 0x43 C and 0x54 T.
constexpr uint32 kpict = 0x54434950; // "PICT"

static std::vector<uint8_t> bytesof(const std::string& s)
{
    // Copies by length, so zero bytes inside the text would survive.
    return std::vector<uint8_t>(s.begin(), s.end());
}

static std::string fileat(const std::string& path)
{
    // A file that cannot be opened gives an empty string, the same as an empty file; tests that
    // care about the difference also look at folderlist or readresfile.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder, without "." and "..".
static std::vector<std::string> folderlist(const std::string& path)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list. The order is whatever readdir delivers,
    // so the comparisons here expect one name at most.
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, ".."))
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// Fixture with the three faces of the resource and file services and one memory table. The tables
// start empty and are filled in SetUp, once the host has been reset and pointed at the temporary
// folder.
class ResFiles : public HostFixture {
protected:
    testfiles::tempfolder tmp;
    std::string prefs;  // the preferences file's Linux path
    xtressvc<8> r8{};
    xtressvc<7> r7{};
    xtressvc<6> r6{};
    xtfilesvc<8> f8{};
    xtfilesvc<7> f7{};
    xtfilesvc<6> f6{};
    xtmemsvc mem{};

    void SetUp() override
    {
        host::reset();
        ASSERT_FALSE(tmp.path().empty());
        // The root stands for drive C, so C:\Prefs and tmp.at("Prefs") name the same folder, one
        // for the host and one for the checks on disk.
        host::setroot(tmp.path());
        std::filesystem::create_directories(tmp.at("Prefs"));
        host::setprefsfolder("C:\\Prefs");
        prefs = tmp.at("Prefs/Morvit.prf");
        r8 = hosttable<xtressvc<8>>(8, xtif_resource);
        r7 = hosttable<xtressvc<7>>(7, xtif_resource);
        r6 = hosttable<xtressvc<6>>(6, xtif_resource);
        f8 = hosttable<xtfilesvc<8>>(8, xtif_file);
        f7 = hosttable<xtfilesvc<7>>(7, xtif_file);
        f6 = hosttable<xtfilesvc<6>>(6, xtif_file);
        mem = hosttable<xtmemsvc>(8, xtif_memory);
    }

    // Opens the preferences file through the face's open by name.
    int32 openprefs(int face, int16* ref, int32 perm = fileperm_readwrite)
    {
        *ref = 0;
        // Face 8 takes the name as a string object, which has to be made and released around the
        // call. Faces 7 and 6 take a C string through the same function type, so a single pointer
        // can hold either.
        if (face == 8) {
            xthstr name = host::newhstr(u"Morvit.prf");
            int32 r = f8.openbyname(name, fileloc_preferences, perm, ref);
            host::releasehstr(name);
            return r;
        }
        auto open = face == 7 ? f7.openbyname : f6.openbyname;
        return open("Morvit.prf", fileloc_preferences, perm, ref);
    }

    // A new handle holding the text.
    xthandle handleof(const std::string& text)
    {
        // The handle is the caller's until addres takes it; after a refused addres it still is.
        return host::newhandle(text.data(), int32(text.size()));
    }

    // Replaces a handle's bytes through the memory service, as the plug-in does.
    void fill(xthandle h, const std::string& text)
    {
        ASSERT_EQ(mem.sethandlesize(h, int32(text.size())), 0);
        // The address is asked for after the resize, since changing the size may move the bytes.
        std::memcpy(mem.handleaddr(h), text.data(), text.size());
    }
};

TEST_F(ResFiles, ResourcesSurviveAWriteACloseAndAReopenWithTheirNames)
{
    int16 ref = 0;
    ASSERT_EQ(openprefs(8, &ref), 0);
    ASSERT_GT(ref, 0);
    // The resource calls name no file: getres and addres work on the one made current here.
    // Without this step they would answer -193 instead of -192 for a resource that is missing.
    r8.useresfile(ref);
    EXPECT_EQ(r8.getres(kvods, 20000), 0u);
    EXPECT_EQ(r8.reserror(), -192);

    // Added while still empty and filled afterwards. What gets written is the handle's content at
    // the time of writeres, not at the time of addres.
    xthandle settings = mem.newhandle(0, 1);
    r8.addres(settings, kvods, 20000, "Morvit Settings");
    EXPECT_EQ(r8.reserror(), 0);
    EXPECT_EQ(r8.getres(kvods, 20000), settings) << "the added handle is the resource's";
    fill(settings, std::string("xset\x02\x01", 6));
    r8.changedres(settings);
    EXPECT_EQ(r8.reserror(), 0);
    xthandle pict = handleof("picture");
    r8.addres(pict, kpict, -5, nullptr);
    r8.writeres(settings);
    EXPECT_EQ(r8.reserror(), 0);

    // The whole file was written: both resources, in the order added.
    auto stored = host::readresfile(prefs);
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 2u);
    EXPECT_EQ((*stored)[0].type, kvods);
    EXPECT_EQ((*stored)[0].id, 20000);
    EXPECT_EQ((*stored)[0].name, "Morvit Settings");
    EXPECT_EQ((*stored)[0].bytes, bytesof(std::string("xset\x02\x01", 6)));
    EXPECT_EQ((*stored)[1].type, kpict);
    EXPECT_EQ((*stored)[1].id, -5);
    EXPECT_EQ((*stored)[1].name, "");
    EXPECT_EQ((*stored)[1].bytes, bytesof("picture"));

    // Counted just before the close, so the difference of two is the settings and the picture
    // handle.
    int32_t handles = host::livehandles();
    EXPECT_EQ(f8.close(ref), 0);
    EXPECT_EQ(host::livehandles(), handles - 2) << "the file disposes of its handles";
    EXPECT_EQ(host::curresfile(), 0) << "the closed file is no longer current";

    // Reopened through the other faces, the resources read back.
    for (int face : {7, 6}) {
        SCOPED_TRACE(face);
        ASSERT_EQ(openprefs(face, &ref), 0);
        auto getres = face == 7 ? r7.getres : r6.getres;
        auto reserror = face == 7 ? r7.reserror : r6.reserror;
        (face == 7 ? r7.useresfile : r6.useresfile)(ref);
        xthandle h = getres(kpict, -5);
        EXPECT_EQ(reserror(), 0);
        EXPECT_EQ(host::handlebytes(h), bytesof("picture"));
        EXPECT_EQ(getres(kpict, -5), h) << "the same handle while it is out";
        EXPECT_EQ(getres(kpict, 5), 0u);
        EXPECT_EQ(reserror(), -192);
        // Closed through face 7 even when face 6 opened it, which works because the faces share
        // their file references.
        ASSERT_EQ(f7.close(ref), 0);
    }

    // A file written by the test API opens with its resources; getresource
    // gives copies of them too.
    ASSERT_TRUE(host::writeresfile(prefs, {{kvods, 1, "one", bytesof("1")},
                                           {kvods, 2, std::string(255, 'n'), {}}}));
    ASSERT_EQ(openprefs(6, &ref), 0);
    r6.useresfile(ref);
    EXPECT_EQ(host::handlebytes(r6.getres(kvods, 1)), bytesof("1"));
    xthandle empty = r6.getres(kvods, 2);
    EXPECT_NE(empty, 0u);
    EXPECT_EQ(mem.gethandlesize(empty), 0);
    // Unlike getres, this names the file itself and gives a separate handle that the file does not
    // own.
    xthandle copy = r6.getresource(ref, kvods, 1);
    EXPECT_NE(copy, r6.getres(kvods, 1));
    EXPECT_EQ(host::handlebytes(copy), bytesof("1"));
    EXPECT_FALSE(host::writeresfile(prefs, {{kvods, 1, std::string(256, 'n'), {}}}));
}

TEST_F(ResFiles, AMissingFileIsMadeEmptyOnlyWhenOpenedForReadingAndWriting)
{
    // Only opening for both reading and writing creates a file, and even then the folder has to
    // exist. Other rows must leave the reference 0 and the folder empty.
    struct opencase {
        const char* what;
        std::string folder;
        int32 perm;
        int32 result;
        bool made;
    } cases[] = {
        {"read", "C:\\Prefs", fileperm_read, -43, false},
        {"write", "C:\\Prefs", fileperm_write, -43, false},
        {"missing folder", "C:\\Nowhere", fileperm_readwrite, -43, false},
        {"read and write", "C:\\Prefs", fileperm_readwrite, 0, true},
    };
    for (const opencase& c : cases) {
        SCOPED_TRACE(c.what);
        host::setprefsfolder(c.folder);
        int16 ref = 0;
        EXPECT_EQ(openprefs(8, &ref, c.perm), c.result);
        EXPECT_EQ(host::readresfile(prefs).has_value(), c.made);
        if (!c.made) {
            EXPECT_EQ(ref, 0);
            EXPECT_TRUE(folderlist(tmp.at("Prefs")).empty());
            continue;
        }
        // The new file is not zero bytes long: it holds a valid header with a count of 0. A file
        // with no bytes would count as broken, as the next test shows.
        std::vector<uint8_t> empty = host::resfilebytes({});
        EXPECT_EQ(fileat(prefs), std::string(empty.begin(), empty.end()));
        EXPECT_TRUE(host::readresfile(prefs)->empty());
        EXPECT_EQ(folderlist(tmp.at("Prefs")), std::vector<std::string>{"Morvit.prf"});
        r8.useresfile(ref);
        EXPECT_EQ(r8.getres(kvods, 20000), 0u);
        EXPECT_EQ(r8.reserror(), -192) << "an empty resource file, not a broken one";
        EXPECT_EQ(f8.close(ref), 0);
    }
    // A failed write while making it: the open fails and nothing is left.
    std::remove(prefs.c_str());
    // Arms one write to fail with -36. The temporary file must be gone as well, hence the check
    // that the folder is empty and that no file is left open.
    host::setwritefail(-36, 1);
    int16 ref = 0;
    EXPECT_EQ(openprefs(7, &ref), -36);
    EXPECT_EQ(ref, 0);
    EXPECT_TRUE(folderlist(tmp.at("Prefs")).empty());
    EXPECT_EQ(host::openfiles(), 0);
}

// Files that are no resource file open, answer -193 to every resource call
// while current, and stay byte for byte as they were.
TEST_F(ResFiles, AFileThatIsNoResourceFileIsNeverWritten)
{
    const std::vector<uint8_t> good =
        host::resfilebytes({{kvods, 20000, "Morvit Settings", bytesof("xset")}});
    // Overwrites bytes of a fresh copy at an offset without changing the length, so each case
    // differs from the good file in one place only.
    auto patched = [&](size_t at, std::vector<uint8_t> with) {
        std::vector<uint8_t> b = good;
        std::copy(with.begin(), with.end(), b.begin() + std::ptrdiff_t(at));
        return b;
    };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(n)); };
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    // The function that builds the bytes does not check for repeats, so it can produce a file that
    // the reader must refuse.
    std::vector<uint8_t> twice = host::resfilebytes({{kvods, 1, "", {}}, {kvods, 1, "", {}}});
    // good: magic 0, version 4, count 8, type 12, id 16, name length 20,
    // name 21-35, data length 36, data 40-43
    struct brokencase {
        // The cuts fall one byte short of the 12-byte header, inside the name at 21-35, and
        // halfway through the four data bytes. The huge data length is 0x7FFFFFF0, which would
        // overflow a signed 32-bit sum once the offset 40 is added. A length of 5 is the smallest
        // that runs past the end.
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", bytesof("settings")},
        {"bad magic", patched(0, {'M', 'V', 'R', 'G'})},
        {"wrong version", patched(4, {2, 0, 0, 0})},
        {"header cut", cut(11)},
        {"entry cut in its name", cut(30)},
        {"entry cut in its data", cut(42)},
        {"huge count", patched(8, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"one entry too many", patched(8, {2, 0, 0, 0})},
        {"huge data length", patched(36, {0xF0, 0xFF, 0xFF, 0x7F})},
        {"data past the end", patched(36, {5, 0, 0, 0})},
        {"name past the end", patched(20, {0xFF})},
        {"bytes after the last entry", trailing},
        {"one type and id twice", twice},
    };
    for (const brokencase& c : cases) {
        SCOPED_TRACE(c.what);
        writefile(prefs, std::string(c.bytes.begin(), c.bytes.end()));
        EXPECT_FALSE(host::readresfile(prefs).has_value());
        int16 ref = 0;
        // The open succeeds because the file service can still use the file. Only the resource
        // calls find it unreadable.
        ASSERT_EQ(openprefs(8, &ref), 0) << "it still opens";
        r8.useresfile(ref);
        EXPECT_EQ(r8.getres(kvods, 20000), 0u);
        EXPECT_EQ(r8.reserror(), -193);
        EXPECT_EQ(r8.getresource(ref, kvods, 20000), 0u);
        EXPECT_EQ(r8.reserror(), -193);
        xthandle h = handleof("defaults");
        // The likeliest way to lose a user's file is to add defaults after a failed read and write
        // them, so this sequence is played through and the bytes on disk are compared afterwards.
        r8.addres(h, kvods, 20000, "Morvit Settings");
        EXPECT_EQ(r8.reserror(), -193);
        r8.changedres(h);
        EXPECT_EQ(r8.reserror(), -193);
        r8.writeres(h);
        EXPECT_EQ(r8.reserror(), -193);
        r8.releaseres(h);
        EXPECT_EQ(r8.reserror(), -193);
        // A refused addres takes no ownership, and neither the releaseres above nor the close
        // below may dispose of the handle.
        EXPECT_TRUE(host::handlealive(h)) << "the handle stays the caller's";
        EXPECT_EQ(f8.close(ref), 0);
        EXPECT_EQ(fileat(prefs), std::string(c.bytes.begin(), c.bytes.end()));
        EXPECT_EQ(folderlist(tmp.at("Prefs")), std::vector<std::string>{"Morvit.prf"});
    }
}

TEST_F(ResFiles, AWriteReplacesTheFileAtOnceOrNotAtAll)
{
    ASSERT_TRUE(host::writeresfile(prefs, {{kvods, 20000, "Morvit Settings", bytesof("old")}}));
    const std::string before = fileat(prefs);
    int16 ref = 0;
    ASSERT_EQ(openprefs(8, &ref), 0);
    r8.useresfile(ref);
    // The handle fetched here is the file's own, so fill changes the resource in place. changedres
    // only marks it, and the disk stays as it was until writeres.
    xthandle h = r8.getres(kvods, 20000);
    fill(h, "new settings");
    r8.changedres(h);

    // An injected failure after the temporary file was written.
    host::setwritefail(-36, 1);
    r8.writeres(h);
    EXPECT_EQ(r8.reserror(), -36);
    EXPECT_EQ(fileat(prefs), before);
    EXPECT_EQ(folderlist(tmp.at("Prefs")), std::vector<std::string>{"Morvit.prf"});

    // The change is still pending: the next write takes it.
    r8.writeres(h);
    EXPECT_EQ(r8.reserror(), 0);
    EXPECT_EQ(folderlist(tmp.at("Prefs")), std::vector<std::string>{"Morvit.prf"});
    auto stored = host::readresfile(prefs);
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ((*stored)[0].bytes, bytesof("new settings"));
    EXPECT_EQ((*stored)[0].name, "Morvit Settings");

    // The reference goes on with the new file: it reads the new bytes and
    // still keeps a second writer out.
    std::string now = fileat(prefs);
    int32 len = 0;
    // The write put a new file in place of the old one, so a reference still tied to the old file
    // would report the old length here.
    EXPECT_EQ(f8.geteof(ref, &len), 0);
    EXPECT_EQ(len, int32(now.size()));
    std::string back(now.size(), '\0');
    int32 n = len;
    EXPECT_EQ(f8.setpos(ref, 0), 0);
    EXPECT_EQ(f8.read(ref, &n, back.data()), 0);
    EXPECT_EQ(back, now);
    int16 second = 0;
    // A second open for writing is refused with -49 as long as the first reference is open, even
    // though the file behind it has been replaced.
    EXPECT_EQ(openprefs(7, &second), -49);

    // Nothing changed: writing does not touch the file.
    struct stat st1, st2;
    // A real write swaps in a new file and so changes the inode number. The same number before and
    // after proves that nothing was written, and the armed failure would have shown up as -36.
    ASSERT_EQ(stat(prefs.c_str(), &st1), 0);
    host::setwritefail(-36, 1);
    r8.writeres(h);
    EXPECT_EQ(r8.reserror(), 0);
    ASSERT_EQ(stat(prefs.c_str(), &st2), 0);
    EXPECT_EQ(st1.st_ino, st2.st_ino);
    // The failure armed above was never used up, so it has to be switched off before anything else
    // writes.
    host::setwritefail(0, 0);
    EXPECT_EQ(f8.close(ref), 0);

    // A file opened for reading only is not written.
    ASSERT_EQ(openprefs(6, &ref, fileperm_read), 0);
    r6.useresfile(ref);
    h = r6.getres(kvods, 20000);
    // The bytes in memory may be changed even though the file is open for reading only; it is
    // writeres that refuses, with -54.
    fill(h, "read only");
    r6.changedres(h);
    r6.writeres(h);
    EXPECT_EQ(r6.reserror(), -54);
    EXPECT_EQ(fileat(prefs), now);
    EXPECT_EQ(f6.close(ref), 0);
}

TEST_F(ResFiles, AReleasedResourceComesBackWithItsStoredBytes)
{
    ASSERT_TRUE(host::writeresfile(prefs, {{kvods, 20000, "Morvit Settings", bytesof("stored")}}));
    int16 ref = 0;
    ASSERT_EQ(openprefs(7, &ref), 0);
    r7.useresfile(ref);
    // Taken before the first getres, so that after the release the count has to be back at the
    // same number.
    int32_t handles = host::livehandles();

    // Changed, not written, released: the change is gone.
    xthandle h = r7.getres(kvods, 20000);
    fill(h, "unwritten");
    r7.changedres(h);
    r7.releaseres(h);
    EXPECT_EQ(r7.reserror(), 0);
    EXPECT_FALSE(host::handlealive(h)) << "the file disposes of the handle it owned";
    EXPECT_EQ(host::livehandles(), handles);
    xthandle again = r7.getres(kvods, 20000);
    EXPECT_NE(again, 0u);
    EXPECT_EQ(host::handlebytes(again), bytesof("stored"));

    // Written, then released: the written bytes.
    fill(again, "written");
    r7.changedres(again);
    r7.writeres(again);
    r7.releaseres(again);
    EXPECT_EQ(host::handlebytes(r7.getres(kvods, 20000)), bytesof("written"));

    // Added and released unwritten: never there.
    xthandle added = handleof("added");
    r7.addres(added, kpict, 1, "new");
    // There are no stored bytes to fall back on, so releasing removes the entry itself and not
    // just its handle.
    r7.releaseres(added);
    EXPECT_EQ(r7.getres(kpict, 1), 0u);
    EXPECT_EQ(r7.reserror(), -192);
    r7.releaseres(added);
    EXPECT_EQ(r7.reserror(), -192) << "a released handle is no resource's";

    // A handle disposed of behind the file's back is replaced by a fresh one.
    xthandle out = r7.getres(kvods, 20000);
    // The file still remembers this handle as the resource's, so getres has to notice that it is
    // dead and load the stored bytes again.
    mem.disposehandle(out);
    xthandle fresh = r7.getres(kvods, 20000);
    EXPECT_NE(fresh, out);
    EXPECT_EQ(host::handlebytes(fresh), bytesof("written"));

    // Closing drops what was added and not written.
    xthandle pending = handleof("pending");
    r7.addres(pending, kpict, 2, "pending");
    EXPECT_EQ(f7.close(ref), 0);
    EXPECT_FALSE(host::handlealive(pending));
    auto stored = host::readresfile(prefs);
    ASSERT_TRUE(stored.has_value());
    // Only the settings remain: the picture with id 1 was released and the one with id 2 was
    // dropped by the close, neither of them ever written.
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ((*stored)[0].bytes, bytesof("written"));
}

TEST_F(ResFiles, ResultCodesOfTheCalls)
{
    int16 ref = 0;
    ASSERT_EQ(openprefs(8, &ref), 0);
    r8.useresfile(ref);
    xthandle owned = handleof("owned");
    // From here on the handle is the file's, which is what the row with a resource's handle below
    // depends on.
    r8.addres(owned, kvods, 1, "owned");
    ASSERT_EQ(r8.reserror(), 0);
    xthandle dead = handleof("dead");
    mem.disposehandle(dead);

    struct addcase {
        // The rows run in order against one open file. The accepted 255-byte name takes type kvods
        // with id 2, so rows using that pair for another reason must come before it; after it they
        // would get -194 for being a repeat and prove nothing.
        const char* what;
        xthandle h;
        uint32 type;
        int32 id;
        std::string name;
        int32 result;
    } adds[] = {
        {"no handle", 0, kvods, 2, "", -194},
        {"a disposed handle", dead, kvods, 2, "", -194},
        {"a resource's handle", owned, kvods, 2, "", -194},
        {"a type and id the file has", handleof("x"), kvods, 1, "", -194},
        {"a name of 256 bytes", handleof("x"), kvods, 2, std::string(256, 'n'), -194},
        {"a name of 255 bytes", handleof("x"), kvods, 2, std::string(255, 'n'), 0},
        {"the same id of another type", handleof("x"), kpict, 1, "", 0},
    };
    for (const addcase& c : adds) {
        SCOPED_TRACE(c.what);
        // Type and id identify a resource together, so id 1 is refused for kvods, where it exists,
        // and accepted for kpict.
        r8.addres(c.h, c.type, c.id, c.name.c_str());
        EXPECT_EQ(r8.reserror(), c.result);
    }

    // Handles that are no resource's, with a readable file current.
    xthandle loose = handleof("loose");
    r8.changedres(loose);
    EXPECT_EQ(r8.reserror(), -192);
    r8.writeres(loose);
    EXPECT_EQ(r8.reserror(), -192);
    r8.releaseres(loose);
    EXPECT_EQ(r8.reserror(), -192);
    EXPECT_TRUE(host::handlealive(loose));

    // No such resource file current.
    r8.useresfile(int16(ref + 100));
    EXPECT_EQ(r8.getres(kvods, 1), 0u);
    EXPECT_EQ(r8.reserror(), -193);
    r8.addres(loose, kvods, 9, "");
    EXPECT_EQ(r8.reserror(), -193);
    r8.useresfile(ref);

    // Injected failures: every entry but releaseres answers -108.
    host::clearcalllog();
    struct failcase {
        // The lambdas capture nothing and so convert to plain function pointers; the table and the
        // handle are passed in.
        const char* what;
        void (*call)(const xtressvc<8>&, xthandle);
    } fails[] = {
        {"getres", [](const xtressvc<8>& r, xthandle) { EXPECT_EQ(r.getres(kvods, 1), 0u); }},
        {"addres", [](const xtressvc<8>& r, xthandle h) { r.addres(h, kvods, 9, ""); }},
        {"changedres", [](const xtressvc<8>& r, xthandle h) { r.changedres(h); }},
        {"writeres", [](const xtressvc<8>& r, xthandle h) { r.writeres(h); }},
    };
    for (const failcase& c : fails) {
        SCOPED_TRACE(c.what);
        // With 0 the next call of the group fails. It is armed again for each row, because one
        // failure uses it up.
        host::failafter(host::group::resource, 0);
        // addres needs a handle that belongs to no resource, the other calls one that does.
        // Otherwise they could fail for a reason of their own.
        c.call(r8, c.what == std::string("addres") ? loose : owned);
        EXPECT_EQ(r8.reserror(), -108);
        EXPECT_EQ(host::callcount(host::group::resource, c.what), 1) << "logged";
        // Cleared after each row, so the count of 1 always speaks of a single call.
        host::clearcalllog();
    }
    // The switch is armed but releaseres goes through and does not use it up. It is therefore
    // turned off with -1 below, or the getres after it would answer -108 instead of -192.
    host::failafter(host::group::resource, 0);
    r8.releaseres(owned);
    EXPECT_EQ(r8.reserror(), 0);
    host::failafter(host::group::resource, -1);
    EXPECT_EQ(r8.getres(kvods, 1), 0u) << "released, added and never written";
    EXPECT_EQ(r8.reserror(), -192);
    EXPECT_EQ(f8.close(ref), 0);
}

// Resource files made from tables answer the same calls; writing one
// touches no disk.
TEST_F(ResFiles, ResourceFilesInMemoryTakeResourcesToo)
{
    const unsigned char data[] = {1, 2, 3};
    // Type, id, bytes and length for each resource; an entry of zeros ends the table.
    xtresentry table[] = {{kpict, 7, data, 3}, {0, 0, nullptr, 0}};
    int16 file = 0;
    ASSERT_EQ(r6.addresources(table, &file), 0);
    r6.useresfile(file);
    xthandle h = r6.getres(kpict, 7);
    EXPECT_EQ(host::handlebytes(h), (std::vector<uint8_t>{1, 2, 3}));
    xthandle settings = handleof("xset");
    r6.addres(settings, kvods, 20000, "Morvit Settings");
    r6.changedres(settings);
    r6.writeres(settings);
    EXPECT_EQ(r6.reserror(), 0);
    // With no file on disk the written bytes are kept in memory, so after this release both
    // getresource and getres still find them.
    r6.releaseres(settings);
    EXPECT_EQ(host::handlebytes(r6.getresource(file, kvods, 20000)), bytesof("xset"));
    EXPECT_EQ(host::handlebytes(r6.getres(kvods, 20000)), bytesof("xset"));
    EXPECT_TRUE(folderlist(tmp.at("Prefs")).empty());

    int32_t handles = host::livehandles();
    r6.closeresources(file);
    // The two are the picture handle and the settings handle fetched again by the last getres. The
    // copy from getresource belongs to the caller and stays alive.
    EXPECT_EQ(host::livehandles(), handles - 2) << "the handles it owned";
    EXPECT_EQ(r6.getres(kpict, 7), 0u);
    EXPECT_EQ(r6.reserror(), -193);
}

TEST_F(ResFiles, FilesAndResourceFilesShareOneSpaceOfReferences)
{
    // Four ways to get a reference: a new resource file, one made from an empty table, a plain
    // file and the preferences file. Were two of them equal, closing one could hit the other.
    int16 own = host::newresourcefile();
    int16 table = 0;
    xtresentry none[] = {{0, 0, nullptr, 0}};
    ASSERT_EQ(r8.addresources(none, &table), 0);
    writefile(tmp.at("Data/a.txt"), "a");
    filespec fs{};
    std::strcpy(fs.name, "C:\\Data\\a.txt");
    int16 plain = 0, pref = 0;
    ASSERT_EQ(f8.openspec(&fs, fileperm_read, &plain), 0);
    ASSERT_EQ(openprefs(8, &pref), 0);
    std::vector<int16> refs = {own, table, plain, pref};
    for (size_t i = 0; i < refs.size(); ++i)
        for (size_t j = i + 1; j < refs.size(); ++j)
            EXPECT_NE(refs[i], refs[j]) << i << " and " << j;

    // A file opened by filespec is no resource file; closeresources leaves
    // the preferences file to the file service.
    r8.useresfile(plain);
    EXPECT_EQ(r8.getres(kvods, 1), 0u);
    EXPECT_EQ(r8.reserror(), -193);
    // closeresources is only for files made from tables. Here it must answer -43 and leave the
    // file open, since the file service owns the reference.
    r8.closeresources(pref);
    EXPECT_EQ(r8.reserror(), -43);
    r8.useresfile(pref);
    EXPECT_EQ(r8.getres(kvods, 1), 0u);
    EXPECT_EQ(r8.reserror(), -192) << "still open";
    EXPECT_EQ(f8.close(pref), 0);
    EXPECT_EQ(r8.getres(kvods, 1), 0u);
    EXPECT_EQ(r8.reserror(), -193) << "closing the file closed the resource file";
    EXPECT_EQ(f8.close(plain), 0);
}

// A file of very many resources is read whole, and a type and id that
// stands twice among them is still found (without comparing every pair of
// entries, which would not finish).
TEST_F(ResFiles, AFileOfManyResourcesIsReadWhole)
{
    // Comparing each pair of so many entries would take about 20 billion steps, so a reader that
    // works that way would show up here as a test that hangs.
    constexpr int32 count = 200000;
    std::vector<host::storedresource> many(static_cast<size_t>(count));
    // Ids run downwards from 200000 to 1, so the entries are not sorted by id and the lookup of id
    // 1 below has to reach the very last one.
    for (int32 i = 0; i < count; ++i)
        many[size_t(i)] = {kvods, count - i, "", {}};
    ASSERT_TRUE(host::writeresfile(prefs, many));
    auto stored = host::readresfile(prefs);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->size(), size_t(count));
    int16 ref = 0;
    ASSERT_EQ(openprefs(8, &ref), 0);
    r8.useresfile(ref);
    EXPECT_NE(r8.getres(kvods, 1), 0u);
    EXPECT_EQ(r8.reserror(), 0);

    // The last of them repeating the first still makes the file unreadable.
    many.back().id = count;
    ASSERT_TRUE(host::writeresfile(prefs, many));
    EXPECT_FALSE(host::readresfile(prefs).has_value());
    EXPECT_EQ(f8.close(ref), 0);
}
