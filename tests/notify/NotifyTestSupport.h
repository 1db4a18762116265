// Shared pieces of the bubble and bot tests: the core services with the test plug-in's
// account on a bus of their own, the bubble layer's call record, pumping and real clicks.
#pragma once
#include <gtest/gtest.h>
// The services have slot-for-slot tables and no virtual destructors; nothing derives from them.
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
#include "ProtoTestSupport.h"
#include "GlobalSettings.h"
#include "ShellNotify.h"
#include <functional>

namespace NotifyTest
{

// The contact-list data service and the protocols manager with the test plug-in loaded, the
// global settings at their defaults, and one Uvo account named "alice".
class CServices
{
public:
    CServices()
    {
        m_settings.Load(nullptr);
        SetGlobalSettings(&m_settings);
        m_folder = TempFolder();
        m_bus = new Services::CServicesManager();
        m_store = new Services::CSettingsStore(m_bus, Z((m_folder + L"settings.zav").c_str()));
        m_cl = new Services::CContactListData(m_bus);
        m_pm = new Services::CProtocolsManager(m_bus);
        m_bus->FireLoaded();
        CPropertyList* properties = new CPropertyList();
        CProperty name(Z(L"Name"));
        name.SetString(Z(L"alice"));
        properties->Add(name);
        m_account = m_pm->CreateAccountWithProperties(GUID_ProtoUvo, properties);
        Drain(m_bus, m_pm->GetListenerId());
    }

    ~CServices()
    {
        delete m_cl;
        delete m_pm;
        delete m_store;
        m_bus->Shutdown();
        delete m_bus;
        SetGlobalSettings(nullptr);
    }

    // A contact of the list with that alias.
    unsigned int Contact(const wchar_t* alias)
    {
        unsigned int id = m_cl->AddContact(m_account, 0);
        m_cl->SetItemString(id, Z(L"CL Alias"), Z(alias));
        return id;
    }

    CGlobalSettings m_settings;
    std::wstring m_folder;
    Services::CServicesManager* m_bus;
    Services::CSettingsStore* m_store;
    Services::CContactListData* m_cl;
    Services::CProtocolsManager* m_pm;
    unsigned int m_account;
};

inline std::vector<ZavShellNotifyCall> Calls()
{
    std::vector<ZavShellNotifyCall> calls(ZavShellGetNotifyRecord(nullptr, 0) + 64);
    int n = ZavShellGetNotifyRecord(calls.data(), static_cast<int>(calls.size()));
    calls.resize(n < static_cast<int>(calls.size()) ? n : calls.size());
    return calls;
}

// The adds and removes the layer saw, as "A <title>" and "R"; the blinking's get and update
// calls are left out.
inline std::vector<std::wstring> Ops()
{
    std::vector<std::wstring> out;
    for (const ZavShellNotifyCall& c : Calls())
    {
        if (c.op == L'A')
            out.push_back(std::wstring(L"A ") + c.title);
        else if (c.op == L'R')
            out.push_back(L"R");
    }
    return out;
}

inline std::vector<ZavShellNotifyCall> Adds()
{
    std::vector<ZavShellNotifyCall> out;
    for (const ZavShellNotifyCall& c : Calls())
        if (c.op == L'A')
            out.push_back(c);
    return out;
}

inline void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Pumps this thread's messages until the condition holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000)
{
    DWORD start = GetTickCount();
    for (;;)
    {
        Pump();
        if (condition())
            return true;
        if (GetTickCount() - start > timeoutMs)
            return condition();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

inline void PumpFor(DWORD ms)
{
    PumpUntil([] { return false; }, ms);
}

// A real click through the input queue at a screen point.
inline void ClickScreen(POINT pt)
{
    int cx = GetSystemMetrics(SM_CXSCREEN) - 1, cy = GetSystemMetrics(SM_CYSCREEN) - 1;
    INPUT in[3] = {};
    for (INPUT& i : in)
    {
        i.type = INPUT_MOUSE;
        i.mi.dx = (pt.x * 65535 + cx / 2) / cx;
        i.mi.dy = (pt.y * 65535 + cy / 2) / cy;
    }
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    SendInput(3, in, sizeof(INPUT));
}

} // namespace NotifyTest
