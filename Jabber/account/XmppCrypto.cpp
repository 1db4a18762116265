// SHA-1 and random bytes through CryptoAPI; hex and base64 helpers.
#include "XmppCrypto.h"
#include "ZavString.h"
#include <windows.h>
#include <wincrypt.h>
#include <string.h>

namespace
{
// One provider for the process; CryptoAPI handles are safe to share between threads.
HCRYPTPROV Provider()
{
    static volatile LONG s_ready = 0;
    static HCRYPTPROV s_provider = 0;
    if (!s_ready)
    {
        HCRYPTPROV provider = 0;
        // CRYPT_VERIFYCONTEXT opens the provider without a stored key container, which hashing and
        // random bytes do not need, and CRYPT_SILENT keeps it from showing a window. A failure
        // leaves s_ready at 0, so the next call tries again.
        if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
            return 0;
        // Two threads may both get here. The one that finds a handle already stored releases its
        // own, and both return the stored one.
        if (InterlockedCompareExchange(reinterpret_cast<volatile LONG*>(&s_provider), static_cast<LONG>(provider), 0) != 0)
            CryptReleaseContext(provider, 0);
        s_ready = 1;
    }
    return s_provider;
}
}

bool Sha1(const void* data, unsigned int length, unsigned char digest[20])
{
    HCRYPTPROV provider = Provider();
    HCRYPTHASH hash = 0;
    if (!provider || !CryptCreateHash(provider, CALG_SHA1, 0, 0, &hash))
        return false;
    DWORD size = 20;
    // size goes in as the room in digest and comes back as the bytes written; anything but 20
    // counts as failure. The hash object is destroyed on either outcome.
    bool ok = CryptHashData(hash, static_cast<const BYTE*>(data), length, 0) &&
              CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0) && size == 20;
    CryptDestroyHash(hash);
    return ok;
}

bool RandomBytes(unsigned char* out, unsigned int length)
{
    HCRYPTPROV provider = Provider();
    return provider && CryptGenRandom(provider, length, out);
}

void ToHex(const unsigned char* bytes, int length, char* out)
{
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < length; ++i)
    {
        // High half first: 0xAF gives 'a' (10) and then 'f' (15).
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    out[2 * length] = 0;
}

char* Base64Encode(const unsigned char* bytes, int length)
{
    CZavString encoded = CZavString::GetBase64EncodedString(bytes, length);
    int n = encoded.GetLength();
    char* out = new char[static_cast<size_t>(n) + 1];
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<char>(encoded.Data()[i]);
    out[n] = 0;
    return out;
}

unsigned char* Base64Decode(const unsigned short* text, int* length)
{
    *length = 0;
    int n = 0;
    if (text)
        while (text[n])
            ++n;
    // Four characters give three bytes, so whole groups fill at most n / 4 * 3, and the spare
    // bytes leave room for the closing zero. For n = 8 that is 10 bytes for 6 of data.
    unsigned char* out = new unsigned char[static_cast<size_t>(n) / 4 * 3 + 4];
    unsigned int bits = 0;
    int count = 0, pad = 0, m = 0;
    for (int i = 0; i < n; ++i)
    {
        unsigned short c = text[i];
        int v;
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
            continue;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=')
        {
            ++pad;
            v = 0;
        }
        else
        {
            delete[] out;
            return nullptr;
        }
        if (pad && c != '=')
        {
            delete[] out;
            return nullptr; // data after the padding
        }
        bits = (bits << 6) | static_cast<unsigned int>(v);
        if (++count == 4)
        {
            out[m++] = static_cast<unsigned char>(bits >> 16);
            out[m++] = static_cast<unsigned char>(bits >> 8);
            out[m++] = static_cast<unsigned char>(bits);
            bits = 0;
            count = 0;
        }
    }
    // "=" alone is the empty answer some servers send.
    bool loneEquals = pad == 1 && m == 0 && count == 1;
    // An unfinished group or more than two '=' is rejected. Null or empty text passes with count 0
    // and gives an empty buffer, not null, so it can be told from bad text.
    if ((count != 0 && !loneEquals) || pad > 2)
    {
        delete[] out;
        return nullptr;
    }
    // Padding was written out as zero bits, so it comes off the end: "TWE=" writes 'M', 'a', 0
    // with pad 1, leaving m = 2. A lone "=" wrote nothing.
    m -= loneEquals ? 0 : pad;
    out[m] = 0;
    *length = m;
    return out;
}
