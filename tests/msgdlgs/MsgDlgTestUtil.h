// Helpers of the message-window dialog tests: the soft-key bar of a dialog, the dialogs a
// modal loop shows, real clicks on controls, and waiting on what another thread changes.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>
#include "DlgTestUtil.h"
#include "Shell.h"
#include "ZavString.h"

namespace MsgDlgTest
{

inline std::wstring W(const CZavString& s)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(s.Data()), s.GetLength());
}

struct TWindows
{
    const wchar_t* className;
    HWND owner;
    std::vector<HWND> found;
};

inline BOOL CALLBACK CollectWindows(HWND hwnd, LPARAM param)
{
    TWindows* find = reinterpret_cast<TWindows*>(param);
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (IsWindowVisible(hwnd) && lstrcmpiW(name, find->className) == 0 &&
        (!find->owner || GetWindow(hwnd, GW_OWNER) == find->owner))
        find->found.push_back(hwnd);
    return TRUE;
}

inline std::vector<HWND> Windows(const wchar_t* className, HWND owner = nullptr)
{
    TWindows find = {className, owner, {}};
    EnumThreadWindows(DlgTest::MainThread(), CollectWindows, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

// Polls until the condition holds; its last value.
inline bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = 3000)
{
    DWORD start = GetTickCount();
    while (!condition())
    {
        if (GetTickCount() - start > timeoutMs)
            return condition();
        Sleep(10);
    }
    return true;
}

// Real input that waits until the dialogs' thread has taken and handled it: under load the
// effect comes late, and reading it earlier (or sending the input again) gets it wrong.
inline void ClickAt(POINT screen)
{
    DlgTest::SendAndSettle([&] { DlgTest::Click(screen); });
}

inline void Key(WORD vk)
{
    DlgTest::SendAndSettle([&] { DlgTest::Key(vk); });
}

// Acts until the effect shows. The action's input is handled before the effect is looked
// at, so it is done again only when it went where it had no effect (a window that was not
// ready yet), never because it was slow.
inline bool Retry(const std::function<void()>& act, const std::function<bool()>& done, int tries = 3,
                  DWORD waitMs = 1500)
{
    for (int i = 0; i < tries; ++i)
    {
        act();
        if (WaitFor(done, waitMs))
            return true;
    }
    return false;
}

// The soft-key bar the shell made for the dialog.
inline HWND SoftKeyBar(HWND dialog)
{
    HWND bar = nullptr;
    WaitFor([&] {
        std::vector<HWND> bars = Windows(ZAVSHELL_MENUBAR_CLASS, dialog);
        bar = bars.empty() ? nullptr : bars.front();
        return bar != nullptr;
    });
    return bar;
}

inline void SoftKey(HWND dialog, int index)
{
    HWND bar = SoftKeyBar(dialog);
    DlgTest::SendAndSettle([&] { DlgTest::ClickSoftKey(bar, index); });
}

// A dialog the modal loop shows besides those given; waits until it takes input.
inline HWND WaitForDialog(const std::vector<HWND>& known = {}, DWORD timeoutMs = 5000)
{
    HWND found = nullptr;
    WaitFor(
        [&] {
            for (HWND hwnd : Windows(DlgTest::kDialogClass))
            {
                bool old = false;
                for (HWND k : known)
                    old = old || k == hwnd;
                if (!old)
                    found = hwnd;
            }
            return found != nullptr;
        },
        timeoutMs);
    if (found)
    {
        // Input sent before the dialog is in front with the focus in it goes elsewhere.
        WaitFor(
            [&] {
                GUITHREADINFO info = {};
                info.cbSize = sizeof(info);
                return GetForegroundWindow() == found && GetGUIThreadInfo(DlgTest::MainThread(), &info) &&
                       info.hwndFocus && (info.hwndFocus == found || IsChild(found, info.hwndFocus));
            },
            3000);
        DlgTest::Settle();
        Sleep(150);
    }
    return found;
}

// A real click in the middle of a control.
inline void ClickControl(HWND control)
{
    RECT rc = {};
    GetWindowRect(control, &rc);
    POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    ClickAt(pt);
}

// Clicks a check box until its tick flips.
inline bool ToggleCheck(HWND box)
{
    LRESULT before = SendMessageW(box, BM_GETCHECK, 0, 0);
    return Retry([&] { ClickControl(box); }, [&] { return SendMessageW(box, BM_GETCHECK, 0, 0) != before; });
}

// Types the text with real keys; a line feed is Enter.
inline void TypeLines(const std::wstring& text)
{
    for (wchar_t c : text)
    {
        if (c == L'\n')
            Key(VK_RETURN);
        else
        {
            wchar_t one[2] = {c, 0};
            DlgTest::SendAndSettle([&] { DlgTest::TypeText(one); });
        }
    }
}

inline std::wstring TextOf(HWND hwnd)
{
    wchar_t text[512] = {};
    GetWindowTextW(hwnd, text, 512);
    return text;
}

// Replaces an edit's text by typing (a line feed is Enter) until the edit holds it.
inline bool TypeInto(HWND edit, const std::wstring& text)
{
    std::wstring expected;
    for (wchar_t c : text)
        expected += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
    return Retry(
        [&] {
            ClickControl(edit);
            SendMessageW(edit, EM_SETSEL, 0, -1);
            Key(VK_DELETE);
            TypeLines(text);
        },
        [&] {
            int length = GetWindowTextLengthW(edit);
            std::wstring now(static_cast<size_t>(length) + 1, L'\0');
            GetWindowTextW(edit, &now[0], length + 1);
            now.resize(static_cast<size_t>(length));
            return now == expected;
        });
}

// A popup menu shown by the modal loop.
inline HWND WaitForMenu(DWORD timeoutMs = 3000)
{
    HWND menu = nullptr;
    WaitFor(
        [&] {
            std::vector<HWND> menus = Windows(L"ZAVMENUWNDCLASS");
            menu = menus.empty() ? nullptr : menus.front();
            return menu != nullptr;
        },
        timeoutMs);
    if (menu)
    {
        // Keys reach the menu once it has the focus.
        DlgTest::WaitForFocus(menu, true);
        DlgTest::Settle();
        Sleep(150);
    }
    return menu;
}

} // namespace MsgDlgTest
