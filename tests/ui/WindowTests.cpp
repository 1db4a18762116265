// Window framework on real windows: binding, dispatch, the frame, z-order, scrolling, painting.
#include <gtest/gtest.h>
#include <vector>
#include "UiTestUtil.h"
#include "ZavWMUI_Wnd.h"

using namespace UiTest;

namespace
{
// Records what reaches the virtual operations.
class CRecordingWnd : public UI::CZavWMUI_ScrollWnd
{
public:
    // The base runs first and m_hWnd is copied after it, so createdWith shows that the object
    // already held its handle when the creation hook ran. The counter catches a hook that runs
    // twice for one window.
    void OnCreate() override
    {
        CZavWMUI_ScrollWnd::OnCreate();
        createdWith = m_hWnd;
        ++creates;
    }
    void OnLButtonDown(int keys, POINT point) override
    {
        clicks.push_back(point);
        clickKeys = keys;
    }
    // Answers a single private message itself and passes the rest to the base, so a test can tell
    // a derived answer (1234) from the base's default and see that it travels back through
    // SendMessage.
    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER + 7)
            return 1234;
        return CZavWMUI_ScrollWnd::OnMessage(message, wParam, lParam);
    }
    // Only counts: the tests compare the counter before and after an action, so its absolute
    // value, which creation may already have changed, does not matter.
    void OnScroll() override { ++scrolls; }
    void OnCommand(int code, int id, HWND control) override
    {
        commandCode = code;
        commandId = id;
        commandControl = control;
    }
    void OnKeyDown(int key) override { keys.push_back(key); }

    HWND createdWith = nullptr;
    int creates = 0;
    int scrolls = 0;
    // Starts at -1, which is no real key mask, so a later MK_LBUTTON can only come from the
    // handler. The command code and id start at -1 for the same reason.
    int clickKeys = -1;
    std::vector<POINT> clicks;
    std::vector<int> keys;
    int commandCode = -1, commandId = -1;
    HWND commandControl = nullptr;
};

// Takes a width and height where RECT stores edges: Rect(10, 20, 120, 80) gives {10, 20, 130,
// 100}.
RECT Rect(int x, int y, int w, int h)
{
    RECT rc = {x, y, x + w, y + h};
    return rc;
}
} // namespace

TEST(Window, ChildIsBoundCreatedAndDispatched)
{
    Host host(600, 420, 200, 160);
    CRecordingWnd wnd;
    ASSERT_EQ(1, wnd.Create(Instance(), host.hwnd(), WS_VISIBLE, Rect(10, 20, 120, 80)));
    HWND hwnd = wnd;
    ASSERT_NE(nullptr, hwnd);
    wchar_t name[32] = {};
    GetClassNameW(hwnd, name, 32);
    EXPECT_STREQ(L"ZAVWNDCLASS", name);
    // Compares raw addresses, so it needs the pointer kept in the window's user data to equal the
    // address of the complete object, not of a part at another offset.
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(&wnd), GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    EXPECT_EQ(1, wnd.creates);
    EXPECT_EQ(hwnd, wnd.createdWith);
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(host.hwnd(), wnd.Parent());

    // Unmapped messages end in OnMessage: the base answers 0, a derived one its own value.
    EXPECT_EQ(0, SendMessageW(hwnd, WM_USER + 8, 0, 0));
    EXPECT_EQ(1234, SendMessageW(hwnd, WM_USER + 7, 0, 0));
    EXPECT_EQ(1, SendMessageW(hwnd, WM_ERASEBKGND, 0, 0));

    // The command splits into code (high word) and id (low word); points are signed.
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(77, 3), reinterpret_cast<LPARAM>(host.hwnd()));
    // MAKEWPARAM(77, 3) is 0x3004D: 77 in the low word and 3 in the high word. A swapped split
    // would give code 77 and id 3.
    EXPECT_EQ(3, wnd.commandCode);
    EXPECT_EQ(77, wnd.commandId);
    EXPECT_EQ(host.hwnd(), wnd.commandControl);
    // -3 travels as the 16-bit value 0xFFFD. Read as unsigned it would arrive as 65533, so the
    // split has to extend the sign.
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-3, 7));
    ASSERT_EQ(1u, wnd.clicks.size());
    EXPECT_EQ(-3, wnd.clicks[0].x);
    EXPECT_EQ(7, wnd.clicks[0].y);
    EXPECT_EQ(MK_LBUTTON, wnd.clickKeys);
    // Posted, not sent, so it waits in the thread's queue and the handler has not run until Pump
    // dispatches it.
    PostMessageW(hwnd, WM_KEYDOWN, VK_DOWN, 0);
    Pump();
    ASSERT_EQ(1u, wnd.keys.size());
    EXPECT_EQ(VK_DOWN, wnd.keys[0]);
}

namespace
{
// Handlers that read their record, as real ones do.
class CRecordReadingWnd : public UI::CZavWMUI_Wnd
{
public:
    // Reads the header with no null test on purpose: a WM_NOTIFY without its record that got this
    // far would fault, not just miss an expectation. The two handlers below that add CtlType work
    // the same way.
    void OnNotify(HWND from, int id, int code, NMHDR* header) override
    {
        // Keeps the code twice, as the argument and as read from the header, so a test can see
        // that both agree.
        notified.push_back({from, id, code, static_cast<int>(header->code)});
    }
    void OnDrawItem(int /*id*/, DRAWITEMSTRUCT* item) override { records += item->CtlType; }
    void OnMeasureItem(int /*id*/, MEASUREITEMSTRUCT* item) override { records += item->CtlType; }
    // The sum itself is of no interest, only that the record is read; this adds 0 or 1 depending
    // on the lowest flag bit.
    void OnWindowPosChanged(WINDOWPOS* pos) override { records += pos->flags & 1; }

    struct Notified
    {
        HWND from;
        int id, code, headerCode;
    };
    std::vector<Notified> notified;
    int records = 0;
};
} // namespace

TEST(Window, MessagesWithoutTheirRecordAreDropped)
{
    Host host(600, 420, 200, 160);
    CRecordReadingWnd wnd;
    ASSERT_EQ(1, wnd.Create(Instance(), host.hwnd(), WS_VISIBLE, Rect(10, 20, 80, 60)));
    HWND hwnd = wnd;
    Pump();
    wnd.records = 0; // the creation's own position changes
    // Each of these carries a pointer in lParam, and the loop sends 0 there with a non-zero
    // wParam. WM_NCCREATE is among them because its record can carry the object to bind, so a
    // second one without a record must not overwrite the user data that leads to wnd.
    const UINT messages[] = {WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM, WM_WINDOWPOSCHANGED, WM_NCCREATE};
    for (UINT message : messages)
    {
        EXPECT_EQ(0, SendMessageW(hwnd, message, 5, 0)) << message;
        EXPECT_TRUE(IsWindow(hwnd)) << message;
        EXPECT_EQ(reinterpret_cast<LONG_PTR>(&wnd), GetWindowLongPtrW(hwnd, GWLP_USERDATA)) << message << ": still bound";
    }
    EXPECT_TRUE(wnd.notified.empty());
    EXPECT_EQ(0, wnd.records);

    // A notify with its header still arrives whole.
    NMHDR header = {host.hwnd(), 42, static_cast<UINT>(-12)};
    // NMHDR keeps its code unsigned, so -12 is stored as 4294967284 and has to come back as -12
    // both in the argument and in the cast of header->code.
    EXPECT_EQ(0, SendMessageW(hwnd, WM_NOTIFY, 42, reinterpret_cast<LPARAM>(&header)));
    ASSERT_EQ(1u, wnd.notified.size());
    EXPECT_EQ(host.hwnd(), wnd.notified[0].from);
    EXPECT_EQ(42, wnd.notified[0].id);
    EXPECT_EQ(-12, wnd.notified[0].code);
    EXPECT_EQ(-12, wnd.notified[0].headerCode);
}

TEST(Window, RealClickReachesItsPointThroughHitTesting)
{
    Host host(620, 440, 200, 160);
    CRecordingWnd wnd;
    ASSERT_EQ(1, wnd.Create(Instance(), host.hwnd(), WS_VISIBLE, Rect(10, 20, 120, 80)));
    POINT screen = {25, 30};
    // Converts the point in place, because the hit test and the injected click both take screen
    // coordinates. The handler must end up with the client point (25, 30) again.
    ClientToScreen(wnd, &screen);
    // The desktop's default procedure answers the hit test: inside the client, on the frame.
    EXPECT_EQ(HTCLIENT, SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)));
    RECT wr;
    GetWindowRect(wnd, &wr);
    // The leftmost column of the window is its border; 40 pixels down is halfway along the
    // 80-pixel side, well away from the corners.
    EXPECT_EQ(HTBORDER, SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(wr.left, wr.top + 40)));

    ClickScreen(screen);
    // Injected input arrives some time after the call, so the test pumps until the click is
    // recorded or the default time runs out. The assertion also guards the access to clicks[0].
    ASSERT_TRUE(PumpUntil([&] { return !wnd.clicks.empty(); }));
    EXPECT_EQ(25, wnd.clicks[0].x);
    EXPECT_EQ(30, wnd.clicks[0].y);
}

TEST(Window, DestructionClearsHandleAndDeletionDestroysWindow)
{
    Host host(600, 420, 200, 160);
    auto* wnd = new CRecordingWnd;
    ASSERT_EQ(1, wnd->Create(Instance(), host.hwnd(), WS_VISIBLE, Rect(0, 0, 50, 50)));
    // The handle is copied first, because the object can't be asked for it once it is deleted.
    HWND hwnd = *wnd;
    delete wnd;
    EXPECT_FALSE(IsWindow(hwnd));

    CRecordingWnd other;
    ASSERT_EQ(1, other.Create(Instance(), host.hwnd(), WS_VISIBLE, Rect(0, 0, 50, 50)));
    // Here the window goes first and the object lives on. Its handle must read null afterwards, so
    // the later destructor doesn't work with the handle of a dead window.
    DestroyWindow(other);
    EXPECT_EQ(nullptr, static_cast<HWND>(other));
}

TEST(Window, ShowRaisesHideKeepsOrder)
{
    Host host(600, 420, 200, 160);
    CRecordingWnd a, b, c;
    for (CRecordingWnd* w : {&a, &b, &c})
        ASSERT_EQ(1, w->Create(Instance(), host.hwnd(), WS_VISIBLE, Rect(0, 0, 50, 50)));
    // Lists the host's children from top to bottom: GW_CHILD gives the topmost child and
    // GW_HWNDNEXT the one below it, so index 0 is the top. Hidden children are listed too, which
    // lets the test compare the order after hiding.
    auto order = [&] {
        std::vector<HWND> v;
        for (HWND h = GetWindow(host.hwnd(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
            v.push_back(h);
        return v;
    };
    // Take the order as created: which end a new child joins does not matter here.
    std::vector<HWND> before = order();
    ASSERT_EQ(3u, before.size());
    HWND bottom = before[2];
    // Finds the object behind a handle by comparing it with each object's own HWND conversion.
    CRecordingWnd* bottomWnd = bottom == a ? &a : (bottom == b ? &b : &c);

    bottomWnd->Show(0);
    EXPECT_FALSE(bottomWnd->IsVisible());
    EXPECT_EQ(before, order());
    HWND middle = before[1];
    CRecordingWnd* middleWnd = middle == a ? &a : (middle == b ? &b : &c);
    middleWnd->Show(0);
    EXPECT_EQ(before, order());

    // Showing is the one step here that changes the order: the window listed last must now be
    // listed first.
    bottomWnd->Show(1);
    EXPECT_TRUE(bottomWnd->IsVisible());
    EXPECT_EQ(bottom, order()[0]);

    // Moving and sizing keep the order.
    std::vector<HWND> now = order();
    // middleWnd is still hidden at this point; its position and size can be changed and read back
    // all the same.
    middleWnd->MoveAndResize(5, 6, 30, 31);
    bottomWnd->Move(1, 2);
    EXPECT_EQ(now, order());
    RECT moved;
    GetWindowRect(*middleWnd, &moved);
    EXPECT_EQ(30, moved.right - moved.left);
    EXPECT_EQ(31, moved.bottom - moved.top);
    // The client area is inside the scroll window's 1-pixel border.
    EXPECT_EQ(28, middleWnd->GetClientWidth());
    EXPECT_EQ(29, middleWnd->GetClientHeight());
}

// One row of the table: range, page and start go to SetScrollInfo, code and thumb are packed into
// WM_VSCROLL, and expected is the position after clamping.
struct ScrollCase
{
    int min, max, page, start, code, thumb;
    int expected;
};

TEST(ScrollWnd, ScrollMessagesMoveByTicPageAndEnds)
{
    Host host(600, 420, 200, 160);
    CRecordingWnd wnd;
    ASSERT_EQ(1, wnd.Create(Instance(), host.hwnd(), WS_VISIBLE, Rect(0, 0, 100, 100)));
    EXPECT_EQ(10, wnd.GetScrollTic());
    EXPECT_EQ(0, wnd.GetScrollMaxRange());
    EXPECT_EQ(0, wnd.GetScrollPos());
    // The empty range hides the bar (the platform then clears WS_VSCROLL); a range shows it.
    LONG style = GetWindowLongW(wnd, GWL_STYLE);
    EXPECT_EQ(static_cast<LONG>(WS_BORDER | WS_TABSTOP), style & (WS_BORDER | WS_TABSTOP | WS_VSCROLL));
    wnd.SetScrollInfo(0, 500, 10, 0);
    EXPECT_TRUE(GetWindowLongW(wnd, GWL_STYLE) & WS_VSCROLL);

    // A line moves by the tic of 10 and a page by the page size, then the result is clamped. Line
    // up from 5 wants -5 and stops at 0; page down from 75 wants 95 and stops at 100 - 20 + 1 =
    // 81; page up from 50 gives 30. The last row lands exactly on a minimum that is not 0.
    const ScrollCase cases[] = {
        {0, 100, 0, 5, SB_LINEDOWN, 0, 15},
        {0, 100, 0, 5, SB_LINEUP, 0, 0},
        {0, 100, 20, 75, SB_PAGEDOWN, 0, 81},  // the largest position: max - page + 1
        {0, 100, 20, 50, SB_PAGEUP, 0, 30},
        {0, 100, 20, 50, SB_TOP, 0, 0},
        {0, 100, 20, 50, SB_BOTTOM, 0, 81},
        {0, 100, 20, 50, SB_THUMBPOSITION, 42, 42},
        {0, 100, 20, 50, SB_THUMBTRACK, 12, 12},
        {0, 100, 20, 50, SB_ENDSCROLL, 0, 50},
        {10, 60, 0, 20, SB_LINEUP, 0, 10},
    };
    for (const ScrollCase& c : cases)
    {
        wnd.SetScrollInfo(c.min, c.max, c.page, c.start);
        int before = wnd.scrolls;
        // The code goes in the low word and the thumb position in the high word. An lParam of 0
        // marks the window's own bar, not a scroll bar control.
        SendMessageW(wnd, WM_VSCROLL, MAKEWPARAM(c.code, c.thumb), 0);
        EXPECT_EQ(c.expected, wnd.GetScrollPos()) << "code " << c.code << " from " << c.start;
        // One call for each message, even for SB_ENDSCROLL, which leaves the position at 50.
        EXPECT_EQ(before + 1, wnd.scrolls);
    }
    int min = -1, max = -1;
    wnd.SetScrollInfo(3, 70, 9);
    wnd.GetScrollRange(&min, &max);
    EXPECT_EQ(3, min);
    EXPECT_EQ(70, max);
    EXPECT_EQ(9, wnd.GetScrollPage());
    int before = wnd.scrolls;
    // Clamped to 70 - 9 + 1 = 62. Setting the position from code does not call OnScroll; only
    // scroll messages do.
    wnd.SetScrollPos(500);
    EXPECT_EQ(62, wnd.GetScrollPos());
    EXPECT_EQ(before, wnd.scrolls);
}

TEST(ScrollWnd, ClickOnTheBarsArrowScrollsOneTic)
{
    Host host(640, 400, 200, 200);
    CRecordingWnd wnd;
    ASSERT_EQ(1, wnd.Create(Instance(), host.hwnd(), WS_VISIBLE, Rect(10, 10, 120, 150)));
    // Starting at 5 with a limit of 81 leaves room for a full tic, so a single step gives 15 and
    // no clamping can hide a wrong amount.
    wnd.SetScrollInfo(0, 100, 20, 5);
    Pump();
    RECT wr;
    GetWindowRect(wnd, &wr);
    // The bar's down arrow: bottom right inside the border.
    int arrow = GetSystemMetrics(SM_CYVSCROLL);
    // The 1 steps over the border and the halves reach the middle of the arrow: a 17-pixel arrow
    // is hit 8 pixels further in.
    POINT pt = {wr.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2, wr.bottom - 1 - arrow / 2};
    EXPECT_EQ(HTVSCROLL, SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)));
    ClickScreen(pt);
    ASSERT_TRUE(PumpUntil([&] { return wnd.GetScrollPos() != 5; }));
    EXPECT_EQ(15, wnd.GetScrollPos());
}

namespace
{
// A window painted with an 8 x 8 pattern whose every pixel differs.
class CPatternWnd : public UI::CZavWMUI_Wnd
{
public:
    // Borrows the brush: nothing in this class deletes it, so it must stay valid for as long as
    // the window paints, and its creator frees it.
    explicit CPatternWnd(HBRUSH brush) : m_hBrush(brush) {}
    HBRUSH GetBkBrush() override { return m_hBrush; }
    COLORREF GetTextColor() override { return RGB(1, 2, 3); }
    void Paint(HDC dc) override
    {
        // The :: is needed because the member GetTextColor() hides the platform function. This
        // reads what was already set in the DC before Paint was called, not what the class would
        // return.
        paintTextColor = ::GetTextColor(dc);
        paintBkMode = GetBkMode(dc);
        ++paints;
    }
    HBRUSH m_hBrush;
    COLORREF paintTextColor = 0;
    int paintBkMode = 0;
    int paints = 0;
};

// Red follows x, green follows y and blue mixes both, so a shift in either direction changes the
// colour. Pixel (2, 1) is RGB(65, 35, 51); the largest values at (7, 7), 215 and 189, still fit a
// byte.
COLORREF PatternColour(int x, int y)
{
    return RGB(x * 30 + 5, y * 30 + 5, (x * 8 + y) * 3);
}

HBRUSH MakePatternBrush()
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = 8;
    // A negative height makes the rows run top-down, so px[0] is the top left pixel; a positive
    // one would turn the pattern upside down.
    bi.bmiHeader.biHeight = -8;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    DWORD* px = static_cast<DWORD*>(bits);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            COLORREF c = PatternColour(x, y);
            // A 32-bit DIB pixel holds red in the higher byte, a COLORREF in the lowest, so the
            // channels are repacked: RGB(65, 35, 51) is written as 0x412333.
            px[y * 8 + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    HBRUSH brush = CreatePatternBrush(bmp);
    DeleteObject(bmp);
    return brush;
}

// Every pixel of the window's client area must be the pattern's pixel at its screen point.
int MisalignedPixels(HWND hwnd, int width, int height)
{
    HDC dc = GetDC(hwnd);
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    int bad = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            int sx = origin.x + x, sy = origin.y + y;
            // Masking with 7 gives the position within the 8-pixel pattern, also left of or above
            // the screen origin, where -3 & 7 is 5.
            if (GetPixel(dc, x, y) != PatternColour(sx & 7, sy & 7))
                ++bad;
        }
    ReleaseDC(hwnd, dc);
    return bad;
}
} // namespace

TEST(Painting, BackgroundBrushIsAlignedToTheScreenAcrossWindowsAndControls)
{
    HBRUSH brush = MakePatternBrush();
    // The odd offsets give each window its own phase. Horizontally the first starts at 603 + 3 =
    // 606 (phase 6), the second at 704 (phase 0) and the label at 613 (phase 5), so a brush
    // aligned to each window's own corner would fail.
    Host host(603, 421, 200, 160);
    CPatternWnd a(brush), b(brush);
    ASSERT_EQ(1, a.Create(Instance(), host.hwnd(), WS_VISIBLE | WS_CLIPCHILDREN, Rect(3, 5, 90, 70)));
    ASSERT_EQ(1, b.Create(Instance(), host.hwnd(), WS_VISIBLE, Rect(101, 13, 61, 45)));
    // A static control inside a: its colour request comes to a, which aligns its brush too.
    HWND label = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 7, 9, 37, 23, a, nullptr, Instance(), nullptr);
    ASSERT_NE(nullptr, label);
    // Paints the host and its children before returning, so the pixels read below are finished
    // ones.
    RedrawWindow(host.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();

    struct Row
    {
        const char* name;
        HWND hwnd;
        int width, height;
    } rows[] = {{"first window", a, 90, 70}, {"second window", b, 61, 45}, {"static control", label, 37, 23}};
    for (const Row& row : rows)
        EXPECT_EQ(0, MisalignedPixels(row.hwnd, row.width, row.height)) << row.name;

    EXPECT_GE(a.paints, 1);
    EXPECT_EQ(RGB(1, 2, 3), a.paintTextColor);
    EXPECT_EQ(TRANSPARENT, a.paintBkMode);

    // The colour request of a child: aligned origin, text colour, transparent mode, the brush.
    HDC dc = GetDC(label);
    LRESULT answer = SendMessageW(a, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label));
    EXPECT_EQ(reinterpret_cast<LRESULT>(brush), answer);
    POINT org;
    GetBrushOrgEx(dc, &org);
    POINT screen = {0, 0};
    ClientToScreen(label, &screen);
    // The origin is the negated screen position: with the label's left edge at 613 it is -613, so
    // client column 0 takes pattern column 613 & 7 = 5.
    EXPECT_EQ(-screen.x, org.x);
    EXPECT_EQ(-screen.y, org.y);
    EXPECT_EQ(RGB(1, 2, 3), ::GetTextColor(dc));
    EXPECT_EQ(TRANSPARENT, GetBkMode(dc));
    // Buttons' colour requests are not the framework's.
    EXPECT_EQ(0, SendMessageW(a, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label)));
    ReleaseDC(label, dc);
    DestroyWindow(label);
    DeleteObject(brush);
}
