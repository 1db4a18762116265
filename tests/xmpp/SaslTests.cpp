// DIGEST-MD5 against RFC 2831's example, its directive parser and server proof, PLAIN, and
// SHA-1 against RFC 3174's vectors.
#include "XmppTestUtil.h"
#include "Sasl.h"
#include "XmppCrypto.h"

namespace
{
// The length comes back through n and not from a terminator, so the zero bytes inside a PLAIN
// message survive. A null result turns into "(invalid)", which makes a bad encoding show up as a
// plain text mismatch. The caller of Base64Decode frees its buffer with delete[].
std::string Decode64(const char* text)
{
    std::vector<unsigned short> w = W16(text);
    int n = 0;
    unsigned char* bytes = Base64Decode(w.data(), &n);
    std::string out = bytes ? std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(n)) : "(invalid)";
    delete[] bytes;
    return out;
}

// Returned as a vector by value: a test that passes Encode64(x).data() straight into a call relies
// on the temporary living until the end of that full expression.
std::vector<unsigned short> Encode64(const std::string& text)
{
    char* e = Base64Encode(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    std::vector<unsigned short> w = W16(e);
    delete[] e;
    return w;
}

// The two calls differ only in the flag: false gives the client's response, true the proof the
// server must send back as rspauth.
TEST(Sasl, DigestMd5MatchesTheRfcExample)
{
    // 32 hex digits and the terminating zero.
    char response[33], rspauth[33];
    DigestMd5Response("chris", "elwood.innosoft.com", "secret", "OA6MG9tEQGm2hh", "OA6MHXh6VqTrRk", "00000001",
                      "imap/elwood.innosoft.com", false, response);
    DigestMd5Response("chris", "elwood.innosoft.com", "secret", "OA6MG9tEQGm2hh", "OA6MHXh6VqTrRk", "00000001",
                      "imap/elwood.innosoft.com", true, rspauth);
    EXPECT_STREQ("d388dad90d4bbd760a152321f2143af7", response);
    EXPECT_STREQ("ea40f60335c427b5527b84dbabcdfffd", rspauth);
}

TEST(Sasl, DirectiveParserTable)
{
    // The rows fix these rules: spaces around keys, equals signs and commas are dropped; a
    // backslash escape yields the bare character; an unterminated quote runs to the end; a word
    // without an equals sign gives no pair; a comma inside quotes does not split, so
    // qop="auth,auth-int" stays one value.
    struct
    {
        const char* text;
        const char* expected; // key=value;... in order
    } rows[] = {
        {"realm=\"elwood.innosoft.com\",nonce=\"OA6MG9tEQGm2hh\",qop=\"auth\",algorithm=md5-sess,charset=utf-8",
         "realm=elwood.innosoft.com;nonce=OA6MG9tEQGm2hh;qop=auth;algorithm=md5-sess;charset=utf-8;"},
        {"charset=utf-8,realm=\"r\",nonce=\"n\"", "charset=utf-8;realm=r;nonce=n;"},
        {" realm = \"a b\" , nonce=\"x\\\"y\\\\z\"", "realm=a b;nonce=x\"y\\z;"},
        {"nonce=\"unterminated", "nonce=unterminated;"},
        {"lonely,rspauth=abc", "rspauth=abc;"},
        {"", ""},
        {"qop=\"auth,auth-int\",stale=true", "qop=auth,auth-int;stale=true;"},
    };
    for (auto& r : rows)
    {
        // The parser takes a non-const buffer, so each literal is copied first. The length passed
        // leaves out the zero pushed at the end.
        std::string buffer = r.text;
        buffer.push_back('\0');
        DigestDirective pairs[kMaxDirectives];
        int n = ParseDigestDirectives(&buffer[0], static_cast<int>(strlen(r.text)), pairs, kMaxDirectives);
        std::string got;
        for (int i = 0; i < n; ++i)
            got += std::string(pairs[i].key) + "=" + pairs[i].value + ";";
        EXPECT_EQ(r.expected, got) << r.text;
    }
    // A long challenge is read whole: no cut at some work-area size.
    std::string big = "x=\"" + std::string(9000, 'a') + "\",nonce=\"late\"";
    big.push_back('\0');
    DigestDirective pairs[kMaxDirectives];
    int n = ParseDigestDirectives(&big[0], static_cast<int>(big.size() - 1), pairs, kMaxDirectives);
    EXPECT_STREQ("late", GetDigestDirective(pairs, n, "nonce"));
    // A missing directive reads as an empty string and not as null.
    EXPECT_STREQ("", GetDigestDirective(pairs, n, "realm"));
}

CSaslCredentials Chris()
{
    return CSaslCredentials{"chris", "secret", "elwood.innosoft.com"};
}

TEST(Sasl, DigestMd5AnswerAndServerProof)
{
    const std::string challenge = "realm=\"elwood.innosoft.com\",nonce=\"OA6MG9tEQGm2hh\",qop=\"auth\","
                                  "algorithm=md5-sess,charset=utf-8";
    // An '@' in second or success stands for the right rspauth, which is computed inside the loop
    // and filled in there.
    struct
    {
        const char* what;
        std::string second;   // the server's final challenge, or "" for none
        std::string success;  // data of <success/>
        bool accepted;
    } rows[] = {
        {"proof in the final challenge", "rspauth=" + std::string("0"), "", false},
        {"no proof at all", "", "", false},
        {"proof in the success data", "", "rspauth=@", true},
        {"wrong proof in the success data", "", "rspauth=ea40f60335c427b5527b84dbabcdfff0", false},
        {"right proof in the final challenge", "rspauth=@", "", true},
    };
    for (auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        CSaslDigestMd5 m(Chris());
        // Set before the challenge, so that the answer can be compared as a whole string. Left
        // alone, the mechanism makes up a random cnonce, as the next test shows.
        strcpy(m.m_fixedCnonce, "OA6MHXh6VqTrRk");
        // The server speaks first in DIGEST-MD5, so there is nothing to send along with the
        // mechanism's name.
        EXPECT_EQ(nullptr, m.InitialResponse());
        char* answer = m.ChallengeResponse(Encode64(challenge).data());
        ASSERT_NE(nullptr, answer);
        std::string text = Decode64(answer);
        delete[] answer;
        char expectedResponse[33], rspauth[33];
        // The service is xmpp and not the RFC's imap, so its published digests don't fit here. The
        // expected values come from DigestMd5Response, which DigestMd5MatchesTheRfcExample has
        // checked by itself.
        DigestMd5Response("chris", "elwood.innosoft.com", "secret", "OA6MG9tEQGm2hh", "OA6MHXh6VqTrRk", "00000001",
                          "xmpp/elwood.innosoft.com", false, expectedResponse);
        DigestMd5Response("chris", "elwood.innosoft.com", "secret", "OA6MG9tEQGm2hh", "OA6MHXh6VqTrRk", "00000001",
                          "xmpp/elwood.innosoft.com", true, rspauth);
        // An exact comparison: the order of the directives counts, and so does the quoting, with
        // nc, qop, charset and response left bare.
        EXPECT_EQ(std::string("username=\"chris\",realm=\"elwood.innosoft.com\",nonce=\"OA6MG9tEQGm2hh\","
                              "cnonce=\"OA6MHXh6VqTrRk\",nc=00000001,qop=auth,digest-uri=\"xmpp/elwood.innosoft.com\","
                              "charset=utf-8,response=") + expectedResponse,
                  text);
        auto fill = [&](std::string s) {
            size_t at = s.find('@');
            if (at != std::string::npos)
                s.replace(at, 1, rspauth);
            return s;
        };
        bool ok = true;
        // The final challenge gets no answer whether its proof is right or wrong, so the null
        // alone says nothing and Failed() has to tell the two apart.
        if (!r.second.empty())
        {
            EXPECT_EQ(nullptr, m.ChallengeResponse(Encode64(fill(r.second)).data()));
            ok = !m.Failed();
        }
        // Success without data is passed as null. It is accepted only if the proof came earlier,
        // in the final challenge; with no proof at all, as in the second row, the login has to be
        // refused although the server reported success.
        if (ok)
            ok = m.AcceptSuccess(r.success.empty() ? nullptr : Encode64(fill(r.success)).data());
        EXPECT_EQ(r.accepted, ok);
        EXPECT_EQ(!r.accepted, m.Failed());
    }
}

TEST(Sasl, DigestMd5CnonceIsFreshRandomHex)
{
    std::string seen[2];
    for (std::string& s : seen)
    {
        CSaslDigestMd5 m(Chris());
        char* answer = m.ChallengeResponse(Encode64("nonce=\"n\"").data());
        std::string text = Decode64(answer);
        delete[] answer;
        size_t at = text.find("cnonce=\"");
        ASSERT_NE(std::string::npos, at);
        // The 8 is the length of cnonce=" in front of the value. The quote expected right after
        // the 32 characters proves that the value is no longer than that.
        s = text.substr(at + 8, 32);
        EXPECT_EQ(std::string::npos, s.find_first_not_of("0123456789abcdef"));
        EXPECT_EQ('"', text[at + 8 + 32]);
        // A challenge that names no realm is answered with an empty one; the directive is not left
        // out.
        EXPECT_NE(std::string::npos, text.find("realm=\"\""));
    }
    EXPECT_NE(seen[0], seen[1]);
}

TEST(Sasl, PlainMessage)
{
    // The expected strings need explicit lengths, because a literal would otherwise end at its
    // first zero byte. For the first row 16 + 1 + 4 + 1 + 4 = 26; with an empty password the
    // second zero stays, which gives 22. The last row counts UTF-8 bytes, not letters: 4 + 1 + 2 +
    // 1 + 4 = 12.
    struct
    {
        CSaslCredentials c;
        std::string expected;
    } rows[] = {
        {{"user", "pass", "example.com"}, std::string("user@example.com\0user\0pass", 26)},
        {{"user", "", "example.com"}, std::string("user@example.com\0user\0", 22)},
        {{"\xD1\x8E", "\xD0\x9F\xD0\xB0", "h"}, std::string("\xD1\x8E@h\0\xD1\x8E\0\xD0\x9F\xD0\xB0", 12)},
    };
    for (auto& r : rows)
    {
        CSaslPlain m(r.c);
        char* text = m.InitialResponse();
        EXPECT_EQ(r.expected, Decode64(text));
        delete[] text;
        // PLAIN says everything in its first message, so a challenge gets no answer.
        EXPECT_EQ(nullptr, m.ChallengeResponse(W16("").data()));
    }
}

TEST(Crypto, Sha1MatchesRfc3174)
{
    // The lengths exercise the padding. 56 bytes leave no room in a 64-byte block for the marker
    // and the 8-byte length, so a second block is needed; 1000000 and 640 bytes are whole numbers
    // of blocks, so the padding fills one of its own.
    struct
    {
        std::string input;
        int repeat;
        const char* digest;
    } rows[] = {
        {"abc", 1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"a", 1000000, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {"0123456701234567012345670123456701234567012345670123456701234567", 10,
         "dea356a2cddd90c7a7ecedc5ebb563934f460452"},
    };
    for (auto& r : rows)
    {
        std::string data;
        for (int i = 0; i < r.repeat; ++i)
            data += r.input;
        unsigned char d[20];
        // Two digits for each of the 20 bytes, and the terminating zero.
        char hex[41];
        ASSERT_TRUE(Sha1(data.data(), static_cast<unsigned int>(data.size()), d));
        ToHex(d, 20, hex);
        EXPECT_STREQ(r.digest, hex) << r.input.substr(0, 8);
    }
}
}
