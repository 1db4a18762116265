// The skin colours editor.
#include "SkinColorsDlg.h"
#include "OptionsEditorsRes.h"
#include "ProgramTexts.h"
#include <string.h>

CSkinColorsDlg::CSkinColorsDlg(const COLORREF* colors) { memcpy(m_colors, colors, sizeof(m_colors)); }
CSkinColorsDlg::~CSkinColorsDlg() {}
int CSkinColorsDlg::DoModal(HWND parent) { return CZavWMUI_Dlg::DoModal(IDD_OE_SKINCOLORS, GetProgramInstance(), parent); }
int CSkinColorsDlg::GetSelectedRow() const { return -1; }
void CSkinColorsDlg::RunCommand(int /*command*/) {}
void CSkinColorsDlg::OnInitDialog() { CZavWMUI_BigDlg::OnInitDialog(); }
void CSkinColorsDlg::OnNotify(HWND /*from*/, int /*id*/, int /*code*/, NMHDR* /*header*/) {}
void CSkinColorsDlg::OnCommand(int code, int id, HWND control) { CZavWMUI_BigDlg::OnCommand(code, id, control); }
void CSkinColorsDlg::OnDrawItem(int /*id*/, DRAWITEMSTRUCT* /*item*/) {}
void CSkinColorsDlg::OnMeasureItem(int /*id*/, MEASUREITEMSTRUCT* /*item*/) {}
void CSkinColorsDlg::OnWindowPosChanged(WINDOWPOS* /*pos*/) {}
int CSkinColorsDlg::GetSoftKeyCap(TSoftKey /*key*/, CZavString& /*caption*/) { return 0; }
void CSkinColorsDlg::OnSoftKey(TSoftKey /*key*/) {}
HBRUSH CSkinColorsDlg::GetBkBrush() { return GetDialogBkBrush(); }
COLORREF CSkinColorsDlg::GetTextColor() { return GetDialogTextColor(); }
void CSkinColorsDlg::ShowMenu() {}
void CSkinColorsDlg::ChangeSelected() {}
void CSkinColorsDlg::LoadScheme() {}
void CSkinColorsDlg::SaveScheme() {}
void CSkinColorsDlg::Layout() {}
