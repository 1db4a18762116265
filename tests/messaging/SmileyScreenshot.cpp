// The default pack's every frame, drawn as the widgets draw them, kept as QVGA (96 dpi) and
// VGA (192 dpi, scaled smilies) pictures in the build tree's screenshots folder.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "SmileyPack.h"
#include "HIDPI.h"
#include "ShotCanvas.h"

namespace
{

// Returns true only when the pack loaded and the picture was saved. The resolution and the scaling
// mode are set before the pack is built, because its frames are rendered for the values in force
// at that time.
bool Shoot(int dpi, int width, int height, const std::wstring& path)
{
    int savedX = g_HIDPI_LogPixelsX, savedY = g_HIDPI_LogPixelsY;
    g_HIDPI_LogPixelsX = g_HIDPI_LogPixelsY = dpi;
    ForceSmileyScaling(dpi != 96 ? 1 : 0);
    CSmileyPack pack(CZavString(L"Zav PDA smilies"), nullptr);
    DWORD start = GetTickCount();
    // Gives up after ten seconds; the unsigned subtraction stays right when the tick count wraps.
    // A failed load does not return early, so the settings and DCs below are still put back.
    while (!pack.IsLoaderDone() && GetTickCount() - start < 10000)
        Sleep(5);
    bool ok = pack.IsLoaded();
    // Scales a 96 dpi length and rounds to nearest: at 192 dpi 22 becomes (4224 + 48) / 96 = 44.
    auto px = [dpi](int v) { return (v * dpi + 48) / 96; };

    HDC screen = GetDC(nullptr);
    CShotCanvas canvas(screen, width, height);
    HDC dc = canvas.Dc();
    RECT all = {0, 0, width, height};
    HBRUSH background = CreateSolidBrush(RGB(234, 240, 247));
    FillRect(dc, &all, background);
    DeleteObject(background);
    HFONT font = CreateFontW(-px(11), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(40, 60, 100));
    TextOutW(dc, px(4), px(3), L"Zav PDA smilies", 15);
    SelectObject(dc, oldFont);
    DeleteObject(font);

    HDC frameDc = CreateCompatibleDC(screen);
    for (int i = 0; ok && i < pack.GetCount(); ++i)
    {
        CSmiley* s = pack.GetSmiley(i);
        // Fills columns of twelve. Smiley 13 lands at x = 4 + 118 and y = 22 + 24 before scaling;
        // five frames 22 apart take 110 of the 118.
        int x = px(4 + (i / 12) * 118), y = px(22 + (i % 12) * 24);
        for (int f = 0; f < s->GetFrameCount() && f < 5; ++f)
        {
            CSmileyFrame& frame = s->GetFrame(f);
            HGDIOBJ was = SelectObject(frameDc, frame.m_hBitmap);
            int left = x + f * px(22);
            // A key colour of -1 marks a frame without clear pixels, which is copied whole.
            if (frame.m_nKeyColor == -1)
                BitBlt(dc, left, y, s->GetWidth(), s->GetHeight(), frameDc, 0, 0, SRCCOPY);
            else
                TransparentBlt(dc, left, y, s->GetWidth(), s->GetHeight(), frameDc, 0, 0, s->GetWidth(),
                               s->GetHeight(), static_cast<UINT>(frame.m_nKeyColor));
            // The bitmap belongs to the pack, and GDI will not delete one that is still selected
            // into a DC.
            SelectObject(frameDc, was);
        }
    }
    DeleteDC(frameDc);
    ok = ok && canvas.Save(path);
    ReleaseDC(nullptr, screen);
    ForceSmileyScaling(-1);
    g_HIDPI_LogPixelsX = savedX;
    g_HIDPI_LogPixelsY = savedY;
    return ok;
}

TEST(SmileyScreenshots, DefaultPackAtQvgaAndVga)
{
    // The wide empty literal in front makes the joined macro literal wide as well.
    std::wstring folder = L"" ZAV_SCREENSHOT_DIR;
    CreateDirectoryW(folder.c_str(), nullptr);
    EXPECT_TRUE(Shoot(96, 240, 320, folder + L"\\smilies-240x320.png"));
    EXPECT_TRUE(Shoot(192, 480, 640, folder + L"\\smilies-480x640.png"));
}

} // namespace
