// The Uvo plug-in's exports: the protocols manager describes, creates and destroys its
// accounts through these three functions, found by name.
#include "UvoAccount.h"
#include "ProtocolsManager.h"

extern "C" void GetProtocolInfoFunc(Services::CServicesManager*, CZavArray<Protocols::ProtocolInfo>& protocols)
{
    static CZavString s_uvo(L"Uvo");
    Protocols::ProtocolInfo info;
    info.m_guid = GUID_ProtoUvo;
    info.m_sIconFile = CZavString(L"uvo_proto.png");
    info.m_sPluginName = s_uvo;
    info.m_sDisplayName = s_uvo;
    info.m_sCredits = CZavString(L"Uvo plug-in by the Zav PDA team");
    protocols.Add(info);
}

extern "C" unsigned int CreateAccountFunc(const ZAV_GUID& protocol, Services::CServicesManager* bus,
                                          unsigned int accountId, unsigned int ownerListener)
{
    if (protocol != GUID_ProtoUvo)
        return 0;
    return RegisterAccount(new (std::nothrow) CUvoAccount(bus, accountId, ownerListener));
}

extern "C" void DestroyAccountFunc(unsigned int listenerId)
{
    DestroyRegisteredAccount(listenerId);
}

// For the tests: shorter waits than a device needs, and a smaller cap on the records
// kept for senders outside the list. 0 keeps a value.
extern "C" void UvoSetLimits(unsigned int reconnectMs, unsigned int keepAliveMs, int maxNotInList)
{
    if (reconnectMs)
        CUvoAccount::s_nReconnectDelayMs = reconnectMs;
    if (keepAliveMs)
        CUvoAccount::s_nKeepAliveMs = keepAliveMs;
    if (maxNotInList)
        CUvoAccount::s_nMaxNotInListRecords = maxNotInList;
}

// For the tests: what the add-contact dialog does when it is confirmed.
extern "C" void UvoAddContactOnServer(unsigned int accountId, unsigned int groupId, const wchar_t* uin,
                                      const wchar_t* alias)
{
    CUvoAccount* account = FindAccountById(accountId);
    if (account)
        account->AddContactOnServer(groupId, CZavString(uin), CZavString(alias));
}
