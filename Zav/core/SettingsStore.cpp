// The settings store service and the settings file "settings.zav".
#include <windows.h>
#include "SettingsStore.h"
#include "ServicesManager.h"
#include "ZavFile.h"
#include <new>
#include <string.h>

namespace Services
{

namespace
{
const wchar_t kFileName[] = L"settings.zav";
const wchar_t kTempSuffix[] = L".tmp";
}

int CSettingsStore::OwnerEntry::Compare(const OwnerEntry& a, const OwnerEntry& b)
{
    if (a.owner < b.owner)
        return -1;
    return b.owner < a.owner ? 1 : 0;
}

CSettingsStore::CSettingsStore(CServicesManager* bus) : m_nServiceId(0), m_pBus(nullptr)
{
    m_sFilePath = GetAppDir() + CZavString(kFileName);
    Init(bus);
}

CSettingsStore::CSettingsStore(CServicesManager* bus, const CZavString& filePath)
    : m_nServiceId(0), m_pBus(nullptr), m_sFilePath(filePath)
{
    Init(bus);
}

void CSettingsStore::Init(CServicesManager* bus)
{
    m_pBus = bus;
    if (m_pBus)
        m_nServiceId = m_pBus->RegisterService(GUID_SettingsStore, this);
    Load();
}

CSettingsStore::~CSettingsStore()
{
    if (!Save())
        ZAV_ERROR();
    if (m_pBus && m_nServiceId)
        m_pBus->UnregisterService(m_nServiceId);
    ClearOwners();
}

void CSettingsStore::ClearOwners()
{
    OwnerMap::Iterator it(m_owners);
    for (OwnerEntry* e = it.First(0); e; e = it.Next(1))
        delete e->props;
    m_owners.Clear();
}

CPropertyMap* CSettingsStore::FindOwner(const CZavString& owner, bool create)
{
    OwnerEntry key = {owner, nullptr};
    OwnerEntry* e = m_owners.Find(key);
    if (e)
        return e->props;
    if (!create)
        return nullptr;
    key.props = new (std::nothrow) CPropertyMap;
    if (!key.props)
        return nullptr;
    unsigned int before = m_owners.GetCount();
    if (!m_owners.Insert(key) || m_owners.GetCount() == before)
    {
        delete key.props;
        return nullptr;
    }
    return key.props;
}

CProperty* CSettingsStore::Lookup(const ZAV_GUID& owner, const CZavString& key, bool create)
{
    // A key that could never be written creates nothing, not even its owner.
    if (create && !CProperty::IsNameStorable(key))
    {
        ZAV_ERROR();
        return nullptr;
    }
    CPropertyMap* props = FindOwner(owner.GetString(), create);
    if (!props)
        return nullptr;
    CProperty* found = props->Find(key);
    if (found || !create)
        return found;
    // Insert refuses a name that would not fit the file's one-byte length.
    if (!props->Insert(CProperty(key)))
        return nullptr;
    return props->Find(key);
}

// ---- Getters ----

template <typename Fn>
bool CSettingsStore::ReadProperty(const ZAV_GUID& owner, const CZavString& key, Fn read)
{
    try
    {
        CZavLock lock(m_lock);
        CProperty* p = Lookup(owner, key, false);
        return p && read(*p);
    }
    catch (...)
    {
        return false;
    }
}

bool CSettingsStore::GetSize(const ZAV_GUID& owner, const CZavString& key, unsigned int* size)
{
    return ReadProperty(owner, key, [size](CProperty& p) {
        if (size)
            *size = p.GetSize();
        return true;
    });
}

bool CSettingsStore::GetBlob(const ZAV_GUID& owner, const CZavString& key, void* buffer, unsigned int* size)
{
    return ReadProperty(owner, key, [buffer, size](CProperty& p) {
        if (!size || *size < p.GetSize())
            return false;
        if (p.GetSize())
        {
            if (!buffer)
                return false;
            memcpy(buffer, p.GetData(), p.GetSize());
        }
        *size = p.GetSize();
        return true;
    });
}

bool CSettingsStore::GetString(const ZAV_GUID& owner, const CZavString& key, CZavString& value)
{
    return ReadProperty(owner, key, [&value](CProperty& p) {
        value = p.GetString();
        return true;
    });
}

bool CSettingsStore::GetDWord(const ZAV_GUID& owner, const CZavString& key, unsigned int* value)
{
    return ReadProperty(owner, key, [value](CProperty& p) {
        if (value)
            *value = p.GetDWord();
        return true;
    });
}

bool CSettingsStore::GetWord(const ZAV_GUID& owner, const CZavString& key, unsigned short* value)
{
    return ReadProperty(owner, key, [value](CProperty& p) {
        if (value)
            *value = p.GetWord();
        return true;
    });
}

bool CSettingsStore::GetByte(const ZAV_GUID& owner, const CZavString& key, unsigned char* value)
{
    return ReadProperty(owner, key, [value](CProperty& p) {
        if (value)
            *value = p.GetByte();
        return true;
    });
}

// ---- Setters ----

template <typename Fn>
void CSettingsStore::WriteProperty(const ZAV_GUID& owner, const CZavString& key, Fn write)
{
    try
    {
        CZavLock lock(m_lock);
        CProperty* p = Lookup(owner, key, true);
        if (p)
            write(*p);
    }
    catch (...)
    {
    }
}

void CSettingsStore::SetBlob(const ZAV_GUID& owner, const CZavString& key, const void* data, const unsigned int* size)
{
    WriteProperty(owner, key, [data, size](CProperty& p) { p.SetBlob(data, size ? *size : 0); });
}

void CSettingsStore::SetString(const ZAV_GUID& owner, const CZavString& key, const CZavString* value)
{
    WriteProperty(owner, key, [value](CProperty& p) { p.SetString(value ? *value : CZavString()); });
}

// A null value still creates the key, as the blob and string setters do.
void CSettingsStore::SetDWord(const ZAV_GUID& owner, const CZavString& key, const unsigned int* value)
{
    WriteProperty(owner, key, [value](CProperty& p) {
        if (value)
            p.SetDWord(*value);
    });
}

void CSettingsStore::SetWord(const ZAV_GUID& owner, const CZavString& key, const unsigned short* value)
{
    WriteProperty(owner, key, [value](CProperty& p) {
        if (value)
            p.SetWord(*value);
    });
}

void CSettingsStore::SetByte(const ZAV_GUID& owner, const CZavString& key, const unsigned char* value)
{
    WriteProperty(owner, key, [value](CProperty& p) {
        if (value)
            p.SetByte(*value);
    });
}

// ---- The file ----

void CSettingsStore::Load()
{
    CZavFile file(m_sFilePath, CZavFile::ModeRead);
    if (!file.Open())
        return;
    unsigned int left = file.Size();
    for (;;)
    {
        unsigned char length = 0;
        if (left < CProperty::HEADER_BYTES || file.Read(&length, 1) != 1)
            break;
        left -= 1;
        char ownerBytes[256];
        if (left < length + 4u || file.Read(ownerBytes, length) != length)
            break;
        left -= length;
        unsigned char sizeBytes[4];
        if (file.Read(sizeBytes, 4) != 4)
            break;
        left -= 4;
        unsigned int size = sizeBytes[0] | (sizeBytes[1] << 8) | (sizeBytes[2] << 16) |
                            (static_cast<unsigned int>(sizeBytes[3]) << 24);
        // A size beyond the end of the file is a truncated record: never allocate for it.
        if (size > left)
            break;
        unsigned char* data = nullptr;
        if (size)
        {
            data = new (std::nothrow) unsigned char[size];
            if (!data)
                break;
            if (file.Read(data, size) != size)
            {
                delete[] data;
                break;
            }
            left -= size;
        }
        // Byte for byte, so an owner text that is not valid UTF-8 is written back as it was.
        CZavString owner = CProperty::NameFromBytes(ownerBytes, length);
        CPropertyMap* props = FindOwner(owner, true);
        // All or nothing per owner: a record that does not parse empties the owner.
        if (props && size)
            props->Parse(data, size);
        delete[] data;
    }
    file.Close();
}

bool CSettingsStore::Save()
{
    try
    {
        CZavLock lock(m_lock);
        if (m_owners.GetCount() == 0)
            return true;
        CZavString tempPath = m_sFilePath + CZavString(kTempSuffix);
        bool ok = true;
        {
            CZavFile file(tempPath, CZavFile::ModeWrite);
            if (!file.Replace())
                return false;
            // One owner that cannot be written never keeps the others from the file.
            OwnerMap::Iterator it(m_owners);
            for (OwnerEntry* e = it.First(0); e && ok; e = it.Next(1))
            {
                unsigned int size = e->props->GetSerializedSize();
                unsigned char* body = size ? new (std::nothrow) unsigned char[size] : nullptr;
                if (size && (!body || e->props->Serialize(body, size) != size))
                {
                    delete[] body;
                    ZAV_ERROR();
                    continue;
                }
                CProperty record(e->owner, body, size);
                delete[] body;
                unsigned int total = record.GetSerializedSize();
                unsigned char* bytes = new (std::nothrow) unsigned char[total];
                if (bytes && record.GetSize() == size && record.Serialize(bytes, total) == total)
                    ok = file.Write(bytes, total);
                else
                    ZAV_ERROR();
                delete[] bytes;
            }
            ok = ok && file.Flush();
            file.Close();
        }
        CZavString target(m_sFilePath);
        if (ok)
            ok = MoveFileExW(tempPath.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        if (!ok)
            DeleteFileW(tempPath.c_str());
        return ok;
    }
    catch (...)
    {
        return false;
    }
}

} // namespace Services
