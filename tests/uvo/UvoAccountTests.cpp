// The Uvo account as the program runs it: the protocols manager loads the real plug-in
// from its "Protos" tree, the network manager opens real sockets to the project's OSCAR
// test server on 127.0.0.1, and the contact list receives what the account delivers.
#include <gtest/gtest.h>
#include <algorithm>
#include "UvoTestSupport.h"

namespace
{

struct FrameSeen
{
    std::string dir, leg, user, what; // what: "01,17" for a SNAC, "ch1" for a bare frame
    std::string hex;
    long seq = -1;
    long conn = -1;
};

std::vector<FrameSeen> Frames(COscarControl& control, int id)
{
    std::vector<FrameSeen> out;
    for (const std::string& entry : LogEntries(control, id))
    {
        if (LogField(entry, "ev") != "frame")
            continue;
        FrameSeen f;
        f.dir = LogField(entry, "dir");
        f.leg = LogField(entry, "leg");
        f.user = LogField(entry, "user");
        f.what = LogField(entry, "snac");
        if (f.what.empty())
            f.what = "ch" + LogField(entry, "ch");
        f.hex = LogField(entry, "hex");
        f.seq = strtol(LogField(entry, "seq").c_str(), nullptr, 10);
        f.conn = strtol(LogField(entry, "conn").c_str(), nullptr, 10);
        out.push_back(f);
    }
    return out;
}

// What the client sent, in order.
std::vector<std::string> ClientFrames(COscarControl& control, int id, const char* leg = nullptr)
{
    std::vector<std::string> out;
    for (const FrameSeen& f : Frames(control, id))
        if (f.dir == "in" && (!leg || f.leg == leg))
            out.push_back(f.what);
    return out;
}

std::string Join(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : " ") + p;
    return out;
}

size_t CountOf(const std::vector<std::string>& frames, const std::string& what)
{
    return static_cast<size_t>(std::count(frames.begin(), frames.end(), what));
}

// The account that signs on, with two groups, an alias, list memberships and a privacy item.
std::string Scenario(const std::string& extra = std::string())
{
    return std::string("{\"accounts\": {\"100001\": {\"password_md5\": \"") + kTestDigestHex +
           "\", \"groups\": [{\"name\": \"Friends\", \"id\": 1, \"buddies\": [{\"name\": \"100002\", \"alias\": "
           "\"Bob\", \"id\": 11}, {\"name\": \"200001\", \"id\": 12}]}, {\"name\": \"Work\", \"id\": 2, \"buddies\": "
           "[{\"name\": \"100003\", \"id\": 21}]}], \"visible\": [\"100003\"], \"ignore\": [\"100002\"], "
           "\"privacy\": 1}, \"100002\": {\"password_md5\": \"" +
           kTestDigestHex +
           "\", \"groups\": [{\"name\": \"Mates\", \"id\": 1, \"buddies\": [{\"name\": \"100001\", \"id\": 5}]}]}}, "
           "\"users\": {\"200001\": {\"status\": 0, \"dc_version\": 8}}, \"roster_parts\": 2" +
           (extra.empty() ? "" : ", " + extra) + "}";
}

// The scenario with 100003's list item awaiting authorization.
std::string ScenarioWithCarolAwaitingAuth()
{
    std::string scenario = Scenario();
    const std::string carolItem = "{\"name\": \"100003\", \"id\": 21}";
    scenario.replace(scenario.find(carolItem), carolItem.size(), "{\"name\": \"100003\", \"id\": 21, \"auth\": true}");
    return scenario;
}

typedef void (*SetLimits)(unsigned int, unsigned int, int);

class UvoAccountTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_control.Ok()) << "the OSCAR test server's control socket (ZAV_UVO_CONTROL) is not reachable";
    }

    // A server of its own for the test and the program with these accounts.
    void Begin(const std::string& scenario, const std::vector<std::string>& names, bool keepAlive = true)
    {
        m_loginPort = m_control.Spawn(scenario, &m_server);
        ASSERT_GT(m_loginPort, 0) << scenario;
        std::vector<UvoAccountSpec> specs;
        for (const std::string& n : names)
            specs.push_back(UvoAccountSpec{n, {}});
        m_program->Start(m_loginPort, specs, keepAlive);
        ASSERT_EQ(names.size(), m_program->m_pm->GetAccountCount());
        HMODULE uvo = GetModuleHandleW(L"Uvo.dll");
        ASSERT_TRUE(uvo != nullptr);
        SetLimits limits = reinterpret_cast<SetLimits>(GetProcAddress(uvo, "UvoSetLimits"));
        ASSERT_TRUE(limits != nullptr);
        limits(300, 0, 0);
    }

    void TearDown() override
    {
        delete m_program;
        m_program = nullptr;
        if (m_server > 0)
            m_control.Call("{\"cmd\": \"kill\", \"id\": " + std::to_string(m_server) + "}");
        m_server = 0;
    }

    // A new program and server for the next case of a table.
    void Fresh()
    {
        TearDown();
        m_program = new CUvoProgram();
    }

    unsigned int Account(int index) { return m_program->m_pm ? m_program->AccountId(index) : 0; }

    void Online(int index, unsigned int status = 2)
    {
        ASSERT_TRUE(m_program->m_pm != nullptr) << "the program did not start";
        m_program->m_pm->SetStatus(Account(index), status);
        ASSERT_TRUE(m_program->m_probe->WaitStatus(Account(index), status)) << "account " << index << " not online";
    }

    std::string Command(const std::string& json)
    {
        std::string body = json;
        body.insert(1, "\"id\": " + std::to_string(m_server) + ", ");
        return m_control.Call(body);
    }

    COscarControl m_control;
    CUvoProgram* m_program = new CUvoProgram();
    int m_server = 0;
    int m_loginPort = 0;
};

TEST_F(UvoAccountTest, SignsOnWithTheExactFramesAndKeepsTheServerList)
{
    Begin(Scenario(), {"100001"});
    Online(0);
    unsigned int account = Account(0);
    CProbe& probe = *m_program->m_probe;
    // "Status changed": connecting first, then online.
    std::vector<ProbeEvent> statuses = probe.Named(L"Status changed", account);
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(1u, statuses[0].status);
    EXPECT_EQ(2u, statuses.back().status);

    // The login leg, then the BOS leg up to the requests that follow the rate classes.
    EXPECT_EQ("ch1 17,06 17,02", Join(ClientFrames(m_control, m_server, "login")));
    ASSERT_TRUE(probe.WaitCount(L"Contact added", 0, 3));
    Sleep(300);
    std::vector<std::string> bos = ClientFrames(m_control, m_server, "bos");
    std::vector<std::string> head(bos.begin(), bos.begin() + std::min<size_t>(bos.size(), 11));
    EXPECT_EQ("ch1 01,17 01,06 01,08 01,0E 13,02 13,04 02,02 03,02 04,04 09,02", Join(head)) << Join(bos);
    // Then the capabilities (answering the location rights, and again with the x-status)
    // and the end of the login once the whole roster came: three message parameter
    // blocks, status, client ready, list activation, idle, offline messages.
    std::vector<std::string> tail(bos.begin() + std::min<size_t>(bos.size(), 11), bos.end());
    std::string rest = Join(tail);
    EXPECT_EQ(2u, CountOf(tail, "02,04")) << rest;
    EXPECT_NE(std::string::npos, rest.find("04,02 04,02 04,02 01,1E 01,02")) << rest;
    EXPECT_NE(std::string::npos, rest.find("13,07 01,11 15,02")) << rest;
    EXPECT_EQ(1u, CountOf(bos, "01,02")) << "client ready once";

    // The roster in two parts: both groups with their buddies and the alias.
    std::vector<std::wstring> groups = m_program->GroupNames(account);
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ((std::vector<std::wstring>{L"Friends", L"Work"}), groups);
    unsigned int bob = m_program->FindContact(account, L"100002");
    unsigned int carol = m_program->FindContact(account, L"100003");
    ASSERT_NE(0u, bob);
    ASSERT_NE(0u, carol);
    EXPECT_EQ(L"Bob", m_program->ItemString(bob, L"CL Alias"));
    EXPECT_EQ(L"100003", m_program->ItemString(carol, L"CL Alias"));
    EXPECT_EQ(L"Friends", m_program->ItemString(m_program->m_cl->GetContactGroup(bob), L"Account name"));
    EXPECT_EQ(L"Work", m_program->ItemString(m_program->m_cl->GetContactGroup(carol), L"Account name"));
    // List memberships reach the contacts.
    unsigned char inIgnore = 0, inVisible = 0;
    m_program->m_cl->GetItemByte(bob, CZavString(L"In ignore list"), &inIgnore);
    m_program->m_cl->GetItemByte(carol, CZavString(L"In visible list"), &inVisible);
    EXPECT_EQ(1, inIgnore);
    EXPECT_EQ(1, inVisible);
    // The scripted peer is online: its status reaches the list.
    unsigned int peer = m_program->FindContact(account, L"200001");
    ASSERT_NE(0u, peer);
    EXPECT_TRUE(probe.WaitFor(
        L"Contact status changed", peer, [](const ProbeEvent& e, const void*) { return e.status == 2; }, nullptr, 3000));
}

struct LoginErrorCase
{
    const char* scenario;
    const wchar_t* warning;
    bool reconnects;
};

TEST_F(UvoAccountTest, LoginErrorsWarnAndReconnectOnlyWhenTheServerAsks)
{
    const LoginErrorCase cases[] = {
        {"\"login_error\": {\"code\": 5, \"times\": 1}", L"Mismatch UIN or password, re-enter", false},
        {"\"login_error\": {\"code\": 24, \"times\": 1}",
         L"Rate limit exceeded (reservation). Please try to reconnect in a few minutes", true},
        {"\"login_close\": {\"error\": 29, \"times\": 1}", nullptr, true},
        {"\"login_close\": {\"error\": 5, \"times\": 1}", nullptr, false},
    };
    for (const LoginErrorCase& c : cases)
    {
        SCOPED_TRACE(c.scenario);
        Fresh();
        Begin(Scenario(c.scenario), {"100001"});
        unsigned int account = Account(0);
        m_program->m_pm->SetStatus(account, 2);
        ASSERT_TRUE(m_program->m_probe->WaitCount(L"Warning", account, 1));
        std::vector<ProbeEvent> warnings = m_program->m_probe->Named(L"Warning", account);
        if (c.warning)
            EXPECT_EQ(std::wstring(c.warning), warnings[0].text);
        else
            EXPECT_FALSE(warnings[0].text.empty());
        ASSERT_TRUE(m_program->m_probe->WaitStatus(account, 0));
        // The second attempt is let through by the server.
        bool online = m_program->m_probe->WaitStatus(account, 2, c.reconnects ? 5000 : 1500);
        EXPECT_EQ(c.reconnects, online);
        EXPECT_EQ(1u, m_program->m_probe->Named(L"Warning", account).size());
    }
}

TEST_F(UvoAccountTest, OwnInfoBeforeTheEndOfTheRosterStillCompletesTheLogin)
{
    Begin(Scenario("\"own_info\": \"before_roster\""), {"100001"});
    Online(0);
    // Online came before the roster; the login must still finish with client ready.
    DWORD start = GetTickCount();
    std::vector<std::string> bos;
    do
    {
        bos = ClientFrames(m_control, m_server, "bos");
        if (CountOf(bos, "01,02"))
            break;
        Sleep(50);
    } while (GetTickCount() - start < 3000);
    EXPECT_EQ(1u, CountOf(bos, "01,02")) << Join(bos);
    EXPECT_EQ(1u, CountOf(bos, "13,07")) << Join(bos);
}

TEST_F(UvoAccountTest, BosServerThatClosesBeforeItsHelloIsALostConnection)
{
    Begin(Scenario("\"bos_close_before_hello\": 1"), {"100001"});
    unsigned int account = Account(0);
    m_program->m_pm->SetStatus(account, 2);
    ASSERT_TRUE(m_program->m_probe->WaitStatus(account, 0)) << "left connecting";
    EXPECT_TRUE(m_program->m_probe->WaitStatus(account, 2, 6000)) << "no reconnection";
}

TEST_F(UvoAccountTest, FramesCutAndMergedReassemble)
{
    const char* const cases[] = {"\"split\": {\"every\": 1}, \"split_delay_ms\": 0", "\"split\": {\"every\": 5}",
                                 "\"split\": {\"every\": 17}", "\"merge\": true"};
    for (const char* c : cases)
    {
        SCOPED_TRACE(c);
        Fresh();
        Begin(Scenario(c), {"100001"});
        Online(0);
        ASSERT_TRUE(m_program->m_probe->WaitCount(L"Contact added", 0, 3));
        EXPECT_NE(0u, m_program->FindContact(Account(0), L"100003"));
    }
}

TEST_F(UvoAccountTest, ServerRestartBringsTheAccountBackByItself)
{
    Begin(Scenario(), {"100001"});
    Online(0);
    m_program->m_probe->Clear();
    Command("{\"cmd\": \"restart\", \"down_ms\": 300}");
    ASSERT_TRUE(m_program->m_probe->WaitStatus(Account(0), 0));
    EXPECT_TRUE(m_program->m_probe->WaitStatus(Account(0), 2, 8000));
}

TEST_F(UvoAccountTest, KeepAliveOffLeavesADroppedAccountOffline)
{
    Begin(Scenario(), {"100001"}, false);
    Online(0);
    m_program->m_probe->Clear();
    Command("{\"cmd\": \"restart\", \"down_ms\": 100}");
    ASSERT_TRUE(m_program->m_probe->WaitStatus(Account(0), 0));
    EXPECT_FALSE(m_program->m_probe->WaitStatus(Account(0), 1, 1500));
}

} // namespace

namespace
{

// Two accounts of this client with each other in their lists, and scripted peers whose
// capabilities decide how a message goes out.
const char kUtf8Relay[] = "\"caps\": [\"094613494C7F11D18222444553540000\", \"0946134E4C7F11D18222444553540000\", "
                          "\"563FC8090B6F41BD9F79422609DFA2F3\"]";
const char kRelayOnly[] = "\"caps\": [\"094613494C7F11D18222444553540000\"]";

std::string PairScenario(const std::string& extra = std::string())
{
    std::string hex = kTestDigestHex;
    return "{\"accounts\": {\"100001\": {\"password_md5\": \"" + hex +
           "\", \"groups\": [{\"name\": \"Friends\", \"id\": 1, \"buddies\": [{\"name\": \"100002\", \"id\": 11}, "
           "{\"name\": \"200001\", \"id\": 12}, {\"name\": \"200002\", \"id\": 13}, {\"name\": \"200003\", \"id\": "
           "14}, {\"name\": \"100009\", \"id\": 15}, {\"name\": \"Aim Pal\", \"id\": 16}]}]}, \"100002\": "
           "{\"password_md5\": \"" +
           hex +
           "\", \"groups\": [{\"name\": \"Mates\", \"id\": 1, \"buddies\": [{\"name\": \"100001\", \"id\": 5}]}]}}, "
           "\"users\": {\"200001\": {\"status\": 0, \"dc_version\": 8, " +
           kUtf8Relay + "}, \"200002\": {\"status\": 0, \"dc_version\": 8, " + kRelayOnly +
           "}, \"200003\": {\"status\": 0, \"dc_version\": 7, " + kUtf8Relay + "}, \"aimpal\": {\"status\": 0, " +
           kUtf8Relay + "}}" + (extra.empty() ? "" : ", " + extra) + "}";
}

struct MessageEvent
{
    long channel;
    std::string to, text;
};

// The server's record of the messages it relayed.
std::vector<MessageEvent> RelayedMessages(COscarControl& control, int id)
{
    std::vector<MessageEvent> out;
    for (const std::string& entry : LogEntries(control, id))
    {
        if (LogField(entry, "ev") != "message")
            continue;
        out.push_back(MessageEvent{strtol(LogField(entry, "channel").c_str(), nullptr, 10), LogField(entry, "to"),
                                   LogField(entry, "text")});
    }
    return out;
}

// json.dumps writes non-ASCII as \uXXXX.
std::string JsonEscaped(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
    {
        if (c < 128)
            out += static_cast<char>(c);
        else
        {
            char u[8];
            snprintf(u, sizeof u, "\\u%04x", static_cast<unsigned int>(c));
            out += u;
        }
    }
    return out;
}

class UvoPairTest : public UvoAccountTest
{
protected:
    void BothOnline(const std::string& extra = std::string())
    {
        Begin(PairScenario(extra), {"100001", "100002"});
        Online(0);
        Online(1);
        m_a = Account(0);
        m_b = Account(1);
        m_bAtA = m_program->FindContact(m_a, L"100002");
        m_aAtB = m_program->FindContact(m_b, L"100001");
        ASSERT_NE(0u, m_bAtA);
        ASSERT_NE(0u, m_aAtB);
        // Each sees the other online.
        auto online = [](const ProbeEvent& e, const void*) { return e.status >= 2; };
        ASSERT_TRUE(m_program->m_probe->WaitFor(L"Contact status changed", m_bAtA, online, nullptr, 5000));
        ASSERT_TRUE(m_program->m_probe->WaitFor(L"Contact status changed", m_aAtB, online, nullptr, 5000));
    }

    void Send(unsigned int account, unsigned int contact, const std::wstring& text, unsigned int id)
    {
        CMessageRecord m;
        m.m_nContact = contact;
        m.m_nMessageId = id;
        m.m_sText = CZavString(text.c_str());
        m_program->m_pm->SendMessage(account, &m, false);
    }

    unsigned int m_a = 0, m_b = 0, m_bAtA = 0, m_aAtB = 0;
};

struct SendCase
{
    const wchar_t* contact;
    long channel;
    const wchar_t* text;
    bool acked;
};

TEST_F(UvoPairTest, SendingChoosesChannelAndEncodingByThePeersCapabilities)
{
    BothOnline();
    const SendCase cases[] = {
        {L"100002", 2, L"\x041F\x0440\x0438\x0432\x0435\x0442 \x2603 utf-8", true}, // this client: channel 2, UTF-8
        {L"200001", 2, L"\x041F\x0440\x0438\x0432\x0435\x0442 \x2603", true},       // UTF-8 and relay, version 8
        {L"200002", 2, L"\x041F\x0440\x0438\x0432\x0435\x0442 cp1251", true},       // relay only: CP1251
        {L"200003", 1, L"\x041F\x0440\x0438\x0432\x0435\x0442 \x2603 ucs2", false}, // version 7: channel 1
        {L"Aim Pal", 1, L"AIM \x2603", false},                                      // AIM name: UCS-2
        {L"100009", 1, L"offline contact", false},                                  // offline: 8-bit
    };
    unsigned int id = 500;
    for (const SendCase& c : cases)
    {
        SCOPED_TRACE(Narrow(std::wstring(c.contact)));
        unsigned int contact = m_program->FindContact(m_a, c.contact);
        ASSERT_NE(0u, contact);
        ++id;
        Send(m_a, contact, c.text, id);
        std::vector<MessageEvent> relayed;
        DWORD start = GetTickCount();
        do
        {
            relayed = RelayedMessages(m_control, m_server);
            if (!relayed.empty() && relayed.back().text == JsonEscaped(c.text))
                break;
            Sleep(30);
        } while (GetTickCount() - start < 3000);
        ASSERT_FALSE(relayed.empty());
        EXPECT_EQ(c.channel, relayed.back().channel);
        EXPECT_EQ(JsonEscaped(c.text), relayed.back().text);
        struct Want
        {
            unsigned int id;
        } want{id};
        bool acked = m_program->m_probe->WaitFor(
            L"Message ack received", contact,
            [](const ProbeEvent& e, const void* w) { return e.arg2 == static_cast<const Want*>(w)->id; }, &want,
            c.acked ? 3000 : 300);
        EXPECT_EQ(c.acked, acked);
    }
    // The other account got its message with the text intact.
    std::vector<ProbeEvent> got = m_program->m_probe->Named(L"Message received", m_aAtB);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(std::wstring(cases[0].text), got[0].text);
    EXPECT_EQ(0u, got[0].kind);
}

struct IncomingCase
{
    int channel;
    const char* charset;
    const wchar_t* text;
};

TEST_F(UvoPairTest, ReceivesChannelOneTwoAndFourInTheirEncodings)
{
    BothOnline();
    const IncomingCase cases[] = {
        {1, "ucs2", L"\x0434\x0430 ucs2 \x2603"}, {1, "ascii", L"plain ascii"}, {2, "utf8", L"utf8 \x0436\x2603"},
        {2, "cp1251", L"\x0436\x0443\x043A cp1251"}, {4, "cp1251", L"\x0442\x0438\x043F 4"}};
    unsigned int peer = m_program->FindContact(m_a, L"200001");
    size_t seen = 0;
    for (const IncomingCase& c : cases)
    {
        SCOPED_TRACE(c.channel);
        std::string reply = Command("{\"cmd\": \"message\", \"from\": \"200001\", \"to\": \"100001\", \"channel\": " +
                                    std::to_string(c.channel) + ", \"charset\": \"" + c.charset + "\", \"text\": \"" +
                                    JsonEscaped(c.text) + "\", \"seq\": " + std::to_string(70 + seen) + "}");
        ASSERT_NE(std::string::npos, reply.find("\"ok\": true")) << reply;
        ASSERT_TRUE(m_program->m_probe->WaitCount(L"Message received", peer, ++seen, 3000));
        EXPECT_EQ(std::wstring(c.text), m_program->m_probe->Named(L"Message received", peer).back().text);
    }
    // Only the channel-2 messages were acknowledged, each with its own sequence.
    std::vector<FrameSeen> frames = Frames(m_control, m_server);
    std::vector<std::string> acks;
    for (const FrameSeen& f : frames)
        if (f.dir == "in" && f.what == "04,0B" && f.user == "100001")
            acks.push_back(f.hex);
    ASSERT_EQ(2u, acks.size());
    // The channel-2 messages were the third and fourth (sequences 72 and 73); an ack
    // carries its message's sequence in both of its sequence fields.
    auto count = [](const std::string& hex, const std::string& what) {
        size_t n = 0;
        for (size_t at = hex.find(what); at != std::string::npos; at = hex.find(what, at + 4))
            n += at % 2 == 0;
        return n;
    };
    EXPECT_GE(count(acks[0].substr(32), "0048"), 2u) << acks[0];
    EXPECT_GE(count(acks[1].substr(32), "0049"), 2u) << acks[1];
}

TEST_F(UvoPairTest, TypingGoesBothWaysWithTheWireAndBusValues)
{
    BothOnline();
    // Outgoing: begun goes out as 2 and reaches the other account as 0 (typing).
    m_program->m_pm->TypingNotification(m_a, m_bAtA, 1);
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Typing notification", m_aAtB, 1, 3000));
    EXPECT_EQ(0u, m_program->m_probe->Named(L"Typing notification", m_aAtB)[0].arg2);
    std::string wire;
    for (const FrameSeen& f : Frames(m_control, m_server))
        if (f.dir == "in" && f.what == "04,14" && f.user == "100001")
            wire = f.hex.substr(f.hex.size() - 4);
    EXPECT_EQ("0002", wire);
    // A "finished" right after is held back (within 3 seconds of the last one).
    m_program->m_pm->TypingNotification(m_a, m_bAtA, 0);
    Sleep(400);
    EXPECT_EQ(1u, m_program->m_probe->Named(L"Typing notification", m_aAtB).size());
    // Incoming, by wire value: 2 begun -> 0, 0 finished -> 1.
    unsigned int peer = m_program->FindContact(m_a, L"200001");
    const struct
    {
        int wire;
        unsigned int bus;
    } cases[] = {{2, 0}, {0, 1}};
    size_t n = 0;
    for (const auto& c : cases)
    {
        Command("{\"cmd\": \"typing\", \"from\": \"200001\", \"to\": \"100001\", \"type\": " + std::to_string(c.wire) +
                "}");
        ASSERT_TRUE(m_program->m_probe->WaitCount(L"Typing notification", peer, ++n, 3000)) << c.wire;
        EXPECT_EQ(c.bus, m_program->m_probe->Named(L"Typing notification", peer).back().arg2) << c.wire;
    }
}

TEST_F(UvoPairTest, EachSeesTheOthersStatusChange)
{
    BothOnline();
    // Invisible shows as offline to a watcher outside the visible list.
    const struct
    {
        unsigned int status;
        unsigned int seen;
    } cases[] = {{11, 11}, {12, 12}, {13, 13}, {14, 14}, {5, 5}, {10, 10}, {2, 2}, {3, 0}, {2, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.status);
        m_program->m_probe->Clear();
        m_program->m_pm->SetStatus(m_a, c.status);
        ASSERT_TRUE(m_program->m_probe->WaitStatus(m_a, c.status, 3000));
        struct W
        {
            unsigned int s;
        } w{c.seen};
        EXPECT_TRUE(m_program->m_probe->WaitFor(
            L"Contact status changed", m_aAtB,
            [](const ProbeEvent& e, const void* p) { return e.status == static_cast<const W*>(p)->s; }, &w, 3000));
    }
    // The privacy mode followed the status onto the server: Invisible made it 3.
    m_program->m_pm->SetStatus(m_a, 3);
    ASSERT_TRUE(m_program->m_probe->WaitStatus(m_a, 3, 3000));
    Sleep(300);
    std::string state = Command("{\"cmd\": \"state\"}");
    size_t at = state.find("\"100001\": {\"status\"");
    ASSERT_NE(std::string::npos, at) << state;
    EXPECT_EQ(3, JsonNumber(state.substr(at), "privacy")) << state.substr(at, 200);
}

} // namespace

namespace
{

std::string OfflineScenario()
{
    return PairScenario().insert(PairScenario().find("\"groups\""),
                                 "\"offline\": [{\"from\": \"100002\", \"text\": \"first\", \"time\": 1700000000}, "
                                 "{\"from\": \"300001\", \"text\": \"buy now\", \"time\": 1700000030}, "
                                 "{\"from\": \"100002\", \"text\": \"second\", \"time\": 1700000060}, "
                                 "{\"from\": \"100002\", \"text\": \"third\", \"time\": 1700000090}], ");
}

long StoredOffline(COscarControl& control, int id)
{
    std::string state = control.Call("{\"cmd\": \"state\", \"id\": " + std::to_string(id) + "}");
    size_t at = state.find("\"100001\": {\"status\"");
    if (at == std::string::npos)
        return -1;
    size_t list = state.find("\"offline\": [", at);
    if (list == std::string::npos)
        return -1;
    size_t end = state.find(']', list);
    std::string items = state.substr(list, end - list);
    long n = 0;
    for (size_t p = items.find("\"text\""); p != std::string::npos; p = items.find("\"text\"", p + 1))
        ++n;
    return n;
}

TEST_F(UvoPairTest, OfflineMessagesArriveInOrderOnceAndAreDeletedAfter)
{
    Begin(OfflineScenario(), {"100001"});
    Online(0);
    unsigned int a = Account(0);
    unsigned int b = m_program->FindContact(a, L"100002");
    ASSERT_NE(0u, b);
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Message received", b, 3, 5000));
    Sleep(300);
    std::vector<ProbeEvent> got = m_program->m_probe->Named(L"Message received", b);
    ASSERT_EQ(3u, got.size());
    const wchar_t* const want[] = {L"first", L"second", L"third"};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(std::wstring(want[i]), got[i].text);
        EXPECT_EQ(static_cast<unsigned int>(CMessageRecord::KIND_OFFLINE), got[i].kind);
    }
    // The stranger's message took the not-in-list road: asked about, refused, no contact made.
    EXPECT_EQ(1u, m_program->m_probe->Named(L"Message from NIL received").size());
    EXPECT_EQ(0u, m_program->FindContact(a, L"300001"));
    // Deleted on the server once, after they were handed over.
    EXPECT_EQ(0, StoredOffline(m_control, m_server));
    std::vector<std::string> sent = ClientFrames(m_control, m_server, "bos");
    EXPECT_EQ(2u, CountOf(sent, "15,02")) << "the request and the delete";
}

TEST_F(UvoAccountTest, OfflineMessagesStayOnTheServerWhenNothingTookThem)
{
    delete m_program;
    m_program = new CUvoProgram(false); // no contact-list service
    Begin(OfflineScenario(), {"100001"});
    Online(0);
    Sleep(800);
    EXPECT_EQ(4, StoredOffline(m_control, m_server));
}

TEST_F(UvoPairTest, SendersOutsideTheListAreCapped)
{
    BothOnline();
    SetLimits limits = reinterpret_cast<SetLimits>(GetProcAddress(GetModuleHandleW(L"Uvo.dll"), "UvoSetLimits"));
    limits(0, 0, 3);
    const int kSenders = 6;
    for (int i = 0; i < kSenders; ++i)
    {
        std::string from = std::to_string(400001 + i);
        Command("{\"cmd\": \"message\", \"from\": \"" + from +
                "\", \"to\": \"100001\", \"channel\": 1, \"charset\": \"ascii\", \"text\": \"spam " + from + "\"}");
        ASSERT_TRUE(m_program->m_probe->WaitCount(L"Message from NIL received", 0, static_cast<size_t>(i + 1), 3000));
    }
    std::vector<ProbeEvent> asked = m_program->m_probe->Named(L"Message from NIL received");
    ASSERT_EQ(static_cast<size_t>(kSenders), asked.size());
    // The oldest records went with their not-in-list contacts; the newest three stay.
    for (int i = 0; i < kSenders; ++i)
        EXPECT_EQ(i >= kSenders - 3, m_program->m_cl->IsNotInListContact(asked[i].arg1)) << i;
    limits(0, 0, 200);
}

TEST_F(UvoPairTest, DetailsInSeveralPartsGiveOneEventAndTheirKeys)
{
    std::string scenario = PairScenario();
    scenario.insert(scenario.find("\"dc_version\": 8, " + std::string(kUtf8Relay)),
                    "\"details\": {\"nick\": \"Peer\", \"first\": \"Pat\", \"last\": \"Ward\", \"email\": "
                    "\"pat@example.org\", \"city\": \"Tver\", \"age\": 33, \"about\": \"hello there\"}, ");
    scenario.insert(scenario.find("\"groups\""), "\"details\": {\"nick\": \"Me\", \"first\": \"Ann\"}, ");
    Begin(scenario, {"100001"});
    Online(0);
    unsigned int a = Account(0);
    unsigned int peer = m_program->FindContact(a, L"200001");
    ASSERT_NE(0u, peer);
    m_program->m_pm->GetContactDetailsDlgInfo(a, peer, nullptr);
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Contact details received", a, 1, 3000));
    Sleep(300);
    std::vector<ProbeEvent> events = m_program->m_probe->Named(L"Contact details received", a);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(peer, events[0].arg2);
    const struct
    {
        const wchar_t* key;
        const wchar_t* value;
    } keys[] = {{L"Uvo: nick name", L"Peer"}, {L"Uvo: first name", L"Pat"},     {L"Uvo: last name", L"Ward"},
                {L"Uvo: e-mail", L"pat@example.org"}, {L"Uvo: home city", L"Tver"}, {L"Uvo: about", L"hello there"}};
    for (const auto& k : keys)
        EXPECT_EQ(std::wstring(k.value), m_program->ItemString(peer, k.key)) << Narrow(std::wstring(k.key));
    unsigned short age = 0;
    m_program->m_cl->GetItemWord(peer, CZavString(L"Uvo: age"), &age);
    EXPECT_EQ(33, age);
    // Named by its number so far: it takes the nick, here and on the server.
    EXPECT_EQ(L"Peer", m_program->ItemString(peer, L"CL Alias"));
    bool renamed = false;
    for (const FrameSeen& f : Frames(m_control, m_server))
        renamed = renamed || (f.dir == "in" && f.what == "13,09" && f.hex.find("01310004" "50656572") != std::string::npos);
    EXPECT_TRUE(renamed) << "the server item did not get the alias";

    // The account's own details go to the account, with their own event.
    m_program->m_pm->GetAccountDetailsDlgInfo(a, nullptr);
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Details received", a, 1, 3000));
    CZavString nick;
    EXPECT_TRUE(m_program->m_pm->GetAccountString(a, CZavString(L"Uvo: nick name"), nick));
    EXPECT_EQ("Me", Narrow(nick));
    EXPECT_EQ(1u, m_program->m_probe->Named(L"Contact details received", a).size());
}

TEST_F(UvoPairTest, SearchResultsArriveAndTheLastEndsTheSearch)
{
    BothOnline();
    // By details with nothing filled in: the server answers everybody with a number.
    EXPECT_EQ(0u, m_program->m_pm->Search(m_a, 2));
    ASSERT_TRUE(m_program->m_probe->WaitFor(
        L"Search result", m_a, [](const ProbeEvent& e, const void*) { return !e.hasArg2; }, nullptr, 3000));
    std::vector<ProbeEvent> results = m_program->m_probe->Named(L"Search result", m_a);
    std::vector<std::wstring> uins;
    for (const ProbeEvent& e : results)
        if (e.hasArg2)
        {
            uins.push_back(e.text);
            EXPECT_NE(0u, e.arg2) << Narrow(e.text); // the contact the dialog adds from
        }
    EXPECT_EQ((std::vector<std::wstring>{L"100001", L"100002", L"200001", L"200002", L"200003"}), uins);
    EXPECT_FALSE(results.back().hasArg2);
    // A search by number 0 sends nothing.
    size_t before = CountOf(ClientFrames(m_control, m_server, "bos"), "15,02");
    EXPECT_EQ(0u, m_program->m_pm->Search(m_a, 0));
    Sleep(300);
    EXPECT_EQ(before, CountOf(ClientFrames(m_control, m_server, "bos"), "15,02"));
}

} // namespace

namespace
{

// The value of one property of the first account record in "Accounts data".
std::vector<unsigned char> SavedProperty(CUvoProgram& program, const std::string& key)
{
    std::vector<unsigned char> blob(1 << 16);
    unsigned int size = static_cast<unsigned int>(blob.size());
    if (!program.m_store->GetBlob(GUID_ProtocolsManager, CZavString(L"Accounts data"), blob.data(), &size))
        return {};
    blob.resize(size);
    auto u32 = [&](size_t at) {
        return blob[at] | (blob[at + 1] << 8) | (blob[at + 2] << 16) | (static_cast<unsigned int>(blob[at + 3]) << 24);
    };
    size_t at = 1 + blob[0];
    size_t end = at + 4 + u32(at);
    for (at += 4; at < end && at < blob.size();)
    {
        std::string name(blob.begin() + at + 1, blob.begin() + at + 1 + blob[at]);
        size_t data = at + 1 + blob[at] + 4;
        unsigned int n = u32(at + 1 + blob[at]);
        if (name == key)
            return std::vector<unsigned char>(blob.begin() + data, blob.begin() + data + n);
        at = data + n;
    }
    return {};
}

TEST_F(UvoAccountTest, DestroyWritesTheListCacheAndAProtectedPassword)
{
    Begin(Scenario(), {"100001"});
    Online(0);
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Contact added", 0, 3));
    m_program->Stop();

    std::vector<unsigned char> password = SavedProperty(*m_program, "Account password");
    ASSERT_GT(password.size(), 16u);
    EXPECT_EQ(password.end(), std::search(password.begin(), password.end(), kTestDigest, kTestDigest + 16));

    // "CL data": format byte, count, then each item as the roster had it.
    std::vector<unsigned char> cache = SavedProperty(*m_program, "CL data");
    ASSERT_GE(cache.size(), 3u);
    EXPECT_EQ(0, cache[0]);
    size_t count = (cache[1] << 8) | cache[2];
    std::vector<std::string> names;
    size_t at = 3;
    bool aliasKept = false;
    for (size_t i = 0; i < count; ++i)
    {
        ASSERT_LE(at + 10, cache.size());
        size_t n = (cache[at] << 8) | cache[at + 1];
        std::string name(cache.begin() + at + 2, cache.begin() + at + 2 + n);
        size_t t = (cache[at + 8 + n] << 8) | cache[at + 9 + n];
        std::string tlvs(cache.begin() + at + 10 + n, cache.begin() + at + 10 + n + t);
        if (name == "100002")
            aliasKept = aliasKept || tlvs.find(std::string("\x01\x31\x00\x03" "Bob", 7)) != std::string::npos;
        names.push_back(name);
        at += 10 + n + t;
    }
    EXPECT_EQ(cache.size(), at) << "nothing after the last item";
    for (const char* want : {"Friends", "Work", "100002", "100003", "200001"})
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), want)) << want;
    EXPECT_TRUE(aliasKept);
}

} // namespace

#include "PopupMenuModel.h"

namespace
{

std::vector<unsigned char> Utf8Bytes(const char* text)
{
    return std::vector<unsigned char>(text, text + strlen(text));
}

TEST_F(UvoPairTest, XStatusTextsAreAskedForAndAnswered)
{
    m_loginPort = m_control.Spawn(PairScenario(), &m_server);
    ASSERT_GT(m_loginPort, 0);
    // The first account has x-status 5 with its texts under the keys settings use.
    UvoAccountSpec a{"100001",
                     {{"X status", {5}}, {"4X status nameX status desc", Utf8Bytes("Beer time")}, {"4", Utf8Bytes("cheers")}}};
    m_program->Start(m_loginPort, {a, UvoAccountSpec{"100002", {}}});
    Online(0);
    Online(1);
    unsigned int b = Account(1);
    unsigned int aAtB = m_program->FindContact(b, L"100001");
    ASSERT_NE(0u, aAtB);
    // The menu offers the request once the other account's x-status capability is known.
    CPopupMenuItem* item = nullptr;
    CPopupMenu menu;
    DWORD start = GetTickCount();
    do
    {
        menu = CPopupMenu();
        m_program->m_pm->InitMessageWindowMenu(b, aAtB, &menu);
        item = menu.m_items.GetCount() ? &menu.m_items[0] : nullptr;
        if (!item)
            Sleep(50);
    } while (!item && GetTickCount() - start < 3000);
    ASSERT_TRUE(item != nullptr) << "no \"Request x-status\" item";
    EXPECT_EQ("Request x-status", Narrow(item->m_sText));
    item->m_pCallback(aAtB, item->m_pContext);
    ASSERT_TRUE(m_program->m_probe->WaitFor(
        L"Message received", aAtB,
        [](const ProbeEvent& e, const void*) { return e.kind == CMessageRecord::KIND_XSTATUS; }, nullptr, 3000));
    std::wstring texts;
    for (const ProbeEvent& e : m_program->m_probe->Named(L"Message received", aAtB))
        texts += e.kind == CMessageRecord::KIND_XSTATUS ? e.text : std::wstring();
    EXPECT_EQ(L"Beer time|cheers", texts);
    // No menu item for a contact without an x-status.
    CPopupMenu none;
    m_program->m_pm->InitMessageWindowMenu(Account(0), m_program->FindContact(Account(0), L"100002"), &none);
    EXPECT_EQ(0, none.m_items.GetCount());
}

} // namespace

namespace
{

TEST_F(UvoPairTest, NamesWithCapitalsAndSpacesMatchTheServersSpelling)
{
    BothOnline();
    unsigned int pal = m_program->FindContact(m_a, L"Aim Pal");
    ASSERT_NE(0u, pal);
    // The server names it "aimpal" in presence and messages.
    EXPECT_TRUE(m_program->m_probe->WaitFor(
        L"Contact status changed", pal, [](const ProbeEvent& e, const void*) { return e.status == 2; }, nullptr, 3000));
    Command("{\"cmd\": \"message\", \"from\": \"aimpal\", \"to\": \"100001\", \"channel\": 1, \"charset\": "
            "\"ucs2\", \"text\": \"hi from aim\"}");
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Message received", pal, 1, 3000));
    EXPECT_EQ(L"hi from aim", m_program->m_probe->Named(L"Message received", pal)[0].text);
    EXPECT_TRUE(m_program->m_probe->Named(L"Message from NIL received").empty());
}

TEST_F(UvoPairTest, KeepAliveAndMessagesShareOneSequence)
{
    BothOnline();
    SetLimits limits = reinterpret_cast<SetLimits>(GetProcAddress(GetModuleHandleW(L"Uvo.dll"), "UvoSetLimits"));
    // A fresh sign-on with a keep-alive every 20 ms, then messages sent meanwhile.
    limits(0, 20, 0);
    m_program->m_pm->SetStatus(m_a, 0);
    ASSERT_TRUE(m_program->m_probe->WaitStatus(m_a, 0, 3000));
    m_program->m_probe->Clear();
    Online(0);
    for (int i = 0; i < 40; ++i)
        Send(m_a, m_bAtA, L"burst " + std::to_wstring(i), 900 + i);
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Message received", m_aAtB, 40, 5000));
    Sleep(200);
    limits(0, 120000, 0);
    // On the last BOS connection of the account every frame took the next number.
    std::vector<FrameSeen> frames = Frames(m_control, m_server);
    long conn = -1;
    for (const FrameSeen& f : frames)
        if (f.dir == "in" && f.leg == "bos" && f.user == "100001")
            conn = f.conn;
    std::vector<long> seqs;
    size_t keepAlives = 0;
    for (const FrameSeen& f : frames)
        if (f.dir == "in" && f.conn == conn)
        {
            seqs.push_back(f.seq);
            keepAlives += f.what == "ch5";
        }
    EXPECT_GT(keepAlives, 0u);
    ASSERT_GT(seqs.size(), 40u);
    for (size_t i = 1; i < seqs.size(); ++i)
        EXPECT_EQ((seqs[i - 1] + 1) % 0x8001, seqs[i]) << "frame " << i;
}

} // namespace

namespace
{

TEST_F(UvoAccountTest, StatusListAndButtonsAreThereFromCreation)
{
    Begin(Scenario(), {"100001"});
    unsigned int account = Account(0);
    // Captions in code order, the online image first from Invisible on (except Invisible for All).
    const char* const captions[15] = {"Offline", "Connection", "Online", "Invisible", "Invisible for all",
                                      "Free for chat", "Evil", "Depression", "@ Home", "@ Work",
                                      "Lunch", "Away", "Not available", "Occupied", "Do not disturb"};
    for (unsigned int code = 0; code < 15; ++code)
    {
        CStatusInfo info;
        m_program->m_pm->GetStatusInfo(account, code, &info);
        EXPECT_EQ(code, info.m_nStatus);
        EXPECT_EQ(captions[code], Narrow(info.m_sText)) << code;
        EXPECT_EQ(code == 3 || code >= 5 ? 2 : 1, info.m_images.GetCount()) << code;
    }
    // Status, x-status and privacy buttons, after the three are removed.
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Add status button", account, 3, 3000));
    EXPECT_EQ(3u, m_program->m_probe->Named(L"Remove status button", account).size());
}

TEST_F(UvoPairTest, InvisibleForAllHidesFromEverybodyAndIsWrittenToTheServer)
{
    BothOnline();
    m_program->m_probe->Clear();
    m_program->m_pm->SetStatus(m_a, 4);
    ASSERT_TRUE(m_program->m_probe->WaitStatus(m_a, 4, 3000));
    EXPECT_TRUE(m_program->m_probe->WaitFor(
        L"Contact status changed", m_aAtB, [](const ProbeEvent& e, const void*) { return e.status == 0; }, nullptr,
        3000));
    Sleep(200);
    std::string state = Command("{\"cmd\": \"state\"}");
    size_t at = state.find("\"100001\": {\"status\"");
    ASSERT_NE(std::string::npos, at);
    EXPECT_EQ(2, JsonNumber(state.substr(at), "privacy"));
    // The server's confirmation (Invisible) does not move the account off Invisible for All.
    Sleep(300);
    EXPECT_EQ(4u, m_program->m_probe->Named(L"Status changed", m_a).back().status);
    unsigned int status = 0;
    m_program->m_pm->GetStatus(m_a, &status);
    EXPECT_EQ(4u, status);
}

} // namespace

namespace
{

TEST_F(UvoAccountTest, ServerCloseAndPauseWhileOnline)
{
    const struct
    {
        const char* command;
        const wchar_t* warning;
        bool reconnects;
    } cases[] = {
        {"{\"cmd\": \"close\", \"user\": \"100001\", \"reason\": 1}", L"Your account used on another computer", false},
        {"{\"cmd\": \"close\", \"user\": \"100001\", \"reason\": 2}", L"Server error", false},
        {"{\"cmd\": \"close\", \"user\": \"100001\", \"error\": 24}",
         L"Rate limit exceeded (reservation). Please try to reconnect in a few minutes", true},
        {"{\"cmd\": \"pause\", \"user\": \"100001\"}", L"Server pause", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        Fresh();
        Begin(Scenario(), {"100001"});
        Online(0);
        unsigned int account = Account(0);
        m_program->m_probe->Clear();
        Command(c.command);
        ASSERT_TRUE(m_program->m_probe->WaitCount(L"Warning", account, 1, 3000));
        EXPECT_EQ(std::wstring(c.warning), m_program->m_probe->Named(L"Warning", account)[0].text);
        ASSERT_TRUE(m_program->m_probe->WaitStatus(account, 0, 3000));
        EXPECT_EQ(c.reconnects, m_program->m_probe->WaitStatus(account, 2, c.reconnects ? 5000 : 1200));
    }
}

} // namespace

namespace
{

TEST_F(UvoAccountTest, TheListCacheIsReadBackAtTheNextStart)
{
    Begin(ScenarioWithCarolAwaitingAuth(), {"100001"});
    Online(0);
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Contact added", 0, 3));
    unsigned int carol = m_program->FindContact(Account(0), L"100003");
    unsigned int bob = m_program->FindContact(Account(0), L"100002");
    ASSERT_NE(0u, carol);
    // Next start, offline: what the account knows of its list comes from "CL data" alone.
    m_program->Restart();
    ASSERT_EQ(1u, m_program->m_pm->GetAccountCount());
    unsigned int account = Account(0);
    // Without a record a contact gets no marks; the cached records bring them back: the
    // visible-list mark and the cached item's authorization mark for one, the ignore-list
    // mark for the other.
    CContactStatusInfo info;
    ASSERT_TRUE(m_program->m_pm->GetContactStatusInfo(account, carol, &info));
    EXPECT_EQ(2, info.m_extraIcons.GetCount());
    CContactStatusInfo other;
    ASSERT_TRUE(m_program->m_pm->GetContactStatusInfo(account, bob, &other));
    EXPECT_EQ(1, other.m_extraIcons.GetCount());
}

} // namespace

namespace
{

std::string Hex(const std::string& bytes)
{
    std::string out;
    char two[3];
    for (unsigned char c : bytes)
    {
        snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out;
}

// A SNAC(13,xx) frame as the server would send it.
std::string SsiFrame(uint16_t subtype, const std::string& body)
{
    std::string snac = std::string("\x00\x13\x00", 3) + static_cast<char>(subtype) + std::string(6, '\0') + body;
    std::string head = "\x2a\x02";
    head += std::string("\x12\x34", 2);
    head += static_cast<char>(snac.size() >> 8);
    head += static_cast<char>(snac.size() & 0xFF);
    return Hex(head + snac);
}

TEST_F(UvoAccountTest, AuthorizationRequestsAndRepliesReachTheChat)
{
    Begin(ScenarioWithCarolAwaitingAuth(), {"100001"});
    Online(0);
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Contact added", 0, 3));
    unsigned int account = Account(0);
    unsigned int carol = m_program->FindContact(account, L"100003");
    // A request with its reason.
    std::string request = std::string("\x06") + "100003" + std::string("\x00\x0a", 2) + "let me add" + std::string(2, '\0');
    Command("{\"cmd\": \"raw\", \"user\": \"100001\", \"hex\": \"" + SsiFrame(0x19, request) + "\"}");
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Message received", carol, 1, 3000));
    EXPECT_EQ(L"Authorization request: let me add", m_program->m_probe->Named(L"Message received", carol)[0].text);
    // A granted reply: the chat says so and the server item loses its mark.
    std::string reply = std::string("\x06") + "100003" + "\x01" + std::string(4, '\0');
    Command("{\"cmd\": \"raw\", \"user\": \"100001\", \"hex\": \"" + SsiFrame(0x1B, reply) + "\"}");
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Message received", carol, 2, 3000));
    EXPECT_EQ(L"100003\nAccepted your authorization", m_program->m_probe->Named(L"Message received", carol)[1].text);
    bool modified = false;
    for (int i = 0; i < 20 && !modified; ++i, Sleep(50))
        for (const FrameSeen& f : Frames(m_control, m_server))
            modified = modified || (f.dir == "in" && f.what == "13,09" && f.hex.find(Hex("100003")) != std::string::npos &&
                                    f.hex.find("00660000") == std::string::npos);
    EXPECT_TRUE(modified);
}

} // namespace

namespace
{

// Polls until the condition holds, at most ms.
template <class F>
bool Eventually(F condition, unsigned int ms = 3000)
{
    DWORD start = GetTickCount();
    while (!condition())
    {
        if (GetTickCount() - start > ms)
            return false;
        Sleep(30);
    }
    return true;
}

unsigned int GroupNamed(CUvoProgram& program, unsigned int account, const std::wstring& name)
{
    CZavArray<CLItemRef> items(20);
    program.m_cl->GetAccountItems(account, items);
    for (int i = 0; i < items.GetCount(); ++i)
        if (!items[i].contactId && program.ItemString(items[i].groupId, L"Account name") == name)
            return items[i].groupId;
    return 0;
}

TEST_F(UvoAccountTest, ServerListEditsApplyWhenTheServerAcknowledgesThem)
{
    Begin(Scenario(), {"100001"});
    Online(0);
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Contact added", 0, 3));
    unsigned int account = Account(0);
    CUvoProgram& p = *m_program;
    unsigned int bob = p.FindContact(account, L"100002");
    unsigned int carol = p.FindContact(account, L"100003");

    p.m_pm->CreateGroup(account, CZavString(L"Family"));
    ASSERT_TRUE(Eventually([&] { return GroupNamed(p, account, L"Family") != 0; })) << "group not created";
    unsigned int family = GroupNamed(p, account, L"Family");

    unsigned int work = GroupNamed(p, account, L"Work");
    ASSERT_NE(0u, work);
    p.m_pm->RenameGroup(account, work, CZavString(L"Job"));
    EXPECT_TRUE(Eventually([&] { return p.ItemString(work, L"Account name") == L"Job"; })) << "group not renamed";

    p.m_pm->MoveContact(account, carol, family);
    EXPECT_TRUE(Eventually([&] { return p.m_cl->GetContactGroup(carol) == family; })) << "contact not moved";

    p.m_pm->RenameContact(account, carol, CZavString(L"Carol"));
    EXPECT_TRUE(Eventually([&] { return p.ItemString(carol, L"CL Alias") == L"Carol"; })) << "contact not renamed";

    p.m_pm->DeleteContact(account, bob);
    EXPECT_TRUE(Eventually([&] { return p.FindContact(account, L"100002") == 0; })) << "contact not deleted";

    // A refused edit warns and changes nothing.
    Command("{\"cmd\": \"configure\", \"scenario\": {\"ssi_results\": [3]}}");
    p.m_pm->CreateGroup(account, CZavString(L"Twice"));
    ASSERT_TRUE(p.m_probe->WaitCount(L"Warning", account, 1, 3000));
    EXPECT_EQ(L"Item already exist", p.m_probe->Named(L"Warning", account)[0].text);
    EXPECT_EQ(0u, GroupNamed(p, account, L"Twice"));
}

} // namespace

namespace
{

typedef void (*GetProtocolInfo)(Services::CServicesManager*, CZavArray<Protocols::ProtocolInfo>&);
typedef unsigned int (*CreateAccount)(const ZAV_GUID&, Services::CServicesManager*, unsigned int, unsigned int);
typedef void (*DestroyAccount)(unsigned int);

TEST(UvoPluginExports, DescribeCreateAndDestroyByTheirNames)
{
    std::wstring path = std::wstring(CZavString(GetAppDir()).c_str()) + L"Protos\\Uvo\\Uvo.dll";
    HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_TRUE(module != nullptr);
    GetProtocolInfo info = reinterpret_cast<GetProtocolInfo>(GetProcAddress(module, "GetProtocolInfoFunc"));
    CreateAccount create = reinterpret_cast<CreateAccount>(GetProcAddress(module, "CreateAccountFunc"));
    DestroyAccount destroy = reinterpret_cast<DestroyAccount>(GetProcAddress(module, "DestroyAccountFunc"));
    ASSERT_TRUE(info && create && destroy);

    CZavArray<Protocols::ProtocolInfo> protocols(2);
    info(nullptr, protocols);
    ASSERT_EQ(1, protocols.GetCount());
    EXPECT_TRUE(protocols[0].m_guid == GUID_ProtoUvo);
    EXPECT_EQ("uvo_proto.png", Narrow(protocols[0].m_sIconFile));
    EXPECT_EQ("Uvo", Narrow(protocols[0].m_sPluginName));
    EXPECT_EQ("Uvo", Narrow(protocols[0].m_sDisplayName));
    EXPECT_EQ(0, protocols[0].m_sFourthText.GetLength());

    Services::CServicesManager bus;
    EXPECT_EQ(0u, create(GUID_ProtoJabber, &bus, 0x10000001, 0));
    unsigned int a = create(GUID_ProtoUvo, &bus, 0x10000001, 0);
    unsigned int b = create(GUID_ProtoUvo, &bus, 0x10000002, 0);
    ASSERT_NE(0u, a);
    ASSERT_NE(0u, b);
    EXPECT_NE(a, b);
    destroy(0xDEAD); // unknown: nothing
    destroy(a);
    EXPECT_EQ(Services::BUS_NOT_REGISTERED,
              bus.CallListener(a, GUID_ProtocolsManager, CZavString(L"Get status"), nullptr, nullptr, true));
    EXPECT_EQ(0u, bus.CallListener(b, GUID_ProtocolsManager, CZavString(L"Get status"), nullptr, nullptr, true));
    destroy(b);
    bus.Shutdown();
    FreeLibrary(module);
}

} // namespace

namespace
{

TEST_F(UvoPairTest, ALongMessageArrivesWholeInPieces)
{
    BothOnline();
    std::wstring text;
    for (int i = 0; i < 2600; ++i)
        text += static_cast<wchar_t>(i % 7 == 6 ? L' ' : 0x0430 + i % 26); // Cyrillic words
    Send(m_a, m_bAtA, text, 777);
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Message received", m_aAtB, 3, 5000));
    Sleep(200);
    std::wstring joined;
    for (const ProbeEvent& e : m_program->m_probe->Named(L"Message received", m_aAtB))
        joined += e.text;
    EXPECT_EQ(text.size(), joined.size());
    EXPECT_TRUE(text == joined);
    EXPECT_EQ(3u, m_program->m_probe->Named(L"Message received", m_aAtB).size());
}

} // namespace
