#include "CoreLibrary.h"

const wchar_t* CoreSystemLibraryName()
{
    return L"user32.dll";
}
