// On-screen smilies: the child window that shows one smiley, and the one hidden window
// whose single timer steps every animated smiley on screen.
#pragma once
#include <windows.h>
#include "ZavArray.h"
#include "ZavWMUI_Wnd.h"

class CSmileyWidget : public UI::CZavWMUI_Wnd
{
public:
    // A visible child of the smiley's size at (0, 0) of the parent; the owner moves and
    // deletes it. Null when the pack has no such smiley or the window fails.
    static CSmileyWidget* Create(HWND parent, int smileyIndex);
    ~CSmileyWidget() override;

    void OnCreate() override;
    void OnLButtonDown(int keys, POINT point) override;
    void Paint(HDC dc) override;
    HBRUSH GetBkBrush() override;

    int GetSmileyIndex() const { return m_nSmileyIndex; }
    int GetCurrentFrame() const { return m_nCurrentFrame; }
    void SetCurrentFrame(int frame) { m_nCurrentFrame = frame; }

private:
    explicit CSmileyWidget(int smileyIndex);

    int m_nSmileyIndex;
    int m_nCurrentFrame;
    bool m_bRegistered;
};

struct SmileyAnimation
{
    SmileyAnimation() : m_widgets(10), m_nSmileyIndex(0), m_nCurrentFrame(-1), m_nFrameCount(0), m_nRemaining(0) {}

    // Takes elapsed milliseconds off the remaining time; at 0 or below steps every widget
    // to the next frame. Returns the new remaining time.
    int Tick(int elapsed);

    CZavArray<CSmileyWidget*> m_widgets;   // not owned
    int m_nSmileyIndex;
    int m_nCurrentFrame;
    int m_nFrameCount;
    int m_nRemaining;
};

class CSmileyAnimator : public UI::CZavWMUI_Wnd
{
public:
    CSmileyAnimator();
    ~CSmileyAnimator() override;

    void OnCreate() override;
    void OnTimer(unsigned int id, TIMERPROC proc) override;

    void AddWidget(CSmileyWidget* widget);
    void RemoveWidget(CSmileyWidget* widget);
    int GetAnimationCount() const { return m_animations.GetCount(); }
    unsigned int GetInterval() const { return m_nInterval; }

    static const UINT_PTR kTimerId = 2000;
    static const int kShortestFrame = 100;
    static const unsigned int kIdlePeriod = 60000000;

private:
    void Arm(unsigned int period);

    CZavArray<SmileyAnimation> m_animations;
    unsigned int m_nInterval;
    DWORD m_nLastTick;
};

// Hands an animated widget to the animator, which is created on the first one.
void RegisterSmileyWidget(CSmileyWidget* widget);
// Takes it out; the animator goes with its last animation.
void UnregisterSmileyWidget(CSmileyWidget* widget);
// The animator, null while no animated widget exists.
CSmileyAnimator* GetSmileyAnimator();
// The window that owns the animator (the main window); null: a message-only window.
void SetSmileyAnimatorOwner(HWND owner);
// The brush widgets paint their background with (the skin's); null: the window colour.
void SetSmileyBackgroundBrush(HBRUSH brush);

// Frames of smiley s of the current pack; indices past the end give the last element.
HBITMAP GetSmileyFrameBitmap(int smiley, int frame);
int GetSmileyFrameKeyColor(int smiley, int frame);
unsigned int GetSmileyFrameDelay(int smiley, int frame);
