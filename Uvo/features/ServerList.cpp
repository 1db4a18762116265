// The Uvo account's server-stored contact list: the roster, its synchronisation with the
// contact list, the "CL data" cache, the privacy item and the status buttons.
#include <string.h>
#include "UvoAccount.h"
#include "ContactListData.h"
#include "ProtocolsManager.h"
#include "SsiPackets.h"
#include "Wire.h"
#include "UvoTexts.h"

#include "UvoAccountUtil.h"

using namespace Services;
using namespace UvoAccountUtil;

namespace
{

// Host items by their "Account name".
struct CNamedItem
{
    CZavString name;
    unsigned int groupId;
    unsigned int contactId;
    static int Compare(const CNamedItem& a, const CNamedItem& b) { return a.name < b.name ? -1 : (b.name < a.name ? 1 : 0); }
};
typedef CTreeMap<CNamedItem, CNamedItem> CNamedItems;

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

bool CUvoAccount::IsItemIdUsed(uint16_t id)
{
    for (int i = 0; i < m_contacts.GetCount(); ++i)
        if ((m_contacts[i].m_itemType == CContactRecord::kTypeGroup && m_contacts[i].m_groupId == id) ||
            m_contacts[i].m_itemId == id)
            return true;
    return false;
}

uint16_t CUvoAccount::GetFreeItemId()
{
    uint16_t id = 1024;
    for (unsigned int tries = 0; tries < 0x10000 && IsItemIdUsed(id); ++tries)
        ++id;
    return id;
}

unsigned int CUvoAccount::CreateClContact(unsigned int groupId, const CZavString& screenName, const CZavString& alias)
{
    CContactListData* cl = ContactList();
    if (!cl)
        return 0;
    unsigned int contact = cl->AddContact(m_nAccountId, groupId);
    if (!contact)
        return 0;
    cl->SetItemString(contact, Key(L"Account name"), screenName);
    cl->SetItemString(contact, Key(L"CL Alias"), alias);
    cl->NotifyContactAdded(contact);
    return contact;
}

unsigned int CUvoAccount::CreateClGroup(const CZavString& name)
{
    CContactListData* cl = ContactList();
    if (!cl)
        return 0;
    unsigned int group = cl->AddGroup(m_nAccountId);
    if (!group)
        return 0;
    cl->SetItemString(group, Key(L"Account name"), name);
    cl->SetItemString(group, Key(L"CL Alias"), name);
    cl->NotifyGroupAdded(group);
    return group;
}

void CUvoAccount::RequestServerList()
{
    m_contacts.RemoveAll();
    CSsiBarePacket request(0x04, 0x00010004);
    SendPacket(request);
}

void CUvoAccount::OnSsiSnac(const CSnacPacket& header, const uint8_t* frame, int size)
{
    switch (header.GetSubtype())
    {
    case 0x0E: OnSsiResult(header, frame, size); return;
    case 0x19: OnAuthorizationRequest(frame, size); return;
    case 0x1B: OnAuthorizationReply(frame, size); return;
    case 0x06: break;
    default: return;
    }
    CSsiRosterPacket roster;
    if (!roster.Unpack(frame, size))
        return;
    for (int i = 0; i < roster.m_items.GetCount(); ++i)
    {
        const CSsiItem& item = roster.m_items[i];
        CContactRecord record;
        record.m_screenName = item.m_name;
        record.m_groupId = item.m_groupId;
        record.m_itemId = item.m_itemId;
        record.m_itemType = item.m_itemType;
        record.m_itemChain = item.m_chain;
        m_contacts.Add(record);
    }
    if (header.GetFlags() & 1)
        return;
    m_nRosterStamp = roster.m_lastChange;
    SyncWithContactList();
    // The own-info answer may come before the end of the roster: the login is completed
    // here whether or not it moved the status off "connecting" already.
    if (m_nStatus != 0 && !m_bLoginCompleted)
        CompleteLogin();
    else
        SetPrivacyStatus(m_nPrivacyMode, 1);
}

void CUvoAccount::SyncWithContactList()
{
    CContactListData* cl = ContactList();
    if (!cl)
        return;
    CZavArray<CLItemRef> items(50);
    cl->GetAccountItems(m_nAccountId, items);
    CNamedItems groups, contacts;
    for (int i = 0; i < items.GetCount(); ++i)
    {
        CNamedItem entry;
        entry.groupId = items[i].groupId;
        entry.contactId = items[i].contactId;
        cl->GetItemString(entry.contactId ? entry.contactId : entry.groupId, Key(L"Account name"), entry.name);
        (entry.contactId ? contacts : groups).Insert(entry);
    }
    cl->BeginTransaction();
    CZavArray<int> seenGroups(10);
    CNamedItems placed;
    for (int i = 0; i < m_contacts.GetCount(); ++i)
    {
        CContactRecord& r = m_contacts[i];
        if (r.m_itemType == CContactRecord::kTypeGroup && r.m_groupId != 0)
        {
            CNamedItem key;
            key.name = r.m_screenName;
            CNamedItem* found = groups.Find(key);
            CNamedItem place = key;
            if (found)
            {
                place.groupId = found->groupId;
                groups.Erase(key);
            }
            else
                place.groupId = CreateClGroup(r.m_screenName);
            place.contactId = 0;
            r.m_contactHandle = place.groupId;
            placed.Insert(place);
            seenGroups.Add(i);
        }
        else if (r.m_itemType == CContactRecord::kTypeBuddy && (r.m_groupId != 0 || r.m_itemId != 0))
        {
            int groupIndex = -1;
            for (int g = 0; g < seenGroups.GetCount() && groupIndex < 0; ++g)
                if (m_contacts[seenGroups[g]].m_groupId == r.m_groupId)
                    groupIndex = seenGroups[g];
            if (groupIndex < 0)
                continue;
            CNamedItem groupKey;
            groupKey.name = m_contacts[groupIndex].m_screenName;
            CNamedItem* group = placed.Find(groupKey);
            if (!group)
                continue;
            unsigned int groupId = group->groupId;
            const CTlv* aliasTlv = r.m_itemChain.Find(0x0131);
            CNamedItem key;
            key.name = r.m_screenName;
            CNamedItem* found = contacts.Find(key);
            if (!found)
                r.m_contactHandle = CreateClContact(groupId, r.m_screenName, aliasTlv ? Utf8Text(aliasTlv) : r.m_screenName);
            else
            {
                unsigned int contact = found->contactId;
                if (cl->GetContactGroup(contact) != groupId)
                    cl->MoveContact(contact, groupId);
                r.m_contactHandle = contact;
                if (aliasTlv)
                {
                    CZavString alias, server = Utf8Text(aliasTlv);
                    cl->GetItemString(contact, Key(L"CL Alias"), alias);
                    if (alias != server)
                    {
                        cl->SetItemString(contact, Key(L"CL Alias"), server);
                        cl->NotifyContactChanged(contact);
                    }
                }
                contacts.Erase(key);
            }
            uint8_t flags[3];
            GetListMembership(m_contacts[i], flags[0], flags[1], flags[2]);
            static const wchar_t* const kKeys[3] = {L"In visible list", L"In invisible list", L"In ignore list"};
            bool differs = false;
            for (int k = 0; k < 3; ++k)
            {
                unsigned char now = 0;
                cl->GetItemByte(m_contacts[i].m_contactHandle, Key(kKeys[k]), &now);
                differs = differs || now != flags[k];
            }
            if (differs && m_contacts[i].m_contactHandle)
            {
                for (int k = 0; k < 3; ++k)
                {
                    unsigned char v = flags[k];
                    cl->SetItemByte(m_contacts[i].m_contactHandle, Key(kKeys[k]), &v);
                }
                CContactStatusInfo info;
                GetContactStatusInfo(m_contacts[i].m_contactHandle, info);
                cl->NotifyContactStatusChanged(m_contacts[i].m_contactHandle, info);
            }
        }
    }
    // What the server no longer has: top-level contacts stay as local records.
    CZavArray<CNamedItem> leftContacts(10), leftGroups(10);
    {
        CNamedItems::Iterator walk(contacts);
        for (CNamedItem* e = walk.First(0); e; e = walk.Next(1))
            leftContacts.Add(*e);
        CNamedItems::Iterator walkGroups(groups);
        for (CNamedItem* e = walkGroups.First(0); e; e = walkGroups.Next(1))
            leftGroups.Add(*e);
    }
    for (int i = 0; i < leftContacts.GetCount(); ++i)
    {
        if (leftContacts[i].groupId == 0)
        {
            if (cl->IsNotInListContact(leftContacts[i].contactId))
                continue;
            CContactRecord local;
            local.m_screenName = leftContacts[i].name;
            local.m_contactHandle = leftContacts[i].contactId;
            m_contacts.Add(local);
        }
        else
            cl->DeleteContact(leftContacts[i].contactId);
    }
    for (int i = 0; i < leftGroups.GetCount(); ++i)
        cl->DeleteGroup(leftGroups[i].groupId);
    cl->EndTransaction();
}

void CUvoAccount::SetPrivacyStatus(uint8_t mode, uint8_t force)
{
    m_nPrivacyMode = mode;
    if (m_settings.m_showPrivacyStatus && mode >= 1 && mode <= 5)
    {
        static const unsigned int kIcons[6] = {59, 57, 61, 58, 59, 60};
        CZavArray<unsigned int> images(1);
        images.Add(UvoImage(kIcons[mode]));
        m_pBus->CallListener(m_nOwnerListener, GUID_ProtoUvo, CZavString(BusName::StatusButtonChanged),
                             NewEventArgInt(m_nAccountId),
                             NewEventArgIdArray(m_settings.m_showXStatus ? 2 : 1, images), false);
    }
    if (mode == 0)
        return;
    CContactRecord* item = FindPrivacyItem();
    if (!item)
    {
        CContactRecord record;
        record.m_itemId = GetFreeItemId();
        record.m_itemType = CContactRecord::kTypePrivacy;
        record.m_itemChain.Add(CTlv(0x00CA, static_cast<uint8_t>(mode)));
        record.m_itemChain.Add(CTlv(0x00CB, static_cast<uint32_t>(0xFFFFFFFFu)));
        m_contacts.Add(record);
        if (m_nStatus > 0)
        {
            CSsiAddItemPacket add(0, NextEditRequestId(), CZavString(), 0, record.m_itemId, CContactRecord::kTypePrivacy,
                                  record.m_itemChain);
            SendPacket(add);
        }
    }
    else
    {
        bool changed = true;
        CTlv* modeTlv = item->m_itemChain.Find(0x00CA);
        if (!modeTlv || modeTlv->GetLength() < 1)
        {
            if (modeTlv)
                modeTlv->Set(0x00CA, 1, &mode);
            else
                item->m_itemChain.Add(CTlv(0x00CA, static_cast<uint8_t>(mode)));
        }
        else
        {
            changed = modeTlv->GetData()[0] != mode;
            if (changed)
                modeTlv->Set(0x00CA, 1, &mode);
        }
        static const uint8_t kMask[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        CTlv* mask = item->m_itemChain.Find(0x00CB);
        if (mask)
            mask->Set(0x00CB, 4, kMask);
        else
            item->m_itemChain.Add(CTlv(0x00CB, 4, kMask));
        if ((changed || force) && m_nStatus > 0)
        {
            CSsiModifyItemPacket modify(0, NextEditRequestId(), CZavString(), 0, item->m_itemId, CContactRecord::kTypePrivacy,
                                        item->m_itemChain);
            SendPacket(modify);
        }
    }
    unsigned int status = 0;
    if (m_nStatus == 3 && mode == 2)
        status = 4;
    else if (m_nStatus == 4 && mode != 2)
        status = 3;
    if (status)
    {
        m_nStatus = m_nRequestedStatus = status;
        PostStatusChanged(status);
    }
}

void CUvoAccount::SaveContactListCache()
{
    CProtocolsManager* pm = Protocols();
    if (!pm)
        return;
    CZavArray<uint8_t> blob(256);
    blob.Add(0);
    blob.Add(static_cast<uint8_t>(m_contacts.GetCount() >> 8));
    blob.Add(static_cast<uint8_t>(m_contacts.GetCount()));
    for (int i = 0; i < m_contacts.GetCount(); ++i)
    {
        const CContactRecord& r = m_contacts[i];
        std::string name = Wire::Encode(r.m_screenName, Wire::kCodePageUtf8, 0xFFFF);
        uint32_t tlvSize = r.m_itemChain.GetPackedSize();
        uint8_t head[2] = {static_cast<uint8_t>(name.size() >> 8), static_cast<uint8_t>(name.size())};
        blob.Add(head[0]);
        blob.Add(head[1]);
        for (char c : name)
            blob.Add(static_cast<uint8_t>(c));
        const uint16_t words[4] = {r.m_groupId, r.m_itemId, r.m_itemType, static_cast<uint16_t>(tlvSize)};
        for (uint16_t w : words)
        {
            blob.Add(static_cast<uint8_t>(w >> 8));
            blob.Add(static_cast<uint8_t>(w));
        }
        if (tlvSize)
        {
            uint8_t* packed = r.m_itemChain.Pack(false);
            for (uint32_t k = 0; packed && k < tlvSize; ++k)
                blob.Add(packed[k]);
            delete[] packed;
        }
    }
    unsigned int size = blob.GetCount();
    pm->SetAccountBlob(m_nAccountId, Key(L"CL data"), &blob[0], &size);
}

void CUvoAccount::LoadContactListCache()
{
    CProtocolsManager* pm = Protocols();
    if (!pm)
        return;
    unsigned int size = 0;
    if (!pm->GetAccountPropertySize(m_nAccountId, Key(L"CL data"), &size) || size < 3)
        return;
    CZavArray<uint8_t> blob(size);
    for (unsigned int i = 0; i < size; ++i)
        blob.Add(0);
    unsigned int got = size;
    if (!pm->GetAccountBlob(m_nAccountId, Key(L"CL data"), &blob[0], &got))
        return;
    CWireReader in(&blob[0], static_cast<int>(got < size ? got : size));
    in.U8();
    uint16_t count = in.U16();
    m_contacts.RemoveAll();
    for (uint16_t n = 0; n < count && in.Ok(); ++n)
    {
        uint16_t nameLength = in.U16();
        const uint8_t* name = in.Bytes(nameLength);
        CContactRecord r;
        r.m_groupId = in.U16();
        r.m_itemId = in.U16();
        r.m_itemType = in.U16();
        uint16_t tlvLength = in.U16();
        const uint8_t* tlvs = in.Bytes(tlvLength);
        if (!in.Ok())
            break; // a cut item is dropped; the ones before it stay
        r.m_screenName = Wire::Decode(name, nameLength, Wire::kCodePageUtf8);
        r.m_itemChain.Parse(tlvs, tlvLength);
        m_contacts.Add(r);
    }
}

void CUvoAccount::RefreshStatusButtons()
{
    // The main window reads the index of "Remove status button" as an integer and the images
    // of "Add status button" as a plain array.
    for (unsigned int button = 3; button-- > 0;)
        m_pBus->CallListener(m_nOwnerListener, GUID_ProtoUvo, CZavString(BusName::RemoveStatusButton),
                             NewEventArgInt(m_nAccountId), NewEventArgInt(button), false);
    CStatusInfo info;
    GetStatusInfo(m_nStatus, info);
    m_pBus->CallListener(m_nOwnerListener, GUID_ProtoUvo, CZavString(BusName::AddStatusButton),
                         NewEventArgInt(m_nAccountId), NewEventArgArray(info.m_images), false);
    if (m_settings.m_showXStatus)
    {
        CZavArray<unsigned int> images(1);
        images.Add(UvoImage(m_nXStatusIndex ? 21 + m_nXStatusIndex : 20));
        m_pBus->CallListener(m_nOwnerListener, GUID_ProtoUvo, CZavString(BusName::AddStatusButton),
                             NewEventArgInt(m_nAccountId), NewEventArgArray(images), false);
    }
    if (m_settings.m_showPrivacyStatus)
    {
        CZavArray<unsigned int> images(1);
        images.Add(UvoImage(59));
        m_pBus->CallListener(m_nOwnerListener, GUID_ProtoUvo, CZavString(BusName::AddStatusButton),
                             NewEventArgInt(m_nAccountId), NewEventArgArray(images), false);
    }
}
