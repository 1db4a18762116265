// The volume keys as scroll keys: while a target window is set, a low-level keyboard hook
// turns volume up (F6) and volume down (F7) into line scrolls of that window.
#pragma once
#include <windows.h>

// Sets the window that gets the volume keys as WM_VSCROLL (null: none) and returns the
// previous one. The first non-null target installs the hook, null removes it; a failed
// installation is not retried until the target has been null once.
HWND SetVolumeKeyTarget(HWND window);

// Binds the hook functions from the system library and installs the hook; false when a
// step fails (what was obtained so far stays until RemoveVolumeKeyHook).
bool InstallVolumeKeyHook(HINSTANCE instance, HOOKPROC procedure);
// Unhooks and frees the system library, whichever of the two is held.
void RemoveVolumeKeyHook();

// Swallows F6 and F7 and posts the scroll only while the target is visible and its
// top-level window is the foreground window; every other key passes on. The scroll is
// posted: a low-level hook must return at once.
LRESULT CALLBACK VolumeKeyHookProc(int code, WPARAM message, LPARAM keyRecord);

// For tests: whether the hook is set.
bool IsVolumeKeyHookInstalled();
