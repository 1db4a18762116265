// The OSCAR test server (tests/uvo/oscar_server.py) seen from a test under Wine: the
// control socket whose port tests/services.sh puts in ZAV_UVO_CONTROL, one JSON object a
// line. Each test spawns its own server instance, so tests can run side by side.
#pragma once
#include <stdlib.h>
#include <string>
#include "OscarControl.h"

class COscarTestServer
{
public:
    COscarTestServer() : m_id(-1), m_loginPort(0), m_bosPort(0) {}

    ~COscarTestServer()
    {
        if (m_id > 0)
            Call("{\"cmd\": \"kill\", \"id\": " + std::to_string(m_id) + "}");
    }

    // The control port from the environment; 0 when the test runs outside scripts/test.sh.
    static unsigned int ControlPort()
    {
        const char* v = getenv("ZAV_UVO_CONTROL");
        return v ? static_cast<unsigned int>(atoi(v)) : 0;
    }

    // Starts an instance with the scenario (a JSON object); false when the control
    // socket is not there or the server refuses the scenario.
    bool Spawn(const std::string& scenario)
    {
        if (!m_control.Ok())
            return false;
        std::string reply = Call("{\"cmd\": \"spawn\", \"scenario\": " + scenario + "}");
        if (!IsOk(reply))
            return false;
        m_id = static_cast<int>(Number(reply, "id"));
        m_loginPort = static_cast<unsigned int>(Number(reply, "login"));
        m_logPath = Text(reply, "log_win");
        m_bosPort = static_cast<unsigned int>(Number(reply, "bos"));
        return m_loginPort && m_bosPort;
    }

    // Sends a command to this instance; fields is the rest of the object, e.g.
    // "\"cmd\": \"state\"". Returns the reply line ("" when the socket failed).
    std::string Command(const std::string& fields)
    {
        return Call("{\"id\": " + std::to_string(m_id) + ", " + fields + "}");
    }

    std::string Call(const std::string& line) { return m_control.Call(line); }

    static bool IsOk(const std::string& reply) { return reply.find("\"ok\": true") != std::string::npos; }

    // Waits for the first log entry from index from on that matches (a JSON object, e.g.
    // "{\"snac\": \"01,02\", \"dir\": \"in\"}"); the reply line, which holds the entry's "i".
    std::string Wait(const std::string& match, int timeoutMs = 3000, long from = 0)
    {
        return Command("\"cmd\": \"wait\", \"match\": " + match + ", \"from\": " + std::to_string(from) +
                       ", \"timeout_ms\": " + std::to_string(timeoutMs));
    }

    std::string State() { return Command("\"cmd\": \"state\""); }

    // The text after "key": "..." in a reply, with \\ and \" undone; "" when absent.
    static std::string Text(const std::string& reply, const char* key)
    {
        std::string k = std::string("\"") + key + "\": \"";
        size_t at = reply.find(k);
        if (at == std::string::npos)
            return std::string();
        std::string out;
        for (size_t i = at + k.size(); i < reply.size() && reply[i] != '"'; ++i)
        {
            if (reply[i] == '\\' && i + 1 < reply.size())
                ++i;
            out += reply[i];
        }
        return out;
    }

    // The number after "key": in a reply (the first occurrence), 0 when absent.
    static long Number(const std::string& reply, const char* key)
    {
        std::string k = std::string("\"") + key + "\": ";
        size_t at = reply.find(k);
        return at == std::string::npos ? 0 : strtol(reply.c_str() + at + k.size(), nullptr, 10);
    }

    unsigned int LoginPort() const { return m_loginPort; }
    unsigned int BosPort() const { return m_bosPort; }
    // The instance's JSON-lines frame log as a Wine path; "" without --log-dir.
    const std::string& LogPath() const { return m_logPath; }

private:
    COscarControl m_control;
    int m_id;
    unsigned int m_loginPort;
    unsigned int m_bosPort;
    std::string m_logPath;
};
