// The options dialog frame, its observers and the scrolling base of its pages.
#include "OptionsDlg.h"
#include <new>
#include "GlobalSettings.h"
#include "ProgramTexts.h"
#include "HIDPI.h"
#include "OptionsPages.h"

namespace
{
// Runs the settings dialog modally and gives its pages their common scrolling, control access and
// colours. Run builds the dialog on the heap, and GetPages supplies the pages and the tab to open
// at. A page measures its controls in OnInitDialog; resizing, scroll messages and focus changes
// then go through ScrollTo, which moves the controls and the stored offset together. Setting
// changes go out through NotifySettingChanged to one observer list that ends with the dialog
// itself. Work that would disturb a running store or focus move is posted to the dialog's own
// window and done in OnMessage.
const int kTextApply = 230, kTextCancel = 229;
// Both scroll arrows take this much of the row's right end (the left one starts 50 from it).
const int kArrowRoom = 52;
// Bare pointers that are not owned here: both objects must outlive their last use through the
// getters. They are null until SetMessageWindowSettings is called.
CMessageWindowSettings* s_pMessageWindowSettings = nullptr;
MMessageWindowSettingsObserver* s_pMessageWindowObserver = nullptr;
} // namespace

// ---- COptionsPage ----

COptionsPage::COptionsPage(COptionsDlg* dialog, int titleId, int tabImage, int templateId)
    : m_pDialog(dialog), m_nTitleId(titleId), m_nTabImage(tabImage), m_nTemplateId(templateId),
      m_nContentHeight(0), m_nScroll(0)
{
}

CZavString COptionsPage::GetTitle()
{
    return ProgramText(m_nTitleId);
}

CZavArray<int> COptionsPage::GetIcons()
{
    CZavArray<int> icons(1);
    icons.Add(m_nTabImage);
    return icons;
}

ZavTabDlg::TDialogInfo COptionsPage::GetDialog()
{
    ZavTabDlg::TDialogInfo info = {GetProgramInstance(), m_nTemplateId};
    return info;
}

HBRUSH COptionsPage::GetBkBrush()
{
    return GetDialogBkBrush();
}

COLORREF COptionsPage::GetTextColor()
{
    return GetDialogTextColor();
}

namespace
{
// Takes the window to measure in and the lowest bottom edge found so far through EnumChildWindows'
// single parameter.
struct TExtent
{
    HWND parent;
    int bottom;
};

BOOL CALLBACK MeasureChild(HWND child, LPARAM param)
{
    TExtent* extent = reinterpret_cast<TExtent*>(param);
    // EnumChildWindows also visits children of children, such as the edit field inside a combo
    // box; only direct children count towards the height.
    if (GetParent(child) != extent->parent)
        return TRUE;
    RECT rc;
    GetWindowRect(child, &rc);
    MapWindowPoints(nullptr, extent->parent, reinterpret_cast<POINT*>(&rc), 2);
    if (rc.bottom > extent->bottom)
        extent->bottom = rc.bottom;
    return TRUE;
}
} // namespace

void COptionsPage::OnInitDialog()
{
    // Bottom edges are taken in client coordinates, so they give the content height only while the
    // page is unscrolled. An override has to call this method, or the height stays 0 and the page
    // gets no scroll bar.
    TExtent extent = {m_hWnd, 0};
    EnumChildWindows(m_hWnd, MeasureChild, reinterpret_cast<LPARAM>(&extent));
    // A small margin below the last control, in dialog units so it scales.
    RECT margin = {0, 0, 0, 4};
    MapDialogRect(m_hWnd, &margin);
    m_nContentHeight = extent.bottom + margin.bottom;
    m_nScroll = 0;
}

void COptionsPage::OnWindowPosChanged(WINDOWPOS* /*pos*/)
{
    UpdateScrollRange();
}

void COptionsPage::UpdateScrollRange()
{
    int page = GetClientHeight();
    if (m_nContentHeight <= page || page <= 0)
    {
        ScrollTo(0);
        ShowScrollBar(m_hWnd, SB_VERT, FALSE);
        return;
    }
    // The range is inclusive and Windows stops the thumb at maximum - page + 1, hence the - 1.
    // With content 300 and page 200 the last position is 299 - 200 + 1 = 100, the same limit
    // ScrollTo uses.
    SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, m_nContentHeight - 1,
                     static_cast<UINT>(page), m_nScroll, 0};
    ShowScrollBar(m_hWnd, SB_VERT, TRUE);
    SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
    // A page that grew may be scrolled too far: content 300 at offset 100 with the page now 250
    // high has a limit of 50, so the controls move back down by 50.
    int limit = m_nContentHeight - GetClientHeight();
    if (m_nScroll > limit)
        ScrollTo(limit);
}

void COptionsPage::ScrollTo(int position)
{
    // The limit is negative when everything fits, so the clamp to 0 must come second: content 300
    // in a client height of 400 gives -100, then 0.
    int limit = m_nContentHeight - GetClientHeight();
    if (position > limit)
        position = limit;
    if (position < 0)
        position = 0;
    if (position == m_nScroll)
        return;
    // The distance is old minus new: going from 0 to 30 shifts the child controls by -30, which is
    // up. The offset must change with them, since later moves are worked out from it.
    ScrollWindowEx(m_hWnd, 0, m_nScroll - position, nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE);
    m_nScroll = position;
    SetScrollPos(m_hWnd, SB_VERT, position, TRUE);
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void COptionsPage::ScrollIntoView(HWND control)
{
    if (!control || GetParent(control) != m_hWnd)
        return;
    RECT rc;
    GetWindowRect(control, &rc);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    int height = GetClientHeight();
    // The top edge is tested first, so a control taller than the page shows its beginning. At
    // offset 40, a top of -15 scrolls to 25; a bottom of 230 in a height of 200 scrolls to 70.
    if (rc.top < 0)
        ScrollTo(m_nScroll + rc.top);
    else if (rc.bottom > height)
        ScrollTo(m_nScroll + rc.bottom - height);
}

void COptionsPage::OnCommand(int code, int /*id*/, HWND control)
{
    // Buttons send BN_SETFOCUS only with the BS_NOTIFY style. A page that overrides OnCommand
    // keeps this scrolling only if it calls this method too.
    if (code == BN_SETFOCUS || code == EN_SETFOCUS || code == CBN_SETFOCUS)
        ScrollIntoView(control);
}

long COptionsPage::OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_VSCROLL)
        return CZavWMUI_SettingsPan::OnMessage(message, wParam, lParam);
    // A line is a tenth of the visible height, 24 for 240, and at least 1 so that a tiny page
    // still moves.
    int line = GetClientHeight() / 10 > 0 ? GetClientHeight() / 10 : 1;
    int position = m_nScroll;
    switch (LOWORD(wParam))
    {
    case SB_LINEUP: position -= line; break;
    case SB_LINEDOWN: position += line; break;
    case SB_PAGEUP: position -= GetClientHeight(); break;
    case SB_PAGEDOWN: position += GetClientHeight(); break;
    case SB_TOP: position = 0; break;
    // Deliberately past the end, as the other steps may be; ScrollTo cuts it to the last valid
    // offset.
    case SB_BOTTOM: position = m_nContentHeight; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = static_cast<short>(HIWORD(wParam)); break;
    default: break;
    }
    ScrollTo(position);
    return 0;
}

void COptionsPage::SetText(int itemId, int textId)
{
    SetItemText(m_hWnd, itemId, textId);
}

bool COptionsPage::IsChecked(int itemId) const
{
    // The indeterminate state of a three-state box counts as not checked.
    return IsDlgButtonChecked(m_hWnd, itemId) == BST_CHECKED;
}

void COptionsPage::SetChecked(int itemId, bool checked)
{
    CheckDlgButton(m_hWnd, itemId, checked ? BST_CHECKED : BST_UNCHECKED);
}

void COptionsPage::Enable(int itemId, bool enable)
{
    if (HWND item = GetDlgItem(itemId))
        EnableWindow(item, enable ? TRUE : FALSE);
}

CZavString COptionsPage::GetItemText(int itemId) const
{
    HWND item = GetDlgItem(itemId);
    // A missing control, an empty text and a failed allocation all give an empty string, so
    // callers can't tell them apart.
    int length = item ? GetWindowTextLengthW(item) : 0;
    if (length <= 0)
        return CZavString();
    wchar_t* buffer = new (std::nothrow) wchar_t[length + 1];
    if (!buffer)
        return CZavString();
    GetWindowTextW(item, buffer, length + 1);
    CZavString text(buffer);
    delete[] buffer;
    return text;
}

// ---- COptionsDlg ----

COptionsDlg::COptionsDlg(CGlobalSettings* settings, const CZavArray<MSettingObserver*>& observers, bool openAtAccounts)
    : CTabbedPagesDlg(kTextApply, kTextCancel), m_pSettings(settings), m_observers(observers.GetCount() + 2),
      m_bOpenAtAccounts(openAtAccounts), m_bRebuildPosted(false)
{
    // The observers are kept as bare pointers and must outlive the dialog. Dropping null entries
    // here is what lets NotifySettingChanged call each one without a test.
    for (int i = 0; i < observers.GetCount(); ++i)
        if (observers[i])
            m_observers.Add(observers[i]);
    m_observers.Add(this);
}

COptionsDlg::~COptionsDlg()
{
}

int COptionsDlg::Run(HWND parent, CGlobalSettings* settings, const CZavArray<MSettingObserver*>& observers,
                     bool openAtAccounts)
{
    if (!settings)
        return -1;
    COptionsDlg* dlg = new (std::nothrow) COptionsDlg(settings, observers, openAtAccounts);
    if (!dlg)
        return -1;
    // The pages' track bar and up-down control.
    InitProgramControls();
    int result = dlg->DoModal(parent);
    delete dlg;
    return result;
}

void COptionsDlg::NotifySettingChanged(int code)
{
    // The calls are direct, so every observer has handled the change before this returns to the
    // page that reported it.
    for (int i = 0; i < m_observers.GetCount(); ++i)
        m_observers[i]->OnSettingChanged(code);
}

void COptionsDlg::OnSettingChanged(int code)
{
    if (code == ESettingSkin)
    {
        if (m_hWnd)
            RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    else if (code == ESettingLanguage)
    {
        // The change comes from inside a page's store: rebuilding now would delete that page
        // under its own feet, so the rebuild waits for the store loop to end.
        if (m_hWnd && !m_bRebuildPosted)
        {
            // Further language changes before the message arrives find the flag set, so one
            // rebuild serves them all.
            m_bRebuildPosted = true;
            PostMessageW(m_hWnd, WM_REBUILD_PAGES, 0, 0);
        }
    }
}

void COptionsDlg::RebuildPages()
{
    // Cleared before the store below, so that a language change raised by that store can post a
    // rebuild of its own.
    m_bRebuildPosted = false;
    int selected = GetCurrentTabId();
    // Stores what the user has entered so far, before LoadPages replaces the pages and their
    // controls. The selected tab's id was read first for the same reason.
    DoDataExchange(1);
    LoadPages();
    if (selected >= 0 && HasTab(static_cast<unsigned int>(selected)))
        SelectTab(static_cast<unsigned int>(selected));
    SetSoftKeys();
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

long COptionsDlg::OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_REBUILD_PAGES)
    {
        RebuildPages();
        return 0;
    }
    if (message == WM_SHOW_FOCUS)
    {
        ShowFocusedControl();
        return 0;
    }
    // Tab and the tab row's Up and Down move the focus here; controls that report no focus
    // change of their own (a track bar) are brought into view once the move is done.
    if (message == WM_NEXTDLGCTL)
        PostMessageW(m_hWnd, WM_SHOW_FOCUS, 0, 0);
    return CTabbedPagesDlg::OnMessage(message, wParam, lParam);
}

void COptionsDlg::OnTabChanged()
{
    CTabbedPagesDlg::OnTabChanged();
    // With more tabs than fit, the arrows are drawn over the row's right end: a selected tab
    // that reaches under them would hide the very tab the user is on.
    int rowWidth = m_rcTabRow.right - m_rcTabRow.left;
    int total = 0;
    for (int i = 0; i < m_tabs.GetCount(); ++i)
        total += m_tabs[i]->m_nWidth;
    if (total <= rowWidth || m_nSelected < 0)
        return;
    int room = rowWidth - HIDPI_ScaleX(kArrowRoom);
    // Drops tabs from the left until the selected one ends before the arrows. With five tabs of
    // 60, a row of 200 and 52 for the arrows, room is 148: tabs 0 to 2 take 180, tabs 1 to 2 take
    // 120, so the row starts at tab 1. The loop ends at the selected tab even if it alone is too
    // wide.
    while (m_nFirstVisible < m_nSelected)
    {
        int width = 0;
        for (int i = m_nFirstVisible; i <= m_nSelected; ++i)
            width += m_tabs[i]->m_nWidth;
        if (width <= room)
            break;
        ++m_nFirstVisible;
    }
}

void COptionsDlg::ShowFocusedControl()
{
    HWND focus = GetFocus();
    for (int i = 0; focus && i < GetTabCount(); ++i)
    {
        CTabItem* tab = FindTab(static_cast<unsigned int>(i));
        if (tab && i < EPageConnection && IsChild(*tab->m_pPage, focus))
        {
            // The focus may sit in a window nested inside a control. ScrollIntoView ignores
            // whatever is not a direct child of the page, so climb to that level first.
            HWND control = focus;
            while (control && GetParent(control) != *tab->m_pPage)
                control = GetParent(control);
            static_cast<COptionsPage*>(tab->m_pPage)->ScrollIntoView(control);
            return;
        }
    }
}

void COptionsDlg::GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first)
{
    // The tab ids are positions in this array, so the pages must be appended in the order of
    // TPage.
    AppendOptionsPages(this, pages);
    first = m_bOpenAtAccounts ? EPageAccounts : EPageGeneral;
}

void COptionsDlg::SetMessageWindowSettings(CMessageWindowSettings* settings, MMessageWindowSettingsObserver* observer)
{
    s_pMessageWindowSettings = settings;
    s_pMessageWindowObserver = observer;
}

CMessageWindowSettings* COptionsDlg::GetMessageWindowSettings()
{
    return s_pMessageWindowSettings;
}

MMessageWindowSettingsObserver* COptionsDlg::GetMessageWindowSettingsObserver()
{
    return s_pMessageWindowObserver;
}
