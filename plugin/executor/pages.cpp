/* Pages and masters at the output's insertion point, and the geometry of
 * a box copy before it is anchored in text. Pages and spreads are not
 * handled yet: every query answers failure and nothing is changed. */
#include "executor/output.h"

/* setmasterat: applies the master to the page (or spread) of the position
 * in the box's story. 0 done; -1 the story's box not found again; -2 not
 * on a page; -3 the master not applied (always, for now). */
int32 setmasterat(xtboxref*, xtstoryref*, int32, int32, bool, bool, pageinforec*)
{
    return -3;
}

/* pageinfoat: the page information of the position and the box of the
 * chain that shows it; 0, or -1 when there is none (always, for now). */
int32 pageinfoat(xtboxref, int32, pageinforec*, xtboxref*)
{
    return -1;
}

/* anchorgeometry: readies the box record's geometry for anchoring. */
void anchorgeometry(boxrec*) {}

/* boxpageinfo: where the box itself lies. */
int32 boxpageinfo(xtboxref, pageinforec*)
{
    return -1;
}

/* pagemasterat: the master applied to a page of a spread. */
int32 pagemasterat(int32, int32)
{
    return -1;
}
