// CXmppAccount: one XMPP account of the Jabber plug-in: settings, stream, login, iq routing.
#pragma once
#include "AccountBase.h"
#include "XmlStreamParser.h"
#include "IqRouting.h"
#include "Compression.h"
#include "Sasl.h"
#include "ContactTable.h"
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

class CXmppAccount : public CAccountBase
{
public:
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
    void ApplyStatus(unsigned int status);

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
