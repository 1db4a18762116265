// CApplicationWnd: the program's one top-level window as a small application base: the
// window class, the soft-key bar, the unattended power mode and the message loop, with
// window messages routed to virtual handlers.
#pragma once
#include <windows.h>
#include "Shell.h"

// What WinMain describes the program by; lives on WinMain's stack for the object's life.
struct CApplicationDescription
{
    HINSTANCE m_hInstance;
    const wchar_t* m_pszClassName;   // "ZAVWM_APPLICATION_CLASS"
    const wchar_t* m_pszTitle;       // "Zav PDA"
    int m_nShowCommand;
};

extern const wchar_t ZAV_APPLICATION_CLASS[];
extern const wchar_t ZAV_APPLICATION_TITLE[];

// The menu resource of the soft keys and its two commands.
const int ZAV_SOFTKEY_MENU = 165;
const UINT ZAV_CMD_LEFT_SOFTKEY = 0x8037;
const UINT ZAV_CMD_RIGHT_SOFTKEY = 0x8039;

// Where the saved "wav1:" sound value lives.
extern const wchar_t ZAV_UNATTENDED_KEY[];
extern const wchar_t ZAV_UNATTENDED_VALUE[];

// WinMain owns the object and deletes it after Run (not when InitInstance failed).
class CApplicationWnd
{
public:
    explicit CApplicationWnd(const CApplicationDescription* description);
    // Unregisters the window class.
    virtual ~CApplicationWnd();

    virtual void OnInit() {}
    virtual void OnSetFocus(HWND /*losing*/) {}
    virtual void OnSize(UINT /*type*/, int /*width*/, int /*height*/) {}
    virtual void OnNotify(WPARAM /*wParam*/, LPARAM /*lParam*/) {}
    virtual void OnMeasureItem(WPARAM /*wParam*/, LPARAM /*lParam*/) {}
    virtual void OnDrawItem(WPARAM /*wParam*/, LPARAM /*lParam*/) {}
    virtual void OnCommand(UINT /*id*/, UINT /*code*/, HWND /*control*/) {}
    virtual void OnCreate(WPARAM /*wParam*/, LPARAM /*lParam*/) {}
    virtual void OnActivate(WPARAM /*wParam*/, LPARAM /*lParam*/) {}
    virtual void OnSettingChange(WPARAM /*wParam*/, LPARAM /*lParam*/) {}
    virtual void OnClose() {}
    // Every other message; non-zero sends it on to DefWindowProcW.
    virtual long OnMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return 1; }

    // The single-instance check, the window, the power mode, OnInit and ShowWindow. False
    // when another instance runs (it is brought to the front) or anything failed.
    bool InitInstance();
    // The message loop; the quit message's parameter.
    int Run();
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND GetHwnd() const { return m_hWnd; }
    HWND GetMenuBar() const { return m_hMenuBar; }
    HINSTANCE GetInstance() const { return m_hInstance; }
    const CApplicationDescription* GetDescription() const { return m_pDescription; }

    // The "wav1:" value kept while the program runs; NO_SAVED_SOUND when none.
    static const DWORD NO_SAVED_SOUND = 0xFFFFFFFFu;
    DWORD GetSavedUnattendedSound() const { return m_nSavedSound; }

protected:
    HINSTANCE m_hInstance;
    HWND m_hWnd;
    HWND m_hMenuBar;
    const CApplicationDescription* m_pDescription;
    SHACTIVATEINFO m_activateInfo;
    DWORD m_nSavedSound;

private:
    CApplicationWnd(const CApplicationWnd&) = delete;
    CApplicationWnd& operator=(const CApplicationWnd&) = delete;
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateMenuBar();
    void SaveUnattendedSound();
    void RestoreUnattendedSound();
    bool m_bClassRegistered;
};
