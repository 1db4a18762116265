// The device's Connection Manager, for the desktop: destinations, URL mapping and
// connections with real waitable handles whose status follows a script.
//
// By default there is one destination, every connection is connected at once and the
// device prescribes no proxy. The environment variable ZAV_CELLCORE changes that, item by
// item, separated by ';':
//   ready=never                      the ready event is never signalled
//   dest=<description>               a destination (the first such item replaces the default)
//   map=fail                         no destination serves any URL
//   establish=<hex>                  establishing fails with that result
//   status=<hex>[@<ms>],...          statuses a connection goes through, each <ms> after the
//                                    previous one; "fail" makes reading the status fail from then on
//   proxy=<type>,<server>,<user>,<password>   the proxy provider's answer (type 1, 4 or 8)
// What the callers asked for is appended to ZAV_CELLCORE_LOG, one line each
// ("map <url>" [+ " from an index"], "establish", "status <hex>", "provider",
// "release <cache flag>").
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

namespace
{
const DWORD kStatusWaiting = 0x25;
const DWORD kStatusConnected = 0x10;
const DWORD kReadFails = 0xFFFFFFFF;
const int kMaxSteps = 16;
const int kMaxDests = 8;

struct Step
{
    DWORD status;
    DWORD delay;
};

struct Config
{
    bool neverReady;
    bool mapFails;
    HRESULT establish;
    int destCount;
    wchar_t dests[kMaxDests][128];
    int stepCount;
    Step steps[kMaxSteps];
    bool hasProxy;
    DWORD proxyType;
    wchar_t proxyServer[256];
    wchar_t proxyUser[32];
    wchar_t proxyPassword[32];
};

struct Connection
{
    HANDLE hEvent;
    HANDLE hQuit;
    HANDLE hThread;
    CRITICAL_SECTION lock;    // guards status
    DWORD status;
    int stepCount;
    Step steps[kMaxSteps];
};

CRITICAL_SECTION g_lock;      // guards g_connections and the log variable
Connection* g_connections[64];

void CopyField(wchar_t* to, size_t capacity, const wchar_t* from, size_t length)
{
    if (length >= capacity)
        length = capacity - 1;
    wmemcpy(to, from, length);
    to[length] = 0;
}

void ParseSteps(Config& c, const wchar_t* p, const wchar_t* end)
{
    c.stepCount = 0;
    while (p < end && c.stepCount < kMaxSteps)
    {
        const wchar_t* comma = p;
        while (comma < end && *comma != L',')
            ++comma;
        Step s = {0, 0};
        if (comma - p >= 4 && wcsncmp(p, L"fail", 4) == 0)
            s.status = kReadFails;
        else
            s.status = wcstoul(p, nullptr, 16);
        for (const wchar_t* q = p; q < comma; ++q)
            if (*q == L'@')
                s.delay = wcstoul(q + 1, nullptr, 10);
        c.steps[c.stepCount++] = s;
        p = comma + 1;
    }
}

// Splits "a,b,c,d" into the proxy answer's four texts.
void ParseProxy(Config& c, const wchar_t* p, const wchar_t* end)
{
    const wchar_t* part[4] = {p, end, end, end};
    const wchar_t* partEnd[4] = {end, end, end, end};
    int n = 0;
    for (const wchar_t* q = p; q < end && n < 3; ++q)
        if (*q == L',')
        {
            partEnd[n] = q;
            part[++n] = q + 1;
        }
    c.hasProxy = true;
    c.proxyType = wcstoul(part[0], nullptr, 10);
    CopyField(c.proxyServer, 256, part[1], partEnd[1] - part[1]);
    CopyField(c.proxyUser, 32, part[2], partEnd[2] - part[2]);
    CopyField(c.proxyPassword, 32, part[3], partEnd[3] - part[3]);
}

void ReadConfig(Config& c)
{
    ZeroMemory(&c, sizeof(c));
    c.destCount = 1;
    wcscpy(c.dests[0], L"The Internet");
    c.stepCount = 1;
    c.steps[0].status = kStatusConnected;

    wchar_t* value = new wchar_t[4096];
    DWORD n = GetEnvironmentVariableW(L"ZAV_CELLCORE", value, 4096);
    if (n == 0 || n >= 4096)
    {
        delete[] value;
        return;
    }
    bool destsGiven = false;
    const wchar_t* p = value;
    const wchar_t* all = value + n;
    while (p < all)
    {
        const wchar_t* end = p;
        while (end < all && *end != L';')
            ++end;
        const wchar_t* eq = p;
        while (eq < end && *eq != L'=')
            ++eq;
        size_t keyLen = eq - p;
        const wchar_t* v = eq < end ? eq + 1 : end;
        if (keyLen == 5 && wcsncmp(p, L"ready", 5) == 0)
            c.neverReady = wcsncmp(v, L"never", 5) == 0;
        else if (keyLen == 3 && wcsncmp(p, L"map", 3) == 0)
            c.mapFails = wcsncmp(v, L"fail", 4) == 0;
        else if (keyLen == 9 && wcsncmp(p, L"establish", 9) == 0)
            c.establish = static_cast<HRESULT>(wcstoul(v, nullptr, 16));
        else if (keyLen == 4 && wcsncmp(p, L"dest", 4) == 0)
        {
            if (!destsGiven)
                c.destCount = 0;
            destsGiven = true;
            if (c.destCount < kMaxDests)
                CopyField(c.dests[c.destCount++], 128, v, end - v);
        }
        else if (keyLen == 6 && wcsncmp(p, L"status", 6) == 0)
            ParseSteps(c, v, end);
        else if (keyLen == 5 && wcsncmp(p, L"proxy", 5) == 0)
            ParseProxy(c, v, end);
        p = end + 1;
    }
    delete[] value;
}

void Log(const wchar_t* format, ...)
{
    wchar_t line[600];
    va_list args;
    va_start(args, format);
    _vsnwprintf(line, 599, format, args);
    va_end(args);
    line[599] = 0;
    EnterCriticalSection(&g_lock);
    DWORD old = GetEnvironmentVariableW(L"ZAV_CELLCORE_LOG", nullptr, 0);
    wchar_t* all = new wchar_t[old + wcslen(line) + 2];
    all[0] = 0;
    if (old)
        GetEnvironmentVariableW(L"ZAV_CELLCORE_LOG", all, old);
    wcscat(all, line);
    wcscat(all, L"\n");
    SetEnvironmentVariableW(L"ZAV_CELLCORE_LOG", all);
    delete[] all;
    LeaveCriticalSection(&g_lock);
}

void DestinationGuid(int index, GUID* guid)
{
    ZeroMemory(guid, sizeof(*guid));
    guid->Data1 = 0x7A560000u + static_cast<DWORD>(index);
    guid->Data2 = 0xCE11;
}

DWORD WINAPI StatusThread(void* parameter)
{
    Connection* c = static_cast<Connection*>(parameter);
    for (int i = 0; i < c->stepCount; ++i)
    {
        if (c->steps[i].delay && WaitForSingleObject(c->hQuit, c->steps[i].delay) != WAIT_TIMEOUT)
            return 0;
        EnterCriticalSection(&c->lock);
        c->status = c->steps[i].status;
        LeaveCriticalSection(&c->lock);
        SetEvent(c->hEvent);
    }
    return 0;
}

Connection* FindConnection(HANDLE handle, bool remove)
{
    Connection* found = nullptr;
    EnterCriticalSection(&g_lock);
    for (auto& slot : g_connections)
        if (slot && slot->hEvent == handle)
        {
            found = slot;
            if (remove)
                slot = nullptr;
            break;
        }
    LeaveCriticalSection(&g_lock);
    return found;
}
}

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*)
{
    if (reason == DLL_PROCESS_ATTACH)
        InitializeCriticalSection(&g_lock);
    return TRUE;
}

HANDLE WINAPI ConnMgrApiReadyEvent()
{
    Config c;
    ReadConfig(c);
    HANDLE h = CreateEventW(nullptr, TRUE, c.neverReady ? FALSE : TRUE, nullptr);
    return h;
}

HRESULT WINAPI ConnMgrEnumDestinations(int index, BYTE* info)
{
    Config c;
    ReadConfig(c);
    if (!info || index < 0 || index >= c.destCount)
        return E_FAIL;
    GUID guid;
    DestinationGuid(index, &guid);
    memcpy(info, &guid, sizeof(guid));
    wcsncpy(reinterpret_cast<wchar_t*>(info + 16), c.dests[index], 127);
    return S_OK;
}

HRESULT WINAPI ConnMgrMapURL(const wchar_t* url, GUID* guid, DWORD* index)
{
    Config c;
    ReadConfig(c);
    Log(L"map %ls%ls", url ? url : L"", index ? L" from an index" : L"");
    if (!url || !guid || c.mapFails || c.destCount == 0)
        return E_FAIL;
    DestinationGuid(0, guid);
    if (index)
        *index = 0;
    return S_OK;
}

HRESULT WINAPI ConnMgrEstablishConnection(const BYTE* request, HANDLE* handle)
{
    Config c;
    ReadConfig(c);
    Log(L"establish");
    if (!request || !handle || *reinterpret_cast<const DWORD*>(request) != 64)
        return E_INVALIDARG;
    if (c.establish < 0)
        return c.establish;
    Connection* conn = new Connection();
    conn->hEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    conn->hQuit = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    InitializeCriticalSection(&conn->lock);
    conn->status = kStatusWaiting;
    conn->stepCount = c.stepCount;
    memcpy(conn->steps, c.steps, sizeof(c.steps));
    bool added = false;
    EnterCriticalSection(&g_lock);
    for (auto& slot : g_connections)
        if (!slot)
        {
            slot = conn;
            added = true;
            break;
        }
    LeaveCriticalSection(&g_lock);
    if (!added)
    {
        CloseHandle(conn->hEvent);
        CloseHandle(conn->hQuit);
        DeleteCriticalSection(&conn->lock);
        delete conn;
        return E_OUTOFMEMORY;
    }
    conn->hThread = CreateThread(nullptr, 0, StatusThread, conn, 0, nullptr);
    *handle = conn->hEvent;
    return S_OK;
}

HRESULT WINAPI ConnMgrConnectionStatus(HANDLE handle, DWORD* status)
{
    Connection* conn = FindConnection(handle, false);
    if (!conn || !status)
        return E_INVALIDARG;
    EnterCriticalSection(&conn->lock);
    DWORD s = conn->status;
    LeaveCriticalSection(&conn->lock);
    if (s == kReadFails)
        return E_FAIL;
    *status = s;
    return S_OK;
}

HRESULT WINAPI ConnMgrProviderMessage(HANDLE, const GUID* provider, DWORD*, DWORD,
                                                             DWORD, BYTE* params, ULONG size)
{
    static const GUID kProxyProvider = {0xAF96B0BD, 0xA481, 0x482C, {0xA0, 0x94, 0xA8, 0x44, 0x87, 0x67, 0xA0, 0xC0}};
    Config c;
    ReadConfig(c);
    Log(L"provider");
    if (!provider || memcmp(provider, &kProxyProvider, sizeof(GUID)) != 0 || !params || size < 648)
        return E_INVALIDARG;
    if (!c.hasProxy)
        return E_FAIL;
    *reinterpret_cast<DWORD*>(params) = c.proxyType;
    wcsncpy(reinterpret_cast<wchar_t*>(params + 8), c.proxyServer, 255);
    wcsncpy(reinterpret_cast<wchar_t*>(params + 520), c.proxyUser, 31);
    wcsncpy(reinterpret_cast<wchar_t*>(params + 584), c.proxyPassword, 31);
    return S_OK;
}

HRESULT WINAPI ConnMgrReleaseConnection(HANDLE handle, LONG cache)
{
    Connection* conn = FindConnection(handle, true);
    Log(L"release %ld", cache);
    if (!conn)
        return E_INVALIDARG;
    SetEvent(conn->hQuit);
    if (conn->hThread)
    {
        WaitForSingleObject(conn->hThread, INFINITE);
        CloseHandle(conn->hThread);
    }
    CloseHandle(conn->hQuit);
    CloseHandle(conn->hEvent);
    DeleteCriticalSection(&conn->lock);
    delete conn;
    return S_OK;
}
}
