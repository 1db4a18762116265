// The account object: creation and destruction, the plug-in-wide tables, status requests.
#include "XmppAccount.h"
#include "CoreServices.h"
#include "ProtocolsManager.h"
#include "NetManager.h"
#include "ServiceGuids.h"
#include "BusNames.h"
#include "ZavWMMUI_Controller.h"
#include <string.h>

// Creates and tears down an account, keeps the process-wide tables its accounts share, and answers
// name, status and language requests. The language controller, the image table and the status
// lists are function-local statics that share one lock. OnCreateBefore fills the first two, and
// OnLangChange then builds the status list of the account's kind from them, so a status query
// finds nothing until that has run. Status requests go on to GoOnline or GoOffline, and news
// travels back to the owner's listener through PostToOwner.
unsigned int XmppTimings::s_keepAliveMs = 120000;
void (*CXmppAccount::s_wireTap)(CXmppAccount*, const char*, int) = nullptr;
void (*CXmppAccount::s_commandHook)(unsigned int) = nullptr;

namespace
{
// Status list text ids by code.
const int kStatusTextIds[15] = {13, 3, 14, 9, 8, 7, 6, 4, 0, 1, 10, 2, 11, 12, 5};

// Returns the pointer by reference, so OnCreateBefore can assign the controller through it. Null
// means that texts come from the built-in table.
MUI::CZavWMMUI_Controller*& LanguageSlot()
{
    static MUI::CZavWMMUI_Controller* s_language = nullptr;
    return s_language;
}

// One list per account kind, indexed by m_nKind; accounts of the same kind share it.
CZavArray<CStatusInfo>* StatusLists()
{
    static CZavArray<CStatusInfo> s_lists[XmppKindCount];
    return s_lists;
}

bool BuiltInText(int id, CZavString& text)
{
    return XmppBuiltInText(id, text);
}
}

CZavCriticalSection& XmppPluginLock()
{
    static CZavCriticalSection s_lock;
    return s_lock;
}

CZavArray<unsigned int>& XmppImageTable()
{
    static CZavArray<unsigned int> s_images(kXmppImageCount);
    return s_images;
}

MUI::CZavWMMUI_Controller* XmppLanguage()
{
    return LanguageSlot();
}

CZavString XmppText(int id)
{
    CZavString text;
    CZavLock lock(XmppPluginLock());
    if (LanguageSlot())
        LanguageSlot()->GetString(id, text);
    else
        XmppBuiltInText(id, text);
    return text;
}

XmppAccountMap& XmppAccounts()
{
    return AccountRegistry();
}

CXmppAccount* FindXmppAccountById(unsigned int accountId)
{
    CZavLock lock(XmppPluginLock());
    return static_cast<CXmppAccount*>(FindAccountBaseById(accountId));
}

// The contact table is asked with the bare JID, so every resource of a contact leads to the same
// id. A null JID gives 0.
uint32_t CXmppAccount::CRoutingHost::GetContactIdOf(const unsigned short* jid)
{
    if (!jid)
        return 0;
    unsigned short bare[256];
    BareJidCopy(jid, bare, 256);
    return m_pAccount->m_contacts.GetContactId(CZavString(bare));
}

// An unknown kind falls back to the generic one, because m_nKind later indexes kXmppKinds and the
// status lists unchecked. The receive buffer has one byte more than its stated capacity (2049
// against 2048), which leaves room for a closing zero.
CXmppAccount::CXmppAccount(unsigned int kind, Services::CServicesManager* bus, unsigned int accountId,
                           unsigned int ownerListener)
    : CAccountBase(bus, accountId, ownerListener), m_bCompressed(0), m_nKind(kind < XmppKindCount ? kind : XmppKindGeneric),
      m_pConnection(nullptr), m_nState(0), m_nStatus(0), m_statusMessages(), m_nExtendedStatus(0), m_bRestartPending(0),
      m_pReceive(new char[2049]), m_nReceiveLength(0), m_nReceiveCapacity(2048), m_pStreamId(nullptr),
      m_bLegacyServer(0), m_nRequestCounter(0), m_pSasl(nullptr), m_bSessionListed(0), m_boundJid(),
      m_pKeepAlive(nullptr), m_bAuthenticated(false), m_bSaslTried(false), m_bCompressionTried(false),
      m_bLegacyAsked(false), m_bSecure(false), m_bBindSent(false), m_bCompressionJustOn(false), m_bInFeed(false),
      m_nDeferredFail(kNoFail), m_savedFeatures(), m_routingHost(this), m_nInvisible(0), m_bPresenceSent(false),
      m_pOwnVCard(nullptr), m_bPublishWaits(false)
{
    m_pReceive[0] = 0;
    m_parser.Init();
}

CXmppAccount::~CXmppAccount()
{
    // No event may reach the account while its fields go.
    if (m_nOwnListener)
    {
        m_pBus->DestroyListener(m_nOwnListener);
        m_nOwnListener = 0;
    }
    // The keep-alive loop is handed this account as its argument, so it has to end before the
    // connection and the buffers are freed.
    StopKeepAlive();
    // The network manager is asked whether it still knows the connection, so one it has already
    // dropped is not closed again.
    if (Services::CNetworkManager* net = NetworkManager())
        if (m_pConnection && net->IsConnection(m_pConnection))
        {
            net->Close(m_pConnection);
            net->DestroyConnection(m_pConnection);
        }
    m_pConnection = nullptr;
    m_compression.End();
    delete m_pSasl;
    delete m_pOwnVCard;
    for (char*& m : m_statusMessages)
        delete[] m;
    delete[] m_pStreamId;
    delete[] m_pReceive;
    m_parser.Reset();
}

Services::CNetworkManager* CXmppAccount::NetworkManager()
{
    return static_cast<Services::CNetworkManager*>(m_pBus->GetService(GUID_NetworkManager));
}

Services::CProtocolsManager* CXmppAccount::ProtocolsManager()
{
    return static_cast<Services::CProtocolsManager*>(m_pBus->GetService(GUID_ProtocolsManager));
}

CZavString CXmppAccount::GetProtocolName()
{
    return CZavString(kXmppKinds[m_nKind].protocolName);
}

CZavString CXmppAccount::Text(int id)
{
    return XmppText(id);
}

// Each kind has its own run of entries, starting at imageBlock and ordered by status code: status
// 3 is the entry at imageBlock + 3.
int CXmppAccount::StatusImage(unsigned int status)
{
    CZavLock lock(XmppPluginLock());
    CZavArray<unsigned int>& images = XmppImageTable();
    if (images.GetCount() == 0)
        return -1;
    return static_cast<int>(images.GetAt(static_cast<int>(kXmppKinds[m_nKind].imageBlock + status)));
}

unsigned int CXmppAccount::OnCreateBefore()
{
    {
        CZavLock lock(XmppPluginLock());
        // One language controller per process: the first account makes it.
        if (!LanguageSlot())
            LanguageSlot() = new MUI::CZavWMMUI_Controller(GetProtocolDir(CZavString(L"Jabber")), CZavString(L"Gox_"),
                                                      CZavString(L"English"), BuiltInText);
        // The table is shared by all kinds but registered under the GUID of the account that fills
        // it. Without the core service it stays empty, and the next account created tries again.
        CZavArray<unsigned int>& images = XmppImageTable();
        if (images.GetCount() == 0)
        {
            Services::CCoreService* core = static_cast<Services::CCoreService*>(m_pBus->GetService(GUID_CoreService));
            if (core)
                for (int i = 0; i < kXmppImageCount; ++i)
                    images.Add(core->AddImage(kXmppKinds[m_nKind].guid, XmppImageFileName(i)));
        }
    }
    m_contacts.Init();
    m_handlers.Register(RosterPushThunk, this, 73, IqTypeSet, "jabber:iq:roster", "query");
    for (char*& m : m_statusMessages)
    {
        delete[] m;
        m = nullptr;
    }
    // Cleared first, so the own capabilities are the first thing registered in an empty cache.
    m_caps.Clear();
    m_caps.RegisterOwnCaps();
    return 0;
}

unsigned int CXmppAccount::OnCreateAfter()
{
    CZavArray<unsigned int> images(1);
    // With an empty image table StatusImage gives -1, which the cast turns into 4294967295.
    images.Add(static_cast<unsigned int>(StatusImage(0)));
    PostToOwner(BusName::AddStatusButton, NewEventArgArray(images));
    return 0;
}

unsigned int CXmppAccount::OnDestroy()
{
    GoOffline();
    return 0;
}

unsigned int CXmppAccount::OnGetAccountName(CZavString* name)
{
    if (name)
        *name = BareJid();
    return 0;
}

CZavString CXmppAccount::BareJid()
{
    CZavString user = GetAccountNameSetting();
    if (user.GetLength() == 0)
        return CZavString();
    return user + CZavString(L"@") + GetServer();
}

unsigned int CXmppAccount::OnSetStatus(unsigned int status)
{
    // The state is tested as well as the status, so a login still under way can be cancelled while
    // the status is 0. Status 1 is ignored as a request: OnGetStatus reports it while the state is
    // 1.
    if (status == 0)
    {
        if (m_nStatus != 0 || m_nState != 0)
            GoOffline();
    }
    else if (status != 1)
        GoOnline(status);
    return 0;
}

unsigned int CXmppAccount::OnGetStatus()
{
    return m_nState == 1 ? 1 : m_nStatus;
}

// Copies the entry under the lock, since OnLangChange may rebuild the list. When no entry matches,
// info keeps what the caller put in it.
unsigned int CXmppAccount::OnGetStatusInfo(unsigned int status, CStatusInfo* info)
{
    if (!info)
        return 0;
    CZavLock lock(XmppPluginLock());
    CZavArray<CStatusInfo>& list = StatusLists()[m_nKind];
    for (int i = 0; i < list.GetCount(); ++i)
        if (list[i].m_nStatus == status)
        {
            *info = list[i];
            break;
        }
    return 0;
}

unsigned int CXmppAccount::OnLangChange(CZavString language)
{
    // The lock is held from the language switch to the last entry, so no reader that takes it sees
    // a half-built list or mixed languages.
    CZavLock lock(XmppPluginLock());
    if (LanguageSlot())
        LanguageSlot()->ChangeLang(language);
    CZavArray<unsigned int>& images = XmppImageTable();
    // Only this kind's list: the other kinds are rebuilt by their own accounts.
    for (unsigned int k = m_nKind; k == m_nKind; ++k)
    {
        CZavArray<CStatusInfo>& list = StatusLists()[k];
        list.RemoveAll();
        for (unsigned int code = 0; code < 15; ++code)
        {
            // The entry's text id comes from kStatusTextIds: code 0 takes text 13, code 1 takes
            // text 3. Without images the entry still gets its text.
            CStatusInfo info;
            info.m_nStatus = code;
            if (LanguageSlot())
                LanguageSlot()->GetString(kStatusTextIds[code], info.m_sText);
            else
                XmppBuiltInText(kStatusTextIds[code], info.m_sText);
            if (images.GetCount())
                info.m_images.Add(images.GetAt(static_cast<int>(kXmppKinds[k].imageBlock + code)));
            list.Add(info);
        }
    }
    return 0;
}

// The sender is the kind's GUID, which accounts of one kind share, so the account id goes along as
// the first argument to tell them apart.
void CXmppAccount::PostToOwner(const wchar_t* name, CEventArg* arg2)
{
    CEventArgInt* id = new (std::nothrow) CEventArgInt(m_nAccountId);
    if (!id)
    {
        if (arg2)
            CEventArg::AddRef(arg2, 0);
        return;
    }
    m_pBus->CallListener(m_nOwnerListener, kXmppKinds[m_nKind].guid, CZavString(name), id, arg2, false);
}

void CXmppAccount::PostStatusChanged(unsigned int status)
{
    CStatusInfo info;
    // Set before the lookup, so the owner gets the right code even when the list has no entry for
    // it.
    info.m_nStatus = status;
    OnGetStatusInfo(status, &info);
    PostToOwner(BusName::StatusChanged, NewEventArgStatusInfo(info));
}

void CXmppAccount::PostWarning(int textId)
{
    PostToOwner(BusName::Warning, NewEventArgString(Text(textId)));
}
