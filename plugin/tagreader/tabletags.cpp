/* Table codes: the item handlers of &ts and &tsu (the table), &trs (a
 * row), &tcs and &tcp (a text and a picture cell). For now a handler only
 * presets the box description's content kind, shape and anchoring at the
 * start of its list (the action protocol reads them: a table's anchoring,
 * a text cell's kind); the items are taken and not stored. */
#include "tagreader/tagcodes.h"

static void boxpreset(tagctx* c, uint8 kind, uint8 shape, bool anchored)
{
    c->box.contentkind = kind;
    c->box.shape = shape;
    c->box.anchored = anchored ? 1 : 0;
}

/* A cell is anchored like the innermost open table. */
static bool cellanchored(const tagctx* c)
{
    if (c->tablelevel < 0 || c->tablelevel >= tagmaxtables)
        return true;
    return (c->tableflags[c->tablelevel] & tabflag_anchored) != 0;
}

/* tagtableitem: &ts (B 0, anchored) and &tsu (B 1, free). */
void tagtableitem(tagctx* c, int16 item, int16, void*, int32 b)
{
    if (item == -4)
        boxpreset(c, 2, 5, (b & 0x1) == 0);
}

/* tagrowitem: &trs. */
void tagrowitem(tagctx*, int16, int16, void*, int32) {}

/* tagtextcellitem: &tcs. */
void tagtextcellitem(tagctx* c, int16 item, int16, void*, int32)
{
    if (item == -4)
        boxpreset(c, 3, 5, cellanchored(c));
}

/* tagpictcellitem: &tcp. */
void tagpictcellitem(tagctx* c, int16 item, int16, void*, int32)
{
    if (item == -4)
        boxpreset(c, 4, 5, cellanchored(c));
}
