// The message window under test: the real core services with the test plug-in as one
// online account with three contacts, and a host that plays the main window's part (the
// window's observer, the bus events handed to the GUI thread).
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "GlobalSettings.h"
#include "MessageWindow.h"
#include "ProtoTestSupport.h"
#include "ServicesManager.h"

namespace MsgWinTest
{

// The chat peer's controls in the test plug-in.
struct Peer
{
    void (*actAsPeer)(int) = nullptr;
    void (*deliver)(unsigned int, const wchar_t*) = nullptr;
    void (*postTyping)(unsigned int, unsigned int) = nullptr;
};
Peer& ThePeer();

// What the core environment made: the account and its contacts.
struct World
{
    unsigned int account = 0;
    unsigned int contacts[3] = {0, 0, 0};
};
World& TheWorld();

// Pumps this thread's messages until done or ms pass; done's last value.
// Generous: a loaded machine can take seconds; a passing poll returns at once.
bool PumpUntil(const std::function<bool()>& done, DWORD ms = 15000);
void PumpFor(DWORD ms);
// Real keys through the input queue.
void TypeText(const std::wstring& text);
void PressKey(WORD key);
// The plug-in's log lines with this request name, without the account id.
std::vector<std::wstring> Requests(const wchar_t* name);

// A menu shown through the window's menu hook: its top-level texts, each sub-menu's texts
// under its item's text, and where it was anchored.
struct ShownMenu
{
    std::vector<std::wstring> texts;
    std::vector<int> commands;
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> subMenus;
    POINT anchor = {0, 0};
    RECT bounds = {0, 0, 0, 0};
    int placement = -1;
    bool Has(const std::wstring& text) const;
    const std::vector<std::wstring>* SubMenu(const std::wstring& text) const;
};
std::vector<ShownMenu>& Menus();
// The command the next recorded menu returns (-1 nothing).
int& NextChoice();
PopupMenuChoice RecordMenu(const CPopupMenu& menu, const RECT& bounds, POINT anchor, int placement, HWND owner);

struct BusEvent;

// Plays the main window: sends through the protocols manager and hands the bus events the
// window needs to the GUI thread, as the program does.
class CHost : public MMessageWindowObserver, public Services::MEventListener
{
public:
    enum { WM_BUS_EVENT = WM_APP + 7 };

    CHost();
    ~CHost();

    int OnSendMessage(CMessageWindow* window, unsigned int contactId, const CZavString& text) override;
    void OnInitMessageMenu(CMessageWindow* window, unsigned int contactId, CPopupMenu& menu) override;
    void OnMessagesSeen(CMessageWindow* window, unsigned int contactId) override;
    void OnShowContactDetails(CMessageWindow* window, unsigned int contactId) override;
    void OnTyping(CMessageWindow* window, unsigned int contactId, int state) override;
    unsigned int OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override;

    HWND hwnd() const { return m_hWnd; }

    CMessageWindow* m_pWindow = nullptr;
    std::vector<unsigned int> m_seen;
    std::vector<int> m_typing;      // page states as the window reported them
    std::vector<unsigned int> m_details;
    std::vector<std::wstring> m_sent; // texts handed to the protocol
    // Messages for contacts without a tab, as the main window keeps them.
    std::vector<std::pair<unsigned int, std::wstring>> m_waiting;
    // The bus events handled on the GUI thread, as "name|contact|value-or-text".
    std::vector<std::wstring> m_events;
    // Status images of a tab that is not typing.
    static constexpr int kStatusImage = 3;
    static constexpr int kTypingImage = 47;

private:
    static LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnGuiEvent(BusEvent* event);

    HWND m_hWnd = nullptr;
    unsigned int m_nListener = 0;
    std::vector<unsigned int> m_subscriptions;
    unsigned int m_nCounter = 0;
};

// A fresh message window over the host for each test; the settings record is the window's
// own, read from the store with the defaults and then set as the test needs.
class WindowFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Creates the window; `prepare` sets the record's values first (before the toolbar).
    void MakeWindow(const std::function<void(CMessageWindowSettings&)>& prepare = nullptr);
    void Open(int which, const wchar_t* caption = nullptr);
    CChatPage* Page(int which) { return m_pWindow->GetPage(TheWorld().contacts[which]); }
    unsigned int Contact(int which) { return TheWorld().contacts[which]; }
    std::wstring InputText(int which);

    std::unique_ptr<CHost> m_host;
    CMessageWindow* m_pWindow = nullptr;
    MessageMenuShow m_oldMenu = nullptr;
};

} // namespace MsgWinTest
