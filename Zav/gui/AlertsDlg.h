// The alerts editor: the list of the three alert events and the settings of one event.
#pragma once
#include <windows.h>
#include "ZavWMUI_BigDlg.h"
#include "AlertPack.h"

class CAlerts;

// The player the editor's preview plays through (the UI resources' alerts); null plays
// nothing. Not owned.
void SetAlertsEditorPlayer(CAlerts* player);
CAlerts* GetAlertsEditorPlayer();

// Edits a copy of an alert list; the caller reads m_alerts back after OK.
class CAlertsDlg : public UI::CZavWMUI_BigDlg
{
public:
    // Menu commands.
    enum { CmdChange = 1, CmdDefault = 2, CmdCancel = 3 };

    explicit CAlertsDlg(const CAlertList& alerts);
    ~CAlertsDlg() override;

    // Template 166, modal: 1 for OK, 2 for Cancel.
    int DoModal(HWND parent);

    const CAlertList& GetAlerts() const { return m_alerts; }
    // The selected row, -1 when none.
    int GetSelectedRow() const;
    // Runs a menu command as if chosen from the menu.
    void RunCommand(int command);

    void OnInitDialog() override;
    void OnNotify(HWND from, int id, int code, NMHDR* header) override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;
    int GetSoftKeyCap(TSoftKey key, CZavString& caption) override;
    void OnSoftKey(TSoftKey key) override;
    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;

    CAlertList m_alerts;

protected:
    // Plays one record of the copy; the preview of a newly selected row.
    virtual void PlayPreview(int row);

private:
    void ShowMenu();
    void ChangeSelected();
    void Layout();

    // The row last previewed, so repeated notifications for one selection play once.
    int m_nPreviewedRow;
};

// Edits one alert record in place, only when it ends with OK.
class CAlertSettingsDlg : public UI::CZavWMUI_BigDlg
{
public:
    explicit CAlertSettingsDlg(CAlertRecord* record);
    ~CAlertSettingsDlg() override;

    // Template 167, modal: 1 for OK, 2 for Cancel.
    int DoModal(HWND parent);

    // The file the dialog will store, chosen with "Change" or the record's own.
    const CZavString& GetSoundFile() const { return m_strSoundFile; }
    // Opens the file browser for a WAV file, as the "Change" button does.
    void ChooseSoundFile();

    void OnInitDialog() override;
    int DoDataExchange(int save) override;
    void OnCommand(int code, int id, HWND control) override;
    int GetSoftKeyCap(TSoftKey key, CZavString& caption) override;
    void OnSoftKey(TSoftKey key) override;
    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;

private:
    void ApplyEnabling();

    CAlertRecord* m_pRecord;
    // What the dialog shows until OK copies it into the record.
    CZavString m_strSoundFile;
};
