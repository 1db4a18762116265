// The account and expert options pages.
#include "XmppOptionsPages.h"
#include "XmppPagesRes.h"
#include "XmppAccount.h"
#include "CoreServices.h"
#include "ServiceGuids.h"
#include "BusNames.h"
#include <windows.h>
#include <string>

namespace
{
// Moves the account and expert settings between CXmppAccount and the two option dialogs. Each
// page's DoDataExchange loads the controls or stores them, and OnCommand keeps dependent controls
// in step between the two. The account page shows this mask in place of a stored password and
// tracks real edits with m_bPasswordEdited, so that the mask itself is not saved. The pages meet
// in the port: the SSL box also changes the expert page's field, and without manual settings the
// expert page copies the account's server and port, so the account page has to store its values
// first.
const wchar_t kMask[] = L"**************";

HINSTANCE Module()
{
    return g_hPluginModule ? static_cast<HINSTANCE>(g_hPluginModule) : GetModuleHandleW(nullptr);
}

void SetText(HWND dialog, int id, const CZavString& text)
{
    // A string without data gives a null pointer, for which an empty text is shown.
    SetDlgItemTextW(dialog, id, reinterpret_cast<const wchar_t*>(text.Data() ? text.Data() : reinterpret_cast<const unsigned short*>(L"")));
}

void Caption(HWND dialog, int id, int textId)
{
    SetText(dialog, id, XmppText(textId));
}

// The whole text of a field, however long.
CZavString FieldText(HWND dialog, int id, int limit = -1)
{
    HWND field = GetDlgItem(dialog, id);
    int n = GetWindowTextLengthW(field);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(field, &text[0], n + 1);
    text.resize(static_cast<size_t>(n));
    if (limit >= 0 && n > limit)
        text.resize(static_cast<size_t>(limit));
    return CZavString(text.c_str());
}

// Leaves value untouched and returns false when the field is empty, not a number or too large; a
// minus sign also fails, as the field is read unsigned.
bool FieldNumber(HWND dialog, int id, unsigned int& value)
{
    BOOL ok = FALSE;
    UINT v = GetDlgItemInt(dialog, id, &ok, FALSE);
    if (!ok)
        return false;
    value = v;
    return true;
}

bool Ticked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void Tick(HWND dialog, int id, bool on)
{
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

void Enable(HWND dialog, std::initializer_list<int> ids, bool on)
{
    for (int id : ids)
        EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

Services::CCoreService* Core(CXmppAccount* account)
{
    return static_cast<Services::CCoreService*>(account->GetBus()->GetService(GUID_CoreService));
}

CZavArray<int> OneIcon(int image)
{
    CZavArray<int> icons(1);
    // A negative image number means there is no image, and the list stays empty.
    if (image >= 0)
        icons.Add(image);
    return icons;
}
}

// Returns a reference, so callers both read and assign it. The one flag is shared by the account
// pages of all accounts, starts as false and lasts as long as the module is loaded.
bool& XmppShowPassword()
{
    static bool s_show = false;
    return s_show;
}

// ---- account page

CZavString CXmppAccountPage::GetTitle()
{
    return XmppText(15);
}

CZavArray<int> CXmppAccountPage::GetIcons()
{
    // Offset 16 is the protocol image within a block of 18: a block starting at 18 gives image 34.
    // The expert page uses offset 17, the last of the block.
    return OneIcon(CXmppAccount::Image(kXmppKinds[m_pAccount->GetKind()].imageBlock + 16));
}

ZavTabDlg::TDialogInfo CXmppAccountPage::GetDialog()
{
    ZavTabDlg::TDialogInfo info = {Module(), IDD_XMPP_ACCOUNT_PAGE};
    return info;
}

HBRUSH CXmppAccountPage::GetBkBrush()
{
    Services::CCoreService* core = Core(m_pAccount);
    return core ? core->GetBkBrush() : UI::CZavWMUI_SettingsPan::GetBkBrush();
}

COLORREF CXmppAccountPage::GetTextColor()
{
    Services::CCoreService* core = Core(m_pAccount);
    return core ? static_cast<COLORREF>(core->GetTextColor()) : UI::CZavWMUI_SettingsPan::GetTextColor();
}

int CXmppAccountPage::DoDataExchange(int save)
{
    HWND d = m_hWnd;
    if (!save)
    {
        // Setting the password text below raises EN_CHANGE, which OnCommand would take for an edit
        // by the user; the flag holds that off until loading is done.
        m_bLoading = true;
        const int captions[][2] = {{IDC_XMPP_LABEL_ACCOUNT, 15}, {IDC_XMPP_LABEL_PASSWORD, 16},
                                   {IDC_XMPP_LABEL_SHOW, 17},    {IDC_XMPP_LABEL_SAVE, 18},
                                   {IDC_XMPP_LABEL_RESOURCE, 19}, {IDC_XMPP_LABEL_SERVER, 20},
                                   {IDC_XMPP_LABEL_PORT, 21},    {IDC_XMPP_LABEL_SSL, 22}};
        for (auto& c : captions)
            Caption(d, c[0], c[1]);
        SetText(d, IDC_XMPP_NAME, m_pAccount->GetAccountNameSetting());
        if (m_pAccount->GetPassword().GetLength() == 0)
        {
            Tick(d, IDC_XMPP_SAVE, false);
            SetDlgItemTextW(d, IDC_XMPP_PASSWORD, L"");
            // With nothing stored, whatever appears in the field is newly typed, so it may be
            // shown in plain text.
            Enable(d, {IDC_XMPP_SHOW}, true);
            Tick(d, IDC_XMPP_SHOW, XmppShowPassword());
            SendDlgItemMessageW(d, IDC_XMPP_PASSWORD, EM_SETPASSWORDCHAR, XmppShowPassword() ? 0 : L'*', 0);
        }
        else
        {
            // The stored password is never shown: a mask stands for it.
            Tick(d, IDC_XMPP_SAVE, true);
            SendDlgItemMessageW(d, IDC_XMPP_PASSWORD, EM_SETPASSWORDCHAR, L'*', 0);
            SetDlgItemTextW(d, IDC_XMPP_PASSWORD, kMask);
            Enable(d, {IDC_XMPP_SHOW}, false);
        }
        SetText(d, IDC_XMPP_RESOURCE, m_pAccount->GetResource());
        SetText(d, IDC_XMPP_SERVER, m_pAccount->GetServer());
        SetDlgItemInt(d, IDC_XMPP_PORT, m_pAccount->GetPort(), FALSE);
        Tick(d, IDC_XMPP_SSL, m_pAccount->GetSsl());
        // Must follow the password branches, because one of them enables the Show box. While the
        // state is not 0 the settings can be read but not changed.
        if (m_pAccount->GetState() != 0)
            Enable(d, {IDC_XMPP_NAME, IDC_XMPP_PASSWORD, IDC_XMPP_SHOW, IDC_XMPP_SAVE, IDC_XMPP_LABEL_SHOW,
                       IDC_XMPP_LABEL_SAVE, IDC_XMPP_RESOURCE, IDC_XMPP_SERVER, IDC_XMPP_PORT, IDC_XMPP_SSL},
                   false);
        m_bPasswordEdited = false;
        m_bLoading = false;
        return 1;
    }
    // The old name, like the old server below, is read before its setter runs; the comparison at
    // the end needs both.
    CZavString oldName = m_pAccount->GetAccountNameSetting();
    CZavString name = FieldText(d, IDC_XMPP_NAME, 255);
    m_pAccount->SetAccountNameSetting(name);
    XmppShowPassword() = Ticked(d, IDC_XMPP_SHOW);
    // An unticked Save box clears the stored password. When it is ticked, only an edited field is
    // stored; otherwise the field may still hold the mask, and the stored password stays.
    if (!Ticked(d, IDC_XMPP_SAVE))
        m_pAccount->SetPassword(CZavString());
    else if (m_bPasswordEdited)
        m_pAccount->SetPassword(FieldText(d, IDC_XMPP_PASSWORD));
    m_pAccount->SetResource(FieldText(d, IDC_XMPP_RESOURCE));
    CZavString oldServer = m_pAccount->GetServer();
    CZavString server = FieldText(d, IDC_XMPP_SERVER);
    m_pAccount->SetServer(server);
    unsigned int port = 0;
    // An unreadable port keeps the previous setting.
    if (FieldNumber(d, IDC_XMPP_PORT, port))
        m_pAccount->SetPort(port);
    m_pAccount->SetSsl(Ticked(d, IDC_XMPP_SSL));
    m_bPasswordEdited = false;
    // Posted after all setters have run, and only for a changed name or server; a new port,
    // resource or password alone does not raise it.
    if (name != oldName || server != oldServer)
        m_pAccount->PostAccountChanged();
    return 1;
}

void CXmppAccountPage::OnCommand(int code, int id, HWND control)
{
    HWND d = m_hWnd;
    if (id == IDC_XMPP_SHOW && code == BN_CLICKED)
    {
        // A password character of 0 shows the text as typed. The edit control does not repaint by
        // itself after this message, hence the InvalidateRect.
        SendDlgItemMessageW(d, IDC_XMPP_PASSWORD, EM_SETPASSWORDCHAR, Ticked(d, IDC_XMPP_SHOW) ? 0 : L'*', 0);
        InvalidateRect(::GetDlgItem(d, IDC_XMPP_PASSWORD), nullptr, TRUE);
        SetFocus(::GetDlgItem(d, IDC_XMPP_PASSWORD));
    }
    else if (id == IDC_XMPP_PASSWORD && code == EN_CHANGE && !m_bLoading)
    {
        m_bPasswordEdited = true;
        // Once the field is empty the mask is gone, so Show becomes available for the text typed
        // next.
        if (GetWindowTextLengthW(::GetDlgItem(d, IDC_XMPP_PASSWORD)) == 0)
            Enable(d, {IDC_XMPP_SHOW}, true);
    }
    else if (id == IDC_XMPP_SSL && code == BN_CLICKED)
    {
        // 5223 is the customary XMPP port for direct SSL and 5222 the plain one. A click replaces
        // any port typed before; loading does not, because CheckDlgButton sends no BN_CLICKED.
        unsigned int port = Ticked(d, IDC_XMPP_SSL) ? 5223 : 5222;
        SetDlgItemInt(d, IDC_XMPP_PORT, port, FALSE);
        if (m_pExpert)
            m_pExpert->SetPort(port);
    }
    else
        UI::CZavWMUI_SettingsPan::OnCommand(code, id, control);
}

// ---- expert page

CZavString CXmppExpertPage::GetTitle()
{
    return XmppText(23);
}

CZavArray<int> CXmppExpertPage::GetIcons()
{
    return OneIcon(CXmppAccount::Image(kXmppKinds[m_pAccount->GetKind()].imageBlock + 17));
}

ZavTabDlg::TDialogInfo CXmppExpertPage::GetDialog()
{
    ZavTabDlg::TDialogInfo info = {Module(), IDD_XMPP_EXPERT_PAGE};
    return info;
}

HBRUSH CXmppExpertPage::GetBkBrush()
{
    Services::CCoreService* core = Core(m_pAccount);
    return core ? core->GetBkBrush() : UI::CZavWMUI_SettingsPan::GetBkBrush();
}

COLORREF CXmppExpertPage::GetTextColor()
{
    Services::CCoreService* core = Core(m_pAccount);
    return core ? static_cast<COLORREF>(core->GetTextColor()) : UI::CZavWMUI_SettingsPan::GetTextColor();
}

void CXmppExpertPage::SetPort(unsigned int port)
{
    // Changes only the visible field, not the setting. Without a window there is nothing to
    // update: the page loads the account's stored manual port when it opens.
    if (m_hWnd)
        SetDlgItemInt(m_hWnd, IDC_XMPP_PORT, port, FALSE);
}

int CXmppExpertPage::DoDataExchange(int save)
{
    HWND d = m_hWnd;
    if (!save)
    {
        Caption(d, IDC_XMPP_LABEL_MANUAL, 24);
        Caption(d, IDC_XMPP_LABEL_SERVER, 25);
        Caption(d, IDC_XMPP_LABEL_PORT, 26);
        Caption(d, IDC_XMPP_LABEL_COMPRESSION, 27);
        bool manual = m_pAccount->GetManualConnection();
        Tick(d, IDC_XMPP_MANUAL, manual);
        SetText(d, IDC_XMPP_SERVER, m_pAccount->GetManualServer());
        SetDlgItemInt(d, IDC_XMPP_PORT, m_pAccount->GetManualPort(), FALSE);
        Enable(d, {IDC_XMPP_SERVER, IDC_XMPP_PORT}, manual);
        Tick(d, IDC_XMPP_COMPRESSION, m_pAccount->GetCompression());
        // Comes after the line that enables the fields for manual mode, so that a state other than
        // 0 wins.
        if (m_pAccount->GetState() != 0)
            Enable(d, {IDC_XMPP_MANUAL, IDC_XMPP_SERVER, IDC_XMPP_PORT, IDC_XMPP_COMPRESSION}, false);
        return 1;
    }
    bool manual = Ticked(d, IDC_XMPP_MANUAL);
    m_pAccount->SetManualConnection(manual);
    if (manual)
    {
        // Cut to 255 characters, while the account page stores its server at full length.
        m_pAccount->SetManualServer(FieldText(d, IDC_XMPP_SERVER, 255));
        unsigned int port = 0;
        if (FieldNumber(d, IDC_XMPP_PORT, port))
            m_pAccount->SetManualPort(port);
    }
    else
    {
        // The connection always uses the manual keys: without manual settings they follow the account.
        m_pAccount->SetManualServer(m_pAccount->GetServer());
        // Copies the port the account holds at this moment; a later change there reaches the
        // manual key only when this page is saved again.
        m_pAccount->SetManualPort(m_pAccount->GetPort());
    }
    m_pAccount->SetCompression(Ticked(d, IDC_XMPP_COMPRESSION));
    return 1;
}

void CXmppExpertPage::OnCommand(int code, int id, HWND control)
{
    // Switches the two fields at once on a click; the stored mode changes only when the page is
    // saved.
    if (id == IDC_XMPP_MANUAL && code == BN_CLICKED)
        Enable(m_hWnd, {IDC_XMPP_SERVER, IDC_XMPP_PORT}, Ticked(m_hWnd, IDC_XMPP_MANUAL));
    else
        UI::CZavWMUI_SettingsPan::OnCommand(code, id, control);
}
