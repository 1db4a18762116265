#include "AccountBase.h"
#include "ZavFile.h"

namespace
{

unsigned int IntOf(CEventArg* arg)
{
    return static_cast<CEventArgInt*>(arg)->m_nValue;
}

template <class T>
T* AddressOf(CEventArg* arg)
{
    return reinterpret_cast<T*>(static_cast<uintptr_t>(static_cast<CEventArgInt*>(arg)->m_nValue));
}

const CZavString& TextOf(CEventArg* arg)
{
    return static_cast<CEventArgString*>(arg)->m_sText;
}

typedef unsigned int (*RequestCall)(CAccountBase& account, CEventArg* arg1, CEventArg* arg2);

struct Route
{
    const wchar_t* name;
    RequestCall call;
};

// The protocols manager's requests, in the order they are compared.
const Route kRequests[] = {
    {BusName::CreateBefore, [](CAccountBase& a, CEventArg*, CEventArg*) { return a.OnCreateBefore(); }},
    {BusName::CreateAfter, [](CAccountBase& a, CEventArg*, CEventArg*) { return a.OnCreateAfter(); }},
    {BusName::Destroy, [](CAccountBase& a, CEventArg*, CEventArg*) { return a.OnDestroy(); }},
    {BusName::GetAccountName,
     [](CAccountBase& a, CEventArg* x, CEventArg*) { return a.OnGetAccountName(AddressOf<CZavString>(x)); }},
    {BusName::SetStatus, [](CAccountBase& a, CEventArg* x, CEventArg*) { return a.OnSetStatus(IntOf(x)); }},
    {BusName::GetStatus, [](CAccountBase& a, CEventArg*, CEventArg*) { return a.OnGetStatus(); }},
    {BusName::GetStatusInfo,
     [](CAccountBase& a, CEventArg* x, CEventArg* y) { return a.OnGetStatusInfo(IntOf(x), AddressOf<CStatusInfo>(y)); }},
    {BusName::GetStatusMenuInfo,
     [](CAccountBase& a, CEventArg* x, CEventArg* y) { return a.OnGetStatusMenuInfo(IntOf(y), IntOf(x)); }},
    {BusName::GetContactStatusInfo,
     [](CAccountBase& a, CEventArg* x, CEventArg* y) {
         return a.OnGetContactStatusInfo(IntOf(x), AddressOf<CContactStatusInfo>(y));
     }},
    {BusName::GetOptionsDlgInfo,
     [](CAccountBase& a, CEventArg* x, CEventArg*) { return a.OnGetOptionsDlgInfo(AddressOf<void>(x)); }},
    {BusName::InitRootMenu,
     [](CAccountBase& a, CEventArg*, CEventArg* y) { return a.OnInitRootMenu(AddressOf<CPopupMenu>(y)); }},
    {BusName::InitGroupMenu,
     [](CAccountBase& a, CEventArg* x, CEventArg* y) { return a.OnInitGroupMenu(IntOf(x), AddressOf<CPopupMenu>(y)); }},
    {BusName::InitContactMenu,
     [](CAccountBase& a, CEventArg* x, CEventArg* y) {
         return a.OnInitContactMenu(IntOf(x), AddressOf<CPopupMenu>(y));
     }},
    {BusName::InitMessageWindowMenu,
     [](CAccountBase& a, CEventArg* x, CEventArg* y) {
         return a.OnInitMessageWindowMenu(IntOf(x), AddressOf<CPopupMenu>(y));
     }},
    {BusName::CreateGroup, [](CAccountBase& a, CEventArg* x, CEventArg*) { return a.OnCreateGroup(TextOf(x)); }},
    {BusName::RenameGroup,
     [](CAccountBase& a, CEventArg* x, CEventArg* y) { return a.OnRenameGroup(IntOf(x), TextOf(y)); }},
    {BusName::DeleteGroup, [](CAccountBase& a, CEventArg* x, CEventArg*) { return a.OnDeleteGroup(IntOf(x)); }},
    {BusName::RenameContact,
     [](CAccountBase& a, CEventArg* x, CEventArg* y) { return a.OnRenameContact(IntOf(x), TextOf(y)); }},
    {BusName::MoveContact,
     [](CAccountBase& a, CEventArg* x, CEventArg* y) { return a.OnMoveContact(IntOf(x), IntOf(y)); }},
    {BusName::DeleteContact, [](CAccountBase& a, CEventArg* x, CEventArg*) { return a.OnDeleteContact(IntOf(x)); }},
    {BusName::SendMsg,
     [](CAccountBase& a, CEventArg* x, CEventArg*) {
         return a.OnSendMessage(static_cast<CEventArgMessage*>(x)->m_message);
     }},
    {BusName::GetAccountDetailsDlgInfo,
     [](CAccountBase& a, CEventArg* x, CEventArg*) { return a.OnGetAccountDetailsDlgInfo(AddressOf<void>(x)); }},
    {BusName::GetContactDetailsDlgInfo,
     [](CAccountBase& a, CEventArg* x, CEventArg* y) {
         return a.OnGetContactDetailsDlgInfo(IntOf(x), AddressOf<void>(y));
     }},
    {BusName::LangChange, [](CAccountBase& a, CEventArg* x, CEventArg*) { return a.OnLangChange(TextOf(x)); }},
    {BusName::GetFindUserDlgInfo,
     [](CAccountBase& a, CEventArg*, CEventArg* y) { return a.OnGetFindUserDlgInfo(AddressOf<void>(y)); }},
    {BusName::Search, [](CAccountBase& a, CEventArg* x, CEventArg*) { return a.OnSearch(IntOf(x)); }},
    {BusName::InitFindMenu,
     [](CAccountBase& a, CEventArg* x, CEventArg* y) { return a.OnInitFindMenu(IntOf(x), IntOf(y)); }},
    {BusName::ContactAddedToNotInList,
     [](CAccountBase& a, CEventArg* x, CEventArg*) { return a.OnContactAddedToNotInList(IntOf(x)); }},
    {BusName::TypingNotification,
     [](CAccountBase& a, CEventArg* x, CEventArg* y) {
         return a.OnTypingNotification(IntOf(x), static_cast<unsigned char>(IntOf(y) & 0xFF));
     }},
};

// The network manager's connection events.
const Route kConnectionEvents[] = {
    {BusName::Connect, [](CAccountBase& a, CEventArg* x, CEventArg* y) { return a.OnConnect(IntOf(x), IntOf(y)); }},
    {BusName::Receive, [](CAccountBase& a, CEventArg* x, CEventArg* y) { return a.OnReceive(IntOf(x), IntOf(y)); }},
    {BusName::Write, [](CAccountBase& a, CEventArg* x, CEventArg* y) { return a.OnWrite(IntOf(x), IntOf(y)); }},
    {BusName::Close, [](CAccountBase& a, CEventArg* x, CEventArg* y) { return a.OnClose(IntOf(x), IntOf(y)); }},
    {BusName::StateChanged,
     [](CAccountBase& a, CEventArg* x, CEventArg* y) { return a.OnStateChanged(IntOf(x), TextOf(y)); }},
    {BusName::Error, [](CAccountBase& a, CEventArg* x, CEventArg* y) { return a.OnError(IntOf(x), TextOf(y)); }},
};

template <size_t N>
unsigned int Dispatch(const Route (&routes)[N], CAccountBase& account, const CZavString& name, CEventArg* arg1,
                      CEventArg* arg2)
{
    for (size_t i = 0; i < N; ++i)
        if (name == CZavString(routes[i].name))
            return routes[i].call(account, arg1, arg2);
    return 0;
}

} // namespace

void* g_hPluginModule = nullptr;

CAccountBase::CAccountBase(Services::CServicesManager* bus, unsigned int accountId, unsigned int ownerListener)
    : m_pBus(bus), m_nAccountId(accountId), m_nOwnerListener(ownerListener), m_nOwnListener(0)
{
    // The base class's own name: every account listener is registered under "".
    if (m_pBus)
        m_nOwnListener = m_pBus->CreateListener(this, CAccountBase::GetProtocolName());
}

CAccountBase::~CAccountBase()
{
    DetachFromBus();
}

void CAccountBase::DetachFromBus()
{
    if (m_pBus && m_nOwnListener)
        m_pBus->DestroyListener(m_nOwnListener);
    m_nOwnListener = 0;
}

unsigned int CAccountBase::OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2)
{
    if (sender == GUID_ProtocolsManager)
        return Dispatch(kRequests, *this, name, arg1, arg2);
    if (sender == GUID_NetworkManager)
        return Dispatch(kConnectionEvents, *this, name, arg1, arg2);
    return OnOtherEvent(sender, name, arg1, arg2);
}

CZavString CAccountBase::GetProtocolName() { return CZavString(); }
unsigned int CAccountBase::OnCreateBefore() { return 0; }
unsigned int CAccountBase::OnCreateAfter() { return 0; }
unsigned int CAccountBase::OnDestroy() { return 0; }
unsigned int CAccountBase::OnGetAccountName(CZavString*) { return 0; }
unsigned int CAccountBase::OnSetStatus(unsigned int) { return 0; }
unsigned int CAccountBase::OnGetStatus() { return 0; }
unsigned int CAccountBase::OnGetStatusInfo(unsigned int, CStatusInfo*) { return 0; }
unsigned int CAccountBase::OnGetStatusMenuInfo(unsigned int, unsigned int) { return 0; }
unsigned int CAccountBase::OnGetContactStatusInfo(unsigned int, CContactStatusInfo*) { return 0; }
unsigned int CAccountBase::OnGetOptionsDlgInfo(void*) { return 0; }
unsigned int CAccountBase::OnInitRootMenu(CPopupMenu*) { return 0; }
unsigned int CAccountBase::OnInitGroupMenu(unsigned int, CPopupMenu*) { return 0; }
unsigned int CAccountBase::OnInitContactMenu(unsigned int, CPopupMenu*) { return 0; }
unsigned int CAccountBase::OnInitMessageWindowMenu(unsigned int, CPopupMenu*) { return 0; }
unsigned int CAccountBase::OnCreateGroup(CZavString) { return 0; }
unsigned int CAccountBase::OnRenameGroup(unsigned int, CZavString) { return 0; }
unsigned int CAccountBase::OnDeleteGroup(unsigned int) { return 0; }
unsigned int CAccountBase::OnRenameContact(unsigned int, CZavString) { return 0; }
unsigned int CAccountBase::OnMoveContact(unsigned int, unsigned int) { return 0; }
unsigned int CAccountBase::OnDeleteContact(unsigned int) { return 0; }
unsigned int CAccountBase::OnSendMessage(CMessageRecord) { return 0; }
unsigned int CAccountBase::OnGetAccountDetailsDlgInfo(void*) { return 0; }
unsigned int CAccountBase::OnGetContactDetailsDlgInfo(unsigned int, void*) { return 0; }
unsigned int CAccountBase::OnLangChange(CZavString) { return 0; }
unsigned int CAccountBase::OnGetFindUserDlgInfo(void*) { return 0; }
unsigned int CAccountBase::OnSearch(unsigned int) { return 0; }
unsigned int CAccountBase::OnInitFindMenu(unsigned int, unsigned int) { return 0; }
unsigned int CAccountBase::OnContactAddedToNotInList(unsigned int) { return 0; }
unsigned int CAccountBase::OnTypingNotification(unsigned int, unsigned char) { return 0; }
unsigned int CAccountBase::OnConnect(unsigned int, unsigned int) { return 0; }
unsigned int CAccountBase::OnReceive(unsigned int, unsigned int) { return 0; }
unsigned int CAccountBase::OnWrite(unsigned int, unsigned int) { return 0; }
unsigned int CAccountBase::OnClose(unsigned int, unsigned int) { return 0; }
unsigned int CAccountBase::OnStateChanged(unsigned int, const CZavString&) { return 0; }
unsigned int CAccountBase::OnError(unsigned int, const CZavString&) { return 0; }
unsigned int CAccountBase::OnOtherEvent(const ZAV_GUID&, const CZavString&, CEventArg*, CEventArg*) { return 0; }

CZavString GetProtocolDir(const CZavString& protocolName)
{
    return GetAppDir() + CZavString(L"protos\\") + protocolName + CZavString(L"\\");
}

CAccountRegistry& AccountRegistry()
{
    static CAccountRegistry s_registry;
    return s_registry;
}

unsigned int RegisterAccount(CAccountBase* account)
{
    if (!account)
        return 0;
    CAccountRegistryEntry entry = {account->GetOwnListener(), account};
    if (entry.listenerId == 0 || AccountRegistry().Insert(entry) <= 0)
    {
        delete account;
        return 0;
    }
    return entry.listenerId;
}

void DestroyRegisteredAccount(unsigned int listenerId)
{
    CAccountRegistryEntry key = {listenerId, nullptr};
    CAccountRegistryEntry* found = AccountRegistry().Find(key);
    if (!found)
        return;
    CAccountBase* account = found->account;
    AccountRegistry().Erase(key);
    delete account;
}

CAccountBase* FindAccountBaseById(unsigned int accountId)
{
    CAccountRegistry::Iterator walk(AccountRegistry());
    for (CAccountRegistryEntry* e = walk.First(0); e; e = walk.Next(1))
        if (e->account->GetAccountId() == accountId)
            return e->account;
    return nullptr;
}
