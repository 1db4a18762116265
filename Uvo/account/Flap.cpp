#include "Flap.h"
#include "Packer.h"

CFlapPacket::CFlapPacket() : m_channel(0), m_sequence(0), m_payloadLength(0) {}

CFlapPacket::CFlapPacket(uint8_t channel, uint16_t sequence, uint16_t payloadLength)
    : m_channel(channel), m_sequence(sequence), m_payloadLength(payloadLength)
{
}

CFlapPacket::~CFlapPacket() {}

uint32_t CFlapPacket::Pack(uint8_t* buffer)
{
    // Counted first, so a refused frame leaves the buffer untouched.
    if (!buffer || GetPackedSize() == 0)
        return 0;
    CWireWriter out(buffer);
    if (!WriteFrame(out))
        return 0;
    return static_cast<uint32_t>(out.Pos());
}

uint32_t CFlapPacket::GetPackedSize()
{
    CWireWriter counter(nullptr);
    if (!WriteFrame(counter))
        return 0;
    return static_cast<uint32_t>(counter.Pos());
}

bool CFlapPacket::WriteFrame(CWireWriter& out)
{
    WriteFlapHeader(out);
    return true;
}

void CFlapPacket::WriteFlapHeader(CWireWriter& out)
{
    out.U8(0x2A);
    out.U8(m_channel);
    out.U16(m_sequence);
    out.U16(m_payloadLength);
}

bool CFlapPacket::FinishFrame(CWireWriter& out)
{
    int payload = out.Pos() - 6;
    if (payload < 0 || payload > Wire::kMaxPayload)
        return false;
    m_payloadLength = static_cast<uint16_t>(payload);
    out.PatchU16(4, m_payloadLength);
    return true;
}

uint32_t CFlapPacket::Unpack(const uint8_t* data, int size)
{
    if (!data || size < 6 || data[0] != 0x2A)
        return 0;
    m_channel = data[1];
    m_sequence = CPacker::Unpack16(data + 2);
    m_payloadLength = CPacker::Unpack16(data + 4);
    return 6;
}

CSnacPacket::CSnacPacket(uint16_t sequence, uint16_t payloadLength, uint16_t family, uint16_t subtype,
                         uint16_t flags, uint32_t requestId)
    : CFlapPacket(2, sequence, payloadLength), m_family(family), m_subtype(subtype), m_flags(flags),
      m_requestId(requestId)
{
}

bool CSnacPacket::WriteFrame(CWireWriter& out)
{
    WriteSnacHeader(out);
    return true;
}

void CSnacPacket::WriteSnacHeader(CWireWriter& out)
{
    WriteFlapHeader(out);
    out.U16(m_family);
    out.U16(m_subtype);
    out.U16(m_flags);
    out.U32(m_requestId);
}

uint32_t CSnacPacket::Unpack(const uint8_t* data, int size)
{
    if (!CFlapPacket::Unpack(data, size))
        return 0;
    CWireReader in(data, size, 6);
    uint16_t family = in.U16();
    uint16_t subtype = in.U16();
    uint16_t flags = in.U16();
    uint32_t requestId = in.U32();
    if (flags & 0x8000)
        in.Skip(in.U16());
    if (!in.Ok())
        return 0;
    m_family = family;
    m_subtype = subtype;
    m_flags = flags;
    m_requestId = requestId;
    return static_cast<uint32_t>(in.Pos());
}
