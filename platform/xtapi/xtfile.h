/* Host file service: `filespec` records (volume, folder, name), the host's
 * objects made from them and their paths, opening files by name in a
 * location or by a `filespec`, reading them, the host's file search, a
 * project's two filespecs, and (host 6) routines by number and the events
 * about a document's file. */
#pragma once

#include "xtapi/xtstrings.h"

#pragma pack(push, 1)
struct filespec {
    int16 volume;        /*   0 */
    int32 folder;        /*   2 */
    char name[256];      /*   6 8-bit, NUL-terminated; empty names the folder */
};
#pragma pack(pop)
static_assert(sizeof(filespec) == 262);

typedef struct xtfilespecobj* xtfsobj; /* the host's object of a filespec */

enum : int32 { fileperm_read = 1, fileperm_write = 2, fileperm_readwrite = 3 };

/* The open-file dialog: the files the user chose, and the options block
 * the host hands out. The options pane is attached by naming the own
 * dialog whose callback places it; the host sends that callback message 0
 * (dialog opened) with the pane's place as the message's parameter. */
typedef int32 xtfileref; /* 0 = none */
struct xtfiledlgopts {
    int32 panel;         /* the own dialog that attaches the pane; 0 none */
    int32 panelarg;      /* face 6 from version 6.5: the further argument; else 0 */
};
enum : int32 { fileloc_preferences = 2 };

/* Entries every face shares. Open files are 16-bit references; results are
 * the host's file codes (0, -36, -37, -39, -43, -49/-54 busy, -108). */
struct xtfilecommon {
    int32 (*openspec)(const filespec* fs, int32 perm, int16* ref);
    int32 (*close)(int16 ref);
    /* reads *count bytes at the file position into buf and moves the
     * position on; *count becomes the bytes read; -39 when the end of the
     * file came first (with the partial count) */
    int32 (*read)(int16 ref, int32* count, void* buf);
    int32 (*geteof)(int16 ref, int32* length);
    int32 (*seteof)(int16 ref, int32 length);
    int32 (*getpos)(int16 ref, int32* pos);
    int32 (*setpos)(int16 ref, int32 pos); /* from the start of the file */
    /* the filespec of an open reference */
    int32 (*refspec)(int16 ref, filespec* out);
    /* makes a filespec from volume, folder and 8-bit name: 0, -43 not
     * found, -37 bad name or a folder where a file was wanted */
    int32 (*makespec)(int16 volume, int32 folder, const char* name, filespec* out);
    int32 (*newspecobj)(const filespec* fs, xtfsobj* out);
    void (*releasespecobj)(xtfsobj o);
    void (*delayticks)(int32 ticks);       /* waits that many 1/60 s ticks */
    /* the volume, folder and filespec of an object */
    int32 (*objvolume)(xtfsobj o, int16* out);
    int32 (*objfolder)(xtfsobj o, int32* out);
    int32 (*objspec)(xtfsobj o, filespec* out);
    /* the host's search for a file it could not find where the filespec
     * says (a, b, c: the host's options, 0, 0, -1 for a plain search); on
     * success *fs names the file found; -43 when none was found */
    int32 (*findfile)(filespec* fs, int32 a, int32 b, int32 c);

    /* ---- the open-file dialog ---- */
    /* The host's options block of the dialog, ready to take the options
     * pane; 0, or -43 when the host offers none. */
    int32 (*dlgoptions)(xtfiledlgopts* out);
    /* A new file reference that the dialog fills with the files chosen;
     * 0 or -108. */
    int32 (*newfileref)(xtfileref* out);
    void (*releasefileref)(xtfileref r);
    /* Runs the open-file dialog with the 8-bit title, the options (null:
     * none) and the block of file types (an xtfiledlgblock of the face):
     * 0 when the user chose, -128 when the user cancelled, another host
     * code when the dialog could not be run. */
    int32 (*openfiledialog)(const char* title, const xtfiledlgopts* opts, const void* types,
                            xtfileref r);
    /* The number of files the reference holds, and the filespec of one
     * (from 0); 0, -43 for no such file, -37 when the chosen path makes
     * no filespec. */
    int32 (*chosencount)(xtfileref r, int32* out);
    int32 (*chosenspec)(xtfileref r, int32 index, filespec* out);
};

/* A document project's two filespecs, as new objects the caller
 * releases, and the flag that chooses: 0 the first, else the second. */
typedef int32 (*xtprojfilesfn)(int32 project, xtfsobj* first, xtfsobj* second, int32* which);

template <int H> struct xtfilesvc : xtfilecommon {
    int32 (*openbyname)(xthstr name, int32 location, int32 perm, int16* ref);
    int32 (*objpath)(xtfsobj o, xthstr* out); /* the full path as a new object */
    xtprojfilesfn projectfiles;
};

template <> struct xtfilesvc<7> : xtfilecommon {
    int32 (*openbyname)(const char* name, int32 location, int32 perm, int16* ref);
    int32 (*objpath)(xtfsobj o, xthstr* out); /* the full path as a new object */
    xtprojfilesfn projectfiles;
};

/* Host 6 hands out some routines by number only. */
typedef void (*xtroutine)(void);
enum : int32 { xtroutine_projfiles = 5132 }; /* an xtprojfilesfn */

template <> struct xtfilesvc<6> : xtfilecommon {
    int32 (*openbyname)(const char* name, int32 location, int32 perm, int16* ref);
    /* the full path as 8-bit text into buf of cap bytes; -37 (and buf
     * emptied) when it does not fit */
    int32 (*objpath)(xtfsobj o, char* buf, int32 cap);
    /* the routine of that number; -43 for a number the host has none of */
    int32 (*routine)(int32 number, xtroutine* out);
};

/* Host 6 events about a document's file, with the record they carry. */
enum : int32 {
    xtev6_fileobj = 1003,   /* a file object for what comes next */
    xtev6_docopened = 46,   /* the record's document was opened */
    xtev6_docclosing = 47,  /* the current document is closing */
    xtev6_docfront = 64,    /* the current document came to the front */
    xtev6_docsaved = 1002,  /* the record's document was saved */
};
struct xtdocfileevent6 {
    xtdocref doc;  /* the document, -1 none */
    xtfsobj file;  /* the file object carried, null none */
};
