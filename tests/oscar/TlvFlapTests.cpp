// FLAP and SNAC headers, TLV items and chains.
#include "OscarTestUtil.h"
#include "Tlv.h"

namespace
{
Bytes ChainBytes(const CTlvChain& chain, bool le)
{
    uint8_t* block = chain.Pack(le);
    Bytes out(block, block + chain.GetPackedSize());
    delete[] block;
    return out;
}
}

TEST(Flap, UnpackHeaders)
{
    struct Case
    {
        const char* frame;
        uint32_t flap;
        uint32_t snac;
    } cases[] = {
        {"2A 02 00 07 00", 0, 0},                                       // 5 bytes
        {"2A 02 00 07 00 0A", 6, 0},                                    // header without payload
        {"2B 02 00 07 00 0A 00 01 00 06 00 00 00 00 00 05", 0, 0},      // bad start byte
        {"2A 02 00 07 00 0A 00 01 00 06 00 00 00 00 00 05", 6, 16},
        {"2A 02 00 07 00 10 00 01 00 06 80 00 00 00 00 05 00 06 01 02 03 04 05 06", 6, 24},
        {"2A 02 00 07 00 10 00 01 00 06 80 01 00 00 00 05 00 06 01 02 03 04 05 06", 6, 24},
        {"2A 02 00 07 00 0A 00 01 00 06 00 01 00 00 00 05", 6, 16},
        // the extra block claims more bytes than the frame holds
        {"2A 02 00 07 00 10 00 01 00 06 80 00 00 00 00 05 00 07 01 02 03 04 05 06", 6, 0},
        {"2A 02 00 07 00 10 00 01 00 06 80 00 00 00 00 05 00", 6, 0},
    };
    for (const Case& c : cases)
    {
        Bytes f = B(c.frame);
        CFlapPacket flap;
        EXPECT_EQ(c.flap, flap.Unpack(f.data(), static_cast<int>(f.size()))) << c.frame;
        CSnacPacket snac(0, 0, 0, 0, 0, 0);
        EXPECT_EQ(c.snac, snac.Unpack(f.data(), static_cast<int>(f.size()))) << c.frame;
    }
    Bytes f = B("2A 02 00 07 00 0A");
    CFlapPacket flap;
    flap.Unpack(f.data(), 6);
    EXPECT_EQ(2, flap.GetChannel());
    EXPECT_EQ(7, flap.GetSequence());
    EXPECT_EQ(10, flap.GetPayloadLength());
}

TEST(Flap, PackHeaders)
{
    CSnacPacket snac(0x0102, 10, 1, 6, 0, 5);
    uint8_t buf[32];
    EXPECT_EQ(16u, snac.Pack(buf));
    EXPECT_EQ("2A 02 01 02 00 0A 00 01 00 06 00 00 00 00 00 05", Hex(buf, 16));
    CFlapPacket keepAlive(5, 9, 0);
    EXPECT_EQ(6u, keepAlive.Pack(buf));
    EXPECT_EQ("2A 05 00 09 00 00", Hex(buf, 6));
}

TEST(Tlv, Constructors)
{
    CTlv def;
    EXPECT_EQ(0xFFFF, def.GetType());
    EXPECT_EQ(0, def.GetLength());
    EXPECT_EQ(nullptr, def.GetData());
    CTlv a(5, static_cast<uint16_t>(0x1234));
    EXPECT_EQ("12 34", Hex(a.GetData(), a.GetLength()));
    CTlv b(0x14, static_cast<uint32_t>(30007));
    EXPECT_EQ("00 00 75 37", Hex(b.GetData(), b.GetLength()));
    CTlv c(7, static_cast<uint8_t>(0xAB));
    EXPECT_EQ("AB", Hex(c.GetData(), c.GetLength()));
    CTlv d = b;
    d.Set(9, 2, B("01 02").data());
    EXPECT_EQ(9, d.GetType());
    EXPECT_EQ("01 02", Hex(d.GetData(), d.GetLength()));
    EXPECT_EQ("00 00 75 37", Hex(b.GetData(), b.GetLength())) << "copy shares no data";
}

TEST(Tlv, SetFromItsOwnData)
{
    const Bytes data = B("10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F 20 21 22 23");
    struct Case
    {
        const char* what;
        int offset, length;
    } cases[] = {
        {"all of it", 0, 20},
        {"its start", 0, 6},
        {"its middle", 5, 9},
        {"one byte", 19, 1},
    };
    for (const Case& c : cases)
    {
        CTlv t(3, static_cast<uint16_t>(data.size()), data.data());
        t.Set(4, static_cast<uint16_t>(c.length), t.GetData() + c.offset);
        EXPECT_EQ(4, t.GetType()) << c.what;
        EXPECT_EQ(Hex(Sub(data, c.offset, c.length)), Hex(t.GetData(), t.GetLength())) << c.what;
    }
    // Assignment from itself keeps the data too.
    CTlv self(3, static_cast<uint16_t>(data.size()), data.data());
    CTlv& alias = self;
    self = alias;
    EXPECT_EQ(Hex(data), Hex(self.GetData(), self.GetLength()));

    // A chain that adds one of its own items while it grows keeps both copies whole.
    CTlvChain chain;
    for (int i = 0; i < 10; ++i)
        chain.Add(CTlv(static_cast<uint16_t>(i), static_cast<uint16_t>(data.size()), data.data()));
    ASSERT_EQ(10, chain.GetCapacity());
    EXPECT_EQ(10, chain.Add(chain[3]));
    EXPECT_EQ(3, chain[10].GetType());
    EXPECT_EQ(Hex(data), Hex(chain[10].GetData(), chain[10].GetLength()));
}

TEST(TlvChain, Parse)
{
    struct Case
    {
        const char* data;
        uint32_t result;
        int count;
    } cases[] = {
        {"00 01 00 02 AA BB 00 05 00 09 CC", 6, 1},
        {"00 07 00 00", 4, 1},
        {"00 07 00", 0, 0},
        {"", 0, 0},
        {"00 01 00 01 AA 00 02 00 00 00 03", 9, 2},        // 3-byte tail dropped
        {"00 01 FF FF AA", 0, 0},
    };
    for (const Case& c : cases)
    {
        Bytes d = B(c.data);
        CTlvChain chain;
        EXPECT_EQ(c.result, chain.Parse(d.data(), static_cast<int>(d.size()))) << c.data;
        EXPECT_EQ(c.count, chain.GetCount()) << c.data;
    }
    Bytes d = B("00 01 00 02 AA BB 00 05 00 09 CC");
    CTlvChain chain;
    chain.Parse(d.data(), static_cast<int>(d.size()));
    EXPECT_EQ(1, chain[0].GetType());
    EXPECT_EQ("AA BB", Hex(chain[0].GetData(), chain[0].GetLength()));
}

TEST(TlvChain, ParseReturnsWholeChainSize)
{
    CTlvChain chain;
    chain.Add(CTlv(1, 2, B("01 02").data()));
    Bytes d = B("00 02 00 01 FF");
    EXPECT_EQ(11u, chain.Parse(d.data(), 5));
    EXPECT_EQ(2, chain.GetCount());
}

TEST(TlvChain, FindPackCopy)
{
    CTlvChain chain;
    chain.Add(CTlv(6, static_cast<uint8_t>(1)));
    chain.Add(CTlv(6, static_cast<uint8_t>(2)));
    EXPECT_EQ(1, chain.Find(6)->GetU8());
    EXPECT_EQ(nullptr, chain.Find(7));

    CTlvChain one;
    one.Add(CTlv(0x0154, 3, B("02 00 41").data()));
    EXPECT_EQ("54 01 03 00 02 00 41", Hex(ChainBytes(one, true)));
    EXPECT_EQ("01 54 00 03 02 00 41", Hex(ChainBytes(one, false)));

    CTlvChain empty;
    EXPECT_EQ(0u, empty.GetPackedSize());
    uint8_t* block = empty.Pack(false);
    EXPECT_NE(nullptr, block);
    delete[] block;

    // Growth past the step keeps every item and its own data.
    CTlvChain many;
    for (int i = 0; i < 25; ++i)
        many.Add(CTlv(static_cast<uint16_t>(i), static_cast<uint32_t>(i * 1000)));
    CTlvChain copy(many);
    many = CTlvChain();
    ASSERT_EQ(25, copy.GetCount());
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(static_cast<uint32_t>(i * 1000), copy[i].GetU32());
    EXPECT_EQ(25u * 8, copy.GetPackedSize());
}
