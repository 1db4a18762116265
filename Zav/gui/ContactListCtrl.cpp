// The contact-list control: its trees, unread marks, bus events and window.
#include "ContactListCtrl.h"
#include "ContactListData.h"
#include "ProtocolsManager.h"
#include "SettingsStore.h"
#include "CoreServices.h"
#include "GlobalSettings.h"
#include "SkinBackground.h"
#include "CeCompat.h"
#include "Shell.h"
#include "HIDPI.h"
#include <time.h>

unsigned int CContactListCtrl::s_nSelectionDelayMs = 250;
unsigned int CContactListCtrl::s_nBlinkMs = 500;
unsigned int CContactListCtrl::s_nOnlineAlertDelaySec = 120;

namespace
{
const wchar_t kAliasKey[] = L"CL Alias";

CContactListCtrl* g_pCurrent = nullptr;

struct Subscription
{
    const ZAV_GUID* owner;
    const wchar_t* name;
};
const Subscription kSubscriptions[17] = {
    {&GUID_ServicesManager, BusName::Loaded},         {&GUID_ProtocolsManager, BusName::Added},
    {&GUID_ProtocolsManager, BusName::Deleted},       {&GUID_ProtocolsManager, BusName::Moved},
    {&GUID_ProtocolsManager, BusName::AccountChanged}, {&GUID_ProtocolsManager, BusName::MessageSent},
    {&GUID_ContactList, BusName::TransactionBegin},   {&GUID_ContactList, BusName::TransactionEnd},
    {&GUID_ContactList, BusName::GroupAdded},         {&GUID_ContactList, BusName::GroupDelete},
    {&GUID_ContactList, BusName::GroupChanged},       {&GUID_ContactList, BusName::ContactAdded},
    {&GUID_ContactList, BusName::ContactDelete},      {&GUID_ContactList, BusName::ContactStatusChanged},
    {&GUID_ContactList, BusName::ContactChanged},     {&GUID_ContactList, BusName::MessageReceived},
    {&GUID_ContactList, BusName::MessageAckReceived}};

unsigned int IntOf(CEventArg* arg)
{
    return arg ? static_cast<CEventArgInt*>(arg)->m_nValue : 0;
}

int ClampColumns(int count)
{
    // A stored byte may hold anything; layout and hit tests divide by the count.
    if (count < 1)
        return 1;
    return count > 4 ? 4 : count;
}

bool IsWithin(CCLItem* item, CCLItem* ancestor)
{
    for (CCLItem* p = item; p; p = p->m_pParent)
        if (p == ancestor)
            return true;
    return false;
}

CCLItem* PrevVisible(CCLItem* item)
{
    CCLItem* p = item->m_pPrev;
    while (p && !p->m_bVisible)
        p = p->m_pPrev;
    return p;
}

// The first child of the parent whose id field holds the value.
template <class T>
T* ChildWithId(CCLItem* parent, unsigned int T::*id, unsigned int value)
{
    for (CCLItem* c = parent->m_pFirstChild; c; c = c->m_pNext)
    {
        T* item = static_cast<T*>(c);
        if (item->*id == value)
            return item;
    }
    return nullptr;
}

bool IsOfflineUnmarked(CCLItem* item)
{
    CCLContactItem* c = dynamic_cast<CCLContactItem*>(item);
    return c && c->m_status.m_nStatus == 0 && !c->m_bUnread;
}
} // namespace

CContactListCtrl* CContactListCtrl::GetCurrent()
{
    return g_pCurrent;
}

void CContactListCtrl::SetCurrent(CContactListCtrl* ctrl)
{
    g_pCurrent = ctrl;
}

CContactListCtrl::CContactListCtrl(MCLCtrlObserver* observer, Services::CServicesManager* bus)
    : m_pObserver(observer), m_pBus(bus ? bus : &g_ServicesManager), m_nServiceId(0), m_nListenerId(0),
      m_pSignOff(nullptr), m_pSignOn(nullptr), m_pOnlineAlert(nullptr), m_pShowHistory(nullptr),
      m_bPaintingEnabled(1), m_nMode(1), m_bOnlyOnline(0), m_pSimpleRoot(nullptr), m_pGroupRoot(nullptr),
      m_pSelection(nullptr), m_nColumns(2), m_nRememberedColumn(0), m_hWnd(nullptr), m_bBlinkPhase(1),
      m_nTickTimer(0), m_nSelectionTimer(0), m_nDownX(0), m_nLastY(0), m_nDownY(0), m_bPenDown(0),
      m_bMenuShown(0), m_nRefreshPosted(0)
{
    g_pCurrent = this;
    for (unsigned int& s : m_subscriptions)
        s = 0;
    m_nServiceId = m_pBus->RegisterService(GUID_CLCtrl, this);
    m_nListenerId = m_pBus->CreateListener(this, CZavString(L"CLCtrl"));
    for (int i = 0; i < 17; ++i)
        m_subscriptions[i] =
            m_pBus->Subscribe(*kSubscriptions[i].owner, CZavString(kSubscriptions[i].name), m_nListenerId);

    CGlobalSettings* settings = GetGlobalSettings();
    if (settings)
    {
        m_nMode = settings->m_nCLMode ? 1 : 0;
        m_bOnlyOnline = settings->m_bOnlyOnline ? 1 : 0;
        m_nColumns = ClampColumns(static_cast<int>(settings->m_nCLColumns));
    }
    m_pSimpleRoot = new CCLRootItem();
    m_pGroupRoot = new CCLRootItem();
    Services::CSettingsStore* store = Settings();
    for (int i = 0; i < 3; ++i)
    {
        CCLCategoryItem* category = new CCLCategoryItem(i, m_nColumns);
        category->m_bVisible = i == 0 ? 1 : (i == 1 ? !m_bOnlyOnline : 0);
        unsigned char open = 1;
        if (store && store->GetByte(GUID_Gui, CZavString(CCLCategoryItem::OpenKey(i)), &open))
            category->m_bOpen = open ? 1 : 0;
        m_pSimpleRoot->InsertSorted(category);
    }
    if (m_nMode == 0)
        m_pSelection = m_pSimpleRoot->m_pFirstChild;
}

CContactListCtrl::~CContactListCtrl()
{
    for (unsigned int s : m_subscriptions)
        if (s)
            m_pBus->Unsubscribe(s);
    if (m_nListenerId)
        m_pBus->DestroyListener(m_nListenerId);
    if (m_nServiceId)
        m_pBus->UnregisterService(m_nServiceId);
    if (m_hWnd)
    {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
    {
        CZavLock lock(m_lock);
        m_pSelection = nullptr;
        delete m_pSimpleRoot;
        delete m_pGroupRoot;
        m_pSimpleRoot = m_pGroupRoot = nullptr;
    }
    CUnreadMap::Iterator it(m_unread);
    for (UnreadEntry* e = it.First(0); e; e = it.Next(1))
        delete e->record;
    m_unread.Clear();
    if (g_pCurrent == this)
        g_pCurrent = nullptr;
}

void CContactListCtrl::SetNoticeHandlers(ContactNotice signOff, ContactNotice signOn, ContactNotice onlineAlert)
{
    m_pSignOff = signOff;
    m_pSignOn = signOn;
    m_pOnlineAlert = onlineAlert;
}

Services::CContactListData* CContactListCtrl::ContactList()
{
    return static_cast<Services::CContactListData*>(m_pBus->GetService(GUID_ContactList));
}

Services::CProtocolsManager* CContactListCtrl::Protocols()
{
    return static_cast<Services::CProtocolsManager*>(m_pBus->GetService(GUID_ProtocolsManager));
}

Services::CSettingsStore* CContactListCtrl::Settings()
{
    return static_cast<Services::CSettingsStore*>(m_pBus->GetService(GUID_SettingsStore));
}

HWND CContactListCtrl::GetMainWindow() const
{
    if (!m_hWnd)
        return nullptr;
    HWND root = GetAncestor(m_hWnd, GA_ROOT);
    return root ? root : m_hWnd;
}

// ---- Look-ups ----

CCLAccountItem* CContactListCtrl::FindAccountLocked(unsigned int accountId)
{
    return ChildWithId(m_pGroupRoot, &CCLAccountItem::m_nAccountId, accountId);
}

CCLGroupItem* CContactListCtrl::FindGroupLocked(CCLAccountItem* account, unsigned int groupId)
{
    return account ? ChildWithId(account, &CCLGroupItem::m_nGroupId, groupId) : nullptr;
}

CCLContactItem* CContactListCtrl::FindContactInGroupLocked(CCLGroupItem* group, unsigned int contactId)
{
    return group ? ChildWithId(group, &CCLContactItem::m_nContactId, contactId) : nullptr;
}

CCLContactItem* CContactListCtrl::FindContactInAnyGroupLocked(unsigned int contactId, CCLAccountItem** account,
                                                              CCLGroupItem** group)
{
    for (CCLItem* a = m_pGroupRoot->m_pFirstChild; a; a = a->m_pNext)
        for (CCLItem* g = a->m_pFirstChild; g; g = g->m_pNext)
        {
            CCLContactItem* c = FindContactInGroupLocked(static_cast<CCLGroupItem*>(g), contactId);
            if (!c)
                continue;
            if (account)
                *account = static_cast<CCLAccountItem*>(a);
            if (group)
                *group = static_cast<CCLGroupItem*>(g);
            return c;
        }
    return nullptr;
}

CCLCategoryItem* CContactListCtrl::CategoryLocked(int index)
{
    for (CCLItem* c = m_pSimpleRoot->m_pFirstChild; c; c = c->m_pNext)
        if (static_cast<CCLCategoryItem*>(c)->m_nIndex == index)
            return static_cast<CCLCategoryItem*>(c);
    return nullptr;
}

CCLContactItem* CContactListCtrl::FindContactInCategoriesLocked(unsigned int contactId, CCLCategoryItem** category)
{
    for (CCLItem* cat = m_pSimpleRoot->m_pFirstChild; cat; cat = cat->m_pNext)
    {
        for (CCLItem* c = cat->m_pFirstChild; c; c = c->m_pNext)
        {
            CCLContactItem* k = static_cast<CCLContactItem*>(c);
            if (k->m_nContactId == contactId)
            {
                if (category)
                    *category = static_cast<CCLCategoryItem*>(cat);
                return k;
            }
        }
    }
    return nullptr;
}

CCLCategoryItem* CContactListCtrl::GetCategory(int index)
{
    CZavLock lock(m_lock);
    return CategoryLocked(index);
}

bool CContactListCtrl::FindAccountItem(unsigned int accountId, CCLAccountItem*& account)
{
    CZavLock lock(m_lock);
    account = FindAccountLocked(accountId);
    return account != nullptr;
}

bool CContactListCtrl::FindGroupItem(unsigned int groupId, unsigned int accountId, CCLAccountItem*& account,
                                     CCLGroupItem*& group)
{
    CZavLock lock(m_lock);
    account = FindAccountLocked(accountId);
    group = FindGroupLocked(account, groupId);
    return account && group;
}

bool CContactListCtrl::FindGroupItemById(unsigned int groupId, CCLAccountItem*& account, CCLGroupItem*& group)
{
    Services::CContactListData* list = ContactList();
    account = nullptr;
    group = nullptr;
    return list && FindGroupItem(groupId, list->GetItemAccount(groupId), account, group);
}

bool CContactListCtrl::FindContactInGroups(unsigned int contactId, CCLAccountItem*& account, CCLGroupItem*& group,
                                           CCLContactItem*& contact)
{
    Services::CContactListData* list = ContactList();
    account = nullptr;
    group = nullptr;
    contact = nullptr;
    if (!list)
        return false;
    unsigned int accountId = list->GetItemAccount(contactId);
    unsigned int groupId = list->GetContactGroup(contactId);
    CZavLock lock(m_lock);
    account = FindAccountLocked(accountId);
    group = FindGroupLocked(account, groupId);
    contact = FindContactInGroupLocked(group, contactId);
    return contact != nullptr;
}

bool CContactListCtrl::FindContactInCategories(unsigned int contactId, CCLCategoryItem*& category,
                                               CCLContactItem*& contact)
{
    CZavLock lock(m_lock);
    category = nullptr;
    contact = FindContactInCategoriesLocked(contactId, &category);
    return contact != nullptr;
}

// ---- Modes and settings ----

void CContactListCtrl::Refresh(bool updateNow)
{
    if (!m_bPaintingEnabled || !m_hWnd)
        return;
    if (!IsGuiThread())
    {
        // The scroll bar's calls send to the window: a listener thread that made them would
        // wait for a GUI thread that may itself wait for a bus call.
        // One pending refresh covers every change before it runs.
        if (InterlockedExchange(&m_nRefreshPosted, 1) == 0)
            PostMessageW(m_hWnd, WM_REFRESH, updateNow ? 1 : 0, 0);
        return;
    }
    UpdateScrollInfo();
    InvalidateRect(m_hWnd, nullptr, FALSE);
    if (updateNow)
        UpdateWindow(m_hWnd);
}

bool CContactListCtrl::IsGuiThread() const
{
    return m_hWnd && GetWindowThreadProcessId(m_hWnd, nullptr) == GetCurrentThreadId();
}

void CContactListCtrl::Invalidate()
{
    if (m_hWnd)
        InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CContactListCtrl::SetMode(int mode)
{
    CCLItem* first;
    {
        CZavLock lock(m_lock);
        m_nMode = mode ? 1 : 0;
        first = CurrentRoot()->m_pFirstChild;
    }
    SetSelection(first);
    Refresh(true);
}

void CContactListCtrl::SetOnlyOnline(bool onlyOnline)
{
    CCLItem* first;
    {
        CZavLock lock(m_lock);
        m_bOnlyOnline = onlyOnline ? 1 : 0;
        for (CCLItem* cat = m_pSimpleRoot->m_pFirstChild; cat; cat = cat->m_pNext)
            if (static_cast<CCLCategoryItem*>(cat)->m_nIndex == CCLCategoryItem::OFFLINE)
                cat->m_bVisible = !onlyOnline;
        for (CCLItem* a = m_pGroupRoot->m_pFirstChild; a; a = a->m_pNext)
        {
            for (CCLItem* g = a->m_pFirstChild; g; g = g->m_pNext)
            {
                CCLGroupItem* group = static_cast<CCLGroupItem*>(g);
                for (CCLItem* c = g->m_pFirstChild; c; c = c->m_pNext)
                    if (IsOfflineUnmarked(c) && group->m_nGroupId != 0)
                        c->m_bVisible = !onlyOnline;
                if (!onlyOnline && group->m_nGroupId != 0)
                    group->m_bVisible = 1;
                else if (group->m_nGroupId == 0)
                    group->m_bVisible = group->m_pFirstChild != nullptr;
                else
                {
                    CCLContactItem* firstChild = static_cast<CCLContactItem*>(group->m_pFirstChild);
                    group->m_bVisible =
                        firstChild && (firstChild->m_status.m_nStatus > 1 || firstChild->m_bUnread);
                }
            }
        }
        first = CurrentRoot()->m_pFirstChild;
        // A hidden selection would be painted nowhere yet still be moved from.
        if (m_pSelection && !m_pSelection->m_bVisible && !onlyOnline)
            first = m_pSelection;
    }
    if (onlyOnline)
        SetSelection(first);
    Refresh(true);
}

void CContactListCtrl::SetColumns(int count)
{
    {
        CZavLock lock(m_lock);
        m_nColumns = ClampColumns(count);
        for (CCLItem* a = m_pGroupRoot->m_pFirstChild; a; a = a->m_pNext)
            static_cast<CCLAccountItem*>(a)->m_nColumns = m_nColumns;
    }
    Refresh(true);
}

void CContactListCtrl::OnSettingChanged(int code)
{
    CGlobalSettings* settings = GetGlobalSettings();
    if (!settings)
        return;
    if (code == 4)
        SetMode(static_cast<int>(settings->m_nCLMode));
    else if (code == 5)
        SetOnlyOnline(settings->m_bOnlyOnline != 0);
    else if (code == 6)
        SetColumns(static_cast<int>(settings->m_nCLColumns));
}

// ---- Unread marks ----

CLUnreadRecord* CContactListCtrl::FindUnread(unsigned int contactId)
{
    UnreadEntry key = {contactId, nullptr};
    UnreadEntry* e = m_unread.Find(key);
    return e ? e->record : nullptr;
}

void CContactListCtrl::MarkUnread(unsigned int contactId, unsigned int eventKey, unsigned int icon)
{
    Services::CContactListData* list = ContactList();
    if (!list)
        return;
    unsigned int groupId = list->GetContactGroup(contactId);
    unsigned int accountId = list->GetItemAccount(contactId);
    {
        CZavLock lock(m_lock);
        CCLGroupItem* group = FindGroupLocked(FindAccountLocked(accountId), groupId);
        CCLContactItem* inGroup = FindContactInGroupLocked(group, contactId);
        CCLCategoryItem* category = nullptr;
        CCLContactItem* inSimple = FindContactInCategoriesLocked(contactId, &category);
        if (!inGroup || !inSimple)
            return;
        inGroup->m_bUnread = 1;
        group->RemoveChild(inGroup);
        group->InsertSorted(inGroup);
        inSimple->m_bUnread = 1;
        category->RemoveChild(inSimple);
        int target = groupId != 0 ? CCLCategoryItem::ONLINE : CCLCategoryItem::NOT_IN_LIST;
        if (CCLCategoryItem* into = CategoryLocked(target))
            into->InsertSorted(inSimple);
    }
    CLUnreadEvent ev = {eventKey, icon};
    CLUnreadRecord* record = FindUnread(contactId);
    if (record)
    {
        record->events.Add(ev);
        return;
    }
    record = new CLUnreadRecord();
    record->groupId = groupId;
    record->accountId = accountId;
    record->events.Add(ev);
    UnreadEntry entry = {contactId, record};
    m_unread.Insert(entry);
}

void CContactListCtrl::ResortSeen(unsigned int contactId, unsigned int groupId)
{
    CZavLock lock(m_lock);
    CCLGroupItem* group = nullptr;
    CCLContactItem* inGroup = FindContactInAnyGroupLocked(contactId, nullptr, &group);
    CCLCategoryItem* category = nullptr;
    CCLContactItem* inSimple = FindContactInCategoriesLocked(contactId, &category);
    if (!inGroup || !inSimple)
        return;
    inGroup->m_bUnread = 0;
    group->RemoveChild(inGroup);
    group->InsertSorted(inGroup);
    inSimple->m_bUnread = 0;
    category->RemoveChild(inSimple);
    int target = groupId == 0 ? CCLCategoryItem::NOT_IN_LIST
                              : (inSimple->m_status.m_nStatus > 1 ? CCLCategoryItem::ONLINE : CCLCategoryItem::OFFLINE);
    if (CCLCategoryItem* into = CategoryLocked(target))
        into->InsertSorted(inSimple);
}

int CContactListCtrl::MarkSeen(unsigned int contactId)
{
    int n = 0;
    unsigned int groupId = 0;
    CLUnreadRecord* record = FindUnread(contactId);
    bool marked = record != nullptr;
    if (record)
    {
        n = record->events.GetCount();
        groupId = record->groupId;
        UnreadEntry key = {contactId, nullptr};
        m_unread.Erase(key);
        delete record;
    }
    else
    {
        Services::CContactListData* list = ContactList();
        groupId = list ? list->GetContactGroup(contactId) : 0;
    }
    {
        CZavLock lock(m_lock);
        if (!FindContactInAnyGroupLocked(contactId, nullptr, nullptr) ||
            !FindContactInCategoriesLocked(contactId, nullptr))
            return -1;
    }
    ResortSeen(contactId, groupId);
    // The blink timer stops with the last mark and would leave its last phase on the screen.
    if (marked && m_bPaintingEnabled)
        Invalidate();
    return n;
}

unsigned int CContactListCtrl::RemoveUnreadEvent(unsigned int eventKey)
{
    CUnreadMap::Iterator it(m_unread);
    for (UnreadEntry* e = it.First(0); e; e = it.Next(1))
    {
        CZavArray<CLUnreadEvent>& events = e->record->events;
        for (int i = 0; i < events.GetCount(); ++i)
        {
            if (events[i].eventKey != eventKey)
                continue;
            events.RemoveAt(i);
            unsigned int contactId = e->contactId;
            if (events.GetCount() == 0)
            {
                CLUnreadRecord* record = e->record;
                unsigned int groupId = record->groupId;
                m_unread.Erase(*e);
                delete record;
                ResortSeen(contactId, groupId);
                Invalidate();
            }
            return contactId;
        }
    }
    return 0;
}

int CContactListCtrl::GetUnreadIcon(unsigned int contactId)
{
    CLUnreadRecord* record = FindUnread(contactId);
    if (!record || record->events.GetCount() == 0)
        return -1;
    return static_cast<int>(record->events[0].icon);
}

bool CContactListCtrl::GroupHasUnread(unsigned int groupId)
{
    CUnreadMap::Iterator it(m_unread);
    for (UnreadEntry* e = it.First(0); e; e = it.Next(1))
        if (e->record->groupId == groupId)
            return true;
    return false;
}

bool CContactListCtrl::AccountHasUnread(unsigned int accountId)
{
    CUnreadMap::Iterator it(m_unread);
    for (UnreadEntry* e = it.First(0); e; e = it.Next(1))
        if (e->record->accountId == accountId)
            return true;
    return false;
}

// ---- Bus events ----

unsigned int CContactListCtrl::OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1,
                                       CEventArg* arg2)
{
    try
    {
        if (sender == GUID_ProtocolsManager)
        {
            if (!Protocols())
                return 0;
            if (name == CZavString(BusName::Added))
                OnAccountAdded(IntOf(arg1));
            else if (name == CZavString(BusName::Deleted))
                OnAccountDeleted(IntOf(arg1));
            else if (name == CZavString(BusName::Moved))
                OnAccountMoved(IntOf(arg1), IntOf(arg2));
            else if (name == CZavString(BusName::AccountChanged))
                OnAccountChanged(IntOf(arg1));
        }
        else if (sender == GUID_ContactList)
        {
            if (!ContactList())
                return 0;
            if (name == CZavString(BusName::TransactionBegin))
                m_bPaintingEnabled = 0;
            else if (name == CZavString(BusName::TransactionEnd))
            {
                m_bPaintingEnabled = 1;
                Refresh();
            }
            else if (name == CZavString(BusName::GroupAdded))
                OnGroupAdded(IntOf(arg1));
            else if (name == CZavString(BusName::GroupDelete))
                OnGroupDelete(IntOf(arg1));
            else if (name == CZavString(BusName::GroupChanged))
                OnGroupChanged(IntOf(arg1));
            else if (name == CZavString(BusName::ContactAdded))
                OnContactAdded(IntOf(arg1), IntOf(arg2));
            else if (name == CZavString(BusName::ContactDelete))
                OnContactDelete(IntOf(arg1));
            else if (name == CZavString(BusName::ContactStatusChanged) && arg2)
                OnContactStatusChanged(IntOf(arg1), static_cast<CEventArgContactStatusInfo*>(arg2)->m_info);
            else if (name == CZavString(BusName::ContactChanged))
                OnContactChanged(IntOf(arg1));
        }
    }
    catch (...)
    {
    }
    return 0;
}

void CContactListCtrl::OnAccountAdded(unsigned int accountId)
{
    Services::CProtocolsManager* pm = Protocols();
    CZavString name = pm->GetAccountName(accountId, false);
    Protocols::ProtocolEntry protocol = pm->GetAccountProtocol(accountId);
    unsigned char open = 1;
    if (!pm->GetAccountByte(accountId, CZavString(L"CLCtrl account open"), &open))
        open = 1;
    CCLItem* select = nullptr;
    {
        CZavLock lock(m_lock);
        if (FindAccountLocked(accountId))
            return;
        CCLAccountItem* account = new CCLAccountItem(accountId, name, protocol.m_nIconImage, m_nColumns);
        account->m_bOpen = open ? 1 : 0;
        m_pGroupRoot->InsertSorted(account);
        CCLGroupItem* notInList = new CCLGroupItem(0, CZavString(L"Not in list"), m_nColumns);
        notInList->m_bVisible = 0;
        account->InsertSorted(notInList);
        if (!m_pSelection && m_nMode == 1)
            select = m_pGroupRoot->m_pFirstChild;
    }
    if (select)
        SetSelection(select);
    Refresh();
}

void CContactListCtrl::OnAccountDeleted(unsigned int accountId)
{
    CCLItem* select = nullptr;
    bool reselect = false;
    {
        CZavLock lock(m_lock);
        CCLAccountItem* account = FindAccountLocked(accountId);
        if (!account)
            return;
        if (IsWithin(m_pSelection, account))
            m_pSelection = nullptr;
        m_pGroupRoot->RemoveChild(account);
        delete account;
        if (m_nMode == 1)
        {
            reselect = true;
            select = m_pGroupRoot->m_pFirstChild;
        }
    }
    if (reselect)
        SetSelection(select);
    Refresh();
}

void CContactListCtrl::OnAccountMoved(unsigned int accountId, unsigned int position)
{
    {
        CZavLock lock(m_lock);
        CCLAccountItem* account = FindAccountLocked(accountId);
        if (!account)
            return;
        m_pGroupRoot->RemoveChild(account);
        m_pGroupRoot->InsertAt(static_cast<int>(position), account);
    }
    Refresh();
}

void CContactListCtrl::OnAccountChanged(unsigned int accountId)
{
    CZavString name = Protocols()->GetAccountName(accountId, false);
    {
        CZavLock lock(m_lock);
        CCLAccountItem* account = FindAccountLocked(accountId);
        if (!account)
            return;
        account->m_sName = name;
    }
    if (m_bPaintingEnabled && m_nMode == 1)
        Invalidate();
}

void CContactListCtrl::OnGroupAdded(unsigned int groupId)
{
    Services::CContactListData* list = ContactList();
    unsigned int accountId = list->GetItemAccount(groupId);
    CZavString name;
    list->GetItemString(groupId, CZavString(kAliasKey), name);
    unsigned char open = 1;
    if (!list->GetItemByte(groupId, CZavString(L"CLCtrl group open"), &open))
        open = 1;
    {
        CZavLock lock(m_lock);
        CCLAccountItem* account = FindAccountLocked(accountId);
        if (!account || FindGroupLocked(account, groupId))
            return;
        CCLGroupItem* group = new CCLGroupItem(groupId, name, m_nColumns);
        group->m_bVisible = !m_bOnlyOnline;
        group->m_bOpen = open ? 1 : 0;
        account->InsertSorted(group);
    }
    Refresh();
}

void CContactListCtrl::OnGroupChanged(unsigned int groupId)
{
    Services::CContactListData* list = ContactList();
    unsigned int accountId = list->GetItemAccount(groupId);
    CZavString name;
    list->GetItemString(groupId, CZavString(kAliasKey), name);
    {
        CZavLock lock(m_lock);
        CCLGroupItem* group = FindGroupLocked(FindAccountLocked(accountId), groupId);
        if (!group)
            return;
        group->m_sName = name;
    }
    if (m_bPaintingEnabled && m_nMode == 1)
        Invalidate();
}

void CContactListCtrl::OnGroupDelete(unsigned int groupId)
{
    unsigned int accountId = ContactList()->GetItemAccount(groupId);
    CCLItem* select = nullptr;
    bool reselect = false;
    {
        CZavLock lock(m_lock);
        CCLAccountItem* account = FindAccountLocked(accountId);
        CCLGroupItem* group = FindGroupLocked(account, groupId);
        if (!group || groupId == 0)
            return;
        if (IsWithin(m_pSelection, group))
        {
            select = group->m_pPrev ? group->m_pPrev : account;
            reselect = true;
            m_pSelection = nullptr;
        }
        account->RemoveChild(group);
        delete group;
    }
    if (reselect)
        SetSelection(select);
    Refresh();
}

void CContactListCtrl::OnContactAdded(unsigned int contactId, unsigned int groupId)
{
    Services::CContactListData* list = ContactList();
    Services::CProtocolsManager* pm = Protocols();
    unsigned int accountId = list->GetItemAccount(contactId);
    CZavString name;
    list->GetItemString(contactId, CZavString(kAliasKey), name);
    // A synchronous call to the account: made before the lock, which the GUI thread paints under.
    CContactStatusInfo status;
    if (pm)
        pm->GetContactStatusInfo(accountId, contactId, &status);
    {
        CZavLock lock(m_lock);
        CCLAccountItem* account = FindAccountLocked(accountId);
        CCLGroupItem* group = FindGroupLocked(account, groupId);
        if (!account || !group || FindContactInGroupLocked(group, contactId))
            return;
        CCLContactItem* inGroup = new CCLContactItem(contactId, accountId, name, account->m_nColumns, status, groupId);
        if (m_bOnlyOnline && groupId != 0)
            inGroup->m_bVisible = 0;
        else
            group->m_bVisible = 1;
        group->InsertSorted(inGroup);
        // The twins are made together: no twin in the group tree means none in the simple one.
        {
            CCLContactItem* inSimple =
                new CCLContactItem(contactId, accountId, name, account->m_nColumns, status, groupId);
            int target = groupId == 0 ? CCLCategoryItem::NOT_IN_LIST : CCLCategoryItem::OFFLINE;
            for (CCLItem* cat = m_pSimpleRoot->m_pFirstChild; cat; cat = cat->m_pNext)
            {
                if (static_cast<CCLCategoryItem*>(cat)->m_nIndex != target)
                    continue;
                cat->InsertSorted(inSimple);
                if (target == CCLCategoryItem::NOT_IN_LIST)
                    cat->m_bVisible = 1;
            }
        }
    }
    Refresh();
}

void CContactListCtrl::OnContactDelete(unsigned int contactId)
{
    CCLItem* select = nullptr;
    bool reselect = false;
    bool currentChanged = false;
    {
        CZavLock lock(m_lock);
        CCLGroupItem* group = nullptr;
        CCLContactItem* inGroup = FindContactInAnyGroupLocked(contactId, nullptr, &group);
        if (inGroup)
        {
            if (m_pSelection == inGroup)
            {
                select = inGroup->m_pPrev ? inGroup->m_pPrev : group;
                reselect = true;
                m_pSelection = nullptr;
            }
            group->RemoveChild(inGroup);
            delete inGroup;
            if (!group->m_pFirstChild ||
                (m_bOnlyOnline && IsOfflineUnmarked(group->m_pFirstChild) && group->m_nGroupId != 0))
                group->m_bVisible = 0;
            currentChanged = currentChanged || m_nMode == 1;
        }
        CCLCategoryItem* category = nullptr;
        CCLContactItem* inSimple = FindContactInCategoriesLocked(contactId, &category);
        if (inSimple)
        {
            if (m_pSelection == inSimple)
            {
                select = inSimple->m_pPrev ? inSimple->m_pPrev : category;
                reselect = true;
                m_pSelection = nullptr;
            }
            category->RemoveChild(inSimple);
            delete inSimple;
            if (!category->m_pFirstChild && category->m_nIndex != CCLCategoryItem::ONLINE)
                category->m_bVisible = 0;
            currentChanged = currentChanged || m_nMode == 0;
        }
        if (reselect && select)
            m_nRememberedColumn = select->GetColumnIndex();
    }
    if (reselect)
        SetSelection(select);
    if (currentChanged)
        Refresh();
}

void CContactListCtrl::OnContactStatusChanged(unsigned int contactId, const CContactStatusInfo& info)
{
    Services::CContactListData* list = ContactList();
    Services::CProtocolsManager* pm = Protocols();
    unsigned int accountId = list->GetItemAccount(contactId);
    CZavTime logon;
    bool signedOn = pm && pm->GetLogonDate(accountId, &logon) != 0;
    unsigned int logonTime = signedOn ? logon.GetUnixTime() : 0;
    bool signOff = false, signOn = false;
    CCLItem* select = nullptr;
    bool reselect = false;
    {
        CZavLock lock(m_lock);
        unsigned int status = info.m_nStatus;
        CCLAccountItem* account = nullptr;
        CCLGroupItem* group = nullptr;
        CCLContactItem* inGroup = FindContactInAnyGroupLocked(contactId, &account, &group);
        if (inGroup)
        {
            inGroup->m_status = info;
            group->RemoveChild(inGroup);
            group->InsertSorted(inGroup);
            if (status <= 1 && !inGroup->m_bUnread && m_bOnlyOnline && group->m_nGroupId != 0)
            {
                inGroup->m_bVisible = 0;
                CCLContactItem* first = static_cast<CCLContactItem*>(group->m_pFirstChild);
                bool hideGroup = first && first->m_status.m_nStatus == 0 && !first->m_bUnread;
                if (hideGroup)
                    group->m_bVisible = 0;
                if (hideGroup && m_pSelection == group)
                {
                    select = account;
                    reselect = true;
                }
                if (m_pSelection == inGroup)
                {
                    CCLItem* prev = PrevVisible(inGroup);
                    select = hideGroup ? static_cast<CCLItem*>(account) : (prev ? prev : group);
                    reselect = true;
                }
            }
            else if (status > 1 || inGroup->m_bUnread)
            {
                inGroup->m_bVisible = 1;
                group->m_bVisible = 1;
            }
        }
        CCLCategoryItem* category = nullptr;
        CCLContactItem* inSimple = FindContactInCategoriesLocked(contactId, &category);
        if (inSimple)
        {
            int was = category->m_nIndex;
            category->RemoveChild(inSimple);
            inSimple->m_status = info;
            bool offline = status <= 1 && !inSimple->m_bUnread;
            int target = offline ? CCLCategoryItem::OFFLINE : CCLCategoryItem::ONLINE;
            CCLCategoryItem* into = CategoryLocked(target);
            into->InsertSorted(inSimple);
            if (offline)
            {
                if (!into->m_bVisible && m_pSelection == inSimple)
                {
                    select = inSimple->m_pPrev ? inSimple->m_pPrev : m_pSimpleRoot->m_pFirstChild;
                    reselect = true;
                }
                // The notice is for a contact that signed off, not one that is still connecting.
                signOff = was != CCLCategoryItem::OFFLINE && status == 0;
            }
            else if (was != CCLCategoryItem::ONLINE && signedOn && logonTime != 0)
            {
                unsigned int now = static_cast<unsigned int>(time(nullptr));
                signOn = logonTime + s_nOnlineAlertDelaySec < now;
            }
        }
        if (reselect && select)
            m_nRememberedColumn = select->GetColumnIndex();
    }
    if (reselect)
        SetSelection(select);
    if (signOff && m_pSignOff)
        m_pSignOff(contactId);
    if (signOn && m_hWnd)
        PostMessageW(m_hWnd, WM_CONTACT_ONLINE, contactId, 0);
    Refresh();
}

void CContactListCtrl::OnContactChanged(unsigned int contactId)
{
    CZavString name;
    ContactList()->GetItemString(contactId, CZavString(kAliasKey), name);
    {
        CZavLock lock(m_lock);
        for (CCLItem* a = m_pGroupRoot->m_pFirstChild; a; a = a->m_pNext)
            for (CCLItem* g = a->m_pFirstChild; g; g = g->m_pNext)
            {
                CCLGroupItem* group = static_cast<CCLGroupItem*>(g);
                CCLContactItem* c = FindContactInGroupLocked(group, contactId);
                if (c)
                {
                    // A new name moves the contact to its place among its siblings.
                    c->m_sName = name;
                    group->RemoveChild(c);
                    group->InsertSorted(c);
                }
            }
        CCLCategoryItem* category = nullptr;
        CCLContactItem* c = FindContactInCategoriesLocked(contactId, &category);
        if (c)
        {
            c->m_sName = name;
            category->RemoveChild(c);
            category->InsertSorted(c);
        }
    }
    if (m_bPaintingEnabled)
        Invalidate();
}
