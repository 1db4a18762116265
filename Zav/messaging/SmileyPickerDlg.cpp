#include "SmileyPickerDlg.h"

int g_nLastChosenSmiley = 0;
void SetSmileyPickerNotifications(CNotificationManager* /*manager*/) {}
bool CreateImageGridWindow(UI::CZavWMUI_ScrollWnd* /*grid*/, HWND /*parent*/, const RECT& /*rect*/) { return false; }

CSmileyListImageCtrl::CSmileyListImageCtrl(MLICtrlObserver* observer, int count, int width, int height, int hGap, int vGap)
    : CZavWMUI_ListImageCtrl(observer, count, width, height, hGap, vGap), m_widgets(10) {}
CSmileyListImageCtrl::~CSmileyListImageCtrl() {}
void CSmileyListImageCtrl::OnCreate() { CZavWMUI_ListImageCtrl::OnCreate(); }
void CSmileyListImageCtrl::LayoutItem(int /*index*/, const RECT& /*cell*/) {}
CSmileyWidget* CSmileyListImageCtrl::GetWidget(int /*index*/) const { return nullptr; }

CSmileyFloatListImageCtrl::CSmileyFloatListImageCtrl(MFLICtrlObserver* observer, int hGap, int vGap)
    : CZavWMUI_FloatListImageCtrl(observer, hGap, vGap), m_widgets(10) {}
CSmileyFloatListImageCtrl::~CSmileyFloatListImageCtrl() {}
void CSmileyFloatListImageCtrl::OnCreate() { CZavWMUI_FloatListImageCtrl::OnCreate(); }
void CSmileyFloatListImageCtrl::LayoutItem(int /*index*/, const RECT& /*cell*/) {}
CSmileyWidget* CSmileyFloatListImageCtrl::GetWidget(int /*index*/) const { return nullptr; }
bool CSmileyFloatListImageCtrl::GetCell(int /*index*/, RECT& /*cell*/) const { return false; }

CSmileyPickerDlg::CSmileyPickerDlg(bool compactMode) : m_pGrid(nullptr), m_pCompactGrid(nullptr), m_bCompactMode(compactMode) {}
CSmileyPickerDlg::~CSmileyPickerDlg() {}
int CSmileyPickerDlg::DoModal(HWND /*parent*/) { return 2; }
HBRUSH CSmileyPickerDlg::GetBkBrush() { return nullptr; }
COLORREF CSmileyPickerDlg::GetTextColor() { return 0; }
void CSmileyPickerDlg::OnInitDialog() {}
int CSmileyPickerDlg::DoDataExchange(int /*save*/) { return 1; }
void CSmileyPickerDlg::OnScreenSizeChanged() {}
int CSmileyPickerDlg::GetSoftKeyCap(TSoftKey /*key*/, CZavString& /*caption*/) { return 0; }
void CSmileyPickerDlg::OnSoftKey(TSoftKey /*key*/) {}
void CSmileyPickerDlg::OnImageChosen(UI::CZavWMUI_ListImageCtrl* /*control*/, int /*index*/) {}
void CSmileyPickerDlg::OnImageSelected(UI::CZavWMUI_ListImageCtrl* /*control*/, int /*index*/) {}
void CSmileyPickerDlg::OnImageChosen(UI::CZavWMUI_FloatListImageCtrl* /*control*/, int /*index*/) {}
void CSmileyPickerDlg::OnImageSelected(UI::CZavWMUI_FloatListImageCtrl* /*control*/, int /*index*/) {}
int CSmileyPickerDlg::GetSelection() const { return 0; }
