// The Russian packs where the program keeps them: the language list of the options
// offers Russian, the program's texts switch through its controller, and both plug-ins'
// status texts (their status menus) follow the main window's "Lan changed".
#include <gtest/gtest.h>
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
#include <windows.h>
#include "BusNames.h"
#include "CoreServices.h"
#include "EventArg.h"
#include "GlobalSettings.h"
#include "ProgramTexts.h"
#include "PopupMenuModel.h"
#include "ProtocolsManager.h"
#include "ServiceGuids.h"
#include "ServicesManager.h"
#include "SettingsStore.h"
#include "ZavFile.h"
#include <string>
#include <vector>

namespace
{

// Takes the length from the string instead of looking for a terminator, so the comparison covers
// every character the string holds.
std::wstring Wide(const CZavString& s)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(s.Data()), static_cast<size_t>(s.GetLength()));
}

// How long an asynchronous "Lang change" may take to reach an account.
const DWORD kDeliveryMs = 5000;

// Builds the services around a bus without a main window. The tests play its part by firing "Lan
// changed" themselves, then poll the accounts through the protocols manager until the new texts
// show.
class PluginsOnTheBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps the settings files of two runs at the same time apart.
        m_folder = std::wstring(temp) + L"zav-lang-switch-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(m_folder.c_str(), nullptr);
        // The bus comes first because the store, the core service and the protocols manager are
        // all constructed on it.
        m_bus = new Services::CServicesManager();
        m_lanChanged = m_bus->RegisterEvent(GUID_Gui, CZavString(BusName::LanChanged));
        m_store = new Services::CSettingsStore(m_bus, CZavString((m_folder + L"settings.zav").c_str()));
        m_core = new Services::CCoreService(m_bus);
        m_pm = new Services::CProtocolsManager(m_bus);
        // With no plug-in loaded there is nothing to test: the fatal assertion ends SetUp, and the
        // test framework then skips the test's body but still runs TearDown.
        ASSERT_GT(m_pm->LoadProtocols(), 0u);
        // As at start-up: the manager subscribes to the main window's "Lan changed" then.
        m_bus->FireLoaded();
    }
    void TearDown() override
    {
        // The services go in the reverse order of their creation, and the bus they were built on
        // is shut down and deleted after them.
        delete m_pm;
        delete m_core;
        delete m_store;
        m_bus->Shutdown();
        delete m_bus;
        // The file has to go before the folder, as RemoveDirectoryW removes only an empty one.
        DeleteFileW((m_folder + L"settings.zav").c_str());
        RemoveDirectoryW(m_folder.c_str());
    }
    std::wstring StatusText(unsigned int account, unsigned int status)
    {
        CStatusInfo info;
        m_pm->GetStatusInfo(account, status, &info);
        return Wide(info.m_sText);
    }
    // The change reaches the accounts on the bus's own time.
    bool WaitForStatusText(unsigned int account, unsigned int status, const std::wstring& expected)
    {
        // The unsigned difference of two tick counts stays right when the counter wraps. The text
        // is compared before the time is checked, so a text that is already right returns at once,
        // without a sleep.
        DWORD start = GetTickCount();
        while (StatusText(account, status) != expected)
        {
            if (GetTickCount() - start > kDeliveryMs)
                return false;
            Sleep(10);
        }
        return true;
    }
    // Every text of the account's status menus (the buttons an account may have: status,
    // extended status, privacy), sub-menus included, in order.
    std::vector<std::wstring> StatusMenuTexts(unsigned int account)
    {
        std::vector<std::wstring> texts;
        for (unsigned int button = 0; button < 3; ++button)
        {
            // A fresh menu for each button keeps one button's items from being collected again
            // with the next.
            CPopupMenu menu;
            m_pm->GetStatusMenuInfo(account, button, &menu);
            Collect(menu, texts);
        }
        return texts;
    }
    // Walks depth first: an item's text comes before those of its sub-menu. Items A (with B and C
    // below it) and D give A, B, C, D.
    static void Collect(const CPopupMenu& menu, std::vector<std::wstring>& texts)
    {
        for (int i = 0; i < menu.m_items.GetCount(); ++i)
        {
            const CPopupMenuItem& item = menu.m_items[i];
            // Separators and the extended statuses' picture items carry no text.
            if (item.m_nKind != CPopupMenuItem::KIND_SEPARATOR && item.m_sText.GetLength())
                texts.push_back(Wide(item.m_sText));
            // Checked apart from the text, so the sub-menu of an item without text is walked as
            // well.
            if (item.m_pSubMenu)
                Collect(*item.m_pSubMenu, texts);
        }
    }
    void ChangeLanguage(const wchar_t* name)
    {
        // The new language's name travels as the event's first argument. The call doesn't wait for
        // the accounts, so a test has to wait for a status text before it reads a menu.
        m_bus->FireEvent(m_lanChanged, NewEventArgString(CZavString(name)), nullptr, true);
    }

    std::wstring m_folder;
    Services::CServicesManager* m_bus = nullptr;
    Services::CSettingsStore* m_store = nullptr;
    Services::CCoreService* m_core = nullptr;
    Services::CProtocolsManager* m_pm = nullptr;
    // The id that RegisterEvent gave for "Lan changed"; ChangeLanguage fires it.
    unsigned int m_lanChanged = 0;
};

} // namespace

TEST(ProgramLanguage, TheInstalledPackIsOfferedAndItsTextsShow)
{
    CZavArray<CZavString> languages;
    ListLanguages(languages);
    bool english = false, russian = false;
    for (int i = 0; i < languages.GetCount(); ++i)
    {
        english = english || Wide(languages[i]) == L"English";
        russian = russian || Wide(languages[i]) == L"Russian";
    }
    EXPECT_TRUE(english);
    EXPECT_TRUE(russian);

    // The program's own controller over its "Langs" folder.
    MUI::CZavWMMUI_Controller* lang = GetProgramLang();
    struct Case
    {
        int id;
        const wchar_t* english;
        const wchar_t* russian;
    } cases[] = {
        {15, L"Global status", L"Общий статус"},
        {16, L"Menu", L"Меню"},
        {118, L"Send", L"Отправить"},
        {229, L"Cancel", L"Отмена"},
    };
    // The second round shows that the pack can be loaded again after the change to English has
    // dropped it.
    for (int round = 0; round < 2; ++round)
    {
        lang->ChangeLang(CZavString(L"Russian"));
        ASSERT_TRUE(lang->IsPackLoaded());
        for (const Case& c : cases)
            EXPECT_EQ(c.russian, Wide(ProgramText(c.id))) << c.id;
        lang->ChangeLang(CZavString(L"English"));
        // English is built in, so no pack is loaded while it is current, and its texts must still
        // be found.
        EXPECT_FALSE(lang->IsPackLoaded());
        for (const Case& c : cases)
            EXPECT_EQ(c.english, Wide(ProgramText(c.id))) << c.id;
    }
}

TEST_F(PluginsOnTheBus, EachPluginsStatusTextsFollowLanChanged)
{
    struct Case
    {
        const char* plugin;
        ZAV_GUID protocol;
        unsigned int account;
    } cases[] = {
        {"Uvo", GUID_ProtoUvo, 0},
        {"Jabber", GUID_ProtoJabber, 0},
    };
    for (Case& c : cases)
    {
        // Stored in the table because the later loops address the account by this id. Zero means
        // that the account was not created.
        c.account = m_pm->CreateAccount(c.protocol);
        ASSERT_NE(0u, c.account) << c.plugin;
        // Fixes the starting point: the account answers in English before the first change.
        EXPECT_TRUE(WaitForStatusText(c.account, 11, L"Away")) << c.plugin;
    }

    struct Status
    {
        unsigned int code;
        const wchar_t* english;
        const wchar_t* russian;
    } statuses[] = {
        {0, L"Offline", L"Не в сети"},
        {2, L"Online", L"В сети"},
        {11, L"Away", L"Отошёл"},
        {14, L"Do not disturb", L"Не беспокоить"},
    };
    // Each change starts from the other language, and the two columns differ in every row, so a
    // wait can't succeed on a text left from before the change.
    for (int round = 0; round < 2; ++round)
    {
        ChangeLanguage(L"Russian");
        for (const Case& c : cases)
            for (const Status& s : statuses)
                EXPECT_TRUE(WaitForStatusText(c.account, s.code, s.russian))
                    << c.plugin << " status " << s.code << " reads " << ::testing::PrintToString(StatusText(c.account, s.code));
        ChangeLanguage(L"English");
        for (const Case& c : cases)
            for (const Status& s : statuses)
                EXPECT_TRUE(WaitForStatusText(c.account, s.code, s.english)) << c.plugin << " status " << s.code;
    }
}

namespace
{
// One letter from U+0400 to U+04FF is enough, so an item that mixes a Latin name with Russian
// words counts as Russian.
bool HasCyrillic(const std::wstring& text)
{
    for (wchar_t c : text)
        if (c >= 0x0400 && c <= 0x04FF)
            return true;
    return false;
}
} // namespace

// What the main window's status button opens: each plug-in builds the menu from its own
// controller, so after "Lan changed" every item is in the new language, sub-menus included.
TEST_F(PluginsOnTheBus, EachPluginsStatusMenuFollowsLanChanged)
{
    struct Case
    {
        const char* plugin;
        ZAV_GUID protocol;
        // A sample of the entries each plug-in must show, not its whole menu. Uvo's list also
        // holds two entries on visibility that Jabber's lacks.
        std::vector<std::wstring> russianItems;
        unsigned int account;
    } cases[] = {
        {"Uvo", GUID_ProtoUvo, {L"В сети", L"Отошёл", L"Не в сети", L"Видимый для всех", L"Виден лишь списку видимости"}, 0},
        {"Jabber", GUID_ProtoJabber, {L"В сети", L"Отошёл", L"Не в сети", L"Не беспокоить"}, 0},
    };
    for (Case& c : cases)
    {
        c.account = m_pm->CreateAccount(c.protocol);
        ASSERT_NE(0u, c.account) << c.plugin;
        EXPECT_TRUE(WaitForStatusText(c.account, 11, L"Away")) << c.plugin;
    }
    auto contains = [](const std::vector<std::wstring>& texts, const std::wstring& text) {
        for (const std::wstring& t : texts)
            if (t == text)
                return true;
        return false;
    };
    for (int round = 0; round < 2; ++round)
    {
        ChangeLanguage(L"Russian");
        for (const Case& c : cases)
        {
            // The menu is read once, without polling, so the language must have arrived first. A
            // failed wait ends the test here, as the menu's texts would tell nothing more.
            ASSERT_TRUE(WaitForStatusText(c.account, 2, L"В сети")) << c.plugin;
            std::vector<std::wstring> texts = StatusMenuTexts(c.account);
            // The loop over the texts below would pass on an empty list without having checked
            // anything.
            ASSERT_FALSE(texts.empty()) << c.plugin;
            for (const std::wstring& item : c.russianItems)
                EXPECT_TRUE(contains(texts, item)) << c.plugin << " lacks " << ::testing::PrintToString(item);
            for (const std::wstring& text : texts)
                EXPECT_TRUE(HasCyrillic(text)) << c.plugin << ": " << ::testing::PrintToString(text);
        }
        ChangeLanguage(L"English");
        for (const Case& c : cases)
        {
            ASSERT_TRUE(WaitForStatusText(c.account, 2, L"Online")) << c.plugin;
            std::vector<std::wstring> texts = StatusMenuTexts(c.account);
            EXPECT_TRUE(contains(texts, L"Online")) << c.plugin;
            // Looks at every collected text, so a single entry left in Russian, also in a
            // sub-menu, fails the test.
            for (const std::wstring& text : texts)
                EXPECT_FALSE(HasCyrillic(text)) << c.plugin << ": " << ::testing::PrintToString(text);
        }
    }
}
