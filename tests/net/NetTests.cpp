// The network manager end to end: real sockets on 127.0.0.1, the proxies and TLS servers
// that tests/services.sh starts (ports in ZAV_NET_*), and our Connection Manager.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <wincrypt.h>
#include <tlhelp32.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <string>
#include <vector>
#include <functional>
#include <set>
#include "NetManager.h"
#include "ServicesManager.h"
#include "SettingsStore.h"
#include "SecureSocket.h"

using Services::CNetConnection;
using Services::CNetworkManager;

namespace
{
// The tests' own peers hold Winsock for themselves: when the manager under test goes, its
// cleanup must not take the last reference, which would close every socket of the process.
class CWinsockEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        WSADATA data;
        // Asks for Winsock 2.2. WSAStartup counts its callers, and this reference is held until
        // TearDown gives it back after the last test.
        ASSERT_EQ(0, WSAStartup(0x0202, &data));
    }
    void TearDown() override { WSACleanup(); }
};

// The initialiser runs before main, which registers the environment in time without a main
// function in this file. The test framework takes ownership of the object and deletes it.
testing::Environment* const s_winsock = testing::AddGlobalTestEnvironment(new CWinsockEnvironment);

// Gives 0 for a variable that is not set, and also for one that doesn't start with a number, as
// atoi does. NEED_PORT takes 0 as "no such server".
unsigned int EnvPort(const char* name)
{
    const char* v = getenv(name);
    return v ? static_cast<unsigned int>(atoi(v)) : 0;
}

std::string EnvText(const char* name)
{
    const char* v = getenv(name);
    return v ? v : "";
}

// Declares the variable in the test's own scope and leaves the test when there is no port, since
// GTEST_SKIP returns from the function around it. It therefore belongs in the test's body, before
// anything that would need cleaning up.
#define NEED_PORT(var, name)                                                                                       \
    unsigned int var = EnvPort(name);                                                                              \
    if (!var)                                                                                                      \
        GTEST_SKIP() << name << " is not set: run through scripts/test.sh";

std::wstring Wide(const std::string& s)
{
    // Widens character by character, with no code page involved.
    return std::wstring(s.begin(), s.end());
}

// One recorded event. Either value or text is filled, depending on the event's name; the other
// stays 0 or empty.
struct Event
{
    std::wstring name;
    unsigned int connection;
    unsigned int value;
    std::wstring text;
    // The thread on which OnEvent ran.
    DWORD thread;
};

// The owner of the connections: records every event on its own listener thread and, on
// "Receive", reads the announced bytes as a plug-in does.
class CRecorder : public Services::MEventListener
{
public:
    CRecorder()
        : m_pManager(nullptr), m_nOnly(0), m_nSkipReads(0), m_nReadCap(0),
          m_hChanged(CreateEventW(nullptr, FALSE, FALSE, nullptr))
    {
    }
    ~CRecorder() { CloseHandle(m_hChanged); }

    // Decodes the event, drops it if it belongs to another connection, reads the announced bytes,
    // stores the event and then calls the test's own handler. The bytes are stored before the
    // event, so a test that sees "Receive" finds the data already in m_data.
    unsigned int OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override
    {
        Event e;
        CZavString n(name);
        e.name = n.c_str();
        e.connection = arg1 ? static_cast<CEventArgInt*>(arg1)->m_nValue : 0;
        e.value = 0;
        e.thread = GetCurrentThreadId();
        // Only these two events carry a string as their second argument; the others that have one
        // carry an integer. The casts below rely on this split, so a new event with a text has to
        // be added here.
        bool text = e.name == L"State changed" || e.name == L"Error";
        if (arg2 && text)
        {
            CZavString t(static_cast<CEventArgString*>(arg2)->m_sText);
            e.text = t.c_str();
        }
        else if (arg2)
            e.value = static_cast<CEventArgInt*>(arg2)->m_nValue;
        EXPECT_TRUE(sender == GUID_NetworkManager);
        // Late events of connections a test has finished with are not its concern.
        {
            CZavLock lock(m_lock);
            if (m_nOnly && e.connection != m_nOnly)
                return 0;
        }
        // An event names its connection by the pointer's value in an unsigned int. Create filters
        // by the same form, so both must convert it alike.
        CNetConnection* c = reinterpret_cast<CNetConnection*>(static_cast<uintptr_t>(e.connection));
        // A skipped read still records the event; the bytes simply stay with the connection.
        if (e.name == L"Receive" && m_pManager && m_nSkipReads > 0)
            --m_nSkipReads;
        else if (e.name == L"Receive" && m_pManager)
        {
            // Takes the smaller of the cap and the announced count, with 0 meaning no cap: 5
            // announced bytes and a cap of 2 make a buffer of 2.
            std::vector<char> buffer(m_nReadCap && m_nReadCap < e.value ? m_nReadCap : e.value);
            // Called without the lock, so a test can go on checking its condition while the
            // manager works.
            int n = m_pManager->Receive(c, buffer.data(), static_cast<int>(buffer.size()), 0);
            CZavLock lock(m_lock);
            if (n > 0 && (!m_nOnly || e.connection == m_nOnly))
                m_data.append(buffer.data(), static_cast<size_t>(n));
        }
        {
            CZavLock lock(m_lock);
            // Checked a second time because Create may have chosen another connection while the
            // lock was free during the read. An old event must not land in the new record.
            if (m_nOnly && e.connection != m_nOnly)
                return 0;
            m_events.push_back(e);
        }
        // Runs after the event is stored, so Count called in a handler includes the event being
        // handled. It runs outside the lock because handlers close and destroy connections here.
        if (m_onEvent)
            m_onEvent(e, c);
        SetEvent(m_hChanged);
        return 0;
    }

    // Waits until pred holds (checked under the lock), at most ms.
    bool WaitFor(const std::function<bool()>& pred, DWORD ms = 5000)
    {
        DWORD start = GetTickCount();
        for (;;)
        {
            {
                // The predicates call Has, Texts and others that take this lock again, so it has
                // to be one that its owning thread can enter repeatedly.
                CZavLock lock(m_lock);
                if (pred())
                    return true;
            }
            // The condition is tested before the time, so it is looked at once even with ms = 0.
            if (GetTickCount() - start > ms)
                return false;
            // The wait is kept to 20 ms so that the deadline is noticed also when no further event
            // comes.
            WaitForSingleObject(m_hChanged, 20);
        }
    }

    // Takes no lock itself. The pointer leads into m_events, which may move when an event is
    // added, so the caller must hold m_lock for as long as it uses the result. nth counts from 0.
    const Event* Find(const wchar_t* name, int nth = 0)
    {
        for (const Event& e : m_events)
            if (e.name == name && nth-- == 0)
                return &e;
        return nullptr;
    }
    bool Has(const wchar_t* name)
    {
        CZavLock lock(m_lock);
        return Find(name) != nullptr;
    }
    // The nth event's integer and connection; 0xDEAD when there is none.
    unsigned int Value(const wchar_t* name, int nth = 0)
    {
        CZavLock lock(m_lock);
        const Event* e = Find(name, nth);
        return e ? e->value : 0xDEADu;
    }
    unsigned int Conn(const wchar_t* name)
    {
        CZavLock lock(m_lock);
        const Event* e = Find(name);
        return e ? e->connection : 0xDEADu;
    }
    // True from n bytes on, not just at exactly n. It takes no lock and is meant for the
    // predicates of WaitFor, which hold it.
    bool DataIs(size_t n) { return m_data.size() >= n; }
    size_t Count()
    {
        CZavLock lock(m_lock);
        return m_events.size();
    }

    std::vector<std::wstring> Texts(const wchar_t* name)
    {
        CZavLock lock(m_lock);
        // Returns copies, so the caller can use the texts after the lock is released.
        std::vector<std::wstring> out;
        for (const Event& e : m_events)
            if (e.name == name)
                out.push_back(e.text);
        return out;
    }
    std::string Data()
    {
        CZavLock lock(m_lock);
        return m_data;
    }

    // While this is null, events are still recorded but nothing is read. The shut-down tests clear
    // it before they delete the manager.
    CNetworkManager* m_pManager;
    unsigned int m_nOnly; // when set, only this connection's events are recorded
    int m_nSkipReads;     // so many "Receive" events are left unread
    unsigned int m_nReadCap; // when set, at most so many bytes are read per "Receive"
    std::function<void(const Event&, CNetConnection*)> m_onEvent;
    CZavCriticalSection m_lock; // guards m_events and m_data
    std::vector<Event> m_events;
    std::string m_data;
    // An auto-reset event: a signal set while no one waits is kept for the next wait.
    HANDLE m_hChanged;
};

class NetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A null value removes the variable, so neither the script nor the log of an earlier test
        // reaches this one.
        SetEnvironmentVariableW(L"ZAV_CELLCORE", nullptr);
        SetEnvironmentVariableW(L"ZAV_CELLCORE_LOG", nullptr);
        m_pBus = new Services::CServicesManager();
        m_pManager = new CNetworkManager(m_pBus);
        // Set before the listener exists, so the first event already finds the manager.
        m_recorder.m_pManager = m_pManager;
        m_nOwner = m_pBus->CreateListener(&m_recorder, CZavString(L"owner"));
        ASSERT_NE(0u, m_nOwner);
    }
    void TearDown() override
    {
        // The owner goes first: its handler reads through the manager.
        m_pBus->DestroyListener(m_nOwner);
        // Null after the tests that shut the manager down themselves, in which case the delete
        // does nothing.
        delete m_pManager;
        delete m_pBus;
        // Tests shorten these two waits, and as globals they would stay short for the tests that
        // follow.
        Services::g_nNetReadyWaitMs = 10000;
        Services::g_nNetStatusWaitMs = 60000;
    }

    CConnectionSettings Direct(const wchar_t* host, unsigned int port)
    {
        CConnectionSettings s;
        s.m_sHost = host;
        s.m_nPort = port;
        return s;
    }
    CConnectionSettings Proxied(unsigned int type, unsigned int proxyPort, unsigned int port,
                                const std::string& login = "", const std::string& password = "")
    {
        CConnectionSettings s = Direct(L"127.0.0.1", port);
        s.m_nProxyType = type;
        s.m_sProxyHost = L"127.0.0.1";
        s.m_nProxyPort = proxyPort;
        if (!login.empty())
        {
            s.m_bProxyAuth = true;
            s.m_sProxyLogin = CZavString(Wide(login).c_str());
            s.m_sProxyPassword = CZavString(Wide(password).c_str());
        }
        return s;
    }

    // A new connection whose events alone the recorder keeps from now on.
    CNetConnection* Create()
    {
        CNetConnection* c = m_pManager->CreateConnection(m_nOwner);
        // The filter is changed and the records are cleared under one lock, so no event of the
        // previous connection can slip in between. The read cap, the skip count and the handler
        // are left as they are.
        CZavLock lock(m_recorder.m_lock);
        m_recorder.m_nOnly = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(c));
        m_recorder.m_events.clear();
        m_recorder.m_data.clear();
        return c;
    }

    // Connects towards a peer that never answers and waits until the worker sits in connect.
    // An assertion result, not a helper with its own ASSERTs: ASSERT_NO_FATAL_FAILURE makes
    // the test framework start a thread of its own, which the thread counts would take in.
    ::testing::AssertionResult ConnectUntilBlocked(CNetConnection* c, CConnectionSettings& s)
    {
        unsigned int result = m_pManager->Connect(c, s);
        if (result != 0u)
            return ::testing::AssertionFailure() << "Connect returned " << result;
        // The state is announced before the connect attempt itself, so seeing it as the latest one
        // places the worker at that step.
        if (!m_recorder.WaitFor([&] {
                return !m_recorder.Texts(L"State changed").empty() &&
                       m_recorder.Texts(L"State changed").back() == L"Connect to 127.0.0.1";
            }))
            return ::testing::AssertionFailure() << "no \"Connect to 127.0.0.1\" state";
        // Gives a peer that does answer time to show it. A "Connect" event by now means that the
        // attempt has ended and the caller's test would prove nothing.
        Sleep(300);
        if (m_recorder.Has(L"Connect"))
            return ::testing::AssertionFailure() << "the peer answered: no blocked connect to test";
        return ::testing::AssertionSuccess();
    }

    // Connects and waits for "Connect"; its value.
    unsigned int ConnectAndWait(CNetConnection*& c, CConnectionSettings s, DWORD ms = 8000)
    {
        // Returned through the reference, so the test can go on using the connection and has to
        // destroy it or leave it to the manager's end.
        c = Create();
        EXPECT_NE(nullptr, c);
        // A return of 0 only says that the attempt has begun. Its outcome is the value of the
        // "Connect" event: 0 for success, otherwise an error number.
        EXPECT_EQ(0u, m_pManager->Connect(c, s));
        EXPECT_TRUE(m_recorder.WaitFor([&] { return m_recorder.Has(L"Connect"); }, ms));
        CZavLock lock(m_recorder.m_lock);
        const Event* e = m_recorder.Find(L"Connect");
        // The marker value stands for "no event came", which can't be mistaken for success.
        return e ? e->value : 0xDEADu;
    }

    std::wstring LastError()
    {
        std::vector<std::wstring> e = m_recorder.Texts(L"Error");
        return e.empty() ? L"" : e.back();
    }

    // Sends text and waits until that many bytes came back.
    bool Echo(CNetConnection* c, const std::string& text)
    {
        // Bytes received earlier are left out of the comparison by this offset.
        size_t before = m_recorder.Data().size();
        if (m_pManager->Send(c, text.data(), static_cast<int>(text.size()), 0) != static_cast<int>(text.size()))
            return false;
        // The rest must equal the text exactly, so surplus bytes fail as well as missing ones.
        return m_recorder.WaitFor([&] { return m_recorder.DataIs(before + text.size()); }) &&
               m_recorder.Data().substr(before) == text;
    }

    Services::CServicesManager* m_pBus;
    CNetworkManager* m_pManager;
    CRecorder m_recorder;
    unsigned int m_nOwner;
};

// A listening socket of the test's own on 127.0.0.1.
struct Listener
{
    // With port 0 the system picks a free port, which getsockname then reads back. The result of
    // bind and listen is kept in bound, as a constructor can't report it by a return value.
    explicit Listener(const char* address = "127.0.0.1", unsigned short port = 0)
    {
        s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = inet_addr(address);
        a.sin_port = htons(port);
        bound = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 && listen(s, 4) == 0;
        int len = sizeof(a);
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        // Needs the this pointer, as the parameter hides the member of the same name.
        this->port = ntohs(a.sin_port);
    }
    ~Listener() { closesocket(s); }
    SOCKET Accept()
    {
        return accept(s, nullptr, nullptr);
    }
    SOCKET s;
    unsigned short port;
    bool bound;
};

unsigned int FreePort()
{
    // The listener closes as the function returns. Nothing listens on the port afterwards, so a
    // connection to it is refused.
    Listener l;
    return l.port;
}

// How long a test listens for events that must not come.
const DWORD kQuietMs = 2500;

std::set<DWORD> ThreadIds()
{
    std::set<DWORD> ids;
    // The snapshot covers the threads of the whole system, hence the comparison with this
    // process's id.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry;
    // Thread32First fails unless the size is filled in beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ids.insert(entry.th32ThreadID);
    CloseHandle(snapshot);
    return ids;
}

// The threads started since a snapshot (a connection's worker), to see that they end.
struct NewThreads
{
    explicit NewThreads(const std::set<DWORD>& before)
    {
        // A thread that ends before this runs is not collected, so tests which rely on having
        // caught the worker first assert that handles is not empty. An open handle can be waited
        // on even after its thread has ended.
        for (DWORD id : ThreadIds())
            if (!before.count(id))
                if (HANDLE h = OpenThread(SYNCHRONIZE, FALSE, id))
                    handles.push_back(h);
    }
    ~NewThreads()
    {
        for (HANDLE h : handles)
            CloseHandle(h);
    }
    // True when every one of them has ended within ms.
    bool AllEnded(DWORD ms)
    {
        // The time is one budget for all threads. With ms = 1000 and a first thread that ends
        // after 300, the second gets the remaining 700. With ms = 0 the handles are only polled:
        // each must have ended already.
        DWORD start = GetTickCount();
        for (HANDLE h : handles)
        {
            DWORD used = GetTickCount() - start;
            if (WaitForSingleObject(h, used < ms ? ms - used : 0) != WAIT_OBJECT_0)
                return false;
        }
        return true;
    }
    std::vector<HANDLE> handles;
};
}

// ---- the manager's interface

TEST_F(NetTest, ConnectionsNotHeldAreRefused)
{
    CNetConnection* c = m_pManager->CreateConnection(m_nOwner);
    ASSERT_NE(nullptr, c);
    EXPECT_TRUE(m_pManager->IsConnection(c));
    // Nothing lies at this address, so the manager has to reject the pointer by comparing it with
    // those it holds, without reading through it.
    CNetConnection* stranger = reinterpret_cast<CNetConnection*>(static_cast<uintptr_t>(0x1234));
    CConnectionSettings s = Direct(L"127.0.0.1", 1);
    char b[4] = {};
    EXPECT_FALSE(m_pManager->IsConnection(stranger));
    EXPECT_EQ(static_cast<unsigned int>(-2), m_pManager->Connect(stranger, s));
    EXPECT_EQ(-2, m_pManager->Send(stranger, b, 4, 0));
    EXPECT_EQ(-2, m_pManager->Receive(stranger, b, 4, 0));
    EXPECT_EQ(-2, m_pManager->SetConnectionOption(stranger, 1));
    // Close answers 0 for a connection it doesn't hold, unlike its neighbours, which answer -2.
    EXPECT_EQ(0, m_pManager->Close(stranger));
    EXPECT_EQ(-2, m_pManager->DestroyConnection(stranger));
    EXPECT_EQ(0, m_pManager->SetConnectionOption(c, 1));
    EXPECT_EQ(0, m_pManager->ReservedOperation8(c, 5));
    EXPECT_EQ(0, m_pManager->ReservedOperation9(c, 5));
    EXPECT_EQ(0, m_pManager->DestroyConnection(c));
    // The same pointer is refused once its connection is destroyed, just like a stranger's.
    EXPECT_EQ(-2, m_pManager->DestroyConnection(c));
    EXPECT_FALSE(m_pManager->IsConnection(c));
    // Leaves a little time for an event that a refused call might have raised.
    Sleep(50);
    EXPECT_TRUE(m_recorder.m_events.empty());
}

TEST_F(NetTest, DirectConnectionCarriesDataAndReportsThePeersEnd)
{
    Listener peer;
    CNetConnection* c = nullptr;
    CConnectionSettings s = Direct(L"127.0.0.1", peer.port);
    // Made without Create, so the recorder's filter stays off and events of any connection would
    // be kept.
    c = m_pManager->CreateConnection(m_nOwner);
    ASSERT_EQ(0u, m_pManager->Connect(c, s));
    // Blocks until the worker's connection arrives, which is possible because Connect has returned
    // while the worker goes on.
    SOCKET server = peer.Accept();
    ASSERT_NE(INVALID_SOCKET, server);
    ASSERT_TRUE(m_recorder.WaitFor([&] { return m_recorder.Has(L"Connect"); }));
    EXPECT_EQ(0u, m_recorder.Value(L"Connect"));
    // The exact list: order matters, and an extra state would fail the comparison.
    std::vector<std::wstring> states = {L"Connect to network", L"Address translation", L"Connect to 127.0.0.1"};
    EXPECT_EQ(states, m_recorder.Texts(L"State changed"));
    EXPECT_EQ(static_cast<unsigned int>(reinterpret_cast<uintptr_t>(c)), m_recorder.Conn(L"Connect"));

    EXPECT_EQ(5, m_pManager->Send(c, "hello", 5, 0));
    char got[5];
    // MSG_WAITALL makes recv wait for all five bytes, however they are split on the way.
    EXPECT_EQ(5, recv(server, got, 5, MSG_WAITALL));
    EXPECT_EQ(0, memcmp(got, "hello", 5));
    ASSERT_TRUE(m_recorder.WaitFor([&] { return m_recorder.Has(L"Write"); }));
    EXPECT_EQ(0u, m_recorder.Value(L"Write"));

    send(server, "world", 5, 0);
    ASSERT_TRUE(m_recorder.WaitFor([&] { return m_recorder.DataIs(5); }));
    EXPECT_EQ("world", m_recorder.Data());

    closesocket(server);
    ASSERT_TRUE(m_recorder.WaitFor([&] { return m_recorder.Has(L"Close"); }));
    // The value 0 marks the peer's orderly end. A lost network gives its status here instead.
    EXPECT_EQ(0u, m_recorder.Value(L"Close"));

    // A Send on a closed connection fails; after Close no event reaches the owner, not
    // even that failure's "Write".
    m_pManager->Close(c);
    // Taken after Close has returned; from here on the count must stand still.
    size_t atClose = m_recorder.Count();
    EXPECT_EQ(-1, m_pManager->Send(c, "late", 4, 0));
    Sleep(100);
    EXPECT_EQ(atClose, m_recorder.Count());
    EXPECT_EQ(0, m_pManager->DestroyConnection(c));
}

TEST_F(NetTest, BytesTheOwnerLeavesUnreadAreAnnouncedAgain)
{
    // Unread bytes are announced again with the number still waiting. With a cap of 2, five bytes
    // are announced as 5, two are read and 3 remain, two more and 1 remains. With the first read
    // skipped, the full 5 comes twice.
    struct Case
    {
        const char* name;
        int skipReads;
        unsigned int readCap;
        std::vector<unsigned int> announced;
    } cases[] = {
        {"not read in the first handler", 1, 0, {5, 5}},
        {"read two bytes at a time", 0, 2, {5, 3, 1}},
    };
    for (Case& k : cases)
    {
        Listener peer;
        CNetConnection* c = Create();
        // Both limits are set before Connect, so they apply from the first "Receive" on.
        m_recorder.m_nSkipReads = k.skipReads;
        m_recorder.m_nReadCap = k.readCap;
        CConnectionSettings s = Direct(L"127.0.0.1", peer.port);
        ASSERT_EQ(0u, m_pManager->Connect(c, s));
        SOCKET server = peer.Accept();
        ASSERT_NE(INVALID_SOCKET, server);
        // Sent before the worker reaches its idle loop, so the first count is all of it.
        send(server, "hello", 5, 0);
        EXPECT_TRUE(m_recorder.WaitFor([&] { return m_recorder.DataIs(5); })) << k.name;
        EXPECT_EQ("hello", m_recorder.Data()) << k.name;
        std::vector<unsigned int> announced;
        // Asks for one more announcement than expected, so a surplus one makes the lists differ.
        // For {5, 5} it looks at indexes 0 to 2.
        for (int i = 0; i < static_cast<int>(k.announced.size()) + 1; ++i)
            if (m_recorder.Value(L"Receive", i) != 0xDEADu)
                announced.push_back(m_recorder.Value(L"Receive", i));
        EXPECT_EQ(k.announced, announced) << k.name;
        // Only the cap needs resetting, as the skip count has run down to 0 by itself.
        m_recorder.m_nReadCap = 0;
        m_pManager->DestroyConnection(c);
        closesocket(server);
    }
}

TEST_F(NetTest, SendDeliversTheWholeBuffer)
{
    NEED_PORT(echo, "ZAV_NET_ECHO");
    CNetConnection* c = nullptr;
    ASSERT_EQ(0u, ConnectAndWait(c, Direct(L"127.0.0.1", echo)));
    // Six megabytes are meant to exceed what the socket buffers take at once, so Send has to go on
    // until the rest is delivered.
    std::string big(6 * 1024 * 1024, '\0');
    // The i / 251 term keeps the pattern from repeating every 256 bytes: position 0 holds 0 and
    // position 256 holds 1. A lost or swapped block therefore shows up in the comparison.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 251);
    EXPECT_EQ(static_cast<int>(big.size()), m_pManager->Send(c, big.data(), static_cast<int>(big.size()), 0));
    // At least this many bytes are awaited, then the whole content is compared, which also rules
    // out extra ones.
    ASSERT_TRUE(m_recorder.WaitFor([&] { return m_recorder.DataIs(big.size()); }, 20000));
    EXPECT_TRUE(m_recorder.Data() == big);
}

TEST_F(NetTest, SetUpFailuresReportTheirTexts)
{
    // A port with no listener, so connecting to it is refused and the test needs no outside
    // server.
    unsigned int closed = FreePort();
    struct Case
    {
        CConnectionSettings settings;
        std::wstring error;
        // The failure's number: the Winsock error when a connection is refused, and -1 for the
        // proxy type 7, which gives no error text at all.
        unsigned int result;
    } cases[] = {
        {Direct(L"127.0.0.1", closed), L"Can't connect to 127.0.0.1", WSAECONNREFUSED},
        {Proxied(7, closed, closed), L"", static_cast<unsigned int>(-1)},
        {Proxied(CConnectionSettings::PROXY_HTTP, closed, 1), L"Can't connect to 127.0.0.1", WSAECONNREFUSED},
    };
    for (Case& k : cases)
    {
        CNetConnection* c = nullptr;
        EXPECT_EQ(k.result, ConnectAndWait(c, k.settings));
        // Belongs to this case alone, as ConnectAndWait starts with an empty record.
        EXPECT_EQ(k.error, LastError());
        m_pManager->DestroyConnection(c);
    }
}

TEST_F(NetTest, HostWithSeveralAddressesConnectsOnTheNextOne)
{
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    // Limiting the query to stream sockets keeps an address from being listed once for each socket
    // type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo("zav-multi.test", "1", &hints, &list) != 0)
        GTEST_SKIP() << "zav-multi.test does not resolve (tests/services.sh adds it)";
    // The addresses are copied into strings because the list is freed below and inet_ntoa reuses
    // its buffer.
    std::vector<std::string> addresses;
    for (addrinfo* a = list; a; a = a->ai_next)
        addresses.push_back(inet_ntoa(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr));
    freeaddrinfo(list);
    ASSERT_GE(addresses.size(), 2u);
    // Only the second address listens; the first refuses.
    Listener second(addresses[1].c_str());
    // The listener must really hold the second address, or a failure to connect would say nothing
    // about the manager.
    ASSERT_TRUE(second.bound);
    CNetConnection* c = nullptr;
    EXPECT_EQ(0u, ConnectAndWait(c, Direct(L"zav-multi.test", second.port)));
    // The accepted connection shows that the attempt moved on to the second address.
    SOCKET server = second.Accept();
    EXPECT_NE(INVALID_SOCKET, server);
    closesocket(server);
}

// ---- proxies

TEST_F(NetTest, HttpConnectThroughTinyproxy)
{
    NEED_PORT(proxy, "ZAV_NET_HTTP_PROXY");
    NEED_PORT(echo, "ZAV_NET_ECHO");
    CNetConnection* c = nullptr;
    ASSERT_EQ(0u, ConnectAndWait(c, Proxied(CConnectionSettings::PROXY_HTTP, proxy, echo, EnvText("ZAV_NET_HTTP_USER"),
                                            EnvText("ZAV_NET_HTTP_PASSWORD"))));
    // The proxy handshake is the last state before "Connect".
    EXPECT_EQ(L"Init proxy server", m_recorder.Texts(L"State changed").back());
    EXPECT_TRUE(Echo(c, "through tinyproxy"));
    m_pManager->DestroyConnection(c);

    // The same proxy without credentials. Its status 407 becomes both the result and part of the
    // error text.
    EXPECT_EQ(407u, ConnectAndWait(c, Proxied(CConnectionSettings::PROXY_HTTP, proxy, echo)));
    EXPECT_EQ(L"HTTP proxy server error 407", LastError());
}

TEST_F(NetTest, HttpConnectScriptedReplies)
{
    NEED_PORT(p407, "ZAV_NET_HTTP_407");
    NEED_PORT(garbage, "ZAV_NET_HTTP_GARBAGE");
    NEED_PORT(zero, "ZAV_NET_HTTP_ZERO");
    // A status the proxy gives is passed on as the result. A reply without a usable one reads as 0
    // in the text but yields -1, because a result of 0 would mean success.
    struct Case
    {
        unsigned int port;
        unsigned int result;
        std::wstring error;
    } cases[] = {
        {p407, 407, L"HTTP proxy server error 407"},
        {garbage, static_cast<unsigned int>(-1), L"HTTP proxy server error 0"},
        {zero, static_cast<unsigned int>(-1), L"HTTP proxy server error 0"},
    };
    for (Case& k : cases)
    {
        CNetConnection* c = nullptr;
        EXPECT_EQ(k.result, ConnectAndWait(c, Proxied(CConnectionSettings::PROXY_HTTP, k.port, 5222)));
        EXPECT_EQ(k.error, LastError());
        m_pManager->DestroyConnection(c);
    }
}

TEST_F(NetTest, HttpReplySplitOverSegmentsLeavesTheServersBytesToTheConnection)
{
    NEED_PORT(split, "ZAV_NET_HTTP_SPLIT");
    CNetConnection* c = nullptr;
    // The login has a byte above 0x7F and the password a colon, so the expected request fixes how
    // both enter the credentials.
    ASSERT_EQ(0u, ConnectAndWait(c, Proxied(CConnectionSettings::PROXY_HTTP, split, 5222, "us\xe5r", "p:w")));
    // The peer sends its first bytes right behind the blank line, then the request it got.
    std::string request = "CONNECT 127.0.0.1:5222 HTTP/1.0\r\nConnection: Keep-Alive\r\nUser-agent: Mozilla/4.0\r\n"
                          "Proxy-Authorization: basic dXPlcjpwOnc=\r\n\r\n";
    // The bytes behind the blank line belong to the connection, not to the proxy's reply. If the
    // handshake read too far, "SERVER-FIRST|" would be missing or cut.
    std::string expected = "SERVER-FIRST|" + request;
    ASSERT_TRUE(m_recorder.WaitFor([&] { return m_recorder.DataIs(expected.size()); }));
    EXPECT_EQ(expected, m_recorder.Data());
    EXPECT_TRUE(Echo(c, "after"));
}

TEST_F(NetTest, Socks4ThroughDanteAndScripted)
{
    NEED_PORT(dante, "ZAV_NET_SOCKS");
    NEED_PORT(echo, "ZAV_NET_ECHO");
    NEED_PORT(reject, "ZAV_NET_SOCKS4_REJECT");
    NEED_PORT(grant, "ZAV_NET_SOCKS4_GRANT");
    CNetConnection* c = nullptr;
    ASSERT_EQ(0u, ConnectAndWait(c, Proxied(CConnectionSettings::PROXY_SOCKS4, dante, echo)));
    EXPECT_TRUE(Echo(c, "through dante socks4"));
    m_pManager->DestroyConnection(c);

    EXPECT_EQ(static_cast<unsigned int>(-1), ConnectAndWait(c, Proxied(CConnectionSettings::PROXY_SOCKS4, reject, echo)));
    EXPECT_EQ(L"SOCKS4 proxy server error", LastError());
    m_pManager->DestroyConnection(c);

    // The granting peer sends back the request it got.
    struct Case
    {
        // The request is version 4, command 1, the port, the address, the login and a closing
        // zero. Port 5222 is 0x1466, hence the bytes 14 66. This makes 9 bytes without a login and
        // 12 with "zav". The explicit lengths are needed because the strings contain zero bytes.
        std::string login;
        std::string request;
    } cases[] = {
        {"", std::string("\x04\x01\x14\x66\x7f\x00\x00\x01\x00", 9)},
        {"zav", std::string("\x04\x01\x14\x66\x7f\x00\x00\x01zav\x00", 12)},
    };
    for (Case& k : cases)
    {
        CRecorder& r = m_recorder;
        // The password is given but has no place in the expected request: SOCKS4 carries a login
        // only.
        ASSERT_EQ(0u, ConnectAndWait(c, Proxied(CConnectionSettings::PROXY_SOCKS4, grant, 5222, k.login, "unused")));
        ASSERT_TRUE(r.WaitFor([&] { return r.DataIs(k.request.size()); }));
        EXPECT_EQ(k.request, r.Data());
        m_pManager->DestroyConnection(c);
    }
}

TEST_F(NetTest, Socks5ThroughRealProxies)
{
    NEED_PORT(dante, "ZAV_NET_SOCKS");
    NEED_PORT(micro, "ZAV_NET_SOCKS5_AUTH");
    NEED_PORT(echo, "ZAV_NET_ECHO");
    CNetConnection* c = nullptr;
    ASSERT_EQ(0u, ConnectAndWait(c, Proxied(CConnectionSettings::PROXY_SOCKS5, dante, echo)));
    EXPECT_TRUE(Echo(c, "through dante socks5"));
    m_pManager->DestroyConnection(c);

    ASSERT_EQ(0u, ConnectAndWait(c, Proxied(CConnectionSettings::PROXY_SOCKS5, micro, echo,
                                            EnvText("ZAV_NET_SOCKS5_USER"), EnvText("ZAV_NET_SOCKS5_PASSWORD"))));
    EXPECT_TRUE(Echo(c, "through microsocks"));
    m_pManager->DestroyConnection(c);

    // The same proxy with a wrong password: the refusal has to come out as the result -1 with its
    // own text.
    EXPECT_EQ(static_cast<unsigned int>(-1),
              ConnectAndWait(c, Proxied(CConnectionSettings::PROXY_SOCKS5, micro, echo, "zav", "wrong")));
    EXPECT_EQ(L"SOCKS5 proxy server error: auth error", LastError());
}

TEST_F(NetTest, Socks5ScriptedReplies)
{
    NEED_PORT(noMethod, "ZAV_NET_SOCKS5_NO_METHOD");
    NEED_PORT(authFail, "ZAV_NET_SOCKS5_AUTH_FAIL");
    // One character more than SOCKS5 can carry, as its login exchange gives the length in a single
    // byte, at most 255.
    std::string longName(256, 'x');
    struct Case
    {
        unsigned int port;
        std::string login;
        std::wstring error;
    } cases[] = {
        {noMethod, "", L"SOCKS5 proxy server error: auth type not supported"},
        {authFail, "zav", L"SOCKS5 proxy server error: auth error"},
        {authFail, longName, L"SOCKS5 proxy server error: login or password too long"},
    };
    for (Case& k : cases)
    {
        // Every case ends in the same result, -1, so the text is what tells the failures apart.
        CNetConnection* c = nullptr;
        EXPECT_EQ(static_cast<unsigned int>(-1),
                  ConnectAndWait(c, Proxied(CConnectionSettings::PROXY_SOCKS5, k.port, 5222, k.login, "pw")));
        EXPECT_EQ(k.error, LastError());
        m_pManager->DestroyConnection(c);
    }
}

TEST_F(NetTest, Socks5SuccessWithAnUnknownAddressTypeTakesTenBytes)
{
    NEED_PORT(odd, "ZAV_NET_SOCKS5_ODD_ADDRESS");
    CNetConnection* c = nullptr;
    ASSERT_EQ(0u, ConnectAndWait(c, Proxied(CConnectionSettings::PROXY_SOCKS5, odd, 5222))) << LastError();
    // Behind the 10-byte reply (address type 9) the peer sends back greeting and request.
    std::string expected("\x05\x01\x00\x05\x01\x00\x01\x7f\x00\x00\x01\x14\x66", 13);
    // The 13 bytes are the 3-byte greeting and the 10-byte connect request. Taking one byte too
    // few or too many from the reply would shift everything behind it.
    ASSERT_TRUE(m_recorder.WaitFor([&] { return m_recorder.DataIs(expected.size()); }));
    EXPECT_EQ(expected, m_recorder.Data());
}

TEST_F(NetTest, Socks5ReplyWithDomainNameIsReadWhole)
{
    NEED_PORT(domain, "ZAV_NET_SOCKS5_DOMAIN");
    CNetConnection* c = nullptr;
    ASSERT_EQ(0u, ConnectAndWait(c, Proxied(CConnectionSettings::PROXY_SOCKS5, domain, 5222)));
    // Behind the reply the peer sends back the greeting and the connect request.
    std::string expected("\x05\x01\x00\x05\x01\x00\x01\x7f\x00\x00\x01\x14\x66", 13);
    // A domain name makes the reply's length variable. Bytes of it left unread would appear in
    // front of the 13 expected here.
    ASSERT_TRUE(m_recorder.WaitFor([&] { return m_recorder.DataIs(expected.size()); }));
    EXPECT_EQ(expected, m_recorder.Data());
}

// ---- secure sockets

class NetTlsTest : public NetTest
{
protected:
    void SetUp() override
    {
        // The base class builds the bus and the manager first; the import doesn't depend on them.
        NetTest::SetUp();
        ImportTestCa();
    }
    // The test CA becomes a trusted root of the Wine prefix's user.
    static void ImportTestCa()
    {
        // Remembers a successful import for the whole process. It is set at the very end, so a
        // failed import is tried again by the next test. With no path given the function returns
        // quietly, and NEED_PORT decides whether the test runs.
        static bool done = false;
        std::string path = EnvText("ZAV_NET_CA");
        if (done || path.empty())
            return;
        HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, f) << path;
        BYTE der[8192];
        DWORD n = 0;
        ReadFile(f, der, sizeof(der), &n, nullptr);
        CloseHandle(f);
        // The file is passed on as it was read, so it has to hold one DER-encoded certificate that
        // fits into the buffer of 8192 bytes.
        ASSERT_TRUE(CertAddEncodedCertificateToSystemStoreW(L"Root", der, n));
        done = true;
    }
};

TEST_F(NetTlsTest, TrustedServerWithItsNameCarriesDataBothWays)
{
    NEED_PORT(tls, "ZAV_NET_TLS");
    CConnectionSettings s = Direct(L"localhost", tls);
    s.m_nSecure = CConnectionSettings::SECURE_TLS1;
    CNetConnection* c = nullptr;
    ASSERT_EQ(0u, ConnectAndWait(c, s)) << LastError();
    // This pins the protocol that belongs to SECURE_TLS1; the test with SECURE_SSL3 expects 3.
    EXPECT_EQ(4u, SslLastProtocol());
    EXPECT_EQ(L"Init secure connection", m_recorder.Texts(L"State changed").back());
    EXPECT_TRUE(Echo(c, "ping\n"));
    // One record arriving in two segments is data on its way, not the peer's end.
    size_t before = m_recorder.Data().size();
    ASSERT_EQ(6, m_pManager->Send(c, "SPLIT\n", 6, 0));
    // "split-record-reply" and its line feed make 19 bytes. The half record that arrives first
    // must neither be reported as an end nor be lost.
    ASSERT_TRUE(m_recorder.WaitFor([&] { return m_recorder.DataIs(before + 19); }));
    EXPECT_EQ("split-record-reply\n", m_recorder.Data().substr(before));
    EXPECT_FALSE(m_recorder.Has(L"Close"));
}

TEST_F(NetTlsTest, RecordRightBehindTheHandshakeIsAnnounced)
{
    NEED_PORT(first, "ZAV_NET_TLS_FIRST");
    CConnectionSettings s = Direct(L"localhost", first);
    s.m_nSecure = CConnectionSettings::SECURE_TLS1;
    CNetConnection* c = nullptr;
    ASSERT_EQ(0u, ConnectAndWait(c, s)) << LastError();
    // The server's first record came in the segment that ended its handshake; nothing
    // else arrives until the client speaks.
    EXPECT_TRUE(m_recorder.WaitFor([&] { return m_recorder.DataIs(20); }, 3000));
    // These are the 20 bytes waited for above. They may already have been taken from the socket
    // during the handshake, so waiting for new socket data would not announce them.
    EXPECT_EQ("server speaks first\n", m_recorder.Data());
    EXPECT_TRUE(Echo(c, "and then echoes\n"));
}

TEST_F(NetTlsTest, UntrustedOrMisnamedServerFailsTheHandshake)
{
    NEED_PORT(tls, "ZAV_NET_TLS");
    NEED_PORT(rogue, "ZAV_NET_TLS_UNKNOWN");
    // Each case breaks one condition: the first server has the right name but an unknown issuer,
    // the second a trusted issuer but is addressed by a name that doesn't match.
    struct Case
    {
        const wchar_t* host;
        unsigned int port;
        unsigned int secure;
    } cases[] = {
        {L"localhost", rogue, CConnectionSettings::SECURE_TLS1},
        {L"127.0.0.1", tls, CConnectionSettings::SECURE_SSL3},
    };
    for (Case& k : cases)
    {
        CConnectionSettings s = Direct(k.host, k.port);
        s.m_nSecure = k.secure;
        CNetConnection* c = nullptr;
        EXPECT_EQ(static_cast<unsigned int>(-1), ConnectAndWait(c, s)) << k.host;
        EXPECT_EQ(L"Secure connection error", LastError());
        m_pManager->DestroyConnection(c);
    }
    // The last case asked for SECURE_SSL3, and the value is that of the latest attempt, even
    // though it failed.
    EXPECT_EQ(3u, SslLastProtocol());
}

TEST_F(NetTlsTest, SecureConnectionThroughHttpProxy)
{
    NEED_PORT(proxy, "ZAV_NET_HTTP_PROXY");
    NEED_PORT(tls, "ZAV_NET_TLS");
    CConnectionSettings s = Proxied(CConnectionSettings::PROXY_HTTP, proxy, tls, EnvText("ZAV_NET_HTTP_USER"),
                                    EnvText("ZAV_NET_HTTP_PASSWORD"));
    s.m_sHost = L"localhost";
    s.m_nSecure = CConnectionSettings::SECURE_SSL3;
    CNetConnection* c = nullptr;
    ASSERT_EQ(0u, ConnectAndWait(c, s)) << LastError();
    EXPECT_TRUE(Echo(c, "secure behind a proxy\n"));
}

// ---- Connection Manager

TEST_F(NetTest, ConnectionManagerFailuresReachTheirTexts)
{
    NEED_PORT(echo, "ZAV_NET_ECHO");
    // Long enough for the scripted status steps on a busy machine; the plain time-out case waits it out.
    Services::g_nNetStatusWaitMs = 1000;
    // Numbers in a script are hexadecimal, as the texts show: status=2f is reported as 0x2f. A
    // script that stays at status 25 runs into the time limit set above, while 2b and 24 end the
    // wait with their own texts.
    struct Case
    {
        const wchar_t* script;
        std::wstring error;
    } cases[] = {
        {L"status=2b", L"Network error: Failed to authenticate user"},
        {L"status=25,26@50,24@50", L"Network error: No path could be found to destination"},
        {L"status=25", L"Network error: timeout expired "},
        {L"status=2f", L"Network error 0x2f"},
        {L"map=fail", L"Network error: can't find network"},
        {L"establish=80004005", L"Network error: connection request error 0x80004005"},
        {L"status=fail", L"Network error can't determine connection status 0x80004005"},
    };
    for (Case& k : cases)
    {
        // Set before the connection starts, replacing the previous case's script.
        SetEnvironmentVariableW(L"ZAV_CELLCORE", k.script);
        CNetConnection* c = nullptr;
        EXPECT_EQ(static_cast<unsigned int>(-1), ConnectAndWait(c, Direct(L"127.0.0.1", echo))) << k.script;
        EXPECT_EQ(k.error, LastError()) << k.script;
        m_pManager->DestroyConnection(c);
    }
}

TEST_F(NetTest, ConnectionManagerWaitsAndStops)
{
    NEED_PORT(echo, "ZAV_NET_ECHO");
    // Waiting statuses keep the wait going until connected.
    SetEnvironmentVariableW(L"ZAV_CELLCORE", L"status=25,26@50,10@50");
    CNetConnection* c = nullptr;
    EXPECT_EQ(0u, ConnectAndWait(c, Direct(L"127.0.0.1", echo)));
    m_pManager->DestroyConnection(c);

    // Not ready in time: the wait's result, no "Error".
    Services::g_nNetReadyWaitMs = 200;
    SetEnvironmentVariableW(L"ZAV_CELLCORE", L"ready=never");
    // The wait's own code arrives as the value of "Connect", which distinguishes this case from
    // the -1 of the other network failures.
    EXPECT_EQ(static_cast<unsigned int>(WAIT_TIMEOUT), ConnectAndWait(c, Direct(L"127.0.0.1", echo)));
    EXPECT_FALSE(m_recorder.Has(L"Error"));
    m_pManager->DestroyConnection(c);

    // Close during the status wait aborts it: the network is released without caching,
    // the worker ends, and its failure events never reach the owner.
    SetEnvironmentVariableW(L"ZAV_CELLCORE", L"status=25");
    c = Create();
    CConnectionSettings s = Direct(L"127.0.0.1", echo);
    // Taken before Connect, so the worker is among the threads that are new afterwards.
    std::set<DWORD> before = ThreadIds();
    ASSERT_EQ(0u, m_pManager->Connect(c, s));
    // Time for the worker to reach the status wait; closing earlier would test another step.
    Sleep(200);
    NewThreads worker(before);
    ASSERT_FALSE(worker.handles.empty());
    // Counted before Close, so an event that comes while Close is running counts as a failure too.
    size_t atClose = m_recorder.Count();
    m_pManager->Close(c);
    // Far below the 60000 ms that TearDown sets for the status wait, so the worker can end in time
    // only if Close interrupts it.
    EXPECT_TRUE(worker.AllEnded(700));
    Sleep(300);
    EXPECT_EQ(atClose, m_recorder.Count());
    wchar_t log[1024] = {};
    GetEnvironmentVariableW(L"ZAV_CELLCORE_LOG", log, 1024);
    // "release 0" is the release without caching; a connection that ended normally logs "release
    // 1".
    EXPECT_NE(std::wstring::npos, std::wstring(log).find(L"release 0")) << log;
    m_pManager->DestroyConnection(c);
}

TEST_F(NetTest, ConnectionManagerStatusChangesAfterConnecting)
{
    NEED_PORT(echo, "ZAV_NET_ECHO");
    // The status changes after the connection is up. A change from 10 to 11 must leave it alone,
    // while 20 in the second half ends it.
    SetEnvironmentVariableW(L"ZAV_CELLCORE", L"status=10,11@100");
    CNetConnection* c = nullptr;
    ASSERT_EQ(0u, ConnectAndWait(c, Direct(L"127.0.0.1", echo)));
    // Long enough for the scripted change to have happened, so a missing "Close" means that it was
    // ignored.
    Sleep(400);
    EXPECT_FALSE(m_recorder.Has(L"Close"));
    EXPECT_TRUE(Echo(c, "still here"));
    m_pManager->DestroyConnection(c);

    SetEnvironmentVariableW(L"ZAV_CELLCORE", L"status=10,20@100");
    ASSERT_EQ(0u, ConnectAndWait(c, Direct(L"127.0.0.1", echo)));
    ASSERT_TRUE(m_recorder.WaitFor([&] { return m_recorder.Has(L"Close"); }));
    // The Connection Manager's status is passed on as the reason, where a peer's orderly end gives
    // 0.
    EXPECT_EQ(0x20u, m_recorder.Value(L"Close"));
    m_pManager->Close(c);
    // Closing again must not release the network a second time, which the count below would show.
    m_pManager->Close(c);
    m_pManager->DestroyConnection(c);
    // The worker releases its Connection Manager connection as it ends, which may be just
    // after Close has returned.
    std::wstring l;
    size_t releases = 0;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 2000; Sleep(20))
    {
        wchar_t log[2048] = {};
        GetEnvironmentVariableW(L"ZAV_CELLCORE_LOG", log, 2048);
        l = log;
        releases = 0;
        // Stepping one position past each match finds the next one, and the search ends when find
        // reports none.
        for (size_t at = 0; (at = l.find(L"release 1\n", at)) != std::wstring::npos; ++at)
            ++releases;
        if (releases >= 2)
            break;
    }
    // Two connections, each released once with caching.
    EXPECT_EQ(2u, releases) << l;
    EXPECT_EQ(std::wstring::npos, l.find(L"release 0")) << l;
}

TEST_F(NetTest, DeviceProxyIsTakenOverWhenTheSettingsNameNone)
{
    NEED_PORT(proxy, "ZAV_NET_HTTP_PROXY");
    NEED_PORT(echo, "ZAV_NET_ECHO");
    // The script gives the device's proxy as type, address with port, login and password,
    // separated by commas.
    std::wstring script = L"proxy=1,127.0.0.1:" + std::to_wstring(proxy) + L"," + Wide(EnvText("ZAV_NET_HTTP_USER")) +
                          L"," + Wide(EnvText("ZAV_NET_HTTP_PASSWORD"));
    SetEnvironmentVariableW(L"ZAV_CELLCORE", script.c_str());
    CNetConnection* c = nullptr;
    ASSERT_EQ(0u, ConnectAndWait(c, Direct(L"127.0.0.1", echo))) << LastError();
    // "Connect to network" comes twice here, against once for a direct connection without a device
    // proxy. The closing "Init proxy server" shows that the proxy is really used.
    std::vector<std::wstring> states = {L"Connect to network", L"Connect to network", L"Address translation",
                                        L"Connect to 127.0.0.1", L"Init proxy server"};
    EXPECT_EQ(states, m_recorder.Texts(L"State changed"));
    // The proxy goes into this connection's own settings only. The manager's defaults, checked
    // below, still name none, so later connections start without it.
    EXPECT_EQ(CConnectionSettings::PROXY_HTTP, c->GetSettings().m_nProxyType);
    EXPECT_EQ(proxy, c->GetSettings().m_nProxyPort);
    EXPECT_TRUE(c->GetSettings().m_bProxyAuth);
    EXPECT_EQ(CConnectionSettings::PROXY_NONE, m_pManager->GetDefaultSettings().m_nProxyType);
    EXPECT_TRUE(Echo(c, "via the device's proxy"));
}

TEST_F(NetTest, UrlNamesTheDestinationWhenTheProxyIsLocal)
{
    NEED_PORT(dante, "ZAV_NET_SOCKS");
    NEED_PORT(echo, "ZAV_NET_ECHO");
    CConnectionSettings s = Proxied(CConnectionSettings::PROXY_SOCKS4, dante, echo);
    // Proxy and destination are the same machine under different names, so the log tells which of
    // them the address was built from.
    s.m_sProxyHost = L"localhost";
    CNetConnection* c = nullptr;
    ASSERT_EQ(0u, ConnectAndWait(c, s));
    wchar_t log[1024] = {};
    GetEnvironmentVariableW(L"ZAV_CELLCORE_LOG", log, 1024);
    // Compares the first 21 characters, line feed included, so the entry must be the first in the
    // log and must name the destination without a path behind it.
    EXPECT_EQ(0, wcsncmp(log, L"map http://127.0.0.1\n", 21)) << log;
}

// ---- closing

TEST_F(NetTest, CloseFromTheOwnersHandlerEndsTheWorkerWithoutKillingIt)
{
    Listener peer;
    DWORD closeTook = 0;
    size_t atClose = 0;
    // Runs on the thread that delivers the event, inside OnEvent, so Close and DestroyConnection
    // are called while the worker's own event is still being handled.
    m_recorder.m_onEvent = [&](const Event& e, CNetConnection* c) {
        if (e.name == L"Receive")
        {
            // Already includes this "Receive", as the recorder stores an event before it calls the
            // handler.
            atClose = m_recorder.Count();
            DWORD t0 = GetTickCount();
            m_pManager->Close(c);
            m_pManager->DestroyConnection(c);
            closeTook = GetTickCount() - t0;
        }
    };
    CNetConnection* c = Create();
    CConnectionSettings s = Direct(L"127.0.0.1", peer.port);
    std::set<DWORD> before = ThreadIds();
    ASSERT_EQ(0u, m_pManager->Connect(c, s));
    SOCKET server = peer.Accept();
    ASSERT_TRUE(m_recorder.WaitFor([&] { return m_recorder.Has(L"Connect"); }));
    // The worker is still running here, since the peer has sent nothing yet.
    NewThreads worker(before);
    ASSERT_FALSE(worker.handles.empty());
    send(server, "x", 1, 0);
    ASSERT_TRUE(m_recorder.WaitFor([&] { return m_recorder.Has(L"Receive"); }, 3000));
    // The worker ended by itself once its event returned; its "Close" stayed with it.
    EXPECT_TRUE(worker.AllEnded(1000));
    // The worker can't end before this handler returns, so a Close that waited for it from here
    // would only use up its time limit.
    EXPECT_LT(closeTook, 200u);
    Sleep(300);
    EXPECT_FALSE(m_recorder.Has(L"Close"));
    EXPECT_EQ(atClose, m_recorder.Count());
    closesocket(server);
}

TEST_F(NetTest, CloseDuringABlockedConnectEndsTheWorkerAndNothingArrives)
{
    NEED_PORT(hole, "ZAV_NET_BLACKHOLE");
    CNetConnection* c = Create();
    CConnectionSettings s = Direct(L"127.0.0.1", hole);
    std::set<DWORD> before = ThreadIds();
    // Without a blocked connect the test would only repeat the closing of an idle connection.
    ASSERT_TRUE(ConnectUntilBlocked(c, s));
    NewThreads worker(before);
    ASSERT_FALSE(worker.handles.empty());
    size_t atClose = m_recorder.Count();
    DWORD t0 = GetTickCount();
    m_pManager->Close(c);
    // The connect is still without an answer, so Close has to return without waiting for the
    // system's own time-out.
    EXPECT_LT(GetTickCount() - t0, 700u);
    EXPECT_TRUE(worker.AllEnded(700));
    // A late failure of the abandoned attempt would show up as an event during this time.
    Sleep(kQuietMs);
    EXPECT_EQ(atClose, m_recorder.Count());
    EXPECT_FALSE(m_recorder.Has(L"Error"));
    EXPECT_FALSE(m_recorder.Has(L"Connect"));
    m_pManager->DestroyConnection(c);
}

TEST_F(NetTest, CloseAndDestroyInTheOwnersSetUpHandlerLeaveNothingToArrive)
{
    NEED_PORT(silent, "ZAV_NET_SILENT");
    size_t atClose = 0;
    bool closed = false;
    m_recorder.m_onEvent = [&](const Event& e, CNetConnection* c) {
        if (e.name == L"State changed" && e.text == L"Init proxy server")
        {
            atClose = m_recorder.Count();
            m_pManager->Close(c);
            EXPECT_EQ(0, m_pManager->DestroyConnection(c));
            // Set last, so the test goes on only after the count is taken and the connection is
            // destroyed.
            closed = true;
        }
    };
    CNetConnection* c = Create();
    CConnectionSettings s = Proxied(CConnectionSettings::PROXY_HTTP, silent, 5222);
    std::set<DWORD> before = ThreadIds();
    ASSERT_EQ(0u, m_pManager->Connect(c, s));
    ASSERT_TRUE(m_recorder.WaitFor([&] { return closed; }));
    // The worker may have ended by now, so an empty list is accepted here, unlike in the tests
    // that close from outside.
    NewThreads worker(before);
    EXPECT_TRUE(worker.AllEnded(1000));
    Sleep(kQuietMs);
    EXPECT_EQ(atClose, m_recorder.Count());
    EXPECT_FALSE(m_recorder.Has(L"Error"));
    EXPECT_FALSE(m_recorder.Has(L"Connect"));
}

TEST_F(NetTest, ShutDownWaitsForAWorkerBlockedInConnect)
{
    NEED_PORT(hole, "ZAV_NET_BLACKHOLE");
    CNetConnection* c = Create();
    CConnectionSettings s = Direct(L"127.0.0.1", hole);
    std::set<DWORD> before = ThreadIds();
    ASSERT_TRUE(ConnectUntilBlocked(c, s));
    NewThreads worker(before);
    ASSERT_FALSE(worker.handles.empty());
    size_t atShutDown = m_recorder.Count();
    DWORD t0 = GetTickCount();
    // Cleared first, so a "Receive" that arrives during the shut-down is not read through a
    // manager that is being destroyed.
    m_recorder.m_pManager = nullptr;
    delete m_pManager;
    // TearDown deletes this pointer again, which does nothing when it is null.
    m_pManager = nullptr;
    EXPECT_LT(GetTickCount() - t0, 2000u);
    // No worker outlives the manager: each has ended by the time the destructor returns.
    EXPECT_TRUE(worker.AllEnded(0));
    Sleep(300);
    EXPECT_EQ(atShutDown, m_recorder.Count());
}

TEST_F(NetTest, ShutDownClosesEveryConnection)
{
    Listener peer;
    std::vector<SOCKET> servers;
    std::set<DWORD> before = ThreadIds();
    for (int i = 0; i < 3; ++i)
    {
        CNetConnection* c = nullptr;
        // Succeeds before Accept is called, because the system completes connections that wait in
        // the listener's queue.
        ASSERT_EQ(0u, ConnectAndWait(c, Direct(L"127.0.0.1", peer.port)));
        SOCKET server = peer.Accept();
        ASSERT_NE(INVALID_SOCKET, server);
        // Limits the recv below to 1.5 seconds. A connection that was left open then gives an
        // error instead of blocking the test.
        DWORD wait = 1500;
        setsockopt(server, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof(wait));
        servers.push_back(server);
    }
    NewThreads workers(before);
    // A lower bound, since other threads may have started as well.
    EXPECT_GE(workers.handles.size(), 3u);
    m_recorder.m_pManager = nullptr;
    delete m_pManager;
    m_pManager = nullptr;
    EXPECT_TRUE(workers.AllEnded(0));
    // Every peer sees its connection end, not only the first one's.
    for (size_t i = 0; i < servers.size(); ++i)
    {
        char b;
        // 0 means that the other side has closed in order; a time-out or a reset would give -1.
        EXPECT_EQ(0, recv(servers[i], &b, 1, 0)) << "connection " << i << " left open";
        closesocket(servers[i]);
    }
}

TEST_F(NetTest, SilentProxyGivesUpOnClose)
{
    NEED_PORT(silent, "ZAV_NET_SILENT");
    // Each kind of proxy has a handshake of its own, and each must notice the closing while it
    // waits for a reply.
    for (unsigned int type : {CConnectionSettings::PROXY_HTTP, CConnectionSettings::PROXY_SOCKS4,
                              CConnectionSettings::PROXY_SOCKS5})
    {
        CNetConnection* c = Create();
        CConnectionSettings s = Proxied(type, silent, 5222);
        std::set<DWORD> before = ThreadIds();
        ASSERT_EQ(0u, m_pManager->Connect(c, s));
        ASSERT_TRUE(m_recorder.WaitFor([&] {
            return !m_recorder.Texts(L"State changed").empty() &&
                   m_recorder.Texts(L"State changed").back() == L"Init proxy server";
        }));
        // The state is announced before the exchange, so this gives the worker time to start
        // waiting for the reply.
        Sleep(200);
        NewThreads worker(before);
        ASSERT_FALSE(worker.handles.empty());
        DWORD t0 = GetTickCount();
        m_pManager->Close(c);
        EXPECT_LT(GetTickCount() - t0, 700u);
        // The handshake gave up: the worker has ended, and its failure is not announced.
        EXPECT_TRUE(worker.AllEnded(0)) << type;
        Sleep(200);
        EXPECT_FALSE(m_recorder.Has(L"Connect")) << type;
        m_pManager->DestroyConnection(c);
    }
}

TEST_F(NetTest, SilentTlsServerGivesUpOnClose)
{
    NEED_PORT(silent, "ZAV_NET_SILENT");
    CNetConnection* c = Create();
    CConnectionSettings s = Direct(L"localhost", silent);
    s.m_nSecure = CConnectionSettings::SECURE_TLS1;
    std::set<DWORD> before = ThreadIds();
    ASSERT_EQ(0u, m_pManager->Connect(c, s));
    ASSERT_TRUE(m_recorder.WaitFor([&] {
        // The list is checked for being empty first, as back must not be called on an empty one.
        return !m_recorder.Texts(L"State changed").empty() &&
               m_recorder.Texts(L"State changed").back() == L"Init secure connection";
    }));
    Sleep(200);
    NewThreads worker(before);
    ASSERT_FALSE(worker.handles.empty());
    DWORD t0 = GetTickCount();
    m_pManager->Close(c);
    EXPECT_LT(GetTickCount() - t0, 700u);
    // As with a silent proxy, the worker must be gone when Close returns, though the server never
    // answered the handshake.
    EXPECT_TRUE(worker.AllEnded(0));
    Sleep(200);
    EXPECT_FALSE(m_recorder.Has(L"Connect"));
    EXPECT_FALSE(m_recorder.Has(L"Error"));
}

// ---- stored defaults

TEST(NetSettings, ProxyDefaultsAreStoredWithThePasswordProtected)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    CZavString path = CZavString(folder) + CZavString(L"zav-net-settings.zav");
    // Removes what an interrupted earlier run may have left, so the store starts empty.
    DeleteFileW(path.c_str());
    {
        Services::CServicesManager bus;
        Services::CSettingsStore store(&bus, path);
        // The value 7 stands for a flag that is neither 0 nor 1: it has to be read as true and
        // written back as 1.
        unsigned char type = 3, auth = 7;
        unsigned int port = 1080;
        CZavString host(L"proxy.local"), login(L"me"), plain(L"plain-pw");
        store.SetByte(GUID_NetworkManager, CZavString(L"Proxy type"), &type);
        store.SetString(GUID_NetworkManager, CZavString(L"Proxy hostname"), &host);
        store.SetDWord(GUID_NetworkManager, CZavString(L"Proxy port"), &port);
        store.SetByte(GUID_NetworkManager, CZavString(L"Proxy auth"), &auth);
        store.SetString(GUID_NetworkManager, CZavString(L"Proxy login"), &login);
        // As a settings file written without protection holds it.
        store.SetString(GUID_NetworkManager, CZavString(L"Proxy password"), &plain);
        {
            // Constructing the manager loads the stored defaults, and it hands out the password in
            // plain form. The inner block ends its life before the store is examined.
            CNetworkManager manager(&bus);
            CConnectionSettings d = manager.GetDefaultSettings();
            EXPECT_EQ(3u, d.m_nProxyType);
            EXPECT_TRUE(d.m_sProxyHost == CZavString(L"proxy.local"));
            EXPECT_EQ(1080u, d.m_nProxyPort);
            EXPECT_TRUE(d.m_bProxyAuth);
            EXPECT_TRUE(d.m_sProxyPassword == CZavString(L"plain-pw"));
        }
        CZavString stored;
        ASSERT_TRUE(store.GetString(GUID_NetworkManager, CZavString(L"Proxy password"), stored));
        EXPECT_TRUE(stored != CZavString(L"plain-pw"));
        // The plain text must not appear inside the stored value either; -1 means that it was not
        // found.
        EXPECT_EQ(-1, stored.Find(0, CZavString(L"plain-pw")));
        unsigned char a = 0;
        store.GetByte(GUID_NetworkManager, CZavString(L"Proxy auth"), &a);
        EXPECT_EQ(1, a);
        // A second manager reads the protected form back, which shows that the conversion can be
        // reversed and that the password survives a restart of the manager.
        CNetworkManager again(&bus);
        EXPECT_TRUE(again.GetDefaultSettings().m_sProxyPassword == CZavString(L"plain-pw"));
    }
    // The block above has ended by now, so the store is gone before its file is deleted.
    DeleteFileW(path.c_str());
}
