// The status buttons bar below the contact list: the global buttons, then one group of
// buttons per account, each button a stack of skin images.
#pragma once
#include <windows.h>
#include "ZavArray.h"
#include "ZavSync.h"
#include "UI/ZavWMUI_Wnd.h"

// What the bar asks of its owner, the main window.
class MStatusBarObserver
{
public:
    // The stylus was lifted after a button was pressed; account 0 is the global status.
    virtual void ShowStatusMenu(unsigned int accountId, int buttonIndex) = 0;

protected:
    ~MStatusBarObserver() {}
};

// Skin image indices drawn one over the other, the first at the bottom.
typedef CZavArray<unsigned int> CStatusImageStack;

class CStatusBar : public UI::CZavWMUI_Wnd
{
public:
    // The observer is not owned and must outlive the bar.
    explicit CStatusBar(MStatusBarObserver* observer);
    ~CStatusBar() override;

    // A visible tab-stop child of the parent with the program's instance; 0 on failure.
    int Create(HWND parent, const RECT& rect);

    // ---- Lists. Safe from any thread: once the window exists, a call from another
    // thread is queued and carried out in order on the bar's own thread, so painting never
    // sees a list change and a listener never waits for a GUI thread that may be waiting
    // on the bus. A queued AddButton returns 0. ----
    int AddGlobalButton(const CStatusImageStack& images);
    // An index past the end addresses the last button.
    void SetGlobalButton(int index, const CStatusImageStack& images);
    void AddAccount(unsigned int accountId);
    void RemoveAccount(unsigned int accountId);
    // Ignored when the new index is not below the number of groups.
    void MoveAccount(unsigned int accountId, int newIndex);
    // The button's index in the group, -1 when the account has no group.
    int AddButton(unsigned int accountId, const CStatusImageStack& images);
    // An index past the end addresses the last button.
    void SetButton(unsigned int accountId, int index, const CStatusImageStack& images);
    // Nothing when the index is not below the count.
    void RemoveButton(unsigned int accountId, int index);

    // Flat number (global buttons, then every group in order, scrolled or not) to the
    // account (0 for a global button) and the button's index; false leaves the outputs.
    bool FindButton(int flat, unsigned int& accountId, int& buttonIndex);
    // Screen point of the button's left edge at the bar's top edge; false when the
    // button is not drawn (the point then holds the position reached).
    bool GetButtonAnchor(unsigned int accountId, int buttonIndex, POINT& point);

    // Hit test of an x from the bar's left edge: a flat number, -1 the left arrow,
    // -2 the right arrow, ZAV_STATUSBAR_NO_HIT for nothing.
    int HitTest(int x);
    static const int ZAV_STATUSBAR_NO_HIT = -3;

    // ---- State for the owner and tests (on the bar's thread) ----
    int GetGlobalCount();
    int GetGroupCount();
    // -1 when the account has no group.
    int GetButtonCount(unsigned int accountId);
    // The images of the account's button (account 0: a global button); false when none.
    bool GetButtonImages(unsigned int accountId, int index, CStatusImageStack& images);
    int GetScrollLimit() const { return m_nScrollLimit; }
    int GetScrollOffset() const { return m_nScrollOffset; }
    int GetPressedButton() const { return m_nPressed; }

    // ---- Window handlers ----
    void OnLButtonDown(int keys, POINT point) override;
    void OnLButtonUp(int keys, POINT point) override;
    void Paint(HDC dc) override;
    HBRUSH GetBkBrush() override;
    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;

private:
    struct CGroup
    {
        CGroup() : m_nAccountId(0), m_pButtons(nullptr) {}
        unsigned int m_nAccountId;
        CZavArray<CStatusImageStack>* m_pButtons;   // owned by the bar
    };
    struct CCommand;

    CStatusBar(const CStatusBar&) = delete;
    CStatusBar& operator=(const CStatusBar&) = delete;

    // Runs the command here or queues it for the bar's thread; its result (0 when queued).
    // Takes the command.
    int Run(CCommand* command);
    int Execute(CCommand& command);
    void RunQueued();
    void Refresh();
    int FindGroup(unsigned int accountId);
    void Layout();
    int Sx(int v) const;
    int Sy(int v) const;

    CZavArray<CStatusImageStack> m_globals;
    CZavArray<CGroup> m_groups;
    MStatusBarObserver* m_pObserver;
    int m_nPressed;        // flat number under the stylus, -1 when none
    int m_nScrollLimit;    // leading groups that may be scrolled out of view
    int m_nScrollOffset;   // leading groups scrolled out of view
    DWORD m_dwThread;      // the window's thread, 0 before Create

    // Guards the queue alone; never held while a command runs.
    CZavCriticalSection m_queueLock;
    CZavArray<CCommand*> m_queue;   // owned, freed when run or with the bar
    bool m_bWakePosted;
};
