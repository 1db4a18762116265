// The bus between two threads against a bare two-thread queue (critical section +
// auto-reset event) in the same run: asynchronous posts per second and synchronous
// round-trip latency.
#include <windows.h>
#include <deque>
#include "Bench.h"
#include "ServicesManager.h"

using namespace Services;

namespace
{

// Times 100000 asynchronous posts and 5000 synchronous calls, first through a CServicesManager
// listener and then through BareQueue, and prints the ratios. On both sides the consumer counts
// posts and sets m_done when the count equals m_nWant, so a timed body sets both counters before
// its first post. A synchronous call hands value + 1 back to its caller instead.
const int kPosts = 100000;
const int kRoundTrips = 5000;
const ZAV_GUID kSender = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

// Counts the posts it sees and wakes the sender after the last one of a batch.
class CountingListener : public MEventListener
{
public:
    CountingListener() : m_nSeen(0), m_nWant(0) {}
    unsigned int OnEvent(const ZAV_GUID&, const CZavString&, CEventArg* arg1, CEventArg*) override
    {
        // Equality fires once per batch. The synchronous calls later push the count past m_nWant,
        // so they leave m_done alone.
        if (++m_nSeen == m_nWant)
            m_done.Set();
        return arg1 ? static_cast<CEventArgInt*>(arg1)->m_nValue + 1 : 0;
    }
    long m_nSeen;
    long m_nWant;
    CZavEvent m_done;
};

// The reference: one worker thread draining a deque under a critical section.
class BareQueue
{
public:
    struct Item
    {
        unsigned int value;
        CZavEvent* reply;
        unsigned int* result;
    };

    BareQueue() : m_nSeen(0), m_nWant(0), m_bStop(false)
    {
        // The thread may run before the constructor returns; the members it uses are already
        // initialised by then.
        m_hThread = CreateThread(nullptr, 0, Proc, this, 0, nullptr);
    }
    ~BareQueue()
    {
        {
            // The worker reads m_bStop under this lock and only when the queue is empty, so items
            // already queued are still handled before it ends.
            CZavLock lock(m_lock);
            m_bStop = true;
        }
        m_signal.Set();
        // The worker uses the lock, the event and the deque, so it must be gone before they are
        // destroyed.
        WaitForSingleObject(m_hThread, INFINITE);
        CloseHandle(m_hThread);
    }
    void Post(const Item& item)
    {
        {
            CZavLock lock(m_lock);
            m_items.push_back(item);
        }
        m_signal.Set();
    }
    unsigned int Send(unsigned int value)
    {
        unsigned int result = 0;
        // The item points into this stack frame, which stays valid because Send waits for the
        // reply. The single m_reply allows one sender at a time.
        Post({value, &m_reply, &result});
        m_reply.Wait();
        return result;
    }

    long m_nSeen;
    long m_nWant;
    CZavEvent m_done;

private:
    static DWORD WINAPI Proc(void* p)
    {
        BareQueue* q = static_cast<BareQueue*>(p);
        for (;;)
        {
            q->m_signal.Wait();
            // An auto-reset event merges repeated Sets: three posts may give one wake-up, so the
            // queue is drained until empty before the next Wait.
            for (;;)
            {
                Item item;
                {
                    CZavLock lock(q->m_lock);
                    if (q->m_items.empty())
                    {
                        if (q->m_bStop)
                            return 0;
                        break;
                    }
                    item = q->m_items.front();
                    q->m_items.pop_front();
                }
                if (item.reply)
                {
                    *item.result = item.value + 1;
                    // Set comes after the result is stored, since the sender reads it as soon as
                    // it wakes.
                    item.reply->Set();
                }
                else if (++q->m_nSeen == q->m_nWant)
                    q->m_done.Set();
            }
        }
    }

    CZavCriticalSection m_lock;
    CZavEvent m_signal;
    CZavEvent m_reply;
    std::deque<Item> m_items;
    bool m_bStop;
    HANDLE m_hThread;
};

} // namespace

int main()
{
    CServicesManager bus;
    CountingListener listener;
    unsigned int id = bus.CreateListener(&listener, CZavString(L"Bench"));
    CZavString name(L"Post");
    BareQueue bare;

    double busPosts = Bench::Best(3, [&] {
        listener.m_nSeen = 0;
        listener.m_nWant = kPosts;
        for (int i = 0; i < kPosts; ++i)
            bus.CallListener(id, kSender, name, new CEventArgInt(i), nullptr, false);
        // The time runs until the last post is handled, not just queued.
        listener.m_done.Wait();
    });
    double barePosts = Bench::Best(3, [&] {
        bare.m_nSeen = 0;
        bare.m_nWant = kPosts;
        for (int i = 0; i < kPosts; ++i)
            bare.Post({static_cast<unsigned int>(i), nullptr, nullptr});
        bare.m_done.Wait();
    });
    Bench::Report("async posts 100k (time)", busPosts, "bare queue", barePosts);
    printf("  bus %.0f posts/s, bare queue %.0f posts/s\n", kPosts / busPosts, kPosts / barePosts);

    volatile unsigned int sink = 0;
    double busSync = Bench::Best(3, [&] {
        for (int i = 0; i < kRoundTrips; ++i)
            sink = sink + bus.CallListener(id, kSender, name, new CEventArgInt(i), nullptr, true);
    });
    double bareSync = Bench::Best(3, [&] {
        for (int i = 0; i < kRoundTrips; ++i)
            sink = sink + bare.Send(i);
    });
    Bench::Report("sync round trips 5k (time)", busSync, "bare queue", bareSync);
    printf("  bus %.2f us per round trip, bare queue %.2f us\n", busSync / kRoundTrips * 1e6,
           bareSync / kRoundTrips * 1e6);
    // At the end of main the listener is destroyed before the bus, so it is taken off the bus
    // first.
    bus.DestroyListener(id);
    return 0;
}
