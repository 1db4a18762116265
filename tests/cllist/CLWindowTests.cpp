// The control in a real host window under Xvfb: colours, keys, taps and strokes, menus,
// blinking, the "Group name" dialog and the contact-online alert.
#include <gtest/gtest.h>
#include <set>
#include <vector>
#include <time.h>
#include "CLTestSupport.h"
#include "DlgTestUtil.h"
#include "UiTestUtil.h"
#include "ContactListData.h"
#include "ProtocolsManager.h"
#include "GlobalSettings.h"
#include "HIDPI.h"

using namespace DlgTest;

namespace
{
// Colours far apart and none of them shared, so that a single exact pixel match tells which skin
// entry drew it.
const COLORREF kOnline = RGB(255, 0, 255), kOffline = RGB(0, 128, 255), kDivider = RGB(255, 128, 0);
const COLORREF kAccount = RGB(0, 0, 200), kFocus = RGB(200, 0, 0), kFrame = RGB(0, 200, 0);

// Each test gets a new world and a new 240 by 300 host with the control filling it. The skin
// colours are global, so they are saved and put back around each test.
class CLWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Plugin().module != nullptr);
        CGlobalSettings* settings = GetGlobalSettings();
        ASSERT_NE(nullptr, settings);
        memcpy(m_savedColors, settings->m_interface.m_colors, sizeof(m_savedColors));
        COLORREF* colors = settings->m_interface.m_colors;
        // Both entries of the account pair get one colour, and so do both focus entries, so a
        // sample taken anywhere along a gradient has a known value.
        colors[1] = colors[2] = kAccount;
        colors[3] = kDivider;
        colors[6] = kOnline;
        colors[7] = kOffline;
        colors[9] = colors[10] = kFocus;
        colors[11] = kFrame;
        // In place before the world is built, so the control is created in group mode with one
        // column.
        settings->m_nCLMode = 1;
        settings->m_nCLColumns = 1;
        m_world = new CLWorld();
        m_host = new UiTest::Host(0, 0, 240, 300);
        RECT rc = {0, 0, 240, 300};
        ASSERT_TRUE(Ctrl()->Create(WS_VISIBLE, rc, m_host->hwnd()));
        // Synthetic keys go to the focused window in the foreground, so both are set before a test
        // sends any.
        SetForegroundWindow(m_host->hwnd());
        SetFocus(Ctrl()->GetHwnd());
        UiTest::Pump();
    }

    void TearDown() override
    {
        // The control's window is a child of the host, so the world goes first.
        delete m_world;
        delete m_host;
        memcpy(GetGlobalSettings()->m_interface.m_colors, m_savedColors, sizeof(m_savedColors));
        GetGlobalSettings()->m_nCLColumns = 2;
    }

    CContactListCtrl* Ctrl() { return m_world->ctrl; }
    CLWorld& W() { return *m_world; }

    // Runs queued notifications first, then window messages, then paints the whole client area.
    // UpdateWindow paints before it returns, so pixels read straight after show the current state.
    void Repaint()
    {
        W().Settle();
        UiTest::Pump();
        InvalidateRect(Ctrl()->GetHwnd(), nullptr, FALSE);
        UpdateWindow(Ctrl()->GetHwnd());
    }

    // The item's own row in client coordinates.
    RECT RowOf(CCLItem* item)
    {
        RECT rc = {0, 0, 240, 0};
        CZavLock lock(Ctrl()->Lock());
        item->GetRect(rc);
        // Only the item's own row is wanted, without its children: top 58 and own height 20 at
        // scroll position 18 give 40 to 60.
        rc.bottom = rc.top + item->GetOwnHeight();
        int pos = Ctrl()->GetScrollPosition();
        rc.top -= pos;
        rc.bottom -= pos;
        RECT client;
        GetClientRect(Ctrl()->GetHwnd(), &client);
        // Takes the full client width, which is the item's own area only with one column.
        rc.left = 0;
        rc.right = client.right;
        return rc;
    }

    // Whether some pixel of the rectangle has the colour.
    bool HasColour(const RECT& rc, COLORREF colour)
    {
        // Both loops stop at the first match. Right and bottom are exclusive; a point outside the
        // client gives CLR_INVALID, which equals none of the colours.
        HDC dc = GetDC(Ctrl()->GetHwnd());
        bool found = false;
        for (int y = rc.top; y < rc.bottom && !found; ++y)
            for (int x = rc.left; x < rc.right && !found; ++x)
                found = GetPixel(dc, x, y) == colour;
        ReleaseDC(Ctrl()->GetHwnd(), dc);
        return found;
    }

    COLORREF Pixel(int x, int y)
    {
        HDC dc = GetDC(Ctrl()->GetHwnd());
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(Ctrl()->GetHwnd(), dc);
        return c;
    }

    // c starts as null in case the lookup finds nothing.
    CCLContactItem* InGroups(unsigned int contact)
    {
        CCLAccountItem* a;
        CCLGroupItem* g;
        CCLContactItem* c = nullptr;
        Ctrl()->FindContactInGroups(contact, a, g, c);
        return c;
    }

    CCLGroupItem* GroupItem(unsigned int account, unsigned int group)
    {
        CCLAccountItem* a;
        CCLGroupItem* g = nullptr;
        Ctrl()->FindGroupItem(group, account, a, g);
        return g;
    }

    CLWorld* m_world = nullptr;
    UiTest::Host* m_host = nullptr;
    COLORREF m_savedColors[ZAV_SKIN_COLOR_COUNT];
};
} // namespace

// Strangers are in group 0: offline they take the divider colour instead of the offline one, but
// online they look like any other online contact. Checking for an absent colour as well catches a
// row drawn in both.
TEST_F(CLWindowTest, RowsAreDrawnInTheirSkinColours)
{
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    unsigned int online = W().Contact(a, g, L"Online one", 2);
    W().Status(online, 2, 14);
    unsigned int offline = W().Contact(a, g, L"Offline one", 0);
    unsigned int strangerOff = W().Contact(a, 0, L"Stranger off", 0);
    unsigned int strangerOn = W().Contact(a, 0, L"Stranger on", 2);
    W().Status(strangerOn, 2, 14);
    Repaint();
    struct TCase
    {
        const char* what;
        unsigned int contact;
        COLORREF expected;
        COLORREF absent;
    };
    const TCase cases[] = {{"online", online, kOnline, kOffline},
                           {"offline in a group", offline, kOffline, kOnline},
                           {"offline, not in list", strangerOff, kDivider, kOffline},
                           {"online, not in list", strangerOn, kOnline, kDivider}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CCLContactItem* item = InGroups(c.contact);
        ASSERT_NE(nullptr, item);
        RECT row = RowOf(item);
        EXPECT_TRUE(HasColour(row, c.expected));
        EXPECT_FALSE(HasColour(row, c.absent));
    }
    // The account row's gradient and the selection's focus colours and frame.
    CCLAccountItem* account;
    ASSERT_TRUE(Ctrl()->FindAccountItem(a, account));
    Ctrl()->SetSelection(InGroups(offline));
    Repaint();
    RECT accountRow = RowOf(account);
    // Four pixels from the right edge is clear of the short names and inside the frame, which is
    // looked for at x 0.
    EXPECT_EQ(kAccount, Pixel(accountRow.right - 4, (accountRow.top + accountRow.bottom) / 2));
    RECT focus = RowOf(InGroups(offline));
    EXPECT_EQ(kFrame, Pixel(0, focus.top));
    EXPECT_EQ(kFocus, Pixel(focus.right - 4, (focus.top + focus.bottom) / 2));
}

// The five contacts lie as c0 c1 c2 over c3 c4, with the empty group Home below.
TEST_F(CLWindowTest, ArrowKeysMoveTheSelectionThroughTheGrid)
{
    Ctrl()->SetColumns(3);
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    unsigned int second = W().Group(a, L"Home");
    std::vector<unsigned int> cells;
    for (int i = 0; i < 5; ++i)
    {
        wchar_t name[8];
        swprintf(name, 8, L"c%d", i);
        cells.push_back(W().Contact(a, g, name, 0));
    }
    CCLAccountItem* account;
    ASSERT_TRUE(Ctrl()->FindAccountItem(a, account));
    Repaint();
    SetFocus(Ctrl()->GetHwnd());
    // Real keys, each step from where the last one left the selection.
    struct TStep
    {
        WORD key;
        CCLItem* expected;
    };
    // Right on c2 stays, as it ends its row. Down from c2 finds no cell below and takes c4, the
    // last one; the next Down leaves the group. Up from the account wraps to the last group, and
    // Down wraps back.
    const TStep steps[] = {
        {VK_DOWN, GroupItem(a, g)},     {VK_DOWN, InGroups(cells[0])}, {VK_RIGHT, InGroups(cells[1])},
        {VK_RIGHT, InGroups(cells[2])}, {VK_RIGHT, InGroups(cells[2])}, {VK_DOWN, InGroups(cells[4])},
        {VK_DOWN, GroupItem(a, second)}, {VK_UP, InGroups(cells[4])},   {VK_LEFT, InGroups(cells[3])},
        {VK_UP, InGroups(cells[0])},    {VK_UP, GroupItem(a, g)},      {VK_UP, account},
        {VK_UP, GroupItem(a, second)}, {VK_DOWN, account}};
    int i = 0;
    for (const TStep& s : steps)
    {
        SCOPED_TRACE(testing::Message() << "step " << i++);
        Key(s.key);
        // Returns as soon as the selection arrives; the result is ignored because the next line
        // reports both values.
        UiTest::PumpUntil([&]() { return Ctrl()->GetSelection() == s.expected; }, 1000);
        EXPECT_EQ(s.expected, Ctrl()->GetSelection());
    }
    // The observer hears once, after the burst settled.
    EXPECT_TRUE(UiTest::PumpUntil([&]() { return W().observer.selectionChanges > 0; }, 1000));
    int heard = W().observer.selectionChanges;
    // A condition that is never true pumps for the full 400 ms, time for a late notification to
    // show up.
    UiTest::PumpUntil([]() { return false; }, 400);
    EXPECT_EQ(heard, W().observer.selectionChanges);
    EXPECT_EQ(Ctrl()->GetSelection(), W().observer.lastSelection);
}

// Enter acts by the kind of item: a contact opens its chat, a group opens or closes. The A between
// the digits must leave no entry.
TEST_F(CLWindowTest, EnterOpensAChatOrTogglesAFolderAndDigitsAskForStatusMenus)
{
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    unsigned int ann = W().Contact(a, g, L"Ann", 0);
    Repaint();
    SetFocus(Ctrl()->GetHwnd());
    Ctrl()->SetSelection(InGroups(ann));
    Key(VK_RETURN);
    UiTest::PumpUntil([&]() { return !W().observer.chats.empty(); }, 1000);
    EXPECT_EQ(std::vector<unsigned int>{ann}, W().observer.chats);
    CCLGroupItem* group = GroupItem(a, g);
    Ctrl()->SetSelection(group);
    Key(VK_RETURN);
    UiTest::PumpUntil([&]() { return !group->m_bOpen; }, 1000);
    EXPECT_FALSE(group->m_bOpen);
    Key('3');
    Key('A');
    Key('0');
    UiTest::PumpUntil([&]() { return W().observer.statusMenus.size() >= 2; }, 1000);
    EXPECT_EQ((std::vector<int>{3, 0}), W().observer.statusMenus);
}

TEST_F(CLWindowTest, TheRightSoftKeyNamesTheSelectedKind)
{
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    unsigned int ann = W().Contact(a, g, L"Ann", 0);
    CCLAccountItem* account;
    ASSERT_TRUE(Ctrl()->FindAccountItem(a, account));
    struct TCase
    {
        CCLItem* item;
        const wchar_t* caption;
    };
    // A category row and an empty selection both give an empty caption.
    const TCase cases[] = {{account, L"Account"},
                           {GroupItem(a, g), L"Group"},
                           {InGroups(ann), L"Contact"},
                           {Ctrl()->GetCategory(0), L""},
                           {nullptr, L""}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << Narrow(c.caption));
        Ctrl()->SetSelection(c.item);
        EXPECT_EQ(c.caption, Wide(Ctrl()->GetSelectedMenuCaption()));
    }
}

// Length decides and direction does not: 190 pixels either way shows the window, 110 does not.
TEST_F(CLWindowTest, ALongStrokeShowsTheMessageWindowButNotTheOneClosingAMenu)
{
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    W().Contact(a, g, L"Ann", 0);
    Repaint();
    HWND hwnd = Ctrl()->GetHwnd();
    const int y = 250; // below every row
    auto stroke = [&](int fromX, int toX) {
        MouseDown(ScreenPoint(hwnd, fromX, y));
        MouseMoveTo(ScreenPoint(hwnd, (fromX + toX) / 2, y));
        MouseMoveTo(ScreenPoint(hwnd, toX, y));
        MouseUp(ScreenPoint(hwnd, toX, y));
    };
    struct TCase
    {
        int fromX, toX, shown;
    };
    const TCase cases[] = {{10, 200, 1}, {200, 10, 1}, {10, 120, 0}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fromX << " -> " << c.toX);
        W().observer.messageWindows = 0;
        stroke(c.fromX, c.toX);
        // Waits the full 300 ms in every case, because a stroke that must show nothing has no
        // event to wait for.
        UiTest::PumpUntil([]() { return false; }, 300);
        EXPECT_EQ(c.shown, W().observer.messageWindows);
    }

    // A menu closed by a tap outside it: that tap's stroke starts nothing.
    CCLAccountItem* account;
    ASSERT_TRUE(Ctrl()->FindAccountItem(a, account));
    Ctrl()->SetSelection(account);
    W().observer.messageWindows = 0;
    // The send does not return while the menu is up, so the stroke comes from the script that
    // RunWithScript runs beside it. The point -1,-1 asks for the menu as the keyboard does.
    RunWithScript([&]() { SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(-1, -1)); },
                  [&]() {
                      HWND menu = WaitForWindow(MainThread(), L"ZAVMENUWNDCLASS");
                      ASSERT_NE(nullptr, menu);
                      Sleep(600);
                      stroke(10, 200);
                      WaitGone(MainThread(), L"ZAVMENUWNDCLASS");
                  });
    UiTest::PumpUntil([]() { return false; }, 300);
    EXPECT_EQ(0, W().observer.messageWindows);
    // Only the stroke that closed the menu is swallowed; the next one must work again.
    stroke(10, 200);
    UiTest::PumpUntil([&]() { return W().observer.messageWindows > 0; }, 1000);
    EXPECT_EQ(1, W().observer.messageWindows);
}

// The menu may open downwards with its top on the row's bottom edge, or upwards with its bottom
// there, so either edge may match.
TEST_F(CLWindowTest, AKeyboardMenuOpensUnderTheSelectedRow)
{
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    unsigned int ann = W().Contact(a, g, L"Ann", 0);
    Repaint();
    HWND hwnd = Ctrl()->GetHwnd();
    Ctrl()->SetSelection(InGroups(ann));
    RECT row = RowOf(InGroups(ann));
    // GetWindowRect answers in screen coordinates, so the row's edge is converted before the
    // comparison.
    POINT rowBottom = ScreenPoint(hwnd, 0, row.bottom);
    RECT menuRect = {0, 0, 0, 0};
    RunWithScript([&]() { SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(-1, -1)); },
                  [&]() {
                      HWND menu = WaitForWindow(MainThread(), L"ZAVMENUWNDCLASS");
                      ASSERT_NE(nullptr, menu);
                      // Read while the menu is open; its window is gone when the checks run.
                      GetWindowRect(menu, &menuRect);
                      Sleep(600);
                      Key(VK_ESCAPE);
                      WaitGone(MainThread(), L"ZAVMENUWNDCLASS");
                  });
    EXPECT_TRUE(menuRect.top == rowBottom.y || menuRect.bottom == rowBottom.y)
        << "menu " << menuRect.top << ".." << menuRect.bottom << ", row bottom " << rowBottom.y;
}

// A closed group hides the marked contact, so its own icon has to blink; an open group leaves that
// to the contact's row.
TEST_F(CLWindowTest, AClosedGroupWithUnreadEventsBlinks)
{
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    unsigned int ann = W().Contact(a, g, L"Ann", 0);
    Ctrl()->MarkUnread(ann, 1, 22);
    CCLGroupItem* group = GroupItem(a, g);
    // Counts the different colours seen at the centre of the icon over 1.3 seconds, sampled about
    // every 50 ms with a repaint before each: two means it blinks, one means it is steady.
    auto phases = [&]() {
        std::set<COLORREF> seen;
        DWORD start = GetTickCount();
        while (GetTickCount() - start < 1300)
        {
            Repaint();
            RECT row = RowOf(group);
            seen.insert(Pixel(HIDPI_ScaleX(11), (row.top + row.bottom) / 2));
            Sleep(50);
        }
        return seen.size();
    };
    struct TCase
    {
        bool open;
        size_t looks;
    };
    const TCase cases[] = {{false, 2}, {true, 1}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.open ? "open" : "closed");
        group->SetOpen(c.open);
        EXPECT_EQ(c.looks, phases());
    }
    Ctrl()->MarkSeen(ann);
    group->SetOpen(false);
    EXPECT_EQ(1u, phases()) << "nothing left to blink for";
}

// The blink timer stops once nothing is unread, so the control itself must redraw the row
// it last drew in a blink phase; nothing else repaints a window that stayed on the screen.
TEST_F(CLWindowTest, AContactSeenAgainShowsItsStatusIcon)
{
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    unsigned int ann = W().Contact(a, g, L"Ann", 2, 14);
    Repaint();
    // Reads the icon's cell, 16 by 16 before scaling, from the screen as it is. It must not
    // repaint: the test is whether the control redraws this row by itself.
    auto icon = [&]() {
        RECT row = RowOf(InGroups(ann));
        int cy = (row.top + row.bottom) / 2;
        std::vector<COLORREF> pixels;
        HDC dc = GetDC(Ctrl()->GetHwnd());
        for (int y = cy - HIDPI_ScaleY(8); y < cy + HIDPI_ScaleY(8); ++y)
            for (int x = HIDPI_ScaleX(3); x < HIDPI_ScaleX(19); ++x)
                pixels.push_back(GetPixel(dc, x, y));
        ReleaseDC(Ctrl()->GetHwnd(), dc);
        return pixels;
    };
    const std::vector<COLORREF> online = icon();
    Ctrl()->MarkUnread(ann, 1, 22);
    // The mark must really have been on the screen, otherwise the check after MarkSeen would pass
    // without any redraw.
    ASSERT_TRUE(UiTest::PumpUntil([&]() { return icon() != online; })) << "the mark never showed";
    EXPECT_EQ(1, Ctrl()->MarkSeen(ann));
    // Only pumps messages, for up to 700 ms; an InvalidateRect here would hide a missing redraw.
    UiTest::PumpUntil([&]() { return icon() == online; }, 700);
    EXPECT_TRUE(icon() == online) << "the last blink phase is left on the screen";
}

// A contact whose account gives no status icon still blinks, in a place of its own.
TEST_F(CLWindowTest, AnUnreadMarkWithoutStatusIconsKeepsClearOfTheName)
{
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    unsigned int ann = W().Contact(a, g, L"Ann", 2, 14);
    // A status with an empty icon list takes the place of the earlier one, leaving the row without
    // an icon.
    CContactStatusInfo none;
    none.m_nStatus = 2;
    W().cl->NotifyContactStatusChanged(ann, none);
    W().Settle();
    Ctrl()->MarkUnread(ann, 1, 22);
    std::set<COLORREF> looks;
    bool nameOverIcon = false;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 1300)
    {
        Repaint();
        RECT row = RowOf(InGroups(ann));
        // The slot runs from the left edge to x 19, the end of the icon cell. An online-coloured
        // pixel in it, in either blink phase, means the name has moved under the mark.
        RECT slot = {0, row.top, HIDPI_ScaleX(19), row.bottom};
        nameOverIcon = nameOverIcon || HasColour(slot, kOnline);
        looks.insert(Pixel(HIDPI_ScaleX(11), (row.top + row.bottom) / 2));
        Sleep(50);
    }
    EXPECT_EQ(2u, looks.size()) << "the mark blinks";
    EXPECT_FALSE(nameOverIcon);
    RECT row = RowOf(InGroups(ann));
    // Without this check the test would pass if the name were not drawn at all.
    RECT rest = {HIDPI_ScaleX(19), row.top, row.right, row.bottom};
    EXPECT_TRUE(HasColour(rest, kOnline)) << "the name is drawn";
}

// Plug-in items are numbered from 4500, so three take 4500 to 4502, and the sub-menu of groups to
// move to starts at 4012.
TEST_F(CLWindowTest, MenusHaveTheirItemsAndNumberThePluginsItems)
{
    unsigned int a = W().Account(L"acct");
    unsigned int work = W().Group(a, L"Work");
    unsigned int home = W().Group(a, L"Home");
    unsigned int ann = W().Contact(a, work, L"Ann", 0);
    unsigned int stranger = W().Contact(a, 0, L"Stranger", 0);
    CCLAccountItem* account;
    ASSERT_TRUE(Ctrl()->FindAccountItem(a, account));
    SetPluginMenuItems(3);
    struct TCase
    {
        const char* what;
        CCLItem* item;
        std::vector<int> ids;
        std::vector<int> subIds;
        const wchar_t* title;
    };
    // Group 0 lacks 2004, the rename command. The stranger lacks 4009 and 4011 and has no
    // sub-menu; Ann's lists Home alone, since she is already in Work.
    const TCase cases[] = {
        {"account", account, {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008}, {}, L""},
        {"group", GroupItem(a, work), {2000, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008}, {}, L""},
        {"not in list group", GroupItem(a, 0), {2000, 2001, 2002, 2003, 2005, 2006, 2007, 2008}, {}, L""},
        {"contact in a group",
         InGroups(ann),
         {4001, 4003, 4004, 4005, 4007, 4008, 4009, 4010, 4011, 4500, 4501, 4502},
         {4012},
         L"Ann@test - Ann"},
        {"contact not in list",
         InGroups(stranger),
         {4001, 4003, 4004, 4005, 4007, 4008, 4010, 4500, 4501, 4502},
         {},
         L"Stranger@test - Stranger"},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_NE(nullptr, c.item);
        CPopupMenu menu;
        CContactListCtrl::MenuTarget target;
        unsigned int owner = 0;
        ASSERT_TRUE(Ctrl()->BuildItemMenu(c.item, menu, target, owner));
        std::vector<int> ids, subIds;
        for (int i = 0; i < menu.m_items.GetCount(); ++i)
        {
            ids.push_back(menu.m_items[i].m_nCommandId);
            if (menu.m_items[i].m_pSubMenu)
                for (int k = 0; k < menu.m_items[i].m_pSubMenu->m_items.GetCount(); ++k)
                {
                    subIds.push_back(menu.m_items[i].m_pSubMenu->m_items[k].m_nCommandId);
                    EXPECT_EQ(L"Home", Wide(menu.m_items[i].m_pSubMenu->m_items[k].m_sText));
                }
        }
        EXPECT_EQ(c.ids, ids);
        EXPECT_EQ(c.subIds, subIds);
        EXPECT_EQ(c.title, Wide(menu.m_title));
    }
    (void)home;
    // Choosing the sub-menu's group moves the contact through its account.
    Plugin().clearLog();
    // 4012 is the first sub-menu entry, here Home. The request passes through queues: Settle runs
    // those of the services and the control, then the account's own listener is drained before the
    // log is read.
    ASSERT_TRUE(Ctrl()->RunItemCommand(InGroups(ann), 4012));
    W().Settle();
    Drain(W().bus, Plugin().listenerOf(a));
    wchar_t line[64];
    swprintf(line, 64, L"Move contact|%u|%u", ann, home);
    std::vector<std::wstring> lines = Plugin().LinesOf(a);
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), std::wstring(line)));
}

namespace
{
// Runs the command while the script answers the dialog it opens.
void RunAnswering(CContactListCtrl* ctrl, CCLItem* item, int command, const std::function<void()>& answer)
{
    // RunItemCommand does not return until the dialog closes, so the answer has to run alongside
    // it.
    RunWithScript([&]() { EXPECT_TRUE(ctrl->RunItemCommand(item, command)); }, answer);
}

// The line the account logged for a request, as "name|arg1|arg2".
bool Logged(unsigned int account, const std::wstring& line)
{
    std::vector<std::wstring> lines = Plugin().LinesOf(account);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool LoggedStarting(unsigned int account, const std::wstring& start)
{
    for (const std::wstring& l : Plugin().LinesOf(account))
        if (l.compare(0, start.size(), start) == 0)
            return true;
    return false;
}
} // namespace

TEST_F(CLWindowTest, RenameThroughTheGroupNameDialogReachesThePlugin)
{
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    Plugin().clearLog();
    struct TCase
    {
        const char* what;
        const wchar_t* typed;
        bool ok;
        bool reaches;
    };
    // Only a confirmed, non-empty name reaches the account. An empty one keeps the dialog open, so
    // that case needs a second press, Cancel, to end.
    const TCase cases[] = {{"OK with a name", L"office", true, true},
                           {"Cancel", L"office", false, false},
                           {"OK on an empty box stays open, then Cancel", L"", true, false}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Plugin().clearLog();
        bool stayedOpen = false;
        RunAnswering(Ctrl(), GroupItem(a, g), 2004, [&]() {
            HWND dlg = WaitForWindow(MainThread(), kDialogClass);
            ASSERT_NE(nullptr, dlg);
            HWND edit = GetDlgItem(dlg, 1026);
            wchar_t initial[32] = {};
            GetWindowTextW(edit, initial, 32);
            // Expected in every case, even after the first sent 'office': the request alone does
            // not change the name shown here.
            EXPECT_STREQ(L"Work", initial);
            // One Delete empties the box only if its text is selected when the dialog opens;
            // otherwise the typed name would be joined to Work.
            Key(VK_DELETE);
            TypeText(c.typed);
            HWND bar = FindWindowExW(dlg, nullptr, L"menu_worker", nullptr);
            if (!bar)
                bar = FindWindowW(L"menu_worker", nullptr);
            ClickSoftKey(bar, c.ok ? 0 : 1);
            if (c.ok && !*c.typed)
            {
                // Gives the OK press 300 ms to take effect before asking whether the dialog is
                // still there.
                Sleep(300);
                stayedOpen = IsWindow(dlg) && IsWindowVisible(dlg);
                ClickSoftKey(bar, 1);
            }
            WaitGone(MainThread(), kDialogClass);
        });
        W().Settle();
        Drain(W().bus, Plugin().listenerOf(a));
        wchar_t line[64];
        swprintf(line, 64, L"Rename group|%u|'office'", g);
        std::wstring all;
        for (const std::wstring& l : Plugin().LinesOf(a))
            all += l + L"\n";
        EXPECT_EQ(c.reaches, Logged(a, line)) << Narrow(all);
        if (c.ok && !*c.typed)
        {
            EXPECT_TRUE(stayedOpen);
        }
    }
}

TEST_F(CLWindowTest, DeletingAsksFirst)
{
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    unsigned int ann = W().Contact(a, g, L"Ann", 0);
    struct TCase
    {
        const char* what;
        CCLItem* item;
        int command;
        int button;
        std::wstring request;
        bool sent;
    };
    wchar_t contactLine[48], groupLine[48];
    swprintf(contactLine, 48, L"Delete contact|%u", ann);
    swprintf(groupLine, 48, L"Delete group|%u", g);
    // Each refusal comes before its acceptance, and the log is cleared per case, so No is seen to
    // send nothing. The item pointers are taken once, so the group's must stay valid after the
    // contact's deletion was asked for.
    const TCase cases[] = {{"contact, no", InGroups(ann), 4010, IDNO, contactLine, false},
                           {"contact, yes", InGroups(ann), 4010, IDYES, contactLine, true},
                           {"group, no", GroupItem(a, g), 2005, IDNO, groupLine, false},
                           {"group, yes", GroupItem(a, g), 2005, IDYES, groupLine, true}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Plugin().clearLog();
        RunAnswering(Ctrl(), c.item, c.command, [&]() {
            // #32770 is the window class of standard Windows dialogs, message boxes included.
            HWND box = WaitForWindow(MainThread(), L"#32770");
            ASSERT_NE(nullptr, box);
            HWND button = GetDlgItem(box, c.button);
            ASSERT_NE(nullptr, button);
            RECT rc;
            // Clicks the button's centre in screen coordinates, so the answer goes through real
            // input: a button from 100 to 180 is hit at 140.
            GetWindowRect(button, &rc);
            POINT centre = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
            Click(centre);
            WaitGone(MainThread(), L"#32770");
        });
        W().Settle();
        Drain(W().bus, Plugin().listenerOf(a));
        EXPECT_EQ(c.sent, LoggedStarting(a, c.request));
    }
}

// Signed-on time is faked by moving the account's logon date into the past, so no case has to
// wait: 119 seconds is just under the limit and 200 is well past it.
TEST_F(CLWindowTest, TheContactOnlineAlertComesOnlyAfterTwoMinutesSignedOn)
{
    // Static because the handlers are lambdas without captures, which cannot reach ordinary
    // locals. The values outlive a run, hence the reset that follows.
    static int s_alerts = 0, s_notices = 0;
    s_alerts = s_notices = 0;
    Ctrl()->SetNoticeHandlers(nullptr, [](unsigned int) { ++s_notices; }, [](unsigned int) { ++s_alerts; });
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    struct TCase
    {
        unsigned int signedOnFor;
        int alerts;
    };
    const TCase cases[] = {{10, 0}, {119, 0}, {200, 1}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "signed on for " << c.signedOnFor << " s");
        unsigned int logon = static_cast<unsigned int>(time(nullptr)) - c.signedOnFor;
        W().pm->SetAccountDWord(a, Z(L"Logon date"), &logon);
        // A new contact for each case starts offline, so the first Status below is a real change
        // to online.
        unsigned int id = W().Contact(a, g, L"X", 0);
        // Cleared after the contact is added, so only the status changes are counted.
        s_alerts = s_notices = 0;
        W().Status(id, 2, 14);
        W().Status(id, 11, 2); // still online: no second alert
        UiTest::PumpUntil([]() { return false; }, 200);
        EXPECT_EQ(c.alerts, s_alerts);
        EXPECT_EQ(c.alerts, s_notices);
    }
}

// Two clicks at one point: the first selects the row, the second, soon after, completes a double
// tap and opens the chat.
TEST_F(CLWindowTest, ATapSelectsAndADoubleTapOpens)
{
    unsigned int a = W().Account(L"acct");
    unsigned int g = W().Group(a, L"Work");
    unsigned int ann = W().Contact(a, g, L"Ann", 0);
    Repaint();
    HWND hwnd = Ctrl()->GetHwnd();
    RECT row = RowOf(InGroups(ann));
    POINT at = ScreenPoint(hwnd, 40, (row.top + row.bottom) / 2);
    Click(at);
    // Ends as soon as the row is selected. A fixed wait here could outlast the double-click time
    // and turn the second click into another single tap.
    UiTest::PumpUntil([&]() { return Ctrl()->GetSelection() == InGroups(ann); }, 1500);
    EXPECT_EQ(InGroups(ann), Ctrl()->GetSelection());
    Click(at);
    UiTest::PumpUntil([&]() { return !W().observer.chats.empty(); }, 1500);
    EXPECT_EQ(std::vector<unsigned int>{ann}, W().observer.chats);
}
