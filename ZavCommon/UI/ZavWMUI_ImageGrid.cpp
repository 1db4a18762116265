// Drawing and scrolling both image grids share.
#include "ZavWMUI_ImageGrid.h"
#include "HIDPI.h"

namespace UI
{

void DrawImageHighlight(HDC dc, RECT cell)
{
    InflateRect(&cell, 1, 1);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_HIGHLIGHT));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, cell.left, cell.top, cell.right, cell.bottom, HIDPI_ScaleX(3), HIDPI_ScaleY(3));
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void ScrollImageGridTo(HWND wnd, int content)
{
    // The thumb position travels in 16 bits: a position above the top is the top.
    SendMessageW(wnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, content < 0 ? 0 : content), 0);
}

} // namespace UI
