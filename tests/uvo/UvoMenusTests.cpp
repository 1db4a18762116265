// The Uvo account's menus as the program asks for them through the protocols manager,
// and their commands run as the menu window runs them, against the OSCAR test server.
#include <gtest/gtest.h>
#include "UvoTestSupport.h"
#include "PopupMenuModel.h"
#include "CoreServices.h"

namespace
{

// The skin's image list as the plug-in sees it: image n of the plug-in is 1000 + n, so a
// menu item's icon names the plug-in's icon position.
// The plug-in adds its table of images in order, from "uvo_status_offline.png" at position 0,
// on the account thread, one at a time.
long g_nextImage = 0;
long g_firstIcon = 0;
int AddImage(const ZAV_GUID&, const CZavString& file)
{
    if (file == CZavString(L"uvo_status_offline.png"))
        g_firstIcon = g_nextImage;
    return 1000 + static_cast<int>(g_nextImage++);
}
int IconPosition(int id)
{
    return id - 1000 - static_cast<int>(g_firstIcon);
}
void ReleaseImage(int) {}
HBRUSH NoBrush() { return nullptr; }
COLORREF NoColor(int) { return 0; }
const CoreServiceGui kImages = {AddImage, ReleaseImage, NoBrush, NoColor};

typedef void (*SetLimits)(unsigned int, unsigned int, int);

const char kAccount[] =
    "\"groups\": [{\"name\": \"Friends\", \"id\": 1, \"buddies\": [{\"name\": \"100002\", \"id\": 11}, "
    "{\"name\": \"100003\", \"id\": 12, \"auth\": true}]}], \"visible\": [\"100003\"], \"privacy\": 1";

// One row of an expected menu: the program's id (0 for the plug-in's), its text, whether
// it has an icon, and its kind.
struct Row
{
    int id;
    const wchar_t* text;
    int icon; // the plug-in's icon position, -1 none
    unsigned int kind;
};

const unsigned int C = CPopupMenuItem::KIND_COMMAND, S = CPopupMenuItem::KIND_SEPARATOR,
                   M = CPopupMenuItem::KIND_SUBMENU;

CPopupMenu ProgramMenu(const std::vector<Row>& rows)
{
    CPopupMenu menu;
    for (const Row& r : rows)
    {
        CPopupMenuItem item(r.kind, CZavString(r.text), r.id, nullptr, nullptr, false);
        menu.AddItem(item);
    }
    return menu;
}

std::string Describe(const CPopupMenu& menu)
{
    std::string out;
    for (int i = 0; i < menu.m_items.GetCount(); ++i)
    {
        const CPopupMenuItem& item = menu.m_items[i];
        std::string icons;
        for (int k = 0; k < item.m_icons.GetCount(); ++k)
            icons += "#" + std::to_string(IconPosition(item.m_icons[k]));
        out += std::to_string(item.m_nCommandId) + ":" + Narrow(item.m_sText) + icons +
               (item.m_nKind == S ? "-" : item.m_nKind == M ? ">" : "") + " ";
    }
    return out;
}

std::string Describe(const std::vector<Row>& rows)
{
    std::string out;
    for (const Row& r : rows)
        out += std::to_string(r.id) + ":" + Narrow(std::wstring(r.text)) + (r.icon >= 0 ? "#" + std::to_string(r.icon) : "") +
               (r.kind == S ? "-" : r.kind == M ? ">" : "") + " ";
    return out;
}

const std::vector<Row> kRootMenu = {{1000, L"Open groups", -1, C}, {1001, L"Close groups", -1, C},
                                    {1002, L"", -1, S},            {1003, L"Create new group", -1, C},
                                    {1004, L"", -1, S},            {1005, L"Network settings", -1, C}};
const std::vector<Row> kGroupMenu = {{2000, L"Open groups", -1, C}, {2001, L"Close groups", -1, C},
                                     {2002, L"", -1, S},            {2003, L"Create new group", -1, C},
                                     {2004, L"Rename group", -1, C}, {2005, L"Delete group", -1, C},
                                     {2999, L"Foreign", -1, C}};
const std::vector<Row> kContactMenu = {
    {4001, L"Send message", -1, C},  {4003, L"", -1, S},
    {4004, L"Contact details", -1, C}, {4005, L"Message history", -1, C},
    {4007, L"Copy contact name", -1, C}, {4008, L"", -1, S},
    {4009, L"Rename contact", -1, C}, {4010, L"Delete contact", -1, C},
    {4011, L"Move to group", -1, C},  {4999, L"Foreign", -1, C}};

class UvoMenusTest : public ::testing::Test
{
public:
    void SetUp() override { ASSERT_TRUE(m_control.Ok()); }

    void TearDown() override
    {
        if (m_program)
            m_program->Stop();
        delete m_core;
        m_core = nullptr;
        SetCoreServiceGui(nullptr);
        delete m_program;
        m_program = nullptr;
        if (m_server > 0)
            m_control.Call("{\"cmd\": \"kill\", \"id\": " + std::to_string(m_server) + "}");
        m_server = 0;
    }

    void Begin(bool online)
    {
        std::string scenario = std::string("{\"accounts\": {\"100001\": {\"password_md5\": \"") + kTestDigestHex +
                               "\", " + kAccount + "}}, \"users\": {\"100002\": {\"status\": 0}}}";
        int port = m_control.Spawn(scenario, &m_server);
        ASSERT_GT(port, 0);
        g_nextImage = 0;
        SetCoreServiceGui(&kImages);
        m_core = new Services::CCoreService(m_program->m_bus);
        m_program->Start(port, {UvoAccountSpec{"100001", {}}});
        reinterpret_cast<SetLimits>(GetProcAddress(GetModuleHandleW(L"Uvo.dll"), "UvoSetLimits"))(300, 0, 0);
        m_account = m_program->AccountId(0);
        m_program->m_pm->SetStatus(m_account, 2);
        ASSERT_TRUE(m_program->m_probe->WaitStatus(m_account, 2));
        m_bob = m_program->FindContact(m_account, L"100002");
        m_eve = m_program->FindContact(m_account, L"100003");
        m_friends = GroupNamed(L"Friends");
        ASSERT_NE(0u, m_bob);
        if (!online)
        {
            m_program->m_pm->SetStatus(m_account, 0);
            ASSERT_TRUE(m_program->m_probe->WaitStatus(m_account, 0, 3000));
        }
    }

    std::string Command(const std::string& json)
    {
        std::string body = json;
        body.insert(1, "\"id\": " + std::to_string(m_server) + ", ");
        return m_control.Call(body);
    }

    unsigned int GroupNamed(const std::wstring& name)
    {
        CZavArray<CLItemRef> items(20);
        m_program->m_cl->GetAccountItems(m_account, items);
        for (int i = 0; i < items.GetCount(); ++i)
            if (!items[i].contactId && m_program->ItemString(items[i].groupId, L"Account name") == name)
                return items[i].groupId;
        return 0;
    }

    // Runs the callback of the item with that text, as the menu window does.
    bool Choose(const CPopupMenu& menu, const wchar_t* text, unsigned int owner)
    {
        for (int i = 0; i < menu.m_items.GetCount(); ++i)
            if (menu.m_items[i].m_sText == CZavString(text) && menu.m_items[i].m_pCallback)
            {
                menu.m_items[i].m_pCallback(owner, menu.m_items[i].m_pContext);
                return true;
            }
        return false;
    }

    unsigned char Byte(unsigned int item, const wchar_t* key)
    {
        unsigned char v = 0xEE;
        m_program->m_cl->GetItemByte(item, CZavString(key), &v);
        return v;
    }

    bool WaitByte(unsigned int item, const wchar_t* key, unsigned char want)
    {
        for (int i = 0; i < 150; ++i, Sleep(20))
            if (Byte(item, key) == want)
                return true;
        return false;
    }

    COscarControl m_control;
    CUvoProgram* m_program = new CUvoProgram();
    int m_server = 0;
    unsigned int m_account = 0, m_bob = 0, m_eve = 0, m_friends = 0;
    Services::CCoreService* m_core = nullptr;
};

TEST_F(UvoMenusTest, RootGroupAndContactMenusOnlineAndOffline)
{
    struct Case
    {
        bool online;
        const char* menu;    // "root", "group", "top group", "bob", "eve"
        std::vector<Row> want;
    };
    const std::vector<Case> cases = {
        {false, "root", {{1000, L"Open groups", -1, C}, {1001, L"Close groups", -1, C}, {1004, L"", -1, S},
                         {1005, L"Network settings", -1, C}}},
        {true, "root", {{1000, L"Open groups", -1, C}, {1001, L"Close groups", -1, C}, {1002, L"", -1, S},
                        {1003, L"Create new group", -1, C}, {1004, L"", -1, S},
                        {1005, L"Network settings", -1, C}, {0, L"Add contact", 66, C}}},
        {false, "group", {{2000, L"Open groups", -1, C}, {2001, L"Close groups", -1, C}}},
        {false, "top group", {{2000, L"Open groups", -1, C}, {2001, L"Close groups", -1, C},
                              {2002, L"", -1, S}, {2005, L"Delete group", -1, C}, {0, L"", -1, S},
                              {0, L"Add contact", 66, C}}},
        {true, "group", {{2000, L"Open groups", -1, C}, {2001, L"Close groups", -1, C}, {2002, L"", -1, S},
                         {2003, L"Create new group", -1, C}, {2004, L"Rename group", -1, C},
                         {2005, L"Delete group", -1, C}, {0, L"", -1, S}, {0, L"Add contact", 66, C}}},
        {false, "bob", {{4001, L"Send message", -1, C}, {4003, L"", -1, S},
                        {4004, L"Contact details", -1, C}, {4005, L"Message history", -1, C},
                        {4007, L"Copy contact name", -1, C}}},
        {true, "bob", {{4001, L"Send message", -1, C}, {4003, L"", -1, S},
                       {4004, L"Contact details", -1, C}, {4005, L"Message history", -1, C},
                       {4007, L"Copy contact name", -1, C}, {4008, L"", -1, S},
                       {4009, L"Rename contact", -1, C}, {4010, L"Delete contact", -1, C},
                       {4011, L"Move to group", -1, C}, {0, L"", -1, S},
                       {0, L"Add to visible list", 68, C}, {0, L"Add to invis. list", 69, C},
                       {0, L"Add to ignore list", 70, C}}},
        // Eve still has to authorize the account and is on the visible list.
        {true, "eve", {{4001, L"Send message", -1, C}, {0, L"Authorization request", 67, C},
                       {4003, L"", -1, S}, {4004, L"Contact details", -1, C},
                       {4005, L"Message history", -1, C}, {4007, L"Copy contact name", -1, C},
                       {4008, L"", -1, S}, {4009, L"Rename contact", -1, C},
                       {4010, L"Delete contact", -1, C}, {4011, L"Move to group", -1, C},
                       {0, L"", -1, S}, {0, L"Remove from vis. list", 68, C},
                       {0, L"Add to invis. list", 69, C}, {0, L"Add to ignore list", 70, C}}},
    };
    bool started = false, startedOnline = false;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.menu) + (c.online ? " online" : " offline"));
        if (!started || startedOnline != c.online)
        {
            TearDown();
            m_program = new CUvoProgram();
            Begin(c.online);
            started = true;
            startedOnline = c.online;
        }
        std::string menu = c.menu;
        CPopupMenu m;
        if (menu == "root")
        {
            m = ProgramMenu(kRootMenu);
            ASSERT_TRUE(m_program->m_pm->InitRootMenu(m_account, &m));
        }
        else if (menu == "group" || menu == "top group")
        {
            m = ProgramMenu(kGroupMenu);
            ASSERT_TRUE(m_program->m_pm->InitGroupMenu(m_account, menu == "group" ? m_friends : 0, &m));
        }
        else
        {
            m = ProgramMenu(kContactMenu);
            ASSERT_TRUE(m_program->m_pm->InitContactMenu(m_account, menu == "bob" ? m_bob : m_eve, &m));
        }
        EXPECT_EQ(Describe(c.want), Describe(m));
    }
}

TEST_F(UvoMenusTest, StatusButtonMenus)
{
    Begin(true);
    CPopupMenu status, pictures, privacy, none;
    m_program->m_pm->GetStatusMenuInfo(m_account, 0, &status);
    m_program->m_pm->GetStatusMenuInfo(m_account, 1, &pictures);
    m_program->m_pm->GetStatusMenuInfo(m_account, 2, &privacy);
    m_program->m_pm->GetStatusMenuInfo(m_account, 3, &none);
    EXPECT_EQ(L"Uvo 100001", std::wstring(reinterpret_cast<const wchar_t*>(status.m_title.Data())));
    const wchar_t* const statusTexts[17] = {L"Free for chat", L"Evil", L"Depression", L"@ Home", L"@ Work", L"",
                                            L"Lunch", L"Away", L"Not available", L"Occupied", L"Do not disturb",
                                            L"", L"Online", L"Invisible", L"Invisible for all", L"", L"Offline"};
    ASSERT_EQ(17, status.m_items.GetCount()) << Describe(status);
    for (int i = 0; i < 17; ++i)
    {
        EXPECT_EQ(std::wstring(statusTexts[i]), std::wstring(reinterpret_cast<const wchar_t*>(status.m_items[i].m_sText.Data() ? status.m_items[i].m_sText.Data() : reinterpret_cast<const unsigned short*>(L"")))) << i;
        EXPECT_EQ(statusTexts[i][0] ? C : S, status.m_items[i].m_nKind) << i;
        EXPECT_EQ(statusTexts[i][0] != 0, status.m_items[i].m_icons.GetCount() > 0) << i;
    }
    ASSERT_EQ(36, pictures.m_items.GetCount());
    for (int i = 0; i < 36; ++i)
    {
        ASSERT_EQ(1, pictures.m_items[i].m_icons.GetCount()) << i;
        EXPECT_EQ(21 + i, IconPosition(pictures.m_items[i].m_icons[0])) << i;
        EXPECT_EQ(i == 0, pictures.m_items[i].m_bChecked) << i;
    }
    const wchar_t* const modes[5] = {L"Visible for all", L"Visible only for visible list",
                                     L"Visible for all except invisible list", L"Visible only for contact list",
                                     L"Invisible for all"};
    ASSERT_EQ(5, privacy.m_items.GetCount());
    // The mode the account wrote to the server is the one checked.
    std::string before = Command("{\"cmd\": \"state\"}");
    long mode = JsonNumber(before.substr(before.find("\"100001\": {\"status\"")), "privacy");
    static const long kModes[5] = {1, 3, 4, 5, 2};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(CZavString(modes[i]), privacy.m_items[i].m_sText) << i;
        EXPECT_EQ(kModes[i] == mode, privacy.m_items[i].m_bChecked) << i << " mode " << mode;
        static const int kIcons[5] = {57, 58, 59, 60, 61};
        ASSERT_EQ(1, privacy.m_items[i].m_icons.GetCount()) << i;
        EXPECT_EQ(kIcons[i], IconPosition(privacy.m_items[i].m_icons[0])) << i;
    }
    EXPECT_EQ(0, none.m_items.GetCount());
    // A status chosen from the menu reaches the server; a privacy mode too.
    m_program->m_probe->Clear();
    ASSERT_TRUE(Choose(status, L"Away", m_account));
    EXPECT_TRUE(m_program->m_probe->WaitStatus(m_account, 11, 3000));
    ASSERT_TRUE(Choose(privacy, L"Visible only for contact list", m_account));
    bool written = false;
    for (int i = 0; i < 100 && !written; ++i, Sleep(30))
    {
        std::string state = Command("{\"cmd\": \"state\"}");
        size_t at = state.find("\"100001\": {\"status\"");
        written = at != std::string::npos && JsonNumber(state.substr(at), "privacy") == 5;
    }
    EXPECT_TRUE(written);
    // The first picture clears the x-status at once, without its dialog.
    ASSERT_TRUE(pictures.m_items[0].m_pCallback != nullptr);
    pictures.m_items[0].m_pCallback(m_account, pictures.m_items[0].m_pContext);
    // A status command for an account that is gone does nothing.
    status.m_items[0].m_pCallback(m_account + 1000, status.m_items[0].m_pContext);
}

TEST_F(UvoMenusTest, ListCommandsAddAndRemoveOnTheServer)
{
    Begin(true);
    const struct
    {
        const wchar_t *add, *remove, *key;
        int type;
    } lists[] = {{L"Add to visible list", L"Remove from vis. list", L"In visible list", 2},
                 {L"Add to invis. list", L"Remove from invis. list", L"In invisible list", 3},
                 {L"Add to ignore list", L"Remove from ignore list", L"In ignore list", 14}};
    for (const auto& l : lists)
    {
        SCOPED_TRACE(Narrow(std::wstring(l.key)));
        CPopupMenu menu = ProgramMenu(kContactMenu);
        ASSERT_TRUE(m_program->m_pm->InitContactMenu(m_account, m_bob, &menu));
        ASSERT_TRUE(Choose(menu, l.add, m_bob));
        EXPECT_TRUE(WaitByte(m_bob, l.key, 1));
        std::string state = Command("{\"cmd\": \"state\"}");
        std::string item = "{\"name\": \"100002\", \"gid\": 0, \"iid\": ";
        size_t at = state.find(item);
        ASSERT_NE(std::string::npos, at);
        EXPECT_EQ(l.type, JsonNumber(state.substr(at), "type"));
        // The menu now offers the removal, which takes the list item off again.
        CPopupMenu again = ProgramMenu(kContactMenu);
        ASSERT_TRUE(m_program->m_pm->InitContactMenu(m_account, m_bob, &again));
        ASSERT_TRUE(Choose(again, l.remove, m_bob)) << Describe(again);
        EXPECT_TRUE(WaitByte(m_bob, l.key, 0));
        EXPECT_EQ(std::string::npos, Command("{\"cmd\": \"state\"}").find(item));
    }
}

std::string AuthRequestFrame(const std::string& from, const std::string& reason)
{
    std::string snac = std::string("\x00\x13\x00\x19\x00\x00\x00\x00\x00\x00", 10);
    snac += static_cast<char>(from.size());
    snac += from;
    snac += std::string(1, static_cast<char>(reason.size() >> 8)) + static_cast<char>(reason.size()) + reason;
    snac += std::string("\x00\x00", 2);
    return SnacFrameHex(snac, 0x7f01);
}

TEST_F(UvoMenusTest, AnsweringARequestFromTheChatWindowMenu)
{
    const struct
    {
        const wchar_t* answer;
        int granted; // -1: nothing sent
    } answers[] = {{L"Accept", 1}, {L"Decline", 0}, {L"Ignore", -1}};
    for (const auto& a : answers)
    {
        SCOPED_TRACE(Narrow(std::wstring(a.answer)));
        TearDown();
        m_program = new CUvoProgram();
        Begin(true);
        CPopupMenu before;
        ASSERT_TRUE(m_program->m_pm->InitMessageWindowMenu(m_account, m_bob, &before));
        EXPECT_EQ(0, before.m_items.GetCount());
        Command("{\"cmd\": \"raw\", \"user\": \"100001\", \"hex\": \"" + AuthRequestFrame("100002", "please") + "\"}");
        ASSERT_TRUE(m_program->m_probe->WaitCount(L"Message received", m_bob, 1, 3000));
        CPopupMenu menu;
        ASSERT_TRUE(m_program->m_pm->InitMessageWindowMenu(m_account, m_bob, &menu));
        ASSERT_EQ(1, menu.m_items.GetCount());
        EXPECT_EQ("0:Authorization#67> ", Describe(menu));
        ASSERT_TRUE(menu.m_items[0].m_pSubMenu != nullptr);
        EXPECT_EQ("0:Accept#71 0:Decline#72 0:Ignore ", Describe(*menu.m_items[0].m_pSubMenu));
        ASSERT_TRUE(Choose(*menu.m_items[0].m_pSubMenu, a.answer, m_bob));
        // The answer is gone from the menu once handled.
        bool cleared = false;
        for (int i = 0; i < 100 && !cleared; ++i, Sleep(20))
        {
            CPopupMenu after;
            m_program->m_pm->InitMessageWindowMenu(m_account, m_bob, &after);
            cleared = after.m_items.GetCount() == 0;
        }
        EXPECT_TRUE(cleared);
        Sleep(150);
        std::string log = Command("{\"cmd\": \"log\", \"match\": {\"ev\": \"frame\", \"dir\": \"in\", \"snac\": "
                                  "\"13,1A\"}, \"fields\": [\"hex\"]}");
        std::vector<std::string> frames = JsonStrings(log, "hex");
        if (a.granted < 0)
            EXPECT_TRUE(frames.empty());
        else
        {
            ASSERT_EQ(1u, frames.size());
            // The body: the name, the granted byte, an empty reason.
            std::string tail = std::string("06") + "313030303032" + (a.granted ? "01" : "00") + "0000";
            EXPECT_NE(std::string::npos, frames[0].find(tail, frames[0].size() - tail.size())) << frames[0];
        }
    }
}

} // namespace

namespace
{

TEST_F(UvoMenusTest, OfflineFromTheStatusMenuStopsAWaitingReconnection)
{
    Begin(true);
    // The server goes away for a while: the account waits to reconnect.
    reinterpret_cast<SetLimits>(GetProcAddress(GetModuleHandleW(L"Uvo.dll"), "UvoSetLimits"))(1500, 0, 0);
    m_program->m_probe->Clear();
    Command("{\"cmd\": \"restart\", \"down_ms\": 300}");
    ASSERT_TRUE(m_program->m_probe->WaitStatus(m_account, 0, 3000));
    CPopupMenu status;
    m_program->m_pm->GetStatusMenuInfo(m_account, 0, &status);
    ASSERT_TRUE(Choose(status, L"Offline", m_account));
    // Past the reconnection delay the account is still offline: the wait was ended.
    Sleep(2500);
    unsigned int now = 99;
    m_program->m_pm->GetStatus(m_account, &now);
    EXPECT_EQ(0u, now);
    for (const ProbeEvent& e : m_program->m_probe->Named(L"Status changed", m_account))
        EXPECT_EQ(0u, e.status);
}

} // namespace
