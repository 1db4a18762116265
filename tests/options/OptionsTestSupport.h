// The options dialog's test bench: the core services on the program's bus with the test
// plug-in, a recording setting observer, and a dialog that runs work on its own thread.
#pragma once
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
#include <windows.h>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "ProtoTestSupport.h"
#include "DlgTestUtil.h"
#include "GlobalSettings.h"
#include "OptionsDlg.h"
#include "OptionsDlgRes.h"

namespace OptionsTest
{

// Remembers every code in order; may run a hook on each (the UI resources' own work).
class CCodeRecorder : public MSettingObserver
{
public:
    void OnSettingChanged(int code) override
    {
        codes.push_back(code);
        if (hook)
            hook(code);
    }
    std::vector<int> codes;
    std::function<void(int)> hook;
};

// Runs functions sent from the script thread on the dialog's own thread.
class CTestOptionsDlg : public COptionsDlg
{
public:
    enum { WM_RUN = WM_APP + 77 };
    using COptionsDlg::COptionsDlg;
    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override;
};

// The core services of one test on the program's bus; the settings file lives in the
// program's folder, so the services read and write it as the program does.
class CCoreBench
{
public:
    CCoreBench();
    // Destroys the services, the store last: it writes "settings.zav".
    ~CCoreBench();
    unsigned int AddAccount(const wchar_t* name);
};

std::wstring SettingsPath();

// Public, so the tables' steps can drive the fixture they are handed.
class OptionsFixture : public ::testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

    // Runs the dialog modally on this thread while the script drives it from another.
    void RunDialog(bool openAtAccounts, const std::function<void()>& script);
    // Runs f on the dialog's thread and waits for it.
    void OnGui(const std::function<void()>& f);
    // Selects the page's tab (on the dialog's thread) and returns the page window.
    HWND ShowPage(int page);
    HWND Item(HWND page, int id) { return GetDlgItem(page, id); }
    // A real click in the middle of the control, scrolled into view first.
    void ClickItem(HWND page, int id);
    // Clicks a button that opens a dialog until one opens (a click lost under load is tapped
    // again, as a user would); whether one opened within the time.
    bool ClickOpensDialog(HWND page, int id, DWORD ms = 3000);
    // Clicks into the field, empties it and types the text with real keys.
    void TypeInto(HWND page, int id, const wchar_t* text);
    bool Checked(HWND page, int id) { return SendMessageW(Item(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    bool Enabled(HWND page, int id) { return IsWindowEnabled(Item(page, id)) != FALSE; }
    // Reloads the page from the record on the dialog's thread.
    void Reload(int page);
    // Apply (left soft key) stores every page and stays; OK (the title-bar button) stores
    // and ends; Cancel (right soft key) ends without storing.
    void Apply();
    void Accept();
    void Cancel();
    std::vector<int> TakeCodes();

    CCoreBench* m_bench = nullptr;
    CGlobalSettings m_settings;
    CCodeRecorder m_recorder;
    CTestOptionsDlg* m_dlg = nullptr;
    int m_nResult = 0;
    CGlobalSettings* m_pSavedSettings = nullptr;
};

} // namespace OptionsTest
