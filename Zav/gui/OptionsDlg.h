// The options dialog: ten settings pages over the global settings record, the network
// manager's defaults and the accounts, telling the setting observers what changed.
#pragma once
#include <windows.h>
#include "ZavArray.h"
#include "ZavString.h"
#include "ZavWMUI_Dlg.h"
#include "TabbedDlg.h"
#include "SettingObserver.h"

class CGlobalSettings;
class CMessageWindowSettings;
class MMessageWindowSettingsObserver;
class COptionsDlg;

// The base of every options page: title, tab image, template, the skin's colours, and a
// vertical scroll bar when the template is taller than the page area.
class COptionsPage : public UI::CZavWMUI_SettingsPan
{
public:
    COptionsPage(COptionsDlg* dialog, int titleId, int tabImage, int templateId);

    CZavString GetTitle() override;
    CZavArray<int> GetIcons() override;
    ZavTabDlg::TDialogInfo GetDialog() override;
    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;
    void OnInitDialog() override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;
    void OnCommand(int code, int id, HWND control) override;
    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override;

    COptionsDlg* Dialog() const { return m_pDialog; }
    // Scrolls so the control is fully in view (keys move the focus to hidden controls).
    void ScrollIntoView(HWND control);
    int GetScrollOffset() const { return m_nScroll; }

protected:
    // A check box's state may have changed: a click, or a double tap (which a check box
    // that reports its focus announces apart).
    static bool IsToggle(int code) { return code == BN_CLICKED || code == BN_DOUBLECLICKED; }
    // Sets a label's text from the program's text id.
    void SetText(int itemId, int textId);
    bool IsChecked(int itemId) const;
    void SetChecked(int itemId, bool checked);
    void Enable(int itemId, bool enable);
    CZavString GetItemText(int itemId) const;
    void UpdateScrollRange();
    void ScrollTo(int position);

    COptionsDlg* m_pDialog;
    int m_nTitleId;
    int m_nTabImage;
    int m_nTemplateId;
    int m_nContentHeight; // the controls' extent at scroll 0
    int m_nScroll;
};

class COptionsDlg : public CTabbedPagesDlg, public MSettingObserver
{
public:
    // Page order; the tab ids are these indices.
    enum TPage
    {
        EPageGeneral = 0,
        EPageContactList,
        EPageEvents,
        EPageAlerts,
        EPageInterface,
        EPageHistory,
        EPageAntiSpam,
        EPageHardware,
        EPageConnection,
        EPageAccounts,
        EPageCount
    };
    // Posted to itself so a language switch rebuilds the pages after the store loop ends.
    enum { WM_REBUILD_PAGES = WM_USER + 40 };
    // Posted after the dialog manager moved the focus, to bring the focused control into view.
    enum { WM_SHOW_FOCUS = WM_USER + 41 };

    // The observers are copied; null entries are skipped. The dialog appends itself last.
    COptionsDlg(CGlobalSettings* settings, const CZavArray<MSettingObserver*>& observers, bool openAtAccounts);
    ~COptionsDlg() override;

    // Builds the dialog, runs it modally over the parent and destroys it; the end result
    // (1 OK, 2 Cancel, -1 not run). What the pages stored is in the record by then.
    static int Run(HWND parent, CGlobalSettings* settings, const CZavArray<MSettingObserver*>& observers,
                   bool openAtAccounts);

    // Tells every observer, in list order, the dialog itself last.
    void NotifySettingChanged(int code);
    // The dialog's own observer: 15 redraws, 18 stores every page and rebuilds them.
    void OnSettingChanged(int code) override;

    CGlobalSettings* Settings() const { return m_pSettings; }

    void GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first) override;
    // Keeps the selected tab clear of the row's scroll arrows.
    void OnTabChanged() override;
    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override;

    // ---- Seams the main window fills at start-up ----
    // The message window's settings and observer for the General page's button.
    static void SetMessageWindowSettings(CMessageWindowSettings* settings, MMessageWindowSettingsObserver* observer);
    static CMessageWindowSettings* GetMessageWindowSettings();
    static MMessageWindowSettingsObserver* GetMessageWindowSettingsObserver();

private:
    void RebuildPages();
    void ShowFocusedControl();

    CGlobalSettings* m_pSettings;
    CZavArray<MSettingObserver*> m_observers;
    bool m_bOpenAtAccounts;
    bool m_bRebuildPosted;
};
