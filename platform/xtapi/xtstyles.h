/* Host style-sheet service: character and paragraph style sheets and H&J
 * sets of a document. Records are the face's (xtrecords.h). */
#pragma once

#include "xtapi/xtrecords.h"

enum : int32 { sheetkind_char = 1, sheetkind_para = 2, sheetkind_hj = 5 };

template <int H> struct xtstylesvc {
    typedef typename xtface<H>::charsheet charsheet;
    typedef typename xtface<H>::parasheet parasheet;
    typedef typename xtface<H>::hjspec hjspec;
    int32 (*sheetlist)(xtdocref d, xtlistref* out);          /* the document's list of sheets */
    int32 (*getcharsheet)(xtlistref l, int32 id, charsheet* out); /* 0 or -43 (host 6: nonzero found) */
    /* the paragraph sheet; its tab handle stays the host's */
    int32 (*getparasheet)(xtlistref l, int32 id, parasheet* out);
    int32 (*sheetidat)(xtlistref l, int32 kind, int32 index, int32* id); /* index from 0 */
    int32 (*gethj)(xtlistref l, int32 index, hjspec* out);
    int32 (*sheetcount)(xtlistref l, int32 kind, int32* count); /* entries of the kind; 0 or -43 */
};
