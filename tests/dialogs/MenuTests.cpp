// The popup menu: its layout, keys, taps, sub-menus and modal loop, with real input.
#include <windows.h>
#include <gtest/gtest.h>
#include <vector>
#include "DlgTestUtil.h"
#include "HIDPI.h"
#include "PopupMenu.h"
#include "Shell.h"
#include "SkinBackground.h"

using namespace DlgTest;

namespace
{
// The scripts find, count and wait for menus by this class name. It has to equal the name the menu
// window is registered with: with no match Show skips its script and no key or tap is sent.
const wchar_t kMenuClass[] = L"ZAVMENUWNDCLASS";

// Builds a flat menu of command cells without icons, separators or checks. Cell i carries the id
// firstId + i, so with the default first id a returned commandId of 102 means cell 2; the key and
// tap tests rely on this.
CPopupMenu Commands(int count, int firstId = 100)
{
    CPopupMenu menu;
    for (int i = 0; i < count; ++i)
    {
        wchar_t text[32];
        wsprintfW(text, L"Item %d", i);
        menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, CZavString(text), firstId + i, nullptr, nullptr,
                                    false));
    }
    return menu;
}

// A bounds rectangle on the device-sized screen in which exactly rowsThatFit wide cells fit.
RECT BoundsForRows(int rowsThatFit)
{
    // One scaled pixel of border at the top and bottom, then 25 + 1 for each row. Unscaled, eight
    // rows need 2 + 8 * 26 = 210. The 25 and the 1 are scaled apart, as the layout does, so that
    // rounding cannot change how many rows fit.
    int height = 2 * HIDPI_ScaleY(1) + rowsThatFit * (HIDPI_ScaleY(25) + HIDPI_ScaleY(1));
    RECT rc = {0, 0, 240, height};
    return rc;
}

POINT At(int x, int y)
{
    POINT pt = {x, y};
    return pt;
}

// Shows the menu; the script runs against its window. The choice is returned.
PopupMenuChoice Show(const CPopupMenu& menu, const RECT& bounds, POINT anchor, int placement,
                     const std::function<void(HWND)>& script, HWND owner = nullptr, bool forward = false,
                     bool fullScreen = false)
{
    // ShowPopupMenu holds its caller until the menu closes, so the input has to come from a script
    // running beside it. The choice is captured by reference and is final once RunWithScript
    // returns.
    PopupMenuChoice choice = PopupMenuNothingChosen();
    RunWithScript([&]() { choice = ShowPopupMenu(menu, bounds, anchor, placement, owner, fullScreen, forward); },
                  [&]() {
                      HWND hwnd = WaitForWindow(MainThread(), kMenuClass);
                      if (!hwnd)
                          return;
                      // The keys' guard: Escape and the soft keys count after 500 ms.
                      script(hwnd);
                  });
    return choice;
}

// The positions come from a layout the test computes itself, not from the live window. That layout
// must be built from an equal menu and arranged with the same bounds, anchor and placement as the
// shown one, or the tap lands on another cell.
POINT CellCentre(HWND menu, const CPopupMenuLayout& layout, int cell)
{
    const CPopupMenuWndItem& item = layout.m_cells[cell];
    return ScreenPoint(menu, item.m_nX + layout.m_nCellWidth / 2, item.m_nY + layout.m_nCellHeight / 2);
}
} // namespace

TEST(PopupMenuLayout, CellsFillColumnsTopToBottom)
{
    struct TCase
    {
        int rowsThatFit, cells, columns, rows;
    };
    // Columns are the cells divided by the rows that fit, rounded up, and the cells are then
    // spread evenly over them. For 17 cells with 8 rows fitting that gives 3 columns and, from 17
    // / 3 rounded up, 6 rows rather than 8, 8 and 1.
    const TCase cases[] = {{8, 10, 2, 5}, {8, 8, 1, 8}, {8, 9, 2, 5}, {8, 17, 3, 6}, {1, 3, 3, 1}, {12, 1, 1, 1}};
    for (const TCase& c : cases)
    {
        CPopupMenuLayout layout;
        layout.Build(Commands(c.cells));
        layout.Arrange(BoundsForRows(c.rowsThatFit), At(0, 0), 0);
        SCOPED_TRACE(testing::Message() << c.cells << " cells, " << c.rowsThatFit << " rows fit");
        EXPECT_EQ(c.columns, layout.m_nColumns);
        EXPECT_EQ(c.rows, layout.m_nRows);
        int last = c.cells - 1;
        // Division by the row count gives the column and the remainder gives the row. With 17
        // cells in 6 rows the last index is 16, so column 2 and row 4. Columns touch each other,
        // while rows have a gap of one scaled pixel.
        EXPECT_EQ(HIDPI_ScaleX(1) + layout.m_nCellWidth * (last / c.rows), layout.m_cells[last].m_nX);
        EXPECT_EQ(HIDPI_ScaleY(1) + (layout.m_nCellHeight + HIDPI_ScaleY(1)) * (last % c.rows),
                  layout.m_cells[last].m_nY);
        EXPECT_EQ(layout.m_nCellWidth * c.columns + 2 * HIDPI_ScaleX(1), layout.m_nMenuWidth);
    }
    // With 10 cells in 2 columns of 5, cell 5 tops the second column.
    CPopupMenuLayout layout;
    layout.Build(Commands(10));
    layout.Arrange(BoundsForRows(8), At(0, 0), 0);
    EXPECT_EQ(layout.m_cells[0].m_nY, layout.m_cells[5].m_nY);
    EXPECT_EQ(layout.m_cells[0].m_nX + layout.m_nCellWidth, layout.m_cells[5].m_nX);
}

TEST(PopupMenuLayout, SeparatorsMarkThePreviousCellAndTitleWidensCells)
{
    CPopupMenu menu = Commands(2);
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_STATIC, CZavString(L"Static"), 7, nullptr, nullptr, true));
    menu.m_title = CZavString(L"A rather long title for such a small menu");
    CPopupMenuLayout layout;
    layout.Build(menu);
    layout.Arrange(BoundsForRows(8), At(0, 0), 0);
    // Four items were added but only three become cells: a separator takes no cell and survives as
    // a flag on the cell before it. The static item is therefore cell 2.
    ASSERT_EQ(3, layout.CellCount());
    EXPECT_TRUE(layout.m_cells[1].m_nFlags & CPopupMenuWndItem::FLAG_SEPARATOR_BELOW);
    // The whole flag word is compared, so a stray extra flag fails too. The checked bit comes from
    // the last constructor argument, which is true for this item.
    EXPECT_EQ(static_cast<unsigned>(CPopupMenuWndItem::FLAG_STATIC | CPopupMenuWndItem::FLAG_CHECKED),
              layout.m_cells[2].m_nFlags);
    EXPECT_EQ(static_cast<unsigned>(CPopupMenuWndItem::FLAG_TITLE), layout.m_title.m_nFlags);
    // The title's width is shared out among the columns, and whole-number division may lose up to
    // a pixel in each, hence the allowance. A title of 203 over 2 columns gives cells of 101, and
    // 202 is still at least 203 - 2.
    EXPECT_GE(layout.m_nCellWidth * layout.m_nColumns, layout.m_title.m_nWidth - layout.m_nColumns);
    // The title band pushes the first row down.
    EXPECT_EQ(HIDPI_ScaleY(1) + HIDPI_ScaleY(16) + 2 * HIDPI_ScaleY(1), layout.m_cells[0].m_nY);
}

TEST(PopupMenuLayout, PlacementIsPulledInsideTheBoundsAtEveryCorner)
{
    const RECT bounds = {10, 20, 210, 300};
    struct TCase
    {
        // The number says which point of the menu sits on the anchor: 0 to 2 are the left, centre
        // and right of its top edge, 3 to 5 the same on its bottom edge, 6 and 7 the middle of its
        // left and right sides. For a 50 by 40 menu at x 100, placement 1 starts at 100 - 25 = 75.
        int placement;
        POINT anchor;
        RECT expected;
    };
    const TCase cases[] = {
        {0, {100, 100}, {100, 100, 150, 140}}, {1, {100, 100}, {75, 100, 125, 140}},
        {2, {100, 100}, {50, 100, 100, 140}},  {3, {100, 100}, {100, 60, 150, 100}},
        {4, {101, 100}, {76, 60, 126, 100}},   {5, {210, 300}, {160, 260, 210, 300}},
        {6, {100, 101}, {100, 81, 150, 121}},  {7, {100, 101}, {50, 81, 100, 121}},
        // Corners: past the left/top edges the menu starts at them, past the right/bottom
        // it moves back inside.
        {0, {0, 0}, {10, 20, 60, 60}},         {2, {0, 0}, {10, 20, 60, 60}},
        {0, {205, 298}, {160, 260, 210, 300}}, {5, {30, 25}, {10, 20, 60, 60}},
    };
    for (const TCase& c : cases)
    {
        // Place works on plain pixels and needs no built layout. In the case anchored at 205,298
        // the menu would end at 255,338, so it moves back to start at 210 - 50 = 160 and 300 - 40
        // = 260.
        RECT rc = CPopupMenuLayout::Place(50, 40, bounds, c.anchor, c.placement);
        SCOPED_TRACE(testing::Message() << "placement " << c.placement << " at " << c.anchor.x << "," << c.anchor.y);
        EXPECT_EQ(c.expected.left, rc.left);
        EXPECT_EQ(c.expected.top, rc.top);
        EXPECT_EQ(c.expected.right, rc.right);
        EXPECT_EQ(c.expected.bottom, rc.bottom);
    }
    // Wider and taller than the bounds: cut to them.
    RECT cut = CPopupMenuLayout::Place(500, 400, bounds, At(210, 300), 5);
    EXPECT_EQ(bounds.left, cut.left);
    EXPECT_EQ(bounds.top, cut.top);
    EXPECT_EQ(bounds.right, cut.right);
    EXPECT_EQ(bounds.bottom, cut.bottom);
}

TEST(PopupMenu, EmptyModelChoosesNothingAndShowsNoWindow)
{
    CPopupMenu empty;
    RECT bounds = {0, 0, 240, 320};
    // Called directly and not through Show, whose script would wait for a window that must never
    // appear. With no cells the call has to return by itself, as no input is sent.
    PopupMenuChoice choice = ShowPopupMenu(empty, bounds, At(0, 0), 0, nullptr, false, false);
    EXPECT_EQ(nullptr, choice.callback);
    EXPECT_EQ(-1, choice.commandId);
    EXPECT_EQ(nullptr, choice.context);
    EXPECT_EQ(0, CountWindows(GetCurrentThreadId(), kMenuClass));
}

TEST(PopupMenu, WindowSitsAtThePlacementInsideTheScreen)
{
    RECT bounds = {0, 0, 240, 320};
    RECT shown = {};
    PopupMenuChoice choice = Show(Commands(3), bounds, At(240, 320), 5, [&](HWND menu) {
        GetWindowRect(menu, &shown);
        // Escape is ignored for the first 500 ms of the menu's life; without this pause the key
        // would be lost and the menu would stay open.
        Sleep(550);
        Key(VK_ESCAPE);
    });
    EXPECT_EQ(-1, choice.commandId);
    EXPECT_EQ(240, shown.right);
    EXPECT_EQ(320, shown.bottom);
    EXPECT_GT(shown.right - shown.left, 0);
}

TEST(PopupMenu, KeysMoveAcrossColumnsAndWrap)
{
    // 10 cells, 8 rows fit: two columns of five.
    struct TCase
    {
        // The name goes into the failure trace, as all cases share the same expectations.
        const char* name;
        std::vector<WORD> keys;
        int chosen; // command id - 100, -1 for nothing
    };
    // The selection starts at cell 0. Right adds the row count of 5 and Left subtracts it: 3
    // becomes 8, and 7 becomes 2. From 7, Right would reach 12, past the end, so it stops at 9;
    // only from 9 itself does it wrap to 0.
    const TCase cases[] = {
        {"Right from 3 goes to 8", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT}, 8},
        {"Right from 7 stops at the last", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT}, 9},
        {"Right from the last wraps to 0", {VK_UP, VK_RIGHT}, 0},
        {"Up from the first wraps to the last", {VK_UP}, 9},
        {"Down from the last wraps to the first", {VK_UP, VK_DOWN}, 0},
        {"Left from 7 goes to 2", {VK_UP, VK_UP, VK_UP, VK_LEFT}, 2},
        {"Left in the first column closes", {VK_DOWN, VK_DOWN, VK_LEFT}, -1},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        PopupMenuChoice choice = Show(Commands(10), BoundsForRows(8), At(0, 0), 0, [&](HWND) {
            for (WORD key : c.keys)
                Key(key);
            // A case that expects nothing has already closed the menu with Left, so a Return would
            // go to whatever window has the focus next.
            if (c.chosen >= 0)
                Key(VK_RETURN);
        });
        EXPECT_EQ(c.chosen < 0 ? -1 : 100 + c.chosen, choice.commandId);
    }
}

TEST(PopupMenu, EscapeCountsOnlyAfterTheGuardTime)
{
    bool openAfterEarlyEscape = false;
    DWORD closedAfter = 0;
    PopupMenuChoice choice = Show(Commands(3), BoundsForRows(8), At(0, 0), 0, [&](HWND menu) {
        // This key follows right after the window is found, well inside the 500 ms guard, so the
        // menu must swallow it and stay open.
        Key(VK_ESCAPE);
        Sleep(100);
        openAfterEarlyEscape = IsWindow(menu) != FALSE;
        // Together with the 100 ms above this puts the second Escape about 600 ms after the window
        // was found, past the guard.
        Sleep(500);
        // The clock starts at the second Escape, so closedAfter measures only how fast an accepted
        // key closes the menu and leaves out the waits before it.
        DWORD start = GetTickCount();
        Key(VK_ESCAPE);
        WaitGone(MainThread(), kMenuClass);
        closedAfter = GetTickCount() - start;
    });
    EXPECT_TRUE(openAfterEarlyEscape);
    EXPECT_LT(closedAfter, 1000u);
    EXPECT_EQ(-1, choice.commandId);
}

TEST(PopupMenu, SoftKeysCloseOnKeyUp)
{
    // On Windows Mobile the two soft keys arrive as F1 and F2.
    const WORD keys[] = {VK_F1, VK_F2};
    for (WORD key : keys)
    {
        bool openWhileHeld = false;
        PopupMenuChoice choice = Show(Commands(3), BoundsForRows(8), At(0, 0), 0, [&](HWND menu) {
            Sleep(550);
            // Press and release are sent apart to see which of them closes the menu. If the press
            // did, the release would reach the window behind the menu.
            KeyDown(key);
            Sleep(100);
            openWhileHeld = IsWindow(menu) != FALSE;
            KeyUp(key);
        });
        EXPECT_TRUE(openWhileHeld) << key;
        EXPECT_EQ(-1, choice.commandId) << key;
    }
}

TEST(PopupMenu, TapChoosesButHeldOrMovedTapsAndTapsOutsideDoNot)
{
    // Arranged with the same four commands, bounds, anchor and placement as each menu shown below,
    // so CellCentre gives true positions for all of them.
    CPopupMenuLayout layout;
    layout.Build(Commands(4));
    layout.Arrange(BoundsForRows(8), At(20, 20), 0);

    // A quick tap on cell 2 chooses it.
    PopupMenuChoice tapped = Show(Commands(4), BoundsForRows(8), At(20, 20), 0, [&](HWND menu) {
        Click(CellCentre(menu, layout, 2));
    });
    EXPECT_EQ(102, tapped.commandId);

    struct TCase
    {
        const char* name;
        DWORD holdMs;
        int moveX;
        bool stays; // the menu is still open after the release
    };
    // One case breaks the time limit of a tap and the other its distance, each with the other
    // value at zero, so a failure points to a single rule.
    const TCase cases[] = {{"held 600 ms", 600, 0, true}, {"moved 12 px", 0, 12, true}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool open = false;
        PopupMenuChoice choice = Show(Commands(4), BoundsForRows(8), At(20, 20), 0, [&](HWND menu) {
            POINT pt = CellCentre(menu, layout, 1);
            MouseDown(pt);
            Sleep(c.holdMs);
            pt.x += c.moveX;
            MouseMoveTo(pt);
            MouseUp(pt);
            // The short pause lets the release be handled before the window is checked. The 500 ms
            // after the check bring even the case without a hold to 650 ms, so that Escape gets
            // past the guard and ends the loop.
            Sleep(150);
            open = IsWindow(menu) != FALSE;
            Sleep(500);
            Key(VK_ESCAPE);
        });
        EXPECT_EQ(c.stays, open);
        EXPECT_EQ(-1, choice.commandId);
    }

    bool gone = false;
    PopupMenuChoice outside = Show(Commands(4), BoundsForRows(8), At(20, 20), 0, [&](HWND) {
        // Unscaled, the bounds end at y 210, so a tap at y 310 is below the menu. WaitGone
        // confirms that the tap alone closed it, as no key follows.
        Click(At(230, 310));
        gone = WaitGone(MainThread(), kMenuClass);
    });
    EXPECT_TRUE(gone);
    EXPECT_EQ(-1, outside.commandId);
}

TEST(PopupMenu, WiderThanTheBoundsIsCutAndScrolls)
{
    // 30 cells, 2 rows fit: 15 columns, far wider than 240 pixels.
    RECT bounds = {0, 0, 240, 2 * HIDPI_ScaleY(1) + 2 * (HIDPI_ScaleY(25) + HIDPI_ScaleY(1))};
    CPopupMenuLayout layout;
    layout.Build(Commands(30));
    layout.Arrange(bounds, At(240, bounds.bottom), 5);
    // m_nMenuWidth keeps the full width of all 15 columns, while m_rcWindow is cut to the bounds.
    // The difference is what can be scrolled, so without it the rest of the test would prove
    // nothing.
    ASSERT_GT(layout.m_nMenuWidth, 240);
    EXPECT_EQ(0, layout.m_rcWindow.left);
    EXPECT_EQ(240, layout.m_rcWindow.right);

    // The last column is reached with Right and its cell is then under a tap.
    PopupMenuChoice choice = Show(Commands(30), bounds, At(240, bounds.bottom), 5, [&](HWND menu) {
        // Each Right moves by one column of two rows, so 14 presses lead from cell 0 to cell 28,
        // the top of the last column, with the id 128.
        for (int i = 0; i < 14; ++i)
            Key(VK_RIGHT);
        Key(VK_RETURN);
        (void)menu;
    });
    EXPECT_EQ(128, choice.commandId);

    // Dragging left scrolls the grid: a tap afterwards at the same place hits a later column.
    PopupMenuChoice dragged = Show(Commands(30), bounds, At(240, bounds.bottom), 5, [&](HWND menu) {
        POINT start = ScreenPoint(menu, 200, HIDPI_ScaleY(1) + layout.m_nCellHeight / 2);
        MouseDown(start);
        // The pointer goes 160 pixels to the left in steps of 20. The pauses let the menu see a
        // series of moves, as from a real drag, instead of one jump.
        for (int x = 200; x >= 40; x -= 20)
        {
            POINT pt = {start.x - (200 - x), start.y};
            MouseMoveTo(pt);
            Sleep(10);
        }
        POINT end = {start.x - 160, start.y};
        MouseUp(end);
        Sleep(100);
        // The tap lands where the first column's top cell was before the drag. Unscrolled it would
        // choose id 100, and a tap that chooses nothing gives -1, so only a scrolled grid yields
        // more than 100.
        Click(ScreenPoint(menu, layout.m_nCellWidth / 2, HIDPI_ScaleY(1) + layout.m_nCellHeight / 2));
    });
    EXPECT_GT(dragged.commandId, 100);
}

namespace
{
// Its body is empty because only its address is compared, to show that the choice carries the
// item's own callback.
void OnPicked(unsigned int, void*) {}
} // namespace

TEST(PopupMenu, SubMenuChoiceIsReturnedAndLeftReturnsToTheParent)
{
    // Only the address is used: it is the context that must come back unchanged with the chosen
    // item.
    int marker = 0;
    CPopupMenu sub;
    sub.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, CZavString(L"Inner A"), 200, nullptr, nullptr, false));
    sub.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, CZavString(L"Inner B"), 201, OnPicked, &marker, false));
    CPopupMenu menu = Commands(2);
    // This becomes cell 2, the last one, so a single Up from cell 0 wraps to it. The -1 stands for
    // no icon.
    menu.AddItem(CPopupMenuItem(-1, CZavString(L"More"), 50, sub));

    int menusWhileOpen = 0;
    PopupMenuChoice inner = Show(menu, BoundsForRows(8), At(10, 10), 0, [&](HWND) {
        Key(VK_UP); // to the sub-menu cell
        Key(VK_RETURN);
        WaitForWindow(MainThread(), kMenuClass);
        // The parent window has the same class and can satisfy the wait above by itself, so this
        // pause gives the sub-menu time to open before the windows are counted.
        Sleep(100);
        menusWhileOpen = CountWindows(MainThread(), kMenuClass);
        // The sub-menu starts with its own first cell selected, so one Down reaches Inner B, the
        // item with the callback and the context.
        Key(VK_DOWN);
        Key(VK_RETURN);
    });
    EXPECT_EQ(2, menusWhileOpen);
    EXPECT_EQ(201, inner.commandId);
    EXPECT_EQ(&OnPicked, inner.callback);
    EXPECT_EQ(&marker, inner.context);

    // Left in the sub-menu closes only it; the parent keeps its selection.
    int menusAfterLeft = 0;
    PopupMenuChoice parent = Show(menu, BoundsForRows(8), At(10, 10), 0, [&](HWND) {
        Key(VK_UP);
        Key(VK_RETURN);
        Sleep(150);
        Key(VK_LEFT);
        Sleep(150);
        menusAfterLeft = CountWindows(MainThread(), kMenuClass);
        // Up from the kept cell 2 gives cell 1 and id 101. Had the parent gone back to cell 0, Up
        // would wrap to cell 2 and Return would open the sub-menu again.
        Key(VK_UP);
        Key(VK_RETURN);
    });
    EXPECT_EQ(1, menusAfterLeft);
    EXPECT_EQ(101, parent.commandId);

    // A tap on the parent while the sub-menu is open reaches the parent.
    CPopupMenuLayout layout;
    layout.Build(menu);
    layout.Arrange(BoundsForRows(8), At(10, 10), 0);
    PopupMenuChoice forwarded = Show(menu, BoundsForRows(8), At(10, 10), 0, [&](HWND top) {
        Key(VK_UP);
        Key(VK_RETURN);
        Sleep(150);
        // The tap falls on the parent's first cell while the sub-menu is the active one. The
        // parent must still receive it and end both menus with id 100.
        Click(CellCentre(top, layout, 0));
    });
    EXPECT_EQ(100, forwarded.commandId);
}

namespace
{
const UINT kTakeCapture = WM_APP + 1;
const UINT kTakeActivation = WM_APP + 2;
// Capture and activation belong to the thread that owns the window, so the script cannot take them
// from its own thread. It posts one of the two messages, and the menu's own message loop
// dispatches it here, on the right thread.
LRESULT CALLBACK ThiefProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kTakeCapture)
    {
        SetCapture(hwnd);
        return 0;
    }
    if (message == kTakeActivation)
    {
        SetForegroundWindow(hwnd);
        SetActiveWindow(hwnd);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
} // namespace

TEST(PopupMenu, LosingCaptureOrActivationClosesWithoutChoice)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ThiefProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZavCaptureThief";
    RegisterClassW(&wc);
    // Created on the thread that will run the menu, so that its messages are handled inside the
    // menu's loop. It is visible because it has to be able to take the activation.
    HWND thief = CreateWindowExW(0, L"ZavCaptureThief", L"", WS_POPUP | WS_VISIBLE, 0, 280, 240, 40, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, thief);
    const UINT steals[] = {kTakeCapture, kTakeActivation};
    for (UINT steal : steals)
    {
        bool gone = false;
        PopupMenuChoice choice = Show(Commands(3), BoundsForRows(8), At(0, 0), 0, [&](HWND) {
            Sleep(100);
            // Posted, not sent: the script goes on at once and can watch the menu disappear.
            PostMessageW(thief, steal, 0, 0);
            gone = WaitGone(MainThread(), kMenuClass, 2000);
        });
        EXPECT_TRUE(gone) << steal;
        EXPECT_EQ(-1, choice.commandId) << steal;
        // The window keeps the capture after the first round. Releasing it here lets the second
        // round test activation alone.
        ReleaseCapture();
    }
    DestroyWindow(thief);
}

TEST(PopupMenu, QuitWhileOpenEndsTheMenuAndReachesTheOuterLoop)
{
    // Taken before the script starts, because inside the script GetCurrentThreadId would name the
    // script's own thread.
    DWORD thread = GetCurrentThreadId();
    PopupMenuChoice choice = Show(Commands(3), BoundsForRows(8), At(0, 0), 0, [&](HWND) {
        PostThreadMessageW(thread, WM_QUIT, 7, 0);
        WaitGone(thread, kMenuClass, 2000);
    });
    EXPECT_EQ(-1, choice.commandId);
    MSG msg;
    bool sawQuit = false;
    WPARAM code = 0;
    // The menu's loop has to put the quit back for the loop outside it. PeekMessage returns
    // WM_QUIT like any other message, so draining the queue both finds it and keeps it from ending
    // the loop of a later test.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            sawQuit = true;
            code = msg.wParam;
        }
    }
    EXPECT_TRUE(sawQuit);
    // The exit code 7 shows that the quit was passed on with its value and not replaced by a fresh
    // one with zero.
    EXPECT_EQ(7u, code);
    EXPECT_EQ(0, CountWindows(thread, kMenuClass));
}

namespace
{
// How far right of its start the caption paints in the menu font (0 for none): the text is
// drawn as the menu draws it and the last column with ink is found.
int InkRight(CZavString text)
{
    const int width = 1000, height = 120, start = 20;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so pixel x, y is at index y * width + x in the
    // scan below.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT font = CPopupMenuLayout::CreateMenuFont();
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // The box has no width, and DT_NOCLIP lets the text run on to the right of it. Nothing is cut,
    // so the ink shows the caption's true extent.
    RECT box = {start, 0, start, height};
    DrawTextW(dc, text.c_str(), text.GetLength(), &box, DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE | DT_VCENTER);
    // GDI may hold drawing calls back in a batch. The pixels are read straight from memory, so
    // they must be flushed first.
    GdiFlush();
    int right = start;
    const DWORD* px = static_cast<const DWORD*>(bits);
    // Each row is searched only from the rightmost ink found so far, so the value can only grow.
    // Ink last seen in column 57 makes it 58 and the result 38; with no ink it stays at the start
    // and the result is 0.
    for (int y = 0; y < height; ++y)
        for (int x = right; x < width; ++x)
            if ((px[y * width + x] & 0xFFFFFF) != 0xFFFFFF)
                right = x + 1;
    // The old objects go back first, since GDI objects should not be deleted while selected into a
    // context. The pixel pointer ends with the bitmap, so the scan must be over by now.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return right - start;
}
} // namespace

// The caption's last painted column keeps clear of its cell's right edge (and of a sub-menu's
// arrow), whichever caption is the widest, on both screen sizes.
TEST(PopupMenuLayout, CaptionsEndInsideTheirCells)
{
    // These globals set the scale for the whole process, so they are saved here and put back after
    // the loops, for the sake of later tests.
    const int savedX = g_HIDPI_LogPixelsX, savedY = g_HIDPI_LogPixelsY;
    const wchar_t* const captions[] = {L"Change", L"Default", L"Maker XMPP", L"Cancel", L"Status: Online", L"W",
                                       L"Move to group"};
    for (int dpi : {96, 192})
    {
        g_HIDPI_LogPixelsX = g_HIDPI_LogPixelsY = dpi;
        for (bool icons : {true, false})
        {
            for (const wchar_t* widest : captions)
            {
                // The widest caption alone sets the cell width, as a plain item and as a sub-menu.
                for (bool sub : {false, true})
                {
                    CPopupMenu child = Commands(1);
                    CPopupMenu menu;
                    // The first caption is a single narrow letter, so the second item alone
                    // decides the cell width.
                    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, icons ? 3 : -1, CZavString(L"i"), 1,
                                                nullptr, nullptr, false));
                    if (sub)
                        menu.AddItem(CPopupMenuItem(icons ? 21 : -1, CZavString(widest), 2, child));
                    else
                        menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, icons ? 3 : -1, CZavString(widest),
                                                    2, nullptr, nullptr, false));
                    CPopupMenuLayout layout;
                    layout.Build(menu);
                    RECT bounds = {0, 0, 480, 640};
                    layout.Arrange(bounds, At(0, 0), 0);
                    ASSERT_EQ(2, layout.CellCount());
                    const CPopupMenuWndItem& cell = layout.m_cells[1];
                    // When the menu has icons the text starts 19 scaled pixels into the cell,
                    // otherwise at its left edge.
                    int textStart = cell.m_nX + (icons ? HIDPI_ScaleX(19) : 0);
                    // Painted ink is used instead of the measured text width, because a glyph may
                    // reach beyond its advance width.
                    int textEnd = textStart + InkRight(cell.m_sText);
                    // Clear of the selection's outline (1 scaled) by another scaled pixel.
                    int limit = cell.m_nX + layout.m_nCellWidth - 2 * HIDPI_ScaleX(1);
                    // A sub-menu cell keeps 16 scaled pixels free for the arrow. Unscaled, a cell
                    // at x 1 that is 100 wide limits its text to 99 as a plain item and to 85 as a
                    // sub-menu.
                    if (sub)
                        limit = cell.m_nX + layout.m_nCellWidth - HIDPI_ScaleX(16);
                    EXPECT_LE(textEnd, limit) << "dpi " << dpi << (icons ? ", icons, " : ", no icons, ")
                                              << (sub ? "sub-menu " : "") << '"' << std::string(widest, widest + wcslen(widest)) << '"';
                    EXPECT_LE(cell.m_nX + layout.m_nCellWidth, layout.m_nMenuWidth - HIDPI_ScaleX(1));
                }
            }
        }
    }
    g_HIDPI_LogPixelsX = savedX;
    g_HIDPI_LogPixelsY = savedY;
}

TEST(PopupMenu, OverlongCaptionsAreCut)
{
    std::wstring huge(5000, L'W');
    CPopupMenu menu;
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, CZavString(huge.c_str()), 1, nullptr, nullptr, false));
    menu.m_title = CZavString(huge.c_str());
    CPopupMenuLayout layout;
    layout.Build(menu);
    // The cut to 255 characters is made by Build, for cells and title alike; Arrange has not been
    // called yet.
    EXPECT_EQ(255, layout.m_cells[0].m_sText.GetLength());
    EXPECT_EQ(255, layout.m_title.m_sText.GetLength());
}

TEST(PopupMenu, SubMenuOpensOnTheSideWithMoreRoom)
{
    CPopupMenu sub = Commands(2, 200);
    CPopupMenu menu;
    menu.AddItem(CPopupMenuItem(-1, CZavString(L"More"), 50, sub));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, CZavString(L"Other"), 51, nullptr, nullptr, false));
    RECT bounds = {0, 0, 240, 320};
    struct TCase
    {
        const char* name;
        POINT anchor;
        int placement;
        bool toTheRight;
    };
    // With placement 2 the menu's top right corner is at the anchor, so the second menu touches
    // the right edge and the room is on its left.
    const TCase cases[] = {{"menu at the left edge", {0, 10}, 0, true}, {"menu at the right edge", {240, 10}, 2, false}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        RECT parent = {}, child = {};
        Show(menu, bounds, c.anchor, c.placement, [&](HWND top) {
            GetWindowRect(top, &parent);
            Key(VK_RETURN);
            Sleep(200);
            HWND inner = WaitForWindow(MainThread(), kMenuClass);
            // If only the parent is found, child stays empty and the assertion after Show stops
            // the test before it compares positions.
            if (inner != top)
                GetWindowRect(inner, &child);
            // Left closes the sub-menu only. Down and Return then choose the parent's second item,
            // which ends the modal loop so that Show can return.
            Key(VK_LEFT);
            Sleep(100);
            Key(VK_DOWN);
            Key(VK_RETURN);
        });
        ASSERT_GT(child.right, child.left);
        // The sub-menu overlaps its parent by one scaled pixel, whichever side it opens on.
        // Unscaled, a parent ending at 90 gets a sub-menu that starts at 89.
        if (c.toTheRight)
            EXPECT_EQ(parent.right - HIDPI_ScaleX(1), child.left);
        else
            EXPECT_EQ(parent.left + HIDPI_ScaleX(1), child.right);
        EXPECT_EQ(parent.top + HIDPI_ScaleY(1), child.top);
    }
}

TEST(PopupMenu, PaintsWithTheSkinsMenuColours)
{
    CPopupMenu menu = Commands(3);
    menu.m_items[1].m_bChecked = true;
    COLORREF border = 0, selected = 0, checked = 0;
    CPopupMenuLayout layout;
    layout.Build(menu);
    layout.Arrange(BoundsForRows(8), At(20, 20), 0);
    Show(menu, BoundsForRows(8), At(20, 20), 0, [&](HWND top) {
        // The pixels are read from the live window, so it must have been painted first. With the
        // 450 ms below, this also carries the Escape past the guard.
        Sleep(150);
        HDC dc = GetDC(top);
        RECT rc;
        GetClientRect(top, &rc);
        border = GetPixel(dc, 0, rc.bottom / 2);
        // Inside a cell, above its vertically centred text: the selected cell 0 and the
        // checked cell 1.
        selected = GetPixel(dc, layout.m_cells[0].m_nX + layout.m_nCellWidth / 2, layout.m_cells[0].m_nY + 3);
        checked = GetPixel(dc, layout.m_cells[1].m_nX + layout.m_nCellWidth / 2, layout.m_cells[1].m_nY + 3);
        ReleaseDC(top, dc);
        Sleep(450);
        Key(VK_ESCAPE);
    });
    EXPECT_EQ(GetSkinColor(22), border);
    EXPECT_EQ(GetSkinColor(29), selected);
    EXPECT_EQ(GetSkinColor(30), checked);
}

TEST(PopupMenu, FullScreenMenuHidesTheTaskBarWhileActive)
{
    const DWORD hidden = SHFS_HIDETASKBAR | SHFS_HIDESTARTICON;
    const bool flags[] = {true, false};
    for (bool fullScreen : flags)
    {
        // Each round starts from a visible task bar, so a state left by an earlier test or round
        // cannot pass for the menu's doing.
        SHFullScreen(GetDesktopWindow(), SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON);
        DWORD whileOpen = 0;
        Show(Commands(2), BoundsForRows(8), At(0, 0), 0, [&](HWND) {
            Sleep(100);
            whileOpen = ZavShellGetFullScreenState();
            // Return is not held back by the guard time, so it closes the menu at once by choosing
            // the first cell.
            Key(VK_RETURN);
        }, nullptr, false, fullScreen);
        DWORD afterwards = ZavShellGetFullScreenState();
        SCOPED_TRACE(fullScreen ? "full screen" : "not full screen");
        // Both bits must be set for a full-screen menu and neither for an ordinary one; other bits
        // of the state are masked out.
        EXPECT_EQ(fullScreen ? hidden : 0u, whileOpen & hidden);
        EXPECT_EQ(0u, afterwards & hidden);
    }
}
