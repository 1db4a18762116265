// The program's texts and module: the built-in English table, the program's language
// controller and the module that holds the program's dialog templates and icon.
#pragma once
#include <windows.h>
#include "ZavString.h"
#include "ZavWMMUI_Controller.h"

// Number of the program's text ids (0 .. ZAV_TEXT_COUNT - 1).
const int ZAV_TEXT_COUNT = 266;

// The built-in getter: the English text of id, false (text untouched) for other ids.
bool ZavBuiltInText(int id, CZavString& text);

// The program's controller: the one installed, else one made on first use over the
// program's "Langs" folder with the prefix "Zav_" and English built in.
MUI::CZavWMMUI_Controller* GetProgramLang();
// Installs the program's controller (not owned), or null to go back to the built-in one.
void SetProgramLang(MUI::CZavWMMUI_Controller* controller);
// The text of id in the current language; empty when no table knows it.
CZavString ProgramText(int id);
// Sets a dialog item's text from the program's text id.
void SetItemText(HWND dialog, int itemId, int textId);

// The module with the program's resources; the executable unless set.
HINSTANCE GetProgramInstance();
void SetProgramInstance(HINSTANCE instance);

// What every dialog of the program paints with: the skin's background brush (white
// while no skin is loaded) and skin colour 21, "Dialog controls labels".
HBRUSH GetDialogBkBrush();
COLORREF GetDialogTextColor();
// The common controls the program's templates use (trackbars, list views).
void InitProgramControls();
