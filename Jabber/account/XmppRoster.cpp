// The roster and the host contact list: the reconciliation after login, pushes, the
// user's edits as roster sets and removes, and the way messages reach the host list.
#include "XmppAccount.h"
#include "ContactListData.h"
#include "ServiceGuids.h"
#include <set>
#include <string.h>
#include <vector>

using namespace XmppJid;

namespace
{
// Property names under which the host list stores each item's strings and bytes. "Account name"
// holds the jid for a contact and the group name for a group, so it is the key that ties a host
// item back to a roster entry; "CL Alias" holds the nick, or the group name again.
const wchar_t kAccountName[] = L"Account name";
const wchar_t kAlias[] = L"CL Alias";
const wchar_t kSubscription[] = L"Subscription";

// Encodes the two directions as bits: 1 for "to", 2 for "from", and 3 (1 + 2) for "both". Text
// that matches none of the three, "none" included, gives 0. SendRosterItem indexes its own table
// with the same numbers, so the two must change together.
unsigned int SubscriptionByte(const unsigned short* value)
{
    if (Utf16EqualsAscii(value, "both"))
        return 3;
    if (Utf16EqualsAscii(value, "to"))
        return 1;
    if (Utf16EqualsAscii(value, "from"))
        return 2;
    return 0;
}

// An absent name and an empty one are treated alike: both fall back to the user part of the jid,
// so the contact still gets a label.
CZavString NickOf(CXmlElement* item, const CZavString& jid)
{
    const unsigned short* name = GetAttribute(item, "name");
    if (name && *name)
        return CZavString(name);
    return UserPart(jid);
}

// The item's groups in order; "General" when it names none.
std::vector<CZavString> GroupsOf(CXmlElement* item)
{
    // The result has at least one entry, which lets callers use groups[0] and begin() + 1 without
    // a check.
    std::vector<CZavString> groups;
    for (int i = 0; i < item->m_nChildren; ++i)
    {
        CXmlElement* g = item->m_ppChildren[i];
        if (g->m_pName && strcmp(g->m_pName, "group") == 0)
            groups.push_back(g->m_pText ? CZavString(g->m_pText) : CZavString());
    }
    // Only the first entry is replaced when empty. An item with an empty group followed by "Work"
    // yields "General", "Work"; an empty group in a later position stays as it is.
    if (groups.empty() || groups[0].GetLength() == 0)
    {
        if (groups.empty())
            groups.push_back(CZavString());
        groups[0] = CZavString(L"General");
    }
    return groups;
}

// Name-ordered set entries of the host's items, first of each name kept.
struct HostItem
{
    // Ordering uses the name alone, so a probe with just its name filled in finds the stored
    // entry, whose ref then supplies the host ids.
    CZavString name;
    CLItemRef ref;
    bool operator<(const HostItem& other) const { return name < other.name; }
};
}

Services::CContactListData* CXmppAccount::ContactList()
{
    return static_cast<Services::CContactListData*>(m_pBus->GetService(GUID_ContactList));
}

// Compares without regard to case. The length test keeps an empty jid from matching while the
// account has no jid of its own.
bool CXmppAccount::IsOwnBareJid(const unsigned short* jid)
{
    if (!jid)
        return false;
    CZavString own = BareJid();
    return own.GetLength() && EqualNoCase(CZavString(jid), own);
}

// Being in the contact table is not enough: the host contact must also sit in a real group.
// DeliverMessage puts senders from outside the roster in group 0, and those answer false here.
bool CXmppAccount::IsRosterContact(const CZavString& jid)
{
    Services::CContactListData* list = ContactList();
    if (!list)
        return false;
    CXmppContact* c = m_contacts.Get(0, jid);
    return c && c->contactId && list->GetContactGroup(c->contactId) != 0;
}

// ---- the host list's items

unsigned int CXmppAccount::CreateClGroup(const CZavString& name)
{
    Services::CContactListData* list = ContactList();
    if (!list)
        return 0;
    // No check for an existing group of that name is made here, so callers that must not create a
    // second one look it up first, as OnRosterPush does with FindClGroup.
    unsigned int group = list->AddGroup(m_nAccountId);
    if (!group)
        return 0;
    // Both strings are set before the notification, so whoever reacts to it can already read the
    // group's name.
    list->SetItemString(group, CZavString(kAccountName), name);
    list->SetItemString(group, CZavString(kAlias), name);
    list->NotifyGroupAdded(group);
    return group;
}

unsigned int CXmppAccount::FindClGroup(const CZavString& name)
{
    Services::CContactListData* list = ContactList();
    if (!list)
        return 0;
    CZavArray<CLItemRef> items(64);
    if (!list->GetAccountItems(m_nAccountId, items))
        return 0;
    for (int i = 0; i < items.GetCount(); ++i)
    {
        // The account's items mix contacts and groups; a nonzero contactId marks a contact, which
        // could otherwise match by name and return the wrong kind of item.
        if (items[i].contactId)
            continue;
        CZavString value;
        if (list->GetItemString(items[i].groupId, CZavString(kAccountName), value) && value == name)
            return items[i].groupId;
    }
    return 0;
}

unsigned int CXmppAccount::AddClContact(const CZavString& jid, const CZavString& nick, unsigned int groupId,
                                        unsigned int subscription)
{
    Services::CContactListData* list = ContactList();
    if (!list)
        return 0;
    unsigned int contact = list->AddContact(m_nAccountId, groupId);
    if (!contact)
        return 0;
    // Narrowed to a byte because SetItemByte takes the value through a byte pointer. As in
    // CreateClGroup, the properties are complete before the notification goes out.
    unsigned char sub = static_cast<unsigned char>(subscription);
    list->SetItemString(contact, CZavString(kAccountName), jid);
    list->SetItemString(contact, CZavString(kAlias), nick);
    list->SetItemByte(contact, CZavString(kSubscription), &sub);
    list->NotifyContactAdded(contact);
    return contact;
}

void CXmppAccount::NotifyStatus(unsigned int contact)
{
    Services::CContactListData* list = ContactList();
    if (!list || !contact)
        return;
    // The status is worked out afresh on each call, so callers update the record and the
    // subscription byte first and call this last.
    CContactStatusInfo info;
    GetContactStatusInfo(contact, info);
    list->NotifyContactStatusChanged(contact, info);
}

// ---- the roster result

void CXmppAccount::OnRosterResult(CXmlElement* iq)
{
    if (!iq || !Utf16EqualsAscii(GetAttribute(iq, "type"), "result"))
        return;
    CXmlElement* query = FindChild(iq, "query");
    if (!query || !Utf16EqualsAscii(GetAttribute(query, "xmlns"), "jabber:iq:roster"))
        return;
    Services::CContactListData* list = ContactList();
    if (!list)
        return;
    // Snapshot of what the host holds before the merge. Entries are erased as roster items claim
    // them, and whatever remains at the end is not on the server's roster.
    std::set<HostItem> hostGroups, hostContacts;
    {
        CZavArray<CLItemRef> items(256);
        list->GetAccountItems(m_nAccountId, items);
        for (int i = 0; i < items.GetCount(); ++i)
        {
            HostItem h;
            h.ref = items[i];
            unsigned int id = items[i].contactId ? items[i].contactId : items[i].groupId;
            list->GetItemString(id, CZavString(kAccountName), h.name);
            (items[i].contactId ? hostContacts : hostGroups).insert(h);
        }
    }
    // The loops below leave an item with continue and never return, so the matching EndTransaction
    // is reached on each path. Keep that true when adding exits.
    list->BeginTransaction();
    std::set<HostItem> used; // the groups this roster names
    for (int i = 0; i < query->m_nChildren; ++i)
    {
        CXmlElement* item = query->m_ppChildren[i];
        const unsigned short* jidText = item->m_pName && strcmp(item->m_pName, "item") == 0 ? GetAttribute(item, "jid")
                                                                                          : nullptr;
        if (!jidText)
            continue;
        CZavString jid(jidText);
        unsigned int sub = SubscriptionByte(GetAttribute(item, "subscription"));
        CZavString nick = NickOf(item, jid);
        std::vector<CZavString> groups = GroupsOf(item);
        CXmppContact* record = m_contacts.FindOrAdd(0, jid);
        if (!record)
            continue;
        // The server's data overwrites the record. The host shows a contact in one group, the
        // first; the rest are kept in otherGroups because a roster set replaces the whole item,
        // and a later rename or move would drop them from the server if they were not sent again.
        record->subscription = sub;
        record->nick = nick;
        record->group = groups[0];
        record->otherGroups.assign(groups.begin() + 1, groups.end());

        HostItem probe;
        probe.name = record->group;
        unsigned int groupId = 0;
        // Groups already claimed are looked up first, since claiming one erases it from
        // hostGroups. With two items in "Work", the first takes the host's "Work" and moves it to
        // used, and the second finds it there; without used, the second would create another
        // "Work".
        auto u = used.find(probe);
        if (u != used.end())
            groupId = u->ref.groupId;
        else
        {
            auto h = hostGroups.find(probe);
            if (h != hostGroups.end())
            {
                groupId = h->ref.groupId;
                hostGroups.erase(h);
            }
            else
                groupId = CreateClGroup(record->group);
            probe.ref.groupId = groupId;
            probe.ref.contactId = 0;
            used.insert(probe);
        }

        // The probe now serves as a contact key; its leftover group id does no harm because only
        // the name takes part in the comparison.
        probe.name = record->jid;
        auto c = hostContacts.find(probe);
        if (c != hostContacts.end())
        {
            unsigned int contact = c->ref.contactId;
            // The host contact is reused, not recreated, and is moved or rewritten only where it
            // differs from the roster.
            record->contactId = contact;
            if (list->GetContactGroup(contact) != groupId)
                list->MoveContact(contact, groupId);
            unsigned char hostSub = 0;
            // A contact with no stored subscription counts as 0, so a roster value of "none"
            // causes no write, while "both" (3) stores the byte and announces the status.
            if (!list->GetItemByte(contact, CZavString(kSubscription), &hostSub))
                hostSub = 0;
            if (hostSub != sub)
            {
                unsigned char b = static_cast<unsigned char>(sub);
                list->SetItemByte(contact, CZavString(kSubscription), &b);
                NotifyStatus(contact);
            }
            // Claims the contact. Without this the cleanup below would delete a contact that the
            // roster still lists.
            hostContacts.erase(c);
        }
        else
            record->contactId = AddClContact(record->jid, nick, groupId, sub);
    }
    for (const HostItem& left : hostContacts)
    {
        // Group 0 holds contacts that were never on the roster, such as those DeliverMessage adds.
        // Their absence from the result is expected, so they are kept, and the record is tied to
        // the host contact so that later messages reach it.
        if (left.ref.groupId == 0)
        {
            if (CXmppContact* record = m_contacts.FindOrAdd(0, left.name))
                record->contactId = left.ref.contactId;
            continue;
        }
        // A contact in a real group that the server no longer lists goes from both the host list
        // and the table, so the two stay in step.
        list->DeleteContact(left.ref.contactId);
        m_contacts.Remove(0, left.name);
    }
    // Groups go after their contacts. If the host had "Work" and "Friends" and the roster names
    // only "Work", "Friends" is still in hostGroups and is deleted here.
    for (const HostItem& left : hostGroups)
        list->DeleteGroup(left.ref.groupId);
    list->EndTransaction();
    ApplyStatusWhileOnline(m_nStatus);
}

// ---- pushes

void CXmppAccount::OnRosterPush(CXmlElement* iq, const IqRequestInfo& info)
{
    const unsigned short* id = GetAttribute(iq, "id");
    // Only the server (no sender) or the own account may change the roster.
    if (info.from && !IsOwnBareJid(info.from))
    {
        // The refusal goes back to the sender with the request's own id, and nothing in the roster
        // changes. SendElement leaves ownership with the caller, hence the delete; the child
        // elements belong to the tree.
        CXmlElement* error = BuildIqWithId("error", id, info.from);
        CXmlElement* e = error->AddChild("error");
        e->AddAttributeUtf8("type", "cancel");
        e->AddChild("service-unavailable")->AddAttributeUtf8("xmlns", "urn:ietf:params:xml:ns:xmpp-stanzas");
        SendElement(error);
        delete error;
        return;
    }
    // Acknowledged before the contact list is looked up, so the server gets its answer even when
    // there is no list to update.
    CXmlElement* result = BuildIqWithId("result", id, nullptr);
    SendElement(result);
    delete result;

    Services::CContactListData* list = ContactList();
    if (!list || !info.child)
        return;
    for (int i = 0; i < info.child->m_nChildren; ++i)
    {
        CXmlElement* item = info.child->m_ppChildren[i];
        if (!item->m_pName || strcmp(item->m_pName, "item") != 0)
            continue;
        const unsigned short* jidText = GetAttribute(item, "jid");
        const unsigned short* subText = GetAttribute(item, "subscription");
        // Stricter than OnRosterResult, where an item without a subscription counts as 0: here it
        // is skipped.
        if (!jidText || !subText)
            continue;
        CZavString jid(jidText);
        unsigned int sub = SubscriptionByte(subText);
        // Only these four values may create or change a contact. Any other, such as "remove",
        // skips this block, so a push about an unknown jid adds no record.
        if (Utf16EqualsAscii(subText, "to") || Utf16EqualsAscii(subText, "both") || Utf16EqualsAscii(subText, "from") ||
            Utf16EqualsAscii(subText, "none"))
        {
            CZavString nick = NickOf(item, jid);
            std::vector<CZavString> groups = GroupsOf(item);
            // Looked up before being created, so repeated pushes for one group share a single host
            // group.
            unsigned int groupId = FindClGroup(groups[0]);
            if (!groupId)
                groupId = CreateClGroup(groups[0]);
            CXmppContact* record = m_contacts.FindOrAdd(0, jid);
            if (!record)
                continue;
            record->otherGroups.assign(groups.begin() + 1, groups.end());
            if (!record->contactId)
            {
                record->nick = nick;
                record->group = groups[0];
                // Adds the contact with the record's present subscription, not the pushed one; the
                // comparison after this block corrects it. If the record holds 0 and "both" was
                // pushed, the contact is added with 0, then 0 != 3 leads to storing 3 and
                // announcing the status.
                record->contactId = AddClContact(jid, nick, groupId, record->subscription);
            }
            else
            {
                // A record without a nick counts as changed, so the alias gets written at least
                // once.
                bool nickChanged = record->nick.GetLength() == 0 || record->nick != nick;
                if (nickChanged)
                {
                    record->nick = nick;
                    list->SetItemString(record->contactId, CZavString(kAlias), nick);
                }
                // A changed group is handled by MoveContact alone; the explicit change notice is
                // sent only when the nick changed and the group did not.
                if (record->group.GetLength() == 0 || record->group != groups[0])
                {
                    record->group = groups[0];
                    list->MoveContact(record->contactId, groupId);
                }
                else if (nickChanged)
                    list->NotifyContactChanged(record->contactId);
            }
        }
        // Runs for new and known contacts alike. Get is used and not FindOrAdd, so this step never
        // creates a record.
        CXmppContact* record = m_contacts.Get(0, jid);
        if (record && record->subscription != sub)
        {
            // The record is updated before NotifyStatus, and also when there is no host contact
            // yet to store the byte on.
            record->subscription = sub;
            unsigned char b = static_cast<unsigned char>(sub);
            if (record->contactId)
            {
                list->SetItemByte(record->contactId, CZavString(kSubscription), &b);
                NotifyStatus(record->contactId);
            }
        }
    }
}

// ---- roster sets and removes

void CXmppAccount::SendRosterItem(const CZavString& jid, const CZavString& name, const CZavString& group,
                                  unsigned int subscription, const std::vector<CZavString>* otherGroups)
{
    CXmlElement* iq = BuildIq("set", NextRequestNumber(), nullptr);
    CXmlElement* query = AddQuery(iq, "jabber:iq:roster");
    CXmlElement* item = query->AddChild("item");
    item->AddAttribute("jid", jid.Data());
    if (name.GetLength())
        item->AddAttribute("name", name.Data());
    // Indexed by the numbers SubscriptionByte returns. The value 4 leaves the attribute out
    // altogether, and anything above it is sent as "none".
    static const char* const kSubs[] = {"none", "to", "from", "both"};
    if (subscription != 4)
        item->AddAttributeUtf8("subscription", subscription < 4 ? kSubs[subscription] : "none");
    // The main group is written first and the others after it, so reading the item back through
    // GroupsOf gives the same main group.
    if (group.GetLength())
        item->AddChild("group", group.Data());
    if (otherGroups)
        for (const CZavString& g : *otherGroups)
            item->AddChild("group", g.Data());
    SendElement(iq);
    delete iq;
}

// Sends the remove and drops the local record at once, without waiting for the server's answer. A
// jid with no record sends nothing. The host contact is not touched here, so OnDeleteContact
// deletes it itself.
void CXmppAccount::RemoveRosterItem(const CZavString& jid)
{
    if (!m_contacts.Get(0, jid))
        return;
    CXmlElement* iq = BuildIq("set", NextRequestNumber(), nullptr);
    CXmlElement* item = AddQuery(iq, "jabber:iq:roster")->AddChild("item");
    item->AddAttribute("jid", jid.Data());
    item->AddAttributeUtf8("subscription", "remove");
    SendElement(iq);
    delete iq;
    m_contacts.Remove(0, jid);
}

// ---- the user's edits

void CXmppAccount::RenameContact(unsigned int contact, const CZavString& name)
{
    Services::CContactListData* list = ContactList();
    if (!list)
        return;
    CZavString jid;
    // The host knows only its contact id; the stored "Account name" gives the jid, and the jid
    // gives the record. If either is missing, nothing is changed or sent.
    list->GetItemString(contact, CZavString(kAccountName), jid);
    CXmppContact* record = jid.GetLength() ? m_contacts.Get(0, jid) : nullptr;
    if (!record)
        return;
    // The record is changed first because the roster set below is built from its fields.
    record->nick = name;
    list->SetItemString(contact, CZavString(kAlias), name);
    list->NotifyContactChanged(contact);
    SendRosterItem(record->jid, record->nick, record->group, record->subscription, &record->otherGroups);
}

// Changes only the main group; otherGroups goes out as it was. A contact in "Work" and also
// "Friends", moved to "Family", is sent with "Family" and "Friends".
void CXmppAccount::MoveContact(unsigned int contact, unsigned int groupId)
{
    Services::CContactListData* list = ContactList();
    if (!list)
        return;
    CZavString jid, group;
    list->GetItemString(contact, CZavString(kAccountName), jid);
    list->GetItemString(groupId, CZavString(kAccountName), group);
    CXmppContact* record = jid.GetLength() ? m_contacts.Get(0, jid) : nullptr;
    if (!record)
        return;
    record->group = group;
    list->MoveContact(contact, groupId);
    SendRosterItem(record->jid, record->nick, record->group, record->subscription, &record->otherGroups);
}

// Nothing is sent: in XMPP a group exists only as a label on roster items. A group still empty at
// the next roster result is therefore deleted by OnRosterResult.
unsigned int CXmppAccount::OnCreateGroup(CZavString name)
{
    CreateClGroup(name);
    return 0;
}

unsigned int CXmppAccount::OnRenameContact(unsigned int contact, CZavString name)
{
    RenameContact(contact, name);
    return 0;
}

unsigned int CXmppAccount::OnMoveContact(unsigned int contact, unsigned int groupId)
{
    MoveContact(contact, groupId);
    return 0;
}

unsigned int CXmppAccount::OnRenameGroup(unsigned int groupId, CZavString name)
{
    Services::CContactListData* list = ContactList();
    if (!list || groupId == 0)
        return 0;
    CZavString old;
    // The old name must be read before it is overwritten, since the records still carry it and are
    // matched by it below.
    list->GetItemString(groupId, CZavString(kAccountName), old);
    list->SetItemString(groupId, CZavString(kAccountName), name);
    list->SetItemString(groupId, CZavString(kAlias), name);
    list->NotifyGroupChanged(groupId);
    // Ids are gathered under the table's lock and the moves made after it is released, because
    // MoveContact looks records up again and sends stanzas.
    std::vector<unsigned int> members;
    {
        CZavLock lock(m_contacts.Lock());
        for (int i = 0; CXmppContact* c = m_contacts.GetAt(i); ++i)
            if (c->contactId && c->group.GetLength() && c->group == old)
                members.push_back(c->contactId);
    }
    // The group id stays the same, but MoveContact reads the name afresh, so each record takes the
    // new name and one roster set goes out per member.
    for (unsigned int contact : members)
        MoveContact(contact, groupId);
    return 0;
}

// Group 0 stands for the contacts that have no group. Those are deleted locally only, while
// members of a real group are also removed from the server's roster.
unsigned int CXmppAccount::OnDeleteGroup(unsigned int groupId)
{
    Services::CContactListData* list = ContactList();
    if (!list)
        return 0;
    CZavString name;
    if (groupId)
        list->GetItemString(groupId, CZavString(kAccountName), name);
    // Collected first: removing records while walking the table would skip neighbours.
    std::vector<std::pair<unsigned int, CZavString>> members;
    {
        CZavLock lock(m_contacts.Lock());
        for (int i = 0; CXmppContact* c = m_contacts.GetAt(i); ++i)
        {
            if (!c->contactId)
                continue;
            // For a real group, records with an empty group are ruled out first, so they cannot
            // match a group whose name could not be read.
            bool match = groupId == 0 ? c->group.GetLength() == 0 : (c->group.GetLength() && c->group == name);
            if (match)
                members.push_back(std::make_pair(c->contactId, c->jid));
        }
    }
    for (auto& m : members)
    {
        if (groupId == 0)
        {
            list->DeleteContact(m.first);
            m_contacts.Remove(0, m.second);
        }
        else
            RemoveRosterItem(m.second);
    }
    // Deleted last, after its members have been handled; group 0 is no real item, so there is
    // nothing to delete for it.
    if (groupId)
        list->DeleteGroup(groupId);
    return 0;
}

unsigned int CXmppAccount::OnDeleteContact(unsigned int contact)
{
    Services::CContactListData* list = ContactList();
    if (!list)
        return 0;
    CZavString jid;
    // Read before the contact is deleted, because the jid is stored on that item. The host contact
    // goes even if it has no jid or no record.
    list->GetItemString(contact, CZavString(kAccountName), jid);
    if (jid.GetLength())
        RemoveRosterItem(jid);
    list->DeleteContact(contact);
    return 0;
}

// ---- delivery to the host

void CXmppAccount::DeliverMessage(const CZavString& jid, unsigned int kind, unsigned int imageId,
                                  const CZavString& text, const CZavString& secondText)
{
    Services::CContactListData* list = ContactList();
    if (!list || text.GetLength() == 0)
        return;
    CMessageRecord message;
    // Filled in at the end, since a sender from outside the list may get a new contact id on the
    // way.
    message.m_nContact = 0;
    message.m_nMessageId = 0;
    message.m_nKind = kind;
    message.m_nIcon = imageId;
    message.m_sText = text;
    message.m_sText2 = secondText;
    CXmppContact* record = m_contacts.Get(0, jid);
    bool nil = false;
    // Known sender that the host still holds as a not-in-list contact: the message must pass the
    // acceptance check below again.
    if (record && record->contactId && list->IsNotInListContact(record->contactId))
        nil = true;
    else if (!record)
    {
        // Tested before anything is created, so with such messages turned off an unknown sender
        // leaves no record or contact behind.
        if (!list->GetReceiveFromNotInList())
            return;
        // The record is keyed by the jid without its resource, so one person writing from two
        // devices gets a single entry.
        CZavString bare = BareForm(jid);
        unsigned int contact = list->GetNotInListContact(m_nAccountId, bare);
        record = m_contacts.FindOrAdd(0, bare);
        if (!record)
            return;
        record->nick = UserPart(bare);
        record->contactId = contact;
        list->SetItemString(contact, CZavString(kAccountName), record->jid);
        list->SetItemString(contact, CZavString(kAlias), record->nick);
        nil = true;
    }
    if (nil)
    {
        // On refusal the message is dropped, but the record and its not-in-list contact remain.
        // The setting is tested again because a known sender did not pass the test above.
        if (!list->GetReceiveFromNotInList() || !list->AcceptMessageFromNotInList(record->contactId, message))
            return;
        // An accepted sender becomes an ordinary contact in group 0. The record must take the new
        // id, because the old contact is gone; group 0 is also what keeps the contact through
        // OnRosterResult.
        list->DeleteNotInListContact(record->contactId);
        unsigned int contact = list->AddContact(m_nAccountId, 0);
        list->SetItemString(contact, CZavString(kAccountName), record->jid);
        list->SetItemString(contact, CZavString(kAlias), record->nick);
        list->NotifyContactAdded(contact);
        record->contactId = contact;
    }
    message.m_nContact = record->contactId;
    list->MessageReceived(record->contactId, message);
}
