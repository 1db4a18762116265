// The program with the test plug-in changes its language the way a user does: the options
// dialog's language list driven by real keys, Apply and Cancel tapped on its soft keys. The
// dialog, the main window's soft keys and menu, a message bubble and the plug-in's accounts
// then speak the new language; and back to English.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <functional>
#include <string>
#include <vector>
#include "ProgramTestSupport.h"
#include "DlgTestUtil.h"
#include "UiTestUtil.h"
#include "OptionsDlgRes.h"
#include "PopupMenuModel.h"
#include "ProgramTexts.h"
#include "Shell.h"
#include "ShellNotify.h"
#include "Notifications.h"

namespace
{
using namespace DlgTest;

// What the user sees in one language.
struct Language
{
    const wchar_t* name;
    int listIndex;          // its place in the options' language list
    const wchar_t* menuKey; // the main window's left soft key
    const wchar_t* rightKey; // the right soft key with the account selected
    const wchar_t* applyKey;   // the options dialog's left soft key
    const wchar_t* langLabel;  // "User interface language:"
    std::vector<std::wstring> mainMenu; // the main menu's first texts, separators skipped
    const wchar_t* bubbleOpen;
    const wchar_t* bubbleHide;
};

const Language kEnglish = {L"English", 0, L"Menu", L"Account", L"Apply", L"User interface language:",
                           {L"Add/find users", L"My details", L"Hide offline contacts", L"Simple mode", L"Preferences"},
                           L"Open", L"Hide"};
const Language kRussian = {L"Russian", 1, L"Меню", L"Учётная запись", L"Применить", L"Язык интерфейса:",
                           {L"Добавить/найти", L"Мои данные", L"Только контакты в сети", L"Простой режим",
                            L"Настройки"},
                           L"Открыть", L"Скрыть"};

HWND FocusOf(DWORD thread)
{
    GUITHREADINFO info = {sizeof(info)};
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

struct BarSearch
{
    HWND owner;
    HWND bar;
};

BOOL CALLBACK FindBar(HWND hwnd, LPARAM param)
{
    BarSearch* search = reinterpret_cast<BarSearch*>(param);
    wchar_t name[64] = L"";
    GetClassNameW(hwnd, name, 64);
    if (std::wstring(name) == ZAVSHELL_MENUBAR_CLASS && GetWindow(hwnd, GW_OWNER) == search->owner)
    {
        search->bar = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The soft-key bar the shell made for the window.
HWND SoftKeyBar(HWND owner)
{
    BarSearch search = {owner, nullptr};
    EnumThreadWindows(GetWindowThreadProcessId(owner, nullptr), FindBar, reinterpret_cast<LPARAM>(&search));
    return search.bar;
}

std::wstring SoftKeyText(HWND bar, int index)
{
    TBBUTTON button = {};
    if (!bar || !SendMessageW(bar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button)))
        return L"?";
    wchar_t text[64] = {};
    TBBUTTONINFOW info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_TEXT;
    info.pszText = text;
    info.cchText = 64;
    SendMessageW(bar, TB_GETBUTTONINFOW, button.idCommand, reinterpret_cast<LPARAM>(&info));
    return text;
}

// The options page that shows now (a child dialog of the frame).
HWND VisiblePage(HWND dialog)
{
    for (HWND child = FindWindowExW(dialog, nullptr, kDialogClass, nullptr); child;
         child = FindWindowExW(dialog, child, kDialogClass, nullptr))
        if (IsWindowVisible(child))
            return child;
    return nullptr;
}

// Lets the dialog's thread work off what the keys queued.
void Flush(HWND dialog)
{
    SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 2000, nullptr);
    Sleep(60);
    SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 2000, nullptr);
}

std::wstring Describe(HWND hwnd)
{
    wchar_t name[64] = L"";
    GetClassNameW(hwnd, name, 64);
    return std::wstring(name) + L"#" + std::to_wstring(GetDlgCtrlID(hwnd)) + L"'" + UiTest::TextOf(hwnd) + L"'";
}

bool WaitFor(const std::function<bool()>& condition, DWORD ms)
{
    DWORD start = GetTickCount();
    while (!condition())
    {
        if (GetTickCount() - start > ms)
            return false;
        Sleep(20);
    }
    return true;
}

class LangEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Plugin().module || Plugin().Load(L"TestProto"));
        // A message's bubble goes within a fraction of a second, so the next one shows.
        g_nBubbleRounds = 1;
        g_nBubbleRoundMs = 100;
        g_nBubblePauseMs = 50;
        ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((AppDir() + L"Langs\\Zav_Russian.dll").c_str()));
        SeedOptions options;
        options.autoConnect = false;
        options.trayIcon = false;
        SeedProgram({{L"alice", -1, {{L"Bob", L""}}}}, options);
        ASSERT_TRUE(m_program.Start());
        m_account = m_program.AccountNamed(L"alice");
        m_bob = m_program.ContactNamed(L"Bob");
        ASSERT_NE(0u, m_bob);
    }
    void TearDown() override { m_program.Stop(); }

    // Opens the options over the main window and, with real keys, goes from the tab row to
    // the Interface tab, into the page and down to the language list; picks the language
    // there with an arrow key, taps Apply, records what the rebuilt dialog shows, and
    // leaves with Cancel (what Apply stored stays).
    struct DialogView
    {
        bool reachedRow = false;
        bool reachedList = false;
        int pickedIndex = -1;
        std::wstring applyKey, langLabel, pageAfterApply;
    };
    DialogView SwitchInOptions(const Language& from, const Language& to)
    {
        DialogView view;
        RunWithScript([&]() { m_program.Wnd()->OpenOptions(false); },
                      [&]() {
                          HWND dialog = WaitForWindow(MainThread(), kDialogClass, 5000);
                          if (!dialog)
                              return;
                          Sleep(300);
                          HWND bar = SoftKeyBar(dialog);
                          // Tab walks the controls and the tab row; from the row, General is
                          // first and Interface four steps right; Down enters the page.
                          for (int i = 0; i < 16 && Describe(FocusOf(MainThread())) != L"Button#0'FB'"; ++i)
                          {
                              Key(VK_TAB);
                              Flush(dialog);
                          }
                          view.reachedRow = Describe(FocusOf(MainThread())) == L"Button#0'FB'";
                          for (int i = 0; i < 4; ++i)
                              Key(VK_RIGHT);
                          Key(VK_DOWN);
                          Flush(dialog);
                          HWND page = VisiblePage(dialog);
                          HWND list = GetDlgItem(page, IDC_OPT_LANG);
                          // Skin, Colors, Turn off smilies, the pack, Scaled smilies, the language.
                          for (int i = 0; i < 8 && FocusOf(MainThread()) != list; ++i)
                          {
                              Key(VK_TAB);
                              Flush(dialog);
                          }
                          view.reachedList = FocusOf(MainThread()) == list;
                          Key(to.listIndex > from.listIndex ? VK_DOWN : VK_UP);
                          Flush(dialog);
                          view.pickedIndex = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
                          ClickSoftKey(bar, 0);
                          Flush(dialog);
                          // The pages are rebuilt once the store has run.
                          WaitFor(
                              [&]() {
                                  HWND shown = VisiblePage(dialog);
                                  return shown && UiTest::TextOf(GetDlgItem(shown, IDC_OPT_LANG_LABEL)) == to.langLabel;
                              },
                              3000);
                          HWND shown = VisiblePage(dialog);
                          view.langLabel = UiTest::TextOf(GetDlgItem(shown, IDC_OPT_LANG_LABEL));
                          view.pageAfterApply = GetDlgItem(shown, IDC_OPT_LANG) ? L"Interface" : L"another";
                          view.applyKey = SoftKeyText(SoftKeyBar(dialog), 0);
                          ClickSoftKey(SoftKeyBar(dialog), 1);
                          WaitGone(MainThread(), kDialogClass, 3000);
                      },
                      20000);
        m_program.Settle(300);
        return view;
    }

    // Waits on this (the program's) thread, letting the program work meanwhile.
    bool SettleUntil(const std::function<bool()>& condition, DWORD ms)
    {
        DWORD start = GetTickCount();
        while (!condition())
        {
            if (GetTickCount() - start > ms)
                return false;
            m_program.Settle(30);
        }
        return true;
    }

    std::vector<std::wstring> MainMenuTexts()
    {
        CPopupMenu menu;
        m_program.Wnd()->BuildMainMenu(menu);
        std::vector<std::wstring> texts;
        for (int i = 0; i < menu.m_items.GetCount() && texts.size() < 5; ++i)
            if (menu.m_items[i].m_nKind != CPopupMenuItem::KIND_SEPARATOR)
                texts.push_back(Wide(menu.m_items[i].m_sText));
        return texts;
    }

    // The last message bubble the program added: its two soft keys.
    bool LastBubbleKeys(std::wstring& open, std::wstring& hide)
    {
        std::vector<ZavShellNotifyCall> calls(ZavShellGetNotifyRecord(nullptr, 0) + 16);
        calls.resize(static_cast<size_t>(ZavShellGetNotifyRecord(calls.data(), static_cast<int>(calls.size()))));
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->op == L'A' && it->keys[1])
            {
                open = it->keyTitles[0];
                hide = it->keyTitles[1];
                return true;
            }
        return false;
    }

    void ExpectProgramSpeaks(const Language& lang)
    {
        HWND bar = m_program.Wnd()->GetMenuBar();
        EXPECT_EQ(lang.menuKey, SoftKeyText(bar, 0)) << lang.name;
        EXPECT_EQ(lang.rightKey, SoftKeyText(bar, 1)) << lang.name;
        EXPECT_EQ(lang.mainMenu, MainMenuTexts()) << lang.name;
        EXPECT_EQ(lang.name, Wide(m_program.Wnd()->Settings().m_interface.m_strLanguage));

        ZavShellClearNotifyRecord();
        DeliverMessage(m_bob, std::wstring(L"in ") + lang.name);
        std::wstring open, hide;
        EXPECT_TRUE(SettleUntil([&]() { return LastBubbleKeys(open, hide); }, 3000)) << lang.name;
        EXPECT_EQ(lang.bubbleOpen, open) << lang.name;
        EXPECT_EQ(lang.bubbleHide, hide) << lang.name;

        // The plug-in's account was told, once, by the protocols manager.
        std::vector<std::wstring> told = RequestsOf(m_account, L"Lang change");
        ASSERT_FALSE(told.empty()) << lang.name;
        EXPECT_EQ(std::wstring(L"Lang change|'") + lang.name + L"'|-", told.back()) << lang.name;
    }

    CProgram m_program;
    unsigned int m_account = 0;
    unsigned int m_bob = 0;
};

TEST_F(LangEndToEnd, OptionsLanguageListSwitchesTheProgramAndBack)
{
    // The account is selected at start: the right soft key names it.
    HWND bar = m_program.Wnd()->GetMenuBar();
    ASSERT_EQ(kEnglish.menuKey, SoftKeyText(bar, 0));
    ASSERT_EQ(kEnglish.rightKey, SoftKeyText(bar, 1));

    const struct Step
    {
        const Language& from;
        const Language& to;
    } steps[] = {{kEnglish, kRussian}, {kRussian, kEnglish}, {kEnglish, kRussian}, {kRussian, kEnglish}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::wstring(L"to ") + step.to.name);
        Plugin().clearLog();
        DialogView view = SwitchInOptions(step.from, step.to);
        EXPECT_TRUE(view.reachedRow);
        EXPECT_TRUE(view.reachedList);
        EXPECT_EQ(step.to.listIndex, view.pickedIndex);
        EXPECT_EQ(step.to.langLabel, view.langLabel);
        EXPECT_EQ(L"Interface", view.pageAfterApply);
        EXPECT_EQ(step.to.applyKey, view.applyKey);
        ExpectProgramSpeaks(step.to);
    }
}
} // namespace
