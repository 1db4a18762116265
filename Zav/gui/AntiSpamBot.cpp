#include "AntiSpamBot.h"
#include "BusRecords.h"
#include "ContactListData.h"
#include "CoreServices.h"
#include "GlobalSettings.h"
#include "LogItems.h"
#include "ProtocolsManager.h"
#include "ServiceGuids.h"
#include <windows.h>
#include <vector>

unsigned int g_nAntiSpamListLimit = 4096;

namespace
{
// The program's settings, or their defaults when it has none.
const CGlobalSettings& Settings()
{
    if (CGlobalSettings* settings = GetGlobalSettings())
        return *settings;
    static CGlobalSettings s_defaults;
    static LONG s_loaded = 0;
    if (InterlockedCompareExchange(&s_loaded, 1, 0) == 0)
        s_defaults.Load(nullptr);
    return s_defaults;
}

} // namespace

bool IsAntiSpamAnswer(const CZavString& reply, const CZavString& answer)
{
    if (answer.GetLength() == 0)
        return false;
    int length = reply.GetLength();
    if (length != answer.GetLength())
        return false;
    const unsigned short* r = reply.Data();
    const unsigned short* a = answer.Data();
    const wchar_t* upper = UpperCaseTable();
    for (int i = 0; i < length; ++i)
        if (upper[r[i]] != upper[a[i]])
            return false;
    return true;
}

CAntiSpamBot::CAntiSpamBot(Services::CServicesManager* bus) : m_pBus(bus ? bus : &g_ServicesManager)
{
    for (CZavArray<unsigned int>& list : m_lists)
        list = CZavArray<unsigned int>(1);
}

CAntiSpamBot::~CAntiSpamBot()
{
}

int CAntiSpamBot::Find(const CZavArray<unsigned int>& list, unsigned int contact)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list[i] == contact)
            return i;
    return -1;
}

void CAntiSpamBot::AddBounded(CZavArray<unsigned int>& list, unsigned int contact)
{
    while (list.GetCount() > 0 && static_cast<unsigned int>(list.GetCount()) >= g_nAntiSpamListLimit)
        list.RemoveAt(0);
    list.Add(contact);
}

unsigned int CAntiSpamBot::Check(unsigned int contact, const CMessageRecord& message)
{
    const CGlobalSettings::CAntiSpamPart& settings = Settings().m_antiSpam;
    if (!settings.m_bEnabled)
        return 1;
    CZavString reply;
    bool replying = false;
    {
        CZavLock guard(m_lock);
        CZavArray<unsigned int>& asked = m_lists[LIST_ASKED];
        CZavArray<unsigned int>& passed = m_lists[LIST_PASSED];
        CZavArray<unsigned int>& failed = m_lists[LIST_FAILED];
        int at;
        if (Find(failed, contact) >= 0)
            return 0;
        if ((at = Find(passed, contact)) >= 0)
        {
            passed.RemoveAt(at);
            return 1;
        }
        if ((at = Find(asked, contact)) >= 0)
        {
            asked.RemoveAt(at);
            if (IsAntiSpamAnswer(message.m_sText, settings.m_strAnswer))
            {
                AddBounded(passed, contact);
                reply = settings.m_strConfirmation;
                replying = true;
            }
            else
                AddBounded(failed, contact);
        }
        else
        {
            // Asked once: until the sender replies (or the lists are emptied) no second question.
            AddBounded(asked, contact);
            reply = settings.m_strQuestion;
            replying = true;
        }
    }
    if (replying)
        SendReply(reply, contact);
    return 0;
}

void CAntiSpamBot::OnSettingChanged(unsigned int code)
{
    CZavLock guard(m_lock);
    if (code == 19)
    {
        for (CZavArray<unsigned int>& list : m_lists)
            list.RemoveAll();
    }
    else if (code == 21)
        m_lists[LIST_ASKED].RemoveAll();
}

void CAntiSpamBot::SendReply(const CZavString& text, unsigned int contact)
{
    CMessageRecord record;
    record.m_nContact = contact;
    record.m_nMessageId = 0;
    record.m_nKind = CMessageRecord::KIND_NORMAL;
    record.m_nIcon = 0;
    record.m_time = CZavTime();
    record.m_sText = text;
    Services::CContactListData* list = static_cast<Services::CContactListData*>(m_pBus->GetService(GUID_ContactList));
    Services::CProtocolsManager* manager =
        static_cast<Services::CProtocolsManager*>(m_pBus->GetService(GUID_ProtocolsManager));
    if (!list || !manager)
        return;
    manager->SendMessage(list->GetItemAccount(contact), &record, true);
}

int CAntiSpamBot::GetListCount(int list)
{
    CZavLock guard(m_lock);
    return list >= 0 && list < 3 ? m_lists[list].GetCount() : 0;
}

bool CAntiSpamBot::IsListed(int list, unsigned int contact)
{
    CZavLock guard(m_lock);
    return list >= 0 && list < 3 && Find(m_lists[list], contact) >= 0;
}
