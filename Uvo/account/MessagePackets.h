// Family 0x04: messages on channels 1, 2 and 4, their acknowledgements, Xtraz status
// requests and answers, typing notifications and the message parameters.
#pragma once
#include "Flap.h"
#include "Tlv.h"

class CCapabilityTable;
class CUvoAccount;

// SNAC(04,02): the parameters of one message channel.
class CMessageParamsPacket : public CSnacPacket
{
public:
    CMessageParamsPacket(uint16_t sequence, uint32_t requestId, uint16_t channel, uint32_t flags,
                         uint16_t maxMessageSize, uint16_t maxSenderWarning, uint16_t maxReceiverWarning,
                         uint16_t minInterval);

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    uint16_t m_msgChannel;
    uint32_t m_msgFlags;
    uint16_t m_values[4];

public:
    // Only ever sent: no incoming frame is this packet.
    uint32_t Unpack(const uint8_t*, int) override { return 0; }
};

// SNAC(04,14), both directions. Notification 0 typing begun, 1 text typed, 2 finished.
class CTypingNotificationPacket : public CSnacPacket
{
public:
    CTypingNotificationPacket(uint16_t sequence, uint32_t requestId, const CZavString& screenName,
                              uint16_t notification);
    CTypingNotificationPacket();
    uint32_t Unpack(const uint8_t* data, int size) override;

    CZavString m_screenName;
    uint16_t m_notification;

protected:
    bool WriteFrame(CWireWriter& out) override;
};

// SNAC(04,06) channel 1: a text in code page 1251, or UCS-2BE with the flag.
class CChannel1MessagePacket : public CSnacPacket
{
public:
    CChannel1MessagePacket(uint16_t sequence, uint32_t requestId, uint32_t cookieHigh, uint32_t cookieLow,
                           const CZavString& screenName, const CZavString& text, uint8_t ucs2);

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    uint32_t m_cookieHigh, m_cookieLow;
    std::string m_name;
    std::string m_text; // with its terminator
    uint8_t m_ucs2;

public:
    // Only ever sent: no incoming frame is this packet.
    uint32_t Unpack(const uint8_t*, int) override { return 0; }
};

// SNAC(04,06) channel 2: a text (code page 1251, or UTF-8 with the flag) or, with
// a transaction number above 0, an Xtraz status request. Reads the account's
// name and the capability table while packing; both must outlive the packet.
class CChannel2MessagePacket : public CSnacPacket
{
public:
    CChannel2MessagePacket(const CUvoAccount& account, uint16_t sequence, uint32_t requestId, uint32_t cookieHigh,
                           uint32_t cookieLow, const CZavString& screenName, const CZavString& text,
                           const CCapabilityTable& capabilities, uint8_t utf8, uint8_t xtrazTransaction);

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    const CUvoAccount& m_account;
    const CCapabilityTable& m_capabilities;
    uint32_t m_cookieHigh, m_cookieLow;
    std::string m_name;
    CZavString m_text;
    uint8_t m_utf8;
    uint8_t m_transaction;

public:
    // Only ever sent: no incoming frame is this packet.
    uint32_t Unpack(const uint8_t*, int) override { return 0; }
};

// SNAC(04,0B): acknowledges a received channel-2 message.
class CMessageAckPacket : public CSnacPacket
{
public:
    CMessageAckPacket(uint16_t sequence, uint32_t requestId, uint32_t cookieHigh, uint32_t cookieLow,
                      const CZavString& screenName, uint16_t messageSequence);

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    uint32_t m_cookieHigh, m_cookieLow;
    std::string m_name;
    uint16_t m_messageSequence;

public:
    // Only ever sent: no incoming frame is this packet.
    uint32_t Unpack(const uint8_t*, int) override { return 0; }
};

// SNAC(04,0B): answers a peer's Xtraz request with the own x-status texts,
// escaped so that they stay text at both levels of the nested XML.
class CXtrazResponsePacket : public CSnacPacket
{
public:
    CXtrazResponsePacket(uint16_t sequence, uint32_t requestId, uint32_t cookieHigh, uint32_t cookieLow,
                         const CZavString& ownName, const CZavString& recipient, uint32_t xstatusIndex,
                         const CZavString& title, const CZavString& description, uint16_t messageSequence);

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    uint32_t m_cookieHigh, m_cookieLow;
    std::string m_name;
    std::string m_xml;
    uint16_t m_messageSequence;

public:
    // Only ever sent: no incoming frame is this packet.
    uint32_t Unpack(const uint8_t*, int) override { return 0; }
};

// SNAC(04,07): a message from another user.
class CReceivedMessagePacket : public CSnacPacket
{
public:
    CReceivedMessagePacket();
    uint32_t Unpack(const uint8_t* data, int size) override;

    // The text by channel; empty when there is none or it is not shown.
    CZavString GetText() const;
    // True for a channel-2 Xtraz plugin request; records the message sequence.
    bool IsXtrazRequest();
    bool IsOffline() const;
    uint32_t GetOfflineTime() const;

    uint32_t m_cookieHigh, m_cookieLow;
    uint16_t m_msgChannel;
    CZavString m_screenName; // spaces removed, lower case
    uint16_t m_warningLevel;
    uint16_t m_messageSequence;
    CTlvChain m_allTlvs;
    CTlvChain m_messageTlvs;

protected:
    // Only ever received: Pack writes nothing and answers 0.
    bool WriteFrame(CWireWriter&) override { return false; }
};

// SNAC(04,0B): a peer's reply to a channel-2 message.
class CClientResponsePacket : public CSnacPacket
{
public:
    enum
    {
        kKindNone = 0,
        kKindPlugin2 = 2,
        kKindXStatus = 3,
        kKindPlugin4 = 4
    };

    CClientResponsePacket();
    uint32_t Unpack(const uint8_t* data, int size) override;
    static uint32_t ClassifyPlugin(const uint8_t* id);

    uint32_t m_cookieHigh, m_cookieLow;
    uint16_t m_msgChannel;
    CZavString m_screenName;
    uint32_t m_kind;
    CZavString m_title;
    CZavString m_description;

protected:
    // Only ever received: Pack writes nothing and answers 0.
    bool WriteFrame(CWireWriter&) override { return false; }
};

namespace Xtraz
{
// The 24-byte plugin header of Xtraz messages.
extern const uint8_t kPluginHeader[24];
// The relay capability that carries channel-2 messages.
extern const uint8_t kRelayCapability[16];
}
