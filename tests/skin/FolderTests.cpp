#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include "ProgramFolders.h"
#include "SkinControls.h"
#include "SkinTestUtil.h"

using namespace SkinTest;

namespace
{
std::wstring Repeat(wchar_t c, size_t n)
{
    return std::wstring(n, c);
}

std::wstring Joined(CZavArray<CZavString>& names)
{
    std::wstring out;
    for (int i = 0; i < names.GetCount(); ++i)
        out += std::wstring(names[i].c_str()) + L"|";
    return out;
}
}

TEST(JoinPath, JoinsPiecesWithoutAddingSeparators)
{
    wchar_t path[ZAV_PATH_CHARS];
    EXPECT_TRUE(JoinPath(path, L"Skins\\", L"_colors.ini", nullptr));
    EXPECT_STREQ(L"Skins\\_colors.ini", path);
    path[0] = L'x';
    EXPECT_TRUE(JoinPath(path, nullptr));
    EXPECT_STREQ(L"", path);
}

TEST(JoinPath, RefusesResultsLongerThanTheBuffer)
{
    struct Case { size_t first, second; bool fits; };
    const Case cases[] = {
        { 259, 0, true },      // 259 characters and the terminator fill the buffer exactly
        { 200, 59, true },
        { 260, 0, false },
        { 200, 60, false },
        { 100, 5000, false },  // a name from a damaged settings file
    };
    for (const Case& c : cases)
    {
        std::wstring a = Repeat(L'a', c.first), b = Repeat(L'b', c.second);
        // Guard characters after the buffer must survive.
        wchar_t buffer[ZAV_PATH_CHARS + 8];
        wmemset(buffer, L'#', ZAV_PATH_CHARS + 8);
        bool result = JoinPath(buffer, a.c_str(), b.c_str(), nullptr);
        EXPECT_EQ(c.fits, result) << c.first << "+" << c.second;
        if (c.fits)
            EXPECT_EQ(a + b, std::wstring(buffer));
        else
            EXPECT_STREQ(L"", buffer);
        for (int i = ZAV_PATH_CHARS; i < ZAV_PATH_CHARS + 8; ++i)
            EXPECT_EQ(L'#', buffer[i]);
    }
}

TEST(Listing, SubfoldersAreSortedByCodeUnitsWithoutDotEntries)
{
    CTempFolder root(L"ListingTest");
    for (const wchar_t* name : { L"beta", L"Gamma", L"alpha" })
        CreateDirectoryW((root / name).c_str(), nullptr);
    WriteText(root / L"file.txt", "x");
    CZavArray<CZavString> names;
    names.Add(CZavString(L"stale"));
    ListSubfolders((root.Path() + L"\\").c_str(), names);
    EXPECT_EQ(L"Gamma|alpha|beta|", Joined(names));

    ListSubfolders((root.Path() + L"\\missing\\").c_str(), names);
    EXPECT_EQ(0, names.GetCount());
}

TEST(Listing, FilesByMaskGiveNamesOnlyAndNoDotEntries)
{
    CTempFolder root(L"ListFilesTest");
    WriteText(root / L"b.dll", "x");
    WriteText(root / L"A.dll", "x");
    WriteText(root / L"c.txt", "x");
    CreateDirectoryW((root / L"sub.dll").c_str(), nullptr);
    CZavArray<CZavString> names;
    ListFiles((root.Path() + L"\\").c_str(), names, L"*.dll");
    EXPECT_EQ(L"A.dll|b.dll|sub.dll|", Joined(names));
    ListFiles((root.Path() + L"\\").c_str(), names, L"*");
    EXPECT_EQ(L"A.dll|b.dll|c.txt|sub.dll|", Joined(names));
}

TEST(ReadWholeFile, AddsOneZeroByteAndRefusesEmptyOrMissingFiles)
{
    CTempFolder root(L"ReadTest");
    WriteText(root / L"three", "abc");
    WriteText(root / L"empty", "");
    unsigned int size = 99;
    unsigned char* bytes = ReadWholeFile((root / L"three").c_str(), &size);
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ(3u, size);
    EXPECT_EQ(0, memcmp(bytes, "abc", 4));
    delete[] bytes;
    EXPECT_EQ(nullptr, ReadWholeFile((root / L"empty").c_str()));
    EXPECT_EQ(nullptr, ReadWholeFile((root / L"missing").c_str()));
    EXPECT_TRUE(FileExists((root / L"three").c_str()));
    EXPECT_TRUE(FileExists(root.Path().c_str()));
    EXPECT_FALSE(FileExists((root / L"missing").c_str()));
}

TEST(Clipboard, CopiesTheGivenLength)
{
    SetClipboardText(L"abc", 2);
    ASSERT_TRUE(IsClipboardTextAvailable());
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(nullptr, data);
    EXPECT_STREQ(L"ab", static_cast<const wchar_t*>(GlobalLock(data)));
    GlobalUnlock(data);
    CloseClipboard();

    SetClipboardText(L"whole", -1);
    ASSERT_TRUE(OpenClipboard(nullptr));
    data = GetClipboardData(CF_UNICODETEXT);
    EXPECT_STREQ(L"whole", static_cast<const wchar_t*>(GlobalLock(data)));
    GlobalUnlock(data);
    CloseClipboard();
}

TEST(ControlWrappers, WindowTextComboAndListView)
{
    INITCOMMONCONTROLSEX init = { sizeof(init), ICC_LISTVIEW_CLASSES };
    InitCommonControlsEx(&init);
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, edit);
    EXPECT_TRUE(SetWndText(edit, CZavString(L"Привет")));
    CZavString text;
    GetWndText(edit, text);
    EXPECT_STREQ(L"Привет", text.c_str());
    DestroyWindow(edit);

    HWND combo = CreateWindowExW(0, L"COMBOBOX", L"", WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(nullptr, combo);
    ComboGetSelText(combo, text);
    EXPECT_EQ(0, text.GetLength());
    SetProgramTextLookup([](int id) { return CZavString(id == 165 ? L"one" : L"two"); });
    EXPECT_EQ(0, ComboAddLangString(combo, 165));
    EXPECT_EQ(1, ComboAddLangString(combo, 166));
    SetProgramTextLookup(nullptr);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    ComboGetSelText(combo, text);
    EXPECT_STREQ(L"two", text.c_str());
    DestroyWindow(combo);

    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_POPUP | LVS_REPORT, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(-1, ListViewGetSelected(list));
    for (int i = 0; i < 4; ++i)
    {
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<wchar_t*>(L"item");
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_EQ(-1, ListViewGetSelected(list));
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(2, ListViewGetSelected(list));
    DestroyWindow(list);
}
