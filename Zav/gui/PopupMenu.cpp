// The popup menu window: layout, painting, stylus, keys, sub-menus and the modal loop.
#include "PopupMenu.h"
#include "HIDPI.h"
#include "GlobalSettings.h"
#include "SkinBackground.h"
#include "SkinIcons.h"
#include "ProgramTexts.h"
#include "Shell.h"

const wchar_t kPopupMenuClassName[] = L"ZAVMENUWNDCLASS";

namespace
{
// The key-state word of a stylus-up that a sub-menu forwards to its parent (no real
// key-state bit has this value).
const WPARAM kForwardedTap = 0x4000;
// A caption longer than this is cut: nothing on a menu needs more, and drawing stays bounded.
const int kMaxItemText = 255;
// Skin images and colours of the menu.
const int kSubMenuArrowImage = 19;
const int kColorBorder = 22;
const int kColorBackground = 23;
const int kColorBackgroundGradient = 24;
const int kColorItemText = 25;
const int kColorHeadText = 26;
const int kColorStaticText = 27;
const int kColorHighlightText = 28;
const int kColorSelect = 29;
const int kColorChecked = 30;
const int kColorSeparator = 31;

CZavString CutText(const CZavString& text)
{
    return text.GetLength() > kMaxItemText ? text.Substring(0, kMaxItemText) : text;
}

int TextWidth(HDC dc, CZavString text)
{
    if (text.GetLength() == 0)
        return 0;
    SIZE size = {};
    GetTextExtentPoint32W(dc, text.c_str(), text.GetLength(), &size);
    return size.cx;
}

// How far the last letter's ink reaches past the text's advance width.
int Overhang(HDC dc, CZavString text)
{
    if (text.GetLength() == 0)
        return 0;
    wchar_t last = text.c_str()[text.GetLength() - 1];
    ABC abc = {};
    if (!GetCharABCWidthsW(dc, last, last, &abc) || abc.abcC >= 0)
        return 0;
    return -abc.abcC;
}

bool WideMenus()
{
    CGlobalSettings* settings = GetGlobalSettings();
    return settings ? settings->m_bWideMenus != 0 : true;
}

bool HasChoice(const PopupMenuChoice& choice)
{
    return choice.callback || choice.commandId != -1 || choice.context;
}

void DrawSkinIcon(int index, HDC dc, int x, int y)
{
    if (CSkinIcons* icons = CSkinIcons::GetCurrent())
    {
        POINT pt = {x, y};
        icons->DrawIcon(index, dc, pt, -1);
    }
}

void FillRoundRect(HDC dc, const RECT& rc, COLORREF colour, bool fill)
{
    HPEN pen = CreatePen(PS_SOLID, HIDPI_ScaleX(1), colour);
    HBRUSH brush = fill ? CreateSolidBrush(colour) : nullptr;
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
    RoundRect(dc, rc.left, rc.top, rc.right, rc.bottom, 3, 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    if (brush)
        DeleteObject(brush);
}
} // namespace

// ---- CPopupMenuLayout ----

CPopupMenuLayout::CPopupMenuLayout()
    : m_cells(10), m_nColumns(0), m_nRows(0), m_nMenuWidth(0), m_nMenuHeight(0), m_nCellWidth(0),
      m_nCellHeight(0), m_bNoIcons(true)
{
    SetRectEmpty(&m_rcWindow);
    SetRectEmpty(&m_rcBounds);
    m_title.m_nFlags = 0;
}

CPopupMenuLayout::~CPopupMenuLayout() {}

HFONT CPopupMenuLayout::CreateMenuFont()
{
    LOGFONTW font = {};
    font.lfHeight = -HIDPI_ScaleY(13);
    font.lfWeight = FW_BOLD;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(font.lfFaceName, L"MS Sans Serif", LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

void CPopupMenuLayout::Build(const CPopupMenu& model)
{
    m_cells = CZavArray<CPopupMenuWndItem>(10);
    m_bNoIcons = true;
    CPopupMenu& items = const_cast<CPopupMenu&>(model);
    for (int i = 0; i < items.m_items.GetCount(); ++i)
        if (items.m_items[i].m_icons.GetCount() > 0)
            m_bNoIcons = false;

    HDC dc = GetDC(nullptr);
    HFONT font = CreateMenuFont();
    HGDIOBJ old = SelectObject(dc, font);
    for (int i = 0; i < items.m_items.GetCount(); ++i)
    {
        const CPopupMenuItem& item = items.m_items[i];
        if (item.m_nKind == CPopupMenuItem::KIND_SEPARATOR)
        {
            if (m_cells.GetCount() > 0)
                m_cells[m_cells.GetCount() - 1].m_nFlags |= CPopupMenuWndItem::FLAG_SEPARATOR_BELOW;
            continue;
        }
        CPopupMenuWndItem cell;
        if (item.m_nKind == CPopupMenuItem::KIND_STATIC)
            cell.m_nFlags = CPopupMenuWndItem::FLAG_STATIC;
        else if (item.m_nKind == CPopupMenuItem::KIND_SUBMENU)
            cell.m_nFlags = CPopupMenuWndItem::FLAG_SUBMENU;
        else
            cell.m_nFlags = CPopupMenuWndItem::FLAG_COMMAND;
        if (item.m_bChecked)
            cell.m_nFlags |= CPopupMenuWndItem::FLAG_CHECKED;
        cell.m_icons = item.m_icons;
        cell.m_sText = CutText(item.m_sText);
        cell.m_pSubMenu = item.m_pSubMenu;
        cell.m_pCallback = item.m_pCallback;
        cell.m_nCommandId = item.m_nCommandId;
        cell.m_pContext = item.m_pContext;
        int width = m_bNoIcons ? 0 : HIDPI_ScaleX(16);
        if (cell.m_sText.GetLength() > 0)
        {
            // The text keeps clear of the cell's right edge, where the selection's outline and
            // the menu's border are drawn, and of a sub-menu's arrow.
            width += (m_bNoIcons ? 0 : HIDPI_ScaleX(3)) + TextWidth(dc, cell.m_sText) + Overhang(dc, cell.m_sText) +
                     HIDPI_ScaleX(3);
        }
        if (cell.m_nFlags & CPopupMenuWndItem::FLAG_SUBMENU)
            width += HIDPI_ScaleX(16);
        cell.m_nWidth = width;
        m_cells.Add(cell);
    }
    m_title = CPopupMenuWndItem();
    m_title.m_nFlags = 0;
    if (items.m_title.GetLength() > 0)
    {
        m_title.m_nFlags = CPopupMenuWndItem::FLAG_TITLE;
        m_title.m_sText = CutText(items.m_title);
        m_title.m_nWidth = TextWidth(dc, m_title.m_sText) + 2 * HIDPI_ScaleX(10);
    }
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
}

void CPopupMenuLayout::Arrange(const RECT& bounds, POINT anchor, int placement)
{
    m_rcBounds = bounds;
    int one = HIDPI_ScaleX(1);
    int oneV = HIDPI_ScaleY(1);
    m_nCellHeight = WideMenus() ? HIDPI_ScaleY(25) : HIDPI_ScaleY(16);
    m_nCellWidth = m_nCellHeight;
    for (int i = 0; i < m_cells.GetCount(); ++i)
        if (m_cells[i].m_nWidth > m_nCellWidth)
            m_nCellWidth = m_cells[i].m_nWidth;
    bool hasTitle = (m_title.m_nFlags & CPopupMenuWndItem::FLAG_TITLE) != 0;
    int titleBand = hasTitle ? HIDPI_ScaleY(16) + 2 * oneV : 0;

    int fit = (bounds.bottom - bounds.top - 2 * oneV - titleBand) / (m_nCellHeight + oneV);
    if (fit < 1)
        fit = 1;
    int cells = m_cells.GetCount();
    if (cells < 1)
        cells = 1;
    m_nColumns = (cells - 1) / fit + 1;
    m_nRows = (cells - 1) / m_nColumns + 1;
    if (hasTitle)
    {
        m_title.m_nX = HIDPI_ScaleX(11);
        m_title.m_nY = HIDPI_ScaleY(2);
        if (m_nColumns * m_nCellWidth < m_title.m_nWidth)
            m_nCellWidth = m_title.m_nWidth / m_nColumns;
    }
    for (int i = 0; i < m_cells.GetCount(); ++i)
    {
        int column = i / m_nRows, row = i % m_nRows;
        m_cells[i].m_nX = one + m_nCellWidth * column;
        m_cells[i].m_nY = oneV + (m_nCellHeight + oneV) * row + titleBand;
    }
    m_nMenuWidth = m_nCellWidth * m_nColumns + 2 * one;
    m_nMenuHeight = (m_nCellHeight + oneV) * m_nRows + oneV + titleBand;
    m_rcWindow = Place(m_nMenuWidth, m_nMenuHeight, bounds, anchor, placement);
}

RECT CPopupMenuLayout::Place(int width, int height, const RECT& bounds, POINT anchor, int placement)
{
    int x = anchor.x, y = anchor.y;
    switch (placement)
    {
    case 1: x -= width / 2; break;
    case 2: x -= width; break;
    case 3: y -= height; break;
    case 4: x -= width / 2; y -= height; break;
    case 5: x -= width; y -= height; break;
    case 6: y -= height / 2; break;
    case 7: x -= width; y -= height / 2; break;
    default: break;
    }
    if (x < bounds.left)
        x = bounds.left;
    else if (x + width > bounds.right)
    {
        x -= x + width - bounds.right;
        if (x < bounds.left)
            x = bounds.left;
    }
    if (y < bounds.top)
        y = bounds.top;
    else if (y + height > bounds.bottom)
    {
        y -= y + height - bounds.bottom;
        if (y < bounds.top)
            y = bounds.top;
    }
    RECT moved = {x, y, x + width, y + height};
    RECT cut;
    if (!IntersectRect(&cut, &moved, &bounds))
        SetRectEmpty(&cut);
    return cut;
}

// ---- CPopupMenuWnd ----

CPopupMenuWnd::CPopupMenuWnd(CPopupMenuLayout* layout, HWND owner, bool fullScreen, bool forwardTaps)
    : m_pLayout(layout), m_hWnd(nullptr), m_hOwner(owner), m_bFullScreen(fullScreen), m_bForwardTaps(forwardTaps),
      m_nSelection(0), m_nOffset(0), m_nPressTick(0), m_nPressX(-1), m_nLastX(-1),
      m_subChoice(PopupMenuNothingChosen()), m_bHasSubChoice(false), m_nCreatedTick(0), m_bInSubMenu(false),
      m_bClosing(false), m_hFont(nullptr)
{
}

CPopupMenuWnd::~CPopupMenuWnd()
{
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    if (m_hFont)
        DeleteObject(m_hFont);
    delete m_pLayout;
}

PopupMenuChoice CPopupMenuWnd::Run()
{
    HINSTANCE instance = GetProgramInstance();
    WNDCLASSW wc = {};
    if (!GetClassInfoW(instance, kPopupMenuClassName, &wc))
    {
        wc.lpfnWndProc = sWndProc;
        wc.hInstance = instance;
        wc.lpszClassName = kPopupMenuClassName;
        if (!RegisterClassW(&wc))
            return PopupMenuNothingChosen();
    }
    m_hFont = CPopupMenuLayout::CreateMenuFont();
    m_nCreatedTick = GetTickCount();
    const RECT& rc = m_pLayout->m_rcWindow;
    HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kPopupMenuClassName, L"", WS_POPUP, rc.left,
                                rc.top, rc.right - rc.left, rc.bottom - rc.top, m_hOwner, nullptr, instance, this);
    if (!hwnd)
        return PopupMenuNothingChosen();
    ShowWindow(hwnd, SW_SHOW);
    // The handle itself: a handle with its low bit set names another window on the desktop.
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    SetCapture(hwnd);
    UpdateWindow(hwnd);

    MSG msg;
    while (m_hWnd)
    {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0)
        {
            // The program is quitting: leave, and let the outer loop see the quit too.
            Dismiss();
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got == -1)
        {
            Dismiss();
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (m_hWnd)
        Close();

    PopupMenuChoice choice = PopupMenuNothingChosen();
    if (m_bHasSubChoice)
        choice = m_subChoice;
    else if (m_nSelection >= 0 && m_nSelection < m_pLayout->CellCount())
    {
        const CPopupMenuWndItem& cell = m_pLayout->m_cells[m_nSelection];
        choice.callback = cell.m_pCallback;
        choice.commandId = cell.m_nCommandId;
        choice.context = cell.m_pContext;
    }
    return choice;
}

LRESULT CALLBACK CPopupMenuWnd::sWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
    {
        CPopupMenuWnd* self = static_cast<CPopupMenuWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->m_hWnd = hwnd;
    }
    CPopupMenuWnd* self = reinterpret_cast<CPopupMenuWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY)
    {
        // Destroyed from outside (its owner went): nothing was chosen.
        if (!self->m_bClosing)
            self->m_nSelection = -1;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->m_hWnd = nullptr;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return self->WndProc(message, wParam, lParam);
}

LRESULT CPopupMenuWnd::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        RECT rc;
        GetClientRect(m_hWnd, &rc);
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
        HGDIOBJ old = SelectObject(mem, bitmap);
        Paint(mem);
        BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteObject(bitmap);
        DeleteDC(mem);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    {
        POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        OnButtonDown(pt);
        return 0;
    }
    case WM_MOUSEMOVE:
    {
        POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        OnMouseMove(pt);
        return 0;
    }
    case WM_LBUTTONUP:
    {
        POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        // A release without a press here counts only when a sub-menu forwarded it; any
        // other is the tail of a tap that another window already handled.
        if (m_nPressTick || wParam == kForwardedTap)
            OnButtonUp(pt);
        return 0;
    }
    case WM_KEYDOWN:
        OnKeyDown(static_cast<int>(wParam));
        return 0;
    case WM_KEYUP:
        // Timed by when the key came up: a release of the key that opened the menu, handled
        // late, is still too early.
        if ((wParam == VK_ESCAPE || wParam == VK_F1 || wParam == VK_F2) &&
            static_cast<LONG>(static_cast<DWORD>(GetMessageTime()) - m_nCreatedTick) >= static_cast<LONG>(kKeyGuardMs))
            Dismiss();
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the stylus: a desktop menu would otherwise never close.
        if (!m_bInSubMenu && !m_bClosing && reinterpret_cast<HWND>(lParam) != m_hWnd)
            Dismiss();
        return 0;
    case WM_ACTIVATE:
        if (m_bFullScreen)
            SHFullScreen(m_hWnd, LOWORD(wParam) == WA_INACTIVE ? SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON
                                                               : SHFS_HIDETASKBAR | SHFS_HIDESTARTICON);
        if (LOWORD(wParam) == WA_INACTIVE && !m_bInSubMenu && !m_bClosing)
            Dismiss();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Redraw();
        return 0;
    case WM_CANCELMODE:
        Dismiss();
        return 0;
    default:
        return DefWindowProcW(m_hWnd, message, wParam, lParam);
    }
}

void CPopupMenuWnd::Paint(HDC dc)
{
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    COLORREF top = GetSkinColor(kColorBackground), bottom = GetSkinColor(kColorBackgroundGradient);
    TRIVERTEX vertex[2] = {};
    vertex[0].x = 0;
    vertex[0].y = 0;
    vertex[0].Red = static_cast<COLOR16>(GetRValue(top) << 8);
    vertex[0].Green = static_cast<COLOR16>(GetGValue(top) << 8);
    vertex[0].Blue = static_cast<COLOR16>(GetBValue(top) << 8);
    vertex[1].x = rc.right;
    vertex[1].y = rc.bottom;
    vertex[1].Red = static_cast<COLOR16>(GetRValue(bottom) << 8);
    vertex[1].Green = static_cast<COLOR16>(GetGValue(bottom) << 8);
    vertex[1].Blue = static_cast<COLOR16>(GetBValue(bottom) << 8);
    GRADIENT_RECT gradient = {0, 1};
    GradientFill(dc, vertex, 2, &gradient, 1, GRADIENT_FILL_RECT_V);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, m_hFont);

    const CPopupMenuLayout& layout = *m_pLayout;
    if (layout.m_title.m_nFlags & CPopupMenuWndItem::FLAG_TITLE)
    {
        SetTextColor(dc, GetSkinColor(kColorHeadText));
        RECT title = {layout.m_title.m_nX, layout.m_title.m_nY, layout.m_title.m_nX + layout.m_title.m_nWidth,
                      layout.m_title.m_nY + HIDPI_ScaleY(13)};
        CZavString text = layout.m_title.m_sText;
        DrawTextW(dc, text.c_str(), text.GetLength(), &title, DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE);
    }
    bool focused = GetFocus() == m_hWnd;
    bool square = layout.m_nCellWidth == layout.m_nCellHeight;
    for (int i = 0; i < layout.CellCount(); ++i)
    {
        const CPopupMenuWndItem& cell = layout.m_cells[i];
        RECT box = {m_nOffset + cell.m_nX, cell.m_nY, m_nOffset + cell.m_nX + layout.m_nCellWidth,
                    cell.m_nY + layout.m_nCellHeight};
        bool isStatic = (cell.m_nFlags & CPopupMenuWndItem::FLAG_STATIC) != 0;
        bool isSub = (cell.m_nFlags & CPopupMenuWndItem::FLAG_SUBMENU) != 0;
        if (i == m_nSelection)
            FillRoundRect(dc, box, GetSkinColor(kColorSelect), focused && !isStatic);
        else if (cell.m_nFlags & CPopupMenuWndItem::FLAG_CHECKED)
            FillRoundRect(dc, box, GetSkinColor(kColorChecked), true);
        int textX = box.left;
        if (!layout.m_bNoIcons)
        {
            int iconX = box.left;
            if (square && cell.m_sText.GetLength() == 0 && !isSub)
                iconX = box.left + (layout.m_nCellWidth - HIDPI_ScaleX(16)) / 2;
            int iconY = box.top + (layout.m_nCellHeight - HIDPI_ScaleY(16)) / 2;
            for (int k = 0; k < cell.m_icons.GetCount(); ++k)
                DrawSkinIcon(const_cast<CZavArray<int>&>(cell.m_icons)[k], dc, iconX, iconY);
            textX = iconX + HIDPI_ScaleX(19);
        }
        COLORREF colour = GetSkinColor(kColorItemText);
        if (isStatic)
            colour = GetSkinColor(kColorStaticText);
        else if (i == m_nSelection && focused)
            colour = GetSkinColor(kColorHighlightText);
        SetTextColor(dc, colour);
        RECT text = {textX, box.top, box.left + cell.m_nWidth, box.bottom};
        CZavString caption = cell.m_sText;
        DrawTextW(dc, caption.c_str(), caption.GetLength(), &text,
                  DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE | DT_VCENTER);
        if (isSub)
            DrawSkinIcon(kSubMenuArrowImage, dc, box.right - HIDPI_ScaleX(16),
                         box.top + (layout.m_nCellHeight - HIDPI_ScaleY(16)) / 2);
        if (cell.m_nFlags & CPopupMenuWndItem::FLAG_SEPARATOR_BELOW)
        {
            int y = box.bottom + HIDPI_ScaleY(1) / 2;
            RECT line = {box.left + HIDPI_ScaleX(15), y, box.right - HIDPI_ScaleX(15), y + HIDPI_ScaleY(1)};
            HBRUSH brush = CreateSolidBrush(GetSkinColor(kColorSeparator));
            FillRect(dc, &line, brush);
            DeleteObject(brush);
        }
    }
    SelectObject(dc, oldFont);
    HBRUSH border = CreateSolidBrush(GetSkinColor(kColorBorder));
    int w = HIDPI_ScaleX(1), h = HIDPI_ScaleY(1);
    RECT edges[4] = {{0, 0, rc.right, h}, {0, rc.bottom - h, rc.right, rc.bottom}, {0, 0, w, rc.bottom},
                     {rc.right - w, 0, rc.right, rc.bottom}};
    for (const RECT& edge : edges)
        FillRect(dc, &edge, border);
    DeleteObject(border);
}

int CPopupMenuWnd::HitTest(POINT pt) const
{
    for (int i = 0; i < m_pLayout->CellCount(); ++i)
    {
        const CPopupMenuWndItem& cell = m_pLayout->m_cells[i];
        RECT box = {m_nOffset + cell.m_nX, cell.m_nY, m_nOffset + cell.m_nX + m_pLayout->m_nCellWidth,
                    cell.m_nY + m_pLayout->m_nCellHeight};
        if (PtInRect(&box, pt))
            return i;
    }
    return -1;
}

bool CPopupMenuWnd::Scrolls() const
{
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    return m_pLayout->m_nMenuWidth > rc.right;
}

void CPopupMenuWnd::ClampOffset()
{
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    int least = -(m_pLayout->m_nMenuWidth - rc.right);
    if (least > 0)
        least = 0;
    if (m_nOffset < least)
        m_nOffset = least;
    if (m_nOffset > 0)
        m_nOffset = 0;
}

void CPopupMenuWnd::BringColumnIntoView()
{
    if (!Scrolls() || m_nSelection < 0 || m_nSelection >= m_pLayout->CellCount())
        return;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    int one = HIDPI_ScaleX(1);
    int avail = rc.right - 2 * one - m_pLayout->m_nCellWidth;
    int half = avail / 2;
    int column = m_pLayout->ColumnOf(m_nSelection);
    int x = m_pLayout->m_cells[m_nSelection].m_nX;
    int rightWidth = (m_pLayout->m_nColumns - 1 - column) * m_pLayout->m_nCellWidth;
    int shownAt;
    if (x < half)
        shownAt = x;
    else if (rightWidth < avail - half)
        shownAt = avail - rightWidth;
    else
        shownAt = half;
    m_nOffset = shownAt - x;
    ClampOffset();
}

void CPopupMenuWnd::Redraw()
{
    if (m_hWnd)
    {
        InvalidateRect(m_hWnd, nullptr, FALSE);
        UpdateWindow(m_hWnd);
    }
}

void CPopupMenuWnd::OnButtonDown(POINT pt)
{
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    if (!PtInRect(&rc, pt))
    {
        m_nSelection = -1;
        ForwardTap(pt);
        Close();
        return;
    }
    m_nSelection = HitTest(pt);
    // When the stylus went down, not when a busy loop got to it: a quick tap stays a tap.
    m_nPressTick = static_cast<DWORD>(GetMessageTime());
    if (m_nPressTick == 0)
        m_nPressTick = 1;
    m_nPressX = pt.x;
    m_nLastX = pt.x;
    Redraw();
}

void CPopupMenuWnd::OnMouseMove(POINT pt)
{
    if (m_nLastX == -1 || !m_nPressTick)
        return;
    if (Scrolls())
    {
        m_nOffset += pt.x - m_nLastX;
        ClampOffset();
        Redraw();
    }
    m_nLastX = pt.x;
}

void CPopupMenuWnd::OnButtonUp(POINT pt)
{
    bool genuine = m_nPressTick != 0;
    if (genuine)
    {
        LONG held = static_cast<LONG>(static_cast<DWORD>(GetMessageTime()) - m_nPressTick);
        int moved = pt.x - m_nPressX;
        if (moved < 0)
            moved = -moved;
        if (held >= static_cast<LONG>(kTapMs) || moved >= kTapPixels)
        {
            // A drag: the grid follows the last movement, the menu stays.
            OnMouseMove(pt);
            m_nPressTick = 0;
            m_nPressX = m_nLastX = -1;
            return;
        }
    }
    m_nPressTick = 0;
    m_nPressX = m_nLastX = -1;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    if (!PtInRect(&rc, pt))
    {
        m_nSelection = -1;
        ForwardTap(pt);
        Close();
        return;
    }
    int hit = HitTest(pt);
    if (hit < 0)
        return;
    m_nSelection = hit;
    unsigned int flags = m_pLayout->m_cells[hit].m_nFlags;
    if (flags & CPopupMenuWndItem::FLAG_SUBMENU)
    {
        if (genuine)
            OpenSubMenu(hit);
        else
            Redraw();
    }
    else if (flags & CPopupMenuWndItem::FLAG_STATIC)
        Redraw();
    else
        Choose(hit);
}

void CPopupMenuWnd::OnKeyDown(int key)
{
    int count = m_pLayout->CellCount();
    if (count == 0)
        return;
    int last = count - 1, rows = m_pLayout->m_nRows;
    switch (key)
    {
    case VK_UP:
        m_nSelection = m_nSelection <= 0 ? last : m_nSelection - 1;
        break;
    case VK_DOWN:
        m_nSelection = (m_nSelection < 0 || m_nSelection >= last) ? 0 : m_nSelection + 1;
        break;
    case VK_LEFT:
        if (m_nSelection < 0 || m_pLayout->ColumnOf(m_nSelection) == 0)
        {
            Dismiss();
            return;
        }
        m_nSelection -= rows;
        break;
    case VK_RIGHT:
        if (m_nSelection < 0)
            m_nSelection = 0;
        else if (m_nSelection == last)
            m_nSelection = 0;
        else
            m_nSelection = m_nSelection + rows > last ? last : m_nSelection + rows;
        break;
    case VK_RETURN:
        if (m_nSelection >= 0)
        {
            unsigned int flags = m_pLayout->m_cells[m_nSelection].m_nFlags;
            if (flags & CPopupMenuWndItem::FLAG_SUBMENU)
                OpenSubMenu(m_nSelection);
            else if (!(flags & CPopupMenuWndItem::FLAG_STATIC))
                Choose(m_nSelection);
        }
        return;
    default:
        return;
    }
    BringColumnIntoView();
    Redraw();
}

void CPopupMenuWnd::Choose(int cell)
{
    m_nSelection = cell;
    Redraw();
    Close();
}

void CPopupMenuWnd::Dismiss()
{
    m_nSelection = -1;
    Close();
}

void CPopupMenuWnd::Close()
{
    if (!m_hWnd || m_bClosing)
        return;
    m_bClosing = true;
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    DestroyWindow(m_hWnd);
}

void CPopupMenuWnd::ForwardTap(POINT pt)
{
    if (!m_bForwardTaps || !m_hOwner)
        return;
    ClientToScreen(m_hWnd, &pt);
    ScreenToClient(m_hOwner, &pt);
    PostMessageW(m_hOwner, WM_LBUTTONUP, kForwardedTap, MAKELPARAM(pt.x, pt.y));
}

void CPopupMenuWnd::OpenSubMenu(int cell)
{
    const CPopupMenu* sub = m_pLayout->m_cells[cell].m_pSubMenu;
    m_nSelection = cell;
    BringColumnIntoView();
    Redraw();
    if (!sub)
        return;
    const CPopupMenuWndItem& item = m_pLayout->m_cells[cell];
    POINT topLeft = {m_nOffset + item.m_nX, item.m_nY};
    ClientToScreen(m_hWnd, &topLeft);
    const RECT& bounds = m_pLayout->m_rcBounds;
    int width = m_pLayout->m_nCellWidth;
    int spaceRight = bounds.right - width - topLeft.x;
    int spaceLeft = topLeft.x - bounds.left;
    POINT anchor = topLeft;
    int placement = 2;
    if (spaceRight >= spaceLeft)
    {
        anchor.x += width;
        placement = 0;
    }
    m_bInSubMenu = true;
    ReleaseCapture();
    HWND self = m_hWnd;
    PopupMenuChoice choice = ShowPopupMenu(*sub, bounds, anchor, placement, self, m_bFullScreen, true);
    m_bInSubMenu = false;
    if (!m_hWnd)
        return;
    if (HasChoice(choice))
    {
        m_subChoice = choice;
        m_bHasSubChoice = true;
        Close();
        return;
    }
    SetForegroundWindow(m_hWnd);
    SetFocus(m_hWnd);
    SetCapture(m_hWnd);
    Redraw();
}

// ---- Showing ----

PopupMenuChoice ShowPopupMenu(const CPopupMenu& model, const RECT& bounds, POINT anchor, int placement, HWND owner,
                              bool fullScreen, bool forwardTaps)
{
    if (const_cast<CPopupMenu&>(model).m_items.GetCount() == 0)
        return PopupMenuNothingChosen();
    CPopupMenuLayout* layout = new (std::nothrow) CPopupMenuLayout;
    if (!layout)
        return PopupMenuNothingChosen();
    layout->Build(model);
    if (layout->CellCount() == 0)
    {
        delete layout;
        return PopupMenuNothingChosen();
    }
    layout->Arrange(bounds, anchor, placement);
    CPopupMenuWnd menu(layout, owner, fullScreen, forwardTaps);
    return menu.Run();
}

PopupMenuChoice ShowPopupMenuAtBottomRight(const CPopupMenu& model, HWND window, bool fullScreen)
{
    RECT rc;
    GetWindowRect(window, &rc);
    POINT anchor = {rc.right, rc.bottom};
    return ShowPopupMenu(model, rc, anchor, 5, window, fullScreen, false);
}

PopupMenuChoice ShowPopupMenuAtBottomLeft(const CPopupMenu& model, HWND window, bool fullScreen)
{
    RECT rc;
    GetWindowRect(window, &rc);
    POINT anchor = {rc.left, rc.bottom};
    return ShowPopupMenu(model, rc, anchor, 3, window, fullScreen, false);
}
