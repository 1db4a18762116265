// Drawing and scrolling both image grids share.
#include "ZavWMUI_ImageGrid.h"
#include "HIDPI.h"

namespace UI
{

void DrawImageHighlight(HDC dc, RECT cell)
{
    // One pixel at 96 dpi, as wide again at every further 96: a hairline is lost on VGA.
    // Drawn inside its frame, so the line lies wholly outside the cell.
    int width = HIDPI_ScaleX(1);
    if (width < 1)
        width = 1;
    InflateRect(&cell, width, width);
    HPEN pen = CreatePen(PS_INSIDEFRAME, width, GetSysColor(COLOR_HIGHLIGHT));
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
