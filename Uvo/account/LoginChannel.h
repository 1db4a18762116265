// FLAP channel 1: the server's hello and the client's sign-on to the BOS server.
#pragma once
#include <vector>
#include "Flap.h"

class CLoginReplyPacket;

// The server's hello: payload length 4, the u32 1.
class CServerHelloPacket : public CFlapPacket
{
public:
    uint32_t Unpack(const uint8_t* data, int size) override;

protected:
    // Only ever received: Pack writes nothing and answers 0.
    bool WriteFrame(CWireWriter&) override { return false; }
};

// Signs on to the BOS server with the cookie of the login reply (copied).
class CBosLoginPacket : public CFlapPacket
{
public:
    CBosLoginPacket(uint16_t sequence, const CLoginReplyPacket& reply);

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    std::vector<uint8_t> m_cookie;

public:
    // Only ever sent: no incoming frame is this packet.
    uint32_t Unpack(const uint8_t*, int) override { return 0; }
};
