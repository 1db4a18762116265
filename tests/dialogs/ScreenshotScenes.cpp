// Shows each new screen in turn for a screenshot: a long menu with a sub-menu open, the tab
// frame with more tabs than fit, the About, colour, palette and font dialogs and the file
// browser. Argument: the folder for the handshake files. For each scene it creates
// "<scene>.ready" once the screen is painted and closes the screen when "<scene>.done" appears.
#include <windows.h>
#include <string>
#include "ProgramTexts.h"
#include "ZavFile.h"
#include "CommonDlgs.h"
#include "DlgTestRes.h"
#include "FileBrowserDlg.h"
#include "GlobalSettings.h"
#include "PopupMenu.h"
#include "SceneShot.h"
#include "SkinBackground.h"
#include "SkinIcons.h"
#include "TabbedDlg.h"

namespace
{
using SceneShot::Run;

// A settings page reduced to what a screenshot shows: a title, one icon, a label and an edit field
// with fixed text. It saves nothing.
class CPage : public UI::CZavWMUI_SettingsPan
{
public:
    CPage(const wchar_t* title, int icon) : m_title(title), m_icon(icon) {}
    CZavString GetTitle() override { return CZavString(m_title.c_str()); }
    CZavArray<int> GetIcons() override
    {
        CZavArray<int> icons;
        icons.Add(m_icon);
        return icons;
    }
    ZavTabDlg::TDialogInfo GetDialog() override
    {
        ZavTabDlg::TDialogInfo info = {GetModuleHandleW(nullptr), IDD_TEST_PAGE};
        return info;
    }
    void OnInitDialog() override
    {
        // Both calls look up controls through m_hWnd, so the page's window must exist before this
        // runs.
        SetDlgItemTextW(m_hWnd, IDC_TEST_LABEL, (m_title + L" settings").c_str());
        SetDlgItemTextW(m_hWnd, IDC_TEST_EDIT, L"Some value");
    }
    HBRUSH GetBkBrush() override { return GetDialogBkBrush(); }
    COLORREF GetTextColor() override { return GetDialogTextColor(); }

private:
    std::wstring m_title;
    int m_icon;
};

class CPagesDlg : public CTabbedPagesDlg
{
public:
    CPagesDlg() : CTabbedPagesDlg(230, 229) {}
    // The pages are made with new and no pointer to them is kept here, so from this call on they
    // are in the caller's hands.
    void GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first) override
    {
        const wchar_t* titles[] = {L"General", L"Contact list", L"Events", L"Alerts", L"Interface", L"History",
                                   L"Connection"};
        const int icons[] = {3, 48, 49, 51, 52, 33, 55};
        // Title and icon are paired by position, so both tables need seven entries; a new page
        // means extending both and this count.
        for (int i = 0; i < 7; ++i)
            pages.Add(new CPage(titles[i], icons[i]));
        // Index 1 is the "Contact list" page, so the first tab is not the selected one.
        first = 1;
    }
};

CPopupMenu LongMenu()
{
    CPopupMenu sub;
    sub.m_title = CZavString(L"Move to group");
    const wchar_t* groups[] = {L"Friends", L"Family", L"Work", L"Football club"};
    // The ids 300 to 303 stay clear of those in the outer menu, which uses 0 to 14, 50 and 99.
    for (int i = 0; i < 4; ++i)
        sub.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, CZavString(groups[i]), 300 + i, nullptr, nullptr, false));
    CPopupMenu menu;
    menu.m_title = CZavString(L"Uvo - Alice");
    const struct
    {
        int icon;
        const wchar_t* text;
    } items[] = {{23, L"Send message"}, {32, L"Contact details"}, {33, L"Message history"},
                 {34, L"Copy contact name"}, {28, L"Rename contact"}, {17, L"Delete contact"},
                 {13, L"Offline"},       {5, L"Online"},           {6, L"Invisible"},
                 {7, L"Free for Chat"},  {8, L"Away"},             {9, L"Not Available"},
                 {10, L"Occupied"},      {11, L"Do not Disturb"},  {12, L"Lunch"}};
    // The table position doubles as the command id, and 15 must match the table's length. Position
    // 7, "Online", gets the check mark.
    for (int i = 0; i < 15; ++i)
    {
        menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, items[i].icon, CZavString(items[i].text), i, nullptr,
                                    nullptr, i == 7));
        // A separator follows "Send message" and "Delete contact", which sets the message, contact
        // and status commands apart.
        if (i == 0 || i == 5)
            menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR));
    }
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_STATIC, -1, CZavString(L"Status: Online"), 99, nullptr, nullptr,
                                false));
    // This has to stay the last item: the menu scene opens it by pressing Up once from the first
    // cell.
    menu.AddItem(CPopupMenuItem(21, CZavString(L"Move to group"), 50, sub));
    return menu;
}
} // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/)
{
    if (!SceneShot::Start())
        return 2;
    CGlobalSettings settings;
    // The settings are filled in before they are published and before the skin objects are built
    // below.
    settings.m_bWideMenus = 1;
    settings.m_interface.m_strSkinName = CZavString(ZAV_DEFAULT_SKIN);
    SetGlobalSettings(&settings);
    CSkinIcons icons;
    CSkinBackground background(icons);
    InitProgramControls();

    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    Run(L"menu",
        [&]() {
            // Placement 3 puts the menu's bottom left corner at the anchor, so it grows upwards
            // from the lower left corner of the work area.
            POINT anchor = {work.left, work.bottom};
            ShowPopupMenu(LongMenu(), work, anchor, 3, nullptr, false, false);
        },
        []() {
            HWND menu = FindWindowW(L"ZAVMENUWNDCLASS", nullptr);
            // The two keys are posted in order: Up wraps from the first cell to "Move to group"
            // and Return opens it. Posting returns at once, so this function does not wait while
            // the sub-menu is open.
            PostMessageW(menu, WM_KEYDOWN, VK_UP, 0);
            PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
        });
    Run(L"tabs", []() {
        CPagesDlg dlg;
        dlg.DoModal(nullptr);
    });
    Run(L"about", []() { RunAboutDlg(nullptr); });
    Run(L"color", []() {
        CColorDlg dlg(RGB(53, 126, 201));
        dlg.DoModal(nullptr);
    });
    Run(L"palette", []() {
        // Set before the dialog is created, so that it opens with this entry.
        g_nPaletteIndex = 45;
        CPaletteDlg dlg;
        dlg.DoModal(nullptr);
    });
    Run(L"font", []() {
        // A copy of the current font with only the weight changed, so the global itself is left
        // alone.
        LOGFONTW font = g_FontDlgFont;
        font.lfWeight = FW_BOLD;
        CFontDlg dlg(font);
        dlg.DoModal(nullptr);
    });
    Run(L"files", []() {
        // The open scene uses view mode 1 and the save scene below mode 0, so the two screenshots
        // cover both values.
        g_nFileBrowserViewMode = 1;
        CZavString app = GetAppDir();
        // The shared path buffer is filled before the dialog is built. lstrcpynW cuts a path that
        // is too long and always ends it with a null within the given count.
        lstrcpynW(g_szFileBrowserResult, (std::wstring(app.c_str()) + L"Skins\\Zav PDA skin\\x").c_str(),
                  ZAV_FB_PATH_CHARS);
        CFileBrowserDlg dlg(L"*.png;*.ini;*.*;", CFileBrowserDlg::EModeOpen);
        dlg.DoModal(nullptr);
    });
    Run(L"save", []() {
        g_nFileBrowserViewMode = 0;
        CFileBrowserDlg dlg(L"*.txt;", CFileBrowserDlg::EModeSave);
        dlg.DoModal(nullptr);
    });
    // The global pointer refers to a local object, so it is cleared before that object goes out of
    // scope.
    SetGlobalSettings(nullptr);
    return 0;
}
