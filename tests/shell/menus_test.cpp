// The menu and the shortcuts: the menu built from its resources (once,
// however often the host asks), item states by the current document and
// box, item and shortcut commands, the Alt-key hook, and a tear-down that
// leaves no menu, hook or accelerator table.
#include <cstring>

#include "shelltest.h"

namespace {

// Data stored under protomarkid makes item 8 checked, data under storynameid item 9. The two ids
// differ only in their top byte.
constexpr uint32 protomarkid = 0x43504941;
constexpr uint32 storynameid = 0x63504941;

// The index is the item number used throughout: in shell.itemids, and as the position in a
// situation's string of states. The empty texts at 4, 7 and 12 are the separators.
const char16_t* const itemtexts[15] = {
    u"&Import from File...", u"Import from &Clipboard", u"Imp&ort from Pasteboard",
    u"Import from SQL &Database...", u"", u"&Make Header/Footer...", u"&Update Headers/Footers",
    u"", u"Use &Story as Prototype", u"&Name Story...", u"Nam&e Substory...",
    u"&Find Story/SubStory...", u"", u"&Preferences", u"&About...",
};

TEST_F(ShellTest, BuildsTheMenuAndTheShortcutsFromTheResources)
{
    host::ui::menubarmenu m = ourmenu();
    EXPECT_EQ(m.title, u"&Morvit");
    ASSERT_EQ(m.items.size(), 15u);
    for (size_t i = 0; i < 15; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.items[i].text, itemtexts[i]);
        EXPECT_EQ(m.items[i].separator, i == 4 || i == 7 || i == 12);
        // Separators have a place in shell.itemids too, so 4, 7 and 12 need no exception.
        EXPECT_EQ(m.items[i].id, shell.itemids[i]);
    }
    const std::vector<host::ui::menuentry>& prefs = m.items[13].sub;
    ASSERT_EQ(prefs.size(), 4u);
    const char16_t* const pages[] = {u"&Data...", u"&View...", u"&Range...", u"&General..."};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(prefs[i].text, pages[i]);
        EXPECT_EQ(prefs[i].id, shell.prefsids[i]);
    }
    EXPECT_EQ(host::callcount(host::group::menu, "onetimeitem"), 1);
    EXPECT_FALSE(m.items[3].enabled);  // the host answers the SQL item
    EXPECT_EQ(winlivemenus(), 0);      // the Windows menus went once built

    // Five Alt character accelerators, each with a command of the host's.
    ASSERT_NE(shell.accel, nullptr);
    EXPECT_EQ(winliveaccels(), 1);
    // One entry more than expected, so that a sixth accelerator would make the copy return 6
    // instead of going unnoticed.
    ACCEL e[6] = {};
    ASSERT_EQ(CopyAcceleratorTableA(shell.accel, e, 6), 5);
    // The position is the shortcut number, so the backslash is 3 and the bar 4.
    const char keys[] = "<=>\\|";
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        // FALT alone, without FVIRTKEY, means that the key is a character code and not a virtual
        // key. This is why the hook tests work with character messages.
        EXPECT_EQ(e[i].fVirt, FALT);
        EXPECT_EQ(e[i].key, WORD(keys[i]));
        EXPECT_EQ(e[i].cmd, WORD(shell.shortcutids[i]));
        // Compares each id with the ones before it, ten pairs in all; two equal ids would make two
        // keys give the same command.
        for (int k = 0; k < i; k++)
            EXPECT_NE(shell.shortcutids[k], shell.shortcutids[i]);
    }
}

// Installing again must not add a second menu. The log is cleared first, so the counts belong to
// this install alone: one menu taken off the bar, and two disposed of, the menu itself and its
// Preferences submenu.
TEST_F(ShellTest, ASecondInstallReplacesTheMenuAndTheShortcuts)
{
    int16 oldshortcut = shell.shortcutids[0];
    HACCEL oldaccel = shell.accel;
    host::clearcalllog();
    ASSERT_TRUE(host::ui::sendevent(ev::installmenus, nullptr));
    EXPECT_EQ(host::callcount(host::group::menu, "removemenu"), 1);
    EXPECT_EQ(host::callcount(host::group::menu, "disposemenu"), 2);
    EXPECT_EQ(ourmenu().items.size(), 15u);
    EXPECT_EQ(winliveaccels(), 1);
    // With a null buffer CopyAcceleratorTableA returns the number of entries, so a table still
    // alive would answer 5.
    EXPECT_EQ(CopyAcceleratorTableA(oldaccel, nullptr, 0), 0);  // destroyed
    // The ids are drawn anew, so a shortcut id must not be kept across an install.
    EXPECT_NE(shell.shortcutids[0], oldshortcut);
}

// ---- item states ----

// What one situation makes of the items: per item (0 to 14) 'E' enabled,
// '-' disabled, ' ' a separator; the checked items; whether the shortcuts
// aim at the document's window.
struct Situation {
    const char* what;
    // Documents of earlier situations are not removed, so each setup makes a new one, or chooses
    // none with setcurdocument(-1).
    void (*setup)();
    const char* states;
    bool protochecked, namechecked;
    bool aims;
};

// The new document and its box become the current ones, which the callers rely on when they adjust
// the menus next.
host::box& textboxdoc(bool masters = false)
{
    host::document& d = host::newdocument();
    d.showmasters = masters;
    return host::addtextbox(d, u"text");
}

// The clipboard must be open before it can be emptied or filled, and SetClipboardData wants a
// movable block. Once handed over, the block belongs to the system and is not freed here. The size
// takes in the closing null that CF_UNICODETEXT needs: five units of two bytes, 10 in all.
void setclip()
{
    OpenClipboard(nullptr);
    EmptyClipboard();
    const char16_t text[] = u"data";
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::memcpy(GlobalLock(h), text, sizeof text);
    GlobalUnlock(h);
    SetClipboardData(CF_UNICODETEXT, h);
    CloseClipboard();
}

// Holder 0 is the story's, holder 1 the box's own. The same six bytes are stored under either id,
// so the check marks expected below depend on data being there and not on what it says.
void markbox(host::box& b, int holder, uint32 id)
{
    host::setholderdata(b.holders[holder], id, {'p', 'r', 'o', 't', 1, 0});
}

// To read the states, take the empty clipboard case: E-E- enables items 0 and 2 and disables 1,
// the clipboard import, and 3, the SQL import; -E disables Make Header/Footer and enables Update;
// EEEE enables 8 to 11, and EE enables Preferences and About.
const Situation situations[] = {
    {"no document", [] { host::setcurdocument(-1); }, "---- -- ---- EE", false, false, false},
    {"text box, text on the clipboard", [] { textboxdoc(); setclip(); }, "EEE- -E EEEE EE", false,
     false, true},
    {"text box, empty clipboard", [] { textboxdoc(); }, "E-E- -E EEEE EE", false, false, true},
    {"picture box",
     [] {
         host::document& d = host::newdocument();
         host::addbox(d, host::boxkind_picture);
         // The text is there on purpose: item 1 is then disabled because of the box and not
         // because the clipboard is empty.
         setclip();
     },
     "---- -- ---E EE", false, false, false},
    {"another host mode",
     [] {
         textboxdoc();
         setclip();
         // Everything else is as in the second situation, so the mode alone disables the items and
         // takes away the target.
         host::sethostmode(2);
     },
     "---- -- ---- EE", false, false, false},
    {"master page, lone text box", [] { textboxdoc(true); setclip(); }, "---- E- ---E EE", false,
     false, true},
    {"master page, linked text box",
     [] {
         host::box& a = textboxdoc(true);
         host::box& b = host::addtextbox(*host::finddocument(a.doc), u"");
         host::chainboxes(a, b);
         // Makes the first box of the chain current. Compared with the lone text box only the
         // chain differs, and it turns item 5 from E to a dash.
         host::setcurbox(a.ref);
     },
     "---- -- ---E EE", false, false, true},
    {"master page, lone text box with the chain flag",
     [] {
         host::box& b = textboxdoc(true);
         // Bit 1 of the text flags is the one chainboxflag reads. The box has no neighbour, yet
         // item 5 is disabled just as for a linked box.
         b.record[size_t(host::boxlay::textflags)] |= 2;
     },
     "---- -- ---E EE", false, false, true},
    {"prototype mark", [] { markbox(textboxdoc(), 0, protomarkid); }, "E-E- -E EEEE EE", true,
     false, true},
    {"story name on the story's holder", [] { markbox(textboxdoc(), 0, storynameid); },
     "E-E- -E EEEE EE", false, true, true},
    {"story name on the box itself", [] { markbox(textboxdoc(), 1, storynameid); },
     "E-E- -E EEEE EE", false, true, true},
    {"marks on a picture box",
     [] {
         host::document& d = host::newdocument();
         host::box& b = host::addbox(d, host::boxkind_picture);
         // Both marks are present and still neither item is checked: on a picture box they do not
         // count.
         markbox(b, 0, protomarkid);
         markbox(b, 0, storynameid);
     },
     "---- -- ---E EE", false, false, false},
};

TEST_F(ShellTest, EnablesAndChecksTheItemsBySituation)
{
    for (const Situation& s : situations) {
        SCOPED_TRACE(s.what);
        // The clipboard and the mode outlast a situation. Without the reset, the text set by the
        // second situation would enable item 1 in the third, which expects an empty clipboard.
        winclipboardreset();
        host::sethostmode(1);
        s.setup();
        host::ui::menubarmenu m = ourmenu();
        ASSERT_EQ(m.items.size(), 15u);
        std::string states;
        for (const host::ui::menuentry& e : m.items)
            states += e.separator ? ' ' : e.enabled ? 'E' : '-';
        EXPECT_EQ(states, s.states);
        EXPECT_EQ(m.items[8].checked, s.protochecked);
        EXPECT_EQ(m.items[9].checked, s.namechecked);
        host::document* d = host::curdocument();
        // The target is the current document's window or null. d is tested because the first
        // situation has no current document.
        EXPECT_EQ(shell.target, s.aims && d ? host::documentwindow(d->ref) : nullptr);
    }
    host::sethostmode(1);
}

// The flag is set on the second box first, where it must change nothing even when that box is
// asked, and then on the first, where it must hold for both.
TEST_F(ShellTest, TheChainFlagIsReadFromTheFirstBoxOfTheChain)
{
    host::box& a = textboxdoc();
    host::box& b = host::addtextbox(*host::finddocument(a.doc), u"");
    ASSERT_TRUE(host::chainboxes(a, b));
    EXPECT_FALSE(chainboxflag(b.ref));
    b.record[size_t(host::boxlay::textflags)] |= 2;
    EXPECT_FALSE(chainboxflag(b.ref));
    a.record[size_t(host::boxlay::textflags)] |= 2;
    EXPECT_TRUE(chainboxflag(b.ref));
    EXPECT_TRUE(chainboxflag(a.ref));
    // In binary 11111101, every bit but the one of value 2. The second box still has its own flag
    // from above, and the answer must be false all the same.
    a.record[size_t(host::boxlay::textflags)] = 0xFD;  // only bit 1 counts
    EXPECT_FALSE(chainboxflag(b.ref));
}

// The menu and the accelerator table go separately. After the menu's disposal adjusting still sets
// the target, without a single call to the menu service; the target is cleared only when the table
// is gone too.
TEST_F(ShellTest, WithoutMenusAdjustingOnlyClearsTheTarget)
{
    textboxdoc();
    host::ui::adjustmenus();
    ASSERT_NE(shell.target, nullptr);
    host::ui::sendevent(ev::disposemenus, nullptr);
    host::clearcalllog();
    host::ui::adjustmenus();
    EXPECT_EQ(shell.target, host::documentwindow(host::curdocument()->ref));  // the table stays
    EXPECT_EQ(host::callcount(host::group::menu), 0);
    DestroyAcceleratorTable(shell.accel);
    // The handle is dead after the call above, so it must not stay in shell.accel for a later step
    // to use.
    shell.accel = nullptr;
    host::ui::adjustmenus();
    EXPECT_EQ(shell.target, nullptr);
}

// ---- commands ----

struct modalcall {
    int32 id;
    int16 firstword;  // of the parameter record; -1 for none
};
// Global because recordmodal is called through a plain function pointer; emptied before each
// command so that only that command's calls are counted.
std::vector<modalcall> modals;

// Copies the first 16-bit word while the call is running, since the parameter record need not
// outlive it. Returns at once, so no dialog waits for input.
int32 recordmodal(int32 id, void* param)
{
    modals.push_back({id, param ? *static_cast<int16*>(param) : int16(-1)});
    return 0;
}

TEST_F(ShellTest, ItemCommandsRunTheirDialogs)
{
    auto saved = xt.dlg.runmodal;
    xt.dlg.runmodal = recordmodal;
    int32 base = shell.idbase;
    struct Case {
        int16 item;
        int32 dialog;   // -1: none
        int16 firstword;
    };
    // Dialog ids count from shell.idbase in the order of registration, so About, the thirteenth,
    // is base + 12. Item 4 is a separator. In the rows with dialog -1 no dialog may open, and
    // their firstword is not compared.
    const Case cases[] = {
        {mitem_makehf, base + 8, -1},     {mitem_namestory, base + 5, -1},
        {mitem_namesubstory, base + 6, -1}, {mitem_findstory, base + 7, -1},
        {mitem_about, base + 12, 21500},  {mitem_importsql, -1, 0},
        {mitem_prefs, -1, 0},             {4, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        modals.clear();
        // Neither 0 nor 1, so the 0 found afterwards must have been written during the command.
        uint8 handled = 7;
        host::ui::sendcommand(shell.itemids[c.item], &handled);
        EXPECT_EQ(handled, 0);
        if (c.dialog < 0) {
            EXPECT_TRUE(modals.empty());
            continue;
        }
        ASSERT_EQ(modals.size(), 1u);
        EXPECT_EQ(modals[0].id, c.dialog);
        EXPECT_EQ(modals[0].firstword, c.firstword);
    }
    xt.dlg.runmodal = saved;
}

// The messages waiting in the queue, taken out.
std::vector<MSG> takequeue()
{
    std::vector<MSG> out;
    MSG m;
    // PeekMessageA does not wait, so the loop ends with an empty queue. The null window takes
    // messages for any window of the thread, so a character sent to the wrong one is found too.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        out.push_back(m);
    return out;
}

TEST_F(ShellTest, ShortcutsTypeIntoTheDocumentWindow)
{
    struct Case {
        int n;
        std::vector<WPARAM> chars;
    };
    // The first three shortcuts type two characters each, such as less-than and equals for number
    // 0. The last two type one, 0xAB and 0xBB, the angle quotes of Windows Latin.
    const Case cases[] = {
        {0, {0x3C, 0x3D}}, {1, {0x3C, 0x3E}}, {2, {0x3E, 0x3D}}, {3, {0xAB}}, {4, {0xBB}},
    };
    host::box& b = textboxdoc();
    host::ui::adjustmenus();
    HWND window = host::documentwindow(b.doc);
    ASSERT_EQ(shell.target, window);
    // Drops what is already waiting, so that the queue holds only the shortcut's characters.
    takequeue();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        uint8 handled = 0;
        ASSERT_TRUE(host::ui::sendcommand(shell.shortcutids[c.n], &handled));
        EXPECT_EQ(handled, 1);
        std::vector<MSG> q = takequeue();
        ASSERT_EQ(q.size(), c.chars.size());
        for (size_t i = 0; i < q.size(); i++) {
            EXPECT_EQ(q[i].hwnd, window);
            EXPECT_EQ(q[i].message, WM_CHAR);
            EXPECT_EQ(q[i].wParam, c.chars[i]);
            // The 0 is what tells these characters from real keys: accelhookproc leaves a message
            // with lParam 0 alone, so a typed character is not taken for a shortcut again.
            EXPECT_EQ(q[i].lParam, 0);
        }
    }

    // With a picture box current there is nowhere to type.
    host::addbox(*host::finddocument(b.doc), host::boxkind_picture);
    host::ui::adjustmenus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        uint8 handled = 0;
        ASSERT_TRUE(host::ui::sendcommand(shell.shortcutids[c.n], &handled));
        // sendcommand still answers true here; that nothing was typed shows only in handled and in
        // the empty queue.
        EXPECT_EQ(handled, 0);
        EXPECT_EQ(winqueuedmessages(), 0);
    }
}

// ---- the hook ----

std::vector<WPARAM> maincommands;

// Stands in for the main window's procedure, where the hook has to deliver a translated key as
// WM_COMMAND. Other messages are answered with 0 and forgotten.
LRESULT recordmain(HWND, UINT message, WPARAM wparam, LPARAM)
{
    if (message == WM_COMMAND)
        maincommands.push_back(wparam);
    return 0;
}

// Begins each hook test with a text box current and the shortcuts aimed at its window, so that a
// test has to take away only the condition it is about.
class ShellHook : public ShellTest {
protected:
    WNDPROC savedproc = nullptr;
    HWND main = nullptr;

    void SetUp() override
    {
        ShellTest::SetUp();
        textboxdoc();
        host::ui::adjustmenus();
        main = host::mainwindow();
        savedproc = winwindowproc(main);
        winsetwindowproc(main, recordmain);
        maincommands.clear();
        takequeue();
    }
    void TearDown() override
    {
        // Put back before the base class tears down, so that messages sent to the main window from
        // then on meet its own procedure.
        winsetwindowproc(main, savedproc);
        winreleasekeys();
        ShellTest::TearDown();
    }
};

TEST_F(ShellHook, TranslatesKeysTakenFromTheQueueOnlyOnce)
{
    ASSERT_NE(shell.target, nullptr);
    winsetkeydown(VK_MENU, true);
    // The low word of lParam is the repeat count, here 1, and bit 29 (0x20000000) says that Alt
    // was held.
    ASSERT_TRUE(PostMessageA(shell.target, WM_SYSCHAR, '\\', 0x20000001));
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_SYSCHAR);  // only looked at: left alone
    EXPECT_TRUE(maincommands.empty());
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_NULL);     // taken: translated, and nobody else acts on it
    ASSERT_EQ(maincommands.size(), 1u);
    // The command id is in the low word. The 1 in the high word is how Windows marks a command
    // from an accelerator; a menu choice has 0 there.
    EXPECT_EQ(maincommands[0], MAKEWPARAM(unsigned(shell.shortcutids[3]), 1));
}

TEST_F(ShellHook, TranslatesOnlyWhileTheShortcutsAimAndAreOn)
{
    struct Case {
        const char* what;
        int code;
        WPARAM remove;
        LPARAM lparam;
        bool alt, on, aims;
        bool translated;
    };
    // The first two rows translate, the others each lack one condition. PM_REMOVE | 2 adds
    // PM_NOYIELD, so the hook has to test the remove bit and not compare the whole value.
    const Case cases[] = {
        {"taken, Alt held", HC_ACTION, PM_REMOVE, 0x20000001, true, true, true, true},
        {"taken without a pump's yield", HC_ACTION, PM_REMOVE | 2, 0x20000001, true, true, true, true},
        {"only peeked", HC_ACTION, PM_NOREMOVE, 0x20000001, true, true, true, false},
        {"another hook code", 1, PM_REMOVE, 0x20000001, true, true, true, false},
        {"posted by the shortcuts (lParam 0)", HC_ACTION, PM_REMOVE, 0, true, true, true, false},
        {"without Alt", HC_ACTION, PM_REMOVE, 0x00000001, false, true, true, false},
        {"switched off", HC_ACTION, PM_REMOVE, 0x20000001, true, false, true, false},
        {"no target window", HC_ACTION, PM_REMOVE, 0x20000001, true, true, false, false},
    };
    // Kept because the loop overwrites shell.target and its last case leaves it null.
    HWND target = shell.target;
    ASSERT_NE(target, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        maincommands.clear();
        winreleasekeys();
        winsetkeydown(VK_MENU, c.alt);
        shell.mackeys = c.on ? 1 : 0;
        shell.target = c.aims ? target : nullptr;
        MSG m = {target, UINT(c.alt ? WM_SYSCHAR : WM_CHAR), '|', c.lparam, 0, {0, 0}};
        UINT before = m.message;
        accelhookproc(c.code, c.remove, reinterpret_cast<LPARAM>(&m));
        EXPECT_EQ(m.message, c.translated ? WM_NULL : before);
        EXPECT_EQ(maincommands.size(), c.translated ? 1u : 0u);
    }
    // Shortcuts on and aimed again, so that in the next call only the missing message keeps the
    // hook from translating.
    shell.mackeys = 1;
    shell.target = target;
    EXPECT_EQ(accelhookproc(HC_ACTION, PM_REMOVE, 0), 0);  // no message: passed on
}

// ---- tear-down ----

TEST_F(ShellTest, QuittingLeavesNoMenuHookOrAcceleratorTable)
{
    // Gives shell.target a window first; without one, finding it null after quitting would prove
    // nothing.
    textboxdoc();
    host::ui::adjustmenus();
    host::clearcalllog();
    host::ui::quit();
    EXPECT_TRUE(host::ui::menubar().empty());
    EXPECT_EQ(host::callcount(host::group::menu, "removemenu"), 1);
    EXPECT_EQ(host::callcount(host::group::menu, "disposemenu"), 2);  // each menu once
    EXPECT_EQ(winliveaccels(), 0);
    EXPECT_EQ(winlivehooks(), 0);
    EXPECT_EQ(shell.accel, nullptr);
    EXPECT_EQ(shell.hook, nullptr);
    EXPECT_EQ(shell.target, nullptr);
    EXPECT_EQ(host::openfiles(), 0);

    // Shut down without the menus' disposal first, as a host may.
    ASSERT_TRUE(host::ui::activate(MORVIT_HOST, XTActivateCallback));
    host::clearcalllog();
    // No disposal event came before, so xtshutdown has to dispose of the menu and its submenu
    // itself. When quitting, the count is 2 as well, so a menu already disposed of must not be
    // disposed of again.
    xtshutdown(nullptr);
    EXPECT_TRUE(host::ui::menubar().empty());
    EXPECT_EQ(host::callcount(host::group::menu, "disposemenu"), 2);
    EXPECT_EQ(winliveaccels(), 0);
    EXPECT_EQ(winlivehooks(), 0);
}

}  // namespace
