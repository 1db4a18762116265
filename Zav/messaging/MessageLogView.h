// The read-only, custom-drawn and scrollable window that shows one conversation: taps
// and drags select or scroll, a keyboard caret moves through the text, links open, and
// Copy, Copy all and Quote hand the text on.
#pragma once
#include <windows.h>
#include "ZavWMUI_Wnd.h"
#include "LogEntryInfo.h"
#include "PopupMenuModel.h"

class CMessageLog;
class CMessageLogView;
class CMessageWindowSettings;

class MMessageLogViewObserver
{
public:
    // The text is valid only during the call.
    virtual void OnQuote(CMessageLogView* view, const wchar_t* text) = 0;
};

// How the view shows its context menu: the menu, the bounds to keep it in, the anchor
// (screen coordinates), the placement and the owner window; the choice comes back.
typedef PopupMenuChoice (*LogMenuShow)(const CPopupMenu& menu, const RECT& bounds, POINT anchor, int placement,
                                        HWND owner);
// null: the program's popup menu window. Returns the previous one.
LogMenuShow SetLogMenuShow(LogMenuShow show);

class CMessageLogView : public UI::CZavWMUI_ScrollWnd
{
public:
    enum { COMMAND_COPY = 0, COMMAND_COPY_ALL = 1, COMMAND_QUOTE = 2 };
    enum { DRAG_IDLE = 0, DRAG_PRESSED = 1, DRAG_SELECTING = 2, DRAG_SCROLLING = 3 };
    static const UINT_PTR kAutoScrollTimer = 3000;
    static const UINT kAutoScrollPeriod = 200;

    static CMessageLogView* Create(HWND parent, const RECT& rect, CMessageWindowSettings* settings,
                                   MMessageLogViewObserver* observer, int noSmilies);
    ~CMessageLogView() override;

    void AddEntry(const CLogEntryInfo& info);
    void AddEntries(const CZavArray<CLogEntryInfo>& infos);
    void SetMessageIcon(int number, int icon);
    void Relayout();
    void Clear();
    void Copy();
    void CopyAll();
    void Quote();
    void DoCommand(int command);
    int CanDoCommand(int command);
    void FindFirst(const wchar_t* pattern, int wholeWord, int matchCase);
    void FindNext(const wchar_t* pattern, int wholeWord, int matchCase);
    void GetText(wchar_t*& text);
    void ShowContextMenu(POINT clientPoint);
    CMessageLog* GetLog() { return m_pLog; }

    void OnWindowPosChanged(WINDOWPOS* pos) override;
    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(unsigned int id, TIMERPROC proc) override;
    void OnKeyDown(int key) override;
    void OnChar(int character, long keyData) override;
    void OnLButtonDown(int keys, POINT point) override;
    void OnLButtonUp(int keys, POINT point) override;
    void OnMouseMove(int keys, POINT point) override;
    void OnSetFocus(HWND lost) override;
    void OnKillFocus(HWND gets) override;
    void Paint(HDC dc) override;
    HBRUSH GetBkBrush() override;
    void OnScroll() override;

    bool HasSelection() const { return m_anchor.x != m_end.x || m_anchor.y != m_end.y; }
    int GetDragState() const { return m_nDragState; }
    int GetAutoScroll() const { return m_nAutoScroll; }
    POINT GetSelectionAnchor() const { return m_anchor; }
    POINT GetSelectionEnd() const { return m_end; }

private:
    CMessageLogView(CMessageWindowSettings* settings, MMessageLogViewObserver* observer);
    void UpdateScrollForNewEntries();
    void PlaceCaret(POINT documentPoint);
    void UpdateCaretPos();
    void ApplySelection();
    void MoveCaretBy(int move);
    void FocusNeighbour(int previous);
    void ScrollTo(int position);
    void StopAutoScroll();
    int TextHeight() const;

    CMessageLog* m_pLog;
    int m_nDragState;
    POINT m_press;
    POINT m_anchor;
    POINT m_end;
    int m_nLastDragY;
    int m_nAutoScroll;
    CMessageWindowSettings* m_pSettings;
    MMessageLogViewObserver* m_pObserver;
};
