// Services::CContactListData: the groups and contacts of every account, their properties,
// the contacts not in any list, the contact-list events and "CL data".
#pragma once
#include "ZavString.h"
#include "ZavGuid.h"
#include "ZavArray.h"
#include "ZavSync.h"
#include "TreeMap.h"
#include "ServicesManager.h"
#include "BusRecords.h"
#include "Property.h"

// {g, 0} names group g, {g, c} contact c in group g, {0, c} contact c at the top level.
struct CLItemRef
{
    unsigned int groupId;
    unsigned int contactId;
};

namespace Services
{

class CContactListData
{
public:
    class CItem
    {
    public:
        explicit CItem(unsigned int id) : m_nId(id) {}
        virtual ~CItem() {}
        virtual bool IsGroup() const = 0;
        unsigned int m_nId;
        CPropertyList m_properties;
    };

    struct ItemById
    {
        static int Compare(CItem* const& a, CItem* const& b)
        {
            return a->m_nId < b->m_nId ? -1 : (a->m_nId > b->m_nId ? 1 : 0);
        }
    };
    typedef CTreeSet<CItem, ItemById> CItemSet;

    class CGroup : public CItem
    {
    public:
        explicit CGroup(unsigned int id) : CItem(id) {}
        bool IsGroup() const override { return true; }
        CItemSet m_contacts;
    };

    class CContact : public CItem
    {
    public:
        CContact(unsigned int id, unsigned int groupId) : CItem(id), m_nGroupId(groupId) {}
        bool IsGroup() const override { return false; }
        unsigned int m_nGroupId;
    };

    explicit CContactListData(CServicesManager* bus);
    ~CContactListData();

    // Slots in their fixed order.
    virtual void BeginTransaction();
    virtual void EndTransaction();
    virtual unsigned int AddGroup(unsigned int accountId);
    virtual void NotifyGroupAdded(unsigned int groupId);
    virtual void DeleteGroup(unsigned int groupId);
    virtual void NotifyGroupChanged(unsigned int groupId);
    virtual unsigned int AddContact(unsigned int accountId, unsigned int groupId);
    virtual void NotifyContactAdded(unsigned int contactId);
    virtual void DeleteContact(unsigned int contactId);
    virtual unsigned int MoveContact(unsigned int contactId, unsigned int groupId);
    virtual unsigned int GetContactGroup(unsigned int contactId);
    virtual void NotifyContactStatusChanged(unsigned int contactId, const CContactStatusInfo& info);
    virtual void NotifyContactChanged(unsigned int contactId);
    virtual bool AcceptMessageFromNotInList(unsigned int contactId, const CMessageRecord& message);
    virtual void MessageReceived(unsigned int contactId, const CMessageRecord& message);
    virtual void MessageAckReceived(unsigned int contactId, unsigned int value);
    virtual void TypingNotification(unsigned int contactId, unsigned int value);
    virtual unsigned int GetNotInListContact(unsigned int accountId, const CZavString& accountName);
    virtual void DeleteNotInListContact(unsigned int contactId);
    virtual void DeleteNotInListContacts(unsigned int accountId);
    virtual bool IsNotInListContact(unsigned int contactId);
    virtual unsigned int GetItemAccount(unsigned int itemId);
    virtual bool GetItemBlob(unsigned int itemId, const CZavString& name, void* buffer, const unsigned int* capacity);
    virtual bool GetItemString(unsigned int itemId, const CZavString& name, CZavString& out);
    virtual bool GetItemDWord(unsigned int itemId, const CZavString& name, unsigned int* out);
    virtual bool GetItemWord(unsigned int itemId, const CZavString& name, unsigned short* out);
    virtual bool GetItemByte(unsigned int itemId, const CZavString& name, unsigned char* out);
    // Setters: false when no item has the id or the name is too long to store (over 255
    // UTF-8 bytes); nothing is stored then.
    virtual bool SetItemBlob(unsigned int itemId, const CZavString& name, const void* data, const unsigned int* size);
    virtual bool SetItemString(unsigned int itemId, const CZavString& name, const CZavString& value);
    virtual bool SetItemDWord(unsigned int itemId, const CZavString& name, const unsigned int* value);
    virtual bool SetItemWord(unsigned int itemId, const CZavString& name, const unsigned short* value);
    virtual bool SetItemByte(unsigned int itemId, const CZavString& name, const unsigned char* value);
    virtual bool GetAccountItems(unsigned int accountId, CZavArray<CLItemRef>& out);
    virtual bool GetReceiveFromNotInList();

    void SetReceiveFromNotInList(bool receive);

private:
    CContactListData(const CContactListData&) = delete;
    CContactListData& operator=(const CContactListData&) = delete;

    class CListener : public MEventListener
    {
    public:
        explicit CListener(CContactListData* owner) : m_pOwner(owner) {}
        unsigned int OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override;

    private:
        CContactListData* m_pOwner;
    };

    struct AccountEntry
    {
        unsigned int accountId;
        CItemSet* items; // owned: the account's groups and top-level contacts
        static int Compare(const AccountEntry& a, const AccountEntry& b)
        {
            return a.accountId < b.accountId ? -1 : (a.accountId > b.accountId ? 1 : 0);
        }
    };
    struct ItemEntry
    {
        unsigned int itemId;
        unsigned int accountId;
        CItem* item;
        static int Compare(const ItemEntry& a, const ItemEntry& b)
        {
            return a.itemId < b.itemId ? -1 : (a.itemId > b.itemId ? 1 : 0);
        }
    };
    // An account's qualified name and whether its saved list was read under it. A list that
    // was not read (the name did not come in time) stays in "CL data" as it was.
    struct NameEntry
    {
        unsigned int accountId;
        CZavString name;
        bool loaded;
        static int Compare(const NameEntry& a, const NameEntry& b)
        {
            return a.accountId < b.accountId ? -1 : (a.accountId > b.accountId ? 1 : 0);
        }
    };
    typedef CTreeMap<AccountEntry, AccountEntry> CAccountMap;
    typedef CTreeMap<ItemEntry, ItemEntry> CItemMap;
    typedef CTreeMap<NameEntry, NameEntry> CNameMap;

    enum EventIndex
    {
        EvTransactionBegin, EvTransactionEnd, EvGroupAdded, EvGroupDelete, EvGroupChanged, EvContactAdded,
        EvContactDelete, EvContactStatusChanged, EvContactChanged, EvMessageReceived, EvMessageAckReceived,
        EvTypingNotification, EvMessageFromNILReceived, EventCount
    };

    unsigned int OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2);
    void OnAccountAdded(unsigned int accountId);
    void OnAccountDeleted(unsigned int accountId, bool keepAccount);
    void RemoveContact(unsigned int contactId);
    void RemoveGroup(unsigned int groupId);
    unsigned int MoveContactNow(unsigned int contactId, unsigned int groupId);
    // Reads the account's saved list once its name is known; asks for the name again when
    // it did not come before.
    void LoadAccountList(unsigned int accountId);
    void SaveLists();

    // Under the lock.
    ItemEntry* FindListed(unsigned int itemId);
    ItemEntry* FindNotInList(unsigned int itemId);
    CItem* FindAnyItem(unsigned int itemId);
    CItemSet* FindAccountSet(unsigned int accountId);
    static CItem* FindInSet(CItemSet& set, unsigned int itemId);
    bool SetItemProperty(unsigned int itemId, const CZavString& name, const void* data, unsigned int size);
    // Under the lock: read(the item's property, or null); false on a throw.
    template <class Fn>
    bool ReadItemProperty(unsigned int itemId, const CZavString& name, Fn read);

    void Post(const wchar_t* request, CEventArg* arg1, CEventArg* arg2);
    unsigned int Fire(int event, CEventArg* arg1, CEventArg* arg2, bool synchronous);

    CServicesManager* m_pBus;
    CListener m_listener;
    unsigned int m_nServiceId;
    unsigned int m_nListenerId;
    unsigned int m_events[EventCount];
    unsigned int m_nLoadedSubscription;
    unsigned int m_accountSubscriptions[3];
    CZavCriticalSection m_lock;
    unsigned int m_nTransactionDepth;
    CAccountMap m_accounts;
    CItemMap m_listed;
    CItemMap m_notInList;
    CNameMap m_loadedNames;
};

} // namespace Services
