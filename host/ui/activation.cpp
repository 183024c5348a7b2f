/* Loading and activating the plug-in: the activation record with its
 * acceptance, the start-up callbacks, the registration entries of the host
 * record (ids, host events, dialog callbacks, the registration number),
 * host events sent by number and priority, quitting, and the reset of the
 * whole user interface. */
#include <dlfcn.h>

#include <algorithm>
#include <new>

#include "host/services/services.h"
#include "host/ui/dialogs.h"
#include "host/ui/registry.h"
#include "host/ui/ui.h"
#include "win/winstandin.h"

namespace host::ui {
namespace {

constexpr int32 kfirstownid = 0x3000; /* the own ids allocids hands out */
constexpr int32 klastownid = 0x7FFF;

struct startup {
    xtstartupfn fn;
    int32 kind, priority;
};

/* A run of own ids handed out: [first, first + count). */
struct idrange {
    int32 first, count;
};

/* The event numbers the host sends a plug-in of one face. */
struct eventnumbers {
    int32 shutdown, disposemenus, installmenus, adjustmenus, command;
};

static struct activationstate {
    int face = 0;                    /* the active plug-in's face; 0 none */
    int pending = 0;                 /* the face of an activation under way */
    int lastface = 0;                /* the face of the latest registration */
    bool accepted = false;           /* the plug-in asked and was accepted */
    bool refuse = false;             /* the test switch: refuse at acceptance */
    xtactivation record = {};        /* the record of the activation under way */
    std::vector<startup> startups;
    std::vector<registration> events;
    std::vector<registration> dialogs;
    std::vector<idrange> ids;
    int32 idbase = -1;
    int32 nextid = kfirstownid;      /* ids are never handed out twice until a reset */
    int32 actnumber = -1, regnumber = -1;
} as;

/* The modules loadmodule opened (kept across resets, closed by unload). */
static std::vector<void*> modules;

}  // namespace

static eventnumbers numbersof(int face)
{
    if (face == 6) {
        using e = xtevents<6>;
        return {e::shutdown, e::disposemenus, e::installmenus, e::adjustmenus, e::command};
    }
    using e = xtevents<8>;
    return {e::shutdown, e::disposemenus, e::installmenus, e::adjustmenus, e::command};
}

static uint32 versionwordof(int face)
{
    switch (face) {
    case 8: return xtversionword<8>::value;
    case 7: return xtversionword<7>::value;
    case 6: return xtversionword<6>::value;
    default: return 0;
    }
}

/* The face whose event numbers the plug-in hears: the active one, the one
 * being activated, else that of its latest registration (a plug-in bound
 * through the host record without activate). 0: none. */
static int eventface()
{
    if (as.face != 0)
        return as.face;
    return as.pending != 0 ? as.pending : as.lastface;
}

/* Whether the host of the face sends the event: the shell's events, the
 * file requests of picture imports, and face 6's document file events. */
template <int H>
static bool sendsevent(int32 event)
{
    using e = xtevents<H>;
    static constexpr int32 shell[] = {e::shutdown, e::disposemenus, e::installmenus, e::adjustmenus,
                                      e::command, e::convertowndata, e::hostnote1, e::hostnote2,
                                      e::noop};
    static constexpr int32 files[] = {417, 419, 420, 421, 422, 424, 425, 426, 427, 428, 941, 942};
    if (std::find(std::begin(shell), std::end(shell), event) != std::end(shell) ||
        std::find(std::begin(files), std::end(files), event) != std::end(files))
        return true;
    if (event >= e::owndatafirst && event <= e::owndatalast)
        return true;
    if constexpr (H == 6)
        return event == xtev6_fileobj || event == xtev6_docopened || event == xtev6_docclosing ||
               event == xtev6_docfront || event == xtev6_docsaved;
    return false;
}

static bool sendsevent(int face, int32 event)
{
    switch (face) {
    case 8: return sendsevent<8>(event);
    case 7: return sendsevent<7>(event);
    case 6: return sendsevent<6>(event);
    default: return false;
    }
}

static bool handedout(int32 id)
{
    for (const idrange& r : as.ids)
        if (id >= r.first && id - r.first < r.count)
            return true;
    return false;
}

/* Forgets everything the plug-in registered; with clearbar its menus leave
 * the menu bar too (a refused plug-in shows nothing). */
static void drop(bool clearbar)
{
    as.face = 0;
    as.pending = 0;
    as.lastface = 0;
    as.accepted = false;
    as.record = {};
    as.startups.clear();
    as.events.clear();
    as.dialogs.clear();
    as.ids.clear();
    as.idbase = -1;
    if (clearbar)
        menureset();
}

/* ---- the activation record ---- */

static int32 recaccept(uint32 id, int32 /*a*/, int32 api, uint32 version, int32 /*b*/)
{
    bool ok = !as.refuse && as.pending != 0 && id == xtpluginid && api == xtapiversion &&
              version == versionwordof(as.pending);
    if (ok)
        as.accepted = true;
    return ok ? 1 : 0;
}

static void recsetnumber(int32 n)
{
    as.actnumber = n;
}

static int32 recaddstartup(xtstartupfn fn, int32 kind, int32 priority, int32 /*zero*/)
{
    if (fn == nullptr || as.pending == 0)
        return -43;
    try {
        as.startups.push_back({fn, kind, priority});
    } catch (const std::bad_alloc&) {
        return xtnomem;
    }
    return 0;
}

/* ---- loading and activating ---- */

activatefn loadmodule(const std::string& path, std::string* error)
{
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        if (error) {
            const char* why = dlerror();
            *error = why ? why : "cannot load " + path;
        }
        return nullptr;
    }
    void* fn = dlsym(module, "XTActivateCallback");
    if (fn == nullptr) {
        if (error)
            *error = path + " has no XTActivateCallback";
        dlclose(module);
        return nullptr;
    }
    modules.push_back(module);
    return reinterpret_cast<activatefn>(fn);
}

bool activate(int face, activatefn fn)
{
    if (versionwordof(face) == 0 || fn == nullptr)
        return false;
    if (as.face != 0)
        quit();
    drop(true);
    as.actnumber = as.regnumber = -1;
    int16 res = host::newresourcefile();
    if (res < 0)
        return false;
    as.pending = face;
    /* One resource file made for the plug-in serves both of its words. */
    as.record = {res, res, recaccept, recsetnumber, recaddstartup};
    uint32 answer = fn(&as.record);
    if (answer != 0 || !as.accepted) {
        drop(true);
        return false;
    }
    /* The plug-in registers the callback that uses its ids before the one
     * that takes them: the last registered runs first. A start-up callback
     * that does not answer 0 ends the activation. */
    std::vector<startup> list = as.startups;
    xtstartuprec rec = {host::hostrecord(face)};
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->fn(&rec) != 0) {
            drop(true);
            return false;
        }
    }
    as.face = face;
    as.pending = 0;
    sendevent(numbersof(face).installmenus, nullptr);
    return true;
}

int activeface()
{
    return as.face;
}

bool sendevent(int32 event, void* record)
{
    /* Handlers of events without a record of their own get a blank one. */
    alignas(16) unsigned char blank[64] = {};
    std::vector<registration> handlers;
    for (const registration& r : as.events)
        if (r.what == event)
            handlers.push_back(r);
    if (handlers.empty())
        return false;
    std::stable_sort(handlers.begin(), handlers.end(),
                     [](const registration& a, const registration& b) {
                         return a.priority < b.priority;
                     });
    for (const registration& r : handlers)
        reinterpret_cast<xteventfn>(r.callback)(record ? record : blank);
    return true;
}

bool sendcommand(int16 command, uint8* handled)
{
    int face = eventface();
    if (handled)
        *handled = 0;
    if (face == 0)
        return false;
    xtcmdevent ev = {command, 0};
    bool taken = sendevent(numbersof(face).command, &ev);
    if (handled)
        *handled = ev.handled;
    return taken;
}

void adjustmenus()
{
    if (int face = eventface())
        sendevent(numbersof(face).adjustmenus, nullptr);
}

void quit()
{
    int face = eventface();
    if (face == 0)
        return;
    sendevent(numbersof(face).disposemenus, nullptr);
    sendevent(numbersof(face).shutdown, nullptr);
    /* What the plug-in left in the menu bar stays there to be seen. */
    drop(false);
}

int32 ownidbase()
{
    return as.idbase;
}

/* ---- read-back for tests and the dialogs ---- */

registration registered(int32 id)
{
    for (const registration& r : as.dialogs)
        if (r.what == id)
            return r;
    return {id, nullptr, 0, 0, 0};
}

std::vector<registration> registeredevents()
{
    return as.events;
}

std::vector<registration> registereddialogs()
{
    return as.dialogs;
}

int32 activationnumber()
{
    return as.actnumber;
}

int32 registrationnumber()
{
    return as.regnumber;
}

void setrefuse(bool refuse)
{
    as.refuse = refuse;
}

void unload()
{
    /* Nothing may point into a module once it is closed: hooks, handlers,
     * dialogs. */
    reset();
    for (auto it = modules.rbegin(); it != modules.rend(); ++it)
        dlclose(*it);
    modules.clear();
}

void reset()
{
    as = activationstate{};
    menureset();
    dialogsreset();
    winqueuereset();
    winreleasekeys();
    winresetclock();
    winforgetredraws(); /* windows redraw and take input again */
    SetFocus(nullptr);
}

}  // namespace host::ui

/* ---- the registration entries of the host record ---- */

int32_t host::regallocids(int face, int32_t count, int32_t* first)
{
    (void)face;
    if (first == nullptr)
        return xtnomem;
    *first = 0;
    auto& as = ui::as;
    if (count < 1 || count > ui::klastownid - as.nextid + 1)
        return xtnomem;
    try {
        as.ids.push_back({as.nextid, count});
    } catch (const std::bad_alloc&) {
        return xtnomem;
    }
    *first = as.nextid;
    if (as.idbase < 0)
        as.idbase = as.nextid;
    as.nextid += count;
    return 0;
}

int32_t host::regevent(int face, int32_t event, void* handler, int32_t kind, int32_t priority)
{
    auto& as = ui::as;
    if (handler == nullptr || !ui::sendsevent(face, event))
        return -43;
    try {
        as.events.push_back({event, handler, kind, priority, face});
    } catch (const std::bad_alloc&) {
        return xtnomem;
    }
    as.lastface = face;
    return 0;
}

int32_t host::regdialog(int face, int32_t id, void* callback, int32_t kind, int32_t priority)
{
    auto& as = ui::as;
    if (callback == nullptr || (kind != xtcbkind_plain && kind != xtcbkind_item) ||
        !ui::handedout(id))
        return -43;
    ui::registration r = {id, callback, kind, priority, face};
    for (ui::registration& old : as.dialogs)
        if (old.what == id) {
            old = r;
            return 0;
        }
    try {
        as.dialogs.push_back(r);
    } catch (const std::bad_alloc&) {
        return xtnomem;
    }
    as.lastface = face;
    return 0;
}

int32_t host::regnumber(int face, int32_t n)
{
    (void)face;
    ui::as.regnumber = n;
    return 0;
}
