// A test language pack: the one export over a table of CP1251 texts (ids 0 to 2), and a
// probe the tests set to look at the controller while the pack is being unloaded.
#include <windows.h>
#include "ZavString.h"

namespace
{
// Kept as bytes: the table is CP1251 whatever the source file's character set.
#ifdef TSTLANG_SECOND
const char* const kTexts[] = {"Second pack"};
#else
const char* const kTexts[] = {
    "\xCF\xF0\xE8\xE2\xE5\xF2", // id 0
    "\xCC\xE8\xF0",             // id 1
    "\xC4\xE0",                 // id 2
};
#endif
const int kCount = sizeof(kTexts) / sizeof(kTexts[0]);
} // namespace

extern "C" bool MUI_GetString(int id, CZavString& text)
{
    if (id < 0 || id >= kCount)
        return false;
    text = CZavString(kTexts[id], 1251);
    return true;
}

namespace
{
void (*s_unloadProbe)() = nullptr;
}

extern "C" void MUI_SetUnloadProbe(void (*probe)())
{
    s_unloadProbe = probe;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_DETACH && s_unloadProbe)
        s_unloadProbe();
    return TRUE;
}
