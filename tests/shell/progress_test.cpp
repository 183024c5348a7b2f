// The import's progress dialog: the bar and percentage (64-bit shares, no
// division by a total of 0), the status texts of a run and their cut to
// their buffers, the per-record callback's phases and view updates, the
// closing line with the import speed, and the dialog's callback.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "executor/settings.h"
#include "foundation/messages.h"
#include "foundation/owndata.h"
#include "host/host.h"
#include "shell/import.h"
#include "shelltest.h"
#include "win/winstandin.h"

namespace {

class ProgressTest : public ShellTest {
protected:
    // Points at a document the host owns; the fixture never frees it. Its window is the one whose
    // redraws the view tests count.
    host::document* doc = nullptr;
    // The host's base id plus the dialog's own number. The same value opens the dialog and picks
    // its entries out of the host's dialog list and text log, so it must be set before any helper
    // runs.
    int32 progressid = 0;

    // The base class goes first, then a document with a text box, then the state, and the dialog
    // last. imp outlives a single test, so counters and run state left by the previous one have to
    // be cleared here.
    void SetUp() override
    {
        ShellTest::SetUp();
        doc = &host::newdocument();
        host::addtextbox(*doc, u"Target");
        xsetdefaults(&xs);
        imp.runstate = run_importing;
        imp.imported = 0;
        imp.loopticks = 0;
        imp.steps = 0;
        imp.loops = 0;
        imp.statuspending = 0;
        imp.datalength = 0;
        progressid = host::ui::ownidbase() + owndlg_importprogress;
        // Zeroed before the open call, which gets its address and fills in the dialog's handle. A
        // handle still 0 afterwards means nothing was opened.
        imp.progress = 0;
        ASSERT_EQ(xt.dlg.openmodeless(progressid, nullptr, &imp.progress), 0);
        ASSERT_NE(imp.progress, 0);
    }
    // GoogleTest runs this even when an ASSERT in SetUp failed, so the dialog may never have been
    // opened; hence the test for 0. The dialog is closed and the run state made idle before the
    // base class takes down its own part.
    void TearDown() override
    {
        if (imp.progress != 0)
            xt.dlg.closemodeless(imp.progress, 2);
        imp.progress = 0;
        imp.runstate = run_idle;
        ShellTest::TearDown();
    }

    // The progress dialog's item as the host shows it.
    host::ui::dialogitem item(int32 number) const
    {
        // Asks the host anew on each call and returns a copy, so a value read earlier doesn't
        // follow later changes. Both the dialog id and the item number must match.
        for (const host::ui::dialogstate& d : host::ui::dialogs())
            if (d.id == progressid)
                for (const host::ui::dialogitem& i : d.items)
                    if (i.number == number)
                        return i;
        // ASSERT macros need a function returning void. This one returns a value, so it records
        // the failure and hands back an empty item, and the test runs on.
        ADD_FAILURE() << "no item " << number;
        return {};
    }
    std::u16string text(int32 number) const { return item(number).text; }
    // The status line as 8-bit text (the build's own conversion back).
    std::string status() const
    {
        std::string s;
        // Only the two curly quotes are mapped, to bytes 0x93 and 0x94; any other character is
        // narrowed as it is. That suffices for the plain ASCII texts used here and lets them be
        // compared with the 8-bit buffers in imp.
        for (char16_t c : text(progitem_status))
            s += c == u'\u201C' ? '\x93' : c == u'\u201D' ? '\x94' : char(c);
        return s;
    }
    // The status line's texts shown since the dialog opened.
    std::vector<std::u16string> statusshown() const
    {
        std::vector<std::u16string> texts;
        // Reads the log of texts shown rather than the item's present text, so writing the same
        // line twice counts as two. This is how the tests prove that the status line isn't
        // rewritten for each record.
        for (const host::ui::showntext& t : host::ui::shownlog())
            if (t.id == progressid && t.item == progitem_status)
                texts.push_back(t.text);
        return texts;
    }
    // A running count for the document's window, so tests compare it before and after a call
    // instead of expecting an absolute number.
    int32 docredraws() const { return winredrawof(host::documentwindow(doc->ref)).redraws; }
};

// The reverse of status(): bytes 0x93 and 0x94 become curly quotes. Other bytes pass through
// uint8_t first, since a signed char above 0x7F would otherwise be sign-extended into a wrong
// 16-bit character.
std::u16string widen(const std::string& s)
{
    std::u16string w;
    for (char c : s)
        w += c == '\x93' ? u'\u201C' : c == '\x94' ? u'\u201D' : char16_t(uint8_t(c));
    return w;
}

// ---- the bar and the percentage ----

TEST_F(ProgressTest, ProgressShowsWholePercentsAndNeverDividesByNothing)
{
    struct Case {
        const char* what;
        int32 done, total;
        int32 percent;
    };
    // Shares are cut down, not rounded, from 0 to 98, while 99 and above show as 100. A total of 0
    // or less counts as finished, and a negative share as 0. 30000000 * 100 is 3000000000, too
    // large for int32, so the product needs 64 bits. 2104533975 is the smallest share of INT32_MAX
    // that reaches 98 percent; one less would give 97.
    const Case cases[] = {
        {"nothing done", 0, 10, 0},
        {"98 stays", 98, 100, 98},
        {"99 shows as the end", 99, 100, 100},
        {"the end", 100, 100, 100},
        {"beyond the end", 150, 100, 100},
        {"a negative share", -5, 100, 100},
        {"a total of 0", 5, 0, 100},
        {"a negative total", 5, -3, 100},
        {"a product beyond 32 bits", 30000000, 100000000, 30},
        {"near 2^31", 1000000000, 2000000000, 50},
        {"both at 2^31 - 1", INT32_MAX, INT32_MAX, 100},
        {"98 near 2^31", 2104533975, INT32_MAX, 98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last two arguments are the number to show and its item; item 0 leaves the number
        // out.
        progressset(c.done, c.total, progitem_bar, progitem_percent, 0, 0);
        EXPECT_EQ(item(progitem_bar).value, c.percent);
        EXPECT_EQ(text(progitem_percent), widen(std::to_string(c.percent) + "%"));
    }
    // The number goes into its item only when the item is above 0.
    progressset(1, 2, progitem_bar, progitem_percent, 77, progitem_record);
    EXPECT_EQ(text(progitem_record), u"77");
    progressset(1, 2, progitem_bar, progitem_percent, 78, 0);
    EXPECT_EQ(text(progitem_record), u"77");
}

// ---- the status texts ----

TEST_F(ProgressTest, SourceTextsNameTheSourceAndFitTheirBuffers)
{
    struct Case {
        int32 kind;
        const char* name;
        const char* importing;
        const char* skipping;
    };
    // The literals are split after \x93 because a hex escape takes in every hex digit that
    // follows: the C of the path would otherwise become part of it. The clipboard row passes a
    // name to show that it has no effect for that source.
    const Case cases[] = {
        {source_file, "C:\\data\\items.csv", "Importing data from file \x93" "C:\\data\\items.csv\x94...",
         "Skipping initial data from file \x93" "C:\\data\\items.csv\x94..."},
        {source_clipboard, "ignored.csv", "Importing data from clipboard...",
         "Skipping initial data from clipboard..."},
        {source_pasteboard, "", "Importing data from pasteboard...",
         "Skipping initial data from pasteboard..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        importsourcetexts(c.kind, c.name);
        EXPECT_STREQ(imp.importingtext, c.importing);
        EXPECT_STREQ(imp.skippingtext, c.skipping);
    }

    // A name of 255 bytes: both texts are cut to 127 bytes and the byte
    // after them is untouched.
    std::string longname(255, 'n');
    std::memset(imp.skippingtext, 0, sizeof imp.skippingtext);
    importsourcetexts(source_file, longname.c_str());
    EXPECT_EQ(std::strlen(imp.importingtext), size_t(statustextcap - 1));
    EXPECT_EQ(std::strlen(imp.skippingtext), size_t(statustextcap - 1));
    EXPECT_EQ(std::string(imp.importingtext, 26), "Importing data from file \x93");
    // The opening part takes 26 bytes, which leaves 127 - 26 = 101 bytes for the name. The closing
    // quote and the dots are what the cut loses first.
    EXPECT_EQ(std::string(imp.importingtext + 26), std::string(statustextcap - 1 - 26, 'n'));
    // The longer wording is checked by its first 28 bytes, up to the f of "file"; the length check
    // above covers the cut.
    EXPECT_EQ(std::string(imp.skippingtext, 28), "Skipping initial data from f");

    // A name handed over in the shared message buffer is read before the
    // list items are loaded into it.
    std::strcpy(msgbuf, "shared.txt");
    importsourcetexts(source_file, msgbuf);
    EXPECT_STREQ(imp.importingtext, "Importing data from file \x93shared.txt\x94...");
}

TEST_F(ProgressTest, StatusLineAndStopButton)
{
    importstatus("Opening file...");
    EXPECT_EQ(text(progitem_status), u"Opening file...");
    importstatus("file \x93x\x94");
    EXPECT_EQ(text(progitem_status), u"file \u201Cx\u201D");
    dlgenableitem(progitem_stop, false);
    EXPECT_FALSE(item(progitem_stop).enabled);
    dlgenableitem(progitem_stop, true);
    EXPECT_TRUE(item(progitem_stop).enabled);
}

// ---- the per-record callback ----

// First record 5, no last record, 10 records over 1000 bytes: the bar runs
// over the four skipped records, then by the data's offset; the status
// line turns to skipping at record 1 and to importing at record 5.
TEST_F(ProgressTest, RecordCallbackSkipsThenImports)
{
    xs.firstrecord = 5;
    xs.lastrecord = 0;
    xs.viewmode = viewmode_none;
    imp.datalength = 1000;
    importsourcetexts(source_clipboard, "");
    // Taken after the texts are built, so the difference at the end counts just the status lines
    // written by the ten callbacks.
    const size_t shownbefore = statusshown().size();
    // Records 1 to 4 show 1/4, 2/4, 3/4 and 4/4 of the skipping. At record 5 the bar falls back to
    // 50, because its offset 500 is half of the 1000 bytes, and then climbs to 100 at record 10.
    const int32 bars[] = {25, 50, 75, 100, 50, 60, 70, 80, 90, 100};
    for (int32 record = 1; record <= 10; record++) {
        SCOPED_TRACE(record);
        EXPECT_EQ(importrecordcb(record, record * 100), 0);
        EXPECT_EQ(item(progitem_bar).value, bars[record - 1]);
        EXPECT_EQ(text(progitem_record), widen(std::to_string(record)));
        EXPECT_EQ(status(), record < 5 ? imp.skippingtext : imp.importingtext);
    }
    // Records 5 to 10 count as imported; the four skipped ones don't.
    EXPECT_EQ(imp.imported, 6);
    std::vector<std::u16string> shown = statusshown();
    // Ten calls, but two status writes: one at the start of each phase.
    ASSERT_EQ(shown.size(), shownbefore + 2);
    EXPECT_EQ(shown[shownbefore], widen(imp.skippingtext));
    EXPECT_EQ(shown[shownbefore + 1], widen(imp.importingtext));
}

TEST_F(ProgressTest, RecordCallbackTakesItsShareFromTheRangeOrTheData)
{
    struct Case {
        const char* what;
        int32 first, last, length;
        int32 record, offset;
        int32 bar;
        int32 imported;
    };
    // With a last record, the share is (record - first + 1) / (last - first + 1): for 3 to 6,
    // record 4 gives 2/4, or 50. The offset 10 of 1000 would give 1, so it's plainly not used. A
    // range of 8 to 5 has a total of -2 and shows 100. Record 9 is still counted as imported, so
    // the callback itself doesn't hold records to the range. A skipped record 1 before first
    // record 3 shows 1/2.
    const Case cases[] = {
        {"a last record: its share of the range", 3, 6, 1000, 4, 10, 50, 1},
        {"the last record", 3, 6, 1000, 6, 10, 100, 1},
        {"beyond the last record", 3, 6, 1000, 9, 10, 100, 1},
        {"a last record below the first", 8, 5, 1000, 8, 10, 100, 1},
        {"no last record: the offset's share", 1, 0, 400, 1, 100, 25, 1},
        {"an empty source", 1, 0, 0, 1, 7, 100, 1},
        {"a skipped record", 3, 0, 1000, 1, 10, 50, 0},
        {"records near 2^31", 1, INT32_MAX, 0, 1500000000, 0, 69, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        xs.firstrecord = c.first;
        xs.lastrecord = c.last;
        xs.viewmode = viewmode_none;
        imp.datalength = c.length;
        // The callback adds to this counter, so each row starts from 0 to see its own 0 or 1.
        imp.imported = 0;
        importrecordcb(c.record, c.offset);
        EXPECT_EQ(item(progitem_bar).value, c.bar);
        EXPECT_EQ(imp.imported, c.imported);
    }
}

TEST_F(ProgressTest, RecordCallbackStartsWithTheImportingTextFromRecordOne)
{
    xs.firstrecord = 1;
    importsourcetexts(source_pasteboard, "");
    const size_t before = statusshown().size();
    for (int32 record = 1; record <= 3; record++)
        importrecordcb(record, 0);
    std::vector<std::u16string> shown = statusshown();
    // No record is skipped, so the skipping text never appears, and the importing text is written
    // once for the three records.
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_EQ(shown.back(), u"Importing data from pasteboard...");
    EXPECT_EQ(imp.statuspending, 0);
}

// View mode 2 refreshes every N records counted from the first record read
// (here the first record is 5, so the refreshes come at 10 and 20); N of 0
// or less never divides and never refreshes.
TEST_F(ProgressTest, ViewModeTwoRefreshesEveryNRecords)
{
    struct Case {
        int32 every;
        std::vector<int32> refreshedat;
    };
    // The record's own number decides, not its distance from firstrecord: with 7 the refreshes
    // fall at 7, 14 and 21. With 1 they also come at records 1 to 4, which are still being
    // skipped.
    const Case cases[] = {
        {10, {10, 20}},
        {7, {7, 14, 21}},
        {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
             24, 25}},
        {0, {}},
        {-4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.every);
        xs.firstrecord = 5;
        xs.viewmode = viewmode_every;
        xs.viewevery = c.every;
        std::vector<int32> refreshed;
        for (int32 record = 1; record <= 25; record++) {
            // Both counters are read before each call, so a change can be tied to that one record.
            int32 redraws = docredraws();
            int32 updates = host::textupdates();
            importrecordcb(record, 0);
            if (docredraws() != redraws)
                refreshed.push_back(record);
            else
                EXPECT_EQ(host::textupdates(), updates) << record; // no per-record text update
        }
        EXPECT_EQ(refreshed, c.refreshedat);
        EXPECT_EQ(host::cursor(), cursor_standard);
    }
}

// View modes 0 and 1 ask for the insertion point at every record (after a
// text update with 2) and never redraw the document.
TEST_F(ProgressTest, ViewModesZeroAndOneOnlyLocateTheInsertion)
{
    for (uint8 mode : {viewmode_noredraw, viewmode_none}) {
        SCOPED_TRACE(int(mode));
        xs.viewmode = mode;
        // An interval of 1 would redraw at every record in view mode 2. Seeing no redraw here
        // shows that the mode, not the interval, decides.
        xs.viewevery = 1;
        int32 redraws = docredraws();
        int32 updates = host::textupdates();
        for (int32 record = 1; record <= 4; record++)
            importrecordcb(record, 0);
        EXPECT_EQ(host::textupdates(), updates + 4);
        EXPECT_EQ(host::lastupdatemode(), 2);
        EXPECT_EQ(docredraws(), redraws);
    }
}

TEST_F(ProgressTest, DocumentViewHideAndShow)
{
    HWND window = host::documentwindow(doc->ref);
    docviewhide();
    EXPECT_TRUE(winredrawof(window).off);
    int32 redraws = docredraws();
    // Showing the view turns redrawing back on and redraws once; importrefresh then adds exactly
    // one redraw and leaves the standard cursor.
    docviewshow();
    EXPECT_FALSE(winredrawof(window).off);
    EXPECT_EQ(docredraws(), redraws + 1);
    importrefresh();
    EXPECT_EQ(docredraws(), redraws + 2);
    EXPECT_EQ(host::cursor(), cursor_standard);
}

// ---- the closing line ----

TEST_F(ProgressTest, SummaryGivesTheRecordsPerMinute)
{
    struct Case {
        const char* what;
        int32 imported;
        uint32 ticks;
        bool morethanone, detail;
        const char* line;
    };
    // The rate is imported * 3600 / ticks, at 60 ticks a second: 2468 * 3600 / 7200 = 1234. For
    // 115 records in 3600 ticks, going through whole records per second would give 1 * 60 = 60
    // instead of 115. 2 * 3600 / 10000 is below 1 and gets its own wording, and exactly 1 takes
    // the singular. INT32_MAX * 3600 needs 64 bits. When morethanone is false, the line is the
    // bare word, even if detail is set.
    const Case cases[] = {
        {"1234 a minute", 2468, 7200, true, false, "Finished. Imported 1234 records per minute."},
        {"a rate exact in records a minute", 115, 3600, true, false,
         "Finished. Imported 115 records per minute."},
        {"under one a minute", 2, 10000, true, false,
         "Finished. Imported less than 1 record per minute."},
        {"exactly one a minute", 2, 7200, true, false, "Finished. Imported 1 record per minute."},
        {"one record imported: the word alone", 1, 60, false, false, "Finished."},
        {"ticks 0 count as 1", 5, 0, true, false, "Finished. Imported 18000 records per minute."},
        {"beyond 32 bits", INT32_MAX, 1, true, false,
         "Finished. Imported 7730941129200 records per minute."},
        {"with Ctrl: the counts", 100, 3600, true, true,
         "Finished. Imported 100 records per minute. (11 execs, 1 imports)"},
        {"with Ctrl and one record: the word alone", 1, 3600, false, true, "Finished."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        imp.imported = c.imported;
        imp.loopticks = c.ticks;
        imp.steps = 11;
        imp.loops = 1;
        importsummary("Finished.", c.morethanone, c.detail);
        EXPECT_EQ(status(), c.line);
        // Ticks of 0 are raised to 1 in imp itself, not just for the division, so the row with 0
        // must leave 1 behind.
        EXPECT_GE(imp.loopticks, 1u);
    }
}

// ---- the dialog's callback ----

TEST_F(ProgressTest, CallbackAnswersItsMessages)
{
    struct Case {
        const char* what;
        int32 code, item, notify;
        int32 statebefore, stateafter;
        int32 result;
    };
    // Stop changes the run state only as a click on that very item, and message 8 ends the wait
    // only from run_finalwait. In the other rows the state must come out as it went in.
    const Case cases[] = {
        {"opened", dlgmsg_opened, 0, 0, run_importing, run_importing, dlgresult_ok},
        {"data", dlgmsg_data, 0, 0, run_importing, run_importing, dlgresult_ok},
        {"closing", dlgmsg_closing, 0, 0, run_importing, run_importing, dlgresult_ok},
        {"Stop", dlgmsg_hit, progitem_stop, dlgnote_click, run_importing, run_stopped,
         dlgresult_ok},
        {"another item clicked", dlgmsg_hit, progitem_status, dlgnote_click, run_importing,
         run_importing, dlgresult_none},
        {"Stop, not a click", dlgmsg_hit, progitem_stop, dlgnote_popup, run_importing,
         run_importing, dlgresult_none},
        {"8 in the final wait", dlgmsg_eight, 0, 0, run_finalwait, run_waitended, dlgresult_ok},
        {"8 while importing", dlgmsg_eight, 0, 0, run_importing, run_importing, dlgresult_none},
        {"8 idle", dlgmsg_eight, 0, 0, run_idle, run_idle, dlgresult_none},
        {"validate", dlgmsg_validate, 0, 0, run_importing, run_importing, dlgresult_none},
        {"cancelled", dlgmsg_cancelled, 0, 0, run_finalwait, run_finalwait, dlgresult_none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        imp.runstate = c.statebefore;
        // The result starts as dlgresult_none, so a row expecting dlgresult_ok proves that the
        // callback set it. The function's own return value is 0 for every message, handled or not.
        xtdlgmsg m = {c.code, c.item, c.notify, 0, dlgresult_none};
        EXPECT_EQ(importprogresscb(&m), 0);
        EXPECT_EQ(imp.runstate, c.stateafter);
        EXPECT_EQ(m.result, c.result);
    }

    // For this message the answer travels back in the notify field, which goes in as 0 and comes
    // out as the dialog's resource id.
    xtdlgmsg m = {dlgmsg_resid, 0, 0, 0, dlgresult_none};
    importprogresscb(&m);
    EXPECT_EQ(m.notify, progressresid);
    EXPECT_EQ(m.result, dlgresult_ok);
}

// Opened by the host, the dialog has its resource and its declared items;
// the user's Stop and the click on its body reach the run state.
TEST_F(ProgressTest, TheHostsDialogDeclaresItsItemsAndTakesClicks)
{
    const std::vector<host::ui::dialogstate> open = host::ui::dialogs();
    // Must be an ASSERT: calling back() on an empty vector is undefined, so the test has to end
    // here if no dialog is open.
    ASSERT_FALSE(open.empty());
    EXPECT_EQ(open.back().id, progressid);
    EXPECT_EQ(open.back().resource, progressresid);
    EXPECT_FALSE(open.back().modal);
    EXPECT_EQ(item(progitem_bar).kind, "progress");
    for (int32 n : {progitem_status, progitem_percent, progitem_record, progitem_recordlabel})
        EXPECT_EQ(item(n).kind, "static") << n;

    imp.runstate = run_importing;
    // Goes through the host instead of calling importprogresscb directly, so it also covers the
    // link between the open dialog and its callback. Item 0 in the second step is the click on the
    // dialog's body, which ends the final wait.
    ASSERT_TRUE(host::ui::modelessstep({host::ui::dialogstep::click, progitem_stop, u"", 0}));
    EXPECT_EQ(imp.runstate, run_stopped);
    imp.runstate = run_finalwait;
    ASSERT_TRUE(host::ui::modelessstep({host::ui::dialogstep::click, 0, u"", 0}));
    EXPECT_EQ(imp.runstate, run_waitended);
    EXPECT_TRUE(host::ui::takedialogproblems().empty());
}

} // namespace
