// Notification LED and vibrator calls of the device, and a desktop stand-in for
// them: a configurable set of devices whose state changes are recorded.
#pragma once
#include <windows.h>

#define NLED_COUNT_INFO_ID 0
#define NLED_SUPPORTS_INFO_ID 1
#define NLED_SETTINGS_INFO_ID 2

struct NLED_COUNT_INFO
{
    UINT cLeds;
};

struct NLED_SUPPORTS_INFO
{
    UINT LedNum;
    LONG lCycleAdjust;          // -1 marks a vibrator
    BOOL fAdjustTotalCycleTime;
    BOOL fAdjustOnTime;
    BOOL fAdjustOffTime;
    BOOL fMetaCycleOn;
    BOOL fMetaCycleOff;
};

struct NLED_SETTINGS_INFO
{
    UINT LedNum;
    INT OffOnBlink;             // 0 off, 1 on, 2 blink
    LONG TotalCycleTime;
    LONG OnTime;
    LONG OffTime;
    INT MetaCycleOn;
    INT MetaCycleOff;
};

BOOL NLedGetDeviceInfo(UINT nInfoId, void* pOutput);
BOOL NLedSetDevice(UINT nDeviceId, void* pInput);

// ---- The stand-in's configuration and record (desktop only) ----

// One state change of a device, as NLedSetDevice received it.
struct NLedStateChange
{
    DWORD tick;                 // GetTickCount at the change
    UINT led;
    INT state;                  // 0 off, 1 on, 2 blink
};

// Replaces the devices: count entries of cycle adjustment (-1 for a vibrator).
// The default is one LED (device 0) and one vibrator (device 1).
void NLedStandInConfigure(int count, const LONG* cycleAdjust);
// Restores the default devices and empties the record.
void NLedStandInReset();
// Copies up to capacity recorded changes, oldest first; returns how many exist.
int NLedStandInGetRecord(NLedStateChange* out, int capacity);
void NLedStandInClearRecord();
// The current state of a device (0 when there is no such device).
INT NLedStandInGetState(UINT led);
