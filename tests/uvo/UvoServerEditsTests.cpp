// Edits of the Uvo account's server-stored list and authorization, driven through the
// protocols manager against the OSCAR test server; the server's log and state show what
// reached it, the contact list shows what the account applied.
#include <gtest/gtest.h>
#include <algorithm>
#include "UvoTestSupport.h"

namespace
{

// Must match the signature of the UvoSetLimits export: the cast from GetProcAddress checks
// nothing.
typedef void (*SetLimits)(unsigned int, unsigned int, int);

// Builds the server's scenario. The account text is a bare list of JSON members, without braces,
// placed after the password of 100001; it may not be empty, since a comma stands before it. The
// extra text adds members at the top level. Each scenario also has 100009, which can't be added
// without authorization.
std::string Scenario(const std::string& account, const std::string& extra = std::string())
{
    return std::string("{\"accounts\": {\"100001\": {\"password_md5\": \"") + kTestDigestHex + "\", " + account +
           "}, \"100009\": {\"password_md5\": \"" + kTestDigestHex +
           "\", \"auth_required\": true}}, \"users\": {\"200001\": {\"status\": 0}}" +
           (extra.empty() ? "" : ", " + extra) + "}";
}

// Members for the account argument of Scenario. The tests count on these ids: group 1 holds 11 and
// 12, group 2 holds 21. 100003 is both a buddy and a visible-list entry, so a deletion can be seen
// to take the one and leave the other.
const char kTwoGroups[] =
    "\"groups\": [{\"name\": \"Friends\", \"id\": 1, \"buddies\": [{\"name\": \"100002\", \"alias\": \"Bob\", "
    "\"id\": 11}, {\"name\": \"100003\", \"id\": 12}]}, {\"name\": \"Work\", \"id\": 2, \"buddies\": "
    "[{\"name\": \"100004\", \"id\": 21}]}], \"visible\": [\"100003\"], \"privacy\": 1";

// One SSI edit as the server logged it.
struct SsiSeen
{
    std::string op, name;
    // The type is 1 for a group and 0 for a buddy; a group's own item has iid 0. The code is the
    // server's result for the edit, with 0 for success.
    long gid, iid, type, code;
};

class UvoServerEditsTest : public ::testing::Test
{
public:
    // A fatal failure here makes gtest skip the test body, so no test runs without the control
    // socket.
    void SetUp() override
    {
        ASSERT_TRUE(m_control.Ok()) << "the OSCAR test server's control socket (ZAV_UVO_CONTROL) is not reachable";
    }

    // Also called by Fresh in the middle of a test, so it resets what it releases: a second call
    // finds a null program and server 0 and does nothing. The program goes before the server it is
    // connected to.
    void TearDown() override
    {
        delete m_program;
        m_program = nullptr;
        if (m_server > 0)
            m_control.Call("{\"cmd\": \"kill\", \"id\": " + std::to_string(m_server) + "}");
        m_server = 0;
    }

    // For a test that needs several sessions: drops the program and server at hand and makes a new
    // program. Begin must follow to get a server. On the first call it replaces the program that
    // the fixture was built with.
    void Fresh()
    {
        TearDown();
        m_program = new CUvoProgram();
    }

    // Starts a server with the scenario, points the program at its port and signs 100001 on. It
    // returns void because the ASSERT macros need that.
    void Begin(const std::string& scenario, bool online = true)
    {
        int port = m_control.Spawn(scenario, &m_server);
        ASSERT_GT(port, 0) << scenario;
        m_program->Start(port, {UvoAccountSpec{"100001", {}}});
        // GetModuleHandleW finds only a module that is already loaded, so this stands after Start.
        SetLimits limits =
            reinterpret_cast<SetLimits>(GetProcAddress(GetModuleHandleW(L"Uvo.dll"), "UvoSetLimits"));
        ASSERT_TRUE(limits != nullptr);
        // Set before the sign-on, so the session runs under these limits from its beginning.
        limits(300, 0, 0);
        m_account = m_program->AccountId(0);
        // Leaves m_logStart at 0. A caller that signs on by itself has to set it before it uses
        // Edits or the frame lists.
        if (!online)
            return;
        m_program->m_pm->SetStatus(m_account, 2);
        ASSERT_TRUE(m_program->m_probe->WaitStatus(m_account, 2)) << "not online";
        // The roster has been applied once the login completed; edits start from here.
        m_logStart = LogCount();
    }

    // Puts the server's id in right after the opening brace: with server 3, {"cmd": "state"}
    // becomes {"id": 3, "cmd": "state"}. The text must therefore begin with a brace and hold at
    // least one member, because the inserted part ends in a comma.
    std::string Command(const std::string& json)
    {
        std::string body = json;
        body.insert(1, "\"id\": " + std::to_string(m_server) + ", ");
        return m_control.Call(body);
    }

    // Counts the entries by their "ev" field. The count serves as the "from" index of later
    // queries, which then skip all that was logged before: after 40 entries the next has index 40.
    long LogCount()
    {
        std::string reply = Command("{\"cmd\": \"log\", \"fields\": [\"ev\"]}");
        return static_cast<long>(JsonStrings(reply, "ev").size());
    }

    // Waits for the n-th SSI edit since the login and answers them all.
    std::vector<SsiSeen> Edits(size_t n, unsigned int ms = 3000)
    {
        // Asks again every 50 ms until n edits are there or the time is up, and returns what it
        // has in both cases, so callers check the size first. With ms at 0 it looks once and
        // returns at once, which is how tests check that nothing was sent.
        std::vector<SsiSeen> out;
        for (unsigned int waited = 0;; waited += 50)
        {
            std::string reply = Command("{\"cmd\": \"log\", \"from\": " + std::to_string(m_logStart) +
                                        ", \"match\": {\"ev\": \"ssi\"}}");
            // Each reply begins at m_logStart again, so keeping the last round's edits would count
            // them twice.
            out.clear();
            std::vector<std::string> ops = JsonStrings(reply, "op"), names = JsonStrings(reply, "name");
            size_t at = 0;
            for (size_t i = 0; i < ops.size() && i < names.size(); ++i)
            {
                // Cuts out the text from this entry's "op" to its closing brace, so that the
                // numbers below are read from this entry and not from a neighbour. They must stand
                // after "op", with no brace in between. The search starts one past the last hit,
                // or it would find the same entry again.
                at = reply.find("\"op\":", at + 1);
                std::string entry = reply.substr(at, reply.find('}', at) - at);
                out.push_back(SsiSeen{ops[i], names[i], JsonNumber(entry, "gid"), JsonNumber(entry, "iid"),
                                      JsonNumber(entry, "type"), JsonNumber(entry, "code")});
            }
            if (out.size() >= n || waited >= ms)
                return out;
            Sleep(50);
        }
    }

    // The SNACs the account sent since the login, family 0x13 only.
    std::vector<std::string> SsiFrames()
    {
        std::string reply = Command("{\"cmd\": \"log\", \"from\": " + std::to_string(m_logStart) +
                                    ", \"match\": {\"ev\": \"frame\", \"dir\": \"in\"}, \"fields\": [\"snac\"]}");
        std::vector<std::string> out;
        // The log writes a SNAC as family and subtype in hex, such as "13,0A"; comparing the first
        // three characters keeps the family and leaves out the rest of the session's traffic.
        for (const std::string& s : JsonStrings(reply, "snac"))
            if (s.compare(0, 3, "13,") == 0)
                out.push_back(s);
        return out;
    }

    // The request ids of the frames that SsiFrames lists, in the same order. It walks the reply by
    // hand because the id has to be read from the same entry as a matching "snac": the entry
    // "snac": "13,0A", "req": 7 gives "7".
    std::vector<std::string> SsiRequestIds()
    {
        std::string reply = Command("{\"cmd\": \"log\", \"from\": " + std::to_string(m_logStart) +
                                    ", \"match\": {\"ev\": \"frame\", \"dir\": \"in\"}, \"fields\": [\"snac\", \"req\"]}");
        std::vector<std::string> out;
        size_t at = 0;
        while ((at = reply.find("\"snac\": \"13,", at)) != std::string::npos)
        {
            size_t end = reply.find('}', at);
            out.push_back(std::to_string(JsonNumber(reply.substr(at, end - at), "req")));
            at = end;
        }
        return out;
    }

    // The server's items of the account, as JSON text.
    std::string ServerItems()
    {
        // Cuts the state down to 100001, ending where 100009 begins, so a search can't hit the
        // other account's items. The result is empty if the account isn't found.
        std::string state = Command("{\"cmd\": \"state\"}");
        size_t at = state.find("\"100001\": {\"status\"");
        return at == std::string::npos ? std::string() : state.substr(at, state.find("\"100009\": {", at) - at);
    }

    // The start of an item just as the server prints it, so key order and spacing matter.
    // Item("Mates", 1, 0, 1) gives {"name": "Mates", "gid": 1, "iid": 0, "type": 1, and the
    // closing comma keeps type 1 from matching 10. Callers may append the "tlvs" part.
    static std::string Item(const std::string& name, int gid, int iid, int type)
    {
        return "{\"name\": \"" + name + "\", \"gid\": " + std::to_string(gid) + ", \"iid\": " + std::to_string(iid) +
               ", \"type\": " + std::to_string(type) + ",";
    }

    // Returns the contact list's own id of the group, not the server's gid, or 0 if there is none.
    // Entries without a contact id are the groups. It compares the account name, not the alias
    // shown to the user.
    unsigned int Group(const std::wstring& name)
    {
        CZavArray<CLItemRef> items(20);
        m_program->m_cl->GetAccountItems(m_account, items);
        for (int i = 0; i < items.GetCount(); ++i)
            if (!items[i].contactId && m_program->ItemString(items[i].groupId, L"Account name") == name)
                return items[i].groupId;
        return 0;
    }

    unsigned int GroupOf(unsigned int contact) { return m_program->m_cl->GetContactGroup(contact); }

    // Takes a plain function pointer, so a lambda passed here can't capture and gets the fixture
    // as its argument. The test runs once more after the time is up, so a change during the last
    // sleep still counts.
    bool WaitUntil(bool (*test)(UvoServerEditsTest*), unsigned int ms = 3000)
    {
        for (unsigned int waited = 0; waited < ms; waited += 20)
        {
            if (test(this))
                return true;
            Sleep(20);
        }
        return test(this);
    }

    std::vector<std::wstring> Warnings()
    {
        std::vector<std::wstring> out;
        for (const ProbeEvent& e : m_program->m_probe->Named(L"Warning", m_account))
            out.push_back(e.text);
        return out;
    }

    COscarControl m_control;
    // Made with the fixture, so a test may call Begin without Fresh. The fixture owns it, and
    // TearDown deletes it.
    CUvoProgram* m_program = new CUvoProgram();
    // Filled in by Spawn; 0 means there is no server to kill.
    int m_server = 0;
    long m_logStart = 0;
    unsigned int m_account = 0;
};

TEST_F(UvoServerEditsTest, CreatingAGroupWaitsForTheResultAndWarnsOnEachError)
{
    // Each row is the result code the server is told to give and the warning the account must then
    // raise.
    const struct
    {
        int code;
        const wchar_t* warning; // null: the group is made
    } cases[] = {
        {0, nullptr},
        {2, L"Item not found"},
        {3, L"Item already exist"},
        {10, L"Error adding item"},
        {12, L"Can't add item (limit of this type of items exceeded)"},
        {13, L"Trying to add Uvo contact to AIM list"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        // A new session for each code, so no group or warning from the row before can satisfy the
        // checks.
        Fresh();
        Begin(Scenario("\"groups\": [], \"privacy\": 1"));
        // Drops what the sign-on recorded, so the count of 1 below can only be met by the edit's
        // own warning.
        m_program->m_probe->Clear();
        // Has to come before CreateGroup, so that the result is in place when the edit arrives.
        Command("{\"cmd\": \"configure\", \"scenario\": {\"ssi_results\": [" + std::to_string(c.code) + "]}}");
        m_program->m_pm->CreateGroup(m_account, CZavString(L"Pals"));
        std::vector<SsiSeen> edits = Edits(1);
        ASSERT_EQ(1u, edits.size());
        // A list with nothing but the privacy item: the first free id.
        EXPECT_EQ("add", edits[0].op);
        EXPECT_EQ("Pals", edits[0].name);
        EXPECT_EQ(1024, edits[0].gid);
        EXPECT_EQ(0, edits[0].iid);
        EXPECT_EQ(1, edits[0].type);
        if (c.warning)
        {
            ASSERT_TRUE(m_program->m_probe->WaitCount(L"Warning", m_account, 1, 3000));
            EXPECT_EQ(std::wstring(c.warning), Warnings()[0]);
            // Absence can't be waited for: this gives a wrongly made group time to show up before
            // the check.
            Sleep(200);
            EXPECT_EQ(0u, Group(L"Pals"));
        }
        else
        {
            // The edit is in the server's log before the account has handled the result, so the
            // group may come a little later.
            EXPECT_TRUE(WaitUntil([](UvoServerEditsTest* t) { return t->Group(L"Pals") != 0; }));
            EXPECT_EQ(L"Pals", m_program->ItemString(Group(L"Pals"), L"CL Alias"));
            EXPECT_TRUE(Warnings().empty());
        }
    }
}

TEST_F(UvoServerEditsTest, RenamesReachTheServerAndTheListAfterTheResult)
{
    Begin(Scenario(kTwoGroups));
    unsigned int friends = Group(L"Friends"), bob = m_program->FindContact(m_account, L"100002");
    ASSERT_NE(0u, friends);
    ASSERT_NE(0u, bob);
    // Both renames are issued without waiting for the first result, and the server must still see
    // them in this order.
    m_program->m_pm->RenameGroup(m_account, friends, CZavString(L"Mates"));
    m_program->m_pm->RenameContact(m_account, bob, CZavString(L"Robert"));
    std::vector<SsiSeen> edits = Edits(2);
    ASSERT_EQ(2u, edits.size());
    EXPECT_EQ("modify", edits[0].op);
    EXPECT_EQ("Mates", edits[0].name);
    EXPECT_EQ(1, edits[0].type);
    EXPECT_EQ("modify", edits[1].op);
    EXPECT_EQ("100002", edits[1].name);
    EXPECT_EQ(11, edits[1].iid);
    EXPECT_EQ(0, edits[1].type);
    EXPECT_TRUE(WaitUntil([](UvoServerEditsTest* t) { return t->Group(L"Mates") != 0; }));
    // The same id as before: the group was renamed in place, not deleted and made again.
    EXPECT_EQ(friends, Group(L"Mates"));
    EXPECT_TRUE(WaitUntil([](UvoServerEditsTest* t) {
        return t->m_program->ItemString(t->m_program->FindContact(t->m_account, L"100002"), L"CL Alias") == L"Robert";
    }));
    // The alias travels as TLV 0x131 in UTF-8; the buddy's other bytes stay.
    std::string items = ServerItems();
    EXPECT_NE(std::string::npos, items.find(Item("Mates", 1, 0, 1))) << items;
    // 305 is 0x131 in decimal. The double bracket that closes the list shows that the alias is the
    // buddy's only TLV, so the new one replaced Bob's old alias instead of joining it.
    EXPECT_NE(std::string::npos, items.find(Item("100002", 1, 11, 0) + " \"tlvs\": [[305, \"526f62657274\"]]"))
        << items;
}

TEST_F(UvoServerEditsTest, AMoveSendsItsFourFramesInOrderAndMovesTheContact)
{
    Begin(Scenario(kTwoGroups));
    unsigned int bob = m_program->FindContact(m_account, L"100002"), work = Group(L"Work");
    ASSERT_NE(0u, bob);
    ASSERT_NE(0u, work);
    // The server sees a move as two edits, a delete from the old group and an add to the new one,
    // and the buddy gets a new item id: 11 in group 1 becomes 1024 in group 2.
    m_program->m_pm->MoveContact(m_account, bob, work);
    std::vector<SsiSeen> edits = Edits(2);
    ASSERT_EQ(2u, edits.size());
    EXPECT_EQ("delete", edits[0].op);
    EXPECT_EQ(1, edits[0].gid);
    EXPECT_EQ(11, edits[0].iid);
    EXPECT_EQ("add", edits[1].op);
    EXPECT_EQ(2, edits[1].gid);
    EXPECT_EQ(1024, edits[1].iid);
    EXPECT_TRUE(WaitUntil([](UvoServerEditsTest* t) {
        return t->GroupOf(t->m_program->FindContact(t->m_account, L"100002")) == t->Group(L"Work");
    }));
    // Edits waits only for the two edits. The closing frame 13,12 may come after them and needs a
    // moment to reach the log.
    Sleep(100);
    std::vector<std::string> frames = SsiFrames();
    // 13,11 opens the edit session and 13,12 closes it; between them 13,0A deletes and 13,08 adds.
    std::vector<std::string> want = {"13,11", "13,0A", "13,08", "13,12"};
    EXPECT_EQ(want, frames);
    // Each frame its own request id.
    std::vector<std::string> ids = SsiRequestIds();
    // std::unique finds only neighbouring duplicates, hence the sort. It returns the end when no
    // id occurs twice.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids.end(), std::unique(ids.begin(), ids.end()));
    // The alias went along.
    EXPECT_NE(std::string::npos, ServerItems().find(Item("100002", 2, 1024, 0) + " \"tlvs\": [[305, \"426f62\"]]"));
}

TEST_F(UvoServerEditsTest, TwoDeletionsInQuickSuccessionAreBothApplied)
{
    Begin(Scenario(kTwoGroups));
    unsigned int bob = m_program->FindContact(m_account, L"100002"), eve = m_program->FindContact(m_account, L"100003");
    ASSERT_NE(0u, bob);
    ASSERT_NE(0u, eve);
    m_program->m_pm->DeleteContact(m_account, bob);
    // Issued without waiting for the first deletion's result, so two edits can be pending at once.
    m_program->m_pm->DeleteContact(m_account, eve);
    std::vector<SsiSeen> edits = Edits(2);
    ASSERT_EQ(2u, edits.size());
    EXPECT_EQ("delete", edits[0].op);
    EXPECT_EQ("delete", edits[1].op);
    EXPECT_TRUE(WaitUntil([](UvoServerEditsTest* t) {
        return !t->m_program->FindContact(t->m_account, L"100002") && !t->m_program->FindContact(t->m_account, L"100003");
    }));
    std::string items = ServerItems();
    EXPECT_EQ(std::string::npos, items.find(Item("100002", 1, 11, 0)));
    EXPECT_EQ(std::string::npos, items.find(Item("100003", 1, 12, 0)));
    // The visible-list entry is a list item, not the buddy: it stays.
    EXPECT_NE(std::string::npos, items.find("\"name\": \"100003\", \"gid\": 0"));
    // The buddy of the other group is untouched.
    EXPECT_NE(0u, m_program->FindContact(m_account, L"100004"));
}

TEST_F(UvoServerEditsTest, DeletingAGroupTakesItsBuddiesOffTheServerInTheSameSession)
{
    Begin(Scenario(kTwoGroups));
    unsigned int friends = Group(L"Friends");
    ASSERT_NE(0u, friends);
    m_program->m_pm->DeleteGroup(m_account, friends);
    std::vector<SsiSeen> edits = Edits(3);
    ASSERT_EQ(3u, edits.size());
    // The two buddies go first and the group's own item last. Only the type is checked for the
    // buddies, so their order among themselves is free.
    EXPECT_EQ("delete", edits[0].op);
    EXPECT_EQ(0, edits[0].type);
    EXPECT_EQ("delete", edits[1].op);
    EXPECT_EQ(0, edits[1].type);
    EXPECT_EQ("delete", edits[2].op);
    EXPECT_EQ(1, edits[2].type);
    EXPECT_EQ("Friends", edits[2].name);
    EXPECT_TRUE(WaitUntil([](UvoServerEditsTest* t) { return t->Group(L"Friends") == 0; }));
    Sleep(100);
    // Three deletions inside one pair of opening and closing frames, not a session for each.
    std::vector<std::string> want = {"13,11", "13,0A", "13,0A", "13,0A", "13,12"};
    EXPECT_EQ(want, SsiFrames());
    std::string items = ServerItems();
    // The comma keeps gid 1 from matching longer numbers such as 1024. This covers the group and
    // its buddies in one search; the visible-list entry has gid 0 and may stay.
    EXPECT_EQ(std::string::npos, items.find("\"gid\": 1,")) << items;
    EXPECT_NE(0u, Group(L"Work"));
    EXPECT_EQ(0u, m_program->FindContact(m_account, L"100002"));
}

TEST_F(UvoServerEditsTest, AnAddThatNeedsAuthorizationIsSentAgainMarked)
{
    Begin(Scenario(kTwoGroups));
    // What the add-contact dialog calls when it is confirmed.
    HMODULE uvo = GetModuleHandleW(L"Uvo.dll");
    typedef void (*AddContact)(unsigned int, unsigned int, const wchar_t*, const wchar_t*);
    AddContact add = reinterpret_cast<AddContact>(GetProcAddress(uvo, "UvoAddContactOnServer"));
    ASSERT_TRUE(add != nullptr);
    // The group is passed by its contact list id, while the server's item further down carries gid
    // 2.
    add(m_account, Group(L"Work"), L"100009", L"Zed");
    std::vector<SsiSeen> edits = Edits(2);
    ASSERT_EQ(2u, edits.size());
    EXPECT_EQ("add", edits[0].op);
    // The server refuses the first add with 14 because 100009 requires authorization. The account
    // then repeats the add with the mark, and that one is accepted with 0.
    EXPECT_EQ(14, edits[0].code);
    EXPECT_EQ("add", edits[1].op);
    EXPECT_EQ(0, edits[1].code);
    EXPECT_EQ(0, edits[1].type);
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Warning", m_account, 1, 3000));
    EXPECT_EQ(L"Contact is authorization required", Warnings()[0]);
    EXPECT_TRUE(WaitUntil([](UvoServerEditsTest* t) { return t->m_program->FindContact(t->m_account, L"100009") != 0; }));
    EXPECT_EQ(Group(L"Work"), GroupOf(m_program->FindContact(m_account, L"100009")));
    // Alias then the empty TLV 0x66.
    EXPECT_NE(std::string::npos,
              ServerItems().find(Item("100009", 2, 1024, 0) + " \"tlvs\": [[305, \"5a6564\"], [102, \"\"]]"))
        << ServerItems();
}

TEST_F(UvoServerEditsTest, EditsWhileOfflineSendNothingAndWarn)
{
    Begin(Scenario(kTwoGroups), false);
    // The list from the cache is empty on a first run: a group and contact come from the
    // first sign-on; then the account goes offline and every edit is refused.
    m_program->m_pm->SetStatus(m_account, 2);
    ASSERT_TRUE(m_program->m_probe->WaitStatus(m_account, 2));
    m_program->m_pm->SetStatus(m_account, 0);
    ASSERT_TRUE(m_program->m_probe->WaitStatus(m_account, 0, 3000));
    // Begin returned early and set no start, so it is taken here; what the first session logged
    // stays out of the checks.
    m_logStart = LogCount();
    m_program->m_probe->Clear();
    unsigned int friends = Group(L"Friends"), bob = m_program->FindContact(m_account, L"100002");
    ASSERT_NE(0u, friends);
    ASSERT_NE(0u, bob);
    m_program->m_pm->CreateGroup(m_account, CZavString(L"Pals"));
    m_program->m_pm->RenameGroup(m_account, friends, CZavString(L"Mates"));
    m_program->m_pm->MoveContact(m_account, bob, Group(L"Work"));
    m_program->m_pm->DeleteContact(m_account, bob);
    // One warning for each of the four edits above. They were cleared just before, so none stems
    // from the sign-on or sign-off.
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Warning", m_account, 4, 3000));
    for (const std::wstring& w : Warnings())
        EXPECT_EQ(L"The account is offline: the change was not made", w);
    // Back online: nothing of it was left waiting to be sent or applied.
    m_program->m_pm->SetStatus(m_account, 2);
    ASSERT_TRUE(m_program->m_probe->WaitStatus(m_account, 2));
    // Gives an edit that was wrongly kept time to go out, since the check below looks only once.
    Sleep(300);
    EXPECT_TRUE(Edits(1, 0).empty());
    EXPECT_NE(0u, Group(L"Friends"));
    EXPECT_EQ(0u, Group(L"Pals"));
    // Bob is still in the group with the id read before the edits, so neither the move nor the
    // deletion took effect later.
    EXPECT_EQ(friends, GroupOf(m_program->FindContact(m_account, L"100002")));
}

// An authorization frame from the server, as a peer's relayed request or reply.
std::string AuthFrame(int subtype, const std::string& from, const std::string& tail)
{
    // The sender's name follows a single length byte, so it can have at most 255 characters:
    // "100002" is sent as 6 and then its six digits.
    std::string body;
    body += static_cast<char>(from.size());
    body += from;
    body += tail;
    // The ten-byte SNAC header: family 0x0013, the subtype, two bytes of flags and four of request
    // id, all zero. The lengths are given explicitly because a literal would otherwise end at its
    // first zero byte.
    std::string snac = std::string("\x00\x13\x00", 3) + static_cast<char>(subtype) + std::string("\x00\x00\x00\x00\x00\x00", 6) + body;
    return SnacFrameHex(snac, 0x7f00);
}

std::string Reason(const std::string& text)
{
    // The length as two bytes, high byte first, then the text and two zero bytes: "let me in" has
    // 9 characters and begins with 00 09. An empty reason is four zero bytes.
    return std::string(1, static_cast<char>(text.size() >> 8)) + static_cast<char>(text.size()) + text +
           std::string("\x00\x00", 2);
}

TEST_F(UvoServerEditsTest, IncomingRequestsAndRepliesBecomeMessages)
{
    Begin(Scenario(kTwoGroups));
    // Both have to be set before the stranger's request below, as 300001 is not on the list.
    m_program->m_probe->m_bAcceptNotInList = true;
    m_program->m_cl->SetReceiveFromNotInList(true);
    unsigned int bob = m_program->FindContact(m_account, L"100002");
    Command("{\"cmd\": \"raw\", \"user\": \"100001\", \"hex\": \"" + AuthFrame(0x19, "100002", Reason("let me in")) +
            "\"}");
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Message received", bob, 1, 3000));
    EXPECT_EQ(L"Authorization request: let me in", m_program->m_probe->Named(L"Message received", bob)[0].text);
    // A stranger's request arrives outside the list.
    Command("{\"cmd\": \"raw\", \"user\": \"100001\", \"hex\": \"" + AuthFrame(0x19, "300001", Reason("hi")) + "\"}");
    // The sender has no contact, so the event is recorded under contact 0.
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Message from NIL received", 0, 1, 3000));
    EXPECT_EQ(L"Authorization request: hi", m_program->m_probe->Named(L"Message from NIL received")[0].text);
    // Replies: granted and refused, under the sender's name.
    Command("{\"cmd\": \"raw\", \"user\": \"100001\", \"hex\": \"" +
            AuthFrame(0x1B, "100002", std::string("\x01", 1) + Reason("")) + "\"}");
    // A reply's tail begins with one byte for the answer, 1 for granted and 0 for refused, ahead
    // of the reason.
    Command("{\"cmd\": \"raw\", \"user\": \"100001\", \"hex\": \"" +
            AuthFrame(0x1B, "100002", std::string("\x00", 1) + Reason("")) + "\"}");
    // Three in all: the request from the start of the test and the two replies, which is why the
    // replies are read at 1 and 2.
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Message received", bob, 3, 3000));
    std::vector<ProbeEvent> got = m_program->m_probe->Named(L"Message received", bob);
    EXPECT_EQ(L"100002\nAccepted your authorization", got[1].text);
    EXPECT_EQ(L"100002\nDeclined your authorization", got[2].text);
    // Bob's item had no TLV 0x66: nothing goes to the server for the granted reply.
    Sleep(200);
    EXPECT_TRUE(Edits(1, 0).empty());
}

TEST_F(UvoServerEditsTest, AGrantedReplyClearsTheAwaitedMarkOnTheServer)
{
    Begin(Scenario("\"groups\": [{\"name\": \"Friends\", \"id\": 1, \"buddies\": [{\"name\": \"100002\", \"id\": 11, "
                   "\"auth\": true}]}]"));
    unsigned int bob = m_program->FindContact(m_account, L"100002");
    // 102 is 0x66 in decimal, the mark that authorization is awaited. Checking for it first gives
    // the last check its meaning: the mark was there and then went away.
    ASSERT_NE(std::string::npos, ServerItems().find("[102, \"\"]"));
    Command("{\"cmd\": \"raw\", \"user\": \"100001\", \"hex\": \"" +
            AuthFrame(0x1B, "100002", std::string("\x01", 1) + Reason("ok")) + "\"}");
    ASSERT_TRUE(m_program->m_probe->WaitCount(L"Message received", bob, 1, 3000));
    // The reply alone sets this off: the test makes no edit of its own, yet the account must
    // modify item 11.
    std::vector<SsiSeen> edits = Edits(1);
    ASSERT_EQ(1u, edits.size());
    EXPECT_EQ("modify", edits[0].op);
    EXPECT_EQ(11, edits[0].iid);
    EXPECT_EQ(0, edits[0].code);
    EXPECT_EQ(std::string::npos, ServerItems().find("[102, \"\"]"));
}

} // namespace
