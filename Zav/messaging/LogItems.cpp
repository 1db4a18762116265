#include "LogItems.h"
#include <shellapi.h>
#include <wctype.h>
#include <string.h>
#include <wchar.h>
#include "HIDPI.h"
#include "MessageWindowSettings.h"
#include "SmileyWidget.h"
#include "SkinBackground.h"

void ZeroLineBreakWidths(const wchar_t* text, int count, int* widths)
{
    int taken = 0;
    for (int k = 0; k < count; ++k)
    {
        if (text[k] == L'\r' || text[k] == L'\n')
            taken += widths[k + 1] - (widths[k] + taken);
        widths[k + 1] -= taken;
    }
}

namespace
{
CMessageWindowSettings* g_pLogSettings = nullptr;
LogShellExecute g_pShellExecute = nullptr;

// The string last appended to: its length and capacity, so the next append to the same
// block needs neither a scan nor a copy.
struct
{
    const wchar_t* text;
    size_t length;
    size_t capacity;
} g_lastText = {nullptr, 0, 0};

const int kMaxStackWidths = 256;

// Draws a part of a run: CR and LF break no line and take no room, as in the layout.
void DrawSpan(HDC dc, const RECT& r, const wchar_t* t, int n)
{
    int k = 0;
    while (k < n && t[k] != L'\r' && t[k] != L'\n')
        ++k;
    RECT box = r;
    if (k == n)
    {
        DrawTextW(dc, t, n, &box, DT_NOPREFIX | DT_NOCLIP);
        return;
    }
    int stack[kMaxStackWidths];
    int* w = n + 1 <= kMaxStackWidths ? stack : new int[n + 1];
    w[0] = 0;
    int fit = 0;
    SIZE size;
    GetTextExtentExPointW(dc, t, n, 0, &fit, w + 1, &size);
    ZeroLineBreakWidths(t, n, w);
    for (int start = 0; start < n;)
    {
        int end = start;
        while (end < n && t[end] != L'\r' && t[end] != L'\n')
            ++end;
        if (end > start)
        {
            box.left = r.left + w[start];
            DrawTextW(dc, t + start, end - start, &box, DT_NOPREFIX | DT_NOCLIP);
        }
        start = end + 1;
    }
    if (w != stack)
        delete[] w;
}

// Widths of the first k characters of text[0..count), k = 0..count; a heap block only for
// long runs.
class CWidths
{
public:
    CWidths(HDC dc, const wchar_t* text, int count, SIZE* size = nullptr)
        : m_p(count + 1 <= kMaxStackWidths ? m_stack : new int[count + 1])
    {
        m_p[0] = 0;
        SIZE s = {0, 0};
        if (count > 0)
        {
            int fit = 0;
            GetTextExtentExPointW(dc, text, count, 0, &fit, m_p + 1, &s);
            ZeroLineBreakWidths(text, count, m_p);
        }
        else
        {
            GetTextExtentPoint32W(dc, L" ", 1, &s);
            s.cx = 0;
        }
        if (size)
            *size = s;
    }
    ~CWidths()
    {
        if (m_p != m_stack)
            delete[] m_p;
    }
    int operator[](int k) const { return m_p[k]; }
    int* Data() { return m_p; }

private:
    CWidths(const CWidths&) = delete;
    CWidths& operator=(const CWidths&) = delete;
    int m_stack[kMaxStackWidths];
    int* m_p;
};

bool IsWordEdge(wchar_t c)
{
    return IsLogWordEdge(c);
}

void OrderPoints(const POINT& a, const POINT& b, POINT& upper, POINT& lower)
{
    if (b.y < a.y)
    {
        upper = b;
        lower = a;
    }
    else
    {
        upper = a;
        lower = b;
    }
}
}

// Upper case of every character, made once: the C library's towupper knows only Latin in
// the "C" locale, and a call per compared character would slow a search over a long log.
const wchar_t* UpperCaseTable()
{
    static const wchar_t* const table = [] {
        wchar_t* t = new wchar_t[65536];
        for (int i = 0; i < 65536; ++i)
            t[i] = static_cast<wchar_t>(i);
        // Surrogates are not characters of their own.
        CharUpperBuffW(t + 1, 0xD800 - 1);
        CharUpperBuffW(t + 0xE000, 0x10000 - 0xE000);
        return t;
    }();
    return table;
}

// ---- Shared settings ----

CMessageWindowSettings* GetLogSettings()
{
    return g_pLogSettings;
}

void ShareLogSettings(CMessageWindowSettings* settings)
{
    if (!g_pLogSettings)
        g_pLogSettings = settings;
}

void ForgetLogSettings(CMessageWindowSettings* settings)
{
    if (g_pLogSettings == settings)
        g_pLogSettings = nullptr;
}

int LogScaleX(int value)
{
    return value < 0 ? -HIDPI_ScaleX(-value) : HIDPI_ScaleX(value);
}

int LogScaleY(int value)
{
    return value < 0 ? -HIDPI_ScaleY(-value) : HIDPI_ScaleY(value);
}

int LogTextHeight()
{
    CMessageWindowSettings* s = GetLogSettings();
    return LogScaleY(s ? s->m_textFont.lfHeight : 14);
}

// ---- Collected text ----

wchar_t* NewLogText()
{
    wchar_t* text = new wchar_t[1];
    text[0] = 0;
    return text;
}

void AppendLogText(wchar_t*& text, const wchar_t* add, int count)
{
    size_t n = count < 0 ? wcslen(add) : static_cast<size_t>(count);
    if (!text)
        text = NewLogText();
    if (n == 0)
        return;
    size_t length, capacity;
    // A block freed and allocated again at the same place starts empty: trust the record
    // only while the block still ends where it said.
    if (text == g_lastText.text && g_lastText.length < g_lastText.capacity && text[g_lastText.length] == 0 &&
        (g_lastText.length == 0 || text[0] != 0))
    {
        length = g_lastText.length;
        capacity = g_lastText.capacity;
    }
    else
    {
        length = wcslen(text);
        capacity = length + 1;
    }
    if (length + n + 1 > capacity)
    {
        size_t grown = capacity * 2;
        if (grown < length + n + 1)
            grown = length + n + 1;
        wchar_t* block = new wchar_t[grown];
        wmemcpy(block, text, length);
        delete[] text;
        text = block;
        capacity = grown;
    }
    wmemcpy(text + length, add, n);
    text[length + n] = 0;
    g_lastText.text = text;
    g_lastText.length = length + n;
    g_lastText.capacity = capacity;
}

void FreeLogText(wchar_t*& text)
{
    if (text == g_lastText.text)
        g_lastText.text = nullptr;
    delete[] text;
    text = nullptr;
}

// ---- Links ----

LogShellExecute SetLogShellExecute(LogShellExecute call)
{
    LogShellExecute previous = g_pShellExecute;
    g_pShellExecute = call;
    return previous;
}

bool OpenLogLink(const wchar_t* link, int length)
{
    if (length <= 0)
        return false;
    wchar_t* file = NewLogText();
    if (link[0] == L'w')
        AppendLogText(file, L"http://");
    AppendLogText(file, link, length);
    SHELLEXECUTEINFOW info;
    memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpFile = file;
    info.nShow = SW_SHOWNORMAL;
    info.hInstApp = GetModuleHandleW(nullptr);
    LogShellExecute call = g_pShellExecute ? g_pShellExecute : ShellExecuteExW;
    BOOL started = call(&info);
    // The handle was asked for by the mask; nobody waits on it.
    if (info.hProcess)
        CloseHandle(info.hProcess);
    FreeLogText(file);
    return started != FALSE;
}

// ---- Search ----

bool IsLogWordEdge(wchar_t c)
{
    return iswspace(c) || iswpunct(c);
}

const wchar_t* FindTextIn(const wchar_t* text, int length, const wchar_t* pattern, int patternLength, int wholeWord,
                          int matchCase)
{
    if (patternLength <= 0)
        return nullptr;
    for (int pos = 0; pos + patternLength <= length; ++pos)
    {
        int k = 0;
        if (matchCase)
            while (k < patternLength && text[pos + k] == pattern[k])
                ++k;
        else
        {
            const wchar_t* upper = UpperCaseTable();
            while (k < patternLength && upper[text[pos + k]] == upper[pattern[k]])
                ++k;
        }
        if (k < patternLength)
            continue;
        if (!wholeWord)
            return text + pos;
        bool startOk = pos == 0 || IsWordEdge(text[pos - 1]);
        bool endOk = pos + patternLength == length || IsWordEdge(text[pos + patternLength]);
        if (startOk && endOk)
            return text + pos;
    }
    return nullptr;
}

const wchar_t* FindText(const wchar_t* text, const wchar_t* pattern, int wholeWord, int matchCase)
{
    return FindTextIn(text, static_cast<int>(wcslen(text)), pattern, static_cast<int>(wcslen(pattern)), wholeWord,
                      matchCase);
}

// ---- CInlineItem ----

void CInlineItem::SetBottom(int bottom)
{
    int height = m_rect.bottom - m_rect.top;
    m_rect.bottom = bottom;
    m_rect.top = bottom - height;
}

void CInlineItem::SetLeft(int left)
{
    int width = m_rect.right - m_rect.left;
    m_rect.left = left;
    m_rect.right = left + width;
}

// ---- CTextRun ----

CTextRun::CTextRun(const wchar_t* text, int start, int count, const RECT& rect)
    : m_pText(text), m_nStart(start), m_nCount(count), m_nSelFirst(-1), m_nSelLast(-1), m_nSelLeft(-1),
      m_nSelRight(-1), m_nCaret(-2)
{
    m_rect = rect;
}

int CTextRun::LastStop() const
{
    const wchar_t* t = m_pText + m_nStart;
    if (m_nCount >= 2 && t[m_nCount - 1] == L'\n' && t[m_nCount - 2] == L'\r')
        return m_nCount - 3;
    return m_nCount - 1;
}

void CTextRun::DrawParts(HDC dc, int yOffset, COLORREF normal, bool underline)
{
    RECT r = m_rect;
    OffsetRect(&r, 0, -yOffset);
    const wchar_t* t = m_pText + m_nStart;
    COLORREF oldColor = SetTextColor(dc, normal);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    int penWidth = LogScaleY(1);
    auto line = [&](int x1, int x2, COLORREF colour) {
        if (!underline || x2 <= x1)
            return;
        HPEN pen = CreatePen(PS_SOLID, penWidth, colour);
        HGDIOBJ old = SelectObject(dc, pen);
        int y = r.bottom - penWidth;
        MoveToEx(dc, x1, y, nullptr);
        LineTo(dc, x2, y);
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    if (!HasSelection())
    {
        DrawSpan(dc, r, t, m_nCount);
        line(r.left, r.right, normal);
    }
    else
    {
        int first = m_nSelFirst - m_nStart, last = m_nSelLast - m_nStart;
        if (first > 0)
        {
            RECT before = {r.left, r.top, m_nSelLeft, r.bottom};
            DrawSpan(dc, before, t, first);
            line(r.left, m_nSelLeft, normal);
        }
        RECT sel = {m_nSelLeft, r.top, m_nSelRight, r.bottom};
        SetBkMode(dc, OPAQUE);
        COLORREF oldBk = SetBkColor(dc, GetSkinColor(16));
        SetTextColor(dc, GetSkinColor(17));
        // The highlight covers the part even where the glyphs leave gaps.
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &sel, nullptr, 0, nullptr);
        DrawSpan(dc, sel, t + first, last - first + 1);
        line(m_nSelLeft, m_nSelRight, GetSkinColor(17));
        SetBkColor(dc, oldBk);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, normal);
        if (last + 1 < m_nCount)
        {
            RECT after = {m_nSelRight, r.top, r.right, r.bottom};
            DrawSpan(dc, after, t + last + 1, m_nCount - last - 1);
            line(m_nSelRight, r.right, normal);
        }
    }
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColor);
}

void CTextRun::Draw(HDC dc, int yOffset)
{
    DrawParts(dc, yOffset, ::GetTextColor(dc), false);
}

void CTextRun::ClearSelection()
{
    m_nSelFirst = m_nSelLast = m_nSelLeft = m_nSelRight = -1;
}

void CTextRun::SetSelectionIndices(int first, int last, HDC dc)
{
    if (first > last || first < 0 || last >= m_nCount)
    {
        ClearSelection();
        return;
    }
    CWidths w(dc, m_pText + m_nStart, m_nCount);
    m_nSelFirst = m_nStart + first;
    m_nSelLast = m_nStart + last;
    m_nSelLeft = m_rect.left + w[first];
    m_nSelRight = m_rect.left + w[last + 1];
}

void CTextRun::SetSelection(const POINT& a, const POINT& b, HDC dc)
{
    ClearSelection();
    POINT u, l;
    OrderPoints(a, b, u, l);
    if (l.y < m_rect.top || u.y >= m_rect.bottom || m_nCount <= 0)
        return;
    bool uAbove = u.y < m_rect.top, lBelow = l.y >= m_rect.bottom;
    if (uAbove && lBelow)
    {
        SetSelectionIndices(0, m_nCount - 1, dc);
        return;
    }
    CWidths w(dc, m_pText + m_nStart, m_nCount);
    auto middle = [&](int i) { return m_rect.left + (w[i] + w[i + 1]) / 2; };
    int first = -1, last = -2;
    if (uAbove)
    {
        if (l.x <= m_rect.left)
            return;
        if (l.x >= m_rect.right)
            first = 0, last = m_nCount - 1;
        else if (m_nCount == 1)
            return;
        else
        {
            first = 0;
            for (int i = 0; i < m_nCount && middle(i) < l.x; ++i)
                last = i;
        }
    }
    else if (!lBelow)
    {
        POINT p = u.x <= l.x ? u : l, q = u.x <= l.x ? l : u;
        if (q.x <= m_rect.left || p.x >= m_rect.right)
            return;
        if (p.x <= m_rect.left)
            first = 0;
        else
        {
            first = m_nCount;
            for (int i = 0; i < m_nCount; ++i)
                if (middle(i) > p.x)
                {
                    first = i;
                    break;
                }
        }
        if (q.x >= m_rect.right)
            last = m_nCount - 1;
        else
            for (int i = 0; i < m_nCount && middle(i) < q.x; ++i)
                last = i;
    }
    else
    {
        if (u.x >= m_rect.right)
            return;
        last = m_nCount - 1;
        if (u.x <= m_rect.left)
            first = 0;
        else
        {
            first = m_nCount;
            for (int i = 0; i < m_nCount; ++i)
                if (middle(i) > u.x)
                {
                    first = i;
                    break;
                }
        }
    }
    if (first <= last && first >= 0)
    {
        m_nSelFirst = m_nStart + first;
        m_nSelLast = m_nStart + last;
        m_nSelLeft = m_rect.left + w[first];
        m_nSelRight = m_rect.left + w[last + 1];
    }
}

void CTextRun::AppendSelectedText(wchar_t*& text)
{
    if (HasSelection())
        AppendLogText(text, m_pText + m_nSelFirst, m_nSelLast - m_nSelFirst + 1);
}

POINT& CTextRun::CaretFromPoint(POINT& out, const POINT& p, HDC dc)
{
    int x = p.y >= m_rect.bottom ? m_rect.right : p.x;
    CWidths w(dc, m_pText + m_nStart, m_nCount);
    m_nCaret = -1;
    for (int stop = LastStop(); stop >= 0; --stop)
        if (m_rect.left + (w[stop] + w[stop + 1]) / 2 < x)
        {
            m_nCaret = stop;
            break;
        }
    out.x = m_rect.left + w[m_nCaret + 1];
    out.y = m_rect.top;
    return out;
}

POINT& CTextRun::MoveCaret(POINT& out, int move, HDC dc)
{
    if (m_nCaret == -2)
    {
        out.x = out.y = -1;
        return out;
    }
    if (move == CARET_RIGHT)
    {
        if (m_nCaret >= LastStop())
        {
            m_nCaret = -2;
            out.x = m_rect.right;
            out.y = -1;
            return out;
        }
        ++m_nCaret;
    }
    else if (move == CARET_LEFT)
    {
        if (m_nCaret <= -1)
        {
            m_nCaret = -2;
            out.x = -1;
            out.y = m_rect.top;
            return out;
        }
        --m_nCaret;
    }
    CWidths w(dc, m_pText + m_nStart, m_nCount);
    out.x = m_rect.left + w[m_nCaret + 1];
    out.y = m_rect.top;
    return out;
}

int CTextRun::SelectRange(int first, int last, HDC dc)
{
    if (first >= m_nStart + m_nCount || last < m_nStart)
        return 0;
    int f = first < m_nStart ? 0 : first - m_nStart;
    int l = last >= m_nStart + m_nCount ? m_nCount - 1 : last - m_nStart;
    SetSelectionIndices(f, l, dc);
    return 1;
}

// ---- CLinkItem ----

CLinkItem::CLinkItem(const wchar_t* text, int start, int count, const RECT& rect, int linkStart, int linkLength)
    : CTextRun(text, start, count, rect), m_nLinkStart(linkStart), m_nLinkLength(linkLength)
{
}

void CLinkItem::Draw(HDC dc, int yOffset)
{
    DrawParts(dc, yOffset, GetSkinColor(18), true);
}

int CLinkItem::Open(const POINT& p)
{
    if (p.x < m_rect.left || p.x > m_rect.right)
        return 0;
    OpenLogLink(m_pText + m_nLinkStart, m_nLinkLength);
    return 1;
}

// ---- CSmileyItem ----

CSmileyItem::CSmileyItem(const RECT& rect, const wchar_t* text, int start, int count, CSmileyWidget* window)
    : m_pText(text), m_nStart(start), m_nCount(count), m_pWindow(window), m_bSelected(0), m_nCaret(-1)
{
    m_rect = rect;
    MoveWindowTo(0);
}

void CSmileyItem::MoveWindowTo(int yOffset)
{
    if (m_pWindow && static_cast<HWND>(*m_pWindow))
        SetWindowPos(*m_pWindow, nullptr, m_rect.left + 1, m_rect.top - yOffset + 1, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSmileyItem::Draw(HDC dc, int yOffset)
{
    if (!m_bSelected)
        return;
    RECT r = {m_rect.left, m_rect.top - yOffset, m_rect.right, m_rect.bottom - yOffset + 1};
    HBRUSH brush = CreateSolidBrush(GetSkinColor(16));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void CSmileyItem::SetSelection(const POINT& a, const POINT& b, HDC)
{
    m_bSelected = 0;
    POINT u, l;
    OrderPoints(a, b, u, l);
    if (l.y < m_rect.top || u.y >= m_rect.bottom)
        return;
    int m = (m_rect.left + m_rect.right) / 2;
    bool uAbove = u.y < m_rect.top, lBelow = l.y >= m_rect.bottom;
    if (uAbove && lBelow)
        m_bSelected = 1;
    else if (uAbove)
        m_bSelected = l.x >= m;
    else if (!lBelow)
        m_bSelected = (u.x < l.x ? u.x : l.x) <= m && m <= (u.x < l.x ? l.x : u.x);
    else
        m_bSelected = u.x <= m;
}

void CSmileyItem::AppendSelectedText(wchar_t*& text)
{
    if (m_bSelected)
        AppendLogText(text, m_pText + m_nStart, m_nCount);
}

POINT& CSmileyItem::CaretFromPoint(POINT& out, const POINT& p, HDC)
{
    bool after = p.y >= m_rect.bottom || p.x > (m_rect.left + m_rect.right) / 2;
    m_nCaret = after ? 1 : 0;
    out.x = after ? m_rect.right : m_rect.left;
    out.y = m_rect.bottom - LogTextHeight();
    return out;
}

POINT& CSmileyItem::MoveCaret(POINT& out, int move, HDC)
{
    if (m_nCaret < 0)
    {
        out.x = out.y = -1;
        return out;
    }
    if (move == CARET_RIGHT)
    {
        if (m_nCaret == 1)
        {
            m_nCaret = -1;
            out.x = m_rect.right;
            out.y = -1;
            return out;
        }
        m_nCaret = 1;
    }
    else if (move == CARET_LEFT)
    {
        if (m_nCaret == 0)
        {
            m_nCaret = -1;
            out.x = -1;
            out.y = m_rect.top;
            return out;
        }
        m_nCaret = 0;
    }
    out.x = m_nCaret ? m_rect.right : m_rect.left;
    out.y = m_rect.bottom - LogTextHeight();
    return out;
}

int CSmileyItem::SelectRange(int first, int last, HDC)
{
    m_bSelected = first <= m_nStart && m_nStart + m_nCount - 1 <= last;
    return m_bSelected;
}

// ---- CLogLine ----

CLogLine::CLogLine(const RECT& rect, CLogEntry* owner) : m_pOwner(owner), m_items(10)
{
    m_rect = rect;
}

CLogLine::~CLogLine()
{
    for (int i = 0; i < m_items.GetCount(); ++i)
        delete m_items[i];
}

int CLogLine::AlignItems()
{
    if (m_items.GetCount() == 0)
        return m_rect.bottom;
    int bottom = m_items[0]->m_rect.bottom;
    for (int i = 1; i < m_items.GetCount(); ++i)
        if (m_items[i]->m_rect.bottom > bottom)
            bottom = m_items[i]->m_rect.bottom;
    for (int i = 0; i < m_items.GetCount(); ++i)
        m_items[i]->SetBottom(bottom);
    m_rect.bottom = bottom;
    return bottom;
}

void CLogLine::SetBottom(int bottom)
{
    if (m_items.GetCount() == 0)
        return;
    int delta = bottom - m_rect.bottom;
    for (int i = 0; i < m_items.GetCount(); ++i)
        m_items[i]->SetBottom(m_items[i]->m_rect.bottom + delta);
    m_rect.top += delta;
    m_rect.bottom = bottom;
}

int CLogLine::SelectRange(int first, int last, HDC dc)
{
    int any = 0;
    for (int i = 0; i < m_items.GetCount(); ++i)
        any |= m_items[i]->SelectRange(first, last, dc);
    return any;
}

void CLogLine::MoveSmileyWindows(int yOffset)
{
    for (int i = 0; i < m_items.GetCount(); ++i)
        if (m_items[i]->GetType() == LOG_TYPE_SMILEY)
            static_cast<CSmileyItem*>(m_items[i])->MoveWindowTo(yOffset);
}

void CLogLine::Draw(HDC dc, int yOffset)
{
    for (int i = 0; i < m_items.GetCount(); ++i)
        m_items[i]->Draw(dc, yOffset);
}

void CLogLine::SetSelection(const POINT& a, const POINT& b, HDC dc)
{
    POINT pa = a, pb = b;
    if (pa.y >= m_rect.top && pa.y < m_rect.bottom)
        pa.y = m_rect.bottom - 1;
    if (pb.y >= m_rect.top && pb.y < m_rect.bottom)
        pb.y = m_rect.bottom - 1;
    for (int i = 0; i < m_items.GetCount(); ++i)
        m_items[i]->SetSelection(pa, pb, dc);
}

void CLogLine::ClearSelection()
{
    for (int i = 0; i < m_items.GetCount(); ++i)
        m_items[i]->ClearSelection();
}

void CLogLine::AppendSelectedText(wchar_t*& text)
{
    for (int i = 0; i < m_items.GetCount(); ++i)
        m_items[i]->AppendSelectedText(text);
}

int CLogLine::OnClick(const POINT& p)
{
    if (p.y < m_rect.top || p.y >= m_rect.bottom)
        return 0;
    for (int i = 0; i < m_items.GetCount(); ++i)
        if (m_items[i]->GetType() == LOG_TYPE_LINK && m_items[i]->OnClick(p))
            return 1;
    return 0;
}

POINT& CLogLine::CaretFromPoint(POINT& out, const POINT& p, HDC dc)
{
    int n = m_items.GetCount();
    if (n == 0)
    {
        out.x = out.y = -1;
        return out;
    }
    int chosen = 0;
    if (p.y >= m_rect.bottom)
        chosen = n - 1;
    else
        for (int i = n - 1; i >= 0; --i)
            if (m_items[i]->m_rect.left <= p.x)
            {
                chosen = i;
                break;
            }
    return m_items[chosen]->CaretFromPoint(out, p, dc);
}

void CLogLine::DropCaret()
{
    for (int i = 0; i < m_items.GetCount(); ++i)
        m_items[i]->DropCaret();
}

POINT& CLogLine::MoveCaret(POINT& out, int move, HDC dc)
{
    int n = m_items.GetCount(), holder = -1;
    POINT p0 = {-1, -1};
    for (int i = 0; i < n && holder < 0; ++i)
    {
        m_items[i]->MoveCaret(p0, CARET_REPORT, dc);
        if (p0.x != -1 || p0.y != -1)
            holder = i;
    }
    if (holder < 0)
    {
        out.x = out.y = -1;
        return out;
    }
    switch (move)
    {
    case CARET_RIGHT:
    {
        POINT r;
        m_items[holder]->MoveCaret(r, CARET_RIGHT, dc);
        // Across a boundary between two items in one step.
        for (int i = holder; r.y == -1; )
        {
            if (++i >= n)
            {
                out.x = r.x;
                out.y = -1;
                return out;
            }
            POINT at = {m_items[i]->m_rect.left, m_items[i]->m_rect.top};
            m_items[i]->CaretFromPoint(r, at, dc);
            m_items[i]->MoveCaret(r, CARET_RIGHT, dc);
        }
        out = r;
        return out;
    }
    case CARET_LEFT:
    {
        POINT r;
        m_items[holder]->MoveCaret(r, CARET_LEFT, dc);
        for (int i = holder; r.x == -1; )
        {
            if (--i < 0)
            {
                out.x = -1;
                out.y = r.y;
                return out;
            }
            POINT at = {m_items[i]->m_rect.right, m_items[i]->m_rect.bottom};
            m_items[i]->CaretFromPoint(r, at, dc);
            m_items[i]->MoveCaret(r, CARET_LEFT, dc);
        }
        out = r;
        return out;
    }
    case CARET_LINE_START:
    {
        DropCaret();
        POINT at = {m_items[0]->m_rect.left, m_items[0]->m_rect.top};
        return m_items[0]->CaretFromPoint(out, at, dc);
    }
    case CARET_LINE_END:
    {
        DropCaret();
        POINT at = {m_items[n - 1]->m_rect.right, m_items[n - 1]->m_rect.bottom};
        return m_items[n - 1]->CaretFromPoint(out, at, dc);
    }
    default:
        out = p0;
        return out;
    }
}
