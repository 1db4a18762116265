// The program's and the Uvo plug-in's screens in Russian for screenshots: the main menu,
// a contact's menu with its group sub-menu open, the plug-in's status menu with its
// privacy sub-menu open, the paged options frame and the program's common dialogs.
// Argument: the folder for the handshake files. For each scene it creates "<scene>.ready"
// once the screen is painted and closes the screen when "<scene>.done" appears.
#include <windows.h>
#include <string>
#include "CommonDlgs.h"
#include "DlgTestRes.h"
#include "FileBrowserDlg.h"
#include "GlobalSettings.h"
#include "PopupMenu.h"
#include "ProgramTexts.h"
#include "SceneShot.h"
#include "SkinBackground.h"
#include "SkinIcons.h"
#include "TabbedDlg.h"
#include "UvoTexts.h"
#include "ZavFile.h"

namespace
{
// Points at the controller that lives on WinMain's stack. UvoText uses it without a null check, so
// it has to be set before a scene builds UvoStatusMenu.
MUI::CZavWMMUI_Controller* s_uvo = nullptr;

using SceneShot::Run;

// Opens the sub-menu that ends the menu.
void OpenLastSubMenu()
{
    // The menu is looked up by its window class, because nothing hands its handle to this
    // function.
    HWND menu = FindWindowW(L"ZAVMENUWNDCLASS", nullptr);
    // Up has to land on the last item, so ContactMenu and UvoStatusMenu both add their sub-menu
    // item last. Posted keys keep their order, so Return acts on the item that Up chose.
    PostMessageW(menu, WM_KEYDOWN, VK_UP, 0);
    PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
}

CZavString UvoText(int id)
{
    // Starts empty, and GetString leaves its argument alone for an id it doesn't know, so such an
    // id gives an empty text.
    CZavString text;
    s_uvo->GetString(id, text);
    return text;
}

struct Item
{
    int icon;
    // An id for the text function given to AddCommands. The same number names different texts in
    // the program and in the plug-in.
    int text;
};

// Each item's command id is its index in the array, while checked is compared with text ids. With
// checked = 2 the main menu marks {5, 2}, whose command id is 0. The default -1 matches none of
// the tables here. The count must not exceed the array's length.
void AddCommands(CPopupMenu& menu, const Item* items, int count, CZavString (*text)(int), int checked = -1)
{
    for (int i = 0; i < count; ++i)
        menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, items[i].icon, text(items[i].text), i, nullptr,
                                    nullptr, items[i].text == checked));
}

CZavString Program(int id)
{
    // Has the same signature as UvoText, so AddCommands can take either one as its source of
    // texts.
    return ProgramText(id);
}

// The main menu's items as the main window lists them, the global status first.
CPopupMenu MainMenu()
{
    CPopupMenu statuses;
    statuses.m_title = ProgramText(15);
    const Item statusItems[] = {{5, 2}, {8, 11}, {9, 12}, {10, 13}, {11, 14}, {7, 5}, {6, 3}, {13, 0}};
    AddCommands(statuses, statusItems, 8, Program, 2);
    CPopupMenu menu;
    menu.m_title = ProgramText(16);
    // Command 40 lies outside the 0 to 8 that AddCommands gives this menu's own commands.
    menu.AddItem(CPopupMenuItem(5, ProgramText(15), 40, statuses));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR));
    const Item items[] = {{-1, 17}, {-1, 18}, {-1, 19}, {-1, 22}, {-1, 29}, {-1, 30}, {-1, 23}, {-1, 24}, {-1, 25}};
    AddCommands(menu, items, 9, Program);
    return menu;
}

CPopupMenu ContactMenu()
{
    CPopupMenu groups;
    groups.m_title = ProgramText(44);
    const wchar_t* names[] = {L"Друзья", L"Семья", L"Работа", L"Футбольный клуб"};
    for (int i = 0; i < 4; ++i)
        groups.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, CZavString(names[i]), 300 + i, nullptr, nullptr, false));
    CPopupMenu menu;
    menu.m_title = CZavString(L"Uvo - Алиса");
    const Item items[] = {{23, 38}, {32, 39}, {33, 40}, {34, 41}, {28, 42}, {17, 43}};
    AddCommands(menu, items, 6, Program);
    // Must stay the last item: OpenLastSubMenu reaches it with a single Up.
    menu.AddItem(CPopupMenuItem(21, ProgramText(44), 50, groups));
    return menu;
}

// The Uvo account's status menu: its statuses, then the privacy status sub-menu.
CPopupMenu UvoStatusMenu()
{
    CPopupMenu privacy;
    privacy.m_title = UvoText(16);
    const Item privacyItems[] = {{-1, 17}, {-1, 18}, {-1, 19}, {-1, 20}, {-1, 21}};
    // Text id 19 is marked here, the third entry, with command id 2.
    AddCommands(privacy, privacyItems, 5, UvoText, 19);
    CPopupMenu menu;
    menu.m_title = CZavString(L"Uvo - 100001");
    const Item items[] = {{5, 15}, {7, 8},  {-1, 7}, {-1, 5}, {-1, 1}, {-1, 2}, {12, 11},
                          {8, 3},  {9, 12}, {10, 13}, {11, 6}, {6, 10}, {-1, 9}, {13, 14}};
    AddCommands(menu, items, 14, UvoText, 15);
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, -1, UvoText(0), 60, nullptr, nullptr, false));
    // Must stay behind all other items, as OpenLastSubMenu opens whatever ends the menu.
    menu.AddItem(CPopupMenuItem(-1, UvoText(16), 61, privacy));
    return menu;
}

// An options page: its title and one of its longer option texts.
class CPage : public UI::CZavWMUI_SettingsPan
{
public:
    // Keeps text ids, not texts. GetTitle and OnInitDialog look them up when called, so a page
    // shows the language in force at that moment.
    CPage(int title, int label, int icon) : m_title(title), m_label(label), m_icon(icon) {}
    CZavString GetTitle() override { return ProgramText(m_title); }
    CZavArray<int> GetIcons() override
    {
        CZavArray<int> icons;
        icons.Add(m_icon);
        return icons;
    }
    ZavTabDlg::TDialogInfo GetDialog() override
    {
        // The page template is a resource of this executable itself, which is what the null module
        // name selects.
        ZavTabDlg::TDialogInfo info = {GetModuleHandleW(nullptr), IDD_TEST_PAGE};
        return info;
    }
    void OnInitDialog() override
    {
        SetItemText(m_hWnd, IDC_TEST_LABEL, m_label);
        SetItemText(m_hWnd, IDC_TEST_EDIT, 116);
    }
    HBRUSH GetBkBrush() override { return GetDialogBkBrush(); }
    COLORREF GetTextColor() override { return GetDialogTextColor(); }

private:
    int m_title, m_label, m_icon;
};

class COptionsDlg : public CTabbedPagesDlg
{
public:
    COptionsDlg() : CTabbedPagesDlg(230, 229) {}
    void GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first) override
    {
        // The three arrays run in parallel and need ten entries each, as the loop's bound is
        // fixed. Index 0 makes a page with title 45, label 55 and icon 3.
        const int titles[] = {45, 46, 47, 48, 49, 50, 51, 52, 53, 54};
        const int labels[] = {55, 65, 69, 79, 83, 88, 101, 102, 111, 105};
        const int icons[] = {3, 48, 49, 33, 17, 51, 52, 55, 5, 55};
        for (int i = 0; i < 10; ++i)
            pages.Add(new CPage(titles[i], labels[i], icons[i]));
        first = 0;
    }
};
} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // The exit code tells the outcomes apart: 2 when the scenes can't start, 3 when a language
    // pack is not loaded, 0 after the last scene.
    if (!SceneShot::Start())
        return 2;
    CGlobalSettings settings;
    settings.m_bWideMenus = 1;
    settings.m_interface.m_strSkinName = CZavString(ZAV_DEFAULT_SKIN);
    settings.m_interface.m_strLanguage = CZavString(L"Russian");
    // Publishes the address of a local object, so settings must outlive its use in the scenes. It
    // is withdrawn before WinMain returns.
    SetGlobalSettings(&settings);
    CSkinIcons icons;
    CSkinBackground background(icons);
    InitProgramControls();
    GetProgramLang()->ChangeLang(CZavString(L"Russian"));
    MUI::CZavWMMUI_Controller uvo(GetAppDir(), CZavString(L"Uvo_"), CZavString(L"English"), GetBuiltInText);
    uvo.ChangeLang(CZavString(L"Russian"));
    s_uvo = &uvo;
    // A failed ChangeLang keeps the previous language without reporting it. Without this check the
    // scenes would be shown in English under their "ru-" names.
    if (!GetProgramLang()->IsPackLoaded() || !uvo.IsPackLoaded())
        return 3;

    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The lower left corner of the work area, shared by the three menu scenes.
    POINT anchor = {work.left, work.bottom};
    Run(L"ru-menu", [&]() { ShowPopupMenu(MainMenu(), work, anchor, 3, nullptr, false, false); },
        [] {
            HWND menu = FindWindowW(L"ZAVMENUWNDCLASS", nullptr);
            PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0); // the global status, on top
        });
    Run(L"ru-contact", [&]() { ShowPopupMenu(ContactMenu(), work, anchor, 3, nullptr, false, false); },
        OpenLastSubMenu);
    Run(L"ru-status", [&]() { ShowPopupMenu(UvoStatusMenu(), work, anchor, 3, nullptr, false, false); },
        OpenLastSubMenu);
    Run(L"ru-options", []() {
        COptionsDlg dlg;
        dlg.DoModal(nullptr);
    });
    Run(L"ru-about", []() { RunAboutDlg(nullptr); });
    Run(L"ru-color", []() {
        CColorDlg dlg(RGB(53, 126, 201));
        dlg.DoModal(nullptr);
    });
    Run(L"ru-font", []() {
        CFontDlg dlg(g_FontDlgFont);
        dlg.DoModal(nullptr);
    });
    Run(L"ru-files", []() {
        g_nFileBrowserViewMode = 1;
        CZavString app = GetAppDir();
        // The path is put in place before the dialog is constructed. lstrcpynW cuts a longer path
        // to ZAV_FB_PATH_CHARS, terminator included.
        lstrcpynW(g_szFileBrowserResult, (std::wstring(app.c_str()) + L"Skins\\Zav PDA skin\\x").c_str(),
                  ZAV_FB_PATH_CHARS);
        CFileBrowserDlg dlg(L"*.png;*.ini;*.*;", CFileBrowserDlg::EModeOpen);
        dlg.DoModal(nullptr);
    });
    // Both globals point at locals of this function and are cleared before those go out of scope.
    s_uvo = nullptr;
    SetGlobalSettings(nullptr);
    return 0;
}
