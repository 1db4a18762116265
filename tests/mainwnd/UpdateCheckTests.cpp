// The update check against scripted HTTP servers on 127.0.0.1 (update_server.py): the reply
// read whole and parsed strictly, the thread's announcement and "VerCheckTime", one thread at
// a time, a cancel at shut-down, and "once per local day" in a pinned time zone.
#include <gtest/gtest.h>
#include <map>
#include <atomic>
#include "ProtoTestSupport.h"
#include "UpdateCheck.h"
#include "CoreServices.h"
#include "SettingsStore.h"

namespace
{
// All-zero id passed as the first argument of the settings calls below, so host and port are
// written under the same key.
const ZAV_GUID kNull = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Reads a list such as "newer 8001,same 8002" from the environment into a map of server name to
// port. An unset variable gives an empty map, which SetUp turns into a failure.
std::map<std::string, unsigned short> Ports()
{
    std::map<std::string, unsigned short> ports;
    const char* list = getenv("ZAV_UPDATE_PORTS");
    std::string text = list ? list : "";
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find(',', at);
        std::string item = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        size_t space = item.find(' ');
        // An item without a space is skipped, so an empty item between two commas adds no entry.
        if (space != std::string::npos)
            ports[item.substr(0, space)] = static_cast<unsigned short>(atoi(item.c_str() + space + 1));
        if (end == std::string::npos)
            break;
        // A trailing comma leaves the position at the text's length, which ends the loop without
        // an empty last item.
        at = end + 1;
    }
    return ports;
}

// Gives each test a settings file in the temp folder. The check functions take no address, so a
// test picks its server through these settings.
class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ports = Ports();
        ASSERT_FALSE(m_ports.empty()) << "run through update-check.sh";
        m_path = TempFolder() + L"update-settings.zav";
        m_store = new Services::CSettingsStore(&g_ServicesManager, CZavString(m_path.c_str()));
        Announced() = 0;
    }
    void TearDown() override
    {
        // A check that a failed test left running is ended before the store is deleted, and the
        // file goes last, once the store no longer exists.
        StopUpdateCheck();
        delete m_store;
        DeleteFileW(m_path.c_str());
    }
    // Points the check at one scripted server by name. A name absent from the environment list
    // gives port 0, because the map's operator[] inserts a zero entry.
    void Use(const char* server)
    {
        CZavString host(L"127.0.0.1");
        m_store->SetString(kNull, Z(L"VerCheckHost"), &host);
        unsigned short port = m_ports[server];
        m_store->SetWord(kNull, Z(L"VerCheckPort"), &port);
    }
    // The build last announced, 0 when none was. It is static because the callback gets a null
    // context and so has no fixture to write to, and atomic because the check's thread may write
    // it while the test reads. It outlives a test, hence the reset in SetUp.
    static std::atomic<unsigned int>& Announced()
    {
        static std::atomic<unsigned int> build(0);
        return build;
    }
    static void Announce(void* /*context*/, unsigned int build) { Announced() = build; }
    // Polls until the check has ended; a false result means it was still running after the given
    // time.
    bool WaitDone(unsigned int ms = 5000)
    {
        return WaitUntil([]() { return !IsUpdateCheckRunning(); }, ms);
    }

    std::map<std::string, unsigned short> m_ports;
    std::wstring m_path;
    // Stays null when SetUp stops at its assertion. GoogleTest still calls TearDown then, and
    // deleting null does nothing.
    Services::CSettingsStore* m_store = nullptr;
};

TEST(UpdateReply, OnlyADecimalBuildNumberCounts)
{
    struct Case
    {
        const char* reply;
        unsigned int build;
    };
    // White space around the digits is accepted, but a sign, inner space or any other character
    // makes the whole reply 0. 99999999999 is made of digits alone yet exceeds 4294967295, the
    // largest 32-bit value, so it is 0 as well. 2120 comes back as it is: whether a build is newer
    // is not the parser's question.
    const Case cases[] = {{"2121", 2121}, {" 2121\r\n", 2121}, {"\t7\n", 7}, {"2120", 2120}, {"abc", 0},
                          {"", 0},         {"2121abc", 0},      {"21 21", 0}, {"-5", 0},    {"+5", 0},
                          {"99999999999", 0}, {"0x10", 0},      {"<html>2121</html>", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.build, ParseBuildNumber(c.reply, static_cast<unsigned int>(strlen(c.reply)))) << c.reply;
}

TEST_F(UpdateCheckTest, ReadsTheWholeReplyFromEachServer)
{
    struct Case
    {
        const char* server;
        unsigned int build;
    };
    // The query runs on the test's own thread and reports what the server said, so "same" gives
    // 2120 here, while the threaded check in the next test announces nothing for it.
    const Case cases[] = {{"newer", 2121}, {"same", 2120},   {"garbage", 0}, {"tail", 0},
                          {"spaces", 2123}, {"split", 2122}, {"agent", 2125}, {"none", 0}};
    for (const Case& c : cases)
    {
        Use(c.server);
        EXPECT_EQ(c.build, QueryLatestBuild()) << c.server;
    }
}

TEST_F(UpdateCheckTest, TheThreadAnnouncesNewerBuildsAndNotesSuccessfulChecks)
{
    struct Case
    {
        const char* server;
        unsigned int announced;
        bool noted;
    };
    // Success and news are separate. "same" is a good reply, so its time is noted though nothing
    // is announced. "garbage" and "none" leave the time at 0, which IsUpdateCheckDue treats as
    // never checked, so a failed check does not use up the day.
    const Case cases[] = {{"newer", 2121, true}, {"same", 0, true}, {"garbage", 0, false}, {"none", 0, false}};
    for (const Case& c : cases)
    {
        Use(c.server);
        // Both values persist between the cases, so without this reset "garbage" would still see
        // the time noted for "same".
        SetLastVersionCheckTime(0);
        Announced() = 0;
        ASSERT_TRUE(StartUpdateCheck(Announce, nullptr)) << c.server;
        ASSERT_TRUE(WaitDone()) << c.server;
        EXPECT_EQ(c.announced, Announced().load()) << c.server;
        // The current time is taken after the thread has ended, so it is not earlier than the
        // noted one and the unsigned difference is small. A noted time of 0 would give a
        // difference far above 10 and fail.
        unsigned int now = static_cast<unsigned int>(CZavTime().GetUnixTime());
        unsigned int noted = GetLastVersionCheckTime();
        if (c.noted)
            EXPECT_LE(now - noted, 10u) << c.server;
        else
            EXPECT_EQ(0u, noted) << c.server;
    }
}

TEST_F(UpdateCheckTest, OneThreadAtATimeAndAStopEndsAHangingCheck)
{
    Use("silent");
    SetLastVersionCheckTime(0);
    ASSERT_TRUE(StartUpdateCheck(Announce, nullptr));
    // Gives the thread time to get into its exchange with the server, so that the stop below meets
    // a check in progress.
    Sleep(300);
    // A second start is refused with false while the first check runs, and the first one goes on
    // undisturbed.
    EXPECT_FALSE(StartUpdateCheck(Announce, nullptr));
    EXPECT_TRUE(IsUpdateCheckRunning());
    DWORD start = GetTickCount();
    StopUpdateCheck();
    // The stop has to cut the exchange short rather than sit it out. The unsigned subtraction
    // stays right even if the tick counter wraps in between.
    EXPECT_LT(GetTickCount() - start, 3000u);
    EXPECT_FALSE(IsUpdateCheckRunning());
    // A cancelled check leaves no trace: no announcement and no noted time.
    EXPECT_EQ(0u, Announced().load());
    EXPECT_EQ(0u, GetLastVersionCheckTime());
}

// The run pins the zone to India (UTC+5:30), so a local day is not a UTC day.
unsigned int LocalTime(WORD year, WORD month, WORD day, WORD hour, WORD minute)
{
    // The third field is the day of the week, which the conversion ignores. The null zone below
    // means the zone currently set, so the results depend on the pinned one.
    SYSTEMTIME local = {year, month, 0, day, hour, minute, 0, 0}, utc;
    TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc);
    FILETIME file;
    SystemTimeToFileTime(&utc, &file);
    // FILETIME counts 100 ns steps from 1601; dividing gives seconds, and 11644473600 is the
    // number of seconds from 1601 to 1970. For example, 00:01 local on 10 March 2026 is 18:31 UTC
    // on 9 March, which gives 1773081060.
    ULONGLONG ticks = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    return static_cast<unsigned int>(ticks / 10000000ULL - 11644473600ULL);
}

TEST(UpdateDue, OncePerLocalCalendarDay)
{
    TIME_ZONE_INFORMATION zone;
    GetTimeZoneInformation(&zone);
    // Bias is UTC minus local time in minutes, so UTC+5:30 reads as -330.
    ASSERT_EQ(-330, zone.Bias) << "the test's time zone is not pinned";
    struct Case
    {
        const char* label;
        unsigned int last;
        unsigned int now;
        bool due;
    };
    // The calendar date decides, not the hours passed: two minutes across midnight make a check
    // due, while 23 hours 58 minutes within one day do not. A last check later than now is not
    // due.
    const Case cases[] = {
        {"23:59 yesterday, 00:01 today", LocalTime(2026, 3, 9, 23, 59), LocalTime(2026, 3, 10, 0, 1), true},
        {"00:01 today, 23:59 today", LocalTime(2026, 3, 10, 0, 1), LocalTime(2026, 3, 10, 23, 59), false},
        // 20:00 and 04:00 UTC of one UTC day lie on two local days.
        {"01:30 local, 09:30 local next day", LocalTime(2026, 3, 10, 1, 30), LocalTime(2026, 3, 11, 9, 30), true},
        {"never checked", 0, LocalTime(2026, 3, 10, 12, 0), true},
        {"checked in the future", LocalTime(2026, 3, 12, 12, 0), LocalTime(2026, 3, 10, 12, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.due, IsUpdateCheckDue(c.last, c.now)) << c.label;
    // The UTC day would say otherwise: 23:50 local is 18:20 UTC of the same UTC day as 00:10
    // local next day (18:40 UTC).
    EXPECT_TRUE(IsUpdateCheckDue(LocalTime(2026, 3, 9, 23, 50), LocalTime(2026, 3, 10, 0, 10)));
}
} // namespace
