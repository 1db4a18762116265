// The Windows Mobile shell (AYGSHELL) calls of the system, written for the desktop.
// They live in our own aygshell.dll, so code that binds them by name or number needs no change.
// On the desktop the device's screen is the work area of a device-sized Wine desktop; the
// navigation bar's Done/Cancel control is drawn in the dialog's own caption, the soft-key bar
// is a window of its own along the bottom of the work area.
#pragma once
#include <windows.h>

#ifdef ZAVSHELL_BUILD
#define ZAVSHELL_API extern "C"
#else
#define ZAVSHELL_API extern "C" __declspec(dllimport)
#endif

// Window class of the soft-key bar.
#define ZAVSHELL_MENUBAR_CLASS L"menu_worker"

// ---- Dialog initialisation ----
struct SHINITDLGINFO
{
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};
#define SHIDIM_FLAGS 0x0001
#define SHIDIF_DONEBUTTON 0x0001
#define SHIDIF_SIZEDLG 0x0002
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004
#define SHIDIF_SIPDOWN 0x0008
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010
#define SHIDIF_EMPTYMENU 0x0020
#define SHIDIF_WANTSCROLLBAR 0x0040
#define SHIDIF_CANCELBUTTON 0x0080

// Sizes the dialog to the screen's work area, puts the input panel down and adds the caption's
// Done ("ok", sends IDOK) or Cancel ("X", sends IDCANCEL) control, as the flags ask. The
// desktop's close box goes, as the device has none.
ZAVSHELL_API BOOL WINAPI SHInitDialog(SHINITDLGINFO* info);

// ---- Soft-key bar ----
struct SHMENUBARINFO
{
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;     // menu resource id in hInstRes (SHCMBF_HMENU: a menu, not a toolbar)
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;         // out: the bar
    COLORREF clrBk;
};
#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HIDDEN 0x0002
#define SHCMBF_HIDESIPBUTTON 0x0004
#define SHCMBF_COLORBK 0x0008
#define SHCMBF_HMENU 0x0010

// Builds the bar from a menu: one button per top-level item (a pop-up item opens its menu
// above the bar); a button sends WM_COMMAND with its command id to the parent. The bar answers
// TB_BUTTONCOUNT, TB_GETBUTTON, TB_COMMANDTOINDEX, TB_GETBUTTONINFOW, TB_SETBUTTONINFOW and
// TB_ENABLEBUTTON like a toolbar. A parent sized by SHInitDialog is shortened by the bar.
// Returns FALSE when the menu can't be loaded or the window can't be created.
ZAVSHELL_API BOOL WINAPI SHCreateMenuBar(SHMENUBARINFO* info);
// Enables or disables a soft key by command id or by index; E_INVALIDARG when there is none.
ZAVSHELL_API HRESULT WINAPI SHEnableSoftkey(HWND bar, UINT id, BOOL byIndex, BOOL enable);

// ---- Activation and setting changes ----
// 12 bytes, kept by the window and handed to the two handlers below.
struct SHACTIVATEINFO
{
    DWORD cbSize;
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
};
#define SHA_INPUTDIALOG 0x00000001
#define SETTINGCHANGE_RESET 0x3002
#ifndef SPI_SETSIPINFO
#define SPI_SETSIPINFO 224
#endif

// WM_ACTIVATE: on deactivation remembers the focused child and the input panel's state, on
// activation puts the input panel back as the window left it.
ZAVSHELL_API BOOL WINAPI SHHandleWMActivate(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info, DWORD flags);
// WM_SETTINGCHANGE: notes the input panel's state; after a settings reset (the screen changed)
// fits a window sized by SHInitDialog, its bar and its caption control to the new work area.
ZAVSHELL_API BOOL WINAPI SHHandleWMSettingChange(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);

// ---- Full screen ----
#define SHFS_SHOWTASKBAR 0x0001
#define SHFS_HIDETASKBAR 0x0002
#define SHFS_SHOWSIPBUTTON 0x0004
#define SHFS_HIDESIPBUTTON 0x0008
#define SHFS_SHOWSTARTICON 0x0010
#define SHFS_HIDESTARTICON 0x0020
// Hides or shows the desktop's task bar (when it has one); the state is kept for ZavShellGetFullScreenState.
ZAVSHELL_API BOOL WINAPI SHFullScreen(HWND hwnd, DWORD state);

// ---- Tap and hold (exported by number 40 as well) ----
struct SHRGINFO
{
    DWORD cbSize;
    HWND hwndClient;
    POINT ptDown;
    DWORD dwFlags;
};
#define SHRG_RETURNCMD 0x00000001
#define SHRG_NOTIFYPARENT 0x00000002
#define SHRG_LONGDELAY 0x00000008
#define SHRG_NOANIMATION 0x00000010
#define GN_CONTEXTMENU 1000
// Waits while the left button stays down near the point; GN_CONTEXTMENU when it was held long
// enough, 0 when it was released or moved away first (that message stays queued).
ZAVSHELL_API DWORD WINAPI SHRecognizeGesture(SHRGINFO* info);

// The shell's extra controls need no registration on the desktop.
ZAVSHELL_API BOOL WINAPI SHInitExtraControls();

// ---- Input panel ----
#define SIPF_OFF 0x00000000
#define SIPF_ON 0x00000001
// Raises or lowers the (invisible) input panel; a change is announced to every top-level
// window of the process as WM_SETTINGCHANGE(SPI_SETSIPINFO).
ZAVSHELL_API BOOL WINAPI SipShowIM(DWORD flags);

// Desktop-only queries of what the device would show.
ZAVSHELL_API BOOL WINAPI ZavShellIsSipUp();
// The caption control SHInitDialog added: IDOK ("ok"), IDCANCEL ("X") or 0 for none, and
// where it is on the screen.
ZAVSHELL_API int WINAPI ZavShellGetTitleButton(HWND window, RECT* screenRect);
ZAVSHELL_API DWORD WINAPI ZavShellGetFullScreenState();
// Height of the soft-key bar at the screen's resolution.
ZAVSHELL_API int WINAPI ZavShellGetMenuBarHeight();
