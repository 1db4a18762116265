// The smiley picker: a full-screen grid of the loaded pack's smilies, either in equal cells
// of the largest smiley's size or, in compact mode, in cells of each smiley's own size.
#pragma once
#include <windows.h>
#include "ZavArray.h"
#include "ZavWMUI_BigDlg.h"
#include "ZavWMUI_ListImageCtrl.h"
#include "ZavWMUI_FloatListImageCtrl.h"

class CSmileyWidget;
class CNotificationManager;

// The smiley chosen last, program-wide: the picker starts on it and leaves its choice in it.
extern int g_nLastChosenSmiley;

// Where the picker's "not loaded" warning goes; set by the main window (null: nowhere).
void SetSmileyPickerNotifications(CNotificationManager* manager);

// Creates a grid control's scrolling window, visible, as a child of the parent at the
// rectangle; false when the window can't be made.
bool CreateImageGridWindow(UI::CZavWMUI_ScrollWnd* grid, HWND parent, const RECT& rect);

// Equal cells; one widget per smiley of the pack, owned and deleted with the control.
class CSmileyListImageCtrl : public UI::CZavWMUI_ListImageCtrl
{
public:
    CSmileyListImageCtrl(MLICtrlObserver* observer, int count, int width, int height, int horizontalGap,
                         int verticalGap);
    ~CSmileyListImageCtrl() override;

    void OnCreate() override;
    void LayoutItem(int index, const RECT& cell) override;
    // The dialog's skin background between the cells.
    HBRUSH GetBkBrush() override;

    int GetWidgetCount() const { return m_widgets.GetCount(); }
    CSmileyWidget* GetWidget(int index) const;

private:
    CZavArray<CSmileyWidget*> m_widgets;
};

// Cells of each smiley's own size, flowing into rows; the widgets as above.
class CSmileyFloatListImageCtrl : public UI::CZavWMUI_FloatListImageCtrl
{
public:
    CSmileyFloatListImageCtrl(MFLICtrlObserver* observer, int horizontalGap, int verticalGap);
    ~CSmileyFloatListImageCtrl() override;

    void OnCreate() override;
    void LayoutItem(int index, const RECT& cell) override;
    HBRUSH GetBkBrush() override;

    int GetWidgetCount() const { return m_widgets.GetCount(); }
    CSmileyWidget* GetWidget(int index) const;
    // The cell of a smiley in client coordinates; false past the end.
    bool GetCell(int index, RECT& cell) const;

private:
    CZavArray<CSmileyWidget*> m_widgets;
};

// Run on the stack: DoModal, then destroyed; the destructor deletes the grid.
class CSmileyPickerDlg : public UI::CZavWMUI_BigDlg,
                         public UI::CZavWMUI_ListImageCtrl::MLICtrlObserver,
                         public UI::CZavWMUI_FloatListImageCtrl::MFLICtrlObserver
{
public:
    explicit CSmileyPickerDlg(bool compactMode);
    ~CSmileyPickerDlg() override;

    // 1 when a smiley was chosen (g_nLastChosenSmiley then holds it), 2 otherwise; with the
    // pack not loaded a warning is queued and the dialog does not open.
    int DoModal(HWND parent);

    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;
    void OnInitDialog() override;
    int DoDataExchange(int save) override;
    void OnScreenSizeChanged() override;
    int GetSoftKeyCap(TSoftKey key, CZavString& caption) override;
    void OnSoftKey(TSoftKey key) override;

    void OnImageChosen(UI::CZavWMUI_ListImageCtrl* control, int index) override;
    void OnImageSelected(UI::CZavWMUI_ListImageCtrl* control, int index) override;
    void OnImageChosen(UI::CZavWMUI_FloatListImageCtrl* control, int index) override;
    void OnImageSelected(UI::CZavWMUI_FloatListImageCtrl* control, int index) override;

    // The active grid; the other one is null.
    CSmileyListImageCtrl* GetGrid() const { return m_pGrid; }
    CSmileyFloatListImageCtrl* GetCompactGrid() const { return m_pCompactGrid; }

private:
    int GetSelection() const;

    CSmileyListImageCtrl* m_pGrid;
    CSmileyFloatListImageCtrl* m_pCompactGrid;
    bool m_bCompactMode;
};
