// Window framework: one object bound to one platform window, messages turned into virtual calls.
#pragma once
#include "ZavCommonApi.h"
#include <windows.h>

namespace UI
{

// Holds the window handle and dispatches its messages. The virtual operations keep this
// order: the plug-ins are compiled against it. The owner of the object deletes it; the
// destructor destroys the window when it still exists.
class ZAVCOMMON_API CZavWMUI_WndBase
{
public:
    CZavWMUI_WndBase();
    virtual ~CZavWMUI_WndBase();

    // ---- Message handlers (base: nothing) ----
    // Creation (for dialogs: initialisation), after the handle is stored.
    virtual void OnCreate();
    virtual void OnWindowPosChanged(WINDOWPOS* pos);
    // Every message the framework does not map; its result is the window procedure's result.
    virtual long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam);
    virtual void OnCommand(int code, int id, HWND control);
    virtual void OnNotify(HWND from, int id, int code, NMHDR* header);
    virtual void OnDrawItem(int id, DRAWITEMSTRUCT* item);
    virtual void OnMeasureItem(int id, MEASUREITEMSTRUCT* item);
    virtual void OnTimer(unsigned int id, TIMERPROC proc);
    virtual void OnKeyDown(int key);
    virtual void OnKeyUp(int key);
    virtual void OnChar(int character, long keyData);
    virtual void OnLButtonDown(int keys, POINT point);
    virtual void OnLButtonUp(int keys, POINT point);
    virtual void OnMouseMove(int keys, POINT point);
    virtual void OnSetFocus(HWND lost);
    virtual void OnKillFocus(HWND gets);
    // Colour of a child edit, list box, dialog, scroll bar or static; null: the framework's
    // transparent text in GetTextColor over GetBkBrush, aligned to the screen.
    virtual HBRUSH OnCtlColor(HDC dc, HWND control);
    virtual void OnClose();
    // Draws into the off-screen bitmap, already filled with GetBkBrush.
    virtual void Paint(HDC dc);
    // The stock hollow brush, which fills nothing.
    virtual HBRUSH GetBkBrush();
    virtual COLORREF GetTextColor();

    operator HWND__*() const { return m_hWnd; }

    // ---- Position and visibility (one-line forwards) ----
    // Non-zero shows and raises to the top of the siblings; zero hides, order unchanged.
    void Show(int show);
    void Move(int x, int y);
    void Resize(int width, int height);
    void MoveAndResize(int x, int y, int width, int height);
    void MoveAndResize(const RECT& rect);
    void UpInZOrder();
    void Redraw();
    void RedrawNow();
    bool IsVisible() const;
    HWND Parent() const;
    int GetClientWidth() const;
    int GetClientHeight() const;

protected:
    // Dispatch shared by windows and dialogs, once the object is bound.
    LRESULT WndProc(unsigned int message, WPARAM wParam, LPARAM lParam);
    void PaintWnd();

    HWND m_hWnd;
};

// A custom child window of the class "ZAVWNDCLASS".
class ZAVCOMMON_API CZavWMUI_Wnd : public CZavWMUI_WndBase
{
public:
    // Registers the class on first use and creates a child with the style given plus
    // WS_CHILD. 0 only when the class can't be registered, else 1.
    int Create(HINSTANCE instance, HWND parent, DWORD style, const RECT& rect);

    static LRESULT CALLBACK sWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// A custom window with a vertical scroll bar stepped by the scroll tic.
class ZAVCOMMON_API CZavWMUI_ScrollWnd : public CZavWMUI_Wnd
{
public:
    explicit CZavWMUI_ScrollWnd(int scrollTic = 10);

    // Called after the scroll bar moved the position.
    virtual void OnScroll();

    // Create with the style plus border, vertical scroll bar and tab stop.
    int Create(HINSTANCE instance, HWND parent, DWORD style, const RECT& rect);

    void SetScrollInfo(int min, int max, int page, int position);
    void SetScrollInfo(int min, int max, int page);
    // The platform clamps the position to the range; OnScroll is not called.
    void SetScrollPos(int position);
    void GetScrollRange(int* min, int* max) const;
    int GetScrollMinRange() const;
    int GetScrollMaxRange() const;
    int GetScrollPos() const;
    int GetScrollPage() const;
    int GetScrollTic() const { return m_nScrollTic; }
    void SetScrollTic(int tic) { m_nScrollTic = tic; }

    void OnCreate() override;
    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override;

protected:
    int m_nScrollTic;
};

} // namespace UI
