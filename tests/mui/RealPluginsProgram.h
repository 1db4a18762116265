// A program folder with the real Uvo and Jabber plug-ins: one account of each, a few
// contacts, nothing signed on, in the language given.
#pragma once
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
#include <vector>
#include "ProgramTestSupport.h"
#include "ContactListData.h"
#include "CoreServices.h"
#include "GlobalSettings.h"
#include "ProtocolsManager.h"

namespace RealPlugins
{
inline void AddContacts(unsigned int account, const wchar_t* group, const std::vector<const wchar_t*>& aliases)
{
    unsigned int groupId = g_pContactListData->AddGroup(account);
    g_pContactListData->SetItemString(groupId, Z(L"CL Alias"), CZavString(group));
    g_pContactListData->NotifyGroupAdded(groupId);
    for (const wchar_t* alias : aliases)
    {
        unsigned int id = g_pContactListData->AddContact(account, groupId);
        g_pContactListData->SetItemString(id, Z(L"CL Alias"), CZavString(alias));
        g_pContactListData->NotifyContactAdded(id);
    }
}

// A settings file with one account of each plug-in, nothing signed on.
inline void Seed(const wchar_t* language)
{
    DeleteFileW((AppDir() + L"settings.zav").c_str());
    CreateCoreServices();
    g_ServicesManager.FireLoaded();
    unsigned int uvo = g_pProtocolsManager->CreateAccount(GUID_ProtoUvo);
    Drain(&g_ServicesManager, g_pProtocolsManager->GetListenerId());
    unsigned int xmpp = g_pProtocolsManager->CreateAccount(GUID_ProtoJabber);
    Drain(&g_ServicesManager, g_pProtocolsManager->GetListenerId());
    if (uvo)
        AddContacts(uvo, L"Друзья", {L"Борис", L"Вера"});
    if (xmpp)
        AddContacts(xmpp, L"Работа", {L"Галина", L"Дмитрий"});
    CGlobalSettings settings;
    settings.Load();
    settings.m_bAutoConnect = 0;
    settings.m_bTrayIcon = 0;
    settings.m_interface.m_strLanguage = CZavString(language);
    // No smiley pack to load: nothing here shows one.
    settings.m_interface.m_nUseSmilies = 0;
    settings.Save();
    DestroyCoreServices();
    RebuildBus();
}

inline unsigned int AccountOf(const ZAV_GUID& protocol)
{
    for (unsigned int i = 0; i < g_pProtocolsManager->GetAccountCount(); ++i)
    {
        unsigned int id = g_pProtocolsManager->GetAccountId(i);
        if (g_pProtocolsManager->GetAccountProtocol(id).m_guid == protocol)
            return id;
    }
    return 0;
}
} // namespace RealPlugins
