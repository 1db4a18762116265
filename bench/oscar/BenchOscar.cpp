// Parse rate of a recorded mix of incoming OSCAR frames against a bare memcpy of the same bytes.
#include <string.h>
#include <random>
#include <string>
#include <vector>
#include "Bench.h"
#include "BuddyPackets.h"
#include "Capabilities.h"
#include "MessagePackets.h"
#include "SsiPackets.h"
#include "UvoAccount.h"

namespace
{
// Builds four kinds of frame in memory, draws a long repeatable sequence from them and lays the
// frames end to end in one buffer, with a table of offsets marking where each begins. The parse
// loop picks a packet class by the family bytes in each frame's header, while the copy loop walks
// the same offsets, so both handle the same pieces. Both loops feed a volatile sum, which keeps
// the compiler from dropping their work.
typedef std::vector<uint8_t> Bytes;

struct Out
{
    Bytes v;
    Out& U8(unsigned x) { v.push_back(static_cast<uint8_t>(x)); return *this; }
    // High byte first. U8 keeps only the low eight bits, so U16(0x1349) appends 13 49 and bits
    // above the sixteenth are lost.
    Out& U16(unsigned x) { return U8(x >> 8).U8(x); }
    Out& U32(uint32_t x) { return U16(x >> 16).U16(x); }
    Out& Raw(const Bytes& b) { v.insert(v.end(), b.begin(), b.end()); return *this; }
    Out& Str(const std::string& s) { v.insert(v.end(), s.begin(), s.end()); return *this; }
    Out& Tlv(unsigned type, const Bytes& data) { return U16(type).U16(static_cast<unsigned>(data.size())).Raw(data); }
};

// The length field counts the 10-byte SNAC header and the body but not the 6-byte FLAP header: a
// 20-byte body gives length 30 in a 36-byte frame.
Bytes Snac(uint16_t family, uint16_t subtype, const Bytes& body, uint16_t flags = 0)
{
    Out w;
    w.U8(0x2A).U8(2).U16(1).U16(static_cast<unsigned>(body.size() + 10)).U16(family).U16(subtype).U16(flags).U32(0)
        .Raw(body);
    return w.v;
}

Bytes Packed(CFlapPacket& p)
{
    Bytes b(p.GetPackedSize());
    p.Pack(b.data());
    return b;
}

// A sent channel-1 or channel-2 message as the peer receives it, with user TLVs.
Bytes AsReceived(const Bytes& sent)
{
    // Byte 26 holds the name length, after 6 bytes of FLAP header, 10 of SNAC header, 8 of cookie
    // and 2 of channel. A 9-character name ends at byte 36, and the user TLVs go in there, ahead
    // of the message's own TLVs.
    size_t n = sent[26];
    Out body;
    body.Raw(Bytes(sent.begin() + 16, sent.begin() + 27 + n)).U16(0).U16(2).Tlv(1, {0x00, 0x50})
        .Tlv(6, {0x00, 0x00, 0x00, 0x01}).Raw(Bytes(sent.begin() + 27 + n, sent.end()));
    return Snac(4, 7, body.v);
}

std::vector<Bytes> RecordedMix()
{
    CUvoAccount account;
    account.m_settings.m_accountName = CZavString(L"123456789");
    CCapabilityTable table;
    std::vector<Bytes> kinds;
    Bytes caps(16 * 8, 0x46);
    // The name length 9 and the TLV count 5 are written by hand, so they must change along with
    // the name or the TLVs.
    kinds.push_back(Snac(3, 0x0B, Out().U8(9).Str("123456789").U16(0).U16(5).Tlv(1, {0x00, 0x50})
                                      .Tlv(6, {0x10, 0x00, 0x00, 0x01}).Tlv(0x0D, caps).Tlv(0x19, {0x13, 0x49})
                                      .Tlv(0x0F, {0, 0, 0, 5}).v));
    CChannel1MessagePacket c1(1, 6, 1, 2, CZavString(L"123456789"),
                              CZavString(L"\x041F\x0440\x0438\x0432\x0435\x0442! How are you today?"), 1);
    kinds.push_back(AsReceived(Packed(c1)));
    CChannel2MessagePacket c2(account, 1, 6, 1, 2, CZavString(L"123456789"),
                              CZavString(L"A somewhat longer channel-2 text, sent as UTF-8 \x0416."), table, 1, 0);
    kinds.push_back(AsReceived(Packed(c2)));
    Out roster;
    roster.U8(0).U16(20);
    for (int i = 0; i < 20; ++i)
        roster.U16(9).Str(std::to_string(100000000 + i)).U16(1).U16(static_cast<unsigned>(i + 1)).U16(0).U16(10)
            .Tlv(0x131, {'N', 'a', 'm', 'e', 'X'}).Tlv(0x66, {});
    roster.U32(0x5F000000);
    kinds.push_back(Snac(0x13, 6, roster.v));

    // Mostly presence and messages, an occasional roster part.
    std::mt19937 rng(7);
    std::vector<Bytes> mix;
    for (int i = 0; i < 20000; ++i)
    {
        // The order of the pushes into kinds decides what each index means. The shares are 50, 25,
        // 22 and 3 percent: r = 80 is below 97 and picks index 2, the channel-2 message.
        unsigned r = rng() % 100;
        mix.push_back(kinds[r < 50 ? 0 : r < 75 ? 1 : r < 97 ? 2 : 3]);
    }
    return mix;
}
}

int main()
{
    std::vector<Bytes> mix = RecordedMix();
    Bytes stream;
    std::vector<size_t> starts;
    for (const Bytes& f : mix)
    {
        starts.push_back(stream.size());
        stream.insert(stream.end(), f.begin(), f.end());
    }
    // The closing offset lets the last frame, like the others, run from starts[i] to starts[i +
    // 1].
    starts.push_back(stream.size());
    Bytes copy(stream.size());
    volatile uint32_t sink = 0;

    double parse = Bench::Best(5, [&] {
        for (size_t i = 0; i + 1 < starts.size(); ++i)
        {
            const uint8_t* p = stream.data() + starts[i];
            int n = static_cast<int>(starts[i + 1] - starts[i]);
            uint16_t family = static_cast<uint16_t>(p[6] << 8 | p[7]);
            if (family == 3)
            {
                CUserStatusPacket u;
                sink = sink + u.Unpack(p, n) + u.GetStatus();
            }
            else if (family == 4)
            {
                CReceivedMessagePacket m;
                if (m.Unpack(p, n))
                    sink = sink + m.GetText().GetLength();
            }
            else
            {
                // Every family other than 3 and 4 lands here, so a new kind in the mix needs a
                // branch of its own.
                CSsiRosterPacket r;
                sink = sink + r.Unpack(p, n);
            }
        }
    });
    double copyTime = Bench::Best(5, [&] {
        for (size_t i = 0; i + 1 < starts.size(); ++i)
            memcpy(copy.data() + starts[i], stream.data() + starts[i], starts[i + 1] - starts[i]);
        sink = sink + copy[copy.size() / 2];
    });
    double frames = static_cast<double>(mix.size());
    double mb = static_cast<double>(stream.size()) / (1024.0 * 1024.0);
    printf("%d frames, %.2f MB: parse %.0f frames/s, %.1f MB/s; memcpy %.1f MB/s\n", static_cast<int>(mix.size()),
           mb, frames / parse, mb / parse, mb / copyTime);
    Bench::Report("parse incoming frame mix", parse, "memcpy", copyTime);
    return 0;
}
