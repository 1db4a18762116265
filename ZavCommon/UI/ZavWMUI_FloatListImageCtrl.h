// Image grid whose cells take each image's own size and flow into rows like words.
#pragma once
#include "ZavWMUI_Wnd.h"
#include "ZavArray.h"

namespace UI
{

// Cells come one per image through AddItem once the window exists. Draws nothing of the
// images itself; owns neither its observer nor its images.
class ZAVCOMMON_API CZavWMUI_FloatListImageCtrl : public CZavWMUI_ScrollWnd
{
public:
    // Implemented by the owner; not owned by the control.
    class MFLICtrlObserver
    {
    public:
        virtual void OnImageChosen(CZavWMUI_FloatListImageCtrl* control, int index) = 0;
        virtual void OnImageSelected(CZavWMUI_FloatListImageCtrl* control, int index) = 0;

    protected:
        ~MFLICtrlObserver() {}
    };

    CZavWMUI_FloatListImageCtrl(MFLICtrlObserver* observer, int horizontalGap, int verticalGap);

    virtual void RedrawImage(int index, const RECT& cell, HDC dc);
    virtual void LayoutItem(int index, const RECT& cell);

    // Appends a cell of the image's size; the window must exist.
    void AddItem(int width, int height);
    int GetSelectImage() const { return m_nSelection; }
    // An index outside the cells becomes 0; the observer is not told. Returns the selection.
    int SetSelectImage(int index);

    void OnCreate() override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;
    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override;
    void OnKeyDown(int key) override;
    void OnLButtonDown(int keys, POINT point) override;
    void Paint(HDC dc) override;
    void OnScroll() override;

protected:
    // Places cell i (its image size given) after the cells before it.
    void PlaceCell(int index, int clientWidth);
    void Relayout();
    void LayoutAll();
    void UpdateScrollRange(int position);
    RECT ScrolledCell(int index) const;
    int RowOf(int index) const;
    int RowEnd(int row) const;
    int HitTest(int x, int y) const;
    void BringSelectionIntoView();
    void MoveSelection(int index);

    int m_nHGap;
    int m_nVGap;
    int m_nSelection;
    CZavArray<RECT> m_aCells;
    CZavArray<int> m_aRowStarts;
    MFLICtrlObserver* m_pObserver;
    // Each image's own size: a row taller than an image must not make the image taller
    // when the layout is computed again.
    CZavArray<SIZE> m_aSizes;
    int m_nLayoutWidth;
    int m_nLayoutHeight;
};

} // namespace UI
