/*
 * Moves the program's options between a CGlobalSettings record and the settings store, and finds
 * the skins, smilies, alerts and languages installed beside the program. Load pulls each key
 * through CReader, which supplies a default when the read fails; Save pushes the same keys back
 * through CWriter, so a key's name and width must agree on both sides. Alerts and string lists
 * travel as serialized property lists through ReadBlob and WriteList. Load also depends on the
 * pack functions: a skin or smiley name whose files are gone is replaced, and alerts or colours
 * that cannot be read from the store come from the chosen pack. The shared record is a plain
 * pointer that callers register themselves.
 */
#include "GlobalSettings.h"
#include "CoreServices.h"
#include "ProgramFolders.h"
#include "Property.h"
#include "SettingsStore.h"
#include <string.h>
#include <new>

namespace
{
// Not owned: nothing here creates or deletes the record, so whoever registers one must keep it
// alive while it is registered.
CGlobalSettings* g_pGlobalSettings = nullptr;

const wchar_t kDefaultQuestion[] =
    L"Hello. This is my Anti-spam control. If you would like to chat with me then please give the right "
    L"answer to the following simple question. What is the name of our planet? English please. Thank you.";
// Answers kDefaultQuestion, so the two have to be changed together.
const wchar_t kDefaultAnswer[] = L"Earth";
const wchar_t kDefaultConfirmation[] = L"Thank you. Now you can send messages directly to my contact list.";

// The cast is unchecked: whatever is registered under GUID_SettingsStore must really be a
// CSettingsStore.
Services::CSettingsStore* RegisteredStore()
{
    return static_cast<Services::CSettingsStore*>(g_ServicesManager.GetService(GUID_SettingsStore));
}

// Typed reads with a default; "bool" keys read any non-zero byte as 1.
class CReader
{
public:
    explicit CReader(Services::CSettingsStore* store) : m_pStore(store) {}

    unsigned int Byte(const wchar_t* key, unsigned char fallback)
    {
        unsigned char value = fallback;
        // The default is assigned again after a failed read, so anything the call may have left in
        // value does not count.
        if (!m_pStore || !m_pStore->GetByte(GUID_Gui, CZavString(key), &value))
            value = fallback;
        return value;
    }
    int Bool(const wchar_t* key, unsigned char fallback) { return Byte(key, fallback) != 0 ? 1 : 0; }
    unsigned int DWord(const wchar_t* key, unsigned int fallback)
    {
        unsigned int value = fallback;
        if (!m_pStore || !m_pStore->GetDWord(GUID_Gui, CZavString(key), &value))
            value = fallback;
        return value;
    }
    // False when the key is missing (out then unchanged).
    bool String(const wchar_t* key, CZavString& out)
    {
        return m_pStore && m_pStore->GetString(GUID_Gui, CZavString(key), out);
    }
    void String(const wchar_t* key, CZavString& out, const wchar_t* fallback)
    {
        if (!String(key, out))
            out = CZavString(fallback);
    }

private:
    Services::CSettingsStore* m_pStore;
};

// Unlike CReader it does not test the store for null, so a caller has to do that before the first
// write, as Save does.
class CWriter
{
public:
    explicit CWriter(Services::CSettingsStore* store) : m_pStore(store) {}
    void Byte(const wchar_t* key, unsigned int value)
    {
        // SetByte takes the address of a single byte, so wider fields are cut to their low 8 bits
        // here: 255 is stored as 255, but 256 would be stored as 0.
        unsigned char low = static_cast<unsigned char>(value & 0xFF);
        m_pStore->SetByte(GUID_Gui, CZavString(key), &low);
    }
    void DWord(const wchar_t* key, unsigned int value) { m_pStore->SetDWord(GUID_Gui, CZavString(key), &value); }
    void String(const wchar_t* key, const CZavString& value) { m_pStore->SetString(GUID_Gui, CZavString(key), &value); }

private:
    Services::CSettingsStore* m_pStore;
};

// A pack counts as installed when its describing file exists inside its folder; the content of
// that file is not looked at. A path that JoinPath cannot build counts as not installed.
bool ValidPack(const wchar_t* folderName, const CZavString& name, const wchar_t* fileName)
{
    CZavString appDir = GetAppDir();
    CZavString pack(name);
    wchar_t path[ZAV_PATH_CHARS];
    // An empty name would test the "Skins" folder itself.
    if (pack.GetLength() == 0)
        return false;
    if (!JoinPath(path, appDir.c_str(), folderName, pack.c_str(), GetPathSeparator(), fileName, nullptr))
        return false;
    return FileExists(path);
}

CZavString FolderPath(const wchar_t* folderName)
{
    // No separator is added, so the application folder must end with one or folderName must begin
    // with one.
    return GetAppDir() + CZavString(folderName);
}

// The sub-folders of one pack folder; only the valid ones when filter is given.
void ListPacks(const wchar_t* folderName, bool (*valid)(const CZavString&), CZavArray<CZavString>& out)
{
    CZavString folder = FolderPath(folderName);
    CZavArray<CZavString> all;
    ListSubfolders(folder.c_str(), all);
    // Cleared before filling, so entries from an earlier call never mix with the new ones. The
    // order of ListSubfolders is kept, which matters to the callers that take the first entry as a
    // default.
    out.RemoveAll();
    for (int i = 0; i < all.GetCount(); ++i)
    {
        if (!valid || valid(all[i]))
            out.Add(all[i]);
    }
}

// On true the caller owns bytes and must delete[] them, even when size is 0. On false bytes is
// null and size has no meaning, since it may already hold the stored size.
bool ReadBlob(Services::CSettingsStore* store, const ZAV_GUID* owner, const CZavString& key,
              unsigned char*& bytes, unsigned int& size)
{
    bytes = nullptr;
    size = 0;
    if (!store || !owner || !store->GetSize(*owner, key, &size))
        return false;
    // At least one byte is allocated, so an empty blob still gives a real buffer and stays
    // distinct from a missing key.
    bytes = new (std::nothrow) unsigned char[size ? size : 1];
    if (!bytes)
        return false;
    // GetBlob takes the buffer's capacity and hands back the length it delivered; that second
    // figure becomes size.
    unsigned int capacity = size;
    if (!store->GetBlob(*owner, key, bytes, &capacity))
    {
        delete[] bytes;
        bytes = nullptr;
        return false;
    }
    size = capacity;
    return true;
}

void WriteList(Services::CSettingsStore* store, const ZAV_GUID* owner, const CZavString& key, const CPropertyList& list)
{
    if (!store || !owner)
        return;
    unsigned int size = list.GetSerializedSize();
    unsigned char* bytes = new (std::nothrow) unsigned char[size ? size : 1];
    if (!bytes)
        return;
    unsigned int written = size ? list.Serialize(bytes, size) : 0;
    // A list that did not serialize to its full size is not stored, which leaves the earlier blob
    // in place. A serialized size of 0 passes the test (0 == 0) and stores an empty blob, which
    // the readers take as an empty list.
    if (written == size)
        store->SetBlob(*owner, key, bytes, &written);
    delete[] bytes;
}

// Code page 65001 is UTF-8. The length is passed explicitly, so the property's bytes need no
// terminating zero, and an empty property gives an empty string without its data being touched.
CZavString Utf8(const CProperty& property)
{
    return property.GetSize() ? CZavString(reinterpret_cast<const char*>(property.GetData()),
                                           static_cast<int>(property.GetSize()), 65001)
                              : CZavString();
}
}

CGlobalSettings* GetGlobalSettings()
{
    return g_pGlobalSettings;
}

void SetGlobalSettings(CGlobalSettings* settings)
{
    g_pGlobalSettings = settings;
}

// These are neutral values and not the program's defaults, which only Load applies: the volume,
// for example, is 0 here and 10 after a Load that finds no stored value. Run Load before the
// record is used.
CGlobalSettings::CGlobalSettings()
    : m_bAutoConnect(0), m_bTrayIcon(0), m_bFullScreen(0), m_bWideMenus(0), m_nCLMode(0), m_bOnlyOnline(0),
      m_nCLColumns(0), m_bDontShowIcons(0), m_bTurnOffEvents(0), m_bNotifySignOn(0), m_bNotifySignOff(0),
      m_bDontBlinkTray(0), m_bShowTrayMessages(0), m_bDontShowIfOccupied(0), m_bDontShowIfActive(0), m_bWakeUp(0),
      m_bUseLedBlinking(0), m_bSaveHistory(0), m_bSaveNotInListHistory(0), m_bShowHistoryInMW(0),
      m_nHistoryShowCount(0), m_bDontSleep(0), m_nBlinkLed(-1), m_nVibraLed(-1)
{
    m_alerts.m_nSoundOn = m_alerts.m_nAdvancedSound = m_alerts.m_nVolume = 0;
    m_alerts.m_nVibraOn = m_alerts.m_nSoftMode = 0;
    GetDefaultSkinColors(m_interface.m_colors);
    m_interface.m_nUseSmilies = m_interface.m_nScaleSmilies = 0;
    m_antiSpam.m_bEnabled = 0;
}

void CGlobalSettings::Load()
{
    Load(RegisteredStore());
}

void CGlobalSettings::Save()
{
    Save(RegisteredStore());
}

void CGlobalSettings::Load(Services::CSettingsStore* store)
{
    CReader r(store);
    m_bAutoConnect = r.Bool(L"GlobAutoConnect", 1);
    m_bTrayIcon = r.Bool(L"GlobTrayIcon", 1);
    m_bFullScreen = r.Bool(L"GlobFullScreen", 0);
    m_bWideMenus = r.Bool(L"GlobWideMenu", 1);
    m_nCLMode = r.Byte(L"CLMode", 1);
    m_bOnlyOnline = r.Bool(L"CLOnlyOnline", 0);
    m_nCLColumns = r.Byte(L"CLColumns", 2);
    m_bDontShowIcons = r.Bool(L"CLDontShowIcon", 0);
    m_bTurnOffEvents = r.Bool(L"Turn off", 0);
    m_bNotifySignOn = r.Bool(L"Sign on", 0);
    m_bNotifySignOff = r.Bool(L"Sign off", 0);
    m_bDontBlinkTray = r.Bool(L"Dont blinking", 0);
    m_bShowTrayMessages = r.Bool(L"Show msg", 1);
    m_bDontShowIfOccupied = r.Bool(L"Dont show if occupied", 0);
    m_bDontShowIfActive = r.Bool(L"Dont show if active", 1);
    m_bWakeUp = r.Bool(L"Wake up", 0);
    m_bUseLedBlinking = r.Bool(L"Use blinking", 1);

    m_alerts.m_nSoundOn = r.Byte(L"AlertSoundOn", 1);
    m_alerts.m_nAdvancedSound = r.Byte(L"AlertAdvancedSound", 0);
    m_alerts.m_nVolume = r.DWord(L"AlertVol", 10);
    m_alerts.m_nVibraOn = r.Byte(L"AlertVibraOn", 1);
    m_alerts.m_nSoftMode = r.Byte(L"AlertSoftMode", 1);
    // The name has to be settled before the alerts are read, because the fallback below loads the
    // pack it names.
    if (!r.String(L"AlertPackName", m_alerts.m_strPackName))
        SetDefaultAlertPack(m_alerts.m_strPackName);
    // A stored list wins over the pack. Code that changes the pack name must therefore refresh
    // m_alerts too, or the next Load brings back the old alerts under the new name.
    if (!ReadAlertList(store, &GUID_Gui, CZavString(L"Alerts"), m_alerts.m_alerts))
    {
        // A failed ReadAlertList leaves the list as it was, so records from an earlier Load are
        // dropped before the pack is loaded.
        m_alerts.m_alerts.RemoveAll();
        LoadAlertPack(m_alerts.m_strPackName, m_alerts.m_alerts);
    }

    // Covers both a missing key and a skin that has since been removed. The replacement goes into
    // the record, so the next Save stores it. LoadSkinColors below needs the final name, so this
    // step comes first.
    if (!r.String(L"SkinName", m_interface.m_strSkinName) || !IsSkinValid(m_interface.m_strSkinName))
        SetDefaultSkin(m_interface.m_strSkinName);
    unsigned int size = sizeof(m_interface.m_colors);
    // Read into a local table first, so a blob that fails halfway cannot leave m_colors partly
    // overwritten. As with the alerts, stored colours win over the skin's own file, so changing
    // the skin name means changing m_colors as well.
    COLORREF colors[ZAV_SKIN_COLOR_COUNT];
    unsigned int stored = 0;
    // Only a blob of exactly 128 bytes is a colour table.
    if (store && store->GetSize(GUID_Gui, CZavString(L"Colors"), &stored) && stored == size &&
        store->GetBlob(GUID_Gui, CZavString(L"Colors"), colors, &size) && size == sizeof(colors))
        memcpy(m_interface.m_colors, colors, sizeof(colors));
    else
        LoadSkinColors(m_interface.m_strSkinName, m_interface.m_colors);
    m_interface.m_nUseSmilies = r.Byte(L"UseSmile", 1);
    m_interface.m_nScaleSmilies = r.Byte(L"ScaleSmile", 0);
    if (!r.String(L"SmilePack", m_interface.m_strSmileyPack) || !IsSmileyPackValid(m_interface.m_strSmileyPack))
        SetDefaultSmileyPack(m_interface.m_strSmileyPack);
    r.String(L"Lang", m_interface.m_strLanguage, ZAV_DEFAULT_LANGUAGE);

    m_bSaveHistory = r.Bool(L"HistSaveHist", 1);
    m_bSaveNotInListHistory = r.Bool(L"HistSaveNotInList", 1);
    m_bShowHistoryInMW = r.Bool(L"HistShowInMW", 1);
    m_nHistoryShowCount = r.Byte(L"HistMsgCountForShow", 4);

    m_antiSpam.m_bEnabled = r.Bool(L"AntispamEnable", 1);
    r.String(L"AntispamQuestion", m_antiSpam.m_strQuestion, kDefaultQuestion);
    r.String(L"AntispamAnswer", m_antiSpam.m_strAnswer, kDefaultAnswer);
    r.String(L"AntispamConfirm", m_antiSpam.m_strConfirmation, kDefaultConfirmation);

    m_bDontSleep = r.Bool(L"GlobDontSleep", 0);
    // The byte 0xFF becomes -1 as a signed char, so a missing key means automatic; a stored 2
    // stays 2.
    m_nBlinkLed = static_cast<signed char>(r.Byte(L"HardBlinkLed", 0xFF));
    m_nVibraLed = static_cast<signed char>(r.Byte(L"HardVibraLed", 0xFF));
}

void CGlobalSettings::Save(Services::CSettingsStore* store)
{
    if (!store)
        return;
    CWriter w(store);
    w.Byte(L"GlobAutoConnect", m_bAutoConnect);
    w.Byte(L"GlobTrayIcon", m_bTrayIcon);
    w.Byte(L"GlobFullScreen", m_bFullScreen);
    w.Byte(L"GlobWideMenu", m_bWideMenus);
    w.Byte(L"CLMode", m_nCLMode);
    w.Byte(L"CLOnlyOnline", m_bOnlyOnline);
    w.Byte(L"CLColumns", m_nCLColumns);
    w.Byte(L"CLDontShowIcon", m_bDontShowIcons);
    w.Byte(L"Turn off", m_bTurnOffEvents);
    w.Byte(L"Sign on", m_bNotifySignOn);
    w.Byte(L"Sign off", m_bNotifySignOff);
    w.Byte(L"Dont blinking", m_bDontBlinkTray);
    w.Byte(L"Show msg", m_bShowTrayMessages);
    w.Byte(L"Dont show if occupied", m_bDontShowIfOccupied);
    w.Byte(L"Dont show if active", m_bDontShowIfActive);
    w.Byte(L"Wake up", m_bWakeUp);
    w.Byte(L"Use blinking", m_bUseLedBlinking);

    w.Byte(L"AlertSoundOn", m_alerts.m_nSoundOn);
    w.Byte(L"AlertAdvancedSound", m_alerts.m_nAdvancedSound);
    w.DWord(L"AlertVol", m_alerts.m_nVolume);
    w.Byte(L"AlertVibraOn", m_alerts.m_nVibraOn);
    w.Byte(L"AlertSoftMode", m_alerts.m_nSoftMode);
    w.String(L"AlertPackName", m_alerts.m_strPackName);
    WriteAlertList(store, &GUID_Gui, CZavString(L"Alerts"), m_alerts.m_alerts);

    w.Byte(L"HistSaveHist", m_bSaveHistory);
    w.Byte(L"HistSaveNotInList", m_bSaveNotInListHistory);
    w.Byte(L"HistShowInMW", m_bShowHistoryInMW);
    w.Byte(L"HistMsgCountForShow", m_nHistoryShowCount);

    w.String(L"SkinName", m_interface.m_strSkinName);
    unsigned int size = sizeof(m_interface.m_colors);
    // The table is stored as raw memory, and Load accepts it only at exactly this size. With
    // 4-byte COLORREFs, 128 bytes are 32 colours; a 33rd would make it 132, and blobs saved
    // earlier would be passed over in favour of the skin's colours.
    store->SetBlob(GUID_Gui, CZavString(L"Colors"), m_interface.m_colors, &size);
    w.Byte(L"UseSmile", m_interface.m_nUseSmilies);
    w.Byte(L"ScaleSmile", m_interface.m_nScaleSmilies);
    w.String(L"SmilePack", m_interface.m_strSmileyPack);
    w.String(L"Lang", m_interface.m_strLanguage);

    w.Byte(L"AntispamEnable", m_antiSpam.m_bEnabled);
    w.String(L"AntispamQuestion", m_antiSpam.m_strQuestion);
    w.String(L"AntispamAnswer", m_antiSpam.m_strAnswer);
    w.String(L"AntispamConfirm", m_antiSpam.m_strConfirmation);

    w.Byte(L"GlobDontSleep", m_bDontSleep);
    // The counterpart of the cast in Load: -1 is written as 255 and comes back as -1.
    w.Byte(L"HardBlinkLed", static_cast<unsigned char>(m_nBlinkLed));
    w.Byte(L"HardVibraLed", static_cast<unsigned char>(m_nVibraLed));
}

// The blob is a list within a list: each outer property holds one alert, and its bytes are again a
// property list with the alert's fields. It is all or nothing: one bad alert makes the whole read
// fail, and the caller's list is then untouched.
bool ReadAlertList(Services::CSettingsStore* store, const ZAV_GUID* owner, const CZavString& key, CAlertList& list)
{
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    if (!ReadBlob(store, owner, key, bytes, size))
        return false;
    CPropertyList alerts;
    // Parse must consume the whole blob, so leftover bytes at the end count as damage. An empty
    // blob is a valid list of no alerts, and Load then does not fall back to the pack.
    bool parsed = size == 0 || alerts.Parse(bytes, size) == size;
    // Freed before the alerts are walked, which relies on the parsed properties holding their own
    // bytes.
    delete[] bytes;
    if (!parsed)
        return false;
    CAlertList records;
    for (int i = 0; i < alerts.GetCount(); ++i)
    {
        CPropertyList fields;
        const CProperty& alert = alerts[i];
        if (alert.GetSize() == 0 || fields.Parse(alert.GetData(), alert.GetSize()) != alert.GetSize())
            return false;
        // Fields are found by name, so their order does not matter and additional ones are
        // ignored; a missing one rejects the list.
        const CProperty* on = fields.Find(CZavString(L"On"));
        const CProperty* soundOn = fields.Find(CZavString(L"SoundOn"));
        const CProperty* sound = fields.Find(CZavString(L"Sound"));
        const CProperty* vibra = fields.Find(CZavString(L"Vibra"));
        if (!on || !soundOn || !sound || !vibra)
            return false;
        records.Add(CAlertRecord(on->GetByte(), soundOn->GetByte(), Utf8(*sound), vibra->GetDWord()));
    }
    // Assigned only after every alert has passed, which is what keeps list unchanged on failure.
    list = records;
    return true;
}

// Builds the nested form that ReadAlertList expects; the field names must match there. If memory
// runs out for any alert, nothing is written and the stored list stays as it was.
void WriteAlertList(Services::CSettingsStore* store, const ZAV_GUID* owner, const CZavString& key, const CAlertList& list)
{
    CPropertyList alerts;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        const CAlertRecord& record = list[i];
        CPropertyList fields;
        CProperty on(CZavString(L"On"));
        on.SetByte(static_cast<unsigned char>(record.m_nOn));
        CProperty soundOn(CZavString(L"SoundOn"));
        soundOn.SetByte(static_cast<unsigned char>(record.m_nSoundOn));
        CProperty sound(CZavString(L"Sound"));
        sound.SetString(record.m_strSoundFile);
        CProperty vibra(CZavString(L"Vibra"));
        vibra.SetDWord(record.m_nVibraCode);
        fields.Add(on);
        fields.Add(soundOn);
        fields.Add(sound);
        fields.Add(vibra);
        unsigned int size = fields.GetSerializedSize();
        unsigned char* bytes = new (std::nothrow) unsigned char[size];
        if (!bytes)
            return;
        fields.Serialize(bytes, size);
        // The outer properties have no name because the reader goes through them by index.
        alerts.Add(CProperty(CZavString(), bytes, size));
        delete[] bytes;
    }
    WriteList(store, owner, key, alerts);
}

bool ReadStringList(Services::CSettingsStore* store, const ZAV_GUID* owner, const CZavString& key,
                    CZavArray<CZavString>& list)
{
    // Cleared up front, so a failed read returns an empty list, whereas ReadAlertList keeps the
    // old content. The return value tells a missing blob from an empty list.
    list.RemoveAll();
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    if (!ReadBlob(store, owner, key, bytes, size))
        return false;
    CPropertyList strings;
    if (size)
        strings.Parse(bytes, size);
    delete[] bytes;
    for (int i = 0; i < strings.GetCount(); ++i)
        list.Add(Utf8(strings[i]));
    return true;
}

void WriteStringList(Services::CSettingsStore* store, const ZAV_GUID* owner, const CZavString& key,
                     const CZavArray<CZavString>& list)
{
    CPropertyList strings;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        // The braces matter: with parentheses this line would declare a function named text
        // instead of a property.
        CProperty text{CZavString()};
        text.SetString(list[i]);
        strings.Add(text);
    }
    WriteList(store, owner, key, strings);
}

bool IsAlertPackValid(const CZavString& name)
{
    return ValidPack(GetAlertsFolderName(), name, GetAlertsFileName());
}

bool IsSkinValid(const CZavString& name)
{
    return ValidPack(GetSkinsFolderName(), name, GetColorsFileName());
}

bool IsSmileyPackValid(const CZavString& name)
{
    return ValidPack(GetSmiliesFolderName(), name, GetSmiliesDefineFileName());
}

bool IsLangDllName(const CZavString& fileName)
{
    CZavString prefix(GetLangPrefix());
    return fileName.GetLength() >= prefix.GetLength() && fileName.Substring(0, prefix.GetLength()) == prefix;
}

void ListAlertPacks(CZavArray<CZavString>& out)
{
    ListPacks(GetAlertsFolderName(), IsAlertPackValid, out);
}

void ListSkins(CZavArray<CZavString>& out)
{
    // With no filter, folders that IsSkinValid would refuse are listed as well.
    ListPacks(GetSkinsFolderName(), nullptr, out);
}

void ListSmileyPacks(CZavArray<CZavString>& out)
{
    ListPacks(GetSmiliesFolderName(), IsSmileyPackValid, out);
}

void ListLanguages(CZavArray<CZavString>& out)
{
    out.RemoveAll();
    // The default language comes first and needs no DLL, so the list is never empty.
    out.Add(CZavString(ZAV_DEFAULT_LANGUAGE));
    CZavString folder = FolderPath(GetLangsFolderName());
    CZavArray<CZavString> files;
    ListFiles(folder.c_str(), files, L"*.dll");
    int prefix = CZavString(GetLangPrefix()).GetLength();
    for (int i = 0; i < files.GetCount(); ++i)
    {
        // "Zav_.dll" would leave an empty name.
        if (IsLangDllName(files[i]) && files[i].GetLength() > prefix + 4)
            out.Add(files[i].Substring(prefix, files[i].GetLength() - prefix - 4));
    }
}

// Prefers the standard pack, then the first one installed. If there is none, the standard name is
// set anyway, so name always ends up with a value, though not necessarily that of an installed
// pack.
void SetDefaultAlertPack(CZavString& name)
{
    CZavArray<CZavString> packs;
    if (IsAlertPackValid(CZavString(ZAV_DEFAULT_ALERT_PACK)))
        name = CZavString(ZAV_DEFAULT_ALERT_PACK);
    else if (ListAlertPacks(packs), packs.GetCount() > 0)
        name = packs[0];
    else
        name = CZavString(ZAV_DEFAULT_ALERT_PACK);
}

// Chooses as SetDefaultAlertPack does, but from the unfiltered list of ListSkins, so the first
// folder is taken whether or not it has a colours file.
void SetDefaultSkin(CZavString& name)
{
    CZavArray<CZavString> skins;
    if (IsSkinValid(CZavString(ZAV_DEFAULT_SKIN)))
        name = CZavString(ZAV_DEFAULT_SKIN);
    else if (ListSkins(skins), skins.GetCount() > 0)
        name = skins[0];
    else
        name = CZavString(ZAV_DEFAULT_SKIN);
}

void SetDefaultSmileyPack(CZavString& name)
{
    CZavArray<CZavString> packs;
    if (IsSmileyPackValid(CZavString(ZAV_DEFAULT_SMILEY_PACK)))
        name = CZavString(ZAV_DEFAULT_SMILEY_PACK);
    else if (ListSmileyPacks(packs), packs.GetCount() > 0)
        name = packs[0];
    else
        name = CZavString(ZAV_DEFAULT_SMILEY_PACK);
}

// Needs no check on disk, because ListLanguages offers this language whatever is installed.
void SetDefaultLang(CZavString& name)
{
    name = CZavString(ZAV_DEFAULT_LANGUAGE);
}
