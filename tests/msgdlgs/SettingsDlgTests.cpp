// The message-window settings dialog on real windows and keys: what Apply stores, which page
// codes the pages report when the dialog goes, and the smilies page's dependent options.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "MessageWindowSettings.h"
#include "MessageWindowSettingsDlg.h"
#include "MessagingDlgsRes.h"
#include "MsgDlgTestUtil.h"
#include "ZavGuiRes.h"

namespace
{
using namespace MsgDlgTest;
using DlgTest::RunWithScript;

class CCodeRecorder : public MMessageWindowSettingsObserver
{
public:
    void OnSettingsChanged(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

// Drives one dialog from the script thread.
class CDriver
{
public:
    CDriver(CMessageWindowSettingsDlg& dialog, HWND hwnd) : m_dialog(dialog), m_hwnd(hwnd) {}

    // Taps the tab, scrolling the row to it first, and waits for its page.
    HWND Page(int index)
    {
        HWND shown = PageWindow(index);
        if (shown && IsWindowVisible(shown))
            return shown;
        RECT row = m_dialog.GetTabRowRect();
        int middle = (row.top + row.bottom) / 2;
        for (int tries = 0; tries < 8 && !TabAt(index, middle); ++tries)
        {
            int wanted = index < m_dialog.GetFirstVisible() ? CTabbedDlg::HIT_LEFT_ARROW : CTabbedDlg::HIT_RIGHT_ARROW;
            for (int x = row.left; x < row.right; ++x)
            {
                POINT pt = {x, middle};
                if (m_dialog.HitTestRow(pt) == wanted)
                {
                    ClickAt(DlgTest::ScreenPoint(m_hwnd, x + 2, middle));
                    break;
                }
            }
            Sleep(100);
        }
        int left = m_dialog.GetTabLeft(index);
        EXPECT_GE(left, 0) << "tab " << index << " is not in view";
        HWND page = nullptr;
        Retry([&] { ClickAt(DlgTest::ScreenPoint(m_hwnd, left + 6, middle)); },
              [&] {
                  page = PageWindow(index);
                  return page && IsWindowVisible(page);
              });
        Sleep(50);
        return page;
    }
    // The tab shows in the row at its left edge (not behind the arrows).
    bool TabAt(int index, int middle)
    {
        POINT pt = {m_dialog.GetTabLeft(index) + 6, middle};
        return pt.x >= 6 && m_dialog.HitTestRow(pt) == index;
    }
    HWND PageWindow(int index)
    {
        const int marker[] = {IDC_MWS_YOUR_NAME, IDC_MWS_MAX_LINES, IDC_MWS_SMILIES_NUM, IDC_MWS_REPLIES_AT_ONCE,
                              IDC_MWS_LEFT_SK};
        for (HWND child = GetWindow(m_hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (GetDlgItem(child, marker[index]))
                return child;
        return nullptr;
    }
    void Click(int page, int id) { EXPECT_TRUE(ToggleCheck(GetDlgItem(Page(page), id))) << "check box " << id; }
    void Type(int page, int id, const std::wstring& text)
    {
        EXPECT_TRUE(TypeInto(GetDlgItem(Page(page), id), text)) << "edit " << id;
    }
    void Apply() { SoftKey(m_hwnd, 0); }
    void Cancel() { SoftKey(m_hwnd, 1); }
    HWND Hwnd() const { return m_hwnd; }

private:
    CMessageWindowSettingsDlg& m_dialog;
    HWND m_hwnd;
};

class SettingsDlgTest : public ::testing::Test
{
protected:
    void SetUp() override { m_settings.reset(new CMessageWindowSettings(static_cast<Services::CSettingsStore*>(nullptr))); }

    // Runs the dialog as Run does (built, run modally, deleted) with the script acting on it.
    void Run(const std::function<void(CDriver&)>& script)
    {
        CMessageWindowSettingsDlg* dialog = new CMessageWindowSettingsDlg(m_settings.get(), &m_codes);
        RunWithScript([&] { dialog->DoModal(nullptr); },
                      [&] {
                          HWND hwnd = WaitForDialog();
                          ASSERT_NE(nullptr, hwnd);
                          WaitFor([&] { return dialog->GetTabCount() == 5; });
                          CDriver driver(*dialog, hwnd);
                          script(driver);
                      });
        delete dialog;
    }

    std::unique_ptr<CMessageWindowSettings> m_settings;
    CCodeRecorder m_codes;
};

std::vector<std::wstring> Replies(const CMessageWindowSettings& s)
{
    std::vector<std::wstring> out;
    for (int i = 0; i < s.m_replies.GetCount(); ++i)
        out.push_back(W(s.m_replies[i]));
    return out;
}

TEST_F(SettingsDlgTest, ApplyStoresAndReportsOnlyWhatTheWindowMustApply)
{
    const std::wstring longReply = L"a reply long enough to wrap in the edit of a small screen";
    struct TCase
    {
        const char* name;
        std::function<void(CDriver&)> edit;
        std::vector<int> codes;
        std::function<void(const CMessageWindowSettings&)> check;
    };
    const TCase cases[] = {
        {"only send on enter",
         [](CDriver& d) {
             d.Click(1, IDC_MWS_SEND_ON_ENTER);
             d.Apply();
         },
         {},
         [](const CMessageWindowSettings& s) {
             EXPECT_EQ(0, s.m_bSendOnEnter);
             // What the pages loaded comes back unchanged.
             EXPECT_EQ((std::vector<std::wstring>{L"Hi", L"How are you?", L"Bye"}), Replies(s));
             EXPECT_EQ(std::wstring(L"I"), W(s.m_strYourName));
             EXPECT_EQ(3u, s.m_nMaxLine);
             EXPECT_EQ(10u, s.m_nSmiliesNum);
             EXPECT_EQ(3u, s.m_nLeftSoftKey);
             EXPECT_EQ(2u, s.m_nRightSoftKey);
         }},
        {"names and replies",
         [](CDriver& d) {
             d.Click(0, IDC_MWS_SHOW_NAMES);
             d.Type(3, IDC_MWS_REPLIES, L"yes\nno");
             d.Apply();
         },
         {0},
         [](const CMessageWindowSettings& s) {
             EXPECT_EQ(0, s.m_bShowNames);
             EXPECT_EQ((std::vector<std::wstring>{L"yes", L"no"}), Replies(s));
         }},
        {"apply twice",
         [](CDriver& d) {
             d.Click(0, IDC_MWS_SHOW_TIME);
             d.Apply();
             d.Click(1, IDC_MWS_SEND_BUTTON);
             d.Apply();
             d.Type(0, IDC_MWS_YOUR_NAME, L"bob");
             d.Apply();
         },
         {0, 1},
         [](const CMessageWindowSettings& s) {
             EXPECT_EQ(1, s.m_bShowTime);
             EXPECT_EQ(0, s.m_bShowSendButton);
             EXPECT_EQ(std::wstring(L"bob"), W(s.m_strYourName));
         }},
        {"blank reply lines dropped, a wrapped reply kept whole",
         [&](CDriver& d) {
             d.Type(3, IDC_MWS_REPLIES, L"\none\n\n\ntwo\n" + longReply + L"\n\n");
             d.Apply();
         },
         {},
         [&](const CMessageWindowSettings& s) {
             EXPECT_EQ((std::vector<std::wstring>{L"one", L"two", longReply}), Replies(s));
         }},
        {"typed counts are clamped",
         [](CDriver& d) {
             d.Type(1, IDC_MWS_MAX_LINES, L"0");
             d.Type(2, IDC_MWS_SMILIES_NUM, L"150");
             d.Apply();
         },
         {1, 2},
         [](const CMessageWindowSettings& s) {
             EXPECT_EQ(1u, s.m_nMaxLine);
             EXPECT_EQ(99u, s.m_nSmiliesNum);
         }},
        {"a line count above the range",
         [](CDriver& d) {
             d.Type(1, IDC_MWS_MAX_LINES, L"9");
             d.Apply();
             EXPECT_EQ(5u, GetDlgItemInt(d.PageWindow(1), IDC_MWS_MAX_LINES, nullptr, FALSE));
         },
         {1},
         [](const CMessageWindowSettings& s) { EXPECT_EQ(5u, s.m_nMaxLine); }},
        {"the arrows stop at the top of the range",
         [](CDriver& d) {
             HWND page = d.Page(1);
             d.Type(1, IDC_MWS_MAX_LINES, L"4");
             RECT spin = {};
             GetWindowRect(GetDlgItem(page, IDC_MWS_MAX_LINES_SPIN), &spin);
             POINT up = {(spin.left + spin.right) / 2, spin.top + (spin.bottom - spin.top) / 4};
             for (int i = 0; i < 3; ++i)
             {
                 ClickAt(up);
                 Sleep(100);
             }
             EXPECT_EQ(5u, GetDlgItemInt(page, IDC_MWS_MAX_LINES, nullptr, FALSE));
             d.Apply();
         },
         {1},
         [](const CMessageWindowSettings& s) { EXPECT_EQ(5u, s.m_nMaxLine); }},
        {"options read when used report nothing",
         [](CDriver& d) {
             d.Click(1, IDC_MWS_TYPING);
             d.Click(2, IDC_MWS_COMPACT);
             d.Click(3, IDC_MWS_REPLIES_AT_ONCE);
             d.Click(4, IDC_MWS_VOLUME);
             d.Click(4, IDC_MWS_CARET_LR);
             d.Apply();
         },
         {},
         [](const CMessageWindowSettings& s) {
             EXPECT_EQ(0, s.m_bTypingNotify);
             EXPECT_EQ(1, s.m_bCompactPicker);
             EXPECT_EQ(1, s.m_bSendRepliesImmediately);
             EXPECT_EQ(0, s.m_bVolumeForScroll);
             EXPECT_EQ(0, s.m_bCaretLeftRight);
         }},
        {"toolbar and soft key",
         [](CDriver& d) {
             d.Click(2, IDC_MWS_SHOW_TB);
             HWND page = d.Page(4);
             SendDlgItemMessageW(page, IDC_MWS_LEFT_SK, CB_SETCURSEL, 4, 0);
             d.Apply();
         },
         {2, 4},
         [](const CMessageWindowSettings& s) {
             EXPECT_EQ(0, s.m_bShowToolbar);
             EXPECT_EQ(4u, s.m_nLeftSoftKey);
         }},
        {"cancel without apply",
         [](CDriver& d) {
             d.Click(0, IDC_MWS_SHOW_NAMES);
             d.Type(1, IDC_MWS_MAX_LINES, L"4");
         },
         {},
         [](const CMessageWindowSettings& s) {
             EXPECT_EQ(1, s.m_bShowNames);
             EXPECT_EQ(3u, s.m_nMaxLine);
         }},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        m_codes.codes.clear();
        Run([&](CDriver& d) {
            c.edit(d);
            d.Cancel();
        });
        EXPECT_EQ(c.codes, m_codes.codes);
        c.check(*m_settings);
    }
}

TEST_F(SettingsDlgTest, ToolbarOptionsFollowShowSmiliesBar)
{
    const int dependent[] = {IDC_MWS_TB_SEND, IDC_MWS_TB_SEND_LABEL, IDC_MWS_TB_SMILIES, IDC_MWS_TB_SMILIES_LABEL};
    for (int shown : {1, 0})
    {
        SCOPED_TRACE(shown);
        SetUp();
        m_settings->m_bShowToolbar = shown;
        std::vector<bool> loaded, toggled, back;
        Run([&](CDriver& d) {
            HWND page = d.Page(2);
            for (int id : dependent)
                loaded.push_back(IsWindowEnabled(GetDlgItem(page, id)) != 0);
            d.Click(2, IDC_MWS_SHOW_TB);
            for (int id : dependent)
                toggled.push_back(IsWindowEnabled(GetDlgItem(page, id)) != 0);
            d.Click(2, IDC_MWS_SHOW_TB);
            for (int id : dependent)
                back.push_back(IsWindowEnabled(GetDlgItem(page, id)) != 0);
            d.Cancel();
        });
        EXPECT_EQ(std::vector<bool>(4, shown != 0), loaded);
        EXPECT_EQ(std::vector<bool>(4, shown == 0), toggled);
        EXPECT_EQ(std::vector<bool>(4, shown != 0), back);
    }
}

// A font chosen with a font button is in the record at once and reported without Apply.
TEST_F(SettingsDlgTest, FontButtonTakesTheChoiceAtOnce)
{
    int before = m_settings->m_headFont.lfHeight;
    Run([&](CDriver& d) {
        HWND button = GetDlgItem(d.Page(0), IDC_MWS_HEAD_FONT);
        HWND font = nullptr;
        Retry([&] { ClickControl(button); },
              [&] {
                  font = WaitForDialog({d.Hwnd()}, 300);
                  return font != nullptr;
              });
        ASSERT_NE(nullptr, font);
        HWND sizes = GetDlgItem(font, IDC_FONT_SIZE);
        int count = static_cast<int>(SendMessageW(sizes, CB_GETCOUNT, 0, 0));
        ASSERT_GT(count, 1);
        // The last size, never the default's.
        SendMessageW(sizes, CB_SETCURSEL, count - 1, 0);
        SoftKey(font, 0);
        WaitFor([&] { return !IsWindow(font); });
        d.Cancel();
    });
    EXPECT_EQ((std::vector<int>{0}), m_codes.codes);
    EXPECT_NE(before, m_settings->m_headFont.lfHeight);
}

// Run builds, runs and deletes the dialog; its five pages carry their titles in order.
TEST_F(SettingsDlgTest, RunShowsFivePagesAndEndsOnCancel)
{
    std::vector<std::wstring> titles;
    RunWithScript([&] { CMessageWindowSettingsDlg::Run(nullptr, m_settings.get(), &m_codes); },
                  [&] {
                      HWND hwnd = WaitForDialog();
                      ASSERT_NE(nullptr, hwnd);
                      SoftKey(hwnd, 1);
                  });
    EXPECT_TRUE(m_codes.codes.empty());
    const wchar_t* expected[] = {L"History", L"Editor", L"Smilies", L"Replies", L"Controlling"};
    for (int code = 0; code < 5; ++code)
    {
        CMessageWindowSettingsPage page(code, m_settings.get(), nullptr);
        EXPECT_EQ(std::wstring(expected[code]), W(page.GetTitle()));
        EXPECT_EQ(0, page.GetIcons().GetCount());
    }
}

} // namespace
