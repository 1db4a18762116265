/*
 * Runs the program's core services for a test and drives its dialogs with real clicks. CServices
 * builds the services on a bus and publishes them through the program's global pointers, so only
 * one instance can be in use at a time; its restart tears them down and builds them again over the
 * same settings file. The input helpers find windows by walking those of the tests' main thread,
 * click at screen positions, and then pause or wait so that the script reads a settled state.
 */
#include "OptEditSupport.h"
#include "DlgTestUtil.h"
#include "CoreServices.h"
#include "OptionsConnAccounts.h"
#include "Shell.h"

namespace OptEditTest
{

CServices::CServices(const std::wstring& settingsFile) : m_file(settingsFile)
{
    // A file left by an earlier run is removed only here, not in Start, so Restart finds what the
    // previous run stored.
    DeleteFileW(m_file.c_str());
    Start();
}

CServices::~CServices()
{
    Stop();
}

void CServices::Start()
{
    // The bus comes first because each service takes it in its constructor. FireLoaded follows
    // once the four services exist, and the global pointers are set only after the protocols
    // manager's listener has been drained.
    m_bus = new Services::CServicesManager();
    m_store = new Services::CSettingsStore(m_bus, Z(m_file.c_str()));
    m_net = new Services::CNetworkManager(m_bus);
    m_cl = new Services::CContactListData(m_bus);
    m_pm = new Services::CProtocolsManager(m_bus);
    m_bus->FireLoaded();
    Drain(m_bus, m_pm->GetListenerId());
    g_pSettingsStore = m_store;
    g_pNetworkManager = m_net;
    g_pContactListData = m_cl;
    g_pProtocolsManager = m_pm;
}

void CServices::Stop()
{
    // The globals are cleared before anything is deleted, so program code cannot pick up a pointer
    // to a dead service. The store is deleted last of the four, and the bus is shut down only when
    // none of them is left.
    g_pProtocolsManager = nullptr;
    g_pContactListData = nullptr;
    g_pNetworkManager = nullptr;
    g_pSettingsStore = nullptr;
    delete m_cl;
    delete m_pm;
    delete m_net;
    delete m_store;
    m_bus->Shutdown();
    delete m_bus;
}

void CServices::Restart()
{
    Stop();
    Start();
}

unsigned int CServices::Account(const wchar_t* name)
{
    CPropertyList* properties = new CPropertyList();
    CProperty value(Z(L"Name"));
    value.SetString(CZavString(name));
    properties->Add(value);
    unsigned int id = m_pm->CreateAccountWithProperties(GUID_ProtoUvo, properties);
    // Drained again so that what the creation queued for the protocols manager is handled before
    // the test uses the id.
    Drain(m_bus, m_pm->GetListenerId());
    return id;
}

std::vector<std::wstring> CServices::Names()
{
    std::vector<std::wstring> names;
    for (unsigned int i = 0; i < m_pm->GetAccountCount(); ++i)
        names.push_back(Wide(m_pm->GetAccountName(m_pm->GetAccountId(i), false)));
    return names;
}

CPagesHost::CPagesHost(int first) : CTabbedPagesDlg(230, 229), m_nFirst(first) {}

void CPagesHost::GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first)
{
    // The order of adding gives the tab indexes that Page and the constructor's first refer to.
    pages.Add(new CConnectionOptionsPage);
    pages.Add(new CAccountsOptionsPage);
    first = m_nFirst;
}

UI::CZavWMUI_WndBase* CPagesHost::Page(int index) const
{
    CTabItem* tab = FindTab(static_cast<unsigned int>(index));
    return tab ? tab->m_pPage : nullptr;
}

namespace
{
struct TTopDialog
{
    const std::vector<HWND>* known;
    HWND found;
};

// Returning TRUE goes on to the next window, FALSE ends the walk. Hidden windows, other classes
// and the known dialogs are passed over.
BOOL CALLBACK FindTop(HWND hwnd, LPARAM param)
{
    TTopDialog* top = reinterpret_cast<TTopDialog*>(param);
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (!IsWindowVisible(hwnd) || lstrcmpiW(name, DlgTest::kDialogClass) != 0)
        return TRUE;
    for (HWND k : *top->known)
        if (k == hwnd)
            return TRUE;
    top->found = hwnd;
    return FALSE;
}
} // namespace

HWND WaitForDialogOtherThan(const std::vector<HWND>& known, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;)
    {
        TTopDialog top = {&known, nullptr};
        EnumThreadWindows(DlgTest::MainThread(), FindTop, reinterpret_cast<LPARAM>(&top));
        if (top.found)
        {
            DWORD_PTR ignored = 0;
            // WM_NULL does nothing, but its return shows that the dialog's thread is handling
            // messages. The time limit keeps a busy thread from blocking the script for good.
            SendMessageTimeoutW(top.found, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &ignored);
            Sleep(250);
            return top.found;
        }
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms. The search comes before this test, so it runs at least once even with a timeout
        // of 0.
        if (GetTickCount() - start > timeoutMs)
            return nullptr;
        Sleep(20);
    }
}

void ClickItem(HWND dialog, int id, int dx)
{
    HWND item = GetDlgItem(dialog, id);
    RECT rc = {};
    GetWindowRect(item, &rc);
    // A drop-down list's window holds its list too: its own box is the part to tap.
    COMBOBOXINFO combo = {};
    combo.cbSize = sizeof(combo);
    if (GetComboBoxInfo(item, &combo))
    {
        rc = combo.rcItem;
        // rcItem is relative to the control, while the click needs screen coordinates. For other
        // controls GetComboBoxInfo fails and the window's own rectangle is used.
        MapWindowPoints(item, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    }
    POINT centre = {(rc.left + rc.right) / 2 + dx, (rc.top + rc.bottom) / 2};
    // Handled before the script reads what it changed, however late the dialog takes it.
    DlgTest::SendAndSettle([&] { DlgTest::Click(centre); });
    Sleep(100);
}

HWND ClickForDialog(HWND dialog, int id)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        ClickItem(dialog, id);
        // The root window is excluded, not the dialog passed in, because that may be a page inside
        // a frame and the frame itself would count as newly opened.
        if (HWND opened = WaitForDialogOtherThan({GetAncestor(dialog, GA_ROOT)}))
            return opened;
    }
    return nullptr;
}

bool ClickForMenu(HWND dialog, int id)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        ClickItem(dialog, id);
        if (DlgTest::WaitForWindow(DlgTest::MainThread(), L"ZAVMENUWNDCLASS", 6000))
            return true;
    }
    return false;
}

namespace
{
struct TBar
{
    HWND owner;
    HWND bar;
};

BOOL CALLBACK FindBar(HWND hwnd, LPARAM param)
{
    TBar* find = reinterpret_cast<TBar*>(param);
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    // The class alone is not enough: nested dialogs can each have a bar, so the owner decides
    // which one belongs to this dialog.
    if (lstrcmpW(name, ZAVSHELL_MENUBAR_CLASS) == 0 && GetWindow(hwnd, GW_OWNER) == find->owner)
    {
        find->bar = hwnd;
        return FALSE;
    }
    return TRUE;
}
} // namespace

void ClickDialogSoftKey(HWND dialog, int index)
{
    TBar find = {dialog, nullptr};
    EnumThreadWindows(DlgTest::MainThread(), FindBar, reinterpret_cast<LPARAM>(&find));
    if (find.bar)
        DlgTest::ClickSoftKey(find.bar, index);
    Sleep(100);
}

} // namespace OptEditTest
