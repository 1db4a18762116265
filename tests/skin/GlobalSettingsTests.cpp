#include <gtest/gtest.h>
#include <memory>
#include "GlobalSettings.h"
#include "SettingsStore.h"
#include "Property.h"
#include "ProgramFolders.h"
#include "SkinTestUtil.h"

using namespace SkinTest;

namespace
{
// A settings store on a real file of its own, re-opened to read what was saved.
class GlobalSettingsTest : public ::testing::Test
{
protected:
    GlobalSettingsTest() : m_folder(L"SettingsTest"), m_path(m_folder / L"settings.zav") { Open(); }

    void Open() { m_store.reset(new Services::CSettingsStore(nullptr, CZavString(m_path.c_str()))); }
    // Destroying the store writes the file; the new store reads it back.
    void Reopen()
    {
        m_store.reset();
        Open();
    }
    void SetByte(const wchar_t* key, unsigned char value) { m_store->SetByte(GUID_Gui, CZavString(key), &value); }
    void SetBlob(const wchar_t* key, const void* data, unsigned int size)
    {
        m_store->SetBlob(GUID_Gui, CZavString(key), data, &size);
    }
    std::string Blob(const wchar_t* key)
    {
        unsigned int size = 0;
        if (!m_store->GetSize(GUID_Gui, CZavString(key), &size))
            return "<missing>";
        std::string bytes(size, '\0');
        m_store->GetBlob(GUID_Gui, CZavString(key), &bytes[0], &size);
        return bytes;
    }

    CTempFolder m_folder;
    std::wstring m_path;
    std::unique_ptr<Services::CSettingsStore> m_store;
};

std::wstring AlertsFolder()
{
    return AppDir() + L"Alerts\\Zav PDA alerts\\";
}
}

TEST_F(GlobalSettingsTest, EmptyStoreGivesTheDefaults)
{
    CGlobalSettings s;
    s.Load(m_store.get());
    EXPECT_EQ(1, s.m_bAutoConnect);
    EXPECT_EQ(1, s.m_bTrayIcon);
    EXPECT_EQ(0, s.m_bFullScreen);
    EXPECT_EQ(1, s.m_bWideMenus);
    EXPECT_EQ(1u, s.m_nCLMode);
    EXPECT_EQ(0, s.m_bOnlyOnline);
    EXPECT_EQ(2u, s.m_nCLColumns);
    EXPECT_EQ(1, s.m_bShowTrayMessages);
    EXPECT_EQ(1, s.m_bDontShowIfActive);
    EXPECT_EQ(1, s.m_bUseLedBlinking);
    EXPECT_EQ(1u, s.m_alerts.m_nSoundOn);
    EXPECT_EQ(0u, s.m_alerts.m_nAdvancedSound);
    EXPECT_EQ(10u, s.m_alerts.m_nVolume);
    EXPECT_EQ(1u, s.m_alerts.m_nVibraOn);
    EXPECT_EQ(1u, s.m_alerts.m_nSoftMode);
    EXPECT_STREQ(L"Zav PDA alerts", s.m_alerts.m_strPackName.c_str());
    // The alert list comes from the default pack's "_alerts.ini".
    ASSERT_EQ(3, s.m_alerts.m_alerts.GetCount());
    EXPECT_EQ(AlertsFolder() + L"message_in.wav", std::wstring(s.m_alerts.m_alerts[0].m_strSoundFile.c_str()));
    EXPECT_EQ(15u, s.m_alerts.m_alerts[0].m_nVibraCode);
    EXPECT_EQ(1u, s.m_alerts.m_alerts[0].m_nSoundOn);
    EXPECT_STREQ(L"Zav PDA skin", s.m_interface.m_strSkinName.c_str());
    COLORREF defaults[ZAV_SKIN_COLOR_COUNT];
    GetDefaultSkinColors(defaults);
    EXPECT_EQ(0, memcmp(defaults, s.m_interface.m_colors, sizeof(defaults)));
    EXPECT_EQ(1u, s.m_interface.m_nUseSmilies);
    EXPECT_EQ(0u, s.m_interface.m_nScaleSmilies);
    EXPECT_STREQ(L"Zav PDA smilies", s.m_interface.m_strSmileyPack.c_str());
    EXPECT_STREQ(L"English", s.m_interface.m_strLanguage.c_str());
    EXPECT_EQ(1, s.m_bSaveHistory);
    EXPECT_EQ(1, s.m_bSaveNotInListHistory);
    EXPECT_EQ(1, s.m_bShowHistoryInMW);
    EXPECT_EQ(4u, s.m_nHistoryShowCount);
    EXPECT_EQ(1, s.m_antiSpam.m_bEnabled);
    EXPECT_STREQ(L"Earth", s.m_antiSpam.m_strAnswer.c_str());
    EXPECT_STREQ(L"Thank you. Now you can send messages directly to my contact list.",
                 s.m_antiSpam.m_strConfirmation.c_str());
    EXPECT_EQ(0, wcsncmp(L"Hello. This is my Anti-spam control.", s.m_antiSpam.m_strQuestion.c_str(), 36));
    EXPECT_EQ(0, s.m_bDontSleep);
    EXPECT_EQ(-1, s.m_nBlinkLed);
    EXPECT_EQ(-1, s.m_nVibraLed);

    CGlobalSettings none;
    none.Load(nullptr);
    EXPECT_EQ(10u, none.m_alerts.m_nVolume);
    EXPECT_EQ(-1, none.m_nVibraLed);
}

TEST_F(GlobalSettingsTest, SaveAndLoadRoundTripThroughTheSettingsFile)
{
    CGlobalSettings s;
    s.Load(m_store.get());
    s.m_bAutoConnect = 0;
    s.m_bFullScreen = 1;
    s.m_nCLMode = 0;
    s.m_nCLColumns = 3;
    s.m_bNotifySignOff = 1;
    s.m_alerts.m_nAdvancedSound = 1;
    s.m_alerts.m_nVolume = 7;
    s.m_alerts.m_alerts[1] = CAlertRecord(0, 1, CZavString(L"C:\\звук.wav"), 0x80000001u);
    s.m_interface.m_strSkinName = CZavString(L"Zav test skin");
    s.m_interface.m_colors[5] = RGB(1, 2, 3);
    s.m_interface.m_nScaleSmilies = 1;
    s.m_interface.m_strLanguage = CZavString(L"Russian");
    s.m_nHistoryShowCount = 255;
    s.m_antiSpam.m_strAnswer = CZavString(L"Земля");
    s.m_bDontSleep = 1;
    s.m_nBlinkLed = 2;
    s.m_nVibraLed = -1;
    s.Save(m_store.get());
    Reopen();

    CGlobalSettings t;
    t.Load(m_store.get());
    EXPECT_EQ(0, t.m_bAutoConnect);
    EXPECT_EQ(1, t.m_bFullScreen);
    EXPECT_EQ(0u, t.m_nCLMode);
    EXPECT_EQ(3u, t.m_nCLColumns);
    EXPECT_EQ(1, t.m_bNotifySignOff);
    EXPECT_EQ(1u, t.m_alerts.m_nAdvancedSound);
    EXPECT_EQ(7u, t.m_alerts.m_nVolume);
    ASSERT_EQ(3, t.m_alerts.m_alerts.GetCount());
    EXPECT_EQ(0u, t.m_alerts.m_alerts[1].m_nOn);
    EXPECT_EQ(1u, t.m_alerts.m_alerts[1].m_nSoundOn);
    EXPECT_STREQ(L"C:\\звук.wav", t.m_alerts.m_alerts[1].m_strSoundFile.c_str());
    EXPECT_EQ(0x80000001u, t.m_alerts.m_alerts[1].m_nVibraCode);
    EXPECT_STREQ(L"Zav test skin", t.m_interface.m_strSkinName.c_str());
    EXPECT_EQ(RGB(1, 2, 3), t.m_interface.m_colors[5]);
    EXPECT_EQ(0, memcmp(s.m_interface.m_colors, t.m_interface.m_colors, sizeof(s.m_interface.m_colors)));
    EXPECT_EQ(1u, t.m_interface.m_nScaleSmilies);
    EXPECT_STREQ(L"Russian", t.m_interface.m_strLanguage.c_str());
    EXPECT_EQ(255u, t.m_nHistoryShowCount);
    EXPECT_STREQ(L"Земля", t.m_antiSpam.m_strAnswer.c_str());
    EXPECT_EQ(1, t.m_bDontSleep);
    EXPECT_EQ(2, t.m_nBlinkLed);
    EXPECT_EQ(-1, t.m_nVibraLed);
    EXPECT_EQ("\xFF", Blob(L"HardVibraLed"));
    EXPECT_EQ(128u, Blob(L"Colors").size());
}

namespace
{
// A real store that notes every key asked for or written, in call order (a size query
// followed by the read of the same key counts once).
class CRecordingStore : public Services::CSettingsStore
{
public:
    explicit CRecordingStore(const std::wstring& path) : CSettingsStore(nullptr, CZavString(path.c_str())) {}

    bool GetSize(const ZAV_GUID& o, const CZavString& k, unsigned int* v) override
    {
        Note(k);
        return CSettingsStore::GetSize(o, k, v);
    }
    bool GetBlob(const ZAV_GUID& o, const CZavString& k, void* b, unsigned int* v) override
    {
        Note(k);
        return CSettingsStore::GetBlob(o, k, b, v);
    }
    bool GetString(const ZAV_GUID& o, const CZavString& k, CZavString& v) override
    {
        Note(k);
        return CSettingsStore::GetString(o, k, v);
    }
    bool GetDWord(const ZAV_GUID& o, const CZavString& k, unsigned int* v) override
    {
        Note(k);
        return CSettingsStore::GetDWord(o, k, v);
    }
    bool GetByte(const ZAV_GUID& o, const CZavString& k, unsigned char* v) override
    {
        Note(k);
        return CSettingsStore::GetByte(o, k, v);
    }
    void SetBlob(const ZAV_GUID& o, const CZavString& k, const void* d, const unsigned int* v) override
    {
        Note(k);
        CSettingsStore::SetBlob(o, k, d, v);
    }
    void SetString(const ZAV_GUID& o, const CZavString& k, const CZavString* v) override
    {
        Note(k);
        CSettingsStore::SetString(o, k, v);
    }
    void SetDWord(const ZAV_GUID& o, const CZavString& k, const unsigned int* v) override
    {
        Note(k);
        CSettingsStore::SetDWord(o, k, v);
    }
    void SetByte(const ZAV_GUID& o, const CZavString& k, const unsigned char* v) override
    {
        Note(k);
        CSettingsStore::SetByte(o, k, v);
    }

    std::wstring m_keys;

private:
    void Note(const CZavString& key)
    {
        CZavString copy(key);
        std::wstring name(copy.c_str());
        if (name != m_last)
            m_keys += name + L"|";
        m_last = name;
    }
    std::wstring m_last;
};
}

// Later defaults depend on earlier fields (the list on the pack name, the colours on
// the skin), so both orders are fixed.
TEST(GlobalSettingsOrder, KeysAreReadAndWrittenInTheirFixedOrder)
{
    CTempFolder folder(L"SettingsOrder");
    CRecordingStore store(folder / L"settings.zav");
    const std::wstring general =
        L"GlobAutoConnect|GlobTrayIcon|GlobFullScreen|GlobWideMenu|CLMode|CLOnlyOnline|CLColumns|CLDontShowIcon|"
        L"Turn off|Sign on|Sign off|Dont blinking|Show msg|Dont show if occupied|Dont show if active|Wake up|"
        L"Use blinking|AlertSoundOn|AlertAdvancedSound|AlertVol|AlertVibraOn|AlertSoftMode|AlertPackName|Alerts|";
    const std::wstring history = L"HistSaveHist|HistSaveNotInList|HistShowInMW|HistMsgCountForShow|";
    const std::wstring look = L"SkinName|Colors|UseSmile|ScaleSmile|SmilePack|Lang|";
    const std::wstring rest = L"AntispamEnable|AntispamQuestion|AntispamAnswer|AntispamConfirm|GlobDontSleep|"
                              L"HardBlinkLed|HardVibraLed|";
    CGlobalSettings s;
    s.Load(&store);
    EXPECT_EQ(general + look + history + rest, store.m_keys);
    store.m_keys.clear();
    s.Save(&store);
    EXPECT_EQ(general + history + look + rest, store.m_keys);
}

TEST_F(GlobalSettingsTest, StoredValuesAreReadByTheirKind)
{
    SetByte(L"CLColumns", 3);
    SetByte(L"GlobTrayIcon", 7);
    SetByte(L"HardBlinkLed", 0xFF);
    SetByte(L"HardVibraLed", 1);
    CGlobalSettings s;
    s.Load(m_store.get());
    EXPECT_EQ(3u, s.m_nCLColumns);
    EXPECT_EQ(1, s.m_bTrayIcon);
    EXPECT_EQ(-1, s.m_nBlinkLed);
    EXPECT_EQ(1, s.m_nVibraLed);
    s.Save(m_store.get());
    EXPECT_EQ("\xFF", Blob(L"HardBlinkLed"));
    EXPECT_EQ(std::string(1, '\x01'), Blob(L"GlobTrayIcon"));
}

TEST_F(GlobalSettingsTest, ColorsOfAnotherSizeAndUnknownSkinsFallBack)
{
    // The test skin's own colour file differs from the defaults.
    CZavString testSkin(L"Zav test skin");
    m_store->SetString(GUID_Gui, CZavString(L"SkinName"), &testSkin);
    unsigned char short127[127] = {};
    SetBlob(L"Colors", short127, sizeof(short127));
    CGlobalSettings s;
    s.Load(m_store.get());
    COLORREF skin[ZAV_SKIN_COLOR_COUNT];
    LoadSkinColors(CZavString(L"Zav test skin"), skin);
    EXPECT_EQ(0x102030u, skin[0]);
    EXPECT_EQ(0, memcmp(skin, s.m_interface.m_colors, sizeof(skin)));

    CZavString gone(L"No such skin");
    m_store->SetString(GUID_Gui, CZavString(L"SkinName"), &gone);
    m_store->SetString(GUID_Gui, CZavString(L"SmilePack"), &gone);
    CGlobalSettings t;
    t.Load(m_store.get());
    EXPECT_STREQ(L"Zav PDA skin", t.m_interface.m_strSkinName.c_str());
    EXPECT_STREQ(L"Zav PDA smilies", t.m_interface.m_strSmileyPack.c_str());
}

TEST_F(GlobalSettingsTest, AlertListMissingARecordComesFromThePack)
{
    // One alert whose level-2 list lacks "Vibra".
    CPropertyList fields;
    CProperty on(CZavString(L"On"));
    on.SetByte(1);
    CProperty soundOn(CZavString(L"SoundOn"));
    soundOn.SetByte(0);
    CProperty sound(CZavString(L"Sound"));
    sound.SetString(CZavString(L"x.wav"));
    fields.Add(on);
    fields.Add(soundOn);
    fields.Add(sound);
    unsigned char inner[256];
    unsigned int innerSize = fields.Serialize(inner, sizeof(inner));
    CPropertyList alerts;
    alerts.Add(CProperty(CZavString(), inner, innerSize));
    unsigned char outer[300];
    unsigned int outerSize = alerts.Serialize(outer, sizeof(outer));
    SetBlob(L"Alerts", outer, outerSize);

    CAlertList list;
    EXPECT_FALSE(ReadAlertList(m_store.get(), &GUID_Gui, CZavString(L"Alerts"), list));
    CGlobalSettings s;
    s.Load(m_store.get());
    ASSERT_EQ(3, s.m_alerts.m_alerts.GetCount());
    EXPECT_EQ(AlertsFolder() + L"message_in.wav", std::wstring(s.m_alerts.m_alerts[0].m_strSoundFile.c_str()));

    // An empty list is a valid list.
    CAlertList empty;
    WriteAlertList(m_store.get(), &GUID_Gui, CZavString(L"Alerts"), empty);
    EXPECT_EQ("", Blob(L"Alerts"));
    list.Add(CAlertRecord());
    EXPECT_TRUE(ReadAlertList(m_store.get(), &GUID_Gui, CZavString(L"Alerts"), list));
    EXPECT_EQ(0, list.GetCount());
}

TEST_F(GlobalSettingsTest, StringListsHaveTheirFixedForm)
{
    CZavArray<CZavString> list;
    list.Add(CZavString(L"stale"));
    EXPECT_FALSE(ReadStringList(m_store.get(), &GUID_Gui, CZavString(L"Replies"), list));
    EXPECT_EQ(0, list.GetCount());

    WriteStringList(m_store.get(), &GUID_Gui, CZavString(L"Replies"), list);
    EXPECT_EQ("", Blob(L"Replies"));
    list.Add(CZavString(L"stale"));
    EXPECT_TRUE(ReadStringList(m_store.get(), &GUID_Gui, CZavString(L"Replies"), list));
    EXPECT_EQ(0, list.GetCount());

    list.Add(CZavString(L"ab"));
    list.Add(CZavString(L""));
    WriteStringList(m_store.get(), &GUID_Gui, CZavString(L"Replies"), list);
    EXPECT_EQ(std::string("\x00\x02\x00\x00\x00\x61\x62\x00\x00\x00\x00\x00", 12), Blob(L"Replies"));
    CZavArray<CZavString> back;
    EXPECT_TRUE(ReadStringList(m_store.get(), &GUID_Gui, CZavString(L"Replies"), back));
    ASSERT_EQ(2, back.GetCount());
    EXPECT_STREQ(L"ab", back[0].c_str());
    EXPECT_EQ(0, back[1].GetLength());

    // A blob that does not parse gives an empty list and true.
    SetBlob(L"Replies", "\x05xy", 3);
    EXPECT_TRUE(ReadStringList(m_store.get(), &GUID_Gui, CZavString(L"Replies"), back));
    EXPECT_EQ(0, back.GetCount());
}

namespace
{
std::wstring Names(CZavArray<CZavString>& names)
{
    std::wstring out;
    for (int i = 0; i < names.GetCount(); ++i)
        out += std::wstring(names[i].c_str()) + L"|";
    return out;
}
}

TEST(PackListings, LanguagesSkinsAndPacks)
{
    CTempFolder langs(L"Langs");
    for (const wchar_t* name : { L"Zav_Russian.dll", L"Zav_Polish.dll", L"Readme.dll", L"zav_lower.dll",
                                 L"Zav_Notes.txt" })
        WriteText(langs / name, "x");
    CZavArray<CZavString> names;
    ListLanguages(names);
    EXPECT_EQ(L"English|Polish|Russian|", Names(names));

    EXPECT_TRUE(IsLangDllName(CZavString(L"Zav_Russian.dll")));
    EXPECT_FALSE(IsLangDllName(CZavString(L"zav_Russian.dll")));
    EXPECT_FALSE(IsLangDllName(CZavString(L"Za")));

    // A skin folder without its colour file is listed but not valid.
    CTempFolder broken(L"Skins\\Broken skin");
    ListSkins(names);
    EXPECT_EQ(L"Broken skin|Zav PDA skin|Zav test skin|", Names(names));
    EXPECT_TRUE(IsSkinValid(CZavString(L"Zav test skin")));
    EXPECT_FALSE(IsSkinValid(CZavString(L"Broken skin")));
    EXPECT_FALSE(IsSkinValid(CZavString(L"")));
    EXPECT_FALSE(IsSkinValid(CZavString(L".")));

    CTempFolder emptyPack(L"Alerts\\Another");
    ListAlertPacks(names);
    EXPECT_EQ(L"Zav PDA alerts|", Names(names));
    WriteText(emptyPack / L"_alerts.ini", "[ZavAlerts]\r\n");
    ListAlertPacks(names);
    EXPECT_EQ(L"Another|Zav PDA alerts|", Names(names));

    ListSmileyPacks(names);
    EXPECT_EQ(0, names.GetCount());
    CZavString name;
    SetDefaultSmileyPack(name);
    EXPECT_STREQ(L"Zav PDA smilies", name.c_str());
    SetDefaultSkin(name);
    EXPECT_STREQ(L"Zav PDA skin", name.c_str());
    SetDefaultAlertPack(name);
    EXPECT_STREQ(L"Zav PDA alerts", name.c_str());
    SetDefaultLang(name);
    EXPECT_STREQ(L"English", name.c_str());
}

TEST(PackListings, NamesTooLongForAPathAreNotValid)
{
    std::wstring longName(300, L'n');
    EXPECT_FALSE(IsSkinValid(CZavString(longName.c_str())));
    EXPECT_FALSE(IsAlertPackValid(CZavString(longName.c_str())));
    CAlertList list;
    LoadAlertPack(CZavString(longName.c_str()), list);
    ASSERT_EQ(3, list.GetCount());
    EXPECT_EQ(15u, list[0].m_nVibraCode);
    COLORREF colors[ZAV_SKIN_COLOR_COUNT];
    LoadSkinColors(CZavString(longName.c_str()), colors);
    EXPECT_EQ(0x008000u, colors[0]);
}
