// The message-window settings record through a real settings store on a real file.
#include <gtest/gtest.h>
#include <windows.h>
#include <memory>
#include <string>
#include <vector>
#include "MessageWindowSettings.h"
#include "SettingsStore.h"
#include "ServiceGuids.h"
#include "GlobalSettings.h"
#include "ZavFile.h"
#include "TempFolder.h"

namespace
{

std::wstring W(const CZavString& s)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(s.Data()), s.GetLength());
}

// Each test has its own store on a file in a temporary folder. A CMessageWindowSettings reads the
// store in its constructor and saves in its destructor, so the tests use inner scopes to decide
// when saving happens and Reopen to pass the values through the file.
class MessageSettingsTest : public ::testing::Test
{
protected:
    MessageSettingsTest()
        : m_folder(std::wstring(reinterpret_cast<const wchar_t*>(GetAppDir().Data())) + L"MWSettings"),
          m_path(m_folder / L"settings.zav")
    {
        Open();
    }
    void Open() { m_store.reset(new Services::CSettingsStore(nullptr, CZavString(m_path.c_str()))); }
    // The store writes its file when destroyed; a new one reads it back.
    void Reopen()
    {
        // The old store must be destroyed before the new one is made. Open alone would construct
        // the new store first, and it would read the file before the old one had written it.
        m_store.reset();
        Open();
    }
    // These setters write raw values under the GUI owner, without the settings record, so a test
    // can store what the record itself would not write.
    void SetByte(const wchar_t* key, unsigned char v) { m_store->SetByte(GUID_Gui, CZavString(key), &v); }
    void SetDWord(const wchar_t* key, unsigned int v) { m_store->SetDWord(GUID_Gui, CZavString(key), &v); }
    void SetBlob(const wchar_t* key, const void* data, unsigned int size)
    {
        m_store->SetBlob(GUID_Gui, CZavString(key), data, &size);
    }
    // Asks for the size alone, so it tells whether the key exists whatever its value is, even for
    // an empty list.
    bool Has(const wchar_t* key)
    {
        unsigned int size = 0;
        return m_store->GetSize(GUID_Gui, CZavString(key), &size);
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the store writes its file while the folder object is still alive.
    ZavTest::CTempFolder m_folder;
    std::wstring m_path;
    std::unique_ptr<Services::CSettingsStore> m_store;
};

// Checks the fields that the defaults share; the height and weight differ from font to font, so
// the caller passes them.
void ExpectDefaultFont(const LOGFONTW& f, int height, int weight, const char* which)
{
    EXPECT_EQ(height, f.lfHeight) << which;
    EXPECT_EQ(weight, f.lfWeight) << which;
    EXPECT_EQ(0, f.lfWidth) << which;
    EXPECT_EQ(0, f.lfItalic) << which;
    EXPECT_EQ(DEFAULT_CHARSET, f.lfCharSet) << which;
    EXPECT_STREQ(L"Tahoma", f.lfFaceName) << which;
}

TEST_F(MessageSettingsTest, EmptyStoreGivesTheDefaults)
{
    // The store is new and holds no keys, so each value checked below comes from the record's own
    // defaults.
    CMessageWindowSettings s(m_store.get());
    EXPECT_EQ(1, s.m_bShowNames);
    EXPECT_EQ(0, s.m_bShowTime);
    EXPECT_EQ(0, s.m_bMsgFromNewLine);
    EXPECT_EQ(L"I", W(s.m_strYourName));
    ExpectDefaultFont(s.m_headFont, 12, 700, "head");
    ExpectDefaultFont(s.m_head2Font, 12, 400, "head 2");
    ExpectDefaultFont(s.m_textFont, 14, 400, "text");
    ExpectDefaultFont(s.m_editFont, 14, 400, "edit");
    EXPECT_EQ(3u, s.m_nMaxLine);
    EXPECT_EQ(1, s.m_bShowSendButton);
    EXPECT_EQ(1, s.m_bSendOnEnter);
    EXPECT_EQ(1, s.m_bTypingNotify);
    EXPECT_EQ(10u, s.m_nSmiliesNum);
    EXPECT_EQ(0, s.m_bCompactPicker);
    EXPECT_EQ(1, s.m_bShowToolbar);
    EXPECT_EQ(1, s.m_bShowToolbarSmilies);
    EXPECT_EQ(0, s.m_bShowToolbarSend);
    EXPECT_EQ(0, s.m_bSendRepliesImmediately);
    EXPECT_EQ(1, s.m_bRepliesInContextMenu);
    ASSERT_EQ(3, s.m_replies.GetCount());
    EXPECT_EQ(L"Hi", W(s.m_replies[0]));
    EXPECT_EQ(L"How are you?", W(s.m_replies[1]));
    EXPECT_EQ(L"Bye", W(s.m_replies[2]));
    EXPECT_EQ(1, s.m_bCaretLeftRight);
    EXPECT_EQ(1, s.m_bCaretUpDown);
    EXPECT_EQ(1, s.m_bVolumeForScroll);
    EXPECT_EQ(3u, s.m_nLeftSoftKey) << "Minimize";
    EXPECT_EQ(2u, s.m_nRightSoftKey) << "Menu";
}

TEST_F(MessageSettingsTest, NoStoreGivesTheDefaultsAndWritesNothing)
{
    // The record must cope with a null store twice: when it loads here and when its destructor
    // would save at the end of the test.
    CMessageWindowSettings s(nullptr);
    EXPECT_EQ(3, s.m_replies.GetCount());
    EXPECT_EQ(3u, s.m_nMaxLine);
}

TEST_F(MessageSettingsTest, EveryValueSurvivesTheFile)
{
    {
        CMessageWindowSettings s(m_store.get());
        s.m_bShowNames = 0;
        s.m_bShowTime = 1;
        s.m_strYourName = CZavString(L"Вася");
        s.m_textFont.lfHeight = 20;
        wcscpy(s.m_textFont.lfFaceName, L"Courier New");
        // 5 and 99 are the highest values that loading allows for these two fields, so they must
        // come back unclamped.
        s.m_nMaxLine = 5;
        s.m_nSmiliesNum = 99;
        s.m_bShowToolbarSend = 1;
        // A new array replaces the three default replies. The 10 is not a number of elements:
        // after the two additions the count is 2.
        s.m_replies = CZavArray<CZavString>(10);
        s.m_replies.Add(CZavString(L"Привет"));
        s.m_replies.Add(CZavString(L"OK, see you"));
        s.m_bCaretUpDown = 0;
    }   // the destructor saves
    // Without this the second record could be served from the same store's memory, and the file
    // would not be tested.
    Reopen();
    CMessageWindowSettings s(m_store.get());
    EXPECT_EQ(0, s.m_bShowNames);
    EXPECT_EQ(1, s.m_bShowTime);
    EXPECT_EQ(L"Вася", W(s.m_strYourName));
    EXPECT_EQ(20, s.m_textFont.lfHeight);
    EXPECT_STREQ(L"Courier New", s.m_textFont.lfFaceName);
    EXPECT_EQ(5u, s.m_nMaxLine);
    EXPECT_EQ(99u, s.m_nSmiliesNum);
    EXPECT_EQ(1, s.m_bShowToolbarSend);
    ASSERT_EQ(2, s.m_replies.GetCount());
    EXPECT_EQ(L"Привет", W(s.m_replies[0]));
    EXPECT_EQ(L"OK, see you", W(s.m_replies[1]));
    EXPECT_EQ(0, s.m_bCaretUpDown);
}

TEST_F(MessageSettingsTest, SoftKeysAndFlagsAreStoredAsBytes)
{
    for (unsigned int key = 0; key <= 5; ++key)
    {
        {
            CMessageWindowSettings s(m_store.get());
            s.m_nLeftSoftKey = key;
            // The two keys add up to 5, so they differ in each round (0 and 5, 1 and 4, and so
            // on), and storing one under the other's name would be noticed.
            s.m_nRightSoftKey = 5 - key;
            s.m_bSendOnEnter = key & 1;
        }
        Reopen();
        unsigned int size = 0;
        ASSERT_TRUE(m_store->GetSize(GUID_Gui, CZavString(L"MWLeftSK"), &size));
        // The fields are unsigned int, but one byte is stored; other readers of the key depend on
        // that size.
        EXPECT_EQ(1u, size);
        CMessageWindowSettings s(m_store.get());
        EXPECT_EQ(key, s.m_nLeftSoftKey);
        EXPECT_EQ(5 - key, s.m_nRightSoftKey);
        EXPECT_EQ(static_cast<int>(key & 1), s.m_bSendOnEnter);
    }
}

TEST_F(MessageSettingsTest, EmptyRepliesStayEmptyAndAMissingKeyBringsTheDefaults)
{
    {
        CMessageWindowSettings s(m_store.get());
        // An array with no elements. A user who has removed the replies must not get the three
        // defaults back at the next start.
        s.m_replies = CZavArray<CZavString>(10);
    }
    EXPECT_TRUE(Has(L"MWReplies")) << "an empty list is written";
    {
        CMessageWindowSettings s(m_store.get());
        EXPECT_EQ(0, s.m_replies.GetCount());
    }
    Reopen();
    {
        CMessageWindowSettings s(m_store.get());
        EXPECT_EQ(0, s.m_replies.GetCount());
    }
    // A store without the key (a fresh file written by another record).
    m_store.reset();
    DeleteFileW(m_path.c_str());
    Open();
    CMessageWindowSettings s(m_store.get());
    EXPECT_EQ(3, s.m_replies.GetCount());
}

TEST_F(MessageSettingsTest, BadStoredValuesFallBackOrAreClamped)
{
    LOGFONTW font = {};
    font.lfHeight = 30;
    wcscpy(font.lfFaceName, L"Arial");
    struct Case
    {
        const char* name;
        unsigned int size;
        // A LOGFONTW has 92 bytes. A blob of any other size tried here is ignored and the default
        // height 14 stays, while the whole one gives 30.
        int expectedHeight;
    } fontCases[] = {{"short blob", 40, 14}, {"long blob", 93, 14}, {"whole blob", 92, 30}};
    struct LimitCase
    {
        // Lines are held to 1 to 5 and smilies to 0 to 99. The large inputs would be negative if
        // compared as signed numbers and would then end at the lower limit instead of the upper
        // one.
        unsigned int maxLine, smilies, expectedMaxLine, expectedSmilies;
    } limits[] = {{0, 0, 1, 0}, {6, 100, 5, 99}, {0xFFFFFFFF, 0x80000000, 5, 99}, {2, 42, 2, 42}};
    for (const Case& c : fontCases)
    {
        std::string bytes(reinterpret_cast<const char*>(&font), sizeof(font));
        bytes.resize(c.size, 'x');
        // The record from the round before saved its own font under this key when it was
        // destroyed, so the blob has to be written again ahead of each load.
        SetBlob(L"MWTextFont", bytes.data(), c.size);
        CMessageWindowSettings s(m_store.get());
        EXPECT_EQ(c.expectedHeight, s.m_textFont.lfHeight) << c.name;
    }
    // A face name without its terminator is cut at the last unit.
    LOGFONTW unterminated = font;
    for (int i = 0; i < LF_FACESIZE; ++i)
        unterminated.lfFaceName[i] = L'A';
    SetBlob(L"MWHeadFont", &unterminated, sizeof(unterminated));
    {
        CMessageWindowSettings s(m_store.get());
        // With all 32 units filled there is no room for a NUL, and wcslen would run past the
        // array. The last unit is given up for it, which leaves 31 letters.
        EXPECT_EQ(static_cast<size_t>(LF_FACESIZE - 1), wcslen(s.m_headFont.lfFaceName));
    }
    for (const LimitCase& c : limits)
    {
        SetDWord(L"MWMaxLine", c.maxLine);
        SetDWord(L"MWSmiliesNum", c.smilies);
        CMessageWindowSettings s(m_store.get());
        EXPECT_EQ(c.expectedMaxLine, s.m_nMaxLine) << c.maxLine;
        EXPECT_EQ(c.expectedSmilies, s.m_nSmiliesNum) << c.smilies;
    }
}

// Records each key the record reads or writes, with the kind of store operation.
class CRecordingStore : public Services::CSettingsStore
{
public:
    explicit CRecordingStore(const std::wstring& path) : CSettingsStore(nullptr, CZavString(path.c_str())) {}

    bool GetSize(const ZAV_GUID& o, const CZavString& k, unsigned int* v) override
    {
        // The size query is noted as a blob, the same as the read itself. Note joins the two into
        // one entry, so a blob gives the same text whether it is absent, read or written.
        Note(k, L"blob");
        return CSettingsStore::GetSize(o, k, v);
    }
    bool GetBlob(const ZAV_GUID& o, const CZavString& k, void* b, unsigned int* v) override
    {
        Note(k, L"blob");
        return CSettingsStore::GetBlob(o, k, b, v);
    }
    bool GetString(const ZAV_GUID& o, const CZavString& k, CZavString& v) override
    {
        Note(k, L"string");
        return CSettingsStore::GetString(o, k, v);
    }
    bool GetDWord(const ZAV_GUID& o, const CZavString& k, unsigned int* v) override
    {
        Note(k, L"dword");
        return CSettingsStore::GetDWord(o, k, v);
    }
    bool GetByte(const ZAV_GUID& o, const CZavString& k, unsigned char* v) override
    {
        Note(k, L"byte");
        return CSettingsStore::GetByte(o, k, v);
    }
    void SetBlob(const ZAV_GUID& o, const CZavString& k, const void* d, const unsigned int* v) override
    {
        Note(k, L"blob");
        CSettingsStore::SetBlob(o, k, d, v);
    }
    void SetString(const ZAV_GUID& o, const CZavString& k, const CZavString* v) override
    {
        Note(k, L"string");
        CSettingsStore::SetString(o, k, v);
    }
    void SetDWord(const ZAV_GUID& o, const CZavString& k, const unsigned int* v) override
    {
        Note(k, L"dword");
        CSettingsStore::SetDWord(o, k, v);
    }
    void SetByte(const ZAV_GUID& o, const CZavString& k, const unsigned char* v) override
    {
        Note(k, L"byte");
        CSettingsStore::SetByte(o, k, v);
    }

    std::wstring m_keys;

private:
    void Note(const CZavString& key, const wchar_t* kind)
    {
        std::wstring entry = W(key) + L":" + kind;
        // Drops a repeat that directly follows the same entry; a key used again later would be
        // listed again.
        if (entry != m_last)
            m_keys += entry + L" ";
        m_last = entry;
    }
    // Kept apart from m_keys, so clearing that between loading and saving does not reset it. This
    // does no harm in the test because loading ends with MWRightSK and saving starts with
    // MWShowNames.
    std::wstring m_last;
};

TEST_F(MessageSettingsTest, KeysGoInTheirOrderWithTheirKinds)
{
    // Both the key names and the kinds are part of the stored format: a key read with another kind
    // or name would lose the user's saved value. Loading and saving must give this same sequence,
    // including the space after the last entry.
    const std::wstring expected =
        L"MWShowNames:byte MWShowTime:byte MWMsgFromNewl:byte MWYourName:string MWHeadFont:blob MWHead2Font:blob "
        L"MWTextFont:blob MWMaxLine:dword MWShowSB:byte MWSendOnEnter:byte MWTypingNotify:byte MWEditFont:blob "
        L"MWSmiliesNum:dword MWDlgCompactMode:byte MWShowTB:byte MWShowTBSmaily:byte MWShowTBSend:byte "
        L"MWSendRepliesImmediately:byte MWRepliesInContextMenu:byte MWReplies:blob MWCaretLeftRight:byte "
        L"MWCaretUpDown:byte MWVolumeForScroll:byte MWLeftSK:byte MWRightSK:byte ";
    // Declared outside the inner scope because the settings object saves into it on destruction,
    // and the keys are read after that.
    CRecordingStore store(m_folder / L"order.zav");
    {
        CMessageWindowSettings s(&store);
        EXPECT_EQ(expected, store.m_keys) << "load";
        store.m_keys.clear();
    }
    EXPECT_EQ(expected, store.m_keys) << "save";
}

TEST(MessageSettingsFonts, HeightsScaleWithoutOverflow)
{
    struct Case
    {
        // The height is scaled by dpi / 96 and rounded to the nearest: 13 * 131 / 96 = 17.74 gives
        // 18. The sign is kept, as in -14 at 192 dpi, which gives -28. Results beyond the int
        // range stop at the limit. 0x40000000 at 96 dpi must come back unchanged, although the
        // product before the division does not fit in 32 bits.
        int height, dpi, expected;
    } cases[] = {{12, 96, 12}, {12, 192, 24}, {-14, 192, -28}, {13, 131, 18}, {0x7FFFFFFF, 192, 0x7FFFFFFF},
                 {-0x7FFFFFFF, 192, -0x7FFFFFFF}, {0x40000000, 96, 0x40000000}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CMessageWindowSettings::ScaleHeight(c.height, c.dpi)) << c.height << " " << c.dpi;
}

TEST_F(MessageSettingsTest, FontsAreMadeAndFreed)
{
    std::vector<HGDIOBJ> made;
    {
        CMessageWindowSettings s(m_store.get());
        s.CreateFonts();
        ASSERT_NE(nullptr, s.m_hHeadFont);
        ASSERT_NE(nullptr, s.m_hEditFont);
        LOGFONTW described = {};
        // Reads the description back from GDI, which shows that the handle was made from the head
        // font's settings and not merely that it exists.
        GetObjectW(s.m_hHeadFont, sizeof(described), &described);
        EXPECT_STREQ(L"Tahoma", described.lfFaceName);
        EXPECT_EQ(700, described.lfWeight);
        // Keeps the old handle's value, since the second CreateFonts call replaces the member.
        // GetObjectType gives 0 for a handle that is no longer valid.
        HGDIOBJ first = s.m_hTextFont;
        s.CreateFonts();
        EXPECT_EQ(0u, GetObjectType(first)) << "made again: the old font goes";
        // The handles are copied to a vector that outlives the settings object, so they can still
        // be examined after its destructor has run.
        made = {s.m_hHeadFont, s.m_hHead2Font, s.m_hTextFont, s.m_hEditFont};
        for (HGDIOBJ f : made)
            EXPECT_EQ(static_cast<DWORD>(OBJ_FONT), GetObjectType(f));
    }
    for (HGDIOBJ f : made)
        EXPECT_EQ(0u, GetObjectType(f)) << "the destructor frees the fonts";
}

} // namespace
