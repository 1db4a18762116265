#include "MessageToolbar.h"
CMessageToolbar* CMessageToolbar::Create(HWND, const RECT&, CMessageWindowSettings*, MMessageToolbarObserver*) { return nullptr; }
CMessageToolbar::CMessageToolbar(CMessageWindowSettings* s, MMessageToolbarObserver* o)
    : m_pSmiliesBar(nullptr), m_pSmiliesButton(nullptr), m_pSendButton(nullptr), m_pSettings(s), m_pObserver(o) {}
CMessageToolbar::~CMessageToolbar() {}
void CMessageToolbar::Layout() {}
int CMessageToolbar::DefaultHeight() { return 25; }
void CMessageToolbar::OnCreate() {}
void CMessageToolbar::OnWindowPosChanged(WINDOWPOS*) {}
long CMessageToolbar::OnMessage(unsigned int, WPARAM, LPARAM) { return 0; }
void CMessageToolbar::OnCommand(int, int, HWND) {}
void CMessageToolbar::OnChar(int, long) {}
void CMessageToolbar::OnSetFocus(HWND) {}
HBRUSH CMessageToolbar::GetBkBrush() { return nullptr; }
void CMessageToolbar::OnSmileyClicked(CSmiliesBar*, int) {}
