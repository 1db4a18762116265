// Helpers of the window tests: a visible host window, message pumping and pixel reading.
#pragma once
#include <windows.h>
#include <functional>
#include <string>

namespace UiTest
{
// Puts this thread on the tests' own desktop (once; true when it is there).
bool EnterTestDesktop();

// The test executable, which holds the dialog templates and bitmaps.
inline HINSTANCE Instance()
{
    return GetModuleHandleW(nullptr);
}

// Dispatches what is queued for this thread now.
void Pump();
// Pumps until the condition holds or the time runs out; the condition's last value.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 2000);

// A visible top-level window (no frame) that hosts child windows under test.
class Host
{
public:
    Host(int x, int y, int width, int height);
    ~Host();
    HWND hwnd() const { return m_hWnd; }

private:
    HWND m_hWnd;
};

// The window's text.
std::wstring TextOf(HWND hwnd);
// A real click through the input queue at a screen point.
void ClickScreen(POINT pt);
// Posts a stylus tap (down and up) at a client point and pumps.
void Tap(HWND hwnd, int x, int y);

// Timers of a scripted dialog: the script runs once the dialog's loop has shown the dialog;
// the fallback timer ends a dialog whose scripted input never came.
const UINT_PTR kScriptTimer = 2;
const UINT_PTR kFallbackTimer = 1;
// A scripted dialog's OnTimer: the fallback ends it with 99; the script timer, once the dialog
// is visible, stops and posts WM_APP, on which the dialog runs its script.
void OnScriptedDialogTimer(HWND dialog, unsigned int id);

} // namespace UiTest
