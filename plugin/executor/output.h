/* The output context: everything the executor writes into a story goes
 * through one, as queued commands that a flush carries out in order, and
 * the writing of text, hidden items and anchored boxes at its insertion
 * point in front of a temporary paragraph return. */
#pragma once

#include "foundation/base.h"
#include "foundation/files.h"
#include "tagreader/tagctx.h"

struct boxrec;

/* Page information of a box: spread, position in the spread, index in the
 * spread's pages, page number (2001/2002 off the pages), further word. */
struct pageinforec {
    int16 spread;
    int16 inspread;
    int16 pageindex;
    int16 pagenum;
    int16 further;
};

/* Kinds of queued commands. */
enum outcmdkind : int32 {
    outcmd_para = 1,
    outcmd_char = 2,
    outcmd_marked = 3,
    outcmd_anchor = 4,
    outcmd_marker = 5,
    outcmd_hidden = 6,
    outcmd_text = 7,
    outcmd_table = 8,
    outcmd_nextcell = 9,
};

struct outcmd {
    int32 kind;
    void* payload;       /* the kind's record below; null once taken */
    outcmd* next;
};

/* Payloads. The attribute records and tab entries of formats are the
 * caller's and must stay valid until the flush. */
struct outparapayload {
    int32 styleid;
    const paraattrs* pa;
    uint16 tabcount;
    const tabentry* tabs;
};
struct outcharpayload {
    int32 styleid;
    const charattrs* ca;
};
struct outmarkedpayload {
    int32 length;        /* units */
    tunit* text;         /* a copy */
    uint8 letter;
    uint16 hidden;
};
struct outanchorpayload {
    int32 length;        /* units of the name that follows */
    tunit name[1];
};
struct outhiddenpayload {
    uint32 code;
    int32 length;        /* bytes; 0 for a marker */
    uint8* data;         /* a copy, null for a marker */
};
struct outtextpayload {
    size_t capacity;     /* units, a multiple of 16 */
    size_t length;       /* units */
    tunit* text;
    uint16 styled;
    uint16 tags;
    uint16 quotes;
    uint16 keepformat;
};

constexpr int32 outqueuemax = 8192;          /* a queue this long is flushed */
#if MORVIT_HOST != 6
constexpr int32 outhiddenmax = 1023;         /* units of hidden marked text */
#else
constexpr int32 outhiddenmax = 2046;
#endif
constexpr int32 outfontmax = 16;             /* fonts of a font list */

struct outtabledef;

struct outctx {
    tagctx* reader;      /* owned */
    xtstoryref story;
    xtboxref box;
    int32 returninserted;
    int32 pos;           /* the insertion position */
    int32 parastart;
    int32 markedcount;
    uint16 fontcount;    /* 0: no font cycling */
    const int16* fonts;  /* the executor's list */
    uint16 randomfonts;
    pageinforec masterplace;
    xtdocref doc;
    outcmd* head;
    outcmd* tail;
    int32 count;
    outcmd* lastpara;
    outcmd* lastchar;
    int32 tablestate;    /* 0 none, 1 building, 2 overflowed */
    xtboxref table;
    outtabledef* tabledefs;
    outctx* cell;
    uint16 columns;
    uint16 rowsclaimed;
    uint16 tablecount;
    int32 refreshpos;    /* -1: progressive refresh off */
};

/* ---- the context and its queue (outqueue.cpp) ---- */

outctx* outnew(void);
void outfree(outctx* ctx);
void outenqueue(outctx* ctx, int32 kind, void* payload);
void outparaformat(outctx* ctx, int32 styleid, const paraattrs* pa, uint16 tabcount,
                   const tabentry* tabs);
void outcharformat(outctx* ctx, int32 styleid, const charattrs* ca);
int32 outmarked(outctx* ctx, const tunit* text, int32 length, uint8 letter, uint16 hidden);
void outanchor(outctx* ctx, const tunit* name, int32 length);
void outmarker(outctx* ctx, uint32 code);
void outhidden(outctx* ctx, uint32 code, const void* data, int32 length);
void outtext(outctx* ctx, const tunit* text, int32 length, uint16 styled, uint16 tags,
             uint16 quotes, uint16 keepformat);
void outtablestart(outctx* ctx, boxrec* table);
void outnextcell(outctx* ctx);
int32 outflush(outctx* ctx);
void outapplypara(outctx* ctx, const outparapayload* p);
void outapplychar(outctx* ctx, const outcharpayload* p);
void outwriteanchor(outctx* ctx, const tunit* name, int32 length);
/* Writes count units of text one at a time with the fonts of the font
 * list, then sets the insertion font back. */
void outfontcycle(outctx* ctx, const tunit* text, int32 count);
void outsendattrs(outctx* ctx, bool withpara, bool leavepagekind);
/* The font generator's state, for tests (1 when the module is loaded). */
extern uint32 outfontseed;

/* ---- writing (output.cpp) ---- */

void outbegin(outctx* ctx, xtboxref box, int32 start, int32 end, bool cut);
void outend(outctx* ctx);
outctx* outopenbox(xtboxref box);
void outclosebox(outctx* child, outctx* parent);
xtboxref outanchorbox(outctx* ctx, boxrec* rec);
void outsync(outctx* ctx);
bool outsetmaster(outctx* ctx, int32 master, bool firstonly, bool pageonly);
void outpageinfo(outctx* ctx, pageinforec* out, xtboxref* box);
bool outanymarked(outctx* ctx);
int16 outfindfile(filespec* out, const char* name, tagctx* reader);
void outwritetext(outctx* ctx, int32 length, const tunit* text, uint16 styled, uint16 tags,
                  uint16 quotes, uint16 keepformat);
void outwritehidden(outctx* ctx, uint32 code, int32 length, const void* data);
void outwritemarker(outctx* ctx, uint32 code);
bool outisboxcell(xtboxref box);

/* ---- marked text (marked.cpp) ---- */

void outwritemarked(outctx* ctx, int32 length, const tunit* text, uint8 letter, uint16 hidden);

/* ---- later work: tables from queued definitions, pages and masters ----
 * Named entry points the flush and the writing call; until those land they
 * do nothing and answer failure. */
void outtablebegin(outctx* ctx, outcmd* cmd);  /* a table-start command and the later ones */
void outcellmove(outctx* ctx);
/* box and story in/out: applying a master may move the output on to
 * another box of the story's chain. */
int32 setmasterat(xtboxref* box, xtstoryref* story, int32 pos, int32 master, bool firstonly,
                  bool pageonly, pageinforec* place);
int32 pageinfoat(xtboxref box, int32 pos, pageinforec* out, xtboxref* outbox);
/* The page information of the page the box lies on (or of the spread it
 * lies beside); 0, or -1 when the host has none. */
int32 boxpageinfo(xtboxref box, pageinforec* out);
/* The master index of page index (from 0) of the spread; -1 when the host
 * gives none. */
int32 pagemasterat(int32 spread, int32 index);
void anchorgeometry(boxrec* rec);
