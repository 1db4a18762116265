// The chat page: one tab's content, the contact's log above an input that grows with its
// text and an optional send button; it reports "send" and typing to the message window.
#pragma once
#include <windows.h>
#include "ZavString.h"
#include "ZavWMUI_Dlg.h"
#include "MessageLogView.h"

class CChatPage;
class CImageButton;
class CMessageWindowSettings;

// Implemented by the message window. The slot order is fixed.
class MChatPageObserver
{
public:
    virtual void OnSend(CChatPage* page) = 0;
    // state: TYPING_ON or TYPING_OFF.
    virtual void OnTyping(CChatPage* page, int state) = 0;
};

// The message window owns the page through its tab; the page owns its three children.
class CChatPage : public UI::CZavWMUI_TabPan, public MMessageLogViewObserver
{
public:
    enum { TYPING_ON = 0, TYPING_OFF = 1 };
    enum { EDIT_CUT = 0, EDIT_COPY = 1, EDIT_COPY_ALL = 2, EDIT_PASTE = 3, EDIT_QUOTE = 4 };
    // Input menu commands; replies follow from MENU_REPLY_FIRST.
    enum { MENU_CUT = 0, MENU_COPY = 1, MENU_COPY_ALL = 2, MENU_PASTE = 3, MENU_REPLY_FIRST = 4 };
    static const UINT_PTR kTypingTimer = 5000;
    // Quiet time after the last change before "stopped" is reported; tests may shorten it.
    static UINT s_nTypingQuietMs;

    // A hidden empty tab page of the parent; the children are made at initialisation.
    static CChatPage* Create(HWND parent, CMessageWindowSettings* settings, MChatPageObserver* observer);
    ~CChatPage() override;

    // The input's text less one trailing CR LF; false (out unchanged) when nothing is left.
    bool GetInputText(CZavString& out) const;
    void ClearInput();
    // Replaces the selection (not undoable) and reports typing.
    void InsertText(const CZavString& text);
    // The first code of the pack's smiley, through InsertText.
    void InsertSmiley(int index);
    // 0: the log lays out again; 1: the input font again.
    void ApplySettings(int code);
    bool CanEditCommand(int command);
    void DoEditCommand(int command);
    // The tap-and-hold menu at a point of the page's client area.
    void ShowInputMenu(POINT clientPoint);

    void ApplyInputFont();
    void UpdateInputHeight();
    void Layout();

    CMessageLogView* GetLogView() const { return m_pLogView; }
    HWND GetInput() const { return m_hInput; }
    CImageButton* GetSendButton() const { return m_pSendButton; }
    int GetInputHeight() const { return m_nInputHeight; }
    int GetLineHeight() const { return m_nLineHeight; }
    int GetLineCount() const { return m_nLineCount; }
    int GetVisibleLines() const { return m_nVisibleLines; }
    bool HasInputScrollBar() const { return m_bScrollBar; }
    // The character index at the caret (0 without a caret).
    int GetCaretIndex() const;

    // ---- Overrides ----
    void OnWindowPosChanged(WINDOWPOS* pos) override;
    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override;
    void OnCommand(int code, int id, HWND control) override;
    void OnTimer(unsigned int id, TIMERPROC proc) override;
    void OnChar(int character, long keyData) override;
    void OnSetFocus(HWND lost) override;
    HBRUSH OnCtlColor(HDC dc, HWND control) override;
    HBRUSH GetBkBrush() override;
    void OnInitDialog() override;

    void OnQuote(CMessageLogView* view, const wchar_t* text) override;

private:
    CChatPage(CMessageWindowSettings* settings, MChatPageObserver* observer);
    CChatPage(const CChatPage&) = delete;
    CChatPage& operator=(const CChatPage&) = delete;

    static LRESULT CALLBACK InputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // true when the key was handled here.
    bool OnInputKeyDown(WPARAM key);
    void ReportTyping();
    void ReadLineCount();
    int InputTextLength() const;
    void MoveFocusOut(bool previous);
    void DoCopyAll();

    CMessageLogView* m_pLogView;
    CImageButton* m_pSendButton;
    HWND m_hInput;
    int m_nInputHeight;
    int m_nLineHeight;
    int m_nLineCount;
    int m_nVisibleLines;
    bool m_bScrollBar;
    bool m_bClearing;
    CMessageWindowSettings* m_pSettings;
    MChatPageObserver* m_pObserver;
};
