// A protocols manager that keeps one account's settings in maps, for an account object
// that lives in a test program.
#pragma once
#include <map>
#include <string>
#include "ProtocolsManager.h"
#include "ZavSync.h"

namespace XmppTest
{
// A protocols manager that keeps the account's settings in maps.
class CSettingsPm : public Services::CProtocolsManager
{
public:
    explicit CSettingsPm(Services::CServicesManager* bus) : Services::CProtocolsManager(bus) {}
    // The account id is ignored throughout this class, so one object can stand for one account
    // only. A missing key returns false and leaves out untouched.
    bool GetAccountString(unsigned int, const CZavString& key, CZavString& out) override
    {
        CZavLock lock(m_lock);
        auto it = m_strings.find(Key(key));
        if (it == m_strings.end())
            return false;
        out = CZavString(it->second.c_str());
        return true;
    }
    bool GetAccountDWord(unsigned int, const CZavString& key, unsigned int* out) override
    {
        CZavLock lock(m_lock);
        auto it = m_numbers.find(Key(key));
        // A number is found only at the width it was stored with: 5222 set through SetAccountWord
        // is kept as (5222, 2), so GetAccountWord returns it and this method returns false.
        if (it == m_numbers.end() || it->second.second != 4)
            return false;
        *out = it->second.first;
        return true;
    }
    bool GetAccountByte(unsigned int, const CZavString& key, unsigned char* out) override
    {
        CZavLock lock(m_lock);
        auto it = m_numbers.find(Key(key));
        if (it == m_numbers.end() || it->second.second != 1)
            return false;
        *out = static_cast<unsigned char>(it->second.first);
        return true;
    }
    bool SetAccountString(unsigned int, const CZavString& key, const CZavString* value) override
    {
        CZavLock lock(m_lock);
        // A string without data is stored as empty text, because std::wstring must not be built
        // from a null pointer. The value pointer itself must not be null.
        m_strings[Key(key)] = std::wstring(reinterpret_cast<const wchar_t*>(value->Data() ? value->Data()
                                                                                      : reinterpret_cast<const unsigned short*>(L"")),
                                           static_cast<size_t>(value->GetLength()));
        return true;
    }
    bool GetAccountWord(unsigned int, const CZavString& key, unsigned short* out) override
    {
        CZavLock lock(m_lock);
        auto it = m_numbers.find(Key(key));
        if (it == m_numbers.end() || it->second.second != 2)
            return false;
        *out = static_cast<unsigned short>(it->second.first);
        return true;
    }
    bool SetAccountWord(unsigned int, const CZavString& key, const unsigned short* value) override
    {
        CZavLock lock(m_lock);
        // Replaces both value and width, so the last setter decides which getter finds the key.
        // Strings live in their own map and are not affected.
        m_numbers[Key(key)] = std::make_pair(static_cast<unsigned int>(*value), 2);
        return true;
    }
    bool SetAccountDWord(unsigned int, const CZavString& key, const unsigned int* value) override
    {
        CZavLock lock(m_lock);
        m_numbers[Key(key)] = std::make_pair(*value, 4);
        return true;
    }
    bool SetAccountByte(unsigned int, const CZavString& key, const unsigned char* value) override
    {
        CZavLock lock(m_lock);
        m_numbers[Key(key)] = std::make_pair(static_cast<unsigned int>(*value), 1);
        return true;
    }
    // Lets the test write a string directly, under the same lock as the account's reads, as it may
    // do while the account is running.
    void Set(const std::wstring& key, const std::wstring& value)
    {
        CZavLock lock(m_lock);
        m_strings[key] = value;
    }
    std::wstring String(const std::wstring& key)
    {
        CZavLock lock(m_lock);
        // Looks before indexing, since operator[] would insert an empty string and
        // GetAccountString would then report the key as present. The "(none)" text tells a missing
        // key from an empty value.
        return m_strings.count(key) ? m_strings[key] : L"(none)";
    }
    int Number(const std::wstring& key)
    {
        CZavLock lock(m_lock);
        // Ignores the stored width. A missing key gives -1, and so does a stored 0xFFFFFFFF after
        // the cast to int.
        return m_numbers.count(key) ? static_cast<int>(m_numbers[key].first) : -1;
    }

private:
    static std::wstring Key(const CZavString& k)
    {
        return std::wstring(reinterpret_cast<const wchar_t*>(k.Data()), static_cast<size_t>(k.GetLength()));
    }
    CZavCriticalSection m_lock;
    std::map<std::wstring, std::wstring> m_strings;
    // Each entry is the value and its width in bytes: 1, 2 or 4.
    std::map<std::wstring, std::pair<unsigned int, int>> m_numbers;
};

}
