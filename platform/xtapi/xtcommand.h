/* Host commands the plug-in runs as if chosen from the host's menus, and
 * the optional progressive view-update service. */
#pragma once

#include "xtapi/xttypes.h"

enum : int32 { hostcmd_cut = 204 }; /* the current story's selection to the clipboard, removed */
enum : int32 { hostcmd_quit = 203 }; /* ends the host application; the host decides when and how */
enum : int32 { hostcmd_copy = 205 }; /* the current story's selection to the clipboard */

struct xtcmdsvc {
    /* readies the host for a command; the plug-in passes 0 */
    int32 (*prepare)(int32 a);
    /* runs the command; 0, -43 when it cannot run now */
    int32 (*run)(int32 command);
    /* The update bracket: between begin (the plug-in passes three zeros)
     * and end the host holds back its redrawing and notes the changes;
     * brackets nest. */
    int32 (*updatebegin)(int32 a, int32 b, int32 c);
    int32 (*updateend)(void);
};

/* View modes the service answers: 2 shows new text only when asked to. */
enum : int32 { viewmode_deferred = 2 };

/* Optional (xtif_view): a host without it refuses the interface. */
struct xtviewsvc {
    /* the box's view mode into *mode; 0, -43 or -108 */
    int32 (*mode)(xtboxref b, int32* mode);
    /* writing goes on into the box's story */
    void (*continuing)(xtboxref b);
    /* shows the box's text from from to to */
    void (*refresh)(xtboxref b, int32 from, int32 to);
};
