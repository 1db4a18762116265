// Chat messages: sending with message events and the chat state, and reading incoming
// messages with their extensions into one text for the host.
#include "XmppAccount.h"
#include "PresenceRules.h"
#include "ContactListData.h"
#include "ServiceGuids.h"
#include <string.h>

using namespace XmppJid;

namespace
{
bool NameIs(const CXmlElement* e, const char* name)
{
    return e->m_pName && strcmp(e->m_pName, name) == 0;
}

// Compares the element's own xmlns attribute; a namespace that is merely inherited from a parent
// does not match.
bool NamespaceIs(const CXmlElement* e, const char* ns)
{
    return Utf16EqualsAscii(GetAttribute(e, "xmlns"), ns);
}

// Looks at direct children and returns the first match, so extensions nested deeper are not found.
CXmlElement* ChildWithNs(const CXmlElement* e, const char* name, const char* ns)
{
    for (int i = 0; i < e->m_nChildren; ++i)
        if (NameIs(e->m_ppChildren[i], name) && NamespaceIs(e->m_ppChildren[i], ns))
            return e->m_ppChildren[i];
    return nullptr;
}

// Takes null, so the result of FindChild can be passed straight in; a missing element and one
// without text both give an empty string.
CZavString TextOf(const CXmlElement* e)
{
    return e && e->m_pText ? CZavString(e->m_pText) : CZavString();
}
}

// ---- contact table views

CZavString CXmppAccount::GetFullJid(const CZavString& jid)
{
    // The result stays within 255 characters, both here and after a resource is added. An address
    // with a slash keeps its resource; otherwise the table's best one is appended, so "a@b" with
    // best resource "home" becomes "a@b/home".
    CZavString out = jid.GetLength() > 255 ? jid.Substring(0, 255) : jid;
    if (out.Find(0, CZavString(L"/")) >= 0)
        return out;
    CZavString best = m_contacts.GetBestResource(out);
    if (best.GetLength())
    {
        out += CZavString(L"/") + best;
        if (out.GetLength() > 255)
            out = out.Substring(0, 255);
    }
    return out;
}

unsigned int CXmppAccount::GetContactId(const CZavString& jid)
{
    return m_contacts.GetContactId(jid);
}

CXmppResource* CXmppAccount::FindPresence(const CZavString& jid)
{
    CZavLock lock(m_contacts.Lock());
    // Tries kind 8 before kind 0. A JID without a resource gives the bare entry; one with a
    // resource gives that entry or null, and a slash with nothing after it gives null. There is no
    // fallback from an unknown resource to the bare entry.
    CXmppContact* c = m_contacts.Get(8, jid);
    if (!c)
        c = m_contacts.Get(0, jid);
    if (!c)
        return nullptr;
    if (ResourceSlash(jid) < 0)
        return &c->bare;
    CZavString name = Resource(jid);
    if (name.GetLength() == 0)
        return nullptr;
    for (CXmppResource& r : c->resources)
        if (r.name == name)
            return &r;
    return nullptr;
}

uint64_t CXmppAccount::GetJidFeatures(const CZavString& jid, bool complete)
{
    return JidFeatures(m_contacts, m_caps, jid, complete);
}

// ---- sending

unsigned int CXmppAccount::OnSendMessage(CMessageRecord message)
{
    if (message.m_nKind != 0)
        return 0;
    Services::CContactListData* list = ContactList();
    if (!list)
        return 0;
    CZavString jid;
    list->GetItemString(message.m_nContact, CZavString(L"Account name"), jid);
    // Text is sent just to a JID that the account's own table knows; the host's contact id alone
    // is not enough.
    if (jid.GetLength() && m_contacts.Get(0, jid))
        SendChatMessage(jid, message.m_sText, message.m_nMessageId);
    return 0;
}

// Ties the request number in the stanza to the host's message id, so that AcknowledgeMessage can
// translate a delivery event back. The limit keeps messages that are never acknowledged from
// piling up.
void CXmppAccount::RememberMessageId(int number, unsigned int hostId)
{
    m_messageIds[number] = hostId;
    // Request numbers grow, so the oldest entries are the smallest.
    while (m_messageIds.size() > kMessageIdLimit)
        m_messageIds.erase(m_messageIds.begin());
}

void CXmppAccount::SendChatMessage(const CZavString& jid, const CZavString& text, unsigned int hostMessageId)
{
    // Escaping comes first: if it fails, no request number is used and nothing is remembered or
    // sent.
    char* escaped = XmppPresence::EscapeXmlText(text.Data());
    if (!escaped)
        return;
    // A room address with a resource means one occupant, so that message goes out as "chat" and
    // not "groupchat".
    bool room = m_contacts.Find(2, jid) != 0 && jid.Find(0, CZavString(L"/")) < 0;
    CZavString to = GetFullJid(jid);
    int number = NextRequestNumber();
    // Stored before the stanza is sent, so an acknowledgement finds its entry however quickly it
    // arrives.
    RememberMessageId(number, hostMessageId);
    CXmlElement m("message");
    m.AddAttributeUtf8("type", room ? "groupchat" : "chat");
    m.AddAttribute("to", to.Data());
    AddRequestId(&m, number);
    m.AddChild("body")->SetEscapedText(escaped);
    delete[] escaped;
    uint64_t features = GetJidFeatures(to, true);
    // Bit 0x800 stands for chat states; HandleMessageStanza learns it when a message with a body
    // carries "active". Unknown features count as no support.
    if (XmppCaps::Known(features) && (features & 0x800))
        m.AddChild("active")->AddAttributeUtf8("xmlns", "http://jabber.org/protocol/chatstates");
    CXmlElement* x = m.AddChild("x");
    x->AddAttributeUtf8("xmlns", "jabber:x:event");
    // Asks the other side to report typing, delivery and offline storage. HandleMessageStanza
    // takes the delivered and offline reports and matches them by their "zav_" id.
    x->AddChild("composing");
    x->AddChild("delivered");
    x->AddChild("offline");
    SendElement(&m);
}

void CXmppAccount::AcknowledgeMessage(unsigned int contact, int requestNumber)
{
    if (contact == 0)
        return;
    auto it = m_messageIds.find(requestNumber);
    if (it == m_messageIds.end())
        return;
    unsigned int hostId = it->second;
    // Removed before the host is told, so the second of two reports, say offline and then
    // delivered, finds nothing and the host hears once. With contact 0 the entry stays.
    m_messageIds.erase(it);
    if (Services::CContactListData* list = ContactList())
        list->MessageAckReceived(contact, hostId);
}

bool CXmppAccount::IsOwnServerOrSubdomain(const CZavString& jid)
{
    if (jid.Find(0, CZavString(L"@")) >= 0)
        return false;
    std::wstring host = Lowered(BareForm(jid));
    std::wstring own = Lowered(GetServer());
    // An empty server name must stop here, because every host ends with the empty string.
    if (own.empty())
        return false;
    if (host == own)
        return true;
    // The character before the suffix must be a dot. With "example.org" as own server,
    // "chat.example.org" passes, but "myexample.org" has 'y' there and fails. The length test
    // keeps that index in range and asks for at least one character before the dot.
    return host.size() > own.size() + 1 && host.compare(host.size() - own.size(), own.size(), own) == 0 &&
           host[host.size() - own.size() - 1] == L'.';
}

// ---- receiving

void CXmppAccount::HandleMessageStanza(CXmlElement* stanza)
{
    const unsigned short* fromText = GetAttribute(stanza, "from");
    if (!fromText)
        return;
    CZavString from(fromText);
    if (ChildWithNs(stanza, "x", "zav:x:gotaccount"))
    {
        // A grant only for someone the user already keeps in the roster.
        if (IsRosterContact(from))
        {
            CXmlElement p("presence");
            p.AddAttribute("to", fromText);
            p.AddAttributeUtf8("type", "subscribed");
            SendElement(&p);
        }
        return;
    }
    // Errors, in-band data and pubsub events end here, before any receipt or delivery report could
    // be sent for them.
    if (FindChild(stanza, "error") || Utf16EqualsAscii(GetAttribute(stanza, "type"), "error") ||
        ChildWithNs(stanza, "data", "http://jabber.org/protocol/ibb") ||
        ChildWithNs(stanza, "event", "http://jabber.org/protocol/pubsub#event"))
        return;
    CXmlElement* bodyElement = FindChild(stanza, "body");
    CZavString body = TextOf(bodyElement);
    bool hasBody = body.GetLength() != 0;
    CZavString text = body;
    CZavString subject = TextOf(FindChild(stanza, "subject"));
    // Subject "Hi" with body "Yo" gives "Subject: Hi", a line break and "Yo". A subject without a
    // body becomes the whole text.
    if (subject.GetLength())
        text = hasBody ? CZavString(L"Subject: ") + subject + CZavString(L"\r\n") + body : subject;
    if (text.GetLength())
        if (CXmlElement* addresses = ChildWithNs(stanza, "addresses", "http://jabber.org/protocol/address"))
            for (int i = 0; i < addresses->m_nChildren; ++i)
            {
                CXmlElement* a = addresses->m_ppChildren[i];
                const unsigned short* jid = GetAttribute(a, "jid");
                if (!NameIs(a, "address") || !Utf16EqualsAscii(GetAttribute(a, "type"), "ofrom") || !jid)
                    continue;
                // Only the own server may say who a relayed message is from.
                if (!IsOwnServerOrSubdomain(from))
                    break;
                // The line names the relaying address, so it must be built before from is
                // replaced. From here on the table lookups, the roster check, the replies and the
                // delivery use the original sender.
                text = CZavString(L"Message redirected from: ") + from + CZavString(L"\r\n") + text;
                from = CZavString(jid);
                break;
            }
    CXmppContact* contact = m_contacts.Get(0, from);
    if (!contact)
        contact = m_contacts.Get(8, from);
    bool inRoster = IsRosterContact(from);
    unsigned int hostContact = m_contacts.GetContactId(from);
    if (contact && hasBody && ChildWithNs(stanza, "active", "http://jabber.org/protocol/chatstates"))
        if (CXmppResource* r = FindPresence(from))
            r->learnedFeatures |= 0x800;
    const unsigned short* id = GetAttribute(stanza, "id");
    if (ChildWithNs(stanza, "request", "urn:xmpp:receipts"))
    {
        // Receipts tell that the account is here: only contacts of the roster get them.
        if (inRoster)
        {
            CXmlElement r("message");
            r.AddAttribute("to", from.Data());
            // The id goes out twice, on the stanza and inside "received"; without an id the
            // receipt carries none.
            if (id)
                r.AddAttribute("id", id);
            CXmlElement* received = r.AddChild("received");
            received->AddAttributeUtf8("xmlns", "urn:xmpp:receipts");
            if (id)
                received->AddAttribute("id", id);
            SendElement(&r);
        }
        // The support bit is learned from anyone with a presence entry, whether or not a receipt
        // was sent.
        if (CXmppResource* res = FindPresence(from))
            res->learnedFeatures |= 0x40000000;
    }
    bool deliveredSent = false;
    bool conference = false;
    // Extensions are applied in document order, and each one works on the text left by those
    // before it. Replies already sent are not undone when a later one drops the message.
    for (int i = 0; i < stanza->m_nChildren; ++i)
    {
        CXmlElement* x = stanza->m_ppChildren[i];
        if (!NameIs(x, "x"))
            continue;
        if (NamespaceIs(x, "zav:x:specmsg"))
        {
            // This text replaces everything gathered so far, the subject and redirect lines
            // included. An empty element drops the whole message; the encrypted case below does
            // the same.
            if (!x->m_pText || !*x->m_pText)
                return;
            text = CZavString(x->m_pText);
        }
        else if (NamespaceIs(x, "jabber:x:encrypted"))
        {
            if (!x->m_pText || !*x->m_pText)
                return;
            text = CZavString(L"-----BEGIN PGP MESSAGE-----\r\n\r\n") + CZavString(x->m_pText) +
                   CZavString(L"\r\n-----END PGP MESSAGE-----\r\n");
        }
        else if (NamespaceIs(x, "jabber:x:event"))
        {
            // The same element has two meanings. Next to a body it asks for a report, answered
            // once per message and just to roster contacts; without a body it is the report on a
            // message we sent.
            if (hasBody)
            {
                if (!deliveredSent && FindChild(x, "delivered") && inRoster)
                {
                    deliveredSent = true;
                    CXmlElement m("message");
                    m.AddAttribute("to", from.Data());
                    CXmlElement* ev = m.AddChild("x");
                    ev->AddAttributeUtf8("xmlns", "jabber:x:event");
                    ev->AddChild("delivered");
                    ev->AddChild("id", id ? id : reinterpret_cast<const unsigned short*>(L""));
                    SendElement(&m);
                }
            }
            else if (FindChild(x, "delivered") || FindChild(x, "offline"))
            {
                CXmlElement* idChild = FindChild(x, "id");
                if (idChild && idChild->m_pText)
                {
                    // The number after "zav_", bounded as request numbers are.
                    int number = -1;
                    const unsigned short* t = idChild->m_pText;
                    // The tests stop at the first mismatch, so a text shorter than the prefix is
                    // not read past its end.
                    if (t[0] == 'z' && t[1] == 'a' && t[2] == 'v' && t[3] == '_')
                    {
                        long long n = 0;
                        const unsigned short* p = t + 4;
                        // The loop stops once n passes 0x7FFFFFFF, at most one digit too far, so n
                        // cannot overflow. "zav_12" gives 12, while "zav_12x" and "zav_2147483648"
                        // give -1 and are ignored.
                        for (; *p >= '0' && *p <= '9' && n <= 0x7FFFFFFF; ++p)
                            n = n * 10 + (*p - '0');
                        number = (*p == 0 && n <= 0x7FFFFFFF) ? static_cast<int>(n) : -1;
                    }
                    if (number != -1)
                        AcknowledgeMessage(hostContact, number);
                }
            }
        }
        else if (NamespaceIs(x, "jabber:x:oob"))
        {
            CZavString url = TextOf(FindChild(x, "url"));
            if (url.GetLength())
                text = text.GetLength() ? url + CZavString(L"\r\n") + text : url;
        }
        else if (NamespaceIs(x, "jabber:x:conference"))
            conference = true;
    }
    // A conference extension suppresses the message even when it has text.
    if (conference || text.GetLength() == 0)
        return;
    unsigned short* crlf = LfToCrLf(text.Data());
    CZavString delivered(crlf);
    delete[] crlf;
    // If the conversion leaves nothing, a single space is delivered in place of an empty message.
    if (delivered.GetLength() == 0)
        delivered = CZavString(L" ");
    CZavString resource = Resource(from);
    if (contact && resource.GetLength() && !contact->resources.empty())
        for (size_t i = 0; i < contact->resources.size(); ++i)
            if (contact->resources[i].name == resource)
            {
                // Stored as an index into resources, not as a name, so it means something just as
                // long as that order stands. A sender without a resource leaves the old value.
                contact->lastMessageResource = static_cast<int>(i);
                break;
            }
    DeliverMessage(from, 0, 0xFFFFFFFFu, delivered, CZavString());
}
