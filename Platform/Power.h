// The device's power-manager calls that desktop Win32 lacks, written for the desktop.
#pragma once
#include <windows.h>

// PowerPolicyNotify's message for the unattended mode (data 1 enters it, 0 leaves it).
#define PPN_UNATTENDEDMODE 0x0003

// Tells the power manager of a change of policy; on the desktop only the unattended mode
// is kept (as a count of entries, as the device counts them), every other message is accepted.
BOOL PowerPolicyNotify(DWORD message, DWORD data);
// Desktop-only: whether some caller keeps the unattended mode on.
bool ZavIsUnattendedMode();
