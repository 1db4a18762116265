// The contact-list control against the contact-list data service alone: 5,000 contacts in
// 50 groups added through the bus (and one paint), and one status change repainted.
#include <windows.h>
#include <stdio.h>
#include "Bench.h"
#include "ContactListCtrl.h"
#include "ContactListData.h"
#include "ProtocolsManager.h"

// The services have slot-for-slot tables and no virtual destructors; nothing derives from them.
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"

namespace
{
// Builds a World of bus, contact-list data service and protocols manager, with or without the
// control, fills it with contacts and compares the two times. Changes go through the data service,
// whose Notify calls announce them; Settle then waits for the listeners and empties the window's
// message queue. The last part keeps one filled World and times a single contact's status change
// up to the finished paint.
const int kGroups = 50, kContacts = 5000;
const unsigned int kAccount = 1;

class CNoObserver final : public MCLCtrlObserver
{
public:
    void OnSelectionChanged(CCLItem*) override {}
    void OpenChat(unsigned int) override {}
    void ShowMessageWindow() override {}
    void ShowAccountStatusMenu(int) override {}
};

void Drain(Services::CServicesManager* bus, unsigned int listener)
{
    // The last argument makes the call synchronous. As a drain it relies on the bus handling a
    // listener's calls in order, so that it returns after the events queued earlier.
    bus->CallListener(listener, GUID_ServicesManager, CZavString(L"(drain)"), nullptr, nullptr, true);
}

struct World
{
    explicit World(bool withControl)
    {
        bus = new Services::CServicesManager();
        // The account's announcement without a plug-in: an "Added" of the protocols manager's
        // name registered first, so every subscriber attaches to it.
        added = bus->RegisterEvent(GUID_ProtocolsManager, CZavString(L"Added"));
        cl = new Services::CContactListData(bus);
        pm = new Services::CProtocolsManager(bus);
        // Takes the data service's listener to be the one created just before the manager's.
        // Creating another listener between these two objects would make Settle drain the wrong
        // one.
        clListener = pm->GetListenerId() - 1;
        if (withControl)
        {
            ctrl = new CContactListCtrl(&observer, bus);
            WNDCLASSW wc = {};
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"BenchHost";
            // The class stays registered for the life of the process. For later Worlds this call
            // fails and the first registration serves them.
            RegisterClassW(&wc);
            host = CreateWindowExW(0, L"BenchHost", L"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
            RECT rc = {0, 0, 240, 320};
            ctrl->Create(WS_VISIBLE, rc, host);
        }
        // Fired asynchronously, so Settle has to follow before the account can be used.
        bus->FireEvent(added, NewEventArgInt(kAccount), nullptr, false);
        Settle();
    }
    ~World()
    {
        // The control goes before its host window, and the services before the bus they were
        // given.
        delete ctrl;
        if (host)
            DestroyWindow(host);
        delete cl;
        delete pm;
        bus->Shutdown();
        delete bus;
    }
    void Settle()
    {
        // The service is drained before the control, so events it passes on meanwhile are covered
        // by the second drain.
        Drain(bus, clListener);
        if (ctrl)
            Drain(bus, ctrl->GetListenerId());
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    void Fill()
    {
        unsigned int groups[kGroups];
        for (int g = 0; g < kGroups; ++g)
        {
            groups[g] = cl->AddGroup(kAccount);
            wchar_t name[16];
            swprintf(name, 16, L"Group %d", g);
            // The alias is stored before the notification, so whoever reacts to it can already
            // read the name.
            cl->SetItemString(groups[g], CZavString(L"CL Alias"), CZavString(name));
            cl->NotifyGroupAdded(groups[g]);
        }
        for (int i = 0; i < kContacts; ++i)
        {
            // Contacts are dealt out in turn: 0, 50, 100 and so on go to group 0, which makes 100
            // per group.
            unsigned int id = cl->AddContact(kAccount, groups[i % kGroups]);
            wchar_t name[16];
            swprintf(name, 16, L"Contact %d", i);
            cl->SetItemString(id, CZavString(L"CL Alias"), CZavString(name));
            cl->NotifyContactAdded(id);
            if (i == kContacts / 2)
                middle = id;
        }
        Settle();
        if (ctrl)
        {
            // UpdateWindow paints at once, but only if something is invalid; together they put the
            // paint inside the measured time.
            InvalidateRect(ctrl->GetHwnd(), nullptr, FALSE);
            UpdateWindow(ctrl->GetHwnd());
        }
    }

    Services::CServicesManager* bus = nullptr;
    Services::CContactListData* cl = nullptr;
    Services::CProtocolsManager* pm = nullptr;
    CContactListCtrl* ctrl = nullptr;
    CNoObserver observer;
    HWND host = nullptr;
    unsigned int added = 0;
    unsigned int clListener = 0;
    unsigned int middle = 0;
};
} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    double service = Bench::Best(3, []() {
        // Building and tearing down the World is part of the time in both variants.
        World w(false);
        w.Fill();
    });
    double control = Bench::Best(3, []() {
        World w(true);
        w.Fill();
    });
    Bench::Report("5000 contacts, 50 groups (goal <= 2.0)", control, "service alone", service);

    World w(true);
    w.Fill();
    unsigned int status = 2;
    double change = Bench::Best(5, [&]() {
        CContactStatusInfo info;
        info.m_nStatus = status;
        // Alternating 2 and 0 makes each round a real change.
        status = status == 2 ? 0 : 2;
        w.cl->NotifyContactStatusChanged(w.middle, info);
        w.Settle();
        InvalidateRect(w.ctrl->GetHwnd(), nullptr, FALSE);
        UpdateWindow(w.ctrl->GetHwnd());
    });
    // The reference is a fixed 0.016 s, so a ratio up to 1 meets the goal.
    Bench::Report("one status change and repaint (goal 16 ms)", change, "one frame", 0.016);
    return 0;
}
