// Full-screen dialogs with the device shell's title-bar button and two soft keys.
#include "ZavWMUI_BigDlg.h"
#include "ZavCommonRes.h"
#include "ZavFile.h"
#include "Shell.h"
#include <commctrl.h>

namespace UI
{

static_assert(sizeof(SHACTIVATEINFO) == 12, "the shell's activation record is 12 bytes");

namespace
{
SHACTIVATEINFO* ShellRecord(void* record)
{
    return static_cast<SHACTIVATEINFO*>(record);
}
} // namespace

CZavWMUI_BigDlg::CZavWMUI_BigDlg() : m_hMenuBar(nullptr)
{
    ZeroMemory(&m_activateRecord, sizeof(m_activateRecord));
    m_activateRecord.cbSize = sizeof(m_activateRecord);
}

void CZavWMUI_BigDlg::OnScreenSizeChanged() {}
void CZavWMUI_BigDlg::OnActivate(int /*state*/, int /*minimized*/, HWND /*other*/) {}
int CZavWMUI_BigDlg::GetSoftKeyCap(TSoftKey /*key*/, CZavString& /*caption*/) { return 0; }
void CZavWMUI_BigDlg::OnSoftKey(TSoftKey /*key*/) {}
CZavWMUI_BigDlg::TCommandButton CZavWMUI_BigDlg::GetCommandButton() { return ECommandButtonDone; }

void CZavWMUI_BigDlg::OnCommandButton()
{
    EndDialog(IDOK);
}

void CZavWMUI_BigDlg::OnInitDialog()
{
    TCommandButton kind = GetCommandButton();
    SHINITDLGINFO init = {};
    init.dwMask = SHIDIM_FLAGS;
    init.hDlg = m_hWnd;
    init.dwFlags = SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
    if (kind == ECommandButtonDone)
        init.dwFlags |= SHIDIF_DONEBUTTON;
    else if (kind == ECommandButtonCancel)
        init.dwFlags |= SHIDIF_CANCELBUTTON;
    SHInitDialog(&init);

    // A menu resource of the shared library, not a toolbar.
    SHMENUBARINFO bar = {};
    bar.cbSize = sizeof(bar);
    bar.hwndParent = m_hWnd;
    bar.dwFlags = SHCMBF_HMENU;
    bar.nToolBarId = IDR_ZAV_SOFTKEYS;
    bar.hInstRes = static_cast<HINSTANCE>(GetZavCommonInstance());
    if (SHCreateMenuBar(&bar))
        m_hMenuBar = bar.hwndMB;
    SetSoftKeys();
}

void CZavWMUI_BigDlg::SetSoftKeys()
{
    if (!m_hMenuBar)
        return;
    const TSoftKey keys[] = {ESoftKeyLeft, ESoftKeyRight};
    for (TSoftKey key : keys)
    {
        int id = GetSoftKeyId(m_hMenuBar, key);
        if (id == -1)
            continue;
        CZavString caption;
        if (GetSoftKeyCap(key, caption))
            SetSoftKeyCap(m_hMenuBar, id, caption.c_str());
        else
            SetSoftKeyCap(m_hMenuBar, id, L"");
    }
}

int CZavWMUI_BigDlg::GetSoftKeyId(HWND bar, TSoftKey key)
{
    TBBUTTON button = {};
    if (!bar || !SendMessageW(bar, TB_GETBUTTON, static_cast<WPARAM>(key), reinterpret_cast<LPARAM>(&button)))
        return -1;
    return button.idCommand;
}

void CZavWMUI_BigDlg::SetSoftKeyCap(HWND bar, int commandId, const wchar_t* text)
{
    TBBUTTONINFOW info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_TEXT;
    info.pszText = const_cast<wchar_t*>(text ? text : L"");
    SendMessageW(bar, TB_SETBUTTONINFOW, static_cast<WPARAM>(commandId), reinterpret_cast<LPARAM>(&info));
}

void CZavWMUI_BigDlg::OnCommand(int /*code*/, int id, HWND /*control*/)
{
    switch (id)
    {
    case IDM_ZAV_SOFTKEY_LEFT:
        OnSoftKey(ESoftKeyLeft);
        break;
    case IDM_ZAV_SOFTKEY_RIGHT:
        OnSoftKey(ESoftKeyRight);
        break;
    case IDOK:
        if (GetCommandButton() == ECommandButtonDone)
            OnCommandButton();
        else if (DoDataExchange(1))
            ::EndDialog(m_hWnd, IDOK);
        break;
    case IDCANCEL:
        if (GetCommandButton() == ECommandButtonCancel)
            OnCommandButton();
        else
            ::EndDialog(m_hWnd, IDCANCEL);
        break;
    default:
        break;
    }
}

long CZavWMUI_BigDlg::OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ACTIVATE)
    {
        SHHandleWMActivate(m_hWnd, wParam, lParam, ShellRecord(&m_activateRecord), 0);
        OnActivate(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    }
    else if (message == WM_SETTINGCHANGE)
    {
        SHHandleWMSettingChange(m_hWnd, wParam, lParam, ShellRecord(&m_activateRecord));
        if (wParam == SETTINGCHANGE_RESET || wParam == SPI_SETSIPINFO)
            OnScreenSizeChanged();
    }
    return 0;
}

} // namespace UI
