// The popup menu window: a model shown as a grid of equal cells, column by column, run
// modally until an item is chosen or the menu is dismissed.
#pragma once
#include <windows.h>
#include "PopupMenuModel.h"

// One cell of a shown menu. The sub-menu points into the model and is not owned.
class CPopupMenuWndItem
{
public:
    enum
    {
        FLAG_COMMAND = 1,
        FLAG_STATIC = 2,
        FLAG_SUBMENU = 4,
        FLAG_TITLE = 8,
        FLAG_SEPARATOR_BELOW = 16,
        FLAG_CHECKED = 32
    };

    CPopupMenuWndItem()
        : m_nFlags(FLAG_COMMAND), m_icons(10), m_pSubMenu(nullptr), m_nX(0), m_nY(0), m_nWidth(0),
          m_pCallback(nullptr), m_nCommandId(-1), m_pContext(nullptr)
    {
    }

    unsigned int m_nFlags;
    CZavArray<int> m_icons;
    CZavString m_sText;
    const CPopupMenu* m_pSubMenu;
    int m_nX;
    int m_nY;
    int m_nWidth; // measured content width
    PopupMenuCallback m_pCallback;
    int m_nCommandId;
    void* m_pContext;
};

// The geometry of one shown menu.
class CPopupMenuLayout
{
public:
    CPopupMenuLayout();
    virtual ~CPopupMenuLayout();

    // Cells and their content widths from the model, measured in the menu font.
    void Build(const CPopupMenu& model);
    // The grid for the bounds and the window rectangle for the anchor and placement (0-7).
    void Arrange(const RECT& bounds, POINT anchor, int placement);

    // The rectangle of a w x h menu placed at the anchor, pulled inside the bounds and cut
    // to them.
    static RECT Place(int width, int height, const RECT& bounds, POINT anchor, int placement);
    // The menu font ("MS Sans Serif", bold, 13 scaled); the caller deletes it.
    static HFONT CreateMenuFont();

    int CellCount() const { return m_cells.GetCount(); }
    // The cell's column: its index / rows.
    int ColumnOf(int cell) const { return m_nRows > 0 ? cell / m_nRows : 0; }

    CZavArray<CPopupMenuWndItem> m_cells;
    int m_nColumns;
    int m_nRows;
    int m_nMenuWidth;
    int m_nMenuHeight;
    int m_nCellWidth;
    int m_nCellHeight;
    bool m_bNoIcons;
    RECT m_rcWindow;
    RECT m_rcBounds;
    CPopupMenuWndItem m_title;
};

// The running menu; exists only inside ShowPopupMenu.
class CPopupMenuWnd
{
public:
    // Takes the layout (arranged) and owns it.
    CPopupMenuWnd(CPopupMenuLayout* layout, HWND owner, bool fullScreen, bool forwardTaps);
    ~CPopupMenuWnd();

    // Creates the window, captures the stylus and runs the modal loop; the choice.
    PopupMenuChoice Run();

    // How long a tap may be held and how far it may move.
    static const DWORD kTapMs = 500;
    static const int kTapPixels = 10;
    // Escape and the soft keys count only once the menu is older than this.
    static const DWORD kKeyGuardMs = 500;

private:
    static LRESULT CALLBACK sWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);

    void Paint(HDC dc);
    int HitTest(POINT pt) const;
    bool Scrolls() const;
    void ClampOffset();
    void BringColumnIntoView();
    void OnButtonDown(POINT pt);
    void OnMouseMove(POINT pt);
    void OnButtonUp(POINT pt);
    void OnKeyDown(int key);
    // A choice: close with the selected cell.
    void Choose(int cell);
    // Closes without a choice.
    void Dismiss();
    void Close();
    void OpenSubMenu(int cell);
    void ForwardTap(POINT pt);
    void Redraw();

    CPopupMenuLayout* m_pLayout;
    HWND m_hWnd;
    HWND m_hOwner;
    bool m_bFullScreen;
    bool m_bForwardTaps;
    int m_nSelection;
    int m_nOffset;
    DWORD m_nPressTick;
    int m_nPressX;
    int m_nLastX;
    PopupMenuChoice m_subChoice;
    bool m_bHasSubChoice;
    DWORD m_nCreatedTick;
    // While a sub-menu runs, the capture and activation it takes are not ours to lose.
    bool m_bInSubMenu;
    bool m_bClosing;
    HFONT m_hFont;
};

// Shows the model modally and returns the choice; {null, -1, null} when nothing was chosen
// or the model has no items.
PopupMenuChoice ShowPopupMenu(const CPopupMenu& model, const RECT& bounds, POINT anchor, int placement, HWND owner,
                              bool fullScreen, bool forwardTaps);
// Bounds: the window's screen rectangle; anchored at its bottom-right corner, placement 5.
PopupMenuChoice ShowPopupMenuAtBottomRight(const CPopupMenu& model, HWND window, bool fullScreen);
// The same at the bottom-left corner, placement 3.
PopupMenuChoice ShowPopupMenuAtBottomLeft(const CPopupMenu& model, HWND window, bool fullScreen);

// The window class of every menu.
extern const wchar_t kPopupMenuClassName[];
