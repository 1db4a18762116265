// The items on their own: sort order, grid heights, hit tests and positional inserts.
#include <gtest/gtest.h>
#include <vector>
#include "CLItems.h"
#include "HIDPI.h"

namespace
{
CContactStatusInfo StatusOf(unsigned int status)
{
    CContactStatusInfo info;
    info.m_nStatus = status;
    return info;
}

// Reads the children in link order. The cast is unchecked, so parent may hold contacts only.
std::vector<unsigned int> ContactIds(CCLItem* parent)
{
    std::vector<unsigned int> ids;
    for (CCLItem* c = parent->m_pFirstChild; c; c = c->m_pNext)
        ids.push_back(static_cast<CCLContactItem*>(c)->m_nContactId);
    return ids;
}

struct TContact
{
    unsigned int id;
    const wchar_t* name;
    unsigned int status;
    bool marked;
};
} // namespace

// Ranks by m_bUnread first, then by status, then by name without regard to case; equal items stay
// in the order they came.
TEST(CLItems, ContactsSortMarkedThenOnlineThenByNameKeepingArrivalForEquals)
{
    struct TCase
    {
        const char* what;
        std::vector<TContact> arrivals;
        std::vector<unsigned int> order;
    };
    // The status 1 case shows that such a contact is compared by name with both sides: z (0) goes
    // after m (1), then a (2) goes before it, giving ids 3, 1, 2.
    const TCase cases[] = {
        {"names ignore case", {{1, L"bob", 2, false}, {2, L"Alice", 2, false}, {3, L"carol", 2, false}}, {2, 1, 3}},
        {"case-only differences keep arrival", {{1, L"Bob", 2, false}, {2, L"bob", 2, false}, {3, L"BOB", 2, false}},
         {1, 2, 3}},
        {"online above offline", {{1, L"a", 0, false}, {2, L"z", 11, false}, {3, L"b", 0, false}}, {2, 1, 3}},
        {"marked above online", {{1, L"a", 2, false}, {2, L"z", 0, true}, {3, L"b", 2, false}}, {2, 1, 3}},
        {"Cyrillic names ignore case", {{1, L"\x0431\x043E\x0440\x0438\x0441", 2, false},
                                        {2, L"\x0410\x043D\x043D\x0430", 2, false},
                                        {3, L"\x0412\x0435\x0440\x0430", 2, false}},
         {2, 1, 3}},
        {"status 1 by name against both", {{1, L"m", 1, false}, {2, L"z", 0, false}, {3, L"a", 2, false}},
         {3, 1, 2}},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        int columns = 1;
        CCLGroupItem group(5, CZavString(L"g"), columns);
        for (const TContact& t : c.arrivals)
        {
            CCLContactItem* item = new CCLContactItem(t.id, 1, CZavString(t.name), columns, StatusOf(t.status), 5);
            // Set before InsertSorted, which picks the place from the item's state at that moment.
            item->m_bUnread = t.marked ? 1 : 0;
            group.InsertSorted(item);
        }
        EXPECT_EQ(c.order, ContactIds(&group));
    }
}

// Sorting happens on insertion, so an item whose status changes has to be taken out and put in
// again. Contact 4 moves from last to second this way, still below the marked contact 1.
TEST(CLItems, ContactGoingOnlineMovesAboveOfflineButBelowMarked)
{
    int columns = 1;
    CCLGroupItem group(5, CZavString(L"g"), columns);
    const TContact arrivals[] = {{1, L"marked", 0, true}, {2, L"a", 0, false}, {3, L"b", 0, false}, {4, L"z", 0, false}};
    CCLContactItem* last = nullptr;
    for (const TContact& t : arrivals)
    {
        last = new CCLContactItem(t.id, 1, CZavString(t.name), columns, StatusOf(t.status), 5);
        last->m_bUnread = t.marked ? 1 : 0;
        group.InsertSorted(last);
    }
    ASSERT_TRUE(group.RemoveChild(last));
    last->m_status.m_nStatus = 2;
    group.InsertSorted(last);
    EXPECT_EQ((std::vector<unsigned int>{1, 4, 2, 3}), ContactIds(&group));
}

// Group 0 arrives first and still ends last, while Zeta stays ahead of Alpha because groups are
// not ordered by name.
TEST(CLItems, GroupsKeepArrivalAndNotInListStaysLast)
{
    int columns = 1;
    CCLAccountItem account(1, CZavString(L"acct"), 0, columns);
    account.InsertSorted(new CCLGroupItem(0, CZavString(L"Not in list"), columns));
    account.InsertSorted(new CCLGroupItem(9, CZavString(L"Zeta"), columns));
    account.InsertSorted(new CCLGroupItem(7, CZavString(L"Alpha"), columns));
    std::vector<unsigned int> ids;
    for (CCLItem* g = account.m_pFirstChild; g; g = g->m_pNext)
        ids.push_back(static_cast<CCLGroupItem*>(g)->m_nGroupId);
    EXPECT_EQ((std::vector<unsigned int>{9, 7, 0}), ids);
}

// A position past the end appends: with five children both 5 and 9 put item 99 last, and with none
// position 3 makes it the only child.
TEST(CLItems, InsertAtPlacesTheItemAtThePosition)
{
    struct TCase
    {
        int children, position;
        std::vector<unsigned int> order;
    };
    const TCase cases[] = {{0, 3, {99}},
                           {5, 0, {99, 1, 2, 3, 4, 5}},
                           {5, 2, {1, 2, 99, 3, 4, 5}},
                           {5, 4, {1, 2, 3, 4, 99, 5}},
                           {5, 5, {1, 2, 3, 4, 5, 99}},
                           {5, 9, {1, 2, 3, 4, 5, 99}}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.children << " children, position " << c.position);
        int columns = 1;
        CCLRootItem root;
        // i - 1 is the current number of children, so each insert appends and the ids run from 1
        // up.
        for (int i = 1; i <= c.children; ++i)
            root.InsertAt(i - 1, new CCLContactItem(i, 1, CZavString(L"x"), columns, StatusOf(2), 1));
        CCLItem* item = new CCLContactItem(99, 1, CZavString(L"x"), columns, StatusOf(2), 1);
        root.InsertAt(c.position, item);
        EXPECT_EQ(c.order, ContactIds(&root));
        EXPECT_EQ(&root, item->m_pParent);
        // The links agree both ways.
        for (CCLItem* x = root.m_pFirstChild; x; x = x->m_pNext)
            if (x->m_pNext)
            {
                EXPECT_EQ(x, x->m_pNext->m_pPrev);
            }
    }
}

// A call on the wrong parent returns false and leaves the item in place; the right one clears the
// item's links and makes its neighbour the first child.
TEST(CLItems, RemoveChildUnlinksOnlyItsOwnChildren)
{
    int columns = 1;
    CCLRootItem root, other;
    CCLItem* a = new CCLContactItem(1, 1, CZavString(L"a"), columns, StatusOf(2), 1);
    CCLItem* b = new CCLContactItem(2, 1, CZavString(L"b"), columns, StatusOf(2), 1);
    root.InsertAt(0, a);
    root.InsertAt(1, b);
    EXPECT_FALSE(other.RemoveChild(a));
    ASSERT_TRUE(root.RemoveChild(a));
    EXPECT_EQ(nullptr, a->m_pParent);
    EXPECT_EQ(nullptr, a->m_pNext);
    EXPECT_EQ(b, root.m_pFirstChild);
    EXPECT_EQ(nullptr, b->m_pPrev);
    // Once unlinked, the item is no longer reached through root, so it is deleted here.
    delete a;
}

// A group of 3 columns with 7 visible contacts (and one hidden between them).
class ThreeColumnGroup : public ::testing::Test
{
protected:
    // Contact 4 is hidden, so the visible contacts fill the cells as 1 2 3, then 5 6 7, then 8
    // alone on the third row.
    void SetUp() override
    {
        m_group = new CCLGroupItem(5, CZavString(L"g"), m_columns);
        for (unsigned int i = 1; i <= 8; ++i)
        {
            CCLContactItem* c = new CCLContactItem(i, 1, CZavString(L"c"), m_columns, StatusOf(2), 5);
            c->m_bVisible = i == 4 ? 0 : 1;
            m_group->InsertAt(100, c);
        }
    }
    void TearDown() override { delete m_group; }

    int m_columns = 3;
    CCLGroupItem* m_group = nullptr;
};

// Seven visible contacts in three columns take 7 / 3 rounded up, 3 rows: unscaled, 18 + 3 * 20 =
// 78. A closed group counts only its own row, 18.
TEST_F(ThreeColumnGroup, HeightIsOneOwnRowPlusThreeContactRows)
{
    EXPECT_EQ(HIDPI_ScaleY(18) + 3 * HIDPI_ScaleY(20), m_group->GetTotalHeight());
    m_group->m_bOpen = 0;
    EXPECT_EQ(HIDPI_ScaleY(18), m_group->GetTotalHeight());
}

// At width 240 each of the three columns is 80 wide, so x 10, 100 and 200 fall in columns 0, 1 and
// 2. The offsets own - 1, own and own + row - 1 sit on row edges, where an error of one pixel
// would show.
TEST_F(ThreeColumnGroup, HitTestsFindTheCellUnderThePoint)
{
    const unsigned int width = 240;
    const int own = HIDPI_ScaleY(18), row = HIDPI_ScaleY(20);
    struct TCase
    {
        unsigned int x;
        int y;
        int contact; // 0: the group itself, -1: nothing
    };
    // The third contact row holds only contact 8, so its second and third cells hit nothing, as
    // does the first y below the grid.
    const TCase cases[] = {
        {10, 2, 0},            {230, own - 1, 0},       {10, own, 1},           {100, own + 1, 2},
        {200, own + row - 1, 3}, {10, own + row, 5},    {100, own + row, 6},    {200, own + row + 5, 7},
        {10, own + 2 * row, 8}, {100, own + 2 * row + 5, -1}, {200, own + 2 * row + 5, -1},
        {10, own + 3 * row, -1}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
        CCLItem* hit = m_group->ItemAtOffset(c.x, static_cast<unsigned int>(c.y), width);
        if (c.contact == -1)
            EXPECT_EQ(nullptr, hit);
        else if (c.contact == 0)
            EXPECT_EQ(m_group, hit);
        else
        {
            ASSERT_NE(nullptr, dynamic_cast<CCLContactItem*>(hit));
            EXPECT_EQ(static_cast<unsigned int>(c.contact), static_cast<CCLContactItem*>(hit)->m_nContactId);
        }
    }
}

// Cells count visible contacts only: contact 5 is at index 3, so row 3 / 3 = 1 and column 3 % 3 =
// 0; contact 8 at index 6 gives row 2, column 0.
TEST_F(ThreeColumnGroup, CellsKnowTheirRowAndColumn)
{
    const int own = HIDPI_ScaleY(18), row = HIDPI_ScaleY(20);
    struct TCase
    {
        unsigned int contact;
        int top, column;
    };
    const TCase cases[] = {{1, own, 0}, {3, own, 2}, {5, own + row, 0}, {7, own + row, 2}, {8, own + 2 * row, 0}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "contact " << c.contact);
        CCLItem* item = m_group->m_pFirstChild;
        while (item && static_cast<CCLContactItem*>(item)->m_nContactId != c.contact)
            item = item->m_pNext;
        ASSERT_NE(nullptr, item);
        // The group has no parent here, so tops are measured from its own upper edge and the first
        // contact starts right below the group's row.
        RECT rc = {0, 0, 0, 0};
        item->GetRect(rc);
        EXPECT_EQ(c.top, rc.top);
        EXPECT_EQ(c.top + row, rc.bottom);
        EXPECT_EQ(c.column, item->GetColumnIndex());
    }
}

TEST_F(ThreeColumnGroup, ZeroColumnsCountAsOne)
{
    // A stored count of 0 must not divide by zero in the layout and the hit tests.
    m_columns = 0;
    // The group has to follow the changed member, not a copy taken when it was built. One column
    // gives seven rows, 18 + 7 * 20 = 158 unscaled.
    EXPECT_EQ(HIDPI_ScaleY(18) + 7 * HIDPI_ScaleY(20), m_group->GetTotalHeight());
    // With a single column x 200 is still in the first cell, so the first contact row answers for
    // it.
    CCLItem* hit = m_group->ItemAtOffset(200, static_cast<unsigned int>(HIDPI_ScaleY(18) + 1), 240);
    ASSERT_NE(nullptr, hit);
    EXPECT_EQ(1u, static_cast<CCLContactItem*>(hit)->m_nContactId);
    EXPECT_EQ(0, m_group->m_pFirstChild->m_pNext->GetColumnIndex());
}

// The search goes down through the last visible child while the items are open. The hidden group
// is passed over; closing the open group makes that group the answer, and closing the account
// makes it the account.
TEST(CLItems, LastVisibleDescendantSkipsHiddenAndClosed)
{
    int columns = 1;
    CCLRootItem root;
    CCLAccountItem* account = new CCLAccountItem(1, CZavString(L"a"), 0, columns);
    root.InsertAt(0, account);
    CCLGroupItem* open = new CCLGroupItem(1, CZavString(L"open"), columns);
    CCLGroupItem* hidden = new CCLGroupItem(2, CZavString(L"hidden"), columns);
    account->InsertAt(0, open);
    account->InsertAt(1, hidden);
    hidden->m_bVisible = 0;
    CCLContactItem* contact = new CCLContactItem(1, 1, CZavString(L"c"), columns, StatusOf(2), 1);
    open->InsertAt(0, contact);
    EXPECT_EQ(contact, root.GetLastVisibleDescendant());
    open->m_bOpen = 0;
    EXPECT_EQ(open, root.GetLastVisibleDescendant());
    account->m_bOpen = 0;
    EXPECT_EQ(account, root.GetLastVisibleDescendant());
}
