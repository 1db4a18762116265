/*
 * Stacks the entries of one conversation from top to bottom and passes drawing, selection, caret,
 * find and text requests on to them. Entry rectangles are in document coordinates, and the scroll
 * offset is a parameter of drawing. An entry's Layout moves the bottom of the rectangle it is
 * given, and the next entry starts from there, so a change of height means laying out the entries
 * below again. m_nFindEntry, m_nCaretEntry and m_smileyEntries are indices into m_entries, and
 * Clear resets them along with the array.
 */
#include "MessageLog.h"
#include "MessageEntry.h"
#include "MessageLogView.h"
#include "MessageWindowSettings.h"

namespace
{
// Null for events and separators. Code that goes through m_smileyEntries uses the result
// unchecked, because AddEntry lists just entries that have a body.
CMessageBody* BodyOf(CLogEntry* entry)
{
    return entry->GetType() == LOG_TYPE_MESSAGE ? static_cast<CMessageEntry*>(entry)->m_pBody : nullptr;
}
}

CMessageLog::CMessageLog(CMessageLogView* owner, CMessageWindowSettings* settings, int noSmilies)
    : m_pOwner(owner), m_entries(10), m_bNoSmilies(noSmilies), m_nFindEntry(-1), m_nCaretEntry(-1),
      m_smileyEntries(10)
{
    ShareLogSettings(settings);
}

CMessageLog::~CMessageLog()
{
    Clear();
}

void CMessageLog::Clear()
{
    m_nFindEntry = -1;
    // Index 0 in an empty log stands for a caret at (1, 1), see MoveCaret. A value of -1 is kept,
    // so a log without a caret does not gain one.
    if (m_nCaretEntry > 0)
        m_nCaretEntry = 0;
    for (int i = 0; i < m_entries.GetCount(); ++i)
        delete m_entries[i];
    m_entries.RemoveAll();
    m_smileyEntries.RemoveAll();
}

// The entry at first keeps its place and the rest are stacked below it. m_rect.bottom comes from
// the entry before end, so end has to be the number of entries already laid out: AddEntry passes
// the new entry's index, DropSmileyWidgets the full count.
void CMessageLog::RelayoutFrom(int first, int end)
{
    if (first < 0 || first >= end)
        return;
    RECT rc = {m_entries[first]->m_rect.left, m_entries[first]->m_rect.top, m_entries[first]->m_rect.right, 0};
    for (int i = first; i < end; ++i)
    {
        if (i > first)
        {
            rc.left = m_rect.left;
            rc.right = m_rect.right;
            rc.top = rc.bottom + LogScaleY(3);
        }
        rc.bottom = rc.top;
        m_entries[i]->Layout(rc);
    }
    m_rect.bottom = rc.bottom;
}

// Creates the entry, takes smiley windows from older messages if the cap calls for it, then places
// the entry. This order matters: the new entry's top depends on m_rect.bottom, which RelayoutFrom
// may change.
void CMessageLog::AddEntry(const CLogEntryInfo& info)
{
    CLogEntry* entry = nullptr;
    switch (info.m_nKind)
    {
    case CLogEntryInfo::KindIncoming:
    case CLogEntryInfo::KindOutgoing:
    {
        bool out = info.m_nKind == CLogEntryInfo::KindOutgoing;
        entry = new CMessageEntry(out ? info.m_nNumber : 0, info.m_nIcon, info.m_strName, info.m_strTime,
                                  info.m_strText, out ? 1 : 0, m_pOwner, m_bNoSmilies);
        break;
    }
    case CLogEntryInfo::KindEvent:
        entry = new CEventEntry(info.m_nIcon, info.m_strName, info.m_strTime, m_pOwner);
        break;
    case CLogEntryInfo::KindSeparator:
        entry = new CSeparatorEntry(m_pOwner);
        break;
    default:
        return;
    }
    int index = m_entries.Add(entry);
    CMessageBody* body = BodyOf(entry);
    int s = body && !m_bNoSmilies ? body->GetSmileyCount() : 0;
    if (s > 0 && m_entries.GetCount() >= 2)
    {
        // The new message is served first and older ones share the rest, newest to oldest. With a
        // cap of 10 and 4 new smileys the budget is 6; if the next older message keeps 5, the one
        // before it gets 1.
        int budget = static_cast<int>(GetLogSettings() ? GetLogSettings()->m_nSmiliesNum : 10) - s;
        int firstChanged = index;
        // Only messages that still hold smiley windows can change; the others keep their
        // text whatever the budget.
        for (int k = m_smileyEntries.GetCount() - 1; k >= 0; --k)
        {
            // Walking down from the end lets RemoveAt(k) run without shifting the positions still
            // to be visited, and leaves firstChanged at the oldest changed message.
            int e = m_smileyEntries[k];
            CMessageBody* older = BodyOf(m_entries[e]);
            if (older->LimitSmilies(budget))
                firstChanged = e;
            budget -= older->GetSmileyCount();
            if (older->GetSmileyCount() == 0)
                m_smileyEntries.RemoveAt(k);
        }
        if (firstChanged < index)
            RelayoutFrom(firstChanged, index);
    }
    if (s > 0)
        m_smileyEntries.Add(index);
    RECT rc = {m_rect.left, m_rect.bottom + (index > 0 ? LogScaleY(3) : 0), m_rect.right, 0};
    rc.bottom = rc.top;
    entry->Layout(rc);
    m_rect.bottom = rc.bottom;
}

// Searches from the newest message back and stops at the first match. Incoming messages carry the
// number 0, so a nonzero number passes over them.
void CMessageLog::SetMessageIcon(int number, int icon)
{
    for (int i = m_entries.GetCount() - 1; i >= 0; --i)
        if (m_entries[i]->GetType() == LOG_TYPE_MESSAGE)
        {
            CMessageEntry* m = static_cast<CMessageEntry*>(m_entries[i]);
            if (m->m_nNumber == number)
            {
                m->m_pHeader->m_nIcon = icon;
                return;
            }
        }
}

void CMessageLog::DropSmileyWidgets()
{
    int first = -1;
    // LimitSmilies stands before the test of first, so it runs for each listed message even after
    // a change was found. The list is sorted, which makes first the topmost entry to lay out
    // again.
    for (int k = 0; k < m_smileyEntries.GetCount(); ++k)
        if (BodyOf(m_entries[m_smileyEntries[k]])->LimitSmilies(0) && first < 0)
            first = m_smileyEntries[k];
    // Bodies without windows only lower their limit.
    for (int i = 0; i < m_entries.GetCount(); ++i)
        if (CMessageBody* body = BodyOf(m_entries[i]))
            body->LimitSmilies(0);
    m_smileyEntries.RemoveAll();
    if (first >= 0)
        RelayoutFrom(first, m_entries.GetCount());
}

void CMessageLog::OnScroll(int scrollPos)
{
    if (m_bNoSmilies)
        return;
    for (int k = 0; k < m_smileyEntries.GetCount(); ++k)
        BodyOf(m_entries[m_smileyEntries[k]])->MoveSmileyWindows(scrollPos);
}

void CMessageLog::Layout(RECT& rc)
{
    m_rect = rc;
    RECT r = rc;
    for (int i = 0; i < m_entries.GetCount(); ++i)
    {
        r.left = m_rect.left;
        r.right = m_rect.right;
        r.bottom = r.top;
        m_entries[i]->Layout(r);
        r.top = r.bottom + LogScaleY(3);
    }
    if (m_entries.GetCount() > 0)
        m_rect.bottom = r.bottom;
    rc = m_rect;
    // The caret's entry may have moved, so the caret is set again at that entry's top left corner.
    // The point is read before the call because CaretFromPoint overwrites m_nCaretEntry.
    if (m_nCaretEntry >= 0 && m_pOwner)
    {
        CLogDC dc(m_pOwner);
        POINT at = {1, 1};
        if (m_nCaretEntry < m_entries.GetCount())
            at.x = m_entries[m_nCaretEntry]->m_rect.left, at.y = m_entries[m_nCaretEntry]->m_rect.top;
        POINT out;
        CaretFromPoint(out, at, dc);
    }
}

void CMessageLog::Draw(HDC dc, int yOffset)
{
    RECT client = {0, 0, 0, 0};
    if (m_pOwner)
        GetClientRect(*m_pOwner, &client);
    int n = m_entries.GetCount();
    // The entries are stacked: the first visible one is found by halving.
    int lo = 0, hi = n;
    while (lo < hi)
    {
        int mid = (lo + hi) / 2;
        if (m_entries[mid]->m_rect.bottom > client.top + yOffset)
            hi = mid;
        else
            lo = mid + 1;
    }
    // Begins one entry before the one found, and the bottom test below decides whether that one is
    // drawn. Tops grow downwards, so the first entry under the window ends the loop.
    for (int i = lo > 0 ? lo - 1 : 0; i < n; ++i)
    {
        CLogEntry* e = m_entries[i];
        if (e->m_rect.top >= client.bottom + yOffset)
            break;
        if (e->m_rect.bottom > client.top + yOffset)
            e->Draw(dc, yOffset);
    }
}

void CMessageLog::SetSelection(const POINT& a, const POINT& b, HDC dc)
{
    if (a.x == b.x && a.y == b.y)
    {
        ClearSelection();
        return;
    }
    for (int i = 0; i < m_entries.GetCount(); ++i)
        m_entries[i]->SetSelection(a, b, dc);
}

void CMessageLog::ClearSelection()
{
    for (int i = 0; i < m_entries.GetCount(); ++i)
        m_entries[i]->ClearSelection();
}

void CMessageLog::AppendSelectedText(wchar_t*& text)
{
    for (int i = 0; i < m_entries.GetCount(); ++i)
        m_entries[i]->AppendSelectedText(text);
}

int CMessageLog::OnClick(const POINT& p)
{
    for (int i = 0; i < m_entries.GetCount(); ++i)
        if (m_entries[i]->OnClick(p))
            return 1;
    return 0;
}

// Puts the caret in the last entry, separators aside, whose top is at or above p.y; a point in a
// gap thus belongs to the upper entry. A point above them goes to the first entry that is no
// separator. If there is none, the result is (1, 1) with index 0.
POINT& CMessageLog::CaretFromPoint(POINT& out, const POINT& p, HDC dc)
{
    DropCaret();
    for (int i = m_entries.GetCount() - 1; i >= 0; --i)
    {
        CLogEntry* e = m_entries[i];
        if (e->GetType() == LOG_TYPE_SEPARATOR || e->m_rect.top > p.y)
            continue;
        m_nCaretEntry = i;
        return e->CaretFromPoint(out, p, dc);
    }
    m_nCaretEntry = 0;
    for (int i = 0; i < m_entries.GetCount(); ++i)
        if (m_entries[i]->GetType() != LOG_TYPE_SEPARATOR)
        {
            m_nCaretEntry = i;
            POINT at = {m_entries[i]->m_rect.left, m_entries[i]->m_rect.top};
            return m_entries[i]->CaretFromPoint(out, at, dc);
        }
    out.x = out.y = 1;
    return out;
}

// The index is cleared only if it names an existing entry, so the index 0 of an empty log
// survives.
void CMessageLog::DropCaret()
{
    if (m_nCaretEntry >= 0 && m_nCaretEntry < m_entries.GetCount())
    {
        m_entries[m_nCaretEntry]->DropCaret();
        m_nCaretEntry = -1;
    }
}

// The result also carries signals: x = -1 with another y means the caret left the log at the top,
// y = -1 with another x that it left at the bottom, and -1 in both that there is no position to
// give.
POINT& CMessageLog::MoveCaret(POINT& out, int move, HDC dc)
{
    int n = m_entries.GetCount();
    if (m_nCaretEntry == -1)
    {
        out.x = out.y = -1;
        return out;
    }
    if (n == 0)
    {
        switch (move)
        {
        case CARET_REPORT:
            out.x = out.y = 1;
            return out;
        case CARET_LEFT:
        case CARET_LINE_UP:
        case CARET_BLOCK_UP:
            out.x = -1, out.y = 0;
            m_nCaretEntry = -1;
            return out;
        case CARET_RIGHT:
        case CARET_LINE_DOWN:
        case CARET_BLOCK_DOWN:
            out.x = 0, out.y = -1;
            m_nCaretEntry = -1;
            return out;
        default:
            out.x = out.y = -1;
            return out;
        }
    }
    if (m_nCaretEntry >= n)
        m_nCaretEntry = n - 1;
    CLogEntry* e = m_entries[m_nCaretEntry];
    // The old position is fetched before the move, since CARET_LINE_UP needs its x once the entry
    // has given the caret away.
    POINT p0;
    e->MoveCaret(p0, CARET_REPORT, dc);
    if (move == CARET_REPORT)
    {
        out = p0;
        return out;
    }
    POINT r;
    e->MoveCaret(r, move, dc);
    if (r.x == -1 && r.y != -1)
    {
        e->DropCaret();
        // One separator is stepped over. At the start of the log, or at a second separator, the
        // caret leaves the log.
        int prev = m_nCaretEntry - 1;
        if (prev >= 0 && m_entries[prev]->GetType() == LOG_TYPE_SEPARATOR)
            --prev;
        if (prev < 0 || m_entries[prev]->GetType() == LOG_TYPE_SEPARATOR)
        {
            m_nCaretEntry = -1;
            out = r;
            return out;
        }
        CLogEntry* t = m_entries[prev];
        POINT at = r;
        if (move == CARET_LEFT)
            at.x = t->m_rect.right, at.y = t->m_rect.bottom;
        else if (move == CARET_LINE_UP)
            at.x = p0.x, at.y = t->m_rect.bottom;
        else if (move == CARET_BLOCK_UP)
            at.x = t->m_rect.left, at.y = t->m_rect.top;
        m_nCaretEntry = prev;
        return t->CaretFromPoint(out, at, dc);
    }
    if (r.y == -1)
    {
        e->DropCaret();
        int next = m_nCaretEntry + 1;
        if (next < n && m_entries[next]->GetType() == LOG_TYPE_SEPARATOR)
            ++next;
        if (next >= n || m_entries[next]->GetType() == LOG_TYPE_SEPARATOR)
        {
            m_nCaretEntry = -1;
            out = r;
            return out;
        }
        CLogEntry* t = m_entries[next];
        // CARET_LINE_DOWN keeps the x that the entry returned beside y = -1; the other two moves
        // enter at the top left.
        POINT at = r;
        if (move == CARET_RIGHT || move == CARET_BLOCK_DOWN)
            at.x = t->m_rect.left, at.y = t->m_rect.top;
        else if (move == CARET_LINE_DOWN)
            at.y = t->m_rect.top + 8;
        m_nCaretEntry = next;
        return t->CaretFromPoint(out, at, dc);
    }
    out = r;
    return out;
}

int CMessageLog::Find(const wchar_t* pattern, int wholeWord, int matchCase, HDC dc)
{
    int n = m_entries.GetCount();
    ClearSelection();
    if (m_nFindEntry < 0)
    {
        for (int i = 0; i < n; ++i)
        {
            int y = m_entries[i]->Find(pattern, wholeWord, matchCase, dc);
            if (y >= 0)
            {
                m_nFindEntry = i;
                return y;
            }
        }
        return -1;
    }
    // The current entry comes first, as it may hold another match. k runs up to n so that it is
    // asked once more after the wrap: with 3 entries and position 1 the order is 1, 2, 0, 1. The
    // remainder needs n above zero, which holds because Clear sets the position to -1.
    for (int k = 0; k <= n; ++k)
    {
        int i = (m_nFindEntry + k) % n;
        int y = m_entries[i]->Find(pattern, wholeWord, matchCase, dc);
        if (y >= 0)
        {
            m_nFindEntry = i;
            return y;
        }
    }
    return -1;
}

void CMessageLog::ResetFind()
{
    m_nFindEntry = -1;
    for (int i = 0; i < m_entries.GetCount(); ++i)
        m_entries[i]->ResetFind();
}

void CMessageLog::AppendText(wchar_t*& text)
{
    for (int i = 0; i < m_entries.GetCount(); ++i)
    {
        if (i > 0)
            AppendLogText(text, L"\r\n\r\n");
        m_entries[i]->AppendText(text);
    }
}
