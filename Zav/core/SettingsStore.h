// Services::CSettingsStore: every persistent setting, by owner GUID and key, kept in memory
// and written to "settings.zav" at shut-down. Registered on the bus under GUID_SettingsStore.
#pragma once
#include "ZavString.h"
#include "ZavGuid.h"
#include "ZavSync.h"
#include "TreeMap.h"
#include "Property.h"

namespace Services
{

class CServicesManager;

// Components call the eleven virtuals through the pointer GetService returns; the slot
// order is fixed and there is no virtual destructor. Getters never create anything;
// setters create the owner and the key. A key longer than 255 UTF-8 bytes is never stored.
class CSettingsStore
{
public:
    // Registers on the bus (when given) and loads the file: GetAppDir() + "settings.zav"
    // unless another path is given. A missing or damaged file leaves what could be read.
    explicit CSettingsStore(CServicesManager* bus);
    CSettingsStore(CServicesManager* bus, const CZavString& filePath);
    // Saves the file (a failure goes to the debugger line only), then unregisters.
    ~CSettingsStore();

    // 1: true with *size set when the setting exists.
    virtual bool GetSize(const ZAV_GUID& owner, const CZavString& key, unsigned int* size);
    // 2: false when missing or *size (capacity) is smaller than the stored size (nothing
    // copied, *size unchanged); else copies, sets *size and returns true.
    virtual bool GetBlob(const ZAV_GUID& owner, const CZavString& key, void* buffer, unsigned int* size);
    // 3: the stored bytes as UTF-8; false (value unchanged) when missing.
    virtual bool GetString(const ZAV_GUID& owner, const CZavString& key, CZavString& value);
    // 4-6: true when the setting exists, the value 0 when fewer bytes are stored.
    virtual bool GetDWord(const ZAV_GUID& owner, const CZavString& key, unsigned int* value);
    virtual bool GetWord(const ZAV_GUID& owner, const CZavString& key, unsigned short* value);
    virtual bool GetByte(const ZAV_GUID& owner, const CZavString& key, unsigned char* value);
    // 7-11
    virtual void SetBlob(const ZAV_GUID& owner, const CZavString& key, const void* data, const unsigned int* size);
    virtual void SetString(const ZAV_GUID& owner, const CZavString& key, const CZavString* value);
    virtual void SetDWord(const ZAV_GUID& owner, const CZavString& key, const unsigned int* value);
    virtual void SetWord(const ZAV_GUID& owner, const CZavString& key, const unsigned short* value);
    virtual void SetByte(const ZAV_GUID& owner, const CZavString& key, const unsigned char* value);

    // Writes the file now: a temporary file beside it, flushed, then moved over it.
    // False when anything failed; the previous file is then left as it was. A store
    // without owners writes nothing and returns true. The destructor calls it too.
    bool Save();
    const CZavString& GetFilePath() const { return m_sFilePath; }

private:
    CSettingsStore(const CSettingsStore&) = delete;
    CSettingsStore& operator=(const CSettingsStore&) = delete;

    struct OwnerEntry
    {
        CZavString owner;      // ZAV_GUID::GetString of the owner
        CPropertyMap* props;   // owned
        static int Compare(const OwnerEntry& a, const OwnerEntry& b);
    };
    typedef CTreeMap<OwnerEntry, OwnerEntry> OwnerMap;

    void Init(CServicesManager* bus);
    void Load();
    // Under m_lock: the record, created with its owner when create is set; null otherwise.
    CProperty* Lookup(const ZAV_GUID& owner, const CZavString& key, bool create);
    // Under m_lock: read(property) on an existing setting; false when missing or on a throw.
    template <typename Fn> bool ReadProperty(const ZAV_GUID& owner, const CZavString& key, Fn read);
    // Under m_lock: write(property) on the setting, created first; a throw is swallowed.
    template <typename Fn> void WriteProperty(const ZAV_GUID& owner, const CZavString& key, Fn write);
    CPropertyMap* FindOwner(const CZavString& owner, bool create);
    void ClearOwners();

    unsigned int m_nServiceId;
    CZavCriticalSection m_lock; // guards m_owners and every owner's map; no lock is taken under it
    OwnerMap m_owners;
    CServicesManager* m_pBus;
    CZavString m_sFilePath;
};

} // namespace Services
