// The contact table, the presence rules and the capabilities cache, without an account.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "ContactTable.h"
#include "PresenceRules.h"
#include "CapsCache.h"
#include "XmppTestUtil.h"

namespace
{
// 65001 is the UTF-8 code page, so test literals are read as UTF-8 whatever the system's own code
// page is.
CZavString Z(const char* s)
{
    return CZavString(s, 65001);
}

// Copies the text out as UTF-8 before the buffer goes back through FreeBuffer; a null buffer
// becomes an empty string.
std::string S(const CZavString& s)
{
    char* b = s.GetBuffer(65001);
    std::string out(b ? b : "");
    s.FreeBuffer(b);
    return out;
}

// The first stanza of the text, handed to fn while the parser owns it.
template <class F> void WithStanza(const std::string& xml, F fn)
{
    // The callback is a lambda without captures, so that it converts to a plain function pointer;
    // fn therefore travels through the void pointer. Ctx lives on this stack frame, so the
    // callback has to run inside Feed.
    struct Ctx
    {
        F* fn;
    } ctx{&fn};
    CXmlStreamParser parser;
    parser.Init();
    parser.SetCallback(2, 1, [](CXmlElement* e, void* c) { (*static_cast<Ctx*>(c)->fn)(e); }, &ctx);
    // The stream element is opened and never closed: the stanza becomes its child, as on a live
    // connection, and inherits the jabber:client namespace.
    std::string all = "<stream:stream xmlns='jabber:client'>" + xml;
    parser.Feed(all.data(), static_cast<int>(all.size()));
}

TEST(ContactTable, LookupsIgnoreCaseAndResource)
{
    CContactTable t;
    CXmppContact* bob = t.FindOrAdd(0, Z("bob@zav.test/Phone"));
    ASSERT_TRUE(bob);
    // The resource is cut off when a kind-0 contact with an "@" in its JID is added.
    EXPECT_EQ("bob@zav.test", S(bob->jid));
    struct Row
    {
        const char* jid;
        bool found;
    } rows[] = {
        {"bob@zav.test", true},     {"BOB@Zav.Test", true},  {"Bob@zav.test/Other", true},
        {"bob@zav.test2", false},   {"bo@zav.test", false},  {"", false},
    };
    // Compares pointers: a row with found false passes when the lookup gives anything but this
    // record, null included.
    for (const Row& r : rows)
        EXPECT_EQ(r.found, t.Get(0, Z(r.jid)) == bob) << r.jid;
    // Find gives a position counted from 1: the first record is 1, not 0.
    EXPECT_EQ(1u, t.Find(0, Z("BOB@zav.test")));
    EXPECT_EQ(nullptr, t.Get(8, Z("bob@zav.test"))) << "another kind matches no roster record";
    // A gateway's JID keeps its resource, lookups compare the part before "/".
    CXmppContact* gw = t.FindOrAdd(0, Z("icq.gw/registered"));
    EXPECT_EQ("icq.gw/registered", S(gw->jid));
    EXPECT_EQ(gw, t.Get(0, Z("ICQ.gw")));
    EXPECT_EQ(gw, t.Get(0, Z("icq.gw/x")));
    EXPECT_EQ(gw, t.FindOrAdd(0, Z("icq.gw")));
    // Bob and the gateway. The FindOrAdd with the bare gateway name found the existing record
    // instead of adding a third.
    EXPECT_EQ(2, t.GetCount());
}

TEST(ContactTable, RemoveKeepsTheIndexRight)
{
    CContactTable t;
    // Record i gets contact id i + 1, so ids and positions agree at first: "u11" has id 12 and
    // stands at position 12.
    for (int i = 0; i < 3000; ++i)
        t.FindOrAdd(0, Z(("u" + std::to_string(i) + "@zav.test").c_str()))->contactId = static_cast<unsigned int>(i + 1);
    t.Remove(0, Z("U10@zav.test"));
    EXPECT_EQ(nullptr, t.Get(0, Z("u10@zav.test")));
    EXPECT_EQ(12u, t.GetContactId(Z("u11@zav.test")));
    // With "u10" gone, "u11" moves from position 12 to 11 while its contact id stays 12. An index
    // that still held the old positions would return a neighbour's record.
    EXPECT_EQ(11u, t.Find(0, Z("u11@zav.test"))) << "records behind the removed one move up";
    EXPECT_EQ(2999, t.GetCount());
    // A room makes a kind-0 lookup of its bare JID compare full JIDs.
    t.FindOrAdd(2, Z("room@conf.zav.test"));
    // Because the room is in the table, this kind-0 JID is taken for someone in that room: it
    // keeps its resource and is marked as a conference member. The full JID, still without regard
    // to case, then decides a match, so "/NICK" finds it and "/other" does not.
    CXmppContact* member = t.FindOrAdd(0, Z("room@conf.zav.test/nick"));
    ASSERT_TRUE(member);
    EXPECT_EQ(1u, member->conferenceMember);
    EXPECT_EQ("room@conf.zav.test/nick", S(member->jid));
    EXPECT_EQ(member, t.Get(0, Z("room@conf.zav.test/NICK")));
    EXPECT_EQ(nullptr, t.Get(0, Z("room@conf.zav.test/other")));
}

TEST(ContactTable, ResourcesAndTheBestOne)
{
    CContactTable t;
    CXmppContact* c = t.FindOrAdd(0, Z("bob@zav.test"));
    EXPECT_EQ("", S(t.GetBestResource(Z("bob@zav.test"))));
    // SetPresence returns 1 when it adds a resource and 0 otherwise: here for an unknown contact,
    // below for an empty resource, an update of an existing resource and a bare JID.
    EXPECT_EQ(0u, t.SetPresence(0, Z("nobody@zav.test/a"), 2, CZavString(), 0));
    EXPECT_EQ(0u, t.SetPresence(0, Z("bob@zav.test/"), 2, CZavString(), 0)) << "an empty resource adds nothing";
    EXPECT_EQ(1u, t.SetPresence(0, Z("bob@zav.test/a"), 2, CZavString(), 5));
    EXPECT_EQ("a", S(t.GetBestResource(Z("bob@zav.test"))));
    EXPECT_EQ(1u, t.SetPresence(0, Z("bob@zav.test/b"), 11, CZavString(), 10));
    EXPECT_EQ(1u, t.SetPresence(0, Z("bob@zav.test/c"), 14, CZavString(), 10));
    EXPECT_EQ(0u, t.SetPresence(0, Z("bob@zav.test/c"), 12, Z("busy"), 10));
    // Resources stay in order of arrival: a, b, c are 0, 1, 2. The second presence from "c"
    // changed its entry in place.
    EXPECT_EQ(12u, c->resources[2].status);
    // "b" and "c" both have priority 10 and "a" has 5; the tie goes to the one that came first.
    EXPECT_EQ("b", S(t.GetBestResource(Z("bob@zav.test")))) << "first of the highest priority";
    // An index into resources. While set it outranks the tie rule above, so "c" is chosen although
    // "b" came first.
    c->lastMessageResource = 2;
    EXPECT_EQ("c", S(t.GetBestResource(Z("bob@zav.test"))));
    t.RemoveResource(0, Z("bob@zav.test/A"));
    // Removing "a" (asked for as "A") shifts "c" from index 2 to 1. An index left at 2 would point
    // past the end.
    EXPECT_EQ(1, c->lastMessageResource) << "moves down with its resource";
    t.RemoveResource(0, Z("bob@zav.test/c"));
    // The remembered resource itself is gone, so the index falls back to -1, meaning none; "b" is
    // what remains.
    EXPECT_EQ(-1, c->lastMessageResource);
    ASSERT_EQ(1u, c->resources.size());
    // The bare JID's own presence.
    EXPECT_EQ(0u, t.SetPresence(0, Z("bob@zav.test"), 11, Z("out"), 0));
    EXPECT_EQ(11u, c->bare.status);
    // Two resources differing only in case: removal by either name takes the first.
    CXmppContact* d = t.FindOrAdd(0, Z("dan@zav.test"));
    t.SetPresence(0, Z("dan@zav.test/Home"), 2, CZavString(), 0);
    t.SetPresence(0, Z("dan@zav.test/home"), 11, CZavString(), 0);
    // SetPresence tells names apart by case, so both stay; RemoveResource ignores case, and so the
    // request for "home" takes "Home", the earlier one.
    ASSERT_EQ(2u, d->resources.size());
    t.RemoveResource(0, Z("dan@zav.test/home"));
    ASSERT_EQ(1u, d->resources.size());
    EXPECT_EQ("home", S(d->resources[0].name));
}

// Covers both directions: how statuses merge and how a received presence is read into status,
// priority and text.
TEST(PresenceRules, MergeShowExtensionAndPriority)
{
    struct Merge
    {
        std::vector<unsigned int> statuses;
        unsigned int merged;
    } merges[] = {
        {{11, 14}, 14}, {{5, 2}, 5}, {{3}, 3}, {{0, 3}, 3}, {{12, 10}, 10}, {{13, 11}, 13}, {{4, 1}, 4}, {{1, 4}, 1}, {{0, 4}, 0},
    };
    for (const Merge& m : merges)
    {
        // A row with one status merges it into 0: {3} starts at 0 and takes 3 in. A longer row
        // starts with its first entry, so {11, 14} merges 14 into 11. The order matters: {4, 1}
        // stays 4 and {1, 4} stays 1, and 0 gives way to 3 but not to 4.
        unsigned int s = m.statuses.size() == 1 ? 0 : m.statuses[0];
        for (size_t i = m.statuses.size() == 1 ? 0 : 1; i < m.statuses.size(); ++i)
            s = XmppPresence::PreferredStatus(s, m.statuses[i]);
        EXPECT_EQ(m.merged, s) << m.statuses[0];
    }
    struct Row
    {
        const char* stanza;
        // An extended value refines the shown status where it is known: away with 10 gives 10, dnd
        // with 8 gives 13, no show with 4 gives 6. An unknown value such as 9, or another
        // namespace, leaves the status from show.
        unsigned int status;
        // The number is cut to a signed byte, not clamped: 300 becomes 300 - 256 = 44 and 128
        // becomes -128.
        int priority;
        const char* text;
    } rows[] = {
        {"<presence from='a@b/c'/>", 2, 0, ""},
        {"<presence><show>away</show><priority>300</priority><status>out</status></presence>", 11, 44, "out"},
        {"<presence><show>xa</show><priority>-5</priority></presence>", 12, -5, ""},
        {"<presence><show>dnd</show><priority>128</priority></presence>", 14, -128, ""},
        {"<presence><show>chat</show></presence>", 5, 0, ""},
        {"<presence><show>unknown</show></presence>", 2, 0, ""},
        {"<presence><show>away</show><x xmlns='zav:x:status' value='10'/></presence>", 10, 0, ""},
        {"<presence><show>away</show><x xmlns='zav:x:status' value='9'/></presence>", 11, 0, ""},
        {"<presence><x xmlns='zav:x:status' value='4'/></presence>", 6, 0, ""},
        {"<presence><show>dnd</show><x xmlns='zav:x:status' value='8'/></presence>", 13, 0, ""},
        {"<presence><x xmlns='other' value='8'/></presence>", 2, 0, ""},
    };
    for (const Row& r : rows)
        WithStanza(r.stanza, [&](CXmlElement* e) {
            // No row expects 99, so a Read that left status or priority unset for a bare presence
            // would show up.
            unsigned int status = 99;
            signed char priority = 99;
            CZavString text;
            XmppPresence::Read(e, &status, &priority, &text);
            EXPECT_EQ(r.status, status) << r.stanza;
            EXPECT_EQ(r.priority, priority) << r.stanza;
            EXPECT_EQ(r.text, S(text)) << r.stanza;
        });
}

TEST(PresenceRules, OwnPresenceByStatus)
{
    char online[] = "here", away[] = "gone", na[] = "far", dnd[] = "busy", ffc[] = "talk";
    // The order is fixed: online, away, not available, do not disturb, free for chat. BuildOwn
    // picks by status, so 10 takes the second text, and statuses 3 and 6 send none.
    char* texts[5] = {online, away, na, dnd, ffc};
    struct Row
    {
        unsigned int status;
        const char* expected;
    } rows[] = {
        {2, "<presence><priority>0</priority><c xmlns='http://jabber.org/protocol/caps' node='N' ver='0.1.1.1'/>"
            "<status>here</status></presence>"},
        {3, "<presence><priority>0</priority><c xmlns='http://jabber.org/protocol/caps' node='N' ver='0.1.1.1'/>"
            "</presence>"},
        {5, "<show>chat</show><status>talk</status>"},
        {6, "ver='0.1.1.1'/><x xmlns='zav:x:status' value='4'/></presence>"},
        {10, "<show>away</show><status>gone</status><x xmlns='zav:x:status' value='10'/>"},
        {12, "<show>xa</show><status>far</status></presence>"},
        {13, "<show>dnd</show><status>busy</status><x xmlns='zav:x:status' value='8'/>"},
        {14, "<show>dnd</show><status>busy</status></presence>"},
    };
    for (const Row& r : rows)
    {
        // The element belongs to the caller, and so does the array from Serialize; the text is
        // copied to a string before both are freed.
        CXmlElement* p = XmppPresence::BuildOwn(r.status, XmppPresence::ExtendedValueOf(r.status), texts, "N",
                                                nullptr, nullptr);
        char* wire = Serialize(p);
        std::string s(wire);
        delete[] wire;
        delete p;
        // A row holds just a piece of the stanza; the next check ties down its beginning for all
        // rows.
        EXPECT_NE(std::string::npos, s.find(r.expected)) << r.status << ": " << s;
        EXPECT_EQ(0u, s.find("<presence><priority>0</priority>")) << s;
        EXPECT_EQ(std::string::npos, s.find("invisible")) << s;
    }
    // StateOf folds an extended status into its basic one and ExtendedValueOf gives the number
    // sent beside it: 13 becomes 14 with 8. A status with no extension has 0, and the unknown 99
    // counts as 2.
    struct Map
    {
        unsigned int status, state, ext;
    } maps[] = {{2, 2, 0}, {3, 3, 0}, {4, 3, 0}, {5, 5, 0}, {6, 2, 4}, {7, 2, 5}, {8, 2, 6}, {9, 2, 7},
                {10, 11, 10}, {11, 11, 0}, {12, 12, 0}, {13, 14, 8}, {14, 14, 0}, {99, 2, 0}};
    for (const Map& m : maps)
    {
        EXPECT_EQ(m.state, XmppPresence::StateOf(m.status)) << m.status;
        EXPECT_EQ(m.ext, XmppPresence::ExtendedValueOf(m.status)) << m.status;
    }
}

TEST(PresenceRules, ChatTextEscape)
{
    // Carriage returns vanish, tab and line feed stay, and other control characters turn into a
    // space each, since XML 1.0 does not allow them even escaped. UTF-8 bytes pass unchanged.
    struct Row
    {
        const char* in;
        const char* out;
    } rows[] = {
        {"a<b&c", "a&lt;b&amp;c"},
        {"line\r\nnext", "line\nnext"},
        {"\"q\" 'a' >", "&quot;q&quot; &apos;a&apos; &gt;"},
        {"tab\there\x01\x1f", "tab\there  "},
        {"\xd0\xbf\xd1\x80\xd0\xb8", "\xd0\xbf\xd1\x80\xd0\xb8"},
    };
    for (const Row& r : rows)
    {
        // The temporary string lives until the end of this statement, long enough for the call.
        // The result is a new array that the caller frees.
        char* out = XmppPresence::EscapeXmlText(Z(r.in).Data());
        ASSERT_TRUE(out);
        EXPECT_EQ(r.out, std::string(out)) << r.in;
        delete[] out;
    }
    EXPECT_EQ(nullptr, XmppPresence::EscapeXmlText(nullptr));
}

uint32_t g_now = 50000;
uint32_t TestTick()
{
    return g_now;
}

TEST(Caps, OwnNodePendingAndJidFeatures)
{
    // The clock pointer is static and shared by all caches, so the old one is kept and put back at
    // the end. The checks in between are EXPECT, which do not return early.
    uint32_t (*saved)() = CCapsCache::s_tick;
    CCapsCache::s_tick = TestTick;
    CCapsCache cache;
    cache.RegisterOwnCaps();
    CZavString own(XmppCaps::kOwnCapsNode, 65001);
    EXPECT_EQ(0x6467FCFDull, cache.Lookup(own, Z("0.1.1.1")));
    EXPECT_EQ(0x100000000ull, cache.Lookup(own, Z("tune")));
    EXPECT_EQ(XmppCaps::kUnknown, cache.Lookup(own, Z("0.1.1.2")));
    EXPECT_EQ(XmppCaps::kUnknown, cache.Lookup(Z("other"), Z("0.1.1.1")));
    // Stores an entry whose answer is still awaited, with the current tick as its start.
    cache.Set(Z("n"), Z("v"), 1, 0x80000000u, 0);
    // Exactly 10000 ms later the entry still counts as pending; one more millisecond ends it.
    g_now += 10000;
    EXPECT_EQ(XmppCaps::kPending, cache.Lookup(Z("n"), Z("v")));
    g_now += 1;
    EXPECT_EQ(XmppCaps::kTimedOut, cache.Lookup(Z("n"), Z("v")));
    // Turning the clock back to 5001 ms after the start does not revive the entry: the time-out is
    // stored, not worked out anew on each lookup.
    g_now -= 5000;
    EXPECT_EQ(XmppCaps::kTimedOut, cache.Lookup(Z("n"), Z("v"))) << "timed out stays";

    CContactTable t;
    t.FindOrAdd(0, Z("bob@zav.test"));
    t.SetPresence(0, Z("bob@zav.test/plain"), 2, CZavString(), 1);
    CXmppContact* bob = t.Get(0, Z("bob@zav.test"));
    bob->resources[0].learnedFeatures = 0x800;
    t.SetPresence(0, Z("bob@zav.test/ours"), 2, CZavString(), 9);
    // Use this reference before the next SetPresence: adding a resource may move the list's
    // elements. The ones below are reached through the index again.
    CXmppResource& ours = bob->resources[1];
    ours.capsNode = own;
    ours.capsVersion = Z("0.1.1.1");
    // The double space and the unknown word add nothing; the two known words add 0x100 and
    // 0x4000000 to the features of the version.
    ours.capsExtensions = Z("cmds  mood nothing");
    t.SetPresence(0, Z("bob@zav.test/bombus"), 2, CZavString(), 0);
    bob->resources[2].clientName = Z("Bombus");
    bob->resources[2].clientVersion = Z("0.7");
    t.SetPresence(0, Z("bob@zav.test/asking"), 2, CZavString(), 0);
    bob->resources[3].featureQueryTime = g_now;
    struct Row
    {
        const char* jid;
        // With true, the bare JID answers for its best resource, here "ours" with priority 9. With
        // false, a named resource answers for itself, and an empty or unknown one gives kUnknown.
        bool complete;
        uint64_t features;
    } rows[] = {
        {"nobody@zav.test", true, XmppCaps::kUnknown},
        {"bob@zav.test/plain", false, 0},
        {"bob@zav.test/ours", false, 0x6467FCFDull | 0x100 | 0x4000000},
        {"bob@zav.test", true, 0x6467FCFDull | 0x100 | 0x4000000},
        {"bob@zav.test/", false, XmppCaps::kUnknown},
        {"bob@zav.test/none", false, XmppCaps::kUnknown},
        {"bob@zav.test/bombus", false, 0x1000000000073158ull},
        {"bob@zav.test/asking", false, XmppCaps::kPending},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.features, JidFeatures(t, cache, Z(r.jid), r.complete)) << r.jid;
    // Depends on the loop above: asking for the features of that resource put its client name and
    // version into the cache.
    EXPECT_EQ(0x1000000000073158ull, cache.Lookup(Z("Bombus"), Z("0.7"))) << "a known client is learned";
    g_now += 10001;
    // After more than 10000 ms the unanswered query stops being pending: the features become 0 and
    // the query time is overwritten, so that later calls do not wait again.
    EXPECT_EQ(0u, JidFeatures(t, cache, Z("bob@zav.test/asking"), false));
    EXPECT_EQ(0xFFFFFFFFu, bob->resources[3].featureQueryTime);
    CCapsCache::s_tick = saved;
}
}
