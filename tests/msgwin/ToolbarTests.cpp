// The message toolbar and the smilies bar on a host window: child placement, the focus walk,
// taps, filling by width, picked smilies and trimming.
#include "MsgWinTestUtil.h"
#include "CommonDlgs.h"
#include "HIDPI.h"
#include "LogTestUtil.h"
#include "MessageToolbar.h"
#include "SmileyWidget.h"
#include "SmiliesBar.h"
#include "UiTestUtil.h"

using namespace MsgWinTest;

namespace
{
// Keeps the chosen indices in order and counts the button taps, so a test can tell a missing call
// from a repeated one.
class CToolbarRecorder : public MMessageToolbarObserver
{
public:
    void OnSmileyChosen(CMessageToolbar*, int index) override { chosen.push_back(index); }
    void OnSmiliesButton(CMessageToolbar*) override { ++smilies; }
    void OnSendButton(CMessageToolbar*) override { ++send; }
    std::vector<int> chosen;
    int smilies = 0;
    int send = 0;
};

class CBarRecorder : public MSmiliesBarObserver
{
public:
    void OnSmileyClicked(CSmiliesBar*, int index) override { clicked.push_back(index); }
    std::vector<int> clicked;
};

// Mapping two points treats the rectangle as its two corners, turning screen coordinates into the
// parent's client coordinates.
RECT ChildRect(HWND parent, HWND child)
{
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Smilies of the given widths, 12 high.
std::vector<LogTest::CStubPack::Smiley> Widths(const std::vector<int>& widths)
{
    std::vector<LogTest::CStubPack::Smiley> smilies;
    for (size_t i = 0; i < widths.size(); ++i)
        smilies.push_back({":s" + std::to_string(i), widths[i], 12});
    return smilies;
}

// Reads the smiley indices in widget order, so one comparison checks both which smilies are shown
// and their order.
std::vector<int> Shown(CSmiliesBar* bar)
{
    std::vector<int> out;
    for (int i = 0; i < bar->GetWidgetCount(); ++i)
        out.push_back(bar->GetWidget(i)->GetSmileyIndex());
    return out;
}
} // namespace

TEST(MessageToolbar, ChildrenForEachButtonCombination)
{
    UiTest::Host host(0, 0, 240, 60);
    CMessageWindowSettings settings(nullptr);
    const int width = 240, s40 = HIDPI_ScaleX(40);
    struct Case
    {
        bool smilies, send;
        int barRight;
        int smiliesLeft; // -1 hidden
        int sendLeft;
    };
    // Neighbours overlap by one pixel. With s40 at 40 and both buttons shown, the send button
    // starts at 200, the smilies button at 161 and reaches 201, and the bar ends at 162.
    const Case cases[] = {{true, true, width - 2 * (s40 - 1), width - 2 * (s40 - 1) - 1, width - s40},
                          {false, true, width - (s40 - 1), -1, width - s40},
                          {true, false, width - (s40 - 1), width - s40, -1},
                          {false, false, width, -1, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "smilies " << c.smilies << " send " << c.send);
        settings.m_bShowToolbarSmilies = c.smilies;
        settings.m_bShowToolbarSend = c.send;
        RECT rect = {0, 10, width, 10 + CMessageToolbar::DefaultHeight()};
        CMessageToolbar* toolbar = CMessageToolbar::Create(host.hwnd(), rect, &settings, nullptr);
        ASSERT_NE(nullptr, toolbar);
        RECT bar = ChildRect(*toolbar, *toolbar->GetSmiliesBar());
        EXPECT_EQ(0, bar.left);
        EXPECT_EQ(c.barRight, bar.right);
        EXPECT_EQ(CMessageToolbar::DefaultHeight() + 1, bar.bottom - bar.top) << "one pixel taller";
        CImageButton* buttons[2] = {toolbar->GetSmiliesButton(), toolbar->GetSendButton()};
        const int lefts[2] = {c.smiliesLeft, c.sendLeft};
        for (int i = 0; i < 2; ++i)
        {
            // IsWindowVisible looks at the parents too, so the shown cases also depend on a
            // visible host window.
            EXPECT_EQ(lefts[i] >= 0, IsWindowVisible(*buttons[i]) != FALSE) << i;
            if (lefts[i] < 0)
                continue;
            RECT button = ChildRect(*toolbar, *buttons[i]);
            EXPECT_EQ(lefts[i], button.left) << i;
            EXPECT_EQ(s40, button.right - button.left) << i;
        }
        delete toolbar;
    }
}

TEST(MessageToolbar, FocusWalksInThroughAndOut)
{
    UiTest::Host host(0, 0, 240, 80);
    // The three controls are created in the order in which the focus should walk them: this
    // button, the toolbar, then the button behind it.
    HWND before = CreateWindowExW(0, L"BUTTON", L"before", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 60, 20,
                                  host.hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
    CMessageWindowSettings settings(nullptr);
    settings.m_bShowToolbarSend = 1;
    CToolbarRecorder recorder;
    RECT rect = {0, 30, 240, 30 + CMessageToolbar::DefaultHeight()};
    CMessageToolbar* toolbar = CMessageToolbar::Create(host.hwnd(), rect, &settings, &recorder);
    ASSERT_NE(nullptr, toolbar);
    HWND after = CreateWindowExW(0, L"BUTTON", L"after", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 60, 60, 20,
                                 host.hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(host.hwnd());

    // Where the focus comes from decides where it enters. Coming from the button before, it lands
    // on the bar, the toolbar's first child.
    SetFocus(before);
    SetFocus(*toolbar);
    EXPECT_EQ(static_cast<HWND>(*toolbar->GetSmiliesBar()), GetFocus()) << "from the stop before";
    const HWND walk[] = {*toolbar->GetSmiliesButton(), *toolbar->GetSendButton()};
    for (HWND expected : walk)
    {
        // With lParam 0, wParam gives the direction: 0 is the next control, 1 the previous one.
        SendMessageW(*toolbar, WM_NEXTDLGCTL, 0, 0);
        EXPECT_EQ(expected, GetFocus());
    }
    SendMessageW(*toolbar, WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(after, GetFocus()) << "past the last child the focus leaves";

    // The focus is on the button behind the toolbar at this point, so the same call now enters
    // from the other end.
    SetFocus(*toolbar);
    EXPECT_EQ(static_cast<HWND>(*toolbar->GetSendButton()), GetFocus()) << "from behind: the last button";
    // Two steps back lead from the send button over the smilies button to the bar.
    SendMessageW(*toolbar, WM_NEXTDLGCTL, 1, 0);
    SendMessageW(*toolbar, WM_NEXTDLGCTL, 1, 0);
    EXPECT_EQ(static_cast<HWND>(*toolbar->GetSmiliesBar()), GetFocus());
    SendMessageW(*toolbar, WM_NEXTDLGCTL, 1, 0);
    EXPECT_EQ(before, GetFocus());

    // The buttons' taps reach the observer.
    SendMessageW(*toolbar, WM_COMMAND, MAKEWPARAM(CImageButton::kPressCommand, BN_CLICKED),
                 reinterpret_cast<LPARAM>(static_cast<HWND>(*toolbar->GetSendButton())));
    // Both buttons send the same command id, so the toolbar can tell them apart only by the window
    // handle in lParam.
    SendMessageW(*toolbar, WM_COMMAND, MAKEWPARAM(CImageButton::kPressCommand, BN_CLICKED),
                 reinterpret_cast<LPARAM>(static_cast<HWND>(*toolbar->GetSmiliesButton())));
    EXPECT_EQ(1, recorder.send);
    EXPECT_EQ(1, recorder.smilies);
    delete toolbar;
}

TEST(SmiliesBar, FillTakesAsManyAsFitAndAlwaysOne)
{
    LogTest::CStubPack pack(Widths({12, 12, 50, 12, 12, 12, 12, 12}));
    ASSERT_TRUE(pack.Loaded());
    UiTest::Host host(0, 0, 240, 60);
    struct Case
    {
        int width;
        size_t count;
    };
    // Cells of 38 (50 for the third) with a pixel before each; the last may be cut.
    const Case cases[] = {{20, 1}, {40, 1}, {41, 2}, {80, 3}, {119, 3}, {130, 3}, {131, 4}, {240, 6}};
    // A smiley is taken when its cell starts inside the client width. The cells start at 1, 40,
    // 79, 130, 169 and 208: width 40 holds one and 41 two, width 130 three and 131 four. At 240
    // the sixth starts inside and is cut, and a seventh would start at 247. The first is taken at
    // any width.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        // The two extra pixels are the bar's border, as the check of the client width confirms.
        RECT rect = {0, 0, c.width + 2, 30};
        CSmiliesBar* bar = CSmiliesBar::Create(host.hwnd(), rect, nullptr);
        ASSERT_NE(nullptr, bar);
        ASSERT_EQ(c.width, bar->GetClientWidth());
        bar->Fill();
        EXPECT_FALSE(bar->NeedsFill());
        ASSERT_EQ(c.count, Shown(bar).size());
        for (size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(static_cast<int>(i), Shown(bar)[i]) << "pack order, smiley 0 leftmost";
        // Widgets centred in their cells.
        RECT first = ChildRect(*bar, *bar->GetWidget(0));
        // The pixel before the cell plus half the spare width: 1 + 13 = 14. The height works the
        // same way, with the border taken off first: (30 - 2 - 12) / 2 = 8.
        EXPECT_EQ(1 + (38 - 12) / 2, first.left);
        EXPECT_EQ((30 - 2 - 12) / 2, first.top);
        delete bar;
    }
}

TEST(SmiliesBar, PickedSmileyGoesFirstUnlessShown)
{
    LogTest::CStubPack pack(Widths({12, 12, 12, 12, 12, 12}));
    UiTest::Host host(0, 0, 240, 60);
    // The client width is 118, and a fourth cell would start at exactly 118, just outside.
    RECT rect = {0, 0, 2 + 1 + 3 * 39, 30}; // room for three cells
    CSmiliesBar* bar = CSmiliesBar::Create(host.hwnd(), rect, nullptr);
    bar->Fill();
    ASSERT_EQ((std::vector<int>{0, 1, 2}), Shown(bar));
    bar->AddSmiley(1);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Shown(bar)) << "already shown: unchanged";
    // Smiley 5 is not on the bar yet, so it pushes the others one place to the right and smiley 2
    // falls off the end.
    bar->AddSmiley(5);
    EXPECT_EQ((std::vector<int>{5, 0, 1}), Shown(bar)) << "leftmost, the rightmost dropped";
    delete bar;
}

TEST(SmiliesBar, KeysTapsAndATrimThatDropsTheSelection)
{
    LogTest::CStubPack pack(Widths({12, 12, 12, 12}));
    UiTest::Host host(0, 0, 240, 60);
    HWND before = CreateWindowExW(0, L"BUTTON", L"b", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 40, 20, 20,
                                  host.hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
    (void)before;
    CBarRecorder recorder;
    // The client width is 157 and the fourth cell starts at 118, so the whole pack fits.
    RECT rect = {0, 0, 2 + 1 + 4 * 39, 30};
    CSmiliesBar* bar = CSmiliesBar::Create(host.hwnd(), rect, &recorder);
    bar->Fill();
    ASSERT_EQ(4, bar->GetWidgetCount());
    SetForegroundWindow(host.hwnd());
    SetFocus(*bar);
    // Receiving the focus selects the first widget, so the three steps right below end on index 3.
    EXPECT_EQ(0, bar->GetSelection());
    bar->OnKeyDown(VK_RIGHT);
    bar->OnKeyDown(VK_RIGHT);
    bar->OnKeyDown(VK_RIGHT);
    EXPECT_EQ(3, bar->GetSelection());
    bar->OnKeyDown(VK_RETURN);
    ASSERT_EQ(1u, recorder.clicked.size());
    EXPECT_EQ(3, recorder.clicked[0]);

    // Narrowed to one cell the selected widget goes, and so does the selection.
    bar->Resize(2 + 1 + 39, 30);
    // The client width is now 40, where the second cell would start, so only the first widget
    // stays.
    EXPECT_EQ(1, bar->GetWidgetCount());
    EXPECT_EQ(-1, bar->GetSelection());
    bar->OnKeyDown(VK_RETURN);
    EXPECT_EQ(1u, recorder.clicked.size()) << "no selection, no choice";

    // A tap in the first cell chooses its smiley; past the last cell nothing.
    bar->OnLButtonDown(0, POINT{10, 10});
    // The tap is reported even though no widget is selected: taps do not depend on the selection
    // as Enter does.
    ASSERT_EQ(2u, recorder.clicked.size());
    EXPECT_EQ(0, recorder.clicked[1]);
    bar->Resize(200, 30);
    // Even with all four smilies shown the last cell ends at 156, so x 190 hits none of them.
    bar->OnLButtonDown(0, POINT{190, 10});
    EXPECT_EQ(2u, recorder.clicked.size());

    // Right past the last widget leaves the bar.
    SetFocus(*bar);
    // Read after the resizes, because they can change the number of widgets.
    int last = bar->GetWidgetCount() - 1;
    for (int i = 0; i < last; ++i)
        bar->OnKeyDown(VK_RIGHT);
    bar->OnKeyDown(VK_RIGHT);
    EXPECT_EQ(-1, bar->GetSelection());
    delete bar;
}

TEST(SmiliesBar, EmptyWithoutAPack)
{
    // The current pack is global, so it is cleared here and the test does not depend on what ran
    // before it.
    SetCurrentSmileyPack(nullptr);
    UiTest::Host host(0, 0, 240, 60);
    CBarRecorder recorder;
    RECT rect = {0, 0, 200, 30};
    CSmiliesBar* bar = CSmiliesBar::Create(host.hwnd(), rect, &recorder);
    bar->Fill();
    // The rule that at least one smiley is shown holds only when there is a pack to take it from.
    EXPECT_EQ(0, bar->GetWidgetCount());
    bar->OnKeyDown(VK_RETURN);
    EXPECT_TRUE(recorder.clicked.empty());
    delete bar;
}
