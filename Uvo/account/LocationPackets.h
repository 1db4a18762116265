// Family 0x02: the capabilities the client announces.
#pragma once
#include "Capabilities.h"
#include "Flap.h"

// SNAC(02,04). Form A: the base list, one extra capability (the shown x-status),
// then the typing capability when asked. Form B: the base list and typing, or
// with the full-list flag the twelve-item list alone.
class CSetCapabilitiesPacket : public CSnacPacket
{
public:
    CSetCapabilitiesPacket(uint16_t sequence, uint32_t requestId, uint8_t typing, const CCapability& extra);
    CSetCapabilitiesPacket(uint16_t sequence, uint32_t requestId, uint8_t typing, uint8_t fullList);

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    uint8_t m_typing;
    uint8_t m_fullList;
    bool m_hasExtra;
    CCapability m_extra;

public:
    // Only ever sent: no incoming frame is this packet.
    uint32_t Unpack(const uint8_t*, int) override { return 0; }
};
