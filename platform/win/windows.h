// Declarations, under their Windows names and values, of the Windows calls the
// plug-in and the host make; implemented on Linux by the morvitwin library.
// Organised by service: add a new service as a section of its own at the end.
#pragma once

#include <cstddef>
#include <cstdint>

// Plug-in modules are compiled with hidden visibility: the calls must be
// declared as coming from outside the module.
#define WINAPI_EXPORT __attribute__((visibility("default")))

// ---------------------------------------------------------------------------
// Basic types and handles

typedef int BOOL;
typedef unsigned int UINT;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef DWORD LCID;
typedef DWORD LCTYPE;
typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef char* LPSTR;
typedef const char* LPCSTR;

// Handles are pointers to structs that are never defined: values, not objects.
struct HWND__;
typedef HWND__* HWND;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;

// ---------------------------------------------------------------------------
// Collation and case (ICU, root locale)

inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

inline constexpr DWORD NORM_IGNORECASE = 0x1;
inline constexpr DWORD NORM_IGNORENONSPACE = 0x2;
inline constexpr DWORD SORT_STRINGSORT = 0x1000;

inline constexpr int CSTR_LESS_THAN = 1;
inline constexpr int CSTR_EQUAL = 2;
inline constexpr int CSTR_GREATER_THAN = 3;

// Compares two strings; a length of -1 means NUL-terminated. Ignoring case and
// accents compares base letters only, ignoring case alone compares letters and
// accents, no flag compares case too (lower before upper). Punctuation always
// counts. Answers CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN, or 0 for a
// null string, a length below -1 or a failure of the collation service.
WINAPI_EXPORT int CompareStringW(LCID locale, DWORD flags, LPCWSTR s1, int n1,
                                 LPCWSTR s2, int n2);
// The same for Windows Latin (code page 1252) strings.
WINAPI_EXPORT int CompareStringA(LCID locale, DWORD flags, LPCSTR s1, int n1,
                                 LPCSTR s2, int n2);

// With the high word of the pointer value 0, the low word is one character and
// the answer carries its simple lower (upper) case in its low word. Otherwise
// the NUL-terminated string is mapped in place, unit by unit, and answered.
WINAPI_EXPORT LPWSTR CharLowerW(LPWSTR s);
WINAPI_EXPORT LPWSTR CharUpperW(LPWSTR s);

// ---------------------------------------------------------------------------
// Message boxes (recorded, never shown) and the focus window

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr int IDOK = 1;

// Records the alert (see winstandin.h) and answers IDOK; 0 if it cannot be recorded.
WINAPI_EXPORT int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
WINAPI_EXPORT HWND GetFocus();
// Answers the window that had the focus before.
WINAPI_EXPORT HWND SetFocus(HWND window);
// Whether input reaches the window (every window is enabled at first), and
// switching it; EnableWindow answers nonzero when the window was disabled
// before.
WINAPI_EXPORT BOOL IsWindowEnabled(HWND window);
WINAPI_EXPORT BOOL EnableWindow(HWND window, BOOL enable);

// ---------------------------------------------------------------------------
// String tables and locale information

inline constexpr LCTYPE LOCALE_SDECIMAL = 0x0E;
inline constexpr LCTYPE LOCALE_STHOUSAND = 0x0F;

// Copies string-table entry id of the module into buf, cut to cap-1 bytes and
// NUL-terminated; answers the bytes copied. 0 (with buf[0] = 0 when cap > 0)
// for a missing module or entry, or cap <= 0.
WINAPI_EXPORT int LoadStringA(HINSTANCE module, UINT id, LPSTR buf, int cap);
// LOCALE_SDECIMAL and LOCALE_STHOUSAND, the same for every locale. Answers the
// bytes written including the NUL; 0 for another type or too small a buffer;
// with cap 0, the size needed.
WINAPI_EXPORT int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR buf, int cap);

// ---------------------------------------------------------------------------
// Formatting

// Conversions %d %i %u %x %X %c %s and %%, with flags '-' and '0', a width, a
// precision, and the prefixes h (16-bit) and l (32-bit, LONG: not the 64-bit
// long of Linux; with c and s it means a wide character or string). At most
// 1023 bytes plus the NUL are written; answers the length without the NUL.
// Any other conversion is copied as it stands and takes no argument.
WINAPI_EXPORT int wsprintfA(LPSTR buf, LPCSTR fmt, ...);

// ---------------------------------------------------------------------------
// Modules

inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;

// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, name is an address inside a
// loaded module and *module becomes that module's instance handle (its load
// address). Answers TRUE, or FALSE (and null) without that flag or for an
// address in no module.
WINAPI_EXPORT BOOL GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* module);

// ---------------------------------------------------------------------------
// Files, the module's path, code-page conversion and the environment search
//
// 8-bit paths are Windows Latin. C:\ is the stand-in's root folder (see
// winstandin.h); names match ignoring case; a Linux absolute path also
// names its file.

inline constexpr DWORD MAX_PATH = 260;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr UINT CP_ACP = 0;  // Windows Latin here

// FILE_ATTRIBUTE_DIRECTORY for a folder, else FILE_ATTRIBUTE_NORMAL, with
// FILE_ATTRIBUTE_READONLY when it cannot be written; INVALID_FILE_ATTRIBUTES
// when nothing is there (or for a null path).
WINAPI_EXPORT DWORD GetFileAttributesA(LPCSTR path);
// The module's file as a Windows path; module 0 is the process (the host
// application). When it fits in size bytes: the path and a NUL, answering
// its length; else size - 1 bytes and a NUL, answering size (cut). 0 for an
// unknown module or size 0.
WINAPI_EXPORT DWORD GetModuleFileNameA(HMODULE module, LPSTR buf, DWORD size);
// Code page CP_ACP (or 1252) to UTF-16; count -1: up to and with the NUL.
// With cap 0 the units needed; else the units written, or 0 when they do
// not fit, for another code page, a null source or a count of 0.
WINAPI_EXPORT int MultiByteToWideChar(UINT codepage, DWORD flags, LPCSTR src, int count,
                                      LPWSTR dst, int cap);
// Looks for the file in the current folder, then in each folder of the
// semicolon-separated list in the environment variable; the first path
// that exists goes into buf (size bytes, with its NUL). 0 when found;
// ENOENT (buf emptied) when not; ERANGE (buf emptied) when the path does
// not fit; EINVAL for a null argument or size 0.
WINAPI_EXPORT int _searchenv_s(LPCSTR file, LPCSTR varname, LPSTR buf, std::size_t size);

// ---------------------------------------------------------------------------
// Shell links (COM): just the shortcut object and the methods used on it

typedef LONG HRESULT;
typedef std::uint32_t ULONG;

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2, Data3;
  std::uint8_t Data4[8];
};
typedef GUID CLSID;
typedef GUID IID;
typedef const GUID& REFCLSID;
typedef const GUID& REFIID;

constexpr bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

inline constexpr CLSID CLSID_ShellLink = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IUnknown = {0x00000000, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IShellLinkA = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IPersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
inline constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = HRESULT(0x80040110u);

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD STGM_READ = 0x0;
inline constexpr DWORD SLR_NO_UI = 0x1;
inline constexpr DWORD SLR_ANY_MATCH = 0x2;
inline constexpr DWORD SLGP_UNCPRIORITY = 0x2;

struct WIN32_FIND_DATAA;  // never filled here: pass null

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG Release() = 0;

protected:
  ~IUnknown() = default;
};

struct IPersistFile : IUnknown {
  // Reads the shortcut: a Shell Link file (its local base path) or a
  // symbolic link (its target). E_FAIL for anything else.
  virtual HRESULT Load(LPCWSTR path, DWORD mode) = 0;

protected:
  ~IPersistFile() = default;
};

struct IShellLinkA : IUnknown {
  // The target of the loaded link into buf (cap bytes with the NUL): S_OK;
  // S_FALSE with buf emptied when nothing is loaded or it does not fit.
  virtual HRESULT GetPath(LPSTR buf, int cap, WIN32_FIND_DATAA* data, DWORD flags) = 0;
  // S_OK when a link is loaded, else E_FAIL; never shows anything.
  virtual HRESULT Resolve(HWND owner, DWORD flags) = 0;

protected:
  ~IShellLinkA() = default;
};

// Makes a shortcut object (CLSID_ShellLink, CLSCTX_INPROC_SERVER, no outer
// object) and answers the interface asked for in *out (null on failure).
WINAPI_EXPORT HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context,
                                       REFIID iid, void** out);

// ---------------------------------------------------------------------------
// Global memory and the clipboard
//
// One clipboard for the process, shared by host and plug-in. CF_TEXT holds
// Windows Latin text, CF_UNICODETEXT UTF-16 text, each NUL-terminated; a
// clipboard holding one also offers the other, converted when it is asked
// for ('?' for a character Windows Latin lacks).

typedef void* HANDLE;
typedef HANDLE HGLOBAL;
typedef void* LPVOID;
typedef std::size_t SIZE_T;

inline constexpr UINT GMEM_FIXED = 0x0;
inline constexpr UINT GMEM_MOVEABLE = 0x2;
inline constexpr UINT GMEM_ZEROINIT = 0x40;
inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_UNICODETEXT = 13;

// A block of size bytes, cleared with GMEM_ZEROINIT; null when out of memory.
WINAPI_EXPORT HGLOBAL GlobalAlloc(UINT flags, SIZE_T size);
// The block's bytes, counting one lock; null for an unknown handle.
WINAPI_EXPORT LPVOID GlobalLock(HGLOBAL mem);
// Takes one lock away; TRUE while locks remain, else FALSE.
WINAPI_EXPORT BOOL GlobalUnlock(HGLOBAL mem);
// Frees the block and answers null; answers the handle itself (freeing
// nothing) for an unknown handle or a block the clipboard owns.
WINAPI_EXPORT HGLOBAL GlobalFree(HGLOBAL mem);
// The block's size in bytes; 0 for an unknown handle.
WINAPI_EXPORT SIZE_T GlobalSize(HGLOBAL mem);
// Length of a NUL-terminated string in bytes (in units); 0 for null.
WINAPI_EXPORT int lstrlenA(LPCSTR s);
WINAPI_EXPORT int lstrlenW(LPCWSTR s);

// Opens the clipboard for the window (null allowed); FALSE when it is open
// already, here or elsewhere (busy).
WINAPI_EXPORT BOOL OpenClipboard(HWND owner);
// FALSE when the clipboard is not open.
WINAPI_EXPORT BOOL CloseClipboard();
// Whether the clipboard offers the format; it need not be open.
WINAPI_EXPORT BOOL IsClipboardFormatAvailable(UINT format);
// Frees all the clipboard's data; the window that opened it becomes its
// owner. FALSE when the clipboard is not open.
WINAPI_EXPORT BOOL EmptyClipboard();
// The format's block, owned by the clipboard (valid until it is emptied or
// the format set again); null when the clipboard is not open or lacks it.
WINAPI_EXPORT HANDLE GetClipboardData(UINT format);
// Puts the block on the clipboard under the format, replacing that
// format's data; from then on the clipboard owns the block. Null (and the
// caller keeps the block) when the clipboard is not open, the handle is no
// unlocked global block, the format is not a text format, or the
// clipboard refuses the data.
WINAPI_EXPORT HANDLE SetClipboardData(UINT format, HANDLE mem);

// ---------------------------------------------------------------------------
// Ini files
//
// A file name without a folder is looked for in the Windows folder (a
// setting of the stand-in, see winstandin.h); a name with a folder is a
// Windows-style or Linux path.

// Copies the value of the key in [section] of the file into buf (at most
// size - 1 bytes and a NUL), without the blanks around it and without one
// pair of matching quotes around it; when the file, the section or the key
// is missing, the default (null: empty) instead. Section and key names
// match ignoring case; lines starting with ';' are comments. Answers the
// bytes copied. A null section or key lists nothing: the default is copied.
WINAPI_EXPORT DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf,
                                             DWORD size, LPCSTR file);

// ---------------------------------------------------------------------------
// Menus from the menu resources of modules
//
// A menu resource: two 16-bit words (version 0, then the bytes of header
// that follow), then the items of the top level. Each item: 16-bit flags
// (MF_POPUP, MF_END on the last item of its level, MF_SEPARATOR,
// MF_GRAYED, MF_CHECKED), a 16-bit id unless it is a popup, and its
// NUL-terminated UTF-16 text; a popup's own items follow it. An item with
// id 0 and no text is a separator too. Little-endian throughout.

struct HMENU__;
typedef HMENU__* HMENU;

inline constexpr UINT MF_BYCOMMAND = 0x0;
inline constexpr UINT MF_BYPOSITION = 0x400;
inline constexpr UINT MF_GRAYED = 0x1;
inline constexpr UINT MF_DISABLED = 0x2;
inline constexpr UINT MF_CHECKED = 0x8;
inline constexpr UINT MF_POPUP = 0x10;
inline constexpr UINT MF_END = 0x80;
inline constexpr UINT MF_SEPARATOR = 0x800;

// A resource named by its number.
inline LPCSTR MAKEINTRESOURCEA(unsigned id) {
  return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id & 0xFFFF));
}

// A new menu built from the module's menu resource (a MAKEINTRESOURCEA
// number); null when the module has no such menu or it is malformed.
WINAPI_EXPORT HMENU LoadMenuA(HINSTANCE module, LPCSTR name);
// The popup at the position, owned by its menu; null when it is no popup.
WINAPI_EXPORT HMENU GetSubMenu(HMENU menu, int pos);
// Items of the menu; -1 for no menu.
WINAPI_EXPORT int GetMenuItemCount(HMENU menu);
// The item's text (MF_BYPOSITION: item is a position, else an id, searched
// through the popups too) as Windows Latin into buf: at most cap - 1 bytes
// and a NUL; answers the bytes copied; with a null buf or cap 0, the length.
// 0 for no such item.
WINAPI_EXPORT int GetMenuStringA(HMENU menu, UINT item, LPSTR buf, int cap, UINT flags);
// The item's flags (MF_SEPARATOR, MF_GRAYED, MF_CHECKED; a popup: MF_POPUP
// with its item count in bits 8-15); 0xFFFFFFFF for no such item.
WINAPI_EXPORT UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Destroys the menu and its popups; FALSE for no menu or a popup of another.
WINAPI_EXPORT BOOL DestroyMenu(HMENU menu);

// ---------------------------------------------------------------------------
// Keys

typedef std::int16_t SHORT;

inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;  // Alt
inline constexpr int VK_LSHIFT = 0xA0;
inline constexpr int VK_RSHIFT = 0xA1;
inline constexpr int VK_LCONTROL = 0xA2;
inline constexpr int VK_RCONTROL = 0xA3;
inline constexpr int VK_LMENU = 0xA4;
inline constexpr int VK_RMENU = 0xA5;

// Bit 0x8000 set while the key is held (as the stand-in's hook says); the
// keys Shift, Ctrl and Alt count as held when either side's key is.
WINAPI_EXPORT SHORT GetAsyncKeyState(int key);

// ---------------------------------------------------------------------------
// Window redraw

typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;
struct HRGN__;
typedef HRGN__* HRGN;

struct RECT {
  LONG left, top, right, bottom;
};

inline constexpr UINT RDW_INVALIDATE = 0x1;
inline constexpr UINT RDW_ALLCHILDREN = 0x80;
inline constexpr UINT WM_SETREDRAW = 0x000B;

// Records the redraw of the window (see winstandin.h); FALSE for null.
WINAPI_EXPORT BOOL RedrawWindow(HWND window, const RECT* update, HRGN region, UINT flags);
// WM_SETREDRAW: wparam 0 switches the window's redrawing off, any other
// value on. Then the message goes to the window's procedure (see
// winstandin.h), whose answer is the answer; 0 for a window without one.
WINAPI_EXPORT LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// ---------------------------------------------------------------------------
// Graphics: device contexts, palettes and drawing bitmaps
//
// Colours are 0x00BBGGRR. A device context made by the stand-in's hook
// draws into an RGB surface of its own; the screen's context draws nowhere.

typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
typedef DWORD COLORREF;
typedef void* HGDIOBJ;
struct HDC__;
typedef HDC__* HDC;
struct HPALETTE__;
typedef HPALETTE__* HPALETTE;

inline constexpr int RASTERCAPS = 38;
inline constexpr int RC_PALETTE = 0x100;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr int GDI_ERROR = -1;

struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};

// Followed by palNumEntries - 1 more entries.
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // below 0: rows from the top down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};

// Followed by the rest of the colour table.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

// The screen's device context (for any window); ReleaseDC answers 1.
WINAPI_EXPORT HDC GetDC(HWND window);
WINAPI_EXPORT int ReleaseDC(HWND window, HDC dc);
// RASTERCAPS: RC_PALETTE when the display is palette-based (a setting of
// the stand-in); 0 for any other index or no context.
WINAPI_EXPORT int GetDeviceCaps(HDC dc, int index);
// A palette of palNumEntries (1 to 256) entries; null for a version other
// than 0x300 or a bad count.
WINAPI_EXPORT HPALETTE CreatePalette(const LOGPALETTE* palette);
// Selects the palette into the context and answers the one it replaces;
// null for an unknown context or palette.
WINAPI_EXPORT HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
// Maps the selected palette's entries; answers their count, or GDI_ERROR.
WINAPI_EXPORT UINT RealizePalette(HDC dc);
// Deletes a palette that no context has selected; FALSE otherwise.
WINAPI_EXPORT BOOL DeleteObject(HGDIOBJ object);
// Draws the source rectangle of the bitmap (origin: the bottom-left corner
// for a bottom-up bitmap, the top-left for a top-down one) into the
// destination rectangle, stretched, combining with SRCCOPY, SRCAND or
// SRCPAINT; clipped to the surface. Uncompressed 1, 4 and 8-bit bitmaps
// with colour tables (biClrUsed entries, 0: all) and 24-bit ones; rows of
// whole 32-bit words. Answers the rows of the source rectangle, or 0 for
// another format, usage or operation, a size below 1, or a source
// rectangle outside the bitmap.
WINAPI_EXPORT int StretchDIBits(HDC dc, int xdest, int ydest, int destwidth, int destheight,
                                int xsrc, int ysrc, int srcwidth, int srcheight, const void* bits,
                                const BITMAPINFO* info, UINT usage, DWORD rop);

// ---------------------------------------------------------------------------
// Character types

// TRUE for a Windows Latin byte that is a letter or a decimal digit (ICU).
WINAPI_EXPORT BOOL IsCharAlphaNumericA(char c);

// ---------------------------------------------------------------------------
// Messages, the thread's message queue and window procedures

struct POINT {
  LONG x, y;
};
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;
typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;  // accepted; the stand-in never yields

inline constexpr WPARAM MAKEWPARAM(unsigned low, unsigned high) {
  return WPARAM((low & 0xFFFF) | (high & 0xFFFF) << 16);
}
inline constexpr unsigned LOWORD(std::uintptr_t v) { return unsigned(v & 0xFFFF); }
inline constexpr unsigned HIWORD(std::uintptr_t v) { return unsigned((v >> 16) & 0xFFFF); }

// The calling thread's id (one user-interface thread in the stand-in).
WINAPI_EXPORT DWORD GetCurrentThreadId();
// Appends the message to the queue of the window's thread; FALSE for a
// null or unknown window.
WINAPI_EXPORT BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The next message of the thread's queue (window null: any), through the
// WH_GETMESSAGE hooks (wparam PM_REMOVE or PM_NOREMOVE); FALSE when the
// queue is empty. With PM_REMOVE the message leaves the queue.
WINAPI_EXPORT BOOL PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove);
// Posts WM_CHAR (WM_SYSCHAR with Alt) for a key-down message of a key that types a character.
WINAPI_EXPORT BOOL TranslateMessage(const MSG* msg);
// Hands the message to its window's procedure; 0 for none.
WINAPI_EXPORT LRESULT DispatchMessageA(const MSG* msg);
// TRUE when the message was for the dialog (or one of its items) and was handled.
WINAPI_EXPORT BOOL IsDialogMessageA(HWND dialog, LPMSG msg);

// ---------------------------------------------------------------------------
// Hooks

struct HHOOK__;
typedef HHOOK__* HHOOK;
typedef LRESULT (*HOOKPROC)(int code, WPARAM wparam, LPARAM lparam);
inline constexpr int WH_GETMESSAGE = 3;
inline constexpr int HC_ACTION = 0;

// Installs the hook for the thread; null for another kind or a thread
// that is not the user-interface thread.
WINAPI_EXPORT HHOOK SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE module, DWORD thread);
WINAPI_EXPORT BOOL UnhookWindowsHookEx(HHOOK hook);
// Passes the call on to the next hook of the chain; 0 at its end.
WINAPI_EXPORT LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam);

// ---------------------------------------------------------------------------
// Accelerators

struct HACCEL__;
typedef HACCEL__* HACCEL;
struct ACCEL {
  BYTE fVirt;  // FALT, FCONTROL, FSHIFT, FVIRTKEY
  WORD key;    // a character (without FVIRTKEY) or a virtual-key code
  WORD cmd;
};
typedef ACCEL* LPACCEL;
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

// The module's accelerator resource (a MAKEINTRESOURCEA number); null when
// there is none. Owned by the module: it is not destroyed.
WINAPI_EXPORT HACCEL LoadAcceleratorsA(HINSTANCE module, LPCSTR name);
// Copies at most count entries into entries (null: answers the count);
// the entries copied.
WINAPI_EXPORT int CopyAcceleratorTableA(HACCEL table, LPACCEL entries, int count);
// A new table of the entries, destroyed with DestroyAcceleratorTable; null
// for a count below 1.
WINAPI_EXPORT HACCEL CreateAcceleratorTableA(LPACCEL entries, int count);
WINAPI_EXPORT BOOL DestroyAcceleratorTable(HACCEL table);
// When the key message (WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR, WM_SYSCHAR)
// matches an entry with the modifiers held, sends WM_COMMAND
// (MAKEWPARAM(cmd, 1), 0) to the window and answers nonzero; else 0.
WINAPI_EXPORT int TranslateAcceleratorA(HWND window, HACCEL table, LPMSG msg);

// ---------------------------------------------------------------------------
// Time

// Milliseconds on the stand-in's clock (virtual or real, see winstandin.h).
WINAPI_EXPORT DWORD GetTickCount();
