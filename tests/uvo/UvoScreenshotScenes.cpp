// Shows each of the Uvo account's dialogs in turn for a screenshot (see
// tests/dialogs/screenshots.sh): the authorization reason, an x-status's texts and a new
// contact. Argument: the folder for the handshake files.
#include <windows.h>
#include <shellapi.h>
#include <functional>
#include <string>
#include <thread>
#include "AccountBase.h"
#include "HIDPI.h"
#include "UvoDialogs.h"
#include "UvoDialogsRes.h"

namespace
{
std::wstring s_folder;

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Stage(const wchar_t* scene)
{
    for (int i = 0; i < 300 && !FindWindowW(L"#32770", nullptr); ++i)
        Sleep(20);
    Sleep(1000);
    std::wstring ready = s_folder + scene + L".ready", done = s_folder + scene + L".done";
    CloseHandle(CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    for (int i = 0; i < 600 && !Exists(done); ++i)
        Sleep(100);
    for (int round = 0; round < 4; ++round)
    {
        HWND dialog = FindWindowW(L"#32770", nullptr);
        if (dialog)
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        Sleep(200);
    }
}

void Run(const wchar_t* scene, const std::function<void()>& show)
{
    std::thread stage([&]() { Stage(scene); });
    show();
    stage.join();
}
} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2)
        return 2;
    s_folder = std::wstring(argv[1]) + L"\\";
    LocalFree(argv);
    g_hPluginModule = instance;
    HDC screen = GetDC(nullptr);
    g_HIDPI_LogPixelsX = GetDeviceCaps(screen, LOGPIXELSX);
    g_HIDPI_LogPixelsY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    Run(L"uvo-auth", [&]() {
        CAuthRequestDlg dlg(nullptr, CZavString(L"Please authorize my request."));
        dlg.DoModal(IDD_UVO_AUTH_REQUEST, instance, nullptr);
    });
    Run(L"uvo-xstatus", [&]() {
        CXStatusDlg dlg(nullptr, CZavString(L"At the cinema"), CZavString(L"Back after the film, about ten."));
        dlg.DoModal(IDD_UVO_XSTATUS, instance, nullptr);
    });
    Run(L"uvo-addcontact", [&]() {
        CAddContactDlg dlg(nullptr, CZavString(L"123456789"), CZavString(L"Alice"), CZavString(L"Work"));
        dlg.m_groups.Add(CZavString(L"Friends"));
        dlg.m_groups.Add(CZavString(L"Work"));
        dlg.m_groups.Add(CZavString(L"Family"));
        dlg.DoModal(IDD_UVO_ADD_CONTACT, instance, nullptr);
    });
    return 0;
}
