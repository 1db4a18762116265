// The program's small common dialogs: About, colour, palette and font, and the image button.
#pragma once
#include <windows.h>
#include "ZavWMUI_BigDlg.h"
#include "ZavWMUI_ListImageCtrl.h"

// A bordered push button that shows one skin image. Reports a press to its parent as
// WM_COMMAND with id 0xFFFF, code 0 and the button as the control.
class CImageButton : public UI::CZavWMUI_Wnd
{
public:
    enum { kPressCommand = 0xFFFF };

    explicit CImageButton(int skinImage);

    int m_nImage;
    bool m_bPressed;

    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override;
    void OnKeyDown(int key) override;
    void OnKeyUp(int key) override;
    void OnChar(int character, long keyData) override;
    void OnLButtonDown(int keys, POINT point) override;
    void OnLButtonUp(int keys, POINT point) override;
    void OnSetFocus(HWND lost) override;
    void OnKillFocus(HWND gets) override;
    void Paint(HDC dc) override;
    HBRUSH GetBkBrush() override;

private:
    void SendPress();
};

// Creates the button (border, tab stop, visible) with the program's instance; the caller
// owns the object. Null when the window can't be made.
CImageButton* CreateImageButton(HWND parent, const RECT& rect, int skinImage);

class CAboutDlg : public UI::CZavWMUI_BigDlg
{
public:
    enum { kBuildNumber = 2120 };

    CAboutDlg();
    ~CAboutDlg() override;
    int DoModal(HWND parent);

    void OnInitDialog() override;
    void OnCommand(int code, int id, HWND control) override;
    int GetSoftKeyCap(TSoftKey key, CZavString& caption) override;
    void OnSoftKey(TSoftKey key) override;
    HBRUSH OnCtlColor(HDC dc, HWND control) override;
    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;

    // The About text: copyright, trademark notice, an empty line, credits and thanks.
    static CZavString BuildAboutText();

private:
    HFONT m_hProductFont;
};

// Runs the About box modally over the window.
int RunAboutDlg(HWND parent);

// The program-wide colour the colour dialog starts from and leaves its result in.
extern COLORREF g_ColorDlgColor;
// The index of the last highlighted palette cell (0-127).
extern int g_nPaletteIndex;
// The program-wide font of the font dialog.
extern LOGFONTW g_FontDlgFont;

class CColorDlg : public UI::CZavWMUI_BigDlg
{
public:
    explicit CColorDlg(COLORREF colour);
    ~CColorDlg() override;
    int DoModal(HWND parent);

    void OnInitDialog() override;
    int DoDataExchange(int save) override;
    void OnCommand(int code, int id, HWND control) override;
    long OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColor(HDC dc, HWND control) override;
    int GetSoftKeyCap(TSoftKey key, CZavString& caption) override;
    void OnSoftKey(TSoftKey key) override;
    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;

    unsigned char m_nRed;
    unsigned char m_nGreen;
    unsigned char m_nBlue;

private:
    // Channel 0 red, 1 green, 2 blue.
    void TakeEdit(int channel);
    void SetControls();
    void UpdatePreview();

    HBRUSH m_hPreviewBrush;
};

class CPaletteDlg : public UI::CZavWMUI_BigDlg, public UI::CZavWMUI_ListImageCtrl::MLICtrlObserver
{
public:
    enum { kColors = 128, kColumns = 8, kRows = 16 };

    CPaletteDlg();
    ~CPaletteDlg() override;
    int DoModal(HWND parent);

    // The colour of a palette cell (black for an index outside the palette).
    static COLORREF GetPaletteColor(int index);
    // The colour of the cell at the program-wide index; false when the index is past 127.
    static bool GetChosenColor(COLORREF& colour);

    void OnInitDialog() override;
    int GetSoftKeyCap(TSoftKey key, CZavString& caption) override;
    void OnSoftKey(TSoftKey key) override;
    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;
    void OnImageChosen(UI::CZavWMUI_ListImageCtrl* control, int index) override;
    void OnImageSelected(UI::CZavWMUI_ListImageCtrl* control, int index) override;

    UI::CZavWMUI_ListImageCtrl* GetGrid() const { return m_pGrid; }

private:
    void ShowColor(int index);

    UI::CZavWMUI_ListImageCtrl* m_pGrid;
};

class CFontDlg : public UI::CZavWMUI_BigDlg
{
public:
    static const int kSizes[11];

    explicit CFontDlg(const LOGFONTW& font);
    ~CFontDlg() override;
    int DoModal(HWND parent);

    void OnInitDialog() override;
    int DoDataExchange(int save) override;
    void OnCommand(int code, int id, HWND control) override;
    int GetSoftKeyCap(TSoftKey key, CZavString& caption) override;
    void OnSoftKey(TSoftKey key) override;
    HBRUSH GetBkBrush() override;
    COLORREF GetTextColor() override;

    HFONT GetSampleFont() const { return m_hSampleFont; }

private:
    // The record with the dialog's current choices.
    LOGFONTW Chosen() const;
    void BuildSample();

    HFONT m_hSampleFont;
};
