// Edits of the Uvo account's server-stored list: each request is remembered under its own
// request id and the records and the program's list change only when the server
// acknowledges it.
#include "UvoAccount.h"
#include "ContactListData.h"
#include "ServerEdits.h"
#include "SsiPackets.h"
#include "UvoTexts.h"
#include "Wire.h"
#include "UvoAccountUtil.h"

using namespace Services;
using namespace UvoAccountUtil;

namespace
{

// Fixed ids: the roster request, the authorization request, and the ids an older client
// put on deletions and their edit frames.
const uint32_t kReservedIds[] = {0, 10, 0x11, 0x12, 0x18, 0x00010004};

const wchar_t kOfflineWarning[] = L"The account is offline: the change was not made";

CSsiItem ItemOf(const CContactRecord& record)
{
    CSsiItem item;
    item.m_name = record.m_screenName;
    item.m_groupId = record.m_groupId;
    item.m_itemId = record.m_itemId;
    item.m_itemType = record.m_itemType;
    item.m_chain = record.m_itemChain;
    return item;
}

const wchar_t* ListKey(uint16_t type)
{
    switch (type)
    {
    case CContactRecord::kTypeVisible: return L"In visible list";
    case CContactRecord::kTypeInvisible: return L"In invisible list";
    case CContactRecord::kTypeIgnore: return L"In ignore list";
    default: return nullptr;
    }
}

} // namespace

bool IsReservedSsiRequestId(uint32_t id)
{
    for (uint32_t reserved : kReservedIds)
        if (id == reserved)
            return true;
    return false;
}

uint32_t CUvoAccount::NextEditRequestId()
{
    CZavLock lock(m_editLock);
    uint32_t id;
    do
    {
        id = ++m_nEditRequestId;
        CSsiPendingEdit key;
        key.m_requestId = id;
        if (!IsReservedSsiRequestId(id) && !m_pendingEdits.Find(key))
            break;
    } while (true);
    return id;
}

bool CUvoAccount::CanEditServerList()
{
    if (m_nStatus >= 2)
        return true;
    PostWarning(CZavString(kOfflineWarning));
    return false;
}

void CUvoAccount::SendEdit(uint8_t operation, const CSsiItem& item, uint32_t requestId)
{
    CSsiPendingEdit edit;
    edit.m_requestId = requestId ? requestId : NextEditRequestId();
    edit.m_operation = operation;
    edit.m_item = item;
    {
        CZavLock lock(m_editLock);
        m_pendingEdits.Insert(edit);
    }
    uint16_t subtype = operation == SsiEditModify ? 0x09
                       : (operation == SsiEditDelete || operation == SsiEditMoveRemove) ? 0x0A
                                                                                         : 0x08;
    CSsiItemPacket packet(subtype, 0, edit.m_requestId, item.m_name, item.m_groupId, item.m_itemId, item.m_itemType,
                          item.m_chain);
    SendPacket(packet);
}

void CUvoAccount::SendEditFrame(bool start)
{
    CSsiBarePacket frame(start ? 0x11 : 0x12, NextEditRequestId());
    SendPacket(frame);
}

CContactRecord* CUvoAccount::FindRecordOf(const CSsiItem& item)
{
    for (int i = 0; i < m_contacts.GetCount(); ++i)
    {
        CContactRecord& r = m_contacts[i];
        if (r.m_itemType != item.m_itemType || r.m_groupId != item.m_groupId)
            continue;
        if (item.m_itemType == CContactRecord::kTypeGroup || r.m_itemId == item.m_itemId)
            return &r;
    }
    return nullptr;
}

CContactRecord* CUvoAccount::FindGroupRecord(uint16_t groupId)
{
    for (int i = 0; i < m_contacts.GetCount(); ++i)
        if (m_contacts[i].m_itemType == CContactRecord::kTypeGroup && m_contacts[i].m_groupId == groupId &&
            groupId != 0)
            return &m_contacts[i];
    return nullptr;
}

void CUvoAccount::RemoveRecord(const CContactRecord* record)
{
    for (int i = 0; i < m_contacts.GetCount(); ++i)
        if (&m_contacts[i] == record)
        {
            m_contacts.RemoveAt(i);
            return;
        }
}

// ---- the bus requests ----

unsigned int CUvoAccount::OnCreateGroup(CZavString name)
{
    if (name.GetLength() == 0 || !CanEditServerList())
        return 0;
    CSsiItem item;
    item.m_name = name;
    item.m_groupId = GetFreeItemId();
    item.m_itemType = CContactRecord::kTypeGroup;
    SendEdit(SsiEditAdd, item);
    return 0;
}

unsigned int CUvoAccount::OnRenameGroup(unsigned int groupId, CZavString name)
{
    CContactRecord* record = FindContactByHandle(groupId);
    if (!record || record->m_itemType != CContactRecord::kTypeGroup || !CanEditServerList())
        return 0;
    CSsiItem item = ItemOf(*record);
    item.m_name = name;
    item.m_itemId = 0;
    SendEdit(SsiEditModify, item);
    return 0;
}

unsigned int CUvoAccount::OnDeleteGroup(unsigned int groupId)
{
    CContactRecord* record = FindContactByHandle(groupId);
    if (!record || record->m_itemType != CContactRecord::kTypeGroup || !CanEditServerList())
        return 0;
    CSsiItem group = ItemOf(*record);
    group.m_itemId = 0;
    // The program's list drops the group's contacts with it: they go on the server too,
    // in the same edit session, so no buddy is left under a group that is gone.
    SendEditFrame(true);
    for (int i = 0; i < m_contacts.GetCount(); ++i)
        if (m_contacts[i].m_itemType == CContactRecord::kTypeBuddy && m_contacts[i].m_groupId == group.m_groupId)
            SendEdit(SsiEditDelete, ItemOf(m_contacts[i]));
    SendEdit(SsiEditDelete, group);
    SendEditFrame(false);
    return 0;
}

unsigned int CUvoAccount::OnRenameContact(unsigned int contact, CZavString name)
{
    CContactRecord* record = FindContactByHandle(contact);
    if (record && record->m_groupId == 0 && record->m_itemId == 0)
    {
        // A local record only: nothing on the server to change.
        CContactListData* cl = ContactList();
        if (cl)
        {
            cl->SetItemString(contact, Key(L"CL Alias"), name);
            cl->NotifyContactChanged(contact);
        }
        return 0;
    }
    RenameContactOnServer(contact, name);
    return 0;
}

unsigned int CUvoAccount::OnMoveContact(unsigned int contact, unsigned int groupId)
{
    MoveContactOnServer(contact, groupId);
    return 0;
}

unsigned int CUvoAccount::OnDeleteContact(unsigned int contact)
{
    DeleteContactOnServer(contact);
    return 0;
}

// ---- contact edits ----

void CUvoAccount::RenameContactOnServer(unsigned int contact, const CZavString& alias)
{
    CContactRecord* record = FindContactByHandle(contact);
    if (!record || !CanEditServerList())
        return;
    CSsiItem item = ItemOf(*record);
    std::string utf8 = Wire::Encode(alias, Wire::kCodePageUtf8, 0xFFFF);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    CTlv* tlv = item.m_chain.Find(0x0131);
    if (tlv)
        tlv->Set(0x0131, static_cast<uint16_t>(utf8.size()), bytes);
    else
        item.m_chain.Add(CTlv(0x0131, static_cast<uint16_t>(utf8.size()), bytes));
    item.m_itemType = CContactRecord::kTypeBuddy;
    SendEdit(SsiEditModify, item);
}

void CUvoAccount::MoveContactOnServer(unsigned int contact, unsigned int groupId)
{
    CContactRecord* record = FindContactByHandle(contact);
    if (!record || record->m_itemType != CContactRecord::kTypeBuddy || record->m_groupId == 0)
        return;
    CContactRecord* target = FindContactByHandle(groupId);
    if (!target || target->m_itemType != CContactRecord::kTypeGroup || !CanEditServerList())
        return;
    CSsiItem removed = ItemOf(*record);
    CSsiItem added = removed;
    added.m_groupId = target->m_groupId;
    added.m_itemId = GetFreeItemId();
    SendEditFrame(true);
    SendEdit(SsiEditMoveRemove, removed);
    SendEdit(SsiEditMoveAdd, added);
    SendEditFrame(false);
}

void CUvoAccount::DeleteContactOnServer(unsigned int contact)
{
    CContactListData* cl = ContactList();
    if (!cl)
        return;
    CContactRecord* record = FindContactByHandle(contact);
    if (record && record->m_groupId != 0)
    {
        if (!CanEditServerList())
            return;
        SendEditFrame(true);
        SendEdit(SsiEditDelete, ItemOf(*record));
        SendEditFrame(false);
        return;
    }
    if (cl->GetContactGroup(contact) != 0)
        return; // in a host group without a server group: left alone
    if (record)
        RemoveRecord(record);
    cl->DeleteContact(contact);
}

void CUvoAccount::AddContactOnServer(unsigned int groupId, const CZavString& uin, const CZavString& alias)
{
    CContactRecord* group = FindContactByHandle(groupId);
    if (!group || group->m_itemType != CContactRecord::kTypeGroup || uin.GetLength() == 0 || !CanEditServerList())
        return;
    CSsiItem item;
    item.m_name = uin;
    item.m_groupId = group->m_groupId;
    item.m_itemId = GetFreeItemId();
    item.m_itemType = CContactRecord::kTypeBuddy;
    if (alias.GetLength())
    {
        std::string utf8 = Wire::Encode(alias, Wire::kCodePageUtf8, 0xFFFF);
        item.m_chain.Add(
            CTlv(0x0131, static_cast<uint16_t>(utf8.size()), reinterpret_cast<const uint8_t*>(utf8.data())));
    }
    SendEdit(SsiEditAdd, item);
}

// ---- visible, invisible and ignore lists ----

void CUvoAccount::AddToServerList(unsigned int contact, uint16_t listType)
{
    CContactRecord* record = FindContactByHandle(contact);
    if (!record || !ListKey(listType) || !CanEditServerList())
        return;
    CSsiItem item;
    item.m_name = record->m_screenName;
    item.m_itemId = GetFreeItemId();
    item.m_itemType = listType;
    SendEdit(SsiEditAdd, item);
}

void CUvoAccount::RemoveFromServerList(unsigned int contact, uint16_t listType)
{
    CContactRecord* record = FindContactByHandle(contact);
    if (!record || !ListKey(listType))
        return;
    CZavString name = Wire::NormalizeScreenName(record->m_screenName);
    for (int i = 0; i < m_contacts.GetCount(); ++i)
        if (m_contacts[i].m_itemType == listType && Wire::NormalizeScreenName(m_contacts[i].m_screenName) == name)
        {
            if (CanEditServerList())
                SendEdit(SsiEditDelete, ItemOf(m_contacts[i]));
            return;
        }
}

// ---- acknowledgements ----

void CUvoAccount::OnSsiResult(const CSnacPacket& header, const uint8_t* frame, int size)
{
    CSsiResultPacket result;
    if (!result.Unpack(frame, size))
        return;
    CSsiPendingEdit edit;
    {
        CZavLock lock(m_editLock);
        CSsiPendingEdit key;
        key.m_requestId = header.GetRequestId();
        CSsiPendingEdit* found = m_pendingEdits.Find(key);
        if (!found)
            return;
        edit = *found;
        m_pendingEdits.Erase(key);
    }
    static const struct
    {
        uint16_t code;
        unsigned int text;
    } kWarnings[] = {{2, 117}, {3, 118}, {10, 119}, {12, 120}, {13, 121}};
    if (result.m_resultCode == 0)
    {
        ApplyEdit(edit);
        return;
    }
    for (const auto& w : kWarnings)
        if (w.code == result.m_resultCode)
        {
            PostWarning(GetUvoText(w.text));
            return;
        }
    if (result.m_resultCode == 14 && edit.m_operation == SsiEditAdd)
    {
        // The contact asks to be asked first: added again marked as awaiting its answer.
        edit.m_item.m_chain.Add(CTlv(0x0066, 0, nullptr));
        SendEdit(SsiEditAdd, edit.m_item);
        PostWarning(GetUvoText(122));
    }
}

void CUvoAccount::ApplyEdit(const CSsiPendingEdit& edit)
{
    CContactListData* cl = ContactList();
    const CSsiItem& item = edit.m_item;
    CContactRecord* record = FindRecordOf(item);
    if (item.m_itemType == CContactRecord::kTypeGroup)
    {
        if (edit.m_operation == SsiEditAdd)
        {
            CContactRecord added;
            added.m_screenName = item.m_name;
            added.m_groupId = item.m_groupId;
            added.m_itemType = CContactRecord::kTypeGroup;
            added.m_itemChain = item.m_chain;
            added.m_contactHandle = CreateClGroup(item.m_name);
            m_contacts.Add(added);
        }
        else if (edit.m_operation == SsiEditModify && record)
        {
            record->m_screenName = item.m_name;
            record->m_itemChain = item.m_chain;
            if (cl && record->m_contactHandle)
            {
                cl->SetItemString(record->m_contactHandle, Key(L"Account name"), item.m_name);
                cl->SetItemString(record->m_contactHandle, Key(L"CL Alias"), item.m_name);
                cl->NotifyGroupChanged(record->m_contactHandle);
            }
        }
        else if (edit.m_operation == SsiEditDelete && record && cl)
        {
            cl->DeleteGroup(record->m_contactHandle);
            RemoveRecord(record);
        }
        return;
    }
    if (item.m_itemType == CContactRecord::kTypeBuddy)
    {
        switch (edit.m_operation)
        {
        case SsiEditAdd:
        {
            CContactRecord* group = FindGroupRecord(item.m_groupId);
            CContactRecord* known = FindBuddy(item.m_name);
            if (!known)
            {
                if (!group)
                    return;
                CContactRecord added;
                added.m_screenName = item.m_name;
                added.m_groupId = item.m_groupId;
                added.m_itemId = item.m_itemId;
                added.m_itemChain = item.m_chain;
                added.m_contactHandle = CreateClContact(group->m_contactHandle, item.m_name, item.m_name);
                m_contacts.Add(added);
                return;
            }
            known->m_groupId = item.m_groupId;
            known->m_itemId = item.m_itemId;
            known->m_screenName = item.m_name;
            known->m_itemChain = item.m_chain;
            if (group && cl)
            {
                if (cl->IsNotInListContact(known->m_contactHandle))
                {
                    // A sender outside the list becomes an ordinary contact of the group.
                    cl->DeleteNotInListContact(known->m_contactHandle);
                    known->m_contactHandle = CreateClContact(group->m_contactHandle, item.m_name, item.m_name);
                }
                else
                    cl->MoveContact(known->m_contactHandle, group->m_contactHandle);
            }
            return;
        }
        case SsiEditModify:
            if (!record)
                return;
            record->m_screenName = item.m_name;
            record->m_itemChain = item.m_chain;
            if (cl && record->m_contactHandle)
            {
                const CTlv* alias = item.m_chain.Find(0x0131);
                cl->SetItemString(record->m_contactHandle, Key(L"CL Alias"), alias ? Utf8Text(alias) : item.m_name);
                cl->NotifyContactChanged(record->m_contactHandle);
            }
            return;
        case SsiEditDelete:
            if (!record || !cl)
                return;
            cl->DeleteContact(record->m_contactHandle);
            RemoveRecord(record);
            return;
        case SsiEditMoveAdd:
        {
            CContactRecord* group = FindGroupRecord(item.m_groupId);
            if (!cl || !group)
                return;
            CZavString name = Wire::NormalizeScreenName(item.m_name);
            for (int i = 0; i < m_contacts.GetCount(); ++i)
            {
                CContactRecord& r = m_contacts[i];
                if (r.m_itemType != CContactRecord::kTypeBuddy || Wire::NormalizeScreenName(r.m_screenName) != name)
                    continue;
                r.m_groupId = item.m_groupId;
                r.m_itemId = item.m_itemId;
                cl->MoveContact(r.m_contactHandle, group->m_contactHandle);
            }
            return;
        }
        default: return; // the removing half of a move changes nothing by itself
        }
    }
    const wchar_t* key = ListKey(item.m_itemType);
    if (!key)
        return;
    CZavString name = item.m_name;
    if (edit.m_operation == SsiEditAdd)
    {
        CContactRecord added;
        added.m_screenName = item.m_name;
        added.m_itemId = item.m_itemId;
        added.m_itemType = item.m_itemType;
        added.m_itemChain = item.m_chain;
        m_contacts.Add(added);
    }
    else if (edit.m_operation == SsiEditDelete && record)
    {
        name = record->m_screenName;
        RemoveRecord(record);
    }
    else
        return;
    CContactRecord* buddy = FindBuddy(name);
    if (!cl || !buddy || !buddy->m_contactHandle)
        return;
    unsigned char value = edit.m_operation == SsiEditAdd ? 1 : 0;
    cl->SetItemByte(buddy->m_contactHandle, Key(key), &value);
    CContactStatusInfo info;
    GetContactStatusInfo(buddy->m_contactHandle, info);
    cl->NotifyContactStatusChanged(buddy->m_contactHandle, info);
}

// ---- the contact menu's list commands (window thread: handed to the account's thread) ----

namespace
{

void PostListCommand(void* context, unsigned int contact, unsigned int command)
{
    CUvoAccount* account = static_cast<CUvoAccount*>(context);
    if (!account)
        return;
    account->GetBus()->CallListener(account->GetOwnListener(), GUID_ProtoUvo, CZavString(L"Server list command"),
                                    NewEventArgInt(contact), NewEventArgInt(command), false);
}

} // namespace

void OnAddToVisibleListCommand(unsigned int contact, void* context)
{
    PostListCommand(context, contact, CContactRecord::kTypeVisible);
}

void OnRemoveFromVisibleListCommand(unsigned int contact, void* context)
{
    PostListCommand(context, contact, CContactRecord::kTypeVisible | CUvoAccount::kListRemove);
}

void OnAddToInvisibleListCommand(unsigned int contact, void* context)
{
    PostListCommand(context, contact, CContactRecord::kTypeInvisible);
}

void OnRemoveFromInvisibleListCommand(unsigned int contact, void* context)
{
    PostListCommand(context, contact, CContactRecord::kTypeInvisible | CUvoAccount::kListRemove);
}

void OnAddToIgnoreListCommand(unsigned int contact, void* context)
{
    PostListCommand(context, contact, CContactRecord::kTypeIgnore);
}

void OnRemoveFromIgnoreListCommand(unsigned int contact, void* context)
{
    PostListCommand(context, contact, CContactRecord::kTypeIgnore | CUvoAccount::kListRemove);
}

// ---- the add-contact dialog's side ----

void CUvoAccount::GetGroupNames(CZavArray<CZavString>& names)
{
    for (int i = 0; i < m_contacts.GetCount(); ++i)
        if (m_contacts[i].m_itemType == CContactRecord::kTypeGroup && m_contacts[i].m_groupId != 0)
            names.Add(m_contacts[i].m_screenName);
}

void CUvoAccount::AddContactToNamedGroup(const CZavString& group, const CZavString& uin, const CZavString& alias)
{
    unsigned int handle = 0;
    for (int i = 0; i < m_contacts.GetCount(); ++i)
        if (m_contacts[i].m_itemType == CContactRecord::kTypeGroup && m_contacts[i].m_screenName == group)
            handle = m_contacts[i].m_contactHandle;
    if (handle)
        AddContactOnServer(handle, uin, alias);
}
