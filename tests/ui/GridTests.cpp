// Image grids on real windows: layouts, hit tests, keys, observers, scrolling into view.
#include <gtest/gtest.h>
#include <map>
#include <vector>
#include "HIDPI.h"
#include "UiTestUtil.h"
#include "ZavWMUI_FloatListImageCtrl.h"
#include "ZavWMUI_ListImageCtrl.h"

using namespace UiTest;

namespace
{
// A window rectangle whose client area (inside the 1-pixel border) has this size.
RECT ForClient(int width, int height)
{
    // A client width of 60 gives a rectangle from 4 to 66: 62 pixels, of which the left and right
    // border take one each.
    RECT rc = {4, 4, 4 + width + 2, 4 + height + 2};
    return rc;
}

// Indexes in the order the calls arrive. The helpers compare whole vectors, so a repeated call
// fails a test just as a missing one does.
struct Events
{
    std::vector<int> chosen, selected;
};

// The grid receives a pointer to this object, so tests declare the observer before the grid:
// locals are destroyed in reverse order and the grid goes first.
class CFixedObserver : public UI::CZavWMUI_ListImageCtrl::MLICtrlObserver
{
public:
    void OnImageChosen(UI::CZavWMUI_ListImageCtrl* /*c*/, int index) override { events.chosen.push_back(index); }
    void OnImageSelected(UI::CZavWMUI_ListImageCtrl* /*c*/, int index) override { events.selected.push_back(index); }
    Events events;
};

// Records what the base class asks for and exposes its column and row counts. The recorded
// rectangles are the grid's own answer to where an image lies, so tests compare them with
// positions worked out by hand.
class CFixedGrid : public UI::CZavWMUI_ListImageCtrl
{
public:
    CFixedGrid(MLICtrlObserver* o, int count, int w, int h, int hg, int vg) : CZavWMUI_ListImageCtrl(o, count, w, h, hg, vg) {}
    void LayoutItem(int index, const RECT& cell) override
    {
        // A later layout overwrites the rectangle for the same index. The size of the map
        // therefore counts distinct images, while the counter below counts calls and reveals a
        // repeated layout.
        cells[index] = cell;
        ++layouts;
    }
    void RedrawImage(int index, const RECT& /*cell*/, HDC /*dc*/) override { drawn.push_back(index); }
    int Columns() const { return m_nColumns; }
    int Rows() const { return m_nRows; }
    std::map<int, RECT> cells;
    std::vector<int> drawn;
    int layouts = 0;
};

// Posts the key instead of sending it, so it passes through the message loop like real input. Pump
// returns once the queue is empty, so the caller can check the result straight away.
void Key(HWND hwnd, int vk)
{
    PostMessageW(hwnd, WM_KEYDOWN, vk, 1);
    // For a key-up message the two top bits say that the key was down before and is now being
    // released; the low word is the repeat count, 1.
    PostMessageW(hwnd, WM_KEYUP, vk, 0xC0000001);
    Pump();
}
} // namespace

struct FixedLayoutCase
{
    int count, width, height, hgap, vgap, clientWidth, clientHeight;
    int columns, rows, scrollMax;  // scrollMax 0: no bar
};

TEST(ListImageCtrl, LayoutTable)
{
    // The bar's width differs between systems, so the case with a scroll bar computes its expected
    // values from it.
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // Columns are (client width - 2 + gap) / (image width + gap), at least 1. For 60 pixels that
    // is 59 / 17 = 3, so 10 images take 4 rows, 68 pixels, which fit in 100 but not in 40. If the
    // bar is 17 wide, the second case leaves 42 / 17 = 2 columns, hence 5 rows and a range of 5 *
    // 17 - 1 = 84.
    const FixedLayoutCase cases[] = {
        {10, 16, 16, 1, 1, 60, 100, 3, 4, 0},
        {10, 16, 16, 1, 1, 60, 40, (58 - bar + 1) / 17, (10 + (58 - bar + 1) / 17 - 1) / ((58 - bar + 1) / 17),
         ((10 + (58 - bar + 1) / 17 - 1) / ((58 - bar + 1) / 17)) * 17 - 1},
        {5, 40, 20, 2, 2, 20, 200, 1, 5, 0},  // narrower than one cell: still one column
        {7, 10, 10, 0, 0, 72, 20, 7, 1, 0},
        {0, 16, 16, 1, 1, 60, 60, 3, 0, 0},
    };
    // Tall enough for the tallest grid here: 200 client pixels plus the border, starting at 4, end
    // at 206.
    Host host(600, 400, 200, 240);
    for (const FixedLayoutCase& c : cases)
    {
        CFixedGrid grid(nullptr, c.count, c.width, c.height, c.hgap, c.vgap);
        // Create lays the images out, so the checks below read a finished layout. A failure has to
        // stop the test because they would compare values that were not computed.
        ASSERT_EQ(1, grid.Create(Instance(), host.hwnd(), WS_VISIBLE, ForClient(c.clientWidth, c.clientHeight)));
        SCOPED_TRACE(testing::Message() << c.count << " images in " << c.clientWidth << "x" << c.clientHeight);
        EXPECT_EQ(c.columns, grid.Columns());
        EXPECT_EQ(c.rows, grid.Rows());
        EXPECT_EQ(c.scrollMax, grid.GetScrollMaxRange());
        // Images below the visible part are laid out too: the client 40 pixels high still has to
        // report 10 cells.
        EXPECT_EQ(c.count, static_cast<int>(grid.cells.size()));
        // Step and page are checked just for the case that has a bar. One step is a row with its
        // gap, 16 + 1 = 17 pixels, and a page is the client height.
        if (c.scrollMax)
        {
            EXPECT_EQ(c.height + c.vgap, grid.GetScrollTic());
            EXPECT_EQ(grid.GetClientHeight(), grid.GetScrollPage());
        }
        // Cell i: column and row from the index, 1 pixel in from the client's edge.
        for (const auto& [i, cell] : grid.cells)
        {
            // With 3 columns, image 7 is in row 2, column 1, so its left is 17 + 1 = 18 and its
            // top 2 * 17 + 1 = 35. This holds because nothing has scrolled yet.
            int row = i / c.columns, column = i % c.columns;
            EXPECT_EQ(column * (c.width + c.hgap) + 1, cell.left) << i;
            EXPECT_EQ(row * (c.height + c.vgap) + 1, cell.top) << i;
            EXPECT_EQ(c.width, cell.right - cell.left) << i;
            EXPECT_EQ(c.height, cell.bottom - cell.top) << i;
        }
    }
}

// The point is in client pixels of the grid; an expected -1 means that the tap hits no image and
// leaves no selection.
struct HitCase
{
    int x, y, expected;
};

// The expected index is also the one a wanted observer call must carry. A key that leaves the
// selection where it was expects no "selected" call.
struct KeyCase
{
    int start;  // -1: no selection
    int key;
    int expected;
    bool selectedCall, chosenCall;
};

namespace
{
// Taps each case's point: the selection it leaves and the one "chosen" call a hit makes.
template <class Grid, class Observer, size_t N>
void ExpectTaps(Grid& grid, Observer& observer, const HitCase (&cases)[N], bool noSelectedCalls)
{
    for (const HitCase& c : cases)
    {
        // Cleared before the tap, so calls from the previous case are not counted in this one.
        observer.events = Events();
        Tap(grid, c.x, c.y);
        EXPECT_EQ(c.expected, grid.GetSelectImage()) << c.x << "," << c.y;
        // A miss needs an empty list and a hit a list of exactly one index, so a tap reported
        // twice fails.
        EXPECT_EQ(c.expected < 0 ? std::vector<int>{} : std::vector<int>{c.expected}, observer.events.chosen)
            << c.x << "," << c.y;
        // The fixed grid's test asks for this check, the floating grid's test does not and leaves
        // its "selected" calls open.
        if (noSelectedCalls)
        {
            EXPECT_TRUE(observer.events.selected.empty());
        }
    }
}

// Presses each case's key from its start (a tap on the empty point clears the selection):
// the selection it leaves and the observer calls it makes.
template <class Grid, class Observer, size_t N>
void ExpectKeys(Grid& grid, Observer& observer, const KeyCase (&cases)[N], POINT empty)
{
    for (const KeyCase& c : cases)
    {
        // SetSelectImage cannot clear the selection, since an index outside the range becomes 0.
        // Only a tap that misses leads to -1.
        if (c.start < 0)
            Tap(grid, empty.x, empty.y);
        else
            grid.SetSelectImage(c.start);
        // A fatal failure here leaves just this helper, not the test. The callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(c.start, grid.GetSelectImage());
        // Cleared after the start is set, so calls made on the way there do not count as the
        // key's.
        observer.events = Events();
        Key(grid, c.key);
        SCOPED_TRACE(testing::Message() << "key " << c.key << " from " << c.start);
        EXPECT_EQ(c.expected, grid.GetSelectImage());
        EXPECT_EQ(c.selectedCall ? std::vector<int>{c.expected} : std::vector<int>{}, observer.events.selected);
        EXPECT_EQ(c.chosenCall ? std::vector<int>{c.expected} : std::vector<int>{}, observer.events.chosen);
    }
}
} // namespace

TEST(ListImageCtrl, StylusHitTestTable)
{
    Host host(600, 400, 200, 200);
    CFixedObserver observer;
    // Laid out as 3 columns and 4 rows, with a new cell every 17 pixels from pixel 1 on.
    CFixedGrid grid(&observer, 10, 16, 16, 1, 1);
    ASSERT_EQ(1, grid.Create(Instance(), host.hwnd(), WS_VISIBLE, ForClient(60, 100)));
    // For example (49, 30): column 2 starts at 35 and row 1 at 18, which gives image 1 * 3 + 2 =
    // 5.
    const HitCase cases[] = {
        {1, 1, 0},    {16, 16, 0},  {17, 17, 0},  // the cell's own right and bottom edges
        {18, 1, 1},   {35, 1, 2},   {49, 30, 5},  {1, 52, 9},
        {0, 5, -1},   {5, 0, -1},   {50, 5, -1},  // left, top and right of the grid
        {18, 52, -1},                           // row 3 holds only image 9
        {1, 69, -1},                            // below the last row
    };
    ExpectTaps(grid, observer, cases, true);
}

TEST(ListImageCtrl, KeysMoveTheHighlight)
{
    Host host(600, 400, 200, 200);
    CFixedObserver observer;
    CFixedGrid grid(&observer, 10, 16, 16, 1, 1);
    ASSERT_EQ(1, grid.Create(Instance(), host.hwnd(), WS_VISIBLE, ForClient(60, 100)));
    // Up and down move by the 3 columns and stop at the first and last image: 1 - 3 becomes 0 and
    // 8 + 3 becomes 9. Without a selection, right picks image 0 while the other keys do nothing.
    // Return reports the current image as chosen and does not move.
    const KeyCase cases[] = {
        {1, VK_UP, 0, true, false},      {4, VK_UP, 1, true, false},      {0, VK_UP, 0, false, false},
        {8, VK_DOWN, 9, true, false},    {9, VK_DOWN, 9, false, false},   {4, VK_DOWN, 7, true, false},
        {6, VK_DOWN, 9, true, false},    {-1, VK_RIGHT, 0, true, false},  {9, VK_RIGHT, 9, false, false},
        {3, VK_RIGHT, 4, true, false},   {0, VK_LEFT, 0, false, false},   {5, VK_LEFT, 4, true, false},
        {-1, VK_LEFT, -1, false, false}, {-1, VK_UP, -1, false, false},   {-1, VK_DOWN, -1, false, false},
        {5, VK_RETURN, 5, false, true},  {-1, VK_RETURN, -1, false, false},
    };
    // The point (0, 0) lies in the 1-pixel margin before the first cell, so a tap there hits
    // nothing.
    ASSERT_NO_FATAL_FAILURE(ExpectKeys(grid, observer, cases, POINT{0, 0}));
}

namespace
{
// Cells filled red on white, to see the highlight around them.
class CPaintedGrid : public CFixedGrid
{
public:
    CPaintedGrid(int count, int w, int h, int gap) : CFixedGrid(nullptr, count, w, h, gap, gap) {}
    void RedrawImage(int /*index*/, const RECT& cell, HDC dc) override
    {
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &cell, red);
        DeleteObject(red);
    }
    // A plain white background gives the pixels beyond the highlight a known colour. Stock brushes
    // need no deleting.
    HBRUSH GetBkBrush() override { return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)); }
};
} // namespace

TEST(ListImageCtrl, HighlightWidthFollowsTheResolution)
{
    const struct
    {
        // One pixel at 96 dpi, scaled and rounded to the nearest: 144 dpi gives 1.5 and so 2.
        int dpi, width;
    } cases[] = {{96, 1}, {144, 2}, {192, 2}, {288, 3}};
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    for (const auto& c : cases)
    {
        int oldX = g_HIDPI_LogPixelsX, oldY = g_HIDPI_LogPixelsY;
        // Set before the host and the grid exist, so whatever they size from the resolution uses
        // this case's value.
        g_HIDPI_LogPixelsX = g_HIDPI_LogPixelsY = c.dpi;
        Host host(600, 400, 200, 200);
        // Three rows of three: the middle cell has room for the highlight on every side.
        CPaintedGrid grid(9, 20, 20, 10);
        ASSERT_EQ(1, grid.Create(Instance(), host.hwnd(), WS_VISIBLE, ForClient(100, 100)));
        grid.SetSelectImage(4);
        // Paints before it returns; without that GetPixel could read the state before the
        // selection.
        RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        // The columns are (98 + 10) / 30 = 3, which puts image 4 in the middle, from 31 to 51 both
        // ways.
        ASSERT_EQ(3, grid.Columns());
        ASSERT_EQ(1u, grid.cells.count(4));
        RECT cell = grid.cells[4];
        int y = (cell.top + cell.bottom) / 2, x = (cell.left + cell.right) / 2;
        HDC dc = GetDC(grid);
        // Runs one pixel past the highlight and expects white there, so one that is too wide fails
        // as well. Right and bottom are exclusive: the last pixel of the cell is at right - 1,
        // hence the extra -1 on those sides.
        for (int k = 1; k <= c.width + 1; ++k)
        {
            COLORREF expected = k <= c.width ? highlight : RGB(255, 255, 255);
            EXPECT_EQ(expected, GetPixel(dc, cell.left - k, y)) << c.dpi << " dpi, left " << k;
            EXPECT_EQ(expected, GetPixel(dc, cell.right - 1 + k, y)) << c.dpi << " dpi, right " << k;
            EXPECT_EQ(expected, GetPixel(dc, x, cell.top - k)) << c.dpi << " dpi, top " << k;
            EXPECT_EQ(expected, GetPixel(dc, x, cell.bottom - 1 + k)) << c.dpi << " dpi, bottom " << k;
        }
        // The leftmost pixel of the cell is still red, so the highlight lies around the image and
        // takes nothing from it.
        EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc, cell.left, y)) << c.dpi << " dpi: the image covers its cell";
        ReleaseDC(grid, dc);
        g_HIDPI_LogPixelsX = oldX;
        g_HIDPI_LogPixelsY = oldY;
    }
}

TEST(ListImageCtrl, ArrowKeysReachTheGridInsideADialogsKeyHandling)
{
    Host host(600, 400, 200, 200);
    CFixedObserver observer;
    CFixedGrid grid(&observer, 10, 16, 16, 1, 1);
    ASSERT_EQ(1, grid.Create(Instance(), host.hwnd(), WS_VISIBLE, ForClient(60, 100)));
    // Without this answer the dialog manager would use the arrow keys itself to move the focus
    // between controls.
    EXPECT_EQ(DLGC_WANTARROWS, SendMessageW(grid, WM_GETDLGCODE, 0, 0));
    grid.SetSelectImage(4);
    SetFocus(grid);
    // Built by hand and given directly to IsDialogMessageW, so the test does not depend on what is
    // in the queue.
    MSG msg = {grid, WM_KEYDOWN, VK_DOWN, 1};
    // The dialog manager hands the arrow to the control that wants it.
    IsDialogMessageW(host.hwnd(), &msg);
    // One row down with 3 columns: 4 + 3 = 7.
    EXPECT_EQ(7, grid.GetSelectImage());
}

TEST(ListImageCtrl, SelectionOutsideIsZeroAndScrollsIntoView)
{
    Host host(600, 400, 200, 200);
    CFixedObserver observer;
    // With 30 images in a client 40 pixels high, at most two full rows fit, so the last image
    // starts out of view.
    CFixedGrid grid(&observer, 30, 16, 16, 1, 1);
    ASSERT_EQ(1, grid.Create(Instance(), host.hwnd(), WS_VISIBLE, ForClient(60, 40)));
    // An index below the range or one past its end selects image 0, which is already in view, so
    // nothing scrolls and the observer hears no "selected" call.
    EXPECT_EQ(0, grid.SetSelectImage(-5));
    EXPECT_EQ(0, grid.SetSelectImage(30));
    EXPECT_EQ(0, grid.GetScrollPos());
    EXPECT_TRUE(observer.events.selected.empty());

    int layoutsBefore = grid.layouts;
    EXPECT_EQ(29, grid.SetSelectImage(29));
    EXPECT_GT(grid.GetScrollPos(), 0);
    // Cells are recorded in client coordinates after scrolling, so these two bounds mean that the
    // whole cell is visible.
    const RECT& last = grid.cells[29];
    EXPECT_GE(last.top, 0);
    EXPECT_LE(last.bottom, grid.GetClientHeight());
    EXPECT_GT(grid.layouts, layoutsBefore);  // scrolling lays the cells out again

    // Back to the first image: scrolled to the top again.
    grid.SetSelectImage(0);
    EXPECT_EQ(0, grid.GetScrollPos());
    // Back at the margin of 1 pixel, as in a grid that has not scrolled.
    EXPECT_EQ(1, grid.cells[0].top);

    // Only the rows in view are drawn.
    grid.drawn.clear();
    RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_FALSE(grid.drawn.empty());
    EXPECT_EQ(0, grid.drawn.front());
    // The list keeps the drawing order: it begins with image 0 and its final entry comes before
    // the last image.
    EXPECT_LT(grid.drawn.back(), 29);
}

TEST(ListImageCtrl, MovingAloneDoesNotLayOutAgain)
{
    Host host(600, 400, 200, 200);
    CFixedGrid grid(nullptr, 10, 16, 16, 1, 1);
    ASSERT_EQ(1, grid.Create(Instance(), host.hwnd(), WS_VISIBLE, ForClient(60, 100)));
    int layouts = grid.layouts;
    // 62 x 102 is the window size the grid already has, 60 x 100 plus the border, so just its
    // position changes.
    MoveWindow(grid, 20, 30, 62, 102, TRUE);
    grid.Move(25, 35);
    EXPECT_EQ(layouts, grid.layouts);
    // The size includes the border: a client 98 wide gives (96 + 1) / 17 = 5 columns.
    grid.Resize(100, 102);
    EXPECT_GT(grid.layouts, layouts);
    EXPECT_EQ(5, grid.Columns());
}

namespace
{
// Same recording as for the fixed grid, but the calls carry another control type. That is why the
// tap and key helpers are templates.
class CFloatObserver : public UI::CZavWMUI_FloatListImageCtrl::MFLICtrlObserver
{
public:
    void OnImageChosen(UI::CZavWMUI_FloatListImageCtrl* /*c*/, int index) override { events.chosen.push_back(index); }
    void OnImageSelected(UI::CZavWMUI_FloatListImageCtrl* /*c*/, int index) override { events.selected.push_back(index); }
    Events events;
};

// Takes no image count or size: the images come one by one through AddItem, each with its own
// size, and the recorded cells follow.
class CFloatGrid : public UI::CZavWMUI_FloatListImageCtrl
{
public:
    CFloatGrid(MFLICtrlObserver* o, int hg, int vg) : CZavWMUI_FloatListImageCtrl(o, hg, vg) {}
    void LayoutItem(int index, const RECT& cell) override
    {
        cells[index] = cell;
        ++layouts;
    }
    std::map<int, RECT> cells;
    int layouts = 0;
};
} // namespace

TEST(FloatListImageCtrl, RowsShareTheTallestCellsBottom)
{
    Host host(600, 400, 200, 200);
    CFloatGrid grid(nullptr, 1, 1);
    ASSERT_EQ(1, grid.Create(Instance(), host.hwnd(), WS_VISIBLE, ForClient(70, 150)));
    // The first cell starts at 2, the margin of 1 plus the gap of 1. The next ones start at 23 and
    // 44, and the row ends at 64. All three reach down to 2 + 30 = 32, the bottom of the tallest.
    grid.AddItem(20, 10);
    grid.AddItem(20, 30);
    grid.AddItem(20, 10);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(2, grid.cells[i].top) << i;
        EXPECT_EQ(32, grid.cells[i].bottom) << i;
        EXPECT_EQ(20, grid.cells[i].right - grid.cells[i].left) << i;
    }
    EXPECT_EQ(2, grid.cells[0].left);
    EXPECT_EQ(23, grid.cells[1].left);
    EXPECT_EQ(44, grid.cells[2].left);
    // A fourth cell would run from 65 to 85, past the client width of 70, so it starts a new row
    // at 32 + 1 = 33.
    grid.AddItem(20, 10);
    EXPECT_EQ(33, grid.cells[3].top);
    EXPECT_EQ(2, grid.cells[3].left);
    EXPECT_EQ(43, grid.cells[3].bottom);
    // The last bottom, 43, plus the gap. Unlike the fixed grid, this one reports its content
    // height even when everything fits.
    EXPECT_EQ(44, grid.GetScrollMaxRange());

    // Narrowed to one cell a row: each image keeps its own height, not its old row's.
    grid.Resize(30, 152);
    // A client 28 wide has no room for a second cell, which would end at 43. The tops become 2,
    // 13, 44 and 55.
    int top = 2;
    const int heights[] = {10, 30, 10, 10};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(top, grid.cells[i].top) << i;
        EXPECT_EQ(heights[i], grid.cells[i].bottom - grid.cells[i].top) << i;
        top = grid.cells[i].bottom + 1;
    }
    EXPECT_EQ(grid.cells[3].bottom + 1, grid.GetScrollMaxRange());
}

TEST(FloatListImageCtrl, StylusHitsTheCellToTheRightOfTheGap)
{
    Host host(600, 400, 200, 200);
    CFloatObserver observer;
    CFloatGrid grid(&observer, 3, 2);
    ASSERT_EQ(1, grid.Create(Instance(), host.hwnd(), WS_VISIBLE, ForClient(100, 100)));
    // Row 0: cells 0 (left 4, right 24) and 1 (left 27, right 47) and 2 (50..80); row 1: cell 3.
    grid.AddItem(20, 12);
    // The tallest image sets row 0 from 3 to 23. Row 1 follows after the gap of 2 and runs from 25
    // to 35.
    grid.AddItem(20, 20);
    grid.AddItem(30, 12);
    grid.AddItem(40, 10);
    ASSERT_EQ(27, grid.cells[1].left);
    ASSERT_EQ(grid.cells[3].left, 4);
    // A point belongs to the first row whose bottom is at or below it, and there to the first cell
    // whose right edge is at or beyond it. So (30, 24) is past 23 and falls to row 1, although
    // that row starts at 25.
    const HitCase cases[] = {
        {24, 5, 0},   // on the right edge
        {26, 5, 1},   // 2 pixels right of cell 0: in the gap before cell 1
        {1, 1, 0},    // above the row and left of the first cell
        {81, 5, -1},  // right of the row's last cell
        {30, 23, 1},  // the row's bottom
        {30, 24, 3},  {44, 30, 3}, {45, 30, -1},
        {10, 60, -1},  // below every row
        {-1, 5, -1},  {100, 5, -1},
    };
    ExpectTaps(grid, observer, cases, false);
}

TEST(FloatListImageCtrl, KeysFollowTheRows)
{
    Host host(600, 400, 200, 200);
    CFloatObserver observer;
    CFloatGrid grid(&observer, 1, 1);
    ASSERT_EQ(1, grid.Create(Instance(), host.hwnd(), WS_VISIBLE, ForClient(70, 150)));
    // Rows: {0 (2..22), 1 (23..53), 2 (54..64)}, {3 (2..22), 4 (23..53)}, {5 (2..42)}.
    const int widths[] = {20, 30, 10, 20, 30, 40};
    for (int w : widths)
        grid.AddItem(w, 10);
    // Up and down go by position, not by a fixed step: from cell 2 at left 54, down finds cell 4
    // at 23, the last one starting no further right. Left and right go by index and cross rows, as
    // from 3 to 2.
    const KeyCase cases[] = {
        {1, VK_DOWN, 4, true, false},    // the last cell of the next row at or left of left edge 23
        {0, VK_DOWN, 3, true, false},
        {2, VK_DOWN, 4, true, false},
        {3, VK_DOWN, 5, true, false},
        {5, VK_DOWN, 5, false, false},   // the last row: its last cell
        {4, VK_UP, 1, true, false},
        {3, VK_UP, 0, true, false},
        {1, VK_UP, 0, true, false},      // the first row: cell 0
        {5, VK_UP, 3, true, false},
        {5, VK_RIGHT, 5, false, false},  {-1, VK_RIGHT, 0, true, false},
        {3, VK_LEFT, 2, true, false},    {3, VK_RETURN, 3, false, true},
        {-1, VK_UP, -1, false, false},
    };
    // The last client pixel is right of and below the cells, which end at 64 and 34, so the tap
    // clears the selection.
    ASSERT_NO_FATAL_FAILURE(ExpectKeys(grid, observer, cases, POINT{69, 149}));
    // The same rule as in the fixed grid: below the range or one past the last index selects 0.
    EXPECT_EQ(0, grid.SetSelectImage(-5));
    EXPECT_EQ(0, grid.SetSelectImage(6));
}
