// The stream parser: a table of streams and their callbacks, every split point, the bounds,
// and a seeded mutation sweep over a buffer that ends at a no-access page.
#include "XmppTestUtil.h"
#include <windows.h>
#include <random>
#include <set>

namespace
{
// One stream with its expected outcome. In the log, S and E mark a start and an end callback, the
// digit is the depth, square brackets hold attributes, braces the text and parentheses the
// children.
struct ParseCase
{
    const char* what;
    std::vector<std::string> chunks;
    // Null or "" means that the log is not compared.
    const char* log;     // callbacks joined by "|"
    // Null means not compared, while "" is compared and demands that everything was consumed.
    const char* pending; // bytes left unconsumed at the end
    XmlParseError error;
};

// The strings here have to stay above kCases and kSplitStreams: objects of one source file are
// initialised in the order of their definitions, and those tables copy from these strings.
const std::string kHead = "<stream:stream xmlns='jabber:client'>";
const std::string kLongId(1100, 'q');
const std::string kLongName = "a" + std::string(59, 'n');

// The stream header is itself level 1, so Deep(63) opens 64 levels, the deepest allowed, and
// Deep(64) opens 65 and goes over the bound.
std::string Deep(int levels)
{
    std::string s = kHead;
    for (int i = 0; i < levels; ++i)
        s += "<d>";
    return s;
}

// LongStartTagNeverPromotesItsChildren picks its row by index 7, so new rows belong after that
// one. A self-closing element gives an end callback with no start before it. References that name
// no valid character, such as the one for 0xD800, stay in the text as written.
const ParseCase kCases[] = {
    {"header alone is one start callback",
     {"<?xml version='1.0'?><stream:stream xmlns='jabber:client' id='abc' version=\"1.0\">"},
     "S1 stream:stream[xmlns=jabber:client,id=abc,version=1.0]", "", XmlErrorNone},
    {"self-closing stanza gives only its end callback", {kHead + "<presence/>"},
     "S1 stream:stream[xmlns=jabber:client]|E2 presence", "", XmlErrorNone},
    {"empty element with a blank before the slash", {kHead + "<presence type='unavailable' />"},
     "S1 stream:stream[xmlns=jabber:client]|E2 presence[type=unavailable]", "", XmlErrorNone},
    {"a single quote inside double quotes", {kHead + "<message id=\"a'b\"/>"},
     "S1 stream:stream[xmlns=jabber:client]|E2 message[id=a'b]", "", XmlErrorNone},
    {"entities are decoded once", {kHead + "<m><body>&amp;lt; &lt;&gt;&quot;&apos; &foo;</body></m>"},
     "S1 stream:stream[xmlns=jabber:client]|S2 m|E2 m(body{&lt; <>\"' &foo;})", "", XmlErrorNone},
    {"numeric references decode, bad ones stay",
     {kHead + "<m a='&#60;&#x3e;'><body>&#65;&#x42;&#x1F600;&#0;&#xD800;&#x110000;&#12a;</body></m>"},
     "S1 stream:stream[xmlns=jabber:client]|S2 m|E2 m[a=<>](body{AB\xF0\x9F\x98\x80&#0;&#xD800;&#x110000;&#12a;})",
     "", XmlErrorNone},
    {"an unmatched end tag is dropped", {kHead + "<message><body>x</foo></body></message>"},
     "S1 stream:stream[xmlns=jabber:client]|S2 message|E2 message(body{x})", "", XmlErrorNone},
    {"a long start tag keeps its children inside",
     {kHead + "<message id='" + kLongId + "'><query xmlns='jabber:iq:roster'><item jid='x@y'/></query></message>"},
     "", "", XmlErrorNone}, // log built in the test (long)
    {"a long name is kept", {kHead + "<" + kLongName + "/>"},
     "S1 stream:stream[xmlns=jabber:client]|E2 " "a" "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", "",
     XmlErrorNone},
    {"comments vanish", {kHead + "<!-- c -- d --><presence/><m><!--x-->y</m>"},
     "S1 stream:stream[xmlns=jabber:client]|E2 presence|S2 m|E2 m{y}", "", XmlErrorNone},
    {"an open comment waits", {kHead + "<!-- not yet"}, "S1 stream:stream[xmlns=jabber:client]", "<!-- not yet",
     XmlErrorNone},
    {"unquoted and value-less attributes", {kHead + "<x a=b c='d' e f=\"g\"/>"},
     "S1 stream:stream[xmlns=jabber:client]|E2 x[a=b,c=d,e=,f=g]", "", XmlErrorNone},
    {"only the last text run stays", {kHead + "<m>one<br/>two</m>"},
     "S1 stream:stream[xmlns=jabber:client]|S2 m|E2 m{two}(br)", "", XmlErrorNone},
    {"white space inside a stanza survives a read boundary", {kHead + "<m><body>", "  hi </body></m>"},
     "S1 stream:stream[xmlns=jabber:client]|S2 m|E2 m(body{  hi })", "", XmlErrorNone},
    {"a tag split in its name is delivered once", {kHead + "<mess", "age to='a'/>"},
     "S1 stream:stream[xmlns=jabber:client]|E2 message[to=a]", "", XmlErrorNone},
    {"first part of a split tag is not consumed", {kHead + "<presence ty"},
     "S1 stream:stream[xmlns=jabber:client]", "<presence ty", XmlErrorNone},
    {"an open quote waits even past a '>'", {kHead + "<p a='x>y"}, "S1 stream:stream[xmlns=jabber:client]",
     "<p a='x>y", XmlErrorNone},
    {"the end of the stream", {kHead + "<p/></stream:stream>"},
     "S1 stream:stream[xmlns=jabber:client]|E2 p|E1 stream:stream", "", XmlErrorNone},
    {"processing instructions are ignored", {kHead + "<?foo bar?><p/>"},
     "S1 stream:stream[xmlns=jabber:client]|E2 p", "", XmlErrorNone},
    {"CDATA is text as it stands", {kHead + "<m><![CDATA[<a>&amp;]]></m>"},
     "S1 stream:stream[xmlns=jabber:client]|S2 m|E2 m{<a>&amp;}", "", XmlErrorNone},
    {"a NUL byte ends the stream", {kHead + "<m>a" + std::string(1, '\0') + "b</m><p/>"},
     "S1 stream:stream[xmlns=jabber:client]|S2 m", nullptr, XmlErrorNulByte},
    {"a NUL byte inside a tag ends the stream", {kHead + "<m a='" + std::string(1, '\0') + "'/>"},
     "S1 stream:stream[xmlns=jabber:client]", nullptr, XmlErrorNulByte},
    {"a NUL byte between stanzas ends the stream", {kHead, std::string(1, '\0') + "<p/>"},
     "S1 stream:stream[xmlns=jabber:client]", nullptr, XmlErrorNulByte},
    {"nesting of 64 is fine", {Deep(63) + "</d>"}, nullptr, nullptr, XmlErrorNone},
    {"nesting over 64 ends the stream", {Deep(64) + "<p/>"}, nullptr, nullptr, XmlErrorTooDeep},
    {"a document type ends the stream", {"<!DOCTYPE x [<!ENTITY a 'b'>]>" + kHead}, "", nullptr, XmlErrorMarkup},
};

TEST(XmlParser, CasesTable)
{
    for (const ParseCase& c : kCases)
    {
        SCOPED_TRACE(c.what);
        StreamFeeder f;
        for (const std::string& chunk : c.chunks)
            f.Push(chunk);
        EXPECT_EQ(c.error, f.parser.Error());
        // The row with the long id has an empty log and gets its check in the next test, which can
        // build the expected text from kLongId.
        if (c.log && *c.log)
        {
            EXPECT_EQ(c.log, f.log.Joined());
        }
        if (c.pending)
        {
            EXPECT_EQ(c.pending, f.pending);
        }
    }
}

TEST(XmlParser, LongStartTagNeverPromotesItsChildren)
{
    StreamFeeder f;
    f.Push(kCases[7].chunks[0]);
    // A child that escaped from the message would show up as a depth-2 line of its own, so the
    // count is checked before the line is read.
    ASSERT_EQ(3u, f.log.lines.size()) << f.log.Joined();
    EXPECT_EQ("E2 message[id=" + kLongId + "](query[xmlns=jabber:iq:roster](item[jid=x@y]))", f.log.lines[2]);
}

TEST(XmlParser, BoundsOfTokenAndStanza)
{
    // The bounds are static and shared by all parsers, so they are saved here and put back at the
    // end. The checks in between are EXPECTs because a failed ASSERT would return early and leave
    // the small bounds to later tests.
    int token = CXmlStreamParser::s_maxToken, stanza = CXmlStreamParser::s_maxStanza;
    CXmlStreamParser::s_maxToken = 1000;
    CXmlStreamParser::s_maxStanza = 5000;
    // The token bound is inclusive: 1000 characters pass and 1001 fail, also when the token has
    // not ended yet. For the stanza bound, 700 parts of 8 characters make 5600, over 5000, though
    // each token is tiny. The last row has 16000 characters but each part is a stanza of its own,
    // so nothing adds up.
    struct
    {
        const char* what;
        std::string stream;
        XmlParseError error;
    } rows[] = {
        {"a text run at the bound", kHead + "<m>" + std::string(1000, 'x') + "</m>", XmlErrorNone},
        {"a text run over the bound", kHead + "<m>" + std::string(1001, 'x') + "</m>", XmlErrorTokenTooLong},
        {"an unfinished text run over the bound", kHead + "<m>" + std::string(1001, 'x'), XmlErrorTokenTooLong},
        {"an unfinished tag over the bound", kHead + "<m a='" + std::string(1001, 'x'), XmlErrorTokenTooLong},
        {"an unfinished comment over the bound", kHead + "<!--" + std::string(1001, 'x'), XmlErrorTokenTooLong},
        {"a stanza of many small parts over its bound", kHead + "<m>" + [] {
             std::string s;
             for (int i = 0; i < 700; ++i)
                 s += "<a>x</a>";
             return s;
         }() + "</m>", XmlErrorStanzaTooLarge},
        {"many small stanzas are fine", kHead + [] {
             std::string s;
             for (int i = 0; i < 2000; ++i)
                 s += "<a>x</a>";
             return s;
         }(), XmlErrorNone},
    };
    for (auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        StreamFeeder f;
        f.Push(r.stream);
        EXPECT_EQ(r.error, f.parser.Error());
        if (r.error)
        {
            // Nothing more is taken once the stream is given up.
            size_t before = f.pending.size();
            f.Push("<p/>");
            // After an error Feed must consume nothing, so the four bytes just pushed are all
            // still waiting.
            EXPECT_EQ(before + 4, f.pending.size());
        }
    }
    CXmlStreamParser::s_maxToken = token;
    CXmlStreamParser::s_maxStanza = stanza;
}

const std::string kSplitStreams[] = {
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
    "id='3f8a' from='example.com' version='1.0'>\n<stream:features><mechanisms "
    "xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>DIGEST-MD5</mechanism><mechanism>PLAIN</mechanism>"
    "</mechanisms></stream:features>",
    kHead + "<message from='a@b/c' to=\"d@e\" type='chat' id='zav_17'><body>Hello, &amp; \xD0\x9F\xD1\x80\xD0\xB8  "
    "world</body><x xmlns='jabber:x:event'><composing/></x></message>\n<presence from='x@y'/><!-- c -->"
    "<iq type='result' id='zav_3'><query xmlns='jabber:iq:roster'><item jid='a@b' name='A &lt;B&gt;' "
    "subscription='both'><group>Friends</group></item></query></iq></stream:stream>",
};

// The result for the whole stream is the reference. Each cut uses a fresh feeder and must give the
// same callbacks and the same leftover, wherever the boundary falls: in a name, an entity, a
// quoted value or a multi-byte character.
TEST(XmlParser, EverySplitPointGivesTheSameCallbacks)
{
    for (const std::string& stream : kSplitStreams)
    {
        StreamFeeder whole;
        whole.Push(stream);
        ASSERT_EQ(XmlErrorNone, whole.parser.Error());
        // Cuts run from 1 to size - 1, so neither part is empty.
        for (size_t cut = 1; cut < stream.size(); ++cut)
        {
            StreamFeeder f;
            f.Push(stream.substr(0, cut));
            f.Push(stream.substr(cut));
            ASSERT_EQ(whole.log.lines, f.log.lines) << "cut at " << cut;
            ASSERT_EQ(whole.pending, f.pending) << "cut at " << cut;
        }
        StreamFeeder bytes;
        // Feeding single bytes puts a read boundary inside every token at every position, which
        // one cut per run cannot do.
        for (char c : stream)
            bytes.Push(std::string(1, c));
        EXPECT_EQ(whole.log.lines, bytes.log.lines);
    }
}

// A buffer whose last byte sits right before a no-access page: reading one byte too far faults.
class GuardedBuffer
{
public:
    explicit GuardedBuffer(size_t capacity)
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        m_page = info.dwPageSize;
        // Rounds up to whole pages, because protection works per page: with 4096-byte pages a
        // capacity of 5000 becomes 8192. The guard page then begins exactly at m_base + m_size.
        m_size = (capacity + m_page - 1) / m_page * m_page;
        m_base = static_cast<char*>(VirtualAlloc(nullptr, m_size + m_page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        // VirtualProtect fails without a place for the old protection, even though the value is
        // not used here.
        DWORD old;
        VirtualProtect(m_base + m_size, m_page, PAGE_NOACCESS, &old);
    }
    // MEM_RELEASE requires a size of 0 and gives back the whole reservation, guard page included.
    ~GuardedBuffer() { VirtualFree(m_base, 0, MEM_RELEASE); }
    // The bytes copied so that they end at the guard page.
    const char* Place(const std::string& bytes)
    {
        char* at = m_base + m_size - bytes.size();
        memcpy(at, bytes.data(), bytes.size());
        return at;
    }
    // The rounded size, which can be larger than the capacity asked for.
    size_t Capacity() const { return m_size; }

private:
    char* m_base;
    size_t m_size;
    size_t m_page;
};

// The smuggled elements sit inside the message and the iq; their name among the depth-2 ends would
// mean that nested content was taken for a stanza. Attribute values use single quotes throughout,
// which the search for an equals sign and a quote in the last test relies on.
const std::string kSweepBase =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' id='s1' version='1.0'>"
    "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>PLAIN</mechanism>"
    "</mechanisms></stream:features><message from='a@b/c' id='m1'><body>x &amp; y</body>"
    "<smuggled xmlns='jabber:iq:roster'><item jid='evil@x'/></smuggled></message>"
    "<presence from='p@q'><status>s</status></presence><!-- note -->"
    "<iq type='set' id='i1'><query xmlns='jabber:iq:roster'><smuggled/></query></iq>";

struct SweepResult
{
    // A set, so repeated stanzas of one name count once.
    std::set<std::string> stanzaNames;
    XmlParseError error;
};

// Plays the part of a read loop: a random piece is added to the leftover, the whole is placed
// against the guard page and fed, and what was used is cut off the front. rng is the caller's, so
// piece sizes and edits come from one sequence and a run can be repeated from its seed.
SweepResult FeedGuarded(const std::string& stream, std::mt19937& rng, GuardedBuffer& guard)
{
    SweepResult result;
    struct Names
    {
        static void End2(CXmlElement* e, void* c)
        {
            static_cast<std::set<std::string>*>(c)->insert(e->m_pName);
        }
    };
    CXmlStreamParser parser;
    parser.Init();
    parser.SetCallback(2, 1, Names::End2, &result.stanzaNames);
    std::string pending;
    size_t at = 0;
    while (at < stream.size())
    {
        // A piece has 1 to 700 bytes; the 1 guarantees progress, and min keeps the last piece
        // within the stream.
        size_t n = std::min(stream.size() - at, static_cast<size_t>(1 + rng() % 700));
        pending += stream.substr(at, n);
        at += n;
        // Place does not check the size, so this has to come first. It matters after an error,
        // when nothing is consumed and the leftover keeps growing.
        if (pending.size() > guard.Capacity())
            break;
        const char* data = guard.Place(pending);
        int used = parser.Feed(data, static_cast<int>(pending.size()));
        EXPECT_GE(used, 0);
        EXPECT_LE(used, static_cast<int>(pending.size()));
        pending.erase(0, static_cast<size_t>(used));
        EXPECT_LE(parser.OpenDepth(), CXmlStreamParser::s_maxDepth);
        // While the stream is good, what remains is one unfinished token and has to fit the token
        // bound. After an error the leftover may be longer, so the check is skipped.
        if (!parser.Error())
        {
            EXPECT_LE(pending.size(), static_cast<size_t>(CXmlStreamParser::s_maxToken));
        }
    }
    result.error = parser.Error();
    return result;
}

TEST(XmlParser, MutationSweepNeverCrashesOverReadsOrGrows)
{
    int token = CXmlStreamParser::s_maxToken, stanza = CXmlStreamParser::s_maxStanza;
    // Smaller bounds bring the limits within reach of the edits: an inserted run can have 19999
    // characters, more than the 16384 allowed for a token.
    CXmlStreamParser::s_maxToken = 16 * 1024;
    CXmlStreamParser::s_maxStanza = 64 * 1024;
    GuardedBuffer guard(64 * 1024);
    std::mt19937 rng(20261229);
    // The text holds a NUL before the x. sizeof minus 1 drops just the terminator and keeps that
    // NUL among the choices, where strlen would stop at it.
    const char special[] = "<>/'\"=&;!-?[] \n\0x";
    for (int round = 0; round < 3000; ++round)
    {
        std::string s = kSweepBase;
        int edits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < edits; ++e)
        {
            size_t pos = rng() % s.size();
            // The edits overwrite one byte with any value, insert one special character, erase up
            // to 8 bytes, copy in a piece of up to 63 bytes of the stream itself, or insert a long
            // run of one special character.
            switch (rng() % 5)
            {
            case 0: s[pos] = static_cast<char>(rng()); break;
            case 1: s.insert(pos, 1, special[rng() % (sizeof special - 1)]); break;
            case 2: s.erase(pos, 1 + rng() % 8); break;
            case 3: s.insert(pos, s.substr(rng() % s.size(), rng() % 64)); break;
            case 4: s.insert(pos, std::string(rng() % 20000, special[rng() % (sizeof special - 1)])); break;
            }
            // Erasing can empty the string, and the next edit takes rng() modulo its size, which
            // must not be 0.
            if (s.empty())
                s = "<";
        }
        // The result is ignored because a damaged stream may end with or without an error. What
        // counts are the checks inside the call and the guard page.
        FeedGuarded(s, rng, guard);
        // Stops at the first failing round and names it; going on would bury it under repeated
        // failures.
        if (HasFatalFailure() || HasFailure())
        {
            ADD_FAILURE() << "round " << round;
            break;
        }
    }
    CXmlStreamParser::s_maxToken = token;
    CXmlStreamParser::s_maxStanza = stanza;
}

TEST(XmlParser, InflatedAttributesAndTextsNeverMakeFalseStanzas)
{
    GuardedBuffer guard(8 * 1024 * 1024);
    std::mt19937 rng(7);
    // The filler has no quote and no angle bracket, so it can end neither the value nor the tag.
    // Its '&', '#' and ';' can form broken references, which must not cause an error either.
    const char filler[] = "abc xyz:/@.-_#;&\t";
    // Every attribute value and text of the base stream grows to a random length.
    for (int round = 0; round < 150; ++round)
    {
        std::string s;
        bool inValue = false;
        char quote = 0;
        for (size_t i = 0; i < kSweepBase.size(); ++i)
        {
            char c = kSweepBase[i];
            s += c;
            // A quote right after an equals sign opens a value, and the filler goes in directly
            // behind it, before the original content. The loop walks kSweepBase and not s, so the
            // added characters are not examined. The next matching quote closes the value.
            if (!inValue && c == '\'' && i > 0 && kSweepBase[i - 1] == '=')
            {
                inValue = true;
                quote = c;
                size_t n = rng() % 3000;
                for (size_t k = 0; k < n; ++k)
                    s += filler[rng() % (sizeof filler - 1)];
            }
            else if (inValue && c == quote)
                inValue = false;
        }
        SweepResult r = FeedGuarded(s, rng, guard);
        EXPECT_EQ(XmlErrorNone, r.error) << "round " << round;
        // Comparing whole sets catches both a stanza that got lost and a nested name such as
        // query, item or smuggled that surfaced at depth 2.
        std::set<std::string> expected = {"stream:features", "message", "presence", "iq"};
        EXPECT_EQ(expected, r.stanzaNames) << "round " << round;
    }
}
}
