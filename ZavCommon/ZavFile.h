// Files, folder listings, DLLs, the program folder and calendar time.
#pragma once
#include "ZavString.h"
#include "ZavArray.h"

class ZAVCOMMON_API CZavFile
{
public:
    enum Mode { ModeRead = 0, ModeWrite = 1 };
    enum SeekType { SeekBegin = 0, SeekCurrent = 1, SeekEnd = 2 };

    CZavFile(const CZavString& path, int mode);
    ~CZavFile();
    bool Create();
    bool Open();
    bool Replace();
    unsigned int Read(void* buffer, unsigned int length);
    bool Write(const void* buffer, unsigned int length);
    bool Seek(int type, int offset);
    unsigned int Size();
    // Flushes written data to the disk; false when the platform fails.
    bool Flush();
    void Close();

private:
    CZavFile(const CZavFile&) = delete;
    CZavFile& operator=(const CZavFile&) = delete;
    bool OpenWith(unsigned long disposition);

    void* m_hFile;
    CZavString m_path;
    int m_nMode;
};

class ZAVCOMMON_API CZavFileSystem
{
public:
    // flags bit 0: sub-folders, bit 1: files. folder must end with a backslash.
    // "." and ".." are never listed.
    static bool GetDirectoryFiles(const CZavString& folder, int flags, CZavArray<CZavString>& out);
};

class ZAVCOMMON_API CZavDll
{
public:
    CZavDll();
    ~CZavDll();
    bool Load(const CZavString& file, const CZavString& folder);
    void* GetProcAddressW(const CZavString& name);
    bool Unload();
    void* GetHandle() const { return m_hModule; }

private:
    void* m_hModule;
};

// The running program's folder with a trailing backslash (cached after the first call).
ZAVCOMMON_API CZavString GetAppDir();

// The module handle of ZavCommon.dll itself.
ZAVCOMMON_API void* GetZavCommonInstance();

class ZAVCOMMON_API CZavTime
{
public:
    CZavTime();
    explicit CZavTime(unsigned int unixTime);
    ~CZavTime();
    unsigned int GetUnixTime() const;
    CZavString ToString(const CZavString& format) const;

    int m_nSec, m_nMin, m_nHour, m_nMday, m_nMon, m_nYear, m_nWday, m_nYday, m_nIsDst;
};
