/* The host's dialogs: the plug-in's own dialogs, modal and modeless,
 * driven through its dialog callbacks with the dialog message record.
 * A dialog's items come from its declare message and from what its
 * callback sets (the plug-in has no dialog resources yet; items a
 * resource lists would be made in dialogitemsof). Modal dialogs are
 * answered by plans made before they open; modeless ones by steps taken
 * now or one at a time as the plug-in pumps its messages, each pump also
 * told to the pump observer. Every opening of a dialog has a serial
 * number, so that logs tell two runs of one dialog apart. */
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "host/ui/dialogs.h"
#include "host/ui/registry.h"
#include "host/ui/ui.h"
#include "win/winstandin.h"

namespace host::ui {
namespace {

constexpr int32 kmaxnesting = 16;      /* modal dialogs open inside each other */
constexpr int32 kmaxsteps = 100000;    /* steps one dialog takes */
constexpr size_t kshownkeep = 10000;   /* texts the shown log keeps */
constexpr int32 kmaxref = 0x7FFF;      /* dialog references wrap below this */
constexpr int32 ksurfacemax = 4096;    /* the largest surface a picture item is drawn on */
constexpr UINT kstepmessage = 0x0400 + 0x4D56; /* posted to a modeless dialog to take a step */

struct item {
    int32 number = 0;
    int32 kind = itemkind_static;
    int32 style = 0;
    std::u16string text;
    int32 value = 0;
    int32 max = 100;                   /* progress */
    bool enabled = true;
    int32 flags = 0;                   /* picture: flags and data the class callback handed over */
    int32 data[3] = {0, 0, 0};
    int32 width = 0, height = 0;
    int32 draws = 0;
};

struct dialog {
    xtdlgref ref = 0;
    int32 id = 0;
    int32 serial = 0;                  /* which opening of a dialog since the reset, from 1 */
    int32 resource = 0;
    bool modal = false;
    xtdlgfn callback = nullptr;
    void* param = nullptr;
    int32 paramword = 0;               /* what the messages' param carries */
    HWND window = nullptr;
    xtrect rect = {0, 0, 0, 0};
    std::map<int32, item> items;
    bool closed = false;
    std::vector<dialogstep> plan;      /* a modeless dialog's plan */
    size_t next = 0;
    int32 waiting = 0;                 /* pumps still to let pass */
    std::vector<int32> presses;        /* items the plug-in pressed, taken after its message */
    bool taking = false;               /* the presses are being taken */
};

struct dialogsstate {
    std::vector<std::unique_ptr<dialog>> open;     /* front last */
    std::vector<std::unique_ptr<dialog>> gone;     /* closed, freed when no call is under way */
    int32 depth = 0;                               /* callbacks under way */
    std::map<int32, std::vector<std::vector<dialogstep>>> modalplans;
    std::map<int32, std::vector<std::vector<dialogstep>>> modelessplans;
    std::map<uint32, int32> classes;               /* item class -> callback id */
    std::vector<dialogevent> log;
    std::vector<showntext> shown;
    std::vector<std::string> problems;
    int32 nextref = 1;
    int32 serials = 0;                             /* dialogs opened */
    int32 nesting = 0;
    std::map<xtdlgref, bool> ended;                /* modal dialogs closed: accepted or not */
    /* shared, so that an observer that replaces itself runs to its end */
    std::shared_ptr<std::function<void()>> pumpobserver;
};

static dialogsstate st;

}  // namespace

/* ---- finding dialogs and items ---- */

static dialog* dialogof(xtdlgref d)
{
    for (auto& p : st.open)
        if (p->ref == d && !p->closed)
            return p.get();
    return nullptr;
}

static dialog* frontof()
{
    for (auto it = st.open.rbegin(); it != st.open.rend(); ++it)
        if (!(*it)->closed)
            return it->get();
    return nullptr;
}

/* The dialog an item reference names and the item's number; null when it
 * names no open dialog. */
static dialog* ownerof(xtdlgitem ref, int32* number)
{
    if (ref < 0)
        return nullptr;
    *number = ref & 0xFFFF;
    int32 d = ref >> 16;
    return d == 0 ? frontof() : dialogof(d);
}

static item* itemof(dialog* d, int32 number)
{
    auto it = d->items.find(number);
    return it == d->items.end() ? nullptr : &it->second;
}

/* The item a reference names, made with the kind when a plain number
 * names an item the front dialog lacks; null (and *open false) when no
 * dialog is open for it. */
static item* resolve(xtdlgitem ref, int32 makekind, bool* open, dialog** owner = nullptr)
{
    int32 number = 0;
    dialog* d = ownerof(ref, &number);
    *open = d != nullptr;
    if (d == nullptr)
        return nullptr;
    if (owner)
        *owner = d;
    item* i = itemof(d, number);
    if (i == nullptr && makekind != 0 && (ref >> 16) == 0 && number > 0) {
        item& made = d->items[number];
        made.number = number;
        made.kind = makekind;
        i = &made;
    }
    return i;
}

static const char* kindname(int32 kind)
{
    switch (kind) {
    case itemkind_static: return "static";
    case itemkind_edit: return "edit";
    case itemkind_button: return "button";
    case itemkind_check: return "check";
    case itemkind_radio: return "radio";
    case itemkind_popup: return "popup";
    case itemkind_progress: return "progress";
    case itemkind_pages: return "pages";
    case itemkind_picture: return "picture";
    case itemkind_combo: return "combo";
    case itemkind_line: return "line";
    default: return "?";
    }
}

/* The value an item shows: a picture item's is the times it was drawn. */
static int32 valueof(const item& i)
{
    return i.kind == itemkind_picture ? i.draws : i.value;
}

static bool istextkind(int32 kind)
{
    return kind == itemkind_static || kind == itemkind_edit || kind == itemkind_combo ||
           kind == itemkind_button;
}

/* Turns the other radios of the item's group (its style) off. */
static void clearradiogroup(dialog* d, const item& i)
{
    for (auto& [n, other] : d->items)
        if (other.kind == itemkind_radio && other.style == i.style)
            other.value = 0;
}

static void note(int32 id, const char* what, int32 serial = 0)
{
    st.log.push_back({id, what, serial});
}

void dialognote(int32 id, const char* what)
{
    note(id, what);
}

static void problem(std::string text)
{
    if (st.problems.size() < 1000)
        st.problems.push_back(std::move(text));
}

static void noteshown(const dialog& d, const item& i)
{
    if (i.kind != itemkind_static)
        return;
    if (st.shown.size() >= 2 * kshownkeep)
        st.shown.erase(st.shown.begin(), st.shown.begin() + std::ptrdiff_t(kshownkeep));
    st.shown.push_back({d.id, i.number, i.text, d.serial});
}

/* ---- messages ---- */

static void takepresses(dialog* d);

/* Sends one message to the dialog's callback; the message record as the
 * callback left it. */
static xtdlgmsg sendmsg(dialog* d, int32 code, int32 number = 0, int32 notify = 0)
{
    xtdlgmsg m = {code, number, notify, d->paramword, dlgresult_none};
    if (d->callback) {
        st.depth++;
        d->callback(&m);
        st.depth--;
    }
    if (!d->taking && !d->presses.empty() && dialogof(d->ref) == d)
        takepresses(d);
    return m;
}

/* Sends one message to the callback of the item class of a picture item. */
static void sendtoclass(dialog* d, item& i, int32 code, HDC dc = nullptr)
{
    auto c = st.classes.find(xtitemclass_picture);
    if (c == st.classes.end())
        return;
    registration r = registered(c->second);
    if (r.callback == nullptr || r.kind != xtcbkind_item)
        return;
    xtitemmsg m = {};
    m.code = code;
    m.item = i.number;
    m.resid = i.style;
    m.flags = i.flags;
    m.place = {0, 0, i.width, i.height};
    m.dc = dc;
    std::copy(std::begin(i.data), std::end(i.data), std::begin(m.data));
    st.depth++;
    reinterpret_cast<xtitemfn>(r.callback)(&m);
    st.depth--;
    if (dialogof(d->ref) != d)
        return;
    if (code == itemmsg_create) {
        i.flags = m.flags;
        if (m.flags & itemflag_data)
            std::copy(std::begin(m.data), std::end(m.data), std::begin(i.data));
    } else if (code == itemmsg_measure) {
        i.width = std::max(0, m.place.right - m.place.left);
        i.height = std::max(0, m.place.bottom - m.place.top);
    }
}

/* Draws the dialog's picture items, each on a white surface of its size. */
static void drawpictures(dialog* d)
{
    for (auto& [n, i] : d->items) {
        if (i.kind != itemkind_picture)
            continue;
        HDC dc = winnewsurface(std::clamp(i.width, 1, ksurfacemax),
                               std::clamp(i.height, 1, ksurfacemax), 0xFFFFFF);
        sendtoclass(d, i, itemmsg_draw, dc);
        winfreesurface(dc);
        if (dialogof(d->ref) != d)
            return;
        i.draws++;
    }
}

/* The items the dialog's resource lists. The plug-in has no dialog
 * resources yet, so a dialog starts with its two buttons, OK and Cancel
 * (or Stop), at their usual numbers. */
static void dialogitemsof(dialog* d)
{
    for (int32 n : {1, 2}) {
        item& i = d->items[n];
        i.number = n;
        i.kind = itemkind_button;
    }
}

/* Removes the dialog: its picture items are disposed of, its window and
 * parameter forgotten. */
static void removedialog(dialog* d)
{
    d->closed = true;
    for (auto& [n, i] : d->items)
        if (i.kind == itemkind_picture)
            sendtoclass(d, i, itemmsg_dispose);
    auto it = std::find_if(st.open.begin(), st.open.end(),
                           [d](const std::unique_ptr<dialog>& p) { return p.get() == d; });
    if (it != st.open.end()) {
        st.gone.push_back(std::move(*it));
        st.open.erase(it);
    }
}

/* Frees the closed dialogs once no callback is under way (callers up the
 * stack may still hold them until then). */
static void purge()
{
    if (st.depth == 0)
        st.gone.clear();
}

/* A new dialog of the id with the plug-in's callback: resource id, data,
 * declaration, opened, its pictures drawn, then what the plug-in pressed
 * meanwhile. Null when the id has no dialog callback or no reference is
 * free, and when the dialog closed again; *ref := its reference (0 when it
 * never opened). */
static dialog* opendialog(int32 id, void* param, bool modal, xtdlgref* ref)
{
    *ref = 0;
    registration r = registered(id);
    if (r.callback == nullptr || r.kind != xtcbkind_plain)
        return nullptr;
    xtdlgref free = 0;
    for (int32 tries = 0; tries < kmaxref && free == 0; tries++) {
        if (dialogof(st.nextref) == nullptr)
            free = st.nextref;
        st.nextref = st.nextref >= kmaxref ? 1 : st.nextref + 1;
    }
    if (free == 0)
        return nullptr;
    auto made = std::make_unique<dialog>();
    dialog* d = made.get();
    d->ref = *ref = free;
    d->id = id;
    d->serial = ++st.serials;
    d->modal = modal;
    d->callback = reinterpret_cast<xtdlgfn>(r.callback);
    d->param = param;
    d->paramword = param ? d->ref : 0;
    d->window = winnewwindow();
    d->rect = {100, 100, 500, 400};
    d->taking = true;
    st.open.push_back(std::move(made));

    xtdlgmsg m = sendmsg(d, dlgmsg_resid);
    if (dialogof(free) != d)
        return nullptr;
    d->resource = m.notify;
    dialogitemsof(d);
    note(id, "opened", d->serial);
    for (int32 code : {dlgmsg_data, dlgmsg_declare, dlgmsg_opened}) {
        sendmsg(d, code);
        if (dialogof(free) != d)
            return nullptr;
    }
    drawpictures(d);
    if (dialogof(free) != d)
        return nullptr;
    takepresses(d);
    return dialogof(free) == d ? d : nullptr;
}

/* Sends first (accepted or cancelled), then closing, and removes the
 * dialog; nothing more once a callback has closed it meanwhile. */
static void closewith(dialog* d, int32 first, const char* why, bool ok)
{
    sendmsg(d, first);
    if (dialogof(d->ref) != d)
        return;
    sendmsg(d, dlgmsg_closing);
    if (dialogof(d->ref) != d)
        return;
    note(d->id, why, d->serial);
    if (d->modal)
        st.ended[d->ref] = ok;
    removedialog(d);
}

/* OK: validation, then accepted and closing; a refusal keeps it open. */
static void acceptdialog(dialog* d)
{
    xtdlgmsg m = sendmsg(d, dlgmsg_validate);
    if (dialogof(d->ref) != d)
        return;
    if (m.result == dlgresult_refused) {
        note(d->id, "refused", d->serial);
        return;
    }
    closewith(d, dlgmsg_accepted, "accepted", true);
}

static void canceldialog(dialog* d, const char* why)
{
    closewith(d, dlgmsg_cancelled, why, false);
}

/* The dialog by its number among the plug-in's own ids, as scripts name it. */
static std::string describe(const dialog* d, int32 number)
{
    int32 base = ownidbase();
    int32 n = base >= 0 && d->id >= base ? d->id - base : d->id;
    return "dialog " + std::to_string(n) + " item " + std::to_string(number);
}

/* A click on the item as the user makes it. */
static bool clickitem(dialog* d, int32 number)
{
    if (number == 0) {
        sendmsg(d, dlgmsg_eight);
        return true;
    }
    item* i = itemof(d, number);
    if (i == nullptr) {
        problem(describe(d, number) + ": no such item");
        return false;
    }
    if (!i->enabled) {
        problem(describe(d, number) + ": disabled");
        return false;
    }
    if (d->modal && i->kind == itemkind_button && (number == 1 || number == 2)) {
        if (number == 1)
            acceptdialog(d);
        else
            canceldialog(d, "cancelled");
        return true;
    }
    if (i->kind == itemkind_check) {
        i->value = i->value ? 0 : 1;
    } else if (i->kind == itemkind_radio) {
        clearradiogroup(d, *i);
        i->value = 1;
    }
    sendmsg(d, dlgmsg_hit, number, dlgnote_click);
    return true;
}

/* The plug-in pressed items while handling a message: take them now, one
 * after the other (a press made meanwhile joins the end). */
static void takepresses(dialog* d)
{
    d->taking = true;
    int32 taken = 0;
    while (dialogof(d->ref) == d && !d->presses.empty() && ++taken <= kmaxsteps) {
        int32 n = d->presses.front();
        d->presses.erase(d->presses.begin());
        clickitem(d, n);
    }
    d->taking = false;
}

/* One step of a plan or of the script; false when it could not be taken. */
static bool takestep(dialog* d, const dialogstep& s)
{
    item* i = s.what == dialogstep::ok || s.what == dialogstep::cancel ||
                      s.what == dialogstep::wait || (s.what == dialogstep::click && s.item == 0)
                  ? nullptr
                  : itemof(d, s.item);
    bool needitem = i == nullptr && s.what != dialogstep::ok && s.what != dialogstep::cancel &&
                    s.what != dialogstep::wait && !(s.what == dialogstep::click && s.item == 0);
    if (needitem) {
        problem(describe(d, s.item) + ": no such item");
        return false;
    }
    bool done = true;
    switch (s.what) {
    case dialogstep::set:
        if (!i->enabled) {
            problem(describe(d, s.item) + ": disabled");
            return false;
        }
        if (istextkind(i->kind))
            i->text = s.text;
        else if (i->kind == itemkind_radio && s.value != 0)
            clearradiogroup(d, *i);
        if (!istextkind(i->kind))
            i->value = s.value;
        sendmsg(d, dlgmsg_hit, s.item, i->kind == itemkind_popup ? dlgnote_popup : dlgnote_click);
        break;
    case dialogstep::choose:
        if (!i->enabled) {
            problem(describe(d, s.item) + ": disabled");
            return false;
        }
        i->value = s.value;
        sendmsg(d, dlgmsg_hit, s.item, dlgnote_popup);
        break;
    case dialogstep::click: done = clickitem(d, s.item); break;
    case dialogstep::ok: acceptdialog(d); break;
    case dialogstep::cancel: canceldialog(d, "cancelled"); break;
    case dialogstep::expecttext:
        if (i->text != s.text)
            problem(describe(d, s.item) + ": the text is \"" + winutf16toutf8(i->text) +
                    "\", expected \"" + winutf16toutf8(s.text) + "\"");
        break;
    case dialogstep::expectvalue:
        if (valueof(*i) != s.value)
            problem(describe(d, s.item) + ": value " + std::to_string(valueof(*i)) + ", expected " +
                    std::to_string(s.value));
        break;
    case dialogstep::expectstate:
        if (i->enabled != (s.value != 0))
            problem(describe(d, s.item) + (i->enabled ? ": enabled" : ": disabled"));
        break;
    case dialogstep::wait: d->waiting = std::max(0, s.value); break;
    }
    return done;
}

/* ---- the front dialog's messages (IsDialogMessageA) ---- */

/* Takes the next step of a modeless dialog's plan. */
static void modelessnext(dialog* d)
{
    while (d->waiting == 0 && d->next < d->plan.size() && d->plan[d->next].what == dialogstep::wait)
        d->waiting = std::max(0, d->plan[d->next++].value);
    if (d->waiting > 0) {
        d->waiting--;
        return;
    }
    if (d->next < d->plan.size()) {
        dialogstep s = d->plan[d->next++];
        takestep(d, s);
    }
}

/* Messages for a dialog's window are the dialog's: the step message takes
 * a step of its plan; others are consumed. */
static BOOL isdialogmessage(HWND window, MSG* msg)
{
    if (msg == nullptr || msg->hwnd == nullptr)
        return 0;
    dialog* target = nullptr;
    for (auto& p : st.open)
        if (!p->closed && p->window == msg->hwnd)
            target = p.get();
    if (target == nullptr || (window != nullptr && window != target->window))
        return 0;
    if (msg->message == kstepmessage)
        modelessnext(target);
    return 1;
}

/* The queue asks the dialogs about every message it hands out. */
static void hookqueue()
{
    winsetdialoghook(isdialogmessage);
}

/* ---- the service's entries ---- */

int32 dialogsettext(xtdlgitem ref, std::u16string_view text, int32 kind)
{
    bool open = false;
    dialog* d = nullptr;
    item* i = resolve(ref, kind, &open, &d);
    if (!open)
        return kitemnotopen;
    if (i == nullptr)
        return -43;
    i->text = text;
    noteshown(*d, *i);
    return 0;
}

int32 dialoggettext(xtdlgitem ref, std::u16string* out)
{
    bool open = false;
    item* i = resolve(ref, 0, &open);
    if (!open)
        return kitemnotopen;
    if (i == nullptr)
        return -43;
    *out = i->text;
    return 0;
}

int32 dialogsetstate(xtdlgitem ref, int32 state)
{
    bool open = false;
    item* i = resolve(ref, 0, &open);
    if (!open)
        return kitemnotopen;
    if (i == nullptr)
        return -43;
    i->enabled = state != itemstate_disabled;
    return 0;
}

bool dialoggetrect(xtrect* out)
{
    dialog* d = frontof();
    if (d == nullptr)
        return false;
    *out = d->rect;
    return true;
}

bool dialogsetrect(const xtrect& r)
{
    dialog* d = frontof();
    if (d == nullptr)
        return false;
    d->rect = r;
    return true;
}

int32 dialogrunmodal(int32 id, void* param)
{
    if (st.nesting >= kmaxnesting)
        return -43;
    purge();
    hookqueue();
    st.nesting++;
    xtdlgref ref = 0;
    dialog* d = opendialog(id, param, true, &ref);
    if (ref == 0) {
        st.nesting--;
        return -43;
    }
    std::vector<dialogstep> plan;
    auto p = st.modalplans.find(id);
    if (p != st.modalplans.end() && !p->second.empty()) {
        plan = std::move(p->second.front());
        p->second.erase(p->second.begin());
    }
    int32 taken = 0;
    for (const dialogstep& s : plan) {
        if (d == nullptr || dialogof(ref) != d || ++taken > kmaxsteps)
            break;
        takestep(d, s);
    }
    if (d != nullptr && dialogof(ref) == d) {
        problem("dialog " + std::to_string(id) + " was left open; cancelled");
        canceldialog(d, "unanswered");
    }
    bool accepted = st.ended[ref];
    st.ended.erase(ref);
    st.nesting--;
    return accepted ? 0 : -128;
}

int32 dialogbindclass(uint32 cls, int32 id)
{
    st.classes[cls] = id;
    return 0;
}

int32 dialogfront(xtdlgref* out)
{
    dialog* d = frontof();
    *out = d ? d->ref : 0;
    return d ? 0 : -43;
}

int32 dialogitemref(xtdlgref ref, int32 number, xtdlgitem* out)
{
    *out = 0;
    dialog* d = dialogof(ref);
    if (d == nullptr || number <= 0 || number > 0xFFFF || itemof(d, number) == nullptr)
        return -43;
    *out = d->ref << 16 | number;
    return 0;
}

HWND__* dialogwindowof(xtdlgref ref)
{
    dialog* d = dialogof(ref);
    if (d == nullptr)
        return nullptr;
    /* The plug-in asks for the window each time it pumps its messages:
     * a planned step arrives then, as a user's action would. */
    HWND window = d->window;
    if (!d->modal && d->next < d->plan.size())
        PostMessageA(window, kstepmessage, 0, 0);
    if (!d->modal && st.pumpobserver) {
        auto observer = st.pumpobserver;
        (*observer)();
    }
    return window;
}

int32 dialogdeclare(xtdlgref ref, int32 number, int32 kind, int32 style)
{
    dialog* d = dialogof(ref);
    if (d == nullptr || number <= 0 || number > 0xFFFF || kind < itemkind_static ||
        kind > itemkind_line)
        return -43;
    item& i = d->items[number];
    i.number = number;
    i.kind = kind;
    i.style = style;
    i.flags = 0;
    if (kind == itemkind_picture) {
        sendtoclass(d, i, itemmsg_create);
        if (dialogof(ref) == d)
            sendtoclass(d, i, itemmsg_measure);
    }
    return 0;
}

int32 dialogsetprogress(xtdlgitem ref, int32 value, int32 max)
{
    bool open = false;
    item* i = resolve(ref, itemkind_progress, &open);
    if (!open || i == nullptr)
        return -43;
    i->max = max > 0 ? max : 100;
    i->value = std::clamp(value, 0, i->max);
    return 0;
}

int32 dialogsetvalue(xtdlgitem ref, int32 value)
{
    bool open = false;
    dialog* d = nullptr;
    item* i = resolve(ref, 0, &open, &d);
    if (!open || i == nullptr)
        return -43;
    if (i->kind == itemkind_radio && value != 0)
        clearradiogroup(d, *i);
    i->value = value;
    return 0;
}

int32 dialoggetvalue(xtdlgitem ref, int32* out)
{
    bool open = false;
    item* i = resolve(ref, 0, &open);
    *out = 0;
    if (!open || i == nullptr)
        return -43;
    *out = i->value;
    return 0;
}

int32 dialogopenmodeless(int32 id, void* param, xtdlgref* out)
{
    *out = 0;
    purge();
    hookqueue();
    xtdlgref ref = 0;
    dialog* d = opendialog(id, param, false, &ref);
    if (d == nullptr)
        return ref ? 0 : -43;
    auto p = st.modelessplans.find(id);
    if (p != st.modelessplans.end() && !p->second.empty()) {
        d->plan = std::move(p->second.front());
        p->second.erase(p->second.begin());
    }
    *out = d->ref;
    return 0;
}

int32 dialogclosemodeless(xtdlgref ref, int32 how)
{
    dialog* d = dialogof(ref);
    if (d == nullptr || d->modal)
        return -43;
    sendmsg(d, dlgmsg_closing, how);
    if (dialogof(ref) == d) {
        note(d->id, "closed", d->serial);
        removedialog(d);
    }
    return 0;
}

void* dialogparamof(int32 param)
{
    if (param == 0)
        return nullptr;
    for (auto& p : st.open)
        if (p->paramword == param && !p->closed)
            return p->param;
    return nullptr;
}

int32 dialogpress(xtdlgitem ref)
{
    int32 number = 0;
    dialog* d = ownerof(ref, &number);
    if (d == nullptr || itemof(d, number) == nullptr)
        return -43;
    d->presses.push_back(number);
    return 0;
}

void dialogsreset()
{
    dialogsstate old;
    std::swap(old, st);
    filedialogsreset();
}

void setpumpobserver(std::function<void()> observer)
{
    st.pumpobserver = observer ? std::make_shared<std::function<void()>>(std::move(observer))
                               : nullptr;
}

/* ---- the user interface's calls (ui.h) ---- */

std::vector<dialogstate> dialogs()
{
    std::vector<dialogstate> all;
    for (auto& p : st.open) {
        if (p->closed)
            continue;
        dialogstate s{p->id, p->resource, p->modal, {}, p->serial};
        for (auto& [n, i] : p->items) {
            s.items.push_back({n, kindname(i.kind), i.text, valueof(i), i.enabled});
        }
        all.push_back(std::move(s));
    }
    return all;
}

void planmodal(int32 id, std::vector<dialogstep> steps)
{
    st.modalplans[id].push_back(std::move(steps));
}

void planmodeless(int32 id, std::vector<dialogstep> steps)
{
    st.modelessplans[id].push_back(std::move(steps));
}

bool modelessstep(const dialogstep& step)
{
    purge();
    dialog* d = nullptr;
    for (auto it = st.open.rbegin(); it != st.open.rend() && d == nullptr; ++it)
        if (!(*it)->closed && !(*it)->modal)
            d = it->get();
    if (d == nullptr)
        return false;
    if (step.what != dialogstep::ok && step.what != dialogstep::cancel &&
        step.what != dialogstep::wait && step.item != 0 && itemof(d, step.item) == nullptr)
        return false;
    return takestep(d, step);
}

const std::vector<dialogevent>& dialoglog()
{
    return st.log;
}

const std::vector<showntext>& shownlog()
{
    return st.shown;
}

std::vector<std::string> takedialogproblems()
{
    std::vector<std::string> taken;
    taken.swap(st.problems);
    return taken;
}

}  // namespace host::ui
