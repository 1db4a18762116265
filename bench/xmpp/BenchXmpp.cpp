// MB/s of a recorded server stream through our stream parser, fed in 2 KB reads with the
// account's buffer handling, against expat on the same chunks.
#include "Bench.h"
#include "XmlStreamParser.h"
#include <expat.h>
#include <string.h>
#include <string>
#include <vector>

namespace
{
// A server's side of a session: login, a 5,000-item roster, presences, messages and a
// vCard with a 100 KB photo.
std::string RecordedStream()
{
    // The stream element is never closed, as in a live session. Its children are the stanzas: the
    // features, three iq results up to the roster, 2,000 presences, 2,000 messages and the vCard,
    // 4,005 in all.
    std::string s = "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                    "xmlns:stream='http://etherx.jabber.org/streams' id='1234567' from='zav.test' version='1.0'>"
                    "<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>"
                    "<session xmlns='urn:ietf:params:xml:ns:xmpp-session'/></stream:features>"
                    "<iq type='result' id='zav_1'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
                    "<jid>alice@zav.test/Zav PDA</jid></bind></iq><iq type='result' id='zav_2'/>";
    s += "<iq type='result' id='zav_3'><query xmlns='jabber:iq:roster'>";
    for (int i = 0; i < 5000; ++i)
        s += "<item jid='contact" + std::to_string(i) + "@example.org' name='Contact &amp; friend " +
             std::to_string(i) + "' subscription='both'><group>Group " + std::to_string(i % 20) + "</group></item>";
    s += "</query></iq>";
    for (int i = 0; i < 2000; ++i)
        s += "<presence from='contact" + std::to_string(i) + "@example.org/home' to='alice@zav.test/Zav PDA'>"
             "<show>away</show><status>Out for lunch &lt;back soon&gt;</status><priority>5</priority>"
             "<c xmlns='http://jabber.org/protocol/caps' hash='sha-1' node='http://example.org/client' "
             "ver='QgayPKawpkPSDYmwT/WM94uAlu0='/></presence>";
    for (int i = 0; i < 2000; ++i)
        s += "<message from='contact" + std::to_string(i % 50) + "@example.org/home' type='chat' id='m" +
             std::to_string(i) + "'><body>Hello there, this is message number " + std::to_string(i) +
             " with some text in it \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82</body>"
             "<active xmlns='http://jabber.org/protocol/chatstates'/></message>";
    std::string photo;
    // 102400 / 76 gives 1,347 lines of 76 characters, each with a line break: 103,719 bytes inside
    // a single stanza.
    for (int i = 0; i < 100 * 1024 / 76; ++i)
        photo += std::string(76, static_cast<char>('A' + i % 26)) + "\n";
    s += "<iq type='result' id='zav_9' from='contact1@example.org'><vCard xmlns='vcard-temp'><FN>Contact One</FN>"
         "<PHOTO><TYPE>image/jpeg</TYPE><BINVAL>" + photo + "</BINVAL></PHOTO></vCard></iq>";
    return s;
}

// The callback is registered without a context pointer, so the count lives here, and OursOnce must
// zero it before each pass.
int g_stanzas = 0;
void OnStanza(CXmlElement*, void*)
{
    ++g_stanzas;
}

// As the account reads: append up to 2048 bytes, feed, keep the rest, double when full.
int OursOnce(const std::string& stream)
{
    CXmlStreamParser parser;
    parser.Init();
    parser.SetCallback(2, 1, OnStanza, nullptr);
    g_stanzas = 0;
    int capacity = 2048, length = 0;
    // The extra byte leaves room for the terminator when length equals capacity.
    char* buffer = new char[capacity + 1];
    size_t at = 0;
    while (at < stream.size())
    {
        // A read takes what fits, at most 2048 bytes. With 1,500 bytes left over in a 2,048-byte
        // buffer it takes 548. There is room on every pass, because a full buffer has either been
        // shortened or doubled by the end of the pass before.
        int n = static_cast<int>(std::min(stream.size() - at, static_cast<size_t>(capacity - length)));
        n = std::min(n, 2048);
        memcpy(buffer + length, stream.data() + at, static_cast<size_t>(n));
        at += static_cast<size_t>(n);
        length += n;
        buffer[length] = 0;
        int used = parser.Feed(buffer, length);
        if (used > 0)
        {
            // The unconsumed tail moves to the front, where the next read continues it. Source and
            // target may overlap, which memcpy doesn't allow.
            memmove(buffer, buffer + used, static_cast<size_t>(length - used));
            length -= used;
        }
        else if (length == capacity)
        {
            // Nothing was consumed and no room is left, so without growing the next read would be
            // zero bytes and the loop would never end. The terminator isn't copied, since the next
            // pass writes it again.
            char* grown = new char[capacity * 2 + 1];
            memcpy(grown, buffer, static_cast<size_t>(length));
            delete[] buffer;
            buffer = grown;
            capacity *= 2;
        }
    }
    delete[] buffer;
    parser.Reset();
    return g_stanzas;
}

// expat with handlers that count depth-2 ends, on the same 2 KB chunks.
struct ExpatState
{
    int depth = 0;
    int stanzas = 0;
};
void XMLCALL ExpatStart(void* user, const XML_Char*, const XML_Char**)
{
    ++static_cast<ExpatState*>(user)->depth;
}
void XMLCALL ExpatEnd(void* user, const XML_Char*)
{
    ExpatState* s = static_cast<ExpatState*>(user);
    // The test sees the depth before the decrement. In an iq holding a query, the query ends at
    // depth 3 and isn't counted; the iq ends at depth 2 and is.
    if (s->depth-- == 2)
        ++s->stanzas;
}
// Does nothing, but being registered it makes expat deliver the text, so that cost is part of its
// time.
void XMLCALL ExpatText(void*, const XML_Char*, int)
{
}

int ExpatOnce(const std::string& stream)
{
    ExpatState state;
    XML_Parser p = XML_ParserCreate("UTF-8");
    XML_SetUserData(p, &state);
    XML_SetElementHandler(p, ExpatStart, ExpatEnd);
    XML_SetCharacterDataHandler(p, ExpatText);
    // The last argument stays 0 even for the final chunk: the stream element is still open, and
    // declaring the end of the document would be an error to expat.
    for (size_t at = 0; at < stream.size(); at += 2048)
        XML_Parse(p, stream.data() + at, static_cast<int>(std::min(stream.size() - at, static_cast<size_t>(2048))), 0);
    XML_ParserFree(p);
    return state.stanzas;
}
}

int main()
{
    std::string stream = RecordedStream();
    double mb = static_cast<double>(stream.size()) / (1024.0 * 1024.0);
    int ours = 0, theirs = 0;
    double t1 = Bench::Best(5, [&] { ours = OursOnce(stream); });
    double t2 = Bench::Best(5, [&] { theirs = ExpatOnce(stream); });
    // The two counts should agree; a difference means the parsers didn't get through the same
    // stanzas, and the speeds can't be compared.
    printf("XMPP stream of %.2f MB: %d stanzas (expat counts %d)\n", mb, ours, theirs);
    // The ratio is between speeds, so above 1 ours is faster: 0.02 s against expat's 0.04 s gives
    // 2.00. The report below gets times, where less is better.
    printf("%-40s ours %.1f MB/s  expat %.1f MB/s  ratio %.2f\n", "stream parser, 2 KB reads", mb / t1, mb / t2,
           (mb / t1) / (mb / t2));
    Bench::Report("stream parser, 2 KB reads (time)", t1, "expat", t2);
    return 0;
}
