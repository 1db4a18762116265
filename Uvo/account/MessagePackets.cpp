#include "MessagePackets.h"
#include <stdio.h>
#include <vector>
#include "Capabilities.h"
#include "UvoAccount.h"

namespace Xtraz
{
const uint8_t kPluginHeader[24] = {0x4F, 0x00, 0x3B, 0x60, 0xB3, 0xEF, 0xD8, 0x2A, 0x6C, 0x45, 0xA4, 0xE0,
                                   0x9C, 0x5A, 0x5E, 0x67, 0xE8, 0x65, 0x08, 0x00, 0x2A, 0x00, 0x00, 0x00};
const uint8_t kRelayCapability[16] = {0x09, 0x46, 0x13, 0x49, 0x4C, 0x7F, 0x11, 0xD1,
                                      0x82, 0x22, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00};
}

namespace
{
const uint16_t kFamilyMessage = 0x04;
const char kPluginName[] = "Script Plug-in: Remote Notification Arrive";
const char kUtf8Capability[] = "{0946134E-4C7F-11D1-8222-444553540000}";

// Screen names of message frames: a u8 length and code page 1251.
std::string MessageName(const CZavString& name)
{
    return Wire::Encode(name, Wire::kCodePage1251, 255);
}

std::string Utf8(const CZavString& text)
{
    return Wire::Encode(text, Wire::kCodePageUtf8, Wire::kMaxPayload);
}

void WriteHead(CWireWriter& out, uint32_t high, uint32_t low, const std::string& name)
{
    out.U32(high);
    out.U32(low);
    out.U16(2);
    out.U8(static_cast<uint8_t>(name.size()));
    out.Text(name);
}

// Items 1 to 4 of an acknowledgement: head, reason and both blocks.
void WriteAckHead(CWireWriter& out, uint32_t high, uint32_t low, const std::string& name, uint16_t sequence)
{
    static const uint8_t kFirst[27] = {0x1B, 0x00, 0x09, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0,    0,    0,    0,    0, 0, 0, 0, 1, 0, 0, 0, 0};
    WriteHead(out, high, low, name);
    out.U16(3);
    out.Bytes(kFirst, sizeof(kFirst));
    out.U16(sequence);
    out.U16LE(14);
    out.U16(sequence);
    out.Zeros(12);
}

// The plugin header, the plugin name and the 15 bytes behind it.
void WritePluginBlock(CWireWriter& out)
{
    out.Bytes(Xtraz::kPluginHeader, sizeof(Xtraz::kPluginHeader));
    out.Bytes(kPluginName, sizeof(kPluginName) - 1);
    static const uint8_t kTail[15] = {0x00, 0x00, 0x01, 0x00};
    out.Bytes(kTail, sizeof(kTail));
}

std::string Decimal(uint32_t value)
{
    char digits[16];
    snprintf(digits, sizeof(digits), "%u", value);
    return digits;
}
}

CMessageParamsPacket::CMessageParamsPacket(uint16_t sequence, uint32_t requestId, uint16_t channel, uint32_t flags,
                                           uint16_t maxMessageSize, uint16_t maxSenderWarning,
                                           uint16_t maxReceiverWarning, uint16_t minInterval)
    : CSnacPacket(sequence, 26, kFamilyMessage, 0x02, 0, requestId), m_msgChannel(channel), m_msgFlags(flags),
      m_values{maxMessageSize, maxSenderWarning, maxReceiverWarning, minInterval}
{
}

bool CMessageParamsPacket::WriteFrame(CWireWriter& out)
{
    WriteSnacHeader(out);
    out.U16(m_msgChannel);
    out.U32(m_msgFlags);
    for (uint16_t v : m_values)
        out.U16(v);
    out.U16(0);
    return FinishFrame(out);
}

CTypingNotificationPacket::CTypingNotificationPacket(uint16_t sequence, uint32_t requestId,
                                                     const CZavString& screenName, uint16_t notification)
    : CSnacPacket(sequence, 0, kFamilyMessage, 0x14, 0, requestId), m_screenName(screenName),
      m_notification(notification)
{
}

CTypingNotificationPacket::CTypingNotificationPacket() : CSnacPacket(0, 0, 0, 0, 0, 0), m_notification(0) {}

bool CTypingNotificationPacket::WriteFrame(CWireWriter& out)
{
    std::string name = Wire::Encode(m_screenName, Wire::kCodePageUtf8, 255);
    WriteSnacHeader(out);
    out.Zeros(8);
    out.U16(1);
    out.U8(static_cast<uint8_t>(name.size()));
    out.Text(name);
    out.U16(m_notification == 0 ? 2 : m_notification == 1 ? 1 : 0);
    return FinishFrame(out);
}

uint32_t CTypingNotificationPacket::Unpack(const uint8_t* data, int size)
{
    uint32_t h = CSnacPacket::Unpack(data, size);
    if (!h)
        return 0;
    CWireReader in(data, size, h);
    in.Skip(10);
    int n = in.U8();
    const uint8_t* name = in.Bytes(n);
    uint16_t wire = in.U16();
    if (!in.Ok())
        return 0;
    m_screenName = Wire::Decode(name, n, Wire::kCodePageUtf8);
    if (wire == 2)
        m_notification = 0;
    else if (wire == 1)
        m_notification = 1;
    else if (wire == 0)
        m_notification = 2;
    return static_cast<uint32_t>(in.Pos());
}

CChannel1MessagePacket::CChannel1MessagePacket(uint16_t sequence, uint32_t requestId, uint32_t cookieHigh,
                                               uint32_t cookieLow, const CZavString& screenName,
                                               const CZavString& text, uint8_t ucs2)
    : CSnacPacket(sequence, 0, kFamilyMessage, 0x06, 0, requestId), m_cookieHigh(cookieHigh),
      m_cookieLow(cookieLow), m_name(MessageName(screenName)), m_ucs2(ucs2)
{
    // Payload = m + s + 47; the text block m includes its terminator.
    int room = Wire::kMaxPayload - 47 - static_cast<int>(m_name.size());
    if (ucs2)
    {
        std::vector<unsigned short> units(text.Data(), text.Data() + text.GetLength());
        for (unsigned short& u : units)
            if (u == 0x2029)
                u = 0x000A;
        CZavString lines = units.empty() ? CZavString() : CZavString(units.data(), static_cast<int>(units.size()));
        m_text = Wire::EncodeUcs2BE(lines, room / 2 - 1);
        m_text.append(2, '\0');
    }
    else
    {
        m_text = Wire::Encode(text, Wire::kCodePage1251, room - 1);
        m_text.append(1, '\0');
    }
}

bool CChannel1MessagePacket::WriteFrame(CWireWriter& out)
{
    uint16_t m = static_cast<uint16_t>(m_text.size());
    WriteSnacHeader(out);
    out.U32(m_cookieHigh);
    out.U32(m_cookieLow);
    out.U16(1);
    out.U8(static_cast<uint8_t>(m_name.size()));
    out.Text(m_name);
    out.U16(0x0002);
    out.U16(static_cast<uint16_t>(m + 14));
    static const uint8_t kFirstFragment[6] = {0x05, 0x01, 0x00, 0x02, 0x01, 0x06};
    out.Bytes(kFirstFragment, sizeof(kFirstFragment));
    out.U8(0x01);
    out.U8(0x01);
    out.U16(static_cast<uint16_t>(m + 4));
    out.U16(m_ucs2 ? 2 : 0);
    out.U16(0);
    out.Text(m_text);
    out.U16(0x0003);
    out.U16(0);
    out.U16(0x0006);
    out.U16(0);
    return FinishFrame(out);
}

CChannel2MessagePacket::CChannel2MessagePacket(const CUvoAccount& account, uint16_t sequence, uint32_t requestId,
                                               uint32_t cookieHigh, uint32_t cookieLow,
                                               const CZavString& screenName, const CZavString& text,
                                               const CCapabilityTable& capabilities, uint8_t utf8,
                                               uint8_t xtrazTransaction)
    : CSnacPacket(sequence, 0, kFamilyMessage, 0x06, 0, requestId), m_account(account),
      m_capabilities(capabilities), m_cookieHigh(cookieHigh), m_cookieLow(cookieLow),
      m_name(MessageName(screenName)), m_text(text), m_utf8(utf8), m_transaction(xtrazTransaction)
{
}

bool CChannel2MessagePacket::WriteFrame(CWireWriter& out)
{
    // Payload = 29 + s + TLV 5 length, whose fixed part is at most 143.
    int room = Wire::kMaxPayload - 29 - static_cast<int>(m_name.size()) - 143 - 1;
    WriteSnacHeader(out);
    WriteHead(out, m_cookieHigh, m_cookieLow, m_name);
    out.U16(0x0005);
    int tlv5At = out.Pos();
    out.U16(0);
    int v = out.Pos();
    out.U16(0);
    out.U32(m_cookieHigh);
    out.U32(m_cookieLow);
    const CCapability* relay = m_capabilities.FindByName(CZavString(L"caUvoRelay"));
    if (relay)
        out.Bytes(relay->m_guid, 16);
    else
        out.Zeros(16);
    out.U16(0x000A);
    out.U16(2);
    out.U16(1);
    out.U16(0x000F);
    out.U16(0);
    out.U16(0x2711);
    int tlv2711At = out.Pos();
    out.U16(0);
    out.U16LE(27);
    out.U16LE(10);
    out.Zeros(16);
    out.U16LE(0);
    out.U32LE(3);
    out.U8(0);
    uint16_t seq = static_cast<uint16_t>(m_cookieLow & 0xFFFF);
    out.U16LE(seq);
    out.U16LE(14);
    out.U16LE(seq);
    out.Zeros(12);
    if (m_transaction > 0)
    {
        std::string xml =
            "<N><QUERY>&lt;Q&gt;&lt;PluginID&gt;srvMng&lt;/PluginID&gt;&lt;/Q&gt;</QUERY><NOTIFY>&lt;srv&gt;"
            "&lt;id&gt;cAwaySrv&lt;/id&gt;&lt;req&gt;&lt;id&gt;AwayStat&lt;/id&gt;&lt;trans&gt;";
        xml += Decimal(m_transaction);
        xml += "&lt;/trans&gt;&lt;senderId&gt;";
        xml += Wire::Encode(m_account.GetAccountName(), Wire::kCodePageUtf8, 255);
        xml += "&lt;/senderId&gt;&lt;/req&gt;&lt;/srv&gt;</NOTIFY></N>\r\n";
        static const uint8_t kPluginMessage[9] = {0x1A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
        out.Bytes(kPluginMessage, sizeof(kPluginMessage));
        WritePluginBlock(out);
        out.U32LE(static_cast<uint32_t>(xml.size() + 4));
        out.U32LE(static_cast<uint32_t>(xml.size()));
        out.Text(xml);
    }
    else
    {
        std::string text = Wire::Encode(m_text, m_utf8 ? Wire::kCodePageUtf8 : Wire::kCodePage1251, room);
        out.U8(1);
        out.U8(0);
        out.U16LE(0);
        out.U16LE(4);
        out.U16LE(static_cast<uint16_t>(text.size() + 1));
        out.Text(text);
        out.U8(0);
        out.U32LE(0);
        static const uint8_t kWhite[4] = {0xFF, 0xFF, 0xFF, 0x00};
        out.Bytes(kWhite, sizeof(kWhite));
        if (m_utf8)
        {
            out.U32LE(sizeof(kUtf8Capability) - 1);
            out.Bytes(kUtf8Capability, sizeof(kUtf8Capability) - 1);
        }
    }
    int tlv5Length = out.Pos() - v;
    if (tlv5Length > 0xFFFF)
        return false;
    out.PatchU16(tlv5At, static_cast<uint16_t>(tlv5Length));
    out.PatchU16(tlv2711At, static_cast<uint16_t>(tlv5Length - 40));
    out.U16(0x0003);
    out.U16(0);
    return FinishFrame(out);
}

CMessageAckPacket::CMessageAckPacket(uint16_t sequence, uint32_t requestId, uint32_t cookieHigh, uint32_t cookieLow,
                                     const CZavString& screenName, uint16_t messageSequence)
    : CSnacPacket(sequence, 0, kFamilyMessage, 0x0B, 0, requestId), m_cookieHigh(cookieHigh),
      m_cookieLow(cookieLow), m_name(MessageName(screenName)), m_messageSequence(messageSequence)
{
}

bool CMessageAckPacket::WriteFrame(CWireWriter& out)
{
    WriteSnacHeader(out);
    WriteAckHead(out, m_cookieHigh, m_cookieLow, m_name, m_messageSequence);
    static const uint8_t kEmptyText[9] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
    out.Bytes(kEmptyText, sizeof(kEmptyText));
    static const uint8_t kColours[8] = {0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF};
    out.Bytes(kColours, sizeof(kColours));
    return FinishFrame(out);
}

namespace
{
// Title and description sit inside XML that is itself escaped text of the outer
// XML: escaped once for the inner document and once more for the outer one.
std::string XtrazText(const CZavString& text)
{
    return Utf8(Wire::EscapeXml(Wire::EscapeXml(text)));
}

std::string XtrazAnswerXml(const std::string& ownName, uint32_t index, const std::string& title,
                           const std::string& description)
{
    std::string xml = "<NR><RES>&lt;ret event='OnRemoteNotification'&gt;&lt;srv&gt;&lt;id&gt;"
                      "cAwaySrv&lt;/id&gt;&lt;val srv_id='cAwaySrv'&gt;&lt;Root&gt;&lt;"
                      "CASXtraSetAwayMessage&gt;&lt;/CASXtraSetAwayMessage&gt;&lt;uin&gt;";
    xml += ownName;
    xml += "&lt;/uin&gt;&lt;index&gt;";
    xml += Decimal(index);
    xml += "&lt;/index&gt;&lt;title&gt;";
    xml += title;
    xml += "&lt;/title&gt;&lt;desc&gt;";
    xml += description;
    xml += "&lt;/desc&gt;&lt;/Root&gt;\r\n&lt;/val&gt;&lt;/srv&gt;&lt;srv&gt;&lt;id&gt;"
           "cRandomizerSrv&lt;/id&gt;&lt;val srv_id='cRandomizerSrv'&gt;undefined&lt;/val&gt;&lt;/"
           "srv&gt;&lt;/ret&gt;</RES></NR>\r\n";
    return xml;
}
}

CXtrazResponsePacket::CXtrazResponsePacket(uint16_t sequence, uint32_t requestId, uint32_t cookieHigh,
                                           uint32_t cookieLow, const CZavString& ownName,
                                           const CZavString& recipient, uint32_t xstatusIndex,
                                           const CZavString& title, const CZavString& description,
                                           uint16_t messageSequence)
    : CSnacPacket(sequence, 0, kFamilyMessage, 0x0B, 0, requestId), m_cookieHigh(cookieHigh),
      m_cookieLow(cookieLow), m_name(MessageName(recipient)), m_messageSequence(messageSequence)
{
    std::string own = Wire::Encode(ownName, Wire::kCodePageUtf8, 255);
    CZavString t(title), d(description);
    int room = Wire::kMaxPayload - 166 - static_cast<int>(m_name.size());
    m_xml = XtrazAnswerXml(own, xstatusIndex, XtrazText(t), XtrazText(d));
    // Texts that do not fit are shortened from the longer one. A character takes at
    // most 9 bytes once escaped twice, so dropping overflow / 9 never drops too many.
    while (static_cast<int>(m_xml.size()) > room && (t.GetLength() > 0 || d.GetLength() > 0))
    {
        CZavString& longer = t.GetLength() >= d.GetLength() ? t : d;
        int drop = (static_cast<int>(m_xml.size()) - room) / 9;
        int keep = longer.GetLength() - (drop < 1 ? 1 : drop);
        if (keep < 0)
            keep = 0;
        if (keep > 0 && longer.Data()[keep - 1] >= 0xD800 && longer.Data()[keep - 1] <= 0xDBFF)
            --keep;
        longer = longer.Substring(0, keep);
        m_xml = XtrazAnswerXml(own, xstatusIndex, XtrazText(t), XtrazText(d));
    }
}

bool CXtrazResponsePacket::WriteFrame(CWireWriter& out)
{
    WriteSnacHeader(out);
    WriteAckHead(out, m_cookieHigh, m_cookieLow, m_name, m_messageSequence);
    static const uint8_t kPluginMessage[9] = {0x1A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
    out.Bytes(kPluginMessage, sizeof(kPluginMessage));
    WritePluginBlock(out);
    out.U32LE(static_cast<uint32_t>(m_xml.size() + 4));
    out.U32LE(static_cast<uint32_t>(m_xml.size()));
    out.Text(m_xml);
    return FinishFrame(out);
}
