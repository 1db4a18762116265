#include "ProgramTexts.h"
#include "ZavWMMUI_Controller.h"

namespace
{
MUI::CZavWMMUI_Controller* g_pLanguage = nullptr;

struct BuiltIn
{
    int id;
    const wchar_t* text;
};
const BuiltIn kTexts[] = {
    {122, L"Copy"},
    {123, L"Copy all"},
    {125, L"Quote"},
    {154, L"Hi"},
    {155, L"How are you?"},
    {156, L"Bye"},
};
}

void SetProgramLanguage(MUI::CZavWMMUI_Controller* controller)
{
    g_pLanguage = controller;
}

MUI::CZavWMMUI_Controller* GetProgramLanguage()
{
    return g_pLanguage;
}

bool GetMessagingBuiltInText(int id, CZavString& text)
{
    for (const BuiltIn& entry : kTexts)
        if (entry.id == id)
        {
            text = CZavString(entry.text);
            return true;
        }
    return false;
}

CZavString GetProgramText(int id)
{
    CZavString text;
    if (g_pLanguage)
        g_pLanguage->GetString(id, text);
    else
        GetMessagingBuiltInText(id, text);
    return text;
}
