// The skin colours editor: the 32 named colours of a scheme, changed one by one, reset to the
// skin's scheme, loaded from or saved to a scheme file.
#pragma once
#include <windows.h>
#include "ZavWMUI_BigDlg.h"
#include "ColorScheme.h"

// Edits a copy of the colours; the caller reads m_colors back after OK.
class CSkinColorsDlg : public UI::CZavWMUI_BigDlg
{
public:
    // Menu commands.
    enum { CmdChange = 1, CmdDefault = 2, CmdLoad = 3, CmdSave = 4, CmdCancel = 5 };

    explicit CSkinColorsDlg(const COLORREF* colors);
    ~CSkinColorsDlg() override;

    // Template 144, modal: 1 for OK, 2 for Cancel.
    int DoModal(HWND parent);

    const COLORREF* GetColors() const { return m_colors; }
    int GetSelectedRow() const;
    // Runs a menu command as if chosen from the menu.
    void RunCommand(int command);

    void OnInitDialog() override;
    void OnNotify(HWND from, int id, int code, NMHDR* header) override;
    void OnDrawItem(int id, DRAWITEMSTRUCT* item) override;
    void OnMeasureItem(int id, MEASUREITEMSTRUCT* item) override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;
    int GetSoftKeyCap(TSoftKey key, CZavString& caption) override;
    void OnSoftKey(TSoftKey key) override;
    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;

    COLORREF m_colors[ZAV_SKIN_COLOR_COUNT];

private:
    void ShowMenu();
    void ChangeSelected();
    void LoadScheme();
    void SaveScheme();
    void Layout();
};
