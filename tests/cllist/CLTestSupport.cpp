/*
 * Builds a private service world around the control and gives tests short calls to fill it. The
 * constructor creates the bus, the services and the control in that order, announces that they are
 * loaded and then settles. The filling calls change data through a service and drain the queues
 * before they return, so callers find the result in the control at once. The plug-in's status
 * answers are set through functions looked up by name in its module.
 */
#include "CLTestSupport.h"

// The services have slot-for-slot tables and no virtual destructors; nothing derives from them.
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"

namespace
{
template <class F>
F Bound(const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(Plugin().module, name)));
}
} // namespace

void SetPluginContactStatus(unsigned int contact, unsigned int status, unsigned int image)
{
    // Looked up once and kept, so the module must be loaded before the first call; a missing
    // export gives null and the call does nothing.
    static auto set = Bound<void (*)(unsigned int, unsigned int, unsigned int)>("TestProto_SetContactStatus");
    if (set)
        set(contact, status, image);
}

void SetPluginMenuItems(int count)
{
    static auto set = Bound<void (*)(int)>("TestProto_SetMenuItems");
    if (set)
        set(count);
}

CLWorld::CLWorld()
{
    Plugin().clearLog();
    Plugin().setDelay(0);
    SetPluginMenuItems(0);
    folder = TempFolder();
    bus = new Services::CServicesManager();
    store = new Services::CSettingsStore(bus, CZavString((folder + L"settings.zav").c_str()));
    cl = new Services::CContactListData(bus);
    pm = new Services::CProtocolsManager(bus);
    ctrl = new CContactListCtrl(&observer, bus);
    bus->FireLoaded();
    Settle();
}

CLWorld::~CLWorld()
{
    delete ctrl;
    delete cl;
    delete pm;
    delete store;
    // The bus goes last because the services and the control were built on it.
    bus->Shutdown();
    delete bus;
}

void CLWorld::Settle()
{
    // A second round runs work that one listener queued for another already drained in the first.
    for (int i = 0; i < 2; ++i)
    {
        Drain(bus, pm->GetListenerId());
        Drain(bus, pm->GetListenerId() - 1);
        Drain(bus, ctrl->GetListenerId());
    }
}

unsigned int CLWorld::Account(const wchar_t* name)
{
    CPropertyList* properties = new CPropertyList();
    CProperty value(Z(L"Name"));
    value.SetString(CZavString(name));
    properties->Add(value);
    unsigned int id = pm->CreateAccountWithProperties(GUID_ProtoUvo, properties);
    Settle();
    return id;
}

unsigned int CLWorld::Group(unsigned int account, const wchar_t* name)
{
    unsigned int id = cl->AddGroup(account);
    cl->SetItemString(id, Z(L"CL Alias"), Z(name));
    cl->NotifyGroupAdded(id);
    Settle();
    return id;
}

unsigned int CLWorld::Contact(unsigned int account, unsigned int group, const wchar_t* name, unsigned int status,
                              unsigned int image)
{
    unsigned int id = cl->AddContact(account, group);
    cl->SetItemString(id, Z(L"CL Alias"), Z(name));
    cl->SetItemString(id, Z(L"Account name"), CZavString(name) + Z(L"@test"));
    // Set before the notification, so a status question raised by it gets this answer.
    SetPluginContactStatus(id, status, image);
    cl->NotifyContactAdded(id);
    Settle();
    return id;
}

void CLWorld::Status(unsigned int contact, unsigned int status, unsigned int image)
{
    SetPluginContactStatus(contact, status, image);
    CContactStatusInfo info;
    info.m_nStatus = status;
    CImageStack stack;
    stack.Add(image);
    info.m_statusIcons.Add(stack);
    cl->NotifyContactStatusChanged(contact, info);
    Settle();
}
