// MSettingObserver: how the options dialog tells the program's parts of a setting change.
#pragma once

class MSettingObserver
{
public:
    // Codes: 0 tray icon, 4 list mode, 5 only online, 6 list columns, 14 alerts, 15 skin,
    // 16 skin colours, 17 smilies, 18 language, 19-22 anti-spam.
    virtual void OnSettingChanged(int code) = 0;
};
