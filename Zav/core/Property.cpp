// Named property records, their lists and maps, and their serialised form.
#include "Property.h"
#include <string.h>
#include <new>

namespace
{

const unsigned int kUtf8 = 65001;

// Names are kept byte for byte as read: a byte that is not part of a valid UTF-8 sequence
// becomes the lone unit U+DC00 + byte (U+DC80..U+DCFF) and is written back as that byte,
// and a zero byte stays a zero unit. So a damaged name read from a file round-trips
// exactly instead of turning into U+FFFD characters that no longer fit its length byte.
const unsigned short kEscapeBase = 0xDC00;

bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The UTF-8 bytes of name: the full count is returned, only what fits capacity is written.
unsigned int EncodeName(const CZavString& name, unsigned char* out, unsigned int capacity)
{
    const unsigned short* units = name.Data();
    int length = name.GetLength();
    unsigned int n = 0;
    auto put = [&](unsigned int byte) {
        if (out && n < capacity)
            out[n] = static_cast<unsigned char>(byte);
        ++n;
    };
    for (int i = 0; i < length; ++i)
    {
        unsigned int u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            unsigned int cp = 0x10000 + ((u - 0xD800) << 10) + (units[++i] - 0xDC00);
            put(0xF0 | (cp >> 18));
            put(0x80 | ((cp >> 12) & 0x3F));
            put(0x80 | ((cp >> 6) & 0x3F));
            put(0x80 | (cp & 0x3F));
        }
        else if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF)
            put(u - kEscapeBase);
        else if (u >= 0xD800 && u <= 0xDFFF)
        {
            put(0xEF); // another lone surrogate: the replacement character, as the system writes it
            put(0xBF);
            put(0xBD);
        }
        else if (u < 0x80)
            put(u);
        else if (u < 0x800)
        {
            put(0xC0 | (u >> 6));
            put(0x80 | (u & 0x3F));
        }
        else
        {
            put(0xE0 | (u >> 12));
            put(0x80 | ((u >> 6) & 0x3F));
            put(0x80 | (u & 0x3F));
        }
    }
    return n;
}

unsigned int NameLength(const CZavString& name)
{
    return EncodeName(name, nullptr, 0);
}

} // namespace

CZavString CProperty::NameFromBytes(const void* data, unsigned int length)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (!bytes || length == 0)
        return CZavString();
    unsigned short units[2 * MAX_NAME_BYTES + 2];
    unsigned short* work = length <= MAX_NAME_BYTES ? units : new (std::nothrow) unsigned short[2 * length];
    if (!work)
        return CZavString();
    int n = 0;
    for (unsigned int i = 0; i < length;)
    {
        unsigned char b = bytes[i];
        unsigned int need = 0, cp = 0, min = 0;
        if (b < 0x80)
        {
            work[n++] = b;
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF)
            need = 1, cp = b & 0x1F, min = 0x80;
        else if (b >= 0xE0 && b <= 0xEF)
            need = 2, cp = b & 0x0F, min = 0x800;
        else if (b >= 0xF0 && b <= 0xF4)
            need = 3, cp = b & 0x07, min = 0x10000;
        bool ok = need > 0;
        for (unsigned int k = 1; ok && k <= need; ++k)
        {
            if (i + k >= length || !IsContinuation(bytes[i + k]))
                ok = false;
            else
                cp = (cp << 6) | (bytes[i + k] & 0x3F);
        }
        ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!ok)
        {
            work[n++] = static_cast<unsigned short>(kEscapeBase + b);
            ++i;
            continue;
        }
        if (cp >= 0x10000)
        {
            work[n++] = static_cast<unsigned short>(0xD800 + ((cp - 0x10000) >> 10));
            work[n++] = static_cast<unsigned short>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        else
            work[n++] = static_cast<unsigned short>(cp);
        i += need + 1;
    }
    CZavString name(work, n);
    if (work != units)
        delete[] work;
    return name;
}

namespace
{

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
    return IsNameStorable(m_sName);
}

bool CProperty::IsNameStorable(const CZavString& name)
{
    return NameLength(name) <= MAX_NAME_BYTES;
}

unsigned int CProperty::GetSerializedSize() const
{
    return NameLength(m_sName) + m_nSize + HEADER_BYTES;
}

unsigned int CProperty::Serialize(unsigned char* buffer, unsigned int capacity) const
{
    unsigned int nameLength = NameLength(m_sName);
    if (!buffer || nameLength > MAX_NAME_BYTES)
        return 0;
    unsigned int total = nameLength + m_nSize + HEADER_BYTES;
    if (capacity < total || total < m_nSize)
        return 0;
    buffer[0] = static_cast<unsigned char>(nameLength);
    EncodeName(m_sName, buffer + 1, nameLength);
    PutU32(buffer + 1 + nameLength, m_nSize);
    if (m_nSize)
        memcpy(buffer + HEADER_BYTES + nameLength, m_pData, m_nSize);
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
    CZavString name = NameFromBytes(bytes + 1, n);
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

bool CPropertyList::Set(const CZavString& name, const void* data, unsigned int size)
{
    if (!CProperty::IsNameStorable(name))
        return false;
    CProperty* property = Find(name);
    if (property)
        return property->SetBlob(data, size);
    return Add(CProperty(name, data, size)) >= 0;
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
