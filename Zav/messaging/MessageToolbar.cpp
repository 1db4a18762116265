// The message toolbar: child placement, taps and the focus walk through its children.
#include "MessageToolbar.h"
#include "CommonDlgs.h"
#include "HIDPI.h"
#include "MessageWindowSettings.h"
#include "../gui/ProgramTexts.h"
#include "SmileyPack.h"

namespace
{
const int kSmiliesImage = 41;
const int kSendImage = 26;

int ButtonWidth()
{
    return HIDPI_ScaleX(40);
}

bool IsInside(HWND outer, HWND window)
{
    return window && (window == outer || IsChild(outer, window));
}
} // namespace

CMessageToolbar::CMessageToolbar(CMessageWindowSettings* settings, MMessageToolbarObserver* observer)
    : m_pSmiliesBar(nullptr), m_pSmiliesButton(nullptr), m_pSendButton(nullptr), m_pSettings(settings),
      m_pObserver(observer)
{
}

CMessageToolbar* CMessageToolbar::Create(HWND parent, const RECT& rect, CMessageWindowSettings* settings,
                                         MMessageToolbarObserver* observer)
{
    CMessageToolbar* toolbar = new CMessageToolbar(settings, observer);
    if (!toolbar->UI::CZavWMUI_Wnd::Create(GetProgramInstance(), parent, WS_VISIBLE | WS_TABSTOP, rect) ||
        !static_cast<HWND>(*toolbar))
    {
        delete toolbar;
        return nullptr;
    }
    CSmileyPack* pack = GetCurrentSmileyPack();
    if (toolbar->m_pSmiliesBar && pack && pack->IsLoaded() && pack->GetCount() > 0)
        toolbar->m_pSmiliesBar->Fill();
    return toolbar;
}

CMessageToolbar::~CMessageToolbar()
{
    delete m_pSmiliesBar;
    delete m_pSmiliesButton;
    delete m_pSendButton;
}

int CMessageToolbar::DefaultHeight()
{
    return HIDPI_ScaleY(25);
}

void CMessageToolbar::OnCreate()
{
    RECT empty = {0, 0, 0, 0};
    m_pSmiliesBar = CSmiliesBar::Create(m_hWnd, empty, this);
    m_pSmiliesButton = CreateImageButton(m_hWnd, empty, kSmiliesImage);
    m_pSendButton = CreateImageButton(m_hWnd, empty, kSendImage);
    Layout();
}

void CMessageToolbar::Layout()
{
    if (!m_hWnd)
        return;
    RECT area;
    GetClientRect(m_hWnd, &area);
    area.bottom += 1;
    bool smilies = m_pSettings && m_pSettings->m_bShowToolbarSmilies;
    bool send = m_pSettings && m_pSettings->m_bShowToolbarSend;
    int step = ButtonWidth() - 1;
    int barRight = area.right - (smilies ? step : 0) - (send ? step : 0);
    if (m_pSmiliesBar)
        m_pSmiliesBar->MoveAndResize(area.left, area.top, barRight - area.left, area.bottom - area.top);
    // Each shown button starts one pixel left of what stands before it, so the last ends at
    // the right edge.
    int edge = barRight;
    CImageButton* const buttons[2] = {m_pSmiliesButton, m_pSendButton};
    const bool shown[2] = {smilies, send};
    for (int i = 0; i < 2; ++i)
    {
        if (!buttons[i])
            continue;
        if (!shown[i])
        {
            buttons[i]->Show(0);
            continue;
        }
        buttons[i]->MoveAndResize(edge - 1, area.top, ButtonWidth(), area.bottom - area.top);
        ShowWindow(*buttons[i], SW_SHOWNA);
        edge += step;
    }
}

void CMessageToolbar::OnWindowPosChanged(WINDOWPOS* pos)
{
    if (!(pos->flags & SWP_NOSIZE))
        Layout();
}

int CMessageToolbar::ShownChildren(HWND children[3]) const
{
    int count = 0;
    const UI::CZavWMUI_WndBase* const all[3] = {m_pSmiliesBar, m_pSmiliesButton, m_pSendButton};
    for (const UI::CZavWMUI_WndBase* child : all)
        if (child && static_cast<HWND>(*child) && IsWindowVisible(*child))
            children[count++] = *child;
    return count;
}

void CMessageToolbar::LeaveToolbar(bool previous)
{
    HWND parent = Parent();
    HWND next = GetNextDlgTabItem(parent, m_hWnd, previous ? TRUE : FALSE);
    if (next && !IsInside(m_hWnd, next))
        SetFocus(next);
}

long CMessageToolbar::OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NEXTDLGCTL && lParam == 0)
    {
        bool previous = wParam != 0;
        HWND children[3];
        int count = ShownChildren(children);
        HWND focus = GetFocus();
        int at = -1;
        for (int i = 0; i < count; ++i)
            if (IsInside(children[i], focus))
                at = i;
        int target = at < 0 ? -1 : at + (previous ? -1 : 1);
        if (target >= 0 && target < count)
            SetFocus(children[target]);
        else
            LeaveToolbar(previous);
        return 0;
    }
    return 0;
}

void CMessageToolbar::OnCommand(int /*code*/, int /*id*/, HWND control)
{
    if (!m_pObserver || !control)
        return;
    if (m_pSmiliesButton && control == *m_pSmiliesButton)
        m_pObserver->OnSmiliesButton(this);
    else if (m_pSendButton && control == *m_pSendButton)
        m_pObserver->OnSendButton(this);
}

void CMessageToolbar::OnChar(int character, long keyData)
{
    if (character != VK_TAB && character != VK_RETURN)
        SendMessageW(Parent(), WM_CHAR, static_cast<WPARAM>(character), static_cast<LPARAM>(keyData));
}

void CMessageToolbar::OnSetFocus(HWND lost)
{
    HWND before = GetNextDlgTabItem(Parent(), m_hWnd, TRUE);
    bool fromBefore = lost && before && IsInside(before, lost) && !IsInside(m_hWnd, lost);
    HWND children[3];
    int count = ShownChildren(children);
    if (count == 0)
        return;
    SetFocus(fromBefore ? children[0] : children[count - 1]);
}

HBRUSH CMessageToolbar::GetBkBrush()
{
    return GetDialogBkBrush();
}

void CMessageToolbar::OnSmileyClicked(CSmiliesBar* /*bar*/, int smileyIndex)
{
    if (m_pObserver)
        m_pObserver->OnSmileyChosen(this, smileyIndex);
}
