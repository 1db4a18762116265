// Message frames of channels 1, 2 and 4, acknowledgements and Xtraz, sent and received.
#include <string.h>
#include "Capabilities.h"
#include "MessagePackets.h"
#include "OscarTestUtil.h"
#include "UvoAccount.h"

namespace
{
// Default capability of the channel 2 frames built here. It differs from the one in the "not
// relayed" row of Channel2Texts in the fourth byte, 49 against 4E, so take care when copying
// either.
const char* const kRelay = "09 46 13 49 4C 7F 11 D1 82 22 44 45 53 54 00 00";
// These 24 bytes stand in front of the plugin name. The last four are little-endian 42, the length
// of "Script Plug-in: Remote Notification Arrive", so the name and this header must change
// together.
const char* const kPluginHeader = "4F 00 3B 60 B3 EF D8 2A 6C 45 A4 E0 9C 5A 5E 67 E8 65 08 00 2A 00 00 00";

// A received message frame around the given message TLVs.
Bytes Received(uint16_t channel, const Bytes& messageTlvs, const Bytes& userTlvs = Bytes(), int userCount = 0,
               const std::string& name = "Ab 12")
{
    // The cookie halves are fixed, so tests can check m_cookieLow against 0x22223344. The user
    // TLVs and message TLVs follow each other with no mark between them; userCount is what
    // separates them and has to match userTlvs.
    Wr body;
    body.U32(0x11111111).U32(0x22223344).U16(channel).U8(static_cast<unsigned>(name.size())).Str(name).U16(0)
        .U16(userCount).Raw(userTlvs).Raw(messageTlvs);
    return Snac(4, 7, body.v);
}

// The TLV 0x2711 data of a channel-2 message block.
Bytes Rendezvous(const Bytes& block, uint16_t seq = 0x3344)
{
    // Two little-endian length-prefixed parts, then the block. 27 counts 2 + 16 + 2 + 4 + 1 + 2
    // bytes up to the first sequence, and 14 counts the second sequence and 12 zeros. The block
    // therefore starts at 29 + 16 = 45. The sequence is written little-endian but the packet reads
    // it big-endian, which is why 0x3344 is expected back as 0x4433.
    return Wr().U16LE(27).U16LE(10).Zeros(16).U16LE(0).U32LE(3).U8(0).U16LE(seq).U16LE(14).U16LE(seq).Zeros(12)
        .Raw(block).v;
}

Bytes Tlv5(const Bytes& data2711, const char* capability = kRelay)
{
    // In front of the 0x2711 data stand 2 + 8 + 16 bytes, a 6-byte TLV 0x0A, an empty 4-byte TLV
    // 0x0F and the 4-byte header of 0x2711, 40 bytes in all. The size checks of the sent frames
    // subtract the same 40.
    return Wr().Tlv(5, Wr().U16(0).U32(1).U32(2).Raw(B(capability)).Tlv(0x0A, B("00 01")).Tlv(0x0F, Bytes())
                           .Tlv(0x2711, data2711).v).v;
}

Bytes TextBlock(const std::string& text, const std::string& capText, bool withCap)
{
    Wr w;
    // The text length includes the closing zero, so "ab" is written as 3. Eight more bytes follow
    // the text before the optional capability string.
    w.U8(1).U8(0).U16LE(0).U16LE(4).U16LE(static_cast<unsigned>(text.size() + 1)).Str(text).U8(0).U32LE(0)
        .Raw(B("FF FF FF 00"));
    // With withCap false the block ends here, without even a zero length, to test a reader that
    // finds no room for a capability.
    if (withCap)
        w.U32LE(static_cast<unsigned>(capText.size())).Str(capText);
    return w.v;
}

Bytes XtrazBlock(const std::string& xml)
{
    // Two lengths precede the XML: the inner one is the XML itself, the outer one is 4 more
    // because it also covers the inner length field.
    return Wr().Raw(B("1A 00 00 00 01 00 01 00 00")).Raw(B(kPluginHeader))
        .Str("Script Plug-in: Remote Notification Arrive").Raw(B("00 00 01 00")).Zeros(11)
        .U32LE(static_cast<unsigned>(xml.size() + 4)).U32LE(static_cast<unsigned>(xml.size())).Str(xml).v;
}

CReceivedMessagePacket Parse(const Bytes& frame)
{
    CReceivedMessagePacket p;
    // A received message must be consumed to its last byte, so each test that goes through here
    // checks the offset too. The check does not stop the test; the packet is returned even when it
    // fails.
    EXPECT_EQ(frame.size(), p.Unpack(frame.data(), static_cast<int>(frame.size())));
    return p;
}

// An outgoing channel-1 or channel-2 frame read back as the peer would receive it:
// SNAC(04,06) becomes SNAC(04,07) with a warning level and no user TLVs.
Bytes AsReceived(const Bytes& sent)
{
    // Byte 26 is the name length: 16 header bytes, an 8-byte cookie and a 2-byte channel come
    // before it. The first Sub copies those 10 bytes, the length and the name; the second takes
    // the rest from behind the name, with a count larger than what is left so that it runs to the
    // end.
    size_t nameLength = sent[26];
    Wr body;
    body.Raw(Sub(sent, 16, 11 + nameLength)).U16(0).U16(0).Raw(Sub(sent, 27 + nameLength, sent.size()));
    return Snac(4, 7, body.v);
}

// The XML length of an Xtraz answer to a two-letter recipient.
size_t XmlLength(const Bytes& answer)
{
    // 6 is the FLAP header and 2 the recipient name. The 166 bytes are 10 for the SNAC header, 11
    // for cookie, channel and name length, 2 for the reason, 45 in front of the block, then 9 + 24
    // + 42 + 15 + 8 up to the XML. For a name of another length the result is wrong.
    return answer.size() - 6 - 166 - 2;
}
}

TEST(SendMessage, Channel1)
{
    // The text goes out with a closing zero, two bytes wide in UCS-2 and one byte in code page
    // 1251, where U+0416 is C6. U+2029 is sent as a line feed. Its literal is split in two because
    // the hex escape would otherwise take the following b as another digit.
    struct Case
    {
        const wchar_t* text;
        uint8_t ucs2;
        const char* block;
    } cases[] = {
        {L"Hi", 1, "00 48 00 69 00 00"},
        {L"a\x2029" L"b", 1, "00 61 00 0A 00 62 00 00"},
        {L"\x0416z", 0, "C6 7A 00"},
        {L"", 0, "00"},
    };
    for (const Case& c : cases)
    {
        CChannel1MessagePacket p(1, 6, 0xA1A2A3A4, 0xB1B2B3B4, CZavString(L"1234"), CZavString(c.text), c.ucs2);
        Bytes f = PackOf(p);
        Bytes block = B(c.block);
        size_t m = block.size();
        // Without the FLAP header, 51 bytes surround the text block: 25 up to the end of the name,
        // 4 + 6 + 4 + 4 in front of the text, and 8 for two empty TLVs behind it.
        EXPECT_EQ(m + 4 + 47, f.size() - 6);
        EXPECT_EQ("A1 A2 A3 A4 B1 B2 B3 B4 00 01 04 31 32 33 34", Hex(Sub(f, 16, 15)));
        // TLV 2 holds 6 bytes of features, a 4-byte fragment header, 4 bytes of character set and
        // the block, hence m + 14. The fragment length checked below counts the character set and
        // the block, hence m + 4.
        EXPECT_EQ(Hex(Wr().U16(2).U16(static_cast<unsigned>(m + 14)).v), Hex(Sub(f, 31, 4)));
        EXPECT_EQ("05 01 00 02 01 06", Hex(Sub(f, 35, 6)));
        EXPECT_EQ(Hex(Wr().U8(1).U8(1).U16(static_cast<unsigned>(m + 4)).U16(c.ucs2 ? 2 : 0).U16(0).v),
                  Hex(Sub(f, 41, 8)));
        EXPECT_EQ(c.block, Hex(Sub(f, 49, m)));
        EXPECT_EQ("00 03 00 00 00 06 00 00", Hex(Sub(f, 49 + m, 8)));
    }
}

TEST(SendMessage, Channel2Text)
{
    CUvoAccount account;
    account.m_settings.m_accountName = CZavString(L"123456789");
    CCapabilityTable table;
    struct Case
    {
        uint8_t utf8;
        // 104 is 40 bytes in front of the 0x2711 data, 45 of its header and a 19-byte text block.
        // The UTF-8 form adds a 4-byte length and the 38 characters of the capability string,
        // giving 146.
        int tlv5;
    } cases[] = {{0, 104}, {1, 146}};
    for (const Case& c : cases)
    {
        CChannel2MessagePacket p(account, 1, 6, 0x01020304, 0x0A0B0C0D, CZavString(L"42"), CZavString(L"ab"), table,
                                 c.utf8, 0);
        Bytes f = PackOf(p);
        EXPECT_EQ("00 05", Hex(Sub(f, 29, 2)));
        EXPECT_EQ(c.tlv5, f[31] << 8 | f[32]);
        // The recipient has two letters, so the name ends at 29, the TLV 5 header takes 4 bytes,
        // and its value starts at 33. The offsets below count from there.
        size_t v = 33;
        EXPECT_EQ("00 00 01 02 03 04 0A 0B 0C 0D", Hex(Sub(f, v, 10)));
        EXPECT_EQ(kRelay, Hex(Sub(f, v + 10, 16)));
        EXPECT_EQ("00 0A 00 02 00 01 00 0F 00 00 27 11", Hex(Sub(f, v + 26, 12)));
        EXPECT_EQ(c.tlv5 - 40, f[v + 38] << 8 | f[v + 39]);
        // The sequence is taken from the low 16 bits of the cookie, 0x0C0D, and written
        // little-endian in both places, around the length 14.
        EXPECT_EQ("0D 0C 0E 00 0D 0C", Hex(Sub(f, v + 67, 6)));
        EXPECT_EQ("01 00 00 00 04 00 03 00 61 62 00 00 00 00 00 FF FF FF 00", Hex(Sub(f, v + 85, 19)));
        if (c.utf8)
        {
            EXPECT_EQ("26 00 00 00 7B 30 39 34 36", Hex(Sub(f, v + 104, 9)));
            EXPECT_TRUE(Contains(f, std::string("{0946134E-4C7F-11D1-8222-444553540000}")));
        }
        EXPECT_EQ("00 03 00 00", Hex(Sub(f, f.size() - 4, 4)));
        EXPECT_EQ(v + c.tlv5 + 4, f.size());
    }
}

TEST(SendMessage, XtrazRequestSizes)
{
    CUvoAccount account;
    account.m_settings.m_accountName = CZavString(L"123456789");
    CCapabilityTable table;
    // The last argument, 7, turns the message into an Xtraz request; the empty text is not used
    // for anything checked here.
    CChannel2MessagePacket p(account, 1, 6, 1, 2, CZavString(L"42"), CZavString(L""), table, 0, 7);
    Bytes f = PackOf(p);
    // 40 + 45 + 9 + 24 + 42 + 15 + 8 bytes come before the XML, 183 in all, and the XML has 0x111
    // = 273, together 456. The account name is part of the XML, so another name changes this
    // number.
    EXPECT_EQ(456, f[31] << 8 | f[32]);
    size_t v = 33;
    EXPECT_EQ(456 - 40, f[v + 38] << 8 | f[v + 39]);
    EXPECT_EQ("1A 00 00 00 01 00 01 00 00", Hex(Sub(f, v + 85, 9)));
    EXPECT_EQ(kPluginHeader, Hex(Sub(f, v + 94, 24)));
    // The outer length 0x115 is the inner length 0x111 plus 4.
    EXPECT_EQ("15 01 00 00 11 01 00 00", Hex(Sub(f, v + 94 + 24 + 42 + 15, 8)));
    // The inner XML is carried as escaped text inside the outer one, so its tags appear as &lt;
    // and &gt; in the bytes.
    EXPECT_TRUE(Contains(f, std::string("&lt;trans&gt;7&lt;/trans&gt;&lt;senderId&gt;123456789&lt;/senderId&gt;")));
}

TEST(SendMessage, AckAndXtrazAnswer)
{
    CMessageAckPacket ack(1, 2, 0x11111111, 0x22222222, CZavString(L"42"), 0x1234);
    Bytes a = PackOf(ack);
    EXPECT_EQ(85u + 2 + 6, a.size());
    // The reason 3 is big-endian, while the 27 and the 9 behind it already belong to the
    // little-endian part that starts at offset 31.
    EXPECT_EQ("00 03 1B 00 09 00", Hex(Sub(a, 29, 6)));
    // The sequence of an answer is written big-endian, so the bytes of a received message go back
    // unchanged. A sent message writes its own little-endian.
    EXPECT_EQ("12 34 0E 00 12 34", Hex(Sub(a, 31 + 27, 6)));
    EXPECT_EQ("01 00 00 00 00 00 01 00 00 00 00 00 00 00 FF FF FF", Hex(Sub(a, a.size() - 17, 17)));

    CXtrazResponsePacket empty(1, 2, 1, 2, CZavString(L"555"), CZavString(L"42"), 5, CZavString(L""),
                               CZavString(L""), 0x1234);
    Bytes e = PackOf(empty);
    EXPECT_TRUE(Contains(e, std::string("&lt;/index&gt;&lt;title&gt;&lt;/title&gt;&lt;desc&gt;&lt;/desc&gt;")));
    EXPECT_TRUE(Contains(e, std::string("&lt;uin&gt;555&lt;/uin&gt;&lt;index&gt;5&lt;/index&gt;")));
    size_t x = XmlLength(e);
    // The XML is the last thing in the frame, so the two lengths are the 8 bytes just before it.
    // This also confirms the fixed sizes in XmlLength.
    EXPECT_EQ(Hex(Wr().U32LE(static_cast<uint32_t>(x + 4)).U32LE(static_cast<uint32_t>(x)).v),
              Hex(Sub(e, e.size() - x - 8, 8)));
    EXPECT_EQ("1A 00 00 00 00 00 01 00 00", Hex(Sub(e, 31 + 27 + 18, 9)));

    // Title and description stay text: escaped for the inner and the outer XML.
    CXtrazResponsePacket marked(1, 2, 1, 2, CZavString(L"555"), CZavString(L"42"), 5, CZavString(L"a<b&c"),
                                CZavString(L"&lt;/desc&gt;"), 0x1234);
    Bytes m = PackOf(marked);
    // The & and < typed by the user are escaped once for each XML level: < becomes &lt; and then
    // &amp;lt;, & becomes &amp; and then &amp;amp;.
    EXPECT_TRUE(Contains(m, std::string("&lt;title&gt;a&amp;lt;b&amp;amp;c&lt;/title&gt;")));
    EXPECT_TRUE(Contains(m, std::string("&lt;desc&gt;&amp;amp;lt;/desc&amp;amp;gt;&lt;/desc&gt;")));
}

TEST(ReceiveMessage, Channel1)
{
    // The fragment length counts the 4 bytes of character set and subset as well as the text.
    auto frame = [](uint16_t charset, const Bytes& text) {
        Bytes tlv2 = Wr().Raw(B("05 01 00 02 01 06 01 01")).U16(static_cast<unsigned>(text.size() + 4)).U16(charset)
                         .U16(0).Raw(text).v;
        return Received(1, Wr().Tlv(2, tlv2).v);
    };
    // Set 2 is read as big-endian UCS-2 and set 3 as code page 1251, where C6 E8 is U+0416 U+0438.
    // Text ends at the first zero character, so UCS-2 bytes wrongly marked as set 0 give an empty
    // text. A last odd byte in UCS-2 is dropped.
    struct Case
    {
        uint16_t charset;
        const char* text;
        const wchar_t* expected;
    } cases[] = {
        {2, "00 48 00 69", L"Hi"},
        {0, "00 48 00 69", L""},
        {3, "C6 E8", L"\x0416\x0438"},
        {2, "04 16 00 00 00 41", L"\x0416"},
        {2, "00 48 00", L"H"},
    };
    for (const Case& c : cases)
    {
        CReceivedMessagePacket p = Parse(frame(c.charset, B(c.text)));
        EXPECT_EQ(c.expected, W(p.GetText())) << c.text;
        EXPECT_EQ(L"ab12", W(p.m_screenName));
        EXPECT_EQ(0x22223344u, p.m_cookieLow);
    }
}

TEST(ReceiveMessage, Channel2Texts)
{
    const std::string utf8Cap = "{0946134E-4C7F-11D1-8222-444553540000}";
    const std::string rtfCap = "{97B12751-243C-4334-AD22-D6ABF73F1492}";
    // The capability string behind the text selects its encoding: the UTF-8 one decodes as UTF-8,
    // an unknown or missing one falls back to code page 1251, and rich text is not shown at all.
    // With another binary capability in TLV 5 the block is not examined, so the sequence stays 0.
    struct Case
    {
        const char* what;
        Bytes tlv5;
        const wchar_t* text;
        bool xtraz;
        uint16_t sequence;
    } cases[] = {
        {"utf-8", Tlv5(Rendezvous(TextBlock("\xD0\x96!", utf8Cap, true))), L"\x0416!", false, 0x4433},
        {"rich text", Tlv5(Rendezvous(TextBlock("ab", rtfCap, true))), L"", false, 0x4433},
        {"other capability text", Tlv5(Rendezvous(TextBlock("\xC6", "{x}", true))), L"\x0416", false, 0x4433},
        {"no room for a capability", Tlv5(Rendezvous(TextBlock("\xC6z", "", false))), L"\x0416z", false, 0x4433},
        {"not relayed", Tlv5(Rendezvous(TextBlock("ab", "", false)), "09 46 13 4E 4C 7F 11 D1 82 22 44 45 53 54 00 00"),
         L"", false, 0},
        {"xtraz request", Tlv5(Rendezvous(XtrazBlock("<N><QUERY>...</QUERY></N>"))), L"", true, 0x4433},
    };
    for (const Case& c : cases)
    {
        CReceivedMessagePacket p = Parse(Received(2, c.tlv5));
        EXPECT_EQ(c.text, W(p.GetText())) << c.what;
        EXPECT_EQ(c.xtraz, p.IsXtrazRequest()) << c.what;
        EXPECT_EQ(c.sequence, p.m_messageSequence) << c.what << ": recorded whatever the outcome";
    }
    // A packet read again for another message holds no sequence until that one is examined.
    CReceivedMessagePacket reused = Parse(Received(2, cases[5].tlv5));
    ASSERT_TRUE(reused.IsXtrazRequest());
    // A channel 1 message never reaches the code that stores a sequence, so an old 0x4433 would
    // remain here unless Unpack clears it first.
    Bytes plain = Received(1, Wr().Tlv(2, B("05 01 00 01 01 01 01 00 06 00 00 00 00 48 69")).v);
    ASSERT_EQ(plain.size(), reused.Unpack(plain.data(), static_cast<int>(plain.size())));
    EXPECT_EQ(0, reused.m_messageSequence);
}

TEST(ReceiveMessage, Channel4OfflineAndTlvSplit)
{
    // Channel 4 puts its text straight into TLV 5: a little-endian sender number, two single
    // bytes, then a little-endian length that counts the closing zero, 2 + 1 = 3.
    Bytes tlv5 = Wr().U32LE(12345).U8(1).U8(0).U16LE(3).Str("hi").U8(0).v;
    Bytes user = Wr().Tlv(6, B("00 00 00 00")).Tlv(1, B("00 10")).v;
    Bytes frame = Received(4, Wr().Tlv(5, tlv5).v, user, 2);
    CReceivedMessagePacket p = Parse(frame);
    // A second read must clear both lists; otherwise the counts below would be 6 and 2.
    EXPECT_EQ(frame.size(), p.Unpack(frame.data(), static_cast<int>(frame.size()))) << "reused object";
    EXPECT_EQ(L"hi", W(p.GetText()));
    EXPECT_FALSE(p.IsOffline()) << "TLV 6 among the user TLVs does not count";
    // The full list holds the two user TLVs and the message TLV; the second list has the message
    // part alone.
    EXPECT_EQ(3, p.m_allTlvs.GetCount());
    EXPECT_EQ(1, p.m_messageTlvs.GetCount());

    // Here TLV 6 stands among the message TLVs and is empty: its presence marks the message as
    // offline, and TLV 0x16 gives the time.
    CReceivedMessagePacket q =
        Parse(Received(1, Wr().Tlv(6, Bytes()).Tlv(0x16, B("5F 00 00 01")).v, Wr().Tlv(1, B("00 10")).v, 1));
    EXPECT_TRUE(q.IsOffline());
    EXPECT_EQ(0x5F000001u, q.GetOfflineTime());

    // A sender name of length zero refuses the whole frame, since there would be nobody to answer.
    Bytes noName = Received(1, Bytes(), Bytes(), 0, "");
    EXPECT_EQ(0u, CReceivedMessagePacket().Unpack(noName.data(), static_cast<int>(noName.size())));
}

TEST(ReceiveMessage, ClientResponse)
{
    auto response = [](uint16_t channel, const Bytes& rest) {
        Wr body;
        body.U32(1).U32(2).U16(channel).U8(4).Str("A 42").U16(3).Raw(rest);
        return Snac(4, 0x0B, body.v);
    };
    Bytes c1 = response(1, B("01 02 03"));
    CClientResponsePacket r1;
    // On channel 1 reading stops behind the reason, 16 + 4 + 4 + 2 + 1 + 4 + 2 = 33. The three
    // bytes left are ignored and the kind stays 0, though the name is filled in and normalized.
    EXPECT_EQ(16u + 17, r1.Unpack(c1.data(), static_cast<int>(c1.size())));
    EXPECT_EQ(0u, r1.m_kind);
    EXPECT_EQ(L"a42", W(r1.m_screenName));

    CMessageAckPacket ack(1, 2, 5, 6, CZavString(L"42"), 0x1234);
    Bytes a = PackOf(ack);
    CClientResponsePacket ra;
    EXPECT_GT(ra.Unpack(a.data(), static_cast<int>(a.size())), 0u);
    EXPECT_EQ(4u, ra.m_kind) << "an ack with a cookie";

    struct Case
    {
        const wchar_t* title;
        const wchar_t* desc;
    } cases[] = {{L"T", L"D"}, {L"", L"x"}, {L"Title", L""}};
    for (const Case& c : cases)
    {
        CXtrazResponsePacket answer(1, 2, 0x10, 0x20, CZavString(L"555"), CZavString(L"42"), 3, CZavString(c.title),
                                    CZavString(c.desc), 0x1234);
        Bytes f = PackOf(answer);
        CClientResponsePacket r;
        // For an Xtraz answer the result points at the start of the XML, not behind it, so it is
        // smaller than the frame size even on success.
        EXPECT_EQ(f.size() - XmlLength(f), r.Unpack(f.data(), static_cast<int>(f.size()))) << "offset of the XML";
        EXPECT_EQ(3u, r.m_kind);
        EXPECT_EQ(c.title, W(r.m_title));
        EXPECT_EQ(c.desc, W(r.m_description));
        EXPECT_EQ(0x20u, r.m_cookieLow);
    }
    uint8_t four[16], two[16];
    memcpy(four, B("BE 6B 73 05 0F C2 10 4F A6 DE 4D B1 E3 56 4B 0E").data(), 16);
    memcpy(two, B("81 1A 18 BC 0E 6C 18 47 A5 91 6F 18 DC C7 6F 1A").data(), 16);
    EXPECT_EQ(4u, CClientResponsePacket::ClassifyPlugin(four));
    EXPECT_EQ(2u, CClientResponsePacket::ClassifyPlugin(two));
    // Changing the last of the 16 bytes must make the plugin unknown: the whole identifier is
    // compared, not a prefix.
    four[15] = 0;
    EXPECT_EQ(0u, CClientResponsePacket::ClassifyPlugin(four));
}

TEST(RoundTrip, XtrazAnswerTextsReadBackAsTyped)
{
    // What our own answer escapes twice comes back unescaped twice.
    struct Case
    {
        const wchar_t* title;
        const wchar_t* desc;
    } cases[] = {
        {L"Tom & Jerry", L"a < b > c"},
        {L"\x0417\x0430\x043D\x044F\x0442 & <\x0434\x043E\x043C\x0430>", L"\x0401\x043B\x043A\x0430 > \x0432\x0441\x0435\x0433\x043E"},
        {L"&amp; typed as is", L"&lt;/desc&gt; and &#38;"},
        {L"\"quoted\" 'single'", L"x&y;z"},
    };
    for (const Case& c : cases)
    {
        CXtrazResponsePacket answer(1, 2, 0x10, 0x20, CZavString(L"555"), CZavString(L"42"), 3, CZavString(c.title),
                                    CZavString(c.desc), 0x1234);
        Bytes f = PackOf(answer);
        CClientResponsePacket r;
        EXPECT_GT(r.Unpack(f.data(), static_cast<int>(f.size())), 0u) << W(CZavString(c.title));
        EXPECT_EQ(3u, r.m_kind);
        EXPECT_EQ(c.title, W(r.m_title));
        EXPECT_EQ(c.desc, W(r.m_description));
    }
}

TEST(ReceiveMessage, XtrazTextsFromPeersThatEscapeDifferently)
{
    // The Xtraz XML around a title and a description exactly as a peer put them in.
    auto xml = [](const std::string& title, const std::string& desc) {
        return "<NR><RES>&lt;ret event='OnRemoteNotification'&gt;&lt;Root&gt;&lt;title&gt;" + title +
               "&lt;/title&gt;&lt;desc&gt;" + desc + "&lt;/desc&gt;&lt;/Root&gt;</RES></NR>\r\n";
    };
    // Same layout as the answers of CXtrazResponsePacket, but written by hand: PackOf would escape
    // the texts itself and hide the differences tested here.
    auto answer = [](const std::string& x) {
        Bytes utf8(x.begin(), x.end());
        Wr body;
        body.U32(1).U32(2).U16(2).U8(2).Str("42").U16(3)
            .U16LE(27).U16LE(9).Zeros(16).U16LE(0).U32LE(0).U8(0).U16LE(0x1234).U16LE(14).U16LE(0x1234).Zeros(12)
            .Raw(B("1A 00 00 00 00 00 01 00 00")).Raw(B(kPluginHeader))
            .Str("Script Plug-in: Remote Notification Arrive").Raw(B("00 00 01 00")).Zeros(11)
            .U32LE(static_cast<unsigned>(utf8.size() + 4)).U32LE(static_cast<unsigned>(utf8.size())).Raw(utf8);
        return Snac(4, 0x0B, body.v);
    };
    // The reader unescapes twice and leaves alone what it does not recognise, so one, two or no
    // levels of escaping give the same text. For "Tom &amp; Jerry" the first pass yields a bare &,
    // which the second keeps. &#128512; is U+1F600 and becomes a surrogate pair. Zero, a lone
    // surrogate and a value above 0x10FFFF stay as written.
    struct Case
    {
        const char* what;
        std::string title, desc;
        const wchar_t* expectedTitle;
        const wchar_t* expectedDesc;
    } cases[] = {
        {"escaped twice", "Tom &amp;amp; Jerry", "&amp;lt;3 &amp;gt;", L"Tom & Jerry", L"<3 >"},
        {"escaped once", "Tom &amp; Jerry", "&quot;hi&quot; &apos;x&apos;", L"Tom & Jerry", L"\"hi\" 'x'"},
        {"not escaped", "Tom & Jerry", "1 & 2 &c", L"Tom & Jerry", L"1 & 2 &c"},
        {"numeric references", "&#1046;&amp;#x436;", "&#128512;", L"\x0416\x0436", L"\xD83D\xDE00"},
        {"unknown and broken references", "&nbsp; &#0; &#xD800; &#x110000;", "&;&#;&#x;",
         L"&nbsp; &#0; &#xD800; &#x110000;", L"&;&#;&#x;"},
        {"cyrillic", "\xD0\x96\xD1\x83\xD0\xBA &amp;amp;", "", L"\x0416\x0443\x043A &", L""},
    };
    for (const Case& c : cases)
    {
        Bytes f = answer(xml(c.title, c.desc));
        CClientResponsePacket r;
        EXPECT_GT(r.Unpack(f.data(), static_cast<int>(f.size())), 0u) << c.what;
        EXPECT_EQ(c.expectedTitle, W(r.m_title)) << c.what;
        EXPECT_EQ(c.expectedDesc, W(r.m_description)) << c.what;
    }

    // The same texts in a plugin message (code page 1251, the XML right behind the plugin
    // header) read back the same way.
    Bytes block = Wr().Raw(B("1A 00 00 00 01 00 01 00 00")).Raw(B(kPluginHeader))
                      .Str(xml("\xC6\xF3\xEA &amp;amp; &amp;lt;1&amp;gt;", "&lt;b&gt; & c")).v;
    CReceivedMessagePacket p = Parse(Received(2, Tlv5(Rendezvous(block))));
    // GetText joins title and description with nothing between them.
    EXPECT_EQ(L"\x0416\x0443\x043A & <1><b> & c", W(p.GetText()));
}

TEST(RoundTrip, OutgoingMessagesReadBack)
{
    CUvoAccount account;
    account.m_settings.m_accountName = CZavString(L"123456789");
    CCapabilityTable table;
    const wchar_t* texts[] = {L"Hi", L"\x041F\x0440\x0438\x0432\x0435\x0442, world", L"line\x2029next", L""};
    for (const wchar_t* text : texts)
    {
        // U+2029 is turned into a line feed on sending, so the text read back differs from the one
        // given. The frames other than the UCS-2 one are built from the converted text directly.
        std::wstring expected(text);
        for (wchar_t& ch : expected)
            if (ch == 0x2029)
                ch = L'\n';
        CChannel1MessagePacket ucs(1, 6, 1, 2, CZavString(L"42"), CZavString(text), 1);
        EXPECT_EQ(expected, W(Parse(AsReceived(PackOf(ucs))).GetText()));
        CChannel1MessagePacket ansi(1, 6, 1, 2, CZavString(L"42"), CZavString(expected.c_str()), 0);
        EXPECT_EQ(expected, W(Parse(AsReceived(PackOf(ansi))).GetText()));
        for (uint8_t utf8 = 0; utf8 < 2; ++utf8)
        {
            CChannel2MessagePacket p2(account, 1, 6, 1, 0x00005678, CZavString(L"42"), CZavString(expected.c_str()),
                                      table, utf8, 0);
            CReceivedMessagePacket r = Parse(AsReceived(PackOf(p2)));
            EXPECT_EQ(expected, W(r.GetText()));
            EXPECT_FALSE(r.IsXtrazRequest());
            // The low cookie half 0x5678 goes out as 78 56 and is read big-endian as 0x7856.
            EXPECT_EQ(0x7856, r.m_messageSequence);
        }
    }
    // A text outside code page 1251 survives the channel-2 UTF-8 form.
    CChannel2MessagePacket cjk(account, 1, 6, 1, 2, CZavString(L"42"), CZavString(L"\x4E2D\xD83D\xDE00"), table, 1, 0);
    EXPECT_EQ(L"\x4E2D\xD83D\xDE00", W(Parse(AsReceived(PackOf(cjk))).GetText()));

    CChannel2MessagePacket xtraz(account, 1, 6, 1, 0x00009ABC, CZavString(L"42"), CZavString(L""), table, 0, 3);
    CReceivedMessagePacket r = Parse(AsReceived(PackOf(xtraz)));
    EXPECT_TRUE(r.IsXtrazRequest());
    EXPECT_EQ(L"", W(r.GetText()));
    // The answer repeats the sequence bytes in the order they came.
    CMessageAckPacket ack(1, 2, r.m_cookieHigh, r.m_cookieLow, r.m_screenName, r.m_messageSequence);
    Bytes a = PackOf(ack);
    EXPECT_EQ("BC 9A 0E 00 BC 9A", Hex(Sub(a, 31 + 27, 6)));
}

TEST(SendMessage, LongTextsFitTheirLengthFields)
{
    CUvoAccount account;
    account.m_settings.m_accountName = CZavString(L"1");
    CCapabilityTable table;
    // 70000 characters need 140000 bytes, in UCS-2 as well as in UTF-8, more than twice what a
    // 16-bit length can state.
    std::wstring huge(70000, L'\x0416');
    CChannel1MessagePacket c1(1, 6, 1, 2, CZavString(L"42"), CZavString(huge.c_str()), 1);
    Bytes f = PackOf(c1);
    // 6 header bytes plus the largest 16-bit payload, 65535. Channel 1 spends 51 bytes around the
    // text, which leaves 65484, or 32742 units with the closing zero.
    EXPECT_EQ(65541u, f.size()) << "as large as the frame allows";
    std::wstring back = W(Parse(AsReceived(f)).GetText());
    // The text may be shortened, but not in the middle of a character, which would leave something
    // other than U+0416 at the end.
    EXPECT_EQ(std::wstring(back.size(), L'\x0416'), back);
    EXPECT_GT(back.size(), 30000u);

    CChannel2MessagePacket c2(account, 1, 6, 1, 2, CZavString(L"42"), CZavString(huge.c_str()), table, 1, 0);
    Bytes g = PackOf(c2);
    EXPECT_LE(g.size(), 65541u);
    std::wstring back2 = W(Parse(AsReceived(g)).GetText());
    // U+0416 takes two bytes in UTF-8, so a cut at an odd byte would show here as a wrong last
    // character.
    EXPECT_EQ(std::wstring(back2.size(), L'\x0416'), back2);
    EXPECT_GT(back2.size(), 30000u);

    // Both texts are too long, so they must share the space. The XML has to stay recognisable
    // after the cut: the reader must still find its start and classify the answer as kind 3. How
    // much of each text survives is not checked.
    CXtrazResponsePacket x(1, 2, 1, 2, CZavString(L"1"), CZavString(L"42"), 3, CZavString(huge.c_str()),
                           CZavString(huge.c_str()), 1);
    Bytes h = PackOf(x);
    EXPECT_LE(h.size(), 65541u);
    CClientResponsePacket r;
    EXPECT_EQ(h.size() - XmlLength(h), r.Unpack(h.data(), static_cast<int>(h.size())));
    EXPECT_EQ(3u, r.m_kind);
}
