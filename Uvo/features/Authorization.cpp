// Authorization on the Uvo network: asking a contact, answering a contact's request, and
// the incoming requests and replies shown as messages in the contact's chat.
#include "UvoAccount.h"
#include "ContactListData.h"
#include "ServerEdits.h"
#include "SsiPackets.h"
#include "UvoTexts.h"
#include "Wire.h"

using namespace Services;

namespace
{

const uint32_t kAuthRequestId = 0x18;

// Menu callbacks run on the window's thread; the account's own thread does the work.
void PostToAccount(CUvoAccount* account, const wchar_t* name, unsigned int contact, CEventArg* second)
{
    account->GetBus()->CallListener(account->GetOwnListener(), GUID_ProtoUvo, CZavString(name),
                                    NewEventArgInt(contact), second, false);
}

} // namespace

void PostAuthorizationRequest(CUvoAccount* account, unsigned int contact, const CZavString& reason)
{
    PostToAccount(account, L"Send authorization request", contact, NewEventArgString(reason));
}

void OnAcceptAuthorizationCommand(unsigned int contact, void* context)
{
    if (context)
        PostToAccount(static_cast<CUvoAccount*>(context), L"Answer authorization", contact,
                      NewEventArgInt(CUvoAccount::kAuthAccept));
}

void OnDeclineAuthorizationCommand(unsigned int contact, void* context)
{
    if (context)
        PostToAccount(static_cast<CUvoAccount*>(context), L"Answer authorization", contact,
                      NewEventArgInt(CUvoAccount::kAuthDecline));
}

void OnIgnoreAuthorizationCommand(unsigned int contact, void* context)
{
    if (context)
        PostToAccount(static_cast<CUvoAccount*>(context), L"Answer authorization", contact,
                      NewEventArgInt(CUvoAccount::kAuthIgnore));
}

void CUvoAccount::SendAuthorizationRequest(unsigned int contact, const CZavString& reason)
{
    CContactRecord* record = FindContactByHandle(contact);
    if (!record || !CanEditServerList())
        return;
    CSendAuthRequestPacket packet(0, kAuthRequestId, record->m_screenName, reason);
    SendPacket(packet);
}

void CUvoAccount::AnswerAuthorization(unsigned int contact, unsigned int answer)
{
    CContactRecord* record = FindContactByHandle(contact);
    if (!record || !record->m_flags)
        return;
    if (answer != kAuthIgnore)
    {
        // Offline the answer cannot go: the request stays open.
        if (!CanEditServerList())
            return;
        CSendAuthReplyPacket packet(0, NextEditRequestId(), record->m_screenName, answer == kAuthAccept ? 1 : 0);
        SendPacket(packet);
    }
    record->m_flags = 0;
}

void CUvoAccount::OnAuthorizationRequest(const uint8_t* frame, int size)
{
    CAuthRequestPacket request;
    if (!request.Unpack(frame, size) || request.m_screenName.GetLength() == 0)
        return;
    CZavString text = GetUvoText(38);
    text += request.m_reason;
    DeliverMessage(request.m_screenName, CMessageRecord::KIND_NORMAL, UvoImage(67), text, CZavString());
    CContactRecord* buddy = FindBuddy(request.m_screenName);
    if (buddy && buddy->m_itemType == CContactRecord::kTypeBuddy && (buddy->m_groupId || buddy->m_itemId))
        buddy->m_flags = 1;
}

void CUvoAccount::OnAuthorizationReply(const uint8_t* frame, int size)
{
    CAuthReplyPacket reply;
    if (!reply.Unpack(frame, size))
        return;
    CContactRecord* buddy = FindBuddy(reply.m_screenName);
    if (!buddy || buddy->m_itemType != CContactRecord::kTypeBuddy || (!buddy->m_groupId && !buddy->m_itemId))
        return;
    CZavString text = buddy->m_screenName;
    text += CZavString(L"\n");
    text += GetUvoText(reply.m_granted ? 36 : 37);
    unsigned int icon = UvoImage(reply.m_granted ? 71 : 72);
    if (reply.m_granted)
    {
        for (int i = 0; i < buddy->m_itemChain.GetCount(); ++i)
            if (buddy->m_itemChain[i].GetType() == 0x0066)
            {
                buddy->m_itemChain.RemoveAt(i);
                // No pending entry: its acknowledgement changes nothing here.
                CSsiModifyItemPacket modify(0, NextEditRequestId(), buddy->m_screenName, buddy->m_groupId,
                                            buddy->m_itemId, CContactRecord::kTypeBuddy, buddy->m_itemChain);
                SendPacket(modify);
                break;
            }
    }
    CContactListData* cl = ContactList();
    unsigned int handle = buddy->m_contactHandle;
    CZavString name = buddy->m_screenName;
    if (cl && handle)
    {
        CContactStatusInfo info;
        GetContactStatusInfo(handle, info);
        cl->NotifyContactStatusChanged(handle, info);
    }
    DeliverMessage(name, CMessageRecord::KIND_NORMAL, icon, text, CZavString());
}

bool CUvoAccount::OnFeatureEvent(const CZavString& name, CEventArg* arg1, CEventArg* arg2)
{
    if (OnMenuEvent(name, arg1, arg2) || OnPagesEvent(name, arg1))
        return true;
    if (!arg1 || !arg2)
        return false;
    unsigned int contact = static_cast<CEventArgInt*>(arg1)->m_nValue;
    if (name == CZavString(L"Send authorization request"))
        SendAuthorizationRequest(contact, static_cast<CEventArgString*>(arg2)->m_sText);
    else if (name == CZavString(L"Answer authorization"))
        AnswerAuthorization(contact, static_cast<CEventArgInt*>(arg2)->m_nValue);
    else if (name == CZavString(L"Server list command"))
    {
        unsigned int command = static_cast<CEventArgInt*>(arg2)->m_nValue;
        uint16_t type = static_cast<uint16_t>(command & 0xFF);
        if (command & kListRemove)
            RemoveFromServerList(contact, type);
        else
            AddToServerList(contact, type);
    }
    else
        return false;
    return true;
}
