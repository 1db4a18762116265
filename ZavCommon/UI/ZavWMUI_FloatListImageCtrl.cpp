// Image grid whose cells take each image's own size and flow into rows like words.
#include "ZavWMUI_FloatListImageCtrl.h"
#include "ZavWMUI_ImageGrid.h"

namespace UI
{

CZavWMUI_FloatListImageCtrl::CZavWMUI_FloatListImageCtrl(MFLICtrlObserver* observer, int horizontalGap,
                                                         int verticalGap)
    : CZavWMUI_ScrollWnd(10), m_nHGap(horizontalGap), m_nVGap(verticalGap), m_nSelection(-1), m_aCells(10),
      m_aRowStarts(10), m_pObserver(observer), m_aSizes(10), m_nLayoutWidth(-1), m_nLayoutHeight(-1)
{
}

void CZavWMUI_FloatListImageCtrl::RedrawImage(int /*index*/, const RECT& /*cell*/, HDC /*dc*/) {}
void CZavWMUI_FloatListImageCtrl::LayoutItem(int /*index*/, const RECT& /*cell*/) {}

void CZavWMUI_FloatListImageCtrl::OnCreate()
{
    CZavWMUI_ScrollWnd::OnCreate();
    RECT window;
    GetWindowRect(m_hWnd, &window);
    m_nLayoutWidth = window.right - window.left;
    m_nLayoutHeight = window.bottom - window.top;
}

void CZavWMUI_FloatListImageCtrl::PlaceCell(int index, int clientWidth)
{
    RECT& cell = m_aCells[index];
    int width = m_aSizes[index].cx;
    int height = m_aSizes[index].cy;
    if (index == 0)
    {
        cell.left = m_nHGap + 1;
        cell.top = m_nVGap + 1;
        cell.right = cell.left + width;
        cell.bottom = cell.top + height;
        m_aRowStarts.Add(0);
        return;
    }
    const RECT previous = m_aCells[index - 1];
    if (clientWidth < previous.right + m_nHGap + width)
    {
        cell.left = m_nHGap + 1;
        cell.top = previous.bottom + m_nVGap;
        cell.right = cell.left + width;
        cell.bottom = cell.top + height;
        m_aRowStarts.Add(index);
        return;
    }
    int bottom = previous.bottom;
    if (bottom - previous.top < height)
    {
        bottom = previous.top + height;
        for (int i = m_aRowStarts[m_aRowStarts.GetCount() - 1]; i < index; ++i)
            m_aCells[i].bottom = bottom;
    }
    cell.left = previous.right + m_nHGap;
    cell.top = previous.top;
    cell.right = cell.left + width;
    cell.bottom = bottom;
}

void CZavWMUI_FloatListImageCtrl::Relayout()
{
    m_aRowStarts.RemoveAll();
    int clientWidth = GetClientWidth();
    for (int i = 0; i < m_aCells.GetCount(); ++i)
        PlaceCell(i, clientWidth);
}

void CZavWMUI_FloatListImageCtrl::UpdateScrollRange(int position)
{
    int count = m_aCells.GetCount();
    int bottom = count > 0 ? m_aCells[count - 1].bottom + m_nVGap : 0;
    SetScrollInfo(0, bottom, GetClientHeight(), position);
}

void CZavWMUI_FloatListImageCtrl::LayoutAll()
{
    for (int i = 0; i < m_aCells.GetCount(); ++i)
        LayoutItem(i, ScrolledCell(i));
}

void CZavWMUI_FloatListImageCtrl::AddItem(int width, int height)
{
    SIZE size = {width, height};
    RECT empty = {0, 0, 0, 0};
    if (m_aSizes.Add(size) < 0)
        return;
    if (m_aCells.Add(empty) < 0)
    {
        m_aSizes.RemoveAt(m_aSizes.GetCount() - 1);
        return;
    }
    int index = m_aCells.GetCount() - 1;
    PlaceCell(index, GetClientWidth());
    UpdateScrollRange(0);
    if (width < GetClientWidth())
    {
        Relayout();
        // The bar may have appeared and narrowed the rows: the range follows the new layout.
        UpdateScrollRange(0);
    }
    LayoutAll();
}

void CZavWMUI_FloatListImageCtrl::OnWindowPosChanged(WINDOWPOS* pos)
{
    if (pos->flags & SWP_NOSIZE)
        return;
    RECT window;
    GetWindowRect(m_hWnd, &window);
    if (window.right - window.left == m_nLayoutWidth && window.bottom - window.top == m_nLayoutHeight)
        return;
    m_nLayoutWidth = window.right - window.left;
    m_nLayoutHeight = window.bottom - window.top;
    Relayout();
    // New rows change the content height: keep the range in step so every row stays reachable.
    UpdateScrollRange(GetScrollPos());
    LayoutAll();
    BringSelectionIntoView();
}

RECT CZavWMUI_FloatListImageCtrl::ScrolledCell(int index) const
{
    RECT cell = m_aCells[index];
    OffsetRect(&cell, 0, -GetScrollPos());
    return cell;
}

int CZavWMUI_FloatListImageCtrl::RowOf(int index) const
{
    int row = 0;
    for (int r = 0; r < m_aRowStarts.GetCount(); ++r)
        if (m_aRowStarts[r] <= index)
            row = r;
    return row;
}

int CZavWMUI_FloatListImageCtrl::RowEnd(int row) const
{
    return row + 1 < m_aRowStarts.GetCount() ? m_aRowStarts[row + 1] : m_aCells.GetCount();
}

int CZavWMUI_FloatListImageCtrl::HitTest(int x, int y) const
{
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    if (x < 0 || x >= rc.right || y < 0)
        return -1;
    int content = y + GetScrollPos();
    for (int r = 0; r < m_aRowStarts.GetCount(); ++r)
    {
        int start = m_aRowStarts[r];
        if (m_aCells[start].bottom < content)
            continue;
        for (int i = start; i < RowEnd(r); ++i)
            if (m_aCells[i].right >= x)
                return i;
        return -1;
    }
    return -1;
}

void CZavWMUI_FloatListImageCtrl::BringSelectionIntoView()
{
    if (m_nSelection < 0 || m_nSelection >= m_aCells.GetCount())
        return;
    RECT cell = ScrolledCell(m_nSelection);
    if (cell.top < 0 || cell.bottom > GetClientHeight())
    {
        ScrollImageGridTo(m_hWnd, m_aCells[m_nSelection].top - m_nVGap);
        Redraw();
    }
}

int CZavWMUI_FloatListImageCtrl::SetSelectImage(int index)
{
    if (index < 0 || index >= m_aCells.GetCount())
        index = 0;
    m_nSelection = index;
    BringSelectionIntoView();
    Redraw();
    return m_nSelection;
}

long CZavWMUI_FloatListImageCtrl::OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETDLGCODE)
        return DLGC_WANTARROWS;
    return CZavWMUI_ScrollWnd::OnMessage(message, wParam, lParam);
}

void CZavWMUI_FloatListImageCtrl::MoveSelection(int index)
{
    if (index == m_nSelection)
        return;
    m_nSelection = index;
    BringSelectionIntoView();
    Redraw();
    if (m_pObserver)
        m_pObserver->OnImageSelected(this, m_nSelection);
}

void CZavWMUI_FloatListImageCtrl::OnKeyDown(int key)
{
    int count = m_aCells.GetCount();
    int sel = m_nSelection;
    bool selected = sel >= 0 && sel < count;
    // In the row, the last cell whose left edge is at or left of the selected cell's.
    auto below = [this, sel](int row) {
        int found = m_aRowStarts[row];
        for (int i = m_aRowStarts[row]; i < RowEnd(row); ++i)
            if (m_aCells[i].left <= m_aCells[sel].left)
                found = i;
        return found;
    };
    switch (key)
    {
    case VK_RETURN:
        if (selected && m_pObserver)
            m_pObserver->OnImageChosen(this, sel);
        break;
    case VK_LEFT:
        if (sel > 0 && count > 0)
            MoveSelection(sel - 1);
        break;
    case VK_RIGHT:
        if (sel < count - 1)
            MoveSelection(sel + 1);
        break;
    case VK_UP:
        if (selected)
        {
            int row = RowOf(sel);
            MoveSelection(row == 0 ? 0 : below(row - 1));
        }
        break;
    case VK_DOWN:
        if (selected)
        {
            int row = RowOf(sel);
            MoveSelection(row + 1 >= m_aRowStarts.GetCount() ? count - 1 : below(row + 1));
        }
        break;
    default:
        break;
    }
}

void CZavWMUI_FloatListImageCtrl::OnLButtonDown(int /*keys*/, POINT point)
{
    m_nSelection = HitTest(point.x, point.y);
    BringSelectionIntoView();
    Redraw();
    if (m_nSelection >= 0 && m_pObserver)
        m_pObserver->OnImageChosen(this, m_nSelection);
}

void CZavWMUI_FloatListImageCtrl::Paint(HDC dc)
{
    int count = m_aCells.GetCount();
    if (m_nSelection >= 0 && m_nSelection < count)
        DrawImageHighlight(dc, ScrolledCell(m_nSelection));
    int height = GetClientHeight();
    for (int i = 0; i < count; ++i)
    {
        RECT cell = ScrolledCell(i);
        if (cell.bottom > 0 && cell.top < height)
            RedrawImage(i, cell, dc);
    }
}

void CZavWMUI_FloatListImageCtrl::OnScroll()
{
    LayoutAll();
}

} // namespace UI
