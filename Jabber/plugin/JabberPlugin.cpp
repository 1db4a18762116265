// The plug-in's three exports: the protocols it serves, account creation and destruction.
#include "XmppAccount.h"
#include <new>

namespace
{
// The plug-in's name, built once on first use.
const CZavString& PluginName()
{
    static CZavString s_name(L"Jabber");
    return s_name;
}

// Order of the protocol list.
const unsigned int kListOrder[XmppKindCount] = {XmppKindGeneric, XmppKindMaker, XmppKindYandex, XmppKindGoogle,
                                                XmppKindLiveJournal};
}

extern "C" void GetProtocolInfoFunc(Services::CServicesManager* /*bus*/, CZavArray<Protocols::ProtocolInfo>& protocols)
{
    for (unsigned int i = 0; i < XmppKindCount; ++i)
    {
        const XmppKindInfo& kind = kXmppKinds[kListOrder[i]];
        Protocols::ProtocolInfo info;
        info.m_guid = kind.guid;
        info.m_sIconFile = CZavString(kind.protocolIcon);
        info.m_sPluginName = PluginName();
        info.m_sDisplayName = CZavString(kind.listName);
        info.m_sCredits = CZavString(L"XMPP for Zav PDA, by the Zav PDA team");
        protocols.Add(info);
    }
}

extern "C" unsigned int CreateAccountFunc(const ZAV_GUID& protocol, Services::CServicesManager* bus,
                                          unsigned int accountId, unsigned int ownerListener)
{
    CXmppAccount* account =
        new (std::nothrow) CXmppAccount(XmppKindOfGuid(protocol), bus, accountId, ownerListener);
    CZavLock lock(XmppPluginLock());
    return RegisterAccount(account);
}

extern "C" void DestroyAccountFunc(unsigned int listenerId)
{
    // Taken out of the map under the lock; destroyed after it, since the destructor waits
    // for the account's own threads.
    CAccountBase* account = nullptr;
    {
        CZavLock lock(XmppPluginLock());
        CAccountRegistryEntry key = {listenerId, nullptr};
        CAccountRegistryEntry* found = XmppAccounts().Find(key);
        if (!found)
            return;
        account = found->account;
        XmppAccounts().Erase(key);
    }
    delete account;
}
