// The smilies bar: cells of the smilies that fit, most recently picked first.
#include "SmiliesBar.h"
#include "HIDPI.h"
#include "../gui/ProgramTexts.h"
#include "SmileyPack.h"
#include "SmileyWidget.h"

CSmiliesBar::CSmiliesBar(MSmiliesBarObserver* observer) : m_nSelection(-1), m_bNeedsFill(true), m_pObserver(observer)
{
}

CSmiliesBar* CSmiliesBar::Create(HWND parent, const RECT& rect, MSmiliesBarObserver* observer)
{
    CSmiliesBar* bar = new CSmiliesBar(observer);
    if (!bar->UI::CZavWMUI_Wnd::Create(GetProgramInstance(), parent, WS_VISIBLE | WS_BORDER | WS_TABSTOP, rect) ||
        !static_cast<HWND>(*bar))
    {
        delete bar;
        return nullptr;
    }
    return bar;
}

CSmiliesBar::~CSmiliesBar()
{
    DeleteWidgets();
}

void CSmiliesBar::DeleteWidgets()
{
    for (CSmileyWidget* widget : m_widgets)
        delete widget;
    m_widgets.clear();
}

int CSmiliesBar::CellWidth(const CSmileyWidget* widget)
{
    int least = HIDPI_ScaleX(38);
    int width = widget ? widget->GetClientWidth() : 0;
    return width > least ? width : least;
}

void CSmiliesBar::Fill()
{
    DeleteWidgets();
    m_nSelection = -1;
    CSmileyPack* pack = GetCurrentSmileyPack();
    if (pack && pack->IsLoaded() && m_hWnd)
    {
        int room = GetClientWidth() - 1;
        int least = HIDPI_ScaleX(38);
        int count = 0;
        for (int i = 0; i < pack->GetCount() && room >= 1; ++i)
        {
            CSmiley* smiley = pack->GetSmiley(i);
            int cell = smiley && smiley->GetWidth() > least ? smiley->GetWidth() : least;
            room -= 1 + cell;
            count = i + 1;
        }
        for (int i = count - 1; i >= 0; --i)
            AddSmiley(i);
    }
    m_bNeedsFill = false;
    Redraw();
}

void CSmiliesBar::AddSmiley(int smileyIndex)
{
    for (CSmileyWidget* widget : m_widgets)
        if (widget->GetSmileyIndex() == smileyIndex)
            return;
    CSmileyWidget* widget = CSmileyWidget::Create(m_hWnd, smileyIndex);
    if (!widget)
        return;
    m_widgets.push_front(widget);
    TrimToWidth();
    PlaceWidgets();
    if (m_nSelection != -1)
        m_nSelection = 0;
    Redraw();
}

void CSmiliesBar::Reset()
{
    DeleteWidgets();
    m_nSelection = -1;
    m_bNeedsFill = true;
    Redraw();
}

void CSmiliesBar::TrimToWidth()
{
    int room = GetClientWidth() - 1;
    size_t keep = m_widgets.size();
    for (size_t i = 0; i < m_widgets.size(); ++i)
    {
        room -= 1 + CellWidth(m_widgets[i]);
        if (room < 1)
        {
            keep = i + 1;
            break;
        }
    }
    while (m_widgets.size() > keep)
    {
        delete m_widgets.back();
        m_widgets.pop_back();
    }
    // A selection that pointed past the kept widgets is gone with them.
    if (m_nSelection >= static_cast<int>(m_widgets.size()))
        m_nSelection = -1;
    Redraw();
}

void CSmiliesBar::PlaceWidgets()
{
    int height = GetClientHeight();
    int x = HIDPI_ScaleX(1);
    for (CSmileyWidget* widget : m_widgets)
    {
        int cell = CellWidth(widget);
        int width = widget->GetClientWidth();
        int widgetHeight = widget->GetClientHeight();
        widget->Move(x + (cell - width) / 2, (height - widgetHeight) / 2);
        ShowWindow(*widget, SW_SHOWNA);
        x += cell + HIDPI_ScaleX(1);
    }
}

void CSmiliesBar::OnWindowPosChanged(WINDOWPOS* pos)
{
    if (m_bNeedsFill && IsVisible())
        Fill();
    else if (!(pos->flags & SWP_NOSIZE))
    {
        TrimToWidth();
        PlaceWidgets();
    }
}

long CSmiliesBar::OnMessage(unsigned int message, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (message == WM_GETDLGCODE)
        return DLGC_WANTARROWS | DLGC_WANTTAB;
    return 0;
}

void CSmiliesBar::FocusNeighbour(bool previous)
{
    PostMessageW(Parent(), WM_NEXTDLGCTL, previous ? 1 : 0, 0);
}

void CSmiliesBar::OnKeyDown(int key)
{
    int count = GetWidgetCount();
    switch (key)
    {
    case VK_RIGHT:
        if (++m_nSelection >= count)
        {
            m_nSelection = -1;
            FocusNeighbour(false);
        }
        Redraw();
        break;
    case VK_LEFT:
        if (--m_nSelection < 0)
        {
            m_nSelection = -1;
            FocusNeighbour(true);
        }
        Redraw();
        break;
    case VK_DOWN:
    case VK_TAB:
        FocusNeighbour(false);
        m_nSelection = -1;
        Redraw();
        break;
    case VK_UP:
        FocusNeighbour(true);
        m_nSelection = -1;
        Redraw();
        break;
    case VK_RETURN:
        if (m_nSelection >= 0 && m_nSelection < count && m_pObserver)
            m_pObserver->OnSmileyClicked(this, m_widgets[m_nSelection]->GetSmileyIndex());
        break;
    default:
        break;
    }
}

void CSmiliesBar::OnChar(int character, long keyData)
{
    if (character != VK_TAB && character != VK_RETURN)
        SendMessageW(Parent(), WM_CHAR, static_cast<WPARAM>(character), static_cast<LPARAM>(keyData));
}

void CSmiliesBar::OnLButtonDown(int /*keys*/, POINT point)
{
    RECT client;
    GetClientRect(m_hWnd, &client);
    if (!PtInRect(&client, point))
    {
        SetFocus(m_hWnd);
        return;
    }
    int edge = HIDPI_ScaleX(1);
    for (int i = 0; i < GetWidgetCount(); ++i)
    {
        edge += HIDPI_ScaleX(1) + CellWidth(m_widgets[i]);
        if (point.x <= edge)
        {
            m_nSelection = i;
            if (GetFocus() == m_hWnd)
                Redraw();
            else
                SetFocus(m_hWnd);
            if (m_pObserver)
                m_pObserver->OnSmileyClicked(this, m_widgets[i]->GetSmileyIndex());
            return;
        }
    }
}

void CSmiliesBar::OnSetFocus(HWND /*lost*/)
{
    if (m_nSelection == -1 && !m_widgets.empty())
        m_nSelection = 0;
    Redraw();
}

void CSmiliesBar::OnKillFocus(HWND /*gets*/)
{
    m_nSelection = -1;
    Redraw();
}

void CSmiliesBar::Paint(HDC dc)
{
    if (m_nSelection < 0 || m_nSelection >= GetWidgetCount())
        return;
    int gap = HIDPI_ScaleX(1);
    int left = gap;
    for (int i = 0; i < m_nSelection; ++i)
        left += CellWidth(m_widgets[i]) + gap;
    int right = left + CellWidth(m_widgets[m_nSelection]);
    RECT before = {left - gap, 0, left, GetClientHeight()};
    RECT after = {right, 0, right + gap, GetClientHeight()};
    FillRect(dc, &before, GetSysColorBrush(COLOR_HIGHLIGHT));
    FillRect(dc, &after, GetSysColorBrush(COLOR_HIGHLIGHT));
}

HBRUSH CSmiliesBar::GetBkBrush()
{
    return GetDialogBkBrush();
}
