/* The stand-in host's user interface: loading and activating the plug-in,
 * host events, the menu bar, dialogs, the message queue and the clock.
 * The script engine and the host application drive the host through
 * these calls, as a user would through the real host's interface. */
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "xtapi/xtactivate.h"

namespace host::ui {

/* ---- the plug-in (activation.cpp) ---- */

typedef uint32 (*activatefn)(void* record);

/* The activation callback of the module at the path (dlopen); null with
 * *error set when it cannot be loaded. The module stays loaded until
 * unload(). */
activatefn loadmodule(const std::string& path, std::string* error);
/* Drops the plug-in without its quit events (as reset() does), then closes
 * every module loadmodule opened. */
void unload();
/* Activates the plug-in through its export for host face 8, 7 or 6:
 * the activation record, acceptance, the start-up callbacks, then event
 * installmenus once. False when the plug-in refused or failed (it is then
 * dropped: nothing of it stays registered). */
bool activate(int face, activatefn fn);
/* Whether a plug-in is active, and with which face (0 none). */
int activeface();
/* Sends adjustmenus, as the host does before every use of the menu bar. */
void adjustmenus();
/* Sends the host event to the plug-in's handler; false when it has none. */
bool sendevent(int32 event, void* record);
/* Quitting: disposemenus then shutdown, and the plug-in is dropped. */
void quit();
/* The first id allocids handed out (-1 before). */
int32 ownidbase();

/* ---- the menu bar (menus.cpp) ---- */

struct menuentry {
    std::u16string text;        /* as the menu shows it, with its & */
    int16 id;                   /* the host item id */
    bool separator, enabled, checked;
    std::vector<menuentry> sub; /* a submenu's items */
};
struct menubarmenu {
    std::u16string title;
    std::vector<menuentry> items;
};
/* The plug-in's menus in the menu bar, in bar order. */
std::vector<menubarmenu> menubar();
/* Chooses the item by its path of texts ("&Morvit", "&Preferences",
 * "&Data..."), & marks optional: adjustmenus, then the item's command (event
 * command). An empty answer on success, else why it could not be chosen
 * (no such item, disabled, a separator). */
std::string choosemenu(const std::vector<std::u16string>& path);

/* ---- keys, the message queue and the clock (queue.cpp) ---- */

/* Modifiers held from now on (VK_SHIFT, VK_CONTROL, VK_MENU); GetAsyncKeyState answers them. */
void holdkeys(const std::vector<int>& keys);
/* Presses a key with the modifiers held: its messages (WM_KEYDOWN or
 * WM_SYSKEYDOWN, WM_CHAR or WM_SYSCHAR, the key up) are posted to the
 * focus window and the queue is pumped. */
void presskey(int vk, char16_t ch);
/* Pumps the queue until it is empty: every message goes through the
 * WH_GETMESSAGE hooks, the front dialog, accelerator translation into
 * event command, TranslateMessage and DispatchMessage; WM_CHAR on a
 * document window types into the current story at the insertion point. */
void pump();
/* The tick count: virtual (the default in tests, advancing by the step
 * at every poll of the queue) or real. */
void setclock(bool isvirtual, uint32 step = 1);
void advanceclock(uint32 ticks);
uint32 tickcount();

/* ---- the clipboard (clipboard.cpp) ---- */

/* The clipboard's Unicode text (up to its first NUL); *has false when it
 * holds none or cannot be opened. */
std::u16string clipboardtext(bool* has);
/* Empties the clipboard and, with a text, puts it on as Unicode text;
 * false when the clipboard is busy or refuses it. */
bool setclipboardtext(const std::u16string* text);

/* ---- dialogs (dialogs.cpp) ---- */

/* What a dialog shows of one item. */
struct dialogitem {
    int32 number;
    std::string kind;            /* "static", "edit", "button", "check", "radio", "popup",
                                    "progress", "pages", "picture", "combo", "line" */
    std::u16string text;
    int32 value;                 /* check and radio state, popup choice, progress, page;
                                    a picture: the times it was drawn */
    bool enabled;
};
struct dialogstate {
    int32 id;                    /* the plug-in's dialog id (base + n) */
    int32 resource;              /* its resource id, as the callback gave it */
    bool modal;
    std::vector<dialogitem> items;
    int32 serial;                /* which opening of a dialog since the reset (from 1) */
};
/* The open dialogs, the front one last. */
std::vector<dialogstate> dialogs();
/* Answers the next modal dialog of that id (runmodal) by a plan made
 * before it opens: item changes and clicks, then OK or Cancel. */
struct dialogstep {
    /* set: an edit, combo or static item's text, another item's value;
     * click: a button (1 OK and 2 Cancel in a modal dialog), a check box,
     * a radio; item 0 is the dialog's body (message 8); choose: a popup's
     * choice; expect...: a check whose failure goes to dialogproblems();
     * wait: a modeless plan lets value pumps of the queue pass */
    enum kind { set, click, ok, cancel, choose, expecttext, expectvalue, expectstate, wait } what;
    int32 item;
    std::u16string text;
    int32 value;
};
void planmodal(int32 id, std::vector<dialogstep> steps);
/* Acts on the front modeless dialog now; false when there is none or the
 * item does not exist. */
bool modelessstep(const dialogstep& step);
/* Answers the next modeless dialog of that id: one step each time the
 * plug-in pumps its messages for the dialog (asks for its window). */
void planmodeless(int32 id, std::vector<dialogstep> steps);
/* What happened to dialogs since the reset, oldest first: "opened",
 * "refused" (a validation kept it open), "accepted", "cancelled", "closed"
 * (a modeless dialog closed by the plug-in), "unanswered" (a modal dialog
 * whose plan ran out; it is cancelled). */
struct dialogevent {
    int32 id;
    std::string what;
    int32 serial;                /* the opening of the dialog it happened to; 0 none */
};
const std::vector<dialogevent>& dialoglog();
/* The answer of the next open-file dialog: the files chosen (Linux or
 * Windows paths; an empty list chooses none), a cancel, or a failure of
 * the dialog with a host code. Without a plan the dialog is cancelled and
 * noted in the dialog log as "unanswered". Each plan answers one dialog;
 * plans are taken in order. */
struct fileanswer {
    enum kind { choose, cancel, fail } what = choose;
    std::vector<std::string> files;
    int32 code = 0;              /* fail: the host code the dialog answers */
};
void planfiledialog(fileanswer answer);
/* The open-file dialogs run since the reset: title (UTF-8), the options
 * pane's own dialog (0 none; -1 when no options were given) and the file
 * types offered (extension codes). */
struct filedialogrun {
    std::string title;
    int32 panel;
    std::vector<uint32> types;
};
const std::vector<filedialogrun>& filedialogs();
/* Called each time the plug-in asks for a modeless dialog's window to pump
 * its messages (once per pump of a run's loop), after the dialog's plan
 * was given its step (posted to the dialog's window; the pump that follows
 * takes it); an empty function removes it. The host application draws its
 * progress line from here. */
void setpumpobserver(std::function<void()> observer);
/* Texts static items showed, oldest first (at least the latest 10000). */
struct showntext {
    int32 id, item;
    std::u16string text;
    int32 serial;                /* the opening of the dialog that showed it */
};
const std::vector<showntext>& shownlog();
/* Failed expectations of plans and steps that could not be taken, since
 * the last call; taking them clears them. */
std::vector<std::string> takedialogproblems();

/* ---- back to a fresh state ---- */

/* Drops the plug-in (without its quit events), the menus, dialogs, plans
 * (the open-file dialog's too), the observer of pumps, held keys and the
 * queue; every window redraws and is enabled again; the clock virtual at 0
 * with step 1. */
void reset();

}  // namespace host::ui
