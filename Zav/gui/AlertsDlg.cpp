// The alerts editor's two dialogs.
#include "AlertsDlg.h"
#include "Alerts.h"
#include "FileBrowserDlg.h"
#include "GlobalSettings.h"
#include "OptionsEditorsList.h"
#include "OptionsEditorsRes.h"
#include "PopupMenu.h"
#include "ProgramTexts.h"
#include "SkinControls.h"
#include <commctrl.h>

namespace
{
const int kTextOk = 228, kTextCancel = 229, kTextMenu = 231, kTextChange = 237, kTextDefault = 238;
const int kTextFirstAlert = 197; // "Incoming message", "Message sent", "Contact online"
const int kTextAlertOn = 262, kTextSoundOn = 263, kTextSoundFile = 264, kTextVibra = 265;
const int kImageDefault = 58, kImageCancel = 64;
const int kVibraChars = 32;

CAlerts* s_pEditorPlayer = nullptr;

bool IsChecked(HWND dialog, int id)
{
    return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(HWND dialog, int id, bool on)
{
    SendDlgItemMessageW(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Enable(HWND dialog, int id, bool on)
{
    if (HWND item = GetDlgItem(dialog, id))
        EnableWindow(item, on ? TRUE : FALSE);
}

// A stored flag other than 1 stays as it is while its box still shows it set.
void StoreFlag(unsigned int& field, bool value)
{
    if ((field != 0) != value)
        field = value ? 1 : 0;
}
} // namespace

void SetAlertsEditorPlayer(CAlerts* player)
{
    s_pEditorPlayer = player;
}

CAlerts* GetAlertsEditorPlayer()
{
    return s_pEditorPlayer;
}

// ---- CAlertsDlg ----

CAlertsDlg::CAlertsDlg(const CAlertList& alerts) : m_alerts(alerts), m_nPreviewedRow(-1) {}

CAlertsDlg::~CAlertsDlg() {}

int CAlertsDlg::DoModal(HWND parent)
{
    InitProgramControls();
    return CZavWMUI_Dlg::DoModal(IDD_OE_ALERTS, GetProgramInstance(), parent);
}

int CAlertsDlg::GetSelectedRow() const
{
    return EditorListSelection(GetDlgItem(IDC_OE_LIST));
}

void CAlertsDlg::OnInitDialog()
{
    CZavWMUI_BigDlg::OnInitDialog();
    HWND list = GetDlgItem(IDC_OE_LIST);
    Layout();
    PrepareEditorList(list, 0);
    for (int i = 0; i < ZAV_ALERT_COUNT; ++i)
        InsertEditorListRow(list, i, ProgramText(kTextFirstAlert + i), i);
    // The first row is where the editor starts, not a choice of the user: no preview.
    SelectEditorListRow(list, 0);
    m_nPreviewedRow = 0;
    ListViewApplySkin(list);
    SetFocus(list);
}

void CAlertsDlg::Layout()
{
    HWND list = GetDlgItem(IDC_OE_LIST);
    if (!list)
        return;
    RECT client;
    GetClientRect(m_hWnd, &client);
    SetWindowPos(list, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    FitEditorListColumn(list, 0);
}

void CAlertsDlg::OnWindowPosChanged(WINDOWPOS* pos)
{
    if (pos && !(pos->flags & SWP_NOSIZE))
        Layout();
}

void CAlertsDlg::OnNotify(HWND from, int id, int code, NMHDR* header)
{
    if (id != IDC_OE_LIST || from != GetDlgItem(IDC_OE_LIST))
        return;
    if (code == static_cast<int>(LVN_ITEMACTIVATE))
    {
        ChangeSelected();
        return;
    }
    if (code != static_cast<int>(LVN_ITEMCHANGED))
        return;
    const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(header);
    if (!(change->uChanged & LVIF_STATE) || change->iItem < 0)
        return;
    bool was = (change->uOldState & LVIS_SELECTED) != 0, is = (change->uNewState & LVIS_SELECTED) != 0;
    if (was && !is && change->iItem == m_nPreviewedRow)
        m_nPreviewedRow = -1;
    // Focus and repeated state changes of the same row are no new choice.
    if (is && !was && change->iItem != m_nPreviewedRow && GetFocus() == from)
    {
        m_nPreviewedRow = change->iItem;
        PlayPreview(change->iItem);
    }
}

void CAlertsDlg::PlayPreview(int row)
{
    if (s_pEditorPlayer && row >= 0 && row < m_alerts.GetCount())
        s_pEditorPlayer->PlayRecord(m_alerts[row]);
}

void CAlertsDlg::ChangeSelected()
{
    int row = GetSelectedRow();
    if (row < 0 || row >= m_alerts.GetCount())
        return;
    CAlertRecord edited = m_alerts[row];
    CAlertSettingsDlg settings(&edited);
    if (settings.DoModal(m_hWnd) == IDOK)
        m_alerts[row] = edited;
}

void CAlertsDlg::RunCommand(int command)
{
    switch (command)
    {
    case CmdChange:
        ChangeSelected();
        break;
    case CmdDefault:
    {
        CGlobalSettings* settings = GetGlobalSettings();
        CAlertList defaults;
        if (settings)
            LoadAlertPack(settings->m_alerts.m_strPackName, defaults);
        else
            SetDefaultAlerts(defaults);
        m_alerts = defaults;
        if (HWND list = GetDlgItem(IDC_OE_LIST))
            InvalidateRect(list, nullptr, TRUE);
        break;
    }
    case CmdCancel:
        EndDialog(IDCANCEL);
        break;
    default:
        break;
    }
}

void CAlertsDlg::ShowMenu()
{
    CPopupMenu menu;
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, ProgramText(kTextChange), CmdChange, nullptr, nullptr,
                                false));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, kImageDefault, ProgramText(kTextDefault), CmdDefault,
                                nullptr, nullptr, false));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, kImageCancel, ProgramText(kTextCancel), CmdCancel,
                                nullptr, nullptr, false));
    CGlobalSettings* settings = GetGlobalSettings();
    PopupMenuChoice choice = ShowPopupMenuAtBottomRight(menu, m_hWnd, settings && settings->m_bFullScreen);
    if (choice.commandId >= 0)
        RunCommand(choice.commandId);
}

int CAlertsDlg::GetSoftKeyCap(TSoftKey key, CZavString& caption)
{
    caption = ProgramText(key == ESoftKeyLeft ? kTextOk : kTextMenu);
    return 1;
}

void CAlertsDlg::OnSoftKey(TSoftKey key)
{
    if (key == ESoftKeyLeft)
        EndDialog(IDOK);
    else
        ShowMenu();
}

HBRUSH CAlertsDlg::GetBkBrush()
{
    return GetDialogBkBrush();
}

COLORREF CAlertsDlg::GetTextColor()
{
    return GetDialogTextColor();
}

// ---- CAlertSettingsDlg ----

CAlertSettingsDlg::CAlertSettingsDlg(CAlertRecord* record) : m_pRecord(record) {}

CAlertSettingsDlg::~CAlertSettingsDlg() {}

int CAlertSettingsDlg::DoModal(HWND parent)
{
    if (!m_pRecord)
        return -1;
    InitProgramControls();
    return CZavWMUI_Dlg::DoModal(IDD_OE_ALERTSETTINGS, GetProgramInstance(), parent);
}

void CAlertSettingsDlg::OnInitDialog()
{
    CZavWMUI_BigDlg::OnInitDialog();
    SetItemText(m_hWnd, IDC_OE_ALERT_ON, kTextAlertOn);
    SetItemText(m_hWnd, IDC_OE_SOUND_ON, kTextSoundOn);
    SetItemText(m_hWnd, IDC_OE_SOUNDFILE_LABEL, kTextSoundFile);
    SetItemText(m_hWnd, IDC_OE_VIBRA_LABEL, kTextVibra);
    SetItemText(m_hWnd, IDC_OE_SOUNDFILE_CHANGE, kTextChange);
    SendDlgItemMessageW(m_hWnd, IDC_OE_VIBRA, EM_LIMITTEXT, kVibraChars, 0);
}

int CAlertSettingsDlg::DoDataExchange(int save)
{
    if (!m_pRecord)
        return 0;
    if (save)
    {
        StoreFlag(m_pRecord->m_nOn, IsChecked(m_hWnd, IDC_OE_ALERT_ON));
        StoreFlag(m_pRecord->m_nSoundOn, IsChecked(m_hWnd, IDC_OE_SOUND_ON));
        m_pRecord->m_strSoundFile = m_strSoundFile;
        wchar_t text[kVibraChars + 1] = {};
        GetDlgItemTextW(m_hWnd, IDC_OE_VIBRA, text, kVibraChars + 1);
        m_pRecord->m_nVibraCode = VibraCodeFromText(CZavString(text));
        return 1;
    }
    SetChecked(m_hWnd, IDC_OE_ALERT_ON, m_pRecord->m_nOn != 0);
    SetChecked(m_hWnd, IDC_OE_SOUND_ON, m_pRecord->m_nSoundOn != 0);
    m_strSoundFile = m_pRecord->m_strSoundFile;
    SetDlgItemTextW(m_hWnd, IDC_OE_SOUNDFILE, m_strSoundFile.c_str());
    wchar_t text[kVibraChars + 1] = {};
    VibraCodeToText(m_pRecord->m_nVibraCode, text);
    SetDlgItemTextW(m_hWnd, IDC_OE_VIBRA, text);
    ApplyEnabling();
    return 1;
}

void CAlertSettingsDlg::ApplyEnabling()
{
    bool on = IsChecked(m_hWnd, IDC_OE_ALERT_ON);
    bool sound = on && IsChecked(m_hWnd, IDC_OE_SOUND_ON);
    Enable(m_hWnd, IDC_OE_SOUND_ON, on);
    Enable(m_hWnd, IDC_OE_VIBRA_LABEL, on);
    Enable(m_hWnd, IDC_OE_VIBRA, on);
    Enable(m_hWnd, IDC_OE_SOUNDFILE_LABEL, sound);
    Enable(m_hWnd, IDC_OE_SOUNDFILE, sound);
    Enable(m_hWnd, IDC_OE_SOUNDFILE_CHANGE, sound);
}

void CAlertSettingsDlg::ChooseSoundFile()
{
    CFileBrowserDlg browser(L"*.wav;", CFileBrowserDlg::EModeOpen);
    if (browser.DoModal(m_hWnd) != IDOK)
        return;
    // Kept in the dialog: the record takes it only with OK.
    m_strSoundFile = CZavString(g_szFileBrowserResult);
    SetDlgItemTextW(m_hWnd, IDC_OE_SOUNDFILE, m_strSoundFile.c_str());
}

void CAlertSettingsDlg::OnCommand(int code, int id, HWND control)
{
    if ((id == IDC_OE_ALERT_ON || id == IDC_OE_SOUND_ON) && code == BN_CLICKED)
    {
        ApplyEnabling();
        return;
    }
    if (id == IDC_OE_SOUNDFILE_CHANGE && code == BN_CLICKED)
    {
        ChooseSoundFile();
        return;
    }
    CZavWMUI_BigDlg::OnCommand(code, id, control);
}

int CAlertSettingsDlg::GetSoftKeyCap(TSoftKey key, CZavString& caption)
{
    caption = ProgramText(key == ESoftKeyLeft ? kTextOk : kTextCancel);
    return 1;
}

void CAlertSettingsDlg::OnSoftKey(TSoftKey key)
{
    EndDialog(key == ESoftKeyLeft ? IDOK : IDCANCEL);
}

HBRUSH CAlertSettingsDlg::GetBkBrush()
{
    return GetDialogBkBrush();
}

COLORREF CAlertSettingsDlg::GetTextColor()
{
    return GetDialogTextColor();
}
