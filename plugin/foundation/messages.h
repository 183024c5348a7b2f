/* Messages from the plug-in's string lists, the shared message buffers, the
 * alert routines with the run's error and warning counters, and the
 * self-consistency check report. */
#pragma once

#include "foundation/base.h"

/* String lists of the plug-in's resources. */
enum : int16 {
    strq_general = 21000,     /* [M..] general alerts */
    strq_filedialog = 21001,  /* the open-file dialog's title */
    strq_status = 21002,      /* status lines of the progress dialog */
    strq_stats = 21003,       /* words of the closing statistics */
    strq_filetypes = 21004,   /* file-type keywords of `set filetype` */
    strq_endrecord = 21005,   /* end-record keywords of `set endrecord` */
    strq_exec = 21008,        /* [E..] execution errors */
    strq_builtins = 21009,    /* the language's built-in words */
    strq_runtexts = 21010,    /* true, false and the chevrons */
    strq_parse = 21011,       /* [P..] parse errors */
    strq_tokenizer = 21012,   /* [T..] tokenizer errors */
};

constexpr int32 msgbufsize = 256;

extern char msgbuf[msgbufsize];     /* shared 8-bit message text; each use overwrites the last */
extern tunit msgbufw[msgbufsize];   /* shared message text in the build's units */
extern int16 errorcount;            /* errors of the current import run */
extern int16 warningcount;          /* warnings of the current import run */

/* Item of a string list into an 8-bit buffer of 256 bytes, cut at 255;
 * a missing list or item leaves the buffer as it was. */
void loadstrqstring(char* buf, int16 list, int16 item);
/* Item of a string list into a buffer of cap units; empty when missing. */
void loadstrqustring(tunit* buf, int32 cap, int16 list, int16 item);
/* Item into msgbuf / msgbufw; empty when missing. */
char* getmsg(int16 list, int16 item);
tunit* getmsgw(int16 list, int16 item);

/* The error alert box with the joined texts (any may be null). */
int alertbox(const char* text1, const char* text2, const char* text3);
int16 alerterror(const char* text);   /* counts an error, shows it; -1 */
int16 alertwarning(const char* text); /* counts a warning, shows it; -1 */
/* Shows the list item with "%" replaced by the culprit (at most 32 bytes,
 * then "...") and the suffix appended, as an error; -1. */
int16 alertsubst(int32 culpritlen, const char* culprit, int16 list, int16 item, const char* suffix);
/* Reports a failed self-consistency check of the named routine; -1. */
int16 checkfailed(const char* name);
/* Appends count bytes of text to the NUL-terminated text in buf (cap
 * bytes), cutting what does not fit; buf always stays terminated. */
void cstrappendcut(char* buf, int32 cap, const char* text, int32 count);
/* Appends a byte and a NUL; the caller guarantees room for both. */
void cstrappendchar(char* text, char c);
