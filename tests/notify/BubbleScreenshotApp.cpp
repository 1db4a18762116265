// Shows a message bubble with Cyrillic text and smilies, a status bubble and a warning one
// after the other, on the desktop it is started on, for screenshots.
// Usage: BubbleScreenshotApp.exe DIR SUFFIX. For each bubble NAME it writes DIR\NAME-SUFFIX.ready
// once the bubble is on the screen and goes on when DIR\NAME-SUFFIX.done appears.
#include <windows.h>
#include <shellapi.h>
#include <math.h>
#include <string>
#include "NotifyServices.h"
#include "Notifications.h"
#include "SkinIcons.h"
#include "PngWrite.h"

using namespace NotifyTest;

namespace
{

// A 20 x 20 smiley face: a yellow disc with eyes and a mouth (winking, or a red heart).
bool WriteSmiley(const std::wstring& path, int kind)
{
    const int n = 20;
    SkinTest::PngFixture png = {n, n, PNG_COLOR_TYPE_RGB_ALPHA, 8, std::vector<unsigned char>(n * n * 4, 0), {}, {}, false};
    auto put = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
        if (x < 0 || y < 0 || x >= n || y >= n)
            return;
        unsigned char* p = &png.pixels[(y * n + x) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            double dx = x + 0.5 - n / 2.0, dy = y + 0.5 - n / 2.0, d = sqrt(dx * dx + dy * dy);
            if (kind == 2)
            {
                // A heart: two discs over a triangle.
                double lx = dx + 4.5, rx = dx - 4.5, ty = dy + 3;
                bool in = lx * lx + ty * ty < 25 || rx * rx + ty * ty < 25 || (dy >= -3 && fabs(dx) < 9.5 - (dy + 3) * 1.2);
                if (in)
                    put(x, y, 220, 30, 50, 255);
                continue;
            }
            if (d < 9.5)
                put(x, y, d > 8.3 ? 150 : 255, d > 8.3 ? 100 : 210, d > 8.3 ? 0 : 40, 255);
        }
    if (kind == 2)
        return SkinTest::WritePng(path, png);
    for (int i = 0; i < 2; ++i)
    {
        put(6, 6 + i, 60, 40, 0, 255);
        put(7, 6 + i, 60, 40, 0, 255);
        if (kind == 1 && i == 0)
            continue;
        put(12, 6 + i, 60, 40, 0, 255);
        put(13, 6 + i, 60, 40, 0, 255);
    }
    if (kind == 1)
        for (int x = 11; x <= 14; ++x)
            put(x, 7, 60, 40, 0, 255);
    for (int x = 5; x <= 14; ++x)
    {
        double t = (x - 9.5) / 4.5;
        int y = static_cast<int>(11.5 + 2.5 * (1 - t * t));
        put(x, y + 1, 120, 40, 0, 255);
        put(x, y + 2, 120, 40, 0, 255);
    }
    return SkinTest::WritePng(path, png);
}

class CSmilies : public MBubbleSmileySource
{
public:
    explicit CSmilies(const std::wstring& folder)
    {
        const struct
        {
            const wchar_t* file;
            const wchar_t* code;
            int kind;
        } kSmilies[] = {{L"smile.png", L":)", 0}, {L"wink.png", L";)", 1}, {L"heart.png", L"<3", 2}};
        for (const auto& s : kSmilies)
        {
            std::wstring path = folder + s.file;
            WriteSmiley(path, s.kind);
            CBubbleSmiley smiley;
            smiley.m_strPath = CZavString(path.c_str());
            smiley.m_codes.Add(CZavString(s.code));
            m_pack.Add(smiley);
        }
    }
    bool GetBubbleSmilies(CZavArray<CBubbleSmiley>& out) override
    {
        out = m_pack;
        return true;
    }

private:
    CZavArray<CBubbleSmiley> m_pack;
};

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
    CSmilies smilies(services->m_folder);
    g_nBubbleRounds = 1000000;
    g_nBubbleWarningMs = 600000;
    CNotificationManager* manager = new CNotificationManager(services->m_bus);
    manager->SetSmileySource(&smilies);

    manager->ShowMessage(1, 22, contact, Z(L"Привет! Как дела? :)\r\nЗавтра идём в кино? ;) <3"));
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
    delete icons;
    delete services;
    return 0;
}
