// Services::CProtocolsManager: the plug-ins, the accounts and every request to an account.
#pragma once
#include "ZavString.h"
#include "ZavGuid.h"
#include "ZavArray.h"
#include "ZavSync.h"
#include "ZavFile.h"
#include "TreeMap.h"
#include "ServicesManager.h"
#include "BusRecords.h"
#include "Property.h"

// windows.h maps this name to SendMessageW; the slot keeps its own name everywhere.
#include <windows.h>
#ifdef SendMessage
#undef SendMessage
#endif

class CPopupMenu;
namespace ZavTabDlg
{
class IPan;
}

// The pages a plug-in adds for one of the paged dialogs; the caller owns the pages that
// arrive and deletes them through their own classes.
typedef CZavArray<ZavTabDlg::IPan*> CPageArray;
// What "Get images" fills: skin image indices (no account answers it yet).
typedef CZavArray<unsigned int> CAccountImages;

namespace Services
{

class CProtocolsManager
{
public:
    struct AccountRecord
    {
        unsigned int accountId;
        ZAV_GUID protocol;
        unsigned int listenerId;
        CZavDll module;
        CPropertyList* properties;
        AccountRecord() : accountId(0), protocol(), listenerId(0), properties(nullptr) {}
    };

    explicit CProtocolsManager(CServicesManager* bus);
    ~CProtocolsManager();

    // Slots 1-24: protocols, accounts and their properties.
    virtual unsigned int LoadProtocols();
    virtual unsigned int GetProtocolCount();
    virtual Protocols::ProtocolModule* FindProtocol(const ZAV_GUID& protocol);
    virtual Protocols::ProtocolEntry GetProtocolByIndex(unsigned int index);
    virtual unsigned int CreateAccount(const ZAV_GUID& protocol);
    virtual unsigned int DeleteAccount(unsigned int accountId);
    virtual unsigned int GetAccountCount();
    virtual unsigned int MoveAccount(unsigned int accountId, unsigned int index);
    virtual unsigned int GetAccountId(unsigned int index);
    virtual CZavString GetAccountName(unsigned int accountId, bool withProtocol);
    virtual Protocols::ProtocolEntry GetAccountProtocol(unsigned int accountId);
    virtual bool GetAccountPropertySize(unsigned int accountId, const CZavString& name, unsigned int* size);
    virtual bool GetAccountBlob(unsigned int accountId, const CZavString& name, void* buffer, unsigned int* size);
    virtual bool GetAccountString(unsigned int accountId, const CZavString& name, CZavString& out);
    virtual bool GetAccountDWord(unsigned int accountId, const CZavString& name, unsigned int* out);
    virtual bool GetAccountWord(unsigned int accountId, const CZavString& name, unsigned short* out);
    virtual bool GetAccountByte(unsigned int accountId, const CZavString& name, unsigned char* out);
    virtual bool GetAccountBool(unsigned int accountId, const CZavString& name, bool* out);
    // Setters: false when no account has the id or the name is too long to store (over 255
    // UTF-8 bytes); nothing is stored then.
    virtual bool SetAccountBlob(unsigned int accountId, const CZavString& name, const void* data, const unsigned int* size);
    virtual bool SetAccountString(unsigned int accountId, const CZavString& name, const CZavString* value);
    virtual bool SetAccountDWord(unsigned int accountId, const CZavString& name, const unsigned int* value);
    virtual bool SetAccountWord(unsigned int accountId, const CZavString& name, const unsigned short* value);
    virtual bool SetAccountByte(unsigned int accountId, const CZavString& name, const unsigned char* value);
    virtual bool SetAccountBool(unsigned int accountId, const CZavString& name, const unsigned char* value);

    // Slots 25-50: requests forwarded to the account's listener. A record the account fills
    // (images, a status, a menu, a page array) is filled in the request's own argument and
    // copied to the caller only when the account answered in time; a late answer is
    // dropped and freed there (pages through their virtual destructors).
    // images: a CAccountImages; pages: a CPageArray.
    virtual bool GetImages(unsigned int accountId, void* images);
    virtual bool GetContactStatusInfo(unsigned int accountId, unsigned int contactId, CContactStatusInfo* info);
    virtual bool InitRootMenu(unsigned int accountId, CPopupMenu* menu);
    virtual bool InitGroupMenu(unsigned int accountId, unsigned int groupId, CPopupMenu* menu);
    virtual bool InitContactMenu(unsigned int accountId, unsigned int contactId, CPopupMenu* menu);
    virtual bool InitMessageWindowMenu(unsigned int accountId, unsigned int contactId, CPopupMenu* menu);
    virtual unsigned int CreateGroup(unsigned int accountId, const CZavString& name);
    virtual bool RenameGroup(unsigned int accountId, unsigned int groupId, const CZavString& name);
    virtual unsigned int DeleteGroup(unsigned int accountId, unsigned int groupId);
    virtual unsigned int RenameContact(unsigned int accountId, unsigned int contactId, const CZavString& name);
    virtual unsigned int MoveContact(unsigned int accountId, unsigned int contactId, unsigned int groupId);
    virtual unsigned int DeleteContact(unsigned int accountId, unsigned int contactId);
    virtual unsigned int ContactAddedToNotInList(unsigned int accountId, unsigned int contactId);
    virtual unsigned int SendMessage(unsigned int accountId, const CMessageRecord* message, bool doNotAnnounce);
    virtual unsigned int TypingNotification(unsigned int accountId, unsigned int contactId, unsigned char typing);
    virtual unsigned int GetAccountDetailsDlgInfo(unsigned int accountId, void* pages);
    virtual unsigned int GetContactDetailsDlgInfo(unsigned int accountId, unsigned int contactId, void* pages);
    virtual unsigned int Search(unsigned int accountId, unsigned int mode);
    virtual unsigned int GetFindUserDlgInfo(unsigned int accountId, void* pages);
    virtual bool InitFindMenu(unsigned int accountId, unsigned int first, unsigned int second);
    virtual unsigned int SetStatus(unsigned int accountId, unsigned int status);
    virtual unsigned int GetStatus(unsigned int accountId, unsigned int* status);
    virtual unsigned int GetStatusInfo(unsigned int accountId, unsigned int status, CStatusInfo* info);
    virtual unsigned int GetLogonDate(unsigned int accountId, CZavTime* out);
    virtual unsigned int GetStatusMenuInfo(unsigned int accountId, unsigned int selector, CPopupMenu* menu);
    virtual unsigned int GetOptionsDlgInfo(unsigned int accountId, void* pages);

    // The account's name after its protocol's text, as "CL data" names its list; false when
    // the account does not answer in time or the name is too long for a record's name
    // (over 255 UTF-8 bytes): a list kept under such a name could never be saved.
    bool QueryAccountName(unsigned int accountId, CZavString& qualified);
    // "Stop search" to the account: 1 when it stopped its running search (not in the slot
    // table: plug-ins never call it).
    unsigned int StopSearch(unsigned int accountId);
    unsigned int CreateAccountWithProperties(const ZAV_GUID& protocol, CPropertyList* properties);
    void LoadAccounts();
    void SaveAccounts(const CZavArray<AccountRecord>& accounts);
    static bool CompareProtocolGuids(const ZAV_GUID& a, const ZAV_GUID& b);
    static CZavString GetProtocolsFolder();
    // The "Protos" sub-folder of the protocol's plug-in; false for an unknown protocol.
    bool GetProtocolFolderName(const ZAV_GUID& protocol, CZavString& folder);
    // The callback of the global status menu's items.
    static unsigned int SetStatusFromMenu(unsigned int ownerId, unsigned int context);

    unsigned int GetListenerId() const { return m_nListenerId; }
    unsigned int GetGlobalStatus() const { return m_nGlobalStatus; }

private:
    CProtocolsManager(const CProtocolsManager&) = delete;
    CProtocolsManager& operator=(const CProtocolsManager&) = delete;

    class CListener : public MEventListener
    {
    public:
        explicit CListener(CProtocolsManager* owner) : m_pOwner(owner) {}
        unsigned int OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override;

    private:
        CProtocolsManager* m_pOwner;
    };

    struct ModuleEntry
    {
        ZAV_GUID key;
        Protocols::ProtocolModule* module; // owned by the manager
        static int Compare(const ModuleEntry& a, const ModuleEntry& b);
    };
    typedef CTreeMap<ModuleEntry, ModuleEntry> CModuleMap;

    // An "Accounts data" record whose plug-in is missing in this run, kept to be written back.
    struct KeptRecord
    {
        int position;
        CProperty record;
    };

    enum EventIndex
    {
        EvInitStatusInfo, EvAdded, EvDeleted, EvMoved, EvAccountChanged, EvStatusChanged, EvMessageSent,
        EvDetailsReceived, EvContactDetailsReceived, EvSearchResult, EvAddStatusButton,
        EvStatusButtonChanged, EvRemoveStatusButton, EvWarning, EventCount
    };

    unsigned int OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2);
    void OnLoaded();
    unsigned int OnOwnDeleteAccount(CEventArg* arg1);
    void OnOwnStatusChanged(CEventArg* arg1, CEventArg* arg2);
    void OnLanChanged(CEventArg* arg1);
    unsigned int OnAccountReport(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2);

    int FindRecordIndex(unsigned int accountId) const;
    AccountRecord* FindRecord(unsigned int accountId);
    bool LookupListener(unsigned int accountId, unsigned int* listenerId);
    CProperty* FindProperty(unsigned int accountId, const CZavString& name);
    // Under the accounts lock: read(the account's property, or null); false on a throw.
    template <class Fn> bool ReadAccountProperty(unsigned int accountId, const CZavString& name, Fn read);
    bool SetProperty(unsigned int accountId, const CZavString& name, const void* data, unsigned int size);
    void CollectAccountIds(CZavArray<unsigned int>& ids);
    
    void EnsureProtocols();
    // A copy of the protocol's module, read under the protocol lock; false when unknown.
    bool CopyProtocol(const ZAV_GUID& protocol, Protocols::ProtocolModule& out);

    // A named request to an account: the lock is held only for the look-up.
    unsigned int Forward(unsigned int accountId, const wchar_t* request, CEventArg* arg1, CEventArg* arg2,
                         bool synchronous, bool* found);
    bool ForwardOk(unsigned int accountId, const wchar_t* request, CEventArg* arg1, CEventArg* arg2);
    unsigned int ForwardResult(unsigned int accountId, const wchar_t* request, CEventArg* arg1, CEventArg* arg2);
    unsigned int ForwardPost(unsigned int accountId, const wchar_t* request, CEventArg* arg1, CEventArg* arg2);
    // A synchronous request whose handler fills record, through CallForRecord; found false
    // (nothing sent) for an unknown account.
    template <class T>
    unsigned int ForwardRecord(unsigned int accountId, const wchar_t* request, CEventArg* otherArg, T& record,
                               bool recordIsArg2, bool* found);
    bool ForwardMenu(unsigned int accountId, const wchar_t* request, CEventArg* otherArg, CPopupMenu* menu);
    // The same for a page array: the pages of an answer are appended to pages.
    unsigned int ForwardPages(unsigned int accountId, const wchar_t* request, CEventArg* otherArg, void* pages,
                              bool pagesIsArg2, bool* found);
    // ForwardPages as the slots answer: BUS_NOT_REGISTERED for an unknown account.
    unsigned int ForwardPagesResult(unsigned int accountId, const wchar_t* request, CEventArg* otherArg, void* pages,
                                    bool pagesIsArg2);
    unsigned int Fire(int event, CEventArg* arg1, CEventArg* arg2, bool synchronous);
    void FireInitStatusInfo(bool synchronous);
    // Under the accounts lock: takes the filled title and list over once nobody else holds them.
    void AdoptStatusInfo();
    // Under the accounts lock.
    void DropPendingStatusInfo();

    CListener m_listener;
    CServicesManager* m_pBus;
    unsigned int m_nServiceId;
    unsigned int m_nListenerId;
    unsigned int m_events[EventCount];
    unsigned int m_nLoadedSubscription;
    CZavCriticalSection m_loadLock;     // serialises the readings of the plug-ins; taken before the protocol lock
    CZavCriticalSection m_protocolLock; // guards m_protocols and m_retiredModules
    CModuleMap m_protocols;
    CZavArray<Protocols::ProtocolModule*> m_retiredModules; // of earlier readings, freed at destruction
    unsigned char m_bProtocolsPending;
    unsigned char m_bProtocolsRead; // set once the first reading is in place
    CZavCriticalSection m_accountsLock; // guards the accounts, their properties, the global status list and title
    CZavArray<AccountRecord> m_accounts;
    unsigned int m_nGlobalStatus;
    CZavString m_statusMenuTitle;
    CZavArray<CStatusInfo> m_globalStatuses;
    CZavArray<KeptRecord> m_keptRecords;
    unsigned int m_nLanChangedSubscription;
    // The arguments of the latest "Init status info", until AdoptStatusInfo takes them over.
    CEventArgRecord<CZavString>* m_pPendingTitle;
    CEventArgRecord<CZavArray<CStatusInfo>>* m_pPendingStatuses;
};

} // namespace Services
