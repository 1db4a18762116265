// The skin colours editor.
#include "SkinColorsDlg.h"
#include "CommonDlgs.h"
#include "FileBrowserDlg.h"
#include "GlobalSettings.h"
#include "HIDPI.h"
#include "OptionsEditorsList.h"
#include "OptionsEditorsRes.h"
#include "PopupMenu.h"
#include "ProgramTexts.h"
#include "SkinControls.h"
#include <commctrl.h>
#include <string.h>

namespace
{
const int kTextOk = 228, kTextCancel = 229, kTextMenu = 231;
const int kTextChange = 237, kTextDefault = 238, kTextLoad = 239, kTextSave = 240;
// The names follow the order of the colour table, so colour i is named by text 165 + i; colour 21
// has text 186.
const int kTextFirstColor = 165; // "Account name text" .. "Menu separator"
const int kImageDefault = 58, kImageLoad = 62, kImageSave = 59, kImageCancel = 64;
const wchar_t kSchemeFilter[] = L"*.ini;";
} // namespace

CSkinColorsDlg::CSkinColorsDlg(const COLORREF* colors)
{
    // Copies the whole table, so the caller must pass ZAV_SKIN_COLOR_COUNT colours. The edits then
    // touch only this copy, and Cancel needs no undo.
    memcpy(m_colors, colors, sizeof(m_colors));
}

CSkinColorsDlg::~CSkinColorsDlg() {}

int CSkinColorsDlg::DoModal(HWND parent)
{
    InitProgramControls();
    return CZavWMUI_Dlg::DoModal(IDD_OE_SKINCOLORS, GetProgramInstance(), parent);
}

int CSkinColorsDlg::GetSelectedRow() const
{
    return EditorListSelection(GetDlgItem(IDC_OE_LIST));
}

void CSkinColorsDlg::OnInitDialog()
{
    CZavWMUI_BigDlg::OnInitDialog();
    HWND list = GetDlgItem(IDC_OE_LIST);
    // The list needs its final size before the skin is applied below, because the background
    // bitmap is made for the client size of that moment.
    Layout();
    RemeasureEditorList(list);
    PrepareEditorList(list, GetSystemMetrics(SM_CXVSCROLL));
    // Row number, colour index and text offset are one and the same number; drawing and editing
    // rely on it, so the rows must not be sorted.
    for (int i = 0; i < ZAV_SKIN_COLOR_COUNT; ++i)
        InsertEditorListRow(list, i, ProgramText(kTextFirstColor + i), i);
    SelectEditorListRow(list, 0);
    ListViewApplySkin(list);
    SetFocus(list);
}

// Lets the list fill the client area, then refits its column to the new width less a scroll bar.
// Without the list there is nothing to do, so a size change that comes before the controls exist
// is skipped.
void CSkinColorsDlg::Layout()
{
    HWND list = GetDlgItem(IDC_OE_LIST);
    if (!list)
        return;
    RECT client;
    GetClientRect(m_hWnd, &client);
    SetWindowPos(list, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    FitEditorListColumn(list, GetSystemMetrics(SM_CXVSCROLL));
}

void CSkinColorsDlg::OnWindowPosChanged(WINDOWPOS* pos)
{
    // SWP_NOSIZE marks a plain move or a change of z-order, which leaves the list's size as it
    // was.
    if (pos && !(pos->flags & SWP_NOSIZE))
        Layout();
}

void CSkinColorsDlg::OnNotify(HWND from, int id, int code, NMHDR* /*header*/)
{
    // The LVN codes are negative numbers written as unsigned ones, hence the cast before comparing
    // with the int code.
    if (id == IDC_OE_LIST && from == GetDlgItem(IDC_OE_LIST) && code == static_cast<int>(LVN_ITEMACTIVATE))
        ChangeSelected();
}

void CSkinColorsDlg::OnMeasureItem(int id, MEASUREITEMSTRUCT* item)
{
    // One height serves all rows, so the item asked about does not matter.
    if (id == IDC_OE_LIST)
        item->itemHeight = EditorListRowHeight(GetDlgItem(IDC_OE_LIST));
}

void CSkinColorsDlg::OnDrawItem(int id, DRAWITEMSTRUCT* item)
{
    // The comparison is unsigned, so an itemID of -1, which stands for no item, is turned away too
    // instead of indexing m_colors.
    if (id != IDC_OE_LIST || item->itemID >= static_cast<UINT>(ZAV_SKIN_COLOR_COUNT))
        return;
    DrawEditorRowBackground(item);
    // Unscaled, a row starting at x 0 gets its sample from 1 to 15 and its text from 20.
    RECT sample = item->rcItem;
    sample.left += HIDPI_ScaleX(1);
    sample.right = sample.left + HIDPI_ScaleX(14);
    sample.top += HIDPI_ScaleY(1);
    sample.bottom -= HIDPI_ScaleY(1);
    HBRUSH brush = CreateSolidBrush(m_colors[item->itemID]);
    if (brush)
    {
        FillRect(item->hDC, &sample, brush);
        DeleteObject(brush);
    }
    // A sample in the list's own colour would not show without its edge.
    FrameRect(item->hDC, &sample, GetSysColorBrush(COLOR_GRAYTEXT));
    DrawEditorRowText(item, sample.right + HIDPI_ScaleX(5), ProgramText(kTextFirstColor + static_cast<int>(item->itemID)));
}

void CSkinColorsDlg::ChangeSelected()
{
    int row = GetSelectedRow();
    // Without a selection there is no colour to edit, and the row is used as an index right below.
    if (row < 0 || row >= ZAV_SKIN_COLOR_COUNT)
        return;
    CColorDlg picker(m_colors[row]);
    if (picker.DoModal(m_hWnd) != IDOK)
        return;
    // The picker hands its result back in a global, so it is read at once, before another picker
    // can replace it.
    m_colors[row] = g_ColorDlgColor;
    // Only this row shows the colour; the commands that replace the whole table invalidate the
    // whole list instead.
    if (HWND list = GetDlgItem(IDC_OE_LIST))
        SendMessageW(list, LVM_REDRAWITEMS, row, row);
}

void CSkinColorsDlg::LoadScheme()
{
    CFileBrowserDlg browser(kSchemeFilter, CFileBrowserDlg::EModeOpen);
    if (browser.DoModal(m_hWnd) != IDOK)
        return;
    // Replaces colours in the dialog's copy only; the caller sees them after OK, as with a colour
    // changed by hand.
    ColorScheme::LoadFile(g_szFileBrowserResult, m_colors);
    if (HWND list = GetDlgItem(IDC_OE_LIST))
        InvalidateRect(list, nullptr, TRUE);
}

void CSkinColorsDlg::SaveScheme()
{
    CFileBrowserDlg browser(kSchemeFilter, CFileBrowserDlg::EModeSave);
    if (browser.DoModal(m_hWnd) != IDOK)
        return;
    // Writes the colours as they stand in the dialog, so the file keeps them even if the dialog is
    // cancelled afterwards.
    ColorScheme::SaveFile(g_szFileBrowserResult, m_colors);
}

void CSkinColorsDlg::RunCommand(int command)
{
    switch (command)
    {
    case CmdChange:
        ChangeSelected();
        break;
    case CmdDefault:
    {
        // The stored skin, not one chosen on the Interface page and not yet applied.
        CGlobalSettings* settings = GetGlobalSettings();
        // Without global settings the skin's name is unknown, and the built-in default colours
        // take its place.
        if (settings)
            LoadSkinColors(settings->m_interface.m_strSkinName, m_colors);
        else
            GetDefaultSkinColors(m_colors);
        if (HWND list = GetDlgItem(IDC_OE_LIST))
            InvalidateRect(list, nullptr, TRUE);
        break;
    }
    case CmdLoad:
        LoadScheme();
        break;
    case CmdSave:
        SaveScheme();
        break;
    case CmdCancel:
        EndDialog(IDCANCEL);
        break;
    default:
        break;
    }
}

void CSkinColorsDlg::ShowMenu()
{
    CPopupMenu menu;
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, ProgramText(kTextChange), CmdChange, nullptr, nullptr,
                                false));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, kImageDefault, ProgramText(kTextDefault), CmdDefault,
                                nullptr, nullptr, false));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, kImageLoad, ProgramText(kTextLoad), CmdLoad, nullptr,
                                nullptr, false));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, kImageSave, ProgramText(kTextSave), CmdSave, nullptr,
                                nullptr, false));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_SEPARATOR));
    menu.AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, kImageCancel, ProgramText(kTextCancel), CmdCancel,
                                nullptr, nullptr, false));
    CGlobalSettings* settings = GetGlobalSettings();
    PopupMenuChoice choice = ShowPopupMenuAtBottomRight(menu, m_hWnd, settings && settings->m_bFullScreen);
    // A negative id counts as no choice; the commands themselves start at 1.
    if (choice.commandId >= 0)
        RunCommand(choice.commandId);
}

int CSkinColorsDlg::GetSoftKeyCap(TSoftKey key, CZavString& caption)
{
    caption = ProgramText(key == ESoftKeyLeft ? kTextOk : kTextMenu);
    return 1;
}

void CSkinColorsDlg::OnSoftKey(TSoftKey key)
{
    // The left key accepts the colours. The right key only opens the menu, so Cancel is reached
    // through the menu's last command.
    if (key == ESoftKeyLeft)
        EndDialog(IDOK);
    else
        ShowMenu();
}

HBRUSH CSkinColorsDlg::GetBkBrush()
{
    return GetDialogBkBrush();
}

COLORREF CSkinColorsDlg::GetTextColor()
{
    return GetDialogTextColor();
}
