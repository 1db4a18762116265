#include <string.h>
#include "MessagePackets.h"

namespace
{
const char kRichTextCapability[] = "{97B12751-243C-4334-AD22-D6ABF73F1492}";
const char kUtf8Capability[] = "{0946134E-4C7F-11D1-8222-444553540000}";

// What both server-to-client message bodies start with: the cookie, the message channel
// and the sender's screen name (a one-byte length, then the bytes).
struct IcbmHead
{
    uint32_t cookieHigh;
    uint32_t cookieLow;
    uint16_t channel;
    int nameLength;
    const uint8_t* name;
};

// Reads the head; the caller checks in.Ok() once it has read what follows.
IcbmHead ReadIcbmHead(CWireReader& in)
{
    IcbmHead head;
    head.cookieHigh = in.U32();
    head.cookieLow = in.U32();
    head.channel = in.U16();
    head.nameLength = in.U8();
    head.name = in.Bytes(head.nameLength);
    return head;
}

CZavString HeadScreenName(const IcbmHead& head)
{
    return Wire::NormalizeScreenName(Wire::Decode(head.name, head.nameLength, Wire::kCodePageUtf8));
}

// The TLV 0x2711 of a channel-2 TLV 5 that carries the relay capability, or
// false. chain receives the TLVs behind the capability.
bool FindRendezvousData(const CTlv* tlv5, CTlvChain& chain, const CTlv*& data)
{
    data = nullptr;
    if (!tlv5 || tlv5->GetLength() < 26)
        return false;
    if (memcmp(tlv5->GetData() + 10, Xtraz::kRelayCapability, 16) != 0)
        return false;
    chain.Parse(tlv5->GetData() + 26, tlv5->GetLength() - 26);
    if (chain.GetCount() == 0)
        return false;
    data = chain.Find(0x2711);
    return data != nullptr;
}

// Offset of the message block in TLV 0x2711's data: two length-prefixed blocks
// skipped. -1 when they do not fit.
int MessageBlockOffset(CWireReader& in)
{
    in.Seek(0);
    int b = in.U16LE() + 2;
    in.Seek(b);
    b = b + in.U16LE() + 2;
    in.Seek(b);
    return in.Ok() ? b : -1;
}

// An Xtraz text is escaped twice, for the inner and the outer document: both
// levels come off, so it reads back as it was typed.
CZavString XtrazElement(const CZavString& xml, const wchar_t* tag)
{
    return Wire::UnescapeXml(Wire::UnescapeXml(Wire::FindEscapedElement(xml, tag)));
}

CZavString TitleAndDescription(const CZavString& xml, CZavString* title, CZavString* description)
{
    CZavString t = XtrazElement(xml, L"title");
    CZavString d = XtrazElement(xml, L"desc");
    if (title)
        *title = t;
    if (description)
        *description = d;
    return t + d;
}

bool BytesEqual(const uint8_t* data, int size, const char* text)
{
    return size == static_cast<int>(strlen(text)) && memcmp(data, text, size) == 0;
}

CZavString Channel2Text(const CTlv* tlv5)
{
    CTlvChain chain;
    const CTlv* d = nullptr;
    if (!FindRendezvousData(tlv5, chain, d))
        return CZavString();
    const uint8_t* D = d->GetData();
    int Dn = d->GetLength();
    CWireReader in(D, Dn);
    int b = MessageBlockOffset(in);
    uint8_t type = in.U8();
    in.Skip(5);
    int T = in.U16LE();
    if (b < 0 || !in.Ok())
        return CZavString();
    long long end = static_cast<long long>(b) + T;
    if (type == 1)
    {
        if (Dn < end + 20)
        {
            if (end + 8 > Dn)
                return CZavString();
            return Wire::Decode(D + b + 8, T, Wire::kCodePage1251);
        }
        CWireReader g(D, Dn, static_cast<int>(end + 16));
        uint32_t G = g.U32LE();
        if (!g.Ok() || static_cast<long long>(Dn) < end + G + 20)
            return CZavString();
        const uint8_t* cap = D + end + 20;
        if (BytesEqual(cap, static_cast<int>(G), kRichTextCapability))
            return CZavString();
        if (T < 1)
            return CZavString();
        unsigned int cp = BytesEqual(cap, static_cast<int>(G), kUtf8Capability) ? Wire::kCodePageUtf8
                                                                                  : Wire::kCodePage1251;
        return Wire::Decode(D + b + 8, T - 1, cp);
    }
    if (type == 0x1A)
    {
        if (Dn < end + 32 || memcmp(D + end + 8, Xtraz::kPluginHeader, 24) != 0)
            return CZavString();
        CZavString xml = Wire::Decode(D + end + 32, static_cast<int>(Dn - end - 32), Wire::kCodePage1251);
        return TitleAndDescription(xml, nullptr, nullptr);
    }
    return CZavString();
}
}

CReceivedMessagePacket::CReceivedMessagePacket()
    : CSnacPacket(0, 0, 0, 0, 0, 0), m_cookieHigh(0), m_cookieLow(0), m_msgChannel(0), m_warningLevel(0),
      m_messageSequence(0)
{
}

uint32_t CReceivedMessagePacket::Unpack(const uint8_t* data, int size)
{
    uint32_t h = CSnacPacket::Unpack(data, size);
    if (!h)
        return 0;
    CWireReader in(data, size, h);
    IcbmHead head = ReadIcbmHead(in);
    uint16_t warning = in.U16();
    int count = in.U16();
    if (!in.Ok() || head.nameLength == 0)
        return 0;
    CZavString screenName = HeadScreenName(head);
    // Both chains start empty, so Parse's whole-chain size is the bytes taken.
    m_allTlvs = CTlvChain();
    m_messageTlvs = CTlvChain();
    uint32_t taken = m_allTlvs.Parse(data + in.Pos(), in.Remaining());
    for (int i = count; i < m_allTlvs.GetCount(); ++i)
        m_messageTlvs.Add(m_allTlvs[i]);
    m_cookieHigh = head.cookieHigh;
    m_cookieLow = head.cookieLow;
    m_msgChannel = head.channel;
    m_screenName = screenName;
    m_warningLevel = warning;
    // Recorded again by IsXtrazRequest for this message; none from an earlier one stays.
    m_messageSequence = 0;
    return static_cast<uint32_t>(in.Pos()) + taken;
}

CZavString CReceivedMessagePacket::GetText() const
{
    switch (m_msgChannel)
    {
    case 1:
    {
        const CTlv* t = m_messageTlvs.Find(0x0002);
        if (!t)
            return CZavString();
        CWireReader in(t->GetData(), t->GetLength());
        in.Skip(2);
        in.Skip(in.U16());
        in.Skip(2);
        int f = in.U16();
        uint16_t charset = in.U16();
        in.Skip(2);
        const uint8_t* text = in.Bytes(f - 4);
        if (!in.Ok())
            return CZavString();
        if (charset == 0 || charset == 3)
            return Wire::Decode(text, f - 4, Wire::kCodePage1251);
        return Wire::DecodeUcs2BE(text, (f - 4) / 2);
    }
    case 2:
        return Channel2Text(m_messageTlvs.Find(0x0005));
    case 4:
    {
        const CTlv* t = m_messageTlvs.Find(0x0005);
        if (!t)
            return CZavString();
        CWireReader in(t->GetData(), t->GetLength(), 6);
        int length = in.U16LE();
        const uint8_t* text = in.Bytes(length);
        if (!in.Ok())
            return CZavString();
        return Wire::Decode(text, length, Wire::kCodePage1251);
    }
    }
    return CZavString();
}

bool CReceivedMessagePacket::IsXtrazRequest()
{
    if (m_msgChannel != 2)
        return false;
    CTlvChain chain;
    const CTlv* d = nullptr;
    if (!FindRendezvousData(m_messageTlvs.Find(0x0005), chain, d))
        return false;
    CWireReader in(d->GetData(), d->GetLength());
    int b1 = in.U16LE();
    in.Seek(b1);
    uint16_t sequence = in.U16();
    if (!in.Ok())
        return false;
    m_messageSequence = sequence;
    int b = MessageBlockOffset(in);
    uint8_t type = in.U8();
    in.Skip(5);
    int T = in.U16LE();
    if (b < 0 || !in.Ok() || type != 0x1A)
        return false;
    long long end = static_cast<long long>(b) + T;
    return d->GetLength() >= end + 32 && memcmp(d->GetData() + end + 8, Xtraz::kPluginHeader, 24) == 0;
}

bool CReceivedMessagePacket::IsOffline() const
{
    return m_messageTlvs.Find(0x0006) != nullptr;
}

uint32_t CReceivedMessagePacket::GetOfflineTime() const
{
    const CTlv* t = m_messageTlvs.Find(0x0016);
    return t ? t->GetU32() : 0;
}

CClientResponsePacket::CClientResponsePacket()
    : CSnacPacket(0, 0, 0, 0, 0, 0), m_cookieHigh(0), m_cookieLow(0), m_msgChannel(0), m_kind(kKindNone)
{
}

uint32_t CClientResponsePacket::ClassifyPlugin(const uint8_t* id)
{
    static const uint8_t kFour[16] = {0xBE, 0x6B, 0x73, 0x05, 0x0F, 0xC2, 0x10, 0x4F,
                                      0xA6, 0xDE, 0x4D, 0xB1, 0xE3, 0x56, 0x4B, 0x0E};
    static const uint8_t kTwo[16] = {0x81, 0x1A, 0x18, 0xBC, 0x0E, 0x6C, 0x18, 0x47,
                                     0xA5, 0x91, 0x6F, 0x18, 0xDC, 0xC7, 0x6F, 0x1A};
    if (memcmp(id, kFour, 16) == 0)
        return kKindPlugin4;
    if (memcmp(id, kTwo, 16) == 0)
        return kKindPlugin2;
    return kKindNone;
}

uint32_t CClientResponsePacket::Unpack(const uint8_t* data, int size)
{
    uint32_t h = CSnacPacket::Unpack(data, size);
    if (!h)
        return 0;
    CWireReader in(data, size, h);
    IcbmHead head = ReadIcbmHead(in);
    in.Skip(2); // reason
    if (!in.Ok() || head.nameLength == 0)
        return 0;
    m_cookieHigh = head.cookieHigh;
    m_cookieLow = head.cookieLow;
    m_msgChannel = head.channel;
    m_screenName = HeadScreenName(head);
    m_kind = kKindNone;
    m_title = CZavString();
    m_description = CZavString();
    int o = in.Pos();
    if (head.channel != 2)
        return static_cast<uint32_t>(o);

    int b1 = in.U16LE();
    in.Skip(2);
    const uint8_t* zeros = in.Bytes(16);
    if (!in.Ok())
        return 0;
    static const uint8_t kZero[16] = {};
    if (memcmp(zeros, kZero, 16) != 0)
        return static_cast<uint32_t>(o + b1 + 2);

    in.Seek(o + b1 + 2);
    int m = o + b1 + 2 + in.U16LE() + 2;
    in.Seek(m);
    uint8_t type = in.U8();
    if (!in.Ok())
        return 0;
    int r = m + 6;
    int f = 0;
    uint32_t x = 0;
    if (type == 0x1A)
    {
        in.Seek(r);
        int t = in.U16LE();
        if (!in.Ok())
            return 0;
        r = r + 2 + t;
        if (r < size)
        {
            in.Seek(r);
            int hl = in.U16LE();
            if (!in.Ok())
                return 0;
            if (hl > 16)
            {
                const uint8_t* id = in.Bytes(16);
                if (!in.Ok())
                    return 0;
                m_kind = ClassifyPlugin(id);
                if (m_kind == kKindNone)
                    f = in.U8();
                in.Seek(r + hl + 6);
                x = in.U32LE();
                if (!in.Ok())
                    return 0;
                r = r + hl + 10;
            }
        }
    }
    if (f == 8)
    {
        in.Seek(r);
        if (!in.Ok() || x > static_cast<uint32_t>(in.Remaining()))
            return 0;
        CZavString xml = Wire::Decode(data + r, static_cast<int>(x), Wire::kCodePageUtf8);
        CZavString title, description;
        TitleAndDescription(xml, &title, &description);
        if (title.GetLength() > 0)
        {
            m_title = title;
            m_kind = kKindXStatus;
        }
        if (description.GetLength() > 0)
        {
            m_description = description;
            m_kind = kKindXStatus;
        }
    }
    else if (head.cookieLow != 0)
    {
        m_kind = kKindPlugin4;
    }
    return static_cast<uint32_t>(r);
}
