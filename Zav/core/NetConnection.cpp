// The connection's life, its worker thread and its events.
#include "NetConnection.h"
#include "NetCellCore.h"
#include "ServicesManager.h"
#include "SecureSocket.h"
#include "CeCompat.h"
#include <stdint.h>
#include <wincrypt.h>

namespace Services
{

namespace
{
// The first argument of every network event. It holds a reference on the connection, so
// a queued event keeps the connection it names alive until it has been delivered.
class CNetEventArg : public CEventArgInt
{
public:
    explicit CNetEventArg(CNetConnection* connection)
        : CEventArgInt(static_cast<unsigned int>(reinterpret_cast<uintptr_t>(connection))), m_pConnection(connection)
    {
        m_pConnection->AddRef();
    }

protected:
    ~CNetEventArg() override { m_pConnection->Release(); }

private:
    CNetConnection* m_pConnection;
};

const unsigned int kCloseWaitMs = 600;

// Blocks until a non-blocking socket can be read (or written); false when select fails.
// The worker's readiness wait keeps the connection's socket non-blocking, while the
// owner's Send and Receive keep the blocking calls' answers.
bool WaitForSocket(SOCKET s, bool write)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    return select(0, write ? nullptr : &set, write ? &set : nullptr, nullptr, nullptr) != SOCKET_ERROR;
}

// Back to a blocking socket once no readiness event is tied to it any more.
void StopEventSelect(SOCKET s)
{
    WSAEventSelect(s, nullptr, 0);
    u_long blocking = 0;
    ioctlsocket(s, FIONBIO, &blocking);
}

// Accepts the server only when its chain leads to a trusted root and names the host the
// connection was asked for.
int CALLBACK ValidateCertificate(DWORD type, void* context, DWORD chainLength, BLOB* chain, DWORD flags)
{
    CNetConnection* connection = static_cast<CNetConnection*>(context);
    if (type != SSL_CERT_X509 || !connection || chainLength < 1 || !chain || (flags & SSL_CERT_FLAG_ISSUER_UNKNOWN))
        return SSL_ERR_CERT_UNKNOWN;
    PCCERT_CONTEXT leaf = CertCreateCertificateContext(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, chain[0].pBlobData,
                                                       chain[0].cbSize);
    if (!leaf)
        return SSL_ERR_BAD_DATA;
    HCERTSTORE others = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr);
    for (DWORD i = 1; others && i < chainLength; ++i)
        CertAddEncodedCertificateToStore(others, X509_ASN_ENCODING, chain[i].pBlobData, chain[i].cbSize,
                                         CERT_STORE_ADD_ALWAYS, nullptr);
    int result = SSL_ERR_CERT_UNKNOWN;
    CERT_CHAIN_PARA para;
    ZeroMemory(&para, sizeof(para));
    para.cbSize = sizeof(para);
    PCCERT_CHAIN_CONTEXT chainContext = nullptr;
    if (CertGetCertificateChain(nullptr, leaf, nullptr, others, &para, 0, nullptr, &chainContext))
    {
        CZavString host = connection->GetSettings().m_sHost;
        SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl;
        ZeroMemory(&ssl, sizeof(ssl));
        ssl.cbSize = sizeof(ssl);
        ssl.dwAuthType = AUTHTYPE_SERVER;
        ssl.pwszServerName = const_cast<wchar_t*>(host.c_str());
        CERT_CHAIN_POLICY_PARA policy;
        ZeroMemory(&policy, sizeof(policy));
        policy.cbSize = sizeof(policy);
        policy.pvExtraPolicyPara = &ssl;
        CERT_CHAIN_POLICY_STATUS status;
        ZeroMemory(&status, sizeof(status));
        status.cbSize = sizeof(status);
        if (host.GetLength() > 0 &&
            CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chainContext, &policy, &status) &&
            status.dwError == 0)
            result = SSL_ERR_OKAY;
        CertFreeCertificateChain(chainContext);
    }
    if (others)
        CertCloseStore(others, 0);
    CertFreeCertificateContext(leaf);
    return result;
}
}

CNetConnection::CNetConnection(CServicesManager* bus, unsigned int owner)
    : m_pBus(bus), m_nOwner(owner), m_hNetwork(nullptr), m_socket(INVALID_SOCKET), m_hWorker(nullptr),
      m_nWorkerId(0), m_hStop(CreateEventW(nullptr, FALSE, FALSE, nullptr)), m_hSocketEvent(WSACreateEvent()),
      m_nRefs(1), m_nClosing(0), m_nInEvent(0), m_nReads(0), m_bWorkerRunning(false), m_bDetached(false)
{
}

CNetConnection::~CNetConnection()
{
    Close();
    if (m_hStop)
        CloseHandle(m_hStop);
    if (m_hSocketEvent != WSA_INVALID_EVENT)
        WSACloseEvent(m_hSocketEvent);
}

void CNetConnection::AddRef()
{
    CZavCriticalSection::InterlockedIncrement(&m_nRefs);
}

void CNetConnection::Release()
{
    if (CZavCriticalSection::InterlockedDecrement(&m_nRefs) == 0)
        delete this;
}

void CNetConnection::CloseSocket(SOCKET& s)
{
    if (s != INVALID_SOCKET)
    {
        SslCloseSocket(s);
        s = INVALID_SOCKET;
    }
}

void CNetConnection::ReleaseNetwork(long cache)
{
    if (m_hNetwork)
    {
        const CellCore& cm = GetCellCore();
        if (cm.ReleaseConnection)
            cm.ReleaseConnection(m_hNetwork, cache);
        m_hNetwork = nullptr;
    }
}

unsigned int CNetConnection::Connect(const CConnectionSettings& settings)
{
    // A connection may be connected again after Close; a worker that still runs from
    // the last time must be gone first.
    Close();
    {
        CZavLock lock(m_lock);
        if (m_bWorkerRunning)
            return 0x80004005;
    }
    m_settings = settings;
    m_nClosing = 0;
    EventModify(m_hStop, EVENT_RESET);
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET)
        return GetLastError();
    {
        CZavLock lock(m_lock);
        m_socket = s;
        m_bWorkerRunning = true;
        m_bDetached = false;
    }
    AddRef(); // the worker's
    bool started;
    {
        CZavLock lock(m_lock);
        DWORD id = 0;
        m_hWorker = CreateThread(nullptr, 0, ConnectionThreadProc, this, 0, &id);
        m_nWorkerId = id;
        started = m_hWorker != nullptr;
        if (!started)
            m_bWorkerRunning = false;
    }
    if (!started)
    {
        CZavCriticalSection::InterlockedDecrement(&m_nRefs);
        Close();
        return 0x80004005;
    }
    return 0;
}

int CNetConnection::Send(const char* data, int length, int flags)
{
    // A short send leaves the rest of the buffer to send, never to drop.
    int sent = 0;
    int error = 0;
    {
        CZavLock lock(m_sendLock);
        while (sent < length)
        {
            int n = SslSend(m_socket, data + sent, length - sent, flags);
            if (n == SOCKET_ERROR)
            {
                error = WSAGetLastError();
                if (error == WSAEWOULDBLOCK && WaitForSocket(m_socket, true))
                {
                    error = 0;
                    continue;
                }
                break;
            }
            sent += n;
        }
        if (length < 0)
            error = WSAEINVAL;
    }
    if (error)
    {
        SendEvent(BusName::Write, static_cast<unsigned int>(error), true);
        return -1;
    }
    SendEvent(BusName::Write, 0, false);
    return sent;
}

int CNetConnection::Receive(char* buffer, int capacity, int flags)
{
    // Tells the worker that the owner has read since the last "Receive".
    CZavCriticalSection::InterlockedIncrement(&m_nReads);
    for (;;)
    {
        int n = SslRecv(m_socket, buffer, capacity, flags);
        if (n != SOCKET_ERROR || WSAGetLastError() != WSAEWOULDBLOCK)
            return n;
        if (!WaitForSocket(m_socket, false))
            return SOCKET_ERROR;
    }
}

int CNetConnection::Close()
{
    Stop(kCloseWaitMs);
    return 0;
}

void CNetConnection::WaitForWorker()
{
    Stop(INFINITE);
}

void CNetConnection::Stop(DWORD waitMs)
{
    HANDLE worker = nullptr;
    bool own = false;
    {
        CZavLock lock(m_lock);
        // From here on no new event of this connection reaches the owner.
        m_nClosing = 1;
        // Unblocks the worker's socket calls; the socket itself stays valid while the
        // worker may still use it.
        if (m_socket != INVALID_SOCKET)
            shutdown(m_socket, SD_BOTH);
        if (m_hWorker)
        {
            SetEvent(m_hStop);
            own = m_nWorkerId == GetCurrentThreadId();
            // A handle of this waiter's own: whoever closes the connection's handle
            // meanwhile cannot pull it away under the wait.
            if (!own && !DuplicateHandle(GetCurrentProcess(), m_hWorker, GetCurrentProcess(), &worker, 0, FALSE,
                                         DUPLICATE_SAME_ACCESS))
                worker = nullptr;
        }
    }
    if (worker)
    {
        if (waitMs == INFINITE)
            WaitForSingleObject(worker, INFINITE);
        else
        {
            // A worker waiting inside a synchronous event may be waiting for the very
            // thread that closes; it is not waited for, and ends by itself once its event
            // returns (every event after this Close is dropped).
            DWORD start = GetTickCount();
            while (!m_nInEvent && GetTickCount() - start < waitMs)
                if (WaitForSingleObject(worker, 10) != WAIT_TIMEOUT)
                    break;
        }
        CloseHandle(worker);
    }
    CZavLock lock(m_lock);
    if (m_bWorkerRunning)
    {
        // The worker closes the socket and the network when it ends.
        m_bDetached = true;
        return;
    }
    if (m_hWorker)
    {
        CloseHandle(m_hWorker);
        m_hWorker = nullptr;
        m_nWorkerId = 0;
    }
    CloseSocket(m_socket);
    ReleaseNetwork(1);
}

bool CNetConnection::IsWorkerRunning()
{
    CZavLock lock(m_lock);
    return m_bWorkerRunning;
}

DWORD WINAPI CNetConnection::ConnectionThreadProc(void* connection)
{
    if (!connection)
        return static_cast<DWORD>(-1);
    CNetConnection* self = static_cast<CNetConnection*>(connection);
    DWORD result = self->ConnectionWorker();
    {
        CZavLock lock(self->m_lock);
        self->m_bWorkerRunning = false;
        // The thread's handle stays with the connection: a Close may be waiting on it.
        if (self->m_bDetached)
        {
            self->m_bDetached = false;
            self->CloseSocket(self->m_socket);
            self->ReleaseNetwork(1);
        }
    }
    self->Release();
    return result;
}

unsigned int CNetConnection::ConnectionWorker()
{
    unsigned int result = ConnectToNetwork();
    if (result)
    {
        SendEvent(BusName::Connect, result);
        return result;
    }
    switch (m_settings.m_nProxyType)
    {
    case CConnectionSettings::PROXY_NONE: result = ConnectDirect(); break;
    case CConnectionSettings::PROXY_HTTP: result = ConnectViaHttpProxy(); break;
    case CConnectionSettings::PROXY_SOCKS4: result = ConnectViaSocks4(); break;
    case CConnectionSettings::PROXY_SOCKS5: result = ConnectViaSocks5(); break;
    default: result = static_cast<unsigned int>(-1); break;
    }
    if (result)
    {
        SendEvent(BusName::Connect, result);
        return result;
    }
    if (m_settings.m_nSecure)
    {
        SendEvent(BusName::StateChanged, CZavString(L"Init secure connection"));
        DWORD zero = 0;
        DWORD returned = 0;
        if (SslWSAIoctl(m_socket, SO_SSL_PERFORM_HANDSHAKE, &zero, sizeof(zero), nullptr, 0, &returned, nullptr,
                        nullptr) == SOCKET_ERROR)
        {
            SendEvent(BusName::Error, CZavString(L"Secure connection error"));
            SendEvent(BusName::Connect, static_cast<unsigned int>(-1));
            CZavLock lock(m_lock);
            ReleaseNetwork(1);
            return static_cast<unsigned int>(-1);
        }
    }
    SendEvent(BusName::Connect, 0);
    IdleLoop();
    CZavLock lock(m_lock);
    ReleaseNetwork(1);
    return 0;
}

void CNetConnection::IdleLoop()
{
    // One wait covers the stop event, the Connection Manager and the socket, so the worker
    // sleeps until something happens and wakes at once when it does.
    if (WSAEventSelect(m_socket, m_hSocketEvent, FD_READ | FD_OOB | FD_CLOSE) == SOCKET_ERROR)
    {
        SendEvent(BusName::Close, static_cast<unsigned int>(WSAGetLastError()));
        return;
    }
    bool ended = false;       // the socket announced the peer's end; it will not say so again
    bool urgent = false;      // out-of-band data: what select's exception set reports
    bool look = true;         // look at the socket before sleeping
    bool skipNetwork = false; // a network status was just read: give the socket its turn
    for (;;)
    {
        if (IsClosing())
        {
            // The stop event of this Close was taken by an earlier wait.
            SendEvent(BusName::Close, 0);
            break;
        }
        bool poll = look || SslInputPending(m_socket);
        HANDLE handles[3] = {m_hStop};
        DWORD count = 1;
        DWORD network = WAIT_FAILED;
        if (m_hNetwork && !skipNetwork)
        {
            network = WAIT_OBJECT_0 + count;
            handles[count++] = m_hNetwork;
        }
        DWORD readiness = WAIT_OBJECT_0 + count;
        handles[count++] = m_hSocketEvent;
        DWORD woke = WaitForMultipleObjects(count, handles, FALSE, poll || skipNetwork ? 0 : INFINITE);
        skipNetwork = false;
        if (woke == WAIT_OBJECT_0)
        {
            SendEvent(BusName::Close, 0);
            EventModify(m_hStop, EVENT_RESET);
            break;
        }
        if (woke == network)
        {
            DWORD status = 0;
            HRESULT hr = GetCellCore().ConnectionStatus ? GetCellCore().ConnectionStatus(m_hNetwork, &status) : E_FAIL;
            if (hr < 0)
            {
                SendEvent(BusName::Close, static_cast<unsigned int>(hr));
                break;
            }
            if (status != CELL_STATUS_CONNECTED && status != CELL_STATUS_SUSPENDED)
            {
                SendEvent(BusName::Close, status);
                break;
            }
            skipNetwork = true;
            continue;
        }
        if (woke == WAIT_TIMEOUT && !poll)
            continue;
        if (woke != WAIT_TIMEOUT && woke != readiness)
        {
            SendEvent(BusName::Close, GetLastError());
            break;
        }
        look = false;

        u_long waiting = 0;
        if (SslIoctlSocket(m_socket, FIONREAD, &waiting) != 0)
        {
            SendEvent(BusName::Close, static_cast<unsigned int>(WSAGetLastError()));
            break;
        }
        if (waiting > 0)
        {
            long reads = m_nReads;
            SendEvent(BusName::Receive, static_cast<unsigned int>(waiting));
            // Bytes the owner left unread are announced again straight away; the socket
            // would not announce them again by itself.
            look = m_nReads == reads;
        }
        else if (ended || SslInputPending(m_socket))
        {
            SendEvent(BusName::Close, 0);
            break;
        }
        if (woke == readiness || waiting > 0)
        {
            // What the socket announced is read only after the owner has heard of the
            // bytes, so it costs the owner no time; it also re-arms the readiness event.
            WSANETWORKEVENTS happened;
            if (WSAEnumNetworkEvents(m_socket, m_hSocketEvent, &happened) == SOCKET_ERROR)
            {
                SendEvent(BusName::Close, static_cast<unsigned int>(WSAGetLastError()));
                break;
            }
            ended = ended || (happened.lNetworkEvents & FD_CLOSE) != 0;
            urgent = urgent || (happened.lNetworkEvents & FD_OOB) != 0;
            // Whatever came since the count was read is looked at before sleeping.
            look = look || happened.lNetworkEvents != 0;
        }
        // After the peer's end only what is still waiting is left to announce.
        look = look || ended;
        if (urgent)
        {
            int error = 0;
            int size = sizeof(error);
            getsockopt(m_socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
            SendEvent(BusName::Close, static_cast<unsigned int>(error));
            break;
        }
    }
    StopEventSelect(m_socket);
}

bool CNetConnection::MakeSecure(SOCKET s)
{
    DWORD secure = SO_SEC_SSL;
    if (SslSetSockOpt(s, SOL_SOCKET, SO_SECURE, reinterpret_cast<const char*>(&secure), sizeof(secure)) != 0)
        return false;
    DWORD returned = 0;
    SslValidateCertHook hook = {ValidateCertificate, this};
    if (SslWSAIoctl(s, SO_SSL_SET_VALIDATE_CERT_HOOK, &hook, sizeof(hook), nullptr, 0, &returned, nullptr, nullptr) ==
        SOCKET_ERROR)
        return false;
    SslProtocols protocols = {1, {{m_settings.m_nSecure == CConnectionSettings::SECURE_TLS1
                                       ? static_cast<DWORD>(SSL_PROTOCOL_TLS1)
                                       : static_cast<DWORD>(SSL_PROTOCOL_SSL3),
                                   0, 0}}};
    if (SslWSAIoctl(s, SO_SSL_SET_PROTOCOLS, &protocols, sizeof(protocols), nullptr, 0, &returned, nullptr,
                    nullptr) == SOCKET_ERROR)
        return false;
    DWORD flags = SSL_FLAG_DEFER_HANDSHAKE;
    return SslWSAIoctl(s, SO_SSL_SET_FLAGS, &flags, sizeof(flags), nullptr, 0, &returned, nullptr, nullptr) !=
           SOCKET_ERROR;
}

unsigned int CNetConnection::Call(const wchar_t* name, CEventArg* arg2, bool synchronous)
{
    // Once Close has been asked nothing new reaches the owner; only an event already on
    // its way may still arrive.
    CNetEventArg* arg1 = IsClosing() ? nullptr : new (std::nothrow) CNetEventArg(this);
    if (!arg1 || !arg2 || !m_pBus)
    {
        if (arg1)
            CEventArg::AddRef(arg1, 0);
        if (arg2)
            CEventArg::AddRef(arg2, 0);
        return 0;
    }
    if (!synchronous)
        return m_pBus->CallListener(m_nOwner, GUID_NetworkManager, CZavString(name), arg1, arg2, false);
    CZavCriticalSection::InterlockedIncrement(&m_nInEvent);
    unsigned int result = m_pBus->CallListener(m_nOwner, GUID_NetworkManager, CZavString(name), arg1, arg2, true);
    CZavCriticalSection::InterlockedDecrement(&m_nInEvent);
    return result;
}

unsigned int CNetConnection::SendEvent(const wchar_t* name, unsigned int value, bool synchronous)
{
    return Call(name, NewEventArgInt(value), synchronous);
}

unsigned int CNetConnection::SendEvent(const wchar_t* name, const CZavString& text)
{
    return Call(name, NewEventArgString(text), true);
}

bool CNetConnection::WaitReadable()
{
    if (IsClosing())
    {
        WSASetLastError(WSAEINTR);
        return false;
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_socket, &readable);
    timeval now = {0, 0};
    int n = select(0, &readable, nullptr, nullptr, &now);
    if (n != 0)
        return n > 0;
    if (WSAEventSelect(m_socket, m_hSocketEvent, FD_READ | FD_CLOSE) == SOCKET_ERROR)
        return false;
    // Bytes that came just before the events were tied to the socket count as well.
    FD_ZERO(&readable);
    FD_SET(m_socket, &readable);
    HANDLE handles[2] = {m_hStop, m_hSocketEvent};
    DWORD woke = select(0, &readable, nullptr, nullptr, &now) > 0 ? WAIT_OBJECT_0 + 1
                                                                  : WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    int error = WSAGetLastError();
    StopEventSelect(m_socket);
    WSAResetEvent(m_hSocketEvent);
    if (woke == WAIT_OBJECT_0 + 1)
        return true;
    WSASetLastError(woke == WAIT_OBJECT_0 || IsClosing() ? WSAEINTR : error);
    return false;
}

int CNetConnection::ConnectInterruptibly(SOCKET s, const sockaddr* address, int length)
{
    if (IsClosing())
    {
        WSASetLastError(WSAEINTR);
        return SOCKET_ERROR;
    }
    if (WSAEventSelect(s, m_hSocketEvent, FD_CONNECT) == SOCKET_ERROR)
        return SOCKET_ERROR;
    int error = SslConnect(s, address, length) == 0 ? 0 : WSAGetLastError();
    while (error == WSAEWOULDBLOCK)
    {
        HANDLE handles[2] = {m_hStop, m_hSocketEvent};
        DWORD woke = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        if (woke != WAIT_OBJECT_0 + 1)
        {
            error = woke == WAIT_OBJECT_0 ? WSAEINTR : static_cast<int>(GetLastError());
            break;
        }
        WSANETWORKEVENTS happened;
        if (WSAEnumNetworkEvents(s, m_hSocketEvent, &happened) == SOCKET_ERROR)
            error = WSAGetLastError();
        else if (happened.lNetworkEvents & FD_CONNECT)
            error = happened.iErrorCode[FD_CONNECT_BIT];
    }
    StopEventSelect(s);
    WSAResetEvent(m_hSocketEvent);
    WSASetLastError(error);
    return error ? SOCKET_ERROR : 0;
}

bool CNetConnection::SendAll(const char* data, int length)
{
    while (length > 0)
    {
        if (IsClosing())
        {
            WSASetLastError(WSAEINTR);
            return false;
        }
        int n = SslSend(m_socket, data, length, 0);
        if (n == SOCKET_ERROR)
            return false;
        data += n;
        length -= n;
    }
    return true;
}

int CNetConnection::ReceiveExactly(char* buffer, int length)
{
    int got = 0;
    while (got < length)
    {
        if (!WaitReadable())
            return -1;
        int n = SslRecv(m_socket, buffer + got, length - got, 0);
        if (n == SOCKET_ERROR)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

} // namespace Services
