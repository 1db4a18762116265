// CUvoAccount: one Uvo account, driven by the bus through CAccountBase.
#pragma once
#include <stdint.h>
#include "ZavString.h"
#include "ZavArray.h"
#include "ZavSync.h"
#include "TreeMap.h"
#include "AccountBase.h"
#include "AuthPackets.h"
#include "ContactRecord.h"
#include "UvoSearchRequest.h"
#include "Capabilities.h"
#include "XStatus.h"
#include "UvoTexts.h"
#include "ServerEdits.h"

namespace Services
{
class CNetConnection;
class CNetworkManager;
class CContactListData;
class CProtocolsManager;
}
class CFlapPacket;
class CSnacPacket;


// Search results cross the bus in this argument.
typedef CEventArgPayload<CSearchResultInfo> CEventArgSearchResult;

// The part of the account loaded at creation and saved at destruction.
struct CUvoAccountSettings
{
    CUvoAccountSettings() : m_passwordDigest(), m_showStandardIcon(0), m_showXStatus(1), m_showPrivacyStatus(1),
                            m_showClientIcons(1), m_typingNotification(1)
    {
    }

    void Load(Services::CServicesManager* bus, unsigned int accountId);
    void Save(Services::CServicesManager* bus, unsigned int accountId) const;

    CZavString m_accountName;
    uint8_t m_passwordDigest[16];
    uint8_t m_showStandardIcon;
    uint8_t m_showXStatus;
    uint8_t m_showPrivacyStatus;
    uint8_t m_showClientIcons;
    uint8_t m_typingNotification;
};

// The "Account password" digest is kept protected by the platform; an older plain
// 16-byte value still reads.
bool ProtectPasswordDigest(const uint8_t digest[16], CZavArray<uint8_t>& stored);
bool UnprotectPasswordDigest(const uint8_t* stored, unsigned int size, uint8_t digest[16]);

// Status codes and the OSCAR status word (big-endian on the wire).
uint16_t StatusToWire(unsigned int status);
unsigned int WireToStatus(uint16_t word);

class CUvoAccount : public CAccountBase
{
public:
    CUvoAccount(Services::CServicesManager* bus, unsigned int accountId, unsigned int ownerListener);
    // An account off the bus, as the packet layer's tests use it.
    CUvoAccount() : CUvoAccount(nullptr, 0, 0) {}
    ~CUvoAccount() override;

    // A copy of the own screen name.
    CZavString GetAccountName() const { return m_settings.m_accountName; }

    CZavString GetProtocolName() override;
    unsigned int OnCreateBefore() override;
    unsigned int OnCreateAfter() override;
    unsigned int OnDestroy() override;
    unsigned int OnGetAccountName(CZavString* name) override;
    unsigned int OnSetStatus(unsigned int status) override;
    unsigned int OnGetStatus() override;
    unsigned int OnGetStatusInfo(unsigned int status, CStatusInfo* info) override;
    unsigned int OnGetContactStatusInfo(unsigned int contact, CContactStatusInfo* info) override;
    unsigned int OnRenameContact(unsigned int contact, CZavString name) override;
    unsigned int OnSendMessage(CMessageRecord message) override;
    unsigned int OnLangChange(CZavString language) override;
    unsigned int OnInitMessageWindowMenu(unsigned int contact, CPopupMenu* menu) override;
    unsigned int OnSearch(unsigned int mode) override;
    unsigned int OnGetAccountDetailsDlgInfo(void* pages) override;
    unsigned int OnGetContactDetailsDlgInfo(unsigned int contact, void* pages) override;
    unsigned int OnGetOptionsDlgInfo(void* pages) override;
    unsigned int OnGetFindUserDlgInfo(void* pages) override;
    unsigned int OnTypingNotification(unsigned int contact, unsigned char typing) override;
    unsigned int OnConnect(unsigned int connection, unsigned int result) override;
    unsigned int OnReceive(unsigned int connection, unsigned int bytesWaiting) override;
    unsigned int OnClose(unsigned int connection, unsigned int reason) override;
    unsigned int OnError(unsigned int connection, const CZavString& text) override;
    unsigned int OnOtherEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override;

    // Connection state.
    int ChangeStatus(unsigned int status);
    unsigned int GoOffline();
    // Numbers the packet with the next FLAP sequence and sends it, as one step.
    void SendPacket(CFlapPacket& packet);
    uint32_t NextFlapSequence();
    void StartReconnection();
    void CompleteLogin();

    // Status information.
    void GetStatusInfo(unsigned int status, CStatusInfo& info);
    void GetContactStatusInfo(unsigned int contact, CContactStatusInfo& info);
    void PostWarning(const CZavString& text);
    void PostAccountChanged();
    void PostStatusChanged(unsigned int status);

    // Presence and messages.
    void DeliverMessage(const CZavString& screenName, unsigned int kind, unsigned int image, const CZavString& text,
                        const CZavString& text2);
    void ApplyXStatus(unsigned int index);
    // Asks the server for the details of a contact (0: the account itself) and notes the
    // request, so the replies are written to the right place.
    void RequestDetails(unsigned int contact);
    void RequestXStatus(CContactRecord& record);
    bool CanSeeOwnPresence(const CContactRecord* record);

    // The server contact list.
    CContactRecord* FindContactByHandle(unsigned int handle);
    CContactRecord* FindBuddy(const CZavString& screenName);
    CContactRecord* FindPrivacyItem();
    void GetListMembership(const CContactRecord& record, uint8_t& visible, uint8_t& invisible, uint8_t& ignore);
    bool IsItemIdUsed(uint16_t id);
    uint16_t GetFreeItemId();
    unsigned int CreateClContact(unsigned int groupId, const CZavString& screenName, const CZavString& alias);
    unsigned int CreateClGroup(const CZavString& name);
    void RequestServerList();
    void OnSsiSnac(const CSnacPacket& header, const uint8_t* frame, int size);
    void SyncWithContactList();
    void SetPrivacyStatus(uint8_t mode, uint8_t force);
    void LoadContactListCache();
    void SaveContactListCache();
    void RefreshStatusButtons();

    // Keys read on each use.
    CZavString GetServerName();
    void SetServerName(const CZavString& name);
    uint16_t GetServerPort();
    void SetServerPort(uint16_t port);
    uint8_t GetMoveServers();
    void SetMoveServers(uint8_t value);
    uint8_t GetLastServerIndex();
    void SetLastServerIndex(uint8_t value);
    uint8_t GetKeepAlive();
    void SetKeepAlive(uint8_t value);
    uint8_t GetLoadCl();
    void SetLoadCl(uint8_t value);
    uint8_t GetXStatus();
    void SetXStatus(uint8_t value);
    uint8_t GetAutoSwitchPrivacyStatus();
    void SetAutoSwitchPrivacyStatus(uint8_t value);

    // Limits that tests may shorten.
    static unsigned int s_nReconnectDelayMs;
    static unsigned int s_nKeepAliveMs;
    // Records kept for senders outside the list before the oldest are dropped.
    static int s_nMaxNotInListRecords;

    CUvoAccountSettings m_settings;
    unsigned int m_nStatus;
    unsigned int m_nRequestedStatus;
    Services::CNetConnection* m_pConnection;
    uint8_t* m_pReceiveBuffer;
    uint32_t m_nReceiveLength;
    uint32_t m_nFlapSequence;
    CLoginReplyPacket m_loginReply;
    uint8_t m_nPrivacyMode;
    CZavArray<CContactRecord> m_contacts;
    uint32_t m_nRosterStamp;
    CSsiPendingEdits m_pendingEdits;
    CIdMap m_pendingMeta;
    CXStatusTable m_xStatuses;
    unsigned int m_nXStatusIndex;
    CCapabilityTable m_capabilities;
    CZavArray<CZavString> m_loginServers;
    uint8_t m_bGotOnline;
    uint8_t m_bLoginCompleted;
    CZavThread* m_pKeepAliveThread;
    CZavEvent* m_pKeepAliveStop;
    CZavThread* m_pReconnectThread;
    CZavEvent* m_pReconnectStop;
    unsigned int m_nStatusToRestore;
    CUvoSearchRequest m_searchRequest;

    // ---- Server list edits and authorization (features/ServerEdits.cpp, Authorization.cpp) ----
    enum
    {
        kListRemove = 0x100, // with a list type: the list command removes
        kAuthAccept = 1,
        kAuthDecline = 2,
        kAuthIgnore = 3
    };
    unsigned int OnCreateGroup(CZavString name) override;
    unsigned int OnRenameGroup(unsigned int groupId, CZavString name) override;
    unsigned int OnDeleteGroup(unsigned int groupId) override;
    unsigned int OnMoveContact(unsigned int contact, unsigned int groupId) override;
    unsigned int OnDeleteContact(unsigned int contact) override;
    void RenameContactOnServer(unsigned int contact, const CZavString& alias);
    void MoveContactOnServer(unsigned int contact, unsigned int groupId);
    void DeleteContactOnServer(unsigned int contact);
    void AddContactOnServer(unsigned int groupId, const CZavString& uin, const CZavString& alias);
    // The add-contact dialog's side: the server groups' names, and the add into the last
    // group of that name.
    void GetGroupNames(CZavArray<CZavString>& names);
    void AddContactToNamedGroup(const CZavString& group, const CZavString& uin, const CZavString& alias);
    void AddToServerList(unsigned int contact, uint16_t listType);
    void RemoveFromServerList(unsigned int contact, uint16_t listType);
    void OnSsiResult(const CSnacPacket& header, const uint8_t* frame, int size);
    void SendAuthorizationRequest(unsigned int contact, const CZavString& reason);
    void AnswerAuthorization(unsigned int contact, unsigned int answer);
    void OnAuthorizationRequest(const uint8_t* frame, int size);
    void OnAuthorizationReply(const uint8_t* frame, int size);
    // The account's own events of these features; false: not one of them.
    bool OnFeatureEvent(const CZavString& name, CEventArg* arg1, CEventArg* arg2);
    // Every edit its own request id, never one of the fixed ones.
    uint32_t NextEditRequestId();

    // ---- Menus and status buttons (features/AccountMenus.cpp) ----
    unsigned int OnInitRootMenu(CPopupMenu* menu) override;
    unsigned int OnInitGroupMenu(unsigned int groupId, CPopupMenu* menu) override;
    unsigned int OnInitContactMenu(unsigned int contact, CPopupMenu* menu) override;
    unsigned int OnInitFindMenu(unsigned int contact, unsigned int menuAddress) override;
    unsigned int OnGetStatusMenuInfo(unsigned int button, unsigned int menuAddress) override;
    void BuildStatusMenu(CPopupMenu& menu);
    void BuildXStatusMenu(CPopupMenu& menu);
    void BuildPrivacyMenu(CPopupMenu& menu);
    // Copies of an x-status's texts (1 to 35); false for another index.
    bool GetXStatusTexts(unsigned int index, CZavString& title, CZavString& text);
    bool OnMenuEvent(const CZavString& name, CEventArg* arg1, CEventArg* arg2);

    // ---- Pages (features/OptionsPages.cpp, DetailsPages.cpp, FindUserPages.cpp, AccountPages.cpp) ----
    enum
    {
        kRefreshOwnClientIcons = 1,
        kRefreshStatusButtons = 2,
        kRefreshContactIcons = 4,
        kRefreshCapabilities = 8
    };
    // The options page changed display flags: the account's thread redraws what shows them.
    void PostDisplayRefresh(unsigned int what);
    void RefreshOwnClientIcons();
    void RefreshOnlineContactIcons();
    bool OnPagesEvent(const CZavString& name, CEventArg* arg1);

private:
    bool CanEditServerList(); // online; else the user is told and nothing is sent
    void SendEdit(uint8_t operation, const CSsiItem& item, uint32_t requestId = 0);
    void SendEditFrame(bool start);
    void ApplyEdit(const CSsiPendingEdit& edit);
    CContactRecord* FindRecordOf(const CSsiItem& item);
    CContactRecord* FindGroupRecord(uint16_t groupId);
    void RemoveRecord(const CContactRecord* record);
    bool IsInHostGroup(unsigned int contact);
    bool OffersXStatusRequest(const CContactRecord* record);
    CZavCriticalSection m_xStatusLock; // the x-status texts are edited from the window thread
    CZavCriticalSection m_editLock; // guards the pending-edit table and the id counter
    uint32_t m_nEditRequestId = 0x100;

public:
    // ---- end of server list edits and authorization ----

private:
    // Frame handlers.
    void OnHello(const uint8_t* frame, int size);
    void OnSnac(const uint8_t* frame, int size);
    void OnServerClose(const uint8_t* frame, int size);
    void OnServiceSnac(const CSnacPacket& header, const uint8_t* frame, int size);
    void OnLocationSnac(const CSnacPacket& header, const uint8_t* frame, int size);
    void OnBuddySnac(const CSnacPacket& header, const uint8_t* frame, int size);
    void OnMessageSnac(const CSnacPacket& header, const uint8_t* frame, int size);
    void OnMetaSnac(const CSnacPacket& header, const uint8_t* frame, int size);
    void ReseedSequence();
    void ConnectToBos();
    void OnOwnInfo(const uint8_t* frame, int size);
    void DeleteOfflineMessages();
    void WriteDetails(unsigned int contact, const uint8_t* frame, int size);
    void CapNotInListRecords();
    bool IsCurrentConnection(unsigned int connection) const;
    void StopThread(CZavThread*& thread, CZavEvent*& stop, unsigned int exitCode);
    void SetContactStatus(CContactRecord& record, unsigned int status);
    static unsigned int KeepAliveProc(void* self);
    static unsigned int ReconnectProc(void* self);

    Services::CNetworkManager* Net();
    Services::CContactListData* ContactList();
    Services::CProtocolsManager* Protocols();

    CZavCriticalSection m_sendLock; // one frame numbered and handed over at a time; taken alone
};

// Menu commands of the contact and message-window menus: (CL contact id, the account).
void OnAddToVisibleListCommand(unsigned int contact, void* context);
void OnRemoveFromVisibleListCommand(unsigned int contact, void* context);
void OnAddToInvisibleListCommand(unsigned int contact, void* context);
void OnRemoveFromInvisibleListCommand(unsigned int contact, void* context);
void OnAddToIgnoreListCommand(unsigned int contact, void* context);
void OnRemoveFromIgnoreListCommand(unsigned int contact, void* context);
void OnRequestAuthorizationCommand(unsigned int contact, void* context);
void OnAcceptAuthorizationCommand(unsigned int contact, void* context);
void OnDeclineAuthorizationCommand(unsigned int contact, void* context);
void OnIgnoreAuthorizationCommand(unsigned int contact, void* context);
void OnRequestXStatusCommand(unsigned int contact, void* context);
void OnAddContactCommand(unsigned int groupId, void* context);
void OnAddContactToGroupCommand(unsigned int groupId, void* context);
void OnAddToContactListCommand(unsigned int contact, void* context);
// Status-button menus: (account id, the status, x-status index or privacy mode).
void OnStatusMenuCommand(unsigned int accountId, void* context);
void OnXStatusMenuCommand(unsigned int accountId, void* context);
void OnPrivacyMenuCommand(unsigned int accountId, void* context);
// The dialogs (window thread); true when the user confirmed.
bool RunXStatusDialog(CUvoAccount* account, unsigned int index, CZavString& title, CZavString& text);
bool RunAddContactDlg(CUvoAccount* account, const CZavString& uin, const CZavString& name, const CZavString& group);
// The reason dialog (window thread); true with the edited reason when confirmed.
bool RunAuthRequestDialog(CUvoAccount* account, CZavString& reason);
// Hands a confirmed request to the account's thread.
void PostAuthorizationRequest(CUvoAccount* account, unsigned int contact, const CZavString& reason);

// The live Uvo account with that account id, or null.
CUvoAccount* FindAccountById(unsigned int accountId);

// The module-wide status list and image ids.
CZavArray<CStatusInfo>& UvoStatusList();
CZavCriticalSection& UvoStatusListLock(); // guards the status list
CZavArray<unsigned int>& UvoImageIds();
// The image id at a position of the icon table (beyond the list: its last id).
unsigned int UvoImage(unsigned int position);
