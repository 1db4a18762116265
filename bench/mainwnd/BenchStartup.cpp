// Start of the program to a painted contact list of 1,000 contacts in 20 groups restored from
// "CL data" (the test plug-in serving the account), against the start to an empty list.
#include <windows.h>
#include <string>
#include "Bench.h"
#include "ProgramTestSupport.h"
#include "ContactListCtrl.h"
#include "ContactListData.h"
#include "CoreServices.h"

namespace
{
// Seconds from the start until the list holds `contacts` contacts and has painted them.
double TimeStart(CProgram& program, unsigned int contacts)
{
    double start = Bench::Now();
    if (!program.Start(0))
        return -1;
    for (int round = 0; round < 2000; ++round)
    {
        CZavArray<CLItemRef> items(contacts + 32);
        unsigned int found = 0;
        if (g_pContactListData && g_pProtocolsManager && g_pProtocolsManager->GetAccountCount())
        {
            g_pContactListData->GetAccountItems(g_pProtocolsManager->GetAccountId(0), items);
            for (int i = 0; i < items.GetCount(); ++i)
                found += items[i].contactId ? 1 : 0;
        }
        CContactListCtrl* list = program.Wnd()->ContactList();
        Drain(&g_ServicesManager, list->GetListenerId());
        PumpQueue();
        if (found >= contacts)
            break;
        Sleep(1);
    }
    HWND list = program.Wnd()->ContactList()->GetHwnd();
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return Bench::Now() - start;
}
} // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/)
{
    if (!Plugin().Load(L"TestProto"))
        return 3;
    SeedOptions options;
    options.autoConnect = false;
    options.trayIcon = false;

    SeedProgram({{L"empty", -1, {}}}, options);
    // The first start in the process also loads the skin and the plug-in: not measured.
    {
        CProgram warm;
        TimeStart(warm, 0);
        warm.Stop();
    }
    double empty;
    {
        CProgram program;
        empty = TimeStart(program, 0);
        program.Stop();
    }

    SeedAccount big;
    big.name = L"big";
    for (int i = 0; i < 1000; ++i)
        big.contacts.push_back({L"Contact " + std::to_wstring(i), L"Group " + std::to_wstring(i % 20)});
    SeedProgram({big}, options);
    double full;
    {
        CProgram program;
        full = TimeStart(program, 1000);
        program.Stop();
    }
    Bench::Report("start to a painted list of 1000 contacts", full, "empty list", empty);
    ClearProgram();
    return 0;
}
