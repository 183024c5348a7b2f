/* Host box service: the current box, the holders of own data and the own
 * data kept on them under four-character ids. */
#pragma once

#include "xtapi/xttypes.h"
#include "xtapi/xtdocument.h"

struct xtboxsvc {
    xtboxref (*curbox)(void);                          /* 0 when none */
    xtholder (*boxholder)(xtboxref b, int32 which);    /* which 1 or 2; 0 when none */
    xtholder (*docholder)(xtprojref p);
    xtholder (*pageholder)(xtlistref pages, int32 index); /* index counted from 1 */
    xtholder (*objholder)(int32 object);
    xtholder (*docpageholder)(xtdocref d, int32 n);    /* host 6: page n in one call */
    /* attaches a copy of the handle's bytes under the id; the answer goes to datacheck */
    int32 (*putdata)(xtholder h, uint32 id, xthandle data);
    /* a new handle with a copy of the data, 0 when the holder has none under the id */
    xthandle (*getdata)(xtholder h, uint32 id);
    /* takes the data under the id away (nothing when there is none); 0, or
     * -43 for no such holder */
    int32 (*removedata)(xtholder h, uint32 id);
    int32 (*datacheck)(int32 answer);                  /* the host's result check after storing */
    int32 (*setcurbox)(xtboxref b);                    /* makes the box current; 0 or -43 */
    int32 (*istextbox)(xtboxref b);                    /* 1 a text box, 0 any other (or none) */
    xtstoryref (*boxstory)(xtboxref b);                /* the text box's story, 0 none */
    /* sets the selection of the box's text (the caret when start = end) */
    int32 (*setboxselection)(xtboxref b, int32 start, int32 end);
    /* 1 when the box is a cell of a table (the table service's query) */
    int32 (*iscell)(xtboxref b);
    /* 1 when the box is of the host's second kind of cell box */
    int32 (*iscellkind)(xtboxref b);

    /* ---- box records, names and anchored boxes ---- */
    /* A copy of the box's record (xtboxlayout<H>::size bytes) in *out, for
     * the caller to release; 0, or -43 for no such box, -108. */
    int32 (*getboxrecord)(xtboxref b, void** out);
    /* Releases a copy; flag 1 as the plug-in always passes. */
    void (*releaseboxrecord)(void* rec, int32 flag);
    /* Stores a changed copy back into the box; 0 or -43. */
    int32 (*storeboxrecord)(xtboxref b, const void* rec);
    /* The box's name into out (boxnamesize bytes: NUL-terminated UTF-16,
     * at most boxnamemax units); 0, or -43 when it has none. Host 6 has
     * no box names (null). */
    int32 (*getboxname)(xtboxref b, char16_t* out);
    /* The box (or table) anchored at pos of the story, pos being its
     * anchored item's first position; 0 when none. */
    xtboxref (*anchoredbox)(xtstoryref s, int32 pos);
    /* The previous and the next box of the box's chain; 0 when none. */
    xtboxref (*chainprev)(xtboxref b);
    xtboxref (*chainnext)(xtboxref b);

    /* ---- finding boxes, pages and spreads ---- */
    /* The box of the document whose own data (on its story holder, which
     * 1) under the id holds the same bytes as the handle; 0 when none. */
    xtboxref (*findbydata)(xtdocref d, uint32 id, xthandle data);
    /* The box's page information: pageinfowords 16-bit words (spread from
     * 1, position in the spread, index in the spread's pages, page number
     * or 2001 off the pages, further word, then words of the host's); 0,
     * or -43 for no such box. */
    int32 (*pageinfo)(xtboxref b, int16* out);
    /* The first box that lies on or beside spread n of the document (the
     * flag is the host's); the next such box after b; 0 when none. Boxes
     * anchored in text and cells of tables are not among them. */
    xtboxref (*firstonspread)(xtdocref d, int32 spread, int32 flag);
    xtboxref (*nextonspread)(xtboxref b);
};

enum : int32 { pageinfowords = 8, pageinfo_offpage = 2001, pageinfo_offpage2 = 2002 };

enum : int32 { boxnamesize = 42, boxnamemax = 20 };

/* The optional per-box data service (hosts 8 and 7): a 36-byte block of
 * the host's own per box. */
enum : int32 { boxdatasize = 36 };
struct xtboxdatasvc {
    int32 (*hasdata)(xtboxref b);                 /* 1 when the box has a block */
    int32 (*readdata)(xtboxref b, void* out);     /* boxdatasize bytes; 0 or -43 */
};
