// The OSCAR test server's control socket (its port in ZAV_UVO_CONTROL, set by
// tests/services.sh) and the small readers of its JSON answers.
#pragma once
#include <winsock2.h>
#include <string>

// One line of JSON out, one line back, on 127.0.0.1.
class COscarControl
{
public:
    COscarControl();
    ~COscarControl();
    bool Ok() const { return m_socket != INVALID_SOCKET; }
    std::string Call(const std::string& json);
    // A new server instance; its login port, or 0.
    int Spawn(const std::string& scenario, int* id);

private:
    SOCKET m_socket;
    std::string m_pending;
};

// Small readers of the server's JSON answers.
long JsonNumber(const std::string& json, const char* key, long fallback = -1);
