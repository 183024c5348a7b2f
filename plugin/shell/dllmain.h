/* The plug-in's module instance, kept when the module is loaded. */
#pragma once

#include "win/windows.h"

extern HINSTANCE ownmodule;

BOOL DllMain(HINSTANCE instance, DWORD reason, void* reserved);
