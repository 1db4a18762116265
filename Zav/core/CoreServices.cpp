// The process's static objects, the core services' start-up and shut-down, and the core service.
#include "CoreServices.h"
#include "SettingsStore.h"
#include "NetManager.h"
#include "ContactListData.h"
#include "ProtocolsManager.h"
#include "GlobalSettings.h"
#include <new>

// C++ orders static initialisers only within one translation unit, so every static object
// of the process is defined here, in the order the start-up needs: the exit handlers then
// destroy the bus first and the strings after it.
CZavString g_strLogonDate(L"Logon date");
CZavString g_strGetProtocolInfoFunc(L"GetProtocolInfoFunc");
CZavString g_strCreateAccountFunc(L"CreateAccountFunc");
CZavString g_strDestroyAccountFunc(L"DestroyAccountFunc");
Services::CServicesManager g_ServicesManager;

Services::CSettingsStore* g_pSettingsStore = nullptr;
Services::CCoreService* g_pCoreService = nullptr;
Services::CNetworkManager* g_pNetworkManager = nullptr;
Services::CContactListData* g_pContactListData = nullptr;
Services::CProtocolsManager* g_pProtocolsManager = nullptr;

namespace
{

CoreServicesStepHook s_pStepHook = nullptr;
const CoreServiceGui* volatile s_pGui = nullptr;

void Step(const ZAV_GUID& service, bool created)
{
    if (s_pStepHook)
        s_pStepHook(service, created);
}

} // namespace

bool LookupProtocolFolder(const ZAV_GUID& protocol, CZavString& folder)
{
    Services::CProtocolsManager* manager =
        static_cast<Services::CProtocolsManager*>(g_ServicesManager.GetService(GUID_ProtocolsManager));
    return manager && manager->GetProtocolFolderName(protocol, folder);
}

void SetCoreServiceGui(const CoreServiceGui* gui)
{
    s_pGui = gui;
}

void SetCoreServicesStepHook(CoreServicesStepHook hook)
{
    s_pStepHook = hook;
}

void CreateCoreServices()
{
    g_pSettingsStore = new (std::nothrow) Services::CSettingsStore(&g_ServicesManager);
    Step(GUID_SettingsStore, g_pSettingsStore != nullptr);
    g_pCoreService = new (std::nothrow) Services::CCoreService(&g_ServicesManager);
    Step(GUID_CoreService, g_pCoreService != nullptr);
    g_pNetworkManager = new (std::nothrow) Services::CNetworkManager(&g_ServicesManager);
    Step(GUID_NetworkManager, g_pNetworkManager != nullptr);
    g_pContactListData = new (std::nothrow) Services::CContactListData(&g_ServicesManager);
    Step(GUID_ContactList, g_pContactListData != nullptr);
    g_pProtocolsManager = new (std::nothrow) Services::CProtocolsManager(&g_ServicesManager);
    Step(GUID_ProtocolsManager, g_pProtocolsManager != nullptr);
}

void BroadcastLoaded()
{
    g_ServicesManager.FireLoaded();
}

// The services have no virtual destructors (their tables are slot-for-slot interfaces)
// and nothing derives from them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
void DestroyCoreServices()
{
    if (g_pContactListData)
    {
        delete g_pContactListData;
        g_pContactListData = nullptr;
        Step(GUID_ContactList, false);
    }
    if (g_pProtocolsManager)
    {
        delete g_pProtocolsManager;
        g_pProtocolsManager = nullptr;
        Step(GUID_ProtocolsManager, false);
    }
    if (g_pNetworkManager)
    {
        delete g_pNetworkManager;
        g_pNetworkManager = nullptr;
        Step(GUID_NetworkManager, false);
    }
    if (g_pCoreService)
    {
        delete g_pCoreService;
        g_pCoreService = nullptr;
        Step(GUID_CoreService, false);
    }
    if (g_pSettingsStore)
    {
        delete g_pSettingsStore;
        g_pSettingsStore = nullptr;
        Step(GUID_SettingsStore, false);
    }
    g_ServicesManager.Shutdown();
}
#pragma GCC diagnostic pop

namespace Services
{

CCoreService::CCoreService(CServicesManager* bus) : m_nServiceId(0), m_pBus(bus)
{
    m_nServiceId = m_pBus->RegisterService(GUID_CoreService, this);
}

CCoreService::~CCoreService()
{
    m_pBus->UnregisterService(m_nServiceId);
}

unsigned int CCoreService::AddImage(const ZAV_GUID& protocol, const CZavString& fileName)
{
    const CoreServiceGui* gui = s_pGui;
    if (!gui || !gui->addPluginImage)
        return 0xFFFFFFFF;
    return static_cast<unsigned int>(gui->addPluginImage(protocol, fileName));
}

void CCoreService::ReleaseImage(unsigned int index)
{
    const CoreServiceGui* gui = s_pGui;
    if (gui && gui->releasePluginImage)
        gui->releasePluginImage(static_cast<int>(index));
}

void CCoreService::GetLanguage(CZavString& out)
{
    CGlobalSettings* settings = GetGlobalSettings();
    if (settings)
        out = settings->m_interface.m_strLanguage;
}

HBRUSH CCoreService::GetBkBrush()
{
    const CoreServiceGui* gui = s_pGui;
    return gui && gui->getBkBrush ? gui->getBkBrush() : nullptr;
}

unsigned int CCoreService::GetTextColor()
{
    const CoreServiceGui* gui = s_pGui;
    return gui && gui->getSkinColor ? static_cast<unsigned int>(gui->getSkinColor(21)) : 0;
}

} // namespace Services
