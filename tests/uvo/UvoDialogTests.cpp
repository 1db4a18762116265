// The Uvo account's small dialogs on real windows under Xvfb, driven by real keys and taps
// on their soft keys.
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include "DlgTestUtil.h"
#include "UvoAccount.h"
#include "UvoDialogs.h"
#include "UvoDialogsRes.h"

using namespace DlgTest;

namespace
{

// The templates are linked into this program: it plays the plug-in's module.
struct CModuleIsThisProgram
{
    CModuleIsThisProgram() { g_hPluginModule = GetModuleHandleW(nullptr); }
} s_module;

std::wstring ItemText(HWND dialog, int id)
{
    wchar_t text[2048] = {};
    GetDlgItemTextW(dialog, id, text, 2048);
    return text;
}

bool WaitFor(const std::function<bool()>& condition, DWORD ms = 2000)
{
    DWORD start = GetTickCount();
    while (!condition())
    {
        if (GetTickCount() - start > ms)
            return false;
        Sleep(10);
    }
    return true;
}

std::wstring Ws(const CZavString& s)
{
    return s.GetLength() ? std::wstring(reinterpret_cast<const wchar_t*>(s.Data()), s.GetLength()) : std::wstring();
}

// Types into the control, then taps a soft key; the dialog's result.
int TypeAndTap(CUvoSoftKeyDlg& dlg, int templateId, int control, const std::wstring& typed, int softKey,
               std::wstring* before = nullptr)
{
    int result = -1;
    RunWithScript([&]() { result = dlg.DoModal(templateId, static_cast<HINSTANCE>(g_hPluginModule), nullptr); },
                  [&]() {
                      HWND hwnd = WaitForWindow(MainThread(), kDialogClass);
                      if (!hwnd)
                          return;
                      HWND edit = GetDlgItem(hwnd, control);
                      if (before)
                          *before = ItemText(hwnd, control);
                      if (GetFocus() != edit)
                      {
                          RECT rc;
                          GetClientRect(edit, &rc);
                          Click(ScreenPoint(edit, rc.right / 2, rc.bottom / 2));
                          Sleep(100);
                      }
                      // Most of the text is put in at once; the last keys are real ones.
                      std::wstring head = typed.substr(0, typed.size() > 4 ? typed.size() - 4 : 0);
                      SetWindowTextW(edit, head.c_str());
                      SendMessageW(edit, EM_SETSEL, head.size(), head.size());
                      TypeText(typed.substr(head.size()).c_str());
                      WaitFor([&]() { return ItemText(hwnd, control).size() >= typed.size(); }, 5000);
                      ClickSoftKey(dlg.Menu(), softKey);
                  },
                  15000);
    return result;
}

TEST(UvoDialogs, TextsKeep255CharactersAndCancelReadsNothing)
{
    const std::wstring longText(300, L'q');
    const struct
    {
        const char* field;
        int softKey; // 0 confirms, 1 cancels
    } cases[] = {{"reason", 0}, {"reason", 1}, {"title", 0}, {"title", 1}, {"text", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.field) + (c.softKey ? " cancelled" : " confirmed"));
        std::string field = c.field;
        std::wstring shown;
        if (field == "reason")
        {
            CAuthRequestDlg dlg(nullptr, CZavString(L"Please authorize my request."));
            int result = TypeAndTap(dlg, IDD_UVO_AUTH_REQUEST, IDC_UVO_AUTH_REASON, longText, c.softKey, &shown);
            EXPECT_EQ(L"Please authorize my request.", shown);
            EXPECT_EQ(c.softKey ? 2 : 1, result);
            EXPECT_EQ(c.softKey ? std::wstring(L"Please authorize my request.") : std::wstring(255, L'q'),
                      Ws(dlg.m_reason));
        }
        else
        {
            CXStatusDlg dlg(nullptr, CZavString(L"Old title"), CZavString(L"Old text"));
            int control = field == "title" ? IDC_UVO_XSTATUS_TITLE : IDC_UVO_XSTATUS_TEXT;
            int result = TypeAndTap(dlg, IDD_UVO_XSTATUS, control, longText, c.softKey, &shown);
            EXPECT_EQ(field == "title" ? L"Old title" : L"Old text", shown);
            EXPECT_EQ(c.softKey ? 2 : 1, result);
            EXPECT_EQ(field == "title" && !c.softKey ? std::wstring(255, L'q') : std::wstring(L"Old title"),
                      Ws(dlg.m_title));
            EXPECT_EQ(field == "text" && !c.softKey ? std::wstring(255, L'q') : std::wstring(L"Old text"),
                      Ws(dlg.m_text));
        }
    }
}

TEST(UvoDialogs, AddContactNeedsANumberAndAGroup)
{
    const struct
    {
        const wchar_t* uin;
        const wchar_t* preset;
        bool groups;
        int result;       // -1: still open after OK
        int focus;        // where OK left the focus when it stayed open
        const wchar_t* group; // the chosen group when confirmed
    } cases[] = {
        {L"", L"", true, -1, IDC_UVO_ADD_UIN, nullptr},
        {L"123456", L"", false, -1, IDC_UVO_ADD_GROUP, nullptr},
        {L"123456", L"", true, 1, 0, L"Friends"},
        {L"123456", L"Wo", true, 1, 0, L"Work"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        CAddContactDlg dlg(nullptr, CZavString(c.uin), CZavString(L"Bob"), CZavString(c.preset));
        if (c.groups)
        {
            dlg.m_groups.Add(CZavString(L"Friends"));
            dlg.m_groups.Add(CZavString(L"Work"));
        }
        int result = -1, focus = 0;
        bool open = false;
        std::wstring title;
        RunWithScript([&]() { result = dlg.DoModal(IDD_UVO_ADD_CONTACT, static_cast<HINSTANCE>(g_hPluginModule), nullptr); },
                      [&]() {
                          HWND hwnd = WaitForWindow(MainThread(), kDialogClass);
                          if (!hwnd)
                              return;
                          wchar_t text[64] = {};
                          GetWindowTextW(hwnd, text, 64);
                          title = text;
                          ClickSoftKey(dlg.Menu(), 0);
                          Sleep(300);
                          open = IsWindowVisible(hwnd) != 0;
                          if (open)
                          {
                              GUITHREADINFO info = {sizeof(info)};
                              GetGUIThreadInfo(MainThread(), &info);
                              focus = GetDlgCtrlID(info.hwndFocus);
                              ClickSoftKey(dlg.Menu(), 1);
                          }
                      });
        EXPECT_EQ(L"Add contact", title);
        if (c.result < 0)
        {
            EXPECT_TRUE(open);
            EXPECT_EQ(c.focus, focus);
            EXPECT_EQ(2, result);
        }
        else
        {
            EXPECT_EQ(1, result);
            EXPECT_EQ(std::wstring(c.group), Ws(dlg.m_group));
            EXPECT_EQ(std::wstring(c.uin), Ws(dlg.m_uin));
            EXPECT_EQ(L"Bob", Ws(dlg.m_name));
        }
    }
}

} // namespace
