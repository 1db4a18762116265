// The program's entry: one main window object, its instance and its message loop.
#include <windows.h>
#include "MainWnd.h"
#include "ProgramTexts.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPWSTR /*commandLine*/, int showCommand)
{
    CApplicationDescription description = {instance, ZAV_APPLICATION_CLASS, ZAV_APPLICATION_TITLE, showCommand};
    SetProgramInstance(instance);
    g_pMainWnd = new CMainWnd(&description);
    if (!g_pMainWnd->InitInstance())
        return 1;
    int result = g_pMainWnd->Run();
    delete g_pMainWnd;
    g_pMainWnd = nullptr;
    return result;
}
