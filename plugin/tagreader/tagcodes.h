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
/* Appends a character a code produces to the run as the build's units and
 * makes it the last character; false when the run has no room for it. */
bool tagrunput(tagctx* c, int32 ch);

/* ---- character attributes and special characters (chartags.cpp) ---- */

/* One character-attribute code (the letter already read: $ a P B I U W O S
 * V / K H + - ~ N G f c z h y k t b n s p, and & h as code 'h' with
 * zeroallowed) on the character target. */
void tagcharattrcode(tagctx* c, int32 code, charattrs* target, bool zeroallowed);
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

/* ---- codes that fill records of their own: style sheets, paragraph
 * formats, boxes, tables, markers (styletags.cpp, paratags.cpp,
 * boxtags.cpp, tabletags.cpp, markertags.cpp) ---- */

/* The index (from 0) of the document's H&J of that name, -1 when none. */
int32 taghjid(const tunit* name, xtdocref doc);

/* Style sheets (styletags.cpp). */

/* The character-style code `@` inside a tag (the @ already read): a name
 * up to `:`, `>` or a line end, optionally letters after `:`; the tag
 * ends. */
void tagcharstylecode(tagctx* c);

/* Paragraph formats (paratags.cpp): item handlers of the list parser. A
 * is the target paragraph attributes (for *t the target tab spec; none
 * for &o); B is 1 for *ra and 0 otherwise. */
void tagtabsitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
void tagparaitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
void tagruleitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
void tagdropcapitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
void tagkeepitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
void tagoitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);

/* Boxes (boxtags.cpp): item handlers; B is the variant word (0x1 `u`,
 * 0x2 `2`). The first baseline's A is the paragraph target. */
void tagtextboxitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
void tagpictboxitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
void tagemptyboxitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
void taglineitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
void taggennumitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
void tagfirstbaselineitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);

/* Tables, rows and cells (tabletags.cpp): item handlers; B is 1 for &tsu
 * and for the cells, 0 for &ts and &trs. */
void tagtableitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
void tagrowitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
void tagtextcellitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
void tagpictcellitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);

/* Markers, hyperlinks, index entries, OpenType features (markertags.cpp). */

/* A(...) and its bracketed name: a raw list whose item 2 keeps quotes as
 * data. */
void tagmarkeritem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
/* &Cb (B 1) and &Ce (B 0). */
void taglinkitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
/* Writes the link marker read by the last &Cb or &Ce into the pending
 * marker's data; false when it does not fit. */
bool taglinkencode(tagctx* c);
/* &Yb (B 1) and &Ye (B 0). */
void taghyperlinkitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
/* XC and XI: the list opened by the letter itself, closed by `>`. */
void tagindexitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
#if MORVIT_HOST != 6
/* o(...): A is the character target. */
void tagotfitem(tagctx* c, int16 item, int16 sub, void* a, int32 b);
#endif
