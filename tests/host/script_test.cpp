// Tests of the script engine: errors that name the line, set-up and
// expectations against the host alone, and a script that drives the tests'
// own plug-in through its menu, a modal answer and a modeless plan.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "hosttest.h"
#include "host/ui/script.h"
#include "testplugin.h"
#include "win/winstandin.h"
#include "xtapi/xtfile.h"

namespace {

namespace fs = std::filesystem;

// Gives every test a cleared host interface and clipboard, and a temporary folder that stands in
// for the Windows folder. A test passes a script to run() and gets back an empty string on success
// or the text of the first failure, which begins with its line. The host keeps its boxes, menus
// and active plug-in from one run() to the next within a test, so later short scripts build on
// earlier ones; expecterror() resets the host to prevent just that.
class Script : public HostFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first here and last in TearDown, so the script state is set and
        // cleared while the host fixture is up.
        HostFixture::SetUp();
        host::ui::reset();
        winclipboardreset();
        // The process id keeps test programs running at the same time out of each other's ini
        // files. Tests of one process share the path, so each must remove the folder when it ends.
        folder = fs::temp_directory_path() / ("morvit-script-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        winsetwindowsfolder(folder.string());
    }
    void TearDown() override
    {
        host::ui::reset();
        winsetwindowsfolder("");
        // With an error code remove_all does not throw, so a folder that cannot be removed does
        // not stop the rest of the clean-up.
        std::error_code ec;
        fs::remove_all(folder, ec);
        winclipboardreset();
        HostFixture::TearDown();
    }
    std::string run(std::string_view text)
    {
        // The 8 matches the number with which the file test below asks for its service table, so
        // scripts and direct calls deal with the same face.
        return host::ui::runscript(text, {8, testplugin::activate});
    }
    // Each script runs on a fresh host and fails with the error given.
    void expecterror(const char* script, const char* error)
    {
        SCOPED_TRACE(script);
        // Without both resets a row would see what earlier rows left: "place 1" expects no current
        // box although rows before it made text boxes.
        host::reset();
        host::ui::reset();
        std::string got = run(script);
        EXPECT_EQ(got.substr(0, std::strlen(error)), error) << got;
    }
    fs::path folder;
};

TEST_F(Script, ErrorsNameTheLine)
{
    struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"textbox \"a\"\n\nfrobnicate 3", "line 3: unknown command frobnicate"},
        {"textbox \"open", "line 1: a text is not closed"},
        {"textbox \"\\q\"", "line 1: unknown escape \\q"},
        {"textbox \"\\u12\"", "line 1: a \\u escape needs 4 hexadecimal digits"},
        {"select 1", "line 1: expected: select START END"},
        {"select x 2", "line 1: expected: select START END"},
        {"answer 1", "line 1: the plug-in has no ids yet"},
        {"activate\nanswer 1\n  set 3 \"x\"\n", "line 2: the steps have no end"},
        {"activate\nanswer 1\n  frob 3\nend", "line 3: not a dialog step"},
        {"activate\nanswer 1\n  wait 2\nend", "line 3: a modal dialog's answer does not wait"},
        {"textbox \"ab\"\nexpect story \"ac\"", "line 2: the story is \"ab\", expected \"ac\""},
        {"expect clipboard \"x\"", "line 1: the clipboard holds no text"},
        {"expect alert \"x\"", "line 1: no alert came; expected \"x\""},
        {"activate\nmenu \"&Test\" \"&Off\"", "line 2: menu: "},
        {"activate\nmenu \"&Test\" \"Nothing\"", "line 2: menu: "},
        {"\"quoted\" first", "line 1: a line begins with a command"},
        {"activate\nanswer 2147483647", "line 2: no own id has the number 2147483647"},
        {"activate\nquery 2147483647 0 answers 0", "line 2: the question is one of 0 to 10"},
        {"clock step 0", "line 1: the clock's step is at least 1"},
        {"file", "line 1: expected: file \"path\" ... | file none"},
        {"file \"a\" none", "line 1: expected: file \"path\" ..."},
        {"file fail 0", "line 1: expected: file \"path\" ..."},
        {"file \"\"", "line 1: a file's path is empty"},
        {"file \"/x/a.txt\" \"/x/a\\u0000b\"", "line 1: a file's path holds a NUL"},
        {"place 1", "line 1: no current box"},
        {"textbox \"a\"\nplace 2", "line 2: no page 2: the document has 1"},
        {"textbox \"a\"\nplace pasteboard 2", "line 2: no spread 2: the document has 1"},
        {"textbox \"a\"\nplace board", "line 2: expected: place PAGE | place pasteboard"},
        {"pages 3", "line 1: no current document"},
        {"document\npages 0", "line 2: expected: pages N (1 to 100000)"},
        {"facing yes", "line 1: expected: facing on|off"},
        {"picturebox\nchainbox", "line 2: the current box is no text box"},
        {"overflow on", "line 1: no current box"},
        {"expect hosterror -43", "line 1: expected: expect hosterror CODE [contains] \"text\""},
        {"expect hosterror -43 \"x\"", "line 1: no host error came; expected -43 \"x\""},
        {"expect closing \"Done\"", "line 1: no modeless dialog ran"},
    };
    for (const auto& c : cases)
        expecterror(c.script, c.error);
}

TEST_F(Script, SetsUpAndExpectsWithoutAPlugIn)
{
    // In a raw string the escapes reach the script engine undecoded, so comparing them with the
    // literal characters tests the engine's own decoding. The selection is given backwards as 5 1
    // and must come back in order as 1 5.
    EXPECT_EQ(run(R"(# a comment line
textbox "Caf\u00E9 \U0001F600"   # a comment after the words
expect story "Café 😀"
expect story contains "é"
select 5 1
expect selection 1 5# a comment right after a word
picturebox
clipboard "to \"paste\""
expect clipboard "to \"paste\""
clipboard empty
expect clipboard empty
ini "vo.ini" "Morvit" "MacKeyShortcuts" "0"
ini "vo.ini" "Morvit" "Other" "x"
ini "vo.ini" "morvit" "mackeyshortcuts" "1"
expect no alert
expect menubar empty
expect hooks 0
expect accelerators 0
clock step 3
clock advance 100
)"),
              "");
    // The virtual clock moved by the jump; nothing polled the queue since.
    EXPECT_EQ(host::ui::tickcount(), 100u);
    // The ini file keeps one section with each key once, the last value winning.
    char value[16] = {};
    // The script names only "vo.ini"; the file is looked for in the folder that SetUp made the
    // Windows folder.
    std::string ini = (folder / "vo.ini").string();
    EXPECT_EQ(GetPrivateProfileStringA("Morvit", "MacKeyShortcuts", "?", value, sizeof value,
                                       ini.c_str()),
              1u);
    // The length 1 alone proves little, since the default "?" is one character long too; the value
    // shows that the key was found.
    EXPECT_STREQ(value, "1");
    GetPrivateProfileStringA("Morvit", "Other", "?", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, "x");
    std::ifstream in(ini);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Section and key match without regard to case. The section keeps its first spelling, while
    // the rewritten key takes the last spelling and value but stays in its place before Other.
    EXPECT_EQ(all, "[Morvit]\r\nmackeyshortcuts=1\r\nOther=x\r\n");

    // The picture box is current: no story to expect.
    EXPECT_EQ(run("expect story \"x\""), "line 1: no current text box");
}

TEST_F(Script, AlertsAreExpectedInTurn)
{
    // Alerts before the script started are not its own.
    MessageBoxA(nullptr, "earlier", "Morvit", 0);
    // The one menu item raises two alerts, and each expectation takes the oldest one left. The
    // last line passes only because both have been taken.
    EXPECT_EQ(run(R"(activate
expect no alert
menu "&Test" "&Warn"
expect alert contains "[M5]"
expect alert "second \u00ABx\u00BB"
expect no alert
)"),
              "");
    EXPECT_EQ(run("menu \"&Test\" \"&Warn\"\nexpect no alert"),
              "line 2: an alert: \"[M5] You can't use an empty prototype.\"");
    // Without "contains" the whole text must match, so the "[M5]" that was enough above fails
    // here.
    EXPECT_EQ(run("menu \"&Test\" \"&Warn\"\nexpect alert \"[M5]\""),
              "line 2: the alert was \"[M5] You can't use an empty prototype.\", expected "
              "\"[M5]\"");
}

TEST_F(Script, HostErrorsAreExpectedInTurn)
{
    // Host errors queue apart from alerts: the same menu item raises both kinds, and the script
    // succeeds though it never mentions its two alerts.
    EXPECT_EQ(run(R"(activate
expect no hosterror
menu "&Test" "&Warn"
expect hosterror -43 "Not found"
expect hosterror -108 contains "\u00ABx\u00BB"
expect no hosterror
)"),
              "");
    EXPECT_EQ(run("menu \"&Test\" \"&Warn\"\nexpect no hosterror"),
              "line 2: a host error: -43 \"Not found\"");
    // Code and text must both match. Here the text is right and only the code differs; in the next
    // check the code is right and the text is not contained.
    EXPECT_EQ(run("menu \"&Test\" \"&Warn\"\nexpect hosterror -36 \"Not found\""),
              "line 2: the host error was -43 \"Not found\", expected -36 \"Not found\"");
    EXPECT_EQ(run("menu \"&Test\" \"&Warn\"\nexpect hosterror -43 contains \"memory\""),
              "line 2: the host error was -43 \"Not found\", expected -43 \"memory\"");
}

TEST_F(Script, ClosingLineOfTheRunsModelessDialog)
{
    // The first run has no plan and goes on to "Done". The plan must stand before the menu command
    // it serves, and its click after one wait ends the second run with "Stopped".
    EXPECT_EQ(run(R"(activate
menu "&Test" "&Run"
expect closing "Done"
modeless 0
  wait 1
  click 2
end
menu "&Test" "&Run"
expect closing "Stopped"
)"),
              "");
    // The earlier plan was used up by its run, so this run has none and ends with "Done" again.
    EXPECT_EQ(run("menu \"&Test\" \"&Run\"\nexpect closing \"Stopped\""),
              "line 2: dialog 0 closed with \"Done\", expected \"Stopped\"");
    // the front-most open modeless dialog is the one
    xtdlgref d = 0;
    ASSERT_EQ(testplugin::current().dlg.openmodeless(testplugin::current().base, nullptr, &d), 0);
    // The last closed dialog did say "Done", so this would succeed if the engine looked there; the
    // failure proves that the open dialog goes first.
    EXPECT_EQ(run("expect closing \"Done\""), "line 1: dialog 0 showed no status text");
    testplugin::current().dlg.closemodeless(d, 2);
}

TEST_F(Script, FileAnswersPagesChainsAndOverflow)
{
    // The four file lines only queue answers, which the direct calls at the end use up. Each new
    // box becomes current, so "place 4" and "overflow on" act on the chained box and leave the
    // first on the pasteboard.
    ASSERT_EQ(run(R"(file "/x/a.txt" "C:\\b.txt"
file none
file cancel
file fail -49
document
pages 5
pages 2
facing on
textbox "a"
place pasteboard 3
chainbox
place 4
overflow on
)"),
              "");
    host::document* d = host::curdocument();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pages.size(), 5u) << "pages are not taken away";
    EXPECT_TRUE(d->facing);
    ASSERT_EQ(d->boxes.size(), 2u);
    // Both references are used again after another chainbox, so a box must stay where it is in
    // memory when a new one is made.
    const host::box& first = *host::findbox(d->boxes[0]);
    const host::box& second = *host::findbox(d->boxes[1]);
    // Page 0 marks a pasteboard box; its spread then tells where it lies. With facing pages, five
    // pages make three spreads, so 3 is the last one allowed.
    EXPECT_EQ(first.page, 0);
    EXPECT_EQ(first.spread, 3);
    EXPECT_EQ(first.next, second.ref);
    EXPECT_EQ(second.story, first.story);
    EXPECT_EQ(host::curbox(), &second);
    EXPECT_EQ(second.page, 4);
    EXPECT_TRUE(second.overflow);
    EXPECT_FALSE(first.overflow);
    // a second chainbox goes after the chain's last box, from any box of it
    host::setcurbox(first.ref);
    ASSERT_EQ(run("chainbox"), "");
    EXPECT_EQ(second.next, host::curbox()->ref);

    // the plans answer the next four dialogs in order
    auto f = hosttable<xtfilesvc<8>>(8, xtif_file);
    xtfileref r = 0;
    ASSERT_EQ(f.newfileref(&r), 0);
    int32 n = 0;
    EXPECT_EQ(f.openfiledialog("t", nullptr, nullptr, r), 0);
    EXPECT_EQ(f.chosencount(r, &n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(f.openfiledialog("t", nullptr, nullptr, r), 0);
    EXPECT_EQ(f.chosencount(r, &n), 0);
    // The same file reference held two paths before, so a dialog that succeeds with no files must
    // also clear the earlier choice.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(f.openfiledialog("t", nullptr, nullptr, r), -128);
    EXPECT_EQ(f.openfiledialog("t", nullptr, nullptr, r), -49);
    // This fifth dialog has no plan left and answers as a cancelled one does.
    EXPECT_EQ(f.openfiledialog("t", nullptr, nullptr, r), -128);
    f.releasefileref(r);
}

TEST_F(Script, DrivesThePlugInThroughMenusAndDialogs)
{
    // The first ok meets an empty field 3 and is refused, which leaves the dialog open for the
    // steps after it; the second is accepted. The modeless plan lets the run reach record 2 before
    // its click stops it.
    std::string got = run(R"(refuse on
activate refused
refuse off
activate
expect registered dialog 1
expect registered item 2
expect registered event command
expect menu "&Test" "&Ask..." enabled
expect menu "Test" "Off" disabled
expect menu "&Test" "&Typed" checked
expect menu "&Test" "&Gone" absent
answer 1
  expect 3 "start"
  expect 5 value 1
  set 3 ""
  ok
  set 3 "Ann \u00AB"
  click 6
  ok
end
menu "&Test" "&Ask..."
expect dialog 1 opened
expect dialog 1 refused
expect dialog 1 accepted
expect dialog 1 not open
modeless 0
  wait 1
  click 2
end
menu "&Test" "&Run"
expect status "Record 1"
expect status "Record 2"
expect status "Stopped"
expect dialog 0 closed
quit
expect menubar empty
)");
    EXPECT_EQ(got, "");
    // These values outlive the script's quit. The name shows the decoded escape, and 6 is the
    // button clicked in place of 5, which was set at the start.
    EXPECT_EQ(testplugin::current().name, u"Ann \u00AB");
    EXPECT_EQ(testplugin::current().radio, 6);
    EXPECT_EQ(testplugin::current().steps, 2);
    EXPECT_EQ(testplugin::current().formanswer, 0);
}

TEST_F(Script, FailingDialogAnswersNameTheCommandsLine)
{
    struct {
        const char* script;
        const char* error;
    } cases[] = {
        // The plan expects a text the field does not show.
        {"activate\nanswer 1\n  expect 3 \"other\"\n  cancel\nend\nmenu \"&Test\" \"&Ask...\"",
         "line 6: dialog "},
        // No answer planned: the dialog is cancelled and the line fails.
        {"activate\nmenu \"&Test\" \"&Ask...\"", "line 2: dialog "},
        // The front modeless dialog is not open now.
        {"activate\ndialog 0 click 2", "line 2: dialog 0 is not the front modeless dialog"},
        {"activate\nexpect dialog 1 accepted", "line 2: dialog 1 was not accepted"},
        {"activate\nexpect registered dialog 2", "line 2: own id 2 has callback kind 1"},
        {"activate\nexpect registered dialog 3", "line 2: nothing is registered under own id 3"},
        {"activate\nexpect registered event noop", "line 2: no handler of event 10"},
        {"activate refused", "line 1: the plug-in was accepted"},
    };
    for (const auto& c : cases)
        expecterror(c.script, c.error);
}

TEST_F(Script, MalformedScriptsFailCleanly)
{
    // Scripts made of the language's own words in random order, and of raw
    // bytes: each ends with an answer (success or "line N: ..."), never
    // with a crash or a hang.
    static const char* const words[] = {
        "activate", "quit", "textbox", "\"ab\"", "select", "0", "1", "-5", "0x7FFFFFFF",
        "99999999999999", "menu", "\"&Test\"", "\"&Ask...\"", "\"&Run\"", "answer",
        "modeless", "end", "ok", "cancel", "click", "set", "choose", "wait", "expect",
        "story", "dialog", "item", "value", "alert", "no", "press", "\"<\"", "hold", "alt",
        "query", "convert", "\"0\"", "gives", "answers", "ini", "\"\\u00AB\"",
        "clipboard", "empty", "event", "noop", "owndata", "box", "#", "\"\\U0010FFFF\"",
        "registered", "numbers", "\n", "\n", "\n",
    };
    // The fixed seed gives the same scripts on every run, so a failure can be repeated. It must
    // not be zero, because shifts and exclusive ors would then yield zero for ever.
    uint64_t seed = 0x5EED;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return uint32(seed >> 11);
    };
    for (int round = 0; round < 300; round++) {
        std::string script;
        // Lengths run from 0 to 39, so empty scripts occur too.
        int count = int(next() % 40);
        for (int k = 0; k < count; k++) {
            // Every fifth round, 60 of the 300, is made of raw bytes, NUL among them; the others
            // join words with spaces.
            if (round % 5 == 4)
                script += char(next() % 256);
            else
                script += std::string(words[next() % std::size(words)]) + " ";
        }
        SCOPED_TRACE(script);
        host::reset();
        host::ui::reset();
        std::string got = run(script);
        EXPECT_TRUE(got.empty() || got.rfind("line ", 0) == 0) << got;
        // A random script may activate the plug-in and never quit it, so it is ended here before
        // the next round resets the host under it.
        if (host::ui::activeface() != 0)
            host::ui::quit();
    }
}

} // namespace
