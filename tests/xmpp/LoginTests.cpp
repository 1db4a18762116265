// Logins of the real plug-in DLL through the real bus, protocols manager and network manager
// against ejabberd, prosody and the scripted peer (started by tests/services.sh).
#include <gtest/gtest.h>
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
#include <windows.h>
#include <wincrypt.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "ServicesManager.h"
#include "ProtocolsManager.h"
#include "SettingsStore.h"
#include "NetManager.h"
#include "ContactListData.h"
#include "ServiceGuids.h"
#include "BusNames.h"
#include "EventArg.h"
#include "XmppTables.h"
#include "XmppAccount.h"

using Services::CProtocolsManager;

namespace
{
// An unset variable gives an empty string. So does a value too long for the buffer, where the call
// returns the size it needs, which is not less than 512.
std::string Env(const char* name)
{
    char value[512];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n && n < sizeof value ? std::string(value, n) : std::string();
}

// Takes the length from the string and not from a terminator; wchar_t has 16 bits on Windows, as
// the string's characters do.
std::wstring Wide(const CZavString& s)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(s.Data()), static_cast<size_t>(s.GetLength()));
}

std::wstring FromUtf8(const std::string& s)
{
    CZavString z(s.c_str(), static_cast<int>(s.size()), 65001);
    return Wide(z);
}

// A file that does not exist yet reads as empty, which lets the polling loops below simply try
// again.
std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Every "Status changed" and "Warning" the protocols manager passes on.
class CRecorder : public Services::MEventListener
{
public:
    // The listener id has to exist before the subscriptions, which are made under it.
    explicit CRecorder(Services::CServicesManager* bus) : m_pBus(bus)
    {
        m_nId = bus->CreateListener(this, CZavString(L"xmpp test recorder"));
        bus->Subscribe(GUID_ProtocolsManager, CZavString(BusName::StatusChanged), m_nId);
        bus->Subscribe(GUID_ProtocolsManager, CZavString(BusName::Warning), m_nId);
    }
    // Needs the bus, so the recorder must be deleted before it.
    ~CRecorder() { m_pBus->DestroyListener(m_nId); }
    unsigned int OnEvent(const ZAV_GUID&, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override
    {
        // The first argument carries the account id; 0 stands for an event without one.
        unsigned int account = arg1 ? static_cast<CEventArgInt*>(arg1)->m_nValue : 0;
        std::wstring line;
        // The event's name decides the real type of the second argument, so the cast must follow
        // this comparison.
        if (name == CZavString(BusName::StatusChanged) && arg2)
            line = L"status " + std::to_wstring(static_cast<CEventArgStatusInfo*>(arg2)->m_info.m_nStatus);
        else if (name == CZavString(BusName::Warning) && arg2)
            line = L"warning " + Wide(static_cast<CEventArgString*>(arg2)->m_sText);
        else
            return 0;
        // The waiting test sleeps without handling messages, so events arrive on other threads
        // while it reads the list. The line is built before the lock is taken to keep the lock
        // short.
        CZavLock lock(m_lock);
        m_lines.push_back({account, line});
        return 0;
    }
    // Returns a copy, so the caller can walk it without the lock while new lines come in.
    std::vector<std::wstring> Of(unsigned int account)
    {
        CZavLock lock(m_lock);
        std::vector<std::wstring> out;
        for (auto& l : m_lines)
            if (l.first == account)
                out.push_back(l.second);
        return out;
    }
    // Waits until the account's lines contain the line (counting from `from`).
    bool WaitFor(unsigned int account, const std::wstring& line, size_t from = 0, unsigned int ms = 15000)
    {
        for (unsigned int waited = 0; waited < ms; waited += 20)
        {
            std::vector<std::wstring> lines = Of(account);
            for (size_t i = from; i < lines.size(); ++i)
                if (lines[i] == line)
                    return true;
            Sleep(20);
        }
        return false;
    }

private:
    Services::CServicesManager* m_pBus;
    unsigned int m_nId;
    CZavCriticalSection m_lock;
    std::vector<std::pair<unsigned int, std::wstring>> m_lines;
};

// Takes the wording from the plug-in's own text table, so a changed text does not break the tests.
std::wstring WarningLine(int textId)
{
    CZavString text;
    XmppBuiltInText(textId, text);
    return L"warning " + Wide(text);
}

// Puts the test servers' certificate authority into the Windows root store, once per process, so
// that the TLS logins can verify them. Without the variable it does nothing.
void TrustTestCa()
{
    static bool done = false;
    std::string path = Env("ZAV_NET_CA");
    if (done || path.empty())
        return;
    std::string der = ReadFile(path);
    ASSERT_FALSE(der.empty()) << path;
    ASSERT_TRUE(CertAddEncodedCertificateToSystemStoreW(L"Root", reinterpret_cast<const BYTE*>(der.data()),
                                                        static_cast<DWORD>(der.size())));
    // Set last: after a failure the next test tries again.
    done = true;
}

// One login attempt and its expected end. online and warning are checked independently: a row with
// both must first come online and then end with the warning and status 0.
struct Login
{
    const char* what;
    // Name of the environment variable that holds the port; left empty where the test looks the
    // port up itself.
    const char* portVar;
    const wchar_t* host;
    std::string user; // UTF-8
    std::string domain;
    std::string password;
    bool ssl;
    bool compression;
    bool online; // ends online (else with the warning)
    int warning; // text id of the final warning, -1 for none
};

class XmppLogin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // Process id and counter together give each test its own folder, so settings saved by one
        // are not loaded by another.
        m_folder = std::wstring(temp) + L"zav-xmpp-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                   std::to_wstring(++s_count) + L"\\";
        CreateDirectoryW(m_folder.c_str(), nullptr);
        // The bus comes first, since each service below is built on it.
        m_bus = new Services::CServicesManager();
        // No window runs here to announce this event, so the fixture registers it in its place.
        m_bus->RegisterEvent(GUID_Gui, CZavString(L"Lan changed"));
        m_store = new Services::CSettingsStore(m_bus, CZavString((m_folder + L"settings.zav").c_str()));
        m_net = new Services::CNetworkManager(m_bus);
        // The roster result is reconciled with the contact list before the first presence.
        m_cl = new Services::CContactListData(m_bus);
        m_pm = new CProtocolsManager(m_bus);
        m_rec = new CRecorder(m_bus);
        ASSERT_EQ(5u, m_pm->LoadProtocols()) << "the Jabber plug-in is not in the Protos tree";
        TrustTestCa();
    }
    // The manager goes first, while the recorder, the network and the store it may still use
    // exist; the bus goes last. m_pm may be null here, which delete accepts.
    void TearDown() override
    {
        delete m_pm;
        delete m_rec;
        delete m_cl;
        delete m_net;
        delete m_store;
        m_bus->Shutdown();
        delete m_bus;
    }

    void SetString(unsigned int id, const wchar_t* key, const std::wstring& value)
    {
        CZavString v(value.c_str());
        m_pm->SetAccountString(id, CZavString(key), &v);
    }
    void SetDWord(unsigned int id, const wchar_t* key, unsigned int value)
    {
        m_pm->SetAccountDWord(id, CZavString(key), &value);
    }
    void SetByte(unsigned int id, const wchar_t* key, unsigned char value)
    {
        m_pm->SetAccountByte(id, CZavString(key), &value);
    }

    unsigned int NewAccount(const Login& l, unsigned int port)
    {
        unsigned int id = m_pm->CreateAccount(GUID_ProtoJabber);
        SetString(id, L"Account name", FromUtf8(l.user));
        SetString(id, L"Account server", FromUtf8(l.domain));
        SetString(id, L"Account password", FromUtf8(l.password)); // the old, plain form
        // The connection goes to this address while the stream is addressed to the domain above,
        // so the test domains need no DNS entry.
        SetString(id, L"Manual connection server", l.host);
        SetDWord(id, L"Manual connection port", port);
        SetByte(id, L"SSL", l.ssl ? 1 : 0);
        SetByte(id, L"Compression", l.compression ? 1 : 0);
        return id;
    }

    // Sets the status and waits for the row's end: online, or the warning and offline.
    void Run(const Login& l, unsigned int id)
    {
        // Taken before the status is set, so lines from an earlier run of the same account do not
        // count.
        size_t from = m_rec->Of(id).size();
        m_pm->SetStatus(id, 2);
        if (l.online)
        {
            // A failed ASSERT leaves just this function; the calling test goes on after Run.
            ASSERT_TRUE(m_rec->WaitFor(id, L"status 2", from)) << Dump(id);
        }
        if (l.warning >= 0)
        {
            ASSERT_TRUE(m_rec->WaitFor(id, WarningLine(l.warning), from)) << Dump(id);
            // Both waits search from the same start, so warning and offline may come in either
            // order.
            ASSERT_TRUE(m_rec->WaitFor(id, L"status 0", from)) << Dump(id);
        }
        else
        {
            // Looks at what has arrived by now: a row without a warning must not have produced one
            // on the way to online.
            std::vector<std::wstring> lines = m_rec->Of(id);
            for (size_t i = from; i < lines.size(); ++i)
                EXPECT_NE(0u, lines[i].find(L"warning")) << Dump(id);
        }
    }

    // All lines of the account in order, added to failure messages to show how far the login got.
    std::string Dump(unsigned int id)
    {
        std::string s;
        for (auto& line : m_rec->Of(id))
        {
            CZavString z(line.c_str());
            char* b = z.GetBuffer(65001);
            s += std::string(b) + " | ";
            z.FreeBuffer(b);
        }
        return s;
    }

    // Counts the tests of this process for the folder name.
    static int s_count;
    std::wstring m_folder;
    Services::CServicesManager* m_bus = nullptr;
    Services::CSettingsStore* m_store = nullptr;
    Services::CNetworkManager* m_net = nullptr;
    Services::CContactListData* m_cl = nullptr;
    CProtocolsManager* m_pm = nullptr;
    CRecorder* m_rec = nullptr;
};
int XmppLogin::s_count = 0;

// Declares the variable and leaves the test as skipped when the port is unset, which atoi turns
// into 0. It expands to several statements and GTEST_SKIP returns, so use it directly in a test
// body, not as the body of an if. Inside a loop it skips all remaining rows too.
#define NEED_PORT(var, name)                                                  \
    unsigned int var = static_cast<unsigned int>(atoi(Env(name).c_str()));    \
    if (!var)                                                                 \
        GTEST_SKIP() << name << " is not set: run the tests through scripts/test.sh"

// Rows that should fail have online false and a text id: a wrong password ends in TextAuthFailed,
// and a server offering PLAIN without TLS in TextNeedSecure. The others must reach online without
// a warning.
const Login kRealServers[] = {
    {"ejabberd, DIGEST-MD5 and zlib", "ZAV_XMPP_EJABBERD", L"127.0.0.1", "alice", "zav.test", "alice-pw", false, true,
     true, -1},
    {"ejabberd, DIGEST-MD5 over TLS with zlib", "ZAV_XMPP_EJABBERD_TLS", L"localhost", "carol", "zav.test",
     "carol-pw", true, true, true, -1},
    {"ejabberd, legacy digest login", "ZAV_XMPP_EJABBERD", L"127.0.0.1", "legacy", "legacy.zav.test", "legacy-pw",
     false, false, true, -1},
    {"ejabberd, wrong password", "ZAV_XMPP_EJABBERD", L"127.0.0.1", "dave", "zav.test", "not-the-password", false,
     true, false, TextAuthFailed},
    {"ejabberd, non-ASCII name and password", "ZAV_XMPP_EJABBERD", L"127.0.0.1", "\xd0\xb8\xd0\xb2\xd0\xb0\xd0\xbd",
     "zav.test", "\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c-\xc3\xa9", false, true, true, -1},
    {"prosody, PLAIN over TLS", "ZAV_XMPP_PROSODY_TLS", L"localhost", "erin", "prosody.test", "erin-pw", true, true,
     true, -1},
    {"prosody, PLAIN over plain is refused", "ZAV_XMPP_PROSODY", L"127.0.0.1", "frank", "prosody.test", "frank-pw",
     false, true, false, TextNeedSecure},
};

TEST_F(XmppLogin, RealServersTable)
{
    for (const Login& l : kRealServers)
    {
        SCOPED_TRACE(l.what);
        NEED_PORT(port, l.portVar);
        unsigned int id = NewAccount(l, port);
        Run(l, id);
        m_pm->SetStatus(id, 0);
        // No start index is needed, as each row has a new account. After a failed login the
        // earlier "status 0" already satisfies this.
        EXPECT_TRUE(m_rec->WaitFor(id, L"status 0"));
    }
}

TEST_F(XmppLogin, PlainRunThroughTheLoggingRelay)
{
    NEED_PORT(relay, "ZAV_XMPP_RELAY");
    std::string dir = Env("ZAV_XMPP_PEER_DIR");
    // Compression is off because the relay's log is searched as text, which compressed bytes would
    // not allow.
    Login l = {"ejabberd, DIGEST-MD5 without zlib", "", L"127.0.0.1", "bob", "zav.test", "bob-pw", false, false, true,
               -1};
    unsigned int id = NewAccount(l, relay);
    Run(l, id);
    // The roster request follows the login; what went over the wire never held the password.
    std::string log;
    // Up to 100 tries 50 ms apart, about five seconds. The logs are read afresh each time, since
    // the relay is still writing them.
    for (int i = 0; i < 100; ++i)
    {
        log.clear();
        for (int n = 1; n <= 8; ++n)
            log += ReadFile(dir + "\\relay-" + std::to_string(n) + ".log");
        // The roster request is the last of the pieces checked below, so the earlier ones are in
        // the log by then.
        if (log.find("jabber:iq:roster") != std::string::npos)
            break;
        Sleep(50);
    }
    // Position 0, not merely present: the stream header must be the first thing in the log.
    EXPECT_EQ(0u, log.find("<?xml version='1.0' encoding='UTF-8'?><stream:stream to='zav.test' xmlns='jabber:client' "
                           "xmlns:stream='http://etherx.jabber.org/streams' xml:lang='en' version='1.0'>"));
    EXPECT_NE(std::string::npos, log.find("<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='DIGEST-MD5'></auth>"));
    EXPECT_NE(std::string::npos, log.find("<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><resource>Zav PDA</resource></bind>"));
    EXPECT_NE(std::string::npos, log.find("<query xmlns='jabber:iq:roster'/></iq>"));
    EXPECT_EQ(std::string::npos, log.find("bob-pw"));
    // With the account's switch off, the client must not even ask for compression.
    EXPECT_EQ(std::string::npos, log.find("compress"));
    m_pm->SetStatus(id, 0);
    EXPECT_TRUE(m_rec->WaitFor(id, L"status 0"));
}

// One scenario of the scripted peer. Its name serves as the domain, with ".test" added, and as
// part of the log file's name, so all three must agree.
struct Scripted
{
    const char* scenario;
    bool online;
    int warning;
    const char* logHas;    // the client's bytes must hold this (or null)
    const char* logLacks;  // and must not hold this (or null)
};

// Where online is true and a warning is given, the login succeeds and the connection breaks
// afterwards; where online is false, the login itself must fail. A null logHas leaves the proof to
// the recorded lines.
const Scripted kScripted[] = {
    {"downgrade", false, TextNeedSecure, "</stream:stream>", "<auth"},
    {"rspauth", false, TextServerNotProven, "<abort xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>", "<bind"},
    {"forgedbind", true, -1, "<presence", nullptr},
    {"nomech", false, TextAuthFailed, "jabber:iq:auth", "<bind"},
    {"compressfail", true, -1, "<presence", nullptr},
    {"compressnow", true, -1, "<presence", nullptr},
    {"corruptzlib", true, TextBadData, nullptr, nullptr},
    {"burst", true, -1, "<presence", nullptr},
    {"conflict", true, TextConflict, "</stream:stream>", nullptr},
    {"nul", true, TextBadData, nullptr, nullptr},
    {"hugetoken", true, TextBadData, nullptr, nullptr},
    {"drop", true, TextConnectionLost, "<presence", nullptr},
};

TEST_F(XmppLogin, ScriptedServerTable)
{
    NEED_PORT(port, "ZAV_XMPP_SCRIPTED");
    std::string dir = Env("ZAV_XMPP_PEER_DIR");
    for (const Scripted& s : kScripted)
    {
        SCOPED_TRACE(s.scenario);
        // One port serves all scenarios; what differs between the rows on the client's side is the
        // domain.
        Login l = {s.scenario, "", L"127.0.0.1", "user", std::string(s.scenario) + ".test", "pw", false, true,
                   s.online, s.warning};
        unsigned int id = NewAccount(l, port);
        Run(l, id);
        std::string log;
        for (int i = 0; i < 100; ++i)
        {
            log = ReadFile(dir + "\\scripted-" + s.scenario + ".log");
            // Without a text to wait for, the first reading is enough. The checks below all use
            // this last reading.
            if (!s.logHas || log.find(s.logHas) != std::string::npos)
                break;
            Sleep(50);
        }
        if (s.logHas)
        {
            EXPECT_NE(std::string::npos, log.find(s.logHas)) << log.substr(0, 2000);
        }
        if (s.logLacks)
        {
            EXPECT_EQ(std::string::npos, log.find(s.logLacks)) << log.substr(0, 2000);
        }
        // A password sent as an element's text would stand right before the closing tag, so "pw"
        // followed by "<" would give it away.
        EXPECT_EQ(std::string::npos, log.find("pw<")); // no password in the clear
        m_pm->SetStatus(id, 0);
        // Each row has its own account, removed here so that it cannot reconnect or add events
        // during the next one.
        m_pm->DeleteAccount(id);
    }
}

TEST_F(XmppLogin, ReconnectAfterADroppedConnection)
{
    NEED_PORT(port, "ZAV_XMPP_SCRIPTED");
    Login l = {"drop", "", L"127.0.0.1", "user", "drop.test", "pw", false, true, true, TextConnectionLost};
    unsigned int id = NewAccount(l, port);
    // Returns after the warning and "status 0", so the second Run starts from offline and waits
    // for new lines only.
    Run(l, id);
    // Everything of the first connection is gone: the second login runs from the start.
    Run(l, id);
    std::vector<std::wstring> lines = m_rec->Of(id);
    // Exactly two: one login per Run, and none that the account started by itself up to this
    // point.
    EXPECT_EQ(2, std::count(lines.begin(), lines.end(), std::wstring(L"status 2")));
}

TEST_F(XmppLogin, OfflineAndDestroyReturnAtOnce)
{
    NEED_PORT(port, "ZAV_XMPP_SCRIPTED");
    NEED_PORT(real, "ZAV_XMPP_EJABBERD");
    // Connecting to a peer that never answers, then online with the keep-alive running.
    Login silent = {"silent", "", L"127.0.0.1", "user", "silent.test", "pw", false, true, false, -1};
    unsigned int a = NewAccount(silent, port);
    size_t from = m_rec->Of(a).size();
    m_pm->SetStatus(a, 2);
    // Waits for the connecting state, so that going offline really interrupts a login under way.
    ASSERT_TRUE(m_rec->WaitFor(a, L"status 1", from));
    DWORD t0 = GetTickCount();
    m_pm->SetStatus(a, 0);
    ASSERT_TRUE(m_rec->WaitFor(a, L"status 0", from, 3000));
    // The time includes the wait for "status 0". Unsigned subtraction keeps it right if the tick
    // count wraps.
    EXPECT_LT(GetTickCount() - t0, 2000u);

    Login online = {"online", "", L"127.0.0.1", "alice", "zav.test", "alice-pw", false, true, true, -1};
    unsigned int b = NewAccount(online, real);
    Run(online, b);
    t0 = GetTickCount();
    // Deletes the account while it is still online, so closing the connection falls within the
    // measured time.
    m_pm->DeleteAccount(b);
    EXPECT_LT(GetTickCount() - t0, 2000u);
    m_pm->DeleteAccount(a);
}

TEST_F(XmppLogin, StoredPasswordIsProtectedAndStillLogsIn)
{
    NEED_PORT(port, "ZAV_XMPP_EJABBERD");
    // The password is left empty here and set below, so the login can succeed only with the
    // protected value.
    Login l = {"protected", "", L"127.0.0.1", "alice", "zav.test", "", false, true, true, -1};
    unsigned int id = NewAccount(l, port);
    {
        // The account's own setter, as the options page uses it.
        CXmppAccount writer(XmppKindGeneric, m_bus, id, m_pm->GetListenerId());
        writer.SetPassword(CZavString(L"alice-pw"));
        EXPECT_EQ(std::wstring(L"alice-pw"), Wide(writer.GetPassword()));
        CZavString stored;
        ASSERT_TRUE(m_pm->GetAccountString(id, CZavString(L"Account password"), stored));
        // The stored text must begin with the marker, while GetPassword above returns the plain
        // password.
        EXPECT_EQ(0u, Wide(stored).find(L"dpapi1:"));
    }
    Run(l, id);
    m_pm->SetStatus(id, 0);
    ASSERT_TRUE(m_rec->WaitFor(id, L"status 0"));
    delete m_pm; // saves the accounts
    // Keeps TearDown from deleting the manager twice if an ASSERT below ends the test early.
    m_pm = nullptr;
    // The manager is deleted before this, so that the accounts it writes on the way out reach the
    // file.
    m_store->Save();
    std::string file;
    if (FILE* f = _wfopen((m_folder + L"settings.zav").c_str(), L"rb"))
    {
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
            file.append(chunk, n);
        fclose(f);
    }
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(std::string::npos, file.find("alice-pw"));
    // The same password as UTF-16: eight characters are 16 bytes, and 15 leave off the last zero.
    // The length is given because the text holds zero bytes.
    EXPECT_EQ(std::string::npos, file.find(std::string("a\0l\0i\0c\0e\0-\0p\0w", 15)));
    m_pm = new CProtocolsManager(m_bus);
}
}

namespace
{
// Asks the peer script's second user (slixmpp) to log in with that full JID; true on "ok".
bool SecondUserLogsIn(unsigned int port, const std::string& line)
{
    // Winsock is started and ended within this call; a failed start returns before there is
    // anything to clean up.
    WSADATA data;
    if (WSAStartup(0x0202, &data) != 0)
        return false;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<u_short>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = false;
    // Limits the wait for the answer to 15 seconds; a recv that times out returns -1, which counts
    // as a failed login.
    DWORD timeout = 15000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        send(s, line.c_str(), static_cast<int>(line.size()), 0) == static_cast<int>(line.size()))
    {
        char reply[16] = {};
        // The buffer is zeroed and one byte is kept back, so the reply always ends in a zero.
        ok = recv(s, reply, sizeof reply - 1, 0) >= 2 && std::string(reply).substr(0, 2) == "ok";
    }
    closesocket(s);
    WSACleanup();
    return ok;
}

TEST_F(XmppLogin, SecondLoginWithTheSameResourceEndsInConflict)
{
    NEED_PORT(port, "ZAV_XMPP_EJABBERD");
    NEED_PORT(second, "ZAV_XMPP_SECOND");
    Login l = {"conflict", "", L"127.0.0.1", "carol", "zav.test", "carol-pw", false, true, true, -1};
    unsigned int id = NewAccount(l, port);
    Run(l, id);
    // Counts from after the login, so the conflict has to come from the second user.
    size_t from = m_rec->Of(id).size();
    // The password stands first because the resource contains a space. It is the resource this
    // client binds, and the same full JID is what makes the server end the older session.
    ASSERT_TRUE(SecondUserLogsIn(second, "carol-pw carol@zav.test/Zav PDA\n"));
    EXPECT_TRUE(m_rec->WaitFor(id, WarningLine(TextConflict), from)) << Dump(id);
    EXPECT_TRUE(m_rec->WaitFor(id, L"status 0", from)) << Dump(id);
}
}

namespace
{
TEST_F(XmppLogin, InvisibleForAllLogsInAsInvisible)
{
    NEED_PORT(port, "ZAV_XMPP_EJABBERD");
    // Run is not used, since it sets status 2 and waits for it; the last two fields are therefore
    // not read.
    Login l = {"invisible", "", L"127.0.0.1", "dave", "zav.test", "dave-pw", false, false, false, -1};
    unsigned int id = NewAccount(l, port);
    m_pm->SetStatus(id, 4);
    ASSERT_TRUE(m_rec->WaitFor(id, L"status 1")) << Dump(id);
    // Status 4 was asked for, but the account reports 3, the basic state that 4 maps to; GetStatus
    // must agree with the event.
    ASSERT_TRUE(m_rec->WaitFor(id, L"status 3")) << Dump(id);
    unsigned int status = 0;
    m_pm->GetStatus(id, &status);
    EXPECT_EQ(3u, status);
    m_pm->SetStatus(id, 0);
    EXPECT_TRUE(m_rec->WaitFor(id, L"status 0"));
}
}
