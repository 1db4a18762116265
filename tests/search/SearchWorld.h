// The search dialog's world for the tests and the screenshots: a bus with the settings store,
// the contact-list data service and the protocols manager (the test plug-in's accounts), the
// notification manager for the warnings, and the main window's part: a listener that hands
// "Search result" to the GUI thread and an observer that records the chats it is asked to open.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "ProtoTestSupport.h"
#include "CLCtrlObserver.h"
#include "Notifications.h"
#include "SearchDlg.h"

class CSearchWorld final : public MCLCtrlObserver, public Services::MEventListener
{
public:
    CSearchWorld();
    ~CSearchWorld();

    void OnSelectionChanged(CCLItem* /*item*/) override {}
    void OpenChat(unsigned int contactId) override { chats.push_back(contactId); }
    void ShowMessageWindow() override {}
    void ShowAccountStatusMenu(int /*digit*/) override {}
    unsigned int OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override;

    unsigned int Account(const wchar_t* name);
    // The account's plug-in posts a result (contact 0: the end of the search).
    void PostResult(unsigned int account, unsigned int contact, const wchar_t* number, const wchar_t* nick,
                    unsigned int gender = 0, unsigned int age = 0);
    // Holds the results back in the listener (true) until released.
    void HoldResults(bool hold);
    // The plug-in's lines of the account that start with the request's name.
    int CountRequests(unsigned int account, const wchar_t* request);

    Services::CServicesManager* bus;
    Services::CSettingsStore* store;
    Services::CContactListData* cl;
    Services::CProtocolsManager* pm;
    CNotificationManager* notifications;
    std::vector<unsigned int> chats;
    std::wstring folder;
    HWND mainWindow; // the stand-in that takes the results on the GUI thread

private:
    unsigned int m_nListenerId;
    HANDLE m_hGate;
    Services::CProtocolsManager* m_pSavedPm;
    Services::CContactListData* m_pSavedCl;
};

// The test plug-in's control of its find menu and its stop answer.
void SetPluginStopSearch(bool canStop);
long PluginFindItemChosen(unsigned int* contact);
