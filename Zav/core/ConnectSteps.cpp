// How a connection's worker reaches its destination: the Connection Manager, then direct,
// HTTP CONNECT, SOCKS4 or SOCKS5.
#include "NetConnection.h"
#include "NetCellCore.h"
#include "ServicesManager.h"
#include "SecureSocket.h"
#include "CeCompat.h"
#include <ws2tcpip.h>
#include <stdio.h>
#include <string.h>
#include <string>

namespace Services
{

unsigned int g_nNetReadyWaitMs = 10000;
unsigned int g_nNetStatusWaitMs = 60000;

namespace
{
const unsigned int kFailed = static_cast<unsigned int>(-1);

// The cellcore proxy provider that answers with the device's proxy configuration.
const GUID kProxyProvider = {0xAF96B0BD, 0xA481, 0x482C, {0xA0, 0x94, 0xA8, 0x44, 0x87, 0x67, 0xA0, 0xC0}};

struct StatusText
{
    unsigned int status;
    const wchar_t* text;
};

const StatusText kStatusTexts[] = {
    {0x20, L"Connection is disconnected"},
    {0x21, L"Connection failed and can't be reestablished"},
    {0x22, L"User aborted connection"},
    {0x23, L"Connection is ready to connect but disabled"},
    {0x24, L"No path could be found to destination"},
    {0x27, L"Phone resource needed and phone is off"},
    {0x28, L"The connection could not be established because it would multi-home an exclusive connection"},
    {0x29, L"Failed to allocate resources to make the connection"},
    {0x2A, L"Connection link disconnected prematurely"},
    {0x2B, L"Failed to authenticate user"},
    {0x2C, L"Path with connection having requested property, ex. WAKE_ON_INCOMING, is not available"},
};

// " 0x" and the value in lower-case hex.
CZavString Hex(unsigned int value)
{
    wchar_t text[16];
    swprintf(text, 16, L" 0x%x", value);
    return CZavString(text);
}

CZavString Decimal(unsigned int value)
{
    wchar_t text[16];
    swprintf(text, 16, L"%u", value);
    return CZavString(text);
}

// 8-bit text in a code page, without terminator.
std::string Narrow(const CZavString& text, unsigned int codePage)
{
    char* buffer = text.GetBuffer(codePage);
    if (!buffer)
        return std::string();
    std::string result(buffer);
    text.FreeBuffer(buffer);
    return result;
}

const unsigned int kCodePageWire = 1251;
}

unsigned int ResolveAddress(const CZavString& host, unsigned int port, sockaddr_in& address)
{
    ZeroMemory(&address, sizeof(address));
    address.sin_family = AF_INET;
    std::string name = Narrow(host, CP_ACP);
    unsigned long ip = inet_addr(name.c_str());
    if (ip == INADDR_NONE)
    {
        hostent* entry = gethostbyname(name.c_str());
        if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list || !entry->h_addr_list[0])
        {
            unsigned int error = GetLastError();
            return error ? error : static_cast<unsigned int>(WSAHOST_NOT_FOUND);
        }
        memcpy(&ip, entry->h_addr_list[0], 4);
    }
    address.sin_addr.s_addr = ip;
    address.sin_port = htons(static_cast<u_short>(port));
    return 0;
}

CZavString GetConnectionStatusText(unsigned int status)
{
    for (const StatusText& s : kStatusTexts)
        if (s.status == status)
            return CZavString(s.text);
    return CZavString();
}

const CellCore& GetCellCore()
{
    static CellCore core = [] {
        CellCore c;
        ZeroMemory(&c, sizeof(c));
        HMODULE module = LoadLibraryW(L"cellcore.dll");
        if (!module)
            return c;
        c.EstablishConnection = reinterpret_cast<decltype(c.EstablishConnection)>(
            reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(120))));
        c.ConnectionStatus = reinterpret_cast<decltype(c.ConnectionStatus)>(
            reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(121))));
        c.ReleaseConnection = reinterpret_cast<decltype(c.ReleaseConnection)>(
            reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(122))));
        c.ProviderMessage = reinterpret_cast<decltype(c.ProviderMessage)>(
            reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(124))));
        c.EnumDestinations = reinterpret_cast<decltype(c.EnumDestinations)>(
            reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(125))));
        c.MapURL = reinterpret_cast<decltype(c.MapURL)>(
            reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(128))));
        c.ApiReadyEvent = reinterpret_cast<decltype(c.ApiReadyEvent)>(
            reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(129))));
        return c;
    }();
    return core;
}

unsigned int CNetConnection::ConnectToNetwork()
{
    SendEvent(BusName::StateChanged, CZavString(L"Connect to network"));
    const CellCore& cm = GetCellCore();

    HANDLE ready = cm.ApiReadyEvent ? cm.ApiReadyEvent() : nullptr;
    // Close ends the wait too (its result, 1, is not 0 either).
    HANDLE readyOrStop[2] = {ready, m_hStop};
    DWORD waited = ready ? WaitForMultipleObjects(2, readyOrStop, FALSE, g_nNetReadyWaitMs) : WAIT_FAILED;
    if (ready)
        CloseHandle(ready);
    if (waited != WAIT_OBJECT_0)
        return waited;

    CZavString name = m_settings.m_sHost;
    if (m_settings.m_nProxyType != CConnectionSettings::PROXY_NONE && m_settings.m_sProxyHost != CZavString(L"localhost") &&
        m_settings.m_sProxyHost != CZavString(L"127.0.0.1"))
        name = m_settings.m_sProxyHost;
    CZavString url = CZavString(L"http://") + name;

    CellConnectionRequest request;
    ZeroMemory(&request, sizeof(request));
    request.size = sizeof(request);
    request.params = 1;
    request.flags = 0x1D;
    request.priority = 0x8000;

    CZavString failure;
    bool found = false;
    if (m_settings.m_sNetworkName.GetLength() > 0 && cm.EnumDestinations)
    {
        for (int index = 0;; ++index)
        {
            CellDestinationInfo info;
            ZeroMemory(&info, sizeof(info));
            if (cm.EnumDestinations(index, &info) < 0)
                break;
            info.description[127] = 0;
            if (CZavString(info.description) == m_settings.m_sNetworkName)
            {
                request.destination = info.guid;
                found = true;
                break;
            }
        }
    }
    if (!found)
    {
        if (!cm.MapURL || cm.MapURL(url.c_str(), &request.destination, nullptr) < 0)
            failure = L": can't find network";
    }

    HANDLE network = nullptr;
    if (failure.GetLength() == 0)
    {
        HRESULT hr = cm.EstablishConnection ? cm.EstablishConnection(&request, &network) : E_FAIL;
        if (hr < 0)
            failure = CZavString(L": connection request error") + Hex(static_cast<unsigned int>(hr));
        else
            m_hNetwork = network;
    }

    DWORD lastStatus = 0;
    bool haveStatus = false;
    while (failure.GetLength() == 0)
    {
        HANDLE handles[2] = {m_hNetwork, m_hStop};
        DWORD w = WaitForMultipleObjects(2, handles, FALSE, g_nNetStatusWaitMs);
        if (w == WAIT_OBJECT_0)
        {
            DWORD status = 0;
            HRESULT hr = cm.ConnectionStatus ? cm.ConnectionStatus(m_hNetwork, &status) : E_FAIL;
            if (hr < 0)
            {
                failure = CZavString(L" can't determine connection status") + Hex(static_cast<unsigned int>(hr));
                break;
            }
            lastStatus = status;
            haveStatus = true;
            if (status == CELL_STATUS_CONNECTED)
                break;
            if ((status & CELL_STATUS_FAILED_BIT) && status != CELL_STATUS_WAITING_PATH &&
                status != CELL_STATUS_WAITING_RESOURCE)
            {
                CZavString text = GetConnectionStatusText(status);
                failure = text.GetLength() ? CZavString(L": ") + text : Hex(status);
            }
        }
        else if (w == WAIT_OBJECT_0 + 1)
        {
            EventModify(m_hStop, EVENT_RESET);
            failure = L": user aborted connection";
        }
        else if (w == WAIT_TIMEOUT)
        {
            failure = L": timeout expired ";
            CZavString text = haveStatus ? GetConnectionStatusText(lastStatus) : CZavString();
            if (text.GetLength())
                failure += CZavString(L"(") + text + CZavString(L")");
        }
        else
            failure = CZavString(L" state detection error") + Hex(w);
    }

    if (failure.GetLength())
    {
        {
            CZavLock lock(m_lock);
            ReleaseNetwork(0);
        }
        SendEvent(BusName::Error, CZavString(L"Network error") + failure);
        return kFailed;
    }

    if (m_settings.m_nProxyType != CConnectionSettings::PROXY_NONE)
        return 0;
    CellProxyInfo proxy;
    ZeroMemory(&proxy, sizeof(proxy));
    if (!cm.ProviderMessage ||
        cm.ProviderMessage(m_hNetwork, &kProxyProvider, nullptr, 0, 0, reinterpret_cast<BYTE*>(&proxy), sizeof(proxy)) < 0)
        return 0;
    unsigned int type;
    switch (proxy.type)
    {
    case 1: type = CConnectionSettings::PROXY_HTTP; break;
    case 4: type = CConnectionSettings::PROXY_SOCKS4; break;
    case 8: type = CConnectionSettings::PROXY_SOCKS5; break;
    default: return 0;
    }
    m_settings.m_nProxyType = type;
    SendEvent(BusName::StateChanged, CZavString(L"Connect to network"));
    proxy.server[255] = 0;
    proxy.user[31] = 0;
    proxy.password[31] = 0;
    CZavString server(proxy.server);
    int colon = server.Find(0, CZavString(L":"));
    if (colon >= 0)
    {
        m_settings.m_sProxyHost = server.Substring(0, colon);
        m_settings.m_nProxyPort = server.Substring(colon + 1, server.GetLength() - colon - 1).Uint();
    }
    else
    {
        // No port in the server text: the whole text is the host, on the HTTP proxy port.
        m_settings.m_sProxyHost = server;
        m_settings.m_nProxyPort = 8080;
    }
    CZavString user(proxy.user);
    m_settings.m_bProxyAuth = user.GetLength() > 0;
    if (m_settings.m_bProxyAuth)
    {
        m_settings.m_sProxyLogin = user;
        m_settings.m_sProxyPassword = CZavString(proxy.password);
    }
    return 0;
}

unsigned int CNetConnection::ConnectToHost(const CZavString& host, unsigned int port)
{
    SendEvent(BusName::StateChanged, CZavString(L"Address translation"));
    std::string name = Narrow(host, CP_ACP);
    char service[16];
    snprintf(service, sizeof(service), "%u", port);
    addrinfo hints;
    ZeroMemory(&hints, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    int resolved = getaddrinfo(name.c_str(), service, &hints, &list);
    if (resolved != 0)
    {
        SendEvent(BusName::Error, CZavString(L"Address translation error: ") + Decimal(static_cast<unsigned int>(resolved)));
        return static_cast<unsigned int>(resolved);
    }
    SendEvent(BusName::StateChanged, CZavString(L"Connect to ") + host);

    CZavString failure;
    bool connected = false;
    for (addrinfo* a = list; a && !connected; a = a->ai_next)
    {
        if (IsClosing())
        {
            WSASetLastError(WSAEINTR);
            break;
        }
        if (a->ai_family != AF_INET && a->ai_family != AF_INET6)
            continue;
        SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET)
            continue;
        {
            CZavLock lock(m_lock);
            CloseSocket(m_socket);
            m_socket = s;
        }
        BOOL noDelay = TRUE;
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
        if (m_settings.m_nSecure)
        {
            if (!MakeSecure(s))
            {
                CZavLock lock(m_lock);
                CloseSocket(m_socket);
                failure = L"Can't init secure socket";
                continue;
            }
            failure = CZavString();
        }
        if (ConnectInterruptibly(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0)
            connected = true;
        else
        {
            int error = WSAGetLastError();
            {
                CZavLock lock(m_lock);
                CloseSocket(m_socket);
            }
            WSASetLastError(error);
        }
    }
    int error = WSAGetLastError();
    freeaddrinfo(list);
    if (connected)
        return 0;
    // A failure is never reported as 0, even when Winsock has no error to tell.
    if (error == 0)
        error = -1;
    SendEvent(BusName::Error, failure.GetLength() ? failure : CZavString(L"Can't connect to ") + host);
    return static_cast<unsigned int>(error);
}

unsigned int CNetConnection::TransferFailed(const CZavString& text)
{
    int error = WSAGetLastError();
    SendEvent(BusName::Error, text);
    return static_cast<unsigned int>(error);
}

unsigned int CNetConnection::ReachProxy()
{
    unsigned int result = ConnectToHost(m_settings.m_sProxyHost, m_settings.m_nProxyPort);
    if (result == 0)
        SendEvent(BusName::StateChanged, CZavString(L"Init proxy server"));
    return result;
}

unsigned int CNetConnection::ReachSocksProxy(sockaddr_in& destination)
{
    unsigned int result = ReachProxy();
    if (result)
        return result;
    result = ResolveAddress(m_settings.m_sHost, m_settings.m_nPort, destination);
    if (result)
        SendEvent(BusName::Error, CZavString(L"Can't resolve destination server name for proxy server"));
    return result;
}

unsigned int CNetConnection::ConnectDirect()
{
    return ConnectToHost(m_settings.m_sHost, m_settings.m_nPort);
}

unsigned int CNetConnection::ConnectViaHttpProxy()
{
    unsigned int result = ReachProxy();
    if (result)
        return result;

    CZavString text = CZavString(L"CONNECT ") + m_settings.m_sHost + CZavString(L":") + Decimal(m_settings.m_nPort) +
                      CZavString(L" HTTP/1.0\r\nConnection: Keep-Alive\r\nUser-agent: Mozilla/4.0\r\n");
    if (m_settings.m_bProxyAuth)
        text += CZavString(L"Proxy-Authorization: basic ") +
                (m_settings.m_sProxyLogin + CZavString(L":") + m_settings.m_sProxyPassword).GetBase64EncodedString() +
                CZavString(L"\r\n");
    text += CZavString(L"\r\n");
    std::string request = Narrow(text, kCodePageWire);
    if (!SendAll(request.data(), static_cast<int>(request.size())))
        return TransferFailed(CZavString(L"Can't init proxy server"));

    // The reply is read up to its blank line and not one byte further: whatever the
    // server sends behind it belongs to the connection's data.
    const size_t kMaxReply = 16384;
    std::string reply;
    bool complete = false;
    while (!complete && reply.size() < kMaxReply)
    {
        if (!WaitReadable())
            return TransferFailed(CZavString(L"Can't init proxy server"));
        char chunk[1024];
        int n = SslRecv(m_socket, chunk, sizeof(chunk), MSG_PEEK);
        if (n == SOCKET_ERROR)
            return TransferFailed(CZavString(L"Can't init proxy server"));
        if (n == 0)
            break;
        // How much of the peeked bytes still belongs to the header.
        std::string seen = reply + std::string(chunk, static_cast<size_t>(n));
        size_t end = seen.find("\r\n\r\n", reply.size() >= 3 ? reply.size() - 3 : 0);
        int take = n;
        if (end != std::string::npos)
        {
            take = static_cast<int>(end + 4 - reply.size());
            complete = true;
        }
        int got = SslRecv(m_socket, chunk, take, 0);
        if (got == SOCKET_ERROR)
            return TransferFailed(CZavString(L"Can't init proxy server"));
        reply.append(chunk, static_cast<size_t>(got));
    }
    CZavString line(reply.c_str(), static_cast<int>(reply.size()), kCodePageWire);
    int first = line.Find(0, CZavString(L" "));
    int second = first + 1;
    while (first >= 0 && second < line.GetLength() && line.Data()[second] != L' ' && line.Data()[second] != L'\r' &&
           line.Data()[second] != L'\n')
        ++second;
    unsigned int code = 0;
    bool readable = false;
    if (first >= 0 && second > first + 1)
    {
        CZavString number = line.Substring(first + 1, second - first - 1);
        readable = true;
        for (int i = 0; i < number.GetLength(); ++i)
            if (number.Data()[i] < L'0' || number.Data()[i] > L'9')
                readable = false;
        if (readable)
            code = number.Uint();
    }
    if (readable && code == 200)
        return 0;
    SendEvent(BusName::Error, CZavString(L"HTTP proxy server error ") + Decimal(readable ? code : 0));
    // A status of 0 must not read as success after its "Error".
    return readable && code != 0 ? code : kFailed;
}

unsigned int CNetConnection::ConnectViaSocks4()
{
    sockaddr_in destination;
    unsigned int result = ReachSocksProxy(destination);
    if (result)
        return result;
    std::string request;
    request += '\x04';
    request += '\x01';
    request.append(reinterpret_cast<const char*>(&destination.sin_port), 2);
    request.append(reinterpret_cast<const char*>(&destination.sin_addr), 4);
    if (m_settings.m_bProxyAuth)
        request += Narrow(m_settings.m_sProxyLogin, kCodePageWire);
    request += '\0';
    if (!SendAll(request.data(), static_cast<int>(request.size())))
        return TransferFailed(CZavString(L"Can't init proxy server"));
    unsigned char reply[8];
    int got = ReceiveExactly(reinterpret_cast<char*>(reply), 8);
    if (got < 0)
        return TransferFailed(CZavString(L"Can't init proxy server"));
    if (got == 8 && reply[1] == 0x5A)
        return 0;
    SendEvent(BusName::Error, CZavString(L"SOCKS4 proxy server error"));
    return kFailed;
}

unsigned int CNetConnection::ConnectViaSocks5()
{
    sockaddr_in destination;
    unsigned int result = ReachSocksProxy(destination);
    if (result)
        return result;

    const char greeting[3] = {0x05, 0x01, static_cast<char>(m_settings.m_bProxyAuth ? 0x02 : 0x00)};
    if (!SendAll(greeting, 3))
        return TransferFailed(CZavString(L"Can't init proxy server"));
    unsigned char method[2];
    int got = ReceiveExactly(reinterpret_cast<char*>(method), 2);
    if (got < 0)
        return TransferFailed(CZavString(L"Can't init proxy server"));
    if (got != 2 || (method[1] != 0x00 && method[1] != 0x02))
    {
        SendEvent(BusName::Error, CZavString(L"SOCKS5 proxy server error: auth type not supported"));
        return kFailed;
    }

    if (m_settings.m_bProxyAuth)
    {
        std::string login = Narrow(m_settings.m_sProxyLogin, kCodePageWire);
        std::string password = Narrow(m_settings.m_sProxyPassword, kCodePageWire);
        // A length byte cannot say more than 255; a longer one would wrap.
        if (login.size() > 255 || password.size() > 255)
        {
            SendEvent(BusName::Error, CZavString(L"SOCKS5 proxy server error: login or password too long"));
            return kFailed;
        }
        std::string auth;
        auth += '\x01';
        auth += static_cast<char>(login.size());
        auth += login;
        auth += static_cast<char>(password.size());
        auth += password;
        if (!SendAll(auth.data(), static_cast<int>(auth.size())))
            return TransferFailed(CZavString(L"SOCKS5 proxy server error: auth error"));
        unsigned char answer[2];
        got = ReceiveExactly(reinterpret_cast<char*>(answer), 2);
        if (got < 0)
            return TransferFailed(CZavString(L"SOCKS5 proxy server error: auth error"));
        if (got != 2 || answer[0] != 0x01 || answer[1] != 0x00)
        {
            SendEvent(BusName::Error, CZavString(L"SOCKS5 proxy server error: auth error"));
            return kFailed;
        }
    }

    const CZavString connectError(L"SOCKS5 proxy server error: can't connect to destination host");
    char request[10] = {0x05, 0x01, 0x00, 0x01};
    memcpy(request + 4, &destination.sin_addr, 4);
    memcpy(request + 8, &destination.sin_port, 2);
    if (!SendAll(request, 10))
        return TransferFailed(connectError);
    // The reply's length depends on the kind of bound address the proxy reports; all of
    // it is read so no byte of it is left in front of the connection's data.
    unsigned char head[5];
    got = ReceiveExactly(reinterpret_cast<char*>(head), 5);
    if (got < 0)
        return TransferFailed(connectError);
    int rest = -1;
    if (got == 5)
    {
        switch (head[3])
        {
        case 0x01: rest = 4 - 1 + 2; break;
        case 0x03: rest = head[4] + 2; break;
        case 0x04: rest = 16 - 1 + 2; break;
        // Any other kind: the reply is the plain 10 bytes, whatever the address in it.
        default: rest = 10 - 5; break;
        }
    }
    if (rest >= 0)
    {
        char tail[260];
        got = ReceiveExactly(tail, rest);
        if (got < 0)
            return TransferFailed(connectError);
        if (got == rest && head[0] == 0x05 && head[1] == 0x00)
            return 0;
    }
    SendEvent(BusName::Error, connectError);
    return kFailed;
}

} // namespace Services
