#include "History.h"
#include "Tlv.h"
#include "Wire.h"
#include "CoreServices.h"
#include "ContactListData.h"
#include "ProtocolsManager.h"
#include "GlobalSettings.h"
#include "ServiceGuids.h"
#include <string.h>
#include <initializer_list>
#include <vector>

namespace
{

const wchar_t kHistoryFolder[] = L"History";
const wchar_t kExtension[] = L".zlg";
const uint32_t kFixedHeader = 44;
const uint32_t kRecordHead = 6;
// 6-byte head and TLVs 1 (4), 2 (4), 3 (3) and an empty 4.
const uint32_t kSmallestMessage = kRecordHead + 8 + 8 + 7 + 4;
const uint32_t kLargestMessage = kSmallestMessage + kHistoryMaxText;

HistoryContactLookup g_pLookup = nullptr;
CZavString g_ownName(L"I");

bool ServicesLookup(unsigned int contactId, HistoryContact& out)
{
    Services::CContactListData* list =
        static_cast<Services::CContactListData*>(g_ServicesManager.GetService(GUID_ContactList));
    Services::CProtocolsManager* protocols =
        static_cast<Services::CProtocolsManager*>(g_ServicesManager.GetService(GUID_ProtocolsManager));
    if (!list || !protocols)
        return false;
    unsigned int account = list->GetItemAccount(contactId);
    if (account == 0)
        return false;
    out.m_strProtocol = protocols->GetAccountProtocol(account).m_sPluginName;
    out.m_strAccount = protocols->GetAccountName(account, false);
    out.m_strAccountName = CZavString();
    out.m_strAlias = CZavString();
    list->GetItemString(contactId, CZavString(L"Account name"), out.m_strAccountName);
    list->GetItemString(contactId, CZavString(L"CL Alias"), out.m_strAlias);
    out.m_bNotInList = list->IsNotInListContact(contactId);
    return true;
}

// ---- Big-endian fields ----
void Put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
void Put32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
uint16_t Get16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
uint32_t Get32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// ---- Raw file access ----
bool ReadExact(HANDLE file, void* buffer, uint32_t length)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (length > 0)
    {
        DWORD got = 0;
        if (!ReadFile(file, out, length, &got, nullptr) || got == 0)
            return false;
        out += got;
        length -= got;
    }
    return true;
}
bool WriteExact(HANDLE file, const void* buffer, uint32_t length)
{
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    while (length > 0)
    {
        DWORD put = 0;
        if (!WriteFile(file, in, length, &put, nullptr) || put == 0)
            return false;
        in += put;
        length -= put;
    }
    return true;
}
int64_t FileSize(HANDLE file)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size))
        return -1;
    return size.QuadPart;
}
int64_t Position(HANDLE file)
{
    LARGE_INTEGER zero, pos;
    zero.QuadPart = 0;
    if (!SetFilePointerEx(file, zero, &pos, FILE_CURRENT))
        return -1;
    return pos.QuadPart;
}
bool SeekTo(HANDLE file, int64_t offset, DWORD from = FILE_BEGIN)
{
    LARGE_INTEGER to;
    to.QuadPart = offset;
    return SetFilePointerEx(file, to, nullptr, from) != 0;
}
int64_t BytesLeft(HANDLE file)
{
    int64_t size = FileSize(file), pos = Position(file);
    if (size < 0 || pos < 0 || pos > size)
        return 0;
    return size - pos;
}

class CFileHandle
{
public:
    explicit CFileHandle(HANDLE h) : m_h(h) {}
    ~CFileHandle()
    {
        if (m_h != INVALID_HANDLE_VALUE)
            CloseHandle(m_h);
    }
    bool Ok() const { return m_h != INVALID_HANDLE_VALUE; }
    operator HANDLE() const { return m_h; }

private:
    HANDLE m_h;
};

CZavString FromUtf8(const uint8_t* bytes, uint32_t length)
{
    if (length == 0)
        return CZavString();
    return CZavString(reinterpret_cast<const char*>(bytes), static_cast<int>(length), 65001);
}

// The text up to its first NUL in UTF-8, cut at a whole character to fit limit bytes.
std::string Utf8Of(const CZavString& text, uint32_t limit)
{
    const unsigned short* data = text.Data();
    int length = 0;
    while (data && length < text.GetLength() && data[length] != 0)
        ++length;
    if (length == 0)
        return std::string();
    CZavString upToNul = length == text.GetLength() ? text : text.Substring(0, length);
    return Wire::Encode(upToNul, Wire::kCodePageUtf8, static_cast<int>(limit));
}

// "(" + the local rendering of the time + ")".
CZavString TimeText(uint32_t unixTime)
{
    static const CZavString kFormat(L"(%c)");
    return CZavTime(unixTime).ToString(kFormat);
}

// One parsed message record as a log entry. False when the record has no direction
// (TLV 3): it is then left out.
bool EntryOfBody(const uint8_t* body, uint32_t length, const CZavString& alias, const CZavString& ownName,
                 CLogEntryInfo& entry)
{
    CTlvChain chain;
    chain.Parse(body, static_cast<int>(length));
    const CTlv* flags = chain.Find(3);
    if (!flags || flags->GetLength() < 1)
        return false;
    bool outgoing = flags->GetData()[0] == 1;
    const CTlv* time = chain.Find(2);
    const CTlv* text = chain.Find(4);
    entry.m_nKind = outgoing ? CLogEntryInfo::KindOutgoing : CLogEntryInfo::KindIncoming;
    entry.m_nIcon = outgoing ? 23 : 22;
    entry.m_nNumber = -1;
    entry.m_strName = outgoing ? ownName : alias;
    entry.m_strTime = (time && time->GetLength() >= 4) ? TimeText(time->GetU32()) : CZavString();
    entry.m_strText = text ? FromUtf8(text->GetData(), text->GetLength()) : CZavString();
    return true;
}

// A body already known to be exactly TLVs 1-4 (IsMessageBody): its fields are read in place.
void EntryOfMessageBody(const uint8_t* body, uint32_t length, const CZavString& alias, const CZavString& ownName,
                        CLogEntryInfo& entry)
{
    bool outgoing = body[20] == 1;
    entry.m_nKind = outgoing ? CLogEntryInfo::KindOutgoing : CLogEntryInfo::KindIncoming;
    entry.m_nIcon = outgoing ? 23 : 22;
    entry.m_nNumber = -1;
    entry.m_strName = outgoing ? ownName : alias;
    entry.m_strTime = TimeText(Get32(body + 12));
    entry.m_strText = FromUtf8(body + 27, length - 27);
}

// True when body is exactly TLVs 1 (4 bytes), 2 (4 bytes), 3 (3 bytes) and 4, as the
// program writes them.
bool IsMessageBody(const uint8_t* body, uint32_t length)
{
    if (length < kSmallestMessage - kRecordHead)
        return false;
    static const uint16_t kLengths[3] = {4, 4, 3};
    uint32_t at = 0;
    for (uint16_t type = 1; type <= 3; ++type)
    {
        if (Get16(body + at) != type || Get16(body + at + 2) != kLengths[type - 1])
            return false;
        at += 4 + kLengths[type - 1];
    }
    return Get16(body + at) == 4 && at + 4 + Get16(body + at + 2) == length;
}

std::wstring Sanitised(const CZavString& name)
{
    std::wstring out;
    const unsigned short* data = name.Data();
    for (int i = 0; data && i < name.GetLength(); ++i)
    {
        wchar_t c = data[i];
        if (c < 0x20 || c == 0x7F || wcschr(L"\\/:*?\"<>|", c))
            c = L'_';
        out += c;
    }
    return out;
}

uint32_t NameHash(const std::wstring& name)
{
    uint32_t hash = 2166136261u;
    for (wchar_t c : name)
    {
        hash = (hash ^ (c & 0xFF)) * 16777619u;
        hash = (hash ^ (c >> 8)) * 16777619u;
    }
    return hash;
}

struct Opened
{
    HANDLE file = INVALID_HANDLE_VALUE;
    HistoryContact contact;
};

// The loaders' common start: the contact, its file, its header. 0 with the file open.
int OpenForLoading(unsigned int contactId, Opened& out, HistoryHeader& header)
{
    if (!LookupHistoryContact(contactId, out.contact))
        return HistoryCannotOpen;
    // Reading needs no folder: without one there is no file either.
    CZavString path = MakeHistoryPath(GetAppDir(), out.contact.m_strProtocol, out.contact.m_strAccount,
                                      out.contact.m_strAccountName);
    if (path.GetLength() == 0)
        return HistoryCannotOpen;
    out.file = CreateFileW(reinterpret_cast<const wchar_t*>(path.Data()), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out.file == INVALID_HANDLE_VALUE)
        return HistoryCannotOpen;
    return ReadHistoryHeader(out.file, header);
}

// The bytes of a file from its current position on, read in chunks: at most one chunk
// and one record are held at a time, however long the file is.
class CForwardReader
{
public:
    CForwardReader(HANDLE file, int64_t left) : m_hFile(file), m_nLeft(left), m_nPos(0) {}

    // The next count bytes, valid until the next call; null when the file holds fewer.
    const uint8_t* Next(uint32_t count)
    {
        if (m_buffer.size() - m_nPos < count)
        {
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_nPos));
            m_nPos = 0;
            const uint32_t kChunk = 256 * 1024;
            uint64_t want = count - m_buffer.size();
            if (want < kChunk)
                want = kChunk;
            if (static_cast<int64_t>(want) > m_nLeft)
                want = static_cast<uint64_t>(m_nLeft);
            size_t had = m_buffer.size();
            m_buffer.resize(had + static_cast<size_t>(want));
            if (want > 0 && !ReadExact(m_hFile, &m_buffer[had], static_cast<uint32_t>(want)))
            {
                m_buffer.resize(had);
                m_nLeft = 0;
            }
            else
                m_nLeft -= static_cast<int64_t>(want);
            if (m_buffer.size() < count)
                return nullptr;
        }
        const uint8_t* bytes = m_buffer.data() + m_nPos;
        m_nPos += count;
        return bytes;
    }

private:
    HANDLE m_hFile;
    int64_t m_nLeft;
    std::vector<uint8_t> m_buffer;
    size_t m_nPos;
};

// Reads records forward from the current position and appends at most `limit` entries.
// Stops quietly at the first record that is cut short or claims more than is left.
void LoadForward(HANDLE file, uint32_t limit, const CZavString& alias, CLogEntryArray& entries)
{
    int64_t left = BytesLeft(file);
    if (left <= 0 || limit == 0)
        return;
    CZavString ownName = GetHistoryOwnName();
    // Reserved once, never beyond what the file can hold.
    uint64_t fits = static_cast<uint64_t>(left) / kSmallestMessage;
    int reserve = static_cast<int>(limit < fits ? limit : fits);
    entries.SetCapacity(entries.GetCount() + reserve);
    CForwardReader in(file, left);
    uint32_t loaded = 0;
    while (loaded < limit && left >= static_cast<int64_t>(kRecordHead))
    {
        const uint8_t* head = in.Next(kRecordHead);
        if (!head)
            break;
        uint32_t body = Get32(head + 2);   // the record type is not checked
        left -= kRecordHead;
        if (body > kHistoryMaxBody || body > left)
            break;
        const uint8_t* bytes = in.Next(body);
        if (!bytes)
            break;
        left -= body;
        int index = entries.Add(CLogEntryInfo());
        if (index >= 0 && EntryOfBody(bytes, body, alias, ownName, entries[index]))
            ++loaded;
        else if (index >= 0)
            entries.RemoveAt(index);
    }
}

// The last `count` records, found backwards from the end of the file: a record ending
// at E starts at the nearest s whose head is type 1 with body length E - s - 6 and whose
// body is exactly the message TLVs (texts hold no zero byte, so no other s fits). False
// when a step finds no record (the caller then walks forward).
bool LoadBackward(HANDLE file, uint32_t recordsStart, uint32_t count, const CZavString& alias,
                  CLogEntryArray& entries)
{
    int64_t end = FileSize(file);
    if (end < recordsStart)
        return false;
    // The window of file bytes [windowStart, end) grows backwards, doubling, only as far
    // as the records asked for need.
    const int64_t kFirstChunk = 4096;
    std::vector<uint8_t> window;
    int64_t windowStart = end;
    std::vector<int64_t> starts;
    int64_t recordEnd = end;
    while (starts.size() < count && recordEnd > recordsStart)
    {
        int64_t need = recordEnd - kLargestMessage;
        if (need < recordsStart)
            need = recordsStart;
        int64_t s = recordEnd - kSmallestMessage;
        bool matched = false;
        for (;;)
        {
            int64_t lowest = need > windowStart ? need : windowStart;
            for (; s >= lowest; --s)
            {
                const uint8_t* head = &window[static_cast<size_t>(s - windowStart)];
                if (Get16(head) != 1 || Get32(head + 2) != static_cast<uint64_t>(recordEnd - s - kRecordHead))
                    continue;
                if (IsMessageBody(head + kRecordHead, static_cast<uint32_t>(recordEnd - s - kRecordHead)))
                {
                    matched = true;
                    break;
                }
            }
            if (matched || windowStart <= need)
                break;
            int64_t grow = window.size() > static_cast<size_t>(kFirstChunk) ? static_cast<int64_t>(window.size())
                                                                           : kFirstChunk;
            int64_t from = windowStart - grow;
            if (from < recordsStart)
                from = recordsStart;
            std::vector<uint8_t> more(static_cast<size_t>(windowStart - from));
            if (!SeekTo(file, from) || !ReadExact(file, more.data(), static_cast<uint32_t>(more.size())))
                return false;
            more.insert(more.end(), window.begin(), window.end());
            window.swap(more);
            windowStart = from;
        }
        if (!matched)
            return false;
        starts.push_back(s);
        recordEnd = s;
    }
    CZavString ownName = GetHistoryOwnName();
    entries.SetCapacity(entries.GetCount() + static_cast<int>(starts.size()));
    // Oldest first; each entry is filled in place.
    for (size_t i = starts.size(); i > 0; --i)
    {
        int64_t s = starts[i - 1];
        int64_t next = i == 1 ? end : starts[i - 2];
        const uint8_t* head = &window[static_cast<size_t>(s - windowStart)];
        int index = entries.Add(CLogEntryInfo());
        if (index >= 0)
            EntryOfMessageBody(head + kRecordHead, static_cast<uint32_t>(next - s - kRecordHead), alias, ownName,
                               entries[index]);
    }
    return true;
}

} // namespace

// ---- Header ----

HistoryHeader::HistoryHeader()
    : m_nVersion(1), m_nTotalSize(0), m_nReserved8(0), m_nReserved9(0), m_nReserved13(0), m_nReserved17(0),
      m_nReserved18(0), m_nReserved22(0), m_nReserved26(0), m_nReserved30(0), m_nCount(0), m_nLastNumber(0),
      m_nField42(0), m_nRecordsStart(0)
{
}

void HistoryHeader::SetStrings(const CZavString& accountName, const CZavString& alias)
{
    m_strAccountName = accountName;
    m_strAlias = alias;
    // The length field is 16 bits and counts the terminator.
    m_rawAccountName = Utf8Of(accountName, 65534);
    m_rawAccountName.push_back('\0');
    m_rawAlias = Utf8Of(alias, 65534);
    m_rawAlias.push_back('\0');
}

void SetHistoryContactLookup(HistoryContactLookup lookup)
{
    g_pLookup = lookup;
}

bool LookupHistoryContact(unsigned int contactId, HistoryContact& out)
{
    return g_pLookup ? g_pLookup(contactId, out) : ServicesLookup(contactId, out);
}

void SetHistoryOwnName(const CZavString& name)
{
    g_ownName = name;
}

CZavString GetHistoryOwnName()
{
    return g_ownName;
}

std::string HistoryTextBytes(const CZavString& text)
{
    return Utf8Of(text, kHistoryMaxText);
}

CZavString MakeHistoryPath(const CZavString& appDir, const CZavString& protocol, const CZavString& account,
                           const CZavString& contactName)
{
    if (account.GetLength() == 0 || contactName.GetLength() == 0)
        return CZavString();
    std::wstring folder(reinterpret_cast<const wchar_t*>(appDir.Data()), appDir.GetLength());
    folder += kHistoryFolder;
    folder += L"\\";
    std::wstring prefix = folder + Sanitised(protocol) + L"_" + Sanitised(account) + L"_";
    std::wstring contact = Sanitised(contactName);
    const size_t kMax = MAX_PATH - 1;
    std::wstring path = prefix + contact + kExtension;
    if (path.size() > kMax)
    {
        wchar_t hash[10];
        swprintf(hash, 10, L"~%08X", NameHash(prefix + contact));
        size_t fixed = prefix.size() + wcslen(hash) + wcslen(kExtension);
        if (fixed + 1 > kMax)
            return CZavString();
        path = prefix + contact.substr(0, kMax - fixed) + hash + kExtension;
    }
    return CZavString(path.c_str());
}

CZavString GetHistoryPath(unsigned int contactId)
{
    HistoryContact contact;
    if (!LookupHistoryContact(contactId, contact))
        return CZavString();
    CZavString appDir = GetAppDir();
    CZavString folder = appDir + CZavString(kHistoryFolder);
    CreateDirectoryW(reinterpret_cast<const wchar_t*>(folder.Data()), nullptr);
    return MakeHistoryPath(appDir, contact.m_strProtocol, contact.m_strAccount, contact.m_strAccountName);
}

int ReadHistoryHeader(HANDLE file, HistoryHeader& header)
{
    // One read covers the header of almost every file; longer strings are read on.
    uint8_t first[4096];
    DWORD got = 0;
    if (!SeekTo(file, 0) || !ReadFile(file, first, sizeof(first), &got, nullptr) || got < kFixedHeader)
        return HistoryBadHeader;
    const uint8_t* fixed = first;
    header.m_nVersion = fixed[3];
    header.m_nTotalSize = Get32(fixed + 4);
    header.m_nReserved8 = fixed[8];
    header.m_nReserved9 = Get32(fixed + 9);
    header.m_nReserved13 = Get32(fixed + 13);
    header.m_nReserved17 = fixed[17];
    header.m_nReserved18 = Get32(fixed + 18);
    header.m_nReserved22 = Get32(fixed + 22);
    header.m_nReserved26 = Get32(fixed + 26);
    header.m_nReserved30 = Get32(fixed + 30);
    header.m_nCount = Get32(fixed + 34);
    header.m_nLastNumber = Get32(fixed + 38);
    header.m_nField42 = Get16(fixed + 42);
    if (header.m_nVersion != 1)
        return HistoryBadVersion;
    int64_t size = FileSize(file);
    std::string* raws[2] = {&header.m_rawAccountName, &header.m_rawAlias};
    CZavString* strings[2] = {&header.m_strAccountName, &header.m_strAlias};
    int64_t at = kFixedHeader;
    for (int i = 0; i < 2; ++i)
    {
        uint8_t lengthBytes[2];
        if (at + 2 <= got)
            memcpy(lengthBytes, first + at, 2);
        else if (!SeekTo(file, at) || !ReadExact(file, lengthBytes, 2))
            return HistoryBadHeader;
        at += 2;
        uint16_t length = Get16(lengthBytes);
        if (length > size - at)
            return HistoryBadHeader;
        std::string& raw = *raws[i];
        raw.assign(length, '\0');
        if (at + length <= got)
            memcpy(&raw[0], first + at, length);
        else if (length > 0 && (!SeekTo(file, at) || !ReadExact(file, &raw[0], length)))
            return HistoryBadHeader;
        at += length;
        *strings[i] = FromUtf8(reinterpret_cast<const uint8_t*>(raw.data()),
                               static_cast<uint32_t>(strnlen(raw.data(), raw.size())));
    }
    header.m_nRecordsStart = static_cast<uint32_t>(at);
    if (!SeekTo(file, at))
        return HistoryBadHeader;
    return HistoryOk;
}

int WriteHistoryHeader(HANDLE file, const HistoryHeader& header)
{
    std::vector<uint8_t> bytes(kFixedHeader, 0);
    uint8_t* p = bytes.data();
    memcpy(p, "ZLG", 3);
    p[3] = header.m_nVersion;
    Put32(p + 4, header.m_nTotalSize);
    p[8] = header.m_nReserved8;
    Put32(p + 9, header.m_nReserved9);
    Put32(p + 13, header.m_nReserved13);
    p[17] = header.m_nReserved17;
    Put32(p + 18, header.m_nReserved18);
    Put32(p + 22, header.m_nReserved22);
    Put32(p + 26, header.m_nReserved26);
    Put32(p + 30, header.m_nReserved30);
    Put32(p + 34, header.m_nCount);
    Put32(p + 38, header.m_nLastNumber);
    Put16(p + 42, header.m_nField42);
    for (const std::string* raw : {&header.m_rawAccountName, &header.m_rawAlias})
    {
        uint8_t length[2];
        Put16(length, static_cast<uint16_t>(raw->size()));
        bytes.insert(bytes.end(), length, length + 2);
        bytes.insert(bytes.end(), raw->begin(), raw->end());
    }
    if (!SeekTo(file, 0) || !WriteExact(file, bytes.data(), static_cast<uint32_t>(bytes.size())))
        return HistoryIoError;
    return HistoryOk;
}

int ReadHistoryRecord(HANDLE file, CTlvChain& chain)
{
    uint8_t head[kRecordHead];
    if (!ReadExact(file, head, kRecordHead))
        return HistoryIoError;
    uint32_t length = Get32(head + 2);
    if (length > kHistoryMaxBody || length > BytesLeft(file))
        return HistoryIoError;
    std::vector<uint8_t> body(length);
    if (length > 0 && !ReadExact(file, body.data(), length))
        return HistoryIoError;
    chain.Parse(body.data(), static_cast<int>(length));
    return HistoryOk;
}

int SkipHistoryRecord(HANDLE file)
{
    uint8_t head[kRecordHead];
    if (!ReadExact(file, head, kRecordHead))
        return HistoryIoError;
    uint32_t length = Get32(head + 2);
    if (length > BytesLeft(file) || !SeekTo(file, length, FILE_CURRENT))
        return HistoryIoError;
    return HistoryOk;
}

int WriteHistoryRecord(HANDLE file, const CTlvChain& chain)
{
    uint32_t body = chain.GetPackedSize();
    std::vector<uint8_t> bytes(kRecordHead + body);
    Put16(&bytes[0], 1);
    Put32(&bytes[2], body);
    chain.PackTo(&bytes[kRecordHead], false);
    if (!SeekTo(file, 0, FILE_END) || !WriteExact(file, bytes.data(), static_cast<uint32_t>(bytes.size())))
        return HistoryIoError;
    return HistoryOk;
}

bool IsHistoryKept(bool notInList)
{
    CGlobalSettings* settings = GetGlobalSettings();
    static CGlobalSettings s_defaults;
    if (!settings)
    {
        static bool s_loaded = false;
        if (!s_loaded)
        {
            s_defaults.Load(nullptr);
            s_loaded = true;
        }
        settings = &s_defaults;
    }
    if (!settings->m_bSaveHistory)
        return false;
    return !notInList || settings->m_bSaveNotInListHistory;
}

// Walks the record heads behind the strings (the file read in large chunks) and cuts a
// torn or broken tail, which no loader could reach: the header's count and total then
// describe what the file really holds, and the new record lands where loaders find it.
static bool RepairTail(HANDLE file, HistoryHeader& header)
{
    int64_t size = FileSize(file);
    if (size < header.m_nRecordsStart)
        return false;
    const uint32_t kChunk = 256 * 1024;
    std::vector<uint8_t> chunk;
    int64_t chunkStart = header.m_nRecordsStart;
    int64_t at = header.m_nRecordsStart;
    uint32_t count = 0;
    while (size - at >= kRecordHead)
    {
        if (at < chunkStart || at + kRecordHead > chunkStart + static_cast<int64_t>(chunk.size()))
        {
            int64_t length = size - at < kChunk ? size - at : kChunk;
            chunk.resize(static_cast<size_t>(length));
            if (!SeekTo(file, at) || !ReadExact(file, chunk.data(), static_cast<uint32_t>(length)))
                return false;
            chunkStart = at;
        }
        uint32_t body = Get32(&chunk[static_cast<size_t>(at - chunkStart) + 2]);
        if (body > kHistoryMaxBody || body > size - at - kRecordHead)
            break;
        at += kRecordHead + body;
        ++count;
    }
    uint32_t total = static_cast<uint32_t>(at - header.m_nRecordsStart);
    if (at == size && count == header.m_nCount && total == header.m_nTotalSize)
        return true;
    if (at != size && (!SeekTo(file, at) || !SetEndOfFile(file)))
        return false;
    header.m_nCount = count;
    header.m_nTotalSize = total;
    return true;
}

int AppendToHistory(unsigned int contactId, unsigned int direction, unsigned int unixTime, const CZavString& text)
{
    HistoryContact contact;
    if (!LookupHistoryContact(contactId, contact))
        return HistoryCannotOpen;
    if (!IsHistoryKept(contact.m_bNotInList))
        return HistoryOk;
    CZavString path = GetHistoryPath(contactId);
    if (path.GetLength() == 0)
        return HistoryCannotOpen;
    CFileHandle file(CreateFileW(reinterpret_cast<const wchar_t*>(path.Data()), GENERIC_READ | GENERIC_WRITE, 0,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Ok())
        return HistoryCannotOpen;
    HistoryHeader header;
    int64_t size = FileSize(file);
    int result = size > 0 ? ReadHistoryHeader(file, header) : HistoryBadHeader;
    if (result == HistoryBadHeader && size > 0)
    {
        // The file ends inside its header (a crash while it was created): no record can
        // follow, so it starts again.
        if (!SeekTo(file, 0) || !SetEndOfFile(file))
            return HistoryIoError;
        size = 0;
        header = HistoryHeader();
    }
    else if (result != HistoryOk && size > 0)
        return result;
    if (size > 0)
    {
        if (!RepairTail(file, header))
            return HistoryIoError;
    }
    else
    {
        header.m_nField42 = 1;
        header.SetStrings(contact.m_strAccountName, contact.m_strAlias);
    }
    header.m_nCount += 1;
    header.m_nLastNumber += 1;
    CTlvChain chain;
    std::string bytes = HistoryTextBytes(text);
    uint8_t flags[3] = {static_cast<uint8_t>(direction), 0, 1};
    chain.Add(CTlv(1, static_cast<uint32_t>(header.m_nLastNumber)));
    chain.Add(CTlv(2, static_cast<uint32_t>(unixTime)));
    chain.Add(CTlv(3, 3, flags));
    chain.Add(CTlv(4, static_cast<uint16_t>(bytes.size()), reinterpret_cast<const uint8_t*>(bytes.data())));
    header.m_nTotalSize += kRecordHead + chain.GetPackedSize();
    // The record goes first: a crash before the header write leaves a file whose counters
    // still describe its records, and the next append finds the extra bytes.
    if (size == 0 && WriteHistoryHeader(file, header) != HistoryOk)
        return HistoryIoError;
    if (WriteHistoryRecord(file, chain) != HistoryOk)
        return HistoryIoError;
    if (WriteHistoryHeader(file, header) != HistoryOk)
        return HistoryIoError;
    return HistoryOk;
}

int LoadHistory(unsigned int contactId, CLogEntryArray& entries)
{
    Opened opened;
    HistoryHeader header;
    int result = OpenForLoading(contactId, opened, header);
    CFileHandle file(opened.file);
    if (result != HistoryOk)
        return result;
    LoadForward(file, header.m_nCount, opened.contact.m_strAlias, entries);
    return HistoryOk;
}

int LoadRecentHistory(unsigned int contactId, unsigned int count, CLogEntryArray& entries)
{
    Opened opened;
    HistoryHeader header;
    int result = OpenForLoading(contactId, opened, header);
    CFileHandle file(opened.file);
    if (result != HistoryOk)
        return result;
    uint32_t wanted = count < header.m_nCount ? count : header.m_nCount;
    if (wanted == 0)
        return HistoryOk;
    int64_t size = FileSize(file);
    bool consistent = size == static_cast<int64_t>(header.m_nRecordsStart) + header.m_nTotalSize;
    if (consistent && LoadBackward(file, header.m_nRecordsStart, wanted, opened.contact.m_strAlias, entries))
        return HistoryOk;
    // Walk forward and keep the last entries: records without a direction give none.
    if (!SeekTo(file, header.m_nRecordsStart))
        return HistoryOk;
    CLogEntryArray all;
    LoadForward(file, header.m_nCount, opened.contact.m_strAlias, all);
    int first = all.GetCount() > static_cast<int>(wanted) ? all.GetCount() - static_cast<int>(wanted) : 0;
    entries.SetCapacity(entries.GetCount() + all.GetCount() - first);
    for (int i = first; i < all.GetCount(); ++i)
        entries.Add(all[i]);
    return HistoryOk;
}

bool DeleteHistory(unsigned int contactId)
{
    CZavString path = GetHistoryPath(contactId);
    return path.GetLength() > 0 && DeleteFileW(reinterpret_cast<const wchar_t*>(path.Data())) != 0;
}
