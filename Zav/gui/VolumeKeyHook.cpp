// The volume keys as scroll keys, through a low-level keyboard hook bound at run time.
#include "VolumeKeyHook.h"
#include "CeCompat.h"
#include "CoreLibrary.h"
#include "ProgramTexts.h"

namespace
{
typedef HHOOK(WINAPI* SetHookFn)(int, HOOKPROC, HINSTANCE, DWORD);
typedef BOOL(WINAPI* UnhookFn)(HHOOK);
typedef LRESULT(WINAPI* CallNextFn)(HHOOK, int, WPARAM, LPARAM);

const DWORD kSkipNextF6Key = 0x5C;

// Process-wide; touched only on the GUI thread, which installs the hook and runs it.
SetHookFn g_pSetHook = nullptr;
UnhookFn g_pUnhook = nullptr;
CallNextFn g_pCallNext = nullptr;
HMODULE g_hSystemLibrary = nullptr;
HHOOK g_hHook = nullptr;
HWND g_hTarget = nullptr;
bool g_bSkipNextF6 = false;

// The keys belong to the target only while the user is looking at it: its top-level window
// must be the one in front, so other programs keep their F6 and F7.
bool TargetIsInFront()
{
    if (!g_hTarget || !IsWindow(g_hTarget) || !IsWindowVisible(g_hTarget))
        return false;
    HWND foreground = GetForegroundWindow();
    return foreground && foreground == GetAncestor(g_hTarget, GA_ROOT);
}

LRESULT PassOn(int code, WPARAM message, LPARAM keyRecord)
{
    return g_pCallNext ? g_pCallNext(g_hHook, code, message, keyRecord) : 0;
}
} // namespace

HWND SetVolumeKeyTarget(HWND window)
{
    HWND previous = g_hTarget;
    g_hTarget = window;
    if (window && !g_hSystemLibrary)
        InstallVolumeKeyHook(GetProgramInstance(), VolumeKeyHookProc);
    else if (!window && g_hSystemLibrary)
        RemoveVolumeKeyHook();
    return previous;
}

bool InstallVolumeKeyHook(HINSTANCE instance, HOOKPROC procedure)
{
    g_hSystemLibrary = LoadLibraryW(CoreSystemLibraryName());
    if (!g_hSystemLibrary)
        return false;
    g_pSetHook = reinterpret_cast<SetHookFn>(GetProcAddressW(g_hSystemLibrary, L"SetWindowsHookExW"));
    if (!g_pSetHook)
        return false;
    g_hHook = g_pSetHook(LowLevelKeyboardHookKind(), procedure, instance, 0);
    if (!g_hHook)
        return false;
    g_pCallNext = reinterpret_cast<CallNextFn>(GetProcAddressW(g_hSystemLibrary, L"CallNextHookEx"));
    if (!g_pCallNext)
        return false;
    g_pUnhook = reinterpret_cast<UnhookFn>(GetProcAddressW(g_hSystemLibrary, L"UnhookWindowsHookEx"));
    return g_pUnhook != nullptr;
}

void RemoveVolumeKeyHook()
{
    if (g_hHook && g_pUnhook)
        g_pUnhook(g_hHook);
    g_hHook = nullptr;
    if (g_hSystemLibrary)
        FreeLibrary(g_hSystemLibrary);
    g_hSystemLibrary = nullptr;
    g_pSetHook = nullptr;
    g_pUnhook = nullptr;
    g_pCallNext = nullptr;
    g_bSkipNextF6 = false;
}

LRESULT CALLBACK VolumeKeyHookProc(int code, WPARAM message, LPARAM keyRecord)
{
    if (code != HC_ACTION || message != WM_KEYDOWN || !TargetIsInFront())
        return PassOn(code, message, keyRecord);
    const KBDLLHOOKSTRUCT* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(keyRecord);
    switch (key->vkCode)
    {
    case kSkipNextF6Key:
        g_bSkipNextF6 = true;
        break;
    case VK_F6:
        if (g_bSkipNextF6)
        {
            g_bSkipNextF6 = false;
            break;
        }
        PostMessageW(g_hTarget, WM_VSCROLL, SB_LINEUP, 0);
        return 1;
    case VK_F7:
        PostMessageW(g_hTarget, WM_VSCROLL, SB_LINEDOWN, 0);
        return 1;
    default:
        break;
    }
    return PassOn(code, message, keyRecord);
}

bool IsVolumeKeyHookInstalled()
{
    return g_hHook != nullptr;
}
