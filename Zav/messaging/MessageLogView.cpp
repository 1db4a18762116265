/*
 * Shows one message log in a scrolling window and turns stylus, keyboard and menu input into calls
 * on the log. The press, anchor and end points are kept in document coordinates, that is client y
 * plus scroll position, so they still fit the text after a scroll. New entries are first laid out
 * by the log, then the scroll range is renewed, and each scroll takes the smiley windows and the
 * caret along. Copying and quoting read the log's selected text, while searching continues from
 * the find position the log keeps.
 */
#include "MessageLogView.h"
#include <wchar.h>
#include "MessageEntry.h"
#include "MessageLog.h"
#include "MessageWindowSettings.h"
#include "GlobalSettings.h"
#include "PopupMenu.h"
#include "ProgramFolders.h"
#include "ProgramTexts.h"
#include "SkinBackground.h"

namespace
{
LogMenuShow g_pMenuShow = nullptr;

// The shell's tap-and-hold request: size, window, point, flags (20 bytes).
struct GestureRequest
{
    DWORD size;
    HWND window;
    POINT point;
    DWORD flags;
};
// Four bytes each for size, window and flags and eight for the point. With 8-byte window handles
// the build stops here.
static_assert(sizeof(GestureRequest) == 20, "the shell reads 20 bytes");
typedef DWORD(WINAPI* RecognizeGesture)(GestureRequest*);
const DWORD kContextMenuGesture = 1000;

// The shell binds the gesture call by its number.
RecognizeGesture GestureCall()
{
    // The lookup runs once and a failure is remembered too: call stays null, and OnLButtonDown
    // then takes each press as the start of a tap or drag. The library is not released, so the
    // pointer stays valid.
    static RecognizeGesture call = nullptr;
    static bool looked = false;
    if (!looked)
    {
        looked = true;
        if (HMODULE shell = LoadLibraryW(L"aygshell.dll"))
            call = reinterpret_cast<RecognizeGesture>(
                reinterpret_cast<void*>(GetProcAddress(shell, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(40)))));
    }
    return call;
}

int Abs(int v)
{
    return v < 0 ? -v : v;
}
}

// Returns the former function so that a caller can put it back; null selects ShowPopupMenu.
LogMenuShow SetLogMenuShow(LogMenuShow show)
{
    LogMenuShow previous = g_pMenuShow;
    g_pMenuShow = show;
    return previous;
}

CMessageLogView::CMessageLogView(CMessageWindowSettings* settings, MMessageLogViewObserver* observer)
    : UI::CZavWMUI_ScrollWnd(10), m_pLog(nullptr), m_nDragState(DRAG_IDLE), m_press{0, 0}, m_anchor{0, 0},
      m_end{0, 0}, m_nLastDragY(0), m_nAutoScroll(0), m_pSettings(settings), m_pObserver(observer)
{
}

CMessageLogView* CMessageLogView::Create(HWND parent, const RECT& rect, CMessageWindowSettings* settings,
                                         MMessageLogViewObserver* observer, int noSmilies)
{
    CMessageLogView* view = new CMessageLogView(settings, observer);
    // The log is made before the window, because messages sent during creation can reach handlers
    // that use it.
    view->m_pLog = new CMessageLog(view, settings, noSmilies);
    if (!view->UI::CZavWMUI_ScrollWnd::Create(GetModuleHandleW(nullptr), parent, WS_VISIBLE, rect))
    {
        delete view;
        return nullptr;
    }
    view->Relayout();
    return view;
}

CMessageLogView::~CMessageLogView()
{
    StopAutoScroll();
    delete m_pLog;
    m_pLog = nullptr;
}

int CMessageLogView::TextHeight() const
{
    CMessageWindowSettings* s = GetLogSettings() ? GetLogSettings() : m_pSettings;
    return LogScaleY(s ? s->m_textFont.lfHeight : 14);
}

// ---- Layout and scrolling ----

void CMessageLogView::Relayout()
{
    if (!m_hWnd)
        return;
    RECT c;
    GetClientRect(m_hWnd, &c);
    // The log starts with no height, 3 in from the sides and 1 from the top. Layout moves
    // rc.bottom to the end of the last entry, and the scroll range adds 10 below that.
    RECT rc = {c.left + LogScaleX(3), c.top + LogScaleY(1), c.right - LogScaleX(3), c.top + LogScaleY(1)};
    m_pLog->Layout(rc);
    SetScrollInfo(c.top, rc.bottom + LogScaleY(10), c.bottom - c.top);
    OnScroll();
    Redraw();
    SetScrollTic(TextHeight());
}

// The log has already placed the new entries, so just the range is renewed. The 11 is Relayout's
// margin of 1 above and 10 below, and the position passed is the end of the last entry, to bring
// the new text into view.
void CMessageLogView::UpdateScrollForNewEntries()
{
    RECT c;
    GetClientRect(m_hWnd, &c);
    int h = m_pLog->m_rect.bottom - m_pLog->m_rect.top;
    SetScrollInfo(c.top, c.top + h + LogScaleY(11), c.bottom - c.top, c.top + h + LogScaleY(1));
    OnScroll();
    Redraw();
}

void CMessageLogView::OnWindowPosChanged(WINDOWPOS*)
{
    if (!m_hWnd || !m_pLog)
        return;
    RECT c;
    GetClientRect(m_hWnd, &c);
    // Log width plus both margins gives the client width of the last layout, at scale 1 for
    // example 234 + 2 * 3 = 240. Another width can change the line breaks, so the entries are laid
    // out again.
    int width = m_pLog->m_rect.right - m_pLog->m_rect.left + 2 * LogScaleX(3);
    if (width != c.right - c.left)
    {
        Relayout();
        return;
    }
    int page = GetScrollPage();
    if (page != c.bottom - c.top)
    {
        int h = m_pLog->m_rect.bottom - m_pLog->m_rect.top;
        // With the same width the entries stay put. The old bottom edge of the page is passed as
        // the position: scroll position 100 and page 200 give 300.
        int position = GetScrollPos() + page;
        SetScrollInfo(0, LogScaleY(11) + h, c.bottom - c.top, position);
        OnScroll();
    }
}

// The position is read back after setting it, so the smiley windows and the caret follow the value
// in force. There is no redraw here; the callers do that after their other changes.
void CMessageLogView::ScrollTo(int position)
{
    SetScrollPos(position);
    m_pLog->OnScroll(GetScrollPos());
    UpdateCaretPos();
}

void CMessageLogView::OnScroll()
{
    if (!m_pLog)
        return;
    m_pLog->OnScroll(GetScrollPos());
    UpdateCaretPos();
}

void CMessageLogView::AddEntry(const CLogEntryInfo& info)
{
    m_pLog->AddEntry(info);
    UpdateScrollForNewEntries();
}

void CMessageLogView::AddEntries(const CZavArray<CLogEntryInfo>& infos)
{
    for (int i = 0; i < infos.GetCount(); ++i)
        m_pLog->AddEntry(infos[i]);
    UpdateScrollForNewEntries();
}

void CMessageLogView::SetMessageIcon(int number, int icon)
{
    m_pLog->SetMessageIcon(number, icon);
    Redraw();
}

void CMessageLogView::Clear()
{
    m_pLog->Clear();
    Relayout();
}

// ---- Painting ----

void CMessageLogView::Paint(HDC dc)
{
    m_pLog->Draw(dc, GetScrollPos());
}

HBRUSH CMessageLogView::GetBkBrush()
{
    CSkinBackground* skin = CSkinBackground::GetCurrent();
    return skin && skin->GetBrush() ? skin->GetBrush() : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

// ---- Caret ----

void CMessageLogView::OnSetFocus(HWND)
{
    // The system has one caret per message queue, so it is created when the focus comes and
    // destroyed when it goes.
    CreateCaret(m_hWnd, nullptr, LogScaleX(1), TextHeight());
    PlaceCaret(m_end);
}

void CMessageLogView::OnKillFocus(HWND)
{
    DestroyCaret();
}

// The log's own caret is set in any case, but the system caret is touched only with the focus, as
// it may belong to another window. The log answers in document coordinates, hence the subtraction.
void CMessageLogView::PlaceCaret(POINT documentPoint)
{
    POINT out;
    {
        CLogDC dc(this);
        m_pLog->CaretFromPoint(out, documentPoint, dc);
    }
    if (GetFocus() == m_hWnd)
    {
        SetCaretPos(out.x, out.y - GetScrollPos());
        ShowCaret(m_hWnd);
    }
}

void CMessageLogView::UpdateCaretPos()
{
    if (!m_hWnd || GetFocus() != m_hWnd)
        return;
    POINT p;
    {
        CLogDC dc(this);
        m_pLog->MoveCaret(p, CARET_REPORT, dc);
    }
    if (p.x != -1 && p.y != -1)
        SetCaretPos(p.x, p.y - GetScrollPos());
}

void CMessageLogView::ApplySelection()
{
    {
        CLogDC dc(this);
        m_pLog->SetSelection(m_anchor, m_end, dc);
    }
    Redraw();
}

// ---- Stylus ----

void CMessageLogView::OnLButtonDown(int, POINT point)
{
    SetFocus(m_hWnd);
    // Tap-and-hold is tested first: once the menu was shown, the press is used up and no drag
    // begins.
    if (RecognizeGesture gesture = GestureCall())
    {
        GestureRequest request = {sizeof(GestureRequest), m_hWnd, point, 1};
        if (gesture(&request) == kContextMenuGesture)
        {
            ShowContextMenu(point);
            return;
        }
    }
    // A link opens only when the stylus comes up again without moving: a drag that
    // starts on a link selects or scrolls.
    m_press.x = point.x;
    m_press.y = point.y + GetScrollPos();
    m_nDragState = DRAG_PRESSED;
    SetCapture(m_hWnd);
}

void CMessageLogView::OnMouseMove(int, POINT point)
{
    if (m_nDragState == DRAG_IDLE)
        return;
    int docY = point.y + GetScrollPos();
    if (m_nDragState == DRAG_PRESSED)
    {
        // Below 10 scaled pixels in both directions it is still a tap. Beyond that the sideways
        // distance decides: (4, 25) scrolls, while (12, 40) selects although it went further down.
        // The choice holds until the stylus is lifted.
        int dx = Abs(point.x - m_press.x), dy = Abs(docY - m_press.y);
        if (dx < LogScaleX(10) && dy < LogScaleY(10))
            return;
        if (dx < LogScaleX(10))
        {
            m_nDragState = DRAG_SCROLLING;
            m_nLastDragY = m_press.y;
        }
        else
        {
            m_nDragState = DRAG_SELECTING;
            m_pLog->ClearSelection();
            m_pLog->ResetFind();
            m_anchor = m_press;
        }
    }
    if (m_nDragState == DRAG_SELECTING)
    {
        m_end.x = point.x;
        RECT c;
        GetClientRect(m_hWnd, &c);
        if (point.y > c.top && point.y < c.bottom)
        {
            StopAutoScroll();
            m_end.y = docY;
            ApplySelection();
            PlaceCaret(m_end);
        }
        else if (m_nAutoScroll == 0)
        {
            // A stylus resting outside sends no more moves, so a timer keeps scrolling: 2 is up, 1
            // is down. Later moves outside do not start it again, as m_nAutoScroll is no longer 0.
            m_nAutoScroll = point.y <= c.top ? 2 : 1;
            SetTimer(m_hWnd, kAutoScrollTimer, kAutoScrollPeriod, nullptr);
        }
    }
    else if (m_nDragState == DRAG_SCROLLING)
    {
        int d = m_nLastDragY - docY;
        if (Abs(d) >= 2 * LogScaleY(10))
        {
            m_nLastDragY = docY;
            ScrollTo(GetScrollPos() + d);
            Redraw();
        }
    }
}

void CMessageLogView::OnTimer(unsigned int id, TIMERPROC)
{
    if (id != kAutoScrollTimer || m_nAutoScroll == 0)
        return;
    int step = GetScrollTic();
    if (m_nAutoScroll == 2)
        step = -step;
    ScrollTo(GetScrollPos() + step);
    // The end point moves by the same step as the view, so the selection grows while the stylus
    // rests outside.
    m_end.y += step;
    ApplySelection();
    PlaceCaret(m_end);
}

void CMessageLogView::StopAutoScroll()
{
    if (m_nAutoScroll && m_hWnd)
        KillTimer(m_hWnd, kAutoScrollTimer);
    m_nAutoScroll = 0;
}

void CMessageLogView::OnLButtonUp(int, POINT point)
{
    if (m_nDragState == DRAG_PRESSED)
    {
        // The click goes to the point of the press, the caret to the point of release; the two
        // differ by less than the drag threshold.
        POINT tap = {point.x, point.y + GetScrollPos()};
        m_pLog->OnClick(m_press);
        m_pLog->ClearSelection();
        m_pLog->ResetFind();
        m_anchor = m_end = tap;
        PlaceCaret(tap);
        Redraw();
    }
    else if (m_nDragState == DRAG_SELECTING)
        StopAutoScroll();
    if (m_nDragState != DRAG_IDLE)
    {
        m_nDragState = DRAG_IDLE;
        ReleaseCapture();
    }
}

// ---- Keyboard ----

long CMessageLogView::OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam)
{
    // Without these codes the dialog manager would use Tab and the arrow keys itself and OnKeyDown
    // would not see them. FocusNeighbour makes up for it by moving the focus.
    if (message == WM_GETDLGCODE)
        return DLGC_WANTARROWS | DLGC_WANTTAB;
    return UI::CZavWMUI_ScrollWnd::OnMessage(message, wParam, lParam);
}

void CMessageLogView::FocusNeighbour(int previous)
{
    // A wParam of 1 asks the dialog for the previous control, 0 for the next. The message is
    // posted, so the focus changes after the current key has been handled.
    PostMessageW(Parent(), WM_NEXTDLGCTL, previous ? 1 : 0, 0);
}

void CMessageLogView::MoveCaretBy(int move)
{
    m_pLog->ResetFind();
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    POINT p;
    {
        CLogDC dc(this);
        m_pLog->MoveCaret(p, move, dc);
    }
    // The caret has left the log, so the focus leaves too. m_end keeps its value, and OnSetFocus
    // puts the caret back there later.
    if (p.x == -1)
    {
        FocusNeighbour(1);
        return;
    }
    if (p.y == -1)
    {
        FocusNeighbour(0);
        return;
    }
    bool cleared = false, scrolled = false;
    if (!shift && HasSelection())
    {
        m_anchor.x = m_anchor.y = m_end.x = m_end.y = -1;
        m_pLog->ClearSelection();
        cleared = true;
    }
    // Scrolls just far enough to show the whole caret: with position 100, page 200 and height 14,
    // a caret at y 290 ends at 304, so the view goes to 104.
    int pos = GetScrollPos(), page = GetScrollPage(), h = TextHeight();
    if (p.y < pos)
        ScrollTo(p.y), scrolled = true;
    else if (p.y + h >= pos + page)
        ScrollTo(p.y + h - page), scrolled = true;
    SetCaretPos(p.x, p.y - GetScrollPos());
    // With Shift the anchor stays and the end follows the caret. Without it both meet at the
    // caret, ready for a later Shift move.
    if (shift)
    {
        m_end = p;
        ApplySelection();
    }
    else
    {
        m_anchor = m_end = p;
        if (cleared || scrolled)
            Redraw();
    }
}

void CMessageLogView::OnKeyDown(int key)
{
    // Without settings, or with these flags off, the arrow keys leave the log instead of moving
    // the caret. Page Up and Page Down do not depend on them.
    bool leftRight = m_pSettings && m_pSettings->m_bCaretLeftRight;
    bool upDown = m_pSettings && m_pSettings->m_bCaretUpDown;
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    switch (key)
    {
    case VK_TAB:
        FocusNeighbour(0);
        break;
    case VK_LEFT:
        leftRight ? MoveCaretBy(CARET_LEFT) : FocusNeighbour(1);
        break;
    case VK_RIGHT:
        leftRight ? MoveCaretBy(CARET_RIGHT) : FocusNeighbour(0);
        break;
    case VK_UP:
        upDown ? MoveCaretBy(CARET_BLOCK_UP) : FocusNeighbour(1);
        break;
    case VK_DOWN:
        upDown ? MoveCaretBy(CARET_BLOCK_DOWN) : FocusNeighbour(0);
        break;
    case VK_PRIOR:
        MoveCaretBy(CARET_BLOCK_UP);
        break;
    case VK_NEXT:
        MoveCaretBy(CARET_BLOCK_DOWN);
        break;
    case VK_HOME:
        MoveCaretBy(CARET_LINE_START);
        break;
    case VK_END:
        MoveCaretBy(CARET_LINE_END);
        break;
    case 'C':
    case VK_INSERT:
        if (ctrl && HasSelection())
            Copy();
        break;
    default:
        break;
    }
}

void CMessageLogView::OnChar(int character, long keyData)
{
    if (character == 9)
        return;
    if (character == 13)
    {
        POINT p;
        {
            CLogDC dc(this);
            m_pLog->MoveCaret(p, CARET_REPORT, dc);
        }
        // Enter acts like a tap at the caret; if no entry takes it, the focus moves on.
        if (!m_pLog->OnClick(p))
            FocusNeighbour(0);
        return;
    }
    // Ctrl+C arrives as character 3 as well; the key itself was handled.
    if (character == 3)
        return;
    SendMessageW(Parent(), WM_CHAR, static_cast<WPARAM>(character), static_cast<LPARAM>(keyData));
}

// ---- Commands ----

void CMessageLogView::Copy()
{
    if (!HasSelection())
        return;
    wchar_t* text = NewLogText();
    m_pLog->AppendSelectedText(text);
    // The pointer went in by reference and may have changed, so it is read after the call. Empty
    // text leaves the clipboard as it was.
    if (text[0])
        SetClipboardText(text, -1);
    FreeLogText(text);
}

void CMessageLogView::CopyAll()
{
    wchar_t* text = NewLogText();
    m_pLog->AppendText(text);
    if (text[0])
        SetClipboardText(text, -1);
    FreeLogText(text);
}

void CMessageLogView::Quote()
{
    if (!m_pObserver || !HasSelection())
        return;
    wchar_t* text = NewLogText();
    m_pLog->AppendSelectedText(text);
    int n = static_cast<int>(wcslen(text));
    if (n == 0)
    {
        FreeLogText(text);
        return;
    }
    wchar_t* quoted = NewLogText();
    int pieceStart = 0;
    // A piece ends with its line feed: "ab\r\ncd" becomes "> ab\r\n" followed by "> cd". The rest
    // after the last line feed is added below the loop, and a text that ends in one has no rest.
    for (int i = 2; i < n; ++i)
        if (text[i] == L'\n')
        {
            AppendLogText(quoted, L"> ");
            AppendLogText(quoted, text + pieceStart, i + 1 - pieceStart);
            pieceStart = i + 1;
        }
    if (pieceStart < n)
    {
        AppendLogText(quoted, L"> ");
        AppendLogText(quoted, text + pieceStart, n - pieceStart);
    }
    // The text is freed right after this call, so the observer has to copy what it wants to keep.
    m_pObserver->OnQuote(this, quoted);
    FreeLogText(quoted);
    FreeLogText(text);
}

void CMessageLogView::DoCommand(int command)
{
    switch (command)
    {
    case COMMAND_COPY:
        Copy();
        break;
    case COMMAND_COPY_ALL:
        CopyAll();
        break;
    case COMMAND_QUOTE:
        Quote();
        break;
    default:
        break;
    }
}

int CMessageLogView::CanDoCommand(int command)
{
    if (GetFocus() != m_hWnd)
        return 0;
    if (command == COMMAND_COPY_ALL)
        return 1;
    if (command == COMMAND_COPY || command == COMMAND_QUOTE)
        return HasSelection() ? 1 : 0;
    return 0;
}

void CMessageLogView::ShowContextMenu(POINT clientPoint)
{
    CPopupMenu menu;
    bool selected = HasSelection();
    if (selected)
        menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, 34, GetProgramText(122), COMMAND_COPY, nullptr,
                                    nullptr, false));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, 34, GetProgramText(123), COMMAND_COPY_ALL, nullptr,
                                nullptr, false));
    if (selected)
        menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, 37, GetProgramText(125), COMMAND_QUOTE, nullptr,
                                    nullptr, false));
    POINT anchor = clientPoint;
    // The anchor is converted because the bounds from GetWindowRect are in screen coordinates as
    // well.
    ClientToScreen(m_hWnd, &anchor);
    RECT bounds = {0, 0, 0, 0};
    GetWindowRect(Parent() ? Parent() : m_hWnd, &bounds);
    PopupMenuChoice choice;
    if (g_pMenuShow)
        choice = g_pMenuShow(menu, bounds, anchor, 0, m_hWnd);
    else
    {
        CGlobalSettings* global = GetGlobalSettings();
        choice = ShowPopupMenu(menu, bounds, anchor, 0, m_hWnd, global && global->m_bFullScreen, false);
    }
    if (!choice.callback && choice.commandId >= 0)
        DoCommand(choice.commandId);
}

// ---- Find ----

void CMessageLogView::FindFirst(const wchar_t* pattern, int wholeWord, int matchCase)
{
    // Without a find position the search in FindNext begins at the first entry.
    m_pLog->ResetFind();
    FindNext(pattern, wholeWord, matchCase);
}

void CMessageLogView::FindNext(const wchar_t* pattern, int wholeWord, int matchCase)
{
    int y;
    {
        CLogDC dc(this);
        y = m_pLog->Find(pattern, wholeWord, matchCase, dc);
    }
    if (y >= 0)
    {
        int pos = GetScrollPos();
        // The lowest 30 scaled pixels count as hidden, since a line starting there could be cut
        // off. With position 100 and height 200, a match at y 270 stays where it is and one at 280
        // is scrolled to the top.
        if (y < pos || y > pos + GetClientHeight() - LogScaleY(30))
            ScrollTo(y);
    }
    // Needed without a match too, because Find has cleared the selection.
    Redraw();
}

void CMessageLogView::GetText(wchar_t*& text)
{
    m_pLog->AppendText(text);
}
