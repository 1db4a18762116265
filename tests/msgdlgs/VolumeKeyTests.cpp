// The volume-key hook with real keys: F6 and F7 scroll the target only while it is the
// window in front, and reach every other program untouched otherwise.
#include <gtest/gtest.h>
#include <thread>
#include <vector>
#include "GlobalSettings.h"
#include "History.h"
#include "HistoryDlg.h"
#include "MessageLogView.h"
#include "MessageWindowSettings.h"
#include "MsgDlgTestUtil.h"
#include "VolumeKeyHook.h"
#include "ZavFile.h"
#include "TempFolder.h"
#include "UiTestUtil.h"

namespace
{
using namespace MsgDlgTest;

// A top-level window that records the scrolls and key-downs it gets.
class CRecordingWindow
{
public:
    explicit CRecordingWindow(int x)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ZavVolumeKeyTestWnd";
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RegisterClassW(&wc);
        m_hWnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, x, 0, 100, 100, nullptr, nullptr,
                                 wc.hInstance, this);
    }
    ~CRecordingWindow() { DestroyWindow(m_hWnd); }
    HWND hwnd() const { return m_hWnd; }

    std::vector<WPARAM> scrolls;
    std::vector<WPARAM> keys;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE)
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        CRecordingWindow* self = reinterpret_cast<CRecordingWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && message == WM_VSCROLL)
            self->scrolls.push_back(wParam);
        if (self && message == WM_KEYDOWN)
            self->keys.push_back(wParam);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    HWND m_hWnd;
};

void Front(HWND hwnd)
{
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    UiTest::PumpUntil([&] { return GetForegroundWindow() == hwnd; }, 2000);
}

// Presses the keys from another thread while this one pumps (the hook runs on this thread).
void PressAndPump(const std::vector<WORD>& keys)
{
    std::thread presser([&] {
        SetThreadDesktop(GetThreadDesktop(DlgTest::MainThread()));
        for (WORD key : keys)
            DlgTest::Key(key);
    });
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 400 + 60 * keys.size())
    {
        UiTest::Pump();
        Sleep(5);
    }
    presser.join();
    UiTest::PumpUntil([] { return false; }, 200);
}

TEST(VolumeKeys, ScrollOnlyTheWindowInFront)
{
    enum TPlace { EInFront, EHidden, EBehind };
    const WORD kSkipNextF6 = 0x5C;
    struct TCase
    {
        const char* name;
        TPlace place;
        std::vector<WORD> keys;
        std::vector<WPARAM> scrolls;   // what the target gets
        std::vector<WPARAM> passed;    // the key-downs that reach the window with the focus
    };
    const TCase cases[] = {
        {"in front: swallowed and scrolled", EInFront, {VK_F7, VK_F6}, {SB_LINEDOWN, SB_LINEUP}, {}},
        {"in front: one F6 after 0x5C passes", EInFront, {kSkipNextF6, VK_F6, VK_F6}, {SB_LINEUP}, {kSkipNextF6, VK_F6}},
        {"hidden: passed on", EHidden, {VK_F7, VK_F6}, {}, {VK_F7, VK_F6}},
        {"behind another window: passed on", EBehind, {VK_F7, VK_F6}, {}, {VK_F7, VK_F6}},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRecordingWindow target(0), other(120);
        ShowWindow(other.hwnd(), SW_SHOW);
        if (c.place != EHidden)
            ShowWindow(target.hwnd(), SW_SHOW);
        EXPECT_EQ(nullptr, SetVolumeKeyTarget(target.hwnd()));
        EXPECT_TRUE(IsVolumeKeyHookInstalled());
        Front(c.place == EInFront ? target.hwnd() : other.hwnd());
        PressAndPump(c.keys);
        EXPECT_EQ(c.scrolls, target.scrolls);
        EXPECT_EQ(c.passed, c.place == EInFront ? target.keys : other.keys);
        EXPECT_EQ(target.hwnd(), SetVolumeKeyTarget(nullptr));
        EXPECT_FALSE(IsVolumeKeyHookInstalled());
    }
}

TEST(VolumeKeys, AnotherTargetKeepsTheHookAndOtherKeysPass)
{
    CRecordingWindow first(0), second(120);
    ShowWindow(first.hwnd(), SW_SHOW);
    ShowWindow(second.hwnd(), SW_SHOW);
    SetVolumeKeyTarget(first.hwnd());
    EXPECT_EQ(first.hwnd(), SetVolumeKeyTarget(second.hwnd()));
    EXPECT_TRUE(IsVolumeKeyHookInstalled());
    Front(second.hwnd());
    PressAndPump({VK_F7, 'A'});
    EXPECT_EQ(std::vector<WPARAM>{SB_LINEDOWN}, second.scrolls);
    EXPECT_EQ(std::vector<WPARAM>{'A'}, second.keys);
    EXPECT_TRUE(first.scrolls.empty());
    SetVolumeKeyTarget(nullptr);
}

bool AliceLookup(unsigned int contactId, HistoryContact& out)
{
    if (contactId != 7)
        return false;
    out.m_strProtocol = CZavString(L"Uvo");
    out.m_strAccount = CZavString(L"100200");
    out.m_strAccountName = CZavString(L"300400");
    out.m_strAlias = CZavString(L"Alice");
    return true;
}

// The viewer takes the keys from the message window while it is open and gives them back.
TEST(VolumeKeys, TheViewerScrollsItsLogThenGivesTheKeysBack)
{
    std::wstring history = W(GetAppDir()) + L"History";
    ZavTest::RemoveTree(history);
    SetHistoryContactLookup(AliceLookup);
    GetGlobalSettings()->m_bSaveHistory = 1;
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(0, AppendToHistory(7, i & 1, 1700000000, CZavString(L"a line of the long history")));
    CMessageWindowSettings settings(static_cast<Services::CSettingsStore*>(nullptr));
    settings.m_bVolumeForScroll = 1;
    settings.CreateFonts();
    CRecordingWindow window(0);
    ShowWindow(window.hwnd(), SW_SHOW);
    SetVolumeKeyTarget(window.hwnd());
    int before = -1, after = -1;
    {
        CHistoryDlg viewer(7, &settings);
        DlgTest::RunWithScript([&] { viewer.DoModal(window.hwnd()); },
                               [&] {
                                   HWND dialog = WaitForDialog();
                                   ASSERT_NE(nullptr, dialog);
                                   // The log opens at its end: go to the top first.
                                   SendMessageW(*viewer.GetLogView(), WM_VSCROLL, SB_TOP, 0);
                                   before = viewer.GetLogView()->GetScrollPos();
                                   DlgTest::Key(VK_F7);
                                   DlgTest::Key(VK_F7);
                                   WaitFor([&] { return viewer.GetLogView()->GetScrollPos() != before; });
                                   after = viewer.GetLogView()->GetScrollPos();
                                   SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                               });
    }
    EXPECT_GT(after, before);
    EXPECT_TRUE(window.scrolls.empty());
    EXPECT_EQ(window.hwnd(), SetVolumeKeyTarget(nullptr)) << "the message window has the keys again";
    SetHistoryContactLookup(nullptr);
    ZavTest::RemoveTree(history);
}

} // namespace
