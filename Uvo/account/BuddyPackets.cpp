#include "BuddyPackets.h"
#include "Packer.h"

CUserStatusPacket::CUserStatusPacket() : CSnacPacket(0, 0, 0, 0, 0, 0), m_warningLevel(0) {}

uint32_t CUserStatusPacket::Unpack(const uint8_t* data, int size)
{
    uint32_t h = CSnacPacket::Unpack(data, size);
    if (!h)
        return 0;
    CWireReader in(data, size, h);
    uint8_t n = in.U8();
    const uint8_t* name = in.Bytes(n);
    uint16_t warning = in.U16();
    uint16_t count = in.U16();
    if (!in.Ok())
        return 0;
    m_chain = CTlvChain();
    int o = in.Pos();
    for (int i = 0; i < count && size - o > 4; ++i)
    {
        uint16_t type = CPacker::Unpack16(data + o);
        uint16_t length = CPacker::Unpack16(data + o + 2);
        int next = o + 4 + length;
        if (next <= size)
            m_chain.Add(CTlv(type, length, data + o + 4));
        o = next;
    }
    m_screenName = Wire::NormalizeScreenName(Wire::Decode(name, n, Wire::kCodePageUtf8));
    m_warningLevel = warning;
    return static_cast<uint32_t>(o > size ? size : o);
}

uint16_t CUserStatusPacket::GetStatus() const
{
    const CTlv* status = m_chain.Find(6);
    if (status)
        return status->GetLength() >= 4 ? CPacker::Unpack16(status->GetData() + 2) : 0;
    const CTlv* userClass = m_chain.Find(1);
    if (userClass && (userClass->GetU16() & 0x0020))
        return 0x0001;
    return 0;
}
