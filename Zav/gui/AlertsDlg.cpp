// The alerts editor's two dialogs.
#include "AlertsDlg.h"
#include "Alerts.h"
#include "OptionsEditorsRes.h"
#include "ProgramTexts.h"

namespace
{
CAlerts* s_pEditorPlayer = nullptr;
}

void SetAlertsEditorPlayer(CAlerts* player) { s_pEditorPlayer = player; }
CAlerts* GetAlertsEditorPlayer() { return s_pEditorPlayer; }

CAlertsDlg::CAlertsDlg(const CAlertList& alerts) : m_alerts(alerts), m_nPreviewedRow(-1) {}
CAlertsDlg::~CAlertsDlg() {}
int CAlertsDlg::DoModal(HWND parent) { return CZavWMUI_Dlg::DoModal(IDD_OE_ALERTS, GetProgramInstance(), parent); }
int CAlertsDlg::GetSelectedRow() const { return -1; }
void CAlertsDlg::RunCommand(int /*command*/) {}
void CAlertsDlg::OnInitDialog() { CZavWMUI_BigDlg::OnInitDialog(); }
void CAlertsDlg::OnCommand(int code, int id, HWND control) { CZavWMUI_BigDlg::OnCommand(code, id, control); }
void CAlertsDlg::OnNotify(HWND /*from*/, int /*id*/, int /*code*/, NMHDR* /*header*/) {}
void CAlertsDlg::OnDrawItem(int /*id*/, DRAWITEMSTRUCT* /*item*/) {}
void CAlertsDlg::OnMeasureItem(int /*id*/, MEASUREITEMSTRUCT* /*item*/) {}
void CAlertsDlg::OnWindowPosChanged(WINDOWPOS* /*pos*/) {}
int CAlertsDlg::GetSoftKeyCap(TSoftKey /*key*/, CZavString& /*caption*/) { return 0; }
void CAlertsDlg::OnSoftKey(TSoftKey /*key*/) {}
HBRUSH CAlertsDlg::GetBkBrush() { return GetDialogBkBrush(); }
COLORREF CAlertsDlg::GetTextColor() { return GetDialogTextColor(); }
void CAlertsDlg::PlayPreview(int /*row*/) {}

CAlertSettingsDlg::CAlertSettingsDlg(CAlertRecord* record) : m_pRecord(record) {}
CAlertSettingsDlg::~CAlertSettingsDlg() {}
int CAlertSettingsDlg::DoModal(HWND parent)
{
    return CZavWMUI_Dlg::DoModal(IDD_OE_ALERTSETTINGS, GetProgramInstance(), parent);
}
void CAlertSettingsDlg::ChooseSoundFile() {}
void CAlertSettingsDlg::OnInitDialog() { CZavWMUI_BigDlg::OnInitDialog(); }
int CAlertSettingsDlg::DoDataExchange(int /*save*/) { return 1; }
void CAlertSettingsDlg::OnCommand(int code, int id, HWND control) { CZavWMUI_BigDlg::OnCommand(code, id, control); }
int CAlertSettingsDlg::GetSoftKeyCap(TSoftKey /*key*/, CZavString& /*caption*/) { return 0; }
void CAlertSettingsDlg::OnSoftKey(TSoftKey /*key*/) {}
HBRUSH CAlertSettingsDlg::GetBkBrush() { return GetDialogBkBrush(); }
COLORREF CAlertSettingsDlg::GetTextColor() { return GetDialogTextColor(); }
void CAlertSettingsDlg::ApplyEnabling() {}
