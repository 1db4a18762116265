// The plug-in's exports, kinds and image table through the real bus and protocols manager.
#include <gtest/gtest.h>
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
#include <windows.h>
#include <string>
#include <vector>
#include "ServicesManager.h"
#include "ProtocolsManager.h"
#include "SettingsStore.h"
#include "CoreServices.h"
#include "ServiceGuids.h"
#include "BusNames.h"
#include "EventArg.h"
#include "XmppTables.h"

namespace
{
// Takes the length from the string itself, so it doesn't depend on a terminator.
std::wstring Wide(const CZavString& s)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(s.Data()), static_cast<size_t>(s.GetLength()));
}

// The core service's image registration, recorded; index n for the n-th image.
class CImageRecorder : public Services::CCoreService
{
public:
    explicit CImageRecorder(Services::CServicesManager* bus) : Services::CCoreService(bus) {}
    // The id tells the image's position: the first recorded gets 1000, the twelfth 1011. It is
    // computed from the current size, so clearing the lists starts the numbering at 1000 again.
    unsigned int AddImage(const ZAV_GUID& protocol, const CZavString& fileName) override
    {
        guids.push_back(protocol);
        files.push_back(Wide(fileName));
        return 1000 + static_cast<unsigned int>(files.size() - 1);
    }
    std::vector<ZAV_GUID> guids;
    std::vector<std::wstring> files;
};

// These types must match the plug-in's exports by hand: GetProcAddress returns an untyped pointer,
// and the compiler can't check the signatures.
typedef void (*GetProtocolInfo)(Services::CServicesManager*, CZavArray<Protocols::ProtocolInfo>&);
typedef unsigned int (*CreateAccount)(const ZAV_GUID&, Services::CServicesManager*, unsigned int, unsigned int);
typedef void (*DestroyAccount)(unsigned int);

class XmppPlugin : public ::testing::Test
{
protected:
    // The order matters: the store and the image recorder are on the bus before the protocols
    // manager loads the plug-in, because loading registers the protocol icons.
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_folder = std::wstring(temp) + L"zav-xmpp-plugin-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(m_folder.c_str(), nullptr);
        m_bus = new Services::CServicesManager();
        m_bus->RegisterEvent(GUID_Gui, CZavString(L"Lan changed"));
        m_store = new Services::CSettingsStore(m_bus, CZavString((m_folder + L"settings.zav").c_str()));
        m_images = new CImageRecorder(m_bus);
        m_pm = new Services::CProtocolsManager(m_bus);
        ASSERT_EQ(5u, m_pm->LoadProtocols());
        // The plug-in as the protocols manager loads it; the same module, counted once more.
        wchar_t exe[MAX_PATH];
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        std::wstring dir(exe);
        // Cuts the file name but keeps the last backslash, so the relative path can be appended
        // directly.
        dir.resize(dir.rfind(L'\\') + 1);
        m_module = LoadLibraryW((dir + L"Protos\\Jabber\\Jabber.dll").c_str());
        ASSERT_NE(nullptr, m_module);
    }
    void TearDown() override
    {
        // The manager goes first, while the plug-in's code and the services are still there; the
        // bus, which they were all built on, goes last. TearDown also runs after a failed SetUp,
        // hence the null check on the module.
        delete m_pm;
        if (m_module)
            FreeLibrary(m_module);
        delete m_images;
        delete m_store;
        m_bus->Shutdown();
        delete m_bus;
    }
    // F can't be deduced and must be named by the caller. The cast goes through void* because the
    // pointer returned has an unrelated function type. An unknown name gives null.
    template <class F>
    F Export(const char* name)
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
    }
    CStatusInfo StatusInfo(unsigned int accountId, unsigned int status)
    {
        CStatusInfo info;
        m_pm->GetStatusInfo(accountId, status, &info);
        return info;
    }

    std::wstring m_folder;
    Services::CServicesManager* m_bus = nullptr;
    Services::CSettingsStore* m_store = nullptr;
    CImageRecorder* m_images = nullptr;
    Services::CProtocolsManager* m_pm = nullptr;
    HMODULE m_module = nullptr;
};

TEST_F(XmppPlugin, ProtocolListAppendsFiveRecordsPerCall)
{
    // The 10 is not a starting count: the list is empty, and the two calls bring it to ten
    // records.
    CZavArray<Protocols::ProtocolInfo> list(10);
    GetProtocolInfo info = Export<GetProtocolInfo>("GetProtocolInfoFunc");
    ASSERT_NE(nullptr, info);
    info(m_bus, list);
    // The second call passes no bus and the same list, so it shows that the records need no bus
    // and that earlier ones are kept.
    info(nullptr, list);
    ASSERT_EQ(10, list.GetCount());
    struct
    {
        ZAV_GUID guid;
        const wchar_t* name;
        const wchar_t* icon;
    } expected[] = {
        {GUID_ProtoJabber, L"XMPP(Jabber)", L"gox_proto_xmpp.png"},
        {GUID_ProtoJabberMaker, L"Zav", L"gox_proto_zav.png"},
        {GUID_ProtoJabberYandex, L"Yandex Online", L"gox_proto_yandex.png"},
        {GUID_ProtoJabberGTalk, L"Google Talk", L"gox_proto_google.png"},
        {GUID_ProtoJabberLJ, L"Live Journal", L"gox_proto_lj.png"},
    };
    // The second five must repeat the first: record 7, for example, is compared with entry 2,
    // Yandex Online.
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_TRUE(expected[i % 5].guid == list[i].m_guid) << i;
        EXPECT_EQ(expected[i % 5].name, Wide(list[i].m_sDisplayName)) << i;
        EXPECT_EQ(expected[i % 5].icon, Wide(list[i].m_sIconFile)) << i;
        EXPECT_EQ(L"Jabber", Wide(list[i].m_sPluginName)) << i;
        EXPECT_EQ(L"", Wide(list[i].m_sFourthText)) << i;
        EXPECT_NE(0, list[i].m_sCredits.GetLength()) << i;
    }
}

TEST_F(XmppPlugin, ImagesOnceUnderTheFirstKindAndUnknownGuidsAreGeneric)
{
    // The protocols manager's own protocol icons come first.
    m_images->guids.clear();
    // Besides dropping the protocol icons, this restarts the recorder's ids, so the plug-in's
    // image n gets id 1000 + n, which the checks below build on.
    m_images->files.clear();
    // The first account is a Google Talk one: all 94 images carry its GUID.
    unsigned int google = m_pm->CreateAccount(GUID_ProtoJabberGTalk);
    ASSERT_NE(0u, google);
    // Five kinds with 18 images each make 90, starting at 0, 18, 36, 54 and 72. Four shared images
    // follow at 90 to 93.
    ASSERT_EQ(94u, m_images->files.size());
    for (size_t i = 0; i < m_images->files.size(); ++i)
    {
        EXPECT_TRUE(m_images->guids[i] == GUID_ProtoJabberGTalk) << i;
        EXPECT_EQ(Wide(XmppImageFileName(static_cast<int>(i))), m_images->files[i]) << i;
    }
    EXPECT_EQ(L"gox_status_offline.png", m_images->files[0]);
    EXPECT_EQ(L"zavgox_status_ifa.png", m_images->files[18 + 4]);
    EXPECT_EQ(L"google_status_notinlist.png", m_images->files[54 + 15]);
    EXPECT_EQ(L"gox_proto_lj.png", m_images->files[72 + 16]);
    EXPECT_EQ(L"gox_opt_expert.png", m_images->files[36 + 17]);
    EXPECT_EQ(L"gox_authorization_decline.png", m_images->files[93]);
    unsigned int yandex = m_pm->CreateAccount(GUID_ProtoJabberYandex);
    // The second account adds nothing: the images are registered once for the whole plug-in, even
    // for a different kind.
    EXPECT_EQ(94u, m_images->files.size());

    // Status lists: each kind's own block.
    CStatusInfo away = StatusInfo(google, 11);
    EXPECT_EQ(11u, away.m_nStatus);
    EXPECT_EQ(L"Away", Wide(away.m_sText));
    ASSERT_EQ(1, away.m_images.GetCount());
    // 1000 for the first image, 54 for the Google Talk block and 11 for the status make 1065. The
    // Yandex block starts at 36, so its status 0 gives 1036.
    EXPECT_EQ(1000u + 54 + 11, away.m_images[0]);
    EXPECT_EQ(1000u + 36 + 0, StatusInfo(yandex, 0).m_images[0]);

    // A GUID of another network makes a working generic account.
    const ZAV_GUID other = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    CreateAccount create = Export<CreateAccount>("CreateAccountFunc");
    DestroyAccount destroy = Export<DestroyAccount>("DestroyAccountFunc");
    ASSERT_NE(nullptr, create);
    // Made directly through the export, so the manager doesn't know account 4242, and the test has
    // to reach it on the bus by its listener id.
    unsigned int listener = create(other, m_bus, 4242, m_pm->GetListenerId());
    ASSERT_NE(0u, listener);
    CStatusInfo info;
    // The test sends the language itself, before it asks for a status text. The info record only
    // completes the call and is not read.
    Services::CallForRecord(m_bus, listener, GUID_ProtocolsManager, CZavString(BusName::LangChange),
                            NewEventArgString(CZavString(L"English")), info, true);
    CStatusInfo generic;
    Services::CallForRecord(m_bus, listener, GUID_ProtocolsManager, CZavString(BusName::GetStatusInfo),
                            new CEventArgInt(2), generic, true);
    EXPECT_EQ(L"Online", Wide(generic.m_sText));
    ASSERT_EQ(1, generic.m_images.GetCount());
    // An unknown GUID falls back to the first block, at offset 0, so status 2 gives 1002.
    EXPECT_EQ(1000u + 0 + 2, generic.m_images[0]);
    destroy(listener);
    destroy(listener);   // gone: nothing happens
    destroy(0xDEADBEEF); // never made: nothing happens
}

TEST_F(XmppPlugin, AccountNameIsTheBareJidOrEmpty)
{
    unsigned int id = m_pm->CreateAccount(GUID_ProtoJabber);
    CZavString server(L"example.org");
    m_pm->SetAccountString(id, CZavString(L"Account server"), &server);
    // With a server but no name the result is empty, not "@example.org".
    EXPECT_EQ(L"", Wide(m_pm->GetAccountName(id, false)));
    CZavString name(L"alice");
    m_pm->SetAccountString(id, CZavString(L"Account name"), &name);
    EXPECT_EQ(L"alice@example.org", Wide(m_pm->GetAccountName(id, false)));
    // A preset kind brings its own domain.
    unsigned int google = m_pm->CreateAccount(GUID_ProtoJabberGTalk);
    m_pm->SetAccountString(google, CZavString(L"Account name"), &name);
    // No server was set for this account, so the domain can come only from its kind.
    EXPECT_EQ(L"alice@gmail.com", Wide(m_pm->GetAccountName(google, false)));
}
}
