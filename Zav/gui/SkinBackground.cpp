/*
 * Paints the skin's background pattern once into a square bitmap and turns that into a brush for
 * the rest of the program. The constructor registers the object as the current one, which
 * GetCurrent hands out until it is destroyed. Colours take a separate path: they come from the
 * global settings, or from the default scheme when there are no settings.
 */
#include "SkinBackground.h"
#include "SkinIcons.h"
#include "GlobalSettings.h"
#include "ColorScheme.h"

namespace
{
CSkinBackground* g_pCurrentBackground = nullptr;
}

CSkinBackground::CSkinBackground(CSkinIcons& icons) : m_hBrush(nullptr)
{
    // The longer side of the virtual screen, so the pattern still covers it after a rotation: 480
    // by 640 gives a 640 square.
    int side = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    if (GetSystemMetrics(SM_CYVIRTUALSCREEN) > side)
        side = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (side < 1)
        side = 1;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, side, side);
    ReleaseDC(nullptr, screen);
    if (memory && bitmap)
    {
        HGDIOBJ old = SelectObject(memory, bitmap);
        RECT all = { 0, 0, side, side };
        // A skin without the pattern still gives a plain white background.
        FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        icons.DrawImage(ZAV_SKIN_BACKGROUND_IMAGE, memory, 0, 0, side, side, false, -1);
        SelectObject(memory, old);
        m_hBrush = CreatePatternBrush(bitmap);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (memory)
        DeleteDC(memory);
    g_pCurrentBackground = this;
}

CSkinBackground::~CSkinBackground()
{
    // A background built later may have taken over the pointer, which must then stay.
    if (g_pCurrentBackground == this)
        g_pCurrentBackground = nullptr;
    if (m_hBrush)
        DeleteObject(m_hBrush);
}

CSkinBackground* CSkinBackground::GetCurrent()
{
    return g_pCurrentBackground;
}

HBITMAP CSkinBackground::CreateWindowBitmap(HWND hWnd) const
{
    RECT client;
    if (!GetClientRect(hWnd, &client) || client.right <= 0 || client.bottom <= 0)
        return nullptr;
    POINT origin = { 0, 0 };
    ClientToScreen(hWnd, &origin);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    if (memory && bitmap && m_hBrush)
    {
        HGDIOBJ old = SelectObject(memory, bitmap);
        // Moves the pattern so that the window shows its own part of the screen-wide tiling: a
        // client area at (10, 50) shifts the origin by (-10, -50).
        SetBrushOrgEx(memory, -origin.x, -origin.y, nullptr);
        FillRect(memory, &client, m_hBrush);
        SelectObject(memory, old);
    }
    if (memory)
        DeleteDC(memory);
    return bitmap;
}

COLORREF GetSkinColor(int index)
{
    CGlobalSettings* settings = GetGlobalSettings();
    if (settings)
        return settings->m_interface.m_colors[index];
    COLORREF defaults[ZAV_SKIN_COLOR_COUNT];
    GetDefaultSkinColors(defaults);
    return defaults[index];
}
