// The history's contacts as the program's services describe them: the contact-list data
// service and the protocols manager on the program's bus, with the test plug-in's account.
#include <gtest/gtest.h>
// The services have slot-for-slot tables and no virtual destructors; nothing derives from them.
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
#include <windows.h>
#include <string>
#include <vector>
#include "History.h"
#include "CoreServices.h"
#include "ContactListData.h"
#include "ProtocolsManager.h"
#include "SettingsStore.h"
#include "ServiceGuids.h"
#include "GlobalSettings.h"
#include "Property.h"
#include "TempFolder.h"

namespace
{

// Builds the string from the pointer and the length, so a NUL inside the text would be kept and
// would show up in a comparison.
std::wstring W(const CZavString& s)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(s.Data()), s.GetLength());
}

CZavString Z(const wchar_t* s)
{
    return CZavString(s);
}

// The store, the contact list and the protocols manager are made once on g_ServicesManager and
// shared by the tests here. Contacts made by one test stay in the list for the next, so the tests
// use different account names: 1001, 1011, 1002 and 1003. History files and global settings, by
// contrast, are set up again for each test.
class HistoryServicesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = W(GetAppDir()) + L"HistoryServicesHome";
        // A run that was broken off may have left its settings file here, and the store would then
        // start with old values.
        ZavTest::RemoveTree(s_folder);
        CreateDirectoryW(s_folder.c_str(), nullptr);
        s_store = new Services::CSettingsStore(&g_ServicesManager, Z((s_folder + L"\\settings.zav").c_str()));
        s_list = new Services::CContactListData(&g_ServicesManager);
        s_protocols = new Services::CProtocolsManager(&g_ServicesManager);
        // The three services are constructed first, so that they exist when the bus announces that
        // loading is done.
        g_ServicesManager.FireLoaded();
        CPropertyList* properties = new CPropertyList();
        CProperty name(Z(L"Name"));
        // This name becomes the middle part of the history file names, as in
        // TestProto_42_1001.zlg.
        name.SetString(Z(L"42"));
        properties->Add(name);
        s_account = s_protocols->CreateAccountWithProperties(GUID_ProtoUvo, properties);
        // The list service learns of the account from an event.
        DWORD start = GetTickCount();
        // AddGroup gives 0 until the list knows the account, so it is tried again every 10 ms for
        // up to five seconds. The unsigned difference of tick counts stays right when the counter
        // wraps. After a timeout s_group is still 0, which SetUp reports.
        while ((s_group = s_list->AddGroup(s_account)) == 0 && GetTickCount() - start < 5000)
            Sleep(10);
    }
    static void TearDownTestSuite()
    {
        // The services go before the bus they were built on is shut down. The store must also be
        // gone before its folder is removed, because its destructor writes the settings file.
        delete s_list;
        delete s_protocols;
        delete s_store;
        g_ServicesManager.Shutdown();
        ZavTest::RemoveTree(s_folder);
    }
    void SetUp() override
    {
        // A failed suite setup shows up here: 0 marks an account or group that was not made, and a
        // fatal failure in SetUp keeps the test body from running.
        ASSERT_NE(0u, s_account);
        ASSERT_NE(0u, s_group);
        m_settings.Load(nullptr);
        SetGlobalSettings(&m_settings);
        SetHistoryOwnName(Z(L"Me"));
        ZavTest::RemoveTree(W(GetAppDir()) + L"History");
    }
    void TearDown() override
    {
        // The global pointer refers to a member of this fixture object, which gtest destroys after
        // the test, so it must be cleared first.
        SetGlobalSettings(nullptr);
        ZavTest::RemoveTree(W(GetAppDir()) + L"History");
    }
    // Adds a new contact on each call, even for a repeated name. "Account name" ends up as the
    // last part of the history file name, and "CL Alias" is the name shown on incoming messages.
    unsigned int Contact(unsigned int group, const wchar_t* accountName, const wchar_t* alias)
    {
        unsigned int id = s_list->AddContact(s_account, group);
        s_list->SetItemString(id, Z(L"Account name"), Z(accountName));
        s_list->SetItemString(id, Z(L"CL Alias"), Z(alias));
        return id;
    }
    std::vector<std::wstring> Names(unsigned int contact)
    {
        CLogEntryArray entries;
        // The result is not checked here, so a failed load shows up as a list that differs from
        // the expected one.
        LoadHistory(contact, entries);
        std::vector<std::wstring> out;
        for (int i = 0; i < entries.GetCount(); ++i)
            out.push_back(W(entries[i].m_strName) + L": " + W(entries[i].m_strText));
        return out;
    }

    static std::wstring s_folder;
    static Services::CSettingsStore* s_store;
    static Services::CContactListData* s_list;
    static Services::CProtocolsManager* s_protocols;
    static unsigned int s_account;
    static unsigned int s_group;
    CGlobalSettings m_settings;
};

std::wstring HistoryServicesTest::s_folder;
Services::CSettingsStore* HistoryServicesTest::s_store = nullptr;
Services::CContactListData* HistoryServicesTest::s_list = nullptr;
Services::CProtocolsManager* HistoryServicesTest::s_protocols = nullptr;
unsigned int HistoryServicesTest::s_account = 0;
unsigned int HistoryServicesTest::s_group = 0;

TEST_F(HistoryServicesTest, PathComesFromThePluginAccountAndContact)
{
    unsigned int bob = Contact(s_group, L"1001", L"Bob");
    EXPECT_EQ(W(GetAppDir()) + L"History\\TestProto_42_1001.zlg", W(GetHistoryPath(bob)));
    // An id that the list does not know gives an empty path, and appending to it reports 1 instead
    // of creating a file.
    EXPECT_EQ(L"", W(GetHistoryPath(0x7FFFFFF0))) << "no such contact";
    EXPECT_EQ(1, AppendToHistory(0x7FFFFFF0, 0, 1, Z(L"x")));
}

TEST_F(HistoryServicesTest, AliasIsTheCurrentOneAndTheStoredOneStays)
{
    unsigned int bob = Contact(s_group, L"1011", L"Bob");
    ASSERT_EQ(0, AppendToHistory(bob, 0, 1700000000, Z(L"hello")));
    ASSERT_EQ(0, AppendToHistory(bob, 1, 1700000001, Z(L"hi Bob")));
    // The alias changes after both records are written, so "Robert" on the old message proves that
    // loading asks the list for the name. The outgoing record has the own name set in SetUp.
    s_list->SetItemString(bob, Z(L"CL Alias"), Z(L"Robert"));
    EXPECT_EQ((std::vector<std::wstring>{L"Robert: hello", L"Me: hi Bob"}), Names(bob));
    EXPECT_TRUE(DeleteHistory(bob));
}

TEST_F(HistoryServicesTest, AContactWithoutAGroupIsStillInTheList)
{
    m_settings.m_bSaveNotInListHistory = 0;
    // An XMPP contact outside every group sits at the top level (group 0) but is listed.
    unsigned int topLevel = Contact(0, L"1002", L"Top");
    unsigned int stranger = s_list->GetNotInListContact(s_account, Z(L"1003"));
    ASSERT_NE(0u, stranger);
    ASSERT_EQ(0, AppendToHistory(topLevel, 0, 1, Z(L"kept")));
    // Leaving a message out because of a setting counts as success, so the result is 0 although
    // nothing is written. The load below, which finds no file, is what shows the difference.
    ASSERT_EQ(0, AppendToHistory(stranger, 0, 1, Z(L"not kept")));
    EXPECT_EQ(std::vector<std::wstring>{L"Top: kept"}, Names(topLevel));
    CLogEntryArray entries;
    EXPECT_EQ(1, LoadHistory(stranger, entries)) << "no file";
    // The flag is changed through the object the global pointer refers to, so the next append sees
    // it without another SetGlobalSettings call.
    m_settings.m_bSaveNotInListHistory = 1;
    ASSERT_EQ(0, AppendToHistory(stranger, 0, 1, Z(L"now kept")));
    EXPECT_EQ(1u, Names(stranger).size());
}

} // namespace
