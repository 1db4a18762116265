// The settings store and "settings.zav": typed values, the exact file bytes, damaged files,
// failed saves and round trips, all against real files in a temporary folder.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <string>
#include <vector>
#include "ServicesManager.h"
#include "SettingsStore.h"

using namespace Services;
typedef std::vector<unsigned char> Bytes;

namespace
{

// Its text form is kNullText, which sorts before the other owners used here, so its record comes
// first in the expected files.
const ZAV_GUID kNull = GUID_ServicesManager;
const ZAV_GUID kOtherOwner = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};

CZavString S(const wchar_t* text)
{
    return CZavString(text);
}

// A file that can't be opened gives the same empty result as an empty file; tests that care about
// the difference ask Exists.
Bytes ReadAll(const std::wstring& path)
{
    Bytes out;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return out;
    unsigned char chunk[4096];
    DWORD got = 0;
    // A successful read of 0 bytes marks the end of the file. A file of 5000 bytes arrives as
    // 4096, then 904, then 0.
    while (ReadFile(h, chunk, sizeof(chunk), &got, nullptr) && got)
        out.insert(out.end(), chunk, chunk + got);
    CloseHandle(h);
    return out;
}

// A failed ASSERT returns from this helper only, and the calling test goes on. CREATE_ALWAYS cuts
// an existing file to nothing, so empty data leaves a file of zero length.
void WriteAll(const std::wstring& path, const Bytes& data)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD put = 0;
    if (!data.empty())
        WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &put, nullptr);
    CloseHandle(h);
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void PutU32(Bytes& b, unsigned int v)
{
    // Lowest byte first, as the file stores its sizes: 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// One serialised record: name length, name, size, data (size may lie on purpose).
Bytes Record(const std::string& name, const Bytes& data, long long claimedSize = -1)
{
    // The length prefix is one byte, so a name here may have at most 255 bytes. The claimed size
    // is a long long so that 0xFFFFFFF0 stays positive and only a negative value means the true
    // size. Record("x", {1, 2}, 50) gives 01 'x' 32 00 00 00 01 02.
    Bytes b;
    b.push_back(static_cast<unsigned char>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    PutU32(b, claimedSize < 0 ? static_cast<unsigned int>(data.size()) : static_cast<unsigned int>(claimedSize));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Owner and property records share one layout: an owner's data is its property records joined by
// this function, and a file is its owner records joined the same way.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Dw(unsigned int v)
{
    Bytes b;
    PutU32(b, v);
    return b;
}

// The owner names are GUID texts of 38 characters with the braces, so an owner's header takes 1 +
// 38 + 4 = 43 bytes.
const std::string kNullText = "{00000000-0000-0000-0000-000000000000}";
const std::string kNetText = "{250BA6FC-BD6B-4959-9199-9A9339ECC018}";
const std::string kProtoText = "{3BAE2E79-C55B-41B8-851D-0CB7DFF053B6}";

// A fresh temporary folder per test, removed afterwards.
class SettingsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps parallel runs apart, and the counter keeps the tests of one run
        // apart.
        static int s_n = 0;
        m_dir = std::wstring(temp) + L"zavsettings_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                std::to_wstring(++s_n) + L"\\";
        CreateDirectoryW(m_dir.c_str(), nullptr);
        m_file = m_dir + L"settings.zav";
    }
    void TearDown() override
    {
        DeleteFileW(m_file.c_str());
        // The .tmp name can be a folder, which FailedSaveKeepsThePreviousFileAndSaysSo creates, or
        // a file. Each of the two calls fails without effect on the other kind. The folder itself
        // goes last because RemoveDirectoryW takes only empty ones.
        RemoveDirectoryW((m_file + L".tmp").c_str());
        DeleteFileW((m_file + L".tmp").c_str());
        RemoveDirectoryW(m_dir.c_str());
    }
    CZavString Path() const { return CZavString(m_file.c_str()); }

    // Loads the bytes and writes them straight back: what the store understood of them.
    Bytes LoadAndSave(const Bytes& input)
    {
        WriteAll(m_file, input);
        {
            // The save happens in the destructor, so this scope has to close before the file is
            // read back. The store needs no bus for this; null is accepted.
            CSettingsStore store(nullptr, Path());
            // Any setter would change the output; the destructor saves what was read.
        }
        return ReadAll(m_file);
    }

    std::wstring m_dir;
    std::wstring m_file;
};

} // namespace

TEST_F(SettingsFile, SmallStoreIsWrittenByteForByte)
{
    {
        CSettingsStore store(nullptr, Path());
        unsigned int one = 1;
        store.SetDWord(kNull, S(L"VerCheckTime"), &one);
    }
    Bytes expected = Record(kNullText, Record("VerCheckTime", Dw(1)));
    // The property takes 1 + 12 + 4 + 4 = 21 bytes and the owner's header 43, which makes 64.
    ASSERT_EQ(64u, expected.size());
    // 0x26 is 38, the length of the owner's GUID text.
    EXPECT_EQ(0x26, expected[0]);
    EXPECT_EQ(expected, ReadAll(m_file));
    EXPECT_FALSE(Exists(m_file + L".tmp"));
}

TEST_F(SettingsFile, OwnersAndNamesAreWrittenInStringOrder)
{
    {
        CSettingsStore store(nullptr, Path());
        unsigned char b = 1;
        // Owners and names are set in a different order from the one expected, so the file can't
        // match by mere insertion order.
        store.SetByte(GUID_ProtocolsManager, S(L"b"), &b);
        store.SetByte(GUID_NetworkManager, S(L"b"), &b);
        store.SetByte(kNull, S(L"b"), &b);
        store.SetByte(kNull, S(L"B"), &b);
        store.SetByte(kNull, S(L"ab"), &b);
        store.SetByte(kNull, S(L"a"), &b);
        store.SetByte(kNull, S(L""), &b); // a nameless record is valid
    }
    Bytes one = {1};
    // Names sort by character code with the shorter first: the empty name, "B" (0x42), "a" (0x61),
    // "ab", "b". Owners sort by their texts, which start with {0, {2 and {3.
    Bytes expected = Cat({Record(kNullText, Cat({Record("", one), Record("B", one), Record("a", one),
                                                 Record("ab", one), Record("b", one)})),
                          Record(kNetText, Record("b", one)), Record(kProtoText, Record("b", one))});
    EXPECT_EQ(expected, ReadAll(m_file));
}

TEST_F(SettingsFile, TypedValuesFollowTheStoredSize)
{
    CSettingsStore store(nullptr, Path());
    const CZavString key = S(L"Key");
    unsigned int dw = 0xAABBCCDD;
    unsigned short w = 0;
    unsigned char b = 0;
    EXPECT_FALSE(store.GetDWord(kNull, key, &dw));
    EXPECT_EQ(0xAABBCCDDu, dw); // a missing key writes nothing

    // Stored as DD CC BB AA. The narrower getters take bytes from the front, which gives 0xDD for
    // a byte and 0xCCDD for a word.
    store.SetDWord(kNull, key, &dw);
    EXPECT_TRUE(store.GetByte(kNull, key, &b));
    EXPECT_EQ(0xDD, b); // the lowest (first stored) byte
    EXPECT_TRUE(store.GetWord(kNull, key, &w));
    EXPECT_EQ(0xCCDD, w);

    b = 7;
    store.SetByte(kNull, key, &b); // a different size replaces the data
    // A value other than 0 beforehand shows that the getter really writes its 0.
    dw = 99;
    EXPECT_TRUE(store.GetDWord(kNull, key, &dw));
    EXPECT_EQ(0u, dw); // too short for a double word: success with 0
    unsigned int size = 0;
    EXPECT_TRUE(store.GetSize(kNull, key, &size));
    EXPECT_EQ(1u, size);

    CZavString empty;
    // An empty string is stored as a value of size 0, which is different from a missing key: the
    // getters below succeed.
    store.SetString(kNull, S(L"Text"), &empty);
    EXPECT_TRUE(store.GetSize(kNull, S(L"Text"), &size));
    EXPECT_EQ(0u, size);
    CZavString out(L"unchanged");
    EXPECT_TRUE(store.GetString(kNull, S(L"Text"), out));
    EXPECT_EQ(0, out.GetLength());
    CZavString russian(L"\x041F\x0440\x0438\x0432\x0435\x0442");
    store.SetString(kNull, S(L"Text"), &russian);
    EXPECT_TRUE(store.GetSize(kNull, S(L"Text"), &size));
    // Six Cyrillic letters at two bytes each; no terminator is counted.
    EXPECT_EQ(12u, size); // UTF-8
    EXPECT_TRUE(store.GetString(kNull, S(L"Text"), out));
    EXPECT_TRUE(out == russian);
    out = S(L"kept");
    EXPECT_FALSE(store.GetString(kNull, S(L"Missing"), out));
    EXPECT_TRUE(out == S(L"kept"));
}

TEST_F(SettingsFile, GetBlobNeedsRoomForTheWholeValue)
{
    CSettingsStore store(nullptr, Path());
    unsigned char data[5] = {1, 2, 3, 4, 5};
    unsigned int size = 5;
    store.SetBlob(kNull, S(L"Blob"), data, &size);

    unsigned char buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // The last argument goes both ways: room in the buffer on entry, size of the value on success.
    // Four bytes of room for five of data is refused, and neither the buffer nor the count
    // changes.
    unsigned int capacity = 4;
    EXPECT_FALSE(store.GetBlob(kNull, S(L"Blob"), buffer, &capacity));
    EXPECT_EQ(4u, capacity);
    EXPECT_EQ(9, buffer[0]);
    capacity = 8;
    EXPECT_TRUE(store.GetBlob(kNull, S(L"Blob"), buffer, &capacity));
    EXPECT_EQ(5u, capacity);
    EXPECT_EQ(0, memcmp(buffer, data, 5));
    // The byte after the fifth keeps its 9, so nothing is written past the value.
    EXPECT_EQ(9, buffer[5]);
    capacity = 8;
    // The owner is part of the key: the same name under another GUID is not found.
    EXPECT_FALSE(store.GetBlob(kOtherOwner, S(L"Blob"), buffer, &capacity));
}

TEST_F(SettingsFile, NamesLongerThan255Utf8BytesAreNeverStored)
{
    // The limit counts UTF-8 bytes, not characters. Both Cyrillic names have 128 characters, yet
    // one takes 127 * 2 + 1 = 255 bytes and fits, while the other takes 256 and does not.
    std::wstring ascii255(255, L'k'), ascii256(256, L'k');
    std::wstring cyr255 = std::wstring(127, L'\x0416') + L"k"; // 254 + 1 bytes
    std::wstring cyr256(128, L'\x0416');                        // 256 bytes in UTF-8
    struct Case
    {
        std::wstring name;
        bool stored;
    } cases[] = {{ascii255, true}, {ascii256, false}, {cyr255, true}, {cyr256, false}};
    {
        CSettingsStore store(nullptr, Path());
        unsigned int v = 5, size = 0;
        for (const Case& c : cases)
        {
            CZavString key(c.name.c_str());
            store.SetDWord(kNull, key, &v);
            EXPECT_EQ(c.stored, store.GetSize(kNull, key, &size)) << c.name.size();
            CProperty p(key);
            // Room for far more than the 1 + 255 + 4 = 260 bytes of the longest valid record
            // without data, so a result of 0 comes from the name and not from the buffer.
            unsigned char buffer[600];
            EXPECT_EQ(c.stored, p.Serialize(buffer, sizeof(buffer)) != 0);
            CPropertyList list;
            // The same limit has to hold in the store, in a single property and in a list;
            // otherwise a list could take a record that can't be serialised.
            EXPECT_EQ(c.stored, list.Append(p));
        }
    }
    // The file holds exactly the two valid records and reads back.
    CSettingsStore again(nullptr, Path());
    unsigned int v = 0;
    EXPECT_TRUE(again.GetDWord(kNull, CZavString(ascii255.c_str()), &v));
    EXPECT_EQ(5u, v);
    EXPECT_TRUE(again.GetDWord(kNull, CZavString(cyr255.c_str()), &v));
    // One owner header of 43 bytes and two records of 264 make 571; a rejected name would show up
    // as extra bytes.
    EXPECT_EQ((1 + 38 + 4) + 2 * (1 + 255 + 4 + 4u), ReadAll(m_file).size());
}

TEST_F(SettingsFile, DamagedFilesKeepWhatIsWholePerOwner)
{
    Bytes one = {1};
    // 62 bytes: a header of 43 and a property of 1 + 10 + 4 + 4 = 19. The cuts below fall by this
    // layout: 20 bytes end inside the owner's name, 41 end two bytes into the size field at offset
    // 39, and three bytes off the end leave one byte of the port.
    Bytes netGood = Record(kNetText, Record("Proxy port", Dw(1080)));
    Bytes nullGood = Record(kNullText, Record("VerCheckTime", Dw(7)));
    Bytes protoGood = Record(kProtoText, Record("a", one));
    // Damage is contained at two levels. An owner record that is not whole ends the reading, and
    // the owners before it stay. A bad property inside a whole owner empties that owner, even of
    // good properties before it, but the owner's size still shows where the next one starts. An
    // owner survives in every case, because a store with none would leave the input file as it
    // was.
    struct Case
    {
        const char* what;
        Bytes input;
        Bytes expected; // what the store writes back after reading input
    } cases[] = {
        {"whole file", Cat({nullGood, netGood}), Cat({nullGood, netGood})},
        {"ends inside the second owner's data", Cat({nullGood, Bytes(netGood.begin(), netGood.end() - 3)}),
         nullGood},
        {"ends inside the second owner's header", Cat({nullGood, Bytes(netGood.begin(), netGood.begin() + 20)}),
         nullGood},
        {"ends inside the size field", Cat({nullGood, Bytes(netGood.begin(), netGood.begin() + 41)}), nullGood},
        {"one stray byte after the last owner", Cat({nullGood, Bytes{0x26}}), nullGood},
        {"owner size far beyond the file", Cat({nullGood, Record(kNetText, Bytes{1, 2, 3}, 0xFFFFFFF0)}), nullGood},
        {"last property claims more than remains: owner kept empty, next owner loads",
         Cat({Record(kNullText, Cat({Record("VerCheckTime", Dw(7)), Record("x", Bytes{1, 2}, 50)})), netGood}),
         Cat({Record(kNullText, Bytes()), netGood})},
        {"property header cut short", Cat({Record(kNullText, Bytes{5, 'a', 'b'}), protoGood}),
         Cat({Record(kNullText, Bytes()), protoGood})},
        {"owner of zero bytes", Cat({Record(kNullText, Bytes()), netGood}), Cat({Record(kNullText, Bytes()), netGood})},
        {"duplicate names keep the first value",
         Record(kNullText, Cat({Record("k", Bytes{1}), Record("k", Bytes{2})})), Record(kNullText, Record("k", Bytes{1}))},
        {"owners out of order are sorted", Cat({protoGood, nullGood}), Cat({nullGood, protoGood})},
        {"an owner repeated merges, first value wins",
         Cat({Record(kNullText, Record("k", Bytes{1})), Record(kNullText, Cat({Record("k", Bytes{2}), Record("m", one)}))}),
         Record(kNullText, Cat({Record("k", Bytes{1}), Record("m", one)}))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, LoadAndSave(c.input)) << c.what;
}

TEST_F(SettingsFile, MissingFileStartsEmptyAndEmptyStoreLeavesAFileAlone)
{
    {
        CSettingsStore store(nullptr, Path());
        unsigned char b = 0;
        EXPECT_FALSE(store.GetByte(kNull, S(L"x"), &b));
        // Having nothing to write counts as success, although no file appears.
        EXPECT_TRUE(store.Save());
    }
    EXPECT_FALSE(Exists(m_file)); // nothing to write, nothing written

    // Read as a record, this is an empty name followed by three of the four size bytes. No owner
    // is loaded, and the store then leaves the file untouched instead of replacing it with an
    // empty one.
    Bytes garbage = {0x00, 0x00, 0x00, 0x00}; // not even one whole owner record
    WriteAll(m_file, garbage);
    {
        CSettingsStore store(nullptr, Path());
    }
    EXPECT_EQ(garbage, ReadAll(m_file));
}

TEST_F(SettingsFile, FailedSaveKeepsThePreviousFileAndSaysSo)
{
    Bytes previous = Record(kNullText, Record("VerCheckTime", Dw(3)));
    WriteAll(m_file, previous);
    // On the heap, so the test decides when the destructor, which saves too, runs.
    CSettingsStore* store = new CSettingsStore(nullptr, Path());
    unsigned int v = 4;
    store->SetDWord(kNull, S(L"VerCheckTime"), &v);

    // The temporary file's place is taken, so nothing can be written beside the file.
    ASSERT_TRUE(CreateDirectoryW((m_file + L".tmp").c_str(), nullptr));
    EXPECT_FALSE(store->Save());
    // New content goes to the .tmp file first, so a failure there leaves the old file complete.
    EXPECT_EQ(previous, ReadAll(m_file));

    // Once writing works again the new value replaces the file whole.
    RemoveDirectoryW((m_file + L".tmp").c_str());
    // The failed save did not lose the change: the store still holds the 4 and writes it on the
    // next try.
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(Record(kNullText, Record("VerCheckTime", Dw(4))), ReadAll(m_file));

    // A folder that went away: the save fails and says so.
    delete store;
    // The "gone" folder is never created, so the store starts empty and has nowhere to write.
    store = new CSettingsStore(nullptr, CZavString((m_dir + L"gone\\settings.zav").c_str()));
    store->SetDWord(kNull, S(L"VerCheckTime"), &v);
    EXPECT_FALSE(store->Save());
    delete store;
}

TEST_F(SettingsFile, RoundTripKeepsEveryKindAndUnknownOwners)
{
    // No service here has this GUID. The store must keep such an owner, or loading and saving
    // would drop settings it doesn't know.
    const ZAV_GUID unknown = {0xDEADBEEF, 0x1234, 0x5678, {9, 8, 7, 6, 5, 4, 3, 2}};
    // Zero bytes at the front and in the middle show that the stored size, not a terminator,
    // bounds a blob.
    unsigned char blob[6] = {0, 1, 0, 255, 0, 7};
    CZavString text(L"\x041F\x0440\x043E\x043A\x0441\x0438 proxy");
    {
        CSettingsStore store(nullptr, Path());
        unsigned char b = 1;
        unsigned short w = 0xBEEF;
        unsigned int d = 0x01020304, n = sizeof(blob);
        store.SetByte(GUID_Gui, S(L"GlobAutoConnect"), &b);
        store.SetWord(GUID_NetworkManager, S(L"Proxy port"), &w);
        store.SetDWord(kNull, S(L"VerCheckTime"), &d);
        store.SetString(GUID_NetworkManager, S(L"Proxy hostname"), &text);
        store.SetBlob(GUID_ContactList, S(L"CL data"), blob, &n);
        store.SetByte(unknown, CZavString(L"\x041A\x043B\x044E\x0447"), &b);
    }
    Bytes first = ReadAll(m_file);
    {
        CSettingsStore store(nullptr, Path());
        unsigned char b = 0;
        unsigned short w = 0;
        // n starts as the 16 bytes of room in out and comes back as the blob's 6.
        unsigned int d = 0, n = 16;
        unsigned char out[16];
        CZavString s;
        EXPECT_TRUE(store.GetByte(GUID_Gui, S(L"GlobAutoConnect"), &b));
        EXPECT_EQ(1, b);
        EXPECT_TRUE(store.GetWord(GUID_NetworkManager, S(L"Proxy port"), &w));
        EXPECT_EQ(0xBEEF, w);
        EXPECT_TRUE(store.GetDWord(kNull, S(L"VerCheckTime"), &d));
        EXPECT_EQ(0x01020304u, d);
        EXPECT_TRUE(store.GetString(GUID_NetworkManager, S(L"Proxy hostname"), s));
        EXPECT_TRUE(s == text);
        EXPECT_TRUE(store.GetBlob(GUID_ContactList, S(L"CL data"), out, &n));
        EXPECT_EQ(sizeof(blob), n);
        EXPECT_EQ(0, memcmp(out, blob, sizeof(blob)));
        EXPECT_TRUE(store.GetByte(unknown, CZavString(L"\x041A\x043B\x044E\x0447"), &b));
    }
    // The second store only reads, so its save in the destructor has to give the same bytes, in
    // the same order.
    EXPECT_EQ(first, ReadAll(m_file)); // unchanged content is written back unchanged
}

TEST_F(SettingsFile, StoreIsAServiceOnTheBus)
{
    // Declared outside the inner scope because the bus must outlive the store, which registers
    // itself when built and withdraws when destroyed.
    CServicesManager bus;
    {
        CSettingsStore store(&bus, Path());
        EXPECT_EQ(&store, bus.GetService(GUID_SettingsStore));
        CSettingsStore* found = static_cast<CSettingsStore*>(bus.GetService(GUID_SettingsStore));
        unsigned char b = 3;
        // Set through the pointer from the bus; the file checked at the end shows that it reached
        // the same store.
        found->SetByte(GUID_Gui, S(L"x"), &b);
    }
    EXPECT_EQ(nullptr, bus.GetService(GUID_SettingsStore));
    EXPECT_TRUE(Exists(m_file));
}

TEST(PropertyList, SerialisedFormAndParsing)
{
    CPropertyList list;
    unsigned char data[3] = {1, 2, 3};
    // Add returns the index of the new record and accepts a name that is already there; Find then
    // gives the earlier one.
    EXPECT_EQ(0, list.Add(CProperty(CZavString(L"a"), data, 3)));
    EXPECT_EQ(1, list.Add(CProperty(CZavString(L""), nullptr, 0)));
    EXPECT_EQ(2, list.Add(CProperty(CZavString(L"a"), data, 1)));
    EXPECT_EQ(3u, list.Find(CZavString(L"a"))->GetSize()); // the first of equal names
    EXPECT_EQ(nullptr, list.Find(CZavString(L"b")));
    // Index 99 falls back to the third record, whose data is one byte long.
    EXPECT_EQ(1u, list.GetAt(99).GetSize()); // past the end: the last record
    unsigned int size = list.GetSerializedSize();
    // A record takes 5 bytes plus its name and data: 9 for "a" with three bytes, 5 for the
    // nameless one, 7 for "a" with one byte, 21 together.
    EXPECT_EQ((1 + 3 + 5) + 5 + (1 + 1 + 5u), size);
    unsigned char buffer[64];
    // One byte too little gives 0, not a partial list.
    EXPECT_EQ(0u, list.Serialize(buffer, size - 1));
    ASSERT_EQ(size, list.Serialize(buffer, sizeof(buffer)));
    Bytes expected = Cat({Record("a", Bytes{1, 2, 3}), Record("", Bytes()), Record("a", Bytes{1})});
    EXPECT_EQ(expected, Bytes(buffer, buffer + size));

    CPropertyList back;
    // Parse returns the number of bytes it used, which here is the whole input.
    EXPECT_EQ(size, back.Parse(buffer, size));
    ASSERT_EQ(3, back.GetCount());
    EXPECT_TRUE(back[0].GetName() == CZavString(L"a"));
    EXPECT_EQ(3, back[0].GetData()[2]);

    CPropertyList keep;
    keep.Add(CProperty(CZavString(L"z")));
    EXPECT_EQ(0u, keep.Parse(buffer, 0));
    EXPECT_EQ(1, keep.GetCount()); // empty input leaves the list alone
    // The last record claims one data byte and none is left. The two whole records before it are
    // not kept either, nor is the "z" that was in the list.
    EXPECT_EQ(0u, keep.Parse(buffer, size - 1));
    EXPECT_EQ(0, keep.GetCount()); // a bad record empties it

    // Sizes read from the data are bounded by what is there.
    Bytes lying = Record("n", Bytes{1}, 0xFFFFFFFF);
    CProperty p;
    // The claimed size must be compared with what remains, not added to the header: 6 + 0xFFFFFFFF
    // wraps to 5 in 32 bits, which would seem to fit in these 7 bytes.
    EXPECT_EQ(0u, p.Parse(lying.data(), static_cast<unsigned int>(lying.size())));
    // A name length of 200 with two bytes behind it has to be refused before the name is read.
    Bytes nameTooLong = {200, 'a', 'b'};
    EXPECT_EQ(0u, p.Parse(nameTooLong.data(), 3));
}

// Components call the store by vtable position; pin a getter and a setter at each end.
TEST_F(SettingsFile, VirtualSlotsStandInTheFixedOrder)
{
    CSettingsStore store(nullptr, Path());
    // The object starts with the pointer to its virtual table, so the methods can be called by
    // slot number alone, as a component does.
    void** table = *reinterpret_cast<void***>(&store);
    // With __thiscall the object is passed apart from the other arguments, which the called method
    // takes off the stack. The parameter lists must therefore match the real methods exactly.
    typedef void(__thiscall * SetByteFn)(CSettingsStore*, const ZAV_GUID&, const CZavString&, const unsigned char*);
    typedef bool(__thiscall * GetSizeFn)(CSettingsStore*, const ZAV_GUID&, const CZavString&, unsigned int*);
    typedef bool(__thiscall * GetByteFn)(CSettingsStore*, const ZAV_GUID&, const CZavString&, unsigned char*);
    typedef void(__thiscall * SetStringFn)(CSettingsStore*, const ZAV_GUID&, const CZavString&, const CZavString*);
    unsigned char b = 9;
    // The slots used are 10 for SetByte, 0 for GetSize, 5 for GetByte and 7 for SetString. A
    // virtual method added or moved ahead of one of them would send the call to a different
    // method.
    reinterpret_cast<SetByteFn>(table[10])(&store, GUID_Gui, S(L"k"), &b);
    unsigned int size = 0;
    EXPECT_TRUE(reinterpret_cast<GetSizeFn>(table[0])(&store, GUID_Gui, S(L"k"), &size));
    EXPECT_EQ(1u, size);
    unsigned char out = 0;
    EXPECT_TRUE(reinterpret_cast<GetByteFn>(table[5])(&store, GUID_Gui, S(L"k"), &out));
    EXPECT_EQ(9, out);
    CZavString text(L"abc");
    reinterpret_cast<SetStringFn>(table[7])(&store, GUID_Gui, S(L"t"), &text);
    EXPECT_TRUE(store.GetSize(GUID_Gui, S(L"t"), &size));
    EXPECT_EQ(3u, size);
}

// A file whose names are not valid UTF-8 (or hold zero bytes) loads, takes a change and is
// written back with those names byte for byte; before, such a name grew past its length
// byte on re-encoding and the whole save failed, so the change never reached the file.
TEST_F(SettingsFile, DamagedNamesRoundTripAndNeverStopTheSave)
{
    // If each 0xFF were replaced by the three-byte U+FFFD, the first name would grow from 100 to
    // 300 bytes and no longer fit its length byte. The name with zero bytes is built with an
    // explicit length, since a plain literal would end at the first zero. The damaged owner has 38
    // bytes, as long as a GUID text.
    struct Case
    {
        const char* what;
        std::string owner;
        std::string name;
    } cases[] = {
        {"100 bytes of 0xFF", kNetText, std::string(100, '\xFF')},
        {"a cut sequence and a lone continuation", kNetText, std::string("ab\xD0\x80\x80z\xE2\x82")},
        {"overlong and surrogate forms", kNetText, std::string("\xC0\x80\xED\xA0\x80\xF5\x80")},
        {"zero bytes inside", kNetText, std::string("A\0B\0", 4)},
        {"damaged owner text", std::string(38, '\xFE'), "Name"},
    };
    for (const Case& c : cases)
    {
        Bytes damaged = Record(c.owner, Cat({Record(c.name, Dw(7)), Record("Port", Dw(8))}));
        // Two names that differ only after a zero byte stay two records.
        Bytes twins = Record(kProtoText, Cat({Record(std::string("K\0a", 3), Dw(1)), Record(std::string("K\0b", 3), Dw(2))}));
        // The undamaged owner comes first and is the one changed below, so the test sees both the
        // new value and the preserved names after a single save.
        WriteAll(m_file, Cat({Record(kNullText, Record("VerCheckTime", Dw(1))), damaged, twins}));
        {
            CSettingsStore store(nullptr, Path());
            unsigned int two = 2;
            store.SetDWord(kNull, S(L"VerCheckTime"), &two);
        }
        // Owners in text order: the null GUID, then the damaged one's place, then the rest.
        Bytes expectedNull = Record(kNullText, Record("VerCheckTime", Dw(2)));
        Bytes file = ReadAll(m_file);
        // Checked first because std::equal would read past the end of a shorter file.
        ASSERT_GE(file.size(), expectedNull.size()) << c.what;
        EXPECT_TRUE(std::equal(expectedNull.begin(), expectedNull.end(), file.begin())) << c.what;
        auto contains = [&file](const Bytes& part) {
            return std::search(file.begin(), file.end(), part.begin(), part.end()) != file.end();
        };
        // Property records come back in name order, so look for each one.
        EXPECT_TRUE(contains(Record(c.name, Dw(7)))) << c.what;
        EXPECT_TRUE(contains(Record("Port", Dw(8)))) << c.what;
        // The twins can be sought as one block: "K\0a" and "K\0b" are already in name order, so
        // their owner's record comes back unchanged.
        EXPECT_TRUE(contains(twins)) << c.what;
        // Sorting moves records but doesn't resize them, so an equal total shows that nothing was
        // lost, merged or added.
        EXPECT_EQ(expectedNull.size() + damaged.size() + twins.size(), file.size()) << c.what;
    }
}

// A key too long to store creates nothing: no owner record reaches the file.
TEST_F(SettingsFile, TooLongKeyCreatesNoOwner)
{
    // One byte over the limit of 255.
    std::wstring tooLong(256, L'k');
    {
        CSettingsStore store(nullptr, Path());
        unsigned int v = 1;
        unsigned char b = 1;
        unsigned short w = 1;
        CZavString text(L"x");
        CZavString key(tooLong.c_str());
        // Each setter is tried, since any of them could create the owner before it rejects the
        // name.
        store.SetDWord(kOtherOwner, key, &v);
        store.SetByte(kOtherOwner, key, &b);
        store.SetWord(kOtherOwner, key, &w);
        store.SetString(kOtherOwner, key, &text);
        // v serves as both data and size: a blob of one byte, the lowest byte of v.
        store.SetBlob(kOtherOwner, key, &v, &v);
        unsigned int size = 0;
        EXPECT_FALSE(store.GetSize(kOtherOwner, key, &size));
    }
    EXPECT_FALSE(Exists(m_file)); // a store without owners writes no file
}
