// An XMPP account object in the test process on a real bus with the real contact-list data
// service, without a connection: stanzas are fed to its handlers and what it would send is
// caught by the wire tap. The account's settings come from a protocols manager whose
// account strings the test sets.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <map>
#include <string>
#include <vector>
#include "ServicesManager.h"
#include "ProtocolsManager.h"
#include "ContactListData.h"
#include "SettingsStore.h"
#include "ServiceGuids.h"
#include "BusNames.h"
#include "EventArg.h"
#include "XmppAccount.h"
#include "XmlStreamParser.h"
#include "XmppSettingsPm.h"

namespace XmppTest
{
// Messages, acknowledgements and warnings that reach the program; accepts or refuses
// senders outside the list as the anti-spam bot would.
class CProgramProbe : public Services::MEventListener
{
public:
    // Listens for three contact-list events from the start. Warnings come from another service, so
    // SetUp subscribes this listener to them separately through Id().
    explicit CProgramProbe(Services::CServicesManager* bus) : m_pBus(bus)
    {
        m_nId = bus->CreateListener(this, CZavString(L"xmpp program probe"));
        for (const wchar_t* name : {BusName::MessageReceived, BusName::MessageAckReceived, BusName::MessageFromNILReceived})
            bus->Subscribe(GUID_ContactList, CZavString(name), m_nId);
    }
    // Calls into the bus, so the probe has to be deleted before the bus is.
    ~CProgramProbe() { m_pBus->DestroyListener(m_nId); }
    unsigned int OnEvent(const ZAV_GUID&, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override
    {
        // Shares its lock with WaitFor, so a waiting test doesn't read a vector while an event is
        // appending to it.
        CZavLock lock(m_lock);
        if (name == CZavString(BusName::MessageFromNILReceived))
        {
            // The return value is the answer to the bus: 1 lets the sender in, 0 refuses. The
            // question is counted either way, so a test can tell a refusal from never having been
            // asked.
            ++nilAsked;
            return acceptNil ? 1 : 0;
        }
        // The event name alone decides which type arg2 is cast to. A message, acknowledgement or
        // warning without arg2 is not recorded, while AccountChanged needs no argument and only
        // counts.
        if (name == CZavString(BusName::MessageReceived) && arg2)
            messages.push_back(static_cast<CEventArgMessage*>(arg2)->m_message);
        else if (name == CZavString(BusName::MessageAckReceived) && arg2)
            acks.push_back(static_cast<CEventArgInt*>(arg2)->m_nValue);
        else if (name == CZavString(BusName::Warning) && arg2)
            warnings.push_back(static_cast<CEventArgString*>(arg2)->m_sText);
        else if (name == CZavString(BusName::AccountChanged))
            ++accountChanged;
        return 0;
    }
    unsigned int Id() const { return m_nId; }
    // Evaluates the condition under m_lock, so it can read the recorded fields directly. Time is
    // counted in sleeps of 10 ms: with ms = 25 the checks come at 0, 10, 20 and 30, then it gives
    // up; with ms = 0 there is one check.
    template <class F> bool WaitFor(F condition, unsigned int ms = 5000)
    {
        for (unsigned int waited = 0;; waited += 10)
        {
            {
                // The inner block releases the lock before Sleep; otherwise OnEvent could not
                // record the event being waited for.
                CZavLock lock(m_lock);
                if (condition())
                    return true;
            }
            if (waited >= ms)
                return false;
            Sleep(10);
        }
    }

    CZavCriticalSection m_lock;
    std::vector<CMessageRecord> messages;
    std::vector<unsigned int> acks;
    std::vector<CZavString> warnings;
    bool acceptNil = true;
    int accountChanged = 0;
    int nilAsked = 0;

private:
    Services::CServicesManager* m_pBus;
    unsigned int m_nId;
};

inline std::wstring Wide(const CZavString& s)
{
    // The cast relies on wchar_t being 16 bits wide, as on Windows.
    return std::wstring(reinterpret_cast<const wchar_t*>(s.Data()), static_cast<size_t>(s.GetLength()));
}

inline CZavString Z(const char* utf8)
{
    // 65001 is the Windows code page number for UTF-8.
    return CZavString(utf8, 65001);
}

// Calls fn with each stanza of the text, parsed as the account's parser would.
template <class F> void ForEachStanza(const std::string& xml, F fn)
{
    // The parser takes a plain function and a void pointer, so the lambda below cannot capture fn;
    // its address travels in this struct instead.
    struct Ctx
    {
        F* fn;
    } ctx{&fn};
    CXmlStreamParser parser;
    parser.Init();
    // Level 2, end of element: fn runs once a direct child of the stream root is complete. For a
    // message holding a body it gets the message with the body as its child, and no call for the
    // body.
    parser.SetCallback(2, 1, [](CXmlElement* e, void* c) { (*static_cast<Ctx*>(c)->fn)(e); }, &ctx);
    // The root is opened but never closed. Without it a stanza would itself be level 1 and the
    // callback would not fire for it; it also supplies the default namespace and the stream
    // prefix.
    std::string all = "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>" + xml;
    parser.Feed(all.data(), static_cast<int>(all.size()));
}

// Routing as the account's stream does it, with the account's own addresses.
class CTestRoutingHost : public MIqRoutingHost
{
public:
    // Keeps the bare JID and the domain as members, because OwnBareJid and OwnDomain hand out
    // pointers into them that must stay valid while the host is in use.
    explicit CTestRoutingHost(CXmppAccount* a) : m_pAccount(a), m_bare(a->BareJid()), m_domain(a->GetServer()) {}
    void SendIqElement(CXmlElement* e) override { m_pAccount->SendElement(e); }
    uint32_t GetContactIdOf(const unsigned short* jid) override { return m_pAccount->GetContactId(CZavString(jid)); }
    const unsigned short* OwnDomain() override { return m_domain.Data(); }
    const unsigned short* OwnBareJid() override { return m_bare.Data(); }
    const unsigned short* OwnBoundJid() override { return nullptr; }

private:
    CXmppAccount* m_pAccount;
    CZavString m_bare, m_domain;
};

class AccountFixture : public ::testing::Test
{
protected:
    static const unsigned int kAccountId = 7;

    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // Process id plus a running number keeps test folders apart: the first test of process
        // 1234 uses zav-xmppacc-1234-1.
        m_folder = std::wstring(temp) + L"zav-xmppacc-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                   std::to_wstring(++s_count) + L"\\";
        CreateDirectoryW(m_folder.c_str(), nullptr);
        // Process ids come back under Wine: a settings file of an earlier run must not count.
        DeleteFileW((m_folder + L"settings.zav").c_str());
        {
            // The image table outlives a single test, so it is filled only when empty, with 1000,
            // 1001 and so on. Adding again would make it longer than kXmppImageCount.
            CZavLock lock(XmppPluginLock());
            CZavArray<unsigned int>& images = XmppImageTable();
            if (images.GetCount() == 0)
                for (unsigned int i = 0; i < static_cast<unsigned int>(kXmppImageCount); ++i)
                    images.Add(1000 + i);
        }
        m_bus = new Services::CServicesManager();
        m_added = m_bus->RegisterEvent(GUID_ProtocolsManager, CZavString(BusName::Added));
        m_store = new Services::CSettingsStore(m_bus, CZavString((m_folder + L"settings.zav").c_str()));
        m_cl = new Services::CContactListData(m_bus);
        m_pm = new CSettingsPm(m_bus);
        // Name and server have to be in the settings before the account object is created and set
        // up below.
        m_pm->Set(L"Account name", L"alice");
        m_pm->Set(L"Account server", L"zav.test");
        m_probe = new CProgramProbe(m_bus);
        m_bus->Subscribe(GUID_ProtocolsManager, CZavString(BusName::Warning), m_probe->Id());
        m_bus->FireLoaded();
        // The fixture announces account 7 itself, after the services and the probe exist and
        // before the account object is built.
        m_bus->FireEvent(m_added, NewEventArgInt(kAccountId), nullptr, true);
        m_account = new CXmppAccount(Kind(), m_bus, kAccountId, m_probe->Id());
        // The returned listener id is what TearDown uses to destroy the account; the fixture never
        // deletes m_account itself.
        m_listener = RegisterAccount(m_account);
        m_account->OnCreateBefore();
        m_account->OnLangChange(CZavString(L"English"));
        // The tap below captures nothing and finds the fixture through this pointer, so it must be
        // set first. Whatever the account sent during the setup calls above is not in m_wire.
        s_fixture = this;
        CXmppAccount::s_wireTap = [](CXmppAccount*, const char* bytes, int length) {
            CZavLock lock(s_fixture->m_wireLock);
            s_fixture->m_wire.push_back(std::string(bytes, static_cast<size_t>(length)));
        };
    }
    void TearDown() override
    {
        // Hooks go first, so that nothing sent while the account is destroyed reaches the fixture.
        // SetUp doesn't set s_commandHook; it is cleared here in case a test did.
        CXmppAccount::s_wireTap = nullptr;
        CXmppAccount::s_commandHook = nullptr;
        // The account goes while the bus, settings and contact list still exist. The services
        // follow, and the bus is last because the probe's destructor uses it.
        DestroyRegisteredAccount(m_listener);
        delete m_probe;
        delete m_pm;
        delete m_cl;
        delete m_store;
        m_bus->Shutdown();
        delete m_bus;
        s_fixture = nullptr;
        // RemoveDirectoryW only removes an empty folder, so the settings file has to go before it.
        DeleteFileW((m_folder + L"settings.zav").c_str());
        RemoveDirectoryW(m_folder.c_str());
    }

    // Called from SetUp rather than a constructor, so a derived fixture can override it to test
    // another kind of account.
    virtual unsigned int Kind() { return XmppKindGeneric; }
    void Online(unsigned int status = 2) { m_account->SetStateForTests(status, status); }

    void Feed(const std::string& xml)
    {
        // Stanzas are dispatched by element name, and elements with other names are ignored. An iq
        // goes through RouteIq with the account's own handlers and pending requests, so a reply is
        // matched against what the account really asked.
        ForEachStanza(xml, [&](CXmlElement* e) {
            if (strcmp(e->m_pName, "presence") == 0)
                m_account->OnPresence(e);
            else if (strcmp(e->m_pName, "message") == 0)
                m_account->HandleMessageStanza(e);
            else if (strcmp(e->m_pName, "iq") == 0)
            {
                CTestRoutingHost host(m_account);
                RouteIq(e, m_account->IqHandlers(), m_account->PendingIqs(), host);
            }
        });
    }
    void Roster(const std::string& items)
    {
        // Hands the result straight to OnRosterResult, bypassing RouteIq, so no request with this
        // id has to be pending.
        ForEachStanza("<iq type='result' id='zav_1'><query xmlns='jabber:iq:roster'>" + items + "</query></iq>",
                      [&](CXmlElement* e) { m_account->OnRosterResult(e); });
    }

    // Empties the record as it returns it: a second call gives only what was sent since the first.
    std::vector<std::string> Wire()
    {
        CZavLock lock(m_wireLock);
        std::vector<std::string> w = m_wire;
        m_wire.clear();
        return w;
    }
    // Counts the entries that contain the part, not its occurrences: an entry holding it twice
    // adds 1.
    static int Count(const std::vector<std::string>& lines, const std::string& part)
    {
        int n = 0;
        for (auto& l : lines)
            n += l.find(part) != std::string::npos;
        return n;
    }

    // Host items of the account: contacts by JID and groups by name.
    struct HostContact
    {
        unsigned int id;
        std::wstring group;
        std::wstring alias;
        // -1 when the item has no subscription byte, which keeps it apart from a stored 0.
        int subscription;
    };
    // Keyed by JID, so two list items with the same JID show up as one, the later replacing the
    // earlier.
    std::map<std::wstring, HostContact> Contacts()
    {
        CZavArray<CLItemRef> items(64);
        m_cl->GetAccountItems(kAccountId, items);
        std::map<std::wstring, HostContact> out;
        for (int i = 0; i < items.GetCount(); ++i)
        {
            // An item without a contact id stands for a group; Groups() picks up exactly those.
            if (!items[i].contactId)
                continue;
            HostContact c;
            c.id = items[i].contactId;
            c.group = items[i].groupId ? String(items[i].groupId, L"Account name") : L"";
            c.alias = String(c.id, L"CL Alias");
            unsigned char sub = 0;
            c.subscription = m_cl->GetItemByte(c.id, CZavString(L"Subscription"), &sub) ? sub : -1;
            out[String(c.id, L"Account name")] = c;
        }
        return out;
    }
    // Returns a vector, so a group listed twice appears twice.
    std::vector<std::wstring> Groups()
    {
        CZavArray<CLItemRef> items(64);
        m_cl->GetAccountItems(kAccountId, items);
        std::vector<std::wstring> out;
        for (int i = 0; i < items.GetCount(); ++i)
            if (!items[i].contactId)
                out.push_back(String(items[i].groupId, L"Account name"));
        return out;
    }
    std::wstring String(unsigned int item, const wchar_t* key)
    {
        CZavString v;
        m_cl->GetItemString(item, CZavString(key), v);
        return Wide(v);
    }
    // The contact-list service applies moves and deletes on its own thread.
    template <class F> bool Eventually(F condition, unsigned int ms = 5000)
    {
        // Holds no lock while checking, unlike the probe's WaitFor, since conditions here usually
        // query the contact-list service.
        for (unsigned int waited = 0; waited < ms; waited += 10)
        {
            if (condition())
                return true;
            Sleep(10);
        }
        // One more check after the last sleep, so a change made during it still counts; with ms =
        // 0 this is the only check.
        return condition();
    }

    static int s_count;
    // The wire tap reaches the running test through this, so only one fixture can be active at a
    // time.
    static AccountFixture* s_fixture;
    std::wstring m_folder;
    unsigned int m_added = 0;
    unsigned int m_listener = 0;
    Services::CServicesManager* m_bus = nullptr;
    Services::CSettingsStore* m_store = nullptr;
    Services::CContactListData* m_cl = nullptr;
    CSettingsPm* m_pm = nullptr;
    CProgramProbe* m_probe = nullptr;
    CXmppAccount* m_account = nullptr;
    CZavCriticalSection m_wireLock;
    std::vector<std::string> m_wire;
};
}
