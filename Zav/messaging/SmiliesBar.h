// The smilies bar: as many smilies of the loaded pack as fit, the last picked first; a tap
// or Enter tells the observer which one was chosen.
#pragma once
#include <windows.h>
#include <deque>
#include "ZavWMUI_Wnd.h"

class CSmiliesBar;
class CSmileyWidget;

class MSmiliesBarObserver
{
public:
    virtual void OnSmileyClicked(CSmiliesBar* bar, int smileyIndex) = 0;
};

// The toolbar owns the bar; the bar owns its widgets.
class CSmiliesBar : public UI::CZavWMUI_Wnd
{
public:
    // A visible, bordered tab-stop child. Null when the window can't be made.
    static CSmiliesBar* Create(HWND parent, const RECT& rect, MSmiliesBarObserver* observer);
    ~CSmiliesBar() override;

    // Empties the bar and adds the pack's first smilies that fit, smiley 0 leftmost.
    void Fill();
    // Puts a smiley first unless it is shown already.
    void AddSmiley(int smileyIndex);
    // Empties the bar until the next fill (before the pack is replaced).
    void Reset();

    int GetWidgetCount() const { return static_cast<int>(m_widgets.size()); }
    CSmileyWidget* GetWidget(int index) const { return m_widgets[index]; }
    int GetSelection() const { return m_nSelection; }
    bool NeedsFill() const { return m_bNeedsFill; }
    // A cell: max(38 scaled, the widget's width).
    static int CellWidth(const CSmileyWidget* widget);

    void OnWindowPosChanged(WINDOWPOS* pos) override;
    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override;
    void OnKeyDown(int key) override;
    void OnChar(int character, long keyData) override;
    void OnLButtonDown(int keys, POINT point) override;
    void OnSetFocus(HWND lost) override;
    void OnKillFocus(HWND gets) override;
    void Paint(HDC dc) override;
    HBRUSH GetBkBrush() override;

private:
    explicit CSmiliesBar(MSmiliesBarObserver* observer);
    CSmiliesBar(const CSmiliesBar&) = delete;
    CSmiliesBar& operator=(const CSmiliesBar&) = delete;

    void DeleteWidgets();
    void TrimToWidth();
    void PlaceWidgets();
    void FocusNeighbour(bool previous);

    std::deque<CSmileyWidget*> m_widgets;
    int m_nSelection;
    bool m_bNeedsFill;
    MSmiliesBarObserver* m_pObserver;
};
