// Shows a message bubble with Cyrillic text and smilies, a status bubble and a warning one
// after the other, on the desktop it is started on, for screenshots.
// Usage: BubbleScreenshotApp.exe DIR SUFFIX. For each bubble NAME it writes DIR\NAME-SUFFIX.ready
// once the bubble is on the screen and goes on when DIR\NAME-SUFFIX.done appears.
#include <windows.h>
#include <shellapi.h>
#include <string>
#include "NotifyServices.h"
#include "Notifications.h"
#include "SkinIcons.h"
#include "SmileyPack.h"

using namespace NotifyTest;

namespace
{

void Pump(DWORD ms)
{
    DWORD start = GetTickCount();
    do
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount() - start < ms);
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Waits until the bubble is up, says so, and waits for the shot to be taken.
void Shoot(const std::wstring& dir, const std::wstring& name, const std::wstring& suffix)
{
    DWORD start = GetTickCount();
    while (!ZavShellGetBubbleWindow() && GetTickCount() - start < 10000)
        Pump(20);
    Pump(300);
    std::wstring ready = dir + L"\\" + name + L"-" + suffix + L".ready";
    std::wstring done = dir + L"\\" + name + L"-" + suffix + L".done";
    CloseHandle(CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    start = GetTickCount();
    while (!Exists(done) && GetTickCount() - start < 60000)
        Pump(20);
}

LRESULT CALLBACK BackProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        HBRUSH brush = CreateSolidBrush(RGB(232, 236, 242));
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/)
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 3)
        return 2;
    std::wstring dir = argv[1], suffix = argv[2];
    LocalFree(argv);

    // A plain screen behind the bubbles, as the program's window would be.
    WNDCLASSW wc = {};
    wc.lpfnWndProc = BackProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"BubbleShotBack";
    RegisterClassW(&wc);
    CreateWindowExW(0, L"BubbleShotBack", L"", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                    GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);

    CServices* services = new CServices();
    services->m_settings.m_bNotifySignOn = 1;
    services->m_settings.m_bDontShowIfActive = 0;
    // A steady icon in the pictures: no blinking phase with the blank one.
    services->m_settings.m_bDontBlinkTray = 1;
    CSkinIcons* icons = new CSkinIcons();
    unsigned int contact = services->Contact(L"Алёна Смирнова");
    // The default smiley pack, as the program loads it.
    CSmileyPack pack(Z(L"Zav PDA smilies"), nullptr);
    for (DWORD start = GetTickCount(); !pack.IsLoaderDone() && GetTickCount() - start < 20000;)
        Pump(20);
    SetCurrentSmileyPack(&pack);
    g_nBubbleRounds = 1000000;
    g_nBubbleWarningMs = 600000;
    CNotificationManager* manager = new CNotificationManager(services->m_bus);

    manager->ShowMessage(1, 22, contact, Z(L"Привет! Как дела? :)\r\nЗавтра идём в кино? ;) *HEART*"));
    Shoot(dir, L"message", suffix);
    manager->RemoveForContact(contact);
    Pump(600);

    manager->ShowContactOnline(contact);
    Shoot(dir, L"status", suffix);
    PostMessageW(manager->GetTargetWindow(), WM_COMMAND, ZAV_BUBBLE_CMD_OK, 0);
    Pump(600);

    manager->ShowWarning(Z(L"Ошибка соединения: сервер login.uvo.example не отвечает (10060). Повторная попытка через 30 секунд."));
    Shoot(dir, L"warning", suffix);

    delete manager;
    SetCurrentSmileyPack(nullptr);
    delete icons;
    delete services;
    return 0;
}
