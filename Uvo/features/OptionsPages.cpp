// The Uvo account's options pages: the account (name and password), the connection and
// the display options; and what every page of the plug-in shares.
#include <new>
#include <string.h>
#include "UvoPages.h"
#include "UvoAccount.h"
#include "UvoDialogsRes.h"
#include "CoreServices.h"
#include "ProtocolsManager.h"
#include "UvoTexts.h"
#include "Packer.h"

using namespace Services;

namespace
{
// Show-password: for the whole plug-in, never stored.
bool s_bShowPassword = false;

const int kPasswordChars = 8; // the network reads no more of a password
} // namespace

// ---- the shared page ----

HBRUSH CUvoPage::GetBkBrush()
{
    CServicesManager* bus = m_pAccount ? m_pAccount->GetBus() : nullptr;
    CCoreService* core = bus ? static_cast<CCoreService*>(bus->GetService(GUID_CoreService)) : nullptr;
    HBRUSH brush = core ? core->GetBkBrush() : nullptr;
    return brush ? brush : GetSysColorBrush(COLOR_WINDOW);
}

COLORREF CUvoPage::GetTextColor()
{
    CServicesManager* bus = m_pAccount ? m_pAccount->GetBus() : nullptr;
    CCoreService* core = bus ? static_cast<CCoreService*>(bus->GetService(GUID_CoreService)) : nullptr;
    return core ? static_cast<COLORREF>(core->GetTextColor()) : GetSysColor(COLOR_WINDOWTEXT);
}

CZavString CUvoPage::GetTitle()
{
    return GetUvoText(static_cast<unsigned int>(m_nTitleId));
}

CZavArray<int> CUvoPage::GetIcons()
{
    CZavArray<int> icons(1);
    if (m_nIconPosition >= 0)
        icons.Add(static_cast<int>(UvoImage(static_cast<unsigned int>(m_nIconPosition))));
    return icons;
}

ZavTabDlg::TDialogInfo CUvoPage::GetDialog()
{
    ZavTabDlg::TDialogInfo info = {static_cast<HINSTANCE>(g_hPluginModule), m_nTemplateId};
    return info;
}

void CUvoPage::SetLabel(int control, int textId)
{
    SetText(control, GetUvoText(static_cast<unsigned int>(textId)));
}

void CUvoPage::SetText(int control, const CZavString& text)
{
    SetDlgItemTextW(m_hWnd, control, text.GetLength() ? reinterpret_cast<const wchar_t*>(text.Data()) : L"");
}

CZavString CUvoPage::Text(int control, int maxChars) const
{
    CZavArray<wchar_t> buffer(maxChars + 1);
    for (int i = 0; i <= maxChars; ++i)
        buffer.Add(0);
    int n = GetDlgItemTextW(m_hWnd, control, &buffer[0], maxChars + 1);
    return CZavString(&buffer[0], n);
}

bool CUvoPage::IsChecked(int control) const
{
    return IsDlgButtonChecked(m_hWnd, control) == BST_CHECKED;
}

void CUvoPage::SetChecked(int control, bool checked)
{
    CheckDlgButton(m_hWnd, control, checked ? BST_CHECKED : BST_UNCHECKED);
}

// ---- account ----

const wchar_t CUvoAccountPage::kPlaceholder[] = L"**************";

CUvoAccountPage::CUvoAccountPage(CUvoAccount* account) : CUvoPage(account, 49, IDD_UVO_OPT_ACCOUNT, 73) {}

int CUvoAccountPage::NormalizeAccountName(const CZavString& typed, CZavString& result)
{
    const unsigned short* units = typed.Data();
    int n = typed.GetLength();
    for (int i = 0; i < n; ++i)
        if (units[i] == '@')
        {
            result = typed;
            return 1;
        }
    CZavArray<wchar_t> digits(n + 1);
    for (int i = 0; i < n; ++i)
        if (units[i] >= '0' && units[i] <= '9')
            digits.Add(static_cast<wchar_t>(units[i]));
    if (digits.GetCount() == 0)
    {
        result = CZavString();
        return -1;
    }
    result = CZavString(&digits[0], digits.GetCount());
    return 0;
}

namespace
{
bool HasDigest(const uint8_t digest[16])
{
    for (int i = 0; i < 16; ++i)
        if (digest[i])
            return true;
    return false;
}
} // namespace

int CUvoAccountPage::DoDataExchange(int save)
{
    if (!m_pAccount)
        return 1;
    CUvoAccountSettings& settings = m_pAccount->m_settings;
    if (!save)
    {
        SetLabel(1071, 50);
        SetLabel(1101, 51);
        SetLabel(1102, 52);
        SendDlgItemMessageW(m_hWnd, 1015, EM_LIMITTEXT, 255, 0);
        SendDlgItemMessageW(m_hWnd, 1016, EM_LIMITTEXT, 14, 0);
        SetText(1015, settings.m_accountName);
        bool saved = HasDigest(settings.m_passwordDigest);
        SetChecked(1018, saved);
        // A saved password exists only as its digest: the field shows a placeholder, and
        // showing it would show nothing of the password.
        SetText(1016, saved ? CZavString(kPlaceholder) : CZavString());
        SetChecked(1017, !saved && s_bShowPassword);
        EnableWindow(GetDlgItem(1017), saved ? FALSE : TRUE);
        SendDlgItemMessageW(m_hWnd, 1016, EM_SETPASSWORDCHAR, !saved && s_bShowPassword ? 0 : '*', 0);
        return 1;
    }
    CZavString name;
    if (NormalizeAccountName(Text(1015, 255), name) < 0)
    {
        SetFocus(GetDlgItem(1015));
        return 0;
    }
    SetText(1015, name);
    bool changed = !(name == settings.m_accountName);
    settings.m_accountName = name;
    s_bShowPassword = IsChecked(1017);
    if (IsChecked(1018))
    {
        CZavString typed = Text(1016, 14);
        // An empty field saves no password: a digest of nothing would pass for one.
        if (typed.GetLength() == 0)
            memset(settings.m_passwordDigest, 0, sizeof settings.m_passwordDigest);
        else if (!(typed == CZavString(kPlaceholder)))
        {
            CZavString head(typed.Data(), typed.GetLength() < kPasswordChars ? typed.GetLength() : kPasswordChars);
            char bytes[kPasswordChars * 2 + 1] = {};
            int n = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(head.Data()), head.GetLength(),
                                        bytes, sizeof bytes - 1, nullptr, nullptr);
            CMD5::Hash(bytes, static_cast<unsigned int>(n > 0 ? n : 0), settings.m_passwordDigest);
            SecureZeroMemory(bytes, sizeof bytes);
        }
    }
    else
        memset(settings.m_passwordDigest, 0, sizeof settings.m_passwordDigest);
    if (changed)
        m_pAccount->PostAccountChanged();
    return 1;
}

void CUvoAccountPage::OnCommand(int code, int id, HWND control)
{
    if (id == 1017 && code == BN_CLICKED)
    {
        HWND field = GetDlgItem(1016);
        HWND had = GetFocus();
        SendMessageW(field, EM_SETPASSWORDCHAR, IsChecked(1017) ? 0 : '*', 0);
        // The edit shows its new characters once it has been focused again.
        SetFocus(field);
        InvalidateRect(field, nullptr, TRUE);
        SetFocus(had ? had : control);
        return;
    }
    if (id == 1016 && code == EN_CHANGE)
    {
        if (GetWindowTextLengthW(GetDlgItem(1016)) == 0)
            EnableWindow(GetDlgItem(1017), TRUE);
        return;
    }
    CUvoPage::OnCommand(code, id, control);
}

// ---- connection ----

CUvoConnectionPage::CUvoConnectionPage(CUvoAccount* account) : CUvoPage(account, 53, IDD_UVO_OPT_CONNECTION, 74) {}

namespace
{
const struct
{
    int check, label, textId;
} kConnectionFlags[] = {{1057, 1106, 56}, {1052, 1103, 57}, {1053, 1104, 58}, {1056, 1105, 59}};
} // namespace

void CUvoConnectionPage::EnableHostAndPort()
{
    BOOL enable = IsChecked(1057) ? FALSE : TRUE;
    EnableWindow(GetDlgItem(1001), enable);
    EnableWindow(GetDlgItem(1002), enable);
}

int CUvoConnectionPage::DoDataExchange(int save)
{
    if (!m_pAccount)
        return 1;
    CUvoAccount& a = *m_pAccount;
    if (!save)
    {
        SetLabel(1054, 54);
        SetLabel(1055, 55);
        for (const auto& f : kConnectionFlags)
            SetLabel(f.label, f.textId);
        HWND hosts = GetDlgItem(1001);
        SendMessageW(hosts, CB_RESETCONTENT, 0, 0);
        SendMessageW(hosts, CB_LIMITTEXT, 255, 0);
        for (int i = 0; i < a.m_loginServers.GetCount(); ++i)
            SendMessageW(hosts, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(reinterpret_cast<const wchar_t*>(a.m_loginServers[i].Data())));
        SetText(1001, a.GetServerName());
        SetText(1002, CZavString(static_cast<int>(a.GetServerPort())));
        SetChecked(1057, a.GetMoveServers() != 0);
        SetChecked(1052, a.GetKeepAlive() != 0);
        SetChecked(1053, a.GetLoadCl() != 0);
        SetChecked(1056, a.GetAutoSwitchPrivacyStatus() != 0);
        EnableHostAndPort();
        return 1;
    }
    CZavString host = Text(1001, 255);
    CZavString portText = Text(1002, 10);
    unsigned int port = portText.Uint();
    // The port must be all digits and fit the wire's 16 bits.
    bool digits = portText.GetLength() > 0;
    for (int i = 0; i < portText.GetLength(); ++i)
        digits = digits && portText.Data()[i] >= '0' && portText.Data()[i] <= '9';
    if (host.GetLength() == 0 || !digits || port == 0 || port > 0xFFFF)
    {
        SetFocus(GetDlgItem(host.GetLength() == 0 ? 1001 : 1002));
        return 0;
    }
    a.SetServerName(host);
    a.SetServerPort(static_cast<uint16_t>(port));
    a.SetMoveServers(IsChecked(1057) ? 1 : 0);
    a.SetKeepAlive(IsChecked(1052) ? 1 : 0);
    a.SetLoadCl(IsChecked(1053) ? 1 : 0);
    a.SetAutoSwitchPrivacyStatus(IsChecked(1056) ? 1 : 0);
    return 1;
}

void CUvoConnectionPage::OnCommand(int code, int id, HWND control)
{
    if (id == 1057 && code == BN_CLICKED)
    {
        EnableHostAndPort();
        return;
    }
    CUvoPage::OnCommand(code, id, control);
}

// ---- additional ----

CUvoAdditionalPage::CUvoAdditionalPage(CUvoAccount* account) : CUvoPage(account, 60, IDD_UVO_OPT_ADDITIONAL, 75) {}

namespace
{
const struct
{
    int check, label, textId;
    uint8_t CUvoAccountSettings::*flag;
    unsigned int refresh;
} kDisplayFlags[] = {
    {1134, 1133, 61, &CUvoAccountSettings::m_showStandardIcon, CUvoAccount::kRefreshOwnClientIcons},
    {1135, 1136, 62, &CUvoAccountSettings::m_showXStatus, CUvoAccount::kRefreshStatusButtons},
    {1137, 1138, 63, &CUvoAccountSettings::m_showPrivacyStatus, CUvoAccount::kRefreshStatusButtons},
    {1139, 1140, 64, &CUvoAccountSettings::m_showClientIcons, CUvoAccount::kRefreshContactIcons},
    {1141, 1142, 65, &CUvoAccountSettings::m_typingNotification, CUvoAccount::kRefreshCapabilities},
};
} // namespace

int CUvoAdditionalPage::DoDataExchange(int save)
{
    if (!m_pAccount)
        return 1;
    CUvoAccountSettings& settings = m_pAccount->m_settings;
    if (!save)
    {
        for (const auto& f : kDisplayFlags)
        {
            SetLabel(f.label, f.textId);
            SetChecked(f.check, settings.*f.flag != 0);
        }
        return 1;
    }
    unsigned int refresh = 0;
    for (const auto& f : kDisplayFlags)
    {
        uint8_t value = IsChecked(f.check) ? 1 : 0;
        if (value != settings.*f.flag)
            refresh |= f.refresh;
        settings.*f.flag = value;
    }
    if (refresh)
        m_pAccount->PostDisplayRefresh(refresh);
    return 1;
}

void AddOptionsPages(CUvoAccount* account, CZavArray<ZavTabDlg::IPan*>& pages)
{
    if (CUvoPage* page = new (std::nothrow) CUvoAccountPage(account))
        pages.Add(page);
    if (CUvoPage* page = new (std::nothrow) CUvoConnectionPage(account))
        pages.Add(page);
    if (CUvoPage* page = new (std::nothrow) CUvoAdditionalPage(account))
        pages.Add(page);
}
