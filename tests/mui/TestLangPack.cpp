// A test language pack: the one export over a table of CP1251 texts (ids 0 to 2).
#include "ZavString.h"

namespace
{
// Kept as bytes: the table is CP1251 whatever the source file's character set.
const char* const kTexts[] = {
    "\xCF\xF0\xE8\xE2\xE5\xF2", // id 0
    "\xCC\xE8\xF0",             // id 1
    "\xC4\xE0",                 // id 2
};
const int kCount = sizeof(kTexts) / sizeof(kTexts[0]);
} // namespace

extern "C" bool MUI_GetString(int id, CZavString& text)
{
    if (id < 0 || id >= kCount)
        return false;
    text = CZavString(kTexts[id], 1251);
    return true;
}
