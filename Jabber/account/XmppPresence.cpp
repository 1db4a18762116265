// Presence: contacts' presences into the table and the host's status images, the own
// presence (invisible through a privacy list), subscriptions and the authorization answers.
#include "XmppAccount.h"
#include "PresenceRules.h"
#include "ContactListData.h"
#include "ServiceGuids.h"
#include "EventArg.h"
#include <windows.h>

using namespace XmppJid;

namespace
{
// PostAuthorization sends under this name and OnOtherEvent compares against it, so both must use
// this constant.
const wchar_t kAuthorizationEvent[] = L"Xmpp authorization";
const char kPrivacyNs[] = "jabber:iq:privacy";
// EnterInvisible creates the list under this name and PrivacyListThunk activates it by the same
// name; if they differed, the server would have no such list to activate.
const char kInvisibleList[] = "zav-invisible";

bool HasAt(const CZavString& jid)
{
    for (int i = 0; i < jid.GetLength(); ++i)
        if (jid.Data()[i] == '@')
            return true;
    return false;
}

// Undoes the cast with which the menu items store the account's id in the context pointer.
unsigned int ContextId(void* context)
{
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(context));
}
}

int CXmppAccount::Image(unsigned int entry)
{
    CZavLock lock(XmppPluginLock());
    CZavArray<unsigned int>& images = XmppImageTable();
    if (images.GetCount() == 0)
        return -1;
    int i = static_cast<int>(entry);
    // An entry past the end falls back to the last image: with 40 images, entry 91 gives the one
    // at index 39. An empty table gives -1, which the callers treat as no image.
    if (i >= images.GetCount())
        i = images.GetCount() - 1;
    return static_cast<int>(images.GetAt(i));
}

// ---- incoming presence

void CXmppAccount::OnPresence(CXmlElement* stanza)
{
    const unsigned short* fromText = GetAttribute(stanza, "from");
    if (!fromText)
        return;
    const unsigned short* to = GetAttribute(stanza, "to");
    // A presence whose sender and recipient are the same full address is our own coming back, and
    // is ignored.
    if (to && Utf16Equal(to, fromText))
        return;
    Services::CContactListData* list = ContactList();
    if (!list)
        return;
    CZavString from(fromText);
    const unsigned short* type = GetAttribute(stanza, "type");
    // A presence without a type means available. Types with no branch here, such as
    // "unsubscribed", have no effect.
    if (!type || Utf16EqualsAscii(type, "available"))
    {
        if (!m_contacts.Get(0, from))
            return;
        unsigned int status;
        signed char priority;
        CZavString text;
        XmppPresence::Read(stanza, &status, &priority, &text);
        m_contacts.SetPresence(0, from, status, text, priority);
        UpdateContactStatus(from);
    }
    else if (Utf16EqualsAscii(type, "unavailable"))
    {
        CXmppContact* c = m_contacts.Get(0, from);
        if (c)
        {
            m_contacts.RemoveResource(0, from);
            // The contact is offline once its last resource has gone, and the bare entry then
            // takes the farewell text. While others remain, UpdateContactStatus works the status
            // out again from them.
            if (c->resources.empty())
            {
                CXmlElement* st = FindChild(stanza, "status");
                c->bare.status = 0;
                c->bare.statusText = st && st->m_pText ? CZavString(st->m_pText) : CZavString();
            }
        }
        UpdateContactStatus(from);
    }
    else if (Utf16EqualsAscii(type, "subscribe"))
    {
        // A service or gateway of the own roster is let in at once; others ask the user.
        if (!HasAt(from) && IsRosterContact(from))
        {
            CXmlElement p("presence");
            p.AddAttribute("to", from.Data());
            p.AddAttributeUtf8("type", "subscribed");
            SendElement(&p);
            return;
        }
        DeliverMessage(from, 0, static_cast<unsigned int>(Image(91)), Text(TextAuthRequest), CZavString());
        // The mark makes OnInitMessageWindowMenu offer accept, decline and ignore until
        // ClearAuthorizationRequest removes it.
        if (CXmppContact* c = m_contacts.Get(0, from))
            c->authorizationPending = 1;
    }
    else if (Utf16EqualsAscii(type, "subscribed"))
    {
        CXmppContact* c = m_contacts.Get(0, from);
        if (!c)
            return;
        // Adds the contact's consent to what is already there: 2 becomes 3 and 0 becomes 1, while
        // 1 and 3 stay.
        if (c->subscription == 2)
            c->subscription = 3;
        else if (c->subscription == 0)
            c->subscription = 1;
        if (c->contactId)
        {
            unsigned char b = static_cast<unsigned char>(c->subscription);
            // The host's copy must follow the table, because the authorization menu and the extra
            // status icon read this byte from the list. The notification comes after it so that
            // the new value is seen.
            list->SetItemByte(c->contactId, CZavString(L"Subscription"), &b);
            NotifyStatus(c->contactId);
        }
    }
}

void CXmppAccount::UpdateContactStatus(const CZavString& jid)
{
    unsigned int contact = 0;
    {
        CZavLock lock(m_contacts.Lock());
        CXmppContact* c = m_contacts.Get(0, jid);
        if (!c)
            return;
        // With resources present the search starts from 0, so the previous overall status cannot
        // outlive the resource it came from. The stored bare status counts just for a bare JID
        // without resources.
        unsigned int status = (c->resources.empty() && jid.Find(0, CZavString(L"/")) < 0)
                                  ? c->bare.status
                                  : 0;
        for (const CXmppResource& r : c->resources)
            status = XmppPresence::PreferredStatus(status, r.status);
        c->bare.status = status;
        contact = c->contactId;
    }
    // The contact id was copied out so that the host is notified with the table's lock released.
    NotifyStatus(contact);
}

void CXmppAccount::GetContactStatusInfo(unsigned int contact, CContactStatusInfo& info)
{
    // Cleared first, so that an early return leaves the contact offline and without icons rather
    // than with old values.
    info.m_nStatus = 0;
    info.m_statusIcons.RemoveAll();
    info.m_extraIcons.RemoveAll();
    Services::CContactListData* list = ContactList();
    if (!list)
        return;
    CZavString jid;
    list->GetItemString(contact, CZavString(L"Account name"), jid);
    unsigned int base = kXmppKinds[m_nKind].imageBlock;
    bool inGroup = list->GetContactGroup(contact) != 0;
    // The table changes on the account's thread while the GUI asks: read it under its lock,
    // and outside the list's calls so the two locks are never taken the other way round.
    bool known = false;
    unsigned int s = 0;
    if (jid.GetLength())
    {
        CZavLock lock(m_contacts.Lock());
        if (CXmppContact* c = m_contacts.Get(0, jid))
        {
            known = true;
            s = c->bare.status;
        }
    }
    int image = -1;
    if (known && inGroup)
    {
        info.m_nStatus = s;
        // Codes without an image of their own, 1 and 4 among them, leave image at -1 and add no
        // icon. With a block starting at 20, status 7 takes entry 27.
        if (s == 0 || s == 2 || s == 3 || (s >= 5 && s <= 14))
            image = Image(base + s);
    }
    else if (known)
        image = Image(base + 15);
    else
        image = Image(base + (inGroup ? 0 : 15));
    if (image >= 0)
    {
        CZavArray<unsigned int> stack(1);
        stack.Add(static_cast<unsigned int>(image));
        info.m_statusIcons.Add(stack);
    }
    unsigned char sub = 0;
    // The extra icon marks a contact that has not let us see its presence, that is, byte 0 or 2.
    // It needs the byte to be read successfully, so a contact without one gets no mark.
    if (list->GetItemByte(contact, CZavString(L"Subscription"), &sub) && sub != 3 && sub != 1)
    {
        CZavArray<unsigned int> stack(1);
        stack.Add(static_cast<unsigned int>(Image(90)));
        info.m_extraIcons.Add(stack);
    }
}

unsigned int CXmppAccount::OnGetContactStatusInfo(unsigned int contact, CContactStatusInfo* info)
{
    if (info)
        GetContactStatusInfo(contact, *info);
    return 0;
}

// ---- own presence

void CXmppAccount::SendPresence(unsigned int requested, const unsigned short* to, CXmlElement* extra)
{
    // extra belongs to this method from the call on: it is deleted here when nothing can be sent,
    // and otherwise handed to BuildOwn. The caller must not use it afterwards.
    if (m_nState <= 1)
    {
        delete extra;
        return;
    }
    CZavLock lock(m_sendLock); // the status texts may change from a page
    CXmlElement* p = XmppPresence::BuildOwn(requested, m_nExtendedStatus, m_statusMessages, XmppCaps::kOwnCapsNode, to,
                                            extra);
    SendElement(p);
    delete p;
    // A presence directed to one address does not count. EnterInvisible uses this flag to decide
    // whether contacts must first see us leave.
    if (!to)
        m_bPresenceSent = true;
}

void CXmppAccount::BroadcastPresence(unsigned int requested, bool toConferences)
{
    SendPresence(requested, nullptr, nullptr);
    if (!toConferences)
        return;
    // The room names are copied under the table's lock and sent to after it is released, because
    // SendPresence takes the send lock and the two are not to be held together here.
    std::vector<CZavString> rooms;
    {
        CZavLock lock(m_contacts.Lock());
        for (int i = m_contacts.FindNextOfKind(2, 0); i >= 0; i = m_contacts.FindNextOfKind(2, i + 1))
            rooms.push_back(m_contacts.GetAt(i)->jid);
    }
    for (const CZavString& room : rooms)
        SendPresence(requested, room.Data(), nullptr);
}

void CXmppAccount::ApplyStatusWhileOnline(unsigned int status)
{
    if (m_nState < 2)
        return;
    if (status == 4)
        status = 3;
    // m_nInvisible is 0 when no list is in use, 1 while the server's answers are awaited and 2
    // once the list is active.
    unsigned int wasInvisible = m_nInvisible;
    m_nState = XmppPresence::StateOf(status);
    m_nExtendedStatus = XmppPresence::ExtendedValueOf(status);
    if (m_nState == 3)
    {
        // At 1 nothing is sent, because the list does not hide us yet; PrivacyActiveThunk sends
        // the presence when it does. At 2 the new presence can go out at once.
        if (!wasInvisible)
            EnterInvisible();
        else if (m_nInvisible == 2)
            BroadcastPresence(status, true);
        return;
    }
    // The list must be declined before the broadcast, or the server would still hold the new
    // presence back.
    if (wasInvisible)
        LeaveInvisible();
    BroadcastPresence(status, true);
}

// A list that blocks every outgoing presence, made active, then the ordinary presence.
void CXmppAccount::EnterInvisible()
{
    m_nInvisible = 1;
    if (m_bPresenceSent)
    {
        // Contacts saw us: they must see us go before the list hides us.
        CXmlElement gone("presence");
        gone.AddAttributeUtf8("type", "unavailable");
        SendElement(&gone);
        m_bPresenceSent = false;
    }
    int number = NextRequestNumber();
    // Registered before the request is sent, so that the answer finds its handler. The steps are
    // to store the list, activate it in PrivacyListThunk, and announce the presence in
    // PrivacyActiveThunk.
    m_pending.Add(number, 0, PrivacyListThunk, this, nullptr);
    CXmlElement* iq = BuildIq("set", number, nullptr);
    CXmlElement* list = AddQuery(iq, kPrivacyNs)->AddChild("list");
    list->AddAttributeUtf8("name", kInvisibleList);
    // An item without a type applies to everybody, and "presence-out" limits the block to our
    // presence, so messages still pass.
    CXmlElement* item = list->AddChild("item");
    item->AddAttributeUtf8("action", "deny");
    item->AddAttributeUtf8("order", "1");
    item->AddChild("presence-out");
    SendElement(iq);
    delete iq;
}

void CXmppAccount::LeaveInvisible()
{
    // Set before sending: a list answer that arrives later finds a value other than 1 and is
    // ignored.
    m_nInvisible = 0;
    // Declining the active list needs no answer: the presence behind it is processed after it.
    CXmlElement* iq = BuildIq("set", NextRequestNumber(), nullptr);
    AddQuery(iq, kPrivacyNs)->AddChild("active");
    SendElement(iq);
    delete iq;
}

void CXmppAccount::PrivacyListThunk(void* owner, CXmlElement* stanza, uint32_t, uint32_t)
{
    CXmppAccount* self = static_cast<CXmppAccount*>(owner);
    if (self->m_nInvisible != 1)
        return;
    // A missing answer counts as a refusal. The return to 0 lets the next choice of invisible
    // start over, and no presence is sent, so the user is not shown to contacts by a failed
    // attempt.
    if (!stanza || !Utf16EqualsAscii(GetAttribute(stanza, "type"), "result"))
    {
        self->m_nInvisible = 0;
        self->PostWarning(TextNoPrivacy);
        return;
    }
    int number = self->NextRequestNumber();
    self->m_pending.Add(number, 0, PrivacyActiveThunk, self, nullptr);
    CXmlElement* iq = BuildIq("set", number, nullptr);
    AddQuery(iq, kPrivacyNs)->AddChild("active")->AddAttributeUtf8("name", kInvisibleList);
    self->SendElement(iq);
    delete iq;
}

void CXmppAccount::PrivacyActiveThunk(void* owner, CXmlElement* stanza, uint32_t, uint32_t)
{
    CXmppAccount* self = static_cast<CXmppAccount*>(owner);
    if (self->m_nInvisible != 1)
        return;
    if (!stanza || !Utf16EqualsAscii(GetAttribute(stanza, "type"), "result"))
    {
        self->m_nInvisible = 0;
        self->PostWarning(TextNoPrivacy);
        return;
    }
    // Set before the broadcast, now that the server has confirmed the list. The state is tested
    // again because the user may have changed status or gone offline while the answer was on its
    // way.
    self->m_nInvisible = 2;
    if (self->m_nState == 3)
        self->BroadcastPresence(3, true);
}

// ---- subscriptions

void CXmppAccount::SendSubscription(unsigned int contact, const char* type)
{
    // Without a connection, a list or a JID the request is dropped silently; it is not kept for
    // later.
    Services::CContactListData* list = ContactList();
    if (m_nState < 2 || !list)
        return;
    CZavString jid;
    list->GetItemString(contact, CZavString(L"Account name"), jid);
    if (jid.GetLength() == 0)
        return;
    CXmlElement p("presence");
    p.AddAttribute("to", jid.Data());
    p.AddAttributeUtf8("type", type);
    SendElement(&p);
}

void CXmppAccount::ClearAuthorizationRequest(unsigned int contact)
{
    Services::CContactListData* list = ContactList();
    // While offline the mark stays, so the request can still be answered after the next login if
    // the contact is kept.
    if (m_nState < 2 || contact == 0 || !list)
        return;
    CZavString jid;
    list->GetItemString(contact, CZavString(L"Account name"), jid);
    if (!jid.GetLength())
        return;
    CZavLock lock(m_contacts.Lock());
    if (CXmppContact* c = m_contacts.Get(0, jid))
        c->authorizationPending = 0;
}

void CXmppAccount::RunAuthorizationAnswer(unsigned int contact, unsigned int answer)
{
    // Runs on the account's side, after the answer has come through the bus. Accept and decline
    // send the same stanzas as grant and revoke and also clear the pending mark; decline and
    // revoke differ in nothing else.
    switch (answer)
    {
    case AuthRequest: SendSubscription(contact, "subscribe"); break;
    case AuthGrant: SendSubscription(contact, "subscribed"); break;
    case AuthRevoke: SendSubscription(contact, "unsubscribed"); break;
    case AuthAccept:
        SendSubscription(contact, "subscribed");
        ClearAuthorizationRequest(contact);
        break;
    case AuthDecline:
        SendSubscription(contact, "unsubscribed");
        ClearAuthorizationRequest(contact);
        break;
    case AuthIgnore: ClearAuthorizationRequest(contact); break;
    default: break;
    }
}

// The menus run on the window thread: the answer goes to the account's own listener.
void CXmppAccount::PostAuthorization(unsigned int contact, void* account, unsigned int answer)
{
    CXmppAccount* self = FindXmppAccountById(ContextId(account));
    if (!self)
        return;
    // The contact goes first and the answer second; OnOtherEvent reads them in that order, and
    // both are plain numbers, so a swap would not be noticed.
    self->m_pBus->CallListener(self->m_nOwnListener, kXmppKinds[self->m_nKind].guid, CZavString(kAuthorizationEvent),
                               NewEventArgInt(contact), NewEventArgInt(answer), false);
}

// The menu callback carries a contact and a context but no answer, so each answer has a function
// of its own that adds the code.
void CXmppAccount::OnRequestAuthorization(unsigned int contact, void* account)
{
    PostAuthorization(contact, account, AuthRequest);
}

void CXmppAccount::OnGrantAuthorization(unsigned int contact, void* account)
{
    PostAuthorization(contact, account, AuthGrant);
}

void CXmppAccount::OnRevokeAuthorization(unsigned int contact, void* account)
{
    PostAuthorization(contact, account, AuthRevoke);
}

void CXmppAccount::OnAcceptAuthorization(unsigned int contact, void* account)
{
    PostAuthorization(contact, account, AuthAccept);
}

void CXmppAccount::OnDeclineAuthorization(unsigned int contact, void* account)
{
    PostAuthorization(contact, account, AuthDecline);
}

void CXmppAccount::OnIgnoreAuthorization(unsigned int contact, void* account)
{
    PostAuthorization(contact, account, AuthIgnore);
}

unsigned int CXmppAccount::OnOtherEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1,
                                        CEventArg* arg2)
{
    // The casts below rely on PostAuthorization having sent two integer arguments. An event with
    // this name but a missing argument is not handled here and goes on to the tests below.
    if (sender == kXmppKinds[m_nKind].guid && name == CZavString(kAuthorizationEvent) && arg1 && arg2)
    {
        if (s_commandHook)
            s_commandHook(GetCurrentThreadId());
        RunAuthorizationAnswer(static_cast<CEventArgInt*>(arg1)->m_nValue, static_cast<CEventArgInt*>(arg2)->m_nValue);
        return 0;
    }
    if (IsPublishRequest(sender, name))
    {
        if (s_commandHook)
            s_commandHook(GetCurrentThreadId());
        PublishVCard();
        return 0;
    }
    // Whatever is neither an authorization answer nor a publish request is left to the base class,
    // whose result is returned.
    return CAccountBase::OnOtherEvent(sender, name, arg1, arg2);
}
