// The Uvo account's presence, messages, typing, x-status texts, details, search and
// offline messages.
#include <windows.h>
#include <string.h>
#include <time.h>
#include "UvoAccount.h"
#include "ContactListData.h"
#include "ProtocolsManager.h"
#include "Flap.h"
#include "BuddyPackets.h"
#include "LocationPackets.h"
#include "MessagePackets.h"
#include "MetaPackets.h"
#include "Wire.h"
#include "PopupMenuModel.h"
#include "UvoTexts.h"
#include "ClientDetector.h"

using namespace Services;

namespace
{

uint32_t RandomId()
{
    return (static_cast<uint32_t>(CZavRand::Rand()) << 16) ^ static_cast<uint32_t>(CZavRand::Rand());
}

bool IsAimName(const CZavString& name)
{
    const unsigned short* units = name.Data();
    return name.GetLength() == 0 || units[0] < '0' || units[0] > '9';
}

uint16_t DirectVersion(const CTlvChain& info)
{
    const CTlv* tlv = info.Find(0x000C);
    if (!tlv || tlv->GetLength() < 11)
        return 0;
    return static_cast<uint16_t>((tlv->GetData()[9] << 8) | tlv->GetData()[10]);
}

CZavString Key(const wchar_t* name)
{
    return CZavString(name);
}

} // namespace

CContactRecord* CUvoAccount::FindContactByHandle(unsigned int handle)
{
    for (int i = 0; i < m_contacts.GetCount(); ++i)
        if (m_contacts[i].m_contactHandle == handle)
            return &m_contacts[i];
    return nullptr;
}

CContactRecord* CUvoAccount::FindBuddy(const CZavString& screenName)
{
    // Names arrive lower-cased without spaces; the list may spell them otherwise.
    CZavString wanted = Wire::NormalizeScreenName(screenName);
    for (int i = 0; i < m_contacts.GetCount(); ++i)
        if (m_contacts[i].m_itemType == CContactRecord::kTypeBuddy &&
            Wire::NormalizeScreenName(m_contacts[i].m_screenName) == wanted)
            return &m_contacts[i];
    return nullptr;
}

CContactRecord* CUvoAccount::FindPrivacyItem()
{
    for (int i = 0; i < m_contacts.GetCount(); ++i)
        if (m_contacts[i].m_itemType == CContactRecord::kTypePrivacy)
            return &m_contacts[i];
    return nullptr;
}

void CUvoAccount::GetListMembership(const CContactRecord& record, uint8_t& visible, uint8_t& invisible,
                                    uint8_t& ignore)
{
    visible = invisible = ignore = 0;
    CZavString name = Wire::NormalizeScreenName(record.m_screenName);
    for (int i = 0; i < m_contacts.GetCount(); ++i)
    {
        const CContactRecord& r = m_contacts[i];
        if (r.m_itemType != CContactRecord::kTypeVisible && r.m_itemType != CContactRecord::kTypeInvisible &&
            r.m_itemType != CContactRecord::kTypeIgnore)
            continue;
        if (Wire::NormalizeScreenName(r.m_screenName) != name)
            continue;
        if (r.m_itemType == CContactRecord::kTypeVisible)
            visible = 1;
        else if (r.m_itemType == CContactRecord::kTypeInvisible)
            invisible = 1;
        else
            ignore = 1;
    }
}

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
    if (way == kChannel1Ansi || way == kChannel1Ucs2)
    {
        CChannel1MessagePacket packet(0, 6, cookieHigh, cookieLow, record->m_screenName, message.m_sText,
                                      way == kChannel1Ucs2 ? 1 : 0);
        SendPacket(packet);
    }
    else
    {
        CChannel2MessagePacket packet(*this, 0, 6, cookieHigh, cookieLow, record->m_screenName, message.m_sText,
                                      m_capabilities, way == kChannel2Utf8 ? 1 : 0, 0);
        SendPacket(packet);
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
                                 const CZavString& text, const CZavString& text2, bool)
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

namespace
{

// Runs on the window's thread: the request is handed to the account's own thread.
void OnRequestXStatusCommand(unsigned int contact, void* context)
{
    CUvoAccount* account = static_cast<CUvoAccount*>(context);
    account->GetBus()->CallListener(account->GetOwnListener(), GUID_ProtoUvo, CZavString(L"Request x-status"),
                                    NewEventArgInt(contact), nullptr, false);
}

} // namespace

unsigned int CUvoAccount::OnInitMessageWindowMenu(unsigned int contact, CPopupMenu* menu)
{
    if (m_nStatus < 2 || !ContactList() || !menu)
        return 0;
    CContactRecord* record = FindContactByHandle(contact);
    if (!record || record->m_status < 2)
        return 0;
    const CTlv* caps = record->m_userInfo.Find(0x000D);
    if (!caps || m_xStatuses.FindIndex(caps->GetData(), caps->GetLength() / 16) == 0)
        return 0;
    menu->AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, static_cast<int>(UvoImage(20)), GetUvoText(31), 0,
                                 OnRequestXStatusCommand, this, false));
    return 0;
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

// ---- details, search and offline messages ----

unsigned int CUvoAccount::OnSearch(unsigned int mode)
{
    if (mode == 0)
        m_searchRequest.m_kind = CUvoSearchRequest::kByNumber;
    else if (mode == 1)
        m_searchRequest.m_kind = CUvoSearchRequest::kByEmail;
    else if (mode == 2 || mode == 3)
        m_searchRequest.m_kind = CUvoSearchRequest::kByDetails;
    uint32_t owner = m_settings.m_accountName.Uint();
    uint16_t metaSequence = static_cast<uint16_t>(CZavRand::Rand());
    switch (m_searchRequest.m_kind)
    {
    case CUvoSearchRequest::kByNumber:
        if (m_searchRequest.m_number)
        {
            CMetaSearchByUinPacket packet(0, RandomId(), owner, metaSequence, m_searchRequest.m_number);
            SendPacket(packet);
        }
        break;
    case CUvoSearchRequest::kByEmail:
        if (m_searchRequest.m_email.GetLength())
        {
            CMetaSearchByEmailPacket packet(0, RandomId(), owner, metaSequence, m_searchRequest.m_email);
            SendPacket(packet);
        }
        break;
    case CUvoSearchRequest::kByDetails:
    {
        CMetaSearchByDetailsPacket packet(0, RandomId(), owner, metaSequence, &m_searchRequest);
        SendPacket(packet);
        break;
    }
    default: break;
    }
    return 0;
}

void CUvoAccount::RequestDetails(unsigned int contact)
{
    uint32_t number = m_settings.m_accountName.Uint();
    CContactListData* cl = ContactList();
    if (contact)
    {
        CZavString name;
        if (!cl || !cl->GetItemString(contact, Key(L"Account name"), name))
            return;
        number = name.Uint();
    }
    if (m_nStatus < 2 || number == 0)
        return;
    uint16_t metaSequence = static_cast<uint16_t>(CZavRand::Rand());
    CIdEntry key = {metaSequence, 0};
    while (m_pendingMeta.Find(key))
        key.key = ++metaSequence;
    key.value = contact;
    m_pendingMeta.Insert(key);
    CMetaFullInfoRequestPacket request(0, RandomId(), m_settings.m_accountName.Uint(), metaSequence, number);
    SendPacket(request);
}

// The details pages are shown right after these answers; the details they show are
// asked for here.
unsigned int CUvoAccount::OnGetAccountDetailsDlgInfo(void*)
{
    RequestDetails(0);
    return 0;
}

unsigned int CUvoAccount::OnGetContactDetailsDlgInfo(unsigned int contact, void*)
{
    RequestDetails(contact);
    return 0;
}

void CUvoAccount::DeleteOfflineMessages()
{
    CMetaRequestPacket request(0, 0x00020002, 0, m_settings.m_accountName.Uint(),
                               CMetaRequestPacket::kCommandDeleteOffline, static_cast<uint16_t>(CZavRand::Rand()));
    SendPacket(request);
}

void CUvoAccount::OnMetaSnac(const CSnacPacket& header, const uint8_t* frame, int size)
{
    if (header.GetSubtype() != 0x03)
        return;
    CMetaReplyPacket reply;
    if (!reply.Unpack(frame, size))
        return;
    if (reply.m_command == 0x0041)
    {
        COfflineMessagePacket offline;
        CContactListData* cl = ContactList();
        if (!offline.Unpack(frame, size) || offline.m_text.GetLength() == 0 || !cl)
            return;
        CZavString sender = offline.GetSenderUin();
        CContactRecord* record = FindBuddy(sender);
        if (record && record->m_contactHandle && !cl->IsNotInListContact(record->m_contactHandle))
        {
            CMessageRecord message;
            message.m_nContact = record->m_contactHandle;
            message.m_nKind = CMessageRecord::KIND_OFFLINE;
            message.m_sText = offline.m_text;
            cl->MessageReceived(record->m_contactHandle, message);
        }
        else
            // Senders outside the list take the road of live ones, the anti-spam check included.
            DeliverMessage(sender, CMessageRecord::KIND_OFFLINE, CMessageRecord::ICON_DEFAULT, offline.m_text,
                           CZavString(), true);
        ++m_nOfflineDelivered;
    }
    else if (reply.m_command == 0x0042)
    {
        // Deleted on the server only once they were handed to the contact list; without
        // the service they stay for the next sign-on.
        if (ContactList())
            DeleteOfflineMessages();
        m_nOfflineDelivered = 0;
    }
    else if (reply.m_command == 0x07DA)
    {
        CMetaSearchResultPacket result;
        if (result.Unpack(frame, size))
        {
            CContactListData* cl = ContactList();
            if (!cl)
                return;
            if (result.m_result.m_number)
            {
                CSearchResultInfo info;
                CZavString uin(static_cast<int>(result.m_result.m_number));
                info.m_nContact = cl->GetNotInListContact(m_nAccountId, uin);
                info.m_images.Add(UvoImage(result.m_result.m_status == 0 ? 0 : (result.m_result.m_status == 1 ? 3 : 18)));
                info.m_sUin = uin;
                info.m_sNick = result.m_result.m_nickName;
                cl->SetItemString(info.m_nContact, Key(L"CL Alias"), info.m_sNick);
                info.m_sFirstName = result.m_result.m_firstName;
                info.m_sLastName = result.m_result.m_lastName;
                info.m_sEmail = result.m_result.m_email;
                info.m_nGender = result.m_result.m_gender;
                info.m_nAge = result.m_result.m_age;
                m_pBus->CallListener(m_nOwnerListener, GUID_ProtoUvo, CZavString(BusName::SearchResult),
                                     NewEventArgInt(m_nAccountId), new (std::nothrow) CEventArgSearchResult(info),
                                     false);
            }
            if (result.m_isLast)
                m_pBus->CallListener(m_nOwnerListener, GUID_ProtoUvo, CZavString(BusName::SearchResult),
                                     NewEventArgInt(m_nAccountId), nullptr, false);
            return;
        }
        WriteDetails(0, frame, size);
    }
}

namespace
{

// Writes the properties of one details reply through whichever setter the target has.
class CDetailsWriter
{
public:
    CDetailsWriter(CContactListData* cl, unsigned int contact, CProtocolsManager* pm, unsigned int account)
        : m_cl(cl), m_contact(contact), m_pm(pm), m_account(account)
    {
    }
    void S(const wchar_t* key, const CZavString& value)
    {
        if (m_cl)
            m_cl->SetItemString(m_contact, Key(key), value);
        if (m_pm)
            m_pm->SetAccountString(m_account, Key(key), &value);
    }
    void W(const wchar_t* key, uint16_t value)
    {
        unsigned short v = value;
        if (m_cl)
            m_cl->SetItemWord(m_contact, Key(key), &v);
        if (m_pm)
            m_pm->SetAccountWord(m_account, Key(key), &v);
    }
    void B(const wchar_t* key, uint8_t value)
    {
        unsigned char v = value;
        if (m_cl)
            m_cl->SetItemByte(m_contact, Key(key), &v);
        if (m_pm)
            m_pm->SetAccountByte(m_account, Key(key), &v);
    }

private:
    CContactListData* m_cl;
    unsigned int m_contact;
    CProtocolsManager* m_pm;
    unsigned int m_account;
};

void WriteFields(CDetailsWriter& w, uint16_t subtype, CMetaInfoReplyPacket* reply)
{
    switch (subtype)
    {
    case 0x00C8:
    {
        CMetaBasicInfoPacket& p = *static_cast<CMetaBasicInfoPacket*>(reply);
        w.S(L"Uvo: nick name", p.m_nickName);
        w.S(L"Uvo: first name", p.m_firstName);
        w.S(L"Uvo: last name", p.m_lastName);
        w.S(L"Uvo: e-mail", p.m_email);
        w.S(L"Uvo: home city", p.m_homeCity);
        w.S(L"Uvo: home state", p.m_homeState);
        w.S(L"Uvo: home phone", p.m_homePhone);
        w.S(L"Uvo: home fax", p.m_homeFax);
        w.S(L"Uvo: home address", p.m_homeAddress);
        w.S(L"Uvo: cell phone", p.m_cellPhone);
        w.S(L"Uvo: home zip", p.m_homeZip);
        w.W(L"Uvo: home country code", p.m_homeCountry);
        w.B(L"Uvo: GMT offset", p.m_gmtOffset);
        w.B(L"Uvo: authorization flag", p.m_authorization);
        w.B(L"Uvo: webaware flag", p.m_webAware);
        w.B(L"Uvo: direct connection", p.m_directConnection);
        w.B(L"Uvo: pyblish e-mail flag", p.m_publishEmail);
        break;
    }
    case 0x00D2:
    {
        CMetaWorkInfoPacket& p = *static_cast<CMetaWorkInfoPacket*>(reply);
        w.S(L"Uvo: work city", p.m_workCity);
        w.S(L"Uvo: work state", p.m_workState);
        w.S(L"Uvo: work phone", p.m_workPhone);
        w.S(L"Uvo: work fax", p.m_workFax);
        w.S(L"Uvo: work address", p.m_workAddress);
        w.S(L"Uvo: work zip", p.m_workZip);
        w.W(L"Uvo: work country code", p.m_workCountry);
        w.S(L"Uvo: work company", p.m_company);
        w.S(L"Uvo: work department", p.m_department);
        w.S(L"Uvo: work position", p.m_position);
        w.W(L"Uvo: work ocupation code", p.m_occupation);
        w.S(L"Uvo: work webpage", p.m_webPage);
        break;
    }
    case 0x00DC:
    {
        CMetaMoreInfoPacket& p = *static_cast<CMetaMoreInfoPacket*>(reply);
        w.W(L"Uvo: age", p.m_age);
        w.B(L"Uvo: gender", p.m_gender);
        w.S(L"Uvo: homepage", p.m_homePage);
        w.W(L"Uvo: birth year", p.m_birthYear);
        w.B(L"Uvo: birth month", p.m_birthMonth);
        w.B(L"Uvo: birth day", p.m_birthDay);
        w.B(L"Uvo: spoken language1", p.m_language1);
        w.B(L"Uvo: spoken language2", p.m_language2);
        w.B(L"Uvo: spoken language3", p.m_language3);
        w.S(L"Uvo: city", p.m_originalCity);
        w.S(L"Uvo: state", p.m_originalState);
        w.W(L"Uvo: country code", p.m_originalCountry);
        w.B(L"Uvo: marital status code", p.m_maritalStatus);
        w.S(L"Uvo: localization ID", p.m_localizationId);
        w.S(L"Uvo: localization e-mail", p.m_localizationEmail);
        break;
    }
    case 0x00E6:
        w.S(L"Uvo: about", static_cast<CMetaAboutPacket*>(reply)->m_about);
        break;
    case 0x00F0:
    {
        CMetaInterestsPacket& p = *static_cast<CMetaInterestsPacket*>(reply);
        static const wchar_t* const kCodes[4] = {L"Uvo: interest1", L"Uvo: interest2", L"Uvo: interest3",
                                                 L"Uvo: interest4"};
        static const wchar_t* const kKeys[4] = {L"Uvo: interest keys1", L"Uvo: interest keys2",
                                                L"Uvo: interest keys3", L"Uvo: interest keys4"};
        for (int i = 0; i < 4; ++i)
        {
            w.W(kCodes[i], i < p.m_count ? p.m_categories[i] : 0);
            w.S(kKeys[i], i < p.m_count ? p.m_keywords[i] : CZavString());
        }
        break;
    }
    default: break;
    }
}

} // namespace

void CUvoAccount::WriteDetails(unsigned int, const uint8_t* frame, int size)
{
    CContactListData* cl = ContactList();
    if (!cl)
        return;
    CMetaInfoReplyPacket probe;
    if (!probe.Unpack(frame, size))
        return;
    CMetaBasicInfoPacket basic;
    CMetaWorkInfoPacket work;
    CMetaMoreInfoPacket more;
    CMetaAboutPacket about;
    CMetaInterestsPacket interests;
    CMetaInfoReplyPacket* reply = &probe;
    switch (probe.m_infoSubtype)
    {
    case 0x00C8: reply = &basic; break;
    case 0x00D2: reply = &work; break;
    case 0x00DC: reply = &more; break;
    case 0x00E6: reply = &about; break;
    case 0x00F0: reply = &interests; break;
    default: break;
    }
    if (reply != &probe && !reply->Unpack(frame, size))
        return;
    CIdEntry key = {reply->m_metaSequence, 0};
    CIdEntry* pending = m_pendingMeta.Find(key);
    if (!pending)
        return;
    unsigned int contact = pending->value;
    bool last = (reply->GetFlags() & 1) == 0;
    if (contact)
    {
        CDetailsWriter w(cl, contact, nullptr, 0);
        WriteFields(w, probe.m_infoSubtype, reply);
        if (probe.m_infoSubtype == 0x00C8)
        {
            CZavString alias, name;
            cl->GetItemString(contact, Key(L"CL Alias"), alias);
            cl->GetItemString(contact, Key(L"Account name"), name);
            if (alias == name && basic.m_nickName.GetLength() && cl->GetContactGroup(contact))
                OnRenameContact(contact, basic.m_nickName);
        }
        if (last)
            m_pBus->CallListener(m_nOwnerListener, GUID_ProtoUvo, CZavString(BusName::ContactDetailsReceived),
                                 NewEventArgInt(m_nAccountId), NewEventArgInt(contact), false);
    }
    CZavString contactName;
    if (contact)
        cl->GetItemString(contact, Key(L"Account name"), contactName);
    CProtocolsManager* pm = Protocols();
    if (pm && (contact == 0 || contactName == m_settings.m_accountName))
    {
        CDetailsWriter w(nullptr, 0, pm, m_nAccountId);
        WriteFields(w, probe.m_infoSubtype, reply);
        if (last)
            m_pBus->CallListener(m_nOwnerListener, GUID_ProtoUvo, CZavString(BusName::DetailsReceived),
                                 NewEventArgInt(m_nAccountId), nullptr, false);
    }
    if (last)
        m_pendingMeta.Erase(key);
}
