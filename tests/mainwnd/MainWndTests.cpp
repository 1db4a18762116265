// The program's main window run in this process as WinMain runs it, over a seeded
// "settings.zav" and the test plug-in: start-up and shut-down, auto-connect, a second start,
// messages both ways, typing, the listener's hand-offs, the tray icon, bubbles, the
// unattended sound value and the status buttons.
#include <gtest/gtest.h>
#include <thread>
#include <atomic>
#include "ProgramTestSupport.h"
#include "UiTestUtil.h"
#include "CoreServices.h"
#include "ContactListData.h"
#include "ProtocolsManager.h"
#include "ContactListCtrl.h"
#include "StatusBar.h"
#include "History.h"
#include "TrayIcon.h"
#include "ApplicationWnd.h"
#include "OptionsEditorsRes.h"
#include "Power.h"
#include "PluginEventArgs.h"
#include "ChatPage.h"
#include "MessageLog.h"
#include "MessageLogView.h"
#include "LogItems.h"
#include "MessageEntry.h"
#include "TabbedDlg.h"
#include "UIResources.h"
#include "SmileyPack.h"
#include "PopupMenuModel.h"
#include "CLItems.h"
#include "Notifications.h"
#include "UpdateCheck.h"
#include "HIDPI.h"
#include <winsock2.h>
#include <commctrl.h>

#ifndef ZAV_PROGRAM_EXE
// Fallback for a build that does not set the program's path.
// SecondStartRaisesTheFirstAndEndsWithOne runs that program and needs the real path.
#define ZAV_PROGRAM_EXE L""
#endif

namespace
{
class MainWndTest : public ::testing::Test
{
protected:
    // The plug-in is loaded once and stays loaded for the following tests. What a test changes in
    // it therefore lasts until something resets it.
    void SetUp() override { ASSERT_TRUE(Plugin().module || Plugin().Load(L"TestProto")); }
    void TearDown() override
    {
        // Runs after a failed ASSERT as well, so no test leaves a running program to the next one.
        // Several tests stop the program themselves, so Stop is also called when nothing runs.
        m_program.Stop();
        // The echo is a switch in the plug-in that outlives the program, so it has to be turned
        // off here.
        PluginSetEchoSent(false);
    }
    CProgram m_program;
};

// ---- Start-up and shut-down ----

std::vector<std::wstring>& Steps()
{
    // The step hook is a plain function without a context argument, so it shares its list with the
    // test through this static.
    static std::vector<std::wstring> steps;
    return steps;
}
// Set by the test before shut-down and read by RecordStep, which puts its answer in the second
// variable for the test to check.
unsigned int s_nGuiListenerAtShutdown = 0;
unsigned int s_nGuiCallAtShutdown = 0;

void RecordStep(const ZAV_GUID& service, bool created)
{
    const struct
    {
        const ZAV_GUID* guid;
        const wchar_t* name;
    } names[] = {{&GUID_SettingsStore, L"store"}, {&GUID_CoreService, L"core"}, {&GUID_NetworkManager, L"net"},
                 {&GUID_ContactList, L"cl"}, {&GUID_ProtocolsManager, L"pm"}};
    // Services other than these five are ignored. Start-up gives five "+" steps, so a list of six
    // means that the first service has just been destroyed; at that point the listener is called
    // to see whether it still answers.
    for (const auto& n : names)
        if (*n.guid == service)
            Steps().push_back(std::wstring(created ? L"+" : L"-") + n.name);
    // The "GUI" listener is gone before the first service goes.
    if (!created && Steps().size() == 6 && s_nGuiListenerAtShutdown)
        s_nGuiCallAtShutdown = g_ServicesManager.CallListener(s_nGuiListenerAtShutdown, GUID_ServicesManager,
                                                              Z(L"(probe)"), nullptr, nullptr, true);
}

TEST_F(MainWndTest, StartsAndEndsInOrder)
{
    SeedProgram({{L"alice", 2, {{L"Bob", L""}}}});
    // The list is static and may hold the steps of an earlier run. The probe counts on exactly six
    // entries, so it has to start empty.
    Steps().clear();
    SetCoreServicesStepHook(RecordStep);
    ASSERT_TRUE(m_program.Start());
    unsigned int account = m_program.AccountNamed(L"alice");
    ASSERT_NE(0u, account);
    // The account signed on with 2 and is now moved to 11, so the value stored at exit can be told
    // from the seeded one.
    Plugin().setStatus(account, 11);
    s_nGuiListenerAtShutdown = m_program.Wnd()->GetGuiListenerId();
    EXPECT_NE(0u, s_nGuiListenerAtShutdown);
    EXPECT_EQ(0, m_program.Stop());
    // The hook is removed before the second start below, which would otherwise add its own steps
    // to the finished list.
    SetCoreServicesStepHook(nullptr);

    // Shut-down is not the exact reverse of start-up: the contact list goes before the protocols
    // manager, although it was created before it.
    const std::vector<std::wstring> order = {L"+store", L"+core", L"+net", L"+cl", L"+pm",
                                             L"-cl",    L"-pm",   L"-net", L"-core", L"-store"};
    EXPECT_EQ(order, Steps());
    EXPECT_EQ(Services::BUS_NOT_REGISTERED, s_nGuiCallAtShutdown);

    // The account's life as the plug-in saw it: created, auto-connected, its status read for
    // "Status" before it is destroyed.
    std::vector<std::wstring> lines = Plugin().Lines();
    // Returns the index of the first log line that contains the text, or -1. Since created is
    // checked to be at least 0, the chain of comparisons below also proves that the later steps
    // were found.
    auto at = [&](const std::wstring& piece) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(piece) != std::wstring::npos)
                return static_cast<int>(i);
        return -1;
    };
    int created = at(L"CreateAccountFunc|"), after = at(L"|Create after|"), connect = at(L"|Set status|2|");
    int destroy = at(L"|Destroy|"), gone = at(L"DestroyAccountFunc|");
    ASSERT_GE(created, 0);
    EXPECT_LT(created, after);
    EXPECT_LT(after, connect);
    EXPECT_LT(connect, destroy);
    EXPECT_LT(destroy, gone);
    // Finds the last status read before the account is destroyed. It must come after the sign-on,
    // because a read from before it would store an outdated status.
    int lastStatusRead = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(L"|Get status|") != std::wstring::npos && static_cast<int>(i) < destroy)
            lastStatusRead = static_cast<int>(i);
    EXPECT_GT(lastStatusRead, connect);

    // The status read at exit is the one the next start signs on with.
    Plugin().clearLog();
    ASSERT_TRUE(m_program.Start());
    account = m_program.AccountNamed(L"alice");
    // The seed said 2, so a sign-on with 11 shows that the exit saved the status the account had
    // at the end.
    EXPECT_EQ(1u, RequestsOf(account, L"Set status|11").size());
}

TEST_F(MainWndTest, AutoConnectsOnlySavedOnlineStatuses)
{
    // The five saved values cover both sides of the limit: -1, 0 and 1 sign nothing on, while 2
    // and 11 do. All accounts are seeded into a single run, so they also must not influence each
    // other.
    struct Case
    {
        const wchar_t* name;
        int saved;
        bool signsOn;
    };
    const Case cases[] = {{L"none", -1, false}, {L"offline", 0, false}, {L"connecting", 1, false},
                          {L"online", 2, true}, {L"away", 11, true}};
    std::vector<SeedAccount> seeds;
    for (const Case& c : cases)
        seeds.push_back({c.name, c.saved, {}});
    SeedProgram(seeds);
    ASSERT_TRUE(m_program.Start());
    for (const Case& c : cases)
    {
        unsigned int account = m_program.AccountNamed(c.name);
        ASSERT_NE(0u, account) << c.name;
        std::vector<std::wstring> sets = RequestsOf(account, L"Set status");
        if (c.signsOn)
        {
            ASSERT_EQ(1u, sets.size()) << c.name;
            // The request carries the saved value itself: a saved 11 gives "Set status|11|-" and
            // is not replaced by plain online.
            EXPECT_EQ(L"Set status|" + std::to_wstring(c.saved) + L"|-", sets[0]) << c.name;
        }
        else
            EXPECT_TRUE(sets.empty()) << c.name;
    }
}

TEST_F(MainWndTest, AutoConnectOffSignsOnNothingAndStoresNoStatus)
{
    SeedOptions options;
    // The seeded status 2 would sign the account on if the option were on, as the test above
    // shows, so the missing request can only come from the option.
    options.autoConnect = false;
    SeedProgram({{L"alice", 2, {}}}, options);
    ASSERT_TRUE(m_program.Start());
    unsigned int account = m_program.AccountNamed(L"alice");
    EXPECT_TRUE(RequestsOf(account, L"Set status").empty());
    m_program.Stop();
    // With the option off the status is not even asked for at shut-down, whereas
    // StartsAndEndsInOrder requires that question.
    EXPECT_TRUE(RequestsOf(account, L"Get status").empty());
}

// ---- First start and second start ----

BOOL CALLBACK FindVisibleId(HWND hwnd, LPARAM param)
{
    // The control must be visible and not merely exist. IsWindowVisible also looks at the parents,
    // so a control on a hidden page does not count. Returning FALSE ends the enumeration at the
    // first match.
    if (GetDlgCtrlID(hwnd) == IDC_OE_ACCOUNTS && IsWindowVisible(hwnd))
    {
        *reinterpret_cast<bool*>(param) = true;
        return FALSE;
    }
    return TRUE;
}

TEST_F(MainWndTest, FirstStartOpensTheOptionsAtAccounts)
{
    // The program starts without any seeded account, which is what makes it open the options by
    // itself.
    ClearProgram();
    std::atomic<bool> atAccounts(false), seen(false);
    // FindWindow searches the desktop of the calling thread. The watcher is a new thread, so it
    // has to join the test's desktop before it looks for the dialog.
    HDESK desktop = GetThreadDesktop(GetCurrentThreadId());
    // Start does not return while the options dialog is open, so the dialog has to be examined and
    // closed from a second thread.
    std::thread watcher([&]() {
        SetThreadDesktop(desktop);
        // Looks up to 300 times with 50 ms between, about 15 seconds, so the thread ends and can
        // be joined even if no dialog ever comes.
        for (int i = 0; i < 300 && !seen; ++i)
        {
            Sleep(50);
            HWND dialog = FindWindowW(L"#32770", nullptr);
            if (!dialog || !IsWindowVisible(dialog))
                continue;
            // Gives the dialog time to build its pages before its controls are enumerated.
            Sleep(300);
            bool found = false;
            EnumChildWindows(dialog, FindVisibleId, reinterpret_cast<LPARAM>(&found));
            atAccounts = found;
            seen = true;
            // Cancelling the dialog lets the waiting Start go on. The message is posted, so the
            // watcher does not wait for the dialog to handle it.
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    });
    bool started = m_program.Start();
    watcher.join();
    EXPECT_TRUE(started);
    EXPECT_TRUE(seen) << "no options dialog during start-up";
    EXPECT_TRUE(atAccounts) << "the options dialog is not at its Accounts page";
}

TEST_F(MainWndTest, SecondStartRaisesTheFirstAndEndsWithOne)
{
    SeedProgram({{L"alice", -1, {}}});
    ASSERT_TRUE(m_program.Start());
    // Another window takes the foreground, and the ASSERT below makes sure of it. Otherwise the
    // main window could be in front at the end without having been raised.
    UiTest::Host other(0, 0, 100, 100);
    SetForegroundWindow(other.hwnd());
    m_program.Settle(200);
    ASSERT_NE(m_program.Hwnd(), GetForegroundWindow());

    wchar_t desktop[256] = L"";
    DWORD needed = 0;
    // The new process is given the name of the test's desktop, so that it runs where the first
    // program's window can be found and raised.
    GetUserObjectInformationW(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, desktop, sizeof(desktop), &needed);
    STARTUPINFOW startup = {sizeof(startup)};
    startup.lpDesktop = desktop;
    PROCESS_INFORMATION process = {};
    // The path is quoted because it may contain spaces. The command is kept in a string because
    // CreateProcessW may write to the buffer it is given.
    std::wstring command = L"\"" + std::wstring(ZAV_PROGRAM_EXE) + L"\"";
    std::wstring folder = ZAV_PROGRAM_EXE;
    // The second program runs in its own folder: "C:\a\b.exe" gives "C:\a".
    folder = folder.substr(0, folder.find_last_of(L'\\'));
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                               &process));
    // The wait pumps messages because the first program's window belongs to this thread. If the
    // thread only blocked, the second process could not get an answer from that window.
    bool ended = UiTest::PumpUntil([&]() { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 20000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    // A process that does not end within 20 seconds is killed, so it cannot disturb later tests;
    // ended stays false and the test fails below.
    if (!ended)
        TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_TRUE(ended);
    EXPECT_EQ(1u, code);
    m_program.Settle(200);
    EXPECT_EQ(m_program.Hwnd(), GetForegroundWindow());
}

// ---- Messages ----

TEST_F(MainWndTest, IncomingMessagesWaitBlinkAndGoToHistory)
{
    // Saving of history is turned on because the messages have to reach the file as well as the
    // waiting list.
    SeedOptions options;
    options.saveHistory = true;
    SeedProgram({{L"alice", 2, {{L"Bob", L""}, {L"Carol", L""}}}}, options);
    ASSERT_TRUE(m_program.Start());
    unsigned int bob = m_program.ContactNamed(L"Bob"), carol = m_program.ContactNamed(L"Carol");
    ASSERT_NE(0u, bob);
    DeliverMessage(bob, L"first");
    DeliverMessage(bob, L"second");
    DeliverMessage(carol, L"hello carol");
    CMainWnd* wnd = m_program.Wnd();
    // Deliveries pass through the listener before they reach the window, so the counts are waited
    // for and not read at once.
    m_program.SettleUntil([&] { return wnd->GetPendingCount(bob) == 2 && wnd->GetPendingCount(carol) == 1; });

    EXPECT_EQ(2, wnd->GetPendingCount(bob));
    EXPECT_EQ(1, wnd->GetPendingCount(carol));
    // 22 marks ordinary unread messages; the next test has 25 for messages that were sent while
    // the user was offline.
    EXPECT_EQ(22, wnd->ContactList()->GetUnreadIcon(bob));
    CLogEntryArray history(10);
    // History comes back oldest first, and a result of 0 means that it was read.
    EXPECT_EQ(0, LoadHistory(bob, history));
    ASSERT_EQ(2, history.GetCount());
    EXPECT_EQ(L"first", Wide(history[0].m_strText));
    EXPECT_EQ(L"second", Wide(history[1].m_strText));

    // Opening the chat takes the contact's pending messages and no one else's.
    wnd->OpenChat(bob);
    // Opening the chat moves Bob's two messages from the waiting list into it. Carol's single
    // message shows that the list is cleared per contact.
    EXPECT_EQ(0, wnd->GetPendingCount(bob));
    EXPECT_EQ(1, wnd->GetPendingCount(carol));
}

TEST_F(MainWndTest, OfflineAndOwnIconsOfIncomingMessages)
{
    SeedProgram({{L"alice", 2, {{L"Bob", L""}, {L"Carol", L""}}}});
    ASSERT_TRUE(m_program.Start());
    unsigned int bob = m_program.ContactNamed(L"Bob"), carol = m_program.ContactNamed(L"Carol");
    DeliverMessage(bob, L"while you were away", CMessageRecord::KIND_OFFLINE);
    DeliverMessage(carol, L"now");
    m_program.Settle(400);
    // The mark depends on the kind of the message: Bob's offline message gives 25 and Carol's
    // ordinary one 22, although both arrive in the same run.
    EXPECT_EQ(25, m_program.Wnd()->ContactList()->GetUnreadIcon(bob));
    EXPECT_EQ(22, m_program.Wnd()->ContactList()->GetUnreadIcon(carol));
}

TEST_F(MainWndTest, BubbleOpenOpensThatMessagesContact)
{
    SeedProgram({{L"alice", 2, {{L"Bob", L""}, {L"Carol", L""}}}});
    ASSERT_TRUE(m_program.Start());
    unsigned int bob = m_program.ContactNamed(L"Bob"), carol = m_program.ContactNamed(L"Carol");
    DeliverMessage(bob, L"from bob");
    DeliverMessage(carol, L"from carol");
    m_program.Settle(400);
    // Carol's bubble answered "Open": her chat opens, Bob's messages keep waiting.
    m_program.Wnd()->OnBubbleTap(carol, true);
    EXPECT_EQ(0, m_program.Wnd()->GetPendingCount(carol));
    // EXPECT_GT(0, x) asks for x below zero: Carol's unread mark is gone, while Bob keeps his 22.
    // Since his message came first, this also shows that the bubble's own contact is used and not
    // the oldest waiting one.
    EXPECT_GT(0, m_program.Wnd()->ContactList()->GetUnreadIcon(carol));
    EXPECT_EQ(22, m_program.Wnd()->ContactList()->GetUnreadIcon(bob));
    EXPECT_EQ(1, m_program.Wnd()->GetPendingCount(bob));
    // "Hide" opens nothing.
    m_program.Wnd()->OnBubbleTap(bob, false);
    EXPECT_EQ(1, m_program.Wnd()->GetPendingCount(bob));
}

TEST_F(MainWndTest, SendIsRefusedBelowOnlineAndNumberedFromOne)
{
    SeedProgram({{L"alice", -1, {{L"Bob", L""}}}});
    ASSERT_TRUE(m_program.Start());
    unsigned int account = m_program.AccountNamed(L"alice"), bob = m_program.ContactNamed(L"Bob");
    CMainWnd* wnd = m_program.Wnd();
    PluginClearSent();
    // 0 and 1 are the two values below online. Connecting is therefore refused just like offline,
    // and OnSendMessage answers 0 for both.
    const unsigned int refused[] = {0, 1};
    for (unsigned int status : refused)
    {
        Plugin().setStatus(account, status);
        EXPECT_EQ(0, wnd->OnSendMessage(wnd->MessageWindow(), bob, Z(L"not yet"))) << status;
    }
    m_program.Settle(200);
    // A refused message is dropped before the plug-in sees it, and it is not sent later when the
    // account goes online: only "one" and "two" appear below.
    EXPECT_TRUE(RequestsOf(account, L"Send message").empty());

    Plugin().setStatus(account, 2);
    EXPECT_NE(0, wnd->OnSendMessage(wnd->MessageWindow(), bob, Z(L"one")));
    EXPECT_NE(0, wnd->OnSendMessage(wnd->MessageWindow(), bob, Z(L"two")));
    m_program.Settle(300);
    std::vector<std::wstring> sends = RequestsOf(account, L"Send message");
    ASSERT_EQ(2u, sends.size());
    EXPECT_NE(std::wstring::npos, sends[0].find(L"m'one'"));
    EXPECT_NE(std::wstring::npos, sends[1].find(L"m'two'"));
    std::vector<unsigned int> numbers = PluginSentNumbers();
    ASSERT_EQ(2u, numbers.size());
    // The check is relative: the two accepted messages must have consecutive numbers, whatever the
    // first one is.
    EXPECT_EQ(numbers[0] + 1, numbers[1]);
}

TEST_F(MainWndTest, SentMessagesGoToHistory)
{
    SeedOptions options;
    options.saveHistory = true;
    SeedProgram({{L"alice", -1, {{L"Bob", L""}}}}, options);
    ASSERT_TRUE(m_program.Start());
    unsigned int account = m_program.AccountNamed(L"alice"), bob = m_program.ContactNamed(L"Bob");
    Plugin().setStatus(account, 2);
    // With the echo on, the plug-in reports a sent message back. It is set before sending, and
    // TearDown turns it off again.
    PluginSetEchoSent(true);
    CMainWnd* wnd = m_program.Wnd();
    EXPECT_NE(0, wnd->OnSendMessage(wnd->MessageWindow(), bob, Z(L"out there")));
    m_program.Settle(500);
    CLogEntryArray history(10);
    EXPECT_EQ(0, LoadHistory(bob, history));
    ASSERT_EQ(1, history.GetCount());
    // The entry must be stored as outgoing; the text alone would not tell it from a received
    // message.
    EXPECT_EQ(static_cast<unsigned int>(CLogEntryInfo::KindOutgoing), history[0].m_nKind);
    EXPECT_EQ(L"out there", Wide(history[0].m_strText));
}

TEST_F(MainWndTest, TypingReachesThePlugInTheRightWayRound)
{
    SeedProgram({{L"alice", -1, {{L"Bob", L""}}}});
    ASSERT_TRUE(m_program.Start());
    unsigned int account = m_program.AccountNamed(L"alice"), bob = m_program.ContactNamed(L"Bob");
    CMainWnd* wnd = m_program.Wnd();
    // The value is turned round on the way: the window reports 0 for typing and the plug-in gets
    // 1, then 1 for stopped becomes 0. Passing it through unchanged would swap the two states for
    // the contact.
    wnd->OnTyping(wnd->MessageWindow(), bob, 0);  // the user types
    wnd->OnTyping(wnd->MessageWindow(), bob, 1);  // the user stopped
    m_program.Settle(300);
    std::vector<std::wstring> typing = RequestsOf(account, L"Typing notification");
    ASSERT_EQ(2u, typing.size());
    EXPECT_EQ(L"Typing notification|" + std::to_wstring(bob) + L"|1", typing[0]);
    EXPECT_EQ(L"Typing notification|" + std::to_wstring(bob) + L"|0", typing[1]);
}

TEST_F(MainWndTest, ADeletedContactTakesItsWaitingMessagesAndUnreadMark)
{
    SeedProgram({{L"alice", -1, {{L"Bob", L""}, {L"Carol", L""}}}});
    ASSERT_TRUE(m_program.Start());
    unsigned int bob = m_program.ContactNamed(L"Bob"), carol = m_program.ContactNamed(L"Carol");
    ASSERT_NE(0u, bob);
    CMainWnd* wnd = m_program.Wnd();
    DeliverMessage(bob, L"unread");
    DeliverMessage(carol, L"kept");
    // Both messages must be waiting before the deletion. Without that, a count of 0 for Bob could
    // also mean that his message had not arrived yet.
    ASSERT_TRUE(m_program.SettleUntil([&] { return wnd->GetPendingCount(bob) == 1 && wnd->GetPendingCount(carol) == 1; }));
    g_pContactListData->DeleteContact(bob);
    EXPECT_TRUE(m_program.SettleUntil([&] { return wnd->GetPendingCount(bob) == 0; }));
    EXPECT_EQ(1, wnd->GetPendingCount(carol));
    // -1 means no unread mark. Carol's count and mark must survive, so the clean-up has to go by
    // contact.
    EXPECT_EQ(-1, wnd->ContactList()->GetUnreadIcon(bob));
    EXPECT_NE(-1, wnd->ContactList()->GetUnreadIcon(carol));
}

// The listener hands a message to the GUI thread while that thread waits in a synchronous
// call that the same listener must answer: the two must not wait for each other.
TEST_F(MainWndTest, ListenerHandOffNeverWaitsForTheGuiThread)
{
    SeedProgram({{L"alice", -1, {{L"Bob", L""}}}});
    ASSERT_TRUE(m_program.Start());
    unsigned int bob = m_program.ContactNamed(L"Bob");
    // The bus normally gives up later; for this test a blocked call ends after 3000 ms, so a
    // mutual wait shows up as a slow call instead of hanging the run.
    CShortBusWait wait(3000);
    DeliverMessage(bob, L"queued first");
    Sleep(300); // the listener has the message by now; this thread pumps nothing meanwhile
    CMessageRecord record;
    record.m_nContact = bob;
    record.m_sText = Z(L"from outside the list");
    // If the listener were still busy handing over the first message, this call would last until
    // the 3000 ms wait ran out. The limit of 1500 ms lies well below that and still leaves room
    // for a slow machine.
    DWORD start = GetTickCount();
    bool accepted = g_pContactListData->AcceptMessageFromNotInList(bob, record);
    DWORD took = GetTickCount() - start;
    EXPECT_TRUE(accepted);
    EXPECT_LT(took, 1500u);
    // This thread pumped nothing until now, so the handed-over message reaches the window's
    // waiting list only here.
    m_program.SettleUntil([&] { return m_program.Wnd()->GetPendingCount(bob) == 1; });
    EXPECT_EQ(1, m_program.Wnd()->GetPendingCount(bob));
}

// ---- Window state from the listener ----

TEST_F(MainWndTest, StatusButtonsFollowTheAccounts)
{
    SeedProgram({{L"alice", -1, {}}, {L"bert", -1, {}}});
    ASSERT_TRUE(m_program.Start());
    CStatusBar* bar = m_program.Wnd()->StatusBar();
    unsigned int alice = m_program.AccountNamed(L"alice");
    // The global button is counted apart from the accounts: two accounts give one global button
    // and two groups.
    EXPECT_EQ(1, bar->GetGlobalCount());
    EXPECT_EQ(2, bar->GetGroupCount());
    CZavArray<unsigned int> images(2);
    images.Add(14);
    ReportToManager(alice, BusName::AddStatusButton, NewEventArgArray(images));
    // The same request twice gives two buttons; equal images are not merged.
    ReportToManager(alice, BusName::AddStatusButton, NewEventArgArray(images));
    m_program.Settle(300);
    EXPECT_EQ(2, bar->GetButtonCount(alice));
    // Alice has the buttons 0 and 1, so index 5 names none of them and must change nothing. Index
    // 0 below removes one and leaves one.
    ReportToManager(alice, BusName::RemoveStatusButton, NewEventArgInt(5));
    m_program.Settle(200);
    EXPECT_EQ(2, bar->GetButtonCount(alice));
    ReportToManager(alice, BusName::RemoveStatusButton, NewEventArgInt(0));
    m_program.Settle(200);
    EXPECT_EQ(1, bar->GetButtonCount(alice));
}

TEST_F(MainWndTest, TrayIconCallbackRaisesTheMainWindow)
{
    SeedProgram({{L"alice", -1, {}}});
    ASSERT_TRUE(m_program.Start());
    UiTest::Host other(0, 0, 100, 100);
    struct Case
    {
        UINT id;
        UINT mouse;
        bool raises;
    };
    // The first two cases differ from the working one in a single value each, the mouse message or
    // the icon id, so both must match before the window is raised.
    const Case cases[] = {{ZAV_TRAY_ICON_ID, WM_LBUTTONUP, false},
                          {ZAV_TRAY_ICON_ID + 1, WM_LBUTTONDOWN, false},
                          {ZAV_TRAY_ICON_ID, WM_LBUTTONDOWN, true}};
    for (const Case& c : cases)
    {
        // The foreground is taken away again for each case, so a window raised by one case cannot
        // pass for the result of the next.
        SetForegroundWindow(other.hwnd());
        m_program.Settle(150);
        ASSERT_EQ(other.hwnd(), GetForegroundWindow());
        // The test sends the icon's callback message itself, with the icon id in wParam and the
        // mouse message in lParam, so no real tap on the tray is needed.
        SendMessageW(m_program.Hwnd(), WM_ZAV_TRAY_NOTIFY, c.id, c.mouse);
        m_program.Settle(150);
        EXPECT_EQ(c.raises, GetForegroundWindow() == m_program.Hwnd()) << c.id << " " << c.mouse;
    }
}

// ---- Power ----

bool ReadSound(DWORD& value)
{
    // Returns false when the key or the value is missing, and the caller's variable is then of no
    // use.
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ZAV_UNATTENDED_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = sizeof(value);
    bool ok = RegQueryValueExW(key, ZAV_UNATTENDED_VALUE, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) ==
              ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

void WriteDWord(HKEY root, const wchar_t* path, const wchar_t* name, DWORD value)
{
    HKEY key;
    // Creates the key when it is missing. A failed ASSERT leaves only this helper and not the
    // calling test, and the helper has to return void for ASSERT to compile.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
}

TEST_F(MainWndTest, UnattendedSoundIsRestoredAfterNormalAndAbnormalEnds)
{
    SeedProgram({{L"alice", -1, {}}});
    // The value before the run is 5. The program sets it to 0 while it runs and must put the 5
    // back when it ends.
    WriteDWord(HKEY_LOCAL_MACHINE, ZAV_UNATTENDED_KEY, ZAV_UNATTENDED_VALUE, 5);
    ASSERT_TRUE(m_program.Start());
    DWORD value = 99;
    EXPECT_TRUE(ReadSound(value));
    EXPECT_EQ(0u, value);
    EXPECT_TRUE(ZavIsUnattendedMode());
    m_program.Stop();
    EXPECT_TRUE(ReadSound(value));
    EXPECT_EQ(5u, value);
    EXPECT_FALSE(ZavIsUnattendedMode());

    // A run that was killed left 0 and its note of the value behind.
    WriteDWord(HKEY_LOCAL_MACHINE, ZAV_UNATTENDED_KEY, ZAV_UNATTENDED_VALUE, 0);
    // This note wins over the current 0: the run must end with 7. Taking the 0 it found as the
    // user's value would lose the real setting for good.
    WriteDWord(HKEY_CURRENT_USER, L"Software\\Zav PDA", L"Saved wav1", 7);
    ASSERT_TRUE(m_program.Start());
    EXPECT_TRUE(ReadSound(value));
    EXPECT_EQ(0u, value);
    m_program.Stop();
    EXPECT_TRUE(ReadSound(value));
    EXPECT_EQ(7u, value);

    // Nothing to restore: 0 stays 0.
    ASSERT_TRUE(m_program.Start());
    // A normal run in between has to leave no note behind. If the 7 were still noted, the last run
    // would write 7 over the 0 and the final check would fail.
    m_program.Stop();
    WriteDWord(HKEY_LOCAL_MACHINE, ZAV_UNATTENDED_KEY, ZAV_UNATTENDED_VALUE, 0);
    ASSERT_TRUE(m_program.Start());
    m_program.Stop();
    EXPECT_TRUE(ReadSound(value));
    EXPECT_EQ(0u, value);
}
} // namespace

namespace
{
// What the contact's chat log shows: the entry kinds in order ("m" a message, "|" the
// separator) and the whole text.
struct ChatView
{
    std::wstring kinds;
    std::wstring text;
};

ChatView ViewOf(CMessageWindow* window, unsigned int contact)
{
    ChatView view;
    // A missing window, page or log view gives an empty view, so the caller's comparison fails
    // instead of the test crashing.
    CChatPage* page = window ? window->GetPage(contact) : nullptr;
    if (!page || !page->GetLogView())
        return view;
    CMessageLog* log = page->GetLogView()->GetLog();
    // Anything that is not a separator counts as a message, so four old and two new messages with
    // a line between them read "mmmm|mm".
    for (int i = 0; i < log->GetCount(); ++i)
        view.kinds += log->GetEntry(i)->GetType() == LOG_TYPE_SEPARATOR ? L"|" : L"m";
    wchar_t* text = nullptr;
    page->GetLogView()->GetText(text);
    if (text)
        view.text = text;
    // GetText hands out a buffer that the caller must release. The text is copied into the view
    // first.
    FreeLogText(text);
    return view;
}

TEST_F(MainWndTest, OpenedChatShowsWaitingMessagesAfterRecentHistory)
{
    struct Case
    {
        const wchar_t* label;
        bool saveHistory;
        bool showHistory;
        const wchar_t* kinds;
    };
    // Four older messages are in the history file when history is kept; two wait.
    const Case cases[] = {{L"no history", false, false, L"mm"},
                          {L"history kept, not shown", true, false, L"mm"},
                          {L"history shown", true, true, L"mmmm|mm"}};
    for (const Case& c : cases)
    {
        SeedOptions options;
        options.saveHistory = c.saveHistory;
        options.showHistoryInMW = c.showHistory;
        // Five old messages are written but four are to be shown, so "old 1" is the one that must
        // be left out.
        options.historyShowCount = 4;
        SeedProgram({{L"alice", -1, {{L"Bob", L""}}}}, options);
        ASSERT_TRUE(m_program.Start()) << c.label;
        unsigned int bob = m_program.ContactNamed(L"Bob");
        // The five get rising times from 1000001 to 1000005. They are written in all three cases,
        // so the file has content even when the options say that none of it is to be shown.
        for (int i = 1; i <= 5; ++i)
            AppendToHistory(bob, 0, 1000000 + i, CZavString((L"old " + std::to_wstring(i)).c_str()));
        DeliverMessage(bob, L"new one");
        DeliverMessage(bob, L"new two");
        m_program.Settle(400);
        CMainWnd* wnd = m_program.Wnd();
        wnd->OpenChat(bob);
        m_program.Settle(200);
        ChatView view = ViewOf(wnd->MessageWindow(), bob);
        // In the last case the file holds seven messages, since the two waiting ones were saved
        // too. Simply taking the last four would give old 4, old 5 and both new ones, and the new
        // ones would then appear twice. The expected view is old 2 to old 5, the separator and the
        // two waiting ones.
        EXPECT_EQ(c.kinds, view.kinds) << c.label;
        size_t one = view.text.find(L"new one"), two = view.text.find(L"new two");
        EXPECT_NE(std::wstring::npos, one) << c.label;
        EXPECT_LT(one, two) << c.label;
        if (c.showHistory)
        {
            EXPECT_EQ(std::wstring::npos, view.text.find(L"old 1")) << c.label;
            EXPECT_LT(view.text.find(L"old 2"), view.text.find(L"old 5")) << c.label;
            EXPECT_LT(view.text.find(L"old 5"), one) << c.label;
        }
        else
            EXPECT_EQ(std::wstring::npos, view.text.find(L"old ")) << c.label;
        EXPECT_EQ(0, wnd->GetPendingCount(bob)) << c.label;
        // The program is stopped inside the loop because the next case writes new settings and
        // starts it again.
        m_program.Stop();
    }
}

TEST_F(MainWndTest, MessagesOfAnOpenChatGoStraightToItsLog)
{
    SeedProgram({{L"alice", -1, {{L"Bob", L""}}}});
    ASSERT_TRUE(m_program.Start());
    unsigned int account = m_program.AccountNamed(L"alice"), bob = m_program.ContactNamed(L"Bob");
    CMainWnd* wnd = m_program.Wnd();
    // The chat is opened before the message arrives, so the message goes to the log and never has
    // to wait.
    wnd->OpenChat(bob);
    DeliverMessage(bob, L"hello there");
    Plugin().setStatus(account, 2);
    PluginSetEchoSent(true);
    EXPECT_NE(0, wnd->OnSendMessage(wnd->MessageWindow(), bob, Z(L"hi back")));
    m_program.Settle(500);
    EXPECT_EQ(0, wnd->GetPendingCount(bob));
    ChatView view = ViewOf(wnd->MessageWindow(), bob);
    // One received and one echoed message, with no separator between them: that line belongs only
    // to history shown on opening.
    EXPECT_EQ(L"mm", view.kinds);
    EXPECT_LT(view.text.find(L"hello there"), view.text.find(L"hi back"));
}
} // namespace

namespace
{
std::vector<int> TabIcons(CMessageWindow* window, unsigned int contact)
{
    std::vector<int> icons;
    // A missing window or tab gives an empty list, which matches none of the expected icon lists.
    CTabItem* tab = window ? window->FindTab(contact) : nullptr;
    for (int i = 0; tab && i < tab->m_icons.GetCount(); ++i)
        icons.push_back(tab->m_icons[i]);
    return icons;
}

// The icon of the chat's entry with that outgoing number, -2 when there is none.
int EntryIcon(CMessageWindow* window, unsigned int contact, unsigned int number)
{
    CChatPage* page = window ? window->GetPage(contact) : nullptr;
    if (!page || !page->GetLogView())
        return -2;
    CMessageLog* log = page->GetLogView()->GetLog();
    for (int i = 0; i < log->GetCount(); ++i)
    {
        // The cast below is valid for message entries only, so separators have to be skipped
        // first.
        if (log->GetEntry(i)->GetType() != LOG_TYPE_MESSAGE)
            continue;
        CMessageEntry* entry = static_cast<CMessageEntry*>(log->GetEntry(i));
        if (entry->m_nNumber == static_cast<int>(number))
            return entry->m_pHeader->m_nIcon;
    }
    return -2;
}

TEST_F(MainWndTest, ChatTabShowsTypingAndTheEntryItsDelivery)
{
    SeedProgram({{L"alice", -1, {{L"Bob", L""}}}});
    ASSERT_TRUE(m_program.Start());
    unsigned int account = m_program.AccountNamed(L"alice"), bob = m_program.ContactNamed(L"Bob");
    // The plug-in's status for Bob is set before his chat is opened, because the new tab takes its
    // icon 14 from it.
    PluginSetContactStatus(bob, 2, 14);
    CMainWnd* wnd = m_program.Wnd();
    wnd->OpenChat(bob);
    EXPECT_EQ(std::vector<int>({14}), TabIcons(wnd->MessageWindow(), bob));
    // The plug-in posts 0 while the contact types and 1 once it stopped.
    g_pContactListData->TypingNotification(bob, 0);
    m_program.Settle(300);
    // The typing icon replaces the status icon and is not added beside it. Once typing stops, the
    // tab has to find its way back to 14.
    EXPECT_EQ(std::vector<int>({47}), TabIcons(wnd->MessageWindow(), bob));
    g_pContactListData->TypingNotification(bob, 1);
    m_program.Settle(300);
    EXPECT_EQ(std::vector<int>({14}), TabIcons(wnd->MessageWindow(), bob));

    Plugin().setStatus(account, 2);
    PluginSetEchoSent(true);
    // Empties the plug-in's list of sent numbers, so numbers[0] below is the message of this test.
    PluginClearSent();
    ASSERT_NE(0, wnd->OnSendMessage(wnd->MessageWindow(), bob, Z(L"are you typing?")));
    m_program.Settle(400);
    std::vector<unsigned int> numbers = PluginSentNumbers();
    ASSERT_EQ(1u, numbers.size());
    // The entry is found by its outgoing number, the same number the plug-in was given. It has
    // icon 23 until the receipt arrives and 24 afterwards.
    EXPECT_EQ(23, EntryIcon(wnd->MessageWindow(), bob, numbers[0]));
    // A receipt names the contact and the message number, so only the entry with that number
    // changes.
    g_pContactListData->MessageAckReceived(bob, numbers[0]);
    m_program.Settle(300);
    EXPECT_EQ(24, EntryIcon(wnd->MessageWindow(), bob, numbers[0]));
}
} // namespace

namespace
{
std::vector<int> Commands(const CPopupMenu& menu)
{
    std::vector<int> out;
    // Separators are written as 0, so a single comparison checks the commands, their order and
    // their grouping.
    for (int i = 0; i < menu.m_items.GetCount(); ++i)
        out.push_back(menu.m_items[i].m_nKind == CPopupMenuItem::KIND_SEPARATOR ? 0 : menu.m_items[i].m_nCommandId);
    return out;
}

TEST_F(MainWndTest, MainMenuListsNamedAccountsByTheirIndex)
{
    // The unnamed account comes first on purpose: it must not be listed, yet it still takes up an
    // index, which moves the ids of the account behind it.
    SeedProgram({{L"", -1, {}}, {L"bert", -1, {}}});
    ASSERT_TRUE(m_program.Start());
    CPopupMenu menu;
    m_program.Wnd()->BuildMainMenu(menu);
    EXPECT_EQ(std::vector<int>({5007, 5006, 0, 5004, 5005, 5003, 0, 5002, 5000}), Commands(menu));
    ASSERT_GE(menu.m_items.GetCount(), 2);
    ASSERT_NE(nullptr, menu.m_items[0].m_pSubMenu);
    ASSERT_NE(nullptr, menu.m_items[1].m_pSubMenu);
    // The unnamed account is index 0: "bert" is 5008 + 1 and 5008 + 2 + 1.
    EXPECT_EQ(std::vector<int>({5009}), Commands(*menu.m_items[0].m_pSubMenu));
    // The second submenu's ids begin after one id for each account, the unnamed one included: 5008
    // + 2 = 5010 stands for index 0 and 5011 for bert.
    EXPECT_EQ(std::vector<int>({5011}), Commands(*menu.m_items[1].m_pSubMenu));
    EXPECT_EQ(L"bert", Wide(menu.m_items[0].m_pSubMenu->m_items[0].m_sText));
    EXPECT_EQ(L"Add/find users", Wide(menu.m_items[0].m_sText));
    EXPECT_EQ(L"Hide offline contacts", Wide(menu.m_items[3].m_sText));
    EXPECT_EQ(L"Simple mode", Wide(menu.m_items[4].m_sText));

    // The two list commands turn their setting over.
    m_program.Wnd()->RunMainMenuCommand(5004);
    m_program.Wnd()->RunMainMenuCommand(5005);
    CPopupMenu after;
    // The captions are chosen when the menu is built, so a new menu has to be built to see the
    // changed settings.
    m_program.Wnd()->BuildMainMenu(after);
    EXPECT_EQ(L"Show offline contacts", Wide(after.m_items[3].m_sText));
    EXPECT_EQ(L"Group mode", Wide(after.m_items[4].m_sText));
    EXPECT_TRUE(m_program.Wnd()->Settings().m_bOnlyOnline);
    EXPECT_EQ(0u, m_program.Wnd()->Settings().m_nCLMode);
}

TEST_F(MainWndTest, SmileyPackIsReplacedWhenTheSmiliesChange)
{
    SeedProgram({{L"alice", -1, {}}});
    ASSERT_TRUE(m_program.Start());
    CUIResources* ui = m_program.Wnd()->UI();
    CSmileyPack* first = ui->Smilies();
    EXPECT_EQ(first, GetCurrentSmileyPack());
    m_program.Wnd()->Settings().m_interface.m_nUseSmilies = 0;
    // Changing the setting alone does nothing; this notice makes the resources build a new pack.
    // The pack fetched before must not be used afterwards, so the test fetches it again each time.
    ui->OnSettingChanged(ESettingSmilies);
    CSmileyPack* second = ui->Smilies();
    EXPECT_EQ(second, GetCurrentSmileyPack());
    ASSERT_NE(nullptr, second);
    // With smilies turned off there is still a pack, only an empty one, so callers do not have to
    // deal with null.
    EXPECT_EQ(0, second->GetCount());
    m_program.Wnd()->Settings().m_interface.m_nUseSmilies = 1;
    ui->OnSettingChanged(ESettingSmilies);
    CSmileyPack* third = ui->Smilies();
    EXPECT_EQ(third, GetCurrentSmileyPack());
    // The pack fills itself in the background. Its count means something only after the loader is
    // done.
    EXPECT_TRUE(WaitUntil([&]() { return third->IsLoaderDone(); }, 5000));
    EXPECT_GT(third->GetCount(), 0);
}
} // namespace

namespace
{
std::wstring SoftKey(HWND bar, UINT command, bool& enabled)
{
    // If the command has no button, text and state keep their zero values, and the result is an
    // empty caption with enabled set to false.
    wchar_t text[64] = L"";
    TBBUTTONINFOW info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_TEXT | TBIF_STATE;
    info.pszText = text;
    info.cchText = 64;
    SendMessageW(bar, TB_GETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&info));
    enabled = (info.fsState & TBSTATE_ENABLED) != 0;
    return text;
}

class LanguageListener : public Services::MEventListener
{
public:
    unsigned int OnEvent(const ZAV_GUID&, const CZavString& name, CEventArg* arg1, CEventArg*) override
    {
        // The cast relies on this event carrying a string argument. Other events are ignored.
        if (name == Z(BusName::LanChanged) && arg1)
            names.push_back(Wide(static_cast<CEventArgString*>(arg1)->m_sText));
        return 0;
    }
    std::vector<std::wstring> names;
};

TEST_F(MainWndTest, SoftKeysFollowTheSelectionAndTheLanguage)
{
    SeedProgram({{L"alice", -1, {{L"Bob", L""}}}});
    ASSERT_TRUE(m_program.Start());
    CMainWnd* wnd = m_program.Wnd();
    HWND bar = wnd->GetMenuBar();
    ASSERT_NE(nullptr, bar);
    bool enabled = false;
    EXPECT_EQ(L"Menu", SoftKey(bar, ZAV_CMD_LEFT_SOFTKEY, enabled));
    EXPECT_TRUE(enabled);

    // The test sets the selection itself and then calls the handler by hand, so the list and the
    // window agree before the key is read. With nothing selected the right key is blank and
    // disabled.
    wnd->ContactList()->SetSelection(nullptr);
    wnd->OnSelectionChanged(nullptr);
    m_program.Settle(200);
    EXPECT_EQ(L"", SoftKey(bar, ZAV_CMD_RIGHT_SOFTKEY, enabled));
    EXPECT_FALSE(enabled);

    CCLAccountItem* account = nullptr;
    ASSERT_TRUE(wnd->ContactList()->FindAccountItem(m_program.AccountNamed(L"alice"), account));
    wnd->ContactList()->SetSelection(account);
    wnd->OnSelectionChanged(account);
    m_program.Settle(200);
    EXPECT_EQ(L"Account", SoftKey(bar, ZAV_CMD_RIGHT_SOFTKEY, enabled));
    EXPECT_TRUE(enabled);

    // A new language: "Lan changed" goes out with its name and both keys speak it.
    LanguageListener listener;
    // The listener lives on the stack, so its registration must be destroyed before this test
    // returns.
    unsigned int id = g_ServicesManager.CreateListener(&listener, Z(L"test"));
    g_ServicesManager.Subscribe(GUID_Gui, Z(BusName::LanChanged), id);
    wnd->Settings().m_interface.m_strLanguage = Z(L"Russian");
    wnd->UI()->OnSettingChanged(ESettingLanguage);
    wnd->OnSettingChanged(ESettingLanguage);
    // Events reach the listener through a queue. Draining it before the listener is destroyed
    // makes sure that the language event is already in names, which is read below.
    Drain(&g_ServicesManager, id);
    g_ServicesManager.DestroyListener(id);
    EXPECT_EQ(std::vector<std::wstring>({L"Russian"}), listener.names);
    EXPECT_EQ(L"\x041C\x0435\x043D\x044E", SoftKey(bar, ZAV_CMD_LEFT_SOFTKEY, enabled));
    // The selected account has not changed, so a different caption can only come from the new
    // language.
    EXPECT_NE(L"Account", SoftKey(bar, ZAV_CMD_RIGHT_SOFTKEY, enabled));
    wnd->Settings().m_interface.m_strLanguage = Z(L"English");
    wnd->UI()->OnSettingChanged(ESettingLanguage);
}
} // namespace

namespace
{
// A digit on the contact list asks for the status menu of the button with that flat number.
TEST_F(MainWndTest, DigitKeysAskForTheStatusMenuOfThatButton)
{
    SeedProgram({{L"alice", -1, {}}, {L"bert", -1, {}}});
    ASSERT_TRUE(m_program.Start());
    unsigned int alice = m_program.AccountNamed(L"alice"), bert = m_program.AccountNamed(L"bert");
    CZavArray<unsigned int> images(2);
    images.Add(13);
    ReportToManager(alice, BusName::AddStatusButton, NewEventArgArray(images));
    ReportToManager(bert, BusName::AddStatusButton, NewEventArgArray(images));
    ReportToManager(bert, BusName::AddStatusButton, NewEventArgArray(images));
    m_program.Settle(300);

    // The closing thread has to search the same desktop as the test, or FindWindow would never see
    // the menu.
    HDESK desktop = GetThreadDesktop(GetCurrentThreadId());
    std::atomic<int> menus(0);
    std::atomic<bool> done(false);
    // Showing the menu blocks the test thread until the menu is gone, so a second thread counts it
    // and cancels it.
    std::thread closer([&]() {
        SetThreadDesktop(desktop);
        while (!done)
        {
            HWND menu = FindWindowW(L"ZAVMENUWNDCLASS", nullptr);
            if (menu && IsWindowVisible(menu))
            {
                ++menus;
                PostMessageW(menu, WM_CANCELMODE, 0, 0);
                // Gives the cancelled menu time to disappear, so the next pass does not count it
                // again.
                Sleep(300);
            }
            Sleep(30);
        }
    });
    struct Case
    {
        int digit;
        unsigned int account;
        const wchar_t* request;
    };
    // Flat numbers: 0 the global button, 1 alice's, 2 and 3 bert's; 9 is no button.
    const Case cases[] = {{1, alice, L"Get status menu info|@|0"},
                          {3, bert, L"Get status menu info|@|1"},
                          {9, 0, nullptr}};
    for (const Case& c : cases)
    {
        Plugin().clearLog();
        // The counter runs through all cases, so each case compares it with its value from just
        // before.
        int before = menus;
        m_program.Wnd()->ShowAccountStatusMenu(c.digit);
        m_program.Settle(100);
        if (c.request)
        {
            // The request names the button by its index within the account: flat number 3 is
            // bert's second button and therefore index 1.
            EXPECT_EQ(1u, RequestsOf(c.account, c.request).size()) << c.digit;
            EXPECT_EQ(before + 1, menus.load()) << c.digit;
        }
        else
        {
            // A digit without a button must neither ask the plug-in nor open a menu.
            EXPECT_TRUE(Plugin().Lines().empty()) << c.digit;
            EXPECT_EQ(before, menus.load()) << c.digit;
        }
    }
    // The flag has to be set before the join, since the thread loops until it sees it.
    done = true;
    closer.join();
}
} // namespace

namespace
{
// Message notices of the bubbles: the one shown and those queued for the contact.
int MessageNotices(CNotificationManager* notifications, unsigned int contact)
{
    CZavArray<unsigned int> kinds(10), contacts(10);
    notifications->GetQueueForTest(kinds, contacts);
    // The notice being shown is counted by its kind alone and the queued ones by contact too, so
    // the sum fits a single contact only if no one else has sent a message.
    int count = notifications->GetCurrentKindForTest() == CNotification::KIND_MESSAGE ? 1 : 0;
    for (int i = 0; i < kinds.GetCount(); ++i)
        if (kinds[i] == CNotification::KIND_MESSAGE && contacts[i] == contact)
            ++count;
    return count;
}

TEST_F(MainWndTest, MessagesAreAnnouncedUnlessTheirChatIsWatched)
{
    struct Case
    {
        const wchar_t* label;
        bool watched;
    };
    const Case cases[] = {{L"no chat open", false}, {L"chat open in front", true}};
    for (const Case& c : cases)
    {
        SeedProgram({{L"alice", -1, {{L"Bob", L""}}}});
        ASSERT_TRUE(m_program.Start()) << c.label;
        unsigned int bob = m_program.ContactNamed(L"Bob");
        CMainWnd* wnd = m_program.Wnd();
        if (c.watched)
        {
            wnd->OpenChat(bob);
            // An open chat is not enough: its window must also be in the foreground for the
            // message to count as seen. The ASSERT makes sure it really is.
            SetForegroundWindow(static_cast<HWND>(*wnd->MessageWindow()));
            m_program.Settle(200);
            ASSERT_EQ(static_cast<HWND>(*wnd->MessageWindow()), GetForegroundWindow()) << c.label;
        }
        DeliverMessage(bob, L"look here");
        m_program.Settle(400);
        // The notice may be on screen or still queued by now, and MessageNotices covers both. The
        // watched chat must produce neither.
        EXPECT_EQ(c.watched ? 0 : 1, MessageNotices(wnd->UI()->Notifications(), bob)) << c.label;
        m_program.Stop();
    }
}
} // namespace

namespace
{
// A one-reply HTTP server on 127.0.0.1 that counts the requests it answered.
class CBuildServer
{
public:
    explicit CBuildServer(const char* reply) : m_reply(reply)
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is left at 0, so the system picks a free one; getsockname then tells which.
        // Parallel runs therefore do not fight over a fixed port.
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        int length = sizeof(address);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_nPort = ntohs(address.sin_port);
        listen(m_socket, 4);
        // The thread starts last, when the socket is already listening and the members it uses are
        // set.
        m_thread = std::thread([this]() { Serve(); });
    }
    ~CBuildServer()
    {
        // Closing the socket makes the waiting accept fail, and that ends the thread. Joining
        // first would wait forever.
        closesocket(m_socket);
        m_thread.join();
        WSACleanup();
    }
    unsigned short Port() const { return m_nPort; }
    int Answered() const { return m_nAnswered; }

private:
    void Serve()
    {
        for (;;)
        {
            SOCKET client = accept(m_socket, nullptr, nullptr);
            if (client == INVALID_SOCKET)
                return;
            std::string request;
            char buffer[1024];
            // A request may arrive in several pieces, so reading goes on until the empty line that
            // ends an HTTP header, or until the connection ends.
            while (request.find("\r\n\r\n") == std::string::npos)
            {
                int got = recv(client, buffer, sizeof(buffer), 0);
                if (got <= 0)
                    break;
                request.append(buffer, got);
            }
            // The length must match the body exactly: "2121" gives a Content-Length of 4.
            std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(m_reply.size()) +
                                "\r\nConnection: close\r\n\r\n" + m_reply;
            send(client, reply.data(), static_cast<int>(reply.size()), 0);
            // Counted on the server's thread and read by the test, hence the atomic counter.
            ++m_nAnswered;
            closesocket(client);
        }
    }
    std::string m_reply;
    SOCKET m_socket;
    unsigned short m_nPort = 0;
    std::atomic<int> m_nAnswered{0};
    std::thread m_thread;
};

bool NewVersionNoticed(CNotificationManager* notifications)
{
    CZavArray<unsigned int> kinds(10), contacts(10);
    notifications->GetQueueForTest(kinds, contacts);
    // A queued status notice counts only with contact 0, which belongs to no contact. A contact's
    // own status notice is thereby passed over.
    for (int i = 0; i < kinds.GetCount(); ++i)
        if (kinds[i] == CNotification::KIND_STATUS && contacts[i] == 0)
            return true;
    return notifications->GetCurrentKindForTest() == CNotification::KIND_STATUS;
}

// The first sign-on of the day asks for the latest build; the next ones that day do not.
TEST_F(MainWndTest, FirstSignOnOfTheDayChecksForANewerBuild)
{
    CBuildServer server("2121");
    SeedOptions options;
    // The update check is pointed at the local server, so the test needs no network and can count
    // the requests.
    options.updatePort = server.Port();
    SeedProgram({{L"alice", -1, {}}}, options);
    ASSERT_TRUE(m_program.Start());
    unsigned int alice = m_program.AccountNamed(L"alice");
    CNotificationManager* notifications = m_program.Wnd()->UI()->Notifications();
    // 1 is connecting and must not trigger the check, the first 2 is the sign-on that does, and
    // the following 11 and 2 must not ask again.
    const unsigned int statuses[] = {1, 2, 11, 2};
    for (unsigned int status : statuses)
    {
        Plugin().setStatus(alice, status);
        CStatusInfo info;
        info.m_nStatus = status;
        info.m_images.Add(status == 1 ? 3 : 14);
        ReportToManager(alice, BusName::StatusChanged, NewEventArgStatusInfo(info));
        m_program.Settle(300);
        if (status == 1)
        {
            EXPECT_EQ(0, server.Answered()) << "connecting is no sign-on";
        }
    }
    // The check runs in the background, so its end is waited for before the requests are counted.
    // The short pumping after it lets the result reach the bubbles.
    EXPECT_TRUE(WaitUntil([&]() { return !IsUpdateCheckRunning(); }, 5000));
    m_program.Settle(100);
    EXPECT_EQ(1, server.Answered());
    EXPECT_TRUE(NewVersionNoticed(notifications));
    // The check has been noted as done for today, which is what keeps the next sign-on from
    // asking.
    EXPECT_FALSE(IsUpdateCheckDue());
}
} // namespace

namespace
{
SIZE IconSize(HICON icon)
{
    SIZE size = {0, 0};
    ICONINFO info;
    // Without an icon, or when it cannot be examined, the size stays 0 by 0 and the caller's
    // comparison fails.
    if (icon && GetIconInfo(icon, &info))
    {
        BITMAP bitmap;
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
        size.cx = bitmap.bmWidth;
        size.cy = bitmap.bmHeight;
        // GetIconInfo creates copies of both bitmaps, and the caller has to delete them. The icon
        // itself stays with the caller.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    return size;
}

TEST_F(MainWndTest, TrayIconFollowsItsOption)
{
    SeedProgram({{L"alice", -1, {}}});
    ASSERT_TRUE(m_program.Start());
    CMainWnd* wnd = m_program.Wnd();
    EXPECT_TRUE(IsTrayIconAdded());
    wnd->Settings().m_bTrayIcon = 0;
    // The changed option takes effect through this notice, which removes the icon or adds it
    // again.
    wnd->OnSettingChanged(ESettingTrayIcon);
    EXPECT_FALSE(IsTrayIconAdded());
    // An update, as happens when a status changes, must not bring the icon back while the option
    // is off.
    UpdateTrayIcon();
    EXPECT_FALSE(IsTrayIconAdded());
    wnd->Settings().m_bTrayIcon = 1;
    wnd->OnSettingChanged(ESettingTrayIcon);
    EXPECT_TRUE(IsTrayIconAdded());

    CZavArray<unsigned int> images(2);
    images.Add(14);
    HICON icon = BuildTrayIcon(images);
    SIZE size = IconSize(icon);
    // The icon's 16 units are scaled to the screen, and the 48 rounds to the nearest pixel: 96 dpi
    // gives 1584 / 96 = 16, and 131 dpi gives 2144 / 96 = 22, where plain division would give 21.
    int side = (16 * g_HIDPI_LogPixelsX + 48) / 96;
    EXPECT_EQ(side, size.cx);
    EXPECT_EQ(side, size.cy);
    // BuildTrayIcon's result belongs to the caller, so the test destroys it.
    DestroyIcon(icon);
    m_program.Stop();
    // The program has to take its icon away when it ends, or it would stay in the tray without a
    // window behind it.
    EXPECT_FALSE(IsTrayIconAdded());
}
} // namespace
