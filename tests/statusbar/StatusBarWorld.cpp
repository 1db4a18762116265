/*
 * Builds the services and the bar that the status bar tests run against, and takes them down
 * again. Account events travel over the bus to OnEvent, which turns them into calls on the bar;
 * the bar's request for a menu comes back through ShowStatusMenu and is kept in menus. Account and
 * Post finish with Settle, so a test can look at the bar as soon as they return. The constructor
 * replaces the global g_pCoreService and the destructor puts the former one back, so worlds that
 * overlap have to end in reverse order.
 */
#include "StatusBarWorld.h"
#include "CoreServicesGui.h"
#include "PopupMenuModel.h"
#include "../../Uvo/account/PluginEventArgs.h"

// The services have slot-for-slot tables and no virtual destructors; nothing derives from them.
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"

namespace
{
int (*PostStatusButton())(unsigned int, const wchar_t*, int, const unsigned int*, int)
{
    // Looked up once, on the first call. A null result is kept as well, and Post then sends
    // nothing.
    static auto post = reinterpret_cast<int (*)(unsigned int, const wchar_t*, int, const unsigned int*, int)>(
        reinterpret_cast<void*>(GetProcAddress(Plugin().module, "TestProto_PostStatusButton")));
    return post;
}

unsigned int IntOf(CEventArg* arg)
{
    // The cast is unchecked, so the argument has to be an int argument; a missing one reads as 0.
    return arg ? static_cast<CEventArgInt*>(arg)->m_nValue : 0;
}
} // namespace

CStatusImageStack Stack(std::vector<unsigned int> images)
{
    CStatusImageStack stack(1);
    for (unsigned int image : images)
        stack.Add(image);
    return stack;
}

std::vector<unsigned int> Images(const CStatusImageStack& stack)
{
    std::vector<unsigned int> images;
    for (int i = 0; i < stack.GetCount(); ++i)
        images.push_back(stack[i]);
    return images;
}

CStatusBarWorld::CStatusBarWorld(HWND parent, const RECT& rect) : m_pSavedCore(g_pCoreService)
{
    Plugin().clearLog();
    Plugin().setDelay(0);
    folder = TempFolder();
    bus = new Services::CServicesManager();
    store = new Services::CSettingsStore(bus, CZavString((folder + L"settings.zav").c_str()));
    core = new Services::CCoreService(bus);
    g_pCoreService = core;
    InstallCoreServiceGui();
    cl = new Services::CContactListData(bus);
    pm = new Services::CProtocolsManager(bus);
    bar = new CStatusBar(this);
    bar->Create(parent, rect);
    bar->AddGlobalButton(Stack({13}));
    // The main window's listener: the bar's events, in its order.
    m_nListenerId = bus->CreateListener(this, CZavString(L"GUI"));
    // These names have to match the strings OnEvent compares, as it ignores a name it has no
    // branch for.
    const wchar_t* const events[] = {L"Added", L"Deleted", L"Moved", L"Add status button", L"Status button changed",
                                     L"Remove status button"};
    for (const wchar_t* name : events)
        bus->Subscribe(GUID_ProtocolsManager, CZavString(name), m_nListenerId);
    // The subscriptions come first, so that account events raised by the load are not missed.
    bus->FireLoaded();
    Settle();
}

CStatusBarWorld::~CStatusBarWorld()
{
    // The listener goes before the bar, because OnEvent calls into the bar.
    bus->DestroyListener(m_nListenerId);
    delete bar;
    delete cl;
    delete pm;
    // The global is switched back before the core is deleted, so it never points to a deleted
    // object.
    g_pCoreService = m_pSavedCore;
    SetCoreServiceGui(nullptr);
    delete core;
    delete store;
    bus->Shutdown();
    delete bus;
}

void CStatusBarWorld::ShowStatusMenu(unsigned int accountId, int buttonIndex)
{
    CPopupMenu menu;
    StatusMenuRequest request = {accountId, buttonIndex, 0, L""};
    request.result = pm->GetStatusMenuInfo(accountId, static_cast<unsigned int>(buttonIndex), &menu);
    request.title = Wide(menu.m_title);
    menus.push_back(request);
}

unsigned int CStatusBarWorld::OnEvent(const ZAV_GUID& /*sender*/, const CZavString& name, CEventArg* arg1,
                                      CEventArg* arg2)
{
    // The first argument is the account for each event; what the second one holds depends on the
    // name.
    unsigned int account = IntOf(arg1);
    if (name == CZavString(L"Added"))
        bar->AddAccount(account);
    else if (name == CZavString(L"Deleted"))
        bar->RemoveAccount(account);
    else if (name == CZavString(L"Moved"))
        bar->MoveAccount(account, static_cast<int>(IntOf(arg2)));
    else if (name == CZavString(L"Add status button") && arg2)
        bar->AddButton(account, static_cast<CEventArgArray*>(arg2)->m_values);
    else if (name == CZavString(L"Status button changed") && arg2)
    {
        CEventArgIdArray* changed = static_cast<CEventArgIdArray*>(arg2);
        bar->SetButton(account, static_cast<int>(changed->m_nId), changed->m_values);
    }
    else if (name == CZavString(L"Remove status button"))
        bar->RemoveButton(account, static_cast<int>(IntOf(arg2)));
    return 0;
}

unsigned int CStatusBarWorld::Account(const wchar_t* name)
{
    CPropertyList* properties = new CPropertyList();
    CProperty value(Z(L"Name"));
    value.SetString(CZavString(name));
    properties->Add(value);
    unsigned int id = pm->CreateAccountWithProperties(GUID_ProtoUvo, properties);
    Settle();
    return id;
}

void CStatusBarWorld::Post(unsigned int account, const wchar_t* request, int index, std::vector<unsigned int> images)
{
    if (PostStatusButton())
        PostStatusButton()(account, request, index, images.data(), static_cast<int>(images.size()));
    Settle();
}

void CStatusBarWorld::Settle()
{
    // Handling a request in the manager can queue events for the listener, hence the manager is
    // drained first. The second round takes what the first one caused.
    for (int i = 0; i < 2; ++i)
    {
        Drain(bus, pm->GetListenerId());
        Drain(bus, m_nListenerId);
    }
    // What the listener queued runs on this thread.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
