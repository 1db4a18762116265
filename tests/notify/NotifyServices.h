// The core services of the bubble and bot tests (and their screenshots): the contact list and
// the protocols manager with the test plug-in's account, on a bus of their own.
#pragma once
// The services have slot-for-slot tables and no virtual destructors; nothing derives from them.
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
#include "ProtoTestSupport.h"
#include "GlobalSettings.h"

namespace NotifyTest
{

// The contact-list data service and the protocols manager with the test plug-in loaded, the
// global settings at their defaults, and one Uvo account named "alice".
class CServices
{
public:
    CServices()
    {
        m_settings.Load(nullptr);
        SetGlobalSettings(&m_settings);
        m_folder = TempFolder();
        m_bus = new Services::CServicesManager();
        m_store = new Services::CSettingsStore(m_bus, Z((m_folder + L"settings.zav").c_str()));
        m_cl = new Services::CContactListData(m_bus);
        m_pm = new Services::CProtocolsManager(m_bus);
        m_bus->FireLoaded();
        CPropertyList* properties = new CPropertyList();
        CProperty name(Z(L"Name"));
        name.SetString(Z(L"alice"));
        properties->Add(name);
        m_account = m_pm->CreateAccountWithProperties(GUID_ProtoUvo, properties);
        Drain(m_bus, m_pm->GetListenerId());
    }

    ~CServices()
    {
        delete m_cl;
        delete m_pm;
        delete m_store;
        m_bus->Shutdown();
        delete m_bus;
        SetGlobalSettings(nullptr);
    }

    // A contact of the list with that alias.
    unsigned int Contact(const wchar_t* alias)
    {
        unsigned int id = m_cl->AddContact(m_account, 0);
        m_cl->SetItemString(id, Z(L"CL Alias"), Z(alias));
        return id;
    }

    CGlobalSettings m_settings;
    std::wstring m_folder;
    Services::CServicesManager* m_bus;
    Services::CSettingsStore* m_store;
    Services::CContactListData* m_cl;
    Services::CProtocolsManager* m_pm;
    unsigned int m_account;
};

} // namespace NotifyTest
