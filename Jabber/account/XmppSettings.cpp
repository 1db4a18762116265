// The account's settings: account properties of the protocols manager with per-kind defaults.
#include "XmppAccount.h"
#include "ProtocolsManager.h"
#include "XmppCrypto.h"
#include <windows.h>
#include <wincrypt.h>

namespace
{
const wchar_t kName[] = L"Account name";
const wchar_t kPassword[] = L"Account password";
const wchar_t kServer[] = L"Account server";
const wchar_t kPort[] = L"Account port";
const wchar_t kResource[] = L"Account resource";
const wchar_t kSsl[] = L"SSL";
const wchar_t kCompression[] = L"Compression";
const wchar_t kManual[] = L"Manual connection settings";
const wchar_t kManualServer[] = L"Manual connection server";
const wchar_t kManualPort[] = L"Manual connection port";

// The network manager's protected form: this prefix, then base64 of the protected blob.
const wchar_t kProtectedPrefix[] = L"dpapi1:";
const int kProtectedPrefixLength = 7;

CZavString Protect(const CZavString& password)
{
    if (password.GetLength() == 0)
        return CZavString();
    DATA_BLOB in = {static_cast<DWORD>(password.GetLength() * sizeof(unsigned short)),
                    const_cast<BYTE*>(reinterpret_cast<const BYTE*>(password.Data()))};
    DATA_BLOB out = {0, nullptr};
    if (!CryptProtectData(&in, L"Account password", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return CZavString(); // never kept in the clear
    CZavString stored = CZavString(kProtectedPrefix) +
                        CZavString::GetBase64EncodedString(out.pbData, static_cast<int>(out.cbData));
    LocalFree(out.pbData);
    return stored;
}

CZavString Unprotect(const CZavString& stored)
{
    if (stored.GetLength() < kProtectedPrefixLength ||
        stored.Substring(0, kProtectedPrefixLength) != CZavString(kProtectedPrefix))
        return stored; // an old plain value
    CZavString body = stored.Substring(kProtectedPrefixLength, stored.GetLength() - kProtectedPrefixLength);
    int n = 0;
    unsigned char* blob = Base64Decode(static_cast<unsigned short*>(body), &n);
    if (!blob)
        return CZavString();
    DATA_BLOB in = {static_cast<DWORD>(n), blob};
    DATA_BLOB out = {0, nullptr};
    CZavString password;
    if (CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
    {
        password = CZavString(reinterpret_cast<const unsigned short*>(out.pbData), static_cast<int>(out.cbData / 2));
        SecureZeroMemory(out.pbData, out.cbData);
        LocalFree(out.pbData);
    }
    delete[] blob;
    return password;
}
}


CZavString CXmppAccount::GetAccountNameSetting()
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    CZavString v;
    if (pm && pm->GetAccountString(m_nAccountId, CZavString(kName), v))
        return v;
    return CZavString();
}

CZavString CXmppAccount::GetPassword()
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    CZavString v;
    if (pm && pm->GetAccountString(m_nAccountId, CZavString(kPassword), v))
        return Unprotect(v);
    return CZavString();
}

CZavString CXmppAccount::GetServer()
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    CZavString v;
    if (pm && pm->GetAccountString(m_nAccountId, CZavString(kServer), v))
        return v;
    return CZavString(kXmppKinds[m_nKind].domain);
}

unsigned int CXmppAccount::GetPort()
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    unsigned int v = 0;
    if (pm && pm->GetAccountDWord(m_nAccountId, CZavString(kPort), &v))
        return v;
    return kXmppKinds[m_nKind].port;
}

CZavString CXmppAccount::GetResource()
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    CZavString v;
    if (pm && pm->GetAccountString(m_nAccountId, CZavString(kResource), v))
        return v;
    return CZavString(L"Zav PDA");
}

bool CXmppAccount::GetSsl()
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    unsigned char v = 0;
    if (pm && pm->GetAccountByte(m_nAccountId, CZavString(kSsl), &v))
        return v != 0;
    return kXmppKinds[m_nKind].ssl != 0;
}

bool CXmppAccount::GetCompression()
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    unsigned char v = 0;
    if (pm && pm->GetAccountByte(m_nAccountId, CZavString(kCompression), &v))
        return v != 0;
    return true;
}

bool CXmppAccount::GetManualConnection()
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    unsigned char v = 0;
    if (pm && pm->GetAccountByte(m_nAccountId, CZavString(kManual), &v))
        return v != 0;
    return kXmppKinds[m_nKind].manual != 0;
}

CZavString CXmppAccount::GetManualServer()
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    CZavString v;
    if (pm && pm->GetAccountString(m_nAccountId, CZavString(kManualServer), v))
        return v;
    return CZavString(kXmppKinds[m_nKind].connectHost);
}

unsigned int CXmppAccount::GetManualPort()
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    unsigned int v = 0;
    if (pm && pm->GetAccountDWord(m_nAccountId, CZavString(kManualPort), &v))
        return v;
    return kXmppKinds[m_nKind].port;
}

void CXmppAccount::SetAccountNameSetting(const CZavString& value)
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    if (pm)
        pm->SetAccountString(m_nAccountId, CZavString(kName), &value);
}

void CXmppAccount::SetPassword(const CZavString& value)
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    CZavString stored = Protect(value);
    if (pm)
        pm->SetAccountString(m_nAccountId, CZavString(kPassword), &stored);
}

void CXmppAccount::SetServer(const CZavString& value)
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    if (pm)
        pm->SetAccountString(m_nAccountId, CZavString(kServer), &value);
}

void CXmppAccount::SetPort(unsigned int value)
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    if (pm)
        pm->SetAccountDWord(m_nAccountId, CZavString(kPort), &value);
}

void CXmppAccount::SetResource(const CZavString& value)
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    if (pm)
        pm->SetAccountString(m_nAccountId, CZavString(kResource), &value);
}

void CXmppAccount::SetSsl(bool value)
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    unsigned char v = value ? 1 : 0;
    if (pm)
        pm->SetAccountByte(m_nAccountId, CZavString(kSsl), &v);
}

void CXmppAccount::SetCompression(bool value)
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    unsigned char v = value ? 1 : 0;
    if (pm)
        pm->SetAccountByte(m_nAccountId, CZavString(kCompression), &v);
}

void CXmppAccount::SetManualConnection(bool value)
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    unsigned char v = value ? 1 : 0;
    if (pm)
        pm->SetAccountByte(m_nAccountId, CZavString(kManual), &v);
}

void CXmppAccount::SetManualServer(const CZavString& value)
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    if (pm)
        pm->SetAccountString(m_nAccountId, CZavString(kManualServer), &value);
}

void CXmppAccount::SetManualPort(unsigned int value)
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    if (pm)
        pm->SetAccountDWord(m_nAccountId, CZavString(kManualPort), &value);
}
