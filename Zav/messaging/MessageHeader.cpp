/*
 * Lays out, draws, selects, searches and moves the caret through the header of a chat message, and
 * supplies the settings, string copy and device context helpers that go with it. Layout cuts name
 * and time into pieces, one per wrapped line, and records the suffix that leads to a body on the
 * same line. The other methods read those pieces, so Layout has to run again after a change of
 * settings or width. Name pieces come first in the array, and the split index also picks the font.
 * The search keeps its place between calls in two match pointers.
 */
#include "MessageEntry.h"
#include <wchar.h>
#include "MessageLogView.h"
#include "MessageWindowSettings.h"
#include "SkinBackground.h"
#include "SkinIcons.h"

namespace
{
// Measuring and drawing both pass a fixed length of 2 for this text, so a change of its length has
// to be made there too.
const wchar_t kSuffix[] = L" :";

// Asks for the current settings on every call, so real settings take over as soon as they exist.
// The fallback is built once, on the first call that finds none, and then reused.
CMessageWindowSettings& S()
{
    static CMessageWindowSettings* fallback = nullptr;
    CMessageWindowSettings* s = GetLogSettings();
    if (s)
        return *s;
    if (!fallback)
    {
        fallback = new CMessageWindowSettings(static_cast<Services::CSettingsStore*>(nullptr));
        fallback->CreateFonts();
        ForgetLogSettings(fallback);
    }
    return *fallback;
}

// The caller owns the result and frees it with delete[]. An empty string gives a lone terminator,
// so wcslen can be used on the result without a null test.
wchar_t* CopyText(const CZavString& s)
{
    int n = s.GetLength();
    wchar_t* t = new wchar_t[n + 1];
    wmemcpy(t, reinterpret_cast<const wchar_t*>(s.Data()), n);
    t[n] = 0;
    return t;
}

// Sorts by y alone: with equal y the points keep their order whatever their x, so callers compare
// x themselves when both are on one line. u and l must not be the same objects as a and b, or the
// first assignment overwrites a source.
void OrderByY(const POINT& a, const POINT& b, POINT& u, POINT& l)
{
    if (b.y < a.y)
        u = b, l = a;
    else
        u = a, l = b;
}
}

CMessageWindowSettings& LogSettingsOrDefault()
{
    return S();
}

wchar_t* CopyLogString(const CZavString& s)
{
    return CopyText(s);
}

// ---- CLogDC ----

CLogDC::CLogDC(CMessageLogView* owner, HFONT font)
    : m_hWnd(owner ? static_cast<HWND>(*owner) : nullptr), m_hDC(GetDC(m_hWnd)),
      m_hOldFont(font ? SelectObject(m_hDC, font) : nullptr)
{
}

CLogDC::~CLogDC()
{
    // The old font goes back before the DC is released, so the font given isn't left selected and
    // its owner can delete it.
    if (m_hOldFont)
        SelectObject(m_hDC, m_hOldFont);
    ReleaseDC(m_hWnd, m_hDC);
}

// ---- CMessageHeader ----

CMessageHeader::CMessageHeader(int icon, const CZavString& name, const CZavString& time, int outgoing,
                               CMessageLogView* owner, CMessageEntry* entry)
    : m_pOwner(owner), m_pEntry(entry), m_nIcon(icon), m_pName(CopyText(name)), m_pTime(CopyText(time)),
      m_bOutgoing(outgoing), m_pieces(10), m_nNamePieces(0), m_nSuffixFont(-1), m_bSuffixSelected(0),
      m_bIconSelected(0), m_pNameMatch(nullptr), m_pTimeMatch(nullptr), m_nCaretPiece(-1)
{
    SetRectEmpty(&m_suffix);
}

CMessageHeader::~CMessageHeader()
{
    DeletePieces();
    delete[] m_pName;
    delete[] m_pTime;
}

// The name count and the caret are indices into the array, so they are reset along with it.
void CMessageHeader::DeletePieces()
{
    for (int i = 0; i < m_pieces.GetCount(); ++i)
        delete m_pieces[i];
    m_pieces.RemoveAll();
    m_nNamePieces = 0;
    m_nCaretPiece = -1;
}

HFONT CMessageHeader::PieceFont(int piece) const
{
    return piece < m_nNamePieces ? S().m_hHeadFont : S().m_hHead2Font;
}

void CMessageHeader::PlaceText(HDC dc, const wchar_t* text, int length, int lineTop, int height, int x0, int& x,
                               int& currentTop, bool& oneLine)
{
    int* w = new int[length + 1];
    w[0] = 0;
    int fit = 0;
    SIZE size;
    GetTextExtentExPointW(dc, text, length, 0, &fit, w + 1, &size);
    int lineStart = 0, lineLeft = x;
    for (int i = 0; i < length; ++i)
    {
        int cw = w[i + 1] - w[i];
        // The line ends before the character that would cross the right edge. With right = 100, x
        // = 91 and a width of 10 the sum is 101, so this character starts the next line. The test
        // i > lineStart leaves at least one character on each line, so a very narrow window can't
        // produce empty pieces.
        if (x + cw > m_rect.right && i > lineStart)
        {
            RECT r = {lineLeft, lineTop, x, lineTop + height};
            m_pieces.Add(new CTextRun(text, lineStart, i - lineStart, r));
            lineTop += height;
            // The first line may start after the name, but follow-on lines go back to the common
            // left edge beside the icon.
            x = lineLeft = x0;
            lineStart = i;
            oneLine = false;
        }
        x += cw;
    }
    // The rest after the last break always forms a piece, so x and currentTop describe the line on
    // which the time or the suffix continues.
    RECT r = {lineLeft, lineTop, x, lineTop + height};
    m_pieces.Add(new CTextRun(text, lineStart, length - lineStart, r));
    currentTop = lineTop;
    delete[] w;
}

void CMessageHeader::Layout(RECT& rc)
{
    CMessageWindowSettings& s = S();
    DeletePieces();
    m_bIconSelected = m_bSuffixSelected = 0;
    SetRectEmpty(&m_suffix);
    m_nSuffixFont = -1;
    int icon = LogScaleY(16);
    m_rect = rc;
    // The icon sets the least height; text can only make the header taller.
    m_rect.bottom = m_rect.top + icon;
    int x0 = m_rect.left + LogScaleX(16) + LogScaleX(5);
    int x = x0;
    bool oneLine = true;
    int hN = 0, hT = 0, currentTop = m_rect.top;
    CLogDC dc(m_pOwner);
    int nameLength = static_cast<int>(wcslen(m_pName)), timeLength = static_cast<int>(wcslen(m_pTime));
    if (s.m_bShowNames && nameLength > 0)
    {
        CFontScope font(dc, s.m_hHeadFont);
        SIZE size;
        GetTextExtentPoint32W(dc, m_pName, nameLength, &size);
        hN = size.cy;
        // Text lower than the icon is centred on it: a height of 12 against 16 starts 2 pixels
        // down. Taller text starts at the top.
        int top = hN < icon ? m_rect.top + (icon - hN) / 2 : m_rect.top;
        PlaceText(dc, m_pName, nameLength, top, hN, x0, x, currentTop, oneLine);
        // Must be set before the time is placed, because everything added after this point counts
        // as time.
        m_nNamePieces = m_pieces.GetCount();
    }
    if (s.m_bShowTime && timeLength > 0)
    {
        CFontScope font(dc, s.m_hHead2Font);
        SIZE size;
        GetTextExtentPoint32W(dc, m_pTime, timeLength, &size);
        hT = size.cy;
        if (s.m_bShowNames)
            x += LogScaleX(5);
        int top;
        int currentBottom = m_pieces.GetCount() ? m_pieces[m_pieces.GetCount() - 1]->m_rect.bottom : m_rect.top;
        // A time no taller than the name shares the bottom of the name's last line: with a bottom
        // of 14 and a height of 10 it starts at 4. A taller time beside a wrapped name shares the
        // top of that line, and otherwise it is centred on the icon like the name.
        if (m_nNamePieces > 0 && hT <= hN)
            top = currentBottom - hT;
        else if (hT > hN && m_nNamePieces > 1)
            top = currentTop;
        else
            top = hT < icon ? m_rect.top + (icon - hT) / 2 : m_rect.top;
        SIZE first;
        GetTextExtentPoint32W(dc, m_pTime, 1, &first);
        // If not even the first character fits after the name, the time starts on a line of its
        // own. Without a piece before it there is no line to leave.
        if (m_pieces.GetCount() > 0 && x + first.cx > m_rect.right)
        {
            top = currentBottom;
            x = x0;
            oneLine = false;
        }
        PlaceText(dc, m_pTime, timeLength, top, hT, x0, x, currentTop, oneLine);
    }
    int n = m_pieces.GetCount();
    int lastBottom = n ? m_pieces[n - 1]->m_rect.bottom : m_rect.bottom;
    int contentEnd = n ? m_pieces[n - 1]->m_rect.right : x0;
    if (!s.m_bMsgFromNewLine && n > 0)
    {
        // The suffix takes the font of the taller text, with the name's font on a tie.
        m_nSuffixFont = hN < hT ? 1 : 0;
        CFontScope font(dc, m_nSuffixFont ? s.m_hHead2Font : s.m_hHeadFont);
        SIZE size;
        GetTextExtentPoint32W(dc, kSuffix, 2, &size);
        const RECT& last = m_pieces[n - 1]->m_rect;
        // The suffix isn't split: it follows the last piece if it fits whole, otherwise it goes to
        // the next line.
        if (last.right + size.cx <= m_rect.right)
            SetRect(&m_suffix, last.right, last.bottom - size.cy, last.right + size.cx, last.bottom);
        else
        {
            SetRect(&m_suffix, x0, last.bottom, x0 + size.cx, last.bottom + size.cy);
            oneLine = false;
        }
        lastBottom = m_suffix.bottom;
        contentEnd = m_suffix.right;
    }
    if (lastBottom > m_rect.bottom)
        m_rect.bottom = lastBottom;
    // A header on one line claims just the width of its content; a wrapped one keeps the full
    // width it was offered.
    if (oneLine)
        m_rect.right = contentEnd;
    rc = m_rect;
}

int CMessageHeader::GetContentRight() const
{
    int n = m_pieces.GetCount();
    // Without pieces the content ends at the icon's right edge; the gap after the icon isn't
    // included.
    if (n == 0)
        return m_rect.left + LogScaleX(16);
    if (m_nSuffixFont >= 0)
        return m_suffix.right;
    return m_pieces[n - 1]->m_rect.right;
}

// With a suffix the span is the suffix's own rectangle, since that may stand one line below the
// last piece.
void CMessageHeader::GetLastLineSpan(int& top, int& bottom) const
{
    int n = m_pieces.GetCount();
    if (n == 0)
        top = m_rect.top, bottom = m_rect.bottom;
    else if (m_nSuffixFont >= 0)
        top = m_suffix.top, bottom = m_suffix.bottom;
    else
        top = m_pieces[n - 1]->m_rect.top, bottom = m_pieces[n - 1]->m_rect.bottom;
}

void CMessageHeader::Draw(HDC dc, int yOffset)
{
    CMessageWindowSettings& s = S();
    if (CSkinIcons* icons = CSkinIcons::GetCurrent())
        icons->DrawImage(m_nIcon, dc, m_rect.left, m_rect.top - yOffset, m_rect.left + LogScaleX(16),
                         m_rect.top + LogScaleY(16) - yOffset, true,
                         static_cast<signed char>(m_bIconSelected ? 128 : 255));
    COLORREF colour = GetSkinColor(m_bOutgoing ? 13 : 12);
    COLORREF oldColour = SetTextColor(dc, colour);
    // This first call returns the font the DC came with. The later calls that change fonts ignore
    // their results, and this one is restored at the end.
    HGDIOBJ oldFont = SelectObject(dc, s.m_hHeadFont);
    if (s.m_bShowNames)
        for (int i = 0; i < m_nNamePieces; ++i)
            m_pieces[i]->Draw(dc, yOffset);
    if (s.m_bShowTime)
    {
        SelectObject(dc, s.m_hHead2Font);
        for (int i = m_nNamePieces; i < m_pieces.GetCount(); ++i)
            m_pieces[i]->Draw(dc, yOffset);
    }
    if (m_nSuffixFont >= 0)
    {
        SelectObject(dc, m_nSuffixFont ? s.m_hHead2Font : s.m_hHeadFont);
        RECT r = m_suffix;
        // Rectangles are kept in log coordinates; the scroll offset is taken off a copy when
        // drawing.
        OffsetRect(&r, 0, -yOffset);
        int oldMode = GetBkMode(dc);
        COLORREF oldBk = GetBkColor(dc);
        if (m_bSuffixSelected)
        {
            SetBkMode(dc, OPAQUE);
            SetBkColor(dc, GetSkinColor(16));
            SetTextColor(dc, GetSkinColor(17));
        }
        else
            SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, kSuffix, 2, &r, DT_NOCLIP);
        SetBkMode(dc, oldMode);
        SetBkColor(dc, oldBk);
    }
    SelectObject(dc, oldFont);
    SetTextColor(dc, oldColour);
}

void CMessageHeader::SetSelection(const POINT& a, const POINT& b, HDC dc)
{
    CMessageWindowSettings& s = S();
    m_bIconSelected = m_bSuffixSelected = 0;
    POINT u, l;
    OrderByY(a, b, u, l);
    // Touching the top or the bottom edge isn't enough: a selection that ends exactly at the
    // header's top selects nothing. The icon and suffix flags are already cleared at this point.
    if (l.y <= m_rect.top || u.y >= m_rect.bottom)
    {
        for (int i = 0; i < m_pieces.GetCount(); ++i)
            m_pieces[i]->ClearSelection();
        return;
    }
    int bandBottom = m_rect.top + LogScaleY(16), middle = m_rect.left + LogScaleX(16) / 2;
    int textStart = m_rect.left + LogScaleX(16) + LogScaleX(5);
    if (u.y >= bandBottom)
        m_bIconSelected = 0;
    else if (u.y <= m_rect.top)
        m_bIconSelected = l.y >= bandBottom || l.x >= middle;
    else if (l.y >= bandBottom)
        m_bIconSelected = u.x <= middle;
    else
        m_bIconSelected = (u.x < l.x ? u.x : l.x) <= middle && (u.x < l.x ? l.x : u.x) >= textStart;
    {
        // Pieces are selected with the font they were laid out in, or the character positions
        // wouldn't match the ones drawn.
        CFontScope font(dc, s.m_hHeadFont);
        for (int i = 0; i < m_nNamePieces; ++i)
            m_pieces[i]->SetSelection(u, l, dc);
    }
    {
        CFontScope font(dc, s.m_hHead2Font);
        for (int i = m_nNamePieces; i < m_pieces.GetCount(); ++i)
            m_pieces[i]->SetSelection(u, l, dc);
    }
    if (m_nSuffixFont >= 0)
    {
        const RECT& r = m_suffix;
        bool uOn = u.y >= r.top && u.y < r.bottom, lOn = l.y >= r.top && l.y < r.bottom;
        // The suffix is selected whole or not at all. On its own line, with the suffix from 100 to
        // 106, a selection from 90 to 106 takes it and one from 90 to 103 doesn't.
        if (u.y <= r.top && l.y >= r.bottom)
            m_bSuffixSelected = 1;
        else if (u.y < r.top && lOn)
            m_bSuffixSelected = l.x >= r.right;
        else if (uOn && l.y >= r.bottom)
            m_bSuffixSelected = u.x <= r.left;
        else if (uOn && lOn)
            m_bSuffixSelected = (u.x < l.x ? u.x : l.x) <= r.left && (u.x < l.x ? l.x : u.x) >= r.right;
    }
}

void CMessageHeader::ClearSelection()
{
    for (int i = 0; i < m_pieces.GetCount(); ++i)
        m_pieces[i]->ClearSelection();
    m_bIconSelected = m_bSuffixSelected = 0;
}

// With name and time shown, the result is " name time: " when the body follows on the same line,
// and " name time" with a line break when it starts a new one. With neither shown on a shared
// line, just the leading space is written.
void CMessageHeader::AppendText(wchar_t*& text)
{
    CMessageWindowSettings& s = S();
    AppendLogText(text, L" ");
    if (s.m_bShowNames)
        AppendLogText(text, m_pName);
    if (s.m_bShowTime)
    {
        if (s.m_bShowNames)
            AppendLogText(text, L" ");
        AppendLogText(text, m_pTime);
    }
    if (s.m_bMsgFromNewLine)
        AppendLogText(text, L"\r\n");
    else if (s.m_bShowNames || s.m_bShowTime)
        AppendLogText(text, L": ");
}

void CMessageHeader::AppendSelectedText(wchar_t*& text)
{
    if (m_bIconSelected)
        AppendLogText(text, text[0] ? L"\r\n\r\n " : L" ");
    for (int i = 0; i < m_pieces.GetCount(); ++i)
        m_pieces[i]->AppendSelectedText(text);
    if (m_bSuffixSelected)
        AppendLogText(text, kSuffix);
}

int CMessageHeader::PieceCaret(POINT& out, int piece, POINT at, HDC dc)
{
    CFontScope font(dc, PieceFont(piece));
    CTextRun* run = m_pieces[piece];
    // A point in the gap before the piece counts as its left edge.
    if (at.x < run->m_rect.left)
        at.x = run->m_rect.left;
    run->CaretFromPoint(out, at, dc);
    m_nCaretPiece = piece;
    return piece;
}

POINT& CMessageHeader::CaretFromPoint(POINT& out, const POINT& p, HDC dc)
{
    DropCaret();
    int n = m_pieces.GetCount();
    if (n == 0)
    {
        out.x = out.y = -1;
        return out;
    }
    int piece = 0;
    // Goes backwards to the last piece that starts at or above the point. A point above all of
    // them falls to piece 0.
    for (int i = n - 1; i >= 0; --i)
        if (m_pieces[i]->m_rect.top <= p.y)
        {
            piece = i;
            break;
        }
    // On a line shared by name and time the search above finds the time first. With the name from
    // 21 to 60 and the time from 65, a point at 40 or at 62 steps back to the name.
    if (piece == m_nNamePieces && piece > 0 && p.x < m_pieces[piece]->m_rect.left &&
        m_pieces[piece]->m_rect.top < m_pieces[piece - 1]->m_rect.bottom)
        --piece;
    PieceCaret(out, piece, p, dc);
    return out;
}

void CMessageHeader::DropCaret()
{
    // The index is checked against the array before use, then reset in any case.
    if (m_nCaretPiece >= 0 && m_nCaretPiece < m_pieces.GetCount())
        m_pieces[m_nCaretPiece]->DropCaret();
    m_nCaretPiece = -1;
}

// Compares by overlap, not by equal tops, because name and time can differ in height: 0 to 14 and
// 4 to 14 are one line. Lines that merely touch, such as 0 to 16 and 16 to 32, are not.
bool CMessageHeader::SameLine(int a, int b) const
{
    const RECT& ra = m_pieces[a]->m_rect;
    const RECT& rb = m_pieces[b]->m_rect;
    return ra.top < rb.bottom && rb.top < ra.bottom;
}

POINT& CMessageHeader::MoveCaret(POINT& out, int move, HDC dc)
{
    int n = m_pieces.GetCount(), cur = m_nCaretPiece;
    if (cur < 0 || cur >= n)
    {
        out.x = out.y = -1;
        return out;
    }
    // The position is read before the move, because a run that gives up the caret no longer has
    // both coordinates to pass on.
    POINT p0;
    {
        CFontScope font(dc, PieceFont(cur));
        m_pieces[cur]->MoveCaret(p0, CARET_REPORT, dc);
    }
    // Ends the caret in the header and tells the caller which way it left: x = -1 for upwards, y =
    // -1 for downwards.
    auto giveUp = [&](int x, int y) -> POINT& {
        DropCaret();
        out.x = x;
        out.y = y;
        return out;
    };
    // The entry holds a null body until its constructor has finished building it, hence the test.
    CMessageBody* body = m_pEntry ? m_pEntry->m_pBody : nullptr;
    bool bodyBeside = body && body->IsFirstLineBesideHeader();
    switch (move)
    {
    case CARET_RIGHT:
    case CARET_LEFT:
    {
        POINT r;
        {
            CFontScope font(dc, PieceFont(cur));
            m_pieces[cur]->MoveCaret(r, move, dc);
        }
        if (move == CARET_RIGHT && r.y == -1)
        {
            // Past the last piece the caret goes on to the body, carrying its old x.
            if (cur + 1 >= n)
                return giveUp(p0.x, -1);
            POINT at = {m_pieces[cur + 1]->m_rect.left, m_pieces[cur + 1]->m_rect.top};
            PieceCaret(out, cur + 1, at, dc);
            return out;
        }
        if (move == CARET_LEFT && r.x == -1)
        {
            if (cur == 0)
                return giveUp(-1, p0.y);
            // The right edge of the previous piece puts the caret behind its last character.
            POINT at = {m_pieces[cur - 1]->m_rect.right, m_pieces[cur - 1]->m_rect.bottom};
            PieceCaret(out, cur - 1, at, dc);
            return out;
        }
        out = r;
        return out;
    }
    case CARET_LINE_UP:
    case CARET_LINE_DOWN:
    {
        bool up = move == CARET_LINE_UP;
        const RECT& c = m_pieces[cur]->m_rect;
        int target = -1, edge = 0;
        for (int i = 0; i < n; ++i)
        {
            const RECT& r = m_pieces[i]->m_rect;
            // Finds the nearest line in the direction of the move: upwards the one with the
            // largest bottom, downwards the one with the smallest top. Pieces on the caret's own
            // line overlap it and drop out.
            if (up ? r.bottom <= c.top : r.top >= c.bottom)
            {
                int e = up ? r.bottom : r.top;
                if (target < 0 || (up ? e > edge : e < edge))
                    target = i, edge = e;
            }
        }
        if (target < 0)
            return up ? giveUp(-1, p0.y) : giveUp(p0.x, -1);
        // Among the pieces of that line, the one under the caret's x.
        int chosen = -1;
        // The last piece that starts at or left of the caret wins, so on a shared line the time is
        // chosen once x reaches it.
        for (int i = 0; i < n; ++i)
            if (SameLine(i, target) && m_pieces[i]->m_rect.left <= p0.x)
                chosen = i;
        // If the whole line starts to the right of the caret, its first piece is taken.
        if (chosen < 0)
            for (int i = 0; i < n && chosen < 0; ++i)
                if (SameLine(i, target))
                    chosen = i;
        // The body's first line continues the header's last one. If that header line ends at 60
        // and the caret is at 90, the move goes on to the body at x = 90 rather than to the end of
        // the header.
        if (!up && bodyBeside && SameLine(chosen, n - 1) && p0.x > m_pieces[n - 1]->m_rect.right)
            return giveUp(p0.x, -1);
        POINT at = {p0.x, m_pieces[chosen]->m_rect.top};
        PieceCaret(out, chosen, at, dc);
        return out;
    }
    case CARET_LINE_START:
    case CARET_LINE_END:
    {
        int first = cur, last = cur;
        while (first > 0 && SameLine(first - 1, cur))
            --first;
        while (last + 1 < n && SameLine(last + 1, cur))
            ++last;
        if (move == CARET_LINE_START)
        {
            DropCaret();
            POINT at = {m_pieces[first]->m_rect.left, m_pieces[first]->m_rect.top};
            PieceCaret(out, first, at, dc);
            return out;
        }
        // The visible line ends in the body, so the header gives up the caret and CMessageEntry
        // places it at the body's right edge.
        if (last == n - 1 && bodyBeside)
            return giveUp(p0.x, -1);
        DropCaret();
        POINT at = {m_pieces[last]->m_rect.right, m_pieces[last]->m_rect.bottom};
        PieceCaret(out, last, at, dc);
        return out;
    }
    case CARET_BLOCK_UP:
        // The first block move up goes to the start of the name or time; one made from there
        // leaves the header.
        if (cur == 0 && p0.x == m_pieces[0]->m_rect.left)
            return giveUp(-1, p0.y);
        {
            DropCaret();
            POINT at = {m_pieces[0]->m_rect.left, m_pieces[0]->m_rect.top};
            PieceCaret(out, 0, at, dc);
            return out;
        }
    case CARET_BLOCK_DOWN:
        return giveUp(p0.x, -1);
    // CARET_REPORT ends here and returns the position without moving the caret.
    default:
        out = p0;
        return out;
    }
}

int CMessageHeader::SelectMatch(int nameFirst, int nameLast, int timeFirst, int timeLast, HDC dc)
{
    CMessageWindowSettings& s = S();
    int top = -1;
    CFontScope font(dc, s.m_hHeadFont);
    if (nameFirst >= 0)
        for (int i = 0; i < m_nNamePieces; ++i)
            if (m_pieces[i]->SelectRange(nameFirst, nameLast, dc) && top < 0)
                top = m_pieces[i]->m_rect.top;
    if (timeFirst >= 0)
    {
        // Needs no restore of its own: the scope above still holds the DC's original font and puts
        // it back on return.
        SelectObject(dc, s.m_hHead2Font);
        for (int i = m_nNamePieces; i < m_pieces.GetCount(); ++i)
            if (m_pieces[i]->SelectRange(timeFirst, timeLast, dc) && top < 0)
                top = m_pieces[i]->m_rect.top;
    }
    return top;
}

// Searches the name, then the border between name and time, then the time, taking up after the
// last match. Hidden text counts as empty. When nothing is left it resets itself and returns -1,
// so the next call starts from the beginning. The pattern has to stay the same between calls; a
// new one needs ResetFind first.
int CMessageHeader::Find(const wchar_t* pattern, int wholeWord, int matchCase, HDC dc)
{
    CMessageWindowSettings& s = S();
    int pl = static_cast<int>(wcslen(pattern));
    int nl = s.m_bShowNames ? static_cast<int>(wcslen(m_pName)) : 0;
    int tl = s.m_bShowTime ? static_cast<int>(wcslen(m_pTime)) : 0;
    if (pl == 0)
        return -1;
    bool inTime = m_pTimeMatch && !m_pNameMatch;
    bool inJunction = m_pTimeMatch && m_pNameMatch;
    // 1. The rest of the name.
    if (!inTime && !inJunction && nl > 0)
    {
        // Resumes one character after the start of the last match, not after its end, so
        // overlapping matches count: "aa" is found twice in "aaa".
        int from = m_pNameMatch ? static_cast<int>(m_pNameMatch - m_pName) + 1 : 0;
        const wchar_t* hit = FindTextIn(m_pName + from, nl - from, pattern, pl, wholeWord, matchCase);
        if (hit)
        {
            m_pNameMatch = hit;
            m_pTimeMatch = nullptr;
            int m = static_cast<int>(hit - m_pName);
            return SelectMatch(m, m + pl - 1, -1, -1, dc);
        }
    }
    // 2. Across the end of the name into the time, junction on the stack.
    if (!inTime && nl > 0 && tl > 0 && pl > 1)
    {
        // A match across the border has at least one character on each side, so pl - 1 characters
        // from each are enough. For "n12" in "admin" and "12:30" the junction is "in12".
        int tail = nl < pl - 1 ? nl : pl - 1, head = tl < pl - 1 ? tl : pl - 1;
        const int kStack = 256;
        wchar_t stack[2 * kStack];
        wchar_t* junction = tail + head <= 2 * kStack ? stack : new wchar_t[tail + head];
        wmemcpy(junction, m_pName + nl - tail, tail);
        wmemcpy(junction + tail, m_pTime, head);
        int from = inJunction ? static_cast<int>(m_pNameMatch - (m_pName + nl - tail)) + 1 : 0;
        const wchar_t* hit = nullptr;
        while (from < tail)
        {
            hit = FindTextIn(junction + from, tail + head - from, pattern, pl, 0, matchCase);
            if (!hit)
                break;
            int o = static_cast<int>(hit - junction);
            // A whole word is judged by the characters beside it in the name and the time,
            // which the junction leaves out.
            int m = nl - tail + o, e = pl - (nl - m);
            bool edges = !wholeWord || ((m == 0 || IsLogWordEdge(m_pName[m - 1])) &&
                                        (e >= tl || IsLogWordEdge(m_pTime[e])));
            if (o < tail && o + pl > tail && edges)
                break;
            hit = nullptr;
            // A hit refused for its edges isn't the end; the next one may begin one character
            // later.
            from = o + 1;
        }
        // The offset is taken before the buffer is freed, because hit points into it.
        int o = hit ? static_cast<int>(hit - junction) : -1;
        if (junction != stack)
            delete[] junction;
        if (o >= 0)
        {
            int m = nl - tail + o;
            m_pNameMatch = m_pName + m;
            // Setting both pointers marks a match across the border, so the next call skips the
            // name and resumes in the junction.
            m_pTimeMatch = m_pTime;
            return SelectMatch(m, nl - 1, 0, pl - (nl - m) - 1, dc);
        }
    }
    // 3. The time.
    if (tl > 0)
    {
        int from = inTime ? static_cast<int>(m_pTimeMatch - m_pTime) + 1 : 0;
        const wchar_t* hit = FindTextIn(m_pTime + from, tl - from, pattern, pl, wholeWord, matchCase);
        if (hit)
        {
            // Clearing the name's pointer tells the next call that the search has reached the time
            // and shouldn't go back.
            m_pNameMatch = nullptr;
            m_pTimeMatch = hit;
            int m = static_cast<int>(hit - m_pTime);
            return SelectMatch(-1, -1, m, m + pl - 1, dc);
        }
    }
    ResetFind();
    return -1;
}
