// MUI::CZavWMMUI_Controller: a component's text source, a loaded language pack with the
// component's built-in English table behind it.
#pragma once
#include "ZavCommonApi.h"
#include "ZavString.h"

struct HWND__;

namespace MUI
{

// Sets text and returns true when it knows the id; otherwise false, text untouched.
// A language pack exports one such function, extern "C" MUI_GetString, by that name.
typedef bool (*ZavTextGetter)(int id, CZavString& text);

class ZAVCOMMON_API CZavWMMUI_Controller
{
public:
    // folder ends with a backslash; the pack of language L is folder + prefix + L + ".dll".
    CZavWMMUI_Controller(const CZavString& folder, const CZavString& prefix, const CZavString& defaultLang,
                         ZavTextGetter builtIn);
    // A copy that holds a pack loads it once more, so each unloads only its own reference.
    CZavWMMUI_Controller(const CZavWMMUI_Controller& other);
    CZavWMMUI_Controller& operator=(const CZavWMMUI_Controller& other);
    ~CZavWMMUI_Controller();

    // Switches to the pack of that name, or to the built-in texts for the default
    // language. Only a plain name (no path separators, no "..", no drive) of a pack that
    // exists in the folder is loaded; anything else keeps the current language silently.
    void ChangeLang(const CZavString& language);
    // The current getter's text, else the built-in one; text unchanged when neither knows id.
    void GetString(int id, CZavString& text) const;
    CZavString GetCurLang() const;
    CZavString GetDefLang() const;
    // True while a pack is loaded.
    bool IsPackLoaded() const { return m_hPack != nullptr; }

    // The window's text, or a dialog item's text, set to the text of textId (empty when unknown).
    static void SetWinText(CZavWMMUI_Controller* controller, HWND__* window, int textId);
    static void SetWinText(CZavWMMUI_Controller* controller, HWND__* dialog, int itemId, int textId);

private:
    void Unload();
    void CopyFrom(const CZavWMMUI_Controller& other);

    CZavString m_sPathPrefix;
    CZavString m_sCurLang;
    void* m_hPack;               // null while the built-in texts are in use
    ZavTextGetter m_pGetter;     // the pack's MUI_GetString, or m_pBuiltIn
    CZavString m_sDefLang;
    ZavTextGetter m_pBuiltIn;
};

} // namespace MUI
