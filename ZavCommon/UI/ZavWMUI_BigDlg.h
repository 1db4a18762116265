// Full-screen dialogs with the device shell's title-bar button and two soft keys.
#pragma once
#include "ZavWMUI_Dlg.h"

namespace UI
{

// Sized to the screen by the shell, with the input panel down, a Done or Cancel control in
// the title bar and a soft-key bar built from the shared library's menu 101.
class ZAVCOMMON_API CZavWMUI_BigDlg : public CZavWMUI_Dlg
{
public:
    enum TSoftKey
    {
        ESoftKeyLeft = 0,
        ESoftKeyRight = 1
    };
    // Any other value: no title-bar button.
    enum TCommandButton : int
    {
        ECommandButtonCancel = 0,
        ECommandButtonDone = 1
    };

    CZavWMUI_BigDlg();

    // ---- Shell events (base: nothing) ----
    // The screen or the input panel changed.
    virtual void OnScreenSizeChanged();
    virtual void OnActivate(int state, int minimized, HWND other);
    // Fills the caption of a soft key; 0 leaves it empty.
    virtual int GetSoftKeyCap(TSoftKey key, CZavString& caption);
    virtual void OnSoftKey(TSoftKey key);
    // Done by default.
    virtual TCommandButton GetCommandButton();
    // The title-bar button; the base ends the dialog with OK, saving first.
    virtual void OnCommandButton();

    // The soft-key bar, or null.
    HWND Menu() const { return m_hMenuBar; }
    // Asks GetSoftKeyCap for both keys again and applies the captions.
    void SetSoftKeys();
    // Command id of the bar's first (left) or second (right) button, or -1.
    static int GetSoftKeyId(HWND bar, TSoftKey key);
    static void SetSoftKeyCap(HWND bar, int commandId, const wchar_t* text);

    void OnInitDialog() override;
    void OnCommand(int code, int id, HWND control) override;
    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The shell's activation record: size 12, last focused window, input-panel flags.
    struct TActivateRecord
    {
        DWORD cbSize;
        HWND hwndLastFocus;
        DWORD dwFlags;
    };

    HWND m_hMenuBar;
    TActivateRecord m_activateRecord;
};

} // namespace UI
