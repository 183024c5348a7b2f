/* The host's attribute records as the plug-in reads and writes them:
 * character and paragraph attributes, tab stops and tab lists, style sheets
 * and H&J sets, laid out per host face (8, 7, 6) at fixed offsets.
 * Reserved bytes are the host's; the plug-in leaves them as it found them. */
#pragma once

#include <cstddef>
#include "xtapi/xttypes.h"

/* ---- character attributes: 112 / 88 / 56 bytes ---- */

struct charattrs8 {
    int16 font;          /*   0 font id ("font") */
    uint16 face;         /*   2 style bits ("face") */
    xtfixed size;        /*   4 size in points */
    xtfixed hscale;      /*   8 scale ("hscale") */
    uint8 res12[2];      /*  12 */
    uint16 scaleflags;   /*  14 bit 0 vertical scale; bits 2-4 trap value */
    xtfixed kern;        /*  16 */
    xtfixed track;       /*  20 */
    xtfixed baseshift;   /*  24 baseline shift ("baseshift") */
    uint8 res28[9];      /*  28 */
    uint8 language;      /*  37 */
    uint8 res38[38];     /*  38 */
    uint16 readerbits;   /*  76 low two bits set by the tagged-text reader */
    uint8 res78[2];      /*  78 */
    xtfixed shade;       /*  80 ("TASHADE") */
    xtfixed opacity;     /*  84 16.16 fraction */
    int16 colorid;       /*  88 ("TACOLORID") */
    uint8 res90[22];     /*  90 */
};

struct charattrs7 {
    int16 font;          /*   0 */
    uint16 face;         /*   2 */
    xtfixed size;        /*   4 */
    xtfixed hscale;      /*   8 */
    uint8 res12[2];      /*  12 */
    uint16 scaleflags;   /*  14 */
    xtfixed kern;        /*  16 */
    xtfixed track;       /*  20 */
    xtfixed baseshift;   /*  24 */
    uint8 res28[9];      /*  28 */
    uint8 language;      /*  37 */
    uint8 res38[22];     /*  38 */
    uint16 readerbits;   /*  60 */
    uint8 res62[2];      /*  62 */
    xtfixed shade;       /*  64 */
    xtfixed opacity;     /*  68 */
    int16 colorid;       /*  72 */
    uint8 res74[14];     /*  74 */
};

struct charattrs6 {
    int16 font;          /*   0 */
    uint16 face;         /*   2 */
    xtfixed size;        /*   4 */
    xtfixed hscale;      /*   8 */
    xtfixed kern;        /*  12 */
    xtfixed track;       /*  16 */
    xtfixed baseshift;   /*  20 */
    xtfixed shade;       /*  24 */
    xtfixed opacity;     /*  28 */
    int16 colorid;       /*  32 */
    uint16 scaleflags;   /*  34 */
    uint8 language;      /*  36 */
    uint8 res37;         /*  37 */
    uint16 readerbits;   /*  38 */
    uint8 res40[16];     /*  40 */
};

static_assert(sizeof(charattrs8) == 112 && offsetof(charattrs8, colorid) == 88 &&
              offsetof(charattrs8, language) == 37 && offsetof(charattrs8, readerbits) == 76);
static_assert(sizeof(charattrs7) == 88);
static_assert(sizeof(charattrs6) == 56);

/* ---- tab stops and tab lists ---- */

struct tabentry8 {
    int16 align;         /*  0 0 left, 1 centre, 2 right, 3 on a character */
    uint8 res2[2];       /*  2 */
    int32 alignchar;     /*  4 the character aligned on */
    uint16 fill1;        /*  8 first fill character */
    uint16 fill2;        /* 10 second fill character */
    xtfixed position;    /* 12 */
};

/* Hosts 7 and 6: the characters as 8-bit codes. */
struct tabentry7 {
    uint8 align;         /* 0 */
    uint8 alignchar;     /* 1 the character aligned on */
    uint16 fillchars;    /* 2 first << 8 | second: byte 3 the first, byte 2 the fill */
    xtfixed position;    /* 4 */
};
typedef tabentry7 tabentry6;

struct tabspec {
    int16 word;          /* 0 bit 15 set: no tabs */
    int16 count;         /* 2 number of stops */
    xthandle tabs;       /* 4 handle of tab entries */
};

static_assert(sizeof(tabentry8) == 16 && sizeof(tabentry7) == 8 && sizeof(tabspec) == 8);

/* ---- paragraph attributes: 148 / 136 / 92 bytes ---- */

/* A rule above or below the paragraph (hosts 8 and 7). */
struct paraattrsrule {
    xtfixed width;       /*  0 */
    int16 style;         /*  4 */
    uint8 res6[2];       /*  6 */
    xtfixed shade;       /*  8 ("OBJSHADE") */
    uint8 res12[4];      /* 12 */
    int16 colorid;       /* 16 ("OBJCOLORID") */
    uint8 res18[14];     /* 18 */
    xtfixed leftindent;  /* 32 */
    xtfixed rightindent; /* 36 */
    xtfixed position;    /* 40 */
};
static_assert(sizeof(paraattrsrule) == 44);

/* Paragraph flag bits (16-bit word at offset 0). */
enum : uint16 {
    pa_keepwithnext = 1 << 0, pa_gridlock = 1 << 1, pa_relative = 1 << 2,
    pa_keeptogether = 1 << 3, pa_keepall = 1 << 4, pa_ruleabove = 1 << 5,
    pa_rulebelow = 1 << 6, pa_rabovetextlen = 3 << 7, pa_rbelowtextlen = 3 << 9,
    pa_raboverel = 1 << 11, pa_rbelowrel = 1 << 12,
};

struct paraattrs8 {
    uint16 flags;        /*   0 */
    uint8 res2;          /*   2 */
    uint8 just;          /*   3 alignment */
    uint8 dropcaplines;  /*   4 */
    uint8 dropcapchars;  /*   5 */
    uint8 keeptgthrstart;/*   6 */
    uint8 keeptgthrend;  /*   7 */
    int16 handjset;      /*   8 H&J id */
    uint8 res10;         /*  10 */
    uint8 language;      /*  11 */
    xtfixed leftindent;  /*  12 */
    xtfixed firstindent; /*  16 */
    xtfixed rightindent; /*  20 */
    xtfixed leading;     /*  24 */
    xtfixed spcbefore;   /*  28 */
    xtfixed spcafter;    /*  32 */
    uint8 res36[4];      /*  36 */
    paraattrsrule ruleabove; /*  40 */
    paraattrsrule rulebelow; /*  84 */
    tabspec tabs;        /* 128 the tab-list word, count and handle */
    uint8 res136[12];    /* 136 */
};

struct paraattrs7 {
    uint16 flags;
    uint8 res2;
    uint8 just;
    uint8 dropcaplines;
    uint8 dropcapchars;
    uint8 keeptgthrstart;
    uint8 keeptgthrend;
    int16 handjset;
    uint8 res10;
    uint8 language;
    xtfixed leftindent;
    xtfixed firstindent;
    xtfixed rightindent;
    xtfixed leading;
    xtfixed spcbefore;
    xtfixed spcafter;
    uint8 res36[4];
    paraattrsrule ruleabove; /*  40 */
    paraattrsrule rulebelow; /*  84 */
    tabspec tabs;            /* 128 */
};

/* Host 6: a shorter rule record. */
struct paraattrsrule6 {
    xtfixed width;       /*  0 */
    int16 style;         /*  4 */
    int16 colorid;       /*  6 */
    xtfixed shade;       /*  8 */
    xtfixed leftindent;  /* 12 */
    xtfixed rightindent; /* 16 */
    xtfixed position;    /* 20 */
};

struct paraattrs6 {
    uint16 flags;
    uint8 res2;
    uint8 just;
    uint8 dropcaplines;
    uint8 dropcapchars;
    uint8 keeptgthrstart;
    uint8 keeptgthrend;
    int16 handjset;
    uint8 res10;
    uint8 language;
    xtfixed leftindent;
    xtfixed firstindent;
    xtfixed rightindent;
    xtfixed leading;
    xtfixed spcbefore;
    xtfixed spcafter;
    paraattrsrule6 ruleabove; /* 36 */
    paraattrsrule6 rulebelow; /* 60 */
    tabspec tabs;             /* 84 */
};

static_assert(sizeof(paraattrs8) == 148 && offsetof(paraattrs8, ruleabove) == 40 &&
              offsetof(paraattrs8, rulebelow) == 84 && offsetof(paraattrs8, tabs) == 128);
static_assert(sizeof(paraattrs7) == 136);
static_assert(sizeof(paraattrs6) == 92);

/* ---- style sheets and H&J sets ---- */

struct charsheet8 {
    int16 namelen;       /*   0 units of the name */
    char16_t name[64];   /*   2 NUL-terminated */
    uint8 res130[2];     /* 130 */
    int32 basedon;       /* 132 */
    charattrs8 attrs;    /* 136 */
    uint8 res248[24];    /* 248 */
};

struct parasheet8 {
    int16 namelen;       /*   0 */
    char16_t name[64];   /*   2 */
    uint8 res130[2];     /* 130 */
    int32 basedon;       /* 132 */
    charattrs8 cattrs;   /* 136 */
    paraattrs8 pattrs;   /* 248 holds the handle of its tab stops */
    int32 nextstyle;     /* 396 the next style's id, -1 the style itself */
    int32 charstyle;     /* 400 its character style's id, -2 its own attributes */
    uint8 res404[32];    /* 404 */
};

struct hjspec8 {
    int16 namelen;       /*   0 */
    char16_t name[64];   /*   2 */
    uint8 res130[90];    /* 130 */
};

struct charsheet7 {
    char name[64];       /*   0 Windows Latin, NUL-terminated */
    int32 basedon;       /*  64 */
    charattrs7 attrs;    /*  68 */
    uint8 res156[24];    /* 156 */
};

struct parasheet7 {
    char name[64];       /*   0 */
    int32 basedon;       /*  64 */
    charattrs7 cattrs;   /*  68 */
    paraattrs7 pattrs;   /* 156 */
    int32 nextstyle;     /* 292 */
    int32 charstyle;     /* 296 */
    uint8 res300[32];    /* 300 */
};

struct hjspec7 {
    char name[64];       /*  0 */
    uint8 res64[48];     /* 64 */
};

struct charsheet6 {
    char name[64];
    charattrs6 attrs;
};

struct parasheet6 {
    char name[64];
    charattrs6 cattrs;
    paraattrs6 pattrs;
    int32 nextstyle;
    int32 charstyle;
};

static_assert(sizeof(charsheet8) == 272 && sizeof(parasheet8) == 436 && sizeof(hjspec8) == 220);
static_assert(sizeof(charsheet7) == 180 && sizeof(parasheet7) == 332 && sizeof(hjspec7) == 112);

/* ---- the records and text unit of each face ---- */

template <> struct xtface<8> {
    typedef char16_t unit;
    typedef charattrs8 charattrs;
    typedef paraattrs8 paraattrs;
    typedef tabentry8 tabentry;
    typedef charsheet8 charsheet;
    typedef parasheet8 parasheet;
    typedef hjspec8 hjspec;
};

template <> struct xtface<7> {
    typedef char16_t unit;
    typedef charattrs7 charattrs;
    typedef paraattrs7 paraattrs;
    typedef tabentry7 tabentry;
    typedef charsheet7 charsheet;
    typedef parasheet7 parasheet;
    typedef hjspec7 hjspec;
};

template <> struct xtface<6> {
    typedef unsigned char unit;
    typedef charattrs6 charattrs;
    typedef paraattrs6 paraattrs;
    typedef tabentry6 tabentry;
    typedef charsheet6 charsheet;
    typedef parasheet6 parasheet;
    typedef hjspec7 hjspec; /* unused: host 6 has no H&J fetches */
};
