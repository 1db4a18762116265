// The Windows Mobile shell's notification bubbles (AYGSHELL), written for the desktop: one
// bubble window near the bottom of the device's screen, a tray icon for notices waiting in the
// tray, and a record of every call for the tests (each call is also written to the debugger
// output). Our own definition of the device's record; its layout is what the device has.
#pragma once
#include <windows.h>
#include "Shell.h"

// ---- The notification record ----
#define SHNP_INFORM 0x1B1                // a bubble shown for its duration

#define SHNF_STRAIGHTTOTRAY 0x00000001   // no bubble: the icon goes to the tray at once
#define SHNF_CRITICAL 0x00000002         // border and title drawn to stand out
#define SHNF_FORCEMESSAGE 0x00000008
#define SHNF_DISPLAYON 0x00000010
#define SHNF_SILENT 0x00000020           // no sound or vibration of the shell's own

// What SHNotificationUpdate takes from the record.
#define SHNUM_PRIORITY 0x0001
#define SHNUM_DURATION 0x0002
#define SHNUM_ICON 0x0004
#define SHNUM_HTML 0x0008
#define SHNUM_TITLE 0x0010
#define SHNUM_SOFTKEYS 0x0020
#define SHNUM_TODAYKEY 0x0040
#define SHNUM_TODAYEXEC 0x0080
#define SHNUM_SOFTKEYCMDS 0x0100
#define SHNUM_FLAGS 0x0200

// What a soft key does to the bubble once its command is posted to the sink window.
#define NOTIF_SOFTKEY_FLAGS_DISMISS 0x0000   // the notice is removed
#define NOTIF_SOFTKEY_FLAGS_HIDE 0x0001      // the bubble goes, the notice waits in the tray
#define NOTIF_SOFTKEY_FLAGS_STAYOPEN 0x0002  // nothing: the owner removes it itself

#define NOTIF_NUM_SOFTKEYS 2

struct SOFTKEYCMD
{
    WPARAM wpCmd;      // the WM_COMMAND identifier posted to the sink window
    DWORD grfFlags;    // NOTIF_SOFTKEY_FLAGS_*
};

struct SOFTKEYNOTIFY
{
    LPCWSTR pszTitle;
    SOFTKEYCMD skc;
};

struct SOFTKEYMENU
{
    HMENU hMenu;
    SOFTKEYCMD* prgskc;
    UINT cskc;
};

// 88 bytes on the device (32-bit): the program fills it for SHNotificationAdd.
struct SHNOTIFICATIONDATA
{
    DWORD cbStruct;
    DWORD dwID;
    DWORD npPriority;
    DWORD csDuration;      // seconds; (DWORD)-1 keeps the bubble until it is removed
    HICON hicon;
    DWORD grfFlags;
    CLSID clsid;
    HWND hwndSink;         // receives the soft keys' WM_COMMAND
    LPCWSTR pszHTML;       // the body: <center>, <b>, <font color>, <br>, <img src="file:...">
    LPCWSTR pszTitle;
    LPARAM lParam;
    union
    {
        SOFTKEYMENU skm;
        SOFTKEYNOTIFY rgskn[NOTIF_NUM_SOFTKEYS];
    };
    LPCWSTR pszTodaySK;
    LPCWSTR pszTodayExec;
};
static_assert(sizeof(void*) != 4 || sizeof(SHNOTIFICATIONDATA) == 88, "the device's notification record is 88 bytes");

// Adds a notice (class id and id name it) and shows its bubble, or only its tray icon with
// SHNF_STRAIGHTTOTRAY. A notice of the same class and id is replaced. The strings and the icon
// are copied. ERROR_SUCCESS, or ERROR_INVALID_PARAMETER for a bad record.
ZAVSHELL_API LRESULT WINAPI SHNotificationAdd(SHNOTIFICATIONDATA* data);
// Changes the masked fields of the notice named by data's class id and id.
// ERROR_NOT_FOUND when there is no such notice.
ZAVSHELL_API LRESULT WINAPI SHNotificationUpdate(DWORD mask, SHNOTIFICATIONDATA* data);
// Removes the notice, its bubble and its tray icon. ERROR_NOT_FOUND when there is none.
ZAVSHELL_API LRESULT WINAPI SHNotificationRemove(const CLSID* clsid, DWORD id);
// Copies the notice into data. The title and the body are new blocks the caller frees with
// LocalFree; the soft keys' titles and the Today key's texts are not returned (null).
// ERROR_INVALID_PARAMETER without a class id or record, ERROR_NOT_FOUND without the notice.
ZAVSHELL_API LRESULT WINAPI SHNotificationGetData(const CLSID* clsid, DWORD id, SHNOTIFICATIONDATA* data);

// ---- Desktop-only queries for the tests ----

// One call as the layer received it.
struct ZavShellNotifyCall
{
    DWORD tick;            // GetTickCount
    wchar_t op;            // 'A' add, 'U' update, 'R' remove, 'G' get data
    DWORD id;
    DWORD flags;           // add: the record's flags; update: the mask
    LRESULT result;
    HICON icon;            // the caller's icon handle (add and icon updates)
    WPARAM keys[NOTIF_NUM_SOFTKEYS];   // add: the soft keys' commands (0 for none)
    wchar_t title[64];     // add: the title, cut to fit
    wchar_t keyTitles[NOTIF_NUM_SOFTKEYS][32];   // add: the soft keys' titles, cut to fit
};

// Copies up to capacity recorded calls, oldest first; returns how many exist.
ZAVSHELL_API int WINAPI ZavShellGetNotifyRecord(ZavShellNotifyCall* out, int capacity);
ZAVSHELL_API void WINAPI ZavShellClearNotifyRecord();
// The bubble window on the screen now (null when none pops up), and the tray icon's window
// (null when no notice lives).
ZAVSHELL_API HWND WINAPI ZavShellGetBubbleWindow();
ZAVSHELL_API HWND WINAPI ZavShellGetTrayWindow();
// The text the bubble shows, as laid out: each image as "[img]", a break of the markup as
// '\n'; lines wrapped to the bubble's width are joined as they were (so the text does not
// depend on the screen's size).
// Returns the full length; copies what fits with a terminator.
ZAVSHELL_API int WINAPI ZavShellGetBubbleText(wchar_t* out, int capacity);
// The soft key's rectangle in screen coordinates (index 0 or 1); false when there is none.
ZAVSHELL_API BOOL WINAPI ZavShellGetBubbleKeyRect(int index, RECT* screenRect);
// How many images the shown bubble loaded, and how many it refused (not a local file).
ZAVSHELL_API int WINAPI ZavShellGetBubbleImageCount(int* refused);
