// Files, folder listings, DLLs, the program folder and calendar time.
#include "ZavFile.h"
#include "CeCompat.h"
#include <windows.h>
#include <time.h>
#include <wchar.h>

namespace
{
HINSTANCE s_hInstance = nullptr;
}

CZavFile::CZavFile(const CZavString& path, int mode) : m_hFile(INVALID_HANDLE_VALUE), m_path(path), m_nMode(mode) {}

CZavFile::~CZavFile()
{
    Close();
}

bool CZavFile::OpenWith(unsigned long disposition)
{
    Close();
    DWORD access = m_nMode == ModeWrite ? GENERIC_WRITE : GENERIC_READ;
    m_hFile = CreateFileW(m_path.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return m_hFile != INVALID_HANDLE_VALUE;
}

bool CZavFile::Create() { return OpenWith(CREATE_NEW); }
bool CZavFile::Open() { return OpenWith(OPEN_EXISTING); }
bool CZavFile::Replace() { return OpenWith(CREATE_ALWAYS); }

unsigned int CZavFile::Read(void* buffer, unsigned int length)
{
    DWORD got = 0;
    if (m_hFile == INVALID_HANDLE_VALUE || !ReadFile(m_hFile, buffer, length, &got, nullptr))
        return 0;
    return got;
}

bool CZavFile::Write(const void* buffer, unsigned int length)
{
    DWORD written = 0;
    if (m_hFile == INVALID_HANDLE_VALUE)
        return false;
    if (length == 0)
        return true;
    return WriteFile(m_hFile, buffer, length, &written, nullptr) && written == length;
}

bool CZavFile::Seek(int type, int offset)
{
    DWORD method = type == SeekCurrent ? FILE_CURRENT : (type == SeekEnd ? FILE_END : FILE_BEGIN);
    if (m_hFile == INVALID_HANDLE_VALUE)
        return false;
    SetLastError(NO_ERROR);
    DWORD pos = SetFilePointer(m_hFile, offset, nullptr, method);
    return !(pos == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

unsigned int CZavFile::Size()
{
    if (m_hFile == INVALID_HANDLE_VALUE)
        return 0;
    DWORD size = GetFileSize(m_hFile, nullptr);
    return size == INVALID_FILE_SIZE ? 0 : size;
}

bool CZavFile::Flush()
{
    return m_hFile != INVALID_HANDLE_VALUE && FlushFileBuffers(m_hFile);
}

void CZavFile::Close()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
    {
        CloseHandle(m_hFile);
        m_hFile = INVALID_HANDLE_VALUE;
    }
}

bool CZavFileSystem::GetDirectoryFiles(const CZavString& folder, int flags, CZavArray<CZavString>& out)
{
    CZavString pattern = folder + CZavString(L"*");
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return true;
    do
    {
        // The desktop lists "." and ".."; the device does not, and neither may we.
        if (wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0)
            continue;
        bool isDir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if ((isDir && (flags & 1)) || (!isDir && (flags & 2)))
            out.Add(CZavString(data.cFileName));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return true;
}

CZavDll::CZavDll() : m_hModule(nullptr) {}
CZavDll::~CZavDll() {}

// A module loaded before is let go once the new one is in, so loading the same file
// again never maps it out and in.
bool CZavDll::Load(const CZavString& file, const CZavString& folder)
{
    CZavString path = folder + file;
    void* previous = m_hModule;
    m_hModule = LoadLibraryW(path.c_str());
    if (previous)
        FreeLibrary(static_cast<HMODULE>(previous));
    return m_hModule != nullptr;
}

void* CZavDll::GetProcAddressW(const CZavString& name)
{
    CZavString copy(name);
    return reinterpret_cast<void*>(::GetProcAddressW(static_cast<HMODULE>(m_hModule), copy.c_str()));
}

bool CZavDll::Unload()
{
    if (!m_hModule)
        return false;
    FreeLibrary(static_cast<HMODULE>(m_hModule));
    m_hModule = nullptr;
    return true;
}

CZavString GetAppDir()
{
    static CZavString s_appDir;
    if (s_appDir.GetLength() > 0)
        return s_appDir;
    wchar_t path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return CZavString();
    wchar_t* slash = wcsrchr(path, L'\\');
    if (!slash)
        return CZavString();
    slash[1] = 0;
    s_appDir = CZavString(path);
    return s_appDir;
}

void* GetZavCommonInstance()
{
    return s_hInstance;
}

void ZavDebugError(const char* file, int line)
{
    char text[400];
    wsprintfA(text, "ERROR: %s line %d: \n", file, line);
    OutputDebugStringA(text);
}

namespace
{
// Calendar time through the platform's file-time and time-zone calls: the run time's
// mktime fails for local times before 1970, so the epoch west of UTC did not come back.
const long long kSecondsFrom1601 = 11644473600LL;

// Days from 1 January 1970 to the given day of the proleptic Gregorian calendar; the
// month may lie outside 1..12 and the day outside the month, as a caller's edit leaves them.
long long DaysFromCivil(long long year, long long month, long long day)
{
    year += (month - 1) / 12;
    month = (month - 1) % 12 + 1;
    if (month <= 0)
    {
        month += 12;
        year -= 1;
    }
    year -= month <= 2;
    long long era = (year >= 0 ? year : year - 399) / 400;
    long long yoe = year - era * 400;
    long long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

long long FloorDiv(long long a, long long b)
{
    long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The local time of a UTC second (seconds since 1970) in the platform's time zone, and
// its offset from UTC in seconds.
bool ToLocal(long long utc, SYSTEMTIME* local, long long* offset)
{
    unsigned long long ticks = static_cast<unsigned long long>(utc + kSecondsFrom1601) * 10000000ULL;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    SYSTEMTIME universal;
    if (!FileTimeToSystemTime(&ft, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, local))
        return false;
    long long seconds = DaysFromCivil(local->wYear, local->wMonth, local->wDay) * 86400 + local->wHour * 3600 +
                        local->wMinute * 60 + local->wSecond;
    *offset = seconds - utc;
    return true;
}

// The offset of standard time, so a local time knows whether daylight saving applies.
long long StandardOffset()
{
    TIME_ZONE_INFORMATION tz;
    if (GetTimeZoneInformation(&tz) == TIME_ZONE_ID_INVALID)
        return 0;
    return -60LL * (tz.Bias + tz.StandardBias);
}

long long LocalSeconds(const CZavTime& t)
{
    return DaysFromCivil(1900LL + t.m_nYear, t.m_nMon + 1LL, t.m_nMday) * 86400 + t.m_nHour * 3600LL +
           t.m_nMin * 60LL + t.m_nSec;
}

void SetFromUnix(CZavTime& t, unsigned int unixTime)
{
    SYSTEMTIME local = {};
    long long offset = 0;
    if (!ToLocal(unixTime, &local, &offset))
    {
        offset = 0;
        local.wYear = 1970;
        local.wMonth = 1;
        local.wDay = 1;
    }
    long long days = DaysFromCivil(local.wYear, local.wMonth, local.wDay);
    t.m_nSec = local.wSecond;
    t.m_nMin = local.wMinute;
    t.m_nHour = local.wHour;
    t.m_nMday = local.wDay;
    t.m_nMon = local.wMonth - 1;
    t.m_nYear = local.wYear - 1900;
    t.m_nWday = static_cast<int>(days + 4 - FloorDiv(days + 4, 7) * 7); // 1 January 1970 was a Thursday
    t.m_nYday = static_cast<int>(days - DaysFromCivil(local.wYear, 1, 1));
    t.m_nIsDst = offset != StandardOffset() ? 1 : 0;
}

struct tm ToTm(const CZavTime& t)
{
    struct tm tm = {};
    tm.tm_sec = t.m_nSec;
    tm.tm_min = t.m_nMin;
    tm.tm_hour = t.m_nHour;
    tm.tm_mday = t.m_nMday;
    tm.tm_mon = t.m_nMon;
    tm.tm_year = t.m_nYear;
    tm.tm_wday = t.m_nWday;
    tm.tm_yday = t.m_nYday;
    tm.tm_isdst = t.m_nIsDst;
    return tm;
}
} // namespace

CZavTime::CZavTime()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    long long unixTime = static_cast<long long>(ticks / 10000000ULL) - kSecondsFrom1601;
    SetFromUnix(*this, static_cast<unsigned int>(unixTime < 0 ? 0 : unixTime));
}

CZavTime::CZavTime(unsigned int unixTime)
{
    SetFromUnix(*this, unixTime);
}

CZavTime::~CZavTime() {}

// The UTC second whose local time is the kept one. Around a change of the clocks a local
// time exists twice (the daylight flag picks one) or not at all (the flag's offset is used).
unsigned int CZavTime::GetUnixTime() const
{
    long long local = LocalSeconds(*this);
    long long standard = StandardOffset();
    // Every offset in force within a day of the local time is a candidate.
    long long candidates[3];
    int count = 0;
    for (long long probe = local - 86400; probe <= local + 86400; probe += 86400)
    {
        SYSTEMTIME ignored;
        long long offset;
        if (!ToLocal(probe, &ignored, &offset))
            continue;
        bool known = false;
        for (int i = 0; i < count; ++i)
            known = known || candidates[i] == offset;
        if (!known)
            candidates[count++] = offset;
    }
    bool wantDst = m_nIsDst > 0;
    long long fallback = local - standard;
    bool haveFallback = false;
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int i = 0; i < count; ++i)
        {
            bool isDst = candidates[i] != standard;
            if ((pass == 0) != (isDst == wantDst))
                continue;
            long long utc = local - candidates[i];
            SYSTEMTIME ignored;
            long long offset;
            if (ToLocal(utc, &ignored, &offset) && offset == candidates[i])
                return static_cast<unsigned int>(utc < 0 ? 0 : (utc > 0xFFFFFFFFLL ? 0xFFFFFFFFLL : utc));
            if (pass == 0 && !haveFallback)
            {
                fallback = utc;
                haveFallback = true;
            }
        }
    }
    return static_cast<unsigned int>(fallback < 0 ? 0 : (fallback > 0xFFFFFFFFLL ? 0xFFFFFFFFLL : fallback));
}

// At most kMaxTimeText characters: a longer result keeps its beginning.
CZavString CZavTime::ToString(const CZavString& format) const
{
    const int kMaxTimeText = 254;
    struct tm tm = ToTm(*this);
    wchar_t text[1024];
    CZavString f(format);
    size_t n = wcsftime(text, sizeof(text) / sizeof(text[0]), f.c_str(), &tm);
    if (n > static_cast<size_t>(kMaxTimeText))
        n = kMaxTimeText;
    return CZavString(text, static_cast<int>(n));
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH)
        s_hInstance = instance;
    return TRUE;
}
