// The SASL mechanisms of the login: DIGEST-MD5 (preferred) and PLAIN.
#pragma once
#include <stdint.h>

// The credentials a mechanism works with, as UTF-8.
struct CSaslCredentials
{
    const char* user;
    const char* password;
    const char* domain;
};

// One running authentication. The texts returned are new base64 texts (delete[]) or null.
class CSaslMechanism
{
public:
    CSaslMechanism(const char* name, const CSaslCredentials& credentials);
    virtual ~CSaslMechanism();
    // The text of the "auth" element.
    virtual char* InitialResponse();
    // The text of the "response" element; null sends an empty one.
    virtual char* ChallengeResponse(const unsigned short* challenge);
    // The data of "success": true when the server proved itself (or needs not to).
    virtual bool AcceptSuccess(const unsigned short* data);

    const char* Name() const { return m_pName; }
    // Set when the server's answer showed it does not know the password: abort the login.
    bool Failed() const { return m_failed; }

protected:
    char* m_pName;
    char* m_pUser;
    char* m_pPassword;
    char* m_pDomain;
    bool m_failed;

private:
    CSaslMechanism(const CSaslMechanism&) = delete;
    CSaslMechanism& operator=(const CSaslMechanism&) = delete;
};

class CSaslDigestMd5 : public CSaslMechanism
{
public:
    explicit CSaslDigestMd5(const CSaslCredentials& credentials);
    char* ChallengeResponse(const unsigned short* challenge) override;
    bool AcceptSuccess(const unsigned short* data) override;

    int m_step;
    // Tests fix the client nonce; empty means a fresh random one.
    char m_fixedCnonce[64];

private:
    bool CheckRspauth(const char* directives, int length);
    char m_expectedRspauth[33];
    bool m_verified;
};

class CSaslPlain : public CSaslMechanism
{
public:
    explicit CSaslPlain(const CSaslCredentials& credentials);
    char* InitialResponse() override;
};

// Directives of a decoded challenge: (key, value) pairs pointing into the text, which is
// rewritten in place (quotes and escapes removed); text[length] must be writable (the
// zero after the last value may land there). Up to capacity pairs are kept.
struct DigestDirective
{
    const char* key;
    const char* value;
};
const int kMaxDirectives = 32;
int ParseDigestDirectives(char* text, int length, DigestDirective* pairs, int capacity);
// The value of the first pair with exactly that key, or "".
const char* GetDigestDirective(const DigestDirective* pairs, int count, const char* key);

// The response value of RFC 2831 (32 lower-case hex digits into out[33]); forServer
// computes the server's rspauth instead.
void DigestMd5Response(const char* user, const char* realm, const char* password, const char* nonce,
                       const char* cnonce, const char* nonceCount, const char* digestUri, bool forServer,
                       char out[33]);
// The whole answer text (not base64) of a first challenge; a new text (delete[]).
char* DigestMd5Answer(const char* user, const char* realm, const char* password, const char* nonce,
                      const char* cnonce, const char* digestUri, char expectedRspauth[33]);
