// The Uvo account's small dialogs and the menu commands that open them.
#include "UvoDialogs.h"
#include "UvoAccount.h"
#include "UvoDialogsRes.h"
#include "ContactListData.h"
#include "CoreServices.h"
#include "UvoTexts.h"

using namespace Services;

namespace
{

HINSTANCE PluginInstance()
{
    return static_cast<HINSTANCE>(g_hPluginModule);
}

void SetItemText(HWND dialog, int id, const CZavString& text)
{
    SetDlgItemTextW(dialog, id, reinterpret_cast<const wchar_t*>(text.Data()));
}

} // namespace

// ---- the shared frame ----

HBRUSH CUvoSoftKeyDlg::GetBkBrush()
{
    CServicesManager* bus = m_pAccount ? m_pAccount->GetBus() : nullptr;
    CCoreService* core = bus ? static_cast<CCoreService*>(bus->GetService(GUID_CoreService)) : nullptr;
    HBRUSH brush = core ? core->GetBkBrush() : nullptr;
    return brush ? brush : GetSysColorBrush(COLOR_WINDOW);
}

int CUvoSoftKeyDlg::GetSoftKeyCap(TSoftKey key, CZavString& caption)
{
    caption = GetUvoText(key == ESoftKeyLeft ? 157 : 158);
    return 1;
}

void CUvoSoftKeyDlg::OnSoftKey(TSoftKey key)
{
    if (key == ESoftKeyLeft)
    {
        if (OnOk())
            EndDialog(1);
    }
    else
        EndDialog(2);
}

void CUvoSoftKeyDlg::OnCommand(int code, int id, HWND control)
{
    if (id == IDOK && code == 0)
    {
        if (OnOk())
            EndDialog(1);
        return;
    }
    CZavWMUI_BigDlg::OnCommand(code, id, control);
}

CZavString CUvoSoftKeyDlg::ItemText(int id) const
{
    wchar_t buffer[256] = {};
    GetDlgItemTextW(m_hWnd, id, buffer, 256);
    return CZavString(buffer);
}

// ---- authorization reason ----

bool CAuthRequestDlg::Run(CUvoAccount* account, CZavString& reason)
{
    CAuthRequestDlg dialog(account, reason);
    if (dialog.DoModal(IDD_UVO_AUTH_REQUEST, PluginInstance(), nullptr) != 1)
        return false;
    reason = dialog.m_reason;
    return true;
}

void CAuthRequestDlg::OnInitDialog()
{
    CUvoSoftKeyDlg::OnInitDialog();
    SetItemText(m_hWnd, IDC_UVO_AUTH_REASON, m_reason);
    SetFocus(GetDlgItem(IDC_UVO_AUTH_REASON));
}

bool CAuthRequestDlg::OnOk()
{
    m_reason = ItemText(IDC_UVO_AUTH_REASON);
    return true;
}

bool RunAuthRequestDialog(CUvoAccount* account, CZavString& reason)
{
    return CAuthRequestDlg::Run(account, reason);
}

void OnRequestAuthorizationCommand(unsigned int contact, void* context)
{
    CUvoAccount* account = static_cast<CUvoAccount*>(context);
    if (!account)
        return;
    CZavString reason = GetUvoText(35);
    if (RunAuthRequestDialog(account, reason))
        PostAuthorizationRequest(account, contact, reason);
}

// ---- x-status texts ----

bool CXStatusDlg::Run(CUvoAccount* account, CZavString& title, CZavString& text)
{
    CXStatusDlg dialog(account, title, text);
    if (dialog.DoModal(IDD_UVO_XSTATUS, PluginInstance(), nullptr) != 1)
        return false;
    title = dialog.m_title;
    text = dialog.m_text;
    return true;
}

void CXStatusDlg::OnInitDialog()
{
    CUvoSoftKeyDlg::OnInitDialog();
    SetWindowTextW(m_hWnd, reinterpret_cast<const wchar_t*>(GetUvoText(28).Data()));
    SetItemText(m_hWnd, IDC_UVO_XSTATUS_TITLE_LABEL, GetUvoText(29));
    SetItemText(m_hWnd, IDC_UVO_XSTATUS_TEXT_LABEL, GetUvoText(30));
    SetItemText(m_hWnd, IDC_UVO_XSTATUS_TITLE, m_title);
    SetItemText(m_hWnd, IDC_UVO_XSTATUS_TEXT, m_text);
    SetFocus(GetDlgItem(IDC_UVO_XSTATUS_TITLE));
}

bool CXStatusDlg::OnOk()
{
    m_title = ItemText(IDC_UVO_XSTATUS_TITLE);
    m_text = ItemText(IDC_UVO_XSTATUS_TEXT);
    return true;
}

bool RunXStatusDialog(CUvoAccount* account, unsigned int, CZavString& title, CZavString& text)
{
    return CXStatusDlg::Run(account, title, text);
}

// ---- a new contact ----

void CAddContactDlg::OnInitDialog()
{
    CUvoSoftKeyDlg::OnInitDialog();
    HWND list = GetDlgItem(IDC_UVO_ADD_GROUP);
    for (int i = 0; i < m_groups.GetCount(); ++i)
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(reinterpret_cast<const wchar_t*>(m_groups[i].Data())));
    SetItemText(m_hWnd, IDC_UVO_ADD_UIN, m_uin);
    SetItemText(m_hWnd, IDC_UVO_ADD_NAME, m_name);
    const wchar_t* preset = m_group.GetLength() ? reinterpret_cast<const wchar_t*>(m_group.Data()) : L"";
    if (SendMessageW(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(preset)) == CB_ERR)
        SendMessageW(list, CB_SETCURSEL, 0, 0);
    SetWindowTextW(m_hWnd, reinterpret_cast<const wchar_t*>(GetUvoText(45).Data()));
    SetItemText(m_hWnd, IDC_UVO_ADD_UIN_LABEL, GetUvoText(46));
    SetItemText(m_hWnd, IDC_UVO_ADD_NAME_LABEL, GetUvoText(47));
    SetItemText(m_hWnd, IDC_UVO_LABEL, GetUvoText(48));
    SetFocus(GetDlgItem(IDC_UVO_ADD_UIN));
}

bool CAddContactDlg::OnOk()
{
    m_uin = ItemText(IDC_UVO_ADD_UIN);
    m_name = ItemText(IDC_UVO_ADD_NAME);
    m_group = ItemText(IDC_UVO_ADD_GROUP);
    if (m_uin.GetLength() == 0)
    {
        SetFocus(GetDlgItem(IDC_UVO_ADD_UIN));
        return false;
    }
    if (m_group.GetLength() == 0)
    {
        SetFocus(GetDlgItem(IDC_UVO_ADD_GROUP));
        return false;
    }
    return true;
}

bool RunAddContactDlg(CUvoAccount* account, const CZavString& uin, const CZavString& name, const CZavString& group)
{
    CAddContactDlg dialog(account, uin, name, group);
    account->GetGroupNames(dialog.m_groups);
    if (dialog.DoModal(IDD_UVO_ADD_CONTACT, PluginInstance(), nullptr) != 1)
        return false;
    account->AddContactToNamedGroup(dialog.m_group, dialog.m_uin, dialog.m_name);
    return true;
}

namespace
{

CZavString ItemString(CUvoAccount* account, unsigned int item, const wchar_t* key)
{
    CZavString value;
    CContactListData* cl = static_cast<CContactListData*>(account->GetBus()->GetService(GUID_ContactList));
    if (cl && item)
        cl->GetItemString(item, CZavString(key), value);
    return value;
}

} // namespace

void OnAddContactToGroupCommand(unsigned int groupId, void* context)
{
    CUvoAccount* account = static_cast<CUvoAccount*>(context);
    if (account)
        RunAddContactDlg(account, CZavString(), CZavString(), ItemString(account, groupId, L"Account name"));
}

void OnAddContactCommand(unsigned int, void* context)
{
    OnAddContactToGroupCommand(0, context);
}

void OnAddToContactListCommand(unsigned int contact, void* context)
{
    CUvoAccount* account = static_cast<CUvoAccount*>(context);
    if (account)
        RunAddContactDlg(account, ItemString(account, contact, L"Account name"),
                         ItemString(account, contact, L"CL Alias"), CZavString());
}
