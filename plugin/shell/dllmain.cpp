/* Loading the module: Windows makes the module's string table, menus and
 * accelerator tables known and calls DllMain, which only keeps the module
 * instance. On this platform a load-time constructor stands in for the
 * loader. */
#include "shell/dllmain.h"

#include "resources/resources.h"
#include "win/winstandin.h"

HINSTANCE ownmodule;

BOOL DllMain(HINSTANCE instance, DWORD reason, void* reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH)
        ownmodule = instance;
    return 1;
}

__attribute__((constructor)) static void moduleload(void)
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&ownmodule), &module))
        return;
    for (const strentry* e = stringtable; e->text != nullptr; e++)
        winregisterstrings(module, e->id, e->text);
    for (const resentry* r = resourcetable; r->data != nullptr; r++)
        if (r->type == restype_menu)
            winregistermenu(module, UINT(r->id), r->data, size_t(r->size));
        else if (r->type == restype_accel)
            winregisteraccel(module, UINT(r->id), r->data, size_t(r->size));
    DllMain(module, DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) static void moduleunload(void)
{
    if (ownmodule != nullptr) {
        winforgetmodule(ownmodule);
        winforgetmenus(ownmodule);
        winforgetaccels(ownmodule);
    }
}
