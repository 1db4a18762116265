// Byte packing and MD5 (RFC 1321).
#include "Packer.h"
#include <stdlib.h>
#include <string.h>

void CPacker::Pack8(unsigned char* to, unsigned char value) { to[0] = value; }

void CPacker::Pack16(unsigned char* to, unsigned short value)
{
    to[0] = static_cast<unsigned char>(value >> 8);
    to[1] = static_cast<unsigned char>(value);
}

void CPacker::Pack16LE(unsigned char* to, unsigned short value)
{
    to[0] = static_cast<unsigned char>(value);
    to[1] = static_cast<unsigned char>(value >> 8);
}

void CPacker::Pack32(unsigned char* to, unsigned int value)
{
    to[0] = static_cast<unsigned char>(value >> 24);
    to[1] = static_cast<unsigned char>(value >> 16);
    to[2] = static_cast<unsigned char>(value >> 8);
    to[3] = static_cast<unsigned char>(value);
}

void CPacker::Pack32LE(unsigned char* to, unsigned int value)
{
    to[0] = static_cast<unsigned char>(value);
    to[1] = static_cast<unsigned char>(value >> 8);
    to[2] = static_cast<unsigned char>(value >> 16);
    to[3] = static_cast<unsigned char>(value >> 24);
}

void CPacker::PackBuffer(unsigned char* to, const void* from, int length)
{
    if (length > 0)
        memcpy(to, from, length);
}

unsigned char CPacker::Unpack8(const unsigned char* from) { return from[0]; }

unsigned short CPacker::Unpack16(const unsigned char* from)
{
    return static_cast<unsigned short>((from[0] << 8) | from[1]);
}

unsigned int CPacker::Unpack32(const unsigned char* from)
{
    return (static_cast<unsigned int>(from[0]) << 24) | (from[1] << 16) | (from[2] << 8) | from[3];
}

unsigned char* CPacker::UnpackBuffer(const unsigned char* from, int length)
{
    unsigned char* block = static_cast<unsigned char*>(malloc(length > 0 ? length : 1));
    if (block && length > 0)
        memcpy(block, from, length);
    return block;
}

CZavString CPacker::ToString(const unsigned char* bytes, int length)
{
    static const char digits[] = "0123456789abcdef";
    if (length <= 0)
        return CZavString();
    unsigned short* text = static_cast<unsigned short*>(malloc(length * 3 * sizeof(unsigned short)));
    if (!text)
        return CZavString();
    int o = 0;
    for (int i = 0; i < length; ++i)
    {
        text[o++] = (i % 16 == 0) ? '\n' : ' ';
        text[o++] = digits[bytes[i] >> 4];
        text[o++] = digits[bytes[i] & 15];
    }
    CZavString result(text, o);
    free(text);
    return result;
}

namespace
{
inline unsigned int Rotl(unsigned int x, int c) { return (x << c) | (x >> (32 - c)); }

const unsigned int s_k[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
const int s_r[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                     5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                     4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                     6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

void Md5Block(unsigned int h[4], const unsigned char* block)
{
    unsigned int w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = block[i * 4] | (block[i * 4 + 1] << 8) | (block[i * 4 + 2] << 16) |
               (static_cast<unsigned int>(block[i * 4 + 3]) << 24);
    unsigned int a = h[0], b = h[1], c = h[2], d = h[3];
    for (int i = 0; i < 64; ++i)
    {
        unsigned int f;
        int g;
        if (i < 16) { f = (b & c) | (~b & d); g = i; }
        else if (i < 32) { f = (d & b) | (~d & c); g = (5 * i + 1) % 16; }
        else if (i < 48) { f = b ^ c ^ d; g = (3 * i + 5) % 16; }
        else { f = c ^ (b | ~d); g = (7 * i) % 16; }
        unsigned int t = d;
        d = c;
        c = b;
        b = b + Rotl(a + f + s_k[i] + w[g], s_r[i]);
        a = t;
    }
    h[0] += a; h[1] += b; h[2] += c; h[3] += d;
}
}

void CMD5::Hash(const void* data, unsigned int length, unsigned char digest[16])
{
    unsigned int h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const unsigned char* p = static_cast<const unsigned char*>(data);
    unsigned int done = 0;
    for (; length - done >= 64; done += 64)
        Md5Block(h, p + done);
    unsigned char tail[128] = {0};
    unsigned int rest = length - done;
    if (rest)
        memcpy(tail, p + done, rest);
    tail[rest] = 0x80;
    unsigned int tailLen = rest < 56 ? 64 : 128;
    unsigned long long bits = static_cast<unsigned long long>(length) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailLen - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    Md5Block(h, tail);
    if (tailLen == 128)
        Md5Block(h, tail + 64);
    for (int i = 0; i < 4; ++i)
        CPacker::Pack32LE(digest + i * 4, h[i]);
}
