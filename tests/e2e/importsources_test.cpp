// End to end: the three import commands chosen from the menu, each with its
// source of data: the file chosen in the open-file dialog or named by an
// `open` statement, the clipboard's text, and the one source box on the
// pasteboard; what each leaves on the clipboard; and the runs that end
// before any record is read: an empty prototype, a prototype that does not
// parse, an open-file dialog that is cancelled or fails, a data file that
// is not there.
#include <cstddef>
#include <string>

#include "importtest.h"
#include "host/model/document.h"
#include "host/ui/ui.h"
#include "win/linkfile.h"

namespace {

class EndToEndImportSources : public EndToEndImport {
protected:
    void SetUp() override
    {
        EndToEndImport::SetUp();
        datafile = tmp.at("fruit.csv");
        testfiles::writefile(datafile, "A\xE7" "a\xED" ",3\rPear,5\rFig,7\r"); // Windows Latin
    }
    // How often the progress dialog opened since the last reset.
    static int progressopenings()
    {
        int n = 0;
        for (const host::ui::dialogevent& e : host::ui::dialoglog())
            n += e.id == host::ui::ownidbase() + owndlg_importprogress && e.what == "opened";
        return n;
    }
    // The story of the current document's box made n-th (from 0).
    static std::u16string storyofbox(size_t n)
    {
        host::document* d = host::curdocument();
        if (d == nullptr || n >= d->boxes.size())
            return u"<no box>";
        host::story* s = host::boxstory(d->boxes[n]);
        return s != nullptr ? s->text() : u"<no story>";
    }
};

// The prototype of most runs (as a script's text) and what it makes of the
// three records. On the virtual clock three records take under a tick,
// which counts as one: 10800 records a minute.
#define PROTO R"(\u00ABfields name, qty\u00BB\u00ABname\u00BB: \u00ABqty\u00BB\r)"
#define DATA R"(A\u00E7a\u00ED,3\rPear,5\rFig,7\r)"
#define STORY R"(A\u00E7a\u00ED: 3\rPear: 5\rFig: 7\r)"
#define FINISHED R"(Finished. Imported 10800 records per minute.)"

TEST_F(EndToEndImportSources, ImportFromFileWritesTheChosenFilesRecords)
{
    EXPECT_EQ(play(R"(activate
textbox ")" PROTO R"("
file "@data"
menu "&Morvit" "&Import from File..."
expect story ")" STORY R"("
expect status "Importing data from file \u201Cfruit.csv\u201D..."
expect closing ")" FINISHED R"("
expect dialog 10 closed
expect no alert
expect no hosterror
)"),
              "");
    ASSERT_EQ(host::ui::filedialogs().size(), 1u);
    EXPECT_EQ(host::ui::filedialogs()[0].title, "File to Import");
}

// Import from File replaces the prototype through the host's cut, so the
// prototype is left on the clipboard; with Ctrl and Alt held the parse
// tree is asked for, and the prototype is deleted instead so that the
// clipboard keeps what it held. Ctrl adds the counts to the closing line.
TEST_F(EndToEndImportSources, WhatImportFromFileLeavesOnTheClipboard)
{
    struct Case {
        const char* keys;
        const char* clipboard;
        const char* closing;
    };
    const Case cases[] = {
        {"hold", PROTO, FINISHED},
        {"hold alt", PROTO, FINISHED},
        {"hold ctrl", PROTO,
         R"(Finished. Imported 10800 records per minute. (4 execs, 1 imports))"},
        {"hold ctrl alt", "held before",
         R"(Finished. Imported 10800 records per minute. (4 execs, 1 imports))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        fresh();
        EXPECT_EQ(play(std::string(R"(activate
clipboard "held before"
textbox ")" PROTO R"("
file "@data"
)") + c.keys + R"(
menu "&Morvit" "&Import from File..."
expect story ")" STORY R"("
expect clipboard ")" + c.clipboard + R"("
expect closing ")" + c.closing + R"("
)"),
                  "");
    }
}

// Only a cancel, or a choice of other than one file, is a cancel; any
// other failure is the host's report and fails the run. The prototype is
// left as it was.
TEST_F(EndToEndImportSources, AnOpenFileDialogThatIsCancelledOrFails)
{
    struct Case {
        const char* plan;
        const char* hosterror; // an expect line, or "expect no hosterror"
        const char* closing;
    };
    const Case cases[] = {
        {"file cancel", "expect no hosterror", "Cancelled."},
        {"", "expect no hosterror", "Cancelled."}, // nobody answers: a cancel
        {"file none", "expect no hosterror", "Cancelled."},
        {R"(file "@data" "@data")", "expect no hosterror", "Cancelled."},
        {"file fail -36", R"(expect hosterror -36 "open-file dialog")", "Failed."},
        {R"(file "/no/such/folder/gone.csv")", R"(expect hosterror -43 "gone.csv")", "Failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan);
        fresh();
        EXPECT_EQ(play(std::string(R"(activate
textbox ")" PROTO R"("
)") + c.plan + R"(
menu "&Morvit" "&Import from File..."
)" + c.hosterror + R"(
expect no hosterror
expect no alert
expect closing ")" + c.closing + R"("
expect story ")" PROTO R"("
)"),
                  "");
    }
}

// An `open` statement names the data file of Import from File, which then
// asks no dialog; the clipboard takes no notice of it.
TEST_F(EndToEndImportSources, AnOpenStatementNamesTheDataFileOfImportFromFileOnly)
{
#define OPEN(name) R"(\u00ABopen \")" name R"(\"\u00BB)" PROTO
    struct Case {
        const char* prototype;
        const char* command;
        const char* after; // expectations
    };
    const Case cases[] = {
        {OPEN("missing-data.csv"), "&Import from File...",
         "expect hosterror -43 \"missing-data.csv\"\nexpect closing \"Failed.\"\n"
         "expect story \"" OPEN("missing-data.csv") "\"\n"},
        {OPEN("@data"), "&Import from File...",
         "expect story \"" STORY "\"\nexpect closing \"" FINISHED "\"\n"
         "expect status \"Importing data from file \\u201C@data\\u201D...\"\n"},
        {OPEN("missing-data.csv"), "Import from &Clipboard",
         "expect story \"" STORY "\"\nexpect closing \"" FINISHED "\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.prototype);
        fresh();
        EXPECT_EQ(play(std::string("activate\nclipboard \"" DATA "\"\ntextbox \"") +
                       c.prototype + "\"\nfile \"@data\"\nmenu \"&Morvit\" \"" + c.command +
                       "\"\n" + c.after + "expect no hosterror\n"),
                  "");
        EXPECT_TRUE(host::ui::filedialogs().empty());
    }
#undef OPEN
}

// The clipboard's text is the data, and the clipboard keeps it: the
// prototype is deleted, not cut.
TEST_F(EndToEndImportSources, ImportFromClipboardReadsAndKeepsTheClipboardsText)
{
    EXPECT_EQ(play(R"(activate
textbox ")" PROTO R"("
clipboard ")" DATA R"("
menu "&Morvit" "Import from &Clipboard"
expect story ")" STORY R"("
expect clipboard ")" DATA R"("
expect status "Importing data from clipboard..."
expect closing ")" FINISHED R"("
expect no alert
)"),
              "");
}

// The one text box beside the current spread, off its pages, is the data;
// the prototype's own chain does not count, and neither may the current
// box be the only candidate.
TEST_F(EndToEndImportSources, ImportFromPasteboardTakesItsOneSourceBox)
{
#define SOURCE "textbox \"" DATA "\"\nplace pasteboard\n"
    struct Case {
        const char* what;
        const char* boxes; // made before the target, which is made last
        const char* target;
        const char* after; // expectations
    };
    const Case cases[] = {
        {"one candidate", SOURCE, "textbox \"" PROTO "\"",
         "expect story \"" STORY "\"\nexpect clipboard \"" DATA "\"\n"
         "expect status \"Importing data from pasteboard...\"\n"
         "expect closing \"" FINISHED "\"\n"},
        {"one candidate and a box on the page", SOURCE "textbox \"on the page\"\n",
         "textbox \"" PROTO "\"", "expect story \"" STORY "\"\n"},
        {"facing pages: the candidate beside the spread of pages 2 and 3",
         "facing on\npages 3\ntextbox \"beside page 1\"\nplace pasteboard 1\n"
         "textbox \"" DATA "\"\nplace pasteboard 2\n",
         "textbox \"" PROTO "\"\nplace 3", "expect story \"" STORY "\"\n"},
        {"the marked prototype's chain beside it", "textbox \"" PROTO "\"\nplace pasteboard\n"
         "chainbox\nplace pasteboard\nmenu \"&Morvit\" \"Use &Story as Prototype\"\n" SOURCE,
         "textbox \"\"", "expect story \"" STORY "\"\n"},
        {"two candidates", SOURCE SOURCE, "textbox \"" PROTO "\"",
         "expect alert \"[M6] You can't have more than one source text box candidate on the "
         "current spread's pasteboard.\"\nexpect story \"" PROTO "\"\n"},
        {"none", "", "textbox \"" PROTO "\"",
         "expect alert \"[M32] You must have a source text box candidate on the current "
         "spread's pasteboard.\"\n"},
        {"only the current box", "", "textbox \"" PROTO "\"\nplace pasteboard",
         "expect alert \"[M32] You must have a source text box candidate on the current "
         "spread's pasteboard.\"\nexpect story \"" PROTO "\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        EXPECT_EQ(play(std::string("activate\ndocument\n") + c.boxes + c.target +
                       "\nmenu \"&Morvit\" \"Imp&ort from Pasteboard\"\n" + c.after +
                       "expect no alert\n"),
                  "");
        bool runs = std::string(c.after).find("expect alert") == std::string::npos;
        EXPECT_EQ(progressopenings(), runs ? 1 : 0);
    }
#undef SOURCE
}

// An empty prototype is refused before the run; when it is a marked story
// elsewhere, its box is made current to show it.
TEST_F(EndToEndImportSources, AnEmptyPrototypeIsRefused)
{
    const char* setups[] = {
        "textbox \"\"",
        "textbox \"\"\nmenu \"&Morvit\" \"Use &Story as Prototype\"\ntextbox \"target\"",
    };
    for (const char* setup : setups) {
        SCOPED_TRACE(setup);
        fresh();
        EXPECT_EQ(play(std::string("activate\nclipboard \"Apple,3\\r\"\n") + setup + R"(
menu "&Morvit" "Import from &Clipboard"
expect alert "[M5] You can't use an empty prototype."
expect story ""
expect no alert
)"),
                  "");
        EXPECT_EQ(progressopenings(), 0);
    }
}

// A selection in the current story is the prototype and the output
// replaces it; a marked prototype in another story is taken whole and
// kept, and the output replaces the current story's selection.
TEST_F(EndToEndImportSources, TheOutputReplacesThePrototypeOrTheSelection)
{
    EXPECT_EQ(play(R"(activate
textbox "Head|)" PROTO R"(|Tail"
select 5 37
clipboard ")" DATA R"("
menu "&Morvit" "Import from &Clipboard"
expect story "Head|)" STORY R"(|Tail"
expect closing ")" FINISHED R"("
)"),
              "");
    fresh();
    EXPECT_EQ(play(R"(activate
textbox ")" PROTO R"("
select 2 5
menu "&Morvit" "Use &Story as Prototype"
textbox "Head|Tail"
select 4 5
clipboard ")" DATA R"("
menu "&Morvit" "Import from &Clipboard"
expect story "Head)" STORY R"(Tail"
expect closing ")" FINISHED R"("
)"),
              "");
    EXPECT_EQ(storyofbox(0), u"\u00ABfields name, qty\u00BB\u00ABname\u00BB: \u00ABqty\u00BB\r");
}

// A prototype that does not parse shows its alert and fails the run; the
// prototype's box is left current with the offending text selected, and
// nothing is written.
TEST_F(EndToEndImportSources, APrototypeThatDoesNotParseFailsTheRun)
{
#define BADPROTO R"(ab \u00ABfields a\u00BB\u00ABa b c\u00BBx)"
    const char* setups[] = {
        "textbox \"" BADPROTO "\"",
        "textbox \"" BADPROTO "\"\nmenu \"&Morvit\" \"Use &Story as Prototype\"\n"
        "textbox \"target\"",
    };
    for (const char* setup : setups) {
        SCOPED_TRACE(setup);
        fresh();
        EXPECT_EQ(play(std::string("activate\nclipboard \"1\\r\"\n") + setup + R"(
menu "&Morvit" "Import from &Clipboard"
expect alert contains "[P17] Morvit expected to find an end of statement"
expect no alert
expect closing "Failed."
expect story ")" BADPROTO R"("
expect selection 16 17
)"),
                  "");
    }
    EXPECT_EQ(storyofbox(1), u"target"); // the target of the marked prototype's run
#undef BADPROTO
}

// A global setting that is refused with a warning ends the run before any
// record is read; with no error counted the run closes as finished.
TEST_F(EndToEndImportSources, ARefusedSettingEndsTheRunWithItsWarning)
{
#define SETPROTO R"(\u00ABset filetype to \"bogus\"\u00BB)" PROTO
    EXPECT_EQ(play(R"(activate
textbox ")" SETPROTO R"("
clipboard ")" DATA R"("
menu "&Morvit" "Import from &Clipboard"
expect alert "[M7] You've \u2018set\u2019 an unrecognized \u2018filetype\u2019."
expect no alert
expect closing "Finished."
expect story ")" SETPROTO R"("
)"),
              "");
#undef SETPROTO
}

#undef PROTO
#undef DATA
#undef STORY
#undef FINISHED

} // namespace
