// Windows CE core calls that desktop Win32 lacks, written for the desktop.
#pragma once
#include <windows.h>

// CE's EventModify codes.
#define EVENT_PULSE 1
#define EVENT_RESET 2
#define EVENT_SET 3

// Looks an export up by its wide name, as CE's loader does.
FARPROC GetProcAddressW(HMODULE module, const wchar_t* name);
// CE's one call behind SetEvent, ResetEvent and PulseEvent.
BOOL EventModify(HANDLE event, DWORD function);

// Keeps the device from suspending for the idle period; on the desktop the thread asks the
// system to stay awake.
void SystemIdleTimerReset();
