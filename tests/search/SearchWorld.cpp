/*
 * Builds working services around the test plug-in and takes them down again, so the search dialog
 * can run without the program's main window. A result comes over the bus into OnEvent, which adds
 * a reference and posts it to a small window; that window's procedure passes it to the dialog and
 * drops the reference. An event acts as a gate in OnEvent, so a test can hold results back. The
 * constructor puts its own managers into the globals and the destructor restores the saved ones,
 * so nested worlds must end in reverse order.
 */
#include "SearchWorld.h"
#include "CoreServices.h"

// The services have slot-for-slot tables and no virtual destructors; nothing derives from them.
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"

namespace
{
// wParam carries the account and lParam the result, together with one reference that whoever takes
// the message must release.
const UINT WM_TEST_SEARCH_RESULT = WM_USER + 4;

// Gives null when the plug-in has no export of that name, so the callers test the pointer. They
// keep it in a static, so the plug-in must be loaded before their first call.
template <class F>
F Bound(const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(Plugin().module, name)));
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TEST_SEARCH_RESULT)
    {
        // As the main window does: the result on the GUI thread, then its reference goes.
        CEventArg* result = reinterpret_cast<CEventArg*>(lParam);
        OnSearchResultEvent(static_cast<unsigned int>(wParam), result);
        if (result)
            CEventArg::Release(result);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
} // namespace

void SetPluginStopSearch(bool canStop)
{
    static auto set = Bound<void (*)(int)>("TestProto_SetStopSearch");
    if (set)
        set(canStop ? 1 : 0);
}

long PluginFindItemChosen(unsigned int* contact)
{
    // Without the export the answer is -1 and contact is not written.
    static auto chosen = Bound<long (*)(unsigned int*)>("TestProto_FindItemChosen");
    return chosen ? chosen(contact) : -1;
}

CSearchWorld::CSearchWorld() : m_pSavedPm(g_pProtocolsManager), m_pSavedCl(g_pContactListData)
{
    Plugin().clearLog();
    Plugin().setDelay(0);
    SetPluginStopSearch(false);
    static auto fillFindMenu = Bound<void (*)(int)>("TestProto_SetFindMenu");
    if (fillFindMenu)
        fillFindMenu(1);
    folder = TempFolder();
    // Manual reset and signalled at the start: results pass freely until HoldResults(true), and
    // one SetEvent lets through everything that waits.
    m_hGate = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    // A window class is registered once per process, while worlds come and go.
    static bool registered = false;
    if (!registered)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = MainProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"SearchTestMain";
        RegisterClassW(&wc);
        registered = true;
    }
    mainWindow = CreateWindowExW(0, L"SearchTestMain", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    bus = new Services::CServicesManager();
    store = new Services::CSettingsStore(bus, CZavString((folder + L"settings.zav").c_str()));
    cl = new Services::CContactListData(bus);
    pm = new Services::CProtocolsManager(bus);
    g_pProtocolsManager = pm;
    g_pContactListData = cl;
    notifications = new CNotificationManager(bus);
    SetSearchDialogHost(this, notifications);
    m_nListenerId = bus->CreateListener(this, CZavString(L"GUI"));
    bus->Subscribe(GUID_ProtocolsManager, CZavString(L"Search result"), m_nListenerId);
    bus->FireLoaded();
    Drain(bus, pm->GetListenerId());
}

CSearchWorld::~CSearchWorld()
{
    static auto fillFindMenu = Bound<void (*)(int)>("TestProto_SetFindMenu");
    if (fillFindMenu)
        fillFindMenu(0);
    // A listener call waiting at the gate could otherwise stay there for up to ten seconds during
    // the teardown.
    SetEvent(m_hGate);
    bus->DestroyListener(m_nListenerId);
    SetSearchDialogHost(nullptr, nullptr);
    DestroyWindow(mainWindow);
    // What the stand-in still had queued.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_TEST_SEARCH_RESULT, WM_TEST_SEARCH_RESULT, PM_REMOVE))
    {
        // A message removed here never reaches MainProc, so the reference OnEvent took is dropped
        // in its place.
        if (msg.lParam)
            CEventArg::Release(reinterpret_cast<CEventArg*>(msg.lParam));
    }
    delete notifications;
    // The globals are put back before the services they pointed to are deleted.
    g_pProtocolsManager = m_pSavedPm;
    g_pContactListData = m_pSavedCl;
    delete cl;
    delete pm;
    delete store;
    bus->Shutdown();
    delete bus;
    CloseHandle(m_hGate);
}

unsigned int CSearchWorld::OnEvent(const ZAV_GUID& /*sender*/, const CZavString& name, CEventArg* arg1,
                                   CEventArg* arg2)
{
    if (name != CZavString(L"Search result"))
        return 0;
    // After ten seconds the result goes on even if the gate is still closed.
    WaitForSingleObject(m_hGate, 10000);
    // The message outlives this call, so it needs its own reference; if posting fails, that
    // reference is given back below.
    if (arg2)
        CEventArg::AddRef(arg2, 1);
    unsigned int account = arg1 ? static_cast<CEventArgInt*>(arg1)->m_nValue : 0;
    if (!PostMessageW(mainWindow, WM_TEST_SEARCH_RESULT, account, reinterpret_cast<LPARAM>(arg2)) && arg2)
        CEventArg::Release(arg2);
    return 0;
}

void CSearchWorld::HoldResults(bool hold)
{
    if (hold)
        ResetEvent(m_hGate);
    else
        SetEvent(m_hGate);
}

unsigned int CSearchWorld::Account(const wchar_t* name)
{
    CPropertyList* properties = new CPropertyList();
    CProperty value(Z(L"Name"));
    value.SetString(CZavString(name));
    properties->Add(value);
    unsigned int id = pm->CreateAccountWithProperties(GUID_ProtoUvo, properties);
    Drain(bus, pm->GetListenerId());
    return id;
}

void CSearchWorld::PostResult(unsigned int account, unsigned int contact, const wchar_t* number, const wchar_t* nick,
                              unsigned int gender, unsigned int age)
{
    // Names, address and the last number are the same for every result; callers vary the rest.
    static auto post = Bound<int (*)(unsigned int, unsigned int, const wchar_t*, const wchar_t*, const wchar_t*,
                                     const wchar_t*, const wchar_t*, unsigned int, unsigned int, unsigned int)>(
        "TestProto_PostSearchResult");
    if (post)
        post(account, contact, number, nick, L"First", L"Last", L"who@example.org", gender, age, 14);
}

int CSearchWorld::CountRequests(unsigned int account, const wchar_t* request)
{
    int count = 0;
    // The bar closes the name, so counting "Find" skips a line that starts with "FindMore|".
    std::wstring prefix = std::wstring(request) + L"|";
    for (const std::wstring& line : Plugin().LinesOf(account))
    {
        if (line.compare(0, prefix.size(), prefix) == 0)
            ++count;
    }
    return count;
}
