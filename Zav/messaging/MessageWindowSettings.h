// CMessageWindowSettings: every option of the message window, its chat pages, toolbar and
// logs, read from the settings store when built and written back when destroyed.
#pragma once
#include <windows.h>
#include "ZavString.h"
#include "ZavArray.h"

namespace Services { class CSettingsStore; }

class CMessageWindowSettings
{
public:
    // Reads the record from the registered settings store.
    CMessageWindowSettings();
    // Reads from the given store (null: as when none is registered); the destructor writes
    // to the same store.
    explicit CMessageWindowSettings(Services::CSettingsStore* store);
    // Deletes the fonts that are set, then saves.
    ~CMessageWindowSettings();

    void Load();
    void Save();
    // Empties the replies and appends "Hi", "How are you?", "Bye" in the current language.
    void ResetReplies();

    // The four fonts made from their descriptions, the heights scaled from 96 dpi to the
    // screen; fonts already made are deleted first.
    void CreateFonts();
    void DeleteFonts();
    // A font from a stored description, its height scaled to the screen's vertical dpi.
    static HFONT MakeFont(const LOGFONTW& description);
    // The stored height scaled by dpi: (|h| x dpi + 48) / 96 with h's sign, in 64 bits.
    static int ScaleHeight(int height, int dpi);

    HFONT m_hHeadFont;
    HFONT m_hHead2Font;
    HFONT m_hTextFont;
    HFONT m_hEditFont;
    int m_bShowNames;
    int m_bShowTime;
    int m_bMsgFromNewLine;
    CZavString m_strYourName;
    LOGFONTW m_headFont;
    LOGFONTW m_head2Font;
    LOGFONTW m_textFont;
    unsigned int m_nMaxLine;          // 1..5
    int m_bShowSendButton;
    int m_bSendOnEnter;
    int m_bTypingNotify;
    LOGFONTW m_editFont;
    unsigned int m_nSmiliesNum;       // 0..99
    int m_bCompactPicker;
    int m_bShowToolbar;
    int m_bShowToolbarSmilies;
    int m_bShowToolbarSend;
    int m_bSendRepliesImmediately;
    int m_bRepliesInContextMenu;
    CZavArray<CZavString> m_replies;
    int m_bCaretLeftRight;
    int m_bCaretUpDown;
    int m_bVolumeForScroll;
    unsigned int m_nLeftSoftKey;      // 0 send, 1 smilies, 2 menu, 3 minimize, 4 close tab, 5 close
    unsigned int m_nRightSoftKey;

    static const unsigned int kFontBlobSize = 92;

private:
    CMessageWindowSettings(const CMessageWindowSettings&) = delete;
    CMessageWindowSettings& operator=(const CMessageWindowSettings&) = delete;
    void SetDefaults();
    Services::CSettingsStore* Store() const;

    bool m_bExplicitStore;
    Services::CSettingsStore* m_pStore;
};
