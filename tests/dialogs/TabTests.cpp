// The paged dialog frame on a 240-pixel screen: overflow arrows, taps, drags, keys, blinking,
// removal and the pages dialogs.
#include <windows.h>
#include <gtest/gtest.h>
#include <commctrl.h>
#include <memory>
#include <vector>
#include "DlgTestRes.h"
#include "DlgTestUtil.h"
#include "HIDPI.h"
#include "TabbedDlg.h"
#include "ZavCommonRes.h"

using namespace DlgTest;
using UiTest::Pump;
using UiTest::PumpUntil;

namespace
{
class CTestTabs : public CTabbedDlg
{
public:
    // These counters are filled by the overridden callbacks while messages are pumped, so a test
    // has to pump before it reads them.
    int doubleTaps = 0;
    int blinkTicks = 0;
    int changes = 0;
    void OnTabDoubleTap() override { ++doubleTaps; }
    void OnTabChanged() override { ++changes; }
    void OnTimer(unsigned int id, TIMERPROC proc) override
    {
        // The tick is counted first and each id still goes on to the base class, so counting
        // changes nothing in how the frame behaves.
        if (id == kBlinkTimer)
            ++blinkTicks;
        CTabbedDlg::OnTimer(id, proc);
    }
};

// A modeless frame with count tabs "Contacts 1".. on the device-sized desktop.
std::unique_ptr<CTestTabs> OpenTabs(int count, bool icons = false)
{
    std::unique_ptr<CTestTabs> dlg(new CTestTabs);
    HWND hwnd = dlg->Create(nullptr);
    EXPECT_NE(nullptr, hwnd);
    for (int i = 0; i < count; ++i)
    {
        // Each page becomes a child of the frame and its pointer then goes to AddTab. Nothing here
        // deletes it, so a test reaches it later through FindTab.
        UI::CZavWMUI_TabPan* page = new UI::CZavWMUI_TabPan;
        page->Create(IDD_TEST_PAGE, GetModuleHandleW(nullptr), hwnd);
        wchar_t caption[32];
        wsprintfW(caption, L"Contacts %d", i + 1);
        CZavArray<int> list;
        // Without icons the tab gets an empty list rather than none; BlinkShowsOnlyOnTabsWithIcons
        // depends on that plain state.
        if (icons)
            list.Add(23);
        // A tab's id is 10 plus its index, so four tabs have the ids 10 to 13. TabPoint and
        // RowPixels compute ids the same way and would miss if this base changed.
        dlg->AddTab(static_cast<unsigned>(10 + i), page, CZavString(caption), list);
    }
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    // Every test starts from index 0 selected. The frame is already shown and in the foreground
    // here, which the key and focus checks need.
    dlg->SelectTab(10);
    UpdateWindow(hwnd);
    Pump();
    return dlg;
}

// Takes x in client pixels, uses the vertical middle of the row and returns screen coordinates,
// which is what the mouse helpers are given.
POINT RowPoint(CTestTabs& dlg, int x)
{
    const RECT& row = dlg.GetTabRowRect();
    return ScreenPoint(dlg, x, (row.top + row.bottom) / 2);
}

// Finds the middle of a tab: with a left edge of 70 and a width of 60 the tap lands at x = 100.
// The left edge is looked up by index and the width by id, so this holds only while no tab has
// been removed.
POINT TabPoint(CTestTabs& dlg, int index)
{
    int left = dlg.GetTabLeft(index);
    return RowPoint(dlg, left + dlg.FindTab(static_cast<unsigned>(10 + index))->m_nWidth / 2);
}

// The second, forced redraw follows the pumping, so that changes made by the pumped messages are
// painted before a test reads the row's overflow and scroll state.
void Settle(CTabbedDlg& dlg)
{
    UpdateWindow(dlg);
    Pump();
    RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
}
} // namespace

TEST(TabbedDlg, RowSitsAtTheBottomAndPagesFillTheRest)
{
    std::unique_ptr<CTestTabs> dlg = OpenTabs(3);
    RECT client;
    GetClientRect(*dlg, &client);
    EXPECT_EQ(client.right, dlg->GetTabRowRect().right);
    EXPECT_EQ(client.bottom, dlg->GetTabRowRect().bottom);
    EXPECT_GT(dlg->GetTabRowRect().bottom - dlg->GetTabRowRect().top, 10);
    // One scaled pixel is kept between the pages and the row. If it scales to 1 and the row starts
    // at 200, the page area ends at 199.
    EXPECT_EQ(dlg->GetTabRowRect().top - HIDPI_ScaleY(1), dlg->GetPageRect().bottom);
    RECT page;
    GetWindowRect(*dlg->FindTab(10)->m_pPage, &page);
    // GetWindowRect answers in screen coordinates. Mapping both corners into the frame makes the
    // result comparable with GetPageRect.
    MapWindowPoints(nullptr, *dlg, reinterpret_cast<POINT*>(&page), 2);
    EXPECT_EQ(dlg->GetPageRect().bottom, page.bottom);
    EXPECT_TRUE(IsWindowVisible(*dlg->FindTab(10)->m_pPage));
    EXPECT_FALSE(IsWindowVisible(*dlg->FindTab(11)->m_pPage));
}

TEST(TabbedDlg, ArrowsAppearWithMoreTabsThanFitAndScrollTheRow)
{
    // Eight tabs are wider than the 240-pixel screen. The ASSERT on the right overflow ends the
    // test early, because the arrow taps below would otherwise hit ordinary tabs.
    std::unique_ptr<CTestTabs> dlg = OpenTabs(8);
    Settle(*dlg);
    ASSERT_TRUE(dlg->HasRightOverflow());
    EXPECT_FALSE(dlg->HasLeftOverflow());
    const RECT& row = dlg->GetTabRowRect();

    // The right arrow's box starts 32 scaled pixels before the row's end and the tap goes 8 into
    // it. Unscaled, with a right edge of 240, that is 240 - 32 + 8 = 216.
    Click(RowPoint(*dlg, row.right - HIDPI_ScaleX(32) + HIDPI_ScaleX(8)));
    PumpUntil([&]() { return dlg->GetFirstVisible() == 1; });
    Settle(*dlg);
    EXPECT_EQ(1, dlg->GetFirstVisible());
    EXPECT_TRUE(dlg->HasLeftOverflow());
    EXPECT_EQ(0, dlg->GetSelectedIndex()) << "an arrow does not select";

    Sleep(600); // not a double tap
    // The left arrow's box starts 50 scaled pixels before the end, so with the same unscaled row
    // the tap is at 240 - 50 + 8 = 198.
    Click(RowPoint(*dlg, row.right - HIDPI_ScaleX(50) + HIDPI_ScaleX(8)));
    PumpUntil([&]() { return dlg->GetFirstVisible() == 0; });
    Settle(*dlg);
    EXPECT_EQ(0, dlg->GetFirstVisible());
    EXPECT_FALSE(dlg->HasLeftOverflow());

    // Selecting a tab past the right edge brings it into view.
    dlg->SelectTab(17);
    Settle(*dlg);
    // Id 17 is index 7, the last of the eight tabs. The row must have scrolled, yet not so far
    // that the tab's left edge is cut off.
    EXPECT_GT(dlg->GetFirstVisible(), 0);
    EXPECT_GE(dlg->GetTabLeft(7), 0);
}

TEST(TabbedDlg, DragScrollsTheRow)
{
    std::unique_ptr<CTestTabs> dlg = OpenTabs(8);
    Settle(*dlg);
    // The drag begins on tab 1 and not on the selected tab 0, so a drag mistaken for a tap would
    // change the selection and be noticed.
    POINT start = TabPoint(*dlg, 1);
    MouseDown(start);
    // Six moves of 10 pixels add up to 60. Pumping after each one matters because Windows merges
    // waiting mouse moves, and the frame would then see a single jump.
    for (int dx = 10; dx <= 60; dx += 10)
    {
        POINT pt = {start.x - dx, start.y};
        MouseMoveTo(pt);
        Sleep(10);
        Pump();
    }
    POINT end = {start.x - 60, start.y};
    MouseUp(end);
    // The end of the frame's mouse capture marks the end of the drag; the row is judged only after
    // that.
    PumpUntil([&]() { return GetCapture() != *dlg; });
    Pump();
    // Only a lower bound is checked, since how many tabs 60 pixels pass depends on the width of
    // the captions.
    EXPECT_GE(dlg->GetFirstVisible(), 1);
    EXPECT_EQ(0, dlg->GetSelectedIndex()) << "a drag selects nothing";
}

TEST(TabbedDlg, DoubleTapIsToldFromTwoTapsByTime)
{
    struct TCase
    {
        DWORD apartMs;
        int doubleTaps;
    };
    // The two cases put the limit for a double tap somewhere between 300 and 650 ms, without
    // fixing its exact value.
    const TCase cases[] = {{300, 1}, {650, 0}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.apartMs << " ms apart");
        // A new frame for each case starts the counter at zero and keeps the last tap of one case
        // from pairing with the first tap of the next.
        std::unique_ptr<CTestTabs> dlg = OpenTabs(4);
        Settle(*dlg);
        POINT tab = TabPoint(*dlg, 1);
        Click(tab);
        PumpUntil([&]() { return dlg->GetSelectedIndex() == 1; });
        // Sleeps 270 or 620 ms; the remaining 30 ms are left for the clicking and pumping around
        // it.
        Sleep(c.apartMs - 30);
        // The second tap is moved by 5 pixels but stays on the same tab, so a small shift must not
        // keep two quick taps from counting as a double tap.
        tab.x += 5;
        Click(tab);
        // The condition is never true, so this pumps for the full 200 ms and gives a late double
        // tap time to arrive in the case that expects none.
        PumpUntil([&]() { return false; }, 200);
        EXPECT_EQ(c.doubleTaps, dlg->doubleTaps);
        EXPECT_EQ(1, dlg->GetSelectedIndex());
    }
}

TEST(TabbedDlg, LeftAndRightWrapAroundTheRow)
{
    std::unique_ptr<CTestTabs> dlg = OpenTabs(5);
    struct TCase
    {
        unsigned int from;
        WORD key;
        int selected;
    };
    // Ids 10 to 14 are indexes 0 to 4. Right from 14 wraps to 0 and left from 10 wraps to 4, while
    // 12 simply moves to 3 or 1.
    const TCase cases[] = {{14, VK_RIGHT, 0}, {10, VK_LEFT, 4}, {12, VK_RIGHT, 3}, {12, VK_LEFT, 1}};
    for (const TCase& c : cases)
    {
        dlg->SelectTab(c.from);
        Pump();
        // The arrow keys reach the row only while its focus button has the focus, so a wrong focus
        // ends the test before any key is sent.
        ASSERT_EQ(dlg->GetFocusButton(), GetFocus());
        Key(c.key);
        PumpUntil([&]() { return dlg->GetSelectedIndex() == c.selected; });
        EXPECT_EQ(c.selected, dlg->GetSelectedIndex()) << c.from << " " << c.key;
    }
    // Down leaves the row for the next control, the page's edit box.
    Key(VK_DOWN);
    PumpUntil([&]() { return GetFocus() != dlg->GetFocusButton(); });
    EXPECT_NE(dlg->GetFocusButton(), GetFocus());
}

TEST(TabbedDlg, BlinkTimerRunsWhileAnyTabBlinks)
{
    std::unique_ptr<CTestTabs> dlg = OpenTabs(4, true);
    // Returns how many blink ticks arrived within the given time. Timer messages are delivered
    // only while the thread pumps, so a plain Sleep would count none.
    auto ticksDuring = [&](DWORD ms) {
        int before = dlg->blinkTicks;
        PumpUntil([&]() { return false; }, ms);
        return dlg->blinkTicks - before;
    };
    dlg->StartTabBlink(12, 57);
    dlg->StartTabBlink(13, 57);
    dlg->StartTabBlink(13, 58); // a new image, not a second blink
    // Tab 13 was started twice but counts once: tabs 12 and 13 make 2.
    EXPECT_EQ(2, dlg->GetBlinkCount());
    // Just one tick is asked for, because timer messages have low priority and may be merged on a
    // busy machine.
    EXPECT_GE(ticksDuring(1200), 1);
    dlg->StopTabBlink(12);
    EXPECT_EQ(1, dlg->GetBlinkCount());
    EXPECT_GE(ticksDuring(1200), 1);
    // Selecting the blinking tab stops it, and with it the timer.
    dlg->SelectTab(13);
    // A blink icon of -1 marks a tab that does not blink.
    EXPECT_EQ(-1, dlg->FindTab(13)->m_nBlinkIcon);
    EXPECT_EQ(0, dlg->GetBlinkCount());
    EXPECT_EQ(0, ticksDuring(1200));
}

TEST(TabbedDlg, ActivationStopsTheSelectedTabsBlink)
{
    std::unique_ptr<CTestTabs> dlg = OpenTabs(3, true);
    // A second window takes the foreground first. While the frame is inactive even its selected
    // tab, id 10, can blink, which the count of 2 below confirms.
    UiTest::Host other(0, 0, 240, 100);
    SetForegroundWindow(other.hwnd());
    Pump();
    dlg->StartTabBlink(10, 57);
    dlg->StartTabBlink(11, 57);
    ASSERT_EQ(2, dlg->GetBlinkCount());
    SetForegroundWindow(*dlg);
    PumpUntil([&]() { return dlg->GetBlinkCount() == 1; });
    EXPECT_EQ(-1, dlg->FindTab(10)->m_nBlinkIcon);
    EXPECT_EQ(57, dlg->FindTab(11)->m_nBlinkIcon);
}

namespace
{
// The tab row's pixels as they are on the screen now.
std::vector<COLORREF> RowPixels(CTabbedDlg& dlg, int tab)
{
    // The row is painted at once before it is read, so the pixels belong to the current moment and
    // not to the last blink tick.
    RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const RECT& row = dlg.GetTabRowRect();
    int left = dlg.GetTabLeft(tab);
    int width = dlg.FindTab(static_cast<unsigned>(10 + tab))->m_nWidth;
    std::vector<COLORREF> pixels;
    HDC dc = GetDC(dlg);
    // Samples every second pixel and keeps 2 pixels away from the tab's edges. A tab at 0 with a
    // width of 60 gives x = 2, 4 .. 56, which is 28 samples a line.
    for (int y = row.top + 2; y < row.bottom - 2; y += 2)
        for (int x = left + 2; x < left + width - 2; x += 2)
            pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(dlg, dc);
    return pixels;
}
} // namespace

TEST(TabbedDlg, BlinkShowsOnlyOnTabsWithIcons)
{
    std::unique_ptr<CTestTabs> dlg = OpenTabs(3, false);
    CZavArray<int> icons;
    icons.Add(23);
    dlg->SetTabIcons(12, icons);
    dlg->StartTabBlink(11, 57); // no icons: the same in both half-seconds
    dlg->StartTabBlink(12, 57);
    Settle(*dlg);
    // Waits for a half-second of the wanted parity: 1700 / 500 = 3 is odd and 2100 / 500 = 4 is
    // even. It returns at once when the clock is already there, and it pumps nothing, so no blink
    // tick runs meanwhile.
    auto waitHalf = [](bool odd) {
        while (((GetTickCount() / 500) % 2 == 1) != odd)
            Sleep(5);
    };
    waitHalf(true);
    // Both tabs are captured in the same half-second, so the plain tab serves as the control for
    // the one with icons.
    std::vector<COLORREF> plainOdd = RowPixels(*dlg, 1), iconOdd = RowPixels(*dlg, 2);
    waitHalf(false);
    std::vector<COLORREF> plainEven = RowPixels(*dlg, 1), iconEven = RowPixels(*dlg, 2);
    EXPECT_EQ(plainOdd, plainEven);
    EXPECT_NE(iconOdd, iconEven);
}

TEST(TabbedDlg, RemovingTabsKeepsASensibleSelection)
{
    std::unique_ptr<CTestTabs> dlg = OpenTabs(4);
    dlg->SelectTab(12);
    // The removal moves tab 12 from index 2 to index 1. That is why the id is compared and not the
    // index.
    dlg->RemoveTab(10); // before the selection: the same tab stays selected
    EXPECT_EQ(12, dlg->GetCurrentTabId());
    dlg->SelectTab(13);
    dlg->RemoveTab(13); // the selected last tab: the new last one
    EXPECT_EQ(12, dlg->GetCurrentTabId());
    EXPECT_TRUE(IsWindowVisible(*dlg->FindTab(12)->m_pPage));
    dlg->SelectTab(11);
    dlg->RemoveTab(11); // the selected one: the one that took its place
    EXPECT_EQ(12, dlg->GetCurrentTabId());
    EXPECT_TRUE(IsWindowVisible(*dlg));
    dlg->RemoveTab(12);
    // With no tab left the current id is -1 and the frame hides itself.
    EXPECT_EQ(-1, dlg->GetCurrentTabId());
    EXPECT_FALSE(IsWindowVisible(*dlg));
}

namespace
{
// A page whose answer to saving is set by the test and which notes each saving in a log shared
// with the other pages. The log is not owned and must outlive the dialog.
class CTestPage : public UI::CZavWMUI_SettingsPan
{
public:
    CTestPage(const wchar_t* title, int saveResult, std::vector<std::wstring>* log, int dialogId = IDD_TEST_PAGE)
        : m_title(title), m_nSave(saveResult), m_pLog(log), m_nDialogId(dialogId)
    {
    }
    CZavString GetTitle() override { return CZavString(m_title.c_str()); }
    CZavArray<int> GetIcons() override
    {
        CZavArray<int> icons;
        icons.Add(3);
        return icons;
    }
    ZavTabDlg::TDialogInfo GetDialog() override
    {
        ZavTabDlg::TDialogInfo info = {GetModuleHandleW(nullptr), m_nDialogId};
        return info;
    }
    // Loading returns 1 and leaves no trace. Saving notes the title before it returns the set
    // result, so a page that refuses with 0 still appears in the log.
    int DoDataExchange(int save) override
    {
        if (save)
            m_pLog->push_back(m_title);
        return save ? m_nSave : 1;
    }

private:
    std::wstring m_title;
    int m_nSave;
    std::vector<std::wstring>* m_pLog;
    int m_nDialogId;
};

class CTestPagesDlg : public CTabbedPagesDlg
{
public:
    CTestPagesDlg(int first, std::vector<std::wstring>* log, int left = 230, int right = 229)
        : CTabbedPagesDlg(left, right), m_nFirst(first), m_pLog(log)
    {
    }
    // The pages are created here and handed over through the array; this class keeps no pointer to
    // them. The start index goes out through first, even when it is past the last page.
    void GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first) override
    {
        pages.Add(new CTestPage(L"One", 1, m_pLog));
        // The lost page sits between One and Two, so storing it by mistake would show up in the
        // middle of the log. The flag has to be set before DoModal.
        if (lostPage)
            // No such template: the page has no window and must never be stored.
            pages.Add(new CTestPage(L"Lost", 1, m_pLog, 0x7ABC));
        pages.Add(new CTestPage(L"Two", 0, m_pLog));
        pages.Add(new CTestPage(L"Three", 1, m_pLog));
        first = m_nFirst;
    }
    void OnSoftKey(TSoftKey key) override
    {
        // The key is noted before the base class acts on it, so the key that closes the dialog is
        // in the list too.
        keys.push_back(key);
        CTabbedPagesDlg::OnSoftKey(key);
    }
    std::vector<int> keys;
    bool lostPage = false;

private:
    int m_nFirst;
    std::vector<std::wstring>* m_pLog;
};
} // namespace

TEST(TabbedPagesDlg, PagesBecomeTabsAndApplyStopsAtTheFirstRefusal)
{
    struct TCase
    {
        int first, selected;
    };
    // A start index of 9 is past the three pages and ends up on the last one, index 2.
    const TCase cases[] = {{1, 1}, {9, 2}};
    for (const TCase& c : cases)
    {
        std::vector<std::wstring> saved;
        CTestPagesDlg dlg(c.first, &saved);
        // The script only collects values while DoModal runs, and they are judged afterwards. If
        // no window appears these defaults stay and the checks fail.
        int tabs = 0, selected = -1, stillOpen = 0;
        std::wstring left, right, caption;
        int result = 0;
        RunWithScript([&]() { result = dlg.DoModal(nullptr); },
                      [&]() {
                          HWND hwnd = WaitForWindow(MainThread(), kDialogClass);
                          if (!hwnd)
                              return;
                          Sleep(200);
                          tabs = dlg.GetTabCount();
                          selected = dlg.GetSelectedIndex();
                          // The tabs of a pages dialog use the page index as their id, so 2 is
                          // page Three.
                          CZavString title = dlg.FindTab(2)->m_sCaption;
                          caption = title.c_str();
                          ClickSoftKey(dlg.Menu(), 0);
                          Sleep(200);
                          stillOpen = IsWindowVisible(hwnd);
                          ClickSoftKey(dlg.Menu(), 1);
                      });
        SCOPED_TRACE(c.first);
        ASSERT_EQ(2u, dlg.keys.size());
        EXPECT_EQ(0, dlg.keys[0]);
        EXPECT_EQ(1, dlg.keys[1]);
        EXPECT_EQ(3, tabs);
        EXPECT_EQ(c.selected, selected);
        EXPECT_EQ(L"Three", caption);
        EXPECT_TRUE(stillOpen) << "Apply leaves the dialog open";
        EXPECT_EQ(IDCANCEL, result);
        // One accepts with 1 and Two refuses with 0, so Three is not asked at all. The closing
        // Cancel adds nothing to the log.
        ASSERT_EQ(2u, saved.size()) << "the refusal of page Two ends the saving";
        EXPECT_EQ(L"One", saved[0]);
        EXPECT_EQ(L"Two", saved[1]);
    }
}

TEST(TabbedPagesDlg, APageWithoutItsTemplateIsNeverStored)
{
    std::vector<std::wstring> saved;
    CTestPagesDlg dlg(0, &saved);
    dlg.lostPage = true;
    RunWithScript([&]() { dlg.DoModal(nullptr); },
                  [&]() {
                      HWND hwnd = WaitForWindow(MainThread(), kDialogClass);
                      if (!hwnd)
                          return;
                      Sleep(200);
                      ClickSoftKey(dlg.Menu(), 0);
                      Sleep(200);
                      ClickSoftKey(dlg.Menu(), 1);
                  });
    // Lost is passed over without ending the saving, since Two is still reached. Three is missing
    // because Two refuses.
    EXPECT_EQ((std::vector<std::wstring>{L"One", L"Two"}), saved);
}

std::wstring CaptionOf(HWND bar, UI::CZavWMUI_BigDlg::TSoftKey key)
{
    // The question mark stays when the query finds no button, which tells a failed lookup from an
    // empty caption.
    wchar_t text[64] = L"?";
    TBBUTTONINFOW info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_TEXT;
    info.pszText = text;
    info.cchText = 64;
    SendMessageW(bar, TB_GETBUTTONINFOW, UI::CZavWMUI_BigDlg::GetSoftKeyId(bar, key), reinterpret_cast<LPARAM>(&info));
    return text;
}

TEST(TabbedPagesDlg, SoftKeysCarryTheProgramsTexts)
{
    struct TCase
    {
        int left, right;
        const wchar_t* leftText;
        const wchar_t* rightText;
    };
    // The account settings dialog, and the contact and account details dialogs.
    const TCase cases[] = {{230, 229, L"Apply", L"Cancel"}, {232, 233, L"Update", L"Close"}};
    for (const TCase& c : cases)
    {
        std::vector<std::wstring> saved;
        CTestPagesDlg dlg(0, &saved, c.left, c.right);
        std::wstring left, right;
        RunWithScript([&]() { dlg.DoModal(nullptr); },
                      [&]() {
                          if (!WaitForWindow(MainThread(), kDialogClass))
                              return;
                          // The captions are read while the dialog is open. The right key then
                          // closes it, without which DoModal would not return.
                          left = CaptionOf(dlg.Menu(), UI::CZavWMUI_BigDlg::ESoftKeyLeft);
                          right = CaptionOf(dlg.Menu(), UI::CZavWMUI_BigDlg::ESoftKeyRight);
                          ClickSoftKey(dlg.Menu(), 1);
                      });
        EXPECT_EQ(c.leftText, left);
        EXPECT_EQ(c.rightText, right);
    }
}

TEST(TabbedPagesDlg, NoPagesEndsWithCancelAtOnce)
{
    // No protocols manager, so no plug-in offers a page.
    const unsigned int ids[] = {1, 2};
    for (unsigned int id : ids)
    {
        EXPECT_EQ(IDCANCEL, RunAccountSettingsDlg(nullptr, id));
        EXPECT_EQ(IDCANCEL, RunAccountDetailsDlg(nullptr, id));
        EXPECT_EQ(IDCANCEL, RunContactDetailsDlg(nullptr, id));
    }
    // Both global dialog pointers must be null again after a dialog that ended without showing a
    // page.
    EXPECT_EQ(nullptr, g_pContactDetailsDlg);
    EXPECT_EQ(nullptr, g_pAccountDetailsDlg);
}
