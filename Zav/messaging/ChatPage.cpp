#include "ChatPage.h"
UINT CChatPage::s_nTypingQuietMs = 3000;
CChatPage* CChatPage::Create(HWND, CMessageWindowSettings*, MChatPageObserver*) { return nullptr; }
CChatPage::CChatPage(CMessageWindowSettings* s, MChatPageObserver* o)
    : m_pLogView(nullptr), m_pSendButton(nullptr), m_hInput(nullptr), m_nInputHeight(1), m_nLineHeight(0),
      m_nLineCount(1), m_nVisibleLines(1), m_bScrollBar(false), m_pSettings(s), m_pObserver(o) {}
CChatPage::~CChatPage() {}
bool CChatPage::GetInputText(CZavString&) const { return false; }
void CChatPage::ClearInput() {}
void CChatPage::InsertText(const CZavString&) {}
void CChatPage::InsertSmiley(int) {}
void CChatPage::ApplySettings(int) {}
bool CChatPage::CanEditCommand(int) { return false; }
void CChatPage::DoEditCommand(int) {}
void CChatPage::ShowInputMenu(POINT) {}
void CChatPage::ApplyInputFont() {}
void CChatPage::UpdateInputHeight() {}
void CChatPage::Layout() {}
int CChatPage::GetCaretIndex() const { return 0; }
void CChatPage::OnWindowPosChanged(WINDOWPOS*) {}
long CChatPage::OnMessage(unsigned int, WPARAM, LPARAM) { return 0; }
void CChatPage::OnCommand(int, int, HWND) {}
void CChatPage::OnTimer(unsigned int, TIMERPROC) {}
void CChatPage::OnChar(int, long) {}
void CChatPage::OnSetFocus(HWND) {}
HBRUSH CChatPage::OnCtlColor(HDC, HWND) { return nullptr; }
HBRUSH CChatPage::GetBkBrush() { return nullptr; }
void CChatPage::OnInitDialog() {}
void CChatPage::OnQuote(CMessageLogView*, const wchar_t*) {}
LRESULT CALLBACK CChatPage::InputProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
