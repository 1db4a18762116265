// The real program in Russian for screenshots, with the real Uvo and Jabber plug-ins: the main
// window, its main menu, each plug-in's status menu and every options page.
// Argument: the folder for the hand-shake files (SceneShot.h).
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
#include <windows.h>
#include "ProgramTestSupport.h"
#include "SceneShot.h"
#include "ContactListData.h"
#include "CoreServices.h"
#include "ProtocolsManager.h"
#include "GlobalSettings.h"
#include "OptionsDlg.h"
#include "ProgramTexts.h"
#include "RealPluginsProgram.h"

namespace
{
// Opens at one page.
class CShotDlg : public COptionsDlg
{
public:
    CShotDlg(CGlobalSettings* settings, const CZavArray<MSettingObserver*>& observers, int first)
        : COptionsDlg(settings, observers, false), m_nFirst(first)
    {
    }
    void GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first) override
    {
        COptionsDlg::GetPages(pages, first);
        first = m_nFirst;
    }
    int m_nFirst;
};

} // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/)
{
    if (!SceneShot::Start())
        return 2;
    RealPlugins::Seed(L"Russian");
    CProgram program;
    if (!program.Start(800))
        return 4;
    unsigned int uvo = RealPlugins::AccountOf(GUID_ProtoUvo), xmpp = RealPlugins::AccountOf(GUID_ProtoJabber);
    if (!uvo || !xmpp)
        return 5;
    program.Settle(500);

    SceneShot::Announce(L"ru-main");
    SceneShot::WaitDone(L"ru-main", [&](DWORD ms) { program.Settle(ms); });
    SceneShot::Run(L"ru-main-menu", [&]() { program.Wnd()->ShowMainMenu(); });
    SceneShot::Run(L"ru-uvo-status", [&]() { program.Wnd()->ShowStatusMenu(uvo, 0); });
    SceneShot::Run(L"ru-xmpp-status", [&]() { program.Wnd()->ShowStatusMenu(xmpp, 0); });

    InitProgramControls();
    const wchar_t* scenes[] = {L"ru-opt-general",   L"ru-opt-contactlist", L"ru-opt-events",   L"ru-opt-alerts",
                               L"ru-opt-interface", L"ru-opt-history",     L"ru-opt-antispam", L"ru-opt-hardware",
                               L"ru-opt-connection", L"ru-opt-accounts"};
    CZavArray<MSettingObserver*> observers;
    for (int page = 0; page < COptionsDlg::EPageCount; ++page)
        SceneShot::Run(scenes[page], [&]() {
            CShotDlg dlg(&program.Wnd()->Settings(), observers, page);
            dlg.DoModal(program.Hwnd());
        });
    program.Stop();
    return 0;
}
