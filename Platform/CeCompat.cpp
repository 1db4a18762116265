// Desktop forms of the CE core calls.
#include "CeCompat.h"

FARPROC GetProcAddressW(HMODULE module, const wchar_t* name)
{
    if (!module || !name)
        return nullptr;
    // Export names are ASCII; anything else cannot match an export.
    char narrow[256];
    int i = 0;
    for (; name[i]; ++i)
    {
        if (i + 1 >= static_cast<int>(sizeof(narrow)) || name[i] > 0x7F)
            return nullptr;
        narrow[i] = static_cast<char>(name[i]);
    }
    narrow[i] = 0;
    return GetProcAddress(module, narrow);
}

BOOL EventModify(HANDLE event, DWORD function)
{
    switch (function)
    {
    case EVENT_PULSE: return PulseEvent(event);
    case EVENT_RESET: return ResetEvent(event);
    case EVENT_SET: return SetEvent(event);
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}

void SystemIdleTimerReset()
{
    SetThreadExecutionState(ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
}
