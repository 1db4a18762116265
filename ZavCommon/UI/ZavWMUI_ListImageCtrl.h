// Image grid of equal cells in rows and columns, with a highlight moved by stylus and arrows.
#pragma once
#include "ZavWMUI_Wnd.h"

namespace UI
{

// Draws nothing of the images: RedrawImage and LayoutItem belong to the derived class.
// Owns neither its observer nor its images. Create it with CZavWMUI_ScrollWnd::Create.
class ZAVCOMMON_API CZavWMUI_ListImageCtrl : public CZavWMUI_ScrollWnd
{
public:
    // Implemented by the owner; not owned by the control.
    class MLICtrlObserver
    {
    public:
        // A tap on an image, or Enter with an image highlighted.
        virtual void OnImageChosen(CZavWMUI_ListImageCtrl* control, int index) = 0;
        // The highlight moved with an arrow key.
        virtual void OnImageSelected(CZavWMUI_ListImageCtrl* control, int index) = 0;

    protected:
        ~MLICtrlObserver() {}
    };

    CZavWMUI_ListImageCtrl(MLICtrlObserver* observer, int count, int width, int height, int horizontalGap,
                           int verticalGap);

    // Draws one image in its cell (client coordinates); the base draws nothing.
    virtual void RedrawImage(int index, const RECT& cell, HDC dc);
    // Places what belongs to a cell (client coordinates); the base does nothing.
    virtual void LayoutItem(int index, const RECT& cell);

    int GetSelectImage() const { return m_nSelection; }
    // An index outside the images becomes 0; the observer is not told. Returns the selection.
    int SetSelectImage(int index);

    void OnCreate() override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;
    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override;
    void OnKeyDown(int key) override;
    void OnLButtonDown(int keys, POINT point) override;
    void Paint(HDC dc) override;
    void OnScroll() override;

protected:
    void Layout();
    // False for an index that has no cell.
    bool GetCellRect(int index, RECT* cell) const;
    int HitTest(int x, int y) const;
    void BringSelectionIntoView();
    void MoveSelection(int index);

    int m_nCount;
    int m_nWidth;
    int m_nHeight;
    int m_nColumns;
    int m_nRows;
    int m_nHGap;
    int m_nVGap;
    int m_nSelection;
    MLICtrlObserver* m_pObserver;
    // Client size of the last layout, so a move alone does not lay out again.
    int m_nLayoutWidth;
    int m_nLayoutHeight;
};

} // namespace UI
