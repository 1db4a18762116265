#include "CloseChannel.h"
#include "AuthPackets.h"
#include "UvoTexts.h"

uint32_t CServerClosePacket::Unpack(const uint8_t* data, int size)
{
    if (!CFlapPacket::Unpack(data, size) || m_channel != 4)
        return 0;
    CTlvChain chain;
    uint32_t taken = chain.Parse(data + 6, size - 6);
    m_chain = chain;
    return 6 + taken;
}

uint16_t CServerClosePacket::GetErrorCode() const
{
    const CTlv* t = m_chain.Find(8);
    return t ? t->GetU16() : 0;
}

CZavString CServerClosePacket::GetErrorText() const
{
    return CLoginReplyPacket::ErrorText(GetErrorCode());
}

uint16_t CServerClosePacket::GetDisconnectReason() const
{
    const CTlv* t = m_chain.Find(9);
    return t ? t->GetU16() : 0;
}

CZavString CServerClosePacket::GetDisconnectText() const
{
    return GetUvoText(GetDisconnectReason() == 1 ? 155 : 156);
}
