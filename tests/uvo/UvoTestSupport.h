// What the Uvo account tests share: the OSCAR test server's control socket, a probe that
// records the program-side events, and a program of core services that loads the real
// Uvo plug-in from its "Protos" tree.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <string>
#include <vector>
#include "ServicesManager.h"
#include "ProtocolsManager.h"
#include "ContactListData.h"
#include "SettingsStore.h"
#include "NetManager.h"
#include "TempFolder.h"
#include "OscarControl.h"

// More readers of the server's JSON answers.
std::string JsonString(const std::string& json, const char* key);
// Every value of a key, in order ("snac": "01,1E" ...).
std::vector<std::string> JsonStrings(const std::string& json, const char* key);
// The entries of an instance's log, each a flat JSON object, in order.
std::vector<std::string> LogEntries(COscarControl& control, int id);
// A field of one flat log entry: a string's text or a number's digits; "" when absent.
std::string LogField(const std::string& entry, const char* key);
// A data frame (channel 2) holding the SNAC, as hex text for the server to send as it stands.
std::string SnacFrameHex(const std::string& snac, unsigned short sequence);

struct ProbeEvent
{
    std::wstring name;
    unsigned int arg1 = 0;
    unsigned int arg2 = 0;       // integer second argument
    unsigned int status = 0xFFFFFFFF;
    unsigned int kind = 0xFFFFFFFF; // message kind
    std::wstring text;
    bool hasArg2 = false;
};

class CProbe : public Services::MEventListener
{
public:
    explicit CProbe(Services::CServicesManager* bus);
    ~CProbe();
    unsigned int OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override;
    void Subscribe(const ZAV_GUID& owner, const wchar_t* name);
    std::vector<ProbeEvent> Named(const wchar_t* name, unsigned int arg1 = 0);
    // Waits until an event of that name (and arg1, when non-zero) satisfies the test.
    bool WaitFor(const wchar_t* name, unsigned int arg1, bool (*test)(const ProbeEvent&, const void*),
                 const void* context, unsigned int ms);
    bool WaitStatus(unsigned int accountId, unsigned int status, unsigned int ms = 8000);
    bool WaitCount(const wchar_t* name, unsigned int arg1, size_t count, unsigned int ms = 8000);
    void Clear();

    Services::CServicesManager* m_pBus;
    unsigned int m_nListenerId;
    bool m_bAcceptNotInList = false;

private:
    CZavCriticalSection m_lock;
    std::vector<ProbeEvent> m_events;
};

struct UvoAccountSpec
{
    std::string name;
    // Extra account properties (name, bytes) besides the login ones.
    std::vector<std::pair<std::string, std::vector<unsigned char>>> extra;
};

// The program's services with the Uvo plug-in loaded by the protocols manager.
class CUvoProgram
{
public:
    explicit CUvoProgram(bool withContactList = true);
    ~CUvoProgram();
    // Stores the accounts (all against the server's login port) and starts the manager.
    void Start(int loginPort, const std::vector<UvoAccountSpec>& accounts, bool keepAlive = true);
    unsigned int AccountId(int index) { return m_pm->GetAccountId(static_cast<unsigned int>(index)); }
    // The contact of an account whose "Account name" is name, 0 when none.
    unsigned int FindContact(unsigned int accountId, const std::wstring& name);
    std::wstring ItemString(unsigned int item, const wchar_t* key);
    std::vector<std::wstring> GroupNames(unsigned int accountId);
    void Stop();
    // The manager saves its accounts and starts again from what it saved.
    void Restart();

    ZavTest::CTempFolder* m_temp = nullptr;
    std::wstring m_folder;
    Services::CServicesManager* m_bus = nullptr;
    Services::CSettingsStore* m_store = nullptr;
    Services::CNetworkManager* m_net = nullptr;
    Services::CContactListData* m_cl = nullptr;
    Services::CProtocolsManager* m_pm = nullptr;
    CProbe* m_probe = nullptr;
};

// The digest every test account signs on with, and its hex text for the server.
extern const unsigned char kTestDigest[16];
extern const char kTestDigestHex[];
std::wstring Wide(const std::string& s);
std::string Narrow(const std::wstring& s);
std::string Narrow(const CZavString& s);
