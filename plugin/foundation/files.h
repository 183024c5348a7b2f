/* Files, paths and shortcuts: locating a file from a folder and a name
 * (also through a shortcut next to it), resolving shortcuts, full paths of
 * filespecs, the support-file search, the picture-file record of a
 * prototype box, reading a whole text file, and a document's file. Paths
 * are 8-bit Windows Latin text of at most 255 bytes. */
#pragma once

#include "foundation/hostapi.h"

/* The picture file of a captured picture box. Kept in a host handle of at
 * least path length + 9 bytes, or as this 268-byte block in a box record. */
#pragma pack(push, 1)
struct picfile {
    uint16 importopts; /* 0 the host's picture import options */
    int16 volume;      /* 2 */
    int32 folder;      /* 4 */
    char path[260];    /* 8 NUL-terminated */
};
#pragma pack(pop)
static_assert(sizeof(picfile) == 268);
constexpr int32 picfilepathat = 8;

/* The subfolder beside the host application that holds support files,
 * and the environment variable listing more folders. */
constexpr const char* supportfolder = "Plimsy";
constexpr const char* supportpathvar = "VOPLIMSYPATH";

/* The file of volume, folder and name, else the shortcut of that name with
 * ".lnk" appended; *out is set only on success. 0, or the host's result of
 * the second try (-43 too when the longer name does not fit). */
int16 winfindfileorlink(filespec* out, int16 volume, int32 folder, const char* name);

/* Resolves a shortcut: the filespec becomes that of its target (*resolved set)
 * or stays its own file's. *isfolder tells whether the final path is a
 * folder. The host's result of making the filespec from the final path. */
int16 winresolvelink(filespec* fs, bool* isfolder, bool* resolved);

/* The filespec's full path into path (256 bytes); a folder's (empty name) ends
 * with a backslash. 0, or -36 (path emptied) when the host failed or the
 * path does not fit. */
int16 specfullpath(const filespec* fs, char* path);

#if MORVIT_HOST != 6
/* True when the filespec's full path names an existing folder. */
bool specisfolder(const filespec* fs);
#endif

/* Copies the filespec's name into name (256 bytes). */
void specname(const filespec* fs, char* name);

/* The file of the document (0: the current one) into *out; true when the
 * host gave it and it names a file, not a folder. */
bool docfilespec(xtdocref doc, filespec* out);

/* The document's file name and full path (256 bytes each, emptied first);
 * 0, -43 when the document has no file, or specfullpath's failure. */
int16 docnameandfolder(xtdocref doc, char* name, char* path);

/* True for a path that starts with a backslash or a slash, or of at least
 * 4 characters with a colon second and a backslash or slash third. */
bool isabsolutepath(const char* path);

/* The folder of the host application with its trailing backslash into buf
 * (256 bytes). 0; -1 with buf untouched when the application's path cannot
 * be had whole. */
int16 hostappfolder(char* buf);

#if MORVIT_HOST == 8
/* The record's file (winfindfileorlink with its volume, folder and path);
 * the result (-37 for a record without a terminated path). */
int16 picfilegetspec(xthandle pf, filespec* out);
/* Stores the object's volume and folder, and its path when the host gives
 * one shorter than 260 units (a longer one leaves the old path); 0, or
 * -108 when the record cannot grow, or the host's result. */
int16 picfilesetref(xtfsobj o, xthandle pf);
#endif

/* Stores the filespec's volume, folder and name into the record, growing it
 * to name length + 9 bytes when needed; 0, or -108. */
int16 picfilesetspec(const filespec* fs, xthandle pf);

/* Finds the named picture file (in the folder of the filespec when one is
 * given and the name is not absolute; with the host's file search when
 * asked and not found), resolves a shortcut and stores the file into the
 * record. 1 when found and stored; 0 for an empty name, a file not found,
 * a target that is a folder, or a failure. */
int16 picfilelocate(const filespec* folder, const char* name, xthandle pf, bool askhost);

/* Opens a support file for reading: in the folder of the filespec when one is
 * given, else (or when not there) in the subfolder beside the host
 * application (just beside it when the subfolder is empty), else the
 * first found in the current folder and the folders of VOPLIMSYPATH.
 * A path that does not fit counts as not found. The host's result. */
int16 opensupportfile(const filespec* folder, const char* subfolder, int16* ref, const char* name);

/* Reads the named text file (in the folder of the filespec) into out: at most
 * *cap units, no NUL written; *cap becomes the units written. 0; -1 not
 * found or not opened; -2 read error; -3 too long for the capacity. */
int16 readfiletext(const filespec* folder, int32* cap, const char* name, tunit* out);

#if MORVIT_HOST == 6
/* ---- host 6: the cache of documents' filespecs ---- */

/* Entries by project key; the index of the key (searched from the last
 * entry), or -1. */
int32 docspeccachefind(int32 key);
/* Adds the entry unless the key is there; the addition is dropped when the
 * cache cannot grow. */
void docspeccacheadd(int32 key, const filespec* fs);
/* Removes the key's entry, moving the later ones down. */
void docspeccacheremove(int32 key);
/* Copies the key's filespec into *out; true when it was there. */
bool docspeccacheget(int32 key, filespec* out);
/* An empty cache, the host event handlers that keep it (the
 * document-file events), and the host's routine that gives a project's
 * filespecs, when the host has it. */
void docspeccacheinit(void);
/* Keeps the cache up to date from a host event about a document's file. */
void docspeccacheevent(int32 code, const xtdocfileevent6* ev);
#endif
