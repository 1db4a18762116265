// The XMPP account's options pages on real windows: load, the commands, and what a save stores.
#include "XmppAccountFixture.h"
#include "XmppOptionsPages.h"
#include "XmppPagesRes.h"

int XmppTest::AccountFixture::s_count = 0;
XmppTest::AccountFixture* XmppTest::AccountFixture::s_fixture = nullptr;

using namespace XmppTest;

namespace
{
class XmppPages : public AccountFixture
{
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        m_parent = CreateWindowExW(0, L"STATIC", L"pages", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(m_parent);
    }
    void TearDown() override
    {
        delete m_account_page;
        delete m_expert;
        DestroyWindow(m_parent);
        AccountFixture::TearDown();
    }
    // Both pages, as the options dialog gets and shows them.
    void Open()
    {
        delete m_account_page;
        delete m_expert;
        CPageArray pages(2);
        m_account->OnGetOptionsDlgInfo(&pages);
        ASSERT_EQ(2, pages.GetCount());
        m_account_page = static_cast<CXmppAccountPage*>(static_cast<UI::CZavWMUI_SettingsPan*>(pages[0]));
        m_expert = static_cast<CXmppExpertPage*>(static_cast<UI::CZavWMUI_SettingsPan*>(pages[1]));
        ASSERT_TRUE(m_account_page->Create(m_parent));
        ASSERT_TRUE(m_expert->Create(m_parent));
    }
    void Save()
    {
        EXPECT_EQ(1, m_account_page->DoDataExchange(1));
        EXPECT_EQ(1, m_expert->DoDataExchange(1));
    }
    HWND A(int id) { return m_account_page->GetDlgItem(id); }
    HWND E(int id) { return m_expert->GetDlgItem(id); }
    std::wstring Text(HWND w)
    {
        wchar_t b[512];
        GetWindowTextW(w, b, 512);
        return b;
    }
    bool Ticked(HWND w) { return SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED; }
    void Type(HWND w, const wchar_t* text) { SetWindowTextW(w, text); }
    void Click(HWND w) { SendMessageW(w, BM_CLICK, 0, 0); }

    HWND m_parent = nullptr;
    CXmppAccountPage* m_account_page = nullptr;
    CXmppExpertPage* m_expert = nullptr;
};

TEST_F(XmppPages, PasswordIsSavedWholeAndOnlyWhenEdited)
{
    m_pm->Set(L"Account password", L"");
    Open();
    EXPECT_EQ(L"alice", Text(A(IDC_XMPP_NAME)));
    EXPECT_EQ(L"Account", Text(A(IDC_XMPP_LABEL_ACCOUNT)));
    EXPECT_FALSE(Ticked(A(IDC_XMPP_SAVE)));
    EXPECT_TRUE(IsWindowEnabled(A(IDC_XMPP_SHOW)));
    const wchar_t twenty[] = L"p4ssw0rd-of-20-chars";
    Type(A(IDC_XMPP_PASSWORD), twenty);
    Click(A(IDC_XMPP_SAVE));
    Save();
    EXPECT_EQ(twenty, Wide(m_account->GetPassword())) << "read whole";
    EXPECT_EQ(0u, m_pm->String(L"Account password").find(L"dpapi1:")) << "stored protected";
    // Loaded again: the mask stands for it, and saving the mask keeps it.
    Open();
    EXPECT_TRUE(Ticked(A(IDC_XMPP_SAVE)));
    EXPECT_EQ(L"**************", Text(A(IDC_XMPP_PASSWORD)));
    EXPECT_FALSE(IsWindowEnabled(A(IDC_XMPP_SHOW)));
    Save();
    EXPECT_EQ(twenty, Wide(m_account->GetPassword()));
    // A password that is itself fourteen asterisks, typed in, is stored.
    Type(A(IDC_XMPP_PASSWORD), L"**************");
    Save();
    EXPECT_EQ(L"**************", Wide(m_account->GetPassword()));
    // Unticking "Save password" clears it.
    Open();
    Click(A(IDC_XMPP_SAVE));
    Save();
    EXPECT_EQ(L"", Wide(m_account->GetPassword()));
}

TEST_F(XmppPages, SslToggleAndManualSettings)
{
    Open();
    EXPECT_EQ(L"5222", Text(A(IDC_XMPP_PORT)));
    EXPECT_FALSE(Ticked(E(IDC_XMPP_MANUAL))) << "any server: no manual settings";
    EXPECT_FALSE(IsWindowEnabled(E(IDC_XMPP_SERVER)));
    Click(A(IDC_XMPP_SSL));
    EXPECT_EQ(L"5223", Text(A(IDC_XMPP_PORT)));
    EXPECT_EQ(L"5223", Text(E(IDC_XMPP_PORT)));
    Click(A(IDC_XMPP_SSL));
    EXPECT_EQ(L"5222", Text(A(IDC_XMPP_PORT)));
    EXPECT_EQ(L"5222", Text(E(IDC_XMPP_PORT)));
    // Manual settings off: the account's server and port become the connection's.
    Type(A(IDC_XMPP_SERVER), L"jabber.example");
    Type(A(IDC_XMPP_PORT), L"5269");
    Type(E(IDC_XMPP_SERVER), L"ignored.example");
    Save();
    EXPECT_EQ(L"jabber.example", m_pm->String(L"Manual connection server"));
    EXPECT_EQ(5269, m_pm->Number(L"Manual connection port"));
    EXPECT_EQ(0, m_pm->Number(L"Manual connection settings"));
    // On: the expert page's own host and port.
    Open();
    Click(E(IDC_XMPP_MANUAL));
    EXPECT_TRUE(IsWindowEnabled(E(IDC_XMPP_SERVER)));
    Type(E(IDC_XMPP_SERVER), L"connect.example");
    Type(E(IDC_XMPP_PORT), L"443");
    Click(E(IDC_XMPP_COMPRESSION));
    Save();
    EXPECT_EQ(L"connect.example", m_pm->String(L"Manual connection server"));
    EXPECT_EQ(443, m_pm->Number(L"Manual connection port"));
    EXPECT_EQ(1, m_pm->Number(L"Manual connection settings"));
    EXPECT_EQ(0, m_pm->Number(L"Compression"));
    // A port field that is no number leaves the port as it was.
    Type(A(IDC_XMPP_PORT), L"");
    Save();
    EXPECT_EQ(5269, m_pm->Number(L"Account port"));
}

TEST_F(XmppPages, AccountChangedOnlyForNameOrServer)
{
    Open();
    struct Row
    {
        int field;
        const wchar_t* value;
        int changed;
    } rows[] = {{IDC_XMPP_RESOURCE, L"Phone", 0}, {IDC_XMPP_SERVER, L"other.example", 1}, {IDC_XMPP_NAME, L"bob", 1}};
    int expected = 0;
    for (const Row& r : rows)
    {
        Type(A(r.field), r.value);
        EXPECT_EQ(1, m_account_page->DoDataExchange(1));
        expected += r.changed;
        if (r.changed)
            EXPECT_TRUE(m_probe->WaitFor([&] { return m_probe->accountChanged == expected; })) << r.value;
        Sleep(50);
        CZavLock lock(m_probe->m_lock);
        EXPECT_EQ(expected, m_probe->accountChanged) << r.value;
    }
    EXPECT_EQ(L"Phone", m_pm->String(L"Account resource"));
    // A connected account shows its settings disabled.
    Online();
    Open();
    EXPECT_FALSE(IsWindowEnabled(A(IDC_XMPP_NAME)));
    EXPECT_FALSE(IsWindowEnabled(E(IDC_XMPP_COMPRESSION)));
    m_account->SetStateForTests(0, 0);
}

class XmppGooglePages : public XmppPages
{
protected:
    unsigned int Kind() override { return XmppKindGoogle; }
};

TEST_F(XmppGooglePages, GoogleTalkDefaults)
{
    Open();
    EXPECT_EQ(L"5223", Text(A(IDC_XMPP_PORT)));
    EXPECT_TRUE(Ticked(A(IDC_XMPP_SSL)));
    EXPECT_TRUE(Ticked(E(IDC_XMPP_MANUAL)));
    EXPECT_EQ(L"talk.google.com", Text(E(IDC_XMPP_SERVER)));
    EXPECT_EQ(L"Expert", Wide(m_expert->GetTitle()));
    ASSERT_EQ(1, m_expert->GetIcons().GetCount());
    EXPECT_EQ(1000 + 54 + 17, m_expert->GetIcons()[0]);
    EXPECT_EQ(1000 + 54 + 16, m_account_page->GetIcons()[0]);
}
}
