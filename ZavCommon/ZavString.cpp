// CZavString: UTF-16 text with code-page conversion, numbers and base64.
#include "ZavString.h"
#include <windows.h>
#include <stdlib.h>
#include <stdio.h>
#include <wchar.h>
#include <string.h>

namespace
{
const unsigned short s_emptyText[1] = {0};
const char s_base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each byte's value in the alphabet, -1 for bytes outside it; '=' counts as 0. A constant,
// so first decodes on two threads never see a table half built.
#define ZAV_B64_X -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1
const signed char s_base64Values[256] = {
    ZAV_B64_X, ZAV_B64_X,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 62, -1, -1, -1, 63,
    52, 53, 54, 55, 56, 57, 58, 59, 60, 61, -1, -1, -1, 0, -1, -1,
    -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, -1, -1, -1, -1, -1,
    -1, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
    41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, -1, -1, -1, -1, -1,
    ZAV_B64_X, ZAV_B64_X, ZAV_B64_X, ZAV_B64_X, ZAV_B64_X, ZAV_B64_X, ZAV_B64_X, ZAV_B64_X,
};
#undef ZAV_B64_X

int UnitLength(const unsigned short* text)
{
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

// The platform conversion into a freshly allocated block (terminator room included).
// No code page yields more units than bytes, so one call into a scratch block of
// length units suffices; the result is then copied into a block of its exact size.
unsigned short* Widen(const char* text, int length, unsigned int codePage, int& units)
{
    units = 0;
    if (length < 0)
        length = static_cast<int>(strlen(text)) + 1;
    unsigned short scratch[512];
    unsigned short* work = length <= 512 ? scratch
                                         : static_cast<unsigned short*>(malloc(length * sizeof(unsigned short)));
    if (!work)
        return nullptr;
    int n = MultiByteToWideChar(codePage, 0, text, length, reinterpret_cast<wchar_t*>(work), length);
    unsigned short* block = nullptr;
    if (n > 0)
    {
        block = static_cast<unsigned short*>(malloc((n + 1) * sizeof(unsigned short)));
        if (block)
        {
            memcpy(block, work, n * sizeof(unsigned short));
            block[n] = 0;
            units = n;
        }
    }
    if (work != scratch)
        free(work);
    return block;
}
}


CZavString::CZavString() : m_pBuffer(nullptr), m_nLength(0) {}

CZavString::CZavString(const CZavString& other) : m_pBuffer(nullptr), m_nLength(0)
{
    Assign(other.m_pBuffer, other.m_nLength);
}

CZavString::CZavString(const unsigned short* text) : m_pBuffer(nullptr), m_nLength(0)
{
    if (text)
        Assign(text, UnitLength(text));
}

CZavString::CZavString(const wchar_t* text)
    : CZavString(reinterpret_cast<const unsigned short*>(text))
{
}

CZavString::CZavString(const unsigned short* text, int length) : m_pBuffer(nullptr), m_nLength(0)
{
    if (text && length > 0)
        Assign(text, length);
}

CZavString::CZavString(const wchar_t* text, int length)
    : CZavString(reinterpret_cast<const unsigned short*>(text), length)
{
}

CZavString::CZavString(const char* text, unsigned int codePage) : m_pBuffer(nullptr), m_nLength(0)
{
    if (!text)
        return;
    int units = 0;
    unsigned short* block = Widen(text, -1, codePage, units);
    if (!block)
        return;
    m_pBuffer = block;
    m_nLength = units - 1; // the terminator was converted too
    if (m_nLength < 0)
        m_nLength = 0;
}

CZavString::CZavString(const char* text, int length, unsigned int codePage) : m_pBuffer(nullptr), m_nLength(0)
{
    if (!text || length <= 0)
        return;
    int units = 0;
    unsigned short* block = Widen(text, length, codePage, units);
    if (!block)
        return;
    int n = 0;
    while (n < units && block[n])
        ++n;
    m_pBuffer = block;
    m_nLength = n;
}

CZavString::CZavString(int value) : m_pBuffer(nullptr), m_nLength(0)
{
    char text[16];
    snprintf(text, sizeof(text), "%d", value);
    unsigned short units[16];
    int n = 0;
    for (; text[n]; ++n)
        units[n] = static_cast<unsigned char>(text[n]);
    Assign(units, n);
}

CZavString::~CZavString()
{
    free(m_pBuffer);
}

// Copies exactly length units, with one spare unit for the terminator so the
// zero-terminated view never reallocates.
bool CZavString::Assign(const unsigned short* text, int length)
{
    unsigned short* block = nullptr;
    if (length > 0)
    {
        block = static_cast<unsigned short*>(malloc((length + 1) * sizeof(unsigned short)));
        if (!block)
        {
            free(m_pBuffer);
            m_pBuffer = nullptr;
            m_nLength = 0;
            return false;
        }
        memcpy(block, text, length * sizeof(unsigned short));
        block[length] = 0;
    }
    free(m_pBuffer);
    m_pBuffer = block;
    m_nLength = length > 0 ? length : 0;
    return true;
}

CZavString& CZavString::operator=(const CZavString& other)
{
    if (this != &other)
        Assign(other.m_pBuffer, other.m_nLength);
    return *this;
}

int CZavString::GetLength() const
{
    return m_nLength;
}

CZavString CZavString::operator[](int index) const
{
    if (index < 0 || index >= m_nLength)
        return CZavString();
    unsigned short unit[2] = {m_pBuffer[index], 0};
    return CZavString(unit);
}

CZavString::operator unsigned short*()
{
    if (!m_pBuffer)
        return const_cast<unsigned short*>(s_emptyText);
    // Every block holds one spare unit past the text, so writing the
    // terminator never moves the buffer under a concurrent reader.
    if (m_pBuffer[m_nLength] != 0)
        m_pBuffer[m_nLength] = 0;
    return m_pBuffer;
}

const wchar_t* CZavString::c_str()
{
    return reinterpret_cast<const wchar_t*>(static_cast<unsigned short*>(*this));
}

// Code units over both lengths, so texts that differ only after an embedded zero unit
// stay apart (as map keys they must never collide); the shorter first on a common prefix.
int CZavString::Compare(const CZavString& other) const
{
    int n = m_nLength < other.m_nLength ? m_nLength : other.m_nLength;
    for (int i = 0; i < n; ++i)
    {
        unsigned short a = m_pBuffer[i], b = other.m_pBuffer[i];
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (m_nLength == other.m_nLength)
        return 0;
    return m_nLength < other.m_nLength ? -1 : 1;
}

bool CZavString::operator==(const CZavString& other) const { return Compare(other) == 0; }
bool CZavString::operator!=(const CZavString& other) const { return Compare(other) != 0; }
bool CZavString::operator<(const CZavString& other) const { return Compare(other) < 0; }
bool CZavString::operator<=(const CZavString& other) const { return Compare(other) <= 0; }
bool CZavString::operator>(const CZavString& other) const { return Compare(other) > 0; }
bool CZavString::operator>=(const CZavString& other) const { return Compare(other) >= 0; }

CZavString CZavString::operator+(const CZavString& other) const
{
    CZavString result;
    int total = m_nLength + other.m_nLength;
    if (total <= 0)
        return result;
    unsigned short* block = static_cast<unsigned short*>(malloc((total + 1) * sizeof(unsigned short)));
    if (!block)
        return result;
    if (m_nLength)
        memcpy(block, m_pBuffer, m_nLength * sizeof(unsigned short));
    if (other.m_nLength)
        memcpy(block + m_nLength, other.m_pBuffer, other.m_nLength * sizeof(unsigned short));
    block[total] = 0;
    result.m_pBuffer = block;
    result.m_nLength = total;
    return result;
}

CZavString& CZavString::operator+=(const CZavString& other)
{
    *this = *this + other;
    return *this;
}

CZavString CZavString::Substring(int start, int count) const
{
    if (start < 0 || start >= m_nLength || count <= 0)
        return CZavString();
    if (count > m_nLength - start)
        count = m_nLength - start;
    return CZavString(m_pBuffer + start, count);
}

int CZavString::Find(int start, const CZavString& what) const
{
    if (start < 1)
        start = 0;
    if (start > m_nLength)
        return -1;
    // Works on the zero-terminated views: the text ends at its first zero unit.
    int textEnd = 0;
    while (textEnd < m_nLength && m_pBuffer[textEnd])
        ++textEnd;
    int whatLen = 0;
    while (whatLen < what.m_nLength && what.m_pBuffer[whatLen])
        ++whatLen;
    if (whatLen == 0)
        return start;
    for (int i = start; i + whatLen <= textEnd; ++i)
    {
        if (memcmp(m_pBuffer + i, what.m_pBuffer, whatLen * sizeof(unsigned short)) == 0)
            return i;
    }
    return -1;
}

void CZavString::Remove(const CZavString& what)
{
    if (!m_pBuffer)
        return;
    // Removing the string from itself would move the text under the pattern.
    if (&what == this)
    {
        CZavString copy(what);
        Remove(copy);
        return;
    }
    // Find matches the pattern's zero-terminated view, so exactly that much goes.
    int matched = 0;
    while (matched < what.m_nLength && what.m_pBuffer[matched])
        ++matched;
    if (matched == 0)
        return;
    int i = Find(0, what);
    if (i < 0)
        return;
    while (i >= 0)
    {
        memmove(m_pBuffer + i, m_pBuffer + i + matched, (m_nLength - i - matched) * sizeof(unsigned short));
        m_nLength -= matched;
        m_pBuffer[m_nLength] = 0;
        i = Find(i, what);
    }
    unsigned short* block = static_cast<unsigned short*>(realloc(m_pBuffer, (m_nLength + 1) * sizeof(unsigned short)));
    if (block)
        m_pBuffer = block;
}

// The system's case mapping: the run time's towlower lowers only A-Z in the C locale.
void CZavString::ToLower()
{
    if (m_nLength > 0)
        CharLowerBuffW(reinterpret_cast<wchar_t*>(m_pBuffer), static_cast<DWORD>(m_nLength));
}

unsigned int CZavString::Uint() const
{
    CZavString copy(*this);
    return static_cast<unsigned int>(wcstol(copy.c_str(), nullptr, 10));
}

unsigned int CZavString::UintFromHex() const
{
    CZavString copy(*this);
    unsigned int value = 0;
    if (swscanf(copy.c_str(), L"%08X", &value) != 1)
        return 0;
    return value;
}

char* CZavString::GetBuffer(unsigned int codePage) const
{
    int n = 0;
    if (m_nLength > 0)
    {
        n = WideCharToMultiByte(codePage, 0, reinterpret_cast<const wchar_t*>(m_pBuffer), m_nLength,
                                nullptr, 0, nullptr, nullptr);
        if (n < 0)
            n = 0;
    }
    char* block = static_cast<char*>(malloc(n + 1));
    if (!block)
        return nullptr;
    if (n > 0)
        n = WideCharToMultiByte(codePage, 0, reinterpret_cast<const wchar_t*>(m_pBuffer), m_nLength,
                                block, n, nullptr, nullptr);
    block[n > 0 ? n : 0] = 0;
    return block;
}

void CZavString::FreeBuffer(char* block) const
{
    free(block);
}

CZavString CZavString::GetBase64EncodedString() const
{
    if (m_nLength <= 0)
        return CZavString();
    unsigned char* bytes = static_cast<unsigned char*>(malloc(m_nLength));
    if (!bytes)
        return CZavString();
    for (int i = 0; i < m_nLength; ++i)
        bytes[i] = static_cast<unsigned char>(m_pBuffer[i] & 0xFF);
    CZavString result = GetBase64EncodedString(bytes, m_nLength);
    free(bytes);
    return result;
}

CZavString CZavString::GetBase64EncodedString(const unsigned char* data, int length)
{
    if (!data || length <= 0)
        return CZavString();
    int outLen = (length + 2) / 3 * 4;
    unsigned short* out = static_cast<unsigned short*>(malloc((outLen + 1) * sizeof(unsigned short)));
    if (!out)
        return CZavString();
    int o = 0;
    for (int i = 0; i < length; i += 3)
    {
        int r = length - i;
        unsigned char b0 = data[i];
        unsigned char b1 = r > 1 ? data[i + 1] : 0;
        unsigned char b2 = r > 2 ? data[i + 2] : 0;
        out[o++] = s_base64Alphabet[b0 >> 2];
        out[o++] = s_base64Alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out[o++] = r > 1 ? s_base64Alphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
        out[o++] = r > 2 ? s_base64Alphabet[b2 & 63] : '=';
    }
    CZavString result(out, o);
    free(out);
    return result;
}

CZavString CZavString::GetBase64DecodedString() const
{
    const signed char* table = s_base64Values;
    int n = m_nLength;
    unsigned char* bytes = static_cast<unsigned char*>(malloc((n + 3) / 4 * 3 + 3));
    if (!bytes)
        return CZavString();
    int total = 0;
    int pos = 0;
    bool ok = true;
    for (;;)
    {
        unsigned short group[4];
        int got = 0;
        bool end = false;
        while (got < 4)
        {
            unsigned short u = pos < n ? m_pBuffer[pos] : 0;
            if (u == 0)
            {
                if (got == 0)
                    end = true;
                else
                    ok = false;
                break;
            }
            ++pos;
            if (u == 13 || u == 10)
                continue;
            // A unit above the byte range is outside the alphabet, never its low byte's letter.
            if (u > 0xFF || table[u] < 0)
            {
                ok = false;
                break;
            }
            group[got++] = u;
        }
        if (!ok || end)
            break;
        int c0 = table[group[0] & 0xFF], c1 = table[group[1] & 0xFF];
        int c2 = table[group[2] & 0xFF], c3 = table[group[3] & 0xFF];
        bytes[total] = static_cast<unsigned char>((c0 << 2) | (c1 >> 4));
        bytes[total + 1] = static_cast<unsigned char>((c1 << 4) | (c2 >> 2));
        bytes[total + 2] = static_cast<unsigned char>((c2 << 6) | c3);
        int valid = (group[2] & 0xFF) == '=' ? 1 : ((group[3] & 0xFF) == '=' ? 2 : 3);
        total += valid;
        if (valid < 3)
            break;
    }
    CZavString result;
    if (ok)
        result = CZavString(reinterpret_cast<const char*>(bytes), total, 0u);
    free(bytes);
    return result;
}
