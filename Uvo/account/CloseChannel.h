// FLAP channel 4: the server's close frame with its error or disconnect reason.
#pragma once
#include "Flap.h"
#include "Tlv.h"

class CServerClosePacket : public CFlapPacket
{
public:
    uint32_t Unpack(const uint8_t* data, int size) override;

    // TLV 8, 0 when absent.
    uint16_t GetErrorCode() const;
    CZavString GetErrorText() const;
    // TLV 9, 0 when absent.
    uint16_t GetDisconnectReason() const;
    // "Your account used on another computer" for reason 1, else "Server error".
    CZavString GetDisconnectText() const;

    CTlvChain m_chain;

protected:
    // Only ever received: Pack writes nothing and answers 0.
    bool WriteFrame(CWireWriter&) override { return false; }
};
