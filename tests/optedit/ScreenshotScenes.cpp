// Shows the alerts and colours editors (with their menus) and the Connection and Accounts
// pages (with the protocols' menu) in turn for a screenshot, over the real services and the
// test plug-in. Argument: the folder for the handshake files (tests/common/SceneShot.h).
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
#include <windows.h>
#include <string>
#include "AlertsDlg.h"
#include "ContactListData.h"
#include "CoreServicesGui.h"
#include "GlobalSettings.h"
#include "NetManager.h"
#include "OptionsConnAccounts.h"
#include "OptionsEditorsRes.h"
#include "ProgramTexts.h"
#include "ProtocolsManager.h"
#include "SceneShot.h"
#include "SettingsStore.h"
#include "SkinBackground.h"
#include "SkinColorsDlg.h"
#include "SkinIcons.h"
#include "TabbedDlg.h"
#include "ZavCommonRes.h"
#include "ZavFile.h"

namespace
{
using SceneShot::Run;

// A tabbed dialog with two pages whose start page is chosen by index. The order of the Add calls
// fixes the meaning of that index: 0 opens the connection page and 1 the accounts page.
class CPagesDlg : public CTabbedPagesDlg
{
public:
    explicit CPagesDlg(int first) : CTabbedPagesDlg(230, 229), m_nFirst(first) {}
    void GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first) override
    {
        pages.Add(new CConnectionOptionsPage);
        pages.Add(new CAccountsOptionsPage);
        first = m_nFirst;
    }

private:
    int m_nFirst;
};

HWND TopDialog()
{
    // "#32770" is the window class Windows gives to dialogs. The search takes the topmost match in
    // the Z order, so it relies on the scene's dialog being in front.
    return FindWindowW(L"#32770", nullptr);
}

void OpenMenu()
{
    // Posted rather than sent, so the caller goes on at once instead of waiting for the command's
    // handler to finish.
    PostMessageW(TopDialog(), WM_COMMAND, IDM_ZAV_SOFTKEY_RIGHT, 0);
}

// Creates an account whose property list holds only its name and returns the manager's result. The
// list is handed to the manager and is not deleted here.
unsigned int Account(const ZAV_GUID& protocol, const wchar_t* name)
{
    CPropertyList* properties = new CPropertyList();
    CProperty value(CZavString(L"Name"));
    value.SetString(CZavString(name));
    properties->Add(value);
    return g_pProtocolsManager->CreateAccountWithProperties(protocol, properties);
}
} // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/)
{
    if (!SceneShot::Start())
        return 2;
    CGlobalSettings settings;
    settings.m_bWideMenus = 1;
    settings.m_interface.m_strSkinName = CZavString(ZAV_DEFAULT_SKIN);
    settings.m_alerts.m_strPackName = CZavString(ZAV_DEFAULT_ALERT_PACK);
    LoadAlertPack(settings.m_alerts.m_strPackName, settings.m_alerts.m_alerts);
    GetDefaultSkinColors(settings.m_interface.m_colors);
    // The global pointer refers to this local object, so it is cleared again at the end of
    // WinMain, before the object goes out of scope.
    SetGlobalSettings(&settings);
    CSkinIcons icons;
    CSkinBackground background(icons);
    InitProgramControls();

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring file = std::wstring(temp) + L"optedit-shots.zav";
    // A file left by an earlier run would bring its accounts along and change the pictures.
    DeleteFileW(file.c_str());
    InstallCoreServiceGui();
    g_pSettingsStore = new Services::CSettingsStore(&g_ServicesManager, CZavString(file.c_str()));
    g_pCoreService = new Services::CCoreService(&g_ServicesManager);
    g_pNetworkManager = new Services::CNetworkManager(&g_ServicesManager);
    g_pContactListData = new Services::CContactListData(&g_ServicesManager);
    g_pProtocolsManager = new Services::CProtocolsManager(&g_ServicesManager);
    // Announced once the five service globals are set, and before accounts are created through the
    // protocols manager.
    BroadcastLoaded();
    Account(GUID_ProtoUvo, L"123456789");
    Account(GUID_ProtoJabberMaker, L"alice@example.org");
    // The long name shows how the accounts list copes with text wider than its row.
    Account(GUID_ProtoUvo, L"A rather long account name that does not fit");
    CConnectionSettings proxy;
    proxy.m_nProxyType = CConnectionSettings::PROXY_HTTP;
    proxy.m_sProxyHost = CZavString(L"proxy.example.org");
    proxy.m_nProxyPort = 3128;
    proxy.m_bProxyAuth = true;
    proxy.m_sProxyLogin = CZavString(L"bob");
    proxy.m_sProxyPassword = CZavString(L"secret");
    g_pNetworkManager->SetDefaultSettings(proxy);

    // The position in this table ties a file name to its scene: the Run calls below use the
    // indexes 0 to 7, so both language tables must keep the same order.
    const wchar_t* const kEnglish[] = {L"alerts", L"alerts-menu", L"alert-settings", L"colors", L"colors-menu",
                                       L"connection", L"accounts", L"accounts-add"};
    const wchar_t* const kRussian[] = {L"ru-alerts", L"ru-alerts-menu", L"ru-alert-settings", L"ru-colors",
                                       L"ru-colors-menu", L"ru-connection", L"ru-accounts", L"ru-accounts-add"};
    auto alerts = [&]() {
        CAlertsDlg dlg(settings.m_alerts.m_alerts);
        dlg.DoModal(nullptr);
    };
    auto alertSettings = [&]() {
        // The dialog works on a copy, so whatever it writes to the record leaves the shared alert
        // list as it was for later scenes.
        CAlertRecord record = settings.m_alerts.m_alerts[0];
        CAlertSettingsDlg dlg(&record);
        dlg.DoModal(nullptr);
    };
    auto colors = [&]() {
        CSkinColorsDlg dlg(settings.m_interface.m_colors);
        dlg.DoModal(nullptr);
    };
    auto connection = []() {
        CPagesDlg dlg(0);
        dlg.DoModal(nullptr);
    };
    auto accounts = []() {
        CPagesDlg dlg(1);
        dlg.DoModal(nullptr);
    };
    auto pressAdd = []() {
        // The pages are child dialogs of the tabbed dialog. The loop walks through these siblings
        // until it meets the visible one, which is the page of the selected tab.
        HWND page = FindWindowExW(TopDialog(), nullptr, L"#32770", nullptr);
        while (page && !IsWindowVisible(page))
            page = FindWindowExW(TopDialog(), page, L"#32770", nullptr);
        // Posted, because the click opens a menu and a sent message would not return before the
        // click had been handled.
        PostMessageW(GetDlgItem(page, IDC_OE_ADD), BM_CLICK, 0, 0);
    };
    // Every scene, then every scene again in the longer Russian texts.
    for (int language = 0; language < 2; ++language)
    {
        const wchar_t* const* name = language ? kRussian : kEnglish;
        if (language)
            GetProgramLang()->ChangeLang(CZavString(L"Russian"));
        Run(name[0], alerts);
        Run(name[1], alerts, OpenMenu);
        Run(name[2], alertSettings);
        Run(name[3], colors);
        Run(name[4], colors, OpenMenu);
        Run(name[5], connection);
        Run(name[6], accounts);
        Run(name[7], accounts, pressAdd);
    }

    SetCoreServiceGui(nullptr);
    // The store goes last, as the other services were built on top of it. Each global is set to
    // null right after its object is deleted, so no stale pointer stays behind for the next
    // destructor to follow.
    delete g_pContactListData;
    g_pContactListData = nullptr;
    delete g_pProtocolsManager;
    g_pProtocolsManager = nullptr;
    delete g_pNetworkManager;
    g_pNetworkManager = nullptr;
    delete g_pCoreService;
    g_pCoreService = nullptr;
    delete g_pSettingsStore;
    g_pSettingsStore = nullptr;
    g_ServicesManager.Shutdown();
    DeleteFileW(file.c_str());
    SetGlobalSettings(nullptr);
    return 0;
}
