// Family 0x03: other users arriving and departing, with their user information.
#pragma once
#include "Flap.h"
#include "Tlv.h"

// SNAC(03,0B) user arrived and SNAC(03,0C) user departed.
class CUserStatusPacket : public CSnacPacket
{
public:
    CUserStatusPacket();
    uint32_t Unpack(const uint8_t* data, int size) override;
    // The status word in network order (bytes 2 and 3 of TLV 6); without TLV 6
    // the away word 0x0001 when the user class (TLV 1) has bit 0x0020, else 0.
    uint16_t GetStatus() const;

    CZavString m_screenName; // spaces removed, lower case
    uint16_t m_warningLevel;
    CTlvChain m_chain;

protected:
    // Only ever received: Pack writes nothing and answers 0.
    bool WriteFrame(CWireWriter&) override { return false; }
};
