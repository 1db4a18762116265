// CUIResources: the holder of the program's interface objects (skin images and background,
// the language controller, the alert player, the notification bubbles, the smiley pack and
// the anti-spam bot). Owned by the main window; it rebuilds what a setting change affects.
#pragma once
#include <windows.h>
#include "SettingObserver.h"
#include "SmileyPack.h"

class CSkinIcons;
class CSkinBackground;
class CAlerts;
class CNotificationManager;
class CAntiSpamBot;
class CMessageWindow;
namespace MUI { class CZavWMMUI_Controller; }

// Posted to the message window when a smiley pack has loaded.
const UINT WM_ZAV_SMILIES_LOADED = WM_USER + 104;

class CUIResources : public MSmileyPackObserver, public MSettingObserver
{
public:
    // Reads the global settings record, which is loaded by then. mainWindow owns the alert
    // player's windows. Installs the parts as the program's current ones.
    explicit CUIResources(HWND mainWindow);
    // The bubbles' worker is stopped first (it draws skin images and reads texts), then the
    // rest goes; the program's current pointers are cleared before their objects.
    ~CUIResources();

    // On the smiley loader's thread: posts WM_ZAV_SMILIES_LOADED to the message window.
    void OnSmiliesLoaded(CSmileyPack* pack) override;
    // 15 skin, 17 smilies, 18 language, 19-22 anti-spam; GUI thread.
    void OnSettingChanged(int code) override;

    // The message window whose smilies follow the pack; null while there is none.
    void SetMessageWindow(CMessageWindow* window);

    CSkinIcons* Icons() const { return m_pIcons; }
    CSkinBackground* Background() const { return m_pBackground; }
    MUI::CZavWMMUI_Controller* Lang() const { return m_pLang; }
    CAlerts* Alerts() const { return m_pAlerts; }
    CNotificationManager* Notifications() const { return m_pNotifications; }
    CSmileyPack* Smilies() const { return m_pSmilies; }
    CAntiSpamBot* AntiSpam() const { return m_pAntiSpam; }

private:
    CUIResources(const CUIResources&) = delete;
    CUIResources& operator=(const CUIResources&) = delete;
    void CreateSmileyPack();

    CSkinIcons* m_pIcons;
    CSkinBackground* m_pBackground;
    MUI::CZavWMMUI_Controller* m_pLang;
    CAlerts* m_pAlerts;
    CNotificationManager* m_pNotifications;
    CSmileyPack* m_pSmilies;
    CAntiSpamBot* m_pAntiSpam;
    // Read by the smiley loader's thread, set on the GUI thread.
    CMessageWindow* volatile m_pMessageWindow;
    HWND volatile m_hMessageWindow;
};
