// Shows the status buttons bar for screenshots at the bottom of a device-sized window: groups
// that fit, groups that overflow (arrows at both ends) and a scrolled bar with a pressed button.
// Argument: the folder for the hand-shake files (tests/common/screenshots.sh).
#include <windows.h>
#include "StatusBarWorld.h"
#include "GlobalSettings.h"
#include "HIDPI.h"
#include "ProgramTexts.h"
#include "SceneShot.h"
#include "SkinBackground.h"
#include "SkinIcons.h"

namespace
{
void PumpFor(DWORD ms)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms)
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

void Shoot(const wchar_t* scene)
{
    PumpFor(500);
    SceneShot::Announce(scene);
    SceneShot::WaitDone(scene, PumpFor);
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
    {
        RECT rc;
        GetClientRect(hwnd, &rc);
        CSkinBackground* background = CSkinBackground::GetCurrent();
        FillRect(reinterpret_cast<HDC>(wParam), &rc,
                 background ? background->GetBrush() : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/)
{
    if (!SceneShot::Start())
        return 2;
    CGlobalSettings settings;
    settings.m_interface.m_strSkinName = CZavString(ZAV_DEFAULT_SKIN);
    SetGlobalSettings(&settings);
    CSkinIcons icons;
    CSkinBackground background(icons);
    if (!Plugin().module)
        return 3;

    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"StatusBarShotHost";
    RegisterClassW(&wc);
    int width = work.right - work.left, height = work.bottom - work.top;
    HWND host = CreateWindowExW(0, L"StatusBarShotHost", L"Zav", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, work.left,
                                work.top, width, height, nullptr, nullptr, instance, nullptr);
    RECT rc = {0, height - HIDPI_ScaleY(28), width, height};
    CStatusBarWorld* world = new CStatusBarWorld(host, rc);
    CStatusBarWorld& w = *world;
    CStatusBar* bar = w.bar;
    bar->SetGlobalButton(0, Stack({14}));

    // Status, x-status and privacy buttons, as the plug-ins add them.
    unsigned int uvo = w.Account(L"Uvo 123456789");
    w.Post(uvo, L"Add status button", 0, {14});
    w.Post(uvo, L"Add status button", 0, {7});
    w.Post(uvo, L"Add status button", 0, {9});
    unsigned int xmpp = w.Account(L"me@jabber.example");
    w.Post(xmpp, L"Add status button", 0, {2});
    Shoot(L"statusbar-fit");

    unsigned int second = w.Account(L"Second Uvo");
    w.Post(second, L"Add status button", 0, {12});
    w.Post(second, L"Add status button", 0, {0});
    unsigned int third = w.Account(L"work@jabber.example");
    w.Post(third, L"Add status button", 0, {13});
    unsigned int fourth = w.Account(L"Third Uvo");
    w.Post(fourth, L"Add status button", 0, {11});
    w.Post(fourth, L"Add status button", 0, {5});
    w.Post(fourth, L"Add status button", 0, {3});
    // On a wide screen everything may still fit: more groups until the arrows show.
    for (int i = 0; i < 12 && bar->GetScrollLimit() == 0; ++i)
    {
        unsigned int more = w.Account(L"More");
        w.Post(more, L"Add status button", 0, {static_cast<unsigned int>(i % 15)});
        w.Post(more, L"Add status button", 0, {10});
    }
    Shoot(L"statusbar-overflow");

    // One step to the right, then the stylus held on the first drawn group button.
    int pitch = HIDPI_ScaleX(24);
    int y = HIDPI_ScaleY(14);
    SendMessageW(*bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(width - pitch / 2, y));
    SendMessageW(*bar, WM_LBUTTONUP, 0, MAKELPARAM(width - pitch / 2, y));
    int first = pitch + HIDPI_ScaleX(6) + pitch + pitch / 2;
    SendMessageW(*bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first, y));
    Shoot(L"statusbar-scrolled");
    SendMessageW(*bar, WM_LBUTTONUP, 0, MAKELPARAM(first, y));

    delete world;
    DestroyWindow(host);
    SetGlobalSettings(nullptr);
    return 0;
}
