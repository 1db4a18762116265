#include "HistoryDlg.h"

CHistoryDlg::CHistoryDlg(unsigned int contactId, CMessageWindowSettings* settings)
    : m_pLogView(nullptr), m_nContactId(contactId), m_nMessageCount(0), m_bFindPanelShown(false), m_pLastSearch(nullptr),
      m_pSettings(settings), m_hPreviousVolumeTarget(nullptr), m_bHasVolumeTarget(false) {}
CHistoryDlg::~CHistoryDlg() {}
int CHistoryDlg::DoModal(HWND /*parent*/) { return 2; }
long CHistoryDlg::OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) { return CZavWMUI_BigDlg::OnMessage(message, wParam, lParam); }
void CHistoryDlg::OnCommand(int code, int id, HWND control) { CZavWMUI_BigDlg::OnCommand(code, id, control); }
HBRUSH CHistoryDlg::GetBkBrush() { return nullptr; }
COLORREF CHistoryDlg::GetTextColor() { return 0; }
void CHistoryDlg::OnInitDialog() { CZavWMUI_BigDlg::OnInitDialog(); }
void CHistoryDlg::OnScreenSizeChanged() {}
int CHistoryDlg::GetSoftKeyCap(TSoftKey /*key*/, CZavString& /*caption*/) { return 0; }
void CHistoryDlg::OnSoftKey(TSoftKey /*key*/) {}
void CHistoryDlg::BuildMenu(CPopupMenu& /*menu*/) const {}
void CHistoryDlg::RunCommand(int /*command*/) {}
void CHistoryDlg::ToggleFindPanel() {}
void CHistoryDlg::Reload() {}
void CHistoryDlg::Layout() {}
void CHistoryDlg::Search() {}
void CHistoryDlg::SaveAsText() {}
void CHistoryDlg::ShowMenu() {}
