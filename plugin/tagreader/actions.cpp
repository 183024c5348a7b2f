/* The action protocol: every action for the consumer is posted and
 * acknowledged here. A box end, a table boundary or the end of input first
 * closes the inner nesting levels, one action at a time, the later action
 * pending; acknowledging a level's end closes that level. */
#include "tagreader/tagctx.h"

static bool post(tagctx* c, int32 code);

/* Posts the end action of the innermost level in place of code, which
 * waits as the pending action; false (the scan must return). */
static bool closeinner(tagctx* c, int32 code)
{
    c->pending = code;
    post(c, tagnesttop(c));
    return false;
}

/* A text box (10) or a table (20) begins. A ninth table is refused with
 * error 1 and no action. A level that cannot be pushed is not open: the
 * action is still posted, with error 26, and no later close can find it. */
static bool poststart(tagctx* c, int32 code)
{
    if (code == tagact_tablestart && c->tablelevel >= tagmaxtables - 1) {
        c->error = tagerr_badarg;
        return true;
    }
    if (code == tagact_tablestart) {
        c->tablelevel++;
        c->tableflags[c->tablelevel] = c->box.anchored ? tabflag_anchored : 0;
    }
    if (c->linkmarkeropen && c->box.anchored) {
        c->linkmarkeropen = 0;
        c->error = tagerr_linkmarker;
    }
    if (!tagnestpush(c, code == tagact_tablestart ? tagnest_table : tagnest_textbox) &&
        code == tagact_tablestart)
        c->tablelevel--;
    c->action = code;
    return true;
}

/* A text box (11) or a cell (25) ends. When a level of that kind is open
 * but not innermost, the levels inside it close first. An end with no
 * such level open closes nothing. */
static bool postend(tagctx* c, int32 code)
{
    if (code == tagact_cellend && c->tablelevel >= 0)
        c->tableflags[c->tablelevel] &= uint16(~(tabflag_incell | tabflag_intextcell));
    int32 top = tagnesttop(c);
    if (top != 0 && top != code && tagnesthas(c, code))
        return closeinner(c, code);
    if (c->linkmarkeropen) {
        c->linkmarkeropen = 0;
        c->error = tagerr_linkmarker;
    }
    if (code == tagact_textboxend && c->pending != 0)
        c->error = tagerr_boxclosed;
    c->action = code;
    return true;
}

/* A table end (21), a row start or end (22, 23) or a cell start (24).
 * Inside a table the levels opened inside its innermost level close
 * first; a cell start opens a level of its own. */
static bool posttable(tagctx* c, int32 code)
{
    if (code == tagact_tableend && c->pending != 0)
        c->error = tagerr_tableclosed;
    if (c->tablelevel >= 0) {
        bool cell = code == tagact_cellstart;
        uint16 f = c->tableflags[c->tablelevel] & uint16(~(tabflag_incell | tabflag_intextcell));
        if (cell)
            f |= tabflag_incell;
        if (cell && c->box.contentkind == 3)
            f |= tabflag_intextcell;
        c->tableflags[c->tablelevel] = f;
        int32 top = tagnesttop(c);
        if (top != 0 && top != tagnest_table)
            return closeinner(c, code);
    }
    c->action = code;
    if (code == tagact_cellstart)
        tagnestpush(c, tagnest_cell);
    return true;
}

/* Posts an action code (not 0); false when it was deferred behind the
 * closing of an inner level. */
static bool post(tagctx* c, int32 code)
{
    switch (code) {
    case tagact_error:
        /* An action already waiting behind the current one keeps its
           place: the error then travels with the current action. */
        if (c->action != tagact_error && c->pending == 0) {
            c->pending = c->action;
            c->action = tagact_error;
        }
        return true;
    case tagact_newsource:
        c->pending = 0;
        c->defstate = 0;
        c->action = code;
        return true;
    case tagact_parastyledef:
    case tagact_charstyledef:
    case tagact_def8:
    case tagact_def9:
        c->defstate = 0;
        c->action = code;
        return true;
    case tagact_textboxstart:
    case tagact_tablestart:
        return poststart(c, code);
    case tagact_textboxend:
    case tagact_cellend:
        return postend(c, code);
    case tagact_tableend:
    case tagact_rowstart:
    case tagact_rowend:
    case tagact_cellstart:
        return posttable(c, code);
    case tagact_end:
        if (tagnesttop(c) != 0)
            return closeinner(c, code);
        c->action = code;
        return true;
    default:
        c->action = code;
        return true;
    }
}

/* Acknowledges the current action: what it leaves to do is done, then the
 * pending action (if any) is posted. */
static bool acknowledge(tagctx* c)
{
    int32 a = c->action;
    switch (a) {
    case tagact_parastylemissing:
        tagackparastyle(c);
        break;
    case tagact_charstylemissing:
        tagackcharstyle(c);
        break;
    case tagact_textboxend:
    case tagact_cellend:
    case tagact_tableend:
        /* Only a level of the kind the action ends closes with it. */
        if (tagnesttop(c) == a) {
            tagnestpop(c);
            if (a == tagact_tableend && c->tablelevel >= 0)
                c->tablelevel--;
        }
        break;
    case tagact_end:
        return false;
    default:
        break;
    }
    c->action = tagact_none;
    if (c->pending != 0) {
        int32 p = c->pending;
        c->pending = 0;
        post(c, p);
        return false;
    }
    return true;
}

/* tagsetaction: 0 acknowledges the current action, any other code posts
 * it. false when the scan must return: a pending action took the place of
 * the acknowledged one, the end of input stays, or the code was deferred
 * behind the end of an inner level. */
bool tagsetaction(tagctx* c, int32 code)
{
    return code == tagact_none ? acknowledge(c) : post(c, code);
}
