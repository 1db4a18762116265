// The smiley picker and its two grids of smiley widgets.
#include "SmileyPickerDlg.h"
#include <new>
#include "SmileyPack.h"
#include "SmileyWidget.h"
#include "Notifications.h"
// The program-wide texts, module and dialog colours, not the messaging side's own table.
#include "../gui/ProgramTexts.h"
#include "ZavGuiRes.h"

int g_nLastChosenSmiley = 0;

namespace
{
const int kTextNotLoaded = 130, kTextCancel = 229, kTextSelect = 241;
const int kCellGap = 1;

CNotificationManager* g_pPickerNotifications = nullptr;

// The widget centred in its cell.
void CentreWidget(CSmileyWidget* widget, const RECT& cell)
{
    if (!widget)
        return;
    RECT rc;
    GetWindowRect(*widget, &rc);
    int width = rc.right - rc.left, height = rc.bottom - rc.top;
    SetWindowPos(*widget, nullptr, (cell.left + cell.right - width) / 2, (cell.top + cell.bottom - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DeleteWidgets(CZavArray<CSmileyWidget*>& widgets)
{
    for (int i = 0; i < widgets.GetCount(); ++i)
        delete widgets[i];
    widgets.RemoveAll();
}

int PackCount()
{
    CSmileyPack* pack = GetCurrentSmileyPack();
    return pack ? pack->GetCount() : 0;
}
} // namespace

void SetSmileyPickerNotifications(CNotificationManager* manager)
{
    g_pPickerNotifications = manager;
}

bool CreateImageGridWindow(UI::CZavWMUI_ScrollWnd* grid, HWND parent, const RECT& rect)
{
    if (!grid)
        return false;
    return grid->Create(GetModuleHandleW(nullptr), parent, WS_VISIBLE, rect) && static_cast<HWND>(*grid);
}

// ---- CSmileyListImageCtrl ----

CSmileyListImageCtrl::CSmileyListImageCtrl(MLICtrlObserver* observer, int count, int width, int height,
                                           int horizontalGap, int verticalGap)
    : CZavWMUI_ListImageCtrl(observer, count, width, height, horizontalGap, verticalGap), m_widgets(10)
{
}

CSmileyListImageCtrl::~CSmileyListImageCtrl()
{
    DeleteWidgets(m_widgets);
}

void CSmileyListImageCtrl::OnCreate()
{
    // A smiley without frames keeps its place (a null widget), so cell i stays smiley i.
    for (int i = 0; i < m_nCount; ++i)
        m_widgets.Add(CSmileyWidget::Create(m_hWnd, i));
    CZavWMUI_ListImageCtrl::OnCreate();
}

void CSmileyListImageCtrl::LayoutItem(int index, const RECT& cell)
{
    CentreWidget(GetWidget(index), cell);
}

HBRUSH CSmileyListImageCtrl::GetBkBrush()
{
    return GetDialogBkBrush();
}

CSmileyWidget* CSmileyListImageCtrl::GetWidget(int index) const
{
    return index >= 0 && index < m_widgets.GetCount() ? m_widgets[index] : nullptr;
}

// ---- CSmileyFloatListImageCtrl ----

CSmileyFloatListImageCtrl::CSmileyFloatListImageCtrl(MFLICtrlObserver* observer, int horizontalGap, int verticalGap)
    : CZavWMUI_FloatListImageCtrl(observer, horizontalGap, verticalGap), m_widgets(10)
{
}

CSmileyFloatListImageCtrl::~CSmileyFloatListImageCtrl()
{
    DeleteWidgets(m_widgets);
}

void CSmileyFloatListImageCtrl::OnCreate()
{
    CZavWMUI_FloatListImageCtrl::OnCreate();
    int count = PackCount();
    for (int i = 0; i < count; ++i)
    {
        CSmileyWidget* widget = CSmileyWidget::Create(m_hWnd, i);
        if (m_widgets.Add(widget) < 0)
        {
            delete widget;
            return;
        }
        int width = 1, height = 1;
        if (widget)
        {
            RECT rc;
            GetWindowRect(*widget, &rc);
            width = rc.right - rc.left;
            height = rc.bottom - rc.top;
        }
        AddItem(width, height);
    }
}

void CSmileyFloatListImageCtrl::LayoutItem(int index, const RECT& cell)
{
    CentreWidget(GetWidget(index), cell);
}

HBRUSH CSmileyFloatListImageCtrl::GetBkBrush()
{
    return GetDialogBkBrush();
}

CSmileyWidget* CSmileyFloatListImageCtrl::GetWidget(int index) const
{
    return index >= 0 && index < m_widgets.GetCount() ? m_widgets[index] : nullptr;
}

bool CSmileyFloatListImageCtrl::GetCell(int index, RECT& cell) const
{
    if (index < 0 || index >= m_aCells.GetCount())
        return false;
    cell = ScrolledCell(index);
    return true;
}

// ---- CSmileyPickerDlg ----

CSmileyPickerDlg::CSmileyPickerDlg(bool compactMode)
    : m_pGrid(nullptr), m_pCompactGrid(nullptr), m_bCompactMode(compactMode)
{
}

CSmileyPickerDlg::~CSmileyPickerDlg()
{
    delete m_pGrid;
    delete m_pCompactGrid;
}

int CSmileyPickerDlg::DoModal(HWND parent)
{
    CSmileyPack* pack = GetCurrentSmileyPack();
    if (!pack || !pack->IsLoaded())
    {
        if (g_pPickerNotifications)
            g_pPickerNotifications->ShowWarning(ProgramText(kTextNotLoaded));
        return IDCANCEL;
    }
    int result = CZavWMUI_Dlg::DoModal(IDD_ZAV_TABBED, GetProgramInstance(), parent);
    return result == IDOK ? IDOK : IDCANCEL;
}

HBRUSH CSmileyPickerDlg::GetBkBrush()
{
    return GetDialogBkBrush();
}

COLORREF CSmileyPickerDlg::GetTextColor()
{
    return GetDialogTextColor();
}

void CSmileyPickerDlg::OnInitDialog()
{
    CZavWMUI_BigDlg::OnInitDialog();
    delete m_pGrid;
    m_pGrid = nullptr;
    delete m_pCompactGrid;
    m_pCompactGrid = nullptr;

    RECT client;
    GetClientRect(m_hWnd, &client);
    UI::CZavWMUI_ScrollWnd* created = nullptr;
    if (!m_bCompactMode)
    {
        CSmileyPack* pack = GetCurrentSmileyPack();
        int count = PackCount();
        int width = 1, height = 1;
        for (int i = 0; i < count; ++i)
        {
            CSmiley* smiley = pack->GetSmiley(i);
            if (smiley && smiley->GetWidth() > width)
                width = smiley->GetWidth();
            if (smiley && smiley->GetHeight() > height)
                height = smiley->GetHeight();
        }
        m_pGrid = new (std::nothrow) CSmileyListImageCtrl(this, count, width, height, kCellGap, kCellGap);
        created = m_pGrid;
    }
    else
    {
        m_pCompactGrid = new (std::nothrow) CSmileyFloatListImageCtrl(this, kCellGap, kCellGap);
        created = m_pCompactGrid;
    }
    if (!CreateImageGridWindow(created, m_hWnd, client))
        return;
    SetFocus(*created);
    if (m_pGrid)
        g_nLastChosenSmiley = m_pGrid->SetSelectImage(g_nLastChosenSmiley);
    else
        g_nLastChosenSmiley = m_pCompactGrid->SetSelectImage(g_nLastChosenSmiley);
}

int CSmileyPickerDlg::GetSelection() const
{
    if (m_pGrid && static_cast<HWND>(*m_pGrid))
        return m_pGrid->GetSelectImage();
    if (m_pCompactGrid && static_cast<HWND>(*m_pCompactGrid))
        return m_pCompactGrid->GetSelectImage();
    return -1;
}

int CSmileyPickerDlg::DoDataExchange(int save)
{
    if (save)
    {
        int selected = GetSelection();
        if (selected >= 0)
            g_nLastChosenSmiley = selected;
    }
    return 1;
}

void CSmileyPickerDlg::OnScreenSizeChanged()
{
    UI::CZavWMUI_WndBase* grid = m_pGrid;
    if (!grid)
        grid = m_pCompactGrid;
    if (grid && static_cast<HWND>(*grid))
        grid->Resize(GetClientWidth(), GetClientHeight());
}

int CSmileyPickerDlg::GetSoftKeyCap(TSoftKey key, CZavString& caption)
{
    caption = ProgramText(key == ESoftKeyLeft ? kTextSelect : kTextCancel);
    return 1;
}

void CSmileyPickerDlg::OnSoftKey(TSoftKey key)
{
    EndDialog(key == ESoftKeyLeft ? IDOK : IDCANCEL);
}

void CSmileyPickerDlg::OnImageChosen(UI::CZavWMUI_ListImageCtrl* /*control*/, int index)
{
    g_nLastChosenSmiley = index;
    EndDialog(IDOK);
}

void CSmileyPickerDlg::OnImageSelected(UI::CZavWMUI_ListImageCtrl* /*control*/, int /*index*/) {}

void CSmileyPickerDlg::OnImageChosen(UI::CZavWMUI_FloatListImageCtrl* /*control*/, int index)
{
    g_nLastChosenSmiley = index;
    EndDialog(IDOK);
}

void CSmileyPickerDlg::OnImageSelected(UI::CZavWMUI_FloatListImageCtrl* /*control*/, int /*index*/) {}
