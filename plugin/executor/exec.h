/* The executor: the run state the statements share, the record window and
 * the run cycle, values and their conversions, expressions and built-in
 * functions, statements, the text functions and number formatting, and the
 * set statement. Everything runs on the host's user-interface thread; the
 * run state is one record per plug-in, made by execinit and freed by
 * execterm. */
#pragma once

#include "executor/output.h"
#include "foundation/base.h"
#include "foundation/files.h"
#include "foundation/records.h"

struct node;
struct symbol;
struct proto;
struct boxrec;

/* ---- statement results ---- */

typedef int16 stmtresult;
enum : int16 {
    sr_done = 0,         /* go on */
    sr_error = -1,       /* the alert has been shown */
    sr_exit = -2,        /* exit; the end of the data by read; Stop in an ask */
    sr_exitrepeat = -3,  /* exit repeat */
    sr_next = -4,        /* next: on to the next record */
    sr_nextrepeat = -5,  /* next repeat */
};

/* ---- the run texts and flags, set afresh by each import run ---- */

constexpr int32 runwordcap = 32;     /* units of the true and false buffers */
constexpr int32 runchevroncap = 8;   /* units of the chevron buffers */
extern tunit runtrue[runwordcap];
extern tunit runfalse[runwordcap];
extern tunit runopen[runchevroncap];
extern tunit runclose[runchevroncap];
extern uint16 debugtree;             /* dump the parse tree (off at the start of a run) */
extern uint16 debugterse;            /* a terse dump (on at the start of a run) */

/* Loads the four run texts of their list and sets debugtree off and
 * debugterse on. */
void loadruntexts(void);

/* ---- the run state ---- */

/* Called with the record number and the stream offset after that record
 * for every record that becomes current; nonzero stops the run. */
typedef int32 (*execrecordcb)(int32 recnum, int32 offset);

enum : int32 { slot_previous = 0, slot_current = 1, slot_next = 2 };

constexpr int32 itunits = 2048;          /* the buffer of `it` */
constexpr int32 folderlistunits = 2048;  /* the picture-folder list, without its NUL */
constexpr int32 execfontmax = 16;        /* fonts of randomfonts and sequentialfonts */
#if MORVIT_HOST != 6
constexpr int32 recordtextbytes = 2048;  /* a record text handle at first */
#else
constexpr int32 recordtextbytes = 1024;
#endif

struct execstate {
    recslot slots[3];          /* slot_previous, slot_current, slot_next */
    int32 fieldcap;            /* field slots per table: 26, raised by `fields` */
    int32 recnum;              /* records read so far */
    int32 startrec;            /* records before it are read, not run */
    int32 endrec;              /* 0 or less: to the end of the data */
    int32 level;               /* nesting: 1 in a record, one more per repeat */
    outctx* out;               /* the current output context */
    proto* cur;                /* the current prototype */
    execrecordcb callback;
    recreader* reader;
    xtdocref doc;              /* the current document at execstart */
    filespec docfolder;        /* its folder; all zero without a file */
    uint16 ignoremissing;      /* missing picture files are counted, not errors */
    uint16 defaultstyled;      /* values are put styled by default */
    int32 defaultpicpos;       /* picture position code 0-6 */
    int32 maxstrlen;           /* units: the settings' maximum variable length */
    int32 missingpics;         /* missing picture files so far */
    symbol* it;                /* the variable `it`, itunits in its buffer */
    xthandle picfilerec;       /* a picfile record of 264 bytes: what file searches found */
    tunit* folders;            /* ",", then the picture folders; NUL-terminated */
    int32 folderlen;           /* units of folders, 1 after execinit */
    uint8* wordchars;          /* 256: 1 for a word character */
    uint8* uppertab;           /* 256 */
    uint8* lowertab;           /* 256 */
    tunit itemdelim;           /* "," after execinit */
    uint16 thousandsep;        /* the locale's, 0-255 */
    uint16 decimalsep;
    uint16 tablecolumns;       /* columns of the open output table, 0 none */
    uint8 tablemetrics;        /* the host's table metrics were read in this run */
    int16 fonts[execfontmax];  /* host font ids of randomfonts/sequentialfonts */
    int16 fontcount;
};

extern execstate ex;

/* ---- the run cycle (run.cpp) ---- */

/* Sets the run up (the window of 26 fields "a" to "z", the built-in words,
 * `it`, the tables and the output context); 0, or -1 when out of memory
 * (what was made is freed). Called once per run after parseinit, before
 * the parse. */
int16 execinit(void);
/* Enters item id of the built-in words' list as a built-in word with the
 * value text (not copied) and the global flag; the symbol, or null. */
symbol* execkeyword(int32 id, tunit* value, bool global);
/* Runs the top-level `set`, `fields` and `open` statements of the program
 * as declarations; 0, or -1 after the first one that failed. */
int16 execdecls(node* program);
/* Starts the output into [start, end) of the box's story and keeps the
 * run's parameters; 0. */
int16 execstart(xtboxref box, int32 start, int32 end, int32 storylen, bool cut, proto* p,
                int32 startrec, int32 endrec, int32 picpos, execrecordcb callback,
                recreader* reader, uint16 ignoremissing, uint16 defaultstyled, int32 maxstrlen);
/* Reads the next record and runs the program on it; 0 go on, -1 stop. */
int16 execrecord(void);
/* Steps the record window on by one record; 0, -1 (reported) or -2 (no
 * further record to run). */
int16 execnextrecord(void);
/* Writes out the queued output of the current context. */
void execflush(void);
/* Closes an open output table, ends the output, warns about missing
 * picture files. */
void execfinish(void);
/* Frees everything execinit made. */
void execterm(void);
/* The first bytes of the locale's thousands and decimal separators into
 * the run state. */
void localeseparators(void);

/* ---- execution reports (reports.cpp) ---- */

/* Shows the message with the 8-bit culprit and the record-number and host
 * code suffix, as an error; -1. */
int16 execreport(int16 list, int16 item, const char* culprit, int32 length, int16 hostcode);
/* The same with a culprit in the build's units (cut to 255 bytes) and no
 * host code; -1. */
int16 execerror(int32 length, int16 list, int16 item, const tunit* culprit);
/* The warning item (count 1) or item + 1 (more) with "%" as the count. */
void execwarncount(int16 list, int16 item, int32 count);
/* A statement that needs a part of Morvit this version does not have: the
 * text (a whole sentence) with the record-number suffix, as an error; -1. */
int16 execnotyet(const char* text);

/* ---- values (values.cpp) ---- */

enum : uint16 { vf_record = 0x1 }; /* the text lies in a record text buffer */

constexpr int32 valueinline = 16;

/* Every value of the language is text. A value whose text is its own
 * inline buffer must be copied with valuecopy, never by assignment. */
struct value {
    tunit* text;               /* not NUL-terminated */
    int32 length;              /* units */
    tunit inbuf[valueinline];  /* the decimal text of integers */
    uint16 flags;              /* vf_... */
};

/* dst becomes src; a text in src's inline buffer is copied into dst's. */
void valuecopy(value* dst, const value* src);
/* 1 for the run's "true" text, 0 for "false" (equal length, ignoring
 * case); else -1, with [E13] when report is set. */
int16 valuetobool(const value* v, int16* out, bool report);
/* The number of the text; 0 or -1 (number 0), with the number messages
 * when report is set. */
int16 valuetonumber(const value* v, double* out, bool emptyfails, bool report, bool point);
/* A 32-bit integer: an empty text is 0, no point, reported. */
int16 valuetoint(const value* v, int32* out);
/* A measurement of the kind (4 lengths, 101 scale factors) clamped into
 * [minimum, maximum]; [E14] / [E49]. */
int16 valuetomeasure(const value* v, xtfixed* out, int32 kind, xtfixed minimum, xtfixed maximum);
/* The text as Windows Latin into msgbuf with a NUL; [E14] above 255 bytes. */
int16 valuetomsgbuf(const value* v);
/* The text and a NUL into buf; [E14] when it needs capacity units or more. */
int16 valuetoustr(const value* v, tunit* buf, int32 capacity);
/* The value becomes the run's "true" or "false" text. */
void valuesetbool(value* v, bool flag);
/* The value becomes the decimal text of n in its inline buffer. */
void valuesetint(value* v, int32 n);
/* Copies the NUL-terminated text into the buffer v->text points at. */
void valuesetustr(value* v, const tunit* text);
/* Converts the 8-bit text into the buffer v->text points at (256 units at
 * most). */
void valuesetcstr(value* v, const char* text);

/* ---- record fields and symbols' texts (run.cpp) ---- */

/* The text of field index (from 0) of the slot as a view (vf_record set);
 * an empty value for an index outside the field capacity. */
void execfieldtext(int32 slot, int32 index, value* out);
/* The current text of a field (current record) or a variable; false for
 * any other symbol. */
bool execsymtext(symbol* s, value* out);
/* Lock and unlock the three record text handles around work that may
 * allocate while a value views a record text: only when the flags (of the
 * values in use) have vf_record. */
void execlockrecords(uint16 flags);
void execunlockrecords(uint16 flags);
/* Units the variable's buffer holds: itunits for `it`, else the maximum
 * string length. */
int32 execvarcapacity(const symbol* s);

/* ---- expressions (expr.cpp) and built-in functions (functions.cpp) ---- */

/* Evaluates the expression into *v; 0, or -1 after the error was shown. In
 * constant mode fields and variables are [E12]. */
int16 execexprnode(node* n, value* v, bool constant);
/* The built-in function of the call node: y and z its arguments (argc of
 * them), the result into *v; 0 or -1. */
int16 execfunction(node* call, value* v, value* y, value* z, int32 argc);
/* Compares two values as numbers when both are, else as text (equal
 * ignoring case, the orderings case-sensitive): -1, 0 or 1 into *order; 0,
 * or -1 after [E1]. equality selects the comparison of `=` and `<>`. */
int16 valuecompare(const value* x, const value* y, bool equality, int16* order);

/* ---- statements (statements.cpp, stmtitems.cpp) ---- */

/* Executes one node; 0 for a null node or one marked done. */
stmtresult execnode(node* n);
stmtresult execfieldsnode(node* n, bool declaration);
stmtresult execopennode(node* n, bool declaration);
stmtresult execanchornode(node* n);
stmtresult execmarkernode(node* n);
stmtresult exechiddennode(node* n);
stmtresult execasknode(node* n);

/* ---- the set statement (set.cpp) ---- */

stmtresult execsetnode(node* n, bool declaration);

/* ---- text functions (chunks.cpp, textfuncs.cpp) ---- */

void chunkchars(value* out, const value* src, int32 first, int32 last);
void chunkwords(value* out, const value* src, int32 first, int32 last);
void chunkdelimited(value* out, const value* src, int32 first, int32 last, tunit delimiter);
/* A word character: above 255, or marked in the run's word-character
 * table (0 never is). */
bool execwordchar(int32 c);
/* kind 0 characters, 1 words, 2 items, 3 lines. */
int32 chunkcount(const value* src, int32 kind);
/* 1-based position of the first occurrence of needle in text, 0 when
 * absent; 0, or -1 after [E1]. */
int16 textfind(const value* needle, const value* text, int32* pos);
/* which: bi_upcase, bi_downcase or bi_wordcase; out->text is the buffer. */
void textcase(const value* src, value* out, int32 which);
void texttrim(const value* src, const value* set, value* out);
void textdec2frac(const value* src, value* out);
/* Drops the control characters a file's text must not bring in. */
void textfilter(value* v);
/* Item n (from 1) of the comma list as Windows Latin into buf (256 bytes);
 * 0, or -1 when the list has no item n. */
int16 listitem(int32 n, const tunit* list, int32 length, char* buf);
/* Looks the 8-bit name up beside the document and in the picture folders;
 * true when found (the record then holds the file). */
bool picfilesearch(const char* name, xthandle record, const filespec* folder, const tunit* list,
                   int32 length);

/* ---- number formatting (fmtnumber.cpp) ---- */

/* Formats the digits of the number text by the picture into out; *capacity
 * in: units of out (the NUL included), out: the result's length. Both
 * texts NUL-terminated. */
void fmtnumber(const tunit* number, const tunit* picture, tunit thousands, tunit decimal,
               tunit* out, int32* capacity);

/* ---- boxes, tables and pending box settings (boxes.cpp) ----
 * Placing anchored boxes and building tables come with a later version;
 * their statements report that they are not available yet. */

stmtresult execputboxnode(node* n);
stmtresult exectablenode(node* n);
void exectableclose(void);
/* Runs a nested prototype with the current prototype switched to it: 0,
 * -4, -2 or -1. */
stmtresult execproto(proto* p);
/* Resets the pending settings of the current prototype's boxes of the
 * level (0: all of them). */
void boxreset(int32 level);
/* Applies the pending box settings of the level; 0 or -1. */
int16 boxapply(int32 level);
/* The number of master pages of the current document (masters are
 * numbered from 3 up to it). */
int32 mastercount(void);

/* ---- the query dialog of `ask` (ask.cpp) ---- */

/* Shows the prompt with the answer's text as its default; the answer
 * (capacity units with the NUL) is what the user typed. 0 answered, 1
 * Stop pressed, -1 failed (shown). */
int16 askdialog(const tunit* prompt, tunit* answer, int32 capacity);
