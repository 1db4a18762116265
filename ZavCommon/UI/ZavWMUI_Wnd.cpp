// Window framework: binding, dispatch, off-screen painting, child colours and scrolling.
#include "ZavWMUI_Wnd.h"

namespace UI
{

namespace
{
const wchar_t kClassName[] = L"ZAVWNDCLASS";
HINSTANCE s_hClassInstance = nullptr;

// Frame, hit-testing and scroll-bar tracking: the desktop's default procedure must see these.
bool IsNonClientMessage(UINT message)
{
    return (message >= WM_NCCREATE && message <= WM_NCACTIVATE) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) ||
           message == WM_NCMOUSEHOVER || message == WM_NCMOUSELEAVE || message == WM_SYSCOMMAND;
}

POINT PointOf(LPARAM lParam)
{
    POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    return pt;
}
} // namespace

// ---- CZavWMUI_WndBase ----

CZavWMUI_WndBase::CZavWMUI_WndBase() : m_hWnd(nullptr) {}

CZavWMUI_WndBase::~CZavWMUI_WndBase()
{
    // Only the base's handlers run from here on: the derived parts are already gone.
    if (m_hWnd)
        DestroyWindow(m_hWnd);
}

void CZavWMUI_WndBase::OnCreate() {}
void CZavWMUI_WndBase::OnWindowPosChanged(WINDOWPOS* /*pos*/) {}
long CZavWMUI_WndBase::OnMessage(unsigned int /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return 0; }
void CZavWMUI_WndBase::OnCommand(int /*code*/, int /*id*/, HWND /*control*/) {}
void CZavWMUI_WndBase::OnNotify(HWND /*from*/, int /*id*/, int /*code*/, NMHDR* /*header*/) {}
void CZavWMUI_WndBase::OnDrawItem(int /*id*/, DRAWITEMSTRUCT* /*item*/) {}
void CZavWMUI_WndBase::OnMeasureItem(int /*id*/, MEASUREITEMSTRUCT* /*item*/) {}
void CZavWMUI_WndBase::OnTimer(unsigned int /*id*/, TIMERPROC /*proc*/) {}
void CZavWMUI_WndBase::OnKeyDown(int /*key*/) {}
void CZavWMUI_WndBase::OnKeyUp(int /*key*/) {}
void CZavWMUI_WndBase::OnChar(int /*character*/, long /*keyData*/) {}
void CZavWMUI_WndBase::OnLButtonDown(int /*keys*/, POINT /*point*/) {}
void CZavWMUI_WndBase::OnLButtonUp(int /*keys*/, POINT /*point*/) {}
void CZavWMUI_WndBase::OnMouseMove(int /*keys*/, POINT /*point*/) {}
void CZavWMUI_WndBase::OnSetFocus(HWND /*lost*/) {}
void CZavWMUI_WndBase::OnKillFocus(HWND /*gets*/) {}
HBRUSH CZavWMUI_WndBase::OnCtlColor(HDC /*dc*/, HWND /*control*/) { return nullptr; }
void CZavWMUI_WndBase::OnClose() {}
void CZavWMUI_WndBase::Paint(HDC /*dc*/) {}
HBRUSH CZavWMUI_WndBase::GetBkBrush() { return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); }
COLORREF CZavWMUI_WndBase::GetTextColor() { return RGB(0, 0, 0); }

LRESULT CZavWMUI_WndBase::WndProc(unsigned int message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
    case WM_INITDIALOG:
        OnCreate();
        return 0;
    case WM_DESTROY:
        m_hWnd = nullptr;
        return 0;
    // Messages that carry a record: one sent without it has nothing to report, and the
    // handlers may read the record, so it goes no further.
    case WM_WINDOWPOSCHANGED:
        if (lParam)
            OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    case WM_COMMAND:
        OnCommand(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_NOTIFY:
    {
        NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
        if (header)
            OnNotify(header->hwndFrom, static_cast<int>(header->idFrom), static_cast<int>(header->code), header);
        return 0;
    }
    case WM_DRAWITEM:
        if (lParam)
            OnDrawItem(static_cast<int>(wParam), reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return 0;
    case WM_MEASUREITEM:
        if (lParam)
            OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return 0;
    case WM_TIMER:
        OnTimer(static_cast<unsigned int>(wParam), reinterpret_cast<TIMERPROC>(lParam));
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<int>(wParam));
        return 0;
    case WM_KEYUP:
        OnKeyUp(static_cast<int>(wParam));
        return 0;
    case WM_CHAR:
        OnChar(static_cast<int>(wParam), static_cast<long>(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<int>(wParam), PointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<int>(wParam), PointOf(lParam));
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<int>(wParam), PointOf(lParam));
        return 0;
    case WM_SETFOCUS:
        OnSetFocus(reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_PAINT:
        PaintWnd();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    {
        HDC dc = reinterpret_cast<HDC>(wParam);
        HWND control = reinterpret_cast<HWND>(lParam);
        if (HBRUSH own = OnCtlColor(dc, control))
            return reinterpret_cast<LRESULT>(own);
        POINT origin = {0, 0};
        ClientToScreen(control, &origin);
        SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
        ::SetTextColor(dc, GetTextColor());
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetBkBrush());
    }
    default:
        return OnMessage(message, wParam, lParam);
    }
}

void CZavWMUI_WndBase::PaintWnd()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (!dc)
        return;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    if (rc.right > 0 && rc.bottom > 0)
    {
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, rc.right, rc.bottom) : nullptr;
        if (bitmap)
        {
            HGDIOBJ old = SelectObject(memory, bitmap);
            // The background pattern continues across windows: its origin is the screen's.
            POINT origin = {0, 0};
            ClientToScreen(m_hWnd, &origin);
            POINT previous;
            SetBrushOrgEx(memory, -origin.x, -origin.y, &previous);
            FillRect(memory, &rc, GetBkBrush());
            SetBrushOrgEx(memory, previous.x, previous.y, nullptr);
            ::SetTextColor(memory, GetTextColor());
            SetBkMode(memory, TRANSPARENT);
            Paint(memory);
            BitBlt(dc, 0, 0, rc.right, rc.bottom, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteObject(bitmap);
        }
        if (memory)
            DeleteDC(memory);
    }
    EndPaint(m_hWnd, &ps);
}

void CZavWMUI_WndBase::Show(int show)
{
    if (show)
        SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    else
        SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
}

void CZavWMUI_WndBase::Move(int x, int y)
{
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CZavWMUI_WndBase::Resize(int width, int height)
{
    SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CZavWMUI_WndBase::MoveAndResize(int x, int y, int width, int height)
{
    SetWindowPos(m_hWnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CZavWMUI_WndBase::MoveAndResize(const RECT& rect)
{
    MoveAndResize(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CZavWMUI_WndBase::UpInZOrder()
{
    SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void CZavWMUI_WndBase::Redraw()
{
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CZavWMUI_WndBase::RedrawNow()
{
    InvalidateRect(m_hWnd, nullptr, FALSE);
    UpdateWindow(m_hWnd);
}

bool CZavWMUI_WndBase::IsVisible() const
{
    return IsWindowVisible(m_hWnd) != FALSE;
}

HWND CZavWMUI_WndBase::Parent() const
{
    return GetParent(m_hWnd);
}

int CZavWMUI_WndBase::GetClientWidth() const
{
    RECT rc = {};
    GetClientRect(m_hWnd, &rc);
    return rc.right;
}

int CZavWMUI_WndBase::GetClientHeight() const
{
    RECT rc = {};
    GetClientRect(m_hWnd, &rc);
    return rc.bottom;
}

// ---- CZavWMUI_Wnd ----

int CZavWMUI_Wnd::Create(HINSTANCE instance, HWND parent, DWORD style, const RECT& rect)
{
    if (!s_hClassInstance)
    {
        WNDCLASSW wc = {};
        wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = sWndProc;
        wc.hInstance = instance;
        wc.lpszClassName = kClassName;
        if (!RegisterClassW(&wc))
            return 0;
        s_hClassInstance = instance;
    }
    // Windows are made with the registering instance so the class is always found.
    CreateWindowExW(0, kClassName, L"", style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent, nullptr, s_hClassInstance, this);
    return 1;
}

LRESULT CALLBACK CZavWMUI_Wnd::sWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
    {
        // Bound at the earliest creation message; WM_NCCREATE itself must succeed.
        // One sent without its record binds nothing.
        const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (!create)
            return FALSE;
        CZavWMUI_Wnd* created = static_cast<CZavWMUI_Wnd*>(create->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        if (created)
            created->m_hWnd = hwnd;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    CZavWMUI_Wnd* self = reinterpret_cast<CZavWMUI_Wnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (IsNonClientMessage(message))
    {
        LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
        if (message == WM_NCDESTROY)
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        return result;
    }
    if (!self)
        return 0;
    if (message == WM_CREATE)
        self->m_hWnd = hwnd;
    return self->WndProc(message, wParam, lParam);
}

// ---- CZavWMUI_ScrollWnd ----

CZavWMUI_ScrollWnd::CZavWMUI_ScrollWnd(int scrollTic) : m_nScrollTic(scrollTic) {}

void CZavWMUI_ScrollWnd::OnScroll() {}

int CZavWMUI_ScrollWnd::Create(HINSTANCE instance, HWND parent, DWORD style, const RECT& rect)
{
    return CZavWMUI_Wnd::Create(instance, parent, style | WS_BORDER | WS_VSCROLL | WS_TABSTOP, rect);
}

void CZavWMUI_ScrollWnd::OnCreate()
{
    SetScrollInfo(0, 0, 0, 0);
}

long CZavWMUI_ScrollWnd::OnMessage(unsigned int message, WPARAM wParam, LPARAM /*lParam*/)
{
    if (message != WM_VSCROLL)
        return 0;
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, SB_VERT, &si);
    int position = si.nPos;
    switch (LOWORD(wParam))
    {
    case SB_LINEUP:
        position -= m_nScrollTic;
        break;
    case SB_LINEDOWN:
        position += m_nScrollTic;
        break;
    case SB_PAGEUP:
        position -= static_cast<int>(si.nPage);
        break;
    case SB_PAGEDOWN:
        position += static_cast<int>(si.nPage);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        position = HIWORD(wParam);
        ReleaseCapture();
        break;
    case SB_TOP:
        position = si.nMin;
        break;
    case SB_BOTTOM:
        position = si.nMax;
        break;
    default:
        break;
    }
    SetScrollPos(position);
    OnScroll();
    InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

void CZavWMUI_ScrollWnd::SetScrollInfo(int min, int max, int page, int position)
{
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = min;
    si.nMax = max;
    si.nPage = static_cast<UINT>(page);
    si.nPos = position;
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

void CZavWMUI_ScrollWnd::SetScrollInfo(int min, int max, int page)
{
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = min;
    si.nMax = max;
    si.nPage = static_cast<UINT>(page);
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

void CZavWMUI_ScrollWnd::SetScrollPos(int position)
{
    ::SetScrollPos(m_hWnd, SB_VERT, position, TRUE);
}

void CZavWMUI_ScrollWnd::GetScrollRange(int* min, int* max) const
{
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE;
    ::GetScrollInfo(m_hWnd, SB_VERT, &si);
    if (min)
        *min = si.nMin;
    if (max)
        *max = si.nMax;
}

int CZavWMUI_ScrollWnd::GetScrollMinRange() const
{
    int min = 0, max = 0;
    GetScrollRange(&min, &max);
    return min;
}

int CZavWMUI_ScrollWnd::GetScrollMaxRange() const
{
    int min = 0, max = 0;
    GetScrollRange(&min, &max);
    return max;
}

int CZavWMUI_ScrollWnd::GetScrollPos() const
{
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_POS;
    ::GetScrollInfo(m_hWnd, SB_VERT, &si);
    return si.nPos;
}

int CZavWMUI_ScrollWnd::GetScrollPage() const
{
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_PAGE;
    ::GetScrollInfo(m_hWnd, SB_VERT, &si);
    return static_cast<int>(si.nPage);
}

} // namespace UI
