// Declarations, under their Windows names and values, of the Windows calls the
// plug-in and the host make; implemented on Linux by the morvitwin library.
// Organised by service: add a new service as a section of its own at the end.
#pragma once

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
