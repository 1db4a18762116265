// The event bus: ids, named calls on listener threads, events, argument lifetimes,
// destroying listeners with work queued, and the synchronous time-out.
#include <gtest/gtest.h>
#include <windows.h>
#include <functional>
#include <vector>
#include "ServicesManager.h"

using namespace Services;

namespace
{

// An argument that counts its own destruction.
class TrackedArg : public CEventArg
{
public:
    explicit TrackedArg(volatile long* deaths) : m_pDeaths(deaths) {}
    ~TrackedArg() override { CZavCriticalSection::InterlockedIncrement(const_cast<long*>(m_pDeaths)); }

private:
    volatile long* m_pDeaths;
};

// A listener whose handler is a function; it records who called it and on which thread.
class TestListener : public MEventListener
{
public:
    typedef std::function<unsigned int(const ZAV_GUID&, const CZavString&, CEventArg*, CEventArg*)> Handler;
    explicit TestListener(Handler handler = Handler()) : m_handler(handler), m_nThread(0), m_nCalls(0) {}

    unsigned int OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override
    {
        m_nThread = GetCurrentThreadId();
        CZavCriticalSection::InterlockedIncrement(const_cast<long*>(&m_nCalls));
        {
            CZavLock lock(m_lock);
            m_names.push_back(name);
            m_senders.push_back(sender);
        }
        return m_handler ? m_handler(sender, name, arg1, arg2) : 0;
    }

    Handler m_handler;
    volatile DWORD m_nThread;
    volatile long m_nCalls;
    CZavCriticalSection m_lock;
    std::vector<CZavString> m_names;
    std::vector<ZAV_GUID> m_senders;
};

const ZAV_GUID kOwner = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
const ZAV_GUID kOther = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 9}};

CZavString S(const wchar_t* text)
{
    return CZavString(text);
}

// Waits until value reaches at least want, at most ms milliseconds.
bool WaitFor(volatile long& value, long want, DWORD ms = 3000)
{
    DWORD start = GetTickCount();
    while (value < want)
    {
        if (GetTickCount() - start > ms)
            return false;
        Sleep(1);
    }
    return true;
}

} // namespace

TEST(Bus, IdsStartAtTheirKindsBaseAndUnknownIdsAreMinusTwo)
{
    CServicesManager bus;
    // The bus took the first service id and the first event id for itself.
    EXPECT_EQ(&bus, bus.GetService(GUID_ServicesManager));
    int service = 0, other = 0;
    EXPECT_EQ(0x10000002u, bus.RegisterService(kOwner, &service));
    EXPECT_EQ(0u, bus.RegisterService(kOwner, &other)); // the first registration stays in force
    EXPECT_EQ(&service, bus.GetService(kOwner));
    EXPECT_TRUE(bus.IsServiceRegistered(kOwner));
    EXPECT_FALSE(bus.IsServiceRegistered(kOther));
    EXPECT_EQ(nullptr, bus.GetService(kOther));
    EXPECT_EQ(0x10000003u, bus.RegisterService(kOther, &other)); // a refused one took no id

    TestListener a, b;
    EXPECT_EQ(0x20000001u, bus.CreateListener(&a, S(L"A")));
    EXPECT_EQ(0x20000002u, bus.CreateListener(&b, S(L"B")));
    EXPECT_EQ(0x30000002u, bus.RegisterEvent(kOwner, S(L"Ev")));
    EXPECT_EQ(0x40000001u, bus.Subscribe(kOwner, S(L"Ev"), 0x20000001));
    EXPECT_EQ(0u, bus.Subscribe(kOwner, S(L"ev"), 0x20000001)); // names compare exactly
    EXPECT_EQ(0u, bus.Subscribe(kOther, S(L"Ev"), 0x20000001));
    EXPECT_EQ(0x40000002u, bus.Subscribe(GUID_ServicesManager, S(BusName::Loaded), 0x20000002));

    const unsigned int kMissing = 0x12345678;
    EXPECT_EQ(BUS_NOT_REGISTERED, bus.UnregisterService(kMissing));
    EXPECT_EQ(BUS_NOT_REGISTERED, bus.DestroyListener(kMissing));
    EXPECT_EQ(BUS_NOT_REGISTERED, bus.UnregisterEvent(kMissing));
    EXPECT_EQ(BUS_NOT_REGISTERED, bus.FireEvent(kMissing, nullptr, nullptr, true));
    EXPECT_EQ(BUS_NOT_REGISTERED, bus.Unsubscribe(kMissing));
    EXPECT_EQ(BUS_NOT_REGISTERED, bus.CallListener(kMissing, kOwner, S(L"x"), nullptr, nullptr, true));

    EXPECT_EQ(0u, bus.Unsubscribe(0x40000001));
    EXPECT_EQ(BUS_NOT_REGISTERED, bus.Unsubscribe(0x40000001));
    EXPECT_EQ(0u, bus.UnregisterService(0x10000002));
    EXPECT_EQ(nullptr, bus.GetService(kOwner));
    EXPECT_EQ(0u, bus.UnregisterEvent(0x30000002));
    EXPECT_EQ(0u, bus.DestroyListener(0x20000001));
    EXPECT_EQ(BUS_NOT_REGISTERED, bus.DestroyListener(0x20000001));
    // Ids are never reused.
    EXPECT_EQ(0x20000003u, bus.CreateListener(&a, S(L"A")));
}

TEST(Bus, CallToMissingListenerFreesOnlyArgumentsNobodyHolds)
{
    CServicesManager bus;
    volatile long deaths = 0;
    CEventArg* fresh = new TrackedArg(&deaths);
    EXPECT_EQ(BUS_NOT_REGISTERED, bus.CallListener(0x20000099, kOwner, S(L"x"), fresh, nullptr, false));
    EXPECT_EQ(1, deaths);

    CEventArg* held = new TrackedArg(&deaths);
    CEventArg::AddRef(held, 1);
    EXPECT_EQ(BUS_NOT_REGISTERED, bus.CallListener(0x20000099, kOwner, S(L"x"), nullptr, held, true));
    EXPECT_EQ(1, deaths);
    EXPECT_EQ(1, held->GetRefCount());
    EXPECT_EQ(0, CEventArg::Release(held));
    EXPECT_EQ(2, deaths);
}

TEST(Bus, ReferenceOperations)
{
    volatile long deaths = 0;
    CEventArg* arg = new TrackedArg(&deaths);
    EXPECT_EQ(0, CEventArg::AddRef(arg, 3));
    EXPECT_EQ(3, CEventArg::AddRef(arg, 0)); // held: left alone
    EXPECT_EQ(2, CEventArg::Release(arg));
    EXPECT_EQ(2, CEventArg::AddRef(arg, -1));
    EXPECT_EQ(0, deaths);
    EXPECT_EQ(0, CEventArg::Release(arg));
    EXPECT_EQ(1, deaths);

    // The factories copy their payload.
    CStatusInfo info;
    info.m_nStatus = STATUS_AWAY;
    info.m_sText = S(L"Away");
    info.m_images.Add(7);
    CEventArgStatusInfo* s = NewEventArgStatusInfo(info);
    ASSERT_NE(nullptr, s);
    info.m_images.Add(8);
    EXPECT_EQ(STATUS_AWAY, s->m_info.m_nStatus);
    EXPECT_EQ(1, s->m_info.m_images.GetCount());
    EXPECT_EQ(0, s->GetRefCount());
    CEventArg::AddRef(s, 0);
}

TEST(Bus, AsynchronousCallsRunInOrderOnTheListenersThread)
{
    CServicesManager bus;
    volatile long deaths = 0;
    std::vector<unsigned int> seen;
    TestListener listener([&](const ZAV_GUID&, const CZavString&, CEventArg* a1, CEventArg*) {
        seen.push_back(static_cast<CEventArgInt*>(a1)->m_nValue);
        return 0u;
    });
    unsigned int id = bus.CreateListener(&listener, S(L"L"));
    ASSERT_NE(0u, id);
    for (unsigned int i = 0; i < 50; ++i)
        EXPECT_EQ(1u, bus.CallListener(id, kOwner, S(L"Post"), new CEventArgInt(i), new TrackedArg(&deaths), false));
    ASSERT_TRUE(WaitFor(deaths, 50));
    ASSERT_EQ(50u, seen.size());
    for (unsigned int i = 0; i < 50; ++i)
        EXPECT_EQ(i, seen[i]);
    EXPECT_NE(GetCurrentThreadId(), listener.m_nThread);
    EXPECT_TRUE(listener.m_senders.back() == kOwner);
    EXPECT_TRUE(listener.m_names.back() == S(L"Post"));
    bus.DestroyListener(id);
}

TEST(Bus, SynchronousCallReturnsTheHandlersResultAndSameThreadCallsRunDirectly)
{
    CServicesManager bus;
    unsigned int selfId = 0;
    volatile DWORD nestedThread = 0;
    TestListener listener([&](const ZAV_GUID&, const CZavString& name, CEventArg* a1, CEventArg*) -> unsigned int {
        if (name == S(L"Outer"))
        {
            // A handler calling its own listener synchronously gets the answer at once.
            unsigned int inner = bus.CallListener(selfId, kOwner, S(L"Inner"), new CEventArgInt(20), nullptr, true);
            return inner + 1;
        }
        nestedThread = GetCurrentThreadId();
        return static_cast<CEventArgInt*>(a1)->m_nValue * 2;
    });
    selfId = bus.CreateListener(&listener, S(L"L"));
    DWORD start = GetTickCount();
    EXPECT_EQ(41u, bus.CallListener(selfId, kOwner, S(L"Outer"), nullptr, nullptr, true));
    EXPECT_LT(GetTickCount() - start, 2000u);
    EXPECT_EQ(listener.m_nThread, nestedThread);
    EXPECT_NE(GetCurrentThreadId(), nestedThread);
    EXPECT_EQ(14u, bus.CallListener(selfId, kOwner, S(L"Double"), new CEventArgInt(7), nullptr, true));
}

// Synchronous calls reuse their done events: each call, from any thread, must still wait
// for its own answer and never return one that belongs to another call.
TEST(Bus, SynchronousCallsInARowFromSeveralThreadsEachGetTheirOwnAnswer)
{
    CServicesManager bus;
    TestListener listener([](const ZAV_GUID&, const CZavString&, CEventArg* a1, CEventArg*) -> unsigned int {
        unsigned int n = static_cast<CEventArgInt*>(a1)->m_nValue;
        if (n % 7 == 0)
            Sleep(2); // some answers come late
        return n * 3 + 1;
    });
    unsigned int id = bus.CreateListener(&listener, S(L"Answers"));
    struct Caller
    {
        CServicesManager* bus;
        unsigned int id;
        unsigned int base;
        volatile long wrong;
        static DWORD WINAPI Run(void* p)
        {
            Caller* c = static_cast<Caller*>(p);
            for (unsigned int i = 0; i < 200; ++i)
            {
                unsigned int n = c->base + i;
                if (c->bus->CallListener(c->id, kOwner, S(L"Sync"), new CEventArgInt(n), nullptr, true) != n * 3 + 1)
                    CZavCriticalSection::InterlockedIncrement(const_cast<long*>(&c->wrong));
            }
            return 0;
        }
    } callers[3] = {{&bus, id, 0, 0}, {&bus, id, 1000, 0}, {&bus, id, 2000, 0}};
    HANDLE threads[3];
    for (int i = 0; i < 3; ++i)
        threads[i] = CreateThread(nullptr, 0, Caller::Run, &callers[i], 0, nullptr);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(3, threads, TRUE, 30000));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(0, callers[i].wrong) << "caller " << i;
        CloseHandle(threads[i]);
    }
    bus.DestroyListener(id);
}

TEST(Bus, SynchronousEventStopsAtFirstNonZeroResultAndReleasesEveryReference)
{
    CServicesManager bus;
    TestListener first([](const ZAV_GUID&, const CZavString&, CEventArg*, CEventArg*) { return 0u; });
    TestListener second([](const ZAV_GUID&, const CZavString&, CEventArg*, CEventArg*) { return 5u; });
    TestListener third([](const ZAV_GUID&, const CZavString&, CEventArg*, CEventArg*) { return 0u; });
    unsigned int ids[3] = {bus.CreateListener(&first, S(L"1")), bus.CreateListener(&second, S(L"2")),
                           bus.CreateListener(&third, S(L"3"))};
    unsigned int ev = bus.RegisterEvent(kOwner, S(L"Ev"));
    for (unsigned int id : ids)
        ASSERT_NE(0u, bus.Subscribe(kOwner, S(L"Ev"), id));

    volatile long deaths = 0;
    EXPECT_EQ(5u, bus.FireEvent(ev, new TrackedArg(&deaths), new TrackedArg(&deaths), true));
    EXPECT_EQ(2, deaths); // freed once the two deliveries are done, nothing left held
    EXPECT_EQ(1, first.m_nCalls);
    EXPECT_EQ(1, second.m_nCalls);
    EXPECT_EQ(0, third.m_nCalls);
    EXPECT_TRUE(first.m_senders[0] == kOwner); // an event's sender is its owner
    EXPECT_TRUE(first.m_names[0] == S(L"Ev"));

    // Asynchronously every subscriber is reached and each argument freed once, after all.
    EXPECT_EQ(0u, bus.FireEvent(ev, new TrackedArg(&deaths), nullptr, false));
    ASSERT_TRUE(WaitFor(third.m_nCalls, 1));
    ASSERT_TRUE(WaitFor(deaths, 3));
    Sleep(50);
    EXPECT_EQ(3, deaths);
    EXPECT_EQ(2, first.m_nCalls);
    EXPECT_EQ(2, second.m_nCalls);

    // A destroyed subscriber is skipped; its reference is released all the same.
    bus.DestroyListener(ids[0]);
    EXPECT_EQ(5u, bus.FireEvent(ev, new TrackedArg(&deaths), nullptr, true));
    EXPECT_EQ(4, deaths);
    EXPECT_EQ(2, first.m_nCalls);
}

TEST(Bus, EventWithoutSubscribersAndDuplicateEventNames)
{
    CServicesManager bus;
    volatile long deaths = 0;
    unsigned int first = bus.RegisterEvent(kOwner, S(L"Same"));
    unsigned int second = bus.RegisterEvent(kOwner, S(L"Same"));
    EXPECT_NE(first, second);
    EXPECT_EQ(0u, bus.FireEvent(first, new TrackedArg(&deaths), nullptr, true));
    EXPECT_EQ(1, deaths);

    TestListener listener;
    unsigned int id = bus.CreateListener(&listener, S(L"L"));
    ASSERT_NE(0u, bus.Subscribe(kOwner, S(L"Same"), id)); // attaches to the first
    EXPECT_EQ(0u, bus.FireEvent(second, new TrackedArg(&deaths), nullptr, true));
    EXPECT_EQ(2, deaths);
    EXPECT_EQ(0, listener.m_nCalls);
    EXPECT_EQ(0u, bus.FireEvent(first, nullptr, nullptr, true));
    EXPECT_EQ(1, listener.m_nCalls);
}

TEST(Bus, FireLoadedCallsEverySubscriberInOrderWithTheNullSender)
{
    CServicesManager bus;
    std::vector<int> order;
    CZavCriticalSection lock;
    TestListener a([&](const ZAV_GUID&, const CZavString&, CEventArg*, CEventArg*) {
        CZavLock guard(lock);
        order.push_back(1);
        return 7u; // results are ignored
    });
    TestListener b([&](const ZAV_GUID&, const CZavString&, CEventArg*, CEventArg*) {
        CZavLock guard(lock);
        order.push_back(2);
        return 0u;
    });
    unsigned int ida = bus.CreateListener(&a, S(L"A"));
    unsigned int idb = bus.CreateListener(&b, S(L"B"));
    bus.Subscribe(GUID_ServicesManager, S(BusName::Loaded), ida);
    bus.Subscribe(GUID_ServicesManager, S(BusName::Loaded), idb);
    bus.FireLoaded();
    ASSERT_EQ(2u, order.size()); // synchronous: both done when it returns
    EXPECT_EQ(1, order[0]);
    EXPECT_EQ(2, order[1]);
    EXPECT_TRUE(a.m_senders[0] == GUID_ServicesManager);
    EXPECT_TRUE(b.m_names[0] == S(L"Loaded"));
}

TEST(Bus, HandlerExceptionBecomesMinusOneAndTheWorkerGoesOn)
{
    CServicesManager bus;
    TestListener listener([](const ZAV_GUID&, const CZavString& name, CEventArg*, CEventArg*) -> unsigned int {
        if (name == S(L"Throw"))
            throw 1;
        return 3u;
    });
    unsigned int id = bus.CreateListener(&listener, S(L"L"));
    EXPECT_EQ(BUS_EXCEPTION, bus.CallListener(id, kOwner, S(L"Throw"), nullptr, nullptr, true));
    EXPECT_EQ(3u, bus.CallListener(id, kOwner, S(L"Fine"), nullptr, nullptr, true));
}

namespace
{
struct SyncCall
{
    CServicesManager* bus;
    unsigned int id;
    volatile long* deaths;
    volatile unsigned int result;
};

DWORD WINAPI SyncCallThread(void* p)
{
    SyncCall* call = static_cast<SyncCall*>(p);
    call->result = call->bus->CallListener(call->id, kOwner, S(L"Sync"), new TrackedArg(call->deaths), nullptr, true);
    return 0;
}
} // namespace

TEST(Bus, DestroyListenerDropsQueuedCallsAndReleasesAWaitingSender)
{
    CServicesManager bus;
    CZavEvent entered, gate;
    TestListener listener([&](const ZAV_GUID&, const CZavString& name, CEventArg*, CEventArg*) -> unsigned int {
        if (name == S(L"Block"))
        {
            entered.Set();
            gate.Wait(); // never opened: Stop must give up on this worker
        }
        return 9u;
    });
    unsigned int id = bus.CreateListener(&listener, S(L"L"));
    unsigned int ev = bus.RegisterEvent(kOwner, S(L"Ev"));
    bus.Subscribe(kOwner, S(L"Ev"), id);
    ASSERT_EQ(1u, bus.CallListener(id, kOwner, S(L"Block"), nullptr, nullptr, false));
    ASSERT_TRUE(entered.Wait(3000));

    volatile long deaths = 0;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(1u, bus.CallListener(id, kOwner, S(L"Queued"), new TrackedArg(&deaths), nullptr, false));
    SyncCall call = {&bus, id, &deaths, 0xDEADu};
    HANDLE waiter = CreateThread(nullptr, 0, SyncCallThread, &call, 0, nullptr);
    Sleep(200); // the synchronous request is queued behind the others

    DWORD start = GetTickCount();
    EXPECT_EQ(0u, bus.DestroyListener(id));
    DWORD took = GetTickCount() - start;
    EXPECT_GE(took, 900u); // the blocked worker had its grace period...
    EXPECT_LT(took, 3000u); // ...and was then terminated
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(waiter, 3000));
    CloseHandle(waiter);
    EXPECT_EQ(0u, call.result); // a waiting sender whose listener stopped gets 0
    EXPECT_EQ(4, deaths);      // every queued argument released
    EXPECT_EQ(BUS_NOT_REGISTERED, bus.CallListener(id, kOwner, S(L"x"), nullptr, nullptr, false));
    EXPECT_EQ(0u, bus.FireEvent(ev, new TrackedArg(&deaths), nullptr, true)); // its subscription went too
    EXPECT_EQ(5, deaths);
}

TEST(Bus, HandlerMayDestroyItsOwnListener)
{
    CServicesManager bus;
    unsigned int id = 0;
    volatile long done = 0;
    TestListener listener([&](const ZAV_GUID&, const CZavString&, CEventArg*, CEventArg*) -> unsigned int {
        unsigned int r = bus.DestroyListener(id);
        CZavCriticalSection::InterlockedIncrement(const_cast<long*>(&done));
        return r;
    });
    id = bus.CreateListener(&listener, S(L"L"));
    DWORD start = GetTickCount();
    EXPECT_EQ(0u, bus.CallListener(id, kOwner, S(L"Go"), nullptr, nullptr, true));
    EXPECT_LT(GetTickCount() - start, 900u); // no grace period spent waiting on itself
    EXPECT_EQ(1, done);
    EXPECT_EQ(BUS_NOT_REGISTERED, bus.CallListener(id, kOwner, S(L"Go"), nullptr, nullptr, true));
}

TEST(Bus, ShutdownEmptiesEverything)
{
    CServicesManager bus;
    int service = 0;
    TestListener listener;
    bus.RegisterService(kOwner, &service);
    unsigned int id = bus.CreateListener(&listener, S(L"L"));
    bus.Shutdown();
    EXPECT_EQ(nullptr, bus.GetService(kOwner));
    EXPECT_EQ(nullptr, bus.GetService(GUID_ServicesManager));
    volatile long deaths = 0;
    EXPECT_EQ(BUS_NOT_REGISTERED, bus.CallListener(id, kOwner, S(L"x"), new TrackedArg(&deaths), nullptr, true));
    EXPECT_EQ(1, deaths);
    bus.FireLoaded(); // the event is gone: nothing happens
    bus.Shutdown();   // and again from the destructor
}

TEST(Bus, CallForRecordCopiesTheFilledRecordBack)
{
    CServicesManager bus;
    TestListener listener([](const ZAV_GUID&, const CZavString&, CEventArg* a1, CEventArg* a2) -> unsigned int {
        CStatusInfo* info = reinterpret_cast<CStatusInfo*>(static_cast<CEventArgInt*>(a2)->m_nValue);
        info->m_nStatus = static_cast<CEventArgInt*>(a1)->m_nValue;
        info->m_sText = CZavString(L"Online");
        info->m_images.Add(42);
        return 0u;
    });
    unsigned int id = bus.CreateListener(&listener, S(L"L"));
    CStatusInfo record;
    EXPECT_EQ(0u, CallForRecord(&bus, id, kOwner, S(BusName::GetStatusInfo), new CEventArgInt(2), record, true));
    EXPECT_EQ(2u, record.m_nStatus);
    EXPECT_TRUE(record.m_sText == S(L"Online"));
    ASSERT_EQ(1, record.m_images.GetCount());
    EXPECT_EQ(42u, record.m_images[0]);
    CStatusInfo untouched;
    EXPECT_EQ(BUS_NOT_REGISTERED,
              CallForRecord(&bus, 0x20000099, kOwner, S(BusName::GetStatusInfo), nullptr, untouched, true));
    EXPECT_EQ(0, untouched.m_images.GetCount());
}

// The one slow test: a handler that outlives its caller's 10 000 ms wait.
TEST(BusSlow, TimedOutCallReturnsCCCCCCCCAndTheLateHandlerTouchesNothingOfTheCaller)
{
    CServicesManager bus;
    CZavEvent finished;
    volatile long deaths = 0;
    TestListener listener([&](const ZAV_GUID&, const CZavString&, CEventArg*, CEventArg* a2) -> unsigned int {
        Sleep(BUS_SYNC_TIMEOUT_MS + 700);
        CZavString* out = reinterpret_cast<CZavString*>(static_cast<CEventArgInt*>(a2)->m_nValue);
        *out = CZavString(L"written late");
        finished.Set();
        return 0u;
    });
    unsigned int id = bus.CreateListener(&listener, S(L"Slow"));

    CZavString* callersRecord = new CZavString(L"caller's own");
    DWORD start = GetTickCount();
    unsigned int result =
        CallForRecord(&bus, id, kOwner, S(BusName::GetAccountName), new TrackedArg(&deaths), *callersRecord, true);
    DWORD took = GetTickCount() - start;
    EXPECT_EQ(BUS_TIMEOUT, result);
    EXPECT_GE(took, BUS_SYNC_TIMEOUT_MS - 100);
    EXPECT_LT(took, BUS_SYNC_TIMEOUT_MS + 2000);
    EXPECT_EQ(0, deaths); // the handler still holds its arguments

    ASSERT_TRUE(finished.Wait(5000));
    ASSERT_TRUE(WaitFor(deaths, 1)); // released when the late handler ended
    EXPECT_TRUE(*callersRecord == S(L"caller's own"));
    delete callersRecord;

    // The listener still answers afterwards.
    listener.m_handler = [](const ZAV_GUID&, const CZavString&, CEventArg*, CEventArg*) { return 6u; };
    EXPECT_EQ(6u, bus.CallListener(id, kOwner, S(L"Again"), nullptr, nullptr, true));
}

// Plug-ins compiled on their own call the bus by vtable position; pin the positions.
TEST(Bus, VirtualSlotsStandInTheFixedOrder)
{
    CServicesManager bus;
    void** table = *reinterpret_cast<void***>(&bus);
    typedef unsigned int(__thiscall * RegisterFn)(CServicesManager*, const ZAV_GUID&, void*);
    typedef void*(__thiscall * GetServiceFn)(CServicesManager*, const ZAV_GUID&);
    typedef unsigned int(__thiscall * RegisterEventFn)(CServicesManager*, const ZAV_GUID&, const CZavString&);
    typedef unsigned int(__thiscall * UnsubscribeFn)(CServicesManager*, unsigned int);
    int service = 0;
    EXPECT_EQ(0x10000002u, reinterpret_cast<RegisterFn>(table[0])(&bus, kOwner, &service));
    EXPECT_EQ(&service, reinterpret_cast<GetServiceFn>(table[3])(&bus, kOwner));
    EXPECT_EQ(0x30000002u, reinterpret_cast<RegisterEventFn>(table[7])(&bus, kOwner, S(L"Ev")));
    EXPECT_EQ(BUS_NOT_REGISTERED, reinterpret_cast<UnsubscribeFn>(table[11])(&bus, 0x40000001));

    TestListener listener([](const ZAV_GUID&, const CZavString&, CEventArg*, CEventArg*) { return 12u; });
    MEventListener* asInterface = &listener;
    typedef unsigned int(__thiscall * OnEventFn)(MEventListener*, const ZAV_GUID&, const CZavString&, CEventArg*,
                                                 CEventArg*);
    void** listenerTable = *reinterpret_cast<void***>(asInterface);
    EXPECT_EQ(12u, reinterpret_cast<OnEventFn>(listenerTable[0])(asInterface, kOwner, S(L"x"), nullptr, nullptr));
}
