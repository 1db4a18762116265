#include "MessageWindow.h"
#include "SmiliesBar.h"

MessageMenuShow SetMessageMenuShow(MessageMenuShow show) { (void)show; return nullptr; }
PopupMenuChoice ShowMessageMenu(const CPopupMenu&, const RECT&, POINT, int, HWND) { return PopupMenuNothingChosen(); }

CMessageWindow::CMessageWindow(MMessageWindowObserver* observer) : m_pToolbar(nullptr), m_pObserver(observer) {}
CMessageWindow::~CMessageWindow() {}
void CMessageWindow::OpenTab(unsigned int, const CZavString&, const CZavArray<int>&) {}
void CMessageWindow::ActivateTab(unsigned int) {}
void CMessageWindow::CloseTab(unsigned int) {}
void CMessageWindow::SetVisible(bool) {}
void CMessageWindow::CloseAll() {}
CChatPage* CMessageWindow::GetPage(unsigned int) const { return nullptr; }
CChatPage* CMessageWindow::GetSelectedPage() const { return nullptr; }
void CMessageWindow::AddMessage(unsigned int, const CLogEntryInfo&) {}
void CMessageWindow::AddEntries(unsigned int, const CZavArray<CLogEntryInfo>&) {}
void CMessageWindow::AckMessage(unsigned int, const TMessageAck&) {}
CZavString CMessageWindow::GetYourName() const { return m_settings.m_strYourName; }
void CMessageWindow::ShowHistory(HWND, unsigned int) {}
void CMessageWindow::DropSmileyWidgets() {}
void CMessageWindow::SendCurrentText() {}
void CMessageWindow::RunSmileyPicker() {}
void CMessageWindow::ShowMenu(bool) {}
void CMessageWindow::RunMenuCommand(int) {}
CSmiliesBar* CMessageWindow::GetSmiliesBar() const { return nullptr; }
void CMessageWindow::OnInitDialog() { CTabbedDlg::OnInitDialog(); }
long CMessageWindow::OnMessage(unsigned int m, WPARAM w, LPARAM l) { return CTabbedDlg::OnMessage(m, w, l); }
void CMessageWindow::OnChar(int, long) {}
void CMessageWindow::OnClose() {}
void CMessageWindow::OnCommandButton() {}
void CMessageWindow::OnScreenSizeChanged() { CTabbedDlg::OnScreenSizeChanged(); }
void CMessageWindow::OnActivate(int s, int m, HWND o) { CTabbedDlg::OnActivate(s, m, o); }
int CMessageWindow::GetSoftKeyCap(TSoftKey, CZavString&) { return 1; }
void CMessageWindow::OnSoftKey(TSoftKey) {}
void CMessageWindow::OnTabChanged() {}
void CMessageWindow::OnTabDoubleTap() {}
int CMessageWindow::GetBottomBarHeight() { return 0; }
void CMessageWindow::OnSettingChanged(int) {}
void CMessageWindow::OnSend(CChatPage*) {}
void CMessageWindow::OnTyping(CChatPage*, int) {}
void CMessageWindow::OnSmileyChosen(CMessageToolbar*, int) {}
void CMessageWindow::OnSmiliesButton(CMessageToolbar*) {}
void CMessageWindow::OnSendButton(CMessageToolbar*) {}
void CMessageWindow::OnSettingsChanged(int) {}
void CMessageWindow::RunSoftKeyAction(unsigned int, bool) {}
void CMessageWindow::AfterEntries(unsigned int, int) {}
void CMessageWindow::CreateToolbar() {}
void CMessageWindow::DestroyToolbar() {}
void CMessageWindow::PlaceToolbar() {}
void CMessageWindow::FocusSelectedInput() {}
RECT CMessageWindow::ToolbarRect() { RECT r = {0, 0, 0, 0}; return r; }

CMessageWindow* CreateMessageWindow(MMessageWindowObserver* observer, HWND owner)
{
    CMessageWindow* window = new CMessageWindow(observer);
    if (!window->Create(owner))
    {
        delete window;
        return nullptr;
    }
    return window;
}
