/* The host API as the plug-in sees it: basic types, result codes and
 * four-character codes shared by every service group.
 * Written from what the plug-in expects of its host; hosts 8, 7 and 6 differ
 * in the text unit and in the sizes of some records (see the face traits). */
#pragma once

#include <cstdint>

typedef int16_t int16;
typedef int32_t int32;
typedef uint8_t uint8;
typedef uint16_t uint16;
typedef uint32_t uint32;

typedef int32 xtfixed;   /* 16.16 fixed point, in points for measurements */
typedef uint32 xthandle; /* a movable memory block, 0 = none; a 32-bit id so
                            records that hold one keep their layout */
typedef int32 xtdocref;  /* a document, -1 = none */
typedef int32 xtboxref;  /* a box (or table), 0 = none */
typedef int32 xtstoryref; /* a story, 0 = none */
typedef int32 xtholder;  /* a holder of own data, 0 = none */
typedef int32 xtlistref; /* a list the host keeps (pages, style sheets), 0 = none */

/* Four-character codes: first letter in the lowest byte ("xset" = 0x74657378). */
constexpr uint32 xtfourcc(const char (&s)[5])
{
    return uint32(uint8(s[0])) | uint32(uint8(s[1])) << 8 | uint32(uint8(s[2])) << 16 |
           uint32(uint8(s[3])) << 24;
}
static_assert(xtfourcc("xset") == 0x74657378);

/* Results in the host's convention. */
enum xtresult : int32 {
    xtok = 0,
    xtioerr = -36,       /* input/output error */
    xtbadname = -37,     /* bad name, or a folder */
    xteof = -39,         /* end of file */
    xtnotfound = -43,    /* not found */
    xtbusy = -49,        /* busy (file open for writing elsewhere) */
    xtbusy2 = -54,       /* busy (permission) */
    xtnoscrap = -102,    /* no such clipboard data */
    xtnomem = -108,      /* out of memory */
    xtcancelled = -128,  /* cancelled by the user */
};

/* What the plug-in answers to the host. */
constexpr uint32 xtanswerrefused = 0x51000401; /* refused or failed activation */
constexpr uint32 xtanswerclaimed = 0x5100040B; /* file request claimed */

/* Text unit and record types of one host face. */
template <int H> struct xtface;
