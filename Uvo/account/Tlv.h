// CTlv and CTlvChain: the type-length-value items of the OSCAR wire, of meta data and of history files.
#pragma once
#include <stdint.h>
#include "ZavArray.h"

// One item; owns a heap copy of its data (null when there is none).
class CTlv
{
public:
    CTlv();
    CTlv(uint16_t type, uint8_t value);
    CTlv(uint16_t type, uint16_t value); // stored big-endian
    CTlv(uint16_t type, uint32_t value); // stored big-endian
    CTlv(uint16_t type, uint16_t length, const uint8_t* bytes);
    CTlv(const CTlv& other);
    CTlv& operator=(const CTlv& other);
    virtual ~CTlv();

    // Frees the own data, then takes a copy of the bytes.
    void Set(uint16_t type, uint16_t length, const uint8_t* bytes);

    uint16_t GetType() const { return m_type; }
    uint16_t GetLength() const { return m_length; }
    const uint8_t* GetData() const { return m_pData; }
    // Big-endian value of the first bytes; 0 when the item is shorter.
    uint8_t GetU8() const;
    uint16_t GetU16() const;
    uint32_t GetU32() const;

private:
    uint16_t m_type;
    uint16_t m_length;
    uint8_t* m_pData;
};

// The ordered list of items, each held by value with its own copy of the data.
class CTlvChain : public CZavArray<CTlv>
{
public:
    CTlvChain() : CZavArray<CTlv>(10) {}
    virtual ~CTlvChain() {}

    // Sum of (length + 4) over the items.
    uint32_t GetPackedSize() const;
    // A new block of GetPackedSize() bytes; the caller frees it with delete[].
    uint8_t* Pack(bool littleEndian) const;
    // Writes the packed form to out, which holds GetPackedSize() bytes.
    void PackTo(uint8_t* out, bool littleEndian) const;
    // The first item of that type, or null.
    CTlv* Find(uint16_t type);
    const CTlv* Find(uint16_t type) const;
    // Appends the big-endian items found in the data, dropping a last item that
    // runs past size. Returns GetPackedSize() of the whole chain afterwards, items
    // held before the call included: add it to an offset only on a fresh chain.
    uint32_t Parse(const uint8_t* data, int size);
};
