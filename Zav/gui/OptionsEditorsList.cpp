// The editors' list controls.
#include "OptionsEditorsList.h"
#include "HIDPI.h"
#include "SkinBackground.h"
#include <commctrl.h>

namespace
{
// Sets up, fills and paints the one-column list controls that several option windows share.
// PrepareEditorList comes first: it hooks the list's window procedure, keeping the previous one in
// a window property, and leaves a single empty column. Rows then carry a text and a caller's
// value, read back by index. For painting, the owner calls DrawEditorRowBackground before
// DrawEditorRowText, because the first sets the colours the second draws with.
const wchar_t kOldProc[] = L"ZavEditorListProc";

LRESULT CALLBACK WantEnterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC old = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kOldProc));
    if (!old)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_GETDLGCODE)
    {
        // The list's own answer is kept and only extended. The message pointer is null when the
        // dialog manager asks in general and not about one key.
        LRESULT code = CallWindowProcW(old, hwnd, message, wParam, lParam);
        MSG* msg = reinterpret_cast<MSG*>(lParam);
        if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    if (message == WM_NCDESTROY)
    {
        // Last message of the window: the property goes and the old procedure returns, while the
        // local copy still passes this message on.
        RemovePropW(hwnd, kOldProc);
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    }
    return CallWindowProcW(old, hwnd, message, wParam, lParam);
}

bool HasFocus(const DRAWITEMSTRUCT* item)
{
    return GetFocus() == item->hwndItem;
}
} // namespace

void PrepareEditorList(HWND list, int less)
{
    if (!list)
        return;
    // The lists may be prepared again, but hooked only once: a second pass would save
    // WantEnterProc as its own predecessor and it would call itself without end. The property is
    // set before the procedure, which looks it up on each message.
    if (!GetPropW(list, kOldProc))
    {
        LONG_PTR old = GetWindowLongPtrW(list, GWLP_WNDPROC);
        SetPropW(list, kOldProc, reinterpret_cast<HANDLE>(old));
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WantEnterProc));
    }
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    // Column 0 is deleted until the list reports failure, meaning none is left.
    while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0))
        ;
    LVCOLUMNW column = {};
    column.mask = LVCF_WIDTH;
    column.cx = 10;
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    FitEditorListColumn(list, less);
}

void FitEditorListColumn(HWND list, int less)
{
    RECT client;
    if (!list || !GetClientRect(list, &client))
        return;
    // The floor of 1 matters because -1 and -2 ask a list view for automatic sizing. A client
    // width of 200 less 30 gives 170; 20 less 30 gives 1.
    int width = client.right - client.left - less;
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, width > 1 ? width : 1);
}

void RemeasureEditorList(HWND list)
{
    RECT rc;
    if (!list || !GetWindowRect(list, &rc))
        return;
    // A list asks again when its size changes: one pixel taller, then back.
    const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(list, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top + 1, flags);
    SetWindowPos(list, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top, flags);
}

int EditorListSelection(HWND list)
{
    return list ? static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)) : -1;
}

void SelectEditorListRow(HWND list, int row)
{
    if (!list)
        return;
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    if (row < 0)
    {
        // Item -1 addresses all rows, and the zero state under this mask clears both selection and
        // focus.
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
        return;
    }
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
}

int InsertEditorListRow(HWND list, int index, const CZavString& text, LPARAM value)
{
    CZavString copy(text);
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(copy.c_str());
    item.lParam = value;
    return static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

LPARAM EditorListRowValue(HWND list, int row)
{
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // Failure also gives 0, so a caller that stores 0 as a value can't tell the two apart.
    if (!list || row < 0 || !SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return 0;
    return item.lParam;
}

void DrawEditorRowBackground(const DRAWITEMSTRUCT* item)
{
    bool selected = (item->itemState & ODS_SELECTED) != 0;
    bool focus = HasFocus(item);
    // An unselected row is not filled and keeps the background already there.
    if (selected)
        FillRect(item->hDC, &item->rcItem, GetSysColorBrush(focus ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    SetTextColor(item->hDC, selected && focus ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSkinColor(21));
    SetBkMode(item->hDC, TRANSPARENT);
}

void DrawEditorRowText(const DRAWITEMSTRUCT* item, int left, const CZavString& text)
{
    RECT rc = item->rcItem;
    rc.left = left;
    CZavString copy(text);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(item->hwndItem, WM_GETFONT, 0, 0));
    // The device context belongs to the caller, so its previous font is put back after drawing.
    HGDIOBJ old = font ? SelectObject(item->hDC, font) : nullptr;
    DrawTextW(item->hDC, copy.c_str(), -1, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (old)
        SelectObject(item->hDC, old);
}

UINT EditorListRowHeight(HWND list)
{
    // The image height is the minimum and a taller font raises it. Unscaled, text 13 high gives 16
    // + 4 = 20, and text 20 high gives 20 + 4 = 24.
    int height = HIDPI_ScaleY(16);
    HFONT font = list ? reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)) : nullptr;
    HDC dc = GetDC(list);
    if (dc)
    {
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        TEXTMETRICW metrics;
        if (GetTextMetricsW(dc, &metrics) && metrics.tmHeight > height)
            height = metrics.tmHeight;
        if (old)
            SelectObject(dc, old);
        ReleaseDC(list, dc);
    }
    return static_cast<UINT>(height + HIDPI_ScaleY(4));
}
