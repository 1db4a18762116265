// Shared pieces of the editors' and pages' tests: the core services on a bus of their own over
// a settings file that survives a restart, a frame that hosts the Connection and Accounts
// pages, and small helpers that drive nested dialogs with real input.
#pragma once
// The services have slot-for-slot tables and no virtual destructors; nothing derives from them.
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
#include <windows.h>
#include <string>
#include <vector>
#include "ProtoTestSupport.h"
#include "NetManager.h"
#include "TabbedDlg.h"

namespace OptEditTest
{

// The settings store, network manager, contact-list data and protocols manager of one run of
// the program, published where the program's code finds them.
class CServices
{
public:
    explicit CServices(const std::wstring& settingsFile);
    ~CServices();

    // Ends the run as the program ends (the store writes the file) and starts the next one.
    void Restart();
    unsigned int Account(const wchar_t* name);
    // The accounts' names in the protocols manager's order.
    std::vector<std::wstring> Names();

    Services::CServicesManager* m_bus = nullptr;
    Services::CSettingsStore* m_store = nullptr;
    Services::CNetworkManager* m_net = nullptr;
    Services::CContactListData* m_cl = nullptr;
    Services::CProtocolsManager* m_pm = nullptr;

private:
    void Start();
    void Stop();
    std::wstring m_file;
};

// The options dialog's frame with the Connection page (tab 0) and the Accounts page (tab 1).
class CPagesHost : public CTabbedPagesDlg
{
public:
    explicit CPagesHost(int first);
    void GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first) override;
    UI::CZavWMUI_WndBase* Page(int index) const;

private:
    int m_nFirst;
};

// The top dialog of the tests' thread other than those given; null after the time.
HWND WaitForDialogOtherThan(const std::vector<HWND>& known, DWORD timeoutMs = 8000);
// Clicks a control that opens a dialog over this one and returns that dialog; a click lost
// on a loaded machine is given once more.
HWND ClickForDialog(HWND dialog, int id);
// The same for a control that opens a popup menu.
bool ClickForMenu(HWND dialog, int id);
// A real click at the centre of a dialog's control, dx pixels to the right.
void ClickItem(HWND dialog, int id, int dx = 0);
// A real tap on a soft key of the dialog's own soft-key bar (0 left, 1 right).
void ClickDialogSoftKey(HWND dialog, int index);

} // namespace OptEditTest
