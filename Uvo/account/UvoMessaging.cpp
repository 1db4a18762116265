// The Uvo account's presence, messages, typing and x-status texts (families 3 and 4).
#include <time.h>
#include "UvoAccount.h"
#include "ContactListData.h"
#include "Flap.h"
#include "BuddyPackets.h"
#include "LocationPackets.h"
#include "MessagePackets.h"
#include "PopupMenuModel.h"
#include "Wire.h"
#include "UvoTexts.h"
#include "UvoAccountUtil.h"

using namespace Services;
using namespace UvoAccountUtil;

// ---- presence ----

void CUvoAccount::SetContactStatus(CContactRecord& record, unsigned int status)
{
    record.m_status = status;
    CContactListData* cl = ContactList();
    if (!cl || !record.m_contactHandle)
        return;
    CContactStatusInfo info;
    GetContactStatusInfo(record.m_contactHandle, info);
    cl->NotifyContactStatusChanged(record.m_contactHandle, info);
}

void CUvoAccount::OnBuddySnac(const CSnacPacket& header, const uint8_t* frame, int size)
{
    uint16_t subtype = header.GetSubtype();
    if (subtype != 0x0B && subtype != 0x0C)
        return;
    CUserStatusPacket packet;
    if (!packet.Unpack(frame, size))
        return;
    CContactRecord* record = FindBuddy(packet.m_screenName);
    if (!record)
        return;
    if (subtype == 0x0B)
    {
        record->m_userInfo = packet.m_chain;
        SetContactStatus(*record, WireToStatus(packet.GetStatus()));
    }
    else
        SetContactStatus(*record, 0);
}

bool CUvoAccount::CanSeeOwnPresence(const CContactRecord* record)
{
    if (!record)
        return false;
    bool listed = record->m_groupId != 0 || record->m_itemId != 0;
    uint8_t visible = 0, invisible = 0, ignore = 0;
    if (listed)
        GetListMembership(*record, visible, invisible, ignore);
    switch (m_nPrivacyMode)
    {
    case 2: return false;
    case 3: return listed && visible;
    case 4: return listed && !invisible;
    case 5: return listed;
    default: return true;
    }
}

// ---- messages ----

void CUvoAccount::OnMessageSnac(const CSnacPacket& header, const uint8_t* frame, int size)
{
    switch (header.GetSubtype())
    {
    case 0x07:
    {
        CReceivedMessagePacket message;
        if (!message.Unpack(frame, size))
            return;
        CZavString text = message.GetText();
        // Asked for every channel-2 message: it also records the sequence that the
        // acknowledgement repeats.
        bool xtraz = message.m_msgChannel == 2 && message.IsXtrazRequest();
        if (text.GetLength() != 0)
        {
            unsigned int kind = CMessageRecord::KIND_NORMAL;
            if (message.IsOffline())
            {
                kind = CMessageRecord::KIND_OFFLINE;
                CZavTime stored(message.GetOfflineTime());
                text = CZavString(L"Offline message (") + stored.ToString(CZavString(L"%c")) + CZavString(L")\r\n") +
                       text;
            }
            DeliverMessage(message.m_screenName, kind, CMessageRecord::ICON_DEFAULT, text, CZavString());
            // Only a channel-2 message carries the sequence an ack repeats.
            if (message.m_msgChannel == 2 && CanSeeOwnPresence(FindBuddy(message.m_screenName)))
            {
                CMessageAckPacket ack(0, 0x0B, message.m_cookieHigh, message.m_cookieLow, message.m_screenName,
                                      message.m_messageSequence);
                SendPacket(ack);
            }
        }
        else if (xtraz && m_nXStatusIndex > 0 && CanSeeOwnPresence(FindBuddy(message.m_screenName)))
        {
            CZavString title, description;
            m_xStatuses.GetTexts(m_nXStatusIndex - 1, title, description);
            CXtrazResponsePacket response(0, 0x0B, message.m_cookieHigh, message.m_cookieLow,
                                          m_settings.m_accountName, message.m_screenName, m_nXStatusIndex, title,
                                          description, message.m_messageSequence);
            SendPacket(response);
        }
        break;
    }
    case 0x0B:
    {
        CClientResponsePacket response;
        if (!response.Unpack(frame, size))
            return;
        CContactRecord* record = FindBuddy(response.m_screenName);
        if (!record)
            return;
        if (response.m_kind == CClientResponsePacket::kKindXStatus)
        {
            const CTlv* caps = record->m_userInfo.Find(0x000D);
            int index = caps ? m_xStatuses.FindIndex(caps->GetData(), caps->GetLength() / 16) : 0;
            if (index > 0)
                DeliverMessage(record->m_screenName, CMessageRecord::KIND_XSTATUS, UvoImage(index + 21),
                               response.m_title, response.m_description);
        }
        else if (response.m_kind == CClientResponsePacket::kKindPlugin4)
        {
            CContactListData* cl = ContactList();
            if (cl && record->m_contactHandle)
                cl->MessageAckReceived(record->m_contactHandle, response.m_cookieHigh);
        }
        break;
    }
    case 0x14:
    {
        CTypingNotificationPacket typing;
        if (!typing.Unpack(frame, size))
            return;
        CContactRecord* record = FindBuddy(typing.m_screenName);
        CContactListData* cl = ContactList();
        // The packet's 0 is wire value 2, typing begun. The contact list reads 0 while the
        // contact types and 1 when it has finished.
        if (record && record->m_contactHandle && cl)
            cl->TypingNotification(record->m_contactHandle, typing.m_notification == 0 ? 0 : 1);
        break;
    }
    default: break;
    }
}

unsigned int CUvoAccount::OnSendMessage(CMessageRecord message)
{
    if (message.m_nKind != CMessageRecord::KIND_NORMAL)
        return 0;
    CContactRecord* record = FindContactByHandle(message.m_nContact);
    if (!record)
        return 0;
    uint32_t cookieHigh = message.m_nMessageId, cookieLow = RandomId();
    bool aim = IsAimName(record->m_screenName);
    enum { kChannel1Ansi, kChannel1Ucs2, kChannel2Utf8, kChannel2Cp1251 } way = aim ? kChannel1Ucs2 : kChannel1Ansi;
    if (record->m_status != 0 && !aim)
    {
        CZavArray<CCapability> caps(10);
        m_capabilities.ParseUserCapabilities(record->m_userInfo, caps);
        bool relay = m_capabilities.HasCapability(caps, CZavString(L"caUvoRelay"), 16) &&
                     DirectVersion(record->m_userInfo) > 7;
        if (m_capabilities.HasCapability(caps, CZavString(L"caUTF8support"), 16))
            way = relay ? kChannel2Utf8 : kChannel1Ucs2;
        else
            way = relay ? kChannel2Cp1251 : kChannel1Ansi;
    }
    // A long text goes in pieces that each fit one frame, in order, all under the message's
    // id, so the peer's acknowledgements still name the message.
    const int kPieceUnits = 1000;
    const CZavString& text = message.m_sText;
    for (int start = 0; start < text.GetLength() || (start == 0 && text.GetLength() == 0);)
    {
        int count = text.GetLength() - start < kPieceUnits ? text.GetLength() - start : kPieceUnits;
        unsigned short last = count > 0 ? text.Data()[start + count - 1] : 0;
        if (count == kPieceUnits && last >= 0xD800 && last <= 0xDBFF)
            --count; // never part a surrogate pair
        CZavString piece = text.Substring(start, count);
        if (way == kChannel1Ansi || way == kChannel1Ucs2)
        {
            CChannel1MessagePacket packet(0, 6, cookieHigh, cookieLow, record->m_screenName, piece,
                                          way == kChannel1Ucs2 ? 1 : 0);
            SendPacket(packet);
        }
        else
        {
            CChannel2MessagePacket packet(*this, 0, 6, cookieHigh, cookieLow, record->m_screenName, piece,
                                          m_capabilities, way == kChannel2Utf8 ? 1 : 0, 0);
            SendPacket(packet);
        }
        if (count == 0)
            break;
        start += count;
        cookieLow = RandomId();
    }
    return 0;
}

unsigned int CUvoAccount::OnTypingNotification(unsigned int contact, unsigned char typing)
{
    if (m_nStatus < 2)
        return 0;
    CContactRecord* record = FindContactByHandle(contact);
    if (!record || record->m_status < 2)
        return 0;
    uint32_t now = static_cast<uint32_t>(time(nullptr));
    if (!typing && !(record->m_lastTypingSent < now - 3))
        return 0;
    record->m_lastTypingSent = now;
    CZavArray<CCapability> caps(10);
    m_capabilities.ParseUserCapabilities(record->m_userInfo, caps);
    if (!m_capabilities.HasCapability(caps, CZavString(L"caTyping"), 16))
        return 0;
    // The packet's 0 goes out as wire value 2 (begun), its 2 as 0 (finished).
    CTypingNotificationPacket packet(0, RandomId(), record->m_screenName, typing ? 0 : 2);
    SendPacket(packet);
    return 0;
}

void CUvoAccount::CapNotInListRecords()
{
    int count = 0;
    for (int i = 0; i < m_contacts.GetCount(); ++i)
        if (m_contacts[i].m_groupId == 0 && m_contacts[i].m_itemId == 0 &&
            m_contacts[i].m_itemType == CContactRecord::kTypeBuddy)
            ++count;
    CContactListData* cl = ContactList();
    for (int i = 0; i < m_contacts.GetCount() && count > s_nMaxNotInListRecords;)
    {
        CContactRecord& r = m_contacts[i];
        if (r.m_groupId == 0 && r.m_itemId == 0 && r.m_itemType == CContactRecord::kTypeBuddy &&
            (!cl || !r.m_contactHandle || cl->IsNotInListContact(r.m_contactHandle)))
        {
            if (cl && r.m_contactHandle)
                cl->DeleteNotInListContact(r.m_contactHandle);
            m_contacts.RemoveAt(i);
            --count;
        }
        else
            ++i;
    }
}

void CUvoAccount::DeliverMessage(const CZavString& screenName, unsigned int kind, unsigned int image,
                                 const CZavString& text, const CZavString& text2)
{
    CContactListData* cl = ContactList();
    if (text.GetLength() == 0 || !cl)
        return;
    CMessageRecord message;
    message.m_nKind = kind;
    message.m_nIcon = image;
    message.m_sText = text;
    message.m_sText2 = text2;
    CContactRecord* record = FindBuddy(screenName);
    if (!record)
    {
        if (!cl->GetReceiveFromNotInList())
            return;
        unsigned int handle = cl->GetNotInListContact(m_nAccountId, screenName);
        CContactRecord added;
        added.m_screenName = screenName;
        added.m_contactHandle = handle;
        m_contacts.Add(added);
        CapNotInListRecords();
        record = FindBuddy(screenName);
        if (!record)
            return;
    }
    else if (!cl->IsNotInListContact(record->m_contactHandle))
    {
        if (!record->m_contactHandle)
            return;
        message.m_nContact = record->m_contactHandle;
        cl->MessageReceived(record->m_contactHandle, message);
        return;
    }
    else if (!cl->GetReceiveFromNotInList())
        return;
    message.m_nContact = record->m_contactHandle;
    if (!cl->AcceptMessageFromNotInList(record->m_contactHandle, message))
        return;
    cl->DeleteNotInListContact(record->m_contactHandle);
    CZavString name = record->m_screenName;
    unsigned int handle = CreateClContact(0, name, name);
    record = FindBuddy(name);
    if (record)
        record->m_contactHandle = handle;
    message.m_nContact = handle;
    if (handle)
        cl->MessageReceived(handle, message);
}

// ---- x-status ----

void CUvoAccount::ApplyXStatus(unsigned int index)
{
    m_nXStatusIndex = index;
    const CCapability* capability = nullptr;
    if (index > 0)
        capability = m_capabilities.FindByName(CZavString(L"capXS") + CZavString(static_cast<int>(index)) +
                                               CZavString(L"pic"));
    if (m_settings.m_showXStatus)
    {
        CZavArray<unsigned int> images(1);
        images.Add(UvoImage(index > 0 ? index + 21 : 20));
        m_pBus->CallListener(m_nOwnerListener, GUID_ProtoUvo, CZavString(BusName::StatusButtonChanged),
                             NewEventArgInt(m_nAccountId), NewEventArgIdArray(1, images), false);
    }
    if (m_nStatus == 0)
        return;
    if (capability)
    {
        CSetCapabilitiesPacket packet(0, 4, m_settings.m_typingNotification, *capability);
        SendPacket(packet);
    }
    else
    {
        CSetCapabilitiesPacket packet(0, 4, m_settings.m_typingNotification, 0);
        SendPacket(packet);
    }
}

// Runs on the window's thread: the request is handed to the account's own thread.
void OnRequestXStatusCommand(unsigned int contact, void* context)
{
    CUvoAccount* account = static_cast<CUvoAccount*>(context);
    if (!account)
        return;
    account->GetBus()->CallListener(account->GetOwnListener(), GUID_ProtoUvo, CZavString(L"Request x-status"),
                                    NewEventArgInt(contact), nullptr, false);
}

void CUvoAccount::RequestXStatus(CContactRecord& record)
{
    const CTlv* caps = record.m_userInfo.Find(0x000D);
    if (record.m_status < 2 || !caps)
        return;
    if (m_xStatuses.FindIndex(caps->GetData(), caps->GetLength() / 16) == 0)
        return;
    CChannel2MessagePacket packet(*this, 0, 6, RandomId(), RandomId(), record.m_screenName, CZavString(),
                                  m_capabilities, 0, 1);
    SendPacket(packet);
}
