/* The import's progress dialog: its status line and item states, the
 * status texts of a run, the bar, percentage and record number that the
 * per-record callback keeps up to date, the document view updates during
 * and after the record loop, the closing line with the import speed, and
 * the dialog's callback. */
#include "shell/import.h"

#include <cstdint>
#include <cstring>

#include "executor/exec.h"
#include "executor/settings.h"
#include "executor/storyedit.h"
#include "foundation/hosttext.h"
#include "foundation/messages.h"
#include "foundation/owndata.h"
#include "foundation/ustring.h"
#include "foundation/winservices.h"
#include "shell/shell.h"

/* Items of the status list. */
enum : int16 {
    st_importing = 3,
    st_importingend = 4,
    st_skipping = 5,
    st_skippingend = 6,
    st_fileopen = 25,
    st_fileclose = 26,
    st_clipboard = 27,
    st_pasteboard = 28,
};

/* Items of the statistics list. */
enum : int16 {
    stat_imported = 1,
    stat_lessthan = 2,
    stat_record = 5,
    stat_records = 6,
    stat_perminute = 7,
};

constexpr int32 numbercap = 32;  /* units of the percentage and record-number texts */
constexpr int32 statuscap = 256; /* units of the status line */

/* ---- small text helpers ---- */

static void appendcut(char* buf, int32 cap, const char* text)
{
    cstrappendcut(buf, cap, text, int32(std::strlen(text)));
}

/* Appends the list item, cut to the buffer. */
static void appenditem(char* buf, int32 cap, int16 list, int16 item)
{
    appendcut(buf, cap, getmsg(list, item));
}

/* Appends v in decimal, cut to the buffer. */
static void appenddecimal(char* buf, int32 cap, int64_t v)
{
    char digits[24];
    int32 n = 0;
    uint64_t u = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0)
        digits[n++] = '-';
    char text[24];
    for (int32 i = 0; i < n; i++)
        text[i] = digits[n - 1 - i];
    text[n] = 0;
    appendcut(buf, cap, text);
}

/* ---- the dialog's items ---- */

void importstatus(const char* text)
{
    tunit line[statuscap];
    ustrfromcstr(line, statuscap, text);
    dlgsettext(progitem_status, line);
}

void dlgenableitem(int32 item, bool enable)
{
    xt.dlg.setitemstate(item, enable ? itemstate_enabled : itemstate_disabled);
}

/* importsourcetexts: "Importing data from " and "Skipping initial data
 * from ", each followed by the source and "...". A long file name is cut
 * with what follows it to the texts' buffers. */
void importsourcetexts(int32 kind, const char* name)
{
    /* the name first: it may lie in the message buffer the items load into */
    char named[statustextcap];
    named[0] = 0;
    if (name != nullptr)
        appendcut(named, statustextcap, name);

    char source[statustextcap];
    source[0] = 0;
    if (kind == source_file) {
        appenditem(source, statustextcap, strq_status, st_fileopen);
        appendcut(source, statustextcap, named);
        appenditem(source, statustextcap, strq_status, st_fileclose);
    } else if (kind == source_clipboard) {
        appenditem(source, statustextcap, strq_status, st_clipboard);
    } else if (kind == source_pasteboard) {
        appenditem(source, statustextcap, strq_status, st_pasteboard);
    }

    imp.importingtext[0] = 0;
    appenditem(imp.importingtext, statustextcap, strq_status, st_importing);
    appendcut(imp.importingtext, statustextcap, source);
    appenditem(imp.importingtext, statustextcap, strq_status, st_importingend);

    imp.skippingtext[0] = 0;
    appenditem(imp.skippingtext, statustextcap, strq_status, st_skipping);
    appendcut(imp.skippingtext, statustextcap, source);
    appenditem(imp.skippingtext, statustextcap, strq_status, st_skippingend);
}

/* The share of done in total in whole percent, 98 at most below the end:
 * 99 and above, a total of 0 or less and a negative share show 100. */
static int32 percentof(int64_t done, int64_t total)
{
    if (total <= 0)
        return 100;
    int64_t percent = done * 100 / total;
    return percent < 0 || percent >= 99 ? 100 : int32(percent);
}

/* The bar and the percentage, and the number when its item is above 0.
 * The products are taken in 64 bits, so counts near 2^31 do not wrap. */
static void progressshow(int64_t done, int64_t total, int32 baritem, int32 percentitem,
                         int32 number, int32 numberitem)
{
    int32 percent = percentof(done, total);
    xt.dlg.setprogress(baritem, percent, 100);
    tunit text[numbercap];
    inttoustr(percent, text, numbercap);
    ustrappendchar(text, numbercap, '%');
    dlgsettext(percentitem, text);
    if (numberitem > 0) {
        inttoustr(number, text, numbercap);
        dlgsettext(numberitem, text);
    }
}

void progressset(int32 done, int32 total, int32 baritem, int32 percentitem, int32 number,
                 int32 numberitem)
{
    progressshow(done, total, baritem, percentitem, number, numberitem);
}

/* ---- the per-record callback ---- */

/* importrecordcb: counts the record, moves the bar (over the skipped
 * records, the record range, or else the data's bytes), changes the status
 * line at record 1 and at the first record, and keeps the view as the view
 * mode asks. Record numbers count every record read. */
int32 importrecordcb(int32 record, int32 offset)
{
    int32 first = xs.firstrecord;
    int32 last = xs.lastrecord;
    if (record >= first)
        imp.imported++;
    if (record == 1 || record == first)
        imp.statuspending = 1;

    int64_t done = 0, total = 0;
    if (record < first) {
        done = record;
        total = int64_t(first) - 1;
    } else if (last > 0) {
        done = int64_t(record) - first + 1;
        total = int64_t(last) - first + 1;
    } else {
        done = offset;
        total = imp.datalength;
    }
    progressshow(done, total, progitem_bar, progitem_percent, record, progitem_record);

    if (imp.statuspending != 0) {
        imp.statuspending = 0;
        importstatus(record < first ? imp.skippingtext : imp.importingtext);
    }

    if (xs.viewmode == viewmode_every) {
        int32 every = xs.viewevery;
        if (every > 0 && record % every == 0) {
            execflush();
            importrefresh();
        }
    } else if (xs.viewmode == viewmode_noredraw || xs.viewmode == viewmode_none) {
        locateinsertion();
    }
    return 0;
}

/* ---- the document view ---- */

void importrefresh(void)
{
    xt.err.setcursor(cursor_busy);
    refreshdocview();
    xt.err.setcursor(cursor_standard);
}

void docviewhide(void)
{
    docwinredrawoff(curdocid());
}

void docviewshow(void)
{
    docwinredrawon(curdocid());
}

/* ---- the closing line ---- */

/* importsummary: the closing word, and after more than one record the
 * records per minute (a tick is 1/60 s; a run under a tick counts as one
 * tick), with the counts of steps and loops when detail is asked for. */
void importsummary(const char* closing, bool morethanone, bool detail)
{
    if (imp.loopticks == 0)
        imp.loopticks = 1;
    char text[msgbufsize];
    text[0] = 0;
    if (closing != nullptr)
        appendcut(text, msgbufsize, closing);
    if (morethanone) {
        appenditem(text, msgbufsize, strq_stats, stat_imported);
        /* at most 2^31 records in one tick: the count fits in 64 bits */
        double rate = double(imp.imported) * 3600.0 / double(imp.loopticks);
        int64_t count = 1;
        if (rate < 1)
            appenditem(text, msgbufsize, strq_stats, stat_lessthan);
        else
            count = int64_t(rate);
        appenddecimal(text, msgbufsize, count);
        appenditem(text, msgbufsize, strq_stats, count == 1 ? stat_record : stat_records);
        appenditem(text, msgbufsize, strq_stats, stat_perminute);
        if (detail) {
            appendcut(text, msgbufsize, " (");
            appenddecimal(text, msgbufsize, imp.steps);
            appendcut(text, msgbufsize, " execs, ");
            appenddecimal(text, msgbufsize, imp.loops);
            appendcut(text, msgbufsize, " imports)");
        }
    }
    importstatus(text);
}

/* ---- the dialog's callback ---- */

/* Declares the progress dialog's items: the bar, and the status line, the
 * percentage, the record number and its label as static texts. */
static void declareprogressitems(void)
{
    xtdlgref d = 0;
    if (xt.dlg.frontdialog(&d) != 0 || d == 0)
        return;
    xt.dlg.declareitem(d, progitem_bar, itemkind_progress, 0);
    xt.dlg.declareitem(d, progitem_status, itemkind_static, 1);
    xt.dlg.declareitem(d, progitem_record, itemkind_static, 1);
    xt.dlg.declareitem(d, progitem_recordlabel, itemkind_static, 1);
    xt.dlg.declareitem(d, progitem_percent, itemkind_static, 5);
}

/* importprogresscb: Stop asks the record loop to end; message 8 ends the
 * final wait. */
int32 importprogresscb(xtdlgmsg* msg)
{
    switch (msg->code) {
    case dlgmsg_resid:
        msg->notify = progressresid;
        msg->result = dlgresult_ok;
        break;
    case dlgmsg_declare:
        declareprogressitems();
        msg->result = dlgresult_ok;
        break;
    case dlgmsg_opened:
    case dlgmsg_data:
    case dlgmsg_closing:
        msg->result = dlgresult_ok;
        break;
    case dlgmsg_hit:
        if (msg->item == progitem_stop && msg->notify == dlgnote_click) {
            imp.runstate = run_stopped;
            msg->result = dlgresult_ok;
        }
        break;
    case dlgmsg_eight:
        if (imp.runstate == run_finalwait) {
            imp.runstate = run_waitended;
            msg->result = dlgresult_ok;
        }
        break;
    default:
        break;
    }
    return 0;
}
