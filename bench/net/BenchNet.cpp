// Bulk throughput and one-byte round trips through a network-manager connection (its
// worker, select loop and bus events included) against bare Winsock sockets, on 127.0.0.1.
#include <winsock2.h>
#include <windows.h>
#include <stdio.h>
#include <stdint.h>
#include <vector>
#include "Bench.h"
#include "NetManager.h"
#include "ServicesManager.h"

namespace
{
const int kBulkBytes = 16 * 1024 * 1024;
const int kRoundTrips = 500;

// A loopback peer on its own thread: "B" sends kBulkBytes then closes, "E" echoes.
struct Peer
{
    SOCKET listener;
    unsigned short port;
    HANDLE thread;

    Peer()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = inet_addr("127.0.0.1");
        bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        listen(listener, 8);
        int len = sizeof(a);
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    ~Peer()
    {
        closesocket(listener);
        WaitForSingleObject(thread, 2000);
        CloseHandle(thread);
    }

    static DWORD WINAPI Serve(void* p)
    {
        SOCKET s = static_cast<SOCKET>(reinterpret_cast<uintptr_t>(p));
        char mode = 0;
        if (recv(s, &mode, 1, 0) == 1 && mode == 'B')
        {
            std::vector<char> block(65536, 'x');
            for (int sent = 0; sent < kBulkBytes; sent += static_cast<int>(block.size()))
                if (send(s, block.data(), static_cast<int>(block.size()), 0) <= 0)
                    break;
        }
        else if (mode == 'E')
        {
            char c;
            while (recv(s, &c, 1, 0) == 1 && send(s, &c, 1, 0) == 1)
            {
            }
        }
        shutdown(s, SD_BOTH);
        closesocket(s);
        return 0;
    }
    static DWORD WINAPI Run(void* p)
    {
        Peer* self = static_cast<Peer*>(p);
        for (;;)
        {
            SOCKET s = accept(self->listener, nullptr, nullptr);
            if (s == INVALID_SOCKET)
                return 0;
            BOOL on = TRUE;
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on));
            CloseHandle(CreateThread(nullptr, 0, Serve, reinterpret_cast<void*>(static_cast<uintptr_t>(s)), 0, nullptr));
        }
    }
};

// The connection's owner: reads what "Receive" announces and counts it.
class Owner : public Services::MEventListener
{
public:
    Owner()
        : m_pManager(nullptr), m_nReceived(0), m_hSignal(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          m_hConnected(CreateEventW(nullptr, FALSE, FALSE, nullptr))
    {
    }
    unsigned int OnEvent(const ZAV_GUID&, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override
    {
        CZavString n(name);
        Services::CNetConnection* c =
            reinterpret_cast<Services::CNetConnection*>(static_cast<uintptr_t>(static_cast<CEventArgInt*>(arg1)->m_nValue));
        if (n == CZavString(L"Receive"))
        {
            unsigned int count = static_cast<CEventArgInt*>(arg2)->m_nValue;
            if (m_buffer.size() < count)
                m_buffer.resize(count);
            int got = m_pManager->Receive(c, m_buffer.data(), static_cast<int>(count), 0);
            if (got > 0)
                m_nReceived += got;
            SetEvent(m_hSignal);
        }
        else if (n == CZavString(L"Connect"))
            SetEvent(m_hConnected);
        return 0;
    }
    Services::CNetworkManager* m_pManager;
    volatile long m_nReceived;
    HANDLE m_hSignal;
    HANDLE m_hConnected;
    std::vector<char> m_buffer;
};

SOCKET BareConnect(unsigned short port)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr("127.0.0.1");
    a.sin_port = htons(port);
    connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    BOOL on = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on));
    return s;
}
}

int main()
{
    Services::CServicesManager bus;
    Services::CNetworkManager manager(&bus);
    Owner owner;
    owner.m_pManager = &manager;
    unsigned int ownerId = bus.CreateListener(&owner, CZavString(L"bench owner"));
    Peer peer;

    auto open = [&](char mode) {
        Services::CNetConnection* c = manager.CreateConnection(ownerId);
        CConnectionSettings s;
        s.m_sHost = L"127.0.0.1";
        s.m_nPort = peer.port;
        manager.Connect(c, s);
        WaitForSingleObject(owner.m_hConnected, 5000);
        manager.Send(c, &mode, 1, 0);
        return c;
    };

    double ours = Bench::Best(3, [&] {
        owner.m_nReceived = 0;
        Services::CNetConnection* c = open('B');
        while (owner.m_nReceived < kBulkBytes)
            WaitForSingleObject(owner.m_hSignal, 1000);
        manager.DestroyConnection(c);
    });
    double bare = Bench::Best(3, [&] {
        SOCKET s = BareConnect(peer.port);
        send(s, "B", 1, 0);
        std::vector<char> buffer(65536);
        for (int got = 0; got < kBulkBytes;)
        {
            int n = recv(s, buffer.data(), static_cast<int>(buffer.size()), 0);
            if (n <= 0)
                break;
            got += n;
        }
        closesocket(s);
    });
    Bench::Report("bulk 16 MB receive", ours, "bare socket", bare);

    Services::CNetConnection* echo = open('E');
    double oursRtt = Bench::Best(3, [&] {
        for (int i = 0; i < kRoundTrips; ++i)
        {
            long before = owner.m_nReceived;
            manager.Send(echo, "p", 1, 0);
            while (owner.m_nReceived == before)
                WaitForSingleObject(owner.m_hSignal, 1000);
        }
    });
    manager.DestroyConnection(echo);
    SOCKET s = BareConnect(peer.port);
    send(s, "E", 1, 0);
    double bareRtt = Bench::Best(3, [&] {
        char c = 'p';
        for (int i = 0; i < kRoundTrips; ++i)
        {
            send(s, &c, 1, 0);
            recv(s, &c, 1, 0);
        }
    });
    closesocket(s);
    Bench::Report("500 one-byte round trips", oursRtt, "bare socket", bareRtt);
    bus.DestroyListener(ownerId);
    return 0;
}
