// Every incoming parser on every truncation and on seeded random mutations of valid frames,
// read from a buffer whose last byte sits right before a no-access page: an over-read faults.
#include <windows.h>
#include <random>
#include "AuthPackets.h"
#include "BuddyPackets.h"
#include "Capabilities.h"
#include "CloseChannel.h"
#include "LoginChannel.h"
#include "MessagePackets.h"
#include "MetaPackets.h"
#include "OscarTestUtil.h"
#include "RatePackets.h"
#include "ServicePackets.h"
#include "SsiPackets.h"
#include "UvoAccount.h"

namespace
{
const int kPage = 4096;
// 17 pages are 69632 bytes. 16 would give 65536, five short of the 6-byte FLAP header plus a
// 65535-byte body.
const int kDataPages = 17; // room for the largest FLAP frame (65541 bytes)

// Bytes placed so that they end at a page boundary with a PAGE_NOACCESS page behind.
class CGuardedBuffer
{
public:
    CGuardedBuffer()
    {
        m_pBase = static_cast<uint8_t*>(
            VirtualAlloc(nullptr, (kDataPages + 1) * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        // A failed allocation gives false before the pointer is used. Place has no check of its
        // own, so the tests assert IsGuarded first.
        m_guarded = m_pBase && VirtualProtect(m_pBase + kDataPages * kPage, kPage, PAGE_NOACCESS, &old);
    }
    ~CGuardedBuffer()
    {
        if (m_pBase)
            VirtualFree(m_pBase, 0, MEM_RELEASE);
    }
    bool IsGuarded() const { return m_guarded; }
    const uint8_t* Place(const uint8_t* data, int size)
    {
        // size must lie between 0 and 69632. With size 10 the bytes fill offsets 69622 to 69631,
        // directly before the guard. With size 0 the result equals End(), so a parser that reads
        // even one byte of an empty frame faults.
        uint8_t* at = m_pBase + kDataPages * kPage - size;
        // An empty vector may return null from data(), and memcpy must not get a null pointer even
        // for zero bytes.
        if (size > 0)
            memcpy(at, data, size);
        return at;
    }
    const uint8_t* End() const { return m_pBase + kDataPages * kPage; }

private:
    uint8_t* m_pBase;
    bool m_guarded;
};

CGuardedBuffer& Guard()
{
    static CGuardedBuffer buffer;
    return buffer;
}

// Volatile, so the compiler cannot discard the parser results as unused. The sum is not checked
// and may wrap.
volatile uint32_t g_sink;

void Use(const CZavString& s)
{
    g_sink = g_sink + static_cast<uint32_t>(s.GetLength());
}

// Runs every incoming class and its getters over the bytes.
void RunAllParsers(const uint8_t* p, int n)
{
    {
        // Each class gets its own block and a new object, so no state passes from one parser to
        // the next. No result is judged here; the check is that nothing faults.
        CServerClosePacket x;
        if (x.Unpack(p, n))
        {
            Use(x.GetErrorText());
            Use(x.GetDisconnectText());
        }
    }
    { CServerHelloPacket x; g_sink = g_sink + x.Unpack(p, n); }
    {
        CAuthKeyPacket x;
        g_sink = g_sink + x.Unpack(p, n);
    }
    {
        CLoginReplyPacket x;
        if (x.Unpack(p, n))
            Use(x.GetErrorText());
    }
    { CServerFamiliesPacket x; g_sink = g_sink + x.Unpack(p, n); }
    { CFamilyVersionsReplyPacket x; g_sink = g_sink + x.Unpack(p, n); }
    { CRateClassesPacket x; g_sink = g_sink + x.Unpack(p, n); }
    { COwnInfoPacket x; g_sink = g_sink + x.Unpack(p, n); }
    {
        CUserStatusPacket x;
        if (x.Unpack(p, n))
            g_sink = g_sink + x.GetStatus();
    }
    { CAuthRequestPacket x; g_sink = g_sink + x.Unpack(p, n); }
    { CAuthReplyPacket x; g_sink = g_sink + x.Unpack(p, n); }
    { CSsiResultPacket x; g_sink = g_sink + x.Unpack(p, n); }
    { CSsiRosterPacket x; g_sink = g_sink + x.Unpack(p, n); }
    {
        // Calls the body parser directly, behind the 6-byte FLAP and 10-byte SNAC headers. Below
        // 16 bytes the pointer would pass the end and the size turn negative; at exactly 16 the
        // body is empty and points at the guard page.
        CSsiRosterPacket x;
        if (n >= 16)
            g_sink = g_sink + x.UnpackBody(p + 16, n - 16);
    }
    { CTypingNotificationPacket x; g_sink = g_sink + x.Unpack(p, n); }
    { CMetaReplyPacket x; g_sink = g_sink + x.Unpack(p, n); }
    { CMetaInfoReplyPacket x; g_sink = g_sink + x.Unpack(p, n); }
    { CMetaBasicInfoPacket x; g_sink = g_sink + x.Unpack(p, n) + x.IsSuccess(); }
    { CMetaWorkInfoPacket x; g_sink = g_sink + x.Unpack(p, n); }
    { CMetaMoreInfoPacket x; g_sink = g_sink + x.Unpack(p, n); }
    { CMetaAboutPacket x; g_sink = g_sink + x.Unpack(p, n); }
    { CMetaInterestsPacket x; g_sink = g_sink + x.Unpack(p, n); }
    {
        COfflineMessagePacket x;
        if (x.Unpack(p, n))
            Use(x.GetSenderUin());
    }
    { CMetaSearchResultPacket x; g_sink = g_sink + x.Unpack(p, n); }
    {
        CReceivedMessagePacket x;
        if (x.Unpack(p, n))
        {
            Use(x.GetText());
            g_sink = g_sink + x.IsXtrazRequest() + x.IsOffline() + x.GetOfflineTime();
        }
    }
    {
        CClientResponsePacket x;
        if (x.Unpack(p, n))
        {
            Use(x.m_title);
            Use(x.m_description);
        }
    }
    {
        CTlvChain chain;
        g_sink = g_sink + chain.Parse(p, n);
    }
}

Bytes MetaReply(uint16_t command, const Bytes& data)
{
    // The length counts what follows it: 4 bytes for 1000, 2 for the command, 2 for the number 2,
    // then the data, hence size + 8. Three bytes of data give 11. Unlike the SNAC around it, the
    // block is little-endian.
    Wr block;
    block.U16LE(static_cast<unsigned>(data.size() + 8)).U32LE(1000).U16LE(command).U16LE(2).Raw(data);
    return Snac(0x15, 0x03, Wr().Tlv(1, block.v).v);
}

Bytes MetaText(const std::string& s)
{
    // The length includes the terminating zero: "web" becomes 04 00 77 65 62 00.
    return Wr().U16LE(static_cast<unsigned>(s.size() + 1)).Str(s).U8(0).v;
}

Bytes AsReceived(const Bytes& sent)
{
    // Turns a frame packed for sending into the form the server delivers. Offset 26 is the name
    // length, after 16 header bytes, 8 of cookie and 2 of channel. For the name 42, bytes 16 to 28
    // are copied, then a zero word, a count of 1 and TLV 1 are put in, and the rest follows from
    // 29. The index is not checked, so the frame needs at least 27 bytes.
    size_t nameLength = sent[26];
    Wr body;
    body.Raw(Sub(sent, 16, 11 + nameLength)).U16(0).U16(1).Tlv(1, B("00 50")).Raw(Sub(sent, 27 + nameLength, sent.size()));
    return Snac(4, 7, body.v);
}

// A valid frame and the class that must accept it whole.
struct Fixture
{
    const char* parser;
    Bytes frame;
};

void Add(std::vector<Fixture>& fixtures, const char* parser, const Bytes& frame)
{
    fixtures.push_back(Fixture{parser, frame});
}

// Gives the classes one plain function signature, so that kParsers can hold them in a table. Each
// call parses into a new object.
template <class T>
uint32_t UnpackAs(const uint8_t* p, int n)
{
    T x;
    return x.Unpack(p, n);
}

// What each incoming class answers for a whole frame; 0 for a parser it does not know.
uint32_t UnpackWith(const char* parser, const uint8_t* p, int n)
{
    // A fixture whose class has no row here gets 0 and fails the validity check, so a new incoming
    // class needs a row here, a block in RunAllParsers and a frame in ValidFrames.
    static const struct
    {
        const char* name;
        uint32_t (*unpack)(const uint8_t*, int);
    } kParsers[] = {
        {"CServerClosePacket", UnpackAs<CServerClosePacket>},
        {"CServerHelloPacket", UnpackAs<CServerHelloPacket>},
        {"CAuthKeyPacket", UnpackAs<CAuthKeyPacket>},
        {"CLoginReplyPacket", UnpackAs<CLoginReplyPacket>},
        {"CServerFamiliesPacket", UnpackAs<CServerFamiliesPacket>},
        {"CFamilyVersionsReplyPacket", UnpackAs<CFamilyVersionsReplyPacket>},
        {"CRateClassesPacket", UnpackAs<CRateClassesPacket>},
        {"COwnInfoPacket", UnpackAs<COwnInfoPacket>},
        {"CUserStatusPacket", UnpackAs<CUserStatusPacket>},
        {"CAuthRequestPacket", UnpackAs<CAuthRequestPacket>},
        {"CAuthReplyPacket", UnpackAs<CAuthReplyPacket>},
        {"CSsiResultPacket", UnpackAs<CSsiResultPacket>},
        {"CSsiRosterPacket", UnpackAs<CSsiRosterPacket>},
        {"CTypingNotificationPacket", UnpackAs<CTypingNotificationPacket>},
        {"CMetaBasicInfoPacket", UnpackAs<CMetaBasicInfoPacket>},
        {"CMetaWorkInfoPacket", UnpackAs<CMetaWorkInfoPacket>},
        {"CMetaMoreInfoPacket", UnpackAs<CMetaMoreInfoPacket>},
        {"CMetaAboutPacket", UnpackAs<CMetaAboutPacket>},
        {"CMetaInterestsPacket", UnpackAs<CMetaInterestsPacket>},
        {"COfflineMessagePacket", UnpackAs<COfflineMessagePacket>},
        {"CMetaSearchResultPacket", UnpackAs<CMetaSearchResultPacket>},
        {"CReceivedMessagePacket", UnpackAs<CReceivedMessagePacket>},
        {"CClientResponsePacket", UnpackAs<CClientResponsePacket>},
    };
    for (const auto& entry : kParsers)
        if (strcmp(entry.name, parser) == 0)
            return entry.unpack(p, n);
    return 0;
}

// One of each kind of frame the parsers accept, with every variable part present.
std::vector<Fixture> ValidFrames()
{
    std::vector<Fixture> f;
    Add(f, "CServerClosePacket", Flap(4, 1, Wr().Tlv(8, B("00 05")).Tlv(9, B("00 01")).Tlv(4, Bytes{'u', 'r', 'l'}).v));
    Add(f, "CServerHelloPacket", Flap(1, 1, B("00 00 00 01")));
    Add(f, "CAuthKeyPacket", Snac(0x17, 0x07, Wr().U16(10).Str("1234567890").v));
    Add(f, "CLoginReplyPacket", Snac(0x17, 0x03, Wr().Tlv(1, Bytes{'5'}).Tlv(5, Bytes{'h', ':', '5', '1', '9', '0'})
                                    .Tlv(6, B("01 02 03")).Tlv(8, B("00 05")).v, 0x8000));
    // The 0x8000 flag announces an extra block between SNAC header and body, here a length of 2
    // and two bytes. The FLAP length has to grow with it: frame[5] is its low byte and goes from
    // 38 to 42, so frame[4] needs no carry.
    f.back().frame.insert(f.back().frame.begin() + 16, {0x00, 0x02, 0xAA, 0xBB});
    f.back().frame[5] += 4;
    Add(f, "CServerFamiliesPacket", Snac(1, 3, B("00 01 00 02 00 03 00 04 00 13 00 15")));
    Add(f, "CFamilyVersionsReplyPacket", Snac(1, 0x18, B("00 01 00 04 00 13 00 04")));
    {
        Wr w;
        w.U16(2);
        for (int i = 1; i <= 2; ++i)
            w.U16(i).Zeros(32).U8(1);
        // Each group is an id, a pair count and the pairs, with the family in the high half:
        // 0x00010002 is family 1, subtype 2. The counts 2 and 1 must match the numbers of U32
        // values after them.
        w.U16(1).U16(2).U32(0x00010002).U32(0x00040006).U16(2).U16(1).U32(0x00130004);
        Add(f, "CRateClassesPacket", Snac(1, 7, w.v));
    }
    Add(f, "COwnInfoPacket", Snac(1, 0x0F, Wr().U8(3).Str("123").U16(0).U16(2).Tlv(1, B("00 10")).Tlv(6, B("00 00 01 00")).v));
    Add(f, "CUserStatusPacket", Snac(3, 0x0B, Wr().U8(4).Str("Ab C").U16(0).U16(3).Tlv(1, B("00 30")).Tlv(6, B("10 00 00 01"))
                                  .Tlv(0x0D, Bytes(32, 0x41)).v));
    Add(f, "CAuthRequestPacket", Snac(0x13, 0x19, Wr().U8(2).Str("42").U16(5).Str("hello").U16(0).v));
    Add(f, "CAuthReplyPacket", Snac(0x13, 0x1B, Wr().U8(2).Str("42").U8(1).U16(2).Str("no").v));
    Add(f, "CSsiResultPacket", Snac(0x13, 0x0E, B("00 0A 00 00")));
    // Each item is a name with its length, group id, item id, type, data length and data. The
    // second data length, 6, is a 4-byte TLV header plus 2 bytes.
    Add(f, "CSsiRosterPacket", Snac(0x13, 0x06, Wr().U8(0).U16(2).U16(7).Str("Friends").U16(1).U16(0).U16(1).U16(0)
                                     .U16(3).Str("123").U16(1).U16(5).U16(0).U16(6).Tlv(0x131, B("41 42"))
                                     .U32(0x5F000000).v));
    Add(f, "CTypingNotificationPacket", Snac(4, 0x14, Wr().Zeros(8).U16(1).U8(3).Str("777").U16(2).v));
    {
        Wr basic;
        // The 0x07DA replies differ in their first two bytes, little-endian: C8 00, D2 00, DC 00,
        // E6 00 and F0 00, and AE 01 for the search result. 0x0A follows in each.
        basic.Raw(B("C8 00 0A"));
        for (int i = 0; i < 11; ++i)
            basic.Raw(MetaText("t" + std::to_string(i)));
        basic.U16LE(7).U8(1).U8(2).U8(3).U8(4).U8(5);
        Add(f, "CMetaBasicInfoPacket", MetaReply(0x07DA, basic.v));
        Wr work;
        work.Raw(B("D2 00 0A"));
        for (int i = 0; i < 6; ++i)
            work.Raw(MetaText("w"));
        work.U16LE(3).Raw(MetaText("co")).Raw(MetaText("de")).Raw(MetaText("po")).U16LE(4).Raw(MetaText("web"));
        Add(f, "CMetaWorkInfoPacket", MetaReply(0x07DA, work.v));
        Wr more;
        more.Raw(B("DC 00 0A")).U16LE(30).U8(2).Raw(MetaText("h")).U16LE(1990).U8(5).U8(6).U8(1).U8(2).U8(3).Zeros(2)
            .Raw(MetaText("oc")).Raw(MetaText("os")).U16LE(9).U8(1).Zeros(4).Raw(MetaText("id")).Zeros(8)
            .Raw(MetaText("le"));
        Add(f, "CMetaMoreInfoPacket", MetaReply(0x07DA, more.v));
        Add(f, "CMetaAboutPacket", MetaReply(0x07DA, Wr().Raw(B("E6 00 0A")).Raw(MetaText("about")).v));
        Wr interests;
        interests.Raw(B("F0 00 0A")).U8(5);
        for (int i = 0; i < 5; ++i)
            interests.U16LE(100 + i).Raw(MetaText("k"));
        Add(f, "CMetaInterestsPacket", MetaReply(0x07DA, interests.v));
        // The length 6 covers the five letters of hello and the zero after them. Before it stand
        // sender, year, month, day, hour, minute and two single bytes.
        Add(f, "COfflineMessagePacket", MetaReply(0x0041, Wr().U32LE(123456).U16LE(2026).U8(12).U8(26).U8(8).U8(30).U8(1).U8(0).U16LE(6)
                                          .Str("hello").U8(0).v));
        Add(f, "CMetaSearchResultPacket", MetaReply(0x07DA, Wr().U16LE(0x01AE).U8(0x0A).U16LE(0).U32LE(555).Raw(MetaText("nick"))
                                          .Raw(MetaText("f")).Raw(MetaText("l")).Raw(MetaText("e")).U8(1).U16LE(2)
                                          .U8(3).U16LE(44).v));
    }
    CUvoAccount account;
    account.m_settings.m_accountName = CZavString(L"123456789");
    CCapabilityTable table;
    {
        CChannel1MessagePacket a(1, 6, 1, 2, CZavString(L"42"), CZavString(L"Hi there"), 1);
        Add(f, "CReceivedMessagePacket", AsReceived(PackOf(a)));
        CChannel1MessagePacket b(1, 6, 1, 2, CZavString(L"42"), CZavString(L"Hi there"), 0);
        Add(f, "CReceivedMessagePacket", AsReceived(PackOf(b)));
        CChannel2MessagePacket c(account, 1, 6, 1, 2, CZavString(L"42"), CZavString(L"text"), table, 1, 0);
        Add(f, "CReceivedMessagePacket", AsReceived(PackOf(c)));
        CChannel2MessagePacket d(account, 1, 6, 1, 2, CZavString(L"42"), CZavString(L"text"), table, 0, 0);
        Add(f, "CReceivedMessagePacket", AsReceived(PackOf(d)));
        CChannel2MessagePacket e(account, 1, 6, 1, 2, CZavString(L"42"), CZavString(L""), table, 0, 9);
        Add(f, "CReceivedMessagePacket", AsReceived(PackOf(e)));
        // The two response frames skip AsReceived: CClientResponsePacket must accept them exactly
        // as these classes pack them.
        CMessageAckPacket ack(1, 2, 5, 6, CZavString(L"42"), 0x1234);
        Add(f, "CClientResponsePacket", PackOf(ack));
        CXtrazResponsePacket x(1, 2, 1, 2, CZavString(L"555"), CZavString(L"42"), 3, CZavString(L"Title"),
                               CZavString(L"Desc"), 0x1234);
        Add(f, "CClientResponsePacket", PackOf(x));
    }
    // Built by hand as channel 4. The data in TLV 5 is little-endian and its length 3 counts hi
    // plus the zero; TLV 6 is present but empty.
    Add(f, "CReceivedMessagePacket", Snac(4, 7, Wr().U32(1).U32(2).U16(4).U8(2).Str("42").U16(0).U16(0)
                               .Tlv(5, Wr().U32LE(42).U8(1).U8(0).U16LE(3).Str("hi").U8(0).v).Tlv(6, Bytes())
                               .Tlv(0x16, B("00 00 00 01")).v));
    return f;
}
}

TEST(Bounds, GuardPageIsInPlace)
{
    ASSERT_TRUE(Guard().IsGuarded());
    MEMORY_BASIC_INFORMATION info = {};
    // Asks the system for the page's real protection instead of relying on the stored flag.
    // VirtualQuery looks the address up without reading from it.
    ASSERT_NE(0u, VirtualQuery(Guard().End(), &info, sizeof(info)));
    EXPECT_EQ(static_cast<DWORD>(PAGE_NOACCESS), info.Protect);
}

TEST(Bounds, EveryValidFrameParsesAndEveryTruncationStaysInside)
{
    ASSERT_TRUE(Guard().IsGuarded());
    std::vector<Fixture> fixtures = ValidFrames();
    ASSERT_GT(fixtures.size(), 25u);
    for (size_t i = 0; i < fixtures.size(); ++i)
    {
        const Bytes& frame = fixtures[i].frame;
        int size = static_cast<int>(frame.size());
        // A fixture its own parser refuses would make every cut below prove nothing.
        EXPECT_GT(UnpackWith(fixtures[i].parser, Guard().Place(frame.data(), size), size), 0u)
            << "fixture " << i << " refused by " << fixtures[i].parser;
        // A cut frame keeps its original length fields, so they promise more than is there. The
        // frame goes to the parsers of other kinds too, and n = 0 passes just the guard address.
        for (int n = size; n >= 0; --n)
        {
            // The bytes are placed again for each n; merely passing a smaller n would leave
            // readable bytes behind the cut.
            const uint8_t* p = Guard().Place(frame.data(), n);
            RunAllParsers(p, n);
        }
    }
}

TEST(Bounds, SeededMutationsStayInside)
{
    ASSERT_TRUE(Guard().IsGuarded());
    std::vector<Fixture> frames = ValidFrames();
    // The C++ standard fixes the output of mt19937 for a seed, so a failing round can be repeated.
    // Another rng() call or fixture changes the rounds.
    std::mt19937 rng(20261226);
    for (int round = 0; round < 4000; ++round)
    {
        Bytes f = frames[rng() % frames.size()].frame;
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits && !f.empty(); ++e)
        {
            size_t at = rng() % f.size();
            switch (rng() % 4)
            {
            case 0: f[at] = static_cast<uint8_t>(rng()); break;
            case 1: f[at] = 0xFF; break;
            case 2: f[at] = 0x00; break;
            case 3:
                // Length-sized fields: a big u16 somewhere past the headers.
                if (at + 1 < f.size() && at >= 6)
                {
                    // Setting the top bit makes the big-endian value at least 0x8000: a random
                    // 0x12 becomes 0x92. In the FLAP header or on the last byte this edit changes
                    // nothing.
                    f[at] = static_cast<uint8_t>(rng() | 0x80);
                    f[at + 1] = static_cast<uint8_t>(rng());
                }
                break;
            }
        }
        int n = static_cast<int>(f.size());
        // About one round in three is also cut, to between 0 and n - 1 bytes. n > 0 keeps the
        // modulo from dividing by zero.
        if (rng() % 3 == 0 && n > 0)
            n = static_cast<int>(rng() % n);
        const uint8_t* p = Guard().Place(f.data(), n);
        RunAllParsers(p, n);
    }
}

TEST(Bounds, LargestFramesAtTheEdge)
{
    ASSERT_TRUE(Guard().IsGuarded());
    // Outer lengths at their maximum with nothing behind them.
    std::vector<Bytes> frames = {
        Snac(0x13, 0x06, B("00 FF FF 00 05 61")),
        Snac(3, 0x0B, B("FF 61")),
        Snac(4, 7, B("00 00 00 01 00 00 00 02 00 02 05 61 62")),
        Snac(1, 7, B("FF FF")),
        Snac(0x15, 3, B("00 01 FF FF 00")),
        Snac(4, 0x0B, B("00 00 00 01 00 00 00 02 00 02 01 61 00 03 FF FF")),
    };
    // The first frame claims 0xFFFF items and a 5-byte name with one byte present, the second a
    // 255-byte name, the fifth a TLV of 0xFFFF bytes.
    for (const Bytes& f : frames)
        for (int n = static_cast<int>(f.size()); n >= 0; --n)
            RunAllParsers(Guard().Place(f.data(), n), n);
    // A whole 64 KiB channel-1 message placed against the guard.
    CChannel1MessagePacket big(1, 6, 1, 2, CZavString(L"42"), CZavString(std::wstring(40000, L'x').c_str()), 1);
    Bytes b = AsReceived(PackOf(big));
    for (int cut : {0, 1, 2, 100, 1000})
        RunAllParsers(Guard().Place(b.data(), static_cast<int>(b.size()) - cut), static_cast<int>(b.size()) - cut);
}
