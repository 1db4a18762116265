#include "ProgramTestSupport.h"
#include "CoreServices.h"
#include "SettingsStore.h"
#include "GlobalSettings.h"
#include <new>

// The services have slot-for-slot tables and no virtual destructors; nothing derives from them.
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"

namespace
{
template <class F>
F Bound(const char* name)
{
    if (!Plugin().module)
        Plugin().Load(L"TestProto");
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(Plugin().module, name)));
}

void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do
    {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            RemoveTree(folder + name + L"\\");
            RemoveDirectoryW((folder + name).c_str());
        }
        else
            DeleteFileW((folder + name).c_str());
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

unsigned int FindGroup(unsigned int account, const std::wstring& name)
{
    CZavArray<CLItemRef> items(10);
    g_pContactListData->GetAccountItems(account, items);
    for (int i = 0; i < items.GetCount(); ++i)
    {
        if (items[i].contactId)
            continue;
        CZavString alias;
        g_pContactListData->GetItemString(items[i].groupId, Z(L"CL Alias"), alias);
        if (Wide(alias) == name)
            return items[i].groupId;
    }
    return 0;
}
} // namespace

void PumpQueue()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void RebuildBus()
{
    g_ServicesManager.~CServicesManager();
    new (&g_ServicesManager) Services::CServicesManager();
}

void ClearProgram()
{
    if (!Plugin().module)
        Plugin().Load(L"TestProto");
    DeleteFileW((AppDir() + L"settings.zav").c_str());
    RemoveTree(AppDir() + L"History\\");
}

void SeedProgram(const std::vector<SeedAccount>& accounts, const SeedOptions& options)
{
    ClearProgram();
    CreateCoreServices();
    g_ServicesManager.FireLoaded();
    for (const SeedAccount& seed : accounts)
    {
        CPropertyList* properties = new CPropertyList();
        CProperty name(Z(L"Name"));
        name.SetString(CZavString(seed.name.c_str()));
        properties->Add(name);
        if (seed.status >= 0)
        {
            CProperty status(Z(L"Status"));
            status.SetByte(static_cast<unsigned char>(seed.status));
            properties->Add(status);
        }
        unsigned int account = g_pProtocolsManager->CreateAccountWithProperties(GUID_ProtoUvo, properties);
        Drain(&g_ServicesManager, g_pProtocolsManager->GetListenerId());
        // The list service learns of the account on its own thread; contacts need it there.
        WaitUntil([&]() {
            CZavArray<CLItemRef> items(4);
            return g_pContactListData->GetAccountItems(account, items);
        });
        for (const SeedContact& contact : seed.contacts)
        {
            unsigned int group = 0;
            if (!contact.group.empty())
            {
                group = FindGroup(account, contact.group);
                if (!group)
                {
                    group = g_pContactListData->AddGroup(account);
                    g_pContactListData->SetItemString(group, Z(L"CL Alias"), CZavString(contact.group.c_str()));
                    g_pContactListData->NotifyGroupAdded(group);
                }
            }
            unsigned int id = g_pContactListData->AddContact(account, group);
            g_pContactListData->SetItemString(id, Z(L"CL Alias"), CZavString(contact.alias.c_str()));
            g_pContactListData->SetItemString(id, Z(L"Account name"), CZavString((contact.alias + L"@test").c_str()));
            g_pContactListData->NotifyContactAdded(id);
        }
    }
    CGlobalSettings settings;
    settings.Load();
    settings.m_bAutoConnect = options.autoConnect;
    settings.m_bTrayIcon = options.trayIcon;
    settings.m_bSaveHistory = options.saveHistory;
    settings.m_bShowHistoryInMW = options.showHistoryInMW;
    settings.m_nHistoryShowCount = options.historyShowCount;
    settings.m_antiSpam.m_bEnabled = options.antiSpam;
    settings.Save();
    if (options.updatePort)
    {
        const ZAV_GUID none = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
        CZavString host(L"127.0.0.1");
        g_pSettingsStore->SetString(none, Z(L"VerCheckHost"), &host);
        g_pSettingsStore->SetWord(none, Z(L"VerCheckPort"), &options.updatePort);
    }
    DestroyCoreServices();
    RebuildBus();
    Plugin().clearLog();
}

CProgram::CProgram() : m_description{GetModuleHandleW(nullptr), ZAV_APPLICATION_CLASS, ZAV_APPLICATION_TITLE, SW_SHOW},
                       m_pWnd(nullptr)
{
}

CProgram::~CProgram()
{
    if (m_pWnd)
        Stop();
}

bool CProgram::Start(unsigned int settleMs)
{
    m_pWnd = new CMainWnd(&m_description);
    g_pMainWnd = m_pWnd;
    if (!m_pWnd->InitInstance())
    {
        delete m_pWnd;
        m_pWnd = nullptr;
        g_pMainWnd = nullptr;
        RebuildBus();
        return false;
    }
    Settle(settleMs);
    return true;
}

int CProgram::Stop()
{
    if (!m_pWnd)
        return -1;
    PostMessageW(m_pWnd->GetHwnd(), WM_CLOSE, 0, 0);
    int result = m_pWnd->Run();
    delete m_pWnd;
    m_pWnd = nullptr;
    g_pMainWnd = nullptr;
    RebuildBus();
    return result;
}

void CProgram::Settle(unsigned int ms)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms)
    {
        PumpQueue();
        if (g_pProtocolsManager)
            Drain(&g_ServicesManager, g_pProtocolsManager->GetListenerId());
        if (m_pWnd && m_pWnd->GetGuiListenerId())
            Drain(&g_ServicesManager, m_pWnd->GetGuiListenerId());
        PumpQueue();
        Sleep(10);
    }
}

unsigned int CProgram::AccountNamed(const std::wstring& name)
{
    // The saved lists come in on the services' threads: a busy machine may need a while.
    for (int round = 0; round < 250; ++round)
    {
        if (unsigned int id = FindAccount(name))
            return id;
        Settle(20);
    }
    return 0;
}

unsigned int CProgram::ContactNamed(const std::wstring& alias)
{
    for (int round = 0; round < 250; ++round)
    {
        if (unsigned int id = FindContact(alias))
            return id;
        Settle(20);
    }
    return 0;
}

unsigned int CProgram::FindAccount(const std::wstring& name)
{
    if (!g_pProtocolsManager)
        return 0;
    for (unsigned int i = 0; i < g_pProtocolsManager->GetAccountCount(); ++i)
    {
        unsigned int id = g_pProtocolsManager->GetAccountId(i);
        CZavString stored;
        if (g_pProtocolsManager->GetAccountString(id, Z(L"Name"), stored) && Wide(stored) == name)
            return id;
    }
    return 0;
}

unsigned int CProgram::FindContact(const std::wstring& alias)
{
    if (!g_pProtocolsManager || !g_pContactListData)
        return 0;
    for (unsigned int i = 0; i < g_pProtocolsManager->GetAccountCount(); ++i)
    {
        CZavArray<CLItemRef> items(10);
        g_pContactListData->GetAccountItems(g_pProtocolsManager->GetAccountId(i), items);
        for (int k = 0; k < items.GetCount(); ++k)
        {
            CZavString stored;
            if (items[k].contactId &&
                g_pContactListData->GetItemString(items[k].contactId, Z(L"CL Alias"), stored) &&
                Wide(stored) == alias)
                return items[k].contactId;
        }
    }
    return 0;
}

std::vector<unsigned int> PluginSentNumbers()
{
    static auto get = Bound<int (*)(unsigned int*, int)>("TestProto_SentNumbers");
    unsigned int numbers[64];
    int count = get ? get(numbers, 64) : 0;
    return std::vector<unsigned int>(numbers, numbers + (count < 64 ? count : 64));
}

void PluginClearSent()
{
    static auto clear = Bound<void (*)()>("TestProto_ClearSent");
    if (clear)
        clear();
}

void PluginSetEchoSent(bool echo)
{
    static auto set = Bound<void (*)(int)>("TestProto_SetEchoSent");
    if (set)
        set(echo ? 1 : 0);
}

void PluginSetContactStatus(unsigned int contact, unsigned int status, unsigned int image)
{
    static auto set = Bound<void (*)(unsigned int, unsigned int, unsigned int)>("TestProto_SetContactStatus");
    if (set)
        set(contact, status, image);
}

std::vector<std::wstring> RequestsOf(unsigned int accountId, const std::wstring& request)
{
    std::vector<std::wstring> out;
    for (const std::wstring& line : Plugin().LinesOf(accountId))
        if (line == request || line.compare(0, request.size() + 1, request + L"|") == 0)
            out.push_back(line);
    return out;
}

void DeliverMessage(unsigned int contact, const std::wstring& text, unsigned int kind)
{
    CMessageRecord record;
    record.m_nContact = contact;
    record.m_nKind = kind;
    record.m_sText = CZavString(text.c_str());
    g_pContactListData->MessageReceived(contact, record);
}

void ReportToManager(unsigned int accountId, const wchar_t* name, CEventArg* arg2)
{
    g_ServicesManager.CallListener(g_pProtocolsManager->GetListenerId(), GUID_ProtoUvo, CZavString(name),
                                   NewEventArgInt(accountId), arg2, false);
}
