#include "MessageWindowSettingsDlg.h"

CMessageWindowSettingsPage::CMessageWindowSettingsPage(int code, CMessageWindowSettings* settings, MMessageWindowSettingsObserver* observer)
    : m_nCode(code), m_pObserver(observer), m_bChanged(false), m_pSettings(settings) {}
CMessageWindowSettingsPage::~CMessageWindowSettingsPage() {}
CZavString CMessageWindowSettingsPage::GetTitle() { return CZavString(); }
CZavArray<int> CMessageWindowSettingsPage::GetIcons() { return CZavArray<int>(); }
ZavTabDlg::TDialogInfo CMessageWindowSettingsPage::GetDialog() { ZavTabDlg::TDialogInfo info = {nullptr, 0}; return info; }
void CMessageWindowSettingsPage::OnInitDialog() {}
int CMessageWindowSettingsPage::DoDataExchange(int /*save*/) { return 1; }
void CMessageWindowSettingsPage::OnCommand(int /*code*/, int /*id*/, HWND /*control*/) {}
HBRUSH CMessageWindowSettingsPage::GetBkBrush() { return nullptr; }
COLORREF CMessageWindowSettingsPage::GetTextColor() { return 0; }

CMessageWindowSettingsDlg::CMessageWindowSettingsDlg(CMessageWindowSettings* settings, MMessageWindowSettingsObserver* observer)
    : CTabbedPagesDlg(230, 229), m_pSettings(settings), m_pObserver(observer) {}
void CMessageWindowSettingsDlg::Run(HWND /*parent*/, CMessageWindowSettings* /*settings*/, MMessageWindowSettingsObserver* /*observer*/) {}
void CMessageWindowSettingsDlg::GetPages(CZavArray<ZavTabDlg::IPan*>& /*pages*/, int& first) { first = 0; }
