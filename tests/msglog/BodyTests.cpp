// Message bodies on a real view: tokens over a stub pack, line ends, the text search and
// the word wrap, every x measured here with GetTextExtentExPointW.
#include "LogTestUtil.h"

using namespace LogTest;

namespace
{

std::string Tokens(const CMessageBody* body)
{
    std::string out;
    for (int i = 0; i < body->m_tokens.GetCount(); ++i)
    {
        const CBodyToken& t = body->m_tokens[i];
        char piece[32];
        snprintf(piece, sizeof(piece), "%s%c%d+%d", out.empty() ? "" : " ",
                 t.kind == LOG_TYPE_SMILEY ? 'S' : t.kind == LOG_TYPE_LINK ? 'L' : 'T', t.pos, t.length);
        out += piece;
    }
    return out;
}

class BodyTest : public LogFixture
{
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        m_pack.reset(new CStubPack(StandardSmilies()));
        ASSERT_TRUE(m_pack->Loaded());
    }
    void TearDown() override
    {
        LogFixture::TearDown();
        m_pack.reset();
    }
    CMessageBody* Body(int index) { return Message(index)->m_pBody; }
    // Every item of every line of a body, in order: (start, count, line).
    struct Piece
    {
        int start, count, line;
        RECT rect;
        int type;
    };
    std::vector<Piece> Pieces(CMessageBody* body)
    {
        std::vector<Piece> out;
        for (int l = 0; l < body->m_lines.GetCount(); ++l)
            for (int i = 0; i < body->m_lines[l]->m_items.GetCount(); ++i)
            {
                CInlineItem* item = body->m_lines[l]->m_items[i];
                Piece p;
                p.line = l;
                p.rect = item->m_rect;
                p.type = item->GetType();
                if (p.type == LOG_TYPE_SMILEY)
                {
                    CSmileyItem* smiley = static_cast<CSmileyItem*>(item);
                    p.start = smiley->m_nStart, p.count = smiley->m_nCount;
                }
                else
                    p.start = static_cast<CTextRun*>(item)->m_nStart, p.count = static_cast<CTextRun*>(item)->m_nCount;
                out.push_back(p);
            }
        return out;
    }
    std::unique_ptr<CStubPack> m_pack;
};

TEST_F(BodyTest, TokensOfLinksAndSmilies)
{
    MakeView();
    struct Case
    {
        const wchar_t* text;
        const char* tokens;
    } cases[] = {
        {L"see http://a.b, ok", "T0+4 L4+10 T14+4"},
        {L"x http://a.b). y", "T0+2 L2+12 T14+2"},
        {L"http:// x", "L0+7 T7+2"},
        {L"http://www.x.y z", "L0+14 T14+2"},
        {L"www.x.y:) z", "L0+7 S7+2 T9+2"},
        {L"www.:) x", "T0+4 S4+2 T6+2"},
        {L"a:-)b", "T0+1 S1+2 T3+2"},
        {L"plain", "T0+5"},
        {L"", ""},
        {L"\r\n\n", ""},
        {L"www.a.b www.c", "L0+7 T7+1 L8+5"},
    };
    int i = 0;
    for (const Case& c : cases)
    {
        Add(0, L"Bob", L"", c.text);
        EXPECT_EQ(c.tokens, Tokens(Body(i))) << "text: " << testing::PrintToString(std::wstring(c.text));
        ++i;
    }
}

TEST_F(BodyTest, TheFirstTenSmiliesInPackOrderWin)
{
    MakeView();
    // Six of the first smiley and six of the tall one, interleaved.
    std::wstring text;
    for (int k = 0; k < 6; ++k)
        text += L"[t]:)";
    Add(0, L"Bob", L"", text);
    CMessageBody* body = Body(0);
    EXPECT_EQ(10, body->GetSmileyCount());
    std::vector<int> tallShown;
    for (int i = 0; i < body->m_tokens.GetCount(); ++i)
        if (body->m_tokens[i].kind == LOG_TYPE_SMILEY && text.compare(body->m_tokens[i].pos, 3, L"[t]") == 0)
            tallShown.push_back(body->m_tokens[i].pos);
    EXPECT_EQ((std::vector<int>{0, 5, 10, 15}), tallShown) << "the last two tall codes stay text";
    for (int i = 0; i < body->m_tokens.GetCount(); ++i)
        if (body->m_tokens[i].kind == LOG_TYPE_SMILEY)
            EXPECT_TRUE(body->m_tokens[i].index >= 0 && body->m_tokens[i].index < 10);

    EXPECT_TRUE(body->LimitSmilies(0));
    EXPECT_EQ(0, body->GetSmileyCount());
    EXPECT_EQ("T0+30", Tokens(body)) << "all codes merge into one text";
    EXPECT_EQ(0, ChildWindows());
}

TEST(NormalizeLineEnds, EveryBreakBecomesCrLf)
{
    struct Case
    {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"a\nb", L"a\r\nb"},     {L"a\n\rb", L"a\r\nb"}, {L"a\rb", L"a\rb"},   {L"ab\r\n\n\r", L"ab"},
        {L"\r\n\n", L""},         {L"\na", L"\r\na"},     {L"a\r\nb", L"a\r\nb"}, {L"a\n\nb", L"a\r\n\r\nb"},
        {L"", L""},
    };
    for (const Case& c : cases)
    {
        size_t n = wcslen(c.in);
        wchar_t* text = new wchar_t[n + 1];
        wcscpy(text, c.in);
        NormalizeLineEnds(text);
        EXPECT_EQ(std::wstring(c.out), std::wstring(text)) << testing::PrintToString(std::wstring(c.in));
        delete[] text;
    }
}

TEST(FindText, WholeWordsAndCaseAcrossScripts)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* pattern;
        int wholeWord, matchCase;
        int at;   // -1 none
    } cases[] = {
        {L"a cat.", L"cat", 1, 0, 2},
        {L"cats", L"cat", 1, 0, -1},
        {L"cats cat", L"cat", 1, 0, 5},
        {L"a cat", L"CAT", 0, 0, 2},
        {L"a cat", L"CAT", 0, 1, -1},
        {L"Привет, мир", L"ПРИВЕТ", 1, 0, 0},
        {L"ещё МИР", L"мир", 0, 0, 4},
        {L"ab", L"abc", 0, 0, -1},
        {L"(cat)", L"cat", 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        const wchar_t* hit = FindText(c.text, c.pattern, c.wholeWord, c.matchCase);
        EXPECT_EQ(c.at, hit ? static_cast<int>(hit - c.text) : -1)
            << testing::PrintToString(std::wstring(c.text)) << " / " << testing::PrintToString(std::wstring(c.pattern));
    }
}

TEST_F(BodyTest, EmptyTextTakesNoHeight)
{
    MakeView();
    Add(0, L"Bob", L"", L"");
    Add(0, L"Bob", L"", L"\r\n");
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(0, Body(i)->m_lines.GetCount());
        EXPECT_EQ(Body(i)->m_rect.top, Body(i)->m_rect.bottom);
    }
}

TEST_F(BodyTest, ATooLongWordIsCutAndEveryLinkPieceOpensTheWholeLink)
{
    m_settings->m_bMsgFromNewLine = 1;
    MakeView();
    std::wstring link = L"http://" + std::wstring(80, L'x');
    Add(0, L"Bob", L"", link);
    CMessageBody* body = Body(0);
    ASSERT_GE(body->m_lines.GetCount(), 2);
    int A = body->m_rect.right - body->m_rect.left;
    std::vector<int> w = Widths(*m_pView, m_settings->m_hTextFont, link);
    // The first character whose end reaches the width starts the second line.
    int cut = 0;
    while (w[cut + 1] < A)
        ++cut;
    std::vector<Piece> pieces = Pieces(body);
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(0, pieces[0].start);
    EXPECT_EQ(cut, pieces[0].count);
    EXPECT_EQ(body->m_rect.left + w[cut], pieces[0].rect.right);
    for (int l = 0; l < body->m_lines.GetCount(); ++l)
        for (int i = 0; i < body->m_lines[l]->m_items.GetCount(); ++i)
        {
            ASSERT_EQ(LOG_TYPE_LINK, body->m_lines[l]->m_items[i]->GetType());
            CLinkItem* item = static_cast<CLinkItem*>(body->m_lines[l]->m_items[i]);
            EXPECT_EQ(0, item->m_nLinkStart);
            EXPECT_EQ(static_cast<int>(link.size()), item->m_nLinkLength);
        }
    // A tap on the last line opens the whole address.
    CLinkItem* last = static_cast<CLinkItem*>(body->m_lines[body->m_lines.GetCount() - 1]->m_items[0]);
    POINT p = {last->m_rect.left + 2, last->m_rect.top + 2 - m_pView->GetScrollPos()};
    Tap(p);
    ASSERT_EQ(1u, Opened().size());
    EXPECT_EQ(link, Opened()[0].file);
}

TEST_F(BodyTest, AFirstWordTooWideBesideTheHeaderMovesTheBodyBelowIt)
{
    MakeView();
    CMessageHeader* probe = nullptr;
    Add(0, L"Bob", L"", L"x");
    probe = Message(0)->m_pHeader;
    int beside = probe->GetContentRight() + LogScaleX(5);
    int A = Body(0)->m_rect.right - Body(0)->m_rect.left;
    // A word that fits the whole width but not the space beside the header.
    std::wstring word;
    std::vector<int> w;
    do
    {
        word += L'm';
        w = Widths(*m_pView, m_settings->m_hTextFont, word);
    } while (w.back() + beside < A);
    ASSERT_LT(w.back(), A);
    Add(0, L"Bob", L"", word + L" next");
    CMessageBody* body = Body(1);
    CMessageHeader* header = Message(1)->m_pHeader;
    EXPECT_EQ(header->m_rect.bottom, body->m_rect.top);
    EXPECT_EQ(body->m_rect.left, body->m_lines[0]->m_rect.left);
    EXPECT_EQ(body->m_rect.left, body->m_lines[0]->m_items[0]->m_rect.left);
    // A short first word stays beside the header.
    EXPECT_EQ(beside + Body(0)->m_rect.left, Body(0)->m_lines[0]->m_items[0]->m_rect.left);
    EXPECT_LT(Body(0)->m_rect.top, header->m_rect.bottom);
}

TEST_F(BodyTest, ATallSmileysLineIsItsHeightPlusOneWithTheTextAtItsBottom)
{
    m_settings->m_bMsgFromNewLine = 1;
    MakeView();
    Add(0, L"Bob", L"", L"ab [t] cd");
    CMessageBody* body = Body(0);
    ASSERT_EQ(1, body->m_lines.GetCount());
    CLogLine* line = body->m_lines[0];
    EXPECT_EQ(41, line->m_rect.bottom - line->m_rect.top);
    for (int i = 0; i < line->m_items.GetCount(); ++i)
        EXPECT_EQ(line->m_rect.bottom, line->m_items[i]->m_rect.bottom) << "item " << i;
    std::vector<Piece> pieces = Pieces(body);
    ASSERT_EQ(3u, pieces.size());
    EXPECT_EQ(LOG_TYPE_SMILEY, pieces[1].type);
    EXPECT_EQ(10 + 2, pieces[1].rect.right - pieces[1].rect.left);
}

TEST_F(BodyTest, TextAfterALineFeedStartsAtTheLeftEdge)
{
    MakeView();
    Add(0, L"Bob", L"", L"hi\nthere\nagain");
    CMessageBody* body = Body(0);
    ASSERT_EQ(3, body->m_lines.GetCount());
    EXPECT_GT(body->m_lines[0]->m_items[0]->m_rect.left, body->m_rect.left) << "the first line sits beside the header";
    for (int l = 1; l < 3; ++l)
        EXPECT_EQ(body->m_rect.left, body->m_lines[l]->m_items[0]->m_rect.left) << "line " << l;
    std::vector<int> w = Widths(*m_pView, m_settings->m_hTextFont, L"hi");
    CTextRun* first = static_cast<CTextRun*>(body->m_lines[0]->m_items[0]);
    EXPECT_EQ(first->m_rect.left + w[2] + 1, first->m_rect.right) << "the CR LF takes no width";
}

TEST_F(BodyTest, AWrappedWordWithTwoSmiliesLeavesNoGap)
{
    m_settings->m_bMsgFromNewLine = 1;
    MakeView();
    std::vector<int> xx = Widths(*m_pView, m_settings->m_hTextFont, L"xx ");
    std::vector<int> ab = Widths(*m_pView, m_settings->m_hTextFont, L"ab");
    std::vector<int> cd = Widths(*m_pView, m_settings->m_hTextFont, L"cd");
    std::vector<int> ef = Widths(*m_pView, m_settings->m_hTextFont, L"ef");
    int smiley = 12 + 2;
    // Room for "xx ab:)cd:)" and a part of "e", not for "ef": the word wraps after a
    // committed word, carrying what is attached to "ef".
    int A = xx[3] + ab[2] + smiley + cd[2] + smiley + ef[1] / 2 + 1;
    SetClientWidth(A + 2 * LogScaleX(3));
    Add(0, L"Bob", L"", L"xx ab:)cd:)ef");
    CMessageBody* body = Body(0);
    ASSERT_EQ(A, body->m_rect.right - body->m_rect.left);
    ASSERT_EQ(2, body->m_lines.GetCount());
    CLogLine* second = body->m_lines[1];
    int x = body->m_rect.left;
    for (int i = 0; i < second->m_items.GetCount(); ++i)
    {
        EXPECT_EQ(x, second->m_items[i]->m_rect.left) << "item " << i;
        x = second->m_items[i]->m_rect.right;
    }
    CInlineItem* last = second->m_items[second->m_items.GetCount() - 1];
    ASSERT_EQ(LOG_TYPE_TEXT, last->GetType());
    EXPECT_EQ(ef[2], last->m_rect.right - last->m_rect.left) << "the word's text box is as wide as its text";
}

TEST_F(BodyTest, ItemsCoverTheTextOnceInOrderWithoutOverlap)
{
    const wchar_t* texts[] = {
        L"Привет, как дела? Всё хорошо :) а у тебя www.example.com/путь, ок",
        L"ab:)cd:)ef gh:-)ij [t]kl mnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz",
        L"one\ntwo\n\nthree http://x.y/a_very_long_address_that_does_not_fit_on_one_line_at_all",
        L"     spaces     everywhere     ",
        L"[t][t][t][t][t][t][t][t][t][t]",
    };
    for (int newl = 0; newl < 2; ++newl)
    {
        m_settings->m_bMsgFromNewLine = newl;
        MakeView();
        for (int width : {120, 200, 300})
        {
            SetClientWidth(width);
            for (const wchar_t* t : texts)
            {
                Add(0, L"Bob", L"(12:00)", t);
                CMessageBody* body = Body(m_pView->GetLog()->GetCount() - 1);
                int next = 0;
                RECT previous = {0, 0, 0, 0};
                int previousLine = -1;
                for (const Piece& p : Pieces(body))
                {
                    EXPECT_EQ(next, p.start) << "newl " << newl << " width " << width;
                    next = p.start + p.count;
                    if (p.line == previousLine)
                        EXPECT_GE(p.rect.left, previous.right) << "overlap at " << p.start;
                    EXPECT_LE(p.rect.right - p.rect.left >= 0, true);
                    previous = p.rect;
                    previousLine = p.line;
                }
                EXPECT_EQ(body->m_nLength, next) << "newl " << newl << " width " << width;
                for (int l = 1; l < body->m_lines.GetCount(); ++l)
                    EXPECT_GE(body->m_lines[l]->m_rect.top, body->m_lines[l - 1]->m_rect.bottom);
            }
        }
        delete m_pView;
        m_pView = nullptr;
        m_hHost = nullptr;
    }
}

} // namespace

namespace
{
// Pixels of the view that are not white, in rows [top, bottom) of its client area.
int InkInRows(HWND view, int top, int bottom)
{
    RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    RECT c;
    GetClientRect(view, &c);
    HDC screen = GetDC(view);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = c.right;
    info.bmiHeader.biHeight = -c.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP shot = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, shot);
    BitBlt(memory, 0, 0, c.right, c.bottom, screen, 0, 0, SRCCOPY);
    GdiFlush();
    int ink = 0;
    const DWORD* p = static_cast<const DWORD*>(bits);
    for (int y = top < 0 ? 0 : top; y < bottom && y < c.bottom; ++y)
        for (int x = 0; x < c.right; ++x)
            if ((p[y * c.right + x] & 0xFFFFFF) != 0xFFFFFF)
                ++ink;
    SelectObject(memory, old);
    DeleteObject(shot);
    DeleteDC(memory);
    ReleaseDC(view, screen);
    return ink;
}

TEST_F(BodyTest, ALoneCarriageReturnTakesNoRoomAndBreaksNoLine)
{
    m_settings->m_bShowNames = 0;
    m_settings->m_bMsgFromNewLine = 1;
    MakeView();
    Add(0, L"", L"", L"ab\rcd");
    CMessageBody* body = Body(0);
    ASSERT_EQ(1, body->m_lines.GetCount());
    CLogLine* line = body->m_lines[0];
    std::vector<int> w = Widths(*m_pView, m_settings->m_hTextFont, L"abcd");
    CInlineItem* run = line->m_items[line->m_items.GetCount() - 1];
    EXPECT_EQ(body->m_rect.left + w[4], run->m_rect.right);
    // The caret after c stands where "abc" ends.
    Tap(POINT{body->m_rect.left + w[4] - 1, line->m_rect.top + 1 - m_pView->GetScrollPos()});
    Key(VK_LEFT);
    EXPECT_EQ(body->m_rect.left + w[3], Caret().x);
    // Nothing is painted on the line below, and the line itself shows the text.
    int top = line->m_rect.top - m_pView->GetScrollPos(), bottom = line->m_rect.bottom - m_pView->GetScrollPos();
    int height = bottom - top;
    EXPECT_GT(InkInRows(*m_pView, top, bottom), 0);
    EXPECT_EQ(0, InkInRows(*m_pView, bottom, bottom + height));
    // Selected, it is painted on its line as well.
    HDC dc = GetDC(*m_pView);
    m_pView->GetLog()->SetSelection(POINT{0, line->m_rect.top - 5}, POINT{0, line->m_rect.bottom + 5}, dc);
    ReleaseDC(*m_pView, dc);
    EXPECT_EQ(0, InkInRows(*m_pView, bottom + 1, bottom + height));
}
} // namespace
