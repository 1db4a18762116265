// Resolution-aware drawing: pixel sizes are given for 96 dpi and scaled to the screen.
#pragma once
#include "ZavCommonApi.h"
#include <windows.h>
#include <commctrl.h>

// The screen's logical pixels per inch across and down; 0 until the program (or the first
// scaling call below) fills them from the screen.
extern "C" ZAVCOMMON_API int g_HIDPI_LogPixelsX;
extern "C" ZAVCOMMON_API int g_HIDPI_LogPixelsY;

// (value x dpi + 48) / 96: widths and x positions across, heights and y positions down.
extern "C" ZAVCOMMON_API int HIDPI_ScaleX(int value);
extern "C" ZAVCOMMON_API int HIDPI_ScaleY(int value);

// Replaces *bitmap by a copy whose grid of imagesX x imagesY images has images of
// width x height each; 0 x 0 scales the images from 96 dpi to the screen. FALSE on failure
// (the bitmap is then unchanged).
extern "C" ZAVCOMMON_API BOOL HIDPI_StretchBitmap(HBITMAP* bitmap, int width, int height, int imagesX, int imagesY);
// Replaces *icon by a copy of width x height pixels; FALSE on failure (unchanged).
extern "C" ZAVCOMMON_API BOOL HIDPI_StretchIcon(HICON* icon, int width, int height);
// The resolution a bitmap resource was drawn for (from its header; 96 when it names none).
// FALSE when the resource can't be found.
extern "C" ZAVCOMMON_API BOOL HIDPI_GetBitmapLogPixels(HINSTANCE instance, LPCWSTR name, int* logPixelsX, int* logPixelsY);
// ImageList_LoadImage for a bitmap resource whose images are width pixels wide at the
// bitmap's own resolution: the images are stretched to the screen's resolution.
extern "C" ZAVCOMMON_API HIMAGELIST HIDPI_ImageList_LoadImage(HINSTANCE instance, LPCWSTR name, int width, int grow,
                                                              COLORREF mask, UINT type, UINT flags);
// ImageList_ReplaceIcon with the icon stretched to the list's image size first.
extern "C" ZAVCOMMON_API int HIDPI_ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
// Rectangle with the selected pen and brush, the pen's width scaled to the screen.
extern "C" ZAVCOMMON_API BOOL HIDPI_Rectangle(HDC dc, int left, int top, int right, int bottom);
// A hollow frame of one 96-dpi pixel, scaled, in the selected pen's colour and the given pen
// style, drawn inside the rectangle.
extern "C" ZAVCOMMON_API BOOL HIDPI_BorderRectangle(HDC dc, int penStyle, int left, int top, int right, int bottom);
// Polyline with the selected pen's colour, the given pen style and its width scaled.
extern "C" ZAVCOMMON_API BOOL HIDPI_Polyline(HDC dc, const POINT* points, int count, int penStyle);
// The same line, one 96-dpi pixel wide, scaled.
extern "C" ZAVCOMMON_API BOOL HIDPI_BorderPolyline(HDC dc, const POINT* points, int count, int penStyle);
// Moves and sizes the dialog's controls to the places another template of the same controls
// gives them, matched by control id; the dialog keeps its size. FALSE when the template
// can't be found or read.
extern "C" ZAVCOMMON_API BOOL RelayoutDialog(HINSTANCE instance, HWND dialog, LPCWSTR templateName);
