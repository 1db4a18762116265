// Desktop forms of the power manager's calls.
#include "Power.h"

namespace
{
volatile LONG s_nUnattended = 0;
}

BOOL PowerPolicyNotify(DWORD message, DWORD data)
{
    if (message == PPN_UNATTENDEDMODE)
    {
        if (data)
            InterlockedIncrement(&s_nUnattended);
        else if (InterlockedDecrement(&s_nUnattended) < 0)
            InterlockedIncrement(&s_nUnattended); // more leaves than entries: stay at 0
    }
    return TRUE;
}

bool ZavIsUnattendedMode()
{
    return s_nUnattended > 0;
}
