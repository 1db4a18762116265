// Resolution-aware drawing: the scaling rule, stretched images, frames and re-laid dialogs.
#include <gtest/gtest.h>
#include "HIDPI.h"
#include "UiTestRes.h"
#include "UiTestUtil.h"
#include "ZavWMUI_Dlg.h"

namespace
{
// Sets the resolution for one test and puts the program's back afterwards.
class Dpi
{
public:
    explicit Dpi(int dpi) : m_x(g_HIDPI_LogPixelsX), m_y(g_HIDPI_LogPixelsY)
    {
        g_HIDPI_LogPixelsX = dpi;
        g_HIDPI_LogPixelsY = dpi;
    }
    // Runs too when a failed ASSERT leaves the test early, so the next test starts with the
    // program's resolution.
    ~Dpi()
    {
        g_HIDPI_LogPixelsX = m_x;
        g_HIDPI_LogPixelsY = m_y;
    }

private:
    int m_x, m_y;
};

// A 32-bit bitmap of width x height in which each image of the strip has its own colour.
HBITMAP Strip(const COLORREF* colours, int images, int width, int height)
{
    HDC screen = GetDC(nullptr);
    // Made from the screen's context because a new memory context holds a monochrome bitmap, and
    // one compatible with it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width * images, height);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int i = 0; i < images; ++i)
    {
        RECT rc = {i * width, 0, (i + 1) * width, height};
        HBRUSH brush = CreateSolidBrush(colours[i]);
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
    }
    // Taken out before the context is deleted, so that the caller can select the bitmap elsewhere.
    // The caller owns it and has to delete it.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// The bitmap must not be selected into another context at the time, since GDI allows one at once.
COLORREF PixelOf(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

SIZE SizeOf(HBITMAP bitmap)
{
    BITMAP bm = {};
    GetObjectW(bitmap, sizeof(bm), &bm);
    return {bm.bmWidth, bm.bmHeight};
}
} // namespace

struct ScaleCase
{
    int dpi, value, expected;
};

TEST(HIDPI, ScalingRoundsToNearest)
{
    // The value times dpi / 96, rounded: 3 at 131 dpi is 4.09 and gives 4, while 26 at 120 dpi is
    // exactly 32.5 and goes up to 33.
    const ScaleCase cases[] = {{96, 3, 3}, {192, 3, 6}, {131, 3, 4}, {120, 26, 33}, {128, 3, 4}, {144, 1, 2}, {96, 0, 0}};
    for (const ScaleCase& c : cases)
    {
        Dpi dpi(c.dpi);
        EXPECT_EQ(c.expected, HIDPI_ScaleX(c.value)) << c.dpi << " " << c.value;
        EXPECT_EQ(c.expected, HIDPI_ScaleY(c.value)) << c.dpi << " " << c.value;
    }
}

TEST(HIDPI, StretchBitmapKeepsEveryImageToItsCell)
{
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 0, 255)};
    HBITMAP bitmap = Strip(colours, 2, 3, 3);
    // The size is that of one image, and 2 and 1 are the images across and down, so the whole
    // bitmap becomes 10 x 4. The handle is passed by address because the function may replace it.
    ASSERT_TRUE(HIDPI_StretchBitmap(&bitmap, 5, 4, 2, 1));
    SIZE size = SizeOf(bitmap);
    EXPECT_EQ(10, size.cx);
    EXPECT_EQ(4, size.cy);
    // Columns 4 and 5 are the last of the first image and the first of the second. Colour running
    // over the boundary while stretching from 3 to 5 pixels would show there.
    const struct
    {
        int x, y;
        COLORREF colour;
    } pixels[] = {{0, 0, colours[0]}, {4, 3, colours[0]}, {5, 0, colours[1]}, {9, 3, colours[1]}};
    for (const auto& p : pixels)
        EXPECT_EQ(p.colour, PixelOf(bitmap, p.x, p.y)) << p.x << "," << p.y;

    // 0 x 0: from 96 dpi to the screen's.
    Dpi dpi(192);
    // Doubles the present 10 x 4 bitmap, as 192 / 96 = 2.
    ASSERT_TRUE(HIDPI_StretchBitmap(&bitmap, 0, 0, 2, 1));
    size = SizeOf(bitmap);
    EXPECT_EQ(20, size.cx);
    EXPECT_EQ(8, size.cy);

    // With no images across the call fails and leaves the handle as it was, so the bitmap still
    // has to be deleted here.
    HBITMAP before = bitmap;
    EXPECT_FALSE(HIDPI_StretchBitmap(&bitmap, 4, 4, 0, 1));
    EXPECT_EQ(before, bitmap);
    DeleteObject(bitmap);
}

TEST(HIDPI, BitmapResolutionAndImageListAtTheScreens)
{
    int x = 0, y = 0;
    // The resolution comes from the bitmap resource itself, and a resource id that does not exist
    // gives false.
    ASSERT_TRUE(HIDPI_GetBitmapLogPixels(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_TEST_192DPI), &x, &y));
    EXPECT_EQ(192, x);
    EXPECT_EQ(192, y);
    EXPECT_FALSE(HIDPI_GetBitmapLogPixels(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(4321), &x, &y));

    // Images 2 pixels wide at 192 dpi: 1 pixel at 96 dpi, unchanged at 192.
    const struct
    {
        int dpi, size;
    } cases[] = {{96, 1}, {192, 2}, {288, 3}};
    for (const auto& c : cases)
    {
        Dpi dpi(c.dpi);
        // The width 2 counts the bitmap's own pixels. At 288 dpi it becomes 2 * 288 / 192 = 3.
        HIMAGELIST list = HIDPI_ImageList_LoadImage(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_TEST_192DPI), 2, 1,
                                                    CLR_NONE, IMAGE_BITMAP, 0);
        ASSERT_NE(nullptr, list) << c.dpi;
        int cx = 0, cy = 0;
        ImageList_GetIconSize(list, &cx, &cy);
        EXPECT_EQ(c.size, cx) << c.dpi;
        EXPECT_EQ(c.size, cy) << c.dpi;
        // The strip is scaled together with the image width; if just one of them were, the number
        // of images would change.
        EXPECT_EQ(2, ImageList_GetImageCount(list)) << c.dpi;
        ImageList_Destroy(list);
    }
}

TEST(HIDPI, BorderRectangleStaysInside)
{
    const struct
    {
        int dpi;
        int inside;  // frame pixels from the edge inwards
    } cases[] = {{96, 1}, {192, 2}};
    for (const auto& c : cases)
    {
        Dpi dpi(c.dpi);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 20);
        ReleaseDC(nullptr, screen);
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        RECT all = {0, 0, 20, 20};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // The pen is 1 pixel wide at both resolutions, so the thicker frame at 192 dpi has to come
        // from the function.
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        ASSERT_TRUE(HIDPI_BorderRectangle(dc, PS_SOLID, 2, 2, 18, 18));
        // Right and bottom are exclusive, so the frame's outer pixels are 2 and 17. At 192 dpi 3
        // and 16 are black too, and the following ones must be white.
        for (int k = 0; k < 4; ++k)
        {
            bool frame = k < c.inside;
            EXPECT_EQ(frame ? RGB(0, 0, 0) : RGB(255, 255, 255), GetPixel(dc, 2 + k, 9)) << c.dpi << " left " << k;
            EXPECT_EQ(frame ? RGB(0, 0, 0) : RGB(255, 255, 255), GetPixel(dc, 17 - k, 9)) << c.dpi << " right " << k;
        }
        // The pixels just outside stay white: the frame grows inwards and is not centred on its
        // edge.
        EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 1, 9));
        EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 18, 9));
        // GDI objects are taken out of the context before they are deleted.
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
}

TEST(HIDPI, RelayoutDialogMovesControlsToTheOtherTemplate)
{
    UiTest::Host host(600, 400, 300, 300);
    UI::CZavWMUI_Dlg dlg;
    HWND hwnd = dlg.Create(IDD_TEST_BIGDLG, GetModuleHandleW(nullptr), host.hwnd());
    ASSERT_NE(nullptr, hwnd);
    ASSERT_TRUE(RelayoutDialog(GetModuleHandleW(nullptr), hwnd, MAKEINTRESOURCEW(IDD_TEST_BIGDLG_WIDE)));
    const struct
    {
        int id;
        RECT units;
    } controls[] = {{IDC_TEST_NAME, {70, 8, 210, 22}}, {IDC_TEST_LABEL, {7, 10, 67, 18}}};
    for (const auto& c : controls)
    {
        // A copy, because MapDialogRect overwrites dialog units with pixels. The factor depends on
        // the dialog's font, so fixed pixel numbers would not do.
        RECT expected = c.units;
        MapDialogRect(hwnd, &expected);
        RECT actual;
        HWND control = GetDlgItem(hwnd, c.id);
        GetWindowRect(control, &actual);
        // GetWindowRect gives screen coordinates. The rectangle is mapped as two points into the
        // dialog's client area, where the expected one lies.
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_TRUE(EqualRect(&expected, &actual)) << c.id << ": " << actual.left << "," << actual.top << ","
                                                   << actual.right << "," << actual.bottom;
    }
    EXPECT_FALSE(RelayoutDialog(GetModuleHandleW(nullptr), hwnd, MAKEINTRESOURCEW(4321)));
}
