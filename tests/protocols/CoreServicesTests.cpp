// The core start-up and shut-down with the process's own bus, run as two real program
// runs (child processes of this test) over one settings file in the program folder.
#include <gtest/gtest.h>
#include "ProtoTestSupport.h"
#include "CoreServices.h"
#include "CoreServicesGui.h"
#include "GlobalSettings.h"
#include "NetManager.h"

namespace
{

// A protocol without a plug-in, used to see AddImage() refuse it. Its text form is the one that
// names the foreign account record in the start-up test below.
const ZAV_GUID kUnknown = {0x0000000F, 0, 0, {0, 0, 0, 0, 0, 0, 0, 15}};
const std::string kUvoText = "{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}";
const std::string kMakerText = "{97573E1B-25C2-4222-A5E3-C2CC540F0ADE}";

// Filled by RecordStep() in the order of the calls. A run has a process to itself, so the list
// starts empty: entries 0 to 4 are the creations and 5 to 9 the destructions.
std::vector<std::pair<ZAV_GUID, bool>> g_steps;

void RecordStep(const ZAV_GUID& service, bool created)
{
    g_steps.push_back({service, created});
}

// The parent test and its children are the same executable, so all of them arrive at the same
// file.
std::wstring SettingsPath()
{
    return AppDir() + L"settings.zav";
}

// The GUI side of a run: the image list, the global settings record and the "GUI"
// listener, built after the core services as the main window does.
struct GuiSide
{
    CSkinIcons icons;
    CGlobalSettings settings;
    // Created by Build() and deleted by the test itself, before DestroyCoreServices(); Tear() does
    // not touch it.
    CEventRecorder* listener = nullptr;

    void Build()
    {
        settings.Load();
        // The settings are loaded before they are published, so the services never read an
        // unfilled record through the global pointer.
        SetGlobalSettings(&settings);
        InstallCoreServiceGui();
        g_ServicesManager.RegisterEvent(GUID_Gui, Z(L"Lan changed"));
        listener = new CEventRecorder(&g_ServicesManager);
        listener->m_bFillStatuses = true;
        // Build() has to run before BroadcastLoaded(), or the listener would miss "Loaded" and
        // what follows from it.
        listener->Subscribe(GUID_ServicesManager, L"Loaded");
        listener->Subscribe(GUID_ProtocolsManager, L"Init status info");
        listener->Subscribe(GUID_ProtocolsManager, L"Added");
    }

    // After DestroyCoreServices, as the main window deletes its UI resources last.
    void Tear()
    {
        SetCoreServiceGui(nullptr);
        SetGlobalSettings(nullptr);
    }
};

void ExpectCreationOrder()
{
    const ZAV_GUID order[] = {GUID_SettingsStore, GUID_CoreService, GUID_NetworkManager, GUID_ContactList,
                              GUID_ProtocolsManager};
    // Fatal on purpose, as the loop below indexes five entries.
    ASSERT_EQ(5u, g_steps.size());
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(g_steps[i].first == order[i]) << i;
        EXPECT_TRUE(g_steps[i].second) << i;
    }
    EXPECT_NE(nullptr, g_pSettingsStore);
    EXPECT_NE(nullptr, g_pCoreService);
    EXPECT_NE(nullptr, g_pNetworkManager);
    EXPECT_NE(nullptr, g_pContactListData);
    EXPECT_NE(nullptr, g_pProtocolsManager);
    for (const ZAV_GUID& guid : order)
        EXPECT_NE(nullptr, g_ServicesManager.GetService(guid));
    EXPECT_EQ(g_pProtocolsManager, g_ServicesManager.GetService(GUID_ProtocolsManager));
}

// This is not simply the creation order reversed. The contact list goes ahead of the manager
// because it still asks for account names while it saves, and the settings store goes last because
// the others write into it.
void ExpectDestructionOrder()
{
    const ZAV_GUID order[] = {GUID_ContactList, GUID_ProtocolsManager, GUID_NetworkManager, GUID_CoreService,
                              GUID_SettingsStore};
    ASSERT_EQ(10u, g_steps.size());
    for (int i = 0; i < 5; ++i)
    {
        // The first five entries are the creations, so the destruction at position i is entry 5 +
        // i.
        EXPECT_TRUE(g_steps[5 + i].first == order[i]) << i;
        EXPECT_FALSE(g_steps[5 + i].second) << i;
    }
    EXPECT_EQ(nullptr, g_pSettingsStore);
    EXPECT_EQ(nullptr, g_pCoreService);
    EXPECT_EQ(nullptr, g_pNetworkManager);
    EXPECT_EQ(nullptr, g_pContactListData);
    EXPECT_EQ(nullptr, g_pProtocolsManager);
    EXPECT_EQ(nullptr, g_ServicesManager.GetService(GUID_ProtocolsManager));
}

// ---- the two runs, started by the test below in processes of their own ----

TEST(CoreRun, DISABLED_FirstStart)
{
    // The ids, counts and defaults checked in this run hold just for a start without saved data,
    // so a leftover file stops it here.
    ASSERT_EQ(0u, ReadFileBytes(SettingsPath()).size()) << "a settings file is left over";
    // Set before the services are created, or the first steps would go unrecorded.
    SetCoreServicesStepHook(RecordStep);
    CreateCoreServices();
    ExpectCreationOrder();
    GuiSide gui;
    gui.Build();
    BroadcastLoaded();
    ASSERT_TRUE(gui.listener->WaitFor(L"Init status info", 1));
    EXPECT_EQ(1u, gui.listener->Named(L"Loaded").size());
    EXPECT_EQ(0u, g_pProtocolsManager->GetAccountCount()); // nothing saved yet

    // The core service hands out the plug-ins' images, the language and the skin's text colour.
    Protocols::ProtocolEntry maker = g_pProtocolsManager->GetProtocolByIndex(0);
    Protocols::ProtocolEntry uvo = g_pProtocolsManager->GetProtocolByIndex(1);
    EXPECT_GE(maker.m_nIconImage, 73u);
    EXPECT_GE(uvo.m_nIconImage, 73u);
    EXPECT_NE(maker.m_nIconImage, uvo.m_nIconImage);
    // The single reference is the manager's own.
    EXPECT_EQ(1, gui.icons.GetRefCount(static_cast<int>(maker.m_nIconImage)));
    EXPECT_EQ(0xFFFFFFFFu, g_pCoreService->AddImage(kUnknown, Z(L"x.png")));
    // Asking for an image that is already loaded returns the same index and adds a reference, from
    // 1 to 2. ReleaseImage() takes it back, so that the count can reach 0 once the manager has
    // gone.
    unsigned int again = g_pCoreService->AddImage(GUID_ProtoJabberMaker, Z(L"xmpp.png"));
    EXPECT_EQ(maker.m_nIconImage, again);
    EXPECT_EQ(2, gui.icons.GetRefCount(static_cast<int>(again)));
    g_pCoreService->ReleaseImage(again);
    EXPECT_EQ(static_cast<unsigned int>(GetSkinColor(21)), g_pCoreService->GetTextColor());
    CZavString language;
    g_pCoreService->GetLanguage(language);
    EXPECT_EQ(L"English", Wide(language));
    // Changed in the record alone. GetLanguage() follows at once, so the service reads the setting
    // when asked and keeps no copy from the start.
    gui.settings.m_interface.m_strLanguage = Z(L"Russian");
    g_pCoreService->GetLanguage(language);
    EXPECT_EQ(L"Russian", Wide(language));

    // Accounts of this run, numbered from the first id of the process.
    const wchar_t* names[] = {L"alice", L"bob", L"carol"};
    const ZAV_GUID protocols[] = {GUID_ProtoUvo, GUID_ProtoUvo, GUID_ProtoJabberMaker};
    unsigned int ids[3];
    for (int i = 0; i < 3; ++i)
    {
        ids[i] = g_pProtocolsManager->CreateAccount(protocols[i]);
        // Account ids run on from 0x10000001, so carol gets 0x10000003. The second run relies on
        // the same numbering.
        EXPECT_EQ(0x10000001u + i, ids[i]);
        CZavString name(names[i]);
        // The name goes to two places: into the settings, from which the next run restores it, and
        // into the plug-in, which answers for the running account.
        g_pProtocolsManager->SetAccountString(ids[i], Z(L"Name"), &name);
        Plugin().setName(ids[i], names[i]);
    }
    Drain(&g_ServicesManager, Plugin().listenerOf(ids[0]));
    std::vector<std::wstring> lines = Plugin().LinesOf(ids[0]);
    // The account was created after the language changed, so it is told "Russian".
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), std::wstring(L"Lang change|'Russian'|-")));

    // Their lists: "Added" reached the list service before the test goes on.
    ASSERT_TRUE(gui.listener->WaitFor(L"Added", 3));
    // The list is created just before the manager, so its listener id is one lower. Seeing "Added"
    // in this listener does not prove that the list has handled it as well.
    Drain(&g_ServicesManager, g_pProtocolsManager->GetListenerId() - 1);
    unsigned int group = g_pContactListData->AddGroup(ids[0]);
    EXPECT_EQ(1u, group);
    unsigned int contact = g_pContactListData->AddContact(ids[0], group);
    // Groups and contacts are counted separately and both start at 1; a contact id has the top bit
    // set in addition, hence 0x80000001.
    EXPECT_EQ(0x80000001u, contact);
    g_pContactListData->SetItemString(contact, Z(L"Account name"), Z(L"111"));
    unsigned int top = g_pContactListData->AddContact(ids[1], 0);
    g_pContactListData->SetItemString(top, Z(L"Account name"), Z(L"222"));

    // Writes the changed language, which the second run expects to read back as "Russian".
    gui.settings.Save();
    delete gui.listener;
    DestroyCoreServices();
    ExpectDestructionOrder();
    // The manager gave its protocols' images back through the core service.
    EXPECT_EQ(0, gui.icons.GetRefCount(static_cast<int>(maker.m_nIconImage)));
    // A count above 0 here would mean that a reference was taken and not given back during the
    // shut-down.
    EXPECT_EQ(0, gui.icons.GetRefCount(static_cast<int>(uvo.m_nIconImage)));
    gui.Tear();
}

TEST(CoreRun, DISABLED_SecondStart)
{
    // Depends on the file that the first run left and the parent test edited, so it cannot run
    // alone.
    ASSERT_GT(ReadFileBytes(SettingsPath()).size(), 0u);
    SetCoreServicesStepHook(RecordStep);
    CreateCoreServices();
    ExpectCreationOrder();
    GuiSide gui;
    gui.Build();
    BroadcastLoaded();
    EXPECT_EQ(L"Russian", Wide(gui.settings.m_interface.m_strLanguage));

    // The saved accounts come back in their order; the record between them whose plug-in
    // is missing takes no id.
    ASSERT_EQ(3u, g_pProtocolsManager->GetAccountCount());
    const wchar_t* names[] = {L"alice", L"bob", L"carol"};
    for (unsigned int i = 0; i < 3; ++i)
    {
        unsigned int id = g_pProtocolsManager->GetAccountId(i);
        // Four records are stored but three accounts appear, and their ids have no gap: bob, who
        // now stands behind the foreign record, is still 0x10000002.
        EXPECT_EQ(0x10000001u + i, id);
        EXPECT_EQ(names[i], Wide(g_pProtocolsManager->GetAccountName(id, false)));
    }
    ASSERT_TRUE(gui.listener->WaitFor(L"Added", 3));
    Drain(&g_ServicesManager, g_pProtocolsManager->GetListenerId() - 1);
    CZavArray<CLItemRef> refs;
    ASSERT_TRUE(g_pContactListData->GetAccountItems(0x10000001, refs));
    ASSERT_EQ(2, refs.GetCount());
    // Ids are not saved. The group is 1 and the contact 0x80000001 again because counting restarts
    // and alice's list is loaded first.
    EXPECT_EQ(1u, refs[0].groupId);
    EXPECT_EQ(0u, refs[0].contactId);
    EXPECT_EQ(0x80000001u, refs[1].contactId);
    CZavString text;
    EXPECT_TRUE(g_pContactListData->GetItemString(0x80000001, Z(L"Account name"), text));
    EXPECT_EQ(L"111", Wide(text));
    // Emptied so that the count below is for bob's list alone.
    refs.RemoveAll();
    ASSERT_TRUE(g_pContactListData->GetAccountItems(0x10000002, refs));
    ASSERT_EQ(1, refs.GetCount());
    EXPECT_EQ(0u, refs[0].groupId);

    gui.settings.Save();
    delete gui.listener;
    DestroyCoreServices();
    ExpectDestructionOrder();
    gui.Tear();
}

// Runs one of the disabled tests above in a new process, which gives it a fresh process-wide bus
// and fresh globals. Returns the exit code, 0 when the test passed, or -1 when the process could
// not be started.
int RunChild(const wchar_t* test)
{
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    // The quotes keep a program path with spaces in one piece, and the second switch is needed
    // because the DISABLED_ prefix keeps these tests out of a normal run.
    std::wstring command = std::wstring(L"\"") + exe + L"\" --gtest_brief=1 --gtest_also_run_disabled_tests " +
                           L"--gtest_filter=CoreRun.DISABLED_" + test;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into the command line, so it gets a modifiable, zero-terminated
    // copy.
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(0);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    // Waits two minutes at most. If the child is still running then, its exit code reads as
    // STILL_ACTIVE, 259, which the caller sees as a failure.
    WaitForSingleObject(pi.hProcess, 120000);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

TEST(CoreStartUp, FirstStartThenRestartOverTheSettingsFile)
{
    // An earlier run that stopped at a failed assertion may have left the file behind, and the
    // first start requires that there is none.
    DeleteFileW(SettingsPath().c_str());
    ASSERT_EQ(0, RunChild(L"FirstStart"));

    // "Accounts data" as the first run left it, byte for byte.
    std::vector<unsigned char> destroyed = {1, 0, 0, 0};
    // An account record is named by the protocol's GUID alone, with the account name inside as a
    // property; "CL data" instead joins both in the record's name. The 4-byte "Destroyed" value is
    // 1 in little-endian order.
    auto account = [&](const std::string& guid, const wchar_t* name) {
        return RecordBytes(guid, Concat({RecordBytes("Name", Utf8(name)), RecordBytes("Destroyed", destroyed)}));
    };
    std::vector<unsigned char> alice = account(kUvoText, L"alice");
    // Kept apart from alice so that the foreign record can be put between the two pieces.
    std::vector<unsigned char> rest = Concat({account(kUvoText, L"bob"), account(kMakerText, L"carol")});
    {
        // Opened without a bus, as just the file's contents are wanted. The block closes the store
        // before the next child opens the same file.
        Services::CSettingsStore store(nullptr, CZavString(SettingsPath().c_str()));
        ASSERT_EQ(Concat({alice, rest}), StoredBlob(&store, GUID_ProtocolsManager, L"Accounts data"));
        EXPECT_GT(StoredBlob(&store, GUID_ContactList, L"CL data").size(), 0u);
        // A record of a protocol whose plug-in is not installed, between the two Uvo accounts.
        std::vector<unsigned char> edited =
            Concat({alice, RecordBytes("{0000000F-0000-0000-0000-00000000000F}", RecordBytes("Secret", {9})), rest});
        unsigned int size = static_cast<unsigned int>(edited.size());
        store.SetBlob(GUID_ProtocolsManager, Z(L"Accounts data"), edited.data(), &size);
    }

    ASSERT_EQ(0, RunChild(L"SecondStart"));
    {
        // The absent plug-in's account went back where it was, unchanged.
        Services::CSettingsStore store(nullptr, CZavString(SettingsPath().c_str()));
        std::vector<unsigned char> edited =
            Concat({alice, RecordBytes("{0000000F-0000-0000-0000-00000000000F}", RecordBytes("Secret", {9})), rest});
        // Compares the place as well as the bytes: the foreign record must still stand between
        // alice and bob after a run that could not load it.
        EXPECT_EQ(edited, StoredBlob(&store, GUID_ProtocolsManager, L"Accounts data"));
    }
    DeleteFileW(SettingsPath().c_str());
}

} // namespace
