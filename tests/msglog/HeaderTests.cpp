// Message headers and event lines: the copied text under the three header switches, name
// and time wrapping, and event lines cut by characters; x positions measured here.
#include "LogTestUtil.h"

using namespace LogTest;

namespace
{

class HeaderTest : public LogFixture
{
protected:
    CMessageHeader* Header(int index) { return Message(index)->m_pHeader; }
    // MakeView overwrites m_pView without deleting it, so a test that makes a second view calls
    // this first. The host window is only forgotten, since CreateHost keeps it for the next call.
    void Reset()
    {
        delete m_pView;
        m_pView = nullptr;
        m_hHost = nullptr;
    }
};

TEST_F(HeaderTest, CopyAllUnderEveryCombinationOfTheSwitches)
{
    // Each text opens with a space, even with names and time off. With newLine 0 a shown name or
    // time is followed by a colon and a space; with newLine 1 a line break stands there instead,
    // and it stays in {0, 0, 1} although no name or time precedes it.
    struct Case
    {
        int names, time, newLine;
        const wchar_t* text;
    } cases[] = {
        {0, 0, 0, L" hi"},
        {1, 0, 0, L" Bob: hi"},
        {0, 1, 0, L" (12:00): hi"},
        {1, 1, 0, L" Bob (12:00): hi"},
        {0, 0, 1, L" \r\nhi"},
        {1, 0, 1, L" Bob\r\nhi"},
        {0, 1, 1, L" (12:00)\r\nhi"},
        {1, 1, 1, L" Bob (12:00)\r\nhi"},
    };
    for (const Case& c : cases)
    {
        m_settings->m_bShowNames = c.names;
        m_settings->m_bShowTime = c.time;
        m_settings->m_bMsgFromNewLine = c.newLine;
        MakeView();
        Add(0, L"Bob", L"(12:00)", L"hi");
        EXPECT_EQ(c.text, CopyAll()) << c.names << c.time << c.newLine;
        CMessageHeader* h = Header(0);
        // A suffix needs the message beside the header and something before it: {0, 1, 0} expects
        // font 1, {1, 1, 0} font 0, while {0, 0, 0} and {1, 1, 1} expect -1, no suffix.
        bool suffix = !c.newLine && (c.names || c.time);
        // The two head fonts are equally high: the time's font only when the time stands alone.
        EXPECT_EQ(suffix ? (!c.names && c.time ? 1 : 0) : -1,
                  h->m_nSuffixFont)
            << c.names << c.time << c.newLine;
        if (!c.names && !c.time)
            EXPECT_EQ(0, h->m_pieces.GetCount());
        Reset();
    }
}

TEST_F(HeaderTest, ALongNameWrapsByCharactersAndEachLineIsAsHighAsTheFont)
{
    m_settings->m_bMsgFromNewLine = 1;
    MakeView();
    std::wstring name(40, L'W');
    Add(0, name, L"", L"text");
    CMessageHeader* h = Header(0);
    ASSERT_GT(h->m_pieces.GetCount(), 1);
    // w[k] is the width of the first k characters, so a piece of n characters from start is
    // w[start + n] - w[start] wide.
    std::vector<int> w = Widths(*m_pView, m_settings->m_hHeadFont, name);
    int x0 = h->m_rect.left + LogScaleX(16) + LogScaleX(5);
    int start = 0;
    int height = h->m_pieces[0]->m_rect.bottom - h->m_pieces[0]->m_rect.top;
    for (int i = 0; i < h->m_pieces.GetCount(); ++i)
    {
        CTextRun* piece = h->m_pieces[i];
        EXPECT_EQ(start, piece->m_nStart);
        EXPECT_EQ(x0, piece->m_rect.left);
        EXPECT_EQ(x0 + w[start + piece->m_nCount] - w[start], piece->m_rect.right);
        EXPECT_LE(piece->m_rect.right, h->m_rect.right);
        // The last piece is left out: it ends at character 40, and w, with its 41 entries, has no
        // w[41] to read.
        if (i + 1 < h->m_pieces.GetCount())
            EXPECT_GT(piece->m_rect.right + w[start + piece->m_nCount + 1] - w[start + piece->m_nCount],
                      h->m_rect.right)
                << "the next character would not have fitted";
        EXPECT_EQ(height, piece->m_rect.bottom - piece->m_rect.top);
        if (i > 0)
            EXPECT_EQ(h->m_pieces[i - 1]->m_rect.bottom, piece->m_rect.top);
        start += piece->m_nCount;
    }
    // Each piece began where the one before it ended, so a sum of 40 means that no character was
    // lost or repeated.
    EXPECT_EQ(static_cast<int>(name.size()), start);
    EXPECT_EQ(h->m_pieces[h->m_pieces.GetCount() - 1]->m_rect.bottom, h->m_rect.bottom);
    EXPECT_GE(Message(0)->m_pBody->m_rect.top, h->m_rect.bottom);
}

TEST_F(HeaderTest, TheTimeMovesDownWhenItsFirstCharacterWontFit)
{
    m_settings->m_bShowTime = 1;
    m_settings->m_bMsgFromNewLine = 1;
    MakeView();
    Add(0, L"x", L"", L"probe");
    // A one-line header is only as wide as its content, so the wrapping limit is worked out from
    // the log's width, not from the header's own right edge.
    int right = Header(0)->m_rect.left + (m_pView->GetLog()->m_rect.right - m_pView->GetLog()->m_rect.left);
    int x0 = Header(0)->m_rect.left + LogScaleX(16) + LogScaleX(5);
    std::vector<int> t = Widths(*m_pView, m_settings->m_hHead2Font, L"(");
    // The longest name that still fits, leaving no room for the gap and "(".
    std::wstring name;
    std::vector<int> w;
    while (true)
    {
        std::vector<int> next = Widths(*m_pView, m_settings->m_hHeadFont, name + L"n");
        // next already includes one more n; once that passes the right edge, name and w keep the
        // last state that fitted.
        if (x0 + next.back() > right)
            break;
        name += L"n";
        w = next;
    }
    // The wrap expected below depends on this: the name fits, but the gap and the first character
    // of the time do not.
    ASSERT_GT(x0 + w.back() + LogScaleX(5) + t[1], right);
    Add(0, name, L"(12:00)", L"text");
    CMessageHeader* h = Header(1);
    ASSERT_EQ(2, h->m_pieces.GetCount());
    // Name pieces come first and the time's follow, so piece 1 is the time. Its start counts
    // within the time's own text, not on from the name: start 0 and all 7 characters of "(12:00)".
    EXPECT_EQ(1, h->m_nNamePieces);
    EXPECT_EQ(x0, h->m_pieces[1]->m_rect.left);
    EXPECT_EQ(h->m_pieces[0]->m_rect.bottom, h->m_pieces[1]->m_rect.top);
    EXPECT_EQ(0, h->m_pieces[1]->m_nStart);
    EXPECT_EQ(7, h->m_pieces[1]->m_nCount);

    // With room the time follows the name after the gap, on its line.
    Add(0, L"Bob", L"(12:00)", L"text");
    CMessageHeader* s = Header(2);
    std::vector<int> bob = Widths(*m_pView, m_settings->m_hHeadFont, L"Bob");
    ASSERT_EQ(2, s->m_pieces.GetCount());
    EXPECT_EQ(x0 + bob[3] + LogScaleX(5), s->m_pieces[1]->m_rect.left);
    EXPECT_EQ(s->m_pieces[0]->m_rect.bottom, s->m_pieces[1]->m_rect.bottom) << "same fonts: bottom-aligned";
    EXPECT_EQ(s->m_pieces[1]->m_rect.right, s->m_rect.right) << "a one-line header is as wide as its content";
}

TEST_F(HeaderTest, TheSuffixFollowsTheLastPieceOrStartsALine)
{
    MakeView();
    Add(0, L"Bob", L"", L"text");
    CMessageHeader* h = Header(0);
    // The suffix takes the name's font and is measured as two characters, so suffix[2] is its full
    // width.
    std::vector<int> suffix = Widths(*m_pView, m_settings->m_hHeadFont, L" :");
    ASSERT_EQ(0, h->m_nSuffixFont);
    EXPECT_EQ(h->m_pieces[0]->m_rect.right, h->m_suffix.left);
    EXPECT_EQ(h->m_pieces[0]->m_rect.right + suffix[2], h->m_suffix.right);
    EXPECT_EQ(h->m_suffix.right, h->GetContentRight());
    // The body's first line starts beside it, sX(5) after the content plus the margin.
    CLogLine* first = Message(0)->m_pBody->m_lines[0];
    EXPECT_EQ(m_pView->GetLog()->m_rect.left + h->GetContentRight() + LogScaleX(5), first->m_rect.left);
}

TEST_F(HeaderTest, EventLinesCutByCharactersAndBreakDetailsAtLineFeeds)
{
    MakeView();
    // The name becomes the title and the time becomes the details, broken at the line feed:
    // "Status", "Away" and "back soon" make three runs. The text argument turns up nowhere in the
    // copy.
    Add(2, L"Status", L"Away\r\nback soon", L"ignored", -1, 61);
    CEventEntry* e = static_cast<CEventEntry*>(m_pView->GetLog()->GetEntry(0));
    ASSERT_EQ(1, e->m_nTitleRuns);
    ASSERT_EQ(3, e->m_runs.GetCount());
    std::vector<int> title = Widths(*m_pView, m_settings->m_hHeadFont, L"Status");
    std::vector<int> away = Widths(*m_pView, m_settings->m_hHead2Font, L"Away");
    int x0 = e->m_rect.left + LogScaleX(16) + LogScaleX(5);
    EXPECT_EQ(x0 + title[6], e->m_runs[1]->m_rect.left) << "details continue on the title's line";
    // The run that ends at the line feed is one pixel wider than its text.
    EXPECT_EQ(x0 + title[6] + away[4] + 1, e->m_runs[1]->m_rect.right);
    EXPECT_EQ(x0, e->m_runs[2]->m_rect.left);
    EXPECT_EQ(e->m_runs[1]->m_rect.bottom, e->m_runs[2]->m_rect.top);
    // Title and details join without a space, so a caller that wants one puts it into the details.
    EXPECT_EQ(L" StatusAway\r\nback soon\r\n", CopyAll());

    // A title wider than the line goes on at x0, character by character.
    std::wstring longTitle(50, L'M');
    Add(2, longTitle, L"", L"");
    CEventEntry* wide = static_cast<CEventEntry*>(m_pView->GetLog()->GetEntry(1));
    ASSERT_GT(wide->m_nTitleRuns, 1);
    for (int i = 1; i < wide->m_nTitleRuns; ++i)
        EXPECT_EQ(x0, wide->m_runs[i]->m_rect.left);
    // A short event is only as wide as its text.
    Add(2, L"Hi", L"", L"");
    CEventEntry* narrow = static_cast<CEventEntry*>(m_pView->GetLog()->GetEntry(2));
    std::vector<int> hi = Widths(*m_pView, m_settings->m_hHeadFont, L"Hi");
    EXPECT_EQ(x0 + hi[2], narrow->m_rect.right);
}

TEST_F(HeaderTest, DraggingOverAnEventIconSelectsItAndCopiesASpace)
{
    MakeView();
    Add(0, L"Bob", L"", L"before");
    Add(2, L"Status", L"Away", L"");
    CEventEntry* e = static_cast<CEventEntry*>(m_pView->GetLog()->GetEntry(1));
    CLogEntry* first = m_pView->GetLog()->GetEntry(0);
    // Entry rectangles are in log coordinates and mouse messages in client ones, so the scroll
    // position comes off each y.
    int pos = m_pView->GetScrollPos();
    POINT from = {first->m_rect.left + 40, first->m_rect.bottom - 2 - pos};
    POINT to = {e->m_runs[1]->m_rect.right + 5, e->m_runs[1]->m_rect.top + 1 - pos};
    Drag({from, to});
    EXPECT_TRUE(e->m_bIconSelected);
    std::wstring selected = Selected();
    // How much of the first message is caught depends on the font, so only the join is looked for:
    // the line breaks, the icon's space, then title and details.
    EXPECT_NE(std::wstring::npos, selected.find(L"\r\n\r\n StatusAway")) << testing::PrintToString(selected);
}

} // namespace

namespace
{
TEST_F(HeaderTest, AWholeWordAcrossNameAndTimeIsJudgedByItsRealNeighbours)
{
    m_settings->m_bShowTime = 1;
    MakeView();
    Add(0, L"Bobcat", L"s", L"x");
    Add(0, L"Bob cat", L"s!", L"y");
    Add(2, L"Wildcat", L"s", L"");
    Add(2, L"A cat", L"s.", L"");
    // Name and time are searched as one run of text: "Bobcats" and "Wildcats" have a letter before
    // "cats" and are passed over, while "Bob cats!" (entry 1) and "A cats." (entry 3) match
    // between a space and a punctuation mark.
    m_pView->FindFirst(L"cats", 1, 0);
    EXPECT_EQ(1, m_pView->GetLog()->GetFindEntry());
    EXPECT_EQ(L"cats", Selected());
    m_pView->FindNext(L"cats", 1, 0);
    EXPECT_EQ(3, m_pView->GetLog()->GetFindEntry());
    EXPECT_EQ(L"cats", Selected());
    m_pView->FindNext(L"cats", 1, 0);
    EXPECT_EQ(1, m_pView->GetLog()->GetFindEntry()) << "around to the first match";
}
} // namespace
