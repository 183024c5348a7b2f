/* Adaptors between the plug-in's text buffers and the host's string
 * objects, and the host calls that take or give a name or a text.
 * Hosts 8 and 7 pass string objects; host 7 takes some names as 8-bit text
 * and keeps 8-bit characters in tab stops; host 6 passes 8-bit text only. */
#pragma once

#include "foundation/hostapi.h"

/* ---- string objects and conversion (hosts 8 and 7) ---- */

#if MORVIT_HOST != 6
/* Appends the object's units after the buffer's string; 0, or -1 when cut
 * or when the host cannot give the length. */
int16 ustrcathstr(tunit* buf, int32 cap, xthstr s);
/* Empties the buffer, then ustrcathstr. */
int16 ustrfromhstr(tunit* buf, int32 cap, xthstr s);
/* Appends the object's text converted to 8-bit Windows Latin by the host's
 * converter; 0, or -1 when cut or when the conversion failed. */
int16 cstrcathstr(char* buf, int32 cap, xthstr s);
/* Empties the 8-bit buffer, then cstrcathstr. */
int16 cstrfromhstr(char* buf, int32 cap, xthstr s);
#endif

#if MORVIT_HOST == 8
/* Converts count units with converter convid into a new 8-bit buffer
 * (OUT: *outbuf, released through xt.conv.freebuffer; *outsize counts its
 * NUL); *ok set when the conversion succeeded. Answers the converter
 * error state: 0, a bad-argument code (converr_...) or the host's result. */
int32 hostconverttext(int32 count, const char16_t* units, int32* outsize, char** outbuf,
                      int32 convid, bool* ok);
#endif

/* ---- dialog item texts: each answers the host's result ---- */

int32 dlgsettext(xtdlgitem item, const tunit* text);
int32 dlggettext(xtdlgitem item, tunit* buf, int32 cap);
int32 dlgsetedittext(xtdlgitem item, const tunit* text, int32 a);
int32 dlggetedittext(xtdlgitem item, tunit* buf, int32 cap, int32 a, int32 b);
int32 dlgsetcombotext(xtdlgitem item, const tunit* text, int32 a, int32 b);
int32 dlggetcombotext(xtdlgitem item, tunit* buf, int32 cap, int32 a, int32 b, int32 c);

/* ---- names ---- */

/* Stores the name into the sheet's name field (at most 63 units and a NUL;
 * hosts 8: with the length word). Callers refuse longer names first. */
void setsheetname(const tunit* name, charsheet* sheet);
void setsheetname(const tunit* name, parasheet* sheet);
/* Name of master n (applied form, or the other form) into the buffer,
 * which is emptied first; the host's result. */
int32 getmastername(xtdocref doc, int32 n, tunit* buf, int32 cap);
int32 getmasteraltname(xtdocref doc, int32 n, tunit* buf, int32 cap);
/* Name of the hyperlink anchor over the range into the buffer (emptied
 * first); the host may move *start; the host's result. */
int32 getanchorname(xtstoryref story, int32* start, int32 end, tunit* buf, int32 cap);

#if MORVIT_HOST == 8
/* The document's colour of that 8-bit name, or color_none (-4). */
int32 findcolorbyname(xtdocref doc, const char* name, int32 arg);
/* The colour's name as 8-bit text into buf (256 bytes); the host's result. */
int32 getcolorname(int32 color, int32 a, int32 b, char* buf);
/* Looks the font up by the 8-bit name in buf (256 bytes); when found,
 * writes the host's spelling back into buf and the font id to *font (when
 * given) and answers true. */
bool findfontbyname(int32 arg, char* name, int32 a, int32 b, int16* font);
/* The font's name as 8-bit text into buf (256 bytes, emptied first); the
 * host's result. */
int32 getfontname(int16 font, char* buf);
/* Imports the file of the picture-file record (a handle, see files.h) into
 * the picture box with the three host arguments; the import's result, or
 * the failure to find the file or to make its object. */
int32 picfileimport(xthandle pf, xtboxref box, int32 a, int32 b, int32 c);
#endif

/* ---- opening files ---- */

/* Opens a file by 8-bit name in a host location; the host's result. */
int16 openfilebyname(const char* name, int32 location, int32 perm, int16* ref);
/* Opens the file a filespec names (perm 1 read, 2 write, 3 both); the host's result. */
int16 openfilespec(const filespec* fs, int32 perm, int16* ref);

/* ---- 8-bit names and tab stops (hosts 7 and 6) ---- */

#if MORVIT_HOST != 8
/* Appends the 8-bit Windows Latin string after the buffer's string; 0, or
 * -1 when it does not fit (what fit stays). */
int16 ustrappendcstr(tunit* buf, int32 cap, const char* s);
/* The stop's characters as one-character texts (each at least 2 units):
 * text1 the first (empty when 0), text2 the fill character. */
void tabcharstoustr(const tabentry* stop, tunit* text1, tunit* text2);
/* Stores the two characters as 8-bit codes ('?' for one without);
 * answers the last encoder result (the byte, or -1). */
int32 tabsetchars(int32 first, tabentry* stop, int32 second);
/* Stores the align character when it has an 8-bit code, else leaves the
 * stop; answers the encoder result (the byte, or -1). */
int32 tabsetchar(int32 c, tabentry* stop);
#endif

/* ---- length-prefixed strings, item data, hidden data (host 6) ---- */

#if MORVIT_HOST == 6
#include "xtapi/xttext6.h"

/* Byte count of the length-prefixed strings the host takes. */
constexpr int32 pstrmax = 255;

/* p = at most max bytes of s from pos; empty for pos outside 0 .. max-1,
 * beyond the end of s, or max < 1. */
void pstrfromcstr(unsigned char* p, int32 max, int32 pos, const char* s);
/* p = min(count, 255) bytes of src + pos; empty for count < 1 or pos < 0. */
void pstrfrombytes(unsigned char* p, int32 count, int32 pos, const char* src);
/* Appends count bytes of src + pos, cut at 255 bytes in all. */
void pstrcatbytes(int32 count, int32 pos, unsigned char* p, const char* src);
/* The host's plain form of p in msgbuf, which it answers. */
char* pstrtocstr(const unsigned char* p);
/* Releases the host text record (null is ignored); answers value. */
int32 hosttextrelease(xthtext6 t, int32 value);
/* Appends the string's bytes as text; 0, or -1 when it does not fit. */
int16 ustrcatpstr(tunit* buf, int32 cap, const unsigned char* p);
/* Empties the buffer, then ustrcatpstr. */
int16 ustrfrompstr(tunit* buf, int32 cap, const unsigned char* p);

/* Item data of a box that host 8 keeps through its per-box service. */
constexpr uint32 xqbkid = 0x4B425158; /* "XQBK" */
constexpr int32 xqbksize = 24;
/* Stores the 24-byte block on the box's item; the host's result. */
int16 itemsetxqbk(xtboxref box, const void* block);
/* Reads the block back; *found set when exactly 24 bytes were there. */
void itemgetxqbk(xtboxref box, void* block, bool* found);
/* Size of the hidden data that follows the text position (0xFFFF when it
 * does not fit in 16 bits, 0 when there is none); 0. */
int16 hiddendatasize(int32 pos, uint16* size, xtstoryref story);
#endif
