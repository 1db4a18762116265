// The chat page: its log, the growing input and its key table, typing reports, the input's
// tap-and-hold menu and the edit commands.
#include "ChatPage.h"
#include "CommonDlgs.h"
#include "HIDPI.h"
#include "MessageWindow.h"
#include "MessageWindowSettings.h"
#include "ProgramFolders.h"
#include "Shell.h"
#include "SkinBackground.h"
#include "SmileyPack.h"
#include "../gui/ProgramTexts.h"

UINT CChatPage::s_nTypingQuietMs = 3000;

namespace
{
const int kSendImage = 26;
const int kInputId = 100;
const int kEditingTextColor = 20;
// The EDIT class's own procedure, the same for every input.
WNDPROC s_pEditProc = nullptr;

int SendButtonWidth()
{
    return HIDPI_ScaleX(40);
}
} // namespace

CChatPage::CChatPage(CMessageWindowSettings* settings, MChatPageObserver* observer)
    : m_pLogView(nullptr), m_pSendButton(nullptr), m_hInput(nullptr), m_nInputHeight(1), m_nLineHeight(0),
      m_nLineCount(1), m_nVisibleLines(settings ? static_cast<int>(settings->m_nMaxLine) : 1), m_bScrollBar(false),
      m_bClearing(false), m_pSettings(settings), m_pObserver(observer)
{
}

CChatPage* CChatPage::Create(HWND parent, CMessageWindowSettings* settings, MChatPageObserver* observer)
{
    CChatPage* page = new CChatPage(settings, observer);
    if (!page->CreateEmpty(parent) || !static_cast<HWND>(*page))
    {
        delete page;
        return nullptr;
    }
    return page;
}

CChatPage::~CChatPage()
{
    if (m_hWnd)
        KillTimer(m_hWnd, kTypingTimer);
    delete m_pLogView;
    m_pLogView = nullptr;
    delete m_pSendButton;
    m_pSendButton = nullptr;
    if (m_hInput && IsWindow(m_hInput))
    {
        // No typing report from a page that is going.
        m_pObserver = nullptr;
        DestroyWindow(m_hInput);
    }
    m_hInput = nullptr;
}

void CChatPage::OnInitDialog()
{
    // The parent's tab walk goes through the log, the input and the send button.
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    RECT client;
    GetClientRect(m_hWnd, &client);
    m_pLogView = CMessageLogView::Create(m_hWnd, client, m_pSettings, this, 0);
    int buttonWidth = SendButtonWidth();
    m_hInput = CreateWindowExW(0, L"EDIT", L"",
                               WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE |
                                   ES_WANTRETURN | ES_NOHIDESEL,
                               0, client.bottom, client.right - buttonWidth, 0, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kInputId)), GetModuleHandleW(nullptr),
                               nullptr);
    if (m_hInput)
    {
        SetWindowLongPtrW(m_hInput, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        WNDPROC previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_hInput, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(InputProc)));
        if (!s_pEditProc)
            s_pEditProc = previous;
#ifdef _WIN32_WCE
        // The device's edit control: the input mode message.
        SendMessageW(m_hInput, 0x00DE, 0, 1);
#endif
    }
    RECT button = {client.right - buttonWidth, client.bottom, client.right, client.bottom};
    m_pSendButton = CreateImageButton(m_hWnd, button, kSendImage);
    ApplyInputFont();
}

// ---- Text ----

int CChatPage::InputTextLength() const
{
    return m_hInput ? GetWindowTextLengthW(m_hInput) : 0;
}

bool CChatPage::GetInputText(CZavString& out) const
{
    int length = InputTextLength();
    if (length <= 0)
        return false;
    wchar_t* buffer = new wchar_t[length + 1];
    int got = GetWindowTextW(m_hInput, buffer, length + 1);
    if (got >= 2 && buffer[got - 2] == L'\r' && buffer[got - 1] == L'\n')
        got -= 2;
    bool any = got > 0;
    if (any)
    {
        buffer[got] = 0;
        out = CZavString(buffer);
    }
    delete[] buffer;
    return any;
}

void CChatPage::ClearInput()
{
    // Emptying after a send is no typing: the timer already running reports the stop.
    m_bClearing = true;
    if (m_hInput)
        SetWindowTextW(m_hInput, L"");
    m_bClearing = false;
    m_nLineCount = 1;
    UpdateInputHeight();
}

void CChatPage::ReportTyping()
{
    if (!m_pObserver)
        return;
    m_pObserver->OnTyping(this, TYPING_ON);
    SetTimer(m_hWnd, kTypingTimer, s_nTypingQuietMs, nullptr);
}

void CChatPage::InsertText(const CZavString& text)
{
    if (!m_hInput)
        return;
    CZavString copy(text);
    SendMessageW(m_hInput, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(copy.c_str()));
    ReportTyping();
}

void CChatPage::InsertSmiley(int index)
{
    CSmileyPack* pack = GetCurrentSmileyPack();
    if (!pack || index < 0 || index >= pack->GetCount())
        return;
    CSmiley* smiley = pack->GetSmiley(index);
    if (smiley && smiley->GetCodes().GetCount() > 0)
        InsertText(smiley->GetCodes()[0]);
}

void CChatPage::OnQuote(CMessageLogView* /*view*/, const wchar_t* text)
{
    if (text)
        InsertText(CZavString(text));
}

void CChatPage::ApplySettings(int code)
{
    if (code == 0 && m_pLogView)
        m_pLogView->Relayout();
    else if (code == 1)
    {
        ApplyInputFont();
        Layout();
        ReadLineCount();
    }
}

// ---- Size ----

void CChatPage::ApplyInputFont()
{
    if (!m_hInput)
        return;
    HFONT font = m_pSettings ? m_pSettings->m_hEditFont : nullptr;
    HDC dc = GetDC(m_hInput);
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(m_hInput, dc);
    m_nLineHeight = metrics.tmHeight + metrics.tmExternalLeading;
    SendMessageW(m_hInput, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    m_nVisibleLines = m_pSettings && m_pSettings->m_nMaxLine > 0 ? static_cast<int>(m_pSettings->m_nMaxLine) : 1;
    UpdateInputHeight();
}

void CChatPage::ReadLineCount()
{
    if (!m_hInput)
        return;
    int count = static_cast<int>(SendMessageW(m_hInput, EM_GETLINECOUNT, 0, 0));
    if (count < 1)
        count = 1;
    if (count != m_nLineCount)
    {
        m_nLineCount = count;
        UpdateInputHeight();
    }
}

void CChatPage::UpdateInputHeight()
{
    if (!m_hInput)
        return;
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, GetStockObject(SYSTEM_FONT));
    TEXTMETRICW system = {};
    GetTextMetricsW(screen, &system);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    int systemLine = system.tmHeight + system.tmExternalLeading;
    int pad = 2 * GetSystemMetrics(SM_CYBORDER) + (m_nLineHeight < systemLine ? m_nLineHeight : systemLine) / 2;
    int available = GetClientHeight() - HIDPI_ScaleY(20);
    bool changed = false;
    int height;
    if (m_nLineCount <= m_nVisibleLines)
    {
        height = m_nLineCount * m_nLineHeight + pad;
        m_bScrollBar = false;
        changed = true;
    }
    else
    {
        height = m_nVisibleLines * m_nLineHeight + pad;
        changed = height != m_nInputHeight;
        m_bScrollBar = true;
    }
    if (available < height)
    {
        int lines = m_nLineCount;
        height = lines * m_nLineHeight + pad;
        while (height > available && lines > 1)
        {
            --lines;
            height = lines * m_nLineHeight + pad;
        }
        m_nVisibleLines = lines;
        changed = true;
        m_bScrollBar = true;
    }
    m_nInputHeight = height;

    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE;
    if (m_bScrollBar)
    {
        info.nMax = m_nLineCount * m_nLineHeight + pad;
        info.nPage = static_cast<UINT>(height);
    }
    SetScrollInfo(m_hInput, SB_VERT, &info, TRUE);
    ShowScrollBar(m_hInput, SB_VERT, m_bScrollBar ? TRUE : FALSE);
    if (changed)
        Layout();
}

void CChatPage::Layout()
{
    if (!m_hWnd)
        return;
    RECT client;
    GetClientRect(m_hWnd, &client);
    int one = HIDPI_ScaleY(1);
    int s40 = SendButtonWidth();
    bool sendButton = m_pSettings && m_pSettings->m_bShowSendButton;
    int width = client.right - client.left;
    int inputTop = client.bottom - m_nInputHeight;
    if (m_pLogView)
        m_pLogView->MoveAndResize(0, 0, width, client.bottom - m_nInputHeight + one);
    if (m_hInput)
        MoveWindow(m_hInput, 0, inputTop, width - (sendButton ? s40 - one : 0), m_nInputHeight, TRUE);
    if (m_pSendButton)
    {
        if (sendButton)
        {
            m_pSendButton->MoveAndResize(client.right - s40, inputTop, s40, m_nInputHeight);
            ShowWindow(*m_pSendButton, SW_SHOWNA);
        }
        else
            m_pSendButton->Show(0);
    }
}

void CChatPage::OnWindowPosChanged(WINDOWPOS* pos)
{
    if (pos->flags & SWP_NOSIZE)
        return;
    if (m_hInput)
    {
        bool sendButton = m_pSettings && m_pSettings->m_bShowSendButton;
        int width = pos->cx - (sendButton ? SendButtonWidth() : 0);
        RECT input;
        GetWindowRect(m_hInput, &input);
        if (input.right - input.left != width)
        {
            SetWindowPos(m_hInput, nullptr, 0, 0, width, input.bottom - input.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            int count = static_cast<int>(SendMessageW(m_hInput, EM_GETLINECOUNT, 0, 0));
            m_nLineCount = count < 1 ? 1 : count;
        }
    }
    m_nVisibleLines = m_pSettings && m_pSettings->m_nMaxLine > 0 ? static_cast<int>(m_pSettings->m_nMaxLine) : 1;
    UpdateInputHeight();
    Layout();
}

// ---- Messages ----

long CChatPage::OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VSCROLL)
    {
        if (m_pLogView)
            SendMessageW(*m_pLogView, WM_VSCROLL, wParam, lParam);
        return 1;
    }
    if (message == WM_NEXTDLGCTL && LOWORD(lParam) == 0)
    {
        HWND focus = GetFocus();
        bool previous = wParam != 0;
        bool sendShown = m_pSendButton && IsWindowVisible(*m_pSendButton);
        bool leave = (previous && m_pLogView && focus == *m_pLogView) ||
                     (!previous && sendShown && focus == *m_pSendButton) ||
                     (!previous && !sendShown && focus == m_hInput);
        if (leave)
        {
            MoveFocusOut(previous);
            SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, 0);
            return 1;
        }
    }
    return 0;
}

void CChatPage::MoveFocusOut(bool previous)
{
    HWND parent = Parent();
    HWND focus = GetFocus();
    HWND next = GetNextDlgTabItem(parent, focus ? focus : m_hWnd, previous ? TRUE : FALSE);
    if (next)
        SetFocus(next);
}

void CChatPage::OnCommand(int code, int /*id*/, HWND control)
{
    if (control && control == m_hInput)
    {
        if (code == EN_UPDATE)
        {
            if (!m_bClearing)
                ReportTyping();
            ReadLineCount();
        }
        return;
    }
    if (m_pSendButton && control == *m_pSendButton && code == BN_CLICKED && m_pObserver)
        m_pObserver->OnSend(this);
}

void CChatPage::OnTimer(unsigned int id, TIMERPROC /*proc*/)
{
    if (id != kTypingTimer)
        return;
    KillTimer(m_hWnd, kTypingTimer);
    if (m_pObserver)
        m_pObserver->OnTyping(this, TYPING_OFF);
}

void CChatPage::OnChar(int character, long keyData)
{
    if (!m_hInput)
        return;
    SetFocus(m_hInput);
    SendMessageW(m_hInput, WM_CHAR, static_cast<WPARAM>(character), static_cast<LPARAM>(keyData));
}

void CChatPage::OnSetFocus(HWND /*lost*/)
{
    if (m_hInput)
        SetFocus(m_hInput);
}

HBRUSH CChatPage::OnCtlColor(HDC dc, HWND control)
{
    if (control != m_hInput)
        return nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSkinColor(kEditingTextColor));
    // The pattern lines up with the screen so the input shows the same background.
    POINT origin = {0, 0};
    ClientToScreen(m_hInput, &origin);
    SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
    return GetDialogBkBrush();
}

HBRUSH CChatPage::GetBkBrush()
{
    return GetDialogBkBrush();
}

// ---- The input ----

int CChatPage::GetCaretIndex() const
{
    POINT caret;
    if (!m_hInput || !GetCaretPos(&caret))
        return 0;
    // The desktop edit control puts the line into the high word.
    LRESULT position = SendMessageW(m_hInput, EM_CHARFROMPOS, 0, MAKELPARAM(caret.x, caret.y));
    return LOWORD(position);
}

bool CChatPage::OnInputKeyDown(WPARAM key)
{
    int caret = GetCaretIndex();
    int length = InputTextLength();
    if ((key == VK_RIGHT || key == VK_DOWN) && caret >= length)
    {
        PostMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0);
        return true;
    }
    if ((key == VK_LEFT || key == VK_UP) && caret <= 0)
    {
        PostMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0);
        return true;
    }
    if (key == VK_UP || key == VK_DOWN)
    {
        int line = static_cast<int>(SendMessageW(m_hInput, EM_LINEFROMCHAR, static_cast<WPARAM>(caret), 0));
        int lines = static_cast<int>(SendMessageW(m_hInput, EM_GETLINECOUNT, 0, 0));
        bool up = key == VK_UP;
        if ((up && line == 0) || (!up && line >= lines - 1))
        {
            DWORD start = 0, end = 0;
            SendMessageW(m_hInput, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            int target = up ? 0 : length;
            int anchor = target;
            if (start != end)
                anchor = static_cast<int>(static_cast<int>(start) == caret ? end : start);
            SendMessageW(m_hInput, EM_SETSEL, static_cast<WPARAM>(anchor), static_cast<LPARAM>(target));
            SendMessageW(m_hInput, EM_SCROLLCARET, 0, 0);
            return true;
        }
        return false;
    }
    if (key == VK_TAB)
    {
        PostMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0);
        return true;
    }
    return false;
}

LRESULT CALLBACK CChatPage::InputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CChatPage* page = reinterpret_cast<CChatPage*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (page)
    {
        switch (message)
        {
        case WM_SETFOCUS:
            SendMessageW(hwnd, EM_SCROLLCARET, 0, 0);
            break;
        case WM_KILLFOCUS:
            if (page->m_pObserver)
                page->m_pObserver->OnTyping(page, TYPING_OFF);
            break;
        case WM_GETDLGCODE:
        {
            LRESULT code = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
            // Enter is the input's own key, never the dialog's default button.
            const MSG* key = reinterpret_cast<const MSG*>(lParam);
            if (key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN)
                code |= DLGC_WANTMESSAGE;
            return code;
        }
        case WM_KEYDOWN:
            if (page->OnInputKeyDown(wParam))
                return 0;
            break;
        case WM_CHAR:
            if (wParam == VK_TAB)
                return 0;
            if (wParam == VK_RETURN && page->m_pSettings && page->m_pSettings->m_bSendOnEnter)
            {
                if (page->m_pObserver)
                    page->m_pObserver->OnSend(page);
                return 0;
            }
            break;
        case WM_LBUTTONDOWN:
        {
            SHRGINFO gesture = {sizeof(SHRGINFO), hwnd, {static_cast<short>(LOWORD(lParam)),
                                                         static_cast<short>(HIWORD(lParam))},
                                SHRG_RETURNCMD};
            if (SHRecognizeGesture(&gesture) == GN_CONTEXTMENU)
            {
                POINT point = gesture.ptDown;
                MapWindowPoints(hwnd, page->m_hWnd, &point, 1);
                page->ShowInputMenu(point);
            }
            break;
        }
        default:
            break;
        }
    }
    WNDPROC edit = s_pEditProc ? s_pEditProc : DefWindowProcW;
    return CallWindowProcW(edit, hwnd, message, wParam, lParam);
}

// ---- Menus and edit commands ----

void CChatPage::ShowInputMenu(POINT clientPoint)
{
    if (!m_hInput)
        return;
    CPopupMenu menu;
    int replies = m_pSettings ? m_pSettings->m_replies.GetCount() : 0;
    if (replies > 0)
    {
        CPopupMenu replyMenu;
        CPopupMenu& target = m_pSettings->m_bRepliesInContextMenu ? menu : replyMenu;
        for (int i = 0; i < replies; ++i)
            target.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, -1, m_pSettings->m_replies[i],
                                          MENU_REPLY_FIRST + i, nullptr, nullptr, false));
        if (!m_pSettings->m_bRepliesInContextMenu)
            menu.AddItem(CPopupMenuItem(38, ProgramText(120), -1, replyMenu));
        menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR));
    }
    DWORD start = 0, end = 0;
    SendMessageW(m_hInput, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (start != end)
    {
        menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, 39, ProgramText(121), MENU_CUT, nullptr, nullptr, false));
        menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, 34, ProgramText(122), MENU_COPY, nullptr, nullptr, false));
    }
    if (InputTextLength() > 0)
        menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, 34, ProgramText(123), MENU_COPY_ALL, nullptr, nullptr,
                                    false));
    if (IsClipboardTextAvailable())
        menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, 40, ProgramText(124), MENU_PASTE, nullptr, nullptr,
                                    false));
    if (menu.m_items.GetCount() == 0)
        return;
    POINT anchor = clientPoint;
    ClientToScreen(m_hWnd, &anchor);
    RECT bounds;
    GetWindowRect(m_hWnd, &bounds);
    PopupMenuChoice choice = ShowMessageMenu(menu, bounds, anchor, 0, m_hWnd);
    switch (choice.commandId)
    {
    case -1:
        break;
    case MENU_CUT:
        SendMessageW(m_hInput, WM_CUT, 0, 0);
        break;
    case MENU_COPY:
        SendMessageW(m_hInput, WM_COPY, 0, 0);
        break;
    case MENU_COPY_ALL:
        DoCopyAll();
        break;
    case MENU_PASTE:
        SendMessageW(m_hInput, WM_PASTE, 0, 0);
        ReportTyping();
        break;
    default:
    {
        int reply = choice.commandId - MENU_REPLY_FIRST;
        if (m_pSettings && reply >= 0 && reply < m_pSettings->m_replies.GetCount())
        {
            InsertText(m_pSettings->m_replies[reply]);
            if (m_pSettings->m_bSendRepliesImmediately && m_pObserver)
                m_pObserver->OnSend(this);
        }
        break;
    }
    }
}

void CChatPage::DoCopyAll()
{
    int length = InputTextLength();
    if (length <= 0)
        return;
    wchar_t* buffer = new wchar_t[length + 1];
    int got = GetWindowTextW(m_hInput, buffer, length + 1);
    SetClipboardText(buffer, got);
    delete[] buffer;
}

bool CChatPage::CanEditCommand(int command)
{
    HWND focus = GetFocus();
    if (m_pLogView && focus == *m_pLogView)
    {
        switch (command)
        {
        case EDIT_COPY:
            return m_pLogView->CanDoCommand(CMessageLogView::COMMAND_COPY) != 0;
        case EDIT_COPY_ALL:
            return m_pLogView->CanDoCommand(CMessageLogView::COMMAND_COPY_ALL) != 0;
        case EDIT_QUOTE:
            return m_pLogView->CanDoCommand(CMessageLogView::COMMAND_QUOTE) != 0;
        default:
            return false;
        }
    }
    if (m_hInput && focus == m_hInput)
    {
        DWORD start = 0, end = 0;
        switch (command)
        {
        case EDIT_CUT:
        case EDIT_COPY:
            SendMessageW(m_hInput, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            return start != end;
        case EDIT_COPY_ALL:
            return InputTextLength() > 0;
        case EDIT_PASTE:
            return IsClipboardTextAvailable();
        default:
            return false;
        }
    }
    return false;
}

void CChatPage::DoEditCommand(int command)
{
    if (!CanEditCommand(command))
        return;
    if (m_pLogView && GetFocus() == *m_pLogView)
    {
        const int logCommand[] = {-1, CMessageLogView::COMMAND_COPY, CMessageLogView::COMMAND_COPY_ALL, -1,
                                  CMessageLogView::COMMAND_QUOTE};
        if (command >= 0 && command <= EDIT_QUOTE && logCommand[command] >= 0)
            m_pLogView->DoCommand(logCommand[command]);
        return;
    }
    switch (command)
    {
    case EDIT_CUT:
        SendMessageW(m_hInput, WM_CUT, 0, 0);
        break;
    case EDIT_COPY:
        SendMessageW(m_hInput, WM_COPY, 0, 0);
        break;
    case EDIT_COPY_ALL:
        DoCopyAll();
        break;
    case EDIT_PASTE:
        SendMessageW(m_hInput, WM_PASTE, 0, 0);
        ReportTyping();
        break;
    default:
        break;
    }
}
