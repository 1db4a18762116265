// Seeds the program folder it runs from with one XMPP account that signs on at start, for
// scripts/demo.sh. The settings go through the program's own services, so the file has the
// store's format and the password the plug-in's protected form.
// usage: DemoSeed USER DOMAIN HOST PORT; the password comes in ZAV_DEMO_PASSWORD.
#include <windows.h>
#include <cstdio>
#include <cwchar>
#include "CoreServices.h"
#include "ProtocolsManager.h"
#include "SettingsStore.h"
#include "GlobalSettings.h"
#include "ProtectedSecret.h"
#include "ServiceGuids.h"
#include "BusRecords.h"

namespace
{
void AddString(CPropertyList& list, const wchar_t* name, const CZavString& value)
{
    CProperty p{CZavString(name)};
    p.SetString(value);
    list.Add(p);
}

void AddDWord(CPropertyList& list, const wchar_t* name, unsigned int value)
{
    CProperty p{CZavString(name)};
    p.SetDWord(value);
    list.Add(p);
}

void AddByte(CPropertyList& list, const wchar_t* name, unsigned char value)
{
    CProperty p{CZavString(name)};
    p.SetByte(value);
    list.Add(p);
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    wchar_t password[256];
    DWORD length = GetEnvironmentVariableW(L"ZAV_DEMO_PASSWORD", password, 256);
    unsigned long port = argc == 5 ? wcstoul(argv[4], nullptr, 10) : 0;
    if (argc != 5 || !length || length >= 256 || !port || port > 65535)
    {
        fwprintf(stderr, L"usage: DemoSeed USER DOMAIN HOST PORT (password in ZAV_DEMO_PASSWORD)\n");
        return 2;
    }
    CZavString secret = Services::ProtectSecret(CZavString(password), L"Account password");
    SecureZeroMemory(password, sizeof(password));
    if (!secret.GetLength())
    {
        fwprintf(stderr, L"DemoSeed: the password could not be protected\n");
        return 1;
    }

    CreateCoreServices();
    BroadcastLoaded();
    CPropertyList* account = new CPropertyList();
    AddString(*account, L"Account name", CZavString(argv[1]));
    AddString(*account, L"Account password", secret);
    AddString(*account, L"Account server", CZavString(argv[2]));
    AddDWord(*account, L"Account port", static_cast<unsigned int>(port));
    AddByte(*account, L"SSL", 0);
    AddByte(*account, L"Manual connection settings", 1);
    AddString(*account, L"Manual connection server", CZavString(argv[3]));
    AddDWord(*account, L"Manual connection port", static_cast<unsigned int>(port));
    // Auto-connect sets the saved status again at start.
    AddByte(*account, L"Status", STATUS_ONLINE);
    bool created = g_pProtocolsManager &&
                   g_pProtocolsManager->CreateAccountWithProperties(GUID_ProtoJabber, account) != 0;

    CGlobalSettings settings;
    settings.Load();
    settings.m_bAutoConnect = 1;
    settings.Save();
    // The daily update check stays on this machine: nothing listens on the discard port.
    if (g_pSettingsStore)
    {
        const ZAV_GUID nullOwner = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
        CZavString host(L"127.0.0.1");
        unsigned short discard = 9;
        g_pSettingsStore->SetString(nullOwner, CZavString(L"VerCheckHost"), &host);
        g_pSettingsStore->SetWord(nullOwner, CZavString(L"VerCheckPort"), &discard);
    }
    DestroyCoreServices();
    if (!created)
    {
        fwprintf(stderr, L"DemoSeed: the XMPP account could not be created (is Protos\\Jabber there?)\n");
        return 1;
    }
    return 0;
}
