// The sign-on, service, location, typing, authorization and server-list frames that the account sends.
#include <windows.h>
#include <memory>
#include "AuthPackets.h"
#include "Capabilities.h"
#include "LocationPackets.h"
#include "LoginChannel.h"
#include "MessagePackets.h"
#include "OscarTestUtil.h"
#include "RatePackets.h"
#include "ServicePackets.h"
#include "SsiPackets.h"

namespace
{
const char* const kTyping = "56 3F C8 09 0B 6F 41 BD 9F 79 42 26 09 DF A2 F3";

CTlvChain BodyChain(const Bytes& frame, size_t at)
{
    CTlvChain chain;
    chain.Parse(frame.data() + at, static_cast<int>(frame.size() - at));
    return chain;
}

Bytes TlvData(const CTlv* t)
{
    return t ? Bytes(t->GetData(), t->GetData() + t->GetLength()) : Bytes();
}
}

TEST(Outgoing, AuthKeyRequest)
{
    CAuthKeyRequestPacket p(0x0A0B, 0x11223344, CZavString(L"12345"));
    Bytes f = PackOf(p);
    EXPECT_EQ("2A 02 0A 0B 00 13 00 17 00 06 00 00 11 22 33 44 00 01 00 05 31 32 33 34 35", Hex(f));
}

TEST(Outgoing, Md5LoginChainAndDigest)
{
    // Expected digest from Python: hashlib.md5(b"1234567890" + md5(b"secret") + b"AOL Instant Messenger (SM)").
    Bytes password = B("5ebe2294ecd0e0f08eab7690d2a6ee69");
    Bytes keyFrame = Snac(0x17, 0x07, Wr().U16(10).Str("1234567890").v);
    CAuthKeyPacket key;
    ASSERT_EQ(16u + 12, key.Unpack(keyFrame.data(), static_cast<int>(keyFrame.size())));
    CMd5LoginPacket p(1, 2, CZavString(L"123456789"), key, password.data());
    Bytes f = PackOf(p);
    CTlvChain chain = BodyChain(f, 16);
    EXPECT_EQ(f.size() - 16, chain.GetPackedSize());
    const uint16_t order[] = {0x01, 0x25, 0x4C, 0x03, 0x17, 0x18, 0x19, 0x1A, 0x16, 0x14, 0x0F, 0x0E, 0x94};
    ASSERT_EQ(13, chain.GetCount());
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(order[i], chain[i].GetType()) << i;
    EXPECT_EQ("123456789", std::string(chain[0].GetData(), chain[0].GetData() + chain[0].GetLength()));
    EXPECT_EQ("05 4B 24 94 F6 D2 23 07 8F 90 B1 D1 33 3B 75 7F", Hex(TlvData(&chain[1])));
    EXPECT_EQ(0, chain[2].GetLength());
    EXPECT_EQ("Uvo Client", std::string(chain[3].GetData(), chain[3].GetData() + 10));
    EXPECT_EQ("00 06", Hex(TlvData(&chain[4])));
    EXPECT_EQ("00 05", Hex(TlvData(&chain[5])));
    EXPECT_EQ("00 00", Hex(TlvData(&chain[6])));
    EXPECT_EQ("03 ED", Hex(TlvData(&chain[7])));
    EXPECT_EQ("01 0A", Hex(TlvData(&chain[8])));
    EXPECT_EQ("00 00 75 37", Hex(TlvData(&chain[9])));
    EXPECT_EQ("72 75", Hex(TlvData(&chain[10])));
    EXPECT_EQ("72 75", Hex(TlvData(&chain[11])));
    EXPECT_EQ("00", Hex(TlvData(&chain[12])));

    // A key that is not ASCII, hashed on its own.
    Bytes key2;
    for (int i = 200; i < 256; ++i)
        key2.push_back(static_cast<uint8_t>(i));
    for (int i = 0; i < 44; ++i)
        key2.push_back(static_cast<uint8_t>(i));
    uint8_t hash[16];
    CMd5LoginPacket::ComputeHash(key2.data(), static_cast<int>(key2.size()), password.data(), hash);
    EXPECT_EQ("2F 0D 08 19 A6 88 F6 74 FF D2 51 5A 9B ED 58 DE", Hex(hash, 16));
}

TEST(Outgoing, BosLoginCarriesCookie)
{
    Bytes reply = Snac(0x17, 0x03, Wr().Tlv(1, B("31")).Tlv(5, Bytes{'h', ':', '1'}).Tlv(6, B("C0 FF EE")).v);
    CLoginReplyPacket login;
    ASSERT_GT(login.Unpack(reply.data(), static_cast<int>(reply.size())), 0u);
    CBosLoginPacket p(77, login);
    EXPECT_EQ("2A 01 00 4D 00 0B 00 00 00 01 00 06 00 03 C0 FF EE", Hex(PackOf(p)));
}

TEST(Outgoing, ServiceFrames)
{
    CRateRequestPacket rate(1, 0x55);
    EXPECT_EQ("2A 02 00 01 00 0A 00 01 00 06 00 00 00 00 00 55", Hex(PackOf(rate)));

    Wr body;
    body.U16(3);
    for (int i = 1; i <= 3; ++i)
        body.U16(i).Zeros(33);
    for (int i = 1; i <= 3; ++i)
        body.U16(i).U16(0);
    Bytes classesFrame = Snac(1, 7, body.v);
    CRateClassesPacket classes;
    ASSERT_GT(classes.Unpack(classesFrame.data(), static_cast<int>(classesFrame.size())), 0u);
    CRateAckPacket ack(classes, 9);
    EXPECT_EQ("2A 02 00 09 00 10 00 01 00 08 00 00 00 00 00 08 00 01 00 02 00 03", Hex(PackOf(ack)));

    CFamilyVersionsPacket versions(2, 3);
    versions.AddFamily({0x0001, 0x0004});
    versions.AddFamily({0x0013, 0x0004});
    EXPECT_EQ("2A 02 00 02 00 12 00 01 00 17 00 00 00 00 00 03 00 01 00 04 00 13 00 04", Hex(PackOf(versions)));

    CClientReadyPacket ready(4, 5);
    Bytes r = PackOf(ready);
    EXPECT_EQ(104u, r.size());
    EXPECT_EQ("00 22 00 01 01 10 16 4F", Hex(Sub(r, 16, 8)));
    EXPECT_EQ("00 0B 00 01 01 10 16 4F", Hex(Sub(r, 96, 8)));

    CMessageParamsPacket params(6, 7, 1, 11, 8000, 999, 999, 0);
    Bytes m = PackOf(params);
    EXPECT_EQ(32u, m.size());
    EXPECT_EQ("00 01 00 00 00 0B 1F 40 03 E7 03 E7 00 00 00 00", Hex(Sub(m, 16, 16)));
}

TEST(Outgoing, SetStatusWordInNetworkOrder)
{
    struct Case
    {
        uint16_t flags, status;
        bool extended;
        size_t size;
        const char* tlv6;
    } cases[] = {
        {0x1000, 0x0100, true, 77, "00 06 00 04 10 00 01 00"},  // Invisible goes out as 01 00
        {0x1000, 0x0001, false, 65, "00 06 00 04 10 00 00 01"}, // Away goes out as 00 01
        {0x0000, 0x2001, false, 65, "00 06 00 04 00 00 20 01"},
    };
    for (const Case& c : cases)
    {
        CSetStatusPacket p(1, 2, c.flags, c.status, c.extended);
        Bytes f = PackOf(p);
        EXPECT_EQ(c.size, f.size());
        EXPECT_EQ(c.tlv6, Hex(Sub(f, 16, 8)));
        size_t tlvC = c.extended ? 30 : 24;
        EXPECT_EQ("00 0C 00 25", Hex(Sub(f, tlvC, 4)));
        EXPECT_EQ(c.extended ? "00 00 33 8B" : "00 00 10 00", Hex(Sub(f, tlvC + 4 + 15, 4)));
        if (c.extended)
        {
            EXPECT_EQ("00 08 00 02 00 00", Hex(Sub(f, 24, 6)));
            EXPECT_EQ("00 1F 00 02 00 00", Hex(Sub(f, f.size() - 6, 6)));
        }
    }
}

TEST(Outgoing, Capabilities)
{
    CCapabilityTable table;
    const CCapability* xs = table.FindByName(CZavString(L"capXS5pic"));
    ASSERT_NE(nullptr, xs);
    struct Case
    {
        int form; // 0: A with the x-status, 1: B
        uint8_t typing, full;
        int tlvLength;
    } cases[] = {{1, 0, 1, 192}, {1, 1, 1, 192}, {0, 1, 0, 128}, {0, 0, 0, 112}, {1, 0, 0, 96}, {1, 1, 0, 112}};
    for (const Case& c : cases)
    {
        Bytes f = c.form == 0 ? PackOf(*std::unique_ptr<CSnacPacket>(new CSetCapabilitiesPacket(1, 2, c.typing, *xs)))
                              : PackOf(*std::unique_ptr<CSnacPacket>(new CSetCapabilitiesPacket(1, 2, c.typing, c.full)));
        EXPECT_EQ(static_cast<size_t>(c.tlvLength + 20), f.size());
        EXPECT_EQ(c.tlvLength, f[18] << 8 | f[19]);
        Bytes caps = Sub(f, 20, c.tlvLength);
        if (c.full)
        {
            EXPECT_EQ(kTyping, Hex(Sub(caps, 0, 16)));
            EXPECT_EQ("1A 09 3C 6C D7 FD 4E C5 9D 51 A6 47 4E 34 F5 A0", Hex(Sub(caps, 176, 16)));
            continue;
        }
        EXPECT_EQ("09 46 00 00 4C 7F 11 D1 82 22 44 45 53 54 00 00", Hex(Sub(caps, 0, 16)));
        EXPECT_EQ("56 3F C8 09 0B 6F 41 5A 61 76 20 20 20 20 20 21", Hex(Sub(caps, 80, 16)));
        if (c.form == 0)
        {
            EXPECT_EQ(Hex(xs->m_guid, 16), Hex(Sub(caps, 96, 16)));
        }
        if (c.typing)
        {
            EXPECT_EQ(kTyping, Hex(Sub(caps, c.tlvLength - 16, 16)));
        }
    }
}

TEST(Outgoing, TypingNotification)
{
    struct Case
    {
        uint16_t notification;
        const char* wire;
    } cases[] = {{0, "00 02"}, {1, "00 01"}, {2, "00 00"}, {9, "00 00"}};
    for (const Case& c : cases)
    {
        CTypingNotificationPacket p(1, 2, CZavString(L"777"), c.notification);
        Bytes f = PackOf(p);
        EXPECT_EQ(23u + 3 + 6, f.size());
        EXPECT_EQ("00 00 00 00 00 00 00 00 00 01 03 37 37 37", Hex(Sub(f, 16, 14)));
        EXPECT_EQ(c.wire, Hex(Sub(f, 30, 2)));
        CTypingNotificationPacket back;
        back.m_notification = 7;
        EXPECT_EQ(32u, back.Unpack(f.data(), static_cast<int>(f.size())));
        EXPECT_EQ(c.notification > 2 ? 2 : c.notification, back.m_notification);
        EXPECT_EQ(L"777", W(back.m_screenName));
    }
    Bytes odd = Snac(4, 0x14, Wr().Zeros(8).U16(1).U8(1).Str("5").U16(5).v);
    CTypingNotificationPacket back;
    back.m_notification = 1;
    EXPECT_GT(back.Unpack(odd.data(), static_cast<int>(odd.size())), 0u);
    EXPECT_EQ(1, back.m_notification);
}

TEST(Outgoing, Authorization)
{
    CSendAuthRequestPacket req(1, 2, CZavString(L"42"), CZavString(L"hi"));
    Bytes f = PackOf(req);
    EXPECT_EQ(15u + 2 + 2 + 6, f.size());
    EXPECT_EQ("02 34 32 00 02 68 69 00 00", Hex(Sub(f, 16, 9)));

    CSendAuthReplyPacket reply(1, 2, CZavString(L"42"), 7);
    Bytes r = PackOf(reply);
    EXPECT_EQ(14u + 2 + 6, r.size());
    EXPECT_EQ("02 34 32 01 00 00", Hex(Sub(r, 16, 6)));
}

TEST(Outgoing, SsiItems)
{
    CTlvChain empty;
    CSsiDeleteItemPacket del(1, 2, CZavString(L"Friends"), 3, 4, 1, empty);
    Bytes d = PackOf(del);
    EXPECT_EQ(20u + 7 + 6, d.size());
    EXPECT_EQ("00 13 00 0A", Hex(Sub(d, 6, 4)));
    EXPECT_EQ("00 07 46 72 69 65 6E 64 73 00 03 00 04 00 01 00 00", Hex(Sub(d, 16, 17)));

    CTlvChain chain;
    chain.Add(CTlv(0x0131, 2, B("41 42").data()));
    chain.Add(CTlv(0x0066, 0, nullptr));
    CSsiAddItemPacket add(1, 2, CZavString(L"9"), 1, 2, 0, chain);
    Bytes a = PackOf(add);
    EXPECT_EQ("00 13 00 08", Hex(Sub(a, 6, 4)));
    EXPECT_EQ("00 01 39 00 01 00 02 00 00 00 0A 01 31 00 02 41 42 00 66 00 00", Hex(Sub(a, 16, 100)));
    CSsiModifyItemPacket mod(1, 2, CZavString(L"9"), 1, 2, 0, chain);
    EXPECT_EQ("00 13 00 09", Hex(Sub(PackOf(mod), 6, 4)));

    // A chain the frame cannot describe is refused whole, and nothing is written.
    CTlvChain huge;
    Bytes big(60000, 1);
    huge.Add(CTlv(1, 60000, big.data()));
    huge.Add(CTlv(2, 6000, big.data()));
    CSsiAddItemPacket tooBig(1, 2, CZavString(L"x"), 1, 2, 0, huge);
    EXPECT_EQ(0u, tooBig.GetPackedSize());
    uint8_t guard[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(0u, tooBig.Pack(guard));
    EXPECT_EQ(0xEE, guard[0]);
}

TEST(Outgoing, LongNamesAreCutAtCharacterBoundaries)
{
    // 300 ASCII characters: the u8 length holds 255.
    std::wstring ascii(300, L'a');
    CSendAuthReplyPacket a(1, 2, CZavString(ascii.c_str()), 1);
    Bytes f = PackOf(a);
    EXPECT_EQ(255, f[16]);
    EXPECT_EQ(16u + 1 + 255 + 3, f.size());
    // 200 Cyrillic letters are 400 UTF-8 bytes: 127 whole letters fit.
    std::wstring cyr(200, L'\x0416');
    CSendAuthRequestPacket r(1, 2, CZavString(cyr.c_str()), CZavString(L""));
    Bytes g = PackOf(r);
    EXPECT_EQ(254, g[16]);
    EXPECT_EQ(0xD0, g[17 + 252]);
    EXPECT_EQ(0x96, g[17 + 253]);
    EXPECT_EQ("00 00 00 00", Hex(Sub(g, 17 + 254, 4)));
    // A surrogate pair is never split: 63 pairs (252 bytes) and not half of the 64th.
    std::wstring pairs;
    for (int i = 0; i < 70; ++i)
        pairs += L"\xD83D\xDE00";
    CSendAuthReplyPacket s(1, 2, CZavString(pairs.c_str()), 1);
    Bytes h = PackOf(s);
    EXPECT_EQ(252, h[16]);
}
