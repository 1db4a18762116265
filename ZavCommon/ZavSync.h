// Critical sections, events, threads and the random-number source.
#pragma once
#include "ZavCommonApi.h"

// The platform headers define these names as macros of intrinsics; the class's
// members must keep their plain names in every deliverable.
#ifdef InterlockedIncrement
#undef InterlockedIncrement
#endif
#ifdef InterlockedDecrement
#undef InterlockedDecrement
#endif
#ifdef InterlockedExchangeAdd
#undef InterlockedExchangeAdd
#endif

class ZAVCOMMON_API CZavCriticalSection
{
public:
    CZavCriticalSection();
    ~CZavCriticalSection();
    void Enter();
    void Leave();
    bool TryEnter();
    static long InterlockedIncrement(long* value);
    static long InterlockedDecrement(long* value);
    static long InterlockedExchangeAdd(long* value, long addend);

private:
    CZavCriticalSection(const CZavCriticalSection&) = delete;
    CZavCriticalSection& operator=(const CZavCriticalSection&) = delete;
    // Room for the platform's CRITICAL_SECTION (24 bytes on 32-bit Windows).
    alignas(8) unsigned char m_section[32];
};

// Enters a critical section for the lifetime of the guard.
class CZavLock
{
public:
    explicit CZavLock(CZavCriticalSection& section) : m_section(section) { m_section.Enter(); }
    ~CZavLock() { m_section.Leave(); }

private:
    CZavLock(const CZavLock&) = delete;
    CZavLock& operator=(const CZavLock&) = delete;
    CZavCriticalSection& m_section;
};

// An unnamed auto-reset event, not signalled when created.
class ZAVCOMMON_API CZavEvent
{
public:
    CZavEvent();
    ~CZavEvent();
    void Set();
    void Wait();
    bool Wait(unsigned int milliseconds);
    void* GetHandle() const { return m_hEvent; }

private:
    CZavEvent(const CZavEvent&) = delete;
    CZavEvent& operator=(const CZavEvent&) = delete;
    void* m_hEvent;
};

typedef unsigned int (*ZavThreadProc)(void* parameter);

// A platform thread created suspended; Resume starts it. The destructor does not stop it.
class ZAVCOMMON_API CZavThread
{
public:
    CZavThread(const wchar_t* name, ZavThreadProc procedure, void* parameter);
    ~CZavThread();
    void Resume();
    void Suspend();
    void Terminate(unsigned int exitCode);
    bool WaitTermination(unsigned int milliseconds);
    bool IsCurrent() const;
    unsigned int GetId() const { return m_nThreadId; }
    void* GetHandle() const { return m_hThread; }
    static void Sleep(unsigned int milliseconds);

private:
    CZavThread(const CZavThread&) = delete;
    CZavThread& operator=(const CZavThread&) = delete;
    static unsigned long __stdcall StartRoutine(void* self);

    void* m_hThread;
    unsigned int m_nThreadId;
    ZavThreadProc m_pProcedure;
    void* m_pParameter;
};

// The run time's generator (0..32767), one state for the whole process, seeded once with
// the tick count and safe to draw from any thread. Not a source for secrets: nonces and cookies come from the platform's CSPRNG.
class ZAVCOMMON_API CZavRand
{
public:
    static int Rand();
};
