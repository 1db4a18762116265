// Shared pieces of the bubble and bot tests: the bubble layer's call record, pumping and
// real clicks.
#pragma once
#include <gtest/gtest.h>
#include "NotifyServices.h"
#include "ShellNotify.h"
#include <functional>

namespace NotifyTest
{

inline std::vector<ZavShellNotifyCall> Calls()
{
    std::vector<ZavShellNotifyCall> calls(ZavShellGetNotifyRecord(nullptr, 0) + 64);
    int n = ZavShellGetNotifyRecord(calls.data(), static_cast<int>(calls.size()));
    calls.resize(n < static_cast<int>(calls.size()) ? n : calls.size());
    return calls;
}

// The adds and removes the layer saw, as "A <title>" and "R"; the blinking's get and update
// calls are left out.
inline std::vector<std::wstring> Ops()
{
    std::vector<std::wstring> out;
    for (const ZavShellNotifyCall& c : Calls())
    {
        if (c.op == L'A')
            out.push_back(std::wstring(L"A ") + c.title);
        else if (c.op == L'R')
            out.push_back(L"R");
    }
    return out;
}

inline std::vector<ZavShellNotifyCall> Adds()
{
    std::vector<ZavShellNotifyCall> out;
    for (const ZavShellNotifyCall& c : Calls())
        if (c.op == L'A')
            out.push_back(c);
    return out;
}

inline void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Pumps this thread's messages until the condition holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000)
{
    DWORD start = GetTickCount();
    for (;;)
    {
        Pump();
        if (condition())
            return true;
        if (GetTickCount() - start > timeoutMs)
            return condition();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

inline void PumpFor(DWORD ms)
{
    PumpUntil([] { return false; }, ms);
}

// A real click through the input queue at a screen point.
inline void ClickScreen(POINT pt)
{
    int cx = GetSystemMetrics(SM_CXSCREEN) - 1, cy = GetSystemMetrics(SM_CYSCREEN) - 1;
    INPUT in[3] = {};
    for (INPUT& i : in)
    {
        i.type = INPUT_MOUSE;
        i.mi.dx = (pt.x * 65535 + cx / 2) / cx;
        i.mi.dy = (pt.y * 65535 + cy / 2) / cy;
    }
    // Each event carries the point, so the press never lands where the pointer was before.
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    in[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    in[2].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    SendInput(3, in, sizeof(INPUT));
}

// Clicks the point once the window is what lies there and has had time to reach the screen.
inline bool ClickOn(HWND window, POINT pt)
{
    if (!PumpUntil([&] { return IsWindowVisible(window) && WindowFromPoint(pt) == window; }, 3000))
        return false;
    PumpFor(150);
    ClickScreen(pt);
    return true;
}

} // namespace NotifyTest
