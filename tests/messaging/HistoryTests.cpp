// History files on real files in the test program's own "History" folder.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <map>
#include <string>
#include <vector>
#include "History.h"
#include "GlobalSettings.h"
#include "ZavFile.h"
#include "TempFolder.h"

namespace
{

// Stands in for the contact list. Tests change an entry between calls, for example its alias, to
// see which data is looked up again.
std::map<unsigned int, HistoryContact> g_contacts;

// An unknown id returns false and leaves the output untouched; the history functions then report
// failure for that contact.
bool TableLookup(unsigned int contactId, HistoryContact& out)
{
    auto it = g_contacts.find(contactId);
    if (it == g_contacts.end())
        return false;
    out = it->second;
    return true;
}

std::wstring W(const CZavString& s)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(s.Data()), s.GetLength());
}

// Reads the whole file in blocks of 64 KB. Any failure to open gives "<missing>", including a
// handle still open for writing elsewhere, since this open shares reading alone.
std::string Bytes(const std::wstring& path)
{
    std::string out;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return "<missing>";
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(f, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        out.append(buffer, got);
    CloseHandle(f);
    return out;
}

// Replaces the whole file, so nothing of an earlier, longer version remains behind the new bytes.
// The ASSERT macros need a void function, and a failure in one leaves this helper but not the
// calling test.
void Store(const std::wstring& path, const std::string& bytes)
{
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, f);
    DWORD put = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(f);
    ASSERT_EQ(bytes.size(), put);
}

// The numbers in the file have their high byte first: 35 becomes 00 00 00 23. The initializer list
// fixes the length at four bytes, so zero bytes are kept.
std::string Be32(uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::vector<std::wstring> Texts(const CLogEntryArray& entries)
{
    std::vector<std::wstring> out;
    for (int i = 0; i < entries.GetCount(); ++i)
        out.push_back(W(entries[i].m_strText));
    return out;
}

// Runs the history functions without the program's services: contacts come from g_contacts through
// TableLookup, and settings from m_settings through the global pointer. The files are real, so a
// test can write through AppendToHistory and inspect the bytes, or store bytes of its own and load
// them.
class HistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = W(GetAppDir()) + L"History";
        // Record counts and numbers depend on what the file already holds, so each test must start
        // without the folder.
        ZavTest::RemoveTree(m_folder);
        g_contacts.clear();
        SetHistoryContactLookup(&TableLookup);
        SetHistoryOwnName(CZavString(L"Me"));
        m_settings.Load(nullptr);
        SetGlobalSettings(&m_settings);
        Add(1, L"Uvo", L"123456", L"654321", L"Alice");
    }
    void TearDown() override
    {
        // Both globals are reset before the fixture goes, as the settings pointer refers to a
        // member of it.
        SetGlobalSettings(nullptr);
        SetHistoryContactLookup(nullptr);
        ZavTest::RemoveTree(m_folder);
    }
    void Add(unsigned int id, const wchar_t* protocol, const wchar_t* account, const wchar_t* name,
             const wchar_t* alias, bool notInList = false)
    {
        HistoryContact c;
        c.m_strProtocol = CZavString(protocol);
        c.m_strAccount = CZavString(account);
        c.m_strAccountName = CZavString(name);
        c.m_strAlias = CZavString(alias);
        c.m_bNotInList = notInList;
        // An id that is already in the table is replaced.
        g_contacts[id] = c;
    }
    std::wstring PathOf(unsigned int id) { return W(GetHistoryPath(id)); }
    void AppendAll(unsigned int id, const std::vector<std::wstring>& texts)
    {
        // The low bit of the time also serves as the direction. 1700000000 is even, so the first
        // text is incoming, the second outgoing, and so on in turn.
        unsigned int time = 1700000000;
        for (const std::wstring& t : texts)
        {
            ASSERT_EQ(0, AppendToHistory(id, (time & 1), time, CZavString(t.c_str())));
            ++time;
        }
    }
    // Loads into an empty array and returns just the texts. The load's result goes out through the
    // optional pointer, so callers that pass none see a failure as missing texts.
    std::vector<std::wstring> All(unsigned int id, int* result = nullptr)
    {
        CLogEntryArray entries;
        int r = LoadHistory(id, entries);
        if (result)
            *result = r;
        return Texts(entries);
    }
    std::vector<std::wstring> Recent(unsigned int id, unsigned int n, int* result = nullptr)
    {
        CLogEntryArray entries;
        int r = LoadRecentHistory(id, n, entries);
        if (result)
            *result = r;
        return Texts(entries);
    }

    std::wstring m_folder;
    CGlobalSettings m_settings;
};

TEST_F(HistoryTest, FirstMessagesHaveTheFileLayout)
{
    ASSERT_EQ(0, AppendToHistory(1, 1, 0x65000000, CZavString(L"hi")));
    // The header takes 61 bytes here. Offset 4 has the total size of the records, 35; offset 34
    // their count; offset 38 a number equal to the last record's. From offset 44 come the
    // contact's account name and alias, each after a two-byte length that includes the closing
    // NUL. The explicit lengths are needed because the literals contain NULs.
    std::string header = std::string("ZLG\x01", 4) + Be32(35) + std::string(26, '\0') + Be32(1) + Be32(1) +
                         std::string("\x00\x01", 2) + std::string("\x00\x07", 2) + std::string("654321\0", 7) +
                         std::string("\x00\x06", 2) + std::string("Alice\0", 6);
    // A record is a 6-byte head, with type 1 and body length 29, and then four TLVs of 8, 8, 7 and
    // 6 bytes: number, time, direction and text. That makes 35 bytes in total. The text's length,
    // 2 for "hi", counts no NUL, unlike the header strings.
    std::string record = std::string("\x00\x01", 2) + Be32(29) + std::string("\x00\x01\x00\x04", 4) + Be32(1) +
                         std::string("\x00\x02\x00\x04", 4) + Be32(0x65000000) +
                         std::string("\x00\x03\x00\x03\x01\x00\x01", 7) + std::string("\x00\x04\x00\x02hi", 6);
    EXPECT_EQ(header + record, Bytes(m_folder + L"\\Uvo_123456_654321.zlg"));

    ASSERT_EQ(0, AppendToHistory(1, 0, 0x65000001, CZavString(L"hi")));
    std::string bytes = Bytes(PathOf(1));
    // The second record has the same size as the first, so the total at offset 4 grows from 35 to
    // 70.
    EXPECT_EQ(Be32(70), bytes.substr(4, 4));
    EXPECT_EQ(Be32(2), bytes.substr(34, 4));
    EXPECT_EQ(Be32(2), bytes.substr(38, 4));
    // The value of TLV 1 is 10 bytes into a record: 6 for the record head and 4 for the TLV's own
    // head.
    EXPECT_EQ(Be32(2), bytes.substr(header.size() + record.size() + 10, 4)) << "second TLV 1";
    // Offset 26 in the record is the first value byte of TLV 3: 6 for the head, 8 each for TLVs 1
    // and 2, and 4 for the TLV's head.
    EXPECT_EQ(std::string("\x00", 1), bytes.substr(header.size() + record.size() + 26, 1)) << "received";
}

TEST_F(HistoryTest, EntriesCarryKindIconNameAndText)
{
    ASSERT_EQ(0, AppendToHistory(1, 0, 1700000000, CZavString(L"incoming")));
    ASSERT_EQ(0, AppendToHistory(1, 1, 1700000001, CZavString(L"outgoing")));
    // An empty text is still a message: it is stored and comes back as an entry of its own.
    ASSERT_EQ(0, AppendToHistory(1, 0, 1700000002, CZavString(L"")));
    CLogEntryArray entries;
    ASSERT_EQ(0, LoadHistory(1, entries));
    ASSERT_EQ(3, entries.GetCount());
    EXPECT_EQ(0u, entries[0].m_nKind);
    // Incoming messages, kind 0, have icon 22, and outgoing ones, kind 1, have icon 23.
    EXPECT_EQ(22, entries[0].m_nIcon);
    EXPECT_EQ(L"Alice", W(entries[0].m_strName));
    EXPECT_EQ(1u, entries[1].m_nKind);
    EXPECT_EQ(23, entries[1].m_nIcon);
    EXPECT_EQ(L"Me", W(entries[1].m_strName));
    EXPECT_EQ(-1, entries[1].m_nNumber);
    EXPECT_EQ(L"", W(entries[2].m_strText));
    std::wstring time = W(entries[0].m_strTime);
    EXPECT_EQ(L'(', time.front());
    EXPECT_EQ(L')', time.back());
    // The expected text is made with the same %c format at run time, so the test does not depend
    // on the machine's locale or time zone.
    EXPECT_EQ(W(CZavString(L"(") + CZavTime(1700000000).ToString(CZavString(L"%c")) + CZavString(L")")), time);
}

TEST_F(HistoryTest, RecentHistoryGivesTheLastMessagesWithTheCurrentAlias)
{
    std::vector<std::wstring> texts = {L"one", L"two", L"три", L"four", L"five"};
    AppendAll(1, texts);
    // The file was created under "Alice", so the new alias can reach the entries only through the
    // lookup made while loading.
    g_contacts[1].m_strAlias = CZavString(L"Alice B.");
    struct Case
    {
        // Zero asks for nothing and still succeeds. Asking for 9 messages when there are 5 gives
        // the five.
        unsigned int n;
        std::vector<std::wstring> expected;
    } cases[] = {
        {0, {}},
        {2, {L"four", L"five"}},
        {5, texts},
        {9, texts},
    };
    for (const Case& c : cases)
    {
        CLogEntryArray entries;
        ASSERT_EQ(0, LoadRecentHistory(1, c.n, entries)) << c.n;
        EXPECT_EQ(c.expected, Texts(entries)) << c.n;
        for (int i = 0; i < entries.GetCount(); ++i)
        {
            if (entries[i].m_nKind == 0)
            {
                EXPECT_EQ(L"Alice B.", W(entries[i].m_strName)) << c.n;
            }
        }
    }
    // The file keeps the alias of its creation.
    EXPECT_NE(std::string::npos, Bytes(PathOf(1)).find(std::string("Alice\0", 6)));
}

TEST_F(HistoryTest, RecentHistoryOfLongTextsThatLookLikeRecords)
{
    // Texts full of bytes that resemble record heads and TLVs.
    std::vector<std::wstring> texts;
    // Each U+0001 is one byte in UTF-8, so the texts are long runs of 01 bytes, from about 3000 to
    // 18000. A backward search that took such bytes for a record head would return wrong texts.
    // The number at the end tells the texts apart.
    for (int i = 0; i < 6; ++i)
        texts.push_back(std::wstring(3000 * (i + 1), L'\x01') + L"\x04\x03" + std::to_wstring(i));
    AppendAll(1, texts);
    // The last three of the six texts, in the order they were written, not newest first.
    EXPECT_EQ(std::vector<std::wstring>(texts.begin() + 3, texts.end()), Recent(1, 3));
    EXPECT_EQ(texts, Recent(1, 6));
}

TEST_F(HistoryTest, NoFileLeavesTheArrayUnchanged)
{
    CLogEntryArray entries;
    // An entry that is already in the array shows that a failed load neither clears it nor adds to
    // it.
    entries.Add(CLogEntryInfo(3));
    EXPECT_EQ(1, LoadHistory(1, entries));
    EXPECT_EQ(1, LoadRecentHistory(1, 5, entries));
    EXPECT_EQ(1, entries.GetCount());
    EXPECT_EQ(1, LoadHistory(99, entries)) << "unknown contact";
    // With no file to remove, deleting reports false.
    EXPECT_FALSE(DeleteHistory(1));
}

TEST_F(HistoryTest, DeleteStartsNumberingAgain)
{
    AppendAll(1, {L"a", L"b"});
    EXPECT_TRUE(DeleteHistory(1));
    EXPECT_EQ("<missing>", Bytes(PathOf(1)));
    AppendAll(1, {L"c"});
    // Offset 38 was 2 before the deletion. A value of 1 shows that the numbering lives in the file
    // and not in memory.
    EXPECT_EQ(Be32(1), Bytes(PathOf(1)).substr(38, 4));
}

TEST_F(HistoryTest, TextsAreStoredUpToTheirFirstNulAndCutAtAWholeCharacter)
{
    const wchar_t withNul[] = L"before\0after";
    // The length 12 covers "before", the NUL and "after", so the string really carries a NUL
    // inside; only the six characters before it are stored.
    ASSERT_EQ(0, AppendToHistory(1, 0, 1, CZavString(withNul, 12)));
    std::wstring longText(40000, L'Ж');   // two UTF-8 bytes each: 80000 bytes
    ASSERT_EQ(0, AppendToHistory(1, 0, 2, CZavString(longText.c_str())));
    std::wstring astral;
    for (int i = 0; i < 20000; ++i)
        astral += L"\xD83D\xDE00";   // four bytes each
    ASSERT_EQ(0, AppendToHistory(1, 0, 3, CZavString(astral.c_str())));
    std::vector<std::wstring> texts = All(1);
    ASSERT_EQ(3u, texts.size());
    EXPECT_EQ(L"before", texts[0]);
    // A TLV's length has 16 bits, so a text can take at most 65535 bytes. At two bytes per letter
    // that is 32767 whole letters, or 65534 bytes; the odd byte is left unused rather than filled
    // with half a letter.
    EXPECT_EQ(std::wstring(32767, L'Ж'), texts[1]);
    // At four bytes each, 65535 / 4 = 16383 characters fit. Each is a surrogate pair, so the
    // expected text has 32766 UTF-16 units and does not end in half a pair.
    EXPECT_EQ(astral.substr(0, 2 * (65535 / 4)), texts[2]);
    EXPECT_EQ(HistoryTextBytes(CZavString(longText.c_str())).size(), 65534u);
}

TEST_F(HistoryTest, SettingsDecideWhatIsKept)
{
    // Contact 2 counts as listed and contact 3 does not, so m_bSaveNotInListHistory affects only
    // contact 3, while m_bSaveHistory = 0 stops both.
    Add(2, L"Jabber", L"me@example.org", L"nogroup@example.org", L"No group");
    Add(3, L"Uvo", L"123456", L"777", L"Stranger", true);
    struct Case
    {
        int saveHistory, saveNotInList;
        bool kept2, kept3;
    } cases[] = {{1, 1, true, true}, {1, 0, true, false}, {0, 1, false, false}, {0, 0, false, false}};
    for (const Case& c : cases)
    {
        m_settings.m_bSaveHistory = c.saveHistory;
        m_settings.m_bSaveNotInListHistory = c.saveNotInList;
        // A file left by the case before would look like a kept message. The results are ignored
        // because there may be nothing to delete.
        DeleteHistory(2);
        DeleteHistory(3);
        // Appending reports 0 whether or not the settings let the message be kept, so the file
        // itself has to be checked.
        EXPECT_EQ(0, AppendToHistory(2, 0, 1, CZavString(L"x")));
        EXPECT_EQ(0, AppendToHistory(3, 0, 1, CZavString(L"x")));
        EXPECT_EQ(c.kept2, Bytes(PathOf(2)) != "<missing>") << c.saveHistory << c.saveNotInList;
        EXPECT_EQ(c.kept3, Bytes(PathOf(3)) != "<missing>") << c.saveHistory << c.saveNotInList;
    }
}

TEST_F(HistoryTest, PathsStayInTheHistoryFolder)
{
    // Characters that Windows does not allow in file names, and control characters, each become
    // one underscore. In the fourth case the six characters of the contact name give six
    // underscores, after the one that separates the parts. Dots stay, because without a backslash
    // ".." cannot leave the folder.
    std::wstring app = W(GetAppDir());
    struct Case
    {
        const wchar_t* protocol;
        const wchar_t* account;
        const wchar_t* contact;
        const wchar_t* file;
    } cases[] = {
        {L"Uvo", L"123", L"456", L"Uvo_123_456.zlg"},
        {L"Jabber", L"me@x.org", L"you@y.org", L"Jabber_me@x.org_you@y.org.zlg"},
        {L"Jabber", L"me", L"..\\..\\evil", L"Jabber_me_.._.._evil.zlg"},
        {L"Ja/b", L"a:b", L"*?\"<>|", L"Ja_b_a_b_______.zlg"},
        {L"Uvo", L"1", L"tab\there\x01", L"Uvo_1_tab_here_.zlg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app + L"History\\" + c.file,
                  W(MakeHistoryPath(GetAppDir(), CZavString(c.protocol), CZavString(c.account), CZavString(c.contact))))
            << c.file;

    // Both names have 302 characters, more than MAX_PATH, and differ only in their last three.
    // Shortening alone would give them the same file and mix two contacts' histories.
    std::wstring longName = std::wstring(290, L'a') + L"@example.org";
    std::wstring otherLong = std::wstring(290, L'a') + L"@example.net";
    std::wstring a = W(MakeHistoryPath(GetAppDir(), CZavString(L"Jabber"), CZavString(L"me"), CZavString(longName.c_str())));
    std::wstring b = W(MakeHistoryPath(GetAppDir(), CZavString(L"Jabber"), CZavString(L"me"), CZavString(otherLong.c_str())));
    EXPECT_LT(a.size(), static_cast<size_t>(MAX_PATH));
    EXPECT_NE(a, b) << "the hash tells the two apart";
    // The start of a shortened name stays readable, and the extension is kept.
    EXPECT_EQ(0u, a.find(app + L"History\\Jabber_me_aaaa"));
    EXPECT_EQ(L".zlg", a.substr(a.size() - 4));

    // Without an account or a contact name there is no path. Contact 4 shows the effect further
    // up: appending fails with 1.
    EXPECT_EQ(L"", W(MakeHistoryPath(GetAppDir(), CZavString(L"Uvo"), CZavString(L""), CZavString(L"1"))));
    EXPECT_EQ(L"", W(MakeHistoryPath(GetAppDir(), CZavString(L"Uvo"), CZavString(L"1"), CZavString(L""))));
    Add(4, L"Uvo", L"1", L"", L"Nameless");
    EXPECT_EQ(1, AppendToHistory(4, 0, 1, CZavString(L"x")));

    // Real files: each lands directly in the folder and loads back.
    Add(5, L"Jabber", L"me", L"..\\..\\evil:*?\"<>|/x", L"Evil");
    Add(6, L"Jabber", L"me", longName.c_str(), L"Long");
    for (unsigned int id : {5u, 6u})
    {
        ASSERT_EQ(0, AppendToHistory(id, 0, 1, CZavString(L"kept"))) << id;
        EXPECT_EQ(std::vector<std::wstring>{L"kept"}, All(id)) << id;
        std::wstring path = PathOf(id);
        // What stands before the last backslash must be the History folder itself, so the name has
        // neither climbed out of it nor made a folder below it.
        EXPECT_EQ(m_folder, path.substr(0, path.rfind(L'\\'))) << id;
    }
}

// Three records, then the hostile forms of that file.
class HostileHistoryTest : public HistoryTest
{
protected:
    void SetUp() override
    {
        HistoryTest::SetUp();
        AppendAll(1, {L"first", L"second", L"third"});
        m_good = Bytes(PathOf(1));
        // The size of the header made for contact 1: 44 fixed bytes, a length and "654321" with
        // its NUL, then a length and "Alice" with its NUL, 61 in total. It must follow any change
        // to that contact in the base SetUp.
        m_recordsStart = 44 + 2 + 7 + 2 + 6;
    }
    // Offset of record i (0-based) in the good file.
    size_t RecordAt(int i)
    {
        // Steps over i records by their 6-byte head and body length. "first" has a body of 32
        // bytes, so record 1 starts at 61 + 38 = 99, and record 2 at 138. The low two length bytes
        // suffice for these short bodies, and the casts keep bytes above 127 from turning
        // negative. An index of 3 gives the end of the file.
        size_t at = m_recordsStart;
        for (int k = 0; k < i; ++k)
            at += 6 + ((uint8_t(m_good[at + 4]) << 8) | uint8_t(m_good[at + 5]));
        return at;
    }
    std::string m_good;
    size_t m_recordsStart;
};

TEST_F(HostileHistoryTest, EveryCutKeepsTheEarlierRecordsAndTakesANewOne)
{
    std::vector<std::wstring> all = {L"first", L"second", L"third"};
    for (size_t cut = 0; cut < m_good.size(); ++cut)
    {
        Store(PathOf(1), m_good.substr(0, cut));
        int result = -1;
        std::vector<std::wstring> loaded = All(1, &result);
        // Counts the records that end at or before the cut. With a cut at 120, record 1 starts at
        // 99 and record 2 at 138, so just "first" is whole.
        int whole = 0;
        for (int i = 1; i <= 3; ++i)
            if (RecordAt(i) <= cut)
                whole = i;
        if (cut < m_recordsStart)
        {
            // A file cut inside the header is reported as damaged with 2; an empty file may also
            // count as a history without messages.
            EXPECT_TRUE(result == 2 || (cut == 0 && result == 0)) << cut << " " << result;
            // A file that ends inside its header holds no record: it starts again.
            ASSERT_EQ(0, AppendToHistory(1, 0, 9, CZavString(L"after"))) << cut;
            EXPECT_EQ(std::vector<std::wstring>{L"after"}, All(1)) << cut;
            EXPECT_EQ(Be32(1), Bytes(PathOf(1)).substr(34, 4)) << cut;
            continue;
        }
        ASSERT_EQ(0, result) << cut;
        EXPECT_EQ(std::vector<std::wstring>(all.begin(), all.begin() + whole), loaded) << cut;
        std::vector<std::wstring> recent = Recent(1, 2);
        std::vector<std::wstring> expectedRecent(all.begin() + (whole > 2 ? whole - 2 : 0), all.begin() + whole);
        EXPECT_EQ(expectedRecent, recent) << cut;

        // The new record has to follow the last whole one. If it were put after the torn
        // remainder, the torn record's length would take in its first bytes and "after" would not
        // load.
        ASSERT_EQ(0, AppendToHistory(1, 0, 9, CZavString(L"after"))) << cut;
        std::vector<std::wstring> expected(all.begin(), all.begin() + whole);
        expected.push_back(L"after");
        EXPECT_EQ(expected, All(1)) << cut;
        EXPECT_EQ(std::vector<std::wstring>{L"after"}, Recent(1, 1)) << cut;
    }
}

TEST_F(HostileHistoryTest, HostileHeadersAndRecords)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        int result;
        std::vector<std::wstring> loaded;
    };
    std::string hugeBody = m_good;
    // The body length is two bytes into a record. Added to the 6-byte head in 32 bits, 0xFFFFFFFF
    // would wrap to 5 and look harmless, so it has to be compared with what is left of the file.
    // Loading stops there and keeps "first".
    hugeBody.replace(RecordAt(1) + 2, 4, Be32(0xFFFFFFFF));
    std::string countAbove = m_good;
    countAbove.replace(34, 4, Be32(1000));
    std::string version2 = m_good;
    // The fourth byte of the file is the version. A different one is refused with 3, whereas the
    // three letters before it may differ and the file still loads.
    version2[3] = 2;
    std::string magic = m_good;
    magic.replace(0, 3, "XYZ");
    // A crash of the old write order: the header counts a fourth record that is torn.
    std::string torn = m_good;
    torn.replace(34, 4, Be32(4));
    // The head promises a body of 0x40 = 64 bytes, but two follow.
    torn += std::string("\x00\x01\x00\x00\x00\x40\x00\x01", 8);
    std::string noDirection = m_good;
    // TLV 3 starts 22 bytes into the record, after the head and two 8-byte TLVs, and the added 1
    // reaches the low byte of its type. A record without a direction is left out, but its length
    // is still good, so the third one is found.
    noDirection[RecordAt(1) + 6 + 16 + 1] = 9;   // TLV 3 renamed 9
    std::string direction7 = m_good;
    // Four bytes past the start of TLV 3 is the first byte of its value, the direction.
    direction7[RecordAt(0) + 6 + 16 + 4] = 7;
    std::string longString = m_good;
    // The account name now claims 0xFFF0 = 65520 bytes in a file of 176, so the place where the
    // records start is unknown and the load fails with 2.
    longString.replace(44, 2, std::string("\xFF\xF0", 2));
    Case cases[] = {
        {"body length 0xFFFFFFFF", hugeBody, 0, {L"first"}},
        {"count above the records", countAbove, 0, {L"first", L"second", L"third"}},
        {"version 2", version2, 3, {}},
        {"another magic", magic, 0, {L"first", L"second", L"third"}},
        {"torn record", torn, 0, {L"first", L"second", L"third"}},
        {"no direction", noDirection, 0, {L"first", L"third"}},
        {"header string past the end", longString, 2, {}},
    };
    for (const Case& c : cases)
    {
        Store(PathOf(1), c.bytes);
        int result = -1;
        EXPECT_EQ(c.loaded, All(1, &result)) << c.name;
        EXPECT_EQ(c.result, result) << c.name;
        std::vector<std::wstring> recent = Recent(1, 2, &result);
        // The two loaders must agree: the recent messages are the last two of the full list, or
        // the whole list if it is shorter.
        std::vector<std::wstring> lastTwo(c.loaded.size() > 2 ? c.loaded.end() - 2 : c.loaded.begin(), c.loaded.end());
        EXPECT_EQ(lastTwo, recent) << c.name;
        if (c.result != 0)
            continue;
        // A damaged file that still loads must also accept a new message, and that message must be
        // the last one loaded.
        ASSERT_EQ(0, AppendToHistory(1, 1, 9, CZavString(L"after"))) << c.name;
        std::vector<std::wstring> loaded = All(1);
        ASSERT_FALSE(loaded.empty()) << c.name;
        EXPECT_EQ(L"after", loaded.back()) << c.name;
    }

    // A direction other than 1 shows as incoming.
    Store(PathOf(1), direction7);
    CLogEntryArray entries;
    ASSERT_EQ(0, LoadHistory(1, entries));
    ASSERT_EQ(3, entries.GetCount());
    EXPECT_EQ(0u, entries[0].m_nKind);
    EXPECT_EQ(L"Alice", W(entries[0].m_strName));
}

// Peak memory in use by the process so far (Wine keeps the peak working set, not the
// peak commit).
SIZE_T PeakMemory()
{
    // The structure starts zeroed, so a failed query returns 0, which the caller checks for before
    // comparing.
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakWorkingSetSize;
}

TEST_F(HostileHistoryTest, AHugeCountReservesOnlyWhatTheFileCanHold)
{
    std::string bytes = m_good;
    bytes.replace(34, 4, Be32(5000000));   // 5 M entries would take hundreds of MB
    Store(PathOf(1), bytes);
    // Taken after SetUp, so earlier use is already counted. The peak does not fall again, so even
    // a large block that is freed at once would show in the difference.
    SIZE_T before = PeakMemory();
    ASSERT_NE(0u, before);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ((std::vector<std::wstring>{L"first", L"second", L"third"}), All(1));
        EXPECT_EQ((std::vector<std::wstring>{L"second", L"third"}), Recent(1, 2));
        // The requested number is as large as the false count, so it cannot be trusted as an array
        // size either.
        EXPECT_EQ((std::vector<std::wstring>{L"first", L"second", L"third"}), Recent(1, 4999999));
    }
    EXPECT_LT(PeakMemory() - before, static_cast<SIZE_T>(16 * 1024 * 1024));
}

TEST_F(HostileHistoryTest, MissingTimeAndTextGiveEmptyFields)
{
    // A record whose body holds only the direction.
    std::string body = std::string("\x00\x03\x00\x03\x01\x00\x01", 7);
    std::string file = m_good.substr(0, m_recordsStart) + std::string("\x00\x01", 2) + Be32(7) + body;
    // The header must agree with the single record: a 6-byte head and 7 bytes of body make 13, and
    // the count is 1.
    file.replace(4, 4, Be32(13));
    file.replace(34, 4, Be32(1));
    Store(PathOf(1), file);
    CLogEntryArray entries;
    ASSERT_EQ(0, LoadHistory(1, entries));
    ASSERT_EQ(1, entries.GetCount());
    EXPECT_EQ(1u, entries[0].m_nKind);
    // A missing time gives an empty string, not the formatted date of time 0. The direction alone
    // is enough to make an entry.
    EXPECT_EQ(L"", W(entries[0].m_strTime));
    EXPECT_EQ(L"", W(entries[0].m_strText));
    entries.RemoveAll();
    ASSERT_EQ(0, LoadRecentHistory(1, 1, entries)) << "walks forward when the tail is not a message";
    EXPECT_EQ(1, entries.GetCount());
}

TEST_F(HostileHistoryTest, SeededMutationsNeverCrashTheLoaders)
{
    // A fixed seed repeats the same changes on each run, so the round number in a failure message
    // is enough to find the case again.
    unsigned int seed = 12345;
    auto next = [&]() { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 300; ++round)
    {
        std::string bytes = m_good;
        // One to four bytes are overwritten, anywhere in the header or the records. A new byte may
        // happen to equal the old one.
        int flips = 1 + next() % 4;
        for (int f = 0; f < flips; ++f)
            bytes[next() % bytes.size()] = static_cast<char>(next() >> 16);
        Store(PathOf(1), bytes);
        CLogEntryArray entries;
        int result = LoadHistory(1, entries);
        // Result 1, for no file, cannot come up because the file was just stored. The changes may
        // leave it loadable, damaged or of another version.
        EXPECT_TRUE(result == 0 || result == 2 || result == 3) << round;
        // A record needs at least its 6-byte head and a direction.
        EXPECT_LE(entries.GetCount(), static_cast<int>(bytes.size() / 13)) << round;
        entries.RemoveAll();
        LoadRecentHistory(1, 2, entries);
        EXPECT_LE(entries.GetCount(), 2) << round;
        // Damage may make the append refuse the file, which is accepted. If it reports success,
        // the message must come back as the last one.
        if (AppendToHistory(1, 0, 1, CZavString(L"after")) == 0)
        {
            std::vector<std::wstring> loaded = All(1);
            ASSERT_FALSE(loaded.empty()) << round;
            EXPECT_EQ(L"after", loaded.back()) << round;
        }
    }
}

} // namespace
