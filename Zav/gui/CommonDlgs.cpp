// The About box, the image button, the colour and palette dialogs and the font chooser.
#include "CommonDlgs.h"
#include "HIDPI.h"
#include "ProgramTexts.h"
#include "SkinIcons.h"
#include "ZavGuiRes.h"
#include <commctrl.h>
#include <cstdio>
#include <cwchar>
#include <cstdlib>

// Shows small modal dialogs and draws a button with a skin icon. The colour, palette and font
// dialogs exchange their values through the three globals below, which outlive the dialog objects.
// For colour and font the constructor stores the starting value, DoDataExchange(0) loads it into
// the controls and DoDataExchange(1) stores the result. The palette keeps an index into a computed
// colour table instead, so its last position returns at the next opening. The colour dialog opens
// the palette and copies a confirmed choice into its own global.
COLORREF g_ColorDlgColor = RGB(0, 0, 0);
int g_nPaletteIndex = 0;
LOGFONTW g_FontDlgFont = {14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"};

namespace
{
const int kTextOk = 228, kTextCancel = 229;

// Fifteen characters and the terminator fit. Parsing stops at the first character that is not part
// of a number, so "12a" gives 12, and an empty or non-numeric box gives 0.
int ReadNumber(HWND dialog, int id)
{
    wchar_t text[16] = {};
    GetDlgItemTextW(dialog, id, text, 16);
    return static_cast<int>(wcstol(text, nullptr, 10));
}

void SetNumber(HWND dialog, int id, int value)
{
    wchar_t text[16];
    swprintf(text, 16, L"%d", value);
    SetDlgItemTextW(dialog, id, text);
}

// Shared by the colour, palette and font dialogs, so their soft keys read alike. The return value
// 1 says that a caption was supplied; the About box returns 0 for the key it does not use.
int OkCancelCap(UI::CZavWMUI_BigDlg::TSoftKey key, CZavString& caption)
{
    caption = ProgramText(key == UI::CZavWMUI_BigDlg::ESoftKeyLeft ? kTextOk : kTextCancel);
    return 1;
}
} // namespace

// ---- CImageButton ----

CImageButton::CImageButton(int skinImage) : m_nImage(skinImage), m_bPressed(false) {}

// Null means that either the object or its window could not be made. In the second case the object
// is deleted here, so the caller has nothing to clean up.
CImageButton* CreateImageButton(HWND parent, const RECT& rect, int skinImage)
{
    CImageButton* button = new (std::nothrow) CImageButton(skinImage);
    if (!button)
        return nullptr;
    if (!button->Create(GetProgramInstance(), parent, WS_VISIBLE | WS_BORDER | WS_TABSTOP, rect) ||
        !static_cast<HWND>(*button))
    {
        delete button;
        return nullptr;
    }
    return button;
}

// Sent and not posted, so the parent has finished handling the press when this returns. The
// command id is the same for every image button; the parent tells them apart by the window handle
// in lParam.
void CImageButton::SendPress()
{
    HWND parent = GetParent(m_hWnd);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(kPressCommand, 0), reinterpret_cast<LPARAM>(m_hWnd));
}

long CImageButton::OnMessage(unsigned int message, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // Asks the dialog manager to leave all keys to this control. Without it, arrows, Tab and Enter
    // would be handled by the dialog and would not reach OnKeyDown. In return the control must
    // move the focus itself.
    if (message == WM_GETDLGCODE)
        return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
    return 0;
}

void CImageButton::OnKeyDown(int key)
{
    HWND parent = GetParent(m_hWnd);
    switch (key)
    {
    case VK_SPACE:
    case VK_RETURN:
        // Key down just shows the pressed state; the command goes out on key up. Holding the key,
        // which repeats the key-down message, therefore gives one press.
        m_bPressed = true;
        Redraw();
        break;
    case VK_RIGHT:
    case VK_DOWN:
        // With lParam 0, a wParam of 0 means the next control and a nonzero one the previous.
        // Posting lets this key handler finish before the focus moves away.
        PostMessageW(parent, WM_NEXTDLGCTL, 0, 0);
        break;
    case VK_TAB:
        PostMessageW(parent, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
        break;
    case VK_LEFT:
    case VK_UP:
        PostMessageW(parent, WM_NEXTDLGCTL, 1, 0);
        break;
    default:
        break;
    }
}

void CImageButton::OnKeyUp(int key)
{
    // A release without a press seen here is ignored, for example when the key went down in
    // another window. The flag is cleared and the button redrawn first, so it does not look
    // pressed while the parent handles the command.
    if ((key == VK_SPACE || key == VK_RETURN) && m_bPressed)
    {
        m_bPressed = false;
        Redraw();
        SendPress();
    }
}

// Space, Enter and Tab were already dealt with as keys, so their characters stop here. Other
// characters go on to the parent, because the button claimed all keyboard input.
void CImageButton::OnChar(int character, long keyData)
{
    if (character == L' ' || character == L'\r' || character == L'\t')
        return;
    if (HWND parent = GetParent(m_hWnd))
        SendMessageW(parent, WM_CHAR, static_cast<WPARAM>(character), keyData);
}

void CImageButton::OnLButtonDown(int /*keys*/, POINT /*point*/)
{
    // The capture brings the button-up message here even when the pointer has left the button;
    // OnLButtonUp relies on that.
    SetCapture(m_hWnd);
    m_bPressed = true;
    SetFocus(m_hWnd);
    Redraw();
}

void CImageButton::OnLButtonUp(int /*keys*/, POINT /*point*/)
{
    if (!m_bPressed)
        return;
    // The release counts wherever it happens.
    SendPress();
    // The parent has handled the press by now and may have closed the window, so the handle is
    // tested again before each use. The capture is released just when this window still holds it.
    if (m_hWnd && GetCapture() == m_hWnd)
        ReleaseCapture();
    m_bPressed = false;
    if (m_hWnd)
        Redraw();
}

void CImageButton::OnSetFocus(HWND /*lost*/)
{
    Redraw();
}

void CImageButton::OnKillFocus(HWND /*gets*/)
{
    Redraw();
}

HBRUSH CImageButton::GetBkBrush()
{
    // The pressed look comes from the background alone; this is why each change of m_bPressed is
    // followed by Redraw.
    return GetSysColorBrush(m_bPressed ? COLOR_BTNSHADOW : COLOR_BTNFACE);
}

void CImageButton::Paint(HDC dc)
{
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    int size = HIDPI_ScaleX(16);
    if (CSkinIcons* icons = CSkinIcons::GetCurrent())
    {
        // Centres the icon by halving the space left over: a client width of 24 and an icon width
        // of 16 put it at x = 4. Without a current icon set the button keeps its background and
        // focus frame.
        POINT pt = {(rc.right - size) / 2, (rc.bottom - HIDPI_ScaleY(16)) / 2};
        icons->DrawIcon(m_nImage, dc, pt, -1);
    }
    // The frame is the visible sign of the keyboard focus, so OnSetFocus and OnKillFocus both
    // redraw the button.
    if (GetFocus() == m_hWnd)
    {
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        RECT frame = {0, 0, rc.right, rc.bottom};
        FrameRect(dc, &frame, black);
    }
}

// ---- CAboutDlg ----

CAboutDlg::CAboutDlg() : m_hProductFont(nullptr) {}

// A control does not take ownership of a font set with WM_SETFONT, so the dialog object keeps it
// and frees it here, after the modal dialog has ended.
CAboutDlg::~CAboutDlg()
{
    if (m_hProductFont)
        DeleteObject(m_hProductFont);
}

int CAboutDlg::DoModal(HWND parent)
{
    return CZavWMUI_Dlg::DoModal(IDD_ZAV_ABOUT, GetProgramInstance(), parent);
}

int RunAboutDlg(HWND parent)
{
    CAboutDlg dlg;
    return dlg.DoModal(parent);
}

CZavString CAboutDlg::BuildAboutText()
{
    CZavString text(L"Copyright \x00A9 2008-2026 the Zav PDA developers.\r\nAll rights reserved.\r\n");
    text += ProgramText(214);
    text += CZavString(L"\r\n\r\n");
    text += CZavString(L"Program design and core: the Zav PDA team\r\n"
                       L"Uvo protocol plug-in: the Uvo plug-in team\r\n"
                       L"Jabber protocol plug-in: the Jabber plug-in team\r\n"
                       L"Skin and icons: the Zav PDA artists\r\n"
                       L"Translations: the Zav PDA translators\r\n"
                       L"Testing: every user who reported a fault\r\n\r\n");
    text += CZavString(L"Thanks to All!");
    return text;
}

void CAboutDlg::OnInitDialog()
{
    CZavWMUI_BigDlg::OnInitDialog();
    LOGFONTW font = {};
    // A negative height asks for the character height without internal leading, a positive one for
    // the cell height.
    font.lfHeight = -HIDPI_ScaleX(24);
    font.lfWeight = FW_BOLD;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(font.lfFaceName, L"Tahoma", LF_FACESIZE);
    m_hProductFont = CreateFontIndirectW(&font);
    SendDlgItemMessageW(m_hWnd, IDC_ABOUT_PRODUCT, WM_SETFONT, reinterpret_cast<WPARAM>(m_hProductFont), TRUE);
    wchar_t build[32];
    // The precision pads to at least four digits: 57 would appear as 0057, while a five-digit
    // number is shown in full.
    swprintf(build, 32, L"Build: %.4d", static_cast<int>(kBuildNumber));
    SetDlgItemTextW(m_hWnd, IDC_ABOUT_BUILD, build);
    CZavString about = BuildAboutText();
    SetDlgItemTextW(m_hWnd, IDC_ABOUT_TEXT, about.c_str());
}

void CAboutDlg::OnCommand(int code, int id, HWND control)
{
    if (id == IDC_ABOUT_TEXT && code == EN_SETFOCUS)
    {
        // The dialog manager selects all of a focused edit box: the About text is read from
        // its first line with nothing selected.
        PostMessageW(control, EM_SETSEL, 0, 0);
        // Both messages are posted so that they run after the focus change, and the selection that
        // comes with it, is complete. Sent directly, they would be overridden by that selection.
        PostMessageW(control, WM_VSCROLL, SB_TOP, 0);
        return;
    }
    CZavWMUI_BigDlg::OnCommand(code, id, control);
}

int CAboutDlg::GetSoftKeyCap(TSoftKey key, CZavString& caption)
{
    // The box has nothing to cancel, so the other key has no caption, and OnSoftKey ignores it as
    // well.
    if (key != ESoftKeyLeft)
        return 0;
    caption = ProgramText(kTextOk);
    return 1;
}

void CAboutDlg::OnSoftKey(TSoftKey key)
{
    if (key == ESoftKeyLeft)
        EndDialog(IDOK);
}

// Two controls get their own colours; for the others the null result says that this dialog
// supplies no brush.
HBRUSH CAboutDlg::OnCtlColor(HDC dc, HWND control)
{
    if (control == GetDlgItem(IDC_ABOUT_PRODUCT))
    {
        POINT origin = {0, 0};
        ClientToScreen(control, &origin);
        SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
        ::SetTextColor(dc, RGB(0x41, 0x41, 0x41));
        SetBkMode(dc, TRANSPARENT);
        // Hollow: the product line spans the icon beside it, which must stay visible.
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    if (control == GetDlgItem(IDC_ABOUT_TEXT))
    {
        // The read-only text stays readable on any skin.
        ::SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return GetSysColorBrush(COLOR_WINDOW);
    }
    return nullptr;
}

HBRUSH CAboutDlg::GetBkBrush()
{
    return GetDialogBkBrush();
}

COLORREF CAboutDlg::GetTextColor()
{
    return GetDialogTextColor();
}

// ---- CColorDlg ----

namespace
{
// Both tables are in the order red, green, blue, the same as the channel arrays in SetControls,
// TakeEdit and OnMessage. One index therefore names a slider, its edit box and its value, and the
// orders must be kept in step.
const int kTracks[3] = {IDC_COLOR_RED_TRACK, IDC_COLOR_GREEN_TRACK, IDC_COLOR_BLUE_TRACK};
const int kEdits[3] = {IDC_COLOR_RED_EDIT, IDC_COLOR_GREEN_EDIT, IDC_COLOR_BLUE_EDIT};
} // namespace

// The starting colour goes to the global, not to the members. The channels stay 0 until
// DoDataExchange(0) splits the global into them.
CColorDlg::CColorDlg(COLORREF colour) : m_nRed(0), m_nGreen(0), m_nBlue(0), m_hPreviewBrush(nullptr)
{
    g_ColorDlgColor = colour;
}

CColorDlg::~CColorDlg()
{
    if (m_hPreviewBrush)
        DeleteObject(m_hPreviewBrush);
}

int CColorDlg::DoModal(HWND parent)
{
    // Must come before the dialog is created: its sliders are trackbars, a common control whose
    // window class has to be registered before a dialog template can use it.
    InitProgramControls();
    return CZavWMUI_Dlg::DoModal(IDD_ZAV_COLOR, GetProgramInstance(), parent);
}

void CColorDlg::OnInitDialog()
{
    CZavWMUI_BigDlg::OnInitDialog();
    SetItemText(m_hWnd, IDC_COLOR_RED_LABEL, 258);
    SetItemText(m_hWnd, IDC_COLOR_GREEN_LABEL, 259);
    SetItemText(m_hWnd, IDC_COLOR_BLUE_LABEL, 260);
    SetItemText(m_hWnd, IDC_COLOR_PALETTE, 261);
    for (int i = 0; i < 3; ++i)
    {
        // Three digits are enough for 255 but also admit numbers up to 999, which is why TakeEdit
        // reduces what it reads.
        SendDlgItemMessageW(m_hWnd, kEdits[i], EM_LIMITTEXT, 3, 0);
        SendDlgItemMessageW(m_hWnd, kTracks[i], TBM_SETRANGE, TRUE, MAKELPARAM(0, 255));
    }
}

// A nonzero save packs the channels into the global; zero goes the other way and refreshes all
// controls. The palette branch of OnCommand also uses the second direction to show a newly picked
// colour.
int CColorDlg::DoDataExchange(int save)
{
    if (save)
    {
        g_ColorDlgColor = RGB(m_nRed, m_nGreen, m_nBlue);
        return 1;
    }
    m_nRed = GetRValue(g_ColorDlgColor);
    m_nGreen = GetGValue(g_ColorDlgColor);
    m_nBlue = GetBValue(g_ColorDlgColor);
    SetControls();
    return 1;
}

void CColorDlg::SetControls()
{
    const int values[3] = {m_nRed, m_nGreen, m_nBlue};
    for (int i = 0; i < 3; ++i)
    {
        SendDlgItemMessageW(m_hWnd, kTracks[i], TBM_SETPOS, TRUE, values[i]);
        SetNumber(m_hWnd, kEdits[i], values[i]);
    }
    UpdatePreview();
}

// Each change of a channel ends here. The global is updated at once and not just on confirmation,
// so after a cancelled dialog it holds the last colour previewed; the result of DoModal tells the
// two cases apart.
void CColorDlg::UpdatePreview()
{
    g_ColorDlgColor = RGB(m_nRed, m_nGreen, m_nBlue);
    if (m_hPreviewBrush)
        DeleteObject(m_hPreviewBrush);
    m_hPreviewBrush = CreateSolidBrush(g_ColorDlgColor);
    // The control asks for its brush through OnCtlColor when it repaints, so a new brush becomes
    // visible through this invalidation.
    if (HWND preview = GetDlgItem(IDC_COLOR_PREVIEW))
        InvalidateRect(preview, nullptr, TRUE);
}

void CColorDlg::TakeEdit(int channel)
{
    // Only the low 8 bits count: 300 becomes 44.
    unsigned char value = static_cast<unsigned char>(ReadNumber(m_hWnd, kEdits[channel]) & 0xFF);
    unsigned char* channels[3] = {&m_nRed, &m_nGreen, &m_nBlue};
    *channels[channel] = value;
    // Setting the slider by message does not make it send WM_HSCROLL, so the edit box and the
    // slider do not keep updating each other.
    SendDlgItemMessageW(m_hWnd, kTracks[channel], TBM_SETPOS, TRUE, value);
    UpdatePreview();
}

void CColorDlg::OnCommand(int code, int id, HWND control)
{
    for (int i = 0; i < 3; ++i)
    {
        // A number counts when its box loses the focus, not at each keystroke, so the preview does
        // not jump through half-typed values.
        if (id == kEdits[i] && code == EN_KILLFOCUS)
        {
            TakeEdit(i);
            return;
        }
    }
    if (id == IDOK)
    {
        // Enter in an edit box takes its number; it does not end the dialog.
        HWND focus = GetFocus();
        for (int i = 0; i < 3; ++i)
        {
            if (focus && focus == GetDlgItem(kEdits[i]))
            {
                TakeEdit(i);
                return;
            }
        }
    }
    if (id == IDC_COLOR_PALETTE && code == BN_CLICKED)
    {
        CPaletteDlg palette;
        // A cancelled palette leaves the colour alone. A confirmed one goes through the global and
        // DoDataExchange(0), so sliders, boxes, channels and preview change together.
        if (palette.DoModal(m_hWnd) == IDOK)
        {
            COLORREF chosen;
            if (CPaletteDlg::GetChosenColor(chosen))
            {
                g_ColorDlgColor = chosen;
                DoDataExchange(0);
            }
        }
        return;
    }
    CZavWMUI_BigDlg::OnCommand(code, id, control);
}

long CColorDlg::OnMessage(unsigned int message, WPARAM wParam, LPARAM lParam)
{
    // For a slider lParam holds its window handle; it is 0 when the message comes from a window's
    // own scroll bar. Unmatched messages go to the base class.
    if (message == WM_HSCROLL && lParam)
    {
        HWND track = reinterpret_cast<HWND>(lParam);
        for (int i = 0; i < 3; ++i)
        {
            if (track == GetDlgItem(kTracks[i]))
            {
                int position = static_cast<int>(SendMessageW(track, TBM_GETPOS, 0, 0));
                unsigned char* channels[3] = {&m_nRed, &m_nGreen, &m_nBlue};
                *channels[i] = static_cast<unsigned char>(position & 0xFF);
                SetNumber(m_hWnd, kEdits[i], *channels[i]);
                UpdatePreview();
                return 0;
            }
        }
    }
    return CZavWMUI_BigDlg::OnMessage(message, wParam, lParam);
}

// The control borrows the brush. The dialog still owns it, replaces it in UpdatePreview and
// deletes the last one in its destructor.
HBRUSH CColorDlg::OnCtlColor(HDC /*dc*/, HWND control)
{
    if (control == GetDlgItem(IDC_COLOR_PREVIEW))
        return m_hPreviewBrush;
    return nullptr;
}

int CColorDlg::GetSoftKeyCap(TSoftKey key, CZavString& caption)
{
    return OkCancelCap(key, caption);
}

void CColorDlg::OnSoftKey(TSoftKey key)
{
    EndDialog(key == ESoftKeyLeft ? IDOK : IDCANCEL);
}

HBRUSH CColorDlg::GetBkBrush()
{
    return GetDialogBkBrush();
}

COLORREF CColorDlg::GetTextColor()
{
    return GetDialogTextColor();
}

// ---- CPaletteDlg ----

namespace
{
class CPaletteGrid : public UI::CZavWMUI_ListImageCtrl
{
public:
    CPaletteGrid(MLICtrlObserver* observer, int width, int height)
        : CZavWMUI_ListImageCtrl(observer, CPaletteDlg::kColors, width, height, 1, 1)
    {
        // One brush per colour is made up front and reused at every redraw. The array index is the
        // palette index, the same as the cell index in RedrawImage.
        for (int i = 0; i < CPaletteDlg::kColors; ++i)
            m_brushes[i] = CreateSolidBrush(CPaletteDlg::GetPaletteColor(i));
    }
    ~CPaletteGrid() override
    {
        for (HBRUSH brush : m_brushes)
            DeleteObject(brush);
    }
    void RedrawImage(int index, const RECT& cell, HDC dc) override
    {
        HPEN pen = CreatePen(PS_SOLID, 1, CPaletteDlg::GetPaletteColor(index));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, m_brushes[index]);
        RoundRect(dc, cell.left, cell.top, cell.right, cell.bottom, HIDPI_ScaleX(3), HIDPI_ScaleY(3));
        // The old brush and pen go back into the device context first, because a pen must not be
        // deleted while it is still selected.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        if (index == GetSelectImage())
        {
            // The highlighted cell: a black and a white frame, visible on any colour.
            RECT frame = cell;
            FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            InflateRect(&frame, -1, -1);
            FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        }
    }
    HBRUSH GetBkBrush() override { return GetDialogBkBrush(); }

private:
    HBRUSH m_brushes[CPaletteDlg::kColors];
};
} // namespace

CPaletteDlg::CPaletteDlg() : m_pGrid(nullptr) {}

CPaletteDlg::~CPaletteDlg()
{
    delete m_pGrid;
}

int CPaletteDlg::DoModal(HWND parent)
{
    return CZavWMUI_Dlg::DoModal(IDD_ZAV_PALETTE, GetProgramInstance(), parent);
}

COLORREF CPaletteDlg::GetPaletteColor(int index)
{
    // The table is built at the first call and kept. Five steps (0, 51, 102, 153, 204) per channel
    // give 125 colours, with red changing fastest and blue slowest; pure red, green and blue are
    // added, which makes 128 entries.
    static COLORREF table[kColors];
    static bool built = false;
    if (!built)
    {
        int n = 0;
        for (int blue = 0; blue <= 204; blue += 51)
        {
            for (int green = 0; green <= 204; green += 51)
            {
                for (int red = 0; red <= 204; red += 51)
                {
                    table[n++] = RGB(red, green, blue);
                    // Reached once, after the first row of reds: entries 0 to 4 run from black to
                    // RGB(204, 0, 0), and full red becomes entry 5. Full green follows the blue =
                    // 0 block as entry 26, and full blue is the last, entry 127.
                    if (n == 5)
                        table[n++] = RGB(255, 0, 0);
                }
            }
            if (blue == 0)
                table[n++] = RGB(0, 255, 0);
        }
        table[n++] = RGB(0, 0, 255);
        built = true;
    }
    // An index outside the table gives black, so callers that must tell this from the real black
    // at index 0 have to check the range themselves, as GetChosenColor does.
    return index >= 0 && index < kColors ? table[index] : RGB(0, 0, 0);
}

// The output is written just when the stored index is in range; on false the caller's colour is
// unchanged.
bool CPaletteDlg::GetChosenColor(COLORREF& colour)
{
    if (g_nPaletteIndex < 0 || g_nPaletteIndex >= kColors)
        return false;
    colour = GetPaletteColor(g_nPaletteIndex);
    return true;
}

void CPaletteDlg::OnInitDialog()
{
    CZavWMUI_BigDlg::OnInitDialog();
    SetItemText(m_hWnd, IDC_PALETTE_RED_LABEL, 258);
    SetItemText(m_hWnd, IDC_PALETTE_GREEN_LABEL, 259);
    SetItemText(m_hWnd, IDC_PALETTE_BLUE_LABEL, 260);
    const int edits[3] = {IDC_PALETTE_RED, IDC_PALETTE_GREEN, IDC_PALETTE_BLUE};
    for (int id : edits)
        SendDlgItemMessageW(m_hWnd, id, EM_LIMITTEXT, 3, 0);

    RECT rc = {};
    if (HWND marker = GetDlgItem(IDC_PALETTE_GRID))
    {
        GetWindowRect(marker, &rc);
        // The placeholder's rectangle is in screen coordinates, while the grid is created as a
        // child and needs the dialog's client coordinates. Passing two points converts both
        // corners.
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    }
    // The 9 and 17 pixels taken off here are added back when the grid is sized below, so the two
    // places must agree. The division drops a remainder, and the final window shrinks to whole
    // cells.
    int cellWidth = (rc.right - rc.left - 9) / kColumns;
    int cellHeight = (rc.bottom - rc.top - 17) / kRows;
    // A very small or missing placeholder would give a zero or negative size; one pixel is the
    // least a cell gets.
    if (cellWidth < 1)
        cellWidth = 1;
    if (cellHeight < 1)
        cellHeight = 1;
    // The dialog passes itself as the observer, so the grid reports back through OnImageChosen and
    // OnImageSelected. If the allocation fails, the dialog stays open without a grid.
    m_pGrid = new (std::nothrow) CPaletteGrid(this, cellWidth, cellHeight);
    if (!m_pGrid)
        return;
    m_pGrid->Create(GetProgramInstance(), m_hWnd, WS_VISIBLE, rc);
    if (HWND grid = *m_pGrid)
    {
        // No border and no scroll bar: the grid is sized to hold every cell.
        SetWindowLongPtrW(grid, GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
        // SWP_FRAMECHANGED is needed for the style set just before to take effect on the window's
        // frame.
        SetWindowPos(grid, nullptr, rc.left, rc.top, kColumns * cellWidth + 9, kRows * cellHeight + 17,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        SetFocus(grid);
    }
    // The index survives from the previous opening. It is brought into range before it selects a
    // cell and fills the three number boxes.
    if (g_nPaletteIndex < 0 || g_nPaletteIndex >= kColors)
        g_nPaletteIndex = 0;
    m_pGrid->SetSelectImage(g_nPaletteIndex);
    ShowColor(g_nPaletteIndex);
}

void CPaletteDlg::ShowColor(int index)
{
    COLORREF colour = GetPaletteColor(index);
    SetNumber(m_hWnd, IDC_PALETTE_RED, GetRValue(colour));
    SetNumber(m_hWnd, IDC_PALETTE_GREEN, GetGValue(colour));
    SetNumber(m_hWnd, IDC_PALETTE_BLUE, GetBValue(colour));
}

// Both notifications store the index at once, so the global follows the highlighted cell before
// the dialog is confirmed. The caller must check for IDOK before it takes the colour, as CColorDlg
// does.
void CPaletteDlg::OnImageChosen(UI::CZavWMUI_ListImageCtrl* /*control*/, int index)
{
    g_nPaletteIndex = index;
    ShowColor(index);
}

void CPaletteDlg::OnImageSelected(UI::CZavWMUI_ListImageCtrl* /*control*/, int index)
{
    g_nPaletteIndex = index;
    ShowColor(index);
}

int CPaletteDlg::GetSoftKeyCap(TSoftKey key, CZavString& caption)
{
    return OkCancelCap(key, caption);
}

void CPaletteDlg::OnSoftKey(TSoftKey key)
{
    EndDialog(key == ESoftKeyLeft ? IDOK : IDCANCEL);
}

HBRUSH CPaletteDlg::GetBkBrush()
{
    return GetDialogBkBrush();
}

COLORREF CPaletteDlg::GetTextColor()
{
    return GetDialogTextColor();
}

// ---- CFontDlg ----

const int CFontDlg::kSizes[11] = {8, 9, 10, 11, 12, 14, 16, 20, 24, 28, 36};

namespace
{
// The check boxes and their labels are listed in the same order, and the label texts are numbered
// 244 to 247 in that order too. An entry moved in one place must be moved in all.
const int kChecks[4] = {IDC_FONT_BOLD, IDC_FONT_ITALIC, IDC_FONT_UNDERLINE, IDC_FONT_STRIKE};
const int kCheckLabels[4] = {IDC_FONT_BOLD_LABEL, IDC_FONT_ITALIC_LABEL, IDC_FONT_UNDERLINE_LABEL,
                             IDC_FONT_STRIKE_LABEL};

int CALLBACK AddFamily(const LOGFONTW* font, const TEXTMETRICW* /*metrics*/, DWORD /*type*/, LPARAM param)
{
    HWND list = reinterpret_cast<HWND>(param);
    // Vertical variants ("@Face") are not faces a user picks.
    if (font->lfFaceName[0] == L'@' || font->lfFaceName[0] == 0)
        return 1;
    // Windows reports a family once for each character set it supports, so the same face arrives
    // several times; the exact search keeps one entry. Returning 1 continues the enumeration.
    if (SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(font->lfFaceName)) == CB_ERR)
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(font->lfFaceName));
    return 1;
}

bool IsChecked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}
} // namespace

CFontDlg::CFontDlg(const LOGFONTW& font) : m_hSampleFont(nullptr)
{
    // The caller's font becomes the starting value, and Chosen falls back on it for whatever the
    // controls do not set.
    g_FontDlgFont = font;
}

CFontDlg::~CFontDlg()
{
    if (m_hSampleFont)
        DeleteObject(m_hSampleFont);
}

int CFontDlg::DoModal(HWND parent)
{
    return CZavWMUI_Dlg::DoModal(IDD_ZAV_FONT, GetProgramInstance(), parent);
}

void CFontDlg::OnInitDialog()
{
    CZavWMUI_BigDlg::OnInitDialog();
    SetItemText(m_hWnd, IDC_FONT_FACE_LABEL, 242);
    SetItemText(m_hWnd, IDC_FONT_SIZE_LABEL, 243);
    for (int i = 0; i < 4; ++i)
        SetItemText(m_hWnd, kCheckLabels[i], 244 + i);
    SetItemText(m_hWnd, IDC_FONT_SAMPLE, 248);

    HWND faces = GetDlgItem(IDC_FONT_FACE);
    HDC dc = GetDC(m_hWnd);
    LOGFONTW all = {};
    // DEFAULT_CHARSET with an empty face name asks for all families in all character sets.
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &all, AddFamily, reinterpret_cast<LPARAM>(faces), 0);
    ReleaseDC(m_hWnd, dc);
    int found = -1;
    int count = static_cast<int>(SendMessageW(faces, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count && found < 0; ++i)
    {
        wchar_t name[LF_FACESIZE + 1] = {};
        // The buffer holds LF_FACESIZE characters and a terminator. A longer entry is not fetched,
        // leaves the name empty and so does not match.
        if (SendMessageW(faces, CB_GETLBTEXTLEN, i, 0) <= LF_FACESIZE)
            SendMessageW(faces, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
        if (wcscmp(name, g_FontDlgFont.lfFaceName) == 0)
            found = i;
    }
    // When the font's face is not installed, the first entry is selected, so the box does not
    // start without a choice.
    SendMessageW(faces, CB_SETCURSEL, found >= 0 ? found : 0, 0);

    HWND sizes = GetDlgItem(IDC_FONT_SIZE);
    // Index 5 is size 14 and stands when no entry equals the font's height. The comparison is
    // exact, so a negative height also shows as 14.
    int size = 5;
    for (int i = 0; i < 11; ++i)
    {
        wchar_t text[8];
        swprintf(text, 8, L"%d", kSizes[i]);
        // Chosen uses the box's selection as an index into kSizes, so the entries must stay in the
        // order of that table.
        SendMessageW(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (kSizes[i] == g_FontDlgFont.lfHeight)
            size = i;
    }
    SendMessageW(sizes, CB_SETCURSEL, size, 0);
}

// Starts from the stored font, so fields without a control, such as the character set, pass
// through unchanged. Without a valid selection the face or size also keeps its stored value.
LOGFONTW CFontDlg::Chosen() const
{
    LOGFONTW font = g_FontDlgFont;
    HWND faces = GetDlgItem(IDC_FONT_FACE);
    int face = static_cast<int>(SendMessageW(faces, CB_GETCURSEL, 0, 0));
    // A face name must be shorter than LF_FACESIZE, because the terminator has to fit into the
    // same array.
    if (face >= 0 && SendMessageW(faces, CB_GETLBTEXTLEN, face, 0) < LF_FACESIZE)
    {
        wchar_t name[LF_FACESIZE] = {};
        SendMessageW(faces, CB_GETLBTEXT, face, reinterpret_cast<LPARAM>(name));
        lstrcpynW(font.lfFaceName, name, LF_FACESIZE);
    }
    int size = static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_FONT_SIZE, CB_GETCURSEL, 0, 0));
    if (size >= 0 && size < 11)
        font.lfHeight = kSizes[size];
    // The box knows two weights. A font of weight 600 appears unchecked, since DoDataExchange
    // tests for FW_BOLD exactly, and is taken back as FW_NORMAL.
    font.lfWeight = IsChecked(m_hWnd, IDC_FONT_BOLD) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = IsChecked(m_hWnd, IDC_FONT_ITALIC) ? 1 : 0;
    font.lfUnderline = IsChecked(m_hWnd, IDC_FONT_UNDERLINE) ? 1 : 0;
    font.lfStrikeOut = IsChecked(m_hWnd, IDC_FONT_STRIKE) ? 1 : 0;
    return font;
}

int CFontDlg::DoDataExchange(int save)
{
    if (save)
    {
        g_FontDlgFont = Chosen();
        return 1;
    }
    CheckDlgButton(m_hWnd, IDC_FONT_BOLD, g_FontDlgFont.lfWeight == FW_BOLD ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hWnd, IDC_FONT_ITALIC, g_FontDlgFont.lfItalic ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hWnd, IDC_FONT_UNDERLINE, g_FontDlgFont.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hWnd, IDC_FONT_STRIKE, g_FontDlgFont.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
    // Comes last, because the sample is built from the state of the controls and not from the
    // global.
    BuildSample();
    return 1;
}

void CFontDlg::BuildSample()
{
    HWND sample = GetDlgItem(IDC_FONT_SAMPLE);
    // The sample goes back to the system font first, so that the old font is no longer in use when
    // it is deleted. The new font is set after it has been created.
    SendMessageW(sample, WM_SETFONT, 0, FALSE);
    if (m_hSampleFont)
        DeleteObject(m_hSampleFont);
    LOGFONTW font = Chosen();
    int h = font.lfHeight, dpi = g_HIDPI_LogPixelsY ? g_HIDPI_LogPixelsY : 96;
    // Scales from 96 dots per inch and rounds to the nearest pixel; adding 48 is half the divisor.
    // Height 14 at 120 dpi gives (1680 + 48) / 96 = 18. The sign is put back afterwards. Just the
    // sample is scaled; the font that is saved keeps the unscaled size.
    int magnitude = ((h < 0 ? -h : h) * dpi + 48) / 96;
    font.lfHeight = h < 0 ? -magnitude : magnitude;
    m_hSampleFont = CreateFontIndirectW(&font);
    SendMessageW(sample, WM_SETFONT, reinterpret_cast<WPARAM>(m_hSampleFont), TRUE);
}

void CFontDlg::OnCommand(int code, int id, HWND control)
{
    // Each change of face, size or style rebuilds the sample straight away, while the global font
    // is not written before DoDataExchange(1).
    if ((id == IDC_FONT_FACE || id == IDC_FONT_SIZE) && code == CBN_SELCHANGE)
    {
        BuildSample();
        return;
    }
    for (int i = 0; i < 4; ++i)
    {
        if (id == kChecks[i] && code == BN_CLICKED)
        {
            BuildSample();
            return;
        }
        // The small box's label toggles it too.
        if (id == kCheckLabels[i] && code == STN_CLICKED)
        {
            // Clicking the label changes the box by code, which sends no BN_CLICKED, so the sample
            // has to be rebuilt here as well.
            CheckDlgButton(m_hWnd, kChecks[i], IsChecked(m_hWnd, kChecks[i]) ? BST_UNCHECKED : BST_CHECKED);
            BuildSample();
            return;
        }
    }
    CZavWMUI_BigDlg::OnCommand(code, id, control);
}

int CFontDlg::GetSoftKeyCap(TSoftKey key, CZavString& caption)
{
    return OkCancelCap(key, caption);
}

void CFontDlg::OnSoftKey(TSoftKey key)
{
    EndDialog(key == ESoftKeyLeft ? IDOK : IDCANCEL);
}

HBRUSH CFontDlg::GetBkBrush()
{
    return GetDialogBkBrush();
}

COLORREF CFontDlg::GetTextColor()
{
    return GetDialogTextColor();
}
