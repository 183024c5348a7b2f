/* The host events outside the menu: byte-order conversion of own data
 * written on the other platform, the answers about the plug-in's hidden
 * items, the events kept for nothing, disposal of the menus and the
 * tear-down. */
#include "shell/shell.h"

#include <cstring>

#include "executor/settings.h"
#include "foundation/owndata.h"
#include "foundation/winservices.h"

typedef xtevents<MORVIT_HOST> ev;

/* Hidden-item codes of the plug-in: 0x414950nn, the low four bits naming
 * the item (1 header/footer reference, 2 marked text, 3 named sub-story,
 * 4 link marker). */
constexpr uint32 hiddenfirst = 0x41495000, hiddenlast = 0x414950FF;

/* convertowndata: the settings record or prototype mark and the story name
 * record are converted in place; other own data (the link text of a box
 * among them) is left alone. The record's code is its first four bytes, so
 * data shorter than that is left alone too. */
int32 convertowndata(void* event)
{
    xtowndataevent* e = static_cast<xtowndataevent*>(event);
    if (e == nullptr || e->data == nullptr || e->length < 4)
        return 0;
    if (e->id != settingsdataid && e->id != storynameid)
        return 0;
    uint8* data = static_cast<uint8*>(e->data);
    uint32 code;
    std::memcpy(&code, data, sizeof code);
    flipxtdata(data, code, true, true, e->length);
    return 0;
}

/* owndataquery: 0 for the begin and end items of header/footer references,
 * marked text and named sub-stories (their end items carry data); 1 for any
 * other code, and always for the first of the events. */
int32 owndataquery(void* event)
{
    xtowndataquery* q = static_cast<xtowndataquery*>(event);
    if (q == nullptr)
        return 0;
    uint32 kind = q->code & 0xF;
    bool ours = q->event != ev::owndatafirst && q->code >= hiddenfirst && q->code <= hiddenlast &&
                kind >= 1 && kind <= 3;
    q->answer = ours ? 0 : 1;
    return 0;
}

/* notehostevent: the host's notes of events 11 and 12; nothing is kept. */
int32 notehostevent(void* event)
{
    (void)event;
    return 0;
}

int32 xtnoop(void* event)
{
    (void)event;
    return 0;
}

void dropmenus(void)
{
    if (shell.inbar)
        xt.menu.removemenu(shell.barword);
    shell.inbar = false;
    if (shell.menu != 0)
        xt.menu.disposemenu(shell.menu);
    if (shell.submenu != 0)
        xt.menu.disposemenu(shell.submenu);
    shell.menu = 0;
    shell.submenu = 0;
}

/* disposemenus: the menu and its Preferences submenu go. The menu leaves
 * the menu bar first, so the bar never holds a disposed menu and the
 * tear-down finds nothing left to dispose of twice. */
int32 disposemenus(void* event)
{
    (void)event;
    dropmenus();
    shell.target = nullptr;
    return 0;
}

/* xtshutdown: the Windows layer's files and resources, the menus, the
 * accelerator table and the hook. The import control's records stay. */
int32 xtshutdown(void* event)
{
    (void)event;
    winterm();
    dropmenus();
    if (shell.accel != nullptr)
        DestroyAcceleratorTable(shell.accel);
    shell.accel = nullptr;
    if (shell.hook != nullptr)
        UnhookWindowsHookEx(shell.hook);
    shell.hook = nullptr;
    shell.target = nullptr;
    return 0;
}
