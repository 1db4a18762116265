#include "SsiPackets.h"

namespace
{
const uint16_t kFamilySsi = 0x13;

// A u8 or u16 text at the reader, decoded from UTF-8.
CZavString ReadText(CWireReader& in, bool wide)
{
    int n = wide ? in.U16() : in.U8();
    const uint8_t* p = in.Bytes(n);
    return Wire::Decode(p, n, Wire::kCodePageUtf8);
}
}

CSendAuthRequestPacket::CSendAuthRequestPacket(uint16_t sequence, uint32_t requestId, const CZavString& screenName,
                                               const CZavString& reason)
    : CSnacPacket(sequence, 0, kFamilySsi, 0x18, 0, requestId),
      m_name(Wire::Encode(screenName, Wire::kCodePageUtf8, 255))
{
    m_reason = Wire::Encode(reason, Wire::kCodePageUtf8, Wire::kMaxPayload - 15 - static_cast<int>(m_name.size()));
}

bool CSendAuthRequestPacket::WriteFrame(CWireWriter& out)
{
    WriteSnacHeader(out);
    out.U8(static_cast<uint8_t>(m_name.size()));
    out.Text(m_name);
    out.U16(static_cast<uint16_t>(m_reason.size()));
    out.Text(m_reason);
    out.U16(0);
    return FinishFrame(out);
}

CSendAuthReplyPacket::CSendAuthReplyPacket(uint16_t sequence, uint32_t requestId, const CZavString& screenName,
                                           uint8_t granted)
    : CSnacPacket(sequence, 0, kFamilySsi, 0x1A, 0, requestId),
      m_name(Wire::Encode(screenName, Wire::kCodePageUtf8, 255)), m_granted(granted ? 1 : 0)
{
}

bool CSendAuthReplyPacket::WriteFrame(CWireWriter& out)
{
    WriteSnacHeader(out);
    out.U8(static_cast<uint8_t>(m_name.size()));
    out.Text(m_name);
    out.U8(m_granted);
    out.U16(0);
    return FinishFrame(out);
}

CSsiItemPacket::CSsiItemPacket(uint16_t subtype, uint16_t sequence, uint32_t requestId, const CZavString& name,
                               uint16_t groupId, uint16_t itemId, uint16_t itemType, const CTlvChain& chain)
    : CSnacPacket(sequence, 0, kFamilySsi, subtype, 0, requestId),
      m_name(Wire::Encode(name, Wire::kCodePageUtf8, Wire::kMaxPayload - 20)), m_groupId(groupId),
      m_itemId(itemId), m_itemType(itemType), m_chain(chain)
{
}

bool CSsiItemPacket::WriteFrame(CWireWriter& out)
{
    uint32_t chainSize = m_chain.GetPackedSize();
    if (20 + m_name.size() + chainSize > static_cast<size_t>(Wire::kMaxPayload))
        return false;
    WriteSnacHeader(out);
    out.U16(static_cast<uint16_t>(m_name.size()));
    out.Text(m_name);
    out.U16(m_groupId);
    out.U16(m_itemId);
    out.U16(m_itemType);
    out.U16(static_cast<uint16_t>(chainSize));
    if (uint8_t* block = out.Reserve(static_cast<int>(chainSize)))
        m_chain.PackTo(block, false);
    return FinishFrame(out);
}

CAuthRequestPacket::CAuthRequestPacket() : CSnacPacket(0, 0, 0, 0, 0, 0) {}

uint32_t CAuthRequestPacket::Unpack(const uint8_t* data, int size)
{
    uint32_t h = CSnacPacket::Unpack(data, size);
    if (!h)
        return 0;
    CWireReader in(data, size, h);
    CZavString name = ReadText(in, false);
    CZavString reason = ReadText(in, true);
    if (!in.Ok())
        return 0;
    m_screenName = name;
    m_reason = reason;
    return static_cast<uint32_t>(in.Pos());
}

CAuthReplyPacket::CAuthReplyPacket() : CSnacPacket(0, 0, 0, 0, 0, 0), m_granted(0) {}

uint32_t CAuthReplyPacket::Unpack(const uint8_t* data, int size)
{
    uint32_t h = CSnacPacket::Unpack(data, size);
    if (!h)
        return 0;
    CWireReader in(data, size, h);
    CZavString name = ReadText(in, false);
    uint8_t granted = in.U8();
    CZavString reason = ReadText(in, true);
    if (!in.Ok())
        return 0;
    m_screenName = name;
    m_granted = granted;
    m_reason = reason;
    return static_cast<uint32_t>(in.Pos());
}

CSsiResultPacket::CSsiResultPacket() : CSnacPacket(0, 0, 0, 0, 0, 0), m_resultCode(0) {}

uint32_t CSsiResultPacket::Unpack(const uint8_t* data, int size)
{
    uint32_t h = CSnacPacket::Unpack(data, size);
    if (!h)
        return 0;
    CWireReader in(data, size, h);
    uint16_t code = in.U16();
    if (!in.Ok())
        return 0;
    m_resultCode = code;
    return h + 2;
}

CSsiRosterPacket::CSsiRosterPacket() : CSnacPacket(0, 0, 0, 0, 0, 0), m_lastChange(0) {}

uint32_t CSsiRosterPacket::Unpack(const uint8_t* data, int size)
{
    uint32_t h = CSnacPacket::Unpack(data, size);
    if (!h)
        return 0;
    uint32_t body = UnpackBody(data + h, size - static_cast<int>(h));
    return body ? h + body : 0;
}

uint32_t CSsiRosterPacket::UnpackBody(const uint8_t* data, int size)
{
    // A reused packet must not keep the time of a body read before.
    m_lastChange = 0;
    CWireReader in(data, size);
    in.U8(); // list format version
    int count = in.U16();
    if (!in.Ok())
        return 0;
    CZavArray<CSsiItem> items;
    for (int i = 0; i < count; ++i)
    {
        CSsiItem item;
        item.m_name = ReadText(in, true);
        item.m_groupId = in.U16();
        item.m_itemId = in.U16();
        item.m_itemType = in.U16();
        int d = in.U16();
        const uint8_t* tlvs = in.Bytes(d);
        if (!in.Ok())
            return 0;
        item.m_chain.Parse(tlvs, d);
        items.Add(item);
    }
    m_items = items;
    int end = in.Pos();
    // The stored cache ends right behind the last item: the time stays 0 then.
    if (!(m_flags & 0x0001) && in.Remaining() >= 4)
        m_lastChange = in.U32();
    return static_cast<uint32_t>(end + 4);
}
