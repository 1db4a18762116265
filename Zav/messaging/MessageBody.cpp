/*
 * Turns a message's text into laid-out lines and passes painting, clicks, selection, caret moves
 * and search on to them. The constructor normalises line ends and cuts the text into text, smiley
 * and link tokens; Layout then wraps those tokens into lines of items, which Draw and the caret
 * methods need. Tokens hold positions in the one text buffer and items point into it and at the
 * smiley windows, so a change to tokens or windows must discard the lines and wait for a new
 * layout.
 */
#include "MessageEntry.h"
#include <wchar.h>
#include <wctype.h>
#include <vector>
#include "GlobalSettings.h"
#include "MessageLogView.h"
#include "MessageWindowSettings.h"
#include "SkinBackground.h"
#include "SmileyPack.h"
#include "SmileyWidget.h"

CMessageWindowSettings& LogSettingsOrDefault();

namespace
{
CMessageWindowSettings& S()
{
    return LogSettingsOrDefault();
}

// Treats both ranges as half-open, so neighbours may touch: a token at 3 of length 2 does not
// overlap a candidate at 5, because 5 < 3 + 2 is false.
bool Overlaps(const CZavArray<CBodyToken>& tokens, int pos, int length)
{
    for (int i = 0; i < tokens.GetCount(); ++i)
        if (tokens[i].pos < pos + length && pos < tokens[i].pos + tokens[i].length)
            return true;
    return false;
}

// Compares exact characters and never reads past length. The code must have at least one
// character, since code[0] is read before the full comparison; callers skip empty codes.
const wchar_t* Search(const wchar_t* text, int length, int from, const wchar_t* code, int codeLength)
{
    for (int p = from; p + codeLength <= length; ++p)
        if (text[p] == code[0] && wmemcmp(text + p, code, codeLength) == 0)
            return text + p;
    return nullptr;
}

bool UseSmilies()
{
    CGlobalSettings* g = GetGlobalSettings();
    // Without global settings smilies are on.
    return !g || g->m_interface.m_nUseSmilies != 0;
}
}

// Takes over a new[] string and replaces it with another one, so the caller must hold no other
// pointer to the old buffer. Trailing line breaks go first; then a bare LF gains a CR. For example
// "a\nb\r\n" shrinks to "a\nb" and becomes "a\r\nb". A lone CR stays as it is.
void NormalizeLineEnds(wchar_t*& text)
{
    int n = static_cast<int>(wcslen(text));
    while (n > 0 && (text[n - 1] == L'\n' || text[n - 1] == L'\r'))
        text[--n] = 0;
    int missing = 0;
    // Counts just the LFs that need an extra character. An LF followed by CR is swapped in place
    // and needs no more room.
    for (int i = 0; i < n; ++i)
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r') && !(i + 1 < n && text[i + 1] == L'\r'))
            ++missing;
    wchar_t* out = new wchar_t[n + missing + 1];
    int k = 0;
    for (int i = 0; i < n; ++i)
    {
        wchar_t c = text[i];
        if (c == L'\n' && (i == 0 || text[i - 1] != L'\r'))
        {
            if (i + 1 < n && text[i + 1] == L'\r')
            {
                // LF CR becomes CR LF.
                out[k++] = L'\r';
                out[k++] = L'\n';
                ++i;
                continue;
            }
            out[k++] = L'\r';
        }
        out[k++] = c;
    }
    out[k] = 0;
    delete[] text;
    text = out;
}

CMessageBody::CMessageBody(const CZavString& text, CMessageHeader* header, CMessageLogView* owner, int noSmilies)
    : m_pOwner(owner), m_pText(nullptr), m_nLength(0), m_pHeader(header), m_tokens(10), m_smileyWidgets(10),
      m_lines(10), m_nMaxSmilies(0), m_bLaidOut(0), m_pFindPos(nullptr), m_nCaretLine(-1)
{
    int n = text.GetLength();
    m_pText = new wchar_t[n + 1];
    wmemcpy(m_pText, reinterpret_cast<const wchar_t*>(text.Data()), n);
    m_pText[n] = 0;
    NormalizeLineEnds(m_pText);
    // The length is taken again because normalising can shorten or lengthen the text; token
    // positions refer to this final form.
    m_nLength = static_cast<int>(wcslen(m_pText));
    // Must be set before the tokens are searched for: zero turns the smiley search off, so the
    // codes stay plain text.
    m_nMaxSmilies = noSmilies || !UseSmilies() ? 0 : static_cast<int>(S().m_nSmiliesNum);
    FindSmiliesAndLinks();
}

// The lines go first because their items hold plain pointers to the smiley windows and the text,
// both of which belong to the body.
CMessageBody::~CMessageBody()
{
    DeleteLines();
    for (int i = 0; i < m_smileyWidgets.GetCount(); ++i)
        delete m_smileyWidgets[i];
    delete[] m_pText;
}

// The caret line is an index into m_lines, so it has to be forgotten together with them.
void CMessageBody::DeleteLines()
{
    for (int i = 0; i < m_lines.GetCount(); ++i)
        delete m_lines[i];
    m_lines.RemoveAll();
    m_nCaretLine = -1;
}

// Works in an order that later steps rely on: smilies claim their places, links fill in around
// them, the tokens are sorted, windows are made in text order, and finally the gaps become text
// tokens.
void CMessageBody::FindSmiliesAndLinks()
{
    m_tokens.RemoveAll();
    m_smileyWidgets.RemoveAll();
    CSmileyPack* pack = GetCurrentSmileyPack();
    int smilies = 0;
    // Until the pack has finished loading and holds smilies, no smiley token is made.
    if (pack && pack->IsLoaderDone() && pack->IsLoaded() && pack->GetCount() > 0 && m_nMaxSmilies > 0)
    {
        for (int s = 0; s < pack->GetCount() && smilies < m_nMaxSmilies; ++s)
        {
            const CZavArray<CZavString>& codes = pack->GetSmiley(s)->GetCodes();
            for (int c = 0; c < codes.GetCount() && smilies < m_nMaxSmilies; ++c)
            {
                const wchar_t* code = reinterpret_cast<const wchar_t*>(codes[c].Data());
                int n = codes[c].GetLength();
                if (n <= 0)
                    continue;
                // Hits are taken in pack order, not text order, and the limit counts them that
                // way. With a limit of 2 and ":)" first in the pack, ":) :( :)" shows both ":)"
                // and leaves ":(" as text. The search resumes behind the whole hit, also when an
                // overlap made it skip one.
                for (const wchar_t* hit = Search(m_pText, m_nLength, 0, code, n); hit && smilies < m_nMaxSmilies;
                     hit = Search(m_pText, m_nLength, static_cast<int>(hit - m_pText) + n, code, n))
                {
                    int p = static_cast<int>(hit - m_pText);
                    if (Overlaps(m_tokens, p, n))
                        continue;
                    // For now index is the smiley's place in the pack; it becomes the window's
                    // index once the windows are made.
                    CBodyToken t = {p, n, LOG_TYPE_SMILEY, s};
                    m_tokens.Add(t);
                    ++smilies;
                }
            }
        }
    }
    static const wchar_t* const kPrefixes[] = {L"http://", L"www."};
    for (const wchar_t* prefix : kPrefixes)
    {
        int L = static_cast<int>(wcslen(prefix));
        for (const wchar_t* hit = Search(m_pText, m_nLength, 0, prefix, L); hit;)
        {
            int p = static_cast<int>(hit - m_pText);
            int limit = m_nLength;
            for (int i = 0; i < m_tokens.GetCount(); ++i)
            {
                const CBodyToken& t = m_tokens[i];
                if (t.pos + t.length >= p && t.pos - p - L < limit)
                    limit = t.pos - p - L;
            }
            int resume = p + L;
            if (limit > 0)
            {
                int length = L;
                // A link runs to white space, a comma, the next token or the end of the text.
                while (p + length < m_nLength && !iswspace(m_pText[p + length]) && m_pText[p + length] != L',' &&
                       length < L + limit)
                    ++length;
                CBodyToken t = {p, length, LOG_TYPE_LINK, 0};
                m_tokens.Add(t);
                resume = p + length;
            }
            hit = Search(m_pText, m_nLength, resume, prefix, L);
        }
    }
    // Sort by position (few tokens: insertion sort).
    for (int i = 1; i < m_tokens.GetCount(); ++i)
        for (int j = i; j > 0 && m_tokens[j - 1].pos > m_tokens[j].pos; --j)
        {
            CBodyToken t = m_tokens[j];
            m_tokens[j] = m_tokens[j - 1];
            m_tokens[j - 1] = t;
        }
    HWND parent = m_pOwner ? static_cast<HWND>(*m_pOwner) : nullptr;
    for (int i = 0; i < m_tokens.GetCount(); ++i)
        if (m_tokens[i].kind == LOG_TYPE_SMILEY)
        {
            // Without a parent window, or when the window can't be made, the token turns back into
            // text and shows its code.
            CSmileyWidget* widget = parent ? CSmileyWidget::Create(parent, m_tokens[i].index) : nullptr;
            if (!widget)
            {
                m_tokens[i].kind = LOG_TYPE_TEXT;
                continue;
            }
            // The tokens are sorted by now, so window indices rise with text position.
            // DropExcessSmilies depends on this to pick the smilies that stand first.
            m_tokens[i].index = m_smileyWidgets.Add(widget);
        }
    // Fills the gaps so that the tokens cover the text without holes, which the layout needs. With
    // a smiley at 4 of length 2 in a text of 10, the result is text 0-3, smiley 4-5, text 6-9. The
    // extra round at i == count adds the tail.
    CZavArray<CBodyToken> all(10);
    int pos = 0;
    for (int i = 0; i <= m_tokens.GetCount() && pos < m_nLength; ++i)
    {
        int next = i < m_tokens.GetCount() ? m_tokens[i].pos : m_nLength;
        if (next > pos)
        {
            CBodyToken t = {pos, next - pos, LOG_TYPE_TEXT, 0};
            all.Add(t);
        }
        if (i < m_tokens.GetCount())
        {
            all.Add(m_tokens[i]);
            pos = m_tokens[i].pos + m_tokens[i].length;
        }
    }
    m_tokens = all;
}

// The limit can only go down. True means that smilies were dropped and the lines deleted, so the
// caller has to lay the body out again; false leaves the layout valid.
bool CMessageBody::LimitSmilies(int limit)
{
    if (limit >= m_nMaxSmilies || m_nMaxSmilies == 0)
        return false;
    if (limit < 0)
        limit = 0;
    m_nMaxSmilies = limit;
    if (m_smileyWidgets.GetCount() <= limit)
        return false;
    DropExcessSmilies();
    return true;
}

// Drops the smilies nearest the start of the text and keeps the later ones. With 5 windows and a
// limit of 2, drop is 3: windows 0 to 2 go, and 3 and 4 are renumbered 0 and 1.
void CMessageBody::DropExcessSmilies()
{
    m_bLaidOut = 0;
    int drop = m_smileyWidgets.GetCount() - m_nMaxSmilies;
    // Runs backwards so that removing tokens doesn't shift those still to be visited.
    for (int i = m_tokens.GetCount() - 1; i >= 0; --i)
    {
        CBodyToken& t = m_tokens[i];
        if (t.kind != LOG_TYPE_SMILEY || t.index >= drop)
            continue;
        delete m_smileyWidgets[t.index];
        m_smileyWidgets[t.index] = nullptr;
        // The code joins the text beside it, so word wrap sees one unbroken run again instead of
        // several tokens.
        bool nextText = i + 1 < m_tokens.GetCount() && m_tokens[i + 1].kind == LOG_TYPE_TEXT;
        bool prevText = i > 0 && m_tokens[i - 1].kind == LOG_TYPE_TEXT;
        if (nextText && prevText)
        {
            m_tokens[i - 1].length += t.length + m_tokens[i + 1].length;
            // The later token is removed first, while i still names the smiley. t refers to an
            // array element, so its length is read before either removal.
            m_tokens.RemoveAt(i + 1);
            m_tokens.RemoveAt(i);
        }
        else if (nextText)
        {
            m_tokens[i + 1].pos = t.pos;
            m_tokens[i + 1].length += t.length;
            m_tokens.RemoveAt(i);
        }
        else if (prevText)
        {
            m_tokens[i - 1].length += t.length;
            m_tokens.RemoveAt(i);
        }
        else
            t.kind = LOG_TYPE_TEXT;
    }
    // The deleted windows hold the lowest indices, so their null slots are exactly the first drop
    // entries.
    for (int k = 0; k < drop; ++k)
        m_smileyWidgets.RemoveAt(0);
    int index = 0;
    for (int i = 0; i < m_tokens.GetCount(); ++i)
        if (m_tokens[i].kind == LOG_TYPE_SMILEY)
            m_tokens[i].index = index++;
    // Lines point at windows that are gone; nothing is painted until the next layout.
    DeleteLines();
}

void CMessageBody::MoveSmileyWindows(int scrollPos)
{
    for (int i = 0; i < m_lines.GetCount(); ++i)
        m_lines[i]->MoveSmileyWindows(scrollPos);
}

// Distance from the body's left edge to where text may start on the header's last line; zero when
// messages start on a new line or there is no header.
int CMessageBody::GetFirstLineIndent() const
{
    if (S().m_bMsgFromNewLine || !m_pHeader)
        return 0;
    return m_pHeader->GetContentRight() + LogScaleX(5);
}

void CMessageBody::GetFirstLineSpan(int& top, int& bottom) const
{
    if (m_lines.GetCount() == 0)
        top = bottom = m_rect.top;
    else
        top = m_lines[0]->m_rect.top, bottom = m_lines[0]->m_rect.bottom;
}

// Looks at the laid-out line rather than the settings alone, because Layout may have moved the
// first line below the header.
bool CMessageBody::IsFirstLineBesideHeader() const
{
    return m_lines.GetCount() > 0 && !S().m_bMsgFromNewLine && m_lines[0]->m_rect.left > m_rect.left;
}

// Reads left, top and right from rc and writes the area really used back into it. The top may
// change as well, when the first line is aligned with the header.
void CMessageBody::Layout(RECT& rc)
{
    m_bLaidOut = 0;
    DeleteLines();
    // An empty text takes no height and has no lines, yet counts as laid out.
    if (m_nLength == 0)
    {
        m_rect = rc;
        m_rect.bottom = m_rect.top;
        rc.bottom = rc.top;
        m_bLaidOut = 1;
        return;
    }
    CLogDC dc(m_pOwner, S().m_hTextFont);
    std::vector<int> widths(m_nLength + 1, 0);
    SIZE size = {0, 0};
    int fit = 0;
    GetTextExtentExPointW(dc, m_pText, m_nLength, 0, &fit, widths.data() + 1, &size);
    ZeroLineBreakWidths(m_pText, m_nLength, widths.data());
    int height = size.cy;
    bool beside = !S().m_bMsgFromNewLine && m_pHeader;
    // The second pass has no indent, and only an indented first line can ask for a restart, so it
    // can't fail.
    if (!LayoutPass(rc, beside, widths.data(), height))
        LayoutPass(rc, false, widths.data(), height);
    rc = m_rect;
    m_bLaidOut = 1;
}

// One pass of the word wrap; false when the first word must move below the header (the
// lines are then deleted and the caller runs the pass again without the indent).
bool CMessageBody::LayoutPass(const RECT& rc, bool beside, const int* W, int H)
{
    const int left = rc.left, right = rc.right, A = right - left;
    int hT = rc.top, hB = rc.top;
    if (m_pHeader)
        m_pHeader->GetLastLineSpan(hT, hB);
    m_rect = rc;
    m_rect.top = rc.top;
    int I = 0;
    if (beside)
    {
        // Centres the text on the header's last line when that is taller: with a header line from
        // 10 to 30 and H = 16 the top is (10 + 30 - 16) / 2 = 12.
        m_rect.top = hB - hT > H ? (hT + hB - H) / 2 : hT;
        I = GetFirstLineIndent();
    }
    m_rect.bottom = m_rect.top;
    // The indent starts out in P, as if it were part of the first word, so C stays 0 until a word
    // has really been finished.
    int x = left + I, C = 0, P = I, itemLeft = x, lastBreak = -1;
    std::vector<CInlineItem*> pending;
    bool firstBeside = beside;
    RECT lineRect = {left + I, m_rect.top, right, m_rect.top};
    CLogLine* line = new CLogLine(lineRect, this);
    m_lines.Add(line);
    int lineTop = m_rect.top;

    // Repeats the vertical placing once the line's real height is known, as a smiley can make it
    // taller than H. For a header line from 10 to 30, a height of 16 ends at 28, while a height of
    // 40 starts at 10 and ends at 50.
    auto alignWithHeader = [&](CLogLine* l) {
        int h = l->m_rect.bottom - l->m_rect.top;
        int bottom = hB - hT > h ? (h + hT + hB) / 2 : hT + h;
        if (bottom != l->m_rect.bottom)
        {
            if (l->m_items.GetCount() > 0)
                l->SetBottom(bottom);
            else
            {
                l->m_rect.top = bottom - h;
                l->m_rect.bottom = bottom;
            }
        }
    };
    // Runs join without a gap because itemLeft moves on to the right edge. The characters are not
    // copied; the run points into m_pText.
    auto makeRun = [&](const CBodyToken& t, int from, int to, int rightEdge) -> CInlineItem* {
        RECT r = {itemLeft, lineTop, rightEdge, lineTop + H};
        itemLeft = rightEdge;
        if (t.kind == LOG_TYPE_LINK)
            return new CLinkItem(m_pText, from, to - from, r, t.pos, t.length);
        return new CTextRun(m_pText, from, to - from, r);
    };
    // Hands the pending items to the current line, which owns them from then on; they can't wrap
    // any more. moveWidth is for callers that have not yet moved the word's width from P to C.
    auto fixPending = [&](bool moveWidth) {
        for (CInlineItem* item : pending)
        {
            line->AddItem(item);
            if (moveWidth)
            {
                int w = item->m_rect.right - item->m_rect.left;
                C += w;
                P -= w;
            }
        }
        pending.clear();
    };
    auto newLine = [&](int top) {
        RECT r = {left, top, right, top + H};
        line = new CLogLine(r, this);
        m_lines.Add(line);
        lineTop = top;
        firstBeside = false;
    };
    auto finishLine = [&]() -> int {
        int bottom = line->m_items.GetCount() ? line->AlignItems() : line->m_rect.bottom;
        // The first line is created without height, so if it stays empty it gets the height of a
        // text line here.
        if (line->m_items.GetCount() == 0 && bottom < line->m_rect.top + H)
            bottom = line->m_rect.bottom = line->m_rect.top + H;
        return bottom;
    };
    int segStart = 0;
    bool restart = false;
    // The full-line handling; isSmiley: the token just placed was a smiley.
    auto fullLine = [&](const CBodyToken& t, int tokenIndex, int c, bool isSmiley) {
        // A line counts as full when the width is reached exactly: with A = 100, a sum of 99 still
        // fits and 100 does not.
        if (C + P < A)
            return;
        bool open = false;
        // There is a break inside the current piece: the part up to and including it stays, the
        // rest moves down. If the break is the character just added, the line stays open, so
        // spaces hang over the right edge and the next visible character starts the new line.
        if (!isSmiley && lastBreak >= segStart && lastBreak <= c)
        {
            line->AddItem(makeRun(t, segStart, lastBreak + 1, itemLeft + W[lastBreak + 1] - W[segStart]));
            segStart = lastBreak + 1;
            if (lastBreak == c)
                open = true;
        }
        else if (C == 0)
        {
            if (!isSmiley)
            {
                // The very first word doesn't fit beside the header, so the whole body is laid out
                // again below it instead of cutting the word.
                if (firstBeside && segStart == 0)
                {
                    restart = true;
                    return;
                }
                // One word fills the whole line and has to be cut before character c. With A = 50
                // and characters 10 wide, the fifth makes the sum 50: four stay and the fifth
                // starts the next line.
                fixPending(false);
                int wc = W[c + 1] - W[c];
                if (c > segStart)
                    line->AddItem(makeRun(t, segStart, c, x - wc));
                segStart = c;
                P = wc;
            }
            else
            {
                // The smiley just placed is the last pending item. What stands before it stays on
                // this line and the smiley moves down alone.
                CInlineItem* smiley = pending.back();
                pending.pop_back();
                if (firstBeside && tokenIndex == 0)
                {
                    restart = true;
                    // Put back so that the clean-up after the loop finds and deletes it.
                    pending.push_back(smiley);
                    return;
                }
                fixPending(false);
                pending.push_back(smiley);
                P = smiley->m_rect.right - smiley->m_rect.left;
            }
        }
        if (open)
            return;
        int bottom = finishLine();
        int top = bottom;
        if (firstBeside)
        {
            alignWithHeader(line);
            // The second line may start neither inside the first nor above the top that was asked
            // for.
            top = line->m_rect.bottom > rc.top ? line->m_rect.bottom : rc.top;
        }
        newLine(top);
        int px = left;
        // The unfinished word moves down as a whole; its items keep their sizes and are set side
        // by side from the left edge.
        for (CInlineItem* item : pending)
        {
            int h = item->m_rect.bottom - item->m_rect.top;
            item->SetLeft(px);
            item->SetBottom(top + h);
            px += item->m_rect.right - item->m_rect.left;
        }
        itemLeft = px;
        x = left + P;
        C = 0;
    };

    for (int ti = 0; ti < m_tokens.GetCount() && !restart; ++ti)
    {
        const CBodyToken& t = m_tokens[ti];
        segStart = t.pos;
        bool hasNext = ti + 1 < m_tokens.GetCount();
        if (t.kind == LOG_TYPE_SMILEY)
        {
            CSmileyWidget* widget = m_smileyWidgets[t.index];
            RECT wr = {0, 0, 0, 0};
            GetWindowRect(*widget, &wr);
            int w = wr.right - wr.left, h = wr.bottom - wr.top;
            RECT r = {x, lineTop, x + w + 2, lineTop + h + 1};
            // A smiley is pending like a piece of a word, so it wraps together with text that
            // touches it. The item is 2 wider and 1 higher than the window.
            pending.push_back(new CSmileyItem(r, m_pText, t.pos, t.length, widget));
            x += w + 2;
            P += w + 2;
            itemLeft = x;
            segStart = t.pos + t.length;
            fullLine(t, ti, t.pos + t.length - 1, true);
            continue;
        }
        for (int c = t.pos; c < t.pos + t.length && !restart; ++c)
        {
            int wc = W[c + 1] - W[c];
            wchar_t ch = m_pText[c];
            x += wc;
            P += wc;
            // CR is white space too and has to be tested first, or it would count as a place to
            // wrap. The LF behind it ends the line.
            if (ch == L'\r')
            {
                x -= wc;
                P -= wc;
            }
            else if (iswspace(ch))
            {
                // The white space belongs to the word before it, so its width is committed with
                // that word.
                C += P;
                P = 0;
                lastBreak = c;
                // The pending items stand before this piece and must be added to the line first to
                // keep the text order. Their width went into C just above, hence false.
                if (!pending.empty())
                {
                    fixPending(false);
                    if (ch != L'\n' && c != segStart)
                    {
                        line->AddItem(makeRun(t, segStart, c + 1, x));
                        segStart = c + 1;
                    }
                }
                if (ch == L'\n')
                {
                    // The run takes in the CR and LF, but its width leaves them out and adds 1, so
                    // a blank line still has an item of width 1.
                    int width = c - 1 > segStart ? W[c - 1] - W[segStart] : 0;
                    line->AddItem(makeRun(t, segStart, c + 1, itemLeft + width + 1));
                    int bottom = finishLine();
                    int top = bottom;
                    if (firstBeside && top < rc.top)
                        top = rc.top;
                    newLine(top);
                    C = P = 0;
                    x = itemLeft = left;
                    segStart = c + 1;
                }
            }
            // The last token is left out here; what remains of it is added after the loop.
            bool tokenEnd = c == t.pos + t.length - 1 && hasNext;
            if (!tokenEnd)
            {
                fullLine(t, ti, c, false);
                continue;
            }
            // The token ends and another follows: items attached to this word are fixed,
            // and their width is committed with them.
            fixPending(true);
            // The character was already put into a run by the white space handling, so only the
            // width is left to check.
            if (segStart > c)
                fullLine(t, ti, c, false);
            else if (c == lastBreak)
            {
                line->AddItem(makeRun(t, segStart, c + 1, x));
                segStart = c + 1;
                fullLine(t, ti, c, false);
            }
            else if (lastBreak >= segStart && lastBreak < c)
            {
                // C includes any indent, so left + C is the right edge of the last finished word.
                // In "see ab:)" the run "see " is fixed here and "ab" becomes pending, so that
                // "ab:)" can wrap as one.
                line->AddItem(makeRun(t, segStart, lastBreak + 1, left + C));
                segStart = lastBreak + 1;
                pending.push_back(makeRun(t, segStart, c + 1, x));
                segStart = c + 1;
                fullLine(t, ti, c, false);
            }
            else if (C + P < A)
            {
                pending.push_back(makeRun(t, segStart, c + 1, x));
                segStart = c + 1;
            }
            else
            {
                fullLine(t, ti, c, false);
                // The wrap may have put part of the piece on a line; what is left waits for the
                // next token.
                if (!restart && segStart <= c)
                {
                    pending.push_back(makeRun(t, segStart, c + 1, x));
                    segStart = c + 1;
                }
            }
        }
    }
    if (restart)
    {
        // Pending items belong to no line yet and are deleted here; the check keeps an item that a
        // line owns from being deleted twice.
        for (CInlineItem* item : pending)
        {
            bool onLine = false;
            for (int i = 0; i < line->m_items.GetCount() && !onLine; ++i)
                onLine = line->m_items[i] == item;
            if (!onLine)
                delete item;
        }
        DeleteLines();
        return false;
    }
    fixPending(false);
    if (m_tokens.GetCount() > 0)
    {
        // The rest of the last token was checked for width character by character in the loop, so
        // it is added without another wrap.
        const CBodyToken& t = m_tokens[m_tokens.GetCount() - 1];
        if (t.kind != LOG_TYPE_SMILEY && segStart < m_nLength)
            line->AddItem(makeRun(t, segStart, m_nLength, x));
    }
    int bottom = finishLine();
    m_rect.bottom = bottom;
    // A body of a single line beside the header takes over that line's place, so its top can
    // differ from rc.top.
    if (m_lines.GetCount() == 1 && firstBeside)
    {
        alignWithHeader(line);
        m_rect.top = line->m_rect.top;
        m_rect.bottom = line->m_rect.bottom;
    }
    // An empty last line left by a final break adds no height.
    return true;
}

void CMessageBody::Draw(HDC dc, int yOffset)
{
    if (!m_bLaidOut)
        return;
    HGDIOBJ oldFont = SelectObject(dc, S().m_hTextFont);
    COLORREF oldColour = SetTextColor(dc, GetSkinColor(14));
    for (int i = 0; i < m_lines.GetCount(); ++i)
        m_lines[i]->Draw(dc, yOffset);
    SetTextColor(dc, oldColour);
    SelectObject(dc, oldFont);
}

void CMessageBody::SetSelection(const POINT& a, const POINT& b, HDC dc)
{
    // Only the vertical order of the points is settled here; a comes first when both are at the
    // same height.
    POINT u = a.y <= b.y ? a : b, l = a.y <= b.y ? b : a;
    if (u.y < m_rect.bottom && l.y > m_rect.top)
    {
        CFontScope font(dc, S().m_hTextFont);
        for (int i = 0; i < m_lines.GetCount(); ++i)
            m_lines[i]->SetSelection(u, l, dc);
    }
    else
        ClearSelection();
}

void CMessageBody::ClearSelection()
{
    for (int i = 0; i < m_lines.GetCount(); ++i)
        m_lines[i]->ClearSelection();
}

void CMessageBody::AppendSelectedText(wchar_t*& text)
{
    // Collects into a string of its own, so that the separator is written only when this body adds
    // something and text already stands before it: "Ann" and "hi" give "Ann hi", or two lines when
    // messages start on a new line.
    wchar_t* mine = NewLogText();
    for (int i = 0; i < m_lines.GetCount(); ++i)
        m_lines[i]->AppendSelectedText(mine);
    if (mine[0])
    {
        if (text[0])
            AppendLogText(text, S().m_bMsgFromNewLine ? L"\r\n" : L" ");
        AppendLogText(text, mine);
    }
    FreeLogText(mine);
}

int CMessageBody::OnClick(const POINT& p)
{
    if (p.y < m_rect.top || p.y >= m_rect.bottom)
        return 0;
    for (int i = 0; i < m_lines.GetCount(); ++i)
        if (m_lines[i]->OnClick(p))
            return 1;
    return 0;
}

// Picks the last line whose top is at or above the point, or the first line when the point is
// higher than all. With tops at 10, 26 and 42, y = 30 gives the second. Without lines the result
// is (-1, -1).
POINT& CMessageBody::CaretFromPoint(POINT& out, const POINT& p, HDC dc)
{
    DropCaret();
    int n = m_lines.GetCount();
    if (n == 0)
    {
        out.x = out.y = -1;
        return out;
    }
    int chosen = 0;
    for (int i = n - 1; i >= 0; --i)
        if (m_lines[i]->m_rect.top <= p.y)
        {
            chosen = i;
            break;
        }
    // A line without items (after a final break) can't hold the caret: the one above does.
    while (chosen > 0 && m_lines[chosen]->m_items.GetCount() == 0)
        --chosen;
    CFontScope font(dc, S().m_hTextFont);
    m_lines[chosen]->CaretFromPoint(out, p, dc);
    m_nCaretLine = chosen;
    return out;
}

void CMessageBody::DropCaret()
{
    if (m_nCaretLine >= 0 && m_nCaretLine < m_lines.GetCount())
        m_lines[m_nCaretLine]->DropCaret();
    m_nCaretLine = -1;
}

// Returns the new caret position. When the caret leaves the body, x is -1 for a move up or left
// and y is -1 for a move down or right; the other coordinate tells the caller where to go on. Both
// are -1 when the body holds no caret.
POINT& CMessageBody::MoveCaret(POINT& out, int move, HDC dc)
{
    int n = m_lines.GetCount(), cur = m_nCaretLine;
    if (cur < 0 || cur >= n)
    {
        out.x = out.y = -1;
        return out;
    }
    CFontScope font(dc, S().m_hTextFont);
    POINT p0;
    // Only asks for the present position; line moves use its x to stay in the same column.
    m_lines[cur]->MoveCaret(p0, CARET_REPORT, dc);
    auto leave = [&](int x, int y) -> POINT& {
        m_lines[cur]->DropCaret();
        m_nCaretLine = -1;
        out.x = x;
        out.y = y;
        return out;
    };
    // Drops the old caret before the new line takes it, so that two lines don't hold one at once.
    auto takeAt = [&](int lineIndex, POINT at) -> POINT& {
        m_lines[cur]->DropCaret();
        m_lines[lineIndex]->CaretFromPoint(out, at, dc);
        m_nCaretLine = lineIndex;
        return out;
    };
    auto usable = [&](int i) { return i >= 0 && i < n && m_lines[i]->m_items.GetCount() > 0; };
    switch (move)
    {
    case CARET_RIGHT:
    {
        POINT r;
        m_lines[cur]->MoveCaret(r, CARET_RIGHT, dc);
        // y of -1 means the caret ran off the end of the line. It goes on at the top left corner
        // of the next line that has items.
        if (r.y != -1)
        {
            out = r;
            return out;
        }
        int next = cur + 1;
        while (next < n && !usable(next))
            ++next;
        if (next >= n)
            return leave(r.x, -1);
        POINT at = {m_lines[next]->m_rect.left, m_lines[next]->m_rect.top};
        return takeAt(next, at);
    }
    case CARET_LEFT:
    {
        POINT r;
        m_lines[cur]->MoveCaret(r, CARET_LEFT, dc);
        if (r.x != -1)
        {
            out = r;
            return out;
        }
        int prev = cur - 1;
        while (prev >= 0 && !usable(prev))
            --prev;
        if (prev < 0)
            return leave(-1, r.y);
        // Aiming at the bottom right corner puts the caret at the end of the previous line.
        POINT at = {m_lines[prev]->m_rect.right, m_lines[prev]->m_rect.bottom};
        return takeAt(prev, at);
    }
    case CARET_LINE_UP:
    {
        if (cur == 0)
            return leave(-1, p0.y);
        // Left of an indented first line stands the header, not text. With the first line starting
        // at 120 and the caret at 40, moving up leaves the body.
        if (cur == 1 && IsFirstLineBesideHeader() && p0.x < m_lines[0]->m_rect.left)
            return leave(-1, p0.y);
        POINT at = {p0.x, m_lines[cur - 1]->m_rect.bottom};
        return takeAt(cur - 1, at);
    }
    case CARET_LINE_DOWN:
    {
        if (!usable(cur + 1))
            return leave(p0.x, -1);
        POINT at = {p0.x, m_lines[cur + 1]->m_rect.top};
        return takeAt(cur + 1, at);
    }
    case CARET_LINE_START:
        // The row of an indented first line begins in the header, so the move to its start leaves
        // the body.
        if (cur == 0 && m_lines[0]->m_rect.left > m_rect.left)
            return leave(-1, p0.y);
        return m_lines[cur]->MoveCaret(out, CARET_LINE_START, dc);
    case CARET_LINE_END:
        return m_lines[cur]->MoveCaret(out, CARET_LINE_END, dc);
    case CARET_BLOCK_UP:
        return leave(-1, p0.y);
    case CARET_BLOCK_DOWN:
        return leave(p0.x, -1);
    default:
        out = p0;
        return out;
    }
}

// Continues one character after the start of the last match, so a plain search for "aa" in "aaa"
// finds 0 and then 1. After a miss the position is forgotten and the next call starts from the
// beginning. Returns the top of the first line that holds part of the match, or -1.
int CMessageBody::Find(const wchar_t* pattern, int wholeWord, int matchCase, HDC dc)
{
    int pl = static_cast<int>(wcslen(pattern));
    int from = m_pFindPos ? static_cast<int>(m_pFindPos - m_pText) + 1 : 0;
    const wchar_t* hit = from <= m_nLength ? FindTextIn(m_pText + from, m_nLength - from, pattern, pl, wholeWord,
                                                        matchCase)
                                           : nullptr;
    if (!hit)
    {
        m_pFindPos = nullptr;
        return -1;
    }
    m_pFindPos = hit;
    int m = static_cast<int>(hit - m_pText);
    CFontScope font(dc, S().m_hTextFont);
    int top = -1;
    for (int i = 0; i < m_lines.GetCount(); ++i)
        if (m_lines[i]->SelectRange(m, m + pl - 1, dc) && top < 0)
            top = m_lines[i]->m_rect.top;
    return top;
}

void CMessageBody::AppendText(wchar_t*& text)
{
    // Gives the normalised text, with smilies as their codes.
    AppendLogText(text, m_pText, m_nLength);
}
