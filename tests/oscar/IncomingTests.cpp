// The close frame, sign-on replies, service replies, user status, authorization and server-list replies.
#include "AuthPackets.h"
#include "BuddyPackets.h"
#include "CloseChannel.h"
#include "LoginChannel.h"
#include "OscarTestUtil.h"
#include "RatePackets.h"
#include "ServicePackets.h"
#include "SsiPackets.h"

// Each row is the payload of one channel 4 frame. The error code and its text come from TLV 8,
// while the disconnect text depends on TLV 9: value 1 names another computer, and value 2 or a
// missing TLV 9 gives the general text. Without TLV 8 the code is 0 and the error text empty. Code
// 31 shows that a code with no text of its own also yields an empty string.
TEST(Incoming, CloseFrame)
{
    struct Case
    {
        Bytes tlvs;
        uint16_t error;
        const wchar_t* errorText;
        const wchar_t* disconnectText;
    } cases[] = {
        {Wr().Tlv(8, B("00 05")).v, 5, L"Mismatch UIN or password, re-enter", L"Server error"},
        {Wr().Tlv(8, B("00 1F")).v, 31, L"", L"Server error"},
        {Wr().Tlv(9, B("00 01")).v, 0, L"", L"Your account used on another computer"},
        {Wr().Tlv(9, B("00 02")).v, 0, L"", L"Server error"},
        {Wr().Tlv(8, B("00 22")).v, 34, L"Account suspended because of your age (age < 13)", L"Server error"},
        {Wr().Tlv(8, B("00 20")).v, 32, L"Invalid SecurID", L"Server error"},
        {Wr().Tlv(8, B("00 01")).v, 1, L"Invalid UIN or password", L"Server error"},
    };
    for (const Case& c : cases)
    {
        Bytes f = Flap(4, 1, c.tlvs);
        CServerClosePacket p;
        // The returned offset covers the 6-byte FLAP header and the TLVs, so a single TLV with a
        // two-byte value gives 6 + 4 + 2 = 12.
        EXPECT_EQ(6u + c.tlvs.size(), p.Unpack(f.data(), static_cast<int>(f.size())));
        EXPECT_EQ(c.error, p.GetErrorCode());
        EXPECT_EQ(c.errorText, W(p.GetErrorText()));
        EXPECT_EQ(c.disconnectText, W(p.GetDisconnectText()));
    }
    // The payload is the valid one from the first row, so the refusal (result 0) can come from the
    // channel number alone.
    Bytes wrong = Flap(2, 1, Wr().Tlv(8, B("00 05")).v);
    CServerClosePacket p;
    EXPECT_EQ(0u, p.Unpack(wrong.data(), static_cast<int>(wrong.size())));
}

// The result is the offset behind the frame, 6 header bytes plus a 4-byte version = 10, or 0 for a
// refusal. Besides another version number, a payload one byte too long is refused, and so is one
// shorter than its header announces.
TEST(Incoming, Hello)
{
    struct Case
    {
        Bytes frame;
        uint32_t result;
    } cases[] = {
        {Flap(1, 1, B("00 00 00 01")), 10},
        {Flap(1, 1, B("00 00 00 02")), 0},
        {Flap(1, 1, B("00 00 00 01 00")), 0},
        {B("2A 01 00 01 00 04 00 00 00"), 0}, // payload cut short
    };
    for (const Case& c : cases)
    {
        CServerHelloPacket p;
        EXPECT_EQ(c.result, p.Unpack(c.frame.data(), static_cast<int>(c.frame.size())));
    }
}

TEST(Incoming, AuthKey)
{
    Bytes f = Snac(0x17, 0x07, Wr().U16(4).Str("abcd").v);
    CAuthKeyPacket p;
    // 6 FLAP bytes, 10 SNAC bytes, the 2-byte key length and 4 key bytes make 22.
    EXPECT_EQ(22u, p.Unpack(f.data(), static_cast<int>(f.size())));
    const uint8_t* key;
    uint16_t length;
    p.GetKey(key, length);
    EXPECT_EQ("61 62 63 64", Hex(key, length));
    // Same body under subtype 3, which is the login reply: the subtype must be checked before the
    // body is read as a key.
    Bytes wrong = Snac(0x17, 0x03, Wr().U16(4).Str("abcd").v);
    EXPECT_EQ(0u, CAuthKeyPacket().Unpack(wrong.data(), static_cast<int>(wrong.size())));
    // The length prefix says 5 but 4 bytes follow; accepting it would hand out a key that reaches
    // past the frame.
    Bytes cut = Snac(0x17, 0x07, Wr().U16(5).Str("abcd").v);
    EXPECT_EQ(0u, CAuthKeyPacket().Unpack(cut.data(), static_cast<int>(cut.size())));
}

// TLV 5 holds the address as "host:port". The port is read digit by digit, so "h:5190x9" still
// gives 5190, and an address without a colon gives port 0. The first row carries TLV 8 as well,
// yet its error stays 0 because the address and cookie are there; with TLV 8 alone, as in the
// third row, 00 18 is reported as 24.
TEST(Incoming, LoginReply)
{
    struct Case
    {
        Bytes body;
        uint16_t error;
        const wchar_t* host;
        uint32_t port;
        const wchar_t* errorText;
    } cases[] = {
        {Wr().Tlv(1, Bytes{'5'}).Tlv(5, B("68 6F 73 74 3A 35 31 39 30")).Tlv(6, B("01 02")).Tlv(8, B("00 05")).v, 0,
         L"host", 5190, L""},
        {Wr().Tlv(1, Bytes{'5'}).Tlv(5, B("68 3A 35 31 39 30 78 39")).Tlv(6, B("01")).v, 0, L"h", 5190, L""},
        {Wr().Tlv(1, Bytes{'5'}).Tlv(8, B("00 18")).v, 24, L"", 0,
         L"Rate limit exceeded (reservation). Please try to reconnect in a few minutes"},
        {Wr().Tlv(1, Bytes{'5'}).Tlv(5, B("68 6F 73 74")).Tlv(6, B("01")).v, 0, L"host", 0, L""},
    };
    for (const Case& c : cases)
    {
        Bytes f = Snac(0x17, 0x03, c.body);
        CLoginReplyPacket p;
        EXPECT_EQ(f.size(), p.Unpack(f.data(), static_cast<int>(f.size())));
        EXPECT_EQ(c.error, p.m_errorCode);
        EXPECT_EQ(c.host, W(p.m_bosHost));
        EXPECT_EQ(c.port, p.m_bosPort);
        EXPECT_EQ(c.errorText, W(p.GetErrorText()));
        EXPECT_EQ(L"5", W(p.m_screenName));
    }
    // A later cookie replaces an earlier one.
    Bytes f = Snac(0x17, 0x03, Wr().Tlv(6, B("01")).Tlv(6, B("02 03")).v);
    CLoginReplyPacket p;
    p.Unpack(f.data(), static_cast<int>(f.size()));
    EXPECT_EQ("02 03", Hex(p.m_cookie));
}

TEST(Incoming, FamiliesAndVersions)
{
    // Three family numbers and a stray seventh byte. The offset stops behind the last whole
    // number, 16 + 6 = 22, and the odd byte is neither an entry nor an error.
    Bytes f = Snac(1, 3, B("00 01 00 02 00 13 07"));
    CServerFamiliesPacket p;
    EXPECT_EQ(22u, p.Unpack(f.data(), static_cast<int>(f.size())));
    ASSERT_EQ(3, p.m_families.GetCount());
    EXPECT_EQ(0x13, p.m_families[2]);
    // Each pair takes 4 bytes, family then version. The trailing 00 15 is half a pair and is left
    // out: 16 + 8 = 24.
    Bytes v = Snac(1, 0x18, B("00 01 00 04 00 13 00 04 00 15"));
    CFamilyVersionsReplyPacket q;
    EXPECT_EQ(24u, q.Unpack(v.data(), static_cast<int>(v.size())));
    ASSERT_EQ(2, q.m_pairs.GetCount());
    EXPECT_EQ(0x13, q.m_pairs[1].family);
    Bytes wrong = Snac(1, 4, B("00 01"));
    EXPECT_EQ(0u, CServerFamiliesPacket().Unpack(wrong.data(), static_cast<int>(wrong.size())));
}

TEST(Incoming, RateClasses)
{
    // Builds a rate reply with the given number of 35-byte class records (2 for the id, 8 x 4 for
    // the parameters, 1 for the state). The groups are passed in separately so that a test can cut
    // them short while the class part stays valid.
    auto frame = [](int count, const Bytes& groups) {
        Wr w;
        w.U16(count);
        for (int i = 0; i < count; ++i)
            w.U16(i + 1).U32(10).U32(20).U32(30).U32(40).U32(50).U32(60).U32(70).U32(80).U8(3);
        w.Raw(groups);
        return Snac(1, 7, w.v);
    };
    // Group 1 lists three SNACs and group 2 none. A SNAC is kept as one 32-bit value with the
    // family in the upper half, so 0x00040006 is family 4, subtype 6.
    Bytes ok = frame(2, Wr().U16(1).U16(3).U32(0x00010002).U32(0x00010003).U32(0x00040006).U16(2).U16(0).v);
    CRateClassesPacket p;
    // Header 16, class count 2, two records 70, then group 1 with 4 + 12 bytes and group 2 with 4:
    // 108 in total.
    EXPECT_EQ(16u + 2 + 70 + 4 + 12 + 4, p.Unpack(ok.data(), static_cast<int>(ok.size())));
    ASSERT_EQ(2, p.m_classes.GetCount());
    EXPECT_EQ(80u, p.m_classes[0].params[7]);
    EXPECT_EQ(3, p.m_classes[0].state);
    ASSERT_EQ(3, p.m_classes[0].snacs.GetCount());
    EXPECT_EQ(0x00040006u, p.m_classes[0].snacs[2]);
    // A group is matched with the class at the same position, so the second class carries the id
    // of the second group even though that group is empty.
    EXPECT_EQ(2, p.m_classes[1].groupClassId);

    // Zero classes is a valid reply: header and count are consumed, 16 + 2 = 18. This must stay
    // distinct from 0, which means refused.
    Bytes none = frame(0, Bytes());
    EXPECT_EQ(18u, CRateClassesPacket().Unpack(none.data(), static_cast<int>(none.size())));
    // The second group has its id but no SNAC count.
    Bytes shortGroups = frame(2, Wr().U16(1).U16(3).U32(1).U32(2).U32(3).U16(2).v);
    EXPECT_EQ(0u, CRateClassesPacket().Unpack(shortGroups.data(), static_cast<int>(shortGroups.size())));
    // The group announces three SNACs and holds two.
    Bytes shortPairs = frame(1, Wr().U16(1).U16(3).U32(1).U32(2).v);
    EXPECT_EQ(0u, CRateClassesPacket().Unpack(shortPairs.data(), static_cast<int>(shortPairs.size())));
    // Two classes are announced, but just two bytes of the first record follow.
    Bytes shortClasses = Snac(1, 7, B("00 02 00 01"));
    EXPECT_EQ(0u, CRateClassesPacket().Unpack(shortClasses.data(), static_cast<int>(shortClasses.size())));
}

TEST(Incoming, OwnInfoBoundedByGivenSize)
{
    Bytes body = Wr().U8(3).Str("123").U16(0).U16(2).Tlv(1, B("00 10")).Tlv(6, B("00 00 00 00")).v;
    Bytes f = Snac(1, 0x0F, body);
    COwnInfoPacket p;
    // The offset ends where the TLV chain starts: 16 + 1 + 3 + 2 + 2 = 24. The chain is parsed but
    // not added, unlike in the close and login replies, where the offset covers the TLVs.
    EXPECT_EQ(16u + 8, p.Unpack(f.data(), static_cast<int>(f.size())));
    EXPECT_EQ(L"123", W(p.m_screenName));
    EXPECT_EQ(2, p.m_chain.GetCount());
    // The header claims a longer payload than the bytes given: parsing stops at size.
    Bytes lying = f;
    lying[4] = 0xFF;
    lying[5] = 0xFF;
    COwnInfoPacket q;
    // Two bytes fewer are passed in, which cuts the value of TLV 6, so the chain keeps TLV 1
    // alone. The offset is still 24 because it does not depend on the chain.
    EXPECT_EQ(24u, q.Unpack(lying.data(), static_cast<int>(lying.size()) - 2));
    EXPECT_EQ(1, q.m_chain.GetCount());
}

// Screen names are compared in a normal form: UTF-8 decoded, lower case, spaces removed. The
// status is the low 16 bits of TLV 6, so 10 00 01 00 gives 0x0100. Without TLV 6 it is derived
// from the user class in TLV 1: 0x30 gives 1 and 0x10 gives 0, so bit 0x20 decides. When both are
// present, TLV 6 wins.
TEST(Incoming, UserStatus)
{
    struct Case
    {
        Bytes name;
        Bytes tlvs;
        int count;
        const wchar_t* screenName;
        uint16_t status;
        int tlvsFound;
    } cases[] = {
        {Bytes{'A', 'b', ' ', 'C'}, Wr().Tlv(6, B("00 00 00 01")).v, 1, L"abc", 0x0001, 1},
        {Bytes{'x'}, Wr().Tlv(6, B("10 00 01 00")).v, 1, L"x", 0x0100, 1},
        {Bytes{'x'}, Wr().Tlv(1, B("00 30")).v, 1, L"x", 0x0001, 1},
        {Bytes{'x'}, Wr().Tlv(1, B("00 10")).v, 1, L"x", 0, 1},
        {B("D0 B6 20 D1 8F"), Wr().Tlv(1, B("00 10")).Tlv(6, B("00 00 00 10")).v, 2, L"\x0436\x044F", 0x0010, 2},
        {Bytes{'x'}, Wr().Tlv(1, B("00 10")).Tlv(6, B("00 00 00 10")).v, 1, L"x", 0, 1}, // TLV count limits
    };
    for (const Case& c : cases)
    {
        // The count is written apart from the TLVs themselves; the last row announces one but
        // supplies two, so its TLV 6 must stay unread and the status comes from TLV 1.
        Bytes body = Wr().U8(static_cast<unsigned>(c.name.size())).Raw(c.name).U16(7).U16(c.count).Raw(c.tlvs).v;
        Bytes f = Snac(3, 0x0B, body);
        CUserStatusPacket p;
        EXPECT_GT(p.Unpack(f.data(), static_cast<int>(f.size())), 0u);
        EXPECT_EQ(c.screenName, W(p.m_screenName));
        EXPECT_EQ(7, p.m_warningLevel);
        EXPECT_EQ(c.tlvsFound, p.m_chain.GetCount());
        EXPECT_EQ(c.status, p.GetStatus());
    }
}

TEST(Incoming, Authorization)
{
    Bytes req = Snac(0x13, 0x19, Wr().U8(2).Str("42").U16(5).Str("hello").U16(0).v);
    CAuthRequestPacket r;
    // The offset ends behind the reason: name 1 + 2, reason 2 + 5. The two zero bytes after it are
    // not counted.
    EXPECT_EQ(16u + 3 + 7, r.Unpack(req.data(), static_cast<int>(req.size())));
    EXPECT_EQ(L"42", W(r.m_screenName));
    EXPECT_EQ(L"hello", W(r.m_reason));
    Bytes rep = Snac(0x13, 0x1B, Wr().U8(2).Str("42").U8(1).U16(2).Str("no").v);
    CAuthReplyPacket a;
    EXPECT_GT(a.Unpack(rep.data(), static_cast<int>(rep.size())), 0u);
    EXPECT_EQ(1, a.m_granted);
    EXPECT_EQ(L"no", W(a.m_reason));
    Bytes res = Snac(0x13, 0x0E, B("00 0A 00 00"));
    CSsiResultPacket s;
    // Just the first result code is read, 16 + 2 = 18, although two more bytes follow.
    EXPECT_EQ(18u, s.Unpack(res.data(), static_cast<int>(res.size())));
    EXPECT_EQ(0x0A, s.m_resultCode);
}

TEST(Incoming, Roster)
{
    // A version byte, the item count, then two items. Each has a length-prefixed name, group id,
    // item id, type and the byte length of its TLVs. The first has no TLVs; the second has 6 bytes
    // of them, a 4-byte header and a 2-byte value.
    Bytes items = Wr()
                      .U8(0)
                      .U16(2)
                      .U16(7).Str("Friends").U16(1).U16(0).U16(1).U16(0)
                      .U16(3).Str("123").U16(1).U16(5).U16(0).U16(6).Tlv(0x131, B("41 42")).v;
    struct Case
    {
        uint16_t flags;
        bool withTime;
        uint32_t time;
    } cases[] = {{0, true, 0x5F000000}, {1, true, 0}, {0, false, 0}};
    for (const Case& c : cases)
    {
        Wr body;
        body.Raw(items);
        if (c.withTime)
            body.U32(0x5F000000);
        Bytes f = Snac(0x13, 0x06, body.v, c.flags);
        CSsiRosterPacket p;
        // The offset includes the 4 bytes of the time even when the frame has none. In the third
        // row it therefore lies 4 bytes past the end of the frame, so callers must not use it as
        // an index without a check.
        EXPECT_EQ(16u + items.size() + 4, p.Unpack(f.data(), static_cast<int>(f.size())));
        EXPECT_EQ(c.time, p.m_lastChange);
        ASSERT_EQ(2, p.m_items.GetCount());
        EXPECT_EQ(L"Friends", W(p.m_items[0].m_name));
        EXPECT_EQ(0, p.m_items[0].m_chain.GetCount());
        EXPECT_EQ(5, p.m_items[1].m_itemId);
        ASSERT_EQ(1, p.m_items[1].m_chain.GetCount());
        EXPECT_EQ(0x131, p.m_items[1].m_chain[0].GetType());
    }
    // One packet read again for a list without a time (flags bit 0, or no room) forgets the old time.
    for (const Case& c : cases)
    {
        // The first row does carry a usable time, so there is nothing to forget.
        if (c.withTime && c.flags == 0)
            continue;
        Bytes timed = Snac(0x13, 0x06, Wr().Raw(items).U32(0x5F000000).v);
        Wr body;
        body.Raw(items);
        if (c.withTime)
            body.U32(0x5F000000);
        Bytes f = Snac(0x13, 0x06, body.v, c.flags);
        CSsiRosterPacket p;
        // These two are ASSERTs because the check below proves nothing unless the first read
        // really stored a time.
        ASSERT_GT(p.Unpack(timed.data(), static_cast<int>(timed.size())), 0u);
        ASSERT_EQ(0x5F000000u, p.m_lastChange);
        EXPECT_GT(p.Unpack(f.data(), static_cast<int>(f.size())), 0u);
        EXPECT_EQ(0u, p.m_lastChange) << "flags " << c.flags << ", time " << c.withTime;
        EXPECT_EQ(2, p.m_items.GetCount());
    }
    // The stored cache: the body alone, no time behind it.
    CSsiRosterPacket cache;
    EXPECT_EQ(items.size() + 4, cache.UnpackBody(items.data(), static_cast<int>(items.size())));
    EXPECT_EQ(2, cache.m_items.GetCount());
    // An item whose TLV data runs past the end refuses the frame.
    Bytes bad = items;
    // The seventh byte from the end is the low byte of the last item's TLV length, in front of 6
    // bytes of data. Changing 6 to 0x20 announces 32 bytes where 6 are left.
    bad[bad.size() - 7] = 0x20;
    EXPECT_EQ(0u, CSsiRosterPacket().UnpackBody(bad.data(), static_cast<int>(bad.size())));
}

TEST(Incoming, ReusedPacketsReportTheSameOffset)
{
    // Parse returns the size of the whole chain; the parsers must not add a chain
    // that still holds the previous frame's items to their offset.
    Bytes close = Flap(4, 1, Wr().Tlv(8, B("00 05")).Tlv(9, B("00 01")).v);
    CServerClosePacket c;
    EXPECT_EQ(close.size(), c.Unpack(close.data(), static_cast<int>(close.size())));
    // The frame is 6 + 6 + 6 = 18 bytes. If the old chain were still there, the second read would
    // add its 12 bytes again and return 30, and the count below would be 4.
    EXPECT_EQ(close.size(), c.Unpack(close.data(), static_cast<int>(close.size())));
    EXPECT_EQ(2, c.m_chain.GetCount());

    Bytes reply = Snac(0x17, 0x03, Wr().Tlv(1, Bytes{'5'}).Tlv(8, B("00 05")).v);
    CLoginReplyPacket l;
    EXPECT_EQ(reply.size(), l.Unpack(reply.data(), static_cast<int>(reply.size())));
    EXPECT_EQ(reply.size(), l.Unpack(reply.data(), static_cast<int>(reply.size())));

    // Lists read again hold this frame's entries only.
    Bytes families = Snac(1, 3, B("00 01 00 02 00 13"));
    CServerFamiliesPacket sf;
    EXPECT_EQ(families.size(), sf.Unpack(families.data(), static_cast<int>(families.size())));
    EXPECT_EQ(families.size(), sf.Unpack(families.data(), static_cast<int>(families.size())));
    EXPECT_EQ(3, sf.m_families.GetCount());
    Bytes versions = Snac(1, 0x18, B("00 01 00 04 00 13 00 04"));
    CFamilyVersionsReplyPacket fv;
    EXPECT_EQ(versions.size(), fv.Unpack(versions.data(), static_cast<int>(versions.size())));
    EXPECT_EQ(versions.size(), fv.Unpack(versions.data(), static_cast<int>(versions.size())));
    EXPECT_EQ(2, fv.m_pairs.GetCount());

    // The offset of this packet leaves the chain out, so a stale chain would show in the item
    // count and not in the returned value.
    Bytes own = Snac(1, 0x0F, Wr().U8(1).Str("1").U16(0).U16(1).Tlv(1, B("00 10")).v);
    COwnInfoPacket o;
    o.Unpack(own.data(), static_cast<int>(own.size()));
    o.Unpack(own.data(), static_cast<int>(own.size()));
    EXPECT_EQ(1, o.m_chain.GetCount());
}
