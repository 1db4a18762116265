// ZAV_GUID text form and ordering.
#include "ZavGuid.h"
#include <stdio.h>
#include <string.h>
#include <wchar.h>

CZavString ZAV_GUID::GetString() const
{
    wchar_t text[40];
    swprintf(text, 40, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", first, second, third,
             tail[0], tail[1], tail[2], tail[3], tail[4], tail[5], tail[6], tail[7]);
    return CZavString(text);
}

namespace
{
int HexDigit(unsigned short c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads up to width hex digits at pos as a scanf "%0NX" would; false when none.
bool ReadHex(const unsigned short* t, int& pos, int width, unsigned int& value)
{
    value = 0;
    int got = 0;
    while (got < width && HexDigit(t[pos]) >= 0)
    {
        value = value * 16 + HexDigit(t[pos]);
        ++pos;
        ++got;
    }
    return got > 0;
}
}

void ZAV_GUID::SetString(const CZavString& textIn)
{
    if (textIn.GetLength() != 38)
        return;
    CZavString text(textIn);
    const unsigned short* t = text;
    int pos = 0;
    unsigned int v;
    auto literal = [&](char c) {
        if (t[pos] != static_cast<unsigned short>(c))
            return false;
        ++pos;
        return true;
    };
    if (!literal('{') || !ReadHex(t, pos, 8, v))
        return;
    first = v;
    if (!literal('-') || !ReadHex(t, pos, 4, v))
        return;
    second = static_cast<unsigned short>(v);
    if (!literal('-') || !ReadHex(t, pos, 4, v))
        return;
    third = static_cast<unsigned short>(v);
    if (!literal('-'))
        return;
    for (int i = 0; i < 8; ++i)
    {
        if (i == 2 && !literal('-'))
            return;
        if (!ReadHex(t, pos, 2, v))
            return;
        tail[i] = static_cast<unsigned char>(v);
    }
}

bool ZAV_GUID::operator==(const ZAV_GUID& other) const
{
    return memcmp(this, &other, sizeof(ZAV_GUID)) == 0;
}

bool ZAV_GUID::operator<(const ZAV_GUID& other) const
{
    return memcmp(this, &other, sizeof(ZAV_GUID)) < 0;
}
