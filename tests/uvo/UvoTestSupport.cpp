#include "UvoTestSupport.h"
#include <stdio.h>
#include <stdlib.h>
#include "TempFolder.h"
#include "PluginEventArgs.h"
#include "UvoSearchRequest.h"

using namespace Services;

const unsigned char kTestDigest[16] = {0x3A, 0x11, 0x97, 0x05, 0xC2, 0x44, 0x8E, 0x10,
                                       0x6B, 0xD0, 0x21, 0x7F, 0x90, 0x3C, 0x58, 0xE6};
const char kTestDigestHex[] = "3a119705c2448e106bd0217f903c58e6";

std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

std::string Narrow(const std::wstring& s)
{
    std::string out;
    for (wchar_t c : s)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

std::string Narrow(const CZavString& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out += s.Data()[i] < 128 ? static_cast<char>(s.Data()[i]) : '?';
    return out;
}

std::vector<std::string> LogEntries(COscarControl& control, int id)
{
    std::string reply = control.Call("{\"cmd\": \"log\", \"id\": " + std::to_string(id) + "}");
    std::vector<std::string> out;
    size_t begin = reply.find("\"entries\": [");
    for (size_t at = begin == std::string::npos ? begin : reply.find('{', begin); at != std::string::npos;)
    {
        size_t next = reply.find("}, {", at + 1);
        out.push_back(reply.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
        at = next == std::string::npos ? next : next + 3;
    }
    return out;
}

std::string LogField(const std::string& entry, const char* key)
{
    std::string pattern = std::string("\"") + key + "\": ";
    size_t at = entry.find(pattern);
    if (at == std::string::npos)
        return std::string();
    at += pattern.size();
    if (entry[at] == '"')
        return entry.substr(at + 1, entry.find('"', at + 1) - at - 1);
    return entry.substr(at, entry.find_first_of(",}", at) - at);
}

std::string SnacFrameHex(const std::string& snac, unsigned short sequence)
{
    std::string frame = std::string("\x2a\x02", 2);
    frame += static_cast<char>(sequence >> 8);
    frame += static_cast<char>(sequence & 0xFF);
    frame += static_cast<char>(snac.size() >> 8);
    frame += static_cast<char>(snac.size() & 0xFF);
    frame += snac;
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : frame)
    {
        hex += kHex[c >> 4];
        hex += kHex[c & 15];
    }
    return hex;
}

std::vector<std::string> JsonStrings(const std::string& json, const char* key)
{
    std::vector<std::string> out;
    std::string pattern = std::string("\"") + key + "\":";
    for (size_t at = json.find(pattern); at != std::string::npos; at = json.find(pattern, at + 1))
    {
        size_t open = json.find('"', at + pattern.size());
        size_t close = open == std::string::npos ? open : json.find('"', open + 1);
        if (close == std::string::npos)
            break;
        out.push_back(json.substr(open + 1, close - open - 1));
    }
    return out;
}

std::string JsonString(const std::string& json, const char* key)
{
    std::vector<std::string> all = JsonStrings(json, key);
    return all.empty() ? std::string() : all[0];
}

// ---- the probe ----

CProbe::CProbe(CServicesManager* bus) : m_pBus(bus), m_nListenerId(0)
{
    m_nListenerId = bus->CreateListener(this, CZavString(L"probe"));
}

CProbe::~CProbe()
{
    m_pBus->DestroyListener(m_nListenerId);
}

void CProbe::Subscribe(const ZAV_GUID& owner, const wchar_t* name)
{
    m_pBus->Subscribe(owner, CZavString(name), m_nListenerId);
}

unsigned int CProbe::OnEvent(const ZAV_GUID&, const CZavString& name, CEventArg* arg1, CEventArg* arg2)
{
    ProbeEvent e;
    CZavString copy(name);
    e.name = copy.c_str();
    if (arg1)
        e.arg1 = static_cast<CEventArgInt*>(arg1)->m_nValue;
    if (arg2)
    {
        e.hasArg2 = true;
        if (e.name == L"Status changed")
            e.status = static_cast<CEventArgStatusInfo*>(arg2)->m_info.m_nStatus;
        else if (e.name == L"Message received" || e.name == L"Message from NIL received")
        {
            CMessageRecord& m = static_cast<CEventArgMessage*>(arg2)->m_message;
            e.kind = m.m_nKind;
            CZavString text(m.m_sText);
            e.text = text.c_str();
            if (m.m_nKind == CMessageRecord::KIND_XSTATUS)
            {
                CZavString second(m.m_sText2);
                e.text += L"|";
                e.text += second.c_str();
            }
        }
        else if (e.name == L"Warning")
        {
            CZavString text(static_cast<CEventArgString*>(arg2)->m_sText);
            e.text = text.c_str();
        }
        else if (e.name == L"Contact status changed")
            e.status = static_cast<CEventArgContactStatusInfo*>(arg2)->m_info.m_nStatus;
        else if (e.name == L"Search result")
        {
            CZavString uin(static_cast<CEventArgPayload<CSearchResultInfo>*>(arg2)->m_payload.m_sUin);
            e.text = uin.c_str();
            e.arg2 = static_cast<CEventArgPayload<CSearchResultInfo>*>(arg2)->m_payload.m_nContact;
        }
        else
            e.arg2 = static_cast<CEventArgInt*>(arg2)->m_nValue;
    }
    {
        CZavLock lock(m_lock);
        m_events.push_back(e);
    }
    if (e.name == L"Message from NIL received")
        return m_bAcceptNotInList ? 1 : 0;
    return 0;
}

std::vector<ProbeEvent> CProbe::Named(const wchar_t* name, unsigned int arg1)
{
    CZavLock lock(m_lock);
    std::vector<ProbeEvent> out;
    for (const ProbeEvent& e : m_events)
        if (e.name == name && (arg1 == 0 || e.arg1 == arg1))
            out.push_back(e);
    return out;
}

bool CProbe::WaitFor(const wchar_t* name, unsigned int arg1, bool (*test)(const ProbeEvent&, const void*),
                     const void* context, unsigned int ms)
{
    DWORD start = GetTickCount();
    do
    {
        for (const ProbeEvent& e : Named(name, arg1))
            if (!test || test(e, context))
                return true;
        Sleep(20);
    } while (GetTickCount() - start < ms);
    return false;
}

bool CProbe::WaitStatus(unsigned int accountId, unsigned int status, unsigned int ms)
{
    return WaitFor(
        L"Status changed", accountId,
        [](const ProbeEvent& e, const void* want) { return e.status == *static_cast<const unsigned int*>(want); },
        &status, ms);
}

bool CProbe::WaitCount(const wchar_t* name, unsigned int arg1, size_t count, unsigned int ms)
{
    DWORD start = GetTickCount();
    do
    {
        if (Named(name, arg1).size() >= count)
            return true;
        Sleep(20);
    } while (GetTickCount() - start < ms);
    return false;
}

void CProbe::Clear()
{
    CZavLock lock(m_lock);
    m_events.clear();
}

// ---- the program ----

namespace
{

void Put(std::vector<unsigned char>& out, const std::string& name, const std::vector<unsigned char>& data)
{
    out.push_back(static_cast<unsigned char>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    unsigned int n = static_cast<unsigned int>(data.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(n >> (8 * i)));
    out.insert(out.end(), data.begin(), data.end());
}

std::vector<unsigned char> Bytes(const std::string& s)
{
    return std::vector<unsigned char>(s.begin(), s.end());
}

const wchar_t* const kManagerEvents[] = {L"Status changed", L"Warning", L"Details received",
                                         L"Contact details received", L"Search result", L"Add status button",
                                         L"Status button changed", L"Remove status button"};
const wchar_t* const kListEvents[] = {L"Message received", L"Message ack received", L"Typing notification",
                                      L"Contact status changed", L"Message from NIL received", L"Contact added"};

} // namespace

CUvoProgram::CUvoProgram(bool withContactList)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static long s_serial = 0;
    wchar_t name[64];
    swprintf(name, 64, L"uvo-test-%lu-%ld", GetCurrentProcessId(), CZavCriticalSection::InterlockedIncrement(&s_serial));
    m_temp = new ZavTest::CTempFolder(std::wstring(temp) + name);
    m_folder = m_temp->Path() + L"\\";
    m_bus = new CServicesManager();
    m_bus->RegisterEvent(GUID_Gui, CZavString(L"Lan changed"));
    m_store = new CSettingsStore(m_bus, CZavString((m_folder + L"settings.zav").c_str()));
    m_net = new CNetworkManager(m_bus);
    if (withContactList)
        m_cl = new CContactListData(m_bus);
    m_probe = new CProbe(m_bus);
    for (const wchar_t* name : kListEvents)
        m_probe->Subscribe(GUID_ContactList, name);
}

void CUvoProgram::Start(int loginPort, const std::vector<UvoAccountSpec>& accounts, bool keepAlive)
{
    std::vector<unsigned char> data;
    for (const UvoAccountSpec& a : accounts)
    {
        std::vector<unsigned char> props;
        Put(props, "Account name", Bytes(a.name));
        Put(props, "Account password", std::vector<unsigned char>(kTestDigest, kTestDigest + 16));
        Put(props, "Server name", Bytes("127.0.0.1"));
        Put(props, "Server port", {static_cast<unsigned char>(loginPort), static_cast<unsigned char>(loginPort >> 8)});
        Put(props, "Move servers", {0});
        Put(props, "Keep alive", {static_cast<unsigned char>(keepAlive ? 1 : 0)});
        for (const auto& extra : a.extra)
            Put(props, extra.first, extra.second);
        Put(data, "{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}", props);
    }
    unsigned int size = static_cast<unsigned int>(data.size());
    m_store->SetBlob(GUID_ProtocolsManager, CZavString(L"Accounts data"), data.data(), &size);
    m_pm = new CProtocolsManager(m_bus);
    for (const wchar_t* name : kManagerEvents)
        m_probe->Subscribe(GUID_ProtocolsManager, name);
    m_bus->FireLoaded();
    m_bus->CallListener(m_pm->GetListenerId(), GUID_ServicesManager, CZavString(L"(drain)"), nullptr, nullptr, true);
}

unsigned int CUvoProgram::FindContact(unsigned int accountId, const std::wstring& name)
{
    CZavArray<CLItemRef> items(20);
    m_cl->GetAccountItems(accountId, items);
    for (int i = 0; i < items.GetCount(); ++i)
        if (items[i].contactId && ItemString(items[i].contactId, L"Account name") == name)
            return items[i].contactId;
    return 0;
}

std::wstring CUvoProgram::ItemString(unsigned int item, const wchar_t* key)
{
    CZavString value;
    m_cl->GetItemString(item, CZavString(key), value);
    return value.c_str();
}

std::vector<std::wstring> CUvoProgram::GroupNames(unsigned int accountId)
{
    CZavArray<CLItemRef> items(20);
    m_cl->GetAccountItems(accountId, items);
    std::vector<std::wstring> out;
    for (int i = 0; i < items.GetCount(); ++i)
        if (!items[i].contactId)
            out.push_back(ItemString(items[i].groupId, L"Account name"));
    return out;
}

void CUvoProgram::Restart()
{
    Stop();
    m_pm = new CProtocolsManager(m_bus);
    m_bus->FireLoaded();
    m_bus->CallListener(m_pm->GetListenerId(), GUID_ServicesManager, CZavString(L"(drain)"), nullptr, nullptr, true);
}

void CUvoProgram::Stop()
{
    delete m_pm; // sends "Destroy" to every account, which goes offline
    m_pm = nullptr;
}

CUvoProgram::~CUvoProgram()
{
    Stop();
    delete m_probe;
    delete m_cl;
    delete m_net;
    delete m_store;
    m_bus->Shutdown();
    delete m_bus;
    delete m_temp;
}
