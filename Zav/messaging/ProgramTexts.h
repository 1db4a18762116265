// The program's texts as the messaging side reads them: the program's language controller
// once the GUI has installed it, the built-in English texts before.
#pragma once
#include "ZavString.h"

namespace MUI { class CZavWMMUI_Controller; }

void SetProgramLanguage(MUI::CZavWMMUI_Controller* controller);
MUI::CZavWMMUI_Controller* GetProgramLanguage();
CZavString GetProgramText(int id);
// The built-in English text of an id the messaging side uses; false for another id.
bool GetMessagingBuiltInText(int id, CZavString& text);
