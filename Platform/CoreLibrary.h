// The system library that holds the window hook functions ("coredll.dll" on the device,
// user32 on the desktop) and the low-level keyboard hook's kind, which differs too (20 on
// the device, 13 on the desktop).
#pragma once

const wchar_t* CoreSystemLibraryName();
int LowLevelKeyboardHookKind();
