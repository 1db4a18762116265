// The options dialog's Connection and Accounts pages in the real paged frame, over the real
// services and the test plug-in, with real keys and clicks; the results checked after the
// services were restarted from the settings file they wrote.
#include <windows.h>
#include <gtest/gtest.h>
#include <commctrl.h>
#include <algorithm>
#include "DlgTestUtil.h"
#include "OptEditSupport.h"
#include "OptionsConnAccounts.h"
#include "OptionsEditorsRes.h"
#include "ProgramFolders.h"

using namespace DlgTest;
using namespace OptEditTest;

namespace
{
std::wstring SettingsFile(const wchar_t* name)
{
    return TempFolder() + name;
}

bool Enabled(HWND page, int id)
{
    return IsWindowEnabled(GetDlgItem(page, id)) != FALSE;
}

int SelectedRow(HWND page)
{
    return static_cast<int>(
        SendDlgItemMessageW(page, IDC_OE_ACCOUNTS, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int RowCount(HWND page)
{
    return static_cast<int>(SendDlgItemMessageW(page, IDC_OE_ACCOUNTS, LVM_GETITEMCOUNT, 0, 0));
}

// A real tap on a row of the accounts list.
void ClickRow(HWND page, int row)
{
    HWND list = GetDlgItem(page, IDC_OE_ACCOUNTS);
    RECT rc = {};
    rc.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rc));
    Click(ScreenPoint(list, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
    Sleep(100);
}

// Runs the frame at a page; the script gets the frame and the page's window.
int RunPages(int first, const std::function<void(CPagesHost&, HWND frame, HWND page)>& script)
{
    CPagesHost host(first);
    int result = 0;
    RunWithScript([&]() { result = host.DoModal(nullptr); },
                  [&]() {
                      HWND frame = WaitForWindow(MainThread(), kDialogClass);
                      ASSERT_NE(nullptr, frame);
                      UI::CZavWMUI_WndBase* page = host.Page(first);
                      ASSERT_NE(nullptr, page);
                      script(host, frame, *page);
                  },
                  20000);
    return result;
}

// Opens the proxy list and confirms the item at that index with the cursor keys.
void ChooseProxyType(HWND page, int index)
{
    // Taps in turn at two points of the box, so two in a row are no double tap.
    static int s_side = 0;
    s_side ^= 1;
    ClickItem(page, IDC_OE_PROXYTYPE, s_side ? -8 : 8);
    // Each key handled before the next, and the choice before the script reads it.
    auto press = [](WORD key) { SendAndSettle([&] { Key(key); }); };
    press(VK_HOME);
    for (int i = 0; i < index; ++i)
        press(VK_DOWN);
    press(VK_RETURN);
    Sleep(100);
}

// Names the newest account as its own settings dialog would.
void NameNewest(CServices& services, const wchar_t* name)
{
    unsigned int count = services.m_pm->GetAccountCount();
    CZavString value(name);
    services.m_pm->SetAccountString(services.m_pm->GetAccountId(count - 1), Z(L"Name"), &value);
}

// The title bar's OK: every page stores.
void Accept(HWND frame)
{
    PostMessageW(frame, WM_COMMAND, IDOK, 0);
}

void Cancel(HWND frame)
{
    ClickDialogSoftKey(frame, 1);
}
} // namespace

TEST(ConnectionPage, ProxyTypeAndAuthenticationDecideWhatIsEnabled)
{
    CServices services(SettingsFile(L"optedit-conn-enable.zav"));
    struct TCase
    {
        int type; // index in the list, reached with the cursor keys
        bool auth;
        bool server;
        bool user;
    };
    const TCase cases[] = {
        {0, true, false, false}, {1, false, true, false}, {2, true, true, true},
        {3, false, true, false}, {3, true, true, true},   {0, false, false, false},
    };
    const int serverItems[] = {IDC_OE_SERVER_LABEL, IDC_OE_SERVER, IDC_OE_PORT_LABEL, IDC_OE_PORT, IDC_OE_AUTH};
    const int userItems[] = {IDC_OE_USER_LABEL, IDC_OE_USER, IDC_OE_PASSWORD_LABEL, IDC_OE_PASSWORD};
    RunPages(0, [&](CPagesHost&, HWND frame, HWND page) {
        EXPECT_TRUE(Enabled(page, IDC_OE_PROXYTYPE));
        for (const TCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "type " << c.type << " auth " << c.auth);
            ChooseProxyType(page, c.type);
            ASSERT_EQ(c.type, SendDlgItemMessageW(page, IDC_OE_PROXYTYPE, CB_GETCURSEL, 0, 0));
            bool ticked = SendDlgItemMessageW(page, IDC_OE_AUTH, BM_GETCHECK, 0, 0) == BST_CHECKED;
            if (ticked != c.auth)
            {
                // The box is clicked while a proxy is chosen, then the type is set again.
                ChooseProxyType(page, 1);
                ClickItem(page, IDC_OE_AUTH);

                ChooseProxyType(page, c.type);
            }
            ASSERT_EQ(c.auth, SendDlgItemMessageW(page, IDC_OE_AUTH, BM_GETCHECK, 0, 0) == BST_CHECKED);
            for (int id : serverItems)
                EXPECT_EQ(c.server, Enabled(page, id)) << "control " << id;
            for (int id : userItems)
                EXPECT_EQ(c.user, Enabled(page, id)) << "control " << id;
        }
        Cancel(frame);
    });
}

TEST(ConnectionPage, StoresTheProxyOnlyWhenAcceptedAndKeepsThePasswordHidden)
{
    std::wstring file = SettingsFile(L"optedit-conn-store.zav");
    CServices services(file);
    const wchar_t kPassword[] = L"sesame4321";

    // Cancel: the defaults stay as they were.
    RunPages(0, [&](CPagesHost&, HWND frame, HWND page) {
        ChooseProxyType(page, 1);
        ClickItem(page, IDC_OE_SERVER);
        TypeText(L"proxy.test");
        Cancel(frame);
    });
    EXPECT_EQ(0u, services.m_net->GetDefaultSettings().m_nProxyType);
    EXPECT_EQ(L"", Wide(services.m_net->GetDefaultSettings().m_sProxyHost));

    // SOCKS 5 with a user; the port field left empty stores 0.
    RunPages(0, [&](CPagesHost&, HWND frame, HWND page) {
        EXPECT_NE(0, GetWindowLongW(GetDlgItem(page, IDC_OE_PASSWORD), GWL_STYLE) & ES_PASSWORD);
        ChooseProxyType(page, 3);
        ClickItem(page, IDC_OE_SERVER);
        TypeText(L"socks.test");
        ClickItem(page, IDC_OE_PORT);
        SendDlgItemMessageW(page, IDC_OE_PORT, EM_SETSEL, 0, -1);
        Key(VK_DELETE);
        ClickItem(page, IDC_OE_AUTH);
        ClickItem(page, IDC_OE_USER);
        TypeText(L"bob");
        ClickItem(page, IDC_OE_PASSWORD);
        TypeText(kPassword);
        Accept(frame);
    });
    CConnectionSettings stored = services.m_net->GetDefaultSettings();
    EXPECT_EQ(3u, stored.m_nProxyType);
    EXPECT_EQ(L"socks.test", Wide(stored.m_sProxyHost));
    EXPECT_EQ(0u, stored.m_nProxyPort);
    EXPECT_TRUE(stored.m_bProxyAuth);
    EXPECT_EQ(L"bob", Wide(stored.m_sProxyLogin));
    EXPECT_EQ(kPassword, Wide(stored.m_sProxyPassword));

    // After a restart the page shows what was stored; the file never holds the password.
    services.Restart();
    std::vector<unsigned char> bytes = ReadFileBytes(file);
    ASSERT_FALSE(bytes.empty());
    std::string narrow = Narrow(kPassword);
    EXPECT_EQ(bytes.end(), std::search(bytes.begin(), bytes.end(), narrow.begin(), narrow.end()));
    std::wstring server;
    int type = -1;
    bool user = false;
    RunPages(0, [&](CPagesHost&, HWND frame, HWND page) {
        wchar_t text[64] = {};
        GetDlgItemTextW(page, IDC_OE_SERVER, text, 64);
        server = text;
        type = static_cast<int>(SendDlgItemMessageW(page, IDC_OE_PROXYTYPE, CB_GETCURSEL, 0, 0));
        user = Enabled(page, IDC_OE_PASSWORD);
        Cancel(frame);
    });
    EXPECT_EQ(L"socks.test", server);
    EXPECT_EQ(3, type);
    EXPECT_TRUE(user);
    EXPECT_EQ(kPassword, Wide(services.m_net->GetDefaultSettings().m_sProxyPassword));
}

TEST(AccountsPage, AddUpDownAndDeleteReachTheStoredAccounts)
{
    CServices services(SettingsFile(L"optedit-accounts.zav"));
    services.Account(L"alice");
    services.Account(L"bob");
    ZAV_GUID added = services.m_pm->GetProtocolByIndex(0).m_guid;
    std::vector<std::wstring> beforeStore;
    const std::wstring newName = L"dave";
    std::wstring addedName;
    int rowsAfterRefusal = 0;
    RunPages(1, [&](CPagesHost&, HWND frame, HWND page) {
        ASSERT_EQ(2, RowCount(page));
        EXPECT_EQ(0, SelectedRow(page));

        // Add: the protocols' menu, the first protocol, then the new account's own dialog.
        ASSERT_TRUE(ClickForMenu(page, IDC_OE_ADD));
        Key(VK_RETURN);
        HWND settings = WaitForDialogOtherThan({frame});
        ASSERT_NE(nullptr, settings);
        PostMessageW(settings, WM_COMMAND, IDCANCEL, 0);
        ASSERT_EQ(frame, WaitForDialogOtherThan({settings}));
        EXPECT_EQ(3, RowCount(page));
        EXPECT_EQ(2, SelectedRow(page));
        EXPECT_EQ(3u, services.m_pm->GetAccountCount()) << "adding takes effect at once";
        addedName = services.Names().back();
        NameNewest(services, L"dave");

        // Up on the new row, Up again on the top row (nothing), Down on the last row (nothing).
        ClickItem(page, IDC_OE_UP);
        EXPECT_EQ(1, SelectedRow(page));
        ClickItem(page, IDC_OE_UP);
        ClickItem(page, IDC_OE_UP);
        EXPECT_EQ(0, SelectedRow(page));
        ClickRow(page, 2);
        ClickItem(page, IDC_OE_DOWN);
        EXPECT_EQ(2, SelectedRow(page));

        // Delete bob (the last row): refused once, then agreed.
        HWND question = ClickForDialog(page, IDC_OE_DELETE);
        ASSERT_NE(nullptr, question);
        Key(VK_ESCAPE);
        ASSERT_EQ(frame, WaitForDialogOtherThan({question}));
        rowsAfterRefusal = RowCount(page);
        question = ClickForDialog(page, IDC_OE_DELETE);
        ASSERT_NE(nullptr, question);
        Key(VK_RETURN);
        ASSERT_EQ(frame, WaitForDialogOtherThan({question}));
        EXPECT_EQ(2, RowCount(page));
        EXPECT_EQ(1, SelectedRow(page));

        // Down on alice (now row 1 of 2) is the last row: nothing; Up makes her first.
        ClickItem(page, IDC_OE_DOWN);
        ClickItem(page, IDC_OE_UP);
        EXPECT_EQ(0, SelectedRow(page));
        beforeStore = services.Names();
        Accept(frame);
    });
    EXPECT_EQ(3, rowsAfterRefusal);
    EXPECT_EQ((std::vector<std::wstring>{L"alice", L"bob", addedName}), beforeStore)
        << "moving and deleting wait for the dialog to store";
    EXPECT_EQ((std::vector<std::wstring>{L"alice", addedName}), services.Names());

    services.Restart();
    EXPECT_EQ((std::vector<std::wstring>{L"alice", newName}), services.Names());
    ASSERT_EQ(2u, services.m_pm->GetAccountCount());
    EXPECT_TRUE(services.m_pm->GetAccountProtocol(services.m_pm->GetAccountId(1)).m_guid == added);
}

TEST(AccountsPage, CancelKeepsTheAccountsButTheOneAddedAtOnce)
{
    CServices services(SettingsFile(L"optedit-accounts-cancel.zav"));
    services.Account(L"alice");
    services.Account(L"bob");
    services.Account(L"carol");
    const std::wstring newName = L"dave";
    std::wstring addedName;
    RunPages(1, [&](CPagesHost&, HWND frame, HWND page) {
        ClickItem(page, IDC_OE_DOWN);
        ClickRow(page, 2);
        HWND question = ClickForDialog(page, IDC_OE_DELETE);
        ASSERT_NE(nullptr, question);
        Key(VK_RETURN);
        ASSERT_EQ(frame, WaitForDialogOtherThan({question}));
        ASSERT_TRUE(ClickForMenu(page, IDC_OE_ADD));
        Key(VK_RETURN);
        HWND settings = WaitForDialogOtherThan({frame});
        ASSERT_NE(nullptr, settings);
        PostMessageW(settings, WM_COMMAND, IDCANCEL, 0);
        ASSERT_EQ(frame, WaitForDialogOtherThan({settings}));
        EXPECT_EQ(3, RowCount(page));
        addedName = services.Names().back();
        NameNewest(services, L"dave");
        Cancel(frame);
    });
    services.Restart();
    EXPECT_EQ((std::vector<std::wstring>{L"alice", L"bob", L"carol", newName}), services.Names());
}

TEST(AccountsPage, AnAccountThatCannotBeMadeAddsNoRowAndOpensNothing)
{
    CServices services(SettingsFile(L"optedit-accounts-refused.zav"));
    services.Account(L"alice");
    ASSERT_NE(nullptr, Plugin().refuseCreate);
    int rows = -1;
    HWND opened = nullptr;
    RunPages(1, [&](CPagesHost&, HWND frame, HWND page) {
        Plugin().refuseCreate(1);
        ASSERT_TRUE(ClickForMenu(page, IDC_OE_ADD));
        Key(VK_RETURN);
        opened = WaitForDialogOtherThan({frame}, 1500);
        rows = RowCount(page);
        if (opened)
            PostMessageW(opened, WM_COMMAND, IDCANCEL, 0);
        Cancel(frame);
    });
    Plugin().refuseCreate(0);
    EXPECT_EQ(nullptr, opened);
    EXPECT_EQ(1, rows);
    EXPECT_EQ(1u, services.m_pm->GetAccountCount());
}
