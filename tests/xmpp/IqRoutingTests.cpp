// iq routing: requests to handlers, replies matched by number and sender, expiry on a test
// clock (also across the tick count's wrap), service-unavailable answers.
#include "XmppTestUtil.h"
#include "IqRouting.h"

namespace
{
// The pending table reads this through TestTick, so a test moves time by assignment and needs no
// sleep.
uint32_t g_now = 0;
uint32_t TestTick()
{
    return g_now;
}

// Records each answer as text and plays the account's identity: its domain, its bare JID and the
// full JID it was bound to. The vectors live as long as the host, so the returned pointers stay
// valid during routing.
struct Host : MIqRoutingHost
{
    std::vector<std::string> sent;
    std::vector<unsigned short> domain = W16("example.com"), bare = W16("me@example.com"),
                                bound = W16("me@example.com/Zav PDA");
    void SendIqElement(CXmlElement* e) override
    {
        char* s = Serialize(e);
        sent.push_back(s);
        // Frees the serialized text; the element itself is not deleted here and stays with the
        // caller.
        delete[] s;
    }
    // One known contact with id 42; 0 means the sender is not a contact.
    uint32_t GetContactIdOf(const unsigned short* jid) override { return Utf16EqualsAscii(jid, "friend@x") ? 42 : 0; }
    const unsigned short* OwnDomain() override { return domain.data(); }
    const unsigned short* OwnBareJid() override { return bare.data(); }
    const unsigned short* OwnBoundJid() override { return bound.data(); }
};

// Turns each callback into one log line, so a test compares who was called, with what and in which
// order.
struct Calls
{
    std::vector<std::string> log;
    static void Request(void* owner, CXmlElement* stanza, const IqRequestInfo& info)
    {
        static_cast<Calls*>(owner)->log.push_back("req " + std::string(info.childName) + " from=" + U8(info.from) +
                                                 " contact=" + std::to_string(info.contactId) + " id=" + U8(info.id));
        (void)stanza;
    }
    static void Reply(void* owner, CXmlElement* stanza, uint32_t a, uint32_t b)
    {
        static_cast<Calls*>(owner)->log.push_back("reply " + U8(GetAttribute(stanza, "id")) + " " + std::to_string(a) +
                                                 "," + std::to_string(b));
    }
};

class IqRouting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock pointer is static, so it is set for each test and TearDown swaps it out again.
        CPendingIqTable::s_tick = TestTick;
        g_now = 1000;
        // The detail flags ask the router to fill in sender and contact id. The handler takes type
        // "set" with a "query" child of the roster namespace, so a "get" for the same child falls
        // through to the error answer.
        handlers.Register(Calls::Request, &calls, IqDetailSender | IqDetailContactId, IqTypeSet, "jabber:iq:roster",
                          "query");
    }
    void TearDown() override { CPendingIqTable::s_tick = GetTickCountThunk; }
    static uint32_t GetTickCountThunk() { return 0; }

    // Each call uses a new parser and a stream that is left open. The text may hold several
    // stanzas; each goes to RouteIq during Feed, while ctx is still on the stack.
    void Route(const std::string& xml)
    {
        CXmlStreamParser parser;
        struct Ctx
        {
            IqRouting* self;
        } ctx{this};
        parser.Init();
        parser.SetCallback(2, 1, [](CXmlElement* e, void* c) {
            IqRouting* t = static_cast<Ctx*>(c)->self;
            RouteIq(e, t->handlers, t->pending, t->host);
        }, &ctx);
        std::string s = "<stream:stream>" + xml;
        parser.Feed(s.data(), static_cast<int>(s.size()));
    }

    Host host;
    Calls calls;
    CIqHandlerRegistry handlers;
    CPendingIqTable pending;
};

TEST_F(IqRouting, RequestsTable)
{
    // An unhandled get or set is answered with service-unavailable, which copies "from" into "to"
    // and repeats the id where they exist. An iq with type "result" and a foreign id, or with no
    // type, is dropped without an answer. "SET" still reaches the handler, and "rosterx" shows
    // that the namespace is compared whole.
    struct
    {
        const char* xml;
        const char* call; // "" for none
        const char* reply; // "" for none
    } rows[] = {
        {"<iq type='set' id='p1' from='friend@x'><query xmlns='jabber:iq:roster'/></iq>",
         "req query from=friend@x contact=42 id=p1", ""},
        {"<iq type='SET' id='p2'><query xmlns='jabber:iq:roster'/></iq>", "req query from=(null) contact=0 id=p2", ""},
        {"<iq type='get' id='g1' from='a@b/c'><query xmlns='jabber:iq:roster'/></iq>", "",
         "<iq type='error' to='a@b/c' id='g1'><error type='cancel'><service-unavailable "
         "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>"},
        {"<iq type='set'><query/></iq>", "",
         "<iq type='error'><error type='cancel'><service-unavailable "
         "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>"},
        {"<iq type='get' id='x'/>", "",
         "<iq type='error' id='x'><error type='cancel'><service-unavailable "
         "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>"},
        {"<iq type='GET' id='y'><ping xmlns='urn:xmpp:ping'/></iq>", "", ""},
        {"<iq type='result' id='abc'/>", "", ""},
        {"<iq id='zav_1'><query xmlns='jabber:iq:roster'/></iq>", "", ""},
        {"<iq type='set' id='q'><query xmlns='jabber:iq:rosterx'/></iq>", "",
         "<iq type='error' id='q'><error type='cancel'><service-unavailable "
         "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>"},
    };
    for (auto& r : rows)
    {
        calls.log.clear();
        host.sent.clear();
        Route(r.xml);
        EXPECT_EQ(*r.call ? std::vector<std::string>{r.call} : std::vector<std::string>{}, calls.log) << r.xml;
        EXPECT_EQ(*r.reply ? std::vector<std::string>{r.reply} : std::vector<std::string>{}, host.sent) << r.xml;
    }
}

TEST_F(IqRouting, RepliesMatchNumberAndSender)
{
    struct
    {
        // With no "to", the reply may come without a sender or from the account's own server, bare
        // JID or bound JID. With a "to", the sender must be that JID. In both cases the part
        // before "/" ignores case and the resource does not: "friend@x/R" is no match for
        // "friend@x/r".
        const char* to;   // the request's "to", or null
        const char* from; // the reply's "from", or null
        bool delivered;
    } rows[] = {
        {nullptr, nullptr, true},
        {nullptr, "example.com", true},
        {nullptr, "me@example.com", true},
        {nullptr, "me@example.com/Zav PDA", true},
        {nullptr, "evil@example.com", false},
        {nullptr, "me@example.com/other", false},
        {nullptr, "ME@Example.COM", true},
        {nullptr, "me@example.com/zav pda", false},
        {"Friend@X/r", "friend@x/r", true},
        {"friend@x/r", "friend@x/R", false},
        {"friend@x/r", "friend@x/r", true},
        {"friend@x/r", "friend@x", false},
        {"friend@x/r", nullptr, false},
    };
    int number = 10;
    for (auto& r : rows)
    {
        calls.log.clear();
        // A new number for each row, 11 for the first, so that a reply can only match its own
        // request.
        ++number;
        std::vector<unsigned short> to = W16(r.to ? r.to : "");
        // The entry is found again by the id "zav_" plus the number. The vector with the address
        // stays alive until Route is done.
        pending.Add(number, 0, Calls::Reply, &calls, r.to ? to.data() : nullptr, 3, 4);
        std::string xml = "<iq type='result' id='zav_" + std::to_string(number) + "'" +
                          (r.from ? std::string(" from='") + r.from + "'" : std::string()) + "/>";
        Route(xml);
        EXPECT_EQ(r.delivered ? 1u : 0u, calls.log.size()) << xml << " to " << (r.to ? r.to : "(none)");
        // A forged reply leaves the entry for the real one.
        EXPECT_EQ(r.delivered ? 0 : 1, pending.Count());
        // Rows with a refused reply leave their entry behind; clearing it keeps the next row's
        // count right.
        pending.Clear();
    }
}

TEST_F(IqRouting, ExpiryOnTheTestClock)
{
    struct
    {
        const char* what;
        uint32_t start;
        // The limit of 120000 ms is inclusive. Across the wrap, a start of 0xFFFFFFFF - 50000 plus
        // 119000 reads 68999 on the clock, yet the unsigned difference is still 119000, so the
        // reply is delivered. Comparing the two ticks directly would go wrong here.
        uint32_t after;
        bool delivered;
    } rows[] = {
        {"119 s", 1000, 119000, true},
        {"121 s", 1000, 121000, false},
        {"exactly 120 s stays", 1000, 120000, true},
        {"119 s across the wrap", 0xFFFFFFFFu - 50000, 119000, true},
        {"121 s across the wrap", 0xFFFFFFFFu - 50000, 121000, false},
        {"right after start", 0, 5000, true},
    };
    for (auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        calls.log.clear();
        g_now = r.start;
        pending.Add(5, 0, Calls::Reply, &calls, nullptr);
        g_now = r.start + r.after;
        Route("<iq type='result' id='zav_5'/><iq type='result' id='zav_5'/>");
        // Delivered once; the duplicate is dropped.
        EXPECT_EQ(r.delivered ? 1u : 0u, calls.log.size());
        // The entry is gone in both cases: taken out by its reply, or dropped as expired.
        EXPECT_EQ(0, pending.Count());
    }
}

TEST_F(IqRouting, ReplaceKeyOverwrites)
{
    pending.Add(1, 4, Calls::Reply, &calls, nullptr, 1, 0);
    // Has the same key 4 as number 1 and takes its place; number 3 with key 0 is kept beside it,
    // which makes two.
    pending.Add(2, 4, Calls::Reply, &calls, nullptr, 2, 0);
    pending.Add(3, 0, Calls::Reply, &calls, nullptr, 3, 0);
    EXPECT_EQ(2, pending.Count());
    // The reply to number 1 finds no entry and is ignored. An "error" reply is delivered just like
    // a "result".
    Route("<iq type='result' id='zav_1'/><iq type='error' id='zav_2'/><iq type='result' id='zav_3'/>");
    EXPECT_EQ((std::vector<std::string>{"reply zav_2 2,0", "reply zav_3 3,0"}), calls.log);
}

// A handler may register another handler (it runs outside the registry's lock).
TEST_F(IqRouting, HandlersRunOutsideTheLock)
{
    // Its first call registers the handler that the second stanza needs, so a count of 2 shows
    // that the registration took effect at once.
    struct Reentrant
    {
        CIqHandlerRegistry* registry;
        int calls = 0;
        static void Handle(void* owner, CXmlElement*, const IqRequestInfo&)
        {
            Reentrant* r = static_cast<Reentrant*>(owner);
            ++r->calls;
            r->registry->Register(Handle, owner, 0, IqTypeGet, nullptr, "other");
        }
    } r{&handlers};
    // A null child name or namespace matches anything: this handler is chosen by namespace alone,
    // the one registered in Handle by child name alone.
    handlers.Register(Reentrant::Handle, &r, 0, IqTypeGet, "urn:xmpp:ping", nullptr);
    Route("<iq type='get' id='1'><ping xmlns='urn:xmpp:ping'/></iq><iq type='get' id='2'><other/></iq>");
    EXPECT_EQ(2, r.calls);
    // Both requests were handled, so no service-unavailable went out.
    EXPECT_TRUE(host.sent.empty());
}
}
