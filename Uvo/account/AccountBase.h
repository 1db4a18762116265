// CAccountBase: the plug-in side of the bus. It turns the protocols manager's requests
// and the network manager's connection events into calls of virtual handlers. Every
// protocol plug-in compiles this one source; its accounts derive from it.
#pragma once
#include "ServicesManager.h"
#include "PluginEventArgs.h"
#include "TreeMap.h"

class CPopupMenu;

class CAccountBase : public Services::MEventListener
{
public:
    // Registers the account as a bus listener (every account listener has the empty name).
    // Without a bus nothing is registered: such an account only lends its data to packets.
    CAccountBase(Services::CServicesManager* bus, unsigned int accountId, unsigned int ownerListener);
    // Removes the listener, so nothing more is delivered to the account.
    virtual ~CAccountBase();

    // The dispatcher: requests from the protocols manager, connection events from the
    // network manager, everything else to OnOtherEvent.
    unsigned int OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override;

    virtual CZavString GetProtocolName();
    virtual unsigned int OnCreateBefore();
    virtual unsigned int OnCreateAfter();
    virtual unsigned int OnDestroy();
    virtual unsigned int OnGetAccountName(CZavString* name);
    virtual unsigned int OnSetStatus(unsigned int status);
    virtual unsigned int OnGetStatus();
    virtual unsigned int OnGetStatusInfo(unsigned int status, CStatusInfo* info);
    // The request's arg2 value comes first, then its arg1 value.
    virtual unsigned int OnGetStatusMenuInfo(unsigned int arg2Value, unsigned int arg1Value);
    virtual unsigned int OnGetContactStatusInfo(unsigned int contact, CContactStatusInfo* info);
    virtual unsigned int OnGetOptionsDlgInfo(void* pages);
    virtual unsigned int OnInitRootMenu(CPopupMenu* menu);
    virtual unsigned int OnInitGroupMenu(unsigned int groupId, CPopupMenu* menu);
    virtual unsigned int OnInitContactMenu(unsigned int contact, CPopupMenu* menu);
    virtual unsigned int OnInitMessageWindowMenu(unsigned int contact, CPopupMenu* menu);
    virtual unsigned int OnCreateGroup(CZavString name);
    virtual unsigned int OnRenameGroup(unsigned int groupId, CZavString name);
    virtual unsigned int OnDeleteGroup(unsigned int groupId);
    virtual unsigned int OnRenameContact(unsigned int contact, CZavString name);
    virtual unsigned int OnMoveContact(unsigned int contact, unsigned int groupId);
    virtual unsigned int OnDeleteContact(unsigned int contact);
    virtual unsigned int OnSendMessage(CMessageRecord message);
    virtual unsigned int OnGetAccountDetailsDlgInfo(void* pages);
    virtual unsigned int OnGetContactDetailsDlgInfo(unsigned int contact, void* pages);
    virtual unsigned int OnLangChange(CZavString language);
    virtual unsigned int OnGetFindUserDlgInfo(void* pages);
    virtual unsigned int OnSearch(unsigned int mode);
    virtual unsigned int OnInitFindMenu(unsigned int arg1Value, unsigned int arg2Value);
    virtual unsigned int OnContactAddedToNotInList(unsigned int contact);
    // typing: the low byte of the request's arg2, non-zero = typing begun.
    virtual unsigned int OnTypingNotification(unsigned int contact, unsigned char typing);
    virtual unsigned int OnConnect(unsigned int connection, unsigned int result);
    virtual unsigned int OnReceive(unsigned int connection, unsigned int bytesWaiting);
    virtual unsigned int OnWrite(unsigned int connection, unsigned int value);
    virtual unsigned int OnClose(unsigned int connection, unsigned int reason);
    virtual unsigned int OnStateChanged(unsigned int connection, const CZavString& state);
    virtual unsigned int OnError(unsigned int connection, const CZavString& text);
    virtual unsigned int OnOtherEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2);

    Services::CServicesManager* GetBus() const { return m_pBus; }
    unsigned int GetAccountId() const { return m_nAccountId; }
    unsigned int GetOwnerListener() const { return m_nOwnerListener; }
    unsigned int GetOwnListener() const { return m_nOwnListener; }

protected:
    // Removes the listener now. A derived destructor calls it first, so no call reaches
    // the account while its members are being destroyed.
    void DetachFromBus();

    Services::CServicesManager* m_pBus;
    unsigned int m_nAccountId;
    unsigned int m_nOwnerListener;
    unsigned int m_nOwnListener;

private:
    CAccountBase(const CAccountBase&) = delete;
    CAccountBase& operator=(const CAccountBase&) = delete;
};

// The folder of a plug-in's own data files: program folder + "protos\" + name + "\".
CZavString GetProtocolDir(const CZavString& protocolName);

// The module's live accounts by their own listener id. Owns nothing.
struct CAccountRegistryEntry
{
    unsigned int listenerId;
    CAccountBase* account;
    static int Compare(const CAccountRegistryEntry& a, const CAccountRegistryEntry& b)
    {
        return a.listenerId < b.listenerId ? -1 : (a.listenerId > b.listenerId ? 1 : 0);
    }
};
typedef CTreeMap<CAccountRegistryEntry, CAccountRegistryEntry> CAccountRegistry;
CAccountRegistry& AccountRegistry();

// What the exports do with the registry. RegisterAccount takes a new account (null:
// allocation failed) and returns its listener id, 0 when nothing was registered (the
// account is then deleted). DestroyRegisteredAccount deletes and forgets the account
// of that listener id; an unknown id does nothing.
unsigned int RegisterAccount(CAccountBase* account);
void DestroyRegisteredAccount(unsigned int listenerId);
// The first account in key order whose account id equals the argument, or null.
CAccountBase* FindAccountBaseById(unsigned int accountId);

// The plug-in module's handle, kept by its entry point for its dialogs and resources.
extern void* g_hPluginModule;
