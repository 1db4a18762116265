// The account's settings: account properties of the protocols manager with per-kind defaults.
#include "XmppAccount.h"
#include "ProtocolsManager.h"
#include "ProtectedSecret.h"

namespace
{
// Keys of the stored properties. Each getter and its setter share one; renaming a key makes values
// already saved under it unreachable, and the getter falls back to its default.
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
}

// Has no per-kind default: an empty string means that no name is stored or that the manager is
// unavailable.
CZavString CXmppAccount::GetAccountNameSetting()
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    CZavString v;
    if (pm && pm->GetAccountString(m_nAccountId, CZavString(kName), v))
        return v;
    return CZavString();
}

// Accepts both forms a stored password can take. A value that IsProtectedSecret does not recognise
// is returned as it stands; a protected one is decoded first. SetPassword writes the protected
// form, so a plain value lasts only until the next save.
CZavString CXmppAccount::GetPassword()
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    CZavString v;
    if (pm && pm->GetAccountString(m_nAccountId, CZavString(kPassword), v))
    {
        CZavString password;
        if (!Services::IsProtectedSecret(v))
            return v; // an old plain value
        Services::UnprotectSecret(v, password);
        return password;
    }
    return CZavString();
}

// The pattern shared by the getters: a stored value wins, and the default serves when the manager
// is missing or has no such property. The default comes from the kXmppKinds row for m_nKind, which
// must be a valid index.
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
    // Success of the lookup decides, not the number: a stored 0 is returned as 0 and does not
    // bring in the default.
    if (pm && pm->GetAccountDWord(m_nAccountId, CZavString(kPort), &v))
        return v;
    return kXmppKinds[m_nKind].port;
}

// The fallback is the same for each account kind and is not taken from kXmppKinds.
CZavString CXmppAccount::GetResource()
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    CZavString v;
    if (pm && pm->GetAccountString(m_nAccountId, CZavString(kResource), v))
        return v;
    return CZavString(L"Zav PDA");
}

// Flags are stored as one byte, and any nonzero value reads as true. A stored 0 is a real "off"
// and overrides a kind whose default is on.
bool CXmppAccount::GetSsl()
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    unsigned char v = 0;
    if (pm && pm->GetAccountByte(m_nAccountId, CZavString(kSsl), &v))
        return v != 0;
    return kXmppKinds[m_nKind].ssl != 0;
}

// Unlike SSL, this is on by default whatever the account kind.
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

// Falls back to the kind's connectHost, whereas GetServer falls back to its domain: the host to
// connect to can differ from the domain in the jid.
CZavString CXmppAccount::GetManualServer()
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    CZavString v;
    if (pm && pm->GetAccountString(m_nAccountId, CZavString(kManualServer), v))
        return v;
    return CZavString(kXmppKinds[m_nKind].connectHost);
}

// Stored apart from the normal port, yet both share the same default, so they agree until one of
// them is set.
unsigned int CXmppAccount::GetManualPort()
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    unsigned int v = 0;
    if (pm && pm->GetAccountDWord(m_nAccountId, CZavString(kManualPort), &v))
        return v;
    return kXmppKinds[m_nKind].port;
}

// As in the other setters, the value goes to the manager by pointer, and without a manager the
// call does nothing.
void CXmppAccount::SetAccountNameSetting(const CZavString& value)
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    if (pm)
        pm->SetAccountString(m_nAccountId, CZavString(kName), &value);
}

void CXmppAccount::SetPassword(const CZavString& value)
{
    Services::CProtocolsManager* pm = ProtocolsManager();
    // The value is protected before it is stored, so the plain text is not what reaches the
    // account properties. GetPassword reverses this, so the two must change together.
    CZavString stored = Services::ProtectSecret(value, L"Account password");
    if (pm)
        pm->SetAccountString(m_nAccountId, CZavString(kPassword), &stored);
}

// Once stored, this value hides the kind's default domain in GetServer.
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
    // Written as exactly 1 or 0, through a local byte because SetAccountByte takes a pointer to
    // one.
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

// Stores only the switch. The manual server and port have their own properties, so turning it off
// keeps them for later.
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
