// CFlapPacket and CSnacPacket: the frame and command headers every Uvo packet class derives from.
#pragma once
#include <stdint.h>
#include "Wire.h"

// A FLAP frame: 2A, channel, sequence, payload length (all big-endian).
// Outgoing classes write their frame in WriteFrame, which serves both Pack and
// GetPackedSize, so the send buffer can be sized from the packet itself.
class CFlapPacket
{
public:
    CFlapPacket();
    CFlapPacket(uint8_t channel, uint16_t sequence, uint16_t payloadLength);
    virtual ~CFlapPacket();

    // Writes the whole frame at buffer, which holds GetPackedSize() bytes, and
    // returns the bytes written; 0 for a class that is only received or a frame
    // that cannot be described by its length fields (nothing is written then).
    virtual uint32_t Pack(uint8_t* buffer);
    // Reads the frame at data (FLAP header included, size bytes in all): 0 when
    // it is not this packet or does not fit in size, else a positive offset.
    virtual uint32_t Unpack(const uint8_t* data, int size);
    // The bytes Pack would write; 0 for a class that is only received.
    virtual uint32_t GetPackedSize();

    uint8_t GetChannel() const { return m_channel; }
    uint16_t GetSequence() const { return m_sequence; }
    // The sender numbers the frame at the moment it leaves.
    void SetSequence(uint16_t sequence) { m_sequence = sequence; }
    uint16_t GetPayloadLength() const { return m_payloadLength; }

protected:
    // Writes the frame; false refuses it. The base writes the header alone.
    virtual bool WriteFrame(CWireWriter& out);
    void WriteFlapHeader(CWireWriter& out);
    // Sets the payload length from what was written and patches the header;
    // false when it exceeds the u16 field.
    bool FinishFrame(CWireWriter& out);

    uint8_t m_channel;
    uint16_t m_sequence;
    uint16_t m_payloadLength;
};

// A SNAC on channel 2: family, subtype, flags, request id behind the FLAP header.
class CSnacPacket : public CFlapPacket
{
public:
    CSnacPacket(uint16_t sequence, uint16_t payloadLength, uint16_t family, uint16_t subtype, uint16_t flags,
                uint32_t requestId);

    // Returns the offset of the body: 16, or 18 + L behind the optional block.
    uint32_t Unpack(const uint8_t* data, int size) override;

    uint16_t GetFamily() const { return m_family; }
    uint16_t GetSubtype() const { return m_subtype; }
    uint16_t GetFlags() const { return m_flags; }
    uint32_t GetRequestId() const { return m_requestId; }

protected:
    bool WriteFrame(CWireWriter& out) override;
    void WriteSnacHeader(CWireWriter& out);

    uint16_t m_family;
    uint16_t m_subtype;
    uint16_t m_flags;
    uint32_t m_requestId;
};
