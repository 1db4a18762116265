// The XMPP account's roster, presence, subscription, message and menu handlers, fed with
// stanzas in the test process against the real contact-list data service.
#include "XmppAccountFixture.h"
#include "XmppMenus.h"
#include "PopupMenuModel.h"
#include <algorithm>

using namespace XmppTest;

// Feeds XMPP stanzas to an account in the test process and checks what comes out on the wire, in
// the host's contact list and at the probe. Wire() hands over what the account has sent since the
// previous call, so a test empties it before the step it measures. Replies to a stanza can be read
// at once, while list changes and probe messages settle later and are polled with Eventually or
// WaitFor; checks that nothing arrives sleep first. Derived fixtures add host-side contacts or a
// ready roster. The two definitions here give the base fixture's shared static members their
// storage.
int XmppTest::AccountFixture::s_count = 0;
XmppTest::AccountFixture* XmppTest::AccountFixture::s_fixture = nullptr;

namespace
{
// Adds helpers that put groups and contacts into the host's list directly, bypassing the account.
// The reconciliation test calls them before Online(), so that the first roster result meets a list
// that already has content.
class XmppRoster : public AccountFixture
{
protected:
    unsigned int HostGroup(const wchar_t* name)
    {
        // A new host group has no name of its own; "Account name" is the string that a roster
        // group name is matched against, so it must be set before the roster arrives.
        unsigned int g = m_cl->AddGroup(kAccountId);
        m_cl->SetItemString(g, CZavString(L"Account name"), CZavString(name));
        return g;
    }
    unsigned int HostContact(unsigned int group, const wchar_t* jid, const wchar_t* alias)
    {
        // Group 0 means the top level. The JID goes into "Account name", which ties the entry to a
        // roster item, while "CL Alias" is only the displayed name, so the two can differ.
        unsigned int c = m_cl->AddContact(kAccountId, group);
        m_cl->SetItemString(c, CZavString(L"Account name"), CZavString(jid));
        m_cl->SetItemString(c, CZavString(L"CL Alias"), CZavString(alias));
        return c;
    }
};

TEST_F(XmppRoster, ResultIsReconciledWithTheHostList)
{
    // The starting list covers the cases a roster can meet: a contact it knows, one it lacks
    // inside a group, one it lacks at the top level, and a group with no members.
    unsigned int friends = HostGroup(L"Friends");
    HostGroup(L"Empty old group");
    unsigned int bob = HostContact(friends, L"bob@zav.test", L"My Bob");
    HostContact(friends, L"dropped@zav.test", L"Dropped");
    unsigned int top = HostContact(0, L"stranger@zav.test", L"Stranger");
    Online();
    Roster("<item jid='bob@zav.test' name='Bobby' subscription='both'><group>Friends</group></item>"
           "<item jid='carol@zav.test' subscription='to'/>"
           "<item jid='dave@zav.test' subscription='from'><group>Work</group><group>Chess</group></item>"
           "<item jid='erin@zav.test' name='Erin'><group>Work</group></item>"
           "<item name='no jid'/>");
    // Five contacts are bob, carol, dave, erin and the top-level stranger: "dropped" goes and the
    // item without a jid adds nothing. Three groups are Friends, Work and General: the empty group
    // goes, and dave's second group, Chess, gets no host group.
    ASSERT_TRUE(Eventually([&] { return Contacts().size() == 5 && Groups().size() == 3; }))
        << Contacts().size() << " contacts, " << Groups().size() << " groups";
    auto c = Contacts();
    // An equal id proves that the existing entry was reused; deleting and adding bob again would
    // lose the user's alias and whatever else the host keeps under that id.
    EXPECT_EQ(bob, c[L"bob@zav.test"].id);
    EXPECT_EQ(L"My Bob", c[L"bob@zav.test"].alias) << "the host's alias stays";
    // The stored value is a pair of bits: "to" is 1, "from" is 2, "both" is 3, and a missing or
    // "none" subscription is 0.
    EXPECT_EQ(3, c[L"bob@zav.test"].subscription);
    // An item without a group is filed under General, and one without a name takes the part of its
    // JID before the @ as alias.
    EXPECT_EQ(L"General", c[L"carol@zav.test"].group);
    EXPECT_EQ(L"carol", c[L"carol@zav.test"].alias);
    EXPECT_EQ(1, c[L"carol@zav.test"].subscription);
    EXPECT_EQ(L"Work", c[L"dave@zav.test"].group);
    EXPECT_EQ(L"Work", c[L"erin@zav.test"].group);
    EXPECT_EQ(0, c[L"erin@zav.test"].subscription);
    EXPECT_EQ(top, c[L"stranger@zav.test"].id) << "a top-level contact stays";
    EXPECT_EQ(0u, c.count(L"dropped@zav.test"));
    std::vector<std::wstring> groups = Groups();
    // The host returns groups in no order the test relies on, so they are sorted before the
    // comparison.
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ((std::vector<std::wstring>{L"Friends", L"General", L"Work"}), groups);
    // The account's own records must agree with the host list: the stranger is known although the
    // roster never named it, and the dropped contact is gone from both sides.
    EXPECT_EQ(top, m_account->GetContactId(CZavString(L"stranger@zav.test")));
    EXPECT_EQ(nullptr, m_account->Contacts().Get(0, CZavString(L"dropped@zav.test")));
    std::vector<std::string> wire = Wire();
    ASSERT_EQ(1u, wire.size()) << "the first presence follows the roster";
    // A find result of 0 means that the stanza starts with this text; what follows the caps
    // element's namespace is left open.
    EXPECT_EQ(0u, wire[0].find("<presence><priority>0</priority><c xmlns='http://jabber.org/protocol/caps'"));

    // Renaming a group of three sends three roster sets; further groups go back as they were.
    CXmppContact* dave = m_account->Contacts().Get(0, CZavString(L"dave@zav.test"));
    ASSERT_TRUE(dave);
    // A contact sits in one host group only, so the first roster group becomes that group and the
    // rest, here just Chess, are kept in otherGroups for sending back later.
    ASSERT_EQ(1u, dave->otherGroups.size());
    Roster("<item jid='bob@zav.test' subscription='both'><group>Team</group></item>"
           "<item jid='dave@zav.test' subscription='from'><group>Team</group><group>Chess</group></item>"
           "<item jid='erin@zav.test'><group>Team</group></item>");
    // Everyone listed is now in Team, and carol is no longer in the roster, so Friends, Work and
    // General empty out and disappear. The stranger has no group and doesn't count here.
    ASSERT_TRUE(Eventually([&] { return Groups().size() == 1; }));
    Wire();
    unsigned int team = m_account->FindClGroup(CZavString(L"Team"));
    ASSERT_NE(0u, team);
    // The protocol has no rename for a group, because membership is written in each roster item.
    // The account therefore has to send a set for bob, dave and erin.
    m_account->OnRenameGroup(team, CZavString(L"Crew"));
    wire = Wire();
    EXPECT_EQ(3, Count(wire, "<group>Crew</group>")) << wire.size();
    // A roster set replaces the whole item on the server, so Chess has to be repeated or dave
    // would lose it. The name is "dave" because the item came without one.
    EXPECT_EQ(1, Count(wire, "<item jid='dave@zav.test' name='dave' subscription='from'><group>Crew</group><group>Chess</group>"));
    // The second roster gave bob no name, and the set carries the JID's first part rather than the
    // earlier host alias "My Bob".
    EXPECT_EQ(1, Count(wire, "<item jid='bob@zav.test' name='bob' subscription='both'><group>Crew</group></item>"));
    EXPECT_EQ(L"Crew", String(team, L"CL Alias"));
}

TEST_F(XmppRoster, PushesOnlyFromTheServerOrTheOwnAccount)
{
    Online();
    Roster("<item jid='bob@zav.test' name='Bob' subscription='both'><group>Friends</group><group>Club</group></item>");
    ASSERT_TRUE(Eventually([&] { return Contacts().size() == 1; }));
    Wire();
    // Each row sends the same push with a different sender. No sender at all and the own bare JID
    // in either letter case are accepted; a longer domain that merely starts like the own one is
    // refused, and so is the bare domain.
    struct Row
    {
        const char* from; // attribute text, or empty for none
        bool applied;
    } rows[] = {
        {"", true},
        {" from='alice@zav.test'", true},
        {" from='ALICE@Zav.Test'", true},
        {" from='bob@zav.test'", false},
        {" from='alice@zav.test.evil'", false},
        {" from='zav.test'", false},
    };
    int n = 0;
    for (const Row& r : rows)
    {
        // A new JID for each row keeps a contact added by an earlier row from satisfying a later
        // check. The six rows use new1 to new6, of which new1 to new3 may appear.
        std::string jid = "new" + std::to_string(++n) + "@zav.test";
        Feed(std::string("<iq type='set' id='push") + std::to_string(n) + "'" + r.from +
             "><query xmlns='jabber:iq:roster'><item jid='" + jid + "' subscription='none' name='N'/>"
             "<item jid='bob@zav.test' subscription='to' name='Robert'><group>Friends</group><group>Club</group></item>"
             "</query></iq>");
        std::vector<std::string> wire = Wire();
        // Accepted or refused, a push is answered by exactly one stanza: an iq of type set must
        // get either a result or an error.
        ASSERT_EQ(1u, wire.size()) << r.from;
        if (r.applied)
        {
            EXPECT_EQ("<iq type='result' id='push" + std::to_string(n) + "'/>", wire[0]) << r.from;
            // The JIDs are plain ASCII, so widening them character by character gives the same
            // text as a real conversion.
            ASSERT_TRUE(Eventually([&] { return Contacts().count(std::wstring(jid.begin(), jid.end())) == 1; }))
                << r.from;
        }
        else
        {
            EXPECT_NE(std::string::npos, wire[0].find("type='error'")) << wire[0];
            EXPECT_NE(std::string::npos, wire[0].find("<service-unavailable")) << wire[0];
            // Absence can't be polled for, so the list is given time to show an unwanted contact
            // before the check.
            Sleep(50);
            EXPECT_EQ(0u, Contacts().count(std::wstring(jid.begin(), jid.end()))) << r.from;
        }
    }
    auto c = Contacts();
    // The accepted pushes changed bob from "both" (3) to "to" (1). Their name also replaced the
    // alias "Bob", which came from the roster, whereas the alias set in the host before login was
    // left alone in the first test.
    EXPECT_EQ(1, c[L"bob@zav.test"].subscription);
    EXPECT_EQ(L"Robert", c[L"bob@zav.test"].alias);
    EXPECT_EQ(L"General", c[L"new1@zav.test"].group);

    // A forged roster result changes nothing either: only the pending request's sender counts.
    Feed("<iq type='result' id='zav_1' from='bob@zav.test'><query xmlns='jabber:iq:roster'/></iq>");
    // If this empty roster were applied, bob would be missing from it and be deleted like
    // "dropped" in the first test. His presence after the wait shows that the result was ignored.
    Sleep(50);
    EXPECT_EQ(1u, Contacts().count(L"bob@zav.test"));

    // Remove: subscription 0, the contact stays in its group.
    Feed("<iq type='set' id='rm'><query xmlns='jabber:iq:roster'><item jid='bob@zav.test' subscription='remove'/>"
         "</query></iq>");
    ASSERT_TRUE(Eventually([&] { return Contacts()[L"bob@zav.test"].subscription == 0; }));
    EXPECT_EQ(L"Friends", Contacts()[L"bob@zav.test"].group);

    // Moves and renames by the user keep the item's other groups.
    Wire();
    // Pub exists only in the host list at this point; the server first hears of it in the roster
    // set that the move sends.
    unsigned int club = m_account->CreateClGroup(CZavString(L"Pub"));
    m_account->OnMoveContact(Contacts()[L"bob@zav.test"].id, club);
    m_account->OnRenameContact(Contacts()[L"bob@zav.test"].id, CZavString(L"B & B"));
    std::vector<std::string> wire = Wire();
    // One set for the move and one for the rename. Only the first group changes, from Friends to
    // Pub, while Club follows it in both. The rename also shows that & is escaped, and that the
    // subscription is "none" after the removal.
    ASSERT_EQ(2u, wire.size());
    EXPECT_NE(std::string::npos, wire[0].find("<group>Pub</group><group>Club</group>")) << wire[0];
    EXPECT_NE(std::string::npos, wire[1].find("name='B &amp; B' subscription='none'><group>Pub</group><group>Club"))
        << wire[1];
    ASSERT_TRUE(Eventually([&] { return Contacts()[L"bob@zav.test"].group == L"Pub"; }));
}

TEST_F(XmppRoster, DeletingAGroupRemovesEveryMember)
{
    Online();
    Roster("<item jid='a@zav.test'><group>G</group></item><item jid='b@zav.test'><group>G</group></item>"
           "<item jid='c@zav.test'><group>G</group></item><item jid='d@zav.test'><group>H</group></item>");
    ASSERT_TRUE(Eventually([&] { return Contacts().size() == 4; }));
    Wire();
    // The server knows no groups apart from their members, so deleting G means a "remove" for a, b
    // and c. Only d, in group H, is left in the host list and in the account's records.
    m_account->OnDeleteGroup(m_account->FindClGroup(CZavString(L"G")));
    std::vector<std::string> wire = Wire();
    EXPECT_EQ(3, Count(wire, "subscription='remove'"));
    ASSERT_TRUE(Eventually([&] { return Contacts().size() == 1; }));
    EXPECT_EQ(1, m_account->Contacts().GetCount());
}

TEST_F(XmppRoster, MessagesFromOutsideTheRoster)
{
    Online();
    // Refused by the bot: the sender stays outside the list and nothing is delivered.
    m_probe->acceptNil = false;
    Feed("<message from='spam@zav.test/x' type='chat'><body>buy</body></message>");
    // Counting the questions proves that the host was asked about the sender, which an empty
    // message list alone wouldn't show.
    EXPECT_TRUE(m_probe->WaitFor([&] { return m_probe->nilAsked == 1; }));
    CXmppContact* spam = m_account->Contacts().Get(0, CZavString(L"spam@zav.test"));
    // Even a refused sender gets a record and a host entry marked as not in the list. The same
    // pointer is used again below, so the record has to survive the second message.
    ASSERT_TRUE(spam);
    EXPECT_TRUE(m_cl->IsNotInListContact(spam->contactId));
    // Let through: a top-level contact that gets the message.
    m_probe->acceptNil = true;
    Feed("<message from='spam@zav.test/x' type='chat'><body>hello</body></message>");
    ASSERT_TRUE(m_probe->WaitFor([&] { return m_probe->messages.size() == 1; }));
    EXPECT_EQ(L"hello", Wide(m_probe->messages[0].m_sText));
    // Acceptance turns the existing entry into a normal one: the id stays the same, the mark goes,
    // and group 0 places it at the top level.
    EXPECT_FALSE(m_cl->IsNotInListContact(spam->contactId));
    EXPECT_EQ(0u, m_cl->GetContactGroup(spam->contactId));
    // With messages from outside the list turned off nothing reaches anybody.
    m_cl->SetReceiveFromNotInList(false);
    Feed("<message from='other@zav.test' type='chat'><body>hi</body></message>");
    Sleep(100);
    // With the setting off, not even a record is made, unlike the refused sender above.
    EXPECT_EQ(nullptr, m_account->Contacts().Get(0, CZavString(L"other@zav.test")));
    // Messages are added from another thread, so the vector is read under the probe's lock. The
    // one entry is the earlier "hello".
    CZavLock lock(m_probe->m_lock);
    EXPECT_EQ(1u, m_probe->messages.size());
}
}

namespace
{
// Starts its tests online with two roster entries: bob, whose "from" subscription (2) lacks the
// "to" bit, and a gateway whose JID is a bare domain.
class XmppPresenceTest : public AccountFixture
{
protected:
    void SetUp() override
    {
        // The order matters: the base set-up creates the account, the roster needs it online, and
        // the list must settle before Bob() can return a valid id. The last step empties the wire,
        // so tests see only their own traffic.
        AccountFixture::SetUp();
        Online();
        Roster("<item jid='bob@zav.test' subscription='from'><group>Friends</group></item>"
               "<item jid='gw.zav.test' subscription='both'><group>Gateways</group></item>");
        ASSERT_TRUE(Eventually([&] { return Contacts().size() == 2; }));
        Wire();
    }
    unsigned int Bob() { return m_account->GetContactId(CZavString(L"bob@zav.test")); }
    CXmppContact* BobRecord() { return m_account->Contacts().Get(0, CZavString(L"bob@zav.test")); }
};

TEST_F(XmppPresenceTest, ResourcesMergeIntoTheContactsStatus)
{
    // The rows build on each other, since resources a and b live on from row to row. For example,
    // row one leaves a away and b on dnd, giving 14; row two overwrites both, so chat (5) wins
    // over plain online; row three removes b and leaves a alone.
    struct Row
    {
        const char* what;
        const char* stanzas;
        unsigned int status;
    } rows[] = {
        {"away and dnd", "<presence from='bob@zav.test/a'><show>away</show></presence>"
                         "<presence from='bob@zav.test/b'><show>dnd</show></presence>", 14},
        {"chat and online", "<presence from='bob@zav.test/a'><show>chat</show></presence>"
                            "<presence from='bob@zav.test/b'/>", 5},
        {"lunch by extension", "<presence from='bob@zav.test/a'><show>away</show><x xmlns='zav:x:status' value='10'/>"
                               "</presence><presence from='bob@zav.test/b' type='unavailable'/>", 10},
        {"unknown extension", "<presence from='bob@zav.test/a'><show>away</show><x xmlns='zav:x:status' value='9'/>"
                              "</presence>", 11},
        {"to equals from", "<presence from='bob@zav.test/a' to='bob@zav.test/a'><show>xa</show></presence>", 11},
        {"last resource gone", "<presence from='bob@zav.test/a' type='unavailable'><status>bye</status></presence>", 0},
        {"stranger ignored", "<presence from='eve@zav.test/a'><show>chat</show></presence>", 0},
    };
    // An extension value of 10 overrides the away state, while the unknown 9 falls back to it and
    // gives 11. A stanza whose "to" equals its "from" is dropped, so its xa leaves the previous
    // row's 11 in place.
    for (const Row& r : rows)
    {
        Feed(r.stanzas);
        ASSERT_TRUE(BobRecord());
        EXPECT_EQ(r.status, BobRecord()->bare.status) << r.what;
        CContactStatusInfo info;
        m_account->GetContactStatusInfo(Bob(), info);
        // The record and the status handed to the host must agree, and the icon number follows
        // from the status: 1000 plus 14 is 1014 for the first row.
        EXPECT_EQ(r.status, info.m_nStatus) << r.what;
        ASSERT_EQ(1, info.m_statusIcons.GetCount()) << r.what;
        EXPECT_EQ(1000u + r.status, info.m_statusIcons[0][0]) << r.what;
        ASSERT_EQ(1, info.m_extraIcons.GetCount()) << "subscription 'from' shows the overlay";
        EXPECT_EQ(1090u, info.m_extraIcons[0][0]);
    }
    EXPECT_EQ(L"bye", Wide(BobRecord()->bare.statusText));
    // Presence from someone outside the roster must not create a record, unlike a message or a
    // subscription request.
    EXPECT_EQ(nullptr, m_account->Contacts().Get(0, CZavString(L"eve@zav.test")));
    Feed("<presence from='bob@zav.test/p'><priority>300</priority></presence>");
    ASSERT_EQ(1u, BobRecord()->resources.size());
    // The priority is kept in eight bits, so 300 becomes 300 - 256 = 44. Resource a went away
    // earlier, which is why p is the only one.
    EXPECT_EQ(44, BobRecord()->resources[0].priority);
    // Offline: every resource goes, the host is told.
    m_account->GoOffline();
    // Going offline empties the resources but keeps the record, so the pointer is still valid to
    // look through.
    EXPECT_EQ(0u, BobRecord()->bare.status);
    EXPECT_TRUE(BobRecord()->resources.empty());
}

TEST_F(XmppPresenceTest, SubscriptionsAndTheAuthorizationAnswers)
{
    // A roster gateway is let in at once; an unknown one asks the user like anyone else.
    Feed("<presence from='gw.zav.test' type='subscribe'/>");
    std::vector<std::string> wire = Wire();
    // The answer goes out with no question to the user because the gateway is already in the
    // roster.
    ASSERT_EQ(1u, wire.size());
    EXPECT_EQ("<presence to='gw.zav.test' type='subscribed'/>", wire[0]);
    Feed("<presence from='other.gw' type='subscribe'/>");
    // For an unknown sender nothing is sent; the request becomes a message that the user has to
    // answer. It takes index 0 in the probe, so carol's request is at index 1.
    EXPECT_TRUE(Wire().empty());
    ASSERT_TRUE(m_probe->WaitFor([&] { return m_probe->messages.size() == 1; }));

    Feed("<presence from='carol@zav.test/home' type='subscribe'/>");
    ASSERT_TRUE(m_probe->WaitFor([&] { return m_probe->messages.size() == 2; }));
    CMessageRecord request;
    {
        CZavLock lock(m_probe->m_lock);
        // The record is copied under the lock, so the checks below can run without holding up the
        // thread that adds messages.
        request = m_probe->messages[1];
    }
    EXPECT_EQ(L"Authorization request: ", Wide(request.m_sText));
    EXPECT_EQ(1091u, request.m_nIcon);
    // The request came from carol's resource "home", but the record is kept under the bare JID,
    // and the answer goes to that address too.
    CXmppContact* carol = m_account->Contacts().Get(0, CZavString(L"carol@zav.test"));
    ASSERT_TRUE(carol);
    EXPECT_EQ(1, carol->authorizationPending);

    // The message-window menu offers the answers; the chosen one runs on the account's thread.
    CPopupMenu menu;
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, CZavString(L"host item"), 7, nullptr, nullptr, false));
    m_account->OnInitMessageWindowMenu(carol->contactId, &menu);
    // The host's item was there first, yet the submenu is at index 0: the account puts its entry
    // in front of what the host has already added.
    ASSERT_EQ(2, menu.m_items.GetCount());
    const CPopupMenuItem& auth = menu.m_items[0];
    EXPECT_EQ(static_cast<unsigned int>(CPopupMenuItem::KIND_SUBMENU), auth.m_nKind);
    EXPECT_EQ(L"Authorization", Wide(auth.m_sText));
    ASSERT_EQ(1, auth.m_icons.GetCount());
    EXPECT_EQ(1091, auth.m_icons[0]);
    ASSERT_TRUE(auth.m_pSubMenu);
    ASSERT_EQ(3, auth.m_pSubMenu->m_items.GetCount());
    const wchar_t* texts[3] = {L"Accept", L"Decline", L"Ignore"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(texts[i], Wide(auth.m_pSubMenu->m_items[i].m_sText));
    // A static can be used by a lambda without captures and is still there if the hook is called
    // after the test body ends. It keeps its value between runs, hence the reset to 0.
    static volatile DWORD s_ran = 0;
    s_ran = 0;
    CXmppAccount::s_commandHook = [](unsigned int thread) { s_ran = thread; };
    const CPopupMenuItem& accept = auth.m_pSubMenu->m_items[0];
    // Calls the item just as the host would on a click. The callback only hands the answer over,
    // so its effects have to be waited for.
    accept.m_pCallback(carol->contactId, accept.m_pContext);
    ASSERT_TRUE(Eventually([&] { return s_ran != 0; }));
    EXPECT_NE(GetCurrentThreadId(), s_ran) << "the answer runs on the account's listener";
    // The hook tells which thread ran the command; the cleared flag tells that the answer was
    // handled, so the wire and the next menu are read only after it.
    ASSERT_TRUE(Eventually([&] { return carol->authorizationPending == 0; }));
    wire = Wire();
    ASSERT_EQ(1u, wire.size());
    EXPECT_EQ("<presence to='carol@zav.test' type='subscribed'/>", wire[0]);
    CPopupMenu after;
    m_account->OnInitMessageWindowMenu(carol->contactId, &after);
    // The submenu depends on the pending flag, so once the request is answered the account adds
    // nothing.
    EXPECT_EQ(0, after.m_items.GetCount());

    // "subscribed" from a contact that has "from" gives "both" and drops the overlay.
    Feed("<presence from='bob@zav.test' type='subscribed'/>");
    // The new "to" bit is added to the old "from": 2 | 1 = 3. The record changes at once, the host
    // list a little later, hence the polling on the next line.
    EXPECT_EQ(3u, BobRecord()->subscription);
    ASSERT_TRUE(Eventually([&] { return Contacts()[L"bob@zav.test"].subscription == 3; }));
    CContactStatusInfo info;
    m_account->GetContactStatusInfo(Bob(), info);
    EXPECT_EQ(0, info.m_extraIcons.GetCount());
    // Nothing goes out while offline.
    m_account->SetStateForTests(0, 0);
    // This calls the handler directly on the test's thread, so the empty wire can be checked
    // without waiting.
    m_account->RunAuthorizationAnswer(Bob(), CXmppAccount::AuthRequest);
    EXPECT_TRUE(Wire().empty());
}

TEST_F(XmppPresenceTest, ContactMenuAuthorizationItems)
{
    // Two independent choices make up the items: without bit 1 there is "Request", and bit 2
    // decides between "Revoke" and "Grant". For 2 that gives Request and Revoke, for 3 only
    // Revoke.
    struct Row
    {
        unsigned char subscription;
        std::vector<std::wstring> items;
    } rows[] = {
        {0, {L"Request authorization", L"Grant authorization"}},
        {1, {L"Grant authorization"}},
        {2, {L"Request authorization", L"Revoke authorization"}},
        {3, {L"Revoke authorization"}},
    };
    for (const Row& r : rows)
    {
        unsigned char b = r.subscription;
        // The byte is written to the host's list and not fed in as a stanza, so the menu must take
        // the subscription from there and not from the account's record.
        m_cl->SetItemByte(Bob(), CZavString(L"Subscription"), &b);
        CPopupMenu menu;
        m_account->OnInitContactMenu(Bob(), &menu);
        // The extra item is the separator that sets the authorization items apart from the host's
        // own.
        ASSERT_EQ(static_cast<int>(r.items.size()) + 1, menu.m_items.GetCount()) << int(b);
        EXPECT_EQ(static_cast<unsigned int>(CPopupMenuItem::KIND_SEPARATOR), menu.m_items[0].m_nKind);
        for (size_t i = 0; i < r.items.size(); ++i)
            EXPECT_EQ(r.items[i], Wide(menu.m_items[static_cast<int>(i) + 1].m_sText)) << int(b);
    }
    m_account->SetStateForTests(0, 0);
    CPopupMenu offline;
    m_account->OnInitContactMenu(Bob(), &offline);
    EXPECT_EQ(0, offline.m_items.GetCount()) << "no authorization items and no separator offline";
}

TEST_F(XmppPresenceTest, InvisibleThroughAPrivacyList)
{
    m_account->ApplyStatusWhileOnline(3);
    std::vector<std::string> wire = Wire();
    // Only the first two steps go out now. The list has to be stored on the server before it can
    // be activated, so the account waits for the reply.
    ASSERT_EQ(2u, wire.size());
    EXPECT_EQ("<presence type='unavailable'/>", wire[0]) << "the roster's presence is taken back first";
    EXPECT_NE(std::string::npos, wire[1].find("<query xmlns='jabber:iq:privacy'><list name='zav-invisible'><item "
                                              "action='deny' order='1'><presence-out/></item></list></query>"))
        << wire[1];
    // The account chooses the id itself, and the reply is matched by it, so the test cuts it out
    // of the stanza: four characters past the start of id=' up to the closing quote.
    std::string id = wire[1].substr(wire[1].find("id='") + 4);
    id = id.substr(0, id.find('\''));
    Feed("<iq type='result' id='" + id + "'/>");
    wire = Wire();
    ASSERT_EQ(1u, wire.size());
    EXPECT_NE(std::string::npos, wire[0].find("<active name='zav-invisible'/>")) << wire[0];
    id = wire[0].substr(wire[0].find("id='") + 4);
    id = id.substr(0, id.find('\''));
    Feed("<iq type='result' id='" + id + "'/>");
    wire = Wire();
    ASSERT_EQ(1u, wire.size());
    // With the list active the server blocks outgoing presence, so an ordinary presence without a
    // type can follow. Sent any earlier, it would show the user online.
    EXPECT_EQ(0u, wire[0].find("<presence><priority>0</priority>")) << wire[0];
    EXPECT_EQ(std::string::npos, wire[0].find("type=")) << wire[0];
    EXPECT_EQ(3u, m_account->GetState());
    // Leaving: the list is declined before the presence.
    m_account->ApplyStatusWhileOnline(13);
    wire = Wire();
    // Here both stanzas go out without waiting for a reply. Stanzas are handled in order, so the
    // list is off by the time the presence arrives; the other way round it would be blocked.
    ASSERT_EQ(2u, wire.size());
    EXPECT_NE(std::string::npos, wire[0].find("<query xmlns='jabber:iq:privacy'><active/></query>")) << wire[0];
    // The number passed in is not echoed: 13 goes out as dnd with extension value 8, and the state
    // then reads 14.
    EXPECT_NE(std::string::npos, wire[1].find("<show>dnd</show><x xmlns='zav:x:status' value='8'/>")) << wire[1];
    EXPECT_EQ(14u, m_account->GetState());
}

TEST_F(XmppPresenceTest, InvisibleWithoutPrivacyListsWarns)
{
    m_account->ApplyStatusWhileOnline(4);
    std::vector<std::string> wire = Wire();
    ASSERT_EQ(2u, wire.size());
    // As in the test above, the list is the second stanza, after the unavailable presence.
    std::string id = wire[1].substr(wire[1].find("id='") + 4);
    id = id.substr(0, id.find('\''));
    Feed("<iq type='error' id='" + id + "'><error type='cancel'><feature-not-implemented "
         "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>");
    // Without the list an ordinary presence would reveal the user, so the account stops here and
    // shows a warning instead.
    EXPECT_TRUE(Wire().empty()) << "no presence goes out";
    CZavString text;
    XmppBuiltInText(TextNoPrivacy, text);
    ASSERT_TRUE(m_probe->WaitFor([&] { return m_probe->warnings.size() == 1; }));
    CZavLock lock(m_probe->m_lock);
    EXPECT_EQ(Wide(text), Wide(m_probe->warnings[0]));
}

// ---- messages

class XmppMessagesTest : public XmppPresenceTest
{
};

TEST_F(XmppMessagesTest, IncomingTexts)
{
    // The rows fix which part wins. Special text replaces the body even when empty, which is why
    // "b" is dropped; a URL goes in front of the body; a subject is added as a heading, or is the
    // text if there is no body. Line feeds become CR LF, so a lone line feed counts as text while
    // an empty body doesn't.
    struct Row
    {
        const char* what;
        const char* stanza;
        const wchar_t* text; // null: nothing delivered
    } rows[] = {
        {"subject alone", "<message from='bob@zav.test/a'><subject>S</subject></message>", L"S"},
        {"subject and body", "<message from='bob@zav.test/a'><subject>S</subject><body>B</body></message>",
         L"Subject: S\r\nB"},
        {"special text", "<message from='bob@zav.test/a'><body/><x xmlns='zav:x:specmsg'>a note</x></message>", L"a note"},
        {"empty special drops", "<message from='bob@zav.test/a'><body>b</body><x xmlns='zav:x:specmsg'/></message>",
         nullptr},
        {"encrypted", "<message from='bob@zav.test/a'><body>x</body><x xmlns='jabber:x:encrypted'>AB</x></message>",
         L"-----BEGIN PGP MESSAGE-----\r\n\r\nAB\r\n-----END PGP MESSAGE-----\r\n"},
        {"url", "<message from='bob@zav.test/a'><body>see</body><x xmlns='jabber:x:oob'><url>http://u</url></x>"
                "</message>", L"http://u\r\nsee"},
        {"invitation", "<message from='bob@zav.test/a'><body>join</body><x xmlns='jabber:x:conference'/></message>",
         nullptr},
        {"empty body", "<message from='bob@zav.test/a'><body></body></message>", nullptr},
        {"single LF", "<message from='bob@zav.test/a'><body>\n</body></message>", L"\r\n"},
        {"line ends", "<message from='bob@zav.test/a'><body>a\nb&amp;c&lt;</body></message>", L"a\r\nb&c<"},
        {"error", "<message from='bob@zav.test/a' type='error'><body>e</body></message>", nullptr},
        {"no sender", "<message><body>e</body></message>", nullptr},
        {"ofrom from a peer is not believed",
         "<message from='bob@zav.test/a'><body>hi</body><addresses xmlns='http://jabber.org/protocol/address'>"
         "<address type='ofrom' jid='gw.zav.test'/></addresses></message>", L"hi"},
        {"ofrom from a sub-domain of the server",
         "<message from='relay.zav.test'><body>hi</body><addresses xmlns='http://jabber.org/protocol/address'>"
         "<address type='ofrom' jid='bob@zav.test'/></addresses></message>",
         L"Message redirected from: relay.zav.test\r\nhi"},
    };
    for (const Row& r : rows)
    {
        // Messages pile up over the rows, so each row compares with the count before its stanza.
        // The inner scope gives the lock back before the stanza is fed.
        size_t before;
        {
            CZavLock lock(m_probe->m_lock);
            before = m_probe->messages.size();
        }
        Feed(r.stanza);
        if (!r.text)
        {
            Sleep(60);
            CZavLock lock(m_probe->m_lock);
            EXPECT_EQ(before, m_probe->messages.size()) << r.what;
            continue;
        }
        ASSERT_TRUE(m_probe->WaitFor([&] { return m_probe->messages.size() == before + 1; })) << r.what;
        CZavLock lock(m_probe->m_lock);
        EXPECT_EQ(r.text, Wide(m_probe->messages.back().m_sText)) << r.what;
        // The redirected message comes from relay.zav.test but is filed under bob, the address it
        // names. When bob himself names another address, the message stays his.
        EXPECT_EQ(Bob(), m_probe->messages.back().m_nContact) << r.what;
    }
}

TEST_F(XmppMessagesTest, ReceiptsAndEventsOnlyToRosterContacts)
{
    // The presence creates resource a, which is where the features learned from the message are
    // stored.
    Feed("<presence from='bob@zav.test/a'/>");
    Feed("<message from='bob@zav.test/a' id='m1' type='chat'><body>hi</body><request xmlns='urn:xmpp:receipts'/>"
         "<active xmlns='http://jabber.org/protocol/chatstates'/>"
         "<x xmlns='jabber:x:event'><delivered/></x><x xmlns='jabber:x:event'><delivered/></x></message>");
    std::vector<std::string> wire = Wire();
    // The message holds two event requests, but only one event reply goes out, next to the
    // receipt. Both go to the full JID that asked.
    ASSERT_EQ(2u, wire.size());
    EXPECT_EQ("<message to='bob@zav.test/a' id='m1'><received xmlns='urn:xmpp:receipts' id='m1'/></message>", wire[0]);
    EXPECT_EQ("<message to='bob@zav.test/a'><x xmlns='jabber:x:event'><delivered/><id>m1</id></x></message>", wire[1]);
    ASSERT_EQ(1u, BobRecord()->resources.size());
    // Two bits are set; 0x800 is the one the sending test below uses to mark chat states as known.
    EXPECT_EQ(0x40000800ull, BobRecord()->resources[0].learnedFeatures);
    // A stranger learns nothing from us, and no grant follows its "gotaccount".
    Feed("<message from='eve@zav.test/x' id='m2'><body>hi</body><request xmlns='urn:xmpp:receipts'/>"
         "<x xmlns='jabber:x:event'><delivered/></x></message>"
         "<message from='eve@zav.test/x'><x xmlns='zav:x:gotaccount'/></message>");
    // Eve's stanzas ask for the same things as bob's, so the silence is due to her not being in
    // the roster.
    EXPECT_TRUE(Wire().empty());
    Feed("<message from='bob@zav.test/a'><x xmlns='zav:x:gotaccount'/></message>");
    wire = Wire();
    ASSERT_EQ(1u, wire.size());
    EXPECT_EQ("<presence to='bob@zav.test/a' type='subscribed'/>", wire[0]);
}

TEST_F(XmppMessagesTest, SendingAndAcknowledgements)
{
    Feed("<presence from='bob@zav.test/phone'><priority>1</priority></presence>");
    CMessageRecord m;
    m.m_nContact = Bob();
    // 77 is the host's number. The account puts its own number on the wire and keeps the pair, so
    // that an acknowledgement can be translated back.
    m.m_nMessageId = 77;
    m.m_sText = CZavString(L"a<b & \"c\"\r\nd");
    m_account->OnSendMessage(m);
    std::vector<std::string> wire = Wire();
    ASSERT_EQ(1u, wire.size());
    // Eight characters skip id='zav_ and leave the number, which the replies below must repeat.
    std::string id = wire[0].substr(wire[0].find("id='zav_") + 8);
    id = id.substr(0, id.find('\''));
    // Bob's only resource is added to the address, markup characters are escaped, and CR LF is
    // sent as a bare line feed.
    EXPECT_EQ("<message type='chat' to='bob@zav.test/phone' id='zav_" + id +
                  "'><body>a&lt;b &amp; &quot;c&quot;\nd</body><x xmlns='jabber:x:event'><composing/><delivered/>"
                  "<offline/></x></message>",
              wire[0]);
    // A stranger's event does not acknowledge; the contact's does, once.
    Feed("<message from='eve@zav.test/x'><x xmlns='jabber:x:event'><delivered/><id>zav_" + id + "</id></x></message>");
    Feed("<message from='bob@zav.test/phone'><x xmlns='jabber:x:event'><delivered/><id>zav_" + id +
         "</id></x></message>");
    Feed("<message from='bob@zav.test/phone'><x xmlns='jabber:x:event'><offline/><id>zav_" + id + "</id></x></message>");
    ASSERT_TRUE(m_probe->WaitFor([&] { return m_probe->acks.size() == 1; }));
    // The wait above ends at the first acknowledgement. This pause gives a second one time to show
    // up, because the "offline" event repeats an id that has already been used up.
    Sleep(50);
    {
        CZavLock lock(m_probe->m_lock);
        ASSERT_EQ(1u, m_probe->acks.size());
        EXPECT_EQ(77u, m_probe->acks[0]);
    }
    // Once the peer is known for chat states, messages carry "active"; other kinds are not sent.
    // Learned features count only for a resource whose feature query is done.
    BobRecord()->resources[0].learnedFeatures = 0x800;
    // This value marks the feature query as done; without it the bit set above would be ignored
    // and "active" left out.
    BobRecord()->resources[0].featureQueryTime = 0xFFFFFFFFu;
    m.m_nKind = 2;
    m_account->OnSendMessage(m);
    EXPECT_TRUE(Wire().empty());
    m.m_nKind = 0;
    m_account->OnSendMessage(m);
    wire = Wire();
    ASSERT_EQ(1u, wire.size());
    EXPECT_NE(std::string::npos, wire[0].find("</body><active xmlns='http://jabber.org/protocol/chatstates'/><x"));
    // A room addressed by its bare JID gets a group chat.
    m_account->Contacts().FindOrAdd(2, CZavString(L"room@conf.zav.test"));
    // Rooms are recorded under 2, ordinary contacts under 0. Only the exact room address gives a
    // group chat; with a nick after the slash it is a private message to one person in the room.
    m_account->SendChatMessage(CZavString(L"room@conf.zav.test"), CZavString(L"all"), 1);
    m_account->SendChatMessage(CZavString(L"room@conf.zav.test/nick"), CZavString(L"one"), 2);
    wire = Wire();
    ASSERT_EQ(2u, wire.size());
    EXPECT_EQ(0u, wire[0].find("<message type='groupchat' to='room@conf.zav.test' id="));
    EXPECT_EQ(0u, wire[1].find("<message type='chat' to='room@conf.zav.test/nick' id="));
}

TEST_F(XmppMessagesTest, OnlyTheNewestMessageIdsAreKept)
{
    std::vector<int> numbers;
    for (int i = 0; i < 1005; ++i)
    {
        // Host numbers run one ahead of the index, so numbers[5] belongs to message 6.
        m_account->SendChatMessage(CZavString(L"bob@zav.test"), CZavString(L"x"), static_cast<unsigned int>(i + 1));
        std::vector<std::string> wire = Wire();
        ASSERT_EQ(1u, wire.size());
        numbers.push_back(atoi(wire[0].c_str() + wire[0].find("id='zav_") + 8));
    }
    EXPECT_EQ(size_t{CXmppAccount::kMessageIdLimit}, m_account->MessageIdCount());
    // The first entry must have been pushed out, so this acknowledgement finds nothing. If it were
    // still there, host number 1 would arrive and the check for 6 would fail.
    m_account->AcknowledgeMessage(Bob(), numbers[0]);
    m_account->AcknowledgeMessage(Bob(), numbers[5]);
    ASSERT_TRUE(m_probe->WaitFor([&] { return m_probe->acks.size() == 1; }));
    CZavLock lock(m_probe->m_lock);
    EXPECT_EQ(6u, m_probe->acks[0]) << "the oldest entries went first";
}

// ---- menus

CPopupMenu HostMenu(std::initializer_list<int> ids)
{
    // The filters go by command id alone, so text, callback and context can be dummies.
    CPopupMenu m;
    for (int id : ids)
        m.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, CZavString(L"x"), id, nullptr, nullptr, false));
    return m;
}

std::vector<int> Ids(const CPopupMenu& m)
{
    std::vector<int> ids;
    for (int i = 0; i < m.m_items.GetCount(); ++i)
        ids.push_back(m.m_items[i].m_nCommandId);
    return ids;
}

TEST(XmppMenus, FiltersOfTheHostMenus)
{
    // Group 0 stands for no group. 2004 survives only for a real group while online, and 2999, an
    // id the filter doesn't know, is removed in all four cases.
    struct Group
    {
        bool online;
        unsigned int group;
        std::vector<int> kept;
    } groups[] = {
        {true, 5, {2000, 2001, 2002, 2003, 2004, 2005}},
        {true, 0, {2000, 2001, 2002, 2003, 2005}},
        {false, 5, {2000, 2001}},
        {false, 0, {2000, 2001, 2002, 2005}},
    };
    for (const Group& g : groups)
    {
        CPopupMenu m = HostMenu({2000, 2001, 2002, 2003, 2004, 2005, 2999});
        XmppMenus::FilterGroupMenu(m, g.online, g.group);
        EXPECT_EQ(g.kept, Ids(m)) << g.online << " " << g.group;
    }
    // 4002 and 4006 never survive. For a contact outside the list being online makes no
    // difference, so those two rows are equal; for a listed one going offline removes 4008 to
    // 4011.
    struct Contact
    {
        bool online, inList;
        std::vector<int> kept;
    } contacts[] = {
        {true, true, {4001, 4003, 4004, 4005, 4007, 4008, 4009, 4010, 4011}},
        {true, false, {4001, 4003, 4004, 4005, 4007, 4008, 4010}},
        {false, true, {4001, 4003, 4004, 4005, 4007}},
        {false, false, {4001, 4003, 4004, 4005, 4007, 4008, 4010}},
    };
    for (const Contact& c : contacts)
    {
        CPopupMenu m = HostMenu({4001, 4002, 4003, 4004, 4005, 4006, 4007, 4008, 4009, 4010, 4011});
        XmppMenus::FilterContactMenu(m, c.online, c.inList);
        EXPECT_EQ(c.kept, Ids(m)) << c.online << " " << c.inList;
    }
    CPopupMenu root = HostMenu({1000, 1001, 1002, 1003, 1004, 1005});
    // Online nothing is removed, so the same menu can go through the offline filter next, which
    // takes out 1002 and 1003.
    XmppMenus::FilterRootMenu(root, true);
    EXPECT_EQ(6, root.m_items.GetCount());
    XmppMenus::FilterRootMenu(root, false);
    EXPECT_EQ((std::vector<int>{1000, 1001, 1004, 1005}), Ids(root));
}

TEST_F(AccountFixture, StatusMenu)
{
    CPopupMenu menu;
    // The handler takes the menu's address as an unsigned int, so this works only where an address
    // fits into 32 bits.
    m_account->OnGetStatusMenuInfo(0, static_cast<unsigned int>(reinterpret_cast<uintptr_t>(&menu)));
    EXPECT_EQ(Wide(m_account->GetProtocolName()) + L" alice@zav.test", Wide(menu.m_title));
    // A null text marks a separator, and its 0 in the code table is only a filler that is never
    // compared. The last 0 is real: it is the code for Offline.
    const wchar_t* expected[] = {L"Free for chat", L"Evil", L"Depression", L"@ Home", L"@ Work", nullptr, L"Lunch",
                                 L"Away", L"Not available", L"Occupied", L"Do not disturb", nullptr, L"Online",
                                 L"Invisible", L"Invisible for all", nullptr, L"Offline"};
    const unsigned int codes[] = {5, 6, 7, 8, 9, 0, 10, 11, 12, 13, 14, 0, 2, 3, 4, 0, 0};
    ASSERT_EQ(17, menu.m_items.GetCount());
    for (int i = 0; i < 17; ++i)
    {
        const CPopupMenuItem& item = menu.m_items[i];
        if (!expected[i])
        {
            EXPECT_EQ(static_cast<unsigned int>(CPopupMenuItem::KIND_SEPARATOR), item.m_nKind) << i;
            continue;
        }
        EXPECT_EQ(expected[i], Wide(item.m_sText)) << i;
        // The context holds the status code itself instead of a pointer, so one callback can serve
        // the whole menu.
        EXPECT_EQ(codes[i], static_cast<unsigned int>(reinterpret_cast<uintptr_t>(item.m_pContext))) << i;
        ASSERT_EQ(1, item.m_icons.GetCount()) << i;
        EXPECT_EQ(static_cast<int>(1000 + codes[i]), item.m_icons[0]) << i;
        EXPECT_EQ(CXmppAccount::SetStatusFromMenu, item.m_pCallback) << i;
    }
    CPopupMenu other;
    m_account->OnGetStatusMenuInfo(1, static_cast<unsigned int>(reinterpret_cast<uintptr_t>(&other)));
    // Only a first argument of 0 fills the menu; with 1 it is left untouched.
    EXPECT_EQ(0, other.m_items.GetCount());
    // Without an account name the title is the protocol name and one space.
    m_pm->Set(L"Account name", L"");
    CPopupMenu unnamed;
    // Nothing is reloaded after the setting changes, so the title must be built from the current
    // value at each call.
    m_account->OnGetStatusMenuInfo(0, static_cast<unsigned int>(reinterpret_cast<uintptr_t>(&unnamed)));
    EXPECT_EQ(Wide(m_account->GetProtocolName()) + L" ", Wide(unnamed.m_title));
}
}
