/* Host dialog service: texts and states of dialog items, the open
 * dialog's rectangle, menus, and the plug-in's own dialogs (modal and
 * modeless, their items and custom item classes). An item is the host's
 * reference of an item of an open dialog (dialogitem); a plain item number
 * names that item of the front dialog. Hosts 8 and 7 pass string objects;
 * host 6 length-prefixed 8-bit strings. */
#pragma once

#include "xtapi/xtstrings.h"

typedef int32 xtdlgitem;
typedef int32 xtmenuref; /* a menu of the host's, 0 = none */
typedef int32 xtdlgref;  /* an open dialog of the plug-in's, 0 = none */
struct HWND__;
struct HDC__;

struct xtrect {
    int32 left, top, right, bottom;
};

enum : int32 { itemstate_disabled = 2, itemstate_enabled = 4 };

/* Kinds of the items a dialog declares (declareitem). */
enum : int32 {
    itemkind_static = 1,   /* style: the host's text style (1, 5, ...) */
    itemkind_edit = 2,     /* style: the host's field format */
    itemkind_button = 3,
    itemkind_check = 4,    /* value 0 or 1 */
    itemkind_radio = 5,    /* style: the group; one radio of a group is on */
    itemkind_popup = 6,    /* value: the choice, from 1 */
    itemkind_progress = 7, /* value out of a maximum */
    itemkind_pages = 8,    /* value: the page shown, from 0 */
    itemkind_picture = 9,  /* style: the bitmap shown; drawn by the item class's callback */
    itemkind_combo = 10,
    itemkind_line = 11,
};

/* What the callback of a custom item class (callback kind 1) receives. */
struct xtitemmsg {
    int32 code;            /* itemmsg_... */
    int32 item;            /* the item's number in its dialog */
    int32 resid;           /* the resource the item shows (a picture item: its bitmap) */
    int32 flags;           /* the item's flags; on create the callback adds itemflag_data */
    xtrect place;          /* the item's place; on measure the callback sets its size */
    HDC__* dc;             /* draw: where to draw */
    int32 data[3];         /* the item's data, kept by the host once itemflag_data is set */
    int32 handled;         /* the callback sets 1 */
};
typedef int32 (*xtitemfn)(xtitemmsg* msg);
enum : int32 { itemmsg_draw = 0, itemmsg_measure = 1, itemmsg_dispose = 3, itemmsg_create = 6 };
enum : int32 { itemflag_data = 4 };

template <int H> struct xtdlgtext {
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
};

template <> struct xtdlgtext<6> {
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
};

/* The plug-in's own dialogs: the same entries on every face. */
struct xtdlgown {
    /* runs the plug-in's dialog of that id (registered with
     * registerdialog) modally, param handed to its callback; 0, -43 for
     * no such dialog, -128 when it was cancelled */
    int32 (*runmodal)(int32 id, void* param);
    /* the plug-in's custom items of the class are drawn by the item callback of that id */
    int32 (*binditemclass)(uint32 cls, int32 id);

    /* ---- open dialogs and their items by number ---- */
    /* OUT: the front dialog (the modal one running, else the modeless one
     * opened last); 0, or -43 when none is open */
    int32 (*frontdialog)(xtdlgref* out);
    /* OUT: the reference of the dialog's item of that number; 0, or -43 */
    int32 (*dialogitem)(xtdlgref d, int32 number, xtdlgitem* out);
    /* the dialog's window (for IsDialogMessageA); null for no such dialog */
    HWND__* (*dialogwindow)(xtdlgref d);
    /* declares the dialog's item of that number (itemkind_..., style); 0, or -43 */
    int32 (*declareitem)(xtdlgref d, int32 number, int32 kind, int32 style);
    /* a progress item shows value out of max (max 0 or less: 100) */
    int32 (*setprogress)(xtdlgitem item, int32 value, int32 max);
    /* a check box's or radio's state, a popup's choice, the page shown */
    int32 (*setitemvalue)(xtdlgitem item, int32 value);
    int32 (*getitemvalue)(xtdlgitem item, int32* out);
    /* opens the plug-in's dialog of that id modeless and shows it, param
     * handed to its callback; OUT: the dialog. 0, -43 for no such dialog */
    int32 (*openmodeless)(int32 id, void* param, xtdlgref* out);
    /* closes a modeless dialog as its item how (1 OK, 2 Cancel) would; 0, or -43 */
    int32 (*closemodeless)(xtdlgref d, int32 how);
    /* the address the param word of a dialog message stands for: the
     * param given to runmodal or openmodeless; null for 0 or an unknown word */
    void* (*dialogparam)(int32 param);
    /* clicks the item for the user once the message being handled is
     * answered (item 1 of a modal dialog: OK); 0, or -43 */
    int32 (*pressitem)(xtdlgitem item);
};

template <int H> struct xtdlgsvc : xtdlgtext<H>, xtdlgown {};
