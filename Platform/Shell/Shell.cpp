// The device shell's dialog, soft-key bar, activation and full-screen calls on the desktop.
#include "Shell.h"
#include "ShellPaint.h"
#include <commctrl.h>
#include <string>
#include <vector>

namespace ShellPaint
{
int ScreenDpi()
{
    HDC dc = GetDC(nullptr);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc)
        ReleaseDC(nullptr, dc);
    return dpi > 0 ? dpi : 96;
}

int Scale(int value)
{
    return (value * ScreenDpi() + 48) / 96;
}

RECT WorkArea()
{
    RECT rc = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &rc, 0);
    return rc;
}

HFONT MakeFont(int points, bool bold)
{
    LOGFONTW lf = {};
    lf.lfHeight = -MulDiv(points, ScreenDpi(), 72);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    lstrcpyW(lf.lfFaceName, L"Tahoma");
    return CreateFontIndirectW(&lf);
}

void Gradient(HDC dc, const RECT& rc, COLORREF top, COLORREF bottom)
{
    int height = rc.bottom - rc.top;
    for (int y = 0; y < height; ++y)
    {
        int r = GetRValue(top) + (GetRValue(bottom) - GetRValue(top)) * y / (height > 1 ? height - 1 : 1);
        int g = GetGValue(top) + (GetGValue(bottom) - GetGValue(top)) * y / (height > 1 ? height - 1 : 1);
        int b = GetBValue(top) + (GetBValue(bottom) - GetBValue(top)) * y / (height > 1 ? height - 1 : 1);
        RECT line = {rc.left, rc.top + y, rc.right, rc.top + y + 1};
        HBRUSH brush = CreateSolidBrush(RGB(r, g, b));
        FillRect(dc, &line, brush);
        DeleteObject(brush);
    }
}
} // namespace ShellPaint

using namespace ShellPaint;

namespace
{
HINSTANCE s_hInstance = nullptr;
bool s_bSipUp = false;
DWORD s_dwFullScreen = 0;
bool s_bTrayHidden = false;

// Window properties of a shell-initialised window: its flags, its bar, its caption control.
const wchar_t kPropFlags[] = L"ZavShell.InitFlags";
const wchar_t kPropBar[] = L"ZavShell.MenuBar";
const wchar_t kPropTitle[] = L"ZavShell.TitleButton";
const UINT_PTR kSubclassId = 0x5A56;
// Like the device's soft-key bar, the bar stays in front of every ordinary window; a later
// dialog's in front of an earlier one's.
const DWORD kShellExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
// Hit-test code of the caption's Done/Cancel control (unused by the default procedure).
const LRESULT kHitTitleButton = HTOBJECT;
// Marks a window that went through SHInitDialog even with no flags.
const DWORD kFlagInitialised = 0x80000000;

// The device's soft-key bar is 26 pixels high at 96 dpi.
int BarHeight()
{
    return Scale(26);
}

// ---- Soft-key bar ----

struct SoftKey
{
    int id;
    std::wstring text;
    bool enabled;
    HMENU popup;
    LPARAM data;
};

struct MenuBar
{
    HWND owner;
    HMENU menu;
    bool ownsMenu;
    std::vector<SoftKey> keys;
    int pressed;
    HFONT font;
};

MenuBar* BarOf(HWND bar)
{
    return reinterpret_cast<MenuBar*>(GetWindowLongPtrW(bar, GWLP_USERDATA));
}

int KeyIndexById(MenuBar* mb, int id)
{
    for (size_t i = 0; i < mb->keys.size(); ++i)
        if (mb->keys[i].id == id)
            return static_cast<int>(i);
    return -1;
}

RECT KeyRect(HWND bar, MenuBar* mb, int index)
{
    RECT rc;
    GetClientRect(bar, &rc);
    int n = mb->keys.empty() ? 1 : static_cast<int>(mb->keys.size());
    int width = rc.right - rc.left;
    RECT key = {width * index / n, rc.top, width * (index + 1) / n, rc.bottom};
    return key;
}

int KeyAt(HWND bar, MenuBar* mb, int x, int y)
{
    POINT pt = {x, y};
    for (size_t i = 0; i < mb->keys.size(); ++i)
    {
        RECT rc = KeyRect(bar, mb, static_cast<int>(i));
        if (PtInRect(&rc, pt))
            return static_cast<int>(i);
    }
    return -1;
}

void PaintBar(HWND bar, MenuBar* mb, HDC dc)
{
    RECT rc;
    GetClientRect(bar, &rc);
    Gradient(dc, rc, RGB(92, 98, 110), RGB(18, 20, 26));
    HPEN light = CreatePen(PS_SOLID, 1, RGB(150, 156, 168));
    HPEN old = static_cast<HPEN>(SelectObject(dc, light));
    MoveToEx(dc, rc.left, rc.top, nullptr);
    LineTo(dc, rc.right, rc.top);
    HFONT oldFont = static_cast<HFONT>(SelectObject(dc, mb->font));
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < mb->keys.size(); ++i)
    {
        RECT key = KeyRect(bar, mb, static_cast<int>(i));
        if (static_cast<int>(i) == mb->pressed)
        {
            RECT inner = {key.left + 1, key.top + 1, key.right - 1, key.bottom};
            Gradient(dc, inner, RGB(70, 120, 200), RGB(20, 60, 140));
        }
        if (i > 0)
        {
            MoveToEx(dc, key.left, key.top + Scale(4), nullptr);
            LineTo(dc, key.left, key.bottom - Scale(4));
        }
        SetTextColor(dc, mb->keys[i].enabled ? RGB(255, 255, 255) : RGB(128, 128, 128));
        DrawTextW(dc, mb->keys[i].text.c_str(), -1, &key, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, old);
    DeleteObject(light);
}

void FireKey(HWND bar, MenuBar* mb, int index)
{
    SoftKey& key = mb->keys[index];
    if (!key.enabled)
        return;
    if (key.popup)
    {
        RECT rc = KeyRect(bar, mb, index);
        POINT pt = {index == 0 ? rc.left : rc.right, rc.top};
        ClientToScreen(bar, &pt);
        UINT align = index == 0 ? TPM_LEFTALIGN : TPM_RIGHTALIGN;
        TrackPopupMenuEx(key.popup, align | TPM_BOTTOMALIGN, pt.x, pt.y, mb->owner, nullptr);
        return;
    }
    PostMessageW(mb->owner, WM_COMMAND, MAKEWPARAM(key.id, 0), 0);
}

LRESULT GetButton(MenuBar* mb, WPARAM index, TBBUTTON* button)
{
    if (!button || index >= mb->keys.size())
        return FALSE;
    const SoftKey& key = mb->keys[index];
    ZeroMemory(button, sizeof(*button));
    button->iBitmap = I_IMAGENONE;
    button->idCommand = key.id;
    button->fsState = key.enabled ? TBSTATE_ENABLED : 0;
    button->fsStyle = BTNS_BUTTON | (key.popup ? BTNS_DROPDOWN : 0);
    button->dwData = key.data;
    button->iString = reinterpret_cast<INT_PTR>(key.text.c_str());
    return TRUE;
}

LRESULT ButtonInfo(HWND bar, MenuBar* mb, WPARAM which, TBBUTTONINFOW* info, bool set)
{
    if (!info || info->cbSize < sizeof(TBBUTTONINFOW))
        return set ? FALSE : -1;
    int index = (info->dwMask & TBIF_BYINDEX) ? static_cast<int>(which) : KeyIndexById(mb, static_cast<int>(which));
    if (index < 0 || index >= static_cast<int>(mb->keys.size()))
        return set ? FALSE : -1;
    SoftKey& key = mb->keys[index];
    if (set)
    {
        if (info->dwMask & TBIF_TEXT)
            key.text = info->pszText ? info->pszText : L"";
        if (info->dwMask & TBIF_STATE)
            key.enabled = (info->fsState & TBSTATE_ENABLED) != 0;
        if (info->dwMask & TBIF_COMMAND)
            key.id = info->idCommand;
        if (info->dwMask & TBIF_LPARAM)
            key.data = info->lParam;
        InvalidateRect(bar, nullptr, FALSE);
        return TRUE;
    }
    if (info->dwMask & TBIF_COMMAND)
        info->idCommand = key.id;
    if (info->dwMask & TBIF_STATE)
        info->fsState = key.enabled ? TBSTATE_ENABLED : 0;
    if (info->dwMask & TBIF_STYLE)
        info->fsStyle = BTNS_BUTTON | (key.popup ? BTNS_DROPDOWN : 0);
    if (info->dwMask & TBIF_LPARAM)
        info->lParam = key.data;
    if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0)
        lstrcpynW(info->pszText, key.text.c_str(), info->cchText);
    return index;
}

LRESULT CALLBACK BarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    MenuBar* mb = BarOf(hwnd);
    if (!mb)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg)
    {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintBar(hwnd, mb, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    {
        int index = KeyAt(hwnd, mb, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        if (index >= 0 && mb->keys[index].enabled)
        {
            mb->pressed = index;
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP:
    {
        int pressed = mb->pressed;
        int index = KeyAt(hwnd, mb, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        mb->pressed = -1;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        if (pressed >= 0 && pressed == index)
            FireKey(hwnd, mb, index);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (mb->pressed >= 0)
        {
            mb->pressed = -1;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case TB_BUTTONCOUNT:
        return static_cast<LRESULT>(mb->keys.size());
    case TB_GETBUTTON:
        return GetButton(mb, wParam, reinterpret_cast<TBBUTTON*>(lParam));
    case TB_COMMANDTOINDEX:
        return KeyIndexById(mb, static_cast<int>(wParam));
    case TB_GETBUTTONINFOW:
        return ButtonInfo(hwnd, mb, wParam, reinterpret_cast<TBBUTTONINFOW*>(lParam), false);
    case TB_SETBUTTONINFOW:
        return ButtonInfo(hwnd, mb, wParam, reinterpret_cast<TBBUTTONINFOW*>(lParam), true);
    case TB_ENABLEBUTTON:
    {
        int index = KeyIndexById(mb, static_cast<int>(wParam));
        if (index < 0)
            return FALSE;
        mb->keys[index].enabled = LOWORD(lParam) != 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        if (mb->ownsMenu && mb->menu)
            DestroyMenu(mb->menu);
        DeleteObject(mb->font);
        delete mb;
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void PlaceBar(HWND bar)
{
    RECT wa = WorkArea();
    int height = BarHeight();
    SetWindowPos(bar, nullptr, wa.left, wa.bottom - height, wa.right - wa.left, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Caption Done / Cancel control ----
// Drawn into the owner's caption, left of its close box, after the caption itself is drawn.

struct TitleButton
{
    int command;
    bool pressed;
    HFONT font;
};

TitleButton* TitleOf(HWND owner)
{
    return static_cast<TitleButton*>(GetPropW(owner, kPropTitle));
}

// The control's rectangle in screen coordinates: in the caption, or at the top right of a
// window without one.
RECT TitleRect(HWND owner)
{
    RECT wr, cr;
    GetWindowRect(owner, &wr);
    GetClientRect(owner, &cr);
    POINT origin = {0, 0};
    ClientToScreen(owner, &origin);
    LONG style = GetWindowLongW(owner, GWL_STYLE);
    int frame = origin.x - wr.left;
    int width = Scale(30);
    RECT rc;
    if ((style & WS_CAPTION) == WS_CAPTION)
    {
        int caption = GetSystemMetrics(SM_CYCAPTION);
        int closeBox = (style & WS_SYSMENU) ? GetSystemMetrics(SM_CXSIZE) + 2 : 2;
        rc.top = origin.y - caption + 2;
        rc.bottom = origin.y - 3;
        rc.right = wr.right - frame - closeBox - 2;
    }
    else
    {
        rc.top = origin.y;
        rc.bottom = origin.y + Scale(20);
        rc.right = origin.x + cr.right;
    }
    rc.left = rc.right - width;
    return rc;
}

void DrawTitle(HWND owner)
{
    TitleButton* tb = TitleOf(owner);
    if (!tb || !IsWindowVisible(owner))
        return;
    RECT wr;
    GetWindowRect(owner, &wr);
    RECT rc = TitleRect(owner);
    OffsetRect(&rc, -wr.left, -wr.top);
    HDC dc = GetWindowDC(owner);
    if (!dc)
        return;
    if (tb->pressed)
        Gradient(dc, rc, RGB(20, 60, 140), RGB(70, 120, 200));
    else
        Gradient(dc, rc, RGB(70, 120, 200), RGB(20, 60, 140));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    int round = Scale(6);
    RoundRect(dc, rc.left, rc.top, rc.right, rc.bottom, round, round);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    HGDIOBJ oldFont = SelectObject(dc, tb->font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, tb->command == IDOK ? L"ok" : L"X", -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    ReleaseDC(owner, dc);
}

// The stylus is down on the control: follow it until it is lifted; lifted on the control,
// the owner gets the command.
void TrackTitle(HWND owner)
{
    TitleButton* tb = TitleOf(owner);
    RECT rc = TitleRect(owner);
    tb->pressed = true;
    DrawTitle(owner);
    SetCapture(owner);
    bool inside = true;
    for (;;)
    {
        MSG msg;
        if (!GetMessageW(&msg, nullptr, 0, 0))
        {
            PostQuitMessage(static_cast<int>(msg.wParam));
            inside = false;
            break;
        }
        if (msg.message == WM_LBUTTONUP || msg.message == WM_MOUSEMOVE)
        {
            POINT pt = msg.pt;
            bool now = PtInRect(&rc, pt) != FALSE;
            if (now != tb->pressed)
            {
                tb->pressed = now;
                DrawTitle(owner);
            }
            inside = now;
            if (msg.message == WM_LBUTTONUP)
                break;
            continue;
        }
        if (GetCapture() != owner || !IsWindow(owner))
        {
            inside = false;
            DispatchMessageW(&msg);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (GetCapture() == owner)
        ReleaseCapture();
    if (!IsWindow(owner) || !TitleOf(owner))
        return;
    tb->pressed = false;
    DrawTitle(owner);
    if (inside)
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(tb->command, BN_CLICKED), 0);
}

void ShowOwned(HWND hwnd, bool show)
{
    if (hwnd)
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// Fits a window sized by SHInitDialog to the work area, less its bar and (for the plain
// sizing flag) the input panel.
void FitToScreen(HWND hwnd)
{
    DWORD flags = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(GetPropW(hwnd, kPropFlags)));
    if (!(flags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN)))
        return;
    RECT rc = WorkArea();
    HWND bar = static_cast<HWND>(GetPropW(hwnd, kPropBar));
    if (bar)
    {
        PlaceBar(bar);
        rc.bottom -= BarHeight();
    }
    if ((flags & SHIDIF_SIZEDLG) && !(flags & SHIDIF_SIZEDLGFULLSCREEN) && s_bSipUp)
        rc.bottom -= Scale(80);  // the device's input panel
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    SetWindowPos(hwnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Draws and answers the caption control, and shows and hides the bar with its owner.
LRESULT CALLBACK OwnerSubclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/, DWORD_PTR /*data*/)
{
    TitleButton* tb = TitleOf(hwnd);
    switch (msg)
    {
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, OwnerSubclass, kSubclassId);
        RemovePropW(hwnd, kPropFlags);
        RemovePropW(hwnd, kPropBar);
        RemovePropW(hwnd, kPropTitle);
        if (tb)
        {
            DeleteObject(tb->font);
            delete tb;
        }
        return DefSubclassProc(hwnd, msg, wParam, lParam);
    case WM_NCHITTEST:
        if (tb)
        {
            RECT rc = TitleRect(hwnd);
            POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            if (PtInRect(&rc, pt))
                return kHitTitleButton;
        }
        break;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (tb && wParam == static_cast<WPARAM>(kHitTitleButton))
        {
            TrackTitle(hwnd);
            return 0;
        }
        break;
    default:
        break;
    }
    LRESULT result = DefSubclassProc(hwnd, msg, wParam, lParam);
    switch (msg)
    {
    case WM_NCPAINT:
    case WM_NCACTIVATE:
    case WM_SETTEXT:
    case WM_SHOWWINDOW:
        DrawTitle(hwnd);
        break;
    case WM_WINDOWPOSCHANGED:
    {
        const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        HWND bar = static_cast<HWND>(GetPropW(hwnd, kPropBar));
        if (!pos)
            break;
        if (pos->flags & SWP_HIDEWINDOW)
            ShowOwned(bar, false);
        else if (pos->flags & SWP_SHOWWINDOW)
            ShowOwned(bar, true);
        DrawTitle(hwnd);
        break;
    }
    default:
        break;
    }
    return result;
}

void Subclass(HWND hwnd)
{
    SetWindowSubclass(hwnd, OwnerSubclass, kSubclassId, 0);
}

bool RegisterClasses()
{
    static bool s_registered = false;
    if (s_registered)
        return true;
    WNDCLASSW wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = BarProc;
    wc.hInstance = s_hInstance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.lpszClassName = ZAVSHELL_MENUBAR_CLASS;
    if (!RegisterClassW(&wc))
        return false;
    s_registered = true;
    return true;
}

BOOL CALLBACK AnnounceSip(HWND hwnd, LPARAM skip)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == GetCurrentProcessId() && hwnd != reinterpret_cast<HWND>(skip))
    {
        DWORD_PTR result;
        SendMessageTimeoutW(hwnd, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0, SMTO_ABORTIFHUNG, 2000, &result);
    }
    return TRUE;
}
// A change is announced to every window but the one that made it while initialising.
void SetSip(bool up, HWND quiet)
{
    if (up == s_bSipUp)
        return;
    s_bSipUp = up;
    EnumWindows(AnnounceSip, reinterpret_cast<LPARAM>(quiet));
}
} // namespace

BOOL WINAPI SHInitDialog(SHINITDLGINFO* info)
{
    if (!info || !(info->dwMask & SHIDIM_FLAGS) || !IsWindow(info->hDlg) || !RegisterClasses())
        return FALSE;
    HWND dlg = info->hDlg;
    DWORD flags = info->dwFlags;
    SetPropW(dlg, kPropFlags, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(flags | kFlagInitialised)));
    Subclass(dlg);
    // The device's dialogs have no close box of the desktop: its title-bar button is the only
    // one, and a second "X" beside it would do the opposite.
    LONG style = GetWindowLongW(dlg, GWL_STYLE);
    if (style & WS_SYSMENU)
    {
        SetWindowLongW(dlg, GWL_STYLE, style & ~WS_SYSMENU);
        SetWindowPos(dlg, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    if (flags & SHIDIF_SIPDOWN)
        SetSip(false, dlg);
    FitToScreen(dlg);
    int command = (flags & SHIDIF_DONEBUTTON) ? IDOK : ((flags & SHIDIF_CANCELBUTTON) ? IDCANCEL : 0);
    if (command && !TitleOf(dlg))
    {
        SetPropW(dlg, kPropTitle, new TitleButton{command, false, MakeFont(8, true)});
        DrawTitle(dlg);
    }
    return TRUE;
}

BOOL WINAPI SHCreateMenuBar(SHMENUBARINFO* info)
{
    if (!info || info->cbSize < sizeof(SHMENUBARINFO) || !RegisterClasses())
        return FALSE;
    info->hwndMB = nullptr;
    HMENU menu = nullptr;
    bool ownsMenu = false;
    if (!(info->dwFlags & SHCMBF_EMPTYBAR))
    {
        // The id always names a resource: a small id can equal a live menu handle, so it is
        // never taken for one.
        menu = LoadMenuW(info->hInstRes, MAKEINTRESOURCEW(info->nToolBarId));
        ownsMenu = true;
        if (!menu)
            return FALSE;
    }
    HWND bar = CreateWindowExW(kShellExStyle, ZAVSHELL_MENUBAR_CLASS, L"", WS_POPUP, 0, 0, 1, 1,
                               info->hwndParent, nullptr, s_hInstance, nullptr);
    if (!bar)
    {
        if (ownsMenu)
            DestroyMenu(menu);
        return FALSE;
    }
    MenuBar* mb = new MenuBar{info->hwndParent, menu, ownsMenu, {}, -1, MakeFont(9, true)};
    int count = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i)
    {
        wchar_t text[128] = {};
        MENUITEMINFOW mii = {};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_STATE | MIIM_FTYPE;
        mii.dwTypeData = text;
        mii.cch = 128;
        if (!GetMenuItemInfoW(menu, i, TRUE, &mii) || (mii.fType & MFT_SEPARATOR))
            continue;
        bool enabled = !(mii.fState & (MFS_GRAYED | MFS_DISABLED));
        mb->keys.push_back(SoftKey{static_cast<int>(mii.wID), text, enabled, mii.hSubMenu, 0});
    }
    SetWindowLongPtrW(bar, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(mb));
    PlaceBar(bar);
    if (info->hwndParent)
    {
        SetPropW(info->hwndParent, kPropBar, bar);
        Subclass(info->hwndParent);
    }
    // The shell shows the bar of a shown window only: a hidden owner's bar comes up with it.
    if (!(info->dwFlags & SHCMBF_HIDDEN) && (!info->hwndParent || IsWindowVisible(info->hwndParent)))
        ShowOwned(bar, true);
    if (info->hwndParent)
        FitToScreen(info->hwndParent);
    info->hwndMB = bar;
    return TRUE;
}

HRESULT WINAPI SHEnableSoftkey(HWND bar, UINT id, BOOL byIndex, BOOL enable)
{
    MenuBar* mb = IsWindow(bar) ? BarOf(bar) : nullptr;
    if (!mb)
        return E_INVALIDARG;
    int index = byIndex ? static_cast<int>(id) : KeyIndexById(mb, static_cast<int>(id));
    if (index < 0 || index >= static_cast<int>(mb->keys.size()))
        return E_INVALIDARG;
    mb->keys[index].enabled = enable != FALSE;
    InvalidateRect(bar, nullptr, FALSE);
    return S_OK;
}

BOOL WINAPI SHHandleWMActivate(HWND hwnd, WPARAM wParam, LPARAM /*lParam*/, SHACTIVATEINFO* info, DWORD /*flags*/)
{
    if (!info || info->cbSize != sizeof(SHACTIVATEINFO))
        return FALSE;
    if (LOWORD(wParam) == WA_INACTIVE)
    {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd, focus))
            info->hwndLastFocus = focus;
        info->fSipOnDeactivation = s_bSipUp;
        info->fActive = 0;
        return TRUE;
    }
    info->fActive = 1;
    if (static_cast<bool>(info->fSipUp) != s_bSipUp)
        SipShowIM(info->fSipUp ? SIPF_ON : SIPF_OFF);
    return TRUE;
}

BOOL WINAPI SHHandleWMSettingChange(HWND hwnd, WPARAM wParam, LPARAM /*lParam*/, SHACTIVATEINFO* info)
{
    if (info && info->cbSize != sizeof(SHACTIVATEINFO))
        return FALSE;
    if (wParam == SPI_SETSIPINFO)
    {
        if (info)
            info->fSipUp = s_bSipUp;
        FitToScreen(hwnd);
    }
    else if (wParam == SETTINGCHANGE_RESET)
    {
        HWND bar = static_cast<HWND>(GetPropW(hwnd, kPropBar));
        if (bar)
            PlaceBar(bar);
        FitToScreen(hwnd);
    }
    return TRUE;
}

BOOL WINAPI SHFullScreen(HWND hwnd, DWORD state)
{
    if (!IsWindow(hwnd))
        return FALSE;
    HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (state & SHFS_HIDETASKBAR)
    {
        s_dwFullScreen = (s_dwFullScreen & ~SHFS_SHOWTASKBAR) | SHFS_HIDETASKBAR;
        if (tray && IsWindowVisible(tray))
        {
            ShowWindow(tray, SW_HIDE);
            s_bTrayHidden = true;
        }
    }
    else if (state & SHFS_SHOWTASKBAR)
    {
        s_dwFullScreen = (s_dwFullScreen & ~SHFS_HIDETASKBAR) | SHFS_SHOWTASKBAR;
        if (tray && s_bTrayHidden)
            ShowWindow(tray, SW_SHOWNA);
        s_bTrayHidden = false;
    }
    const DWORD pairs[2][2] = {{SHFS_HIDESIPBUTTON, SHFS_SHOWSIPBUTTON}, {SHFS_HIDESTARTICON, SHFS_SHOWSTARTICON}};
    for (const auto& pair : pairs)
    {
        if (state & pair[0])
            s_dwFullScreen = (s_dwFullScreen & ~pair[1]) | pair[0];
        else if (state & pair[1])
            s_dwFullScreen = (s_dwFullScreen & ~pair[0]) | pair[1];
    }
    return TRUE;
}

DWORD WINAPI SHRecognizeGesture(SHRGINFO* info)
{
    if (!info || info->cbSize < sizeof(SHRGINFO) || !IsWindow(info->hwndClient))
        return 0;
    const DWORD hold = (info->dwFlags & SHRG_LONGDELAY) ? 1000 : 500;
    POINT down = info->ptDown;
    ClientToScreen(info->hwndClient, &down);
    const int slopX = GetSystemMetrics(SM_CXDRAG), slopY = GetSystemMetrics(SM_CYDRAG);
    const DWORD start = GetTickCount();
    for (;;)
    {
        if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000))
            return 0;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            if (msg.message == WM_LBUTTONUP || (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST))
                return 0;
            if (msg.message == WM_MOUSEMOVE &&
                (abs(msg.pt.x - down.x) > slopX || abs(msg.pt.y - down.y) > slopY))
                return 0;
            if (msg.message == WM_QUIT)
                return 0;
            PeekMessageW(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
            if (msg.message != WM_MOUSEMOVE)
            {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (GetTickCount() - start >= hold)
            return GN_CONTEXTMENU;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

BOOL WINAPI SHInitExtraControls()
{
    return TRUE;
}

BOOL WINAPI SipShowIM(DWORD flags)
{
    SetSip((flags & SIPF_ON) != 0, nullptr);
    return TRUE;
}

int WINAPI ZavShellGetTitleButton(HWND window, RECT* screenRect)
{
    TitleButton* tb = IsWindow(window) ? TitleOf(window) : nullptr;
    if (!tb)
        return 0;
    if (screenRect)
        *screenRect = TitleRect(window);
    return tb->command;
}

BOOL WINAPI ZavShellIsSipUp()
{
    return s_bSipUp;
}

DWORD WINAPI ZavShellGetFullScreenState()
{
    return s_dwFullScreen;
}

int WINAPI ZavShellGetMenuBarHeight()
{
    return BarHeight();
}

// The notification bubbles' lock and instance (Notification.cpp).
void ZavShellNotifyInit(HINSTANCE instance);

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH)
    {
        s_hInstance = instance;
        DisableThreadLibraryCalls(instance);
        ZavShellNotifyInit(instance);
    }
    return TRUE;
}
