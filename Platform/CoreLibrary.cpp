#include "CoreLibrary.h"
#include <windows.h>

const wchar_t* CoreSystemLibraryName()
{
    return L"user32.dll";
}

int LowLevelKeyboardHookKind()
{
    return WH_KEYBOARD_LL;
}
