#include "ClientDetector.h"
#include <string.h>
#include "Capabilities.h"
#include "ZavFile.h"

CClientDefinition::CClientDefinition()
    : m_protocolVersion(0), m_protocolVersionSet(0), m_dcInfo(), m_dcInfoSet(), m_caps(10), m_capsCountExact(0),
      m_noCaps(10), m_picture(-1)
{
}

CClientDefinition::CClientDefinition(const CClientDefinition& other) : m_caps(10), m_noCaps(10)
{
    *this = other;
}

CClientDefinition& CClientDefinition::operator=(const CClientDefinition& other)
{
    if (this == &other)
        return *this;
    m_name = other.m_name;
    m_protocolVersion = other.m_protocolVersion;
    m_protocolVersionSet = other.m_protocolVersionSet;
    for (int i = 0; i < 3; ++i)
    {
        m_dcInfo[i] = other.m_dcInfo[i];
        m_dcInfoSet[i] = other.m_dcInfoSet[i];
    }
    m_caps = other.m_caps;
    m_capsCountExact = other.m_capsCountExact;
    m_noCaps = other.m_noCaps;
    m_picture = other.m_picture;
    return *this;
}

CClientDefinition::~CClientDefinition() {}

namespace
{

bool StartsWith(const CZavString& line, const wchar_t* key)
{
    int n = static_cast<int>(wcslen(key));
    if (line.GetLength() < n)
        return false;
    for (int i = 0; i < n; ++i)
        if (line.Data()[i] != static_cast<unsigned short>(key[i]))
            return false;
    return true;
}

int HexDigit(unsigned short c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Digits beyond 32 are cut: a pattern compares at most the 16 bytes of a capability.
CCapabilityPattern MakePattern(const CZavString& digits)
{
    CCapabilityPattern p;
    int n = digits.GetLength() < 32 ? digits.GetLength() : 32;
    for (int i = 0; i + 1 < n; i += 2)
    {
        int hi = HexDigit(digits.Data()[i]), lo = HexDigit(digits.Data()[i + 1]);
        p.value[i / 2] = static_cast<uint8_t>(((hi < 0 ? 0 : hi) << 4) | (lo < 0 ? 0 : lo));
    }
    p.length = static_cast<uint8_t>(n / 2);
    return p;
}

void AddPatterns(const CZavString& list, CZavArray<CCapabilityPattern>& out)
{
    int start = 0;
    for (;;)
    {
        int comma = list.Find(start, CZavString(L","));
        if (comma < 0)
        {
            out.Add(MakePattern(list.Substring(start, list.GetLength() - start)));
            return;
        }
        out.Add(MakePattern(list.Substring(start, comma - start)));
        start = comma + 2; // ", " between patterns
        if (start > list.GetLength())
            return;
    }
}

CZavString After(const CZavString& line, int n)
{
    return line.Substring(n, line.GetLength() - n);
}

uint32_t Read(const CTlv* tlv, int offset, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | (offset + i < tlv->GetLength() ? tlv->GetData()[offset + i] : 0);
    return v;
}

bool Matches(const CCapabilityPattern& p, const CCapability& c)
{
    return memcmp(p.value, c.m_guid, p.length) == 0;
}

} // namespace

void CClientDetector::Parse(const unsigned short* text, int length, ClientPictureLoader loader, void* context)
{
    CClientDefinition current;
    int start = 0;
    for (int i = 0; i + 1 < length; ++i)
    {
        if (text[i] != 0x0D || text[i + 1] != 0x0A)
            continue;
        CZavString line(text + start, i - start);
        line.ToLower();
        start = i + 2;
        ++i;
        if (line.GetLength() == 0 || line.Data()[0] == ';')
            continue;
        if (line.Data()[0] == '[')
        {
            if (current.m_name.GetLength())
                Add(current);
            current = CClientDefinition();
        }
        else if (StartsWith(line, L"name="))
            current.m_name = After(line, 5);
        else if (StartsWith(line, L"protover="))
        {
            current.m_protocolVersion = After(line, 9).Uint();
            current.m_protocolVersionSet = 1;
        }
        else if (StartsWith(line, L"dcinfo1=") || StartsWith(line, L"dcinfo2=") || StartsWith(line, L"dcinfo3="))
        {
            int which = line.Data()[6] - '1';
            current.m_dcInfo[which] = After(line, 8).UintFromHex();
            current.m_dcInfoSet[which] = 1;
        }
        else if (StartsWith(line, L"caps="))
        {
            CZavString list = After(line, 5);
            if (list.GetLength() && list.Data()[0] == '!')
            {
                current.m_capsCountExact = 1;
                list = After(list, 1);
            }
            AddPatterns(list, current.m_caps);
        }
        else if (StartsWith(line, L"nocaps="))
            AddPatterns(After(line, 7), current.m_noCaps);
        else if (StartsWith(line, L"pic="))
            current.m_picture = loader ? loader(CZavString(L"Clients\\") + After(line, 4), context) : -1;
    }
    if (current.m_name.GetLength())
        Add(current);
}

void CClientDetector::Load(const CZavString& path, ClientPictureLoader loader, void* context)
{
    if (GetCount() > 0)
        return;
    CZavFile file(path, CZavFile::ModeRead);
    if (!file.Open())
        return;
    unsigned int size = file.Size();
    if (size < 2 || size > (1u << 20))
        return;
    CZavArray<uint8_t> bytes(size);
    for (unsigned int i = 0; i < size; ++i)
        bytes.Add(0);
    if (file.Read(&bytes[0], size) != size)
        return;
    int units = static_cast<int>(size / 2);
    CZavArray<unsigned short> text(units);
    for (int i = 1; i < units; ++i) // the byte-order mark is skipped
        text.Add(static_cast<unsigned short>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    if (text.GetCount())
        Parse(&text[0], text.GetCount(), loader, context);
}

int CClientDetector::Identify(const CCapabilityTable& table, const CTlvChain& userInfo) const
{
    const CTlv* dc = userInfo.Find(0x000C);
    if (!dc)
        return -1;
    uint32_t version = Read(dc, 9, 2);
    uint32_t info[3] = {Read(dc, 23, 4), Read(dc, 27, 4), Read(dc, 31, 4)};
    CZavArray<CCapability> caps(10);
    table.ParseUserCapabilities(userInfo, caps);
    for (int d = 0; d < GetCount(); ++d)
    {
        const CClientDefinition& def = (*this)[d];
        if (def.m_protocolVersionSet && def.m_protocolVersion != version)
            continue;
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i)
            ok = !def.m_dcInfoSet[i] || def.m_dcInfo[i] == info[i];
        if (ok && def.m_capsCountExact && def.m_caps.GetCount() != caps.GetCount())
            ok = false;
        for (int p = 0; ok && p < def.m_caps.GetCount(); ++p)
        {
            bool found = false;
            for (int c = 0; c < caps.GetCount() && !found; ++c)
                found = Matches(def.m_caps[p], caps[c]);
            ok = found;
        }
        for (int p = 0; ok && p < def.m_noCaps.GetCount(); ++p)
            for (int c = 0; c < caps.GetCount() && ok; ++c)
                ok = !Matches(def.m_noCaps[p], caps[c]);
        if (ok)
            return d;
    }
    return -1;
}

void CClientDetector::Clear()
{
    RemoveAll();
    FreeExtra();
}

CClientDetector& UvoClientDetector()
{
    static CClientDetector s_detector;
    return s_detector;
}
