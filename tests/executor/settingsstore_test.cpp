// The settings record in storage: the preferences resource of a real
// preferences file on disk and the document's own data. Byte-exact round
// trips, the upgrade and refusals on load, what loading makes of stored
// values in memory, saving only changes, and failures that must leave the
// stored record as it was.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "executor/settingsbytes.h"
#include "executor/settings.h"
#include "foundation/owndata.h"
#include "foundation/wintest.h"
#include "host/model/document.h"

namespace {

bytes defaultsstored()
{
    xset r;
    xsetdefaults(&r);
    return recordbytes(r);
}

// The defaults as loading leaves them in memory.
bytes defaultsinmemory()
{
    bytes b = defaultsstored();
    put32(b, 22, 2048);
    return b;
}

// A version-1 record: offsets 0-53 as now, the old block, leftovers.
bytes v1record(size_t size)
{
    bytes b(102, 0);
    put32(b, 0, 0x74657378);
    b[4] = 1;
    b[5] = 2;
    b[6] = 2;
    b[7] = 2;
    put32(b, 8, 5);
    put32(b, 12, 2);
    put32(b, 22, 8192);
    put16(b, 54, 0x0009);   // header, quotes not doubled
    put16(b, 58, 9);
    put16(b, 60, 29);
    put16(b, 62, 13);
    put16(b, 64, 34);
    put16(b, 66, 32);
    put16(b, 68, 7);
    put16(b, 74, 1);        // Mac Roman
    for (size_t i = 78; i < 102; i++)
        b[i] = 0xCC;
    b.resize(size);
    return b;
}

// The version-1 record above as the loader makes it.
bytes v1upgraded()
{
    bytes b = v1record(102);
    b.resize(96);
    b[4] = 2;
    put16(b, 54, 0x3);
    const int16_t words[] = {9, 29, 13, 34, 32, 7, -1, 0};
    for (size_t i = 0; i < 8; i++)
        put16(b, 56 + 2 * i, uint16_t(words[i]));
    put16(b, 72, 3);
    for (size_t i = 74; i < 96; i++)
        b[i] = 0;
    return b;
}

class SettingsStore : public WinTest {
protected:
    int16 resfile = 0;
    bool started = false;

    void SetUp() override
    {
        WinTest::SetUp();
        resfile = host::newresourcefile();
        host::setprefsfolder(winfolder.string());
        std::memset(&xs, 0xEE, sizeof xs);
    }
    void TearDown() override
    {
        if (started)
            winterm();
        WinTest::TearDown();
    }

    std::string prefspath() const { return (winfolder / "Morvit.prf").string(); }

    // Opens the preferences file as start-up does.
    void start()
    {
        ASSERT_EQ(wininit(16, 17, resfile), 1);
        ASSERT_GT(prefsfile, 0);
        started = true;
    }

    // A preferences file holding the settings resource (and another one).
    void writeprefs(const bytes& record)
    {
        ASSERT_TRUE(host::writeresfile(
            prefspath(), {{xtfourcc("Othr"), 1, "Other", {1, 2, 3}},
                          {prefsrestype, prefsresid, prefsresname, record}}));
    }

    // The settings resource as the file on disk holds it.
    std::optional<host::storedresource> stored() const
    {
        auto file = host::readresfile(prefspath());
        if (!file)
            return std::nullopt;
        for (const host::storedresource& r : *file)
            if (r.type == prefsrestype && r.id == prefsresid)
                return r;
        return std::nullopt;
    }

    bytes filebytes() const
    {
        std::ifstream in(prefspath(), std::ios::binary);
        return bytes(std::istreambuf_iterator<char>(in), {});
    }

    static int32_t writes() { return host::callcount(host::group::resource, "writeres"); }

    // A document holding the record as its own data (none: no data).
    host::document& document(const bytes* record)
    {
        host::document& d = host::newdocument();
        if (record != nullptr)
            host::setholderdata(d.holder, settingsdataid, *record);
        return d;
    }

    static bytes docrecord(const host::document& d)
    {
        const bytes* b = host::holderdata(d.holder, settingsdataid);
        return b ? *b : bytes();
    }
};

TEST_F(SettingsStore, FreshPreferencesFileGetsTheDefaults)
{
    start();
    ASSERT_TRUE(prefsload());
    EXPECT_EQ(recordbytes(xs), defaultsinmemory()) << "0 on disk, 2048 in memory";
    auto r = stored();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->name, "Morvit Settings");
    EXPECT_EQ(r->bytes, defaultsstored());
    EXPECT_EQ(writes(), 1);

    // Loading again reads what is there and writes nothing.
    std::memset(&xs, 0, sizeof xs);
    ASSERT_TRUE(prefsload());
    EXPECT_EQ(recordbytes(xs), defaultsinmemory());
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(host::livehandles(), 0);
}

TEST_F(SettingsStore, EachPresetRoundTripsThroughThePreferencesFile)
{
    start();
    ASSERT_TRUE(prefsload());
    for (int32 preset = 1; preset <= 5; preset++) {
        SCOPED_TRACE("preset " + std::to_string(preset));
        xsetdefaults(&xs);
        xs.maxvarlen = 4096;
        xs.format.flags = dfflag_foxpro;
        xs.format.fieldsep = 124;  // what the custom preset keeps
        setdelimpreset(&xs.format, preset);
        xs.byteorder = 0;          // saving records this platform
        xset want = xs;
        want.byteorder = byteorder_here;
        ASSERT_TRUE(prefssave());
        auto r = stored();
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->bytes, recordbytes(want));
        std::memset(&xs, 0, sizeof xs);
        ASSERT_TRUE(prefsload());
        EXPECT_EQ(recordbytes(xs), recordbytes(want));
    }
    EXPECT_EQ(host::livehandles(), 0);
}

TEST_F(SettingsStore, VersionOneRecordIsUpgradedOnLoadOnlyWhenWhole)
{
    // 102 bytes: loaded upgraded; the file keeps the old record until saved.
    writeprefs(v1record(102));
    start();
    const bytes before = filebytes();
    ASSERT_TRUE(prefsload());
    EXPECT_EQ(recordbytes(xs), v1upgraded());
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(filebytes(), before);
    winterm();
    started = false;

    // 101 bytes: refused, and the resource is rewritten with the defaults.
    writeprefs(v1record(101));
    start();
    ASSERT_TRUE(prefsload());
    EXPECT_EQ(recordbytes(xs), defaultsinmemory());
    EXPECT_EQ(stored()->bytes, defaultsstored());
    EXPECT_EQ(stored()->name, "Morvit Settings");

    // From a document the same upgrade applies; the document keeps its data.
    const bytes old = v1record(102);
    host::document& d = document(&old);
    std::memset(&xs, 0, sizeof xs);
    ASSERT_TRUE(prefsload());
    EXPECT_EQ(recordbytes(xs), v1upgraded());
    EXPECT_EQ(docrecord(d), old);
}

TEST_F(SettingsStore, RecordsThatAreNotWholeCurrentOnesAreNotUsed)
{
    bytes v3 = defaultsstored();
    v3[4] = 3;
    v3[5] = 6;
    bytes v2short = defaultsstored();
    v2short[5] = 6;
    v2short.resize(95);
    bytes v1short = v1record(101);
    struct Case {
        const char* name;
        bytes record;
    };
    const Case cases[] = {
        {"version 3", v3}, {"version 2 of 95 bytes", v2short}, {"version 1 of 101 bytes", v1short},
    };
    // Good preferences: a tab-delimited record.
    xset prefs;
    xsetdefaults(&prefs);
    setdelimpreset(&prefs.format, preset_tab);
    prefs.maxvarlen = 4096;
    writeprefs(recordbytes(prefs));
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From a document: the preferences are used, the document keeps its data.
        host::document& d = document(&c.record);
        std::memset(&xs, 0, sizeof xs);
        ASSERT_TRUE(prefsload());
        EXPECT_EQ(recordbytes(xs), recordbytes(prefs));
        EXPECT_EQ(docrecord(d), c.record);
        host::setcurdocument(-1);
    }
    EXPECT_EQ(writes(), 0);
    winterm();
    started = false;

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("as the resource: ") + c.name);
        writeprefs(c.record);
        start();
        std::memset(&xs, 0, sizeof xs);
        ASSERT_TRUE(prefsload());
        EXPECT_EQ(recordbytes(xs), defaultsinmemory());
        auto r = stored();
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->bytes, defaultsstored()) << "rewritten with the defaults";
        auto file = host::readresfile(prefspath());
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->size(), 2u) << "the other resource stays";
        winterm();
        started = false;
    }
}

TEST_F(SettingsStore, LoadingKeepsValuesInRangeInMemoryOnly)
{
    struct Case {
        int32 maxvarlen;
        int16 charset;
        int32 maxinmemory;
        int16 charsetinmemory;
        int16 charsetinmemory6;
    };
    const Case cases[] = {
        {0, 0, 2048, 2, 2},          {4096, 3, 4096, 3, 3},      {1, 2, 1024, 2, 2},
        {-5, 4, 1024, 4, 2},         {40000, 5, 32768, 5, 2},    {INT32_MIN, 4, 1024, 4, 2},
        {INT32_MAX, 2, 32768, 2, 2}, {1023, 3, 1024, 3, 3},      {1024, 3, 1024, 3, 3},
        {32768, 2, 32768, 2, 2},     {32769, 2, 32768, 2, 2},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.maxvarlen) + ", charset " +
                     std::to_string(c.charset));
        xset r;
        xsetdefaults(&r);
        r.maxvarlen = c.maxvarlen;
        r.charset = c.charset;
        const bytes record = recordbytes(r);
        host::document& d = document(&record);
        ASSERT_TRUE(prefsload());
        EXPECT_EQ(int32(xs.maxvarlen), c.maxinmemory);
        EXPECT_EQ(xs.charset, MORVIT_HOST == 6 ? c.charsetinmemory6 : c.charsetinmemory);
        EXPECT_EQ(docrecord(d), record) << "stored values stay";
    }
}

TEST_F(SettingsStore, SavingTwiceWritesOnce)
{
    // Without a document: the preferences resource.
    start();
    ASSERT_TRUE(prefsload());
    xs.firstrecord = 3;
    ASSERT_TRUE(prefssave());
    EXPECT_EQ(writes(), 2) << "the defaults, then the change";
    const bytes after = filebytes();
    ASSERT_TRUE(prefssave());
    EXPECT_EQ(writes(), 2);
    EXPECT_EQ(filebytes(), after);

    // With a document: its own data, marked changed once.
    host::document& d = document(nullptr);
    ASSERT_TRUE(prefsload());
    EXPECT_EQ(int32(xs.firstrecord), 3) << "the preferences, as the document has none";
    xs.lastrecord = 9;
    int32 modified = d.modified;
    ASSERT_TRUE(prefssave());
    EXPECT_EQ(d.modified, modified + 1);
    EXPECT_EQ(docrecord(d), recordbytes(xs));
    int32_t puts = host::callcount(host::group::box, "putdata");
    ASSERT_TRUE(prefssave());
    EXPECT_EQ(d.modified, modified + 1) << "not marked changed again";
    EXPECT_EQ(host::callcount(host::group::box, "putdata"), puts);
    EXPECT_EQ(writes(), 2) << "the preferences file is not touched";

    // The document's record loads back byte for byte.
    const bytes saved = recordbytes(xs);
    std::memset(&xs, 0, sizeof xs);
    ASSERT_TRUE(prefsload());
    EXPECT_EQ(recordbytes(xs), saved);
    EXPECT_EQ(host::livehandles(), 0);
}

TEST_F(SettingsStore, SavingReplacesWhatTheDocumentHeld)
{
    start();
    struct Case {
        const char* name;
        bytes record;
    };
    bytes v3 = defaultsstored();
    v3[4] = 3;
    bytes longer = defaultsstored();
    longer.resize(120, 0x77);
    const Case cases[] = {
        {"version 1", v1record(102)}, {"version 3", v3}, {"longer", longer}, {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::document& d = document(&c.record);
        xsetdefaults(&xs);
        xs.picpos = 5;
        ASSERT_TRUE(prefssave());
        EXPECT_EQ(docrecord(d), recordbytes(xs));
    }
}

TEST_F(SettingsStore, BrokenPreferencesFileIsNeverOverwritten)
{
    const std::string junk = "this is not a resource file";
    {
        std::ofstream out(prefspath(), std::ios::binary);
        out << junk;
    }
    start();
    const bytes before = filebytes();
    EXPECT_FALSE(prefsload());
    xsetdefaults(&xs);
    EXPECT_FALSE(prefssave());
    EXPECT_EQ(filebytes(), before);
    EXPECT_EQ(host::livehandles(), 0);

    // A document's valid record still loads.
    const bytes record = defaultsstored();
    document(&record);
    EXPECT_TRUE(prefsload());
}

TEST_F(SettingsStore, FailuresToStoreAnswerFalseAndLeaveTheFile)
{
    // A failed write of the defaults.
    writeprefs(v1record(101));
    start();
    const bytes before = filebytes();
    host::setwritefail(-36, 1);
    EXPECT_FALSE(prefsload());
    EXPECT_EQ(filebytes(), before);
    // No memory to make the record whole.
    host::failafter(host::group::memory, 0);
    EXPECT_FALSE(prefsload());
    host::failafter(host::group::memory, -1);
    EXPECT_EQ(filebytes(), before);
    // The resource service failing.
    host::failafter(host::group::resource, 0);
    EXPECT_FALSE(prefsload());
    host::failafter(host::group::resource, -1);
    EXPECT_EQ(filebytes(), before);
    EXPECT_TRUE(prefsload());
    EXPECT_EQ(stored()->bytes, defaultsstored());

    // A failed write of a change.
    const bytes good = filebytes();
    xs.viewevery = 77;
    host::setwritefail(-36, 1);
    EXPECT_FALSE(prefssave());
    EXPECT_EQ(filebytes(), good);

    // A document that cannot keep the data is not reported saved.
    host::document& d = document(nullptr);
    d.holder = 0;
    int32 modified = d.modified;
    EXPECT_FALSE(prefssave());
    EXPECT_EQ(d.modified, modified);
    EXPECT_EQ(host::livehandles(), 0);
}

}  // namespace
