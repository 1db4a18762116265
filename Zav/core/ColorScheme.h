// The skin's 32-colour table and its file "_colors.ini".
#pragma once
#include <windows.h>
#include "ZavString.h"

const int ZAV_SKIN_COLOR_COUNT = 32;

// The built-in colour table.
void GetDefaultSkinColors(COLORREF* table);

// Reads 32 colours from the 8-bit text (length bytes) into table, in order of
// appearance. False for a bad header or fewer than 32 entries.
bool ParseColorsText(const char* text, unsigned int length, COLORREF* table);

// Fills table from the skin's "_colors.ini"; the defaults when it cannot be read.
void LoadSkinColors(const CZavString& skinName, COLORREF* table);

namespace ColorScheme
{
// Reads a scheme file; the defaults when it cannot be read or parsed.
void LoadFile(const wchar_t* path, COLORREF* table);
// Writes the header and the 32 entries; silent on failure.
void SaveFile(const wchar_t* path, const COLORREF* table);
}
