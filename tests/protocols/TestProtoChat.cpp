// The test plug-in as a chat peer: once a test turns it on, every message it is asked to
// send is acknowledged, and the test can make a contact write or type, all through the
// contact-list data service as a real account does.
#include <windows.h>
#include <time.h>
#include "ServicesManager.h"
#include "ContactListData.h"
#include "EventArg.h"
#include "ServiceGuids.h"

namespace
{
Services::CServicesManager* s_pBus = nullptr;
bool s_bChat = false;

Services::CContactListData* ContactList()
{
    return s_pBus ? static_cast<Services::CContactListData*>(s_pBus->GetService(GUID_ContactList)) : nullptr;
}
} // namespace

// Called by every account for every request, on the account's listener thread.
void TestProtoChat_OnRequest(Services::CServicesManager* bus, const CZavString& name, CEventArg* arg1)
{
    s_pBus = bus;
    if (!s_bChat || !arg1 || !(name == CZavString(L"Send message")))
        return;
    const CMessageRecord& message = static_cast<CEventArgMessage*>(arg1)->m_message;
    if (Services::CContactListData* list = ContactList())
        list->MessageAckReceived(message.m_nContact, message.m_nMessageId);
}

extern "C" void TestProto_ActAsPeer(int on)
{
    s_bChat = on != 0;
}

// A message from the contact, as the network would deliver it.
extern "C" void TestProto_Deliver(unsigned int contactId, const wchar_t* text)
{
    Services::CContactListData* list = ContactList();
    if (!list)
        return;
    CMessageRecord message;
    message.m_nContact = contactId;
    message.m_time = CZavTime(static_cast<unsigned int>(time(nullptr)));
    message.m_sText = CZavString(text);
    list->MessageReceived(contactId, message);
}

// The contact's typing notification with the value the test gives.
extern "C" void TestProto_PostTyping(unsigned int contactId, unsigned int value)
{
    if (Services::CContactListData* list = ContactList())
        list->TypingNotification(contactId, value);
}
