// The network manager's set of connections, its interface and the stored proxy defaults.
#include "NetManager.h"
#include "ServicesManager.h"
#include "SettingsStore.h"
#include "ProtectedSecret.h"
#include <new>

namespace Services
{

namespace
{
const wchar_t kKeyType[] = L"Proxy type";
const wchar_t kKeyHost[] = L"Proxy hostname";
const wchar_t kKeyPort[] = L"Proxy port";
const wchar_t kKeyAuth[] = L"Proxy auth";
const wchar_t kKeyLogin[] = L"Proxy login";
const wchar_t kKeyPassword[] = L"Proxy password";

const int kNotHeld = -2;
}

CZavString ProtectProxyPassword(const CZavString& password)
{
    CZavString stored = ProtectSecret(password, L"Proxy password");
    if (password.GetLength() && !stored.GetLength())
        ZAV_ERROR(); // not kept: never stored in the clear
    return stored;
}

CZavString UnprotectProxyPassword(const CZavString& stored)
{
    CZavString password;
    if (!IsProtectedSecret(stored) || !UnprotectSecret(stored, password))
        return stored;
    return password;
}

CNetworkManager::CNetworkManager(CServicesManager* bus) : m_pBus(bus), m_nServiceId(0), m_bWinsock(false)
{
    WSADATA data;
    m_bWinsock = WSAStartup(0x0202, &data) == 0;
    if (m_pBus)
        m_nServiceId = m_pBus->RegisterService(GUID_NetworkManager, this);
    LoadProxySettings();
}

CNetworkManager::~CNetworkManager()
{
    SaveProxySettings();
    if (m_pBus && m_nServiceId)
        m_pBus->UnregisterService(m_nServiceId);
    CZavArray<CNetConnection*> left;
    {
        CZavLock lock(m_lock);
        ConnectionSet::Iterator it(m_connections);
        for (CNetConnection** c = it.First(0); c; c = it.Next(1))
            left.Add(*c);
        m_connections.Clear();
        for (int i = 0; i < m_retired.GetCount(); ++i)
            left.Add(m_retired[i]);
        m_retired.RemoveAll();
    }
    // Every worker is asked to stop first, so they end side by side; none may outlive
    // Winsock or the bus it reports to.
    for (int i = 0; i < left.GetCount(); ++i)
        left[i]->Close();
    for (int i = 0; i < left.GetCount(); ++i)
    {
        left[i]->WaitForWorker();
        left[i]->Release();
    }
    if (m_bWinsock)
        WSACleanup();
}

void CNetworkManager::LoadProxySettings()
{
    CSettingsStore* store = m_pBus ? static_cast<CSettingsStore*>(m_pBus->GetService(GUID_SettingsStore)) : nullptr;
    CConnectionSettings d;
    if (store)
    {
        unsigned char byte = 0;
        if (store->GetByte(GUID_NetworkManager, CZavString(kKeyType), &byte))
            d.m_nProxyType = byte;
        store->GetString(GUID_NetworkManager, CZavString(kKeyHost), d.m_sProxyHost);
        unsigned int port = 0;
        if (store->GetDWord(GUID_NetworkManager, CZavString(kKeyPort), &port))
            d.m_nProxyPort = port;
        byte = 0;
        if (store->GetByte(GUID_NetworkManager, CZavString(kKeyAuth), &byte))
            d.m_bProxyAuth = byte != 0;
        store->GetString(GUID_NetworkManager, CZavString(kKeyLogin), d.m_sProxyLogin);
        CZavString stored;
        if (store->GetString(GUID_NetworkManager, CZavString(kKeyPassword), stored))
            d.m_sProxyPassword = UnprotectProxyPassword(stored);
    }
    m_defaults = d;
}

void CNetworkManager::SaveProxySettings()
{
    CSettingsStore* store = m_pBus ? static_cast<CSettingsStore*>(m_pBus->GetService(GUID_SettingsStore)) : nullptr;
    if (!store)
        return;
    unsigned char type = static_cast<unsigned char>(m_defaults.m_nProxyType);
    store->SetByte(GUID_NetworkManager, CZavString(kKeyType), &type);
    store->SetString(GUID_NetworkManager, CZavString(kKeyHost), &m_defaults.m_sProxyHost);
    store->SetDWord(GUID_NetworkManager, CZavString(kKeyPort), &m_defaults.m_nProxyPort);
    unsigned char auth = m_defaults.m_bProxyAuth ? 1 : 0;
    store->SetByte(GUID_NetworkManager, CZavString(kKeyAuth), &auth);
    store->SetString(GUID_NetworkManager, CZavString(kKeyLogin), &m_defaults.m_sProxyLogin);
    CZavString stored = ProtectProxyPassword(m_defaults.m_sProxyPassword);
    store->SetString(GUID_NetworkManager, CZavString(kKeyPassword), &stored);
}

bool CNetworkManager::Hold(CNetConnection* connection)
{
    CZavLock lock(m_lock);
    if (!connection || !m_connections.Find(connection))
        return false;
    connection->AddRef();
    return true;
}

CNetConnection* CNetworkManager::CreateConnection(unsigned int owner)
{
    CNetConnection* connection = new (std::nothrow) CNetConnection(m_pBus, owner);
    if (!connection)
        return nullptr;
    bool added;
    {
        CZavLock lock(m_lock);
        added = m_connections.Insert(connection) != 0 && m_connections.Find(connection);
    }
    if (!added)
    {
        connection->Release();
        return nullptr;
    }
    return connection;
}

bool CNetworkManager::IsConnection(CNetConnection* connection)
{
    CZavLock lock(m_lock);
    return connection && m_connections.Find(connection) != nullptr;
}

int CNetworkManager::DestroyConnection(CNetConnection* connection)
{
    {
        CZavLock lock(m_lock);
        if (!connection || !m_connections.Find(connection))
            return kNotHeld;
        m_connections.Erase(connection);
    }
    // Freed once no worker and no queued event names it any more.
    connection->Close();
    CZavArray<CNetConnection*> ended;
    {
        CZavLock lock(m_lock);
        // A worker that outlived Close (it was inside an event) is still waited for at
        // shut-down; the ones that have ended since are let go now.
        for (int i = m_retired.GetCount() - 1; i >= 0; --i)
            if (!m_retired[i]->IsWorkerRunning())
            {
                ended.Add(m_retired[i]);
                m_retired.RemoveAt(i);
            }
        if (connection->IsWorkerRunning())
            m_retired.Add(connection);
        else
            ended.Add(connection);
    }
    for (int i = 0; i < ended.GetCount(); ++i)
        ended[i]->Release();
    return 0;
}

unsigned int CNetworkManager::Connect(CNetConnection* connection, CConnectionSettings& settings)
{
    if (!Hold(connection))
        return static_cast<unsigned int>(kNotHeld);
    unsigned int result = connection->Connect(settings);
    connection->Release();
    return result;
}

int CNetworkManager::Send(CNetConnection* connection, const char* data, int length, int flags)
{
    if (!Hold(connection))
        return kNotHeld;
    int result = connection->Send(data, length, flags);
    connection->Release();
    return result;
}

int CNetworkManager::Receive(CNetConnection* connection, char* buffer, int capacity, int flags)
{
    if (!Hold(connection))
        return kNotHeld;
    int result = connection->Receive(buffer, capacity, flags);
    connection->Release();
    return result;
}

int CNetworkManager::Close(CNetConnection* connection)
{
    if (!Hold(connection))
        return 0;
    int result = connection->Close();
    connection->Release();
    return result;
}

int CNetworkManager::SetConnectionOption(CNetConnection* connection, unsigned int)
{
    return IsConnection(connection) ? 0 : kNotHeld;
}

int CNetworkManager::ReservedOperation8(CNetConnection*, unsigned int)
{
    return 0;
}

int CNetworkManager::ReservedOperation9(CNetConnection*, unsigned int)
{
    return 0;
}

CConnectionSettings CNetworkManager::GetDefaultSettings()
{
    CZavLock lock(m_lock);
    return m_defaults;
}

void CNetworkManager::SetDefaultSettings(const CConnectionSettings& settings)
{
    CZavLock lock(m_lock);
    m_defaults = settings;
}

} // namespace Services
