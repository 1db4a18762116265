// CContactTable: the account's contacts by JID, each with its present resources and the
// presence of the bare JID, under one lock. An index by kind and lower-cased bare JID stands
// beside the array so that a big roster and its presences are not quadratic.
#pragma once
#include <stdint.h>
#include <string>
#include <unordered_map>
#include <vector>
#include "ZavArray.h"
#include "ZavString.h"
#include "ZavSync.h"

struct CXmppResource
{
    unsigned int status = 0;
    CZavString name;
    CZavString statusText; // empty: none
    CZavString clientName;
    CZavString clientVersion;
    signed char priority = 0;
    CZavString capsNode;
    CZavString capsVersion;
    CZavString capsExtensions; // space-separated
    uint32_t capsQueryTime = 0;    // 0 none, 0xFFFFFFFF answered or given up, else when asked
    uint32_t featureQueryTime = 0;
    uint64_t discoveredFeatures = 0;
    uint64_t learnedFeatures = 0;
};

struct CXmppContact
{
    enum { KIND_ROSTER = 0, KIND_CONFERENCE = 2, KIND_FULL_JID = 7, KIND_FULL_JID2 = 8 };
    unsigned int kind = 0;
    CZavString jid;
    unsigned int contactId = 0; // the host contact list's id, 0 while none
    unsigned char authorizationPending = 0;
    CZavString nick;
    std::vector<CXmppResource> resources;
    CXmppResource bare; // its status is what the host shows
    int lastMessageResource = -1;
    int selectedResource = -1;
    unsigned int selectionMode = 1; // 1 last-message resource first, 2 the selected one
    unsigned int subscription = 0;  // 0 none, 1 to, 2 from, 3 both
    CZavString group;               // empty: none; the first roster group, the host's group
    std::vector<CZavString> otherGroups; // the item's further groups, sent back as they came
    unsigned int conferenceMember = 0;
};

// JID helpers. Positions are -1 when there is no such part.
namespace XmppJid
{
// Index of the "/" that starts the resource part: the first after the at sign, or the first
// at all when there is no at sign.
int ResourceSlash(const CZavString& jid);
// The resource part ("" when none).
CZavString Resource(const CZavString& jid);
// The first 255 units, cut at the first "/".
CZavString BareForm(const CZavString& jid);
// The user part: before the at sign, else before the first "/", else the whole JID.
CZavString UserPart(const CZavString& jid);
bool EqualNoCase(const CZavString& a, const CZavString& b);
std::wstring Lowered(const CZavString& s);
}

class CContactTable
{
public:
    CContactTable() {}
    ~CContactTable() { Clear(); }

    void Init() { Clear(); }
    void Clear();

    static int Compare(const CXmppContact& a, const CXmppContact& b);
    // 1 + the index of the matching record, 0 when none.
    unsigned int Find(unsigned int kind, const CZavString& jid);
    int IndexOf(unsigned int kind, const CZavString& jid);
    CXmppContact* Get(unsigned int kind, const CZavString& jid);
    CXmppContact* GetAt(int index);
    int FindNextOfKind(unsigned int kind, int start);
    CXmppContact* FindOrAdd(unsigned int kind, const CZavString& jid);
    void Remove(unsigned int kind, const CZavString& jid);
    // 1 when a new resource was added.
    unsigned int SetPresence(unsigned int kind, const CZavString& jid, unsigned int status, const CZavString& text,
                             signed char priority);
    void RemoveResource(unsigned int kind, const CZavString& fullJid);
    CZavString GetBestResource(const CZavString& bareJid);
    int GetCount();

    // The host contact id of a kind-0 record, 0 when none.
    unsigned int GetContactId(const CZavString& jid);
    // Drops every resource of the contacts with a host id and a non-zero status, sets them
    // offline and returns their JIDs.
    void TakeAllOffline(CZavArray<CZavString>& jids);

    // For callers that walk the records (records change only on the listener thread).
    CZavCriticalSection& Lock() { return m_lock; }

private:
    CContactTable(const CContactTable&) = delete;
    CContactTable& operator=(const CContactTable&) = delete;
    static bool Indexed(const CXmppContact& c);
    static std::wstring KeyOf(unsigned int kind, const CZavString& jid);
    CXmppContact* Lookup(unsigned int kind, const CZavString& jid, int* position);
    void Unindex(CXmppContact* c);

    CZavCriticalSection m_lock; // guards the records and the index; taken alone
    std::vector<CXmppContact*> m_contacts;
    std::unordered_map<std::wstring, CXmppContact*> m_index; // first match of each key
};
