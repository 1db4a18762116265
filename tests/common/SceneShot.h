// The scene programs' side of the screenshot scripts' hand-shake (tests/common/screenshots.sh):
// the folder named by the first argument gets "<scene>.ready" once a scene is painted, and the
// scene ends when the script has made "<scene>.done" there.
#pragma once
#include <windows.h>
#include <shellapi.h>
#include <functional>
#include <string>
#include <thread>
#include "HIDPI.h"

namespace SceneShot
{
inline std::wstring& Folder()
{
    static std::wstring folder;
    return folder;
}

// Takes the hand-shake folder from the command line and the screen's DPI for the scaled
// drawing; false without a folder.
inline bool Start()
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2)
        return false;
    Folder() = std::wstring(argv[1]) + L"\\";
    LocalFree(argv);
    HDC screen = GetDC(nullptr);
    g_HIDPI_LogPixelsX = GetDeviceCaps(screen, LOGPIXELSX);
    g_HIDPI_LogPixelsY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return true;
}

inline void Announce(const wchar_t* scene)
{
    std::wstring ready = Folder() + scene + L".ready";
    CloseHandle(CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
}

// Waits up to a minute for the shot, passing the time with `wait` (a thread that owns the
// scene's windows keeps its messages flowing).
inline void WaitDone(const wchar_t* scene, const std::function<void(DWORD)>& wait = Sleep)
{
    std::wstring done = Folder() + scene + L".done";
    for (int i = 0; i < 600 && GetFileAttributesW(done.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        wait(100);
}

inline BOOL CALLBACK CountVisible(HWND hwnd, LPARAM param)
{
    if (IsWindowVisible(hwnd))
        ++*reinterpret_cast<int*>(param);
    return TRUE;
}

// Waits for the scene's windows, announces it, waits for the shot and closes the scene.
inline void Stage(DWORD thread, const wchar_t* scene, const std::function<void()>& prepare)
{
    // Up to half a minute: the first scene of a freshly started session can be slow under load.
    for (int i = 0; i < 1500; ++i)
    {
        int seen = 0;
        EnumThreadWindows(thread, CountVisible, reinterpret_cast<LPARAM>(&seen));
        if (seen)
            break;
        Sleep(20);
    }
    Sleep(300);
    if (prepare)
        prepare();
    Sleep(700);
    Announce(scene);
    WaitDone(scene);
    // Close whatever the scene shows: menus first (innermost on top), then dialogs.
    for (int round = 0; round < 4; ++round)
    {
        HWND menu = FindWindowW(L"ZAVMENUWNDCLASS", nullptr);
        if (menu)
        {
            PostMessageW(menu, WM_CANCELMODE, 0, 0);
            Sleep(200);
            continue;
        }
        HWND dialog = FindWindowW(L"#32770", nullptr);
        if (dialog)
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        Sleep(200);
    }
}

// Runs `show` (a modal loop) on this thread while another thread stages the scene;
// `prepare` acts on the shown screen before the shot, from that thread.
inline void Run(const wchar_t* scene, const std::function<void()>& show,
                const std::function<void()>& prepare = nullptr)
{
    DWORD thread = GetCurrentThreadId();
    std::thread stage([&]() { Stage(thread, scene, prepare); });
    show();
    stage.join();
}
} // namespace SceneShot
