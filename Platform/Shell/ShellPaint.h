// Drawing helpers the soft-key bar and the notification windows share.
#pragma once
#include <windows.h>

namespace ShellPaint
{
int ScreenDpi();
// A length at 96 dpi, in pixels of this screen.
int Scale(int value);
RECT WorkArea();
HFONT MakeFont(int points, bool bold);
// Top to bottom, one line at a time.
void Gradient(HDC dc, const RECT& rc, COLORREF top, COLORREF bottom);
} // namespace ShellPaint
