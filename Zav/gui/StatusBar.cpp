/*
 * Shows a row of icon buttons, the global ones first and then a group for each account, and
 * scrolls by whole groups when they do not fit. A change to the lists becomes a command: the
 * thread that called Create runs it at once, while other threads queue it and wake that thread
 * with a posted message. Execute makes the change, and Layout then works out the scroll range and
 * repaints. HitTest, Paint and FindButton share one flat numbering of the buttons, counted through
 * the globals and then through the groups in order.
 */
#include "StatusBar.h"
#include "CoreServices.h"
#include "ProgramTexts.h"
#include "SkinIcons.h"
#include "SkinBackground.h"
#include "UI/HIDPI.h"

namespace
{

// Wakes the bar's thread to run what other threads queued.
const unsigned int WM_STATUSBAR_RUN = WM_APP + 1;

// Positions in the skin's image list, where the right arrow comes before the left one.
const int ZAV_IMAGE_LEFT_ARROW = 46;
const int ZAV_IMAGE_RIGHT_ARROW = 45;
const int ZAV_DIMMED_ALPHA = 64;
// The alpha travels as a signed char; read as a byte, -1 is 255, and 64 is about a quarter of
// that.
const signed char ZAV_OPAQUE = static_cast<signed char>(-1);

// Skin colour 21, "Dialog controls labels": the frame and separators read as text.
const int ZAV_STATUSBAR_PEN_COLOR = 21;

} // namespace

// One change to the lists with all that is needed to make it later. The images are held as a
// member, not a reference, because a queued command outlives the call that made it.
struct CStatusBar::CCommand
{
    enum Kind
    {
        kAddGlobal,
        kSetGlobal,
        kAddAccount,
        kRemoveAccount,
        kMoveAccount,
        kAddButton,
        kSetButton,
        kRemoveButton
    };
    CCommand(Kind kind, unsigned int accountId, int index) : m_kind(kind), m_nAccountId(accountId), m_nIndex(index) {}
    Kind m_kind;
    unsigned int m_nAccountId;
    int m_nIndex;
    CStatusImageStack m_images;
};

CStatusBar::CStatusBar(MStatusBarObserver* observer)
    : m_globals(10), m_groups(10), m_pObserver(observer), m_nPressed(-1), m_nScrollLimit(0), m_nScrollOffset(0),
      m_dwThread(0), m_queue(10), m_bWakePosted(false)
{
}

CStatusBar::~CStatusBar()
{
    // Commands still waiting are dropped without being run.
    for (int i = 0; i < m_queue.GetCount(); ++i)
        delete m_queue[i];
    // The groups hold plain pointers to their button lists, so these are freed by hand here and
    // when an account is removed.
    for (int i = 0; i < m_groups.GetCount(); ++i)
        delete m_groups[i].m_pButtons;
}

int CStatusBar::Create(HWND parent, const RECT& rect)
{
    // Noted before the window is created: from here on, calls from other threads are queued.
    m_dwThread = GetCurrentThreadId();
    if (!CZavWMUI_Wnd::Create(GetProgramInstance(), parent, WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect) || !m_hWnd)
        return 0;
    // Groups may have been added before there was a window, when the real width was not known.
    Layout();
    return 1;
}

// ---- Lists ----

int CStatusBar::AddGlobalButton(const CStatusImageStack& images)
{
    CCommand* command = new CCommand(CCommand::kAddGlobal, 0, 0);
    command->m_images = images;
    return Run(command);
}

void CStatusBar::SetGlobalButton(int index, const CStatusImageStack& images)
{
    CCommand* command = new CCommand(CCommand::kSetGlobal, 0, index);
    command->m_images = images;
    Run(command);
}

void CStatusBar::AddAccount(unsigned int accountId)
{
    Run(new CCommand(CCommand::kAddAccount, accountId, 0));
}

void CStatusBar::RemoveAccount(unsigned int accountId)
{
    Run(new CCommand(CCommand::kRemoveAccount, accountId, 0));
}

void CStatusBar::MoveAccount(unsigned int accountId, int newIndex)
{
    Run(new CCommand(CCommand::kMoveAccount, accountId, newIndex));
}

// On the bar's thread the result is the new button's index, or -1 for an unknown account. From
// another thread it is 0, which says nothing about the index, since the command has only been
// queued.
int CStatusBar::AddButton(unsigned int accountId, const CStatusImageStack& images)
{
    CCommand* command = new CCommand(CCommand::kAddButton, accountId, 0);
    command->m_images = images;
    return Run(command);
}

void CStatusBar::SetButton(unsigned int accountId, int index, const CStatusImageStack& images)
{
    CCommand* command = new CCommand(CCommand::kSetButton, accountId, index);
    command->m_images = images;
    Run(command);
}

void CStatusBar::RemoveButton(unsigned int accountId, int index)
{
    Run(new CCommand(CCommand::kRemoveButton, accountId, index));
}

// Takes over the command and deletes it on each path, except when it is queued, where RunQueued or
// the destructor does so.
int CStatusBar::Run(CCommand* command)
{
    // Before Create the thread id is 0 and commands run directly on the calling thread.
    if (m_dwThread != 0 && GetCurrentThreadId() != m_dwThread)
    {
        bool wake = false;
        {
            CZavLock guard(m_queueLock);
            if (m_queue.Add(command) < 0)
            {
                delete command;
                return 0;
            }
            // One message is enough for the whole queue, because RunQueued empties it. Another is
            // posted only after the flag has been cleared.
            if (!m_bWakePosted)
                wake = m_bWakePosted = true;
        }
        // A window already gone leaves the command to the destructor.
        HWND hwnd = m_hWnd;
        if (wake && hwnd)
            PostMessageW(hwnd, WM_STATUSBAR_RUN, 0, 0);
        return 0;
    }
    // Calls of the bar's own thread keep their place behind what was queued before them.
    RunQueued();
    int result = Execute(*command);
    delete command;
    return result;
}

void CStatusBar::RunQueued()
{
    for (;;)
    {
        CCommand* command = nullptr;
        {
            CZavLock guard(m_queueLock);
            if (m_queue.GetCount() == 0)
            {
                // Cleared under the same lock that found the queue empty. A command added just
                // afterwards then sees false and posts its own message; cleared outside the lock,
                // it could be left waiting.
                m_bWakePosted = false;
                return;
            }
            command = m_queue[0];
            m_queue.RemoveAt(0);
        }
        // Run with the lock free, so that other threads can go on queuing while the lists change
        // and the bar is laid out.
        Execute(*command);
        delete command;
    }
}

int CStatusBar::Execute(CCommand& command)
{
    int result = 0;
    int group = -1;
    // The other kinds need an existing group. For an unknown account they change nothing and skip
    // the layout; only adding a button reports this, with -1, since 0 is a real index.
    if (command.m_kind != CCommand::kAddGlobal && command.m_kind != CCommand::kSetGlobal &&
        command.m_kind != CCommand::kAddAccount)
    {
        group = FindGroup(command.m_nAccountId);
        if (group < 0)
            return command.m_kind == CCommand::kAddButton ? -1 : 0;
    }
    switch (command.m_kind)
    {
    case CCommand::kAddGlobal:
        result = m_globals.Add(command.m_images);
        break;
    case CCommand::kSetGlobal:
        if (m_globals.GetCount() == 0)
            return 0;
        // A negative index changes the first button. The empty list was turned away above, as it
        // has no element to assign to.
        m_globals.GetAt(command.m_nIndex < 0 ? 0 : command.m_nIndex) = command.m_images;
        break;
    case CCommand::kAddAccount:
    {
        // One group per account.
        if (FindGroup(command.m_nAccountId) >= 0)
            return 0;
        CGroup added;
        added.m_nAccountId = command.m_nAccountId;
        added.m_pButtons = new CZavArray<CStatusImageStack>(1);
        // If the list did not take the group, nothing else points to its buttons.
        if (m_groups.Add(added) < 0)
            delete added.m_pButtons;
        // An empty group shows nothing.
        return 0;
    }
    case CCommand::kRemoveAccount:
        delete m_groups[group].m_pButtons;
        m_groups.RemoveAt(group);
        break;
    case CCommand::kMoveAccount:
    {
        if (command.m_nIndex < 0 || command.m_nIndex >= m_groups.GetCount())
            return 0;
        // The copy carries the pointer to the buttons, so the button list stays where it is and
        // must not be deleted here.
        CGroup moved = m_groups[group];
        m_groups.RemoveAt(group);
        // The index is the place after the move: with groups A, B, C, moving A to 2 first leaves
        // B, C and then gives B, C, A.
        m_groups.InsertAt(command.m_nIndex, moved);
        break;
    }
    case CCommand::kAddButton:
        result = m_groups[group].m_pButtons->Add(command.m_images);
        break;
    case CCommand::kSetButton:
    {
        CZavArray<CStatusImageStack>& buttons = *m_groups[group].m_pButtons;
        if (buttons.GetCount() == 0)
            return 0;
        buttons.GetAt(command.m_nIndex < 0 ? 0 : command.m_nIndex) = command.m_images;
        break;
    }
    case CCommand::kRemoveButton:
    {
        CZavArray<CStatusImageStack>& buttons = *m_groups[group].m_pButtons;
        if (command.m_nIndex < 0 || command.m_nIndex >= buttons.GetCount())
            return 0;
        buttons.RemoveAt(command.m_nIndex);
        break;
    }
    }
    // A pressed number may now name another button.
    if (command.m_kind != CCommand::kSetGlobal && command.m_kind != CCommand::kSetButton)
        m_nPressed = -1;
    Layout();
    return result;
}

int CStatusBar::FindGroup(unsigned int accountId)
{
    for (int i = 0; i < m_groups.GetCount(); ++i)
    {
        if (m_groups[i].m_nAccountId == accountId)
            return i;
    }
    return -1;
}

int CStatusBar::GetGlobalCount()
{
    return m_globals.GetCount();
}

int CStatusBar::GetGroupCount()
{
    return m_groups.GetCount();
}

int CStatusBar::GetButtonCount(unsigned int accountId)
{
    // Tells an unknown account (-1) from one whose group is still empty (0).
    int group = FindGroup(accountId);
    return group < 0 ? -1 : m_groups[group].m_pButtons->GetCount();
}

bool CStatusBar::GetButtonImages(unsigned int accountId, int index, CStatusImageStack& images)
{
    CZavArray<CStatusImageStack>* buttons = &m_globals;
    // Account 0 stands for the global buttons, here as in FindButton and GetButtonAnchor.
    if (accountId != 0)
    {
        int group = FindGroup(accountId);
        if (group < 0)
            return false;
        buttons = m_groups[group].m_pButtons;
    }
    if (index < 0 || index >= buttons->GetCount())
        return false;
    images = (*buttons)[index];
    return true;
}

// ---- Geometry ----

int CStatusBar::Sx(int v) const
{
    return HIDPI_ScaleX(v);
}

int CStatusBar::Sy(int v) const
{
    return HIDPI_ScaleY(v);
}

// Finds the first group from which all later ones fit, going backwards from the last. Unscaled, a
// width of 240 with two globals leaves 240 - 6 - 48 - 48 = 138. With groups of 3, 2 and 3 buttons
// the last takes 72, the middle one 48, and the 18 left are too few for the first, so the limit is
// 1. A limit of 0 means that no arrows are needed.
void CStatusBar::Layout()
{
    m_nScrollLimit = 0;
    if (m_groups.GetCount() > 0)
    {
        int pitch = Sx(24);
        int available = GetClientWidth() - Sx(6) - 2 * pitch - m_globals.GetCount() * pitch;
        for (int i = m_groups.GetCount() - 1; i >= 0; --i)
        {
            int need = m_groups[i].m_pButtons->GetCount() * pitch;
            if (available < need)
            {
                m_nScrollLimit = i + 1;
                break;
            }
            available -= need;
        }
    }
    // The limit shrinks when groups go or the bar gets wider, and the offset must not stay beyond
    // it.
    if (m_nScrollOffset > m_nScrollLimit)
        m_nScrollOffset = m_nScrollLimit;
    Refresh();
}

void CStatusBar::Refresh()
{
    // Without a window there is nothing to redraw (and a null handle would redraw all).
    if (m_hWnd)
        InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Turns a flat number back into account and index. With two globals and groups of 3 and 2 buttons,
// number 6 becomes 4 after the globals and 1 after the first group: the second button of the
// second group.
bool CStatusBar::FindButton(int flat, unsigned int& accountId, int& buttonIndex)
{
    if (flat < 0)
        return false;
    if (flat < m_globals.GetCount())
    {
        accountId = 0;
        buttonIndex = flat;
        return true;
    }
    flat -= m_globals.GetCount();
    for (int i = 0; i < m_groups.GetCount(); ++i)
    {
        int count = m_groups[i].m_pButtons->GetCount();
        if (flat < count)
        {
            accountId = m_groups[i].m_nAccountId;
            buttonIndex = flat;
            return true;
        }
        flat -= count;
    }
    return false;
}

// Gives the screen position of the button's top left corner, for placing something beside it. A
// button scrolled off to the left, or an unknown one, returns false, with the point behind the
// last group.
bool CStatusBar::GetButtonAnchor(unsigned int accountId, int buttonIndex, POINT& point)
{
    RECT rect = {};
    if (m_hWnd)
        GetWindowRect(m_hWnd, &rect);
    int pitch = Sx(24);
    point.y = rect.top;
    if (accountId == 0)
    {
        point.x = rect.left + buttonIndex * pitch;
        return buttonIndex >= 0 && buttonIndex < m_globals.GetCount();
    }
    int x = rect.left + m_globals.GetCount() * pitch + Sx(6);
    if (m_nScrollLimit > 0)
        x += pitch;
    for (int i = m_nScrollOffset; i < m_groups.GetCount(); ++i)
    {
        int count = m_groups[i].m_pButtons->GetCount();
        for (int j = 0; j < count; ++j)
        {
            if (m_groups[i].m_nAccountId == accountId && j == buttonIndex)
            {
                point.x = x;
                return true;
            }
            x += pitch;
        }
        x += Sx(6);
    }
    point.x = x;
    return false;
}

// Takes an x in client coordinates and gives the button's flat number, -1 for the left arrow, -2
// for the right arrow, or ZAV_STATUSBAR_NO_HIT. It walks the same positions as Paint, so a change
// to the spacing must be made in both.
int CStatusBar::HitTest(int hit)
{
    int pitch = Sx(24);
    int gap = Sx(6);
    int right = GetClientWidth();
    int x = 0;
    int flat = 0;
    for (int i = 0; i < m_globals.GetCount(); ++i, ++flat, x += pitch)
    {
        if (hit >= x && hit < x + pitch)
            return flat;
    }
    // Unscaled, two globals cover 0 to 47 and the gap 48 to 53, so what follows starts at 54.
    x += gap;
    if (m_nScrollLimit > 0)
    {
        if (hit >= x && hit < x + pitch)
            return -1;
        x += pitch;
    }
    // Groups scrolled out of view still count, so a button keeps its number wherever the bar is
    // scrolled.
    for (int i = 0; i < m_nScrollOffset && i < m_groups.GetCount(); ++i)
        flat += m_groups[i].m_pButtons->GetCount();
    bool stopped = false;
    for (int i = m_nScrollOffset; i < m_groups.GetCount() && !stopped; ++i)
    {
        int count = m_groups[i].m_pButtons->GetCount();
        for (int j = 0; j < count; ++j, ++flat, x += pitch)
        {
            // Leaves a place free for the right arrow: at a width of 240 and a pitch of 24, the
            // last button can start at 192.
            if (x + 2 * pitch > right)
            {
                stopped = true;
                break;
            }
            if (hit >= x && hit < x + pitch)
                return flat;
        }
        if (stopped || x + 2 * pitch > right)
            break;
        x += gap;
    }
    // While the bar can scroll, all the space behind the last visible button belongs to the right
    // arrow.
    if (m_nScrollLimit > 0 && hit >= x)
        return -2;
    return ZAV_STATUSBAR_NO_HIT;
}

// ---- Drawing ----

void CStatusBar::Paint(HDC dc)
{
    CSkinIcons* icons = CSkinIcons::GetCurrent();
    RECT client = {0, 0, GetClientWidth(), GetClientHeight()};
    int height = client.bottom;
    int pitch = Sx(24);
    int gap = Sx(6);
    int imageWidth = Sx(16);
    int imageHeight = Sy(16);
    int imageLeft = (height - imageWidth) / 2;
    int imageTop = (height - imageHeight) / 2;
    int frameLeft = (height - Sx(24)) / 2;
    int frameTop = (height - Sy(24)) / 2;

    HPEN pen = CreatePen(PS_SOLID, 1, GetSkinColor(ZAV_STATUSBAR_PEN_COLOR));
    // If the pen could not be made, a stock pen stands in; stock objects are not deleted, so only
    // the bar's own pen is freed at the end.
    HGDIOBJ oldPen = SelectObject(dc, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(BLACK_PEN));
    // With the hollow brush, Rectangle draws just an outline and leaves the background and the
    // icons visible.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    Rectangle(dc, client.left, client.top, client.right, client.bottom);

    // The images of a stack share one place and are drawn in order, each over the one before. The
    // frame of a pressed button comes last, on top of them.
    auto drawStack = [&](const CStatusImageStack& stack, int x, int flat) {
        if (icons)
        {
            for (int k = 0; k < stack.GetCount(); ++k)
                icons->DrawImage(static_cast<int>(stack[k]), dc, x + imageLeft, imageTop, x + imageLeft + imageWidth,
                                 imageTop + imageHeight, true, ZAV_OPAQUE);
        }
        if (flat == m_nPressed)
            Rectangle(dc, x + frameLeft, frameTop, x + frameLeft + Sx(24), frameTop + Sy(24));
    };
    auto separator = [&](int x) {
        MoveToEx(dc, x + gap / 2 + 1, Sy(2), nullptr);
        LineTo(dc, x + gap / 2 + 1, height - Sy(2));
    };

    int x = 0;
    int flat = 0;
    for (int i = 0; i < m_globals.GetCount(); ++i, ++flat, x += pitch)
        drawStack(m_globals[i], x, flat);
    separator(x);
    x += gap;
    if (m_nScrollLimit > 0)
    {
        // The left arrow is dimmed when there is nothing further to the left, the right one when
        // the offset has reached the limit.
        if (icons)
            icons->DrawImage(ZAV_IMAGE_LEFT_ARROW, dc, x + imageLeft, imageTop, x + imageLeft + imageWidth,
                             imageTop + imageHeight, true,
                             m_nScrollOffset == 0 ? static_cast<signed char>(ZAV_DIMMED_ALPHA) : ZAV_OPAQUE);
        x += pitch;
    }
    for (int i = 0; i < m_nScrollOffset && i < m_groups.GetCount(); ++i)
        flat += m_groups[i].m_pButtons->GetCount();
    bool stopped = false;
    for (int i = m_nScrollOffset; i < m_groups.GetCount() && !stopped; ++i)
    {
        const CZavArray<CStatusImageStack>& buttons = *m_groups[i].m_pButtons;
        for (int j = 0; j < buttons.GetCount(); ++j, ++flat, x += pitch)
        {
            if (x + 2 * pitch > client.right)
            {
                stopped = true;
                break;
            }
            drawStack(buttons[j], x, flat);
        }
        if (stopped || x + 2 * pitch > client.right)
            break;
        separator(x);
        x += gap;
    }
    if (m_nScrollLimit > 0 && icons)
    {
        // Measured from the right edge, not from the last button: unscaled, with a height of 24
        // and a width of 240, the arrow starts at 240 - 4 - 16 = 220.
        int left = client.right - imageLeft - imageWidth;
        icons->DrawImage(ZAV_IMAGE_RIGHT_ARROW, dc, left, imageTop, left + imageWidth, imageTop + imageHeight, true,
                         m_nScrollOffset < m_nScrollLimit ? ZAV_OPAQUE : static_cast<signed char>(ZAV_DIMMED_ALPHA));
    }

    // The old objects go back first, because a pen still selected into the device context cannot
    // be deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    if (pen)
        DeleteObject(pen);
}

HBRUSH CStatusBar::GetBkBrush()
{
    // The program's own brush is preferred; without the service, or if it has no brush, the base
    // window's brush is used.
    if (g_pCoreService)
    {
        if (HBRUSH brush = g_pCoreService->GetBkBrush())
            return brush;
    }
    return CZavWMUI_Wnd::GetBkBrush();
}

// ---- Stylus ----

void CStatusBar::OnLButtonDown(int /*keys*/, POINT point)
{
    // With the capture the release reaches the bar even if the stylus has left it by then.
    SetCapture(m_hWnd);
    int hit = HitTest(point.x);
    if (hit == ZAV_STATUSBAR_NO_HIT)
        m_nPressed = -1;
    else if (hit == -1)
    {
        // The arrows act on the press itself, by one group each time, and set no pressed button.
        if (m_nScrollOffset >= 1)
            --m_nScrollOffset;
    }
    else if (hit == -2)
    {
        if (m_nScrollOffset < m_nScrollLimit)
            ++m_nScrollOffset;
    }
    else
        m_nPressed = hit;
    Refresh();
}

void CStatusBar::OnLButtonUp(int /*keys*/, POINT /*point*/)
{
    ReleaseCapture();
    // Also the case when a command changed the lists during the press: Execute has then reset the
    // number, and no menu opens for a button that may have moved.
    if (m_nPressed < 0)
        return;
    unsigned int accountId = 0;
    int buttonIndex = -1;
    // The button that was pressed counts, not the place of the release.
    if (FindButton(m_nPressed, accountId, buttonIndex) && m_pObserver)
        m_pObserver->ShowStatusMenu(accountId, buttonIndex);
    // Cleared after the observer returns, so the button keeps its frame during that call.
    m_nPressed = -1;
    Refresh();
}

long CStatusBar::OnMessage(unsigned int message, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // Posted by Run from another thread; this is where its queued commands reach the bar's own
    // thread.
    if (message == WM_STATUSBAR_RUN)
        RunQueued();
    return 0;
}

void CStatusBar::OnWindowPosChanged(WINDOWPOS* /*pos*/)
{
    // The owner resizes the bar with its window; what fits changes with the width.
    Layout();
}
