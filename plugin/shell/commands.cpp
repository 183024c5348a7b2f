/* The commands and dialogs the menu leads to, as the shell calls them. The
 * import run, the preferences, header/footer, story-name, query and About
 * dialogs and the placeholder picture's file handlers have their own
 * modules; until each is in place its entry point here does nothing and
 * answers as it would when nothing happens. */
#include "shell/shell.h"

#include "foundation/winservices.h"

/* ---- commands ---- */

/* Import from File, Clipboard or Pasteboard: no run is started. */
void importcommand(int16 kind)
{
    (void)kind;
}

/* A Preferences page: no dialog, so nothing to save. */
void prefscommand(int16 page)
{
    (void)page;
}

/* Update Headers/Footers: no references are updated. */
void hfupdatecommand(void)
{
}

/* Use Story as Prototype: the mark stays where it is. */
void useasprototype(void)
{
}

/* The import control's records: nothing to make, so nothing fails. */
bool importalloc(void)
{
    return true;
}

int32 getcliptext(xthandle h)
{
#if MORVIT_HOST == 6
    return wingetscrap(h, scrap_text, nullptr);
#else
    return wingetscrap(h, scrap_utxt, nullptr);
#endif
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

int32 importprogresscb(xtdlgmsg* msg)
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
