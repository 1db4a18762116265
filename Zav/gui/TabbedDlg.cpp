// The paged dialog frame: tab row, stylus and keys, blinking, and the plug-in page dialogs.
#include "TabbedDlg.h"
#include "HIDPI.h"
#include "ProgramTexts.h"
#include "SkinIcons.h"
#include "ZavGuiRes.h"
#include "ZavSync.h"
#include "ProtocolsManager.h"
#include "ContactListData.h"
#include "CoreServices.h"

namespace
{
const int kRightArrowImage = 45;
const int kLeftArrowImage = 46;
const wchar_t kFocusButtonOwner[] = L"ZavTabRowDlg";

void DrawSkinIcon(int index, HDC dc, int x, int y)
{
    if (CSkinIcons* icons = CSkinIcons::GetCurrent())
    {
        POINT pt = {x, y};
        icons->DrawIcon(index, dc, pt, -1);
    }
}
} // namespace

// ---- CTabItem ----

CTabItem::CTabItem(unsigned int id, UI::CZavWMUI_WndBase* page, const CZavString& caption,
                   const CZavArray<int>& icons)
    : m_nId(id), m_pPage(page), m_nWidth(0), m_icons(icons), m_sCaption(caption), m_nBlinkIcon(-1)
{
}

CTabItem::~CTabItem()
{
    delete m_pPage;
}

// ---- CTabbedDlg ----

CTabbedDlg::CTabbedDlg()
    : m_tabs(10), m_nSelected(-1), m_nFirstVisible(0), m_bRightOverflow(false), m_bLeftOverflow(false),
      m_nBlinking(0), m_hFocusButton(nullptr), m_bRowHasFocus(true), m_nPressedTab(-1), m_nPressX(0),
      m_nPressTick(0), m_bRowPress(false), m_nRowPressX(0), m_pButtonProc(nullptr)
{
    SetRectEmpty(&m_rcPage);
    SetRectEmpty(&m_rcTabRow);
}

CTabbedDlg::~CTabbedDlg()
{
    RemoveAllTabs();
    if (m_hFocusButton && IsWindow(m_hFocusButton))
        DestroyWindow(m_hFocusButton);
    m_hFocusButton = nullptr;
}

int CTabbedDlg::DoModal(HWND parent)
{
    return CZavWMUI_Dlg::DoModal(IDD_ZAV_TABBED, GetProgramInstance(), parent);
}

HWND CTabbedDlg::Create(HWND parent)
{
    return CZavWMUI_Dlg::Create(IDD_ZAV_TABBED, GetProgramInstance(), parent);
}

int CTabbedDlg::IndexOf(unsigned int id) const
{
    for (int i = 0; i < m_tabs.GetCount(); ++i)
        if (m_tabs[i]->m_nId == id)
            return i;
    return -1;
}

void CTabbedDlg::MeasureTab(CTabItem* tab)
{
    int width = 0;
    if (tab->m_sCaption.GetLength() > 0 && m_hWnd)
    {
        HDC dc = GetDC(m_hWnd);
        HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SIZE size = {};
        GetTextExtentPoint32W(dc, tab->m_sCaption.c_str(), tab->m_sCaption.GetLength(), &size);
        SelectObject(dc, old);
        ReleaseDC(m_hWnd, dc);
        width = size.cx;
    }
    if (tab->m_icons.GetCount() > 0)
        width += HIDPI_ScaleX(20);
    tab->m_nWidth = width + 2 * HIDPI_ScaleX(4);
}

void CTabbedDlg::ComputeAreas()
{
    if (!m_hWnd)
        return;
    HDC dc = GetDC(m_hWnd);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    ReleaseDC(m_hWnd, dc);
    int rowHeight = static_cast<int>(1.5 * metrics.tmHeight);
    RECT client;
    GetClientRect(m_hWnd, &client);
    int bar = GetBottomBarHeight();
    m_rcPage = client;
    m_rcPage.bottom -= HIDPI_ScaleY(1) + bar + rowHeight;
    m_rcTabRow = client;
    m_rcTabRow.bottom = client.bottom - bar;
    m_rcTabRow.top = m_rcTabRow.bottom - rowHeight;
}

int CTabbedDlg::AddTab(unsigned int id, UI::CZavWMUI_WndBase* page, const CZavString& caption,
                       const CZavArray<int>& icons)
{
    CTabItem* tab = new (std::nothrow) CTabItem(id, page, caption, icons);
    if (!tab)
    {
        delete page;
        return -1;
    }
    MeasureTab(tab);
    if (page && static_cast<HWND>(*page))
    {
        page->Show(0);
        page->MoveAndResize(m_rcPage);
    }
    int index = m_tabs.Add(tab);
    InvalidateTabRow();
    return index;
}

void CTabbedDlg::SelectIndex(int index)
{
    if (index < 0 || index >= m_tabs.GetCount())
        return;
    if (m_nSelected >= 0 && m_nSelected < m_tabs.GetCount() && m_nSelected != index)
    {
        UI::CZavWMUI_WndBase* old = m_tabs[m_nSelected]->m_pPage;
        if (old && static_cast<HWND>(*old))
            old->Show(0);
    }
    m_nSelected = index;
    CTabItem* tab = m_tabs[index];
    if (tab->m_pPage && static_cast<HWND>(*tab->m_pPage))
    {
        tab->m_pPage->MoveAndResize(m_rcPage);
        tab->m_pPage->Show(1);
    }
    if (m_hFocusButton)
        SetWindowPos(m_hFocusButton, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    StopTabBlink(tab->m_nId);
    if (m_hFocusButton)
        SetFocus(m_hFocusButton);
    BringSelectionIntoView();
    OnTabChanged();
    InvalidateTabRow();
}

void CTabbedDlg::SelectTab(unsigned int id)
{
    SelectIndex(IndexOf(id));
}

void CTabbedDlg::RemoveTab(unsigned int id)
{
    int index = IndexOf(id);
    if (index < 0)
        return;
    StopTabBlink(id);
    CTabItem* tab = m_tabs[index];
    m_tabs.RemoveAt(index);
    delete tab;
    int count = m_tabs.GetCount();
    if (m_nFirstVisible >= count)
        m_nFirstVisible = count > 0 ? count - 1 : 0;
    if (count == 0)
    {
        m_nSelected = -1;
        m_nFirstVisible = 0;
        if (m_hWnd)
            ShowWindow(m_hWnd, SW_HIDE);
        return;
    }
    if (index < m_nSelected)
        --m_nSelected;
    else if (index == m_nSelected)
    {
        m_nSelected = -1;
        SelectIndex(index < count ? index : count - 1);
        return;
    }
    BringSelectionIntoView();
    InvalidateTabRow();
}

void CTabbedDlg::RemoveAllTabs()
{
    if (m_hWnd)
        KillTimer(m_hWnd, kBlinkTimer);
    m_nBlinking = 0;
    for (int i = 0; i < m_tabs.GetCount(); ++i)
        delete m_tabs[i];
    m_tabs = CZavArray<CTabItem*>(10);
    m_nSelected = -1;
    m_nFirstVisible = 0;
}

void CTabbedDlg::SetTabCaption(unsigned int id, const CZavString& caption)
{
    int index = IndexOf(id);
    if (index < 0)
        return;
    m_tabs[index]->m_sCaption = caption;
    MeasureTab(m_tabs[index]);
    InvalidateTabRow();
}

void CTabbedDlg::SetTabIcons(unsigned int id, const CZavArray<int>& icons)
{
    int index = IndexOf(id);
    if (index < 0)
        return;
    m_tabs[index]->m_icons = icons;
    InvalidateTabRow();
}

void CTabbedDlg::StartTabBlink(unsigned int id, int skinImage)
{
    int index = IndexOf(id);
    if (index < 0)
        return;
    bool was = m_tabs[index]->m_nBlinkIcon != -1;
    m_tabs[index]->m_nBlinkIcon = skinImage;
    if (!was && skinImage != -1)
    {
        if (CZavCriticalSection::InterlockedIncrement(&m_nBlinking) == 1 && m_hWnd)
            SetTimer(m_hWnd, kBlinkTimer, kBlinkPeriodMs, nullptr);
    }
    InvalidateTabRow();
}

void CTabbedDlg::StopTabBlink(unsigned int id)
{
    int index = IndexOf(id);
    if (index < 0 || m_tabs[index]->m_nBlinkIcon == -1)
        return;
    m_tabs[index]->m_nBlinkIcon = -1;
    if (CZavCriticalSection::InterlockedDecrement(&m_nBlinking) <= 0)
    {
        m_nBlinking = 0;
        if (m_hWnd)
            KillTimer(m_hWnd, kBlinkTimer);
    }
    InvalidateTabRow();
}

bool CTabbedDlg::HasTab(unsigned int id) const
{
    return IndexOf(id) >= 0;
}

CTabItem* CTabbedDlg::FindTab(unsigned int id) const
{
    int index = IndexOf(id);
    return index >= 0 ? m_tabs[index] : nullptr;
}

int CTabbedDlg::GetTabIdOfPage(UI::CZavWMUI_WndBase* page) const
{
    for (int i = 0; i < m_tabs.GetCount(); ++i)
        if (m_tabs[i]->m_pPage == page)
            return static_cast<int>(m_tabs[i]->m_nId);
    return -1;
}

int CTabbedDlg::GetCurrentTabId() const
{
    return m_nSelected >= 0 && m_nSelected < m_tabs.GetCount() ? static_cast<int>(m_tabs[m_nSelected]->m_nId) : -1;
}

void CTabbedDlg::LayoutTabs()
{
    ComputeAreas();
    for (int i = 0; i < m_tabs.GetCount(); ++i)
    {
        MeasureTab(m_tabs[i]);
        UI::CZavWMUI_WndBase* page = m_tabs[i]->m_pPage;
        if (page && static_cast<HWND>(*page))
            page->MoveAndResize(m_rcPage);
    }
    BringSelectionIntoView();
    InvalidateTabRow();
}

void CTabbedDlg::InvalidateTabRow()
{
    if (!m_hWnd)
        return;
    RECT rc = m_rcTabRow;
    rc.top -= HIDPI_ScaleY(1);
    InvalidateRect(m_hWnd, &rc, FALSE);
}

void CTabbedDlg::BringSelectionIntoView()
{
    if (m_nSelected < 0)
        return;
    if (m_nSelected <= m_nFirstVisible)
    {
        m_nFirstVisible = m_nSelected;
        return;
    }
    int rowWidth = m_rcTabRow.right - m_rcTabRow.left;
    for (;;)
    {
        int width = 0;
        for (int i = m_nFirstVisible; i <= m_nSelected; ++i)
            width += m_tabs[i]->m_nWidth;
        if (width <= rowWidth || m_nFirstVisible >= m_nSelected)
            break;
        ++m_nFirstVisible;
    }
}

int CTabbedDlg::GetTabLeft(int index) const
{
    if (index < m_nFirstVisible || index >= m_tabs.GetCount())
        return -1;
    int x = m_rcTabRow.left;
    for (int i = m_nFirstVisible; i < index; ++i)
    {
        x += m_tabs[i]->m_nWidth;
        if (x >= m_rcTabRow.right)
            return -1;
    }
    return x;
}

int CTabbedDlg::HitTestRow(POINT pt) const
{
    if (!PtInRect(&m_rcTabRow, pt))
        return HIT_NONE;
    int middle = (m_rcTabRow.top + m_rcTabRow.bottom) / 2;
    int arrowHalf = HIDPI_ScaleY(8);
    if (pt.y >= middle - arrowHalf && pt.y < middle + arrowHalf)
    {
        int right = m_rcTabRow.right - HIDPI_ScaleX(32);
        if (m_bRightOverflow && pt.x >= right && pt.x < right + HIDPI_ScaleX(16))
            return HIT_RIGHT_ARROW;
        int left = m_rcTabRow.right - HIDPI_ScaleX(50);
        if (m_bLeftOverflow && pt.x >= left && pt.x < left + HIDPI_ScaleX(16))
            return HIT_LEFT_ARROW;
    }
    int x = m_rcTabRow.left;
    for (int i = m_nFirstVisible; i < m_tabs.GetCount(); ++i)
    {
        x += m_tabs[i]->m_nWidth;
        if (x > pt.x || x >= m_rcTabRow.right)
            return i;
    }
    return HIT_NONE;
}

void CTabbedDlg::Paint(HDC dc)
{
    RECT row = m_rcTabRow;
    FillRect(dc, &row, GetSysColorBrush(COLOR_BTNFACE));
    int one = HIDPI_ScaleX(1), oneV = HIDPI_ScaleY(1);
    RECT line = {row.left, row.top, row.right, row.top + oneV};
    FillRect(dc, &line, GetSysColorBrush(COLOR_WINDOWFRAME));

    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    bool blinkOn = (GetTickCount() / 500) % 2 == 1;
    m_bRightOverflow = false;
    m_bLeftOverflow = m_nFirstVisible > 0;
    int x = row.left;
    for (int i = m_nFirstVisible; i < m_tabs.GetCount(); ++i)
    {
        CTabItem* tab = m_tabs[i];
        RECT box = {x, row.top, x + tab->m_nWidth, row.bottom};
        if (i == m_nSelected)
        {
            RECT joined = box;
            joined.top -= 1;
            POINT origin = {0, 0};
            ClientToScreen(m_hWnd, &origin);
            SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
            FillRect(dc, &joined, GetBkBrush());
            if (m_bRowHasFocus)
            {
                int middle = (row.top + row.bottom) / 2;
                RECT frame = {box.left + HIDPI_ScaleX(3), middle - HIDPI_ScaleY(9), box.right - HIDPI_ScaleX(3),
                              middle + HIDPI_ScaleY(9)};
                HBRUSH highlight = GetSysColorBrush(COLOR_HIGHLIGHT);
                RECT edges[4] = {{frame.left, frame.top, frame.right, frame.top + oneV},
                                 {frame.left, frame.bottom - oneV, frame.right, frame.bottom},
                                 {frame.left, frame.top, frame.left + one, frame.bottom},
                                 {frame.right - one, frame.top, frame.right, frame.bottom}};
                for (const RECT& edge : edges)
                    FillRect(dc, &edge, highlight);
            }
        }
        int iconY = (row.top + row.bottom) / 2 - HIDPI_ScaleY(8);
        if (tab->m_icons.GetCount() > 0)
        {
            if (tab->m_nBlinkIcon == -1)
            {
                for (int k = 0; k < tab->m_icons.GetCount(); ++k)
                    DrawSkinIcon(tab->m_icons[k], dc, x + HIDPI_ScaleX(4), iconY);
            }
            else if (blinkOn)
                DrawSkinIcon(tab->m_nBlinkIcon, dc, x + HIDPI_ScaleX(4), iconY);
        }
        RECT text = box;
        text.left = x + HIDPI_ScaleX(4) + (tab->m_icons.GetCount() > 0 ? HIDPI_ScaleX(20) : 0);
        DrawTextW(dc, tab->m_sCaption.c_str(), tab->m_sCaption.GetLength(), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        x += tab->m_nWidth;
        if (x >= row.right)
        {
            m_bRightOverflow = true;
            break;
        }
        RECT separator = {x, row.top + oneV, x + one, row.bottom};
        FillRect(dc, &separator, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    // A tab that ends exactly at the right edge still hides the ones after it.
    if (!m_bRightOverflow && x >= row.right && m_nFirstVisible < m_tabs.GetCount())
        m_bRightOverflow = true;
    SelectObject(dc, oldFont);

    int arrowY = (row.top + row.bottom) / 2 - HIDPI_ScaleY(8);
    if (m_bRightOverflow || m_bLeftOverflow)
    {
        // The arrows sit on a plain strip so the captions under them do not show through.
        RECT strip = {row.right - HIDPI_ScaleX(52), row.top + oneV, row.right, row.bottom};
        FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
    }
    if (m_bRightOverflow)
        DrawSkinIcon(kRightArrowImage, dc, row.right - HIDPI_ScaleX(32), arrowY);
    if (m_bLeftOverflow)
        DrawSkinIcon(kLeftArrowImage, dc, row.right - HIDPI_ScaleX(50), arrowY);
}

HBRUSH CTabbedDlg::GetBkBrush()
{
    return GetDialogBkBrush();
}

COLORREF CTabbedDlg::GetTextColor()
{
    return GetDialogTextColor();
}

LRESULT CALLBACK CTabbedDlg::FocusButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND dialog = GetParent(hwnd);
    CTabbedDlg* self = reinterpret_cast<CTabbedDlg*>(GetPropW(hwnd, kFocusButtonOwner));
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    WNDPROC base = self->m_pButtonProc;
    switch (message)
    {
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS | CallWindowProcW(base, hwnd, message, wParam, lParam);
    case WM_KEYDOWN:
        if (!SendMessageW(dialog, WM_TABROW_KEY, wParam, lParam))
            return 0;
        break;
    case WM_CHAR:
        SendMessageW(dialog, WM_CHAR, wParam, lParam);
        return 0;
    case WM_NCDESTROY:
        RemovePropW(hwnd, kFocusButtonOwner);
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
        self->m_hFocusButton = nullptr;
        break;
    default:
        break;
    }
    return CallWindowProcW(base, hwnd, message, wParam, lParam);
}

void CTabbedDlg::OnInitDialog()
{
    CZavWMUI_BigDlg::OnInitDialog();
    // Under the pages: clipped by them and last in the stacking order.
    m_hFocusButton = CreateWindowExW(0, L"BUTTON", L"FB",
                                     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_CLIPSIBLINGS | BS_NOTIFY,
                                     0, 0, 50, 20, m_hWnd, nullptr, GetProgramInstance(), nullptr);
    if (m_hFocusButton)
    {
        SetPropW(m_hFocusButton, kFocusButtonOwner, this);
        m_pButtonProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_hFocusButton, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FocusButtonProc)));
    }
    ComputeAreas();
}

int CTabbedDlg::DoDataExchange(int save)
{
    for (int i = 0; i < m_tabs.GetCount(); ++i)
    {
        UI::CZavWMUI_Dlg* page = dynamic_cast<UI::CZavWMUI_Dlg*>(m_tabs[i]->m_pPage);
        // A page whose template could not be made has no controls: storing it would write
        // every one of its values as empty.
        if (page && static_cast<HWND>(*page) && !page->DoDataExchange(save))
            return 0;
    }
    return 1;
}

void CTabbedDlg::OnScreenSizeChanged()
{
    LayoutTabs();
}

void CTabbedDlg::OnWindowPosChanged(WINDOWPOS* pos)
{
    if (pos && !(pos->flags & SWP_NOSIZE))
        LayoutTabs();
}

void CTabbedDlg::OnActivate(int state, int minimized, HWND other)
{
    CZavWMUI_BigDlg::OnActivate(state, minimized, other);
    if (state != WA_INACTIVE && m_nSelected >= 0)
        StopTabBlink(m_tabs[m_nSelected]->m_nId);
}

void CTabbedDlg::OnTabChanged() {}
void CTabbedDlg::OnTabDoubleTap() {}
int CTabbedDlg::GetBottomBarHeight() { return 0; }

long CTabbedDlg::OnRowKey(int key)
{
    int count = m_tabs.GetCount();
    switch (key)
    {
    case VK_RIGHT:
        if (count > 0)
            SelectIndex(m_nSelected + 1 >= count || m_nSelected < 0 ? 0 : m_nSelected + 1);
        break;
    case VK_LEFT:
        if (count > 0)
            SelectIndex(m_nSelected <= 0 ? count - 1 : m_nSelected - 1);
        break;
    case VK_UP:
        PostMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0);
        break;
    case VK_DOWN:
    case VK_TAB:
        PostMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0);
        break;
    default:
        return 1;
    }
    BringSelectionIntoView();
    InvalidateTabRow();
    return 0;
}

long CTabbedDlg::OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TABROW_KEY)
    {
        long result = m_bRowHasFocus ? OnRowKey(static_cast<int>(wParam)) : 1;
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
        return 1;
    }
    return CZavWMUI_BigDlg::OnMessage(message, wParam, lParam);
}

void CTabbedDlg::OnCommand(int code, int id, HWND control)
{
    if (control && control == m_hFocusButton)
    {
        if (code == BN_SETFOCUS || code == BN_KILLFOCUS)
        {
            m_bRowHasFocus = code == BN_SETFOCUS;
            BringSelectionIntoView();
            InvalidateTabRow();
        }
        return;
    }
    CZavWMUI_BigDlg::OnCommand(code, id, control);
}

void CTabbedDlg::OnTimer(unsigned int id, TIMERPROC /*proc*/)
{
    if (id == kBlinkTimer)
        InvalidateTabRow();
}

void CTabbedDlg::OnLButtonDown(int /*keys*/, POINT point)
{
    int hit = HitTestRow(point);
    if (hit == HIT_NONE)
        return;
    m_bRowPress = true;
    m_nRowPressX = point.x;
    if (hit < 0)
        return;
    DWORD now = GetTickCount();
    int apart = point.x - m_nPressX;
    if (apart < 0)
        apart = -apart;
    if (m_nPressTick && now - m_nPressTick < kDoubleTapMs && apart < HIDPI_ScaleX(kTapSlop))
    {
        OnTabDoubleTap();
        ReleaseCapture();
        m_nPressedTab = -1;
        m_nPressTick = 0;
        m_bRowPress = false;
        return;
    }
    m_nPressedTab = hit;
    m_nPressX = point.x;
    m_nPressTick = now;
    SetCapture(m_hWnd);
}

void CTabbedDlg::OnMouseMove(int /*keys*/, POINT point)
{
    if (m_nPressedTab < 0 || GetCapture() != m_hWnd)
        return;
    int first = 0, accumulated = 0;
    int x = point.x - m_rcTabRow.left;
    for (int i = m_nPressedTab - 1; i >= 0; --i)
    {
        accumulated += m_tabs[i]->m_nWidth;
        if (accumulated >= x)
        {
            first = i + 1;
            break;
        }
    }
    if (first != m_nFirstVisible)
    {
        m_nFirstVisible = first;
        InvalidateTabRow();
    }
}

void CTabbedDlg::OnLButtonUp(int /*keys*/, POINT point)
{
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    if (!m_bRowPress)
        return;
    m_bRowPress = false;
    int moved = point.x - m_nRowPressX;
    if (moved < 0)
        moved = -moved;
    int pressed = m_nPressedTab;
    m_nPressedTab = -1;
    if (moved >= HIDPI_ScaleX(kTapSlop))
    {
        // A drag ends where the stylus left the row.
        if (pressed >= 0)
        {
            m_nPressedTab = pressed;
            OnMouseMove(0, point);
            m_nPressedTab = -1;
        }
        return;
    }
    int hit = HitTestRow(point);
    int count = m_tabs.GetCount();
    if (hit == HIT_RIGHT_ARROW)
    {
        if (m_nFirstVisible + 1 < count)
            ++m_nFirstVisible;
        InvalidateTabRow();
    }
    else if (hit == HIT_LEFT_ARROW)
    {
        if (m_nFirstVisible > 0)
            --m_nFirstVisible;
        InvalidateTabRow();
    }
    else if (hit >= 0 && hit == m_nSelected)
    {
        if (m_hFocusButton)
            SetFocus(m_hFocusButton);
        InvalidateTabRow();
    }
    else if (hit >= 0)
    {
        SelectIndex(hit);
        UI::CZavWMUI_WndBase* page = m_tabs[hit]->m_pPage;
        if (page && static_cast<HWND>(*page))
            SetFocus(*page);
    }
}

// ---- CTabbedPagesDlg ----

CTabbedPagesDlg::CTabbedPagesDlg(int leftTextId, int rightTextId)
    : m_nLeftTextId(leftTextId), m_nRightTextId(rightTextId)
{
}

void CTabbedPagesDlg::OnInitDialog()
{
    CTabbedDlg::OnInitDialog();
    LoadPages();
}

void CTabbedPagesDlg::LoadPages()
{
    RemoveAllTabs();
    CZavArray<ZavTabDlg::IPan*> pages(10);
    int first = 0;
    GetPages(pages, first);
    if (pages.GetCount() == 0)
    {
        ::EndDialog(m_hWnd, IDCANCEL);
        return;
    }
    for (int i = 0; i < pages.GetCount(); ++i)
    {
        UI::CZavWMUI_SettingsPan* page = static_cast<UI::CZavWMUI_SettingsPan*>(pages[i]);
        if (!page)
            continue;
        page->Create(m_hWnd);
        CZavArray<int> icons = pages[i]->GetIcons();
        CZavString title = pages[i]->GetTitle();
        AddTab(static_cast<unsigned int>(GetTabCount()), page, title, icons);
    }
    int count = GetTabCount();
    if (count == 0)
    {
        ::EndDialog(m_hWnd, IDCANCEL);
        return;
    }
    if (first < 0)
        first = 0;
    SelectIndex(first >= count ? count - 1 : first);
}

int CTabbedPagesDlg::GetSoftKeyCap(TSoftKey key, CZavString& caption)
{
    caption = ProgramText(key == ESoftKeyLeft ? m_nLeftTextId : m_nRightTextId);
    return 1;
}

void CTabbedPagesDlg::OnSoftKey(TSoftKey key)
{
    if (key == ESoftKeyLeft)
        DoDataExchange(1);
    else
        ::EndDialog(m_hWnd, IDCANCEL);
}

// ---- The plug-in page dialogs ----

CContactDetailsDlg* g_pContactDetailsDlg = nullptr;
CAccountDetailsDlg* g_pAccountDetailsDlg = nullptr;

namespace
{
const int kTextApply = 230, kTextCancel = 229, kTextUpdate = 232, kTextClose = 233;
}

CAccountSettingsDlg::CAccountSettingsDlg(unsigned int accountId)
    : CTabbedPagesDlg(kTextApply, kTextCancel), m_nAccountId(accountId)
{
}

void CAccountSettingsDlg::GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first)
{
    first = 0;
    if (g_pProtocolsManager)
        g_pProtocolsManager->GetOptionsDlgInfo(m_nAccountId, &pages);
}

CContactDetailsDlg::CContactDetailsDlg(unsigned int contactId)
    : CTabbedPagesDlg(kTextUpdate, kTextClose), m_nContactId(contactId)
{
}

void CContactDetailsDlg::GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first)
{
    first = 0;
    if (!g_pProtocolsManager || !g_pContactListData)
        return;
    unsigned int account = g_pContactListData->GetItemAccount(m_nContactId);
    g_pProtocolsManager->GetContactDetailsDlgInfo(account, m_nContactId, &pages);
}

CAccountDetailsDlg::CAccountDetailsDlg(unsigned int accountId)
    : CTabbedPagesDlg(kTextUpdate, kTextClose), m_nAccountId(accountId)
{
}

void CAccountDetailsDlg::GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first)
{
    first = 0;
    if (g_pProtocolsManager)
        g_pProtocolsManager->GetAccountDetailsDlgInfo(m_nAccountId, &pages);
}

int RunAccountSettingsDlg(HWND parent, unsigned int accountId)
{
    CAccountSettingsDlg* dlg = new (std::nothrow) CAccountSettingsDlg(accountId);
    if (!dlg)
        return -1;
    int result = dlg->DoModal(parent);
    delete dlg;
    return result;
}

int RunContactDetailsDlg(HWND parent, unsigned int contactId)
{
    CContactDetailsDlg* dlg = new (std::nothrow) CContactDetailsDlg(contactId);
    if (!dlg)
        return -1;
    g_pContactDetailsDlg = dlg;
    int result = dlg->DoModal(parent);
    g_pContactDetailsDlg = nullptr;
    delete dlg;
    return result;
}

int RunAccountDetailsDlg(HWND parent, unsigned int accountId)
{
    CAccountDetailsDlg* dlg = new (std::nothrow) CAccountDetailsDlg(accountId);
    if (!dlg)
        return -1;
    g_pAccountDetailsDlg = dlg;
    int result = dlg->DoModal(parent);
    g_pAccountDetailsDlg = nullptr;
    delete dlg;
    return result;
}
