// The Uvo account's details, search and offline messages (family 0x15).
#include <new>
#include "UvoAccount.h"
#include "ContactListData.h"
#include "ProtocolsManager.h"
#include "MetaPackets.h"
#include "UvoAccountUtil.h"
#include "UvoPages.h"

using namespace Services;
using namespace UvoAccountUtil;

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
unsigned int CUvoAccount::OnGetAccountDetailsDlgInfo(void* pages)
{
    RequestDetails(0);
    if (pages)
        AddDetailsPages(this, *static_cast<CZavArray<ZavTabDlg::IPan*>*>(pages));
    return 0;
}

unsigned int CUvoAccount::OnGetContactDetailsDlgInfo(unsigned int contact, void* pages)
{
    RequestDetails(contact);
    if (pages)
        AddContactDetailsPages(this, contact, *static_cast<CZavArray<ZavTabDlg::IPan*>*>(pages));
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
                           CZavString());
    }
    else if (reply.m_command == 0x0042)
    {
        // Deleted on the server only once they were handed to the contact list; without
        // the service they stay for the next sign-on.
        if (ContactList())
            DeleteOfflineMessages();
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
                RenameContactOnServer(contact, basic.m_nickName);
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
