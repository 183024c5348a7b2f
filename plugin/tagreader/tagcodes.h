/* The codes of a tag that the dispatcher hands on: the character-attribute
 * codes and special characters, macros, and the handlers of the codes
 * whose tags fill records of their own (style sheets, paragraph formats,
 * boxes, tables, markers, hyperlinks, index entries, OpenType features).
 * The dispatcher reads the code letters and chooses the targets; each
 * routine here reads its own arguments. */
#pragma once

#include "tagreader/tagctx.h"

/* ---- shared ends of a code (dispatch.cpp) ---- */

/* The tag ends: back to text. */
void tagendtag(tagctx* c);
/* The end of input inside a tag: error 12 and the end of the source. */
void tagendofinput(tagctx* c);
/* A line end inside a tag is put back to be read as text; error 13, the tag ends. */
void taglineendintag(tagctx* c);
/* The next letter of a multi-letter code, or -1 when the code ended
 * instead: at the end of input, a line end or `>` (error 2). */
int32 tagnextletter(tagctx* c);
/* A letter that only may follow: taken when it is there, else put back. */
bool tagoptionalletter(tagctx* c, int32 letter);

/* ---- character attributes and special characters (chartags.cpp) ---- */

/* One character-attribute code (the letter already read: $ a P B I U W O S
 * V / K H + - ~ N G f c z h y k t b n s p, and & h as code 'h' with
 * zeroallowed) on the character target. */
void tagcharcode(tagctx* c, int32 code, charattrs* target, bool zeroallowed);
/* The special character after `\` (the backslash already read). */
void tagspecialchar(tagctx* c, charattrs* target);
/* The host font of the name: converted to Windows Latin in 64 bytes (64
 * or more: not found), then the host's font lookup. */
bool tagfontid(int16* id, const tunit* name);
/* The colour of the name: the one-letter names C K M W Y (either case),
 * else the document's colour list. */
bool tagcolorid(int16* id, const tunit* name, xtdocref doc);
/* The colour's name as 8-bit text into out (256 bytes). */
bool tagcolorname(char* out, int32 color, xtdocref doc);

/* ---- macros (macros.cpp) ---- */

/* The macro call after `!` (the ! already read). */
void tagmacrocall(tagctx* c);
/* The item handler of &! (b 0) and &!2 (b 1). */
void tagmacrodefitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);

/* ---- handlers whose records later code fills (styletags.cpp,
 * paratags.cpp, boxtags.cpp, tabletags.cpp, markertags.cpp): declared
 * below by the dispatcher's code ---- */
