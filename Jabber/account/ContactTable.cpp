// The contact table: records in creation order plus an index for the common lookups.
#include "ContactTable.h"
#include <windows.h>
#include <algorithm>

namespace
{
// Views the string's 16-bit units as wchar_t, which has the same size on Windows. The pointer is
// borrowed from s and lasts no longer than its buffer.
const wchar_t* W(const CZavString& s)
{
    return reinterpret_cast<const wchar_t*>(s.Data());
}

// Does not check the range; callers pass a start and count that lie inside the string.
CZavString Part(const CZavString& s, int start, int count)
{
    return CZavString(W(s) + start, count);
}
}

namespace XmppJid
{
// A slash before the first at sign is skipped: "a/b@c/d" gives 5, not 1, while "host/res" gives 4.
int ResourceSlash(const CZavString& jid)
{
    int n = jid.GetLength();
    const wchar_t* p = W(jid);
    int from = 0;
    for (int i = 0; i < n; ++i)
        if (p[i] == L'@')
        {
            from = i + 1;
            break;
        }
    for (int i = from; i < n; ++i)
        if (p[i] == L'/')
            return i;
    return -1;
}

CZavString Resource(const CZavString& jid)
{
    int slash = ResourceSlash(jid);
    // "a@b/" and "a@b" both give an empty string; ResourceSlash tells them apart.
    return slash < 0 ? CZavString() : Part(jid, slash + 1, jid.GetLength() - slash - 1);
}

// Cuts at the first slash of the whole text, even one before the at sign, so "a/b@c/d" becomes
// "a". Index keys and bare comparisons both use this form and so agree with each other.
CZavString BareForm(const CZavString& jid)
{
    int n = std::min(jid.GetLength(), 255);
    const wchar_t* p = W(jid);
    int i = 0;
    while (i < n && p[i] != L'/')
        ++i;
    return Part(jid, 0, i);
}

CZavString UserPart(const CZavString& jid)
{
    int n = jid.GetLength();
    const wchar_t* p = W(jid);
    for (int i = 0; i < n; ++i)
        if (p[i] == L'@')
            return Part(jid, 0, i);
    for (int i = 0; i < n; ++i)
        if (p[i] == L'/')
            return Part(jid, 0, i);
    return jid;
}

std::wstring Lowered(const CZavString& s)
{
    // Replaces a null data pointer by an empty literal, because std::wstring must not be built
    // from null.
    std::wstring w(W(s) ? W(s) : L"", static_cast<size_t>(s.GetLength()));
    if (!w.empty())
        CharLowerBuffW(&w[0], static_cast<DWORD>(w.size()));
    return w;
}

// Lowering happens in place and keeps the length, so different lengths can be refused before any
// copy is made.
bool EqualNoCase(const CZavString& a, const CZavString& b)
{
    return a.GetLength() == b.GetLength() && Lowered(a) == Lowered(b);
}
}

using namespace XmppJid;

// Deletes the records, so pointers obtained from Get, GetAt or FindOrAdd are dead afterwards.
void CContactTable::Clear()
{
    CZavLock lock(m_lock);
    for (CXmppContact* c : m_contacts)
        delete c;
    m_contacts.clear();
    m_index.clear();
}

// Orders by kind, then by lower-cased JID. Kinds 7 and 8 compare the full JID, as does kind 0 when
// either side is a conference member; the rest compare the bare form. So "A@b/x" and "a@b/y" of
// kind 0 are equal unless one of them is a member.
int CContactTable::Compare(const CXmppContact& a, const CXmppContact& b)
{
    if (a.kind != b.kind)
        return static_cast<int>(a.kind) - static_cast<int>(b.kind);
    bool full = a.kind == 7 || a.kind == 8 || (a.kind == 0 && (a.conferenceMember || b.conferenceMember));
    std::wstring x = Lowered(full ? a.jid : BareForm(a.jid));
    std::wstring y = Lowered(full ? b.jid : BareForm(b.jid));
    return x.compare(y);
}

// Must stay the opposite of the full-JID cases in Compare, because an index key holds the bare
// form alone. Kind, JID and the member flag must not change while a record is indexed, or Unindex
// would miss its entry.
bool CContactTable::Indexed(const CXmppContact& c)
{
    return c.kind != 7 && c.kind != 8 && !c.conferenceMember;
}

std::wstring CContactTable::KeyOf(unsigned int kind, const CZavString& jid)
{
    return std::to_wstring(kind) + L"|" + Lowered(BareForm(jid));
}

// The caller holds m_lock. Uses the index where the bare JID decides and scans the records where
// the full JID does. The position is written on a hit and otherwise left alone.
CXmppContact* CContactTable::Lookup(unsigned int kind, const CZavString& jid, int* position)
{
    CXmppContact probe;
    probe.kind = kind;
    probe.jid = jid;
    bool linear = kind == 7 || kind == 8;
    // A room of the same bare JID makes its participants contacts of their own.
    if (kind == 0 && m_index.count(KeyOf(2, jid)))
    {
        // With the flag set on the probe, Compare uses the full JID for every kind-0 record, so
        // two participants of one room stay apart.
        probe.conferenceMember = 1;
        linear = true;
    }
    if (!linear)
    {
        auto it = m_index.find(KeyOf(kind, jid));
        CXmppContact* found = nullptr;
        if (it != m_index.end())
            found = it->second;
        else
        {
            // Records outside the index (conference members) still match by their own rule.
            for (CXmppContact* c : m_contacts)
                if (!Indexed(*c) && Compare(*c, probe) == 0)
                {
                    found = c;
                    break;
                }
        }
        // The index knows no positions, so a caller that wants one pays for a scan.
        if (found && position)
            *position = static_cast<int>(std::find(m_contacts.begin(), m_contacts.end(), found) - m_contacts.begin());
        return found;
    }
    for (size_t i = 0; i < m_contacts.size(); ++i)
        if (Compare(*m_contacts[i], probe) == 0)
        {
            if (position)
                *position = static_cast<int>(i);
            return m_contacts[i];
        }
    return nullptr;
}

// A hit at position 0 gives 1, which keeps 0 free for "none"; IndexOf undoes the shift.
unsigned int CContactTable::Find(unsigned int kind, const CZavString& jid)
{
    CZavLock lock(m_lock);
    int position = -1;
    return Lookup(kind, jid, &position) ? static_cast<unsigned int>(position + 1) : 0;
}

int CContactTable::IndexOf(unsigned int kind, const CZavString& jid)
{
    return static_cast<int>(Find(kind, jid)) - 1;
}

// The lock is released on return but the record is not copied. Code that goes on reading it holds
// Lock() around the call, as JidFeatures does.
CXmppContact* CContactTable::Get(unsigned int kind, const CZavString& jid)
{
    CZavLock lock(m_lock);
    return Lookup(kind, jid, nullptr);
}

CXmppContact* CContactTable::GetAt(int index)
{
    CZavLock lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_contacts.size()))
        return nullptr;
    return m_contacts[static_cast<size_t>(index)];
}

// The search includes start itself, so a walk continues from the last result plus 1.
int CContactTable::FindNextOfKind(unsigned int kind, int start)
{
    CZavLock lock(m_lock);
    for (int i = std::max(start, 0); i < static_cast<int>(m_contacts.size()); ++i)
        if (m_contacts[static_cast<size_t>(i)]->kind == kind)
            return i;
    return -1;
}

CXmppContact* CContactTable::FindOrAdd(unsigned int kind, const CZavString& jid)
{
    CZavLock lock(m_lock);
    if (CXmppContact* c = Lookup(kind, jid, nullptr))
        return c;
    CXmppContact* c = new (std::nothrow) CXmppContact();
    if (!c)
        return nullptr;
    c->kind = kind;
    bool keepResource = kind == 8;
    // The same test as in Lookup, so the new participant is later found by its full JID.
    if (kind == 0 && m_index.count(KeyOf(2, jid)))
    {
        keepResource = true;
        c->conferenceMember = 1;
    }
    // The resource is cut off only when the JID has an at sign; "host/res" is stored whole.
    int slash = -1;
    for (int i = 0; i < jid.GetLength(); ++i)
        if (W(jid)[i] == L'@')
        {
            slash = ResourceSlash(jid);
            break;
        }
    c->jid = (keepResource || slash < 0) ? jid : Part(jid, 0, slash);
    m_contacts.push_back(c);
    // emplace leaves an existing key alone, so the earliest record keeps it.
    if (Indexed(*c))
        m_index.emplace(KeyOf(kind, c->jid), c);
    return c;
}

// Call this while c is still alive, as the key is built from its fields. If another record shares
// the key, the first such record takes the entry over.
void CContactTable::Unindex(CXmppContact* c)
{
    if (!Indexed(*c))
        return;
    std::wstring key = KeyOf(c->kind, c->jid);
    auto it = m_index.find(key);
    if (it == m_index.end() || it->second != c)
        return;
    m_index.erase(it);
    // c is still in m_contacts here, so it has to be skipped by hand.
    for (CXmppContact* other : m_contacts)
        if (other != c && Indexed(*other) && KeyOf(other->kind, other->jid) == key)
        {
            m_index.emplace(key, other);
            break;
        }
}

void CContactTable::Remove(unsigned int kind, const CZavString& jid)
{
    CZavLock lock(m_lock);
    int position = -1;
    CXmppContact* c = Lookup(kind, jid, &position);
    if (!c)
        return;
    // Unindex leaves m_contacts alone, so position is still right for the erase. The delete comes
    // last because both steps need the record.
    Unindex(c);
    m_contacts.erase(m_contacts.begin() + position);
    delete c;
}

// Updates known contacts and creates none. A bare JID changes the bare record and ignores the
// priority. The result 0 covers an unknown contact, a bare JID, an empty resource and an update
// alike.
unsigned int CContactTable::SetPresence(unsigned int kind, const CZavString& jid, unsigned int status,
                                        const CZavString& text, signed char priority)
{
    CZavLock lock(m_lock);
    CXmppContact* c = Lookup(kind, jid, nullptr);
    if (!c)
        return 0;
    int slash = ResourceSlash(jid);
    if (slash < 0)
    {
        c->bare.status = status;
        c->bare.statusText = text;
        return 0;
    }
    CZavString name = Resource(jid);
    if (name.GetLength() == 0)
        return 0;
    for (CXmppResource& r : c->resources)
        if (r.name == name)
        {
            r.status = status;
            r.statusText = text;
            r.priority = priority;
            return 0;
        }
    CXmppResource r;
    r.status = status;
    r.name = name;
    r.statusText = text;
    r.priority = priority;
    // New resources go to the end, so stored resource indexes stay right, though pointers into the
    // vector may not.
    c->resources.push_back(r);
    return 1;
}

void CContactTable::RemoveResource(unsigned int kind, const CZavString& fullJid)
{
    CZavLock lock(m_lock);
    CZavString name = Resource(fullJid);
    if (name.GetLength() == 0)
        return;
    CXmppContact* c = Lookup(kind, fullJid, nullptr);
    if (!c)
        return;
    for (size_t i = 0; i < c->resources.size(); ++i)
    {
        if (!EqualNoCase(c->resources[i].name, name))
            continue;
        int at = static_cast<int>(i);
        // Indexes behind the removed resource move down by one: with 3 stored, removing 1 leaves
        // 2, and removing 3 leaves -1.
        if (c->lastMessageResource == at)
            c->lastMessageResource = -1;
        else if (c->lastMessageResource > at)
            --c->lastMessageResource;
        if (c->selectionMode == 2)
        {
            // Losing the selected resource returns the contact to mode 1, the last-message rule.
            if (c->selectedResource == at)
            {
                c->selectedResource = -1;
                c->selectionMode = 1;
            }
            else if (c->selectedResource > at)
                --c->selectedResource;
        }
        c->resources.erase(c->resources.begin() + at);
        // The swap with an empty vector gives the memory back, which erase does not do.
        if (c->resources.empty())
            std::vector<CXmppResource>().swap(c->resources);
        return;
    }
}

// With two or more resources the selection mode decides; if its index is unset or out of range,
// the highest priority wins. A lone resource is taken as it is.
CZavString CContactTable::GetBestResource(const CZavString& bareJid)
{
    CZavLock lock(m_lock);
    CXmppContact* c = Lookup(0, bareJid, nullptr);
    if (!c || c->resources.empty())
        return CZavString();
    int n = static_cast<int>(c->resources.size());
    int chosen = 0;
    if (n >= 2)
    {
        if (c->selectionMode == 1 && c->lastMessageResource >= 0 && c->lastMessageResource < n)
            chosen = c->lastMessageResource;
        else if (c->selectionMode == 2 && c->selectedResource >= 0 && c->selectedResource < n)
            chosen = c->selectedResource;
        else
        {
            // Lies below the lowest signed char, -128, so the first resource beats it. Equal
            // priorities keep the earlier one: 5, 10, 10 picks index 1.
            int best = -200;
            for (int i = 0; i < n; ++i)
                if (c->resources[static_cast<size_t>(i)].priority > best)
                {
                    best = c->resources[static_cast<size_t>(i)].priority;
                    chosen = i;
                }
        }
    }
    if (c->resources[static_cast<size_t>(chosen)].name.GetLength() == 0)
        chosen = 0;
    return c->resources[static_cast<size_t>(chosen)].name;
}

int CContactTable::GetCount()
{
    CZavLock lock(m_lock);
    return static_cast<int>(m_contacts.size());
}

unsigned int CContactTable::GetContactId(const CZavString& jid)
{
    if (jid.GetLength() == 0)
        return 0;
    CZavLock lock(m_lock);
    CXmppContact* c = Lookup(0, jid, nullptr);
    return c ? c->contactId : 0;
}

void CContactTable::TakeAllOffline(CZavArray<CZavString>& jids)
{
    CZavLock lock(m_lock);
    for (CXmppContact* c : m_contacts)
    {
        // Contacts without a host id or already offline are passed over and keep their resources.
        if (!c->contactId || c->bare.status == 0)
            continue;
        std::vector<CXmppResource>().swap(c->resources);
        // The resource list is now empty, so the stored indexes must not point into it.
        c->lastMessageResource = -1;
        if (c->selectionMode == 2)
        {
            c->selectedResource = -1;
            c->selectionMode = 1;
        }
        c->bare.status = 0;
        jids.Add(c->jid);
    }
}
