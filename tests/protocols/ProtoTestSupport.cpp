/*
 * Gives the protocols tests a grip on both ends of the manager: the control exports of the test
 * plug-in on one side, and a bus listener that records fired events on the other. A test steers
 * the plug-in through the pointers bound by Plugin(), lets queued work finish with Drain or polls
 * with WaitFor and WaitUntil, then compares log lines and recorded events. The recorder's event
 * list is written during delivery and read by the test, so both go through one lock. The byte
 * helpers build expected records and fetch stored ones, so that whole buffers can be compared.
 */
#include "ProtoTestSupport.h"
#include <stdio.h>

namespace
{
template <class T>
void Bind(HMODULE module, T& fn, const char* name)
{
    // A missing export leaves fn null, and the last test in Load turns that into false.
    fn = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
} // namespace

bool TestPlugin::Load(const wchar_t* name)
{
    // For the name TestProto the path ends in Protos\TestProto\TestProto.dll; AppDir() supplies
    // the backslash in front of it.
    std::wstring path = AppDir() + L"Protos\\" + name + L"\\" + name + L".dll";
    module = LoadLibraryW(path.c_str());
    if (!module)
        return false;
    Bind(module, logCount, "TestProto_LogCount");
    Bind(module, logLine, "TestProto_LogLine");
    Bind(module, clearLog, "TestProto_ClearLog");
    Bind(module, setStatus, "TestProto_SetStatus");
    Bind(module, setName, "TestProto_SetName");
    Bind(module, setDelay, "TestProto_SetDelay");
    Bind(module, refuseCreate, "TestProto_RefuseCreate");
    Bind(module, liveAccounts, "TestProto_LiveAccounts");
    Bind(module, listenerOf, "TestProto_ListenerOf");
    Bind(module, delayRequest, "TestProto_DelayRequest");
    Bind(module, answered, "TestProto_Answered");
    Bind(module, livePages, "TestProto_LivePages");
    // True only when all twelve exports were found.
    return logCount && logLine && clearLog && setStatus && setName && setDelay && refuseCreate && liveAccounts &&
           listenerOf && delayRequest && answered && livePages;
}

// The count is read once, so lines logged while the loop runs are left out. A line that logLine
// refuses is skipped.
std::vector<std::wstring> TestPlugin::Lines()
{
    std::vector<std::wstring> out;
    int n = logCount();
    for (int i = 0; i < n; ++i)
    {
        wchar_t buffer[512];
        if (logLine(i, buffer, 512))
            out.push_back(buffer);
    }
    return out;
}

// The id is matched as eight hex digits and a bar, nine characters: for 0x10000001 the line
// "10000001|Destroy|-|-" comes back as "Destroy|-|-". Lines that begin with an export's name, such
// as "DestroyAccountFunc|...", don't match and have to be looked up in Lines().
std::vector<std::wstring> TestPlugin::LinesOf(unsigned int accountId)
{
    wchar_t prefix[16];
    swprintf(prefix, 16, L"%08X|", accountId);
    std::vector<std::wstring> out;
    for (const std::wstring& line : Lines())
        if (line.compare(0, 9, prefix) == 0)
            out.push_back(line.substr(9));
    return out;
}

// Loading is tried on the first call, and again on later calls while there is no module. The
// module is not freed here, and this extra reference keeps the DLL and its log in memory after the
// manager unloads it.
TestPlugin& Plugin()
{
    static TestPlugin s_plugin;
    if (!s_plugin.module)
        s_plugin.Load(L"TestProto");
    return s_plugin;
}

// The bus must outlive the recorder, because the destructor calls it to remove the listener.
CEventRecorder::CEventRecorder(Services::CServicesManager* bus) : m_nListenerId(0), m_pBus(bus)
{
    m_nListenerId = bus->CreateListener(this, CZavString(L"Recorder"));
}

CEventRecorder::~CEventRecorder()
{
    m_pBus->DestroyListener(m_nListenerId);
}

// The class of arg2 is chosen from the event's name alone. An event with another kind of payload
// needs its own branch before it is subscribed to, or its arg2 is read as a CEventArgInt.
unsigned int CEventRecorder::OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2)
{
    RecordedEvent e;
    e.sender = sender;
    e.name = Wide(name);
    // Drain's marker only has to pass through the queue; recording it would add events no test
    // expects.
    if (e.name == L"(drain)")
        return 0;
    if (arg1)
    {
        e.hasArg1 = true;
        e.arg1 = static_cast<CEventArgInt*>(arg1)->m_nValue;
    }
    if (arg2)
    {
        e.hasArg2 = true;
        if (e.name == L"Status changed")
        {
            e.status = static_cast<CEventArgStatusInfo*>(arg2)->m_info.m_nStatus;
            e.text = Wide(static_cast<CEventArgStatusInfo*>(arg2)->m_info.m_sText);
        }
        else if (e.name == L"Warning")
            e.text = Wide(static_cast<CEventArgString*>(arg2)->m_sText);
        else if (e.name == L"Message sent" || e.name == L"Message received" || e.name == L"Message from NIL received")
            e.text = Wide(static_cast<CEventArgMessage*>(arg2)->m_message.m_sText);
        else if (e.name == L"Contact status changed")
            e.status = static_cast<CEventArgContactStatusInfo*>(arg2)->m_info.m_nStatus;
        else
            e.arg2 = static_cast<CEventArgInt*>(arg2)->m_nValue;
    }
    // Both integers are addresses of objects that belong to the sender, so title and list are
    // written in place.
    if (e.name == L"Init status info" && m_bFillStatuses && arg1 && arg2)
    {
        CZavString* title = reinterpret_cast<CZavString*>(static_cast<uintptr_t>(e.arg1));
        CZavArray<CStatusInfo>* list = reinterpret_cast<CZavArray<CStatusInfo>*>(static_cast<uintptr_t>(e.arg2));
        *title = CZavString(L"Status");
        list->RemoveAll();
        // Status 2 gets the text "S2" and the image 102; the menu tests compute the same values
        // from the status number.
        for (unsigned int s = 0; s <= 14; ++s)
        {
            CStatusInfo info;
            info.m_nStatus = s;
            wchar_t text[16];
            swprintf(text, 16, L"S%u", s);
            info.m_sText = CZavString(text);
            info.m_images.Add(100 + s);
            list->Add(info);
        }
    }
    {
        // Recorded after the list was filled, so whoever finds "Init status info" in Events()
        // knows the filling is over.
        CZavLock lock(m_lock);
        m_events.push_back(e);
    }
    if (!m_answerName.empty() && e.name == m_answerName)
        return m_nAnswer;
    return 0;
}

void CEventRecorder::Subscribe(const ZAV_GUID& owner, const wchar_t* name)
{
    m_pBus->Subscribe(owner, CZavString(name), m_nListenerId);
}

// Hands out a copy, so callers can walk it without the lock while new events arrive.
std::vector<RecordedEvent> CEventRecorder::Events()
{
    CZavLock lock(m_lock);
    return m_events;
}

std::vector<RecordedEvent> CEventRecorder::Named(const wchar_t* name)
{
    std::vector<RecordedEvent> out;
    for (const RecordedEvent& e : Events())
        if (e.name == name)
            out.push_back(e);
    return out;
}

// More events than count also satisfy it; a test that needs an exact number checks the size
// afterwards.
bool CEventRecorder::WaitFor(const wchar_t* name, size_t count, unsigned int ms)
{
    DWORD start = GetTickCount();
    for (;;)
    {
        if (Named(name).size() >= count)
            return true;
        // Unsigned subtraction survives the wrap of the tick counter: 0x00000010 - 0xFFFFFFF0
        // gives 32 ms.
        if (GetTickCount() - start > ms)
            return false;
        Sleep(5);
    }
}

void CEventRecorder::Clear()
{
    CZavLock lock(m_lock);
    m_events.clear();
}

// done() runs on the caller's thread and is tested before the clock, so it is asked at least once
// even with ms 0.
bool WaitUntil(const std::function<bool()>& done, unsigned int ms)
{
    DWORD start = GetTickCount();
    while (!done())
    {
        if (GetTickCount() - start > ms)
            return false;
        Sleep(5);
    }
    return true;
}

void Drain(Services::CServicesManager* bus, unsigned int listenerId)
{
    // The last argument makes the call synchronous; Report passes false there and returns at once.
    bus->CallListener(listenerId, GUID_ServicesManager, CZavString(L"(drain)"), nullptr, nullptr, true);
}

std::wstring Wide(const CZavString& s)
{
    CZavString copy(s);
    return std::wstring(copy.c_str());
}

CZavString Z(const wchar_t* s)
{
    return CZavString(s);
}

std::wstring TempFolder()
{
    static int s_count = 0;
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    wchar_t path[MAX_PATH];
    // The counter keeps two calls within one tick apart. The path ends in a backslash, so a file
    // name can be appended directly.
    swprintf(path, MAX_PATH, L"%lsproto_%lu_%lu_%d\\", base, GetCurrentProcessId(), GetTickCount(), ++s_count);
    CreateDirectoryW(path, nullptr);
    return path;
}

// A missing file, an empty one and one that another handle holds open for writing all give an
// empty vector.
std::vector<unsigned char> ReadFileBytes(const std::wstring& path)
{
    std::vector<unsigned char> out;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return out;
    DWORD size = GetFileSize(h, nullptr);
    out.resize(size);
    DWORD got = 0;
    if (size)
        ReadFile(h, out.data(), size, &got, nullptr);
    out.resize(got);
    CloseHandle(h);
    return out;
}

std::wstring AppDir()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t* slash = wcsrchr(path, L'\\');
    // Cuts after the last backslash and keeps it: C:\t\tests.exe becomes C:\t\.
    slash[1] = 0;
    return path;
}

std::vector<unsigned char> Utf8(const std::wstring& s)
{
    std::vector<unsigned char> out;
    // The length is passed explicitly, so no terminator is counted. An empty string gives 0 and
    // skips the second call.
    int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    out.resize(n);
    if (n)
        WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), reinterpret_cast<char*>(out.data()), n,
                            nullptr, nullptr);
    return out;
}

// The name "Name" with the data {9} gives 04 4E 61 6D 65 01 00 00 00 09. The length takes one
// byte, so a name must not exceed 255 bytes.
std::vector<unsigned char> RecordBytes(const std::string& name, const std::vector<unsigned char>& data)
{
    std::vector<unsigned char> out;
    out.push_back(static_cast<unsigned char>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    unsigned int n = static_cast<unsigned int>(data.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(n >> (8 * i)));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<unsigned char> Concat(std::initializer_list<std::vector<unsigned char>> parts)
{
    std::vector<unsigned char> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A missing key and a stored value of size 0 both come back empty.
std::vector<unsigned char> StoredBlob(Services::CSettingsStore* store, const ZAV_GUID& owner, const wchar_t* key)
{
    unsigned int size = 0;
    if (!store->GetSize(owner, CZavString(key), &size))
        return {};
    // At least one byte, so data() points to real storage even for an empty value; the resize
    // below cuts it back.
    std::vector<unsigned char> data(size ? size : 1);
    store->GetBlob(owner, CZavString(key), data.data(), &size);
    data.resize(size);
    return data;
}

// The protocol is sent as given and not matched to the account, which lets a test forge a report.
// status is used for "Status changed" only. The report is posted, so callers settle before they
// look at its effects.
void Report(Services::CServicesManager* bus, Services::CProtocolsManager* pm, const ZAV_GUID& protocol,
            unsigned int accountId, const wchar_t* name, unsigned int status)
{
    CEventArg* arg2 = nullptr;
    if (std::wstring(name) == L"Status changed")
    {
        CStatusInfo info;
        info.m_nStatus = status;
        arg2 = NewEventArgStatusInfo(info);
    }
    else if (std::wstring(name) == L"Warning")
    {
        arg2 = NewEventArgString(CZavString(L"careful"));
    }
    bus->CallListener(pm->GetListenerId(), protocol, CZavString(name), NewEventArgInt(accountId), arg2, false);
}

std::string Narrow(const std::wstring& s)
{
    std::vector<unsigned char> b = Utf8(s);
    return std::string(b.begin(), b.end());
}
