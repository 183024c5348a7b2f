/* The string library: null-terminated strings of the build's text unit
 * (UTF-16 for hosts 8 and 7, Windows Latin bytes for host 6) in fixed
 * buffers. Capacities count units and include the NUL; no routine writes
 * past its capacity, reads past a NUL, or allocates. */
#pragma once

#include "foundation/base.h"
#include "xtapi/xttypes.h"

/* ---- length, copy and append ---- */

/* Units before the NUL. */
int32 ustrlen(const tunit* s);
/* Units before the NUL, at most limit (a buffer without a NUL within it). */
int32 ustrnlen(const tunit* s, int32 limit);
/* Characters before the NUL (a surrogate pair counts once). */
int32 ustrcharcount(const tunit* s);
/* Copies src, cut to cap - 1 units, and a NUL; cap 0 writes nothing.
 * Answers dst. */
tunit* ustrcopy(tunit* dst, int32 cap, const tunit* src);
#if MORVIT_HOST != 6
/* Copies at most min(cap - 1, count) units of src, stopping after a NUL,
 * and terminates; cap 0 writes nothing. Answers dst. */
tunit* ustrcopyn(tunit* dst, int32 cap, const tunit* src, int32 count);
#endif
/* Appends src after the buffer's string, cut to the room, and a NUL;
 * 0, or -1 when src was cut or the buffer was full. */
int16 ustrcat(tunit* buf, int32 cap, const tunit* src);
/* Appends the character (uputchar) and a NUL; 0, or -1 with nothing
 * written when it does not fit. */
int16 ustrappendchar(tunit* buf, int32 cap, int32 c);
/* Writes the character as one unit or a surrogate pair (host 6: one byte,
 * '?' above 255); '?' for a code point outside 0-0x10FFFF. No NUL. Answers
 * the units written. */
int32 uputchar(int32 c, tunit* dst);

/* ---- search, indexing and deletion ---- */

/* The first character equal to c, or null (searching for 0 finds nothing). */
const tunit* ustrfindchar(const tunit* s, int32 c);
/* The first unit equal to a byte of the ASCII set, or null. */
const tunit* ustrfindany(const tunit* s, const char* set);
/* The code point at character index i; i = -1 the last; i = the count 0;
 * -1 beyond the end, for other negative i and for -1 on an empty string. */
int32 ustrcharat(const tunit* s, int32 i);
#if MORVIT_HOST != 6
/* The character before pos, never before start. */
const tunit* ustrprevchar(const tunit* start, const tunit* pos);
#endif
/* Removes n characters from index i in place; answers s. */
tunit* ustrdelete(tunit* s, int32 i, int32 n);

inline tunit* ustrfindchar(tunit* s, int32 c)
{
    return const_cast<tunit*>(ustrfindchar(static_cast<const tunit*>(s), c));
}
inline tunit* ustrfindany(tunit* s, const char* set)
{
    return const_cast<tunit*>(ustrfindany(static_cast<const tunit*>(s), set));
}
#if MORVIT_HOST != 6
inline tunit* ustrprevchar(tunit* start, tunit* pos)
{
    return const_cast<tunit*>(ustrprevchar(static_cast<const tunit*>(start), pos));
}
#endif

/* ---- comparison: -1, 0 or 1 ---- */

/* By code point up to the NUL. */
int16 ustrcmp(const tunit* a, const tunit* b);
/* By code point after ulower. */
int16 ustrcasecmp(const tunit* a, const tunit* b);
/* The first n units by value (up to a NUL both share). */
int16 ustrncmp(const tunit* a, const tunit* b, int32 n);
/* The first n units after ulower (up to a NUL both share). */
int16 ustrncasecmp(const tunit* a, const tunit* b, int32 n);
/* Character i of u through ulower against byte i of c with A-Z folded. */
int16 ustrcasecmpcstr(const tunit* u, const char* c);
/* The first n positions of c and u, A-Z folded on both sides. */
int16 ustrncasecmpcstr(const char* c, const tunit* u, int32 n);
/* Locale-aware comparison ignoring case and accents (lengths in units, -1
 * for NUL-terminated); a failed system call counts as equal (host 6: the
 * system's answer minus 2). */
int16 ustrcollatenocase(const tunit* a, int32 alen, const tunit* b, int32 blen);
/* Locale-aware case-sensitive string sort; as above. */
int16 ustrcollate(const tunit* a, int32 alen, const tunit* b, int32 blen);

/* ---- case mapping ---- */

/* Lower case of c (host 6: A-Z only). */
int32 ulower(int32 c);
#if MORVIT_HOST != 6
/* Upper case of c, for code points from 128. */
int32 uupper(int32 c);
#endif

/* ---- 8-bit Windows Latin strings ---- */

/* Appends count bytes converted from Windows Latin and a NUL; 0, or -1
 * when cut (what fit stays) or the buffer was already full. */
int16 ustrcatbytes(tunit* buf, int32 cap, const char* bytes, int32 count);
/* Empties the buffer, then appends the 8-bit string; 0, or -1 when cut. */
int16 ustrfromcstr(tunit* buf, int32 cap, const char* s);
/* Appends the 8-bit string; 0, or -1 when cut. */
int16 ustrcatcstr(tunit* buf, int32 cap, const char* s);
/* Appends s converted to Windows Latin ('?' for what has no byte) after the
 * 8-bit string in buf (cap bytes) and a NUL; 0, or -1 when cut or full. */
int16 cstrcatustr(char* buf, int32 cap, const tunit* s);

/* ---- integers and measurements ---- */

/* Reads an optionally signed decimal integer after blanks and tabs into
 * *value; 0, or -1 with *value 0 when no digit comes. */
int16 ustrtoint(const tunit* s, int32* value /* OUT */);
/* Writes the decimal form of v and a NUL; 0, or -1 when it does not fit
 * (the buffer is then empty). */
int16 inttoustr(int32 v, tunit* buf, int32 cap);
/* The host's reading of the text as a value of the kind; 0, or -1 when the
 * host finds no valid value. */
int16 ustrtonum(const tunit* s, xtfixed* value /* OUT */, int32 kind, int32 flag);
/* The host's text of the value under the kind replaces the buffer's
 * content; 0, or -1 when the host failed (the buffer is then empty) or the
 * text was cut. */
int16 numtoustr(xtfixed value, int32 kind, tunit* buf, int32 cap);
