// Screenshots of every options page, with the core services, the test plug-in and two
// accounts, on device-sized desktops. Argument: the hand-shake folder (SceneShot.h).
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
#include <windows.h>
#include "SceneShot.h"
#include "OptionsTestSupport.h"
#include "CoreServices.h"
#include "ProgramTexts.h"
#include "SkinBackground.h"
#include "SkinIcons.h"

namespace
{
// Opens at one page; optionally scrolled to the page's end.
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
    // Each run starts from no stored settings, so both sizes show the same two accounts.
    DeleteFileW(OptionsTest::SettingsPath().c_str());
    OptionsTest::CCoreBench bench;
    bench.AddAccount(L"alice");
    bench.AddAccount(L"");
    CGlobalSettings settings;
    settings.Load(g_pSettingsStore);
    SetGlobalSettings(&settings);
    CSkinIcons icons;
    CSkinBackground background(icons);
    InitProgramControls();

    const wchar_t* scenes[] = {L"options-general", L"options-contactlist", L"options-events",
                               L"options-alerts",  L"options-interface",   L"options-history",
                               L"options-antispam", L"options-hardware",   L"options-connection",
                               L"options-accounts"};
    CZavArray<MSettingObserver*> observers;
    for (int page = 0; page < COptionsDlg::EPageCount; ++page)
    {
        SceneShot::Run(scenes[page], [&]() {
            CShotDlg dlg(&settings, observers, page);
            dlg.DoModal(nullptr);
        });
    }
    // The longest page scrolled to its end, as keys would take it there.
    SceneShot::Run(L"options-antispam-end",
                   [&]() {
                       CShotDlg dlg(&settings, observers, COptionsDlg::EPageAntiSpam);
                       dlg.DoModal(nullptr);
                   },
                   []() {
                       HWND dialog = FindWindowW(L"#32770", nullptr);
                       HWND page = FindWindowExW(dialog, nullptr, L"#32770", nullptr);
                       while (page && !IsWindowVisible(page))
                           page = FindWindowExW(dialog, page, L"#32770", nullptr);
                       SendMessageW(page, WM_VSCROLL, SB_BOTTOM, 0);
                   });
    // The Russian texts are longer: every page again in Russian.
    GetProgramLang()->ChangeLang(CZavString(L"Russian"));
    const wchar_t* russian[] = {L"options-ru-general", L"options-ru-contactlist", L"options-ru-events",
                                L"options-ru-alerts", L"options-ru-interface", L"options-ru-history",
                                L"options-ru-antispam", L"options-ru-hardware"};
    for (int page = 0; page <= COptionsDlg::EPageHardware; ++page)
        SceneShot::Run(russian[page], [&]() {
            CShotDlg dlg(&settings, observers, page);
            dlg.DoModal(nullptr);
        });
    SetGlobalSettings(nullptr);
    return 0;
}
