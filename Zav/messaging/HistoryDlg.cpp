// The history viewer: the contact's whole history in a log, found, reloaded, deleted or
// saved as UTF-8 text.
#include "HistoryDlg.h"
#include <new>
#include <string.h>
#include "MessageLogView.h"
#include "MessageWindowSettings.h"
#include "MessagingDlgsRes.h"
#include "History.h"
#include "LogItems.h"
#include "PopupMenu.h"
#include "FileBrowserDlg.h"
#include "GlobalSettings.h"
// The program-wide texts, module and dialog colours, not the messaging side's own table.
#include "../gui/ProgramTexts.h"
#include "VolumeKeyHook.h"

namespace
{
const int kTextFindLabel = 200, kTextWholeWord = 201, kTextMatchCase = 202, kTextFindShow = 203,
          kTextFindHide = 204, kTextTotal = 205, kTextRefresh = 206, kTextDelete = 207, kTextSaveAs = 208,
          kTextMenu = 231, kTextClose = 233;
const int kImageHistory = 33, kImageRefresh = 58, kImageSaveAs = 59, kImageDelete = 60, kImageClose = 64;
const int kWaitCursor = 32514;

// In the order they are shown and hidden.
const int kFindPanel[] = {IDC_HIST_FIND_LABEL,      IDC_HIST_FIND_TEXT,  IDC_HIST_FIND,
                          IDC_HIST_WHOLE_WORD,      IDC_HIST_WHOLE_WORD_LABEL, IDC_HIST_MATCH_CASE,
                          IDC_HIST_MATCH_CASE_LABEL};

bool FullScreen()
{
    CGlobalSettings* settings = GetGlobalSettings();
    return settings && settings->m_bFullScreen != 0;
}

// Writes the byte-order mark and the text as UTF-8 in one write; false when the file
// can't be made. What a short write leaves is not checked.
bool WriteUtf8File(const wchar_t* path, const wchar_t* text)
{
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    int length = text ? static_cast<int>(wcslen(text)) : 0;
    int bytes = length > 0 ? WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr) : 0;
    char* buffer = new (std::nothrow) char[3 + (bytes > 0 ? bytes : 0)];
    if (buffer)
    {
        buffer[0] = static_cast<char>(0xEF);
        buffer[1] = static_cast<char>(0xBB);
        buffer[2] = static_cast<char>(0xBF);
        if (bytes > 0)
            WideCharToMultiByte(CP_UTF8, 0, text, length, buffer + 3, bytes, nullptr, nullptr);
        DWORD written = 0;
        WriteFile(file, buffer, static_cast<DWORD>(3 + (bytes > 0 ? bytes : 0)), &written, nullptr);
        delete[] buffer;
    }
    CloseHandle(file);
    return true;
}
} // namespace

CHistoryDlg::CHistoryDlg(unsigned int contactId, CMessageWindowSettings* settings)
    : m_pLogView(nullptr), m_nContactId(contactId), m_nMessageCount(0), m_bFindPanelShown(false),
      m_pLastSearch(nullptr), m_pSettings(settings), m_hPreviousVolumeTarget(nullptr), m_bHasVolumeTarget(false)
{
}

CHistoryDlg::~CHistoryDlg()
{
    if (m_bHasVolumeTarget)
        SetVolumeKeyTarget(m_hPreviousVolumeTarget);
    delete m_pLogView;
    delete[] m_pLastSearch;
}

int CHistoryDlg::DoModal(HWND parent)
{
    return CZavWMUI_Dlg::DoModal(IDD_ZAV_HISTORY, GetProgramInstance(), parent);
}

void CHistoryDlg::OnInitDialog()
{
    CZavWMUI_BigDlg::OnInitDialog();
    SetItemText(m_hWnd, IDC_HIST_FIND_LABEL, kTextFindLabel);
    SetItemText(m_hWnd, IDC_HIST_WHOLE_WORD_LABEL, kTextWholeWord);
    SetItemText(m_hWnd, IDC_HIST_MATCH_CASE_LABEL, kTextMatchCase);
    m_bFindPanelShown = false;
    SetSoftKeys();

    RECT client;
    GetClientRect(m_hWnd, &client);
    m_pLogView = CMessageLogView::Create(m_hWnd, client, m_pSettings, nullptr, 1);
    if (m_pSettings && m_pSettings->m_bVolumeForScroll)
    {
        m_hPreviousVolumeTarget = SetVolumeKeyTarget(m_hWnd);
        m_bHasVolumeTarget = true;
    }
    Reload();
}

void CHistoryDlg::Reload()
{
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(kWaitCursor)));
    if (m_pLogView)
        m_pLogView->Clear();
    CLogEntryArray* entries = new (std::nothrow) CLogEntryArray(10);
    if (entries)
    {
        // A contact without a file shows an empty log.
        LoadHistory(m_nContactId, *entries);
        m_nMessageCount = entries->GetCount();
        if (m_pLogView)
            m_pLogView->AddEntries(*entries);
        delete entries;
    }
    else
    {
        m_nMessageCount = 0;
    }
    SetCursor(previous);
}

// The find button keeps to the right edge and the edit fills the width up to it, so the
// panel stays whole on a screen narrower than the template.
void CHistoryDlg::LayoutFindPanel()
{
    HWND button = GetDlgItem(IDC_HIST_FIND), edit = GetDlgItem(IDC_HIST_FIND_TEXT);
    HWND label = GetDlgItem(IDC_HIST_FIND_LABEL);
    if (!button || !edit || !label)
        return;
    RECT margin = {0, 0, 6, 0};
    MapDialogRect(m_hWnd, &margin);
    RECT client, b, e, l;
    GetClientRect(m_hWnd, &client);
    GetWindowRect(button, &b);
    GetWindowRect(edit, &e);
    GetWindowRect(label, &l);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&b), 2);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&e), 2);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&l), 2);
    int buttonLeft = client.right - margin.right - (b.right - b.left);
    SetWindowPos(button, nullptr, buttonLeft, b.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(edit, nullptr, 0, 0, buttonLeft - e.left, e.bottom - e.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(label, nullptr, 0, 0, client.right - margin.right - l.left, l.bottom - l.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CHistoryDlg::Layout()
{
    if (!m_pLogView || !static_cast<HWND>(*m_pLogView))
        return;
    RECT client;
    GetClientRect(m_hWnd, &client);
    LayoutFindPanel();
    if (m_bFindPanelShown)
    {
        RECT box;
        GetWindowRect(GetDlgItem(IDC_HIST_MATCH_CASE), &box);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&box), 2);
        HDC screen = GetDC(nullptr);
        int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        client.top = box.bottom + (dpi + 48) / 96;
    }
    m_pLogView->MoveAndResize(client);
}

void CHistoryDlg::OnScreenSizeChanged()
{
    Layout();
}

void CHistoryDlg::ToggleFindPanel()
{
    m_bFindPanelShown = !m_bFindPanelShown;
    if (!m_bFindPanelShown)
        for (int id : kFindPanel)
            ShowWindow(GetDlgItem(id), SW_HIDE);
    Layout();
    if (m_bFindPanelShown)
    {
        for (int id : kFindPanel)
            ShowWindow(GetDlgItem(id), SW_SHOW);
        SetFocus(GetDlgItem(IDC_HIST_FIND_TEXT));
    }
    SetSoftKeys();
}

void CHistoryDlg::Search()
{
    HWND edit = GetDlgItem(IDC_HIST_FIND_TEXT);
    int length = GetWindowTextLengthW(edit);
    if (length <= 0 || !m_pLogView)
        return;
    wchar_t* text = new (std::nothrow) wchar_t[length + 1];
    if (!text)
        return;
    GetWindowTextW(edit, text, length + 1);
    int wholeWord = SendDlgItemMessageW(m_hWnd, IDC_HIST_WHOLE_WORD, BM_GETCHECK, 0, 0) == BST_CHECKED;
    int matchCase = SendDlgItemMessageW(m_hWnd, IDC_HIST_MATCH_CASE, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (m_pLastSearch && wcscmp(m_pLastSearch, text) == 0)
    {
        delete[] text;
        m_pLogView->FindNext(m_pLastSearch, wholeWord, matchCase);
        return;
    }
    delete[] m_pLastSearch;
    m_pLastSearch = text;
    m_pLogView->FindFirst(m_pLastSearch, wholeWord, matchCase);
}

void CHistoryDlg::SaveAsText()
{
    CFileBrowserDlg browser(L"*.txt;", CFileBrowserDlg::EModeSave);
    if (browser.DoModal(m_hWnd) != IDOK)
        return;
    wchar_t* text = nullptr;
    if (m_pLogView)
        m_pLogView->GetText(text);
    WriteUtf8File(g_szFileBrowserResult, text);
    if (text)
        FreeLogText(text);
}

void CHistoryDlg::BuildMenu(CPopupMenu& menu) const
{
    CZavString total = ProgramText(kTextTotal);
    total += CZavString(m_nMessageCount);
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_STATIC, kImageHistory, total, CmdTotal, nullptr, nullptr, false));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, kImageRefresh, ProgramText(kTextRefresh), CmdRefresh,
                                nullptr, nullptr, false));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, kImageDelete, ProgramText(kTextDelete), CmdDelete,
                                nullptr, nullptr, false));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, kImageSaveAs, ProgramText(kTextSaveAs), CmdSaveAs,
                                nullptr, nullptr, false));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, kImageClose, ProgramText(kTextClose), CmdClose, nullptr,
                                nullptr, false));
}

void CHistoryDlg::ShowMenu()
{
    CPopupMenu menu;
    BuildMenu(menu);
    PopupMenuChoice choice = ShowPopupMenuAtBottomRight(menu, m_hWnd, FullScreen());
    if (!choice.callback && choice.commandId >= 0)
        RunCommand(choice.commandId);
}

void CHistoryDlg::RunCommand(int command)
{
    switch (command)
    {
    case CmdRefresh:
        Reload();
        break;
    case CmdDelete:
        // At once and without asking; the deletion's result is not shown.
        m_nMessageCount = 0;
        if (m_pLogView)
            m_pLogView->Clear();
        DeleteHistory(m_nContactId);
        break;
    case CmdSaveAs:
        SaveAsText();
        break;
    case CmdClose:
        EndDialog(IDCANCEL);
        break;
    default:
        break;
    }
}

long CHistoryDlg::OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VSCROLL && m_pLogView && static_cast<HWND>(*m_pLogView))
        SendMessageW(*m_pLogView, WM_VSCROLL, wParam, lParam);
    return CZavWMUI_BigDlg::OnMessage(message, wParam, lParam);
}

void CHistoryDlg::OnCommand(int code, int id, HWND control)
{
    if (id == IDC_HIST_FIND && code == BN_CLICKED)
        Search();
    CZavWMUI_BigDlg::OnCommand(code, id, control);
}

int CHistoryDlg::GetSoftKeyCap(TSoftKey key, CZavString& caption)
{
    if (key == ESoftKeyLeft)
        caption = ProgramText(m_bFindPanelShown ? kTextFindHide : kTextFindShow);
    else
        caption = ProgramText(kTextMenu);
    return 1;
}

void CHistoryDlg::OnSoftKey(TSoftKey key)
{
    if (key == ESoftKeyLeft)
        ToggleFindPanel();
    else
        ShowMenu();
}

HBRUSH CHistoryDlg::GetBkBrush()
{
    return GetDialogBkBrush();
}

COLORREF CHistoryDlg::GetTextColor()
{
    return GetDialogTextColor();
}
