/* The commands and dialogs the menu and the import run lead to, as the
 * shell calls them. The preferences, header/footer, story-name, query and
 * About dialogs, the import options pane and the placeholder picture's file
 * handlers have their own modules; until each is in place its entry point
 * here does nothing and answers as it would when nothing happens. */
#include "shell/import.h"
#include "shell/shell.h"

/* ---- commands ---- */

/* A Preferences page: no dialog, so nothing to save. */
void prefscommand(int16 page)
{
    (void)page;
}

/* Update Headers/Footers: no references are updated. */
void hfupdatecommand(void)
{
}

/* The header/footer refresh after a run: nothing to refresh yet. */
void hfupdate(void)
{
}

/* The placeholder picture's file requests: no handlers, the host answers them. */
void installplaceholderhandlers(void)
{
}

/* ---- dialog callbacks: each leaves the message's result untouched ---- */

int32 prefsdialogcb(xtdlgmsg* msg)
{
    (void)msg;
    return 0;
}

int32 prefsdatacb(xtdlgmsg* msg)
{
    (void)msg;
    return 0;
}

int32 prefsviewcb(xtdlgmsg* msg)
{
    (void)msg;
    return 0;
}

int32 prefsrangecb(xtdlgmsg* msg)
{
    (void)msg;
    return 0;
}

int32 prefsgeneralcb(xtdlgmsg* msg)
{
    (void)msg;
    return 0;
}

int32 namestorycb(xtdlgmsg* msg)
{
    (void)msg;
    return 0;
}

int32 namesubstorycb(xtdlgmsg* msg)
{
    (void)msg;
    return 0;
}

int32 findstorycb(xtdlgmsg* msg)
{
    (void)msg;
    return 0;
}

int32 hfdialogcb(xtdlgmsg* msg)
{
    (void)msg;
    return 0;
}

int32 hfprogresscb(xtdlgmsg* msg)
{
    (void)msg;
    return 0;
}

int32 askdialogcb(xtdlgmsg* msg)
{
    (void)msg;
    return 0;
}

int32 aboutdialogcb(xtdlgmsg* msg)
{
    (void)msg;
    return 0;
}

int32 importoptionscb(xtdlgmsg* msg)
{
    (void)msg;
    return 0;
}

/* Attaches no pane: the open-file dialog shows its own items only. */
int32 addimportpanel(xtdlgmsg* msg)
{
    (void)msg;
    return 0;
}

/* The picture item: nothing is created, measured or drawn. */
int32 pictureitemcb(xtitemmsg* msg)
{
    (void)msg;
    return 0;
}
