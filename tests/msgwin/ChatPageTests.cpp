// The chat page in the window: the growing input, Enter, the input text, the edit commands,
// the caret at the ends moving the focus, and the input's own menu.
#include "MsgWinTestUtil.h"
#include "ChatPage.h"
#include "CommonDlgs.h"
#include "HIDPI.h"
#include "SkinBackground.h"
#include "ProgramFolders.h"
#include "../gui/ProgramTexts.h"

using namespace MsgWinTest;

namespace
{
// Replaces the whole text as an edit by the user does.
void SetInput(CChatPage* page, const wchar_t* text)
{
    // A multiline edit sends no change notification for WM_SETTEXT. Selecting everything and
    // replacing it does send one, and the page needs it to adapt the input's height.
    SendMessageW(page->GetInput(), EM_SETSEL, 0, -1);
    SendMessageW(page->GetInput(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
    PumpFor(20);
}

void SetClipboard(const wchar_t* text)
{
    // A null text means an empty clipboard, which differs from a clipboard holding an empty
    // string: without a text format there is nothing to paste.
    if (text)
        SetClipboardText(text, static_cast<int>(wcslen(text)));
    else if (OpenClipboard(nullptr))
    {
        EmptyClipboard();
        CloseClipboard();
    }
}

// Returns an empty string both when the clipboard cannot be opened and when it holds no text. The
// data belongs to the clipboard, so it is copied before the handle is unlocked and the clipboard
// closed.
std::wstring Clipboard()
{
    std::wstring out;
    if (!OpenClipboard(nullptr))
        return out;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
    {
        if (const wchar_t* text = static_cast<const wchar_t*>(GlobalLock(data)))
            out = text;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return out;
}

bool VerticalBarShown(HWND input)
{
    return (GetWindowLongW(input, GWL_STYLE) & WS_VSCROLL) != 0;
}
} // namespace

TEST_F(WindowFixture, InputGrowsUpToTheLineLimitThenScrolls)
{
    MakeWindow();
    Open(0);
    CChatPage* page = Page(0);
    const int lineHeight = page->GetLineHeight();
    ASSERT_GT(lineHeight, 0);
    SetInput(page, L"one");
    // The height of one line serves as the base and already includes the borders. Four lines with
    // three shown must then give this height plus two line heights.
    const int oneLine = page->GetInputHeight();
    struct Case
    {
        const wchar_t* text;
        int lines;
        int shownLines;
        bool scrollBar;
    };
    // The last case repeats the three lines after the fourth was there, to see that the input
    // shrinks back and its scroll bar goes away.
    const Case cases[] = {{L"one", 1, 1, false},
                          {L"one\r\ntwo\r\nthree", 3, 3, false},
                          {L"one\r\ntwo\r\nthree\r\nfour", 4, 3, true},
                          {L"one\r\ntwo\r\nthree", 3, 3, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.lines << " lines");
        SetInput(page, c.text);
        EXPECT_EQ(c.lines, page->GetLineCount());
        EXPECT_EQ(oneLine + (c.shownLines - 1) * lineHeight, page->GetInputHeight());
        EXPECT_EQ(c.scrollBar, page->HasInputScrollBar());
        // The page's own flag and the real window style are compared separately, since either
        // could change without the other.
        EXPECT_EQ(c.scrollBar, VerticalBarShown(page->GetInput()));
        RECT input;
        GetWindowRect(page->GetInput(), &input);
        EXPECT_EQ(page->GetInputHeight(), input.bottom - input.top);
    }
}

TEST_F(WindowFixture, ShortPageLowersTheLineLimitUntilTheNextSize)
{
    MakeWindow([](CMessageWindowSettings& s) { s.m_nMaxLine = 5; });
    Open(0);
    CChatPage* page = Page(0);
    SetInput(page, L"1\r\n2\r\n3\r\n4\r\n5");
    ASSERT_EQ(5, page->GetVisibleLines());
    RECT client;
    // The size is read before the page is made smaller, because it is needed at the end to restore
    // it.
    GetClientRect(*page, &client);
    // Room for the log's least height and about two lines.
    int height = HIDPI_ScaleY(20) + 2 * page->GetLineHeight() + 10;
    page->Resize(client.right, height);
    EXPECT_LT(page->GetVisibleLines(), 5);
    EXPECT_GE(page->GetVisibleLines(), 1);
    EXPECT_LE(page->GetInputHeight(), height - HIDPI_ScaleY(20));
    EXPECT_TRUE(page->HasInputScrollBar());
    page->Resize(client.right, client.bottom);
    EXPECT_EQ(5, page->GetVisibleLines()) << "the next size change starts from the setting again";
}

TEST_F(WindowFixture, EnterSendsOnlyWhenSendOnEnterIsOn)
{
    MakeWindow([](CMessageWindowSettings& s) { s.m_bSendOnEnter = 0; });
    Open(0);
    // Typed keys go to the focused window of the foreground thread, so both calls have to come
    // before the typing.
    SetForegroundWindow(*m_pWindow);
    SetFocus(Page(0)->GetInput());
    TypeText(L"a");
    PressKey(VK_RETURN);
    TypeText(L"b");
    EXPECT_EQ(L"a\r\nb", InputText(0)) << "a line break";
    EXPECT_TRUE(Requests(L"Send message").empty());
    // The setting is changed without applying it to the page, so it must be read when Enter is
    // pressed.
    m_pWindow->GetSettings().m_bSendOnEnter = 1;
    PressKey(VK_RETURN);
    // Sending is not finished when the key press returns. Messages are pumped until exactly one
    // request has been seen.
    ASSERT_TRUE(PumpUntil([] { return Requests(L"Send message").size() == 1; }));
    EXPECT_EQ(L"", InputText(0));
}

TEST_F(WindowFixture, InputTextDropsOneTrailingLineBreak)
{
    MakeWindow();
    Open(0);
    struct Case
    {
        const wchar_t* input;
        bool any;
        const wchar_t* text;
    };
    // Just one break is removed from the end: "a" with two breaks keeps the first. Input that is
    // empty after this step counts as no text.
    const Case cases[] = {{L"", false, L"unchanged"},       {L"\r\n", false, L"unchanged"},
                          {L"hi\r\n", true, L"hi"},         {L"a\r\n\r\n", true, L"a\r\n"},
                          {L"two\r\nlines", true, L"two\r\nlines"}};
    for (const Case& c : cases)
    {
        SetInput(Page(0), c.input);
        // The output starts with a marker, which shows that a false result leaves the caller's
        // string untouched.
        CZavString out(L"unchanged");
        EXPECT_EQ(c.any, Page(0)->GetInputText(out)) << c.input;
        EXPECT_EQ(std::wstring(c.text), std::wstring(out.c_str())) << c.input;
    }
    // A lone line break sends nothing and stays.
    SetInput(Page(0), L"\r\n");
    m_pWindow->SendCurrentText();
    PumpFor(100);
    EXPECT_TRUE(Requests(L"Send message").empty());
    EXPECT_EQ(L"\r\n", InputText(0));
}

TEST_F(WindowFixture, EditCommandsFollowTheFocusSelectionAndClipboard)
{
    MakeWindow();
    Open(0);
    CChatPage* page = Page(0);
    // The log needs an entry of its own, otherwise "copy all" would have nothing to offer there
    // and the case with the focus in the log would prove nothing.
    m_pWindow->AddMessage(Contact(0), CLogEntryInfo(CLogEntryInfo::KindIncoming, 0, 22, CZavString(L"Peer"),
                                                    CZavString(L"(t)"), CZavString(L"in the log")));
    enum Focus { Input, Log, Row };
    struct Case
    {
        const char* what;
        Focus focus;
        const wchar_t* text;
        bool select;
        const wchar_t* clipboard;
        bool available[5]; // cut, copy, copy all, paste, quote
    };
    // The focus picks the target of a command. In the last case the input has a selection and the
    // clipboard has text, yet with the focus in the tab row no command is available.
    const Case cases[] = {
        {"input with a selection", Input, L"hello", true, L"clip", {true, true, true, true, false}},
        {"input without a selection", Input, L"hello", false, nullptr, {false, false, true, false, false}},
        {"empty input, text on the clipboard", Input, L"", false, L"clip", {false, false, false, true, false}},
        {"log without a selection", Log, L"hello", false, L"clip", {false, false, true, false, false}},
        {"tab row", Row, L"hello", true, L"clip", {false, false, false, false, false}},
    };
    SetForegroundWindow(*m_pWindow);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetInput(page, c.text);
        SetClipboard(c.clipboard);
        SetFocus(c.focus == Input ? page->GetInput() : c.focus == Log ? static_cast<HWND>(*page->GetLogView())
                                                                      : m_pWindow->GetFocusButton());
        SendMessageW(page->GetInput(), EM_SETSEL, 0, c.select ? 3 : 0);
        for (int command = 0; command < 5; ++command)
            EXPECT_EQ(c.available[command], page->CanEditCommand(command)) << command;
    }

    // Running them: copy all from the input, cut the selection, paste it back.
    SetFocus(page->GetInput());
    SetInput(page, L"hello world");
    page->DoEditCommand(CChatPage::EDIT_COPY_ALL);
    EXPECT_EQ(L"hello world", Clipboard());
    // The range 0 to 6 includes the space, so "hello " goes to the clipboard and "world" stays.
    // Pasting at 5, the new end, gives "worldhello " with the space last.
    SendMessageW(page->GetInput(), EM_SETSEL, 0, 6);
    page->DoEditCommand(CChatPage::EDIT_CUT);
    EXPECT_EQ(L"world", InputText(0));
    EXPECT_EQ(L"hello ", Clipboard());
    SendMessageW(page->GetInput(), EM_SETSEL, 5, 5);
    page->DoEditCommand(CChatPage::EDIT_PASTE);
    EXPECT_EQ(L"worldhello ", InputText(0));
    // Copy all in the log copies the log.
    SetFocus(*page->GetLogView());
    page->DoEditCommand(CChatPage::EDIT_COPY_ALL);
    EXPECT_NE(std::wstring::npos, Clipboard().find(L"in the log"));
    // Cut is not the log's: the clipboard stays.
    page->DoEditCommand(CChatPage::EDIT_CUT);
    EXPECT_NE(std::wstring::npos, Clipboard().find(L"in the log"));
}

TEST_F(WindowFixture, ArrowsAtTheEndsMoveTheFocusOut)
{
    MakeWindow();
    Open(0);
    CChatPage* page = Page(0);
    SetForegroundWindow(*m_pWindow);
    SetFocus(page->GetInput());
    SetInput(page, L"ab\r\ncd");

    // The caret's index is the edit's, on any line.
    SendMessageW(page->GetInput(), EM_SETSEL, 5, 5);
    EXPECT_EQ(5, page->GetCaretIndex());

    // From index 1 the first Left only moves the caret to 0. The second finds it at the very start
    // and hands the focus to the log.
    SendMessageW(page->GetInput(), EM_SETSEL, 1, 1);
    PressKey(VK_LEFT);
    EXPECT_EQ(page->GetInput(), GetFocus()) << "inside the text the caret moves";
    EXPECT_EQ(0, page->GetCaretIndex());
    PressKey(VK_LEFT);
    EXPECT_EQ(static_cast<HWND>(*page->GetLogView()), GetFocus());

    SetFocus(page->GetInput());
    SendMessageW(page->GetInput(), EM_SETSEL, 6, 6);
    PressKey(VK_RIGHT);
    EXPECT_EQ(static_cast<HWND>(*page->GetSendButton()), GetFocus());

    // Without the send button Right leaves the page.
    m_pWindow->GetSettings().m_bShowSendButton = 0;
    page->ApplySettings(1);
    SetFocus(page->GetInput());
    SendMessageW(page->GetInput(), EM_SETSEL, 6, 6);
    PressKey(VK_RIGHT);
    HWND focus = GetFocus();
    EXPECT_NE(page->GetInput(), focus);
    // The focus may go anywhere outside the page but has to stay within the window.
    EXPECT_FALSE(IsChild(*page, focus));
    EXPECT_TRUE(IsChild(*m_pWindow, focus));

    // Up on the first line goes to the start, keeping the selection's anchor.
    SetFocus(page->GetInput());
    // Setting the selection from 2 to 1 puts the anchor at 2 and the caret at 1. Up moves the
    // caret to 0, so the selection grows to 0 to 2. EM_GETSEL reports the smaller index first.
    SendMessageW(page->GetInput(), EM_SETSEL, 2, 1);
    PressKey(VK_UP);
    DWORD start = 0, end = 0;
    SendMessageW(page->GetInput(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(0u, start);
    EXPECT_EQ(2u, end);
    EXPECT_EQ(page->GetInput(), GetFocus());
}

TEST_F(WindowFixture, InputMenuShowsWhatCanBeDone)
{
    MakeWindow();
    Open(0);
    CChatPage* page = Page(0);
    const std::wstring reply = ProgramText(120).c_str(), cut = ProgramText(121).c_str(),
                       copyAll = ProgramText(123).c_str(), paste = ProgramText(124).c_str();
    POINT point = {10, 10};

    // Nothing to offer: no menu at all.
    m_pWindow->GetSettings().m_replies = CZavArray<CZavString>(10);
    SetInput(page, L"");
    SetClipboard(nullptr);
    page->ShowInputMenu(point);
    EXPECT_TRUE(Menus().empty());

    m_pWindow->GetSettings().ResetReplies();
    SetInput(page, L"hello");
    SendMessageW(page->GetInput(), EM_SETSEL, 0, 2);
    SetClipboard(L"clip");
    page->ShowInputMenu(point);
    ASSERT_EQ(1u, Menus().size());
    EXPECT_EQ(reply, Menus()[0].texts[0]);
    EXPECT_TRUE(Menus()[0].Has(cut) && Menus()[0].Has(copyAll) && Menus()[0].Has(paste));

    // Replies at the top; the chosen one goes into the input.
    m_pWindow->GetSettings().m_bRepliesInContextMenu = 1;
    // Placing the caret at 5 removes the selection, so Cut disappears from the menu, and makes the
    // chosen reply land behind "hello".
    SendMessageW(page->GetInput(), EM_SETSEL, 5, 5);
    NextChoice() = CChatPage::MENU_REPLY_FIRST + 0;
    page->ShowInputMenu(point);
    ASSERT_EQ(2u, Menus().size());
    // With this setting on, the reply's own text stands first, where the earlier menu had a
    // general entry for the replies.
    EXPECT_EQ(std::wstring(m_pWindow->GetSettings().m_replies[0].c_str()), Menus()[1].texts[0]);
    EXPECT_FALSE(Menus()[1].Has(cut)) << "no selection";
    EXPECT_EQ(L"hello" + std::wstring(m_pWindow->GetSettings().m_replies[0].c_str()), InputText(0));
}

TEST_F(WindowFixture, LayoutWithAndWithoutTheSendButton)
{
    MakeWindow();
    Open(0);
    CChatPage* page = Page(0);
    const int s40 = HIDPI_ScaleX(40), one = HIDPI_ScaleY(1);
    // The button is shown first and hidden second, so the input must also widen again to the
    // page's right edge.
    for (int shown = 1; shown >= 0; --shown)
    {
        SCOPED_TRACE(shown);
        m_pWindow->GetSettings().m_bShowSendButton = shown;
        page->ApplySettings(1);
        RECT client, input, log, button;
        GetClientRect(*page, &client);
        GetWindowRect(page->GetInput(), &input);
        GetWindowRect(*page->GetLogView(), &log);
        GetWindowRect(*page->GetSendButton(), &button);
        // GetWindowRect gives screen coordinates. Mapping both corners into the page makes them
        // comparable with its client rectangle.
        MapWindowPoints(nullptr, *page, reinterpret_cast<POINT*>(&input), 2);
        MapWindowPoints(nullptr, *page, reinterpret_cast<POINT*>(&log), 2);
        MapWindowPoints(nullptr, *page, reinterpret_cast<POINT*>(&button), 2);
        EXPECT_EQ(client.bottom, input.bottom);
        EXPECT_EQ(client.bottom - page->GetInputHeight(), input.top);
        EXPECT_EQ(input.top + one, log.bottom) << "the log and the input overlap by one pixel";
        // At a scale of one, the button starts 40 pixels from the right edge and the input ends 39
        // from it. They share one pixel column, so their borders do not stand side by side as a
        // double line.
        EXPECT_EQ(client.right - (shown ? s40 - one : 0), input.right);
        EXPECT_EQ(shown != 0, IsWindowVisible(*page->GetSendButton()) != FALSE);
        if (shown)
        {
            EXPECT_EQ(client.right - s40, button.left);
            EXPECT_EQ(input.top, button.top);
            EXPECT_EQ(client.bottom, button.bottom);
        }
    }
}

TEST_F(WindowFixture, SendButtonSendsTheInput)
{
    MakeWindow();
    Open(0);
    CChatPage* page = Page(0);
    SetInput(page, L"by button");
    // The command goes straight to the page with the button's handle, as a click on the button
    // would send it, so no mouse position is involved.
    SendMessageW(*page, WM_COMMAND, MAKEWPARAM(CImageButton::kPressCommand, BN_CLICKED),
                 reinterpret_cast<LPARAM>(static_cast<HWND>(*page->GetSendButton())));
    ASSERT_TRUE(PumpUntil([] { return Requests(L"Send message").size() == 1; }));
    EXPECT_EQ(L"", InputText(0));
    EXPECT_EQ(page->GetInput(), GetFocus()) << "the focus goes back into the input";
}

TEST_F(WindowFixture, InputColoursLineTheSkinUpWithTheScreen)
{
    MakeWindow();
    Open(0);
    CChatPage* page = Page(0);
    HDC dc = CreateCompatibleDC(nullptr);
    LRESULT brush = SendMessageW(*page, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                 reinterpret_cast<LPARAM>(page->GetInput()));
    EXPECT_EQ(reinterpret_cast<LRESULT>(page->GetBkBrush()), brush);
    POINT origin = {0, 0}, brushOrigin = {1, 1};
    ClientToScreen(page->GetInput(), &origin);
    GetBrushOrgEx(dc, &brushOrigin);
    // The brush origin is the screen's top left corner seen from the input: with the input at 30,
    // 200 it is -30, -200. Brush patterns in different windows then continue each other without a
    // visible seam.
    EXPECT_EQ(-origin.x, brushOrigin.x);
    EXPECT_EQ(-origin.y, brushOrigin.y);
    EXPECT_EQ(GetSkinColor(20), GetTextColor(dc));
    // Text drawn with an opaque background would cover the brush with plain boxes behind the
    // letters.
    EXPECT_EQ(TRANSPARENT, GetBkMode(dc));
    DeleteDC(dc);
}
