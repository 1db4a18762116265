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

bool CZavDll::Load(const CZavString& file, const CZavString& folder)
{
    CZavString path = folder + file;
    m_hModule = LoadLibraryW(path.c_str());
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
void FromTm(CZavTime& t, const struct tm& tm)
{
    t.m_nSec = tm.tm_sec;
    t.m_nMin = tm.tm_min;
    t.m_nHour = tm.tm_hour;
    t.m_nMday = tm.tm_mday;
    t.m_nMon = tm.tm_mon;
    t.m_nYear = tm.tm_year;
    t.m_nWday = tm.tm_wday;
    t.m_nYday = tm.tm_yday;
    t.m_nIsDst = tm.tm_isdst;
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

void SetFromUnix(CZavTime& t, unsigned int unixTime)
{
    time_t value = static_cast<time_t>(unixTime);
    struct tm* local = localtime(&value);
    if (local)
        FromTm(t, *local);
    else
        FromTm(t, tm());
}
}

CZavTime::CZavTime()
{
    SetFromUnix(*this, static_cast<unsigned int>(time(nullptr)));
}

CZavTime::CZavTime(unsigned int unixTime)
{
    SetFromUnix(*this, unixTime);
}

CZavTime::~CZavTime() {}

unsigned int CZavTime::GetUnixTime() const
{
    struct tm tm = ToTm(*this);
    return static_cast<unsigned int>(mktime(&tm));
}

CZavString CZavTime::ToString(const CZavString& format) const
{
    struct tm tm = ToTm(*this);
    wchar_t text[256];
    CZavString f(format);
    size_t n = wcsftime(text, 255, f.c_str(), &tm);
    return CZavString(text, static_cast<int>(n));
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH)
        s_hInstance = instance;
    return TRUE;
}
