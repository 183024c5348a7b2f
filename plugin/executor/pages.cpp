/* Pages and masters at the output's insertion point, the page a box lies
 * on, and the geometry of a box copy before it is anchored in text. Only
 * the box's page is answered yet: the queries of text positions and the
 * masters answer failure and change nothing. */
#include "executor/output.h"

#include "foundation/hostapi.h"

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

/* boxpageinfo: where the box itself lies: the first five words of the
 * host's page information of the box. 0, or -1 when the host has none
 * (*out is then left as it was). */
int32 boxpageinfo(xtboxref box, pageinforec* out)
{
    int16 words[pageinfowords] = {};
    if (out == nullptr || xt.box.pageinfo(box, words) != 0)
        return -1;
    out->spread = words[0];
    out->inspread = words[1];
    out->pageindex = words[2];
    out->pagenum = words[3];
    out->further = words[4];
    return 0;
}

/* pagemasterat: the master applied to a page of a spread. */
int32 pagemasterat(int32, int32)
{
    return -1;
}
