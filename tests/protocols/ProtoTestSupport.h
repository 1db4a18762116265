// Shared pieces of the protocols tests: the test plug-in's control exports, a listener
// that records the events it receives, and small helpers.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include <algorithm>
#include <functional>
#include "ServicesManager.h"
#include "ProtocolsManager.h"
#include "ContactListData.h"
#include "SettingsStore.h"

// The test plug-in, loaded once more so its log and answers can be reached.
struct TestPlugin
{
    HMODULE module = nullptr;
    int (*logCount)() = nullptr;
    int (*logLine)(int, wchar_t*, int) = nullptr;
    void (*clearLog)() = nullptr;
    void (*setStatus)(unsigned int, unsigned int) = nullptr;
    void (*setName)(unsigned int, const wchar_t*) = nullptr;
    void (*setDelay)(unsigned int) = nullptr;
    void (*refuseCreate)(int) = nullptr;
    int (*liveAccounts)() = nullptr;
    unsigned int (*listenerOf)(unsigned int) = nullptr;
    // Holds every request of that name back by ms before it is answered (0: none).
    void (*delayRequest)(const wchar_t*, unsigned int) = nullptr;
    long (*answered)() = nullptr;  // handlers run to their end so far
    long (*livePages)() = nullptr; // settings pages the plug-in made and nobody freed yet

    bool Load(const wchar_t* name);
    std::vector<std::wstring> Lines();
    // The lines that start with the account's id, without it.
    std::vector<std::wstring> LinesOf(unsigned int accountId);
};

TestPlugin& Plugin();

struct RecordedEvent
{
    ZAV_GUID sender;
    std::wstring name;
    bool hasArg1 = false;
    unsigned int arg1 = 0;
    bool hasArg2 = false;
    unsigned int arg2 = 0;            // integer value of arg2, when the event carries one
    unsigned int status = 0xFFFFFFFF; // CEventArgStatusInfo's status, for "Status changed"
    std::wstring text;                // status text, string or message text
};

// Records every event it is subscribed to; fills the manager's status list on
// "Init status info" when asked, and answers one chosen event with a fixed result.
class CEventRecorder final : public Services::MEventListener
{
public:
    explicit CEventRecorder(Services::CServicesManager* bus);
    ~CEventRecorder();
    unsigned int OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override;

    void Subscribe(const ZAV_GUID& owner, const wchar_t* name);
    std::vector<RecordedEvent> Events();
    std::vector<RecordedEvent> Named(const wchar_t* name);
    // Waits until at least count events of that name arrived.
    bool WaitFor(const wchar_t* name, size_t count, unsigned int ms = 5000);
    void Clear();

    unsigned int m_nListenerId;
    bool m_bFillStatuses = false;
    std::wstring m_answerName;
    unsigned int m_nAnswer = 0;
    Services::CServicesManager* m_pBus;

private:
    CZavCriticalSection m_lock;
    std::vector<RecordedEvent> m_events;
};

// The bus's wait, shortened for one test so answers can come late within seconds.
class CShortBusWait
{
public:
    explicit CShortBusWait(unsigned int ms) : m_nSaved(Services::g_nBusSyncWaitMs) { Services::g_nBusSyncWaitMs = ms; }
    ~CShortBusWait() { Services::g_nBusSyncWaitMs = m_nSaved; }

private:
    unsigned int m_nSaved;
};

// Polls until done() holds; false after ms.
bool WaitUntil(const std::function<bool()>& done, unsigned int ms = 5000);

// Returns once everything queued to the listener before it has run.
void Drain(Services::CServicesManager* bus, unsigned int listenerId);

std::wstring Wide(const CZavString& s);
CZavString Z(const wchar_t* s);
std::wstring TempFolder();
std::vector<unsigned char> ReadFileBytes(const std::wstring& path);
std::wstring AppDir();

// A serialised property record: [N][name][u32 size][data].
std::vector<unsigned char> RecordBytes(const std::string& name, const std::vector<unsigned char>& data);
std::vector<unsigned char> Concat(std::initializer_list<std::vector<unsigned char>> parts);
std::vector<unsigned char> Utf8(const std::wstring& s);
std::string Narrow(const std::wstring& s);
std::vector<unsigned char> StoredBlob(Services::CSettingsStore* store, const ZAV_GUID& owner, const wchar_t* key);

// Posts an account report to the manager as the account's plug-in would.
void Report(Services::CServicesManager* bus, Services::CProtocolsManager* pm, const ZAV_GUID& protocol,
            unsigned int accountId, const wchar_t* name, unsigned int status);
