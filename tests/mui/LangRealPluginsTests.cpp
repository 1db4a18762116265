// The program with the real Uvo and Jabber plug-ins: their accounts' status buttons reach the
// main window's bar, and the status menus behind them follow the program's language change.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "RealPluginsProgram.h"
#include "PopupMenuModel.h"
#include "SettingObserver.h"
#include "StatusBar.h"
#include "UIResources.h"

namespace
{
void Collect(const CPopupMenu& menu, std::vector<std::wstring>& texts)
{
    for (int i = 0; i < menu.m_items.GetCount(); ++i)
    {
        const CPopupMenuItem& item = menu.m_items[i];
        if (item.m_sText.GetLength())
            texts.push_back(Wide(item.m_sText));
        if (item.m_pSubMenu)
            Collect(*item.m_pSubMenu, texts);
    }
}

class RealPluginsProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RealPlugins::Seed(L"English");
        ASSERT_TRUE(m_program.Start(500));
        m_uvo = RealPlugins::AccountOf(GUID_ProtoUvo);
        m_xmpp = RealPlugins::AccountOf(GUID_ProtoJabber);
        ASSERT_NE(0u, m_uvo);
        ASSERT_NE(0u, m_xmpp);
    }
    void TearDown() override { m_program.Stop(); }

    bool SettleUntil(const std::function<bool()>& condition, DWORD ms)
    {
        DWORD start = GetTickCount();
        while (!condition())
        {
            if (GetTickCount() - start > ms)
                return false;
            m_program.Settle(30);
        }
        return true;
    }

    // What the main window shows behind the account's first status button.
    std::vector<std::wstring> StatusMenu(unsigned int account)
    {
        CPopupMenu menu;
        g_pProtocolsManager->GetStatusMenuInfo(account, 0, &menu);
        std::vector<std::wstring> texts;
        Collect(menu, texts);
        return texts;
    }
    static bool Has(const std::vector<std::wstring>& texts, const wchar_t* text)
    {
        for (const std::wstring& t : texts)
            if (t == text)
                return true;
        return false;
    }

    // As the options dialog reports a stored language: the UI resources first, then the window.
    void ChangeLanguage(const wchar_t* name)
    {
        m_program.Wnd()->Settings().m_interface.m_strLanguage = CZavString(name);
        m_program.Wnd()->UI()->OnSettingChanged(ESettingLanguage);
        m_program.Wnd()->OnSettingChanged(ESettingLanguage);
    }

    CProgram m_program;
    unsigned int m_uvo = 0;
    unsigned int m_xmpp = 0;
};

TEST_F(RealPluginsProgram, StatusButtonsArriveAndTheirMenusFollowTheLanguage)
{
    CStatusBar* bar = m_program.Wnd()->StatusBar();
    // Uvo: status, extended status and privacy; Jabber: its status.
    EXPECT_TRUE(SettleUntil([&]() { return bar->GetButtonCount(m_uvo) == 3 && bar->GetButtonCount(m_xmpp) == 1; },
                            5000))
        << bar->GetButtonCount(m_uvo) << " " << bar->GetButtonCount(m_xmpp);

    const struct
    {
        const wchar_t* language;
        const wchar_t* online;
        const wchar_t* away;
    } steps[] = {{L"Russian", L"В сети", L"Отошёл"}, {L"English", L"Online", L"Away"}, {L"Russian", L"В сети", L"Отошёл"}};
    for (const auto& step : steps)
    {
        ChangeLanguage(step.language);
        for (unsigned int account : {m_uvo, m_xmpp})
        {
            EXPECT_TRUE(SettleUntil([&]() { return Has(StatusMenu(account), step.online); }, 5000))
                << "account " << account << " in " << Narrow(step.language);
            EXPECT_TRUE(Has(StatusMenu(account), step.away)) << "account " << account;
        }
    }
    // The buttons stay as they were.
    EXPECT_EQ(3, bar->GetButtonCount(m_uvo));
    EXPECT_EQ(1, bar->GetButtonCount(m_xmpp));
}
} // namespace
