/* Host file service: `filespec` records (volume, folder, name), the host's
 * objects made from them, and opening files by name in a location or by
 * a `filespec`. */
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
enum : int32 { fileloc_preferences = 2 };

template <int H> struct xtfilesvc {
    int32 (*openbyname)(xthstr name, int32 location, int32 perm, int16* ref);
    int32 (*openspec)(const filespec* fs, int32 perm, int16* ref);
    int32 (*newspecobj)(const filespec* fs, xtfsobj* out);
    void (*releasespecobj)(xtfsobj o);
};

template <> struct xtfilesvc<7> {
    int32 (*openbyname)(const char* name, int32 location, int32 perm, int16* ref);
    int32 (*openspec)(const filespec* fs, int32 perm, int16* ref);
    int32 (*newspecobj)(const filespec* fs, xtfsobj* out);
    void (*releasespecobj)(xtfsobj o);
};
template <> struct xtfilesvc<6> : xtfilesvc<7> {};
