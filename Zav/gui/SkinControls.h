// Control helpers that need the program's skin or texts.
#pragma once
#include <windows.h>
#include "ZavString.h"

// Where the program's texts come from (the program's language controller).
typedef CZavString (*ZavProgramTextLookup)(int id);
void SetProgramTextLookup(ZavProgramTextLookup lookup);

// Adds the program's text of that id to a combo box; the new item's index.
int ComboAddLangString(HWND hWnd, int textId);
// Gives a list view the skin background as a tiled bitmap and skin colour 21 as its
// text colour; the result of setting the text colour.
BOOL ListViewApplySkin(HWND hWnd);
