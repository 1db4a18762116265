// Image grid of equal cells in rows and columns.
#include "ZavWMUI_ListImageCtrl.h"
#include "ZavWMUI_ImageGrid.h"

namespace UI
{

namespace
{
int AtLeastOne(int value)
{
    return value < 1 ? 1 : value;
}
} // namespace

CZavWMUI_ListImageCtrl::CZavWMUI_ListImageCtrl(MLICtrlObserver* observer, int count, int width, int height,
                                               int horizontalGap, int verticalGap)
    : CZavWMUI_ScrollWnd(10), m_nCount(count), m_nWidth(width), m_nHeight(height), m_nColumns(0), m_nRows(0),
      m_nHGap(horizontalGap), m_nVGap(verticalGap), m_nSelection(-1), m_pObserver(observer), m_nLayoutWidth(-1),
      m_nLayoutHeight(-1)
{
}

void CZavWMUI_ListImageCtrl::RedrawImage(int /*index*/, const RECT& /*cell*/, HDC /*dc*/) {}
void CZavWMUI_ListImageCtrl::LayoutItem(int /*index*/, const RECT& /*cell*/) {}

void CZavWMUI_ListImageCtrl::OnCreate()
{
    CZavWMUI_ScrollWnd::OnCreate();
    Layout();
}

void CZavWMUI_ListImageCtrl::OnWindowPosChanged(WINDOWPOS* pos)
{
    if (pos->flags & SWP_NOSIZE)
        return;
    RECT rc;
    GetWindowRect(m_hWnd, &rc);
    if (rc.right - rc.left != m_nLayoutWidth || rc.bottom - rc.top != m_nLayoutHeight)
        Layout();
}

void CZavWMUI_ListImageCtrl::Layout()
{
    RECT window;
    GetWindowRect(m_hWnd, &window);
    m_nLayoutWidth = window.right - window.left;
    m_nLayoutHeight = window.bottom - window.top;

    int position = GetScrollPos();
    SetScrollInfo(0, 0, 0, 0);
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    InflateRect(&rc, -1, -1);
    int innerWidth = rc.right - rc.left;
    int innerHeight = rc.bottom - rc.top;
    int cellX = AtLeastOne(m_nWidth + m_nHGap);
    int cellY = AtLeastOne(m_nHeight + m_nVGap);
    m_nColumns = AtLeastOne((innerWidth + m_nHGap) / cellX);
    m_nRows = m_nCount > 0 ? (m_nCount + m_nColumns - 1) / m_nColumns : 0;
    if ((innerHeight + m_nVGap) / cellY < m_nRows)
    {
        innerWidth -= GetSystemMetrics(SM_CXVSCROLL);
        m_nColumns = AtLeastOne((innerWidth + m_nHGap) / cellX);
        m_nRows = (m_nCount + m_nColumns - 1) / m_nColumns;
        m_nScrollTic = m_nHeight + m_nVGap;
        SetScrollInfo(0, m_nRows * (m_nHeight + m_nVGap) - m_nVGap, GetClientHeight(), position);
    }
    for (int i = 0; i < m_nCount; ++i)
    {
        RECT cell;
        GetCellRect(i, &cell);
        LayoutItem(i, cell);
    }
    BringSelectionIntoView();
}

bool CZavWMUI_ListImageCtrl::GetCellRect(int index, RECT* cell) const
{
    if (index < 0 || index >= m_nCount || m_nColumns < 1)
        return false;
    int row = index / m_nColumns;
    int column = index - row * m_nColumns;
    cell->left = column * (m_nWidth + m_nHGap) + 1;
    cell->right = cell->left + m_nWidth;
    cell->top = row * (m_nHeight + m_nVGap) - GetScrollPos() + 1;
    cell->bottom = cell->top + m_nHeight;
    return true;
}

int CZavWMUI_ListImageCtrl::HitTest(int x, int y) const
{
    if (m_nColumns < 1 || x <= 0 || x >= m_nColumns * (m_nWidth + m_nHGap) - m_nHGap || y <= 0)
        return -1;
    int cellX = AtLeastOne(m_nWidth + m_nHGap);
    int cellY = AtLeastOne(m_nHeight + m_nVGap);
    int content = y + GetScrollPos() - 1;
    int row = content / cellY;
    if (row >= m_nRows || content > row * cellY + m_nHeight)
        return -1;
    int column = (x - 1) / cellX;
    if (column >= m_nColumns || (x - 1) - column * cellX > m_nWidth)
        return -1;
    int index = row * m_nColumns + column;
    return index < m_nCount ? index : -1;
}

void CZavWMUI_ListImageCtrl::BringSelectionIntoView()
{
    RECT cell;
    if (!GetCellRect(m_nSelection, &cell))
        return;
    if (cell.top < 0 || cell.bottom > GetClientHeight())
    {
        ScrollImageGridTo(m_hWnd, cell.top + GetScrollPos() - m_nVGap);
        Redraw();
    }
}

int CZavWMUI_ListImageCtrl::SetSelectImage(int index)
{
    if (index < 0 || index >= m_nCount)
        index = 0;
    m_nSelection = index;
    BringSelectionIntoView();
    Redraw();
    return m_nSelection;
}

long CZavWMUI_ListImageCtrl::OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETDLGCODE)
        return DLGC_WANTARROWS;
    return CZavWMUI_ScrollWnd::OnMessage(message, wParam, lParam);
}

void CZavWMUI_ListImageCtrl::MoveSelection(int index)
{
    if (index == m_nSelection)
        return;
    m_nSelection = index;
    BringSelectionIntoView();
    Redraw();
    if (m_pObserver)
        m_pObserver->OnImageSelected(this, m_nSelection);
}

void CZavWMUI_ListImageCtrl::OnKeyDown(int key)
{
    if (m_nColumns < 1)
        return;
    int sel = m_nSelection;
    bool selected = sel >= 0 && sel < m_nCount;
    switch (key)
    {
    case VK_RETURN:
        if (selected && m_pObserver)
            m_pObserver->OnImageChosen(this, sel);
        break;
    case VK_LEFT:
        if (sel > 0)
            MoveSelection(sel - 1);
        break;
    case VK_RIGHT:
        if (sel < m_nCount - 1)
            MoveSelection(sel + 1);
        break;
    case VK_UP:
        if (selected)
            MoveSelection(sel >= m_nColumns ? sel - m_nColumns : 0);
        break;
    case VK_DOWN:
        if (selected)
        {
            bool nextRow = sel / m_nColumns + 1 < m_nRows;
            MoveSelection(nextRow && sel + m_nColumns < m_nCount ? sel + m_nColumns : m_nCount - 1);
        }
        break;
    default:
        break;
    }
}

void CZavWMUI_ListImageCtrl::OnLButtonDown(int /*keys*/, POINT point)
{
    m_nSelection = HitTest(point.x, point.y);
    BringSelectionIntoView();
    Redraw();
    if (m_nSelection >= 0 && m_pObserver)
        m_pObserver->OnImageChosen(this, m_nSelection);
}

void CZavWMUI_ListImageCtrl::Paint(HDC dc)
{
    RECT cell;
    if (GetCellRect(m_nSelection, &cell))
        DrawImageHighlight(dc, cell);
    int height = GetClientHeight();
    for (int i = 0; i < m_nCount; ++i)
        if (GetCellRect(i, &cell) && cell.bottom > 0 && cell.top < height)
            RedrawImage(i, cell, dc);
}

void CZavWMUI_ListImageCtrl::OnScroll()
{
    for (int i = 0; i < m_nCount; ++i)
    {
        RECT cell;
        GetCellRect(i, &cell);
        LayoutItem(i, cell);
    }
}

} // namespace UI
