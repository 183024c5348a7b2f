/* The tagged-text reader's context: one flat record holding everything a
 * reader knows, grouped by the code that owns each group, with the action
 * and error codes it hands its consumer and the reader's entry points. */
#pragma once

#include "foundation/base.h"
#include "foundation/files.h"
#include "foundation/stream.h"

struct tagctx;

/* ---- actions posted for the consumer (tagctx.action) ---- */
enum tagaction : int32 {
    tagact_none = 0,
    tagact_error = 1,            /* the error code is set; pending holds the action that was current */
    tagact_newsource = 2,
    tagact_text = 3,             /* run, runlen, lineend and the current attributes */
    tagact_parastyledef = 4,     /* line end of a paragraph style definition */
    tagact_parastylemissing = 5, /* a paragraph style named by the text is missing */
    tagact_charstyledef = 6,     /* line end of a character style definition */
    tagact_charstylemissing = 7, /* a character style named by the text is missing */
    tagact_def8 = 8,             /* line ends of the two other definition kinds */
    tagact_def9 = 9,
    tagact_textboxstart = 10,
    tagact_textboxend = 11,
    tagact_box = 12,
    tagact_gennums = 13,
    tagact_master = 14,
    tagact_firstbaseline = 15,
    tagact_marker = 16,
    tagact_indexopen = 17,
    tagact_indexclose = 18,
    tagact_indexpoint = 19,
    tagact_tablestart = 20,
    tagact_tableend = 21,
    tagact_rowstart = 22,
    tagact_rowend = 23,
    tagact_cellstart = 24,
    tagact_cellend = 25,
    tagact_anchor = 28,
    tagact_linkstart = 29,
    tagact_linkend = 30,
    tagact_linkdesc = 31,
    tagact_end = 32,             /* the source is exhausted */
};

/* ---- the reader's error codes (tagctx.error; 0 none) ---- */
enum tagerror : int32 {
    tagerr_none = 0,
    tagerr_badarg = 1,         /* an argument or list the tag does not accept */
    tagerr_unknowncode = 2,
    tagerr_font = 3,
    tagerr_color = 5,
    tagerr_charstyle = 6,
    tagerr_hj = 7,
    tagerr_framestyle = 8,
    tagerr_measure = 9,        /* a measure the host cannot convert */
    tagerr_range = 10,
    tagerr_tabmem = 11,
    tagerr_eoi = 12,           /* end of input inside a tag */
    tagerr_lineend = 13,       /* line end inside a tag */
    tagerr_transmem = 15,
    tagerr_transfile = 16,
    tagerr_transkey = 17,
    tagerr_transrepl = 18,
    tagerr_master = 19,
    tagerr_styledef = 20,
    tagerr_basedon = 21,
    tagerr_tabalign = 22,
    tagerr_tabfill = 23,
    tagerr_linestyle = 24,
    tagerr_popfloor = 25,      /* a pop with nothing pushed at the current level */
    tagerr_stackmem = 26,
    tagerr_nextstyle = 29,
    tagerr_nodefault = 30,     /* $ where the argument takes none */
    tagerr_macronest = 31,
    tagerr_macroundef = 32,
    tagerr_macrobody = 33,
    tagerr_macromem = 34,
    tagerr_placeholder = 35,
    tagerr_macrogrow = 36,
    tagerr_toklong = 37,
    tagerr_quotelong = 38,
    tagerr_itemlong = 39,
    tagerr_subitemlong = 40,
    tagerr_stylename = 41,
    tagerr_macroname = 42,
    tagerr_linkmarker = 43,
    tagerr_parainchar = 45,
    tagerr_blend = 46,
    tagerr_boxclosed = 47,     /* a text box closed implicitly */
    tagerr_tableclosed = 48,   /* a table closed implicitly */
    tagerr_hyperlink = 49,
};

/* Option word of the start routines. */
enum : int32 {
    tagopt_smart = 0x1,        /* typographic quotes and dashes */
    tagopt_tags = 0x2,         /* < and @ begin tags */
    tagopt_keepcontrols = 0x4, /* characters below 32 pass as they are */
    tagopt_boxdefaults = 0x8,
};

/* Scan states. */
enum : int32 { tagscan_tag = 0, tagscan_styletag = 1, tagscan_text = 2 };

/* Encoding tag codes. */
enum : int32 { tagenc_macroman = 0, tagenc_winlatin = 1, tagenc_utf16le = 8, tagenc_utf8 = 9 };

/* Nesting level kinds: the action code that closes the level. */
enum : int32 { tagnest_textbox = 11, tagnest_table = 21, tagnest_cell = 25 };

/* Table-level flag bits. */
enum : uint16 { tabflag_anchored = 0x1, tabflag_incell = 0x2, tabflag_intextcell = 0x4 };

constexpr int32 tagrunmax = 255;          /* units of a run before it is ended */
/* Units a run may hold: host 6 fills the buffer to its last unit. */
constexpr int32 tagrunlimit = kHostVersion == 6 ? tagrunmax + 1 : tagrunmax;
constexpr int32 tagtokensize = 256;       /* the argument token, NUL included */
constexpr int32 tagmainsize = 4096;       /* units of the main buffer */
constexpr int32 tagreplsize = 16384;      /* units of the replacement buffer */
constexpr int32 tagkeymax = 4096;         /* units of a translation key */
constexpr int32 tagmaxtables = 8;
constexpr int32 tagmarkerdatasize = 2048; /* at most 2047 bytes used */
constexpr int32 tagmacronamesize = 256;
constexpr int32 tagmacrobodysize = 4096;
constexpr int32 tagexpandsize = 8192;
constexpr int32 tagnamesize = 256;        /* hyperlink and anchor names, destinations */
constexpr int32 tagindexblocksize = 3104; /* the index service's block */
constexpr int32 tagframetablesize = 132;  /* bitmap frame numbers, from entry 1 */

/* The file resolver a consumer installs: OUT: the file's filespec for
 * the 8-bit name; 0 found, -43 not found, -37 a folder. */
typedef int16 (*tagresolver)(filespec* out, const char* name, tagctx* c);

/* An item handler of the list parser: item -4 start of the list, -3 its
 * end (always), -2 no arguments, -1 a bare value, else the item (from 0)
 * with sub -1, or the enclosing item and the sub-item (from 0). a and b
 * are the words the tag gives. */
typedef void (*tagitemhandler)(tagctx* c, int16 item, int16 sub, void* a, int32 b);

/* ---- groups whose contents later code fills in ---- */

/* The box description: the box tags fill it, the stacks read the
 * anchored flag and the content kind. */
struct tagboxspec {
    uint8 contentkind;   /* 0 empty or line, 2 table, 3 text, 4 picture */
    uint8 shape;
    uint16 anchored;     /* 1 for the anchored variants of the tags */
};

/* The numbers of the general-number tag. */
struct taggennums {
    int32 count;
};

/* The table, row and cell definitions being read. */
struct tagtabledefs {
    uint16 flags;
};

/* The values of the paragraph tags: rule, drop cap, keep together and
 * tab stops, with their own tab spec. */
struct tagparatags {
    uint16 ruleon;
    paraattrs work;      /* a working copy of the paragraph attributes */
    int32 rule[11];      /* the working rule */
    tabspec tabs;        /* the working tab spec, owning its handle */
};

/* The values of the paragraph offset tag. */
struct tagoffset {
    uint16 active;
    uint16 reset;
    uint16 soft;
    xtfixed h;
    xtfixed v;
    int32 reading[2];
};

/* The pending hidden marker. */
struct tagmarker {
    uint16 flag;
    uint16 number;
    uint32 itemcode;
    int32 length;
    uint8 data[tagmarkerdatasize];
};

/* The hyperlink being read; the name is also an anchor's name. */
struct taghyperlink {
    uint16 open;
    int16 page;          /* -1 none */
    tunit name[tagnamesize];
    tunit dest[tagnamesize];
};

/* The state of the story writer. */
struct tagwriter {
    uint16 charsent;     /* 0: the next send sends every character attribute */
    uint16 parasent;
    charattrs lastchar;
    paraattrs lastpara;
    int32 lastparastyle;
    int32 lastcharstyle;
    tabspec lasttabs;    /* owning its handle */
    int32 lastpagekind;  /* the page-number kind last sent */
};

/* The cached list of the host's frame styles. */
struct tagframes {
    int16 count;         /* -1 not read yet */
    xtwindow window;     /* the document window it was read for */
    uint8 table[tagframetablesize];
};

/* The macros: the one being defined, the expansion being read, the store. */
struct tagmacros {
    tunit defname[tagmacronamesize];
    tunit defsep;
    tunit defbody[tagmacrobodysize];
    uint16 deflen;
    tunit expansion[tagexpandsize];
    int32 exppos;        /* index of the next unit of the expansion */
    uint8 marks[tagexpandsize]; /* 1 where a placeholder may stand */
    int32 expcount;      /* units still to deliver */
    int32 savedmaincount;
    int32 storefree;
    int32 storefirst;    /* offset of the newest entry, -1 none */
    xthandle store;
};

/* Attribute-stack entry. */
struct tagattrentry {
    charattrs ca;
    paraattrs pa;
    tabspec tabs;        /* its own copy of the tab-stop handle */
};

/* Nesting-stack entry. */
struct tagnestentry {
    int16 prevfloor;
    int32 parastyle;
    int32 charstyle;
    parasheet defpara;   /* with its own copy of the tab-stop handle */
    charsheet defchar;
    int32 defstate;
    int32 kind;          /* tagnest_... */
};

/* ---- the context ---- */

struct tagctx {
    /* identity */
    xtdocref doc;        /* whose style sheets, H&Js, colours, fonts and masters the tags name */
    int32 version;       /* 16.16: 7.0 unless a version tag says otherwise */

    /* actions */
    int32 action;
    int32 pending;       /* posted when the action is acknowledged */

    /* text run */
    tunit run[tagrunmax + 1];
    int16 runlen;
    int16 lineend;       /* 1 when the run ends with 11, 12 or 13 */

    /* current attributes */
    charattrs ca;
    paraattrs pa;
    int32 parastyle;
    int32 charstyle;
    tabspec tabs;        /* the context owns the tab-stop handle */
    int32 pagekind;      /* page-number kind of the current character attributes, 0 none */

    /* style definitions */
    parasheet defpara;   /* with its own tab spec */
    charsheet defchar;

    tagboxspec box;
    taggennums gennums;

    /* master page request */
    int16 masterindex;
    uint16 masterpage;
    uint16 masterfirst;

    tagmarker marker;

    /* no-break for one character */
    uint16 nobreakone;

    /* index entry */
    uint8 indexblock[tagindexblocksize];

    taghyperlink link;
    tagtabledefs tables;

    /* table levels */
    uint16 tableflags[tagmaxtables];
    int32 tablelevel;    /* innermost open table, -1 none */

    int32 error;

    int32 enccode;       /* encoding tag code, default 1 */

    /* source */
    stream ownstream;    /* used when the context reads a buffer */
    stream* source;

    tagresolver resolver;

    /* options */
    uint16 tagson;
    uint16 keepcontrols;
    uint16 boxdefaults;

    /* input layers */
    uint16 replactive;
    tunit mainbuf[tagmainsize];
    int32 mainpos;       /* index of the next unit of the main buffer */
    int32 maincount;     /* units the main layer may still deliver before it refills */
    int32 heldback;      /* units after the current segment kept for the next refill */
    tunit replbuf[tagreplsize];
    int32 replpos;
    int32 replcount;
    int32 consumed;      /* units of the source passed in earlier fillings */
    int32 sourcestart;   /* byte offset in the source where reading began */
    uint16 macroactive;

    tagmacros macros;

    /* lookahead */
    void* snapshot;      /* a host pointer block, null when not taken */

    /* translations */
    uint8 firstunit[256];
    int32 transfirst;    /* offset of the first entry in the store, -1 none */
    int32 transfree;
    xthandle transstore;
    void* tteentry;      /* the inline translation tag's entry under construction */

    /* style lookups */
    parasheet scratchpara;
    charsheet scratchchar;

    /* scan */
    int32 scanstate;
    int32 defstate;      /* 0 none, 1-4 inside a definition, 5 skip to the line end */

    /* arguments */
    tunit token[tagtokensize];
    uint16 quoted;

    /* smart text */
    uint16 smart;
    uint16 lastchar;     /* 13 at the start and after structural actions */
    uint16 openquote;
    uint16 closequote;

    tagoffset offset;

    /* attribute stack */
    int16 attrtop;       /* -1 empty */
    int16 attrfloor;     /* the top when the innermost nesting level began */
    int16 attrcap;
    xthandle attrs;

    /* nesting stack */
    int16 nesttop;
    int16 nestcap;
    xthandle nests;

    tagwriter writer;
    tagframes frames;
    tagparatags paratags;

    /* open items */
    uint16 linkmarkeropen;
    uint16 indexopen;
    int32 indexshift;
    void* features;      /* the OpenType feature buffer, null until used */
};

/* ---- life cycle and the scan loop ---- */

void taginit(tagctx* c, xtdocref doc, int32 options, stream* source, bool keep);
void tagstartbytes(tagctx* c, int32 options, const void* bytes, int32 start, int32 count,
                   bool keep, xtdocref doc);
#if MORVIT_HOST != 6
void tagstartchars(tagctx* c, int32 options, const char16_t* units, int32 start, int32 count,
                   bool keep, xtdocref doc);
void tagcontinuechars(tagctx* c, int32 options, const char16_t* units, int32 start, int32 count);
#else
void tagcontinuechars(tagctx* c, int32 options, const void* bytes, int32 start, int32 count);
#endif
/* Acknowledges the posted action and reads until the next one. */
int32 tagscan(tagctx* c);
void tagfree(tagctx* c);
/* Ends the run; true when an action was posted. */
bool tagflushrun(tagctx* c);
/* A control character as text: itself, another character, or -2 dropped. */
int32 tagcontrolchar(int32 ch);
bool tagquoteopens(int32 prev, int32 quote);
void tagditem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
/* The style-sheet tag after an @ in text: 0 when none follows (the @ is
 * text), 1 otherwise. */
int32 tagstyletag(tagctx* c);

/* ---- one tag code (the dispatcher) ---- */

void tagdispatch(tagctx* c);
int32 tagencodingof(int32 code);

/* ---- input layers and translations ---- */

int32 taggetcslow(tagctx* c);
/* The next unit, or -1 at the end of input; straight from the main buffer
 * while it may deliver. */
inline int32 taggetc(tagctx* c)
{
    if (c->maincount > 0) {
        c->maincount--;
        return c->mainbuf[c->mainpos++];
    }
    return taggetcslow(c);
}
void tagungetc(tagctx* c);
void tagresync(tagctx* c);
void tagsetencoding(tagctx* c, int32 enc);
void tagsnapshot(tagctx* c);
bool tagsnaprestore(tagctx* c);
void tagsnapfree(tagctx* c);
bool tagtransinit(tagctx* c);
/* Room for size bytes at the end of a store (a handle) that grows by
 * doubling, made with initial bytes when there is none. The doublings
 * are added up first, so a failed resize leaves the store as it was; it
 * never grows past limit bytes. OUT: *at, the room's offset; *freebytes
 * is kept (the caller takes size off it once the room is filled). The
 * store's address, or null without memory. */
uint8* tagstoreroom(xthandle* store, int32* freebytes, int32 size, int32 initial, int32 limit,
                    int32* at);
/* An entry: key and replacement lengths, then the key's and the
 * replacement's units. */
struct tagtransentry {
    int32 keylen;
    int32 repllen;
    tunit key[tagkeymax];
    tunit repl[tagreplsize];
};
bool tagtransadd(tagctx* c, const tagtransentry* e);
int32 tagtransmatch(tagctx* c);
bool tagtranshaskey(tagctx* c, int32 unit);
/* Units of the longest translation key, 0 when there is none. */
int32 tagtranslongest(tagctx* c);
void tagttload(tagctx* c, const tunit* name, bool escapes, bool quiet);
void tagtteitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
/* Writes a character the stream delivered as the build's units (a
 * surrogate pair above U+FFFF; host 6: its Windows Latin byte, '?' for
 * none); the units written. */
int32 tagstreamunits(const stream* s, int32 ch, tunit* out);

/* ---- tag arguments and the list parser ---- */

enum : int32 {
    measure_percent = 0x1,
    measure_relative = 0x2,
    measure_number = 0x4,
    measure_refuse = 0x8,   /* out of range is an error, not clamped */
    measure_default = 0x10, /* $ gives the default */
};

bool tagreadmeasure(tagctx* c, xtfixed* value, xtfixed def, int32 flags, xtfixed min, xtfixed max);
bool tagreadint(tagctx* c, int16* value, int16 def, int16 min, int16 max, int32 flags);
bool tagreadtoken(tagctx* c, const char* def);
/* The delimiter that ended the name (one of the 8-bit delimiters), or -1
 * at the end of input. */
int32 tagreadname(tagctx* c, bool* overflow, const char* delimiters);
bool tagparsemeasure(tagctx* c, xtfixed* value, xtfixed def, int32 flags, xtfixed min, xtfixed max);
bool tagparseint(tagctx* c, int16* value, int16 def, int16 min, int16 max, int32 flags);
bool tagtokenis(tagctx* c, int32 ch, bool ignorecase);
int32 tagargchar(tagctx* c, bool raw);
int32 tagcharcode(tagctx* c, bool raw);
int32 tagcodepage(tagctx* c);
bool tagparselist(tagctx* c, tagitemhandler h, void* a, int32 b);
bool tagparselistx(tagctx* c, tagitemhandler h, void* a, int32 b, int32 open, int32 close,
                   int32 sep, bool raw);

/* ---- stacks and the action protocol ---- */

/* Code 0 acknowledges the current action; any other posts it. false: the
 * scan must return (a pending action took the place, the end stays, or
 * the code was deferred behind the closing of an inner level). */
bool tagsetaction(tagctx* c, int32 code);
/* The pushes answer false (error 26, nothing pushed) without memory. */
bool tagattrpush(tagctx* c);
void tagattrpop(tagctx* c);
bool tagnestpush(tagctx* c, int32 kind);
int32 tagnesttop(tagctx* c);
/* Whether a nesting level of the kind is open at any depth. */
bool tagnesthas(tagctx* c, int32 kind);
void tagnestpop(tagctx* c);
/* Releases the tab spec's tab-stop handle and clears it. */
void tabspecrelease(tabspec* t);
/* Empties both stacks and releases the tab-stop handles their entries own;
 * the storage stays for later pushes (for a start that keeps the state). */
void tagstacksempty(tagctx* c);
/* tagstacksempty, then releases the stacks' storage (for tagfree). */
void tagstacksfree(tagctx* c);

/* ---- style sheets and H&Js by name ---- */

/* OUT: the id and the index (from 0) of the first entry of the document's
 * list of the kind (sheetkind_char, _para, _hj) whose name is the len
 * units of name; either out may be null. false when there is none. */
bool tagfindnamed(int32* id, int32* index, int32 kind, const tunit* name, int32 len,
                  xtdocref doc);
/* The character style of that name: OUT its id (when id is given) and its
 * record (when rec is given); false when not found or not fetched. */
bool tagcharstyleid(int32* id, const tunit* name, charsheet* rec, xtdocref doc);
/* The same for paragraph styles; a fetched record's tab-stop handle is the
 * caller's (release the record's old one first). */
bool tagparastyleid(int32* id, const tunit* name, parasheet* rec, xtdocref doc);
/* What acknowledging a missing paragraph (character) style does: the style
 * is looked up again by the name in the record being defined, and its
 * formats become the current ones when it exists by now. */
void tagackparastyle(tagctx* c);
void tagackcharstyle(tagctx* c);

/* ---- writing the reader's output into a story (storywriter.cpp) ---- */

/* Sends the character attributes that changed since the last send (all
 * of them when the attributes-sent flag is 0), first the paragraph
 * attributes when withpara. */
void storysetcharattrs(tagctx* c, xtstoryref story, bool withpara, bool leavepagekind);
/* Sends the paragraph attributes and tab stops for the story's selection
 * when they changed. */
void storysetparaattrs(tagctx* c, xtstoryref story);
/* Inserts count units at *pos (advanced when the host took them) with the
 * current character attributes, or with none when keepformat. */
void storyinsertrun(tagctx* c, xtstoryref story, bool withpara, bool keepformat, int32* pos,
                    int32 count, const tunit* text);
bool storyaddanchor(const tunit* name, int32 length, xtstoryref story, int32* pos);
/* The hyperlink of the context's description, found or made; 0 none. */
uint16 storymakehyperlink(tagctx* c);
bool storysethyperlink(xtstoryref story, int32 start, uint16 id, int32* pos);
bool storyindexrange(tagctx* c, xtstoryref story, int32* pos);
bool storyindexpoint(tagctx* c, xtstoryref story, int32* pos);
/* Writes a 32-bit field (story, start, end) of the index-entry block,
 * little-endian. */
inline void tagindexput(tagctx* c, int32 offset, int32 v)
{
    uint32 u = uint32(v);
    for (int32 i = 0; i < 4; ++i)
        c->indexblock[offset + i] = uint8(u >> (8 * i));
}
/* Looks for the index service of another plug-in (at activation). */
void indexserviceinit(void);
