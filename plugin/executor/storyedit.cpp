/* Small edits of stories that the output, the header/footer engine, box
 * fitting and the shell share: the temporary return around an output
 * range, deletion and reading of story text, hidden items and their
 * extents, anchored box copies and the view updates after writing. Each
 * is one or two host calls with a fixed choice of arguments. */
#include "executor/storyedit.h"

#include "foundation/hostapi.h"
#include "foundation/owndata.h"
#include "foundation/winservices.h"

constexpr tunit unit_return = 13;
constexpr int32 unitreadlimit = 2048; /* the limit of a one-unit read */

/* Sets the selection of the current box, when there is one, to the caret
 * at pos. */
static void boxcaret(int32 pos)
{
    xtboxref b = xt.box.curbox();
    if (b != 0)
        xt.box.setboxselection(b, pos, pos);
}

/* storyinsertreturn: a carriage return at pos with no attribute record,
 * so it takes the insertion attributes (after the host's pending flag is
 * cleared). The caller's position is not moved. */
void storyinsertreturn(xtstoryref story, int32 pos)
{
    xt.text.setcharattr(story, charattr_pending, 0);
    tunit cr = unit_return;
    xt.text.inserttext(story, pos, &cr, 1, nullptr);
}

/* storyopenrange: readies [start, end) for an output that replaces it: a
 * return goes in after the range's higher end, then the range is removed
 * (cut to the clipboard with cut, else deleted) and the caret stands at
 * its lower end, before the return. 1. */
int32 storyopenrange(xtstoryref story, int32 start, int32 end, bool cut)
{
    if (xt.err.caretshowing())
        xt.err.hidecaret();
    int32 lo = start < end ? start : end;
    int32 hi = start < end ? end : start;
    /* after the higher end, so the range removed is the one asked for */
    storyinsertreturn(story, hi);
    if (lo != hi) {
        xt.text.setselection(story, lo, hi);
        if (cut) {
            xt.cmd.prepare(0);
            xt.cmd.run(hostcmd_cut);
        } else {
            storydelete(story, lo, hi, 0, 1);
        }
    }
    xt.text.setselection(story, lo, lo);
    xt.text.updatetext(0);
    boxcaret(lo);
    return 1;
}

/* storydeletereturn: removes the unit at pos (the temporary return). */
void storydeletereturn(xtstoryref story, int32 pos)
{
    storydelete(story, pos, pos + 1, 0, 1);
}

/* storycloserange: ends an output at pos: the temporary return there goes
 * (when one was inserted) and the caret stands at pos (flag 1 also brings
 * it into view). */
void storycloserange(xtstoryref story, bool returninserted, int32 pos, int32 flag)
{
    if (returninserted)
        storydeletereturn(story, pos);
    xt.text.selectflag(story, pos, pos, flag);
    xt.text.updatetext(0);
    boxcaret(pos);
}

/* storydelete: deletes [start, end) with the host's flags a and b; true
 * when the host deleted it (answered 0 and left its failure flag clear). */
bool storydelete(xtstoryref story, int32 start, int32 end, int32 a, int32 b)
{
    int32 failed = 0;
    int32 r = xt.text.deletetext(story, start, end, a, b, &failed);
    return r == 0 && failed == 0;
}

/* storyreadbytes: count units from pos, one byte each (the low byte of
 * each unit) into out; the host's result (-108 without memory for the
 * units). Bytes beyond what the host read are left as they were. */
int32 storyreadbytes(xtstoryref story, int32 pos, int32 count, uint8* out)
{
    if (count <= 0 || out == nullptr)
        return 0;
#if MORVIT_HOST == 6
    int32 n = count;
    return xt.text.readtext(story, pos, &n, out, count);
#else
    if (count > INT32_MAX / int32(sizeof(tunit)))
        return xtnomem;
    tunit* units = static_cast<tunit*>(xt.mem.newptr(count * int32(sizeof(tunit)), 0));
    if (units == nullptr)
        return xtnomem;
    int32 n = count;
    int32 r = xt.text.readtext(story, pos, &n, units, count);
    if (n > count)
        n = count;
    for (int32 i = 0; i < n; ++i)
        out[i] = uint8(units[i]);
    xt.mem.disposeptr(units);
    return r;
#endif
}

/* storyunitat: the unit at pos; 0 when the host read none. */
int32 storyunitat(xtstoryref story, int32 pos)
{
    tunit u = 0;
    int32 n = 1;
    if (xt.text.readtext(story, pos, &n, &u, unitreadlimit) != 0 || n < 1)
        return 0;
    return u;
}

/* hiddenitemfind: the nearest hidden item of the code (0 any) from *pos
 * toward limit, forward (direction 1) or backward (0). Found: *pos is its
 * position, *found its code (when asked), true; else *pos is -1. */
bool hiddenitemfind(xtstoryref story, int32* pos, int32 direction, uint32 code, uint32* found,
                    int32 limit)
{
    uint32 foundcode = 0;
    int32 r = xt.hidden.finditem(story, pos, direction, code, &foundcode, limit);
    if (r != 1) {
        *pos = -1;
        return false;
    }
    if (found != nullptr)
        *found = foundcode;
    return true;
}

/* hiddenitemextent: the host's extent of the item that ends at pos; with
 * direction 1 and kind 8, the position just after that item's data. -1
 * when there is none. */
int32 hiddenitemextent(xtstoryref story, int32 pos, int32 direction, int32 kind)
{
    return xt.hidden.extent(story, pos, direction, kind);
}

/* anchorboxcopy: places a copy of the box record as an anchored box at
 * pos. Box records are not handled yet: no box is placed (0). */
xtboxref anchorboxcopy(boxrec*, int32, int32)
{
    return 0;
}

/* firstboxonspread: the host's first box of spread n of the current
 * document; 0 without a current document. */
xtboxref firstboxonspread(int32 spread, int32 flag)
{
    xtdocref doc = curdocid();
    if (doc == -1)
        return 0;
    return xt.box.firstonspread(doc, spread, flag);
}

/* locateinsertion: after the host's deferred text update, asks where the
 * current text box's insertion point lies; the view update only needs
 * the host to have been asked. */
void locateinsertion(void)
{
    xt.text.updatetext(2);
    xtboxref b = xt.box.curbox();
    if (b == 0 || xt.box.istextbox(b) != 1)
        return;
    int32 start = 0, end = 0;
    xt.text.getselection(xt.box.boxstory(b), &start, &end);
}

/* refreshdocview: after the host's deferred text update, sets the current
 * box's selection again as it stands and redraws the current document's
 * window without its child windows. */
void refreshdocview(void)
{
    xt.text.updatetext(2);
    xtboxref b = xt.box.curbox();
    if (b != 0) {
        int32 start = 0, end = 0;
        xtstoryref story = xt.box.boxstory(b);
        if (story != 0 && xt.text.getselection(story, &start, &end) == 0)
            xt.box.setboxselection(b, start, end);
    }
    docwinredraw(false, curdocid());
}

#if MORVIT_HOST == 6
/* selparaattrs: the paragraph attributes of the story's selection into
 * *out and their paragraph style id; 0 when there is no story or the host
 * could not read them. */
int32 selparaattrs(xtstoryref story, int32 a, paraattrs* out)
{
    (void)a;
    if (story == 0)
        return 0;
    int32 start = 0, end = 0;
    if (xt.text.getselection(story, &start, &end) != 0)
        return 0;
    int16 id = 0;
    if (xt.text.getselparaattrs(story, out, &id) != 0)
        return 0;
    return id;
}
#endif
