// The five core services: their global pointers, their start-up and shut-down, and the
// core service through which the plug-ins reach what the program's GUI owns.
#pragma once
#include <windows.h>
#include "ZavString.h"
#include "ZavGuid.h"
#include "ServicesManager.h"

namespace Services
{

class CSettingsStore;
class CNetworkManager;
class CContactListData;
class CProtocolsManager;

// Registered under GUID_CoreService. Plug-ins call the five virtuals by position.
class CCoreService
{
public:
    explicit CCoreService(CServicesManager* bus);
    ~CCoreService();

    // 1: the skin image index (73 and up) of the plug-in's image file, or -1 when no
    // loaded protocol has the GUID (or there is no image list).
    virtual unsigned int AddImage(const ZAV_GUID& protocol, const CZavString& fileName);
    // 2: drops one use of the image.
    virtual void ReleaseImage(unsigned int index);
    // 3: the "Lang" value of the global settings record.
    virtual void GetLanguage(CZavString& out);
    // 4: the skin's background brush.
    virtual HBRUSH GetBkBrush();
    // 5: skin colour 21, "Dialog controls labels".
    virtual unsigned int GetTextColor();

private:
    CCoreService(const CCoreService&) = delete;
    CCoreService& operator=(const CCoreService&) = delete;

    unsigned int m_nServiceId;
    CServicesManager* m_pBus;
};

} // namespace Services

// The process's bus, built before WinMain and destroyed by the exit handlers.
extern Services::CServicesManager g_ServicesManager;

// The key the protocols manager writes on every Connecting report.
extern CZavString g_strLogonDate;
// The plug-ins' exported names, looked up exactly as they are exported.
extern CZavString g_strGetProtocolInfoFunc;
extern CZavString g_strCreateAccountFunc;
extern CZavString g_strDestroyAccountFunc;

// The service table: null while the service does not exist.
extern Services::CSettingsStore* g_pSettingsStore;
extern Services::CCoreService* g_pCoreService;
extern Services::CNetworkManager* g_pNetworkManager;
extern Services::CContactListData* g_pContactListData;
extern Services::CProtocolsManager* g_pProtocolsManager;

// Settings store, core service, network manager, contact-list data, protocols manager.
void CreateCoreServices();
// "Loaded" to every subscriber, synchronously and in subscription order.
void BroadcastLoaded();
// Contact-list data, protocols manager, network manager, core service, settings store;
// then the bus's Shutdown.
void DestroyCoreServices();

// What the core service reads of the program's GUI: the skin's image list, background
// brush and colours. The GUI installs it (CoreServicesGui.h) once they exist and removes
// it (null) before they go; without it the operations answer -1, null and 0.
struct CoreServiceGui
{
    int (*addPluginImage)(const ZAV_GUID& protocol, const CZavString& fileName);
    void (*releasePluginImage)(int index);
    HBRUSH (*getBkBrush)();
    COLORREF (*getSkinColor)(int index);
};
void SetCoreServiceGui(const CoreServiceGui* gui);

// The image list asks the protocols manager for a protocol's "Protos" sub-folder by this.
bool LookupProtocolFolder(const ZAV_GUID& protocol, CZavString& folder);

// Called after each service is created (created true) or destroyed, with its GUID; lets
// a test see the order. Null by default.
typedef void (*CoreServicesStepHook)(const ZAV_GUID& service, bool created);
void SetCoreServicesStepHook(CoreServicesStepHook hook);
