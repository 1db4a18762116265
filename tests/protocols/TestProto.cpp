// A protocol plug-in for the tests: serves its variant's protocols, answers the account
// requests the tests need and records every request it gets, in arrival order.
//   variant 1 (TestProto): the maker's XMPP protocol and Uvo.
//   variant 2 (TestProtoB): Uvo again (the earlier plug-in keeps it) and two protocols
//   that sort by GUID.
//   variant 3 (NoDestroy): one protocol, and no DestroyAccountFunc export.
#include <windows.h>
#include <stdio.h>
#include "ServicesManager.h"
#include "ProtocolsManager.h"
#include "PopupMenuModel.h"
#include "UI/ZavWMUI_Dlg.h"

// The program tests' part (TestProtoProgram.cpp).
void TestProtoProgramOnRequest(const ZAV_GUID& protocol, Services::CServicesManager* bus, unsigned int accountId,
                               unsigned int ownerListener, const CZavString& name, CEventArg* arg1);

#ifndef TESTPROTO_VARIANT
#define TESTPROTO_VARIANT 1
#endif

// The chat peer's part (TestProtoChat.cpp).
void TestProtoChat_OnRequest(Services::CServicesManager* bus, const CZavString& name, CEventArg* arg1);
// Beside this file (TestProtoPosts.cpp): how an account answers "Stop search".
unsigned int TestProtoStopSearch(unsigned int accountId);
unsigned int TestProtoFillFindMenu(CPopupMenu* menu);

namespace
{

CZavCriticalSection& LogLock()
{
    static CZavCriticalSection s_lock;
    return s_lock;
}

CZavArray<CZavString>& Log()
{
    static CZavArray<CZavString> s_log(50);
    return s_log;
}

void Record(const CZavString& line)
{
    CZavLock lock(LogLock());
    Log().Add(line);
}

unsigned int s_nDelayMs = 0;
// What "Get contact status info" answers, by contact id: status and the one left image.
struct ContactAnswer
{
    unsigned int contactId;
    unsigned int status;
    unsigned int image;
};
CZavArray<ContactAnswer>& ContactAnswers()
{
    static CZavArray<ContactAnswer> s_answers(10);
    return s_answers;
}
// Items the menu requests add: that many without an id (root and group menus), or with
// ids from 4500 (contact menu); -1: the title and the one item every filled record gets.
int s_nMenuItems = -1;
int s_nRefuse = 0;
int s_nLive = 0;

// One request the tests hold back by name, past the bus's wait.
CZavString s_delayedRequest;
unsigned int s_nDelayedMs = 0;
long s_nAnswered = 0; // handlers that ran to their end
long s_nLivePages = 0;

unsigned int DelayFor(const CZavString& name)
{
    CZavLock lock(LogLock());
    return s_nDelayedMs && name == s_delayedRequest ? s_nDelayedMs : 0;
}

// A settings page as a plug-in adds one; it counts itself so a test sees every one freed.
class CTestPage final : public UI::CZavWMUI_SettingsPan
{
public:
    CTestPage() { CZavCriticalSection::InterlockedIncrement(&s_nLivePages); }
    ~CTestPage() override { CZavCriticalSection::InterlockedDecrement(&s_nLivePages); }
    CZavString GetTitle() override { return CZavString(L"Test page"); }
    CZavArray<int> GetIcons() override { return CZavArray<int>(10); }
    ZavTabDlg::TDialogInfo GetDialog() override
    {
        ZavTabDlg::TDialogInfo info = {nullptr, 0};
        return info;
    }
};

template <class T>
T* AddressIn(CEventArg* arg)
{
    return arg ? reinterpret_cast<T*>(static_cast<uintptr_t>(static_cast<CEventArgInt*>(arg)->m_nValue)) : nullptr;
}

// Fills what a request's handler fills: menus get a title and an item, page arrays two pages.
void FillRecord(const CZavString& name, CEventArg* arg1, CEventArg* arg2)
{
    const wchar_t* const menusInArg2[] = {L"Init root menu", L"Init group menu", L"Init contact menu",
                                          L"Init message window menu"};
    for (const wchar_t* menuName : menusInArg2)
    {
        if (name == CZavString(menuName) && arg2 && s_nMenuItems < 0)
        {
            CPopupMenu* menu = AddressIn<CPopupMenu>(arg2);
            menu->m_title = CZavString(L"filled by ") + name;
            menu->AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, CZavString(L"item"), 1, nullptr, nullptr, false));
        }
    }
    if (name == CZavString(L"Get status menu info") && arg1)
    {
        CPopupMenu* menu = AddressIn<CPopupMenu>(arg1);
        menu->m_title = CZavString(L"filled by ") + name;
        menu->AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, CZavString(L"item"), 1, nullptr, nullptr, false));
    }
    if (name == CZavString(L"Get images") && arg1)
        AddressIn<CAccountImages>(arg1)->Add(7);
    if (name == CZavString(L"Get contact status info") && arg2)
        AddressIn<CContactStatusInfo>(arg2)->m_nStatus = 9;
    CPageArray* pages = nullptr;
    if (name == CZavString(L"Get account details dlg info") || name == CZavString(L"Get options dlg info"))
        pages = AddressIn<CPageArray>(arg1);
    if (name == CZavString(L"Get contact details dlg info") || name == CZavString(L"Get find user dlg info"))
        pages = AddressIn<CPageArray>(arg2);
    if (pages)
    {
        pages->Add(new CTestPage);
        pages->Add(new CTestPage);
    }
}

// What each request carries, as the account base class reads it.
enum ArgKind { None, Int, Addr, Text, Message };
struct RequestShape
{
    const wchar_t* name;
    ArgKind arg1;
    ArgKind arg2;
};
const RequestShape kShapes[] = {
    {L"Create before", None, None},
    {L"Create after", None, None},
    {L"Destroy", None, None},
    {L"Get account name", Addr, None},
    {L"Set status", Int, None},
    {L"Get status", None, None},
    {L"Get status info", Int, Addr},
    {L"Get status menu info", Addr, Int},
    {L"Get contact status info", Int, Addr},
    {L"Get options dlg info", Addr, None},
    {L"Init root menu", None, Addr},
    {L"Init group menu", Int, Addr},
    {L"Init contact menu", Int, Addr},
    {L"Init message window menu", Int, Addr},
    {L"Create group", Text, None},
    {L"Rename group", Int, Text},
    {L"Delete group", Int, None},
    {L"Rename contact", Int, Text},
    {L"Move contact", Int, Int},
    {L"Delete contact", Int, None},
    {L"Send message", Message, None},
    {L"Get account details dlg info", Addr, None},
    {L"Get contact details dlg info", Int, Addr},
    {L"Lang change", Text, None},
    {L"Get find user dlg info", None, Addr},
    {L"Search", Int, None},
    {L"Init find menu", Int, Int},
    {L"Contact added to not in list", Int, None},
    {L"Typing notification", Int, Int},
    {L"Get images", Addr, None},
};

CZavString Describe(ArgKind kind, CEventArg* arg)
{
    if (!arg)
        return CZavString(L"-");
    wchar_t text[32];
    switch (kind)
    {
    case Int:
        swprintf(text, 32, L"%u", static_cast<CEventArgInt*>(arg)->m_nValue);
        return CZavString(text);
    case Addr:
        return CZavString(L"@");
    case Text:
        return CZavString(L"'") + static_cast<CEventArgString*>(arg)->m_sText + CZavString(L"'");
    case Message:
    {
        // The addressee follows the text when the record names one.
        const CMessageRecord& message = static_cast<CEventArgMessage*>(arg)->m_message;
        CZavString line = CZavString(L"m'") + message.m_sText + CZavString(L"'");
        if (message.m_nContact)
        {
            swprintf(text, 32, L"@%u", message.m_nContact);
            line += CZavString(text);
        }
        return line;
    }
    default:
        return CZavString(L"?");
    }
}

class CTestAccount final : public Services::MEventListener
{
public:
    CTestAccount(const ZAV_GUID& protocol, Services::CServicesManager* bus, unsigned int accountId,
                 unsigned int ownerListener)
        : m_protocol(protocol), m_pBus(bus), m_nAccountId(accountId), m_nOwnerListener(ownerListener),
          m_nOwnListener(0), m_nStatus(0)
    {
        wchar_t text[32];
        swprintf(text, 32, L"acct%08X", accountId);
        m_name = CZavString(text);
        m_nOwnListener = m_pBus->CreateListener(this, CZavString());
    }

    ~CTestAccount() { m_pBus->DestroyListener(m_nOwnListener); }

    unsigned int OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override
    {
        ArgKind k1 = arg1 ? Int : None, k2 = arg2 ? Int : None;
        for (unsigned int i = 0; i < sizeof(kShapes) / sizeof(kShapes[0]); ++i)
        {
            if (name == CZavString(kShapes[i].name))
            {
                k1 = kShapes[i].arg1;
                k2 = kShapes[i].arg2;
                break;
            }
        }
        if (name == CZavString(L"(drain)"))
            return 0; // the tests' way of waiting for the queue
        wchar_t id[16];
        swprintf(id, 16, L"%08X", m_nAccountId);
        CZavString line = CZavString(id) + CZavString(L"|") + name + CZavString(L"|") + Describe(k1, arg1) +
                          CZavString(L"|") + Describe(k2, arg2);
        if (sender != GUID_ProtocolsManager)
            line += CZavString(L"|from ") + sender.GetString();
        Record(line);
        TestProtoProgramOnRequest(m_protocol, m_pBus, m_nAccountId, m_nOwnerListener, name, arg1);
        unsigned int result = Answer(sender, name, arg1, arg2);
        TestProtoChat_OnRequest(m_pBus, name, arg1);
        CZavCriticalSection::InterlockedIncrement(&s_nAnswered);
        return result;
    }

    unsigned int Answer(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2)
    {
        (void)sender;
        unsigned int delay = DelayFor(name);
        if (delay)
            Sleep(delay);
        FillRecord(name, arg1, arg2);

        Services::CProtocolsManager* manager =
            static_cast<Services::CProtocolsManager*>(m_pBus->GetService(GUID_ProtocolsManager));
        if (name == CZavString(L"Create before") && manager)
        {
            // An account reads its settings while it is being created, through the manager.
            CZavString stored;
            if (manager->GetAccountString(m_nAccountId, CZavString(L"Name"), stored))
                m_name = stored;
            return 0;
        }
        if (name == CZavString(L"Destroy") && manager)
        {
            unsigned int one = 1;
            manager->SetAccountDWord(m_nAccountId, CZavString(L"Destroyed"), &one);
            return 0;
        }
        if (name == CZavString(L"Get account name") && arg1)
        {
            if (s_nDelayMs)
                Sleep(s_nDelayMs);
            CZavString* out =
                reinterpret_cast<CZavString*>(static_cast<uintptr_t>(static_cast<CEventArgInt*>(arg1)->m_nValue));
            *out = m_name;
            return 0;
        }
        if (name == CZavString(L"Get status"))
        {
            // Accounts read their settings while they answer; the manager must not be
            // holding its accounts lock across this call.
            unsigned int probe = 0;
            if (manager)
                manager->GetAccountDWord(m_nAccountId, CZavString(L"Probe"), &probe);
            return m_nStatus;
        }
        if (name == CZavString(L"Get status info") && arg1 && arg2)
        {
            CStatusInfo* info =
                reinterpret_cast<CStatusInfo*>(static_cast<uintptr_t>(static_cast<CEventArgInt*>(arg2)->m_nValue));
            info->m_nStatus = static_cast<CEventArgInt*>(arg1)->m_nValue;
            info->m_sText = CZavString(L"status of ") + m_name;
            return 0;
        }
        if (name == CZavString(L"Get contact status info") && arg1 && arg2)
        {
            CContactStatusInfo* info = reinterpret_cast<CContactStatusInfo*>(
                static_cast<uintptr_t>(static_cast<CEventArgInt*>(arg2)->m_nValue));
            unsigned int contactId = static_cast<CEventArgInt*>(arg1)->m_nValue;
            if (s_nDelayMs)
                Sleep(s_nDelayMs);
            CZavLock lock(LogLock());
            for (int i = 0; i < ContactAnswers().GetCount(); ++i)
            {
                if (ContactAnswers()[i].contactId != contactId)
                    continue;
                info->m_nStatus = ContactAnswers()[i].status;
                CImageStack stack;
                stack.Add(ContactAnswers()[i].image);
                info->m_statusIcons.Add(stack);
            }
            return 0;
        }
        if ((name == CZavString(L"Init root menu") || name == CZavString(L"Init group menu") ||
             name == CZavString(L"Init contact menu")) && arg2)
        {
            CPopupMenu* menu =
                reinterpret_cast<CPopupMenu*>(static_cast<uintptr_t>(static_cast<CEventArgInt*>(arg2)->m_nValue));
            bool contact = name == CZavString(L"Init contact menu");
            for (int i = 0; i < s_nMenuItems; ++i)
            {
                wchar_t text[32];
                swprintf(text, 32, L"Plug-in %d", i + 1);
                menu->AddItem(CPopupMenuItem(CPopupMenuItem::KIND_COMMAND, CZavString(text), contact ? 4500 + i : 0,
                                             nullptr, nullptr, false));
            }
            return 0;
        }
        if (name == CZavString(L"Search") && arg1)
            return 100 + static_cast<CEventArgInt*>(arg1)->m_nValue;
        if (name == CZavString(L"Stop search"))
            return TestProtoStopSearch(m_nAccountId);
        if (name == CZavString(L"Init find menu") && arg2)
            return TestProtoFillFindMenu(AddressIn<CPopupMenu>(arg2));
        if (name == CZavString(L"Rename group") && arg1)
            return static_cast<CEventArgInt*>(arg1)->m_nValue == 666 ? 1 : 0;
        return 0;
    }

    ZAV_GUID m_protocol;
    Services::CServicesManager* m_pBus;
    unsigned int m_nAccountId;
    unsigned int m_nOwnerListener;
    unsigned int m_nOwnListener;
    unsigned int m_nStatus;
    CZavString m_name;
};

struct AccountSlot
{
    unsigned int listenerId;
    CTestAccount* account;
};

CZavArray<AccountSlot>& Accounts()
{
    static CZavArray<AccountSlot> s_accounts(10);
    return s_accounts;
}

CTestAccount* FindAccount(unsigned int accountId)
{
    for (int i = 0; i < Accounts().GetCount(); ++i)
        if (Accounts()[i].account->m_nAccountId == accountId)
            return Accounts()[i].account;
    return nullptr;
}

struct Served
{
    ZAV_GUID guid;
    const wchar_t* icon;
    const wchar_t* display;
};

#if TESTPROTO_VARIANT == 1
const wchar_t kPluginName[] = L"TestProto";
const Served kServed[] = {{GUID_ProtoUvo, L"uvo_proto.png", L"Uvo"},
                          {GUID_ProtoJabberMaker, L"xmpp.png", L"Maker XMPP"}};
#elif TESTPROTO_VARIANT == 2
const wchar_t kPluginName[] = L"TestProtoB";
const Served kServed[] = {{{0x00000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}}, L"two.png", L"Second"},
                          {GUID_ProtoUvo, L"uvo_b.png", L"Uvo B"},
                          {{0x00000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}}, L"one.png", L"First"}};
#else
const wchar_t kPluginName[] = L"NoDestroy";
const Served kServed[] = {{{0x00000003, 0, 0, {0, 0, 0, 0, 0, 0, 0, 3}}, L"three.png", L"No destroy"}};
#endif

} // namespace

extern "C" void GetProtocolInfoFunc(Services::CServicesManager* bus, CZavArray<Protocols::ProtocolInfo>& protocols)
{
    (void)bus;
    Record(CZavString(L"GetProtocolInfoFunc"));
    for (unsigned int i = 0; i < sizeof(kServed) / sizeof(kServed[0]); ++i)
    {
        Protocols::ProtocolInfo info;
        info.m_guid = kServed[i].guid;
        info.m_sIconFile = CZavString(kServed[i].icon);
        info.m_sPluginName = CZavString(kPluginName);
        info.m_sDisplayName = CZavString(kServed[i].display);
        info.m_sCredits = CZavString(L"the test authors");
        protocols.Add(info);
    }
}

extern "C" unsigned int CreateAccountFunc(const ZAV_GUID& protocol, Services::CServicesManager* bus,
                                          unsigned int accountId, unsigned int ownerListener)
{
    wchar_t text[96];
    CZavString guid = protocol.GetString();
    swprintf(text, 96, L"CreateAccountFunc|%ls|%08X|%08X", guid.c_str(), accountId, ownerListener);
    Record(CZavString(text));
    bool served = false;
    for (unsigned int i = 0; i < sizeof(kServed) / sizeof(kServed[0]); ++i)
        served = served || kServed[i].guid == protocol;
    if (!served)
        return 0;
    if (s_nRefuse > 0)
    {
        --s_nRefuse;
        return 0;
    }
    CTestAccount* account = new CTestAccount(protocol, bus, accountId, ownerListener);
    AccountSlot slot = {account->m_nOwnListener, account};
    Accounts().Add(slot);
    ++s_nLive;
    return account->m_nOwnListener;
}

extern "C" void DestroyAccountFunc(unsigned int listenerId)
{
    wchar_t text[48];
    swprintf(text, 48, L"DestroyAccountFunc|%08X", listenerId);
    Record(CZavString(text));
    for (int i = 0; i < Accounts().GetCount(); ++i)
    {
        if (Accounts()[i].listenerId == listenerId)
        {
            delete Accounts()[i].account;
            Accounts().RemoveAt(i);
            --s_nLive;
            return;
        }
    }
}

// ---- control of the tests ----

extern "C" int TestProto_LogCount()
{
    CZavLock lock(LogLock());
    return Log().GetCount();
}

extern "C" int TestProto_LogLine(int index, wchar_t* buffer, int capacity)
{
    CZavLock lock(LogLock());
    if (index < 0 || index >= Log().GetCount() || capacity < 1)
        return 0;
    CZavString line = Log()[index];
    lstrcpynW(buffer, line.c_str(), capacity);
    return 1;
}

extern "C" void TestProto_ClearLog()
{
    CZavLock lock(LogLock());
    Log().RemoveAll();
}

extern "C" void TestProto_SetStatus(unsigned int accountId, unsigned int status)
{
    CTestAccount* account = FindAccount(accountId);
    if (account)
        account->m_nStatus = status;
}

extern "C" void TestProto_SetName(unsigned int accountId, const wchar_t* name)
{
    CTestAccount* account = FindAccount(accountId);
    if (account)
        account->m_name = CZavString(name);
}

extern "C" void TestProto_SetDelay(unsigned int milliseconds)
{
    s_nDelayMs = milliseconds;
}

extern "C" void TestProto_SetContactStatus(unsigned int contactId, unsigned int status, unsigned int image)
{
    CZavLock lock(LogLock());
    for (int i = 0; i < ContactAnswers().GetCount(); ++i)
        if (ContactAnswers()[i].contactId == contactId)
        {
            ContactAnswers()[i].status = status;
            ContactAnswers()[i].image = image;
            return;
        }
    ContactAnswer answer = {contactId, status, image};
    ContactAnswers().Add(answer);
}

extern "C" void TestProto_SetMenuItems(int count)
{
    s_nMenuItems = count;
}

extern "C" void TestProto_RefuseCreate(int count)
{
    s_nRefuse = count;
}

extern "C" int TestProto_LiveAccounts()
{
    return s_nLive;
}

extern "C" unsigned int TestProto_ListenerOf(unsigned int accountId)
{
    CTestAccount* account = FindAccount(accountId);
    return account ? account->m_nOwnListener : 0;
}

extern "C" void TestProto_DelayRequest(const wchar_t* name, unsigned int milliseconds)
{
    CZavLock lock(LogLock());
    s_delayedRequest = CZavString(name ? name : L"");
    s_nDelayedMs = milliseconds;
}

extern "C" long TestProto_Answered()
{
    return s_nAnswered;
}

extern "C" long TestProto_LivePages()
{
    return s_nLivePages;
}

// For the sources beside this one that post as an account would (TestProtoPosts.cpp).
bool TestProtoAccountOwner(unsigned int accountId, Services::CServicesManager*& bus, unsigned int& owner,
                           ZAV_GUID& protocol)
{
    CTestAccount* account = FindAccount(accountId);
    if (!account)
        return false;
    bus = account->m_pBus;
    owner = account->m_nOwnerListener;
    protocol = account->m_protocol;
    return true;
}
