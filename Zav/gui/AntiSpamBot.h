// The anti-spam bot: decides whether a message from a sender outside the contact list reaches
// the user, asking new senders a question and letting through those who answer it.
#pragma once
#include "ZavString.h"
#include "ZavArray.h"
#include "ZavSync.h"

namespace Services { class CServicesManager; }
class CMessageRecord;

// Each list keeps at most this many senders, the oldest dropped first, so a flood of unique
// senders cannot grow memory for ever.
extern unsigned int g_nAntiSpamListLimit;   // 4096

class CAntiSpamBot
{
public:
    // bus: where the contact list and the protocols manager are found (the program's bus
    // when null).
    explicit CAntiSpamBot(Services::CServicesManager* bus = nullptr);
    ~CAntiSpamBot();

    // 1 lets the message through, 0 drops it. Runs on the "GUI" listener's thread; the reply
    // (question or confirmation) is sent after the lists are let go.
    unsigned int Check(unsigned int contact, const CMessageRecord& message);
    // 19: every list emptied; 21: the asked list emptied; other codes: nothing. GUI thread.
    void OnSettingChanged(unsigned int code);
    // Sends the text to the contact through its account; fire and forget.
    void SendReply(const CZavString& text, unsigned int contact);

    // Sizes of the asked, passed and failed lists, and whether a list holds the contact.
    enum { LIST_ASKED = 0, LIST_PASSED = 1, LIST_FAILED = 2 };
    int GetListCount(int list);
    bool IsListed(int list, unsigned int contact);

private:
    CAntiSpamBot(const CAntiSpamBot&) = delete;
    CAntiSpamBot& operator=(const CAntiSpamBot&) = delete;

    static int Find(const CZavArray<unsigned int>& list, unsigned int contact);
    static void AddBounded(CZavArray<unsigned int>& list, unsigned int contact);

    Services::CServicesManager* m_pBus;
    // Guards the three lists: Check and the setting changes run on different threads.
    // Taken alone; never held while a reply is sent.
    CZavCriticalSection m_lock;
    CZavArray<unsigned int> m_lists[3];
};

// Whether a reply is the answer: whole texts compared without regard to letter case (in any
// alphabet); an empty answer matches nothing.
bool IsAntiSpamAnswer(const CZavString& reply, const CZavString& answer);
