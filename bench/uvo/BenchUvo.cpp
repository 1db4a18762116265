// The Uvo account's cost of receiving 10,000 channel-1 messages, from bytes received to the
// contact list's "Message received", against the network manager's bare receive of the
// same bytes; and sign-on to online against the test server's own time to answer.
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include "Bench.h"
#include "UvoTestSupport.h"

namespace
{

// Runs the real account against a spawned test server and times two spans, sign-on and a burst of
// messages, by polling the probe until the expected state shows up. The server's log supplies the
// baselines: gaps between its entries give its answering time, and the hex of the frames it sent
// is turned back into bytes. Those bytes then go over a loopback socket to a listener that only
// receives and counts. The log has to be read after each timed span, and the size it had before
// the burst separates the message frames from the sign-on.
const int kMessages = 10000;

struct Entry
{
    // Log fills an Entry by position, so the order of the fields here must match its initializer.
    std::string dir, snac, hex, ev;
    double t;
    long conn;
};

std::vector<Entry> Log(COscarControl& control, int id)
{
    std::vector<Entry> out;
    for (const std::string& e : LogEntries(control, id))
        out.push_back(Entry{LogField(e, "dir"), LogField(e, "snac"), LogField(e, "hex"), LogField(e, "ev"),
                            atof(LogField(e, "t").c_str()), strtol(LogField(e, "conn").c_str(), nullptr, 10)});
    return out;
}

// The account 100001 and its buddy 200001 are named again in main, in the account spec, the
// contact lookup and the messages, and must stay the same there.
std::string Scenario()
{
    return std::string("{\"accounts\": {\"100001\": {\"password_md5\": \"") + kTestDigestHex +
           "\", \"groups\": [{\"name\": \"Friends\", \"id\": 1, \"buddies\": [{\"name\": \"200001\", \"id\": 12}]}]}}, "
           "\"users\": {\"200001\": {\"status\": 0}}}";
}

// Counts what the network manager hands over, reading every byte as the account does.
class CCounter : public Services::MEventListener
{
public:
    CCounter(Services::CServicesManager* bus, Services::CNetworkManager* net) : m_bus(bus), m_net(net), m_got(0)
    {
        m_id = bus->CreateListener(this, CZavString(L"counter"));
    }
    ~CCounter() { m_bus->DestroyListener(m_id); }
    unsigned int OnEvent(const ZAV_GUID&, const CZavString& name, CEventArg* arg1, CEventArg* arg2) override
    {
        if (name == CZavString(L"Receive") && arg1 && arg2)
        {
            unsigned int n = static_cast<CEventArgInt*>(arg2)->m_nValue;
            // At least one byte, so that data() points at real storage even when the announced
            // count is zero.
            std::vector<char> buffer(n ? n : 1);
            // The connection pointer travels as an integer in arg1 and is widened to pointer size
            // before the cast back.
            Services::CNetConnection* c = reinterpret_cast<Services::CNetConnection*>(
                static_cast<uintptr_t>(static_cast<CEventArgInt*>(arg1)->m_nValue));
            int got = m_net->Receive(c, buffer.data(), static_cast<int>(n), 0);
            // Only bytes really received are added; a zero or negative result leaves the total
            // alone.
            if (got > 0)
                CZavCriticalSection::InterlockedExchangeAdd(&m_got, got);
        }
        return 0;
    }
    Services::CServicesManager* m_bus;
    Services::CNetworkManager* m_net;
    unsigned int m_id;
    long m_got;
};

double BareReceive(CUvoProgram& program, const std::string& bytes)
{
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, so the system picks a free one, and getsockname reads it back
    // for the client's settings.
    bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
    int len = sizeof at;
    getsockname(listener, reinterpret_cast<sockaddr*>(&at), &len);
    listen(listener, 1);
    CCounter counter(program.m_bus, program.m_net);
    Services::CNetConnection* c = program.m_net->CreateConnection(counter.m_id);
    CConnectionSettings s = program.m_net->GetDefaultSettings();
    s.m_sHost = CZavString(L"127.0.0.1");
    s.m_nPort = ntohs(at.sin_port);
    program.m_net->Connect(c, s);
    // The listening socket's backlog holds the incoming connection until this call, so one thread
    // can start the connect and then accept it.
    SOCKET peer = accept(listener, nullptr, nullptr);
    Sleep(200);
    double t0 = Bench::Now();
    send(peer, bytes.data(), static_cast<int>(bytes.size()), 0);
    // Gives up after 30 seconds and then returns the elapsed time like any other result.
    while (counter.m_got < static_cast<long>(bytes.size()) && Bench::Now() - t0 < 30)
        Sleep(1);
    double t = Bench::Now() - t0;
    program.m_net->Close(c);
    // The connection goes before the counter does: the counter's destructor removes the listener
    // only when the function returns.
    program.m_net->DestroyConnection(c);
    closesocket(peer);
    closesocket(listener);
    return t;
}

std::string Unhex(const std::string& hex)
{
    std::string out;
    // Two digits make one byte, so "2a02" becomes 0x2A 0x02; an odd last digit is ignored.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(strtol(hex.substr(i, 2).c_str(), nullptr, 16));
    return out;
}

} // namespace

int main()
{
    COscarControl control;
    if (!control.Ok())
    {
        // A missing server ends the run with exit code 0, so it doesn't count as a failure.
        printf("BenchUvo: the OSCAR test server is not running (scripts/bench.sh starts it)\n");
        return 0;
    }
    int id = 0;
    int port = control.Spawn(Scenario(), &id);
    CUvoProgram program;
    program.Start(port, {UvoAccountSpec{"100001", {}}});
    unsigned int account = program.AccountId(0);

    // Sign-on, and the server's own time answering the same frames.
    double t0 = Bench::Now();
    program.m_pm->SetStatus(account, 2);
    while (!program.m_probe->WaitStatus(account, 2, 1) && Bench::Now() - t0 < 20)
        ;
    double signOn = Bench::Now() - t0;
    // The sign-on time is already taken, so this pause before reading the log doesn't add to it.
    Sleep(300);
    std::vector<Entry> log = Log(control, id);
    double serverTime = 0;
    // Only an outgoing entry directly after an incoming frame on the same connection counts. With
    // a frame in at 1.000 and answers out at 1.004 and 1.005, the sum grows by 0.004, as the
    // second answer has no incoming frame just before it.
    for (size_t i = 0; i + 1 < log.size(); ++i)
        if (log[i].ev == "frame" && log[i].dir == "in" && log[i + 1].dir == "out" && log[i + 1].conn == log[i].conn)
            serverTime += log[i + 1].t - log[i].t;
    Bench::Report("Uvo sign-on to online", signOn, "server's answers", serverTime);

    // 10,000 channel-1 messages in one write.
    unsigned int peer = program.FindContact(account, L"200001");
    std::string items;
    for (int i = 0; i < kMessages; ++i)
        items += std::string(i ? ", " : "") + "{\"from\": \"200001\", \"to\": \"100001\", \"channel\": 1, \"charset\": "
                 "\"ascii\", \"text\": \"message number " + std::to_string(i) + "\"}";
    size_t before = log.size();
    t0 = Bench::Now();
    control.Call("{\"cmd\": \"messages\", \"id\": " + std::to_string(id) + ", \"items\": [" + items + "]}");
    while (!program.m_probe->WaitCount(L"Message received", peer, kMessages, 1) && Bench::Now() - t0 < 120)
        Sleep(5);
    double ours = Bench::Now() - t0;
    std::string bytes;
    log = Log(control, id);
    double first = 0, last = 0;
    for (size_t i = before; i < log.size(); ++i)
        if (log[i].dir == "out" && log[i].snac == "04,07")
        {
            bytes += Unhex(log[i].hex);
            // Zero stands for "not set yet", so first keeps the time of the earliest matching
            // entry while last moves on with each one.
            first = first ? first : log[i].t;
            last = log[i].t;
        }
    // The same bytes through a bare connection, plus the time the server took to send them.
    double bare = BareReceive(program, bytes) + (last - first);
    char name[64];
    snprintf(name, sizeof name, "Uvo receive %d channel-1 messages", kMessages);
    Bench::Report(name, ours, "bare receive + server", bare);
    control.Call("{\"cmd\": \"kill\", \"id\": " + std::to_string(id) + "}");
    return 0;
}
