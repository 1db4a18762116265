// The contact-list data service: items, not-in-list contacts, events, the "CL" listener and "CL data".
#include "ContactListData.h"
#include "ProtocolsManager.h"
#include "SettingsStore.h"
#include "CoreServicesBlob.h"
#include <new>
#include <string.h>

namespace Services
{

namespace
{

// An entry's position is its event number: the constructor registers entry i into m_events[i], and
// Fire indexes m_events with the Ev constants. This order has to match the enumeration, or
// subscribers would get one event under the name of another. ContactMove is absent because it is a
// request to the listener and is not fired as an event.
const wchar_t* const kEventNames[] = {
    BusName::TransactionBegin, BusName::TransactionEnd, BusName::GroupAdded, BusName::GroupDelete, BusName::GroupChanged, BusName::ContactAdded,
    BusName::ContactDelete, BusName::ContactStatusChanged, BusName::ContactChanged, BusName::MessageReceived, BusName::MessageAckReceived,
    BusName::TypingNotification, BusName::MessageFromNILReceived};

// The key of the saved lists in the settings store. This and the record names below are part of
// the stored format, so a changed spelling would leave lists already saved unfound.
const wchar_t kClData[] = L"CL data";
const wchar_t kReceiveFromNotInList[] = L"Receive messages from contacts not in cl";
// The property that GetNotInListContact compares to recognise a sender, and that it fills in when
// it creates a contact.
const wchar_t kAccountName[] = L"Account name";
// Written as the name of a group's record, but not looked at on loading: LoadAccountList knows a
// group by the "Group settings" record inside it.
const wchar_t kGroup[] = L"Group";
const wchar_t kContact[] = L"Contact";
const wchar_t kGroupSettings[] = L"Group settings";

// Group ids count from 1 and contact ids from 0x80000001, for the whole run.
unsigned int s_nNextGroupId = 1;
// Groups and contacts share m_listed, so the two ranges must stay apart. A counter moves on only
// after a successful insert, and 0 stays free to mean "none" or "failed".
unsigned int s_nNextContactId = 0x80000001;

// Gives null when memory runs out; IntValue then reports the argument as missing. Callers hand the
// object to Post or Fire and do not delete it.
CEventArg* IntArg(unsigned int value)
{
    return new (std::nothrow) CEventArgInt(value);
}

// The cast is not checked, so this may be used only for events whose argument is known to be an
// integer. With a null argument *value keeps what the caller put there, which is how OnEvent gets
// group 0 for a move without a group.
bool IntValue(CEventArg* arg, unsigned int* value)
{
    if (!arg)
        return false;
    *value = static_cast<CEventArgInt*>(arg)->m_nValue;
    return true;
}

// The records of a serialised property list appended to list; false when it does not parse.
bool AppendParsed(CPropertyList& list, const unsigned char* data, unsigned int size)
{
    // No data is a valid empty list. SerializedRecord writes an item without properties as a bare
    // name, and such an item has to load again without an error.
    if (size == 0)
        return true;
    if (!IsPropertyListBlob(data, size))
        return false;
    // Parsing goes into a separate list, so data that is damaged or has bytes left over adds
    // nothing to the caller's list.
    CPropertyList parsed;
    if (parsed.Parse(data, size) != size)
        return false;
    // Add and not Set, because nested lists hold many records of the same name, such as one
    // "Contact" for each contact of a group.
    for (int i = 0; i < parsed.GetCount(); ++i)
        list.Add(parsed[i]);
    return true;
}

// Packs a whole list into the data of one record, which is how the levels of "CL data" are nested.
// An empty list, or a failed allocation, gives a record with the name alone.
CProperty SerializedRecord(const wchar_t* name, const CPropertyList& list)
{
    unsigned int size = list.GetSerializedSize();
    if (size == 0)
        return CProperty(CZavString(name));
    unsigned char* data = new (std::nothrow) unsigned char[size];
    if (!data)
        return CProperty(CZavString(name));
    unsigned int written = list.Serialize(data, size);
    CProperty record(CZavString(name), data, written);
    delete[] data;
    return record;
}

} // namespace

// The bus knows this small object as the "CL" listener; the work is done in the owner's OnEvent.
unsigned int CContactListData::CListener::OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1,
                                                  CEventArg* arg2)
{
    return m_pOwner->OnEvent(sender, name, arg1, arg2);
}

CContactListData::CContactListData(CServicesManager* bus)
    : m_pBus(bus), m_listener(this), m_nServiceId(0), m_nListenerId(0), m_nLoadedSubscription(0),
      m_nTransactionDepth(0)
{
    // Handles are zeroed before the first call to the bus, so none is read uninitialised if a call
    // arrives while the rest are still being registered.
    for (int i = 0; i < EventCount; ++i)
        m_events[i] = 0;
    for (int i = 0; i < 3; ++i)
        m_accountSubscriptions[i] = 0;
    m_nServiceId = m_pBus->RegisterService(GUID_ContactList, this);
    m_nListenerId = m_pBus->CreateListener(&m_listener, CZavString(L"CL"));
    for (int i = 0; i < EventCount; ++i)
        m_events[i] = m_pBus->RegisterEvent(GUID_ContactList, CZavString(kEventNames[i]));
    // Needs the listener id from above. The account events are not subscribed to here but in
    // OnEvent, when Loaded arrives.
    m_nLoadedSubscription = m_pBus->Subscribe(GUID_ServicesManager, CZavString(BusName::Loaded), m_nListenerId);
}

CContactListData::~CContactListData()
{
    // Comes first because it reads the account sets and items that are freed below. It is called
    // without the lock, since it asks the accounts for their names.
    SaveLists();
    // The listener goes before the items: a request still running on its thread must not
    // find them freed.
    m_pBus->DestroyListener(m_nListenerId);
    {
        // The two item maps own the items, while the account sets and the groups' m_contacts
        // merely point to them. Deleting through the maps therefore frees each item once, whether
        // or not it is in a group.
        CZavLock lock(m_lock);
        CItemMap::Iterator listed(m_listed);
        for (ItemEntry* e = listed.First(0); e; e = listed.Next(1))
            delete e->item;
        CItemMap::Iterator nil(m_notInList);
        for (ItemEntry* e = nil.First(0); e; e = nil.Next(1))
            delete e->item;
        // The sets themselves belong to the account entries; their items are already gone by now.
        CAccountMap::Iterator accounts(m_accounts);
        for (AccountEntry* e = accounts.First(0); e; e = accounts.Next(1))
            delete e->items;
        m_listed.Clear();
        m_notInList.Clear();
        m_accounts.Clear();
        m_loadedNames.Clear();
    }
    m_pBus->UnregisterService(m_nServiceId);
}

// ---- look-ups (under the lock) ----

CContactListData::ItemEntry* CContactListData::FindListed(unsigned int itemId)
{
    // Entries are found by itemId alone, so the account and item of a probe can stay empty. The
    // result points into the map: use it under the lock and copy what is needed before erasing.
    ItemEntry probe = {itemId, 0, nullptr};
    return m_listed.Find(probe);
}

CContactListData::ItemEntry* CContactListData::FindNotInList(unsigned int itemId)
{
    ItemEntry probe = {itemId, 0, nullptr};
    return m_notInList.Find(probe);
}

// The order of the two searches does not matter for the result: contacts of both maps take their
// ids from one counter, so no id is in both.
CContactListData::CItem* CContactListData::FindAnyItem(unsigned int itemId)
{
    ItemEntry* e = FindListed(itemId);
    if (!e)
        e = FindNotInList(itemId);
    return e ? e->item : nullptr;
}

// The set is also the mark that an account exists. OnAccountAdded creates it, and null here means
// the account is unknown or already deleted.
CContactListData::CItemSet* CContactListData::FindAccountSet(unsigned int accountId)
{
    AccountEntry probe = {accountId, nullptr};
    AccountEntry* e = m_accounts.Find(probe);
    return e ? e->items : nullptr;
}

CContactListData::CItem* CContactListData::FindInSet(CItemSet& set, unsigned int itemId)
{
    // The set holds pointers but is searched by the id behind them, so a temporary contact
    // carrying the wanted id serves as the probe. It finds groups as well; RemoveGroup relies on
    // that.
    CContact probeItem(itemId, 0);
    CItem* probe = &probeItem;
    CItem** found = set.Find(probe);
    return found ? *found : nullptr;
}

// Names GUID_ContactList as the sender, which is how OnEvent tells the service's own requests from
// events of the other services.
void CContactListData::Post(const wchar_t* request, CEventArg* arg1, CEventArg* arg2)
{
    m_pBus->CallListener(m_nListenerId, GUID_ContactList, CZavString(request), arg1, arg2, false);
}

// Synchronous events are fired without m_lock held, because a subscriber may call back into this
// service from another thread and would wait for the lock while we wait for it. Asynchronous ones
// may be fired under the lock.
unsigned int CContactListData::Fire(int event, CEventArg* arg1, CEventArg* arg2, bool synchronous)
{
    return m_pBus->FireEvent(m_events[event], arg1, arg2, synchronous);
}

// ---- slots ----

void CContactListData::BeginTransaction()
{
    CZavLock lock(m_lock);
    // Transactions nest, and the depth is shared by all callers. Begin, begin, end, end takes it
    // through 1, 2, 1, 0, and subscribers see one begin and one end.
    if (m_nTransactionDepth++ == 0)
        Fire(EvTransactionBegin, nullptr, nullptr, false);
}

void CContactListData::EndTransaction()
{
    CZavLock lock(m_lock);
    // An end without a begin is ignored. The depth is unsigned, so counting down from 0 would wrap
    // to 4294967295 and the next real begin would not be announced.
    if (m_nTransactionDepth == 0)
        return;
    if (--m_nTransactionDepth == 0)
        Fire(EvTransactionEnd, nullptr, nullptr, false);
}

// Creates the group silently. The caller fills in the properties and then calls NotifyGroupAdded,
// so that subscribers find a complete group; LoadAccountList shows the order. Returns 0 for an
// unknown account or on failure.
unsigned int CContactListData::AddGroup(unsigned int accountId)
{
    try
    {
        CZavLock lock(m_lock);
        CItemSet* set = FindAccountSet(accountId);
        if (!set)
            return 0;
        CGroup* group = new (std::nothrow) CGroup(s_nNextGroupId);
        if (!group)
            return 0;
        ItemEntry entry = {group->m_nId, accountId, group};
        CItem* item = group;
        if (!m_listed.Insert(entry))
        {
            delete group;
            return 0;
        }
        // A group has to be in both the map and its account's set: look-ups by id use the first,
        // while listing and saving walk the second. If the second insert fails, the first is
        // undone.
        if (!set->Insert(item))
        {
            m_listed.Erase(entry);
            delete group;
            return 0;
        }
        return s_nNextGroupId++;
    }
    catch (...)
    {
        return 0;
    }
}

void CContactListData::NotifyGroupAdded(unsigned int groupId)
{
    CZavLock lock(m_lock);
    ItemEntry* e = FindListed(groupId);
    // An id that is unknown, or that belongs to a contact, is dropped silently. The other Notify
    // methods check in the same way for their own kind of item.
    if (e && e->item->IsGroup())
        Fire(EvGroupAdded, IntArg(groupId), nullptr, false);
}

void CContactListData::DeleteGroup(unsigned int groupId)
{
    // The removal itself is RemoveGroup, run from the listener, so the group may still be listed
    // when this returns.
    Post(BusName::GroupDelete, IntArg(groupId), nullptr);
}

void CContactListData::NotifyGroupChanged(unsigned int groupId)
{
    CZavLock lock(m_lock);
    ItemEntry* e = FindListed(groupId);
    if (e && e->item->IsGroup())
        Fire(EvGroupChanged, IntArg(groupId), nullptr, false);
}

unsigned int CContactListData::AddContact(unsigned int accountId, unsigned int groupId)
{
    try
    {
        CZavLock lock(m_lock);
        CGroup* group = nullptr;
        // Group 0 means a contact outside any group. Any other value must be the id of a listed
        // group, otherwise nothing is added.
        if (groupId != 0)
        {
            ItemEntry* e = FindListed(groupId);
            if (!e || !e->item->IsGroup())
                return 0;
            group = static_cast<CGroup*>(e->item);
        }
        CContact* contact = new (std::nothrow) CContact(s_nNextContactId, groupId);
        if (!contact)
            return 0;
        ItemEntry entry = {contact->m_nId, accountId, contact};
        if (!m_listed.Insert(entry))
        {
            delete contact;
            return 0;
        }
        CItem* item = contact;
        // A contact sits in one set only: its group's, or the account's own if it has no group.
        // RemoveContact and MoveContactNow rely on m_nGroupId to tell which.
        CItemSet* set = group ? &group->m_contacts : FindAccountSet(accountId);
        if (set)
            set->Insert(item);
        return s_nNextContactId++;
    }
    catch (...)
    {
        return 0;
    }
}

void CContactListData::NotifyContactAdded(unsigned int contactId)
{
    CZavLock lock(m_lock);
    ItemEntry* e = FindListed(contactId);
    // The second argument is the group id, 0 for a contact outside any group.
    if (e && !e->item->IsGroup())
        Fire(EvContactAdded, IntArg(contactId), IntArg(static_cast<CContact*>(e->item)->m_nGroupId), false);
}

void CContactListData::DeleteContact(unsigned int contactId)
{
    Post(BusName::ContactDelete, IntArg(contactId), nullptr);
}

unsigned int CContactListData::MoveContact(unsigned int contactId, unsigned int groupId)
{
    Post(BusName::ContactMove, IntArg(contactId), IntArg(groupId));
    // Says nothing about the outcome: MoveContactNow checks the ids later, and its result does not
    // come back here.
    return 1;
}

unsigned int CContactListData::GetContactGroup(unsigned int contactId)
{
    CZavLock lock(m_lock);
    ItemEntry* e = FindListed(contactId);
    // A result of 0 is ambiguous: the contact has no group, the id is unknown, or the id is a
    // group's. A not-in-list contact gives 0 too, as just the listed items are searched.
    if (!e || e->item->IsGroup())
        return 0;
    return static_cast<CContact*>(e->item)->m_nGroupId;
}

void CContactListData::NotifyContactStatusChanged(unsigned int contactId, const CContactStatusInfo& info)
{
    CZavLock lock(m_lock);
    ItemEntry* e = FindListed(contactId);
    if (e && !e->item->IsGroup())
        Fire(EvContactStatusChanged, IntArg(contactId), NewEventArgContactStatusInfo(info), false);
}

void CContactListData::NotifyContactChanged(unsigned int contactId)
{
    CZavLock lock(m_lock);
    ItemEntry* e = FindListed(contactId);
    if (e && !e->item->IsGroup())
        Fire(EvContactChanged, IntArg(contactId), nullptr, false);
}

bool CContactListData::AcceptMessageFromNotInList(unsigned int contactId, const CMessageRecord& message)
{
    // Synchronous, because the subscribers' answer is the return value and the caller has to wait
    // for it.
    unsigned int result = Fire(EvMessageFromNILReceived, IntArg(contactId), NewEventArgMessage(message), true);
    // A subscriber that did not answer in time, or a failed delivery, is no "accept":
    // the anti-spam check must not fail open.
    if (result == BUS_TIMEOUT || result == BUS_NOT_REGISTERED || result == BUS_EXCEPTION || result == BUS_POST_FAILED)
        return false;
    return result != 0;
}

void CContactListData::MessageReceived(unsigned int contactId, const CMessageRecord& message)
{
    // Posted and not fired directly: OnEvent passes it on after finding the id among the listed
    // contacts. The same goes for the acknowledgement and typing calls below.
    Post(BusName::MessageReceived, IntArg(contactId), NewEventArgMessage(message));
}

void CContactListData::MessageAckReceived(unsigned int contactId, unsigned int value)
{
    Post(BusName::MessageAckReceived, IntArg(contactId), IntArg(value));
}

void CContactListData::TypingNotification(unsigned int contactId, unsigned int value)
{
    Post(BusName::TypingNotification, IntArg(contactId), IntArg(value));
}

// Despite its name this can return a listed contact: the account's own list is searched first,
// then the not-in-list contacts, and a new contact is made only if neither has the name. Repeated
// calls with one name thus give the same id as long as that contact exists.
unsigned int CContactListData::GetNotInListContact(unsigned int accountId, const CZavString& accountName)
{
    try
    {
        CZavLock lock(m_lock);
        const CZavString key(kAccountName);
        unsigned int match = 0;
        auto matches = [&](CItem* item) {
            // A contact without the property compares as an empty name.
            CProperty* p = item->m_properties.Find(key);
            CZavString name = p ? p->GetString() : CZavString();
            return name == accountName;
        };
        CItemSet* set = FindAccountSet(accountId);
        if (set)
        {
            // Two levels have to be walked, since the account's set holds groups and ungrouped
            // contacts while grouped contacts are found only through their group. The search does
            // not stop at a hit, so among several matches the one visited last is returned.
            CItemSet::Iterator it(*set);
            for (CItem** item = it.First(0); item; item = it.Next(1))
            {
                if ((*item)->IsGroup())
                {
                    CItemSet::Iterator contacts(static_cast<CGroup*>(*item)->m_contacts);
                    for (CItem** c = contacts.First(0); c; c = contacts.Next(1))
                        if (matches(*c))
                            match = (*c)->m_nId;
                }
                else if (matches(*item))
                {
                    match = (*item)->m_nId;
                }
            }
        }
        if (!match)
        {
            // This map mixes the contacts of all accounts, so the account is compared as well as
            // the name.
            CItemMap::Iterator it(m_notInList);
            for (ItemEntry* e = it.First(0); e; e = it.Next(1))
                if (e->accountId == accountId && matches(e->item))
                    match = e->itemId;
        }
        if (match)
            return match;

        // Takes its id from the counter for listed contacts, which keeps ids unique across both
        // maps for FindAnyItem.
        CContact* contact = new (std::nothrow) CContact(s_nNextContactId, 0);
        if (!contact)
            return 0;
        CProperty name(key);
        name.SetString(accountName);
        contact->m_properties.Add(name);
        // The contact goes into m_notInList and into no account set, so GetAccountItems does not
        // report it and SaveLists does not write it.
        ItemEntry entry = {contact->m_nId, accountId, contact};
        if (!m_notInList.Insert(entry))
        {
            delete contact;
            return 0;
        }
        return s_nNextContactId++;
    }
    catch (...)
    {
        return 0;
    }
}

void CContactListData::DeleteNotInListContact(unsigned int contactId)
{
    CZavLock lock(m_lock);
    ItemEntry* e = FindNotInList(contactId);
    if (!e)
        return;
    // The item and the key are copied out first, because e points into the map and must not be
    // used after the erase.
    CItem* item = e->item;
    ItemEntry key = *e;
    m_notInList.Erase(key);
    delete item;
}

void CContactListData::DeleteNotInListContacts(unsigned int accountId)
{
    CZavLock lock(m_lock);
    bool again = true;
    // Erasing disturbs the running iterator, so each removal ends the pass and a new one starts.
    // Three contacts of the account take four passes, the last of which finds nothing.
    while (again)
    {
        again = false;
        CItemMap::Iterator it(m_notInList);
        for (ItemEntry* e = it.First(0); e; e = it.Next(1))
        {
            if (e->accountId != accountId)
                continue;
            CItem* item = e->item;
            ItemEntry key = *e;
            m_notInList.Erase(key);
            delete item;
            again = true;
            break;
        }
    }
}

bool CContactListData::IsNotInListContact(unsigned int contactId)
{
    CZavLock lock(m_lock);
    return FindNotInList(contactId) != nullptr;
}

unsigned int CContactListData::GetItemAccount(unsigned int itemId)
{
    CZavLock lock(m_lock);
    ItemEntry* e = FindListed(itemId);
    // Covers contacts not in the list as well; 0 means the id is in neither map.
    if (!e)
        e = FindNotInList(itemId);
    return e ? e->accountId : 0;
}

// Common frame of the typed getters. The reader runs under the lock and gets null if the item or
// the property is missing, so it has to check. An exception, such as one from copying a string,
// becomes false.
template <class Fn>
bool CContactListData::ReadItemProperty(unsigned int itemId, const CZavString& name, Fn read)
{
    try
    {
        CZavLock lock(m_lock);
        CItem* item = FindAnyItem(itemId);
        return read(item ? item->m_properties.Find(name) : nullptr);
    }
    catch (...)
    {
        return false;
    }
}

bool CContactListData::GetItemBlob(unsigned int itemId, const CZavString& name, void* buffer,
                                   const unsigned int* capacity)
{
    // The capacity comes in by pointer; without it nothing is copied and the call fails.
    return ReadItemProperty(itemId, name, [buffer, capacity](CProperty* p) {
        return p && capacity && CopyPropertyData(*p, buffer, *capacity);
    });
}

bool CContactListData::GetItemString(unsigned int itemId, const CZavString& name, CZavString& out)
{
    return ReadItemProperty(itemId, name, [&out](CProperty* p) {
        // An empty property counts as missing, and out is then left as it was.
        if (!p || p->GetSize() == 0)
            return false;
        out = p->GetString();
        return true;
    });
}

bool CContactListData::GetItemDWord(unsigned int itemId, const CZavString& name, unsigned int* out)
{
    return ReadItemProperty(itemId, name, [out](CProperty* p) { return out && ReadExactValue(p, out); });
}

bool CContactListData::GetItemWord(unsigned int itemId, const CZavString& name, unsigned short* out)
{
    return ReadItemProperty(itemId, name, [out](CProperty* p) { return out && ReadExactValue(p, out); });
}

bool CContactListData::GetItemByte(unsigned int itemId, const CZavString& name, unsigned char* out)
{
    return ReadItemProperty(itemId, name, [out](CProperty* p) { return out && ReadExactValue(p, out); });
}

// The setters for all types end here, so the name check and the lock apply to each. No event is
// fired: a caller that wants subscribers to know calls the matching Notify method afterwards.
bool CContactListData::SetItemProperty(unsigned int itemId, const CZavString& name, const void* data,
                                       unsigned int size)
{
    // A name that "CL data" could not hold is refused here, not lost at the save.
    if (!CProperty::IsNameStorable(name))
    {
        ZAV_ERROR();
        return false;
    }
    try
    {
        CZavLock lock(m_lock);
        CItem* item = FindAnyItem(itemId);
        // Works for groups, listed contacts and contacts not in the list; an unknown id gives
        // false.
        return item && item->m_properties.Set(name, data, size);
    }
    catch (...)
    {
        return false;
    }
}

bool CContactListData::SetItemBlob(unsigned int itemId, const CZavString& name, const void* data,
                                   const unsigned int* size)
{
    // A null size pointer is taken as no data.
    return SetItemProperty(itemId, name, data, size ? *size : 0);
}

bool CContactListData::SetItemString(unsigned int itemId, const CZavString& name, const CZavString& value)
{
    // A temporary property turns the string into its stored form, so that GetItemString can read
    // back exactly what is written here.
    CProperty text(name);
    text.SetString(value);
    return SetItemProperty(itemId, name, text.GetData(), text.GetSize());
}

bool CContactListData::SetItemDWord(unsigned int itemId, const CZavString& name, const unsigned int* value)
{
    // Numbers are stored in a fixed byte order, independent of the machine: 0x80000001 becomes 01
    // 00 00 80.
    unsigned char b[4];
    PackLittleEndian(*value, b);
    return SetItemProperty(itemId, name, b, 4);
}

bool CContactListData::SetItemWord(unsigned int itemId, const CZavString& name, const unsigned short* value)
{
    unsigned char b[2];
    PackLittleEndian(*value, b);
    return SetItemProperty(itemId, name, b, 2);
}

bool CContactListData::SetItemByte(unsigned int itemId, const CZavString& name, const unsigned char* value)
{
    return SetItemProperty(itemId, name, value, 1);
}

// Flattens the two levels into pairs of group id and contact id, appended to out without clearing
// it. Group 1 with contact 0x80000001, plus an ungrouped contact 0x80000002, gives {1, 0}, {1,
// 0x80000001}, {0, 0x80000002}. A group is reported before its contacts, so a reader can create it
// first.
bool CContactListData::GetAccountItems(unsigned int accountId, CZavArray<CLItemRef>& out)
{
    try
    {
        CZavLock lock(m_lock);
        CItemSet* set = FindAccountSet(accountId);
        // False tells an unknown account from one that has no items, which gives true and adds
        // nothing.
        if (!set)
            return false;
        CItemSet::Iterator it(*set);
        for (CItem** item = it.First(0); item; item = it.Next(1))
        {
            if ((*item)->IsGroup())
            {
                CLItemRef ref = {(*item)->m_nId, 0};
                out.Add(ref);
                CItemSet::Iterator contacts(static_cast<CGroup*>(*item)->m_contacts);
                for (CItem** c = contacts.First(0); c; c = contacts.Next(1))
                {
                    CLItemRef cref = {(*item)->m_nId, (*c)->m_nId};
                    out.Add(cref);
                }
            }
            else
            {
                CLItemRef ref = {0, (*item)->m_nId};
                out.Add(ref);
            }
        }
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool CContactListData::GetReceiveFromNotInList()
{
    CSettingsStore* store = static_cast<CSettingsStore*>(m_pBus->GetService(GUID_SettingsStore));
    // Receiving is the default: it applies when the store is not there or the setting was never
    // written.
    unsigned char value = 1;
    if (!store || !store->GetByte(GUID_ContactList, CZavString(kReceiveFromNotInList), &value))
        return true;
    return value != 0;
}

void CContactListData::SetReceiveFromNotInList(bool receive)
{
    CSettingsStore* store = static_cast<CSettingsStore*>(m_pBus->GetService(GUID_SettingsStore));
    unsigned char value = receive ? 1 : 0;
    if (store)
        store->SetByte(GUID_ContactList, CZavString(kReceiveFromNotInList), &value);
}

// ---- the "CL" listener ----

unsigned int CContactListData::OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1,
                                       CEventArg* arg2)
{
    unsigned int id = 0;
    if (sender == GUID_ServicesManager)
    {
        if (name == CZavString(BusName::Loaded))
        {
            m_accountSubscriptions[0] = m_pBus->Subscribe(GUID_ProtocolsManager, CZavString(BusName::Added), m_nListenerId);
            m_accountSubscriptions[1] = m_pBus->Subscribe(GUID_ProtocolsManager, CZavString(BusName::Deleted), m_nListenerId);
            m_accountSubscriptions[2] =
                m_pBus->Subscribe(GUID_ProtocolsManager, CZavString(BusName::AccountChanged), m_nListenerId);
        }
        return 0;
    }
    if (sender == GUID_ProtocolsManager)
    {
        // Events about accounts carry the account id first; without it there is nothing to act on.
        if (!IntValue(arg1, &id))
            return 0;
        if (name == CZavString(BusName::Added))
            OnAccountAdded(id);
        else if (name == CZavString(BusName::Deleted))
            OnAccountDeleted(id, false);
        else if (name == CZavString(BusName::AccountChanged))
        {
            // With true, the items go but the account's set stays. The load that follows needs
            // that set, as it gives up on an account without one.
            OnAccountDeleted(id, true);
            LoadAccountList(id); // a list not read yet is read now, when the name comes
        }
        return 0;
    }
    // From here on only the service's own posted requests are handled, and each carries an item id
    // first.
    if (sender != GUID_ContactList || !IntValue(arg1, &id))
        return 0;
    if (name == CZavString(BusName::GroupDelete))
    {
        RemoveGroup(id);
        return 0;
    }
    if (name == CZavString(BusName::ContactDelete))
    {
        RemoveContact(id);
        return 0;
    }
    if (name == CZavString(BusName::ContactMove))
    {
        // Stays 0 if no group was sent; MoveContactNow finds no group under 0 and moves nothing.
        unsigned int group = 0;
        IntValue(arg2, &group);
        return MoveContactNow(id, group);
    }
    // Requests that are simply passed on as events with the same arguments, provided the contact
    // is still listed at this moment. A message for a contact deleted in the meantime ends here.
    static const struct
    {
        const wchar_t* name;
        int event;
    } kPassed[] = {{BusName::MessageReceived, EvMessageReceived},
                   {BusName::MessageAckReceived, EvMessageAckReceived},
                   {BusName::TypingNotification, EvTypingNotification}};
    for (unsigned int i = 0; i < sizeof(kPassed) / sizeof(kPassed[0]); ++i)
    {
        if (name == CZavString(kPassed[i].name))
        {
            CZavLock lock(m_lock);
            ItemEntry* e = FindListed(id);
            if (e && !e->item->IsGroup())
                Fire(kPassed[i].event, arg1, arg2, false);
            break;
        }
    }
    return 0;
}

void CContactListData::OnAccountAdded(unsigned int accountId)
{
    {
        CZavLock lock(m_lock);
        // A repeated Added for a known account keeps the existing set and its items.
        if (!FindAccountSet(accountId))
        {
            CItemSet* set = new (std::nothrow) CItemSet();
            if (!set)
                return;
            AccountEntry entry = {accountId, set};
            if (!m_accounts.Insert(entry))
            {
                delete set;
                return;
            }
        }
    }
    // Called after the lock is released, because loading asks the account for its name and may
    // have to wait.
    LoadAccountList(accountId);
}

void CContactListData::RemoveContact(unsigned int contactId)
{
    unsigned int groupId;
    {
        CZavLock lock(m_lock);
        ItemEntry* e = FindListed(contactId);
        if (!e || e->item->IsGroup())
            return;
        // Read before the event so that subscribers learn which group the contact is leaving.
        groupId = static_cast<CContact*>(e->item)->m_nGroupId;
    }
    // Subscribers are told while the contact still exists, so they can still read its properties.
    // The lock is free during the call.
    Fire(EvContactDelete, IntArg(contactId), IntArg(groupId), true);
    CZavLock lock(m_lock);
    // The subscribers may have moved or deleted the contact meanwhile, so it is looked up again
    // and its current group is used, not the one noted above.
    ItemEntry* e = FindListed(contactId);
    if (!e || e->item->IsGroup())
        return;
    CContact* contact = static_cast<CContact*>(e->item);
    CItem* item = contact;
    if (contact->m_nGroupId != 0)
    {
        ItemEntry* g = FindListed(contact->m_nGroupId);
        if (g && g->item->IsGroup())
            static_cast<CGroup*>(g->item)->m_contacts.Erase(item);
    }
    else
    {
        CItemSet* set = FindAccountSet(e->accountId);
        if (set)
            set->Erase(item);
    }
    // The contact was taken out of its set first and is freed last: the sets compare ids through
    // the pointer, so an item must not be freed while it is still in one.
    ItemEntry key = *e;
    m_listed.Erase(key);
    delete contact;
}

void CContactListData::RemoveGroup(unsigned int groupId)
{
    // Ids are collected and not pointers, since the lock is released between contacts and any of
    // them may be freed by then.
    CZavArray<unsigned int> contacts(10);
    {
        CZavLock lock(m_lock);
        ItemEntry* e = FindListed(groupId);
        if (!e || !e->item->IsGroup())
            return;
        CItemSet* set = FindAccountSet(e->accountId);
        if (!set || !FindInSet(*set, groupId))
            return;
        CItemSet::Iterator it(static_cast<CGroup*>(e->item)->m_contacts);
        for (CItem** c = it.First(0); c; c = it.Next(1))
            contacts.Add((*c)->m_nId);
    }
    for (int i = 0; i < contacts.GetCount(); ++i)
    {
        // Contacts are announced and removed one by one before their group, so a group with two
        // contacts gives two ContactDelete events and then GroupDelete. Unlike in RemoveContact,
        // no group id goes with them.
        Fire(EvContactDelete, IntArg(contacts[i]), nullptr, true);
        CZavLock lock(m_lock);
        ItemEntry* c = FindListed(contacts[i]);
        ItemEntry* g = FindListed(groupId);
        if (!c)
            continue;
        CItem* item = c->item;
        // Out of the group's set too, so no reader meets a freed contact there.
        if (g && g->item->IsGroup())
            static_cast<CGroup*>(g->item)->m_contacts.Erase(item);
        ItemEntry key = *c;
        m_listed.Erase(key);
        delete item;
    }
    Fire(EvGroupDelete, IntArg(groupId), nullptr, true);
    CZavLock lock(m_lock);
    // Looked up again, as the lock was free during the GroupDelete event.
    ItemEntry* e = FindListed(groupId);
    if (!e || !e->item->IsGroup())
        return;
    CItem* group = e->item;
    CItemSet* set = FindAccountSet(e->accountId);
    if (set)
        set->Erase(group);
    // Contacts added to it meanwhile leave with it.
    CItemSet::Iterator it(static_cast<CGroup*>(group)->m_contacts);
    for (CItem** c = it.First(0); c; c = it.Next(1))
    {
        ItemEntry ckey = {(*c)->m_nId, 0, nullptr};
        m_listed.Erase(ckey);
        delete *c;
    }
    ItemEntry key = *e;
    m_listed.Erase(key);
    delete group;
}

void CContactListData::OnAccountDeleted(unsigned int accountId, bool keepAccount)
{
    {
        CZavLock lock(m_lock);
        // Without a set there is nothing to remove, and no empty transaction is announced.
        if (!FindAccountSet(accountId))
            return;
    }
    BeginTransaction();
    for (;;)
    {
        unsigned int itemId;
        bool isGroup;
        {
            CZavLock lock(m_lock);
            CItemSet* set = FindAccountSet(accountId);
            if (!set || set->GetCount() == 0)
                break;
            CItemSet::Iterator it(*set);
            // The largest id comes first, and contact ids lie above group ids, so ungrouped
            // contacts go before groups. A set of 1, 2 and 0x80000003 is emptied in the order
            // 0x80000003, 2, 1.
            CItem** largest = it.First(1);
            // Id and kind are copied out because the removal below must run without the lock, and
            // the item may be gone before it starts.
            itemId = (*largest)->m_nId;
            isGroup = (*largest)->IsGroup();
        }
        if (isGroup)
            RemoveGroup(itemId);
        else
            RemoveContact(itemId);
        CZavLock lock(m_lock);
        // Looks whether the item is still in the set. Without this check an item that stays would
        // be picked again and the loop would not end.
        CItemSet* set = FindAccountSet(accountId);
        CItem* left = set ? FindInSet(*set, itemId) : nullptr;
        if (left)
        {
            // Never loop on an item the removal could not take: drop it here.
            set->Erase(left);
            ItemEntry key = {itemId, 0, nullptr};
            m_listed.Erase(key);
            delete left;
        }
    }
    EndTransaction();
    if (keepAccount)
        return;
    CZavLock lock(m_lock);
    AccountEntry probe = {accountId, nullptr};
    AccountEntry* e = m_accounts.Find(probe);
    if (!e)
        return;
    CItemSet* set = e->items;
    // The set is empty by now and only the shell is freed. The entry in m_loadedNames stays, and
    // through it SaveLists knows that this account's saved list was read and may be dropped.
    m_accounts.Erase(probe);
    delete set;
}

// Subscribers see a move as ContactDelete with the old group followed by ContactAdded with the new
// one. The object and its id stay the same throughout, so its properties are kept.
unsigned int CContactListData::MoveContactNow(unsigned int contactId, unsigned int groupId)
{
    unsigned int result = 0;
    unsigned int oldGroup;
    bool found;
    {
        CZavLock lock(m_lock);
        ItemEntry* e = FindListed(contactId);
        if (!e || e->item->IsGroup() || !FindAccountSet(e->accountId))
            return 0;
        oldGroup = static_cast<CContact*>(e->item)->m_nGroupId;
        ItemEntry* g = groupId ? FindListed(groupId) : nullptr;
        // The target has to be a listed group of the same account. Group 0 does not qualify, so a
        // contact is not moved out of its group this way.
        found = g && g->item->IsGroup() && g->accountId == e->accountId;
    }
    if (found)
    {
        Fire(EvContactDelete, IntArg(contactId), oldGroup ? IntArg(oldGroup) : nullptr, true);
        CZavLock lock(m_lock);
        // Both ends are looked up again, because either may have been removed while the
        // subscribers ran.
        ItemEntry* e = FindListed(contactId);
        ItemEntry* g = FindListed(groupId);
        if (e && !e->item->IsGroup() && g && g->item->IsGroup())
        {
            CContact* contact = static_cast<CContact*>(e->item);
            CItem* item = contact;
            if (contact->m_nGroupId)
            {
                ItemEntry* old = FindListed(contact->m_nGroupId);
                if (old && old->item->IsGroup())
                    static_cast<CGroup*>(old->item)->m_contacts.Erase(item);
            }
            else
            {
                CItemSet* set = FindAccountSet(e->accountId);
                if (set)
                    set->Erase(item);
            }
            if (static_cast<CGroup*>(g->item)->m_contacts.Insert(item))
                result = 1;
            // Has to change together with the set: later removals and moves pick the set to erase
            // from by this field.
            contact->m_nGroupId = groupId;
        }
    }
    CZavLock lock(m_lock);
    Fire(EvContactAdded, IntArg(contactId), IntArg(groupId), false);
    return result;
}

// ---- "CL data" ----

void CContactListData::LoadAccountList(unsigned int accountId)
{
    CSettingsStore* store = static_cast<CSettingsStore*>(m_pBus->GetService(GUID_SettingsStore));
    CProtocolsManager* manager = static_cast<CProtocolsManager*>(m_pBus->GetService(GUID_ProtocolsManager));
    if (!store || !manager)
        return;
    {
        CZavLock lock(m_lock);
        if (!FindAccountSet(accountId))
            return;
        NameEntry probe;
        probe.accountId = accountId;
        // A list is read once per run. Reading it again would add each of its items a second time
        // under new ids.
        NameEntry* present = m_loadedNames.Find(probe);
        if (present && present->loaded)
            return;
    }
    // Without its name the saved list cannot be found: it is kept aside, untouched, until
    // the name comes.
    CZavString qualified;
    // Asked without the lock, since the account may be slow to answer. Everything checked before
    // has to be checked again afterwards.
    bool named = manager->QueryAccountName(accountId, qualified);
    {
        CZavLock lock(m_lock);
        if (!FindAccountSet(accountId))
            return;
        NameEntry entry;
        entry.accountId = accountId;
        entry.name = qualified;
        // Set before the store is read, so a second caller arriving meanwhile stops at the check
        // and the list is not added twice. Without a name the mark stays false, and a later
        // AccountChanged tries again.
        entry.loaded = named;
        NameEntry* present = m_loadedNames.Find(entry);
        if (present && present->loaded)
            return; // read meanwhile on another way
        if (present)
        {
            present->name = qualified;
            present->loaded = named;
        }
        else
            m_loadedNames.Insert(entry);
    }
    if (!named)
        return;

    const CZavString key(kClData);
    unsigned int size = 0;
    // An absent, empty or oversized value means there is nothing to load. The limit also bounds
    // the allocation below.
    if (!store->GetSize(GUID_ContactList, key, &size) || size == 0 || size > kMaxSettingsBlob)
        return;
    unsigned char* buffer = new (std::nothrow) unsigned char[size];
    if (!buffer)
        return;
    unsigned int got = size;
    CPropertyList accounts;
    // The size was asked for in a separate call, so the value may have changed since. It is used
    // only if exactly the expected bytes arrive and the parser consumes them all.
    bool ok = store->GetBlob(GUID_ContactList, key, buffer, &got) && got == size && IsPropertyListBlob(buffer, size) &&
              accounts.Parse(buffer, size) == size;
    delete[] buffer;
    if (!ok)
        return;
    // The outermost level has one record per account, under the account's qualified name.
    CProperty* record = accounts.Find(qualified);
    if (!record)
        return;
    CPropertyList items;
    if (!AppendParsed(items, record->GetData(), record->GetSize()) || items.GetCount() == 0)
        return;

    const CZavString groupSettings(kGroupSettings);
    const CZavString contactName(kContact);
    // Opened after the last early return, so that each begin gets its end.
    BeginTransaction();
    for (int i = 0; i < items.GetCount(); ++i)
    {
        CProperty& item = items[i];
        CPropertyList inner;
        // A group is told from a contact by the "Group settings" record inside it, not by the
        // item's own name. An item that does not parse becomes an ungrouped contact without
        // properties.
        bool parsed = AppendParsed(inner, item.GetData(), item.GetSize());
        CProperty* settings = parsed ? inner.Find(groupSettings) : nullptr;
        if (settings)
        {
            unsigned int group = AddGroup(accountId);
            if (!group)
                continue;
            {
                // The lock was free since AddGroup, so the group is looked up again by id. Its
                // properties go in before NotifyGroupAdded, so that subscribers can read them at
                // once.
                CZavLock lock(m_lock);
                CItem* g = FindAnyItem(group);
                if (g)
                    AppendParsed(g->m_properties, settings->GetData(), settings->GetSize());
            }
            NotifyGroupAdded(group);
            for (int j = 0; j < inner.GetCount(); ++j)
            {
                // Skips the group's own settings record, which sits in the same list as its
                // contacts.
                if (inner[j].GetName() != contactName)
                    continue;
                unsigned int contact = AddContact(accountId, group);
                if (!contact)
                    continue;
                {
                    CZavLock lock(m_lock);
                    CItem* c = FindAnyItem(contact);
                    if (c)
                        AppendParsed(c->m_properties, inner[j].GetData(), inner[j].GetSize());
                }
                NotifyContactAdded(contact);
            }
        }
        else
        {
            unsigned int contact = AddContact(accountId, 0);
            if (!contact)
                continue;
            if (parsed)
            {
                CZavLock lock(m_lock);
                CItem* c = FindAnyItem(contact);
                // The item's data was already parsed into inner, so its records are added
                // directly; a grouped contact is one level deeper and needs its own parse.
                if (c)
                    for (int j = 0; j < inner.GetCount(); ++j)
                        c->m_properties.Add(inner[j]);
            }
            NotifyContactAdded(contact);
        }
    }
    EndTransaction();
}

void CContactListData::SaveLists()
{
    CSettingsStore* store = static_cast<CSettingsStore*>(m_pBus->GetService(GUID_SettingsStore));
    if (!store)
        return;
    CProtocolsManager* manager = static_cast<CProtocolsManager*>(m_pBus->GetService(GUID_ProtocolsManager));

    // Ids are copied so that the accounts can be asked for their names without the lock.
    CZavArray<unsigned int> ids(10);
    {
        CZavLock lock(m_lock);
        CAccountMap::Iterator it(m_accounts);
        for (AccountEntry* e = it.First(0); e; e = it.Next(1))
            ids.Add(e->accountId);
    }
    // The names are asked for before the lock is taken: an account that stalls must not
    // hold up every other user of the service. One that does not answer keeps the name its
    // list was read under; a list that was never read is not written at all, so the saved
    // one stays as it was.
    CZavArray<CZavString> names(10);
    CZavArray<unsigned char> writable(10);
    for (int i = 0; i < ids.GetCount(); ++i)
    {
        CZavString name;
        bool named = manager && manager->QueryAccountName(ids[i], name);
        bool loaded = false;
        {
            CZavLock lock(m_lock);
            NameEntry probe;
            probe.accountId = ids[i];
            NameEntry* entry = m_loadedNames.Find(probe);
            loaded = entry && entry->loaded;
            if (loaded && !named)
                name = entry->name;
        }
        // Added even if empty: names[i] and writable[i] have to stay in step with ids[i].
        names.Add(name);
        writable.Add(loaded || named ? 1 : 0);
    }
    // The saved lists, so that one never read in this run is neither replaced nor dropped.
    const CZavString key(kClData);
    CPropertyList old;
    unsigned int size = 0;
    if (store->GetSize(GUID_ContactList, key, &size) && size > 0 && size <= kMaxSettingsBlob)
    {
        // If reading fails, old stays empty. Deleting a null buffer is harmless.
        unsigned char* buffer = new (std::nothrow) unsigned char[size];
        unsigned int got = size;
        if (buffer && store->GetBlob(GUID_ContactList, key, buffer, &got) && got == size &&
            IsPropertyListBlob(buffer, size))
            old.Parse(buffer, size);
        delete[] buffer;
    }
    for (int i = 0; i < ids.GetCount(); ++i)
    {
        CZavLock lock(m_lock);
        NameEntry probe;
        probe.accountId = ids[i];
        NameEntry* entry = m_loadedNames.Find(probe);
        bool loaded = entry && entry->loaded;
        // The account has a name now, but its saved list was not read in this run, so what is in
        // memory does not include it. Writing would lose the saved contacts; with 0 here the old
        // record is carried over further down. If nothing is saved under the name, the list is
        // written normally.
        if (!loaded && writable[i] && old.Find(names[i]))
            writable[i] = 0;
    }

    // Three levels are built from the inside out: level1 has one record per account, level2 the
    // account's groups and ungrouped contacts, level3 one group's settings and contacts.
    // LoadAccountList unpacks them in the opposite order.
    CPropertyList level1;
    const CZavString contactName(kContact);
    {
        // Held over the whole walk, so no item can be freed or changed while it is being
        // serialised. Nothing in here calls the bus or an account.
        CZavLock lock(m_lock);
        for (int i = 0; i < ids.GetCount(); ++i)
        {
            CItemSet* set = FindAccountSet(ids[i]);
            if (!set || !writable[i])
                continue;
            CPropertyList level2;
            CItemSet::Iterator it(*set);
            for (CItem** item = it.First(0); item; item = it.Next(1))
            {
                if (!(*item)->IsGroup())
                {
                    level2.Add(SerializedRecord(kContact, (*item)->m_properties));
                    continue;
                }
                CPropertyList level3;
                // Written even for a group without properties, because loading recognises a group
                // by this record.
                level3.Add(SerializedRecord(kGroupSettings, (*item)->m_properties));
                CItemSet::Iterator contacts(static_cast<CGroup*>(*item)->m_contacts);
                for (CItem** c = contacts.First(0); c; c = contacts.Next(1))
                    level3.Add(SerializedRecord(kContact, (*c)->m_properties));
                level2.Add(SerializedRecord(kGroup, level3));
            }
            CProperty record = SerializedRecord(L"", level2);
            // The record above merely carries the bytes; here they get the account's name. An
            // account without items still gets a record, which keeps its old list from being
            // copied back below.
            level1.Add(CProperty(names[i], record.GetData(), record.GetSize()));
        }
    }

    // The lists of accounts that did not come up in this run (their plug-in missing) or whose
    // list was never read go back unchanged; lists that an account of this run read are
    // replaced or dropped.
    {
        CZavLock lock(m_lock);
        for (int i = 0; i < old.GetCount(); ++i)
        {
            const CZavString& name = old[i].GetName();
            // A saved list is claimed if it was rewritten above or was read in this run. Take
            // saved lists A, B and C: A is rewritten, B was read but its account then deleted, C's
            // plug-in is missing. The result has the new A and the old C, and B is gone.
            bool claimed = level1.Find(name) != nullptr;
            CNameMap::Iterator it(m_loadedNames);
            for (NameEntry* e = it.First(0); e && !claimed; e = it.Next(1))
                claimed = e->loaded && e->name == name;
            if (!claimed)
                level1.Add(old[i]);
        }
    }

    unsigned int total = level1.GetSerializedSize();
    if (total == 0)
        return;
    unsigned char* blob = new (std::nothrow) unsigned char[total];
    if (!blob)
        return;
    unsigned int written = level1.Serialize(blob, total);
    // A result of 0 bytes is not stored, so the previous value stays.
    if (written)
        store->SetBlob(GUID_ContactList, key, blob, &written);
    delete[] blob;
}

} // namespace Services
