// The update check: WinInet GET on its own thread, cancelled and joined at shut-down.
#include "UpdateCheck.h"
#include <wininet.h>
#include <stdio.h>
#include "ZavGuid.h"
#include "ZavSync.h"
#include "ServicesManager.h"
#include "SettingsStore.h"
#include "CoreServices.h"

#ifndef ZAV_UPDATE_HOST
#define ZAV_UPDATE_HOST L"update.zavpda.invalid"
#endif

unsigned int g_nUpdateCheckTimeoutMs = 15000;
unsigned int g_nUpdateCheckStopWaitMs = 2000;

namespace
{
const ZAV_GUID kNullOwner = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const wchar_t kVerCheckTime[] = L"VerCheckTime";
const wchar_t kVerCheckHost[] = L"VerCheckHost";
const wchar_t kVerCheckPort[] = L"VerCheckPort";
const unsigned int kMaxReply = 64;

// Guards the thread handle, the open session and the cancel flag; taken alone. The worker
// holds it while it announces and stores the time, so once Stop has set the flag nothing
// of the check touches the notification queue or the store.
CZavCriticalSection& Lock()
{
    static CZavCriticalSection s_lock;
    return s_lock;
}
HANDLE s_hThread = nullptr;
HINTERNET s_hSession = nullptr;
bool s_bCancel = false;

Services::CSettingsStore* Store()
{
    return static_cast<Services::CSettingsStore*>(g_ServicesManager.GetService(GUID_SettingsStore));
}

// A local calendar day as one comparable number.
bool LocalDay(unsigned int unixTime, unsigned int& day)
{
    ULONGLONG ticks = (static_cast<ULONGLONG>(unixTime) + 11644473600ULL) * 10000000ULL;
    FILETIME utc = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utcTime, local;
    if (!FileTimeToSystemTime(&utc, &utcTime) || !SystemTimeToTzSpecificLocalTime(nullptr, &utcTime, &local))
        return false;
    day = static_cast<unsigned int>(local.wYear) * 10000u + local.wMonth * 100u + local.wDay;
    return true;
}

void CloseSessionLocked()
{
    if (s_hSession)
    {
        InternetCloseHandle(s_hSession);
        s_hSession = nullptr;
    }
}

struct CheckJob
{
    ZavNewBuildAnnounce announce;
    void* context;
};

DWORD WINAPI CheckThread(void* parameter)
{
    CheckJob job = *static_cast<CheckJob*>(parameter);
    delete static_cast<CheckJob*>(parameter);
    unsigned int build = QueryLatestBuild();
    if (!build)
        return 0; // the next trigger tries again
    CZavLock lock(Lock());
    if (s_bCancel)
        return 0;
    if (build > ZAV_BUILD_NUMBER && job.announce)
        job.announce(job.context, build);
    SetLastVersionCheckTime(static_cast<unsigned int>(CZavTime().GetUnixTime()));
    return 0;
}
} // namespace

CUpdateServer GetUpdateServer()
{
    CUpdateServer server;
    server.m_strHost = CZavString(ZAV_UPDATE_HOST);
    server.m_nPort = INTERNET_DEFAULT_HTTP_PORT;
    Services::CSettingsStore* store = Store();
    if (store)
    {
        CZavString host;
        if (store->GetString(kNullOwner, CZavString(kVerCheckHost), host) && host.GetLength())
            server.m_strHost = host;
        unsigned short port = 0;
        if (store->GetWord(kNullOwner, CZavString(kVerCheckPort), &port) && port)
            server.m_nPort = port;
    }
    return server;
}

unsigned int ParseBuildNumber(const char* bytes, unsigned int size)
{
    unsigned int i = 0;
    while (i < size && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    unsigned long long value = 0;
    unsigned int digits = 0;
    for (; i < size && bytes[i] >= '0' && bytes[i] <= '9'; ++i, ++digits)
    {
        value = value * 10 + static_cast<unsigned int>(bytes[i] - '0');
        if (value > 0xFFFFFFFFull)
            return 0;
    }
    while (i < size && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    if (!digits || i != size)
        return 0;
    return static_cast<unsigned int>(value);
}

unsigned int QueryLatestBuild(const CUpdateServer& server)
{
    HINTERNET session = InternetOpenW(L"Zav for PDA", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!session)
        return 0;
    {
        CZavLock lock(Lock());
        if (s_bCancel)
        {
            InternetCloseHandle(session);
            return 0;
        }
        s_hSession = session;
    }
    DWORD timeout = g_nUpdateCheckTimeoutMs;
    InternetSetOptionW(session, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof(timeout));
    InternetSetOptionW(session, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof(timeout));
    InternetSetOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));

    unsigned int build = 0;
    HINTERNET connection = InternetConnectW(session, CZavString(server.m_strHost).c_str(), server.m_nPort, nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 1234);
    HINTERNET request = nullptr;
    if (connection)
        request = HttpOpenRequestW(connection, L"GET", L"/newpda_ppc.php", nullptr, nullptr, nullptr,
                                   INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTH | INTERNET_FLAG_NO_UI |
                                       INTERNET_FLAG_PRAGMA_NOCACHE,
                                   4321);
    if (request)
    {
        OSVERSIONINFOW version = {sizeof(version)};
        GetVersionExW(&version);
        wchar_t header[128];
        swprintf(header, 128, L"User-Agent: Mozilla/4.0 (compatible; zavpdappc%u; Windows CE %lu.%lu)\r\n",
                 ZAV_BUILD_NUMBER, version.dwMajorVersion, version.dwMinorVersion);
        if (HttpSendRequestW(request, header, static_cast<DWORD>(-1), nullptr, 0))
        {
            // The reply may come in several pieces: read until the end, keeping at most
            // one byte more than a reply may have so an overlong one is refused.
            char reply[kMaxReply + 1];
            unsigned int length = 0;
            bool ok = true;
            for (;;)
            {
                DWORD got = 0;
                char piece[256];
                if (!InternetReadFile(request, piece, sizeof(piece), &got))
                {
                    ok = false;
                    break;
                }
                if (!got)
                    break;
                for (DWORD i = 0; i < got && length < sizeof(reply); ++i)
                    reply[length++] = piece[i];
            }
            if (ok && length <= kMaxReply)
                build = ParseBuildNumber(reply, length);
        }
        InternetCloseHandle(request);
    }
    if (connection)
        InternetCloseHandle(connection);
    CZavLock lock(Lock());
    // A cancel closed the session already (which ended the calls above).
    if (s_hSession == session)
        CloseSessionLocked();
    return build;
}

unsigned int QueryLatestBuild()
{
    return QueryLatestBuild(GetUpdateServer());
}

unsigned int GetLastVersionCheckTime()
{
    Services::CSettingsStore* store = Store();
    unsigned int time = 0;
    if (!store || !store->GetDWord(kNullOwner, CZavString(kVerCheckTime), &time))
        return 0;
    return time;
}

void SetLastVersionCheckTime(unsigned int time)
{
    Services::CSettingsStore* store = Store();
    if (store)
        store->SetDWord(kNullOwner, CZavString(kVerCheckTime), &time);
}

bool IsUpdateCheckDue(unsigned int last, unsigned int now)
{
    unsigned int lastDay = 0, today = 0;
    if (!LocalDay(last, lastDay) || !LocalDay(now, today))
        return last < now;
    return lastDay < today;
}

bool IsUpdateCheckDue()
{
    return IsUpdateCheckDue(GetLastVersionCheckTime(), static_cast<unsigned int>(CZavTime().GetUnixTime()));
}

bool StartUpdateCheck(ZavNewBuildAnnounce announce, void* context)
{
    CZavLock lock(Lock());
    if (s_hThread)
    {
        if (WaitForSingleObject(s_hThread, 0) == WAIT_TIMEOUT)
            return false;
        CloseHandle(s_hThread);
        s_hThread = nullptr;
    }
    s_bCancel = false;
    CheckJob* job = new CheckJob{announce, context};
    s_hThread = CreateThread(nullptr, 0, CheckThread, job, 0, nullptr);
    if (!s_hThread)
        delete job;
    return s_hThread != nullptr;
}

void StopUpdateCheck()
{
    HANDLE thread;
    {
        CZavLock lock(Lock());
        s_bCancel = true;
        CloseSessionLocked();
        thread = s_hThread;
        s_hThread = nullptr;
    }
    if (!thread)
        return;
    // Closing the session ends a blocked call where the platform allows it. A check that
    // still hangs is left to end by itself: past the flag it touches nothing that goes.
    WaitForSingleObject(thread, g_nUpdateCheckStopWaitMs);
    CloseHandle(thread);
}

bool IsUpdateCheckRunning()
{
    CZavLock lock(Lock());
    return s_hThread && WaitForSingleObject(s_hThread, 0) == WAIT_TIMEOUT;
}
