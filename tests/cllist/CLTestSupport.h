// The contact-list control's world for the tests and the screenshots: a bus of its own with
// the settings store, the contact-list data service, the protocols manager (the test
// plug-in's accounts) and the control, and an observer that records what it is told.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "ProtoTestSupport.h"
#include "ContactListCtrl.h"

class CRecordingObserver final : public MCLCtrlObserver
{
public:
    void OnSelectionChanged(CCLItem* item) override
    {
        selectionChanges++;
        lastSelection = item;
    }
    void OpenChat(unsigned int contactId) override { chats.push_back(contactId); }
    void ShowMessageWindow() override { messageWindows++; }
    void ShowAccountStatusMenu(int digit) override { statusMenus.push_back(digit); }

    int selectionChanges = 0;
    CCLItem* lastSelection = nullptr;
    std::vector<unsigned int> chats;
    int messageWindows = 0;
    std::vector<int> statusMenus;
};

class CLWorld
{
public:
    // The services in their start-up order, the control, then "Loaded".
    CLWorld();
    ~CLWorld();

    // An account of the test plug-in with that name.
    unsigned int Account(const wchar_t* name);
    unsigned int Group(unsigned int account, const wchar_t* name);
    // A contact with its alias, first status and left image (the test plug-in answers them).
    unsigned int Contact(unsigned int account, unsigned int group, const wchar_t* name, unsigned int status,
                         unsigned int image = 13);
    // A status change as an account reports it.
    void Status(unsigned int contact, unsigned int status, unsigned int image);
    // Returns once everything queued to the services and the control has run.
    void Settle();

    Services::CServicesManager* bus;
    Services::CSettingsStore* store;
    Services::CContactListData* cl;
    Services::CProtocolsManager* pm;
    CRecordingObserver observer;
    CContactListCtrl* ctrl;
    std::wstring folder;
};

// The test plug-in's own controls.
void SetPluginContactStatus(unsigned int contact, unsigned int status, unsigned int image);
void SetPluginMenuItems(int count);
