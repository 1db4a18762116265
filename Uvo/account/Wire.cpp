#include "Wire.h"
#include <windows.h>
#include <string.h>
#include <vector>
#include "Packer.h"

CWireReader::CWireReader(const uint8_t* data, int size, int pos)
    : m_pData(data), m_size(size < 0 ? 0 : size), m_pos(0), m_failed(false)
{
    if (!data)
        m_size = 0;
    Seek(pos);
}

void CWireReader::Seek(int pos)
{
    if (m_failed || pos < 0 || pos > m_size)
    {
        m_failed = true;
        return;
    }
    m_pos = pos;
}

bool CWireReader::Need(int count)
{
    if (m_failed || count < 0 || count > m_size - m_pos)
    {
        m_failed = true;
        return false;
    }
    return true;
}

void CWireReader::Skip(int count)
{
    if (Need(count))
        m_pos += count;
}

uint8_t CWireReader::U8()
{
    if (!Need(1))
        return 0;
    return m_pData[m_pos++];
}

uint16_t CWireReader::U16()
{
    if (!Need(2))
        return 0;
    uint16_t v = CPacker::Unpack16(m_pData + m_pos);
    m_pos += 2;
    return v;
}

uint16_t CWireReader::U16LE()
{
    if (!Need(2))
        return 0;
    uint16_t v = static_cast<uint16_t>(m_pData[m_pos] | (m_pData[m_pos + 1] << 8));
    m_pos += 2;
    return v;
}

uint32_t CWireReader::U32()
{
    if (!Need(4))
        return 0;
    uint32_t v = CPacker::Unpack32(m_pData + m_pos);
    m_pos += 4;
    return v;
}

uint32_t CWireReader::U32LE()
{
    if (!Need(4))
        return 0;
    const uint8_t* p = m_pData + m_pos;
    uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    m_pos += 4;
    return v;
}

const uint8_t* CWireReader::Bytes(int count)
{
    if (!Need(count))
        return nullptr;
    const uint8_t* p = m_pData + m_pos;
    m_pos += count;
    return p;
}

void CWireWriter::U8(uint8_t value)
{
    if (m_pBuffer)
        m_pBuffer[m_pos] = value;
    m_pos += 1;
}

void CWireWriter::U16(uint16_t value)
{
    if (m_pBuffer)
        CPacker::Pack16(m_pBuffer + m_pos, value);
    m_pos += 2;
}

void CWireWriter::U16LE(uint16_t value)
{
    if (m_pBuffer)
        CPacker::Pack16LE(m_pBuffer + m_pos, value);
    m_pos += 2;
}

void CWireWriter::U32(uint32_t value)
{
    if (m_pBuffer)
        CPacker::Pack32(m_pBuffer + m_pos, value);
    m_pos += 4;
}

void CWireWriter::U32LE(uint32_t value)
{
    if (m_pBuffer)
        CPacker::Pack32LE(m_pBuffer + m_pos, value);
    m_pos += 4;
}

void CWireWriter::Bytes(const void* data, int count)
{
    if (count <= 0)
        return;
    if (m_pBuffer)
        memcpy(m_pBuffer + m_pos, data, count);
    m_pos += count;
}

void CWireWriter::Zeros(int count)
{
    if (count <= 0)
        return;
    if (m_pBuffer)
        memset(m_pBuffer + m_pos, 0, count);
    m_pos += count;
}

uint8_t* CWireWriter::Reserve(int count)
{
    uint8_t* p = m_pBuffer ? m_pBuffer + m_pos : nullptr;
    if (count > 0)
        m_pos += count;
    return p;
}

void CWireWriter::PatchU16(int pos, uint16_t value)
{
    if (m_pBuffer)
        CPacker::Pack16(m_pBuffer + pos, value);
}

void CWireWriter::PatchU16LE(int pos, uint16_t value)
{
    if (m_pBuffer)
        CPacker::Pack16LE(m_pBuffer + pos, value);
}

namespace Wire
{
namespace
{
std::string Narrow(const unsigned short* units, int count, unsigned int codePage)
{
    std::string out;
    if (count <= 0)
        return out;
    const wchar_t* w = reinterpret_cast<const wchar_t*>(units);
    int n = WideCharToMultiByte(codePage, 0, w, count, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return out;
    out.resize(n);
    n = WideCharToMultiByte(codePage, 0, w, count, &out[0], n, nullptr, nullptr);
    out.resize(n > 0 ? n : 0);
    return out;
}

bool IsHighSurrogate(unsigned short u) { return u >= 0xD800 && u <= 0xDBFF; }
}

std::string Encode(const CZavString& text, unsigned int codePage, int maxBytes)
{
    const unsigned short* units = text.Data();
    int count = text.GetLength();
    std::string out = Narrow(units, count, codePage);
    if (maxBytes < 0)
        maxBytes = 0;
    // Drop whole characters from the end until the bytes fit.
    while (static_cast<int>(out.size()) > maxBytes && count > 0)
    {
        long long guess = static_cast<long long>(count) * maxBytes / static_cast<long long>(out.size());
        int next = guess < count ? static_cast<int>(guess) : count - 1;
        if (next >= count)
            next = count - 1;
        if (next > 0 && IsHighSurrogate(units[next - 1]))
            --next;
        count = next;
        out = Narrow(units, count, codePage);
    }
    return out;
}

std::string EncodeUcs2BE(const CZavString& text, int maxUnits)
{
    int count = text.GetLength();
    if (count > maxUnits)
    {
        count = maxUnits < 0 ? 0 : maxUnits;
        if (count > 0 && IsHighSurrogate(text.Data()[count - 1]))
            --count;
    }
    std::string out(static_cast<size_t>(count) * 2, '\0');
    for (int i = 0; i < count; ++i)
    {
        unsigned short u = text.Data()[i];
        out[2 * i] = static_cast<char>(u >> 8);
        out[2 * i + 1] = static_cast<char>(u & 0xFF);
    }
    return out;
}

CZavString Decode(const uint8_t* data, int count, unsigned int codePage)
{
    if (!data || count <= 0)
        return CZavString();
    return CZavString(reinterpret_cast<const char*>(data), count, codePage);
}

CZavString DecodeUcs2BE(const uint8_t* data, int units)
{
    if (!data || units <= 0)
        return CZavString();
    std::vector<unsigned short> w;
    w.reserve(units);
    for (int i = 0; i < units; ++i)
    {
        unsigned short u = static_cast<unsigned short>((data[2 * i] << 8) | data[2 * i + 1]);
        if (!u)
            break;
        w.push_back(u);
    }
    if (w.empty())
        return CZavString();
    return CZavString(w.data(), static_cast<int>(w.size()));
}

CZavString NormalizeScreenName(const CZavString& name)
{
    CZavString s(name);
    s.Remove(CZavString(L" "));
    s.ToLower();
    return s;
}

CZavString FindEscapedElement(const CZavString& xml, const wchar_t* tag)
{
    CZavString open = CZavString(tag) + CZavString(L"&gt;");
    CZavString close = CZavString(L"&lt;/") + CZavString(tag);
    int start = xml.Find(0, open);
    if (start < 0)
        return CZavString();
    int end = xml.Find(start, close);
    if (end < 0)
        return CZavString();
    int from = start + open.GetLength();
    if (end <= from)
        return CZavString();
    return xml.Substring(from, end - from);
}

CZavString EscapeXml(const CZavString& text)
{
    std::vector<unsigned short> out;
    out.reserve(text.GetLength());
    for (int i = 0; i < text.GetLength(); ++i)
    {
        unsigned short u = text.Data()[i];
        const char* entity = u == '&' ? "&amp;" : u == '<' ? "&lt;" : u == '>' ? "&gt;" : nullptr;
        if (!entity)
        {
            out.push_back(u);
            continue;
        }
        for (const char* e = entity; *e; ++e)
            out.push_back(static_cast<unsigned short>(*e));
    }
    if (out.empty())
        return CZavString();
    return CZavString(out.data(), static_cast<int>(out.size()));
}

namespace
{
// The code point of a reference "#123" or "#x7B" (without '&' and ';'), or -1.
long ParseCharReference(const unsigned short* u, int length)
{
    if (length < 2 || u[0] != '#')
        return -1;
    int i = 1;
    int base = 10;
    if (u[1] == 'x' || u[1] == 'X')
    {
        base = 16;
        i = 2;
    }
    if (i >= length)
        return -1;
    long value = 0;
    for (; i < length; ++i)
    {
        int digit = u[i] >= '0' && u[i] <= '9'               ? u[i] - '0'
                    : base == 16 && u[i] >= 'a' && u[i] <= 'f' ? u[i] - 'a' + 10
                    : base == 16 && u[i] >= 'A' && u[i] <= 'F' ? u[i] - 'A' + 10
                                                               : -1;
        if (digit < 0)
            return -1;
        value = value * base + digit;
        if (value > 0x10FFFF)
            return -1;
    }
    // No terminator and no lone surrogate comes out of a reference.
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF))
        return -1;
    return value;
}
}

CZavString UnescapeXml(const CZavString& text)
{
    static const struct
    {
        const char* name;
        unsigned short unit;
    } kEntities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    const unsigned short* u = text.Data();
    int n = text.GetLength();
    std::vector<unsigned short> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
    {
        if (u[i] != '&')
        {
            out.push_back(u[i]);
            continue;
        }
        // A reference is short: look for its ';' a few units on only.
        int end = i + 1;
        while (end < n && end - i <= 10 && u[end] != ';' && u[end] != '&')
            ++end;
        if (end >= n || u[end] != ';')
        {
            out.push_back(u[i]);
            continue;
        }
        const unsigned short* name = u + i + 1;
        int length = end - i - 1;
        bool decoded = false;
        for (const auto& e : kEntities)
        {
            int k = 0;
            while (k < length && e.name[k] && e.name[k] == name[k])
                ++k;
            if (k == length && !e.name[k])
            {
                out.push_back(e.unit);
                decoded = true;
                break;
            }
        }
        if (!decoded)
        {
            long code = ParseCharReference(name, length);
            if (code > 0xFFFF)
            {
                out.push_back(static_cast<unsigned short>(0xD800 + ((code - 0x10000) >> 10)));
                out.push_back(static_cast<unsigned short>(0xDC00 + ((code - 0x10000) & 0x3FF)));
                decoded = true;
            }
            else if (code > 0)
            {
                out.push_back(static_cast<unsigned short>(code));
                decoded = true;
            }
        }
        if (!decoded)
        {
            out.push_back(u[i]);
            continue;
        }
        i = end;
    }
    if (out.empty())
        return CZavString();
    return CZavString(out.data(), static_cast<int>(out.size()));
}
}
