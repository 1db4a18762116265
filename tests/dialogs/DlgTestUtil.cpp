// Helpers of the dialog tests.
#include "DlgTestUtil.h"
#include "../ui/UiTestUtil.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include "GlobalSettings.h"
#include "HIDPI.h"
#include "SkinBackground.h"
#include "SkinIcons.h"

namespace DlgTest
{

const wchar_t kDialogClass[] = L"#32770";

namespace
{
DWORD s_mainThread = 0;
HHOOK s_takenHook = nullptr;
// A message-only window of the tests' thread that Settle talks to: it lives as long as the tests.
HWND s_settleWindow = nullptr;
std::atomic<LONG> s_inputTaken(0);
std::atomic<LONG> s_settled(0);
std::atomic<LONG> s_settleAsked(0);
// Modal loops of RunWithScript still running: once a loop is over, nothing more is taken.
std::atomic<int> s_modalRunning(0);
const UINT kSettleSent = WM_APP + 1;
const UINT kSettlePosted = WM_APP + 2;

// Sees every message the tests' thread takes, in whichever loop takes it.
LRESULT CALLBACK TakenHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && wParam == PM_REMOVE)
    {
        switch (reinterpret_cast<const MSG*>(lParam)->message)
        {
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_NCLBUTTONUP:
        case WM_NCRBUTTONUP:
        case WM_KEYUP:
        case WM_SYSKEYUP:
            ++s_inputTaken;
            break;
        default:
            break;
        }
    }
    return CallNextHookEx(s_takenHook, code, wParam, lParam);
}

// A sent message is handled once the handling of the message in hand has returned; it then
// posts a second one, which comes after all that this handling posted.
LRESULT CALLBACK SettleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kSettleSent)
    {
        PostMessageW(hwnd, kSettlePosted, wParam, 0);
        return 0;
    }
    if (message == kSettlePosted)
    {
        if (static_cast<LONG>(wParam) > s_settled)
            s_settled = static_cast<LONG>(wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND CreateSettleWindow()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = SettleProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZavTestSettle";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

// The program-wide record, image list and background every dialog draws with.
class CSkinEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        s_mainThread = GetCurrentThreadId();
        // The hook and the window below would keep this thread off the tests' desktop.
        UiTest::EnterTestDesktop();
        s_takenHook = SetWindowsHookExW(WH_GETMESSAGE, TakenHook, nullptr, s_mainThread);
        s_settleWindow = CreateSettleWindow();
        HDC screen = GetDC(nullptr);
        g_HIDPI_LogPixelsX = GetDeviceCaps(screen, LOGPIXELSX);
        g_HIDPI_LogPixelsY = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        m_settings = new CGlobalSettings;
        // What loading an empty store gives: wide menus on.
        m_settings->m_bWideMenus = 1;
        m_settings->m_interface.m_strSkinName = CZavString(ZAV_DEFAULT_SKIN);
        SetGlobalSettings(m_settings);
        m_icons = new CSkinIcons;
        m_background = new CSkinBackground(*m_icons);
    }
    void TearDown() override
    {
        delete m_background;
        delete m_icons;
        SetGlobalSettings(nullptr);
        delete m_settings;
        if (s_settleWindow)
            DestroyWindow(s_settleWindow);
        s_settleWindow = nullptr;
        if (s_takenHook)
            UnhookWindowsHookEx(s_takenHook);
        s_takenHook = nullptr;
    }

private:
    CGlobalSettings* m_settings = nullptr;
    CSkinIcons* m_icons = nullptr;
    CSkinBackground* m_background = nullptr;
};

testing::Environment* const s_skin = testing::AddGlobalTestEnvironment(new CSkinEnvironment);

struct TFind
{
    const wchar_t* className;
    std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND hwnd, LPARAM param)
{
    TFind* find = reinterpret_cast<TFind*>(param);
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (IsWindowVisible(hwnd) && lstrcmpiW(name, find->className) == 0)
        find->found.push_back(hwnd);
    return TRUE;
}

std::vector<HWND> Find(DWORD threadId, const wchar_t* className)
{
    TFind find = {className, {}};
    EnumThreadWindows(threadId, Collect, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

void SendKey(WORD vk, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, 0));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof(in));
}

void SendMouse(POINT pt, DWORD flags)
{
    int cx = GetSystemMetrics(SM_CXSCREEN) - 1, cy = GetSystemMetrics(SM_CYSCREEN) - 1;
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = (pt.x * 65535 + cx / 2) / cx;
    in.mi.dy = (pt.y * 65535 + cy / 2) / cy;
    in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof(in));
}
} // namespace

DWORD MainThread()
{
    return s_mainThread ? s_mainThread : GetCurrentThreadId();
}

void RunWithScript(const std::function<void()>& modal, const std::function<void()>& script, DWORD timeoutMs)
{
    DWORD thread = GetCurrentThreadId();
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HDESK desktop = GetThreadDesktop(thread);
    ++s_modalRunning;
    std::thread worker([&]() {
        // Windows, input and enumeration belong to the desktop of the tests' thread.
        SetThreadDesktop(desktop);
        script();
        // A loop the script did not end is closed, so a failing test cannot hang.
        if (WaitForSingleObject(done, timeoutMs) == WAIT_TIMEOUT)
        {
            for (HWND hwnd : Find(thread, L"ZAVMENUWNDCLASS"))
                PostMessageW(hwnd, WM_KEYDOWN, VK_LEFT, 0);
            for (HWND hwnd : Find(thread, kDialogClass))
                PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
        }
    });
    modal();
    --s_modalRunning;
    SetEvent(done);
    worker.join();
    CloseHandle(done);
}

LONG InputTaken()
{
    return s_inputTaken;
}

bool WaitInputTaken(LONG before, DWORD timeoutMs)
{
    if (GetCurrentThreadId() == MainThread())
        return UiTest::PumpUntil([&] { return InputTaken() > before; }, timeoutMs);
    DWORD start = GetTickCount();
    while (InputTaken() <= before)
    {
        if (!s_takenHook || s_modalRunning == 0 || GetTickCount() - start > timeoutMs)
            return InputTaken() > before;
        Sleep(5);
    }
    return true;
}

bool Settle(DWORD timeoutMs)
{
    if (!s_settleWindow)
        return false;
    if (GetCurrentThreadId() == MainThread())
    {
        UiTest::Pump();
        return true;
    }
    LONG asked = ++s_settleAsked;
    if (!SendNotifyMessageW(s_settleWindow, kSettleSent, static_cast<WPARAM>(asked), 0))
        return false;
    DWORD start = GetTickCount();
    while (s_settled < asked)
    {
        if (s_modalRunning == 0 || GetTickCount() - start > timeoutMs)
            return false;
        Sleep(5);
    }
    return true;
}

bool SendAndSettle(const std::function<void()>& send, int releases, DWORD timeoutMs)
{
    LONG before = InputTaken();
    send();
    bool taken = WaitInputTaken(before + releases - 1, timeoutMs);
    Settle(timeoutMs);
    return taken;
}

bool WaitForFocus(HWND hwnd, bool capture, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
    for (;;)
    {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        if (GetGUIThreadInfo(thread, &info) && info.hwndFocus == hwnd && (!capture || info.hwndCapture == hwnd) &&
            GetForegroundWindow() == GetAncestor(hwnd, GA_ROOT))
            return true;
        if (GetTickCount() - start > timeoutMs || !IsWindow(hwnd))
            return false;
        Sleep(5);
    }
}

HWND WaitForWindow(DWORD threadId, const wchar_t* className, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;)
    {
        std::vector<HWND> found = Find(threadId, className);
        if (!found.empty())
        {
            // Under load a window exists well before it is shown, active and pumping: real
            // input sent earlier is lost. Wait for all three (bounded), then let the shell
            // place it.
            HWND hwnd = found.front();
            DWORD settle = GetTickCount();
            while (GetTickCount() - settle < 3000)
            {
                DWORD_PTR ignored = 0;
                bool pumping = SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 500, &ignored) != 0;
                HWND active = GetForegroundWindow();
                if (pumping && IsWindowVisible(hwnd) && (active == hwnd || GetAncestor(active, GA_ROOTOWNER) == hwnd ||
                                                         GetWindow(active, GW_OWNER) == hwnd))
                    break;
                Sleep(20);
            }
            Sleep(150);
            return hwnd;
        }
        if (GetTickCount() - start > timeoutMs)
            return nullptr;
        Sleep(10);
    }
}

int CountWindows(DWORD threadId, const wchar_t* className)
{
    return static_cast<int>(Find(threadId, className).size());
}

bool WaitGone(DWORD threadId, const wchar_t* className, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    while (!Find(threadId, className).empty())
    {
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(10);
    }
    return true;
}

void Key(WORD vk)
{
    SendKey(vk, false);
    SendKey(vk, true);
    Sleep(30);
}

void KeyDown(WORD vk)
{
    SendKey(vk, false);
}

void KeyUp(WORD vk)
{
    SendKey(vk, true);
}

void TypeText(const wchar_t* text)
{
    for (; *text; ++text)
    {
        SHORT scan = VkKeyScanW(*text);
        Key(static_cast<WORD>(scan & 0xFF));
    }
}

void MouseMoveTo(POINT screen)
{
    SendMouse(screen, 0);
}

void MouseDown(POINT screen)
{
    SendMouse(screen, MOUSEEVENTF_LEFTDOWN);
}

void MouseUp(POINT screen)
{
    SendMouse(screen, MOUSEEVENTF_LEFTUP);
}

void Click(POINT screen)
{
    MouseDown(screen);
    MouseUp(screen);
    Sleep(30);
}

POINT ScreenPoint(HWND hwnd, int x, int y)
{
    POINT pt = {x, y};
    ClientToScreen(hwnd, &pt);
    return pt;
}

} // namespace DlgTest

#include <commctrl.h>

namespace DlgTest
{
void ClickSoftKey(HWND bar, int index)
{
    // The bar's two keys share its width, left and right.
    RECT rc = {};
    GetClientRect(bar, &rc);
    Click(ScreenPoint(bar, index == 0 ? rc.right / 4 : rc.right * 3 / 4, rc.bottom / 2));
}
} // namespace DlgTest
