/*
 * Runs a user search for one account in a modal tabbed dialog, whose form pages come from the
 * account and whose last tab lists the results. OpenSearchDialog publishes the dialog in
 * g_pSearchDlg while it runs, and the result entry points at the end pass incoming records to it.
 * The dialog queues its searches as runs, so that late answers to a stopped search are not shown
 * under a newer one. Rows are kept in the dialog's result array; a list item carries just the
 * index of its row, so items and rows have to be added and cleared together. A hold or right click
 * on the list opens a menu that acts on the row under the point.
 */
#include "SearchDlg.h"
#include <commctrl.h>
#include <new>
#include "CLCtrlObserver.h"
#include "ContactListData.h"
#include "CoreServices.h"
#include "GlobalSettings.h"
#include "Notifications.h"
#include "PopupMenu.h"
#include "ProgramFolders.h"
#include "ProgramTexts.h"
#include "ProtocolsManager.h"
#include "SearchDlgRes.h"
#include "Shell.h"
#include "SkinControls.h"
#include "SkinIcons.h"
#include "UI/HIDPI.h"
#include "../../Uvo/account/PluginEventArgs.h"

// The protocols manager's header frees the platform's name for its own request; the list
// view's macros need it.
#ifndef SendMessage
#define SendMessage SendMessageW
#endif

CSearchDlg* g_pSearchDlg = nullptr;

namespace
{
const int kTextResult = 215, kTextSearch = 216, kTextStop = 217, kTextClose = 233, kTextNoForm = 227;
const int kTextMale = 223, kTextFemale = 224, kTextClear = 226;
const int kTextCopyName = 41, kTextSendMessage = 38, kTextDetails = 39;
// Column i shows m_texts[i] of a row, so this order has to match the text indices of
// CSearchResultRow that AddResultRow fills.
const int kColumnTexts[CSearchResultRow::kTextCount] = {26, 218, 219, 220, 221, 222};
const int kImageCopy = 34, kImageMessage = 22, kImageDetails = 32, kImageClear = 42;

// What the device's list view sends its parent on a tap and hold; the point is on the screen.
struct TTapAndHoldInfo
{
    // Has to stay the first member: the structure travels as the NMHDR pointer of WM_NOTIFY and
    // OnNotify casts that pointer back.
    NMHDR header;
    POINT point;
    DWORD item;
};

// Both host pointers are borrowed and may be null. Without the observer, sending a message opens
// no chat; without the notifications, the missing-form warning is not shown.
MCLCtrlObserver* s_pObserver = nullptr;
CNotificationManager* s_pNotifications = nullptr;

const wchar_t kListOwner[] = L"ZavSearchResultsPage";

Services::CProtocolsManager* Manager()
{
    return g_pProtocolsManager;
}
} // namespace

// With the English texts, gender 1 and age 25 give "F - 25", gender 2 and age 0 give "M", and
// gender 0 with age 25 gives "25". When neither is known the text is empty.
CZavString SearchGenderAgeText(unsigned int gender, unsigned int age)
{
    CZavString text;
    if (gender == 1)
        text = ProgramText(kTextFemale);
    else if (gender == 2)
        text = ProgramText(kTextMale);
    // Ages outside 1 to 999 count as unknown. The value is unsigned, so a negative age stored in
    // it wraps to a huge number and is dropped here too.
    if (age >= 1 && age <= 999)
    {
        if (text.GetLength() > 0)
            text += CZavString(L" - ");
        text += CZavString(static_cast<int>(age));
    }
    return text;
}

void SetSearchDialogHost(MCLCtrlObserver* observer, CNotificationManager* notifications)
{
    s_pObserver = observer;
    s_pNotifications = notifications;
}

// ---- CSearchResultsPage ----

CSearchResultsPage::CSearchResultsPage(CSearchDlg* dialog) : m_pDialog(dialog), m_pListProc(nullptr) {}

CZavString CSearchResultsPage::GetTitle()
{
    return ProgramText(kTextResult);
}

CZavArray<int> CSearchResultsPage::GetIcons()
{
    return CZavArray<int>(1);
}

ZavTabDlg::TDialogInfo CSearchResultsPage::GetDialog()
{
    ZavTabDlg::TDialogInfo info = {GetProgramInstance(), IDD_ZAV_SEARCH_RESULTS};
    return info;
}

HWND CSearchResultsPage::GetList() const
{
    return GetDlgItem(IDC_SEARCH_RESULTS_LIST);
}

void CSearchResultsPage::OnInitDialog()
{
    HWND list = GetList();
    if (!list)
        return;
    // The desktop's list view knows no tap and hold: the list's own procedure turns a
    // held stylus or a right click into the device's notification.
    SetPropW(list, kListOwner, this);
    // The property is set before the procedure is swapped, since ListProc finds its page through
    // it. The old procedure is kept because ListProc passes on to it what it does not handle
    // itself.
    m_pListProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListProc)));
    // Rows tall enough for the icons: a small image list sets the list's row height.
    HIMAGELIST rows = ImageList_Create(1, HIDPI_ScaleY(18), ILC_COLOR, 1, 0);
    if (rows)
        ListView_SetImageList(list, rows, LVSIL_SMALL);
}

void CSearchResultsPage::OnWindowPosChanged(WINDOWPOS* /*pos*/)
{
    HWND list = GetList();
    if (!list)
        return;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    MoveWindow(list, 0, 0, rc.right, rc.bottom, TRUE);
}

// Only the load direction does anything. It rebuilds columns and items from the dialog's result
// array, so it can be repeated without duplicating rows and also shows results that arrived before
// the list existed.
int CSearchResultsPage::DoDataExchange(int save)
{
    HWND list = GetList();
    if (save || !list)
        return 1;
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    ListView_DeleteAllItems(list);
    while (ListView_DeleteColumn(list, 0))
    {
    }
    RECT rc;
    GetClientRect(list, &rc);
    for (int i = 0; i < CSearchResultRow::kTextCount; ++i)
    {
        CZavString caption = ProgramText(kColumnTexts[i]);
        LVCOLUMNW column = {};
        column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
        column.fmt = LVCFMT_LEFT;
        // A list 240 pixels wide gets columns of 80, so three fill the view and the others lie to
        // its right.
        column.cx = rc.right / 3;
        column.pszText = const_cast<wchar_t*>(caption.c_str());
        SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    int count = m_pDialog ? m_pDialog->GetResultCount() : 0;
    for (int i = 0; i < count; ++i)
    {
        LVITEMW item = {};
        item.mask = LVIF_PARAM;
        item.iItem = i;
        // The item stores no text, only the row's index, which OnDrawItem and RowAt use to reach
        // the data.
        item.lParam = i;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    ListViewApplySkin(list);
    return 1;
}

void CSearchResultsPage::OnDrawItem(int id, DRAWITEMSTRUCT* item)
{
    if (id != IDC_SEARCH_RESULTS_LIST || !m_pDialog || m_pDialog->GetResultCount() == 0)
        return;
    HWND list = GetList();
    CSearchResultRow& row = m_pDialog->GetRow(static_cast<int>(item->itemData));
    HDC dc = item->hDC;
    RECT rc = item->rcItem;
    bool selected = (item->itemState & ODS_SELECTED) != 0;
    bool focused = GetFocus() == list;
    if (selected)
        FillRect(dc, &rc, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));

    int iconSize = HIDPI_ScaleY(16);
    // Centres the icon vertically: in a row 18 pixels high a 16-pixel icon starts 1 pixel below
    // the top.
    POINT at = {rc.left, rc.top + (rc.bottom - rc.top - iconSize) / 2};
    if (CSkinIcons* icons = CSkinIcons::GetCurrent())
    {
        // The icons share one position, so later ones are drawn over earlier ones.
        for (int i = 0; i < row.m_icons.GetCount(); ++i)
            icons->DrawIcon(static_cast<int>(row.m_icons[i]), dc, at, static_cast<signed char>(-1));
    }

    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor =
        ::SetTextColor(dc, GetSysColor(selected && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // Starts at the item's own left edge and adds up the current column widths, so the texts
    // follow when the user resizes a column. The first column's text begins 18 unscaled pixels in,
    // 2 of margin and 16 for the icon.
    int left = rc.left;
    for (int i = 0; i < CSearchResultRow::kTextCount; ++i)
    {
        int width = ListView_GetColumnWidth(list, i);
        RECT text = {left + HIDPI_ScaleX(2), rc.top, left + width, rc.bottom};
        if (i == 0)
            text.left += HIDPI_ScaleX(16);
        DrawTextW(dc, row.m_texts[i].c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        left += width;
    }
    ::SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
}

void CSearchResultsPage::OnNotify(HWND /*from*/, int id, int code, NMHDR* header)
{
    if (id == IDC_SEARCH_RESULTS_LIST && code == GN_CONTEXTMENU)
        ShowHoldMenu(reinterpret_cast<TTapAndHoldInfo*>(header)->point);
}

// Turns a screen point into an index in the dialog's results by way of the item's lParam. It gives
// -1 when the point is on no item or the stored index is out of range.
int CSearchResultsPage::RowAt(POINT screen) const
{
    HWND list = GetList();
    if (!list || !m_pDialog)
        return -1;
    LVHITTESTINFO hit = {};
    hit.pt = screen;
    ScreenToClient(list, &hit.pt);
    int index = ListView_HitTest(list, &hit);
    if (index < 0)
        return -1;
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    if (!SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return -1;
    int row = static_cast<int>(item.lParam);
    return row >= 0 && row < m_pDialog->GetResultCount() ? row : -1;
}

void CSearchResultsPage::BuildHoldMenu(int row, CPopupMenu& menu)
{
    if (row >= 0 && m_pDialog && row < m_pDialog->GetResultCount())
    {
        menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, kImageCopy, ProgramText(kTextCopyName), kCopyName,
                                    nullptr, nullptr, false));
        menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, kImageMessage, ProgramText(kTextSendMessage),
                                    kSendMessage, nullptr, nullptr, false));
        menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, kImageDetails, ProgramText(kTextDetails), kDetails,
                                    nullptr, nullptr, false));
        menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR));
        if (Services::CProtocolsManager* pm = Manager())
            pm->InitFindMenu(m_pDialog->GetAccountId(), m_pDialog->GetRow(row).m_nContact,
                             static_cast<unsigned int>(reinterpret_cast<uintptr_t>(&menu)));
    }
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, kImageClear, ProgramText(kTextClear), kClear, nullptr,
                                nullptr, false));
}

void CSearchResultsPage::ShowHoldMenu(POINT screen)
{
    // Found before the menu opens, because the menu runs modally and the list may change under the
    // point meanwhile.
    int row = RowAt(screen);
    CPopupMenu menu;
    BuildHoldMenu(row, menu);
    RECT bounds;
    GetWindowRect(m_pDialog ? static_cast<HWND>(*m_pDialog) : m_hWnd, &bounds);
    CGlobalSettings* settings = GetGlobalSettings();
    PopupMenuChoice choice =
        ShowPopupMenu(menu, bounds, screen, 0, m_hWnd, settings && settings->m_bFullScreen, false);
    RunHoldChoice(row, choice);
}

void CSearchResultsPage::RunHoldChoice(int row, const PopupMenuChoice& choice)
{
    if (!m_pDialog)
        return;
    // Checked again after the menu, since messages handled while it was open may have emptied the
    // results.
    bool hasRow = row >= 0 && row < m_pDialog->GetResultCount();
    // The commands added in BuildHoldMenu carry no callback, so one found here belongs to an item
    // from elsewhere and its command id is not looked at.
    if (choice.callback)
    {
        if (hasRow)
            choice.callback(m_pDialog->GetRow(row).m_nContact, choice.context);
        return;
    }
    // Handled before the row check because Clear is also offered when the point is on no row.
    if (choice.commandId == kClear)
    {
        m_pDialog->ClearResults();
        return;
    }
    if (!hasRow)
        return;
    CSearchResultRow& result = m_pDialog->GetRow(row);
    switch (choice.commandId)
    {
    case kCopyName:
        SetClipboardText(result.m_texts[CSearchResultRow::kNumber].c_str(),
                         result.m_texts[CSearchResultRow::kNumber].GetLength());
        break;
    case kSendMessage:
    {
        Services::CContactListData* cl = g_pContactListData;
        unsigned int account = m_pDialog->GetAccountId();
        if (cl && cl->IsNotInListContact(result.m_nContact))
        {
            unsigned int added = cl->AddContact(account, 0);
            // Zero means that no contact was added; the chat is then opened with the contact the
            // search returned.
            if (added)
            {
                const wchar_t* const keys[] = {L"Account name", L"CL Alias"};
                for (const wchar_t* key : keys)
                {
                    CZavString value;
                    if (cl->GetItemString(result.m_nContact, CZavString(key), value))
                        cl->SetItemString(added, CZavString(key), value);
                }
                // Sent after the name strings are copied, so that whoever reacts to it can already
                // read them.
                cl->NotifyContactAdded(added);
                if (Services::CProtocolsManager* pm = Manager())
                    pm->ContactAddedToNotInList(account, added);
                // The row now refers to the new contact, so sending a second message from the same
                // row need not start from the old one again.
                result.m_nContact = added;
            }
        }
        if (s_pObserver)
            s_pObserver->OpenChat(result.m_nContact);
        break;
    }
    case kDetails:
        RunContactDetailsDlg(m_hWnd, result.m_nContact);
        break;
    default:
        break;
    }
}

// Stands in front of the list's own procedure. A press recognised as a hold, or a right click, is
// not passed on but becomes a GN_CONTEXTMENU notification to the parent; the release of the right
// button is swallowed so that the list does not react to half a click.
LRESULT CALLBACK CSearchResultsPage::ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CSearchResultsPage* page = static_cast<CSearchResultsPage*>(GetPropW(hwnd, kListOwner));
    if (!page || !page->m_pListProc)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // Copied to a local because the WM_NCDESTROY branch clears the field and still has to forward
    // the message.
    WNDPROC original = page->m_pListProc;
    // The casts to short keep the sign: a low word of 0xFFFF means -1, not 65535.
    POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    bool hold = false;
    // A quick second press on the desktop arrives as a double click.
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)
    {
        // SHRG_RETURNCMD makes the call return its verdict instead of notifying the parent, so the
        // parent hears of the hold just once, from the code below.
        SHRGINFO gesture = {sizeof(SHRGINFO), hwnd, point, SHRG_RETURNCMD};
        hold = SHRecognizeGesture(&gesture) == GN_CONTEXTMENU;
    }
    else if (message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK)
        hold = true;
    else if (message == WM_RBUTTONUP)
        return 0;
    else if (message == WM_NCDESTROY)
    {
        // WM_NCDESTROY is the last message a window gets, so the property and the procedure are
        // undone here, before the handle becomes invalid.
        RemovePropW(hwnd, kListOwner);
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        page->m_pListProc = nullptr;
        return CallWindowProcW(original, hwnd, message, wParam, lParam);
    }
    if (!hold)
        return CallWindowProcW(original, hwnd, message, wParam, lParam);
    // The row under the stylus is selected first, as the device's list does.
    LVHITTESTINFO hit = {};
    hit.pt = point;
    int index = ListView_HitTest(hwnd, &hit);
    if (index >= 0)
        ListView_SetItemState(hwnd, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    TTapAndHoldInfo info = {};
    info.header.hwndFrom = hwnd;
    info.header.idFrom = IDC_SEARCH_RESULTS_LIST;
    info.header.code = GN_CONTEXTMENU;
    info.point = point;
    // The hit test above needed client coordinates, while OnNotify expects a screen point.
    ClientToScreen(hwnd, &info.point);
    // Sent, not posted: info lives on this stack frame, and the call returns only after the menu
    // has closed.
    SendMessageW(GetParent(hwnd), WM_NOTIFY, IDC_SEARCH_RESULTS_LIST, reinterpret_cast<LPARAM>(&info));
    return 0;
}

// ---- CSearchDlg ----

CSearchDlg::CSearchDlg(unsigned int accountId)
    : CTabbedPagesDlg(kTextSearch, kTextClose), m_nAccountId(accountId), m_nSearching(0), m_nSearchPage(-1),
      m_results(10), m_pResultsPage(nullptr), m_runs(4), m_nLastSearch(0), m_nLiveSearch(0)
{
}

CSearchDlg::~CSearchDlg() {}

// The results page is added only when the account supplied a form, and always behind the forms.
// DoDataExchange relies on that place when it takes the last tab for the results.
void CSearchDlg::GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first)
{
    first = 0;
    m_pResultsPage = nullptr;
    if (Services::CProtocolsManager* pm = Manager())
        pm->GetFindUserDlgInfo(m_nAccountId, &pages);
    if (pages.GetCount() == 0)
        return;
    m_pResultsPage = new (std::nothrow) CSearchResultsPage(this);
    if (m_pResultsPage)
        pages.Add(m_pResultsPage);
}

int CSearchDlg::GetSoftKeyCap(TSoftKey key, CZavString& caption)
{
    if (key == ESoftKeyLeft)
        caption = ProgramText(m_nSearching ? kTextStop : kTextSearch);
    else
        caption = ProgramText(kTextClose);
    return 1;
}

UI::CZavWMUI_BigDlg::TCommandButton CSearchDlg::GetCommandButton()
{
    return ECommandButtonCancel;
}

void CSearchDlg::OnCommandButton()
{
    ::EndDialog(m_hWnd, IDCANCEL);
}

int CSearchDlg::DoDataExchange(int save)
{
    if (save)
    {
        // Claims the search in one step. If the flag was already 1, this press meant Stop.
        if (InterlockedCompareExchange(&m_nSearching, 1, 0) != 0)
        {
            StopSearch();
            return 0;
        }
        // With tabs 0 and 1 as forms and 2 as results, a search started on tab 2 repeats the form
        // used last. Without an earlier form there is nothing to send, so the user is warned and
        // the claim is released below.
        int tab = GetCurrentTabId();
        if (tab >= 0 && tab < GetTabCount() - 1)
            m_nSearchPage = tab;
        else if (m_nSearchPage < 0)
        {
            if (s_pNotifications)
                s_pNotifications->ShowWarning(ProgramText(kTextNoForm));
            InterlockedExchange(&m_nSearching, 0);
            return 0;
        }
    }
    // The pages store their input before StartSearch sends the request.
    CTabbedDlg::DoDataExchange(save);
    if (save)
        StartSearch();
    return 0;
}

void CSearchDlg::StartSearch()
{
    SetSoftKeys();
    // A stopped search the account could not stop may never end: it no longer holds the
    // results back.
    for (int i = m_runs.GetCount() - 1; i >= 0; --i)
    {
        if (m_runs[i].m_bMayNotEnd)
            m_runs.RemoveAt(i);
    }
    // Ids start at 1, which leaves 0 free to mean that no search is live.
    CSearchRun run = {++m_nLastSearch, false, false};
    m_runs.Add(run);
    m_nLiveSearch = run.m_nId;
    // Emptied before the request: the account's first results may arrive while it runs.
    ClearResults();
    if (Services::CProtocolsManager* pm = Manager())
        pm->Search(m_nAccountId, static_cast<unsigned int>(m_nSearchPage));
    SelectTab(static_cast<unsigned int>(GetResultsTabId()));
}

void CSearchDlg::StopSearch()
{
    unsigned int stopped = m_nLiveSearch;
    // Cleared before the account is told to stop, so results delivered during that call are
    // already ignored.
    m_nLiveSearch = 0;
    InterlockedExchange(&m_nSearching, 0);
    SetSoftKeys();
    Services::CProtocolsManager* pm = Manager();
    // A result of 1 is taken as a promise that the end record will still come. Otherwise the run
    // is marked, and the next StartSearch drops it from the queue.
    bool ends = pm && pm->StopSearch(m_nAccountId) == 1;
    for (int i = 0; i < m_runs.GetCount(); ++i)
    {
        if (m_runs[i].m_nId == stopped)
        {
            m_runs[i].m_bStopped = true;
            m_runs[i].m_bMayNotEnd = !ends;
        }
    }
}

// Suppose search 1 was stopped and search 2 started before the end of 1 came: the queue is 1, 2
// and the live id is 2. Records are matched to 1 and dropped until a record with contact 0 removes
// it; those after that belong to 2 and are shown.
void CSearchDlg::OnSearchResult(const CSearchResultInfo& record)
{
    // The account answers its searches in order: what arrives belongs to the oldest one
    // whose end has not come.
    if (m_runs.GetCount() == 0)
        return;
    CSearchRun head = m_runs[0];
    if (record.m_nContact == 0)
    {
        m_runs.RemoveAt(0);
        if (head.m_nId == m_nLiveSearch)
        {
            m_nLiveSearch = 0;
            InterlockedExchange(&m_nSearching, 0);
            SetSoftKeys();
        }
        return;
    }
    if (head.m_nId == m_nLiveSearch && !head.m_bStopped)
        AddResultRow(record);
}

void CSearchDlg::AddResultRow(const CSearchResultInfo& record)
{
    if (!m_nSearching)
        return;
    CSearchResultRow row;
    row.m_nContact = record.m_nContact;
    row.m_icons = record.m_images;
    row.m_texts[CSearchResultRow::kNumber] = record.m_sUin;
    row.m_texts[CSearchResultRow::kNick] = record.m_sNick;
    row.m_texts[CSearchResultRow::kFirstName] = record.m_sFirstName;
    row.m_texts[CSearchResultRow::kLastName] = record.m_sLastName;
    row.m_texts[CSearchResultRow::kEmail] = record.m_sEmail;
    row.m_texts[CSearchResultRow::kGenderAge] = SearchGenderAgeText(record.m_nGender, record.m_nAge);
    // The row is stored first because the list item needs its index. If the list does not exist
    // yet, the row waits for the page's DoDataExchange.
    int index = m_results.Add(row);
    if (index < 0 || !m_pResultsPage)
        return;
    HWND list = m_pResultsPage->GetList();
    if (!list)
        return;
    int n = ListView_GetItemCount(list);
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = n;
    item.lParam = index;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    if (n == 0)
        ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Items go before rows, so no item is left pointing at a removed row. The queue of runs is
// untouched: clearing during a search does not stop it, and later results fill the list from index
// 0.
void CSearchDlg::ClearResults()
{
    if (m_pResultsPage)
    {
        if (HWND list = m_pResultsPage->GetList())
            ListView_DeleteAllItems(list);
    }
    // The rows go with the items: a row's strings and icons are freed here, once.
    m_results.RemoveAll();
}

// ---- The program's entry points ----

void OpenSearchDialog(HWND parent, unsigned int accountId)
{
    CSearchDlg* dialog = new (std::nothrow) CSearchDlg(accountId);
    if (!dialog)
        return;
    // Set before DoModal because results arrive while its message loop runs, and reset before the
    // delete so that a late record finds no dialog.
    g_pSearchDlg = dialog;
    dialog->DoModal(parent);
    g_pSearchDlg = nullptr;
    delete dialog;
}

void AddSearchResult(const CSearchResultInfo& record)
{
    // A stopped search's end still arrives and is counted while nothing is searched.
    if (g_pSearchDlg)
        g_pSearchDlg->OnSearchResult(record);
}

// Events for an account other than the dialog's are dropped here; AddSearchResult itself makes no
// such check. A null result marks the end of a search and is passed on as an empty record.
void OnSearchResultEvent(unsigned int accountId, CEventArg* result)
{
    if (!g_pSearchDlg || g_pSearchDlg->GetAccountId() != accountId)
        return;
    if (result)
        AddSearchResult(static_cast<CEventArgPayload<CSearchResultInfo>*>(result)->m_payload);
    else
        AddSearchResult(CSearchResultInfo());
}
