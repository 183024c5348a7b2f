/* Activation: the one export, which has the host accept the plug-in and
 * registers the two start-up callbacks; xtallocids, which takes the own
 * ids; and xtregister, which binds the host, starts the Windows layer and
 * the import control, and registers every event handler, dialog callback
 * and the Alt-key hook. */
#include "shell/shell.h"

#include "foundation/files.h"
#include "foundation/winservices.h"
#include "shell/dllmain.h"
#include "tagreader/tagctx.h"

shellstate shell;

typedef xtevents<MORVIT_HOST> ev;

constexpr int32 kactivatenumber = 200; /* handed to the host at activation */
constexpr int32 kregnumber = 14;       /* handed to the host at registration */
constexpr UINT kinistrid = 16;         /* string table: the ini file's name */
constexpr UINT kappstrid = 17;         /* the application name, the ini section */
constexpr UINT kmackeysstrid = 21;     /* the ini key "MacKeyShortcuts" */

/* The host events and their handlers, in the order they are registered;
 * an entry covers the events first to last. */
struct eventreg {
    int32 first, last;
    xteventfn handler;
    int32 priority;
};
static const eventreg eventregs[] = {
    {ev::disposemenus, ev::disposemenus, disposemenus, xtcbprio},
    {ev::installmenus, ev::installmenus, installmenus, xtcbprio_menus},
    {ev::adjustmenus, ev::adjustmenus, adjustmenus, xtcbprio},
    {ev::command, ev::command, menucommand, xtcbprio},
    {ev::convertowndata, ev::convertowndata, convertowndata, xtcbprio},
    {ev::owndatafirst, ev::owndatalast, owndataquery, xtcbprio},
    {ev::hostnote2, ev::hostnote2, notehostevent, xtcbprio},
    {ev::hostnote1, ev::hostnote1, notehostevent, xtcbprio},
    {ev::noop, ev::noop, xtnoop, xtcbprio},
    {ev::shutdown, ev::shutdown, xtshutdown, xtcbprio},
    {0, 0, nullptr, 0},
};

/* The own dialogs' callbacks, B+0 onwards; ORDER owndlg */
static const xtdlgfn dialogregs[] = {
    prefsdialogcb, prefsdatacb, prefsviewcb, prefsrangecb, prefsgeneralcb,
    namestorycb, namesubstorycb, findstorycb, hfdialogcb, hfprogresscb,
    importprogresscb, askdialogcb, aboutdialogcb, importoptionscb, addimportpanel,
    nullptr,
};
static_assert(sizeof dialogregs / sizeof dialogregs[0] == owndlg_pictureitem + 1);

/* Back to the state before activation. */
static void shellreset(void)
{
    shell = shellstate{};
    shell.idbase = -1;
    shell.mackeys = 1;
}

/* XTActivateCallback: keeps the file words, has the host accept the
 * plug-in's id for this build and registers xtregister and xtallocids (the
 * host runs the last registered first). A record the host cannot complete
 * is refused like a refusing host: nothing is registered. */
extern "C" uint32 XTActivateCallback(void* record)
{
    shellreset();
    xtactivation* act = static_cast<xtactivation*>(record);
    if (act == nullptr || act->accept == nullptr || act->addstartup == nullptr)
        return xtanswerrefused;
    shell.resfileword = act->ownresfile;
    shell.fileword = act->fileword;
    if (!act->accept(xtpluginid, 0, xtapiversion, xtversionword<MORVIT_HOST>::value, 0))
        return xtanswerrefused;
    if (act->setnumber != nullptr)
        act->setnumber(kactivatenumber);
    act->addstartup(xtregister, xtcbkind_plain, xtcbprio, 0);
    act->addstartup(xtallocids, xtcbkind_plain, xtcbprio, 0);
    return 0;
}

/* xtallocids: the 16 consecutive own ids; the first becomes B. */
int32 xtallocids(xtstartuprec* rec)
{
    int32 first = -1;
    if (rec != nullptr && rec->host != nullptr && rec->host->allocids != nullptr &&
        rec->host->allocids(ownidcount, &first) == 0)
        shell.idbase = first;
    return 0;
}

static void regevent(const xthostrecord* host, int32 event, xteventfn fn, int32 priority)
{
    if (host->registerevent != nullptr)
        host->registerevent(event, reinterpret_cast<void*>(fn), xtcbkind_plain, priority, 0);
}

static void regdialog(const xthostrecord* host, int32 n, void* fn, int32 kind)
{
    if (host->registerdialog != nullptr)
        host->registerdialog(shell.idbase + n, fn, kind, xtcbprio, 0);
}

/* The steps that must all succeed: binding the host (its interfaces, the
 * numbered or copied services, the table and hyperlink services), the
 * number 14, the Windows layer and the import control's records. Own ids
 * that were never handed out fail too: the dialogs could not be
 * registered under ids of their own. */
static bool registercore(const xthostrecord* host)
{
    if (host == nullptr || hostbind(host) != 0 || shell.idbase < 0)
        return false;
    if (host->setregnumber == nullptr || host->setregnumber(kregnumber) != 0)
        return false;
    /* A failure from the Windows layer on closes the preferences file and
     * the resources that were opened, so a dropped plug-in leaves none. */
    if (!wininit(kinistrid, kappstrid, shell.fileword) || !importalloc()) {
        winterm();
        return false;
    }
    return true;
}

/* xtregister: registration after the core steps; from the event handlers
 * on no answer is tested. The optional services (per-box data, view
 * updates; none on host 6) were bound with the host, their flags in xt. */
int32 xtregister(xtstartuprec* rec)
{
    const xthostrecord* host = rec != nullptr ? rec->host : nullptr;
    if (!registercore(host))
        return int32(xtanswerrefused);

    for (const eventreg* e = eventregs; e->handler != nullptr; e++)
        for (int32 n = e->first; n <= e->last; n++)
            regevent(host, n, e->handler, e->priority);

    installplaceholderhandlers();
#if MORVIT_HOST == 6
    docspeccacheinit();
#endif
    for (int32 n = 0; dialogregs[n] != nullptr; n++)
        regdialog(host, n, reinterpret_cast<void*>(dialogregs[n]), xtcbkind_plain);
    indexserviceinit();

    regdialog(host, owndlg_pictureitem, reinterpret_cast<void*>(pictureitemcb), xtcbkind_item);
    xt.dlg.binditemclass(xtitemclass_picture, shell.idbase + owndlg_pictureitem);

    shell.hook = SetWindowsHookExA(WH_GETMESSAGE, accelhookproc, ownmodule, GetCurrentThreadId());
    shell.target = nullptr;
    shell.mackeys = wingetinivalue(kmackeysstrid, 1);
    return 0;
}
