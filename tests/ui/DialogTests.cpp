// Dialogs from templates: load and save, OK refused by the save, Cancel and the close box, pages.
#include <gtest/gtest.h>
#include <functional>
#include <vector>
#include "UiTestRes.h"
#include "UiTestUtil.h"
#include "ZavWMUI_Dlg.h"

using namespace UiTest;

namespace
{
// Counts the data exchange and runs a script once the dialog's loop is running.
class CTestDlg : public UI::CZavWMUI_Dlg
{
public:
    // The window handle is kept as seen here, to show that the object is already bound when this
    // runs. The timer leads to the script once messages are being dispatched.
    void OnInitDialog() override
    {
        ++inits;
        initHandle = m_hWnd;
        SetTimer(m_hWnd, kScriptTimer, 10, nullptr);
    }
    int DoDataExchange(int save) override
    {
        (save ? saves : loads)++;
        // Set anew by each load, so together with a load count of 1 it proves that the only load
        // came before the script.
        if (!save)
            loadsBeforeScript = !scriptRan;
        // Only a save can be refused, by a saveResult of 0; loads are accepted.
        return save ? saveResult : 1;
    }
    void OnCommand(int /*code*/, int id, HWND /*control*/) override
    {
        if (id == IDOK || id == IDCANCEL)
            endResults.push_back(EndDialog(id));
    }
    long OnMessage(unsigned int message, WPARAM /*wParam*/, LPARAM /*lParam*/) override
    {
        if (message == WM_APP && script)
        {
            scriptRan = true;
            // Copied and cleared first, so a second WM_APP during the script cannot start it
            // again.
            auto run = script;
            script = nullptr;
            run(*this);
        }
        return 0;
    }
    void OnTimer(unsigned int id, TIMERPROC /*proc*/) override { OnScriptedDialogTimer(m_hWnd, id); }
    HWND Handle() const { return m_hWnd; }

    int saveResult = 1;
    int inits = 0, loads = 0, saves = 0;
    bool scriptRan = false, loadsBeforeScript = false;
    HWND initHandle = nullptr;
    std::vector<int> endResults;
    std::function<void(CTestDlg&)> script;
};

struct Action
{
    UINT message;
    WPARAM wParam;
};

// The messages are sent in order to one dialog, and the last one has to end it; DoModal would not
// return otherwise.
struct ModalCase
{
    const char* name;
    int saveResult;
    std::vector<Action> actions;
    int expectedResult;
    int expectedSaves;
};

// The close box of a captioned window, in screen coordinates.
POINT CloseBoxOf(HWND hwnd)
{
    RECT wr;
    GetWindowRect(hwnd, &wr);
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    // The width of the left frame, taken to be the same on the right side.
    int frame = origin.x - wr.left;
    // Half a button in from the right frame and half a caption up from the client area. With a
    // right edge of 800, a frame of 8 and a button 36 wide, x is 800 - 8 - 18 - 1 = 773.
    POINT pt = {wr.right - frame - GetSystemMetrics(SM_CXSIZE) / 2 - 1, origin.y - GetSystemMetrics(SM_CYCAPTION) / 2};
    return pt;
}
} // namespace

// In the first case OK calls the save, which refuses, so the dialog stays open for the Cancel that
// follows. The result is IDCANCEL with one save counted.
TEST(Dialog, ModalEndsByTheRulesOfOkCancelAndClose)
{
    const ModalCase cases[] = {
        {"refused save keeps it open", 0, {{WM_COMMAND, IDOK}, {WM_COMMAND, IDCANCEL}}, IDCANCEL, 1},
        {"accepted save ends with OK", 1, {{WM_COMMAND, IDOK}}, IDOK, 1},
        {"cancel does not save", 1, {{WM_COMMAND, IDCANCEL}}, IDCANCEL, 0},
        {"close request cancels", 1, {{WM_CLOSE, 0}}, IDCANCEL, 0},
        {"close box cancels", 1, {{WM_SYSCOMMAND, SC_CLOSE}}, IDCANCEL, 0},
    };
    for (const ModalCase& c : cases)
    {
        CTestDlg dlg;
        dlg.saveResult = c.saveResult;
        dlg.script = [&c](CTestDlg& d) {
            for (const Action& a : c.actions)
                SendMessageW(d.Handle(), a.message, a.wParam, 0);
        };
        int result = dlg.DoModal(IDD_TEST_DIALOG, Instance(), nullptr);
        EXPECT_EQ(c.expectedResult, result) << c.name;
        EXPECT_EQ(c.expectedSaves, dlg.saves) << c.name;
        EXPECT_EQ(1, dlg.inits) << c.name;
        EXPECT_EQ(1, dlg.loads) << c.name;
        EXPECT_TRUE(dlg.loadsBeforeScript) << c.name;
        // The object has to let go of its window's handle once the dialog is over.
        EXPECT_EQ(nullptr, dlg.Handle()) << c.name;
    }
}

TEST(Dialog, RefusedSaveReportsZeroAndTheDialogStaysUsable)
{
    CTestDlg dlg;
    dlg.saveResult = 0;
    bool openAfterOk = false;
    dlg.script = [&](CTestDlg& d) {
        SendMessageW(d.Handle(), WM_COMMAND, IDOK, 0);
        // Gives a dialog that is wrongly closing the chance to do so before it is checked.
        Pump();
        openAfterOk = IsWindow(d.Handle()) && IsWindowVisible(d.Handle());
        // The same dialog now accepts the save, so the second OK ends it and endResults reads {0,
        // 1}.
        d.saveResult = 1;
        SendMessageW(d.Handle(), WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(IDOK, dlg.DoModal(IDD_TEST_DIALOG, Instance(), nullptr));
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ((std::vector<int>{0, 1}), dlg.endResults);
    EXPECT_EQ(2, dlg.saves);
}

TEST(Dialog, RealClickOnTheCloseBoxCancelsWithoutSaving)
{
    CTestDlg dlg;
    LRESULT hit = 0;
    dlg.script = [&](CTestDlg& d) {
        // A real click goes to whatever window is on top at that point, so the dialog is brought
        // to the front first.
        SetWindowPos(d.Handle(), HWND_TOPMOST, 500, 300, 0, 0, SWP_NOSIZE);
        Pump();
        POINT pt = CloseBoxOf(d.Handle());
        // Checks the aim apart from the click: the window itself has to call this point its close
        // box.
        hit = SendMessageW(d.Handle(), WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        ClickScreen(pt);
        // The click is handled by the dialog's loop; end it anyway should it never come.
        SetTimer(d.Handle(), kFallbackTimer, 10000, nullptr);
    };
    int result = dlg.DoModal(IDD_TEST_DIALOG, Instance(), nullptr);
    EXPECT_EQ(HTCLOSE, hit);
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(0, dlg.saves);
}

// Both ways of opening have to fail before OnInitDialog is reached: DoModal with -1, Create with
// null.
TEST(Dialog, MissingTemplateFails)
{
    CTestDlg dlg;
    EXPECT_EQ(-1, dlg.DoModal(4321, Instance(), nullptr));
    EXPECT_EQ(nullptr, dlg.Create(4321, Instance(), nullptr));
    EXPECT_EQ(0, dlg.inits);
}

TEST(Dialog, ModelessIsBoundAndDestroyedWithItsObject)
{
    Host host(600, 420, 240, 200);
    // On the heap, so that the object can be deleted while the host window still exists.
    auto* dlg = new CTestDlg;
    HWND hwnd = dlg->Create(IDD_TEST_PAGE, Instance(), host.hwnd());
    ASSERT_NE(nullptr, hwnd);
    EXPECT_EQ(hwnd, dlg->Handle());
    EXPECT_EQ(hwnd, dlg->initHandle);
    // The dialog's user data holds the object's address, which ties the window to its object.
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(dlg), GetWindowLongPtrW(hwnd, DWLP_USER));
    EXPECT_EQ(1, dlg->loads);
    EXPECT_NE(nullptr, dlg->GetDlgItem(IDC_TEST_LABEL));
    EXPECT_EQ(host.hwnd(), GetParent(hwnd));
    delete dlg;
    // Deleting the object has to destroy the window too, without waiting for the host to close.
    EXPECT_FALSE(IsWindow(hwnd));
}

namespace
{
class CTestTab : public UI::CZavWMUI_TabPan
{
public:
    void OnInitDialog() override { ++inits; }
    int inits = 0;
};

class CTestPage : public UI::CZavWMUI_SettingsPan
{
public:
    CZavString GetTitle() override { return CZavString(L"Page"); }
    CZavArray<int> GetIcons() override { return CZavArray<int>(1, 7); }
    ZavTabDlg::TDialogInfo GetDialog() override { return {GetModuleHandleW(nullptr), IDD_TEST_PAGE}; }
    void OnInitDialog() override { ++inits; }
    int DoDataExchange(int save) override
    {
        (save ? saves : loads)++;
        return 1;
    }
    int inits = 0, loads = 0, saves = 0;
};
} // namespace

TEST(Dialog, EmptyTabPageAndSettingsPage)
{
    Host host(600, 420, 240, 200);
    CTestTab tab;
    HWND empty = tab.CreateEmpty(host.hwnd());
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(1, tab.inits);
    EXPECT_EQ(host.hwnd(), GetParent(empty));
    EXPECT_TRUE(GetWindowLongW(empty, GWL_STYLE) & WS_CHILD);
    // An empty page starts without controls.
    EXPECT_EQ(nullptr, GetWindow(empty, GW_CHILD));
    // The size is given in dialog units, which depend on the page's font. With base units of 6 by
    // 13 this becomes 92 * 6 / 4 = 138 wide and 95 * 13 / 8 = 154 high.
    RECT units = {0, 0, 92, 95};
    MapDialogRect(empty, &units);
    EXPECT_EQ(units.right, tab.GetClientWidth());
    EXPECT_EQ(units.bottom, tab.GetClientHeight());
    wchar_t face[LF_FACESIZE] = {};
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(empty, WM_GETFONT, 0, 0));
    LOGFONTW lf = {};
    // Stops here if the page has no font, as the face name could not be read.
    ASSERT_TRUE(font && GetObjectW(font, sizeof(lf), &lf));
    lstrcpynW(face, lf.lfFaceName, LF_FACESIZE);
    EXPECT_STREQ(L"MS Shell Dlg", face);

    CTestPage page;
    HWND pageWnd = page.Create(host.hwnd());
    ASSERT_NE(nullptr, pageWnd);
    EXPECT_EQ(1, page.inits);
    EXPECT_EQ(1, page.loads);
    EXPECT_EQ(host.hwnd(), GetParent(pageWnd));
    // Used through the interface, to show that the settings page also works as a plain IPan.
    ZavTabDlg::IPan* pan = &page;
    EXPECT_EQ(1, pan->GetIcons().GetCount());
    EXPECT_NE(nullptr, page.GetDlgItem(IDC_TEST_LABEL));
}
