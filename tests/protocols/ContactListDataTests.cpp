// The contact-list data service with the protocols manager and the test plug-in's accounts.
#include <gtest/gtest.h>
// The services have slot-for-slot tables and no virtual destructors; nothing derives from them.
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
#include "ProtoTestSupport.h"
#include <process.h>

using Services::CContactListData;
using Services::CProtocolsManager;

namespace
{

// Start() subscribes the recorder to exactly these names, and several tests assert an exact number
// of recorded events. A name added here can therefore change those counts, and an event missing
// here never shows up in EventNames().
const wchar_t* const kListEvents[] = {L"Transaction begin", L"Transaction end", L"Group added", L"Group delete",
                                      L"Group changed", L"Contact added", L"Contact delete", L"Contact status changed",
                                      L"Contact changed", L"Message received", L"Message ack received",
                                      L"Typing notification", L"Message from NIL received"};

// Text form of GUID_ProtoUvo as it stands in the saved data. A list in "CL data" is keyed by this
// text with the account name straight after it, so alice's record is named
// "{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}alice".
const std::string kUvoText = "{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}";

// Gives a test its own folder, bus, settings store and pair of services. Start() and Stop() may
// run several times within one test. Stop() nulls what it deletes, so a test may stop the services
// early to look at the saved bytes, and TearDown() can still call it again.
class ContactListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Plugin().module != nullptr);
        // The plug-in is not a member of the fixture, so a log or an answer delay left by an
        // earlier test has to be cleared here.
        Plugin().clearLog();
        Plugin().setDelay(0);
        m_folder = TempFolder();
        m_bus = new Services::CServicesManager();
        m_store = new Services::CSettingsStore(m_bus, CZavString((m_folder + L"settings.zav").c_str()));
        Start();
    }

    void TearDown() override
    {
        // The list writes "CL data" while it is destroyed, so the services must go while the store
        // is still alive, and the store before its bus.
        Stop();
        delete m_store;
        m_bus->Shutdown();
        delete m_bus;
    }

    // The two services in their start-up order, then "Loaded".
    void Start()
    {
        // The order matters beyond start-up: ClListener() takes the list's listener id to be the
        // manager's minus one. Another listener created between these two lines would make it
        // drain the wrong queue.
        m_cl = new CContactListData(m_bus);
        m_pm = new CProtocolsManager(m_bus);
        m_rec = new CEventRecorder(m_bus);
        for (const wchar_t* name : kListEvents)
            m_rec->Subscribe(GUID_ContactList, name);
        // The recorder has subscribed by now, so events fired while saved accounts and lists load
        // are caught too. ClDataRoundTrip counts them after a restart.
        m_bus->FireLoaded();
        Settle();
    }

    // A new run: the settings go through their file, on a bus of its own.
    void Restart()
    {
        Stop();
        delete m_store;
        m_bus->Shutdown();
        delete m_bus;
        m_bus = new Services::CServicesManager();
        // Opens the same path as SetUp(), so what the previous run saved is what this one loads.
        // The old store has to be gone before this point.
        m_store = new Services::CSettingsStore(m_bus, CZavString((m_folder + L"settings.zav").c_str()));
        Start();
    }

    // The shut-down order: the list first (it saves "CL data"), then the manager.
    void Stop()
    {
        // The recorder goes first, so nothing that happens during the shut-down is recorded. Tests
        // check the shut-down by its stored bytes instead.
        delete m_rec;
        m_rec = nullptr;
        delete m_cl;
        m_cl = nullptr;
        delete m_pm;
        m_pm = nullptr;
    }

    // Needs a live manager, so call it between Start() and Stop().
    unsigned int ClListener()
    {
        // The list's listener is the one created just before the manager's.
        return m_pm->GetListenerId() - 1;
    }

    // Waits in the direction in which events travel: manager, then list, then recorder. Draining
    // the recorder earlier could miss events that the list has yet to send. The second pass over
    // the list covers work queued for it during the first.
    void Settle()
    {
        Drain(m_bus, m_pm->GetListenerId());
        Drain(m_bus, ClListener());
        Drain(m_bus, ClListener());
        if (m_rec)
            Drain(m_bus, m_rec->m_nListenerId);
    }

    unsigned int Account(const wchar_t* name)
    {
        // The account reads its name from its settings while it is created, so the list
        // service already gets it when it handles "Added".
        CPropertyList* properties = new CPropertyList();
        CProperty value(Z(L"Name"));
        value.SetString(CZavString(name));
        properties->Add(value);
        unsigned int id = m_pm->CreateAccountWithProperties(GUID_ProtoUvo, properties);
        // Without this wait the list might not have handled "Added" yet, and AddGroup() or
        // AddContact() would return 0 for an account it does not know.
        Settle();
        return id;
    }

    // Returns 0 when the list refuses the contact. A null accountName leaves the contact without
    // the "Account name" property, which is the one GetNotInListContact() matches against.
    unsigned int Contact(unsigned int account, unsigned int group, const wchar_t* accountName)
    {
        unsigned int id = m_cl->AddContact(account, group);
        if (id && accountName)
            m_cl->SetItemString(id, Z(L"Account name"), Z(accountName));
        return id;
    }

    // Flattens the references into pairs that compare with ==. A group itself is {group, 0}, a
    // contact inside it {group, contact} and a top-level contact {0, contact}. An unknown account
    // gives the same empty result as an account without items, so tests that must tell them apart
    // call GetAccountItems() themselves.
    std::vector<std::pair<unsigned int, unsigned int>> Items(unsigned int account)
    {
        CZavArray<CLItemRef> refs;
        std::vector<std::pair<unsigned int, unsigned int>> out;
        if (!m_cl->GetAccountItems(account, refs))
            return out;
        for (int i = 0; i < refs.GetCount(); ++i)
            out.push_back({refs[i].groupId, refs[i].contactId});
        return out;
    }

    // Keeps the recorded order and drops the arguments; use Events() where those matter.
    std::vector<std::wstring> EventNames()
    {
        std::vector<std::wstring> out;
        for (const RecordedEvent& e : m_rec->Events())
            out.push_back(e.name);
        return out;
    }

    std::wstring m_folder;
    Services::CServicesManager* m_bus = nullptr;
    Services::CSettingsStore* m_store = nullptr;
    CContactListData* m_cl = nullptr;
    CProtocolsManager* m_pm = nullptr;
    // Null after Stop(), and in tests that delete the recorder by hand; Settle() allows for that.
    CEventRecorder* m_rec = nullptr;
};

typedef std::vector<std::pair<unsigned int, unsigned int>> Refs;

TEST_F(ContactListTest, AccountItemsInIdOrder)
{
    unsigned int a = Account(L"alice");
    EXPECT_EQ(0u, m_cl->AddGroup(a + 100)); // not an account of the list
    unsigned int g1 = m_cl->AddGroup(a);
    unsigned int g2 = m_cl->AddGroup(a);
    EXPECT_EQ(g1 + 1, g2);
    // The top bit separates the two kinds of id: clear for a group, set for a contact.
    EXPECT_EQ(0u, g1 & 0x80000000u);
    unsigned int top = Contact(a, 0, L"t");
    unsigned int c1 = Contact(a, g1, L"c1");
    unsigned int c2 = Contact(a, g1, L"c2");
    EXPECT_NE(0u, top & 0x80000000u);
    EXPECT_EQ(0u, m_cl->AddContact(a, 0x7777)); // no such group
    // Groups come in id order, each followed at once by its own contacts, and top-level contacts
    // close the list. That is why top stands last here although it was created before c1 and c2.
    EXPECT_EQ((Refs{{g1, 0}, {g1, c1}, {g1, c2}, {g2, 0}, {0, top}}), Items(a));
    EXPECT_TRUE(Items(a + 100).empty());
    CZavArray<CLItemRef> none;
    EXPECT_FALSE(m_cl->GetAccountItems(a + 100, none));
    EXPECT_EQ(g1, m_cl->GetContactGroup(c2));
    EXPECT_EQ(0u, m_cl->GetContactGroup(top));
    // A group id gives 0, the same answer as a top-level contact, so 0 alone does not prove that
    // the id is a contact.
    EXPECT_EQ(0u, m_cl->GetContactGroup(g1));
    EXPECT_EQ(a, m_cl->GetItemAccount(c1));
    EXPECT_EQ(a, m_cl->GetItemAccount(g2));
    EXPECT_EQ(0u, m_cl->GetItemAccount(0x12345));
}

// Properties are stored by size and a typed read must match it exactly; nothing is widened or cut.
// The 1-byte "B" cannot be read as a DWord, nor the 4-byte "D" as a Word.
TEST_F(ContactListTest, ItemPropertiesOfExactSize)
{
    unsigned int a = Account(L"alice");
    unsigned int c = Contact(a, 0, nullptr);
    unsigned char byte = 1;
    unsigned int dword = 0x01020304;
    unsigned short word = 0x0506;
    unsigned char twelve[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    unsigned int twelveSize = 12, eightSize = 8;
    m_cl->SetItemByte(c, Z(L"B"), &byte);
    m_cl->SetItemDWord(c, Z(L"D"), &dword);
    m_cl->SetItemWord(c, Z(L"W"), &word);
    m_cl->SetItemString(c, Z(L"Empty"), Z(L""));
    m_cl->SetItemBlob(c, Z(L"Twelve"), twelve, &twelveSize);
    m_cl->SetItemBlob(c, Z(L"Eight"), twelve, &eightSize);

    unsigned int d = 0;
    unsigned short w = 0;
    unsigned char b = 0;
    EXPECT_FALSE(m_cl->GetItemDWord(c, Z(L"B"), &d));
    EXPECT_TRUE(m_cl->GetItemByte(c, Z(L"B"), &b));
    EXPECT_FALSE(m_cl->GetItemWord(c, Z(L"D"), &w));
    EXPECT_TRUE(m_cl->GetItemDWord(c, Z(L"D"), &d));
    EXPECT_EQ(dword, d);
    EXPECT_TRUE(m_cl->GetItemWord(c, Z(L"W"), &w));
    EXPECT_EQ(word, w);
    CZavString text(L"unchanged");
    // An empty string reads like a missing one: both return false, so a caller cannot tell them
    // apart by the result.
    EXPECT_FALSE(m_cl->GetItemString(c, Z(L"Empty"), text));
    EXPECT_FALSE(m_cl->GetItemString(c, Z(L"Missing"), text));

    unsigned char buffer[12] = {0};
    // Room for 10 bytes lies between the two blobs. The 12-byte one is refused with the buffer
    // untouched, and the 8-byte one is copied, leaving buffer[8] at 0.
    unsigned int capacity = 10;
    EXPECT_FALSE(m_cl->GetItemBlob(c, Z(L"Twelve"), buffer, &capacity));
    EXPECT_EQ(0, buffer[0]);
    EXPECT_TRUE(m_cl->GetItemBlob(c, Z(L"Eight"), buffer, &capacity));
    EXPECT_EQ(10u, capacity); // the size is not told
    EXPECT_EQ(8, buffer[7]);
    EXPECT_EQ(0, buffer[8]);

    // No item, no property; writing to a missing item does nothing.
    m_cl->SetItemDWord(0x12345, Z(L"D"), &dword);
    EXPECT_FALSE(m_cl->GetItemDWord(0x12345, Z(L"D"), &d));
}

TEST_F(ContactListTest, MoveAnnouncesDeleteBeforeAdded)
{
    unsigned int a = Account(L"alice");
    unsigned int other = Account(L"bob");
    unsigned int g1 = m_cl->AddGroup(a), g2 = m_cl->AddGroup(a), foreign = m_cl->AddGroup(other);
    unsigned int c = Contact(a, g1, L"c");
    unsigned int top = Contact(a, 0, L"t");
    // The set-up's own "added" events have to arrive before the log is cleared, or late ones would
    // shift the indexes checked below.
    Settle();
    m_rec->Clear();
    // The return value is 1 in all three calls, including the one whose target belongs to bob's
    // account. It does not tell whether the contact changed its place; GetContactGroup() does.
    EXPECT_EQ(1u, m_cl->MoveContact(c, g2));
    EXPECT_EQ(1u, m_cl->MoveContact(top, g1));
    EXPECT_EQ(1u, m_cl->MoveContact(c, foreign)); // not a group of the account: stays
    Settle();
    std::vector<RecordedEvent> events = m_rec->Events();
    // The two moves that take place give a delete and an added event each, and the third call
    // gives a single added event: 2 + 2 + 1 = 5. The order lets a subscriber drop the old entry
    // before it inserts the new one.
    ASSERT_EQ(5u, events.size());
    EXPECT_EQ(L"Contact delete", events[0].name);
    EXPECT_EQ(c, events[0].arg1);
    EXPECT_EQ(g1, events[0].arg2);
    EXPECT_EQ(L"Contact added", events[1].name);
    EXPECT_EQ(g2, events[1].arg2);
    EXPECT_EQ(L"Contact delete", events[2].name);
    EXPECT_EQ(top, events[2].arg1);
    // A move from the top level leaves the group argument out, whereas DeleteContact() on a
    // top-level contact sends it with the value 0.
    EXPECT_FALSE(events[2].hasArg2); // it stood at the top level
    EXPECT_EQ(L"Contact added", events[3].name);
    EXPECT_EQ(L"Contact added", events[4].name);
    EXPECT_EQ(foreign, events[4].arg2);
    // Confirms the places after all three calls: top now sits in g1, and c is in g2 although the
    // last call named another group.
    EXPECT_EQ((Refs{{g1, 0}, {g1, top}, {g2, 0}, {g2, c}}), Items(a));
    EXPECT_EQ(g2, m_cl->GetContactGroup(c));
}

// Only the outermost pair is announced. Seen as a depth, the calls run 1, 2, 1, 0, stay at 0 for
// the surplus end, then 1, 0. If the surplus end went below zero, the following begin would no
// longer be an outermost one and its event would be lost.
TEST_F(ContactListTest, NestedTransactionsGiveOneBeginAndOneEnd)
{
    m_rec->Clear();
    m_cl->BeginTransaction();
    m_cl->BeginTransaction();
    m_cl->EndTransaction();
    m_cl->EndTransaction();
    m_cl->EndTransaction(); // one too many changes nothing
    m_cl->BeginTransaction();
    m_cl->EndTransaction();
    Settle();
    EXPECT_EQ((std::vector<std::wstring>{L"Transaction begin", L"Transaction end", L"Transaction begin",
                                         L"Transaction end"}),
              EventNames());
}

TEST_F(ContactListTest, DeletionsAnnounceBeforeTheItemGoes)
{
    unsigned int a = Account(L"alice");
    unsigned int g = m_cl->AddGroup(a);
    unsigned int c1 = Contact(a, g, L"1"), c2 = Contact(a, g, L"2");
    unsigned int top = Contact(a, 0, L"3");
    Settle();
    m_rec->Clear();
    // Covers both ways for a contact to go: on its own, and together with its group.
    m_cl->DeleteContact(top);
    m_cl->DeleteGroup(g);
    m_cl->DeleteGroup(g); // gone already: nothing
    Settle();
    std::vector<RecordedEvent> events = m_rec->Events();
    // One event for top, one for each of the two contacts in the group and one for the group
    // itself. The second DeleteGroup() adds none.
    ASSERT_EQ(4u, events.size());
    EXPECT_EQ(L"Contact delete", events[0].name);
    EXPECT_EQ(top, events[0].arg1);
    EXPECT_TRUE(events[0].hasArg2);
    // A contact deleted by itself names its group, here 0 for the top level. Contacts that go with
    // their group carry no second argument, so a subscriber can tell the two cases apart.
    EXPECT_EQ(0u, events[0].arg2);
    EXPECT_EQ(c1, events[1].arg1);
    EXPECT_FALSE(events[1].hasArg2); // goes with its group
    EXPECT_EQ(c2, events[2].arg1);
    // The group is announced after its contacts, so a subscriber never holds contacts whose group
    // it has already dropped.
    EXPECT_EQ(L"Group delete", events[3].name);
    EXPECT_EQ(g, events[3].arg1);
    EXPECT_TRUE(Items(a).empty());
    EXPECT_EQ(0u, m_cl->GetItemAccount(c1));
}

TEST_F(ContactListTest, AccountEventsClearItsItems)
{
    unsigned int a = Account(L"alice");
    unsigned int g = m_cl->AddGroup(a);
    Contact(a, g, L"1");
    Contact(a, 0, L"2");
    // Reported in the name of the plug-in. The list answers by dropping the account's groups and
    // contacts while it keeps the account itself.
    Report(m_bus, m_pm, GUID_ProtoUvo, a, L"Account changed", 0);
    Settle();
    EXPECT_TRUE(Items(a).empty());
    CZavArray<CLItemRef> refs;
    // The result is true with no items, which is the difference from line of checks after
    // DeleteAccount(), where the account is unknown and the call returns false.
    EXPECT_TRUE(m_cl->GetAccountItems(a, refs)); // still an account of the list
    std::vector<std::wstring> names = EventNames();
    // The log was not cleared, so the first entry dates from the arrival of the account, ahead of
    // its "Group added". The last one belongs to the clearing, which is wrapped in a transaction
    // too.
    EXPECT_EQ(L"Transaction begin", names.front());
    EXPECT_EQ(L"Transaction end", names.back());
    EXPECT_NE(0u, m_cl->AddGroup(a));

    m_pm->DeleteAccount(a);
    Settle();
    EXPECT_FALSE(m_cl->GetAccountItems(a, refs));
    EXPECT_EQ(0u, m_cl->AddGroup(a));
}

TEST_F(ContactListTest, NotInListContacts)
{
    unsigned int a = Account(L"alice");
    unsigned int b = Account(L"bob");
    unsigned int g = m_cl->AddGroup(a);
    unsigned int listed = Contact(a, g, L"555");
    // The account's own list is searched first, by "Account name". A contact that is already
    // listed comes back under its normal id and no second entry is made.
    EXPECT_EQ(listed, m_cl->GetNotInListContact(a, Z(L"555")));
    EXPECT_FALSE(m_cl->IsNotInListContact(listed));
    // These contacts are keyed by account and name together. The same "777" gives different ids
    // under alice and bob, while asking again for alice's returns the id made the first time.
    unsigned int na = m_cl->GetNotInListContact(a, Z(L"777"));
    unsigned int nb = m_cl->GetNotInListContact(b, Z(L"777"));
    EXPECT_NE(na, nb);
    EXPECT_EQ(na, m_cl->GetNotInListContact(a, Z(L"777")));
    EXPECT_TRUE(m_cl->IsNotInListContact(na));
    EXPECT_EQ(b, m_cl->GetItemAccount(nb));
    EXPECT_EQ(0u, m_cl->GetContactGroup(na));
    CZavString name;
    // The name used for the lookup is stored as the new contact's "Account name", so it reads like
    // that of a listed contact.
    EXPECT_TRUE(m_cl->GetItemString(na, Z(L"Account name"), name));
    EXPECT_EQ(L"777", Wide(name));
    EXPECT_EQ((Refs{{g, 0}, {g, listed}}), Items(a)); // in no set

    // Messages from outside the list are not announced as received.
    CMessageRecord message;
    message.m_sText = Z(L"spam?");
    Settle();
    m_rec->Clear();
    m_cl->MessageReceived(na, message);
    m_cl->MessageReceived(listed, message);
    m_cl->MessageAckReceived(listed, 42);
    m_cl->TypingNotification(na, 1);
    Settle();
    std::vector<RecordedEvent> events = m_rec->Events();
    // Four calls give two events: those for the listed contact come through, while the message and
    // the typing notification of na are left out.
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(L"Message received", events[0].name);
    EXPECT_EQ(listed, events[0].arg1);
    EXPECT_EQ(L"spam?", events[0].text);
    EXPECT_EQ(L"Message ack received", events[1].name);
    // The second argument carries the number passed to MessageAckReceived().
    EXPECT_EQ(42u, events[1].arg2);

    m_cl->DeleteNotInListContact(na);
    EXPECT_FALSE(m_cl->IsNotInListContact(na));
    EXPECT_EQ(0u, m_cl->GetItemAccount(na));
    unsigned int nb2 = m_cl->GetNotInListContact(b, Z(L"888"));
    // Clears by account. Both of bob's entries go, nb from the start of the test and nb2 from the
    // line above.
    m_cl->DeleteNotInListContacts(b);
    EXPECT_FALSE(m_cl->IsNotInListContact(nb));
    EXPECT_FALSE(m_cl->IsNotInListContact(nb2));
}

// Mended: a subscriber that did not answer is no "accept".
TEST_F(ContactListTest, AcceptMessageFromNotInListNeedsARealYes)
{
    unsigned int a = Account(L"alice");
    unsigned int nil = m_cl->GetNotInListContact(a, Z(L"999"));
    CMessageRecord message;
    // A second recorder that plays the answering subscriber. It must not subscribe yet, as the
    // first case runs without it.
    CEventRecorder* bot = new CEventRecorder(m_bus);
    struct Case
    {
        // Cases with false must come before those with true, because the loop subscribes once and
        // never takes it back.
        bool subscribed;
        unsigned int answer;
        // Zero means no and 7 means yes, but the two large values are refused although they are
        // not zero. A plain test for non-zero would therefore accept too much.
        bool accepted;
    } cases[] = {{false, 0, false}, {true, 0, false}, {true, 7, true}, {true, 0xCCCCCCCC, false},
                 {true, 0xFFFFFFFE, false}};
    bool subscribed = false;
    for (const Case& c : cases)
    {
        if (c.subscribed && !subscribed)
        {
            bot->Subscribe(GUID_ContactList, L"Message from NIL received");
            subscribed = true;
        }
        bot->m_answerName = L"Message from NIL received";
        bot->m_nAnswer = c.answer;
        EXPECT_EQ(c.accepted, m_cl->AcceptMessageFromNotInList(nil, message)) << c.answer;
    }
    delete bot;
}

TEST_F(ContactListTest, ReceiveFromNotInListSetting)
{
    // Nothing has been stored at this point, so true is the default.
    EXPECT_TRUE(m_cl->GetReceiveFromNotInList());
    m_cl->SetReceiveFromNotInList(false);
    EXPECT_FALSE(m_cl->GetReceiveFromNotInList());
    // Starts at a value the setter would not write, so the 0 checked below must have come from the
    // store. It is there at once, without waiting for the shut-down.
    unsigned char stored = 9;
    EXPECT_TRUE(m_store->GetByte(GUID_ContactList, Z(L"Receive messages from contacts not in cl"), &stored));
    EXPECT_EQ(0, stored);
}

// Lays out string properties as they stand inside an item's record: one record per property, in
// the order given, with the value in UTF-8.
std::vector<unsigned char> Props(std::initializer_list<std::pair<std::string, std::wstring>> strings)
{
    std::vector<unsigned char> out;
    for (const auto& p : strings)
    {
        std::vector<unsigned char> r = RecordBytes(p.first, Utf8(p.second));
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

TEST_F(ContactListTest, ClDataRoundTrip)
{
    unsigned int a = Account(L"alice");
    unsigned int b = Account(L"bob");
    unsigned int g = m_cl->AddGroup(a);
    m_cl->SetItemString(g, Z(L"Name"), Z(L"Friends"));
    Contact(a, g, L"111");
    Contact(a, g, L"222");
    Contact(a, 0, L"333");
    unsigned int empty = m_cl->AddGroup(b);
    (void)empty;
    Contact(b, 0, L"444");
    m_cl->GetNotInListContact(a, Z(L"999")); // not stored
    // Destroying the list writes the blob. The store stays open, so the bytes can be read back
    // before Restart().
    Stop();

    // One record per account, in account order. A group holds its "Group settings" first and then
    // its contacts, and top-level contacts follow the groups. Bob's group has no properties but
    // still gets an empty "Group settings" record. Ids are not stored, which is why the items get
    // new numbers at the next start.
    std::vector<unsigned char> expected = Concat(
        {RecordBytes(kUvoText + "alice",
                     Concat({RecordBytes("Group", Concat({RecordBytes("Group settings", Props({{"Name", L"Friends"}})),
                                                          RecordBytes("Contact", Props({{"Account name", L"111"}})),
                                                          RecordBytes("Contact", Props({{"Account name", L"222"}}))})),
                             RecordBytes("Contact", Props({{"Account name", L"333"}}))})),
         RecordBytes(kUvoText + "bob", Concat({RecordBytes("Group", RecordBytes("Group settings", {})),
                                               RecordBytes("Contact", Props({{"Account name", L"444"}}))}))});
    EXPECT_EQ(expected, StoredBlob(m_store, GUID_ContactList, L"CL data"));

    // The next start numbers everything afresh and restores both lists.
    Restart();
    ASSERT_EQ(2u, m_pm->GetAccountCount());
    unsigned int ra = m_pm->GetAccountId(0), rb = m_pm->GetAccountId(1);
    Settle();
    Refs items = Items(ra);
    // The group, its two contacts and the top-level one. The contact "999" from outside the list
    // does not return.
    ASSERT_EQ(4u, items.size());
    unsigned int rg = items[0].first;
    CZavString text;
    EXPECT_TRUE(m_cl->GetItemString(rg, Z(L"Name"), text));
    EXPECT_EQ(L"Friends", Wide(text));
    EXPECT_EQ(rg, items[1].first);
    EXPECT_TRUE(m_cl->GetItemString(items[1].second, Z(L"Account name"), text));
    EXPECT_EQ(L"111", Wide(text));
    EXPECT_TRUE(m_cl->GetItemString(items[2].second, Z(L"Account name"), text));
    EXPECT_EQ(L"222", Wide(text));
    EXPECT_EQ(0u, items[3].first);
    EXPECT_TRUE(m_cl->GetItemString(items[3].second, Z(L"Account name"), text));
    EXPECT_EQ(L"333", Wide(text));
    Refs bobs = Items(rb);
    ASSERT_EQ(2u, bobs.size());
    // The first item has no contact part, so it is bob's group, which came back although it was
    // empty.
    EXPECT_EQ(0u, bobs[0].second);
    EXPECT_TRUE(m_cl->GetItemString(bobs[1].second, Z(L"Account name"), text));
    EXPECT_EQ(L"444", Wide(text));
    // Loading announced the items inside one transaction per account.
    std::vector<std::wstring> names = EventNames();
    // Two accounts give two transactions, alice's group and bob's empty one give two groups, and
    // 111, 222, 333 and 444 give four contacts. The recorder is new since the restart, so nothing
    // from the first run is counted.
    EXPECT_EQ(2, std::count(names.begin(), names.end(), std::wstring(L"Transaction begin")));
    EXPECT_EQ(2, std::count(names.begin(), names.end(), std::wstring(L"Group added")));
    EXPECT_EQ(4, std::count(names.begin(), names.end(), std::wstring(L"Contact added")));
}

// Mended: the list of an account whose plug-in is missing survives the shut-down.
TEST_F(ContactListTest, ListOfAnAbsentAccountIsKept)
{
    // Keyed by a GUID for which this run has no account, so the record matches nobody and can only
    // be carried along.
    std::vector<unsigned char> absent =
        RecordBytes("{0000000F-0000-0000-0000-00000000000F}carol", RecordBytes("Contact", Props({{"Account name", L"1"}})));
    unsigned int size = static_cast<unsigned int>(absent.size());
    m_store->SetBlob(GUID_ContactList, Z(L"CL data"), absent.data(), &size);
    unsigned int a = Account(L"alice");
    Contact(a, 0, L"2");
    Stop();
    // The lists of present accounts are written first and the unmatched record follows byte for
    // byte.
    std::vector<unsigned char> expected =
        Concat({RecordBytes(kUvoText + "alice", RecordBytes("Contact", Props({{"Account name", L"2"}}))), absent});
    EXPECT_EQ(expected, StoredBlob(m_store, GUID_ContactList, L"CL data"));
}

TEST_F(ContactListTest, SavingWithoutAccountsLeavesClDataAlone)
{
    // No account is created in this test. A save that wrote the lists of its zero accounts would
    // replace this blob with nothing.
    std::vector<unsigned char> blob = RecordBytes(kUvoText + "zed", RecordBytes("Contact", {}));
    unsigned int size = static_cast<unsigned int>(blob.size());
    m_store->SetBlob(GUID_ContactList, Z(L"CL data"), blob.data(), &size);
    Stop();
    EXPECT_EQ(blob, StoredBlob(m_store, GUID_ContactList, L"CL data"));
}

// Mended: sizes inside "CL data" are checked; a damaged list loads nothing.
TEST_F(ContactListTest, DamagedClDataLoadsNothing)
{
    // The inner bytes spell out the record layout: a length byte, 7, the seven letters of
    // "Contact", then a 4-byte little-endian size. F0 FF FF FF reads as 0xFFFFFFF0, almost 4 GB,
    // while no bytes follow. The outer record is well formed, so it is the inner size that has to
    // be checked.
    std::vector<unsigned char> blob = RecordBytes(kUvoText + "alice", {7, 'C', 'o', 'n', 't', 'a', 'c', 't', 0xF0, 0xFF,
                                                                       0xFF, 0xFF});
    unsigned int size = static_cast<unsigned int>(blob.size());
    m_store->SetBlob(GUID_ContactList, Z(L"CL data"), blob.data(), &size);
    unsigned int a = Account(L"alice");
    EXPECT_TRUE(Items(a).empty());
}

// Runs on a second thread and hands back, as its exit code, how many milliseconds
// GetAccountItems() took. The items themselves are ignored; the call is there because it needs the
// lock.
unsigned __stdcall ReadItemsWhileSaving(void* context)
{
    CContactListData* cl = static_cast<CContactListData*>(context);
    Sleep(300); // the save is asking for the names by now
    // Read after the sleep, so the 300 ms are not part of the result.
    DWORD start = GetTickCount();
    CZavArray<CLItemRef> refs;
    cl->GetAccountItems(0x10000001, refs);
    return GetTickCount() - start;
}

// Mended: saving asks for the names before it takes the lock.
TEST_F(ContactListTest, SaveDoesNotHoldTheLockWhileAskingForNames)
{
    unsigned int a = Account(L"alice");
    Contact(a, 0, L"1");
    // Makes each answer of the plug-in take 1.5 s, which stretches the time the save spends
    // waiting for the name.
    Plugin().setDelay(1500);
    HANDLE reader = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ReadItemsWhileSaving, m_cl, 0, nullptr));
    // Does the first half of Stop() by hand. The manager must stay, as it is needed for the name,
    // and TearDown() deletes it after the delay is back at 0.
    delete m_rec;
    m_rec = nullptr;
    delete m_cl;
    m_cl = nullptr;
    WaitForSingleObject(reader, 10000);
    DWORD waited = 0;
    GetExitCodeThread(reader, &waited);
    CloseHandle(reader);
    Plugin().setDelay(0);
    // With the lock held during the request, the reader would start at about 300 ms and wait for
    // the rest of the 1500, some 1200 ms. The limit of 700 lies well below that and leaves room
    // for a slow machine.
    EXPECT_LT(waited, 700u);
}

// Mended: an account that does not answer in time keeps the name its list was loaded under.
TEST_F(ContactListTest, AccountThatStallsAtSaveKeepsItsList)
{
    unsigned int a = Account(L"alice");
    Contact(a, 0, L"1");
    Plugin().setDelay(10500); // past the bus's 10 s wait
    delete m_rec;
    m_rec = nullptr;
    // The save asks for the name, gets none in time and falls back to the one known since the
    // account was added. Without that there would be no key for the record and alice's contact
    // would be lost.
    delete m_cl;
    m_cl = nullptr;
    // Reset before TearDown() deletes the manager, which would otherwise meet the same delay.
    Plugin().setDelay(0);
    std::vector<unsigned char> expected =
        RecordBytes(kUvoText + "alice", RecordBytes("Contact", Props({{"Account name", L"1"}})));
    EXPECT_EQ(expected, StoredBlob(m_store, GUID_ContactList, L"CL data"));
}

// A start-up whose name request runs out of time: the saved list is kept aside, read when
// a later event names the account, and never overwritten by a list that was not read.
TEST_F(ContactListTest, ListNotReadForWantOfTheNameIsKeptAsSaved)
{
    // Bob has no account in this test, so his record must survive both cases next to alice's.
    std::vector<unsigned char> saved =
        Concat({RecordBytes(kUvoText + "alice", Concat({RecordBytes("Contact", Props({{"Account name", L"11"}})),
                                                       RecordBytes("Contact", Props({{"Account name", L"12"}}))})),
                RecordBytes(kUvoText + "bob", RecordBytes("Contact", Props({{"Account name", L"21"}})))});
    struct Case
    {
        const char* what;
        bool nameLaterAnnounced; // an "Account changed" names the account before the shut-down
    } cases[] = {{"no later event", false}, {"read when the account is named again", true}};
    for (const Case& c : cases)
    {
        unsigned int size = static_cast<unsigned int>(saved.size());
        m_store->SetBlob(GUID_ContactList, Z(L"CL data"), saved.data(), &size);
        unsigned int a = 0;
        {
            // Lasts to the end of this block, so later requests, including those of the shut-down,
            // get the normal wait again.
            CShortBusWait shortWait(150);
            // The wait ends after 150 ms and the answer comes after 400, so the list handles
            // "Added" without learning whose list to load.
            Plugin().setDelay(400); // "Get account name" answers after the wait
            a = Account(L"alice");
            Plugin().setDelay(0);
            Sleep(500); // the late answer has come and gone
        }
        // Not loading is right here: without the name there is no key to find the record by.
        EXPECT_TRUE(Items(a).empty()) << c.what;
        if (c.nameLaterAnnounced)
        {
            // With the delay gone the name is answered at once. The handling that empties a loaded
            // list elsewhere reads the saved one here, and alice's two contacts appear.
            Report(m_bus, m_pm, GUID_ProtoUvo, a, L"Account changed", 0);
            Settle();
            Settle();
            EXPECT_EQ(2u, Items(a).size()) << c.what;
        }
        Stop();
        // The same bytes are expected whether or not the list was read. In the first case, alice's
        // empty list in memory must not replace the two saved contacts.
        EXPECT_EQ(saved, StoredBlob(m_store, GUID_ContactList, L"CL data")) << c.what;
        // The next case starts without this account, on a bus of its own (the events of the
        // services just gone stay registered on the old one).
        unsigned int none = 0;
        // A size of zero empties the saved accounts. It has to stand after Stop(), so that the
        // manager does not save alice again, and before Restart(), which would load her.
        m_store->SetBlob(GUID_ProtocolsManager, Z(L"Accounts data"), nullptr, &none);
        Restart();
    }
}

// A property name that "CL data" could not hold is refused where it is set.
TEST_F(ContactListTest, ItemPropertyNamesOver255BytesAreRefusedWhenSet)
{
    unsigned int a = Account(L"alice");
    unsigned int contact = Contact(a, 0, L"1");
    unsigned int value = 1;
    unsigned short word = 2;
    unsigned char byte = 3;
    // The limit counts UTF-8 bytes, not characters, since a record keeps the name's length in a
    // single byte. 255 letters p take 255 bytes and fit, and 256 do not. The Cyrillic letter takes
    // two bytes, so 128 of them make 256 and are refused as well.
    struct { std::wstring name; bool stored; } cases[] = {
        {std::wstring(255, L'p'), true}, {std::wstring(256, L'p'), false}, {std::wstring(128, L'\x0416'), false}};
    for (const auto& c : cases)
    {
        CZavString name(c.name.c_str());
        EXPECT_EQ(c.stored, m_cl->SetItemDWord(contact, name, &value)) << c.name.size();
        EXPECT_EQ(c.stored, m_cl->SetItemWord(contact, name, &word)) << c.name.size();
        EXPECT_EQ(c.stored, m_cl->SetItemByte(contact, name, &byte)) << c.name.size();
        EXPECT_EQ(c.stored, m_cl->SetItemString(contact, name, Z(L"t"))) << c.name.size();
        // The same variable serves as data and as size: its value 1 makes this a blob of one byte,
        // which fits the capacity of 4 used for reading below.
        EXPECT_EQ(c.stored, m_cl->SetItemBlob(contact, name, &value, &value)) << c.name.size();
        unsigned int got = 0, capacity = 4;
        EXPECT_EQ(c.stored, m_cl->GetItemBlob(contact, name, &got, &capacity)) << c.name.size();
    }
    // The id has the contact bit set but belongs to no item, so the setter reports false instead
    // of creating one.
    EXPECT_FALSE(m_cl->SetItemDWord(0x8FFFFFFF, Z(L"x"), &value)); // no such item
}

} // namespace
