// The XMPP account's options pages on real windows: load, the commands, and what a save stores.
#include "XmppAccountFixture.h"
#include "XmppOptionsPages.h"
#include "XmppPagesRes.h"
#include "XmppDetailsPages.h"
#include <commctrl.h>

// Static members need exactly one definition in the program, so they stand in a source file and
// not in the fixture's header.
int XmppTest::AccountFixture::s_count = 0;
XmppTest::AccountFixture* XmppTest::AccountFixture::s_fixture = nullptr;

using namespace XmppTest;

namespace
{
// Stands in for the options dialog: it owns the two pages and the plain window they are created
// on, so tests can drive the controls directly and save without a modal loop.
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
        // The pages go before their parent window and before the base class takes down the account
        // they came from. Deleting a null pointer does nothing, so a test that never called Open
        // is fine too.
        delete m_account_page;
        delete m_expert;
        DestroyWindow(m_parent);
        AccountFixture::TearDown();
    }
    // Both pages, as the options dialog gets and shows them.
    void Open()
    {
        // The caller owns the pages it was given. Dropping the old pair lets a test call Open
        // again after a save and see what the pages load from the stored settings.
        delete m_account_page;
        delete m_expert;
        CPageArray pages(2);
        m_account->OnGetOptionsDlgInfo(&pages);
        ASSERT_EQ(2, pages.GetCount());
        // The array holds interface pointers, so the cast goes down through the common page class.
        // static_cast checks nothing at run time: the order, account page first and expert page
        // second, has to hold.
        m_account_page = static_cast<CXmppAccountPage*>(static_cast<UI::CZavWMUI_SettingsPan*>(pages[0]));
        m_expert = static_cast<CXmppExpertPage*>(static_cast<UI::CZavWMUI_SettingsPan*>(pages[1]));
        ASSERT_TRUE(m_account_page->Create(m_parent));
        ASSERT_TRUE(m_expert->Create(m_parent));
    }
    // The argument 1 makes a page store its fields, and the result 1 means it accepted them.
    // Nothing is reloaded, so the controls keep their text and a test can go on editing after a
    // save.
    void Save()
    {
        EXPECT_EQ(1, m_account_page->DoDataExchange(1));
        EXPECT_EQ(1, m_expert->DoDataExchange(1));
    }
    // Both pages have controls with the same ids, such as IDC_XMPP_SERVER and IDC_XMPP_PORT, so
    // the page must be chosen along with the id.
    HWND A(int id) { return m_account_page->GetDlgItem(id); }
    HWND E(int id) { return m_expert->GetDlgItem(id); }
    // Reads at most 511 characters plus the terminator; longer text would be cut.
    std::wstring Text(HWND w)
    {
        wchar_t b[512];
        GetWindowTextW(w, b, 512);
        return b;
    }
    bool Ticked(HWND w) { return SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED; }
    void Type(HWND w, const wchar_t* text) { SetWindowTextW(w, text); }
    // BM_CLICK acts like a user's click and notifies the page, so its handlers run. Setting the
    // check state with BM_SETCHECK would change the box without telling the page.
    void Click(HWND w) { SendMessageW(w, BM_CLICK, 0, 0); }

    HWND m_parent = nullptr;
    CXmppAccountPage* m_account_page = nullptr;
    CXmppExpertPage* m_expert = nullptr;
};

TEST_F(XmppPages, PasswordIsSavedWholeAndOnlyWhenEdited)
{
    // Starts from no stored password, which is why the box is expected unticked and the show
    // button enabled.
    m_pm->Set(L"Account password", L"");
    Open();
    EXPECT_EQ(L"alice", Text(A(IDC_XMPP_NAME)));
    EXPECT_EQ(L"Account", Text(A(IDC_XMPP_LABEL_ACCOUNT)));
    EXPECT_FALSE(Ticked(A(IDC_XMPP_SAVE)));
    EXPECT_TRUE(IsWindowEnabled(A(IDC_XMPP_SHOW)));
    // Twenty characters against a mask of fourteen: a save that took the mask or cut the text
    // would show up in the comparison.
    const wchar_t twenty[] = L"p4ssw0rd-of-20-chars";
    Type(A(IDC_XMPP_PASSWORD), twenty);
    Click(A(IDC_XMPP_SAVE));
    Save();
    EXPECT_EQ(twenty, Wide(m_account->GetPassword())) << "read whole";
    // Position 0 means the stored text begins with the prefix; text without it would give npos and
    // fail.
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
    // The field already showed these same fourteen asterisks, so comparing text with the mask
    // could not tell the cases apart. What counts is that the field was edited.
    Save();
    EXPECT_EQ(L"**************", Wide(m_account->GetPassword()));
    // Unticking "Save password" clears it.
    Open();
    // With a password stored the box loads ticked, so a single click unticks it.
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
    // One click on the account page must move the port on both pages, 5222 to 5223, and the second
    // click must bring both back.
    Click(A(IDC_XMPP_SSL));
    EXPECT_EQ(L"5223", Text(A(IDC_XMPP_PORT)));
    EXPECT_EQ(L"5223", Text(E(IDC_XMPP_PORT)));
    Click(A(IDC_XMPP_SSL));
    EXPECT_EQ(L"5222", Text(A(IDC_XMPP_PORT)));
    EXPECT_EQ(L"5222", Text(E(IDC_XMPP_PORT)));
    // Manual settings off: the account's server and port become the connection's.
    Type(A(IDC_XMPP_SERVER), L"jabber.example");
    Type(A(IDC_XMPP_PORT), L"5269");
    // Windows lets a program set the text of a disabled field, so the expert page really holds
    // this name at the save, and the test shows that it is not used.
    Type(E(IDC_XMPP_SERVER), L"ignored.example");
    Save();
    EXPECT_EQ(L"jabber.example", m_pm->String(L"Manual connection server"));
    EXPECT_EQ(5269, m_pm->Number(L"Manual connection port"));
    EXPECT_EQ(0, m_pm->Number(L"Manual connection settings"));
    // On: the expert page's own host and port.
    Open();
    // The last save stored manual settings as 0, so this click turns them on.
    Click(E(IDC_XMPP_MANUAL));
    EXPECT_TRUE(IsWindowEnabled(E(IDC_XMPP_SERVER)));
    Type(E(IDC_XMPP_SERVER), L"connect.example");
    Type(E(IDC_XMPP_PORT), L"443");
    // Compression is on by default, so one click turns it off and the save stores 0.
    Click(E(IDC_XMPP_COMPRESSION));
    Save();
    EXPECT_EQ(L"connect.example", m_pm->String(L"Manual connection server"));
    EXPECT_EQ(443, m_pm->Number(L"Manual connection port"));
    EXPECT_EQ(1, m_pm->Number(L"Manual connection settings"));
    EXPECT_EQ(0, m_pm->Number(L"Compression"));
    // A port field that is no number leaves the port as it was.
    Type(A(IDC_XMPP_PORT), L"");
    // The account port was stored as 5269 by the first save in this test; the empty field must
    // leave that number and not turn it into 0.
    Save();
    EXPECT_EQ(5269, m_pm->Number(L"Account port"));
}

// Saves the account page after one edit at a time. The rows run in order and their counts add up:
// after resource, server and name the expected totals are 0, 1 and 2.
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
        {
            // The notice may come after the save has returned, so the test waits for it. A row
            // that expects none has nothing to wait for and relies on the pause below.
            EXPECT_TRUE(m_probe->WaitFor([&] { return m_probe->accountChanged == expected; })) << r.value;
        }
        // Gives a surplus notice time to arrive, so that one too many is caught and not just one
        // too few.
        Sleep(50);
        // The counter is read under the probe's lock because notices can arrive while the test
        // runs.
        CZavLock lock(m_probe->m_lock);
        EXPECT_EQ(expected, m_probe->accountChanged) << r.value;
    }
    EXPECT_EQ(L"Phone", m_pm->String(L"Account resource"));
    // A connected account shows its settings disabled.
    Online();
    Open();
    EXPECT_FALSE(IsWindowEnabled(A(IDC_XMPP_NAME)));
    EXPECT_FALSE(IsWindowEnabled(E(IDC_XMPP_COMPRESSION)));
    // Puts the account back offline before the fixture is taken down.
    m_account->SetStateForTests(0, 0);
}

class XmppGooglePages : public XmppPages
{
protected:
    // Changing the kind is enough to run the same helpers against a preset account.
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
    // The recorder's ids start at 1000 and each kind has a block of 18 images, so the fourth kind
    // starts at 3 * 18 = 54. Entry 17 of the block gives 1071 for the expert page, entry 16 gives
    // 1070 for the account page.
    EXPECT_EQ(1000 + 54 + 17, m_expert->GetIcons()[0]);
    EXPECT_EQ(1000 + 54 + 16, m_account_page->GetIcons()[0]);
}
}

namespace
{
// Adds one real contact and the details pages. The account goes online just long enough to receive
// the roster and is offline again when a test begins, so opening pages should send nothing.
class XmppDetails : public XmppPages
{
protected:
    void SetUp() override
    {
        XmppPages::SetUp();
        Online();
        Roster("<item jid='bob@zav.test' subscription='both'><group>Friends</group></item>");
        // The roster is handled asynchronously, so the contact's id can be read only once it has
        // appeared in the list.
        ASSERT_TRUE(Eventually([&] { return Contacts().size() == 1; }));
        m_bob = Contacts()[L"bob@zav.test"].id;
        m_account->SetStateForTests(0, 0);
        // Called for its effect, with the result dropped: the tests expect Wire() to be empty
        // after the pages open, so traffic from the online phase must be taken out first.
        Wire();
    }
    void TearDown() override
    {
        for (UI::CZavWMUI_SettingsPan* p : m_pages)
            delete p;
        XmppPages::TearDown();
    }
    // The seven pages of the own account (contact 0) or of a contact, created on the parent.
    void OpenDetails(unsigned int contact)
    {
        for (UI::CZavWMUI_SettingsPan* p : m_pages)
            delete p;
        // Without this, a failure further down would leave deleted pages in the vector for
        // TearDown to delete again.
        m_pages.clear();
        CPageArray pages(7);
        if (contact)
            m_account->OnGetContactDetailsDlgInfo(contact, &pages);
        else
            m_account->OnGetAccountDetailsDlgInfo(&pages);
        ASSERT_EQ(7, pages.GetCount());
        for (int i = 0; i < 7; ++i)
        {
            m_pages.push_back(static_cast<UI::CZavWMUI_SettingsPan*>(pages[i]));
            ASSERT_TRUE(m_pages.back()->Create(m_parent)) << i;
        }
    }
    // page is the position in the dialog, from 0 for General to 6 for About.
    HWND D(int page, int id) { return static_cast<UI::CZavWMUI_Dlg*>(m_pages[static_cast<size_t>(page)])->GetDlgItem(id); }
    // Meant for edit controls only; in other window classes the same style bit means something
    // else.
    bool ReadOnly(HWND w) { return (GetWindowLongW(w, GWL_STYLE) & ES_READONLY) != 0; }
    void Item(const wchar_t* key, const wchar_t* value) { m_cl->SetItemString(m_bob, CZavString(key), CZavString(value)); }

    unsigned int m_bob = 0;
    std::vector<UI::CZavWMUI_SettingsPan*> m_pages;
};

TEST_F(XmppDetails, ContactPagesShowTheVCardAndKeepTheNote)
{
    // Nickname and display name are both set, and differ, so the check below shows which of them
    // the contact's page prefers.
    Item(L"Jabber: nick name", L"Bobby");
    Item(L"Jabber: display name", L"Robert B.");
    Item(L"Jabber: home city", L"Tver");
    Item(L"Jabber: cell phone", L"+7 900");
    Item(L"Jabber: gender", L"Male");
    unsigned char age = 33;
    m_cl->SetItemByte(m_bob, CZavString(L"Jabber: age"), &age);
    unsigned short year = 2100;
    unsigned char month = 5, day = 7;
    m_cl->SetItemWord(m_bob, CZavString(L"Jabber: birth year"), &year);
    m_cl->SetItemByte(m_bob, CZavString(L"Jabber: birth month"), &month);
    m_cl->SetItemByte(m_bob, CZavString(L"Jabber: birth day"), &day);
    OpenDetails(m_bob);
    EXPECT_TRUE(Wire().empty()) << "offline: nothing is asked";
    const wchar_t* titles[] = {L"General", L"Home", L"Work", L"Company", L"Phones", L"Personal", L"About"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(titles[i], Wide(m_pages[static_cast<size_t>(i)]->GetTitle()));
    EXPECT_EQ(L"bob@zav.test", Text(D(0, IDC_XMPP_D_ACCOUNT)));
    EXPECT_EQ(L"Bobby", Text(D(0, IDC_XMPP_D_DISPLAY))) << "the contact's nickname";
    // The label ids count up from IDC_XMPP_D_LABEL, and offset 1 is the label of the display name.
    EXPECT_EQ(L"Display name", Text(D(0, IDC_XMPP_D_LABEL + 1)));
    EXPECT_EQ(L"Tver", Text(D(1, IDC_XMPP_D_HOME_CITY)));
    EXPECT_EQ(L"+7 900", Text(D(4, IDC_XMPP_D_CELL)));
    EXPECT_EQ(L"Male", Text(D(5, IDC_XMPP_D_GENDER)));
    EXPECT_EQ(L"33", Text(D(5, IDC_XMPP_D_AGE)));
    EXPECT_EQ(L"", Text(D(5, IDC_XMPP_D_BIRTHDAY))) << "a year of 2100 shows nothing";
    struct Field
    {
        int page, id;
    } fields[] = {{0, IDC_XMPP_D_ACCOUNT}, {0, IDC_XMPP_D_LAST}, {1, IDC_XMPP_D_HOME_STREET}, {2, IDC_XMPP_D_WORK_EMAIL},
                  {3, IDC_XMPP_D_POSITION}, {4, IDC_XMPP_D_WORK_FAX}, {5, IDC_XMPP_D_HOME_PAGE}, {6, IDC_XMPP_D_ABOUT}};
    // The table has at least one field from each of the seven pages, the note being the one edit
    // field expected to be writable.
    for (const Field& f : fields)
        EXPECT_TRUE(ReadOnly(D(f.page, f.id))) << f.page << " " << f.id;
    EXPECT_FALSE(ReadOnly(D(6, IDC_XMPP_D_NOTE)));
    Type(D(6, IDC_XMPP_D_NOTE), L"owes me a beer");
    // Every page is saved, not just About, so a page that wrongly wrote its read-only fields back
    // would be run as well.
    for (UI::CZavWMUI_SettingsPan* p : m_pages)
        EXPECT_EQ(1, p->DoDataExchange(1));
    EXPECT_EQ(L"owes me a beer", String(m_bob, L"Jabber: notes"));
    EXPECT_EQ(L"Tver", String(m_bob, L"Jabber: home city")) << "contact pages store nothing else";
    // A date in range shows as a date.
    year = 1980;
    m_cl->SetItemWord(m_bob, CZavString(L"Jabber: birth year"), &year);
    OpenDetails(m_bob);
    // The date's format depends on the system's locale; "80" is found whether the year is written
    // with two digits or four.
    EXPECT_NE(std::wstring::npos, Text(D(5, IDC_XMPP_D_BIRTHDAY)).find(L"80")) << Text(D(5, IDC_XMPP_D_BIRTHDAY));
}

TEST_F(XmppDetails, OwnPagesEditAndPublishOnTheListener)
{
    m_pm->Set(L"Jabber: display name", L"Alice A.");
    m_pm->Set(L"Jabber: gender", L"Female");
    OpenDetails(0);
    EXPECT_TRUE(Wire().empty()) << "offline: nothing is asked";
    EXPECT_EQ(L"alice", Text(D(0, IDC_XMPP_D_ACCOUNT)));
    EXPECT_TRUE(ReadOnly(D(0, IDC_XMPP_D_ACCOUNT)));
    EXPECT_FALSE(ReadOnly(D(0, IDC_XMPP_D_DISPLAY)));
    EXPECT_EQ(L"Alice A.", Text(D(0, IDC_XMPP_D_DISPLAY))) << "the own display name";
    HWND gender = D(5, IDC_XMPP_D_GENDER);
    EXPECT_EQ(3, SendMessageW(gender, CB_GETCOUNT, 0, 0));
    // Entry 1 is Female. Entry 0, chosen below, is the blank one and is stored as empty text.
    EXPECT_EQ(1, SendMessageW(gender, CB_GETCURSEL, 0, 0));
    Type(D(0, IDC_XMPP_D_DISPLAY), L"Alice Liddell");
    // The read-only style stops typing but not SetWindowTextW, so the field does hold the false
    // name when the page is saved.
    Type(D(0, IDC_XMPP_D_ACCOUNT), L"mallory");
    Type(D(4, IDC_XMPP_D_HOME_PHONE), L"555");
    // CB_SETCURSEL sends the page no selection notice, so the save has to read the current entry
    // from the box itself.
    SendMessageW(gender, CB_SETCURSEL, 0, 0);
    SYSTEMTIME t = {};
    t.wYear = 1990;
    t.wMonth = 2;
    t.wDay = 3;
    SendMessageW(D(5, IDC_XMPP_D_BIRTHDAY), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
    Type(D(6, IDC_XMPP_D_NOTE), L"my note");
    // The hook lambda captures nothing, so its result needs static storage, and volatile makes the
    // polling loop read it afresh. It is reset because a static keeps its value if the test is
    // repeated in one process.
    static volatile DWORD s_ran = 0;
    s_ran = 0;
    CXmppAccount::s_commandHook = [](unsigned int thread) { s_ran = thread; };
    for (UI::CZavWMUI_SettingsPan* p : m_pages)
        EXPECT_EQ(1, p->DoDataExchange(1));
    EXPECT_EQ(L"Alice Liddell", m_pm->String(L"Jabber: display name"));
    EXPECT_EQ(L"alice", m_pm->String(L"Account name")) << "the account name is not stored";
    EXPECT_EQ(L"555", m_pm->String(L"Jabber: home phone"));
    EXPECT_EQ(L"", m_pm->String(L"Jabber: gender"));
    EXPECT_EQ(1990, m_pm->Number(L"Jabber: birth year"));
    EXPECT_EQ(2, m_pm->Number(L"Jabber: birth month"));
    EXPECT_EQ(L"my note", m_pm->String(L"Jabber: notes"));
    // Thread ids are never 0, so 0 means that the command has not run yet.
    ASSERT_TRUE(Eventually([&] { return s_ran != 0; })) << "the About page asks for the publish";
    // The publish must not run on the thread that saves the pages, which here is the test's own.
    EXPECT_NE(GetCurrentThreadId(), s_ran);
    // A stored year of 2100 shows no date.
    unsigned short year = 2100;
    m_pm->SetAccountWord(kAccountId, CZavString(L"Jabber: birth year"), &year);
    OpenDetails(0);
    SYSTEMTIME shown = {};
    // Month and day are still the 2 and 3 saved above; the year alone makes the picker show no
    // date.
    EXPECT_EQ(GDT_NONE, SendMessageW(D(5, IDC_XMPP_D_BIRTHDAY), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown)));
}
}
