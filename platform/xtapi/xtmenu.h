/* Host menu service: the plug-in's menus in the host's menu bar, their
 * items' states, submenus and command ids. Menus are made through the
 * dialog service (newmenu, addmenuitem); item ids come from newitemid. */
#pragma once

#include "xtapi/xtdialog.h"

enum : int32 { menupos_plugins = 11 }; /* where the plug-in's menu goes in the bar */

struct xtmenusvc {
    /* puts the menu into the menu bar at the position code; *word := the
     * insertion word that takes it out again; 0 or -43 */
    int32 (*insertmenu)(xtmenuref m, int32 position, int32* word);
    /* takes the menu of that insertion word out of the menu bar */
    int32 (*removemenu)(int32 word);
    /* disposes of a menu (not in the bar any more); 0 is ignored */
    void (*disposemenu)(xtmenuref m);
    /* the item becomes the submenu's title in the menu */
    int32 (*attachsubmenu)(xtmenuref m, int16 item, xtmenuref sub);
    int32 (*enableitem)(xtmenuref m, int16 item, int32 enable);
    int32 (*checkitem)(xtmenuref m, int16 item, int32 check);
    /* the host's one-time call for an item it answers itself */
    int32 (*onetimeitem)(xtmenuref m, int16 item);
    /* a command id for an accelerator, not handed out before */
    int32 (*newcommandid)(int16* out);
};
