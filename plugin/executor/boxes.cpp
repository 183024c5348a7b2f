/* Anchored boxes, tables and their pending settings: the entry points of
 * the box and table nodes (placing boxes and building tables come with a
 * later version of Morvit), nested prototypes, the reset and application
 * of the pending box settings, and the master count. */
#include "executor/exec.h"

#include "foundation/hostapi.h"
#include "foundation/owndata.h"
#include "language/capture.h"
#include "language/proto.h"
#include "language/tree.h"

constexpr int32 fitmanualmode = 3; /* `manual`: the box is not fitted */

/* ---- placing ---- */

stmtresult execputboxnode(node*)
{
    return execnotyet("Anchored boxes in prototypes are not placed yet in this version of Morvit.");
}

stmtresult exectablenode(node*)
{
    return execnotyet("Tables in prototypes are not built yet in this version of Morvit.");
}

/* exectableclose: forgets the open output table; with no table built yet
 * there is nothing to end in the output. */
void exectableclose(void)
{
    ex.tablecolumns = 0;
}

/* execproto: the nested prototype's statements with it as the current
 * prototype; 0, -4 (next) and -2 (exit) as they come, anything else -1. */
stmtresult execproto(proto* p)
{
    if (p == nullptr)
        return sr_done;
    proto* saved = ex.cur;
    ex.cur = p;
    stmtresult r = execnode(p->stmts);
    ex.cur = saved;
    return r == sr_done || r == sr_next || r == sr_exit ? r : stmtresult(sr_error);
}

/* ---- pending settings ---- */

/* Whether a box stamped with its level is reset by the key (0: all). */
static bool resets(const boxrec* r, int32 key)
{
    return key == 0 || r->level == key;
}

/* What every kind of box forgets: its placed copy, level and sizes. */
static void resetplacement(boxrec* r)
{
    r->placed = 0;
    r->level = 0;
    r->pendingwidth = unsetvalue;
    r->pendingheight = unsetvalue;
}

void boxreset(int32 level)
{
    proto* p = ex.cur;
    if (p == nullptr)
        return;
    for (boxrec* r = p->tables; r != nullptr; r = r->next) {
        if (resets(r, level))
            resetplacement(r);
    }
    for (boxrec* r = p->textboxes; r != nullptr; r = r->next) {
        if (resets(r, level)) {
            resetplacement(r);
            r->fitmode = fitmanualmode;
        }
    }
    for (boxrec* r = p->pictures; r != nullptr; r = r->next) {
        if (!resets(r, level))
            continue;
        resetplacement(r);
        r->newfilelevel = 0;
        r->placeholder = 0;
        r->pendingpos = ex.defaultpicpos;
        r->pendingoptions = 0;
        r->pendingxmargin = 0;
        r->pendingymargin = 0;
        r->pendingxscale = unsetvalue;
        r->pendingyscale = unsetvalue;
        r->pendingxoffset = unsetvalue;
        r->pendingyoffset = unsetvalue;
    }
}

/* boxapply: no box is placed in this version, so no placed copy has
 * settings to take. */
int16 boxapply(int32)
{
    return 0;
}

/* ---- host wrappers ---- */

int32 mastercount(void)
{
    return xt.doc.mastercount(curdocid());
}
