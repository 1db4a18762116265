// Critical sections, events, threads and the process's random numbers.
#include <windows.h>
#include "ZavSync.h"

static_assert(sizeof(CRITICAL_SECTION) <= 32, "critical section storage");

CZavCriticalSection::CZavCriticalSection()
{
    InitializeCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(m_section));
}

CZavCriticalSection::~CZavCriticalSection()
{
    DeleteCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(m_section));
}

void CZavCriticalSection::Enter() { EnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(m_section)); }
void CZavCriticalSection::Leave() { LeaveCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(m_section)); }

bool CZavCriticalSection::TryEnter()
{
    return TryEnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(m_section)) != FALSE;
}

long CZavCriticalSection::InterlockedIncrement(long* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
long CZavCriticalSection::InterlockedDecrement(long* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }

long CZavCriticalSection::InterlockedExchangeAdd(long* value, long addend)
{
    return __atomic_fetch_add(value, addend, __ATOMIC_SEQ_CST);
}

CZavEvent::CZavEvent() : m_hEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CZavEvent::~CZavEvent()
{
    if (m_hEvent)
        CloseHandle(m_hEvent);
}

void CZavEvent::Set() { SetEvent(m_hEvent); }
void CZavEvent::Wait() { WaitForSingleObject(m_hEvent, INFINITE); }

bool CZavEvent::Wait(unsigned int milliseconds)
{
    return WaitForSingleObject(m_hEvent, milliseconds) == WAIT_OBJECT_0;
}

CZavThread::CZavThread(const wchar_t* /*name*/, ZavThreadProc procedure, void* parameter)
    : m_hThread(nullptr), m_nThreadId(0), m_pProcedure(procedure), m_pParameter(parameter)
{
    DWORD id = 0;
    m_hThread = CreateThread(nullptr, 0, StartRoutine, this, CREATE_SUSPENDED, &id);
    m_nThreadId = id;
}

CZavThread::~CZavThread()
{
    if (m_hThread)
        CloseHandle(m_hThread);
}

unsigned long __stdcall CZavThread::StartRoutine(void* self)
{
    CZavThread* thread = static_cast<CZavThread*>(self);
    // Copy out first: the owner may delete the object while the procedure runs.
    ZavThreadProc procedure = thread->m_pProcedure;
    void* parameter = thread->m_pParameter;
    return procedure(parameter);
}

void CZavThread::Resume() { ResumeThread(m_hThread); }
void CZavThread::Suspend() { SuspendThread(m_hThread); }
void CZavThread::Terminate(unsigned int exitCode) { TerminateThread(m_hThread, exitCode); }

bool CZavThread::WaitTermination(unsigned int milliseconds)
{
    return m_hThread && WaitForSingleObject(m_hThread, milliseconds) == WAIT_OBJECT_0;
}

bool CZavThread::IsCurrent() const { return GetCurrentThreadId() == m_nThreadId; }
void CZavThread::Sleep(unsigned int milliseconds) { ::Sleep(milliseconds); }

namespace
{
// One generator for the whole process: the run time keeps a state per thread, and every
// thread but the one that seeded it drew the unseeded sequence. The run time's own
// linear congruence, stepped with an interlocked exchange so any thread may draw.
volatile LONG s_randState = 0;
volatile LONG s_randSeeded = 0; // 0 unseeded, 1 being seeded, 2 seeded
}

int CZavRand::Rand()
{
    if (s_randSeeded != 2)
    {
        if (InterlockedCompareExchange(&s_randSeeded, 1, 0) == 0)
        {
            InterlockedExchange(&s_randState, static_cast<LONG>(GetTickCount()));
            InterlockedExchange(&s_randSeeded, 2);
        }
        while (s_randSeeded != 2)
            ::Sleep(0);
    }
    for (;;)
    {
        LONG before = s_randState;
        LONG after = static_cast<LONG>(static_cast<unsigned long>(before) * 214013ul + 2531011ul);
        if (InterlockedCompareExchange(&s_randState, after, before) == before)
            return static_cast<int>((static_cast<unsigned long>(after) >> 16) & 0x7FFF);
    }
}
