// vCards: fetching a contact's or the own vCard into the details keys, and publishing the own.
#include "XmppAccount.h"
#include "VCardRules.h"
#include "ContactListData.h"
#include "ProtocolsManager.h"
#include "ServiceGuids.h"
#include "BusNames.h"
#include "EventArg.h"

using namespace XmppJid;

namespace
{
// Fetches vCards into the stored details and sends the own one back. RequestVCard registers a
// pending entry and sends the query; the answer reaches OnVCardResult, which fills a contact's
// list item or the account's properties through two adapters of one interface. PublishVCard builds
// the outgoing vCard from the account's keys and the last fetched copy, m_pOwnVCard; without that
// copy it fetches first and is called again when the answer arrives. A publish can also be started
// by a bus event, posted by PostPublishVCard and recognized by IsPublishRequest.
const wchar_t kPublishEvent[] = L"Xmpp publish vcard";

// A contact's details: its host item's properties.
class CItemDetails : public XmppVCard::MDetails
{
public:
    // The list is used without a check, so callers must have tested it: OnVCardResult returns
    // early when the service is missing.
    CItemDetails(Services::CContactListData* list, unsigned int item) : m_pList(list), m_nItem(item) {}
    bool GetString(const wchar_t* key, CZavString& out) override { return m_pList->GetItemString(m_nItem, CZavString(key), out); }
    bool GetWord(const wchar_t* key, unsigned short& out) override { return m_pList->GetItemWord(m_nItem, CZavString(key), &out); }
    bool GetByte(const wchar_t* key, unsigned char& out) override { return m_pList->GetItemByte(m_nItem, CZavString(key), &out); }
    void SetString(const wchar_t* key, const CZavString& value) override { m_pList->SetItemString(m_nItem, CZavString(key), value); }
    void SetWord(const wchar_t* key, unsigned short value) override { m_pList->SetItemWord(m_nItem, CZavString(key), &value); }
    void SetByte(const wchar_t* key, unsigned char value) override { m_pList->SetItemByte(m_nItem, CZavString(key), &value); }

private:
    Services::CContactListData* m_pList;
    unsigned int m_nItem;
};

// The own details: the account's properties.
class CAccountDetails : public XmppVCard::MDetails
{
public:
    CAccountDetails(Services::CProtocolsManager* pm, unsigned int account) : m_pPm(pm), m_nAccount(account) {}
    bool GetString(const wchar_t* key, CZavString& out) override { return m_pPm->GetAccountString(m_nAccount, CZavString(key), out); }
    bool GetWord(const wchar_t* key, unsigned short& out) override { return m_pPm->GetAccountWord(m_nAccount, CZavString(key), &out); }
    bool GetByte(const wchar_t* key, unsigned char& out) override { return m_pPm->GetAccountByte(m_nAccount, CZavString(key), &out); }
    void SetString(const wchar_t* key, const CZavString& value) override { m_pPm->SetAccountString(m_nAccount, CZavString(key), &value); }
    void SetWord(const wchar_t* key, unsigned short value) override { m_pPm->SetAccountWord(m_nAccount, CZavString(key), &value); }
    void SetByte(const wchar_t* key, unsigned char value) override { m_pPm->SetAccountByte(m_nAccount, CZavString(key), &value); }

private:
    Services::CProtocolsManager* m_pPm;
    unsigned int m_nAccount;
};
}

// Compares the bare JID as a prefix, ignoring case, then looks at the character after it. With an
// own JID of 8 characters, a sender of just these 8 matches, and so does one with a slash at index
// 8; a longer name that merely starts the same is refused.
bool CXmppAccount::IsOwnJidOrResource(const unsigned short* jid)
{
    if (!jid)
        return false;
    CZavString own = BareJid();
    CZavString from(jid);
    // An empty own JID would be a prefix of every sender, so it is refused here.
    if (own.GetLength() == 0 || from.GetLength() < own.GetLength())
        return false;
    if (!EqualNoCase(from.Substring(0, own.GetLength()), own))
        return false;
    return from.GetLength() == own.GetLength() || from.Data()[own.GetLength()] == '/';
}

int CXmppAccount::RequestVCard(const CZavString& jid)
{
    int number = NextRequestNumber();
    bool own = IsOwnBareJid(jid.Data()) && jid.Find(0, CZavString(L"/")) < 0;
    // The entry exists before the iq goes out, under the same number the iq carries.
    m_pending.Add(number, own ? 4 : 0, VCardResultThunk, this, jid.Data());
    CXmlElement* iq = BuildIq("get", number, jid.Data());
    CXmlElement* v = iq->AddChild("vCard");
    v->AddAttributeUtf8("xmlns", "vcard-temp");
    v->AddAttributeUtf8("prodid", "-//HandGen//NONSGML vGen v1.0//EN");
    v->AddAttributeUtf8("version", "2.0");
    SendElement(iq);
    delete iq;
    return number;
}

void CXmppAccount::VCardResultThunk(void* owner, CXmlElement* stanza, uint32_t, uint32_t)
{
    static_cast<CXmppAccount*>(owner)->OnVCardResult(stanza);
}

void CXmppAccount::OnVCardResult(CXmlElement* iq)
{
    Services::CContactListData* list = ContactList();
    Services::CProtocolsManager* pm = ProtocolsManager();
    const unsigned short* type = iq ? GetAttribute(iq, "type") : nullptr;
    const unsigned short* from = iq ? GetAttribute(iq, "from") : nullptr;
    if (!list || !pm || !type || !from)
        return;
    bool own = IsOwnJidOrResource(from);
    // A sender without a contact id gives 0 and is dropped below.
    unsigned int contact = own ? 0 : m_contacts.GetContactId(CZavString(from));
    if (!own && !contact)
        return;
    bool result = Utf16EqualsAscii(type, "result");
    CXmlElement* vcard = result ? FindChild(iq, "vCard") : nullptr;
    if (own)
    {
        // Kept for the next publish, which sends back what the keys do not stand for.
        delete m_pOwnVCard;
        // A result without a vCard leaves an empty element, which counts as fetched; an error
        // leaves null, so that the next publish fetches again.
        m_pOwnVCard = vcard ? XmppVCard::Clone(vcard) : (result ? new CXmlElement("vCard") : nullptr);
        if (m_bPublishWaits)
        {
            // Fetched only to publish: the keys hold the user's edits, which must stay.
            m_bPublishWaits = false;
            // m_pOwnVCard is set by now, so PublishVCard does not fetch a second time. After an
            // error the waiting publish is dropped.
            if (result)
                PublishVCard();
            return;
        }
    }
    if (contact)
    {
        CItemDetails details(list, contact);
        XmppVCard::Reset(details);
        if (result)
            XmppVCard::Store(vcard, details);
    }
    if (own)
    {
        CAccountDetails details(pm, m_nAccountId);
        XmppVCard::Reset(details);
        if (result)
            XmppVCard::Store(vcard, details);
    }
    // The events are raised only for a result, and only after the keys are written, so that
    // listeners read the new values.
    if (!result)
        return;
    if (contact)
        m_pBus->CallListener(m_nOwnerListener, kXmppKinds[m_nKind].guid, CZavString(BusName::ContactDetailsReceived),
                             NewEventArgInt(m_nAccountId), NewEventArgInt(contact), false);
    if (own)
        PostToOwner(BusName::DetailsReceived, nullptr);
}

void CXmppAccount::PublishVCard()
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    // Below state 2 the request is dropped, not kept for later: m_bPublishWaits stays untouched.
    if (!pm || m_nState < 2)
        return;
    if (!m_pOwnVCard)
    {
        // What the server holds beyond the keys (a photo, further numbers) comes back first.
        m_bPublishWaits = true;
        RequestVCard(BareJid());
        return;
    }
    CAccountDetails details(pm, m_nAccountId);
    int number = NextRequestNumber();
    m_pending.Add(number, 5, VCardPublishedThunk, this, nullptr);
    // Without an addressee the server takes the iq as meant for the sender's own account.
    CXmlElement* iq = BuildIq("set", number, nullptr);
    iq->AddChild(XmppVCard::Build(details, m_pOwnVCard));
    SendElement(iq);
    delete iq;
}

void CXmppAccount::VCardPublishedThunk(void*, CXmlElement*, uint32_t, uint32_t)
{
    // A failed publish is not reported.
}

void CXmppAccount::PostPublishVCard()
{
    // The sender GUID and the name form the pair that IsPublishRequest tests, so both places must
    // change together.
    m_pBus->CallListener(m_nOwnListener, kXmppKinds[m_nKind].guid, CZavString(kPublishEvent), nullptr, nullptr, false);
}

bool CXmppAccount::IsPublishRequest(const ZAV_GUID& sender, const CZavString& name)
{
    return sender == kXmppKinds[m_nKind].guid && name == CZavString(kPublishEvent);
}
