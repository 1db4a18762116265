// The message toolbar: the smilies bar, the select-smilies button and the send button in a
// strip along the bottom of the message window.
#pragma once
#include <windows.h>
#include "ZavWMUI_Wnd.h"
#include "SmiliesBar.h"

class CMessageToolbar;
class CImageButton;
class CMessageWindowSettings;

// Implemented by the message window. The slot order is fixed.
class MMessageToolbarObserver
{
public:
    virtual void OnSmileyChosen(CMessageToolbar* toolbar, int smileyIndex) = 0;
    virtual void OnSmiliesButton(CMessageToolbar* toolbar) = 0;
    virtual void OnSendButton(CMessageToolbar* toolbar) = 0;
};

// The message window owns the toolbar; the toolbar owns its three children.
class CMessageToolbar : public UI::CZavWMUI_Wnd, public MSmiliesBarObserver
{
public:
    // A visible tab-stop child at the rectangle. Null when the window can't be made.
    static CMessageToolbar* Create(HWND parent, const RECT& rect, CMessageWindowSettings* settings,
                                   MMessageToolbarObserver* observer);
    ~CMessageToolbar() override;

    // Places the children for the current size and button settings.
    void Layout();
    // The toolbar's height for the screen.
    static int DefaultHeight();

    CSmiliesBar* GetSmiliesBar() const { return m_pSmiliesBar; }
    CImageButton* GetSmiliesButton() const { return m_pSmiliesButton; }
    CImageButton* GetSendButton() const { return m_pSendButton; }

    void OnCreate() override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;
    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override;
    void OnCommand(int code, int id, HWND control) override;
    void OnChar(int character, long keyData) override;
    void OnSetFocus(HWND lost) override;
    HBRUSH GetBkBrush() override;

    void OnSmileyClicked(CSmiliesBar* bar, int smileyIndex) override;

private:
    CMessageToolbar(CMessageWindowSettings* settings, MMessageToolbarObserver* observer);
    CMessageToolbar(const CMessageToolbar&) = delete;
    CMessageToolbar& operator=(const CMessageToolbar&) = delete;

    // The shown children in focus order: bar, smilies button, send button.
    int ShownChildren(HWND children[3]) const;
    void LeaveToolbar(bool previous);

    CSmiliesBar* m_pSmiliesBar;
    CImageButton* m_pSmiliesButton;
    CImageButton* m_pSendButton;
    CMessageWindowSettings* m_pSettings;
    MMessageToolbarObserver* m_pObserver;
};
