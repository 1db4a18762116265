// The plug-in module's entry point: keeps the module handle for dialogs and resources.
#include <windows.h>
#include "AccountBase.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_hPluginModule = instance;
    return TRUE;
}
