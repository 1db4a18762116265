// The account's side of its pages: handing them to the program's paged dialogs, and the
// redraws that the display options ask for.
#include <new>
#include "UvoAccount.h"
#include "UvoPages.h"
#include "ContactListData.h"

using namespace Services;

namespace
{
const wchar_t kRefreshEvent[] = L"Refresh display";
}

unsigned int CUvoAccount::OnGetOptionsDlgInfo(void* pages)
{
    if (pages)
        AddOptionsPages(this, *static_cast<CZavArray<ZavTabDlg::IPan*>*>(pages));
    return 0;
}

unsigned int CUvoAccount::OnGetFindUserDlgInfo(void* pages)
{
    if (pages)
        AddFindUserPages(this, *static_cast<CZavArray<ZavTabDlg::IPan*>*>(pages));
    return 0;
}

void CUvoAccount::PostDisplayRefresh(unsigned int what)
{
    // The records belong to the account's thread; the page runs on the window thread.
    m_pBus->CallListener(m_nOwnListener, GUID_ProtoUvo, CZavString(kRefreshEvent), NewEventArgInt(what), nullptr,
                         false);
}

bool CUvoAccount::OnPagesEvent(const CZavString& name, CEventArg* arg1)
{
    if (!(name == CZavString(kRefreshEvent)) || !arg1)
        return false;
    unsigned int what = static_cast<CEventArgInt*>(arg1)->m_nValue;
    if (what & kRefreshOwnClientIcons)
        RefreshOwnClientIcons();
    if (what & kRefreshStatusButtons)
        RefreshStatusButtons();
    if (what & kRefreshContactIcons)
        RefreshOnlineContactIcons();
    if (what & kRefreshCapabilities)
        ApplyXStatus(m_nXStatusIndex);
    return true;
}

void CUvoAccount::RefreshOwnClientIcons()
{
    CContactListData* cl = ContactList();
    if (!cl)
        return;
    for (int i = 0; i < m_contacts.GetCount(); ++i)
    {
        CContactRecord& record = m_contacts[i];
        if (record.m_status > 1 && record.m_contactHandle && m_capabilities.DetectOwnClient(record))
        {
            CContactStatusInfo info;
            GetContactStatusInfo(record.m_contactHandle, info);
            cl->NotifyContactStatusChanged(record.m_contactHandle, info);
        }
    }
}

void CUvoAccount::RefreshOnlineContactIcons()
{
    CContactListData* cl = ContactList();
    if (!cl)
        return;
    for (int i = 0; i < m_contacts.GetCount(); ++i)
    {
        CContactRecord& record = m_contacts[i];
        if (record.m_status > 1 && record.m_contactHandle)
        {
            CContactStatusInfo info;
            GetContactStatusInfo(record.m_contactHandle, info);
            cl->NotifyContactStatusChanged(record.m_contactHandle, info);
        }
    }
}
