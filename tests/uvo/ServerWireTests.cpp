// The OSCAR test server against the real packet classes: every frame the account would
// send is packed by its class, every frame the server answers is read by the class the
// account reads it with. A mismatch here would make the account tests fail for the wrong reason.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <string>
#include <vector>
#include "AuthPackets.h"
#include "BuddyPackets.h"
#include "CloseChannel.h"
#include "LocationPackets.h"
#include "LoginChannel.h"
#include "MessagePackets.h"
#include "MetaPackets.h"
#include "OscarTestServer.h"
#include "Packer.h"
#include "RatePackets.h"
#include "ServicePackets.h"
#include "SsiPackets.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// Copies by length rather than up to a terminator, so an embedded null in a string that was read
// wrongly would show up in a comparison.
std::wstring W(const CZavString& s)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(s.Data()), s.GetLength());
}

// The tests compare against these values, so an edit here needs one there too: the three buddies,
// the privacy value 4, the nick and e-mail of 100001, the age 31, and the peer's status 17, which
// is read back as 0x0011.
const char kScenario[] =
    "{\"accounts\": {"
    "\"100001\": {\"password\": \"pw-1\", \"privacy\": 4, \"visible\": [\"200001\"],"
    "  \"groups\": [{\"name\": \"Friends\", \"id\": 1, \"buddies\": [{\"name\": \"200001\", \"alias\": \"Peer\"},"
    "                                                             {\"name\": \"100002\"}]},"
    "              {\"name\": \"Work\", \"id\": 2, \"buddies\": [{\"name\": \"300003\", \"auth\": true}]}],"
    "  \"details\": {\"nick\": \"Ally\", \"first\": \"Alice\", \"email\": \"a@example.invalid\", \"age\": 31,"
    "               \"about\": \"hi there\"}},"
    "\"100002\": {\"password\": \"pw-2\"}},"
    "\"users\": {\"200001\": {\"status\": 17, \"dc_version\": 9, \"details\": {\"nick\": \"Peer\"},"
    "  \"xstatus\": {\"index\": 5, \"title\": \"Party\", \"desc\": \"tonight\"}}},"
    "\"roster_parts\": 2}";

// One connection: frames out through the packet classes, frames in whole.
class CWireClient
{
public:
    // A failed connect does not throw; it leaves Ok() false, which callers check before the first
    // read. The first Seq() gives 101, as the counter is raised before it is returned.
    explicit CWireClient(unsigned int port) : m_socket(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)), m_seq(100)
    {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<u_short>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_ok = m_socket != INVALID_SOCKET && connect(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    }
    ~CWireClient()
    {
        if (m_socket != INVALID_SOCKET)
            closesocket(m_socket);
    }
    bool Ok() const { return m_ok; }
    uint16_t Seq() { return ++m_seq; }

    // Lets a temporary packet be sent in one expression. Inside, p is an lvalue, so the call goes
    // to the overload below and not back to this one.
    bool Send(CFlapPacket&& p) { return Send(p); }
    bool Send(CFlapPacket& p)
    {
        // The buffer gets the size the packet announces, and the count Pack returns is what goes
        // out. A count of 0 is a failure, and nothing is sent.
        Bytes buf(p.GetPackedSize());
        uint32_t n = p.Pack(buf.data());
        return n && SendRaw(buf.data(), n);
    }
    bool SendRaw(const uint8_t* p, uint32_t n)
    {
        // A partial send counts as a failure, since the server would be left waiting for the rest
        // of the frame.
        return send(m_socket, reinterpret_cast<const char*>(p), static_cast<int>(n), 0) == static_cast<int>(n);
    }

    // The next whole frame; empty after 5 seconds or when the server closed.
    Bytes Next()
    {
        for (;;)
        {
            if (m_buf.size() >= 6)
            {
                // The header is 6 bytes, and bytes 4 and 5 hold the length of what follows, high
                // byte first. With 0 and 12 there, the whole frame is 18 bytes.
                size_t n = 6 + (m_buf[4] << 8 | m_buf[5]);
                if (m_buf.size() >= n)
                {
                    Bytes f(m_buf.begin(), m_buf.begin() + n);
                    // TCP may deliver several frames in one read, so bytes after this frame are
                    // kept for the next call.
                    m_buf.erase(m_buf.begin(), m_buf.begin() + n);
                    return f;
                }
            }
            fd_set set;
            FD_ZERO(&set);
            FD_SET(m_socket, &set);
            timeval tv = {5, 0};
            // Winsock ignores the first argument. The 5 seconds start anew on each pass, so they
            // limit the silence between chunks, not the time for a whole frame.
            if (select(0, &set, nullptr, nullptr, &tv) != 1)
                return Bytes();
            char chunk[4096];
            int got = recv(m_socket, chunk, sizeof(chunk), 0);
            if (got <= 0)
                return Bytes();
            m_buf.insert(m_buf.end(), chunk, chunk + got);
        }
    }

    // The next SNAC of that family and subtype, passing over others.
    Bytes NextSnac(uint16_t family, uint16_t subtype)
    {
        // Frames passed over are dropped for good, so a test has to ask for SNACs in the order
        // they arrive. The limit of 200 ends the search even if the server keeps sending other
        // frames.
        for (int i = 0; i < 200; ++i)
        {
            Bytes f = Next();
            if (f.empty())
                return f;
            // Byte 1 is the channel, and SNACs travel on channel 2. Family and subtype are the
            // first four bytes after the 6-byte header, hence the minimum of 10.
            if (f.size() >= 10 && f[1] == 2 && (f[6] << 8 | f[7]) == family && (f[8] << 8 | f[9]) == subtype)
                return f;
        }
        return Bytes();
    }

private:
    SOCKET m_socket;
    bool m_ok;
    uint16_t m_seq;
    Bytes m_buf;
};

// Gives 0 for an empty frame, so a timeout or a closed connection fails the same "greater than 0"
// check as a frame the class cannot read.
template <class P>
uint32_t Read(P& p, const Bytes& f)
{
    return f.empty() ? 0 : p.Unpack(f.data(), static_cast<int>(f.size()));
}

uint16_t StatusWord(const CTlvChain& chain)
{
    // The status is the low half of a four-byte value: 10 00 00 13 gives 0x0013. A missing or
    // short TLV gives 0xFFFF, which matches none of the statuses the tests set.
    const CTlv* t = chain.Find(6);
    return t && t->GetLength() >= 4 ? static_cast<uint16_t>(t->GetData()[2] << 8 | t->GetData()[3]) : 0xFFFF;
}

class ServerWireTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so without the control port no
        // test tries to reach a server.
        if (!COscarTestServer::ControlPort())
            GTEST_SKIP() << "ZAV_UVO_CONTROL is not set: run through scripts/test.sh";
        ASSERT_TRUE(m_server.Spawn(kScenario));
    }

    // The login leg: the redirect reply as the account reads it.
    void Login(const wchar_t* name, const char* password, CLoginReplyPacket& reply)
    {
        // This connection lives only as long as the helper; the BOS leg opens its own with the
        // host, port and cookie from the reply. The ASSERT macros return without a value, so this
        // helper and SignOn must be void and hand their results out by reference.
        CWireClient c(m_server.LoginPort());
        ASSERT_TRUE(c.Ok());
        CServerHelloPacket hello;
        // The hello is the 6-byte header and a 4-byte version number, 10 bytes in all.
        ASSERT_EQ(10u, Read(hello, c.Next()));
        uint16_t seq = c.Seq();
        // Written by hand, so the length field of 12 has to match the bytes that follow the first
        // six. The sequence number is split high byte first.
        const uint8_t flapHello[] = {0x2A, 1, static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq), 0, 12, 0, 0,
                                     0, 1, 0x80, 0x03, 0, 4, 0, 0x10, 0, 0};
        ASSERT_TRUE(c.SendRaw(flapHello, sizeof(flapHello)));
        ASSERT_TRUE(c.Send(CAuthKeyRequestPacket(c.Seq(), 0, CZavString(name))));
        CAuthKeyPacket key;
        ASSERT_GT(Read(key, c.Next()), 0u);
        uint8_t digest[16];
        // The login packet takes the digest of the password together with the key just received,
        // so the key has to be read before the packet can be built.
        CMD5::Hash(password, static_cast<unsigned int>(strlen(password)), digest);
        ASSERT_TRUE(c.Send(CMd5LoginPacket(c.Seq(), 0, CZavString(name), key, digest)));
        // A refused login is still a readable reply. The refusal shows in m_errorCode, which the
        // callers check.
        ASSERT_GT(Read(reply, c.Next()), 0u);
    }

    // The BOS leg up to the end of the roster; the client is left signed on and ready.
    void SignOn(CWireClient& b, const CLoginReplyPacket& reply, CZavArray<CSsiItem>& items, uint16_t status)
    {
        ASSERT_TRUE(b.Ok());
        CServerHelloPacket hello;
        ASSERT_EQ(10u, Read(hello, b.Next()));
        // The cookie in the login reply is what ties this new connection to the account that
        // passed the first leg.
        ASSERT_TRUE(b.Send(CBosLoginPacket(b.Seq(), reply)));
        CServerFamiliesPacket families;
        ASSERT_GT(Read(families, b.Next()), 0u);
        EXPECT_GE(families.m_families.GetCount(), 10);
        CFamilyVersionsPacket versions(b.Seq(), 0x17);
        // Each pair is a family and the version announced for it.
        const uint16_t pairs[11][2] = {{0x22, 1}, {1, 4}, {0x13, 4}, {2, 1}, {3, 1}, {0x15, 1},
                                       {4, 1},    {6, 1}, {9, 1},    {0x0A, 1}, {0x0B, 1}};
        for (const auto& p : pairs)
        {
            CFamilyVersion v;
            v.family = p[0];
            v.version = p[1];
            versions.AddFamily(v);
        }
        ASSERT_TRUE(b.Send(versions));
        CFamilyVersionsReplyPacket versionsReply;
        ASSERT_GT(Read(versionsReply, b.Next()), 0u);
        ASSERT_TRUE(b.Send(CRateRequestPacket(b.Seq(), 6)));
        CRateClassesPacket rates;
        ASSERT_GT(Read(rates, b.Next()), 0u);
        EXPECT_EQ(5, rates.m_classes.GetCount());
        // The acknowledgement is built from the classes the server just sent, so it cannot go out
        // before they are read.
        ASSERT_TRUE(b.Send(CRateAckPacket(rates, b.Seq())));
        // Own info is asked for before the roster but read after it. Because NextSnac drops what
        // it passes over, the own-info answer has to arrive after the last roster part.
        ASSERT_TRUE(b.Send(CSnacPacket(b.Seq(), 10, 1, 0x0E, 0, 0x0E)));
        ASSERT_TRUE(b.Send(CSnacPacket(b.Seq(), 10, 0x13, 4, 0, 0x00010004)));
        bool last = false;
        while (!last)
        {
            CSsiRosterPacket roster;
            ASSERT_GT(Read(roster, b.NextSnac(0x13, 6)), 0u);
            for (int i = 0; i < roster.m_items.GetCount(); ++i)
                items.Add(roster.m_items[i]);
            // Bit 0 of the SNAC flags says that more parts follow. The items of all parts are
            // gathered in one array, so callers see a single list however the server splits it.
            last = !(roster.GetFlags() & 1);
        }
        COwnInfoPacket own;
        ASSERT_GT(Read(own, b.NextSnac(1, 0x0F)), 0u);
        ASSERT_TRUE(b.Send(CSetCapabilitiesPacket(b.Seq(), 4, 1, 1)));
        ASSERT_TRUE(b.Send(CSetStatusPacket(b.Seq(), 0x1E, 0x1000, status, true)));
        // A second own-info frame follows the status change. It is checked against the status
        // sent, which shows that the server took it over.
        COwnInfoPacket confirmed;
        ASSERT_GT(Read(confirmed, b.NextSnac(1, 0x0F)), 0u);
        EXPECT_EQ(status, StatusWord(confirmed.m_chain));
        ASSERT_TRUE(b.Send(CClientReadyPacket(b.Seq(), 2)));
    }

    COscarTestServer m_server;
};
}

// The client b stays signed on as the watcher from start to end, while b2 joins later and is
// closed by the server. The steps share these two connections and the frames queued on them, so
// moving a step can make NextSnac drop a frame that a later step needs.
TEST_F(ServerWireTest, SignOnRosterPresenceAndLoginErrors)
{
    // A wrong password and an unknown account must stay distinguishable: error 5 with its text for
    // the first, error 1 for the second.
    CLoginReplyPacket bad;
    Login(L"100001", "wrong", bad);
    EXPECT_EQ(5, bad.m_errorCode);
    EXPECT_EQ(L"Mismatch UIN or password, re-enter", W(bad.GetErrorText()));
    CLoginReplyPacket unknown;
    Login(L"999", "x", unknown);
    EXPECT_EQ(1, unknown.m_errorCode);

    CLoginReplyPacket reply;
    Login(L"100001", "pw-1", reply);
    ASSERT_EQ(0, reply.m_errorCode);
    EXPECT_EQ(L"127.0.0.1", W(reply.m_bosHost));
    EXPECT_EQ(m_server.BosPort(), reply.m_bosPort);
    EXPECT_EQ(256u, reply.m_cookie.size());

    CWireClient b(reply.m_bosPort);
    CZavArray<CSsiItem> items;
    SignOn(b, reply, items, 0x0001);
    int groups = 0, buddies = 0, visible = 0, privacy = 0;
    for (int i = 0; i < items.GetCount(); ++i)
    {
        const CSsiItem& it = items[i];
        // Each comparison adds 0 or 1, so one pass counts all kinds of item.
        groups += it.m_itemType == 1;
        buddies += it.m_itemType == 0;
        visible += it.m_itemType == 2 && W(it.m_name) == L"200001";
        if (it.m_itemType == 4)
        {
            ++privacy;
            // Find returns null for an absent TLV, so this must stop the test before the next line
            // reads the data.
            ASSERT_NE(nullptr, it.m_chain.Find(0xCA));
            EXPECT_EQ(4, it.m_chain.Find(0xCA)->GetData()[0]);
        }
        // 300003 is the buddy the scenario marks with "auth", and TLV 0x66 on its item is how that
        // mark reaches the client.
        if (it.m_itemType == 0 && W(it.m_name) == L"300003")
        {
            EXPECT_NE(nullptr, it.m_chain.Find(0x66));
        }
    }
    EXPECT_EQ(3, groups); // the root group and two named ones
    EXPECT_EQ(3, buddies);
    EXPECT_EQ(1, visible);
    EXPECT_EQ(1, privacy);

    // The scripted peer shows as Occupied, with its client's direct-connection version.
    CUserStatusPacket peer;
    // Nobody signs on as 200001; its presence comes from the scenario's "users" entry alone.
    ASSERT_GT(Read(peer, b.NextSnac(3, 0x0B)), 0u);
    EXPECT_EQ(L"200001", W(peer.m_screenName));
    EXPECT_EQ(0x0011, peer.GetStatus());
    const CTlv* dc = peer.m_chain.Find(0x0C);
    ASSERT_NE(nullptr, dc);
    // The version is read from bytes 9 and 10 of the TLV, high byte first, and must be the
    // scenario's "dc_version" of 9.
    EXPECT_EQ(9, dc->GetData()[9] << 8 | dc->GetData()[10]);
    EXPECT_NE(nullptr, peer.m_chain.Find(0x0D));

    // A second account signs on and is seen arriving, with the status it set.
    CLoginReplyPacket reply2;
    Login(L"100002", "pw-2", reply2);
    ASSERT_EQ(0, reply2.m_errorCode);
    CWireClient b2(reply2.m_bosPort);
    CZavArray<CSsiItem> none;
    SignOn(b2, reply2, none, 0x0013);
    CUserStatusPacket arrived;
    // The next arrival that b sees has to be 100002, since the peer's arrival was already taken
    // from the queue above.
    ASSERT_GT(Read(arrived, b.NextSnac(3, 0x0B)), 0u);
    EXPECT_EQ(L"100002", W(arrived.m_screenName));
    EXPECT_EQ(0x0013, arrived.GetStatus());

    // Messages between the two accounts, read back by the receiving class.
    struct Case
    {
        // The last literal is split because b is a hex digit: written in one piece, the escape
        // would run on into it and no longer mean U+2029.
        const wchar_t* text;
        uint8_t ucs2;
    } cases[] = {{L"Hello", 0}, {L"\x041F\x0440\x0438\x0432\x0435\x0442", 1}, {L"a\x2029" L"b", 1}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(b.Send(CChannel1MessagePacket(b.Seq(), 6, 7, 8, CZavString(L"100002"), CZavString(c.text), c.ucs2)));
        CReceivedMessagePacket m;
        ASSERT_GT(Read(m, b2.NextSnac(4, 7)), 0u);
        EXPECT_EQ(L"100001", W(m.m_screenName));
        EXPECT_EQ(7u, m.m_cookieHigh);
        EXPECT_FALSE(m.IsOffline());
        // The receiving class turns the paragraph separator U+2029 into a line feed, so the
        // expected text gets the same change before the comparison.
        std::wstring want(c.text);
        for (auto& ch : want)
            if (ch == 0x2029)
                ch = L'\n';
        EXPECT_EQ(want, W(m.GetText()));
    }
    // Typing begun goes out as wire 2 and is read back as begun.
    ASSERT_TRUE(b2.Send(CTypingNotificationPacket(b2.Seq(), 9, CZavString(L"100001"), 0)));
    CTypingNotificationPacket typing;
    // Begun is 0, which a fresh object might hold anyway. Starting from 77 proves that the value
    // came from the frame.
    typing.m_notification = 77;
    ASSERT_GT(Read(typing, b.NextSnac(4, 0x14)), 0u);
    EXPECT_EQ(0, typing.m_notification);
    EXPECT_EQ(L"100002", W(typing.m_screenName));
    // The ack of a channel-2 message reaches the sender with the message's cookie.
    ASSERT_TRUE(b2.Send(CMessageAckPacket(b2.Seq(), 0x0B, 0x11, 0x22, CZavString(L"100001"), 0x1234)));
    CClientResponsePacket ack;
    ASSERT_GT(Read(ack, b.NextSnac(4, 0x0B)), 0u);
    EXPECT_EQ(static_cast<uint32_t>(CClientResponsePacket::kKindPlugin4), ack.m_kind);
    EXPECT_EQ(0x11u, ack.m_cookieHigh);
    EXPECT_EQ(L"100002", W(ack.m_screenName));

    // An Xtraz request from the peer is one to the account's reading; the same request sent
    // back to the peer is answered with its x-status texts.
    ASSERT_TRUE(COscarTestServer::IsOk(m_server.Command(
        "\"cmd\": \"message\", \"from\": \"200001\", \"to\": \"100001\", \"channel\": 2, \"xtraz\": true, "
        "\"seq\": 4660")));
    CReceivedMessagePacket xreq;
    ASSERT_GT(Read(xreq, b.NextSnac(4, 7)), 0u);
    EXPECT_TRUE(xreq.IsXtrazRequest());
    EXPECT_EQ(L"", W(xreq.GetText()));
    // The TLV is kept as it arrived, because the request sent back below has to carry the same
    // block.
    const CTlv* block = xreq.m_messageTlvs.Find(5);
    ASSERT_NE(nullptr, block);
    {
        // This frame is put together by hand around the received block. Positions 2 to 5 start as
        // zeros for the sequence number and length, and the last four bytes are the type and
        // length of the TLV whose data is appended next.
        Bytes body = {0x2A, 2, 0, 0, 0, 0, 0, 4, 0, 6, 0, 0, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0, 2, 0, 2, 6,
                      '2', '0', '0', '0', '0', '1', 0, 5, static_cast<uint8_t>(block->GetLength() >> 8),
                      static_cast<uint8_t>(block->GetLength())};
        body.insert(body.end(), block->GetData(), block->GetData() + block->GetLength());
        uint16_t seq = b.Seq();
        body[2] = static_cast<uint8_t>(seq >> 8);
        body[3] = static_cast<uint8_t>(seq);
        // The length counts everything after the 6-byte header, so it can be filled in only once
        // the block has been appended.
        body[4] = static_cast<uint8_t>((body.size() - 6) >> 8);
        body[5] = static_cast<uint8_t>(body.size() - 6);
        ASSERT_TRUE(b.SendRaw(body.data(), static_cast<uint32_t>(body.size())));
    }
    CClientResponsePacket xres;
    ASSERT_GT(Read(xres, b.NextSnac(4, 0x0B)), 0u);
    EXPECT_EQ(static_cast<uint32_t>(CClientResponsePacket::kKindXStatus), xres.m_kind);
    EXPECT_EQ(L"Party", W(xres.m_title));
    EXPECT_EQ(L"tonight", W(xres.m_description));
    EXPECT_EQ(L"200001", W(xres.m_screenName));
    // The account's own answer reaches the other account, read as x-status texts.
    ASSERT_TRUE(b.Send(CXtrazResponsePacket(b.Seq(), 0x0B, 1, 2, CZavString(L"100001"), CZavString(L"100002"), 7,
                                            CZavString(L"Busy day"), CZavString(L"call later"), 0x0102)));
    CClientResponsePacket answer;
    ASSERT_GT(Read(answer, b2.NextSnac(4, 0x0B)), 0u);
    EXPECT_EQ(static_cast<uint32_t>(CClientResponsePacket::kKindXStatus), answer.m_kind);
    EXPECT_EQ(L"Busy day", W(answer.m_title));
    EXPECT_EQ(L"call later", W(answer.m_description));
    EXPECT_EQ(L"100001", W(answer.m_screenName));

    // Scripted messages on channels 2 and 4.
    ASSERT_TRUE(COscarTestServer::IsOk(m_server.Command(
        "\"cmd\": \"message\", \"from\": \"200001\", \"to\": \"100001\", \"channel\": 2, \"charset\": \"utf8\", "
        "\"text\": \"\\u0416 utf\"")));
    CReceivedMessagePacket m2;
    ASSERT_GT(Read(m2, b.NextSnac(4, 7)), 0u);
    // The blank after 0416 ends the hex escape, so this literal needs no split.
    EXPECT_EQ(L"\x0416 utf", W(m2.GetText()));
    EXPECT_FALSE(m2.IsXtrazRequest());
    ASSERT_TRUE(COscarTestServer::IsOk(m_server.Command(
        "\"cmd\": \"message\", \"from\": \"200001\", \"to\": \"100001\", \"channel\": 4, \"text\": \"\\u0430 four\"")));
    CReceivedMessagePacket m4;
    ASSERT_GT(Read(m4, b.NextSnac(4, 7)), 0u);
    EXPECT_EQ(L"\x0430 four", W(m4.GetText()));

    // Signing off is seen by the watcher.
    ASSERT_TRUE(COscarTestServer::IsOk(m_server.Command("\"cmd\": \"close\", \"user\": \"100002\", \"reason\": 1")));
    CServerClosePacket close;
    Bytes f = b2.Next();
    // Frames still queued for b2 come before the closing one on channel 4. An empty frame also
    // ends the loop, and the read below then fails instead of hanging.
    while (!f.empty() && f[1] != 4)
        f = b2.Next();
    ASSERT_GT(Read(close, f), 0u);
    EXPECT_EQ(1, close.GetDisconnectReason());
    EXPECT_EQ(L"Your account used on another computer", W(close.GetDisconnectText()));
    CUserStatusPacket departed;
    ASSERT_GT(Read(departed, b.NextSnac(3, 0x0C)), 0u);
    EXPECT_EQ(L"100002", W(departed.m_screenName));
    // The server keeps its own list of frames it objected to. The text must match its JSON
    // exactly, including the blank after the colon.
    EXPECT_NE(std::string::npos, m_server.State().find("\"violations\": []"));

    // The frame log is readable from here, every frame received in it.
    ASSERT_FALSE(m_server.LogPath().empty());
    // Opened in binary mode so that the text is searched exactly as the server wrote it.
    FILE* log = fopen(m_server.LogPath().c_str(), "rb");
    ASSERT_NE(nullptr, log);
    std::string text;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof(chunk), log)) > 0;)
        text.append(chunk, n);
    fclose(log);
    EXPECT_NE(std::string::npos, text.find("\"dir\": \"in\", \"conn\""));
    // The log writes family and subtype in hex: "04,14" is the typing notification read above with
    // NextSnac(4, 0x14).
    EXPECT_NE(std::string::npos, text.find("\"snac\": \"17,02\""));
    EXPECT_NE(std::string::npos, text.find("\"snac\": \"04,14\""));
}

TEST_F(ServerWireTest, OfflineMessagesDetailsSearchAndListEdits)
{
    CLoginReplyPacket reply;
    Login(L"100002", "pw-2", reply);
    ASSERT_EQ(0, reply.m_errorCode);
    {
        // Stored while the other account is away.
        CWireClient b(reply.m_bosPort);
        CZavArray<CSsiItem> items;
        SignOn(b, reply, items, 0);
        // The last argument is the reverse of the first test's: 1 with Latin text here and 0 with
        // Cyrillic below. Both texts must still come back whole.
        ASSERT_TRUE(b.Send(CChannel1MessagePacket(b.Seq(), 6, 1, 0, CZavString(L"100001"), CZavString(L"first"), 1)));
        ASSERT_TRUE(b.Send(CChannel1MessagePacket(b.Seq(), 6, 2, 0, CZavString(L"100001"),
                                                  CZavString(L"\x0432\x0442\x043E\x0440\x043E\x0435"), 0)));
        // Both messages travel on one connection, so once the second is in the server's log the
        // first has been handled too. Without this wait the client could hang up, and 100001 sign
        // on, before they are stored.
        ASSERT_TRUE(COscarTestServer::IsOk(m_server.Command(
            "\"cmd\": \"wait\", \"match\": {\"ev\": \"message\", \"text\": \"\\u0432\\u0442\\u043e\\u0440\\u043e\\u0435\"}")));
    }
    CLoginReplyPacket reply1;
    Login(L"100001", "pw-1", reply1);
    CWireClient b(reply1.m_bosPort);
    CZavArray<CSsiItem> items;
    SignOn(b, reply1, items, 0);
    // The request for stored messages carries the sequence 41. Each stored message comes back as a
    // 0x41 reply that repeats this number, and a 0x42 reply ends the list.
    ASSERT_TRUE(b.Send(CMetaRequestPacket(b.Seq(), 0x00010002, 10, 100001, 0x3C, 41)));
    // The messages are expected in the order they were sent.
    const wchar_t* want[] = {L"first", L"\x0432\x0442\x043E\x0440\x043E\x0435"};
    for (const wchar_t* text : want)
    {
        COfflineMessagePacket m;
        ASSERT_GT(Read(m, b.NextSnac(0x15, 3)), 0u);
        EXPECT_EQ(0x41, m.m_command);
        EXPECT_EQ(41, m.m_metaSequence);
        EXPECT_EQ(L"100002", W(m.GetSenderUin()));
        EXPECT_EQ(text, W(m.m_text));
        EXPECT_GT(m.m_year, 2000);
    }
    CMetaReplyPacket end;
    ASSERT_GT(Read(end, b.NextSnac(0x15, 3)), 0u);
    EXPECT_EQ(0x42, end.m_command);
    ASSERT_TRUE(b.Send(CMetaRequestPacket(b.Seq(), 0x00020002, 10, 100001, 0x3E, 9)));
    // No reply is read for the delete request, so the server's log entry is what shows that it was
    // carried out.
    ASSERT_TRUE(COscarTestServer::IsOk(m_server.Wait("{\"ev\": \"offline-deleted\"}")));

    // Details in five parts, the last with flags bit 0 clear.
    ASSERT_TRUE(b.Send(CMetaFullInfoRequestPacket(b.Seq(), 0x00020002, 100001, 55, 100001)));
    CMetaBasicInfoPacket basic;
    Bytes f = b.NextSnac(0x15, 3);
    ASSERT_GT(Read(basic, f), 0u);
    EXPECT_TRUE(basic.IsSuccess());
    // Bit 0 set means more parts follow, as with the roster.
    EXPECT_EQ(1, basic.GetFlags() & 1);
    EXPECT_EQ(L"Ally", W(basic.m_nickName));
    EXPECT_EQ(L"a@example.invalid", W(basic.m_email));
    CMetaWorkInfoPacket work;
    ASSERT_GT(Read(work, b.NextSnac(0x15, 3)), 0u);
    CMetaMoreInfoPacket more;
    ASSERT_GT(Read(more, b.NextSnac(0x15, 3)), 0u);
    EXPECT_EQ(31, more.m_age);
    CMetaAboutPacket about;
    ASSERT_GT(Read(about, b.NextSnac(0x15, 3)), 0u);
    EXPECT_EQ(L"hi there", W(about.m_about));
    CMetaInterestsPacket interests;
    ASSERT_GT(Read(interests, b.NextSnac(0x15, 3)), 0u);
    EXPECT_EQ(0, interests.GetFlags() & 1);
    EXPECT_EQ(55, interests.m_metaSequence);

    // Search by number: one last result; an unknown number: the reply without a user.
    ASSERT_TRUE(b.Send(CMetaSearchByUinPacket(b.Seq(), 1, 100001, 56, 200001)));
    CMetaSearchResultPacket found;
    ASSERT_GT(Read(found, b.NextSnac(0x15, 3)), 0u);
    EXPECT_TRUE(found.m_isLast);
    EXPECT_EQ(200001u, found.m_result.m_number);
    EXPECT_EQ(L"Peer", W(found.m_result.m_nickName));
    // The result holds 1, not the 17 that the scenario gives this user as its presence status.
    EXPECT_EQ(1, found.m_result.m_status);
    ASSERT_TRUE(b.Send(CMetaSearchByUinPacket(b.Seq(), 1, 100001, 57, 4242)));
    CMetaSearchResultPacket missing;
    ASSERT_GT(Read(missing, b.NextSnac(0x15, 3)), 0u);
    EXPECT_TRUE(missing.m_isLast);
    // A search without a match is still a readable reply and marked as last. The number 0 is what
    // says that nobody was found.
    EXPECT_EQ(0u, missing.m_result.m_number);
    ASSERT_TRUE(b.Send(CMetaSearchByEmailPacket(b.Seq(), 1, 100001, 58, CZavString(L"a@example.invalid"))));
    CMetaSearchResultPacket byEmail;
    ASSERT_GT(Read(byEmail, b.NextSnac(0x15, 3)), 0u);
    EXPECT_EQ(100001u, byEmail.m_result.m_number);

    // List edits: added, refused as existing, deleted, not found.
    CTlvChain alias;
    const uint8_t text[] = {'N', 'e', 'w'};
    // The alias goes in with its length of 3 and without a terminator.
    alias.Add(CTlv(0x131, 3, text));
    struct Edit
    {
        uint16_t subtype;
        uint16_t result;
    } edits[] = {{0x08, 0}, {0x08, 3}, {0x0A, 0}, {0x0A, 2}};
    for (const Edit& e : edits)
    {
        ASSERT_TRUE(b.Send(CSsiItemPacket(e.subtype, b.Seq(), 0x4000 + e.subtype, CZavString(L"400004"), 1, 1024, 0,
                                          alias)));
        CSsiResultPacket r;
        Bytes rf = b.NextSnac(0x13, 0x0E);
        ASSERT_GT(Read(r, rf), 0u);
        EXPECT_EQ(e.result, r.m_resultCode) << e.subtype;
        // The result repeats the id of the request it answers: 0x4008 for the adds, 0x400A for the
        // deletes.
        EXPECT_EQ(0x4000u + e.subtype, r.GetRequestId());
    }
    // Every frame the packet classes wrote is what the server expects of the account.
    EXPECT_NE(std::string::npos, m_server.Command("\"cmd\": \"state\"").find("\"violations\": []"));
}

namespace
{

TEST_F(ServerWireTest, AnUntouchedGenderIsLeftOutOfTheSearch)
{
    CLoginReplyPacket reply;
    Login(L"100001", "pw-1", reply);
    ASSERT_EQ(0, reply.m_errorCode);
    CWireClient b(reply.m_bosPort);
    CZavArray<CSsiItem> items;
    SignOn(b, reply, items, 0);
    const struct
    {
        uint8_t gender;
        uint32_t found; // Ally, who gave no gender, or nobody
    } cases[] = {{0, 100001}, {0xFF, 100001}, {1, 0}, {2, 0}};
    uint16_t metaSequence = 70;
    for (const auto& c : cases)
    {
        // Without the cast the value would be printed as a character and not as a number.
        SCOPED_TRACE(static_cast<int>(c.gender));
        CUvoSearchRequest request;
        request.m_kind = CUvoSearchRequest::kByDetails;
        request.m_nickName = CZavString(L"Ally");
        request.m_gender = c.gender;
        // Each search gets its own sequence number, 70 to 73.
        ASSERT_TRUE(b.Send(CMetaSearchByDetailsPacket(b.Seq(), 1, 100001, metaSequence++, &request)));
        CMetaSearchResultPacket result;
        ASSERT_GT(Read(result, b.NextSnac(0x15, 3)), 0u);
        EXPECT_EQ(c.found, result.m_result.m_number);
    }
}

} // namespace

