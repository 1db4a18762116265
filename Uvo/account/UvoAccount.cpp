// The Uvo account: creation, settings, the connection's state machine, frame reassembly,
// the login legs and the keep-alive and reconnection threads.
#include <windows.h>
#include <wincrypt.h>
#include <string.h>
#include <stdlib.h>
#include "UvoAccount.h"
#include "NetManager.h"
#include "NetConnection.h"
#include "ContactListData.h"
#include "ProtocolsManager.h"
#include "CoreServices.h"
#include "Flap.h"
#include "LoginChannel.h"
#include "CloseChannel.h"
#include "ServicePackets.h"
#include "RatePackets.h"
#include "LocationPackets.h"
#include "MessagePackets.h"
#include "MetaPackets.h"
#include "UvoTexts.h"
#include "ClientDetector.h"
#include "MUI/ZavWMMUI_Controller.h"

#include "UvoAccountUtil.h"

using namespace Services;
using namespace UvoAccountUtil;

unsigned int CUvoAccount::s_nReconnectDelayMs = 10000;
unsigned int CUvoAccount::s_nKeepAliveMs = 120000;
int CUvoAccount::s_nMaxNotInListRecords = 200;

namespace
{

// The network's login hosts, tried in turn when "Move servers" is on: its login service,
// its operator's authentication servers and three of its login servers' addresses.
const wchar_t* const kLoginHosts[] = {L"login.icq.com",           L"login.oscar.aol.com",
                                      L"ibucp-vip-d.blue.aol.com", L"ibucp-vip-m.blue.aol.com",
                                      L"ibucp2-vip-m.blue.aol.com", L"64.12.161.185",
                                      L"64.12.200.89",             L"205.188.179.233"};
const unsigned int kLoginHostCount = 8;

MUI::CZavWMMUI_Controller* g_pLanguage = nullptr;

bool LanguageText(unsigned int id, CZavString& text)
{
    if (!g_pLanguage)
        return false;
    CZavString translated;
    g_pLanguage->GetString(static_cast<int>(id), translated);
    if (translated.GetLength() == 0)
        return false;
    text = translated;
    return true;
}

int32_t ClientPicture(const CZavString& file, void* bus)
{
    CCoreService* core = static_cast<CCoreService*>(static_cast<CServicesManager*>(bus)->GetService(GUID_CoreService));
    return core ? static_cast<int32_t>(core->AddImage(GUID_ProtoUvo, file)) : -1;
}

CZavString XStatusTitleKey(int index)
{
    return CZavString(index) + CZavString(L"X status nameX status desc");
}

bool BuiltInGetter(int id, CZavString& text)
{
    return GetBuiltInText(id, text);
}

// A SNAC whose body is a few fixed bytes.
class CPlainSnacPacket : public CSnacPacket
{
public:
    CPlainSnacPacket(uint16_t family, uint16_t subtype, uint32_t requestId, const uint8_t* body = nullptr,
                     int length = 0)
        : CSnacPacket(0, 0, family, subtype, 0, requestId), m_length(length)
    {
        if (length)
            memcpy(m_body, body, length);
    }

protected:
    bool WriteFrame(CWireWriter& out) override
    {
        WriteSnacHeader(out);
        if (m_length)
            out.Bytes(m_body, m_length);
        return FinishFrame(out);
    }

private:
    uint8_t m_body[16];
    int m_length;
};

// A frame with a raw payload on a channel (the login hello, the keep-alive).
class CRawFlapPacket : public CFlapPacket
{
public:
    CRawFlapPacket(uint8_t channel, const uint8_t* payload, int length) : CFlapPacket(channel, 0, 0), m_length(length)
    {
        if (length)
            memcpy(m_payload, payload, length);
    }

protected:
    bool WriteFrame(CWireWriter& out) override
    {
        WriteFlapHeader(out);
        if (m_length)
            out.Bytes(m_payload, m_length);
        return FinishFrame(out);
    }

private:
    uint8_t m_payload[16];
    int m_length;
};

} // namespace

// ---- settings ----

bool ProtectPasswordDigest(const uint8_t digest[16], CZavArray<uint8_t>& stored)
{
    DATA_BLOB in = {16, const_cast<BYTE*>(digest)};
    DATA_BLOB out = {0, nullptr};
    if (!CryptProtectData(&in, L"Account password", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return false;
    stored.RemoveAll();
    for (DWORD i = 0; i < out.cbData; ++i)
        stored.Add(out.pbData[i]);
    LocalFree(out.pbData);
    return stored.GetCount() > 16;
}

bool UnprotectPasswordDigest(const uint8_t* stored, unsigned int size, uint8_t digest[16])
{
    if (size == 16)
    {
        memcpy(digest, stored, 16); // an older plain value
        return true;
    }
    DATA_BLOB in = {size, const_cast<BYTE*>(stored)};
    DATA_BLOB out = {0, nullptr};
    if (size < 16 || !CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return false;
    bool ok = out.cbData == 16;
    if (ok)
        memcpy(digest, out.pbData, 16);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return ok;
}

void CUvoAccountSettings::Load(CServicesManager* bus, unsigned int accountId)
{
    CProtocolsManager* pm = static_cast<CProtocolsManager*>(bus->GetService(GUID_ProtocolsManager));
    if (!pm)
        return;
    pm->GetAccountString(accountId, Key(L"Account name"), m_accountName);
    unsigned int size = 0;
    if (pm->GetAccountPropertySize(accountId, Key(L"Account password"), &size) && size >= 16 && size < 4096)
    {
        CZavArray<uint8_t> blob(size);
        for (unsigned int i = 0; i < size; ++i)
            blob.Add(0);
        unsigned int got = size;
        uint8_t digest[16];
        if (pm->GetAccountBlob(accountId, Key(L"Account password"), &blob[0], &got) &&
            UnprotectPasswordDigest(&blob[0], got, digest))
            memcpy(m_passwordDigest, digest, 16);
        SecureZeroMemory(digest, sizeof digest);
    }
    const struct
    {
        const wchar_t* key;
        uint8_t* flag;
    } flags[] = {{L"Show standard icon", &m_showStandardIcon},
                 {L"Show x-status in statusbar", &m_showXStatus},
                 {L"Show priv status in statusbar", &m_showPrivacyStatus},
                 {L"Show clients icons", &m_showClientIcons},
                 {L"Typing notification", &m_typingNotification}};
    for (const auto& f : flags)
    {
        bool value = false;
        if (pm->GetAccountBool(accountId, Key(f.key), &value))
            *f.flag = value ? 1 : 0;
    }
}

void CUvoAccountSettings::Save(CServicesManager* bus, unsigned int accountId) const
{
    CProtocolsManager* pm = static_cast<CProtocolsManager*>(bus->GetService(GUID_ProtocolsManager));
    if (!pm)
        return;
    pm->SetAccountString(accountId, Key(L"Account name"), &m_accountName);
    CZavArray<uint8_t> stored(64);
    if (ProtectPasswordDigest(m_passwordDigest, stored))
    {
        unsigned int size = stored.GetCount();
        pm->SetAccountBlob(accountId, Key(L"Account password"), &stored[0], &size);
    }
    const struct
    {
        const wchar_t* key;
        uint8_t flag;
    } flags[] = {{L"Show standard icon", m_showStandardIcon},
                 {L"Show x-status in statusbar", m_showXStatus},
                 {L"Show priv status in statusbar", m_showPrivacyStatus},
                 {L"Show clients icons", m_showClientIcons},
                 {L"Typing notification", m_typingNotification}};
    for (const auto& f : flags)
    {
        unsigned char value = f.flag ? 1 : 0;
        pm->SetAccountBool(accountId, Key(f.key), &value);
    }
}

#define UVO_BYTE_KEY(Name, key, def)                                                                                   \
    uint8_t CUvoAccount::Get##Name()                                                                                   \
    {                                                                                                                  \
        unsigned char value = def;                                                                                     \
        CProtocolsManager* pm = Protocols();                                                                           \
        if (pm && !pm->GetAccountByte(m_nAccountId, Key(key), &value))                                                 \
            value = def;                                                                                               \
        return value;                                                                                                  \
    }                                                                                                                  \
    void CUvoAccount::Set##Name(uint8_t value)                                                                         \
    {                                                                                                                  \
        CProtocolsManager* pm = Protocols();                                                                           \
        if (pm)                                                                                                        \
            pm->SetAccountByte(m_nAccountId, Key(key), &value);                                                        \
    }

UVO_BYTE_KEY(MoveServers, L"Move servers", 1)
UVO_BYTE_KEY(LastServerIndex, L"Last server index", 0)
UVO_BYTE_KEY(KeepAlive, L"Keep alive", 1)
UVO_BYTE_KEY(LoadCl, L"Load cl", 1)
UVO_BYTE_KEY(XStatus, L"X status", 0)
UVO_BYTE_KEY(AutoSwitchPrivacyStatus, L"Auto-switch privacy status", 1)

CZavString CUvoAccount::GetServerName()
{
    CZavString name;
    CProtocolsManager* pm = Protocols();
    if (!pm || !pm->GetAccountString(m_nAccountId, Key(L"Server name"), name))
        name = CZavString(kLoginHosts[0]);
    return name;
}

void CUvoAccount::SetServerName(const CZavString& name)
{
    CProtocolsManager* pm = Protocols();
    if (pm)
        pm->SetAccountString(m_nAccountId, Key(L"Server name"), &name);
}

uint16_t CUvoAccount::GetServerPort()
{
    unsigned short port = 5190;
    CProtocolsManager* pm = Protocols();
    if (!pm || !pm->GetAccountWord(m_nAccountId, Key(L"Server port"), &port))
        port = 5190;
    return port;
}

void CUvoAccount::SetServerPort(uint16_t port)
{
    CProtocolsManager* pm = Protocols();
    if (pm)
        pm->SetAccountWord(m_nAccountId, Key(L"Server port"), &port);
}

// ---- the object ----

CUvoAccount::CUvoAccount(CServicesManager* bus, unsigned int accountId, unsigned int ownerListener)
    : CAccountBase(bus, accountId, ownerListener), m_nStatus(0), m_nRequestedStatus(0), m_pConnection(nullptr),
      m_pReceiveBuffer(nullptr), m_nReceiveLength(0), m_nFlapSequence(CZavRand::Rand() & 0x7FFF), m_nPrivacyMode(0),
      m_contacts(50), m_nRosterStamp(0), m_nXStatusIndex(0), m_loginServers(8), m_bGotOnline(0),
      m_bLoginCompleted(0), m_pKeepAliveThread(nullptr), m_pKeepAliveStop(nullptr), m_pReconnectThread(nullptr),
      m_pReconnectStop(nullptr), m_nStatusToRestore(0)
{
    for (unsigned int i = 0; i < kLoginHostCount; ++i)
        m_loginServers.Add(CZavString(kLoginHosts[i]));
}

CUvoAccount::~CUvoAccount()
{
    DetachFromBus();
    // Normally gone after "Destroy"; an account destroyed without it stops its threads here.
    StopThread(m_pKeepAliveThread, m_pKeepAliveStop, 0xFFFFFFFF);
    StopThread(m_pReconnectThread, m_pReconnectStop, 1);
    free(m_pReceiveBuffer);
}

CNetworkManager* CUvoAccount::Net()
{
    return static_cast<CNetworkManager*>(m_pBus->GetService(GUID_NetworkManager));
}

CContactListData* CUvoAccount::ContactList()
{
    return static_cast<CContactListData*>(m_pBus->GetService(GUID_ContactList));
}

CProtocolsManager* CUvoAccount::Protocols()
{
    return static_cast<CProtocolsManager*>(m_pBus->GetService(GUID_ProtocolsManager));
}

CZavString CUvoAccount::GetProtocolName()
{
    static CZavString s_name(L"Uvo");
    return s_name;
}

unsigned int CUvoAccount::OnCreateBefore()
{
    if (!g_pLanguage)
    {
        g_pLanguage = new MUI::CZavWMMUI_Controller(GetProtocolDir(CZavString(L"Uvo")), CZavString(L"Uvo_"),
                                               CZavString(L"English"), BuiltInGetter);
        SetUvoTextSource(LanguageText);
    }
    if (UvoImageIds().GetCount() == 0)
    {
        CCoreService* core = static_cast<CCoreService*>(m_pBus->GetService(GUID_CoreService));
        if (core)
            for (unsigned int i = 0; i < kUvoIconCount; ++i)
                UvoImageIds().Add(core->AddImage(GUID_ProtoUvo, CZavString(GetUvoIconFile(i))));
    }
    m_settings.Load(m_pBus, m_nAccountId);
    m_nXStatusIndex = GetXStatus();
    if (m_nXStatusIndex > static_cast<unsigned int>(m_xStatuses.GetCount()))
        m_nXStatusIndex = 0;
    CProtocolsManager* pm = Protocols();
    for (int i = 0; pm && i < m_xStatuses.GetCount(); ++i)
    {
        CZavString number(i), title, description;
        // The keys stored settings already use: the title under the number followed by
        // both names, the description under the number alone.
        pm->GetAccountString(m_nAccountId, XStatusTitleKey(i), title);
        pm->GetAccountString(m_nAccountId, number, description);
        m_xStatuses.SetTexts(i, title, description);
    }
    LoadContactListCache();
    if (m_settings.m_showClientIcons)
        UvoClientDetector().Load(GetProtocolDir(GetProtocolName()) + CZavString(L"Clients\\Clients.cfg"),
                                 ClientPicture, m_pBus);
    return 0;
}

unsigned int CUvoAccount::OnCreateAfter()
{
    RefreshStatusButtons();
    return 0;
}

unsigned int CUvoAccount::OnDestroy()
{
    GoOffline();
    StopThread(m_pReconnectThread, m_pReconnectStop, 1);
    CProtocolsManager* pm = Protocols();
    for (int i = 0; pm && i < m_xStatuses.GetCount(); ++i)
    {
        CZavString number(i), title, description;
        m_xStatuses.GetTexts(i, title, description);
        CZavString titleKey = XStatusTitleKey(i);
        pm->SetAccountString(m_nAccountId, titleKey, &title);
        pm->SetAccountString(m_nAccountId, number, &description);
    }
    SetXStatus(static_cast<uint8_t>(m_nXStatusIndex));
    SaveContactListCache();
    m_settings.Save(m_pBus, m_nAccountId);
    if (AccountRegistry().GetCount() <= 1)
    {
        CCoreService* core = static_cast<CCoreService*>(m_pBus->GetService(GUID_CoreService));
        for (int i = UvoImageIds().GetCount() - 1; core && i >= 0; --i)
            core->ReleaseImage(UvoImageIds()[i]);
        UvoImageIds().RemoveAll();
        {
            CZavLock lock(UvoStatusListLock());
            UvoStatusList().RemoveAll();
        }
        SetUvoTextSource(nullptr);
        // Only with the last account: the others still show client icons.
        UvoClientDetector().Clear();
        delete g_pLanguage;
        g_pLanguage = nullptr;
    }
    return 0;
}

unsigned int CUvoAccount::OnGetAccountName(CZavString* name)
{
    *name = m_settings.m_accountName;
    return 0;
}

unsigned int CUvoAccount::OnGetStatus()
{
    return m_nStatus;
}

unsigned int CUvoAccount::OnGetStatusInfo(unsigned int status, CStatusInfo* info)
{
    GetStatusInfo(status, *info);
    return 0;
}

unsigned int CUvoAccount::OnGetContactStatusInfo(unsigned int contact, CContactStatusInfo* info)
{
    GetContactStatusInfo(contact, *info);
    return 0;
}

unsigned int CUvoAccount::OnLangChange(CZavString language)
{
    if (g_pLanguage)
        g_pLanguage->ChangeLang(language);
    // One caption per status code, in code order.
    static const unsigned int kCaptions[15] = {14, 4, 15, 10, 9, 8, 7, 5, 1, 2, 11, 3, 12, 13, 6};
    static const unsigned int kIcons[15] = {0, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    // Built aside and put in place under the lock: other accounts read it on their threads.
    CZavArray<CStatusInfo> list(15);
    for (unsigned int code = 0; code < 15; ++code)
    {
        CStatusInfo info;
        info.m_nStatus = code;
        info.m_sText = GetUvoText(kCaptions[code]);
        // From Invisible on, the online image first and the status's own second,
        // except Invisible for All, which has only its own.
        if (code == 3 || code >= 5)
            info.m_images.Add(UvoImage(3));
        info.m_images.Add(UvoImage(kIcons[code]));
        list.Add(info);
    }
    CZavLock lock(UvoStatusListLock());
    UvoStatusList() = list;
    return 0;
}

void CUvoAccount::GetStatusInfo(unsigned int status, CStatusInfo& info)
{
    CZavLock lock(UvoStatusListLock());
    CZavArray<CStatusInfo>& list = UvoStatusList();
    for (int i = 0; i < list.GetCount(); ++i)
    {
        if (list[i].m_nStatus == status)
        {
            info = list[i];
            return;
        }
    }
}

void CUvoAccount::PostWarning(const CZavString& text)
{
    m_pBus->CallListener(m_nOwnerListener, GUID_ProtoUvo, CZavString(BusName::Warning), NewEventArgInt(m_nAccountId),
                         NewEventArgString(text), false);
}

void CUvoAccount::PostAccountChanged()
{
    m_pBus->CallListener(m_nOwnerListener, GUID_ProtoUvo, CZavString(BusName::AccountChanged),
                         NewEventArgInt(m_nAccountId), nullptr, false);
}

void CUvoAccount::PostStatusChanged(unsigned int status)
{
    CStatusInfo info;
    GetStatusInfo(status, info);
    m_pBus->CallListener(m_nOwnerListener, GUID_ProtoUvo, CZavString(BusName::StatusChanged),
                         NewEventArgInt(m_nAccountId), NewEventArgStatusInfo(info), false);
}

// ---- the connection ----

bool CUvoAccount::IsCurrentConnection(unsigned int connection) const
{
    return m_pConnection && connection == static_cast<unsigned int>(reinterpret_cast<uintptr_t>(m_pConnection));
}

unsigned int CUvoAccount::OnSetStatus(unsigned int status)
{
    StopThread(m_pReconnectThread, m_pReconnectStop, 1);
    if (status == 0)
    {
        if (m_nRequestedStatus != 0)
            GoOffline();
    }
    else if (status != 1)
        ChangeStatus(status);
    return 0;
}

int CUvoAccount::ChangeStatus(unsigned int status)
{
    if (status == 0)
        return -2;
    if (m_nStatus != 0)
    {
        m_nRequestedStatus = status;
        m_nStatusToRestore = status;
        CSetStatusPacket packet(0, RandomId(), 0x1000, StatusToWire(status), true);
        SendPacket(packet);
        return 0;
    }
    m_bGotOnline = 0;
    m_bLoginCompleted = 0;
    m_loginReply.m_bosHost = CZavString();
    CNetworkManager* net = Net();
    if (!net)
        return -3;
    if (m_pConnection && net->IsConnection(m_pConnection))
        net->DestroyConnection(m_pConnection);
    m_pConnection = net->CreateConnection(m_nOwnListener);
    if (!m_pConnection)
        return -4;
    free(m_pReceiveBuffer);
    m_pReceiveBuffer = nullptr;
    m_nReceiveLength = 0;
    CConnectionSettings settings = net->GetDefaultSettings();
    uint8_t index = GetLastServerIndex();
    if (GetMoveServers() && index < m_loginServers.GetCount())
        settings.m_sHost = m_loginServers[index];
    else
        settings.m_sHost = GetServerName();
    settings.m_nPort = GetServerPort();
    settings.m_nSecure = CConnectionSettings::SECURE_NONE;
    unsigned int result = net->Connect(m_pConnection, settings);
    if (result != 0)
        return static_cast<int>(result);
    m_nStatus = 1;
    m_nRequestedStatus = status;
    m_nStatusToRestore = status;
    PostStatusChanged(1);
    return 0;
}

unsigned int CUvoAccount::GoOffline()
{
    m_nRequestedStatus = 0;
    free(m_pReceiveBuffer);
    m_pReceiveBuffer = nullptr;
    m_nReceiveLength = 0;
    StopThread(m_pKeepAliveThread, m_pKeepAliveStop, 0xFFFFFFFF);
    CNetworkManager* net = Net();
    if (net && m_pConnection && net->IsConnection(m_pConnection))
    {
        net->Close(m_pConnection);
        net->DestroyConnection(m_pConnection);
    }
    m_pConnection = nullptr;
    m_loginReply.m_bosHost = CZavString();
    m_bLoginCompleted = 0;
    if (m_nStatus == 0)
        return 0;
    m_nStatus = 0;
    PostStatusChanged(0);
    CContactListData* cl = ContactList();
    if (!cl)
        return 0;
    cl->BeginTransaction();
    for (int i = 0; i < m_contacts.GetCount(); ++i)
    {
        if (m_contacts[i].m_status != 0)
        {
            m_contacts[i].m_status = 0;
            CContactStatusInfo info;
            GetContactStatusInfo(m_contacts[i].m_contactHandle, info);
            if (m_contacts[i].m_contactHandle)
                cl->NotifyContactStatusChanged(m_contacts[i].m_contactHandle, info);
        }
    }
    cl->EndTransaction();
    return 0;
}

namespace
{
// The FLAP sequence wraps to 0 after 0x8000; the caller holds the send lock.
uint32_t StepFlapSequence(uint32_t& sequence)
{
    sequence = sequence >= 0x8000 ? 0 : sequence + 1;
    return sequence;
}
} // namespace

uint32_t CUvoAccount::NextFlapSequence()
{
    CZavLock lock(m_sendLock);
    return StepFlapSequence(m_nFlapSequence);
}

void CUvoAccount::SendPacket(CFlapPacket& packet)
{
    CNetworkManager* net = Net();
    if (!net)
        return;
    CZavLock lock(m_sendLock);
    if (!m_pConnection)
        return;
    packet.SetSequence(static_cast<uint16_t>(StepFlapSequence(m_nFlapSequence)));
    uint32_t size = packet.GetPackedSize();
    // The largest frame the account sends; a longer one is refused, never cut.
    if (size == 0 || size > 4096)
        return;
    uint8_t buffer[4096];
    uint32_t written = packet.Pack(buffer);
    if (written)
        net->Send(m_pConnection, reinterpret_cast<const char*>(buffer), static_cast<int>(written), 0);
}

unsigned int CUvoAccount::OnConnect(unsigned int connection, unsigned int result)
{
    if (!IsCurrentConnection(connection) || result == 0)
        return 0;
    GoOffline();
    StartReconnection();
    return 0;
}

unsigned int CUvoAccount::OnClose(unsigned int connection, unsigned int)
{
    // Only the current connection counts: the login connection is closed on purpose
    // before the BOS leg, and a BOS server that closes before its hello is a lost
    // connection like any other.
    if (!IsCurrentConnection(connection) || m_nRequestedStatus == 0)
        return 0;
    GoOffline();
    StartReconnection();
    return 0;
}

unsigned int CUvoAccount::OnError(unsigned int, const CZavString& text)
{
    PostWarning(text);
    return 0;
}

unsigned int CUvoAccount::OnReceive(unsigned int connection, unsigned int bytesWaiting)
{
    CNetworkManager* net = Net();
    if (!net)
        return 0xFFFFFFFF;
    if (bytesWaiting == 0)
        return 0;
    if (!IsCurrentConnection(connection))
    {
        // Bytes of a connection the account has let go: read and dropped.
        char scrap[512];
        CNetConnection* other = reinterpret_cast<CNetConnection*>(static_cast<uintptr_t>(connection));
        if (net->IsConnection(other))
            net->Receive(other, scrap, sizeof scrap, 0);
        return 0;
    }
    uint8_t* grown = static_cast<uint8_t*>(realloc(m_pReceiveBuffer, m_nReceiveLength + bytesWaiting));
    if (!grown)
        return 0xFFFFFFFE;
    m_pReceiveBuffer = grown;
    int got = net->Receive(m_pConnection, reinterpret_cast<char*>(m_pReceiveBuffer + m_nReceiveLength),
                           static_cast<int>(bytesWaiting), 0);
    if (got < 1)
        return 0xFFFFFFFE;
    m_nReceiveLength += static_cast<uint32_t>(got);
    for (;;)
    {
        if (!m_pReceiveBuffer || m_nReceiveLength < 6)
            return 0;
        if (m_pReceiveBuffer[0] != 0x2A)
        {
            GoOffline();
            return 0;
        }
        uint32_t frameLength = 6u + ((m_pReceiveBuffer[4] << 8) | m_pReceiveBuffer[5]);
        if (m_nReceiveLength < frameLength)
            return 0;
        // The frame is handled from a copy: a handler may go offline and free the buffer.
        uint8_t* frame = static_cast<uint8_t*>(malloc(frameLength));
        if (!frame)
            return 0;
        memcpy(frame, m_pReceiveBuffer, frameLength);
        uint8_t* before = m_pReceiveBuffer;
        switch (frame[1])
        {
        case 1: OnHello(frame, static_cast<int>(frameLength)); break;
        case 2: OnSnac(frame, static_cast<int>(frameLength)); break;
        case 4: OnServerClose(frame, static_cast<int>(frameLength)); break;
        default: break;
        }
        free(frame);
        if (!m_pReceiveBuffer || m_pReceiveBuffer != before || m_nReceiveLength < frameLength)
            return 0; // went offline (or a new connection began) inside the handler
        m_nReceiveLength -= frameLength;
        if (m_nReceiveLength == 0)
        {
            free(m_pReceiveBuffer);
            m_pReceiveBuffer = nullptr;
        }
        else
            memmove(m_pReceiveBuffer, m_pReceiveBuffer + frameLength, m_nReceiveLength);
    }
}

void CUvoAccount::OnSnac(const uint8_t* frame, int size)
{
    CSnacPacket header(0, 0, 0, 0, 0, 0);
    if (!header.Unpack(frame, size))
        return;
    switch (header.GetFamily())
    {
    case 0x01:
    case 0x17: OnServiceSnac(header, frame, size); break;
    case 0x02: OnLocationSnac(header, frame, size); break;
    case 0x03: OnBuddySnac(header, frame, size); break;
    case 0x04: OnMessageSnac(header, frame, size); break;
    case 0x13: OnSsiSnac(header, frame, size); break;
    case 0x15: OnMetaSnac(header, frame, size); break;
    default: break;
    }
}

unsigned int CUvoAccount::OnOtherEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2)
{
    if (sender == GUID_ProtoUvo && name == CZavString(L"Connect to BOS server"))
        ConnectToBos();
    else if (sender == GUID_ProtoUvo && name == CZavString(L"Request x-status") && arg1)
    {
        CContactRecord* record = FindContactByHandle(static_cast<CEventArgInt*>(arg1)->m_nValue);
        if (record)
            RequestXStatus(*record);
    }
    else if (sender == GUID_ProtoUvo)
        OnFeatureEvent(name, arg1, arg2);
    return 0;
}

void CUvoAccount::ConnectToBos()
{
    CNetworkManager* net = Net();
    if (!net || m_nRequestedStatus == 0 || m_loginReply.m_bosHost.GetLength() == 0)
        return;
    CConnectionSettings settings = net->GetDefaultSettings();
    settings.m_sHost = m_loginReply.m_bosHost;
    settings.m_nPort = m_loginReply.m_bosPort;
    settings.m_nSecure = CConnectionSettings::SECURE_NONE;
    m_pConnection = net->CreateConnection(m_nOwnListener);
    if (!m_pConnection || net->Connect(m_pConnection, settings) != 0)
    {
        GoOffline();
        StartReconnection();
    }
}

// ---- the login ----

void CUvoAccount::ReseedSequence()
{
    CZavLock lock(m_sendLock);
    uint32_t r = static_cast<uint32_t>(CZavRand::Rand()) & 0x7FFF;
    uint32_t s = 0;
    for (uint32_t v = r; v; v >>= 3)
        s += v;
    m_nFlapSequence = ((((r - s) ^ r) & 7) ^ r) + 2;
}

void CUvoAccount::OnHello(const uint8_t* frame, int size)
{
    CServerHelloPacket hello;
    if (!hello.Unpack(frame, size))
        return;
    ReseedSequence();
    if (m_loginReply.m_bosHost.GetLength() == 0)
    {
        static const uint8_t kHello[12] = {0, 0, 0, 1, 0x80, 0x03, 0, 4, 0x00, 0x10, 0x00, 0x00};
        CRawFlapPacket packet(1, kHello, sizeof kHello);
        SendPacket(packet);
        CAuthKeyRequestPacket request(0, 0, m_settings.m_accountName);
        SendPacket(request);
    }
    else
    {
        m_loginReply.m_bosHost = CZavString();
        CBosLoginPacket login(0, m_loginReply);
        SendPacket(login);
    }
}

void CUvoAccount::OnServerClose(const uint8_t* frame, int size)
{
    CServerClosePacket close;
    if (!Net() || !close.Unpack(frame, size))
        return;
    uint16_t code = close.GetErrorCode();
    if (code != 0)
    {
        GoOffline();
        if (code == 0x18 || code == 0x1D)
            StartReconnection();
        PostWarning(close.GetErrorText());
        return;
    }
    if (close.GetDisconnectReason() != 0)
    {
        GoOffline();
        PostWarning(close.GetDisconnectText());
    }
}

void CUvoAccount::OnServiceSnac(const CSnacPacket& header, const uint8_t* frame, int size)
{
    uint16_t family = header.GetFamily(), subtype = header.GetSubtype();
    if (family == 0x17 && subtype == 0x07)
    {
        CAuthKeyPacket key;
        if (!key.Unpack(frame, size))
            return;
        CMd5LoginPacket login(0, 0, m_settings.m_accountName, key, m_settings.m_passwordDigest);
        SendPacket(login);
    }
    else if (family == 0x17 && subtype == 0x03)
    {
        CLoginReplyPacket reply;
        if (!reply.Unpack(frame, size))
            return;
        m_loginReply = reply;
        if (reply.m_errorCode == 0)
        {
            CNetworkManager* net = Net();
            if (!net)
                return;
            CNetConnection* login = m_pConnection;
            {
                CZavLock lock(m_sendLock);
                m_pConnection = nullptr;
            }
            free(m_pReceiveBuffer);
            m_pReceiveBuffer = nullptr;
            m_nReceiveLength = 0;
            if (login && net->IsConnection(login))
            {
                net->Close(login);
                net->DestroyConnection(login);
            }
            m_pBus->CallListener(m_nOwnListener, GUID_ProtoUvo, CZavString(L"Connect to BOS server"), nullptr,
                                 nullptr, false);
        }
        else
        {
            PostWarning(reply.GetErrorText());
            GoOffline();
            if (reply.m_errorCode == 0x18 || reply.m_errorCode == 0x1D)
                StartReconnection();
        }
    }
    else if (family == 0x01 && subtype == 0x03)
    {
        CServerFamiliesPacket families;
        if (!families.Unpack(frame, size))
            return;
        static const CFamilyVersion kVersions[] = {{0x22, 1}, {1, 4},    {0x13, 4}, {2, 1},    {3, 1},   {0x15, 1},
                                                   {4, 1},    {6, 1},    {9, 1},    {0x0A, 1}, {0x0B, 1}};
        CFamilyVersionsPacket versions(0, 0x17);
        for (const CFamilyVersion& pair : kVersions)
            versions.AddFamily(pair);
        SendPacket(versions);
    }
    else if (family == 0x01 && subtype == 0x18)
    {
        CFamilyVersionsReplyPacket reply;
        if (!reply.Unpack(frame, size))
            return;
        CRateRequestPacket request(0, 6);
        SendPacket(request);
    }
    else if (family == 0x01 && subtype == 0x07)
    {
        CRateClassesPacket classes;
        if (!Net() || !classes.Unpack(frame, size))
            return;
        CRateAckPacket ack(classes, 0);
        SendPacket(ack);
        CPlainSnacPacket ownInfo(0x01, 0x0E, 0x0E);
        SendPacket(ownInfo);
        static const uint8_t kSsiRights[] = {0x00, 0x0B, 0x00, 0x02, 0x00, 0x0F};
        CPlainSnacPacket ssiRights(0x13, 0x02, 2, kSsiRights, sizeof kSsiRights);
        SendPacket(ssiRights);
        RequestServerList();
        CPlainSnacPacket locationRights(0x02, 0x02, 2);
        SendPacket(locationRights);
        static const uint8_t kBuddyRights[] = {0x00, 0x05, 0x00, 0x02, 0x00, 0x03};
        CPlainSnacPacket buddyRights(0x03, 0x02, 2, kBuddyRights, sizeof kBuddyRights);
        SendPacket(buddyRights);
        CPlainSnacPacket messageParams(0x04, 0x04, 4);
        SendPacket(messageParams);
        CPlainSnacPacket privacyRights(0x09, 0x02, 2);
        SendPacket(privacyRights);
    }
    else if (family == 0x01 && subtype == 0x0F)
        OnOwnInfo(frame, size);
    else if (family == 0x01 && subtype == 0x0B)
    {
        PostWarning(GetUvoText(116));
        GoOffline();
        StartReconnection();
    }
}

void CUvoAccount::OnLocationSnac(const CSnacPacket& header, const uint8_t*, int)
{
    if (header.GetSubtype() != 0x03)
        return;
    // A late answer must not replace the list that already announces the x-status.
    if (m_bLoginCompleted && m_nXStatusIndex > 0)
    {
        ApplyXStatus(m_nXStatusIndex);
        return;
    }
    CSetCapabilitiesPacket capabilities(0, 4, m_settings.m_typingNotification, 1);
    SendPacket(capabilities);
}

void CUvoAccount::OnOwnInfo(const uint8_t* frame, int size)
{
    COwnInfoPacket info;
    if (!info.Unpack(frame, size))
        return;
    const CTlv* tlv = info.m_chain.Find(0x0006);
    uint16_t word = 0;
    if (tlv && tlv->GetLength() >= 4)
        word = static_cast<uint16_t>((tlv->GetData()[2] << 8) | tlv->GetData()[3]);
    else if (tlv && tlv->GetLength() >= 2)
        word = static_cast<uint16_t>((tlv->GetData()[0] << 8) | tlv->GetData()[1]);
    unsigned int status = WireToStatus(word);
    if (status == 3 && m_nRequestedStatus == 4)
        status = 4;
    if (status == m_nStatus)
        return;
    m_nStatus = status;
    if (GetAutoSwitchPrivacyStatus() || status == 4)
        SetPrivacyStatus(m_nRequestedStatus == 4 ? 2 : (m_nRequestedStatus == 3 ? 3 : 4), 0);
    PostStatusChanged(status);
    m_bGotOnline = 1;
}

void CUvoAccount::CompleteLogin()
{
    m_bLoginCompleted = 1;
    ApplyXStatus(m_nXStatusIndex);
    static const struct
    {
        uint16_t channel;
        uint32_t flags;
    } kChannels[] = {{1, 0x0B}, {2, 3}, {4, 3}};
    for (const auto& c : kChannels)
    {
        CMessageParamsPacket params(0, 2, c.channel, c.flags, 8000, 999, 999, 0);
        SendPacket(params);
    }
    CSetStatusPacket status(0, 0x1E, 0x1000, StatusToWire(m_nRequestedStatus), true);
    SendPacket(status);
    CClientReadyPacket ready(0, 2);
    SendPacket(ready);
    if (m_nPrivacyMode != 0)
        SetPrivacyStatus(m_nPrivacyMode, 0);
    else
    {
        CContactRecord* privacy = FindPrivacyItem();
        const CTlv* mode = privacy ? privacy->m_itemChain.Find(0x00CA) : nullptr;
        if (mode && mode->GetLength() >= 1)
            m_nPrivacyMode = mode->GetData()[0];
    }
    CPlainSnacPacket activate(0x13, 0x07, 7);
    SendPacket(activate);
    static const uint8_t kNotIdle[4] = {0, 0, 0, 0};
    CPlainSnacPacket idle(0x01, 0x11, RandomId(), kNotIdle, sizeof kNotIdle);
    SendPacket(idle);
    if (!Net())
        return;
    CMetaRequestPacket offline(0, 0x00010002, 0, m_settings.m_accountName.Uint(),
                               CMetaRequestPacket::kCommandOfflineMessages, 41);
    SendPacket(offline);
    if (GetKeepAlive())
    {
        StopThread(m_pKeepAliveThread, m_pKeepAliveStop, 0xFFFFFFFF);
        CZavString name = CZavString(L"Uvo ") + m_settings.m_accountName + CZavString(L" keep alive");
        m_pKeepAliveStop = new CZavEvent();
        m_pKeepAliveThread = new CZavThread(name.c_str(), KeepAliveProc, this);
        m_pKeepAliveThread->Resume();
    }
}

// ---- threads ----

void CUvoAccount::StopThread(CZavThread*& thread, CZavEvent*& stop, unsigned int exitCode)
{
    if (!thread)
        return;
    if (stop)
        stop->Set();
    // The threads wait on their event, so they end at once; terminating is the last resort.
    if (!thread->WaitTermination(5000))
        thread->Terminate(exitCode);
    delete thread;
    delete stop;
    thread = nullptr;
    stop = nullptr;
}

void CUvoAccount::StartReconnection()
{
    if (!GetKeepAlive())
        return;
    if (!m_bGotOnline)
    {
        unsigned int index = (GetLastServerIndex() + 1u) % 256u;
        if (index >= static_cast<unsigned int>(m_loginServers.GetCount()))
            index = 0;
        SetLastServerIndex(static_cast<uint8_t>(index));
    }
    StopThread(m_pReconnectThread, m_pReconnectStop, 1);
    CZavString name = CZavString(L"Uvo ") + m_settings.m_accountName + CZavString(L" reconnection");
    m_pReconnectStop = new CZavEvent();
    m_pReconnectThread = new CZavThread(name.c_str(), ReconnectProc, this);
    m_pReconnectThread->Resume();
}

unsigned int CUvoAccount::ReconnectProc(void* self)
{
    CUvoAccount* account = static_cast<CUvoAccount*>(self);
    unsigned int status = account->m_nStatusToRestore;
    if (status < 2)
        return 0;
    if (account->m_pReconnectStop->Wait(s_nReconnectDelayMs))
        return 0;
    account->m_pBus->CallListener(account->m_nOwnListener, GUID_ProtocolsManager, CZavString(BusName::SetStatus),
                                  NewEventArgInt(status), nullptr, false);
    return 0;
}

unsigned int CUvoAccount::KeepAliveProc(void* self)
{
    CUvoAccount* account = static_cast<CUvoAccount*>(self);
    while (!account->m_pKeepAliveStop->Wait(s_nKeepAliveMs))
    {
        if (account->m_nStatus >= 2)
        {
            CRawFlapPacket alive(5, nullptr, 0);
            account->SendPacket(alive);
        }
    }
    return 0;
}

// ---- module-wide ----

CZavArray<CStatusInfo>& UvoStatusList()
{
    static CZavArray<CStatusInfo> s_list(15);
    return s_list;
}

CZavCriticalSection& UvoStatusListLock()
{
    static CZavCriticalSection s_lock;
    return s_lock;
}

CZavArray<unsigned int>& UvoImageIds()
{
    static CZavArray<unsigned int> s_ids(kUvoIconCount);
    return s_ids;
}

unsigned int UvoImage(unsigned int position)
{
    CZavArray<unsigned int>& ids = UvoImageIds();
    if (ids.GetCount() == 0)
        return 0xFFFFFFFF;
    if (position >= static_cast<unsigned int>(ids.GetCount()))
        position = ids.GetCount() - 1;
    return ids[position];
}

CUvoAccount* FindAccountById(unsigned int accountId)
{
    return static_cast<CUvoAccount*>(FindAccountBaseById(accountId));
}
