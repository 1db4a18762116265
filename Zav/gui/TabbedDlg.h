// The paged dialog frame: a full-screen dialog with a row of tabs along its bottom edge,
// one page window per tab, and the page dialogs the plug-ins fill.
#pragma once
#include <windows.h>
#include "ZavString.h"
#include "ZavArray.h"
#include "ZavWMUI_BigDlg.h"

// One tab. Owns its page: deleting the tab deletes the page.
class CTabItem
{
public:
    CTabItem(unsigned int id, UI::CZavWMUI_WndBase* page, const CZavString& caption, const CZavArray<int>& icons);
    virtual ~CTabItem();

    unsigned int m_nId;
    UI::CZavWMUI_WndBase* m_pPage;
    int m_nWidth;
    CZavArray<int> m_icons;
    CZavString m_sCaption;
    int m_nBlinkIcon; // -1 while not blinking

private:
    CTabItem(const CTabItem&) = delete;
    CTabItem& operator=(const CTabItem&) = delete;
};

class CTabbedDlg : public UI::CZavWMUI_BigDlg
{
public:
    // The focus button forwards its key-downs to the dialog as this message.
    enum { WM_TABROW_KEY = WM_USER + 6 };
    enum { kBlinkTimer = 3000, kBlinkPeriodMs = 500 };
    static const DWORD kDoubleTapMs = 500;
    static const int kTapSlop = 16; // scaled pixels
    // Hit-test results besides a tab index.
    enum { HIT_NONE = -1, HIT_RIGHT_ARROW = -2, HIT_LEFT_ARROW = -3 };

    CTabbedDlg();
    ~CTabbedDlg() override;

    // Run on the program's template 132.
    int DoModal(HWND parent);
    HWND Create(HWND parent);

    int AddTab(unsigned int id, UI::CZavWMUI_WndBase* page, const CZavString& caption, const CZavArray<int>& icons);
    void SelectTab(unsigned int id);
    void RemoveTab(unsigned int id);
    void RemoveAllTabs();
    void SetTabCaption(unsigned int id, const CZavString& caption);
    void SetTabIcons(unsigned int id, const CZavArray<int>& icons);
    void StartTabBlink(unsigned int id, int skinImage);
    void StopTabBlink(unsigned int id);
    bool HasTab(unsigned int id) const;
    CTabItem* FindTab(unsigned int id) const;
    int GetTabIdOfPage(UI::CZavWMUI_WndBase* page) const;
    int GetCurrentTabId() const;
    void LayoutTabs();
    void InvalidateTabRow();

    // For callers and tests: what the row shows.
    int GetTabCount() const { return m_tabs.GetCount(); }
    int GetFirstVisible() const { return m_nFirstVisible; }
    int GetSelectedIndex() const { return m_nSelected; }
    bool HasRightOverflow() const { return m_bRightOverflow; }
    bool HasLeftOverflow() const { return m_bLeftOverflow; }
    int GetBlinkCount() const { return static_cast<int>(m_nBlinking); }
    const RECT& GetTabRowRect() const { return m_rcTabRow; }
    const RECT& GetPageRect() const { return m_rcPage; }
    HWND GetFocusButton() const { return m_hFocusButton; }
    int HitTestRow(POINT pt) const;
    // The left edge of a visible tab in the row, or -1.
    int GetTabLeft(int index) const;

    // ---- Overrides ----
    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override;
    void OnCommand(int code, int id, HWND control) override;
    void OnTimer(unsigned int id, TIMERPROC proc) override;
    void OnLButtonDown(int keys, POINT point) override;
    void OnLButtonUp(int keys, POINT point) override;
    void OnMouseMove(int keys, POINT point) override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;
    void Paint(HDC dc) override;
    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;
    void OnInitDialog() override;
    int DoDataExchange(int save) override;
    void OnScreenSizeChanged() override;
    void OnActivate(int state, int minimized, HWND other) override;

    // ---- New operations ----
    virtual void OnTabChanged();
    virtual void OnTabDoubleTap();
    virtual int GetBottomBarHeight();

protected:
    int IndexOf(unsigned int id) const;
    void MeasureTab(CTabItem* tab);
    void ComputeAreas();
    void BringSelectionIntoView();
    void SelectIndex(int index);
    // Key from the focus button; 0 when the row handled it.
    long OnRowKey(int key);
    static LRESULT CALLBACK FocusButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    CZavArray<CTabItem*> m_tabs;
    RECT m_rcPage;
    RECT m_rcTabRow;
    int m_nSelected;
    int m_nFirstVisible;
    bool m_bRightOverflow;
    bool m_bLeftOverflow;
    long m_nBlinking;
    HWND m_hFocusButton;
    bool m_bRowHasFocus;
    int m_nPressedTab;
    int m_nPressX;
    DWORD m_nPressTick;
    // Set while a press that began in the row (on a tab or an arrow) waits for its release.
    bool m_bRowPress;
    int m_nRowPressX;
    WNDPROC m_pButtonProc;
};

// A frame filled from a list of settings pages; tab ids are 0, 1, 2, ... in page order.
class CTabbedPagesDlg : public CTabbedDlg
{
public:
    // Soft keys: left saves every page and stays open; right ends with Cancel.
    CTabbedPagesDlg(int leftTextId, int rightTextId);

    void OnInitDialog() override;
    int GetSoftKeyCap(TSoftKey key, CZavString& caption) override;
    void OnSoftKey(TSoftKey key) override;

    // Every page the dialog should show and the index of the page to show first.
    virtual void GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first) = 0;

    // Rebuilds the pages (the same as at initialisation).
    void LoadPages();

protected:
    int m_nLeftTextId;
    int m_nRightTextId;
};

class CAccountSettingsDlg : public CTabbedPagesDlg
{
public:
    explicit CAccountSettingsDlg(unsigned int accountId);
    void GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first) override;
    unsigned int m_nAccountId;
};

class CContactDetailsDlg : public CTabbedPagesDlg
{
public:
    explicit CContactDetailsDlg(unsigned int contactId);
    void GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first) override;
    unsigned int m_nContactId;
};

class CAccountDetailsDlg : public CTabbedPagesDlg
{
public:
    explicit CAccountDetailsDlg(unsigned int accountId);
    void GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first) override;
    unsigned int m_nAccountId;
};

// The open details dialogs, so the main window can reload them; null while none runs.
extern CContactDetailsDlg* g_pContactDetailsDlg;
extern CAccountDetailsDlg* g_pAccountDetailsDlg;

// Each builds its dialog, runs it modally over the parent and deletes it; the end result.
int RunAccountSettingsDlg(HWND parent, unsigned int accountId);
int RunContactDetailsDlg(HWND parent, unsigned int contactId);
int RunAccountDetailsDlg(HWND parent, unsigned int accountId);
