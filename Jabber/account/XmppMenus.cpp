// The account's status menu and its share of the host's root, group, contact and
// message-window menus. Callbacks run on the window thread and only post to the account.
#include "XmppAccount.h"
#include "XmppMenus.h"
#include "XmppOptionsPages.h"
#include "XmppDetailsPages.h"
#include "ProtocolsManager.h"
#include "ContactListData.h"
#include "ServiceGuids.h"
#include "BusNames.h"
#include "EventArg.h"
#include <windows.h>

namespace
{
// Carries a number, not an address, in the callback's context pointer. The callbacks cast it back
// the same way, so nothing has to be allocated or freed for a menu item.
void* Context(unsigned int value)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(value));
}

// The context is the account's id, not a pointer to it. The callbacks look the account up when the
// item is chosen and do nothing if it is no longer found.
CPopupMenuItem Command(int image, const CZavString& text, PopupMenuCallback callback, unsigned int context)
{
    return CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, image, text, 0, callback, Context(context), false);
}

template <class Keep> void Filter(CPopupMenu& menu, Keep keep)
{
    // Runs from the end because RemoveAt moves the later items down; going forward would skip the
    // item after each removed one.
    for (int i = menu.m_items.GetCount() - 1; i >= 0; --i)
        if (!keep(menu.m_items[i].m_nCommandId))
            menu.m_items.RemoveAt(i);
}
}

namespace XmppMenus
{
void BuildStatusMenu(CPopupMenu& menu, const CZavString& title, const CZavArray<CStatusInfo>& list,
                     PopupMenuCallback callback)
{
    menu.m_title = title;
    // The order of the items on screen; status code 1 has no item. The separator positions below
    // depend on this order and on the count of 14.
    static const unsigned int kOrder[14] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 2, 3, 4, 0};
    for (unsigned int code : kOrder)
    {
        // A status that is not in the list still gets its item, with empty text and no icons, so
        // the positions of the others do not shift.
        CPopupMenuItem item(CPopupMenuItem::KIND_COMMAND, CZavString(), 0, callback, Context(code), false);
        for (int i = 0; i < list.GetCount(); ++i)
            if (list[i].m_nStatus == code)
            {
                item.m_sText = list[i].m_sText;
                for (int k = 0; k < list[i].m_images.GetCount(); ++k)
                    item.m_icons.Add(static_cast<int>(list[i].m_images[k]));
                break;
            }
        menu.AddItem(item);
    }
    // Inserted from the back so that an earlier insertion does not move a later position. The
    // result is 5 to 9, 10 to 14, then 2, 3, 4, then 0. The positions count from the start of the
    // menu, so it must come in without items.
    for (int at : {13, 10, 5})
        menu.m_items.InsertAt(at, CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR));
}

void FilterRootMenu(CPopupMenu& menu, bool online)
{
    // Here unknown commands stay: offline takes out just 1002 and 1003. The group and contact
    // filters below work the other way and drop every id they do not list, so a new command there
    // needs its own case.
    if (!online)
        Filter(menu, [](int id) { return id != 1002 && id != 1003; });
}

void FilterGroupMenu(CPopupMenu& menu, bool online, unsigned int groupId)
{
    // Offline, group 7 keeps 2000 and 2001, while group 0 also keeps 2002 and 2005. Online, group
    // 0 loses 2004 alone among the listed commands.
    Filter(menu, [&](int id) {
        switch (id)
        {
        case 2000: case 2001: return true;
        case 2002: case 2005: return online || groupId == 0;
        case 2003: return online;
        case 2004: return online && groupId != 0;
        default: return false;
        }
    });
}

void FilterContactMenu(CPopupMenu& menu, bool online, bool inList)
{
    // 4008 and 4010 disappear just for a listed contact while offline; 4009 and 4011 need both a
    // listed contact and a connection.
    Filter(menu, [&](int id) {
        switch (id)
        {
        case 4001: case 4003: case 4004: case 4005: case 4007: return true;
        case 4008: case 4010: return online || !inList;
        case 4009: case 4011: return online && inList;
        default: return false;
        }
    });
}

void AddAuthorizationItems(CPopupMenu& menu, unsigned int subscription, unsigned int accountId)
{
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR));
    // The byte is 0 to 3, and a "subscribed" presence turns 0 into 1 and 2 into 3. So 0 offers
    // request and grant, 1 grant, 2 request and revoke, 3 revoke. Another value adds the separator
    // alone.
    if (subscription == 0 || subscription == 2)
        menu.AddItem(Command(CXmppAccount::Image(91), XmppText(TextRequestAuth), CXmppAccount::OnRequestAuthorization,
                             accountId));
    if (subscription == 2 || subscription == 3)
        menu.AddItem(Command(CXmppAccount::Image(93), XmppText(TextRevokeAuth), CXmppAccount::OnRevokeAuthorization,
                             accountId));
    else if (subscription == 0 || subscription == 1)
        menu.AddItem(Command(CXmppAccount::Image(92), XmppText(TextGrantAuth), CXmppAccount::OnGrantAuthorization,
                             accountId));
}

void InsertAuthorizationRequest(CPopupMenu& menu, unsigned int accountId)
{
    CPopupMenu sub;
    // Accept and decline send an answer to the contact and clear the pending mark; ignore clears
    // the mark without sending anything. See RunAuthorizationAnswer.
    sub.AddItem(Command(CXmppAccount::Image(92), XmppText(TextAccept), CXmppAccount::OnAcceptAuthorization, accountId));
    sub.AddItem(Command(CXmppAccount::Image(93), XmppText(TextDecline), CXmppAccount::OnDeclineAuthorization, accountId));
    sub.AddItem(Command(-1, XmppText(TextIgnore), CXmppAccount::OnIgnoreAuthorization, accountId));
    menu.m_items.InsertAt(0, CPopupMenuItem(CXmppAccount::Image(91), XmppText(TextAuthorization), 0, sub));
}
}

// The first argument is the account's id and the context holds the status code that
// BuildStatusMenu stored. In the authorization callbacks the first argument is the contact and the
// context is the account's id.
void CXmppAccount::SetStatusFromMenu(unsigned int accountId, void* status)
{
    CXmppAccount* account = FindXmppAccountById(accountId);
    if (!account)
        return;
    // The account's own thread goes online or offline.
    account->GetBus()->CallListener(account->GetOwnListener(), GUID_ProtocolsManager, CZavString(BusName::SetStatus),
                                    NewEventArgInt(static_cast<unsigned int>(reinterpret_cast<uintptr_t>(status))),
                                    nullptr, false);
}

unsigned int CXmppAccount::OnGetStatusMenuInfo(unsigned int button, unsigned int menuAddress)
{
    CPopupMenu* menu = reinterpret_cast<CPopupMenu*>(static_cast<uintptr_t>(menuAddress));
    if (!menu || button != 0)
        return 0;
    CZavArray<CStatusInfo> list(15);
    for (unsigned int code = 0; code < 15; ++code)
    {
        CStatusInfo info;
        // No code from 0 to 14 equals this value, so a record that OnGetStatusInfo leaves
        // untouched is not taken for a status, not even for code 0.
        info.m_nStatus = 0xFFFFFFFFu;
        OnGetStatusInfo(code, &info);
        if (info.m_nStatus == code)
            list.Add(info);
    }
    XmppMenus::BuildStatusMenu(*menu, GetProtocolName() + CZavString(L" ") + BareJid(), list, SetStatusFromMenu);
    return 0;
}

unsigned int CXmppAccount::OnInitRootMenu(CPopupMenu* menu)
{
    // State 2 and above counts as online throughout the menus; SendPresence draws the same line
    // and sends nothing at 1 or below.
    if (menu)
        XmppMenus::FilterRootMenu(*menu, m_nState >= 2);
    return 0;
}

unsigned int CXmppAccount::OnInitGroupMenu(unsigned int groupId, CPopupMenu* menu)
{
    if (menu)
        XmppMenus::FilterGroupMenu(*menu, m_nState >= 2, groupId);
    return 0;
}

unsigned int CXmppAccount::OnInitContactMenu(unsigned int contact, CPopupMenu* menu)
{
    if (!menu)
        return 0;
    Services::CContactListData* list = ContactList();
    bool online = m_nState >= 2;
    // Group 0 means the contact is not in the list. Without a list service the contact is treated
    // as listed.
    bool inList = !list || list->GetContactGroup(contact) != 0;
    XmppMenus::FilterContactMenu(*menu, online, inList);
    if (list && online)
    {
        unsigned char sub = 0;
        list->GetItemByte(contact, CZavString(L"Subscription"), &sub);
        XmppMenus::AddAuthorizationItems(*menu, sub, m_nAccountId);
    }
    return 0;
}

unsigned int CXmppAccount::OnInitMessageWindowMenu(unsigned int contact, CPopupMenu* menu)
{
    Services::CContactListData* list = ContactList();
    if (!menu || m_nState < 2 || !list)
        return 0;
    CZavString jid;
    list->GetItemString(contact, CZavString(L"Account name"), jid);
    // The flag is copied out under the lock and the menu is built after the lock is released. The
    // JID is read from the host's list before the lock is taken, the order GetContactStatusInfo
    // keeps as well.
    bool pending = false;
    if (jid.GetLength())
    {
        // Read under the table's lock, as the status info is: the account's thread writes it.
        CZavLock lock(m_contacts.Lock());
        CXmppContact* c = m_contacts.Get(0, jid);
        pending = c && c->authorizationPending;
    }
    if (pending)
        XmppMenus::InsertAuthorizationRequest(*menu, m_nAccountId);
    return 0;
}

unsigned int CXmppAccount::OnGetOptionsDlgInfo(void* pages)
{
    CPageArray* list = static_cast<CPageArray*>(pages);
    if (!list)
        return 0;
    // The account page needs a pointer to the expert page, so the expert page is made first
    // although it is added second. The dialog gets both pages or neither: if one allocation fails,
    // the other page is deleted.
    CXmppExpertPage* expert = new (std::nothrow) CXmppExpertPage(this);
    CXmppAccountPage* account = expert ? new (std::nothrow) CXmppAccountPage(this, expert) : nullptr;
    if (!account)
    {
        delete expert;
        return 0;
    }
    list->Add(account);
    list->Add(expert);
    return 0;
}

unsigned int CXmppAccount::OnGetAccountDetailsDlgInfo(void* pages)
{
    CPageArray* list = static_cast<CPageArray*>(pages);
    // The vCard is requested before the check of the page list, so the request goes out even when
    // no list was given. Offline the pages are still made, without a new request.
    if (m_nState >= 2)
        RequestVCard(BareJid());
    if (!list)
        return 0;
    for (int page = 0; page < CXmppDetailsPage::PageCount; ++page)
        if (CXmppAccountDetailsPage* p = new (std::nothrow) CXmppAccountDetailsPage(this, page))
            list->Add(p);
    return 0;
}

unsigned int CXmppAccount::OnGetContactDetailsDlgInfo(unsigned int contact, void* pages)
{
    CPageArray* list = static_cast<CPageArray*>(pages);
    Services::CContactListData* cl = ContactList();
    // The JID to ask for comes from the host's list, so this request needs the list as well as a
    // connection. The pages are added without either.
    if (cl && m_nState >= 2)
    {
        CZavString jid;
        cl->GetItemString(contact, CZavString(L"Account name"), jid);
        if (jid.GetLength())
            RequestVCard(jid);
    }
    if (!list)
        return 0;
    for (int page = 0; page < CXmppDetailsPage::PageCount; ++page)
        if (CXmppContactDetailsPage* p = new (std::nothrow) CXmppContactDetailsPage(this, contact, page))
            list->Add(p);
    return 0;
}
