/* Anchored boxes of a prototype captured into box records: a copy of the
 * host's box record with the box's name, link text, hyperlink and per-box
 * data, and per kind a text box's own prototype, a picture's attributes or
 * a table's grid, sizes and cells. The executor places copies of them for
 * every record. Records live in the import-run arena; the host references
 * they hold are released at the end of the run. */
#pragma once

#include "foundation/base.h"
#include "foundation/files.h"
#include "foundation/hostapi.h"
#include "language/proto.h"

struct symbol;

/* What parseboxp reports a capture as (the node kinds it becomes). */
enum : int32 { capkind_picture = 6, capkind_text = 7, capkind_table = 8 };

/* Results of parseboxp besides 0. Only capture_refused and capture_table6
 * come without a message; the scanner then shows its own. */
enum : int16 {
    capture_refused = -1,  /* not a box that can be captured: the scanner shows [P19] */
    capture_table6 = -2,   /* host 6: an anchored table: the scanner shows [P34] */
    capture_norecord = -3, /* no host record: the self-check is shown; the scanner adds [P19] */
    capture_shown = -4,    /* shown already (out of memory, a failure in the box's own
                              prototype or in a cell's): the scanner shows nothing more */
};

constexpr int32 boxrecsize = xtboxlayout<MORVIT_HOST>::size;

/* One cell of a captured table. */
struct tablecell {
    int32 kind;                 /* what the cell's capture reported; 0 not captured */
    boxrec* box;                /* the cell box's record; null when not captured */
    symbol* linkkey;            /* set by the statement parser */
    uint8 covered;              /* covered by another cell's merge */
    uint8 mergeorigin;          /* the origin of a merged range */
    uint16 across, down;        /* that range's extents */
};

struct boxrec {
    int16 number;               /* 1, 2, ... per kind in capture order; 0 for cells */
    boxrec* next;               /* the next record of the same kind's list */
    uint8 hostrec[boxrecsize];  /* the host's box record; its shape reference is our own copy */
    char16_t name[boxnamesize / 2]; /* hosts 8 and 7 */
    uint8 hasname;
    uint8* linktext;            /* own data 0x64504941, in the arena */
    int32 linklen;              /* bytes; 0 none */
    uint16 hyperlink;           /* 0 none */
    int32 placed;               /* the placed copy, set by the executor */
    int32 level;                /* nesting level of the placement */
    int32 pendingwidth, pendingheight; /* 16.16; unsetvalue when unset */
    uint8 boxdata[boxdatasize]; /* the per-box data block (host 6: 24 bytes of it) */
    uint16 hasboxdata;

    /* text boxes */
    uint16 viewmode;            /* 2 when there is no view-update service */
    proto nested;               /* the box's own prototype (statement list only) */
    int32 fitmode;              /* 0 fit both ways, 1 vertically, 2 horizontally, 3 manual */

    /* picture boxes */
    int16 picattr1;             /* -3 without a picture */
    xtfixed picattr2, picattr3; /* 1.0 without a picture */
    int32 newfilelevel;
    int32 pendingpos, pendingoptions, pendingxmargin, pendingymargin;
    int32 pendingxscale, pendingyscale, pendingxoffset, pendingyoffset; /* unsetvalue when unset */
    xthandle pichandle;         /* the picture's data when its kind is 3; ours to dispose */
    uint8 placeholder;
    picfile* filerec;           /* a zeroed picfile record for the executor */
    xtfsobj importref;          /* hosts 8 and 7: the picture's file; ours to release */
    int32 importtype;
    uint8* picfile6;            /* host 6: a copy of the picture-file record */
    int32 picfile6len;          /* its bytes (its name's length + 40) */

    /* tables */
    uint16 columns, rows;
    int32 tablevalue;
    gridlinerec* vlines;        /* columns + 1 */
    gridlinerec* hlines;        /* rows + 1 */
    int32* colwidths0;          /* as the table had them */
    int32* rowheights0;
    int32* rowheights;          /* working copies */
    int32* colwidths;
    tablecell* cells;           /* rows x columns, row by row */
};

constexpr int32 unsetvalue = int32(0x80000000);

/* Captures the anchored box: *out its record, *kind capkind_...; list is
 * the top-level prototype whose lists it joins, or null (table cells, which
 * are neither listed nor numbered). 0 or a capture_... code. Whatever way
 * it ends, the host's record copy is released, and on failure so is every
 * host reference the new record took. */
int16 parseboxp(boxrec** out /* OUT */, int32* kind /* OUT */, xtboxref box, proto* list);
/* The per-kind steps; 0 or a capture_... code (shown). */
int16 capturetextbox(boxrec* r, xtboxref box);
int16 capturepicture(boxrec* r, xtboxref box);
int16 capturetable(boxrec* r, xtboxref box);
/* Releases the host references the prototype's box records hold (shapes,
 * picture files and handles, those of table cells too); a second call
 * releases nothing twice. The arena memory goes with memfreeall. */
void freeboxrecs(proto* p);
/* freeboxrecs of the run's top-level prototype. */
void freeprototypeboxes(void);
