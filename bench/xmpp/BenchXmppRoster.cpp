// A 5,000-item roster result reconciled into the real contact-list data service, into an
// empty list and into one that holds the same contacts, against parsing the same XML alone.
#include "Bench.h"
#include "XmppAccount.h"
#include "ContactListData.h"
#include "SettingsStore.h"
#include "ServiceGuids.h"
#include "BusNames.h"
#include "EventArg.h"
#include <string>

namespace
{
// Feeds one generated roster twice into a freshly built program, so that the first pass meets an
// empty contact list and the second meets the contacts the first one brought. Only the account's
// handling of the roster is timed in these passes, and parsing is measured on its own by feeding
// the same XML with no account. The bus, the settings store, the contact list and the account are
// built in that order and taken down in reverse.
const unsigned int kAccount = 3;

std::string RosterXml()
{
    std::string s = "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>"
                    "<iq type='result' id='zav_3'><query xmlns='jabber:iq:roster'>";
    for (int i = 0; i < 5000; ++i)
        s += "<item jid='contact" + std::to_string(i) + "@example.org' name='Contact &amp; friend " +
             std::to_string(i) + "' subscription='both'><group>Group " + std::to_string(i % 20) + "</group></item>";
    return s + "</query></iq>";
}

// Parses the roster and hands the iq to the account (or to nobody); the seconds the
// account took.
double Feed(const std::string& xml, CXmppAccount* account)
{
    struct Ctx
    {
        CXmppAccount* account;
        double seconds;
    } ctx{account, 0};
    CXmlStreamParser parser;
    parser.Init();
    // The lambda captures nothing, so it converts to a plain function pointer, and its state comes
    // through the void pointer to ctx.
    parser.SetCallback(2, 1, [](CXmlElement* e, void* c) {
        Ctx* x = static_cast<Ctx*>(c);
        // Without an account the element is dropped, the result stays 0, and the caller times the
        // whole call instead.
        if (!x->account)
            return;
        double t0 = Bench::Now();
        x->account->OnRosterResult(e);
        x->seconds += Bench::Now() - t0;
    }, &ctx);
    parser.Feed(xml.data(), static_cast<int>(xml.size()));
    return ctx.seconds;
}

struct Program
{
    Services::CServicesManager bus;
    Services::CSettingsStore* store;
    Services::CContactListData* list;
    CXmppAccount* account;
    Program()
    {
        unsigned int added = bus.RegisterEvent(GUID_ProtocolsManager, CZavString(BusName::Added));
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        std::wstring path = std::wstring(temp) + L"zav-bench-roster-" + std::to_wstring(GetCurrentProcessId()) + L".zav";
        // The path is the same for each round in this process, so a file left by an earlier one
        // has to go before the store opens it.
        DeleteFileW(path.c_str());
        store = new Services::CSettingsStore(&bus, CZavString(path.c_str()));
        list = new Services::CContactListData(&bus);
        bus.FireLoaded();
        // Announces the account's number on the bus before the account object with that number is
        // made.
        bus.FireEvent(added, NewEventArgInt(kAccount), nullptr, true);
        account = new CXmppAccount(XmppKindGeneric, &bus, kAccount, 0);
        account->OnCreateBefore();
    }
    ~Program()
    {
        // These three were given the address of the bus, so they go while it is still running.
        delete account;
        delete list;
        delete store;
        bus.Shutdown();
    }
};
}

int main()
{
    std::string xml = RosterXml();
    double parse = Bench::Best(5, [&] { Feed(xml, nullptr); });
    double empty = 1e30, same = 1e30;
    for (int round = 0; round < 3; ++round)
    {
        // A new program each round; reusing one would leave the first feed with a list that is
        // already full.
        Program p;
        double t = Feed(xml, p.account);
        if (t < empty)
            empty = t;
        t = Feed(xml, p.account);
        if (t < same)
            same = t;
    }
    printf("roster of 5,000 items (%.2f MB)\n", static_cast<double>(xml.size()) / 1e6);
    Bench::Report("reconcile into an empty list", empty, "parse alone", parse);
    Bench::Report("reconcile into the same contacts", same, "parse alone", parse);
    return 0;
}
