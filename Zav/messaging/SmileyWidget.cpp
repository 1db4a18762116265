#include "SmileyWidget.h"
#include "SmileyPack.h"

namespace
{
CSmileyAnimator* g_pAnimator = nullptr;
HWND g_hAnimatorOwner = nullptr;
HBRUSH g_hBackground = nullptr;

CSmiley* SmileyOf(int index)
{
    CSmileyPack* pack = GetCurrentSmileyPack();
    return pack ? pack->GetSmiley(index) : nullptr;
}

int FrameCountOf(int index)
{
    CSmiley* smiley = SmileyOf(index);
    return smiley ? smiley->GetFrameCount() : 0;
}
}

HBITMAP GetSmileyFrameBitmap(int smiley, int frame)
{
    CSmiley* s = SmileyOf(smiley);
    return s && s->GetFrameCount() > 0 ? s->GetFrame(frame).m_hBitmap : nullptr;
}

int GetSmileyFrameKeyColor(int smiley, int frame)
{
    CSmiley* s = SmileyOf(smiley);
    return s && s->GetFrameCount() > 0 ? s->GetFrame(frame).m_nKeyColor : -1;
}

unsigned int GetSmileyFrameDelay(int smiley, int frame)
{
    CSmiley* s = SmileyOf(smiley);
    return s && s->GetFrameCount() > 0 ? s->GetFrame(frame).m_nDelay : 0;
}

void SetSmileyAnimatorOwner(HWND owner)
{
    g_hAnimatorOwner = owner;
}

void SetSmileyBackgroundBrush(HBRUSH brush)
{
    g_hBackground = brush;
}

CSmileyAnimator* GetSmileyAnimator()
{
    return g_pAnimator;
}

void RegisterSmileyWidget(CSmileyWidget* widget)
{
    if (!g_pAnimator)
    {
        CSmileyAnimator* animator = new CSmileyAnimator();
        RECT empty = {0, 0, 0, 0};
        if (!animator->Create(GetModuleHandleW(nullptr), g_hAnimatorOwner ? g_hAnimatorOwner : HWND_MESSAGE, 0,
                              empty) ||
            !static_cast<HWND>(*animator))
        {
            delete animator;
            return;
        }
        g_pAnimator = animator;
    }
    g_pAnimator->AddWidget(widget);
}

void UnregisterSmileyWidget(CSmileyWidget* widget)
{
    if (!g_pAnimator)
        return;
    g_pAnimator->RemoveWidget(widget);
    if (g_pAnimator->GetAnimationCount() == 0)
    {
        CSmileyAnimator* animator = g_pAnimator;
        g_pAnimator = nullptr;
        delete animator;
    }
}

// ---- CSmileyWidget ----

CSmileyWidget::CSmileyWidget(int smileyIndex) : m_nSmileyIndex(smileyIndex), m_nCurrentFrame(0), m_bRegistered(false)
{
}

CSmileyWidget* CSmileyWidget::Create(HWND parent, int smileyIndex)
{
    CSmiley* smiley = SmileyOf(smileyIndex);
    if (!smiley || smiley->GetFrameCount() == 0)
        return nullptr;
    CSmileyWidget* widget = new CSmileyWidget(smileyIndex);
    RECT rect = {0, 0, smiley->GetWidth(), smiley->GetHeight()};
    if (!widget->UI::CZavWMUI_Wnd::Create(GetModuleHandleW(nullptr), parent, WS_VISIBLE, rect) ||
        !static_cast<HWND>(*widget))
    {
        delete widget;
        return nullptr;
    }
    return widget;
}

CSmileyWidget::~CSmileyWidget()
{
    if (m_bRegistered)
        UnregisterSmileyWidget(this);
}

void CSmileyWidget::OnCreate()
{
    if (FrameCountOf(m_nSmileyIndex) > 1)
    {
        m_bRegistered = true;
        RegisterSmileyWidget(this);
    }
}

void CSmileyWidget::OnLButtonDown(int keys, POINT point)
{
    // A tap on a smiley acts on the control beneath it.
    HWND parent = Parent();
    if (!parent)
        return;
    MapWindowPoints(m_hWnd, parent, &point, 1);
    SendMessageW(parent, WM_LBUTTONDOWN, static_cast<WPARAM>(keys), MAKELPARAM(point.x, point.y));
}

void CSmileyWidget::Paint(HDC dc)
{
    CSmiley* smiley = SmileyOf(m_nSmileyIndex);
    if (!smiley || smiley->GetFrameCount() == 0)
        return;
    CSmileyFrame& frame = smiley->GetFrame(m_nCurrentFrame);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, frame.m_hBitmap);
    int width = smiley->GetWidth(), height = smiley->GetHeight();
    if (frame.m_nKeyColor == -1)
        BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    else
        TransparentBlt(dc, 0, 0, width, height, memory, 0, 0, width, height, static_cast<UINT>(frame.m_nKeyColor));
    SelectObject(memory, old);
    DeleteDC(memory);
}

HBRUSH CSmileyWidget::GetBkBrush()
{
    return g_hBackground ? g_hBackground : GetSysColorBrush(COLOR_WINDOW);
}

// ---- SmileyAnimation ----

int SmileyAnimation::Tick(int elapsed)
{
    m_nRemaining -= elapsed;
    if (m_nRemaining > 0)
        return m_nRemaining;
    if (m_nFrameCount <= 0)
    {
        m_nRemaining = CSmileyAnimator::kShortestFrame;
        return m_nRemaining;
    }
    m_nCurrentFrame = (m_nCurrentFrame + 1) % m_nFrameCount;
    for (int i = 0; i < m_widgets.GetCount(); ++i)
    {
        m_widgets[i]->SetCurrentFrame(m_nCurrentFrame);
        m_widgets[i]->Redraw();
    }
    int delay = static_cast<int>(GetSmileyFrameDelay(m_nSmileyIndex, m_nCurrentFrame));
    if (delay < CSmileyAnimator::kShortestFrame)
        delay = CSmileyAnimator::kShortestFrame;
    // What the timer came late by is taken off the next frame, so the rate holds.
    m_nRemaining += delay;
    if (m_nRemaining <= 0)
        m_nRemaining = delay;
    return m_nRemaining;
}

// ---- CSmileyAnimator ----

CSmileyAnimator::CSmileyAnimator() : m_animations(10), m_nInterval(0), m_nLastTick(0) {}

CSmileyAnimator::~CSmileyAnimator()
{
    if (m_hWnd)
        KillTimer(m_hWnd, kTimerId);
}

void CSmileyAnimator::Arm(unsigned int period)
{
    m_nInterval = period;
    SetTimer(m_hWnd, kTimerId, period, nullptr);
}

void CSmileyAnimator::OnCreate()
{
    m_nLastTick = GetTickCount();
    Arm(m_nInterval);
}

void CSmileyAnimator::OnTimer(unsigned int id, TIMERPROC)
{
    if (id != kTimerId)
        return;
    KillTimer(m_hWnd, kTimerId);
    // Real elapsed time: a timer that was re-armed early, or came late, shifts no one.
    DWORD now = GetTickCount();
    int elapsed = static_cast<int>(now - m_nLastTick);
    m_nLastTick = now;
    long long shortest = kIdlePeriod;
    for (int i = 0; i < m_animations.GetCount(); ++i)
    {
        int remaining = m_animations[i].Tick(elapsed);
        if (remaining < shortest)
            shortest = remaining;
    }
    Arm(static_cast<unsigned int>(shortest < 1 ? 1 : shortest));
}

void CSmileyAnimator::AddWidget(CSmileyWidget* widget)
{
    for (int i = 0; i < m_animations.GetCount(); ++i)
    {
        SmileyAnimation& animation = m_animations[i];
        if (animation.m_nSmileyIndex != widget->GetSmileyIndex())
            continue;
        animation.m_widgets.Add(widget);
        if (animation.m_nCurrentFrame >= 0)
        {
            widget->SetCurrentFrame(animation.m_nCurrentFrame);
            widget->Redraw();
        }
        return;
    }
    SmileyAnimation animation;
    animation.m_widgets.Add(widget);
    animation.m_nSmileyIndex = widget->GetSmileyIndex();
    animation.m_nCurrentFrame = -1;
    animation.m_nFrameCount = FrameCountOf(widget->GetSmileyIndex());
    animation.m_nRemaining = 0;
    m_animations.Add(animation);
    // The new animation steps at the next event; the others lose only the time that
    // really passed.
    if (m_hWnd)
    {
        KillTimer(m_hWnd, kTimerId);
        Arm(0);
    }
}

void CSmileyAnimator::RemoveWidget(CSmileyWidget* widget)
{
    for (int i = 0; i < m_animations.GetCount(); ++i)
    {
        SmileyAnimation& animation = m_animations[i];
        if (animation.m_nSmileyIndex != widget->GetSmileyIndex())
            continue;
        for (int w = 0; w < animation.m_widgets.GetCount(); ++w)
            if (animation.m_widgets[w] == widget)
            {
                animation.m_widgets.RemoveAt(w);
                break;
            }
        if (animation.m_widgets.GetCount() == 0)
            m_animations.RemoveAt(i);
        return;
    }
}
