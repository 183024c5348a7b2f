/* Host dialog service: texts and states of dialog items, the open
 * dialog's rectangle, and menus. An item is the host's reference of an
 * item of an open dialog. Hosts 8 and 7 pass string objects; host 6
 * length-prefixed 8-bit strings. */
#pragma once

#include "xtapi/xtstrings.h"

typedef int32 xtdlgitem;
typedef int32 xtmenuref; /* a menu of the host's, 0 = none */

struct xtrect {
    int32 left, top, right, bottom;
};

enum : int32 { itemstate_disabled = 2, itemstate_enabled = 4 };

template <int H> struct xtdlgsvc {
    int32 (*settext)(xtdlgitem item, xthstr text);                  /* static text; null text clears */
    int32 (*gettext)(xtdlgitem item, xthstr* out);                  /* at most 256 units */
    int32 (*setedittext)(xtdlgitem item, xthstr text, int32 a);
    int32 (*getedittext)(xtdlgitem item, xthstr* out, int32 a, int32 b);
    int32 (*setcombotext)(xtdlgitem item, xthstr text, int32 a, int32 b);
    int32 (*getcombotext)(xtdlgitem item, xthstr* out, int32 a, int32 b, int32 c);
    /* the open dialog's rectangle; 0, or -43 when no dialog is open */
    int32 (*getdlgrect)(xtrect* out);
    int32 (*setdlgrect)(const xtrect* r);
    int32 (*setitemstate)(xtdlgitem item, int32 state); /* itemstate_... */
    /* a new menu with the title (null: none); OUT: the menu, which the caller disposes */
    int32 (*newmenu)(xthstr title, xtmenuref* out);
    int32 (*newitemid)(int16* out);                      /* OUT: an item id not handed out before */
    int32 (*addmenuitem)(xtmenuref m, int16 id, xthstr text); /* appends an item; 0 or -43 */
    int32 (*addmenuseparator)(xtmenuref m, int16 id);
    /* runs the plug-in's dialog of that id (registered with
     * registerdialog) modally, param handed to its callback; 0, -43 for
     * no such dialog, -128 when it was cancelled */
    int32 (*runmodal)(int32 id, void* param);
    /* the plug-in's custom items of the class are drawn by the item callback of that id */
    int32 (*binditemclass)(uint32 cls, int32 id);
};

template <> struct xtdlgsvc<6> {
    int32 (*settext)(xtdlgitem item, const unsigned char* pstr);
    int32 (*gettext)(xtdlgitem item, unsigned char* pstr /* OUT: 256 bytes */);
    int32 (*setedittext)(xtdlgitem item, const unsigned char* pstr, int32 a);
    int32 (*getedittext)(xtdlgitem item, unsigned char* pstr, int32 a, int32 b);
    int32 (*setcombotext)(xtdlgitem item, const unsigned char* pstr, int32 a, int32 b);
    int32 (*getcombotext)(xtdlgitem item, unsigned char* pstr, int32 a, int32 b, int32 c);
    int32 (*getdlgrect)(xtrect* out);
    int32 (*setdlgrect)(const xtrect* r);
    int32 (*setitemstate)(xtdlgitem item, int32 state);
    int32 (*newmenu)(const unsigned char* title, xtmenuref* out);
    int32 (*newitemid)(int16* out);
    int32 (*addmenuitem)(xtmenuref m, int16 id, const unsigned char* pstr);
    int32 (*addmenuseparator)(xtmenuref m, int16 id);
    /* runs the plug-in's dialog of that id (registered with
     * registerdialog) modally, param handed to its callback; 0, -43 for
     * no such dialog, -128 when it was cancelled */
    int32 (*runmodal)(int32 id, void* param);
    /* the plug-in's custom items of the class are drawn by the item callback of that id */
    int32 (*binditemclass)(uint32 cls, int32 id);
};
