/* Host text service: attributes of a range of a story, the selection and
 * the caret with its insertion attributes, insertion and deletion, reading
 * text, run kinds, setting one character attribute by code and applying
 * paragraph attributes. Positions and lengths are in the face's text units. */
#pragma once

#include "xtapi/xtrecords.h"

/* What stands at a position of a story (runkind). */
enum : int32 {
    runkind_text = 0,
    runkind_anchored = 1,    /* an anchored item: 3 positions */
    runkind_hidden = 2,      /* a hidden item's own position */
    runkind_hiddendata = 3,  /* one byte of a hidden item's data */
    runkind_anchor = 4,      /* a named hyperlink anchor: 1 position */
    runkind_none = -1,       /* outside the story */
};

/* Codes of setcharattr. Style bits: 0 clears them all, any other value
 * toggles those bits (old exclusive-or new changes old into new). */
enum : int32 {
    charattr_style = -120,   /* character style sheet id */
    charattr_pagekind = -111,/* page-number kind: 0 none, 5 this, 6 previous, 7 next box's page */
    charattr_font = -101,
    charattr_face = -102,
    charattr_size = -103,
    charattr_hscale = -104,
    charattr_vscale = -113,
    charattr_color = -105,
    charattr_trap = -106,    /* 0-7 */
    charattr_shade = -107,
    charattr_kern = -108,
    charattr_track = -109,
    charattr_baseshift = -110,
    charattr_pending = 11,   /* the host's own flag, cleared before a return is inserted */
};

/* Selectors of applyparaattrs. */
enum : int32 { parasel_all = 0, parasel_tabs = 54 };

/* What inserttext takes along with the text: the character attributes and
 * the character style id. */
template <int H> struct xtinsertattrs {
    typename xtface<H>::charattrs ca;
    int16 styleid;
};

/* What applyparaattrs takes with parasel_all. */
template <int H> struct xtparaapply {
    int32 zero;          /* 0 */
    int32 styleid;       /* paragraph style id */
    typename xtface<H>::paraattrs pa;
};
template <> struct xtparaapply<6> {
    int32 zero;
    int16 styleid;       /* 16 bits in host 6 */
    int16 pad;
    xtface<6>::paraattrs pa;
};

template <int H> struct xttextsvc {
    typedef typename xtface<H>::charattrs charattrs;
    typedef typename xtface<H>::paraattrs paraattrs;
    typedef typename xtface<H>::unit unit;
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

    /* ---- editing ---- */
    /* Inserts count units at pos. attrs: the units' attributes, or null:
     * they take the insertion attributes. A selection at or after pos moves
     * with the text. 0, -43 no story or pos outside it, -108. */
    int32 (*inserttext)(xtstoryref s, int32 pos, const unit* text, int32 count,
                        const xtinsertattrs<H>* attrs);
    /* Deletes [start, end) (clamped); a and b are the host's own flags.
     * *failed := 1 when nothing could be deleted, else 0. 0 or -43. */
    int32 (*deletetext)(xtstoryref s, int32 start, int32 end, int32 a, int32 b, int32* failed);
    /* Reads at most min(*count, limit) units from pos into out (no NUL);
     * *count := the units read. 0 or -43. */
    int32 (*readtext)(xtstoryref s, int32 pos, int32* count, unit* out, int32 limit);
    /* Sets one character attribute (charattr_...) on the selection, or on
     * the caret's insertion attributes when the selection is empty. */
    int32 (*setcharattr)(xtstoryref s, int32 code, int32 value);
    /* Applies paragraph attributes to every paragraph [start, end] touches:
     * parasel_all: rec (an xtparaapply) and the tab stops of the handle
     * (count from its size; 0: none); parasel_tabs: only the tab stops. */
    int32 (*applyparaattrs)(xtstoryref s, int32 start, int32 end, int32 selector,
                            xthandle tabs, const void* rec);
    /* Brings the text display up to date: 0 at once, 2 when the host next
     * draws. */
    int32 (*updatetext)(int32 mode);
    /* What stands at pos (runkind_...). */
    int32 (*runkind)(xtstoryref s, int32 pos);
    /* The box (item) whose story it is; 0 none. */
    xtboxref (*storybox)(xtstoryref s);

    /* ---- reading a story run by run ---- */
    /* A new handle of int32 run lengths laid end to end from position 0,
     * the caller's to dispose: text splits where its character attributes
     * change, and every item is a run of its own (an anchored item its 3
     * positions, a hidden item its own position and then, when it has
     * data, its data as a second run, a named anchor its position). 0,
     * -43 no story, -108. */
    int32 (*getstyleruns)(xtstoryref s, xthandle* out);
    /* An attribute of the selection by selector; selattr_kind: what stands
     * at the selection's first position (selkind_...). 0 or -43. */
    int32 (*selattr)(xtstoryref s, int32 selector, int32* out);

    /* ---- lines ---- */
    /* A new handle of the line records of the box (linerecsize bytes
     * each), the caller's to dispose; each record's word at linemarkat
     * says what the line is (linemark_...). 0, -43 no text box, -108. */
    int32 (*getlines)(xtboxref b, xthandle* out);
};

/* Line records: 76 bytes on face 8, 64 on faces 7 and 6. */
template <int H> constexpr int32 linerecsize = H == 8 ? 76 : 64;
template <int H> constexpr int32 linemarkat = H == 8 ? 36 : 24;
enum : uint32 {
    linemark_line = 0x7BBBBBBB,      /* a line of the box */
    linemark_overflow = 0x7CCCCCCC,  /* the box's last line, with text left over */
    linemark_end = 0x7DDDDDDD,       /* the line that ends the story */
};

enum : int32 { selattr_kind = 11 };
/* What selattr_kind answers: text, an anchored item, a named anchor, a
 * hidden item's own position (its code: begin items have (code & 0x60) =
 * 0x40, end items 0x20), or a hidden item's data. */
enum : int32 {
    selkind_text = 0,
    selkind_anchored = 1,
    selkind_anchor = 0x48595063,
    selkind_data = 0x80,
};
