// The message window: one tab per contact with its chat page, the toolbar below the tabs,
// soft keys and the window menu. The main window drives it and listens as its observer.
#pragma once
#include <windows.h>
#include "ZavString.h"
#include "ZavArray.h"
#include "TabbedDlg.h"
#include "LogEntryInfo.h"
#include "PopupMenuModel.h"
#include "MessageWindowSettings.h"
#include "MessageWindowSettingsDlg.h"
#include "SettingObserver.h"
#include "ChatPage.h"
#include "MessageToolbar.h"

class CMessageWindow;
class CSmiliesBar;

// Implemented by the main window. The slot order is fixed.
class MMessageWindowObserver
{
public:
    // Non-zero when the text was handed to the protocol (the input is then cleared).
    virtual int OnSendMessage(CMessageWindow* window, unsigned int contactId, const CZavString& text) = 0;
    // The contact's protocol appends its items to the window menu.
    virtual void OnInitMessageMenu(CMessageWindow* window, unsigned int contactId, CPopupMenu& menu) = 0;
    virtual void OnMessagesSeen(CMessageWindow* window, unsigned int contactId) = 0;
    virtual void OnShowContactDetails(CMessageWindow* window, unsigned int contactId) = 0;
    // state: 0 the user is typing, 1 typing stopped.
    virtual void OnTyping(CMessageWindow* window, unsigned int contactId, int state) = 0;
};

// An acknowledgement: the outgoing message's number and the icon it takes.
struct TMessageAck
{
    unsigned int m_nNumber;
    unsigned int m_nReserved;
    unsigned int m_nIcon;
};

// Shows a menu and returns the choice: the model, the bounds (screen), the anchor (screen),
// the placement (0-7) and the owner window. Tests install their own.
typedef PopupMenuChoice (*MessageMenuShow)(const CPopupMenu& menu, const RECT& bounds, POINT anchor, int placement,
                                           HWND owner);
// null: the program's popup menu window. Returns the previous one. Used by the window menu
// and the inputs' tap-and-hold menus.
MessageMenuShow SetMessageMenuShow(MessageMenuShow show);
// Shows through the installed way (or the popup menu window).
PopupMenuChoice ShowMessageMenu(const CPopupMenu& menu, const RECT& bounds, POINT anchor, int placement, HWND owner);

// Lives on the GUI thread; every operation is called there. The main window deletes it.
class CMessageWindow : public CTabbedDlg,
                       public MSettingObserver,
                       public MChatPageObserver,
                       public MMessageToolbarObserver,
                       public MMessageWindowSettingsObserver
{
public:
    // Posted by the UI resources when the smiley pack has finished loading (both params 0).
    enum { WM_SMILIES_LOADED = WM_USER + 104 };
    // Soft-key actions, the values of MWLeftSK and MWRightSK.
    enum { SK_SEND = 0, SK_SMILIES = 1, SK_MENU = 2, SK_MINIMIZE = 3, SK_CLOSE_TAB = 4, SK_CLOSE = 5 };
    // Window menu commands; replies follow from CMD_REPLY_FIRST.
    enum
    {
        CMD_SEND = 0,
        CMD_SMILIES = 1,
        CMD_CUT = 2,
        CMD_COPY = 3,
        CMD_COPY_ALL = 4,
        CMD_PASTE = 5,
        CMD_QUOTE = 6,
        CMD_DETAILS = 7,
        CMD_HISTORY = 8,
        CMD_SETTINGS = 9,
        CMD_CLEAR = 10,
        CMD_CLOSE_TAB = 11,
        CMD_MINIMIZE = 12,
        CMD_CLOSE = 13,
        CMD_REPLY_FIRST = 14
    };

    explicit CMessageWindow(MMessageWindowObserver* observer);
    // Clears the volume-key target, removes every tab, deletes the toolbar; the settings
    // record then writes itself to the store.
    ~CMessageWindow() override;

    // ---- Tabs (a contact's id is its tab's id) ----
    // The caller checks HasTab first: one tab per contact.
    void OpenTab(unsigned int contactId, const CZavString& caption, const CZavArray<int>& icons);
    void ActivateTab(unsigned int contactId);
    void CloseTab(unsigned int contactId);
    // Hides, or shows when a tab is selected.
    void SetVisible(bool show);
    // Hides and removes every tab.
    void CloseAll();
    CChatPage* GetPage(unsigned int contactId) const;
    CChatPage* GetSelectedPage() const;

    // ---- Entries ----
    // Seen when the window is visible and the tab selected; otherwise the tab blinks with
    // the entry's icon (the last entry's for several).
    void AddMessage(unsigned int contactId, const CLogEntryInfo& entry);
    void AddEntries(unsigned int contactId, const CZavArray<CLogEntryInfo>& entries);
    void AckMessage(unsigned int contactId, const TMessageAck& ack);

    CZavString GetYourName() const;
    // Runs the history viewer modally over the parent for the contact.
    void ShowHistory(HWND parent, unsigned int contactId);
    // Before the smiley pack is replaced: every log lets its smiley windows go.
    void DropSmileyWidgets();

    // ---- Actions ----
    void SendCurrentText();
    void RunSmileyPicker();
    // The window menu, from the left or the right soft key's corner.
    void ShowMenu(bool leftKey);
    // Runs a window menu command for the selected tab.
    void RunMenuCommand(int command);

    CMessageWindowSettings& GetSettings() { return m_settings; }
    CMessageToolbar* GetToolbar() const { return m_pToolbar; }
    // The toolbar's smilies bar, null without a toolbar.
    CSmiliesBar* GetSmiliesBar() const;
    MMessageWindowObserver* GetObserver() const { return m_pObserver; }

    // ---- Overrides ----
    void OnInitDialog() override;
    void OnCommand(int code, int id, HWND control) override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;
    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override;
    void OnChar(int character, long keyData) override;
    void OnClose() override;
    void OnCommandButton() override;
    void OnScreenSizeChanged() override;
    void OnActivate(int state, int minimized, HWND other) override;
    int GetSoftKeyCap(TSoftKey key, CZavString& caption) override;
    void OnSoftKey(TSoftKey key) override;
    void OnTabChanged() override;
    void OnTabDoubleTap() override;
    int GetBottomBarHeight() override;

    // ---- Parts' observers ----
    void OnSettingChanged(int code) override;
    void OnSend(CChatPage* page) override;
    void OnTyping(CChatPage* page, int state) override;
    void OnSmileyChosen(CMessageToolbar* toolbar, int smileyIndex) override;
    void OnSmiliesButton(CMessageToolbar* toolbar) override;
    void OnSendButton(CMessageToolbar* toolbar) override;
    void OnSettingsChanged(int code) override;

private:
    CMessageWindow(const CMessageWindow&) = delete;
    CMessageWindow& operator=(const CMessageWindow&) = delete;

    void RunSoftKeyAction(unsigned int action, bool leftKey);
    void AfterEntries(unsigned int contactId, int icon);
    void CreateToolbar();
    void DestroyToolbar();
    void PlaceToolbar();
    void FocusSelectedInput();
    RECT ToolbarRect();
    // The default replies in the language they were last made in.
    static CZavArray<CZavString> DefaultReplies();

    CMessageToolbar* m_pToolbar;
    CMessageWindowSettings m_settings;
    MMessageWindowObserver* m_pObserver;
    CZavArray<CZavString> m_defaultReplies;
};

// Creates the window modeless and hidden, owned by the given window (the main window),
// without tabs. Null when the dialog can't be made.
CMessageWindow* CreateMessageWindow(MMessageWindowObserver* observer, HWND owner);
