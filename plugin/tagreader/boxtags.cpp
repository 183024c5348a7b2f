/* Box codes: the item handlers of &tb (text box), &pb (picture box), &nb
 * (box without content), &lb (line), &g (general numbers) and ^f (first
 * baseline). For now a box handler only presets the content kind, shape
 * and anchoring of the box description at the start of its list (the
 * action protocol reads them); the items are taken and not stored. */
#include "tagreader/tagcodes.h"

/* At the start of a box tag's list (item -4): the box description's
 * kind, shape and anchoring; the `u` variants are free boxes. */
static void boxstart(tagctx* c, int16 item, uint8 kind, uint8 shape, int32 variant)
{
    if (item != -4)
        return;
    c->box.contentkind = kind;
    c->box.shape = shape;
    c->box.anchored = (variant & 0x1) != 0 ? 0 : 1;
}

/* tagtextboxitem: &tb, &tbu, &tb2, &tbu2. */
void tagtextboxitem(tagctx* c, int16 item, int16, void*, int32 b)
{
    boxstart(c, item, 3, 5, b);
}

/* tagpictboxitem: &pb, &pbu, &pb2, &pbu2. */
void tagpictboxitem(tagctx* c, int16 item, int16, void*, int32 b)
{
    boxstart(c, item, 4, 5, b);
}

/* tagemptyboxitem: &nb, &nbu, &nb2, &nbu2. */
void tagemptyboxitem(tagctx* c, int16 item, int16, void*, int32 b)
{
    boxstart(c, item, 0, 5, b);
}

/* taglineitem: &lb, &lbu. */
void taglineitem(tagctx* c, int16 item, int16, void*, int32 b)
{
    boxstart(c, item, 0, 1, b);
}

/* taggennumitem: &g. */
void taggennumitem(tagctx*, int16, int16, void*, int32) {}

/* tagfirstbaselineitem: ^f; A the paragraph target. */
void tagfirstbaselineitem(tagctx*, int16, int16, void*, int32) {}
