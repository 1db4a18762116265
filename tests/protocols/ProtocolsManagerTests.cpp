// The protocols manager against the real test plug-ins in the program's "Protos" tree.
#include <gtest/gtest.h>
// The services have slot-for-slot tables and no virtual destructors; nothing derives from them.
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
#include "ProtoTestSupport.h"
#include "PopupMenuModel.h"
#include "CoreServices.h"
#include "UI/ZavWMUI_Dlg.h"
#include <functional>
#include <thread>

using Services::CProtocolsManager;

namespace
{

// Each of these differs from the others in its first field, which is enough to give them a fixed
// order. kNoDestroy belongs to a module that lacks DestroyAccountFunc, and kUnknown is served by
// no plug-in; both must be unknown to the manager.
const ZAV_GUID kFirst = {0x00000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
const ZAV_GUID kSecond = {0x00000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
const ZAV_GUID kNoDestroy = {0x00000003, 0, 0, {0, 0, 0, 0, 0, 0, 0, 3}};
const ZAV_GUID kUnknown = {0x0000000F, 0, 0, {0, 0, 0, 0, 0, 0, 0, 15}};

// SetUp subscribes the recorder to these names. An event that is not listed here never reaches the
// recorder, so a check that it did not fire would pass without proving anything; add the name
// before testing for it.
const wchar_t* const kManagerEvents[] = {L"Init status info", L"Added", L"Deleted", L"Moved", L"Account changed",
                                         L"Status changed", L"Message sent", L"Details received",
                                         L"Contact details received", L"Search result", L"Add status button",
                                         L"Status button changed", L"Remove status button", L"Warning"};

// Each test gets its own bus, settings store, manager and recorder. The test plug-in is shared by
// the whole process, so its log and its switches carry over from one test to the next unless SetUp
// resets them.
class ProtocolsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Plugin().module != nullptr) << "the test plug-in is not in the Protos tree";
        Plugin().clearLog();
        Plugin().setDelay(0);
        // A null name with 0 lifts any hold a former test put on a request.
        Plugin().delayRequest(nullptr, 0);
        Plugin().refuseCreate(0);
        m_folder = TempFolder();
        m_bus = new Services::CServicesManager();
        // The tests play the GUI, which is the sender of this event; the id is kept because
        // FireEvent takes it instead of a name.
        m_nLanChanged = m_bus->RegisterEvent(GUID_Gui, Z(L"Lan changed"));
        m_store = new Services::CSettingsStore(m_bus, CZavString((m_folder + L"settings.zav").c_str()));
        m_pm = new CProtocolsManager(m_bus);
        m_rec = new CEventRecorder(m_bus);
        // The recorder takes the main window's part and fills the status list; without it the
        // global status would have no texts and the global menu no entries.
        m_rec->m_bFillStatuses = true;
        for (const wchar_t* name : kManagerEvents)
            m_rec->Subscribe(GUID_ProtocolsManager, name);
    }

    // The manager goes first because its destructor writes "Accounts data" through the bus into
    // the store. Recorder and store follow while the bus still exists, since the recorder removes
    // its listener there.
    void TearDown() override
    {
        DestroyManager();
        delete m_rec;
        delete m_store;
        m_bus->Shutdown();
        delete m_bus;
    }

    // Tests call this in their middle to play a shut-down and build a second manager afterwards.
    // The null makes a repeated call from TearDown harmless.
    void DestroyManager()
    {
        delete m_pm;
        m_pm = nullptr;
    }

    // The manager restores the saved accounts when it handles the loaded event. Draining its
    // listener means that GetAccountCount can be asked right after this returns.
    void Loaded()
    {
        m_bus->FireLoaded();
        Drain(m_bus, m_pm->GetListenerId());
    }

    // Lets the manager's thread and the recorder finish what was posted so far.
    void Settle()
    {
        // What the first round posts back to the manager's own queue is finished by the second.
        // The recorder is drained last because its events come from the manager's work.
        Drain(m_bus, m_pm->GetListenerId());
        Drain(m_bus, m_pm->GetListenerId());
        Drain(m_bus, m_rec->m_nListenerId);
    }

    // Returns 0 when the manager creates no account. A null name leaves the name the plug-in gives
    // by itself.
    unsigned int NewAccount(const ZAV_GUID& protocol, const wchar_t* name)
    {
        unsigned int id = m_pm->CreateAccount(protocol);
        if (id && name)
            Plugin().setName(id, name);
        return id;
    }

    std::wstring m_folder;
    Services::CServicesManager* m_bus = nullptr;
    Services::CSettingsStore* m_store = nullptr;
    CProtocolsManager* m_pm = nullptr;
    CEventRecorder* m_rec = nullptr;
    unsigned int m_nLanChanged = 0;
};

// Uvo is served by both plug-ins but counts once, which is why four protocols are expected. The
// one read first wins, and the test finds out which that is by listing the folder the same way
// instead of assuming an order.
TEST_F(ProtocolsManagerTest, FindsPluginsInProtosAndOrdersTheirProtocols)
{
    // Which of the two plug-ins serving Uvo is read first is the listing order.
    CZavArray<CZavString> folders;
    CZavFileSystem::GetDirectoryFiles(CProtocolsManager::GetProtocolsFolder(), 1, folders);
    std::wstring firstUvoPlugin;
    for (int i = 0; i < folders.GetCount() && firstUvoPlugin.empty(); ++i)
        if (Wide(folders[i]) == L"TestProto" || Wide(folders[i]) == L"TestProtoB")
            firstUvoPlugin = Wide(folders[i]);

    EXPECT_EQ(4u, m_pm->LoadProtocols());
    EXPECT_EQ(4u, m_pm->GetProtocolCount());

    // Null strings mark the protocol whose plug-in depends on the listing order; it is checked by
    // itself after the loop.
    struct Expected
    {
        ZAV_GUID guid;
        const wchar_t* plugin;
        const wchar_t* display;
    } expected[] = {{GUID_ProtoJabberMaker, L"TestProto", L"Maker XMPP"},
                    {GUID_ProtoUvo, nullptr, nullptr},
                    {kFirst, L"TestProtoB", L"First"},
                    {kSecond, L"TestProtoB", L"Second"}};
    for (unsigned int i = 0; i < 4; ++i)
    {
        Protocols::ProtocolEntry e = m_pm->GetProtocolByIndex(i);
        EXPECT_TRUE(e.m_guid == expected[i].guid) << "index " << i;
        if (expected[i].plugin)
        {
            EXPECT_EQ(expected[i].plugin, Wide(e.m_sPluginName));
            EXPECT_EQ(expected[i].display, Wide(e.m_sDisplayName));
        }
        // No core service here: the icons stay unregistered.
        EXPECT_EQ(Protocols::ProtocolEntry::NO_IMAGE, e.m_nIconImage);
    }
    Protocols::ProtocolEntry uvo = m_pm->GetProtocolByIndex(1);
    EXPECT_EQ(firstUvoPlugin, Wide(uvo.m_sPluginName));
    EXPECT_EQ(firstUvoPlugin == L"TestProto" ? L"Uvo" : L"Uvo B", Wide(uvo.m_sDisplayName));

    // The valid indexes are 0 to 3. One past the end gives an entry with empty strings, not an
    // error.
    Protocols::ProtocolEntry past = m_pm->GetProtocolByIndex(4);
    EXPECT_EQ(0, past.m_sPluginName.GetLength());
    EXPECT_EQ(0, past.m_sDisplayName.GetLength());

    // The module missing DestroyAccountFunc and the text file named like a module add nothing.
    EXPECT_EQ(nullptr, m_pm->FindProtocol(kNoDestroy));
    Protocols::ProtocolModule* maker = m_pm->FindProtocol(GUID_ProtoJabberMaker);
    ASSERT_NE(nullptr, maker);
    EXPECT_EQ(L"TestProto.dll", Wide(maker->m_sFileName));
    EXPECT_EQ(AppDir() + L"Protos\\TestProto\\", Wide(maker->m_sFolder));
    CZavString folder;
    EXPECT_TRUE(m_pm->GetProtocolFolderName(GUID_ProtoJabberMaker, folder));
    EXPECT_EQ(L"TestProto", Wide(folder));

    // The plug-in is unloaded again after it described its protocols.
    std::vector<std::wstring> lines = Plugin().Lines();
    // One line only: the queries above were answered from what LoadProtocols had gathered, without
    // asking the plug-in again. The log can still be read because Plugin() holds its own reference
    // to the DLL.
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), std::wstring(L"GetProtocolInfoFunc")));
}

// CompareProtocolGuids is static, so no manager is needed. The two preferred protocols come first
// and the others follow by GUID; GUID_ProtoJabber has no such preference and sorts after Uvo. Two
// equal GUIDs compare true, so the result means "not after" and not "strictly before".
TEST(ProtocolOrder, MakerXmppThenUvoThenGuidOrder)
{
    struct Case
    {
        ZAV_GUID a, b;
        bool before;
    } cases[] = {
        {GUID_ProtoJabberMaker, GUID_ProtoUvo, true},  {GUID_ProtoUvo, GUID_ProtoJabberMaker, false},
        {GUID_ProtoUvo, kFirst, true},                  {kFirst, GUID_ProtoUvo, false},
        {kFirst, kSecond, true},                        {kSecond, kFirst, false},
        {GUID_ProtoJabberMaker, kFirst, true},          {GUID_ProtoJabber, GUID_ProtoUvo, false},
        {GUID_ProtoJabberMaker, GUID_ProtoJabberMaker, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.before, CProtocolsManager::CompareProtocolGuids(c.a, c.b)) << Wide(c.a.GetString()) << " "
                                                                               << Wide(c.b.GetString());
}

TEST_F(ProtocolsManagerTest, CreatesAccountsInOrderAndNumbersThemOnlyWhenCreated)
{
    unsigned int first = m_pm->CreateAccount(GUID_ProtoUvo);
    ASSERT_NE(0u, first);
    // Account ids start at 0x10000001, so 0 stays free to mean failure here and the global status
    // elsewhere.
    EXPECT_GE(first, 0x10000001u);
    EXPECT_EQ(0u, m_pm->CreateAccount(kUnknown));    // no plug-in serves it
    EXPECT_EQ(0u, m_pm->CreateAccount(kNoDestroy));  // its plug-in was skipped
    // Arms a refusal for the next creation only: the Uvo account fails and the one after it
    // succeeds.
    Plugin().refuseCreate(1);
    EXPECT_EQ(0u, m_pm->CreateAccount(GUID_ProtoUvo)); // CreateAccountFunc returned 0
    unsigned int second = m_pm->CreateAccount(GUID_ProtoJabberMaker);
    // Three failed creations lie between the two accounts, yet the ids follow each other, so a
    // failure uses up no number.
    EXPECT_EQ(first + 1, second);
    EXPECT_EQ(2u, m_pm->GetAccountCount());
    EXPECT_EQ(first, m_pm->GetAccountId(0));
    EXPECT_EQ(second, m_pm->GetAccountId(1));
    EXPECT_EQ(0u, m_pm->GetAccountId(2));
    EXPECT_TRUE(m_pm->GetAccountProtocol(second).m_guid == GUID_ProtoJabberMaker);
    EXPECT_EQ(0, m_pm->GetAccountProtocol(12345).m_sPluginName.GetLength());

    // Lifecycle seen by the account: created with the manager's listener, then the three requests.
    wchar_t created[96];
    // The last field is the manager's listener, to which the account sends its reports.
    swprintf(created, 96, L"CreateAccountFunc|%ls|%08X|%08X", GUID_ProtoUvo.GetString().c_str(), first,
             m_pm->GetListenerId());
    std::vector<std::wstring> all = Plugin().Lines();
    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), std::wstring(created)));
    // The three requests are handled on the account's own listener, so its queue must be empty
    // before the log is read.
    Drain(m_bus, Plugin().listenerOf(first));
    std::vector<std::wstring> lines = Plugin().LinesOf(first);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(L"Create before|-|-", lines[0]);
    EXPECT_EQ(L"Lang change|''|-", lines[1]);
    EXPECT_EQ(L"Create after|-|-", lines[2]);

    // "Added" once per created account, none for the failures.
    ASSERT_TRUE(m_rec->WaitFor(L"Added", 2));
    // WaitFor is content with two events. Settling afterwards gives a wrong third one the time to
    // arrive before the exact count is checked.
    Settle();
    std::vector<RecordedEvent> added = m_rec->Named(L"Added");
    ASSERT_EQ(2u, added.size());
    EXPECT_EQ(first, added[0].arg1);
    EXPECT_EQ(second, added[1].arg1);
    EXPECT_FALSE(added[0].hasArg2);
}

// Values are stored as plain bytes without a type, so a typed getter can go only by the size: it
// succeeds when the stored size is exactly its own and fails otherwise.
TEST_F(ProtocolsManagerTest, PropertiesOfExactSize)
{
    unsigned int id = NewAccount(GUID_ProtoUvo, nullptr);
    ASSERT_NE(0u, id);
    unsigned short word = 0x1234;
    unsigned int dword = 0xA1B2C3D4;
    unsigned char byte = 7;
    CZavString text(L"h\x00e9llo");
    m_pm->SetAccountWord(id, Z(L"W"), &word);
    m_pm->SetAccountDWord(id, Z(L"D"), &dword);
    m_pm->SetAccountByte(id, Z(L"B"), &byte);
    m_pm->SetAccountString(id, Z(L"S"), &text);

    // The string has five characters but six bytes, because the accented letter takes two in
    // UTF-8. The bool getter shares the byte's column, as both read one byte.
    struct Case
    {
        const wchar_t* name;
        bool asDword, asWord, asByte;
        unsigned int size;
    } cases[] = {{L"W", false, true, false, 2}, {L"D", true, false, false, 4}, {L"B", false, false, true, 1},
                 {L"S", false, false, false, 6}};
    for (const Case& c : cases)
    {
        // The value 99 is stored nowhere, so finding it after a failed read proves that the output
        // was left alone.
        unsigned int d = 99;
        unsigned short w = 99;
        unsigned char b = 99;
        bool flag = false;
        EXPECT_EQ(c.asDword, m_pm->GetAccountDWord(id, Z(c.name), &d)) << c.name;
        EXPECT_EQ(c.asWord, m_pm->GetAccountWord(id, Z(c.name), &w)) << c.name;
        EXPECT_EQ(c.asByte, m_pm->GetAccountByte(id, Z(c.name), &b)) << c.name;
        EXPECT_EQ(c.asByte, m_pm->GetAccountBool(id, Z(c.name), &flag)) << c.name;
        if (!c.asDword)
        {
            EXPECT_EQ(99u, d) << c.name;
        }
        unsigned int size = 0;
        EXPECT_TRUE(m_pm->GetAccountPropertySize(id, Z(c.name), &size));
        EXPECT_EQ(c.size, size) << c.name;
    }
    unsigned int d = 0;
    unsigned short w = 0;
    bool flag = false;
    EXPECT_TRUE(m_pm->GetAccountDWord(id, Z(L"D"), &d));
    EXPECT_EQ(dword, d);
    EXPECT_TRUE(m_pm->GetAccountWord(id, Z(L"W"), &w));
    EXPECT_EQ(word, w);
    EXPECT_TRUE(m_pm->GetAccountBool(id, Z(L"B"), &flag));
    EXPECT_TRUE(flag);
    CZavString out;
    EXPECT_TRUE(m_pm->GetAccountString(id, Z(L"S"), out));
    EXPECT_EQ(Wide(text), Wide(out));

    // A blob is copied only when it fits; a value of another size replaces the old one.
    unsigned char buffer[8] = {0};
    // The size goes both ways: in as the room in the buffer, out as the bytes copied. With room
    // for 3 and 4 bytes stored, neither the size nor the buffer is touched; with room for 8 it
    // comes back as 4.
    unsigned int capacity = 3;
    EXPECT_FALSE(m_pm->GetAccountBlob(id, Z(L"D"), buffer, &capacity));
    EXPECT_EQ(3u, capacity);
    EXPECT_EQ(0, buffer[0]);
    capacity = 8;
    EXPECT_TRUE(m_pm->GetAccountBlob(id, Z(L"D"), buffer, &capacity));
    EXPECT_EQ(4u, capacity);
    // The lowest byte of 0xA1B2C3D4 is stored first.
    EXPECT_EQ(0xD4, buffer[0]);
    // The name now holds one byte instead of four, so the read as a DWord must fail.
    m_pm->SetAccountByte(id, Z(L"D"), &byte);
    EXPECT_FALSE(m_pm->GetAccountDWord(id, Z(L"D"), &d));

    // Unknown accounts and names read as missing and write nothing.
    EXPECT_FALSE(m_pm->GetAccountDWord(id + 100, Z(L"D"), &d));
    // Writing to an unknown account must not create it; the read that follows would find the value
    // if it did.
    m_pm->SetAccountDWord(id + 100, Z(L"D"), &dword);
    EXPECT_FALSE(m_pm->GetAccountDWord(id + 100, Z(L"D"), &d));
    EXPECT_FALSE(m_pm->GetAccountString(id, Z(L"missing"), out));
}

TEST_F(ProtocolsManagerTest, MovesAccounts)
{
    unsigned int a = NewAccount(GUID_ProtoUvo, nullptr);
    unsigned int b = NewAccount(GUID_ProtoUvo, nullptr);
    unsigned int c = NewAccount(GUID_ProtoJabberMaker, nullptr);
    // Three accounts have the positions 0 to 2, so 3 is refused just as an unknown id is, with
    // 0xFFFFFFFF.
    EXPECT_EQ(0xFFFFFFFFu, m_pm->MoveAccount(a, 3));
    EXPECT_EQ(0xFFFFFFFFu, m_pm->MoveAccount(c + 10, 0));
    EXPECT_EQ(a, m_pm->GetAccountId(0));
    EXPECT_EQ(0u, m_pm->MoveAccount(c, 0));
    // The moved account pushes the others back by one and they keep their order: a, b, c becomes
    // c, a, b.
    unsigned int order[] = {c, a, b};
    for (unsigned int i = 0; i < 3; ++i)
        EXPECT_EQ(order[i], m_pm->GetAccountId(i));
    ASSERT_TRUE(m_rec->WaitFor(L"Moved", 1));
    std::vector<RecordedEvent> moved = m_rec->Named(L"Moved");
    // The two refused moves announced nothing. The event carries the account in arg1 and its new
    // position in arg2.
    ASSERT_EQ(1u, moved.size());
    EXPECT_EQ(c, moved[0].arg1);
    EXPECT_EQ(0u, moved[0].arg2);
}

TEST_F(ProtocolsManagerTest, AccountNameWithAndWithoutProtocol)
{
    unsigned int id = NewAccount(GUID_ProtoUvo, L"12345");
    EXPECT_EQ(L"12345", Wide(m_pm->GetAccountName(id, false)));
    // The GUID with its braces stands directly before the name, with no separator. An unknown
    // account gives an empty string and not a bare GUID.
    EXPECT_EQ(L"{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}12345", Wide(m_pm->GetAccountName(id, true)));
    EXPECT_EQ(L"", Wide(m_pm->GetAccountName(id + 1, true)));
}

TEST_F(ProtocolsManagerTest, DeletesAnAccountOnItsThreadAfterDeleted)
{
    unsigned int keep = NewAccount(GUID_ProtoUvo, nullptr);
    unsigned int id = NewAccount(GUID_ProtoUvo, nullptr);
    // Taken before the deletion, because the plug-in logs the destruction under the listener's id
    // and the account can no longer be asked afterwards.
    unsigned int listener = Plugin().listenerOf(id);
    int live = Plugin().liveAccounts();
    EXPECT_EQ(0u, m_pm->DeleteAccount(id));
    EXPECT_EQ(0u, m_pm->DeleteAccount(0x1FFFFFFF)); // unknown: "Deleted" all the same
    // DeleteAccount only starts the work; the account goes, and "Deleted" arrives, when the queues
    // have run.
    Settle();
    EXPECT_EQ(1u, m_pm->GetAccountCount());
    EXPECT_EQ(keep, m_pm->GetAccountId(0));
    EXPECT_EQ(live - 1, Plugin().liveAccounts());
    std::vector<RecordedEvent> deleted = m_rec->Named(L"Deleted");
    ASSERT_EQ(2u, deleted.size());
    EXPECT_EQ(id, deleted[0].arg1);
    EXPECT_EQ(0x1FFFFFFFu, deleted[1].arg1);
    // "Destroy" reached the account before the plug-in destroyed it.
    std::vector<std::wstring> lines = Plugin().Lines();
    wchar_t destroyed[48];
    swprintf(destroyed, 48, L"DestroyAccountFunc|%08X", listener);
    wchar_t destroy[48];
    swprintf(destroy, 48, L"%08X|Destroy|-|-", id);
    auto d1 = std::find(lines.begin(), lines.end(), std::wstring(destroy));
    auto d2 = std::find(lines.begin(), lines.end(), std::wstring(destroyed));
    // Both lines must exist before their positions are compared, or the end iterator would pass
    // for a late position.
    ASSERT_NE(lines.end(), d1);
    ASSERT_NE(lines.end(), d2);
    EXPECT_LT(d1 - lines.begin(), d2 - lines.begin());
}

// One call of every request, checked against the plug-in's log for name, arguments and order. The
// second account is there so that a request sent to the wrong one would show.
TEST_F(ProtocolsManagerTest, ForwardsEveryRequestToItsAccount)
{
    unsigned int id = NewAccount(GUID_ProtoUvo, nullptr);
    unsigned int other = NewAccount(GUID_ProtoUvo, nullptr);
    // The creation requests must be logged before the log is cleared, or they would turn up in
    // front of the expected lines.
    Drain(m_bus, Plugin().listenerOf(id));
    Plugin().clearLog();
    CPopupMenu menu;
    CContactStatusInfo contactStatus;
    CStatusInfo status;
    CAccountImages images;
    CPageArray pages;
    CMessageRecord message;
    message.m_sText = Z(L"hi");

    EXPECT_TRUE(m_pm->GetImages(id, &images));
    EXPECT_TRUE(m_pm->GetContactStatusInfo(id, 0x80000001, &contactStatus));
    EXPECT_TRUE(m_pm->InitRootMenu(id, &menu));
    EXPECT_TRUE(m_pm->InitGroupMenu(id, 5, &menu));
    EXPECT_TRUE(m_pm->InitContactMenu(id, 0x80000002, &menu));
    EXPECT_TRUE(m_pm->InitMessageWindowMenu(id, 0x80000003, &menu));
    EXPECT_EQ(1u, m_pm->CreateGroup(id, Z(L"Friends")));
    EXPECT_TRUE(m_pm->RenameGroup(id, 5, Z(L"Mates")));
    EXPECT_FALSE(m_pm->RenameGroup(id, 666, Z(L"refused"))); // the handler answered 1
    m_pm->DeleteGroup(id, 5);
    m_pm->RenameContact(id, 0x80000002, Z(L"Bob"));
    m_pm->MoveContact(id, 0x80000002, 6);
    m_pm->DeleteContact(id, 0x80000002);
    m_pm->ContactAddedToNotInList(id, 0x80000004);
    // The last argument is do-not-announce; with true the message is sent but "Message sent" must
    // not fire.
    EXPECT_EQ(1u, m_pm->SendMessage(id, &message, true));
    EXPECT_EQ(1u, m_pm->TypingNotification(id, 0x80000002, 1));
    EXPECT_EQ(0u, m_pm->GetAccountDetailsDlgInfo(id, &pages));
    EXPECT_EQ(0u, m_pm->GetContactDetailsDlgInfo(id, 0x80000002, &pages));
    EXPECT_EQ(103u, m_pm->Search(id, 3)); // the handler's own result comes back
    EXPECT_EQ(0u, m_pm->GetFindUserDlgInfo(id, &pages));
    EXPECT_TRUE(m_pm->InitFindMenu(id, 8, 9));
    EXPECT_EQ(1u, m_pm->SetStatus(id, 11));
    // The status comes back through the pointer and the return value says how the call went, so 77
    // has to give way to the plug-in's 0.
    unsigned int s = 77;
    EXPECT_EQ(0u, m_pm->GetStatus(id, &s));
    EXPECT_EQ(0u, s);
    EXPECT_EQ(0u, m_pm->GetStatusInfo(id, 12, &status));
    EXPECT_EQ(12u, status.m_nStatus);
    EXPECT_EQ(L"status of acct", Wide(status.m_sText).substr(0, 14));
    EXPECT_EQ(0u, m_pm->GetStatusMenuInfo(id, 4, &menu));
    EXPECT_EQ(0u, m_pm->GetOptionsDlgInfo(id, &pages));
    // Requests such as DeleteGroup return nothing and may still be queued; draining gets them into
    // the log before it is read.
    Drain(m_bus, Plugin().listenerOf(id));

    // The lines stand in the order of the calls above, so a new call needs its line at the same
    // place. Numbers are logged in decimal, so 0x80000001 reads 2147483649; strings stand in
    // quotes, a record passed for filling shows as @, and an absent argument as a dash.
    const wchar_t* expected[] = {
        L"Get images|@|-",
        L"Get contact status info|2147483649|@",
        L"Init root menu|-|@",
        L"Init group menu|5|@",
        L"Init contact menu|2147483650|@",
        L"Init message window menu|2147483651|@",
        L"Create group|'Friends'|-",
        L"Rename group|5|'Mates'",
        L"Rename group|666|'refused'",
        L"Delete group|5|-",
        L"Rename contact|2147483650|'Bob'",
        L"Move contact|2147483650|6",
        L"Delete contact|2147483650|-",
        L"Contact added to not in list|2147483652|-",
        L"Send message|m'hi'|-",
        L"Typing notification|2147483650|1",
        L"Get account details dlg info|@|-",
        L"Get contact details dlg info|2147483650|@",
        L"Search|3|-",
        L"Get find user dlg info|-|@",
        L"Init find menu|8|9",
        L"Set status|11|-",
        L"Get status|-|-",
        L"Get status info|12|@",
        L"Get status menu info|@|4",
        L"Get options dlg info|@|-",
    };
    std::vector<std::wstring> lines = Plugin().LinesOf(id);
    // Stops the test on a different count, because the loop below indexes expected by the number
    // of lines.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(expected[i], lines[i]) << i;
    EXPECT_TRUE(Plugin().LinesOf(other).empty());
    // Do-not-announce: nothing fired.
    Settle();
    EXPECT_TRUE(m_rec->Named(L"Message sent").empty());
    // Answered in time, the filled records reached the caller.
    EXPECT_EQ(1, images.GetCount());
    EXPECT_EQ(9u, contactStatus.m_nStatus);
    // The four dialog requests share one array and add two pages each.
    EXPECT_EQ(8, pages.GetCount());
    // The pages belong to the caller once the request was answered. The plug-in counts the live
    // ones, so a page missed here would keep livePages above 0.
    for (int i = 0; i < pages.GetCount(); ++i)
        delete static_cast<UI::CZavWMUI_SettingsPan*>(pages[i]);
    EXPECT_EQ(0, Plugin().livePages());
}

// Each kind of request has its own way to say that there is no such account: false, 0, or
// 0xFFFFFFFE where the result would be the handler's own. GetStatus returns 0 here, and only the
// untouched 77 shows that no status was read.
TEST_F(ProtocolsManagerTest, RequestsToAnUnknownAccountSendNothing)
{
    unsigned int id = NewAccount(GUID_ProtoUvo, nullptr);
    unsigned int missing = id + 50;
    Plugin().clearLog();
    CPopupMenu menu;
    CStatusInfo status;
    CAccountImages images;
    CMessageRecord message;
    EXPECT_FALSE(m_pm->GetImages(missing, &images));
    EXPECT_FALSE(m_pm->InitRootMenu(missing, &menu));
    EXPECT_FALSE(m_pm->RenameGroup(missing, 1, Z(L"x")));
    EXPECT_EQ(0u, m_pm->SendMessage(missing, &message, false));
    EXPECT_EQ(0u, m_pm->TypingNotification(missing, 1, 1));
    EXPECT_EQ(0xFFFFFFFEu, m_pm->Search(missing, 1));
    EXPECT_EQ(0xFFFFFFFEu, m_pm->SetStatus(missing, 2));
    EXPECT_EQ(0xFFFFFFFEu, m_pm->GetStatusInfo(missing, 2, &status));
    unsigned int s = 77;
    EXPECT_EQ(0u, m_pm->GetStatus(missing, &s));
    EXPECT_EQ(77u, s);
    EXPECT_TRUE(Plugin().Lines().empty());
}

TEST_F(ProtocolsManagerTest, SendMessageAnnouncesAfterThePost)
{
    unsigned int id = NewAccount(GUID_ProtoUvo, nullptr);
    CMessageRecord message;
    message.m_sText = Z(L"hello");
    EXPECT_EQ(1u, m_pm->SendMessage(id, &message, false));
    // The event reaches the recorder through the bus, so it may come after SendMessage has
    // returned.
    ASSERT_TRUE(m_rec->WaitFor(L"Message sent", 1));
    std::vector<RecordedEvent> sent = m_rec->Named(L"Message sent");
    EXPECT_EQ(id, sent[0].arg1);
    EXPECT_EQ(L"hello", sent[0].text);
}

// Four reports and the global status they give, in the order of the examples.
TEST_F(ProtocolsManagerTest, GlobalStatusFollowsTheAccounts)
{
    // The loaded event makes the recorder fill the status list; the text of the global status,
    // such as "S2", is taken from it.
    Loaded();
    unsigned int a = NewAccount(GUID_ProtoUvo, nullptr);
    unsigned int b = NewAccount(GUID_ProtoUvo, nullptr);
    Settle();
    m_rec->Clear();

    // globalFired tells whether an event is sent, not whether the value changes. When b agrees
    // with a on 2 the global status stays 2 and is announced again, but b's 11 beside a's 2
    // announces nothing. When a leaves while b is connecting the global status falls to 1, and to
    // 0 once b has left too.
    struct Step
    {
        unsigned int account;
        unsigned int status;
        unsigned int global;
        bool globalFired;
    } steps[] = {
        {a, 1, 1, true},   // Offline -> Connecting
        {a, 2, 2, true},   // first online status
        {b, 11, 2, false}, // online statuses disagree: stays
        {b, 2, 2, true},   // all online agree again
        {b, 1, 2, true},   // b reconnects while a stays online
        {a, 0, 1, true},   // the last online account leaves while b connects
        {b, 0, 0, true},   // nobody left
    };
    for (const Step& step : steps)
    {
        // Set before the report, so an account asked for its status gives the same answer as the
        // report carries.
        Plugin().setStatus(step.account, step.status);
        m_rec->Clear();
        Report(m_bus, m_pm, GUID_ProtoUvo, step.account, L"Status changed", step.status);
        Settle();
        std::vector<RecordedEvent> changed = m_rec->Named(L"Status changed");
        unsigned int global = 99;
        // Account id 0 stands for the global status.
        m_pm->GetStatus(0, &global);
        EXPECT_EQ(step.global, global) << "account " << step.account << " status " << step.status;
        // The global event comes before the account's own, so changed[0] is the global one when
        // both fired and back() is always the account's.
        ASSERT_EQ(step.globalFired ? 2u : 1u, changed.size()) << "status " << step.status;
        if (step.globalFired)
        {
            EXPECT_EQ(0u, changed[0].arg1);
            EXPECT_EQ(step.global, changed[0].status);
            EXPECT_EQ(L"S" + std::to_wstring(step.global), changed[0].text); // from the global list
        }
        EXPECT_EQ(step.account, changed.back().arg1);
        EXPECT_EQ(step.status, changed.back().status);
    }
}

// A report counts only if its account exists and belongs to the protocol that sent it. Bad reports
// are mixed with good ones and sorted out by counting what the recorder received.
TEST_F(ProtocolsManagerTest, ReportsAreCheckedAgainstAccountAndProtocol)
{
    unsigned int uvo = NewAccount(GUID_ProtoUvo, nullptr);
    unsigned int xmpp = NewAccount(GUID_ProtoJabberMaker, nullptr);
    Settle();
    m_rec->Clear();
    Report(m_bus, m_pm, GUID_ProtoJabberMaker, uvo, L"Warning", 0);  // forged: another protocol's GUID
    Report(m_bus, m_pm, GUID_ProtoUvo, xmpp + 7, L"Warning", 0);      // no such account
    Report(m_bus, m_pm, GUID_ProtoUvo, uvo, L"Status changed", 1);    // with arg2 below dropped
    // This report names its account but lacks the status record, so it must be dropped and
    // announce nothing.
    m_bus->CallListener(m_pm->GetListenerId(), GUID_ProtoUvo, Z(L"Status changed"), NewEventArgInt(uvo), nullptr,
                        false);
    // Without arg1 there is no account to check the report against.
    m_bus->CallListener(m_pm->GetListenerId(), GUID_ProtoUvo, Z(L"Warning"), nullptr, nullptr, false);
    Report(m_bus, m_pm, GUID_ProtoUvo, uvo, L"Warning", 0);           // genuine
    Report(m_bus, m_pm, GUID_ProtoJabberMaker, xmpp, L"Account changed", 0);
    Report(m_bus, m_pm, GUID_ProtoJabberMaker, xmpp, L"Something else", 0);
    Settle();
    std::vector<RecordedEvent> warnings = m_rec->Named(L"Warning");
    // Four warnings were sent: one under the wrong protocol, one for an unknown account, one
    // without an account and the genuine one. Only the last gets through.
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(uvo, warnings[0].arg1);
    EXPECT_EQ(L"careful", warnings[0].text);
    ASSERT_EQ(1u, m_rec->Named(L"Account changed").size());
    EXPECT_EQ(xmpp, m_rec->Named(L"Account changed")[0].arg1);
    EXPECT_EQ(2u, m_rec->Named(L"Status changed").size()); // the global one and the account's
}

TEST_F(ProtocolsManagerTest, ConnectingWritesAFreshLogonDate)
{
    unsigned int id = NewAccount(GUID_ProtoUvo, nullptr);
    CZavTime date;
    m_pm->GetLogonDate(id, &date);
    // An account that has never connected has no date, which reads as 0.
    EXPECT_EQ(0u, date.GetUnixTime());
    // A small known value, so that a change by the wrong status would show at once.
    unsigned int stale = 1000;
    m_pm->SetAccountDWord(id, g_strLogonDate, &stale);
    // Taken before the report, which makes it the lower bound for the date written; the upper
    // bound leaves five seconds for a slow run.
    unsigned int before = static_cast<unsigned int>(time(nullptr));
    Report(m_bus, m_pm, GUID_ProtoUvo, id, L"Status changed", 2);
    Settle();
    unsigned int value = 0;
    EXPECT_TRUE(m_pm->GetAccountDWord(id, Z(L"Logon date"), &value));
    EXPECT_EQ(1000u, value); // only Connecting sets it
    Report(m_bus, m_pm, GUID_ProtoUvo, id, L"Status changed", 1);
    Settle();
    EXPECT_TRUE(m_pm->GetAccountDWord(id, Z(L"Logon date"), &value));
    EXPECT_GE(value, before);
    EXPECT_LE(value, before + 5);
    m_pm->GetLogonDate(id, &date);
    EXPECT_EQ(value, date.GetUnixTime());
}

// Goes through the global menu from the list that fills it to the click that uses it, then through
// a language change. One account is online and one is not, so the test can tell whom a choice from
// the menu reaches.
TEST_F(ProtocolsManagerTest, GlobalStatusMenuAndLanguageChange)
{
    unsigned int a = NewAccount(GUID_ProtoUvo, nullptr);
    unsigned int b = NewAccount(GUID_ProtoUvo, nullptr);
    Loaded();
    ASSERT_TRUE(m_rec->WaitFor(L"Init status info", 1));
    Settle();
    Plugin().setStatus(a, 2);
    Report(m_bus, m_pm, GUID_ProtoUvo, a, L"Status changed", 2);
    Settle();

    CPopupMenu menu;
    EXPECT_EQ(0u, m_pm->GetStatusMenuInfo(0, 0, &menu));
    EXPECT_EQ(L"Status", Wide(menu.m_title));
    int commands = 0, separators = 0;
    // Writes the menu down as text, with a number for each status and a dash for each separator,
    // so that order and grouping are checked in one comparison.
    std::wstring layout;
    for (int i = 0; i < menu.m_items.GetCount(); ++i)
    {
        CPopupMenuItem& item = menu.m_items[i];
        if (item.m_nKind == CPopupMenuItem::KIND_SEPARATOR)
        {
            ++separators;
            layout += L"-";
            continue;
        }
        ++commands;
        // The item's context holds the status number itself, not an address.
        unsigned int status = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(item.m_pContext));
        layout += std::to_wstring(status) + L" ";
        EXPECT_EQ(L"S" + std::to_wstring(status), Wide(item.m_sText));
        ASSERT_EQ(1, item.m_icons.GetCount());
        EXPECT_EQ(static_cast<int>(100 + status), item.m_icons[0]);
        EXPECT_EQ(0, item.m_nCommandId);
        EXPECT_EQ(status == 2, item.m_bChecked) << status;
        EXPECT_NE(nullptr, item.m_pCallback);
    }
    // The list has 15 statuses, 0 to 14, and the menu leaves out 1, Connecting, which nobody can
    // choose. With three separators that makes 17 items.
    EXPECT_EQ(14, commands);
    EXPECT_EQ(3, separators);
    EXPECT_EQ(L"0 2 3 4 -5 6 7 8 9 -10 11 12 13 14 -", layout);
    CPopupMenu other;
    // For the global status only menu 0 has entries; any items under 1 would be an error.
    EXPECT_EQ(0u, m_pm->GetStatusMenuInfo(0, 1, &other));
    EXPECT_EQ(0, other.m_items.GetCount());

    // Choosing "Away" runs SetStatus(0, 11): only the online account is asked to change.
    Plugin().clearLog();
    // The callback gets no manager among its arguments, so the global pointer has to lead to this
    // test's manager during the call. It is put back because this manager is deleted at the end of
    // the test.
    Services::CProtocolsManager* saved = g_pProtocolsManager;
    g_pProtocolsManager = m_pm;
    // With 17 items this is index 12: 0 2 3 4 and a separator fill 0 to 4, 5 to 9 and a separator
    // fill 5 to 10, status 10 is at 11 and status 11 at 12.
    CPopupMenuItem& away = menu.m_items[menu.m_items.GetCount() - 5];
    away.m_pCallback(0, away.m_pContext);
    g_pProtocolsManager = saved;
    Drain(m_bus, Plugin().listenerOf(a));
    Drain(m_bus, Plugin().listenerOf(b));
    std::vector<std::wstring> la = Plugin().LinesOf(a), lb = Plugin().LinesOf(b);
    EXPECT_NE(la.end(), std::find(la.begin(), la.end(), std::wstring(L"Set status|11|-")));
    EXPECT_EQ(lb.end(), std::find(lb.begin(), lb.end(), std::wstring(L"Set status|11|-")));

    // A language change refills the list synchronously, repeats the global status and
    // tells every account.
    m_rec->Clear();
    Plugin().clearLog();
    // Delivered as the main window's event reaches the manager.
    m_bus->CallListener(m_pm->GetListenerId(), GUID_Gui, Z(L"Lan changed"), NewEventArgString(Z(L"Russian")), nullptr,
                        false);
    Settle();
    ASSERT_EQ(1u, m_rec->Named(L"Init status info").size());
    std::vector<RecordedEvent> changed = m_rec->Named(L"Status changed");
    // Only the global status is repeated; the accounts did not change theirs, so no event may
    // carry their ids.
    ASSERT_EQ(1u, changed.size());
    EXPECT_EQ(0u, changed[0].arg1);
    EXPECT_EQ(2u, changed[0].status);
    Drain(m_bus, Plugin().listenerOf(a));
    Drain(m_bus, Plugin().listenerOf(b));
    // The whole log is compared, so a second language request or a needless status request would
    // fail here too.
    EXPECT_EQ(std::vector<std::wstring>{L"Lang change|'Russian'|-"}, Plugin().LinesOf(a));
    EXPECT_EQ(std::vector<std::wstring>{L"Lang change|'Russian'|-"}, Plugin().LinesOf(b));
}

// Mended: a time-out or a dead listener is not a status.
TEST_F(ProtocolsManagerTest, FailedStatusCallIsNoStatus)
{
    unsigned int a = NewAccount(GUID_ProtoUvo, nullptr);
    unsigned int b = NewAccount(GUID_ProtoUvo, nullptr);
    // The plug-in answers with the bus's time-out value at once, so the case is tested without
    // waiting for a real time-out.
    Plugin().setStatus(a, 0xCCCCCCCC); // what the bus returns when the wait runs out
    unsigned int s = 5;
    EXPECT_EQ(0xCCCCCCCCu, m_pm->GetStatus(a, &s));
    EXPECT_EQ(5u, s);
    m_bus->DestroyListener(Plugin().listenerOf(b)); // the account's listener is gone
    s = 5;
    // A missing listener gives 0xFFFFFFFE and a time-out gives 0xCCCCCCCC. In both cases the
    // caller's variable keeps its 5.
    EXPECT_EQ(0xFFFFFFFEu, m_pm->GetStatus(b, &s));
    EXPECT_EQ(5u, s);

    // Neither counts as online, so SetStatus(0, ...) goes to every account.
    Plugin().clearLog();
    // If either failure were taken for an online status, the choice would go only to accounts that
    // are online.
    m_pm->SetStatus(0, 2);
    Drain(m_bus, Plugin().listenerOf(a));
    std::vector<std::wstring> la = Plugin().LinesOf(a);
    EXPECT_NE(la.end(), std::find(la.begin(), la.end(), std::wstring(L"Set status|2|-")));
}

// Mended: the accounts are asked for their status without the accounts lock, so an
// account that reads its settings while answering does not stall for the bus's wait.
TEST_F(ProtocolsManagerTest, SetStatusForAllAsksWithoutTheLock)
{
    unsigned int a = NewAccount(GUID_ProtoUvo, nullptr);
    unsigned int b = NewAccount(GUID_ProtoJabberMaker, nullptr);
    Plugin().setStatus(a, 2);
    Plugin().clearLog();
    DWORD start = GetTickCount();
    m_pm->SetStatus(0, 11);
    // A stalled account would hold the call up for the bus's wait, so the time taken shows whether
    // a lock was held during the question.
    EXPECT_LT(GetTickCount() - start, 3000u);
    Drain(m_bus, Plugin().listenerOf(a));
    Drain(m_bus, Plugin().listenerOf(b));
    // Account a is online and gets the change; b answers 0 and is only asked. The extra
    // parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ((std::vector<std::wstring>{L"Get status|-|-", L"Set status|11|-"}), Plugin().LinesOf(a));
    EXPECT_EQ((std::vector<std::wstring>{L"Get status|-|-"}), Plugin().LinesOf(b));

    // Nobody online: everybody is asked to change.
    Plugin().setStatus(a, 0);
    // Without this the lines of the first round would still be in front of the ones compared
    // below.
    Plugin().clearLog();
    m_pm->SetStatus(0, 11);
    Drain(m_bus, Plugin().listenerOf(a));
    Drain(m_bus, Plugin().listenerOf(b));
    EXPECT_EQ((std::vector<std::wstring>{L"Get status|-|-", L"Set status|11|-"}), Plugin().LinesOf(a));
    EXPECT_EQ((std::vector<std::wstring>{L"Get status|-|-", L"Set status|11|-"}), Plugin().LinesOf(b));
}

// A property has the same layout as an account's record. An account is therefore a record named by
// its protocol's GUID whose data is a row of such properties.
std::vector<unsigned char> PropertyBytes(const std::string& name, const std::vector<unsigned char>& data)
{
    return RecordBytes(name, data);
}

TEST_F(ProtocolsManagerTest, AccountsDataIsWrittenAtShutDownAndRestored)
{
    unsigned int a = NewAccount(GUID_ProtoUvo, nullptr);
    unsigned int b = NewAccount(GUID_ProtoJabberMaker, nullptr);
    CZavString name(L"alice");
    m_pm->SetAccountString(a, Z(L"Name"), &name);
    unsigned short port = 5222;
    m_pm->SetAccountWord(b, Z(L"Port"), &port);
    // The destructor is the shut-down: the accounts get "Destroy" first and are saved after it.
    DestroyManager();

    // One record per account, in account order, with what the accounts wrote on "Destroy".
    std::vector<unsigned char> destroyed = {1, 0, 0, 0};
    // The port 5222 is 0x1466 and is stored as 66 14.
    std::vector<unsigned char> expected =
        Concat({RecordBytes("{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}",
                            Concat({PropertyBytes("Name", Utf8(L"alice")), PropertyBytes("Destroyed", destroyed)})),
                RecordBytes("{97573E1B-25C2-4222-A5E3-C2CC540F0ADE}",
                            Concat({PropertyBytes("Port", {0x66, 0x14}), PropertyBytes("Destroyed", destroyed)}))});
    std::vector<unsigned char> saved = StoredBlob(m_store, GUID_ProtocolsManager, L"Accounts data");
    EXPECT_EQ(expected, saved);

    // Next start: a record of a protocol no plug-in serves sits between the two; it takes
    // no id and is written back where it was, unchanged.
    std::vector<unsigned char> unknown =
        RecordBytes("{0000000F-0000-0000-0000-00000000000F}", PropertyBytes("Secret", {1, 2, 3}));
    std::vector<unsigned char> withUnknown(expected.begin(), expected.begin() + (expected.size() - 0));
    // The length of the first record, which is where the second begins. The properties take 14 and
    // 18 bytes and the head of the record 43, so the foreign record goes in at offset 75.
    size_t firstRecord = RecordBytes("{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}",
                                     Concat({PropertyBytes("Name", Utf8(L"alice")), PropertyBytes("Destroyed", destroyed)}))
                             .size();
    withUnknown.insert(withUnknown.begin() + firstRecord, unknown.begin(), unknown.end());
    unsigned int size = static_cast<unsigned int>(withUnknown.size());
    m_store->SetBlob(GUID_ProtocolsManager, Z(L"Accounts data"), withUnknown.data(), &size);

    m_pm = new CProtocolsManager(m_bus);
    m_rec->Clear();
    Loaded();
    ASSERT_EQ(2u, m_pm->GetAccountCount());
    unsigned int ra = m_pm->GetAccountId(0), rb = m_pm->GetAccountId(1);
    // The ids follow each other although a foreign record lies between the two accounts.
    EXPECT_EQ(ra + 1, rb);
    EXPECT_TRUE(m_pm->GetAccountProtocol(ra).m_guid == GUID_ProtoUvo);
    EXPECT_TRUE(m_pm->GetAccountProtocol(rb).m_guid == GUID_ProtoJabberMaker);
    CZavString restored;
    EXPECT_TRUE(m_pm->GetAccountString(ra, Z(L"Name"), restored));
    EXPECT_EQ(L"alice", Wide(restored));
    EXPECT_EQ(L"alice", Wide(m_pm->GetAccountName(ra, false))); // read in "Create before"
    unsigned short p = 0;
    EXPECT_TRUE(m_pm->GetAccountWord(rb, Z(L"Port"), &p));
    EXPECT_EQ(5222, p);
    DestroyManager();
    // "Destroyed" was restored and is set again at this shut-down. It replaces the old value in
    // its place, so the bytes come out the same and not longer.
    EXPECT_EQ(withUnknown, StoredBlob(m_store, GUID_ProtocolsManager, L"Accounts data"));
}

// Mended: an account that cannot be created at start-up keeps its saved record.
TEST_F(ProtocolsManagerTest, AccountThatCannotBeCreatedKeepsItsRecord)
{
    // The fixture's manager saves when it goes, which would overwrite the blob written below; it
    // must be gone first.
    DestroyManager();
    std::vector<unsigned char> blob =
        RecordBytes("{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}", RecordBytes("Name", Utf8(L"dave")));
    unsigned int size = static_cast<unsigned int>(blob.size());
    m_store->SetBlob(GUID_ProtocolsManager, Z(L"Accounts data"), blob.data(), &size);
    m_pm = new CProtocolsManager(m_bus);
    // Set before the loaded event, because that is when the saved accounts are created.
    Plugin().refuseCreate(1);
    Loaded();
    EXPECT_EQ(0u, m_pm->GetAccountCount());
    DestroyManager();
    // No account ever ran, so there is no "Destroyed" property and the record must come back byte
    // for byte.
    EXPECT_EQ(blob, StoredBlob(m_store, GUID_ProtocolsManager, L"Accounts data"));
}

// Mended: sizes read from "Accounts data" are checked before they are used.
TEST_F(ProtocolsManagerTest, DamagedAccountsDataCreatesNothing)
{
    // The first record claims 0xFFFFFFF0 bytes and has two; the second claims a name of 200 bytes
    // and has two. In the third the inner size is 0xFFFFFFFC: added to the 9 bytes before it, a
    // 32-bit sum wraps to 5, so a check that adds instead of comparing with what is left would let
    // it pass.
    struct Case
    {
        const char* what;
        std::vector<unsigned char> blob;
    } cases[] = {
        {"record size past the end",
         Concat({{38}, Utf8(L"{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}"), {0xF0, 0xFF, 0xFF, 0xFF}, {1, 2}})},
        {"name past the end", {200, 'a', 'b'}},
        {"inner size wraps",
         RecordBytes("{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}", {4, 'N', 'a', 'm', 'e', 0xFC, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases)
    {
        DestroyManager(); // it saves its own accounts first
        unsigned int size = static_cast<unsigned int>(c.blob.size());
        m_store->SetBlob(GUID_ProtocolsManager, Z(L"Accounts data"), c.blob.data(), &size);
        m_pm = new CProtocolsManager(m_bus);
        Loaded();
        // The outer record is sound here and only its content is damaged, so this case expects the
        // account to exist.
        if (std::string(c.what) == "inner size wraps")
        {
            // The account comes up; its damaged settings are not read.
            ASSERT_EQ(1u, m_pm->GetAccountCount()) << c.what;
            unsigned int n = 0;
            EXPECT_FALSE(m_pm->GetAccountPropertySize(m_pm->GetAccountId(0), Z(L"Name"), &n));
        }
        else
        {
            EXPECT_EQ(0u, m_pm->GetAccountCount()) << c.what;
        }
    }
}

// An account whose settings hold a name that is not valid UTF-8 takes a change at run time;
// at shut-down its record holds every setting, the damaged name byte for byte and the
// change, instead of a buffer that was never filled.
TEST_F(ProtocolsManagerTest, DamagedPropertyNameInAccountsDataKeepsEverySetting)
{
    DestroyManager();
    // Decoded and encoded again, the name would need 360 bytes and no longer fit its one length
    // byte, so it can only be saved from its original bytes.
    std::string damaged(120, '\xFF'); // 120 bytes that decode to 120 U+FFFD: 360 bytes
    // The damaged property stands between two good ones, which shows that the reading goes on
    // after it and that the order is kept.
    std::vector<unsigned char> properties =
        Concat({PropertyBytes("Name", Utf8(L"erin")), PropertyBytes(damaged, {9}), PropertyBytes("Port", {1, 2})});
    std::vector<unsigned char> blob = RecordBytes("{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}", properties);
    unsigned int size = static_cast<unsigned int>(blob.size());
    m_store->SetBlob(GUID_ProtocolsManager, Z(L"Accounts data"), blob.data(), &size);
    m_pm = new CProtocolsManager(m_bus);
    Loaded();
    ASSERT_EQ(1u, m_pm->GetAccountCount());
    unsigned int id = m_pm->GetAccountId(0);
    // Stored as 05 06, so it can be told from the 01 02 it replaces.
    unsigned short port = 0x0605;
    EXPECT_TRUE(m_pm->SetAccountWord(id, Z(L"Port"), &port));
    DestroyManager();

    std::vector<unsigned char> destroyed = {1, 0, 0, 0};
    // The changed port keeps its place, and the property written on "Destroy" is added at the end.
    std::vector<unsigned char> expected = RecordBytes(
        "{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}",
        Concat({PropertyBytes("Name", Utf8(L"erin")), PropertyBytes(damaged, {9}), PropertyBytes("Port", {5, 6}),
                PropertyBytes("Destroyed", destroyed)}));
    EXPECT_EQ(expected, StoredBlob(m_store, GUID_ProtocolsManager, L"Accounts data"));
}

// A property name that "Accounts data" could not hold is refused where it is set.
TEST_F(ProtocolsManagerTest, PropertyNamesOver255BytesAreRefusedWhenSet)
{
    unsigned int id = NewAccount(GUID_ProtoUvo, nullptr);
    unsigned int value = 1;
    unsigned short word = 2;
    unsigned char byte = 3;
    CZavString text(L"t");
    struct { std::wstring name; bool stored; } cases[] = {
        {std::wstring(255, L'p'), true},
        {std::wstring(256, L'p'), false},
        {std::wstring(128, L'\x0416'), false}, // 256 bytes in UTF-8
    };
    for (const auto& c : cases)
    {
        CZavString name(c.name.c_str());
        EXPECT_EQ(c.stored, m_pm->SetAccountDWord(id, name, &value)) << c.name.size();
        EXPECT_EQ(c.stored, m_pm->SetAccountWord(id, name, &word)) << c.name.size();
        EXPECT_EQ(c.stored, m_pm->SetAccountByte(id, name, &byte)) << c.name.size();
        EXPECT_EQ(c.stored, m_pm->SetAccountBool(id, name, &byte)) << c.name.size();
        EXPECT_EQ(c.stored, m_pm->SetAccountString(id, name, &text)) << c.name.size();
        // The same variable serves as data and as size; its value 1 makes this a blob of one byte.
        EXPECT_EQ(c.stored, m_pm->SetAccountBlob(id, name, &value, &value)) << c.name.size();
        unsigned int size = 0;
        // A refused name must read as missing after all six setters have tried it.
        EXPECT_EQ(c.stored, m_pm->GetAccountPropertySize(id, name, &size)) << c.name.size();
    }
    EXPECT_FALSE(m_pm->SetAccountDWord(id + 77, Z(L"Name"), &value)); // no such account
}

// Every synchronous forwarding operation answered after the wait ran out: the operation
// reports the time-out, the caller's record stays as it was (the late handler filled the
// request's own copy), and what the late handler made is freed with that copy.
TEST_F(ProtocolsManagerTest, LateAnswersNeverReachTheCallersRecords)
{
    // The bus gives up after 150 ms and the handler answers after 400, so every call returns about
    // 250 ms before its answer exists.
    const unsigned int kWaitMs = 150, kLateMs = 400;
    unsigned int id = NewAccount(GUID_ProtoUvo, L"late");
    // Creation must be finished before the wait is shortened, so that the requests below meet an
    // idle account.
    Drain(m_bus, Plugin().listenerOf(id));
    // The former wait comes back when this goes out of scope, also when an ASSERT leaves the test
    // early.
    CShortBusWait shortWait(kWaitMs);

    CPopupMenu menu;
    CContactStatusInfo contactStatus;
    CStatusInfo status;
    CAccountImages images;
    CPageArray pages;
    unsigned int state = 77;
    const unsigned int T = Services::BUS_TIMEOUT;
    // Each entry makes its call and says whether the time-out was reported in that operation's own
    // way: an empty name, false, or BUS_TIMEOUT. The records are captured by reference and shared
    // by all entries, so one stray write would show in the checks of every later round.
    struct Case
    {
        const wchar_t* request;
        std::function<bool()> reportsTimeOut;
    } cases[] = {
        {L"Get account name", [&] { return m_pm->GetAccountName(id, false).GetLength() == 0; }},
        {L"Get images", [&] { return !m_pm->GetImages(id, &images); }},
        {L"Get contact status info", [&] { return !m_pm->GetContactStatusInfo(id, 0x80000001, &contactStatus); }},
        {L"Init root menu", [&] { return !m_pm->InitRootMenu(id, &menu); }},
        {L"Init group menu", [&] { return !m_pm->InitGroupMenu(id, 3, &menu); }},
        {L"Init contact menu", [&] { return !m_pm->InitContactMenu(id, 0x80000001, &menu); }},
        {L"Init message window menu", [&] { return !m_pm->InitMessageWindowMenu(id, 0x80000001, &menu); }},
        {L"Rename group", [&] { return !m_pm->RenameGroup(id, 3, Z(L"late")); }},
        {L"Get account details dlg info", [&] { return m_pm->GetAccountDetailsDlgInfo(id, &pages) == T; }},
        {L"Get contact details dlg info", [&] { return m_pm->GetContactDetailsDlgInfo(id, 0x80000001, &pages) == T; }},
        {L"Search", [&] { return m_pm->Search(id, 1) == T; }},
        {L"Get find user dlg info", [&] { return m_pm->GetFindUserDlgInfo(id, &pages) == T; }},
        {L"Init find menu", [&] { return !m_pm->InitFindMenu(id, 1, 2); }},
        {L"Get status", [&] { return m_pm->GetStatus(id, &state) == T && state == 77; }},
        {L"Get status info", [&] { return m_pm->GetStatusInfo(id, 12, &status) == T; }},
        {L"Get status menu info", [&] { return m_pm->GetStatusMenuInfo(id, 1, &menu) == T; }},
        {L"Get options dlg info", [&] { return m_pm->GetOptionsDlgInfo(id, &pages) == T; }},
    };
    for (const Case& c : cases)
    {
        // The name has its own switch, setDelay; the other requests are held back by their name.
        if (std::wstring(c.request) == L"Get account name")
            Plugin().setDelay(kLateMs);
        else
            Plugin().delayRequest(c.request, kLateMs);
        // Taken before the call. If the count is the same when the call returns, the handler
        // cannot have finished yet.
        long answeredBefore = Plugin().answered();
        EXPECT_TRUE(c.reportsTimeOut()) << Narrow(c.request);
        EXPECT_EQ(answeredBefore, Plugin().answered()) << Narrow(c.request); // back before the answer
        Plugin().setDelay(0);
        Plugin().delayRequest(nullptr, 0);
        // The late handler runs to its end, and what it made goes with its argument.
        EXPECT_TRUE(WaitUntil([&] { return Plugin().answered() > answeredBefore; })) << Narrow(c.request);
        // The pages the late handler made belong to the request's own copy and have to be freed
        // with it, since the caller never gets them.
        EXPECT_TRUE(WaitUntil([] { return Plugin().livePages() == 0; })) << Narrow(c.request);
        // Nothing of the late answer reached the caller's records.
        EXPECT_EQ(L"", Wide(menu.m_title)) << Narrow(c.request);
        EXPECT_EQ(0, menu.m_items.GetCount()) << Narrow(c.request);
        EXPECT_EQ(0, pages.GetCount()) << Narrow(c.request);
        EXPECT_EQ(0, images.GetCount()) << Narrow(c.request);
        EXPECT_EQ(0u, contactStatus.m_nStatus) << Narrow(c.request);
        EXPECT_EQ(0u, status.m_nStatus) << Narrow(c.request);
        EXPECT_EQ(L"", Wide(status.m_sText)) << Narrow(c.request);
    }
    // Answered in time again, the records are filled.
    EXPECT_TRUE(m_pm->InitRootMenu(id, &menu));
    EXPECT_EQ(L"filled by Init root menu", Wide(menu.m_title));
    EXPECT_EQ(0u, m_pm->GetOptionsDlgInfo(id, &pages));
    ASSERT_EQ(2, pages.GetCount());
    EXPECT_EQ(L"Test page", Wide(pages[0]->GetTitle()));
    for (int i = 0; i < pages.GetCount(); ++i)
        delete static_cast<UI::CZavWMUI_SettingsPan*>(pages[i]);
    EXPECT_EQ(0, Plugin().livePages());
}

// Two first callers at once both see every protocol: the second waits for the reading
// the first began instead of finding the map still empty.
TEST_F(ProtocolsManagerTest, ConcurrentFirstCallersSeeEveryProtocol)
{
    // The race exists only during a manager's first reading, so every trial needs a new manager;
    // twenty of them raise the chance of hitting it.
    for (int trial = 0; trial < 20; ++trial)
    {
        DestroyManager();
        m_pm = new CProtocolsManager(m_bus);
        volatile LONG go = 0;
        unsigned int counts[2] = {0, 0};
        // Both threads spin on the flag, so they enter the manager as nearly together as possible
        // once it is set.
        std::thread first([&] { while (!go) {} counts[0] = m_pm->GetProtocolCount(); });
        // Index 3 is the last protocol, so its name is there only if the reading is complete. That
        // is turned into 4 to be compared like the other count.
        std::thread second([&] { while (!go) {} counts[1] = m_pm->GetProtocolByIndex(3).m_sDisplayName.GetLength() ? 4 : 0; });
        InterlockedExchange(&go, 1);
        first.join();
        second.join();
        EXPECT_EQ(4u, counts[0]) << "trial " << trial;
        EXPECT_EQ(4u, counts[1]) << "trial " << trial;
    }
}

// A module FindProtocol handed out stays readable when the plug-ins are read again.
TEST_F(ProtocolsManagerTest, HandedOutModuleOutlivesANewReading)
{
    // The pointer is kept across the second reading on purpose; the manager may replace its
    // entries but must not free a module it has handed out.
    Protocols::ProtocolModule* uvo = m_pm->FindProtocol(GUID_ProtoUvo);
    ASSERT_NE(nullptr, uvo);
    // Copies of the texts, since comparing the module with itself after the reading would prove
    // nothing.
    std::wstring file = Wide(uvo->m_sFileName), folder = Wide(uvo->m_sFolder);
    EXPECT_EQ(4u, m_pm->LoadProtocols());
    EXPECT_EQ(file, Wide(uvo->m_sFileName));
    EXPECT_EQ(folder, Wide(uvo->m_sFolder));
    EXPECT_TRUE(uvo->m_entry.m_guid == GUID_ProtoUvo);
    Protocols::ProtocolModule* again = m_pm->FindProtocol(GUID_ProtoUvo);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(file, Wide(again->m_sFileName));
}

namespace
{
// Fills the status list of "Init status info" one entry at a time, slowly, as a window
// building its texts would.
class CSlowStatusFiller final : public Services::MEventListener
{
public:
    explicit CSlowStatusFiller(Services::CServicesManager* bus) : m_pBus(bus)
    {
        m_nListenerId = bus->CreateListener(this, CZavString(L"Slow filler"));
        bus->Subscribe(GUID_ProtocolsManager, CZavString(L"Init status info"), m_nListenerId);
    }
    ~CSlowStatusFiller() { m_pBus->DestroyListener(m_nListenerId); }
    unsigned int OnEvent(const ZAV_GUID&, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override
    {
        if (name != CZavString(L"Init status info") || !arg1 || !arg2)
            return 0;
        // Both arguments carry addresses of the sender's objects as integers, so the texts are
        // written straight into the title and the list the manager passed.
        CZavString* title = reinterpret_cast<CZavString*>(static_cast<uintptr_t>(static_cast<CEventArgInt*>(arg1)->m_nValue));
        CZavArray<CStatusInfo>* list =
            reinterpret_cast<CZavArray<CStatusInfo>*>(static_cast<uintptr_t>(static_cast<CEventArgInt*>(arg2)->m_nValue));
        *title = CZavString(L"Slow");
        list->RemoveAll();
        for (unsigned int s = 0; s <= 14; ++s)
        {
            CStatusInfo info;
            info.m_nStatus = s;
            info.m_sText = CZavString(L"status");
            info.m_images.Add(100 + s);
            list->Add(info);
            Sleep(3);
        }
        return 0;
    }
    unsigned int m_nListenerId;

private:
    Services::CServicesManager* m_pBus;
};
} // namespace

// While the main window fills the status list, readers of the global menu see the old
// list or the whole new one, never one half filled.
TEST_F(ProtocolsManagerTest, StatusListIsNeverReadHalfFilled)
{
    // The recorder must not fill the list as well, or its quick filling would get in the way of
    // the slow one.
    m_rec->m_bFillStatuses = false;
    CSlowStatusFiller filler(m_bus);
    Loaded();
    // Waits for the first complete menu, 14 statuses and 3 separators, so that the reads below
    // start from a full list.
    ASSERT_TRUE(WaitUntil([&] {
        CPopupMenu menu;
        m_pm->GetStatusMenuInfo(0, 0, &menu);
        return menu.m_items.GetCount() == 17;
    }));
    std::vector<int> seen;
    volatile LONG done = 0;
    std::thread change([&] {
        // Fired synchronously, so the thread sets the flag only after the event was handled, and
        // the loop below reads the menu during the whole refilling.
        m_bus->FireEvent(m_nLanChanged, NewEventArgString(Z(L"Russian")), nullptr, true);
        InterlockedExchange(&done, 1);
    });
    while (!done)
    {
        CPopupMenu menu;
        m_pm->GetStatusMenuInfo(0, 0, &menu);
        // The counts are only collected here and checked after the join. An ASSERT that left the
        // test earlier would destroy a thread still joinable, which ends the program.
        seen.push_back(menu.m_items.GetCount());
    }
    change.join();
    ASSERT_FALSE(seen.empty());
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_TRUE(seen[i] == 0 || seen[i] == 17) << "read " << i << " saw " << seen[i] << " items";
    CPopupMenu after;
    m_pm->GetStatusMenuInfo(0, 0, &after);
    EXPECT_EQ(17, after.m_items.GetCount());
    EXPECT_EQ(L"Slow", Wide(after.m_title));
}

// A qualified name that no "CL data" record could carry is refused with a clear result.
TEST_F(ProtocolsManagerTest, QualifiedNamesOver255BytesAreRefused)
{
    // The protocol's GUID with its braces takes 38 of the 255 bytes, which leaves 217 for the
    // name. Bytes are counted and not characters, so 109 Cyrillic letters are refused where 217
    // Latin ones pass.
    struct { std::wstring name; bool accepted; } cases[] = {
        {std::wstring(217, L'n'), true},      // 38 + 217 = 255 bytes
        {std::wstring(218, L'n'), false},
        {std::wstring(109, L'\x0416'), false}, // 38 + 218 bytes
    };
    for (const auto& c : cases)
    {
        unsigned int id = NewAccount(GUID_ProtoUvo, c.name.c_str());
        CZavString qualified;
        EXPECT_EQ(c.accepted, m_pm->QueryAccountName(id, qualified)) << c.name.size();
        if (c.accepted)
            EXPECT_EQ(L"{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}" + c.name, Wide(qualified));
    }
    CZavString none;
    // An unknown account gives false as well, so callers don't have to tell an empty name from a
    // missing account.
    EXPECT_FALSE(m_pm->QueryAccountName(0x7FFFFFFF, none)); // no such account
}

} // namespace
