// Controls of the Windows stand-in for the host and the tests: the alert log,
// window handles, string tables of modules, locale separators. The plug-in's
// Windows-facing code uses windows.h alone. Organised by service, like windows.h.
#pragma once

#include <functional>
#include <string>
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
