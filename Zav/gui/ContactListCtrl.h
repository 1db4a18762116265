// CContactListCtrl: the contact-list control of the main window. It keeps a simple tree
// (Online / Offline / Not in list) and a group tree (accounts, groups, contacts) in step
// with the bus, paints the current one, and drives it with keys, taps and menus.
#pragma once
#include <windows.h>
#include "ZavString.h"
#include "ZavArray.h"
#include "ZavSync.h"
#include "TreeMap.h"
#include "ServicesManager.h"
#include "CLItems.h"
#include "CLCtrlObserver.h"

namespace Services { class CContactListData; class CProtocolsManager; class CSettingsStore; }

struct CLUnreadEvent
{
    unsigned int eventKey;
    unsigned int icon;
};

struct CLUnreadRecord
{
    unsigned int groupId;
    unsigned int accountId;
    CZavArray<CLUnreadEvent> events;
};

class CContactListCtrl : public Services::MEventListener
{
public:
    // Builds the bus side and both trees; no window yet. The bus is the program's unless given.
    explicit CContactListCtrl(MCLCtrlObserver* observer, Services::CServicesManager* bus = nullptr);
    // Leaves the bus, destroys the window and both trees.
    virtual ~CContactListCtrl();

    // Registers the class on first use, creates the window, starts the blink timer.
    bool Create(DWORD style, const RECT& rect, HWND parent);
    HWND GetHwnd() const { return m_hWnd; }

    // ---- Trees (the look-ups take the lock themselves) ----
    CCLCategoryItem* GetCategory(int index);
    bool FindAccountItem(unsigned int accountId, CCLAccountItem*& account);
    bool FindGroupItem(unsigned int groupId, unsigned int accountId, CCLAccountItem*& account, CCLGroupItem*& group);
    bool FindGroupItemById(unsigned int groupId, CCLAccountItem*& account, CCLGroupItem*& group);
    bool FindContactInGroups(unsigned int contactId, CCLAccountItem*& account, CCLGroupItem*& group,
                             CCLContactItem*& contact);
    bool FindContactInCategories(unsigned int contactId, CCLCategoryItem*& category, CCLContactItem*& contact);
    void SetMode(int mode);
    void SetOnlyOnline(bool onlyOnline);
    // Counts below 1 count as 1: layout and hit tests divide by it.
    void SetColumns(int count);
    // Settings codes 4 (mode), 5 (only online), 6 (columns) from the global settings.
    void OnSettingChanged(int code);

    // ---- Unread marks (GUI thread) ----
    void MarkUnread(unsigned int contactId, unsigned int eventKey, unsigned int icon);
    // The number of events that were pending; -1 for a contact the control does not hold.
    int MarkSeen(unsigned int contactId);
    // The contact of the removed event, 0 when no event has that key.
    unsigned int RemoveUnreadEvent(unsigned int eventKey);
    int GetUnreadIcon(unsigned int contactId);
    bool GroupHasUnread(unsigned int groupId);
    bool AccountHasUnread(unsigned int accountId);
    bool HasUnreadEvents() const { return m_unread.GetCount() != 0; }

    // ---- Window ----
    void SetSelection(CCLItem* item);
    void UpdateScrollInfo();
    void MoveSelectionUp();
    void MoveSelectionDown();
    void MoveSelectionLeft();
    void MoveSelectionRight();
    CZavString GetSelectedMenuCaption();
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // ---- Bus ----
    unsigned int OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override;

    // The sign-off and contact-online notices and the contact-online alert, set by the
    // main window (the notification manager and the alerts live there); null: none.
    typedef void (*ContactNotice)(unsigned int contactId);
    void SetNoticeHandlers(ContactNotice signOff, ContactNotice signOn, ContactNotice onlineAlert);
    // The contact menu's "Message history" (the message window lives in the main window).
    void SetHistoryHandler(ContactNotice showHistory) { m_pShowHistory = showHistory; }
    ContactNotice GetHistoryHandler() const { return m_pShowHistory; }

    // ---- Read by the items ----
    static CContactListCtrl* GetCurrent();
    // Records the program's one control (the constructor and Create do).
    static void SetCurrent(CContactListCtrl* ctrl);
    MCLCtrlObserver* GetObserver() const { return m_pObserver; }
    Services::CServicesManager* GetBus() const { return m_pBus; }
    unsigned int GetListenerId() const { return m_nListenerId; }
    Services::CContactListData* ContactList();
    Services::CProtocolsManager* Protocols();
    Services::CSettingsStore* Settings();
    // The owner of menus and dialogs: the top-level window that holds the control.
    HWND GetMainWindow() const;
    void MarkMenuShown() { m_bMenuShown = 1; }
    // Repaints (and updates the scroll bar) while painting is enabled.
    void Refresh(bool updateNow = false);

    // What a shown menu acts on, copied under the lock: its callbacks run after the menu
    // closed, when the item itself may be gone.
    struct MenuTarget
    {
        int kind; // 1 account, 2 group, 3 contact
        unsigned int accountId;
        unsigned int groupId;
        unsigned int contactId;
        CZavString name;
    };
    // The item's menu: built under the lock, the plug-in's items added after it, shown, and
    // the choice run. Nothing happens for an item that is no longer in a tree.
    void ShowItemMenu(CCLItem* item, HWND owner, const RECT& bounds, POINT anchor, int placement);
    // The menu as it would be shown (fixed items, then the plug-in's, numbered); false for an
    // item without a menu or no longer in a tree. ownerId: the id the callbacks get.
    bool BuildItemMenu(CCLItem* item, CPopupMenu& menu, MenuTarget& target, unsigned int& ownerId);
    // Runs what choosing the command (or a sub-menu's command) does; false when there is none.
    bool RunItemCommand(CCLItem* item, int commandId);
    const MenuTarget& GetMenuTarget() const { return m_menuTarget; }
    // Opens or closes the account item (when asked) and every group of the account.
    void OpenGroups(unsigned int accountId, bool open, bool withAccount);
    CZavCriticalSection& Lock() { return m_lock; }
    CCLRootItem* CurrentRoot() { return m_nMode == 0 ? m_pSimpleRoot : m_pGroupRoot; }
    CCLRootItem* SimpleRoot() { return m_pSimpleRoot; }
    CCLRootItem* GroupRoot() { return m_pGroupRoot; }
    CCLItem* GetSelection() const { return m_pSelection; }
    int GetMode() const { return m_nMode; }
    bool GetOnlyOnline() const { return m_bOnlyOnline != 0; }
    int GetColumns() const { return m_nColumns; }
    int GetRememberedColumn() const { return m_nRememberedColumn; }
    void SetRememberedColumn(int column) { m_nRememberedColumn = column; }
    int GetScrollPosition() const;
    bool IsPaintingEnabled() const { return m_bPaintingEnabled != 0; }

    // How long the selection waits before the observer hears of it, and the blink tick.
    static unsigned int s_nSelectionDelayMs;
    static unsigned int s_nBlinkMs;
    // Seconds an account must have been signed on before a contact coming online alerts.
    static unsigned int s_nOnlineAlertDelaySec;

    enum { WM_CONTACT_ONLINE = WM_USER + 104 };
    enum { TIMER_BLINK = 1, TIMER_SELECTION = 2 };
    // Posted by other threads: a refresh (wParam 1: paint at once), and a selection change
    // whose scrolling and timer belong to the GUI thread.
    enum { WM_REFRESH = WM_APP + 41, WM_SELECTION_CHANGED = WM_APP + 40 };

private:
    CContactListCtrl(const CContactListCtrl&) = delete;
    CContactListCtrl& operator=(const CContactListCtrl&) = delete;

    struct UnreadEntry
    {
        unsigned int contactId;
        CLUnreadRecord* record; // owned
        static int Compare(const UnreadEntry& a, const UnreadEntry& b)
        {
            return a.contactId < b.contactId ? -1 : (a.contactId > b.contactId ? 1 : 0);
        }
    };
    typedef CTreeMap<UnreadEntry, UnreadEntry> CUnreadMap;

    // Under the lock, with every id fetched before.
    CCLAccountItem* FindAccountLocked(unsigned int accountId);
    CCLGroupItem* FindGroupLocked(CCLAccountItem* account, unsigned int groupId);
    CCLContactItem* FindContactInGroupLocked(CCLGroupItem* group, unsigned int contactId);
    CCLContactItem* FindContactInCategoriesLocked(unsigned int contactId, CCLCategoryItem** category);
    // The first twin in the group tree; either out-pointer may be null.
    CCLContactItem* FindContactInAnyGroupLocked(unsigned int contactId, CCLAccountItem** account, CCLGroupItem** group);
    CCLCategoryItem* CategoryLocked(int index);
    // Clears both marks and re-sorts the contact as a seen one.
    void ResortSeen(unsigned int contactId, unsigned int groupId);
    void SelectReplacing(CCLItem* gone, CCLItem* fallback);
    CLUnreadRecord* FindUnread(unsigned int contactId);
    bool IsInTrees(CCLItem* item);
    // The selected item's own row on the screen, for a menu asked for by key.
    POINT SelectionAnchor();

    // Bus events.
    void OnAccountAdded(unsigned int accountId);
    void OnAccountDeleted(unsigned int accountId);
    void OnAccountMoved(unsigned int accountId, unsigned int position);
    void OnAccountChanged(unsigned int accountId);
    void OnGroupAdded(unsigned int groupId);
    void OnGroupChanged(unsigned int groupId);
    void OnGroupDelete(unsigned int groupId);
    void OnContactAdded(unsigned int contactId, unsigned int groupId);
    void OnContactDelete(unsigned int contactId);
    void OnContactStatusChanged(unsigned int contactId, const CContactStatusInfo& info);
    void OnContactChanged(unsigned int contactId);
    void Invalidate();
    bool IsGuiThread() const;
    // Scrolls the selection's own row into view.
    void ScrollSelectionIntoView();

    // Window.
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnLButtonDown(int x, int y);
    void OnContextMenu(int x, int y);
    void OnVScroll(int code, int position);
    void SetScrollPosition(int position);
    void GetClient(RECT& rc) const;

    MCLCtrlObserver* m_pObserver;
    Services::CServicesManager* m_pBus;
    unsigned int m_nServiceId;
    unsigned int m_nListenerId;
    unsigned int m_subscriptions[17];
    ContactNotice m_pSignOff;
    ContactNotice m_pSignOn;
    ContactNotice m_pOnlineAlert;
    ContactNotice m_pShowHistory;

    // Tree part.
    unsigned char m_bPaintingEnabled;
    int m_nMode;
    unsigned char m_bOnlyOnline;
    CCLRootItem* m_pSimpleRoot;
    CCLRootItem* m_pGroupRoot;
    CCLItem* m_pSelection;
    CUnreadMap m_unread; // GUI thread only
    int m_nColumns;
    int m_nRememberedColumn;
    // Guards both trees, every item's flags and the selection. Taken last: no call out of
    // the control is made while it is held.
    CZavCriticalSection m_lock;

    // Window part.
    HWND m_hWnd;
    unsigned char m_bBlinkPhase;
    UINT_PTR m_nTickTimer;
    UINT_PTR m_nSelectionTimer;
    int m_nDownX;
    int m_nLastY;
    int m_nDownY;
    unsigned char m_bPenDown;
    unsigned char m_bMenuShown;
    MenuTarget m_menuTarget; // GUI thread
    long m_nRefreshPosted;   // a WM_REFRESH waits in the queue
};

