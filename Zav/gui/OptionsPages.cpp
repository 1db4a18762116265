// The options pages over the general, contact-list, events, history, anti-spam and hardware
// parts of the global settings record.
#include "OptionsPages.h"
#include <new>
#include <commctrl.h>
#include "OptionsDlgRes.h"
#include "OptionsConnAccounts.h"
#include "ProgramTexts.h"
#include "Alerts.h"
#include "CoreServices.h"
#include "ContactListData.h"
#include "MessageWindowSettingsDlg.h"

namespace
{
// Title text ids and tab images of the pages, in page order.
const int kTitleGeneral = 45, kTitleContactList = 46, kTitleEvents = 47, kTitleHistory = 48, kTitleAntiSpam = 49,
          kTitleHardware = 52;
// Image numbers pair with the title ids above by page and go to the base class constructor
// together with the title and the dialog template.
const int kImageGeneral = 3, kImageContactList = 48, kImageEvents = 49, kImageHistory = 33, kImageAntiSpam = 50,
          kImageHardware = 53;

// One row of a page's caption table: a control and the program text put on it.
struct TLabel
{
    int item;
    int text;
};

// The table is taken by reference so that N is deduced from it: a row added to a table is picked
// up here with no count to keep in step.
template <size_t N> void SetLabels(HWND page, const TLabel (&labels)[N])
{
    for (const TLabel& label : labels)
        SetItemText(page, label.item, label.text);
}

// Gives the index from 0, or CB_ERR (-1) when nothing is selected. Callers must test for CB_ERR
// before they turn the index into a stored value.
int GetListSelection(HWND page, int item)
{
    return static_cast<int>(SendDlgItemMessageW(page, item, CB_GETCURSEL, 0, 0));
}

// Callers turn an entry's index back into a stored number, so the order of these calls gives the
// entries their meaning. A list filled here must not sort its entries.
void AddListItem(HWND page, int item, CZavString text)
{
    SendDlgItemMessageW(page, item, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The lookup result is passed on untested, so CAntiSpamOptionsPage tests the pointer before each
// use.
Services::CContactListData* ContactList()
{
    return static_cast<Services::CContactListData*>(g_ServicesManager.GetService(GUID_ContactList));
}

// Stores a flag and tells whether it changed.
bool StoreFlag(int& field, bool value)
{
    // Change is judged as zero against non-zero, yet the field is rewritten as 0 or 1 in either
    // case. A stored 5 with a ticked box becomes 1 and reports no change.
    int stored = value ? 1 : 0;
    bool changed = (field != 0) != value;
    field = stored;
    return changed;
}
} // namespace

// ---- Shared list helpers ----

void FillNameList(HWND list, const CZavArray<CZavString>& names, const CZavString& current)
{
    // Emptied first, since the pages fill their lists on each load and a second load would
    // otherwise show the names twice.
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    int selected = -1;
    for (int i = 0; i < names.GetCount(); ++i)
    {
        CZavString name = names[i];
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // The first match wins when a name occurs twice. The index in names serves as the list
        // index, which holds only while the list keeps the order of adding.
        if (selected < 0 && names[i] == current)
            selected = i;
    }
    // If current is not among the names, the first entry is selected, and a later store reads that
    // first name back through GetSelectedName. An empty array leaves the list without a selection.
    if (names.GetCount() > 0)
        SendMessageW(list, CB_SETCURSEL, selected < 0 ? 0 : selected, 0);
}

// Writes name only on success, so a caller may preset it with the stored value and ignore the
// result, as CInterfaceOptionsPage does for the smiley pack.
bool GetSelectedName(HWND list, CZavString& name)
{
    int selected = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
    if (selected == CB_ERR)
        return false;
    int length = static_cast<int>(SendMessageW(list, CB_GETLBTEXTLEN, selected, 0));
    // The length excludes the ending null, hence the extra character in the buffer below. An entry
    // with empty text counts as no selection.
    if (length == CB_ERR || length <= 0)
        return false;
    // With nothrow, running out of memory ends as "no name" and the caller keeps its stored value.
    wchar_t* buffer = new (std::nothrow) wchar_t[length + 1];
    if (!buffer)
        return false;
    SendMessageW(list, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(buffer));
    name = CZavString(buffer);
    delete[] buffer;
    return true;
}

// The order of these calls is the page order. The pages reach the settings record through dialog,
// so it must stay alive as long as they are in use.
void AppendOptionsPages(COptionsDlg* dialog, CZavArray<ZavTabDlg::IPan*>& pages)
{
    pages.Add(new CGeneralOptionsPage(dialog));
    pages.Add(new CContactListOptionsPage(dialog));
    pages.Add(new CEventsOptionsPage(dialog));
    pages.Add(new CAlertsOptionsPage(dialog));
    pages.Add(new CInterfaceOptionsPage(dialog));
    pages.Add(new CHistoryOptionsPage(dialog));
    pages.Add(new CAntiSpamOptionsPage(dialog));
    pages.Add(new CHardwareOptionsPage(dialog));
    pages.Add(new CConnectionOptionsPage(dialog));
    pages.Add(new CAccountsOptionsPage(dialog));
}

// ---- General ----

CGeneralOptionsPage::CGeneralOptionsPage(COptionsDlg* dialog)
    : COptionsPage(dialog, kTitleGeneral, kImageGeneral, IDD_OPT_GENERAL)
{
}

// With save 0 the controls are filled from the record, otherwise the record is filled from the
// controls. The other pages follow the same scheme, and both directions return 1.
int CGeneralOptionsPage::DoDataExchange(int save)
{
    CGlobalSettings* s = m_pDialog->Settings();
    if (!save)
    {
        static const TLabel labels[] = {{IDC_OPT_AUTOCONNECT, 55}, {IDC_OPT_TRAYICON, 56}, {IDC_OPT_FULLSCREEN, 58},
                                        {IDC_OPT_WIDEMENU, 60}, {IDC_OPT_MWSETTINGS, 61}};
        SetLabels(m_hWnd, labels);
        SetChecked(IDC_OPT_AUTOCONNECT, s->m_bAutoConnect != 0);
        SetChecked(IDC_OPT_TRAYICON, s->m_bTrayIcon != 0);
        SetChecked(IDC_OPT_FULLSCREEN, s->m_bFullScreen != 0);
        SetChecked(IDC_OPT_WIDEMENU, s->m_bWideMenus != 0);
        return 1;
    }
    StoreFlag(s->m_bAutoConnect, IsChecked(IDC_OPT_AUTOCONNECT));
    // Only this result is kept, because the tray icon is the one flag of the page that is
    // announced.
    bool trayChanged = StoreFlag(s->m_bTrayIcon, IsChecked(IDC_OPT_TRAYICON));
    StoreFlag(s->m_bFullScreen, IsChecked(IDC_OPT_FULLSCREEN));
    StoreFlag(s->m_bWideMenus, IsChecked(IDC_OPT_WIDEMENU));
    // Sent after all four flags are stored, so a handler that reads the record finds the page's
    // new values.
    if (trayChanged)
        m_pDialog->NotifySettingChanged(ESettingTrayIcon);
    return 1;
}

void CGeneralOptionsPage::OnCommand(int code, int id, HWND control)
{
    COptionsPage::OnCommand(code, id, control);
    // The click has an effect here only if the dialog class holds a message window settings object
    // at that moment.
    if (id == IDC_OPT_MWSETTINGS && code == BN_CLICKED && COptionsDlg::GetMessageWindowSettings())
        CMessageWindowSettingsDlg::Run(*m_pDialog, COptionsDlg::GetMessageWindowSettings(),
                                       COptionsDlg::GetMessageWindowSettingsObserver());
}

// ---- Contact list ----

CContactListOptionsPage::CContactListOptionsPage(COptionsDlg* dialog)
    : COptionsPage(dialog, kTitleContactList, kImageContactList, IDD_OPT_CONTACTLIST)
{
}

void CContactListOptionsPage::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    // Added once, because loading only selects in this list and never empties it. Index 0 stands
    // for one column, so index and stored count differ by one.
    static const wchar_t* const columns[] = {L"1", L"2", L"3", L"4"};
    for (const wchar_t* text : columns)
        AddListItem(m_hWnd, IDC_OPT_COLUMNS, CZavString(text));
}

int CContactListOptionsPage::DoDataExchange(int save)
{
    CGlobalSettings* s = m_pDialog->Settings();
    if (!save)
    {
        static const TLabel labels[] = {{IDC_OPT_CLMODE_LABEL, 62}, {IDC_OPT_ONLYONLINE, 65},
                                        {IDC_OPT_COLUMNS_LABEL, 66}, {IDC_OPT_NOICONS, 67}};
        SetLabels(m_hWnd, labels);
        // Unlike the columns list, this one is refilled on each load, so its texts are read anew.
        // The index is the stored mode itself: 0 for text 63, 1 for text 64.
        SendDlgItemMessageW(m_hWnd, IDC_OPT_CLMODE, CB_RESETCONTENT, 0, 0);
        AddListItem(m_hWnd, IDC_OPT_CLMODE, ProgramText(63));
        AddListItem(m_hWnd, IDC_OPT_CLMODE, ProgramText(64));
        // A stored mode above 1 has no entry, so the message clears the selection and the store
        // step later reads CB_ERR.
        SendDlgItemMessageW(m_hWnd, IDC_OPT_CLMODE, CB_SETCURSEL, s->m_nCLMode, 0);
        SetChecked(IDC_OPT_ONLYONLINE, s->m_bOnlyOnline != 0);
        // Three stored columns select index 2. A stored 0 wraps around to an index without an
        // entry, which leaves the list unselected.
        SendDlgItemMessageW(m_hWnd, IDC_OPT_COLUMNS, CB_SETCURSEL, s->m_nCLColumns - 1, 0);
        SetChecked(IDC_OPT_NOICONS, s->m_bDontShowIcons != 0);
        return 1;
    }
    // A list left without a selection (a stored value out of range) keeps the stored value.
    bool modeChanged = false, columnsChanged = false;
    int mode = GetListSelection(m_hWnd, IDC_OPT_CLMODE);
    // CB_ERR must be ruled out before the cast: -1 would become a huge unsigned number and count
    // as a new mode.
    if (mode != CB_ERR && static_cast<unsigned int>(mode) != s->m_nCLMode)
    {
        s->m_nCLMode = static_cast<unsigned int>(mode);
        modeChanged = true;
    }
    bool onlineChanged = StoreFlag(s->m_bOnlyOnline, IsChecked(IDC_OPT_ONLYONLINE));
    int columns = GetListSelection(m_hWnd, IDC_OPT_COLUMNS);
    // Index 2 is stored as 3. Without the CB_ERR test, no selection would give -1 + 1 and store 0
    // columns.
    if (columns != CB_ERR && static_cast<unsigned int>(columns + 1) != s->m_nCLColumns)
    {
        s->m_nCLColumns = static_cast<unsigned int>(columns + 1);
        columnsChanged = true;
    }
    StoreFlag(s->m_bDontShowIcons, IsChecked(IDC_OPT_NOICONS));
    // Notices wait until the whole page is in the record and go out only for what changed. The
    // icons flag has no notice.
    if (modeChanged)
        m_pDialog->NotifySettingChanged(ESettingCLMode);
    if (onlineChanged)
        m_pDialog->NotifySettingChanged(ESettingCLOnlyOnline);
    if (columnsChanged)
        m_pDialog->NotifySettingChanged(ESettingCLColumns);
    return 1;
}

// ---- Events ----

namespace
{
// One check box of the events page. The pointer to member names the flag it edits, so load and
// store can walk the same table.
struct TFlagItem
{
    int item;
    int text;
    int CGlobalSettings::*field;
};

// A row added here is enough for a flag to be shown and stored. Whether its box is ever grayed is
// decided separately by the item lists in ApplyEnabling.
const TFlagItem kEventFlags[] = {
    {IDC_OPT_EVTOFF, 68, &CGlobalSettings::m_bTurnOffEvents},
    {IDC_OPT_EVTSIGNON, 70, &CGlobalSettings::m_bNotifySignOn},
    {IDC_OPT_EVTSIGNOFF, 71, &CGlobalSettings::m_bNotifySignOff},
    {IDC_OPT_EVTNOBLINK, 73, &CGlobalSettings::m_bDontBlinkTray},
    {IDC_OPT_EVTSHOWMSG, 74, &CGlobalSettings::m_bShowTrayMessages},
    {IDC_OPT_EVTNOTOCCUPIED, 75, &CGlobalSettings::m_bDontShowIfOccupied},
    {IDC_OPT_EVTNOTACTIVE, 76, &CGlobalSettings::m_bDontShowIfActive},
    {IDC_OPT_EVTWAKEUP, 77, &CGlobalSettings::m_bWakeUp},
    {IDC_OPT_EVTLED, 78, &CGlobalSettings::m_bUseLedBlinking},
};
} // namespace

CEventsOptionsPage::CEventsOptionsPage(COptionsDlg* dialog)
    : COptionsPage(dialog, kTitleEvents, kImageEvents, IDD_OPT_EVENTS)
{
}

int CEventsOptionsPage::DoDataExchange(int save)
{
    CGlobalSettings* s = m_pDialog->Settings();
    if (!save)
    {
        SetText(IDC_OPT_EVTNOTIFY_LABEL, 69);
        SetText(IDC_OPT_EVTOPTIONS_LABEL, 72);
        for (const TFlagItem& flag : kEventFlags)
        {
            SetText(flag.item, flag.text);
            // The row's member pointer is applied to the record, and any non-zero flag shows as
            // ticked.
            SetChecked(flag.item, s->*flag.field != 0);
        }
        // Must follow the loop, because ApplyEnabling reads the boxes and not the record.
        ApplyEnabling();
        return 1;
    }
    // Grayed boxes are stored too, so turning events off does not lose the choices below it. The
    // results are ignored: this page announces nothing.
    for (const TFlagItem& flag : kEventFlags)
        StoreFlag(s->*flag.field, IsChecked(flag.item));
    return 1;
}

// Works in two levels. The "off" box is inverted into on, which rules the first list; the message
// options need on and a ticked IDC_OPT_EVTSHOWMSG. With events on and messages off, the first list
// is usable and the second is gray.
void CEventsOptionsPage::ApplyEnabling()
{
    bool on = !IsChecked(IDC_OPT_EVTOFF);
    bool messages = on && IsChecked(IDC_OPT_EVTSHOWMSG);
    static const int onItems[] = {IDC_OPT_EVTNOTIFY_LABEL, IDC_OPT_EVTSIGNON, IDC_OPT_EVTSIGNOFF, IDC_OPT_EVTNOBLINK,
                                  IDC_OPT_EVTSHOWMSG};
    static const int messageItems[] = {IDC_OPT_EVTNOTOCCUPIED, IDC_OPT_EVTNOTACTIVE, IDC_OPT_EVTWAKEUP};
    for (int item : onItems)
        Enable(item, on);
    for (int item : messageItems)
        Enable(item, messages);
}

void CEventsOptionsPage::OnCommand(int code, int id, HWND control)
{
    COptionsPage::OnCommand(code, id, control);
    // These two boxes are the only inputs of ApplyEnabling, so other toggles need no update.
    if (IsToggle(code) && (id == IDC_OPT_EVTOFF || id == IDC_OPT_EVTSHOWMSG))
        ApplyEnabling();
}

// ---- History ----

CHistoryOptionsPage::CHistoryOptionsPage(COptionsDlg* dialog)
    : COptionsPage(dialog, kTitleHistory, kImageHistory, IDD_OPT_HISTORY)
{
}

void CHistoryOptionsPage::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    // The up-down control is held to 1 to 20, but typing into the field is not, so the store step
    // applies the same two limits again.
    SendDlgItemMessageW(m_hWnd, IDC_OPT_HISTCOUNT_SPIN, UDM_SETRANGE32, kMinShown, kMaxShown);
    // Two digits are all the range needs; the field takes digits only.
    SendDlgItemMessageW(m_hWnd, IDC_OPT_HISTCOUNT, EM_LIMITTEXT, 2, 0);
}

int CHistoryOptionsPage::DoDataExchange(int save)
{
    CGlobalSettings* s = m_pDialog->Settings();
    if (!save)
    {
        static const TLabel labels[] = {{IDC_OPT_SAVEHIST, 79}, {IDC_OPT_SAVENIL, 80}, {IDC_OPT_SHOWINMW, 81},
                                        {IDC_OPT_HISTCOUNT_LABEL, 82}};
        SetLabels(m_hWnd, labels);
        SetChecked(IDC_OPT_SAVEHIST, s->m_bSaveHistory != 0);
        SetChecked(IDC_OPT_SAVENIL, s->m_bSaveNotInListHistory != 0);
        SetChecked(IDC_OPT_SHOWINMW, s->m_bShowHistoryInMW != 0);
        // The control moves a position outside its range to the nearer end. The field is written
        // after it, so a stored 50 still reads 50.
        SendDlgItemMessageW(m_hWnd, IDC_OPT_HISTCOUNT_SPIN, UDM_SETPOS32, 0, s->m_nHistoryShowCount);
        SetDlgItemInt(m_hWnd, IDC_OPT_HISTCOUNT, s->m_nHistoryShowCount, FALSE);
        ApplyEnabling();
        return 1;
    }
    StoreFlag(s->m_bSaveHistory, IsChecked(IDC_OPT_SAVEHIST));
    StoreFlag(s->m_bSaveNotInListHistory, IsChecked(IDC_OPT_SAVENIL));
    StoreFlag(s->m_bShowHistoryInMW, IsChecked(IDC_OPT_SHOWINMW));
    // The count is kept in one byte: an empty field keeps the stored count, and a typed one
    // is held to the up-down control's range; a stored count outside it stays until edited.
    BOOL read = FALSE;
    UINT count = GetDlgItemInt(m_hWnd, IDC_OPT_HISTCOUNT, &read, FALSE);
    // Compared before it is limited: an untouched 50 equals the stored count and stays, while a
    // typed 45 is stored as 20 and a typed 0 as 1.
    if (read && count != s->m_nHistoryShowCount)
    {
        if (count < kMinShown)
            count = kMinShown;
        if (count > kMaxShown)
            count = kMaxShown;
        s->m_nHistoryShowCount = count;
    }
    return 1;
}

// Each step depends on the one before: saving, then showing, then the count. Clearing the save box
// grays all the rest, even while the show box keeps its tick.
void CHistoryOptionsPage::ApplyEnabling()
{
    bool save = IsChecked(IDC_OPT_SAVEHIST);
    bool show = save && IsChecked(IDC_OPT_SHOWINMW);
    Enable(IDC_OPT_SAVENIL, save);
    Enable(IDC_OPT_SHOWINMW, save);
    Enable(IDC_OPT_HISTCOUNT, show);
    Enable(IDC_OPT_HISTCOUNT_SPIN, show);
    Enable(IDC_OPT_HISTCOUNT_LABEL, show);
}

void CHistoryOptionsPage::OnCommand(int code, int id, HWND control)
{
    COptionsPage::OnCommand(code, id, control);
    if (IsToggle(code) && (id == IDC_OPT_SAVEHIST || id == IDC_OPT_SHOWINMW))
        ApplyEnabling();
}

// ---- Anti-spam ----

CAntiSpamOptionsPage::CAntiSpamOptionsPage(COptionsDlg* dialog)
    : COptionsPage(dialog, kTitleAntiSpam, kImageAntiSpam, IDD_OPT_ANTISPAM)
{
}

int CAntiSpamOptionsPage::DoDataExchange(int save)
{
    // The page edits two places: the record's anti-spam part, and the contact list service for the
    // choice about senders who are not in the list.
    CGlobalSettings::CAntiSpamPart& a = m_pDialog->Settings()->m_antiSpam;
    Services::CContactListData* list = ContactList();
    if (!save)
    {
        static const TLabel labels[] = {{IDC_OPT_ONLYLIST, 83}, {IDC_OPT_BOTON, 84}, {IDC_OPT_QUESTION_LABEL, 85},
                                        {IDC_OPT_ANSWER_LABEL, 86}, {IDC_OPT_CONFIRM_LABEL, 87}};
        SetLabels(m_hWnd, labels);
        // The box is the inverse of the service's flag: receiving from outside the list shows as a
        // clear box. Without the service it is clear as well, and storing then skips that choice.
        SetChecked(IDC_OPT_ONLYLIST, list ? !list->GetReceiveFromNotInList() : false);
        SetChecked(IDC_OPT_BOTON, a.m_bEnabled != 0);
        SetDlgItemTextW(m_hWnd, IDC_OPT_QUESTION, a.m_strQuestion.c_str());
        SetDlgItemTextW(m_hWnd, IDC_OPT_ANSWER, a.m_strAnswer.c_str());
        SetDlgItemTextW(m_hWnd, IDC_OPT_CONFIRM, a.m_strConfirmation.c_str());
        ApplyEnabling();
        return 1;
    }
    // Written only when changed: an absent key or a stored non-zero other than 1 stays.
    bool receive = !IsChecked(IDC_OPT_ONLYLIST);
    if (list && receive != list->GetReceiveFromNotInList())
        list->SetReceiveFromNotInList(receive);
    StoreFlag(a.m_bEnabled, IsChecked(IDC_OPT_BOTON));
    // Sent on every store, changed or not, unlike the text notices below.
    m_pDialog->NotifySettingChanged(ESettingAntiSpamStored);
    struct TText
    {
        int item;
        CZavString* field;
        int code;
    };
    // Each text carries its own notice code, so a handler learns which one was edited.
    const TText texts[] = {{IDC_OPT_QUESTION, &a.m_strQuestion, ESettingAntiSpamQuestion},
                           {IDC_OPT_ANSWER, &a.m_strAnswer, ESettingAntiSpamAnswer},
                           {IDC_OPT_CONFIRM, &a.m_strConfirmation, ESettingAntiSpamConfirm}};
    for (const TText& text : texts)
    {
        CZavString value = GetItemText(text.item);
        if (value == *text.field)
            continue;
        *text.field = value;
        // The field already holds the new text when its notice goes out, but texts further down
        // the table may still be the old ones.
        m_pDialog->NotifySettingChanged(text.code);
    }
    return 1;
}

void CAntiSpamOptionsPage::ApplyEnabling()
{
    // Accepting only listed contacts overrules the bot: its box is grayed, and the question,
    // answer and confirmation go gray with it even if the box is ticked.
    bool listOnly = IsChecked(IDC_OPT_ONLYLIST);
    bool bot = !listOnly && IsChecked(IDC_OPT_BOTON);
    Enable(IDC_OPT_BOTON, !listOnly);
    static const int botItems[] = {IDC_OPT_QUESTION_LABEL, IDC_OPT_QUESTION, IDC_OPT_ANSWER_LABEL,
                                   IDC_OPT_ANSWER, IDC_OPT_CONFIRM_LABEL, IDC_OPT_CONFIRM};
    for (int item : botItems)
        Enable(item, bot);
}

void CAntiSpamOptionsPage::OnCommand(int code, int id, HWND control)
{
    COptionsPage::OnCommand(code, id, control);
    if (IsToggle(code) && (id == IDC_OPT_ONLYLIST || id == IDC_OPT_BOTON))
        ApplyEnabling();
}

// ---- Hardware ----

CHardwareOptionsPage::CHardwareOptionsPage(COptionsDlg* dialog)
    : COptionsPage(dialog, kTitleHardware, kImageHardware, IDD_OPT_HARDWARE)
{
}

int CHardwareOptionsPage::DoDataExchange(int save)
{
    CGlobalSettings* s = m_pDialog->Settings();
    if (!save)
    {
        static const TLabel labels[] = {{IDC_OPT_DONTSLEEP, 57}, {IDC_OPT_BLINKLED_LABEL, 102},
                                        {IDC_OPT_VIBRALED_LABEL, 103}};
        SetLabels(m_hWnd, labels);
        SetChecked(IDC_OPT_DONTSLEEP, s->m_bDontSleep != 0);
        // Both lists get one entry more than there are LEDs. Entry 0 is text 104 and is stored as
        // -1; entry n stands for the stored index n - 1.
        int leds = GetLedCount();
        const int lists[] = {IDC_OPT_BLINKLED, IDC_OPT_VIBRALED};
        const int stored[] = {s->m_nBlinkLed, s->m_nVibraLed};
        for (int i = 0; i < 2; ++i)
        {
            SendDlgItemMessageW(m_hWnd, lists[i], CB_RESETCONTENT, 0, 0);
            AddListItem(m_hWnd, lists[i], ProgramText(104));
            for (int n = 1; n <= leds; ++n)
            {
                // Twelve characters hold any 32-bit int: a sign, ten digits and the ending null.
                wchar_t number[12];
                wsprintfW(number, L"%d", n);
                AddListItem(m_hWnd, lists[i], CZavString(number));
            }
            // With 3 LEDs, a stored 2 selects entry 3. A stored -1 and an index the device does
            // not have, such as 3, both select entry 0.
            int index = stored[i] >= 0 && stored[i] < leds ? stored[i] + 1 : 0;
            SendDlgItemMessageW(m_hWnd, lists[i], CB_SETCURSEL, index, 0);
        }
        return 1;
    }
    StoreFlag(s->m_bDontSleep, IsChecked(IDC_OPT_DONTSLEEP));
    int blink = GetListSelection(m_hWnd, IDC_OPT_BLINKLED);
    int vibra = GetListSelection(m_hWnd, IDC_OPT_VIBRALED);
    // Reverses the load: entry 3 is stored as 2 and entry 0 as -1. No selection also gives -1, and
    // an index that was out of range on load is replaced by -1 here.
    s->m_nBlinkLed = static_cast<signed char>(blink == CB_ERR ? -1 : blink - 1);
    s->m_nVibraLed = static_cast<signed char>(vibra == CB_ERR ? -1 : vibra - 1);
    return 1;
}
