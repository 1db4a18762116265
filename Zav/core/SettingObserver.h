// MSettingObserver: how the options dialog tells the program's parts that a setting changed.
#pragma once

// The codes, the argument of OnSettingChanged.
enum TSettingChange
{
    ESettingTrayIcon = 0,
    ESettingCLMode = 4,
    ESettingCLOnlyOnline = 5,
    ESettingCLColumns = 6,
    ESettingAlertList = 14,
    ESettingSkin = 15,
    ESettingSkinColors = 16,
    ESettingSmilies = 17,
    ESettingLanguage = 18,
    ESettingAntiSpamStored = 19,
    ESettingAntiSpamQuestion = 20,
    ESettingAntiSpamAnswer = 21,
    ESettingAntiSpamConfirm = 22
};

class MSettingObserver
{
public:
    // Runs on the GUI thread after the user applied a change; the new value is already in
    // the global settings record.
    virtual void OnSettingChanged(int code) = 0;

protected:
    ~MSettingObserver() {}
};
