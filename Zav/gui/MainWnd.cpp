// The main window: start-up, soft keys, menus, layout and shut-down.
#include "MainWnd.h"
#include "HIDPI.h"
#include "Shell.h"
#include "CoreServices.h"
#include "ProtocolsManager.h"
#include "ContactListData.h"
#include "ContactListCtrl.h"
#include "UIResources.h"
#include "Notifications.h"
#include "Alerts.h"
#include "PopupMenu.h"
#include "ProgramTexts.h"
#include "CommonDlgs.h"
#include "TabbedDlg.h"
#include "OptionsDlg.h"
#include "TrayIcon.h"
#include "UpdateCheck.h"
#include "History.h"
#include "SearchDlg.h"

CMainWnd* g_pMainWnd = nullptr;

namespace
{
// The contact list's notices: the bubbles and the alert live in the UI resources.
void NoticeSignOff(unsigned int contact)
{
    if (g_pMainWnd && g_pMainWnd->UI())
        g_pMainWnd->UI()->Notifications()->ShowContactOffline(contact);
}

void NoticeSignOn(unsigned int contact)
{
    if (g_pMainWnd && g_pMainWnd->UI())
        g_pMainWnd->UI()->Notifications()->ShowContactOnline(contact);
}

void NoticeOnlineAlert(unsigned int /*contact*/)
{
    if (g_pMainWnd && g_pMainWnd->UI())
        g_pMainWnd->UI()->Alerts()->PlayAlert(2);
}

void ShowContactHistory(unsigned int contact)
{
    if (g_pMainWnd && g_pMainWnd->MessageWindow())
        g_pMainWnd->MessageWindow()->ShowHistory(g_pMainWnd->GetHwnd(), contact);
}

// Main menu commands.
enum
{
    CMD_QUIT = 5000,
    CMD_ABOUT = 5002,
    CMD_OPTIONS = 5003,
    CMD_ONLY_ONLINE = 5004,
    CMD_MODE = 5005,
    CMD_DETAILS_MENU = 5006,
    CMD_FIND_MENU = 5007,
    CMD_ACCOUNT_FIRST = 5008
};
} // namespace

CMainWnd::CMainWnd(const CApplicationDescription* description)
    : CApplicationWnd(description), m_pUI(nullptr), m_nGuiListener(0), m_nLanChangedEvent(0),
      m_pContactList(nullptr), m_pStatusBar(nullptr), m_pMessageWindow(nullptr), m_pending(10)
{
}

CMainWnd::~CMainWnd()
{
    // No bus event may reach the handlers while the parts go.
    if (m_nGuiListener)
        g_ServicesManager.DestroyListener(m_nGuiListener);
    m_nGuiListener = 0;
    DropDeferred();
    // The check uses the settings store and the bubbles' queue: it ends before either goes.
    StopUpdateCheck();
    if (m_settings.m_bAutoConnect)
        SaveStatuses();
    m_settings.Save();
    if (m_pUI)
        m_pUI->SetMessageWindow(nullptr);
    COptionsDlg::SetMessageWindowSettings(nullptr, nullptr);
    SetSearchDialogHost(nullptr, nullptr);
    delete m_pMessageWindow;
    m_pMessageWindow = nullptr;
    if (m_pContactList)
    {
        m_pContactList->SetNoticeHandlers(nullptr, nullptr, nullptr);
        m_pContactList->SetHistoryHandler(nullptr);
    }
    DestroyCoreServices();
    // The control and the bar are children of the window that is gone; their objects go
    // once nothing on the bus can reach them.
    delete m_pContactList;
    m_pContactList = nullptr;
    delete m_pStatusBar;
    m_pStatusBar = nullptr;
    SetTrayIconWindow(nullptr);
    delete m_pUI;
    m_pUI = nullptr;
    SetGlobalSettings(nullptr);
}

void CMainWnd::SaveStatuses()
{
    if (!g_pProtocolsManager)
        return;
    unsigned int count = g_pProtocolsManager->GetAccountCount();
    for (unsigned int i = 0; i < count; ++i)
    {
        unsigned int account = g_pProtocolsManager->GetAccountId(i);
        unsigned int status = 0;
        if (!account || g_pProtocolsManager->GetStatus(account, &status) != 0)
            continue;
        unsigned char stored = static_cast<unsigned char>(status);
        g_pProtocolsManager->SetAccountByte(account, CZavString(L"Status"), &stored);
    }
}

void CMainWnd::OnCreate(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    CreateCoreServices();
    m_settings.Load();
    SetGlobalSettings(&m_settings);
}

int CMainWnd::GetBarHeight() const
{
    int dpi = g_HIDPI_LogPixelsY ? g_HIDPI_LogPixelsY : 96;
    return (28 * dpi + 48) / 96;
}

void CMainWnd::OnInit()
{
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    SetTrayIconWindow(m_hWnd);

    m_pUI = new CUIResources(m_hWnd);
    m_pUI->Notifications()->SetTapCallback(BubbleTapThunk);
    SetSearchDialogHost(this, m_pUI->Notifications());

    m_nGuiListener = g_ServicesManager.CreateListener(this, CZavString(L"GUI"));
    g_ServicesManager.Subscribe(GUID_ServicesManager, CZavString(BusName::Loaded), m_nGuiListener);
    m_nLanChangedEvent = g_ServicesManager.RegisterEvent(GUID_Gui, CZavString(BusName::LanChanged));
    const wchar_t* const managerEvents[] = {BusName::InitStatusInfo, BusName::Added, BusName::Deleted,
                                            BusName::Moved, BusName::StatusChanged, BusName::MessageSent,
                                            BusName::DetailsReceived, BusName::ContactDetailsReceived,
                                            BusName::SearchResult, BusName::AddStatusButton,
                                            BusName::StatusButtonChanged, BusName::RemoveStatusButton,
                                            BusName::Warning};
    for (const wchar_t* name : managerEvents)
        g_ServicesManager.Subscribe(GUID_ProtocolsManager, CZavString(name), m_nGuiListener);
    const wchar_t* const listEvents[] = {BusName::ContactDelete,   BusName::ContactStatusChanged,
                                         BusName::ContactChanged,  BusName::MessageReceived,
                                         BusName::MessageAckReceived, BusName::TypingNotification,
                                         BusName::MessageFromNILReceived};
    for (const wchar_t* name : listEvents)
        g_ServicesManager.Subscribe(GUID_ContactList, CZavString(name), m_nGuiListener);

    RECT client;
    GetClientRect(m_hWnd, &client);
    int bar = GetBarHeight();
    RECT listRect = {client.left, client.top, client.right, client.bottom - bar};
    m_pContactList = new CContactListCtrl(this);
    m_pContactList->Create(WS_VISIBLE | WS_TABSTOP, listRect, m_hWnd);
    m_pContactList->SetNoticeHandlers(NoticeSignOff, NoticeSignOn, NoticeOnlineAlert);
    m_pContactList->SetHistoryHandler(ShowContactHistory);
    SetFocus(m_pContactList->GetHwnd());

    RECT barRect = {client.left, client.bottom - bar, client.right, client.bottom};
    m_pStatusBar = new CStatusBar(this);
    m_pStatusBar->Create(m_hWnd, barRect);
    CStatusImageStack offline;
    offline.Add(13);
    m_pStatusBar->AddGlobalButton(offline);

    m_pMessageWindow = CreateMessageWindow(this, m_hWnd);
    if (m_pMessageWindow)
    {
        m_pUI->SetMessageWindow(m_pMessageWindow);
        SetHistoryOwnName(m_pMessageWindow->GetYourName());
        COptionsDlg::SetMessageWindowSettings(&m_pMessageWindow->GetSettings(), m_pMessageWindow);
    }

    BroadcastLoaded();
    UpdateSoftKeys(true);
    OnSettingChange(0, 0);
    SetCursor(previous);

    if (g_pProtocolsManager && g_pProtocolsManager->GetAccountCount() == 0)
        OpenOptions(true);
    else if (m_settings.m_bAutoConnect)
        AutoConnect();
    UpdateTrayIcon();
}

void CMainWnd::AutoConnect()
{
    if (!g_pProtocolsManager)
        return;
    unsigned int count = g_pProtocolsManager->GetAccountCount();
    for (unsigned int i = 0; i < count; ++i)
    {
        unsigned int account = g_pProtocolsManager->GetAccountId(i);
        unsigned char status = 0;
        if (account && g_pProtocolsManager->GetAccountByte(account, CZavString(L"Status"), &status) && status > 1)
            g_pProtocolsManager->SetStatus(account, status);
    }
}

void CMainWnd::UpdateSoftKeys(bool both)
{
    if (!m_hMenuBar)
        return;
    TBBUTTONINFOW button = {};
    button.cbSize = sizeof(button);
    button.dwMask = TBIF_TEXT;
    if (both)
    {
        SHEnableSoftkey(m_hMenuBar, 0, TRUE, TRUE);
        CZavString menu = ProgramText(16);
        button.pszText = const_cast<wchar_t*>(menu.c_str());
        SendMessageW(m_hMenuBar, TB_SETBUTTONINFOW, ZAV_CMD_LEFT_SOFTKEY, reinterpret_cast<LPARAM>(&button));
    }
    CZavString caption;
    if (m_pContactList)
        caption = m_pContactList->GetSelectedMenuCaption();
    SHEnableSoftkey(m_hMenuBar, 1, TRUE, caption.GetLength() ? TRUE : FALSE);
    button.pszText = const_cast<wchar_t*>(caption.c_str());
    SendMessageW(m_hMenuBar, TB_SETBUTTONINFOW, ZAV_CMD_RIGHT_SOFTKEY, reinterpret_cast<LPARAM>(&button));
}

void CMainWnd::OnCommand(UINT id, UINT /*code*/, HWND /*control*/)
{
    if (id == ZAV_CMD_LEFT_SOFTKEY)
        ShowMainMenu();
    else if (id == ZAV_CMD_RIGHT_SOFTKEY && m_pContactList && m_pContactList->GetSelection())
    {
        RECT bounds;
        GetWindowRect(m_hWnd, &bounds);
        POINT anchor = {bounds.right, bounds.bottom};
        m_pContactList->ShowItemMenu(m_pContactList->GetSelection(), m_hWnd, bounds, anchor, 5);
    }
}

void CMainWnd::BuildMainMenu(CPopupMenu& menu)
{
    unsigned int count = g_pProtocolsManager ? g_pProtocolsManager->GetAccountCount() : 0;
    CPopupMenu find, details;
    for (unsigned int i = 0; i < count; ++i)
    {
        unsigned int account = g_pProtocolsManager->GetAccountId(i);
        CZavString name = g_pProtocolsManager->GetAccountName(account, false);
        if (!name.GetLength())
            continue;
        unsigned int image = g_pProtocolsManager->GetAccountProtocol(account).m_nIconImage;
        int icon = image == Protocols::ProtocolEntry::NO_IMAGE ? -1 : static_cast<int>(image);
        find.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, icon, name, CMD_ACCOUNT_FIRST + i, nullptr,
                                    nullptr, false));
        details.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, icon, name, CMD_ACCOUNT_FIRST + count + i,
                                       nullptr, nullptr, false));
    }
    if (count && find.m_items.GetCount())
    {
        menu.AddItem(CPopupMenuItem(72, ProgramText(17), CMD_FIND_MENU, find));
        menu.AddItem(CPopupMenuItem(71, ProgramText(18), CMD_DETAILS_MENU, details));
        menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR));
    }
    bool onlyOnline = m_settings.m_bOnlyOnline != 0;
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, onlyOnline ? 69 : 70, ProgramText(onlyOnline ? 19 : 20),
                                CMD_ONLY_ONLINE, nullptr, nullptr, false));
    bool groups = m_settings.m_nCLMode != 0;
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, groups ? 67 : 68, ProgramText(groups ? 21 : 22), CMD_MODE,
                                nullptr, nullptr, false));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, 66, ProgramText(23), CMD_OPTIONS, nullptr, nullptr, false));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, 65, ProgramText(24), CMD_ABOUT, nullptr, nullptr, false));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, 64, ProgramText(25), CMD_QUIT, nullptr, nullptr, false));
}

void CMainWnd::ShowMainMenu()
{
    CPopupMenu menu;
    BuildMainMenu(menu);
    PopupMenuChoice choice = ShowPopupMenuAtBottomLeft(menu, m_hWnd, m_settings.m_bFullScreen != 0);
    RunMainMenuCommand(choice.commandId);
}

void CMainWnd::RunMainMenuCommand(int command)
{
    int count = g_pProtocolsManager ? static_cast<int>(g_pProtocolsManager->GetAccountCount()) : 0;
    switch (command)
    {
    case CMD_QUIT:
        PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        return;
    case CMD_ABOUT:
        RunAboutDlg(m_hWnd);
        return;
    case CMD_OPTIONS:
        OpenOptions(false);
        return;
    case CMD_ONLY_ONLINE:
        m_settings.m_bOnlyOnline = !m_settings.m_bOnlyOnline;
        if (m_pContactList)
            m_pContactList->OnSettingChanged(ESettingCLOnlyOnline);
        return;
    case CMD_MODE:
        m_settings.m_nCLMode = m_settings.m_nCLMode ? 0 : 1;
        if (m_pContactList)
            m_pContactList->OnSettingChanged(ESettingCLMode);
        return;
    default:
        break;
    }
    if (command >= CMD_ACCOUNT_FIRST && command < CMD_ACCOUNT_FIRST + count)
    {
        unsigned int account = g_pProtocolsManager->GetAccountId(static_cast<unsigned int>(command - CMD_ACCOUNT_FIRST));
        if (account)
            OpenSearchDialog(m_hWnd, account);
    }
    else if (command >= CMD_ACCOUNT_FIRST + count && command < CMD_ACCOUNT_FIRST + 2 * count)
    {
        unsigned int account =
            g_pProtocolsManager->GetAccountId(static_cast<unsigned int>(command - CMD_ACCOUNT_FIRST - count));
        if (account)
            RunAccountDetailsDlg(m_hWnd, account);
    }
}

void CMainWnd::OpenOptions(bool atAccounts)
{
    // The contact-list control takes setting codes through its own operation.
    class CListObserver : public MSettingObserver
    {
    public:
        explicit CListObserver(CContactListCtrl* ctrl) : m_pCtrl(ctrl) {}
        void OnSettingChanged(int code) override { m_pCtrl->OnSettingChanged(code); }
        CContactListCtrl* m_pCtrl;
    };
    CListObserver list(m_pContactList);
    CZavArray<MSettingObserver*> observers(4);
    observers.Add(m_pUI);
    observers.Add(m_pContactList ? &list : nullptr);
    observers.Add(m_pMessageWindow);
    observers.Add(this);
    COptionsDlg::Run(m_hWnd, &m_settings, observers, atAccounts);
}

void CMainWnd::ShowStatusMenu(unsigned int accountId, int buttonIndex)
{
    if (!g_pProtocolsManager || !m_pStatusBar)
        return;
    CPopupMenu menu;
    g_pProtocolsManager->GetStatusMenuInfo(accountId, static_cast<unsigned int>(buttonIndex), &menu);
    if (!menu.m_items.GetCount())
        return;
    RECT bounds;
    GetWindowRect(m_hWnd, &bounds);
    POINT anchor = {bounds.left, bounds.bottom};
    m_pStatusBar->GetButtonAnchor(accountId, buttonIndex, anchor);
    PopupMenuChoice choice = ShowPopupMenu(menu, bounds, anchor, 3, m_hWnd, m_settings.m_bFullScreen != 0, false);
    if (choice.callback)
        choice.callback(accountId, choice.context);
}

void CMainWnd::ShowAccountStatusMenu(int digit)
{
    unsigned int account = 0;
    int index = -1;
    if (m_pStatusBar && !m_pStatusBar->FindButton(digit, account, index))
    {
        account = 0;
        index = -1;
    }
    ShowStatusMenu(account, index);
}

void CMainWnd::OnSelectionChanged(CCLItem* /*item*/)
{
    PostMessageW(m_hWnd, WM_ZAV_SELECTION_CHANGED, 0, 0);
}

void CMainWnd::ShowMessageWindow()
{
    if (m_pMessageWindow)
        m_pMessageWindow->SetVisible(true);
}

void CMainWnd::OnSettingChanged(int code)
{
    if (code == ESettingTrayIcon)
        ShowTrayIcon(m_settings.m_bTrayIcon != 0);
    else if (code == ESettingLanguage)
    {
        g_ServicesManager.FireEvent(m_nLanChangedEvent, NewEventArgString(m_settings.m_interface.m_strLanguage),
                                    nullptr, false);
        UpdateSoftKeys(false);
        UpdateSoftKeys(true);
    }
}

void CMainWnd::OnSize(UINT /*type*/, int /*width*/, int /*height*/)
{
    if (!m_pContactList || !m_pStatusBar)
        return;
    RECT client;
    GetClientRect(m_hWnd, &client);
    int bar = GetBarHeight();
    MoveWindow(m_pContactList->GetHwnd(), 0, 0, client.right, client.bottom - bar, TRUE);
    MoveWindow(static_cast<HWND>(*m_pStatusBar), 0, client.bottom - bar, client.right, bar, TRUE);
}

void CMainWnd::OnSettingChange(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (m_settings.m_bFullScreen)
    {
        RECT rc;
        GetWindowRect(m_hWnd, &rc);
        SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right, rc.bottom, SWP_NOZORDER);
    }
    OnSize(0, 0, 0);
}

void CMainWnd::OnActivate(WPARAM wParam, LPARAM /*lParam*/)
{
    if (m_settings.m_bFullScreen)
        SHFullScreen(m_hWnd, LOWORD(wParam) ? (SHFS_HIDETASKBAR | SHFS_HIDESTARTICON)
                                            : (SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON));
}

void CMainWnd::OnSetFocus(HWND /*losing*/)
{
    if (m_pContactList && m_pContactList->GetHwnd())
        SetFocus(m_pContactList->GetHwnd());
}

void CMainWnd::OnClose()
{
    RemoveTrayIcon();
    DestroyWindow(m_hWnd);
}

unsigned int TakeOutgoingMessageNumber()
{
    static long s_nNext = 0;
    return static_cast<unsigned int>(CZavCriticalSection::InterlockedIncrement(&s_nNext));
}
