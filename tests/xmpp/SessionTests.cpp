// An online XMPP account of the real plug-in DLL against ejabberd, with a slixmpp peer as the
// second user: subscriptions, chats with receipts and events, roster pushes from a second
// resource, a big roster, invisibility and the own presence.
#include <gtest/gtest.h>
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
#include <winsock2.h>
#include <windows.h>
#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include "ServicesManager.h"
#include "ProtocolsManager.h"
#include "ContactListData.h"
#include "CoreServices.h"
#include "SettingsStore.h"
#include "NetManager.h"
#include "ServiceGuids.h"
#include "BusNames.h"
#include "EventArg.h"
#include "PopupMenuModel.h"
#include "ZavWMUI_Dlg.h"
#include "XmppTables.h"

namespace
{
// For a value that does not fit, GetEnvironmentVariableA returns the size it needs, which is not
// below the buffer's. Such a value reads as empty, just like a variable that is not set.
std::string Env(const char* name)
{
    char value[512];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n && n < sizeof value ? std::string(value, n) : std::string();
}

// Built from the length and not up to a terminator. The cast relies on wchar_t having 16 bits, as
// it does on Windows.
std::wstring Wide(const CZavString& s)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(s.Data()), static_cast<size_t>(s.GetLength()));
}

// The scripted second user: one command line, one answer line.
class CPeer
{
public:
    // True only if the peer script has logged in to the server and said so, not merely when the
    // socket connects.
    bool Login(unsigned int port, const std::string& jid, const std::string& password)
    {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<u_short>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return false;
        // Bounds each recv: a peer that falls silent makes Ask return an empty string after a
        // minute, and the test fails instead of hanging.
        DWORD timeout = 60000;
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
        return Ask("login " + jid + " " + password) == "ok";
    }
    // An object that never logged in holds no socket and has nothing to undo. Otherwise the short
    // pause lets the script read "quit" before the connection closes, and WSACleanup pairs with
    // the WSAStartup in Login.
    ~CPeer()
    {
        if (m_socket != INVALID_SOCKET)
        {
            Send("quit");
            Sleep(100);
            closesocket(m_socket);
            WSACleanup();
        }
    }
    // Strictly one question, one answer: the next line in the stream is taken as the reply, so a
    // command whose answer was not read would shift the later ones. An empty string means that the
    // connection failed or timed out.
    std::string Ask(const std::string& line)
    {
        if (!Send(line))
            return "";
        for (;;)
        {
            size_t nl = m_buffer.find('\n');
            if (nl != std::string::npos)
            {
                std::string answer = m_buffer.substr(0, nl);
                // What came after the line end stays in the buffer for the next call, since one
                // recv may bring more than a line.
                m_buffer.erase(0, nl + 1);
                return answer;
            }
            char chunk[4096];
            int n = recv(m_socket, chunk, sizeof chunk, 0);
            if (n <= 0)
                return "";
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
    }
    // The XML must not hold a line feed, because that ends the command. A line end inside a body
    // is therefore written as a character reference.
    bool Raw(const std::string& xml) { return Ask("raw " + xml) == "ok"; }
    // The stanza received after the mark that matches, or "" after the time.
    std::string Wait(const std::string& regex, double seconds = 10)
    {
        // The script answers "got " and the stanza on a match; the four characters are cut off,
        // and any other answer counts as no match. The seconds go out in the form 10.000000.
        std::string answer = Ask("wait " + std::to_string(seconds) + " " + regex);
        return answer.compare(0, 4, "got ") == 0 ? answer.substr(4) : std::string();
    }
    int Count(const std::string& regex) { return atoi(Ask("count " + regex).c_str()); }
    void Mark() { Ask("mark"); }

private:
    // A partly sent line counts as failure, as the script could not tell where the next one
    // starts.
    bool Send(const std::string& line)
    {
        std::string l = line + "\n";
        return send(m_socket, l.data(), static_cast<int>(l.size()), 0) == static_cast<int>(l.size());
    }
    SOCKET m_socket = INVALID_SOCKET;
    std::string m_buffer;
};

// What the program sees of the contact list: messages, acknowledgements, statuses; the
// anti-spam bot's answer to senders outside the list; the account's status and warnings.
class CProgram : public Services::MEventListener
{
public:
    // The bus must already exist, and the services' GUIDs are enough to subscribe. Since events
    // are recorded only from here on, the fixture creates this object before it fires the loaded
    // event.
    explicit CProgram(Services::CServicesManager* bus) : m_pBus(bus)
    {
        m_nId = bus->CreateListener(this, CZavString(L"xmpp session probe"));
        for (const wchar_t* name : {BusName::MessageReceived, BusName::MessageAckReceived, BusName::MessageFromNILReceived,
                                    BusName::ContactStatusChanged})
            bus->Subscribe(GUID_ContactList, CZavString(name), m_nId);
        bus->Subscribe(GUID_ProtocolsManager, CZavString(BusName::StatusChanged), m_nId);
        bus->Subscribe(GUID_ProtocolsManager, CZavString(BusName::Warning), m_nId);
        bus->Subscribe(GUID_ProtocolsManager, CZavString(BusName::DetailsReceived), m_nId);
        bus->Subscribe(GUID_ProtocolsManager, CZavString(BusName::ContactDetailsReceived), m_nId);
    }
    // Ends the callbacks before the object goes away, which means that the bus has to outlive it.
    ~CProgram() { m_pBus->DestroyListener(m_nId); }
    // The first argument carries a number in each event subscribed to, the contact's or the
    // account's. The type of the second depends on the event's name, so a cast is valid only
    // within its own branch. The lock is there because tests read the same containers while events
    // arrive.
    unsigned int OnEvent(const ZAV_GUID&, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override
    {
        unsigned int first = arg1 ? static_cast<CEventArgInt*>(arg1)->m_nValue : 0;
        CZavLock lock(m_lock);
        // The only event answered with 1, and nothing is recorded for it. The rest get 0.
        if (name == CZavString(BusName::MessageFromNILReceived))
            return 1;
        if (name == CZavString(BusName::MessageReceived) && arg2)
            messages.push_back(static_cast<CEventArgMessage*>(arg2)->m_message);
        else if (name == CZavString(BusName::MessageAckReceived) && arg2)
            acks.push_back(static_cast<CEventArgInt*>(arg2)->m_nValue);
        else if (name == CZavString(BusName::ContactStatusChanged) && arg2)
            statuses[first] = static_cast<CEventArgContactStatusInfo*>(arg2)->m_info.m_nStatus;
        else if (name == CZavString(BusName::StatusChanged) && arg2)
            accountStatus[first] = static_cast<CEventArgStatusInfo*>(arg2)->m_info.m_nStatus;
        else if (name == CZavString(BusName::Warning) && arg2)
            warnings.push_back(Wide(static_cast<CEventArgString*>(arg2)->m_sText));
        else if (name == CZavString(BusName::DetailsReceived))
            ++ownDetails;
        else if (name == CZavString(BusName::ContactDetailsReceived) && arg2)
            contactDetails.push_back(static_cast<CEventArgInt*>(arg2)->m_nValue);
        return 0;
    }
    // The condition is evaluated with the lock held, so it may read the containers directly. The
    // lock is released before each sleep, otherwise OnEvent could not record what is being waited
    // for. With the default of 15000 ms there are 751 checks, 20 ms apart; even a wait of 0 checks
    // once.
    template <class F> bool WaitFor(F condition, unsigned int ms = 15000)
    {
        for (unsigned int waited = 0;; waited += 20)
        {
            {
                CZavLock lock(m_lock);
                if (condition())
                    return true;
            }
            if (waited >= ms)
                return false;
            Sleep(20);
        }
    }
    // Guards the containers and the counter below. Outside WaitFor a test must take it itself
    // before reading them.
    CZavCriticalSection m_lock;
    std::vector<CMessageRecord> messages;
    std::vector<unsigned int> acks;
    // Only the latest status per contact is kept, so a brief state in between can be missed.
    // Reading an id not seen yet with [] gives 0 and adds an entry.
    std::map<unsigned int, unsigned int> statuses;
    std::map<unsigned int, unsigned int> accountStatus;
    std::vector<std::wstring> warnings;
    int ownDetails = 0;
    std::vector<unsigned int> contactDetails;

private:
    Services::CServicesManager* m_pBus;
    unsigned int m_nId;
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, which has
// to be the test body, and because the variable must land in the test's scope. An unset variable,
// an empty one and a text that is no number all give 0 and skip the test.
#define NEED_PORT(var, name)                                                  \
    unsigned int var = static_cast<unsigned int>(atoi(Env(name).c_str()));    \
    if (!var)                                                                 \
        GTEST_SKIP() << name << " is not set: run the tests through scripts/test.sh"

// Gives each test its own bus, services and settings file, so no account or contact carries over
// from one test to the next on this side. What the server stores does carry over, which is why the
// tests use different users.
class XmppSession : public ::testing::Test
{
protected:
    // The bus comes first because each service takes it in its constructor. FireLoaded comes last,
    // when the services and the listener are in place to hear it. If the assertion at the end
    // fails, the test body is not run, but TearDown still is.
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps parallel runs apart, the counter the tests within one run.
        m_folder = std::wstring(temp) + L"zav-xmppsession-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                   std::to_wstring(++s_count) + L"\\";
        CreateDirectoryW(m_folder.c_str(), nullptr);
        DeleteFileW((m_folder + L"settings.zav").c_str());
        m_bus = new Services::CServicesManager();
        // No GUI service is created in this fixture, so the event that belongs to it is registered
        // by hand.
        m_bus->RegisterEvent(GUID_Gui, CZavString(L"Lan changed"));
        m_store = new Services::CSettingsStore(m_bus, CZavString((m_folder + L"settings.zav").c_str()));
        m_core = new Services::CCoreService(m_bus);
        m_net = new Services::CNetworkManager(m_bus);
        m_cl = new Services::CContactListData(m_bus);
        m_pm = new Services::CProtocolsManager(m_bus);
        m_program = new CProgram(m_bus);
        m_bus->FireLoaded();
        ASSERT_EQ(5u, m_pm->GetProtocolCount()) << "the Jabber plug-in is not in the Protos tree";
    }
    // The protocols manager goes first, while the listener, the contact list and the network it
    // works with still exist. The listener has to go before the bus, because its destructor calls
    // it. The file is deleted before the folder, since RemoveDirectoryW only removes an empty one.
    void TearDown() override
    {
        delete m_pm;
        delete m_program;
        delete m_cl;
        delete m_net;
        delete m_core;
        delete m_store;
        m_bus->Shutdown();
        delete m_bus;
        DeleteFileW((m_folder + L"settings.zav").c_str());
        RemoveDirectoryW(m_folder.c_str());
    }

    void SetString(unsigned int id, const wchar_t* key, const std::wstring& value)
    {
        CZavString v(value.c_str());
        m_pm->SetAccountString(id, CZavString(key), &v);
    }
    // An account of the user on the plain ejabberd port (or another port in front of it).
    unsigned int Account(const std::wstring& user, unsigned int port)
    {
        // The domain zav.test needs no DNS entry, because the manual connection settings lead to
        // 127.0.0.1. The password follows from the name, for instance heidi-pw for heidi, and must
        // match the account set up on the server.
        unsigned int id = m_pm->CreateAccount(GUID_ProtoJabber);
        SetString(id, L"Account name", user);
        SetString(id, L"Account server", L"zav.test");
        SetString(id, L"Account password", user + L"-pw");
        SetString(id, L"Manual connection server", L"127.0.0.1");
        unsigned int p = port;
        m_pm->SetAccountDWord(id, CZavString(L"Manual connection port"), &p);
        // Without compression the stream through the relay stays readable text, which the search
        // in its log depends on.
        unsigned char off = 0;
        m_pm->SetAccountByte(id, CZavString(L"Compression"), &off);
        return id;
    }
    // Waits for the status event and not for the roster, so tests that need a contact have to poll
    // for it afterwards. Status 4 is reported back as 3, so GoOnline(id, 4) waits for 3; other
    // values are expected unchanged.
    bool GoOnline(unsigned int id, unsigned int status = 2)
    {
        m_pm->SetStatus(id, status);
        unsigned int state = status == 4 ? 3 : status;
        return m_program->WaitFor([&] { return m_program->accountStatus[id] == state; });
    }
    // The account's host contacts by JID.
    std::map<std::wstring, unsigned int> Contacts(unsigned int id)
    {
        // The 64 is no limit: the big roster test gets 3000 contacts through this array.
        CZavArray<CLItemRef> items(64);
        m_cl->GetAccountItems(id, items);
        std::map<std::wstring, unsigned int> out;
        // Entries without a contact id are left out. Two contacts with the same JID would collapse
        // into one entry holding the later id, so the size of the map counts distinct JIDs.
        for (int i = 0; i < items.GetCount(); ++i)
            if (items[i].contactId)
                out[ItemString(items[i].contactId, L"Account name")] = items[i].contactId;
        return out;
    }
    std::wstring ItemString(unsigned int item, const wchar_t* key)
    {
        CZavString v;
        m_cl->GetItemString(item, CZavString(key), v);
        return Wide(v);
    }
    // Group 0 means that the contact lies at the top level; it has no name to look up and gives an
    // empty string.
    std::wstring GroupOf(unsigned int contact)
    {
        unsigned int g = m_cl->GetContactGroup(contact);
        return g ? ItemString(g, L"Account name") : L"";
    }
    // The -1 keeps a value that was never stored apart from a stored 0, which the roster tests
    // expect after a removal.
    int Subscription(unsigned int contact)
    {
        unsigned char b = 0;
        return m_cl->GetItemByte(contact, CZavString(L"Subscription"), &b) ? b : -1;
    }
    // For state that is asked from the services. Unlike WaitFor it holds no lock, so a condition
    // that reads the program's containers would have to take it. The last call after the loop
    // gives the condition one more chance once the time is up.
    template <class F> bool Eventually(F condition, unsigned int ms = 15000)
    {
        for (unsigned int waited = 0; waited < ms; waited += 20)
        {
            if (condition())
                return true;
            Sleep(20);
        }
        return condition();
    }
    // The tests compare this number with the icons in menus and messages, which works because
    // adding the same file again yields the same image number.
    int ImageOf(const wchar_t* file)
    {
        return m_core->AddImage(GUID_ProtoJabber, CZavString(file));
    }

    // Shared by the tests of the process, as the fixture object itself is made anew for each of
    // them.
    static int s_count;
    std::wstring m_folder;
    Services::CServicesManager* m_bus = nullptr;
    Services::CSettingsStore* m_store = nullptr;
    Services::CCoreService* m_core = nullptr;
    Services::CNetworkManager* m_net = nullptr;
    Services::CContactListData* m_cl = nullptr;
    Services::CProtocolsManager* m_pm = nullptr;
    CProgram* m_program = nullptr;
};
int XmppSession::s_count = 0;

// Searches one level only; for a sub-menu it is called again with that menu. The pointer leads
// into the menu's own items, so the menu must outlive it and stay unchanged.
const CPopupMenuItem* FindItem(const CPopupMenu& menu, const std::wstring& text)
{
    for (int i = 0; i < menu.m_items.GetCount(); ++i)
        if (Wide(menu.m_items[i].m_sText) == text)
            return &menu.m_items[i];
    return nullptr;
}

// A request to subscribe reaches the host as an ordinary message with a built-in text and a
// special icon, and both directions are then settled through menu callbacks. The account has to be
// online before the peer asks, so that the message list starts out empty.
TEST_F(XmppSession, SubscriptionBothWays)
{
    NEED_PORT(port, "ZAV_XMPP_EJABBERD");
    NEED_PORT(peerPort, "ZAV_XMPP_PEER");
    unsigned int id = Account(L"heidi", port);
    ASSERT_TRUE(GoOnline(id));
    CPeer ivy;
    ASSERT_TRUE(ivy.Login(peerPort, "ivy@zav.test/peer", "ivy-pw"));
    ASSERT_TRUE(ivy.Raw("<presence to='heidi@zav.test' type='subscribe'/>"));
    ASSERT_TRUE(m_program->WaitFor([&] { return !m_program->messages.empty(); }));
    CMessageRecord request;
    {
        // Copied under the lock, since a further message could move the vector's storage while it
        // is being read.
        CZavLock lock(m_program->m_lock);
        request = m_program->messages[0];
    }
    CZavString text31;
    XmppBuiltInText(TextAuthRequest, text31);
    EXPECT_EQ(Wide(text31), Wide(request.m_sText));
    EXPECT_EQ(static_cast<unsigned int>(ImageOf(L"gox_authorization_request.png")), request.m_nIcon);
    // The sender has a contact number before anything is accepted, and the menus below need it.
    unsigned int contact = request.m_nContact;
    ASSERT_NE(0u, contact);
    EXPECT_EQ(L"ivy@zav.test", ItemString(contact, L"Account name"));

    // Accepted through the message window's "Authorization" sub-menu, called from this thread.
    CPopupMenu menu;
    ASSERT_TRUE(m_pm->InitMessageWindowMenu(id, contact, &menu));
    const CPopupMenuItem* auth = FindItem(menu, L"Authorization");
    ASSERT_TRUE(auth && auth->m_pSubMenu);
    // Without an icon the comparison is made with -1 and fails with a message, instead of reading
    // past the array.
    EXPECT_EQ(ImageOf(L"gox_authorization_request.png"), auth->m_icons.GetCount() ? auth->m_icons[0] : -1);
    const CPopupMenuItem* accept = FindItem(*auth->m_pSubMenu, L"Accept");
    ASSERT_TRUE(accept && accept->m_pCallback);
    // The item carries both the function and its context, so this is the same call that a tap on
    // the menu would lead to.
    accept->m_pCallback(contact, accept->m_pContext);
    // XML attributes have no fixed order, so both orders are allowed. The [^>]* keeps the match
    // inside a single tag.
    EXPECT_NE("", ivy.Wait("type=\"subscribed\"[^>]*from=\"heidi@zav.test|from=\"heidi@zav.test[^>]*type=\"subscribed\""));

    // The account asks back through the contact menu; the peer grants it.
    CPopupMenu contactMenu;
    ASSERT_TRUE(m_pm->InitContactMenu(id, contact, &contactMenu));
    const CPopupMenuItem* ask = FindItem(contactMenu, L"Request authorization");
    ASSERT_TRUE(ask && ask->m_pCallback);
    EXPECT_EQ(ImageOf(L"gox_authorization_request.png"), ask->m_icons.GetCount() ? ask->m_icons[0] : -1);
    ask->m_pCallback(contact, ask->m_pContext);
    // The JID is looked up again in each round, and count comes first, because [] on a missing key
    // would add an entry with contact 0. The subscription ends as 3, which stands for both
    // directions.
    ASSERT_TRUE(Eventually([&] {
        auto c = Contacts(id);
        return c.count(L"ivy@zav.test") && Subscription(c[L"ivy@zav.test"]) == 3;
    })) << Subscription(Contacts(id)[L"ivy@zav.test"]);
    // Read again and not taken over from the request, so the checks below follow whichever contact
    // the list holds under this JID now.
    contact = Contacts(id)[L"ivy@zav.test"];
    EXPECT_EQ(L"General", GroupOf(contact)) << "the server's push put the contact into the roster";
    CContactStatusInfo info;
    ASSERT_TRUE(m_pm->GetContactStatusInfo(id, contact, &info));
    EXPECT_EQ(0, info.m_extraIcons.GetCount()) << "no authorization overlay with both";
    // The peer's presence now reaches the account.
    ASSERT_TRUE(ivy.Raw("<presence><show>away</show></presence>"));
    // The peer's away arrives in the host as status 11.
    EXPECT_TRUE(m_program->WaitFor([&] { return m_program->statuses[contact] == 11; }));
    m_pm->SetStatus(id, 0);
}

// Covers a message in each direction. Incoming, the plug-in must unescape the text, confirm it and
// send the delivered event; outgoing, it must escape the text and tie the peer's event back to the
// host's own message id.
TEST_F(XmppSession, ChatsBothWaysWithReceiptsAndEvents)
{
    NEED_PORT(port, "ZAV_XMPP_EJABBERD");
    NEED_PORT(peerPort, "ZAV_XMPP_PEER");
    unsigned int id = Account(L"judy", port);
    ASSERT_TRUE(GoOnline(id));
    // Being online does not mean that the roster has been read, so the contact is polled for. Both
    // ken and his group Friends come from the roster the server holds for judy.
    ASSERT_TRUE(Eventually([&] { return Contacts(id).count(L"ken@zav.test") == 1; }));
    unsigned int ken = Contacts(id)[L"ken@zav.test"];
    EXPECT_EQ(L"Friends", GroupOf(ken));
    CPeer peer;
    ASSERT_TRUE(peer.Login(peerPort, "ken@zav.test/desk", "ken-pw"));
    EXPECT_TRUE(m_program->WaitFor([&] { return m_program->statuses[ken] == 2; }));
    // Escapes, a line end, a receipt request and a delivered request from the peer.
    ASSERT_TRUE(peer.Raw("<message to='judy@zav.test' id='k1' type='chat'><body>a &lt;b&gt; &amp; c&#10;two</body>"
                         "<request xmlns='urn:xmpp:receipts'/><x xmlns='jabber:x:event'><delivered/></x></message>"));
    ASSERT_TRUE(m_program->WaitFor([&] { return !m_program->messages.empty(); }));
    {
        // The entities become plain characters, and the single line feed becomes CR LF, the line
        // end the host uses.
        CZavLock lock(m_program->m_lock);
        EXPECT_EQ(L"a <b> & c\r\ntwo", Wide(m_program->messages[0].m_sText));
        EXPECT_EQ(ken, m_program->messages[0].m_nContact);
    }
    // The receipt has to name the id of the message it confirms, here k1.
    std::string receipt = peer.Wait("<received xmlns=\"urn:xmpp:receipts\"");
    EXPECT_NE(std::string::npos, receipt.find("id=\"k1\"")) << receipt;
    EXPECT_NE("", peer.Wait("<x xmlns=\"jabber:x:event\"><delivered ?/><id>k1</id>")) << "the delivered event";

    // The host's message: escaped, one LF for CR LF, events asked for; the peer's raw
    // "delivered" acknowledges the host's message id.
    peer.Mark();
    CMessageRecord m;
    m.m_nContact = ken;
    m.m_nMessageId = 4242;
    m.m_sText = CZavString(L"x < y & \"z\"\r\nnext");
    m_pm->SendMessage(id, &m, true);
    // The receipt and the delivered event were messages from judy too. Only the mark set before
    // sending keeps this pattern from matching one of them.
    std::string sent = peer.Wait("<message[^>]*from=\"judy@zav.test");
    ASSERT_NE("", sent);
    // The peer shows line ends as a backslash and a letter.
    EXPECT_TRUE(std::regex_search(sent, std::regex("<body>x &lt; y &amp; (\"|&quot;)z(\"|&quot;)\\\\nnext</body>")))
        << sent;
    EXPECT_TRUE(std::regex_search(
        sent, std::regex("<x xmlns=\"jabber:x:event\"><composing ?/><delivered ?/><offline ?/></x>")))
        << sent;
    // The match holds iterators into the string it searched, so it needs a named string that lives
    // as long as the match is used.
    std::smatch number;
    std::string sentCopy = sent;
    // The id on the wire is one the plug-in makes itself, zav_ and a number. The host's 4242 never
    // leaves the machine, so the acknowledgement proves that the plug-in kept the link between the
    // two.
    ASSERT_TRUE(std::regex_search(sentCopy, number, std::regex("id=\"(zav_[0-9]+)\""))) << sent;
    ASSERT_TRUE(peer.Raw("<message to='judy@zav.test'><x xmlns='jabber:x:event'><delivered/><id>" + number[1].str() +
                         "</id></x></message>"));
    // Exactly one acknowledgement: a doubled one would fail here if it arrived before the check.
    EXPECT_TRUE(m_program->WaitFor([&] { return m_program->acks.size() == 1 && m_program->acks[0] == 4242; }));
    m_pm->SetStatus(id, 0);
}

TEST_F(XmppSession, PushesFromASecondResourceAndForgeries)
{
    // The account connects through the relay and not directly, because the end of the test reads
    // what the account sent from the relay's log.
    NEED_PORT(relayPort, "ZAV_XMPP_RELAY");
    NEED_PORT(peerPort, "ZAV_XMPP_PEER");
    std::string dir = Env("ZAV_XMPP_PEER_DIR");
    unsigned int id = Account(L"liam", relayPort);
    ASSERT_TRUE(GoOnline(id));
    CPeer second;
    // A second resource of the same account. A change it makes to the roster is stored by the
    // server and pushed to the plug-in, which is how the steps below reach the account.
    ASSERT_TRUE(second.Login(peerPort, "liam@zav.test/second", "liam-pw"));
    // The steps add a contact, rename it and move it. The last one names two groups, of which the
    // host's list takes the first, Mates.
    struct Step
    {
        const char* item;
        const wchar_t* alias;
        const wchar_t* group;
        int subscription;
    } steps[] = {
        {"<item jid='mia@zav.test' name='Mia'><group>Pals</group></item>", L"Mia", L"Pals", 0},
        {"<item jid='mia@zav.test' name='Mia M'><group>Pals</group></item>", L"Mia M", L"Pals", 0},
        {"<item jid='mia@zav.test' name='Mia M'><group>Mates</group><group>Chess</group></item>", L"Mia M", L"Mates", 0},
    };
    int n = 0;
    for (const Step& s : steps)
    {
        std::string iq = "<iq type='set' id='r" + std::to_string(++n) + "'><query xmlns='jabber:iq:roster'>" + s.item +
                         "</query></iq>";
        ASSERT_TRUE(second.Raw(iq));
        EXPECT_NE("", second.Wait("type=\"result\"[^>]*id=\"r" + std::to_string(n) + "\"|id=\"r" + std::to_string(n) +
                                  "\"[^>]*type=\"result\""));
        // Alias and group are checked in the same round, so a list that has taken over only one of
        // them is not yet accepted.
        EXPECT_TRUE(Eventually([&] {
            auto c = Contacts(id);
            return c.count(L"mia@zav.test") && ItemString(c[L"mia@zav.test"], L"CL Alias") == s.alias &&
                   GroupOf(c[L"mia@zav.test"]) == s.group;
        })) << s.item;
    }
    unsigned int mia = Contacts(id)[L"mia@zav.test"];
    // A forged push from another user changes nothing and is refused.
    {
        // The sender is a contact that is really on the roster, so knowing the JID must not be
        // enough to accept a push; only the account's own server may send one.
        CPeer mallory;
        ASSERT_TRUE(mallory.Login(peerPort, "mia@zav.test/evil", "mia-pw"));
        ASSERT_TRUE(mallory.Raw("<iq type='set' id='forged' to='liam@zav.test/Zav PDA'><query xmlns='jabber:iq:roster'>"
                                "<item jid='mia@zav.test' name='Owned' subscription='both'><group>Evil</group></item>"
                                "<item jid='evil@zav.test' subscription='both'/></query></iq>"));
        // The push was addressed to the full JID with its resource, so the server hands it on and
        // the refusal comes from the plug-in itself.
        std::string refused = mallory.Wait("id=\"forged\"");
        EXPECT_NE(std::string::npos, refused.find("service-unavailable")) << refused;
        // A roster result nobody asked for from the peer changes nothing either.
        ASSERT_TRUE(mallory.Raw("<iq type='result' id='zav_3' to='liam@zav.test/Zav PDA'><query xmlns='jabber:iq:roster'>"
                                "<item jid='evil2@zav.test' subscription='both'/></query></iq>"));
        // That nothing changes cannot be polled for, so a fixed pause gives the forged result time
        // to arrive before the list is checked.
        Sleep(300);
        EXPECT_EQ(0u, Contacts(id).count(L"evil@zav.test"));
        EXPECT_EQ(0u, Contacts(id).count(L"evil2@zav.test"));
        EXPECT_EQ(L"Mia M", ItemString(mia, L"CL Alias"));
        EXPECT_EQ(L"Mates", GroupOf(mia));
    }
    // Removed on the second resource: the subscription drops to 0 and the contact stays.
    ASSERT_TRUE(second.Raw("<iq type='set' id='r9'><query xmlns='jabber:iq:roster'><item jid='mia@zav.test' "
                           "subscription='remove'/></query></iq>"));
    EXPECT_NE("", second.Wait("id=\"r9\""));
    // The answer to the second resource and the push to the account travel on separate
    // connections, and the first may arrive before the second.
    Sleep(300);
    // The same number as before: the contact was kept, not deleted and created again.
    EXPECT_EQ(mia, Contacts(id)[L"mia@zav.test"]);
    EXPECT_EQ(0, Subscription(mia));
    // Every push was answered: the account's bytes through the relay hold the results.
    // This test's connection is the relay's newest.
    std::string log;
    // The logs are numbered from 1 without gaps, and the loop stops at the first one missing. Each
    // round overwrites the text, so with relay-1 to relay-3 present the third is what remains.
    for (int i = 1; i < 200; ++i)
    {
        std::ifstream f(dir + "\\relay-" + std::to_string(i) + ".log", std::ios::binary);
        if (!f)
            break;
        std::stringstream s;
        s << f.rdbuf();
        log = s.str();
    }
    std::regex result("<iq type='result' id='[^']+'/>");
    auto begin = std::sregex_iterator(log.begin(), log.end(), result);
    // Three steps and the removal make four pushes, each needing a result. More are allowed, as
    // other requests may have been answered as well. The forged push is not among them: its reply
    // is an error, checked next.
    EXPECT_GE(std::distance(begin, std::sregex_iterator()), 4) << log.substr(0, 3000);
    EXPECT_NE(std::string::npos, log.find("<service-unavailable")) << "the forged push was refused";
    m_pm->SetStatus(id, 0);
}

// The peer logs in first, so it would receive the account's presence if that were sent out on
// login.
TEST_F(XmppSession, InvisibleAndTheOwnPresence)
{
    NEED_PORT(port, "ZAV_XMPP_EJABBERD");
    NEED_PORT(peerPort, "ZAV_XMPP_PEER");
    CPeer omar;
    ASSERT_TRUE(omar.Login(peerPort, "omar@zav.test/peer", "omar-pw"));
    unsigned int id = Account(L"nina", port);
    ASSERT_TRUE(GoOnline(id, 3));
    ASSERT_TRUE(Eventually([&] { return Contacts(id).count(L"omar@zav.test") == 1; }));
    unsigned int contact = Contacts(id)[L"omar@zav.test"];
    EXPECT_TRUE(m_program->WaitFor([&] { return m_program->statuses[contact] == 2; })) << "the account sees the peer";
    // A fixed wait, because the test is for a stanza that must not come.
    Sleep(1000);
    EXPECT_EQ(0, omar.Count("<presence[^>]*from=\"nina@zav.test")) << "the peer sees nobody";
    {
        // Going invisible must not have raised a warning in the host either.
        CZavLock lock(m_program->m_lock);
        EXPECT_TRUE(m_program->warnings.empty());
    }
    // Visible again: the peer sees the own presence with its capabilities.
    m_pm->SetStatus(id, 13);
    // The peer saw nothing of nina so far, so the first match is the presence sent on becoming
    // visible.
    std::string p = omar.Wait("<presence[^>]*from=\"nina@zav.test");
    ASSERT_NE("", p);
    EXPECT_NE(std::string::npos, p.find("<priority>0</priority>")) << p;
    EXPECT_TRUE(std::regex_search(p, std::regex("<c xmlns=\"http://jabber.org/protocol/caps\" "
                                                "node=\"http://zavpda.ru/caps\" ver=\"0.1.1.1\" ?/>")))
        << p;
    // Host status 13 has no counterpart of its own in the standard presence. It goes out as dnd
    // for other clients, with the additional element and its value 8 for those that know it.
    EXPECT_NE(std::string::npos, p.find("<show>dnd</show>")) << p;
    EXPECT_TRUE(std::regex_search(p, std::regex("<x xmlns=\"zav:x:status\" value=\"8\" ?/>"))) << p;
    m_pm->SetStatus(id, 0);
}

TEST_F(XmppSession, BigRosterFillsTheList)
{
    NEED_PORT(port, "ZAV_XMPP_EJABBERD");
    NEED_PORT(peerPort, "ZAV_XMPP_PEER");
    // This must be the exact size of grace's roster at the end, so the user may hold no other
    // contacts on the server.
    const int kItems = 3000;
    {
        CPeer seeder;
        ASSERT_TRUE(seeder.Login(peerPort, "grace@zav.test/seed", "grace-pw"));
        std::string batch;
        // One contact per roster set, spread over the groups G0 to G19 with 150 in each; contact
        // 41, for instance, lands in G1.
        for (int i = 0; i < kItems; ++i)
        {
            batch += "<iq type='set' id='s" + std::to_string(i) + "'><query xmlns='jabber:iq:roster'><item jid='c" +
                     std::to_string(i) + "@big.test' name='Contact " + std::to_string(i) + "'><group>G" +
                     std::to_string(i % 20) + "</group></item></query></iq>";
            // Many stanzas go into one line to the script, as waiting for an answer after each
            // would be slow. The last contact flushes whatever is left.
            if (batch.size() > 100000 || i == kItems - 1)
            {
                ASSERT_TRUE(seeder.Raw(batch));
                batch.clear();
            }
        }
        // The server handles a connection's stanzas in order, so the result for the last id,
        // s2999, means that the earlier sets are done. Only then may the seeder log off.
        ASSERT_NE("", seeder.Wait("id=\"s" + std::to_string(kItems - 1) + "\"", 60));
    }
    unsigned int id = Account(L"grace", port);
    // The clock starts before the status is set, so the time covers connecting and logging in as
    // well as reading the roster.
    auto start = std::chrono::steady_clock::now();
    m_pm->SetStatus(id, 2);
    ASSERT_TRUE(Eventually([&] { return Contacts(id).size() == static_cast<size_t>(kItems); }, 60000))
        << Contacts(id).size();
    // Printed for information only; the limit that can fail the test is the 60 seconds above. The
    // polling adds its own share, as each round builds the whole map anew.
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    printf("roster of %d items: %.0f ms from login to a filled list\n", kItems, ms);
    m_pm->SetStatus(id, 0);
}
}

namespace
{
// Prepares a roster on the server and a differing list in the host, then checks which side wins
// for each entry after login. The renaming at the end goes the other way, from the host to the
// server.
TEST_F(XmppSession, ReconciliationAfterLogin)
{
    NEED_PORT(port, "ZAV_XMPP_EJABBERD");
    NEED_PORT(peerPort, "ZAV_XMPP_PEER");
    CPeer seed;
    ASSERT_TRUE(seed.Login(peerPort, "frank@zav.test/seed", "frank-pw"));
    // One item per roster set, as the server wants it.
    const char* items[] = {"<item jid='p1@zav.test'/>", "<item jid='p2@zav.test' name='Two'><group>Trio</group></item>",
                           "<item jid='p3@zav.test'><group>Trio</group></item>",
                           "<item jid='p4@zav.test'><group>Trio</group><group>Chess</group></item>"};
    int n = 0;
    for (const char* item : items)
        ASSERT_TRUE(seed.Raw("<iq type='set' id='p" + std::to_string(++n) + "'><query xmlns='jabber:iq:roster'>" + item +
                             "</query></iq>"));
    ASSERT_NE("", seed.Wait("id=\"p4\""));
    unsigned int id = Account(L"frank", port);
    // The new account's list has to exist before groups and contacts can be added to it by hand.
    ASSERT_TRUE(Eventually([&] {
        CZavArray<CLItemRef> items(4);
        return m_cl->GetAccountItems(id, items);
    }));
    // What the host list held from an earlier session.
    unsigned int old = m_cl->AddGroup(id);
    m_cl->SetItemString(old, CZavString(L"Account name"), CZavString(L"Old"));
    unsigned int gone = m_cl->AddContact(id, old);
    m_cl->SetItemString(gone, CZavString(L"Account name"), CZavString(L"gone@zav.test"));
    unsigned int top = m_cl->AddContact(id, 0);
    m_cl->SetItemString(top, CZavString(L"Account name"), CZavString(L"stranger@zav.test"));
    ASSERT_TRUE(GoOnline(id));
    // p1 to p4 from the server and the stranger make five. The contact inside the old group is
    // dropped because the server no longer lists it; the one at the top level stays, as it was
    // never part of the roster.
    ASSERT_TRUE(Eventually([&] { return Contacts(id).size() == 5; })) << Contacts(id).size();
    auto c = Contacts(id);
    // An item without a group goes into General, and one without a name is shown by the part of
    // its JID before the @, here p1.
    EXPECT_EQ(L"General", GroupOf(c[L"p1@zav.test"]));
    EXPECT_EQ(L"p1", ItemString(c[L"p1@zav.test"], L"CL Alias"));
    EXPECT_EQ(L"Trio", GroupOf(c[L"p4@zav.test"]));
    EXPECT_EQ(L"Two", ItemString(c[L"p2@zav.test"], L"CL Alias"));
    // Still the number given out by hand, so the stranger's entry was left alone.
    EXPECT_EQ(top, c[L"stranger@zav.test"]);
    EXPECT_EQ(0u, c.count(L"gone@zav.test"));
    // An account of 0 shows that the item no longer exists.
    EXPECT_TRUE(Eventually([&] { return m_cl->GetItemAccount(old) == 0; })) << "the group no item names is gone";

    // Renaming the group of three: three roster sets, which the server pushes to the other resource.
    seed.Mark();
    unsigned int trio = m_cl->GetContactGroup(c[L"p2@zav.test"]);
    ASSERT_TRUE(m_pm->RenameGroup(id, trio, CZavString(L"Band")));
    // The seeding already produced pushes for the same JIDs under Trio. The mark set before the
    // renaming keeps Wait from returning one of those.
    for (const char* jid : {"p2", "p3", "p4"})
    {
        std::string push = seed.Wait(std::string("<item[^>]*jid=\"") + jid + "@zav.test\"");
        EXPECT_NE(std::string::npos, push.find("<group>Band</group>")) << push;
        // A roster set replaces the whole item on the server, so a renaming that sent only the new
        // name would lose p4's second group.
        if (std::string(jid) == "p4")
            EXPECT_NE(std::string::npos, push.find("<group>Chess</group>")) << "the second group stays: " << push;
    }
    EXPECT_EQ(L"Band", ItemString(trio, L"CL Alias"));
    m_pm->SetStatus(id, 0);
}
}

namespace
{
// Reading a contact's vCard and changing the own one. Since a vCard is replaced as a whole on the
// server, the plug-in must send back what it has no field for, or saving one name would wipe the
// photo.
TEST_F(XmppSession, VCardsOfTheContactAndTheOwnPublish)
{
    NEED_PORT(port, "ZAV_XMPP_EJABBERD");
    NEED_PORT(peerPort, "ZAV_XMPP_PEER");
    {
        // The block logs both peers off before the account connects; the vCards stay on the
        // server.
        CPeer quinn;
        ASSERT_TRUE(quinn.Login(peerPort, "quinn@zav.test/peer", "quinn-pw"));
        ASSERT_TRUE(quinn.Raw("<iq type='set' id='v1'><vCard xmlns='vcard-temp'><FN>Quinn Q</FN><NICKNAME>qq</NICKNAME>"
                              "<TEL><CELL/><NUMBER>+1 555</NUMBER></TEL><BDAY>1985-04-03</BDAY></vCard></iq>"));
        ASSERT_NE("", quinn.Wait("id=\"v1\""));
        // What the own vCard holds beyond the details keys: a photo and a second number.
        CPeer before;
        ASSERT_TRUE(before.Login(peerPort, "pat@zav.test/seed", "pat-pw"));
        ASSERT_TRUE(before.Raw("<iq type='set' id='v2'><vCard xmlns='vcard-temp'><FN>Pat Old</FN>"
                               "<PHOTO><TYPE>image/png</TYPE><BINVAL>iVBORw0KGgo=</BINVAL></PHOTO>"
                               "<TEL><HOME/><NUMBER>111</NUMBER></TEL><TEL><HOME/><NUMBER>222</NUMBER></TEL></vCard></iq>"));
        ASSERT_NE("", before.Wait("id=\"v2\""));
    }
    unsigned int id = Account(L"pat", port);
    ASSERT_TRUE(GoOnline(id));
    ASSERT_TRUE(Eventually([&] { return Contacts(id).count(L"quinn@zav.test") == 1; }));
    unsigned int quinn = Contacts(id)[L"quinn@zav.test"];

    CPageArray contactPages(7);
    // Asking for the pages also starts the request for the vCard. The pages are not shown here,
    // only counted and deleted, while the values are read from the contact's items once the event
    // has come.
    m_pm->GetContactDetailsDlgInfo(id, quinn, &contactPages);
    EXPECT_EQ(7, contactPages.GetCount());
    // The pages belong to the caller. They are cast back to their class first, so that delete runs
    // its destructor.
    for (int i = 0; i < contactPages.GetCount(); ++i)
        delete static_cast<UI::CZavWMUI_SettingsPan*>(contactPages[i]);
    ASSERT_TRUE(m_program->WaitFor([&] { return m_program->contactDetails.size() == 1; }));
    EXPECT_EQ(L"qq", ItemString(quinn, L"Jabber: nick name"));
    EXPECT_EQ(L"Quinn Q", ItemString(quinn, L"Jabber: display name"));
    EXPECT_EQ(L"+1 555", ItemString(quinn, L"Jabber: cell phone"));
    // The birthday is split into parts stored as numbers, so 1985-04-03 gives the word 1985 for
    // the year.
    unsigned short year = 0;
    EXPECT_TRUE(m_cl->GetItemWord(quinn, CZavString(L"Jabber: birth year"), &year));
    EXPECT_EQ(1985, year);

    // The own pages: the vCard is fetched, one field changed, the pages saved.
    CPageArray own(7);
    m_pm->GetAccountDetailsDlgInfo(id, &own);
    ASSERT_EQ(7, own.GetCount());
    // The wait comes before the pages are created, so the fetched values are in the account's
    // settings by the time there are controls to fill.
    ASSERT_TRUE(m_program->WaitFor([&] { return m_program->ownDetails == 1; }));
    CZavString fn;
    m_pm->GetAccountString(id, CZavString(L"Jabber: display name"), fn);
    EXPECT_EQ(L"Pat Old", Wide(fn));
    // The pages need a parent window to be created in. Without WS_VISIBLE this one never appears
    // on the screen.
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    std::vector<UI::CZavWMUI_SettingsPan*> pages;
    for (int i = 0; i < own.GetCount(); ++i)
    {
        pages.push_back(static_cast<UI::CZavWMUI_SettingsPan*>(own[i]));
        ASSERT_TRUE(pages.back()->Create(parent));
    }
    // The control behind the display name: its text must turn up as FN in the published card.
    SetWindowTextW(static_cast<UI::CZavWMUI_Dlg*>(pages[0])->GetDlgItem(1003), L"Pat New");
    for (UI::CZavWMUI_SettingsPan* page : pages)
        EXPECT_EQ(1, page->DoDataExchange(1));
    // Deleted only after the last page has been saved, and before the parent window is destroyed.
    for (UI::CZavWMUI_SettingsPan* page : pages)
        delete page;
    DestroyWindow(parent);

    CPeer after;
    ASSERT_TRUE(after.Login(peerPort, "pat@zav.test/check", "pat-pw"));
    std::string card;
    // Saving does not wait for the server, so the card is fetched again until the new name shows,
    // at most 50 times. A new id and a new mark in each round keep an older answer from being
    // taken for the current one. The last card is kept for the failure messages.
    for (int attempt = 0; attempt < 50 && card.find("Pat New") == std::string::npos; ++attempt)
    {
        Sleep(100);
        after.Mark();
        ASSERT_TRUE(after.Raw("<iq type='get' id='g" + std::to_string(attempt) + "'><vCard xmlns='vcard-temp'/></iq>"));
        card = after.Wait("id=\"g" + std::to_string(attempt) + "\"");
    }
    EXPECT_NE(std::string::npos, card.find("<FN>Pat New</FN>")) << card;
    EXPECT_NE(std::string::npos, card.find("<BINVAL>iVBORw0KGgo=</BINVAL>")) << "the photo survives: " << card;
    EXPECT_NE(std::string::npos, card.find("111")) << "the second number survives: " << card;
    EXPECT_NE(std::string::npos, card.find("222")) << card;
    m_pm->SetStatus(id, 0);
}
}
