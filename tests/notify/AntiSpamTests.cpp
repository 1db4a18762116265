// The anti-spam bot behind the real contact-list data service and protocols manager: messages
// from senders outside the list arrive as the plug-in delivers them, and the bot's replies
// reach the test plug-in's account.
#include "NotifyTestSupport.h"
#include "AntiSpamBot.h"
#include "EventArg.h"
#include <process.h>
#include <stdio.h>

using namespace NotifyTest;

namespace
{

// Stands in for the main window's "GUI" listener: passes "Message from NIL received" to the
// bot and answers with its decision.
class CGuiListener final : public Services::MEventListener
{
public:
    CGuiListener(Services::CServicesManager* bus, CAntiSpamBot* bot) : m_pBus(bus), m_pBot(bot)
    {
        m_nId = bus->CreateListener(this, Z(L"GUI"));
        bus->Subscribe(GUID_ContactList, Z(L"Message from NIL received"), m_nId);
    }
    ~CGuiListener() { m_pBus->DestroyListener(m_nId); }

    unsigned int OnEvent(const ZAV_GUID&, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override
    {
        if (name != Z(L"Message from NIL received") || !arg1 || !arg2)
            return 0;
        return m_pBot->Check(static_cast<CEventArgInt*>(arg1)->m_nValue, static_cast<CEventArgMessage*>(arg2)->m_message);
    }

private:
    Services::CServicesManager* m_pBus;
    CAntiSpamBot* m_pBot;
    unsigned int m_nId;
};

class AntiSpamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Plugin().module != nullptr);
        m_services = new CServices();
        m_bot = new CAntiSpamBot(m_services->m_bus);
        m_gui = new CGuiListener(m_services->m_bus, m_bot);
        Plugin().clearLog();
    }

    void TearDown() override
    {
        delete m_gui;
        delete m_bot;
        delete m_services;
    }

    unsigned int Sender(const wchar_t* uin)
    {
        return m_services->m_cl->GetNotInListContact(m_services->m_account, Z(uin));
    }

    // A message from the sender as the plug-in hands it on: true when it reaches the user.
    bool Receive(unsigned int sender, const wchar_t* text)
    {
        CMessageRecord message;
        message.m_nContact = sender;
        message.m_sText = Z(text);
        return m_services->m_cl->AcceptMessageFromNotInList(sender, message);
    }

    // What the account was asked to send, as "text@contact".
    std::vector<std::wstring> Sent()
    {
        Drain(m_services->m_bus, Plugin().listenerOf(m_services->m_account));
        std::vector<std::wstring> out;
        for (const std::wstring& line : Plugin().LinesOf(m_services->m_account))
        {
            const std::wstring prefix = L"Send message|m'";
            if (line.compare(0, prefix.size(), prefix) != 0)
                continue;
            std::wstring rest = line.substr(prefix.size());
            size_t end = rest.rfind(L"|");
            rest = rest.substr(0, end);
            size_t quote = rest.rfind(L"'");
            out.push_back(rest.substr(0, quote) + rest.substr(quote + 1));
        }
        Plugin().clearLog();
        return out;
    }

    std::wstring To(const CZavString& text, unsigned int contact)
    {
        wchar_t id[16];
        swprintf(id, 16, L"@%u", contact);
        return Wide(text) + id;
    }

    CGlobalSettings::CAntiSpamPart& AntiSpam() { return m_services->m_settings.m_antiSpam; }

    CServices* m_services = nullptr;
    CAntiSpamBot* m_bot = nullptr;
    CGuiListener* m_gui = nullptr;
};

TEST_F(AntiSpamTest, DefaultTexts)
{
    EXPECT_TRUE(AntiSpam().m_bEnabled);
    EXPECT_EQ(L"Earth", Wide(AntiSpam().m_strAnswer));
    EXPECT_EQ(L"Hello. This is my Anti-spam control. If you would like to chat with me then please give the right "
              L"answer to the following simple question. What is the name of our planet? English please. Thank you.",
              Wide(AntiSpam().m_strQuestion));
    EXPECT_EQ(L"Thank you. Now you can send messages directly to my contact list.", Wide(AntiSpam().m_strConfirmation));
}

// The first message is dropped and answered with the question; the right answer in other
// letters is dropped and confirmed; the next message gets through and the sender is off the lists.
TEST_F(AntiSpamTest, RightAnswerLetsTheNextMessageThrough)
{
    unsigned int spammer = Sender(L"1001");
    EXPECT_FALSE(Receive(spammer, L"buy now"));
    EXPECT_EQ(std::vector<std::wstring>{To(AntiSpam().m_strQuestion, spammer)}, Sent());
    EXPECT_TRUE(m_bot->IsListed(CAntiSpamBot::LIST_ASKED, spammer));

    EXPECT_FALSE(Receive(spammer, L"EARTH"));
    EXPECT_EQ(std::vector<std::wstring>{To(AntiSpam().m_strConfirmation, spammer)}, Sent());
    EXPECT_TRUE(m_bot->IsListed(CAntiSpamBot::LIST_PASSED, spammer));
    EXPECT_FALSE(m_bot->IsListed(CAntiSpamBot::LIST_ASKED, spammer));

    EXPECT_TRUE(Receive(spammer, L"hello, it's me"));
    EXPECT_TRUE(Sent().empty());
    for (int list = 0; list < 3; ++list)
        EXPECT_EQ(0, m_bot->GetListCount(list)) << list;
}

// Any other reply fails the sender for good: later messages are dropped without a reply.
TEST_F(AntiSpamTest, WrongAnswersFailTheSender)
{
    const wchar_t* replies[] = {L"Earth ", L" Earth", L"Mars", L"", L"Earthling", L"Eart"};
    int n = 0;
    for (const wchar_t* reply : replies)
    {
        wchar_t uin[16];
        swprintf(uin, 16, L"%d", 2000 + n++);
        unsigned int sender = Sender(uin);
        EXPECT_FALSE(Receive(sender, L"hi"));
        EXPECT_EQ(1u, Sent().size());
        EXPECT_FALSE(Receive(sender, reply)) << reply;
        EXPECT_TRUE(Sent().empty()) << reply;
        EXPECT_TRUE(m_bot->IsListed(CAntiSpamBot::LIST_FAILED, sender)) << reply;
        EXPECT_FALSE(Receive(sender, L"Earth")) << reply;
        EXPECT_FALSE(Receive(sender, L"please")) << reply;
        EXPECT_TRUE(Sent().empty()) << reply;
    }
}

// An answer in another alphabet is matched without regard to case as well.
TEST_F(AntiSpamTest, CyrillicAnswerIgnoresCase)
{
    AntiSpam().m_strAnswer = Z(L"Земля");
    unsigned int sender = Sender(L"3000");
    EXPECT_FALSE(Receive(sender, L"привет"));
    EXPECT_FALSE(Receive(sender, L"ЗЕМЛЯ"));
    EXPECT_TRUE(m_bot->IsListed(CAntiSpamBot::LIST_PASSED, sender));
    EXPECT_TRUE(Receive(sender, L"ok"));
}

// Mended: with an empty answer nobody passes, not even with an empty reply.
TEST_F(AntiSpamTest, EmptyAnswerNeverMatches)
{
    AntiSpam().m_strAnswer = CZavString();
    const wchar_t* replies[] = {L"", L"Earth"};
    int n = 0;
    for (const wchar_t* reply : replies)
    {
        wchar_t uin[16];
        swprintf(uin, 16, L"%d", 4000 + n++);
        unsigned int sender = Sender(uin);
        EXPECT_FALSE(Receive(sender, L"hi"));
        EXPECT_FALSE(Receive(sender, reply));
        EXPECT_TRUE(m_bot->IsListed(CAntiSpamBot::LIST_FAILED, sender)) << reply;
        EXPECT_FALSE(Receive(sender, L"next"));
    }
    EXPECT_FALSE(IsAntiSpamAnswer(CZavString(), CZavString()));
}

TEST_F(AntiSpamTest, DisabledLetsEverythingThrough)
{
    AntiSpam().m_bEnabled = 0;
    unsigned int sender = Sender(L"5000");
    for (const wchar_t* text : {L"spam", L"Mars", L"Earth"})
        EXPECT_TRUE(Receive(sender, text)) << text;
    EXPECT_TRUE(Sent().empty());
    for (int list = 0; list < 3; ++list)
        EXPECT_EQ(0, m_bot->GetListCount(list)) << list;
}

// Storing the anti-spam page (19) empties every list, so a failed sender is asked again;
// a new answer (21) forgets only who was asked; the other codes change nothing.
TEST_F(AntiSpamTest, SettingChanges)
{
    unsigned int failed = Sender(L"6001"), asked = Sender(L"6002"), passed = Sender(L"6003");
    Receive(failed, L"hi");
    Receive(failed, L"Venus");
    Receive(asked, L"hi");
    Receive(passed, L"hi");
    Receive(passed, L"earth");
    Sent();
    struct Case
    {
        unsigned int code;
        int asked, passed, failed;
    } cases[] = {{20, 1, 1, 1}, {22, 1, 1, 1}, {0, 1, 1, 1}, {21, 0, 1, 1}, {19, 0, 0, 0}};
    for (const Case& c : cases)
    {
        m_bot->OnSettingChanged(c.code);
        EXPECT_EQ(c.asked, m_bot->GetListCount(CAntiSpamBot::LIST_ASKED)) << c.code;
        EXPECT_EQ(c.passed, m_bot->GetListCount(CAntiSpamBot::LIST_PASSED)) << c.code;
        EXPECT_EQ(c.failed, m_bot->GetListCount(CAntiSpamBot::LIST_FAILED)) << c.code;
    }
    EXPECT_FALSE(Receive(failed, L"again"));
    EXPECT_EQ(std::vector<std::wstring>{To(AntiSpam().m_strQuestion, failed)}, Sent());
    EXPECT_FALSE(Receive(failed, L"Earth"));
    EXPECT_TRUE(Receive(failed, L"finally"));
}

// Mended: a flood of unique senders keeps every list bounded, the oldest dropped first, and
// no sender is asked twice while it is on the asked list.
TEST_F(AntiSpamTest, FloodOfUniqueSendersStaysBounded)
{
    const unsigned int kSenders = 20000;
    CMessageRecord message;
    message.m_sText = Z(L"spam");
    unsigned int base = 0xA0000000;
    for (unsigned int i = 0; i < kSenders; ++i)
        EXPECT_EQ(0u, m_bot->Check(base + i, message));
    EXPECT_EQ(static_cast<int>(g_nAntiSpamListLimit), m_bot->GetListCount(CAntiSpamBot::LIST_ASKED));
    EXPECT_FALSE(m_bot->IsListed(CAntiSpamBot::LIST_ASKED, base));
    EXPECT_FALSE(m_bot->IsListed(CAntiSpamBot::LIST_ASKED, base + kSenders - g_nAntiSpamListLimit - 1));
    EXPECT_TRUE(m_bot->IsListed(CAntiSpamBot::LIST_ASKED, base + kSenders - g_nAntiSpamListLimit));
    EXPECT_TRUE(m_bot->IsListed(CAntiSpamBot::LIST_ASKED, base + kSenders - 1));
    // The asked ones reply, wrongly: the failed list takes them.
    for (unsigned int i = kSenders - g_nAntiSpamListLimit; i < kSenders; ++i)
        EXPECT_EQ(0u, m_bot->Check(base + i, message));
    EXPECT_EQ(0, m_bot->GetListCount(CAntiSpamBot::LIST_ASKED));
    EXPECT_EQ(static_cast<int>(g_nAntiSpamListLimit), m_bot->GetListCount(CAntiSpamBot::LIST_FAILED));
    // The whole flood again, twice: new questions and new failures, every list still bounded.
    for (int round = 0; round < 2; ++round)
        for (unsigned int i = 0; i < kSenders; ++i)
            m_bot->Check(base + i, message);
    for (int list = 0; list < 3; ++list)
        EXPECT_LE(m_bot->GetListCount(list), static_cast<int>(g_nAntiSpamListLimit)) << list;
    EXPECT_EQ(static_cast<int>(g_nAntiSpamListLimit), m_bot->GetListCount(CAntiSpamBot::LIST_FAILED));
    EXPECT_EQ(0, m_bot->GetListCount(CAntiSpamBot::LIST_PASSED));
}

struct FloodArgs
{
    CAntiSpamBot* bot;
    const std::vector<unsigned int>* senders;
    HANDLE start;
};

unsigned __stdcall FloodThread(void* parameter)
{
    FloodArgs* args = static_cast<FloodArgs*>(parameter);
    WaitForSingleObject(args->start, INFINITE);
    CMessageRecord message;
    message.m_sText = Z(L"spam");
    for (unsigned int sender : *args->senders)
        args->bot->Check(sender, message);
    return 0;
}

// Mended: several threads delivering the same new senders at once still send each sender
// one question, and the lists stay whole.
TEST_F(AntiSpamTest, ConcurrentMessagesGetOneQuestionEach)
{
    std::vector<unsigned int> senders;
    for (int i = 0; i < 40; ++i)
    {
        wchar_t uin[16];
        swprintf(uin, 16, L"%d", 7000 + i);
        senders.push_back(Sender(uin));
    }
    HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    FloodArgs args = {m_bot, &senders, start};
    HANDLE threads[4];
    for (HANDLE& t : threads)
        t = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, FloodThread, &args, 0, nullptr));
    SetEvent(start);
    WaitForMultipleObjects(4, threads, TRUE, 30000);
    for (HANDLE t : threads)
        CloseHandle(t);
    CloseHandle(start);
    std::vector<std::wstring> sent = Sent();
    EXPECT_EQ(senders.size(), sent.size());
    for (unsigned int s : senders)
    {
        EXPECT_EQ(1, std::count(sent.begin(), sent.end(), To(AntiSpam().m_strQuestion, s))) << s;
        // One thread asked; the other three were taken as wrong replies.
        EXPECT_TRUE(m_bot->IsListed(CAntiSpamBot::LIST_FAILED, s)) << s;
    }
    EXPECT_EQ(0, m_bot->GetListCount(CAntiSpamBot::LIST_ASKED));
}

} // namespace
