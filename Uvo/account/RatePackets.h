// Family 0x01 rate limits: the request, the server's rate classes and their acknowledgement.
#pragma once
#include "Flap.h"
#include "ZavArray.h"

// One rate class with the SNACs it governs (family << 16 | subtype each).
struct CRateClass
{
    CRateClass() : classId(0), params(), state(0), groupClassId(0) {}

    uint16_t classId;
    uint32_t params[8];
    uint8_t state;
    uint16_t groupClassId;
    CZavArray<uint32_t> snacs;
};

// SNAC(01,06): asks for the rate classes.
class CRateRequestPacket : public CSnacPacket
{
public:
    CRateRequestPacket(uint16_t sequence, uint32_t requestId);

public:
    // Only ever sent: no incoming frame is this packet.
    uint32_t Unpack(const uint8_t*, int) override { return 0; }
};

// SNAC(01,07): the rate classes; group entries pair with class records by position.
class CRateClassesPacket : public CSnacPacket
{
public:
    CRateClassesPacket();
    uint32_t Unpack(const uint8_t* data, int size) override;

    CZavArray<CRateClass> m_classes;

protected:
    // Only ever received: Pack writes nothing and answers 0.
    bool WriteFrame(CWireWriter&) override { return false; }
};

// SNAC(01,08), request id 8: acknowledges the classes by their group class ids.
class CRateAckPacket : public CSnacPacket
{
public:
    CRateAckPacket(const CRateClassesPacket& classes, uint16_t sequence);

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    CZavArray<uint16_t> m_ids;

public:
    // Only ever sent: no incoming frame is this packet.
    uint32_t Unpack(const uint8_t*, int) override { return 0; }
};
