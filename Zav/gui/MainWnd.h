// CMainWnd: the program's main window. It creates the core services with its window,
// builds the contact list, the status buttons, the message window and the UI resources,
// listens on the bus as "GUI", offers the soft-key menus, and saves and destroys
// everything at exit. WinMain owns it; g_pMainWnd points at it meanwhile.
#pragma once
#include <windows.h>
#include "ZavString.h"
#include "ZavArray.h"
#include "ServicesManager.h"
#include "GlobalSettings.h"
#include "LogEntryInfo.h"
#include "SettingObserver.h"
#include "CLCtrlObserver.h"
#include "StatusBar.h"
#include "MessageWindow.h"
#include "ApplicationWnd.h"

class CUIResources;
class CContactListCtrl;
class CPopupMenu;

// The private messages of the main window. The listener's hand-offs are posted, never sent:
// each carries its own references on the event's arguments, released by the GUI thread, so
// the listener never waits for a GUI thread that may be waiting for the listener.
enum
{
    WM_ZAV_SELECTION_CHANGED = WM_USER + 1,   // 0, 0
    WM_ZAV_MESSAGE_SENT = WM_USER + 2,        // arg1 (account id), arg2 (CEventArgMessage)
    WM_ZAV_MESSAGE_RECEIVED = WM_USER + 3,    // arg1 (contact id), arg2 (CEventArgMessage)
    WM_ZAV_SEARCH_RESULT = WM_USER + 4,       // arg1 (account id), arg2 (the result or null)
    WM_ZAV_DETAILS_RECEIVED = WM_USER + 5,    // arg1 (account id), arg2
    WM_ZAV_CONTACT_DETAILS = WM_USER + 6,     // arg1, arg2 (contact id)
    // Window state the listener must not touch itself: a CDeferredEvent*.
    WM_ZAV_DEFERRED_EVENT = WM_APP + 60
};

class CMainWnd : public CApplicationWnd,
                 public MCLCtrlObserver,
                 public MStatusBarObserver,
                 public Services::MEventListener,
                 public MMessageWindowObserver,
                 public MSettingObserver
{
public:
    explicit CMainWnd(const CApplicationDescription* description);
    ~CMainWnd() override;

    // ---- CApplicationWnd ----
    void OnInit() override;
    void OnSetFocus(HWND losing) override;
    void OnSize(UINT type, int width, int height) override;
    void OnCommand(UINT id, UINT code, HWND control) override;
    void OnCreate(WPARAM wParam, LPARAM lParam) override;
    void OnActivate(WPARAM wParam, LPARAM lParam) override;
    void OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;
    long OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- MCLCtrlObserver ----
    void OnSelectionChanged(CCLItem* item) override;
    void OpenChat(unsigned int contactId) override;
    void ShowMessageWindow() override;
    void ShowAccountStatusMenu(int digit) override;

    // ---- MStatusBarObserver ----
    void ShowStatusMenu(unsigned int accountId, int buttonIndex) override;

    // ---- Services::MEventListener: the "GUI" listener, on its own thread ----
    unsigned int OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override;

    // ---- MMessageWindowObserver ----
    int OnSendMessage(CMessageWindow* window, unsigned int contactId, const CZavString& text) override;
    void OnInitMessageMenu(CMessageWindow* window, unsigned int contactId, CPopupMenu& menu) override;
    void OnMessagesSeen(CMessageWindow* window, unsigned int contactId) override;
    void OnShowContactDetails(CMessageWindow* window, unsigned int contactId) override;
    void OnTyping(CMessageWindow* window, unsigned int contactId, int state) override;

    // ---- MSettingObserver ----
    void OnSettingChanged(int code) override;

    // ---- Operations ----
    void UpdateSoftKeys(bool both);
    void ShowMainMenu();
    // The main menu as shown (for the menu and its tests).
    void BuildMainMenu(CPopupMenu& menu);
    void RunMainMenuCommand(int command);
    void OpenOptions(bool atAccounts);
    void FillGlobalStatusList(CZavString* title, CZavArray<CStatusInfo>* list);
    // A bubble's answer: open is "Open"; tag is the message's contact.
    void OnBubbleTap(unsigned int tag, bool open);
    static void BubbleTapThunk(unsigned int tag, bool open);

    CGlobalSettings& Settings() { return m_settings; }
    CUIResources* UI() const { return m_pUI; }
    CContactListCtrl* ContactList() const { return m_pContactList; }
    CStatusBar* StatusBar() const { return m_pStatusBar; }
    CMessageWindow* MessageWindow() const { return m_pMessageWindow; }
    unsigned int GetGuiListenerId() const { return m_nGuiListener; }
    // Pending messages, for the tests: how many wait for the contact.
    int GetPendingCount(unsigned int contactId) const;
    int GetBarHeight() const;

    struct CPendingMessage
    {
        unsigned int m_nContact;
        CLogEntryInfo m_entry;
    };
    struct CDeferredEvent;

private:
    CMainWnd(const CMainWnd&) = delete;
    CMainWnd& operator=(const CMainWnd&) = delete;

    // Posts the event to the GUI thread with a reference on each argument.
    void Defer(UINT message, int eventIndex, CEventArg* arg1, CEventArg* arg2);
    void RunDeferred(int eventIndex, CEventArg* arg1, CEventArg* arg2);
    void OnMessageSent(CEventArg* arg1, CEventArg* arg2);
    void OnMessageReceived(CEventArg* arg1, CEventArg* arg2);
    // Frees what the queue still holds of the hand-offs once the listener is gone.
    void DropDeferred();
    void AutoConnect();
    void SaveStatuses();
    CImageStack FirstStatusStack(unsigned int contactId);
    CZavString Alias(unsigned int contactId);

    CGlobalSettings m_settings;
    CUIResources* m_pUI;
    unsigned int m_nGuiListener;
    unsigned int m_nLanChangedEvent;
    CContactListCtrl* m_pContactList;
    CStatusBar* m_pStatusBar;
    CMessageWindow* m_pMessageWindow;
    CZavArray<CPendingMessage> m_pending; // GUI thread
};

extern CMainWnd* g_pMainWnd;

// The account's details dialog, when it is open for that account, loads its pages again.
void RefreshAccountDlg(unsigned int accountId);

// The program-wide outgoing message counter: the next number to take (starts at 1).
unsigned int TakeOutgoingMessageNumber();
