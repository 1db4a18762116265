#include "ServicePackets.h"

namespace
{
const uint16_t kFamilyService = 0x01;
}

CFamilyVersionsPacket::CFamilyVersionsPacket(uint16_t sequence, uint32_t requestId)
    : CSnacPacket(sequence, 10, kFamilyService, 0x17, 0, requestId)
{
}

bool CFamilyVersionsPacket::AddFamily(const CFamilyVersion& pair)
{
    if (10 + 4 * (m_pairs.GetCount() + 1) > Wire::kMaxPayload)
        return false;
    return m_pairs.Add(pair) >= 0;
}

bool CFamilyVersionsPacket::WriteFrame(CWireWriter& out)
{
    WriteSnacHeader(out);
    for (int i = 0; i < m_pairs.GetCount(); ++i)
    {
        out.U16(m_pairs[i].family);
        out.U16(m_pairs[i].version);
    }
    return FinishFrame(out);
}

CClientReadyPacket::CClientReadyPacket(uint16_t sequence, uint32_t requestId)
    : CSnacPacket(sequence, 98, kFamilyService, 0x02, 0, requestId)
{
}

bool CClientReadyPacket::WriteFrame(CWireWriter& out)
{
    static const uint16_t kFamilies[11][2] = {{0x22, 1}, {0x01, 4}, {0x13, 4}, {0x02, 1}, {0x03, 1}, {0x15, 1},
                                              {0x04, 1}, {0x06, 1}, {0x09, 1}, {0x0A, 1}, {0x0B, 1}};
    WriteSnacHeader(out);
    for (const auto& f : kFamilies)
    {
        out.U16(f[0]);
        out.U16(f[1]);
        out.U16(0x0110);
        out.U16(0x164F);
    }
    return FinishFrame(out);
}

CSetStatusPacket::CSetStatusPacket(uint16_t sequence, uint32_t requestId, uint16_t statusFlags, uint16_t status,
                                   bool extended)
    : CSnacPacket(sequence, extended ? 71 : 59, kFamilyService, 0x1E, 0, requestId), m_statusFlags(statusFlags),
      m_status(status), m_extended(extended)
{
}

bool CSetStatusPacket::WriteFrame(CWireWriter& out)
{
    WriteSnacHeader(out);
    out.U16(0x0006);
    out.U16(4);
    out.U16(m_statusFlags);
    out.U16(m_status);
    if (m_extended)
    {
        out.U16(0x0008);
        out.U16(2);
        out.U16(0);
    }
    out.U16(0x000C);
    out.U16(37);
    out.U32(0);
    out.U32(0);
    out.U8(4);
    out.U16(11);
    out.U32(kDirectCookie);
    out.U32(m_extended ? 13195 : 4096);
    out.U32(1);
    out.Zeros(12);
    out.U16(0);
    if (m_extended)
    {
        out.U16(0x001F);
        out.U16(2);
        out.U16(0);
    }
    return FinishFrame(out);
}

CServerFamiliesPacket::CServerFamiliesPacket() : CSnacPacket(0, 0, 0, 0, 0, 0) {}

uint32_t CServerFamiliesPacket::Unpack(const uint8_t* data, int size)
{
    uint32_t h = CSnacPacket::Unpack(data, size);
    if (!h || m_family != kFamilyService || m_subtype != 0x03)
        return 0;
    CWireReader in(data, size, h);
    m_families.RemoveAll(); // a reused packet lists this frame's families only
    while (in.Remaining() >= 2)
        m_families.Add(in.U16());
    return static_cast<uint32_t>(in.Pos());
}

CFamilyVersionsReplyPacket::CFamilyVersionsReplyPacket() : CSnacPacket(0, 0, 0, 0, 0, 0) {}

uint32_t CFamilyVersionsReplyPacket::Unpack(const uint8_t* data, int size)
{
    uint32_t h = CSnacPacket::Unpack(data, size);
    if (!h || m_family != kFamilyService || m_subtype != 0x18)
        return 0;
    CWireReader in(data, size, h);
    m_pairs.RemoveAll();
    while (in.Remaining() >= 4)
    {
        CFamilyVersion pair;
        pair.family = in.U16();
        pair.version = in.U16();
        m_pairs.Add(pair);
    }
    return static_cast<uint32_t>(in.Pos());
}

COwnInfoPacket::COwnInfoPacket() : CSnacPacket(0, 0, 0, 0, 0, 0) {}

uint32_t COwnInfoPacket::Unpack(const uint8_t* data, int size)
{
    uint32_t h = CSnacPacket::Unpack(data, size);
    if (!h || m_family != kFamilyService || m_subtype != 0x0F)
        return 0;
    CWireReader in(data, size, h);
    uint8_t n = in.U8();
    const uint8_t* name = in.Bytes(n);
    in.Skip(4); // warning level, TLV count
    if (!in.Ok())
        return 0;
    // The payload length from the header may claim more than was given: the
    // TLVs end at whichever end comes first.
    int end = 6 + m_payloadLength;
    if (end > size)
        end = size;
    int start = in.Pos();
    CTlvChain chain;
    if (end > start)
        chain.Parse(data + start, end - start);
    m_screenName = Wire::Decode(name, n, Wire::kCodePageUtf8);
    m_chain = chain;
    return static_cast<uint32_t>(start);
}
