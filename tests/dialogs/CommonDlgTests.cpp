// The About box, the colour and palette dialogs, the font chooser and the image button.
#include <windows.h>
#include <gtest/gtest.h>
#include <commctrl.h>
#include <string>
#include "CommonDlgs.h"
#include "DlgTestUtil.h"
#include "ProgramTexts.h"
#include "ZavGuiRes.h"

using namespace DlgTest;

namespace
{
// Drives real dialogs and an image button with simulated taps and keys, then checks what they
// show, return and leave in their globals. In the dialog tests the first callback of RunWithScript
// sits in the modal loop while the second finds the window, copies control states into locals and
// ends the dialog with a soft key; the expectations come afterwards. Those locals start at values
// such as -1 or an empty string, so a script that finds no window ends in failed expectations. The
// button test has no modal loop and pumps messages itself.
std::wstring ItemText(HWND dialog, int id)
{
    // Zeroed, so a missing control reads as an empty string; text beyond 2047 characters is cut.
    wchar_t text[2048] = {};
    GetDlgItemTextW(dialog, id, text, 2048);
    return text;
}

// Gives the centre in screen coordinates, which is what Click takes. The control is looked up at
// the time of the call, so the dialog must already exist.
POINT ItemCentre(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    RECT rc;
    GetClientRect(item, &rc);
    return ScreenPoint(item, rc.right / 2, rc.bottom / 2);
}

// Polls every 10 ms and gives up after ms. The callers here ignore the result: on a timeout the
// script goes on, and the expectation on the value it then reads reports the failure.
bool WaitFor(const std::function<bool()>& condition, DWORD ms = 2000)
{
    DWORD start = GetTickCount();
    while (!condition())
    {
        // The unsigned difference stays right even when the tick counter wraps to zero during the
        // wait.
        if (GetTickCount() - start > ms)
            return false;
        Sleep(10);
    }
    return true;
}
} // namespace

TEST(ProgramTexts, EveryIdHasAnEnglishText)
{
    for (int id = 0; id < ZAV_TEXT_COUNT; ++id)
    {
        CZavString text;
        ASSERT_TRUE(ZavBuiltInText(id, text)) << id;
        EXPECT_GT(text.GetLength(), 0) << id;
    }
    // Valid ids run from 0 to ZAV_TEXT_COUNT - 1. The neighbours on both sides must be refused,
    // and a refused id must leave the caller's string as it was.
    CZavString untouched(L"x");
    EXPECT_FALSE(ZavBuiltInText(ZAV_TEXT_COUNT, untouched));
    EXPECT_FALSE(ZavBuiltInText(-1, untouched));
    EXPECT_EQ(CZavString(L"x"), untouched);
    struct TCase
    {
        int id;
        const wchar_t* text;
    };
    // Texts the dialogs of this library show, and a few from either end of the table.
    const TCase cases[] = {{0, L"Offline"},  {14, L"Do not Disturb"}, {16, L"Menu"},  {205, L"Total: "},
                           {228, L"OK"},      {229, L"Cancel"},         {230, L"Apply"}, {232, L"Update"},
                           {233, L"Close"},   {234, L"Open"},           {240, L"Save"},  {242, L"Font:"},
                           {248, L"AaBbCcDd"}, {249, L"Name"},          {253, L"Up One Level"},
                           {257, L"Details View"}, {258, L"R:"},        {261, L"Choose from palette..."},
                           {149, L"Show \"Send message\" button"},      {265, L"Vibra code:"},
                           {116, L" <empty>"}};
    for (const TCase& c : cases)
        EXPECT_EQ(CZavString(c.text), ProgramText(c.id)) << c.id;
}

TEST(AboutDlg, ShowsBuildAndTextsAndEndsWithOk)
{
    CAboutDlg dlg;
    std::wstring build, product, about, left;
    int result = 0;
    RunWithScript([&]() { result = dlg.DoModal(nullptr); },
                  [&]() {
                      HWND hwnd = WaitForWindow(MainThread(), kDialogClass);
                      if (!hwnd)
                          return;
                      build = ItemText(hwnd, IDC_ABOUT_BUILD);
                      product = ItemText(hwnd, IDC_ABOUT_PRODUCT);
                      about = ItemText(hwnd, IDC_ABOUT_TEXT);
                      ClickSoftKey(dlg.Menu(), 0);
                  });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(L"Build: 2120", build);
    EXPECT_EQ(L"Zav PDA", product);
    CZavString notice = ProgramText(214);
    size_t trademark = about.find(notice.c_str());
    ASSERT_NE(std::wstring::npos, trademark);
    EXPECT_LT(about.find(L"Copyright"), trademark);
    EXPECT_NE(std::wstring::npos, about.find(L"\r\n\r\n", trademark));
    // "Thanks to All!" has 14 characters, so finding it at size - 14 means nothing follows it.
    EXPECT_EQ(about.size() - 14, about.rfind(L"Thanks to All!"));
}

TEST(ColorDlg, EditAndTrackbarFollowEachOther)
{
    struct TCase
    {
        int edit, track;
        const wchar_t* typed;
        int value;
    };
    // Typed numbers are expected to keep only their low byte, not to stop at 255: 300 - 256 = 44,
    // and 999 - 3 * 256 = 231. 17 is in range and passes unchanged.
    const TCase cases[] = {{IDC_COLOR_RED_EDIT, IDC_COLOR_RED_TRACK, L"300", 44},
                           {IDC_COLOR_GREEN_EDIT, IDC_COLOR_GREEN_TRACK, L"17", 17},
                           {IDC_COLOR_BLUE_EDIT, IDC_COLOR_BLUE_TRACK, L"999", 999 & 0xFF}};
    for (const TCase& c : cases)
    {
        CColorDlg dlg(RGB(1, 2, 3));
        int trackAfterEnter = -1, open = 0, editAfterKey = -1, trackBefore = -1;
        int result = 0;
        RunWithScript([&]() { result = dlg.DoModal(nullptr); },
                      [&]() {
                          HWND hwnd = WaitForWindow(MainThread(), kDialogClass);
                          if (!hwnd)
                              return;
                          HWND edit = GetDlgItem(hwnd, c.edit), track = GetDlgItem(hwnd, c.track);
                          Click(ItemCentre(hwnd, c.edit));
                          Sleep(100);
                          // Selects the whole old number so that the typed one replaces it instead
                          // of being inserted into it.
                          SendMessageW(edit, EM_SETSEL, 0, -1);
                          TypeText(c.typed);
                          Key(VK_RETURN);
                          WaitFor([&]() { return SendMessageW(track, TBM_GETPOS, 0, 0) == c.value; });
                          trackAfterEnter = static_cast<int>(SendMessageW(track, TBM_GETPOS, 0, 0));
                          // Read after Enter has taken effect on the trackbar, so it tells whether
                          // the dialog outlived the key.
                          open = IsWindowVisible(hwnd);
                          // The trackbar's own key moves it, and the edit box follows.
                          trackBefore = trackAfterEnter;
                          // The click is there to give the trackbar the keyboard focus. It may
                          // also move the thumb, so the position is set afterwards.
                          Click(ItemCentre(hwnd, c.track));
                          Sleep(100);
                          // Setting the position by message does not notify the parent, so the
                          // edit box can only reach 101 through the key press: 100 plus one step
                          // to the right.
                          SendMessageW(track, TBM_SETPOS, TRUE, 100);
                          Key(VK_RIGHT);
                          WaitFor([&]() { return ItemText(hwnd, c.edit) == L"101"; });
                          editAfterKey = static_cast<int>(wcstol(ItemText(hwnd, c.edit).c_str(), nullptr, 10));
                          ClickSoftKey(dlg.Menu(), 0);
                      });
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(c.value, trackAfterEnter);
        EXPECT_TRUE(open) << "Enter in an edit box does not end the dialog";
        EXPECT_EQ(101, editAfterKey);
        EXPECT_EQ(IDOK, result);
        // Only the edited channel may change; the other two must keep their values from RGB(1, 2,
        // 3). For the green case that gives RGB(1, 101, 3).
        COLORREF expected = c.edit == IDC_COLOR_RED_EDIT     ? RGB(101, 2, 3)
                            : c.edit == IDC_COLOR_GREEN_EDIT ? RGB(1, 101, 3)
                                                             : RGB(1, 2, 101);
        EXPECT_EQ(expected, g_ColorDlgColor);
        (void)trackBefore;
    }
}

TEST(ColorDlg, PaletteChoiceSetsEveryControl)
{
    // The palette opens on the cell in this global, so it fixes where the Right key starts from,
    // whatever earlier tests left there.
    g_nPaletteIndex = 4;
    CColorDlg dlg(RGB(10, 20, 30));
    std::wstring red, green, blue;
    int redTrack = -1, dialogsWithPalette = 0;
    RunWithScript([&]() { dlg.DoModal(nullptr); },
                  [&]() {
                      HWND hwnd = WaitForWindow(MainThread(), kDialogClass);
                      if (!hwnd)
                          return;
                      // Under load the first click can come before the button takes input.
                      for (int attempt = 0; attempt < 3 && CountWindows(MainThread(), kDialogClass) < 2; ++attempt)
                      {
                          Click(ItemCentre(hwnd, IDC_COLOR_PALETTE));
                          WaitFor([&]() { return CountWindows(MainThread(), kDialogClass) == 2; });
                      }
                      dialogsWithPalette = CountWindows(MainThread(), kDialogClass);
                      Sleep(150);
                      // The grid has the focus: Right moves from cell 4 to cell 5, pure red.
                      Key(VK_RIGHT);
                      // The global follows the highlighted cell while the palette is still open,
                      // so it shows that the key has been handled before the soft key is tapped.
                      WaitFor([&]() { return g_nPaletteIndex == 5; });
                      // The palette's soft-key bar lies over the colour dialog's.
                      ClickSoftKey(dlg.Menu(), 0);
                      // The palette must be gone before the controls are read, and before the last
                      // tap: with the two bars in the same place, an early tap would land on the
                      // palette instead.
                      WaitFor([&]() { return CountWindows(MainThread(), kDialogClass) == 1; });
                      Sleep(100);
                      red = ItemText(hwnd, IDC_COLOR_RED_EDIT);
                      green = ItemText(hwnd, IDC_COLOR_GREEN_EDIT);
                      blue = ItemText(hwnd, IDC_COLOR_BLUE_EDIT);
                      redTrack = static_cast<int>(SendDlgItemMessageW(hwnd, IDC_COLOR_RED_TRACK, TBM_GETPOS, 0, 0));
                      // The second soft key ends the colour dialog. The values were read first
                      // because the controls vanish with it.
                      ClickSoftKey(dlg.Menu(), 1);
                  },
                  15000);
    EXPECT_EQ(2, dialogsWithPalette);
    EXPECT_EQ(5, g_nPaletteIndex);
    EXPECT_EQ(L"255", red);
    EXPECT_EQ(L"0", green);
    EXPECT_EQ(L"0", blue);
    EXPECT_EQ(255, redTrack);
}

TEST(PaletteDlg, CellsGiveTheirColoursInGridOrder)
{
    struct TCase
    {
        int index;
        COLORREF colour;
    };
    // Channels go up in steps of 51. The cases sit on both sides of the full-strength cells, 4 and
    // 6 around red at 5, 25 and 27 around green at 26, and 126 just before blue at 127, so a table
    // shifted by one cell fails.
    const TCase cases[] = {{0, RGB(0, 0, 0)},       {1, RGB(51, 0, 0)},     {4, RGB(204, 0, 0)},
                           {5, RGB(255, 0, 0)},     {6, RGB(0, 51, 0)},     {25, RGB(204, 204, 0)},
                           {26, RGB(0, 255, 0)},    {27, RGB(0, 0, 51)},    {126, RGB(204, 204, 204)},
                           {127, RGB(0, 0, 255)}};
    for (const TCase& c : cases)
        EXPECT_EQ(c.colour, CPaletteDlg::GetPaletteColor(c.index)) << c.index;
}

TEST(PaletteDlg, ReopeningHighlightsTheCellChosenLast)
{
    // The index is a global that outlives the dialogs. Starting from 0 makes the later 5 a result
    // of the tap and not a leftover of another test.
    g_nPaletteIndex = 0;
    int firstShown = -1, chosenCell = -1;
    std::wstring red;
    {
        CPaletteDlg dlg;
        int result = 0;
        RunWithScript([&]() { result = dlg.DoModal(nullptr); },
                      [&]() {
                          HWND hwnd = WaitForWindow(MainThread(), kDialogClass);
                          if (!hwnd || !dlg.GetGrid())
                              return;
                          HWND grid = *dlg.GetGrid();
                          firstShown = dlg.GetGrid()->GetSelectImage();
                          // A real tap on the cell of column 5, row 0 (index 5: pure red).
                          RECT rc;
                          GetClientRect(grid, &rc);
                          // The grid is 8 columns by 16 rows with one-pixel lines around the
                          // cells, so 9 and 17 pixels go to lines. With a client width of 169, a
                          // cell is (169 - 9) / 8 = 20 wide and the tap lands at x = 1 + 5 * 21 +
                          // 10 = 116, the middle of column 5.
                          int cellW = (rc.right - 9) / 8, cellH = (rc.bottom - 17) / 16;
                          Click(ScreenPoint(grid, 1 + 5 * (cellW + 1) + cellW / 2, 1 + cellH / 2));
                          WaitFor([&]() { return g_nPaletteIndex == 5; });
                          chosenCell = g_nPaletteIndex;
                          red = ItemText(hwnd, IDC_PALETTE_RED);
                          ClickSoftKey(dlg.Menu(), 0);
                      });
        EXPECT_EQ(IDOK, result);
    }
    EXPECT_EQ(0, firstShown);
    EXPECT_EQ(5, chosenCell);
    EXPECT_EQ(L"255", red);
    COLORREF chosen = 0;
    // Asked after the first dialog object is destroyed, so the chosen colour must not depend on a
    // living dialog.
    ASSERT_TRUE(CPaletteDlg::GetChosenColor(chosen));
    EXPECT_EQ(RGB(255, 0, 0), chosen);

    // A new object, so the highlighted cell can only come from the shared index.
    CPaletteDlg again;
    int shownAgain = -1;
    RunWithScript([&]() { again.DoModal(nullptr); },
                  [&]() {
                      if (!WaitForWindow(MainThread(), kDialogClass) || !again.GetGrid())
                          return;
                      shownAgain = again.GetGrid()->GetSelectImage();
                      ClickSoftKey(again.Menu(), 1);
                  });
    EXPECT_EQ(5, shownAgain);
}

namespace
{
// Families arrive in no promised order, so this keeps the greatest name seen so far, ignoring
// case. Names starting with @ are the vertical variants of fonts and are skipped. Returning 1
// keeps the enumeration going.
int CALLBACK KeepLast(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param)
{
    std::wstring* last = reinterpret_cast<std::wstring*>(param);
    if (font->lfFaceName[0] != L'@' && lstrcmpiW(font->lfFaceName, last->c_str()) > 0)
        *last = font->lfFaceName;
    return 1;
}

// An installed family that a sorted list shows last (so it is never the first by chance).
std::wstring LastFamily()
{
    // Any name compares greater than the empty start value. It stays empty only if no family
    // qualifies, which the callers assert against.
    std::wstring last;
    HDC dc = GetDC(nullptr);
    LOGFONTW all = {};
    // With this character set and an empty face name, the enumeration covers all families.
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &all, KeepLast, reinterpret_cast<LPARAM>(&last), 0);
    ReleaseDC(nullptr, dc);
    return last;
}
} // namespace

TEST(FontDlg, PicksTheNearestListedSizeAndTheFirstFamilyForAMissingFace)
{
    const std::wstring installed = LastFamily();
    ASSERT_FALSE(installed.empty());
    struct TCase
    {
        const wchar_t* face;
        int height;
        int sizeIndex;
        bool faceFound;
    };
    // Heights 15 and 20 must select entries 5 and 7 of the size list, and 8 the first entry. The
    // face pointers refer to installed, which therefore has to outlive the table.
    const TCase cases[] = {{installed.c_str(), 15, 5, true}, {installed.c_str(), 20, 7, true},
                           {L"No Such Face", 8, 0, false}};
    for (const TCase& c : cases)
    {
        LOGFONTW font = {};
        font.lfHeight = c.height;
        font.lfWeight = FW_BOLD;
        lstrcpynW(font.lfFaceName, c.face, LF_FACESIZE);
        CFontDlg dlg(font);
        int size = -1, faceIndex = -1, bold = -1;
        std::wstring face;
        RunWithScript([&]() { dlg.DoModal(nullptr); },
                      [&]() {
                          HWND hwnd = WaitForWindow(MainThread(), kDialogClass);
                          if (!hwnd)
                              return;
                          size = static_cast<int>(SendDlgItemMessageW(hwnd, IDC_FONT_SIZE, CB_GETCURSEL, 0, 0));
                          faceIndex = static_cast<int>(SendDlgItemMessageW(hwnd, IDC_FONT_FACE, CB_GETCURSEL, 0, 0));
                          face = ItemText(hwnd, IDC_FONT_FACE);
                          bold = IsDlgButtonChecked(hwnd, IDC_FONT_BOLD);
                          ClickSoftKey(dlg.Menu(), 1);
                      });
        SCOPED_TRACE(c.face);
        EXPECT_EQ(c.sizeIndex, size);
        EXPECT_EQ(BST_CHECKED, bold);
        // An installed face must be shown by name. A missing one must fall back to entry 0, which
        // is a telling result because the installed face comes from the end of the sort order.
        if (c.faceFound)
            EXPECT_EQ(std::wstring(c.face), face);
        else
            EXPECT_EQ(0, faceIndex);
    }
}

TEST(FontDlg, OkStoresTheChoicesAndCancelKeepsTheRecord)
{
    const std::wstring installed = LastFamily();
    LOGFONTW font = {};
    font.lfHeight = 14;
    font.lfWeight = FW_NORMAL;
    lstrcpynW(font.lfFaceName, installed.c_str(), LF_FACESIZE);
    // The order matters: the OK run leaves a bold italic record in g_FontDlgFont, so the Cancel
    // run passes only if opening a dialog with font loads the plain record again.
    const bool okays[] = {true, false};
    for (bool ok : okays)
    {
        CFontDlg dlg(font);
        HFONT sampleBefore = nullptr, sampleAfter = nullptr;
        RunWithScript([&]() { dlg.DoModal(nullptr); },
                      [&]() {
                          HWND hwnd = WaitForWindow(MainThread(), kDialogClass);
                          if (!hwnd)
                              return;
                          // The font handle stands for the sample's look: ticking the boxes must
                          // give the control a different font, even in the run that is cancelled
                          // later.
                          sampleBefore = reinterpret_cast<HFONT>(SendDlgItemMessageW(hwnd, IDC_FONT_SAMPLE, WM_GETFONT, 0, 0));
                          // A tap on the label ticks the small box beside it.
                          Click(ItemCentre(hwnd, IDC_FONT_ITALIC_LABEL));
                          Click(ItemCentre(hwnd, IDC_FONT_BOLD));
                          WaitFor([&]() { return IsDlgButtonChecked(hwnd, IDC_FONT_BOLD) == BST_CHECKED; });
                          // The tick on the box can be visible before the sample has its new font,
                          // so this leaves time for it.
                          Sleep(100);
                          sampleAfter = reinterpret_cast<HFONT>(SendDlgItemMessageW(hwnd, IDC_FONT_SAMPLE, WM_GETFONT, 0, 0));
                          ClickSoftKey(dlg.Menu(), ok ? 0 : 1);
                      });
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        EXPECT_NE(sampleBefore, sampleAfter) << "the sample is rebuilt";
        EXPECT_EQ(ok ? FW_BOLD : FW_NORMAL, g_FontDlgFont.lfWeight);
        EXPECT_EQ(ok ? 1 : 0, g_FontDlgFont.lfItalic);
        EXPECT_EQ(14, g_FontDlgFont.lfHeight);
        EXPECT_STREQ(installed.c_str(), g_FontDlgFont.lfFaceName);
    }
}

namespace
{
// Stands in for the button's owner and notes the wParam of every command in the vector whose
// address is in the window's user data. Until that address is set, commands are swallowed without
// a record.
LRESULT CALLBACK CommandRecorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
    {
        auto* log = reinterpret_cast<std::vector<WPARAM>*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (log)
            log->push_back(wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
} // namespace

TEST(ImageButton, TapSpaceAndEnterReportThePress)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = CommandRecorder;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZavButtonParent";
    RegisterClassW(&wc);
    HWND parent = CreateWindowExW(0, L"ZavButtonParent", L"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 100, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    std::vector<WPARAM> log;
    // The window keeps a bare pointer to log, so the vector must live until the parent is
    // destroyed.
    SetWindowLongPtrW(parent, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&log));
    RECT rc = {10, 10, 40, 40};
    CImageButton* button = CreateImageButton(parent, rc, 23);
    ASSERT_NE(nullptr, button);
    SetForegroundWindow(parent);
    UiTest::Pump();

    // (15, 15) is the middle of the 30 by 30 button. The tap must also give it the focus, or the
    // keys below would not reach it.
    UiTest::ClickScreen(ScreenPoint(*button, 15, 15));
    UiTest::PumpUntil([&]() { return log.size() == 1; });
    EXPECT_EQ(*button, GetFocus());
    const WORD keys[] = {VK_SPACE, VK_RETURN};
    for (WORD key : keys)
    {
        size_t before = log.size();
        KeyDown(key);
        // Waits for the pressed state first, so the unchanged count that follows is checked during
        // the press and not before the key has arrived.
        UiTest::PumpUntil([&]() { return button->m_bPressed; }, 500);
        EXPECT_EQ(before, log.size()) << "the press counts on key up";
        KeyUp(key);
        UiTest::PumpUntil([&]() { return log.size() == before + 1; });
    }
    // One tap, one Space and one Enter make three commands, with no extra one from key down.
    ASSERT_EQ(3u, log.size());
    for (WPARAM w : log)
    {
        // The low word is 0xFFFF, not the 23 passed at creation, so an owner cannot tell buttons
        // apart by it.
        EXPECT_EQ(0xFFFF, LOWORD(w));
        EXPECT_EQ(0, HIWORD(w));
    }
    // The button object is deleted by this test, while its parent window still exists.
    delete button;
    DestroyWindow(parent);
}
