/* One import run, from the settings to the closing line: the progress
 * dialog, the set-up of the run's modules, the parse, the data source, the
 * record loop with its message pump and Stop, the end-of-run checks, the
 * tear-down and the final wait; and the small host and Windows helpers the
 * run and the menu share. */
#include "shell/import.h"

#include <cstdint>
#include <cstring>

#include "executor/exec.h"
#include "executor/output.h"
#include "executor/settings.h"
#include "foundation/arena.h"
#include "foundation/messages.h"
#include "foundation/owndata.h"
#include "foundation/stream.h"
#include "foundation/winservices.h"
#include "language/capture.h"
#include "language/parser.h"
#include "language/proto.h"
#include "language/tokenizer.h"
#include "language/tree.h"
#include "shell/shell.h"

/* Items of the status list. */
enum : int16 {
    st_initializing = 7,
    st_scanning = 8,
    st_choosefile = 9,
    st_dumping = 10,
    st_opening = 11,
    st_cancelling = 15,
    st_cancelled = 16,
    st_cleaningup = 19,
    st_failed = 20,
    st_finishing = 21,
    st_finished = 22,
    st_viewupdate = 23,
    st_hfupdate = 24,
};

/* Items of the general and the execution lists. */
enum : int16 {
    msg_setupfailed = 4,    /* [M3] */
    msg_noprefs = 15,       /* [M14] */
    msg_chainoverflow = 26, /* [M25] */
    msg_tableoverflow = 53, /* [E53], of the execution list */
};

/* String-table entries of the open-file dialog's filter. */
constexpr uintptr_t kfilterpattern = 20; /* "*.tsv;*.csv;*.txt" */
constexpr uintptr_t kfiltername = 19;    /* "Morvit files" */

constexpr uint32 kwaitticks = 180;        /* the closing line stays this long */
constexpr uint32 kwaitticksstopped = 60;  /* after Stop */

/* What a run holds while it lasts. */
struct runparts {
    stream source;
    xthandle clip;           /* the clipboard text; 0 none */
    recreader reader;
    proto program;
    bool bracket;            /* the host update bracket is open */
};

/* How the run goes on after a step before the record loop. */
enum : int32 { go_on = 0, go_close = 1, go_cancel = 2 };

/* ---- ticks: 1/60 s from the Windows tick count ---- */

/* The start is kept in milliseconds and differences taken in 32 bits, so
 * the count may wrap between mark and now; the scaling is done in 64. */
uint32 tickmark(void)
{
    return GetTickCount();
}

uint32 ticksince(uint32 mark)
{
    uint32 ms = GetTickCount() - mark;
    return uint32(uint64_t(ms) * 3 / 50);
}

/* ---- host and Windows helpers ---- */

void pumpmessages(void)
{
    xtdlgref front = 0;
    HWND dialog = nullptr;
    if (xt.dlg.frontdialog(&front) == 0)
        dialog = xt.dlg.dialogwindow(front);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
        if (dialog != nullptr && IsDialogMessageA(dialog, &m))
            continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

void hostupdatebegin(void)
{
    xt.cmd.updatebegin(0, 0, 0);
}

void hostupdateend(void)
{
    xt.cmd.updateend();
}

/* Without a main window there is nothing to disable: it counts as
 * enabled. */
bool mainwinenable(bool enable)
{
    HWND window = xt.doc.mainwindow();
    if (window == nullptr)
        return true;
    bool was = IsWindowEnabled(window) != 0;
    if (was != enable)
        EnableWindow(window, enable ? 1 : 0);
    return was;
}

int32 getcliptext(xthandle h)
{
#if MORVIT_HOST == 6
    return wingetscrap(h, scrap_text, nullptr);
#else
    return wingetscrap(h, scrap_utxt, nullptr);
#endif
}

int32 docprefget(int32* value)
{
    return xt.doc.getdocpref(curdocid(), value);
}

void docprefset(int32 value)
{
    xt.doc.setdocpref(curdocid(), value);
}

void hidestoryselection(xtstoryref story)
{
    xtboxref box = 0;
    if (story != 0) {
        box = xt.text.storybox(story);
    } else {
        box = xt.box.curbox();
        if (box != 0 && xt.box.istextbox(box) != 1)
            box = 0;
    }
    if (box != 0)
        hideselection(box, true);
}

/* chainoverflowed: the last box's line records decide; the first record
 * that carries one of the three marks answers. */
bool chainoverflowed(xtboxref box)
{
    box = chainlast(box);
    if (box == 0)
        return false;
    xthandle lines = 0;
    if (xt.text.getlines(box, &lines) != 0 || lines == 0) {
        xt.mem.disposehandle(lines);
        return false;
    }
    constexpr int32 recsize = linerecsize<MORVIT_HOST>;
    constexpr int32 markat = linemarkat<MORVIT_HOST>;
    int32 size = xt.mem.gethandlesize(lines);
    const uint8* p = static_cast<const uint8*>(xt.mem.handleaddr(lines));
    bool overflowed = false;
    for (int32 at = 0; p != nullptr && size - at >= recsize; at += recsize) {
        uint32 mark = 0;
        std::memcpy(&mark, p + at + markat, sizeof mark);
        if (mark == linemark_overflow) {
            overflowed = true;
            break;
        }
        if (mark == linemark_line || mark == linemark_end)
            break;
    }
    xt.mem.disposehandle(lines);
    return overflowed;
}

/* ---- set-up and tear-down of the run's modules ---- */

/* Stage n of the set-up: 0, or -1 when it failed, leaving nothing of
 * itself behind. The arena can fail after its slot table was made, so a
 * failed start of it is released here. */
static int32 setupstage(int32 n)
{
    switch (n) {
    case 2:
        if (meminit() == 0)
            return 0;
        memfreeall();
        return -1;
    case 3: parsereset(); return 0;
    case 5: return tokinit();
    case 6: return parseinit();
    case 7: return execinit();
    default: return 0;
    }
}

int32 importinit(void)
{
    loadruntexts();
    imp.setupstage = 0;
    for (int32 n = 1; n <= 10; n++) {
        if (setupstage(n) != 0) {
            alerterror(getmsg(strq_general, msg_setupfailed));
            return -1;
        }
        imp.setupstage = n;
    }
    imp.setupstage = 11;
    return 0;
}

/* The stages in reverse. The name table is emptied once the arena has
 * gone, so that nothing is left pointing into it between runs. */
void importterm(void)
{
    int32 stage = imp.setupstage;
    for (int32 n = stage; n >= 1; n--) {
        switch (n) {
        case 7: execterm(); break;
        case 6: freeprototypeboxes(); break;
        case 5: tokfree(); break;
        case 2: memfreeall(); break;
        default: break;
        }
    }
    if (stage >= 3)
        parsereset();
    imp.setupstage = 0;
}

/* ---- the run ---- */

static void status(int16 item)
{
    importstatus(getmsg(strq_status, item));
}

/* The host's report of a failure with its code; counts an error. */
static void hosterror(int32 code, const char* what)
{
    xt.err.reporterror(code, what);
    errorcount++;
}

static int32 maxvarlen(void)
{
    int32 n = xs.maxvarlen;
    return n > 0 ? n : maxvarlendefault;
}

/* The clipboard's text as the source. */
static int32 openclipboard(runparts* r)
{
    r->clip = xt.mem.newhandle(0, 0);
    if (r->clip == 0) {
        int32 code = xt.mem.memerror();
        hosterror(code != 0 ? code : xtnomem, "clipboard text");
        return go_close;
    }
    int32 bytes = getcliptext(r->clip);
    imp.datalength = bytes > 0 ? bytes : 0;
    streamopenhandle(r->clip, &r->source);
#if MORVIT_HOST == 6
    r->source.enc = enc_winlatin; /* the clipboard gave Windows Latin text */
#endif
    return go_on;
}

/* The open-file dialog with the import options pane: the chosen file
 * becomes the data file. Only a cancel, or a choice of other than one
 * file, is a cancel; any other failure is reported. */
static int32 choosefile(void)
{
    status(st_choosefile);
    xtfiledlgopts opts{};
    const xtfiledlgopts* pane = nullptr;
    if (xt.file.dlgoptions(&opts) == 0) {
        opts.panel = shell.idbase + owndlg_importpanel;
        opts.panelarg = 0;
        pane = &opts;
    }
    char title[msgbufsize];
    title[0] = 0;
    loadstrqstring(title, strq_filedialog, 1);
    const filedlgblock* types = winfiledialogtypes(reinterpret_cast<const char*>(kfilterpattern),
                                                   reinterpret_cast<const char*>(kfiltername), 0,
                                                   nullptr);
    xtfileref ref = 0;
    int32 code = xt.file.newfileref(&ref);
    if (code == 0) {
        code = xt.file.openfiledialog(title, pane, types, ref);
        int32 count = 0;
        if (code == 0 && (xt.file.chosencount(ref, &count) != 0 || count != 1))
            code = xtcancelled;
        if (code == 0)
            code = xt.file.chosenspec(ref, 0, &importsrc.datafile);
        xt.file.releasefileref(ref);
    }
    if (code == xtcancelled)
        return go_cancel;
    if (code != 0) {
        hosterror(code, "open-file dialog");
        return go_close;
    }
    return go_on;
}

/* The data file as the source, in the settings' character set unless its
 * start says otherwise. */
static int32 openfile(runparts* r)
{
    status(st_opening);
    int32 code = streamopenfile(&r->source, &importsrc.datafile, streammode_read, 0);
    if (code != 0) {
        hosterror(code, importsrc.datafile.name[0] != 0 ? importsrc.datafile.name : "data file");
        return go_close;
    }
    int32 length = 0;
    imp.datalength = streamgeteof(&r->source, &length) == 0 && length > 0 ? length : 0;
    int32 charset = xs.charset;
    r->source.enc = charset >= enc_winlatin && charset <= enc_utf8 ? charset : enc_winlatin;
    r->source.sniffpending = 1;
    r->source.sniffed = 0;
    return go_on;
}

static int32 opensource(runparts* r)
{
    if (importsrc.kind != source_file)
        return openclipboard(r);
    if (importsrc.datafile.name[0] == 0) {
        int32 chosen = choosefile();
        if (chosen != go_on)
            return chosen;
    }
    return openfile(r);
}

/* The parse and the declarations, then the source; go_on when the record
 * loop may start. */
static int32 preparerun(runparts* r, bool dump)
{
    if (dump)
        debugtree = 1;
    imp.steps = 0;
    imp.loops = 0;
    dlgenableitem(progitem_stop, false);
    xt.err.setcursor(cursor_busy);
    status(st_scanning);

    if (imp.protobox == imp.target)
        xt.box.setcurbox(0);
    xt.box.setcurbox(imp.protobox);
    hidestoryselection(0);
    if (parseprototype(maxvarlen(), &r->program, imp.protobox, imp.prototext, imp.protostart,
                       imp.protoend) != 0 ||
        execdecls(r->program.stmts) != 0) {
        /* The prototype box stays current, the fault selected in it. */
        hidestoryselection(0);
        xt.err.setcursor(cursor_standard);
        return go_close;
    }
    hidestoryselection(0);
    xt.box.setcurbox(imp.target);
    if (debugtree != 0)
        status(st_dumping); /* this version has no printer of the tree: nothing is dumped */
    xt.err.setcursor(cursor_standard);
    return opensource(r);
}

/* The overflow reports, unless the user is an expert. */
static void overflowreports(void)
{
    if ((xs.options & xsopt_expert) != 0)
        return;
    if (ex.out != nullptr && ex.out->tablecount != 0) {
        char count[16];
        wsprintfA(count, "%ld", LONG(ex.out->tablecount));
        alertsubst(int32(std::strlen(count)), count, strq_exec, msg_tableoverflow, nullptr);
    }
    if (chainoverflowed(imp.target))
        alertwarning(getmsg(strq_general, msg_chainoverflow));
}

/* The record loop and the end of the output. */
static void recordloop(runparts* r)
{
    importsourcetexts(importsrc.kind, importsrc.datafile.name);
    dlgenableitem(progitem_stop, true);
    r->reader = recreader{xs.format, 1, &r->source};

    bool own = imp.protobox == imp.target;
    int32 start = own ? imp.protostart : imp.targetstart;
    int32 end = own ? imp.protoend : imp.targetend;
    int32 length = own ? imp.protolen : imp.targetlen;
    hostupdatebegin();
    r->bracket = true;
    bool cut = importsrc.kind == source_file && debugtree == 0;
    execstart(imp.target, start, end, length, cut, &r->program, xs.firstrecord, xs.lastrecord,
              xs.picpos, importrecordcb, &r->reader, (xs.options & xsopt_ignoremissing) ? 1 : 0,
              (xs.options & xsopt_styled) ? 1 : 0, maxvarlen());

    /* The preference is changed only when it can be put back as it was. */
    int32 savedpref = 0;
    bool prefsaved = docprefget(&savedpref) == 0;
    if (prefsaved)
        docprefset(1);
    bool hidden = xs.viewmode == viewmode_noredraw;
    if (hidden)
        docviewhide();
#if MORVIT_HOST == 6
    HWND second = xt.doc.secondwindow();
    if (second != nullptr)
        SendMessageA(second, WM_SETREDRAW, 0, 0);
#endif

    uint32 t0 = tickmark();
    imp.loops = 1;
    for (;;) {
        imp.steps++;
        if (execrecord() != 0)
            break;
        pumpmessages();
        if (imp.runstate != run_importing)
            break;
    }

    xt.text.updatetext(0);
    dlgenableitem(progitem_stop, false);
    imp.loopticks += ticksince(t0);
    status(st_viewupdate);
    execfinish();
#if MORVIT_HOST == 6
    if (second != nullptr) {
        SendMessageA(second, WM_SETREDRAW, 1, 0);
        RedrawWindow(second, nullptr, nullptr, RDW_INVALIDATE);
    }
#endif
    importrefresh();
    if (hidden)
        docviewshow();
    if (prefsaved)
        docprefset(savedpref);
    overflowreports();
}

/* The closing texts of a run that ended cancelled, or else as its error
 * count says. */
static void closingtexts(bool cancelled, int16* first, int16* word)
{
    if (cancelled) {
        *first = st_cancelling;
        *word = st_cancelled;
    } else if (errorcount > 0) {
        *first = st_cleaningup;
        *word = st_failed;
    } else {
        *first = st_finishing;
        *word = st_finished;
    }
}

/* The closing line stays until the wait is over or the user dismisses it. */
static void finalwait(void)
{
    uint32 wait = imp.runstate == run_stopped ? kwaitticksstopped : kwaitticks;
    uint32 mark = tickmark();
    imp.runstate = run_finalwait;
    do
        pumpmessages();
    while (imp.runstate == run_finalwait && ticksince(mark) <= wait);
}

/* Everything after a completed set-up. */
static void runafterinit(runparts* r, bool dump)
{
    int32 next = preparerun(r, dump);
    bool cancelled = next == go_cancel;
    if (next == go_on) {
        recordloop(r);
        cancelled = imp.runstate == run_stopped;
        if (!cancelled && errorcount == 0 && (xs.options & xsopt_nohfupdate) == 0 &&
            ex.out != nullptr && outanymarked(ex.out)) {
            status(st_hfupdate);
            hfupdate();
        }
    }
    int16 first = 0, wordid = 0;
    closingtexts(cancelled, &first, &wordid);
    char word[msgbufsize];
    word[0] = 0;
    loadstrqstring(word, strq_status, wordid);

    if (r->bracket)
        hostupdateend();
    status(first);
    streamclose(&r->source);
    xt.mem.disposehandle(r->clip);
    r->clip = 0;
    importterm();
    importsummary(word, imp.imported > 1, (imp.modifiers & modkey_ctrl) != 0);
    finalwait();
}

void importrun(bool dump)
{
    errorcount = 0;
    warningcount = 0;
    if (!prefsload()) {
        alerterror(getmsg(strq_general, msg_noprefs));
        return;
    }
    imp.progress = 0;
    if (xt.dlg.openmodeless(shell.idbase + owndlg_importprogress, nullptr, &imp.progress) != 0 ||
        imp.progress == 0) {
        imp.progress = 0;
        return;
    }

    bool wasenabled = mainwinenable(false);
    runparts r{};
    streaminit(&r.source);
    importsrc.datafile.name[0] = 0;
    imp.statuspending = 0;
    imp.datalength = 0;
    status(st_initializing);
    imp.imported = 0;
    imp.loopticks = 0;
    imp.runstate = run_importing;

    if (importinit() == 0)
        runafterinit(&r, dump);
    else
        importterm();

    mainwinenable(wasenabled);
    xt.dlg.closemodeless(imp.progress, 2);
    imp.progress = 0;
    imp.runstate = run_idle;
}
