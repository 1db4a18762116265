// The message-window settings dialog and its five pages.
#include "MessageWindowSettingsDlg.h"
#include <new>
#include <string.h>
#include <commctrl.h>
#include <initializer_list>
#include "MessageWindowSettings.h"
#include "MessagingDlgsRes.h"
#include "CommonDlgs.h"
// The program-wide texts, module and dialog colours, not the messaging side's own table.
#include "../gui/ProgramTexts.h"

namespace
{
const int kTextApply = 230, kTextCancel = 229;

struct TPageInfo
{
    int titleText;
    int templateId;
};
// Indexed by page code, so the rows must stand in the order of the ECode values. A code added
// without a row would get text 0 and template 0.
const TPageInfo kPages[CMessageWindowSettingsPage::ECodeCount] = {
    {48, IDD_ZAV_MWS_HISTORY},  {131, IDD_ZAV_MWS_EDITOR},      {119, IDD_ZAV_MWS_SMILIES},
    {132, IDD_ZAV_MWS_REPLIES}, {133, IDD_ZAV_MWS_CONTROLLING},
};

// Pairs a control with the program text put on it. The tables below caption the font buttons as
// well as the plain labels.
struct TLabel
{
    int controlId;
    int textId;
};
const TLabel kHistoryLabels[] = {
    {IDC_MWS_FORMATTING, 134}, {IDC_MWS_SHOW_NAMES_LABEL, 135}, {IDC_MWS_SHOW_TIME_LABEL, 136},
    {IDC_MWS_NEW_LINE_LABEL, 137}, {IDC_MWS_HEAD_FONT, 138}, {IDC_MWS_HEAD2_FONT, 139},
    {IDC_MWS_TEXT_FONT, 140}, {IDC_MWS_YOUR_NAME_LABEL, 141},
};
const TLabel kEditorLabels[] = {
    {IDC_MWS_MAX_LINES_LABEL, 142}, {IDC_MWS_SEND_BUTTON_LABEL, 149}, {IDC_MWS_SEND_ON_ENTER_LABEL, 143},
    {IDC_MWS_TYPING_LABEL, 144},    {IDC_MWS_INPUT_FONT, 140},
};
const TLabel kSmiliesLabels[] = {
    {IDC_MWS_SMILIES_NUM_LABEL, 145}, {IDC_MWS_COMPACT_LABEL, 146}, {IDC_MWS_BAR, 147},
    {IDC_MWS_SHOW_TB_LABEL, 148},     {IDC_MWS_TB_SEND_LABEL, 149}, {IDC_MWS_TB_SMILIES_LABEL, 150},
};
const TLabel kRepliesLabels[] = {
    {IDC_MWS_REPLIES_AT_ONCE_LABEL, 152}, {IDC_MWS_REPLIES_IN_MENU_LABEL, 153}, {IDC_MWS_REPLIES_LABEL, 151},
};
const TLabel kControllingLabels[] = {
    {IDC_MWS_HISTORY_CONTROL, 157}, {IDC_MWS_VOLUME_LABEL, 161},  {IDC_MWS_CARET, 158},
    {IDC_MWS_CARET_LR_LABEL, 159},  {IDC_MWS_CARET_UD_LABEL, 160}, {IDC_MWS_SOFT_KEYS, 162},
    {IDC_MWS_LEFT_SK_LABEL, 163},   {IDC_MWS_RIGHT_SK_LABEL, 164},
};
// In the order of the soft-key action values.
const int kSoftKeyTexts[] = {118, 119, 231, 236, 128, 233};
// Six here. The position of a text is the action value that gets saved, so a new action goes at
// the end; inserting one would change the meaning of settings already stored.
const int kSoftKeyActions = sizeof(kSoftKeyTexts) / sizeof(kSoftKeyTexts[0]);

// The same limits that CMessageWindowSettings::Load clamps to. If they differed, a number accepted
// here could change at the next load: 7 lines would come back as 5.
const unsigned int kMinLines = 1, kMaxLines = 5;
const unsigned int kMinSmilies = 0, kMaxSmilies = 99;

// N is deduced from the table, so rows can be added without touching the callers.
template <int N> void SetLabels(HWND page, const TLabel (&labels)[N])
{
    for (const TLabel& label : labels)
        SetItemText(page, label.controlId, label.textId);
}

unsigned int Clamp(unsigned int value, unsigned int low, unsigned int high)
{
    return value < low ? low : (value > high ? high : value);
}

// Returns an empty string for an empty or null control and also when the buffer can't be
// allocated.
CZavString WindowText(HWND control)
{
    int length = GetWindowTextLengthW(control);
    if (length <= 0)
        return CZavString();
    wchar_t* text = new (std::nothrow) wchar_t[length + 1];
    if (!text)
        return CZavString();
    GetWindowTextW(control, text, length + 1);
    // GetWindowTextLengthW may report more than the real length, so the string is built up to the
    // terminator and not from the length.
    CZavString result(text);
    delete[] text;
    return result;
}
} // namespace

// ---- CMessageWindowSettingsPage ----

CMessageWindowSettingsPage::CMessageWindowSettingsPage(int code, CMessageWindowSettings* settings,
                                                       MMessageWindowSettingsObserver* observer)
    : m_nCode(code), m_pObserver(observer), m_bChanged(false), m_pSettings(settings)
{
}

// The observer hears of changes here, once per page however many fields changed, and not while the
// dialog is being edited. The observer must therefore outlive the page. By then the new values are
// already in the settings record.
CMessageWindowSettingsPage::~CMessageWindowSettingsPage()
{
    if (m_bChanged && m_pObserver)
        m_pObserver->OnSettingsChanged(m_nCode);
}

// The range check keeps the index inside kPages; a code outside it gives an empty title here and
// template 0 in GetDialog.
CZavString CMessageWindowSettingsPage::GetTitle()
{
    return m_nCode >= 0 && m_nCode < ECodeCount ? ProgramText(kPages[m_nCode].titleText) : CZavString();
}

CZavArray<int> CMessageWindowSettingsPage::GetIcons()
{
    return CZavArray<int>();
}

ZavTabDlg::TDialogInfo CMessageWindowSettingsPage::GetDialog()
{
    ZavTabDlg::TDialogInfo info = {GetProgramInstance(), m_nCode >= 0 && m_nCode < ECodeCount ? kPages[m_nCode].templateId : 0};
    return info;
}

// Sets up texts, ranges and lists only; the values arrive through DoDataExchange. This has to
// happen first, because CB_SETCURSEL can't select in an empty list and an up-down control forces
// its position into its range.
void CMessageWindowSettingsPage::OnInitDialog()
{
    switch (m_nCode)
    {
    case ECodeHistory:
        SetLabels(m_hWnd, kHistoryLabels);
        break;
    case ECodeEditor:
        SetLabels(m_hWnd, kEditorLabels);
        SendDlgItemMessageW(m_hWnd, IDC_MWS_MAX_LINES_SPIN, UDM_SETRANGE32, kMinLines, kMaxLines);
        break;
    case ECodeSmilies:
        SetLabels(m_hWnd, kSmiliesLabels);
        SendDlgItemMessageW(m_hWnd, IDC_MWS_SMILIES_NUM_SPIN, UDM_SETRANGE32, kMinSmilies, kMaxSmilies);
        break;
    case ECodeReplies:
        SetLabels(m_hWnd, kRepliesLabels);
        break;
    case ECodeControlling:
        SetLabels(m_hWnd, kControllingLabels);
        for (int id : {IDC_MWS_LEFT_SK, IDC_MWS_RIGHT_SK})
        {
            // Emptied first so that a repeated initialisation does not double the entries.
            SendDlgItemMessageW(m_hWnd, id, CB_RESETCONTENT, 0, 0);
            // Each entry's index must equal its action value, so the combo boxes must not sort
            // their strings.
            for (int text : kSoftKeyTexts)
                SendDlgItemMessageW(m_hWnd, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ProgramText(text).c_str()));
        }
        break;
    default:
        break;
    }
}

// Zero copies the settings to the controls, anything else copies the controls to the settings. It
// returns 1 in either case, even without settings or a window: numbers out of range are clamped,
// not refused.
int CMessageWindowSettingsPage::DoDataExchange(int save)
{
    if (!m_pSettings || !m_hWnd)
        return 1;
    bool storing = save != 0;
    switch (m_nCode)
    {
    case ECodeHistory: ExchangeHistory(storing); break;
    case ECodeEditor: ExchangeEditor(storing); break;
    case ECodeSmilies: ExchangeSmilies(storing); break;
    case ECodeReplies: ExchangeReplies(storing); break;
    case ECodeControlling: ExchangeControlling(storing); break;
    default: break;
    }
    return 1;
}

// A control that is not on the page answers 0 and so reads as unchecked.
bool CMessageWindowSettingsPage::Checked(int id) const
{
    return SendDlgItemMessageW(m_hWnd, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CMessageWindowSettingsPage::SetCheck(int id, int value)
{
    SendDlgItemMessageW(m_hWnd, id, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Flags are compared as true or false: a field holding 2 with its box checked becomes 1 but does
// not count as a change. The field's type selects between this overload and the exact comparison
// below, which serves counts and action values.
void CMessageWindowSettingsPage::Store(int& field, int value)
{
    if ((field != 0) != (value != 0))
        m_bChanged = true;
    field = value;
}

void CMessageWindowSettingsPage::Store(unsigned int& field, unsigned int value)
{
    if (field != value)
        m_bChanged = true;
    field = value;
}

// The three fonts are not exchanged here; their buttons write to the record at once through
// ChangeFont.
void CMessageWindowSettingsPage::ExchangeHistory(bool save)
{
    CMessageWindowSettings& s = *m_pSettings;
    if (!save)
    {
        SetCheck(IDC_MWS_SHOW_NAMES, s.m_bShowNames);
        SetCheck(IDC_MWS_SHOW_TIME, s.m_bShowTime);
        SetCheck(IDC_MWS_NEW_LINE, s.m_bMsgFromNewLine);
        SetDlgItemTextW(m_hWnd, IDC_MWS_YOUR_NAME, s.m_strYourName.c_str());
        return;
    }
    Store(s.m_bShowNames, Checked(IDC_MWS_SHOW_NAMES));
    Store(s.m_bShowTime, Checked(IDC_MWS_SHOW_TIME));
    Store(s.m_bMsgFromNewLine, Checked(IDC_MWS_NEW_LINE));
    CZavString name = WindowText(GetDlgItem(IDC_MWS_YOUR_NAME));
    // Compared by content, so a name left as it was does not raise the changed flag.
    if (wcscmp(name.c_str(), s.m_strYourName.c_str()) != 0)
    {
        s.m_strYourName = name;
        m_bChanged = true;
    }
}

void CMessageWindowSettingsPage::ExchangeEditor(bool save)
{
    CMessageWindowSettings& s = *m_pSettings;
    if (!save)
    {
        SetDlgItemInt(m_hWnd, IDC_MWS_MAX_LINES, s.m_nMaxLine, FALSE);
        // The up-down control keeps a position of its own; setting it with the text lets the
        // arrows start from the number shown.
        SendDlgItemMessageW(m_hWnd, IDC_MWS_MAX_LINES_SPIN, UDM_SETPOS32, 0, static_cast<LPARAM>(s.m_nMaxLine));
        SetCheck(IDC_MWS_SEND_BUTTON, s.m_bShowSendButton);
        SetCheck(IDC_MWS_SEND_ON_ENTER, s.m_bSendOnEnter);
        SetCheck(IDC_MWS_TYPING, s.m_bTypingNotify);
        return;
    }
    // A typed count is not bounded by the arrows: 0 lines would leave no input at all.
    unsigned int lines = Clamp(GetDlgItemInt(m_hWnd, IDC_MWS_MAX_LINES, nullptr, FALSE), kMinLines, kMaxLines);
    // Shows the number that is really stored: a typed 12 turns into 5. Text that is no number
    // reads as 0 and becomes 1.
    SetDlgItemInt(m_hWnd, IDC_MWS_MAX_LINES, lines, FALSE);
    Store(s.m_nMaxLine, lines);
    Store(s.m_bShowSendButton, Checked(IDC_MWS_SEND_BUTTON));
    // These two bypass Store: the record gets the new values, but changing them alone does not
    // lead to OnSettingsChanged.
    s.m_bSendOnEnter = Checked(IDC_MWS_SEND_ON_ENTER);
    s.m_bTypingNotify = Checked(IDC_MWS_TYPING);
}

void CMessageWindowSettingsPage::ExchangeSmilies(bool save)
{
    CMessageWindowSettings& s = *m_pSettings;
    if (!save)
    {
        SetDlgItemInt(m_hWnd, IDC_MWS_SMILIES_NUM, s.m_nSmiliesNum, FALSE);
        SendDlgItemMessageW(m_hWnd, IDC_MWS_SMILIES_NUM_SPIN, UDM_SETPOS32, 0, static_cast<LPARAM>(s.m_nSmiliesNum));
        SetCheck(IDC_MWS_COMPACT, s.m_bCompactPicker);
        SetCheck(IDC_MWS_SHOW_TB, s.m_bShowToolbar);
        SetCheck(IDC_MWS_TB_SEND, s.m_bShowToolbarSend);
        SetCheck(IDC_MWS_TB_SMILIES, s.m_bShowToolbarSmilies);
        // Reads the toolbar box, so it must follow the SetCheck calls. Setting a check from code
        // sends no BN_CLICKED, so OnCommand would not do this.
        EnableToolbarOptions();
        return;
    }
    // Here 0 is a valid count, and unreadable text gives 0 too; 150 becomes 99.
    unsigned int smilies = Clamp(GetDlgItemInt(m_hWnd, IDC_MWS_SMILIES_NUM, nullptr, FALSE), kMinSmilies, kMaxSmilies);
    SetDlgItemInt(m_hWnd, IDC_MWS_SMILIES_NUM, smilies, FALSE);
    Store(s.m_nSmiliesNum, smilies);
    // Written directly, so it does not raise the changed flag.
    s.m_bCompactPicker = Checked(IDC_MWS_COMPACT);
    Store(s.m_bShowToolbar, Checked(IDC_MWS_SHOW_TB));
    Store(s.m_bShowToolbarSend, Checked(IDC_MWS_TB_SEND));
    Store(s.m_bShowToolbarSmilies, Checked(IDC_MWS_TB_SMILIES));
}

void CMessageWindowSettingsPage::ExchangeReplies(bool save)
{
    CMessageWindowSettings& s = *m_pSettings;
    HWND edit = GetDlgItem(IDC_MWS_REPLIES);
    if (!save)
    {
        SetCheck(IDC_MWS_REPLIES_AT_ONCE, s.m_bSendRepliesImmediately);
        SetCheck(IDC_MWS_REPLIES_IN_MENU, s.m_bRepliesInContextMenu);
        CZavString joined;
        for (int i = 0; i < s.m_replies.GetCount(); ++i)
        {
            // The break goes before every reply but the first, which leaves no empty line at the
            // end. Both characters are needed for a multiline edit to start a new line.
            if (i > 0)
                joined += CZavString(L"\r\n");
            joined += s.m_replies[i];
        }
        SetWindowTextW(edit, joined.c_str());
        return;
    }
    // Nothing on this page raises the changed flag, so its edits reach the record without a call
    // to the observer.
    s.m_bSendRepliesImmediately = Checked(IDC_MWS_REPLIES_AT_ONCE);
    s.m_bRepliesInContextMenu = Checked(IDC_MWS_REPLIES_IN_MENU);
    // Split at the line breaks of the text, not at the edit's display lines: a reply
    // longer than the edit is wide wraps on screen and must stay one reply.
    s.m_replies.RemoveAll();
    CZavString text = WindowText(edit);
    const wchar_t* p = text.c_str();
    // Each pass takes one line. With "Hi", an empty line and "Bye", the first pass adds "Hi", the
    // second finds end equal to p and adds nothing, and the third adds "Bye" and stops at the
    // terminator. Empty lines thus never become replies.
    while (p && *p)
    {
        const wchar_t* end = p;
        while (*end && *end != L'\r' && *end != L'\n')
            ++end;
        if (end > p)
            s.m_replies.Add(CZavString(p, static_cast<int>(end - p)));
        // Steps onto the line feed so that the pair counts as one break; a lone carriage return or
        // line feed ends a line as well.
        if (*end == L'\r' && end[1] == L'\n')
            ++end;
        // At the end of the text p stays on the terminator, which ends the loop; one step further
        // would read past the string.
        p = *end ? end + 1 : end;
    }
    s.m_replies.FreeExtra();
}

void CMessageWindowSettingsPage::ExchangeControlling(bool save)
{
    CMessageWindowSettings& s = *m_pSettings;
    if (!save)
    {
        SetCheck(IDC_MWS_VOLUME, s.m_bVolumeForScroll);
        SetCheck(IDC_MWS_CARET_LR, s.m_bCaretLeftRight);
        SetCheck(IDC_MWS_CARET_UD, s.m_bCaretUpDown);
        // The action value serves directly as the list index. One beyond the last entry clears the
        // selection, and the box shows blank.
        SendDlgItemMessageW(m_hWnd, IDC_MWS_LEFT_SK, CB_SETCURSEL, s.m_nLeftSoftKey, 0);
        SendDlgItemMessageW(m_hWnd, IDC_MWS_RIGHT_SK, CB_SETCURSEL, s.m_nRightSoftKey, 0);
        return;
    }
    s.m_bVolumeForScroll = Checked(IDC_MWS_VOLUME);
    s.m_bCaretLeftRight = Checked(IDC_MWS_CARET_LR);
    s.m_bCaretUpDown = Checked(IDC_MWS_CARET_UD);
    // No selection (a stored value outside the actions) keeps the value.
    int left = static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_MWS_LEFT_SK, CB_GETCURSEL, 0, 0));
    if (left >= 0 && left < kSoftKeyActions)
        Store(s.m_nLeftSoftKey, static_cast<unsigned int>(left));
    int right = static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_MWS_RIGHT_SK, CB_GETCURSEL, 0, 0));
    if (right >= 0 && right < kSoftKeyActions)
        Store(s.m_nRightSoftKey, static_cast<unsigned int>(right));
}

// The dialog leaves its choice in g_FontDlgFont, which is read only after OK. The description
// changes at once, without waiting for DoDataExchange, while the font handles stay as they were
// until CreateFonts runs.
void CMessageWindowSettingsPage::ChangeFont(LOGFONTW& description)
{
    CFontDlg dialog(description);
    if (dialog.DoModal(m_hWnd) != IDOK)
        return;
    // Compares all bytes, including those after the face name's terminator, so a difference there
    // alone also counts as a change.
    if (memcmp(&g_FontDlgFont, &description, sizeof(description)) != 0)
    {
        description = g_FontDlgFont;
        m_bChanged = true;
    }
}

// Walks a range of ids, so those from IDC_MWS_TB_SEND to IDC_MWS_TB_SMILIES_LABEL must stay
// consecutive, with no unrelated control among them. Disabled boxes keep their checks and are
// still stored on saving.
void CMessageWindowSettingsPage::EnableToolbarOptions()
{
    BOOL enable = Checked(IDC_MWS_SHOW_TB) ? TRUE : FALSE;
    for (int id = IDC_MWS_TB_SEND; id <= IDC_MWS_TB_SMILIES_LABEL; ++id)
        EnableWindow(GetDlgItem(id), enable);
}

void CMessageWindowSettingsPage::OnCommand(int code, int id, HWND control)
{
    if (code == BN_CLICKED && m_pSettings)
    {
        if (m_nCode == ECodeHistory && id == IDC_MWS_HEAD_FONT)
            ChangeFont(m_pSettings->m_headFont);
        else if (m_nCode == ECodeHistory && id == IDC_MWS_HEAD2_FONT)
            ChangeFont(m_pSettings->m_head2Font);
        else if (m_nCode == ECodeHistory && id == IDC_MWS_TEXT_FONT)
            ChangeFont(m_pSettings->m_textFont);
        else if (m_nCode == ECodeEditor && id == IDC_MWS_INPUT_FONT)
            ChangeFont(m_pSettings->m_editFont);
        else if (m_nCode == ECodeSmilies && id == IDC_MWS_SHOW_TB)
            EnableToolbarOptions();
    }
    // The base class gets every command, including those handled above.
    UI::CZavWMUI_SettingsPan::OnCommand(code, id, control);
}

void CMessageWindowSettingsPage::OnWindowPosChanged(WINDOWPOS* pos)
{
    // The replies take the page's height below their label.
    if (m_nCode != ECodeReplies || !pos || (pos->flags & SWP_NOSIZE))
        return;
    HWND edit = GetDlgItem(IDC_MWS_REPLIES);
    if (!edit)
        return;
    RECT rc;
    GetWindowRect(edit, &rc);
    // Two points turn the whole rectangle from screen to page coordinates, which the arithmetic
    // below needs.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    // The left margin is reused at the bottom and on the right. In a page 240 wide and 300 high
    // with the edit at left 8 and top 60, it becomes 300 - 60 - 8 = 232 high and 240 - 16 = 224
    // wide. A page too low for any height leaves the edit as it is.
    int height = GetClientHeight() - rc.top - (rc.left > 0 ? rc.left : 0);
    if (height > 0)
        SetWindowPos(edit, nullptr, 0, 0, GetClientWidth() - 2 * rc.left, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HBRUSH CMessageWindowSettingsPage::GetBkBrush()
{
    return GetDialogBkBrush();
}

COLORREF CMessageWindowSettingsPage::GetTextColor()
{
    return GetDialogTextColor();
}

// ---- CMessageWindowSettingsDlg ----

CMessageWindowSettingsDlg::CMessageWindowSettingsDlg(CMessageWindowSettings* settings,
                                                     MMessageWindowSettingsObserver* observer)
    : CTabbedPagesDlg(kTextApply, kTextCancel), m_pSettings(settings), m_pObserver(observer)
{
}

// Returns when the dialog has closed, so the settings and the observer must live that long. If the
// dialog can't be allocated, nothing is shown and the caller is not told.
void CMessageWindowSettingsDlg::Run(HWND parent, CMessageWindowSettings* settings, MMessageWindowSettingsObserver* observer)
{
    CMessageWindowSettingsDlg* dialog = new (std::nothrow) CMessageWindowSettingsDlg(settings, observer);
    if (!dialog)
        return;
    dialog->DoModal(parent);
    delete dialog;
}

// Each page gets the same settings record and observer. The pages are handed over through the list
// and no pointer to them is kept here; deleting them is what reports their changes.
void CMessageWindowSettingsDlg::GetPages(CZavArray<ZavTabDlg::IPan*>& pages, int& first)
{
    first = 0;
    for (int code = 0; code < CMessageWindowSettingsPage::ECodeCount; ++code)
    {
        CMessageWindowSettingsPage* page = new (std::nothrow) CMessageWindowSettingsPage(code, m_pSettings, m_pObserver);
        // A page that can't be allocated is left out and later ones move up, so a position in the
        // list need not equal the page code. Each page carries its own code and still shows the
        // right content.
        if (page)
            pages.Add(page);
    }
}
