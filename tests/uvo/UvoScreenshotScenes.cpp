// Shows each of the Uvo account's dialogs in turn for a screenshot (see
// tests/dialogs/screenshots.sh): the authorization reason, an x-status's texts and a new
// contact. Argument: the folder for the handshake files.
#include <windows.h>
#include <functional>
#include <string>
#include <thread>
#include "AccountBase.h"
#include "SceneShot.h"
#include "UvoDialogs.h"
#include "UvoDialogsRes.h"

namespace
{
// Runs on a second thread, since DoModal holds the first until its dialog ends.
void Stage(const wchar_t* scene)
{
    // Looks for the dialog class every 20 ms, up to 300 times, so about 6 seconds, then goes on
    // whether or not one came up.
    for (int i = 0; i < 300 && !FindWindowW(L"#32770", nullptr); ++i)
        Sleep(20);
    Sleep(1000);
    SceneShot::Announce(scene);
    SceneShot::WaitDone(scene);
    // Looks the window up anew in each round, so a dialog that is still open after one cancel gets
    // another 200 ms later. Until it ends, show() doesn't return.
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
    // Has to start before show(), which blocks. Capturing by reference holds because join() comes
    // before Run returns.
    std::thread stage([&]() { Stage(scene); });
    show();
    stage.join();
}
} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    if (!SceneShot::Start())
        return 2;
    // Set before the first dialog is built.
    g_hPluginModule = instance;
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
