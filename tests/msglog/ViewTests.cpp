// The log view driven by posted stylus messages and keys on real windows: selection,
// scrolling, the caret, find, links, the menu and the smiley cap.
#include "LogTestUtil.h"

using namespace LogTest;

namespace
{

// Two coordinate systems meet here. Layout rectangles such as m_rect are in document space, while
// posted stylus messages need client points, so positions pass through Client, which subtracts the
// scroll position. A point made before the view scrolls is stale afterwards.
class ViewTest : public LogFixture
{
protected:
    // The cast is unchecked, so line and item must name a text run. The defaults fit a message
    // whose body begins with plain text. A smiley at that place would be read as the wrong type.
    CTextRun* BodyRun(int entry, int line = 0, int item = 0)
    {
        return static_cast<CTextRun*>(Message(entry)->m_pBody->m_lines[line]->m_items[item]);
    }
    // Client point of a document point.
    POINT Client(int x, int docY) { return POINT{x, docY - m_pView->GetScrollPos()}; }
};

TEST_F(ViewTest, AHorizontalDragAcrossTwoMessagesCopiesTheGoldenText)
{
    MakeView();
    Add(0, L"Bob", L"", L"hello world");
    Add(0, L"Ann", L"", L"second line");
    CTextRun* first = BodyRun(0);
    CTextRun* second = BodyRun(1);
    std::vector<int> w1 = Widths(*m_pView, m_settings->m_hTextFont, L"hello world");
    std::vector<int> w2 = Widths(*m_pView, m_settings->m_hTextFont, L"second line");
    // Widths gives the width of the first k characters at index k. Index 6 of "hello world" covers
    // "hello " with its space, so the press lands one pixel into the w. Index 6 of "second line"
    // covers "second", so the release falls just behind the d.
    POINT from = Client(first->m_rect.left + w1[6] + 1, first->m_rect.top + 2);
    POINT to = Client(second->m_rect.left + w2[6] + 1, second->m_rect.top + 2);
    // The direction at the start of a drag decides whether it selects or scrolls. If the two fonts
    // or names brought the points too close together horizontally, the drag could count as
    // vertical and the later failures would be misleading.
    ASSERT_GE(to.x - from.x, LogScaleX(10)) << "the drag must start horizontally";
    Drag({from, to});
    EXPECT_TRUE(m_pView->HasSelection());
    // The clipboard is emptied first, so the text found afterwards must come from this copy and
    // not from an earlier one.
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    m_pView->DoCommand(CMessageLogView::COMMAND_COPY);
    // The first header is absent because the drag starts inside its body. The second message was
    // crossed from its beginning, so its header comes along as " Ann : ", after one blank line.
    EXPECT_EQ(L"world\r\n\r\n Ann : second", ClipboardText());

    // Ctrl+C and Ctrl+Insert copy too.
    for (int key : {static_cast<int>('C'), VK_INSERT})
    {
        // Emptied again for each key, since the previous copy left exactly the expected text and
        // would hide a key that does nothing.
        OpenClipboard(nullptr);
        EmptyClipboard();
        CloseClipboard();
        SetKeyHeld(VK_CONTROL, true);
        Key(key);
        SetKeyHeld(VK_CONTROL, false);
        EXPECT_EQ(L"world\r\n\r\n Ann : second", ClipboardText()) << "key " << key;
    }
}

TEST_F(ViewTest, AVerticalDragScrollsInStepsAndNeverSelects)
{
    MakeView();
    for (int i = 0; i < 40; ++i)
        Add(0, L"Bob", L"", L"line of text number " + std::to_wstring(i));
    int start = m_pView->GetScrollPos();
    // New entries leave the view at its end. Dragging the stylus down moves the position towards
    // 0, so there must be enough room above for several steps.
    ASSERT_GT(start, 100);
    std::vector<int> positions;
    PostMessageW(*m_pView, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 60));
    Pump();
    // One pixel at a time, so each step is exactly the threshold.
    for (int y = 61; y <= 260; ++y)
    {
        // Across the whole drag x changes by a single pixel, from 50 to 51, which keeps the
        // movement vertical. Pumping after each move gives one recorded position per pixel of y.
        PostMessageW(*m_pView, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(51, y));
        Pump();
        positions.push_back(m_pView->GetScrollPos());
        EXPECT_FALSE(m_pView->HasSelection());
    }
    EXPECT_EQ(CMessageLogView::DRAG_SCROLLING, m_pView->GetDragState());
    PostMessageW(*m_pView, WM_LBUTTONUP, 0, MAKELPARAM(51, 260));
    Pump();
    int previous = start, steps = 0;
    for (int p : positions)
    {
        // Moves below the threshold leave the position as it was and are skipped. A change is
        // compared with the position before it: where LogScaleY(10) is 10, each one must be
        // exactly -20, twice the distance the stylus travelled.
        if (p != previous)
        {
            EXPECT_EQ(-2 * LogScaleY(10), p - previous);
            ++steps;
        }
        previous = p;
    }
    EXPECT_GE(steps, 3);
    EXPECT_EQ(CMessageLogView::DRAG_IDLE, m_pView->GetDragState());
    EXPECT_FALSE(m_pView->HasSelection());
}

TEST_F(ViewTest, DraggingBelowTheWindowAutoScrollsUntilTheStylusIsLifted)
{
    MakeView();
    for (int i = 0; i < 40; ++i)
        Add(0, L"Bob", L"", L"some words " + std::to_wstring(i));
    // Adding entries left the view at the end, where nothing remains below to scroll to. Starting
    // from 0 also makes the later arithmetic on the selection end simple.
    SendMessageW(*m_pView, WM_VSCROLL, SB_TOP, 0);
    ASSERT_EQ(0, m_pView->GetScrollPos());
    RECT c;
    GetClientRect(*m_pView, &c);
    PostMessageW(*m_pView, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 30));
    // This move goes 50 pixels across and 10 down, so the drag becomes a selection. Leaving
    // through the bottom straight away could be taken for a vertical scroll drag.
    PostMessageW(*m_pView, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 40));
    PostMessageW(*m_pView, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, c.bottom + 5));
    Pump();
    // The value 1 stands for scrolling down, and 0, checked after the stylus is lifted, means that
    // no automatic scrolling runs.
    EXPECT_EQ(1, m_pView->GetAutoScroll());
    // The selection end is kept in document coordinates. It is read while the scroll position is
    // still 0, so later it must equal this value plus the position: the stylus rests while the
    // document moves beneath it.
    int endBefore = m_pView->GetSelectionEnd().y;
    PumpFor(700);
    EXPECT_GE(m_pView->GetScrollPos(), 2 * m_pView->GetScrollTic());
    EXPECT_EQ(endBefore + m_pView->GetScrollPos(), m_pView->GetSelectionEnd().y) << "the end follows the scroll";
    EXPECT_TRUE(m_pView->HasSelection());
    PostMessageW(*m_pView, WM_LBUTTONUP, 0, MAKELPARAM(60, c.bottom + 5));
    Pump();
    EXPECT_EQ(0, m_pView->GetAutoScroll());
    int stopped = m_pView->GetScrollPos();
    // A timer that survived the release would move the view during this wait. Checking the
    // position at once would not reveal it.
    PumpFor(450);
    EXPECT_EQ(stopped, m_pView->GetScrollPos());
}

TEST_F(ViewTest, QuotingPutsAMarkBeforeEveryLine)
{
    // With names off and the text on a line of its own, the body's two lines can be selected
    // without header text getting into the quote.
    m_settings->m_bMsgFromNewLine = 1;
    m_settings->m_bShowNames = 0;
    MakeView();
    Add(0, L"Bob", L"", L"hi\r\nyou");
    CMessageBody* body = Message(0)->m_pBody;
    ASSERT_EQ(2, body->m_lines.GetCount());
    POINT from = Client(body->m_rect.left, body->m_lines[0]->m_rect.top + 1);
    // Going 20 pixels past the last item's right edge takes in the whole word "you". The quote
    // then holds two full lines, each with its own mark.
    POINT to = Client(body->m_lines[1]->m_items[0]->m_rect.right + 20, body->m_lines[1]->m_rect.top + 1);
    Drag({from, to});
    m_pView->DoCommand(CMessageLogView::COMMAND_QUOTE);
    ASSERT_EQ(1u, m_quotes.quotes.size());
    EXPECT_EQ(L"> hi\r\n> you", m_quotes.quotes[0]);
}

TEST_F(ViewTest, RightVisitsEveryStopOnceThenMovesTheFocusOn)
{
    // A text of n characters has n + 1 stops. "ab cd" gives 5 + 1 = 6, while two messages or two
    // lines of two characters give 3 + 3 = 6. A line break thus adds no stop of its own.
    struct Case
    {
        std::vector<std::wstring> texts;
        int stops;
    } cases[] = {
        {{L"ab cd"}, 6},
        {{L"ab", L"cd"}, 6},
        {{L"ab\ncd"}, 6},
    };
    m_settings->m_bShowNames = 0;
    m_settings->m_bMsgFromNewLine = 1;
    for (const Case& c : cases)
    {
        MakeView();
        for (const std::wstring& t : c.texts)
            Add(0, L"", L"", t);
        // The tap in the corner puts the caret on the first stop. The list of focus moves is
        // cleared after it, because the loop below ends at the first entry it finds there.
        Tap(POINT{0, 0});
        Host().nextControl.clear();
        std::vector<POINT> stops = {Caret()};
        // The limit of 20 is well above the 6 expected stops and ends the loop if the caret never
        // leaves the log.
        for (int i = 0; i < 20 && Host().nextControl.empty(); ++i)
        {
            Key(VK_RIGHT);
            // The key press that moves the focus out visits no new stop, so the caret is not
            // recorded for it.
            if (Host().nextControl.empty())
                stops.push_back(Caret());
        }
        ASSERT_EQ(static_cast<size_t>(c.stops), stops.size()) << testing::PrintToString(c.texts[0]);
        // The comparison is strict: a stop must lie lower than the one before, or further right at
        // the same height. A position visited twice would therefore fail as well as a step back.
        for (size_t i = 1; i < stops.size(); ++i)
            EXPECT_TRUE(stops[i].y > stops[i - 1].y || (stops[i].y == stops[i - 1].y && stops[i].x > stops[i - 1].x))
                << "stop " << i;
        ASSERT_EQ(1u, Host().nextControl.size());
        // A value of 0 asks for the next control and 1 for the previous one.
        EXPECT_EQ(0u, Host().nextControl[0]);
        // Every stop of the first line lies at a character boundary of its text.
        CTextRun* run = static_cast<CTextRun*>(Message(0)->m_pBody->m_lines[0]->m_items[0]);
        std::wstring first(run->m_pText + run->m_nStart, run->m_nCount);
        std::vector<int> w = Widths(*m_pView, m_settings->m_hTextFont, first);
        for (int k = 0; k <= run->LastStop() + 1; ++k)
            EXPECT_EQ(run->m_rect.left + w[k], stops[k].x) << "stop " << k;
        // Each case needs an empty log, so its view is deleted and the next round makes a new one.
        delete m_pView;
        m_pView = nullptr;
        m_hHost = nullptr;
    }
}

TEST_F(ViewTest, OneRightCrossesASmileyAndNoStopFollowsTheFinalLineBreak)
{
    // The pack has to exist before the message is added, or ":)" would stay text and the line
    // would not split into the three items checked below.
    CStubPack pack(StandardSmilies());
    m_settings->m_bShowNames = 0;
    m_settings->m_bMsgFromNewLine = 1;
    MakeView();
    Add(0, L"", L"", L"ab:)cd");
    CLogLine* line = Message(0)->m_pBody->m_lines[0];
    ASSERT_EQ(3, line->m_items.GetCount());
    Tap(POINT{0, 0});
    std::vector<POINT> stops = {Caret()};
    for (int i = 0; i < 10 && Host().nextControl.empty(); ++i)
    {
        Key(VK_RIGHT);
        if (Host().nextControl.empty())
            stops.push_back(Caret());
    }
    // Before a, after a, after b (before the smiley), after the smiley, after c, after d.
    ASSERT_EQ(6u, stops.size());
    // The smiley's right edge and the left edge of "cd" are the same place and count as one stop.
    // Otherwise the caret would seem to stand still for one key press.
    EXPECT_EQ(line->m_items[1]->m_rect.right, stops[3].x);
    EXPECT_EQ(line->m_items[2]->m_rect.left, stops[3].x);
    EXPECT_EQ(line->m_items[1]->m_rect.left, stops[2].x);
    // Left walks back through the same stops.
    Tap(POINT{line->m_items[2]->m_rect.right + 30, line->m_rect.top + 1 - m_pView->GetScrollPos()});
    // The position is checked before the key is pressed, so the first round tests where the tap
    // put the caret. The Left after stop 0 has no check of its own.
    for (int i = 5; i >= 0; --i)
    {
        EXPECT_EQ(stops[i].x, Caret().x) << "stop " << i;
        Key(VK_LEFT);
    }
}

TEST_F(ViewTest, UpAndDownMoveByEntriesAndShiftExtendsTheSelection)
{
    MakeView();
    Add(0, L"Bob", L"", L"first");
    Add(0, L"Ann", L"", L"second message");
    Add(0, L"Bob", L"", L"third");
    CTextRun* run = BodyRun(1);
    Tap(Client(run->m_rect.left + 10, run->m_rect.top + 1));
    EXPECT_EQ(1, m_pView->GetLog()->GetCaretEntry());
    CMessageHeader* header = Message(1)->m_pHeader;
    // From the middle of an entry, Up first goes to the start of that entry's header, so the entry
    // index stays 1. Only the second Up reaches entry 0.
    Key(VK_UP);
    EXPECT_EQ(1, m_pView->GetLog()->GetCaretEntry());
    EXPECT_EQ(header->m_pieces[0]->m_rect.left, Caret().x) << "first to the start of its own header";
    Key(VK_UP);
    EXPECT_EQ(0, m_pView->GetLog()->GetCaretEntry());
    Key(VK_DOWN);
    EXPECT_EQ(1, m_pView->GetLog()->GetCaretEntry());
    Key(VK_NEXT);
    EXPECT_EQ(2, m_pView->GetLog()->GetCaretEntry());
    Host().nextControl.clear();
    // The caret is already in the last entry, so Down has nowhere to go within the log and asks
    // for the next control.
    Key(VK_DOWN);
    ASSERT_EQ(1u, Host().nextControl.size());
    EXPECT_EQ(0u, Host().nextControl[0]);

    // Shift with Right selects from the anchor.
    CTextRun* third = BodyRun(2);
    // A new tap sets the anchor at the start of "third". Three Rights with Shift held then cover
    // "thi", and the next Right without Shift drops the selection.
    Tap(Client(third->m_rect.left, third->m_rect.top + 1));
    SetKeyHeld(VK_SHIFT, true);
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    SetKeyHeld(VK_SHIFT, false);
    EXPECT_EQ(L"thi", Selected());
    Key(VK_RIGHT);
    EXPECT_FALSE(m_pView->HasSelection());
    EXPECT_EQ(L"", Selected());

    // With the caret keys off the arrows move the focus.
    m_settings->m_bCaretLeftRight = 0;
    m_settings->m_bCaretUpDown = 0;
    Host().nextControl.clear();
    for (int key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN})
        Key(key);
    EXPECT_EQ((std::vector<WPARAM>{1, 0, 1, 0}), Host().nextControl);
}

TEST_F(ViewTest, EnterOffALinkMovesOnAndOtherCharactersGoToTheParent)
{
    MakeView();
    Add(0, L"Bob", L"", L"plain text");
    Tap(POINT{5, 5});
    Host().nextControl.clear();
    // Enter away from a link moves the focus on, x reaches the parent as a character, and Tab (9)
    // must show up in neither list. That is why both lists are compared as a whole.
    SendMessageW(*m_pView, WM_CHAR, 13, 0);
    SendMessageW(*m_pView, WM_CHAR, L'x', 0);
    SendMessageW(*m_pView, WM_CHAR, 9, 0);
    Pump();
    EXPECT_EQ((std::vector<WPARAM>{0}), Host().nextControl);
    EXPECT_EQ((std::vector<WPARAM>{L'x'}), Host().chars);
    EXPECT_TRUE(Opened().empty());
}

TEST_F(ViewTest, FindWholeWordsCaseAndJunctionsWrapsAndScrolls)
{
    // With the time shown, a header holds the name and the time side by side. The pattern "ob(1"
    // can match only across that junction, as "usAw" does between "Status" and "Away".
    m_settings->m_bShowTime = 1;
    MakeView();
    Add(0, L"Bob", L"(12:00)", L"cats are here");
    Add(0, L"Ann", L"(12:01)", L"a cat.");
    Add(2, L"Status", L"Away", L"");
    Add(0, L"Иван", L"(12:02)", L"Привет, МИР");
    // The filler pushes the first four entries out of sight, since adding scrolls to the end. A
    // match found without scrolling would fail the check that it is in view.
    for (int i = 0; i < 30; ++i)
        Add(0, L"Bob", L"", L"filler");
    struct Case
    {
        const wchar_t* pattern;
        int wholeWord;
        int entry;
        const wchar_t* selected;
    } cases[] = {
        {L"cat", 1, 1, L"cat"},
        {L"CAT", 0, 0, L"cat"},
        {L"мир", 0, 3, L"МИР"},
        {L"ob(1", 0, 0, L"ob(1"},
        {L"usAw", 0, 2, L"usAw"},
    };
    for (const Case& c : cases)
    {
        // With the last argument 0, letter case is ignored, for Cyrillic as well as Latin letters.
        // The selected text keeps the spelling of the log, not that of the pattern.
        m_pView->FindFirst(c.pattern, c.wholeWord, 0);
        EXPECT_EQ(c.entry, m_pView->GetLog()->GetFindEntry()) << testing::PrintToString(std::wstring(c.pattern));
        EXPECT_EQ(c.selected, Selected()) << testing::PrintToString(std::wstring(c.pattern));
        CLogEntry* e = m_pView->GetLog()->GetEntry(c.entry);
        int pos = m_pView->GetScrollPos();
        // The entry must overlap the visible band from pos to pos plus the client height. It need
        // not fit in completely.
        EXPECT_LE(pos, e->m_rect.bottom);
        EXPECT_GE(pos + m_pView->GetClientHeight(), e->m_rect.top) << "the match is in view";
    }
    // "cat" without whole word: entry 0, entry 1, then around to entry 0 again.
    std::vector<int> found;
    m_pView->FindFirst(L"cat", 0, 1);
    found.push_back(m_pView->GetLog()->GetFindEntry());
    for (int i = 0; i < 2; ++i)
    {
        m_pView->FindNext(L"cat", 0, 1);
        found.push_back(m_pView->GetLog()->GetFindEntry());
    }
    EXPECT_EQ((std::vector<int>{0, 1, 0}), found);
    // The search before this one left entry 0 as its result, so -1 shows that a failed search
    // clears the old result.
    m_pView->FindFirst(L"nowhere", 0, 0);
    EXPECT_EQ(-1, m_pView->GetLog()->GetFindEntry());
}

TEST_F(ViewTest, ATapOnALinkOpensItWithTheSchemeAndClosesTheProcessHandle)
{
    MakeView();
    Add(0, L"Bob", L"", L"go www.x.y now");
    CMessageBody* body = Message(0)->m_pBody;
    // The link is looked up by type because the line is split into several items and its index
    // depends on that split.
    CInlineItem* link = nullptr;
    for (int i = 0; i < body->m_lines[0]->m_items.GetCount(); ++i)
        if (body->m_lines[0]->m_items[i]->GetType() == LOG_TYPE_LINK)
            link = body->m_lines[0]->m_items[i];
    ASSERT_NE(nullptr, link);
    POINT on = Client(link->m_rect.left + 3, link->m_rect.top + 2);

    // A drag that starts on the link selects instead.
    Drag({on, POINT{on.x + 40, on.y}});
    EXPECT_TRUE(Opened().empty());
    EXPECT_TRUE(m_pView->HasSelection());
    // The second drag is vertical and scrolls instead of selecting. It must not open the link
    // either, although it too started there.
    Drag({on, POINT{on.x, on.y + 40}});
    EXPECT_TRUE(Opened().empty());

    Tap(on);
    ASSERT_EQ(1u, Opened().size());
    EXPECT_EQ(L"http://www.x.y", Opened()[0].file);
    EXPECT_EQ(0x440u, Opened()[0].mask);
    DWORD flags = 0;
    // GetHandleInformation fails for a handle that is no longer open, which shows that the view
    // closed the process handle it was given.
    EXPECT_FALSE(GetHandleInformation(Opened()[0].process, &flags)) << "the process handle is closed";
    Opened()[0].process = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    EXPECT_FALSE(m_pView->HasSelection());

    // Enter on the link opens it as well.
    SendMessageW(*m_pView, WM_CHAR, 13, 0);
    EXPECT_EQ(2u, Opened().size());
}

TEST_F(ViewTest, TapAndHoldOpensTheMenuWithOnlyCopyAllWithoutSelection)
{
    MakeView();
    Add(0, L"Bob", L"", L"hold here please");
    CTextRun* run = BodyRun(0);
    POINT client = Client(run->m_rect.left + 5, run->m_rect.top + 3);
    POINT screen = client;
    ClientToScreen(*m_pView, &screen);
    SetCursorPos(screen.x, screen.y);
    int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // Absolute mouse input runs from 0 to 65535 across the screen, whatever its size. On a screen
    // 240 wide, x 100 becomes (6553500 + 120) / 239 = 27421. Adding half the size rounds the
    // result, so it maps back to the intended pixel.
    input.mi.dx = (screen.x * 65535 + sx / 2) / (sx - 1);
    input.mi.dy = (screen.y * 65535 + sy / 2) / (sy - 1);
    input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input, sizeof(input));
    // The result is only stored here. The button is released before the first assertion, because a
    // failing ASSERT leaves the test at once and would leave the mouse button held down for the
    // whole system.
    bool shown = PumpUntil([] { return !Menus().empty(); }, 4000);
    input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof(input));
    PumpFor(100);
    ASSERT_TRUE(shown);
    ASSERT_EQ(1u, Menus().size());
    EXPECT_EQ((std::vector<std::wstring>{L"Copy all"}), Menus()[0].texts);
    EXPECT_EQ((std::vector<int>{1}), Menus()[0].commands);
    EXPECT_EQ((std::vector<int>{34}), Menus()[0].images);
    EXPECT_EQ(0, Menus()[0].placement);
    EXPECT_EQ(CMessageLogView::DRAG_IDLE, m_pView->GetDragState());

    // With a selection: Copy, Copy all, Quote; the choice runs its command.
    Drag({client, POINT{client.x + 50, client.y}});
    ASSERT_TRUE(m_pView->HasSelection());
    // The choice must be set before the menu is shown, as it is taken as the answer to that menu.
    // The quote then appears without any further command.
    NextMenuChoice() = CMessageLogView::COMMAND_QUOTE;
    m_pView->ShowContextMenu(client);
    ASSERT_EQ(2u, Menus().size());
    EXPECT_EQ((std::vector<std::wstring>{L"Copy", L"Copy all", L"Quote"}), Menus()[1].texts);
    EXPECT_EQ((std::vector<int>{34, 34, 37}), Menus()[1].images);
    ASSERT_EQ(1u, m_quotes.quotes.size());
    EXPECT_EQ(L"> " + Selected(), m_quotes.quotes[0]);
}

TEST_F(ViewTest, TheSmileyCapKeepsTheNewestWindows)
{
    CStubPack pack(StandardSmilies());
    MakeView();
    // Each smiley takes three characters, a space and its code, so the codes start at positions 1,
    // 4, 7 and so on.
    auto smilies = [](int n) {
        std::wstring t;
        for (int i = 0; i < n; ++i)
            t += L" :)";
        return t;
    };
    Add(0, L"Bob", L"", smilies(8));
    EXPECT_EQ(8, ChildWindows());
    Add(0, L"Ann", L"", smilies(4));
    // Eight and four would make twelve. The cap is ten windows, so the oldest two of the first
    // message give theirs up and six remain there.
    EXPECT_EQ(10, ChildWindows());
    CMessageBody* older = Message(0)->m_pBody;
    EXPECT_EQ(6, older->GetSmileyCount());
    // The last six stay: the first two codes are text now.
    EXPECT_EQ(LOG_TYPE_TEXT, older->m_tokens[0].kind);
    EXPECT_EQ(0, older->m_tokens[0].pos);
    EXPECT_EQ(LOG_TYPE_SMILEY, older->m_tokens[1].kind);
    // The codes at 1 and 4 have become text and join the spaces around them in one token from 0 to
    // 6. The first remaining smiley is the third code, at 7.
    EXPECT_EQ(7, older->m_tokens[1].pos);
    EXPECT_TRUE(older->m_bLaidOut) << "the changed message was laid out again";

    Add(0, L"Bob", L"", L"nothing to see");
    EXPECT_EQ(10, ChildWindows());
    EXPECT_EQ(6, older->GetSmileyCount());

    // Ten new smilies use up the whole cap, so both older messages lose the rest of theirs.
    Add(0, L"Bob", L"", smilies(10));
    EXPECT_EQ(10, ChildWindows());
    EXPECT_EQ(0, Message(0)->m_pBody->GetSmileyCount());
    EXPECT_EQ(0, Message(1)->m_pBody->GetSmileyCount());
    EXPECT_EQ(10, Message(3)->m_pBody->GetSmileyCount());
    // Messages whose smilies turned into text are laid out again and may change height. The
    // entries after them must move along, in order and with the gap kept.
    for (int i = 1; i < m_pView->GetLog()->GetCount(); ++i)
        EXPECT_GE(m_pView->GetLog()->GetEntry(i)->m_rect.top,
                  m_pView->GetLog()->GetEntry(i - 1)->m_rect.bottom + LogScaleY(3));

    // After the widgets are dropped the count starts from nothing, so three new smilies get their
    // windows without regard to the ten from before.
    m_pView->GetLog()->DropSmileyWidgets();
    EXPECT_EQ(0, ChildWindows());
    Add(0, L"Ann", L"", smilies(3));
    EXPECT_EQ(3, ChildWindows());
}

TEST_F(ViewTest, ALogWithoutSmiliesNeverShowsAny)
{
    // The pack is present on purpose: the missing smilies must come from the view's own setting
    // and not from a lack of pictures.
    CStubPack pack(StandardSmilies());
    MakeView(1);
    Add(0, L"Bob", L"", L":) :-) [t]");
    Add(1, L"Me", L"", L":)");
    EXPECT_EQ(0, ChildWindows());
    EXPECT_EQ(0, Message(0)->m_pBody->GetSmileyCount());
}

TEST_F(ViewTest, IconsCopyAllAndSeparators)
{
    MakeView();
    Add(1, L"Me", L"", L"one", 5, 23);
    Add(1, L"Me", L"", L"two", 5, 23);
    Add(1, L"Me", L"", L"three", 7, 23);
    // Two messages carry the number 5, and only the newer one changes its icon. The unknown number
    // 99 further down changes nothing.
    m_pView->SetMessageIcon(5, 24);
    EXPECT_EQ(23, Message(0)->m_pHeader->m_nIcon);
    EXPECT_EQ(24, Message(1)->m_pHeader->m_nIcon);
    EXPECT_EQ(23, Message(2)->m_pHeader->m_nIcon);
    m_pView->SetMessageIcon(99, 24);
    EXPECT_EQ(23, Message(2)->m_pHeader->m_nIcon);
    EXPECT_EQ(L" Me: one\r\n\r\n Me: two\r\n\r\n Me: three", CopyAll());

    m_pView->Clear();
    Add(0, L"Bob", L"", L"above");
    Add(3, L"", L"", L"");
    Add(0, L"Bob", L"", L"below");
    CLogEntry* separator = m_pView->GetLog()->GetEntry(1);
    EXPECT_EQ(1, separator->m_rect.bottom - separator->m_rect.top);
    EXPECT_EQ(m_pView->GetLog()->m_rect.left + LogScaleX(10), separator->m_rect.left);
    // A selection from the first body into the second: the separator adds nothing.
    CTextRun* above = BodyRun(0);
    CTextRun* below = BodyRun(2);
    Drag({Client(above->m_rect.left, above->m_rect.top + 1), Client(below->m_rect.right + 5, below->m_rect.top + 1)});
    // The separator lies inside the selection but leaves no trace: one blank line divides the
    // messages, as if they were neighbours.
    EXPECT_EQ(L"above\r\n\r\n Bob : below", Selected());
    wchar_t* text = NewLogText();
    separator->AppendText(text);
    EXPECT_EQ(L"", std::wstring(text));
    FreeLogText(text);
}

TEST_F(ViewTest, CollectedTextGrowsGeometrically)
{
    // The same block is kept while it has room: far fewer blocks than appends.
    wchar_t* text = NewLogText();
    std::vector<const wchar_t*> blocks;
    std::wstring expected;
    for (int i = 0; i < 5000; ++i)
    {
        const wchar_t* before = text;
        // The text pointer may be replaced by the call, so the old value is compared with the new
        // one to count the blocks.
        AppendLogText(text, L"abc");
        expected += L"abc";
        if (text != before)
            blocks.push_back(text);
    }
    EXPECT_EQ(expected, std::wstring(text));
    // The text ends at 15000 characters. Doubling from one character gets past that in 14 steps
    // (16384), whereas growing by a fixed small amount would need hundreds of blocks or more.
    EXPECT_LT(blocks.size(), 20u);
    FreeLogText(text);
    // A fresh string at any address starts empty.
    for (int i = 0; i < 50; ++i)
    {
        // The allocator may hand back the address freed in the previous round. Any room remembered
        // for that address must not be applied to this one-character block, or the appends would
        // write past its end.
        wchar_t* t = new wchar_t[1];
        t[0] = 0;
        AppendLogText(t, L"x");
        AppendLogText(t, L"y");
        EXPECT_EQ(L"xy", std::wstring(t));
        delete[] t;
    }
}

} // namespace

namespace
{
// Waits for the program's menu window, remembers it and closes it with Escape.
DWORD WINAPI DismissMenu(void* found)
{
    HWND menu = nullptr;
    // Looks every 10 ms for about three seconds, then gives up, so the thread ends even if no menu
    // appears.
    for (int i = 0; i < 300 && !menu; ++i)
    {
        menu = FindWindowW(kPopupMenuClassName, nullptr);
        Sleep(10);
    }
    *static_cast<HWND*>(found) = menu;
    if (!menu)
        return 0;
    // Straight to the menu: keys sent to the display could reach another test program.
    for (int i = 0; i < 40 && IsWindow(menu); ++i)
    {
        Sleep(100);
        PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 1);
        PostMessageW(menu, WM_KEYUP, VK_ESCAPE, 0xC0000001);
    }
    return 0;
}

TEST_F(ViewTest, WithoutAStandInTheProgramsPopupMenuOpens)
{
    MakeView();
    Add(0, L"Bob", L"", L"hello");
    SetLogMenuShow(nullptr);
    HWND found = nullptr;
    // The thread must be running before the menu is shown, because the test's own thread is held
    // inside ShowContextMenu until the menu closes.
    HANDLE thread = CreateThread(nullptr, 0, DismissMenu, &found, 0, nullptr);
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    m_pView->ShowContextMenu(POINT{20, 20});
    // The helper writes into a local variable of this test, so it must have finished before found
    // is read and goes out of scope. Its loops take about seven seconds at worst, which fits into
    // this wait.
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    EXPECT_NE(nullptr, found) << "the menu window opened";
    EXPECT_EQ(L"", ClipboardText()) << "dismissed: nothing ran";
}
} // namespace

namespace
{
TEST_F(ViewTest, ANewEntryScrollsToTheEndAndOnlyAWidthChangeLaysTheLogOutAgain)
{
    MakeView();
    for (int i = 0; i < 30; ++i)
        Add(0, L"Bob", L"", L"a line that is long enough to wrap on a small screen " + std::to_wstring(i));
    // Scrolled away from the end first, so that the new entry has to bring the view back.
    SendMessageW(*m_pView, WM_VSCROLL, SB_TOP, 0);
    ASSERT_EQ(0, m_pView->GetScrollPos());
    Add(1, L"Me", L"", L"newest");
    CMessageLog* log = m_pView->GetLog();
    int h = log->m_rect.bottom - log->m_rect.top;
    EXPECT_EQ(h + LogScaleY(11), m_pView->GetScrollMaxRange());
    // The largest position a scroll bar can reach is its maximum minus the page plus one: a range
    // up to 500 with a page of 200 ends at 301.
    EXPECT_EQ(m_pView->GetScrollMaxRange() - m_pView->GetScrollPage() + 1, m_pView->GetScrollPos());
    EXPECT_GE(m_pView->GetScrollPos() + m_pView->GetClientHeight(), log->GetEntry(log->GetCount() - 1)->m_rect.bottom);

    // A lower window (the input panel came up): same layout, new page.
    RECT w;
    GetWindowRect(*m_pView, &w);
    int right = log->GetEntry(0)->m_rect.right, bottom = log->m_rect.bottom;
    SetWindowPos(*m_pView, nullptr, 0, 0, w.right - w.left, w.bottom - w.top - 80, SWP_NOZORDER | SWP_NOMOVE);
    Pump();
    EXPECT_EQ(m_pView->GetClientHeight(), m_pView->GetScrollPage());
    EXPECT_EQ(bottom, log->m_rect.bottom);
    // A narrower one: everything is laid out again in the new width.
    SetWindowPos(*m_pView, nullptr, 0, 0, w.right - w.left - 60, w.bottom - w.top - 80, SWP_NOZORDER | SWP_NOMOVE);
    Pump();
    EXPECT_EQ(m_pView->GetClientWidth() - 2 * LogScaleX(3), log->m_rect.right - log->m_rect.left);
    EXPECT_LT(log->GetEntry(0)->m_rect.right, right);
    EXPECT_GT(log->m_rect.bottom, bottom);
    EXPECT_EQ(log->m_rect.bottom + LogScaleY(10), m_pView->GetScrollMaxRange());
}
} // namespace

namespace
{
TEST_F(ViewTest, LeftFromTheBodyStartEntersTheHeaderBesideItThenLeavesTheLog)
{
    MakeView();
    Add(0, L"Bob", L"", L"hi");
    CTextRun* body = BodyRun(0);
    CMessageHeader* header = Message(0)->m_pHeader;
    ASSERT_EQ(1, header->m_pieces.GetCount());
    Tap(Client(body->m_rect.left, body->m_rect.top + 1));
    ASSERT_EQ(body->m_rect.left, Caret().x);
    // The header is measured in its own font, as widths taken in the text font would not match its
    // stops.
    std::vector<int> w = Widths(*m_pView, m_settings->m_hHeadFont, L"Bob");
    int x0 = header->m_pieces[0]->m_rect.left;
    Host().nextControl.clear();
    // Into the header after "Bob", then before b, o and B.
    for (int k = 3; k >= 0; --k)
    {
        Key(VK_LEFT);
        EXPECT_EQ(x0 + w[k], Caret().x) << "stop " << k;
        EXPECT_TRUE(header->HoldsCaret());
    }
    EXPECT_TRUE(Host().nextControl.empty());
    Key(VK_LEFT);
    EXPECT_EQ((std::vector<WPARAM>{1}), Host().nextControl) << "the caret leaves the log at its top";
    // End on the header's line runs on to the end of the body beside it.
    Tap(Client(header->m_pieces[0]->m_rect.left + 1, header->m_pieces[0]->m_rect.top + 1));
    ASSERT_TRUE(header->HoldsCaret());
    // Header and body share a line here, so End and Home treat them as one line and move the caret
    // from one part into the other.
    Key(VK_END);
    EXPECT_TRUE(Message(0)->m_pBody->HoldsCaret());
    std::vector<int> hi = Widths(*m_pView, m_settings->m_hTextFont, L"hi");
    EXPECT_EQ(body->m_rect.left + hi[2], Caret().x);
    // Home from there goes back to the header's start.
    Key(VK_HOME);
    EXPECT_TRUE(header->HoldsCaret());
    EXPECT_EQ(x0, Caret().x);
}
} // namespace
