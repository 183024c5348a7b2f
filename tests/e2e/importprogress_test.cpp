// End to end: the progress dialog of an import run as the user sees it:
// the percentage, record number and status line record by record, the
// Stop button, the closing line with its records per minute on the
// virtual clock, the final wait and what ends it, and the warning of a
// text chain that overflowed; and the host's windows, update bracket and
// document preference, as a run leaves them however it ends.
#include <cstddef>
#include <string>
#include <vector>

#include "importtest.h"
#include "host/host.h"
#include "host/model/document.h"
#include "host/ui/ui.h"
#include "win/linkfile.h"
#include "win/winstandin.h"

namespace {

class EndToEndImportProgress : public EndToEndImport {
protected:
    // Writes n records of ten bytes each ("rec1,xxxx\n", "rec2,xxxx\n" and
    // on, the digit the last of the record's number) as records.csv.
    void records(int n)
    {
        std::string bytes;
        for (int i = 1; i <= n; i++)
            bytes += "rec" + std::to_string(i % 10) + ",xxxx\n";
        datafile = tmp.at("records.csv");
        testfiles::writefile(datafile, bytes);
    }
};

// Writes each record's first field and ";".
#define PROTO R"(\u00ABfields a, b\u00BB\u00ABa\u00BB;)"
#define IMPORTFILE R"(menu "&Morvit" "&Import from File...")"

// The dialog shows each record's number and how far the run has come: by
// the data file's position, by the skipped records while they are skipped,
// and by the record range when a last record is set. The status line
// changes at record 1 and at the first record imported; Stop is enabled
// only while records are read. The plan takes one step as the run pumps
// its messages after each record.
TEST_F(EndToEndImportProgress, TheDialogFollowsEachRecord)
{
    struct Case {
        const char* what;
        const char* prototype;
        const char* plan;
        const char* story;
    };
    const Case cases[] = {
        {"by the data file's position", PROTO, R"(
  expect 5 "16%"
  expect 6 "2"
  expect 5 "50%"
  expect 3 "Importing data from file \u201Crecords.csv\u201D..."
  expect 2 enabled
  expect 5 "100%"
  expect 2 disabled
)",
         "rec1;rec2;rec3;rec4;rec5;rec6;"},
        {"skipping to the third record", R"(\u00ABset startrecord to 3\u00BB)" PROTO, R"(
  expect 3 "Skipping initial data from file \u201Crecords.csv\u201D..."
  expect 5 "100%"
  expect 5 "50%"
  expect 3 "Importing data from file \u201Crecords.csv\u201D..."
  expect 6 "5"
)",
         "rec3;rec4;rec5;rec6;"},
        {"from the second to the fifth record",
         R"(\u00ABset startrecord to 2\u00BB\u00ABset endrecord to 5\u00BB)" PROTO, R"(
  expect 5 "100%"
  expect 5 "25%"
  expect 5 "50%"
  expect 5 "75%"
  expect 5 "100%"
  expect 6 "5"
)",
         "rec2;rec3;rec4;rec5;"},
    };
    records(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        EXPECT_EQ(play(std::string(R"(activate
textbox ")") + c.prototype + R"("
file "@data"
modeless 10)" + c.plan + R"(end
)" IMPORTFILE R"(
expect story ")" + c.story + R"("
expect no alert
)"),
                  "");
    }
}

// Stop ends the run once the record being written is done: the plan lets
// N pumps pass, one after each record, and clicks Stop at the next. The
// records take under a tick, which counts as one.
TEST_F(EndToEndImportProgress, StopEndsTheRunAfterTheCurrentRecord)
{
    struct Case {
        int wait;
        const char* story;
        const char* closing;
    };
    const Case cases[] = {
        {0, "rec1;", "Cancelled."},
        {2, "rec1;rec2;rec3;", "Cancelled. Imported 10800 records per minute."},
        {5, "rec1;rec2;rec3;rec4;rec5;rec6;", "Cancelled. Imported 21600 records per minute."},
    };
    records(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        fresh();
        EXPECT_EQ(play(R"(activate
textbox ")" PROTO R"("
file "@data"
modeless 10
  wait )" + std::to_string(c.wait) + R"(
  click 2
end
)" IMPORTFILE R"(
expect story ")" + c.story + R"("
expect status "Cancelling..."
expect closing ")" + c.closing + R"("
expect dialog 10 closed
expect no alert
)"),
                  "");
    }
}

// The closing line stays 180 ticks (3 s) after a run, 60 after Stop, unless
// a click on the dialog's body ends the wait. Measured on the virtual
// clock, which moves 1 ms at each poll of the queue.
TEST_F(EndToEndImportProgress, TheFinalWaitLastsLongerAfterARunThanAfterStop)
{
    struct Case {
        const char* what;
        const char* plan;
        const char* closing;
        DWORD least, most; // ticks the menu command took
    };
    const Case cases[] = {
        {"a run to the end", R"(file "@data")", "Finished. Imported 10800 records per minute.",
         181, 183},
        {"a cancelled file dialog", "file cancel", "Cancelled.", 181, 183},
        {"Stop", "file \"@data\"\nmodeless 10\n  click 2\nend", "Cancelled.", 61, 63},
        {"a click on the dialog's body", "file \"@data\"\nmodeless 10\n  wait 4\n  click 0\nend",
         "Finished. Imported 10800 records per minute.", 0, 1},
    };
    records(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        ASSERT_EQ(play(std::string("activate\ntextbox \"" PROTO "\"\n") + c.plan + "\n"), "");
        DWORD before = GetTickCount();
        EXPECT_EQ(play(std::string(IMPORTFILE "\nexpect closing \"") + c.closing + "\"\n"), "");
        DWORD ticks = (GetTickCount() - before) * 3 / 50;
        EXPECT_GE(ticks, c.least);
        EXPECT_LE(ticks, c.most);
    }
}

// Records per minute from the records imported and the ticks of the record
// loop: the virtual clock moves the step at each poll, one poll a record.
// A run under a tick counts one tick; with Ctrl held at the command the
// counts of record steps and record loops follow.
TEST_F(EndToEndImportProgress, TheClosingLineGivesTheRecordsPerMinute)
{
    struct Case {
        int records;
        int step;       // ms of the virtual clock at each poll
        const char* keys;
        const char* closing;
    };
    const Case cases[] = {
        {12, 49, "", "Finished. Imported 1234 records per minute."},   // 35 ticks
        {12, 49, "hold ctrl", "Finished. Imported 1234 records per minute. (13 execs, 1 imports)"},
        {10, 1, "", "Finished. Imported 36000 records per minute."},   // under a tick
        {2, 40000, "", "Finished. Imported 1 record per minute."},     // 4800 ticks
        {2, 100000, "", "Finished. Imported less than 1 record per minute."},
        {1, 1, "", "Finished."},
        {1, 1, "hold ctrl", "Finished."},
        {0, 1, "", "Finished."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.records << " records, step " << c.step << " "
                                        << c.keys);
        fresh();
        records(c.records);
        EXPECT_EQ(play(R"(activate
textbox ")" PROTO R"("
file "@data"
clock step )" + std::to_string(c.step) + "\n" + c.keys + "\n" IMPORTFILE R"(
expect closing ")" + c.closing + R"("
)"),
                  "");
    }
}

// A run after a stopped one reads all its records and counts them afresh.
TEST_F(EndToEndImportProgress, ARunAfterAStoppedRunStartsAfresh)
{
    records(3);
    EXPECT_EQ(play(R"(activate
textbox ")" PROTO R"x("
file "@data"
modeless 10
  wait 1
  click 2
end
hold ctrl
)x" IMPORTFILE R"x(
expect story "rec1;rec2;"
expect closing "Cancelled. Imported 7200 records per minute. (2 execs, 1 imports)"
textbox ")x" PROTO R"x("
file "@data"
)x" IMPORTFILE R"x(
expect story "rec1;rec2;rec3;"
expect closing "Finished. Imported 10800 records per minute. (4 execs, 1 imports)"
)x"),
              "");
}

// When the last box of the target's chain has text left over, the run
// warns and still finishes; a stopped run warns too.
TEST_F(EndToEndImportProgress, AnOverflowedChainIsWarnedOf)
{
#define M25 "[M25] Warning: Your imported text overflowed its text chain."
    struct Case {
        const char* what;
        const char* setup; // after the prototype's box is made
        const char* alerts;
        const char* closing;
    };
    const Case cases[] = {
        {"no overflow", "overflow off", "", "Finished. Imported 10800 records per minute."},
        {"the box overflows", "overflow on", "expect alert contains \"" M25 "\"",
         "Finished. Imported 10800 records per minute."},
        {"the chain's last box overflows", "chainbox\noverflow on",
         "expect alert contains \"" M25 "\"", "Finished. Imported 10800 records per minute."},
        {"Stop, then the warning", "overflow on\nmodeless 10\n  click 2\nend",
         "expect alert contains \"" M25 "\"", "Cancelled."},
    };
    records(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        EXPECT_EQ(play(std::string("activate\ntextbox \"" PROTO "\"\n") + c.setup +
                       "\nfile \"@data\"\n" IMPORTFILE "\n" + c.alerts +
                       "\nexpect no alert\nexpect closing \"" + c.closing + "\"\n"),
                  "");
    }
#undef M25
}

// However a run ends, the host's main window is disabled while it lasts
// and enabled again afterwards, the update bracket is closed, and the
// document preference the record loop sets is put back.
TEST_F(EndToEndImportProgress, ARunLeavesTheHostAsItFoundIt)
{
    struct Case {
        const char* what;
        const char* script;
        const char* closing;
        bool loop; // the record loop ran
    };
    const Case cases[] = {
        {"a run to the end", "textbox \"" PROTO "\"\nfile \"@data\"",
         "Finished. Imported 10800 records per minute.", true},
        {"Stop", "textbox \"" PROTO "\"\nfile \"@data\"\nmodeless 10\n  click 2\nend",
         "Cancelled.", true},
        {"a cancelled file dialog", "textbox \"" PROTO "\"\nfile cancel", "Cancelled.", false},
        {"a prototype that does not parse", "textbox \"\\u00ABfields\"\nfile \"@data\"",
         "Failed.", false},
        {"a data file that is not there", "textbox \"" PROTO "\"\nfile \"/no/such/gone.csv\"",
         "Failed.", false},
    };
    records(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        int pumps = 0, enabled = 0;
        host::ui::setpumpobserver([&] {
            pumps++;
            enabled += IsWindowEnabled(host::mainwindow()) != 0;
        });
        EXPECT_EQ(play(std::string("activate\n") + c.script + "\n" IMPORTFILE
                       "\nexpect closing \"" + c.closing + "\"\n"),
                  "");
        host::ui::setpumpobserver(nullptr);
        EXPECT_GT(pumps, 0);
        EXPECT_EQ(enabled, 0);
        EXPECT_NE(IsWindowEnabled(host::mainwindow()), 0);
        EXPECT_EQ(host::updatedepth(), 0);
        EXPECT_EQ(host::updatebrackets(), c.loop ? 1 : 0);
        std::vector<int32_t> prefs;
        if (c.loop)
            prefs = {1, 0};
        EXPECT_EQ(host::docprefsets(), prefs);
    }
}

// The document window stops redrawing for the record loop only when the
// view is hidden (a negative view frequency); the host-6 build also stops
// its host's second window in every view mode. Both redraw again for the
// final wait and after it.
TEST_F(EndToEndImportProgress, TheWindowsRedrawAgainAfterTheRecordLoop)
{
    struct Case {
        const char* setting;
        int hiddenpumps; // pumps of the three records' loop with the document hidden
    };
    const Case cases[] = {
        {"", 0},
        {R"(\u00ABset viewfrequency to -1\u00BB)", 3},
        {R"(\u00ABset viewfrequency to 2\u00BB)", 0},
    };
    records(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        fresh();
        ASSERT_EQ(play(std::string("activate\ntextbox \"") + c.setting +
                       PROTO "\"\nfile \"@data\"\n"),
                  "");
        HWND docwindow = host::documentwindow(host::curdocument()->ref);
        HWND second = MORVIT_HOST == 6 ? xt.doc.secondwindow() : nullptr;
        int hidden = 0, secondhidden = 0;
        host::ui::setpumpobserver([&] {
            hidden += winredrawof(docwindow).off;
            secondhidden += second != nullptr && winredrawof(second).off;
        });
        EXPECT_EQ(play(IMPORTFILE "\nexpect story \"rec1;rec2;rec3;\"\n"), "");
        host::ui::setpumpobserver(nullptr);
        EXPECT_EQ(hidden, c.hiddenpumps);
        EXPECT_FALSE(winredrawof(docwindow).off);
        if (MORVIT_HOST == 6) {
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(secondhidden, 3);
            EXPECT_FALSE(winredrawof(second).off);
            EXPECT_GE(winredrawof(second).redraws, 1);
        }
    }
}

#undef PROTO
#undef IMPORTFILE

} // namespace
