// Named property records, their lists and maps, and their serialised form.
#include "Property.h"
#include <string.h>
#include <new>

namespace
{

const unsigned int kUtf8 = 65001;

// The name's UTF-8 bytes; the caller frees them through the string.
struct Utf8Name
{
    explicit Utf8Name(const CZavString& name) : m_name(name), m_pBytes(name.GetBuffer(kUtf8)), m_nLength(0)
    {
        if (m_pBytes)
            m_nLength = static_cast<unsigned int>(strlen(m_pBytes));
    }
    ~Utf8Name()
    {
        if (m_pBytes)
            m_name.FreeBuffer(m_pBytes);
    }
    bool IsValid() const { return m_pBytes && m_nLength <= CProperty::MAX_NAME_BYTES; }

    const CZavString& m_name;
    char* m_pBytes;
    unsigned int m_nLength;
};

void PutU32(unsigned char* at, unsigned int value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
    at[2] = static_cast<unsigned char>(value >> 16);
    at[3] = static_cast<unsigned char>(value >> 24);
}

unsigned int GetU32(const unsigned char* at)
{
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<unsigned int>(at[3]) << 24);
}

} // namespace

// ---- CProperty ----

CProperty::CProperty() : m_nSize(0), m_pData(nullptr) {}

CProperty::CProperty(const CZavString& name) : m_sName(name), m_nSize(0), m_pData(nullptr) {}

CProperty::CProperty(const CZavString& name, const void* data, unsigned int size)
    : m_sName(name), m_nSize(0), m_pData(nullptr)
{
    SetBlob(data, size);
}

CProperty::CProperty(const CProperty& other) : m_sName(other.m_sName), m_nSize(0), m_pData(nullptr)
{
    SetBlob(other.m_pData, other.m_nSize);
}

CProperty& CProperty::operator=(const CProperty& other)
{
    if (this != &other)
    {
        m_sName = other.m_sName;
        SetBlob(other.m_pData, other.m_nSize);
    }
    return *this;
}

CProperty::~CProperty()
{
    delete[] m_pData;
}

bool CProperty::IsNameValid() const
{
    return Utf8Name(m_sName).IsValid();
}

unsigned int CProperty::GetSerializedSize() const
{
    return Utf8Name(m_sName).m_nLength + m_nSize + HEADER_BYTES;
}

unsigned int CProperty::Serialize(unsigned char* buffer, unsigned int capacity) const
{
    Utf8Name name(m_sName);
    if (!buffer || !name.IsValid())
        return 0;
    unsigned int total = name.m_nLength + m_nSize + HEADER_BYTES;
    if (capacity < total || total < m_nSize)
        return 0;
    buffer[0] = static_cast<unsigned char>(name.m_nLength);
    memcpy(buffer + 1, name.m_pBytes, name.m_nLength);
    PutU32(buffer + 1 + name.m_nLength, m_nSize);
    if (m_nSize)
        memcpy(buffer + HEADER_BYTES + name.m_nLength, m_pData, m_nSize);
    return total;
}

unsigned int CProperty::Parse(const unsigned char* bytes, unsigned int available)
{
    if (!bytes || available == 0)
        return 0;
    unsigned int n = bytes[0];
    if (available < n + HEADER_BYTES)
        return 0;
    unsigned int size = GetU32(bytes + 1 + n);
    // Bounded by what is left, so a damaged size can neither overflow nor over-read.
    if (size > available - (n + HEADER_BYTES))
        return 0;
    CZavString name;
    if (n)
        name = CZavString(reinterpret_cast<const char*>(bytes + 1), static_cast<int>(n), kUtf8);
    if (!SetBlob(bytes + n + HEADER_BYTES, size))
        return 0;
    m_sName = name;
    return n + size + HEADER_BYTES;
}

unsigned char CProperty::GetByte() const
{
    return m_nSize >= 1 ? m_pData[0] : 0;
}

unsigned short CProperty::GetWord() const
{
    return m_nSize >= 2 ? static_cast<unsigned short>(m_pData[0] | (m_pData[1] << 8)) : 0;
}

unsigned int CProperty::GetDWord() const
{
    return m_nSize >= 4 ? GetU32(m_pData) : 0;
}

CZavString CProperty::GetString() const
{
    if (!m_nSize)
        return CZavString();
    return CZavString(reinterpret_cast<const char*>(m_pData), static_cast<int>(m_nSize), kUtf8);
}

bool CProperty::SetBlob(const void* data, unsigned int size)
{
    if (!data || size == 0)
    {
        delete[] m_pData;
        m_pData = nullptr;
        m_nSize = 0;
        return true;
    }
    if (size == m_nSize && m_pData)
    {
        memmove(m_pData, data, size);
        return true;
    }
    unsigned char* block = new (std::nothrow) unsigned char[size];
    if (!block)
        return false;
    memcpy(block, data, size);
    delete[] m_pData;
    m_pData = block;
    m_nSize = size;
    return true;
}

bool CProperty::SetByte(unsigned char value)
{
    return SetBlob(&value, 1);
}

bool CProperty::SetWord(unsigned short value)
{
    unsigned char bytes[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    return SetBlob(bytes, 2);
}

bool CProperty::SetDWord(unsigned int value)
{
    unsigned char bytes[4];
    PutU32(bytes, value);
    return SetBlob(bytes, 4);
}

bool CProperty::SetString(const CZavString& value)
{
    char* text = value.GetBuffer(kUtf8);
    if (!text)
        return false;
    bool ok = SetBlob(text, static_cast<unsigned int>(strlen(text)));
    value.FreeBuffer(text);
    return ok;
}

// ---- CPropertyList ----

int CPropertyList::Add(const CProperty& property)
{
    if (!property.IsNameValid())
        return -1;
    return CZavArray<CProperty>::Add(property);
}

CProperty* CPropertyList::Find(const CZavString& name)
{
    for (int i = 0; i < GetCount(); ++i)
        if ((*this)[i].GetName() == name)
            return &(*this)[i];
    return nullptr;
}

const CProperty* CPropertyList::Find(const CZavString& name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if ((*this)[i].GetName() == name)
            return &(*this)[i];
    return nullptr;
}

void CPropertyList::Set(const CZavString& name, const void* data, unsigned int size)
{
    CProperty* property = Find(name);
    if (property)
        property->SetBlob(data, size);
    else
        Add(CProperty(name, data, size));
}

bool CopyPropertyData(const CProperty& property, void* buffer, unsigned int capacity)
{
    if (property.GetSize() > capacity)
        return false;
    if (property.GetSize())
        memcpy(buffer, property.GetData(), property.GetSize());
    return true;
}

unsigned int CPropertyList::GetSerializedSize() const
{
    unsigned int total = 0;
    for (int i = 0; i < GetCount(); ++i)
        total += (*this)[i].GetSerializedSize();
    return total;
}

unsigned int CPropertyList::Serialize(unsigned char* buffer, unsigned int capacity) const
{
    if (!buffer || capacity < GetSerializedSize())
        return 0;
    unsigned int used = 0;
    for (int i = 0; i < GetCount(); ++i)
    {
        unsigned int n = (*this)[i].Serialize(buffer + used, capacity - used);
        if (n == 0)
            return 0;
        used += n;
    }
    return used;
}

unsigned int CPropertyList::Parse(const unsigned char* bytes, unsigned int size)
{
    if (!bytes || size == 0)
        return 0;
    unsigned int used = 0;
    while (used < size)
    {
        CProperty property;
        unsigned int n = property.Parse(bytes + used, size - used);
        if (n == 0 || CZavArray<CProperty>::Add(property) < 0)
        {
            RemoveAll();
            return 0;
        }
        used += n;
    }
    return used;
}

// ---- CPropertyMap ----

int CPropertyMap::ByName::Compare(const CProperty& a, const CProperty& b)
{
    if (a.GetName() < b.GetName())
        return -1;
    return b.GetName() < a.GetName() ? 1 : 0;
}

bool CPropertyMap::Insert(const CProperty& property)
{
    if (!property.IsNameValid())
        return false;
    return m_map.Insert(property) != 0;
}

CProperty* CPropertyMap::Find(const CZavString& name)
{
    CProperty key(name);
    return m_map.Find(key);
}

unsigned int CPropertyMap::GetSerializedSize() const
{
    unsigned int total = 0;
    Map::Iterator it(m_map);
    for (CProperty* p = it.First(0); p; p = it.Next(1))
        total += p->GetSerializedSize();
    return total;
}

unsigned int CPropertyMap::Serialize(unsigned char* buffer, unsigned int capacity) const
{
    if (capacity < GetSerializedSize())
        return 0;
    unsigned int used = 0;
    Map::Iterator it(m_map);
    for (CProperty* p = it.First(0); p; p = it.Next(1))
    {
        if (!buffer)
            return 0;
        unsigned int n = p->Serialize(buffer + used, capacity - used);
        if (n == 0)
            return 0;
        used += n;
    }
    return used;
}

bool CPropertyMap::Parse(const unsigned char* bytes, unsigned int size)
{
    unsigned int used = 0;
    while (used < size)
    {
        CProperty property;
        unsigned int n = property.Parse(bytes + used, size - used);
        if (n == 0 || !m_map.Insert(property))
        {
            m_map.Clear();
            return false;
        }
        used += n;
    }
    return true;
}
