// The event-argument kinds that the protocol plug-ins make beside the program's own
// (EventArg.h). Header-only like those: each plug-in frees what it made.
#pragma once
#include <new>
#include "EventArg.h"
#include "ZavArray.h"

class CEventArgArray : public CEventArg
{
public:
    explicit CEventArgArray(const CZavArray<unsigned int>& values) : m_values(values) {}
    CZavArray<unsigned int> m_values;
};

// An id with a list, e.g. a status button's id with its images.
class CEventArgIdArray : public CEventArg
{
public:
    CEventArgIdArray(unsigned int id, const CZavArray<unsigned int>& values) : m_nId(id), m_values(values) {}
    unsigned int m_nId;
    CZavArray<unsigned int> m_values;
};

// A copy of any record: the search result of a protocol, for one.
template <class T>
class CEventArgPayload : public CEventArg
{
public:
    explicit CEventArgPayload(const T& payload) : m_payload(payload) {}
    T m_payload;
};

inline CEventArgArray* NewEventArgArray(const CZavArray<unsigned int>& values)
{
    return new (std::nothrow) CEventArgArray(values);
}

inline CEventArgIdArray* NewEventArgIdArray(unsigned int id, const CZavArray<unsigned int>& values)
{
    return new (std::nothrow) CEventArgIdArray(id, values);
}
