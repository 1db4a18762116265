// Shows the XMPP account's pages in the paged dialog frame for screenshots: the options pages
// (the account page with a saved password, the expert page with manual settings on), then the
// own details (General, Personal with its date picker) and a contact's (Home, About).
// Argument: the hand-shake folder (tests/common/screenshots.sh).
#include <windows.h>
#include "ServicesManager.h"
#include "CoreServices.h"
#include "ContactListData.h"
#include "SettingsStore.h"
#include <string>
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
enum PagesOf { Options, OwnDetails, ContactDetails };

// Holds only the choice of pages; the pages themselves come from the live account each time the
// frame calls GetPages.
class CXmppPagesDlg : public CTabbedPagesDlg
{
public:
    CXmppPagesDlg(CXmppAccount* account, PagesOf which, unsigned int contact, int first)
        : CTabbedPagesDlg(230, 229), m_pAccount(account), m_which(which), m_nContact(contact), m_nFirst(first)
    {
    }
    // Picks the account's handler by m_which and lets it append to the list. m_nContact matters
    // for ContactDetails alone; the other two sets ignore it. first is an index into the appended
    // pages, so it must fit the chosen set.
    void GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first) override
    {
        if (m_which == Options)
            m_pAccount->OnGetOptionsDlgInfo(&pages);
        else if (m_which == OwnDetails)
            m_pAccount->OnGetAccountDetailsDlgInfo(&pages);
        else
            m_pAccount->OnGetContactDetailsDlgInfo(m_nContact, &pages);
        first = m_nFirst;
    }

private:
    // Not owned: the account has to outlive the dialog, as WinMain's local does.
    CXmppAccount* m_pAccount;
    PagesOf m_which;
    unsigned int m_nContact;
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
    // The global pointer refers to a local of WinMain, so it is cleared again before this function
    // returns.
    SetGlobalSettings(&settings);
    CSkinIcons icons;
    CSkinBackground background(icons);
    InitProgramControls();
    {
        // Stand-ins for the plug-in's registered icons: the program's own preferences image.
        CZavLock lock(XmppPluginLock());
        // Every index below kXmppImageCount gets an entry before the account exists, so a page
        // that looks up its icon by index finds one.
        for (int i = 0; i < kXmppImageCount; ++i)
            XmppImageTable().Add(66);
    }
    Services::CServicesManager bus;
    // The id returned here is what FireEvent needs further down to announce the account.
    unsigned int added = bus.RegisterEvent(GUID_ProtocolsManager, CZavString(BusName::Added));
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps two simultaneous runs out of each other's store; a leftover file under
    // the same name is deleted before the store opens it.
    std::wstring store = std::wstring(temp) + L"zav-xmpp-shots-" + std::to_wstring(GetCurrentProcessId()) + L".zav";
    DeleteFileW(store.c_str());
    Services::CSettingsStore settingsStore(&bus, CZavString(store.c_str()));
    Services::CContactListData list(&bus);
    // The pages take the skin's brush and text colour from the core service, as in the program.
    Services::CCoreService core(&bus);
    XmppTest::CSettingsPm pm(&bus);
    pm.Set(L"Account name", L"alice.longname");
    pm.Set(L"Account server", L"jabber.example.org");
    bus.FireLoaded();
    bus.FireEvent(added, NewEventArgInt(1), nullptr, true);
    // Account id 1 is the one announced on the bus and used for the birth date and the contact
    // below. The Google kind has manual settings ticked by default, which is how the expert scene
    // gets them without setting anything here.
    CXmppAccount account(XmppKindGoogle, &bus, 1, 0);
    account.OnCreateBefore();
    account.OnLangChange(CZavString(L"English"));
    // Goes through the account because the stored password is a protected form, not the plain text
    // that pm.Set would write.
    account.SetPassword(CZavString(L"secret"));
    const wchar_t* const own[][2] = {{L"Jabber: display name", L"Alice Pleasance Liddell"},
                                     {L"Jabber: first name", L"Alice"}, {L"Jabber: last name", L"Liddell"},
                                     {L"Jabber: gender", L"Female"}, {L"Jabber: home page", L"http://alice.example.org/"}};
    for (auto& kv : own)
        pm.Set(kv[0], kv[1]);
    // The year is stored as a word and the month and day as bytes: 1852 would not fit in a byte.
    unsigned short year = 1852;
    unsigned char month = 5, day = 4;
    pm.SetAccountWord(1, CZavString(L"Jabber: birth year"), &year);
    pm.SetAccountByte(1, CZavString(L"Jabber: birth month"), &month);
    pm.SetAccountByte(1, CZavString(L"Jabber: birth day"), &day);
    unsigned int group = list.AddGroup(1);
    unsigned int bob = list.AddContact(1, group);
    const wchar_t* const contact[][2] = {
        {L"Account name", L"bob@jabber.example.org"}, {L"Jabber: home country", L"Russia"},
        {L"Jabber: home city", L"Saint Petersburg"},  {L"Jabber: home state", L"Leningrad oblast"},
        {L"Jabber: home zip", L"190000"},             {L"Jabber: home address", L"Nevsky prospect 28\r\nflat 12"},
        {L"Jabber: home e-mail", L"bob@mail.example.org"},
        {L"Jabber: about", L"Plays chess on Sundays.\r\nAsk about the bikes."},
        {L"Jabber: notes", L"Owes me a book"}};
    for (auto& kv : contact)
        list.SetItemString(bob, CZavString(kv[0]), CZavString(kv[1]));
    // first counts from 0 in the set that which selects: 1 is the expert page among the options,
    // while in the details 1 is Home, 5 is Personal and 6 is About.
    const struct
    {
        const wchar_t* scene;
        PagesOf which;
        int first;
    } scenes[] = {{L"xmpp-account", Options, 0},          {L"xmpp-expert", Options, 1},
                  {L"xmpp-own-general", OwnDetails, 0},    {L"xmpp-own-personal", OwnDetails, 5},
                  {L"xmpp-contact-home", ContactDetails, 1}, {L"xmpp-contact-about", ContactDetails, 6}};
    // A new dialog is built for each scene, so no page carries state over from the scene before.
    for (auto& s : scenes)
        SceneShot::Run(s.scene, [&]() {
            CXmppPagesDlg dlg(&account, s.which, bob, s.first);
            dlg.DoModal(nullptr);
        });
    SetGlobalSettings(nullptr);
    // The bus is shut down while the account, list and store still exist; they are destroyed on
    // return, in reverse order of declaration, with the bus object after them.
    bus.Shutdown();
    DeleteFileW(store.c_str());
    return 0;
}
