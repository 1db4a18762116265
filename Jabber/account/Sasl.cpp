// DIGEST-MD5 (RFC 2831) and PLAIN (RFC 4616).
#include "Sasl.h"
#include "XmppCrypto.h"
#include "Packer.h"
#include <string.h>
#include <stdio.h>
#include <string>

namespace
{
// Computes the texts a client sends during a SASL login and decides whether the server's success
// is accepted. The base class holds its own copies of the credentials and supplies defaults;
// CSaslDigestMd5 answers the first challenge, stores the proof it expects from the server and
// compares it with what arrives in a later challenge or in the success data. CSaslPlain sends
// everything in its initial response and leaves acceptance to the base. Calls must follow the
// order of the login, and one object serves one login, since m_step, m_verified and m_failed carry
// over and are not reset.
char* Copy(const char* text)
{
    if (!text)
        text = "";
    size_t n = strlen(text);
    char* out = new char[n + 1];
    memcpy(out, text, n + 1);
    return out;
}

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Hashes by size, not up to a zero, because the A1 text of DigestMd5Response starts with raw
// digest bytes that may include zeros.
void Md5(const std::string& data, unsigned char digest[16])
{
    CMD5::Hash(data.data(), static_cast<unsigned int>(data.size()), digest);
}

std::string Md5Hex(const std::string& data)
{
    unsigned char d[16];
    char hex[33];
    Md5(data, d);
    ToHex(d, 16, hex);
    return hex;
}

// A quoted-string value: backslash and double quote escaped.
std::string Quote(const char* value)
{
    std::string out = "\"";
    for (const char* p = value; *p; ++p)
    {
        if (*p == '"' || *p == '\\')
            out += '\\';
        out += *p;
    }
    return out + "\"";
}
}

// --- base ---

CSaslMechanism::CSaslMechanism(const char* name, const CSaslCredentials& credentials)
    : m_pName(Copy(name)), m_pUser(Copy(credentials.user)), m_pPassword(Copy(credentials.password)),
      m_pDomain(Copy(credentials.domain)), m_failed(false)
{
}

// Copy turns a null credential into an empty text, so strlen has a valid pointer here.
CSaslMechanism::~CSaslMechanism()
{
    // The password does not linger in freed memory.
    memset(m_pPassword, 0, strlen(m_pPassword));
    delete[] m_pName;
    delete[] m_pUser;
    delete[] m_pPassword;
    delete[] m_pDomain;
}

char* CSaslMechanism::InitialResponse()
{
    return nullptr;
}

char* CSaslMechanism::ChallengeResponse(const unsigned short*)
{
    return nullptr;
}

// Accepts any success unless overridden, which fits a mechanism without a server proof; CSaslPlain
// relies on it.
bool CSaslMechanism::AcceptSuccess(const unsigned short*)
{
    return true;
}

// --- directives ---

int ParseDigestDirectives(char* text, int length, DigestDirective* pairs, int capacity)
{
    // Trace of realm="a\"b",qop=auth: "realm" stays at offset 0, its zero replaces the "=" at 5,
    // the value a"b lands at 6 to 8 with its zero at 9, and "qop" moves from 13 to 10.
    int count = 0;
    char* p = text;
    char* end = text + length;
    char* w = text; // values and keys are rewritten in place, each ending in a zero
    while (p < end)
    {
        while (p < end && (IsBlank(*p) || *p == ','))
            ++p;
        if (p >= end)
            break;
        char* keyStart = p;
        while (p < end && *p != '=' && *p != ',')
            ++p;
        char* keyEnd = p;
        while (keyEnd > keyStart && IsBlank(keyEnd[-1]))
            --keyEnd;
        // Nothing has been written at w for such a token, so it leaves no gap; the next round
        // skips the comma.
        if (p >= end || *p == ',')
            continue; // a token without a value
        ++p;
        while (p < end && IsBlank(*p))
            ++p;
        // Write the key where the text started; the rewrite never overtakes the reader.
        char* key = w;
        memmove(w, keyStart, static_cast<size_t>(keyEnd - keyStart));
        w += keyEnd - keyStart;
        *w++ = 0;
        char* value = w;
        if (p < end && *p == '"')
        {
            ++p;
            while (p < end && *p != '"')
            {
                // The escaped character is then copied as it is, so an escaped quote does not end
                // the value. A backslash that is the last byte has nothing to escape and is kept.
                if (*p == '\\' && p + 1 < end)
                    ++p;
                *w++ = *p++;
            }
            if (p < end)
                ++p; // the closing quote
        }
        else
        {
            char* v = p;
            while (p < end && *p != ',')
                ++p;
            char* vEnd = p;
            while (vEnd > v && IsBlank(vEnd[-1]))
                --vEnd;
            // Source and target may overlap once earlier quotes or blanks have been squeezed out,
            // hence memmove.
            memmove(w, v, static_cast<size_t>(vEnd - v));
            w += vEnd - v;
        }
        // Past the separator first: the zero after the value may land where it stood.
        while (p < end && (IsBlank(*p) || *p == ','))
            ++p;
        *w++ = 0;
        // Pairs beyond the capacity are still parsed but dropped, so the returned count never
        // exceeds the size of the array.
        if (count < capacity)
        {
            pairs[count].key = key;
            pairs[count].value = value;
            ++count;
        }
    }
    return count;
}

// The match is case-sensitive, and a missing key looks the same as one with an empty value.
const char* GetDigestDirective(const DigestDirective* pairs, int count, const char* key)
{
    for (int i = 0; i < count; ++i)
        if (strcmp(pairs[i].key, key) == 0)
            return pairs[i].value;
    return "";
}

// --- DIGEST-MD5 ---

void DigestMd5Response(const char* user, const char* realm, const char* password, const char* nonce,
                       const char* cnonce, const char* nonceCount, const char* digestUri, bool forServer,
                       char out[33])
{
    unsigned char x[16];
    Md5(std::string(user) + ":" + realm + ":" + password, x);
    // A1 takes the 16 raw bytes of the inner hash, not its hex form; the explicit length keeps
    // zero bytes among them.
    std::string a1(reinterpret_cast<const char*>(x), 16);
    a1 += std::string(":") + nonce + ":" + cnonce;
    std::string ha1 = Md5Hex(a1);
    // The server's proof differs from the client's response only here: the method name before the
    // colon is left out.
    std::string ha2 = Md5Hex(std::string(forServer ? ":" : "AUTHENTICATE:") + digestUri);
    std::string response = Md5Hex(ha1 + ":" + nonce + ":" + nonceCount + ":" + cnonce + ":auth:" + ha2);
    // 33 bytes are the 32 hex digits and the ending zero.
    memcpy(out, response.c_str(), 33);
}

char* DigestMd5Answer(const char* user, const char* realm, const char* password, const char* nonce,
                      const char* cnonce, const char* digestUri, char expectedRspauth[33])
{
    // The count goes into both hashes and into the answer text, and the three must agree. It can
    // stay at 1 because CSaslDigestMd5 answers just one challenge.
    const char* nc = "00000001";
    char response[33];
    DigestMd5Response(user, realm, password, nonce, cnonce, nc, digestUri, false, response);
    DigestMd5Response(user, realm, password, nonce, cnonce, nc, digestUri, true, expectedRspauth);
    // The parser removed the escapes from realm and nonce, so Quote puts them back for the wire,
    // while the hashes above use the plain values.
    std::string text = "username=" + Quote(user) + ",realm=" + Quote(realm) + ",nonce=" + Quote(nonce) +
                       ",cnonce=" + Quote(cnonce) + ",nc=" + nc + ",qop=auth,digest-uri=" + Quote(digestUri) +
                       ",charset=utf-8,response=" + response;
    return Copy(text.c_str());
}

CSaslDigestMd5::CSaslDigestMd5(const CSaslCredentials& credentials)
    : CSaslMechanism("DIGEST-MD5", credentials), m_step(0), m_fixedCnonce(), m_expectedRspauth(), m_verified(false)
{
}

bool CSaslDigestMd5::CheckRspauth(const char* directives, int length)
{
    // The parser rewrites its input and may put a zero at text[length], so it works on a copy with
    // one extra byte.
    char* copy = new char[static_cast<size_t>(length) + 1];
    memcpy(copy, directives, static_cast<size_t>(length));
    copy[length] = 0;
    DigestDirective pairs[kMaxDirectives];
    int n = ParseDigestDirectives(copy, length, pairs, kMaxDirectives);
    // Before the first challenge is answered no proof has been computed, so a match at that point
    // would prove nothing.
    bool ok = m_step >= 1 && strcmp(GetDigestDirective(pairs, n, "rspauth"), m_expectedRspauth) == 0;
    delete[] copy;
    if (ok)
        m_verified = true;
    else
        m_failed = true;
    return ok;
}

char* CSaslDigestMd5::ChallengeResponse(const unsigned short* challenge)
{
    int length = 0;
    unsigned char* decoded = Base64Decode(challenge, &length);
    if (!decoded)
    {
        m_failed = true;
        return nullptr;
    }
    // Null is returned whether or not the proof fits; the caller learns the outcome from Failed().
    if (m_step >= 1)
    {
        // The final challenge carries the server's proof that it knows the password.
        CheckRspauth(reinterpret_cast<char*>(decoded), length);
        delete[] decoded;
        return nullptr;
    }
    // From here on any further challenge is taken as the server's proof, even if building this
    // answer fails.
    m_step = 1;
    DigestDirective pairs[kMaxDirectives];
    int n = ParseDigestDirectives(reinterpret_cast<char*>(decoded), length, pairs, kMaxDirectives);
    const char* realm = GetDigestDirective(pairs, n, "realm");
    const char* nonce = GetDigestDirective(pairs, n, "nonce");
    char cnonce[64];
    if (m_fixedCnonce[0])
        snprintf(cnonce, sizeof cnonce, "%s", m_fixedCnonce);
    else
    {
        unsigned char random[16];
        if (!RandomBytes(random, sizeof random))
        {
            delete[] decoded;
            m_failed = true;
            return nullptr;
        }
        // 16 bytes become 32 digits, well within the 64 of cnonce.
        ToHex(random, 16, cnonce);
    }
    std::string uri = std::string("xmpp/") + m_pDomain;
    char* answer = DigestMd5Answer(m_pUser, realm, m_pPassword, nonce, cnonce, uri.c_str(), m_expectedRspauth);
    // realm and nonce point into this buffer, so it must outlive the building of the answer.
    delete[] decoded;
    char* encoded = Base64Encode(reinterpret_cast<unsigned char*>(answer), static_cast<int>(strlen(answer)));
    delete[] answer;
    return encoded;
}

bool CSaslDigestMd5::AcceptSuccess(const unsigned short* data)
{
    if (m_failed)
        return false;
    // A lone "=" stands for empty data in SASL. Other data must hold the proof itself; without
    // data, the proof must have come in an earlier challenge, which m_verified records.
    if (data && data[0] && !(data[0] == '=' && data[1] == 0))
    {
        int length = 0;
        unsigned char* decoded = Base64Decode(data, &length);
        bool ok = decoded && CheckRspauth(reinterpret_cast<char*>(decoded), length);
        delete[] decoded;
        if (!ok)
            m_failed = true;
        return ok;
    }
    if (!m_verified)
        m_failed = true;
    return m_verified;
}

// --- PLAIN ---

CSaslPlain::CSaslPlain(const CSaslCredentials& credentials) : CSaslMechanism("PLAIN", credentials)
{
}

char* CSaslPlain::InitialResponse()
{
    // The message is user@domain, zero, user, zero, password. For ann, example.org and pw that is
    // 15 + 1 + 3 + 1 + 2 = 22 bytes.
    std::string message = std::string(m_pUser) + "@" + m_pDomain;
    message += '\0';
    message += m_pUser;
    message += '\0';
    message += m_pPassword;
    // The length comes from the string, since counting up to the first zero would encode only the
    // part before it.
    char* encoded = Base64Encode(reinterpret_cast<const unsigned char*>(message.data()), static_cast<int>(message.size()));
    memset(&message[0], 0, message.size());
    return encoded;
}
