// The status buttons bar's world for the tests and the screenshots: a bus with the settings
// store, the core service, the contact-list data service and the protocols manager (the test
// plug-in's accounts), a listener that hands the account events to the bar from its own
// thread as the main window's listener does, and an observer that asks for the status menu.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "ProtoTestSupport.h"
#include "CoreServices.h"
#include "StatusBar.h"

struct StatusMenuRequest
{
    unsigned int accountId;
    int buttonIndex;
    unsigned int result;       // of the protocols manager's request
    std::wstring title;        // of the menu the account filled
};

class CStatusBarWorld final : public MStatusBarObserver, public Services::MEventListener
{
public:
    // The bar is created in the parent at the rectangle, with the global offline button.
    CStatusBarWorld(HWND parent, const RECT& rect);
    ~CStatusBarWorld();

    void ShowStatusMenu(unsigned int accountId, int buttonIndex) override;
    unsigned int OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override;

    // An account of the test plug-in; its group exists once this returns.
    unsigned int Account(const wchar_t* name);
    // The account's plug-in posts the status button request (Add / changed / Remove).
    void Post(unsigned int account, const wchar_t* request, int index, std::vector<unsigned int> images);
    // Returns once every event before it reached the bar and the bar ran it.
    void Settle();

    Services::CServicesManager* bus;
    Services::CSettingsStore* store;
    Services::CCoreService* core;
    Services::CContactListData* cl;
    Services::CProtocolsManager* pm;
    CStatusBar* bar;
    std::vector<StatusMenuRequest> menus;
    std::wstring folder;

private:
    unsigned int m_nListenerId;
    Services::CCoreService* m_pSavedCore;
};

CStatusImageStack Stack(std::vector<unsigned int> images);
std::vector<unsigned int> Images(const CStatusImageStack& stack);
