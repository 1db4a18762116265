// Full-screen dialogs and the shell layer: title-bar button, soft keys, screen and input panel.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>
#include "Shell.h"
#include "UiTestRes.h"
#include "UiTestUtil.h"
#include "ZavWMUI_BigDlg.h"

using namespace UiTest;

namespace
{
// Records the hooks the dialog calls and runs one script inside the modal loop. The timer started
// in OnInitDialog leads to the WM_APP message that runs the script. DoModal returns only once the
// dialog has ended, so a script has to end it, and what the script captures by reference can be
// checked afterwards.
class CTestBigDlg : public UI::CZavWMUI_BigDlg
{
public:
    TCommandButton GetCommandButton() override { return kind; }
    int GetSoftKeyCap(TSoftKey key, CZavString& caption) override
    {
        // A null text answers 0, which stands for a key without a caption. Such a key is still
        // there and still reports its taps.
        const wchar_t* text = key == ESoftKeyLeft ? left : right;
        if (!text)
            return 0;
        caption = CZavString(text);
        return 1;
    }
    void OnSoftKey(TSoftKey key) override { softKeys.push_back(key); }
    void OnCommandButton() override
    {
        ++commandButtons;
        // The base still has to run: it does the button's real work, and the kind 0 cases count on
        // it to save and end with OK.
        CZavWMUI_BigDlg::OnCommandButton();
    }
    int DoDataExchange(int save) override
    {
        if (save)
            ++saves;
        // Loads and saves are both accepted; only saves are counted.
        return 1;
    }
    void OnScreenSizeChanged() override { ++screenChanges; }
    void OnActivate(int state, int /*minimized*/, HWND /*other*/) override { activations.push_back(state); }
    void OnInitDialog() override
    {
        CZavWMUI_BigDlg::OnInitDialog();
        SetTimer(m_hWnd, kScriptTimer, 10, nullptr);
    }
    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP && script)
        {
            // The script is copied and cleared before it runs. A script that pumps messages could
            // otherwise be started again by a second WM_APP, and clearing the member during the
            // call would destroy the function being run.
            auto run = script;
            script = nullptr;
            run(*this);
            return 0;
        }
        return CZavWMUI_BigDlg::OnMessage(message, wParam, lParam);
    }
    void OnTimer(unsigned int id, TIMERPROC /*proc*/) override { OnScriptedDialogTimer(m_hWnd, id); }
    HWND Handle() const { return m_hWnd; }
    // Bit 0 of the flags tells whether the input panel is up.
    bool RecordSaysSipUp() const { return (m_activateRecord.dwFlags & 1) != 0; }
    DWORD RecordSize() const { return m_activateRecord.cbSize; }

    TCommandButton kind = ECommandButtonCancel;
    const wchar_t* left = L"Save";
    const wchar_t* right = nullptr;
    // Both lists keep the order of arrival. In softKeys the left key is 0 and the right key is 1.
    std::vector<int> softKeys, activations;
    int commandButtons = 0, saves = 0, screenChanges = 0;
    std::function<void(CTestBigDlg&)> script;
};

std::wstring CaptionOf(HWND bar, int id)
{
    wchar_t text[64] = L"?";
    TBBUTTONINFOW info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_TEXT;
    info.pszText = text;
    info.cchText = 64;
    // A negative answer means that the bar has no button with this id. The separate text keeps
    // that apart from a button whose caption is empty.
    if (SendMessageW(bar, TB_GETBUTTONINFOW, id, reinterpret_cast<LPARAM>(&info)) < 0)
        return L"<none>";
    return text;
}

void TapKey(HWND bar, int key)
{
    RECT rc;
    GetClientRect(bar, &rc);
    // Each key takes half of the bar, so a quarter and three quarters of the width are the centres
    // of the halves: on a bar 240 wide the taps land at 60 and 180.
    Tap(bar, key == 0 ? rc.right / 4 : rc.right * 3 / 4, rc.bottom / 2);
}

RECT WindowRectOf(HWND hwnd)
{
    RECT rc = {};
    GetWindowRect(hwnd, &rc);
    return rc;
}
} // namespace

struct KindCase
{
    const char* name;
    // Kept as an int and cast to the enum in the test, so the table can also hold a value such as
    // 7, which gets no title-bar button.
    int kind;
    int titleCommand;  // 0: no title-bar control
};

// The soft keys have to be the same for each kind; only the title-bar control differs. Everything
// about the bar is read inside the script, because the window is gone once DoModal returns.
TEST(BigDlg, TitleButtonAndSoftKeysByKind)
{
    const KindCase cases[] = {
        {"cancel", 0, IDCANCEL},
        {"done", 1, IDOK},
        {"none", 7, 0},
    };
    for (const KindCase& c : cases)
    {
        CTestBigDlg dlg;
        dlg.kind = static_cast<UI::CZavWMUI_BigDlg::TCommandButton>(c.kind);
        HWND bar = nullptr;
        int title = -1;
        RECT titleRect = {};
        std::wstring leftCaption, rightCaption;
        int leftId = 0, rightId = 0;
        std::vector<int> keysAfterTaps;
        dlg.script = [&](CTestBigDlg& d) {
            bar = d.Menu();
            title = ZavShellGetTitleButton(d.Handle(), &titleRect);
            leftId = UI::CZavWMUI_BigDlg::GetSoftKeyId(bar, UI::CZavWMUI_BigDlg::ESoftKeyLeft);
            rightId = UI::CZavWMUI_BigDlg::GetSoftKeyId(bar, UI::CZavWMUI_BigDlg::ESoftKeyRight);
            leftCaption = CaptionOf(bar, leftId);
            rightCaption = CaptionOf(bar, rightId);
            // The right key has no caption in this test, yet both taps must be reported, giving
            // {0, 1}.
            TapKey(bar, 0);
            TapKey(bar, 1);
            Pump();
            // Copied here, after the pump, so that only these two taps count and not what happens
            // while the dialog closes.
            keysAfterTaps = d.softKeys;
            // A real tap on the title-bar control ends the dialog; without one, OK does.
            if (title)
            {
                // The rectangle is in screen coordinates, so its centre can be clicked without
                // conversion.
                POINT centre = {(titleRect.left + titleRect.right) / 2, (titleRect.top + titleRect.bottom) / 2};
                ClickScreen(centre);
            }
            else
                PostMessageW(d.Handle(), WM_COMMAND, IDOK, 0);
            // Ends the wait after ten seconds if the click is lost, so the run cannot hang in
            // DoModal.
            SetTimer(d.Handle(), kFallbackTimer, 10000, nullptr);
        };
        int result = dlg.DoModal(IDD_TEST_BIGDLG, Instance(), nullptr);
        SCOPED_TRACE(c.name);
        // Without a bar the script did not run or the bar was not created, and the checks below
        // would mean nothing.
        ASSERT_NE(nullptr, bar);
        EXPECT_EQ(c.titleCommand, title);
        EXPECT_EQ(40002, leftId);
        EXPECT_EQ(40004, rightId);
        EXPECT_EQ(L"Save", leftCaption);
        EXPECT_EQ(L"", rightCaption);
        EXPECT_EQ((std::vector<int>{0, 1}), keysAfterTaps);
        // Kind 0 ends with OK too, although its title-bar command is IDCANCEL. Each kind saves
        // exactly once.
        EXPECT_EQ(IDOK, result);
        EXPECT_EQ(1, dlg.saves);
        // With no title-bar control the posted IDOK ends the dialog, and that must not count as
        // the command button.
        EXPECT_EQ(c.titleCommand ? 1 : 0, dlg.commandButtons);
        EXPECT_FALSE(IsWindow(bar));
    }
}

// One message sent to an open dialog of the given kind, with the result, saves and command button
// calls it must lead to.
struct EndCase
{
    const char* name;
    int kind;
    UINT message;
    WPARAM wParam;
    int result, saves, commandButtons;
};

// The command button is counted only when the command is the one of the kind's title-bar button:
// IDCANCEL for kind 0, IDOK for kind 1. That is why OK saves in both kinds but gives a count of 0
// for the first and 1 for the second.
TEST(BigDlg, OkCancelAndTheDesktopCloseBox)
{
    const EndCase cases[] = {
        // The device's Cancel of kind 0 is the title-bar button: it saves and ends with OK.
        {"kind 0, cancel", 0, WM_COMMAND, IDCANCEL, IDOK, 1, 1},
        {"kind 0, ok", 0, WM_COMMAND, IDOK, IDOK, 1, 0},
        // The desktop's close command (its close box is gone, Alt+F4 stays) is Cancel without
        // saving, whatever the kind.
        {"kind 0, close box", 0, WM_SYSCOMMAND, SC_CLOSE, IDCANCEL, 0, 0},
        {"kind 1, close box", 1, WM_SYSCOMMAND, SC_CLOSE, IDCANCEL, 0, 0},
        {"kind 1, cancel", 1, WM_COMMAND, IDCANCEL, IDCANCEL, 0, 0},
        {"kind 1, ok", 1, WM_COMMAND, IDOK, IDOK, 1, 1},
        {"no button, cancel", 3, WM_COMMAND, IDCANCEL, IDCANCEL, 0, 0},
    };
    for (const EndCase& c : cases)
    {
        CTestBigDlg dlg;
        dlg.kind = static_cast<UI::CZavWMUI_BigDlg::TCommandButton>(c.kind);
        // Sent rather than posted, so the dialog has handled the message before the script
        // returns.
        dlg.script = [&](CTestBigDlg& d) { SendMessageW(d.Handle(), c.message, c.wParam, 0); };
        EXPECT_EQ(c.result, dlg.DoModal(IDD_TEST_BIGDLG, Instance(), nullptr)) << c.name;
        EXPECT_EQ(c.saves, dlg.saves) << c.name;
        EXPECT_EQ(c.commandButtons, dlg.commandButtons) << c.name;
    }
}

// The dialog and its bar have to share the work area without gap or overlap. With a work area from
// 0 to 1000 and a bar 40 high, the dialog would span 0 to 960 and the bar 960 to 1000.
TEST(BigDlg, FillsTheWorkAreaAboveItsBar)
{
    CTestBigDlg dlg;
    RECT dlgRect = {}, barRect = {}, titleRect = {};
    POINT client = {0, 0};
    dlg.script = [&](CTestBigDlg& d) {
        // Lets pending size and paint messages run before anything is measured.
        Pump();
        dlgRect = WindowRectOf(d.Handle());
        barRect = WindowRectOf(d.Menu());
        EXPECT_EQ(IDCANCEL, ZavShellGetTitleButton(d.Handle(), &titleRect));
        // The client area's origin on the screen; its y is the lower edge of the caption and
        // limits the title-bar control below.
        ClientToScreen(d.Handle(), &client);
        EXPECT_TRUE(IsWindowVisible(d.Menu()));
        // The bar is in front of the dialog: what is at its centre is the bar.
        RECT rc = WindowRectOf(d.Menu());
        POINT centre = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        EXPECT_EQ(d.Menu(), WindowFromPoint(centre));
        ::EndDialog(d.Handle(), IDCANCEL);
    };
    dlg.DoModal(IDD_TEST_BIGDLG, Instance(), nullptr);
    RECT wa;
    // Read after the dialog has closed, so the comparison also relies on the work area being the
    // same as while it was open.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
    EXPECT_EQ(wa.left, dlgRect.left);
    EXPECT_EQ(wa.top, dlgRect.top);
    EXPECT_EQ(wa.right, dlgRect.right);
    EXPECT_EQ(barRect.top, dlgRect.bottom);
    EXPECT_EQ(wa.left, barRect.left);
    EXPECT_EQ(wa.right, barRect.right);
    EXPECT_EQ(wa.bottom, barRect.bottom);
    EXPECT_EQ(ZavShellGetMenuBarHeight(), barRect.bottom - barRect.top);
    // The Cancel control sits in the caption, inside the window.
    EXPECT_GE(titleRect.top, dlgRect.top);
    EXPECT_LE(titleRect.bottom, client.y);
    EXPECT_LT(titleRect.right, dlgRect.right);
    EXPECT_GT(titleRect.right - titleRect.left, 0);
}

TEST(BigDlg, CaptionsChangeAndDisabledKeysDoNothing)
{
    CTestBigDlg dlg;
    std::wstring left, right;
    std::vector<int> keys;
    dlg.script = [&](CTestBigDlg& d) {
        // Changing the fields alone does nothing to the bar; SetSoftKeys has to ask GetSoftKeyCap
        // for the captions again.
        d.left = L"Send";
        d.right = L"Menu";
        d.SetSoftKeys();
        left = CaptionOf(d.Menu(), 40002);
        right = CaptionOf(d.Menu(), 40004);
        // The third argument makes 0 a position and not a command id, so this disables the left
        // key.
        EXPECT_EQ(S_OK, SHEnableSoftkey(d.Menu(), 0, TRUE, FALSE));
        TBBUTTON button = {};
        SendMessageW(d.Menu(), TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&button));
        EXPECT_EQ(0, button.fsState & TBSTATE_ENABLED);
        // Both keys are tapped, but only the enabled right one may report, which leaves {1}.
        TapKey(d.Menu(), 0);
        TapKey(d.Menu(), 1);
        Pump();
        keys = d.softKeys;
        // The bar has two keys, so position 5 does not exist and has to be refused.
        EXPECT_EQ(E_INVALIDARG, SHEnableSoftkey(d.Menu(), 5, TRUE, TRUE));
        // A null bar has no keys; the answer is -1 and not some id.
        EXPECT_EQ(-1, UI::CZavWMUI_BigDlg::GetSoftKeyId(nullptr, UI::CZavWMUI_BigDlg::ESoftKeyLeft));
        ::EndDialog(d.Handle(), IDCANCEL);
    };
    dlg.DoModal(IDD_TEST_BIGDLG, Instance(), nullptr);
    EXPECT_EQ(L"Send", left);
    EXPECT_EQ(L"Menu", right);
    EXPECT_EQ((std::vector<int>{1}), keys);
}

TEST(BigDlg, InputPanelAndScreenChanges)
{
    // The panel is raised before the dialog opens, so finding it down in the script shows that
    // opening the dialog lowered it.
    SipShowIM(SIPF_ON);
    CTestBigDlg dlg;
    // These start with the opposite of the expected values, so a script that never ran makes the
    // test fail.
    bool sipAfterInit = true;
    int afterSipUp = -1, afterSipDown = -1, afterReset = -1, afterOther = -1;
    bool recordUp = false, recordDown = true;
    DWORD recordSize = 0;
    dlg.script = [&](CTestBigDlg& d) {
        sipAfterInit = ZavShellIsSipUp() != FALSE;
        recordSize = d.RecordSize();
        Pump();
        // Opening the dialog may already have reported changes. The later counts are taken
        // relative to this one, after the pump.
        int base = d.screenChanges;
        SipShowIM(SIPF_ON);
        Pump();
        afterSipUp = d.screenChanges - base;
        // Read while the panel is up, because the next step lowers it and changes the record
        // again.
        recordUp = d.RecordSaysSipUp();
        SipShowIM(SIPF_OFF);
        Pump();
        afterSipDown = d.screenChanges - base;
        recordDown = d.RecordSaysSipUp();
        // These two are sent directly and need no pump. The reset raises the count from 2 to 3;
        // the work area message has to leave it at 3.
        SendMessageW(d.Handle(), WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
        afterReset = d.screenChanges - base;
        SendMessageW(d.Handle(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
        afterOther = d.screenChanges - base;
        ::EndDialog(d.Handle(), IDCANCEL);
    };
    dlg.DoModal(IDD_TEST_BIGDLG, Instance(), nullptr);
    EXPECT_FALSE(sipAfterInit);
    EXPECT_EQ(12u, recordSize);
    EXPECT_EQ(1, afterSipUp);
    EXPECT_TRUE(recordUp);
    EXPECT_EQ(2, afterSipDown);
    EXPECT_FALSE(recordDown);
    EXPECT_EQ(3, afterReset);
    EXPECT_EQ(3, afterOther);
    // Guards the call of front() below, which is undefined on an empty vector.
    ASSERT_FALSE(dlg.activations.empty());
    // State 0 is WA_INACTIVE, so the first message the dialog gets has to be an activation.
    EXPECT_NE(0, dlg.activations.front());
}

TEST(Shell, EntriesByNameAndNumber)
{
    HMODULE shell = LoadLibraryW(L"aygshell.dll");
    ASSERT_NE(nullptr, shell);
    const char* names[] = {"SHInitDialog", "SHCreateMenuBar", "SHEnableSoftkey", "SHHandleWMActivate",
                           "SHHandleWMSettingChange", "SHFullScreen", "SHInitExtraControls", "SHRecognizeGesture",
                           "SipShowIM"};
    for (const char* name : names)
        EXPECT_NE(nullptr, GetProcAddress(shell, name)) << name;
    // A number in place of the name pointer asks GetProcAddress for an ordinal. Ordinal 40 and the
    // name have to lead to the same function.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(shell, "SHRecognizeGesture")),
              reinterpret_cast<void*>(GetProcAddress(shell, reinterpret_cast<LPCSTR>(40))));
    FreeLibrary(shell);

    Host host(600, 420, 100, 100);
    EXPECT_TRUE(SHFullScreen(host.hwnd(), SHFS_HIDETASKBAR | SHFS_HIDESTARTICON));
    // The mask keeps the show and hide bits of the taskbar and the start icon and drops the
    // others. Hiding both gives 0x22 and showing both gives 0x11, so each call also has to clear
    // the opposite bits of the one before.
    EXPECT_EQ(static_cast<DWORD>(SHFS_HIDETASKBAR | SHFS_HIDESTARTICON), ZavShellGetFullScreenState() & 0x33);
    EXPECT_TRUE(SHFullScreen(host.hwnd(), SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON));
    EXPECT_EQ(static_cast<DWORD>(SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON), ZavShellGetFullScreenState() & 0x33);
    EXPECT_FALSE(SHFullScreen(nullptr, SHFS_HIDETASKBAR));

    // No button held: no gesture.
    SHRGINFO gesture = {sizeof(gesture), host.hwnd(), {5, 5}, SHRG_RETURNCMD};
    EXPECT_EQ(0u, SHRecognizeGesture(&gesture));
    EXPECT_TRUE(SHInitExtraControls());
}

// A window that is not a full-screen dialog may own a bar too. It has to keep its position and
// size, and the bar has to follow its visibility.
TEST(Shell, MenuBarFromAMenuResourceLeavesAPlainWindowAlone)
{
    Host host(600, 420, 120, 150);
    RECT before = WindowRectOf(host.hwnd());
    SHMENUBARINFO info = {};
    info.cbSize = sizeof(info);
    info.hwndParent = host.hwnd();
    // With SHCMBF_HMENU the id in nToolBarId names a menu resource, whose items become the keys.
    info.dwFlags = SHCMBF_HMENU | SHCMBF_HIDESIPBUTTON;
    info.nToolBarId = IDR_TEST_MENUBAR;
    info.hInstRes = Instance();
    ASSERT_TRUE(SHCreateMenuBar(&info));
    ASSERT_NE(nullptr, info.hwndMB);
    RECT after = WindowRectOf(host.hwnd());
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_EQ(2, SendMessageW(info.hwndMB, TB_BUTTONCOUNT, 0, 0));
    EXPECT_EQ(0x8037, UI::CZavWMUI_BigDlg::GetSoftKeyId(info.hwndMB, UI::CZavWMUI_BigDlg::ESoftKeyLeft));
    EXPECT_EQ(0x8039, UI::CZavWMUI_BigDlg::GetSoftKeyId(info.hwndMB, UI::CZavWMUI_BigDlg::ESoftKeyRight));
    // An empty caption clears the text but keeps the button: its command is still found at index
    // 1, and the left key keeps its own caption.
    UI::CZavWMUI_BigDlg::SetSoftKeyCap(info.hwndMB, 0x8039, L"");
    EXPECT_EQ(L"", CaptionOf(info.hwndMB, 0x8039));
    EXPECT_EQ(L"L", CaptionOf(info.hwndMB, 0x8037));
    EXPECT_EQ(1, SendMessageW(info.hwndMB, TB_COMMANDTOINDEX, 0x8039, 0));

    // Hidden with its window, shown with it again.
    ShowWindow(host.hwnd(), SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(info.hwndMB));
    ShowWindow(host.hwnd(), SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(info.hwndMB));

    // Copied from the request that worked, so the parent and module are valid and the unknown
    // resource id is left to make the call fail.
    SHMENUBARINFO missing = info;
    missing.dwFlags = 0;
    missing.nToolBarId = 4321;
    EXPECT_FALSE(SHCreateMenuBar(&missing));
}

TEST(BigDlg, SoftKeysComeFromTheResourceWhateverMenusExist)
{
    // Thirty menus and more, until the handle that equals the bar's resource id is a live menu:
    // the bar must still be built from the resource.
    std::vector<HMENU> menus;
    // Creates at least 30 menus and then goes on until handle value 101 is a live menu, with a
    // limit of 600 so that the loop ends even if the value never comes up.
    for (int i = 0; i < 30 || (i < 600 && !IsMenu(reinterpret_cast<HMENU>(static_cast<UINT_PTR>(101)))); ++i)
    {
        HMENU menu = CreateMenu();
        // Each menu has a single item with another text, so a bar built from one of them would
        // show up in the count and the captions.
        AppendMenuW(menu, MF_STRING, 7000 + i, L"other");
        menus.push_back(menu);
    }
    // Noted while the menus exist, for the trace message. The checks below have to hold whether or
    // not the clash came about.
    bool clash = IsMenu(reinterpret_cast<HMENU>(static_cast<UINT_PTR>(101))) != FALSE;

    CTestBigDlg dlg;
    dlg.left = L"Save";
    dlg.right = L"Menu";
    int count = -1, leftId = 0, rightId = 0;
    std::wstring left, right;
    std::vector<int> keys;
    dlg.script = [&](CTestBigDlg& d) {
        HWND bar = d.Menu();
        count = static_cast<int>(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
        leftId = UI::CZavWMUI_BigDlg::GetSoftKeyId(bar, UI::CZavWMUI_BigDlg::ESoftKeyLeft);
        rightId = UI::CZavWMUI_BigDlg::GetSoftKeyId(bar, UI::CZavWMUI_BigDlg::ESoftKeyRight);
        left = CaptionOf(bar, leftId);
        right = CaptionOf(bar, rightId);
        TapKey(bar, 0);
        TapKey(bar, 1);
        Pump();
        keys = d.softKeys;
        ::EndDialog(d.Handle(), IDCANCEL);
    };
    dlg.DoModal(IDD_TEST_BIGDLG, Instance(), nullptr);
    // Destroyed only after the dialog has closed, so the handles stay live while its bar is
    // created and used.
    for (HMENU menu : menus)
        DestroyMenu(menu);
    SCOPED_TRACE(clash ? "101 was a live menu handle" : "101 never became a menu handle");
    EXPECT_EQ(2, count);
    EXPECT_EQ(40002, leftId);
    EXPECT_EQ(40004, rightId);
    EXPECT_EQ(L"Save", left);
    EXPECT_EQ(L"Menu", right);
    EXPECT_EQ((std::vector<int>{0, 1}), keys);
}

TEST(BigDlg, TheTitleBarButtonIsTheOnlyOne)
{
    const int kinds[] = {0, 1, 7};
    for (int kind : kinds)
    {
        CTestBigDlg dlg;
        dlg.kind = static_cast<UI::CZavWMUI_BigDlg::TCommandButton>(kind);
        LONG style = 0;
        RECT window = {}, title = {};
        int command = -1;
        std::vector<LRESULT> hits;
        dlg.script = [&](CTestBigDlg& d) {
            Pump();
            // All of this is read in the script, as the window no longer exists after DoModal.
            style = GetWindowLongW(d.Handle(), GWL_STYLE);
            window = WindowRectOf(d.Handle());
            command = ZavShellGetTitleButton(d.Handle(), &title);
            POINT client = {0, 0};
            ClientToScreen(d.Handle(), &client);
            // Across the caption, from the right edge in: what each point would do.
            int y = (window.top + client.y) / 2;
            // The right edge lies outside the window, so the scan starts one pixel inside it: for
            // 800 it asks at 799, 797 and so on. A step of 2 still meets each button wider than
            // one pixel.
            for (int x = window.right - 1; x > window.left; x -= 2)
                hits.push_back(SendMessageW(d.Handle(), WM_NCHITTEST, 0, MAKELPARAM(x, y)));
            ::EndDialog(d.Handle(), IDCANCEL);
        };
        dlg.DoModal(IDD_TEST_BIGDLG, Instance(), nullptr);
        SCOPED_TRACE(kind);
        // Without WS_SYSMENU the system gives the caption no close box of its own.
        EXPECT_EQ(0, style & WS_SYSMENU);
        for (LRESULT hit : hits)
            EXPECT_TRUE(hit != HTCLOSE && hit != HTSYSMENU && hit != HTMAXBUTTON && hit != HTMINBUTTON) << hit;
        EXPECT_EQ(kind == 0 ? IDCANCEL : kind == 1 ? IDOK : 0, command);
        if (command)
        {
            // The device's button sits at the caption's right end, where the close box was.
            EXPECT_GT(title.right, window.right - ZavShellGetMenuBarHeight());
            // At least one point of the scan has to answer with the shell button's own code, which
            // shows that the button can be hit and does not just report a rectangle.
            EXPECT_NE(hits.end(), std::find(hits.begin(), hits.end(), static_cast<LRESULT>(HTOBJECT)));
        }
    }
}
