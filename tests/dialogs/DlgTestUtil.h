// Helpers of the dialog tests: a script thread that drives a modal loop of the test's thread
// with real input, and the program-wide skin the dialogs draw with.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include "UiTestUtil.h"

namespace DlgTest
{

// Runs modal() on this thread while script() runs on a second one; joins the script.
// The script should end the modal loop; if the loop is still running after timeoutMs, the
// script's windows get WM_CLOSE and the call returns.
void RunWithScript(const std::function<void()>& modal, const std::function<void()>& script,
                   DWORD timeoutMs = 8000);

// The visible top-level window of the class, created last, owned by the thread; null when
// none shows within the time.
HWND WaitForWindow(DWORD threadId, const wchar_t* className, DWORD timeoutMs = 3000);
// Every visible window of the class on the thread, in creation order (oldest first).
int CountWindows(DWORD threadId, const wchar_t* className);
// Waits until no visible window of the class is left on the thread.
bool WaitGone(DWORD threadId, const wchar_t* className, DWORD timeoutMs = 3000);

// Real input through the system's queue.
void Key(WORD vk);
void KeyDown(WORD vk);
void KeyUp(WORD vk);
void TypeText(const wchar_t* text);
void MouseMoveTo(POINT screen);
void MouseDown(POINT screen);
void MouseUp(POINT screen);
void Click(POINT screen);
// A client point of the window on the screen.
POINT ScreenPoint(HWND hwnd, int x, int y);

// The thread the tests run on (where every modal loop runs).
DWORD MainThread();

// Under load the tests' thread takes real input late, and a script that reads the effect too
// early or sends the input again gets it wrong. These tell slow from lost:
// button and key releases the tests' thread has taken from its queue so far;
LONG InputTaken();
// waits until more than `before` are taken; false when none came in the time;
bool WaitInputTaken(LONG before, DWORD timeoutMs = 5000);
// waits until the tests' thread has handled what was sent and posted to it before the call;
bool Settle(DWORD timeoutMs = 5000);
// sends the input (which ends in `releases` button or key releases) and waits until the
// tests' thread has taken it and handled it; false when it was not taken in the time.
bool SendAndSettle(const std::function<void()>& send, int releases = 1, DWORD timeoutMs = 5000);
// waits until the window has the keyboard focus of its thread (and the capture, if asked).
bool WaitForFocus(HWND hwnd, bool capture = false, DWORD timeoutMs = 3000);

// The dialog class name.
extern const wchar_t kDialogClass[];

} // namespace DlgTest

namespace DlgTest
{
// A real tap on soft key 0 (left) or 1 (right) of a dialog's soft-key bar.
void ClickSoftKey(HWND bar, int index);
} // namespace DlgTest
