// CPacker and CMD5: byte packing in network and little-endian order, and RFC 1321 MD5.
#pragma once
#include "ZavString.h"

class ZAVCOMMON_API CPacker
{
public:
    static void Pack8(unsigned char* to, unsigned char value);
    static void Pack16(unsigned char* to, unsigned short value);
    static void Pack16LE(unsigned char* to, unsigned short value);
    static void Pack32(unsigned char* to, unsigned int value);
    static void Pack32LE(unsigned char* to, unsigned int value);
    static void PackBuffer(unsigned char* to, const void* from, int length);
    static unsigned char Unpack8(const unsigned char* from);
    static unsigned short Unpack16(const unsigned char* from);
    static unsigned int Unpack32(const unsigned char* from);
    // A new copy from the shared heap (malloc); the caller frees it with free().
    static unsigned char* UnpackBuffer(const unsigned char* from, int length);
    // Hex dump: a line feed before every 16th byte, a blank before the others.
    static CZavString ToString(const unsigned char* bytes, int length);
};

class ZAVCOMMON_API CMD5
{
public:
    static void Hash(const void* data, unsigned int length, unsigned char digest[16]);
};
