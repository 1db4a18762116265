// The tray icon: the aggregate status of all accounts in the notification area, id 5999
// of the main window, reporting with message 1124. GUI thread only.
#pragma once
#include <windows.h>
#include "ZavArray.h"

const UINT ZAV_TRAY_ICON_ID = 5999;
const UINT WM_ZAV_TRAY_NOTIFY = WM_USER + 100;

// The window the icon belongs to (the main window); null forgets it.
void SetTrayIconWindow(HWND window);
// Adds or refreshes the icon when the "GlobTrayIcon" option is on; nothing otherwise.
void UpdateTrayIcon();
// Removes the icon when it is added.
void RemoveTrayIcon();
// Shown and not added: UpdateTrayIcon; hidden and added: RemoveTrayIcon.
void ShowTrayIcon(bool show);
// Message 1124's parameters: a WM_LBUTTONDOWN on icon 5999 brings the main window and the
// windows it owns to the front.
void OnTrayNotify(UINT iconId, UINT mouseMessage);
// The icon image: the skin images drawn over each other, pure black transparent; the
// caller destroys it. Side: 16 pixels scaled to the screen.
HICON BuildTrayIcon(const CZavArray<unsigned int>& images);
bool IsTrayIconAdded();
