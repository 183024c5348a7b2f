/* The plug-in's own data on host objects (kept under four-character ids),
 * and the fetches from the host that many modules share: the current
 * document, style sheets, H&J sets and text attributes. */
#pragma once

#include "foundation/hostapi.h"

/* Object kinds that carry own data. */
enum : int16 {
    ownkind_box = 0,      /* a box (0: the current box), its first holder */
    ownkind_box2 = 1,     /* the box's second holder */
    ownkind_page = 2,     /* page n of the current document, from 1 */
    ownkind_boxalt = 3,   /* as kind 0 */
    ownkind_doc = 4,      /* the current document */
    ownkind_object = 6,   /* the holder the box service gives for the object */
};

constexpr uint32 settingsdataid = 0x43504941; /* the settings record, on kind 4 */
constexpr uint32 linkdataid = 0x64504941;     /* the link text of a box, on kind 0 */

/* The host holder of the object's own data, or 0 for none. */
xtholder owndataitem(int32 object, int16 kind);
/* Attaches a copy of the handle under the id; the host's checked result (0 on success). */
int16 putowndata(int16 kind, int32 object, uint32 id, xthandle data);
/* A new handle with the data the caller owns, or 0 when there is none. */
xthandle getowndata(int16 kind, int32 object, uint32 id);

/* Tells the host the current document has changed. */
void docnotify(void);
/* The current document window's document, -1 for none. */
xtdocref curdocid(void);

/* Gives the tab spec a copy of its tab-stop handle, which the caller then
 * owns, in place of the one it shares; false when the copy could not be
 * made (the tab list then holds no handle and no stops). */
bool owntabs(tabspec* tabs);

/* Style sheets and H&Js of the document; true when found. A null out
 * record only asks. A paragraph sheet's tab handle is the caller's copy. */
bool getcharsheet(charsheet* out, int32 id, xtdocref doc);
bool getparasheet(parasheet* out, int32 id, xtdocref doc);
bool getcharsheetat(charsheet* out, int32 index, xtdocref doc);
#if MORVIT_HOST != 6
bool getparasheetat(parasheet* out, int32 index, xtdocref doc);
bool gethjat(hjspec* out, int32 index, xtdocref doc);
#endif

/* Attributes of a range of the story and their style id (sign-extended
 * into *id when given); true on success. The paragraph record's tab
 * handle is the caller's. */
bool gettextcharattrs(xtstoryref story, int32 start, int32 end, charattrs* out, int32* id);
bool gettextparaattrs(xtstoryref story, int32 start, int32 end, paraattrs* out, int32* id);
