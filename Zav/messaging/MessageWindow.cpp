// The message window: tabs of chat pages, the toolbar, soft keys, the window menu, blinking
// and seen reports, and the settings it applies.
#include "MessageWindow.h"
#include "GlobalSettings.h"
#include "HIDPI.h"
#include "HistoryDlg.h"
#include "MessageLog.h"
#include "PopupMenu.h"
#include "ProgramTexts.h"
#include "Shell.h"
#include "SmileyPickerDlg.h"
#include "SmiliesBar.h"
#include "VolumeKeyHook.h"
#include "../gui/ProgramTexts.h"

namespace
{
MessageMenuShow g_pMessageMenuShow = nullptr;

// Incoming message, used when an entry to blink with has no icon.
const int kIncomingImage = 22;

bool IsFullScreen()
{
    CGlobalSettings* settings = GetGlobalSettings();
    return settings && settings->m_bFullScreen;
}

CPopupMenuItem Command(int textId, int icon, int command)
{
    return CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, icon, ProgramText(textId), command, nullptr, nullptr, false);
}

CPopupMenuItem Separator()
{
    return CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR);
}

bool SameTexts(const CZavArray<CZavString>& a, const CZavArray<CZavString>& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (int i = 0; i < a.GetCount(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}
} // namespace

MessageMenuShow SetMessageMenuShow(MessageMenuShow show)
{
    MessageMenuShow previous = g_pMessageMenuShow;
    g_pMessageMenuShow = show;
    return previous;
}

PopupMenuChoice ShowMessageMenu(const CPopupMenu& menu, const RECT& bounds, POINT anchor, int placement, HWND owner)
{
    if (g_pMessageMenuShow)
        return g_pMessageMenuShow(menu, bounds, anchor, placement, owner);
    return ShowPopupMenu(menu, bounds, anchor, placement, owner, IsFullScreen(), false);
}

// ---- Life ----

CMessageWindow::CMessageWindow(MMessageWindowObserver* observer)
    : m_pToolbar(nullptr), m_pObserver(observer), m_defaultReplies(DefaultReplies())
{
}

CMessageWindow::~CMessageWindow()
{
    // The setting may have changed since: the target is cleared whatever it says now.
    if (m_hWnd)
        SetVolumeKeyTarget(nullptr);
    RemoveAllTabs();
    DestroyToolbar();
    // Gone before the parts of this object that its messages reach.
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
}

CMessageWindow* CreateMessageWindow(MMessageWindowObserver* observer, HWND owner)
{
    CMessageWindow* window = new (std::nothrow) CMessageWindow(observer);
    if (!window)
        return nullptr;
    if (!window->Create(owner))
    {
        delete window;
        return nullptr;
    }
    return window;
}

CZavArray<CZavString> CMessageWindow::DefaultReplies()
{
    CZavArray<CZavString> replies(10);
    for (int id = 154; id <= 156; ++id)
        replies.Add(GetProgramText(id));
    return replies;
}

void CMessageWindow::OnInitDialog()
{
    CTabbedDlg::OnInitDialog();
    m_settings.CreateFonts();
    SetWindowTextW(m_hWnd, ProgramText(117).c_str());
    ShowWindow(m_hWnd, SW_HIDE);
    if (m_settings.m_bShowToolbar)
        CreateToolbar();
    OnScreenSizeChanged();
    if (m_settings.m_bVolumeForScroll)
        SetVolumeKeyTarget(m_hWnd);
}

// ---- Toolbar ----

RECT CMessageWindow::ToolbarRect()
{
    RECT client = {0, 0, 0, 0};
    if (m_hWnd)
        GetClientRect(m_hWnd, &client);
    int height = GetBottomBarHeight();
    RECT rect = {0, client.bottom - height, client.right, client.bottom};
    return rect;
}

void CMessageWindow::CreateToolbar()
{
    if (m_pToolbar || !m_hWnd)
        return;
    m_pToolbar = CMessageToolbar::Create(m_hWnd, ToolbarRect(), &m_settings, this);
    if (m_pToolbar)
        SetWindowPos(*m_pToolbar, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CMessageWindow::DestroyToolbar()
{
    delete m_pToolbar;
    m_pToolbar = nullptr;
}

void CMessageWindow::PlaceToolbar()
{
    if (m_pToolbar && GetBottomBarHeight() > 0)
        m_pToolbar->MoveAndResize(ToolbarRect());
}

CSmiliesBar* CMessageWindow::GetSmiliesBar() const
{
    return m_pToolbar ? m_pToolbar->GetSmiliesBar() : nullptr;
}

int CMessageWindow::GetBottomBarHeight()
{
    return m_settings.m_bShowToolbar ? CMessageToolbar::DefaultHeight() : 0;
}

// ---- Tabs ----

CChatPage* CMessageWindow::GetPage(unsigned int contactId) const
{
    CTabItem* tab = FindTab(contactId);
    return tab ? dynamic_cast<CChatPage*>(tab->m_pPage) : nullptr;
}

CChatPage* CMessageWindow::GetSelectedPage() const
{
    int id = GetCurrentTabId();
    return id == -1 ? nullptr : GetPage(static_cast<unsigned int>(id));
}

void CMessageWindow::FocusSelectedInput()
{
    CChatPage* page = GetSelectedPage();
    if (page && page->GetInput())
        SetFocus(page->GetInput());
}

void CMessageWindow::OpenTab(unsigned int contactId, const CZavString& caption, const CZavArray<int>& icons)
{
    if (HasTab(contactId))
        return;
    CChatPage* page = CChatPage::Create(m_hWnd, &m_settings, this);
    if (!page)
        return;
    if (AddTab(contactId, page, caption, icons) < 0)
        return;
    SelectTab(contactId);
    FocusSelectedInput();
    InvalidateTabRow();
}

void CMessageWindow::ActivateTab(unsigned int contactId)
{
    if (!HasTab(contactId))
        return;
    SelectTab(contactId);
    FocusSelectedInput();
    InvalidateTabRow();
}

void CMessageWindow::CloseTab(unsigned int contactId)
{
    RemoveTab(contactId);
}

void CMessageWindow::SetVisible(bool show)
{
    if (!m_hWnd || (IsWindowVisible(m_hWnd) != FALSE) == show)
        return;
    if (!show)
    {
        ShowWindow(m_hWnd, SW_HIDE);
        return;
    }
    if (GetCurrentTabId() == -1)
        return;
    ShowWindow(m_hWnd, SW_SHOW);
    HWND focus = GetFocus();
    if (!focus || !IsChild(m_hWnd, focus))
        FocusSelectedInput();
}

void CMessageWindow::CloseAll()
{
    if (m_hWnd && IsWindowVisible(m_hWnd))
        ShowWindow(m_hWnd, SW_HIDE);
    RemoveAllTabs();
    InvalidateTabRow();
}

void CMessageWindow::OnTabChanged()
{
    // Spatial order for the tab walk: pages, the tab row, then the toolbar.
    if (m_pToolbar)
        SetWindowPos(*m_pToolbar, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    int id = GetCurrentTabId();
    if (id != -1 && m_pObserver)
        m_pObserver->OnMessagesSeen(this, static_cast<unsigned int>(id));
}

void CMessageWindow::OnTabDoubleTap()
{
    int id = GetCurrentTabId();
    if (id != -1)
        RemoveTab(static_cast<unsigned int>(id));
}

// ---- Entries ----

void CMessageWindow::AfterEntries(unsigned int contactId, int icon)
{
    if (m_hWnd && IsWindowVisible(m_hWnd) && GetCurrentTabId() == static_cast<int>(contactId))
    {
        if (m_pObserver)
            m_pObserver->OnMessagesSeen(this, contactId);
        return;
    }
    StartTabBlink(contactId, icon >= 0 ? icon : kIncomingImage);
}

void CMessageWindow::AddMessage(unsigned int contactId, const CLogEntryInfo& entry)
{
    CChatPage* page = GetPage(contactId);
    if (!page || !page->GetLogView())
        return;
    page->GetLogView()->AddEntry(entry);
    AfterEntries(contactId, entry.m_nIcon);
}

void CMessageWindow::AddEntries(unsigned int contactId, const CZavArray<CLogEntryInfo>& entries)
{
    CChatPage* page = GetPage(contactId);
    if (!page || !page->GetLogView() || entries.GetCount() == 0)
        return;
    page->GetLogView()->AddEntries(entries);
    AfterEntries(contactId, entries[entries.GetCount() - 1].m_nIcon);
}

void CMessageWindow::AckMessage(unsigned int contactId, const TMessageAck& ack)
{
    CChatPage* page = GetPage(contactId);
    if (page && page->GetLogView())
        page->GetLogView()->SetMessageIcon(static_cast<int>(ack.m_nNumber), static_cast<int>(ack.m_nIcon));
}

CZavString CMessageWindow::GetYourName() const
{
    return m_settings.m_strYourName;
}

void CMessageWindow::ShowHistory(HWND parent, unsigned int contactId)
{
    CHistoryDlg dialog(contactId, &m_settings);
    dialog.DoModal(parent);
}

void CMessageWindow::DropSmileyWidgets()
{
    for (int i = 0; i < m_tabs.GetCount(); ++i)
    {
        CChatPage* page = dynamic_cast<CChatPage*>(m_tabs[i]->m_pPage);
        if (page && page->GetLogView())
        {
            page->GetLogView()->GetLog()->DropSmileyWidgets();
            page->GetLogView()->Relayout();
        }
    }
}

// ---- Actions ----

void CMessageWindow::SendCurrentText()
{
    CChatPage* page = GetSelectedPage();
    int id = GetCurrentTabId();
    if (!page || !m_pObserver)
        return;
    CZavString text;
    if (!page->GetInputText(text))
        return;
    if (m_pObserver->OnSendMessage(this, static_cast<unsigned int>(id), text))
        page->ClearInput();
}

void CMessageWindow::RunSmileyPicker()
{
    int id = GetCurrentTabId();
    CSmileyPickerDlg picker(m_settings.m_bCompactPicker != 0);
    if (picker.DoModal(m_hWnd) != 1)
        return;
    int index = g_nLastChosenSmiley;
    // Only into the chat the picker was opened for, not one selected meanwhile.
    CChatPage* page = GetCurrentTabId() == id ? GetSelectedPage() : nullptr;
    if (page)
        page->InsertSmiley(index);
    if (CSmiliesBar* bar = GetSmiliesBar())
        bar->AddSmiley(index);
}

void CMessageWindow::ShowMenu(bool leftKey)
{
    int id = GetCurrentTabId();
    CChatPage* page = GetSelectedPage();
    CPopupMenu menu;
    if (m_pObserver && id != -1)
    {
        m_pObserver->OnInitMessageMenu(this, static_cast<unsigned int>(id), menu);
        if (menu.m_items.GetCount() > 0)
            menu.AddItem(Separator());
    }
    menu.AddItem(Command(118, 26, CMD_SEND));
    menu.AddItem(Command(119, 41, CMD_SMILIES));
    if (m_settings.m_replies.GetCount() > 0)
    {
        CPopupMenu replies;
        for (int i = 0; i < m_settings.m_replies.GetCount(); ++i)
            replies.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, -1, m_settings.m_replies[i],
                                           CMD_REPLY_FIRST + i, nullptr, nullptr, false));
        menu.AddItem(CPopupMenuItem(38, ProgramText(120), -1, replies));
    }
    struct EditItem
    {
        int textId, icon, command;
    };
    const EditItem edits[] = {{121, 39, CMD_CUT}, {122, 34, CMD_COPY}, {123, 34, CMD_COPY_ALL},
                              {124, 40, CMD_PASTE}, {125, 37, CMD_QUOTE}};
    CPopupMenu edit;
    for (const EditItem& item : edits)
        if (page && page->CanEditCommand(item.command - CMD_CUT))
            edit.AddItem(Command(item.textId, item.icon, item.command));
    if (edit.m_items.GetCount() > 0)
        menu.AddItem(CPopupMenuItem(34, ProgramText(126), -1, edit));
    menu.AddItem(Separator());
    menu.AddItem(Command(39, 32, CMD_DETAILS));
    menu.AddItem(Command(40, 33, CMD_HISTORY));
    menu.AddItem(Separator());
    menu.AddItem(Command(129, 66, CMD_SETTINGS));
    menu.AddItem(Separator());
    menu.AddItem(Command(127, 42, CMD_CLEAR));
    menu.AddItem(Command(128, 43, CMD_CLOSE_TAB));
    menu.AddItem(Command(236, 20, CMD_MINIMIZE));
    menu.AddItem(Command(233, 44, CMD_CLOSE));

    RECT bounds;
    GetWindowRect(m_hWnd, &bounds);
    POINT anchor = {leftKey ? bounds.left : bounds.right, bounds.bottom};
    PopupMenuChoice choice = ShowMessageMenu(menu, bounds, anchor, leftKey ? 3 : 5, m_hWnd);
    if (choice.callback)
    {
        if (id != -1)
            choice.callback(static_cast<unsigned int>(id), choice.context);
        return;
    }
    // The choice was made for the chat the menu was built for: when another tab was selected
    // meanwhile (a chat the program opened, a tab closed), it is dropped.
    if (choice.commandId >= 0 && GetCurrentTabId() == id)
        RunMenuCommand(choice.commandId);
}

void CMessageWindow::RunMenuCommand(int command)
{
    int id = GetCurrentTabId();
    CChatPage* page = GetSelectedPage();
    switch (command)
    {
    case CMD_SEND:
        SendCurrentText();
        break;
    case CMD_SMILIES:
        RunSmileyPicker();
        break;
    case CMD_CUT:
    case CMD_COPY:
    case CMD_COPY_ALL:
    case CMD_PASTE:
    case CMD_QUOTE:
        if (page)
            page->DoEditCommand(command - CMD_CUT);
        break;
    case CMD_DETAILS:
        if (m_pObserver && id != -1)
            m_pObserver->OnShowContactDetails(this, static_cast<unsigned int>(id));
        break;
    case CMD_HISTORY:
        if (id != -1)
            ShowHistory(m_hWnd, static_cast<unsigned int>(id));
        break;
    case CMD_SETTINGS:
        CMessageWindowSettingsDlg::Run(m_hWnd, &m_settings, this);
        break;
    case CMD_CLEAR:
        if (page && page->GetLogView())
            page->GetLogView()->Clear();
        break;
    case CMD_CLOSE_TAB:
        if (id != -1)
            RemoveTab(static_cast<unsigned int>(id));
        break;
    case CMD_MINIMIZE:
        SetVisible(false);
        break;
    case CMD_CLOSE:
        CloseAll();
        break;
    default:
    {
        int reply = command - CMD_REPLY_FIRST;
        if (page && reply >= 0 && reply < m_settings.m_replies.GetCount())
        {
            page->InsertText(m_settings.m_replies[reply]);
            if (m_settings.m_bSendRepliesImmediately)
                SendCurrentText();
        }
        break;
    }
    }
}

// ---- Soft keys ----

int CMessageWindow::GetSoftKeyCap(TSoftKey key, CZavString& caption)
{
    static const int kCaptions[] = {118, 119, 231, 236, 128, 233};
    unsigned int action = key == ESoftKeyLeft ? m_settings.m_nLeftSoftKey : m_settings.m_nRightSoftKey;
    caption = action < sizeof(kCaptions) / sizeof(kCaptions[0]) ? ProgramText(kCaptions[action]) : CZavString();
    return 1;
}

void CMessageWindow::OnSoftKey(TSoftKey key)
{
    bool left = key == ESoftKeyLeft;
    RunSoftKeyAction(left ? m_settings.m_nLeftSoftKey : m_settings.m_nRightSoftKey, left);
}

void CMessageWindow::RunSoftKeyAction(unsigned int action, bool leftKey)
{
    switch (action)
    {
    case SK_SEND:
        SendCurrentText();
        break;
    case SK_SMILIES:
        RunSmileyPicker();
        break;
    case SK_MENU:
        ShowMenu(leftKey);
        break;
    case SK_MINIMIZE:
        SetVisible(false);
        break;
    case SK_CLOSE_TAB:
        OnTabDoubleTap();
        break;
    case SK_CLOSE:
        CloseAll();
        break;
    default:
        break;
    }
}

// ---- Window events ----

void CMessageWindow::OnCommand(int code, int id, HWND control)
{
    // Enter and Escape of the dialog manager hide the window like its close button.
    if (!control && (id == IDOK || id == IDCANCEL))
    {
        SetVisible(false);
        return;
    }
    CTabbedDlg::OnCommand(code, id, control);
}

void CMessageWindow::OnWindowPosChanged(WINDOWPOS* pos)
{
    if (!(pos->flags & SWP_NOSIZE))
        PlaceToolbar();
    CTabbedDlg::OnWindowPosChanged(pos);
}

long CMessageWindow::OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VSCROLL)
    {
        CChatPage* page = GetSelectedPage();
        if (page && page->IsVisible())
            SendMessageW(*page, WM_VSCROLL, wParam, lParam);
    }
    else if (message == WM_SMILIES_LOADED)
    {
        if (CSmiliesBar* bar = GetSmiliesBar())
            bar->Fill();
    }
    return CTabbedDlg::OnMessage(message, wParam, lParam);
}

void CMessageWindow::OnChar(int character, long keyData)
{
    if (character == VK_TAB)
        return;
    if (CChatPage* page = GetSelectedPage())
        SendMessageW(*page, WM_CHAR, static_cast<WPARAM>(character), static_cast<LPARAM>(keyData));
}

void CMessageWindow::OnClose()
{
    SetVisible(false);
}

void CMessageWindow::OnCommandButton()
{
    SetVisible(false);
}

void CMessageWindow::OnScreenSizeChanged()
{
    if (IsFullScreen() && m_hWnd)
    {
        RECT rect;
        GetWindowRect(m_hWnd, &rect);
        MoveWindow(m_hWnd, 0, 0, rect.right, rect.bottom, TRUE);
    }
    PlaceToolbar();
    CTabbedDlg::OnScreenSizeChanged();
}

void CMessageWindow::OnActivate(int state, int minimized, HWND other)
{
    if (state == WA_ACTIVE)
    {
        CTabbedDlg::OnActivate(state, minimized, other);
        OnTabChanged();
    }
    if (IsFullScreen())
        SHFullScreen(m_hWnd, state != WA_INACTIVE ? SHFS_HIDETASKBAR | SHFS_HIDESTARTICON
                                                  : SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON);
}

// ---- Parts' reports ----

void CMessageWindow::OnSend(CChatPage* /*page*/)
{
    SendCurrentText();
    FocusSelectedInput();
    InvalidateTabRow();
}

void CMessageWindow::OnTyping(CChatPage* page, int state)
{
    int id = GetTabIdOfPage(page);
    if (id != -1 && m_settings.m_bTypingNotify && m_pObserver)
        m_pObserver->OnTyping(this, static_cast<unsigned int>(id), state);
}

void CMessageWindow::OnSmileyChosen(CMessageToolbar* /*toolbar*/, int smileyIndex)
{
    if (CChatPage* page = GetSelectedPage())
        page->InsertSmiley(smileyIndex);
    FocusSelectedInput();
    InvalidateTabRow();
}

void CMessageWindow::OnSmiliesButton(CMessageToolbar* /*toolbar*/)
{
    RunSmileyPicker();
    FocusSelectedInput();
    InvalidateTabRow();
}

void CMessageWindow::OnSendButton(CMessageToolbar* /*toolbar*/)
{
    SendCurrentText();
    FocusSelectedInput();
    InvalidateTabRow();
}

void CMessageWindow::OnSettingsChanged(int code)
{
    switch (code)
    {
    case 0:
    case 1:
        // Every font is made again, so every page takes both its log and input fonts anew:
        // none keeps a handle that was just deleted.
        m_settings.CreateFonts();
        for (int i = 0; i < m_tabs.GetCount(); ++i)
            if (CChatPage* page = dynamic_cast<CChatPage*>(m_tabs[i]->m_pPage))
            {
                page->ApplySettings(0);
                page->ApplySettings(1);
            }
        break;
    case 2:
        if (m_settings.m_bShowToolbar && !m_pToolbar)
        {
            CreateToolbar();
            OnScreenSizeChanged();
        }
        else if (!m_settings.m_bShowToolbar && m_pToolbar)
        {
            DestroyToolbar();
            OnScreenSizeChanged();
        }
        else if (m_pToolbar)
            m_pToolbar->Layout();
        break;
    case 4:
        SetSoftKeys();
        break;
    default:
        break;
    }
}

void CMessageWindow::OnSettingChanged(int code)
{
    if (code != 18)
        return;
    SetSoftKeys();
    // Only replies that are still the old language's defaults follow the language; the
    // user's own stay.
    if (SameTexts(m_settings.m_replies, m_defaultReplies))
        m_settings.ResetReplies();
    m_defaultReplies = DefaultReplies();
}
