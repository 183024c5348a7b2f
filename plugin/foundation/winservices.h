/* Windows platform services of the plug-in: the module-wide values (main
 * window, resource and preferences files), start-up and shut-down of the
 * Windows side and the ini file (winservices.cpp), menus from menu
 * resources (winmenus.cpp), the clipboard (winclipboard.cpp), the
 * open-file dialog's types (winfiledialog.cpp), dialog pictures
 * (winpicture.cpp), and keys, dialogs, selection and window redraw
 * (windialogs.cpp). */
#pragma once

#include "foundation/hostapi.h"
#include "win/windows.h"
#include "xtapi/xtfiledlg.h"

/* The host's main window, taken at start-up; owner of the clipboard and of
 * shortcut resolution. */
extern HWND mainwindow;
/* The plug-in's resource file, given by the start-up code. */
extern int16 plugresfile;
/* The preferences file "Morvit.prf"; when it cannot be opened, the host's
 * resource file that was current at start-up. */
extern int16 prefsfile;

/* ---- start-up, shut-down and the ini file ---- */

/* Loads the ini file name and the application name (the ini section)
 * from the string-table entries, keeps the resource file and the main
 * window, opens the preferences file (a missing one is no error) and
 * registers the plug-in's resources under the resource file. 1, or 0 when
 * the plug-in's resources cannot be opened. */
int16 wininit(UINT inistrid, UINT appstrid, int16 resfile);
/* Closes the preferences file when it is a file of its own and releases
 * the plug-in's resources. */
void winterm(void);
/* Makes the preferences file (when asked and open) or the plug-in's
 * resource file the host's current resource file. */
void winuseprefsfile(bool useprefs);
/* The ini value of the key named by the string-table entry, read as a
 * decimal integer; def when the key's name cannot be loaded or the ini
 * file has no value. */
int32 wingetinivalue(UINT keystrid, int32 def);

/* ---- menus ---- */

/* Builds a host menu from submenu 0 of the Windows menu: its title is the
 * menu's first top-level item, every item of the submenu gets a new host
 * item id in ids (room for idcap) and is added as an item or a separator.
 * OUT: *menu (the caller disposes it); *title when asked for (hosts 8 and
 * 7: the title's string object, which the caller releases; host 6: a copy
 * of the 256-byte length-prefixed title). 0; 12 when there is no submenu
 * 0; -1 when the submenu has more items than idcap (those after are left
 * out); else the host's result. */
#if MORVIT_HOST != 6
int32 winbuildpopupmenu(xtmenuref* menu, int16* ids, int32 idcap, xthstr* title, HMENU winmenu);
#else
int32 winbuildpopupmenu(xtmenuref* menu, int16* ids, int32 idcap, unsigned char* title,
                        HMENU winmenu);
#endif

/* ---- the clipboard ---- */

constexpr uint32 scrap_text = 0x54584554; /* "TEXT": CF_TEXT */
constexpr uint32 scrap_utxt = 0x74787475; /* "utxt": CF_UNICODETEXT */

/* The byte count of the clipboard's text of the type (without its NUL),
 * copied into the handle when one is given (resized to that count).
 * *offset (when given) is set to 0. -102 for another type, a clipboard
 * without that text, busy or failing to give its data; -108 when the
 * handle cannot be resized or the data cannot be locked. */
int32 wingetscrap(xthandle h, uint32 type, int32* offset);
/* Puts count bytes of text of the type on the clipboard, with a NUL
 * added; does not empty it first. 0; -102 for another type, bad
 * arguments or a busy clipboard; -108 when out of memory or the clipboard
 * refuses the data. */
int16 winputscrap(int32 count, uint32 type, const void* data);
/* Empties the clipboard (nothing when it is busy). */
void winzeroscrap(void);

/* ---- the open-file dialog ---- */

typedef xtfiledlgblock<MORVIT_HOST> filedlgblock;

/* The open-file dialog's block: the prompt (a string, or a string-table
 * id below 0x10000, cut to the block's room), the default type "TEXT",
 * the plug-in's resource file and the file types of the filter (a string
 * or a string-table id) followed by the extra types ("TEXT" entered as
 * the code of "txt"); types that find no room are left out. The block is
 * the module's own; each call rebuilds it. */
const filedlgblock* winfiledialogtypes(const char* filter, const char* prompt, int16 extracount,
                                       const uint32* extratypes);

/* ---- dialog pictures ---- */

/* The bitmap resource of the resource file as a picture (a handle of
 * the plug-in's; none when missing or malformed), with its width and
 * height; 8-bit bitmaps get a palette on a palette display. */
xthandle winloadpicture(int16 resfile, int16 bitmapid, int32* width, int32* height);
/* Draws the picture at its own size with its top-left corner at (x, y),
 * white left transparent. */
void windrawpicture(HDC dc, int32 x, int32 y, xthandle picture);
/* Frees the picture, its palette and its resource; none is ignored. */
void winfreepicture(xthandle picture);

/* ---- keys, dialogs, selection and windows ---- */

enum : int16 { modkey_shift = 4, modkey_ctrl = 8, modkey_alt = 0x20 };

/* The modifier keys held now (modkey_... bits). */
int16 winmodifierkeys(void);
/* Enables or disables the dialog items first to last (none when last <
 * first). */
void enableitems(int32 last, int32 first, bool enable);
/* pos[0], pos[1]: the open dialog's left and top (unchanged when there is
 * none). */
void savedlgpos(int16* pos);
/* Moves the open dialog so that its left and top are pos[0], pos[1],
 * keeping its size; nothing for (0x7FFF, 0x7FFF), no saved position. */
void restoredlgpos(const int16* pos);
constexpr int16 nodlgpos = 0x7FFF;
/* *facing := the current document's facing-pages setting (false on
 * failure); the host's result. */
int32 docfacingpages(bool* facing);
/* range set: switches the box's selection display off; else hides the
 * text caret when it is showing. */
void hideselection(xtboxref box, bool range);
/* Redraws the document's window, with its child windows when asked. */
void docwinredraw(bool children, xtdocref doc);
/* Switches the redrawing of the document's window off, or on again
 * (redrawing it with its child windows). */
void docwinredrawoff(xtdocref doc);
void docwinredrawon(xtdocref doc);
