/* Host text service: attributes of a range of a story, and the selection.
 * Positions and lengths are in the face's text units. */
#pragma once

#include "xtapi/xtrecords.h"

template <int H> struct xttextsvc {
    typedef typename xtface<H>::charattrs charattrs;
    typedef typename xtface<H>::paraattrs paraattrs;
    /* character attributes of the range and their style id */
    int32 (*getcharattrs)(xtstoryref s, int32 start, int32 end, charattrs* out, int16* id);
    /* paragraph attributes of the range (the tab handle a new copy the caller owns) and the paragraph style id */
    int32 (*getparaattrs)(xtstoryref s, int32 start, int32 end, paraattrs* out, int16* id);
    int32 (*getselection)(xtstoryref s, int32* start, int32* end);
    int32 (*setselection)(xtstoryref s, int32 start, int32 end);
    int32 (*getselcharattrs)(xtstoryref s, charattrs* out, int16* id);
    int32 (*getselparaattrs)(xtstoryref s, paraattrs* out, int16* id);
    xtstoryref (*curstory)(void);                      /* the current box's story, 0 none */
    int32 (*storylength)(xtstoryref s);                /* in units */
    /* sets the selection (clamped); flag 1 also brings it into view */
    int32 (*selectflag)(xtstoryref s, int32 start, int32 end, int32 flag);
    /* switches the selection display of the text box off; 0 or -43 */
    int32 (*selectionoff)(xtboxref b);
};
