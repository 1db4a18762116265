// CEventArg: the reference-counted argument of every bus call and event, and its kinds.
// Header-only on purpose: each deliverable compiles its own copy, so an argument is
// always freed by the code (and heap calls) of the deliverable that made it.
#pragma once
#include <new>
#include <stdint.h>
#include "ZavSync.h"
#include "BusRecords.h"

// Created with count 0. The bus takes one reference per delivery and releases it
// afterwards; the last release deletes the argument through its virtual destructor.
class CEventArg
{
public:
    CEventArg() : m_nRefCount(0) {}

    // Adds n atomically and returns the count before the addition. When the count is
    // then 0 the argument is deleted: n = 0 frees an argument that nobody holds.
    static long AddRef(CEventArg* arg, long n)
    {
        long before = CZavCriticalSection::InterlockedExchangeAdd(&arg->m_nRefCount, n);
        if (before + n == 0)
            delete arg;
        return before;
    }

    // Decrements atomically; at 0 the argument is deleted. Returns the new count.
    static long Release(CEventArg* arg)
    {
        long after = CZavCriticalSection::InterlockedDecrement(&arg->m_nRefCount);
        if (after == 0)
            delete arg;
        return after;
    }

    long GetRefCount() const { return m_nRefCount; }

protected:
    // The only virtual operation; deletion goes through AddRef/Release.
    virtual ~CEventArg() {}

private:
    CEventArg(const CEventArg&) = delete;
    CEventArg& operator=(const CEventArg&) = delete;

    long m_nRefCount;
};

// An id, a status code, a count, or the address of a record a synchronous handler fills.
class CEventArgInt : public CEventArg
{
public:
    explicit CEventArgInt(unsigned int value) : m_nValue(value) {}
    unsigned int m_nValue;
};

class CEventArgString : public CEventArg
{
public:
    explicit CEventArgString(const CZavString& text) : m_sText(text) {}
    CZavString m_sText;
};

class CEventArgMessage : public CEventArg
{
public:
    explicit CEventArgMessage(const CMessageRecord& message) : m_message(message) {}
    CMessageRecord m_message;
};

class CEventArgContactStatusInfo : public CEventArg
{
public:
    explicit CEventArgContactStatusInfo(const CContactStatusInfo& info) : m_info(info) {}
    CContactStatusInfo m_info;
};

class CEventArgStatusInfo : public CEventArg
{
public:
    explicit CEventArgStatusInfo(const CStatusInfo& info) : m_info(info) {}
    CStatusInfo m_info;
};

// A record that a synchronous handler fills, owned by the argument itself. The integer
// value is the record's address, so handlers read it exactly as a CEventArgInt that
// carries a caller's address. Because the record lives as long as the argument, a
// handler that runs on after its caller's wait ran out writes into live memory, never
// into the gone caller's stack. Use CallForRecord (below) to send one.
template <class T>
class CEventArgRecord : public CEventArgInt
{
public:
    CEventArgRecord() : CEventArgInt(0) { m_nValue = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(&m_record)); }
    explicit CEventArgRecord(const T& initial) : CEventArgInt(0), m_record(initial)
    {
        m_nValue = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(&m_record));
    }
    T m_record;
};

// Factories: a copy of the payload with count 0, or null when out of memory.
inline CEventArgString* NewEventArgString(const CZavString& text)
{
    return new (std::nothrow) CEventArgString(text);
}

inline CEventArgMessage* NewEventArgMessage(const CMessageRecord& message)
{
    return new (std::nothrow) CEventArgMessage(message);
}

inline CEventArgContactStatusInfo* NewEventArgContactStatusInfo(const CContactStatusInfo& info)
{
    return new (std::nothrow) CEventArgContactStatusInfo(info);
}

inline CEventArgStatusInfo* NewEventArgStatusInfo(const CStatusInfo& info)
{
    return new (std::nothrow) CEventArgStatusInfo(info);
}

inline CEventArgInt* NewEventArgInt(unsigned int value)
{
    return new (std::nothrow) CEventArgInt(value);
}

template <class T>
inline CEventArgRecord<T>* NewEventArgRecord(const T& initial)
{
    return new (std::nothrow) CEventArgRecord<T>(initial);
}
