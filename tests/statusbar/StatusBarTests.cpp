// The status buttons bar in a real host window under Xvfb, fed by the test plug-in through the
// real bus and protocols manager: plug-in buttons, groups, taps, overflow arrows, flat numbers.
#include <gtest/gtest.h>
#include "StatusBarWorld.h"
#include "DlgTestUtil.h"
#include "UiTestUtil.h"
#include "HIDPI.h"

using namespace DlgTest;

namespace
{
const int kWidth = 240;

class StatusBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Plugin().module != nullptr);
        m_nHeight = HIDPI_ScaleY(28);
        m_host = new UiTest::Host(0, 0, kWidth, 200);
        RECT rc = {0, 200 - m_nHeight, kWidth, 200};
        m_world = new CStatusBarWorld(m_host->hwnd(), rc);
        ASSERT_NE(nullptr, Bar()->operator HWND__*());
        SetForegroundWindow(m_host->hwnd());
        UiTest::Pump();
    }

    void TearDown() override
    {
        delete m_world;
        delete m_host;
    }

    CStatusBar* Bar() { return m_world->bar; }
    CStatusBarWorld& W() { return *m_world; }
    HWND BarWnd() { return *Bar(); }

    // An account whose plug-in added that many buttons, images 100 + account's rank * 10 + i.
    unsigned int AccountWithButtons(const wchar_t* name, int count)
    {
        unsigned int id = W().Account(name);
        for (int i = 0; i < count; ++i)
            W().Post(id, L"Add status button", 0, {static_cast<unsigned int>(i)});
        return id;
    }

    std::vector<unsigned int> ImagesOf(unsigned int account, int index)
    {
        CStatusImageStack stack;
        if (!Bar()->GetButtonImages(account, index, stack))
            return {};
        return Images(stack);
    }

    void TapAt(int x)
    {
        Click(ScreenPoint(BarWnd(), x, m_nHeight / 2));
        UiTest::PumpUntil([] { return false; }, 150);
    }

    // How far the cell's pixels stand from the same cell of an earlier capture.
    std::vector<COLORREF> Capture(int left)
    {
        InvalidateRect(BarWnd(), nullptr, FALSE);
        UpdateWindow(BarWnd());
        std::vector<COLORREF> pixels;
        HDC dc = GetDC(BarWnd());
        int top = (m_nHeight - HIDPI_ScaleY(16)) / 2;
        for (int y = top; y < top + HIDPI_ScaleY(16); ++y)
            for (int x = left; x < left + HIDPI_ScaleX(16); ++x)
                pixels.push_back(GetPixel(dc, x, y));
        ReleaseDC(BarWnd(), dc);
        return pixels;
    }

    static long Distance(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b)
    {
        long sum = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            sum += abs(GetRValue(a[i]) - GetRValue(b[i])) + abs(GetGValue(a[i]) - GetGValue(b[i])) +
                   abs(GetBValue(a[i]) - GetBValue(b[i]));
        return sum;
    }

    int m_nHeight = 28;
    UiTest::Host* m_host = nullptr;
    CStatusBarWorld* m_world = nullptr;
};

// Each request the plug-in posts, and the group's images after it.
TEST_F(StatusBarTest, PluginRequestsShapeTheAccountsGroup)
{
    unsigned int account = W().Account(L"first");
    ASSERT_EQ(1, Bar()->GetGroupCount());
    EXPECT_EQ(0, Bar()->GetButtonCount(account));
    const struct
    {
        const wchar_t* request;
        int index;
        std::vector<unsigned int> images;
        std::vector<std::vector<unsigned int>> after;
    } steps[] = {
        {L"Add status button", 0, {13}, {{13}}},
        {L"Add status button", 0, {20, 75}, {{13}, {20, 75}}},
        {L"Add status button", 0, {30}, {{13}, {20, 75}, {30}}},
        {L"Status button changed", 1, {21}, {{13}, {21}, {30}}},
        // Past the end: the last button.
        {L"Status button changed", 9, {31, 32}, {{13}, {21}, {31, 32}}},
        // A missing index changes nothing.
        {L"Remove status button", 3, {}, {{13}, {21}, {31, 32}}},
        {L"Remove status button", 0, {}, {{21}, {31, 32}}},
        {L"Remove status button", 1, {}, {{21}}},
        {L"Remove status button", 0, {}, {}},
        {L"Status button changed", 0, {5}, {}},
        {L"Add status button", 0, {2}, {{2}}},
    };
    int step = 0;
    for (const auto& s : steps)
    {
        W().Post(account, s.request, s.index, s.images);
        ASSERT_EQ(static_cast<int>(s.after.size()), Bar()->GetButtonCount(account)) << "step " << step;
        for (size_t i = 0; i < s.after.size(); ++i)
            EXPECT_EQ(s.after[i], ImagesOf(account, static_cast<int>(i))) << "step " << step << " button " << i;
        ++step;
    }
    // The global button is untouched by the groups.
    EXPECT_EQ(std::vector<unsigned int>({13}), ImagesOf(0, 0));
}

TEST_F(StatusBarTest, AccountsWithoutGroupAndMovesOutOfRangeChangeNothing)
{
    unsigned int a = AccountWithButtons(L"a", 1);
    unsigned int b = AccountWithButtons(L"b", 2);
    unsigned int c = AccountWithButtons(L"c", 1);
    EXPECT_EQ(-1, Bar()->AddButton(999, Stack({1})));
    Bar()->SetButton(999, 0, Stack({1}));
    Bar()->RemoveButton(999, 0);
    Bar()->RemoveAccount(999);
    // A second "Added" for the same account makes no second group.
    Bar()->AddAccount(a);
    EXPECT_EQ(3, Bar()->GetGroupCount());

    unsigned int account;
    int index;
    auto accountAt = [&](int flat) {
        account = 0;
        index = -5;
        return Bar()->FindButton(flat, account, index) ? account : 0u;
    };
    const struct
    {
        unsigned int account;
        int to;
        std::vector<unsigned int> order; // account of flat numbers 1..4
    } moves[] = {
        {c, 0, {c, a, b, b}},
        {a, 2, {c, b, b, a}},
        {b, 3, {c, b, b, a}}, // not below the number of groups: ignored
        {b, -1, {c, b, b, a}},
        {b, 0, {b, b, c, a}},
    };
    for (const auto& m : moves)
    {
        Bar()->MoveAccount(m.account, m.to);
        for (int flat = 1; flat <= 4; ++flat)
            EXPECT_EQ(m.order[flat - 1], accountAt(flat)) << "move to " << m.to << " flat " << flat;
    }
    // The protocols manager's own move reaches the bar as "Moved".
    W().pm->MoveAccount(c, 0);
    W().Settle();
    EXPECT_EQ(c, accountAt(1));
}

// A real tap: the pressed frame while the stylus is down, the menu of that button when lifted.
TEST_F(StatusBarTest, TapOpensTheMenuOfTheButtonUnderTheStylus)
{
    unsigned int account = AccountWithButtons(L"tapped", 3);
    ASSERT_EQ(0, Bar()->GetScrollLimit());
    int pitch = HIDPI_ScaleX(24), gap = HIDPI_ScaleX(6);
    int second = pitch + gap + pitch + pitch / 2; // after the global button and the gap
    MouseDown(ScreenPoint(BarWnd(), second, m_nHeight / 2));
    UiTest::PumpUntil([&] { return Bar()->GetPressedButton() == 2; });
    EXPECT_EQ(2, Bar()->GetPressedButton());
    EXPECT_TRUE(W().menus.empty());
    MouseUp(ScreenPoint(BarWnd(), second, m_nHeight / 2));
    UiTest::PumpUntil([&] { return !W().menus.empty(); });
    ASSERT_EQ(1u, W().menus.size());
    EXPECT_EQ(account, W().menus[0].accountId);
    EXPECT_EQ(1, W().menus[0].buttonIndex);
    EXPECT_EQ(0u, W().menus[0].result);
    // The plug-in filled the menu behind that button, told which button it is.
    EXPECT_EQ(L"filled by Get status menu info", W().menus[0].title);
    std::vector<std::wstring> lines = Plugin().LinesOf(account);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::wstring::npos, lines.back().find(L"Get status menu info"));
    EXPECT_EQ(L"|1", lines.back().substr(lines.back().size() - 2));
    EXPECT_EQ(-1, Bar()->GetPressedButton());

    // The global button asks for account 0; the gap after it and the empty end ask for nothing.
    TapAt(pitch / 2);
    ASSERT_EQ(2u, W().menus.size());
    EXPECT_EQ(0u, W().menus[1].accountId);
    EXPECT_EQ(0, W().menus[1].buttonIndex);
    TapAt(pitch + gap / 2);
    TapAt(kWidth - 5);
    EXPECT_EQ(2u, W().menus.size());
}

// Three groups of three on 240 pixels: the first group scrolls out, the arrows step by one
// group, dimmed at each end; removing a group lets everything fit again.
TEST_F(StatusBarTest, OverflowArrowsOnANarrowBar)
{
    int pitch = HIDPI_ScaleX(24), gap = HIDPI_ScaleX(6);
    int leftArrow = pitch + gap;
    int leftImage = leftArrow + (m_nHeight - HIDPI_ScaleX(16)) / 2;
    int rightImage = kWidth - (m_nHeight - HIDPI_ScaleX(16)) / 2 - HIDPI_ScaleX(16);
    std::vector<COLORREF> bareLeft = Capture(leftImage), bareRight = Capture(rightImage);

    unsigned int a = AccountWithButtons(L"a", 3);
    unsigned int b = AccountWithButtons(L"b", 3);
    EXPECT_EQ(0, Bar()->GetScrollLimit());
    unsigned int c = AccountWithButtons(L"c", 3);
    ASSERT_EQ(1, Bar()->GetScrollLimit());
    EXPECT_EQ(0, Bar()->GetScrollOffset());

    // At offset 0 the left arrow is dimmed and the right one opaque.
    std::vector<COLORREF> left0 = Capture(leftImage), right0 = Capture(rightImage);
    EXPECT_GT(Distance(left0, bareLeft), 0);

    // Hit tests at 96 dpi: global 0..23, gap, left arrow 30..53, group a 54..125 (1..3),
    // gap, group b 132..203 (4..6); the next group would end past the right edge.
    if (pitch == 24)
    {
        const struct
        {
            int x;
            int hit;
        } hits[] = {{0, 0},    {23, 0},   {24, CStatusBar::ZAV_STATUSBAR_NO_HIT}, {30, -1}, {53, -1}, {54, 1},
                    {101, 2},  {125, 3},  {126, CStatusBar::ZAV_STATUSBAR_NO_HIT}, {132, 4}, {203, 6}, {204, -2},
                    {239, -2}};
        for (const auto& h : hits)
            EXPECT_EQ(h.hit, Bar()->HitTest(h.x)) << "x " << h.x;
    }
    TapAt(rightImage + 4);
    EXPECT_EQ(1, Bar()->GetScrollOffset());
    EXPECT_TRUE(W().menus.empty());
    if (pitch == 24)
    {
        EXPECT_EQ(4, Bar()->HitTest(54));
        EXPECT_EQ(9, Bar()->HitTest(203));
    }
    std::vector<COLORREF> left1 = Capture(leftImage), right1 = Capture(rightImage);
    EXPECT_LT(Distance(left0, bareLeft), Distance(left1, bareLeft));
    EXPECT_LT(Distance(right1, bareRight), Distance(right0, bareRight));
    EXPECT_GT(Distance(right1, bareRight), 0);

    // At the limit the right arrow does nothing; the left arrow steps back.
    TapAt(rightImage + 4);
    EXPECT_EQ(1, Bar()->GetScrollOffset());
    TapAt(leftArrow + pitch / 2);
    EXPECT_EQ(0, Bar()->GetScrollOffset());
    TapAt(leftArrow + pitch / 2);
    EXPECT_EQ(0, Bar()->GetScrollOffset());
    EXPECT_TRUE(W().menus.empty());

    // The drawn buttons are where the anchors say (screen x of their left edges).
    TapAt(rightImage + 4);
    POINT origin = ScreenPoint(BarWnd(), 0, 0);
    POINT anchor = {};
    EXPECT_TRUE(Bar()->GetButtonAnchor(c, 2, anchor));
    EXPECT_EQ(origin.x + leftArrow + pitch + 3 * pitch + gap + 2 * pitch, anchor.x);
    EXPECT_EQ(origin.y, anchor.y);
    EXPECT_FALSE(Bar()->GetButtonAnchor(a, 0, anchor)); // scrolled out of view
    EXPECT_TRUE(Bar()->GetButtonAnchor(0, 0, anchor));
    EXPECT_EQ(origin.x, anchor.x);

    // The protocols manager's "Deleted" is synchronous: the bar takes it without making the
    // caller wait for this thread, and the arrows go once everything fits again.
    DWORD start = GetTickCount();
    W().pm->DeleteAccount(b);
    EXPECT_LT(GetTickCount() - start, 3000u);
    W().Settle();
    EXPECT_EQ(2, Bar()->GetGroupCount());
    EXPECT_EQ(0, Bar()->GetScrollLimit());
    EXPECT_EQ(0, Bar()->GetScrollOffset());
    EXPECT_EQ(-1, Bar()->GetButtonCount(b));
}

// Flat numbers count every button from the first global one, scrolled out of view or not;
// they are what the digit keys of the contact list open.
TEST_F(StatusBarTest, FlatNumbersCountEveryButton)
{
    Bar()->AddGlobalButton(Stack({14}));
    unsigned int a = AccountWithButtons(L"a", 2);
    unsigned int b = AccountWithButtons(L"b", 0);
    unsigned int c = AccountWithButtons(L"c", 3);
    unsigned int d = AccountWithButtons(L"d", 4);
    ASSERT_GT(Bar()->GetScrollLimit(), 0);
    TapAt(kWidth - 10);
    ASSERT_GT(Bar()->GetScrollOffset(), 0);
    const struct
    {
        int flat;
        bool found;
        unsigned int account;
        int index;
    } rows[] = {{0, true, 0, 0}, {1, true, 0, 1}, {2, true, a, 0}, {3, true, a, 1}, {4, true, c, 0},
                {6, true, c, 2}, {7, true, d, 0}, {10, true, d, 3}, {11, false, 77, 77}, {-1, false, 77, 77}};
    for (const auto& r : rows)
    {
        unsigned int account = 77;
        int index = 77;
        EXPECT_EQ(r.found, Bar()->FindButton(r.flat, account, index)) << r.flat;
        EXPECT_EQ(r.account, account) << r.flat;
        EXPECT_EQ(r.index, index) << r.flat;
    }
    (void)b;
    // A digit without a button asks for account 0's menu with index -1: the manager leaves it empty.
    W().ShowStatusMenu(0, -1);
    ASSERT_EQ(1u, W().menus.size());
    EXPECT_EQ(L"", W().menus[0].title);

    // The global button takes the global status.
    Bar()->SetGlobalButton(5, Stack({3}));
    EXPECT_EQ(std::vector<unsigned int>({13}), ImagesOf(0, 0));
    EXPECT_EQ(std::vector<unsigned int>({3}), ImagesOf(0, 1));
}

} // namespace
