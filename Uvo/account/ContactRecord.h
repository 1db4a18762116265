// CContactRecord: the Uvo account's record of one server-list item or not-in-list sender.
#pragma once
#include <stdint.h>
#include "Tlv.h"
#include "ZavString.h"

class CContactRecord
{
public:
    // Item types of the server list.
    enum
    {
        kTypeBuddy = 0,
        kTypeGroup = 1,
        kTypeVisible = 2,
        kTypeInvisible = 3,
        kTypePrivacy = 4,
        kTypeIgnore = 14
    };

    CContactRecord()
        : m_groupId(0), m_itemId(0), m_itemType(0), m_contactHandle(0), m_status(0), m_flags(0), m_lastTypingSent(0)
    {
    }

    CZavString m_screenName;
    uint16_t m_groupId;
    uint16_t m_itemId;
    uint16_t m_itemType;
    CTlvChain m_itemChain;     // TLV 0x00CA privacy mode, TLV 0x0066 authorization awaited
    uint32_t m_contactHandle;  // the contact's id in the contact-list data service
    uint32_t m_status;         // status code, 0 offline
    CTlvChain m_userInfo;      // as last received in SNAC(03,0B)
    uint8_t m_flags;
    uint32_t m_lastTypingSent; // Unix time of the last typing notification sent
};
