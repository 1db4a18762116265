// CContactTable: the account's roster contacts with their resources, under one lock.
// The roster and presence code fills it; the login only walks it when going offline.
#pragma once
#include "ZavArray.h"
#include "ZavString.h"
#include "ZavSync.h"

struct CXmppResource
{
    CZavString name;
    unsigned int status;
};

struct CXmppContact
{
    CZavString jid;
    unsigned int hostContactId; // the contact list's id, 0 when none
    unsigned int status;
    CZavArray<CXmppResource*> resources;
};

class CContactTable
{
public:
    CContactTable() : m_contacts(10) {}
    ~CContactTable() { Clear(); }

    void Init() { Clear(); }
    void Clear()
    {
        CZavLock lock(m_lock);
        for (int i = 0; i < m_contacts.GetCount(); ++i)
        {
            CXmppContact* c = m_contacts[i];
            for (int r = 0; r < c->resources.GetCount(); ++r)
                delete c->resources[r];
            delete c;
        }
        m_contacts.RemoveAll();
    }
    // The contact list's id of a bare JID, 0 when not in the table.
    unsigned int GetContactId(const CZavString& bareJid)
    {
        CZavLock lock(m_lock);
        for (int i = 0; i < m_contacts.GetCount(); ++i)
            if (m_contacts[i]->jid == bareJid)
                return m_contacts[i]->hostContactId;
        return 0;
    }
    // Drops every resource of the online contacts, sets them offline and returns their ids.
    void TakeAllOffline(CZavArray<unsigned int>& ids)
    {
        CZavLock lock(m_lock);
        for (int i = 0; i < m_contacts.GetCount(); ++i)
        {
            CXmppContact* c = m_contacts[i];
            if (!c->hostContactId || c->status < 1)
                continue;
            for (int r = 0; r < c->resources.GetCount(); ++r)
                delete c->resources[r];
            c->resources.RemoveAll();
            c->status = 0;
            ids.Add(c->hostContactId);
        }
    }
    int GetCount()
    {
        CZavLock lock(m_lock);
        return m_contacts.GetCount();
    }

private:
    CContactTable(const CContactTable&) = delete;
    CContactTable& operator=(const CContactTable&) = delete;
    CZavCriticalSection m_lock; // guards m_contacts; taken alone
    CZavArray<CXmppContact*> m_contacts;
};
