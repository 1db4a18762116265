// The system library that holds the window hook functions: "coredll.dll" on the device,
// user32 on the desktop.
#pragma once

const wchar_t* CoreSystemLibraryName();
