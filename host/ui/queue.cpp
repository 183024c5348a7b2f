/* Keys, the message queue as the host pumps it, the procedures of the
 * host's windows and the clock. The main window turns WM_COMMAND (menu and
 * accelerator commands) into event command; a document window types
 * WM_CHAR into the current story at the insertion point, as the text
 * service inserts (face 6 sends Windows Latin bytes). */
#include "host/model/document.h"
#include "host/services/services.h"
#include "host/ui/registry.h"
#include "host/ui/ui.h"
#include "win/winstandin.h"

namespace host::ui {

constexpr int32 kmaxpump = 100000; /* messages one pump hands out at most */

void holdkeys(const std::vector<int>& keys)
{
    winreleasekeys();
    for (int k : keys)
        winsetkeydown(k, true);
}

/* Keys go to the focus window, else the current document's window, else
 * the main window. */
static HWND keytarget()
{
    if (HWND f = GetFocus())
        return f;
    if (document* d = curdocument())
        return documentwindow(d->ref);
    return mainwindow();
}

void presskey(int vk, char16_t ch)
{
    bool alt = (GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
    HWND w = keytarget();
    WPARAM code = ch;
    if (activeface() == 6 && ch != 0)
        code = latinbyte(ch);
    /* The key types its character while it is pressed here. */
    winsetkeychar(vk, code);
    LPARAM down = 1 | (alt ? LPARAM(1) << 29 : 0); /* one repeat; Alt: the context bit */
    PostMessageA(w, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, WPARAM(vk), down);
    PostMessageA(w, alt ? WM_SYSKEYUP : WM_KEYUP, WPARAM(vk), down | LPARAM(0xC0000000));
    pump();
    winsetkeychar(vk, 0);
}

void pump()
{
    MSG msg;
    for (int32 n = 0; n < kmaxpump && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); n++) {
        if (IsDialogMessageA(nullptr, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void setclock(bool isvirtual, uint32 step)
{
    winsetclock(isvirtual, step);
}

void advanceclock(uint32 ticks)
{
    winadvanceclock(ticks);
}

uint32 tickcount()
{
    return GetTickCount();
}

}  // namespace host::ui

/* ---- the windows' procedures ---- */

intptr_t host::mainwindowproc(xtwindow /*w*/, unsigned message, uintptr_t wparam, intptr_t /*lparam*/)
{
    if (message == WM_COMMAND)
        ui::sendcommand(int16(LOWORD(wparam)));
    return 0;
}

/* Types the character into the story of the current box when that box's
 * document has the window: it replaces the selection and the insertion
 * point moves on after it. Control characters other than tab and return
 * type nothing. */
static void typechar(xtwindow w, uintptr_t code)
{
    host::box* b = host::curbox();
    if (b == nullptr)
        return;
    host::document* d = host::finddocument(b->doc);
    host::story* s = host::boxstory(b->ref);
    if (d == nullptr || d->window != w || s == nullptr)
        return;
    bool latin = host::ui::activeface() == 6;
    if (code > (latin ? 0xFFu : 0xFFFFu))
        return;
    char16_t u = latin ? host::latinunit(uint8_t(code)) : char16_t(code);
    if (u < 0x20 && u != u'\t' && u != u'\r')
        return;
    if (s->selend() > s->selstart())
        s->erase(s->selstart(), s->selend());
    s->insert(s->selstart(), std::u16string_view(&u, 1), nullptr);
}

intptr_t host::documentwindowproc(xtwindow w, unsigned message, uintptr_t wparam, intptr_t /*lparam*/)
{
    if (message == WM_CHAR)
        typechar(w, wparam);
    return 0;
}
