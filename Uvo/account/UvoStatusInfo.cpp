// The Uvo account's status words and the status descriptions of its contacts.
#include "UvoAccount.h"
#include "ContactListData.h"
#include "ClientDetector.h"
#include "UvoAccountUtil.h"

using namespace Services;
using namespace UvoAccountUtil;

// ---- status information ----

uint16_t StatusToWire(unsigned int status)
{
    switch (status)
    {
    case 2: return 0x0000;
    case 3:
    case 4: return 0x0100;
    case 5: return 0x0020;
    case 6: return 0x3000;
    case 7: return 0x4000;
    case 8: return 0x5000;
    case 9: return 0x6000;
    case 10: return 0x2001;
    case 11: return 0x0001;
    case 12: return 0x0004;
    case 13: return 0x0010;
    case 14: return 0x0002;
    default: return 0xFFFF;
    }
}

unsigned int WireToStatus(uint16_t word)
{
    if (word & 0x0020)
        return 5;
    if (word & 0x0004)
        return 12;
    if (word & 0x0002)
        return 14;
    if (word & 0x0010)
        return 13;
    if (word == 0x2001)
        return 10;
    if (word & 0x0001)
        return 11;
    if (word & 0x0100)
        return 3;
    if (word == 0x3000)
        return 6;
    if (word == 0x4000)
        return 7;
    if (word == 0x5000)
        return 8;
    if (word == 0x6000)
        return 9;
    return 2;
}

void CUvoAccount::GetContactStatusInfo(unsigned int contact, CContactStatusInfo& info)
{
    CContactListData* cl = ContactList();
    if (!cl)
        return;
    info.m_statusIcons.RemoveAll();
    info.m_extraIcons.RemoveAll();
    CZavString name;
    cl->GetItemString(contact, Key(L"Account name"), name);
    CContactRecord* record = FindContactByHandle(contact);
    if (!record || record->m_itemType != CContactRecord::kTypeBuddy)
        record = FindBuddy(name);
    unsigned int group = cl->GetContactGroup(contact);
    CImageStack stack(4);
    if (!record || group == 0)
    {
        info.m_nStatus = record ? record->m_status : 0;
        stack.Add(UvoImage(!record && group ? 0 : 18));
        info.m_statusIcons.Add(stack);
        return;
    }
    info.m_nStatus = record->m_status;
    unsigned char inVisible = 0, inInvisible = 0, inIgnore = 0;
    cl->GetItemByte(contact, Key(L"In visible list"), &inVisible);
    cl->GetItemByte(contact, Key(L"In invisible list"), &inInvisible);
    cl->GetItemByte(contact, Key(L"In ignore list"), &inIgnore);
    bool aim = IsAimName(record->m_screenName);
    unsigned int status = record->m_status;
    if (status == 0)
        stack.Add(UvoImage(aim ? 1 : 0));
    else if (status == 1)
        stack.Add(UvoImage(0));
    else if (m_capabilities.DetectOwnClient(*record))
        stack.Add(UvoImage(m_settings.m_showStandardIcon ? 3 : 4));
    else
        stack.Add(UvoImage(aim ? 5 : 3));
    static const unsigned int kOverlay[15] = {0, 0, 0, 6, 0, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    if (status == 3 || (status >= 5 && status <= 14))
        stack.Add(UvoImage(kOverlay[status]));
    info.m_statusIcons.Add(stack);
    if (status >= 2)
    {
        const CTlv* caps = record->m_userInfo.Find(0x000D);
        int index = caps ? m_xStatuses.FindIndex(caps->GetData(), caps->GetLength() / 16) : 0;
        if (index > 0)
        {
            CImageStack xs(1);
            xs.Add(UvoImage(index + 21));
            info.m_statusIcons.Add(xs);
        }
        int client = m_settings.m_showClientIcons ? UvoClientDetector().Identify(m_capabilities, record->m_userInfo) : -1;
        if (client >= 0 && UvoClientDetector()[client].m_picture >= 0)
        {
            CImageStack picture(1);
            picture.Add(static_cast<unsigned int>(UvoClientDetector()[client].m_picture));
            info.m_statusIcons.Add(picture);
        }
    }
    const unsigned int marks[4] = {inVisible ? 62u : 0u, inInvisible ? 63u : 0u, inIgnore ? 64u : 0u,
                                   record->m_itemChain.Find(0x0066) ? 65u : 0u};
    for (unsigned int mark : marks)
    {
        if (!mark)
            continue;
        CImageStack one(1);
        one.Add(UvoImage(mark));
        info.m_extraIcons.Add(one);
    }
}
