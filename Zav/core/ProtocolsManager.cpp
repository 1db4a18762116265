// The protocols manager: plug-in discovery, accounts, properties, forwarding and the global status.
#include "ProtocolsManager.h"
#include "CoreServices.h"
#include "PopupMenuModel.h"
#include "CoreServicesBlob.h"
#include "SettingsStore.h"
#include "UI/ZavWMUI_Dlg.h"
#include <new>
#include <time.h>
#include <string.h>

namespace Services
{

namespace
{


const wchar_t* const kEventNames[] = {
    BusName::InitStatusInfo, BusName::Added, BusName::Deleted, BusName::Moved, BusName::AccountChanged, BusName::StatusChanged,
    BusName::MessageSent, BusName::DetailsReceived, BusName::ContactDetailsReceived, BusName::SearchResult,
    BusName::AddStatusButton, BusName::StatusButtonChanged, BusName::RemoveStatusButton, BusName::Warning};

// A synchronous call that ran out of time or found no listener carries no answer.
bool IsCallFailure(unsigned int result)
{
    return result == BUS_TIMEOUT || result == BUS_NOT_REGISTERED || result == BUS_EXCEPTION;
}

const wchar_t kAccountsData[] = L"Accounts data";

// Account ids: one counter for the whole run, never reused.
unsigned int s_nNextAccountId = 0x10000001;

CEventArg* IntArg(unsigned int value)
{
    return new (std::nothrow) CEventArgInt(value);
}

bool IntValue(CEventArg* arg, unsigned int* value)
{
    if (!arg)
        return false;
    *value = static_cast<CEventArgInt*>(arg)->m_nValue;
    return true;
}

void Discard(CEventArg* arg)
{
    if (arg)
        CEventArg::AddRef(arg, 0);
}

} // namespace

int CProtocolsManager::ModuleEntry::Compare(const ModuleEntry& a, const ModuleEntry& b)
{
    if (a.key == b.key)
        return 0;
    return CompareProtocolGuids(a.key, b.key) ? -1 : 1;
}

unsigned int CProtocolsManager::CListener::OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1,
                                                   CEventArg* arg2)
{
    return m_pOwner->OnEvent(sender, name, arg1, arg2);
}

CProtocolsManager::CProtocolsManager(CServicesManager* bus)
    : m_listener(this), m_pBus(bus), m_nServiceId(0), m_nListenerId(0), m_nLoadedSubscription(0),
      m_retiredModules(10), m_bProtocolsPending(1), m_bProtocolsRead(0), m_accounts(10), m_nGlobalStatus(0), m_globalStatuses(10), m_keptRecords(10),
      m_nLanChangedSubscription(0), m_pPendingTitle(nullptr), m_pPendingStatuses(nullptr)
{
    for (int i = 0; i < EventCount; ++i)
        m_events[i] = 0;
    m_nServiceId = m_pBus->RegisterService(GUID_ProtocolsManager, this);
    m_nListenerId = m_pBus->CreateListener(&m_listener, CZavString(L"Protocols manager"));
    for (int i = 0; i < EventCount; ++i)
        m_events[i] = m_pBus->RegisterEvent(GUID_ProtocolsManager, CZavString(kEventNames[i]));
    m_nLoadedSubscription = m_pBus->Subscribe(GUID_ServicesManager, CZavString(BusName::Loaded), m_nListenerId);
}

CProtocolsManager::~CProtocolsManager()
{
    m_pBus->DestroyListener(m_nListenerId);

    CZavArray<AccountRecord> accounts(10);
    {
        CZavLock lock(m_accountsLock);
        accounts = m_accounts;
    }
    for (int i = 0; i < accounts.GetCount(); ++i)
    {
        AccountRecord& record = accounts[i];
        m_pBus->CallListener(record.listenerId, GUID_ProtocolsManager, CZavString(BusName::Destroy), nullptr, nullptr, true);
        CZavLock lock(m_accountsLock);
        typedef void (*DestroyAccount)(unsigned int);
        DestroyAccount destroy = reinterpret_cast<DestroyAccount>(record.module.GetProcAddressW(g_strDestroyAccountFunc));
        if (destroy)
            destroy(record.listenerId);
        record.module.Unload();
    }
    {
        CZavLock lock(m_accountsLock);
        m_accounts.RemoveAll();
    }

    SaveAccounts(accounts);

    for (int i = 0; i < accounts.GetCount(); ++i)
        delete accounts[i].properties;

    CCoreService* core = static_cast<CCoreService*>(m_pBus->GetService(GUID_CoreService));
    {
        CZavLock lock(m_protocolLock);
        CModuleMap::Iterator it(m_protocols);
        for (ModuleEntry* e = it.First(0); e; e = it.Next(1))
            if (core && e->module->m_entry.m_nIconImage != Protocols::ProtocolEntry::NO_IMAGE)
                core->ReleaseImage(e->module->m_entry.m_nIconImage);
    }

    {
        CZavLock lock(m_protocolLock);
        CModuleMap::Iterator it(m_protocols);
        for (ModuleEntry* e = it.First(0); e; e = it.Next(1))
            delete e->module;
        m_protocols.Clear();
        for (int i = 0; i < m_retiredModules.GetCount(); ++i)
            delete m_retiredModules[i];
        m_retiredModules.RemoveAll();
    }
    {
        CZavLock lock(m_accountsLock);
        DropPendingStatusInfo();
    }

    m_pBus->UnregisterService(m_nServiceId);
}

bool CProtocolsManager::CompareProtocolGuids(const ZAV_GUID& a, const ZAV_GUID& b)
{
    if (a == GUID_ProtoJabberMaker)
        return true;
    if (b == GUID_ProtoJabberMaker)
        return false;
    if (a == GUID_ProtoUvo)
        return true;
    if (b == GUID_ProtoUvo)
        return false;
    return a < b;
}

CZavString CProtocolsManager::GetProtocolsFolder()
{
    return GetAppDir() + CZavString(L"Protos\\");
}

// The first callers wait for the one reading of the plug-ins; a plug-in that asks for the
// protocols while it is being read (the same thread) gets what is there so far.
void CProtocolsManager::EnsureProtocols()
{
    if (!m_bProtocolsPending && m_bProtocolsRead)
        return;
    CZavLock lock(m_loadLock);
    if (m_bProtocolsPending)
        LoadProtocols();
}

unsigned int CProtocolsManager::LoadProtocols()
{
    struct IconEntry
    {
        ZAV_GUID key;
        CZavString file;
        static int Compare(const IconEntry& a, const IconEntry& b)
        {
            return memcmp(&a.key, &b.key, sizeof(ZAV_GUID));
        }
    };
    typedef void (*GetProtocolInfo)(CServicesManager*, CZavArray<Protocols::ProtocolInfo>&);

    CZavLock loading(m_loadLock);
    m_bProtocolsPending = 0;
    CZavString folder = GetProtocolsFolder();
    CTreeMap<IconEntry, IconEntry> icons;
    // Built aside and put in place in one step, so a reader sees the old map or the new one.
    CModuleMap found;
    unsigned int count = 0;
    {
        CZavArray<CZavString> names(10);
        CZavFileSystem::GetDirectoryFiles(folder, 1, names);
        for (int i = 0; i < names.GetCount(); ++i)
        {
            CZavString file = names[i] + CZavString(L".dll");
            CZavString moduleFolder = folder + names[i] + CZavString(L"\\");
            CZavDll dll;
            if (!dll.Load(file, moduleFolder))
                continue;
            GetProtocolInfo getInfo = reinterpret_cast<GetProtocolInfo>(dll.GetProcAddressW(g_strGetProtocolInfoFunc));
            if (!getInfo || !dll.GetProcAddressW(g_strCreateAccountFunc) || !dll.GetProcAddressW(g_strDestroyAccountFunc))
            {
                dll.Unload();
                continue;
            }
            {
                CZavArray<Protocols::ProtocolInfo> infos(10);
                getInfo(m_pBus, infos);
                for (int j = 0; j < infos.GetCount(); ++j)
                {
                    const Protocols::ProtocolInfo& info = infos[j];
                    ModuleEntry entry;
                    entry.key = info.m_guid;
                    entry.module = nullptr;
                    if (found.Find(entry))
                        continue;
                    entry.module = new (std::nothrow) Protocols::ProtocolModule;
                    if (!entry.module)
                        continue;
                    entry.module->m_entry.m_guid = info.m_guid;
                    entry.module->m_entry.m_nIconImage = Protocols::ProtocolEntry::NO_IMAGE;
                    entry.module->m_entry.m_sPluginName = info.m_sPluginName;
                    entry.module->m_entry.m_sDisplayName = info.m_sDisplayName;
                    entry.module->m_entry.m_sFourthText = info.m_sFourthText;
                    entry.module->m_entry.m_sCredits = info.m_sCredits;
                    entry.module->m_sFileName = file;
                    entry.module->m_sFolder = moduleFolder;
                    if (!found.Insert(entry))
                    {
                        delete entry.module;
                        continue;
                    }
                    ++count;
                    IconEntry icon;
                    icon.key = info.m_guid;
                    icon.file = info.m_sIconFile;
                    icons.Insert(icon);
                }
            }
            dll.Unload();
        }
    }

    CZavArray<ZAV_GUID> guids(10);
    {
        CZavLock lock(m_protocolLock);
        // The modules of an earlier reading stay allocated: FindProtocol handed them out.
        CModuleMap::Iterator old(m_protocols);
        for (ModuleEntry* e = old.First(0); e; e = old.Next(1))
            m_retiredModules.Add(e->module);
        m_protocols.Clear();
        CModuleMap::Iterator it(found);
        for (ModuleEntry* e = it.First(0); e; e = it.Next(1))
        {
            if (m_protocols.Insert(*e))
                guids.Add(e->key);
            else
                m_retiredModules.Add(e->module);
        }
        found.Clear();
    }
    m_bProtocolsRead = 1;

    // The core service looks the protocol up again, so no protocol lock is held while it runs.
    CCoreService* core = static_cast<CCoreService*>(m_pBus->GetService(GUID_CoreService));
    for (int i = 0; i < guids.GetCount(); ++i)
    {
        IconEntry key;
        key.key = guids[i];
        IconEntry* icon = icons.Find(key);
        if (!icon || !core)
            continue;
        unsigned int image = core->AddImage(guids[i], icon->file);
        CZavLock lock(m_protocolLock);
        ModuleEntry probe;
        probe.key = guids[i];
        ModuleEntry* e = m_protocols.Find(probe);
        if (e)
            e->module->m_entry.m_nIconImage = image;
    }
    return count;
}

bool CProtocolsManager::GetProtocolFolderName(const ZAV_GUID& protocol, CZavString& folder)
{
    CZavLock lock(m_protocolLock);
    ModuleEntry probe;
    probe.key = protocol;
    ModuleEntry* e = m_protocols.Find(probe);
    if (!e)
        return false;
    // The module's file is the sub-folder's name followed by ".dll".
    folder = e->module->m_sFileName.Substring(0, e->module->m_sFileName.GetLength() - 4);
    return true;
}

bool CProtocolsManager::CopyProtocol(const ZAV_GUID& protocol, Protocols::ProtocolModule& out)
{
    EnsureProtocols();
    CZavLock lock(m_protocolLock);
    ModuleEntry probe;
    probe.key = protocol;
    ModuleEntry* e = m_protocols.Find(probe);
    if (!e)
        return false;
    out = *e->module;
    return true;
}

unsigned int CProtocolsManager::GetProtocolCount()
{
    EnsureProtocols();
    CZavLock lock(m_protocolLock);
    return m_protocols.GetCount();
}

// The module stays allocated for the manager's life, even across a new reading.
Protocols::ProtocolModule* CProtocolsManager::FindProtocol(const ZAV_GUID& protocol)
{
    EnsureProtocols();
    CZavLock lock(m_protocolLock);
    ModuleEntry probe;
    probe.key = protocol;
    ModuleEntry* e = m_protocols.Find(probe);
    return e ? e->module : nullptr;
}

Protocols::ProtocolEntry CProtocolsManager::GetProtocolByIndex(unsigned int index)
{
    EnsureProtocols();
    Protocols::ProtocolEntry result;
    CZavLock lock(m_protocolLock);
    CModuleMap::Iterator it(m_protocols);
    unsigned int i = 0;
    for (ModuleEntry* e = it.First(0); e; e = it.Next(1), ++i)
    {
        if (i == index)
        {
            result = e->module->m_entry;
            break;
        }
    }
    return result;
}

unsigned int CProtocolsManager::CreateAccount(const ZAV_GUID& protocol)
{
    CPropertyList* properties = new (std::nothrow) CPropertyList();
    if (!properties)
        return 0;
    return CreateAccountWithProperties(protocol, properties);
}

unsigned int CProtocolsManager::CreateAccountWithProperties(const ZAV_GUID& protocol, CPropertyList* properties)
{
    typedef unsigned int (*CreateAccountProc)(const ZAV_GUID&, CServicesManager*, unsigned int, unsigned int);
    unsigned int accountId = 0;
    unsigned int listenerId = 0;
    try
    {
        Protocols::ProtocolModule found;
        if (!CopyProtocol(protocol, found))
        {
            delete properties;
            return 0;
        }
        CZavString file = found.m_sFileName, folder = found.m_sFolder;

        CZavLock lock(m_accountsLock);
        AccountRecord record;
        record.protocol = protocol;
        record.properties = properties;
        if (!record.module.Load(file, folder))
        {
            delete properties;
            return 0;
        }
        CreateAccountProc create = reinterpret_cast<CreateAccountProc>(record.module.GetProcAddressW(g_strCreateAccountFunc));
        listenerId = create ? create(protocol, m_pBus, s_nNextAccountId, m_nListenerId) : 0;
        if (listenerId == 0)
        {
            record.module.Unload();
            delete properties;
            return 0;
        }
        record.listenerId = listenerId;
        record.accountId = s_nNextAccountId;
        if (m_accounts.Add(record) < 0)
        {
            typedef void (*DestroyAccount)(unsigned int);
            DestroyAccount destroy = reinterpret_cast<DestroyAccount>(record.module.GetProcAddressW(g_strDestroyAccountFunc));
            if (destroy)
                destroy(listenerId);
            record.module.Unload();
            delete properties;
            return 0;
        }
        accountId = s_nNextAccountId++;
    }
    catch (...)
    {
        return 0;
    }

    m_pBus->CallListener(listenerId, GUID_ProtocolsManager, CZavString(BusName::CreateBefore), nullptr, nullptr, true);
    CZavString language;
    CCoreService* core = static_cast<CCoreService*>(m_pBus->GetService(GUID_CoreService));
    if (core)
        core->GetLanguage(language);
    m_pBus->CallListener(listenerId, GUID_ProtocolsManager, CZavString(BusName::LangChange), NewEventArgString(language),
                         nullptr, false);
    Fire(EvAdded, IntArg(accountId), nullptr, false);
    m_pBus->CallListener(listenerId, GUID_ProtocolsManager, CZavString(BusName::CreateAfter), nullptr, nullptr, true);
    return accountId;
}

void CProtocolsManager::LoadAccounts()
{
    EnsureProtocols();
    CSettingsStore* store = static_cast<CSettingsStore*>(m_pBus->GetService(GUID_SettingsStore));
    if (!store)
        return;
    const CZavString key(kAccountsData);
    unsigned int size = 0;
    if (!store->GetSize(GUID_ProtocolsManager, key, &size) || size == 0 || size > kMaxSettingsBlob)
        return;
    unsigned char* buffer = new (std::nothrow) unsigned char[size];
    if (!buffer)
        return;
    unsigned int got = size;
    if (!store->GetBlob(GUID_ProtocolsManager, key, buffer, &got) || got != size)
    {
        delete[] buffer;
        return;
    }
    CPropertyList records;
    if (IsPropertyListBlob(buffer, size))
        records.Parse(buffer, size);
    delete[] buffer;

    for (int i = 0; i < records.GetCount(); ++i)
    {
        CProperty& record = records.GetAt(i);
        ZAV_GUID protocol = {};
        protocol.SetString(record.GetName());
        bool loaded;
        {
            CZavLock lock(m_protocolLock);
            ModuleEntry probe;
            probe.key = protocol;
            loaded = m_protocols.Find(probe) != nullptr;
        }
        CPropertyList* properties = loaded ? new (std::nothrow) CPropertyList() : nullptr;
        if (properties && record.GetSize() > 0 && IsPropertyListBlob(record.GetData(), record.GetSize()))
            properties->Parse(record.GetData(), record.GetSize());
        if (!properties || !CreateAccountWithProperties(protocol, properties))
        {
            // Its plug-in is missing in this run (or would not create it): the record goes
            // back unchanged at shut-down instead of being dropped with its settings.
            KeptRecord kept;
            kept.position = i;
            kept.record = record;
            CZavLock lock(m_accountsLock);
            m_keptRecords.Add(kept);
        }
    }
}

void CProtocolsManager::SaveAccounts(const CZavArray<AccountRecord>& accounts)
{
    CSettingsStore* store = static_cast<CSettingsStore*>(m_pBus->GetService(GUID_SettingsStore));
    if (!store)
        return;
    CPropertyList list;
    for (int i = 0; i < accounts.GetCount(); ++i)
    {
        const AccountRecord& account = accounts[i];
        CZavString name = account.protocol.GetString();
        CPropertyList empty;
        const CPropertyList& properties = account.properties ? *account.properties : empty;
        unsigned int size = properties.GetSerializedSize();
        unsigned char* data = size ? new (std::nothrow) unsigned char[size] : nullptr;
        if (size && !data)
            continue;
        if (size && properties.Serialize(data, size) != size)
        {
            // Never an unfilled buffer: the records that can be written go, the rest is dropped.
            ZAV_ERROR();
            CPropertyList storable;
            for (int k = 0; k < properties.GetCount(); ++k)
                storable.Add(properties[k]);
            size = storable.GetSerializedSize();
            if (size > properties.GetSerializedSize() || storable.Serialize(data, size) != size)
                size = 0;
        }
        list.Add(CProperty(name, data, size));
        delete[] data;
    }
    CZavArray<KeptRecord> kept(10);
    {
        CZavLock lock(m_accountsLock);
        kept = m_keptRecords;
    }
    // Kept records return to their old places as far as the list reaches.
    CPropertyList merged;
    int next = 0;
    for (int k = 0; k < kept.GetCount(); ++k)
    {
        while (merged.GetCount() < kept[k].position && next < list.GetCount())
            merged.Add(list.GetAt(next++));
        merged.Add(kept[k].record);
    }
    while (next < list.GetCount())
        merged.Add(list.GetAt(next++));

    unsigned int total = merged.GetSerializedSize();
    unsigned char* blob = new (std::nothrow) unsigned char[total ? total : 1];
    if (!blob)
        return;
    unsigned int size = total ? merged.Serialize(blob, total) : 0;
    // Only a fully written blob replaces the stored one.
    if (size == total)
        store->SetBlob(GUID_ProtocolsManager, CZavString(kAccountsData), blob, &size);
    else
        ZAV_ERROR();
    delete[] blob;
}

unsigned int CProtocolsManager::DeleteAccount(unsigned int accountId)
{
    m_pBus->CallListener(m_nListenerId, GUID_ProtocolsManager, CZavString(BusName::OwnDeleteAccount), IntArg(accountId),
                         IntArg(0), false);
    return 0;
}

unsigned int CProtocolsManager::OnOwnDeleteAccount(CEventArg* arg1)
{
    unsigned int accountId = 0;
    if (!IntValue(arg1, &accountId))
        return 0;
    Fire(EvDeleted, arg1, nullptr, true);
    unsigned int listenerId;
    {
        CZavLock lock(m_accountsLock);
        AccountRecord* record = FindRecord(accountId);
        if (!record)
            return BUS_NOT_REGISTERED;
        listenerId = record->listenerId;
    }
    m_pBus->CallListener(listenerId, GUID_ProtocolsManager, CZavString(BusName::Destroy), nullptr, nullptr, true);
    CZavLock lock(m_accountsLock);
    int index = FindRecordIndex(accountId);
    if (index < 0)
        return 0;
    AccountRecord record = m_accounts[index];
    typedef void (*DestroyAccount)(unsigned int);
    DestroyAccount destroy = reinterpret_cast<DestroyAccount>(record.module.GetProcAddressW(g_strDestroyAccountFunc));
    if (destroy)
        destroy(record.listenerId);
    delete record.properties;
    record.module.Unload();
    m_accounts.RemoveAt(index);
    return 0;
}

unsigned int CProtocolsManager::GetAccountCount()
{
    CZavLock lock(m_accountsLock);
    return m_accounts.GetCount();
}

unsigned int CProtocolsManager::MoveAccount(unsigned int accountId, unsigned int index)
{
    try
    {
        CZavLock lock(m_accountsLock);
        int from = FindRecordIndex(accountId);
        if (index >= static_cast<unsigned int>(m_accounts.GetCount()) || from < 0)
            return 0xFFFFFFFF;
        AccountRecord record = m_accounts[from];
        m_accounts.RemoveAt(from);
        m_accounts.InsertAt(static_cast<int>(index), record);
        Fire(EvMoved, IntArg(accountId), IntArg(index), false);
        return 0;
    }
    catch (...)
    {
        return 0;
    }
}

unsigned int CProtocolsManager::GetAccountId(unsigned int index)
{
    CZavLock lock(m_accountsLock);
    if (index >= static_cast<unsigned int>(m_accounts.GetCount()))
        return 0;
    return m_accounts[static_cast<int>(index)].accountId;
}

CZavString CProtocolsManager::GetAccountName(unsigned int accountId, bool withProtocol)
{
    CZavString result;
    unsigned int listenerId;
    {
        CZavLock lock(m_accountsLock);
        AccountRecord* record = FindRecord(accountId);
        if (!record)
            return result;
        if (withProtocol)
            result = record->protocol.GetString();
        listenerId = record->listenerId;
    }
    // The account fills a string owned by the argument: one that answers after the wait ran
    // out writes into live memory, not into this frame.
    CZavString name;
    CallForRecord(m_pBus, listenerId, GUID_ProtocolsManager, CZavString(BusName::GetAccountName), nullptr, name, false);
    result += name;
    return result;
}

bool CProtocolsManager::QueryAccountName(unsigned int accountId, CZavString& qualified)
{
    unsigned int listenerId;
    CZavString prefix;
    {
        CZavLock lock(m_accountsLock);
        AccountRecord* record = FindRecord(accountId);
        if (!record)
            return false;
        prefix = record->protocol.GetString();
        listenerId = record->listenerId;
    }
    CZavString name;
    unsigned int result =
        CallForRecord(m_pBus, listenerId, GUID_ProtocolsManager, CZavString(BusName::GetAccountName), nullptr, name, false);
    if (IsCallFailure(result))
        return false;
    CZavString full = prefix + name;
    if (!CProperty::IsNameStorable(full))
    {
        ZAV_ERROR(); // no record could carry it
        return false;
    }
    qualified = full;
    return true;
}

Protocols::ProtocolEntry CProtocolsManager::GetAccountProtocol(unsigned int accountId)
{
    EnsureProtocols();
    Protocols::ProtocolEntry result;
    CZavLock lock(m_accountsLock);
    AccountRecord* record = FindRecord(accountId);
    if (!record)
        return result;
    CZavLock protocolLock(m_protocolLock);
    ModuleEntry probe;
    probe.key = record->protocol;
    ModuleEntry* e = m_protocols.Find(probe);
    if (e)
        result = e->module->m_entry;
    return result;
}

int CProtocolsManager::FindRecordIndex(unsigned int accountId) const
{
    for (int i = 0; i < m_accounts.GetCount(); ++i)
        if (m_accounts[i].accountId == accountId)
            return i;
    return -1;
}

CProtocolsManager::AccountRecord* CProtocolsManager::FindRecord(unsigned int accountId)
{
    int i = FindRecordIndex(accountId);
    return i < 0 ? nullptr : &m_accounts[i];
}

CProperty* CProtocolsManager::FindProperty(unsigned int accountId, const CZavString& name)
{
    AccountRecord* record = FindRecord(accountId);
    if (!record || !record->properties)
        return nullptr;
    return record->properties->Find(name);
}

bool CProtocolsManager::SetProperty(unsigned int accountId, const CZavString& name, const void* data,
                                    unsigned int size)
{
    // A name "Accounts data" could not hold is refused here, not dropped at the save.
    if (!CProperty::IsNameStorable(name))
    {
        ZAV_ERROR();
        return false;
    }
    try
    {
        CZavLock lock(m_accountsLock);
        AccountRecord* record = FindRecord(accountId);
        return record && record->properties && record->properties->Set(name, data, size);
    }
    catch (...)
    {
        return false;
    }
}

template <class Fn>
bool CProtocolsManager::ReadAccountProperty(unsigned int accountId, const CZavString& name, Fn read)
{
    try
    {
        CZavLock lock(m_accountsLock);
        return read(FindProperty(accountId, name));
    }
    catch (...)
    {
        return false;
    }
}

bool CProtocolsManager::GetAccountPropertySize(unsigned int accountId, const CZavString& name, unsigned int* size)
{
    return ReadAccountProperty(accountId, name, [size](CProperty* property) {
        if (!property)
            return false;
        *size = property->GetSize();
        return true;
    });
}

bool CProtocolsManager::GetAccountBlob(unsigned int accountId, const CZavString& name, void* buffer, unsigned int* size)
{
    return ReadAccountProperty(accountId, name, [buffer, size](CProperty* property) {
        if (!property || !CopyPropertyData(*property, buffer, *size))
            return false;
        *size = property->GetSize();
        return true;
    });
}

bool CProtocolsManager::GetAccountString(unsigned int accountId, const CZavString& name, CZavString& out)
{
    return ReadAccountProperty(accountId, name, [&out](CProperty* property) {
        if (!property)
            return false;
        out = property->GetString();
        return true;
    });
}

bool CProtocolsManager::GetAccountDWord(unsigned int accountId, const CZavString& name, unsigned int* out)
{
    return ReadAccountProperty(accountId, name, [out](CProperty* property) { return ReadExactValue(property, out); });
}

bool CProtocolsManager::GetAccountWord(unsigned int accountId, const CZavString& name, unsigned short* out)
{
    return ReadAccountProperty(accountId, name, [out](CProperty* property) { return ReadExactValue(property, out); });
}

bool CProtocolsManager::GetAccountByte(unsigned int accountId, const CZavString& name, unsigned char* out)
{
    return ReadAccountProperty(accountId, name, [out](CProperty* property) { return ReadExactValue(property, out); });
}

bool CProtocolsManager::GetAccountBool(unsigned int accountId, const CZavString& name, bool* out)
{
    unsigned char value = 0;
    if (!GetAccountByte(accountId, name, &value))
        return false;
    *out = value != 0;
    return true;
}

bool CProtocolsManager::SetAccountBlob(unsigned int accountId, const CZavString& name, const void* data,
                                       const unsigned int* size)
{
    return SetProperty(accountId, name, data, size ? *size : 0);
}

bool CProtocolsManager::SetAccountString(unsigned int accountId, const CZavString& name, const CZavString* value)
{
    if (!value)
        return false;
    char* text = value->GetBuffer(65001);
    if (!text)
        return SetProperty(accountId, name, nullptr, 0);
    bool stored = SetProperty(accountId, name, text, static_cast<unsigned int>(strlen(text)));
    value->FreeBuffer(text);
    return stored;
}

bool CProtocolsManager::SetAccountDWord(unsigned int accountId, const CZavString& name, const unsigned int* value)
{
    unsigned char bytes[4];
    PackLittleEndian(*value, bytes);
    return SetProperty(accountId, name, bytes, 4);
}

bool CProtocolsManager::SetAccountWord(unsigned int accountId, const CZavString& name, const unsigned short* value)
{
    unsigned char bytes[2];
    PackLittleEndian(*value, bytes);
    return SetProperty(accountId, name, bytes, 2);
}

bool CProtocolsManager::SetAccountByte(unsigned int accountId, const CZavString& name, const unsigned char* value)
{
    return SetProperty(accountId, name, value, 1);
}

bool CProtocolsManager::SetAccountBool(unsigned int accountId, const CZavString& name, const unsigned char* value)
{
    return SetAccountByte(accountId, name, value);
}

// ---- forwarding ----

unsigned int CProtocolsManager::Forward(unsigned int accountId, const wchar_t* request, CEventArg* arg1,
                                        CEventArg* arg2, bool synchronous, bool* found)
{
    unsigned int listenerId = 0;
    {
        CZavLock lock(m_accountsLock);
        AccountRecord* record = FindRecord(accountId);
        if (record)
            listenerId = record->listenerId;
        if (record && !synchronous)
        {
            *found = true;
            return m_pBus->CallListener(listenerId, GUID_ProtocolsManager, CZavString(request), arg1, arg2, false);
        }
    }
    if (!listenerId)
    {
        *found = false;
        Discard(arg1);
        Discard(arg2);
        return 0;
    }
    *found = true;
    return m_pBus->CallListener(listenerId, GUID_ProtocolsManager, CZavString(request), arg1, arg2, true);
}

bool CProtocolsManager::ForwardOk(unsigned int accountId, const wchar_t* request, CEventArg* arg1, CEventArg* arg2)
{
    try
    {
        bool found;
        unsigned int result = Forward(accountId, request, arg1, arg2, true, &found);
        return found && result == 0;
    }
    catch (...)
    {
        return false;
    }
}

unsigned int CProtocolsManager::ForwardResult(unsigned int accountId, const wchar_t* request, CEventArg* arg1,
                                              CEventArg* arg2)
{
    try
    {
        bool found;
        unsigned int result = Forward(accountId, request, arg1, arg2, true, &found);
        return found ? result : BUS_NOT_REGISTERED;
    }
    catch (...)
    {
        return BUS_EXCEPTION;
    }
}

unsigned int CProtocolsManager::ForwardPost(unsigned int accountId, const wchar_t* request, CEventArg* arg1,
                                            CEventArg* arg2)
{
    try
    {
        bool found;
        unsigned int result = Forward(accountId, request, arg1, arg2, false, &found);
        return found ? result : 0;
    }
    catch (...)
    {
        return 0;
    }
}

namespace
{
unsigned int Address(const void* p)
{
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(p));
}
} // namespace

namespace
{
// Pages held by a request's argument: those still here when the argument goes (a late
// answer) are deleted through their own classes, in the plug-in's code.
class CHeldPages
{
public:
    CHeldPages() : m_pages(10) {}
    ~CHeldPages()
    {
        for (int i = 0; i < m_pages.GetCount(); ++i)
            delete static_cast<UI::CZavWMUI_SettingsPan*>(m_pages[i]);
    }
    CPageArray m_pages;

private:
    CHeldPages(const CHeldPages&) = delete;
    CHeldPages& operator=(const CHeldPages&) = delete;
};
} // namespace

template <class T>
unsigned int CProtocolsManager::ForwardRecord(unsigned int accountId, const wchar_t* request, CEventArg* otherArg,
                                              T& record, bool recordIsArg2, bool* found)
{
    unsigned int listenerId = 0;
    *found = LookupListener(accountId, &listenerId);
    if (!*found)
    {
        Discard(otherArg);
        return 0;
    }
    return CallForRecord(m_pBus, listenerId, GUID_ProtocolsManager, CZavString(request), otherArg, record,
                         recordIsArg2);
}

unsigned int CProtocolsManager::ForwardPages(unsigned int accountId, const wchar_t* request, CEventArg* otherArg,
                                             void* pages, bool pagesIsArg2, bool* found)
{
    unsigned int listenerId = 0;
    *found = LookupListener(accountId, &listenerId);
    CEventArgRecord<CHeldPages>* arg = *found ? new (std::nothrow) CEventArgRecord<CHeldPages>() : nullptr;
    if (!arg)
    {
        Discard(otherArg);
        return *found ? BUS_FAILED : 0;
    }
    arg->m_nValue = Address(&arg->m_record.m_pages);
    CEventArg::AddRef(arg, 1); // ours: the pages of an answer are taken out below
    unsigned int result = pagesIsArg2
                              ? m_pBus->CallListener(listenerId, GUID_ProtocolsManager, CZavString(request), otherArg, arg, true)
                              : m_pBus->CallListener(listenerId, GUID_ProtocolsManager, CZavString(request), arg, otherArg, true);
    if (!IsCallFailure(result) && pages)
    {
        CPageArray& out = *static_cast<CPageArray*>(pages);
        CPageArray& in = arg->m_record.m_pages;
        int taken = 0;
        while (taken < in.GetCount() && out.Add(in[taken]) >= 0)
            ++taken;
        if (taken == in.GetCount())
            in.RemoveAll();
        else
            for (int i = 0; i < taken; ++i)
                in.RemoveAt(0); // what could not be appended goes with the argument
    }
    CEventArg::Release(arg);
    return result;
}

unsigned int CProtocolsManager::ForwardPagesResult(unsigned int accountId, const wchar_t* request, CEventArg* otherArg,
                                                   void* pages, bool pagesIsArg2)
{
    try
    {
        bool found;
        unsigned int result = ForwardPages(accountId, request, otherArg, pages, pagesIsArg2, &found);
        return found ? result : BUS_NOT_REGISTERED;
    }
    catch (...)
    {
        return BUS_EXCEPTION;
    }
}

bool CProtocolsManager::GetImages(unsigned int accountId, void* images)
{
    try
    {
        CAccountImages none(10);
        CAccountImages& record = images ? *static_cast<CAccountImages*>(images) : none;
        bool found = false;
        unsigned int result = ForwardRecord(accountId, BusName::GetImages, nullptr, record, false, &found);
        return found && result == 0;
    }
    catch (...)
    {
        return false;
    }
}

bool CProtocolsManager::LookupListener(unsigned int accountId, unsigned int* listenerId)
{
    CZavLock lock(m_accountsLock);
    AccountRecord* record = FindRecord(accountId);
    if (!record)
        return false;
    *listenerId = record->listenerId;
    return true;
}

bool CProtocolsManager::GetContactStatusInfo(unsigned int accountId, unsigned int contactId, CContactStatusInfo* info)
{
    try
    {
        if (!info)
            return false;
        bool found = false;
        unsigned int result = ForwardRecord(accountId, BusName::GetContactStatusInfo, IntArg(contactId), *info, true, &found);
        return found && result == 0;
    }
    catch (...)
    {
        return false;
    }
}

// The four menu requests: the account fills a copy of the caller's menu in the argument.
bool CProtocolsManager::ForwardMenu(unsigned int accountId, const wchar_t* request, CEventArg* otherArg, CPopupMenu* menu)
{
    try
    {
        if (!menu)
        {
            Discard(otherArg);
            return false;
        }
        bool found = false;
        unsigned int result = ForwardRecord(accountId, request, otherArg, *menu, true, &found);
        return found && result == 0;
    }
    catch (...)
    {
        return false;
    }
}

bool CProtocolsManager::InitRootMenu(unsigned int accountId, CPopupMenu* menu)
{
    return ForwardMenu(accountId, BusName::InitRootMenu, nullptr, menu);
}

bool CProtocolsManager::InitGroupMenu(unsigned int accountId, unsigned int groupId, CPopupMenu* menu)
{
    return ForwardMenu(accountId, BusName::InitGroupMenu, IntArg(groupId), menu);
}

bool CProtocolsManager::InitContactMenu(unsigned int accountId, unsigned int contactId, CPopupMenu* menu)
{
    return ForwardMenu(accountId, BusName::InitContactMenu, IntArg(contactId), menu);
}

bool CProtocolsManager::InitMessageWindowMenu(unsigned int accountId, unsigned int contactId, CPopupMenu* menu)
{
    return ForwardMenu(accountId, BusName::InitMessageWindowMenu, IntArg(contactId), menu);
}

unsigned int CProtocolsManager::CreateGroup(unsigned int accountId, const CZavString& name)
{
    return ForwardPost(accountId, BusName::CreateGroup, NewEventArgString(name), nullptr);
}

bool CProtocolsManager::RenameGroup(unsigned int accountId, unsigned int groupId, const CZavString& name)
{
    return ForwardOk(accountId, BusName::RenameGroup, IntArg(groupId), NewEventArgString(name));
}

unsigned int CProtocolsManager::DeleteGroup(unsigned int accountId, unsigned int groupId)
{
    return ForwardPost(accountId, BusName::DeleteGroup, IntArg(groupId), nullptr);
}

unsigned int CProtocolsManager::RenameContact(unsigned int accountId, unsigned int contactId, const CZavString& name)
{
    return ForwardPost(accountId, BusName::RenameContact, IntArg(contactId), NewEventArgString(name));
}

unsigned int CProtocolsManager::MoveContact(unsigned int accountId, unsigned int contactId, unsigned int groupId)
{
    return ForwardPost(accountId, BusName::MoveContact, IntArg(contactId), IntArg(groupId));
}

unsigned int CProtocolsManager::DeleteContact(unsigned int accountId, unsigned int contactId)
{
    return ForwardPost(accountId, BusName::DeleteContact, IntArg(contactId), nullptr);
}

unsigned int CProtocolsManager::ContactAddedToNotInList(unsigned int accountId, unsigned int contactId)
{
    return ForwardPost(accountId, BusName::ContactAddedToNotInList, IntArg(contactId), nullptr);
}

unsigned int CProtocolsManager::SendMessage(unsigned int accountId, const CMessageRecord* message, bool doNotAnnounce)
{
    try
    {
        CZavLock lock(m_accountsLock);
        AccountRecord* record = FindRecord(accountId);
        if (!record || !message)
            return 0;
        m_pBus->CallListener(record->listenerId, GUID_ProtocolsManager, CZavString(BusName::SendMsg),
                             NewEventArgMessage(*message), nullptr, false);
        if (!doNotAnnounce)
            Fire(EvMessageSent, IntArg(accountId), NewEventArgMessage(*message), false);
        return 1;
    }
    catch (...)
    {
        return 0;
    }
}

unsigned int CProtocolsManager::TypingNotification(unsigned int accountId, unsigned int contactId, unsigned char typing)
{
    try
    {
        bool found;
        Forward(accountId, BusName::TypingNotification, IntArg(contactId), IntArg(typing), false, &found);
        return found ? 1 : 0;
    }
    catch (...)
    {
        return 0;
    }
}

unsigned int CProtocolsManager::GetAccountDetailsDlgInfo(unsigned int accountId, void* pages)
{
    return ForwardPagesResult(accountId, BusName::GetAccountDetailsDlgInfo, nullptr, pages, false);
}

unsigned int CProtocolsManager::GetContactDetailsDlgInfo(unsigned int accountId, unsigned int contactId, void* pages)
{
    return ForwardPagesResult(accountId, BusName::GetContactDetailsDlgInfo, IntArg(contactId), pages, true);
}

unsigned int CProtocolsManager::Search(unsigned int accountId, unsigned int mode)
{
    return ForwardResult(accountId, BusName::Search, IntArg(mode), nullptr);
}

unsigned int CProtocolsManager::StopSearch(unsigned int accountId)
{
    return ForwardResult(accountId, BusName::StopSearch, nullptr, nullptr);
}

unsigned int CProtocolsManager::GetFindUserDlgInfo(unsigned int accountId, void* pages)
{
    return ForwardPagesResult(accountId, BusName::GetFindUserDlgInfo, nullptr, pages, true);
}

bool CProtocolsManager::InitFindMenu(unsigned int accountId, unsigned int first, unsigned int second)
{
    return ForwardOk(accountId, BusName::InitFindMenu, IntArg(first), IntArg(second));
}

unsigned int CProtocolsManager::GetOptionsDlgInfo(unsigned int accountId, void* pages)
{
    return ForwardPagesResult(accountId, BusName::GetOptionsDlgInfo, nullptr, pages, false);
}

void CProtocolsManager::CollectAccountIds(CZavArray<unsigned int>& ids)
{
    CZavLock lock(m_accountsLock);
    for (int i = 0; i < m_accounts.GetCount(); ++i)
        ids.Add(m_accounts[i].accountId);
}

unsigned int CProtocolsManager::SetStatus(unsigned int accountId, unsigned int status)
{
    try
    {
        if (accountId != 0)
        {
            bool found;
            unsigned int result = Forward(accountId, BusName::SetStatus, IntArg(status), nullptr, false, &found);
            return found ? result : BUS_NOT_REGISTERED;
        }
        // The accounts are asked without the lock: a lock entered twice is not released by
        // GetStatus's one Leave, and the accounts' answers would then stall behind it.
        CZavArray<unsigned int> ids(10);
        CollectAccountIds(ids);
        CZavArray<unsigned char> online(10);
        bool anyOnline = false;
        for (int i = 0; i < ids.GetCount(); ++i)
        {
            unsigned int s = 0;
            GetStatus(ids[i], &s);
            online.Add(s >= 2 ? 1 : 0);
            if (s >= 2)
                anyOnline = true;
        }
        unsigned int result = 0;
        for (int i = 0; i < ids.GetCount(); ++i)
        {
            if (anyOnline && !online[i])
                continue;
            bool found;
            result = Forward(ids[i], BusName::SetStatus, IntArg(status), nullptr, false, &found);
        }
        return result;
    }
    catch (...)
    {
        return BUS_EXCEPTION;
    }
}

unsigned int CProtocolsManager::GetStatus(unsigned int accountId, unsigned int* status)
{
    try
    {
        if (accountId == 0)
        {
            *status = m_nGlobalStatus;
            return 0;
        }
        unsigned int listenerId = 0;
        {
            CZavLock lock(m_accountsLock);
            AccountRecord* record = FindRecord(accountId);
            if (!record)
                return 0;
            listenerId = record->listenerId;
        }
        unsigned int result =
            m_pBus->CallListener(listenerId, GUID_ProtocolsManager, CZavString(BusName::GetStatus), nullptr, nullptr, true);
        // A call that timed out or found no listener carries no status.
        if (IsCallFailure(result))
            return result;
        *status = result;
        return 0;
    }
    catch (...)
    {
        return BUS_EXCEPTION;
    }
}

unsigned int CProtocolsManager::GetStatusInfo(unsigned int accountId, unsigned int status, CStatusInfo* info)
{
    if (accountId != 0)
    {
        try
        {
            unsigned int listenerId;
            if (!LookupListener(accountId, &listenerId))
                return BUS_NOT_REGISTERED;
            if (!info)
                return BUS_EXCEPTION;
            return CallForRecord(m_pBus, listenerId, GUID_ProtocolsManager, CZavString(BusName::GetStatusInfo),
                                 IntArg(status), *info, true);
        }
        catch (...)
        {
            return BUS_EXCEPTION;
        }
    }
    try
    {
        CZavLock lock(m_accountsLock);
        AdoptStatusInfo();
        for (int i = 0; i < m_globalStatuses.GetCount(); ++i)
        {
            if (m_globalStatuses[i].m_nStatus == status)
            {
                *info = m_globalStatuses[i];
                break;
            }
        }
        return 0;
    }
    catch (...)
    {
        return BUS_EXCEPTION;
    }
}

unsigned int CProtocolsManager::GetLogonDate(unsigned int accountId, CZavTime* out)
{
    unsigned int value = 0;
    bool found = GetAccountDWord(accountId, g_strLogonDate, &value);
    if (out)
        *out = CZavTime(found ? value : 0);
    return found ? 1 : 0;
}

namespace
{
void StatusMenuCallback(unsigned int ownerId, void* context)
{
    CProtocolsManager::SetStatusFromMenu(ownerId, Address(context));
}
} // namespace

unsigned int CProtocolsManager::SetStatusFromMenu(unsigned int ownerId, unsigned int context)
{
    return g_pProtocolsManager ? g_pProtocolsManager->SetStatus(ownerId, context) : 0;
}

unsigned int CProtocolsManager::GetStatusMenuInfo(unsigned int accountId, unsigned int selector, CPopupMenu* menu)
{
    if (accountId != 0)
    {
        try
        {
            if (!menu)
                return BUS_EXCEPTION;
            bool found;
            unsigned int result = ForwardRecord(accountId, BusName::GetStatusMenuInfo, IntArg(selector), *menu, false, &found);
            return found ? result : BUS_NOT_REGISTERED;
        }
        catch (...)
        {
            return BUS_EXCEPTION;
        }
    }
    if (selector != 0 || !menu)
        return 0;
    try
    {
        CZavLock lock(m_accountsLock);
        AdoptStatusInfo();
        menu->m_title = m_statusMenuTitle;
        for (int i = 0; i < m_globalStatuses.GetCount(); ++i)
        {
            CStatusInfo& entry = m_globalStatuses[i];
            if (entry.m_nStatus == 1)
                continue;
            int icon = entry.m_images.GetCount() > 0 ? static_cast<int>(entry.m_images[0]) : -1;
            menu->AddItem(CPopupMenuItem(0, icon, entry.m_sText, 0, StatusMenuCallback,
                                         reinterpret_cast<void*>(static_cast<uintptr_t>(entry.m_nStatus)),
                                         entry.m_nStatus == m_nGlobalStatus));
            if (entry.m_nStatus == 9 || entry.m_nStatus == 14 || entry.m_nStatus == 4)
                menu->AddItem(CPopupMenuItem(1));
        }
        return 0;
    }
    catch (...)
    {
        return BUS_EXCEPTION;
    }
}

// "Init status info" lets the main window fill a title and a status list that belong to the
// event's arguments; the manager takes them over, under the accounts lock, once nobody
// else holds them. So a subscriber never writes into the lists that readers use.
void CProtocolsManager::FireInitStatusInfo(bool synchronous)
{
    CEventArgRecord<CZavString>* title = NewEventArgRecord(CZavString());
    CEventArgRecord<CZavArray<CStatusInfo>>* statuses = NewEventArgRecord(CZavArray<CStatusInfo>(10));
    if (!title || !statuses)
    {
        Discard(title);
        Discard(statuses);
        return;
    }
    CEventArg::AddRef(title, 1);
    CEventArg::AddRef(statuses, 1);
    // Only once the deliveries hold their references may a count of one mean "filled".
    Fire(EvInitStatusInfo, title, statuses, synchronous);
    CZavLock lock(m_accountsLock);
    DropPendingStatusInfo(); // an older filling that never ended is superseded
    m_pPendingTitle = title;
    m_pPendingStatuses = statuses;
    AdoptStatusInfo();
}

void CProtocolsManager::AdoptStatusInfo()
{
    if (!m_pPendingTitle || m_pPendingTitle->GetRefCount() != 1 || m_pPendingStatuses->GetRefCount() != 1)
        return;
    m_statusMenuTitle = m_pPendingTitle->m_record;
    m_globalStatuses = m_pPendingStatuses->m_record;
    DropPendingStatusInfo();
}

void CProtocolsManager::DropPendingStatusInfo()
{
    if (m_pPendingTitle)
        CEventArg::Release(m_pPendingTitle);
    if (m_pPendingStatuses)
        CEventArg::Release(m_pPendingStatuses);
    m_pPendingTitle = nullptr;
    m_pPendingStatuses = nullptr;
}

unsigned int CProtocolsManager::Fire(int event, CEventArg* arg1, CEventArg* arg2, bool synchronous)
{
    return m_pBus->FireEvent(m_events[event], arg1, arg2, synchronous);
}

// ---- the manager's listener ----

unsigned int CProtocolsManager::OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1,
                                        CEventArg* arg2)
{
    if (sender == GUID_ServicesManager)
    {
        if (name == CZavString(BusName::Loaded))
            OnLoaded();
        return 0;
    }
    if (sender == GUID_ProtocolsManager)
    {
        if (name == CZavString(BusName::OwnDeleteAccount))
            return OnOwnDeleteAccount(arg1);
        if (name == CZavString(BusName::OwnStatusChanged))
            OnOwnStatusChanged(arg1, arg2);
        return 0;
    }
    if (sender == GUID_Gui)
    {
        if (name == CZavString(BusName::LanChanged))
            OnLanChanged(arg1);
        return 0;
    }
    return OnAccountReport(sender, name, arg1, arg2);
}

void CProtocolsManager::OnLoaded()
{
    m_nLanChangedSubscription = m_pBus->Subscribe(GUID_Gui, CZavString(BusName::LanChanged), m_nListenerId);
    FireInitStatusInfo(false);
    LoadAccounts();
}

unsigned int CProtocolsManager::OnAccountReport(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1,
                                                CEventArg* arg2)
{
    unsigned int accountId = 0;
    if (!IntValue(arg1, &accountId))
        return 0;
    CZavLock lock(m_accountsLock);
    AccountRecord* record = FindRecord(accountId);
    if (!record || record->protocol != sender)
        return 0;

    if (name == CZavString(BusName::StatusChanged))
    {
        if (!arg2)
            return 0;
        if (static_cast<CEventArgStatusInfo*>(arg2)->m_info.m_nStatus == 1)
        {
            unsigned char bytes[4];
            PackLittleEndian(static_cast<unsigned int>(time(nullptr)), bytes);
            SetProperty(accountId, g_strLogonDate, bytes, 4);
        }
        m_pBus->CallListener(m_nListenerId, GUID_ProtocolsManager, CZavString(BusName::OwnStatusChanged), arg1, arg2, false);
        return 0;
    }
    static const struct
    {
        const wchar_t* name;
        int event;
    } kPassed[] = {{BusName::AccountChanged, EvAccountChanged},
                   {BusName::DetailsReceived, EvDetailsReceived},
                   {BusName::ContactDetailsReceived, EvContactDetailsReceived},
                   {BusName::Warning, EvWarning},
                   {BusName::SearchResult, EvSearchResult},
                   {BusName::AddStatusButton, EvAddStatusButton},
                   {BusName::StatusButtonChanged, EvStatusButtonChanged},
                   {BusName::RemoveStatusButton, EvRemoveStatusButton}};
    for (unsigned int i = 0; i < sizeof(kPassed) / sizeof(kPassed[0]); ++i)
    {
        if (name == CZavString(kPassed[i].name))
        {
            Fire(kPassed[i].event, arg1, arg2, false);
            break;
        }
    }
    return 0;
}

void CProtocolsManager::OnOwnStatusChanged(CEventArg* arg1, CEventArg* arg2)
{
    if (!arg1 || !arg2)
        return;
    unsigned int s = static_cast<CEventArgStatusInfo*>(arg2)->m_info.m_nStatus;
    unsigned int g = m_nGlobalStatus;
    bool set = false;
    if ((s > 0 && g == 0) || (s > 1 && g == 1))
    {
        g = s;
        set = true;
    }
    else if (s == 0 && g > 0)
    {
        CZavArray<unsigned int> ids(10);
        CollectAccountIds(ids);
        unsigned int m = 0;
        for (int i = 0; i < ids.GetCount(); ++i)
        {
            unsigned int status = 0;
            GetStatus(ids[i], &status);
            if (status > m)
                m = status;
        }
        if ((g > 1 && m <= 1) || (g == 1 && m == 0))
        {
            g = m;
            set = true;
        }
    }
    else
    {
        CZavArray<unsigned int> ids(10);
        CollectAccountIds(ids);
        unsigned int common = 0;
        bool agree = true;
        for (int i = 0; i < ids.GetCount(); ++i)
        {
            unsigned int status = 0;
            GetStatus(ids[i], &status);
            if (status < 2)
                continue;
            if (common == 0)
                common = status;
            else if (status != common)
                agree = false;
        }
        if (common != 0 && agree)
        {
            g = common;
            set = true;
        }
    }
    if (set)
    {
        m_nGlobalStatus = g;
        CStatusInfo info;
        GetStatusInfo(0, g, &info);
        Fire(EvStatusChanged, IntArg(0), NewEventArgStatusInfo(info), false);
    }
    Fire(EvStatusChanged, arg1, arg2, false);
}

void CProtocolsManager::OnLanChanged(CEventArg* arg1)
{
    {
        CZavLock lock(m_accountsLock);
        m_globalStatuses.RemoveAll();
    }
    FireInitStatusInfo(true);
    CStatusInfo info;
    GetStatusInfo(0, m_nGlobalStatus, &info);
    Fire(EvStatusChanged, IntArg(0), NewEventArgStatusInfo(info), false);
    CZavLock lock(m_accountsLock);
    for (int i = 0; i < m_accounts.GetCount(); ++i)
        m_pBus->CallListener(m_accounts[i].listenerId, GUID_ProtocolsManager, CZavString(BusName::LangChange), arg1, nullptr,
                             false);
}

} // namespace Services
