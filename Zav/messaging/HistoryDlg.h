// The history viewer: one contact's whole history file in a message log, with a find
// panel and a menu to reload, delete and save it as a UTF-8 text file.
#pragma once
#include <windows.h>
#include "ZavString.h"
#include "ZavWMUI_BigDlg.h"

class CMessageLogView;
class CMessageWindowSettings;
class CPopupMenu;

// Run on the stack: DoModal, then destroyed.
class CHistoryDlg : public UI::CZavWMUI_BigDlg
{
public:
    // Menu commands.
    enum { CmdTotal = 0, CmdRefresh = 1, CmdDelete = 2, CmdSaveAs = 3, CmdClose = 4 };

    // The settings are not owned.
    CHistoryDlg(unsigned int contactId, CMessageWindowSettings* settings);
    ~CHistoryDlg() override;

    // Runs template 153 modally over the parent; 2 when closed from the menu.
    int DoModal(HWND parent);

    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override;
    void OnCommand(int code, int id, HWND control) override;
    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;
    void OnInitDialog() override;
    void OnScreenSizeChanged() override;
    int GetSoftKeyCap(TSoftKey key, CZavString& caption) override;
    void OnSoftKey(TSoftKey key) override;

    // The menu as shown, its first row the total.
    void BuildMenu(CPopupMenu& menu) const;
    // Runs a menu command as if chosen.
    void RunCommand(int command);
    void ToggleFindPanel();

    CMessageLogView* GetLogView() const { return m_pLogView; }
    int GetMessageCount() const { return m_nMessageCount; }
    bool IsFindPanelShown() const { return m_bFindPanelShown; }

private:
    void Reload();
    void Layout();
    void LayoutFindPanel();
    void Search();
    void SaveAsText();
    void ShowMenu();

    CMessageLogView* m_pLogView;
    unsigned int m_nContactId;
    int m_nMessageCount;
    bool m_bFindPanelShown;
    wchar_t* m_pLastSearch;
    CMessageWindowSettings* m_pSettings;
    HWND m_hPreviousVolumeTarget;
    bool m_bHasVolumeTarget;
};
