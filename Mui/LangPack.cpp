// A language pack: the one export over the pack's table of CP1251 texts. Each pack
// builds this file with its own table and its own component's English text count.
#include <windows.h>
#include "ZavString.h"
#include "EnglishCount.h"
#include "PackTable.inc"

namespace
{
const unsigned int kCount = sizeof(kPackTexts) / sizeof(kPackTexts[0]);
// A pack that lags behind its component's English table, or runs ahead of it, must not build.
static_assert(kCount == static_cast<unsigned int>(kEnglishTextCount), "one text for every English text");
} // namespace

extern "C" bool MUI_GetString(int id, CZavString& text)
{
    if (static_cast<unsigned int>(id) >= kCount)
        return false;
    text = CZavString(kPackTexts[id], 1251);
    return true;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
