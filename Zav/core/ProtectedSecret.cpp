// The protected form of the secrets kept in the settings.
#include "ProtectedSecret.h"
#include <windows.h>
#include <wincrypt.h>

namespace Services
{

namespace
{
const wchar_t kProtectedPrefix[] = L"dpapi1:";
const int kProtectedPrefixLength = 7;

// Strict base64 of a stored value into a LocalAlloc'd blob (freed by the caller even on failure).
bool DecodeBase64(const CZavString& text, DATA_BLOB& out)
{
    int n = text.GetLength();
    out.pbData = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, static_cast<SIZE_T>(n / 4 * 3 + 3)));
    out.cbData = 0;
    if (!out.pbData || n % 4)
        return false;
    unsigned int bits = 0;
    int count = 0;
    int pad = 0;
    for (int i = 0; i < n; ++i)
    {
        unsigned short c = text.Data()[i];
        int v;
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
        else if (c == '=' && i >= n - 2)
        {
            v = 0;
            ++pad;
        }
        else
            return false;
        if (pad && c != '=')
            return false;
        bits = (bits << 6) | static_cast<unsigned int>(v);
        if (++count == 4)
        {
            out.pbData[out.cbData++] = static_cast<BYTE>(bits >> 16);
            out.pbData[out.cbData++] = static_cast<BYTE>(bits >> 8);
            out.pbData[out.cbData++] = static_cast<BYTE>(bits);
            bits = 0;
            count = 0;
        }
    }
    out.cbData -= static_cast<DWORD>(pad);
    return true;
}
}

CZavString ProtectSecret(const CZavString& secret, const wchar_t* description)
{
    if (secret.GetLength() == 0)
        return CZavString();
    DATA_BLOB in = {static_cast<DWORD>(secret.GetLength() * sizeof(unsigned short)),
                    const_cast<BYTE*>(reinterpret_cast<const BYTE*>(secret.Data()))};
    DATA_BLOB out = {0, nullptr};
    if (!CryptProtectData(&in, description, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return CZavString();
    CZavString stored = CZavString(kProtectedPrefix) +
                        CZavString::GetBase64EncodedString(out.pbData, static_cast<int>(out.cbData));
    LocalFree(out.pbData);
    return stored;
}

bool IsProtectedSecret(const CZavString& stored)
{
    return stored.GetLength() >= kProtectedPrefixLength &&
           stored.Substring(0, kProtectedPrefixLength) == CZavString(kProtectedPrefix);
}

bool UnprotectSecret(const CZavString& stored, CZavString& secret)
{
    if (!IsProtectedSecret(stored))
        return false;
    DATA_BLOB in;
    bool decoded = DecodeBase64(stored.Substring(kProtectedPrefixLength, stored.GetLength() - kProtectedPrefixLength), in);
    DATA_BLOB out = {0, nullptr};
    bool ok = decoded && CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    if (in.pbData)
        LocalFree(in.pbData);
    if (!ok)
        return false;
    secret = CZavString(reinterpret_cast<const unsigned short*>(out.pbData), static_cast<int>(out.cbData / 2));
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}

} // namespace Services
