/*
 * Copies the smiley pack's files and codes into the list that the notification bubbles read.
 * Entries are appended, so whatever the caller left in the list stays.
 */
#include "BubbleSmilies.h"
#include "SmileyPack.h"

bool CPackBubbleSmilies::GetBubbleSmilies(CZavArray<CBubbleSmiley>& out)
{
    CSmileyPack* pack = m_pPack ? m_pPack : GetCurrentSmileyPack();
    if (!pack || !pack->IsLoaderDone() || !pack->IsLoaded())
        return false;
    for (int i = 0; i < pack->GetCount(); ++i)
    {
        CSmiley* smiley = pack->GetSmiley(i);
        CBubbleSmiley entry;
        entry.m_strPath = smiley->GetFile();
        entry.m_codes = smiley->GetCodes();
        out.Add(entry);
    }
    return out.GetCount() > 0;
}
