// The options dialog's test bench.
#include "OptionsTestSupport.h"
#include "UiTestUtil.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include "CoreServices.h"
#include "SettingsStore.h"
#include "NetManager.h"
#include "ContactListData.h"
#include "ProtocolsManager.h"
#include "Property.h"

namespace OptionsTest
{

using namespace DlgTest;

long CTestOptionsDlg::OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam)
{
    // lParam points to a std::function on the sender's stack. That works because OnGui uses
    // SendMessageW, which returns only after this handler has run the function; with a posted
    // message the pointer could outlive its target. The message ends here and does not reach
    // COptionsDlg.
    if (message == WM_RUN)
    {
        (*reinterpret_cast<std::function<void()>*>(lParam))();
        return 0;
    }
    return COptionsDlg::OnMessage(message, wParam, lParam);
}

std::wstring SettingsPath()
{
    // The file name is appended directly, so AppDir() has to end with a path separator.
    return AppDir() + L"settings.zav";
}

CCoreBench::CCoreBench()
{
    // The store is created first and deleted last, so it exists for the whole life of the other
    // four services.
    g_pSettingsStore = new Services::CSettingsStore(&g_ServicesManager, Z(SettingsPath().c_str()));
    g_pCoreService = new Services::CCoreService(&g_ServicesManager);
    g_pNetworkManager = new Services::CNetworkManager(&g_ServicesManager);
    g_pContactListData = new Services::CContactListData(&g_ServicesManager);
    g_pProtocolsManager = new Services::CProtocolsManager(&g_ServicesManager);
    // Fired only when the five globals are set, so a service that reacts to it finds the others in
    // place.
    g_ServicesManager.FireLoaded();
    Drain(&g_ServicesManager, g_pProtocolsManager->GetListenerId());
}

CCoreBench::~CCoreBench()
{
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
}

// Creates a GUID_ProtoUvo account that has only a name, then drains the manager's listener so the
// caller can go on with the new id. The property list is handed over and not deleted here.
unsigned int CCoreBench::AddAccount(const wchar_t* name)
{
    CPropertyList* properties = new CPropertyList();
    CProperty property(Z(L"Name"));
    property.SetString(Z(name));
    properties->Add(property);
    unsigned int id = g_pProtocolsManager->CreateAccountWithProperties(GUID_ProtoUvo, properties);
    Drain(&g_ServicesManager, g_pProtocolsManager->GetListenerId());
    return id;
}

void OptionsFixture::SetUp()
{
    ASSERT_TRUE(Plugin().module != nullptr || Plugin().Load(L"TestProto"));
    // Has to happen before the bench opens its store on this path, or the values of an earlier
    // test would leak into this one.
    DeleteFileW(SettingsPath().c_str());
    m_bench = new CCoreBench();
    m_settings.Load(g_pSettingsStore);
    m_pSavedSettings = GetGlobalSettings();
    SetGlobalSettings(&m_settings);
}

void OptionsFixture::TearDown()
{
    // The global pointer leaves m_settings before the services go. Deleting m_bench is fine even
    // if a test has left it null.
    SetGlobalSettings(m_pSavedSettings);
    delete m_bench;
    m_bench = nullptr;
}

void OptionsFixture::RunDialog(bool openAtAccounts, const std::function<void()>& script)
{
    CZavArray<MSettingObserver*> observers;
    observers.Add(&m_recorder);
    observers.Add(nullptr); // an observer the opener does not have yet is skipped
    CTestOptionsDlg dlg(&m_settings, observers, openAtAccounts);
    m_dlg = &dlg;
    m_nResult = 0;
    RunWithScript([&]() { m_nResult = dlg.DoModal(nullptr); },
                  [&]() {
                      // If no dialog appears within five seconds the script is not run, as it
                      // would use windows that do not exist.
                      if (WaitForWindow(MainThread(), kDialogClass, 5000))
                          script();
                  },
                  15000);
    m_dlg = nullptr;
}

void OptionsFixture::OnGui(const std::function<void()>& f)
{
    // The message carries a pointer to a non-const function, so a copy is sent. It stays alive
    // until SendMessageW returns.
    std::function<void()> copy = f;
    SendMessageW(*m_dlg, CTestOptionsDlg::WM_RUN, 0, reinterpret_cast<LPARAM>(&copy));
}

HWND OptionsFixture::ShowPage(int page)
{
    HWND hwnd = nullptr;
    OnGui([&]() {
        m_dlg->SelectTab(static_cast<unsigned int>(page));
        if (CTabItem* tab = m_dlg->FindTab(static_cast<unsigned int>(page)))
            hwnd = *tab->m_pPage;
    });
    Sleep(50);
    return hwnd;
}

void OptionsFixture::ClickItem(HWND page, int id)
{
    HWND item = Item(page, id);
    OnGui([&]() {
        // Scrolling moves the control, so it must come before its screen position is read below.
        // It runs on the dialog's thread and acts on the current tab's page.
        if (CTabItem* tab = m_dlg->FindTab(static_cast<unsigned int>(m_dlg->GetCurrentTabId())))
            static_cast<COptionsPage*>(tab->m_pPage)->ScrollIntoView(item);
    });
    RECT rc;
    GetWindowRect(item, &rc);
    // Check boxes take a click anywhere on their box or text; near the left edge is safe.
    POINT pt = {rc.left + 6, (rc.top + rc.bottom) / 2};
    // Two clicks on one spot within the double-click time are one double click: the tables
    // mean two single clicks.
    static POINT s_last = {-100, -100};
    static DWORD s_lastTick = 0;
    // Waits only when the new click is within 8 pixels of the last one and too soon after it. With
    // a double-click time of 500 ms and 100 ms gone by, it sleeps 450 ms.
    if (abs(pt.x - s_last.x) < 8 && abs(pt.y - s_last.y) < 8 && GetTickCount() - s_lastTick < GetDoubleClickTime() + 50)
        Sleep(GetDoubleClickTime() + 50 - (GetTickCount() - s_lastTick));
    bool box = (GetWindowLongW(item, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX;
    LRESULT state = SendMessageW(item, BM_GETCHECK, 0, 0);
    int dialogs = CountWindows(MainThread(), kDialogClass);
    // A click has arrived if a further dialog opened, if a check box changed its state, or, for
    // other controls, if the focus is on the control or on a direct child such as a drop-down
    // list's edit.
    auto arrived = [&]() {
        if (CountWindows(MainThread(), kDialogClass) > dialogs)
            return true;
        if (box)
            return SendMessageW(item, BM_GETCHECK, 0, 0) != state;
        GUITHREADINFO info = {sizeof(info)};
        return GetGUIThreadInfo(MainThread(), &info) && (info.hwndFocus == item || GetParent(info.hwndFocus) == item);
    };
    // Under load the system's input queue may drop a click; one more is what a user would do.
    // A click that opened a dialog counts as arrived.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        Click(pt);
        DWORD start = GetTickCount();
        while (!arrived() && GetTickCount() - start < 1500)
            Sleep(10);
        if (arrived())
            break;
        // Keeps the second attempt from joining a late first click into a double click.
        Sleep(GetDoubleClickTime() + 50);
    }
    s_last = pt;
    s_lastTick = GetTickCount();
    SendMessageTimeoutW(page, WM_NULL, 0, 0, SMTO_NORMAL, 1000, nullptr);
}

bool OptionsFixture::ClickOpensDialog(HWND page, int id, DWORD ms)
{
    int before = CountWindows(MainThread(), kDialogClass);
    auto opened = [&]() { return CountWindows(MainThread(), kDialogClass) > before; };
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        if (attempt)
            // Apart by more than the double-click time: these buttons take a double click as no click.
            Sleep(GetDoubleClickTime() + 50);
        ClickItem(page, id);
        if (UiTest::PumpUntil(opened, ms))
            return true;
    }
    return false;
}

void OptionsFixture::Reload(int page)
{
    OnGui([&]() {
        if (CTabItem* tab = m_dlg->FindTab(static_cast<unsigned int>(page)))
            static_cast<UI::CZavWMUI_Dlg*>(tab->m_pPage)->DoDataExchange(0);
    });
}

void OptionsFixture::Apply()
{
    ClickSoftKey(m_dlg->Menu(), 0);
    SendMessageTimeoutW(*m_dlg, WM_NULL, 0, 0, SMTO_NORMAL, 2000, nullptr);
    Sleep(50);
}

void OptionsFixture::Accept()
{
    PostMessageW(*m_dlg, WM_COMMAND, IDOK, 0);
    WaitGone(MainThread(), kDialogClass, 3000);
}

void OptionsFixture::Cancel()
{
    ClickSoftKey(m_dlg->Menu(), 1);
    WaitGone(MainThread(), kDialogClass, 3000);
}

void OptionsFixture::TypeInto(HWND page, int id, const wchar_t* text)
{
    ClickItem(page, id);
    // Selects the whole text, and WM_CLEAR then deletes it without touching the clipboard.
    SendMessageW(Item(page, id), EM_SETSEL, 0, -1);
    SendMessageW(Item(page, id), WM_CLEAR, 0, 0);
    TypeText(text);
    SendMessageTimeoutW(page, WM_NULL, 0, 0, SMTO_NORMAL, 1000, nullptr);
}

std::vector<int> OptionsFixture::TakeCodes()
{
    std::vector<int> codes;
    // The dialog's thread fills the recorder, so the swap runs there too. It leaves the recorder
    // empty, and the next call returns only newer codes.
    OnGui([&]() { codes.swap(m_recorder.codes); });
    return codes;
}

} // namespace OptionsTest
