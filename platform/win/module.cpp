// Module instance handles: a loaded module is known by its load address.
#include <dlfcn.h>

#include "win/windows.h"

BOOL GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* module) {
  if (!module) return 0;
  *module = nullptr;
  if (!(flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) || !name) return 0;
  Dl_info info;
  if (dladdr(name, &info) == 0 || !info.dli_fbase) return 0;
  *module = static_cast<HMODULE>(info.dli_fbase);
  return 1;
}
