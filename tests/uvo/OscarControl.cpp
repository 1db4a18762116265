// The OSCAR test server's control socket.
#include "OscarControl.h"
#include <stdlib.h>

COscarControl::COscarControl() : m_socket(INVALID_SOCKET)
{
    WSADATA data;
    WSAStartup(0x0202, &data);
    // Without the variable the object stays unconnected: Ok() is false and Call answers with an
    // empty string at once.
    const char* port = getenv("ZAV_UVO_CONTROL");
    if (!port)
        return;
    m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<u_short>(atoi(port)));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(m_socket, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
    {
        closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
    // Winsock takes this timeout as a DWORD of milliseconds, so 15 seconds of silence make recv
    // fail, and Call then returns an empty string.
    DWORD timeout = 15000;
    if (m_socket != INVALID_SOCKET)
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
}

COscarControl::~COscarControl()
{
    if (m_socket != INVALID_SOCKET)
        closesocket(m_socket);
}

std::string COscarControl::Call(const std::string& json)
{
    if (m_socket == INVALID_SOCKET)
        return std::string();
    std::string line = json + "\n";
    send(m_socket, line.data(), static_cast<int>(line.size()), 0);
    for (;;)
    {
        // Bytes read past the newline stay in m_pending for the next Call, so the buffer is
        // searched before the socket is read again.
        size_t end = m_pending.find('\n');
        if (end != std::string::npos)
        {
            std::string reply = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return reply;
        }
        char buffer[8192];
        int got = recv(m_socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            return std::string();
        m_pending.append(buffer, got);
    }
}

int COscarControl::Spawn(const std::string& scenario, int* id)
{
    std::string reply = Call("{\"cmd\": \"spawn\", \"scenario\": " + scenario + "}");
    if (id)
        *id = static_cast<int>(JsonNumber(reply, "id", 0));
    return static_cast<int>(JsonNumber(reply, "login", 0));
}

long JsonNumber(const std::string& json, const char* key, long fallback)
{
    // The pattern ends at the colon and blanks are skipped afterwards, so "id":5 and "id": 5 both
    // give 5. The fallback covers only a missing key; a value that does not start with a number
    // gives 0.
    std::string pattern = std::string("\"") + key + "\":";
    size_t at = json.find(pattern);
    if (at == std::string::npos)
        return fallback;
    at += pattern.size();
    while (at < json.size() && json[at] == ' ')
        ++at;
    return strtol(json.c_str() + at, nullptr, 10);
}
