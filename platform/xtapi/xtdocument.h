/* Host document service, pages and master pages. */
#pragma once

#include "xtapi/xtstrings.h"

typedef int32 xtprojref; /* the project a document belongs to */

struct HWND__;
typedef HWND__* xtwindow; /* a Windows window (HWND), null = none */

enum : int32 { docchange_modified = 3 };
enum : int32 { mastername_applied = 0, mastername_other = 1 };

template <int H> struct xtdocsvc {
    xtdocref (*curdoc)(void);                        /* the current document window's document, -1 none */
    int32 (*docproject)(xtdocref d, xtprojref* out); /* 0 or -43 */
    int32 (*docchanged)(xtdocref d, int32 change);   /* notes a change */
    int32 (*pagelist)(xtdocref d, xtlistref* out);   /* the document's page list */
    int32 (*listshowsmasters)(xtlistref l, int32* yes); /* the list is showing master pages */
    int32 (*mastercount)(xtdocref d);                /* the master count: masters are numbered 3 up to it */
    /* the name of master n in one of its two forms, as a new object (hosts 7 and 6: 8-bit into buf) */
    int32 (*mastername)(xtdocref d, int32 n, int32 form, xthstr* out, char* buf);
    xtwindow (*mainwindow)(void);                    /* the host's main window */
    xtwindow (*docwindow)(xtdocref d);               /* the document's window, null for none */
    int32 (*facingpages)(xtdocref d, int32* yes);    /* the document has facing pages; 0 or -43 */
    int32 (*quotespref)(void);                       /* the preference for quotes: which pair, 0-4 */
    int32 (*hostmode)(void);                         /* the host's mode: 1 while documents are edited */
    /* host 6: whether the current document shows its master pages; 0 or -43 */
    int32 (*curshowsmasters)(int32* yes);
    /* The document's preference that the host reads while a plug-in
     * writes much text into a story (its meaning is the host's); 0, or
     * -43 for no such document. */
    int32 (*getdocpref)(xtdocref d, int32* out);
    int32 (*setdocpref)(xtdocref d, int32 value);
    /* Host 6: a second window of the host's that redraws with the
     * document; null on the other faces. */
    xtwindow (*secondwindow)(void);
};
