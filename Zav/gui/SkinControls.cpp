/*
 * Puts program texts into combo boxes and dresses list views in the skin. The texts come through a
 * lookup function that has to be set first; until then combo items are added with an empty text.
 */
#include "SkinControls.h"
#include "SkinBackground.h"
#include <commctrl.h>

namespace
{
ZavProgramTextLookup g_pTextLookup = nullptr;
}

void SetProgramTextLookup(ZavProgramTextLookup lookup)
{
    g_pTextLookup = lookup;
}

int ComboAddLangString(HWND hWnd, int textId)
{
    CZavString text = g_pTextLookup ? g_pTextLookup(textId) : CZavString();
    return static_cast<int>(SendMessageW(hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

BOOL ListViewApplySkin(HWND hWnd)
{
    CSkinBackground* background = CSkinBackground::GetCurrent();
    if (background)
    {
        // The bitmap fits the client size of this moment, so the list should have its size
        // already.
        HBITMAP bitmap = background->CreateWindowBitmap(hWnd);
        if (bitmap)
        {
            LVBKIMAGEW image = {};
            image.ulFlags = LVBKIF_SOURCE_HBITMAP | LVBKIF_STYLE_TILE;
            image.hbm = bitmap;
            SendMessageW(hWnd, LVM_SETBKIMAGEW, 0, reinterpret_cast<LPARAM>(&image));
            DeleteObject(bitmap);
        }
    }
    return static_cast<BOOL>(SendMessageW(hWnd, LVM_SETTEXTCOLOR, 0, GetSkinColor(21)));
}
