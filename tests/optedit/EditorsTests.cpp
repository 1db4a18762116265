// The alerts and colours editors as the user drives them: real keys, clicks and soft keys,
// the real file browser on files in a temporary folder, and the real alert player.
#include <windows.h>
#include <gtest/gtest.h>
#include <commctrl.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>
#include "Alerts.h"
#include "AlertsDlg.h"
#include "DlgTestUtil.h"
#include "FileBrowserDlg.h"
#include "GlobalSettings.h"
#include "NLed.h"
#include "OptEditSupport.h"
#include "OptionsEditorsRes.h"
#include "ProgramFolders.h"
#include "ProgramTexts.h"
#include "SkinColorsDlg.h"
#include "TempFolder.h"

using namespace DlgTest;
using namespace OptEditTest;

namespace
{
// The result ends with a backslash: callers append names straight to it, as in AppFolder() +
// L"Skins\\".
std::wstring AppFolder()
{
    return std::wstring(GetAppDir().c_str());
}

// Text longer than 299 characters comes back cut. Scripts must call this while the dialog is open,
// so tests copy the text out and compare it after the editor has ended.
std::wstring ItemText(HWND dialog, int id)
{
    wchar_t text[300] = {};
    GetDlgItemTextW(dialog, id, text, 300);
    return text;
}

bool Checked(HWND dialog, int id)
{
    return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// The browser starts in the folder of the last chosen path.
void BrowseFrom(const std::wstring& folder)
{
    // The last part of the path is only a placeholder for a file name; no such file is created. A
    // path too long for the browser's buffer is cut to fit, terminator included.
    lstrcpynW(g_szFileBrowserResult, (folder + L"\\any").c_str(), ZAV_FB_PATH_CHARS);
}

// Runs an editor modally with a script against its window.
template <class Dlg>
int RunEditor(Dlg& dlg, const std::function<void(HWND)>& script)
{
    // DoModal blocks until the script closes the dialog, so a script has to end with something
    // that does. A failed ASSERT in a script leaves only that lambda: the test still goes on to
    // its own checks with whatever was collected so far.
    int result = 0;
    RunWithScript([&]() { result = dlg.DoModal(nullptr); },
                  [&]() {
                      HWND hwnd = WaitForWindow(MainThread(), kDialogClass);
                      ASSERT_NE(nullptr, hwnd);
                      script(hwnd);
                  },
                  20000);
    return result;
}

// Picks the menu's item at that position with the cursor keys.
void ChooseMenuItem(HWND dialog, int position)
{
    // Position counts from 0, which is the item selected when the menu opens: position 0 sends no
    // Down, position 3 sends three. The right soft key opens the menu and is tapped a second time
    // if no menu shows within six seconds.
    bool shown = false;
    for (int attempt = 0; attempt < 2 && !shown; ++attempt)
    {
        ClickDialogSoftKey(dialog, 1);
        shown = WaitForWindow(MainThread(), L"ZAVMENUWNDCLASS", 6000) != nullptr;
    }
    ASSERT_TRUE(shown);
    for (int i = 0; i < position; ++i)
        Key(VK_DOWN);
    Key(VK_RETURN);
    // The menu has to be gone before the script continues, or the next keys would go to it instead
    // of the dialog.
    ASSERT_TRUE(WaitGone(MainThread(), L"ZAVMENUWNDCLASS"));
}
} // namespace

// ---- Alert settings ----

TEST(AlertSettings, VibrationFieldShowsAndReadsTheBitPattern)
{
    struct TShown
    {
        unsigned int code;
        const wchar_t* text;
    };
    // The lowest bit is written first and nothing follows the highest set bit. 0xD is 8 + 4 + 1,
    // so bits 0, 2 and 3 give "1011"; bit 31 alone needs 31 zeros before its 1; code 0 still shows
    // one "0".
    const TShown shown[] = {{0xD, L"1011"}, {0, L"0"}, {1, L"1"}, {0x80000000u, L"00000000000000000000000000000001"}};
    for (const TShown& c : shown)
    {
        CAlertRecord record(1, 0, CZavString(L""), c.code);
        CAlertSettingsDlg dlg(&record);
        std::wstring text;
        RunEditor(dlg, [&](HWND hwnd) {
            text = ItemText(hwnd, IDC_OE_VIBRA);
            ClickDialogSoftKey(hwnd, 1);
        });
        EXPECT_EQ(c.text, text) << c.code;
    }

    struct TTyped
    {
        const wchar_t* typed;
        unsigned int code;
        const wchar_t* field;
    };
    // Each character's position is its bit: "00100" sets bit 2, which is 4, and "29" sets bits 0
    // and 1, which is 3. Zeros typed at the end stay in the field without changing the code. The
    // last row types one digit more than the 32 the field holds, so the final 1 is dropped and bit
    // 31 remains.
    const TTyped typed[] = {
        {L"00100", 4, L"00100"},
        {L"", 0, L""},
        {L"1011", 0xD, L"1011"},
        {L"29", 3, L"29"},  // any digit but 0 sets its bit
        {L"abc1", 1, L"1"}, // digits only
        {L"000000000000000000000000000000011", 0x80000000u, L"00000000000000000000000000000001"},
    };
    for (const TTyped& c : typed)
    {
        // 0xFF is none of the expected codes, so a field that was not read back would show, the
        // empty one that must store 0 included.
        CAlertRecord record(1, 0, CZavString(L""), 0xFF);
        CAlertSettingsDlg dlg(&record);
        std::wstring field;
        int result = RunEditor(dlg, [&](HWND hwnd) {
            ClickItem(hwnd, IDC_OE_VIBRA);
            SendDlgItemMessageW(hwnd, IDC_OE_VIBRA, EM_SETSEL, 0, -1);
            // The old digits are deleted explicitly because the case that types nothing would
            // otherwise leave them selected but still there.
            Key(VK_DELETE);
            TypeText(c.typed);
            field = ItemText(hwnd, IDC_OE_VIBRA);
            ClickDialogSoftKey(hwnd, 0);
        });
        SCOPED_TRACE(testing::Message() << "typed " << Narrow(c.typed));
        EXPECT_EQ(IDOK, result);
        EXPECT_EQ(c.field, field);
        EXPECT_EQ(c.code, record.m_nVibraCode);
    }
}

TEST(AlertSettings, CancelKeepsNothingItChangedTheChosenFileIncluded)
{
    ZavTest::CTempFolder folder(AppFolder() + L"optedit-wav");
    WriteBytes(folder / L"pick.wav", "RIFF");
    struct TCase
    {
        int softKey; // 0 OK, 1 Cancel
        unsigned int on;
        unsigned int soundOn;
        const wchar_t* file;
        unsigned int code;
    };
    std::wstring picked = folder / L"pick.wav";
    // Both cases make the same edits and differ only in the closing key. Cancel must leave the old
    // file and code 5. OK stores alert off, the picked file and "011", which is bits 1 and 2, so
    // 6; the sound flag stays 1 although its box ends up disabled.
    const TCase cases[] = {{1, 1, 1, L"Z:\\old.wav", 5}, {0, 0, 1, picked.c_str(), 6}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.softKey == 0 ? "OK" : "Cancel");
        BrowseFrom(folder.Path());
        CAlertRecord record(1, 1, CZavString(L"Z:\\old.wav"), 5);
        CAlertSettingsDlg dlg(&record);
        std::wstring shownFile;
        // Both start as true so that a script that stops early fails the checks below instead of
        // passing them.
        bool soundEnabledAfterUntick = true, vibraEnabledAfterUntick = true;
        int result = RunEditor(dlg, [&](HWND hwnd) {
            // A file chosen in the browser shows at once.
            HWND browser = ClickForDialog(hwnd, IDC_OE_SOUNDFILE_CHANGE);
            ASSERT_NE(nullptr, browser);
            // The browser was started in the folder where pick.wav was just written, and its left
            // key accepts that file without a further choice.
            ClickDialogSoftKey(browser, 0);
            ASSERT_EQ(hwnd, WaitForDialogOtherThan({browser}));
            shownFile = ItemText(hwnd, IDC_OE_SOUNDFILE);
            ClickItem(hwnd, IDC_OE_VIBRA);
            SendDlgItemMessageW(hwnd, IDC_OE_VIBRA, EM_SETSEL, 0, -1);
            // No Delete is needed here: the first typed digit replaces the selected text.
            TypeText(L"011");
            // Unticking "Alert on" disables the rest; what they hold stays.
            ClickItem(hwnd, IDC_OE_ALERT_ON);
            // The state is read while the dialog still exists; its controls are gone once
            // RunEditor returns.
            soundEnabledAfterUntick = IsWindowEnabled(GetDlgItem(hwnd, IDC_OE_SOUND_ON)) != FALSE;
            vibraEnabledAfterUntick = IsWindowEnabled(GetDlgItem(hwnd, IDC_OE_VIBRA)) != FALSE;
            EXPECT_FALSE(Checked(hwnd, IDC_OE_ALERT_ON));
            EXPECT_TRUE(Checked(hwnd, IDC_OE_SOUND_ON));
            ClickDialogSoftKey(hwnd, c.softKey);
        });
        EXPECT_EQ(c.softKey == 0 ? IDOK : IDCANCEL, result);
        EXPECT_EQ(picked, shownFile);
        EXPECT_FALSE(soundEnabledAfterUntick);
        EXPECT_FALSE(vibraEnabledAfterUntick);
        EXPECT_EQ(c.on, record.m_nOn);
        EXPECT_EQ(c.soundOn, record.m_nSoundOn);
        EXPECT_EQ(c.file, std::wstring(record.m_strSoundFile.c_str()));
        EXPECT_EQ(c.code, record.m_nVibraCode);
    }
}

TEST(AlertSettings, OkWithoutEditsKeepsTheRecordAsStored)
{
    // Flags other than 1 come from an alert list stored by another version.
    struct TCase
    {
        unsigned int on, soundOn, code;
    };
    // A check box knows only ticked and unticked, so writing back 1 for a ticked box would turn 2,
    // 3, 7 or 255 into 1. An untouched box must leave the stored number alone. The code 0x80000001
    // also has to survive the way through the text field with its first and last bits set.
    const TCase cases[] = {{2, 3, 0xD}, {255, 0, 0}, {0, 7, 0x80000001u}};
    for (const TCase& c : cases)
    {
        CAlertRecord record(c.on, c.soundOn, CZavString(L"Z:\\kept.wav"), c.code);
        CAlertSettingsDlg dlg(&record);
        int result = RunEditor(dlg, [&](HWND hwnd) { ClickDialogSoftKey(hwnd, 0); });
        SCOPED_TRACE(testing::Message() << "on " << c.on << " sound on " << c.soundOn);
        EXPECT_EQ(IDOK, result);
        EXPECT_EQ(c.on, record.m_nOn);
        EXPECT_EQ(c.soundOn, record.m_nSoundOn);
        EXPECT_EQ(L"Z:\\kept.wav", std::wstring(record.m_strSoundFile.c_str()));
        EXPECT_EQ(c.code, record.m_nVibraCode);
    }
}

// ---- The alerts list ----

namespace
{
// Returns the recorded changes of LED 1 in the order they were recorded. The count is capped at
// the buffer's 256 entries, so the resize cannot add empty records.
std::vector<NLedStateChange> VibratorChanges()
{
    std::vector<NLedStateChange> changes(256);
    int n = NLedStandInGetRecord(changes.data(), 256);
    changes.resize(n < 256 ? n : 256);
    std::vector<NLedStateChange> vibrator;
    for (const NLedStateChange& c : changes)
        if (c.led == 1)
            vibrator.push_back(c);
    return vibrator;
}
} // namespace

TEST(AlertsDlg, PreviewPlaysOncePerRealChangeOfTheSelection)
{
    // Clears changes left by earlier tests; the check that opening plays nothing relies on an
    // empty record.
    NLedStandInReset();
    CAlerts alerts(nullptr);
    SetAlertsEditorPlayer(&alerts);
    // One vibration step per alert, so each preview is one switch on; sound off.
    CAlertList list;
    for (int i = 0; i < ZAV_ALERT_COUNT; ++i)
        list.Add(CAlertRecord(1, 0, CZavString(L""), 1));
    CAlertsDlg dlg(list);
    std::vector<int> selected;
    RunEditor(dlg, [&](HWND hwnd) {
        HWND view = GetDlgItem(hwnd, IDC_OE_LIST);
        auto selection = [&]() {
            // Starting from -1 makes the search include row 0. The result is -1 when no row is
            // selected.
            return static_cast<int>(SendMessageW(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        };
        // A preview wrongly started by opening the dialog gets time to reach the record before it
        // is checked.
        Sleep(300);
        EXPECT_TRUE(VibratorChanges().empty()) << "opening plays nothing";
        // Down, Down, Down at the end (no change), Up, Up, Up at the top (no change).
        const WORD keys[] = {VK_DOWN, VK_DOWN, VK_DOWN, VK_UP, VK_UP, VK_UP};
        // The selection is read after each key, which gives 1, 2, 2, 1, 0, 0 from a start at row
        // 0. The third and sixth keys meet the ends of the list.
        for (WORD key : keys)
        {
            Key(key);
            Sleep(80);
            selected.push_back(selection());
        }
        // A tap on the row already selected is no change either.
        RECT rc = {};
        // LVM_GETITEMRECT reads from rc.left which part of the row is wanted, then overwrites rc
        // with that rectangle. Row 0 is used because the keys above ended there.
        rc.left = LVIR_BOUNDS;
        SendMessageW(view, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rc));
        Click(ScreenPoint(view, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
        Sleep(100);
        ClickDialogSoftKey(hwnd, 0);
    });
    EXPECT_EQ((std::vector<int>{1, 2, 2, 1, 0, 0}), selected);
    // The last preview may still be running when the dialog closes. Waiting for the vibration
    // window to become idle puts its changes into the record before they are counted.
    EXPECT_TRUE(UiTest::PumpUntil([&]() { return alerts.GetVibrationWnd()->IsIdle(); }, 8000));
    int switchedOn = 0;
    for (const NLedStateChange& c : VibratorChanges())
        switchedOn += c.state == 1 ? 1 : 0;
    // Four of the seven inputs change the selection: 0 to 1, 1 to 2, 2 to 1 and 1 to 0. Each
    // alert's code has a single bit, so each of them adds one switch on.
    EXPECT_EQ(4, switchedOn);
    // The editor must let go of the player before alerts, a local object, is destroyed at the end
    // of the test.
    SetAlertsEditorPlayer(nullptr);
    NLedStandInReset();
}

TEST(AlertsDlg, ChangeEditsTheCopyAndDefaultLoadsTheStoredPack)
{
    CGlobalSettings* settings = GetGlobalSettings();
    ASSERT_NE(nullptr, settings);
    // The settings are shared by the whole program, so the pack is named here rather than taken
    // from whatever an earlier test left.
    settings->m_alerts.m_strPackName = CZavString(ZAV_DEFAULT_ALERT_PACK);
    CAlertList original;
    for (int i = 0; i < ZAV_ALERT_COUNT; ++i)
        original.Add(CAlertRecord(1, 0, CZavString(L""), 0));

    // Enter on the second row opens its settings; OK there changes that row of the copy.
    CAlertsDlg dlg(original);
    std::vector<std::wstring> rows;
    int result = RunEditor(dlg, [&](HWND hwnd) {
        HWND view = GetDlgItem(hwnd, IDC_OE_LIST);
        for (int i = 0; i < 3; ++i)
        {
            wchar_t text[64] = {};
            LVITEMW item = {};
            item.pszText = text;
            item.cchTextMax = 64;
            // The zeroed item asks for column 0. The message copies the text into the local
            // buffer, which is made afresh for each row.
            SendMessageW(view, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
            rows.push_back(text);
        }
        // Down moves from row 0 to row 1, and Enter then opens that row's settings. Its alert
        // starts switched on, so one click on the box switches it off.
        Key(VK_DOWN);
        Key(VK_RETURN);
        HWND settingsDlg = WaitForDialogOtherThan({hwnd});
        ASSERT_NE(nullptr, settingsDlg);
        ClickItem(settingsDlg, IDC_OE_ALERT_ON);
        ClickDialogSoftKey(settingsDlg, 0);
        ASSERT_EQ(hwnd, WaitForDialogOtherThan({settingsDlg}));
        ClickDialogSoftKey(hwnd, 0);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ((std::vector<std::wstring>{L"Incoming message", L"Message sent", L"Contact online"}), rows);
    // The count is asserted first because the lines below index the list.
    ASSERT_EQ(3, dlg.GetAlerts().GetCount());
    EXPECT_EQ(1u, dlg.GetAlerts()[0].m_nOn);
    EXPECT_EQ(0u, dlg.GetAlerts()[1].m_nOn);
    EXPECT_EQ(1u, original[1].m_nOn) << "the caller's list is not touched";

    // "Default" (the menu's second item) takes the stored pack's records.
    CAlertList pack;
    // The pack is loaded a second time here, outside the dialog, to have records to compare with
    // what the menu item puts into the dialog's copy.
    LoadAlertPack(settings->m_alerts.m_strPackName, pack);
    ASSERT_EQ(3, pack.GetCount());
    CAlertsDlg reset(original);
    RunEditor(reset, [&](HWND hwnd) {
        ChooseMenuItem(hwnd, 1);
        ClickDialogSoftKey(hwnd, 0);
    });
    ASSERT_EQ(3, reset.GetAlerts().GetCount());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Wide(pack[i].m_strSoundFile), Wide(reset.GetAlerts()[i].m_strSoundFile));
        EXPECT_EQ(pack[i].m_nVibraCode, reset.GetAlerts()[i].m_nVibraCode);
    }
}

// ---- Skin colours ----

namespace
{
std::string ReadAll(const std::wstring& path)
{
    std::vector<unsigned char> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The colours a scheme file's lines name, read here without the program's parser.
std::vector<COLORREF> SchemeLines(const std::string& text, std::vector<std::string>* lines)
{
    // Colours are collected in the order of their lines; the number before "=" is not looked at.
    // The header has no "=" and so adds no colour, but it does go into lines when the caller
    // passes a vector.
    std::vector<COLORREF> colours;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        // getline splits at the line feed only, so the carriage return of a Windows line end is
        // still there and would spoil the comparison of whole lines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (lines)
            lines->push_back(line);
        size_t eq = line.find('=');
        // The hexadecimal value is taken as a COLORREF, red in the lowest byte: "1=01FF00" is red
        // 0, green 255, blue 1.
        if (eq != std::string::npos)
            colours.push_back(static_cast<COLORREF>(std::stoul(line.substr(eq + 1), nullptr, 16)));
    }
    return colours;
}

// Saves through the menu and the file browser under that name in the folder.
void SaveAs(HWND hwnd, const wchar_t* name)
{
    // Item 3 saves. The name is typed without an extension, and the tests then read the file with
    // ".ini" added.
    ChooseMenuItem(hwnd, 3);
    HWND browser = WaitForDialogOtherThan({hwnd});
    ASSERT_NE(nullptr, browser);
    SendDlgItemMessageW(browser, 1056, EM_SETSEL, 0, -1); // the name field has the focus
    TypeText(name);
    ClickDialogSoftKey(browser, 0);
    ASSERT_EQ(hwnd, WaitForDialogOtherThan({browser}));
}
} // namespace

TEST(SkinColorsDlg, SavedThenLoadedByteForByte)
{
    ZavTest::CTempFolder folder(AppFolder() + L"optedit-colors");
    COLORREF first[ZAV_SKIN_COLOR_COUNT];
    // With 32 colours the largest values are 217, 255 and 94, so each fits a byte. The three
    // channels differ within each colour and from row to row, so swapped channels or shifted rows
    // would be noticed.
    for (int i = 0; i < ZAV_SKIN_COLOR_COUNT; ++i)
        first[i] = RGB(i * 7, 255 - i, i * 3 + 1);

    BrowseFrom(folder.Path());
    CSkinColorsDlg save(first);
    RunEditor(save, [&](HWND hwnd) {
        HWND view = GetDlgItem(hwnd, IDC_OE_LIST);
        EXPECT_EQ(ZAV_SKIN_COLOR_COUNT, SendMessageW(view, LVM_GETITEMCOUNT, 0, 0));
        SaveAs(hwnd, L"mine");
        // Item 4 closes the dialog as cancelled; the file was already written by the save before
        // it.
        ChooseMenuItem(hwnd, 4);
    });
    std::string written = ReadAll(folder / L"mine.ini");
    std::vector<std::string> lines;
    std::vector<COLORREF> colours = SchemeLines(written, &lines);
    // One header line and 32 colours. The assertion also keeps lines[i + 1] below within range.
    ASSERT_EQ(33u, lines.size());
    EXPECT_EQ("[ZavColors]", lines[0]);
    for (int i = 0; i < ZAV_SKIN_COLOR_COUNT; ++i)
    {
        char expected[16];
        // Keys count from 1 while the array counts from 0. The first colour, RGB(0, 255, 1), is
        // the COLORREF 0x01FF00 and so must read "1=01FF00".
        snprintf(expected, sizeof(expected), "%d=%06X", i + 1, static_cast<unsigned int>(first[i]));
        EXPECT_EQ(expected, lines[i + 1]);
    }

    // Loaded into other colours, then saved again: the same bytes.
    COLORREF zero[ZAV_SKIN_COLOR_COUNT] = {};
    CSkinColorsDlg load(zero);
    int result = RunEditor(load, [&](HWND hwnd) {
        // Item 2 loads. The browser opens where the last save was made, and its left key accepts
        // mine.ini without a further choice.
        ChooseMenuItem(hwnd, 2);
        HWND browser = WaitForDialogOtherThan({hwnd});
        ASSERT_NE(nullptr, browser);
        ClickDialogSoftKey(browser, 0);
        ASSERT_EQ(hwnd, WaitForDialogOtherThan({browser}));
        SaveAs(hwnd, L"again");
        ClickDialogSoftKey(hwnd, 0);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(0, memcmp(first, load.GetColors(), sizeof(first)));
    EXPECT_EQ(written, ReadAll(folder / L"again.ini"));
}

TEST(SkinColorsDlg, DefaultTakesTheStoredSkinsFileAndCancelChangesNothingOutside)
{
    CGlobalSettings* settings = GetGlobalSettings();
    ASSERT_NE(nullptr, settings);
    settings->m_interface.m_strSkinName = CZavString(ZAV_DEFAULT_SKIN);
    std::wstring file = AppFolder() + L"Skins\\" + ZAV_DEFAULT_SKIN + L"\\_colors.ini";
    std::vector<COLORREF> expected = SchemeLines(ReadAll(file), nullptr);
    // The assertion guards the indexing of expected below.
    ASSERT_EQ(32u, expected.size());

    COLORREF start[ZAV_SKIN_COLOR_COUNT] = {};
    // One colour that is not black lets the checks on start tell an untouched array from one the
    // dialog has overwritten.
    start[0] = RGB(1, 2, 3);
    CSkinColorsDlg dlg(start);
    int result = RunEditor(dlg, [&](HWND hwnd) {
        ChooseMenuItem(hwnd, 1);
        ClickDialogSoftKey(hwnd, 0);
    });
    EXPECT_EQ(IDOK, result);
    for (int i = 0; i < ZAV_SKIN_COLOR_COUNT; ++i)
        EXPECT_EQ(expected[i], dlg.GetColors()[i]) << "colour " << i;
    EXPECT_EQ(RGB(1, 2, 3), start[0]);

    // Cancel after a change through the colour picker: the caller's colours are as given.
    CSkinColorsDlg cancelled(start);
    COLORREF picked = 0;
    result = RunEditor(cancelled, [&](HWND hwnd) {
        Key(VK_RETURN);
        HWND picker = WaitForDialogOtherThan({hwnd});
        ASSERT_NE(nullptr, picker);
        ClickItem(picker, 1014); // red
        // The old number is selected so that the typed 200 replaces it rather than being added to
        // it.
        SendDlgItemMessageW(picker, 1014, EM_SETSEL, 0, -1);
        TypeText(L"200");
        Key(VK_RETURN); // takes the number, does not end the picker
        ClickDialogSoftKey(picker, 0);
        ASSERT_EQ(hwnd, WaitForDialogOtherThan({picker}));
        ChooseMenuItem(hwnd, 4);
    });
    // GetColors still returns the edited copy after Cancel, so a caller has to look at DoModal's
    // result before taking the colours.
    picked = cancelled.GetColors()[0];
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(200, GetRValue(picked)) << "the picker's colour reached the dialog's copy";
    EXPECT_EQ(RGB(1, 2, 3), start[0]);
}
