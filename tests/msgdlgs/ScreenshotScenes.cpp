// Shows each of the message window's dialogs in turn for a screenshot: the smiley picker in
// both modes, the five settings pages and the history viewer with its find panel. Argument:
// the folder for the handshake files (tests/common/SceneShot.h).
#include <windows.h>
#include <string>
#include "../../Zav/gui/ProgramTexts.h"
#include "GlobalSettings.h"
#include "History.h"
#include "HistoryDlg.h"
#include "MessageWindowSettings.h"
#include "MessageWindowSettingsDlg.h"
#include "MessagingDlgsRes.h"
#include "SceneShot.h"
#include "SkinBackground.h"
#include "SkinIcons.h"
#include "SmileyPack.h"
#include "SmileyPickerDlg.h"
#include "SmileyWidget.h"
#include "TempFolder.h"
#include "ZavCommonRes.h"
#include "ZavFile.h"

namespace
{
using SceneShot::Run;

// The dialog opened on a given page.
class CSettingsOnPage : public CMessageWindowSettingsDlg
{
public:
    CSettingsOnPage(CMessageWindowSettings* settings, int page) : CMessageWindowSettingsDlg(settings, nullptr), m_nPage(page) {}
    void GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first) override
    {
        CMessageWindowSettingsDlg::GetPages(pages, first);
        first = m_nPage;
    }

private:
    int m_nPage;
};

bool Lookup(unsigned int contactId, HistoryContact& out)
{
    if (contactId != 1)
        return false;
    out.m_strProtocol = CZavString(L"Uvo");
    out.m_strAccount = CZavString(L"100200");
    out.m_strAccountName = CZavString(L"300400");
    out.m_strAlias = CZavString(L"Алиса");
    return true;
}
} // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/)
{
    if (!SceneShot::Start())
        return 2;
    CGlobalSettings settings;
    settings.m_bWideMenus = 1;
    settings.m_bSaveHistory = 1;
    settings.m_interface.m_strSkinName = CZavString(ZAV_DEFAULT_SKIN);
    SetGlobalSettings(&settings);
    CSkinIcons icons;
    CSkinBackground background(icons);
    InitProgramControls();
    SetSmileyBackgroundBrush(GetDialogBkBrush());

    CSmileyPack pack(CZavString(L"Zav PDA smilies"), nullptr);
    for (int i = 0; i < 1000 && !pack.IsLoaderDone(); ++i)
        Sleep(10);
    SetCurrentSmileyPack(&pack);

    CMessageWindowSettings mw(static_cast<Services::CSettingsStore*>(nullptr));
    mw.m_bVolumeForScroll = 0;
    mw.m_bShowTime = 1;
    mw.CreateFonts();

    Run(L"picker", []() {
        g_nLastChosenSmiley = 5;
        CSmileyPickerDlg picker(false);
        picker.DoModal(nullptr);
    });
    Run(L"picker-compact", []() {
        CSmileyPickerDlg picker(true);
        picker.DoModal(nullptr);
    });
    const wchar_t* pages[] = {L"mws-history", L"mws-editor", L"mws-smilies", L"mws-replies", L"mws-controlling"};
    for (int page = 0; page < 5; ++page)
        Run(pages[page], [&]() {
            CSettingsOnPage dialog(&mw, page);
            dialog.DoModal(nullptr);
        });

    std::wstring history = std::wstring(GetAppDir().c_str()) + L"History";
    ZavTest::RemoveTree(history);
    SetHistoryContactLookup(Lookup);
    SetHistoryOwnName(CZavString(L"Я"));
    const wchar_t* texts[] = {L"Привет! Как дела?", L"Хорошо, спасибо :) А у тебя?",
                              L"Тоже неплохо. Встретимся завтра у метро в семь?", L"Договорились, до встречи!"};
    for (int i = 0; i < 4; ++i)
        AppendToHistory(1, i & 1, 1700000000 + 60 * i, CZavString(texts[i]));
    Run(
        L"history-find",
        [&]() {
            CHistoryDlg viewer(1, &mw);
            viewer.DoModal(nullptr);
        },
        []() {
            HWND dialog = FindWindowW(L"#32770", nullptr);
            PostMessageW(dialog, WM_COMMAND, IDM_ZAV_SOFTKEY_LEFT, 0);
            Sleep(300);
            SetDlgItemTextW(dialog, IDC_HIST_FIND_TEXT, L"встре");
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_HIST_FIND, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_HIST_FIND)));
        });
    ZavTest::RemoveTree(history);
    SetHistoryContactLookup(nullptr);
    SetCurrentSmileyPack(nullptr);
    SetGlobalSettings(nullptr);
    return 0;
}
