#include "AuthPackets.h"
#include <string.h>
#include "Packer.h"
#include "UvoTexts.h"

namespace
{
const uint16_t kFamilyAuth = 0x17;

// Appends a text TLV, cut so the item's length field holds it.
void AddText(CTlvChain& chain, uint16_t type, const std::string& bytes)
{
    chain.Add(CTlv(type, static_cast<uint16_t>(bytes.size()), reinterpret_cast<const uint8_t*>(bytes.data())));
}
}

CAuthKeyPacket::CAuthKeyPacket() : CSnacPacket(0, 0, 0, 0, 0, 0) {}

uint32_t CAuthKeyPacket::Unpack(const uint8_t* data, int size)
{
    uint32_t h = CSnacPacket::Unpack(data, size);
    if (!h || m_family != kFamilyAuth || m_subtype != 7)
        return 0;
    CWireReader in(data, size, h);
    uint16_t length = in.U16();
    const uint8_t* key = in.Bytes(length);
    if (!in.Ok())
        return 0;
    m_key.assign(key, key + length);
    return static_cast<uint32_t>(in.Pos());
}

void CAuthKeyPacket::GetKey(const uint8_t*& key, uint16_t& length) const
{
    key = m_key.empty() ? nullptr : m_key.data();
    length = static_cast<uint16_t>(m_key.size());
}

CLoginReplyPacket::CLoginReplyPacket() : CSnacPacket(0, 0, 0, 0, 0, 0), m_bosPort(0), m_errorCode(0) {}

uint32_t CLoginReplyPacket::Unpack(const uint8_t* data, int size)
{
    uint32_t h = CSnacPacket::Unpack(data, size);
    if (!h)
        return 0;
    CTlvChain chain;
    uint32_t taken = chain.Parse(data + h, size - static_cast<int>(h));
    m_screenName = CZavString();
    m_bosHost = CZavString();
    m_bosPort = 0;
    m_cookie.clear();
    int counted = 0;
    for (int i = 0; i < chain.GetCount(); ++i)
    {
        const CTlv& t = chain[i];
        switch (t.GetType())
        {
        case 1:
            m_screenName = Wire::Decode(t.GetData(), t.GetLength(), Wire::kCodePageUtf8);
            ++counted;
            break;
        case 5:
        {
            CZavString address = Wire::Decode(t.GetData(), t.GetLength(), Wire::kCodePageAnsi);
            int colon = address.Find(0, CZavString(L":"));
            // Without a colon the whole text is the host and the port stays 0.
            m_bosHost = colon < 0 ? address : address.Substring(0, colon);
            m_bosPort = 0;
            if (colon >= 0)
            {
                const unsigned short* u = address.Data();
                for (int k = colon + 1; k < address.GetLength() && u[k] >= '0' && u[k] <= '9'; ++k)
                    m_bosPort = m_bosPort * 10 + (u[k] - '0');
            }
            ++counted;
            break;
        }
        case 6:
            m_cookie.assign(t.GetData(), t.GetData() + t.GetLength());
            ++counted;
            break;
        }
    }
    m_errorCode = 0;
    const CTlv* error = chain.Find(8);
    if (counted < 3 && error)
        m_errorCode = error->GetU16();
    return h + taken;
}

CZavString CLoginReplyPacket::ErrorText(uint16_t code)
{
    if (code < 1 || code > 34 || code == 31 || code == 33)
        return CZavString();
    unsigned int id = code <= 30 ? 122 + code : (code == 32 ? 153 : 154);
    return GetUvoText(id);
}

CZavString CLoginReplyPacket::GetErrorText() const
{
    return ErrorText(m_errorCode);
}

CAuthKeyRequestPacket::CAuthKeyRequestPacket(uint16_t sequence, uint32_t requestId, const CZavString& screenName)
    : CSnacPacket(sequence, 0, kFamilyAuth, 6, 0, requestId),
      m_name(Wire::Encode(screenName, Wire::kCodePageUtf8, Wire::kMaxPayload - 14))
{
}

bool CAuthKeyRequestPacket::WriteFrame(CWireWriter& out)
{
    WriteSnacHeader(out);
    out.U16(1);
    out.U16(static_cast<uint16_t>(m_name.size()));
    out.Text(m_name);
    return FinishFrame(out);
}

CMd5LoginPacket::CMd5LoginPacket(uint16_t sequence, uint32_t requestId, const CZavString& screenName,
                                 const CAuthKeyPacket& key, const uint8_t passwordDigest[16])
    : CSnacPacket(sequence, 0, kFamilyAuth, 2, 0, requestId)
{
    // The fixed items take 93 bytes of the chain; the name gets the rest.
    AddText(m_chain, 0x0001, Wire::Encode(screenName, Wire::kCodePageUtf8, Wire::kMaxPayload - 10 - 93 - 4));
    const uint8_t* keyBytes = nullptr;
    uint16_t keyLength = 0;
    key.GetKey(keyBytes, keyLength);
    uint8_t hash[16];
    ComputeHash(keyBytes, keyLength, passwordDigest, hash);
    m_chain.Add(CTlv(0x0025, 16, hash));
    m_chain.Add(CTlv(0x004C, 0, nullptr));
    AddText(m_chain, 0x0003, "Uvo Client");
    m_chain.Add(CTlv(0x0017, static_cast<uint16_t>(6)));
    m_chain.Add(CTlv(0x0018, static_cast<uint16_t>(5)));
    m_chain.Add(CTlv(0x0019, static_cast<uint16_t>(0)));
    m_chain.Add(CTlv(0x001A, static_cast<uint16_t>(1005)));
    m_chain.Add(CTlv(0x0016, static_cast<uint16_t>(266)));
    m_chain.Add(CTlv(0x0014, static_cast<uint32_t>(30007)));
    m_chain.Add(CTlv(0x000F, static_cast<uint16_t>(0x7275)));
    m_chain.Add(CTlv(0x000E, static_cast<uint16_t>(0x7275)));
    m_chain.Add(CTlv(0x0094, static_cast<uint8_t>(0)));
}

void CMd5LoginPacket::ComputeHash(const uint8_t* key, int keyLength, const uint8_t passwordDigest[16],
                                  uint8_t hash[16])
{
    static const char kClient[] = "AOL Instant Messenger (SM)";
    std::string input;
    if (key && keyLength > 0)
        input.assign(reinterpret_cast<const char*>(key), keyLength);
    input.append(reinterpret_cast<const char*>(passwordDigest), 16);
    input.append(kClient, sizeof(kClient) - 1);
    CMD5::Hash(input.data(), static_cast<unsigned int>(input.size()), hash);
}

bool CMd5LoginPacket::WriteFrame(CWireWriter& out)
{
    WriteSnacHeader(out);
    uint32_t size = m_chain.GetPackedSize();
    if (size > static_cast<uint32_t>(Wire::kMaxPayload))
        return false;
    if (uint8_t* block = out.Reserve(static_cast<int>(size)))
        m_chain.PackTo(block, false);
    return FinishFrame(out);
}
