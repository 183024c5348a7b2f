/* The menu "&Morvit" with its Preferences submenu, built from the menu
 * resources; the enabling and checking of its items by the current
 * document and box; its commands; and the five Alt-key shortcuts, a
 * Windows accelerator table whose commands the host sends back as menu
 * commands, translated by a message hook. */
#include "shell/shell.h"

#include "foundation/hosttext.h"
#include "foundation/owndata.h"
#include "foundation/winservices.h"
#include "shell/dllmain.h"
#include "shell/import.h"

/* Own data of the current text box's story is read through the box's first
 * holder; the second holder is the box's own, where older documents may
 * keep a story name. */
constexpr int16 storyholder = ownkind_box;
constexpr int16 boxholderself = ownkind_box2;

/* The characters each shortcut types, in accelerator resource order. */
struct shortcutchars {
    WPARAM first, second;      /* second 0: one character */
};
static const shortcutchars shortcuttexts[shortcutcount] = {
    {0x3C, 0x3D},              /* Alt+"<": "<=" */
    {0x3C, 0x3E},              /* Alt+"=": "<>" */
    {0x3E, 0x3D},              /* Alt+">": ">=" */
    {0xAB, 0},                 /* Alt+"\": the opening chevron */
    {0xBB, 0},                 /* Alt+"|": the closing chevron */
};

/* ---- building ---- */

/* A host menu from the Windows menu resource, its item ids into ids; the
 * title (when asked for) is released here. False, with nothing left
 * behind, when the resource is missing or the host refuses. */
static bool buildmenu(int16 resid, xtmenuref* menu, int16* ids, int32 idcap, bool titled)
{
    HMENU winmenu = LoadMenuA(ownmodule, MAKEINTRESOURCEA(UINT(resid)));
    if (winmenu == nullptr)
        return false;
#if MORVIT_HOST != 6
    xthstr title = nullptr;
    int32 r = winbuildpopupmenu(menu, ids, idcap, titled ? &title : nullptr, winmenu);
    if (title != nullptr)
        xt.hstr.release(title);
#else
    unsigned char title[pstrmax + 1];
    int32 r = winbuildpopupmenu(menu, ids, idcap, titled ? title : nullptr, winmenu);
#endif
    DestroyMenu(winmenu);
    if (r != 0 && *menu != 0) {
        xt.menu.disposemenu(*menu);
        *menu = 0;
    }
    return r == 0;
}

/* The shortcuts' table from the accelerator resource, each entry's command
 * a new host command id. None when the resource is missing or the host
 * has no command id to give. */
static HACCEL buildshortcuts(void)
{
    HACCEL res = LoadAcceleratorsA(ownmodule, MAKEINTRESOURCEA(UINT(accelresid)));
    if (res == nullptr)
        return nullptr;
    ACCEL entries[shortcutcount];
    int n = CopyAcceleratorTableA(res, entries, shortcutcount);
    for (int i = 0; i < n; i++) {
        if (xt.menu.newcommandid(&shell.shortcutids[i]) != 0)
            return nullptr;
        entries[i].cmd = WORD(shell.shortcutids[i]);
    }
    return n > 0 ? CreateAcceleratorTableA(entries, n) : nullptr;
}

/* installmenus: the menu into the menu bar, the submenu on its Preferences
 * item, the SQL item handed to the host, the items adjusted, and the
 * shortcuts' table rebuilt with new command ids. A menu of an earlier
 * event goes first, so the bar never holds two. */
int32 installmenus(void* event)
{
    (void)event;
    dropmenus();
    if (buildmenu(menuresid, &shell.menu, shell.itemids, mitemcount, true)) {
        shell.inbar = xt.menu.insertmenu(shell.menu, menupos_plugins, &shell.barword) == 0;
        if (buildmenu(prefsmenuresid, &shell.submenu, shell.prefsids, prefsitemcount, false))
            xt.menu.attachsubmenu(shell.menu, shell.itemids[mitem_prefs], shell.submenu);
        xt.menu.onetimeitem(shell.menu, shell.itemids[mitem_importsql]);
    }
    adjustmenus(nullptr);

    if (shell.accel != nullptr)
        DestroyAcceleratorTable(shell.accel);
    shell.accel = buildshortcuts();
    return 0;
}

/* ---- enabling and checking ---- */

void docmasterview(bool* flag)
{
    int32 yes = 0;
#if MORVIT_HOST == 6
    bool ok = xt.doc.curshowsmasters(&yes) == 0;
#else
    xtlistref pages = 0;
    bool ok = xt.doc.pagelist(curdocid(), &pages) == 0 &&
              xt.doc.listshowsmasters(pages, &yes) == 0;
#endif
    *flag = ok && yes != 0;
}

/* chainboxflag: false too when the host gives no copy of the record. */
bool chainboxflag(xtboxref box)
{
    void* rec = nullptr;
    if (xt.box.getboxrecord(chainfirst(box), &rec) != 0 || rec == nullptr)
        return false;
    uint8 flags = boxfield<uint8>(rec, xtboxlayout<MORVIT_HOST>::textflags);
    xt.box.releaseboxrecord(rec, 1);
    return (flags & 2) != 0;
}

/* Whether the holder of that kind of the box carries own data of the id. */
static bool hasowndata(int16 kind, xtboxref box, uint32 id)
{
    xthandle h = getowndata(kind, box, id);
    if (h == 0)
        return false;
    xt.mem.disposehandle(h);
    return true;
}

static void enable(int16 item, bool on)
{
    xt.menu.enableitem(shell.menu, shell.itemids[item], on ? 1 : 0);
}

static void check(int16 item, bool on)
{
    xt.menu.checkitem(shell.menu, shell.itemids[item], on ? 1 : 0);
}

/* adjustmenus: the imports and the story commands want a text box current
 * while documents are edited (T), outside the master pages (M); Make
 * Header/Footer wants a lone text box on a master page. The SQL item and
 * About are left as they are. The shortcuts aim at the current document's
 * window only while T holds. */
int32 adjustmenus(void* event)
{
    (void)event;
    xtdocref doc = curdocid();
    bool docopen = doc >= 0;
    xtboxref box = docopen ? xt.box.curbox() : 0;
    bool textbox = box != 0 && xt.box.istextbox(box) == 1;
    bool editing = xt.doc.hostmode() == 1;
    bool t = docopen && textbox && editing;
    bool m = false;
    if (docopen)
        docmasterview(&m);

    if (shell.menu != 0) {
        bool imports = t && !m;
        enable(mitem_importfile, imports);
        enable(mitem_importpaste, imports);
        enable(mitem_importclip, imports && getcliptext(0) > 0);
        enable(mitem_makehf, t && m && xt.box.chainprev(box) == 0 &&
                                 xt.box.chainnext(box) == 0 && !chainboxflag(box));
        enable(mitem_updatehf, imports);
        enable(mitem_useproto, imports);
        enable(mitem_namestory, imports);
        enable(mitem_namesubstory, imports);
        enable(mitem_findstory, docopen && editing);
        bool ownbox = docopen && textbox;
        check(mitem_useproto, ownbox && hasowndata(storyholder, box, protomarkid));
        check(mitem_namestory, ownbox && (hasowndata(storyholder, box, storynameid) ||
                                          hasowndata(boxholderself, box, storynameid)));
        enable(mitem_prefs, true);
    }

    shell.target = shell.accel != nullptr && t ? xt.doc.docwindow(doc) : nullptr;
    return 0;
}

/* ---- commands ---- */

/* Runs one of the own modal dialogs; its answer is the dialog's own business. */
static void runowndialog(int32 n, void* param)
{
    xt.dlg.runmodal(shell.idbase + n, param);
}

/* The menu item's command; the SQL item, separators and Preferences have none. */
static void menuitemcommand(int16 item)
{
    static int16 aboutparam[2] = {aboutresid, 0};
    switch (item) {
    case mitem_importfile: importcommand(1); break;
    case mitem_importclip: importcommand(2); break;
    case mitem_importpaste: importcommand(3); break;
    case mitem_makehf: runowndialog(owndlg_hf, nullptr); break;
    case mitem_updatehf: hfupdatecommand(); break;
    case mitem_useproto: useasprototype(); break;
    case mitem_namestory: runowndialog(owndlg_namestory, nullptr); break;
    case mitem_namesubstory: runowndialog(owndlg_namesubstory, nullptr); break;
    case mitem_findstory: runowndialog(owndlg_findstory, nullptr); break;
    case mitem_about: runowndialog(owndlg_about, aboutparam); break;
    default: break;
    }
}

/* Types the shortcut's characters into the target window; true when there
 * was one. */
static bool typeshortcut(int16 n)
{
    if (shell.target == nullptr)
        return false;
    const shortcutchars& c = shortcuttexts[n];
    PostMessageA(shell.target, WM_CHAR, c.first, 0);
    if (c.second != 0)
        PostMessageA(shell.target, WM_CHAR, c.second, 0);
    return true;
}

/* menucommand: a menu item, a Preferences page or a shortcut by its host
 * id; only a shortcut that typed sets the handled byte. */
int32 menucommand(void* event)
{
    xtcmdevent* e = static_cast<xtcmdevent*>(event);
    if (e == nullptr)
        return 0;
    if (shell.menu != 0)
        for (int16 i = 0; i < mitemcount; i++)
            if (e->command == shell.itemids[i]) {
                menuitemcommand(i);
                return 0;
            }
    if (shell.submenu != 0)
        for (int16 i = 0; i < prefsitemcount; i++)
            if (e->command == shell.prefsids[i]) {
                prefscommand(i);
                return 0;
            }
    if (shell.accel != nullptr)
        for (int16 i = 0; i < shortcutcount; i++)
            if (e->command == shell.shortcutids[i]) {
                if (typeshortcut(i))
                    e->handled = 1;
                return 0;
            }
    return 0;
}

/* accelhookproc: a key message taken from the queue becomes a shortcut's
 * command, sent to the host's main window, while the shortcuts aim at a
 * window and are switched on; the message is then emptied so that nobody
 * else acts on it. Only messages being removed are looked at, so a message
 * peeked first is translated once, when it is taken. The characters the
 * shortcuts post carry lParam 0 and are never translated. */
LRESULT accelhookproc(int code, WPARAM wparam, LPARAM message)
{
    MSG* msg = reinterpret_cast<MSG*>(message);
    if (code == HC_ACTION && (wparam & PM_REMOVE) != 0 && shell.target != nullptr &&
        shell.mackeys != 0 && shell.accel != nullptr && msg != nullptr && msg->lParam != 0 &&
        TranslateAcceleratorA(mainwindow, shell.accel, msg) != 0)
        msg->message = WM_NULL;
    return CallNextHookEx(shell.hook, code, wparam, message);
}
