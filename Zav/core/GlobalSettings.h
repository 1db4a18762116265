// CGlobalSettings: the program-wide options with their defaults, loaded from and
// saved to the settings store; the "Alerts" and string-list blob codecs; and the
// checks and listings of the installed skins, smiley, alert and language packs.
#pragma once
#include <windows.h>
#include "ZavString.h"
#include "ZavArray.h"
#include "ZavGuid.h"
#include "AlertPack.h"
#include "ColorScheme.h"
#include "ServiceGuids.h"

namespace Services { class CSettingsStore; }

#define ZAV_DEFAULT_ALERT_PACK L"Zav PDA alerts"
#define ZAV_DEFAULT_SKIN L"Zav PDA skin"
#define ZAV_DEFAULT_SMILEY_PACK L"Zav PDA smilies"
#define ZAV_DEFAULT_LANGUAGE L"English"

class CGlobalSettings
{
public:
    struct CAlertsPart
    {
        unsigned int m_nSoundOn;
        unsigned int m_nAdvancedSound;
        unsigned int m_nVolume;          // 1..10
        unsigned int m_nVibraOn;
        unsigned int m_nSoftMode;        // no alerts while Occupied or N/A
        CZavString m_strPackName;
        CAlertList m_alerts;
    };
    struct CInterfacePart
    {
        CZavString m_strSkinName;
        COLORREF m_colors[ZAV_SKIN_COLOR_COUNT];
        unsigned int m_nUseSmilies;
        unsigned int m_nScaleSmilies;
        CZavString m_strSmileyPack;
        CZavString m_strLanguage;
    };
    struct CAntiSpamPart
    {
        int m_bEnabled;
        CZavString m_strQuestion;
        CZavString m_strAnswer;
        CZavString m_strConfirmation;
    };

    CGlobalSettings();

    // Reads every key with its default; all defaults when no store is registered.
    void Load();
    // Writes every key; nothing when no store is registered.
    void Save();
    // The same with an explicit store (null: as when none is registered).
    void Load(Services::CSettingsStore* store);
    void Save(Services::CSettingsStore* store);

    int m_bAutoConnect;
    int m_bTrayIcon;
    int m_bFullScreen;
    int m_bWideMenus;
    unsigned int m_nCLMode;              // 0 simple, 1 with groups
    int m_bOnlyOnline;
    unsigned int m_nCLColumns;           // 1..4
    int m_bDontShowIcons;
    int m_bTurnOffEvents;
    int m_bNotifySignOn;
    int m_bNotifySignOff;
    int m_bDontBlinkTray;
    int m_bShowTrayMessages;
    int m_bDontShowIfOccupied;
    int m_bDontShowIfActive;
    int m_bWakeUp;
    int m_bUseLedBlinking;
    CAlertsPart m_alerts;
    CInterfacePart m_interface;
    int m_bSaveHistory;
    int m_bSaveNotInListHistory;
    int m_bShowHistoryInMW;
    unsigned int m_nHistoryShowCount;    // 0..255
    CAntiSpamPart m_antiSpam;
    int m_bDontSleep;
    signed char m_nBlinkLed;             // -1 automatic, else the LED's number
    signed char m_nVibraLed;             // -1 automatic, else the LED's number
};

// The record the program reads its options from (the main window's), or null.
CGlobalSettings* GetGlobalSettings();
void SetGlobalSettings(CGlobalSettings* settings);

// ---- List codecs over the settings store ----
bool ReadAlertList(Services::CSettingsStore* store, const ZAV_GUID* owner, const CZavString& key, CAlertList& list);
void WriteAlertList(Services::CSettingsStore* store, const ZAV_GUID* owner, const CZavString& key, const CAlertList& list);
bool ReadStringList(Services::CSettingsStore* store, const ZAV_GUID* owner, const CZavString& key,
                    CZavArray<CZavString>& list);
void WriteStringList(Services::CSettingsStore* store, const ZAV_GUID* owner, const CZavString& key,
                     const CZavArray<CZavString>& list);

// ---- Installed packs ----
bool IsAlertPackValid(const CZavString& name);
bool IsSkinValid(const CZavString& name);
bool IsSmileyPackValid(const CZavString& name);
bool IsLangDllName(const CZavString& fileName);
void ListAlertPacks(CZavArray<CZavString>& out);
void ListSkins(CZavArray<CZavString>& out);
void ListSmileyPacks(CZavArray<CZavString>& out);
void ListLanguages(CZavArray<CZavString>& out);
void SetDefaultAlertPack(CZavString& name);
void SetDefaultSkin(CZavString& name);
void SetDefaultSmileyPack(CZavString& name);
void SetDefaultLang(CZavString& name);
