// Bounded readers and writers of OSCAR bytes, and the text codings the packets use.
#pragma once
#include <stdint.h>
#include <string>
#include "ZavString.h"

// Reads big- and little-endian numbers from a buffer of known size. A read past
// the end sets a failure flag that stays set; every later read then gives 0.
class CWireReader
{
public:
    CWireReader(const uint8_t* data, int size, int pos = 0);

    bool Ok() const { return !m_failed; }
    int Pos() const { return m_pos; }
    int Size() const { return m_size; }
    int Remaining() const { return m_failed ? 0 : m_size - m_pos; }
    // Moves to an absolute offset; one outside 0..size fails the reader.
    void Seek(int pos);
    void Skip(int count);

    uint8_t U8();
    uint16_t U16();
    uint16_t U16LE();
    uint32_t U32();
    uint32_t U32LE();
    // The next count bytes, or null (and failed) when they are not all there.
    const uint8_t* Bytes(int count);

private:
    bool Need(int count);

    const uint8_t* m_pData;
    int m_size;
    int m_pos;
    bool m_failed;
};

// Writes a frame. A writer without a buffer only counts, so a packet's size and
// its bytes come from the same code.
class CWireWriter
{
public:
    explicit CWireWriter(uint8_t* buffer) : m_pBuffer(buffer), m_pos(0) {}

    int Pos() const { return m_pos; }
    bool IsCounting() const { return m_pBuffer == nullptr; }

    void U8(uint8_t value);
    void U16(uint16_t value);
    void U16LE(uint16_t value);
    void U32(uint32_t value);
    void U32LE(uint32_t value);
    void Bytes(const void* data, int count);
    void Text(const std::string& bytes) { Bytes(bytes.data(), static_cast<int>(bytes.size())); }
    void Zeros(int count);
    // Room for count bytes the caller fills; null while counting.
    uint8_t* Reserve(int count);
    // Overwrites earlier bytes, for lengths known only at the end.
    void PatchU16(int pos, uint16_t value);
    void PatchU16LE(int pos, uint16_t value);

private:
    uint8_t* m_pBuffer;
    int m_pos;
};

namespace Wire
{
const unsigned int kCodePageAnsi = 0;
const unsigned int kCodePage1251 = 1251;
const unsigned int kCodePageUtf8 = 65001;
// The largest FLAP payload its u16 length field can describe.
const int kMaxPayload = 0xFFFF;

// The text in the code page, at most maxBytes long; a longer text is cut at a
// character boundary (never inside a surrogate pair or a multi-byte character).
std::string Encode(const CZavString& text, unsigned int codePage, int maxBytes);
// UTF-16 units high byte first, at most maxUnits units, not splitting a pair.
std::string EncodeUcs2BE(const CZavString& text, int maxUnits);
// Decodes count bytes; the text ends at the first zero character.
CZavString Decode(const uint8_t* data, int count, unsigned int codePage);
// units UCS-2BE units; ends at the first zero unit.
CZavString DecodeUcs2BE(const uint8_t* data, int units);
// A screen name as the account compares it: without spaces, lower case.
CZavString NormalizeScreenName(const CZavString& name);
// The characters between "<tag>&gt;" and "&lt;/<tag>" of escaped Xtraz XML
// ("title" or "desc"), empty when either mark is missing.
CZavString FindEscapedElement(const CZavString& xml, const wchar_t* tag);
// & < > as entities, for text put into XML.
CZavString EscapeXml(const CZavString& text);
// Reverses one level of escaping: the five XML entities and numeric character
// references become their characters; any other '&' stays as it is, so text
// from a peer that does not escape reads unchanged.
CZavString UnescapeXml(const CZavString& text);
}
