/* Host table service: a table's grid (columns, rows, grid lines, column
 * widths and row heights) and its cells, each a box of its own with merge
 * information. Rows and columns count from 0. */
#pragma once

#include "xtapi/xttypes.h"

/* A grid line as the service fills it: 32 bytes, properties 0-4 as 32-bit
 * values at offsets 0, 4, 8, 12 and 16, properties 5-7 as 16-bit values
 * at 20, 22 and 24. */
struct gridlinerec {
    int32 v[5];
    int16 w[3];
    uint8 res26[6];
};
static_assert(sizeof(gridlinerec) == 32);

struct xttablesvc {
    /* 0, -43 when the box is no table */
    int32 (*tablesize)(xtboxref t, int16* columns, int16* rows);
    int32 (*tablevalue)(xtboxref t, int32* out);
    /* grid line index of the vertical (columns + 1) or horizontal (rows + 1) lines */
    int32 (*gridline)(xtboxref t, int32 vertical, int32 index, gridlinerec* out);
    /* new handles of columns (rows) 32-bit values the caller disposes */
    int32 (*colwidths)(xtboxref t, xthandle* out);
    int32 (*rowheights)(xtboxref t, xthandle* out);
    int32 (*colwidth)(xtboxref t, int32 column, int32* out);
    int32 (*rowheight)(xtboxref t, int32 row, int32* out);
    /* the cell's box */
    int32 (*cellbox)(xtboxref t, int32 row, int32 column, xtboxref* out);
    /* *origin := 1 when the cell starts a merged range, with its extents
     * (columns across, rows down); *covered := 1 when another cell's merge
     * covers it */
    int32 (*cellmerge)(xtboxref t, int32 row, int32 column, uint8* origin, uint16* across,
                       uint16* down, uint8* covered);
};
