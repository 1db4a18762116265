// The tray icon over Shell_NotifyIconW.
#include "TrayIcon.h"
#include <shellapi.h>
#include "HIDPI.h"
#include "BusRecords.h"
#include "CoreServices.h"
#include "ProtocolsManager.h"
#include "GlobalSettings.h"
#include "SkinIcons.h"

namespace
{
bool s_bAdded = false;
HWND s_hWindow = nullptr;

int IconSide()
{
    int dpi = g_HIDPI_LogPixelsX;
    if (!dpi)
    {
        HDC screen = GetDC(nullptr);
        dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
    }
    return (16 * dpi + 48) / 96;
}
} // namespace

void SetTrayIconWindow(HWND window)
{
    s_hWindow = window;
}

bool IsTrayIconAdded()
{
    return s_bAdded;
}

HICON BuildTrayIcon(const CZavArray<unsigned int>& images)
{
    int side = IconSide();
    bool draw = images.GetCount() > 0 && images[0] != 0xFFFFFFFFu;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = side;
    info.bmiHeader.biHeight = -side;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HBITMAP mask = CreateBitmap(side, side, 1, 1, nullptr);
    ReleaseDC(nullptr, screen);
    HICON icon = nullptr;
    if (memory && colour && mask && bits)
    {
        HGDIOBJ old = SelectObject(memory, colour);
        RECT all = {0, 0, side, side};
        FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        CSkinIcons* icons = CSkinIcons::GetCurrent();
        if (draw && icons)
        {
            POINT corner = {0, 0};
            for (int i = 0; i < images.GetCount(); ++i)
                icons->DrawIcon(static_cast<int>(images[i]), memory, corner, -1);
        }
        GdiFlush();
        SelectObject(memory, mask);
        FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        if (draw)
        {
            const DWORD* pixels = static_cast<const DWORD*>(bits);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    if (pixels[y * side + x] & 0x00FFFFFF)
                        SetPixel(memory, x, y, RGB(0, 0, 0));
        }
        SelectObject(memory, old);
        ICONINFO iconInfo = {TRUE, 0, 0, mask, colour};
        icon = CreateIconIndirect(&iconInfo);
    }
    if (memory)
        DeleteDC(memory);
    if (colour)
        DeleteObject(colour);
    if (mask)
        DeleteObject(mask);
    return icon;
}

void UpdateTrayIcon()
{
    CGlobalSettings* settings = GetGlobalSettings();
    if (!settings || !settings->m_bTrayIcon || !s_hWindow)
        return;
    CZavArray<unsigned int> images(4);
    if (g_pProtocolsManager)
    {
        unsigned int status = 0;
        CStatusInfo info;
        if (g_pProtocolsManager->GetStatus(0, &status) == 0 &&
            g_pProtocolsManager->GetStatusInfo(0, status, &info) == 0)
            images = info.m_images;
    }
    HICON icon = BuildTrayIcon(images);
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof(data);
    data.hWnd = s_hWindow;
    data.uID = ZAV_TRAY_ICON_ID;
    data.uFlags = NIF_MESSAGE | NIF_ICON;
    data.uCallbackMessage = WM_ZAV_TRAY_NOTIFY;
    data.hIcon = icon;
    s_bAdded = Shell_NotifyIconW(s_bAdded ? NIM_MODIFY : NIM_ADD, &data) != FALSE;
    // The shell keeps its own copy of the image.
    if (icon)
        DestroyIcon(icon);
}

void RemoveTrayIcon()
{
    if (!s_bAdded)
        return;
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof(data);
    data.hWnd = s_hWindow;
    data.uID = ZAV_TRAY_ICON_ID;
    Shell_NotifyIconW(NIM_DELETE, &data);
    s_bAdded = false;
}

void ShowTrayIcon(bool show)
{
    if (show && !s_bAdded)
        UpdateTrayIcon();
    else if (!show && s_bAdded)
        RemoveTrayIcon();
}

void OnTrayNotify(UINT iconId, UINT mouseMessage)
{
    if (iconId != ZAV_TRAY_ICON_ID || mouseMessage != WM_LBUTTONDOWN || !s_hWindow)
        return;
    // The window itself; its owned windows come along as the shell brings it forward.
    SetForegroundWindow(s_hWindow);
    HWND popup = GetLastActivePopup(s_hWindow);
    if (popup && popup != s_hWindow)
        SetForegroundWindow(popup);
}
