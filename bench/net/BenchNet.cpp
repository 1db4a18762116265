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
// Measures a connection of the network manager against a bare socket, both talking to the same
// loopback Peer. The first byte sent picks what the peer does: 'B' streams the bulk data, 'E'
// echoes single bytes. On the manager's side the bus calls Owner::OnEvent, which reads the data,
// adds to m_nReceived and sets an event; main waits on the event and checks the counter. Round
// trips are played twice, once driven by main and once answered inside the handler.
const int kBulkBytes = 16 * 1024 * 1024;
const int kRoundTrips = 500;
const int kRounds = 11;

// The best of each of two bodies over rounds that take turns, so a busy machine slows
// both alike and the ratio stays fair.
template <class A, class B>
void BestOfTurns(int rounds, A ours, B reference, double& bestOurs, double& bestReference)
{
    // The first pair supplies the starting values, so the loop begins at 1: 11 rounds are this
    // pair and ten more.
    bestOurs = Bench::Best(1, ours);
    bestReference = Bench::Best(1, reference);
    for (int i = 1; i < rounds; ++i)
    {
        double a = Bench::Best(1, ours);
        double b = Bench::Best(1, reference);
        if (a < bestOurs)
            bestOurs = a;
        if (b < bestReference)
            bestReference = b;
    }
}

// The goal line: the measured ratio against the most it may be.
void Goal(const char* name, double ours, double reference, double limit)
{
    // A ratio of 1.25 means a quarter more time than the bare socket. The verdict is only printed
    // and does not change the exit code.
    double ratio = reference > 0 ? ours / reference : 0.0;
    printf("goal %-35s ratio %.2f, within %.2f: %s\n", name, ratio, limit, ratio <= limit ? "yes" : "no");
    fflush(stdout);
}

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
        // The port in the zeroed address is 0, so the system picks a free one, and getsockname
        // reads it back below.
        bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        listen(listener, 8);
        int len = sizeof(a);
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    ~Peer()
    {
        // Closing the listener makes the blocked accept fail, which ends Run; the wait then gives
        // the thread up to two seconds to finish.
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
            // 256 blocks of 65536 bytes make exactly kBulkBytes, the count both receivers wait
            // for. A failed send ends the stream early.
            for (int sent = 0; sent < kBulkBytes; sent += static_cast<int>(block.size()))
                if (send(s, block.data(), static_cast<int>(block.size()), 0) <= 0)
                    break;
        }
        else if (mode == 'E')
        {
            char c;
            // Echoes until the other side closes or a call fails.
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
            // Turns off the gathering of small sends, which could hold back a byte that follows
            // another closely.
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on));
            // Each connection has its own thread, because two echo connections stay open side by
            // side. Closing the handle does not stop the thread; Serve closes the socket itself.
            CloseHandle(CreateThread(nullptr, 0, Serve, reinterpret_cast<void*>(static_cast<uintptr_t>(s)), 0, nullptr));
        }
    }
};

// The connection's owner: reads what "Receive" announces and counts it.
class Owner : public Services::MEventListener
{
public:
    Owner()
        : m_pManager(nullptr), m_nReceived(0), m_nVolleys(0), m_hSignal(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          m_hConnected(CreateEventW(nullptr, FALSE, FALSE, nullptr))
    {
    }
    unsigned int OnEvent(const ZAV_GUID&, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override
    {
        CZavString n(name);
        // The connection's pointer travels as the event's integer value, so this needs pointers
        // that fit into it.
        Services::CNetConnection* c =
            reinterpret_cast<Services::CNetConnection*>(static_cast<uintptr_t>(static_cast<CEventArgInt*>(arg1)->m_nValue));
        if (n == CZavString(L"Receive"))
        {
            unsigned int count = static_cast<CEventArgInt*>(arg2)->m_nValue;
            // The buffer grows to the largest announced size and is then reused.
            if (m_buffer.size() < count)
                m_buffer.resize(count);
            int got = m_pManager->Receive(c, m_buffer.data(), static_cast<int>(count), 0);
            if (got > 0)
                m_nReceived += got;
            // Answering from the handler, as a plug-in does: the next byte goes out at once.
            if (m_nVolleys > 0)
            {
                // Main sends the first byte and the handler the other 499. The 500th echo brings
                // the count to 0 and wakes main instead of sending again.
                if (--m_nVolleys > 0)
                    m_pManager->Send(c, "p", 1, 0);
                else
                    SetEvent(m_hSignal);
            }
            else
                SetEvent(m_hSignal);
        }
        else if (n == CZavString(L"Connect"))
            SetEvent(m_hConnected);
        return 0;
    }
    Services::CNetworkManager* m_pManager;
    volatile long m_nReceived;
    volatile long m_nVolleys; // round trips still to play from the handler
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
        // The mode byte may go out only once the connection stands. The event resets itself, so
        // the next call waits for its own "Connect".
        WaitForSingleObject(owner.m_hConnected, 5000);
        manager.Send(c, &mode, 1, 0);
        return c;
    };

    double ours = 0, bare = 0;
    BestOfTurns(kRounds, [&] {
        // Cleared before the connection opens, because data may arrive as soon as the mode byte is
        // sent.
        owner.m_nReceived = 0;
        Services::CNetConnection* c = open('B');
        // The counter decides and the event only wakes: several receives may leave a single
        // signal, so the count is checked again after each wait.
        while (owner.m_nReceived < kBulkBytes)
            WaitForSingleObject(owner.m_hSignal, 1000);
        manager.DestroyConnection(c);
    }, [&] {
        // Connecting and closing are timed here as well, as they are for the manager.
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
    }, ours, bare);
    Bench::Report("bulk 16 MB receive", ours, "bare socket", bare);

    // Both echo connections are opened outside the timed bodies and serve both round-trip tests.
    Services::CNetConnection* echo = open('E');
    SOCKET s = BareConnect(peer.port);
    send(s, "E", 1, 0);
    double oursRtt = 0, bareRtt = 0;
    BestOfTurns(kRounds, [&] {
        for (int i = 0; i < kRoundTrips; ++i)
        {
            // Read before the send: taken afterwards, it might already include the echo, and the
            // loop would wait for a byte that never comes.
            long before = owner.m_nReceived;
            manager.Send(echo, "p", 1, 0);
            while (owner.m_nReceived == before)
                WaitForSingleObject(owner.m_hSignal, 1000);
        }
    }, [&] {
        char c = 'p';
        for (int i = 0; i < kRoundTrips; ++i)
        {
            send(s, &c, 1, 0);
            recv(s, &c, 1, 0);
        }
    }, oursRtt, bareRtt);
    double oursVolley = 0, bareVolley = 0;
    BestOfTurns(kRounds, [&] {
        // The test before may leave a signal behind, because its loop can end on the counter
        // alone. Without this reset the wait below could return at once.
        ResetEvent(owner.m_hSignal);
        // Set before the send, since the handler may see the echo before main goes on.
        owner.m_nVolleys = kRoundTrips;
        manager.Send(echo, "p", 1, 0);
        WaitForSingleObject(owner.m_hSignal, 10000);
    }, [&] {
        char c = 'p';
        for (int i = 0; i < kRoundTrips; ++i)
        {
            send(s, &c, 1, 0);
            recv(s, &c, 1, 0);
        }
    }, oursVolley, bareVolley);
    manager.DestroyConnection(echo);
    closesocket(s);
    Bench::Report("500 one-byte round trips", oursRtt, "bare socket", bareRtt);
    Bench::Report("500 round trips answered in the handler", oursVolley, "bare socket", bareVolley);
    Goal("bulk receive", ours, bare, 1.25);
    Goal("one-byte round trip", oursRtt, bareRtt, 1.5);
    // The owner is destroyed before the manager and the bus when main ends, so its listener is
    // removed first.
    bus.DestroyListener(ownerId);
    return 0;
}
