/*
 * Checks how CSkinIcons loads, shares and unloads images, and how the skin background and list
 * view colours are applied. The SkinIconsTest fixture installs global settings, prepares a plug-in
 * folder with one image and registers a lookup that maps the test protocol to it. Tests draw
 * through m_icons into a CTarget and read pixels back, so loading is judged by both IsLoaded and
 * the result on the bitmap. One test runs worker threads against the drawing thread on the same
 * CSkinIcons.
 */
#include <gtest/gtest.h>
#include <memory>
#include "SkinIcons.h"
#include "SkinBackground.h"
#include "SkinControls.h"
#include "GlobalSettings.h"
#include "ProgramFolders.h"
#include "SkinTestUtil.h"
#include <windows.h>
#include <commctrl.h>

using namespace SkinTest;

namespace
{
const ZAV_GUID kTestProtocol = { 0x11223344, 0x5566, 0x7788, { 1, 2, 3, 4, 5, 6, 7, 8 } };

// Resolves only the test protocol. The name it gives matches the last part of the m_plugin path,
// where the fixture puts icon.png; any other protocol gets false and leaves folder untouched.
bool TestFolderLookup(const ZAV_GUID& protocol, CZavString& folder)
{
    if (protocol != kTestProtocol)
        return false;
    folder = CZavString(L"TestProto");
    return true;
}

// A 32-bit top-down DIB to draw into and read back.
class CTarget
{
public:
    CTarget(int w, int h) : m_width(w)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        // The pixel memory behind m_bits belongs to the bitmap, so it is valid only until
        // DeleteObject in the destructor.
        m_bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_dc = CreateCompatibleDC(nullptr);
        m_old = SelectObject(m_dc, m_bitmap);
        RECT all = { 0, 0, w, h };
        FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~CTarget()
    {
        // The original bitmap goes back first, because a bitmap should not be deleted while it is
        // selected into a DC.
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    HDC Dc() const { return m_dc; }
    // Returns 0x00RRGGBB. It flushes pending GDI work first and drops the top byte, so comparisons
    // with white (0xFFFFFF) do not depend on alpha.
    DWORD Pixel(int x, int y)
    {
        GdiFlush();
        return m_bits[y * m_width + x] & 0x00FFFFFF;
    }

private:
    int m_width;
    HBITMAP m_bitmap;
    DWORD* m_bits;
    HDC m_dc;
    HGDIOBJ m_old;
};

class SkinIconsTest : public ::testing::Test
{
protected:
    SkinIconsTest() : m_protos(L"Protos"), m_plugin(L"Protos\\TestProto")
    {
        // The skin name and the global settings are in place before a test can draw. The copy
        // below needs the plug-in folder, which exists by now because members are constructed
        // before this body runs.
        m_settings.m_interface.m_strSkinName = CZavString(L"Zav PDA skin");
        SetGlobalSettings(&m_settings);
        // The plug-in's image is a copy of a skin image.
        CopyFileW((AppDir() + L"Skins\\Zav PDA skin\\zav_status_online.png").c_str(),
                  (m_plugin / L"icon.png").c_str(), FALSE);
        m_icons.SetProtocolFolderLookup(TestFolderLookup);
    }
    // Runs before the members are destroyed, so the global pointer is cleared while m_settings is
    // still alive.
    ~SkinIconsTest() { SetGlobalSettings(nullptr); }

    CGlobalSettings m_settings;
    // The parent folder is declared before the nested one, so it is created first and destroyed
    // last.
    CTempFolder m_protos;
    CTempFolder m_plugin;
    CSkinIcons m_icons;
};

struct StressContext
{
    CSkinIcons* icons;
    volatile LONG* stop;
};

// Each pass adds and releases icon.png once, which leaves its reference count balanced. The
// other.png reference is never released, so that name keeps its slot and repeated adds do not
// create new ones.
DWORD WINAPI AddReleaseLoop(void* parameter)
{
    StressContext* context = static_cast<StressContext*>(parameter);
    while (!*context->stop)
    {
        int index = context->icons->AddPluginImage(kTestProtocol, CZavString(L"icon.png"));
        context->icons->AddPluginImage(kTestProtocol, CZavString(L"other.png"));
        context->icons->ReleasePluginImage(index);
    }
    return 0;
}
}

TEST_F(SkinIconsTest, FixedImagesLoadOnFirstDrawAndUnloadOnSkinChange)
{
    CTarget target(40, 20);
    EXPECT_EQ(ZAV_SKIN_IMAGE_COUNT, m_icons.GetCount());
    // An index of -1 means no image: nothing is loaded and the target stays white.
    m_icons.DrawIcon(-1, target.Dc(), POINT{ 0, 0 }, -1);
    m_icons.DrawImage(-1, target.Dc(), 0, 0, 16, 16, true, -1);
    for (int i = 0; i < ZAV_SKIN_IMAGE_COUNT; ++i)
        EXPECT_FALSE(m_icons.IsLoaded(i));
    EXPECT_EQ(0xFFFFFFu, target.Pixel(8, 8));

    // The online image is a green disc; the test skin's is a flat square of its own hue.
    m_icons.DrawIcon(14, target.Dc(), POINT{ 0, 0 }, -1);
    EXPECT_TRUE(m_icons.IsLoaded(14));
    DWORD online = target.Pixel(ScaleX(8), ScaleY(8));
    EXPECT_GT((online >> 8) & 0xFF, 120u) << std::hex << online;
    EXPECT_LT((online >> 16) & 0xFF, 100u) << std::hex << online;

    // Both steps are needed before the next draw: the new name selects the folder, and the unload
    // empties slot 14 so that it is read again. The second icon goes to x = 20, beside the first.
    m_settings.m_interface.m_strSkinName = CZavString(L"Zav test skin");
    m_icons.UnloadSkinImages();
    EXPECT_FALSE(m_icons.IsLoaded(14));
    m_icons.DrawIcon(14, target.Dc(), POINT{ 20, 0 }, -1);
    DWORD changed = target.Pixel(20 + ScaleX(8), ScaleY(8));
    EXPECT_NE(online, changed);
    // The test skin's squares have a black frame.
    EXPECT_EQ(0u, target.Pixel(20, 0));

    // A skin without the file: the slot holds an image that draws nothing.
    m_settings.m_interface.m_strSkinName = CZavString(L"No such skin");
    m_icons.UnloadSkinImages();
    CTarget blank(20, 20);
    m_icons.DrawIcon(14, blank.Dc(), POINT{ 0, 0 }, -1);
    // IsLoaded says that the slot has been filled, not that a picture was found. A fresh target is
    // used because the first one already has an icon at this spot.
    EXPECT_TRUE(m_icons.IsLoaded(14));
    EXPECT_EQ(0xFFFFFFu, blank.Pixel(8, 8));
}

TEST_F(SkinIconsTest, PluginImagesKeepTheirIndexAcrossReleases)
{
    int first = m_icons.AddPluginImage(kTestProtocol, CZavString(L"icon.png"));
    // Plug-in images are numbered after the fixed skin images. Adding the same protocol and name
    // again returns the same index and raises the count to 2, while ICON.png gets its own slot
    // because names are compared with case.
    EXPECT_EQ(ZAV_SKIN_IMAGE_COUNT, first);
    EXPECT_EQ(first, m_icons.AddPluginImage(kTestProtocol, CZavString(L"icon.png")));
    EXPECT_EQ(2, m_icons.GetRefCount(first));
    EXPECT_EQ(first + 1, m_icons.AddPluginImage(kTestProtocol, CZavString(L"ICON.png")));

    CTarget target(20, 20);
    m_icons.DrawIcon(first, target.Dc(), POINT{ 0, 0 }, -1);
    EXPECT_TRUE(m_icons.IsLoaded(first));
    EXPECT_NE(0xFFFFFFu, target.Pixel(ScaleX(8), ScaleY(8)));

    // The count goes 2, 1, 0 and the image is unloaded only at 0. A further release leaves it at 0
    // rather than going negative.
    m_icons.ReleasePluginImage(first);
    EXPECT_TRUE(m_icons.IsLoaded(first));
    m_icons.ReleasePluginImage(first);
    EXPECT_EQ(0, m_icons.GetRefCount(first));
    EXPECT_FALSE(m_icons.IsLoaded(first));
    m_icons.ReleasePluginImage(first);
    EXPECT_EQ(0, m_icons.GetRefCount(first));

    // The slot remembers its name after the last release, so an index held by a plug-in never
    // comes to mean another image.
    EXPECT_EQ(first, m_icons.AddPluginImage(kTestProtocol, CZavString(L"icon.png")));
    EXPECT_EQ(1, m_icons.GetRefCount(first));
    // Skin changes leave plug-in images alone.
    m_icons.DrawIcon(first, target.Dc(), POINT{ 0, 0 }, -1);
    m_icons.UnloadSkinImages();
    EXPECT_TRUE(m_icons.IsLoaded(first));

    const ZAV_GUID unknown = {};
    EXPECT_EQ(-1, m_icons.AddPluginImage(unknown, CZavString(L"icon.png")));
}

TEST_F(SkinIconsTest, PluginThreadsAddAndReleaseWhileTheGuiThreadDraws)
{
    // This reference is held for the whole test, so the balanced adds and releases in the threads
    // cannot bring the count to 0 and unload the image being drawn.
    int kept = m_icons.AddPluginImage(kTestProtocol, CZavString(L"icon.png"));
    volatile LONG stop = 0;
    // The threads keep pointers to stop and m_icons through this context, so all of them must
    // outlive the threads.
    StressContext context = { &m_icons, &stop };
    HANDLE threads[3];
    for (HANDLE& t : threads)
        t = CreateThread(nullptr, 0, AddReleaseLoop, &context, 0, nullptr);
    CTarget target(20, 20);
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 700)
    {
        m_icons.DrawIcon(kept, target.Dc(), POINT{ 0, 0 }, -1);
        // This index is the slot for other.png, and it may be drawn before a thread has added it.
        // No such file is put in the plug-in folder, so the missing-image path is exercised too.
        m_icons.DrawIcon(kept + 1, target.Dc(), POINT{ 0, 0 }, -1);
        m_icons.DrawIcon(14, target.Dc(), POINT{ 0, 0 }, -1);
        m_icons.UnloadSkinImages();
    }
    InterlockedExchange(&stop, 1);
    WaitForMultipleObjects(3, threads, TRUE, 5000);
    for (HANDLE t : threads)
        CloseHandle(t);
    // However many passes ran, only two names were added, giving two slots beyond the fixed ones.
    // The count of 1 is the reference taken at the start.
    EXPECT_EQ(ZAV_SKIN_IMAGE_COUNT + 2, m_icons.GetCount());
    EXPECT_EQ(1, m_icons.GetRefCount(kept));
}

TEST_F(SkinIconsTest, BackgroundBrushAndWindowBitmap)
{
    CSkinBackground background(m_icons);
    ASSERT_NE(nullptr, background.GetBrush());
    EXPECT_EQ(&background, CSkinBackground::GetCurrent());
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 13, 7, 50, 30, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    HBITMAP bitmap = background.CreateWindowBitmap(window);
    ASSERT_NE(nullptr, bitmap);
    BITMAP bm = {};
    GetObjectW(bitmap, sizeof(bm), &bm);
    // A WS_POPUP window without a border has a client area equal to its full size, so the bitmap
    // must be 50 x 30.
    EXPECT_EQ(50, bm.bmWidth);
    EXPECT_EQ(30, bm.bmHeight);
    DeleteObject(bitmap);

    INITCOMMONCONTROLSEX init = { sizeof(init), ICC_LISTVIEW_CLASSES };
    InitCommonControlsEx(&init);
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_POPUP | LVS_REPORT, 0, 0, 80, 60, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(nullptr, list);
    // The colour is set before ListViewApplySkin, which has to pass entry 21 on to the control as
    // its text colour.
    m_settings.m_interface.m_colors[21] = RGB(10, 20, 30);
    EXPECT_TRUE(ListViewApplySkin(list));
    EXPECT_EQ(RGB(10, 20, 30), static_cast<COLORREF>(SendMessageW(list, LVM_GETTEXTCOLOR, 0, 0)));
    DestroyWindow(list);
    DestroyWindow(window);
}
