/*
 * Lays out, draws, selects, searches and moves a caret through two kinds of log entry: an event
 * made of an icon, a title and details, and a thin dashed separator. Layout cuts both texts of an
 * event into runs, title runs first, and the other methods walk that one list, with m_nTitleRuns
 * marking where the details and their font begin. Layout therefore has to come before drawing,
 * selecting or placing the caret, and again when the width or the fonts change. The first details
 * run can lie on the same line as the last title run, which the caret code treats specially.
 */
#include "MessageEntry.h"
#include <wchar.h>
#include "MessageLogView.h"
#include "MessageWindowSettings.h"
#include "SkinBackground.h"
#include "SkinIcons.h"

CMessageWindowSettings& LogSettingsOrDefault();
wchar_t* CopyLogString(const CZavString& s);

namespace
{
// The settings are fetched at each use, so an entry keeps no reference that could outlive them.
CMessageWindowSettings& S()
{
    return LogSettingsOrDefault();
}
}

// There are no runs until Layout has been called. An m_nCaretRun of -1 means that the caret is not
// in this entry.
CEventEntry::CEventEntry(int icon, const CZavString& title, const CZavString& details, CMessageLogView* owner)
    : m_pOwner(owner), m_nIcon(icon), m_pTitle(CopyLogString(title)), m_pDetails(CopyLogString(details)),
      m_runs(10), m_nTitleRuns(0), m_bIconSelected(0), m_pTitleMatch(nullptr), m_pDetailsMatch(nullptr),
      m_nCaretRun(-1)
{
}

CEventEntry::~CEventEntry()
{
    for (int i = 0; i < m_runs.GetCount(); ++i)
        delete m_runs[i];
    // The entry owns both strings, so CopyLogString has to return memory from new[].
    delete[] m_pTitle;
    delete[] m_pDetails;
}

// With 2 title runs, runs 0 and 1 take m_hHeadFont and run 2 onwards takes m_hHead2Font.
HFONT CEventEntry::RunFont(int run) const
{
    return run < m_nTitleRuns ? S().m_hHeadFont : S().m_hHead2Font;
}

// On entry rc gives left, top and right; on return it is the rectangle the entry really takes. The
// old runs go first, and the icon selection and caret index with them, because a new wrap makes
// run indexes meaningless.
void CEventEntry::Layout(RECT& rc)
{
    for (int i = 0; i < m_runs.GetCount(); ++i)
        delete m_runs[i];
    m_runs.RemoveAll();
    m_nTitleRuns = 0;
    m_nCaretRun = -1;
    m_bIconSelected = 0;
    int icon = LogScaleY(16);
    rc.bottom = rc.top + icon;
    m_rect = rc;
    // Wrapped lines return to x0, clear of the icon: 21 for left 0 at 1:1 scale.
    const int x0 = rc.left + LogScaleX(16) + LogScaleX(5);
    int x = x0;
    bool wrapped = false;
    int lineTop = rc.top, lineBottom = rc.top, h1 = 0;
    CLogDC dc(m_pOwner);
    int tl = static_cast<int>(wcslen(m_pTitle)), dl = static_cast<int>(wcslen(m_pDetails));
    if (tl > 0)
    {
        CFontScope font(dc, S().m_hHeadFont);
        int* w = new int[tl + 1];
        w[0] = 0;
        int fit;
        SIZE size;
        GetTextExtentExPointW(dc, m_pTitle, tl, 0, &fit, w + 1, &size);
        h1 = size.cy;
        // A line less high than the icon is centred beside it: height 12 against 16 starts 2
        // lower.
        lineTop = h1 < icon ? rc.top + (icon - h1) / 2 : rc.top;
        lineBottom = lineTop + h1;
        int start = 0, lineLeft = x;
        for (int i = 0; i < tl; ++i)
        {
            int cw = w[i + 1] - w[i];
            x += cw;
            // Requiring i > start keeps at least one character on a line, so one wider than the
            // area cannot leave an empty run. With x0 21, right 100 and characters 10 wide, seven
            // fit (91); the eighth reaches 101 and opens the next line.
            if (x > m_rect.right && i > start)
            {
                RECT r = {lineLeft, lineTop, x - cw, lineBottom};
                m_runs.Add(new CTextRun(m_pTitle, start, i - start, r));
                lineTop = lineBottom;
                lineBottom = lineTop + h1;
                x = lineLeft = x0;
                start = i;
                x += cw;
                wrapped = true;
            }
        }
        RECT r = {lineLeft, lineTop, x, lineBottom};
        m_runs.Add(new CTextRun(m_pTitle, start, tl - start, r));
        delete[] w;
    }
    m_nTitleRuns = m_runs.GetCount();
    if (dl > 0)
    {
        CFontScope font(dc, S().m_hHead2Font);
        int* w = new int[dl + 1];
        w[0] = 0;
        int fit;
        SIZE size;
        GetTextExtentExPointW(dc, m_pDetails, dl, 0, &fit, w + 1, &size);
        int h2 = size.cy;
        // The details go on beside the last title line. A font no higher than the title's is
        // aligned to the bottom of that line; a higher one takes the line's top if the title
        // wrapped. Otherwise the line is placed against the icon, as it is without a title.
        if (tl > 0 && h2 <= h1)
            lineTop = lineBottom - h2;
        else if (tl > 0 && h2 > h1 && m_nTitleRuns > 1)
            lineTop = m_runs[m_nTitleRuns - 1]->m_rect.top;
        else
            lineTop = h2 < icon ? rc.top + (icon - h2) / 2 : rc.top;
        lineBottom = lineTop + h2;
        int start = 0, lineLeft = x;
        for (int i = 0; i < dl; ++i)
        {
            wchar_t ch = m_pDetails[i];
            if (ch == L'\r')
                continue;
            int cw = w[i + 1] - w[i];
            x += cw;
            // A character too wide for a full line stays there instead of wrapping again. Beside
            // the title lineLeft is not x0, so there even the first character may move down. A
            // line feed breaks the line in any case.
            if ((x > m_rect.right || ch == L'\n') && !(i == start && ch != L'\n' && lineLeft == x0))
            {
                if (i > 0)
                {
                    // The extra pixel gives a line that holds just a line feed a width of 1
                    // instead of 0.
                    int end = x - cw + (ch == L'\n' ? 1 : 0);
                    // A CR before the LF takes no width.
                    RECT r = {lineLeft, lineTop, end, lineBottom};
                    // The line feed belongs to the run it ends: ab, LF, cd gives start 0 count 3,
                    // then start 3 count 2.
                    int count = i - start;
                    if (count > 0 || ch == L'\n')
                        m_runs.Add(new CTextRun(m_pDetails, start, ch == L'\n' ? count + 1 : count, r));
                }
                lineTop = lineBottom;
                lineBottom = lineTop + h2;
                x = lineLeft = x0;
                wrapped = true;
                if (ch == L'\n')
                    start = i + 1;
                else
                {
                    start = i;
                    x += cw;
                }
            }
        }
        // After a final line feed start equals dl, and no empty run is added.
        if (start < dl)
        {
            RECT r = {lineLeft, lineTop, x, lineBottom};
            m_runs.Add(new CTextRun(m_pDetails, start, dl - start, r));
        }
        delete[] w;
    }
    int last = m_runs.GetCount() ? m_runs[m_runs.GetCount() - 1]->m_rect.bottom : rc.top;
    if (last > m_rect.bottom)
        m_rect.bottom = last;
    // An entry on a single line shrinks to its text; a wrapped one keeps the full width offered.
    if (!wrapped)
        m_rect.right = tl + dl > 0 ? x : x0;
    rc = m_rect;
}

void CEventEntry::Draw(HDC dc, int yOffset)
{
    if (CSkinIcons* icons = CSkinIcons::GetCurrent())
        icons->DrawImage(m_nIcon, dc, m_rect.left, m_rect.top - yOffset, m_rect.left + LogScaleX(16),
                         m_rect.top + LogScaleY(16) - yOffset, true,
                         static_cast<signed char>(m_bIconSelected ? 128 : 255));
    COLORREF old = SetTextColor(dc, GetSkinColor(15));
    HGDIOBJ oldFont = SelectObject(dc, S().m_hHeadFont);
    for (int i = 0; i < m_runs.GetCount(); ++i)
    {
        // Without a title this is true at run 0, so the details font is in place before the first
        // run is drawn.
        if (i == m_nTitleRuns)
            SelectObject(dc, S().m_hHead2Font);
        m_runs[i]->Draw(dc, yOffset);
    }
    SelectObject(dc, oldFont);
    SetTextColor(dc, old);
}

// The two points may come in either order; u becomes the upper and d the lower. The icon is
// decided here, the text by each run with its own font selected in dc.
void CEventEntry::SetSelection(const POINT& a, const POINT& b, HDC dc)
{
    m_bIconSelected = 0;
    POINT u = a.y <= b.y ? a : b, d = a.y <= b.y ? b : a;
    // A selection that has moved off the entry must still wipe what it marked earlier.
    if (u.y > m_rect.bottom || d.y <= m_rect.top)
    {
        ClearSelection();
        return;
    }
    int iconBottom = m_rect.top + LogScaleY(16), middle = m_rect.left + LogScaleX(16) / 2;
    int textStart = m_rect.left + LogScaleX(16) + LogScaleX(5);
    int minX = u.x < d.x ? u.x : d.x, maxX = u.x < d.x ? d.x : u.x;
    // The icon counts as selected depending on where the selection starts. Beside the icon with
    // both ends there, it must span from the icon's middle to the text: for left 0 at 1:1 scale a
    // drag from x 5 to 30 takes it, one from 5 to 15 does not. If the drag ends further down, its
    // start decides; if it comes from above and ends beside the icon, its end decides.
    if (u.y > iconBottom)
        m_bIconSelected = 0;
    else if (u.y > m_rect.top)
        m_bIconSelected = d.y < iconBottom ? (minX <= middle && maxX >= textStart) : u.x <= middle;
    else
        m_bIconSelected = d.y < iconBottom ? d.x >= middle : 1;
    HGDIOBJ old = SelectObject(dc, S().m_hHeadFont);
    for (int i = 0; i < m_runs.GetCount(); ++i)
    {
        if (i == m_nTitleRuns)
            SelectObject(dc, S().m_hHead2Font);
        m_runs[i]->SetSelection(u, d, dc);
    }
    SelectObject(dc, old);
}

void CEventEntry::ClearSelection()
{
    for (int i = 0; i < m_runs.GetCount(); ++i)
        m_runs[i]->ClearSelection();
    m_bIconSelected = 0;
}

void CEventEntry::AppendSelectedText(wchar_t*& text)
{
    wchar_t* piece = NewLogText();
    // A space stands for the icon, as in AppendText. When text already holds something, a blank
    // line is put in between.
    if (m_bIconSelected)
        AppendLogText(piece, text[0] ? L"\r\n\r\n " : L" ");
    for (int i = 0; i < m_runs.GetCount(); ++i)
        m_runs[i]->AppendSelectedText(piece);
    if (piece[0])
        AppendLogText(text, piece);
    FreeLogText(piece);
}

void CEventEntry::AppendText(wchar_t*& text)
{
    AppendLogText(text, L" ");
    AppendLogText(text, m_pTitle);
    AppendLogText(text, m_pDetails);
    AppendLogText(text, L"\r\n");
}

// Places the caret in one run and remembers which. x is raised to the run's left edge, so callers
// may pass m_rect.left, which is the icon's edge.
POINT& CEventEntry::RunCaret(POINT& out, int run, POINT at, HDC dc)
{
    CFontScope font(dc, RunFont(run));
    if (at.x < m_runs[run]->m_rect.left)
        at.x = m_runs[run]->m_rect.left;
    m_runs[run]->CaretFromPoint(out, at, dc);
    m_nCaretRun = run;
    return out;
}

// True when the first details run starts above the bottom of the last title run, so both are on
// one line. Neighbouring run indexes are then not neighbouring lines.
bool CEventEntry::SharedLine() const
{
    if (m_nTitleRuns == 0 || m_nTitleRuns >= m_runs.GetCount())
        return false;
    return m_runs[m_nTitleRuns]->m_rect.top < m_runs[m_nTitleRuns - 1]->m_rect.bottom;
}

POINT& CEventEntry::CaretFromPoint(POINT& out, const POINT& p, HDC dc)
{
    DropCaret();
    int n = m_runs.GetCount();
    // An entry without text cannot hold the caret; -1 in both coordinates says so.
    if (n == 0)
    {
        out.x = out.y = -1;
        return out;
    }
    int run = 0;
    // Takes the lowest run that starts at or above the point; a point above them all falls to run
    // 0.
    for (int i = n - 1; i >= 0; --i)
        if (m_runs[i]->m_rect.top <= p.y)
        {
            run = i;
            break;
        }
    // The search meets the details run first, so a point to its left on a shared line is given to
    // the title.
    if (run == m_nTitleRuns && SharedLine() && p.x < m_runs[run]->m_rect.left)
        run = m_nTitleRuns - 1;
    return RunCaret(out, run, p, dc);
}

void CEventEntry::DropCaret()
{
    if (m_nCaretRun >= 0 && m_nCaretRun < m_runs.GetCount())
        m_runs[m_nCaretRun]->DropCaret();
    m_nCaretRun = -1;
}

// When the caret leaves the entry, x is -1 with y kept at the top or start, and y is -1 with x
// kept at the bottom or end. Both are -1 if the caret was not here.
POINT& CEventEntry::MoveCaret(POINT& out, int move, HDC dc)
{
    int n = m_runs.GetCount(), cur = m_nCaretRun;
    if (cur < 0 || cur >= n)
    {
        out.x = out.y = -1;
        return out;
    }
    POINT p0;
    {
        CFontScope font(dc, RunFont(cur));
        m_runs[cur]->MoveCaret(p0, CARET_REPORT, dc);
    }
    auto leave = [&](int x, int y) -> POINT& {
        DropCaret();
        out.x = x;
        out.y = y;
        return out;
    };
    // T is the last title run and D the first details run, the pair SharedLine tests.
    int T = m_nTitleRuns - 1, D = m_nTitleRuns;
    bool shared = SharedLine();
    switch (move)
    {
    case CARET_RIGHT:
    case CARET_LEFT:
    {
        POINT r;
        {
            CFontScope font(dc, RunFont(cur));
            m_runs[cur]->MoveCaret(r, move, dc);
        }
        // A run reports its own edge with -1; the caret then goes on at the near end of the next
        // or previous run.
        if (move == CARET_RIGHT && r.y == -1)
        {
            if (cur + 1 >= n)
                return leave(p0.x, -1);
            POINT at = {m_runs[cur + 1]->m_rect.left, m_runs[cur + 1]->m_rect.top};
            return RunCaret(out, cur + 1, at, dc);
        }
        if (move == CARET_LEFT && r.x == -1)
        {
            if (cur == 0)
                return leave(-1, p0.y);
            POINT at = {m_runs[cur - 1]->m_rect.right, m_runs[cur - 1]->m_rect.bottom};
            return RunCaret(out, cur - 1, at, dc);
        }
        out = r;
        return out;
    }
    case CARET_LINE_UP:
    {
        DropCaret();
        // Take title runs 0 and 1 and details runs 2 and 3, with 1 and 2 on one line. Up from 3
        // goes to 1 if the caret is left of run 2, else to 2; up from 2 goes to 0.
        int target = cur - 1;
        if (shared && cur == D + 1 && p0.x < m_runs[D]->m_rect.left)
            target = T;
        else if (shared && cur == D)
            target = T - 1;
        if (target < 0)
            return leave(-1, p0.y);
        POINT at = {p0.x, m_runs[target]->m_rect.top};
        return RunCaret(out, target, at, dc);
    }
    case CARET_LINE_DOWN:
    {
        DropCaret();
        // In the same example, down from 1 passes over 2 and goes to 3.
        int target = shared && cur == T ? D + 1 : cur + 1;
        if (target >= n)
            return leave(p0.x, -1);
        POINT at = {p0.x, m_runs[target]->m_rect.top};
        return RunCaret(out, target, at, dc);
    }
    case CARET_LINE_START:
    {
        // A shared line starts in the title, even for a caret in its details part.
        int run = shared && cur == D ? T : cur;
        DropCaret();
        POINT at = {m_rect.left, p0.y};
        return RunCaret(out, run, at, dc);
    }
    case CARET_LINE_END:
    {
        int run = shared && cur == T ? D : cur;
        DropCaret();
        POINT at = {m_rect.right, p0.y};
        return RunCaret(out, run, at, dc);
    }
    case CARET_BLOCK_UP:
    {
        // The first move goes to the start of the entry; a caret already there leaves upwards.
        bool atStart = cur == 0 && p0.x == m_runs[0]->m_rect.left;
        DropCaret();
        if (atStart)
            return leave(-1, p0.y);
        POINT at = {m_runs[0]->m_rect.left, m_runs[0]->m_rect.top};
        return RunCaret(out, 0, at, dc);
    }
    case CARET_BLOCK_DOWN:
        return leave(p0.x, -1);
    default:
        out = p0;
        return out;
    }
}

// Ranges include their last index, and a first index of -1 leaves that text out. Returns the top
// of the first run that took part of the match, or -1.
int CEventEntry::SelectMatch(int titleFirst, int titleLast, int detailsFirst, int detailsLast, HDC dc)
{
    int top = -1;
    HGDIOBJ old = SelectObject(dc, S().m_hHeadFont);
    for (int i = 0; i < m_runs.GetCount(); ++i)
    {
        if (i == m_nTitleRuns)
            SelectObject(dc, S().m_hHead2Font);
        bool title = i < m_nTitleRuns;
        int f = title ? titleFirst : detailsFirst, l = title ? titleLast : detailsLast;
        if (f >= 0 && m_runs[i]->SelectRange(f, l, dc) && top < 0)
            top = m_runs[i]->m_rect.top;
    }
    SelectObject(dc, old);
    return top;
}

// Each call finds the next match: in the title, then across the border, then in the details. The
// match pointers record the last one: title alone, both, or details alone. The search resumes one
// character later, so overlapping matches count: aa is found in aaa at 0 and 1. A continued search
// needs the same pattern, as the resume point across the border depends on its length.
int CEventEntry::Find(const wchar_t* pattern, int wholeWord, int matchCase, HDC dc)
{
    int pl = static_cast<int>(wcslen(pattern));
    int tl = static_cast<int>(wcslen(m_pTitle)), dl = static_cast<int>(wcslen(m_pDetails));
    if (pl == 0 || pl > tl + dl)
        return -1;
    bool inDetails = m_pDetailsMatch && !m_pTitleMatch;
    bool inJunction = m_pDetailsMatch && m_pTitleMatch;
    if (!inDetails && !inJunction)
    {
        int from = m_pTitleMatch ? static_cast<int>(m_pTitleMatch - m_pTitle) + 1 : 0;
        const wchar_t* hit = from < tl ? FindTextIn(m_pTitle + from, tl - from, pattern, pl, wholeWord, matchCase)
                                       : nullptr;
        if (hit)
        {
            m_pTitleMatch = hit;
            m_pDetailsMatch = nullptr;
            int m = static_cast<int>(hit - m_pTitle);
            return SelectMatch(m, m + pl - 1, -1, -1, dc);
        }
    }
    if (!inDetails && tl > 0 && dl > 0 && pl > 1)
    {
        // A match across the border uses at most pl - 1 characters of either side. For Hello and
        // world with the pattern low, both parts are 2 long and joined give lowo; the hit at 0
        // makes m 3 and e 1, so title 3 to 4 and details 0 to 0 are selected.
        int tail = tl < pl - 1 ? tl : pl - 1, head = dl < pl - 1 ? dl : pl - 1;
        const int kStack = 256;
        wchar_t stack[2 * kStack];
        wchar_t* junction = tail + head <= 2 * kStack ? stack : new wchar_t[tail + head];
        wmemcpy(junction, m_pTitle + tl - tail, tail);
        wmemcpy(junction + tail, m_pDetails, head);
        int from = inJunction ? static_cast<int>(m_pTitleMatch - (m_pTitle + tl - tail)) + 1 : 0;
        int found = -1;
        while (from < tail)
        {
            const wchar_t* hit = FindTextIn(junction + from, tail + head - from, pattern, pl, 0, matchCase);
            if (!hit)
                break;
            int o = static_cast<int>(hit - junction);
            int m = tl - tail + o, e = pl - (tl - m);
            // Word edges are tested on the full strings, because the joined piece lacks the
            // characters around it. That is why FindTextIn is given 0 for wholeWord.
            bool edges = !wholeWord || ((m == 0 || IsLogWordEdge(m_pTitle[m - 1])) &&
                                        (e >= dl || IsLogWordEdge(m_pDetails[e])));
            if (o < tail && o + pl > tail && edges)
            {
                found = o;
                break;
            }
            from = o + 1;
        }
        if (junction != stack)
            delete[] junction;
        if (found >= 0)
        {
            int m = tl - tail + found;
            m_pTitleMatch = m_pTitle + m;
            m_pDetailsMatch = m_pDetails;
            return SelectMatch(m, tl - 1, 0, pl - (tl - m) - 1, dc);
        }
    }
    if (dl > 0)
    {
        int from = inDetails ? static_cast<int>(m_pDetailsMatch - m_pDetails) + 1 : 0;
        const wchar_t* hit = from < dl ? FindTextIn(m_pDetails + from, dl - from, pattern, pl, wholeWord, matchCase)
                                       : nullptr;
        if (hit)
        {
            m_pTitleMatch = nullptr;
            m_pDetailsMatch = hit;
            int m = static_cast<int>(hit - m_pDetails);
            return SelectMatch(-1, -1, m, m + pl - 1, dc);
        }
    }
    ResetFind();
    return -1;
}

// ---- CSeparatorEntry ----

void CSeparatorEntry::Layout(RECT& rc)
{
    // The inset is scaled but the height stays 1, and rc.bottom passes it back.
    SetRect(&m_rect, rc.left + LogScaleX(10), rc.top, rc.right - LogScaleX(10), rc.top + 1);
    rc.bottom = rc.top + 1;
}

void CSeparatorEntry::Draw(HDC dc, int yOffset)
{
    // GDI draws dashes only with a pen of width 1, which the height from Layout supplies.
    HPEN pen = CreatePen(PS_DASH, m_rect.bottom - m_rect.top, GetSkinColor(19));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, m_rect.left, m_rect.top - yOffset, nullptr);
    LineTo(dc, m_rect.right, m_rect.top - yOffset);
    // The pen has to leave the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}
