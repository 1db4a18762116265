// The contact-list control's window: painting, scrolling, selection, keys and the stylus.
#include "ContactListCtrl.h"
#include "GlobalSettings.h"
#include "SkinBackground.h"
#include "CeCompat.h"
#include "Shell.h"
#include "HIDPI.h"
#include <stdlib.h>

namespace
{
const wchar_t kClassName[] = L"Contact List Wnd Class";

// The flag is set only on success, so a failed registration is tried again at the next Create.
// ERROR_CLASS_ALREADY_EXISTS counts as success, because the class is then there to be used by
// name.
bool RegisterClassOnce()
{
    static bool s_registered = false;
    if (s_registered)
        return true;
    WNDCLASSW wc = {};
    // The two redraw styles invalidate the whole client area on a size change, and CS_DBLCLKS is
    // what makes the system send WM_LBUTTONDBLCLK at all; without it a double click arrives as two
    // plain presses.
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = CContactListCtrl::WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    // A hollow brush makes background erasing draw nothing. OnPaint covers the whole client area
    // from a memory bitmap, so an erase beforehand would show up as flicker.
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
    wc.lpszClassName = kClassName;
    s_registered = RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return s_registered;
}

// Skips siblings with m_bVisible off and returns null at the end of the chain. It reads the links
// without locking, so callers hold m_lock, as the MoveSelection methods do.
CCLItem* NextVisibleSibling(CCLItem* item)
{
    CCLItem* p = item->m_pNext;
    while (p && !p->m_bVisible)
        p = p->m_pNext;
    return p;
}

CCLItem* PrevVisibleSibling(CCLItem* item)
{
    CCLItem* p = item->m_pPrev;
    while (p && !p->m_bVisible)
        p = p->m_pPrev;
    return p;
}

// Writes contactId only when the item is a contact; otherwise the caller's value stays. A null
// item gives false, since dynamic_cast of null yields null.
bool IsContact(CCLItem* item, unsigned int& contactId)
{
    CCLContactItem* contact = dynamic_cast<CCLContactItem*>(item);
    if (contact)
        contactId = contact->m_nContactId;
    return contact != nullptr;
}
} // namespace

// Passes this as the creation parameter, which WindowProc picks up in WM_CREATE. The handle is
// therefore already set while CreateWindowExW is still running, and the assignment here repeats
// the same value. The blink timer and the scroll range follow once the window exists.
bool CContactListCtrl::Create(DWORD style, const RECT& rect, HWND parent)
{
    if (!RegisterClassOnce())
        return false;
    SetCurrent(this);
    m_hWnd = CreateWindowExW(0, kClassName, L"CL", style | WS_CHILD | WS_VSCROLL, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                             GetModuleHandleW(nullptr), this);
    if (!m_hWnd)
        return false;
    m_nTickTimer = SetTimer(m_hWnd, TIMER_BLINK, s_nBlinkMs, nullptr);
    UpdateScrollInfo();
    return true;
}

// Ties the window to its object through GWLP_USERDATA. Messages sent before WM_CREATE find zero
// there and go straight to DefWindowProcW. The result of OnMessage is not used: apart from
// WM_PAINT, each message also gets the default handling, whatever OnMessage did with it.
LRESULT CALLBACK CContactListCtrl::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
    {
        CREATESTRUCTW* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        CContactListCtrl* ctrl = static_cast<CContactListCtrl*>(create->lpCreateParams);
        if (ctrl)
            ctrl->m_hWnd = hwnd;
    }
    else
    {
        CContactListCtrl* ctrl = reinterpret_cast<CContactListCtrl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (ctrl)
        {
            // Exceptions stop here, because they must not unwind through the system code that
            // called the window procedure.
            try
            {
                ctrl->OnMessage(message, wParam, lParam);
            }
            catch (...)
            {
            }
            // OnPaint has already validated the area with BeginPaint and EndPaint, so default
            // painting has nothing left to do.
            if (message == WM_PAINT)
                return 0;
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void CContactListCtrl::GetClient(RECT& rc) const
{
    GetClientRect(m_hWnd, &rc);
}

int CContactListCtrl::GetScrollPosition() const
{
    return m_hWnd ? GetScrollPos(m_hWnd, SB_VERT) : 0;
}

// The position lives in the window's scroll bar and no member copies it; GetScrollPosition reads
// the same bar. This call moves the bar but not the picture, so whoever scrolls must also call
// Invalidate.
void CContactListCtrl::SetScrollPosition(int position)
{
    SetScrollPos(m_hWnd, SB_VERT, position, TRUE);
}

LRESULT CContactListCtrl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
        OnPaint();
        break;
    case WM_WINDOWPOSCHANGED:
        // A move without a resize leaves the page size as it was, so the scroll range needs no new
        // calculation.
        if (!(reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_NOSIZE))
            UpdateScrollInfo();
        break;
    case WM_TIMER:
        OnTimer(wParam);
        break;
    // Posted by SetSelection when it runs on another thread; wParam is 1 if the selection really
    // changed. The handler does the scrolling and timer work that SetSelection does directly on
    // the window's own thread.
    case WM_SELECTION_CHANGED:
        ScrollSelectionIntoView();
        if (wParam)
        {
            // Restarting the timer merges quick moves: three arrow presses within the delay lead
            // to one OnSelectionChanged call, made after the last press.
            if (m_nSelectionTimer)
                KillTimer(m_hWnd, m_nSelectionTimer);
            m_nSelectionTimer = SetTimer(m_hWnd, TIMER_SELECTION, s_nSelectionDelayMs, nullptr);
        }
        Invalidate();
        break;
    case WM_REFRESH:
        // The flag goes back to zero before Refresh starts, so code that tests it during the
        // refresh finds no message pending.
        InterlockedExchange(&m_nRefreshPosted, 0);
        Refresh(wParam != 0);
        break;
    case WM_KEYDOWN:
        switch (wParam)
        {
        case VK_RETURN:
        {
            unsigned int contactId = 0;
            bool contact = false, changed = false;
            {
                // The contact id is copied out under the lock and the observer is called after the
                // block ends, so OpenChat does not run with m_lock held. Items other than contacts
                // handle the key themselves and report whether the scroll range and picture must
                // be renewed.
                CZavLock lock(m_lock);
                if (!m_pSelection)
                    break;
                contact = IsContact(m_pSelection, contactId);
                if (!contact)
                    changed = m_pSelection->OnEnterKey();
            }
            if (contact && m_pObserver)
                m_pObserver->OpenChat(contactId);
            if (changed)
            {
                UpdateScrollInfo();
                Invalidate();
            }
            break;
        }
        case VK_LEFT:
            MoveSelectionLeft();
            Invalidate();
            break;
        case VK_RIGHT:
            MoveSelectionRight();
            Invalidate();
            break;
        case VK_UP:
            MoveSelectionUp();
            Invalidate();
            break;
        case VK_DOWN:
            MoveSelectionDown();
            Invalidate();
            break;
        default:
            break;
        }
        break;
    case WM_CHAR:
        // The digit character becomes its number: '7' is passed on as 7.
        if (wParam >= '0' && wParam <= '9' && m_pObserver)
            m_pObserver->ShowAccountStatusMenu(static_cast<int>(wParam - '0'));
        break;
    case WM_CONTEXTMENU:
        // The casts to short keep negative coordinates. A keyboard request carries 0xFFFF in both
        // words, which must become -1 for OnContextMenu to recognise it.
        OnContextMenu(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        break;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        break;
    case WM_MOUSEMOVE:
        // Dragging scrolls by twice the pen's travel. Moving up from y 100 to y 90 adds (100 - 90)
        // * 2 = 20 to the position. m_nLastY then takes the new y, so each message counts just its
        // own part of the stroke.
        if ((wParam & MK_LBUTTON) && m_bPenDown && !m_bMenuShown)
        {
            int y = static_cast<short>(HIWORD(lParam));
            SetScrollPosition(GetScrollPosition() + (m_nLastY - y) * 2);
            Invalidate();
            m_nLastY = y;
        }
        break;
    case WM_LBUTTONUP:
    {
        int x = static_cast<short>(LOWORD(lParam));
        RECT rc;
        // The stroke must span more than half the client width, in either direction. With a width
        // of 240, a travel of 121 passes (240 < 242) and one of 120 does not.
        GetClient(rc);
        // Only a stroke that began on the control: the up of a tap that closed a menu or a
        // dialog over it starts nothing.
        if (m_bPenDown && !m_bMenuShown && rc.right - rc.left < abs(m_nDownX - x) * 2 && m_pObserver)
            m_pObserver->ShowMessageWindow();
        // Both flags are cleared whether or not the stroke counted, so the next press starts
        // afresh.
        m_bMenuShown = 0;
        m_bPenDown = 0;
        break;
    }
    // Losing the focus or the capture ends the stroke, so a later button-up is not measured
    // against an old starting point.
    case WM_CANCELMODE:
    case WM_KILLFOCUS:
    case WM_CAPTURECHANGED:
        m_bPenDown = 0;
        break;
    // Works on the current selection, which the first press of the double click set through
    // OnLButtonDown. The scroll position is added to y to turn a window coordinate into one within
    // the whole list. As with the Enter key, the observer is called after the lock is released.
    case WM_LBUTTONDBLCLK:
    {
        int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        RECT rc;
        GetClient(rc);
        unsigned int contactId = 0;
        bool contact = false, changed = false;
        {
            CZavLock lock(m_lock);
            if (!m_pSelection)
                break;
            contact = IsContact(m_pSelection, contactId);
            if (!contact)
                changed = m_pSelection->OnDoubleClick(x, GetScrollPosition() + y, rc.right - rc.left);
        }
        if (contact && m_pObserver)
            m_pObserver->OpenChat(contactId);
        if (changed)
        {
            UpdateScrollInfo();
            Invalidate();
        }
        break;
    }
    // wParam carries the contact id. Either callback may be null, and the alert runs before the
    // sign-on one.
    case WM_CONTACT_ONLINE:
        if (m_pOnlineAlert)
            m_pOnlineAlert(static_cast<unsigned int>(wParam));
        if (m_pSignOn)
            m_pSignOn(static_cast<unsigned int>(wParam));
        break;
    default:
        break;
    }
    return 0;
}

// Draws the whole list into a memory bitmap and copies it to the screen in one step, so half-drawn
// states are not seen. A skin background, if there is one, supplies the bitmap to draw on; without
// one the list is drawn on white.
void CContactListCtrl::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client;
    GetClient(client);
    int pos = GetScrollPosition();
    HDC mem = CreateCompatibleDC(dc);
    CSkinBackground* background = CSkinBackground::GetCurrent();
    HBITMAP bitmap = background ? background->CreateWindowBitmap(m_hWnd) : nullptr;
    if (!bitmap)
    {
        bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    }
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    if (!background)
        FillRect(mem, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ oldFont = SelectObject(mem, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(mem, TRANSPARENT);
    // The lock covers the whole walk through the tree, so items cannot be changed by another
    // holder of m_lock while they draw. An exception is swallowed here so that the copy, the
    // clean-up and EndPaint below still run.
    try
    {
        CZavLock lock(m_lock);
        CCLRootItem* root = CurrentRoot();
        // The root's rectangle is shifted up by the scroll position. With a total height of 300
        // and a position of 50 it runs from -50 to 250, and the client rectangle tells Paint which
        // part shows.
        RECT item = {client.left, -pos, client.right, root->GetTotalHeight() - pos};
        root->Paint(mem, item, client, true);
    }
    catch (...)
    {
    }
    BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
    // The old font and bitmap go back first, because a bitmap cannot be deleted while it is
    // selected into a device context.
    SelectObject(mem, oldFont);
    SelectObject(mem, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(mem);
    EndPaint(m_hWnd, &ps);
}

void CContactListCtrl::OnTimer(UINT_PTR id)
{
    if (id == TIMER_BLINK)
    {
        m_bBlinkPhase = !m_bBlinkPhase;
        CGlobalSettings* settings = GetGlobalSettings();
        // The idle timer is reset on every second tick, when the phase turns true, and only if the
        // setting asks for it.
        if (m_bBlinkPhase && settings && settings->m_bDontSleep)
            SystemIdleTimerReset();
        // Blinking needs a repaint only while something is unread; an idle list is left alone.
        if (m_unread.GetCount() != 0)
            Invalidate();
    }
    else if (id == TIMER_SELECTION)
    {
        // SetTimer repeats until killed, so this makes the delay a one-shot. Zeroing the member
        // tells later selection changes that there is no timer to cancel.
        KillTimer(m_hWnd, TIMER_SELECTION);
        m_nSelectionTimer = 0;
        CCLItem* selection;
        {
            CZavLock lock(m_lock);
            selection = m_pSelection;
        }
        // Called outside the lock; the argument is null when nothing is selected.
        if (m_pObserver)
            m_pObserver->OnSelectionChanged(selection);
    }
}

// The position argument matters for the two thumb codes alone; the others step from the current
// position, by 20 scaled pixels for a line or the client height for a page.
void CContactListCtrl::OnVScroll(int code, int position)
{
    RECT rc;
    GetClient(rc);
    int pos = GetScrollPosition();
    switch (code)
    {
    case SB_LINEUP:
        SetScrollPosition(pos - HIDPI_ScaleY(20));
        break;
    case SB_LINEDOWN:
        SetScrollPosition(pos + HIDPI_ScaleY(20));
        break;
    case SB_PAGEUP:
        SetScrollPosition(pos - (rc.bottom - rc.top));
        break;
    case SB_PAGEDOWN:
        SetScrollPosition(pos + (rc.bottom - rc.top));
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        SetScrollPosition(position);
        break;
    default:
        break;
    }
    Invalidate();
}

void CContactListCtrl::OnLButtonDown(int x, int y)
{
    // The start point is stored before the hit test, so a drag or a sideways stroke can also begin
    // on empty space below the items.
    m_bPenDown = 1;
    m_nDownX = x;
    m_nDownY = y;
    m_nLastY = y;
    RECT rc;
    GetClient(rc);
    CCLItem* hit = nullptr;
    {
        CZavLock lock(m_lock);
        hit = CurrentRoot()->ItemAtOffset(static_cast<unsigned int>(x), static_cast<unsigned int>(GetScrollPosition() + y),
                                          static_cast<unsigned int>(rc.right - rc.left));
    }
    if (!hit)
        return;
    SetSelection(hit);
    {
        // The lock was released in between, so another thread may have selected something else.
        // The column is remembered only if the pressed item is still the selected one.
        CZavLock lock(m_lock);
        if (m_pSelection == hit)
            m_nRememberedColumn = hit->GetColumnIndex();
    }
    Invalidate();
    // This comes last, so the pressed row is already selected and marked for repaint when the wait
    // for a long press begins.
    SHRGINFO gesture = {};
    gesture.cbSize = sizeof(gesture);
    gesture.hwndClient = m_hWnd;
    gesture.ptDown.x = x;
    gesture.ptDown.y = y;
    gesture.dwFlags = SHRG_RETURNCMD | SHRG_LONGDELAY;
    SHRecognizeGesture(&gesture);
}

// Returns a screen point just under the selected row. A row at 300 with a height of 18 and a
// scroll position of 250 gives y = 318 - 250 = 68. The result is clamped to the client area, so a
// row scrolled out of view, or no selection, still gives a point on the control.
POINT CContactListCtrl::SelectionAnchor()
{
    POINT pt = {0, 0};
    RECT row = {0, 0, 0, 0};
    {
        CZavLock lock(m_lock);
        if (m_pSelection)
        {
            m_pSelection->GetRect(row);
            // Uses the item's own height instead of the bottom from GetRect, so that anything the
            // rectangle covers below the item's own row does not push the point down.
            row.bottom = row.top + m_pSelection->GetOwnHeight();
        }
    }
    RECT client;
    GetClient(client);
    int pos = GetScrollPosition();
    pt.x = client.left + HIDPI_ScaleX(22);
    pt.y = row.bottom - pos;
    if (pt.y < client.top)
        pt.y = client.top;
    if (pt.y > client.bottom)
        pt.y = client.bottom;
    ClientToScreen(m_hWnd, &pt);
    return pt;
}

void CContactListCtrl::OnContextMenu(int x, int y)
{
    CCLItem* selection;
    {
        CZavLock lock(m_lock);
        selection = m_pSelection;
    }
    if (!selection)
        return;
    POINT anchor = {x, y};
    // From the keyboard the point is (-1, -1): the menu goes under the selected row.
    if (x == -1 && y == -1)
        anchor = SelectionAnchor();
    HWND main = GetMainWindow();
    RECT bounds;
    GetWindowRect(main, &bounds);
    MarkMenuShown();
    ShowItemMenu(selection, main, bounds, anchor, 1);
    // While this flag is set, pen moves do not scroll and the next button-up opens no message
    // window; that button-up then clears it.
    m_bMenuShown = 1;
    m_bPenDown = 0;
}

// ---- Selection and scrolling ----

void CContactListCtrl::SetSelection(CCLItem* item)
{
    // Decided under the same lock as the switch, so the comparison and the new pointer belong
    // together. The old item's flag is cleared before the new one's is set, which leaves the flag
    // on when both are the same item. Null just clears the selection.
    bool changed;
    {
        CZavLock lock(m_lock);
        changed = m_pSelection != item;
        if (m_pSelection)
            m_pSelection->m_bSelected = 0;
        m_pSelection = item;
        if (item)
            item->m_bSelected = 1;
    }
    // Without a window the selection is still recorded; there is nothing to scroll or time.
    if (!m_hWnd)
        return;
    if (!IsGuiThread())
    {
        // Scrolling and timers belong to the window's thread.
        PostMessageW(m_hWnd, WM_SELECTION_CHANGED, changed ? 1 : 0, 0);
        return;
    }
    // No repaint is requested on this path: the key and stylus handlers call Invalidate
    // themselves, while the posted path does it in its message handler.
    ScrollSelectionIntoView();
    if (changed)
    {
        if (m_nSelectionTimer)
            KillTimer(m_hWnd, m_nSelectionTimer);
        m_nSelectionTimer = SetTimer(m_hWnd, TIMER_SELECTION, s_nSelectionDelayMs, nullptr);
    }
}

// Scrolls by the smallest amount that shows the selected row. With a client height of 200 at
// position 0, a row from 250 to 270 moves the position to 70. The top is tested last, against the
// updated position, so a row taller than the window shows its top.
void CContactListCtrl::ScrollSelectionIntoView()
{
    RECT rc = {0, 0, 0, 0};
    {
        CZavLock lock(m_lock);
        if (!m_pSelection)
            return;
        m_pSelection->GetRect(rc);
        rc.bottom = rc.top + m_pSelection->GetOwnHeight();
    }
    RECT client;
    GetClient(client);
    int p = GetScrollPosition();
    if (rc.bottom > client.bottom + p)
    {
        p = rc.bottom - client.bottom;
        SetScrollPosition(p);
    }
    if (rc.top < p)
        SetScrollPosition(rc.top);
}

// Call this whenever the tree's height or the window's size changes. The present position is read
// first and kept unless the selection lies outside the view. SetScrollInfo limits the position to
// the new range, so a list that has shrunk does not stay scrolled past its end.
void CContactListCtrl::UpdateScrollInfo()
{
    if (!m_hWnd)
        return;
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(m_hWnd, SB_VERT, &si);
    RECT client;
    GetClient(client);
    si.nMin = 0;
    si.nPage = static_cast<UINT>(client.bottom - client.top);
    bool hasSelection = false;
    RECT rc = {0, 0, 0, 0};
    {
        CZavLock lock(m_lock);
        si.nMax = CurrentRoot()->GetTotalHeight();
        if (m_pSelection)
        {
            hasSelection = true;
            m_pSelection->GetRect(rc);
        }
    }
    if (hasSelection)
    {
        // Here the full rectangle from GetRect counts, not just the item's own row as in
        // ScrollSelectionIntoView. The top test comes second and so wins when the rectangle is
        // taller than the page.
        if (rc.bottom > si.nPos + client.bottom)
            si.nPos = rc.bottom - (client.bottom - client.top);
        if (rc.top < si.nPos)
            si.nPos = rc.top;
    }
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

CZavString CContactListCtrl::GetSelectedMenuCaption()
{
    CZavLock lock(m_lock);
    return m_pSelection ? m_pSelection->GetMenuCaption() : CZavString();
}

// ---- Keyboard navigation ----

void CContactListCtrl::MoveSelectionLeft()
{
    // Goes to the previous visible sibling when the item is not in the first column; otherwise to
    // the parent, but never to the root, which is not a selectable row. The choice is made under
    // the lock and applied after it.
    CCLItem* select = nullptr;
    {
        CZavLock lock(m_lock);
        CCLItem* sel = m_pSelection;
        if (!sel)
            return;
        CCLItem* prev = PrevVisibleSibling(sel);
        if (sel->GetColumnIndex() > 0 && prev)
            select = prev;
        else if (sel->m_pParent && sel->m_pParent != CurrentRoot())
            select = sel->m_pParent;
    }
    if (select)
        SetSelection(select);
    // The column is taken anew even if nothing moved, so later up and down moves start from where
    // the selection now is.
    CZavLock lock(m_lock);
    if (m_pSelection)
        m_nRememberedColumn = m_pSelection->GetColumnIndex();
}

// Moves within one row only: the last column, or an item with no visible sibling after it, stays
// selected. The remembered column follows the selection in either case.
void CContactListCtrl::MoveSelectionRight()
{
    CCLItem* select = nullptr;
    {
        CZavLock lock(m_lock);
        CCLItem* sel = m_pSelection;
        if (!sel)
            return;
        int c = sel->GetColumnIndex();
        m_nRememberedColumn = c;
        CCLItem* next = NextVisibleSibling(sel);
        if (c < sel->GetColumnCount() - 1 && next)
        {
            select = next;
            m_nRememberedColumn = c + 1;
        }
    }
    if (select)
        SetSelection(select);
}

// Siblings are laid out in rows of n columns, so going back n visible siblings reaches the same
// column one row up. The remembered column r is the one to aim for, even after passing through
// shorter rows.
void CContactListCtrl::MoveSelectionUp()
{
    CCLItem* select = nullptr;
    {
        CZavLock lock(m_lock);
        CCLItem* sel = m_pSelection;
        if (!sel)
            return;
        int n = sel->GetColumnCount();
        int c = sel->GetColumnIndex();
        int r = m_nRememberedColumn;
        int steps = n;
        // In a short row the selection may stand left of the remembered column. With n = 3, c = 0
        // and r = 2, one step back instead of three lands in column 2 of the row above.
        if (r < n && c < r)
            steps -= r - c;
        CCLItem* from = sel;
        while (!select)
        {
            CCLItem* s = from;
            while (steps > 0 && (s = PrevVisibleSibling(s)) != nullptr)
                --steps;
            if (!s || steps > 0)
                break;
            // If the item reached has visible descendants, the row just above on screen belongs to
            // them, so the search goes on from the last one. If that one stands at column 2 and r
            // is 0, two more steps back reach column 0 of its row. The loop repeats because the
            // new item may itself have descendants.
            CCLItem* d = s->GetLastVisibleDescendant();
            if (d == s)
            {
                select = s;
                break;
            }
            int e = d->GetColumnIndex();
            if (e <= r)
            {
                select = d;
                break;
            }
            from = d;
            steps = e - r;
        }
        // Nothing lies above among the siblings. Inside a group the parent is next, with the
        // remembered column kept; at the top level the selection wraps to the last visible item,
        // found by descending until an item has no further descendant. An empty list leaves select
        // null.
        if (!select)
        {
            if (sel->m_pParent && sel->m_pParent != CurrentRoot())
                select = sel->m_pParent;
            else
            {
                CCLItem* last = CurrentRoot();
                for (CCLItem* next = last->GetLastVisibleDescendant(); next != last;
                     next = last->GetLastVisibleDescendant())
                    last = next;
                if (last != CurrentRoot())
                {
                    select = last;
                    m_nRememberedColumn = last->GetColumnIndex();
                }
            }
        }
    }
    if (select)
        SetSelection(select);
}

// Tries four places in turn: the first row of the item's own open children, the row below among
// its siblings, the next visible sibling of a parent, and finally the first item of the list.
void CContactListCtrl::MoveSelectionDown()
{
    CCLItem* select = nullptr;
    {
        CZavLock lock(m_lock);
        CCLItem* sel = m_pSelection;
        if (!sel)
            return;
        int n = sel->GetColumnCount();
        int r = m_nRememberedColumn;
        if (sel->m_bOpen && sel->CountVisibleChildren() > 0)
        {
            int firstColumns = sel->m_pFirstChild->GetColumnCount();
            // Limits the remembered column to the columns the children have: with 3 columns and r
            // = 5 the target is index 2. If fewer children are visible, the loop ends on the last
            // of them.
            int k = firstColumns <= r ? firstColumns - 1 : r;
            CCLItem* last = nullptr;
            int i = 0;
            for (CCLItem* c = sel->m_pFirstChild; c; c = c->m_pNext)
            {
                if (!c->m_bVisible)
                    continue;
                last = c;
                if (i++ == k)
                    break;
            }
            select = last;
        }
        if (!select)
        {
            // Walks up to n siblings ahead and keeps the last one reached, so a short last row is
            // still entered. With five items in three columns, going down from index 2 stops at
            // index 4, column 1. An item right of the remembered column is refused, as it can be
            // in the same row.
            CCLItem* s = sel;
            CCLItem* passed = nullptr;
            for (int i = 0; i < n && (s = NextVisibleSibling(s)) != nullptr; ++i)
                passed = s;
            if (passed && passed->GetColumnIndex() <= r)
                select = passed;
        }
        // Climbs until some ancestor has a visible sibling after it. The remembered column is left
        // alone, so it applies again in the next multi-column group.
        for (CCLItem* p = sel->m_pParent; !select && p; p = p->m_pParent)
            select = NextVisibleSibling(p);
        if (!select)
            select = CurrentRoot()->m_pFirstChild;
    }
    if (select)
        SetSelection(select);
}
