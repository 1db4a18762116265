// Family 0x01: the generic service requests and replies of the BOS connection (rate limits apart).
#pragma once
#include "Flap.h"
#include "Tlv.h"
#include "ZavArray.h"

struct CFamilyVersion
{
    uint16_t family;
    uint16_t version;
};

// SNAC(01,17): the family versions the client speaks.
class CFamilyVersionsPacket : public CSnacPacket
{
public:
    CFamilyVersionsPacket(uint16_t sequence, uint32_t requestId);
    // Appends a pair; false when the frame has no room left for it.
    bool AddFamily(const CFamilyVersion& pair);

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    CZavArray<CFamilyVersion> m_pairs;

public:
    // Only ever sent: no incoming frame is this packet.
    uint32_t Unpack(const uint8_t*, int) override { return 0; }
};

// SNAC(01,02): the client is ready; eleven fixed family records.
class CClientReadyPacket : public CSnacPacket
{
public:
    CClientReadyPacket(uint16_t sequence, uint32_t requestId);

protected:
    bool WriteFrame(CWireWriter& out) override;

public:
    // Only ever sent: no incoming frame is this packet.
    uint32_t Unpack(const uint8_t*, int) override { return 0; }
};

// SNAC(01,1E): the own status. The status word is the network-order word of the
// status table (Invisible 0x0100 goes out as 01 00).
class CSetStatusPacket : public CSnacPacket
{
public:
    CSetStatusPacket(uint16_t sequence, uint32_t requestId, uint16_t statusFlags, uint16_t status, bool extended);

    // The direct-connection cookie of TLV 0x0C, the same in every status frame.
    static const uint32_t kDirectCookie = 0x5A415650;

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    uint16_t m_statusFlags;
    uint16_t m_status;
    bool m_extended;

public:
    // Only ever sent: no incoming frame is this packet.
    uint32_t Unpack(const uint8_t*, int) override { return 0; }
};

// SNAC(01,03): the families the server offers.
class CServerFamiliesPacket : public CSnacPacket
{
public:
    CServerFamiliesPacket();
    uint32_t Unpack(const uint8_t* data, int size) override;

    CZavArray<uint16_t> m_families;

protected:
    // Only ever received: Pack writes nothing and answers 0.
    bool WriteFrame(CWireWriter&) override { return false; }
};

// SNAC(01,18): the server's family versions.
class CFamilyVersionsReplyPacket : public CSnacPacket
{
public:
    CFamilyVersionsReplyPacket();
    uint32_t Unpack(const uint8_t* data, int size) override;

    CZavArray<CFamilyVersion> m_pairs;

protected:
    // Only ever received: Pack writes nothing and answers 0.
    bool WriteFrame(CWireWriter&) override { return false; }
};

// SNAC(01,0F): the own user information.
class COwnInfoPacket : public CSnacPacket
{
public:
    COwnInfoPacket();
    // Returns the offset at which the TLVs begin.
    uint32_t Unpack(const uint8_t* data, int size) override;

    CZavString m_screenName;
    CTlvChain m_chain;

protected:
    // Only ever received: Pack writes nothing and answers 0.
    bool WriteFrame(CWireWriter&) override { return false; }
};
