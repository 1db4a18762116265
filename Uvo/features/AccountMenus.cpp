// The Uvo account's share of the program's menus: what it removes from the root, group,
// contact, chat-window and search-result menus, what it adds, and the status, x-status
// and privacy menus behind its status buttons.
#include <new>
#include "UvoAccount.h"
#include "ContactListData.h"
#include "PluginEventArgs.h"
#include "PopupMenuModel.h"
#include "UvoTexts.h"

using namespace Services;

namespace
{

// What an x-status choice hands to the account's thread.
struct CXStatusChoice
{
    unsigned int index;
    CZavString title;
    CZavString text;
};

// Image ids of the privacy modes 1 to 5 by their position in the icon table.
const unsigned int kPrivacyIcons[6] = {0, 57, 61, 58, 59, 60};

CPopupMenuItem Command(unsigned int icon, unsigned int text, PopupMenuCallback callback, void* context,
                       bool checked = false)
{
    return CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, icon ? static_cast<int>(UvoImage(icon)) : -1,
                          GetUvoText(text), 0, callback, context, checked);
}

CPopupMenuItem Separator()
{
    return CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR);
}

bool HasId(const CPopupMenu& menu, int id)
{
    for (int i = 0; i < menu.m_items.GetCount(); ++i)
        if (menu.m_items[i].m_nCommandId == id)
            return true;
    return false;
}

void* StatusContext(unsigned int value)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(value));
}

unsigned int ContextValue(void* context)
{
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(context));
}

} // namespace

// ---- the menus' callbacks (window thread) ----

void OnStatusMenuCommand(unsigned int accountId, void* context)
{
    CUvoAccount* account = FindAccountById(accountId);
    if (!account)
        return;
    // The account's own thread stops a waiting reconnection and changes the status.
    account->GetBus()->CallListener(account->GetOwnListener(), GUID_ProtocolsManager, CZavString(BusName::SetStatus),
                                    NewEventArgInt(ContextValue(context)), nullptr, false);
}

void OnXStatusMenuCommand(unsigned int accountId, void* context)
{
    CUvoAccount* account = FindAccountById(accountId);
    if (!account)
        return;
    CXStatusChoice choice;
    choice.index = ContextValue(context);
    if (choice.index > 0)
    {
        if (!account->GetXStatusTexts(choice.index, choice.title, choice.text))
            return;
        if (!RunXStatusDialog(account, choice.index, choice.title, choice.text))
            return;
    }
    account->GetBus()->CallListener(account->GetOwnListener(), GUID_ProtoUvo, CZavString(L"Choose x-status"),
                                    NewEventArgInt(choice.index),
                                    new (std::nothrow) CEventArgPayload<CXStatusChoice>(choice), false);
}

void OnPrivacyMenuCommand(unsigned int accountId, void* context)
{
    CUvoAccount* account = FindAccountById(accountId);
    if (!account)
        return;
    account->GetBus()->CallListener(account->GetOwnListener(), GUID_ProtoUvo, CZavString(L"Choose privacy status"),
                                    NewEventArgInt(ContextValue(context)), nullptr, false);
}

bool CUvoAccount::GetXStatusTexts(unsigned int index, CZavString& title, CZavString& text)
{
    CZavLock lock(m_xStatusLock);
    return index > 0 && m_xStatuses.GetTexts(index - 1, title, text);
}

bool CUvoAccount::OnMenuEvent(const CZavString& name, CEventArg* arg1, CEventArg* arg2)
{
    if (!arg1)
        return false;
    unsigned int value = static_cast<CEventArgInt*>(arg1)->m_nValue;
    if (name == CZavString(L"Choose x-status") && arg2)
    {
        const CXStatusChoice& choice = static_cast<CEventArgPayload<CXStatusChoice>*>(arg2)->m_payload;
        ApplyXStatus(value);
        if (value > 0)
        {
            CZavLock lock(m_xStatusLock);
            m_xStatuses.SetTexts(value - 1, choice.title, choice.text);
        }
        return true;
    }
    if (name == CZavString(L"Choose privacy status"))
    {
        SetPrivacyStatus(static_cast<uint8_t>(value), 0);
        return true;
    }
    return false;
}

// ---- filters of the program's menus ----

bool CUvoAccount::IsInHostGroup(unsigned int contact)
{
    CContactListData* cl = ContactList();
    return !cl || cl->GetContactGroup(contact) != 0;
}

unsigned int CUvoAccount::OnInitRootMenu(CPopupMenu* menu)
{
    if (!menu)
        return 0;
    bool online = m_nStatus > 1;
    if (!online)
    {
        for (int i = menu->m_items.GetCount(); i-- > 0;)
            if (menu->m_items[i].m_nCommandId == 1002 || menu->m_items[i].m_nCommandId == 1003)
                menu->m_items.RemoveAt(i);
    }
    else if (HasId(*menu, 1004))
        menu->AddItem(Command(66, 43, OnAddContactCommand, this));
    return 0;
}

unsigned int CUvoAccount::OnInitGroupMenu(unsigned int groupId, CPopupMenu* menu)
{
    if (!menu)
        return 0;
    bool online = m_nStatus > 1;
    for (int i = menu->m_items.GetCount(); i-- > 0;)
    {
        bool keep;
        switch (menu->m_items[i].m_nCommandId)
        {
        case 2000:
        case 2001: keep = true; break;
        case 2002: keep = online || groupId == 0; break;
        case 2003: keep = online; break;
        case 2004: keep = online && groupId != 0; break;
        case 2005:
            keep = online || groupId == 0;
            if (keep)
            {
                menu->AddItem(Separator());
                menu->AddItem(Command(66, 43, OnAddContactToGroupCommand, this));
            }
            break;
        default: keep = false; break;
        }
        if (!keep)
            menu->m_items.RemoveAt(i);
    }
    return 0;
}

bool CUvoAccount::OffersXStatusRequest(const CContactRecord* record)
{
    if (!record || record->m_status < 2)
        return false;
    const CTlv* caps = record->m_userInfo.Find(0x000D);
    CZavLock lock(m_xStatusLock);
    return caps && m_xStatuses.FindIndex(caps->GetData(), caps->GetLength() / 16) != 0;
}

unsigned int CUvoAccount::OnInitContactMenu(unsigned int contact, CPopupMenu* menu)
{
    if (!menu)
        return 0;
    bool online = m_nStatus > 1;
    bool grouped = IsInHostGroup(contact);
    CContactRecord* record = FindContactByHandle(contact);
    for (int i = menu->m_items.GetCount(); i-- > 0;)
    {
        bool keep;
        switch (menu->m_items[i].m_nCommandId)
        {
        case 4001:
            keep = true;
            if (OffersXStatusRequest(record))
                menu->m_items.InsertAt(i + 1, Command(20, 31, OnRequestXStatusCommand, this));
            break;
        case 4003:
        case 4004:
        case 4005:
        case 4007: keep = true; break;
        case 4008: keep = online || !grouped; break;
        case 4009:
        case 4011: keep = grouped && online; break;
        case 4010:
            keep = online || !grouped;
            if (online && !grouped)
            {
                menu->m_items.InsertAt(i, Command(66, 44, OnAddToContactListCommand, this));
                ++i; // the kept item moved one on
            }
            break;
        default: keep = false; break;
        }
        if (!keep)
            menu->m_items.RemoveAt(i);
    }
    if (!online)
        return 0;
    if (record && record->m_itemChain.Find(0x0066))
        menu->m_items.InsertAt(menu->m_items.GetCount() ? 1 : 0, Command(67, 33, OnRequestAuthorizationCommand, this));
    CZavString name;
    CContactListData* cl = ContactList();
    if (cl)
        cl->GetItemString(contact, CZavString(L"Account name"), name);
    CContactRecord probe;
    probe.m_screenName = name;
    uint8_t visible = 0, invisible = 0, ignore = 0;
    GetListMembership(probe, visible, invisible, ignore);
    menu->AddItem(Separator());
    menu->AddItem(visible ? Command(68, 23, OnRemoveFromVisibleListCommand, this)
                          : Command(68, 22, OnAddToVisibleListCommand, this));
    menu->AddItem(invisible ? Command(69, 25, OnRemoveFromInvisibleListCommand, this)
                            : Command(69, 24, OnAddToInvisibleListCommand, this));
    menu->AddItem(ignore ? Command(70, 27, OnRemoveFromIgnoreListCommand, this)
                         : Command(70, 26, OnAddToIgnoreListCommand, this));
    return 0;
}

unsigned int CUvoAccount::OnInitMessageWindowMenu(unsigned int contact, CPopupMenu* menu)
{
    if (m_nStatus < 2 || !ContactList() || !menu)
        return 0;
    CContactRecord* record = FindContactByHandle(contact);
    if (!record)
        return 0;
    if (record->m_flags)
    {
        CPopupMenu answers;
        answers.AddItem(Command(71, 40, OnAcceptAuthorizationCommand, this));
        answers.AddItem(Command(72, 41, OnDeclineAuthorizationCommand, this));
        answers.AddItem(Command(0, 42, OnIgnoreAuthorizationCommand, this));
        menu->m_items.InsertAt(0, CPopupMenuItem(static_cast<int>(UvoImage(67)), GetUvoText(39), 0, answers));
    }
    if (OffersXStatusRequest(record))
        menu->AddItem(Command(20, 31, OnRequestXStatusCommand, this));
    return 0;
}

unsigned int CUvoAccount::OnInitFindMenu(unsigned int contact, unsigned int menuAddress)
{
    CPopupMenu* menu = reinterpret_cast<CPopupMenu*>(static_cast<uintptr_t>(menuAddress));
    CContactListData* cl = ContactList();
    if (!menu || !cl || m_nStatus < 2 || cl->GetContactGroup(contact) != 0)
        return 0;
    menu->AddItem(Command(66, 44, OnAddToContactListCommand, this));
    menu->AddItem(Separator());
    return 0;
}

// ---- the status buttons' menus ----

unsigned int CUvoAccount::OnGetStatusMenuInfo(unsigned int button, unsigned int menuAddress)
{
    CPopupMenu* menu = reinterpret_cast<CPopupMenu*>(static_cast<uintptr_t>(menuAddress));
    if (!menu)
        return 0;
    unsigned int privacyButton = m_settings.m_showXStatus ? 2 : 1;
    if (button == 0)
        BuildStatusMenu(*menu);
    else if (button == 1 && m_settings.m_showXStatus)
        BuildXStatusMenu(*menu);
    else if (button == privacyButton && m_settings.m_showPrivacyStatus)
        BuildPrivacyMenu(*menu);
    return 0;
}

void CUvoAccount::BuildStatusMenu(CPopupMenu& menu)
{
    menu.m_title = GetProtocolName() + CZavString(L" ") + m_settings.m_accountName;
    static const unsigned int kOrder[14] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 2, 3, 4, 0};
    for (unsigned int status : kOrder)
    {
        CStatusInfo info;
        GetStatusInfo(status, info);
        CPopupMenuItem item(CPopupMenuItem::KIND_COMMAND, info.m_sText, 0, OnStatusMenuCommand, StatusContext(status),
                            false);
        for (int i = 0; i < info.m_images.GetCount(); ++i)
            item.m_icons.Add(static_cast<int>(info.m_images[i]));
        menu.AddItem(item);
    }
    static const int kSeparators[3] = {13, 10, 5};
    for (int at : kSeparators)
        menu.m_items.InsertAt(at, Separator());
    if (!m_settings.m_showXStatus)
    {
        CPopupMenu pictures;
        BuildXStatusMenu(pictures);
        menu.AddItem(CPopupMenuItem(static_cast<int>(UvoImage(m_nXStatusIndex ? 21 + m_nXStatusIndex : 20)),
                                    GetUvoText(28), 0, pictures));
    }
    if (!m_settings.m_showPrivacyStatus)
    {
        CPopupMenu privacy;
        BuildPrivacyMenu(privacy);
        int icon = m_nPrivacyMode >= 1 && m_nPrivacyMode <= 5 ? static_cast<int>(UvoImage(kPrivacyIcons[m_nPrivacyMode]))
                                                               : -1;
        menu.AddItem(CPopupMenuItem(icon, GetUvoText(16), 0, privacy));
    }
}

void CUvoAccount::BuildXStatusMenu(CPopupMenu& menu)
{
    for (unsigned int i = 0; i < 36; ++i)
        menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, static_cast<int>(UvoImage(21 + i)), CZavString(), 0,
                                    OnXStatusMenuCommand, StatusContext(i), i == m_nXStatusIndex));
}

void CUvoAccount::BuildPrivacyMenu(CPopupMenu& menu)
{
    static const struct
    {
        uint8_t mode;
        unsigned int text;
    } kModes[5] = {{1, 17}, {3, 18}, {4, 19}, {5, 20}, {2, 21}};
    for (const auto& m : kModes)
    {
        bool checked = m.mode == m_nPrivacyMode || (m.mode == 4 && m_nPrivacyMode == 0);
        menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, static_cast<int>(UvoImage(kPrivacyIcons[m.mode])),
                                    GetUvoText(m.text), 0, OnPrivacyMenuCommand, StatusContext(m.mode), checked));
    }
}
