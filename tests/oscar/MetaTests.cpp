// Meta requests (little-endian blocks inside TLV 1) and the replies to them.
#include "MetaPackets.h"
#include "OscarTestUtil.h"

namespace
{
// The body of TLV 1's value behind the 10-byte block header, and the lengths.
struct MetaFrame
{
    Bytes frame;
    int tlvLength;
    int blockSize;
    Bytes data;
};

MetaFrame Split(const Bytes& f)
{
    MetaFrame m;
    m.frame = f;
    m.tlvLength = f[18] << 8 | f[19];
    m.blockSize = f[20] | f[21] << 8;
    m.data = Sub(f, 30, f.size());
    return m;
}

// A meta reply frame: TLV 1 holding the block header and the command data.
Bytes Reply(uint16_t command, const Bytes& data, uint32_t owner = 1000, uint16_t seq = 2)
{
    Wr block;
    block.U16LE(static_cast<unsigned>(data.size() + 8)).U32LE(owner).U16LE(command).U16LE(seq).Raw(data);
    return Snac(0x15, 0x03, Wr().Tlv(1, block.v).v);
}

Bytes MetaText(const std::string& s)
{
    return Wr().U16LE(static_cast<unsigned>(s.size() + 1)).Str(s).U8(0).v;
}
}

TEST(Meta, Requests)
{
    CMetaSearchByUinPacket uin(1, 2, 1000, 3, 1000000);
    MetaFrame u = Split(PackOf(uin));
    EXPECT_EQ(20, u.tlvLength);
    EXPECT_EQ(18, u.blockSize);
    EXPECT_EQ("E8 03 00 00 D0 07 03 00", Hex(Sub(u.frame, 22, 8)));
    EXPECT_EQ("69 05 36 01 04 00 40 42 0F 00", Hex(u.data));
    EXPECT_EQ(34, u.frame[5]) << "payload length L + 14";

    CMetaSearchByEmailPacket mail(1, 2, 1000, 3, CZavString(L"a@b.cd.efg"));
    MetaFrame m = Split(PackOf(mail));
    EXPECT_EQ(29, m.tlvLength);
    EXPECT_EQ("73 05 5E 01 0D 00 0B 00 61 40 62 2E 63 64 2E 65 66 67 00", Hex(m.data));

    CMetaFullInfoRequestPacket full(1, 2, 1000, 3, 0x01020304);
    MetaFrame fi = Split(PackOf(full));
    EXPECT_EQ(16, fi.tlvLength);
    EXPECT_EQ("D0 04 04 03 02 01", Hex(fi.data));

    CTlvChain details;
    details.Add(CTlv(0x0154, 3, B("02 00 41").data()));
    CMetaSetInfoPacket set(1, 2, 1000, 3, details);
    MetaFrame s = Split(PackOf(set));
    EXPECT_EQ(7 + 12, s.tlvLength);
    EXPECT_EQ("3A 0C 54 01 03 00 02 00 41", Hex(s.data));

    CMetaRequestPacket bare(1, 2, 10, 1000, CMetaRequestPacket::kCommandOfflineMessages, 3);
    MetaFrame b = Split(PackOf(bare));
    EXPECT_EQ(30u, b.frame.size());
    EXPECT_EQ(10, b.tlvLength);
    EXPECT_EQ(8, b.blockSize);
}

TEST(Meta, SearchByDetails)
{
    struct Case
    {
        const char* what;
        void (*fill)(CUvoSearchRequest&);
        const char* data;
    } cases[] = {
        {"nothing but online only", [](CUvoSearchRequest& r) { r.m_onlineOnly = 1; }, "5F 05 30 02 01 00 01"},
        {"past background", [](CUvoSearchRequest& r) {
             r.m_pastBackgroundCode = 3;
             r.m_keywords = CZavString(L"xy");
         }, "5F 05 D6 01 07 00 03 00 03 00 78 79 00 30 02 01 00 00"},
        {"out-of-range values", [](CUvoSearchRequest& r) {
             r.m_language = 255;
             r.m_country = 0xFFFF;
             r.m_occupation = 0xFFFF;
             r.m_maritalStatus = 255;
         }, "5F 05 30 02 01 00 00"},
        {"every field", [](CUvoSearchRequest& r) {
             r.m_nickName = CZavString(L"n");
             r.m_firstName = CZavString(L"f");
             r.m_lastName = CZavString(L"l");
             r.m_email = CZavString(L"e");
             r.m_language = 2;
             r.m_gender = 1;
             r.m_lowestAge = 18;
             r.m_highestAge = 22;
             r.m_maritalStatus = 4;
             r.m_country = 7;
             r.m_city = CZavString(L"c");
             r.m_occupation = 9;
             r.m_organizationCode = 1;
             r.m_interestCode = 2;
             r.m_keywords = CZavString(L"k");
         },
         "5F 05 54 01 04 00 02 00 6E 00 40 01 04 00 02 00 66 00 4A 01 04 00 02 00 6C 00 5E 01 04 00 02 00 65 00 "
         "86 01 02 00 02 00 7C 01 01 00 01 68 01 04 00 12 00 16 00 3E 03 01 00 04 A4 01 02 00 07 00 "
         "90 01 04 00 02 00 63 00 CC 01 02 00 09 00 FE 01 06 00 01 00 02 00 6B 00 EA 01 06 00 02 00 02 00 6B 00 "
         "30 02 01 00 00"},
    };
    for (const Case& c : cases)
    {
        CUvoSearchRequest r;
        c.fill(r);
        CMetaSearchByDetailsPacket p(1, 2, 1000, 3, &r);
        MetaFrame m = Split(PackOf(p));
        EXPECT_EQ(c.data, Hex(m.data)) << c.what;
        EXPECT_EQ(static_cast<int>(m.data.size()) + 10, m.tlvLength) << c.what;
        EXPECT_EQ(m.tlvLength - 2, m.blockSize) << c.what;
    }
    CUvoSearchRequest empty;
    CMetaSearchByDetailsPacket p(1, 2, 1000, 3, &empty);
    EXPECT_EQ(17, Split(PackOf(p)).tlvLength);
}

TEST(Meta, RequestTextsUseAnsiCodePage)
{
    // Wine runs the tests with the ANSI code page 1251: Cyrillic is one byte each.
    CMetaSearchByEmailPacket mail(1, 2, 1000, 3, CZavString(L"\x0416@x"));
    MetaFrame m = Split(PackOf(mail));
    EXPECT_EQ("73 05 5E 01 06 00 04 00 C6 40 78 00", Hex(m.data));
}

TEST(Meta, ReplyHeaderAndInfoSubtype)
{
    Bytes f = Reply(0x07DA, B("C8 00 0A"));
    CMetaReplyPacket base;
    EXPECT_EQ(30u, base.Unpack(f.data(), static_cast<int>(f.size())));
    EXPECT_EQ(1000u, base.m_owner);
    EXPECT_EQ(0x07DA, base.m_command);
    EXPECT_EQ(2, base.m_metaSequence);
    CMetaInfoReplyPacket info;
    EXPECT_EQ(32u, info.Unpack(f.data(), static_cast<int>(f.size())));
    EXPECT_TRUE(info.IsSuccess());
    Bytes other = Reply(0x07DA, B("C9 00 0A"));
    EXPECT_EQ(0u, CMetaInfoReplyPacket().Unpack(other.data(), static_cast<int>(other.size())));
    Bytes notTlv1 = Snac(0x15, 0x03, Wr().Tlv(2, B("00 00 00 00 00 00 00 00 00 00")).v);
    EXPECT_EQ(0u, CMetaReplyPacket().Unpack(notTlv1.data(), static_cast<int>(notTlv1.size())));
}

TEST(Meta, InformationReplies)
{
    Wr basic;
    basic.Raw(B("C8 00 0A"));
    const char* names[] = {"nick", "first", "last", "e@x", "city", "st", "1", "2", "addr", "3", "zip"};
    for (const char* n : names)
        basic.Raw(MetaText(n));
    basic.U16LE(7).U8(1).U8(2).U8(3).U8(4).U8(5);
    Bytes f = Reply(0x07DA, basic.v);
    CMetaBasicInfoPacket b;
    EXPECT_EQ(f.size(), b.Unpack(f.data(), static_cast<int>(f.size())));
    EXPECT_TRUE(b.IsSuccess());
    EXPECT_EQ(L"nick", W(b.m_nickName));
    EXPECT_EQ(L"zip", W(b.m_homeZip));
    EXPECT_EQ(7, b.m_homeCountry);
    EXPECT_EQ(5, b.m_publishEmail);
    EXPECT_EQ(0u, CMetaWorkInfoPacket().Unpack(f.data(), static_cast<int>(f.size()))) << "another subtype";

    Bytes failed = Reply(0x07DA, B("C8 00 14"));
    CMetaBasicInfoPacket bf;
    EXPECT_EQ(33u, bf.Unpack(failed.data(), static_cast<int>(failed.size())));
    EXPECT_FALSE(bf.IsSuccess());

    Wr interests;
    interests.Raw(B("F0 00 0A")).U8(6);
    for (int i = 0; i < 6; ++i)
        interests.U16LE(100 + i).Raw(MetaText("k" + std::to_string(i)));
    Bytes fi = Reply(0x07DA, interests.v);
    CMetaInterestsPacket in;
    EXPECT_EQ(30u + 3 + 1 + 4 * 7, in.Unpack(fi.data(), static_cast<int>(fi.size())));
    EXPECT_EQ(4, in.m_count);
    EXPECT_EQ(103, in.m_categories[3]);
    EXPECT_EQ(L"k3", W(in.m_keywords[3]));

    Bytes about = Reply(0x07DA, Wr().Raw(B("E6 00 0A")).Raw(MetaText("\xC6\xE8")).v);
    CMetaAboutPacket a;
    EXPECT_EQ(about.size(), a.Unpack(about.data(), static_cast<int>(about.size())));
    EXPECT_EQ(L"\x0416\x0438", W(a.m_about)) << "reply texts are code page 1251";

    Wr more;
    more.Raw(B("DC 00 0A")).U16LE(30).U8(2).Raw(MetaText("http://x")).U16LE(1990).U8(5).U8(6).U8(1).U8(2).U8(3)
        .Zeros(2).Raw(MetaText("oc")).Raw(MetaText("os")).U16LE(9).U8(1).Zeros(4).Raw(MetaText("id")).Zeros(8)
        .Raw(MetaText("le"));
    Bytes fm = Reply(0x07DA, more.v);
    CMetaMoreInfoPacket mo;
    EXPECT_EQ(fm.size(), mo.Unpack(fm.data(), static_cast<int>(fm.size())));
    EXPECT_EQ(1990, mo.m_birthYear);
    EXPECT_EQ(L"os", W(mo.m_originalState));
    EXPECT_EQ(L"le", W(mo.m_localizationEmail));

    Wr work;
    work.Raw(B("D2 00 0A"));
    for (int i = 0; i < 6; ++i)
        work.Raw(MetaText("w" + std::to_string(i)));
    work.U16LE(3).Raw(MetaText("co")).Raw(MetaText("de")).Raw(MetaText("po")).U16LE(4).Raw(MetaText("web"));
    Bytes fw = Reply(0x07DA, work.v);
    CMetaWorkInfoPacket wo;
    EXPECT_EQ(fw.size(), wo.Unpack(fw.data(), static_cast<int>(fw.size())));
    EXPECT_EQ(L"w5", W(wo.m_workZip));
    EXPECT_EQ(L"web", W(wo.m_webPage));
}

TEST(Meta, OfflineMessage)
{
    Bytes f = Reply(0x0041, Wr().U32LE(123456).U16LE(2026).U8(12).U8(26).U8(8).U8(30).U8(1).U8(0).U16LE(6)
                                 .Str("hello").U8(0).v);
    COfflineMessagePacket p;
    EXPECT_EQ(30u + 14 + 6, p.Unpack(f.data(), static_cast<int>(f.size())));
    EXPECT_EQ(L"hello", W(p.m_text));
    EXPECT_EQ(L"123456", W(p.GetSenderUin()));
    EXPECT_EQ(2026, p.m_year);
    EXPECT_EQ(30, p.m_minute);
}

TEST(Meta, SearchResults)
{
    Wr user;
    user.U8(0x0A).U16LE(0).U32LE(555).Raw(MetaText("nick")).Raw(MetaText("f")).Raw(MetaText("l")).U16LE(0)
        .U8(1).U16LE(2).U8(3).U16LE(44);
    Bytes last = Reply(0x07DA, Wr().U16LE(0x01AE).Raw(user.v).v);
    CMetaSearchResultPacket p;
    EXPECT_EQ(last.size(), p.Unpack(last.data(), static_cast<int>(last.size())));
    EXPECT_TRUE(p.m_isLast);
    EXPECT_EQ(555u, p.m_result.m_number);
    EXPECT_EQ(L"nick", W(p.m_result.m_nickName));
    EXPECT_EQ(L"", W(p.m_result.m_email));
    EXPECT_EQ(44, p.m_result.m_age);

    struct Case
    {
        uint16_t subtype;
        uint8_t result;
        uint32_t expected;
    } cases[] = {{0x01A4, 0x32, 33}, {0x01A4, 0x14, 33}, {0x01A4, 0x33, 0}, {0x01A5, 0x32, 0}};
    for (const Case& c : cases)
    {
        Bytes f = Reply(0x07DA, Wr().U16LE(c.subtype).U8(c.result).v);
        CMetaSearchResultPacket q;
        EXPECT_EQ(c.expected, q.Unpack(f.data(), static_cast<int>(f.size())));
        EXPECT_FALSE(q.m_isLast);
    }

    // The same packet read again for a reply without a user keeps nothing of the user before.
    for (uint8_t none : {0x32, 0x14})
    {
        CMetaSearchResultPacket r;
        ASSERT_EQ(last.size(), r.Unpack(last.data(), static_cast<int>(last.size())));
        Bytes empty = Reply(0x07DA, Wr().U16LE(0x01AE).U8(none).v);
        EXPECT_EQ(33u, r.Unpack(empty.data(), static_cast<int>(empty.size())));
        EXPECT_EQ(0u, r.m_result.m_number) << int(none);
        EXPECT_EQ(L"", W(r.m_result.m_nickName)) << int(none);
        EXPECT_EQ(0, r.m_result.m_age) << int(none);
    }
}
