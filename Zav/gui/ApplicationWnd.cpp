// The application base: window class, soft-key bar, power mode and message loop.
#include "ApplicationWnd.h"
#include <commctrl.h>
#include "HIDPI.h"
#include "Power.h"

const wchar_t ZAV_APPLICATION_CLASS[] = L"ZAVWM_APPLICATION_CLASS";
const wchar_t ZAV_APPLICATION_TITLE[] = L"Zav PDA";
const wchar_t ZAV_UNATTENDED_KEY[] = L"System\\CurrentControlSet\\Control\\Power\\State\\Unattended";
const wchar_t ZAV_UNATTENDED_VALUE[] = L"wav1:";

namespace
{
// Where the value we replaced is kept while we run, so a run that ended without restoring
// it (a crash, a kill) is mended by the next start.
const wchar_t kMarkerKey[] = L"Software\\Zav PDA";
const wchar_t kMarkerValue[] = L"Saved wav1";

bool ReadDWord(HKEY root, const wchar_t* key, const wchar_t* value, DWORD& out)
{
    HKEY handle;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = sizeof(out);
    bool ok = RegQueryValueExW(handle, value, nullptr, &type, reinterpret_cast<BYTE*>(&out), &size) == ERROR_SUCCESS &&
              size == sizeof(out);
    RegCloseKey(handle);
    return ok;
}

bool WriteDWord(HKEY root, const wchar_t* key, const wchar_t* value, DWORD data, bool create)
{
    HKEY handle;
    LONG opened = create ? RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr)
                         : RegOpenKeyExW(root, key, 0, KEY_WRITE, &handle);
    if (opened != ERROR_SUCCESS)
        return false;
    bool ok = RegSetValueExW(handle, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data)) ==
              ERROR_SUCCESS;
    RegCloseKey(handle);
    return ok;
}

void DeleteMarker()
{
    HKEY handle;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kMarkerKey, 0, KEY_WRITE, &handle) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(handle, kMarkerValue);
    RegCloseKey(handle);
}
} // namespace

CApplicationWnd::CApplicationWnd(const CApplicationDescription* description)
    : m_hInstance(description ? description->m_hInstance : nullptr), m_hWnd(nullptr), m_hMenuBar(nullptr),
      m_pDescription(description), m_activateInfo(), m_nSavedSound(NO_SAVED_SOUND), m_bClassRegistered(false)
{
}

CApplicationWnd::~CApplicationWnd()
{
    if (m_hInstance && m_bClassRegistered)
        UnregisterClassW(m_pDescription->m_pszClassName, m_hInstance);
}

bool CApplicationWnd::InitInstance()
{
    if (!g_HIDPI_LogPixelsX)
    {
        HDC screen = GetDC(nullptr);
        g_HIDPI_LogPixelsX = GetDeviceCaps(screen, LOGPIXELSX);
        g_HIDPI_LogPixelsY = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    INITCOMMONCONTROLSEX controls = {8, ICC_DATE_CLASSES};
    if (!InitCommonControlsEx(&controls))
        return false;
    SHInitExtraControls();

    HWND running = FindWindowW(m_pDescription->m_pszClassName, m_pDescription->m_pszTitle);
    if (running)
    {
        // The handle itself: its owned windows follow it to the front.
        SetForegroundWindow(running);
        HWND popup = GetLastActivePopup(running);
        if (popup && popup != running)
            SetForegroundWindow(popup);
        return false;
    }

    WNDCLASSW wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = m_hInstance;
    wc.hIcon = LoadIconW(m_hInstance, MAKEINTRESOURCEW(101));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = m_pDescription->m_pszClassName;
    if (!RegisterClassW(&wc))
        return false;
    m_bClassRegistered = true;

    // The device gives a top-level window the whole work area and no frame.
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    HWND window = CreateWindowExW(0, m_pDescription->m_pszClassName, m_pDescription->m_pszTitle,
                                  WS_POPUP | WS_VISIBLE, area.left, area.top, area.right - area.left,
                                  area.bottom - area.top, nullptr, nullptr, m_hInstance, this);
    if (!window)
        return false;
    if (m_hMenuBar)
    {
        RECT windowRect, barRect;
        GetWindowRect(m_hWnd, &windowRect);
        GetWindowRect(m_hMenuBar, &barRect);
        MoveWindow(m_hWnd, windowRect.left, windowRect.top, windowRect.right - windowRect.left,
                   windowRect.bottom - windowRect.top - (barRect.bottom - barRect.top), FALSE);
    }
    PowerPolicyNotify(PPN_UNATTENDEDMODE, 1);
    SaveUnattendedSound();
    OnInit();
    ShowWindow(m_hWnd, m_pDescription->m_nShowCommand);
    return true;
}

void CApplicationWnd::SaveUnattendedSound()
{
    DWORD value = 0;
    if (!ReadDWord(HKEY_LOCAL_MACHINE, ZAV_UNATTENDED_KEY, ZAV_UNATTENDED_VALUE, value))
        return;
    if (value == 0)
    {
        // Left at 0 by a run that never restored it: that run's saved value is the user's.
        DWORD earlier = 0;
        if (ReadDWord(HKEY_CURRENT_USER, kMarkerKey, kMarkerValue, earlier) && earlier != 0)
            m_nSavedSound = earlier;
        return;
    }
    if (!WriteDWord(HKEY_CURRENT_USER, kMarkerKey, kMarkerValue, value, true))
        return; // without the marker a crash could lose the value: leave the registry alone
    if (WriteDWord(HKEY_LOCAL_MACHINE, ZAV_UNATTENDED_KEY, ZAV_UNATTENDED_VALUE, 0, false))
        m_nSavedSound = value;
    else
        DeleteMarker();
}

void CApplicationWnd::RestoreUnattendedSound()
{
    if (m_nSavedSound == NO_SAVED_SOUND)
        return;
    if (WriteDWord(HKEY_LOCAL_MACHINE, ZAV_UNATTENDED_KEY, ZAV_UNATTENDED_VALUE, m_nSavedSound, false))
        DeleteMarker();
}

int CApplicationWnd::Run()
{
    HACCEL accelerators = LoadAcceleratorsW(m_hInstance, m_pDescription->m_pszClassName);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
    {
        if (accelerators && TranslateAcceleratorW(m_hWnd, accelerators, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

void CApplicationWnd::CreateMenuBar()
{
    m_activateInfo = SHACTIVATEINFO();
    m_activateInfo.cbSize = sizeof(m_activateInfo);
    SHMENUBARINFO info = {};
    info.cbSize = sizeof(info);
    info.hwndParent = m_hWnd;
    info.dwFlags = SHCMBF_HMENU | SHCMBF_HIDESIPBUTTON;
    info.nToolBarId = ZAV_SOFTKEY_MENU;
    info.hInstRes = m_hInstance;
    if (!SHCreateMenuBar(&info))
        return;
    m_hMenuBar = info.hwndMB;
    SHEnableSoftkey(m_hMenuBar, 0, TRUE, FALSE);
    SHEnableSoftkey(m_hMenuBar, 1, TRUE, FALSE);
    const UINT commands[] = {ZAV_CMD_LEFT_SOFTKEY, ZAV_CMD_RIGHT_SOFTKEY};
    for (UINT command : commands)
    {
        TBBUTTONINFOW button = {};
        button.cbSize = sizeof(button);
        button.dwMask = TBIF_TEXT;
        button.pszText = const_cast<wchar_t*>(L"");
        SendMessageW(m_hMenuBar, TB_SETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&button));
    }
}

LRESULT CALLBACK CApplicationWnd::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
    {
        CREATESTRUCTW* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        static_cast<CApplicationWnd*>(create->lpCreateParams)->m_hWnd = hwnd;
    }
    CApplicationWnd* self = reinterpret_cast<CApplicationWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->Dispatch(message, wParam, lParam);
}

LRESULT CApplicationWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
        CreateMenuBar();
        OnCreate(wParam, lParam);
        return 0;
    case WM_DESTROY:
        PowerPolicyNotify(PPN_UNATTENDEDMODE, 0);
        RestoreUnattendedSound();
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        SHHandleWMActivate(m_hWnd, wParam, lParam, &m_activateInfo, 0);
        OnActivate(wParam, lParam);
        return 0;
    case WM_SETTINGCHANGE:
        SHHandleWMSettingChange(m_hWnd, wParam, lParam, &m_activateInfo);
        if (wParam == SETTINGCHANGE_RESET || wParam == SPI_SETSIPINFO)
            OnSettingChange(wParam, lParam);
        return 0;
    case WM_WINDOWPOSCHANGED:
    {
        const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (m_hMenuBar && !(pos->flags & SWP_NOZORDER) && pos->hwndInsertAfter == nullptr)
            ShowWindow(m_hMenuBar, SW_SHOW);
        // The default handling still sends WM_SIZE and WM_MOVE.
        return DefWindowProcW(m_hWnd, message, wParam, lParam);
    }
    case WM_SETFOCUS:
        OnSetFocus(reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_NOTIFY:
        OnNotify(wParam, lParam);
        return 0;
    case WM_MEASUREITEM:
        OnMeasureItem(wParam, lParam);
        return 0;
    case WM_DRAWITEM:
        OnDrawItem(wParam, lParam);
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    default:
        if (OnMessage(message, wParam, lParam))
            return DefWindowProcW(m_hWnd, message, wParam, lParam);
        return 0;
    }
}
