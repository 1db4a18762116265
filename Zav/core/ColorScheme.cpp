#include "ColorScheme.h"
#include "ProgramFolders.h"
#include <stdio.h>
#include <string.h>

namespace
{
const char kColorsHeader[] = "[ZavColors]";

const COLORREF kDefaultColors[ZAV_SKIN_COLOR_COUNT] = {
    0x008000, 0xFFFFFF, 0xC8D0D4, 0x808080, 0x804000, 0xFF0000, 0xFF0000, 0x0000FF,
    0x800000, 0xC0D9F4, 0xFFFFFF, 0x357EC9, 0x0000FF, 0xFF0000, 0x000000, 0x000080,
    0x800000, 0xFFFFFF, 0x800000, 0x005353, 0x000000, 0x000000, 0xC97E35, 0xF4D9C0,
    0xFFFFFF, 0xC03000, 0x0000FF, 0x000000, 0xFFFFFF, 0xC97E35, 0xA0A0A0, 0xC97E35,
};
}

void GetDefaultSkinColors(COLORREF* table)
{
    memcpy(table, kDefaultColors, sizeof(kDefaultColors));
}

bool ParseColorsText(const char* text, unsigned int length, COLORREF* table)
{
    const unsigned int h = sizeof(kColorsHeader) - 1;
    if (!text || length <= h || memcmp(text, kColorsHeader, h) != 0)
        return false;
    int count = 0;
    unsigned int pos = h;
    while (count < ZAV_SKIN_COLOR_COUNT)
    {
        while (pos < length && text[pos] != '=')
            ++pos;
        if (pos >= length || pos + 7 > length)
            return false;
        // Only the six characters after "=" are looked at.
        char digits[7];
        memcpy(digits, text + pos + 1, 6);
        digits[6] = 0;
        unsigned int value = 0;
        if (sscanf(digits, "%06X", &value) != 1)
            return false;
        table[count++] = value;
        pos += 8;
    }
    return true;
}

void LoadSkinColors(const CZavString& skinName, COLORREF* table)
{
    CZavString appDir = GetAppDir();
    CZavString name(skinName);
    wchar_t path[ZAV_PATH_CHARS];
    if (!JoinPath(path, appDir.c_str(), GetSkinsFolderName(), name.c_str(), GetPathSeparator(),
                  GetColorsFileName(), nullptr))
    {
        GetDefaultSkinColors(table);
        return;
    }
    ColorScheme::LoadFile(path, table);
}

void ColorScheme::LoadFile(const wchar_t* path, COLORREF* table)
{
    unsigned int size = 0;
    unsigned char* text = ReadWholeFile(path, &size);
    COLORREF read[ZAV_SKIN_COLOR_COUNT];
    if (text && ParseColorsText(reinterpret_cast<const char*>(text), size, read))
        memcpy(table, read, sizeof(read));
    else
        GetDefaultSkinColors(table);
    delete[] text;
}

void ColorScheme::SaveFile(const wchar_t* path, const COLORREF* table)
{
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    const DWORD h = sizeof(kColorsHeader) - 1;
    if (WriteFile(file, kColorsHeader, h, &written, nullptr) && written == h)
    {
        char entries[ZAV_SKIN_COLOR_COUNT * 16];
        int used = 0;
        for (int i = 0; i < ZAV_SKIN_COLOR_COUNT; ++i)
            used += snprintf(entries + used, sizeof(entries) - used, "\r\n%d=%06X", i + 1,
                             static_cast<unsigned int>(table[i]));
        WriteFile(file, entries, used, &written, nullptr);
    }
    CloseHandle(file);
}
