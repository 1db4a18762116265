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
};

std::string Field(const std::string& entry, const char* key)
{
    std::string pattern = std::string("\"") + key + "\": ";
    size_t at = entry.find(pattern);
    if (at == std::string::npos)
        return std::string();
    at += pattern.size();
    if (entry[at] == '"')
        return entry.substr(at + 1, entry.find('"', at + 1) - at - 1);
    size_t end = entry.find_first_of(",}", at);
    return entry.substr(at, end - at);
}

std::vector<FrameSeen> Frames(COscarControl& control, int id)
{
    std::string reply = control.Call("{\"cmd\": \"log\", \"id\": " + std::to_string(id) + "}");
    std::vector<FrameSeen> out;
    // The entries are flat objects, one after the other.
    size_t begin = reply.find("\"entries\": [");
    for (size_t at = begin == std::string::npos ? begin : reply.find('{', begin); at != std::string::npos;)
    {
        size_t next = reply.find("}, {", at + 1);
        if (next != std::string::npos)
            next += 3;
        std::string entry = reply.substr(at, next == std::string::npos ? std::string::npos : next - at);
        at = next;
        if (Field(entry, "ev") != "frame")
            continue;
        FrameSeen f;
        f.dir = Field(entry, "dir");
        f.leg = Field(entry, "leg");
        f.user = Field(entry, "user");
        f.what = Field(entry, "snac");
        if (f.what.empty())
            f.what = "ch" + Field(entry, "ch");
        f.hex = Field(entry, "hex");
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

    unsigned int Account(int index) { return m_program->AccountId(index); }

    void Online(int index, unsigned int status = 2)
    {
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
