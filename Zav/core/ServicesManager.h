// Services::CServicesManager: the event bus through which the program, its services and
// the plug-ins meet (services by GUID, listeners on their own threads, named events).
// Plug-ins compile against this header only and call the twelve virtuals by position.
#pragma once
#include "ZavString.h"
#include "ZavGuid.h"
#include "ZavArray.h"
#include "ZavSync.h"
#include "TreeMap.h"
#include "EventArg.h"
#include "ServiceGuids.h"
#include "BusNames.h"

namespace Services
{

// Bus results beside the handlers' own.
enum : unsigned int
{
    BUS_FAILED = 0,                 // an id-returning operation failed
    BUS_EXCEPTION = 0xFFFFFFFFu,    // -1: an exception was caught inside the bus
    BUS_NOT_REGISTERED = 0xFFFFFFFEu, // -2: no service, listener or event with that id
    BUS_POST_FAILED = 0xFFFFFFFDu,  // -3: an asynchronous event delivery could not be queued
    BUS_TIMEOUT = 0xCCCCCCCCu       // a synchronous call not answered within the wait
};

// How long a synchronous call waits for its handler.
const unsigned int BUS_SYNC_TIMEOUT_MS = 10000;
// The wait in force, BUS_SYNC_TIMEOUT_MS unless a test shortens it.
extern unsigned int g_nBusSyncWaitMs;
// How long Stop waits for a dispatcher's worker before terminating it.
const unsigned int BUS_STOP_GRACE_MS = 1000;

// The listener interface: exactly one virtual operation.
// The arguments belong to the bus; keep one past the return only with an AddRef of your own.
class MEventListener
{
public:
    virtual unsigned int OnEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1, CEventArg* arg2) = 0;

protected:
    ~MEventListener() {}
};

// One queued call. Freed in exactly one place: by whichever of the waiter and the worker
// (or Stop) lets go of it last, so a waiter that gave up never sees its request again
// and a late handler never signals a waiter that has gone.
struct ListenerRequest
{
    MEventListener* listener;
    ZAV_GUID sender;
    CZavString name;
    CEventArg* arg1; // one reference held for this request
    CEventArg* arg2; // one reference held for this request
    CZavEvent* done; // null for an asynchronous request
    unsigned int result;
    // Parties still holding the request: 1 asynchronous, 2 while a synchronous waiter waits.
    long holders;
};

// One worker thread and one first-in-first-out queue per listener.
// Reference-counted: the bus holds one reference, a call that looked the dispatcher up
// holds another until its request is queued (or its direct call done).
class CListenerDispatcher
{
public:
    explicit CListenerDispatcher(const CZavString& name);
    // Calls Stop first.
    ~CListenerDispatcher();

    // Takes over the argument references the caller took. 1 when queued, 0 otherwise
    // (out of memory, or the dispatcher is stopped; the references are then released).
    // Post and Send throw only before they took the references over (an allocation that
    // throws); the caller still holds them then.
    unsigned int Post(MEventListener* listener, const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1,
                      CEventArg* arg2);
    // The handler's result; BUS_TIMEOUT when the wait ran out or the done event failed;
    // 0 when the dispatcher was stopped before the handler ran. Runs directly on the worker.
    unsigned int Send(MEventListener* listener, const ZAV_GUID& sender, const CZavString& name, CEventArg* arg1,
                      CEventArg* arg2);
    // The worker loop; returns 0.
    unsigned int Run();
    // Drops pending requests, ends the worker (terminated after the grace period). Idempotent.
    void Stop();
    // -1 for a null parameter, else Run's result.
    static unsigned int ListenerThreadProc(void* parameter);

    // False when the worker thread could not be created.
    bool IsValid() const { return m_worker.GetHandle() != nullptr; }
    void Resume();
    bool IsWorkerThread() const;
    void AddRef();
    // Deletes the dispatcher at 0. On its own worker the deletion waits until the
    // worker leaves Run, so a handler may destroy its own listener.
    void Release();

private:
    CListenerDispatcher(const CListenerDispatcher&) = delete;
    CListenerDispatcher& operator=(const CListenerDispatcher&) = delete;
    ListenerRequest* NewRequest(MEventListener* listener, const ZAV_GUID& sender, const CZavString& name,
                                CEventArg* arg1, CEventArg* arg2);
    static void ReleaseArgs(ListenerRequest* request);
    static void LetGo(ListenerRequest* request);

    CZavArray<ListenerRequest*> m_queue;
    CZavCriticalSection m_queueLock; // guards m_queue and m_bStopped; may be taken under the bus's listeners lock
    CZavThread m_worker;
    CZavEvent m_signal;              // auto-reset: set after every append and by Stop
    unsigned char m_bStop;
    CZavString m_name;
    long m_nRefs;
    long m_bDeleteOnExit;            // set when the last reference went on the worker itself
    bool m_bStopped;                 // no request is accepted any more
    bool m_bStarted;                 // the worker was resumed
    int m_nHead;                     // index of the oldest request in m_queue
};

// The bus. Its virtual table holds these twelve operations in this order and nothing
// else; there is no virtual destructor. No exception leaves an operation.
class CServicesManager
{
public:
    CServicesManager();
    ~CServicesManager();

    // 1: the new service id, 0 on failure. A second service under a registered GUID
    // is refused (0); the first stays in force.
    virtual unsigned int RegisterService(const ZAV_GUID& guid, void* service);
    // 2: 0, or BUS_NOT_REGISTERED.
    virtual unsigned int UnregisterService(unsigned int serviceId);
    // 3
    virtual bool IsServiceRegistered(const ZAV_GUID& guid);
    // 4: the service or null; cast it to the service's interface.
    virtual void* GetService(const ZAV_GUID& guid);
    // 5: the new listener id (its worker started), 0 on failure. The listener is not owned.
    virtual unsigned int CreateListener(MEventListener* listener, const CZavString& name);
    // 6: removes its subscriptions, stops its worker. 0, or BUS_NOT_REGISTERED.
    virtual unsigned int DestroyListener(unsigned int listenerId);
    // 7: synchronous: the handler's result or BUS_TIMEOUT (after g_nBusSyncWaitMs);
    // asynchronous: 1 queued, 0 not; BUS_NOT_REGISTERED for an unknown id (arguments
    // that nobody holds are then freed). The caller keeps no reference to the arguments.
    virtual unsigned int CallListener(unsigned int listenerId, const ZAV_GUID& sender, const CZavString& name,
                                      CEventArg* arg1, CEventArg* arg2, bool synchronous);
    // 8: a new event id every time (no look-up of an existing name), 0 on failure.
    virtual unsigned int RegisterEvent(const ZAV_GUID& owner, const CZavString& name);
    // 9: 0, or BUS_NOT_REGISTERED.
    virtual unsigned int UnregisterEvent(unsigned int eventId);
    // 10: 0 when every subscriber was reached (and, synchronously, returned 0); else the
    // first non-zero handler result, BUS_POST_FAILED, or BUS_NOT_REGISTERED.
    virtual unsigned int FireEvent(unsigned int eventId, CEventArg* arg1, CEventArg* arg2, bool synchronous);
    // 11: attaches to the first event (in id order) with that owner and name; the new
    // subscription id, or 0 when there is none.
    virtual unsigned int Subscribe(const ZAV_GUID& owner, const CZavString& eventName, unsigned int listenerId);
    // 12: 0, or BUS_NOT_REGISTERED.
    virtual unsigned int Unsubscribe(unsigned int subscriptionId);

    // Delivers "Loaded" synchronously to every subscriber in order; results are ignored.
    void FireLoaded();
    // Stops every listener and empties all maps. Only when no other thread uses the bus.
    void Shutdown();

private:
    CServicesManager(const CServicesManager&) = delete;
    CServicesManager& operator=(const CServicesManager&) = delete;

    struct ServiceEntry
    {
        unsigned int id;
        ZAV_GUID guid;
        void* service;
        static int Compare(const ServiceEntry& a, const ServiceEntry& b);
    };
    struct ListenerEntry
    {
        unsigned int id;
        MEventListener* listener;
        CListenerDispatcher* dispatcher; // owned (one reference)
        CZavString name;
        static int Compare(const ListenerEntry& a, const ListenerEntry& b);
    };
    struct EventEntry
    {
        unsigned int id;
        ZAV_GUID owner;
        CZavString name;
        CIdMap* subscriptions; // owned; subscription id -> listener id
        static int Compare(const EventEntry& a, const EventEntry& b);
    };
    typedef CTreeMap<ServiceEntry, ServiceEntry> ServiceMap;
    typedef CTreeMap<ListenerEntry, ListenerEntry> ListenerMap;
    typedef CTreeMap<EventEntry, EventEntry> EventMap;

    // referenced: set once the call's own references on the arguments are taken, cleared
    // again when the dispatcher took them over.
    unsigned int DoCallListener(unsigned int listenerId, const ZAV_GUID& sender, const CZavString& name,
                                CEventArg* arg1, CEventArg* arg2, bool synchronous, bool& referenced);
    // held: the references taken for deliveries still to come.
    unsigned int DoFireEvent(unsigned int eventId, CEventArg* arg1, CEventArg* arg2, bool synchronous, long& held);
    // Under the listeners lock: the listener and a reference to its dispatcher, or false.
    bool FindListener(unsigned int listenerId, MEventListener*& listener, CListenerDispatcher*& dispatcher);
    // Takes the events lock: copies the event's owner and name (when asked) and the ids of
    // its subscribed listeners into targets; false when there is no such event.
    bool CopySubscribers(unsigned int eventId, ZAV_GUID* owner, CZavString* name, CZavArray<unsigned int>& targets);
    void ClearEvents();

    // Lock order: events lock before listeners lock; a queue lock may follow the listeners lock.
    CZavCriticalSection m_servicesLock;  // guards m_services
    ServiceMap m_services;
    CZavCriticalSection m_listenersLock; // guards m_listeners
    ListenerMap m_listeners;
    CZavCriticalSection m_eventsLock;    // guards m_events and every event's subscriptions
    EventMap m_events;
    unsigned int m_nOwnServiceId;
    unsigned int m_nLoadedEventId;
    // Id counters, drawn under the lock of their map; there is one bus per process.
    unsigned int m_nNextServiceId;
    unsigned int m_nNextListenerId;
    unsigned int m_nNextEventId;
    unsigned int m_nNextSubscriptionId;
};

// Sends a synchronous call whose argument (arg2 when recordIsArg2, else arg1) carries the
// address of a record the handler fills, without ever handing out the caller's record:
// the handler fills a copy owned by the argument, which is copied back into record only
// when the handler has answered. A time-out leaves record untouched and returns BUS_TIMEOUT.
template <class T>
unsigned int CallForRecord(CServicesManager* bus, unsigned int listenerId, const ZAV_GUID& sender,
                           const CZavString& name, CEventArg* otherArg, T& record, bool recordIsArg2)
{
    CEventArgRecord<T>* arg = NewEventArgRecord<T>(record);
    if (!arg)
    {
        if (otherArg)
            CEventArg::AddRef(otherArg, 0);
        return BUS_FAILED;
    }
    CEventArg::AddRef(arg, 1); // ours, so the copy-back below reads live memory
    unsigned int result = recordIsArg2 ? bus->CallListener(listenerId, sender, name, otherArg, arg, true)
                                       : bus->CallListener(listenerId, sender, name, arg, otherArg, true);
    if (result != BUS_TIMEOUT && result != BUS_NOT_REGISTERED && result != BUS_EXCEPTION)
        record = arg->m_record;
    CEventArg::Release(arg);
    return result;
}

} // namespace Services
