// The language controller: a loaded language pack in front of the built-in English texts.
#include <windows.h>
#include "ZavWMMUI_Controller.h"
#include "CeCompat.h"

namespace MUI
{

namespace
{
const wchar_t kPackExport[] = L"MUI_GetString";
const wchar_t kPackSuffix[] = L".dll";

// The name comes from the settings file; it must not steer the loader anywhere but a
// pack file in the component's own folder.
bool IsPlainName(const CZavString& name)
{
    int length = name.GetLength();
    if (length == 0)
        return false;
    const unsigned short* units = name.Data();
    for (int i = 0; i < length; ++i)
    {
        unsigned short c = units[i];
        if (c == L'\\' || c == L'/' || c == L':' || c < 0x20)
            return false;
        if (c == L'.' && i + 1 < length && units[i + 1] == L'.')
            return false;
    }
    return true;
}

bool IsExistingFile(CZavString path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
} // namespace

CZavWMMUI_Controller::CZavWMMUI_Controller(const CZavString& folder, const CZavString& prefix,
                                           const CZavString& defaultLang, ZavTextGetter builtIn)
    : m_sPathPrefix(folder + prefix), m_sCurLang(defaultLang), m_hPack(nullptr), m_pGetter(builtIn),
      m_sDefLang(defaultLang), m_pBuiltIn(builtIn)
{
}

CZavWMMUI_Controller::CZavWMMUI_Controller(const CZavWMMUI_Controller& other)
    : m_hPack(nullptr), m_pGetter(nullptr), m_pBuiltIn(nullptr)
{
    CopyFrom(other);
}

CZavWMMUI_Controller& CZavWMMUI_Controller::operator=(const CZavWMMUI_Controller& other)
{
    if (this != &other)
    {
        Unload();
        CopyFrom(other);
    }
    return *this;
}

CZavWMMUI_Controller::~CZavWMMUI_Controller()
{
    Unload();
}

void CZavWMMUI_Controller::CopyFrom(const CZavWMMUI_Controller& other)
{
    m_sPathPrefix = other.m_sPathPrefix;
    m_sCurLang = other.m_sCurLang;
    m_sDefLang = other.m_sDefLang;
    m_pBuiltIn = other.m_pBuiltIn;
    m_pGetter = other.m_pGetter;
    m_hPack = nullptr;
    if (other.m_hPack)
    {
        // Our own reference to the same module, so each copy unloads only its own.
        wchar_t path[MAX_PATH];
        DWORD n = GetModuleFileNameW(static_cast<HMODULE>(other.m_hPack), path, MAX_PATH);
        HMODULE module = (n > 0 && n < MAX_PATH) ? LoadLibraryW(path) : nullptr;
        if (module)
        {
            m_hPack = module;
        }
        else
        {
            m_sCurLang = m_sDefLang;
            m_pGetter = m_pBuiltIn;
        }
    }
}

// The built-in getter is in place before the pack goes, so a look-up never calls into a
// module that is being unloaded.
void CZavWMMUI_Controller::Unload()
{
    void* pack = m_hPack;
    m_pGetter = m_pBuiltIn;
    m_hPack = nullptr;
    if (pack)
        FreeLibrary(static_cast<HMODULE>(pack));
}

void CZavWMMUI_Controller::ChangeLang(const CZavString& language)
{
    if (language == m_sCurLang)
        return;
    if (language == m_sDefLang)
    {
        Unload();
        m_sCurLang = m_sDefLang;
        return;
    }
    if (!IsPlainName(language))
        return;
    CZavString path = m_sPathPrefix + language + CZavString(kPackSuffix);
    if (!IsExistingFile(path))
        return;
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module)
        return;
    ZavTextGetter getter = reinterpret_cast<ZavTextGetter>(GetProcAddressW(module, kPackExport));
    if (!getter)
    {
        FreeLibrary(module);
        return;
    }
    // The new getter first, then the old pack goes.
    void* previous = m_hPack;
    m_pGetter = getter;
    m_hPack = module;
    m_sCurLang = language;
    if (previous)
        FreeLibrary(static_cast<HMODULE>(previous));
}

void CZavWMMUI_Controller::GetString(int id, CZavString& text) const
{
    ZavTextGetter getter = m_pGetter; // read once: a language change may replace it meanwhile
    if (getter && getter(id, text))
        return;
    if (m_pBuiltIn && getter != m_pBuiltIn)
        m_pBuiltIn(id, text);
}

CZavString CZavWMMUI_Controller::GetCurLang() const
{
    return m_sCurLang;
}

CZavString CZavWMMUI_Controller::GetDefLang() const
{
    return m_sDefLang;
}

void CZavWMMUI_Controller::SetWinText(CZavWMMUI_Controller* controller, HWND__* window, int textId)
{
    CZavString text;
    if (controller)
        controller->GetString(textId, text);
    SetWindowTextW(window, text.c_str());
}

void CZavWMMUI_Controller::SetWinText(CZavWMMUI_Controller* controller, HWND__* dialog, int itemId, int textId)
{
    CZavString text;
    if (controller)
        controller->GetString(textId, text);
    SetDlgItemTextW(dialog, itemId, text.c_str());
}

} // namespace MUI
