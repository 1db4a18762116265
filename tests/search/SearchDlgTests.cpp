// The contact search dialog under Xvfb with the test plug-in's forms and results through the
// real bus and protocols manager: results then the end, the texts, the warning without a form,
// stopped searches, the hold menu and "Send message" on a result outside the list.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include "SearchWorld.h"
#include "DlgTestUtil.h"
#include "UiTestUtil.h"
#include "ProgramTexts.h"
#include "PopupMenuModel.h"

using namespace DlgTest;

namespace
{
// Evaluates the condition on the calling thread about every 20 ms. Most callers ignore the result:
// when time runs out the script goes on, and the values it reads afterwards make the expectations
// fail.
bool Poll(const std::function<bool()>& done, DWORD ms = 4000)
{
    DWORD start = GetTickCount();
    while (!done())
    {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32. The condition is asked once more after the deadline, so a change during the
        // last sleep still counts.
        if (GetTickCount() - start > ms)
            return done();
        Sleep(20);
    }
    return true;
}

// TB_GETBUTTON takes a position but TB_GETBUTTONINFOW takes a command id, so the first call turns
// the one into the other. "?" marks a missing button and can't be mistaken for an empty label; a
// label over 63 characters is cut.
std::wstring SoftKeyText(HWND bar, int index)
{
    TBBUTTON button = {};
    if (!SendMessageW(bar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button)))
        return L"?";
    wchar_t text[64] = {};
    TBBUTTONINFOW info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_TEXT;
    info.pszText = text;
    info.cchText = 64;
    SendMessageW(bar, TB_GETBUTTONINFOW, button.idCommand, reinterpret_cast<LPARAM>(&info));
    return text;
}

// Each event carries the point: a pointer motion that the X server reports late can move
// Wine's cursor between the events, and a press without a point lands where it went.
void RightClick(POINT screen)
{
    int cx = GetSystemMetrics(SM_CXSCREEN) - 1, cy = GetSystemMetrics(SM_CYSCREEN) - 1;
    INPUT in[3] = {};
    for (INPUT& i : in)
    {
        i.type = INPUT_MOUSE;
        // Absolute mouse input runs from 0 to 65535 over the screen, and adding half the divisor
        // rounds to the nearest step. On a screen 1024 wide cx is 1023, so x = 512 gives (33553920
        // + 511) / 1023 = 32800 and the last pixel, 1023, gives 65535.
        i.mi.dx = (screen.x * 65535 + cx / 2) / cx;
        i.mi.dy = (screen.y * 65535 + cy / 2) / cy;
    }
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    in[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_ABSOLUTE;
    in[2].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_RIGHTUP | MOUSEEVENTF_ABSOLUTE;
    SendInput(3, in, sizeof(INPUT));
}

std::wstring ClipboardText()
{
    std::wstring text;
    // Only one window at a time can hold the clipboard open, so this tries for about a second.
    // Without Unicode text to read, the result is an empty string.
    for (int i = 0; i < 50 && !OpenClipboard(nullptr); ++i)
        Sleep(20);
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
    {
        if (const wchar_t* chars = static_cast<const wchar_t*>(GlobalLock(data)))
        {
            text = chars;
            // The handle belongs to the clipboard: it is unlocked once the text is copied, but
            // must not be freed here.
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// Gives each test its own world and account. Scripts run beside the dialog and only collect values
// in locals of the test; the expectations follow after RunDialog has returned, when the dialog is
// closed.
class SearchDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Plugin().module != nullptr);
        m_world = new CSearchWorld();
        m_nAccount = m_world->Account(L"searcher");
        ASSERT_NE(0u, m_nAccount);
    }

    // gtest calls this even when an assertion in SetUp failed, so m_world may still be null, which
    // delete accepts.
    void TearDown() override { delete m_world; }

    CSearchWorld& W() { return *m_world; }

    // Runs the dialog for the account while the script drives it from another thread.
    void RunDialog(const std::function<void(CSearchDlg*)>& script)
    {
        RunWithScript([&]() { OpenSearchDialog(nullptr, m_nAccount); },
                      [&]() {
                          HWND hwnd = WaitForWindow(MainThread(), kDialogClass);
                          CSearchDlg* dlg = g_pSearchDlg;
                          // The window can be found before its results page and soft key bar
                          // exist, so both are awaited before a script may use them. If they don't
                          // come, the script is skipped and the test's locals keep their starting
                          // values.
                          if (!hwnd || !dlg || !Poll([&] { return dlg->GetResultsPage() && dlg->Menu(); }))
                              return;
                          Sleep(150);
                          script(dlg);
                          // A return inside a script leaves only the script, so the right key,
                          // "Close", is still pressed and the modal run can end.
                          ClickSoftKey(dlg->Menu(), 1);
                      },
                      20000);
    }

    // The left key both starts and stops: pressed while a search runs, it reads "Stop" and ends
    // that search. Callers must know which state the dialog is in.
    void PressSearch(CSearchDlg* dlg)
    {
        HWND bar = dlg->Menu();
        SendAndSettle([&] { ClickSoftKey(bar, 0); });
    }

    // The count is the total logged for the account, not the number of new requests, so a test
    // waiting for its second search passes 2.
    bool WaitRequests(const wchar_t* name, int count)
    {
        return Poll([&] { return W().CountRequests(m_nAccount, name) >= count; });
    }

    HWND List(CSearchDlg* dlg) { return dlg->GetResultsPage()->GetList(); }

    UINT ItemState(CSearchDlg* dlg, int item)
    {
        return static_cast<UINT>(
            SendMessageW(List(dlg), LVM_GETITEMSTATE, item, LVIS_SELECTED | LVIS_FOCUSED));
    }

    // A screen point over the list's item, or below the last one for -1.
    POINT OverItem(CSearchDlg* dlg, int item)
    {
        RECT rc = {};
        // LVM_GETITEMRECT reads from the left field which rectangle is wanted, then overwrites the
        // whole structure.
        rc.left = LVIR_BOUNDS;
        int count = static_cast<int>(SendMessageW(List(dlg), LVM_GETITEMCOUNT, 0, 0));
        int index = item < 0 ? count - 1 : item;
        SendMessageW(List(dlg), LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rc));
        // With two results, -1 takes the rectangle of item 1 and aims 20 pixels below it, at empty
        // space. For a real item the point is halfway down the row: top 20 and bottom 40 give 30.
        POINT pt = {rc.left + 30, item < 0 ? rc.bottom + 20 : (rc.top + rc.bottom) / 2};
        ClientToScreen(List(dlg), &pt);
        return pt;
    }

    // Opens the hold menu with a right click and answers it with keys (the first item starts
    // selected).
    void HoldMenu(CSearchDlg* dlg, int item, std::initializer_list<WORD> keys)
    {
        POINT over = OverItem(dlg, item);
        SendAndSettle([&] { RightClick(over); });
        HWND menu = WaitForWindow(MainThread(), L"ZAVMENUWNDCLASS");
        if (!menu)
            return;
        // Keys reach the menu once it has the focus.
        WaitForFocus(menu, true);
        Sleep(150);
        for (WORD key : keys)
            SendAndSettle([&] { Key(key); });
        // The next step may open another menu of the same class, so this one has to be gone first,
        // or the next wait could find the old window.
        WaitGone(MainThread(), L"ZAVMENUWNDCLASS");
        Sleep(100);
    }

    CSearchWorld* m_world = nullptr;
    unsigned int m_nAccount = 0;
};

TEST(SearchTexts, GenderAndAge)
{
    // Gender 1 gives F and 2 gives M, while 0 and 3 give no letter. An age shows from 1 to 999, so
    // 1000 leaves just "F". The dash appears only between two present parts.
    const struct
    {
        unsigned int gender, age;
        const wchar_t* text;
    } rows[] = {{1, 25, L"F - 25"}, {0, 30, L"30"},   {2, 0, L"M"},       {1, 1000, L"F"}, {2, 999, L"M - 999"},
                {3, 7, L"7"},       {0, 0, L""},      {2, 1, L"M - 1"},   {1, 0, L"F"}};
    for (const auto& r : rows)
    {
        CZavString text = SearchGenderAgeText(r.gender, r.age);
        // Both sides are made strings because comparing the raw pointers would compare addresses.
        // The pair after the slash tells which row failed.
        EXPECT_EQ(std::wstring(r.text), std::wstring(text.c_str())) << r.gender << "/" << r.age;
    }
}

TEST_F(SearchDlgTest, ResultsArriveThenTheEndGivesTheKeyBack)
{
    // The starting values differ from the expected ones, so a script that returns early fails the
    // test; -1 is used where 0 is the right answer.
    int tabs = 0, tabAtStart = -1, tabWhile = -1, count = 0, items = 0, repeatCount = -1;
    std::wstring keyAtStart, rightKey, keyWhile, keyAfter;
    UINT states[3] = {};
    std::vector<std::vector<std::wstring>> texts;
    RunDialog([&](CSearchDlg* dlg) {
        tabs = dlg->GetTabCount();
        tabAtStart = dlg->GetCurrentTabId();
        keyAtStart = SoftKeyText(dlg->Menu(), 0);
        rightKey = SoftKeyText(dlg->Menu(), 1);
        PressSearch(dlg);
        if (!WaitRequests(L"Search", 1))
            return;
        Poll([&] { return SoftKeyText(dlg->Menu(), 0) == L"Stop"; });
        keyWhile = SoftKeyText(dlg->Menu(), 0);
        tabWhile = dlg->GetCurrentTabId();
        W().PostResult(m_nAccount, 501, L"111", L"Anna", 1, 25);
        W().PostResult(m_nAccount, 502, L"222", L"Boris", 2, 0);
        W().PostResult(m_nAccount, 503, L"333", L"Clara", 0, 30);
        Poll([&] { return dlg->GetResultCount() == 3; });
        Sleep(100);
        // Read again after the pause, so that a surplus fourth row would be noticed although the
        // poll had already seen three.
        count = dlg->GetResultCount();
        items = static_cast<int>(SendMessageW(List(dlg), LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < 3; ++i)
            states[i] = ItemState(dlg, i);
        // Bounded by the real count, so no missing row is asked for when fewer than three arrived.
        for (int i = 0; i < count; ++i)
        {
            std::vector<std::wstring> row;
            for (int t = 0; t < CSearchResultRow::kTextCount; ++t)
                row.push_back(dlg->GetRow(i).m_texts[t].c_str());
            texts.push_back(row);
        }
        // Contact 0 carries no record and posts the end of the search.
        W().PostResult(m_nAccount, 0, nullptr, nullptr);
        Poll([&] { return !dlg->IsSearching(); });
        Poll([&] { return SoftKeyText(dlg->Menu(), 0) == L"Search"; });
        keyAfter = SoftKeyText(dlg->Menu(), 0);
        // On the results tab, Search repeats the last form's search with a fresh list.
        PressSearch(dlg);
        WaitRequests(L"Search", 2);
        repeatCount = dlg->GetResultCount();
        W().PostResult(m_nAccount, 0, nullptr, nullptr);
        Poll([&] { return !dlg->IsSearching(); });
    });
    EXPECT_EQ(nullptr, g_pSearchDlg);
    EXPECT_EQ(3, tabs) << "two forms of the plug-in and the results";
    EXPECT_EQ(0, tabAtStart);
    EXPECT_EQ(L"Search", keyAtStart);
    EXPECT_EQ(L"Close", rightKey);
    EXPECT_EQ(L"Stop", keyWhile);
    EXPECT_EQ(2, tabWhile) << "the results tab";
    EXPECT_EQ(3, count);
    EXPECT_EQ(3, items);
    // The first result gets the selection and focus, and the later arrivals must not move them.
    EXPECT_EQ(static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED), states[0]);
    EXPECT_EQ(0u, states[1]);
    EXPECT_EQ(0u, states[2]);
    // Fatal on purpose: the lines below index the three rows.
    ASSERT_EQ(3u, texts.size());
    EXPECT_EQ(std::vector<std::wstring>({L"111", L"Anna", L"First", L"Last", L"who@example.org", L"F - 25"}), texts[0]);
    EXPECT_EQ(L"M", texts[1][CSearchResultRow::kGenderAge]);
    EXPECT_EQ(L"30", texts[2][CSearchResultRow::kGenderAge]);
    EXPECT_EQ(L"Search", keyAfter);
    EXPECT_EQ(0, repeatCount);
    std::vector<std::wstring> searches;
    // The bar is part of the seven compared characters, so a request whose name merely begins with
    // "Search" is not counted.
    for (const std::wstring& line : Plugin().LinesOf(m_nAccount))
        if (line.compare(0, 7, L"Search|") == 0)
            searches.push_back(line);
    EXPECT_EQ(std::vector<std::wstring>({L"Search|0|-", L"Search|0|-"}), searches) << "both from the first form";
}

TEST_F(SearchDlgTest, SearchOnTheResultsTabBeforeAnyFormWarns)
{
    int tab = -1;
    bool searching = true;
    std::wstring key;
    bool warned = false;
    RunDialog([&](CSearchDlg* dlg) {
        int results = dlg->GetResultsTabId();
        int left = dlg->GetTabLeft(results);
        const RECT& row = dlg->GetTabRowRect();
        // A negative edge means the tab has no position to click; leaving here keeps tab at -1 and
        // fails the test.
        if (left < 0)
            return;
        Click(ScreenPoint(*dlg, left + 6, (row.top + row.bottom) / 2));
        Poll([&] { return dlg->GetCurrentTabId() == results; });
        tab = dlg->GetCurrentTabId();
        PressSearch(dlg);
        warned = Poll([&] {
            // The warning, kind 0, may already be on show or still be first in the queue, so
            // either place counts.
            if (W().notifications->GetCurrentKindForTest() == 0)
                return true;
            CZavArray<unsigned int> kinds, contacts;
            W().notifications->GetQueueForTest(kinds, contacts);
            return kinds.GetCount() > 0 && kinds[0] == 0;
        });
        Sleep(200);
        searching = dlg->IsSearching();
        key = SoftKeyText(dlg->Menu(), 0);
    });
    EXPECT_EQ(2, tab);
    EXPECT_TRUE(warned);
    EXPECT_FALSE(searching);
    EXPECT_EQ(L"Search", key);
    EXPECT_EQ(0, W().CountRequests(m_nAccount, L"Search"));
}

// What a stopped search still sends is dropped by that search's number, not by the one flag:
// the next search neither shows it nor ends with the old search's end. An account that cannot
// stop keeps a stopped search from holding back the next one.
TEST_F(SearchDlgTest, StoppedSearchesDropTheirLateResults)
{
    for (bool canStop : {true, false})
    {
        SCOPED_TRACE(canStop ? "the account stops" : "the account cannot stop");
        // Both passes use the same account, so the log is emptied to let the request counts start
        // from zero again.
        Plugin().clearLog();
        SetPluginStopSearch(canStop);
        int afterStop = -1, countB = -1, stopRequests = 0;
        bool stillSearching = false;
        std::wstring keyAfterStop, rowB, keyB;
        RunDialog([&](CSearchDlg* dlg) {
            PressSearch(dlg);
            if (!WaitRequests(L"Search", 1))
                return;
            W().PostResult(m_nAccount, 601, L"601", L"first of A");
            Poll([&] { return dlg->GetResultCount() == 1; });
            // One more result of A is on its way while the user stops A.
            W().HoldResults(true);
            W().PostResult(m_nAccount, 602, L"602", L"late of A");
            PressSearch(dlg);
            WaitRequests(L"Stop search", 1);
            Poll([&] { return SoftKeyText(dlg->Menu(), 0) == L"Search"; });
            keyAfterStop = SoftKeyText(dlg->Menu(), 0);
            if (!canStop)
            {
                // A's end may never come: B must not wait for it.
                W().HoldResults(false);
                Sleep(300);
                // The late result 602 has been let through by now, with no search running. The
                // count must still be 1, for row 601.
                afterStop = dlg->GetResultCount();
            }
            // Search B; with an account that stopped A, A's late result and its end arrive now.
            PressSearch(dlg);
            WaitRequests(L"Search", 2);
            if (canStop)
            {
                // Released only after B's request has reached the account, so 602 and A's end
                // arrive while B is the running search.
                W().HoldResults(false);
                Sleep(300);
            }
            W().PostResult(m_nAccount, 603, L"603", L"of B");
            Poll([&] { return dlg->GetResultCount() == 1; });
            Sleep(300);
            countB = dlg->GetResultCount();
            // The number tells whose row it is: a count of 1 alone could also be 601 or 602 of
            // search A.
            rowB = dlg->GetRow(0).m_texts[CSearchResultRow::kNumber].c_str();
            stillSearching = dlg->IsSearching();
            keyB = SoftKeyText(dlg->Menu(), 0);
            stopRequests = W().CountRequests(m_nAccount, L"Stop search");
            W().PostResult(m_nAccount, 0, nullptr, nullptr);
            Poll([&] { return !dlg->IsSearching(); });
        });
        EXPECT_EQ(1, stopRequests) << "the account is told";
        EXPECT_EQ(L"Search", keyAfterStop);
        if (!canStop)
        {
            EXPECT_EQ(1, afterStop) << "the late result of A is not shown";
        }
        EXPECT_EQ(1, countB);
        EXPECT_EQ(L"603", rowB);
        EXPECT_TRUE(stillSearching) << "A's end does not end B";
        EXPECT_EQ(L"Stop", keyB);
    }
    // The setting belongs to the plug-in and outlives this test's world, so it is put back for the
    // tests that follow.
    SetPluginStopSearch(false);
}

TEST_F(SearchDlgTest, HoldMenuCopiesRunsThePluginItemAndClears)
{
    std::vector<std::wstring> rowMenu, emptyMenu;
    std::vector<int> rowCommands;
    std::wstring clip;
    long chosen = 0;
    unsigned int chosenFor = 0;
    int afterClear = -1, itemsAfterClear = -1, afterNew = -1;
    std::wstring newRow;
    UINT newState = 0;
    RunDialog([&](CSearchDlg* dlg) {
        PressSearch(dlg);
        if (!WaitRequests(L"Search", 1))
            return;
        W().PostResult(m_nAccount, 701, L"701", L"Ann");
        W().PostResult(m_nAccount, 702, L"702", L"Bob");
        Poll([&] { return dlg->GetResultCount() == 2; });
        CPopupMenu menu, empty;
        // The menus are built directly to compare their items without opening a window; -1 stands
        // for empty space below the rows.
        dlg->GetResultsPage()->BuildHoldMenu(0, menu);
        for (int i = 0; i < menu.m_items.GetCount(); ++i)
        {
            rowMenu.push_back(menu.m_items[i].m_nKind == CPopupMenuItem::KIND_SEPARATOR ? L"-" : menu.m_items[i].m_sText.c_str());
            rowCommands.push_back(menu.m_items[i].m_nCommandId);
        }
        dlg->GetResultsPage()->BuildHoldMenu(-1, empty);
        for (int i = 0; i < empty.m_items.GetCount(); ++i)
            emptyMenu.push_back(empty.m_items[i].m_sText.c_str());

        HoldMenu(dlg, 1, {VK_RETURN});
        clip = ClipboardText();
        // Up wraps from the first item to the last: the first press reaches "Clear", the second
        // "Plug-in find item".
        HoldMenu(dlg, 0, {VK_UP, VK_UP, VK_RETURN});
        chosen = PluginFindItemChosen(&chosenFor);
        // Over empty space only "Clear" is offered.
        HoldMenu(dlg, -1, {VK_RETURN});
        afterClear = dlg->GetResultCount();
        itemsAfterClear = static_cast<int>(SendMessageW(List(dlg), LVM_GETITEMCOUNT, 0, 0));
        // Clearing does not end the search, so a result posted now still lands in the list, and as
        // its first row it is selected again.
        W().PostResult(m_nAccount, 703, L"703", L"Cid");
        Poll([&] { return dlg->GetResultCount() == 1; });
        Sleep(100);
        afterNew = dlg->GetResultCount();
        newRow = dlg->GetRow(0).m_texts[CSearchResultRow::kNumber].c_str();
        newState = ItemState(dlg, 0);
        W().PostResult(m_nAccount, 0, nullptr, nullptr);
    });
    EXPECT_EQ(std::vector<std::wstring>(
                  {L"Copy contact name", L"Send message", L"Contact details", L"-", L"Plug-in find item", L"Clear"}),
              rowMenu);
    // The separator carries command 0 just like "Copy contact name", so the kind, not the command,
    // tells them apart.
    EXPECT_EQ(std::vector<int>({0, 1, 2, 0, 4600, 3}), rowCommands);
    EXPECT_EQ(std::vector<std::wstring>({L"Clear"}), emptyMenu);
    // What is copied is the number of the second row, not its nick Bob.
    EXPECT_EQ(L"702", clip);
    EXPECT_EQ(1, chosen);
    EXPECT_EQ(701u, chosenFor) << "the plug-in's item gets the row's contact";
    EXPECT_EQ(0, afterClear);
    EXPECT_EQ(0, itemsAfterClear);
    EXPECT_EQ(1, afterNew);
    EXPECT_EQ(L"703", newRow);
    EXPECT_EQ(static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED), newState);
}

// A result outside the list becomes a contact of the account's top level before its chat is
// opened through the main window's observer; a second "Send message" only opens the chat.
TEST_F(SearchDlgTest, SendMessageOnAResultOutsideTheList)
{
    unsigned int stranger = W().cl->GetNotInListContact(m_nAccount, Z(L"777"));
    ASSERT_NE(0u, stranger);
    W().cl->SetItemString(stranger, Z(L"CL Alias"), Z(L"Stranger"));
    ASSERT_TRUE(W().cl->IsNotInListContact(stranger));
    unsigned int rowContact = 0;
    RunDialog([&](CSearchDlg* dlg) {
        PressSearch(dlg);
        if (!WaitRequests(L"Search", 1))
            return;
        W().PostResult(m_nAccount, stranger, L"777", L"Stranger");
        Poll([&] { return dlg->GetResultCount() == 1; });
        // One Down moves from "Copy contact name" to "Send message".
        HoldMenu(dlg, 0, {VK_DOWN, VK_RETURN});
        Poll([&] { return W().chats.size() == 1; });
        HoldMenu(dlg, 0, {VK_DOWN, VK_RETURN});
        Poll([&] { return W().chats.size() == 2; });
        // Read after both messages: the row must have switched to the new contact, which is why
        // the second choice adds nothing.
        rowContact = dlg->GetRow(0).m_nContact;
        W().PostResult(m_nAccount, 0, nullptr, nullptr);
    });
    ASSERT_EQ(2u, W().chats.size());
    unsigned int added = W().chats[0];
    EXPECT_NE(stranger, added);
    EXPECT_EQ(added, W().chats[1]);
    EXPECT_EQ(added, rowContact);
    EXPECT_FALSE(W().cl->IsNotInListContact(added));
    EXPECT_EQ(m_nAccount, W().cl->GetItemAccount(added));
    CZavString name, alias;
    EXPECT_TRUE(W().cl->GetItemString(added, Z(L"Account name"), name));
    EXPECT_TRUE(W().cl->GetItemString(added, Z(L"CL Alias"), alias));
    EXPECT_EQ(L"777", Wide(name));
    EXPECT_EQ(L"Stranger", Wide(alias));
    // Requests reach the account on its listener's thread, so its queue is emptied before the log
    // is read.
    Drain(W().bus, Plugin().listenerOf(m_nAccount));
    std::vector<std::wstring> told;
    for (const std::wstring& line : Plugin().LinesOf(m_nAccount))
        if (line.compare(0, 29, L"Contact added to not in list|") == 0)
            told.push_back(line);
    wchar_t expected[64];
    swprintf(expected, 64, L"Contact added to not in list|%u|-", added);
    // Exactly one line is expected, which shows that the second "Send message" did not add the
    // contact again.
    EXPECT_EQ(std::vector<std::wstring>({expected}), told);
}

} // namespace
