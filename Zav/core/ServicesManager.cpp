// The event bus: registries of services, listeners and events, and the per-listener dispatchers.
#include "ServicesManager.h"

namespace Services
{

unsigned int g_nBusSyncWaitMs = BUS_SYNC_TIMEOUT_MS;

static void ReleaseBoth(CEventArg* arg1, CEventArg* arg2)
{
    if (arg1)
        CEventArg::Release(arg1);
    if (arg2)
        CEventArg::Release(arg2);
}

static void AddRefBoth(CEventArg* arg1, CEventArg* arg2, long count)
{
    if (arg1)
        CEventArg::AddRef(arg1, count);
    if (arg2)
        CEventArg::AddRef(arg2, count);
}

// The handler's result; a throw from it becomes BUS_EXCEPTION, no listener gives 0.
static unsigned int Deliver(MEventListener* listener, const ZAV_GUID& sender, const CZavString& name,
                            CEventArg* arg1, CEventArg* arg2)
{
    if (!listener)
        return 0;
    try
    {
        return listener->OnEvent(sender, name, arg1, arg2);
    }
    catch (...)
    {
        return BUS_EXCEPTION;
    }
}

// Done events of synchronous calls, kept for the next call: making one is a round trip
// to the system on every call. Only events whose one signal the waiter has taken come
// back, so a kept event is never signalled.
namespace
{
class CDoneEvents
{
public:
    CZavEvent* Take()
    {
        {
            CZavLock lock(m_lock);
            if (m_nCount > 0)
                return m_events[--m_nCount];
        }
        return new (std::nothrow) CZavEvent;
    }
    void Give(CZavEvent* event)
    {
        {
            CZavLock lock(m_lock);
            if (m_nCount < kKept)
            {
                m_events[m_nCount++] = event;
                return;
            }
        }
        delete event;
    }

private:
    static const int kKept = 16;
    CZavCriticalSection m_lock;
    CZavEvent* m_events[kKept];
    int m_nCount = 0;
};

CDoneEvents& DoneEvents()
{
    // Never destroyed: a call may still end while the process shuts down.
    static CDoneEvents* events = new CDoneEvents;
    return *events;
}
}

// ---- CListenerDispatcher ----

CListenerDispatcher::CListenerDispatcher(const CZavString& name)
    : m_queue(10), m_worker(CZavString(name).c_str(), ListenerThreadProc, this), m_bStop(0), m_name(name),
      m_nRefs(1), m_bDeleteOnExit(0), m_bStopped(false), m_bStarted(false), m_nHead(0)
{
}

CListenerDispatcher::~CListenerDispatcher()
{
    Stop();
}

void CListenerDispatcher::Resume()
{
    m_bStarted = true;
    m_worker.Resume();
}

bool CListenerDispatcher::IsWorkerThread() const
{
    return m_worker.IsCurrent();
}

void CListenerDispatcher::AddRef()
{
    CZavCriticalSection::InterlockedIncrement(&m_nRefs);
}

void CListenerDispatcher::Release()
{
    if (CZavCriticalSection::InterlockedDecrement(&m_nRefs) != 0)
        return;
    if (m_worker.IsCurrent() && m_bStarted)
        m_bDeleteOnExit = 1; // Run deletes the dispatcher once the running handler is over
    else
        delete this;
}

ListenerRequest* CListenerDispatcher::NewRequest(MEventListener* listener, const ZAV_GUID& sender,
                                                 const CZavString& name, CEventArg* arg1, CEventArg* arg2)
{
    ListenerRequest* request = new (std::nothrow) ListenerRequest;
    if (!request)
        return nullptr;
    request->listener = listener;
    request->sender = sender;
    request->name = name;
    request->arg1 = arg1;
    request->arg2 = arg2;
    request->done = nullptr;
    request->result = 0;
    request->holders = 1;
    return request;
}

void CListenerDispatcher::ReleaseArgs(ListenerRequest* request)
{
    ReleaseBoth(request->arg1, request->arg2);
    request->arg1 = request->arg2 = nullptr;
}

void CListenerDispatcher::LetGo(ListenerRequest* request)
{
    if (CZavCriticalSection::InterlockedDecrement(&request->holders) != 0)
        return;
    delete request->done;
    delete request;
}

unsigned int CListenerDispatcher::Post(MEventListener* listener, const ZAV_GUID& sender, const CZavString& name,
                                       CEventArg* arg1, CEventArg* arg2)
{
    ListenerRequest* request = NewRequest(listener, sender, name, arg1, arg2);
    if (!request)
    {
        ReleaseBoth(arg1, arg2);
        return 0;
    }
    {
        CZavLock lock(m_queueLock);
        if (!m_bStopped && m_queue.Add(request) >= 0)
        {
            m_signal.Set();
            return 1;
        }
    }
    ReleaseArgs(request);
    LetGo(request);
    return 0;
}

unsigned int CListenerDispatcher::Send(MEventListener* listener, const ZAV_GUID& sender, const CZavString& name,
                                       CEventArg* arg1, CEventArg* arg2)
{
    if (m_worker.IsCurrent())
    {
        unsigned int result = Deliver(listener, sender, name, arg1, arg2);
        ReleaseBoth(arg1, arg2);
        return result;
    }

    // Both allocations come before the request takes the references over, so one that
    // throws leaves them with the caller.
    CZavEvent* done = DoneEvents().Take();
    ListenerRequest* request = nullptr;
    try
    {
        request = NewRequest(listener, sender, name, arg1, arg2);
    }
    catch (...)
    {
        delete done;
        throw;
    }
    if (!request)
    {
        delete done;
        ReleaseBoth(arg1, arg2);
        return BUS_TIMEOUT;
    }
    request->done = done;
    if (!request->done || !request->done->GetHandle())
    {
        ReleaseArgs(request);
        LetGo(request);
        return BUS_TIMEOUT;
    }
    request->holders = 2;
    bool queued = false;
    bool stopped = false;
    {
        CZavLock lock(m_queueLock);
        stopped = m_bStopped;
        if (!stopped && m_queue.Add(request) >= 0)
        {
            queued = true;
            m_signal.Set();
        }
    }
    if (!queued)
    {
        ReleaseArgs(request);
        request->holders = 1;
        LetGo(request);
        return stopped ? 0 : BUS_TIMEOUT;
    }
    CZavEvent* answered = request->done->Wait(g_nBusSyncWaitMs) ? request->done : nullptr;
    unsigned int result = answered ? request->result : BUS_TIMEOUT;
    // Its one signal is taken, and nobody sets it again: it serves the next call. After a
    // time-out it stays with the request, which frees it.
    if (answered)
        request->done = nullptr;
    // From here on the request is the worker's (or Stop's) to free if it still holds it.
    LetGo(request);
    if (answered)
        DoneEvents().Give(answered);
    return result;
}

unsigned int CListenerDispatcher::Run()
{
    for (;;)
    {
        m_signal.Wait();
        for (;;)
        {
            ListenerRequest* request = nullptr;
            {
                CZavLock lock(m_queueLock);
                if (m_nHead < m_queue.GetCount())
                {
                    request = m_queue[m_nHead];
                    m_queue[m_nHead++] = nullptr;
                    if (m_nHead == m_queue.GetCount())
                    {
                        m_queue.RemoveAll();
                        m_nHead = 0;
                    }
                    else if (m_nHead >= 32 && m_nHead * 2 >= m_queue.GetCount())
                    {
                        // Keep a queue that never empties from growing without end.
                        int count = m_queue.GetCount();
                        for (int i = m_nHead; i < count; ++i)
                            m_queue[i - m_nHead] = m_queue[i];
                        for (int i = 0; i < m_nHead; ++i)
                            m_queue.RemoveAt(m_queue.GetCount() - 1);
                        m_nHead = 0;
                    }
                }
            }
            if (!request)
                break;
            request->result = Deliver(request->listener, request->sender, request->name, request->arg1, request->arg2);
            ReleaseArgs(request);
            if (request->done)
                request->done->Set();
            LetGo(request);
        }
        bool stop;
        {
            CZavLock lock(m_queueLock);
            stop = m_bStop != 0;
        }
        if (stop)
            break;
    }
    if (m_bDeleteOnExit)
        delete this; // the last reference went while a handler ran on this thread
    return 0;
}

void CListenerDispatcher::Stop()
{
    CZavArray<ListenerRequest*> pending(10);
    {
        CZavLock lock(m_queueLock);
        m_bStopped = true;
        for (int i = m_nHead; i < m_queue.GetCount(); ++i)
            pending.Add(m_queue[i]);
        m_queue.RemoveAll();
        m_nHead = 0;
    }
    for (int i = 0; i < pending.GetCount(); ++i)
    {
        ListenerRequest* request = pending[i];
        ReleaseArgs(request);
        if (request->done)
        {
            request->result = 0;
            request->done->Set();
        }
        LetGo(request);
    }
    {
        CZavLock lock(m_queueLock);
        m_bStop = 1;
    }
    m_signal.Set();
    if (m_worker.IsCurrent())
        return; // a handler stops its own listener: the worker ends when it returns
    if (!m_bStarted)
        Resume();
    if (!m_worker.WaitTermination(BUS_STOP_GRACE_MS))
        m_worker.Terminate(0);
}

unsigned int CListenerDispatcher::ListenerThreadProc(void* parameter)
{
    if (!parameter)
        return static_cast<unsigned int>(-1);
    return static_cast<CListenerDispatcher*>(parameter)->Run();
}

// ---- CServicesManager ----

static int CompareIds(unsigned int a, unsigned int b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Stops the worker, then drops the reference the caller held.
static void StopAndRelease(CListenerDispatcher* dispatcher)
{
    dispatcher->Stop();
    dispatcher->Release();
}

int CServicesManager::ServiceEntry::Compare(const ServiceEntry& a, const ServiceEntry& b)
{
    if (a.guid < b.guid)
        return -1;
    return b.guid < a.guid ? 1 : 0;
}

int CServicesManager::ListenerEntry::Compare(const ListenerEntry& a, const ListenerEntry& b)
{
    return CompareIds(a.id, b.id);
}

int CServicesManager::EventEntry::Compare(const EventEntry& a, const EventEntry& b)
{
    return CompareIds(a.id, b.id);
}

CServicesManager::CServicesManager()
    : m_nOwnServiceId(0), m_nLoadedEventId(0), m_nNextServiceId(0x10000001), m_nNextListenerId(0x20000001),
      m_nNextEventId(0x30000001), m_nNextSubscriptionId(0x40000001)
{
    m_nOwnServiceId = RegisterService(GUID_ServicesManager, this);
    m_nLoadedEventId = RegisterEvent(GUID_ServicesManager, CZavString(BusName::Loaded));
}

CServicesManager::~CServicesManager()
{
    Shutdown();
}

unsigned int CServicesManager::RegisterService(const ZAV_GUID& guid, void* service)
{
    try
    {
        CZavLock lock(m_servicesLock);
        ServiceEntry entry = {m_nNextServiceId, guid, service};
        if (m_services.Find(entry))
            return 0;
        unsigned int before = m_services.GetCount();
        if (!m_services.Insert(entry) || m_services.GetCount() == before)
            return 0;
        return m_nNextServiceId++;
    }
    catch (...)
    {
        return 0;
    }
}

unsigned int CServicesManager::UnregisterService(unsigned int serviceId)
{
    try
    {
        CZavLock lock(m_servicesLock);
        ServiceMap::Iterator it(m_services);
        for (ServiceEntry* e = it.First(0); e; e = it.Next(1))
        {
            if (e->id == serviceId)
            {
                ServiceEntry key = *e;
                m_services.Erase(key);
                return 0;
            }
        }
        return BUS_NOT_REGISTERED;
    }
    catch (...)
    {
        return BUS_EXCEPTION;
    }
}

bool CServicesManager::IsServiceRegistered(const ZAV_GUID& guid)
{
    try
    {
        CZavLock lock(m_servicesLock);
        ServiceEntry key = {0, guid, nullptr};
        return m_services.Find(key) != nullptr;
    }
    catch (...)
    {
        return false;
    }
}

void* CServicesManager::GetService(const ZAV_GUID& guid)
{
    try
    {
        CZavLock lock(m_servicesLock);
        ServiceEntry key = {0, guid, nullptr};
        ServiceEntry* e = m_services.Find(key);
        return e ? e->service : nullptr;
    }
    catch (...)
    {
        return nullptr;
    }
}

unsigned int CServicesManager::CreateListener(MEventListener* listener, const CZavString& name)
{
    try
    {
        CZavLock lock(m_listenersLock);
        CListenerDispatcher* dispatcher = new (std::nothrow) CListenerDispatcher(name);
        if (!dispatcher)
            return 0;
        ListenerEntry entry;
        entry.id = m_nNextListenerId;
        entry.listener = listener;
        entry.dispatcher = dispatcher;
        entry.name = name;
        unsigned int before = m_listeners.GetCount();
        if (!dispatcher->IsValid() || !m_listeners.Insert(entry) || m_listeners.GetCount() == before)
        {
            StopAndRelease(dispatcher);
            return 0;
        }
        dispatcher->Resume();
        return m_nNextListenerId++;
    }
    catch (...)
    {
        return 0;
    }
}

unsigned int CServicesManager::DestroyListener(unsigned int listenerId)
{
    try
    {
        {
            CZavLock lock(m_eventsLock);
            EventMap::Iterator it(m_events);
            for (EventEntry* e = it.First(0); e; e = it.Next(1))
            {
                CIdMap::Iterator sit(*e->subscriptions);
                for (CIdEntry* s = sit.First(0); s; s = sit.Next(1))
                {
                    if (s->value == listenerId)
                    {
                        CIdEntry key = *s;
                        e->subscriptions->Erase(key);
                        break;
                    }
                }
            }
        }
        CListenerDispatcher* dispatcher = nullptr;
        {
            CZavLock lock(m_listenersLock);
            ListenerEntry key;
            key.id = listenerId;
            ListenerEntry* e = m_listeners.Find(key);
            if (!e)
                return BUS_NOT_REGISTERED;
            dispatcher = e->dispatcher;
            m_listeners.Erase(key);
        }
        if (dispatcher)
            StopAndRelease(dispatcher);
        return 0;
    }
    catch (...)
    {
        return BUS_EXCEPTION;
    }
}

bool CServicesManager::FindListener(unsigned int listenerId, MEventListener*& listener,
                                    CListenerDispatcher*& dispatcher)
{
    CZavLock lock(m_listenersLock);
    ListenerEntry key;
    key.id = listenerId;
    ListenerEntry* e = m_listeners.Find(key);
    if (!e || !e->listener || !e->dispatcher)
        return false;
    listener = e->listener;
    dispatcher = e->dispatcher;
    // Keeps the dispatcher alive past the lock, even if it is destroyed meanwhile.
    dispatcher->AddRef();
    return true;
}

unsigned int CServicesManager::CallListener(unsigned int listenerId, const ZAV_GUID& sender, const CZavString& name,
                                            CEventArg* arg1, CEventArg* arg2, bool synchronous)
{
    bool referenced = false;
    try
    {
        return DoCallListener(listenerId, sender, name, arg1, arg2, synchronous, referenced);
    }
    catch (...)
    {
        // As for a missing listener: arguments that nobody else holds are freed.
        if (referenced)
            ReleaseBoth(arg1, arg2);
        else
            AddRefBoth(arg1, arg2, 0);
        return BUS_NOT_REGISTERED;
    }
}

namespace
{
// The reference a look-up took on a dispatcher, let go on every way out.
class CDispatcherRef
{
public:
    explicit CDispatcherRef(CListenerDispatcher* dispatcher) : m_pDispatcher(dispatcher) {}
    ~CDispatcherRef() { m_pDispatcher->Release(); }

private:
    CDispatcherRef(const CDispatcherRef&) = delete;
    CDispatcherRef& operator=(const CDispatcherRef&) = delete;
    CListenerDispatcher* m_pDispatcher;
};
} // namespace

unsigned int CServicesManager::DoCallListener(unsigned int listenerId, const ZAV_GUID& sender,
                                              const CZavString& name, CEventArg* arg1, CEventArg* arg2,
                                              bool synchronous, bool& referenced)
{
    MEventListener* listener = nullptr;
    CListenerDispatcher* dispatcher = nullptr;
    if (!FindListener(listenerId, listener, dispatcher))
    {
        AddRefBoth(arg1, arg2, 0);
        return BUS_NOT_REGISTERED;
    }
    CDispatcherRef hold(dispatcher);
    AddRefBoth(arg1, arg2, 1);
    referenced = true;
    unsigned int result = synchronous ? dispatcher->Send(listener, sender, name, arg1, arg2)
                                      : dispatcher->Post(listener, sender, name, arg1, arg2);
    referenced = false;
    return result;
}

unsigned int CServicesManager::RegisterEvent(const ZAV_GUID& owner, const CZavString& name)
{
    try
    {
        CZavLock lock(m_eventsLock);
        EventEntry entry;
        entry.id = m_nNextEventId;
        entry.owner = owner;
        entry.name = name;
        entry.subscriptions = new (std::nothrow) CIdMap;
        if (!entry.subscriptions)
            return 0;
        unsigned int before = m_events.GetCount();
        if (!m_events.Insert(entry) || m_events.GetCount() == before)
        {
            delete entry.subscriptions;
            return 0;
        }
        return m_nNextEventId++;
    }
    catch (...)
    {
        return 0;
    }
}

unsigned int CServicesManager::UnregisterEvent(unsigned int eventId)
{
    try
    {
        CZavLock lock(m_eventsLock);
        EventEntry key;
        key.id = eventId;
        EventEntry* e = m_events.Find(key);
        if (!e)
            return BUS_NOT_REGISTERED;
        delete e->subscriptions;
        m_events.Erase(key);
        return 0;
    }
    catch (...)
    {
        return BUS_EXCEPTION;
    }
}

unsigned int CServicesManager::FireEvent(unsigned int eventId, CEventArg* arg1, CEventArg* arg2, bool synchronous)
{
    long held = 0;
    try
    {
        return DoFireEvent(eventId, arg1, arg2, synchronous, held);
    }
    catch (...)
    {
        // The references taken for deliveries that did not happen go again.
        for (; held > 0; --held)
            ReleaseBoth(arg1, arg2);
        return BUS_EXCEPTION;
    }
}

unsigned int CServicesManager::DoFireEvent(unsigned int eventId, CEventArg* arg1, CEventArg* arg2,
                                           bool synchronous, long& held)
{
    // A copy of the subscriber list, so the walk never touches an entry that
    // UnregisterEvent or DestroyListener changes meanwhile.
    ZAV_GUID owner;
    CZavString name;
    CZavArray<unsigned int> targets(10);
    if (!CopySubscribers(eventId, &owner, &name, targets))
        return BUS_NOT_REGISTERED;
    long count = targets.GetCount();
    AddRefBoth(arg1, arg2, count);
    held = count;
    for (int i = 0; i < count; ++i)
    {
        MEventListener* listener = nullptr;
        CListenerDispatcher* dispatcher = nullptr;
        unsigned int stopWith = 0;
        bool found;
        {
            // A post is queued under the listeners lock; a synchronous wait never is.
            CZavLock lock(m_listenersLock);
            found = FindListener(targets[i], listener, dispatcher);
            if (found)
            {
                CDispatcherRef hold(dispatcher);
                if (!synchronous)
                {
                    unsigned int posted = dispatcher->Post(listener, owner, name, arg1, arg2);
                    --held;
                    if (!posted)
                        stopWith = BUS_POST_FAILED;
                }
                else
                    dispatcher->AddRef(); // for the send below, outside the lock
            }
        }
        if (!found)
        {
            --held;
            ReleaseBoth(arg1, arg2);
            continue;
        }
        if (synchronous)
        {
            CDispatcherRef hold(dispatcher);
            stopWith = dispatcher->Send(listener, owner, name, arg1, arg2);
            --held;
        }
        if (stopWith != 0)
        {
            for (; held > 0; --held)
                ReleaseBoth(arg1, arg2);
            return stopWith;
        }
    }
    return 0;
}

bool CServicesManager::CopySubscribers(unsigned int eventId, ZAV_GUID* owner, CZavString* name,
                                       CZavArray<unsigned int>& targets)
{
    CZavLock lock(m_eventsLock);
    EventEntry key;
    key.id = eventId;
    EventEntry* e = m_events.Find(key);
    if (!e)
        return false;
    if (owner)
        *owner = e->owner;
    if (name)
        *name = e->name;
    CIdMap::Iterator it(*e->subscriptions);
    for (CIdEntry* s = it.First(0); s; s = it.Next(1))
        targets.Add(s->value);
    return true;
}

unsigned int CServicesManager::Subscribe(const ZAV_GUID& owner, const CZavString& eventName,
                                         unsigned int listenerId)
{
    try
    {
        CZavLock lock(m_eventsLock);
        EventMap::Iterator it(m_events);
        for (EventEntry* e = it.First(0); e; e = it.Next(1))
        {
            if (e->owner != owner || e->name != eventName)
                continue;
            CIdEntry entry = {m_nNextSubscriptionId, listenerId};
            unsigned int before = e->subscriptions->GetCount();
            if (!e->subscriptions->Insert(entry) || e->subscriptions->GetCount() == before)
                return 0;
            return m_nNextSubscriptionId++;
        }
        return 0;
    }
    catch (...)
    {
        return 0;
    }
}

unsigned int CServicesManager::Unsubscribe(unsigned int subscriptionId)
{
    try
    {
        CZavLock lock(m_eventsLock);
        CIdEntry key = {subscriptionId, 0};
        EventMap::Iterator it(m_events);
        for (EventEntry* e = it.First(0); e; e = it.Next(1))
        {
            if (e->subscriptions->Find(key))
            {
                e->subscriptions->Erase(key);
                return 0;
            }
        }
        return BUS_NOT_REGISTERED;
    }
    catch (...)
    {
        return BUS_EXCEPTION;
    }
}

void CServicesManager::FireLoaded()
{
    try
    {
        CZavArray<unsigned int> targets(10);
        if (!CopySubscribers(m_nLoadedEventId, nullptr, nullptr, targets))
            return;
        CZavString name(BusName::Loaded);
        for (int i = 0; i < targets.GetCount(); ++i)
        {
            MEventListener* listener = nullptr;
            CListenerDispatcher* dispatcher = nullptr;
            if (!FindListener(targets[i], listener, dispatcher))
                continue;
            dispatcher->Send(listener, GUID_ServicesManager, name, nullptr, nullptr);
            dispatcher->Release();
        }
    }
    catch (...)
    {
    }
}

void CServicesManager::ClearEvents()
{
    EventMap::Iterator it(m_events);
    for (EventEntry* e = it.First(0); e; e = it.Next(1))
        delete e->subscriptions;
    m_events.Clear();
}

void CServicesManager::Shutdown()
{
    try
    {
        CZavArray<CListenerDispatcher*> dispatchers(10);
        {
            CZavLock lock(m_listenersLock);
            ListenerMap::Iterator it(m_listeners);
            for (ListenerEntry* e = it.First(0); e; e = it.Next(1))
                if (e->dispatcher)
                    dispatchers.Add(e->dispatcher);
            m_listeners.Clear();
        }
        for (int i = 0; i < dispatchers.GetCount(); ++i)
            StopAndRelease(dispatchers[i]);
        {
            CZavLock lock(m_servicesLock);
            m_services.Clear();
        }
        CZavLock lock(m_eventsLock);
        ClearEvents();
    }
    catch (...)
    {
    }
}

} // namespace Services
