// Controls of the Windows stand-in for the host and the tests: the alert log,
// window handles, string tables of modules, locale separators. The plug-in's
// Windows-facing code uses windows.h alone. Organised by service, like windows.h.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win/windows.h"

// ---------------------------------------------------------------------------
// Message boxes

// One MessageBoxA call; texts are kept as their raw 8-bit bytes (null = empty).
struct winalert {
  HWND owner;
  std::string caption, text;
  UINT style;
};

// The alerts recorded since the last clear, oldest first.
WINAPI_EXPORT const std::vector<winalert>& winalerts();
WINAPI_EXPORT void winclearalerts();
// Called with each alert after it is recorded; an empty function removes it.
WINAPI_EXPORT void winsetalertobserver(std::function<void(const winalert&)> observer);

// ---------------------------------------------------------------------------
// Windows

// A new handle value, distinct from every other and never null.
WINAPI_EXPORT HWND winnewwindow();

// ---------------------------------------------------------------------------
// String tables and locale information

// Sets entry id of the module's string table (nullptr removes the entry).
WINAPI_EXPORT void winregisterstrings(HINSTANCE module, UINT id, const char* text);
// Removes the module's whole string table.
WINAPI_EXPORT void winforgetmodule(HINSTANCE module);
// Sets the separators GetLocaleInfoA answers; nullptr restores that one's
// default ("." and ",").
WINAPI_EXPORT void winsetlocaleseparators(const char* decimal, const char* thousands);

// ---------------------------------------------------------------------------
// Files and paths (UTF-8 texts)

// The Linux folder the drive C:\ stands for ("/" at start; empty sets "/";
// a relative folder is taken from the current folder).
WINAPI_EXPORT void winsetroot(const std::string& folder);
WINAPI_EXPORT std::string winroot();
// The Linux path of a Windows-style path: "C:\..." (either separator, any
// case of the drive letter) and "\..." lie on the root folder, a Linux
// absolute path "/..." is itself, anything else is relative to the current
// folder. "." and ".." are taken out; each name matches the entry on disk
// exactly, else ignoring case; names below a missing one stay as given.
// Empty for another drive, a network path or an empty path.
WINAPI_EXPORT std::string winlinuxpath(std::string_view path);
// The Windows path of a Linux path: "C:\..." on the root folder; a path
// outside it stays the Linux path.
WINAPI_EXPORT std::string winwindowspath(std::string_view linuxpath);
// UTF-8 of UTF-16 units, as the file calls convert names (a lone surrogate
// becomes U+FFFD).
WINAPI_EXPORT std::string winutf16toutf8(std::u16string_view units);
// The path GetModuleFileNameA answers for the process (a Windows path);
// empty: the running executable's own.
WINAPI_EXPORT void winsetapppath(const std::string& path);

// ---------------------------------------------------------------------------
// Global memory and the clipboard

// Empties and closes the clipboard, frees every global block and switches
// the faults below off.
WINAPI_EXPORT void winclipboardreset();
// Another owner has the clipboard open: OpenClipboard fails while set.
WINAPI_EXPORT void winsetclipboardbusy(bool busy);
// SetClipboardData fails while set.
WINAPI_EXPORT void winsetclipboardrefuse(bool refuse);
// GetClipboardData answers null while set, though the format is offered.
WINAPI_EXPORT void winsetclipboardnodata(bool nodata);
// After n more calls succeed, the next GlobalAlloc (GlobalLock) fails
// once; n < 0 switches the fault off.
WINAPI_EXPORT void winfailglobalalloc(int n);
WINAPI_EXPORT void winfailgloballock(int n);
// Whether the clipboard is open; its owner (the window that opened it when
// it was last emptied; null at first).
WINAPI_EXPORT bool winclipboardopen();
WINAPI_EXPORT HWND winclipboardowner();
// Global blocks not freed, the clipboard's own included.
WINAPI_EXPORT int winliveglobals();

// ---------------------------------------------------------------------------
// Ini files

// The Windows folder, a Linux path; empty restores the default:
// $XDG_CONFIG_HOME/morvit, else ~/.config/morvit.
WINAPI_EXPORT void winsetwindowsfolder(const std::string& folder);
WINAPI_EXPORT std::string winwindowsfolder();

// ---------------------------------------------------------------------------
// Menus

// Sets the module's menu resource id to a copy of the bytes (null removes it).
WINAPI_EXPORT void winregistermenu(HINSTANCE module, UINT id, const void* bytes, std::size_t size);
// Removes all the module's menu resources.
WINAPI_EXPORT void winforgetmenus(HINSTANCE module);
// Menus loaded and not destroyed (their popups not counted).
WINAPI_EXPORT int winlivemenus();

// ---------------------------------------------------------------------------
// Keys

// Sets whether the key (a virtual-key code) is held.
WINAPI_EXPORT void winsetkeydown(int key, bool down);
// No key is held.
WINAPI_EXPORT void winreleasekeys();

// ---------------------------------------------------------------------------
// Window redraw and enabling

struct winredraw {
  bool off = false;    // WM_SETREDRAW switched the window's redrawing off
  int redraws = 0;     // RedrawWindow calls
  UINT lastflags = 0;  // the flags of the last one
};

WINAPI_EXPORT winredraw winredrawof(HWND window);
// Forgets the redraw state of every window, and enables every window again.
WINAPI_EXPORT void winforgetredraws();

// ---------------------------------------------------------------------------
// Graphics

// Whether the display is palette-based (GetDeviceCaps); false at start.
WINAPI_EXPORT void winsetpalettedisplay(bool palette);
// A device context over a width x height RGB surface filled with the
// colour; null for a size below 1 or above 4096.
WINAPI_EXPORT HDC winnewsurface(int width, int height, COLORREF fill);
// The pixel's colour; 0xFFFFFFFF outside the surface or for another context.
WINAPI_EXPORT COLORREF winsurfacepixel(HDC dc, int x, int y);
WINAPI_EXPORT void winsetsurfacepixel(HDC dc, int x, int y, COLORREF colour);
WINAPI_EXPORT void winfreesurface(HDC dc);
// The palette selected into the context (each starts with the default
// palette, which cannot be deleted); the last palette realised there and
// whether as a background palette.
struct winrealized {
  HPALETTE palette = nullptr;
  bool background = false;
};
WINAPI_EXPORT HPALETTE winselectedpalette(HDC dc);
WINAPI_EXPORT winrealized winlastrealized(HDC dc);
// The palette's entries; empty for no palette.
WINAPI_EXPORT std::vector<PALETTEENTRY> winpaletteentries(HPALETTE palette);
// Palettes made and not deleted.
WINAPI_EXPORT int winlivepalettes();

// ---------------------------------------------------------------------------
// Window procedures, the message queue, hooks and the tick clock
//
// One user-interface thread (the process's main thread) with one queue.

// Whether the handle is one winnewwindow made.
WINAPI_EXPORT bool winiswindow(HWND window);
// Sets the window's procedure (null removes it); DispatchMessageA and
// SendMessageA hand the window's messages to it. Kept until replaced.
WINAPI_EXPORT void winsetwindowproc(HWND window, WNDPROC proc);
WINAPI_EXPORT WNDPROC winwindowproc(HWND window);
// What IsDialogMessageA asks (the dialog as given, null: the front one);
// an empty function removes it, and IsDialogMessageA then answers FALSE.
WINAPI_EXPORT void winsetdialoghook(std::function<BOOL(HWND dialog, MSG* msg)> hook);
// The character TranslateMessage makes of a key-down of the key (as the
// WM_CHAR's wparam); 0: the key types none (the state at start).
WINAPI_EXPORT void winsetkeychar(int key, WPARAM ch);
// Messages waiting in the queue, and installed hooks.
WINAPI_EXPORT int winqueuedmessages();
WINAPI_EXPORT int winlivehooks();
// Empties the queue, removes every hook and forgets the key characters.
// Window procedures and the dialog hook stay.
WINAPI_EXPORT void winqueuereset();

// GetTickCount (milliseconds): a virtual clock that moves only by
// winadvanceclock and by the step at every PeekMessageA, or the real
// monotonic clock. Switching keeps the count where it is. Virtual at 0
// with step 1 at start and after winresetclock.
WINAPI_EXPORT void winsetclock(bool isvirtual, DWORD step);
WINAPI_EXPORT void winadvanceclock(DWORD ms);
WINAPI_EXPORT void winresetclock();

// ---------------------------------------------------------------------------
// Accelerators

// Sets the module's accelerator resource id to a copy of the bytes (null
// removes it): entries of 8 bytes, each its 16-bit flags (FVIRTKEY, FSHIFT,
// FCONTROL, FALT; 0x80 on the last entry), key, command and a zero word,
// little-endian. A table loaded before keeps the bytes it was loaded from.
WINAPI_EXPORT void winregisteraccel(HINSTANCE module, UINT id, const void* bytes,
                                    std::size_t size);
// Removes all the module's accelerator resources and the tables loaded from them.
WINAPI_EXPORT void winforgetaccels(HINSTANCE module);
// Tables made by CreateAcceleratorTableA and not destroyed.
WINAPI_EXPORT int winliveaccels();
