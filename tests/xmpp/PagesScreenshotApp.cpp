// Shows the XMPP account's options pages in the paged dialog frame for screenshots: the
// account page with a saved password, then the expert page with manual settings on.
// Argument: the hand-shake folder (tests/common/screenshots.sh).
#include <windows.h>
#include "ServicesManager.h"
#include "CoreServices.h"
#include "ServiceGuids.h"
#include "BusNames.h"
#include "EventArg.h"
#include "GlobalSettings.h"
#include "ProgramTexts.h"
#include "SceneShot.h"
#include "SkinBackground.h"
#include "SkinIcons.h"
#include "TabbedDlg.h"
#include "XmppAccount.h"
#include "XmppSettingsPm.h"

namespace
{
class CXmppPagesDlg : public CTabbedPagesDlg
{
public:
    CXmppPagesDlg(CXmppAccount* account, int first) : CTabbedPagesDlg(230, 229), m_pAccount(account), m_nFirst(first) {}
    void GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first) override
    {
        m_pAccount->OnGetOptionsDlgInfo(&pages);
        first = m_nFirst;
    }

private:
    CXmppAccount* m_pAccount;
    int m_nFirst;
};
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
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
    {
        // Stand-ins for the plug-in's registered icons: the program's own preferences image.
        CZavLock lock(XmppPluginLock());
        for (int i = 0; i < kXmppImageCount; ++i)
            XmppImageTable().Add(66);
    }
    Services::CServicesManager bus;
    // The pages take the skin's brush and text colour from the core service, as in the program.
    Services::CCoreService core(&bus);
    XmppTest::CSettingsPm pm(&bus);
    pm.Set(L"Account name", L"alice.longname");
    pm.Set(L"Account server", L"jabber.example.org");
    CXmppAccount account(XmppKindGoogle, &bus, 1, 0);
    account.OnCreateBefore();
    account.OnLangChange(CZavString(L"English"));
    account.SetPassword(CZavString(L"secret"));
    SceneShot::Run(L"xmpp-account", [&]() {
        CXmppPagesDlg dlg(&account, 0);
        dlg.DoModal(nullptr);
    });
    SceneShot::Run(L"xmpp-expert", [&]() {
        CXmppPagesDlg dlg(&account, 1);
        dlg.DoModal(nullptr);
    });
    SetGlobalSettings(nullptr);
    bus.Shutdown();
    return 0;
}
