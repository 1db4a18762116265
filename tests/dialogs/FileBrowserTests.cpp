// The file browser on real folders under the program folder.
#include <windows.h>
#include <gtest/gtest.h>
#include <commctrl.h>
#include <string>
#include <vector>
#include "../common/TempFolder.h"
#include "DlgTestUtil.h"
#include "FileBrowserDlg.h"
#include "ZavFile.h"
#include "ZavGuiRes.h"

using namespace DlgTest;

namespace
{
const UINT kRunHere = WM_APP + 77;

// Runs code on the dialog's thread, from the script.
class CTestBrowser : public CFileBrowserDlg
{
public:
    CTestBrowser(const wchar_t* filters, int mode) : CFileBrowserDlg(filters, mode) {}
    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunHere)
        {
            (*reinterpret_cast<std::function<void()>*>(lParam))();
            return 1;
        }
        return CFileBrowserDlg::OnMessage(message, wParam, lParam);
    }
};

void Here(HWND dialog, std::function<void()> code)
{
    SendMessageW(dialog, kRunHere, 0, reinterpret_cast<LPARAM>(&code));
}

std::wstring AppDir()
{
    CZavString dir = GetAppDir();
    return dir.c_str();
}

// The device form of a folder of this machine: without the drive, ending with "\".
std::wstring DeviceFolder(const std::wstring& path)
{
    return path.substr(2) + L"\\";
}

void WriteFile(const std::wstring& path, size_t size)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::vector<char> data(size, 'x');
    DWORD written = 0;
    if (size)
        ::WriteFile(file, data.data(), static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(file);
}

struct TRow
{
    std::wstring name, size, date;
};

std::vector<TRow> Rows(HWND dialog)
{
    HWND view = GetDlgItem(dialog, IDC_FB_LIST);
    std::vector<TRow> rows;
    int count = static_cast<int>(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
    {
        TRow row;
        wchar_t text[MAX_PATH] = {};
        for (int sub = 0; sub < 3; ++sub)
        {
            LVITEMW item = {};
            item.iSubItem = sub;
            item.pszText = text;
            item.cchTextMax = MAX_PATH;
            text[0] = 0;
            SendMessageW(view, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
            (sub == 0 ? row.name : sub == 1 ? row.size : row.date) = text;
        }
        rows.push_back(row);
    }
    return rows;
}

void StartIn(const std::wstring& folder)
{
    std::wstring start = folder + L"\\any";
    lstrcpynW(g_szFileBrowserResult, start.c_str(), ZAV_FB_PATH_CHARS);
}

// Opens the browser and runs the script against its window; the end result.
int Browse(CTestBrowser& dlg, const std::function<void(HWND)>& script)
{
    int result = 0;
    RunWithScript([&]() { result = dlg.DoModal(nullptr); },
                  [&]() {
                      HWND hwnd = WaitForWindow(MainThread(), kDialogClass);
                      if (hwnd)
                          script(hwnd);
                  });
    return result;
}

void Cancel(HWND hwnd)
{
    PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
}
} // namespace

TEST(FileBrowser, SizeTextsFollowTheByteCount)
{
    struct TCase
    {
        unsigned long long size;
        const wchar_t* text;
    };
    const TCase cases[] = {{0, L"0"},
                           {1024, L"1024"},
                           {1025, L"1.00K"},
                           {1536, L"1.50K"},
                           {1048576, L"1024.00K"},
                           {1048577, L"1.00M"},
                           {5ULL * 1024 * 1024 * 1024, L"5120.00M"}};
    for (const TCase& c : cases)
        EXPECT_EQ(CZavString(c.text), CFileBrowserDlg::FormatSize(c.size)) << c.size;
    SYSTEMTIME time = {2026, 3, 0, 7, 9, 5, 0, 0};
    FILETIME local, utc;
    SystemTimeToFileTime(&time, &local);
    LocalFileTimeToFileTime(&local, &utc);
    EXPECT_EQ(CZavString(L"2026/03/07 09:05"), CFileBrowserDlg::FormatDate(utc));
}

TEST(FileBrowser, DetailsViewListsFoldersFirstWithSizes)
{
    ZavTest::CTempFolder folder(AppDir() + L"fb-sizes");
    WriteFile(folder / L"b1025.dat", 1025);
    WriteFile(folder / L"a1024.dat", 1024);
    WriteFile(folder / L"d1MiBplus.dat", 1048577);
    WriteFile(folder / L"c1MiB.dat", 1048576);
    WriteFile(folder / L"skipped.txt", 10);
    CreateDirectoryW((folder / L"Zeta").c_str(), nullptr);
    CreateDirectoryW((folder / L"Alpha").c_str(), nullptr);
    g_nFileBrowserViewMode = 1;
    StartIn(folder.Path());
    CTestBrowser dlg(L"*.dat;*.txt;", CFileBrowserDlg::EModeOpen);
    std::vector<TRow> rows;
    LONG_PTR style = 0;
    std::wstring current;
    Browse(dlg, [&](HWND hwnd) {
        rows = Rows(hwnd);
        style = GetWindowLongPtrW(GetDlgItem(hwnd, IDC_FB_LIST), GWL_STYLE);
        Here(hwnd, [&]() { current = dlg.GetCurrentFolder(); });
        Cancel(hwnd);
    });
    g_nFileBrowserViewMode = 0;
    EXPECT_EQ(DeviceFolder(folder.Path()), current);
    EXPECT_EQ(LVS_REPORT, style & LVS_TYPEMASK);
    const TRow expected[] = {{L"Alpha", L"", L""},          {L"Zeta", L"", L""},
                             {L"a1024.dat", L"1024", L""},  {L"b1025.dat", L"1.00K", L""},
                             {L"c1MiB.dat", L"1024.00K", L""}, {L"d1MiBplus.dat", L"1.00M", L""}};
    ASSERT_EQ(6u, rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ(expected[i].name, rows[i].name) << i;
        EXPECT_EQ(expected[i].size, rows[i].size) << i;
        EXPECT_EQ(16u, rows[i].date.size()) << rows[i].date;
    }
}

TEST(FileBrowser, SaveAddsTheFiltersExtensionUnlessTheNameHasIt)
{
    ZavTest::CTempFolder folder(AppDir() + L"fb-save");
    struct TCase
    {
        const wchar_t* typed;
        const wchar_t* saved;
    };
    const TCase cases[] = {{L"log", L"log.txt"}, {L"log.txt", L"log.txt"}, {L"a", L"a.txt"}, {L"notes.md", L"notes.md.txt"}};
    for (const TCase& c : cases)
    {
        StartIn(folder.Path());
        CTestBrowser dlg(L"*.txt;*.log;", CFileBrowserDlg::EModeSave);
        std::wstring shown, key;
        int result = Browse(dlg, [&](HWND hwnd) {
            wchar_t text[64] = {};
            GetDlgItemTextW(hwnd, IDC_FB_NAME, text, 64);
            shown = text;
            Sleep(100);
            // The name box has the focus in save mode.
            SendDlgItemMessageW(hwnd, IDC_FB_NAME, EM_SETSEL, 0, -1);
            TypeText(c.typed);
            ClickSoftKey(dlg.Menu(), 0);
        });
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(L"*.txt", shown);
        EXPECT_EQ(IDOK, result);
        EXPECT_EQ(folder / c.saved, std::wstring(g_szFileBrowserResult));
    }
}

TEST(FileBrowser, HiddenEntriesShowOnlyWithShowAllFiles)
{
    ZavTest::CTempFolder folder(AppDir() + L"fb-hidden");
    WriteFile(folder / L"plain.txt", 1);
    WriteFile(folder / L"secret.txt", 1);
    CreateDirectoryW((folder / L"Stash").c_str(), nullptr);
    SetFileAttributesW((folder / L"secret.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesW((folder / L"Stash").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    ASSERT_TRUE(GetFileAttributesW((folder / L"secret.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(GetFileAttributesW((folder / L"Stash").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    g_bFileBrowserShowAll = 0;
    StartIn(folder.Path());
    CTestBrowser dlg(L"*.txt;", CFileBrowserDlg::EModeOpen);
    std::vector<TRow> before, after;
    Browse(dlg, [&](HWND hwnd) {
        before = Rows(hwnd);
        // Through the menu: Show All Files is its fourth command.
        ClickSoftKey(dlg.Menu(), 1);
        if (WaitForWindow(MainThread(), L"ZAVMENUWNDCLASS"))
        {
            Key(VK_DOWN);
            Key(VK_DOWN);
            Key(VK_DOWN);
            Key(VK_RETURN);
            WaitGone(MainThread(), L"ZAVMENUWNDCLASS");
        }
        Sleep(100);
        after = Rows(hwnd);
        Cancel(hwnd);
    });
    EXPECT_EQ(1, g_bFileBrowserShowAll);
    g_bFileBrowserShowAll = 0;
    ASSERT_EQ(1u, before.size());
    EXPECT_EQ(L"plain.txt", before[0].name);
    ASSERT_EQ(3u, after.size());
    EXPECT_EQ(L"Stash", after[0].name);
    EXPECT_EQ(L"plain.txt", after[1].name);
    EXPECT_EQ(L"secret.txt", after[2].name);
}

TEST(FileBrowser, RootHasNoWayUpAndNoDotEntries)
{
    g_szFileBrowserResult[0] = 0;
    CTestBrowser dlg(L"*.*;", CFileBrowserDlg::EModeOpen);
    BOOL upEnabled = TRUE;
    int paths = 0;
    std::wstring afterUp;
    std::vector<TRow> rows;
    Browse(dlg, [&](HWND hwnd) {
        upEnabled = IsWindowEnabled(GetDlgItem(hwnd, IDC_FB_UP));
        paths = static_cast<int>(SendDlgItemMessageW(hwnd, IDC_FB_PATH, CB_GETCOUNT, 0, 0));
        rows = Rows(hwnd);
        Here(hwnd, [&]() {
            dlg.RunCommand(CFileBrowserDlg::CmdUp);
            afterUp = dlg.GetCurrentFolder();
        });
        Cancel(hwnd);
    });
    EXPECT_FALSE(upEnabled);
    EXPECT_EQ(1, paths);
    EXPECT_EQ(L"\\", afterUp);
    EXPECT_FALSE(rows.empty());
    for (const TRow& row : rows)
        EXPECT_TRUE(row.name != L"." && row.name != L"..") << row.name;
}

TEST(FileBrowser, ChosenFileDecidesTheNextStartFolderAndLevelsShowInThePathList)
{
    ZavTest::CTempFolder folder(AppDir() + L"fb-reopen");
    CreateDirectoryW((folder / L"Inner").c_str(), nullptr);
    WriteFile(folder / L"Inner\\pick.wav", 5);
    StartIn(folder.Path());
    {
        CTestBrowser dlg(L"*.wav;", CFileBrowserDlg::EModeOpen);
        int result = Browse(dlg, [&](HWND hwnd) {
            // The folder row is selected first: Open enters it, then Open takes the file.
            ClickSoftKey(dlg.Menu(), 0);
            Sleep(150);
            ClickSoftKey(dlg.Menu(), 0);
        });
        EXPECT_EQ(IDOK, result);
        EXPECT_EQ(folder / L"Inner\\pick.wav", std::wstring(g_szFileBrowserResult));
    }
    CTestBrowser again(L"*.wav;", CFileBrowserDlg::EModeOpen);
    std::wstring current, lastLevel, name;
    BOOL upEnabled = FALSE;
    Browse(again, [&](HWND hwnd) {
        Here(hwnd, [&]() { current = again.GetCurrentFolder(); });
        HWND paths = GetDlgItem(hwnd, IDC_FB_PATH);
        int count = static_cast<int>(SendMessageW(paths, CB_GETCOUNT, 0, 0));
        wchar_t text[MAX_PATH] = {};
        SendMessageW(paths, CB_GETLBTEXT, count - 1, reinterpret_cast<LPARAM>(text));
        lastLevel = text;
        GetDlgItemTextW(hwnd, IDC_FB_NAME, text, MAX_PATH);
        name = text;
        upEnabled = IsWindowEnabled(GetDlgItem(hwnd, IDC_FB_UP));
        Cancel(hwnd);
    });
    EXPECT_EQ(DeviceFolder(folder / L"Inner"), current);
    size_t depth = 0;
    for (wchar_t ch : current)
        depth += ch == L'\\';
    EXPECT_EQ(std::wstring(2 * (depth - 1), L' ') + L"Inner", lastLevel);
    EXPECT_EQ(L"", name) << "an opening starts with an empty name";
    EXPECT_TRUE(upEnabled);
}

TEST(FileBrowser, PathsLongerThanTheBufferAreRefused)
{
    ZavTest::CTempFolder folder(AppDir() + L"fb-long");
    StartIn(folder.Path());
    CTestBrowser dlg(L"*.*;", CFileBrowserDlg::EModeOpen);
    bool entered = true;
    std::wstring before, after;
    Browse(dlg, [&](HWND hwnd) {
        Here(hwnd, [&]() {
            before = dlg.GetCurrentFolder();
            std::wstring name(ZAV_FB_PATH_CHARS, L'n');
            entered = dlg.EnterFolder(name.c_str());
            after = dlg.GetCurrentFolder();
        });
        Cancel(hwnd);
    });
    EXPECT_FALSE(entered);
    EXPECT_EQ(before, after);

    // An over-long filter list is cut to the buffer, not copied past it.
    std::wstring filters;
    for (int i = 0; i < 100; ++i)
        filters += L"*.abc;";
    CTestBrowser cut(filters.c_str(), CFileBrowserDlg::EModeOpen);
    int result = Browse(cut, [&](HWND hwnd) { Cancel(hwnd); });
    EXPECT_EQ(IDCANCEL, result);
}

TEST(FileBrowser, PathListAndFilterChoicesRefillTheList)
{
    ZavTest::CTempFolder folder(AppDir() + L"fb-levels");
    CreateDirectoryW((folder / L"One").c_str(), nullptr);
    CreateDirectoryW((folder / L"One\\Two").c_str(), nullptr);
    WriteFile(folder / L"top.log", 1);
    WriteFile(folder / L"top.txt", 1);
    StartIn(folder / L"One\\Two");
    CTestBrowser dlg(L"*.txt;*.log;", CFileBrowserDlg::EModeOpen);
    std::wstring afterLevel, filter;
    std::vector<TRow> txtRows, logRows;
    Browse(dlg, [&](HWND hwnd) {
        HWND paths = GetDlgItem(hwnd, IDC_FB_PATH);
        int count = static_cast<int>(SendMessageW(paths, CB_GETCOUNT, 0, 0));
        // Two levels up: the entry before "One".
        SendMessageW(paths, CB_SETCURSEL, count - 3, 0);
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDC_FB_PATH, CBN_SELCHANGE), reinterpret_cast<LPARAM>(paths));
        Here(hwnd, [&]() { afterLevel = dlg.GetCurrentFolder(); });
        txtRows = Rows(hwnd);
        HWND filters = GetDlgItem(hwnd, IDC_FB_FILTER);
        SendMessageW(filters, CB_SETCURSEL, 1, 0);
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDC_FB_FILTER, CBN_SELCHANGE), reinterpret_cast<LPARAM>(filters));
        Here(hwnd, [&]() { filter = dlg.GetCurrentFilter(); });
        logRows = Rows(hwnd);
        Cancel(hwnd);
    });
    EXPECT_EQ(DeviceFolder(folder.Path()), afterLevel);
    ASSERT_EQ(2u, txtRows.size());
    EXPECT_EQ(L"One", txtRows[0].name);
    EXPECT_EQ(L"top.txt", txtRows[1].name);
    EXPECT_EQ(L"*.log", filter);
    ASSERT_EQ(2u, logRows.size());
    EXPECT_EQ(L"top.log", logRows[1].name);
}

TEST(FileBrowser, SaveModeOpensASelectedFolderFirst)
{
    ZavTest::CTempFolder folder(AppDir() + L"fb-savefolder");
    CreateDirectoryW((folder / L"Logs").c_str(), nullptr);
    StartIn(folder.Path());
    CTestBrowser dlg(L"*.txt;", CFileBrowserDlg::EModeSave);
    bool saveAtStart = false, saveOnFolder = true, saveInside = false;
    std::wstring inside;
    int result = Browse(dlg, [&](HWND hwnd) {
        Here(hwnd, [&]() { saveAtStart = dlg.LeftKeyIsSave(); });
        // A tap on the folder row: the left key now opens it.
        HWND view = GetDlgItem(hwnd, IDC_FB_LIST);
        RECT row = {};
        row.left = LVIR_LABEL;
        SendMessageW(view, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
        ListView_SetItemState(view, -1, 0, LVIS_SELECTED);
        Click(ScreenPoint(view, (row.left + row.right) / 2, (row.top + row.bottom) / 2));
        Sleep(150);
        Here(hwnd, [&]() { saveOnFolder = dlg.LeftKeyIsSave(); });
        ClickSoftKey(dlg.Menu(), 0);
        Sleep(150);
        Here(hwnd, [&]() {
            inside = dlg.GetCurrentFolder();
            saveInside = dlg.LeftKeyIsSave();
        });
        SendDlgItemMessageW(hwnd, IDC_FB_NAME, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"day"));
        ClickSoftKey(dlg.Menu(), 0);
    });
    EXPECT_TRUE(saveAtStart);
    EXPECT_FALSE(saveOnFolder);
    EXPECT_EQ(DeviceFolder(folder / L"Logs"), inside);
    EXPECT_TRUE(saveInside);
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(folder / L"Logs\\day.txt", std::wstring(g_szFileBrowserResult));
}
