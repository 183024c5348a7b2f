// The import commands and the run's helpers: which story is the target and
// which text the prototype, the pasteboard's source box copied to the
// clipboard, the prototype mark, the chain overflow test of each face, the
// set-up of the run's modules and its undoing, the main window's state and
// the tick arithmetic across a wrap of the Windows tick count.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "executor/exec.h"
#include "executor/settings.h"
#include "foundation/messages.h"
#include "foundation/owndata.h"
#include "foundation/winservices.h"
#include "host/host.h"
#include "shell/import.h"
#include "shelltest.h"
#include "support/clipboard.h"
#include "win/winstandin.h"

namespace {

class ImportTest : public ShellTest {
public: // the cases' set-ups use the helpers too
    host::document* doc = nullptr;

    void SetUp() override
    {
        ShellTest::SetUp();
        doc = &host::newdocument();
    }

    xtboxref textbox(std::u16string text)
    {
        return host::addtextbox(*doc, std::move(text)).ref;
    }
    static void select(xtboxref b, int32 start, int32 end)
    {
        host::boxstory(b)->select(start, end);
    }
    static void mark(xtboxref b)
    {
        xtboxref was = xt.box.curbox();
        host::setcurbox(b);
        useasprototype();
        host::setcurbox(was);
    }
    static std::u16string storytext(xtboxref b)
    {
        return host::boxstory(b)->text();
    }
    // Alerts shown since the last clear, as their texts.
    static std::vector<std::string> alerts()
    {
        std::vector<std::string> texts;
        for (const winalert& a : winalerts())
            texts.push_back(a.text);
        return texts;
    }
    // Whether the progress dialog was opened since the reset.
    static bool progressopened()
    {
        int32 id = host::ui::ownidbase() + owndlg_importprogress;
        for (const host::ui::dialogevent& e : host::ui::dialoglog())
            if (e.id == id && e.what == "opened")
                return true;
        return false;
    }
};

// ---- the target and the prototype ----

// Each case runs Import from File, whose open-file dialog is left
// unanswered (a cancel): the run ends before anything is written, with
// the target and the prototype resolved.
TEST_F(ImportTest, ResolvesTheTargetAndThePrototype)
{
    struct Case {
        const char* what;
        // Selects, marks and makes current; a is current before, a2 follows
        // a in its chain, b has a story of its own.
        std::function<void(xtboxref a, xtboxref a2, xtboxref b)> setup;
        char target, proto; // 'a' or 'b'
        int32 start, end;   // the prototype's range
        int32 tstart, tend; // the target's selection
    };
    const Case cases[] = {
        {"a selection is the prototype",
         [](xtboxref a, xtboxref, xtboxref) { select(a, 2, 5); }, 'a', 'a', 2, 5, 2, 5},
        {"an empty selection takes the whole story",
         [](xtboxref a, xtboxref, xtboxref) { select(a, 3, 3); }, 'a', 'a', 0, 10, 3, 3},
        {"a marked prototype in another story is taken whole",
         [](xtboxref a, xtboxref, xtboxref b) {
             select(b, 1, 4);
             mark(b);
             select(a, 2, 5);
         },
         'a', 'b', 0, 14, 2, 5},
        {"a mark in the target's own chain leaves the selection the prototype",
         [](xtboxref a, xtboxref a2, xtboxref) {
             mark(a2);
             select(a, 2, 5);
         },
         'a', 'a', 2, 5, 2, 5},
        {"the current box in the middle of a chain: the chain's first box is the target",
         [](xtboxref a, xtboxref a2, xtboxref) {
             select(a, 1, 9);
             host::setcurbox(a2);
         },
         'a', 'a', 1, 9, 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc = &host::newdocument(); // a document of its own: no box is marked
        xtboxref b = textbox(u"Prototype text");
        xtboxref a = textbox(u"Alpha beta");
        xtboxref a2 = textbox(u"");
        ASSERT_TRUE(host::chainafter(a, a2));
        host::setcurbox(a);
        c.setup(a, a2, b);
        winclearalerts();

        importcommand(1);
        EXPECT_EQ(imp.target, a);
        EXPECT_EQ(imp.protobox, c.proto == 'a' ? a : b);
        EXPECT_EQ(imp.protostart, c.start);
        EXPECT_EQ(imp.protoend, c.end);
        EXPECT_EQ(imp.targetstart, c.tstart);
        EXPECT_EQ(imp.targetend, c.tend);
        EXPECT_EQ(imp.targetlen, 10);
        EXPECT_EQ(importsrc.kind, source_file);
        EXPECT_TRUE(progressopened());
        EXPECT_EQ(imp.runstate, run_idle);
        EXPECT_EQ(errorcount, 0);
        EXPECT_TRUE(alerts().empty());
        EXPECT_EQ(storytext(a), u"Alpha beta"); // cancelled before any output
        EXPECT_EQ(storytext(b), u"Prototype text");
    }
}

// The clipboard's text is the data on every face, the host-6 face reading
// it as Windows Latin.
TEST_F(ImportTest, ImportsTheClipboardsText)
{
    xtboxref a = textbox(u"\u00ABfields a, b\u00BB\u00ABb\u00BB;\r");
    const char16_t data[] = u"Zo\u00EB,M\u00E1laga\r\nBob,Oslo\r\n";
    ASSERT_EQ(winputscrap(int32(sizeof data - 2), scrap_utxt, data), 0);
    importcommand(2);
    EXPECT_EQ(storytext(a), u"M\u00E1laga;\rOslo;\r");
    EXPECT_EQ(errorcount, 0);
    EXPECT_EQ(imp.datalength, int32(sizeof data - 2) / (MORVIT_HOST == 6 ? 2 : 1));
    EXPECT_EQ(cliptext(), data); // the clipboard keeps its text
}

// The record loop runs with the document preference at 1 and puts it back
// afterwards; a preference that cannot be read is not touched at all, so
// the document never ends with a value it did not have.
TEST_F(ImportTest, TheDocumentPreferenceIsPutBackOrLeftAlone)
{
    static int32 (*real)(xtdocref, int32*);
    real = xt.doc.getdocpref;
    for (bool readable : {true, false}) {
        SCOPED_TRACE(readable);
        doc = &host::newdocument();
        doc->pref = 7;
        xtboxref a = textbox(u"\u00ABa\u00BB;");
        host::setcurbox(a);
        const char16_t data[] = u"x\r\ny\r\n";
        ASSERT_EQ(winputscrap(int32(sizeof data - 2), scrap_utxt, data), 0);
        std::vector<int32_t> sets = host::docprefsets();
        if (!readable)
            xt.doc.getdocpref = [](xtdocref, int32*) { return int32(xtnomem); };
        importcommand(2);
        xt.doc.getdocpref = real;
        EXPECT_EQ(storytext(a), u"x;y;");
        EXPECT_EQ(doc->pref, 7);
        if (readable) {
            sets.push_back(1);
            sets.push_back(7);
        }
        EXPECT_EQ(host::docprefsets(), sets);
    }
}

#if MORVIT_HOST == 6
// The host-6 build also keeps the host's second window from redrawing
// during the record loop, and redraws it once afterwards.
TEST_F(ImportTest, TheSecondWindowDoesNotRedrawDuringTheLoop)
{
    HWND second = xt.doc.secondwindow();
    ASSERT_NE(second, nullptr);
    winforgetredraws();
    xtboxref a = textbox(u"\u00ABa\u00BB;");
    host::setcurbox(a);
    const char16_t data[] = u"x\r\ny\r\nz\r\n";
    ASSERT_EQ(winputscrap(int32(sizeof data - 2), scrap_utxt, data), 0);
    std::vector<bool> offinloop;
    host::ui::setpumpobserver([&] {
        if (imp.runstate == run_importing)
            offinloop.push_back(winredrawof(second).off);
    });
    importcommand(2);
    host::ui::setpumpobserver({});
    EXPECT_EQ(storytext(a), u"x;y;z;");
    EXPECT_EQ(offinloop, std::vector<bool>(offinloop.size(), true));
    EXPECT_FALSE(offinloop.empty());
    EXPECT_FALSE(winredrawof(second).off);
    EXPECT_EQ(winredrawof(second).redraws, 1);
    EXPECT_EQ(winredrawof(second).lastflags, UINT(RDW_INVALIDATE));
}
#endif

// Import from File without an `open` statement asks the open-file dialog:
// only a cancel, or a choice of other than one file, is a cancel; a dialog
// that fails is reported and fails the run.
TEST_F(ImportTest, TheOpenFileDialogAnswers)
{
    typedef host::ui::fileanswer fa;
    struct Case {
        const char* what;
        fa answer;
        int32 hostcode;       // the host error reported; 0 none
        const char* hostwhat; // its text, or a part of it
        const char* closing;
    };
    const Case cases[] = {
        {"cancelled", fa{fa::cancel, {}, 0}, 0, "", "Cancelled."},
        {"no file chosen", fa{fa::choose, {}, 0}, 0, "", "Cancelled."},
        {"two files chosen", fa{fa::choose, {"/a.csv", "/b.csv"}, 0}, 0, "", "Cancelled."},
        {"the dialog failed", fa{fa::fail, {}, -36}, -36, "open-file dialog", "Failed."},
        {"a file that is not there", fa{fa::choose, {"/no/such/folder/gone.csv"}, 0}, -43,
         "gone.csv", "Failed."},
    };
    xtboxref a = textbox(u"Alpha beta");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t reports = host::errorlog().size();
        size_t dialogs = host::ui::filedialogs().size();
        host::setcurbox(a);
        host::ui::planfiledialog(c.answer);
        importcommand(1);

        ASSERT_EQ(host::ui::filedialogs().size(), dialogs + 1);
        const host::ui::filedialogrun& run = host::ui::filedialogs().back();
        EXPECT_EQ(run.title, "File to Import");
        EXPECT_EQ(run.panel, host::ui::ownidbase() + owndlg_importpanel);
        EXPECT_EQ(run.types, (std::vector<uint32>{0x767374, 0x767363, 0x747874})); // tsv csv txt
        if (c.hostcode != 0) {
            ASSERT_EQ(host::errorlog().size(), reports + 1);
            EXPECT_EQ(host::errorlog().back().code, c.hostcode);
            EXPECT_NE(host::errorlog().back().what.find(c.hostwhat), std::string::npos);
        } else {
            EXPECT_EQ(host::errorlog().size(), reports);
        }
        EXPECT_EQ(errorcount, c.hostcode != 0 ? 1 : 0);
        std::u16string closing;
        for (const host::ui::showntext& t : host::ui::shownlog())
            if (t.id == host::ui::ownidbase() + owndlg_importprogress && t.item == progitem_status)
                closing = t.text;
        EXPECT_EQ(closing, std::u16string(c.closing, c.closing + std::strlen(c.closing)));
        EXPECT_EQ(storytext(a), u"Alpha beta");
    }
}

// The host answers selections in order; one that does not is put in order.
TEST_F(ImportTest, PutsAReversedSelectionInOrder)
{
    xtboxref a = textbox(u"Alpha beta");
    static int32 (*real)(xtstoryref, int32*, int32*);
    real = xt.text.getselection;
    xt.text.getselection = [](xtstoryref s, int32* start, int32* end) {
        return real(s, end, start);
    };
    select(a, 2, 6);
    importcommand(1);
    xt.text.getselection = real;
    EXPECT_EQ(imp.protostart, 2);
    EXPECT_EQ(imp.protoend, 6);
}

TEST_F(ImportTest, AnEmptyPrototypeIsRefusedBeforeTheRun)
{
    struct Case {
        const char* what;
        bool marked; // an empty marked story in another box; else the current story is empty
    };
    for (const Case& c : {Case{"the current story", false}, Case{"a marked story", true}}) {
        SCOPED_TRACE(c.what);
        xtboxref empty = textbox(u"");
        xtboxref a = c.marked ? textbox(u"Alpha beta") : empty;
        if (c.marked)
            mark(empty);
        host::setcurbox(a);
        winclearalerts();
        importcommand(2);
        EXPECT_EQ(alerts(), std::vector<std::string>{"[M5] You can't use an empty prototype."});
        EXPECT_EQ(errorcount, 1);
        EXPECT_FALSE(progressopened());
        // The empty prototype is shown: the marked box becomes current.
        EXPECT_EQ(xt.box.curbox(), empty);
        errorcount = 0;
        if (c.marked)
            mark(empty); // the mark comes off again
    }
}

TEST_F(ImportTest, CtrlAndAltAtImportFromFileAskForTheDump)
{
    struct Case {
        std::vector<int> keys;
        int16 kind; // 3: the pasteboard has no candidate, so no run follows
        uint16 modifiers;
        int16 dump;
    };
    const Case cases[] = {
        {{VK_CONTROL, VK_MENU}, 1, modkey_ctrl | modkey_alt, 1},
        {{VK_CONTROL}, 1, modkey_ctrl, 0},
        {{VK_MENU, VK_SHIFT}, 1, modkey_alt | modkey_shift, 0},
        {{VK_CONTROL, VK_MENU}, 3, modkey_ctrl | modkey_alt, 0},
    };
    xtboxref a = textbox(u"Alpha beta");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " modifiers " << c.modifiers);
        host::setcurbox(a);
        winreleasekeys();
        for (int k : c.keys)
            winsetkeydown(k, true);
        importcommand(c.kind);
        EXPECT_EQ(imp.modifiers, c.modifiers);
        EXPECT_EQ(imp.dumprequest, c.dump);
    }
    winreleasekeys();
}

// ---- the pasteboard ----

TEST_F(ImportTest, CopiesTheOnlyPasteboardCandidate)
{
    struct Case {
        const char* what;
        // Adds the pasteboard's boxes; answers the box expected to be copied.
        std::function<xtboxref(ImportTest&, xtboxref main)> setup;
        int32 answer;
    };
    const Case cases[] = {
        {"no box off the pages", [](ImportTest& t, xtboxref) {
             t.textbox(u"on the page");
             return xtboxref(0);
         }, -1},
        {"one text box off the pages", [](ImportTest& t, xtboxref) {
             xtboxref p = t.textbox(u"source text");
             host::placebox(p, 0, 1);
             return p;
         }, 0},
        {"two text boxes off the pages", [](ImportTest& t, xtboxref) {
             host::placebox(t.textbox(u"one"), 0, 1);
             host::placebox(t.textbox(u"two"), 0, 1);
             return xtboxref(0);
         }, -2},
        {"the only candidate is the current box", [](ImportTest& t, xtboxref main) {
             host::placebox(main, 0, 1);
             (void)t;
             return xtboxref(0);
         }, -1},
        {"a box beside another spread does not count", [](ImportTest& t, xtboxref) {
             host::placebox(t.textbox(u"elsewhere"), 0, 2);
             xtboxref p = t.textbox(u"here");
             host::placebox(p, 0, 1);
             return p;
         }, 0},
        {"a picture box is no candidate", [](ImportTest& t, xtboxref) {
             host::placebox(host::newpicturebox(t.doc->ref), 0, 1);
             return xtboxref(0);
         }, -1},
        {"the prototype's chain is no candidate", [](ImportTest& t, xtboxref) {
             xtboxref proto = t.textbox(u"prototype");
             xtboxref proto2 = t.textbox(u"");
             host::chainafter(proto, proto2);
             host::placebox(proto, 0, 1);
             host::placebox(proto2, 0, 1);
             mark(proto2);
             xtboxref p = t.textbox(u"data");
             host::placebox(p, 0, 1);
             return p;
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc = &host::newdocument();
        host::addpage(*doc);
        xtboxref main = textbox(u"main");
        xtboxref expected = c.setup(*this, main);
        if (expected != 0)
            select(expected, 1, 3);
        select(main, 2, 2);
        host::setcurbox(main);
        OpenClipboard(nullptr);
        EmptyClipboard();
        CloseClipboard();

        EXPECT_EQ(pasteboardcopy(), c.answer);
        EXPECT_EQ(xt.box.curbox(), main);
        EXPECT_EQ(host::boxstory(main)->selstart(), 2);
        if (expected != 0) {
            EXPECT_EQ(cliptext(), storytext(expected));
            EXPECT_EQ(host::boxstory(expected)->selstart(), 1);
            EXPECT_EQ(host::boxstory(expected)->selend(), 3);
        } else {
            EXPECT_EQ(cliptext(), u"<none>");
        }
    }
}

TEST_F(ImportTest, ImportFromPasteboardAlertsWithoutOneCandidate)
{
    xtboxref main = textbox(u"main");
    struct Case {
        int boxes;
        const char* alert;
    };
    const Case cases[] = {
        {0, "[M32] You must have a source text box candidate on the current spread's pasteboard."},
        {2, "[M6] You can't have more than one source text box candidate on the current spread's "
            "pasteboard."},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.boxes; i++)
            host::placebox(textbox(u"source"), 0, 1);
        host::setcurbox(main);
        winclearalerts();
        importcommand(3);
        EXPECT_EQ(alerts(), std::vector<std::string>{c.alert});
        EXPECT_FALSE(progressopened());
    }
}

// ---- the prototype mark ----

TEST_F(ImportTest, UseAsPrototypeMovesTheMarkAndTakesItOff)
{
    xtboxref a = textbox(u"a");
    xtboxref b = textbox(u"b");
    struct Step {
        xtboxref current;
        xtboxref marked; // after the command
    };
    const Step steps[] = {{a, a}, {b, b}, {b, 0}, {a, a}, {a, 0}};
    int32 changes = doc->modified;
    const int32 handles = host::livehandles();
    for (const Step& s : steps) {
        host::setcurbox(s.current);
        useasprototype();
        EXPECT_EQ(findmarkedbox(protomarkid, imp.protomark), s.marked);
        EXPECT_EQ(doc->modified, ++changes);
    }
    EXPECT_EQ(host::livehandles(), handles);
}

TEST_F(ImportTest, OnlyTheMarkItselfMarksABox)
{
    const std::vector<uint8_t> mark = {'p', 'r', 'o', 't', 1, 0};
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        bool marked;
    };
    std::vector<uint8_t> longer = mark;
    longer.push_back(0);
    const Case cases[] = {
        {"the mark", mark, true},
        {"another version", {'p', 'r', 'o', 't', 2, 0}, false},
        {"the mark and more", longer, false},
        {"the mark cut short", {'p', 'r', 'o', 't', 1}, false},
        {"an empty record", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        xtboxref box = textbox(u"box");
        xthandle h = host::newhandle(c.data.data(), int32(c.data.size()));
        if (h == 0)
            h = xt.mem.newhandle(0, 0);
        ASSERT_EQ(putowndata(ownkind_box, box, protomarkid, h), 0);
        xt.mem.disposehandle(h);
        EXPECT_EQ(findmarkedbox(protomarkid, imp.protomark), c.marked ? box : 0);
        host::dropdocument(doc->ref);
        doc = &host::newdocument();
    }
}

TEST_F(ImportTest, TheImportRecordsAreMadeAtActivation)
{
    EXPECT_EQ(host::handlebytes(imp.protomark), (std::vector<uint8_t>{'p', 'r', 'o', 't', 1, 0}));
    std::vector<uint8_t> name = host::handlebytes(imp.namerecord);
    ASSERT_EQ(name.size(), 70u);
    EXPECT_EQ(std::string(name.begin(), name.begin() + 4), "name");
    EXPECT_EQ(name[4], 1);
    EXPECT_EQ(imp.runstate, run_idle);

    // Without memory for them activation fails.
    host::ui::quit();
    host::reset();
    ASSERT_EQ(hostbind(host::hostrecord(MORVIT_HOST)), 0);
    for (int32 n : {0, 1}) {
        SCOPED_TRACE(n);
        host::failafter(host::group::memory, n, true);
        EXPECT_FALSE(importalloc());
        EXPECT_EQ(imp.protomark, 0);
        EXPECT_EQ(imp.namerecord, 0);
        host::failafter(host::group::memory, -1);
        EXPECT_EQ(host::livehandles(), 0);
    }
}

// ---- the chain's overflow ----

TEST_F(ImportTest, TheLastBoxOfTheChainTellsOverflow)
{
    struct Case {
        const char* what;
        int boxes;       // in the chain
        int overflowat;  // the box set overflowing (-1 none)
        int asked;       // the box asked about
        bool overflowed;
    };
    const Case cases[] = {
        {"one box", 1, -1, 0, false},
        {"one box overflowing", 1, 0, 0, true},
        {"asked at the first box of an overflowing chain", 3, 2, 0, true},
        {"asked in the middle", 3, 2, 1, true},
        {"set on the chain's first box", 2, 0, 0, true},
        {"a chain with room", 3, -1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<xtboxref> chain = {textbox(u"text")};
        for (int i = 1; i < c.boxes; i++) {
            chain.push_back(textbox(u""));
            ASSERT_TRUE(host::chainafter(chain[i - 1], chain[i]));
        }
        if (c.overflowat >= 0)
            host::setoverflow(chain[c.overflowat], true);
        int32 handles = host::livehandles();
        EXPECT_EQ(chainoverflowed(chain[c.asked]), c.overflowed);
        EXPECT_EQ(host::livehandles(), handles);
    }

    // No lines to read: no overflow.
    EXPECT_FALSE(chainoverflowed(0));
    EXPECT_FALSE(chainoverflowed(host::newpicturebox(doc->ref)));
    xtboxref over = textbox(u"text");
    host::setoverflow(over, true);
    host::failafter(host::group::text, 0);
    EXPECT_FALSE(chainoverflowed(over));
    host::failafter(host::group::text, -1);
    EXPECT_TRUE(chainoverflowed(over));
}

// ---- set-up and tear-down ----

// Every memory call of the set-up fails in turn: each failing stage shows
// [M3] and names the stages completed, and the tear-down gives back exactly
// what they made.
TEST_F(ImportTest, ASetUpThatFailsIsUndoneStageByStage)
{
    const int32 handles = host::livehandles(), ptrs = host::liveptrs();
    const int32 before = host::callcount(host::group::memory);
    ASSERT_EQ(importinit(), 0);
    const int32 calls = host::callcount(host::group::memory) - before;
    importterm();
    std::vector<int32> failed;
    for (int32 n = 0; n <= calls; n++) {
        SCOPED_TRACE(n);
        winclearalerts();
        errorcount = 0;
        host::failafter(host::group::memory, n);
        int32 r = importinit();
        host::failafter(host::group::memory, -1);
        if (r == 0) { // the call that failed was none of a stage's
            EXPECT_EQ(imp.setupstage, 11);
            EXPECT_TRUE(alerts().empty());
            importterm();
            EXPECT_EQ(imp.setupstage, 0);
            EXPECT_EQ(host::livehandles(), handles);
            EXPECT_EQ(host::liveptrs(), ptrs);
            continue;
        }
        EXPECT_EQ(r, -1);
        EXPECT_EQ(alerts(), std::vector<std::string>{"[M3] Morvit can't initialize itself properly; "
                                                     "most likely, there's not enough memory "
                                                     "available."});
        EXPECT_EQ(errorcount, 1);
        EXPECT_GE(imp.setupstage, 1);
        EXPECT_LE(imp.setupstage, 6);
        if (failed.empty() || failed.back() != imp.setupstage)
            failed.push_back(imp.setupstage);
        importterm();
        EXPECT_EQ(imp.setupstage, 0);
        EXPECT_EQ(host::livehandles(), handles);
        EXPECT_EQ(host::liveptrs(), ptrs);
        EXPECT_EQ(host::badmemoryuses(), 0);
    }
    // The arena, the tokenizer and the executor each failed at least once.
    ASSERT_GE(failed.size(), 3u);
    EXPECT_EQ(failed.front(), 1);
    EXPECT_EQ(failed.back(), 6);
}

TEST_F(ImportTest, TheSetUpLoadsTheRunTexts)
{
    debugtree = 1;
    debugterse = 0;
    runtrue[0] = 0;
    ASSERT_EQ(importinit(), 0);
    EXPECT_EQ(debugtree, 0);
    EXPECT_EQ(debugterse, 1);
    EXPECT_EQ(runtrue[0], tunit('t'));
    EXPECT_EQ(runopen[0], tunit(0xAB)); // the opening chevron on every face
    importterm();
}

// ---- the main window and the ticks ----

TEST_F(ImportTest, MainWindowEnablingAnswersTheStateBefore)
{
    HWND w = host::mainwindow();
    EnableWindow(w, 1);
    struct Step {
        bool enable, before, after;
    };
    const Step steps[] = {{false, true, false}, {false, false, false}, {true, false, true},
                          {true, true, true}};
    for (const Step& s : steps) {
        EXPECT_EQ(mainwinenable(s.enable), s.before);
        EXPECT_EQ(IsWindowEnabled(w) != 0, s.after);
    }
}

TEST_F(ImportTest, TicksAreRightAcrossAWrapOfTheTickCount)
{
    struct Case {
        uint32 start;   // the tick count at the mark, in milliseconds
        uint32 elapsed; // milliseconds until the question
        uint32 ticks;
    };
    const Case cases[] = {
        {0, 0, 0},
        {1000, 1000, 60},
        {0xFFFFFF00u, 0x200, 30},          // across the wrap
        {0x7FFFFFF0u, 0x60000000u, 96636764}, // a product that overflows 32 bits
        {0xFFFFFFFFu, 3000, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.start << " + " << c.elapsed);
        host::ui::advanceclock(c.start - GetTickCount());
        uint32 mark = tickmark();
        host::ui::advanceclock(c.elapsed);
        EXPECT_EQ(ticksince(mark), c.ticks);
    }
}

} // namespace
