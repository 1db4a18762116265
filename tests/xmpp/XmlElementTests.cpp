// Building and writing elements, the reading helpers and the JID and text operations.
#include "XmppTestUtil.h"

namespace
{
// The returned length, not a NUL, sets the end of the text. Every call also checks that
// SerializedSize is no smaller than the length written. The element stays the caller's to delete.
std::string Ser(const CXmlElement* e)
{
    int n = 0;
    char* s = Serialize(e, &n);
    std::string out(s, static_cast<size_t>(n));
    EXPECT_LE(n, SerializedSize(e));
    delete[] s;
    return out;
}

TEST(XmlElement, SerializeTable)
{
    struct Row
    {
        const char* what;
        CXmlElement* element;
        const char* expected;
    };
    CXmlElement* withEmptyText = new CXmlElement("auth");
    withEmptyText->AddAttributeUtf8("xmlns", "urn:ietf:params:xml:ns:xmpp-sasl");
    // An empty text is not the same as no text: it forces a start and an end tag, where an element
    // with neither text nor children is written as a single self-closing tag.
    withEmptyText->SetText(W16("").data());
    CXmlElement* header = new CXmlElement("stream:stream");
    header->m_pProlog = "<?xml version='1.0' encoding='UTF-8'?>";
    // This leaves out the end tag, since a stream header has to stay open for the stanzas that
    // follow it.
    header->m_openOnly = 1;
    header->AddAttributeUtf8("to", "example.com");
    CXmlElement* iq = BuildIq("set", 7, W16("a@b/c").data());
    // AddChild returns the new child, so the chained call puts resource inside bind and not beside
    // it.
    iq->AddChild("bind")->AddChild("resource", W16("Zav PDA").data());
    CXmlElement* quoted = new CXmlElement("message");
    quoted->AddAttribute("id", W16("a'b<c>&\"").data());
    quoted->AddChild("body", W16("x < y & 'z'").data());
    CXmlElement* forbidden = new CXmlElement("m");
    // Dropped are the controls 1 and 0x1F, the noncharacter 0xFFFE, the high surrogate 0xD800
    // (followed by 'c', not by a low one) and the low surrogate 0xDC00 with no high one before it.
    // The pair 0xD83D 0xDE00 becomes one four-byte UTF-8 character, the tab stays, and the final 0
    // ends the text.
    std::vector<unsigned short> bad = {'a', 1, 'b', 0x1F, 0xFFFE, 0xD800, 'c', 0xDC00, 0xD83D, 0xDE00, 9, 0};
    forbidden->AddAttribute("v", bad.data());
    forbidden->SetText(bad.data());
    // The char overloads read code page 1251, unlike the UTF-16 ones above: the single byte 0xC0
    // comes out as the two UTF-8 bytes D0 90.
    CXmlElement* cp1251 = new CXmlElement("status", "\xcf\xf0\xe8\xe2\xe5\xf2 &");
    cp1251->AddAttribute("n", 12);
    cp1251->AddAttribute("w", "\xc0");
    Row rows[] = {
        {"an element with an empty text has both tags", withEmptyText,
         "<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl'></auth>"},
        {"the stream header ends open", header,
         "<?xml version='1.0' encoding='UTF-8'?><stream:stream to='example.com'>"},
        {"an iq with children", iq,
         "<iq type='set' to='a@b/c' id='zav_7'><bind><resource>Zav PDA</resource></bind></iq>"},
        {"the five characters are escaped in values and texts", quoted,
         "<message id='a&apos;b&lt;c&gt;&amp;&quot;'><body>x &lt; y &amp; &apos;z&apos;</body></message>"},
        {"characters XML forbids are dropped, pairs kept", forbidden,
         "<m v='abc\xF0\x9F\x98\x80\t'>abc\xF0\x9F\x98\x80\t</m>"},
        {"code page 1251 texts and numbers", cp1251,
         "<status n='12' w='\xD0\x90'>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 &amp;</status>"},
    };
    for (Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.expected, Ser(r.element));
        delete r.element;
    }
}

TEST(XmlElement, EscapedRoundTripThroughTheParser)
{
    // What one side escapes the other gives back unchanged.
    const char* texts[] = {"plain", "a'b\"c<d>e&f", "&amp; stays literal", "\xD0\x9F \xF0\x9F\x98\x80", "  lead"};
    for (const char* t : texts)
    {
        CXmlElement m("message");
        m.AddAttribute("id", W16(t).data());
        m.AddChild("body", W16(t).data());
        StreamFeeder f;
        f.Push("<stream:stream>" + Ser(&m));
        // The lines are the start of the stream, the start of the message and its end; the last
        // one shows the finished tree with its attributes and children.
        ASSERT_EQ(3u, f.log.lines.size());
        EXPECT_EQ(std::string("E2 message[id=") + t + "](body{" + t + "})", f.log.lines[2]);
    }
}

struct Parsed
{
    CXmlStreamParser parser;
    CXmlElement* stanza = nullptr;
    explicit Parsed(const std::string& xml)
    {
        parser.Init();
        std::string s = "<s>" + xml;
        parser.Feed(s.data(), static_cast<int>(s.size()));
        // Root() holds the stream element, whose first child is the stanza, so xml must contain at
        // least one element. The pointer leads into the parser's tree and is good while this
        // object lives.
        stanza = parser.Root()->m_ppChildren[0]->m_ppChildren[0];
    }
};

TEST(XmlElement, RequestNumbers)
{
    struct
    {
        const char* xml;
        // Digits after the prefix are read up to the first other character, so zav_12x gives 12
        // and zav_ alone gives 0. A missing id, another prefix, a different letter case or a
        // number above 2147483647, the largest int, gives -1.
        int number;
    } rows[] = {
        {"<iq id='zav_17'/>", 17},          {"<iq id='abc'/>", -1},          {"<iq id='zav_'/>", 0},
        {"<iq/>", -1},                      {"<iq id='zav_12x'/>", 12},       {"<iq id='zav_2147483647'/>", 2147483647},
        {"<iq id='zav_2147483648'/>", -1}, {"<iq id='zav_99999999999999999999'/>", -1}, {"<iq id='ZAV_1'/>", -1},
    };
    for (auto& r : rows)
    {
        Parsed p(r.xml);
        EXPECT_EQ(r.number, ParseRequestNumber(p.stanza)) << r.xml;
    }
}

TEST(XmlElement, FindAndRemoveChildren)
{
    Parsed p("<q><item jid='a'/><x/><item jid='b'/><item/></q>");
    EXPECT_EQ("a", U8(GetAttribute(FindChild(p.stanza, "item"), "jid")));
    // The position counts from 1 and covers only children of the given name: x lies between the
    // first two items and is skipped. There are three items, so asking for the fourth gives null.
    EXPECT_EQ("b", U8(GetAttribute(FindChild(p.stanza, "item", 2), "jid")));
    EXPECT_EQ(nullptr, FindChild(p.stanza, "item", 4));
    EXPECT_EQ(nullptr, FindChild(nullptr, "item"));
    EXPECT_EQ(FindChild(p.stanza, "item", 2), FindChildWithAttribute(p.stanza, "item", "jid", W16("b").data()));
    // The third item has no jid at all, and a missing attribute must not match an empty value.
    EXPECT_EQ(nullptr, FindChildWithAttribute(p.stanza, "item", "jid", W16("").data()));
    EXPECT_EQ(nullptr, GetAttribute(p.stanza, ""));
    CXmlElement* x = FindChild(p.stanza, "x");
    RemoveChild(p.stanza, x);
    EXPECT_EQ("q(item[jid=a] item[jid=b] item)", Dump(p.stanza));
    CXmlElement stranger("x");
    // The stranger is no child and lives on the stack, so the call may neither shorten the list
    // nor free it.
    RemoveChild(p.stanza, &stranger);
    EXPECT_EQ(3, p.stanza->m_nChildren);
}

TEST(XmlElement, JidAndTextOperations)
{
    struct
    {
        const char* jid;
        const char* node;
        // The node ends at the '@', or at the slash when there is no '@'; the bare JID ends at the
        // first slash. In a/b@c the slash comes first, so the node is a/b but the bare JID is a.
        const char* bare;
    } rows[] = {
        {"user@example.com/res", "user", "user@example.com"},
        {"example.com/res", "example.com", "example.com"},
        {"example.com", "example.com", "example.com"},
        {"a/b@c", "a/b", "a"},
    };
    for (auto& r : rows)
    {
        unsigned short* node = JidNodeCopy(W16(r.jid).data());
        EXPECT_EQ(r.node, U8(node)) << r.jid;
        delete[] node;
        unsigned short bare[64];
        BareJidCopy(W16(r.jid).data(), bare, 64);
        EXPECT_EQ(r.bare, U8(bare)) << r.jid;
    }
    unsigned short small[4];
    // The size counts the terminator: 4 units leave room for three characters. A null JID below
    // still writes an empty string over the old content.
    BareJidCopy(W16("abcdef").data(), small, 4);
    EXPECT_EQ("abc", U8(small));
    BareJidCopy(nullptr, small, 4);
    EXPECT_EQ("", U8(small));
    unsigned short* crlf = LfToCrLf(W16("a\nb\r\nc\n").data());
    EXPECT_EQ("a\r\nb\r\nc\r\n", U8(crlf));
    delete[] crlf;
    // An empty text gives null, not an empty array, so a caller has to expect it.
    EXPECT_EQ(nullptr, LfToCrLf(W16("").data()));
}
}
