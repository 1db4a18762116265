#include "MetaPackets.h"
#include <stdio.h>

namespace
{
const uint16_t kFamilyMeta = 0x15;
// Each text of a details search is cut to this, so that all of them together
// always fit the frame's length fields.
const int kMaxDetailsText = 4096;
// One text alone may take nearly the whole frame.
const int kMaxSingleText = Wire::kMaxPayload - 64;

// Meta string: type, length = bytes + 3, u16 bytes + 1, the bytes, 0.
void WriteStringTlv(CWireWriter& out, uint16_t type, const std::string& text)
{
    out.U16LE(type);
    out.U16LE(static_cast<uint16_t>(text.size() + 3));
    out.U16LE(static_cast<uint16_t>(text.size() + 1));
    out.Text(text);
    out.U8(0);
}

// Code TLV of a details search: u16 code, then the keywords as a meta text.
void WriteCodeTlv(CWireWriter& out, uint16_t type, uint16_t code, const std::string& keywords)
{
    out.U16LE(type);
    out.U16LE(static_cast<uint16_t>(keywords.size() + 5));
    out.U16LE(code);
    out.U16LE(static_cast<uint16_t>(keywords.size() + 1));
    out.Text(keywords);
    out.U8(0);
}

std::string AnsiText(const CZavString& text, int maxBytes)
{
    return Wire::Encode(text, Wire::kCodePageAnsi, maxBytes);
}

// A reply text: u16 length counting the terminator, decoded from code page 1251.
CZavString ReadMetaText(CWireReader& in)
{
    int n = in.U16LE();
    const uint8_t* p = in.Bytes(n);
    return Wire::Decode(p, n, Wire::kCodePage1251);
}
}

CMetaRequestPacket::CMetaRequestPacket(uint16_t sequence, uint32_t requestId, uint16_t metaLength, uint32_t owner,
                                       uint16_t command, uint16_t metaSequence)
    : CSnacPacket(sequence, static_cast<uint16_t>(metaLength + 14), kFamilyMeta, 0x02, 0, requestId),
      m_metaLength(metaLength), m_owner(owner), m_command(command), m_metaSequence(metaSequence)
{
}

void CMetaRequestPacket::WriteMetaHeader(CWireWriter& out)
{
    m_payloadLength = static_cast<uint16_t>(m_metaLength + 14);
    WriteSnacHeader(out);
    out.U16(0x0001);
    out.U16(m_metaLength);
    out.U16LE(static_cast<uint16_t>(m_metaLength - 2));
    out.U32LE(m_owner);
    out.U16LE(m_command);
    out.U16LE(m_metaSequence);
}

bool CMetaRequestPacket::FinishMeta(CWireWriter& out)
{
    int length = out.Pos() - 20;
    if (length < 10 || length + 14 > Wire::kMaxPayload)
        return false;
    m_metaLength = static_cast<uint16_t>(length);
    out.PatchU16(18, m_metaLength);
    out.PatchU16LE(20, static_cast<uint16_t>(m_metaLength - 2));
    return FinishFrame(out);
}

bool CMetaRequestPacket::WriteFrame(CWireWriter& out)
{
    WriteMetaHeader(out);
    return FinishMeta(out);
}

CMetaSearchByEmailPacket::CMetaSearchByEmailPacket(uint16_t sequence, uint32_t requestId, uint32_t owner,
                                                   uint16_t metaSequence, const CZavString& email)
    : CMetaRequestPacket(sequence, requestId, 0, owner, kCommandInfo, metaSequence),
      m_email(AnsiText(email, kMaxSingleText))
{
    m_metaLength = static_cast<uint16_t>(m_email.size() + 19);
}

bool CMetaSearchByEmailPacket::WriteFrame(CWireWriter& out)
{
    WriteMetaHeader(out);
    out.U16LE(0x0573);
    WriteStringTlv(out, 0x015E, m_email);
    return FinishMeta(out);
}

CMetaSearchByUinPacket::CMetaSearchByUinPacket(uint16_t sequence, uint32_t requestId, uint32_t owner,
                                               uint16_t metaSequence, uint32_t number)
    : CMetaRequestPacket(sequence, requestId, 20, owner, kCommandInfo, metaSequence), m_number(number)
{
}

bool CMetaSearchByUinPacket::WriteFrame(CWireWriter& out)
{
    WriteMetaHeader(out);
    out.U16LE(0x0569);
    out.U16LE(0x0136);
    out.U16LE(4);
    out.U32LE(m_number);
    return FinishMeta(out);
}

CMetaFullInfoRequestPacket::CMetaFullInfoRequestPacket(uint16_t sequence, uint32_t requestId, uint32_t owner,
                                                       uint16_t metaSequence, uint32_t number)
    : CMetaRequestPacket(sequence, requestId, 16, owner, kCommandInfo, metaSequence), m_number(number)
{
}

bool CMetaFullInfoRequestPacket::WriteFrame(CWireWriter& out)
{
    WriteMetaHeader(out);
    out.U16LE(0x04D0);
    out.U32LE(m_number);
    return FinishMeta(out);
}

CMetaSetInfoPacket::CMetaSetInfoPacket(uint16_t sequence, uint32_t requestId, uint32_t owner,
                                       uint16_t metaSequence, const CTlvChain& chain)
    : CMetaRequestPacket(sequence, requestId, 0, owner, kCommandInfo, metaSequence), m_chain(chain)
{
    m_metaLength = static_cast<uint16_t>(m_chain.GetPackedSize() + 12);
}

bool CMetaSetInfoPacket::WriteFrame(CWireWriter& out)
{
    uint32_t size = m_chain.GetPackedSize();
    if (size + 12 + 14 > static_cast<uint32_t>(Wire::kMaxPayload))
        return false;
    WriteMetaHeader(out);
    out.U16LE(0x0C3A);
    if (uint8_t* block = out.Reserve(static_cast<int>(size)))
        m_chain.PackTo(block, true);
    return FinishMeta(out);
}

CMetaSearchByDetailsPacket::CMetaSearchByDetailsPacket(uint16_t sequence, uint32_t requestId, uint32_t owner,
                                                       uint16_t metaSequence, const CUvoSearchRequest* request)
    : CMetaRequestPacket(sequence, requestId, 0, owner, kCommandInfo, metaSequence), m_pRequest(request)
{
}

bool CMetaSearchByDetailsPacket::WriteFrame(CWireWriter& out)
{
    if (!m_pRequest)
        return false;
    const CUvoSearchRequest& r = *m_pRequest;
    WriteMetaHeader(out);
    out.U16LE(0x055F);
    const struct
    {
        uint16_t type;
        const CZavString* text;
    } kTexts[] = {{0x0154, &r.m_nickName}, {0x0140, &r.m_firstName}, {0x014A, &r.m_lastName}, {0x015E, &r.m_email}};
    for (const auto& t : kTexts)
        if (t.text->GetLength() > 0)
            WriteStringTlv(out, t.type, AnsiText(*t.text, kMaxDetailsText));
    if (r.m_language > 0 && r.m_language < 255)
    {
        out.U16LE(0x0186);
        out.U16LE(2);
        out.U16LE(r.m_language);
    }
    // All ones is how the find page keeps an untouched list: not given, like 0.
    if (r.m_gender > 0 && r.m_gender < 255)
    {
        out.U16LE(0x017C);
        out.U16LE(1);
        out.U8(r.m_gender);
    }
    if (r.m_lowestAge)
    {
        out.U16LE(0x0168);
        out.U16LE(4);
        out.U16LE(r.m_lowestAge);
        out.U16LE(r.m_highestAge);
    }
    if (r.m_maritalStatus > 0 && r.m_maritalStatus < 255)
    {
        out.U16LE(0x033E);
        out.U16LE(1);
        out.U8(r.m_maritalStatus);
    }
    if (r.m_country > 0 && r.m_country < 0xFFFF)
    {
        out.U16LE(0x01A4);
        out.U16LE(2);
        out.U16LE(r.m_country);
    }
    if (r.m_city.GetLength() > 0)
        WriteStringTlv(out, 0x0190, AnsiText(r.m_city, kMaxDetailsText));
    if (r.m_occupation > 0 && r.m_occupation < 0xFFFF)
    {
        out.U16LE(0x01CC);
        out.U16LE(2);
        out.U16LE(r.m_occupation);
    }
    std::string keywords = AnsiText(r.m_keywords, kMaxDetailsText);
    const struct
    {
        uint16_t type;
        uint16_t code;
    } kCodes[] = {{0x01FE, r.m_organizationCode}, {0x01D6, r.m_pastBackgroundCode}, {0x01EA, r.m_interestCode}};
    for (const auto& c : kCodes)
        if (c.code > 0 && c.code < 0xFFFF)
            WriteCodeTlv(out, c.type, c.code, keywords);
    out.U16LE(0x0230);
    out.U16LE(1);
    out.U8(r.m_onlineOnly);
    return FinishMeta(out);
}

CMetaReplyPacket::CMetaReplyPacket() : CSnacPacket(0, 0, 0, 0, 0, 0), m_tlvLength(0), m_owner(0), m_command(0),
                                       m_metaSequence(0)
{
}

uint32_t CMetaReplyPacket::Unpack(const uint8_t* data, int size)
{
    uint32_t h = CSnacPacket::Unpack(data, size);
    if (!h)
        return 0;
    CWireReader in(data, size, h);
    if (in.U16() != 1)
        return 0;
    uint16_t tlvLength = in.U16();
    in.Skip(2);
    uint32_t owner = in.U32LE();
    uint16_t command = in.U16LE();
    uint16_t metaSequence = in.U16LE();
    if (!in.Ok())
        return 0;
    m_tlvLength = tlvLength;
    m_owner = owner;
    m_command = command;
    m_metaSequence = metaSequence;
    return h + 14;
}

CMetaInfoReplyPacket::CMetaInfoReplyPacket() : m_infoSubtype(0), m_failed(false) {}

uint32_t CMetaInfoReplyPacket::Unpack(const uint8_t* data, int size)
{
    uint32_t o = CMetaReplyPacket::Unpack(data, size);
    if (!o)
        return 0;
    CWireReader in(data, size, o);
    uint16_t subtype = in.U16LE();
    if (!in.Ok())
        return 0;
    switch (subtype)
    {
    case 0x00C8: case 0x00D2: case 0x00DC: case 0x00E6: case 0x00EB: case 0x00F0: case 0x00FA: case 0x010E:
        m_infoSubtype = subtype;
        return o + 2;
    }
    return 0;
}

bool CMetaInfoReplyPacket::IsSuccess()
{
    return true;
}

uint32_t CMetaInfoReplyPacket::UnpackInfoHeader(const uint8_t* data, int size, uint16_t subtype, CWireReader& in)
{
    uint32_t o = CMetaReplyPacket::Unpack(data, size);
    if (!o)
        return 0;
    in = CWireReader(data, size, o);
    uint16_t found = in.U16LE();
    uint8_t result = in.U8();
    if (!in.Ok() || found != subtype)
        return 0;
    m_infoSubtype = subtype;
    m_failed = result != 0x0A;
    return static_cast<uint32_t>(in.Pos());
}

CMetaBasicInfoPacket::CMetaBasicInfoPacket()
    : m_homeCountry(0), m_gmtOffset(0), m_authorization(0), m_webAware(0), m_directConnection(0), m_publishEmail(0)
{
}

uint32_t CMetaBasicInfoPacket::Unpack(const uint8_t* data, int size)
{
    CWireReader in(nullptr, 0);
    uint32_t o = UnpackInfoHeader(data, size, 0x00C8, in);
    if (!o || m_failed)
        return o;
    CZavString* texts[] = {&m_nickName, &m_firstName, &m_lastName, &m_email, &m_homeCity, &m_homeState,
                           &m_homePhone, &m_homeFax, &m_homeAddress, &m_cellPhone, &m_homeZip};
    CZavString read[11];
    for (CZavString& t : read)
        t = ReadMetaText(in);
    uint16_t country = in.U16LE();
    uint8_t flags[5];
    for (uint8_t& f : flags)
        f = in.U8();
    if (!in.Ok())
        return 0;
    for (int i = 0; i < 11; ++i)
        *texts[i] = read[i];
    m_homeCountry = country;
    m_gmtOffset = flags[0];
    m_authorization = flags[1];
    m_webAware = flags[2];
    m_directConnection = flags[3];
    m_publishEmail = flags[4];
    return static_cast<uint32_t>(in.Pos());
}

CMetaWorkInfoPacket::CMetaWorkInfoPacket() : m_workCountry(0), m_occupation(0) {}

uint32_t CMetaWorkInfoPacket::Unpack(const uint8_t* data, int size)
{
    CWireReader in(nullptr, 0);
    uint32_t o = UnpackInfoHeader(data, size, 0x00D2, in);
    if (!o || m_failed)
        return o;
    CZavString city = ReadMetaText(in), state = ReadMetaText(in), phone = ReadMetaText(in);
    CZavString fax = ReadMetaText(in), address = ReadMetaText(in), zip = ReadMetaText(in);
    uint16_t country = in.U16LE();
    CZavString company = ReadMetaText(in), department = ReadMetaText(in), position = ReadMetaText(in);
    uint16_t occupation = in.U16LE();
    CZavString web = ReadMetaText(in);
    if (!in.Ok())
        return 0;
    m_workCity = city;
    m_workState = state;
    m_workPhone = phone;
    m_workFax = fax;
    m_workAddress = address;
    m_workZip = zip;
    m_workCountry = country;
    m_company = company;
    m_department = department;
    m_position = position;
    m_occupation = occupation;
    m_webPage = web;
    return static_cast<uint32_t>(in.Pos());
}

CMetaMoreInfoPacket::CMetaMoreInfoPacket()
    : m_age(0), m_gender(0), m_birthYear(0), m_birthMonth(0), m_birthDay(0), m_language1(0), m_language2(0),
      m_language3(0), m_originalCountry(0), m_maritalStatus(0)
{
}

uint32_t CMetaMoreInfoPacket::Unpack(const uint8_t* data, int size)
{
    CWireReader in(nullptr, 0);
    uint32_t o = UnpackInfoHeader(data, size, 0x00DC, in);
    if (!o || m_failed)
        return o;
    uint16_t age = in.U16LE();
    uint8_t gender = in.U8();
    CZavString homePage = ReadMetaText(in);
    uint16_t year = in.U16LE();
    uint8_t month = in.U8(), day = in.U8();
    uint8_t l1 = in.U8(), l2 = in.U8(), l3 = in.U8();
    in.Skip(2);
    CZavString city = ReadMetaText(in), state = ReadMetaText(in);
    uint16_t country = in.U16LE();
    uint8_t marital = in.U8();
    in.Skip(4);
    CZavString locId = ReadMetaText(in);
    in.Skip(8);
    CZavString locEmail = ReadMetaText(in);
    if (!in.Ok())
        return 0;
    m_age = age;
    m_gender = gender;
    m_homePage = homePage;
    m_birthYear = year;
    m_birthMonth = month;
    m_birthDay = day;
    m_language1 = l1;
    m_language2 = l2;
    m_language3 = l3;
    m_originalCity = city;
    m_originalState = state;
    m_originalCountry = country;
    m_maritalStatus = marital;
    m_localizationId = locId;
    m_localizationEmail = locEmail;
    return static_cast<uint32_t>(in.Pos());
}

CMetaAboutPacket::CMetaAboutPacket() {}

uint32_t CMetaAboutPacket::Unpack(const uint8_t* data, int size)
{
    CWireReader in(nullptr, 0);
    uint32_t o = UnpackInfoHeader(data, size, 0x00E6, in);
    if (!o || m_failed)
        return o;
    CZavString about = ReadMetaText(in);
    if (!in.Ok())
        return 0;
    m_about = about;
    return static_cast<uint32_t>(in.Pos());
}

CMetaInterestsPacket::CMetaInterestsPacket() : m_count(0), m_categories() {}

uint32_t CMetaInterestsPacket::Unpack(const uint8_t* data, int size)
{
    CWireReader in(nullptr, 0);
    uint32_t o = UnpackInfoHeader(data, size, 0x00F0, in);
    if (!o || m_failed)
        return o;
    int count = in.U8();
    if (count > 4)
        count = 4;
    uint16_t categories[4] = {};
    CZavString keywords[4];
    for (int i = 0; i < count; ++i)
    {
        categories[i] = in.U16LE();
        keywords[i] = ReadMetaText(in);
    }
    if (!in.Ok())
        return 0;
    m_count = count;
    for (int i = 0; i < 4; ++i)
    {
        m_categories[i] = categories[i];
        m_keywords[i] = keywords[i];
    }
    return static_cast<uint32_t>(in.Pos());
}

COfflineMessagePacket::COfflineMessagePacket()
    : m_sender(0), m_year(0), m_month(0), m_day(0), m_hour(0), m_minute(0), m_type(0), m_flags(0)
{
}

uint32_t COfflineMessagePacket::Unpack(const uint8_t* data, int size)
{
    uint32_t o = CMetaReplyPacket::Unpack(data, size);
    if (!o)
        return 0;
    CWireReader in(data, size, o);
    uint32_t sender = in.U32LE();
    uint16_t year = in.U16LE();
    uint8_t month = in.U8(), day = in.U8(), hour = in.U8(), minute = in.U8();
    uint8_t type = in.U8(), flags = in.U8();
    int length = in.U16LE();
    const uint8_t* text = in.Bytes(length);
    if (!in.Ok())
        return 0;
    m_sender = sender;
    m_year = year;
    m_month = month;
    m_day = day;
    m_hour = hour;
    m_minute = minute;
    m_type = type;
    m_flags = flags;
    m_text = Wire::Decode(text, length, Wire::kCodePage1251);
    return o + 14 + length;
}

CZavString COfflineMessagePacket::GetSenderUin() const
{
    char digits[16];
    snprintf(digits, sizeof(digits), "%u", m_sender);
    return CZavString(digits, 65001u);
}

int CSearchResult::Parse(const uint8_t* data, int size)
{
    CWireReader in(data, size);
    uint8_t result = in.U8();
    if (!in.Ok())
        return 0;
    if (result != 0x0A)
    {
        // A reply without a user leaves no user of an earlier reply behind.
        if (result != 0x32 && result != 0x14)
            return 0;
        *this = CSearchResult();
        return 1;
    }
    in.Skip(2);
    uint32_t number = in.U32LE();
    CZavString texts[4];
    for (CZavString& t : texts)
    {
        int n = in.U16LE();
        const uint8_t* p = in.Bytes(n);
        if (n > 0)
            t = Wire::Decode(p, n - 1, Wire::kCodePage1251);
    }
    uint8_t authorization = in.U8();
    uint16_t status = in.U16LE();
    uint8_t gender = in.U8();
    uint16_t age = in.U16LE();
    if (!in.Ok())
        return 0;
    m_number = number;
    m_nickName = texts[0];
    m_firstName = texts[1];
    m_lastName = texts[2];
    m_email = texts[3];
    m_authorization = authorization;
    m_status = status;
    m_gender = gender;
    m_age = age;
    return in.Pos();
}

CMetaSearchResultPacket::CMetaSearchResultPacket() : m_isLast(false) {}

uint32_t CMetaSearchResultPacket::Unpack(const uint8_t* data, int size)
{
    uint32_t o = CMetaReplyPacket::Unpack(data, size);
    if (!o)
        return 0;
    CWireReader in(data, size, o);
    uint16_t subtype = in.U16LE();
    if (!in.Ok() || (subtype != 0x01A4 && subtype != 0x01AE))
        return 0;
    int r = m_result.Parse(data + o + 2, size - static_cast<int>(o) - 2);
    if (r < 1)
        return 0;
    m_isLast = subtype == 0x01AE;
    return o + 2 + r;
}
