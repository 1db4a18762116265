// Drawing and scrolling both image grids share; internal to ZavCommon.
#pragma once
#include <windows.h>

namespace UI
{

// Draws the selection's rounded frame one pixel outside cell (client coordinates).
void DrawImageHighlight(HDC dc, RECT cell);
// Scrolls the grid so the content row at y content is at the top of the client area.
void ScrollImageGridTo(HWND wnd, int content);

} // namespace UI
