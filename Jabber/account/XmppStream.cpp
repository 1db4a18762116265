// The account's stream: connection, reading and writing, restarts, features, SASL, legacy
// login, binding, session, stream errors, keep-alive and the way back offline.
#include "XmppAccount.h"
#include "XmppCrypto.h"
#include "NetManager.h"
#include "ContactListData.h"
#include "ServiceGuids.h"
#include "BusNames.h"
#include <string.h>
#include <string>

namespace
{
// Runs an account's XMPP connection from connect to teardown. GoOnline opens the connection,
// OnConnect sends the stream header, and OnReceive fills m_pReceive, from which ProcessBuffer
// feeds the parser; its callbacks reach DispatchStanza, which moves the login on. The login goes
// from features through optional compression and SASL or legacy login to binding, session and
// EndLogin. Callbacks run inside Feed, so failures and stream restarts are noted there and carried
// out by ProcessBuffer afterwards. Outgoing bytes pass through WriteBytes under m_sendLock,
// because the keep-alive thread writes as well.
const char kSaslNs[] = "urn:ietf:params:xml:ns:xmpp-sasl";
const char kCompressNs[] = "http://jabber.org/protocol/compress";
const char kStreamClose[] = "</stream:stream>";

// A UTF-8 copy of a setting, wiped when it goes.
struct Utf8Text
{
    std::string text;
    explicit Utf8Text(const CZavString& s)
    {
        // Code page 65001 is UTF-8. The converted buffer is a second copy of what may be a
        // password, so it is zeroed before it is released.
        char* b = s.GetBuffer(65001);
        text = b;
        memset(b, 0, text.size());
        s.FreeBuffer(b);
    }
    ~Utf8Text()
    {
        if (!text.empty())
            memset(&text[0], 0, text.size());
    }
};

bool NamespaceIs(const CXmlElement* e, const char* ns)
{
    return Utf16EqualsAscii(GetAttribute(e, "xmlns"), ns);
}

bool NameIs(const CXmlElement* e, const char* name)
{
    // The prefix is compared as plain text: "stream:features" matches only if the server uses the
    // prefix "stream". An element without a name matches nothing.
    return e->m_pName && strcmp(e->m_pName, name) == 0;
}

}

// ---- going online and offline

int CXmppAccount::GoOnline(unsigned int status)
{
    if (status == 0)
        return -2;
    if (status == 4)
        status = 3;
    // A connection is already being made or is up. In state 1 the new status is just stored and
    // EndLogin picks it up: GoOnline(2) followed by GoOnline(11) before the login ends comes
    // online as 11. In higher states it is applied at once.
    if (m_nState != 0)
    {
        m_nStatus = status;
        if (m_nState != 1)
        {
            ApplyStatusWhileOnline(status);
            PostStatusChanged(status);
        }
        return 0;
    }
    Services::CNetworkManager* net = NetworkManager();
    if (!net)
        return -3;
    if (m_pConnection && net->IsConnection(m_pConnection))
        net->DestroyConnection(m_pConnection);
    m_pConnection = nullptr;
    // Must come before the new connection exists, so that its first bytes meet an empty buffer, a
    // fresh parser and no login in progress.
    ResetConnectionState();
    m_pConnection = net->CreateConnection(m_nOwnListener);
    if (!m_pConnection)
        return -4;
    CConnectionSettings settings = net->GetDefaultSettings();
    settings.m_sHost = GetManualServer();
    // A generic account with no connect host of its own connects to its domain.
    if (settings.m_sHost.GetLength() == 0)
        settings.m_sHost = GetServer();
    settings.m_nPort = GetManualPort();
    m_bSecure = GetSsl();
    settings.m_nSecure = m_bSecure ? CConnectionSettings::SECURE_TLS1 : CConnectionSettings::SECURE_NONE;
    unsigned int rc = net->Connect(m_pConnection, settings);
    if (rc != 0)
    {
        // m_nState is still 0 here, so a later GoOnline starts from the beginning instead of
        // taking the status-change path above.
        net->DestroyConnection(m_pConnection);
        m_pConnection = nullptr;
        PostWarning(TextConnectFailed);
        return static_cast<int>(rc);
    }
    net->SetConnectionOption(m_pConnection, 1);
    m_nState = 1;
    m_nStatus = status;
    PostStatusChanged(1);
    return 0;
}

// Clears what one connection leaves behind. The receive buffer keeps its allocation and any grown
// capacity, while m_nState and m_nStatus are left to the callers. The keep-alive thread must not
// be running, since its writes use m_bCompressed and m_compression.
void CXmppAccount::ResetConnectionState()
{
    delete m_pSasl;
    m_pSasl = nullptr;
    m_bSessionListed = 0;
    m_bLegacyServer = 0;
    m_bRestartPending = 0;
    m_compression.End();
    m_bCompressed = 0;
    m_nReceiveLength = 0;
    m_pReceive[0] = 0;
    delete[] m_pStreamId;
    m_pStreamId = nullptr;
    m_parser.Reset();
    m_boundJid[0] = 0;
    m_bAuthenticated = false;
    m_bSaslTried = false;
    m_bCompressionTried = false;
    m_bLegacyAsked = false;
    m_nDeferredFail = kNoFail;
    m_bBindSent = false;
    m_bCompressionJustOn = false;
    m_nInvisible = 0;
    m_bPresenceSent = false;
    delete m_pOwnVCard;
    m_pOwnVCard = nullptr;
    m_bPublishWaits = false;
    m_pending.Clear();
}

// Called from a parser callback, this records a silent failure and returns with the connection
// still open. ProcessBuffer then calls Fail, which comes back here with m_bInFeed false and does
// the real teardown. A failure text noted earlier is kept, so its warning is still posted.
int CXmppAccount::GoOffline()
{
    if (m_bInFeed)
    {
        // The parser is working on the buffer: offline once Feed has returned.
        if (m_nDeferredFail == kNoFail)
            m_nDeferredFail = kFailSilently;
        m_parser.Pause();
        return 0;
    }
    m_nStatus = 0;
    // The keep-alive thread writes through m_pConnection and m_compression, so it has to end
    // before either is torn down.
    StopKeepAlive();
    Services::CNetworkManager* net = NetworkManager();
    if (net && m_pConnection && net->IsConnection(m_pConnection))
    {
        net->Close(m_pConnection);
        net->DestroyConnection(m_pConnection);
    }
    m_pConnection = nullptr;
    ResetConnectionState();
    // With the state already 0 no status event is posted and no contact is touched, so a repeated
    // call is harmless to listeners.
    if (m_nState == 0)
        return 0;
    m_nState = 0;
    PostStatusChanged(0);
    CZavArray<CZavString> offline(10);
    // Collects the contacts whose shown status has to change; the list updates below are then
    // grouped in one transaction.
    m_contacts.TakeAllOffline(offline);
    if (offline.GetCount())
    {
        Services::CContactListData* list = ContactList();
        if (list)
            list->BeginTransaction();
        for (int i = 0; i < offline.GetCount(); ++i)
            UpdateContactStatus(offline[i]);
        if (list)
            list->EndTransaction();
    }
    m_pending.Clear();
    return 0;
}

// Ends the connection with a warning, or without one if textId is negative. During Feed the first
// text noted wins: once TextConflict is set, a TextConnectionLost from the same feed does not
// replace it. A silent request does give way to a real text.
void CXmppAccount::Fail(int textId)
{
    if (m_bInFeed)
    {
        if (m_nDeferredFail == kNoFail || m_nDeferredFail == kFailSilently)
            m_nDeferredFail = textId;
        m_parser.Pause();
        return;
    }
    // Nothing is connected or wanted, so a late failure posts no warning.
    if (m_nState == 0 && m_nStatus == 0 && !m_pConnection)
        return;
    if (textId >= 0)
        PostWarning(textId);
    GoOffline();
}

unsigned int CXmppAccount::OnConnect(unsigned int connection, unsigned int result)
{
    if (reinterpret_cast<Services::CNetConnection*>(static_cast<uintptr_t>(connection)) != m_pConnection || !m_pConnection)
        return 0; // an event of a connection given up earlier
    if (result != 0)
    {
        Fail(TextConnectFailed);
        return 0;
    }
    if (Services::CNetworkManager* net = NetworkManager())
        net->SetConnectionOption(m_pConnection, 1);
    OpenStream();
    return 0;
}

unsigned int CXmppAccount::OnClose(unsigned int connection, unsigned int)
{
    if (reinterpret_cast<Services::CNetConnection*>(static_cast<uintptr_t>(connection)) != m_pConnection || !m_pConnection)
        return 0;
    // Fail is deferred if this event arrives during Feed; otherwise it warns and tears the
    // connection down here.
    if (m_nStatus != 0 || m_nState != 0)
        Fail(TextConnectionLost);
    return 0;
}

// ---- reading

int CXmppAccount::ReadStream()
{
    Services::CNetworkManager* net = NetworkManager();
    if (!net)
        return -1;
    int space = m_nReceiveCapacity - m_nReceiveLength;
    if (space <= 0 || !m_pConnection)
        return 0;
    if (!m_bCompressed)
        return net->Receive(m_pConnection, m_pReceive + m_nReceiveLength, space, 0);
    // True here means that the inflater wants a new block, not that input is waiting: the branch
    // reads from the socket and hands the bytes over with SetInput. When false, zlib still has
    // something to give and the socket is left alone.
    if (m_compression.InputPending())
    {
        int n = net->Receive(m_pConnection, reinterpret_cast<char*>(m_compression.InputBlock()),
                             CStreamCompression::kBlock, 0);
        if (n < 1)
            return n;
        m_compression.SetInput(n);
    }
    int produced = m_compression.Inflate(m_pReceive + m_nReceiveLength, space);
    if (produced < 0)
        return kInflateError;
    return produced;
}

bool CXmppAccount::GrowReceiveBuffer()
{
    // Keeps the doubled capacity plus the terminator within int: the largest capacity accepted,
    // 1073741822, becomes 2147483644, and one more byte still fits.
    if (m_nReceiveCapacity > 0x7FFFFFFF / 2 - 1)
        return false;
    int capacity = m_nReceiveCapacity * 2;
    char* grown = new (std::nothrow) char[static_cast<size_t>(capacity) + 1];
    if (!grown)
        return false;
    // The extra byte copies the terminator, which is why the allocation is one larger than the
    // capacity.
    memcpy(grown, m_pReceive, static_cast<size_t>(m_nReceiveLength) + 1);
    delete[] m_pReceive;
    m_pReceive = grown;
    m_nReceiveCapacity = capacity;
    return true;
}

// Parses what the buffer holds; after a restart the rest belongs to the new stream.
void CXmppAccount::ProcessBuffer()
{
    for (;;)
    {
        // The capacity leaves one byte spare, so the terminator fits even when the buffer is full.
        m_pReceive[m_nReceiveLength] = 0;
        m_bInFeed = true;
        int consumed = m_parser.Feed(m_pReceive, m_nReceiveLength);
        m_bInFeed = false;
        // Feed has returned, so the parser no longer uses the buffer and the teardown put off by
        // Fail or GoOffline can run. The note is cleared first, and because m_bInFeed is false by
        // now Fail acts at once.
        if (m_nDeferredFail != kNoFail)
        {
            int text = m_nDeferredFail;
            m_nDeferredFail = kNoFail;
            Fail(text == kFailSilently ? -1 : text);
            return;
        }
        if (m_parser.Error())
        {
            Fail(TextBadData);
            return;
        }
        if (consumed > 0)
        {
            // Moves the unparsed tail to the front: with 300 bytes held and 120 consumed, 180
            // remain and start at offset 0. If nothing was consumed and the buffer is full, one
            // token is larger than the buffer, so it must grow before more can be read.
            memmove(m_pReceive, m_pReceive + consumed, static_cast<size_t>(m_nReceiveLength - consumed));
            m_nReceiveLength -= consumed;
            m_pReceive[m_nReceiveLength] = 0;
        }
        else if (m_nReceiveLength == m_nReceiveCapacity && !GrowReceiveBuffer())
        {
            Fail(TextBadData);
            return;
        }
        if (!m_bRestartPending)
            return;
        if (m_bCompressionJustOn)
        {
            // What followed "compressed" in the same read is already compressed: it goes to
            // the inflater, which the caller drains next.
            m_bCompressionJustOn = false;
            // The inflater's input block has a fixed size, so a longer remainder cannot be handed
            // over and ends the connection.
            if (m_nReceiveLength > CStreamCompression::kBlock)
            {
                Fail(TextBadData);
                return;
            }
            memcpy(m_compression.InputBlock(), m_pReceive, static_cast<size_t>(m_nReceiveLength));
            m_compression.SetInput(m_nReceiveLength);
            m_nReceiveLength = 0;
            m_pReceive[0] = 0;
        }
        // Clears m_bRestartPending and resets the parser, so that bytes left after "success" are
        // parsed on the next pass as the start of the new stream. With nothing left, the loop ends
        // and waits for the next read.
        OpenStream();
        if (m_nReceiveLength == 0 || !m_pConnection)
            return;
    }
}

unsigned int CXmppAccount::OnReceive(unsigned int connection, unsigned int)
{
    if (reinterpret_cast<Services::CNetConnection*>(static_cast<uintptr_t>(connection)) != m_pConnection || !m_pConnection)
        return 0;
    int n = ReadStream();
    for (;;)
    {
        if (n == kInflateError)
        {
            Fail(TextBadData);
            return 0;
        }
        if (n <= 0)
            return 0;
        // ProcessBuffer may tear the connection down or switch compression on, so both are checked
        // again after it returns.
        m_nReceiveLength += n;
        ProcessBuffer();
        // Inflated output may wait inside zlib with nothing more on the socket: drain it now.
        if (!m_pConnection || !m_bCompressed || m_compression.InputPending())
            return 0;
        if (m_nReceiveLength == m_nReceiveCapacity && !GrowReceiveBuffer())
        {
            Fail(TextBadData);
            return 0;
        }
        int space = m_nReceiveCapacity - m_nReceiveLength;
        // Other negative results are mapped to kInflateError, because the top of the loop takes a
        // plain negative count for "nothing read" and would leave quietly.
        n = m_compression.Inflate(m_pReceive + m_nReceiveLength, space);
        if (n < 0)
            n = kInflateError;
    }
}

// ---- writing

int CXmppAccount::SendThunk(void* account, const char* data, int length)
{
    CXmppAccount* self = static_cast<CXmppAccount*>(account);
    Services::CNetworkManager* net = self->NetworkManager();
    if (!net || !self->m_pConnection)
        return -1;
    return net->Send(self->m_pConnection, data, length, 0);
}

bool CXmppAccount::WriteBytes(const char* data, int length)
{
    CZavLock lock(m_sendLock); // taken again by the same thread from SendElement
    if (!m_pConnection)
        return false;
    // The deflater carries its state from one write to the next, so compressed bytes have to leave
    // in the order they were produced. The lock held here ensures that.
    if (m_bCompressed)
        return m_compression.Write(data, length, SendThunk, this);
    // A short send counts as failure, since the remaining bytes are not sent again here.
    return SendThunk(this, data, length) == length;
}

void CXmppAccount::SendElement(const CXmlElement* element)
{
    // One lock around writing, deflating and sending, so stanzas never interleave.
    CZavLock lock(m_sendLock);
    int length = 0;
    char* text = Serialize(element, &length);
    // The tap sees the stanza before compression. Text sent through SendRawText, and the legacy
    // login request, do not pass it.
    if (s_wireTap && text)
        s_wireTap(this, text, length);
    WriteBytes(text, length);
    delete[] text;
}

void CXmppAccount::SendRawText(const char* text, int length)
{
    // A negative length means that the text is null-terminated and is measured here.
    WriteBytes(text, length < 0 ? static_cast<int>(strlen(text)) : length);
}

// ---- the stream

void CXmppAccount::OpenStream()
{
    // On a restart the parser is still inside the old document and would reject a second XML
    // prolog, so it is reset before the new stream begins.
    if (m_bRestartPending)
    {
        m_bRestartPending = 0;
        m_parser.Reset();
    }
    m_parser.Init();
    // Level 1 is the stream element and level 2 its direct children; 0 reports the opening and 1
    // the end. The stream element stays open for the whole session, so its header has to be
    // handled at the opening, while stanzas arrive complete.
    m_parser.SetCallback(1, 0, OnStreamHeader, this);
    m_parser.SetCallback(1, 1, OnStreamEnd, this);
    m_parser.SetCallback(2, 1, OnStanza, this);
    CXmlElement header("stream:stream");
    header.m_pProlog = "<?xml version='1.0' encoding='UTF-8'?>";
    // Just the opening tag is sent, because the stanzas that follow are children of this element;
    // kStreamClose ends it.
    header.m_openOnly = 1;
    CZavString domain = GetServer();
    header.AddAttribute("to", static_cast<unsigned short*>(domain));
    header.AddAttributeUtf8("xmlns", "jabber:client");
    header.AddAttributeUtf8("xmlns:stream", "http://etherx.jabber.org/streams");
    header.AddAttributeUtf8("xml:lang", "en");
    header.AddAttributeUtf8("version", "1.0");
    SendElement(&header);
}

void CXmppAccount::OnStreamHeader(CXmlElement* element, void* account)
{
    CXmppAccount* self = static_cast<CXmppAccount*>(account);
    if (!NameIs(element, "stream:stream"))
    {
        self->Fail(TextBadData);
        return;
    }
    // The id is kept because the legacy digest login hashes it together with the password.
    const unsigned short* id = GetAttribute(element, "id");
    if (id && *id)
    {
        delete[] self->m_pStreamId;
        self->m_pStreamId = Utf16ToUtf8(id);
    }
    // A header without a version comes from a server older than XMPP 1.0, which sends no features.
    // Waiting for them would stall the login, so it starts here.
    if (!GetAttribute(element, "version"))
        self->m_bLegacyServer = 1;
    if (self->m_bLegacyServer)
        self->StartLegacyAuth();
}

void CXmppAccount::OnStreamEnd(CXmlElement*, void* account)
{
    // The server closed its stream; its connection ends next.
    static_cast<CXmppAccount*>(account)->Fail(TextConnectionLost);
}

void CXmppAccount::OnStanza(CXmlElement* element, void* account)
{
    static_cast<CXmppAccount*>(account)->DispatchStanza(element);
}

void CXmppAccount::DispatchStanza(CXmlElement* stanza)
{
    if (NameIs(stanza, "compressed"))
    {
        // Accepted just once, and only after this account has started compression. Pausing the
        // parser leaves the bytes behind this stanza in the buffer, where ProcessBuffer can pass
        // them to the inflater.
        if (NamespaceIs(stanza, kCompressNs) && m_compression.Started() && !m_bCompressed)
        {
            m_bCompressed = 1;
            m_bCompressionJustOn = true;
            m_bRestartPending = 1;
            m_parser.Pause();
        }
    }
    else if (NameIs(stanza, "stream:features"))
        OnFeatures(stanza);
    else if (NameIs(stanza, "success"))
    {
        if (!NamespaceIs(stanza, kSaslNs) || !m_pSasl || m_bAuthenticated)
            return;
        // The success text may carry the server's proof that it knows the password, so the
        // mechanism must accept it before m_bAuthenticated is set. That flag opens the way to
        // presence, messages and binding.
        if (!m_pSasl->AcceptSuccess(stanza->m_pText))
        {
            SendRawText(kStreamClose);
            Fail(TextServerNotProven);
            return;
        }
        m_bAuthenticated = true;
        m_bRestartPending = 1;
        m_parser.Pause();
    }
    else if (NameIs(stanza, "failure"))
    {
        if (NamespaceIs(stanza, kSaslNs) && m_pSasl)
        {
            // The closing tag goes out before Fail, which may drop the connection at once when not
            // inside Feed.
            SendRawText(kStreamClose);
            Fail(TextAuthFailed);
        }
        else if (NamespaceIs(stanza, kCompressNs) && m_compression.Started() && !m_bCompressed)
        {
            // The server refused compression: the login goes on without it.
            m_compression.End();
            // The server does not repeat its features after refusing, so the login resumes with
            // the flags saved by OnFeatures.
            ContinueFeatures(m_savedFeatures);
        }
    }
    else if (NameIs(stanza, "stream:error"))
        OnStreamError(stanza);
    else if (NameIs(stanza, "challenge"))
    {
        if (!m_pSasl || !NamespaceIs(stanza, kSaslNs))
            return;
        char* answer = m_pSasl->ChallengeResponse(stanza->m_pText);
        // Checked before the answer is used: a mechanism that has rejected the challenge gets no
        // response sent, and the exchange is aborted instead.
        if (m_pSasl->Failed())
        {
            delete[] answer;
            SendRawText("<abort xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
            SendRawText(kStreamClose);
            Fail(TextServerNotProven);
            return;
        }
        CXmlElement response("response");
        response.AddAttributeUtf8("xmlns", kSaslNs);
        response.SetEscapedText(answer ? answer : "");
        delete[] answer;
        SendElement(&response);
    }
    else if (NameIs(stanza, "iq"))
    {
        // Unlike presence and messages, iq stanzas are routed before authentication as well,
        // because the legacy login's own replies are iq stanzas.
        m_routingHost.m_domain = GetServer();
        m_routingHost.m_bare = BareJid();
        RouteIq(stanza, m_handlers, m_pending, m_routingHost);
    }
    else if (NameIs(stanza, "presence"))
    {
        if (m_bAuthenticated)
            OnPresence(stanza);
    }
    else if (NameIs(stanza, "message"))
    {
        if (m_bAuthenticated)
            HandleMessageStanza(stanza);
    }
    // "proceed" and unknown names are dropped here.
}

void CXmppAccount::OnFeatures(CXmlElement* features)
{
    FeatureFlags flags = {};
    bool offerZlib = false;
    for (int i = 0; i < features->m_nChildren; ++i)
    {
        CXmlElement* child = features->m_ppChildren[i];
        if (NameIs(child, "compression"))
        {
            for (int m = 0; m < child->m_nChildren; ++m)
                if (NameIs(child->m_ppChildren[m], "method") &&
                    Utf16EqualsAscii(child->m_ppChildren[m]->m_pText, "zlib"))
                    offerZlib = true;
        }
        else if (NameIs(child, "mechanisms"))
        {
            flags.mechanisms = true;
            for (int m = 0; m < child->m_nChildren; ++m)
            {
                CXmlElement* mech = child->m_ppChildren[m];
                if (!NameIs(mech, "mechanism"))
                    continue;
                if (Utf16EqualsAscii(mech->m_pText, "PLAIN"))
                    flags.plain = true;
                else if (Utf16EqualsAscii(mech->m_pText, "DIGEST-MD5"))
                    flags.digest = true;
            }
        }
        else if (NameIs(child, "auth"))
            flags.legacy = true;
        else if (NameIs(child, "session"))
            flags.session = true;
    }
    // Compression is tried once per connection. The features sent after the SASL restart may list
    // it again, and m_bCompressionTried stops a second request.
    if (offerZlib && !m_bCompressed && !m_bCompressionTried && GetCompression())
    {
        m_bCompressionTried = true;
        if (m_compression.Start())
        {
            // The login waits for the server's answer: "compressed" brings a new stream with new
            // features, and "failure" continues with these saved flags. If Start fails, the login
            // goes on uncompressed below.
            m_savedFeatures = flags;
            CXmlElement compress("compress");
            compress.AddAttributeUtf8("xmlns", kCompressNs);
            compress.AddChild("method", reinterpret_cast<const unsigned short*>(L"zlib"));
            SendElement(&compress);
            return;
        }
    }
    ContinueFeatures(flags);
}

// Picks the next step from the offered features: binding once authenticated, otherwise DIGEST-MD5,
// then PLAIN, then the legacy login. PLAIN needs m_bSecure. If a server lists just PLAIN on an
// unencrypted connection, the last branch closes the stream with TextNeedSecure.
void CXmppAccount::ContinueFeatures(const FeatureFlags& flags)
{
    if (m_bAuthenticated)
    {
        // The stream after authentication: bind the resource.
        if (m_bBindSent)
            return;
        m_bBindSent = true;
        int number = NextRequestNumber();
        // The handler is registered before the request is sent, so it is in place whenever the
        // reply comes.
        m_pending.Add(number, 0, BindThunk, this, nullptr);
        CXmlElement* iq = BuildIq("set", number, nullptr);
        CXmlElement* bind = iq->AddChild("bind");
        bind->AddAttributeUtf8("xmlns", "urn:ietf:params:xml:ns:xmpp-bind");
        CZavString resource = GetResource();
        bind->AddChild("resource", static_cast<unsigned short*>(resource));
        SendElement(iq);
        delete iq;
        // Remembered for OnBindReply, which asks for a session only if the server listed one.
        if (flags.session)
            m_bSessionListed = 1;
        return;
    }
    if (m_pSasl || m_bLegacyAsked)
        return; // a login is already under way on this connection
    if (flags.digest)
    {
        Utf8Text user(GetAccountNameSetting()), password(GetPassword()), domain(GetServer());
        // The pointers in c refer to the three copies above, which are zeroed and freed when this
        // block ends.
        CSaslCredentials c = {user.text.c_str(), password.text.c_str(), domain.text.c_str()};
        StartSasl(new CSaslDigestMd5(c));
    }
    else if (flags.plain && m_bSecure)
    {
        Utf8Text user(GetAccountNameSetting()), password(GetPassword()), domain(GetServer());
        CSaslCredentials c = {user.text.c_str(), password.text.c_str(), domain.text.c_str()};
        StartSasl(new CSaslPlain(c));
    }
    else if (flags.legacy || !flags.mechanisms)
        StartLegacyAuth();
    else
    {
        // Nothing that keeps the password safe on this connection.
        SendRawText(kStreamClose);
        Fail(m_bSecure ? TextAuthFailed : TextNeedSecure);
    }
}

void CXmppAccount::StartSasl(CSaslMechanism* mechanism)
{
    delete m_pSasl;
    m_pSasl = mechanism;
    m_bSaslTried = true;
    char* initial = m_pSasl->InitialResponse();
    CXmlElement auth("auth");
    auth.AddAttributeUtf8("xmlns", kSaslNs);
    auth.AddAttributeUtf8("mechanism", m_pSasl->Name());
    auth.SetEscapedText(initial ? initial : "");
    // The initial response can contain the password, so it is zeroed before it is freed. A
    // mechanism with no initial response sends an empty auth element.
    if (initial)
    {
        memset(initial, 0, strlen(initial));
        delete[] initial;
    }
    SendElement(&auth);
}

// ---- legacy login

void CXmppAccount::StartLegacyAuth()
{
    // Both a header without a version and a features stanza can lead here, so the guard keeps the
    // request from being sent twice.
    if (m_bLegacyAsked || m_bAuthenticated)
        return;
    m_bLegacyAsked = true;
    int number = NextRequestNumber();
    m_pending.Add(number, 0, LegacyFieldsThunk, this, nullptr);
    CXmlElement* iq = BuildIq("get", number, nullptr);
    CXmlElement* query = AddQuery(iq, "jabber:iq:auth");
    CZavString user = GetAccountNameSetting();
    query->AddChild("username", static_cast<unsigned short*>(user));
    SendElement(iq);
    delete iq;
}

void CXmppAccount::LegacyFieldsThunk(void* owner, CXmlElement* stanza, uint32_t, uint32_t)
{
    static_cast<CXmppAccount*>(owner)->OnLegacyFields(stanza);
}

void CXmppAccount::LegacyResultThunk(void* owner, CXmlElement* stanza, uint32_t, uint32_t)
{
    static_cast<CXmppAccount*>(owner)->OnLegacyResult(stanza);
}

void CXmppAccount::OnLegacyFields(CXmlElement* reply)
{
    CXmlElement* query = FindChild(reply, "query");
    if (!Utf16EqualsAscii(GetAttribute(reply, "type"), "result") || !query)
    {
        Fail(TextAuthFailed);
        return;
    }
    // The digest needs the stream id, so without one the login falls back to the plain password,
    // which in turn requires m_bSecure. If the password was offered but the connection is not
    // secure, the warning is TextNeedSecure; otherwise it is TextAuthFailed.
    bool digest = FindChild(query, "digest") && m_pStreamId;
    bool password = FindChild(query, "password") != nullptr;
    if (!digest && !(password && m_bSecure))
    {
        SendRawText(kStreamClose);
        Fail(password ? TextNeedSecure : TextAuthFailed);
        return;
    }
    int number = NextRequestNumber();
    m_pending.Add(number, 0, LegacyResultThunk, this, nullptr);
    CXmlElement* iq = BuildIq("set", number, nullptr);
    CXmlElement* q = AddQuery(iq, "jabber:iq:auth");
    CZavString user = GetAccountNameSetting(), resource = GetResource();
    q->AddChild("username", static_cast<unsigned short*>(user));
    q->AddChild("resource", static_cast<unsigned short*>(resource));
    Utf8Text secret(GetPassword());
    if (digest)
    {
        // The digest is the SHA-1 of the stream id followed directly by the password: id "ab12"
        // and password "pw" hash "ab12pw". The 20 bytes become 40 hex digits plus a terminator,
        // hence hex[41].
        std::string data = std::string(m_pStreamId) + secret.text;
        unsigned char sha[20];
        char hex[41];
        bool ok = Sha1(data.data(), static_cast<unsigned int>(data.size()), sha);
        memset(&data[0], 0, data.size());
        if (!ok)
        {
            delete iq;
            Fail(TextAuthFailed);
            return;
        }
        ToHex(sha, 20, hex);
        q->AddChild("digest")->SetEscapedText(hex);
    }
    else
    {
        CXmlElement* p = q->AddChild("password");
        char* escaped = EscapeXmlUtf8(secret.text.c_str(), static_cast<int>(secret.text.size()));
        p->SetEscapedText(escaped);
        memset(escaped, 0, strlen(escaped));
        delete[] escaped;
    }
    int length = 0;
    // Written through WriteBytes and not SendElement, so that the serialized login data can be
    // zeroed before it is freed.
    char* text = Serialize(iq, &length);
    WriteBytes(text, length);
    memset(text, 0, static_cast<size_t>(length));
    delete[] text;
    delete iq;
}

void CXmppAccount::OnLegacyResult(CXmlElement* reply)
{
    if (!Utf16EqualsAscii(GetAttribute(reply, "type"), "result"))
    {
        SendRawText(kStreamClose);
        Fail(TextAuthFailed);
        return;
    }
    m_bAuthenticated = true;
    CZavString full = BareJid() + CZavString(L"/") + GetResource();
    int n = full.GetLength() < 255 ? full.GetLength() : 255;
    memcpy(m_boundJid, full.Data(), sizeof(unsigned short) * static_cast<size_t>(n));
    m_boundJid[n] = 0;
    EndLogin();
}

// ---- binding, session, end of login

void CXmppAccount::BindThunk(void* owner, CXmlElement* stanza, uint32_t, uint32_t)
{
    static_cast<CXmppAccount*>(owner)->OnBindReply(stanza);
}

void CXmppAccount::SessionThunk(void* owner, CXmlElement* stanza, uint32_t, uint32_t)
{
    static_cast<CXmppAccount*>(owner)->OnSessionReply(stanza);
}

void CXmppAccount::OnBindReply(CXmlElement* reply)
{
    CXmlElement* bind = FindChild(reply, "bind");
    if (!bind || !Utf16EqualsAscii(GetAttribute(reply, "type"), "result"))
    {
        SendRawText(kStreamClose);
        Fail(TextBindFailed);
        return;
    }
    CXmlElement* jid = FindChild(bind, "jid");
    // If the reply names no address, m_boundJid stays empty as ResetConnectionState left it. A
    // name of 300 units is cut to 255 and terminated at index 255.
    if (jid && jid->m_pText)
    {
        int n = Utf16Length(jid->m_pText);
        if (n > 255)
            n = 255;
        memcpy(m_boundJid, jid->m_pText, sizeof(unsigned short) * static_cast<size_t>(n));
        m_boundJid[n] = 0;
    }
    if (m_bSessionListed)
    {
        int number = NextRequestNumber();
        m_pending.Add(number, 0, SessionThunk, this, nullptr);
        CXmlElement* iq = BuildIq("set", number, nullptr);
        iq->AddChild("session")->AddAttributeUtf8("xmlns", "urn:ietf:params:xml:ns:xmpp-session");
        SendElement(iq);
        delete iq;
    }
    else
        EndLogin();
}

void CXmppAccount::OnSessionReply(CXmlElement* reply)
{
    if (Utf16EqualsAscii(GetAttribute(reply, "type"), "result"))
        EndLogin();
    else
    {
        SendRawText(kStreamClose);
        Fail(TextSessionFailed);
    }
}

void CXmppAccount::EndLogin()
{
    // From here m_nState holds the status itself, taken from the latest GoOnline, or 2 if none is
    // set. It has to be set before the keep-alive starts, whose loop sends only from state 2
    // upwards.
    m_nState = m_nStatus ? m_nStatus : 2;
    PostStatusChanged(m_nState);
    StartKeepAlive();
    int number = NextRequestNumber();
    m_pending.Add(number, 0, RosterResultThunk, this, nullptr);
    CXmlElement* iq = BuildIq("get", number, nullptr);
    AddQuery(iq, "jabber:iq:roster");
    SendElement(iq);
    delete iq;
}

void CXmppAccount::RosterResultThunk(void* owner, CXmlElement* stanza, uint32_t, uint32_t)
{
    static_cast<CXmppAccount*>(owner)->OnRosterResult(stanza);
}

void CXmppAccount::RosterPushThunk(void* owner, CXmlElement* stanza, const IqRequestInfo& info)
{
    static_cast<CXmppAccount*>(owner)->OnRosterPush(stanza, info);
}

void CXmppAccount::OnStreamError(CXmlElement* error)
{
    // An error without a condition is ignored here; the end of the stream or of the connection
    // then brings the account offline.
    if (error->m_nChildren == 0)
        return;
    bool conflict = FindChild(error, "conflict") != nullptr;
    SendRawText(kStreamClose);
    Fail(conflict ? TextConflict : TextStreamError);
}

// ---- keep-alive

void CXmppAccount::StartKeepAlive()
{
    StopKeepAlive();
    m_keepAliveStop.Wait(0); // a stop left over from an earlier connection
    m_pKeepAlive = new CZavThread(L"Jabber keep-alive", KeepAliveLoop, this);
    m_pKeepAlive->Resume();
}

void CXmppAccount::StopKeepAlive()
{
    if (!m_pKeepAlive)
        return;
    // Waits without limit for the thread to end. It may be blocked on m_sendLock inside
    // WriteBytes, so the caller must not hold that lock, and the keep-alive thread itself must not
    // call this.
    m_keepAliveStop.Set();
    m_pKeepAlive->WaitTermination(0xFFFFFFFF);
    delete m_pKeepAlive;
    m_pKeepAlive = nullptr;
}

unsigned int CXmppAccount::KeepAliveLoop(void* account)
{
    CXmppAccount* self = static_cast<CXmppAccount*>(account);
    // Wait doubles as the timer: a timeout sends one space, which XML allows between stanzas, and
    // a stop signal ends the loop without waiting out the interval.
    while (!self->m_keepAliveStop.Wait(XmppTimings::s_keepAliveMs))
        if (self->m_nState >= 2)
            self->SendRawText(" ");
    return 0;
}
