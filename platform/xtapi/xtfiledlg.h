/* The parameter block of the host's open-file dialog: its prompt, the
 * default file type, the resource file and the table of file types shown.
 * Host 8 takes a prompt of 59 characters, hosts 7 and 6 of 29. */
#pragma once

#include "xtapi/xttypes.h"

constexpr int32 filedlgmaxtypes = 64;         /* file types the block holds */
constexpr uint32 filetype_text = 0x54584554;  /* "TEXT" */
constexpr uint32 filetype_any = 42;           /* '*': any file */

template <int H> struct xtfiledlgblock {
    static constexpr int32 promptmax = H == 8 ? 59 : 29;
    char prompt[promptmax + 1];        /* 8-bit, NUL-terminated */
    uint32 deftype;                    /* the default file type */
    int16 resfile;                     /* the plug-in's resource file */
    int16 reserved1, reserved2;        /* 0 */
    int16 typecount;                   /* entries of types in use */
    uint32 types[filedlgmaxtypes];     /* extension codes, first letter in the lowest byte */
};
