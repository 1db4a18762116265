// Services::CNetworkManager: the core service that owns every TCP connection and keeps
// the program-wide default proxy settings.
#pragma once
#include "NetConnection.h"
#include "TreeMap.h"
#include "ZavArray.h"
#include "ZavSync.h"

namespace Services
{

class CServicesManager;

// Registered on the bus under GUID_NetworkManager. Plug-ins call the twelve virtuals by
// position; there is no virtual destructor. Every operation that takes a connection
// first checks, under the lock, that the manager holds it.
class CNetworkManager
{
public:
    // Starts Winsock, registers on the bus, reads the proxy defaults from the settings store.
    explicit CNetworkManager(CServicesManager* bus);
    // Stores the proxy defaults, unregisters, closes every connection and waits for every
    // worker (also of destroyed connections), then ends Winsock.
    ~CNetworkManager();

    // 1: a new connection whose events go to the owner listener, in the set; null on failure.
    virtual CNetConnection* CreateConnection(unsigned int owner);
    // 2
    virtual bool IsConnection(CNetConnection* connection);
    // 3: closes it and takes it out of the set: 0; -2 when not held.
    virtual int DestroyConnection(CNetConnection* connection);
    // 4: 0 when the worker started; -2 not held; the platform's last error without a
    // socket; 0x80004005 when the worker cannot start.
    virtual unsigned int Connect(CNetConnection* connection, CConnectionSettings& settings);
    // 5: bytes sent (the whole buffer), -1 on a socket error, -2 not held.
    virtual int Send(CNetConnection* connection, const char* data, int length, int flags);
    // 6: recv's result, -2 not held.
    virtual int Receive(CNetConnection* connection, char* buffer, int capacity, int flags);
    // 7: closes a held connection; 0 either way.
    virtual int Close(CNetConnection* connection);
    // 8: 0 for a held connection, -2 otherwise; no other effect.
    virtual int SetConnectionOption(CNetConnection* connection, unsigned int option);
    // 9, 10: always 0.
    virtual int ReservedOperation8(CNetConnection* connection, unsigned int value);
    virtual int ReservedOperation9(CNetConnection* connection, unsigned int value);
    // 11: a copy of the defaults.
    virtual CConnectionSettings GetDefaultSettings();
    // 12: replaces the defaults; stored when the manager is destroyed.
    virtual void SetDefaultSettings(const CConnectionSettings& settings);

    void LoadProxySettings();
    void SaveProxySettings();

private:
    CNetworkManager(const CNetworkManager&) = delete;
    CNetworkManager& operator=(const CNetworkManager&) = delete;

    struct ByAddress
    {
        static int Compare(CNetConnection* const& a, CNetConnection* const& b)
        {
            return a < b ? -1 : (a > b ? 1 : 0);
        }
    };
    typedef CTreeSet<CNetConnection, ByAddress> ConnectionSet;

    // Under the lock: true when the set holds the connection, with a reference taken for
    // the caller, so a concurrent DestroyConnection cannot free it mid-call.
    bool Hold(CNetConnection* connection);

    CServicesManager* m_pBus;
    unsigned int m_nServiceId;
    CZavCriticalSection m_lock; // guards m_connections only; taken alone
    ConnectionSet m_connections;
    // Destroyed connections whose worker still ran; the manager holds one reference to each.
    CZavArray<CNetConnection*> m_retired;
    CConnectionSettings m_defaults;
    bool m_bWinsock;
};

// The stored form of the proxy password, protected for the device user, and back. A value
// that is not in the protected form is the password itself.
CZavString ProtectProxyPassword(const CZavString& password);
CZavString UnprotectProxyPassword(const CZavString& stored);

} // namespace Services
