// The test plug-in's part for the program's tests: the numbers of the messages it was asked
// to send, and, when asked, the "Message sent" report a real account makes after a send.
#include <windows.h>
#include "ServicesManager.h"
#include "EventArg.h"

namespace
{
CZavCriticalSection& SentLock()
{
    static CZavCriticalSection s_lock;
    return s_lock;
}

CZavArray<unsigned int>& SentNumbers()
{
    static CZavArray<unsigned int> s_numbers(10);
    return s_numbers;
}

long s_bEchoSent = 0;
} // namespace

void TestProtoProgramOnRequest(const ZAV_GUID& protocol, Services::CServicesManager* bus, unsigned int accountId,
                               unsigned int ownerListener, const CZavString& name, CEventArg* arg1)
{
    if (!(name == CZavString(BusName::SendMsg)) || !arg1)
        return;
    const CMessageRecord& message = static_cast<CEventArgMessage*>(arg1)->m_message;
    {
        CZavLock lock(SentLock());
        SentNumbers().Add(message.m_nMessageId);
    }
    if (s_bEchoSent)
        bus->CallListener(ownerListener, protocol, CZavString(BusName::MessageSent), NewEventArgInt(accountId),
                          NewEventArgMessage(message), false);
}

// The numbers of the messages sent so far, oldest first; how many there are.
extern "C" int TestProto_SentNumbers(unsigned int* numbers, int capacity)
{
    CZavLock lock(SentLock());
    for (int i = 0; i < SentNumbers().GetCount() && i < capacity; ++i)
        numbers[i] = SentNumbers()[i];
    return SentNumbers().GetCount();
}

extern "C" void TestProto_ClearSent()
{
    CZavLock lock(SentLock());
    SentNumbers().RemoveAll();
}

extern "C" void TestProto_SetEchoSent(int echo)
{
    InterlockedExchange(&s_bEchoSent, echo ? 1 : 0);
}
