// Family 0x17: the sign-on requests and replies of the login server.
#pragma once
#include <vector>
#include "Flap.h"
#include "Tlv.h"

// SNAC(17,07): the key the password digest is salted with.
class CAuthKeyPacket : public CSnacPacket
{
public:
    CAuthKeyPacket();
    uint32_t Unpack(const uint8_t* data, int size) override;
    // The packet's own bytes; valid while the packet lives.
    void GetKey(const uint8_t*& key, uint16_t& length) const;

private:
    std::vector<uint8_t> m_key;

protected:
    // Only ever received: Pack writes nothing and answers 0.
    bool WriteFrame(CWireWriter&) override { return false; }
};

// SNAC(17,03): where the BOS server is and the cookie to show it, or an error.
class CLoginReplyPacket : public CSnacPacket
{
public:
    CLoginReplyPacket();
    uint32_t Unpack(const uint8_t* data, int size) override;
    CZavString GetErrorText() const;
    // The login and close error text of a code; empty for unknown codes.
    static CZavString ErrorText(uint16_t code);

    CZavString m_screenName;
    CZavString m_bosHost;
    uint32_t m_bosPort;
    std::vector<uint8_t> m_cookie;
    uint16_t m_errorCode;

protected:
    // Only ever received: Pack writes nothing and answers 0.
    bool WriteFrame(CWireWriter&) override { return false; }
};

// SNAC(17,06): asks for the key of a screen name.
class CAuthKeyRequestPacket : public CSnacPacket
{
public:
    CAuthKeyRequestPacket(uint16_t sequence, uint32_t requestId, const CZavString& screenName);

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    std::string m_name;

public:
    // Only ever sent: no incoming frame is this packet.
    uint32_t Unpack(const uint8_t*, int) override { return 0; }
};

// SNAC(17,02): signs on with MD5(key, password digest, client string).
class CMd5LoginPacket : public CSnacPacket
{
public:
    CMd5LoginPacket(uint16_t sequence, uint32_t requestId, const CZavString& screenName, const CAuthKeyPacket& key,
                    const uint8_t passwordDigest[16]);

    // MD5 of the key bytes, the 16-byte digest and "AOL Instant Messenger (SM)".
    static void ComputeHash(const uint8_t* key, int keyLength, const uint8_t passwordDigest[16],
                            uint8_t hash[16]);

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    CTlvChain m_chain;

public:
    // Only ever sent: no incoming frame is this packet.
    uint32_t Unpack(const uint8_t*, int) override { return 0; }
};
