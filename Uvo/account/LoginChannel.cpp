#include "LoginChannel.h"
#include "AuthPackets.h"

uint32_t CServerHelloPacket::Unpack(const uint8_t* data, int size)
{
    if (!CFlapPacket::Unpack(data, size) || m_payloadLength != 4)
        return 0;
    CWireReader in(data, size, 6);
    if (in.U32() != 1 || !in.Ok())
        return 0;
    return 10;
}

CBosLoginPacket::CBosLoginPacket(uint16_t sequence, const CLoginReplyPacket& reply)
    : CFlapPacket(1, sequence, 0), m_cookie(reply.m_cookie)
{
}

bool CBosLoginPacket::WriteFrame(CWireWriter& out)
{
    // A cookie longer than the frame can carry would be sent cut: refuse it.
    if (m_cookie.size() > static_cast<size_t>(Wire::kMaxPayload - 8))
        return false;
    WriteFlapHeader(out);
    out.U32(1);
    out.U16(6);
    out.U16(static_cast<uint16_t>(m_cookie.size()));
    out.Bytes(m_cookie.data(), static_cast<int>(m_cookie.size()));
    return FinishFrame(out);
}
