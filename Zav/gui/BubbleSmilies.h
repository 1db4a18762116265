// The program's smiley pack as the notification bubbles read it.
#pragma once
#include "Notifications.h"

class CSmileyPack;

class CPackBubbleSmilies : public MBubbleSmileySource
{
public:
    // pack: the pack to read; null reads the program's current pack at each call.
    explicit CPackBubbleSmilies(CSmileyPack* pack = nullptr) : m_pPack(pack) {}
    // False while the pack's loader runs, or when there is no pack or it holds no smilies.
    bool GetBubbleSmilies(CZavArray<CBubbleSmiley>& out) override;

private:
    CSmileyPack* m_pPack;
};
