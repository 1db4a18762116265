// Helpers of the window tests: a visible host window, message pumping and pixel reading.
#include "UiTestUtil.h"
#include <gtest/gtest.h>

namespace UiTest
{

#ifndef UITEST_DESKTOP_NAME
#define UITEST_DESKTOP_NAME L"ZavUiTests"
#define UITEST_DESKTOP_SIZE L"1024x768"
#endif

namespace
{
// Every window of the tests lives on a desktop of its own: Wine makes it a virtual desktop,
// so no test waits on a window manager and no other process's windows are in the way.
class CDesktopEnvironment : public testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(UiTest::EnterTestDesktop()) << "the tests' own desktop"; }
};

testing::Environment* const s_desktop = testing::AddGlobalTestEnvironment(new CDesktopEnvironment);
} // namespace

// Once per process, before any window or hook of this thread: SetThreadDesktop refuses a
// thread that has them, so every test environment that makes some calls this first.
bool EnterTestDesktop()
{
    static int s_state = 0; // 0 not yet, 1 entered, 2 refused
    if (s_state)
        return s_state == 1;
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Explorer\\Desktops", 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) == ERROR_SUCCESS)
    {
        const wchar_t size[] = UITEST_DESKTOP_SIZE;
        RegSetValueExW(key, UITEST_DESKTOP_NAME, 0, REG_SZ, reinterpret_cast<const BYTE*>(size), sizeof(size));
        RegCloseKey(key);
    }
    HDESK desktop = CreateDesktopW(UITEST_DESKTOP_NAME, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    s_state = desktop && SetThreadDesktop(desktop) ? 1 : 2;
    return s_state == 1;
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;)
    {
        Pump();
        if (condition())
            return true;
        if (GetTickCount() - start > timeoutMs)
            return condition();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

namespace
{
LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
    {
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
} // namespace

Host::Host(int x, int y, int width, int height)
{
    static bool registered = false;
    if (!registered)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"UiTestHost";
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        RegisterClassW(&wc);
        registered = true;
    }
    m_hWnd = CreateWindowExW(WS_EX_TOPMOST, L"UiTestHost", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width,
                             height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    UpdateWindow(m_hWnd);
    Pump();
}

Host::~Host()
{
    DestroyWindow(m_hWnd);
    Pump();
}

std::wstring TextOf(HWND hwnd)
{
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

void ClickScreen(POINT pt)
{
    int cx = GetSystemMetrics(SM_CXSCREEN) - 1, cy = GetSystemMetrics(SM_CYSCREEN) - 1;
    INPUT in[3] = {};
    for (INPUT& i : in)
    {
        i.type = INPUT_MOUSE;
        i.mi.dx = (pt.x * 65535 + cx / 2) / cx;
        i.mi.dy = (pt.y * 65535 + cy / 2) / cy;
    }
    // Each event carries the point: a pointer motion that the X server reports late can move
    // Wine's cursor between the events, and a press without a point lands where it went.
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    in[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    in[2].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    SendInput(3, in, sizeof(INPUT));
}

void Tap(HWND hwnd, int x, int y)
{
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Pump();
}

void OnScriptedDialogTimer(HWND dialog, unsigned int id)
{
    if (id == kFallbackTimer)
        EndDialog(dialog, 99);
    else if (id == kScriptTimer && IsWindowVisible(dialog))
    {
        KillTimer(dialog, kScriptTimer);
        PostMessageW(dialog, WM_APP, 0, 0);
    }
}

} // namespace UiTest
