// The program's world for the main-window tests: a seeded "settings.zav" in the test's
// program folder (written by the real services), and the real main window started and
// ended in this process as WinMain does, with the test plug-in serving its accounts.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "ProtoTestSupport.h"
#include "MainWnd.h"

struct SeedContact
{
    std::wstring alias;
    std::wstring group;   // empty: top level
};

struct SeedAccount
{
    std::wstring name;
    int status = -1;      // the saved "Status", -1 none
    std::vector<SeedContact> contacts;
};

struct SeedOptions
{
    bool autoConnect = true;
    bool trayIcon = true;
    bool saveHistory = false;
    bool showHistoryInMW = false;
    unsigned int historyShowCount = 4;
    bool antiSpam = false;
    unsigned short updatePort = 0;  // non-zero: the update check asks 127.0.0.1 on it
};

// Writes "settings.zav" (and removes the history) so the next start finds these accounts,
// their contacts and the options.
void SeedProgram(const std::vector<SeedAccount>& accounts, const SeedOptions& options = SeedOptions());
// Dispatches what is queued for this thread now.
void PumpQueue();
// The process's bus as its start builds it. Shutting the services down empties the bus for
// good, so every run of the program in this process gets a fresh one.
void RebuildBus();
// No settings file and no history: a first start.
void ClearProgram();

class CProgram
{
public:
    CProgram();
    // Ends the program when a test left it running.
    ~CProgram();
    // g_pMainWnd and InitInstance, as WinMain does, then Settle; false when it failed.
    bool Start(unsigned int settleMs = 300);
    // Closes the window and runs the loop to its end, then deletes the object.
    int Stop();
    // Lets queued work of the listeners and the window run.
    void Settle(unsigned int ms = 300);
    CMainWnd* Wnd() { return m_pWnd; }
    HWND Hwnd() { return m_pWnd ? m_pWnd->GetHwnd() : nullptr; }

    // Wait up to five seconds for the account or contact to be restored; 0 when it is not.
    unsigned int AccountNamed(const std::wstring& name);
    unsigned int ContactNamed(const std::wstring& alias);

private:
    unsigned int FindAccount(const std::wstring& name);
    unsigned int FindContact(const std::wstring& alias);

    CApplicationDescription m_description;
    CMainWnd* m_pWnd;
};

// The test plug-in's program-test exports.
std::vector<unsigned int> PluginSentNumbers();
void PluginClearSent();
void PluginSetEchoSent(bool echo);
void PluginSetContactStatus(unsigned int contact, unsigned int status, unsigned int image);
// Lines of the plug-in's log for the account (without the id) that are the request or
// start with it and a "|".
std::vector<std::wstring> RequestsOf(unsigned int accountId, const std::wstring& request);
// An incoming message as an account hands it to the contact-list data service.
void DeliverMessage(unsigned int contact, const std::wstring& text, unsigned int kind = 0);
// A report of an account to the manager, as its plug-in posts one (args are taken over).
void ReportToManager(unsigned int accountId, const wchar_t* name, CEventArg* arg2);
