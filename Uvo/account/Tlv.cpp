#include "Tlv.h"
#include <string.h>
#include <new>
#include "Packer.h"

CTlv::CTlv() : m_type(0xFFFF), m_length(0), m_pData(nullptr) {}

CTlv::CTlv(uint16_t type, uint8_t value) : m_type(0), m_length(0), m_pData(nullptr)
{
    Set(type, 1, &value);
}

CTlv::CTlv(uint16_t type, uint16_t value) : m_type(0), m_length(0), m_pData(nullptr)
{
    uint8_t b[2];
    CPacker::Pack16(b, value);
    Set(type, 2, b);
}

CTlv::CTlv(uint16_t type, uint32_t value) : m_type(0), m_length(0), m_pData(nullptr)
{
    uint8_t b[4];
    CPacker::Pack32(b, value);
    Set(type, 4, b);
}

CTlv::CTlv(uint16_t type, uint16_t length, const uint8_t* bytes) : m_type(0), m_length(0), m_pData(nullptr)
{
    Set(type, length, bytes);
}

CTlv::CTlv(const CTlv& other) : m_type(0), m_length(0), m_pData(nullptr)
{
    Set(other.m_type, other.m_length, other.m_pData);
}

CTlv& CTlv::operator=(const CTlv& other)
{
    if (this != &other)
        Set(other.m_type, other.m_length, other.m_pData);
    return *this;
}

CTlv::~CTlv()
{
    delete[] m_pData;
}

void CTlv::Set(uint16_t type, uint16_t length, const uint8_t* bytes)
{
    // The bytes may be this item's own data: copy them before the old block goes.
    uint8_t* data = nullptr;
    if (length != 0 && bytes)
    {
        data = new (std::nothrow) uint8_t[length];
        if (data)
            memcpy(data, bytes, length);
    }
    delete[] m_pData;
    m_pData = data;
    m_type = type;
    m_length = data ? length : 0;
}

uint8_t CTlv::GetU8() const
{
    return m_length >= 1 ? m_pData[0] : 0;
}

uint16_t CTlv::GetU16() const
{
    return m_length >= 2 ? CPacker::Unpack16(m_pData) : 0;
}

uint32_t CTlv::GetU32() const
{
    return m_length >= 4 ? CPacker::Unpack32(m_pData) : 0;
}

uint32_t CTlvChain::GetPackedSize() const
{
    uint32_t size = 0;
    for (int i = 0; i < GetCount(); ++i)
        size += (*this)[i].GetLength() + 4u;
    return size;
}

void CTlvChain::PackTo(uint8_t* out, bool littleEndian) const
{
    for (int i = 0; i < GetCount(); ++i)
    {
        const CTlv& t = (*this)[i];
        if (littleEndian)
        {
            CPacker::Pack16LE(out, t.GetType());
            CPacker::Pack16LE(out + 2, t.GetLength());
        }
        else
        {
            CPacker::Pack16(out, t.GetType());
            CPacker::Pack16(out + 2, t.GetLength());
        }
        if (t.GetLength())
            memcpy(out + 4, t.GetData(), t.GetLength());
        out += 4 + t.GetLength();
    }
}

uint8_t* CTlvChain::Pack(bool littleEndian) const
{
    uint8_t* block = new (std::nothrow) uint8_t[GetPackedSize()];
    if (block)
        PackTo(block, littleEndian);
    return block;
}

CTlv* CTlvChain::Find(uint16_t type)
{
    for (int i = 0; i < GetCount(); ++i)
        if ((*this)[i].GetType() == type)
            return &(*this)[i];
    return nullptr;
}

const CTlv* CTlvChain::Find(uint16_t type) const
{
    return const_cast<CTlvChain*>(this)->Find(type);
}

uint32_t CTlvChain::Parse(const uint8_t* data, int size)
{
    int offset = 0;
    while (data && size - offset >= 4)
    {
        uint16_t type = CPacker::Unpack16(data + offset);
        uint16_t length = CPacker::Unpack16(data + offset + 2);
        int next = offset + 4 + length;
        if (next <= size)
            Add(CTlv(type, length, data + offset + 4));
        offset = next;
    }
    return GetPackedSize();
}
