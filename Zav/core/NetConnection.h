// The parameters of one TCP connection and the connection object the network manager owns.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include "ZavString.h"
#include "ZavSync.h"

// Crosses deliverables: the plug-ins fill a copy of the defaults and pass it to Connect,
// so the fields keep this order and these widths.
class CConnectionSettings
{
public:
    enum : unsigned int
    {
        PROXY_NONE = 0,
        PROXY_HTTP = 1,
        PROXY_SOCKS4 = 2,
        PROXY_SOCKS5 = 3
    };
    enum : unsigned int
    {
        SECURE_NONE = 0,
        SECURE_SSL3 = 1, // secure socket, protocol number 3
        SECURE_TLS1 = 2  // secure socket, protocol number 4
    };

    CConnectionSettings();
    CConnectionSettings(const CConnectionSettings& other);
    CConnectionSettings& operator=(const CConnectionSettings& other);
    ~CConnectionSettings();

    CZavString m_sNetworkName; // Connection Manager destination by description; empty: by address
    CZavString m_sHost;
    unsigned int m_nPort;
    unsigned int m_nProxyType;
    CZavString m_sProxyHost;
    unsigned int m_nProxyPort;
    union
    {
        bool m_bProxyAuth;
        unsigned int m_nProxyAuthSlot; // the flag's 32-bit slot, copied as a whole
    };
    CZavString m_sProxyLogin;
    CZavString m_sProxyPassword;
    unsigned int m_nSecure;
};

static_assert(sizeof(CConnectionSettings) == 4 * 8 + 5 * 4 + 8, "CConnectionSettings crosses deliverables");

class CEventArg;

namespace Services
{

class CServicesManager;

// How long the set-up waits for the Connection Manager (ready event, then each status
// change). Tests shorten them.
extern unsigned int g_nNetReadyWaitMs;
extern unsigned int g_nNetStatusWaitMs;

// One connection, created by the network manager and reached by plug-ins only through it.
// Reference-counted: the manager holds one reference while the connection is in its set,
// the worker thread one while it runs, and every queued event one through its first
// argument, so no event ever names a connection that has been freed. The last release
// deletes it.
class CNetConnection
{
public:
    CNetConnection(CServicesManager* bus, unsigned int owner);
    // Closes the connection, frees the settings and the stop event.
    virtual ~CNetConnection();

    void AddRef();
    void Release();

    // Starts the worker on a new socket: 0; the platform's last error when no socket can
    // be created; 0x80004005 when the worker cannot start (the connection is then closed).
    unsigned int Connect(const CConnectionSettings& settings);
    // Sends the whole buffer: its length, or -1 on a socket error ("Write" follows either way).
    int Send(const char* data, int length, int flags);
    // recv's result on the connection's socket.
    int Receive(char* buffer, int capacity, int flags);
    // Ends the worker (never by terminating it), closes the socket and releases the
    // Connection Manager connection. From its call on, no new event reaches the owner. It
    // waits up to 600 ms for the worker, not at all while the worker is inside an event
    // (the worker then cleans up when it ends). A second Close does nothing. Returns 0.
    int Close();
    // Close, waiting for the worker however long it takes; the manager's shut-down.
    void WaitForWorker();
    bool IsWorkerRunning();

    // Set-up steps, run by the worker only.
    unsigned int ConnectToNetwork();
    unsigned int ConnectToHost(const CZavString& host, unsigned int port);
    unsigned int ConnectDirect();
    unsigned int ConnectViaHttpProxy();
    unsigned int ConnectViaSocks4();
    unsigned int ConnectViaSocks5();

    const CConnectionSettings& GetSettings() const { return m_settings; }

    // The worker thread's entry: -1 for a null argument, else ConnectionWorker's result.
    static DWORD WINAPI ConnectionThreadProc(void* connection);

private:
    CNetConnection(const CNetConnection&) = delete;
    CNetConnection& operator=(const CNetConnection&) = delete;

    unsigned int ConnectionWorker();
    void IdleLoop();
    // Turns a fresh socket into a secure one before connect; false on any failure.
    bool MakeSecure(SOCKET s);
    void ReleaseNetwork(long cache);
    // Close's work: waits up to waitMs for the worker (INFINITE: until it has ended).
    void Stop(DWORD waitMs);
    // connect that gives up as soon as Close is asked: 0, or SOCKET_ERROR with the error set.
    int ConnectInterruptibly(SOCKET s, const sockaddr* address, int length);
    void CloseSocket(SOCKET& s);

    // Events to the owner. The first argument is the connection, holding a reference.
    unsigned int SendEvent(const wchar_t* name, unsigned int value, bool synchronous = true);
    unsigned int SendEvent(const wchar_t* name, const CZavString& text);
    unsigned int Call(const wchar_t* name, ::CEventArg* arg2, bool synchronous);

    // Proxy handshakes: whole transfers that give up once Close has been asked.
    bool SendAll(const char* data, int length);
    // Bytes read (stops early only at the peer's end), or -1 with the Winsock error set.
    int ReceiveExactly(char* buffer, int length);
    // Waits for the socket to become readable or for Close, at once for either; false
    // (WSAEINTR) once Close has been asked.
    bool WaitReadable();
    bool IsClosing() const { return m_nClosing != 0; }
    // A handshake transfer failed: "Error" with text; the Winsock error is the result.
    unsigned int TransferFailed(const CZavString& text);
    // Connects to the proxy and announces its handshake: 0, or ConnectToHost's result.
    unsigned int ReachProxy();
    // ReachProxy, then the destination's address for a SOCKS request.
    unsigned int ReachSocksProxy(sockaddr_in& destination);

    CServicesManager* m_pBus;
    unsigned int m_nOwner;
    CConnectionSettings m_settings;
    HANDLE m_hNetwork;   // Connection Manager connection, null when none
    SOCKET m_socket;
    HANDLE m_hWorker;    // closed only once the worker has ended, never by the worker
    DWORD m_nWorkerId;
    HANDLE m_hStop;      // auto-reset: Close asks the worker to stop
    HANDLE m_hSocketEvent; // the socket's readiness, for the worker's waits
    long m_nRefs;
    long m_nClosing;     // Close has been asked; cleared by Connect
    long m_nInEvent;     // the worker waits inside a synchronous event
    long m_nReads;       // Receive calls so far
    // Guards the hand-over of socket, network handle and thread handle between Close and a
    // worker that outlives it; taken alone.
    CZavCriticalSection m_lock;
    bool m_bWorkerRunning;
    bool m_bDetached;    // Close left the clean-up to the still-running worker
    CZavCriticalSection m_sendLock; // keeps one Send's bytes together; taken alone
};

// A zeroed IPv4 address of host (dotted, else looked up) and port: 0, or the platform's
// last error when the look-up fails.
unsigned int ResolveAddress(const CZavString& host, unsigned int port, sockaddr_in& address);
// The Connection Manager's text for a status, or an empty text.
CZavString GetConnectionStatusText(unsigned int status);

} // namespace Services
