// CXmppAccount: one XMPP account of the Jabber plug-in: settings, stream, login, iq routing.
#pragma once
#include "AccountBase.h"
#include "XmlStreamParser.h"
#include "IqRouting.h"
#include "Compression.h"
#include "Sasl.h"
#include "ContactTable.h"
#include "CapsCache.h"
#include <map>
#include "XmppTables.h"
#include "ZavSync.h"

namespace Services
{
class CNetworkManager;
class CNetConnection;
class CProtocolsManager;
}
namespace MUI
{
class CZavWMMUI_Controller;
}

// Per-account tuning that tests shorten.
struct XmppTimings
{
    static unsigned int s_keepAliveMs; // 120 000
};

class CPopupMenu;
namespace Services
{
class CContactListData;
}

class CXmppAccount : public CAccountBase
{
public:
    // Sees every serialized stanza before it is sent (tests without a connection).
    static void (*s_wireTap)(CXmppAccount* account, const char* bytes, int length);
    // Called on the thread that runs a command posted by a menu callback.
    static void (*s_commandHook)(unsigned int threadId);
    // Outgoing message numbers kept for acknowledgement.
    static const size_t kMessageIdLimit = 1000;

    CXmppAccount(unsigned int kind, Services::CServicesManager* bus, unsigned int accountId, unsigned int ownerListener);
    // Goes offline first (joins the keep-alive), then stops the listener before the fields go.
    ~CXmppAccount() override;

    // ---- slots
    CZavString GetProtocolName() override;
    unsigned int OnCreateBefore() override;
    unsigned int OnCreateAfter() override;
    unsigned int OnDestroy() override;
    unsigned int OnGetAccountName(CZavString* name) override;
    unsigned int OnSetStatus(unsigned int status) override;
    unsigned int OnGetStatus() override;
    unsigned int OnGetStatusInfo(unsigned int status, CStatusInfo* info) override;
    unsigned int OnLangChange(CZavString language) override;
    unsigned int OnGetStatusMenuInfo(unsigned int arg2Value, unsigned int arg1Value) override;
    unsigned int OnGetContactStatusInfo(unsigned int contact, CContactStatusInfo* info) override;
    unsigned int OnInitRootMenu(CPopupMenu* menu) override;
    unsigned int OnInitGroupMenu(unsigned int groupId, CPopupMenu* menu) override;
    unsigned int OnInitContactMenu(unsigned int contact, CPopupMenu* menu) override;
    unsigned int OnInitMessageWindowMenu(unsigned int contact, CPopupMenu* menu) override;
    unsigned int OnCreateGroup(CZavString name) override;
    unsigned int OnRenameGroup(unsigned int groupId, CZavString name) override;
    unsigned int OnDeleteGroup(unsigned int groupId) override;
    unsigned int OnRenameContact(unsigned int contact, CZavString name) override;
    unsigned int OnMoveContact(unsigned int contact, unsigned int groupId) override;
    unsigned int OnDeleteContact(unsigned int contact) override;
    unsigned int OnSendMessage(CMessageRecord message) override;
    unsigned int OnGetOptionsDlgInfo(void* pages) override;
    unsigned int OnGetAccountDetailsDlgInfo(void* pages) override;
    unsigned int OnGetContactDetailsDlgInfo(unsigned int contact, void* pages) override;
    unsigned int OnOtherEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override;
    unsigned int OnConnect(unsigned int connection, unsigned int result) override;
    unsigned int OnReceive(unsigned int connection, unsigned int bytesWaiting) override;
    unsigned int OnClose(unsigned int connection, unsigned int reason) override;

    // ---- stream and login
    // 0; -2 for status 0; -3 without the network manager; -4 without a connection; or
    // the network manager's Connect result.
    int GoOnline(unsigned int status);
    int GoOffline();
    void SendElement(const CXmlElement* element);
    void SendRawText(const char* text, int length = -1);
    int ReadStream();
    void OpenStream();
    unsigned int GetKind() const { return m_nKind; }
    unsigned int GetState() const { return m_nState; }

    // ---- settings (account properties with per-kind defaults)
    CZavString GetAccountNameSetting();
    CZavString GetPassword();
    CZavString GetServer();
    unsigned int GetPort();
    CZavString GetResource();
    bool GetSsl();
    bool GetCompression();
    bool GetManualConnection();
    CZavString GetManualServer();
    unsigned int GetManualPort();
    void SetAccountNameSetting(const CZavString& value);
    // Stored protected ("dpapi1:" and the protected blob in base64).
    void SetPassword(const CZavString& value);
    void SetServer(const CZavString& value);
    void SetPort(unsigned int value);
    void SetResource(const CZavString& value);
    void SetSsl(bool value);
    void SetCompression(bool value);
    void SetManualConnection(bool value);
    void SetManualServer(const CZavString& value);
    void SetManualPort(unsigned int value);

    // The own bare JID ("" without an account name).
    CZavString BareJid();
    int NextRequestNumber() { return ++m_nRequestCounter; }
    CPendingIqTable& PendingIqs() { return m_pending; }
    CIqHandlerRegistry& IqHandlers() { return m_handlers; }
    CContactTable& Contacts() { return m_contacts; }

    // Image table index of a status of this kind (clamped; -1 while the table is empty).
    int StatusImage(unsigned int status);
    // Image table entry (clamped; -1 while the table is empty).
    static int Image(unsigned int entry);
    CCapsCache& Caps() { return m_caps; }
    // The name or the server changed: the program reads the account again.
    void PostAccountChanged() { PostToOwner(L"Account changed", nullptr); }
    // Puts the account in a login state without a connection (tests of the handlers).
    void SetStateForTests(unsigned int state, unsigned int status) { m_nState = state; m_nStatus = status; }
    size_t MessageIdCount() const { return m_messageIds.size(); }

    // ---- roster and the host contact list
    void OnRosterResult(CXmlElement* iq);
    void OnRosterPush(CXmlElement* iq, const IqRequestInfo& info);
    unsigned int CreateClGroup(const CZavString& name);
    unsigned int FindClGroup(const CZavString& name);
    unsigned int AddClContact(const CZavString& jid, const CZavString& nick, unsigned int groupId,
                              unsigned int subscription);
    void DeliverMessage(const CZavString& jid, unsigned int kind, unsigned int imageId, const CZavString& text,
                        const CZavString& secondText);
    // subscription 4: no attribute. otherGroups may be null.
    void SendRosterItem(const CZavString& jid, const CZavString& name, const CZavString& group,
                        unsigned int subscription, const std::vector<CZavString>* otherGroups = nullptr);
    void RemoveRosterItem(const CZavString& jid);
    void RenameContact(unsigned int contact, const CZavString& name);
    void MoveContact(unsigned int contact, unsigned int groupId);

    // ---- presence and subscriptions
    void OnPresence(CXmlElement* stanza);
    void UpdateContactStatus(const CZavString& jid);
    void GetContactStatusInfo(unsigned int contact, CContactStatusInfo& info);
    void SendPresence(unsigned int requested, const unsigned short* to, CXmlElement* extra);
    void BroadcastPresence(unsigned int requested, bool toConferences);
    void SendSubscription(unsigned int contact, const char* type);
    void ClearAuthorizationRequest(unsigned int contact);
    void ApplyStatusWhileOnline(unsigned int status);
    // Menu callbacks: owner id = contact, context = the account id. They post the answer
    // to the account's own listener.
    static void OnRequestAuthorization(unsigned int contact, void* account);
    static void OnGrantAuthorization(unsigned int contact, void* account);
    static void OnRevokeAuthorization(unsigned int contact, void* account);
    static void OnAcceptAuthorization(unsigned int contact, void* account);
    static void OnDeclineAuthorization(unsigned int contact, void* account);
    static void OnIgnoreAuthorization(unsigned int contact, void* account);
    static void SetStatusFromMenu(unsigned int accountId, void* status);
    enum AuthorizationAnswer { AuthRequest = 1, AuthGrant, AuthRevoke, AuthAccept, AuthDecline, AuthIgnore };
    void RunAuthorizationAnswer(unsigned int contact, unsigned int answer);

    // ---- vCards
    int RequestVCard(const CZavString& jid);
    void OnVCardResult(CXmlElement* iq);
    // Sends the own details as the vCard; without an own vCard of this connection it is
    // fetched first, so what the keys do not hold survives.
    void PublishVCard();
    // From a page on the window thread: the publish runs on the account's listener.
    void PostPublishVCard();

    // ---- messages
    void SendChatMessage(const CZavString& jid, const CZavString& text, unsigned int hostMessageId);
    void AcknowledgeMessage(unsigned int contact, int requestNumber);
    void HandleMessageStanza(CXmlElement* stanza);

    // ---- contact table views
    CZavString GetFullJid(const CZavString& jid);
    unsigned int GetContactId(const CZavString& jid);
    // The presence record of a JID (under the table's lock for the caller's use on the
    // listener thread), or null.
    CXmppResource* FindPresence(const CZavString& jid);
    uint64_t GetJidFeatures(const CZavString& jid, bool complete);

private:
    // The router's view of the account.
    class CRoutingHost : public MIqRoutingHost
    {
    public:
        explicit CRoutingHost(CXmppAccount* account) : m_pAccount(account) {}
        void SendIqElement(CXmlElement* element) override { m_pAccount->SendElement(element); }
        uint32_t GetContactIdOf(const unsigned short* jid) override;
        const unsigned short* OwnDomain() override { return m_domain.Data() ? static_cast<unsigned short*>(m_domain) : nullptr; }
        const unsigned short* OwnBareJid() override { return m_bare.Data() ? static_cast<unsigned short*>(m_bare) : nullptr; }
        const unsigned short* OwnBoundJid() override { return m_pAccount->m_boundJid[0] ? m_pAccount->m_boundJid : nullptr; }
        CZavString m_domain;
        CZavString m_bare;

    private:
        CXmppAccount* m_pAccount;
    };

    Services::CNetworkManager* NetworkManager();
    Services::CProtocolsManager* ProtocolsManager();
    void PostToOwner(const wchar_t* name, CEventArg* arg2);
    void PostStatusChanged(unsigned int status);
    void PostWarning(int textId);
    CZavString Text(int id);
    // Ends the login offline with a warning (none for textId < 0).
    void Fail(int textId);
    void ResetConnectionState();
    bool WriteBytes(const char* data, int length);
    static int SendThunk(void* account, const char* data, int length);
    bool GrowReceiveBuffer();

    static void OnStreamHeader(CXmlElement* element, void* account);
    static void OnStreamEnd(CXmlElement* element, void* account);
    static void OnStanza(CXmlElement* element, void* account);
    void DispatchStanza(CXmlElement* stanza);
    void OnFeatures(CXmlElement* features);
    void StartSasl(CSaslMechanism* mechanism);
    void StartLegacyAuth();
    void OnLegacyFields(CXmlElement* reply);
    void OnLegacyResult(CXmlElement* reply);
    void OnBindReply(CXmlElement* reply);
    void OnSessionReply(CXmlElement* reply);
    void EndLogin();
    void OnStreamError(CXmlElement* error);
    static void LegacyFieldsThunk(void* owner, CXmlElement* stanza, uint32_t, uint32_t);
    static void LegacyResultThunk(void* owner, CXmlElement* stanza, uint32_t, uint32_t);
    static void BindThunk(void* owner, CXmlElement* stanza, uint32_t, uint32_t);
    static void SessionThunk(void* owner, CXmlElement* stanza, uint32_t, uint32_t);
    static void RosterResultThunk(void* owner, CXmlElement* stanza, uint32_t, uint32_t);
    static void RosterPushThunk(void* owner, CXmlElement* stanza, const IqRequestInfo& info);

    void StartKeepAlive();
    void StopKeepAlive();
    static unsigned int KeepAliveLoop(void* account);

    struct FeatureFlags
    {
        bool mechanisms, digest, plain, legacy, session;
    };
    void ContinueFeatures(const FeatureFlags& flags);
    void ProcessBuffer();
    Services::CContactListData* ContactList();
    void NotifyStatus(unsigned int contact);
    // True for the own bare JID, any letter case.
    bool IsOwnBareJid(const unsigned short* jid);
    // True when the sender is a contact of the roster (its host contact is in a group).
    bool IsRosterContact(const CZavString& jid);
    // ofrom counts only from the own server or one of its sub-domains.
    bool IsOwnServerOrSubdomain(const CZavString& jid);
    void RememberMessageId(int number, unsigned int hostId);
    // Invisible through a privacy list that denies outgoing presence.
    void EnterInvisible();
    void LeaveInvisible();
    static void PrivacyListThunk(void* owner, CXmlElement* stanza, uint32_t, uint32_t);
    static void PrivacyActiveThunk(void* owner, CXmlElement* stanza, uint32_t, uint32_t);
    static void PostAuthorization(unsigned int contact, void* account, unsigned int answer);
    bool IsOwnJidOrResource(const unsigned short* jid);
    bool IsPublishRequest(const ZAV_GUID& sender, const CZavString& name);
    static void VCardResultThunk(void* owner, CXmlElement* stanza, uint32_t, uint32_t);
    static void VCardPublishedThunk(void* owner, CXmlElement* stanza, uint32_t, uint32_t);

    // ---- fields, in the order of the account record
    CStreamCompression m_compression;
    unsigned int m_bCompressed;
    unsigned int m_nKind;
    Services::CNetConnection* m_pConnection;
    unsigned int m_nState;
    unsigned int m_nStatus;
    char* m_statusMessages[5];
    unsigned int m_nExtendedStatus;
    unsigned char m_bRestartPending;
    CXmlStreamParser m_parser;
    char* m_pReceive;
    int m_nReceiveLength;
    int m_nReceiveCapacity;
    char* m_pStreamId;
    unsigned char m_bLegacyServer;
    int m_nRequestCounter;
    CSaslMechanism* m_pSasl;
    unsigned char m_bSessionListed;
    unsigned short m_boundJid[256];
    CIqHandlerRegistry m_handlers;
    CPendingIqTable m_pending;
    CContactTable m_contacts;
    CZavThread* m_pKeepAlive;
    std::map<int, unsigned int> m_messageIds; // request number -> host message id
    CCapsCache m_caps;

    // ---- connection state beyond the record
    bool m_bAuthenticated;  // SASL or legacy login succeeded on this connection
    bool m_bSaslTried;      // a SASL mechanism ran on this connection
    bool m_bCompressionTried;
    bool m_bLegacyAsked;
    bool m_bSecure;         // the connection is a secure socket
    bool m_bBindSent;
    bool m_bCompressionJustOn; // "compressed" was read: the rest of this read is compressed
    bool m_bInFeed;         // the parser is working on the receive buffer
    // An offline wish made while the parser works: the warning's text id, or these.
    enum { kNoFail = -2, kFailSilently = -1, kInflateError = -1000 };
    int m_nDeferredFail;
    FeatureFlags m_savedFeatures; // the features behind a compression request
    CZavEvent m_keepAliveStop;
    CZavCriticalSection m_sendLock; // serialize, deflate and send; taken alone
    CRoutingHost m_routingHost;
    // Invisible on this connection: 0 not, 1 asking for the list, 2 the list is active.
    int m_nInvisible;
    bool m_bPresenceSent; // an available presence went out on this connection
    CXmlElement* m_pOwnVCard; // the own vCard last received on this connection, or null
    bool m_bPublishWaits;     // a publish waits for the own vCard
};

// The plug-in's accounts by their own listener id: the account base class's registry,
// written only by the exports under the plug-in lock. Owns nothing.
typedef CAccountRegistry XmppAccountMap;
XmppAccountMap& XmppAccounts();
// The first account in key order whose account id equals the argument, or null.
CXmppAccount* FindXmppAccountById(unsigned int accountId);
// Guards the plug-in-wide tables (image table, status lists, language controller).
CZavCriticalSection& XmppPluginLock();
// The image table (skin indices of the 94 names), filled once per process.
CZavArray<unsigned int>& XmppImageTable();
MUI::CZavWMMUI_Controller* XmppLanguage();
// A text of the plug-in's language (English built in).
CZavString XmppText(int id);
