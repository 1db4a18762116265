#include "NLed.h"
#include <stdio.h>

namespace
{
const int kMaxDevices = 8;
const int kMaxRecord = 1024;

struct NLedStandIn
{
    NLedStandIn() { InitializeCriticalSection(&lock); Defaults(); }
    void Defaults()
    {
        count = 2;
        cycleAdjust[0] = 0;
        cycleAdjust[1] = -1;
        for (int i = 0; i < kMaxDevices; ++i)
            state[i] = 0;
        recorded = 0;
    }

    CRITICAL_SECTION lock;      // guards everything below; the notification worker calls in too
    int count;
    LONG cycleAdjust[kMaxDevices];
    INT state[kMaxDevices];
    NLedStateChange record[kMaxRecord];
    int recorded;
};

NLedStandIn& StandIn()
{
    static NLedStandIn s_standIn;
    return s_standIn;
}

class CStandInLock
{
public:
    CStandInLock() { EnterCriticalSection(&StandIn().lock); }
    ~CStandInLock() { LeaveCriticalSection(&StandIn().lock); }
};
}

BOOL NLedGetDeviceInfo(UINT nInfoId, void* pOutput)
{
    if (!pOutput)
        return FALSE;
    CStandInLock guard;
    NLedStandIn& s = StandIn();
    if (nInfoId == NLED_COUNT_INFO_ID)
    {
        static_cast<NLED_COUNT_INFO*>(pOutput)->cLeds = s.count;
        return TRUE;
    }
    if (nInfoId == NLED_SUPPORTS_INFO_ID)
    {
        NLED_SUPPORTS_INFO* info = static_cast<NLED_SUPPORTS_INFO*>(pOutput);
        if (info->LedNum >= static_cast<UINT>(s.count))
            return FALSE;
        bool vibrator = s.cycleAdjust[info->LedNum] == -1;
        info->lCycleAdjust = s.cycleAdjust[info->LedNum];
        info->fAdjustTotalCycleTime = !vibrator;
        info->fAdjustOnTime = !vibrator;
        info->fAdjustOffTime = !vibrator;
        info->fMetaCycleOn = !vibrator;
        info->fMetaCycleOff = !vibrator;
        return TRUE;
    }
    return FALSE;
}

BOOL NLedSetDevice(UINT nDeviceId, void* pInput)
{
    if (nDeviceId != NLED_SETTINGS_INFO_ID || !pInput)
        return FALSE;
    const NLED_SETTINGS_INFO* settings = static_cast<const NLED_SETTINGS_INFO*>(pInput);
    {
        CStandInLock guard;
        NLedStandIn& s = StandIn();
        if (settings->LedNum >= static_cast<UINT>(s.count) || settings->OffOnBlink < 0 || settings->OffOnBlink > 2)
            return FALSE;
        s.state[settings->LedNum] = settings->OffOnBlink;
        if (s.recorded < kMaxRecord)
        {
            NLedStateChange& change = s.record[s.recorded++];
            change.tick = GetTickCount();
            change.led = settings->LedNum;
            change.state = settings->OffOnBlink;
        }
    }
    // Lets a person watch the device in the debugger output.
    static const wchar_t* const kStates[] = { L"off", L"on", L"blink" };
    wchar_t line[96];
    swprintf(line, 96, L"NLed: device %u %ls\n", settings->LedNum, kStates[settings->OffOnBlink]);
    OutputDebugStringW(line);
    return TRUE;
}

void NLedStandInConfigure(int count, const LONG* cycleAdjust)
{
    CStandInLock guard;
    NLedStandIn& s = StandIn();
    if (count < 0)
        count = 0;
    if (count > kMaxDevices)
        count = kMaxDevices;
    s.count = count;
    for (int i = 0; i < kMaxDevices; ++i)
    {
        s.cycleAdjust[i] = i < count ? cycleAdjust[i] : 0;
        s.state[i] = 0;
    }
}

void NLedStandInReset()
{
    CStandInLock guard;
    StandIn().Defaults();
}

int NLedStandInGetRecord(NLedStateChange* out, int capacity)
{
    CStandInLock guard;
    NLedStandIn& s = StandIn();
    for (int i = 0; i < s.recorded && i < capacity; ++i)
        out[i] = s.record[i];
    return s.recorded;
}

void NLedStandInClearRecord()
{
    CStandInLock guard;
    StandIn().recorded = 0;
}

INT NLedStandInGetState(UINT led)
{
    CStandInLock guard;
    NLedStandIn& s = StandIn();
    return led < static_cast<UINT>(s.count) ? s.state[led] : 0;
}
