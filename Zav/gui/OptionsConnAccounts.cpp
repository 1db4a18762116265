// The options dialog's Connection and Accounts pages.
#include "OptionsConnAccounts.h"
#include "OptionsEditorsRes.h"
#include "ProgramTexts.h"

namespace
{
CAccountsOptionsPage::DeleteQuestion s_pDeleteQuestion = nullptr;
}

CConnectionOptionsPage::CConnectionOptionsPage() {}
CConnectionOptionsPage::~CConnectionOptionsPage() {}
CZavString CConnectionOptionsPage::GetTitle() { return ProgramText(54); }
CZavArray<int> CConnectionOptionsPage::GetIcons()
{
    CZavArray<int> icons(1);
    icons.Add(55);
    return icons;
}
ZavTabDlg::TDialogInfo CConnectionOptionsPage::GetDialog()
{
    ZavTabDlg::TDialogInfo info = {GetProgramInstance(), IDD_OE_CONNECTION};
    return info;
}
void CConnectionOptionsPage::OnInitDialog() {}
int CConnectionOptionsPage::DoDataExchange(int /*save*/) { return 1; }
void CConnectionOptionsPage::OnCommand(int code, int id, HWND control) { CZavWMUI_Dlg::OnCommand(code, id, control); }
HBRUSH CConnectionOptionsPage::GetBkBrush() { return GetDialogBkBrush(); }
COLORREF CConnectionOptionsPage::GetTextColor() { return GetDialogTextColor(); }
CConnectionSettings CConnectionOptionsPage::ReadControls() const { return CConnectionSettings(); }
void CConnectionOptionsPage::ApplyEnabling() {}

CAccountsOptionsPage::CAccountsOptionsPage() {}
CAccountsOptionsPage::~CAccountsOptionsPage() {}
CZavString CAccountsOptionsPage::GetTitle() { return ProgramText(53); }
CZavArray<int> CAccountsOptionsPage::GetIcons()
{
    CZavArray<int> icons(1);
    icons.Add(54);
    return icons;
}
ZavTabDlg::TDialogInfo CAccountsOptionsPage::GetDialog()
{
    ZavTabDlg::TDialogInfo info = {GetProgramInstance(), IDD_OE_ACCOUNTS};
    return info;
}
void CAccountsOptionsPage::OnInitDialog() {}
int CAccountsOptionsPage::DoDataExchange(int /*save*/) { return 1; }
void CAccountsOptionsPage::OnCommand(int code, int id, HWND control) { CZavWMUI_Dlg::OnCommand(code, id, control); }
void CAccountsOptionsPage::OnNotify(HWND /*from*/, int /*id*/, int /*code*/, NMHDR* /*header*/) {}
void CAccountsOptionsPage::OnDrawItem(int /*id*/, DRAWITEMSTRUCT* /*item*/) {}
void CAccountsOptionsPage::OnMeasureItem(int /*id*/, MEASUREITEMSTRUCT* /*item*/) {}
void CAccountsOptionsPage::OnWindowPosChanged(WINDOWPOS* /*pos*/) {}
HBRUSH CAccountsOptionsPage::GetBkBrush() { return GetDialogBkBrush(); }
COLORREF CAccountsOptionsPage::GetTextColor() { return GetDialogTextColor(); }
void CAccountsOptionsPage::AddAccount() {}
bool CAccountsOptionsPage::AddAccountOfProtocol(unsigned int /*protocolIndex*/) { return false; }
void CAccountsOptionsPage::OpenSettings() {}
void CAccountsOptionsPage::DeleteSelected() {}
void CAccountsOptionsPage::MoveSelected(int /*step*/) {}
int CAccountsOptionsPage::GetSelectedRow() const { return -1; }
int CAccountsOptionsPage::GetRowCount() const { return 0; }
unsigned int CAccountsOptionsPage::GetRowAccount(int /*row*/) const { return 0; }
void CAccountsOptionsPage::SetDeleteQuestion(DeleteQuestion question) { s_pDeleteQuestion = question; }
void CAccountsOptionsPage::FillList() {}
int CAccountsOptionsPage::InsertRow(int /*index*/, unsigned int /*accountId*/) { return -1; }
void CAccountsOptionsPage::SelectRow(int /*row*/) {}
void CAccountsOptionsPage::Layout() {}
