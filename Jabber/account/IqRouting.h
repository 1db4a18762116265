// iq routing: handlers for incoming requests and the table of requests awaiting a reply.
#pragma once
#include <stdint.h>
#include "XmlElement.h"
#include "ZavSync.h"

// What a request handler is handed. Texts point into the stanza, which lives only while
// the handler runs.
struct IqRequestInfo
{
    uint32_t typeBit;          // 4 get, 8 set
    const unsigned short* from; // when asked (detail 8)
    const unsigned short* xmlns;
    const char* childName;
    CXmlElement* child;
    uint32_t contactId;         // when asked (detail 16)
    const unsigned short* to;   // when asked (detail 32)
    const unsigned short* id;
};

// Detail bits of a handler entry.
enum
{
    IqDetailSender = 8,
    IqDetailContactId = 16,
    IqDetailTo = 32,
    IqTypeGet = 4,
    IqTypeSet = 8,
};

// What the router needs from its account.
class MIqRoutingHost
{
public:
    virtual void SendIqElement(CXmlElement* element) = 0;
    virtual uint32_t GetContactIdOf(const unsigned short* jid) = 0;
    // Addresses a reply to a request sent without "to" may come from (any may be null).
    virtual const unsigned short* OwnDomain() = 0;
    virtual const unsigned short* OwnBareJid() = 0;
    virtual const unsigned short* OwnBoundJid() = 0;
};

typedef void (*IqRequestCallback)(void* owner, CXmlElement* stanza, const IqRequestInfo& info);
typedef void (*IqReplyCallback)(void* owner, CXmlElement* stanza, uint32_t value1, uint32_t value2);

class CIqHandlerRegistry
{
public:
    CIqHandlerRegistry();
    ~CIqHandlerRegistry();
    // Copies the texts; null namespace or child name accepts any.
    void Register(IqRequestCallback callback, void* owner, uint32_t details, uint32_t types, const char* xmlns,
                  const char* childName);
    // Calls every matching handler, outside the lock; true when at least one was called.
    bool Dispatch(CXmlElement* stanza, uint32_t typeBit, MIqRoutingHost& host);

private:
    CIqHandlerRegistry(const CIqHandlerRegistry&) = delete;
    CIqHandlerRegistry& operator=(const CIqHandlerRegistry&) = delete;
    struct Entry
    {
        IqRequestCallback callback;
        void* owner;
        uint32_t details;
        uint32_t types;
        char* xmlns;
        char* childName;
    };
    CZavCriticalSection m_lock; // guards the entry list; taken alone, never across a call
    Entry* m_pEntries;
    int m_nEntries;
    int m_nCapacity;
};

// Requests awaiting a reply; used on the account's listener thread only.
class CPendingIqTable
{
public:
    // The tick source (milliseconds, wrapping at 2^32); tests replace it.
    static uint32_t (*s_tick)();
    static uint32_t s_expiryMs; // 120 000

    CPendingIqTable();
    ~CPendingIqTable();
    // to: the request's "to" (copied), or null when it had none.
    void Add(int number, uint32_t replaceKey, IqReplyCallback callback, void* owner, const unsigned short* to,
             uint32_t value1 = 0, uint32_t value2 = 0);
    // Drops entries older than the expiry, then removes and returns the entry with the number
    // whose address fits the reply's sender. False when there is none.
    struct Taken
    {
        IqReplyCallback callback;
        void* owner;
        uint32_t value1;
        uint32_t value2;
    };
    bool Take(int number, const unsigned short* from, MIqRoutingHost& host, Taken& out);
    void Clear();
    int Count() const { return m_nCount; }

private:
    CPendingIqTable(const CPendingIqTable&) = delete;
    CPendingIqTable& operator=(const CPendingIqTable&) = delete;
    struct Entry
    {
        int number;
        uint32_t replaceKey;
        IqReplyCallback callback;
        void* owner;
        uint32_t value1;
        uint32_t value2;
        uint32_t created;
        unsigned short* to;
    };
    void Remove(int index);
    Entry* m_pEntries;
    int m_nCount;
    int m_nCapacity;
};

// Routes one "iq": requests to the handlers (unhandled "get"/"set" answered with
// service-unavailable), replies to the pending table.
void RouteIq(CXmlElement* stanza, CIqHandlerRegistry& handlers, CPendingIqTable& pending, MIqRoutingHost& host);
