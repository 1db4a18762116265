// Shows the contact search dialog for screenshots: the results of a search, and the hold menu of
// a result. Argument: the folder for the hand-shake files (tests/common/screenshots.sh).
#include <windows.h>
#include <commctrl.h>
#include "SearchWorld.h"
#include "GlobalSettings.h"
#include "ProgramTexts.h"
#include "SceneShot.h"
#include "SkinBackground.h"
#include "SkinIcons.h"
#include "ZavCommonRes.h"

namespace
{
// Polls up to 300 times, 20 ms apart, so it gives up with null after about six seconds. Sleep
// dispatches no messages, so the dialog has to be built and run by another thread. The menu, the
// results page and its list must all exist before the pointer is handed on, because the scenes use
// them at once.
CSearchDlg* WaitForDialog()
{
    for (int i = 0; i < 300; ++i, Sleep(20))
    {
        CSearchDlg* dlg = g_pSearchDlg;
        if (dlg && dlg->Menu() && dlg->GetResultsPage() && dlg->GetResultsPage()->GetList())
            return dlg;
    }
    return nullptr;
}

// Starts a search from the left soft key and lets the plug-in answer it.
CSearchDlg* SearchWithResults(CSearchWorld& w, unsigned int account)
{
    CSearchDlg* dlg = WaitForDialog();
    if (!dlg)
        return nullptr;
    // Posted rather than sent, so the search may not have begun when the call returns; the loop
    // below gives it about two seconds.
    PostMessageW(*dlg, WM_COMMAND, IDM_ZAV_SOFTKEY_LEFT, 0);
    for (int i = 0; i < 100 && !dlg->IsSearching(); ++i)
        Sleep(20);
    // The rows mix genders 0, 1 and 2, and ages that are set or 0.
    const struct
    {
        unsigned int contact;
        const wchar_t* number;
        const wchar_t* nick;
        unsigned int gender, age;
    } people[] = {{901, L"123456789", L"Anna", 1, 25},      {902, L"22334455", L"Boris the Great", 2, 0},
                  {903, L"700700700", L"Clara", 0, 31},     {904, L"31337", L"Dmitri", 2, 44},
                  {905, L"4815162342", L"Elena Petrovna", 1, 0}};
    for (const auto& p : people)
        w.PostResult(account, p.contact, p.number, p.nick, p.gender, p.age);
    // The 5 is the number of rows above. On a timeout the dialog is still returned, with fewer
    // results.
    for (int i = 0; i < 100 && dlg->GetResultCount() < 5; ++i)
        Sleep(20);
    return dlg;
}
} // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/)
{
    if (!SceneShot::Start())
        return 2;
    CGlobalSettings settings;
    settings.m_bWideMenus = 1;
    settings.m_interface.m_strSkinName = CZavString(ZAV_DEFAULT_SKIN);
    SetGlobalSettings(&settings);
    CSkinIcons icons;
    CSkinBackground background(icons);
    InitProgramControls();
    if (!Plugin().module)
        return 3;
    CSearchWorld* world = new CSearchWorld();
    unsigned int account = world->Account(L"123456789");

    SceneShot::Run(L"search-results", [&]() { OpenSearchDialog(nullptr, account); },
                   [&]() {
                       if (SearchWithResults(*world, account))
                           world->PostResult(account, 0, nullptr, nullptr);
                   });
    SceneShot::Run(L"search-menu", [&]() { OpenSearchDialog(nullptr, account); },
                   [&]() {
                       CSearchDlg* dlg = SearchWithResults(*world, account);
                       if (!dlg)
                           return;
                       world->PostResult(account, 0, nullptr, nullptr);
                       HWND list = dlg->GetResultsPage()->GetList();
                       RECT rc = {};
                       // LVM_GETITEMRECT reads the wanted part of the item from rc.left before it
                       // overwrites the rectangle. Item 1 is the second row.
                       rc.left = LVIR_BOUNDS;
                       SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rc));
                       // Aims 40 pixels in from the row's left edge at half its height: a row from
                       // 20 to 40 is pressed at y 30.
                       PostMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(rc.left + 40, (rc.top + rc.bottom) / 2));
                   });
    delete world;
    // settings lives on this function's stack, so the global pointer is cleared before it goes.
    SetGlobalSettings(nullptr);
    return 0;
}
