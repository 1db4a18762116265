/*
 * Writes small PNG files with known pixels into temporary folders, loads them as CPngImage and
 * compares the result with values worked out by hand. A PngFixture describes the picture, WritePng
 * puts it on disk, and Bgra builds the expected pixel in the layout that GetPixel returns. The
 * decode tests cover pixel formats, row order, damaged files and wide paths, while the draw test
 * renders into a DIB and reads its memory. Images hold premultiplied colour, so the expected
 * values of translucent pixels are already scaled by alpha.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <stdio.h>
#include <vector>
#include "PngImage.h"
#include "ProgramFolders.h"
#include "SkinTestUtil.h"
#include "PngWrite.h"

using namespace SkinTest;

namespace
{
// Two pixels in one row, unless the case says otherwise.
PngFixture Fixture(int colorType, int depth, std::vector<unsigned char> pixels)
{
    // With a height of 1 the whole vector is one row, because WritePng takes pixels.size() /
    // height as the row length. Below 8 bits per sample both pixels share a single byte. Palette
    // and trns start empty and are filled in by the cases that need them.
    PngFixture s = { 2, 1, colorType, depth, pixels, {}, {}, false };
    return s;
}

// Packs the channels as a 32-bit DIB stores them, blue in the lowest byte and alpha in the
// highest. Alpha is cast before the shift because 128 << 24 does not fit a signed int.
DWORD Bgra(int b, int g, int r, int a)
{
    return b | (g << 8) | (r << 16) | (static_cast<DWORD>(a) << 24);
}
}

// Each case checks only the second pixel, at x = 1, so a decoder that misreads the sample size or
// the bit position lands on the wrong value. The message carries the case name because all formats
// share one loop.
TEST(PngDecode, EveryColourTypeAndDepthBecomesPremultipliedBgra)
{
    CTempFolder folder(L"PngTest");
    struct Case { const char* what; PngFixture fixture; DWORD second; };
    // Premultiplying scales each colour by alpha / 255: 200, 100, 50 at alpha 128 become 100, 50,
    // 25, and grey 100 at alpha 51 becomes 20. The 16-bit samples repeat the same byte (200, 200),
    // so they reduce to the 8-bit value. Low depths are packed from the high bits down and
    // stretched to 0-255: 0x20 at 2 bits holds 0 and 2, and 2 x 85 = 170; 0x0A at 4 bits holds 0
    // and 10, and 10 x 17 = 170.
    std::vector<Case> cases = {
        { "RGBA 8", Fixture(PNG_COLOR_TYPE_RGBA, 8, { 0, 0, 0, 255, 200, 100, 50, 128 }), Bgra(25, 50, 100, 128) },
        { "RGBA 16", Fixture(PNG_COLOR_TYPE_RGBA, 16, { 0, 0, 0, 0, 0, 0, 255, 255, 200, 200, 100, 100, 50, 50, 128, 128 }),
          Bgra(25, 50, 100, 128) },
        { "RGB 8", Fixture(PNG_COLOR_TYPE_RGB, 8, { 0, 0, 0, 10, 20, 30 }), Bgra(30, 20, 10, 255) },
        { "RGB 16", Fixture(PNG_COLOR_TYPE_RGB, 16, { 0, 0, 0, 0, 0, 0, 10, 10, 20, 20, 30, 30 }), Bgra(30, 20, 10, 255) },
        { "grey 8", Fixture(PNG_COLOR_TYPE_GRAY, 8, { 0, 77 }), Bgra(77, 77, 77, 255) },
        { "grey 16", Fixture(PNG_COLOR_TYPE_GRAY, 16, { 0, 0, 77, 77 }), Bgra(77, 77, 77, 255) },
        { "grey 1", Fixture(PNG_COLOR_TYPE_GRAY, 1, { 0x40 }), Bgra(255, 255, 255, 255) },
        { "grey 2", Fixture(PNG_COLOR_TYPE_GRAY, 2, { 0x20 }), Bgra(170, 170, 170, 255) },
        { "grey 4", Fixture(PNG_COLOR_TYPE_GRAY, 4, { 0x0A }), Bgra(170, 170, 170, 255) },
        { "grey+alpha 8", Fixture(PNG_COLOR_TYPE_GRAY_ALPHA, 8, { 0, 255, 100, 51 }), Bgra(20, 20, 20, 51) },
        { "grey+alpha 16", Fixture(PNG_COLOR_TYPE_GRAY_ALPHA, 16, { 0, 0, 255, 255, 100, 100, 51, 51 }),
          Bgra(20, 20, 20, 51) },
    };
    PngFixture palette = Fixture(PNG_COLOR_TYPE_PALETTE, 8, { 0, 1 });
    palette.palette = { { 9, 9, 9 }, { 1, 2, 3 } };
    cases.push_back({ "palette 8", palette, Bgra(3, 2, 1, 255) });
    PngFixture paletteAlpha = Fixture(PNG_COLOR_TYPE_PALETTE, 8, { 0, 2 });
    paletteAlpha.palette = { { 9, 9, 9 }, { 1, 2, 3 }, { 200, 100, 50 } };
    paletteAlpha.trns = { 0, 255, 128 };
    cases.push_back({ "palette 8 with transparency", paletteAlpha, Bgra(25, 50, 100, 128) });
    // The trns list is shorter than the palette here. Entry 3 has no alpha of its own and must
    // come out opaque, while entry 0 is transparent.
    PngFixture palette2 = Fixture(PNG_COLOR_TYPE_PALETTE, 2, { 0x30 });   // indices 0, 3
    palette2.palette = { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 }, { 40, 50, 60 } };
    palette2.trns = { 0 };
    cases.push_back({ "palette 2 with partial transparency", palette2, Bgra(60, 50, 40, 255) });
    // For grey images trns names a sample value rather than a list of alphas. The second pixel
    // equals 77, so it turns fully transparent, and premultiplying leaves its colour at 0 too.
    PngFixture greyKey = Fixture(PNG_COLOR_TYPE_GRAY, 8, { 0, 77 });
    greyKey.trns = { 77 };
    cases.push_back({ "grey 8 with a transparent value", greyKey, Bgra(0, 0, 0, 0) });

    for (size_t i = 0; i < cases.size(); ++i)
    {
        std::wstring path = folder / (L"case" + std::to_wstring(i) + L".png");
        ASSERT_TRUE(WritePng(path, cases[i].fixture)) << cases[i].what;
        CPngImage image(path.c_str());
        ASSERT_NE(nullptr, image.GetBitmap()) << cases[i].what;
        EXPECT_EQ(2, image.GetWidth()) << cases[i].what;
        EXPECT_EQ(1, image.GetHeight()) << cases[i].what;
        EXPECT_EQ(cases[i].second, image.GetPixel(1, 0)) << cases[i].what << std::hex << " got " << image.GetPixel(1, 0);
    }
}

TEST(PngDecode, RowsAreUprightAndInterlacedFilesDecode)
{
    CTempFolder folder(L"PngRows");
    // Adam7 works in 8 x 8 blocks, so a side of 9 also exercises passes over a partly filled
    // block. The largest sample, 8 x 20 = 160, still fits a byte.
    const int n = 9;
    PngFixture fixture = { n, n, PNG_COLOR_TYPE_RGB, 8, {}, {}, {}, true };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            fixture.pixels.push_back(static_cast<unsigned char>(x * 20));
            fixture.pixels.push_back(static_cast<unsigned char>(y * 20));
            fixture.pixels.push_back(7);
        }
    std::wstring path = folder / L"adam7.png";
    ASSERT_TRUE(WritePng(path, fixture));
    CPngImage image(path.c_str());
    ASSERT_NE(nullptr, image.GetBitmap());
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            ASSERT_EQ(Bgra(7, y * 20, x * 20, 255), image.GetPixel(x, y)) << x << "," << y;
    // The DIB is bottom-up: its first row in memory is the picture's last.
    BITMAP bm = {};
    GetObjectW(image.GetBitmap(), sizeof(bm), &bm);
    EXPECT_EQ(32, bm.bmBitsPixel);
    const unsigned char* bits = static_cast<const unsigned char*>(bm.bmBits);
    // Byte 1 of a pixel is green, which holds y * 20. The first row in memory is y = 8, so the
    // value is 160; a top-down bitmap would give 0.
    EXPECT_EQ((n - 1) * 20, bits[1]);
}

TEST(PngDecode, BadFilesGiveAnImageWithoutBitmap)
{
    CTempFolder folder(L"PngBad");
    PngFixture fixture = { 4, 4, PNG_COLOR_TYPE_RGBA, 8, std::vector<unsigned char>(64, 200), {}, {}, false };
    std::wstring good = folder / L"good.png";
    ASSERT_TRUE(WritePng(good, fixture));
    unsigned int size = 0;
    // The buffer belongs to the test. Everything derived from it, including the copy in huge, has
    // to be made before the delete[] below.
    unsigned char* bytes = ReadWholeFile(good.c_str(), &size);
    ASSERT_NE(nullptr, bytes);
    WriteBytes(folder / L"truncated.png", bytes, size / 2);
    // Eight bytes are just the PNG signature, with no chunk after it.
    WriteBytes(folder / L"header.png", bytes, 8);
    // A header claiming a huge picture over a few bytes of data.
    std::vector<unsigned char> huge(bytes, bytes + size);
    // The width sits at bytes 16-19, after the 8-byte signature and the length and type of the
    // first chunk at 4 bytes each. It is stored high byte first, so 00 01 00 00 reads as 65536.
    huge[16] = 0x00; huge[17] = 0x01; huge[18] = 0x00; huge[19] = 0x00;   // width 65536
    WriteBytes(folder / L"huge.png", huge.data(), huge.size());
    delete[] bytes;
    WriteText(folder / L"text.png", "not a picture at all");
    for (const wchar_t* name : { L"truncated.png", L"header.png", L"huge.png", L"text.png", L"missing.png" })
    {
        CPngImage image((folder / name).c_str());
        EXPECT_EQ(nullptr, image.GetBitmap()) << name;
        EXPECT_EQ(0, image.GetWidth());
        EXPECT_EQ(0, image.GetHeight());
        // These calls have no expectation of their own; they check that drawing an image without a
        // bitmap returns instead of crashing.
        HDC dc = CreateCompatibleDC(nullptr);
        image.Draw(dc, 0, 0, 4, 4, true, -1);
        image.DrawIcon(dc, POINT{ 0, 0 }, -1);
        DeleteDC(dc);
    }
}

TEST(PngDecode, WidePathsOpen)
{
    // Cyrillic letters and a symbol together rule out a path that survives only through a Cyrillic
    // ANSI code page.
    CTempFolder folder(L"Скин ☺");
    PngFixture fixture = Fixture(PNG_COLOR_TYPE_RGB, 8, { 1, 2, 3, 4, 5, 6 });
    std::wstring path = folder / L"значок.png";
    ASSERT_TRUE(WritePng(path, fixture));
    CPngImage image(path.c_str());
    EXPECT_NE(nullptr, image.GetBitmap());
    EXPECT_EQ(Bgra(6, 5, 4, 255), image.GetPixel(1, 0));
}

TEST(PngDraw, StretchBlendsAndTileRepeatsWithoutAlpha)
{
    CTempFolder folder(L"PngDraw");
    std::wstring path = folder / L"half.png";
    PngFixture fixture = { 1, 1, PNG_COLOR_TYPE_RGBA, 8, { 200, 100, 50, 128 }, {}, {}, false };
    ASSERT_TRUE(WritePng(path, fixture));
    CPngImage image(path.c_str());

    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 8;
    // The negative height makes the DIB top-down, so pixel (x, y) is px[y * 8 + x].
    bmi.bmiHeader.biHeight = -8;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    RECT all = { 0, 0, 8, 8 };
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    image.Draw(dc, 0, 0, 4, 4, true, -1);
    image.Draw(dc, 4, 4, 8, 8, false, -1);
    // GDI may batch its drawing, so it is flushed before the bitmap memory is read directly.
    GdiFlush();
    const DWORD* px = static_cast<const DWORD*>(bits);
    // Over white: premultiplied colour + white x (1 - 128/255).
    DWORD blended = px[1 * 8 + 1];
    // For red this is 100 + 255 x 127/255 = 227. The tolerance of 2 allows for rounding in the
    // blend.
    EXPECT_NEAR(100 + 127, static_cast<int>((blended >> 16) & 0xFF), 2);
    EXPECT_NEAR(50 + 127, static_cast<int>((blended >> 8) & 0xFF), 2);
    EXPECT_NEAR(25 + 127, static_cast<int>(blended & 0xFF), 2);
    // Tiling copies the stored (premultiplied) pixels as they are.
    DWORD tiled = px[6 * 8 + 6];
    EXPECT_EQ(100u, (tiled >> 16) & 0xFF);
    EXPECT_EQ(25u, tiled & 0xFF);
    // Pixel (7, 0) lies outside both rectangles and must still be white. The top byte is masked
    // off because only the colour matters here.
    EXPECT_EQ(0x00FFFFFFu, px[0 * 8 + 7] & 0x00FFFFFF);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(target);
}
