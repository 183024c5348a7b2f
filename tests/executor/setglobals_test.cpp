// The global `set` handlers with good and bad values (the record after each,
// the warning each refusal shows), the boolean settings, and the names of
// the document and the data source that `fileinfo` and `open` use.
#include <cstring>
#include <string>
#include <vector>

#include "executor/settings.h"
#include "foundation/files.h"
#include "foundation/messages.h"
#include "host/host.h"
#include "host/model/document.h"
#include "support/filespecs.h"
#include "support/fixture.h"
#include "win/linkfile.h"
#include "win/winstandin.h"

using testfiles::writefile;

namespace {

// Every test starts from the default settings record and an empty data source. Both xs and
// importsrc are globals that the handlers write to directly, so without this reset a value left by
// one test would leak into the next.
class SetGlobals : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        xsetdefaults(&xs);
        importsrc = importsource{};
    }
};

// A plain function pointer is enough because the lambdas in the table capture nothing, and it
// leaves null free to mark a refused value.
typedef void (*change)(xset&);

// Each row builds the record it expects from a copy of the starting record, then compares the
// whole record byte by byte, so a handler that also touches some other field fails.
TEST_F(SetGlobals, HandlersTakeGoodValuesAndRefuseBadOnes)
{
    struct Case {
        int16 (*handler)(void);
        const char* value;
        change expect;     // what the record becomes; null: refused
        const char* code;  // the refusal's message code
    };
    // An empty lambda is not the same as null: "csv" is accepted and leaves the record at its
    // defaults, while "xls" is refused. For separators a single character stands for its own code
    // and longer text is read as a decimal code, so "9" gives 57 but "09" gives 9. Codes above 255
    // are refused, as "256" and "300" show.
    const Case cases[] = {
        {setfiletype, "Tabular", [](xset& r) { r.format.fieldsep = 9; }, nullptr},
        {setfiletype, "TSV file", [](xset& r) { r.format.fieldsep = 9; }, nullptr},
        {setfiletype, "csv", [](xset&) {}, nullptr},
        {setfiletype, "Merge", [](xset& r) { r.format.flags |= dfflag_header; }, nullptr},
        {setfiletype, "works tab",
         [](xset& r) { r.format.fieldsep = 9; r.format.flags |= dfflag_header; }, nullptr},
        {setfiletype, "xls", nullptr, "[M7] "},
        {setfiletype, "ta", nullptr, "[M7] "},
        {setfiletype, "", nullptr, "[M7] "},
        {setviewfrequency, " -3 ",
         [](xset& r) { r.viewevery = -3; r.viewmode = viewmode_noredraw; }, nullptr},
        {setviewfrequency, "0", [](xset& r) { r.viewevery = 0; r.viewmode = viewmode_none; },
         nullptr},
        {setviewfrequency, "25",
         [](xset& r) { r.viewevery = 25; r.viewmode = viewmode_every; }, nullptr},
        {setviewfrequency, "3 4", nullptr, "[M17] "},
        {setviewfrequency, "often", nullptr, "[M17] "},
        {setstartrecord, "5", [](xset& r) { r.firstrecord = 5; }, nullptr},
        {setstartrecord, "0", nullptr, "[M19] "},
        {setstartrecord, "-2", nullptr, "[M19] "},
        {setstartrecord, "first", nullptr, "[M19] "},
        {setendrecord, "LAST", [](xset& r) { r.lastrecord = 0; }, nullptr},
        {setendrecord, "End", [](xset& r) { r.lastrecord = 0; }, nullptr},
        {setendrecord, "all", [](xset& r) { r.lastrecord = 0; }, nullptr},
        {setendrecord, "FINAL", [](xset& r) { r.lastrecord = 0; }, nullptr},
        {setendrecord, "\x83", [](xset& r) { r.lastrecord = 0; }, nullptr},
        {setendrecord, "", [](xset& r) { r.lastrecord = 0; }, nullptr},
        {setendrecord, "12", [](xset& r) { r.lastrecord = 12; }, nullptr},
        {setendrecord, "0", nullptr, "[M20] "},
        {setendrecord, "-5", nullptr, "[M20] "},
        {setendrecord, "the last", nullptr, "[M20] "},
        {setfieldseparator, "09", [](xset& r) { r.format.fieldsep = 9; }, nullptr},
        {setfieldseparator, "9", [](xset& r) { r.format.fieldsep = 57; }, nullptr},
        {setfieldseparator, "", [](xset& r) { r.format.fieldsep = -1; }, nullptr},
        {setfieldseparator, " 9", [](xset& r) { r.format.fieldsep = -1; }, nullptr},
        {setfieldseparator, "300", nullptr, "[M21] "},
        {setfieldseparator, "9a", nullptr, "[M21] "},
        {setsubfieldseparator, "124", [](xset& r) { r.format.subfieldsep = 124; }, nullptr},
        {setsubfieldseparator, "x1", nullptr, "[M22] "},
        {setrecordseparator, "10", [](xset& r) { r.format.recordsep = 10; }, nullptr},
        {setrecordseparator, "256", nullptr, "[M23] "},
        {setfieldquote, "'", [](xset& r) { r.format.quote = 39; }, nullptr},
        {setfieldquote, "", [](xset& r) { r.format.quote = -1; }, nullptr},
        {setfieldquote, "3a", nullptr, "[M24] "},
    };
    for (const Case& c : cases) {
        // The index is part of the trace because several rows share a value, such as the empty
        // string, and the text alone would not tell them apart.
        SCOPED_TRACE(std::string("\"") + c.value + "\", case " + std::to_string(&c - cases));
        xsetdefaults(&xs);
        // With a nonzero start, the rows that expect 0, such as "LAST", pass only if the handler
        // really stores it, and the refused "0" must leave 99 in place.
        xs.lastrecord = 99;
        xset want = xs;
        if (c.expect != nullptr)
            c.expect(want);
        // Alerts and counts add up across calls, so they are cleared for each row; otherwise the
        // exact counts of 0 and 1 below would fail after the first refusal.
        winclearalerts();
        warningcount = 0;
        errorcount = 0;
        // The handlers take no argument and read their value from msgbuf, so it has to be filled
        // before the call.
        std::strcpy(msgbuf, c.value);

        int16 result = c.handler();
        EXPECT_EQ(std::memcmp(&xs, &want, sizeof xs), 0) << "only the setting changes";
        EXPECT_EQ(errorcount, 0);
        if (c.expect != nullptr) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(winalerts().empty());
            EXPECT_EQ(warningcount, 0);
            // Accepted rows must stop here: their code is null and may not reach the rfind below.
            continue;
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(warningcount, 1) << "a warning, not an error";
        // This has to be an ASSERT, since the next lines index the first alert and would read past
        // the end of an empty list.
        ASSERT_EQ(winalerts().size(), 1u);
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the text begins with the code.
        EXPECT_EQ(winalerts()[0].text.rfind(c.code, 0), 0u) << winalerts()[0].text;
        EXPECT_EQ(winalerts()[0].caption, "Morvit Error Alert");
    }
}

// The alerts are not cleared between the two calls, so they are expected in call order, with the
// file type refusal first.
TEST_F(SetGlobals, RefusalsShowTheirWholeMessage)
{
    std::strcpy(msgbuf, "xls");
    setfiletype();
    std::strcpy(msgbuf, "3 4");
    setviewfrequency();
    ASSERT_EQ(winalerts().size(), 2u);
    // The literal is split after \x91 because a hex escape takes in every hex digit that follows,
    // and the f of "filetype" would become part of it.
    EXPECT_EQ(winalerts()[0].text, "[M7] You've \x91set\x92 an unrecognized \x91" "filetype\x92.");
    EXPECT_EQ(winalerts()[1].text,
              "[M17] The number of records between view updates isn't a valid, positive number.");
}

TEST_F(SetGlobals, BooleanSettingsSetAndClearTheirBitOnly)
{
    struct Case {
        int16 (*handler)(bool);
        uint16 bit;
    };
    const Case cases[] = {
        {setautostart, xsopt_autostart},
        {setignoremissingpictures, xsopt_ignoremissing},
        {setdefaultisstyled, xsopt_styled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bit " + std::to_string(c.bit));
        // Starting from all bits clear and then all bits set shows both directions: from 0, true
        // must give just the bit; from 0xFFFF, false must remove just that bit and keep the other
        // fifteen.
        for (uint16 before : {uint16(0), uint16(0xFFFF)}) {
            xs.options = before;
            EXPECT_EQ(c.handler(true), 0);
            EXPECT_EQ(xs.options, uint16(before | c.bit));
            EXPECT_EQ(c.handler(false), 0);
            EXPECT_EQ(xs.options, uint16(before & ~c.bit));
        }
    }
    EXPECT_TRUE(winalerts().empty());
}

// ---- the names of the document and the data source ----

class SourceNames : public SetGlobals {
protected:
    testfiles::tempfolder tmp;
    host::document* doc = nullptr;

    void SetUp() override
    {
        SetGlobals::SetUp();
        ASSERT_FALSE(tmp.path().empty());
        // The files written below lie under this root, and the tests name them by host paths:
        // Docs/Brochure.lay is C:\Docs\Brochure.lay.
        host::setroot(tmp.path());
        writefile(tmp.at("Docs/Brochure.lay"), "d");
        writefile(tmp.at("Docs/data.txt"), "a\tb\r");
        writefile(tmp.at("Data/list.txt"), "a,b\r");
        // The new document becomes the current one and has no file until savedocument gives it
        // one.
        doc = &host::newdocument();
    }


    // Gives the current document its file, as the host (or, for host 6, its
    // events) would.
    void savedocument(const char* path)
    {
#if MORVIT_HOST == 6
        // Under host 6 the path goes into a cache keyed by the document's project; otherwise the
        // host model holds it.
        filespec fs = madespec(path);
        docspeccacheadd(doc->project, &fs);
#else
        host::setdocfile(doc->ref, path);
#endif
    }

    // Asks for a name and returns what sourcename left in msgbuf. For which, 0 is the document and
    // 1 the data source; form 2 gives the full path and form 1 the bare file name.
    static std::string name(int32 which, int32 form)
    {
        // The filler makes an expected empty answer meaningful: sourcename has to clear the buffer
        // itself, not just leave it alone.
        std::strcpy(msgbuf, "left over");
        sourcename(which, form);
        return msgbuf;
    }
};

TEST_F(SourceNames, EachSourceKindInBothForms)
{
    struct Case {
        int32 kind;
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {source_file, "list.txt", "C:\\Data\\list.txt"},
        {source_clipboard, "clipboard", "clipboard"},
        {source_pasteboard, "pasteboard", "pasteboard"},
        {source_none, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        importsrc.kind = c.kind;
        // The data file is set for every kind, so the clipboard, pasteboard and none rows also
        // show that it is ignored unless the kind is source_file.
        importsrc.datafile = madespec("C:\\Data\\list.txt");
        EXPECT_EQ(name(1, 1), c.name);
        EXPECT_EQ(name(1, 0), c.name);
        EXPECT_EQ(name(1, 2), c.path);
        EXPECT_EQ(name(2, 2), "") << "any other which";
    }
    // A file import whose data file is not named yet.
    importsrc.kind = source_file;
    importsrc.datafile = filespec{};
    EXPECT_EQ(name(1, 2), "");
    EXPECT_EQ(name(1, 1), "");
}

TEST_F(SourceNames, TheDocumentsNameOnlyOnceItIsSaved)
{
    EXPECT_EQ(name(0, 1), "") << "never saved";
    EXPECT_EQ(name(0, 2), "");
    savedocument("C:\\Docs\\Brochure.lay");
    EXPECT_EQ(name(0, 1), "Brochure.lay");
    EXPECT_EQ(name(0, 2), "C:\\Docs\\Brochure.lay");
    // The saved document still exists but is no longer current, so its name must not be returned.
    host::setcurdocument(-1);
    EXPECT_EQ(name(0, 2), "") << "no document";
    EXPECT_EQ(host::livespecobjs(), 0);
}

TEST_F(SourceNames, OpenNamesAFileInTheDocumentsFolder)
{
    savedocument("C:\\Docs\\Brochure.lay");
    filespec docspec{};
    // The document's own spec is fetched separately to give the volume and folder that the opened
    // file must share.
    ASSERT_TRUE(docfilespec(0, &docspec));
    importsrc.kind = source_file;
    std::strcpy(msgbuf, "data.txt");
    EXPECT_EQ(setsourcefile(), 0);
    EXPECT_EQ(importsrc.datafile.volume, docspec.volume);
    EXPECT_EQ(int32(importsrc.datafile.folder), int32(docspec.folder));
    EXPECT_STREQ(importsrc.datafile.name, "data.txt");
    EXPECT_EQ(name(1, 2), "C:\\Docs\\data.txt");
    EXPECT_EQ(name(1, 1), "data.txt");

    // A document without a file: no folder, the name as given.
    host::document& other = host::newdocument();
    ASSERT_EQ(host::curdocument(), &other);
    // Fills the buffer to its last usable byte, the longest string it can hold; memset writes no
    // terminator, so the next line adds it.
    std::memset(msgbuf, 'n', msgbufsize - 1);
    msgbuf[msgbufsize - 1] = 0;
    EXPECT_EQ(setsourcefile(), 0);
    // importsrc still holds the spec from the first call, so the zeros and the 255-character name
    // must come from this one.
    EXPECT_EQ(importsrc.datafile.volume, 0);
    EXPECT_EQ(int32(importsrc.datafile.folder), 0);
    EXPECT_EQ(std::string(importsrc.datafile.name), std::string(255, 'n'));
}

}  // namespace
