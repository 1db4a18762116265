// Handler registry, pending replies and the iq router.
#include "IqRouting.h"
#include <string>
#include <windows.h>
#include <string.h>

namespace
{
// The copy belongs to the caller, who frees it with delete[]. Null stays null, which Dispatch
// reads as "matches anything".
char* CopyText(const char* text)
{
    if (!text)
        return nullptr;
    size_t n = strlen(text);
    char* out = new char[n + 1];
    memcpy(out, text, n + 1);
    return out;
}

// Like CopyText, but for 16-bit text; the extra unit carries the terminating zero.
unsigned short* CopyUnits(const unsigned short* text)
{
    if (!text)
        return nullptr;
    int n = Utf16Length(text);
    unsigned short* out = new unsigned short[static_cast<size_t>(n) + 1];
    memcpy(out, text, sizeof(unsigned short) * (static_cast<size_t>(n) + 1));
    return out;
}

uint32_t SystemTick()
{
    return GetTickCount();
}

// Folds ASCII letters alone, so the result does not depend on the locale. Both texts must end
// together: "get" does not equal "gets".
bool EqualsIgnoringCase(const unsigned short* a, const char* ascii)
{
    if (!a)
        return false;
    for (; *a && *ascii; ++a, ++ascii)
    {
        unsigned short x = *a, y = static_cast<unsigned char>(*ascii);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned short>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned short>(y + 32);
        if (x != y)
            return false;
    }
    return *a == 0 && *ascii == 0;
}

// Node and domain ignore letter case; the resource does not.
bool SameJid(const unsigned short* a, const unsigned short* b)
{
    // A missing or empty sender matches nothing; Take handles the missing one by itself.
    if (!a || !b || !*a)
        return false;
    std::wstring x(reinterpret_cast<const wchar_t*>(a)), y(reinterpret_cast<const wchar_t*>(b));
    // Without a slash find gives npos, and substr then returns the whole text with an empty rest.
    // The rest includes its slash, so "a@b" and "a@b/r" differ.
    size_t sx = x.find(L'/'), sy = y.find(L'/');
    std::wstring bx = x.substr(0, sx), by = y.substr(0, sy);
    if (bx.size() != by.size() || x.substr(bx.size()) != y.substr(by.size()))
        return false;
    if (!bx.empty())
    {
        CharLowerBuffW(&bx[0], static_cast<DWORD>(bx.size()));
        CharLowerBuffW(&by[0], static_cast<DWORD>(by.size()));
    }
    return bx == by;
}
}

// --- handlers ---

CIqHandlerRegistry::CIqHandlerRegistry() : m_pEntries(nullptr), m_nEntries(0), m_nCapacity(0)
{
}

// The registry owns its copies of the two texts, while the owner pointers stay with whoever
// registered them.
CIqHandlerRegistry::~CIqHandlerRegistry()
{
    for (int i = 0; i < m_nEntries; ++i)
    {
        delete[] m_pEntries[i].xmlns;
        delete[] m_pEntries[i].childName;
    }
    delete[] m_pEntries;
}

// Adds without looking for duplicates, so a handler registered twice is called twice. A null xmlns
// or childName matches any.
void CIqHandlerRegistry::Register(IqRequestCallback callback, void* owner, uint32_t details, uint32_t types,
                                  const char* xmlns, const char* childName)
{
    CZavLock lock(m_lock);
    if (m_nEntries == m_nCapacity)
    {
        Entry* grown = new Entry[static_cast<size_t>(m_nCapacity) + 4];
        // The entries are copied with their text pointers, so the old array goes but the texts
        // must not be freed.
        for (int i = 0; i < m_nEntries; ++i)
            grown[i] = m_pEntries[i];
        delete[] m_pEntries;
        m_pEntries = grown;
        m_nCapacity += 4;
    }
    Entry e = {callback, owner, details, types, CopyText(xmlns), CopyText(childName)};
    m_pEntries[m_nEntries++] = e;
}

// Judges a stanza by its first child and calls every matching handler in order of registration.
// True means at least one was called, whatever it did with the stanza.
bool CIqHandlerRegistry::Dispatch(CXmlElement* stanza, uint32_t typeBit, MIqRoutingHost& host)
{
    CXmlElement* child = FirstChild(stanza);
    if (!child || !child->m_pName || !*child->m_pName)
        return false;
    const unsigned short* childXmlns = GetAttribute(child, "xmlns");
    // Under the lock only the matching entries are copied; the calls happen after it.
    Entry* matches = nullptr;
    int count = 0;
    {
        CZavLock lock(m_lock);
        // Sized for the case that every entry matches.
        matches = new Entry[static_cast<size_t>(m_nEntries) + 1];
        for (int i = 0; i < m_nEntries; ++i)
        {
            const Entry& e = m_pEntries[i];
            if (!(e.types & typeBit))
                continue;
            if (e.xmlns)
            {
                if (!childXmlns)
                    continue;
                char* ns8 = Utf16ToUtf8(childXmlns);
                bool same = strcmp(ns8, e.xmlns) == 0;
                delete[] ns8;
                if (!same)
                    continue;
            }
            if (e.childName && strcmp(e.childName, child->m_pName) != 0)
                continue;
            matches[count++] = e;
        }
    }
    // With the lock released, a callback may itself register handlers; those are not called for
    // this stanza.
    for (int i = 0; i < count; ++i)
    {
        IqRequestInfo info = {};
        info.typeBit = typeBit;
        info.xmlns = childXmlns;
        info.childName = child->m_pName;
        info.child = child;
        info.id = GetAttribute(stanza, "id");
        // The contact id is looked up from the sender, so either bit fetches it. Details not asked
        // for stay null or 0. The pointers in info are not copies, so a callback that needs them
        // later has to copy the text.
        if (matches[i].details & (IqDetailSender | IqDetailContactId))
            info.from = GetAttribute(stanza, "from");
        if (matches[i].details & IqDetailContactId)
            info.contactId = host.GetContactIdOf(info.from);
        if (matches[i].details & IqDetailTo)
            info.to = GetAttribute(stanza, "to");
        matches[i].callback(matches[i].owner, stanza, info);
    }
    // Only the copies of the pointers go; the texts stay owned by the registry.
    delete[] matches;
    return count > 0;
}

// --- pending replies ---

uint32_t (*CPendingIqTable::s_tick)() = SystemTick;
// Two minutes in milliseconds; expired entries are dropped inside Take, without a call to their
// callback.
uint32_t CPendingIqTable::s_expiryMs = 120000;

CPendingIqTable::CPendingIqTable() : m_pEntries(nullptr), m_nCount(0), m_nCapacity(0)
{
}

CPendingIqTable::~CPendingIqTable()
{
    Clear();
    delete[] m_pEntries;
}

// Frees the addresses but keeps the array for reuse; the destructor frees that. No callback hears
// of the dropped entries.
void CPendingIqTable::Clear()
{
    for (int i = 0; i < m_nCount; ++i)
        delete[] m_pEntries[i].to;
    m_nCount = 0;
}

// Closes the gap by moving later entries down, which keeps their order. The index must be valid.
void CPendingIqTable::Remove(int index)
{
    delete[] m_pEntries[index].to;
    for (int i = index + 1; i < m_nCount; ++i)
        m_pEntries[i - 1] = m_pEntries[i];
    --m_nCount;
}

// Stores the callback for one request number with its own copy of the address. A non-zero
// replaceKey overwrites the earlier entry of that key, so a reply to the older number no longer
// finds it. The table has no lock, so callers must not use it from two threads at once.
void CPendingIqTable::Add(int number, uint32_t replaceKey, IqReplyCallback callback, void* owner,
                          const unsigned short* to, uint32_t value1, uint32_t value2)
{
    Entry e = {number, replaceKey, callback, owner, value1, value2, s_tick(), CopyUnits(to)};
    if (replaceKey)
        for (int i = 0; i < m_nCount; ++i)
            if (m_pEntries[i].replaceKey == replaceKey)
            {
                delete[] m_pEntries[i].to;
                m_pEntries[i] = e;
                return;
            }
    if (m_nCount == m_nCapacity)
    {
        Entry* grown = new Entry[static_cast<size_t>(m_nCapacity) + 8];
        for (int i = 0; i < m_nCount; ++i)
            grown[i] = m_pEntries[i];
        delete[] m_pEntries;
        m_pEntries = grown;
        m_nCapacity += 8;
    }
    m_pEntries[m_nCount++] = e;
}

bool CPendingIqTable::Take(int number, const unsigned short* from, MIqRoutingHost& host, Taken& out)
{
    // The age is an unsigned difference, so it stays right across the tick count's wrap.
    uint32_t now = s_tick();
    // Runs backwards because Remove moves later entries down. An entry aged exactly 120000 ms
    // stays, and one of 120001 goes.
    for (int i = m_nCount - 1; i >= 0; --i)
        if (now - m_pEntries[i].created > s_expiryMs)
            Remove(i);
    // Comes after the clean-up, so a stanza without a usable number still clears old entries.
    if (number < 0)
        return false;
    for (int i = 0; i < m_nCount; ++i)
    {
        const Entry& e = m_pEntries[i];
        if (e.number != number)
            continue;
        bool fits;
        // A request sent to an address takes its reply from that address alone. One sent without
        // an address is answered by the own server, so a missing sender, the own domain and the
        // own JIDs all fit.
        if (e.to)
            fits = SameJid(from, e.to);
        else
            fits = !from || SameJid(from, host.OwnDomain()) || SameJid(from, host.OwnBareJid()) ||
                   SameJid(from, host.OwnBoundJid());
        if (!fits)
            continue; // someone else answering our number; the real reply may still come
        // Copied out before Remove, because e refers to the slot that Remove overwrites or gives
        // up.
        out.callback = e.callback;
        out.owner = e.owner;
        out.value1 = e.value1;
        out.value2 = e.value2;
        Remove(i);
        return true;
    }
    return false;
}

// --- router ---

void RouteIq(CXmlElement* stanza, CIqHandlerRegistry& handlers, CPendingIqTable& pending, MIqRoutingHost& host)
{
    // Requests go to the handlers and replies to the pending table. A stanza without a type is
    // dropped.
    const unsigned short* type = GetAttribute(stanza, "type");
    if (!type)
        return;
    int number = ParseRequestNumber(stanza);
    bool taken = false;
    if (EqualsIgnoringCase(type, "get"))
        taken = handlers.Dispatch(stanza, IqTypeGet, host);
    else if (EqualsIgnoringCase(type, "set"))
        taken = handlers.Dispatch(stanza, IqTypeSet, host);
    if (taken)
        return;
    if (Utf16EqualsAscii(type, "result") || Utf16EqualsAscii(type, "error"))
    {
        CPendingIqTable::Taken reply;
        // Take has already removed the entry, so the callback runs once and may add new requests
        // to the table.
        if (pending.Take(number, GetAttribute(stanza, "from"), host, reply))
            reply.callback(reply.owner, stanza, reply.value1, reply.value2);
        // Replies end here even when nobody waits for them, since answering an error with an error
        // could go on without end.
        return;
    }
    if (Utf16EqualsAscii(type, "get") || Utf16EqualsAscii(type, "set"))
    {
        // XMPP requires an answer to every get and set, so an unhandled one gets an error with the
        // same id, sent back to its sender.
        CXmlElement* error = BuildIqWithId("error", GetAttribute(stanza, "id"), GetAttribute(stanza, "from"));
        // Attribute order: type, to, id (BuildIqWithId writes "to" before "id").
        CXmlElement* e = error->AddChild("error");
        e->AddAttributeUtf8("type", "cancel");
        e->AddChild("service-unavailable")->AddAttributeUtf8("xmlns", "urn:ietf:params:xml:ns:xmpp-stanzas");
        host.SendIqElement(error);
        // The element is still owned here after SendIqElement, so the host must not keep the
        // pointer.
        delete error;
    }
}
