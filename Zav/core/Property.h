// CProperty, CPropertyList and CPropertyMap: the named property records that make up the
// settings file, "Accounts data", "CL data" and every structured blob kept in the store.
#pragma once
#include "ZavString.h"
#include "ZavArray.h"
#include "TreeMap.h"

// A name (at most CProperty::MAX_NAME_BYTES in UTF-8) and an owned, deep-copied data block.
// Serialised as: name length (1 byte), UTF-8 name, data size (u32 little-endian), data.
class CProperty
{
public:
    enum { MAX_NAME_BYTES = 255, HEADER_BYTES = 5 };

    CProperty();
    explicit CProperty(const CZavString& name);
    // Copies the bytes; a null pointer or a size of 0 gives an empty record.
    CProperty(const CZavString& name, const void* data, unsigned int size);
    CProperty(const CProperty& other);
    CProperty& operator=(const CProperty& other);
    ~CProperty();

    const CZavString& GetName() const { return m_sName; }
    unsigned int GetSize() const { return m_nSize; }
    const unsigned char* GetData() const { return m_pData; }
    // False when the UTF-8 name does not fit its one-byte length field.
    bool IsNameValid() const;
    static bool IsNameStorable(const CZavString& name);
    // A name as read from a file or blob, byte for byte: zero bytes stay, and bytes that are
    // not valid UTF-8 are kept as the units U+DC80..U+DCFF and written back as those bytes.
    static CZavString NameFromBytes(const void* bytes, unsigned int length);

    // Reads one serialised record; the bytes consumed, or 0 (this record unchanged).
    unsigned int Parse(const unsigned char* bytes, unsigned int available);
    // The length written, or 0 when the buffer is null or too small, or the name too long.
    unsigned int Serialize(unsigned char* buffer, unsigned int capacity) const;
    // N + S + 5 (the name counted in UTF-8 bytes).
    unsigned int GetSerializedSize() const;

    // Typed readers: the first 1, 2 or 4 bytes little-endian, 0 when fewer are stored.
    unsigned char GetByte() const;
    unsigned short GetWord() const;
    unsigned int GetDWord() const;
    // All stored bytes decoded as UTF-8.
    CZavString GetString() const;

    // Writers; false when out of memory (the old value then stays).
    bool SetByte(unsigned char value);
    bool SetWord(unsigned short value);
    bool SetDWord(unsigned int value);
    // The UTF-8 text up to its first NUL, no terminator; an empty text stores 0 bytes.
    bool SetString(const CZavString& value);
    bool SetBlob(const void* data, unsigned int size);

private:
    CZavString m_sName;
    unsigned int m_nSize;
    unsigned char* m_pData; // null when m_nSize is 0
};

// An ordered list of records; names need not be unique (Find returns the first).
// Serialised as the records back to back, with no count, header or terminator.
class CPropertyList : public CZavArray<CProperty>
{
public:
    CPropertyList() : CZavArray<CProperty>(10) {}
    virtual ~CPropertyList() {}

    // Appends a copy; its index, or -1 (out of memory, or a name too long to store).
    int Add(const CProperty& property);
    bool Append(const CProperty& property) { return Add(property) >= 0; }
    CProperty* Find(const CZavString& name);
    const CProperty* Find(const CZavString& name) const;
    // Replaces the data of the first record of that name, or appends a new record; false
    // (nothing stored) for a name too long to store, or when out of memory.
    bool Set(const CZavString& name, const void* data, unsigned int size);
    unsigned int GetSerializedSize() const;
    // The bytes written, or 0 when the capacity is smaller than GetSerializedSize.
    unsigned int Serialize(unsigned char* buffer, unsigned int capacity) const;
    // Appends the records read; the bytes consumed. Empty input: 0, list unchanged.
    // A record that fails to parse empties the list and gives 0.
    unsigned int Parse(const unsigned char* bytes, unsigned int size);
};

// One owner's properties keyed by name in CZavString order; names are unique.
class CPropertyMap
{
public:
    CPropertyMap() {}
    // True when stored or when the name is present already (the present record stays);
    // false when out of memory or the name is too long.
    bool Insert(const CProperty& property);
    CProperty* Find(const CZavString& name);
    void Clear() { m_map.Clear(); }
    unsigned int GetCount() const { return m_map.GetCount(); }
    unsigned int GetSerializedSize() const;
    // In ascending name order; the bytes written, or 0 when the capacity is too small.
    unsigned int Serialize(unsigned char* buffer, unsigned int capacity) const;
    // All or nothing: reads records until the input is consumed (a name already present
    // keeps its first value); on a record that cannot be parsed the map is emptied and
    // false returned.
    bool Parse(const unsigned char* bytes, unsigned int size);

    struct ByName
    {
        static int Compare(const CProperty& a, const CProperty& b);
    };
    typedef CTreeMap<CProperty, ByName> Map;
    const Map& GetMap() const { return m_map; }

private:
    CPropertyMap(const CPropertyMap&) = delete;
    CPropertyMap& operator=(const CPropertyMap&) = delete;
    Map m_map;
};

// ---- Helpers of the typed property getters and setters ----

// A fixed-size value, little-endian, read only from a property of exactly its size.
template <class T>
bool ReadExactValue(const CProperty* property, T* out)
{
    if (!property || property->GetSize() != sizeof(T))
        return false;
    const unsigned char* p = property->GetData();
    unsigned int v = 0;
    for (unsigned int i = 0; i < sizeof(T); ++i)
        v |= static_cast<unsigned int>(p[i]) << (8 * i);
    *out = static_cast<T>(v);
    return true;
}

// value as sizeof(T) little-endian bytes.
template <class T>
void PackLittleEndian(T value, unsigned char* out)
{
    for (unsigned int i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<unsigned char>(static_cast<unsigned int>(value) >> (8 * i));
}

// Copies the data into buffer; false (nothing copied) when it is larger than capacity.
bool CopyPropertyData(const CProperty& property, void* buffer, unsigned int capacity);
