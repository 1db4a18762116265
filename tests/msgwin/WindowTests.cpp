// The message window end to end through the protocols manager and the test plug-in, and its
// tabs, soft keys, menu, blinking and seen reports and settings changes.
#include "MsgWinTestUtil.h"
#include "ChatPage.h"
#include "CommonDlgs.h"
#include "MessageEntry.h"
#include "MessageLog.h"
#include "ProgramTexts.h"
#include "../gui/ProgramTexts.h"
#include "SmiliesBar.h"
#include "SmileyPickerDlg.h"
#include "SmileyWidget.h"
#include "LogTestUtil.h"
#include "ZavWMMUI_Controller.h"

using namespace MsgWinTest;

namespace
{
std::wstring Hex(unsigned int value)
{
    wchar_t text[16];
    swprintf(text, 16, L"%u", value);
    return text;
}

int EntryIcon(CChatPage* page, int index)
{
    CMessageLog* log = page->GetLogView()->GetLog();
    if (index >= log->GetCount())
        return -100;
    return static_cast<CMessageEntry*>(log->GetEntry(index))->m_pHeader->m_nIcon;
}

int EntryCount(CChatPage* page)
{
    return page->GetLogView()->GetLog()->GetCount();
}

// Puts the keyboard into a page's input the way a user's tap does.
void FocusInput(CMessageWindow* window, CChatPage* page)
{
    SetForegroundWindow(*window);
    SetFocus(page->GetInput());
    PumpFor(30);
}
} // namespace

// ---- Sending ----

TEST_F(WindowFixture, TypedTextGoesToThePluginAndReturnsAsTheEchoAndTheAck)
{
    MakeWindow();
    Open(0);
    CChatPage* page = Page(0);
    ASSERT_NE(nullptr, page);
    FocusInput(m_pWindow, page);
    ASSERT_EQ(page->GetInput(), GetFocus());
    TypeText(L"hi");
    EXPECT_EQ(L"hi", InputText(0));
    EXPECT_EQ(0, EntryCount(page)) << "nothing is logged before the echo";
    PressKey(VK_RETURN);
    ASSERT_TRUE(PumpUntil([] { return Requests(L"Send message").size() == 1; }));
    EXPECT_EQ(L"m'hi'@" + Hex(Contact(0)) + L"|-", Requests(L"Send message")[0]);
    EXPECT_EQ(L"", InputText(0));
    ASSERT_TRUE(PumpUntil([&] { return EntryCount(page) == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return EntryIcon(page, 0) == 24; })) << "the ack sets the delivered icon";
}

TEST_F(WindowFixture, OfflineAccountKeepsTheText)
{
    MakeWindow();
    Open(0);
    Plugin().setStatus(TheWorld().account, 1);
    FocusInput(m_pWindow, Page(0));
    TypeText(L"later");
    PressKey(VK_RETURN);
    PumpFor(200);
    EXPECT_TRUE(Requests(L"Send message").empty());
    EXPECT_EQ(L"later", InputText(0));
    Plugin().setStatus(TheWorld().account, 2);
}

TEST_F(WindowFixture, MessageForAContactWithoutATabMakesNoTab)
{
    MakeWindow();
    Open(0);
    ThePeer().deliver(Contact(1), L"are you there?");
    ASSERT_TRUE(PumpUntil([&] { return m_host->m_waiting.size() == 1; }));
    EXPECT_FALSE(m_pWindow->HasTab(Contact(1)));
    EXPECT_EQ(1, m_pWindow->GetTabCount());
}

// ---- Typing ----

TEST_F(WindowFixture, TypingBeginsAndStopsAfterTheQuietTime)
{
    MakeWindow();
    Open(0);
    FocusInput(m_pWindow, Page(0));
    // Focus moves so far may have reported a stop; the typing starts here.
    Plugin().clearLog();
    m_host->m_typing.clear();
    TypeText(L"a");
    ASSERT_TRUE(PumpUntil([] { return !Requests(L"Typing notification").empty(); }));
    DWORD begun = GetTickCount();
    const std::wstring prefix = Hex(Contact(0)) + L"|";
    EXPECT_EQ(prefix + L"1", Requests(L"Typing notification").front());
    ASSERT_TRUE(PumpUntil([&] { return Requests(L"Typing notification").back() == prefix + L"0"; }, 5000));
    DWORD quiet = GetTickCount() - begun;
    EXPECT_GE(quiet, 2700u);
    EXPECT_LE(quiet, 4500u);
    for (int state : m_host->m_typing)
        EXPECT_TRUE(state == CChatPage::TYPING_ON || state == CChatPage::TYPING_OFF);
    EXPECT_EQ(CChatPage::TYPING_OFF, m_host->m_typing.back());
}

TEST_F(WindowFixture, TypingStopsAtOnceWhenTheFocusLeaves)
{
    MakeWindow();
    Open(0);
    FocusInput(m_pWindow, Page(0));
    TypeText(L"b");
    ASSERT_TRUE(PumpUntil([] { return !Requests(L"Typing notification").empty(); }));
    SetFocus(*Page(0)->GetLogView());
    const std::wstring stopped = Hex(Contact(0)) + L"|0";
    EXPECT_TRUE(PumpUntil([&] { return Requests(L"Typing notification").back() == stopped; }, 500));
}

TEST_F(WindowFixture, NoTypingIsSentWhileTypingNotifyIsOff)
{
    UINT saved = CChatPage::s_nTypingQuietMs;
    CChatPage::s_nTypingQuietMs = 200;
    MakeWindow([](CMessageWindowSettings& s) { s.m_bTypingNotify = 0; });
    Open(0);
    FocusInput(m_pWindow, Page(0));
    TypeText(L"quiet");
    PumpFor(400);
    SetFocus(*Page(0)->GetLogView());
    PumpFor(100);
    EXPECT_TRUE(Requests(L"Typing notification").empty());
    EXPECT_TRUE(m_host->m_typing.empty());
    CChatPage::s_nTypingQuietMs = saved;
}

TEST_F(WindowFixture, ThePeersTypingSwitchesTheTabIcons)
{
    MakeWindow();
    Open(0);
    ThePeer().postTyping(Contact(0), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_pWindow->FindTab(Contact(0))->m_icons[0] == CHost::kTypingImage; }));
    ThePeer().postTyping(Contact(0), 1);
    EXPECT_TRUE(PumpUntil([&] { return m_pWindow->FindTab(Contact(0))->m_icons[0] == CHost::kStatusImage; }));
}

// ---- Blinking and seen ----

TEST_F(WindowFixture, UnselectedTabBlinksUntilSelectedAndIsSeenOnce)
{
    MakeWindow();
    Open(0);
    Open(1);
    m_host->m_seen.clear();
    ThePeer().deliver(Contact(0), L"psst");
    ASSERT_TRUE(PumpUntil([&] { return m_pWindow->FindTab(Contact(0))->m_nBlinkIcon == 22; }));
    EXPECT_EQ(1, EntryCount(Page(0)));
    EXPECT_TRUE(m_host->m_seen.empty());
    m_pWindow->ActivateTab(Contact(0));
    EXPECT_EQ(-1, m_pWindow->FindTab(Contact(0))->m_nBlinkIcon);
    EXPECT_EQ(0, m_pWindow->GetBlinkCount());
    ASSERT_EQ(1u, m_host->m_seen.size());
    EXPECT_EQ(Contact(0), m_host->m_seen[0]);

    // On the selected tab of a visible window a message is seen at once.
    m_host->m_seen.clear();
    ThePeer().deliver(Contact(0), L"again");
    ASSERT_TRUE(PumpUntil([&] { return m_host->m_seen.size() == 1; }));
    EXPECT_EQ(-1, m_pWindow->FindTab(Contact(0))->m_nBlinkIcon);
}

TEST_F(WindowFixture, TabOfAHiddenWindowBlinksUntilTheWindowIsShown)
{
    MakeWindow();
    Open(0);
    m_pWindow->SetVisible(false);
    m_host->m_seen.clear();
    CLogEntryInfo entry(CLogEntryInfo::KindIncoming, 0, 25, CZavString(L"Peer"), CZavString(L"(1)"),
                        CZavString(L"offline hello"));
    m_pWindow->AddMessage(Contact(0), entry);
    EXPECT_EQ(25, m_pWindow->FindTab(Contact(0))->m_nBlinkIcon) << "the entry's icon";
    EXPECT_TRUE(m_host->m_seen.empty());
    m_pWindow->SetVisible(true);
    ASSERT_TRUE(PumpUntil([&] { return m_pWindow->FindTab(Contact(0))->m_nBlinkIcon == -1; }));
    EXPECT_FALSE(m_host->m_seen.empty());
}

// ---- Tabs ----

TEST_F(WindowFixture, ClosingTabsSelectsTheNeighbourOrHides)
{
    struct Case
    {
        const char* what;
        int tabs;
        int closed;
        int selectedAfter; // index into the contacts; -1 none
    };
    const Case cases[] = {{"selected middle", 3, 1, 2}, {"selected last", 3, 2, 1}, {"only", 1, 0, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeWindow();
        for (int i = 0; i < c.tabs; ++i)
            Open(i);
        m_pWindow->ActivateTab(Contact(c.closed));
        m_pWindow->RunMenuCommand(CMessageWindow::CMD_CLOSE_TAB);
        EXPECT_FALSE(m_pWindow->HasTab(Contact(c.closed)));
        EXPECT_EQ(c.tabs - 1, m_pWindow->GetTabCount());
        if (c.selectedAfter < 0)
        {
            EXPECT_EQ(-1, m_pWindow->GetCurrentTabId());
            EXPECT_FALSE(IsWindowVisible(*m_pWindow));
        }
        else
        {
            EXPECT_EQ(static_cast<int>(Contact(c.selectedAfter)), m_pWindow->GetCurrentTabId());
            EXPECT_TRUE(IsWindowVisible(*m_pWindow));
        }
        delete m_pWindow;
        m_pWindow = nullptr;
        m_host->m_pWindow = nullptr;
    }
}

TEST_F(WindowFixture, MinimizeKeepsTheTabsAndCloseRemovesThem)
{
    MakeWindow([](CMessageWindowSettings& s) {
        s.m_nLeftSoftKey = CMessageWindow::SK_MINIMIZE;
        s.m_nRightSoftKey = CMessageWindow::SK_CLOSE;
    });
    Open(0);
    Open(1);
    m_pWindow->OnSoftKey(UI::CZavWMUI_BigDlg::ESoftKeyLeft);
    EXPECT_FALSE(IsWindowVisible(*m_pWindow));
    EXPECT_EQ(2, m_pWindow->GetTabCount());
    m_pWindow->SetVisible(true);
    EXPECT_TRUE(IsWindowVisible(*m_pWindow));
    m_pWindow->OnSoftKey(UI::CZavWMUI_BigDlg::ESoftKeyRight);
    EXPECT_FALSE(IsWindowVisible(*m_pWindow));
    EXPECT_EQ(0, m_pWindow->GetTabCount());
    m_pWindow->SetVisible(true);
    EXPECT_FALSE(IsWindowVisible(*m_pWindow)) << "no tab, nothing to show";
}

TEST_F(WindowFixture, SoftKeyCaptionsFollowTheirActions)
{
    MakeWindow();
    const int expected[] = {118, 119, 231, 236, 128, 233};
    for (unsigned int action = 0; action <= 6; ++action)
    {
        m_pWindow->GetSettings().m_nLeftSoftKey = action;
        CZavString caption(L"x");
        EXPECT_EQ(1, m_pWindow->GetSoftKeyCap(UI::CZavWMUI_BigDlg::ESoftKeyLeft, caption));
        std::wstring want = action < 6 ? std::wstring(ProgramText(expected[action]).c_str()) : L"";
        EXPECT_EQ(want, std::wstring(caption.c_str())) << action;
    }
}

TEST_F(WindowFixture, LeftSoftKeySendsOrOpensTheMenuAtTheBottomLeft)
{
    MakeWindow([](CMessageWindowSettings& s) { s.m_nLeftSoftKey = CMessageWindow::SK_SEND; });
    Open(0);
    SetWindowTextW(Page(0)->GetInput(), L"by key");
    m_pWindow->OnSoftKey(UI::CZavWMUI_BigDlg::ESoftKeyLeft);
    ASSERT_TRUE(PumpUntil([] { return Requests(L"Send message").size() == 1; }));
    EXPECT_EQ(L"", InputText(0));

    m_pWindow->GetSettings().m_nLeftSoftKey = CMessageWindow::SK_MENU;
    m_pWindow->OnSoftKey(UI::CZavWMUI_BigDlg::ESoftKeyLeft);
    ASSERT_EQ(1u, Menus().size());
    RECT window;
    GetWindowRect(*m_pWindow, &window);
    EXPECT_EQ(3, Menus()[0].placement);
    EXPECT_EQ(window.left, Menus()[0].anchor.x);
    EXPECT_EQ(window.bottom, Menus()[0].anchor.y);
    m_pWindow->OnSoftKey(UI::CZavWMUI_BigDlg::ESoftKeyRight);
    ASSERT_EQ(2u, Menus().size());
    EXPECT_EQ(5, Menus()[1].placement);
    EXPECT_EQ(window.right, Menus()[1].anchor.x);
}

// ---- The window menu ----

TEST_F(WindowFixture, MenuHasReplyAndEditOnlyWhenTheyHoldItems)
{
    MakeWindow();
    Open(0);
    const std::wstring reply = ProgramText(120).c_str(), edit = ProgramText(126).c_str();

    // Replies and text in the focused input.
    FocusInput(m_pWindow, Page(0));
    SetWindowTextW(Page(0)->GetInput(), L"some text");
    m_pWindow->ShowMenu(true);
    ASSERT_EQ(1u, Menus().size());
    const ShownMenu& full = Menus()[0];
    EXPECT_TRUE(full.Has(L"item")) << "the plug-in's item";
    EXPECT_EQ(L"-", full.texts[1]) << "a separator after the protocol's items";
    ASSERT_NE(nullptr, full.SubMenu(reply));
    EXPECT_EQ(3u, full.SubMenu(reply)->size());
    ASSERT_NE(nullptr, full.SubMenu(edit));
    EXPECT_NE(full.SubMenu(edit)->end(),
              std::find(full.SubMenu(edit)->begin(), full.SubMenu(edit)->end(), std::wstring(ProgramText(123).c_str())));
    EXPECT_EQ(std::wstring(ProgramText(233).c_str()), full.texts.back());

    // No replies, the focus on the tab row: neither sub-menu.
    m_pWindow->GetSettings().m_replies = CZavArray<CZavString>(10);
    SetFocus(m_pWindow->GetFocusButton());
    m_pWindow->ShowMenu(true);
    ASSERT_EQ(2u, Menus().size());
    EXPECT_FALSE(Menus()[1].Has(reply));
    EXPECT_FALSE(Menus()[1].Has(edit));
}

TEST_F(WindowFixture, MenuCommandsRunOnTheSelectedTab)
{
    MakeWindow([](CMessageWindowSettings& s) { s.m_bSendRepliesImmediately = 1; });
    Open(0);
    Open(1);
    // A reply replaces the selection and goes out at once.
    NextChoice() = CMessageWindow::CMD_REPLY_FIRST + 2;
    m_pWindow->ShowMenu(false);
    ASSERT_TRUE(PumpUntil([] { return Requests(L"Send message").size() == 1; }));
    EXPECT_EQ(L"m'" + std::wstring(m_pWindow->GetSettings().m_replies[2].c_str()) + L"'@" + Hex(Contact(1)) + L"|-",
              Requests(L"Send message")[0]);

    NextChoice() = CMessageWindow::CMD_DETAILS;
    m_pWindow->ShowMenu(false);
    ASSERT_EQ(1u, m_host->m_details.size());
    EXPECT_EQ(Contact(1), m_host->m_details[0]);

    ASSERT_TRUE(PumpUntil([&] { return EntryCount(Page(1)) == 1; })) << "the reply's echo";
    m_pWindow->AddMessage(Contact(1), CLogEntryInfo(CLogEntryInfo::KindIncoming, 0, 22, CZavString(L"P"),
                                                    CZavString(L"(t)"), CZavString(L"x")));
    EXPECT_EQ(2, EntryCount(Page(1)));
    NextChoice() = CMessageWindow::CMD_CLEAR;
    m_pWindow->ShowMenu(false);
    EXPECT_EQ(0, EntryCount(Page(1)));

    NextChoice() = CMessageWindow::CMD_MINIMIZE;
    m_pWindow->ShowMenu(false);
    EXPECT_FALSE(IsWindowVisible(*m_pWindow));
    EXPECT_EQ(2, m_pWindow->GetTabCount());
}

namespace
{
CMessageWindow* s_pMenuWindow = nullptr;
unsigned int s_nOpenedMeanwhile = 0;
int s_nMeanwhileChoice = -1;

// A chat the program opens while the menu is up (an x-status reply does) selects its tab.
PopupMenuChoice OpenChatMeanwhile(const CPopupMenu&, const RECT&, POINT, int, HWND)
{
    CZavArray<int> icons(1);
    icons.Add(CHost::kStatusImage);
    s_pMenuWindow->OpenTab(s_nOpenedMeanwhile, CZavString(L"Meanwhile"), icons);
    s_pMenuWindow->AddMessage(s_nOpenedMeanwhile, CLogEntryInfo(CLogEntryInfo::KindIncoming, 0, 22, CZavString(L"P"),
                                                                CZavString(L"(t)"), CZavString(L"y")));
    PopupMenuChoice choice = PopupMenuNothingChosen();
    choice.commandId = s_nMeanwhileChoice;
    return choice;
}
} // namespace

TEST_F(WindowFixture, AMenuChoiceNeverLandsOnATabSelectedWhileTheMenuWasUp)
{
    const struct
    {
        const char* what;
        int command;
    } cases[] = {{"close tab", CMessageWindow::CMD_CLOSE_TAB},
                 {"clear dialog", CMessageWindow::CMD_CLEAR},
                 {"contact details", CMessageWindow::CMD_DETAILS},
                 {"a reply", CMessageWindow::CMD_REPLY_FIRST}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeWindow();
        Open(0);
        m_pWindow->AddMessage(Contact(0), CLogEntryInfo(CLogEntryInfo::KindIncoming, 0, 22, CZavString(L"P"),
                                                        CZavString(L"(t)"), CZavString(L"x")));
        s_pMenuWindow = m_pWindow;
        s_nOpenedMeanwhile = Contact(2);
        s_nMeanwhileChoice = c.command;
        MessageMenuShow recorder = SetMessageMenuShow(OpenChatMeanwhile);
        m_pWindow->ShowMenu(false);
        SetMessageMenuShow(recorder);
        PumpFor(30);
        // The choice was made for the first chat: the one opened meanwhile is left alone.
        EXPECT_TRUE(m_pWindow->HasTab(Contact(2)));
        EXPECT_EQ(1, Page(2) ? EntryCount(Page(2)) : -1);
        EXPECT_TRUE(m_host->m_details.empty() || m_host->m_details.back() != Contact(2));
        EXPECT_EQ(L"", InputText(2));
        TearDown();
        SetUp();
    }
}

TEST_F(WindowFixture, AckMarksOnlyTheNumberedOutgoingEntry)
{
    MakeWindow();
    Open(0);
    for (int number = 7; number <= 8; ++number)
        m_pWindow->AddMessage(Contact(0), CLogEntryInfo(CLogEntryInfo::KindOutgoing, number, 23, CZavString(L"Me"),
                                                        CZavString(L"(t)"), CZavString(L"out")));
    TMessageAck ack = {8, 0, 24};
    m_pWindow->AckMessage(Contact(0), ack);
    m_pWindow->AckMessage(Contact(2), ack); // no tab: nothing
    EXPECT_EQ(23, EntryIcon(Page(0), 0));
    EXPECT_EQ(24, EntryIcon(Page(0), 1));
}

TEST_F(WindowFixture, CharactersSentToTheWindowReachTheInput)
{
    MakeWindow();
    Open(0);
    SendMessageW(*m_pWindow, WM_CHAR, L'z', 0);
    SendMessageW(*m_pWindow, WM_CHAR, VK_TAB, 0);
    EXPECT_EQ(L"z", InputText(0));
    EXPECT_EQ(Page(0)->GetInput(), GetFocus());
}

// ---- Settings ----

namespace
{
bool s_bRussian = false;
bool TestLanguage(int id, CZavString& text)
{
    const wchar_t* english[] = {L"Hi", L"How are you?", L"Bye"};
    const wchar_t* russian[] = {L"\x041F\x0440\x0438\x0432\x0435\x0442", L"\x041A\x0430\x043A \x0434\x0435\x043B\x0430?",
                                L"\x041F\x043E\x043A\x0430"};
    if (id < 154 || id > 156)
        return false;
    text = CZavString((s_bRussian ? russian : english)[id - 154]);
    return true;
}
} // namespace

TEST_F(WindowFixture, LanguageSwitchResetsOnlyDefaultReplies)
{
    MUI::CZavWMMUI_Controller language(CZavString(L"C:\\nowhere\\"), CZavString(L"Zav_"), CZavString(L"English"),
                                       TestLanguage);
    MUI::CZavWMMUI_Controller* old = GetProgramLanguage();
    s_bRussian = false;
    SetProgramLanguage(&language);
    MakeWindow();
    EXPECT_EQ(L"Hi", std::wstring(m_pWindow->GetSettings().m_replies[0].c_str()));

    s_bRussian = true;
    m_pWindow->OnSettingChanged(18);
    ASSERT_EQ(3, m_pWindow->GetSettings().m_replies.GetCount());
    EXPECT_EQ(L"\x041F\x043E\x043A\x0430", std::wstring(m_pWindow->GetSettings().m_replies[2].c_str()));

    // The user's own list stays through the next switch.
    CZavArray<CZavString> own(10);
    own.Add(CZavString(L"On my way"));
    m_pWindow->GetSettings().m_replies = own;
    s_bRussian = false;
    m_pWindow->OnSettingChanged(18);
    ASSERT_EQ(1, m_pWindow->GetSettings().m_replies.GetCount());
    EXPECT_EQ(L"On my way", std::wstring(m_pWindow->GetSettings().m_replies[0].c_str()));
    m_pWindow->OnSettingChanged(17); // not the window's code: nothing
    EXPECT_EQ(1, m_pWindow->GetSettings().m_replies.GetCount());

    m_pWindow->GetSettings().ResetReplies();
    SetProgramLanguage(old);
}

TEST_F(WindowFixture, ToolbarSettingTakesEffectAtOnce)
{
    MakeWindow();
    Open(0);
    ASSERT_NE(nullptr, m_pWindow->GetToolbar());
    RECT client;
    GetClientRect(*m_pWindow, &client);
    int bar = CMessageToolbar::DefaultHeight();
    EXPECT_EQ(client.bottom - bar, m_pWindow->GetTabRowRect().bottom);

    m_pWindow->GetSettings().m_bShowToolbar = 0;
    m_pWindow->OnSettingsChanged(2);
    EXPECT_EQ(nullptr, m_pWindow->GetToolbar());
    EXPECT_EQ(nullptr, m_pWindow->GetSmiliesBar());
    EXPECT_EQ(client.bottom, m_pWindow->GetTabRowRect().bottom) << "the strip goes back to the tabs";

    m_pWindow->GetSettings().m_bShowToolbar = 1;
    m_pWindow->OnSettingsChanged(2);
    ASSERT_NE(nullptr, m_pWindow->GetToolbar());
    RECT toolbar;
    GetWindowRect(*m_pWindow->GetToolbar(), &toolbar);
    EXPECT_EQ(bar, toolbar.bottom - toolbar.top);
    EXPECT_EQ(client.bottom - bar, m_pWindow->GetTabRowRect().bottom);
}

TEST_F(WindowFixture, PackLoadedMessageFillsABarMadeBeforeThePack)
{
    SetCurrentSmileyPack(nullptr);
    MakeWindow();
    Open(0);
    ASSERT_NE(nullptr, m_pWindow->GetSmiliesBar());
    EXPECT_EQ(0, m_pWindow->GetSmiliesBar()->GetWidgetCount());
    {
        LogTest::CStubPack pack(LogTest::StandardSmilies());
        ASSERT_TRUE(pack.Loaded());
        SendMessageW(*m_pWindow, CMessageWindow::WM_SMILIES_LOADED, 0, 0);
        EXPECT_GT(m_pWindow->GetSmiliesBar()->GetWidgetCount(), 0);
        // Before a pack goes, the window lets its smiley windows go.
        m_pWindow->GetSmiliesBar()->Reset();
        m_pWindow->DropSmileyWidgets();
        EXPECT_EQ(0, m_pWindow->GetSmiliesBar()->GetWidgetCount());
    }
}

TEST_F(WindowFixture, EmptyingTheInputAfterASendIsNoTyping)
{
    UINT saved = CChatPage::s_nTypingQuietMs;
    CChatPage::s_nTypingQuietMs = 300;
    MakeWindow();
    Open(0);
    FocusInput(m_pWindow, Page(0));
    TypeText(L"x");
    PressKey(VK_RETURN);
    ASSERT_TRUE(PumpUntil([] { return Requests(L"Send message").size() == 1; }));
    PumpFor(600);
    std::vector<std::wstring> lines = Plugin().LinesOf(TheWorld().account);
    bool sent = false;
    for (const std::wstring& line : lines)
    {
        sent = sent || line.compare(0, 12, L"Send message") == 0;
        if (sent && line.compare(0, 19, L"Typing notification") == 0)
        {
            EXPECT_EQ(L"Typing notification|" + Hex(Contact(0)) + L"|0", line);
        }
    }
    EXPECT_EQ(L"Typing notification|" + Hex(Contact(0)) + L"|0", lines.back()) << "the quiet time still ends it";
    CChatPage::s_nTypingQuietMs = saved;
}

TEST_F(WindowFixture, VolumeScrollReachesTheSelectedLog)
{
    MakeWindow();
    Open(0);
    CZavArray<CLogEntryInfo> many(10);
    for (int i = 0; i < 40; ++i)
        many.Add(CLogEntryInfo(CLogEntryInfo::KindIncoming, 0, 22, CZavString(L"Peer"), CZavString(L"(t)"),
                               CZavString(L"line of the log")));
    m_pWindow->AddEntries(Contact(0), many);
    CMessageLogView* log = Page(0)->GetLogView();
    log->SetScrollPos(0);
    SendMessageW(*m_pWindow, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_GT(log->GetScrollPos(), 0);
}

TEST_F(WindowFixture, RemadeFontsReachEveryInput)
{
    MakeWindow();
    Open(0);
    Open(1);
    for (int code = 0; code <= 1; ++code)
    {
        m_pWindow->OnSettingsChanged(code);
        for (int which = 0; which <= 1; ++which)
            EXPECT_EQ(reinterpret_cast<WPARAM>(m_pWindow->GetSettings().m_hEditFont),
                      static_cast<WPARAM>(SendMessageW(Page(which)->GetInput(), WM_GETFONT, 0, 0)))
                << "code " << code << " page " << which;
    }
}

namespace
{
HWND s_hPickerOwner = nullptr;
// Presses the picker's Select key once it is up.
void CALLBACK PressSelect(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND active = GetActiveWindow();
    if (active && active != s_hPickerOwner && IsWindowVisible(active))
    {
        KillTimer(nullptr, timer);
        PostMessageW(active, WM_COMMAND, MAKEWPARAM(40002, 0), 0);
    }
}
} // namespace

TEST_F(WindowFixture, PickedSmileyGoesIntoTheInputAndFirstIntoTheBar)
{
    // More smilies than the bar holds.
    std::vector<LogTest::CStubPack::Smiley> smilies;
    for (int i = 0; i < 12; ++i)
        smilies.push_back({"<" + std::to_string(i) + ">", 12, 12});
    LogTest::CStubPack pack(smilies);
    ASSERT_TRUE(pack.Loaded());
    MakeWindow();
    Open(0);
    SendMessageW(*m_pWindow, CMessageWindow::WM_SMILIES_LOADED, 0, 0);
    int shown = m_pWindow->GetSmiliesBar()->GetWidgetCount();
    ASSERT_GT(shown, 0);
    ASSERT_LT(shown, 11);
    g_nLastChosenSmiley = 11;
    s_hPickerOwner = *m_pWindow;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, PressSelect);
    m_pWindow->RunSmileyPicker();
    KillTimer(nullptr, timer);
    EXPECT_EQ(L"<11>", InputText(0));
    EXPECT_EQ(11, m_pWindow->GetSmiliesBar()->GetWidget(0)->GetSmileyIndex());
    EXPECT_EQ(shown, m_pWindow->GetSmiliesBar()->GetWidgetCount());

    // A smiley tapped in the bar goes into the input as well.
    m_pWindow->OnSmileyChosen(m_pWindow->GetToolbar(), 0);
    EXPECT_EQ(L"<11><0>", InputText(0));
}

namespace
{
// Opens a chat once the picker is up (it selects its tab), then presses Select.
void CALLBACK OpenChatThenSelect(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND active = GetActiveWindow();
    if (active && active != s_hPickerOwner && IsWindowVisible(active))
    {
        KillTimer(nullptr, timer);
        CZavArray<int> icons(1);
        icons.Add(CHost::kStatusImage);
        s_pMenuWindow->OpenTab(s_nOpenedMeanwhile, CZavString(L"Meanwhile"), icons);
        PostMessageW(active, WM_COMMAND, MAKEWPARAM(40002, 0), 0);
    }
}
} // namespace

TEST_F(WindowFixture, APickedSmileyNeverLandsInAChatOpenedWhileThePickerWasUp)
{
    LogTest::CStubPack pack({{"<0>", 12, 12}, {"<1>", 12, 12}});
    ASSERT_TRUE(pack.Loaded());
    MakeWindow();
    Open(0);
    g_nLastChosenSmiley = 1;
    s_hPickerOwner = *m_pWindow;
    s_pMenuWindow = m_pWindow;
    s_nOpenedMeanwhile = Contact(2);
    UINT_PTR timer = SetTimer(nullptr, 0, 100, OpenChatThenSelect);
    m_pWindow->RunSmileyPicker();
    KillTimer(nullptr, timer);
    ASSERT_TRUE(m_pWindow->HasTab(Contact(2)));
    EXPECT_EQ(L"", InputText(2));
}

TEST_F(WindowFixture, SmiliesKeyWithoutAPackInsertsNothing)
{
    SetCurrentSmileyPack(nullptr);
    MakeWindow([](CMessageWindowSettings& s) { s.m_nLeftSoftKey = CMessageWindow::SK_SMILIES; });
    Open(0);
    m_pWindow->OnSoftKey(UI::CZavWMUI_BigDlg::ESoftKeyLeft);
    EXPECT_EQ(L"", InputText(0));
    EXPECT_TRUE(IsWindowVisible(*m_pWindow));
}

TEST_F(WindowFixture, DialogCloseKeysHideAndKeepTheTabs)
{
    MakeWindow();
    Open(0);
    const int ids[] = {IDCANCEL, IDOK};
    for (int id : ids)
    {
        m_pWindow->SetVisible(true);
        SendMessageW(*m_pWindow, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        EXPECT_FALSE(IsWindowVisible(*m_pWindow)) << id;
        EXPECT_EQ(1, m_pWindow->GetTabCount()) << id;
    }
}

TEST_F(WindowFixture, OpeningAChatPutsTheFocusIntoItsInput)
{
    MakeWindow();
    Open(0);
    EXPECT_EQ(Page(0)->GetInput(), GetFocus());
    Open(1);
    EXPECT_EQ(Page(1)->GetInput(), GetFocus());
    EXPECT_FALSE(IsWindowVisible(*Page(0))) << "one page shown at a time";
    m_pWindow->ActivateTab(Contact(0));
    EXPECT_EQ(Page(0)->GetInput(), GetFocus());
    // A double tap on the tab row closes the selected tab.
    m_pWindow->OnTabDoubleTap();
    EXPECT_FALSE(m_pWindow->HasTab(Contact(0)));
}

TEST_F(WindowFixture, KeysWalkFromTheInputThroughTheTabRowIntoTheToolbar)
{
    MakeWindow();
    Open(0);
    CChatPage* page = Page(0);
    FocusInput(m_pWindow, page);
    PressKey(VK_TAB);
    EXPECT_EQ(static_cast<HWND>(*page->GetSendButton()), GetFocus());
    PressKey(VK_TAB);
    EXPECT_EQ(m_pWindow->GetFocusButton(), GetFocus()) << "out of the page to the tab row";
    PressKey(VK_DOWN);
    EXPECT_EQ(static_cast<HWND>(*m_pWindow->GetSmiliesBar()), GetFocus()) << "into the toolbar from before";
    PressKey(VK_UP);
    EXPECT_EQ(m_pWindow->GetFocusButton(), GetFocus());
    PressKey(VK_UP);
    EXPECT_TRUE(IsChild(*page, GetFocus())) << "back into the page";
}
