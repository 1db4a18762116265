// Alert records, the alert packs they come from ("_alerts.ini") and the text form
// of vibration codes.
#pragma once
#include "ZavString.h"
#include "ZavArray.h"

// One alert's settings. Index 0 incoming message, 1 message sent, 2 contact online.
struct CAlertRecord
{
    CAlertRecord() : m_nOn(0), m_nSoundOn(0), m_nVibraCode(0) {}
    CAlertRecord(unsigned int on, unsigned int soundOn, const CZavString& soundFile, unsigned int vibraCode)
        : m_nOn(on), m_nSoundOn(soundOn), m_strSoundFile(soundFile), m_nVibraCode(vibraCode) {}

    unsigned int m_nOn;            // 0 or 1: the alert is played at all
    unsigned int m_nSoundOn;       // 0 or 1: its sound is played
    CZavString m_strSoundFile;     // full path of the WAV file
    unsigned int m_nVibraCode;     // bit i: vibrator state in the i-th 250 ms step
};

typedef CZavArray<CAlertRecord> CAlertList;

// Number of alerts of a pack.
const int ZAV_ALERT_COUNT = 3;

// Replaces the list with the three built-in records (no sound).
void SetDefaultAlerts(CAlertList& list);

// Parses the text of an "_alerts.ini" (length bytes, one character per byte).
// folder is the pack's folder with its trailing separator. On success the list
// holds the three records read; on failure it is left empty and false is returned.
bool ParseAlertsText(const char* text, unsigned int length, const wchar_t* folder, CAlertList& list);

// Fills the list from the pack of that name in the "Alerts" folder; the defaults
// when the pack is missing or malformed.
void LoadAlertPack(const CZavString& packName, CAlertList& list);

// Vibration code text form: up to 32 "0"/"1" characters, bit 0 first.
unsigned int VibraCodeFromText(const CZavString& text);
// buffer holds 33 characters; trailing "0"s are cut, 0 gives "0".
void VibraCodeToText(unsigned int code, wchar_t* buffer);
