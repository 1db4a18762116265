// The options dialog with the real core services: which tab opens, which codes storing
// sends, the enabling rules through real clicks, the LED lists, Cancel, and empty lists.
#include "OptionsTestSupport.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <algorithm>
#include "AntiSpamBot.h"
#include "BusRecords.h"
#include "ContactListData.h"
#include "CoreServices.h"
#include "NLed.h"
#include "HIDPI.h"
#include "OptionsPages.h"
#include "OptionsEditorsRes.h"
#include "NetManager.h"
#include "ProgramTexts.h"
#include "MessageWindowSettings.h"
#include "MessageWindowSettingsDlg.h"

using namespace OptionsTest;
using namespace DlgTest;
using UiTest::PumpUntil;

namespace
{
std::wstring ListText(HWND list, int index)
{
    wchar_t text[128] = {};
    // A text of 128 characters or more is not fetched, because the buffer also needs room for the
    // terminator; the result is then empty. A bad index gives an empty string as well.
    if (SendMessageW(list, CB_GETLBTEXTLEN, index, 0) < 128)
        SendMessageW(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

std::wstring Selected(HWND list)
{
    // CB_GETCURSEL answers CB_ERR, which is -1, when nothing is selected; that becomes an empty
    // string.
    int index = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
    return index < 0 ? std::wstring() : ListText(list, index);
}
} // namespace

// ---- Opening ----

TEST_F(OptionsFixture, TenPagesInOrderAndTheAccountsFlagOpensTheLast)
{
    // The program text numbers of the captions, in tab order. They do not simply count up: tab 3
    // has text 50, tab 8 has 54 and tab 9 has 53.
    const int titles[] = {45, 46, 47, 50, 51, 48, 49, 52, 54, 53};
    for (bool atAccounts : {true, false})
    {
        int selected = -1, count = 0;
        std::vector<std::wstring> captions;
        RunDialog(atAccounts, [&]() {
            // The tabs belong to the dialog's thread, so they are read there and copied into
            // locals. The checks follow after the dialog has closed.
            OnGui([&]() {
                selected = m_dlg->GetCurrentTabId();
                count = m_dlg->GetTabCount();
                for (int i = 0; i < count; ++i)
                    captions.push_back(Wide(m_dlg->FindTab(static_cast<unsigned>(i))->m_sCaption));
            });
            Cancel();
        });
        EXPECT_EQ(atAccounts ? 9 : 0, selected) << "open at Accounts " << atAccounts;
        // Has to stop the test on a mismatch, since the loop below indexes captions, which holds
        // exactly count entries.
        ASSERT_EQ(10, count);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(Wide(ProgramText(titles[i])), captions[i]) << "tab " << i;
    }
}

TEST_F(OptionsFixture, TheSelectedTabStaysClearOfTheRowsArrows)
{
    RunDialog(false, [&]() {
        // The order jumps between the two ends and then around the middle, so the row has to shift
        // both left and right to keep the selected tab visible.
        for (int index : {0, 9, 4, 8, 3, 6, 1, 7, 2, 5})
        {
            int left = -1, width = 0, limit = 0;
            OnGui([&]() {
                m_dlg->SelectTab(static_cast<unsigned int>(index));
                left = m_dlg->GetTabLeft(index);
                width = m_dlg->FindTab(static_cast<unsigned int>(index))->m_nWidth;
                // The rightmost 50 units, scaled to the screen's DPI, are kept for the arrows. A
                // selected tab must end at or before that limit.
                limit = m_dlg->GetTabRowRect().right - HIDPI_ScaleX(50);
            });
            EXPECT_GE(left, 0) << "tab " << index;
            EXPECT_LE(left + width, limit) << "tab " << index;
        }
        Cancel();
    });
}

// ---- Codes ----

TEST_F(OptionsFixture, OnlyFullScreenChangedSendsNothingButTheAntiSpamStore)
{
    // The click inverts whatever value was loaded, so the test compares with the old value instead
    // of expecting a fixed one.
    int before = m_settings.m_bFullScreen;
    RunDialog(false, [&]() {
        HWND page = ShowPage(COptionsDlg::EPageGeneral);
        ClickItem(page, IDC_OPT_FULLSCREEN);
        Accept();
    });
    EXPECT_EQ(IDOK, m_nResult);
    EXPECT_NE(before, m_settings.m_bFullScreen);
    // Storing sends this code even though nothing on the anti-spam page was touched, and full
    // screen has no code of its own.
    EXPECT_EQ(std::vector<int>({ESettingAntiSpamStored}), m_recorder.codes);
}

// The rows run one after another in a single dialog, so each starts from what the rows before it
// stored. The row with the same selections depends on this: column entry 3 is already stored by
// then, and choosing it again must send nothing.
TEST_F(OptionsFixture, EachPageSendsItsCodesOnlyForRealChangesInOrder)
{
    struct TCase
    {
        const char* name;
        std::function<void(CGlobalSettings&)> before; // the record as loaded
        std::function<void(OptionsFixture&)> change;  // what the user does
        std::vector<int> codes;                       // sent by the pages before 19
    };
    // A known starting point, so that the selections made below are real changes: the skin differs
    // from the one chosen later, two columns become four and mode 0 becomes 1.
    m_settings.m_interface.m_strSkinName = CZavString(ZAV_DEFAULT_SKIN);
    m_settings.m_nCLColumns = 2;
    m_settings.m_nCLMode = 0;
    const TCase cases[] = {
        {"tray icon", nullptr,
         [](OptionsFixture& f) { f.ClickItem(f.ShowPage(COptionsDlg::EPageGeneral), IDC_OPT_TRAYICON); }, {0}},
        {"only online and no icons", nullptr,
         [](OptionsFixture& f) {
             HWND page = f.ShowPage(COptionsDlg::EPageContactList);
             // Two settings change here, but they share code 5, which must be sent once and not
             // once per setting.
             f.ClickItem(page, IDC_OPT_ONLYONLINE);
             f.ClickItem(page, IDC_OPT_NOICONS);
         },
         {5}},
        {"mode and columns", nullptr,
         [](OptionsFixture& f) {
             HWND page = f.ShowPage(COptionsDlg::EPageContactList);
             // CB_SETCURSEL does not notify the parent of a new selection, so these changes are
             // noticed only if the page reads its lists while storing.
             SendMessageW(f.Item(page, IDC_OPT_CLMODE), CB_SETCURSEL, 1, 0);
             SendMessageW(f.Item(page, IDC_OPT_COLUMNS), CB_SETCURSEL, 3, 0);
         },
         {4, 6}},
        {"the same selections again", nullptr,
         [](OptionsFixture& f) {
             HWND page = f.ShowPage(COptionsDlg::EPageContactList);
             SendMessageW(f.Item(page, IDC_OPT_COLUMNS), CB_SETCURSEL, 3, 0);
         },
         {}},
        {"skin, smilies off and scaled, language", nullptr,
         [](OptionsFixture& f) {
             HWND page = f.ShowPage(COptionsDlg::EPageInterface);
             // Searches from the top of the list (-1) for an entry that begins with this text.
             // Like CB_SETCURSEL, it sends no selection notification.
             SendMessageW(f.Item(page, IDC_OPT_SKIN), CB_SELECTSTRING, -1, reinterpret_cast<LPARAM>(L"Zav test skin"));
             // Scaling and switching off are two separate changes to the smilies, yet the row
             // expects a single 17 for both, after the 15 for the skin.
             f.ClickItem(page, IDC_OPT_SCALESMILE);
             f.ClickItem(page, IDC_OPT_SMILIESOFF);
         },
         {15, 17}},
        {"events, history and hardware send nothing", nullptr,
         [](OptionsFixture& f) {
             f.ClickItem(f.ShowPage(COptionsDlg::EPageEvents), IDC_OPT_EVTLED);
             f.ClickItem(f.ShowPage(COptionsDlg::EPageHistory), IDC_OPT_SAVEHIST);
             f.ClickItem(f.ShowPage(COptionsDlg::EPageHardware), IDC_OPT_DONTSLEEP);
         },
         {}},
    };
    RunDialog(false, [&]() {
        // Drops codes recorded while the dialog opened, so the first row sees only its own.
        TakeCodes();
        for (const TCase& c : cases)
        {
            c.change(*this);
            Apply();
            // The anti-spam code closes each store, after the codes of the changed pages. For the
            // tray icon row the full list is therefore 0, 19.
            std::vector<int> expected = c.codes;
            expected.push_back(ESettingAntiSpamStored);
            EXPECT_EQ(expected, TakeCodes()) << c.name;
        }
        Cancel();
    });
    // The mode is stored as the list index, but the column count as index plus one: entry 3 gives
    // 4 columns.
    EXPECT_EQ(1u, m_settings.m_nCLMode);
    EXPECT_EQ(4u, m_settings.m_nCLColumns);
    EXPECT_EQ(L"Zav test skin", Wide(m_settings.m_interface.m_strSkinName));
    EXPECT_EQ(0u, m_settings.m_interface.m_nUseSmilies);
}

// Feeds editor results straight into the pages, without opening the editors, and checks that the
// pages hold them back until Apply. Skin and smilies change in the same store, which shows the
// order of the codes across pages.
TEST_F(OptionsFixture, EditorResultsWaitForTheStoreAndComeInOrder)
{
    CAlertList edited = m_settings.m_alerts.m_alerts;
    ASSERT_GT(edited.GetCount(), 0);
    edited[0].m_nVibraCode = 0x15;
    COLORREF colors[ZAV_SKIN_COLOR_COUNT];
    // Gives each entry its own colour so that a mixed-up index would show. Entry 5 becomes RGB(5,
    // 10, 15), which the last check looks for.
    for (int i = 0; i < ZAV_SKIN_COLOR_COUNT; ++i)
        colors[i] = RGB(i, 2 * i, 3 * i);
    unsigned int vibration = m_settings.m_alerts.m_alerts[0].m_nVibraCode;
    COLORREF color5 = m_settings.m_interface.m_colors[5];
    RunDialog(false, [&]() {
        TakeCodes();
        OnGui([&]() {
            static_cast<CAlertsOptionsPage*>(m_dlg->FindTab(COptionsDlg::EPageAlerts)->m_pPage)->TakeEditedAlerts(edited);
            static_cast<CInterfaceOptionsPage*>(m_dlg->FindTab(COptionsDlg::EPageInterface)->m_pPage)
                ->TakeEditedColors(colors);
        });
        // The record must still hold the old values here: the pages have the edits, but nothing
        // has been stored.
        EXPECT_EQ(vibration, m_settings.m_alerts.m_alerts[0].m_nVibraCode) << "nothing before the store";
        EXPECT_EQ(color5, m_settings.m_interface.m_colors[5]);
        HWND page = ShowPage(COptionsDlg::EPageInterface);
        SendMessageW(Item(page, IDC_OPT_SKIN), CB_SELECTSTRING, -1, reinterpret_cast<LPARAM>(L"Zav test skin"));
        ClickItem(page, IDC_OPT_SMILIESOFF);
        Apply();
        // 14 stands for the edited alerts, 15 for the skin, 16 for the edited colours and 17 for
        // the smilies, with 19 at the end. The colour code follows the skin code, and the edited
        // colours must outlast the skin change.
        EXPECT_EQ(std::vector<int>({14, 15, 16, 17, 19}), TakeCodes());
        Apply();
        EXPECT_EQ(std::vector<int>({19}), TakeCodes()) << "an edit is handed over once";
        Cancel();
    });
    EXPECT_EQ(0x15u, m_settings.m_alerts.m_alerts[0].m_nVibraCode);
    EXPECT_EQ(RGB(5, 10, 15), m_settings.m_interface.m_colors[5]);
}

// Applies a new language while the dialog stays open. The pages are then built again, so the test
// looks for changed texts and for the tab that was selected before.
TEST_F(OptionsFixture, LanguageSwitchRebuildsThePagesOnTheSameTab)
{
    // Without the language library the texts could not change, so the test is skipped instead of
    // failing.
    if (GetFileAttributesW((AppDir() + L"Langs\\Zav_Russian.dll").c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no Russian pack built";
    // The UI resources switch the controller before the dialog hears of it.
    m_recorder.hook = [&](int code) {
        // Runs on the dialog's thread, inside the notification, so the new texts are already
        // active when the dialog rebuilds its pages.
        if (code == ESettingLanguage)
            GetProgramLang()->ChangeLang(m_settings.m_interface.m_strLanguage);
    };
    // Taken before the switch, as the value that the polling loop and the final check compare
    // with.
    std::wstring english = Wide(ProgramText(45));
    int selected = -1;
    std::wstring caption, label;
    RunDialog(false, [&]() {
        HWND page = ShowPage(COptionsDlg::EPageInterface);
        ASSERT_NE(CB_ERR, SendMessageW(Item(page, IDC_OPT_LANG), CB_SELECTSTRING, -1, reinterpret_cast<LPARAM>(L"Russian")));
        Apply();
        // The rebuild waits for the store loop: poll until the first caption has changed.
        for (int i = 0; i < 40 && (caption.empty() || caption == english); ++i)
        {
            Sleep(50);
            // Each pass reads the caption on the dialog's thread. With 40 passes of 50 ms the wait
            // lasts about two seconds at most.
            OnGui([&]() { caption = Wide(m_dlg->FindTab(0)->m_sCaption); });
        }
        OnGui([&]() {
            selected = m_dlg->GetCurrentTabId();
            caption = Wide(m_dlg->FindTab(0)->m_sCaption);
            // The page window is looked up again through its tab, because the handle fetched
            // before Apply may belong to a page that the rebuild has replaced.
            label = UiTest::TextOf(GetDlgItem(*m_dlg->FindTab(COptionsDlg::EPageInterface)->m_pPage, IDC_OPT_LANG_LABEL));
        });
        Cancel();
    });
    // The language holds for the whole process, so the default is put back for the tests that
    // follow.
    GetProgramLang()->ChangeLang(CZavString(ZAV_DEFAULT_LANGUAGE));
    // The language code must come first. The -1 stands in for an empty list, so that a store
    // without codes fails the check instead of reading past the end.
    EXPECT_EQ(ESettingLanguage, m_recorder.codes.empty() ? -1 : m_recorder.codes[0]);
    EXPECT_EQ(COptionsDlg::EPageInterface, selected);
    EXPECT_NE(english, caption);
    EXPECT_FALSE(caption.empty());
    EXPECT_NE(L"User interface language:", label);
    EXPECT_EQ(L"Russian", Wide(m_settings.m_interface.m_strLanguage));
}

// ---- Anti-spam ----

TEST_F(OptionsFixture, AntiSpamStoreSendsNineteenThenTheAnswerAndAFailedSenderIsAskedAgain)
{
    unsigned int account = m_bench->AddAccount(L"alice");
    ASSERT_NE(0u, account);
    // The hook passes each code from the dialog on to a real bot, so the test covers both the
    // codes sent and what the bot does on receiving them.
    CAntiSpamBot bot(&g_ServicesManager);
    m_recorder.hook = [&](int code) { bot.OnSettingChanged(static_cast<unsigned int>(code)); };
    unsigned int sender = g_pContactListData->GetNotInListContact(account, Z(L"spammer"));
    ASSERT_NE(0u, sender);
    CMessageRecord message;
    message.m_nContact = sender;
    message.m_sText = Z(L"buy now");
    // The first message from an unknown sender makes the bot ask its question; the second is taken
    // as the reply. As it is wrong, the sender ends up on the failed list.
    bot.Check(sender, message);
    message.m_sText = Z(L"Mars");
    bot.Check(sender, message);
    ASSERT_TRUE(bot.IsListed(CAntiSpamBot::LIST_FAILED, sender));

    RunDialog(false, [&]() {
        TakeCodes();
        ShowPage(COptionsDlg::EPageAntiSpam);
        Apply();
        // The control case: applying without an edit sends 19 alone, so the 20 and 21 seen later
        // come from the edits.
        EXPECT_EQ(std::vector<int>({19}), TakeCodes()) << "no change";
        HWND page = ShowPage(COptionsDlg::EPageAntiSpam);
        TypeInto(page, IDC_OPT_ANSWER, L"Venus");
        Apply();
        EXPECT_EQ(std::vector<int>({19, 21}), TakeCodes()) << "the answer changed";
        // The answer may equal the question: stored like any other.
        TypeInto(page, IDC_OPT_ANSWER, L"x");
        // Now both fields differ from what is stored. The question's code 20 comes before the
        // answer's 21, whichever field was typed first.
        TypeInto(page, IDC_OPT_QUESTION, L"x");
        Apply();
        EXPECT_EQ(std::vector<int>({19, 20, 21}), TakeCodes());
        Accept();
    });
    EXPECT_EQ(L"x", Wide(m_settings.m_antiSpam.m_strAnswer));
    // The new question and answer have taken the sender off the failed list. The next message
    // therefore starts over and puts the sender on the asked list.
    EXPECT_FALSE(bot.IsListed(CAntiSpamBot::LIST_FAILED, sender));
    message.m_sText = Z(L"buy again");
    EXPECT_EQ(0u, bot.Check(sender, message));
    EXPECT_TRUE(bot.IsListed(CAntiSpamBot::LIST_ASKED, sender)) << "asked again";
}

// The check box shows the opposite of the stored flag: receiving from strangers is on, so the box
// starts unchecked, and ticking it must turn the flag off. The value lives in the contact list
// service, not in m_settings.
TEST_F(OptionsFixture, AcceptOnlyFromListIsTheContactListsSetting)
{
    g_pContactListData->SetReceiveFromNotInList(true);
    RunDialog(false, [&]() {
        HWND page = ShowPage(COptionsDlg::EPageAntiSpam);
        EXPECT_FALSE(Checked(page, IDC_OPT_ONLYLIST));
        ClickItem(page, IDC_OPT_ONLYLIST);
        Accept();
    });
    EXPECT_FALSE(g_pContactListData->GetReceiveFromNotInList());
}

// ---- Enabling through real clicks ----

namespace
{
// One row: the flags as loaded, the controls then clicked, and which of the watched
// controls are enabled afterwards.
struct TEnableCase
{
    std::vector<bool> loaded;
    std::vector<int> clicks;
    // Runs parallel to the table's list of watched controls, so both must have the same length and
    // order.
    std::vector<bool> enabled;
};
} // namespace

// Runs a table of enabling rules on one page. Each row writes its flags into the record, reloads
// the page from it and then clicks, so rows do not depend on each other although they share a
// dialog.
class EnablingTest : public OptionsFixture
{
protected:
    void RunTable(int page, const std::function<void(const std::vector<bool>&)>& load,
                  const std::vector<int>& watched, const std::vector<TEnableCase>& cases)
    {
        RunDialog(false, [&]() {
            HWND hwnd = ShowPage(page);
            for (size_t row = 0; row < cases.size(); ++row)
            {
                const TEnableCase& c = cases[row];
                load(c.loaded);
                Reload(page);
                // The clicks change only the controls, as nothing is applied. The enabled states
                // must therefore follow the boxes on the page and not the record.
                for (int id : c.clicks)
                    ClickItem(hwnd, id);
                for (size_t i = 0; i < watched.size(); ++i)
                    EXPECT_EQ(c.enabled[i], Enabled(hwnd, watched[i])) << "row " << row << ", control " << watched[i];
            }
            Cancel();
        });
    }
};

// The LED box is enabled in each row. The other controls need events not to be turned off, and the
// three message options (not occupied, not active, wake up) also need tray messages to be shown.
TEST_F(EnablingTest, Events)
{
    // Loaded: turn off, show tray messages.
    const std::vector<int> watched = {IDC_OPT_EVTSIGNON,      IDC_OPT_EVTSIGNOFF,  IDC_OPT_EVTNOBLINK,
                                      IDC_OPT_EVTSHOWMSG,     IDC_OPT_EVTNOTOCCUPIED, IDC_OPT_EVTNOTACTIVE,
                                      IDC_OPT_EVTWAKEUP,      IDC_OPT_EVTLED,      IDC_OPT_EVTNOTIFY_LABEL};
    // The fifth row, for example, loads events off and messages hidden. Clicking the off box
    // brings the controls back, but the three message options stay disabled, giving 1, 1, 1, 1, 0,
    // 0, 0, 1, 1.
    const std::vector<TEnableCase> cases = {
        {{false, true}, {}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{false, false}, {}, {1, 1, 1, 1, 0, 0, 0, 1, 1}},
        {{true, true}, {}, {0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {{true, true}, {IDC_OPT_EVTOFF}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{true, false}, {IDC_OPT_EVTOFF}, {1, 1, 1, 1, 0, 0, 0, 1, 1}},
        {{false, false}, {IDC_OPT_EVTSHOWMSG}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{false, true}, {IDC_OPT_EVTOFF}, {0, 0, 0, 0, 0, 0, 0, 1, 0}},
    };
    RunTable(COptionsDlg::EPageEvents,
             [&](const std::vector<bool>& v) {
                 m_settings.m_bTurnOffEvents = v[0];
                 m_settings.m_bShowTrayMessages = v[1];
             },
             watched, cases);
}

// Advanced sound needs sound on; the volume and its label need sound and advanced sound; soft mode
// needs sound or vibration. The vibration box and the alerts button stay enabled in each row.
TEST_F(EnablingTest, Alerts)
{
    // Loaded: sound on, advanced sound, vibra on.
    const std::vector<int> watched = {IDC_OPT_ADVSOUND, IDC_OPT_VOLUME_LABEL, IDC_OPT_VOLUME, IDC_OPT_SOFTMODE,
                                      IDC_OPT_VIBRAON, IDC_OPT_ALERTS};
    // The fifth row loads sound off with advanced sound still set. Clicking sound on must enable
    // the volume at once, so a disabled box has to keep its tick.
    const std::vector<TEnableCase> cases = {
        {{true, true, false}, {}, {1, 1, 1, 1, 1, 1}},
        {{true, false, false}, {}, {1, 0, 0, 1, 1, 1}},
        {{false, true, false}, {}, {0, 0, 0, 0, 1, 1}},
        {{false, true, true}, {}, {0, 0, 0, 1, 1, 1}},
        {{false, true, false}, {IDC_OPT_SOUNDON}, {1, 1, 1, 1, 1, 1}},
        {{true, true, false}, {IDC_OPT_ADVSOUND}, {1, 0, 0, 1, 1, 1}},
        {{true, true, false}, {IDC_OPT_SOUNDON, IDC_OPT_VIBRAON}, {0, 0, 0, 1, 1, 1}},
        {{false, false, true}, {IDC_OPT_VIBRAON}, {0, 0, 0, 0, 1, 1}},
    };
    RunTable(COptionsDlg::EPageAlerts,
             [&](const std::vector<bool>& v) {
                 m_settings.m_alerts.m_nSoundOn = v[0];
                 m_settings.m_alerts.m_nAdvancedSound = v[1];
                 m_settings.m_alerts.m_nVibraOn = v[2];
             },
             watched, cases);
}

// The empty-message and show-in-window boxes need history saving. The count, its up-down control
// and its label need both saving and showing, so turning saving off disables all five watched
// controls.
TEST_F(EnablingTest, History)
{
    // Loaded: save history, show in the message window.
    const std::vector<int> watched = {IDC_OPT_SAVENIL, IDC_OPT_SHOWINMW, IDC_OPT_HISTCOUNT, IDC_OPT_HISTCOUNT_SPIN,
                                      IDC_OPT_HISTCOUNT_LABEL};
    const std::vector<TEnableCase> cases = {
        {{true, true}, {}, {1, 1, 1, 1, 1}},
        {{true, false}, {}, {1, 1, 0, 0, 0}},
        {{false, true}, {}, {0, 0, 0, 0, 0}},
        {{false, true}, {IDC_OPT_SAVEHIST}, {1, 1, 1, 1, 1}},
        {{true, false}, {IDC_OPT_SHOWINMW}, {1, 1, 1, 1, 1}},
        {{true, true}, {IDC_OPT_SAVEHIST}, {0, 0, 0, 0, 0}},
    };
    RunTable(COptionsDlg::EPageHistory,
             [&](const std::vector<bool>& v) {
                 m_settings.m_bSaveHistory = v[0];
                 m_settings.m_bShowHistoryInMW = v[1];
             },
             watched, cases);
}

// Two levels of dependence: accepting only from the list disables the whole bot group, its switch
// included. Otherwise the switch stays enabled and the question, answer and confirmation fields
// follow it.
TEST_F(EnablingTest, AntiSpam)
{
    // Loaded: accept only from the list (the contact list's setting), bot on.
    const std::vector<int> watched = {IDC_OPT_BOTON, IDC_OPT_QUESTION_LABEL, IDC_OPT_QUESTION, IDC_OPT_ANSWER_LABEL,
                                      IDC_OPT_ANSWER, IDC_OPT_CONFIRM_LABEL, IDC_OPT_CONFIRM};
    const std::vector<TEnableCase> cases = {
        {{false, true}, {}, {1, 1, 1, 1, 1, 1, 1}},
        {{false, false}, {}, {1, 0, 0, 0, 0, 0, 0}},
        {{true, true}, {}, {0, 0, 0, 0, 0, 0, 0}},
        {{true, false}, {IDC_OPT_ONLYLIST}, {1, 0, 0, 0, 0, 0, 0}},
        {{false, true}, {IDC_OPT_ONLYLIST}, {0, 0, 0, 0, 0, 0, 0}},
        {{false, false}, {IDC_OPT_BOTON}, {1, 1, 1, 1, 1, 1, 1}},
    };
    RunTable(COptionsDlg::EPageAntiSpam,
             [&](const std::vector<bool>& v) {
                 // The first flag means accepting only from the list, while the service stores the
                 // opposite, so it is inverted here.
                 g_pContactListData->SetReceiveFromNotInList(!v[0]);
                 m_settings.m_antiSpam.m_bEnabled = v[1];
             },
             watched, cases);
}

// ---- Hardware ----

TEST_F(OptionsFixture, LedListsOfferAutoAndTheDevicesAndStoreTheIndex)
{
    // Three LEDs are configured, so the valid stored indexes are 0 to 2 and the list must hold
    // four entries: Auto and one for each LED.
    const LONG three[] = {0, 0, -1};
    NLedStandInConfigure(3, three);
    struct TCase
    {
        int stored;
        const wchar_t* shown;
        int kept;
    } cases[] = {{5, L"Auto", -1}, {-1, L"Auto", -1}, {3, L"Auto", -1}, {0, L"1", 0}, {2, L"3", 2}};
    // The list counts from 1 and the record from 0, so stored 2 is shown as "3". The values 5 and
    // 3 lie outside the three LEDs: they show Auto, and even an unedited accept then stores -1.
    for (const TCase& c : cases)
    {
        m_settings.m_nBlinkLed = static_cast<signed char>(c.stored);
        m_settings.m_nVibraLed = static_cast<signed char>(c.stored);
        std::wstring blink, vibra;
        int items = 0;
        RunDialog(false, [&]() {
            HWND page = ShowPage(COptionsDlg::EPageHardware);
            blink = Selected(Item(page, IDC_OPT_BLINKLED));
            vibra = Selected(Item(page, IDC_OPT_VIBRALED));
            items = static_cast<int>(SendMessageW(Item(page, IDC_OPT_BLINKLED), CB_GETCOUNT, 0, 0));
            Accept();
        });
        EXPECT_EQ(4, items);
        EXPECT_EQ(c.shown, blink) << "stored " << c.stored;
        EXPECT_EQ(c.shown, vibra) << "stored " << c.stored;
        EXPECT_EQ(c.kept, m_settings.m_nBlinkLed) << "stored " << c.stored;
        EXPECT_EQ(c.kept, m_settings.m_nVibraLed) << "stored " << c.stored;
    }
    // The LED setup is not part of the fixture, so the test has to undo it itself.
    NLedStandInReset();
}

// ---- History count ----

TEST_F(OptionsFixture, HistoryCountTakesDigitsWithinTheUpDownRange)
{
    // The count field is enabled only while history is both saved and shown, so both flags are set
    // before the dialog opens and the field can be typed into.
    m_settings.m_bSaveHistory = 1;
    m_settings.m_bShowHistoryInMW = 1;
    // Typed numbers are brought into the range 1 to 20: "0" gives 1 and "99" gives 20. An empty
    // field keeps the record's 7, and in "a5" the letter is dropped, which leaves 5.
    struct TCase
    {
        const wchar_t* typed;
        unsigned int stored;
    } cases[] = {{L"7", 7}, {L"20", 20}, {L"0", 1}, {L"99", 20}, {L"", 7}, {L"a5", 5}};
    m_settings.m_nHistoryShowCount = 7;
    RunDialog(false, [&]() {
        HWND page = ShowPage(COptionsDlg::EPageHistory);
        for (const TCase& c : cases)
        {
            // Starts each row from 7. Otherwise the empty text, which keeps the stored value,
            // would give the 20 left by the row before it.
            m_settings.m_nHistoryShowCount = 7;
            TypeInto(page, IDC_OPT_HISTCOUNT, c.typed);
            Apply();
            EXPECT_EQ(c.stored, m_settings.m_nHistoryShowCount) << "typed '" << std::wstring(c.typed).c_str() << "'";
        }
        // The up-down control steps up to its top and no further.
        SetDlgItemInt(page, IDC_OPT_HISTCOUNT, 19, FALSE);
        // Brings the control's own position in line with the 19 just written into the field.
        SendMessageW(Item(page, IDC_OPT_HISTCOUNT_SPIN), UDM_SETPOS32, 0, 19);
        ClickItem(page, IDC_OPT_HISTCOUNT);
        // The first key goes from 19 to 20; the second must have no effect, as 20 is the top of
        // the range.
        Key(VK_UP);
        Key(VK_UP);
        Apply();
        EXPECT_EQ(20u, m_settings.m_nHistoryShowCount);
        Cancel();
    });
}

// ---- Cancel ----

TEST_F(OptionsFixture, CancelLeavesTheSettingsFileByteForByte)
{
    // A first run writes the file as the program would leave it.
    m_bench->AddAccount(L"alice");
    m_settings.Save(g_pSettingsStore);
    // The store writes its file when it is destroyed, so the bytes can be read only after the
    // bench is gone.
    delete m_bench;
    std::vector<unsigned char> before = ReadFileBytes(SettingsPath());
    ASSERT_FALSE(before.empty());

    m_bench = new CCoreBench();
    // Assigning to the same object clears old values while the global settings pointer stays
    // valid, since it refers to m_settings itself.
    m_settings = CGlobalSettings();
    m_settings.Load(g_pSettingsStore);
    CAlertList edited = m_settings.m_alerts.m_alerts;
    // Flipping bits gives a value that differs from the loaded one whatever that was, so a leaked
    // edit would show up in the file.
    edited[0].m_nVibraCode ^= 0xFF;
    COLORREF colors[ZAV_SKIN_COLOR_COUNT] = {};
    RunDialog(false, [&]() {
        ClickItem(ShowPage(COptionsDlg::EPageGeneral), IDC_OPT_AUTOCONNECT);
        ClickItem(ShowPage(COptionsDlg::EPageContactList), IDC_OPT_ONLYONLINE);
        ClickItem(ShowPage(COptionsDlg::EPageEvents), IDC_OPT_EVTOFF);
        HWND page = ShowPage(COptionsDlg::EPageAntiSpam);
        // This box belongs to the contact list service, so Cancel must hold back changes to that
        // service as well as to the record.
        ClickItem(page, IDC_OPT_ONLYLIST);
        TypeInto(page, IDC_OPT_QUESTION, L"What?");
        // Adds pending editor results, which the pages keep apart from the values in their
        // controls; Cancel has to drop these too.
        OnGui([&]() {
            static_cast<CAlertsOptionsPage*>(m_dlg->FindTab(COptionsDlg::EPageAlerts)->m_pPage)->TakeEditedAlerts(edited);
            static_cast<CInterfaceOptionsPage*>(m_dlg->FindTab(COptionsDlg::EPageInterface)->m_pPage)
                ->TakeEditedColors(colors);
        });
        Cancel();
    });
    EXPECT_EQ(IDCANCEL, m_nResult);
    EXPECT_TRUE(m_recorder.codes.empty());
    // Saves the record after the cancelled dialog, so a value that had slipped into it would reach
    // the file and break the comparison.
    m_settings.Save(g_pSettingsStore);
    delete m_bench;
    m_bench = nullptr;
    EXPECT_TRUE(before == ReadFileBytes(SettingsPath())) << "the file changed";
    // Gives the fixture live services again, as SetUp left it.
    m_bench = new CCoreBench();
}

// A check box can show only on or off, and the volume and count controls have limited ranges. A
// page that simply wrote back what its controls show would turn a stored 255 into 1 or a count of
// 200 into 20. Accepting without an edit must therefore leave the record, the codes and the file
// as they were.
TEST_F(OptionsFixture, AnUneditedAcceptKeepsEveryStoredValue)
{
    // Values the pages cannot show as they are, written by an earlier run or another version.
    struct TCase
    {
        const char* name;
        std::function<void(CGlobalSettings&)> set;
        std::function<unsigned int(const CGlobalSettings&)> get;
        unsigned int value;
    };
    // With both flags set the history count is enabled, so its odd values are not kept merely
    // because the field was disabled.
    m_settings.m_bSaveHistory = 1;
    m_settings.m_bShowHistoryInMW = 1;
    const std::vector<TCase> cases = {
        {"AlertSoundOn 2", [](CGlobalSettings& s) { s.m_alerts.m_nSoundOn = 2; },
         [](const CGlobalSettings& s) { return s.m_alerts.m_nSoundOn; }, 2},
        {"AlertAdvancedSound 3", [](CGlobalSettings& s) { s.m_alerts.m_nAdvancedSound = 3; },
         [](const CGlobalSettings& s) { return s.m_alerts.m_nAdvancedSound; }, 3},
        {"AlertVibraOn 255", [](CGlobalSettings& s) { s.m_alerts.m_nVibraOn = 255; },
         [](const CGlobalSettings& s) { return s.m_alerts.m_nVibraOn; }, 255},
        {"AlertSoftMode 4", [](CGlobalSettings& s) { s.m_alerts.m_nSoftMode = 4; },
         [](const CGlobalSettings& s) { return s.m_alerts.m_nSoftMode; }, 4},
        {"AlertVol 0", [](CGlobalSettings& s) { s.m_alerts.m_nVolume = 0; },
         [](const CGlobalSettings& s) { return s.m_alerts.m_nVolume; }, 0},
        {"HistMsgCountForShow 0", [](CGlobalSettings& s) { s.m_nHistoryShowCount = 0; },
         [](const CGlobalSettings& s) { return s.m_nHistoryShowCount; }, 0},
    };
    // The volume and the history count are tried with second values. These use the same fields as
    // the first table, so they need a run of their own.
    const std::vector<TCase> more = {
        {"AlertVol 40", [](CGlobalSettings& s) { s.m_alerts.m_nVolume = 40; },
         [](const CGlobalSettings& s) { return s.m_alerts.m_nVolume; }, 40},
        {"HistMsgCountForShow 200", [](CGlobalSettings& s) { s.m_nHistoryShowCount = 200; },
         [](const CGlobalSettings& s) { return s.m_nHistoryShowCount; }, 200},
    };
    for (const auto* table : {&cases, &more})
    {
        for (const TCase& c : *table)
            c.set(m_settings);
        // Writes the odd values to disk. The services are then closed and opened again, so the
        // dialog works on values that were really loaded from the file.
        m_settings.Save(g_pSettingsStore);
        delete m_bench;
        std::vector<unsigned char> before = ReadFileBytes(SettingsPath());
        ASSERT_FALSE(before.empty());

        m_bench = new CCoreBench();
        m_settings = CGlobalSettings();
        m_settings.Load(g_pSettingsStore);
        // The recorder outlives the pass, so the codes of the previous table are removed first.
        m_recorder.codes.clear();
        RunDialog(false, [&]() { Accept(); });
        EXPECT_EQ(IDOK, m_nResult);
        for (const TCase& c : *table)
            EXPECT_EQ(c.value, c.get(m_settings)) << c.name;
        // No page may take its limited view of a value for a change; only the code that goes with
        // each store is allowed.
        EXPECT_EQ(std::vector<int>({ESettingAntiSpamStored}), m_recorder.codes);
        m_settings.Save(g_pSettingsStore);
        delete m_bench;
        m_bench = nullptr;
        EXPECT_TRUE(before == ReadFileBytes(SettingsPath())) << "the file changed";
        m_bench = new CCoreBench();
        // The next table's values are set on top of this freshly loaded record.
        m_settings.Load(g_pSettingsStore);
    }
}

// ---- Pack lists ----

TEST_F(OptionsFixture, EmptyListsKeepTheStoredNamesAndAMissingNameTakesTheFirst)
{
    // Renaming the folders makes the three pack lists empty. Each rename must succeed, or the
    // packs would still be found and the test would prove nothing.
    const std::wstring folders[] = {AppDir() + L"Skins", AppDir() + L"Alerts", AppDir() + L"Smilies"};
    for (const std::wstring& folder : folders)
        ASSERT_TRUE(MoveFileW(folder.c_str(), (folder + L".away").c_str()));
    m_settings.m_interface.m_strSkinName = Z(L"Gone skin");
    m_settings.m_alerts.m_strPackName = Z(L"Gone alerts");
    m_settings.m_interface.m_strSmileyPack = Z(L"Gone smilies");
    int counts[3] = {-1, -1, -1};
    RunDialog(false, [&]() {
        HWND page = ShowPage(COptionsDlg::EPageInterface);
        counts[0] = static_cast<int>(SendMessageW(Item(page, IDC_OPT_SKIN), CB_GETCOUNT, 0, 0));
        counts[1] = static_cast<int>(SendMessageW(Item(page, IDC_OPT_SMILEPACK), CB_GETCOUNT, 0, 0));
        page = ShowPage(COptionsDlg::EPageAlerts);
        counts[2] = static_cast<int>(SendMessageW(Item(page, IDC_OPT_ALERTPACK), CB_GETCOUNT, 0, 0));
        Accept();
    });
    // The folders are shared with other tests, so they are put back as soon as the dialog has
    // closed, before the results are checked.
    for (const std::wstring& folder : folders)
        MoveFileW((folder + L".away").c_str(), folder.c_str());
    EXPECT_EQ(0, counts[0]);
    EXPECT_EQ(0, counts[1]);
    EXPECT_EQ(0, counts[2]);
    EXPECT_EQ(L"Gone skin", Wide(m_settings.m_interface.m_strSkinName));
    EXPECT_EQ(L"Gone alerts", Wide(m_settings.m_alerts.m_strPackName));
    EXPECT_EQ(L"Gone smilies", Wide(m_settings.m_interface.m_strSmileyPack));
    // The missing skin's name was kept, so storing saw no change and must not have sent the skin
    // code.
    EXPECT_TRUE(std::find(m_recorder.codes.begin(), m_recorder.codes.end(), int(ESettingSkin)) == m_recorder.codes.end());

    // With the packs back, a name that no longer exists selects and stores the first entry.
    m_recorder.codes.clear();
    std::wstring firstSkin, firstAlerts;
    RunDialog(false, [&]() {
        HWND page = ShowPage(COptionsDlg::EPageInterface);
        firstSkin = ListText(Item(page, IDC_OPT_SKIN), 0);
        // The record still names a skin that does not exist, so the page must have selected entry
        // 0 by itself.
        EXPECT_EQ(firstSkin, Selected(Item(page, IDC_OPT_SKIN)));
        firstAlerts = ListText(Item(ShowPage(COptionsDlg::EPageAlerts), IDC_OPT_ALERTPACK), 0);
        Accept();
    });
    EXPECT_FALSE(firstSkin.empty());
    EXPECT_EQ(firstSkin, Wide(m_settings.m_interface.m_strSkinName));
    EXPECT_EQ(firstAlerts, Wide(m_settings.m_alerts.m_strPackName));
    // Replacing the missing names counts as a change: 15 for the skin and 17 for the smilies. The
    // alert pack's name changes too but brings no 14, the code seen with edited alerts.
    EXPECT_EQ(std::vector<int>({15, 17, 19}), m_recorder.codes);
}

// ---- Keys ----

namespace
{
// GetFocus sees only the calling thread's windows. The script runs on another thread than the
// dialog, so it has to ask with GetGUIThreadInfo.
HWND FocusOf(DWORD thread)
{
    GUITHREADINFO info = {sizeof(info)};
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

// Carries the page to search and the ids found through the single parameter of the enumeration
// callback.
struct TTabStops
{
    HWND page;
    std::vector<int> ids;
};

// Collects the controls that Tab should reach. The enumeration also visits grandchildren, such as
// the edit inside a drop-down list; the parent check leaves them out. Returning TRUE keeps it
// going.
BOOL CALLBACK CollectTabStop(HWND child, LPARAM param)
{
    TTabStops* stops = reinterpret_cast<TTabStops*>(param);
    if (GetParent(child) == stops->page && IsWindowVisible(child) && IsWindowEnabled(child) &&
        (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP))
        stops->ids.push_back(GetDlgCtrlID(child));
    return TRUE;
}
} // namespace

// Compares two lists for each page: the controls that should take the focus, read from their
// window styles, and those that the keys really reach. Down leads from the tab row into the page,
// and Tab then goes on until a control comes up twice or the focus leaves the page.
TEST_F(OptionsFixture, KeysReachEveryControlOfEachPageFromTheTabRow)
{
    RunDialog(false, [&]() {
        for (int index = COptionsDlg::EPageGeneral; index <= COptionsDlg::EPageHardware; ++index)
        {
            HWND page = ShowPage(index);
            TTabStops expected = {page, {}};
            EnumChildWindows(page, CollectTabStop, reinterpret_cast<LPARAM>(&expected));
            // Both lists are sorted before the comparison, so the test asks which controls are
            // reached and not in which order.
            std::sort(expected.ids.begin(), expected.ids.end());
            EXPECT_FALSE(expected.ids.empty()) << "page " << index;
            OnGui([&]() { SetFocus(m_dlg->GetFocusButton()); });
            Key(VK_DOWN);
            std::vector<int> reached;
            // The limit of 30 steps ends the walk even if the focus never returns to a control
            // already seen.
            for (int step = 0; step < 30; ++step)
            {
                // Waits until the dialog's thread answers, so the focus is not read while that
                // thread is still busy.
                SendMessageTimeoutW(*m_dlg, WM_NULL, 0, 0, SMTO_NORMAL, 1000, nullptr);
                HWND focus = FocusOf(MainThread());
                // A drop-down list's focus may sit in its own edit; count the list.
                if (focus && GetParent(focus) != page && GetParent(GetParent(focus)) == page)
                    focus = GetParent(focus);
                if (!focus || GetParent(focus) != page)
                    break;
                int id = GetDlgCtrlID(focus);
                if (std::find(reached.begin(), reached.end(), id) != reached.end())
                    break;
                reached.push_back(id);
                RECT rc, client;
                GetWindowRect(focus, &rc);
                // Treats the rectangle as two points and turns them from screen into page
                // coordinates. The control must then lie between the page's top and bottom edges,
                // which checks that it was scrolled into view.
                MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rc), 2);
                GetClientRect(page, &client);
                EXPECT_TRUE(rc.top >= 0 && rc.bottom <= client.bottom) << "page " << index << ", control " << id;
                Key(VK_TAB);
            }
            std::sort(reached.begin(), reached.end());
            EXPECT_EQ(expected.ids, reached) << "page " << index;
        }
        Cancel();
    });
}

// Shrinks the page to 90 pixels and walks down with Tab. The language list lies below the visible
// part at first, so the page has to scroll by itself for that control to be visible when it gets
// the focus.
TEST_F(OptionsFixture, APageShorterThanItsControlsScrollsToTheFocusedOne)
{
    int scroll = -1, range = 0;
    bool inView = false;
    RunDialog(false, [&]() {
        HWND page = ShowPage(COptionsDlg::EPageInterface);
        COptionsPage* pan = nullptr;
        OnGui([&]() {
            pan = static_cast<COptionsPage*>(m_dlg->FindTab(COptionsDlg::EPageInterface)->m_pPage);
            RECT rc;
            GetWindowRect(page, &rc);
            // MoveWindow takes a child's position in its parent's client area, while GetWindowRect
            // gives screen coordinates, so the rectangle is converted first.
            MapWindowPoints(nullptr, *m_dlg, reinterpret_cast<POINT*>(&rc), 2);
            // A landscape screen leaves about this much room above the tab row.
            MoveWindow(page, rc.left, rc.top, rc.right - rc.left, 90, TRUE);
            // SetFocus works only on windows of the calling thread, which is why this runs inside
            // OnGui.
            SetFocus(GetDlgItem(page, IDC_OPT_SKIN));
        });
        SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE};
        GetScrollInfo(page, SB_VERT, &si);
        // The number of positions the bar can move by. A range of 0 to 299 with a page of 90, for
        // example, leaves 299 - 0 + 1 - 90 = 210; with nothing hidden the result is not above 0.
        range = si.nMax - si.nMin + 1 - static_cast<int>(si.nPage);
        // Skin, Colors, Turn off smilies, pack, Scaled smilies, language.
        for (int i = 0; i < 5; ++i)
            Key(VK_TAB);
        SendMessageTimeoutW(*m_dlg, WM_NULL, 0, 0, SMTO_NORMAL, 1000, nullptr);
        HWND focus = FocusOf(MainThread());
        EXPECT_EQ(Item(page, IDC_OPT_LANG), focus);
        RECT rc, client;
        GetWindowRect(Item(page, IDC_OPT_LANG), &rc);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rc), 2);
        GetClientRect(page, &client);
        inView = rc.top >= 0 && rc.bottom <= client.bottom;
        OnGui([&]() { scroll = pan->GetScrollOffset(); });
        Cancel();
    });
    EXPECT_GT(range, 0) << "a scroll bar over the hidden part";
    EXPECT_GT(scroll, 0);
    EXPECT_TRUE(inView);
}

// The same check for the accounts page, which is built on other code than the pages with a
// COptionsPage cast here. The test therefore looks only at the scroll range, the focus and the
// button's position.
TEST_F(OptionsFixture, AShortAccountsPageScrollsToTheFocusedButton)
{
    m_bench->AddAccount(L"alice");
    int range = 0;
    bool inView = false;
    HWND focus = nullptr, down = nullptr;
    RunDialog(true, [&]() {
        HWND page = ShowPage(COptionsDlg::EPageAccounts);
        down = Item(page, IDC_OE_DOWN);
        OnGui([&]() {
            RECT rc;
            GetWindowRect(page, &rc);
            MapWindowPoints(nullptr, *m_dlg, reinterpret_cast<POINT*>(&rc), 2);
            MoveWindow(page, rc.left, rc.top, rc.right - rc.left, 90, TRUE);
            SetFocus(GetDlgItem(page, IDC_OE_ACCOUNTS));
        });
        SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE};
        // The call fails if the page has no scroll bar. The range then stays 0 and the check at
        // the end reports it.
        if (GetScrollInfo(page, SB_VERT, &si))
            range = si.nMax - si.nMin + 1 - static_cast<int>(si.nPage);
        // List, Add, Settings, Delete, Up, Down.
        for (int i = 0; i < 5; ++i)
            Key(VK_TAB);
        SendMessageTimeoutW(*m_dlg, WM_NULL, 0, 0, SMTO_NORMAL, 1000, nullptr);
        focus = FocusOf(MainThread());
        RECT rc, client;
        GetWindowRect(down, &rc);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rc), 2);
        GetClientRect(page, &client);
        inView = rc.top >= 0 && rc.bottom <= client.bottom;
        Cancel();
    });
    EXPECT_GT(range, 0) << "a scroll bar over the hidden part";
    EXPECT_EQ(down, focus);
    EXPECT_TRUE(inView);
}

TEST_F(OptionsFixture, AShortConnectionPageScrollsToTheFocusedField)
{
    CConnectionSettings proxy;
    proxy.m_nProxyType = CConnectionSettings::PROXY_SOCKS5;
    proxy.m_bProxyAuth = true;
    // The proxy comes from the network manager and not from m_settings, so it has to be set there
    // before the dialog reads it. Authentication is on, as the walk ends on the user field.
    g_pNetworkManager->SetDefaultSettings(proxy);
    int range = 0;
    bool inView = false;
    HWND focus = nullptr, user = nullptr;
    RunDialog(false, [&]() {
        HWND page = ShowPage(COptionsDlg::EPageConnection);
        user = Item(page, IDC_OE_USER);
        OnGui([&]() {
            RECT rc;
            GetWindowRect(page, &rc);
            MapWindowPoints(nullptr, *m_dlg, reinterpret_cast<POINT*>(&rc), 2);
            MoveWindow(page, rc.left, rc.top, rc.right - rc.left, 90, TRUE);
            SetFocus(GetDlgItem(page, IDC_OE_PROXYTYPE));
        });
        SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE};
        if (GetScrollInfo(page, SB_VERT, &si))
            range = si.nMax - si.nMin + 1 - static_cast<int>(si.nPage);
        // Type, server, port, authentication, user (a focused password field upsets later
        // tests' clicks under Wine).
        for (int i = 0; i < 4; ++i)
            Key(VK_TAB);
        SendMessageTimeoutW(*m_dlg, WM_NULL, 0, 0, SMTO_NORMAL, 1000, nullptr);
        focus = FocusOf(MainThread());
        RECT rc, client;
        // The focus alone is not enough: the field may have it and still be hidden, so its
        // position inside the page is measured too.
        GetWindowRect(user, &rc);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rc), 2);
        GetClientRect(page, &client);
        inView = rc.top >= 0 && rc.bottom <= client.bottom;
        Cancel();
    });
    EXPECT_GT(range, 0) << "a scroll bar over the hidden part";
    EXPECT_EQ(user, focus);
    EXPECT_TRUE(inView);
}

// An up-down control reports its steps to its parent with WM_VSCROLL, the message that the page's
// own scroll bar uses. The page must tell the two apart, or changing the count would also move the
// page.
TEST_F(OptionsFixture, AShortPagesUpDownStepsTheCountWithoutScrollingThePage)
{
    m_settings.m_bSaveHistory = 1;
    m_settings.m_bShowHistoryInMW = 1;
    m_settings.m_nHistoryShowCount = 4;
    int before = -1, after = -1;
    UINT count = 0;
    RunDialog(false, [&]() {
        HWND page = ShowPage(COptionsDlg::EPageHistory);
        COptionsPage* pan = nullptr;
        OnGui([&]() {
            pan = static_cast<COptionsPage*>(m_dlg->FindTab(COptionsDlg::EPageHistory)->m_pPage);
            RECT rc;
            GetWindowRect(page, &rc);
            MapWindowPoints(nullptr, *m_dlg, reinterpret_cast<POINT*>(&rc), 2);
            MoveWindow(page, rc.left, rc.top, rc.right - rc.left, 60, TRUE);
            SetFocus(GetDlgItem(page, IDC_OPT_HISTCOUNT));
        });
        SendMessageTimeoutW(*m_dlg, WM_NULL, 0, 0, SMTO_NORMAL, 1000, nullptr);
        // Read after the focus has scrolled the field into view. An offset above 0 shows that the
        // page can really scroll, without which the comparison at the end would mean little.
        OnGui([&]() { before = pan->GetScrollOffset(); });
        // The up-down control reports its steps to the page as vertical scrolls of its own.
        Key(VK_UP);
        Key(VK_UP);
        SendMessageTimeoutW(*m_dlg, WM_NULL, 0, 0, SMTO_NORMAL, 1000, nullptr);
        OnGui([&]() {
            after = pan->GetScrollOffset();
            // Taken from the field and not from the record, since nothing is applied. Two steps up
            // from 4 give 6.
            count = GetDlgItemInt(page, IDC_OPT_HISTCOUNT, nullptr, FALSE);
        });
        Cancel();
    });
    EXPECT_GT(before, 0) << "the field was scrolled into view";
    EXPECT_EQ(6u, count);
    EXPECT_EQ(before, after);
}

TEST_F(OptionsFixture, AShortPageBringsATrackBarIntoViewWhenKeysReachIt)
{
    // The volume bar is enabled only with sound and advanced sound on. If either were off, Tab
    // would pass over it.
    m_settings.m_alerts.m_nSoundOn = 1;
    m_settings.m_alerts.m_nAdvancedSound = 1;
    bool inView = false;
    int scroll = -1;
    RunDialog(false, [&]() {
        HWND page = ShowPage(COptionsDlg::EPageAlerts);
        COptionsPage* pan = nullptr;
        OnGui([&]() {
            pan = static_cast<COptionsPage*>(m_dlg->FindTab(COptionsDlg::EPageAlerts)->m_pPage);
            RECT rc;
            GetWindowRect(page, &rc);
            MapWindowPoints(nullptr, *m_dlg, reinterpret_cast<POINT*>(&rc), 2);
            MoveWindow(page, rc.left, rc.top, rc.right - rc.left, 40, TRUE);
            SetFocus(GetDlgItem(page, IDC_OPT_SOUNDON));
        });
        // Sound on, Advanced sound engine, the volume.
        Key(VK_TAB);
        Key(VK_TAB);
        SendMessageTimeoutW(*m_dlg, WM_NULL, 0, 0, SMTO_NORMAL, 1000, nullptr);
        Sleep(100);
        // A second round trip after the pause, so that work the dialog's thread took up in the
        // meantime is also done before the focus and position are read.
        SendMessageTimeoutW(*m_dlg, WM_NULL, 0, 0, SMTO_NORMAL, 1000, nullptr);
        EXPECT_EQ(Item(page, IDC_OPT_VOLUME), FocusOf(MainThread()));
        RECT rc, client;
        GetWindowRect(Item(page, IDC_OPT_VOLUME), &rc);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rc), 2);
        GetClientRect(page, &client);
        inView = rc.top >= 0 && rc.bottom <= client.bottom;
        OnGui([&]() { scroll = pan->GetScrollOffset(); });
        Cancel();
    });
    EXPECT_GT(scroll, 0);
    EXPECT_TRUE(inView);
}

// Here the dialog ends in the same step that switches the language, unlike the test that applies
// it and stays open. It must still end with IDOK and send the language code exactly once.
TEST_F(OptionsFixture, AcceptingALanguageSwitchEndsCleanly)
{
    m_recorder.hook = [&](int code) {
        if (code == ESettingLanguage)
            GetProgramLang()->ChangeLang(m_settings.m_interface.m_strLanguage);
    };
    RunDialog(false, [&]() {
        HWND page = ShowPage(COptionsDlg::EPageInterface);
        SendMessageW(Item(page, IDC_OPT_LANG), CB_SETCURSEL, 1, 0);
        Accept();
    });
    // The hook has changed the language for the whole process, so the default is put back before
    // the checks.
    GetProgramLang()->ChangeLang(CZavString(ZAV_DEFAULT_LANGUAGE));
    EXPECT_EQ(IDOK, m_nResult);
    EXPECT_EQ(1, std::count(m_recorder.codes.begin(), m_recorder.codes.end(), int(ESettingLanguage)));
}

// ---- The message window's settings ----

namespace
{
// Records the codes sent by the message window's settings dialog, to show that cancelling it sends
// none.
class CMwObserver : public MMessageWindowSettingsObserver
{
public:
    void OnSettingsChanged(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};
} // namespace

// Presses the button once without and once with message window settings. Without them the click
// must open nothing, so one dialog is counted; with them a second one opens that has an owner
// window.
TEST_F(OptionsFixture, GeneralPageOpensTheMessageWindowSettingsOverTheDialog)
{
    CMessageWindowSettings mw(nullptr);
    CMwObserver observer;
    for (bool seam : {false, true})
    {
        // Set before the dialog is created. The pointers refer to locals of this test and are
        // reset to null at the end, so no later dialog can use them.
        COptionsDlg::SetMessageWindowSettings(seam ? &mw : nullptr, seam ? &observer : nullptr);
        int dialogs = 0;
        HWND owner = nullptr;
        RunDialog(false, [&]() {
            HWND page = ShowPage(COptionsDlg::EPageGeneral);
            if (seam)
                ClickOpensDialog(page, IDC_OPT_MWSETTINGS);
            else
            {
                ClickItem(page, IDC_OPT_MWSETTINGS);
                // Waits half a second for a dialog that should not appear. ClickOpensDialog would
                // instead try three times and wait longer for nothing.
                PumpUntil([&]() { return CountWindows(MainThread(), kDialogClass) > 1; }, 500);
            }
            dialogs = CountWindows(MainThread(), kDialogClass);
            HWND top = GetForegroundWindow();
            // The owner is read while the inner dialog is still open; after it closes, its handle
            // no longer names a window.
            owner = GetWindow(top, GW_OWNER);
            if (dialogs > 1)
            {
                PostMessageW(top, WM_COMMAND, IDCANCEL, 0);
                // The options dialog must be the only one left before Cancel, because Cancel waits
                // until no dialog remains.
                PumpUntil([&]() { return CountWindows(MainThread(), kDialogClass) == 1; }, 3000);
            }
            Cancel();
        });
        EXPECT_EQ(seam ? 2 : 1, dialogs) << "seam set " << seam;
        if (seam)
            EXPECT_NE(nullptr, owner);
        EXPECT_EQ(IDCANCEL, m_nResult);
    }
    COptionsDlg::SetMessageWindowSettings(nullptr, nullptr);
    EXPECT_TRUE(observer.codes.empty()) << "cancelled without changes";
}

// ---- The editors' buttons ----

TEST_F(OptionsFixture, EditorButtonsHandTheirOkToThePageAndTheStoreSendsTheCode)
{
    // The rows share one dialog. OK counts as an edit even if nothing was changed in the editor,
    // while Cancel adds no code. As a Cancel row follows the OK row of the same editor, it also
    // shows that the earlier result is not sent a second time.
    struct TCase
    {
        int page;
        int button;
        WPARAM end; // how the editor ends
        std::vector<int> codes;
    } cases[] = {
        {COptionsDlg::EPageAlerts, IDC_OPT_ALERTS, IDOK, {14, 19}},
        {COptionsDlg::EPageAlerts, IDC_OPT_ALERTS, IDCANCEL, {19}},
        {COptionsDlg::EPageInterface, IDC_OPT_COLORS, IDOK, {16, 19}},
        {COptionsDlg::EPageInterface, IDC_OPT_COLORS, IDCANCEL, {19}},
    };
    RunDialog(false, [&]() {
        TakeCodes();
        for (const TCase& c : cases)
        {
            HWND page = ShowPage(c.page);
            bool opened = ClickOpensDialog(page, c.button);
            EXPECT_TRUE(opened) << "button " << c.button;
            if (opened)
            {
                // The editor is taken to be the foreground window. Posting the command lets the
                // script go on and watch for the editor to close.
                PostMessageW(GetForegroundWindow(), WM_COMMAND, c.end, 0);
                PumpUntil([&]() { return CountWindows(MainThread(), kDialogClass) == 1; }, 3000);
            }
            // Closing the editor with OK only hands its result to the page; the code must wait for
            // Apply.
            EXPECT_TRUE(TakeCodes().empty()) << "nothing before the store";
            Apply();
            EXPECT_EQ(c.codes, TakeCodes()) << "button " << c.button << ", end " << c.end;
        }
        Cancel();
    });
}
