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

template <class T>
void CreateService(T*& service, const ZAV_GUID& guid)
{
    service = new (std::nothrow) T(&g_ServicesManager);
    Step(guid, service != nullptr);
}

// The services have no virtual destructors (their tables are slot-for-slot interfaces)
// and nothing derives from them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
template <class T>
void DestroyService(T*& service, const ZAV_GUID& guid)
{
    if (!service)
        return;
    delete service;
    service = nullptr;
    Step(guid, false);
}
#pragma GCC diagnostic pop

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
    CreateService(g_pSettingsStore, GUID_SettingsStore);
    CreateService(g_pCoreService, GUID_CoreService);
    CreateService(g_pNetworkManager, GUID_NetworkManager);
    CreateService(g_pContactListData, GUID_ContactList);
    CreateService(g_pProtocolsManager, GUID_ProtocolsManager);
}

void BroadcastLoaded()
{
    g_ServicesManager.FireLoaded();
}

void DestroyCoreServices()
{
    DestroyService(g_pContactListData, GUID_ContactList);
    DestroyService(g_pProtocolsManager, GUID_ProtocolsManager);
    DestroyService(g_pNetworkManager, GUID_NetworkManager);
    DestroyService(g_pCoreService, GUID_CoreService);
    DestroyService(g_pSettingsStore, GUID_SettingsStore);
    g_ServicesManager.Shutdown();
}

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
