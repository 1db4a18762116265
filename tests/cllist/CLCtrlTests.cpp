// The control's trees fed through the real bus, protocols manager and contact-list data
// service by the test plug-in's accounts.
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <thread>
#include <random>
#include <mutex>
#include <functional>
#include <algorithm>
#include "CLTestSupport.h"
#include "ContactListData.h"
#include "ProtocolsManager.h"
#include "GlobalSettings.h"

namespace
{
// Raw pointers into the control's two trees: account, group and inGroup come from the group tree,
// category and inSimple from the simple one. They describe one moment only, so the tests call Find
// again after a change that may move the contact.
struct Found
{
    CCLAccountItem* account = nullptr;
    CCLGroupItem* group = nullptr;
    CCLContactItem* inGroup = nullptr;
    CCLCategoryItem* category = nullptr;
    CCLContactItem* inSimple = nullptr;
};

// Runs both lookups and passes on neither result. A field that a lookup leaves unset stays null,
// so a test checks a pointer before it relies on it.
Found Find(CLWorld& w, unsigned int contact)
{
    Found f;
    w.ctrl->FindContactInGroups(contact, f.account, f.group, f.inGroup);
    w.ctrl->FindContactInCategories(contact, f.category, f.inSimple);
    return f;
}

// Gives -1 when no category was found, so a missing contact fails the comparison in the test and
// no null pointer is followed.
int CategoryOf(CLWorld& w, unsigned int contact)
{
    Found f = Find(w, contact);
    return f.category ? f.category->m_nIndex : -1;
}

// Each test gets its own CLWorld, created before its body and deleted after it, so accounts,
// groups and contacts are set up anew every time.
class CLCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion leaves SetUp before the world exists. GoogleTest then skips the test
        // body but still runs TearDown.
        ASSERT_TRUE(Plugin().module != nullptr);
        m_world = new CLWorld();
    }
    void TearDown() override { delete m_world; }
    CLWorld& W() { return *m_world; }

    // Null until SetUp has passed its check, which keeps the delete in TearDown harmless when it
    // has not.
    CLWorld* m_world = nullptr;
};
} // namespace

TEST_F(CLCtrlTest, AccountsGetANotInListGroupAndContactsLandInBothTrees)
{
    unsigned int a = W().Account(L"first");
    unsigned int g = W().Group(a, L"Friends");
    unsigned int friendId = W().Contact(a, g, L"Ann", 0);
    // Group 0 stands for no group of the account's own. The contact is expected under the
    // account's item with group id 0, not under Friends.
    unsigned int stranger = W().Contact(a, 0, L"Stranger", 2);

    CCLAccountItem* account = nullptr;
    ASSERT_TRUE(W().ctrl->FindAccountItem(a, account));
    EXPECT_EQ(L"first", Wide(account->m_sName));
    // Friends first, then the account's "Not in list" (added first, kept last).
    ASSERT_NE(nullptr, account->m_pFirstChild);
    EXPECT_EQ(g, static_cast<CCLGroupItem*>(account->m_pFirstChild)->m_nGroupId);
    CCLGroupItem* nil = static_cast<CCLGroupItem*>(account->LastChild());
    EXPECT_EQ(0u, nil->m_nGroupId);
    EXPECT_TRUE(nil->m_bVisible) << "a contact in group 0 shows the Not in list group";

    Found f = Find(W(), friendId);
    ASSERT_NE(nullptr, f.inGroup);
    EXPECT_EQ(L"Ann", Wide(f.inGroup->m_sName));
    EXPECT_EQ(CCLCategoryItem::OFFLINE, CategoryOf(W(), friendId));
    Found s = Find(W(), stranger);
    EXPECT_EQ(nil, s.group);
    EXPECT_EQ(CCLCategoryItem::NOT_IN_LIST, CategoryOf(W(), stranger));
    EXPECT_TRUE(W().ctrl->GetCategory(CCLCategoryItem::NOT_IN_LIST)->m_bVisible);
    // Group mode: the first account is selected once it arrives.
    EXPECT_EQ(account, W().ctrl->GetSelection());
}

TEST_F(CLCtrlTest, StatusChangesMoveContactsBetweenCategoriesAndResort)
{
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    unsigned int ann = W().Contact(a, g, L"Ann", 0);
    unsigned int bob = W().Contact(a, g, L"Bob", 0);
    unsigned int zed = W().Contact(a, g, L"Zed", 0);
    // By name Zed comes last of the three, so the first place checked below can only come from the
    // status.
    W().Status(zed, 2, 14);
    EXPECT_EQ(CCLCategoryItem::ONLINE, CategoryOf(W(), zed));
    Found f = Find(W(), zed);
    ASSERT_NE(nullptr, f.group);
    EXPECT_EQ(f.inGroup, f.group->m_pFirstChild) << "online above the offline ones";
    EXPECT_EQ(2u, f.inGroup->m_status.m_nStatus);
    W().Status(zed, 0, 13);
    EXPECT_EQ(CCLCategoryItem::OFFLINE, CategoryOf(W(), zed));
    // The contact has moved since the first lookup, so both trees are searched again. With all
    // three offline the names decide once more, and Zed is last after Ann and Bob.
    f = Find(W(), zed);
    EXPECT_EQ(f.inGroup, f.group->LastChild());
    (void)ann;
    (void)bob;
}

TEST_F(CLCtrlTest, ARenamedContactMovesToItsPlaceInBothTrees)
{
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    unsigned int ann = W().Contact(a, g, L"Ann", 0);
    unsigned int bob = W().Contact(a, g, L"Bob", 0);
    unsigned int cat = W().Contact(a, g, L"Cat", 0);
    // Storing the alias and announcing it are separate steps. The notification follows the write
    // so that the new name is there to be read, and Settle comes before the trees are examined.
    W().cl->SetItemString(ann, Z(L"CL Alias"), Z(L"Zoe"));
    W().cl->NotifyContactChanged(ann);
    W().Settle();
    Found f = Find(W(), ann);
    ASSERT_NE(nullptr, f.group);
    EXPECT_EQ(f.inGroup, f.group->LastChild()) << "Zoe after Bob and Cat in the group";
    Found b = Find(W(), bob);
    EXPECT_EQ(b.inGroup, f.group->m_pFirstChild);
    // Held until the end of the test, so the sibling links cannot change under the walk below.
    CZavLock lock(W().ctrl->Lock());
    // Compares each item with its next sibling. A result of 0 is allowed, so equal items may stand
    // in either order. The inner loop ends at the last child, which has no neighbour to compare
    // with.
    for (CCLItem* category = W().ctrl->SimpleRoot()->m_pFirstChild; category; category = category->m_pNext)
        for (CCLItem* c = category->m_pFirstChild; c && c->m_pNext; c = c->m_pNext)
            EXPECT_LE(c->Compare(c->m_pNext), 0) << "sorted in its category";
    (void)cat;
}

TEST_F(CLCtrlTest, OnlySignOffsGetTheSignOffNotice)
{
    // Static so that the handler can reach it without capturing anything. It outlives a run of the
    // test for the same reason, and is therefore emptied first.
    static std::vector<unsigned int> s_signOffs;
    s_signOffs.clear();
    W().ctrl->SetNoticeHandlers([](unsigned int id) { s_signOffs.push_back(id); }, nullptr, nullptr);
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    struct TCase
    {
        unsigned int from, to;
        bool notice;
    };
    // A notice is due only when a status other than 0 turns into 0. So 11 to 0 counts, while 2 to
    // 1, 0 to 0 and 0 to 2 do not.
    const TCase cases[] = {{2, 0, true}, {11, 0, true}, {2, 1, false}, {0, 0, false}, {0, 2, false}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        // A new contact for each case, so the status left by the case before has no influence.
        unsigned int id = W().Contact(a, g, L"X", 0);
        W().Status(id, c.from, 14);
        // Reaching the starting status is a change of its own. Clearing here leaves only the
        // result of the second change to be judged.
        s_signOffs.clear();
        W().Status(id, c.to, 13);
        // Compares the whole list, so a notice sent twice or for another contact fails as well as
        // a missing one.
        EXPECT_EQ(c.notice ? std::vector<unsigned int>{id} : std::vector<unsigned int>{}, s_signOffs);
    }
}

TEST_F(CLCtrlTest, UnreadMarksWithTwoEventsAndWithGroupZero)
{
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    unsigned int ann = W().Contact(a, g, L"Ann", 2);
    unsigned int zed = W().Contact(a, g, L"Zed", 0);
    W().Status(ann, 2, 14);

    // The second argument identifies the event, the third is the icon that GetUnreadIcon reports.
    // Two events on one contact show that removing one does not clear the mark.
    W().ctrl->MarkUnread(zed, 101, 22);
    W().ctrl->MarkUnread(zed, 102, 24);
    Found f = Find(W(), zed);
    ASSERT_NE(nullptr, f.inGroup);
    EXPECT_TRUE(f.inGroup->HasUnread());
    EXPECT_TRUE(f.inSimple->HasUnread());
    // Zed is offline and last by name, while Ann is online. Only the unread mark can put Zed
    // first.
    EXPECT_EQ(f.inGroup, f.group->m_pFirstChild) << "marked above the online ones";
    EXPECT_EQ(CCLCategoryItem::ONLINE, CategoryOf(W(), zed)) << "marked contacts of a group go to Online";
    // With two events waiting, the icon of the earlier one is reported. Once event 101 is removed,
    // the answer changes from 22 to 24.
    EXPECT_EQ(22, W().ctrl->GetUnreadIcon(zed));
    EXPECT_TRUE(W().ctrl->GroupHasUnread(g));
    EXPECT_TRUE(W().ctrl->AccountHasUnread(a));

    // Only the event id is passed in, and the contact it belonged to comes back. An event that is
    // already gone gives 0, as the repeated removal of 102 shows.
    EXPECT_EQ(zed, W().ctrl->RemoveUnreadEvent(101));
    EXPECT_TRUE(Find(W(), zed).inGroup->HasUnread()) << "one event is left";
    EXPECT_EQ(24, W().ctrl->GetUnreadIcon(zed));
    EXPECT_EQ(zed, W().ctrl->RemoveUnreadEvent(102));
    // Without its last event the contact goes back to where its status puts it: the Offline
    // category, and the end of the group after Ann.
    f = Find(W(), zed);
    EXPECT_FALSE(f.inGroup->HasUnread());
    EXPECT_FALSE(f.inSimple->HasUnread());
    EXPECT_EQ(CCLCategoryItem::OFFLINE, CategoryOf(W(), zed));
    EXPECT_EQ(f.inGroup, f.group->LastChild());
    EXPECT_EQ(-1, W().ctrl->GetUnreadIcon(zed));
    EXPECT_EQ(0u, W().ctrl->RemoveUnreadEvent(102));

    // Group 0: the simple twin goes to Not in list even while online, and stays there.
    unsigned int stranger = W().Contact(a, 0, L"Stranger", 2);
    W().Status(stranger, 2, 14);
    EXPECT_EQ(CCLCategoryItem::ONLINE, CategoryOf(W(), stranger));
    W().ctrl->MarkUnread(stranger, 7, 22);
    W().ctrl->MarkUnread(stranger, 8, 22);
    EXPECT_EQ(CCLCategoryItem::NOT_IN_LIST, CategoryOf(W(), stranger));
    EXPECT_TRUE(W().ctrl->GroupHasUnread(0));
    // The result is the number of events cleared, here 7 and 8. A contact with nothing unread
    // gives 0, and an id without a contact gives -1, so callers can tell the two apart.
    EXPECT_EQ(2, W().ctrl->MarkSeen(stranger));
    EXPECT_EQ(CCLCategoryItem::NOT_IN_LIST, CategoryOf(W(), stranger));
    EXPECT_FALSE(W().ctrl->GroupHasUnread(0));
    EXPECT_EQ(0, W().ctrl->MarkSeen(ann)) << "no record: 0, still re-sorted";
    EXPECT_EQ(CCLCategoryItem::ONLINE, CategoryOf(W(), ann));
    EXPECT_EQ(-1, W().ctrl->MarkSeen(999999));
}

TEST_F(CLCtrlTest, OnlyOnlineHidesOfflineContactsGroupsAndTheOfflineCategory)
{
    unsigned int a = W().Account(L"acct");
    unsigned int offlineGroup = W().Group(a, L"Sleepers");
    unsigned int onlineGroup = W().Group(a, L"Awake");
    unsigned int empty = W().Group(a, L"Empty");
    unsigned int sleeper = W().Contact(a, offlineGroup, L"Sleeper", 0);
    unsigned int awake = W().Contact(a, onlineGroup, L"Awake", 2);
    W().Status(awake, 2, 14);
    // Status 1 is neither offline nor one of the higher statuses, and the switch must leave such a
    // contact visible.
    unsigned int connecting = W().Contact(a, onlineGroup, L"Connecting", 1);
    W().Status(connecting, 1, 13);

    W().ctrl->SetOnlyOnline(true);
    struct TCase
    {
        unsigned int group;
        bool visible;
    };
    // With the switch on, a group shows only if one of its contacts does. Sleepers has just an
    // offline contact, while Empty and group 0 have none.
    const TCase on[] = {{offlineGroup, false}, {onlineGroup, true}, {empty, false}, {0, false}};
    for (const TCase& c : on)
    {
        SCOPED_TRACE(testing::Message() << "only online, group " << c.group);
        CCLAccountItem* account;
        CCLGroupItem* group;
        ASSERT_TRUE(W().ctrl->FindGroupItem(c.group, a, account, group));
        EXPECT_EQ(c.visible, group->m_bVisible != 0);
    }
    EXPECT_FALSE(Find(W(), sleeper).inGroup->m_bVisible);
    EXPECT_TRUE(Find(W(), connecting).inGroup->m_bVisible) << "status 1 is never hidden by the switch";
    EXPECT_FALSE(W().ctrl->GetCategory(CCLCategoryItem::OFFLINE)->m_bVisible);
    EXPECT_EQ(W().ctrl->GroupRoot()->m_pFirstChild, W().ctrl->GetSelection());

    // An online contact going offline disappears, and its group with it.
    W().Status(awake, 0, 13);
    // Both contacts of the group have to go to 0. With status 1, Connecting would stay visible and
    // keep the group on screen.
    W().Status(connecting, 0, 13);
    EXPECT_FALSE(Find(W(), awake).inGroup->m_bVisible);
    CCLAccountItem* account;
    CCLGroupItem* group;
    ASSERT_TRUE(W().ctrl->FindGroupItem(onlineGroup, a, account, group));
    EXPECT_FALSE(group->m_bVisible);

    W().ctrl->SetOnlyOnline(false);
    // Switching back shows the account's own groups even without contacts, as Empty does. Group 0
    // differs: it stays hidden as long as no contact is in it.
    const TCase off[] = {{offlineGroup, true}, {onlineGroup, true}, {empty, true}, {0, false}};
    for (const TCase& c : off)
    {
        SCOPED_TRACE(testing::Message() << "all, group " << c.group);
        ASSERT_TRUE(W().ctrl->FindGroupItem(c.group, a, account, group));
        EXPECT_EQ(c.visible, group->m_bVisible != 0);
    }
    EXPECT_TRUE(Find(W(), sleeper).inGroup->m_bVisible);
    EXPECT_TRUE(W().ctrl->GetCategory(CCLCategoryItem::OFFLINE)->m_bVisible);
}

// The item of a new contact starts hidden while the switch is on, whatever status it was created
// with. The next status change decides its visibility.
TEST_F(CLCtrlTest, AContactAddedWhileOnlyOnlineIsHiddenUntilItsNextStatus)
{
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    W().ctrl->SetOnlyOnline(true);
    unsigned int id = W().Contact(a, g, L"New", 2);
    EXPECT_FALSE(Find(W(), id).inGroup->m_bVisible);
    W().Status(id, 2, 14);
    EXPECT_TRUE(Find(W(), id).inGroup->m_bVisible);
}

TEST_F(CLCtrlTest, DeletesMoveTheSelectionAndHideEmptiedCategories)
{
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    unsigned int ann = W().Contact(a, g, L"Ann", 0);
    unsigned int bob = W().Contact(a, g, L"Bob", 0);
    // Bob is the last of two siblings, so deleting him leaves Ann as the previous one. When Ann
    // goes too, no sibling is left and the selection climbs to the group, and later from the
    // deleted group to the account.
    W().ctrl->SetSelection(Find(W(), bob).inGroup);
    W().cl->DeleteContact(bob);
    W().Settle();
    EXPECT_EQ(Find(W(), ann).inGroup, W().ctrl->GetSelection()) << "the previous sibling";
    W().cl->DeleteContact(ann);
    W().Settle();
    CCLAccountItem* account;
    CCLGroupItem* group;
    ASSERT_TRUE(W().ctrl->FindGroupItem(g, a, account, group));
    EXPECT_EQ(group, W().ctrl->GetSelection()) << "then the group";
    EXPECT_FALSE(group->m_bVisible) << "a group without contacts is hidden";
    EXPECT_FALSE(W().ctrl->GetCategory(CCLCategoryItem::OFFLINE)->m_bVisible);
    // Adding a contact does not bring back a category that was hidden when it became empty.
    W().Contact(a, g, L"Cid", 0);
    EXPECT_FALSE(W().ctrl->GetCategory(CCLCategoryItem::OFFLINE)->m_bVisible) << "until only-online is switched";

    W().cl->DeleteGroup(g);
    W().Settle();
    EXPECT_EQ(account, W().ctrl->GetSelection());
    // The lookup reports failure once the group is gone, even though the account still exists.
    EXPECT_FALSE(W().ctrl->FindGroupItem(g, a, account, group));
}

TEST_F(CLCtrlTest, AccountsKeepTheirOrderAndMove)
{
    unsigned int first = W().Account(L"one");
    unsigned int second = W().Account(L"two");
    unsigned int third = W().Account(L"three");
    // Reads the ids in the order of the sibling links, so it shows the order in the tree and not
    // the one in the manager. Each call follows a Settle or the creation of the accounts.
    auto order = [&]() {
        std::vector<unsigned int> ids;
        for (CCLItem* x = W().ctrl->GroupRoot()->m_pFirstChild; x; x = x->m_pNext)
            ids.push_back(static_cast<CCLAccountItem*>(x)->m_nAccountId);
        return ids;
    };
    EXPECT_EQ((std::vector<unsigned int>{first, second, third}), order());
    // The second argument is the new position, counted from 0. One, two, three becomes three, one,
    // two, and the other accounts keep their relative order.
    W().pm->MoveAccount(third, 0);
    W().Settle();
    EXPECT_EQ((std::vector<unsigned int>{third, first, second}), order());
    W().pm->DeleteAccount(third);
    W().Settle();
    EXPECT_EQ((std::vector<unsigned int>{first, second}), order());
    // With the leading account deleted, the selection must be on the account that is now first.
    EXPECT_EQ(W().ctrl->GroupRoot()->m_pFirstChild, W().ctrl->GetSelection());
}

TEST_F(CLCtrlTest, ColumnsOutOfRangeAreClamped)
{
    struct TCase
    {
        int stored, used;
    };
    // The usable range is 1 to 4. Values below it, such as 0 and -3, become 1, and values above
    // it, such as 255, become 4.
    const TCase cases[] = {{0, 1}, {-3, 1}, {1, 1}, {3, 3}, {4, 4}, {255, 4}};
    unsigned int a = W().Account(L"acct");
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored);
        W().ctrl->SetColumns(c.stored);
        EXPECT_EQ(c.used, W().ctrl->GetColumns());
        CCLAccountItem* account;
        ASSERT_TRUE(W().ctrl->FindAccountItem(a, account));
        // The account item keeps a column count of its own, which has to follow the control's
        // clamped value and not the stored one.
        EXPECT_EQ(c.used, account->m_nColumns);
    }
    // From the settings record at construction.
    CGlobalSettings* settings = GetGlobalSettings();
    ASSERT_NE(nullptr, settings);
    // The settings are shared by the whole process, so the old value is kept and put back at the
    // end. Otherwise later tests would build their controls with 0 columns.
    unsigned int saved = settings->m_nCLColumns;
    // Must be set before the second control is created, because the value is picked up during
    // construction.
    settings->m_nCLColumns = 0;
    CRecordingObserver observer;
    CContactListCtrl* other = new CContactListCtrl(&observer, W().bus);
    EXPECT_EQ(1, other->GetColumns());
    delete other;
    // Makes the world's control the current one again after the second one has come and gone.
    CContactListCtrl::SetCurrent(W().ctrl);
    settings->m_nCLColumns = saved;
}

TEST_F(CLCtrlTest, OpenStatesArePersistedAndReadBack)
{
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    CCLAccountItem* account;
    CCLGroupItem* group;
    ASSERT_TRUE(W().ctrl->FindGroupItem(g, a, account, group));
    group->SetOpen(false);
    account->SetOpen(false);
    W().ctrl->GetCategory(CCLCategoryItem::OFFLINE)->SetOpen(false);
    // Starts at a value that is neither open nor closed, so the 0 checked after the first read
    // must have come from the store.
    unsigned char value = 9;
    // The states are kept in different places: a group's with its contact-list item, an account's
    // with the protocols manager.
    ASSERT_TRUE(W().cl->GetItemByte(g, Z(L"CLCtrl group open"), &value));
    EXPECT_EQ(0, value);
    ASSERT_TRUE(W().pm->GetAccountByte(a, Z(L"CLCtrl account open"), &value));
    EXPECT_EQ(0, value);
    // A second control over the same services reads them back.
    CRecordingObserver observer;
    CContactListCtrl* other = new CContactListCtrl(&observer, W().bus);
    EXPECT_FALSE(other->GetCategory(CCLCategoryItem::OFFLINE)->m_bOpen);
    // Online was never closed, so it shows that the second control does not simply start with
    // everything shut.
    EXPECT_TRUE(other->GetCategory(CCLCategoryItem::ONLINE)->m_bOpen);
    delete other;
    CContactListCtrl::SetCurrent(W().ctrl);
}

TEST_F(CLCtrlTest, NoCallToAnAccountIsMadeWhileTheTreeIsLocked)
{
    // The GUI thread paints under the tree's lock: a slow account must not hold it up.
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    struct TCase
    {
        const char* what;
        // Sets off the change without waiting for it to finish. Settle comes only after the
        // measurement, so the lock is tried while the account still owes its answer.
        std::function<void()> start;
    };
    const TCase cases[] = {
        {"contact added (status of the contact)",
         [&]() {
             unsigned int id = W().cl->AddContact(a, g);
             W().cl->NotifyContactAdded(id);
         }},
        {"account added (its name)", [&]() { W().pm->CreateAccount(GUID_ProtoUvo); }},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The numbers depend on each other. After the 400 ms pause about 1100 ms of the delay
        // remain, so a listener that held the lock while waiting would push the measured time far
        // beyond the limit of 300 ms.
        Plugin().setDelay(1500);
        c.start();
        Sleep(400); // the control's listener now waits for the account
        DWORD before = GetTickCount();
        {
            // The inner block releases the lock at once, since only the time needed to get it
            // matters.
            CZavLock lock(W().ctrl->Lock());
        }
        DWORD waited = GetTickCount() - before;
        EXPECT_LT(waited, 300u);
        // The delay is removed before Settle, which lets this case finish before the next one sets
        // its own.
        Plugin().setDelay(0);
        W().Settle();
    }
}

TEST_F(CLCtrlTest, BothTreesAgreeAfterConcurrentChanges)
{
    unsigned int a = W().Account(L"one");
    unsigned int b = W().Account(L"two");
    std::vector<unsigned int> groups = {W().Group(a, L"A1"), W().Group(a, L"A2"), W().Group(b, L"B1")};
    auto accountOf = [&](unsigned int group) { return group == groups[2] ? b : a; };

    // Settles first and locks afterwards, so the trees are compared at rest. Then it flattens each
    // tree into a map from contact id to name and status, which makes the two comparable although
    // one is arranged by group and the other by category.
    auto compare = [&](int round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        W().Settle();
        std::map<unsigned int, std::pair<std::wstring, unsigned int>> inGroups, inSimple;
        std::map<unsigned int, unsigned int> groupOf;
        CZavLock lock(W().ctrl->Lock());
        for (CCLItem* x = W().ctrl->GroupRoot()->m_pFirstChild; x; x = x->m_pNext)
            for (CCLItem* y = x->m_pFirstChild; y; y = y->m_pNext)
                for (CCLItem* z = y->m_pFirstChild; z; z = z->m_pNext)
                {
                    CCLContactItem* c = static_cast<CCLContactItem*>(z);
                    // Checked before the entry is written, because the map would silently replace
                    // the first of two items with the same id.
                    EXPECT_EQ(0u, inGroups.count(c->m_nContactId)) << "contact " << c->m_nContactId << " twice";
                    inGroups[c->m_nContactId] = {Wide(c->m_sName), c->m_status.m_nStatus};
                    groupOf[c->m_nContactId] = static_cast<CCLGroupItem*>(y)->m_nGroupId;
                    if (c->m_pNext)
                    {
                        EXPECT_LE(c->Compare(c->m_pNext), 0) << "sorted";
                    }
                }
        for (CCLItem* y = W().ctrl->SimpleRoot()->m_pFirstChild; y; y = y->m_pNext)
            for (CCLItem* z = y->m_pFirstChild; z; z = z->m_pNext)
            {
                CCLContactItem* c = static_cast<CCLContactItem*>(z);
                EXPECT_EQ(0u, inSimple.count(c->m_nContactId)) << "contact " << c->m_nContactId << " twice";
                inSimple[c->m_nContactId] = {Wide(c->m_sName), c->m_status.m_nStatus};
            }
        // Equal maps mean the same contacts with the same names and statuses, so a contact present
        // in only one tree fails here too.
        EXPECT_EQ(inGroups, inSimple);
        // And both agree with the service.
        for (auto& entry : groupOf)
            EXPECT_EQ(W().cl->GetContactGroup(entry.first), entry.second) << "contact " << entry.first;
    };

    // Guards ids, which the three threads share. The list lives through all four rounds, so later
    // rounds also change contacts made in earlier ones.
    std::mutex idsLock;
    std::vector<unsigned int> ids;
    for (int round = 0; round < 4; ++round)
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t)
        {
            // t and round are copied because the loops move on while the threads run. Everything
            // else is taken by reference and stays alive, as the threads are joined within the
            // same round.
            threads.emplace_back([&, t, round]() {
                // Each thread of each round has its own seed, from 0 for the first to 32 for the
                // last, so the random numbers repeat from run to run although the interleaving
                // does not.
                std::mt19937 random(static_cast<unsigned int>(round * 10 + t));
                for (int step = 0; step < 25; ++step)
                {
                    // 0 means that there is no contact yet, and the step then has to add one.
                    unsigned int pick = 0;
                    {
                        // Held only for the choice. Another thread may delete the chosen contact
                        // before the operation below reaches it, so changes to contacts that have
                        // just gone are part of the test.
                        std::lock_guard<std::mutex> guard(idsLock);
                        if (!ids.empty())
                            pick = ids[random() % ids.size()];
                    }
                    int op = pick ? static_cast<int>(random() % 5) : 0;
                    if (op == 0)
                    {
                        unsigned int group = groups[random() % groups.size()];
                        unsigned int id = W().cl->AddContact(accountOf(group), group);
                        wchar_t name[16];
                        swprintf(name, 16, L"c%u", id);
                        W().cl->SetItemString(id, Z(L"CL Alias"), Z(name));
                        // Name and status are in place before the contact is announced, since the
                        // control asks for them when it hears of the addition.
                        SetPluginContactStatus(id, random() % 2 ? 2 : 0, 14);
                        W().cl->NotifyContactAdded(id);
                        // The id is shared only after the contact has been announced, so no other
                        // thread can change or delete it before that.
                        std::lock_guard<std::mutex> guard(idsLock);
                        ids.push_back(id);
                    }
                    else if (op == 1)
                    {
                        unsigned int account = W().cl->GetItemAccount(pick);
                        // Keeps the contact within its account: B1 is the only group of the second
                        // account, and the first one has A1 and A2.
                        unsigned int group = account == b ? groups[2] : groups[random() % 2];
                        W().cl->MoveContact(pick, group);
                    }
                    else if (op == 2)
                    {
                        wchar_t name[16];
                        swprintf(name, 16, L"r%u", static_cast<unsigned int>(random() % 1000));
                        W().cl->SetItemString(pick, Z(L"CL Alias"), Z(name));
                        W().cl->NotifyContactChanged(pick);
                    }
                    else if (op == 3)
                    {
                        CContactStatusInfo info;
                        info.m_nStatus = random() % 3 == 0 ? 0 : 11;
                        W().cl->NotifyContactStatusChanged(pick, info);
                    }
                    else
                    {
                        W().cl->DeleteContact(pick);
                        std::lock_guard<std::mutex> guard(idsLock);
                        // Two threads can pick the same contact to delete. The second one no
                        // longer finds the id, hence the check before erasing.
                        auto at = std::find(ids.begin(), ids.end(), pick);
                        if (at != ids.end())
                            ids.erase(at);
                    }
                }
            });
        }
        // The GUI thread reads the trees meanwhile, as painting does.
        for (int i = 0; i < 20; ++i)
        {
            {
                // Taken and released on every pass, so the listener gets its turn between the
                // reads, as it would between two paints.
                CZavLock lock(W().ctrl->Lock());
                W().ctrl->CurrentRoot()->GetTotalHeight();
            }
            Sleep(5);
        }
        // All threads must be done before the comparison, or new changes could still arrive after
        // its Settle.
        for (std::thread& t : threads)
            t.join();
        compare(round);
    }
}
