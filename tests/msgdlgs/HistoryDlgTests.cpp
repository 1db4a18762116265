// The history viewer on real windows, keys and files: Save as, Delete and Refresh through its
// menu, the find panel, and a history of 100,000 messages.
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include "FileBrowserDlg.h"
#include "GlobalSettings.h"
#include "History.h"
#include "HistoryDlg.h"
#include "MessageLog.h"
#include "MessageLogView.h"
#include "MessageWindowSettings.h"
#include "MessagingDlgsRes.h"
#include "MsgDlgTestUtil.h"
#include "PopupMenuModel.h"
#include "TempFolder.h"
#include "ZavFile.h"
#include "ZavGuiRes.h"

namespace
{
using namespace MsgDlgTest;
using DlgTest::RunWithScript;

// Lookup knows both ids, but the tests append messages just to kAlice, so kNobody stands for a
// contact that exists and has no history.
const unsigned int kAlice = 7, kNobody = 8;

// SetUp registers this as the source of contact names for the history. An id other than the two
// gets false and leaves out untouched.
bool Lookup(unsigned int contactId, HistoryContact& out)
{
    if (contactId != kAlice && contactId != kNobody)
        return false;
    out.m_strProtocol = CZavString(L"Uvo");
    out.m_strAccount = CZavString(L"100200");
    out.m_strAccountName = CZavString(contactId == kAlice ? L"300400" : L"500600");
    out.m_strAlias = CZavString(contactId == kAlice ? L"Alice" : L"Nobody");
    return true;
}

// The whole file as raw bytes, so that a test can compare the encoding mark and line ends exactly.
// A file that can't be opened gives "<missing>", which matches no golden text and shows the cause
// in the failure output.
std::string FileBytes(const std::wstring& path)
{
    std::string out;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return "<missing>";
    char buffer[65536];
    DWORD got = 0;
    // A successful read of zero bytes is the end of the file; a failed read ends the loop too. The
    // append goes by count, so zero bytes in the file are kept.
    while (ReadFile(f, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        out.append(buffer, got);
    CloseHandle(f);
    return out;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Menu rows as the keys reach them (separators are not rows): Total, Refresh, Delete,
// Save as, Close.
enum { RowRefresh = 1, RowDelete = 2, RowSaveAs = 3, RowClose = 4 };

// Each test writes its messages with Append before it builds a viewer, then passes Run a script
// that works the window from outside while DoModal blocks. What the script sees is stored in
// locals of the test and checked after Run returns.
class HistoryDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_history = W(GetAppDir()) + L"History";
        // Files left by an earlier run would add to the message counts the tests compare.
        ZavTest::RemoveTree(m_history);
        SetHistoryContactLookup(Lookup);
        SetHistoryOwnName(CZavString(L"Me"));
        GetGlobalSettings()->m_bSaveHistory = 1;
        // The cast gives the null its pointer type, so the constructor is chosen as for a real
        // settings store.
        m_settings.reset(new CMessageWindowSettings(static_cast<Services::CSettingsStore*>(nullptr)));
        m_settings->m_bVolumeForScroll = 0;
        m_settings->CreateFonts();
        m_folder.reset(new ZavTest::CTempFolder(W(GetAppDir()) + L"saved"));
    }
    void TearDown() override
    {
        m_settings.reset();
        m_folder.reset();
        SetHistoryContactLookup(nullptr);
        ZavTest::RemoveTree(m_history);
    }

    // Direction 0 is shown under the contact's alias and 1 under the own name, as the golden text
    // of the save test shows. All records carry the same time. A failed ASSERT here leaves this
    // helper but does not stop the test that called it.
    void Append(unsigned int direction, const wchar_t* text, unsigned int contact = kAlice)
    {
        ASSERT_EQ(0, AppendToHistory(contact, direction, 1700000000, CZavString(text)));
    }

    // Runs the viewer with the script acting on its window; the end result.
    int Run(CHistoryDlg& viewer, const std::function<void(HWND)>& script, DWORD timeoutMs = 8000)
    {
        // The result is written by the modal call and read after RunWithScript returns. The one
        // timeout serves both the wait for the dialog and the script as a whole.
        int result = 0;
        RunWithScript([&] { result = viewer.DoModal(nullptr); },
                      [&] {
                          HWND dialog = WaitForDialog({}, timeoutMs);
                          ASSERT_NE(nullptr, dialog);
                          script(dialog);
                      },
                      timeoutMs);
        return result;
    }

    // Chooses a row of the viewer's menu with the keys, going up from the end.
    static void Menu(HWND dialog, int row)
    {
        // The second soft key opens the menu. It is pressed again only if no menu has come up
        // within the waiting time of Retry.
        ASSERT_TRUE(Retry([&] { SoftKey(dialog, 1); }, [] { return WaitForMenu(300) != nullptr; }));
        Sleep(150);
        // The first Up lands on the last row, so a row takes RowClose - row + 1 presses: Save as
        // (3) takes two, Close and then Save as; Delete (2) takes three.
        for (int i = row; i <= RowClose; ++i)
            Key(VK_UP);
        Key(VK_RETURN);
        // Keys and clicks of the next step must not meet a popup that is still closing.
        WaitFor([] { return Windows(L"ZAVMENUWNDCLASS").empty(); });
    }

    // Saves through the file browser under the name; waits until the file is written.
    void SaveAs(HWND dialog, const wchar_t* name)
    {
        // The browser takes its starting folder from this buffer, so the file lands in the test's
        // own folder; the name "any" is replaced by the typed one.
        std::wstring start = m_folder->Path() + L"\\any";
        lstrcpynW(g_szFileBrowserResult, start.c_str(), ZAV_FB_PATH_CHARS);
        Menu(dialog, RowSaveAs);
        // The viewer stays visible under the browser, so it is given as known; otherwise the wait
        // would return the viewer itself.
        HWND browser = WaitForDialog({dialog});
        ASSERT_NE(nullptr, browser);
        ASSERT_TRUE(TypeInto(GetDlgItem(browser, IDC_FB_NAME), name));
        SoftKey(browser, 0);
        WaitFor([&] { return !IsWindow(browser); });
    }

    std::wstring m_history;
    std::unique_ptr<CMessageWindowSettings> m_settings;
    std::unique_ptr<ZavTest::CTempFolder> m_folder;
};

TEST_F(HistoryDlgTest, SaveAsWritesTheMarkAndTheTextAsUtf8)
{
    struct TCase
    {
        unsigned int contact;
        bool messages;
        std::string golden;
    };
    // The golden text starts with the three-byte UTF-8 mark. A blank line stands between two
    // messages and nothing follows the last one. The six Cyrillic letters take two bytes each. A
    // contact without messages still gets a file, holding the mark alone.
    const TCase cases[] = {
        {kAlice, true, "\xEF\xBB\xBF Alice: Hello\r\n\r\n Me: \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {kNobody, false, "\xEF\xBB\xBF"},
    };
    Append(0, L"Hello");
    Append(1, L"Привет");
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.contact);
        CHistoryDlg viewer(c.contact, m_settings.get());
        int result = Run(viewer, [&](HWND dialog) {
            SaveAs(dialog, L"log");
            Menu(dialog, RowClose);
        });
        EXPECT_EQ(2, result);
        EXPECT_EQ(c.messages ? 2 : 0, viewer.GetMessageCount());
        // The name was typed as "log", so the extension comes from the save. Both cases write the
        // same file, so the second also shows that none of the first text stays behind.
        EXPECT_EQ(c.golden, FileBytes(*m_folder / L"log.txt"));
    }
}

TEST_F(HistoryDlgTest, DeleteRemovesTheFileAndTheTotalReadsZero)
{
    Append(0, L"one");
    Append(1, L"two");
    std::wstring file = W(GetHistoryPath(kAlice));
    // Without this check, a file that was never written would look like a deleted one.
    ASSERT_TRUE(Exists(file));
    CHistoryDlg viewer(kAlice, m_settings.get());
    // The starting values are ones the checks below refuse, so a script that stops early fails the
    // test.
    int entriesAfterDelete = -1, entriesAfterRefresh = -1, countAfterRefresh = -1;
    bool existedAfterDelete = true;
    Run(viewer, [&](HWND dialog) {
        Menu(dialog, RowDelete);
        WaitFor([&] { return !Exists(file); });
        existedAfterDelete = Exists(file);
        entriesAfterDelete = viewer.GetLogView()->GetLog()->GetCount();
        Menu(dialog, RowRefresh);
        // The log is empty before and after the refresh, so there is no change to poll for, and a
        // fixed pause has to do.
        Sleep(200);
        entriesAfterRefresh = viewer.GetLogView()->GetLog()->GetCount();
        countAfterRefresh = viewer.GetMessageCount();
        Menu(dialog, RowClose);
    });
    EXPECT_FALSE(existedAfterDelete);
    EXPECT_EQ(0, entriesAfterDelete);
    EXPECT_EQ(0, entriesAfterRefresh);
    EXPECT_EQ(0, countAfterRefresh);
    CPopupMenu menu;
    // The viewer object outlives its window, so its menu can be built and read without a modal
    // loop.
    viewer.BuildMenu(menu);
    // Separators count as items here, unlike in the row numbers the keys use, so there are more
    // items than the five rows.
    ASSERT_EQ(7, menu.m_items.GetCount());
    EXPECT_EQ(std::wstring(L"Total: 0"), W(menu.m_items[0].m_sText));
    EXPECT_EQ(static_cast<unsigned int>(CPopupMenuItem::KIND_STATIC), menu.m_items[0].m_nKind);
}

TEST_F(HistoryDlgTest, TheSameSearchTwiceFindsTheNextMatch)
{
    const wchar_t* texts[] = {L"apple pie", L"banana", L"Apple juice", L"an apple"};
    for (int i = 0; i < 4; ++i)
        Append(i & 1, texts[i]);
    CHistoryDlg viewer(kAlice, m_settings.get());
    std::vector<int> found;
    bool panelShown = false;
    Run(viewer, [&](HWND dialog) {
        // The key toggles the panel, so a blind second press would hide it again; Retry presses
        // again only while the edit is not visible.
        Retry([&] { SoftKey(dialog, 0); }, [&] { return IsWindowVisible(GetDlgItem(dialog, IDC_HIST_FIND_TEXT)) != 0; });
        panelShown = viewer.IsFindPanelShown();
        // An empty edit finds nothing.
        ClickControl(GetDlgItem(dialog, IDC_HIST_FIND));
        // The expected answer is that nothing changes, so there is nothing to wait for but time.
        Sleep(100);
        found.push_back(viewer.GetLogView()->GetLog()->GetFindEntry());
        ASSERT_TRUE(TypeInto(GetDlgItem(dialog, IDC_HIST_FIND_TEXT), L"apple"));
        int last = -1;
        for (int round = 0; round < 3; ++round)
        {
            ClickControl(GetDlgItem(dialog, IDC_HIST_FIND));
            // Each click must move the match away from the last one. If it doesn't, the wait runs
            // out and the repeated index makes the comparison below fail.
            WaitFor([&] { return viewer.GetLogView()->GetLog()->GetFindEntry() != last; }, 2000);
            last = viewer.GetLogView()->GetLog()->GetFindEntry();
            found.push_back(last);
        }
        // Match case on: the same text goes on from the last match with the new option.
        ASSERT_TRUE(ToggleCheck(GetDlgItem(dialog, IDC_HIST_MATCH_CASE)));
        ClickControl(GetDlgItem(dialog, IDC_HIST_FIND));
        WaitFor([&] { return viewer.GetLogView()->GetLog()->GetFindEntry() != last; }, 2000);
        found.push_back(viewer.GetLogView()->GetLog()->GetFindEntry());
        Menu(dialog, RowClose);
    });
    EXPECT_TRUE(panelShown);
    // In order: -1 for the empty edit; 0, 2 and 3 for "apple" with case ignored, as entry 2 reads
    // "Apple juice"; then 0 again, because the search goes on past the last entry to the start.
    EXPECT_EQ((std::vector<int>{-1, 0, 2, 3, 0}), found);
}

TEST_F(HistoryDlgTest, FindPanelTogglesWithTheLeftKey)
{
    Append(0, L"one");
    CHistoryDlg viewer(kAlice, m_settings.get());
    RECT hidden = {}, shown = {}, check = {};
    bool visible = false, hiddenAgain = true;
    Run(viewer, [&](HWND dialog) {
        GetWindowRect(*viewer.GetLogView(), &hidden);
        Retry([&] { SoftKey(dialog, 0); },
              [&] { return IsWindowVisible(GetDlgItem(dialog, IDC_HIST_MATCH_CASE_LABEL)) != 0; });
        // The wait above watches one control; the pause lets the others and the log take their
        // places before they are measured.
        Sleep(100);
        visible = true;
        for (int id : {IDC_HIST_FIND_LABEL, IDC_HIST_FIND_TEXT, IDC_HIST_FIND, IDC_HIST_WHOLE_WORD,
                       IDC_HIST_WHOLE_WORD_LABEL, IDC_HIST_MATCH_CASE, IDC_HIST_MATCH_CASE_LABEL})
            visible = visible && IsWindowVisible(GetDlgItem(dialog, id));
        GetWindowRect(*viewer.GetLogView(), &shown);
        GetWindowRect(GetDlgItem(dialog, IDC_HIST_MATCH_CASE), &check);
        SoftKey(dialog, 0);
        WaitFor([&] { return !IsWindowVisible(GetDlgItem(dialog, IDC_HIST_FIND_TEXT)); });
        // Holds whether the label is still visible, so false is the value that passes.
        hiddenAgain = IsWindowVisible(GetDlgItem(dialog, IDC_HIST_FIND_LABEL)) != 0;
        Menu(dialog, RowClose);
    });
    EXPECT_TRUE(visible);
    EXPECT_FALSE(hiddenAgain);
    // A rectangle's bottom is the first pixel row past the window, so one empty row lies between
    // the check box and the log. The log gives up room at its top alone; its bottom edge stays
    // where it was.
    EXPECT_EQ(check.bottom + 1, shown.top);
    EXPECT_EQ(hidden.bottom, shown.bottom);
    EXPECT_LT(hidden.top, shown.top);
}

// A history file of many records made in one go: the records of a small file repeated.
void WriteLargeHistory(unsigned int contact, int pairs)
{
    // The contact's history file must already exist and hold exactly two records, since the new
    // count is taken as 2 * pairs. Copying bytes spares the test 100,000 separate appends.
    std::wstring path = W(GetHistoryPath(contact));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    HistoryHeader header;
    ASSERT_EQ(0, ReadHistoryHeader(file, header));
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    std::string records(static_cast<size_t>(size.QuadPart - header.m_nRecordsStart), 0);
    LARGE_INTEGER at = {};
    at.QuadPart = header.m_nRecordsStart;
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    DWORD got = 0;
    ReadFile(file, &records[0], static_cast<DWORD>(records.size()), &got, nullptr);
    std::string all;
    all.reserve(records.size() * pairs);
    for (int i = 0; i < pairs; ++i)
        all += records;
    // Writing starts over at the first record, so the original pair is overwritten by the first
    // copy and not counted twice.
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    DWORD put = 0;
    WriteFile(file, all.data(), static_cast<DWORD>(all.size()), &put, nullptr);
    // Just the count and the size of the records change; the other header fields go back as they
    // were read. Both fields are 32 bits wide, so the repeated records must fit in that.
    header.m_nCount = static_cast<uint32_t>(2 * pairs);
    header.m_nTotalSize = static_cast<uint32_t>(all.size());
    // The header lies at the start of the file, and the pointer stands after the records at this
    // point.
    at.QuadPart = 0;
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    ASSERT_EQ(0, WriteHistoryHeader(file, header));
    CloseHandle(file);
}

TEST_F(HistoryDlgTest, AHundredThousandMessagesOpenAndSearchWithoutStalling)
{
    Append(0, L"how are you today?");
    Append(1, L"fine, and you?");
    WriteLargeHistory(kAlice, 50000);
    // This goes through the normal append on top of the enlarged file, so it also depends on the
    // header written above being right.
    Append(0, L"the needle at the end");
    CHistoryDlg viewer(kAlice, m_settings.get());
    DWORD opened = 0, searched = 0, answered = 0;
    int foundAt = -1;
    DWORD start = GetTickCount();
    Run(
        viewer,
        [&](HWND dialog) {
            // The time covers loading, showing the window and the fixed pauses of WaitForDialog.
            // Unsigned subtraction stays right even if the tick counter wraps.
            opened = GetTickCount() - start;
            Retry([&] { SoftKey(dialog, 0); },
                  [&] { return IsWindowVisible(GetDlgItem(dialog, IDC_HIST_FIND_TEXT)) != 0; });
            ASSERT_TRUE(TypeInto(GetDlgItem(dialog, IDC_HIST_FIND_TEXT), L"needle"));
            DWORD from = GetTickCount();
            ClickControl(GetDlgItem(dialog, IDC_HIST_FIND));
            // The wait is longer than the limit checked below, so a slow search is measured and
            // reported instead of being cut off at the limit.
            WaitFor([&] { return viewer.GetLogView()->GetLog()->GetFindEntry() >= 0; }, 10000);
            searched = GetTickCount() - from;
            foundAt = viewer.GetLogView()->GetLog()->GetFindEntry();
            // The window answers at once after the search.
            DWORD ping = GetTickCount();
            DWORD_PTR ignored = 0;
            // WM_NULL does nothing, but the call returns only when the dialog's thread handles it
            // or the timeout ends, so a busy window shows up as a long time.
            SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
            answered = GetTickCount() - ping;
            Menu(dialog, RowClose);
        },
        30000);
    EXPECT_EQ(100001, viewer.GetMessageCount());
    // Entries count from 0: the repeated pairs take 0 to 99,999 and the needle comes next, so the
    // search has to pass every other message.
    EXPECT_EQ(100000, foundAt);
    printf("100,001 messages: open %lu ms, search %lu ms, answer %lu ms\n", opened, searched, answered);
    EXPECT_LT(opened, 15000u);
    EXPECT_LT(searched, 2000u);
    EXPECT_LT(answered, 500u);
}

} // namespace
