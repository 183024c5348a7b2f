/* The host shell: activation and registration with the host (activate.cpp),
 * the host events outside the menu (events.cpp), the menu, its commands and
 * the Alt-key shortcuts (menus.cpp), and the entry points of the commands
 * and dialogs the menu leads to (commands.cpp). */
#pragma once

#include "foundation/hostapi.h"
#include "win/windows.h"
#include "xtapi/xtactivate.h"

/* Offsets of the plug-in's own ids from the base B; ORDER owndlg */
enum : int32 {
    owndlg_prefs = 0,          /* the Preferences dialog */
    owndlg_prefsdata,          /* its pages */
    owndlg_prefsview,
    owndlg_prefsrange,
    owndlg_prefsgeneral,
    owndlg_namestory,
    owndlg_namesubstory,
    owndlg_findstory,
    owndlg_hf,                 /* Make Header/Footer */
    owndlg_hfprogress,
    owndlg_importprogress,
    owndlg_ask,                /* the query of `ask` */
    owndlg_about,
    owndlg_importoptions,      /* the import options pane */
    owndlg_importpanel,        /* attaches the pane to the open-file dialog */
    owndlg_pictureitem,        /* the custom picture item */
    ownidcount
};

/* Items of the menu, numbered from 0 in resource order. */
enum : int16 {
    mitem_importfile = 0,
    mitem_importclip = 1,
    mitem_importpaste = 2,
    mitem_importsql = 3,
    mitem_makehf = 5,
    mitem_updatehf = 6,
    mitem_useproto = 8,
    mitem_namestory = 9,
    mitem_namesubstory = 10,
    mitem_findstory = 11,
    mitem_prefs = 13,
    mitem_about = 14,
    mitemcount = 15
};
enum : int16 { prefsitemcount = 4, shortcutcount = 5 };

/* Own data of the shell's commands. */
constexpr uint32 protomarkid = 0x43504941; /* the prototype mark, on a box's story holder */
constexpr uint32 storynameid = 0x63504941; /* the story name record, on a story holder */

enum : int16 {
    menuresid = 20000,         /* the menu "&Morvit" */
    prefsmenuresid = 20100,    /* its Preferences submenu */
    accelresid = 21000,        /* the Alt-key shortcuts */
    aboutresid = 21500,        /* the About box, named in its parameter record */
};

/* The shell's module state, all of it in one record (reset by
 * XTActivateCallback). */
struct shellstate {
    int32 idbase;              /* B, the first of the own ids; -1 until handed out */
    int16 resfileword;         /* the activation record's words: the plug-in's resource file */
    int16 fileword;            /* and the word handed to wininit */
    HHOOK hook;                /* the Alt-key message hook; none until installed */
    HWND target;               /* the Alt-key target window; none */
    int32 mackeys;             /* "MacKeyShortcuts": 0 switches the shortcuts off */
    xtmenuref menu;            /* the menu, 0 until built */
    xtmenuref submenu;         /* the Preferences submenu, 0 until built */
    bool inbar;                /* the menu is in the host's menu bar */
    int32 barword;             /* the insertion word that takes it out again */
    int16 itemids[mitemcount]; /* host item ids of the menu's items */
    int16 prefsids[prefsitemcount];  /* and of the submenu's */
    int16 shortcutids[shortcutcount]; /* host command ids of the shortcuts */
    HACCEL accel;              /* the shortcuts' accelerator table; none until built */
};

extern shellstate shell;

/* ---- activation (activate.cpp) ---- */

/* The one export: 0, or xtanswerrefused when the host refuses the plug-in. */
extern "C" __attribute__((visibility("default"))) uint32 XTActivateCallback(void* record);
/* Start-up callbacks: the own ids, then everything else; xtregister answers
 * 0 or xtanswerrefused. */
int32 xtallocids(xtstartuprec* rec);
int32 xtregister(xtstartuprec* rec);

/* ---- host events (events.cpp, menus.cpp); each answers 0 ---- */

int32 xtshutdown(void* event);
int32 disposemenus(void* event);
int32 installmenus(void* event);
int32 adjustmenus(void* event);
int32 menucommand(void* event);      /* xtcmdevent */
int32 convertowndata(void* event);   /* xtowndataevent */
int32 owndataquery(void* event);     /* xtowndataquery */
int32 notehostevent(void* event);
int32 xtnoop(void* event);

/* Takes the menu out of the menu bar when it is there and disposes of both
 * menus; nothing for menus that are not built. */
void dropmenus(void);

/* ---- menus and shortcuts (menus.cpp) ---- */

/* The WH_GETMESSAGE hook of the Alt-key shortcuts. */
LRESULT accelhookproc(int code, WPARAM wparam, LPARAM message);
/* *flag := whether the current document shows its master pages (false when
 * the host cannot say). */
void docmasterview(bool* flag /* OUT */);
/* Bit 1 of the text flags of the first box of the box's chain. */
bool chainboxflag(xtboxref box);

/* ---- commands and dialogs the menu leads to (commands.cpp) ---- */

void importcommand(int16 kind);      /* 1 file, 2 clipboard, 3 pasteboard */
void prefscommand(int16 page);       /* 0 Data, 1 View, 2 Range, 3 General */
void hfupdatecommand(void);
void useasprototype(void);
/* The import control's records; false when one cannot be made. */
bool importalloc(void);
/* The clipboard's text (Unicode; Windows Latin for host 6) into the handle,
 * or only counted without one: the byte count or a negative host code. */
int32 getcliptext(xthandle h);
/* Registers the handlers of the placeholder picture's file requests. */
void installplaceholderhandlers(void);

/* Callbacks of the own dialogs; each answers 0 to the host. */
int32 prefsdialogcb(xtdlgmsg* msg);
int32 prefsdatacb(xtdlgmsg* msg);
int32 prefsviewcb(xtdlgmsg* msg);
int32 prefsrangecb(xtdlgmsg* msg);
int32 prefsgeneralcb(xtdlgmsg* msg);
int32 namestorycb(xtdlgmsg* msg);
int32 namesubstorycb(xtdlgmsg* msg);
int32 findstorycb(xtdlgmsg* msg);
int32 hfdialogcb(xtdlgmsg* msg);
int32 hfprogresscb(xtdlgmsg* msg);
int32 importprogresscb(xtdlgmsg* msg);
int32 askdialogcb(xtdlgmsg* msg);
int32 aboutdialogcb(xtdlgmsg* msg);
int32 importoptionscb(xtdlgmsg* msg);
int32 addimportpanel(xtdlgmsg* msg);
/* The custom picture item's callback; answers 0. */
int32 pictureitemcb(xtitemmsg* msg);
