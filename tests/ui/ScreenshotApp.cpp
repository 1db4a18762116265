// Shows a full-screen dialog with soft keys and a colour grid for a screenshot, then waits.
// Arguments: the file to create once the dialog is painted, the file whose appearance ends it.
#include <windows.h>
#include <shellapi.h>
#include <string>
#include "HIDPI.h"
#include "UiTestRes.h"
#include "ZavWMUI_BigDlg.h"
#include "ZavWMUI_ListImageCtrl.h"

namespace
{
const UINT_PTR kPollTimer = 1;
const COLORREF kPalette[] = {RGB(0, 0, 0),     RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
                             RGB(0, 0, 128),   RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
                             RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0),   RGB(255, 255, 0),
                             RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
// Taken from the table, so the grid's image count follows it and RedrawImage never gets an index
// past its end.
const int kColours = sizeof(kPalette) / sizeof(kPalette[0]);

class CPalette : public UI::CZavWMUI_ListImageCtrl
{
public:
    // The sizes are scaled at construction. The resolution must therefore be set before a
    // CShotDlg, which contains this grid, is created.
    CPalette() : CZavWMUI_ListImageCtrl(nullptr, kColours, HIDPI_ScaleX(20), HIDPI_ScaleY(20), HIDPI_ScaleX(4), HIDPI_ScaleY(4)) {}
    void RedrawImage(int index, const RECT& cell, HDC dc) override
    {
        HBRUSH brush = CreateSolidBrush(kPalette[index]);
        FillRect(dc, &cell, brush);
        DeleteObject(brush);
        // Drawn after the fill so that it stays on top; it also sets the white cell apart from the
        // white background.
        FrameRect(dc, &cell, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
    HBRUSH GetBkBrush() override { return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)); }
};

class CShotDlg : public UI::CZavWMUI_BigDlg
{
public:
    CShotDlg(const std::wstring& ready, const std::wstring& done) : m_ready(ready), m_done(done) {}

    TCommandButton GetCommandButton() override { return ECommandButtonCancel; }
    int GetSoftKeyCap(TSoftKey key, CZavString& caption) override
    {
        caption = CZavString(key == ESoftKeyLeft ? L"Save" : L"Menu");
        return 1;
    }
    HBRUSH GetBkBrush() override { return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)); }
    void OnInitDialog() override
    {
        CZavWMUI_BigDlg::OnInitDialog();
        SetDlgItemTextW(m_hWnd, IDC_TEST_NAME, L"Friends");
        // Two rows of 24, a 20-pixel cell and its gap of 4, with 4 pixels to spare: at 96 dpi from
        // 70 to 122.
        RECT rc = {HIDPI_ScaleX(10), HIDPI_ScaleY(70), GetClientWidth() - HIDPI_ScaleX(10),
                   HIDPI_ScaleY(70) + 2 * HIDPI_ScaleY(24) + HIDPI_ScaleY(4)};
        m_palette.Create(static_cast<HINSTANCE>(GetModuleHandleW(nullptr)), m_hWnd, WS_VISIBLE, rc);
        // Index 9 is the pure red of the table, so the picture shows a highlighted cell.
        m_palette.SetSelectImage(9);
        SetTimer(m_hWnd, kPollTimer, 200, nullptr);
        m_started = GetTickCount();
    }
    void OnTimer(unsigned int /*id*/, TIMERPROC /*proc*/) override
    {
        // Ticks that come before the dialog is visible are ignored, as nothing could be captured
        // yet.
        if (!IsWindowVisible(m_hWnd))
            return;
        if (!m_announced)
        {
            // Paints the dialog and its children before returning. The file is created after that,
            // so whoever waits for it finds a finished picture.
            RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            HANDLE file = CreateFileW(m_ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (file != INVALID_HANDLE_VALUE)
                CloseHandle(file);
            m_announced = true;
            return;
        }
        // Ends when the second file appears, or 60 seconds after the start so that the program
        // cannot hang. The unsigned difference stays right when the tick count wraps.
        if (GetFileAttributesW(m_done.c_str()) != INVALID_FILE_ATTRIBUTES || GetTickCount() - m_started > 60000)
            ::EndDialog(m_hWnd, IDCANCEL);
    }

private:
    std::wstring m_ready, m_done;
    CPalette m_palette;
    bool m_announced = false;
    DWORD m_started = 0;
};
} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/)
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // The first argument is the program itself, so two file names make three.
    if (!argv || argc < 3)
        return 2;
    HDC screen = GetDC(nullptr);
    // Must come before the dialog is constructed, because its colour grid scales its cells there.
    g_HIDPI_LogPixelsX = GetDeviceCaps(screen, LOGPIXELSX);
    g_HIDPI_LogPixelsY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    CShotDlg dlg(argv[1], argv[2]);
    int result = dlg.DoModal(IDD_TEST_BIGDLG, instance, nullptr);
    LocalFree(argv);
    // Both ways out of the timer end with IDCANCEL, so reaching the time limit counts as success
    // too.
    return result == IDCANCEL ? 0 : 1;
}
