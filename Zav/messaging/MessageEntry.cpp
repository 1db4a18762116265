/*
 * Joins the header and the body of one chat message into a single log entry and passes each
 * operation on to one or both of them. Layout places the header first, because the body starts
 * from the header's result. Search and caret also go from header to body, and the entry carries
 * them across the border. A caret position of (-1, y) means that the caret left through the top,
 * (x, -1) through the bottom, and (-1, -1) that there is none.
 */
#include "MessageEntry.h"
#include "MessageLogView.h"
#include "MessageWindowSettings.h"

CMessageWindowSettings& LogSettingsOrDefault();

CMessageEntry::CMessageEntry(int number, int icon, const CZavString& name, const CZavString& time,
                             const CZavString& text, int outgoing, CMessageLogView* owner, int noSmilies)
    : m_pOwner(owner), m_nNumber(number), m_pHeader(nullptr), m_pBody(nullptr)
{
    // The body's constructor is given the header, so the header has to be built first.
    m_pHeader = new CMessageHeader(icon, name, time, outgoing, owner, this);
    m_pBody = new CMessageBody(text, m_pHeader, owner, noSmilies);
}

CMessageEntry::~CMessageEntry()
{
    delete m_pHeader;
    delete m_pBody;
}

void CMessageEntry::Layout(RECT& rc)
{
    m_rect = rc;
    RECT h = rc;
    m_pHeader->Layout(h);
    // The body gets the entry's full width, not the header's right edge, which a one-line header
    // pulls in. It starts with zero height at the header's bottom.
    RECT b = {h.left, h.bottom, m_rect.right, h.bottom};
    m_pBody->Layout(b);
    // A short body beside the header can end above the header's bottom, for example at 14 against
    // 16, so the larger value closes the entry.
    m_rect.bottom = b.bottom > h.bottom ? b.bottom : h.bottom;
    rc = m_rect;
}

void CMessageEntry::Draw(HDC dc, int yOffset)
{
    m_pHeader->Draw(dc, yOffset);
    m_pBody->Draw(dc, yOffset);
}

void CMessageEntry::SetSelection(const POINT& a, const POINT& b, HDC dc)
{
    m_pHeader->SetSelection(a, b, dc);
    m_pBody->SetSelection(a, b, dc);
}

void CMessageEntry::ClearSelection()
{
    m_pHeader->ClearSelection();
    m_pBody->ClearSelection();
}

void CMessageEntry::AppendSelectedText(wchar_t*& text)
{
    m_pHeader->AppendSelectedText(text);
    m_pBody->AppendSelectedText(text);
}

int CMessageEntry::OnClick(const POINT& p)
{
    return m_pBody->OnClick(p);
}

void CMessageEntry::DropCaret()
{
    m_pHeader->DropCaret();
    m_pBody->DropCaret();
}

void CMessageEntry::ResetFind()
{
    m_pHeader->ResetFind();
    m_pBody->ResetFind();
}

void CMessageEntry::AppendText(wchar_t*& text)
{
    m_pHeader->AppendText(text);
    m_pBody->AppendText(text);
}

int CMessageEntry::Find(const wchar_t* pattern, int wholeWord, int matchCase, HDC dc)
{
    // A match held by the body means the header was already searched to its end, so the search
    // resumes in the body rather than in the header.
    if (m_pBody->HasFindMatch())
        return m_pBody->Find(pattern, wholeWord, matchCase, dc);
    int y = m_pHeader->Find(pattern, wholeWord, matchCase, dc);
    if (y >= 0)
        return y;
    return m_pBody->Find(pattern, wholeWord, matchCase, dc);
}

POINT& CMessageEntry::CaretFromPoint(POINT& out, const POINT& p, HDC dc)
{
    CMessageWindowSettings& s = LogSettingsOrDefault();
    // Both parts let go of the caret first, so that two carets can't exist in one entry.
    DropCaret();
    bool toBody;
    if (p.y >= m_pHeader->m_rect.bottom)
        toBody = true;
    else if (!s.m_bMsgFromNewLine)
        toBody = p.y >= m_pBody->m_rect.top && p.x >= m_pHeader->GetContentRight() + LogScaleX(5);
    else
        toBody = p.y >= m_pBody->m_rect.top;
    if (!s.m_bShowNames && !s.m_bShowTime)
        toBody = true;
    // A body without lines has nowhere to put a caret, so the header is tried instead.
    if (toBody && m_pBody->m_lines.GetCount() == 0)
        toBody = false;
    if (toBody)
        return m_pBody->CaretFromPoint(out, p, dc);
    m_pHeader->CaretFromPoint(out, p, dc);
    if (out.x == -1 && out.y == -1)
        m_pBody->CaretFromPoint(out, p, dc);
    return out;
}

POINT& CMessageEntry::MoveCaret(POINT& out, int move, HDC dc)
{
    CMessageWindowSettings& s = LogSettingsOrDefault();
    CMessageBody* body = m_pBody;
    CMessageHeader* header = m_pHeader;
    if (header->HoldsCaret())
    {
        POINT r;
        header->MoveCaret(r, move, dc);
        // The caret stayed in the header or left it through the top; either way the body isn't
        // involved.
        if (r.y != -1 || move == CARET_REPORT)
        {
            out = r;
            return out;
        }
        // A block move down leaves the whole entry instead of stopping in the body; so does any
        // downward exit when the body has no lines.
        if (move == CARET_BLOCK_DOWN || body->m_lines.GetCount() == 0)
        {
            out = r;
            return out;
        }
        int fTop, fBottom;
        body->GetFirstLineSpan(fTop, fBottom);
        bool shared = body->IsFirstLineBesideHeader();
        POINT at = {body->m_rect.left, fTop};
        if (move == CARET_RIGHT)
            at.x = shared ? r.x : body->m_rect.left;
        else if (move == CARET_LINE_DOWN)
            at.x = r.x;
        else if (move == CARET_LINE_END)
            at.x = body->m_rect.right;
        else
            at.x = r.x;
        return body->CaretFromPoint(out, at, dc);
    }
    if (!body->HoldsCaret())
    {
        out.x = out.y = -1;
        return out;
    }
    POINT p0;
    body->MoveCaret(p0, CARET_REPORT, dc);
    POINT r;
    body->MoveCaret(r, move, dc);
    // Only an exit through the top can lead into the header. Moves inside the body and exits
    // through the bottom are returned as they are.
    if (!(r.x == -1 && r.y != -1))
    {
        out = r;
        return out;
    }
    if ((!s.m_bShowNames && !s.m_bShowTime) || !header->HasPieces())
    {
        if (move == CARET_BLOCK_UP && body->m_lines.GetCount() > 0)
        {
            POINT start = {body->m_lines[0]->m_rect.left, body->m_lines[0]->m_rect.top};
            POINT test;
            body->CaretFromPoint(test, start, dc);
            if (test.x != p0.x || test.y != p0.y)
            {
                out = test;
                return out;
            }
            body->DropCaret();
        }
        out = r;
        return out;
    }
    int hT, hB, fTop, fBottom;
    header->GetLastLineSpan(hT, hB);
    body->GetFirstLineSpan(fTop, fBottom);
    bool shared = !s.m_bMsgFromNewLine && body->IsFirstLineBesideHeader();
    POINT at = {p0.x, r.y};
    if (p0.y < (hB > fBottom ? hB : fBottom))
    {
        switch (move)
        {
        case CARET_LEFT:
            at.x = shared ? p0.x : header->m_rect.right;
            at.y = hT;
            break;
        case CARET_LINE_UP:
            if (shared)
            {
                int top = hT < fTop ? hT : fTop;
                // One pixel above the shared line lies the previous header line, if there is one.
                // With the header's top at 100, a line top of 101 gives 100, less than 108, so the
                // caret leaves the entry; a line top of 117 gives 116 and stays in the header.
                at.y = top - 1;
                if (at.y < header->m_rect.top + 8)
                {
                    out.x = -1;
                    out.y = p0.y;
                    return out;
                }
            }
            else
                at.y = hT;
            break;
        case CARET_LINE_START:
            at.x = header->m_rect.left;
            at.y = hT;
            break;
        case CARET_BLOCK_UP:
            at.x = m_rect.left;
            at.y = m_rect.top;
            break;
        default:
            break;
        }
    }
    else if (move == CARET_LINE_UP)
        at.y = hB - 1;
    else if (move == CARET_BLOCK_UP)
    {
        at.x = header->m_rect.left;
        at.y = header->m_rect.top;
    }
    return header->CaretFromPoint(out, at, dc);
}
