// The contact-list items: heights, layout, hit tests, sorting, open states and painting.
#include "CLItems.h"
#include "ContactListCtrl.h"
#include "ContactListData.h"
#include "ProtocolsManager.h"
#include "SettingsStore.h"
#include "GlobalSettings.h"
#include "SkinBackground.h"
#include "SkinIcons.h"
#include "HIDPI.h"
#include <wchar.h>
#include <wctype.h>
#include <typeinfo>

namespace
{
const wchar_t kGroupOpenKey[] = L"CLCtrl group open";
const wchar_t kAccountOpenKey[] = L"CLCtrl account open";

// The column count divides both widths and item counts below, so zero or a negative value is taken
// as one column.
int SafeColumns(int columns)
{
    return columns < 1 ? 1 : columns;
}

// Draws nothing while there is no current icon set; callers need no test of their own.
void DrawSkinImage(int index, HDC dc, int left, int top, int right, int bottom)
{
    CSkinIcons* icons = CSkinIcons::GetCurrent();
    if (icons)
        icons->DrawImage(index, dc, left, top, right, bottom, true, static_cast<signed char>(255));
}

void Gradient(HDC dc, const RECT& rc, COLORREF top, COLORREF bottom)
{
    TRIVERTEX v[2] = {};
    v[0].x = rc.left;
    v[0].y = rc.top;
    // TRIVERTEX colours have 16 bits per channel, so the 8-bit value goes into the high byte: 0x80
    // becomes 0x8000.
    v[0].Red = static_cast<COLOR16>(GetRValue(top) << 8);
    v[0].Green = static_cast<COLOR16>(GetGValue(top) << 8);
    v[0].Blue = static_cast<COLOR16>(GetBValue(top) << 8);
    v[1].x = rc.right;
    v[1].y = rc.bottom;
    v[1].Red = static_cast<COLOR16>(GetRValue(bottom) << 8);
    v[1].Green = static_cast<COLOR16>(GetGValue(bottom) << 8);
    v[1].Blue = static_cast<COLOR16>(GetBValue(bottom) << 8);
    GRADIENT_RECT g = {0, 1};
    GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
}

void Line(HDC dc, int x1, int y, int x2, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y, nullptr);
    // LineTo leaves out its end point, so the pixel at x2 is not painted.
    LineTo(dc, x2, y);
    // A pen must be out of the DC before DeleteObject can free it.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void Text(HDC dc, const CZavString& text, RECT rc, UINT flags, COLORREF colour)
{
    CZavString copy(text);
    ::SetTextColor(dc, colour);
    DrawTextW(dc, copy.c_str(), copy.GetLength(), &rc, flags);
}

// Width of the text in the DC's font; false when it cannot be measured.
bool Measure(HDC dc, const CZavString& text, int& width)
{
    CZavString copy(text);
    SIZE size = {};
    int fit = 0;
    // The maximum width of 0 affects only the fit count; size still receives the extent of the
    // whole string.
    if (!GetTextExtentExPointW(dc, copy.c_str(), copy.GetLength(), 0, &fit, nullptr, &size))
        return false;
    width = size.cx;
    return true;
}

// The blink phase comes from the system clock alone, so all marks blink together and no item keeps
// a state for it. At tick 1200 the quotient is 2, even and hidden; at 1700 it is 3, odd and shown.
// The change is seen only when the item is painted again.
bool BlinkShows()
{
    return ((GetTickCount() / 500) & 1) != 0;
}

CZavString Number(int value)
{
    // The longest int, -2147483648, takes 11 characters and the terminator.
    wchar_t text[16];
    swprintf(text, 16, L"%d", value);
    return CZavString(text);
}

// The run time's towlower folds only A-Z in the C locale; the system's mapping folds every
// alphabet. One table, built once, keeps the per-character cost of a sort low.
struct CFoldTable
{
    wchar_t map[0x10000];
    CFoldTable()
    {
        for (unsigned int i = 0; i < 0x10000; ++i)
            map[i] = static_cast<wchar_t>(i);
        // Surrogates are not characters on their own; leave them as they are.
        CharLowerBuffW(map, 0xD800);
        // The second call resumes behind the surrogates: 0xE000 plus 0x2000 reaches exactly the
        // end of the table.
        CharLowerBuffW(map + 0xE000, 0x2000);
    }
};

wchar_t FoldCase(unsigned short ch)
{
    // ASCII is folded by arithmetic, so names in plain Latin letters never cause the table to be
    // built.
    if (ch < 128)
        return static_cast<wchar_t>(ch >= 'A' && ch <= 'Z' ? ch + ('a' - 'A') : ch);
    // Built at the first character beyond ASCII and kept until the program ends; nothing deletes
    // it.
    static const CFoldTable* table = new CFoldTable;
    return table->map[ch];
}

// The case-insensitive order of two names (as _wcsicmp, letters beyond ASCII folded too),
// without copying them: sorting compares names many times per insert.
int CompareNames(const CZavString& a, const CZavString& b)
{
    int la = a.GetLength(), lb = b.GetLength();
    const unsigned short* pa = a.Data();
    const unsigned short* pb = b.Data();
    int n = la < lb ? la : lb;
    for (int i = 0; i < n; ++i)
    {
        wchar_t x = FoldCase(pa[i]), y = FoldCase(pb[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one name is the beginning of the other, the shorter comes first: "Ann" before "Anna".
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

// An unread message makes a contact count as online whatever its status is. Null and items that
// are not contacts give false.
bool IsContactOnline(CCLItem* item)
{
    CCLContactItem* contact = dynamic_cast<CCLContactItem*>(item);
    return contact && (contact->m_status.m_nStatus > 1 || contact->m_bUnread);
}
} // namespace

// ---- CCLItem ----

CCLItem::CCLItem()
    : m_pParent(nullptr), m_pNext(nullptr), m_pPrev(nullptr), m_pFirstChild(nullptr), m_bVisible(1),
      m_bSelected(0), m_bOpen(1)
{
}

// An item owns its children, so deleting it frees the whole subtree. It does not unlink itself
// from its parent or siblings: a single item has to go through RemoveChild before it is deleted,
// or its neighbours keep pointers to freed memory.
CCLItem::~CCLItem()
{
    CCLItem* child = m_pFirstChild;
    while (child)
    {
        // The link must be read before the child that holds it is gone.
        CCLItem* next = child->m_pNext;
        delete child;
        child = next;
    }
}

// The height with the children stacked one below the other. A closed item counts only its own row,
// and hidden children add nothing.
int CCLItem::ListHeight()
{
    int height = GetOwnHeight();
    if (m_bOpen)
        for (CCLItem* c = m_pFirstChild; c; c = c->m_pNext)
            if (c->m_bVisible)
                height += c->GetTotalHeight();
    return height;
}

int CCLItem::GetTotalHeight()
{
    return ListHeight();
}

// The height with the children laid out in columns. The row count is rounded up: 7 children in 3
// columns give (7 + 2) / 3 = 3 rows. The first child's own height stands for every row, so the
// children of a grid must be equally high.
int CCLItem::GridHeight(int count, int columns)
{
    int height = GetOwnHeight();
    if (m_bOpen && count > 0 && m_pFirstChild)
    {
        columns = SafeColumns(columns);
        height += (count + columns - 1) / columns * m_pFirstChild->GetOwnHeight();
    }
    return height;
}

// Fills in only top and bottom, measured from the top of the outermost item; left and right stay
// as the caller set them. The top is the sum of the visible siblings before this item, plus the
// parent's top and its own row, found by the same walk one level up.
void CCLItem::GetRect(RECT& rc)
{
    int top = 0;
    for (CCLItem* p = m_pPrev; p; p = p->m_pPrev)
        if (p->m_bVisible)
            top += p->GetTotalHeight();
    if (m_pParent)
    {
        RECT parent = rc;
        m_pParent->GetRect(parent);
        top += m_pParent->GetOwnHeight() + parent.top;
    }
    rc.top = top;
    rc.bottom = top + GetTotalHeight();
}

int CCLItem::CountChildren()
{
    int n = 0;
    for (CCLItem* c = m_pFirstChild; c; c = c->m_pNext)
        ++n;
    return n;
}

int CCLItem::CountVisibleChildren()
{
    int n = 0;
    for (CCLItem* c = m_pFirstChild; c; c = c->m_pNext)
        if (c->m_bVisible)
            ++n;
    return n;
}

CCLItem* CCLItem::LastChild() const
{
    CCLItem* c = m_pFirstChild;
    while (c && c->m_pNext)
        c = c->m_pNext;
    return c;
}

// Puts the item before the first child whose Compare with it is positive, or at the end. Equal
// items therefore keep the order they were inserted in. The existing children must already be in
// order, and nothing sorts them again: an item whose name, status or unread mark changes keeps its
// place until it is removed and inserted anew.
void CCLItem::InsertSorted(CCLItem* item)
{
    item->m_pParent = this;
    if (!m_pFirstChild)
    {
        item->m_pNext = item->m_pPrev = nullptr;
        m_pFirstChild = item;
        return;
    }
    CCLItem* last = nullptr;
    for (CCLItem* c = m_pFirstChild; c; c = c->m_pNext)
    {
        if (c->Compare(item) > 0)
        {
            item->m_pNext = c;
            item->m_pPrev = c->m_pPrev;
            if (c->m_pPrev)
                c->m_pPrev->m_pNext = item;
            else
                m_pFirstChild = item;
            c->m_pPrev = item;
            return;
        }
        last = c;
    }
    // The list was not empty, so the loop has set last at least once.
    last->m_pNext = item;
    item->m_pPrev = last;
    item->m_pNext = nullptr;
}

// The position counts hidden children as well. A negative position puts the item first, and one
// beyond the end appends it: position 5 among two children makes it the third.
void CCLItem::InsertAt(int position, CCLItem* item)
{
    item->m_pParent = this;
    item->m_pNext = item->m_pPrev = nullptr;
    if (!m_pFirstChild)
    {
        m_pFirstChild = item;
        return;
    }
    CCLItem* at = m_pFirstChild;
    for (int i = 0; at && i < position; ++i)
        at = at->m_pNext;
    if (!at || position < 0)
    {
        CCLItem* last = LastChild();
        if (position < 0)
        {
            at = m_pFirstChild;
        }
        else
        {
            last->m_pNext = item;
            item->m_pPrev = last;
            return;
        }
    }
    item->m_pNext = at;
    item->m_pPrev = at->m_pPrev;
    if (at->m_pPrev)
        at->m_pPrev->m_pNext = item;
    else
        m_pFirstChild = item;
    at->m_pPrev = item;
}

// Only unlinks; the item and its own children live on and now belong to the caller. An item that
// is not a direct child is left untouched and gives false.
bool CCLItem::RemoveChild(CCLItem* item)
{
    CCLItem* c = m_pFirstChild;
    while (c && c != item)
        c = c->m_pNext;
    if (!c)
        return false;
    if (item->m_pPrev)
        item->m_pPrev->m_pNext = item->m_pNext;
    else
        m_pFirstChild = item->m_pNext;
    if (item->m_pNext)
        item->m_pNext->m_pPrev = item->m_pPrev;
    // Cleared links keep the removed item from leading back into the list it has left.
    item->m_pParent = item->m_pNext = item->m_pPrev = nullptr;
    return true;
}

void CCLItem::PaintFocus(HDC dc, const RECT& row)
{
    if (!m_bSelected)
        return;
    Gradient(dc, row, GetSkinColor(9), GetSkinColor(10));
    HPEN pen = CreatePen(PS_SOLID, 1, GetSkinColor(11));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // Rectangle fills its inside with the current brush; the hollow one leaves the gradient
    // visible under the frame.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    Rectangle(dc, row.left, row.top, row.right, row.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// Paints the item's own row and then, unless told otherwise, its visible children below it. Items
// that lay their children out in columns pass false here and call PaintGrid afterwards.
void CCLItem::Paint(HDC dc, const RECT& rcItem, const RECT& rcClip, bool paintChildren)
{
    RECT row = {rcItem.left, rcItem.top, rcItem.right, rcItem.top + GetOwnHeight()};
    if (row.bottom > row.top)
        PaintFocus(dc, row);
    if (!m_bOpen || !paintChildren)
        return;
    int y = row.bottom;
    for (CCLItem* c = m_pFirstChild; c; c = c->m_pNext)
    {
        if (!c->m_bVisible)
            continue;
        int h = c->GetTotalHeight();
        RECT rc = {rcItem.left, y, rcItem.right, y + h};
        RECT meet;
        if (IntersectRect(&meet, &rc, &rcClip))
            c->Paint(dc, rc, rcClip, true);
        // Children outside the clip are not painted but still take up their height, so those after
        // them land in the right place.
        y += h;
    }
}

// Paints the visible children row by row. Hidden ones take no cell, since the index counts only
// those shown. With a clip 240 wide and 3 columns a cell is 80 wide, and the fifth visible child
// (index 4) stands in column 1 of the second row. GridItemAtOffset has to follow the same layout,
// or taps would reach the wrong contact.
void CCLItem::PaintGrid(HDC dc, const RECT& rcItem, const RECT& rcClip, int columns)
{
    if (!m_bOpen || !m_pFirstChild)
        return;
    columns = SafeColumns(columns);
    int cell = (rcClip.right - rcClip.left) / columns;
    int top = rcItem.top + GetOwnHeight();
    int bottom = top + m_pFirstChild->GetOwnHeight();
    int i = 0;
    for (CCLItem* c = m_pFirstChild; c; c = c->m_pNext)
    {
        if (!c->m_bVisible)
            continue;
        int col = i % columns;
        RECT rc = {rcClip.left + col * cell, top, rcClip.left + (col + 1) * cell, bottom};
        RECT meet;
        if (IntersectRect(&meet, &rc, &rcClip))
            c->Paint(dc, rc, rcClip, true);
        // The row moves down only after its last column has been filled.
        if ((i + 1) % columns == 0)
        {
            int h = c->GetTotalHeight();
            top += h;
            bottom += h;
        }
        ++i;
    }
}

// An open folder is drawn steadily. A closed one blinks when asked to, which the group uses to
// show that unread messages are hidden inside.
void CCLItem::PaintFolder(HDC dc, const RECT& row, bool blinkClosed)
{
    int cy = (row.top + row.bottom) / 2;
    int image = m_bOpen ? 20 : 19;
    if (m_bOpen || !blinkClosed || BlinkShows())
        DrawSkinImage(image, dc, row.left + HIDPI_ScaleX(3), cy - HIDPI_ScaleY(8), row.left + HIDPI_ScaleX(19),
                      cy + HIDPI_ScaleY(8));
}

// The point is relative to this item's top. Each visible child passed reduces y by its height, so
// the child that is hit receives an offset relative to its own top. Null means the point lies
// below the last child, or below the row of a closed item.
CCLItem* CCLItem::ListItemAtOffset(unsigned int x, unsigned int y, unsigned int width)
{
    unsigned int own = static_cast<unsigned int>(GetOwnHeight());
    if (y < own)
        return this;
    y -= own;
    if (!m_bOpen)
        return nullptr;
    for (CCLItem* c = m_pFirstChild; c; c = c->m_pNext)
    {
        if (!c->m_bVisible)
            continue;
        unsigned int h = static_cast<unsigned int>(c->GetTotalHeight());
        if (h > y)
            return c->ItemAtOffset(x, y, width);
        y -= h;
    }
    return nullptr;
}

CCLItem* CCLItem::ItemAtOffset(unsigned int x, unsigned int y, unsigned int width)
{
    return ListItemAtOffset(x, y, width);
}

// The counterpart of PaintGrid. With width 240, 3 columns, an own row of 18 and children of 20,
// the point (100, 45) leaves y = 27 below the header. The first row takes 20 of it, and y = 7 with
// x = 100 falls into column 1, the fifth visible child. Empty cells give null, as do the pixels
// left over when the width does not divide evenly.
CCLItem* CCLItem::GridItemAtOffset(unsigned int x, unsigned int y, unsigned int width, int columns)
{
    unsigned int own = static_cast<unsigned int>(GetOwnHeight());
    if (y < own)
        return this;
    y -= own;
    if (!m_bOpen)
        return nullptr;
    columns = SafeColumns(columns);
    unsigned int cell = width / static_cast<unsigned int>(columns);
    int i = 0;
    for (CCLItem* c = m_pFirstChild; c; c = c->m_pNext)
    {
        if (!c->m_bVisible)
            continue;
        unsigned int h = static_cast<unsigned int>(c->GetTotalHeight());
        unsigned int col = static_cast<unsigned int>(i % columns);
        if (y < h && col * cell <= x && x < (col + 1) * cell)
            return c;
        if ((i + 1) % columns == 0)
        {
            // The point is within this row's height, yet no cell of the row held it, so later rows
            // need no search.
            if (y < h)
                return nullptr;
            y -= h;
        }
        ++i;
    }
    return nullptr;
}

bool CCLItem::OnClick()
{
    return false;
}

bool CCLItem::Toggle()
{
    SetOpen(!m_bOpen);
    return true;
}

bool CCLItem::OnDoubleClick(int, int, int)
{
    return Toggle();
}

bool CCLItem::OnEnterKey()
{
    return Toggle();
}

void CCLItem::ShowContextMenu(HWND, const RECT&, POINT, int) {}

CZavString CCLItem::GetMenuCaption()
{
    return CZavString();
}

void CCLItem::BuildContextMenu(CPopupMenu&) {}

// The item shown lowest in this subtree. Hidden children at the end are passed over backwards; a
// closed item, or one without visible children, answers with itself.
CCLItem* CCLItem::GetLastVisibleDescendant()
{
    if (!m_bOpen || !m_pFirstChild)
        return this;
    CCLItem* c = LastChild();
    while (c && !c->m_bVisible)
        c = c->m_pPrev;
    return c ? c->GetLastVisibleDescendant() : this;
}

// Never positive, so InsertSorted passes over such an item and the new one goes behind it.
int CCLItem::Compare(CCLItem*)
{
    return -1;
}

void CCLItem::SetOpen(bool open)
{
    m_bOpen = open ? 1 : 0;
}

bool CCLItem::HasUnread()
{
    return false;
}

int CCLItem::GetColumnCount()
{
    return 1;
}

// The zero-based column, counting this item and the visible siblings before it: the fifth visible
// item in 3 columns gives (5 - 1) % 3 = 1. A hidden item gets the column of the last visible one
// before it, or 0.
int CCLItem::GetColumnIndex()
{
    int k = m_bVisible ? 1 : 0;
    for (CCLItem* p = m_pPrev; p; p = p->m_pPrev)
        if (p->m_bVisible)
            ++k;
    int n = SafeColumns(GetColumnCount());
    return k > 0 ? (k - 1) % n : 0;
}

// ---- CCLCategoryItem ----

CCLCategoryItem::CCLCategoryItem(int index, const int& columns) : m_nIndex(index), m_nColumns(columns) {}

// An index outside 0 to 2 falls back to the first key.
const wchar_t* CCLCategoryItem::OpenKey(int index)
{
    static const wchar_t* const keys[] = {L"CLCtrl online open", L"CLCtrl offline open", L"CLCtrl not in cl open"};
    return index >= 0 && index < 3 ? keys[index] : keys[0];
}

int CCLCategoryItem::GetTotalHeight()
{
    return GridHeight(CountChildren(), m_nColumns);
}

int CCLCategoryItem::GetOwnHeight()
{
    return HIDPI_ScaleY(18);
}

CCLItem* CCLCategoryItem::ItemAtOffset(unsigned int x, unsigned int y, unsigned int width)
{
    return GridItemAtOffset(x, y, width, m_nColumns);
}

// Sets the state and writes it to the settings at once. Without a current control or store the
// change lasts only as long as the item.
void CCLCategoryItem::SetOpen(bool open)
{
    m_bOpen = open ? 1 : 0;
    CContactListCtrl* ctrl = CContactListCtrl::GetCurrent();
    Services::CSettingsStore* store = ctrl ? ctrl->Settings() : nullptr;
    if (store)
    {
        unsigned char value = m_bOpen;
        store->SetByte(GUID_Gui, CZavString(OpenKey(m_nIndex)), &value);
    }
}

void CCLCategoryItem::Paint(HDC dc, const RECT& rcItem, const RECT& rcClip, bool)
{
    // Only the selection bar comes from the base; the children follow in PaintGrid at the end.
    CCLItem::Paint(dc, rcItem, rcClip, false);
    RECT row = {rcItem.left, rcItem.top, rcItem.right, rcItem.top + GetOwnHeight()};
    int cy = (row.top + row.bottom) / 2;
    PaintFolder(dc, row, false);
    static const wchar_t* const captions[] = {L"Online", L"Offline", L"Not in list"};
    static const int colours[] = {6, 7, 8};
    int index = m_nIndex >= 0 && m_nIndex < 3 ? m_nIndex : 0;
    CZavString caption(captions[index]);
    int w = 0;
    int left = row.left + HIDPI_ScaleX(22);
    if (Measure(dc, caption, w))
    {
        RECT rc = {left, row.top, row.right, row.bottom};
        Text(dc, caption, rc, 0x8105 | DT_SINGLELINE, GetSkinColor(colours[index]));
        COLORREF divider = GetSkinColor(3);
        // The two halves of the divider leave a gap of 6 on each side of the centred caption.
        // Unscaled, with left 22, right 240 and a caption 40 wide, the caption covers 111 to 151,
        // the first line ends at 105 and the second reaches back to 157.
        Line(dc, left, cy, left + (row.right - w - left) / 2 - HIDPI_ScaleX(6), divider);
        Line(dc, row.right - HIDPI_ScaleX(6), cy, left + (row.right - left + w) / 2 + HIDPI_ScaleX(6), divider);
    }
    PaintGrid(dc, rcItem, rcClip, m_nColumns);
}

// ---- CCLGroupItem ----

CCLGroupItem::CCLGroupItem(unsigned int groupId, const CZavString& name, const int& columns)
    : m_nGroupId(groupId), m_sName(name), m_nColumns(columns)
{
}

// Counts visible children only, matching the cells that PaintGrid fills.
int CCLGroupItem::GetTotalHeight()
{
    return GridHeight(CountVisibleChildren(), m_nColumns);
}

int CCLGroupItem::GetOwnHeight()
{
    return HIDPI_ScaleY(18);
}

CCLItem* CCLGroupItem::ItemAtOffset(unsigned int x, unsigned int y, unsigned int width)
{
    return GridItemAtOffset(x, y, width, m_nColumns);
}

// Group 0 answers that it belongs behind the other item, so new groups are inserted before it and
// it stays last. The remaining groups keep the order of their insertion.
int CCLGroupItem::Compare(CCLItem*)
{
    return m_nGroupId == 0 ? 1 : -1;
}

void CCLGroupItem::SetOpen(bool open)
{
    m_bOpen = open ? 1 : 0;
    CContactListCtrl* ctrl = CContactListCtrl::GetCurrent();
    Services::CContactListData* list = ctrl ? ctrl->ContactList() : nullptr;
    // The state of group 0 is not stored in the contact list.
    if (list && m_nGroupId != 0)
    {
        unsigned char value = m_bOpen;
        list->SetItemByte(m_nGroupId, CZavString(kGroupOpenKey), &value);
    }
}

// Stops at the first child that is neither online nor unread, so the number depends on the order
// that CCLContactItem::Compare gives the children. Hidden children are counted too.
int CCLGroupItem::CountOnline()
{
    int n = 0;
    for (CCLItem* c = m_pFirstChild; c && IsContactOnline(c); c = c->m_pNext)
        ++n;
    return n;
}

void CCLGroupItem::Paint(HDC dc, const RECT& rcItem, const RECT& rcClip, bool)
{
    CCLItem::Paint(dc, rcItem, rcClip, false);
    RECT row = {rcItem.left, rcItem.top, rcItem.right, rcItem.top + GetOwnHeight()};
    CContactListCtrl* ctrl = CContactListCtrl::GetCurrent();
    // The control is asked for unread messages by group id; the answer matters only while the
    // group is closed.
    PaintFolder(dc, row, ctrl && ctrl->GroupHasUnread(m_nGroupId));
    int left = row.left + HIDPI_ScaleX(22);
    RECT rc = {left, row.top, row.right, row.bottom};
    Text(dc, m_sName, rc, 0x104 | DT_SINGLELINE, GetSkinColor(4));
    int w = 0;
    if (Measure(dc, m_sName, w))
    {
        // The counter starts right behind the measured name. If the name cannot be measured, the
        // counter is left out.
        rc.left = left + HIDPI_ScaleX(4) + w;
        if (m_nGroupId == 0)
        {
            Text(dc, Number(CountChildren()), rc, 0x104 | DT_SINGLELINE, GetSkinColor(8));
        }
        else
        {
            // The counter is drawn in two parts because they differ in colour: with 3 of 12
            // contacts online, "3" and then "/12", placed by the measured width of the first part.
            // The total includes hidden contacts.
            CZavString online = Number(CountOnline());
            Text(dc, online, rc, 0x104 | DT_SINGLELINE, GetSkinColor(5));
            int w2 = 0;
            if (Measure(dc, online, w2))
            {
                rc.left += w2;
                Text(dc, CZavString(L"/") + Number(CountChildren()), rc, 0x104 | DT_SINGLELINE, GetSkinColor(4));
            }
        }
    }
    PaintGrid(dc, rcItem, rcClip, m_nColumns);
}

// ---- CCLAccountItem ----

CCLAccountItem::CCLAccountItem(unsigned int accountId, const CZavString& name, unsigned int protocolImage, int columns)
    : m_nAccountId(accountId), m_sName(name), m_nProtocolImage(protocolImage), m_nColumns(columns)
{
}

int CCLAccountItem::GetOwnHeight()
{
    return HIDPI_ScaleY(18);
}

// As with the other containers, the state is saved at every change, here with the account itself.
void CCLAccountItem::SetOpen(bool open)
{
    m_bOpen = open ? 1 : 0;
    CContactListCtrl* ctrl = CContactListCtrl::GetCurrent();
    Services::CProtocolsManager* pm = ctrl ? ctrl->Protocols() : nullptr;
    if (pm)
    {
        unsigned char value = m_bOpen;
        pm->SetAccountByte(m_nAccountId, CZavString(kAccountOpenKey), &value);
    }
}

void CCLAccountItem::Paint(HDC dc, const RECT& rcItem, const RECT& rcClip, bool)
{
    // The groups first, then the account's own row over its place.
    unsigned char selected = m_bSelected;
    // With the mark cleared, the base call paints no selection bar; the account shows its
    // selection through its own gradient below. The mark must be restored before that gradient is
    // chosen.
    m_bSelected = 0;
    CCLItem::Paint(dc, rcItem, rcClip, true);
    m_bSelected = selected;
    RECT row = {rcItem.left, rcItem.top, rcItem.right, rcItem.top + GetOwnHeight()};
    int cy = (row.top + row.bottom) / 2;
    if (m_bSelected)
        Gradient(dc, row, GetSkinColor(2), GetSkinColor(9));
    else
        Gradient(dc, row, GetSkinColor(1), GetSkinColor(2));
    RECT edge = row;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    CContactListCtrl* ctrl = CContactListCtrl::GetCurrent();
    // Only a closed account blinks, since its unread contacts cannot be seen.
    bool blink = !m_bOpen && ctrl && ctrl->AccountHasUnread(m_nAccountId);
    if (m_bOpen || !blink || BlinkShows())
        DrawSkinImage(m_bOpen ? 31 : 30, dc, row.left + HIDPI_ScaleX(3), cy - HIDPI_ScaleY(7),
                      row.left + HIDPI_ScaleX(17), cy + HIDPI_ScaleY(7));
    // Without a protocol image the space stays empty; the name begins at the same place either
    // way.
    if (m_nProtocolImage != Protocols::ProtocolEntry::NO_IMAGE)
        DrawSkinImage(static_cast<int>(m_nProtocolImage), dc, row.left + HIDPI_ScaleX(20), cy - HIDPI_ScaleY(8),
                      row.left + HIDPI_ScaleX(36), cy + HIDPI_ScaleY(8));
    RECT rc = {row.left + HIDPI_ScaleX(37), row.top, row.right, row.bottom - 1};
    Text(dc, m_sName, rc, 0x8104 | DT_SINGLELINE, GetSkinColor(0));
}

// ---- CCLContactItem ----

CCLContactItem::CCLContactItem(unsigned int contactId, unsigned int accountId, const CZavString& name,
                               const int& columns, const CContactStatusInfo& status, unsigned int groupId)
    : m_nContactId(contactId), m_nAccountId(accountId), m_sName(name), m_nColumns(columns), m_status(status),
      m_bUnread(0), m_nGroupId(groupId)
{
}

int CCLContactItem::GetOwnHeight()
{
    return HIDPI_ScaleY(20);
}

int CCLContactItem::GetColumnCount()
{
    return SafeColumns(m_nColumns);
}

// Contacts share rows, so the base's sum of all earlier siblings would come out too large. The row
// is the number of visible siblings before this one divided by the columns: 4 before it in 3
// columns give row 1, one contact height below the parent's own row.
void CCLContactItem::GetRect(RECT& rc)
{
    int k = 0;
    for (CCLItem* p = m_pPrev; p; p = p->m_pPrev)
        if (p->m_bVisible)
            ++k;
    int top = k / GetColumnCount() * GetOwnHeight();
    if (m_pParent)
    {
        RECT parent = rc;
        m_pParent->GetRect(parent);
        top += m_pParent->GetOwnHeight() + parent.top;
    }
    rc.top = top;
    rc.bottom = top + GetTotalHeight();
}

// Negative puts this contact before the other. Unread contacts come first, then a status above 1
// goes before status 0, and otherwise the names decide without regard to case. InsertSorted and
// CountOnline both build on this order.
int CCLContactItem::Compare(CCLItem* otherItem)
{
    // Exact type, cheaper than a cast: contacts are compared with every sibling on insert.
    if (!otherItem || typeid(*otherItem) != typeid(CCLContactItem))
        return -1;
    // The exact type test above is what permits the unchecked cast.
    CCLContactItem* other = static_cast<CCLContactItem*>(otherItem);
    if (m_bUnread && !other->m_bUnread)
        return -1;
    if (!m_bUnread && other->m_bUnread)
        return 1;
    if (m_status.m_nStatus == 0 && other->m_status.m_nStatus > 1)
        return 1;
    if (m_status.m_nStatus > 1 && other->m_status.m_nStatus == 0)
        return -1;
    int c = CompareNames(m_sName, other->m_sName);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool CCLContactItem::OnDoubleClick(int, int, int)
{
    return OnEnterKey();
}

// Opens the chat through the control's observer; without a control or an observer nothing happens.
bool CCLContactItem::OnEnterKey()
{
    CContactListCtrl* ctrl = CContactListCtrl::GetCurrent();
    if (ctrl && ctrl->GetObserver())
        ctrl->GetObserver()->OpenChat(m_nContactId);
    return false;
}

// Status icons advance x from the left and extra icons pull the right edge inwards; the name gets
// what remains between them.
void CCLContactItem::Paint(HDC dc, const RECT& rcItem, const RECT& rcClip, bool)
{
    CCLItem::Paint(dc, rcItem, rcClip, false);
    RECT row = {rcItem.left, rcItem.top, rcItem.right, rcItem.top + GetOwnHeight()};
    int cy = (row.top + row.bottom) / 2;
    CGlobalSettings* settings = GetGlobalSettings();
    bool noIcons = settings && settings->m_bDontShowIcons;
    CContactListCtrl* ctrl = CContactListCtrl::GetCurrent();
    int unreadIcon = ctrl ? ctrl->GetUnreadIcon(m_nContactId) : -1;
    int x = row.left;
    const CImageList& left = m_status.m_statusIcons;
    for (int k = 0; k < left.GetCount(); ++k)
    {
        // With icons switched off the first status icon is still drawn, and only the further ones
        // are dropped.
        if (k > 0 && noIcons)
            break;
        int l = x + HIDPI_ScaleX(3), t = cy - HIDPI_ScaleY(8), r = x + HIDPI_ScaleX(19), b = cy + HIDPI_ScaleY(8);
        // The unread mark takes the place of the first status icon and blinks there.
        if (k == 0 && unreadIcon != -1)
        {
            if (BlinkShows())
                DrawSkinImage(unreadIcon, dc, l, t, r, b);
        }
        else
        {
            // The images of one stack are drawn over each other in the same place, the last on
            // top.
            const CImageStack& stack = left[k];
            for (int i = 0; i < stack.GetCount(); ++i)
                DrawSkinImage(static_cast<int>(stack[i]), dc, l, t, r, b);
        }
        // Moves on even in the hidden phase of the blink, so the name stays where it is.
        x += HIDPI_ScaleX(19);
    }
    // Without status icons the mark takes a place of its own, kept in both phases so the name
    // neither jumps nor lies under the mark.
    if (left.GetCount() == 0 && unreadIcon != -1)
    {
        if (BlinkShows())
            DrawSkinImage(unreadIcon, dc, x + HIDPI_ScaleX(3), cy - HIDPI_ScaleY(8), x + HIDPI_ScaleX(19),
                          cy + HIDPI_ScaleY(8));
        x += HIDPI_ScaleX(19);
    }
    int right = row.right;
    if (!noIcons)
    {
        const CImageList& extra = m_status.m_extraIcons;
        for (int k = 0; k < extra.GetCount(); ++k)
        {
            const CImageStack& stack = extra[k];
            for (int i = 0; i < stack.GetCount(); ++i)
                DrawSkinImage(static_cast<int>(stack[i]), dc, right - HIDPI_ScaleX(19), cy - HIDPI_ScaleY(8),
                              right - HIDPI_ScaleX(3), cy + HIDPI_ScaleY(8));
            right -= HIDPI_ScaleX(16);
        }
    }
    // Status above 1 uses colour 6. Below that, contacts of group 0 get colour 3 and those of
    // other groups colour 7.
    int colour = m_status.m_nStatus > 1 ? 6 : (m_nGroupId == 0 ? 3 : 7);
    RECT rc = {x + HIDPI_ScaleX(3), row.top, right, row.bottom};
    Text(dc, m_sName, rc, DT_VCENTER | DT_SINGLELINE, GetSkinColor(colour));
}
