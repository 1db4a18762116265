// Byte helpers of the packet tests: hex literals, frame builders, packing through the packet's own size.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>
#include <string>
#include <vector>
#include "Flap.h"
#include "ZavString.h"

typedef std::vector<uint8_t> Bytes;

// "2A 02 00 07": blanks optional.
inline Bytes B(const char* hex)
{
    Bytes out;
    int nibble = -1;
    for (const char* p = hex; *p; ++p)
    {
        int v = (*p >= '0' && *p <= '9') ? *p - '0' : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10
              : (*p >= 'A' && *p <= 'F') ? *p - 'A' + 10 : -1;
        if (v < 0)
            continue;
        if (nibble < 0)
            nibble = v;
        else
        {
            out.push_back(static_cast<uint8_t>(nibble * 16 + v));
            nibble = -1;
        }
    }
    return out;
}

inline std::string Hex(const uint8_t* p, size_t n)
{
    static const char d[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i)
    {
        if (i)
            s += ' ';
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}
inline std::string Hex(const Bytes& b) { return Hex(b.data(), b.size()); }

inline std::wstring W(const CZavString& s) { return std::wstring(reinterpret_cast<const wchar_t*>(s.Data()), s.GetLength()); }

// Appends wire fields.
struct Wr
{
    Bytes v;
    Wr& U8(unsigned x) { v.push_back(static_cast<uint8_t>(x)); return *this; }
    Wr& U16(unsigned x) { return U8(x >> 8).U8(x); }
    Wr& U16LE(unsigned x) { return U8(x).U8(x >> 8); }
    Wr& U32(uint32_t x) { return U16(x >> 16).U16(x); }
    Wr& U32LE(uint32_t x) { return U16LE(x).U16LE(x >> 16); }
    Wr& Raw(const Bytes& b) { v.insert(v.end(), b.begin(), b.end()); return *this; }
    Wr& Str(const std::string& s) { v.insert(v.end(), s.begin(), s.end()); return *this; }
    Wr& Tlv(unsigned type, const Bytes& data) { return U16(type).U16(static_cast<unsigned>(data.size())).Raw(data); }
    Wr& Zeros(int n) { v.insert(v.end(), n, 0); return *this; }
};

// A whole FLAP frame with the payload length set from the payload.
inline Bytes Flap(uint8_t channel, uint16_t seq, const Bytes& payload)
{
    Wr w;
    w.U8(0x2A).U8(channel).U16(seq).U16(static_cast<unsigned>(payload.size())).Raw(payload);
    return w.v;
}

inline Bytes Snac(uint16_t family, uint16_t subtype, const Bytes& body, uint16_t flags = 0, uint32_t reqId = 0x01020304)
{
    Wr w;
    w.U16(family).U16(subtype).U16(flags).U32(reqId).Raw(body);
    return Flap(2, 0x1234, w.v);
}

// Packs into a buffer of exactly GetPackedSize() bytes (plus guard bytes that
// must stay untouched) and checks the frame's own length fields.
inline Bytes PackOf(CFlapPacket& packet)
{
    uint32_t size = packet.GetPackedSize();
    Bytes buffer(size + 8, 0xEE);
    uint32_t written = packet.Pack(buffer.data());
    EXPECT_EQ(size, written);
    for (size_t i = size; i < buffer.size(); ++i)
        EXPECT_EQ(0xEE, buffer[i]) << "Pack wrote past its packed size at " << i;
    buffer.resize(written);
    if (written >= 6)
    {
        EXPECT_EQ(0x2A, buffer[0]);
        EXPECT_EQ(written - 6, static_cast<uint32_t>(buffer[4] << 8 | buffer[5])) << "payload length";
        EXPECT_EQ(written - 6, packet.GetPayloadLength());
    }
    return buffer;
}

inline Bytes Sub(const Bytes& b, size_t from, size_t count)
{
    if (from >= b.size())
        return Bytes();
    if (count > b.size() - from)
        count = b.size() - from;
    return Bytes(b.begin() + from, b.begin() + from + count);
}

inline bool Contains(const Bytes& hay, const Bytes& needle)
{
    if (needle.empty())
        return true;
    for (size_t i = 0; i + needle.size() <= hay.size(); ++i)
        if (std::equal(needle.begin(), needle.end(), hay.begin() + i))
            return true;
    return false;
}

inline bool Contains(const Bytes& hay, const std::string& needle)
{
    return Contains(hay, Bytes(needle.begin(), needle.end()));
}
