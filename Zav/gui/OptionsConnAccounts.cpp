// The options dialog's Connection and Accounts pages.
#include "OptionsConnAccounts.h"
#include "CoreServices.h"
#include "HIDPI.h"
#include "NetManager.h"
#include "OptionsEditorsList.h"
#include "OptionsEditorsRes.h"
#include "PopupMenu.h"
#include "ProgramTexts.h"
#include "ProtocolsManager.h"
#include "SkinControls.h"
#include "SkinIcons.h"
#include "TabbedDlg.h"
#include <commctrl.h>
#include <stdio.h>
#include <wchar.h>

namespace
{
const int kTextConnection = 54, kTextAccounts = 53;
const int kImageConnection = 55, kImageAccounts = 54;
const int kTextProxyType = 105, kTextServer = 106, kTextPort = 107, kTextAuth = 108, kTextUser = 109,
          kTextPassword = 110;
const int kTextAdd = 111, kTextSettings = 112, kTextEnable = 113, kTextDelete = 115, kTextEmptyName = 116;
// Fixed protocol names, not translated.
const wchar_t* const kProxyTypes[] = {L"NONE", L"HTTP(S)", L"SOCKS 4", L"SOCKS 5"};
const int kTextChars = 255;
const int kFirstProtocolCommand = 1000, kLastProtocolCommand = 1099;
const int kMenuPlacementAbove = 2;

bool IsChecked(HWND dialog, int id)
{
    return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Enable(HWND dialog, int id, bool on)
{
    if (HWND item = GetDlgItem(dialog, id))
        EnableWindow(item, on ? TRUE : FALSE);
}

CZavString ItemText(HWND dialog, int id)
{
    wchar_t text[kTextChars + 1] = {};
    GetDlgItemTextW(dialog, id, text, kTextChars + 1);
    return CZavString(text);
}

template <class T>
CZavArray<int> OneIcon(T image)
{
    CZavArray<int> icons(1);
    icons.Add(image);
    return icons;
}
} // namespace

// ---- CConnectionOptionsPage ----

CConnectionOptionsPage::CConnectionOptionsPage(COptionsDlg* dialog)
    : COptionsPage(dialog, kTextConnection, kImageConnection, IDD_OE_CONNECTION)
{
}

CConnectionOptionsPage::~CConnectionOptionsPage() {}

CZavString CConnectionOptionsPage::GetTitle()
{
    return ProgramText(kTextConnection);
}

CZavArray<int> CConnectionOptionsPage::GetIcons()
{
    return OneIcon(kImageConnection);
}

ZavTabDlg::TDialogInfo CConnectionOptionsPage::GetDialog()
{
    ZavTabDlg::TDialogInfo info = {GetProgramInstance(), IDD_OE_CONNECTION};
    return info;
}

void CConnectionOptionsPage::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    SetItemText(m_hWnd, IDC_OE_PROXYTYPE_LABEL, kTextProxyType);
    SetItemText(m_hWnd, IDC_OE_SERVER_LABEL, kTextServer);
    SetItemText(m_hWnd, IDC_OE_PORT_LABEL, kTextPort);
    SetItemText(m_hWnd, IDC_OE_AUTH, kTextAuth);
    SetItemText(m_hWnd, IDC_OE_USER_LABEL, kTextUser);
    SetItemText(m_hWnd, IDC_OE_PASSWORD_LABEL, kTextPassword);
    HWND types = GetDlgItem(IDC_OE_PROXYTYPE);
    SendMessageW(types, CB_RESETCONTENT, 0, 0);
    for (const wchar_t* type : kProxyTypes)
        SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type));
    SendDlgItemMessageW(m_hWnd, IDC_OE_SERVER, EM_LIMITTEXT, kTextChars, 0);
    SendDlgItemMessageW(m_hWnd, IDC_OE_PORT, EM_LIMITTEXT, 10, 0);
    SendDlgItemMessageW(m_hWnd, IDC_OE_USER, EM_LIMITTEXT, kTextChars, 0);
    SendDlgItemMessageW(m_hWnd, IDC_OE_PASSWORD, EM_LIMITTEXT, kTextChars, 0);
}

int CConnectionOptionsPage::DoDataExchange(int save)
{
    if (save)
    {
        if (g_pNetworkManager)
            g_pNetworkManager->SetDefaultSettings(ReadControls());
        return 1;
    }
    CConnectionSettings defaults;
    if (g_pNetworkManager)
        defaults = g_pNetworkManager->GetDefaultSettings();
    unsigned int type = defaults.m_nProxyType <= CConnectionSettings::PROXY_SOCKS5 ? defaults.m_nProxyType : 0;
    SendDlgItemMessageW(m_hWnd, IDC_OE_PROXYTYPE, CB_SETCURSEL, type, 0);
    SetDlgItemTextW(m_hWnd, IDC_OE_SERVER, defaults.m_sProxyHost.c_str());
    wchar_t port[16];
    swprintf(port, 16, L"%u", defaults.m_nProxyPort);
    SetDlgItemTextW(m_hWnd, IDC_OE_PORT, port);
    SendDlgItemMessageW(m_hWnd, IDC_OE_AUTH, BM_SETCHECK, defaults.m_bProxyAuth ? BST_CHECKED : BST_UNCHECKED, 0);
    SetDlgItemTextW(m_hWnd, IDC_OE_USER, defaults.m_sProxyLogin.c_str());
    // A password field: its characters are never shown.
    SetDlgItemTextW(m_hWnd, IDC_OE_PASSWORD, defaults.m_sProxyPassword.c_str());
    ApplyEnabling();
    return 1;
}

CConnectionSettings CConnectionOptionsPage::ReadControls() const
{
    CConnectionSettings settings;
    settings.m_sNetworkName = CZavString(L"");
    settings.m_sHost = CZavString(L"");
    settings.m_nPort = 0;
    settings.m_nSecure = 0;
    LRESULT type = SendDlgItemMessageW(m_hWnd, IDC_OE_PROXYTYPE, CB_GETCURSEL, 0, 0);
    settings.m_nProxyType = type >= 0 && type <= 3 ? static_cast<unsigned int>(type) : 0;
    settings.m_sProxyHost = ItemText(m_hWnd, IDC_OE_SERVER);
    CZavString port = ItemText(m_hWnd, IDC_OE_PORT);
    settings.m_nProxyPort = static_cast<unsigned int>(wcstoul(port.c_str(), nullptr, 10));
    settings.m_nProxyAuthSlot = 0;
    settings.m_bProxyAuth = ::IsChecked(m_hWnd, IDC_OE_AUTH);
    settings.m_sProxyLogin = ItemText(m_hWnd, IDC_OE_USER);
    settings.m_sProxyPassword = ItemText(m_hWnd, IDC_OE_PASSWORD);
    return settings;
}

void CConnectionOptionsPage::ApplyEnabling()
{
    bool proxy = SendDlgItemMessageW(m_hWnd, IDC_OE_PROXYTYPE, CB_GETCURSEL, 0, 0) > 0;
    bool auth = proxy && ::IsChecked(m_hWnd, IDC_OE_AUTH);
    const int proxyItems[] = {IDC_OE_SERVER_LABEL, IDC_OE_SERVER, IDC_OE_PORT_LABEL, IDC_OE_PORT, IDC_OE_AUTH};
    for (int id : proxyItems)
        ::Enable(m_hWnd, id, proxy);
    const int authItems[] = {IDC_OE_USER_LABEL, IDC_OE_USER, IDC_OE_PASSWORD_LABEL, IDC_OE_PASSWORD};
    for (int id : authItems)
        ::Enable(m_hWnd, id, auth);
}

void CConnectionOptionsPage::OnCommand(int code, int id, HWND control)
{
    if ((id == IDC_OE_PROXYTYPE && (code == CBN_SELCHANGE || code == CBN_SELENDOK)) ||
        (id == IDC_OE_AUTH && code == BN_CLICKED))
    {
        ApplyEnabling();
        return;
    }
    COptionsPage::OnCommand(code, id, control);
}

HBRUSH CConnectionOptionsPage::GetBkBrush()
{
    return GetDialogBkBrush();
}

COLORREF CConnectionOptionsPage::GetTextColor()
{
    return GetDialogTextColor();
}

// ---- CAccountsOptionsPage ----

CAccountsOptionsPage::CAccountsOptionsPage(COptionsDlg* dialog)
    : COptionsPage(dialog, kTextAccounts, kImageAccounts, IDD_OE_ACCOUNTS), m_deleted(10)
{
}

CAccountsOptionsPage::~CAccountsOptionsPage() {}

CZavString CAccountsOptionsPage::GetTitle()
{
    return ProgramText(kTextAccounts);
}

CZavArray<int> CAccountsOptionsPage::GetIcons()
{
    return OneIcon(kImageAccounts);
}

ZavTabDlg::TDialogInfo CAccountsOptionsPage::GetDialog()
{
    ZavTabDlg::TDialogInfo info = {GetProgramInstance(), IDD_OE_ACCOUNTS};
    return info;
}

void CAccountsOptionsPage::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    SetItemText(m_hWnd, IDC_OE_ADD, kTextAdd);
    SetItemText(m_hWnd, IDC_OE_SETTINGS, kTextSettings);
    SetItemText(m_hWnd, IDC_OE_DELETE, kTextDelete);
    SetItemText(m_hWnd, IDC_OE_ENABLE, kTextEnable);
    HWND list = GetDlgItem(IDC_OE_ACCOUNTS);
    RemeasureEditorList(list);
    Layout();
}

int CAccountsOptionsPage::DoDataExchange(int save)
{
    if (save)
    {
        ApplyPending();
        return 1;
    }
    FillList();
    return 1;
}

void CAccountsOptionsPage::FillList()
{
    m_deleted.RemoveAll();
    HWND list = GetDlgItem(IDC_OE_ACCOUNTS);
    PrepareEditorList(list, 0);
    unsigned int count = g_pProtocolsManager ? g_pProtocolsManager->GetAccountCount() : 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        if (InsertRow(static_cast<int>(i), g_pProtocolsManager->GetAccountId(i)) < 0)
            break;
    }
    if (GetRowCount() > 0)
        SelectRow(0);
    ListViewApplySkin(list);
    SetFocus(list);
}

void CAccountsOptionsPage::ApplyPending()
{
    if (!g_pProtocolsManager)
        return;
    for (int i = 0; i < m_deleted.GetCount(); ++i)
        g_pProtocolsManager->DeleteAccount(m_deleted[i]);
    m_deleted.RemoveAll();
    int rows = GetRowCount();
    for (int row = 0; row < rows; ++row)
    {
        unsigned int id = GetRowAccount(row);
        if (id && g_pProtocolsManager->GetAccountId(static_cast<unsigned int>(row)) != id)
            g_pProtocolsManager->MoveAccount(id, static_cast<unsigned int>(row));
    }
}

int CAccountsOptionsPage::InsertRow(int index, unsigned int accountId)
{
    return InsertEditorListRow(GetDlgItem(IDC_OE_ACCOUNTS), index, CZavString(L""), static_cast<LPARAM>(accountId));
}

void CAccountsOptionsPage::SelectRow(int row)
{
    SelectEditorListRow(GetDlgItem(IDC_OE_ACCOUNTS), row);
}

int CAccountsOptionsPage::GetSelectedRow() const
{
    return EditorListSelection(GetDlgItem(IDC_OE_ACCOUNTS));
}

int CAccountsOptionsPage::GetRowCount() const
{
    return static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_OE_ACCOUNTS, LVM_GETITEMCOUNT, 0, 0));
}

unsigned int CAccountsOptionsPage::GetRowAccount(int row) const
{
    return static_cast<unsigned int>(EditorListRowValue(GetDlgItem(IDC_OE_ACCOUNTS), row));
}

void CAccountsOptionsPage::AddAccount()
{
    unsigned int count = g_pProtocolsManager ? g_pProtocolsManager->GetProtocolCount() : 0;
    if (!count)
        return;
    CPopupMenu menu;
    for (unsigned int i = 0; i < count && i <= kLastProtocolCommand - kFirstProtocolCommand; ++i)
    {
        Protocols::ProtocolEntry entry = g_pProtocolsManager->GetProtocolByIndex(i);
        int icon = entry.m_nIconImage == Protocols::ProtocolEntry::NO_IMAGE ? -1 : static_cast<int>(entry.m_nIconImage);
        menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, icon, entry.m_sDisplayName,
                                    kFirstProtocolCommand + static_cast<int>(i), nullptr, nullptr, false));
    }
    RECT bounds, button;
    GetWindowRect(m_hWnd, &bounds);
    GetWindowRect(GetDlgItem(IDC_OE_ADD), &button);
    POINT anchor = {button.left, button.top};
    PopupMenuChoice choice = ShowPopupMenu(menu, bounds, anchor, kMenuPlacementAbove, m_hWnd, false, false);
    if (choice.commandId >= kFirstProtocolCommand && choice.commandId <= kLastProtocolCommand)
        AddAccountOfProtocol(static_cast<unsigned int>(choice.commandId - kFirstProtocolCommand));
}

bool CAccountsOptionsPage::AddAccountOfProtocol(unsigned int protocolIndex)
{
    if (!g_pProtocolsManager || protocolIndex >= g_pProtocolsManager->GetProtocolCount())
        return false;
    Protocols::ProtocolEntry entry = g_pProtocolsManager->GetProtocolByIndex(protocolIndex);
    unsigned int id = g_pProtocolsManager->CreateAccount(entry.m_guid);
    if (!id)
        return false;
    int row = InsertRow(GetRowCount(), id);
    if (row < 0)
        return true;
    SelectRow(row);
    RunAccountSettingsDlg(m_hWnd, id);
    // The settings may have given the account its name.
    SendDlgItemMessageW(m_hWnd, IDC_OE_ACCOUNTS, LVM_REDRAWITEMS, row, row);
    return true;
}

void CAccountsOptionsPage::OpenSettings()
{
    int row = GetSelectedRow();
    if (row < 0)
        return;
    unsigned int id = GetRowAccount(row);
    if (!id)
        return;
    RunAccountSettingsDlg(m_hWnd, id);
    SendDlgItemMessageW(m_hWnd, IDC_OE_ACCOUNTS, LVM_REDRAWITEMS, row, row);
}

void CAccountsOptionsPage::DeleteSelected()
{
    int row = GetSelectedRow();
    if (row < 0)
        return;
    unsigned int id = GetRowAccount(row);
    // The account's settings and contact list go with it: the user says so first.
    CZavString name = g_pProtocolsManager && id ? g_pProtocolsManager->GetAccountName(id, false) : CZavString(L"");
    CZavString question = CZavString(L"Delete the account \"") + name +
                          CZavString(L"\" with its settings and contact list?");
    if (MessageBoxW(m_hWnd, question.c_str(), ProgramText(kTextDelete).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    HWND list = GetDlgItem(IDC_OE_ACCOUNTS);
    SendMessageW(list, LVM_DELETEITEM, row, 0);
    if (GetRowCount() > 0)
        SelectRow(row > 0 ? row - 1 : 0);
    if (id)
        m_deleted.Add(id);
}

void CAccountsOptionsPage::MoveSelected(int step)
{
    int row = GetSelectedRow();
    int target = row + step;
    if (row < 0 || target < 0 || target >= GetRowCount())
        return;
    unsigned int id = GetRowAccount(row);
    HWND list = GetDlgItem(IDC_OE_ACCOUNTS);
    SendMessageW(list, LVM_DELETEITEM, row, 0);
    int inserted = InsertRow(target, id);
    SelectRow(inserted);
}

void CAccountsOptionsPage::OnCommand(int code, int id, HWND control)
{
    if (code == BN_CLICKED)
    {
        switch (id)
        {
        case IDC_OE_ADD:
            AddAccount();
            return;
        case IDC_OE_SETTINGS:
            OpenSettings();
            return;
        case IDC_OE_DELETE:
            DeleteSelected();
            return;
        case IDC_OE_UP:
            MoveSelected(-1);
            return;
        case IDC_OE_DOWN:
            MoveSelected(1);
            return;
        default:
            break;
        }
    }
    COptionsPage::OnCommand(code, id, control);
}

void CAccountsOptionsPage::OnNotify(HWND from, int id, int code, NMHDR* /*header*/)
{
    if (id == IDC_OE_ACCOUNTS && from == GetDlgItem(IDC_OE_ACCOUNTS) && code == static_cast<int>(LVN_ITEMACTIVATE))
        OpenSettings();
}

void CAccountsOptionsPage::OnMeasureItem(int id, MEASUREITEMSTRUCT* item)
{
    if (id == IDC_OE_ACCOUNTS)
        item->itemHeight = EditorListRowHeight(GetDlgItem(IDC_OE_ACCOUNTS));
}

void CAccountsOptionsPage::OnDrawItem(int id, DRAWITEMSTRUCT* item)
{
    if (id != IDC_OE_ACCOUNTS)
        return;
    DrawEditorRowBackground(item);
    unsigned int account = static_cast<unsigned int>(item->itemData);
    int size = HIDPI_ScaleX(16), sizeY = HIDPI_ScaleY(16);
    int left = item->rcItem.left;
    int top = item->rcItem.top + (item->rcItem.bottom - item->rcItem.top - sizeY) / 2;
    CZavString name;
    if (g_pProtocolsManager && account)
    {
        Protocols::ProtocolEntry entry = g_pProtocolsManager->GetAccountProtocol(account);
        CSkinIcons* icons = CSkinIcons::GetCurrent();
        if (icons && entry.m_nIconImage != Protocols::ProtocolEntry::NO_IMAGE)
            icons->DrawImage(static_cast<int>(entry.m_nIconImage), item->hDC, left, top, left + size, top + sizeY, true,
                             static_cast<signed char>(-1));
        name = g_pProtocolsManager->GetAccountName(account, false);
    }
    CZavString text = name.GetLength() ? CZavString(L" ") + name : ProgramText(kTextEmptyName);
    DrawEditorRowText(item, left + size + HIDPI_ScaleX(2), text);
}

void CAccountsOptionsPage::Layout()
{
    HWND list = GetDlgItem(IDC_OE_ACCOUNTS);
    if (list)
        FitEditorListColumn(list, 0);
}

void CAccountsOptionsPage::OnWindowPosChanged(WINDOWPOS* pos)
{
    COptionsPage::OnWindowPosChanged(pos);
    if (pos && !(pos->flags & SWP_NOSIZE))
        Layout();
}

HBRUSH CAccountsOptionsPage::GetBkBrush()
{
    return GetDialogBkBrush();
}

COLORREF CAccountsOptionsPage::GetTextColor()
{
    return GetDialogTextColor();
}
