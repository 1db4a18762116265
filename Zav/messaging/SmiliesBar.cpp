#include "SmiliesBar.h"
CSmiliesBar* CSmiliesBar::Create(HWND, const RECT&, MSmiliesBarObserver*) { return nullptr; }
CSmiliesBar::CSmiliesBar(MSmiliesBarObserver* o) : m_nSelection(-1), m_bNeedsFill(true), m_pObserver(o) {}
CSmiliesBar::~CSmiliesBar() {}
void CSmiliesBar::Fill() {}
void CSmiliesBar::AddSmiley(int) {}
void CSmiliesBar::Reset() {}
int CSmiliesBar::CellWidth(const CSmileyWidget*) { return 38; }
void CSmiliesBar::OnWindowPosChanged(WINDOWPOS*) {}
long CSmiliesBar::OnMessage(unsigned int, WPARAM, LPARAM) { return 0; }
void CSmiliesBar::OnKeyDown(int) {}
void CSmiliesBar::OnChar(int, long) {}
void CSmiliesBar::OnLButtonDown(int, POINT) {}
void CSmiliesBar::OnSetFocus(HWND) {}
void CSmiliesBar::OnKillFocus(HWND) {}
void CSmiliesBar::Paint(HDC) {}
HBRUSH CSmiliesBar::GetBkBrush() { return nullptr; }
