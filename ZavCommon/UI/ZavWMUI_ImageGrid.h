// Drawing and scrolling both image grids share; internal to ZavCommon.
#pragma once
#include <windows.h>

namespace UI
{

// Draws the selection's rounded frame just outside cell (client coordinates), one pixel
// wide at 96 dpi and scaled with the resolution.
void DrawImageHighlight(HDC dc, RECT cell);
// Scrolls the grid so the content row at y content is at the top of the client area.
void ScrollImageGridTo(HWND wnd, int content);

} // namespace UI
