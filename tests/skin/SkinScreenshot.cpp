/*
 * Paints the skin's images and colours into a real window, copies the window's pixels into a DIB
 * and saves them as a PNG. The test publishes its icons and background through two global
 * pointers, because ShowcaseProc has no other route to them; they must be set before the first
 * WM_PAINT. Paint lays everything out at fixed coordinates, and the test reuses the same numbers
 * for the window size and for the swatch it samples. Besides producing the picture, it checks that
 * the capture is not blank and that one known colour arrived intact.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <stdio.h>
#include <string>
#include <vector>
#include "SkinIcons.h"
#include "SkinBackground.h"
#include "GlobalSettings.h"
#include "SkinTestUtil.h"
#include "PngWrite.h"

using namespace SkinTest;

// A window that shows the whole default skin: the 73 images at their own size and
// doubled (as on a VGA screen), and the 32 colours. It is captured from the screen
// into skin-screenshot.png in the build tree for a person to look at.
namespace
{
// With 73 images this gives four rows. The window width in the test also follows from it: 8 + 19 x
// 40 = 768.
const int kColumns = 19;
CSkinIcons* g_pIcons = nullptr;
CSkinBackground* g_pBackground = nullptr;

// Draws from top to bottom in fixed bands, so a further row of images would run into the caption
// below it. The lengths passed to TextOutW are counted by hand and must change with the text.
void Paint(HDC dc, const RECT& client)
{
    FillRect(dc, &client, g_pBackground->GetBrush());
    SetBkMode(dc, TRANSPARENT);
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, GetSkinColor(21));
    TextOutW(dc, 8, 4, L"Zav PDA skin: images 0-72 at 16 px", 34);
    for (int i = 0; i < ZAV_SKIN_IMAGE_COUNT; ++i)
    {
        // Images fill the grid row by row: image 20 is in column 1 of row 1, at (32, 48). The
        // fourth row ends at 24 + 3 x 24 + 16 = 112, above the next caption at 124.
        POINT at = { 8 + (i % kColumns) * 24, 24 + (i / kColumns) * 24 };
        g_pIcons->DrawImage(i, dc, at.x, at.y, at.x + 16, at.y + 16, true, -1);
    }
    TextOutW(dc, 8, 124, L"doubled (VGA)", 13);
    for (int i = 0; i < ZAV_SKIN_IMAGE_COUNT; ++i)
    {
        // The same grid with a 40-pixel step. The last row ends at 144 + 3 x 40 + 32 = 296, clear
        // of the caption at 310.
        POINT at = { 8 + (i % kColumns) * 40, 144 + (i / kColumns) * 40 };
        g_pIcons->DrawImage(i, dc, at.x, at.y, at.x + 32, at.y + 32, true, -1);
    }
    TextOutW(dc, 8, 310, L"colours 0-31", 12);
    for (int i = 0; i < ZAV_SKIN_COLOR_COUNT; ++i)
    {
        // Two rows of 16 swatches, each 40 x 24 with a step of 46 across and 40 down. The 16
        // pixels left under each swatch hold its number.
        RECT swatch = { 8 + (i % 16) * 46, 330 + (i / 16) * 40, 8 + (i % 16) * 46 + 40, 330 + (i / 16) * 40 + 24 };
        HBRUSH brush = CreateSolidBrush(GetSkinColor(i));
        FillRect(dc, &swatch, brush);
        DeleteObject(brush);
        FrameRect(dc, &swatch, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // Room for three digits and the terminating null.
        wchar_t number[4];
        swprintf(number, 4, L"%d", i);
        SetTextColor(dc, RGB(0, 0, 0));
        TextOutW(dc, swatch.left + 2, swatch.bottom + 1, number, static_cast<int>(wcslen(number)));
    }
    // A message line in the skin's text colours over the background.
    SetTextColor(dc, GetSkinColor(12));
    TextOutW(dc, 8, 420, L"12:00 Incoming", 14);
    SetTextColor(dc, GetSkinColor(14));
    TextOutW(dc, 110, 420, L"Message text on the background", 30);
    g_pIcons->DrawImage(22, dc, 330, 418, 346, 434, true, -1);
    g_pIcons->DrawImage(14, dc, 350, 418, 366, 434, true, -1);
    // The font is taken out of the DC before it is deleted.
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

LRESULT CALLBACK ShowcaseProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hWnd, &ps);
        RECT client;
        GetClientRect(hWnd, &client);
        // One off-screen bitmap per paint, no background erase.
        HDC memory = CreateCompatibleDC(dc);
        // The bitmap is made compatible with the window DC, since a new memory DC holds a
        // monochrome bitmap and would give a black-and-white result.
        HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
        HGDIOBJ old = SelectObject(memory, bitmap);
        Paint(memory, client);
        BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        EndPaint(hWnd, &ps);
        return 0;
    }
    // Reporting the background as erased avoids a flash, as the WM_PAINT copy covers the whole
    // client area.
    if (message == WM_ERASEBKGND)
        return 1;
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

bool SavePng(const std::wstring& path, int width, int height, const std::vector<unsigned char>& rgb)
{
    PngFixture image = {width, height, PNG_COLOR_TYPE_RGB, 8, rgb, {}, {}, false};
    return WritePng(path, image);
}
}

TEST(SkinScreenshot, AllImagesAndColoursOnScreen)
{
    // The settings come first because the icons and the background take the skin from them. As
    // locals, all three last until after DestroyWindow, so a paint cannot meet a destroyed object.
    CGlobalSettings settings;
    settings.m_interface.m_strSkinName = CZavString(L"Zav PDA skin");
    SetGlobalSettings(&settings);
    CSkinIcons icons;
    CSkinBackground background(icons);
    g_pIcons = &icons;
    g_pBackground = &background;

    WNDCLASSW wc = {};
    wc.lpfnWndProc = ShowcaseProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZavSkinShowcase";
    RegisterClassW(&wc);
    RECT frame = { 0, 0, 8 + kColumns * 40, 450 };
    // Enlarges the rectangle by the border, so that the client area, not the outer window, is 768
    // x 450.
    AdjustWindowRect(&frame, WS_POPUP | WS_BORDER, FALSE);
    HWND window = CreateWindowExW(WS_EX_TOPMOST, L"ZavSkinShowcase", L"Zav PDA skin", WS_POPUP | WS_BORDER, 10, 10,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    ASSERT_NE(nullptr, window);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    PumpFor(500);
    // Forces one more complete paint after the window has settled, so the capture does not rely on
    // the first one.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpFor(300);

    // What the window shows on the display; read through the window's own DC, so
    // another test's window passing over it cannot spoil the picture.
    RECT rect;
    GetClientRect(window, &rect);
    int width = rect.right, height = rect.bottom;
    HDC screen = GetDC(window);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    // Top-down and 32 bits per pixel: rows have no padding, so the capture can be walked as one
    // array and pixel (x, y) is bits[y * width + x].
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    DWORD* bits = nullptr;
    HBITMAP shot = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, shot);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    ReleaseDC(window, screen);

    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    int distinct = 0;
    DWORD previous = bits[0];
    for (int i = 0; i < width * height; ++i)
    {
        // Each DWORD is 0x00RRGGBB, while the PNG wants the bytes in the order red, green, blue.
        rgb[i * 3] = (bits[i] >> 16) & 0xFF;
        rgb[i * 3 + 1] = (bits[i] >> 8) & 0xFF;
        rgb[i * 3 + 2] = bits[i] & 0xFF;
        // This counts colour changes between neighbours in scan order, not different colours: the
        // run A, B, A adds 2. A window that stayed one flat colour would give 0.
        if ((bits[i] & 0xFFFFFF) != (previous & 0xFFFFFF))
            ++distinct;
        previous = bits[i];
    }
    EXPECT_TRUE(SavePng(BuildTreePath("skin-screenshot.png"), width, height, rgb));
    EXPECT_GT(distinct, 2000);
    // Colour 7 ("Offline", pure red) is on screen inside its swatch.
    POINT swatch = { 8 + 7 * 46 + 20, 330 + 12 };
    DWORD red = bits[swatch.y * width + swatch.x] & 0xFFFFFF;
    EXPECT_EQ(0xFF0000u, red) << std::hex << red;

    // The pixels in bits vanish with the bitmap, so this cleanup has to follow the last read
    // above.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(shot);
    DestroyWindow(window);
    SetGlobalSettings(nullptr);
}
