#include <gtest/gtest.h>
#include <vector>
#include "Alerts.h"
#include "GlobalSettings.h"
#include "NLed.h"
#include "SkinTestUtil.h"

using namespace SkinTest;

namespace
{
std::vector<NLedStateChange> Record()
{
    std::vector<NLedStateChange> changes(256);
    int n = NLedStandInGetRecord(changes.data(), 256);
    // The buffer holds 256 entries, so a larger count is cut to that and a smaller one drops the
    // unused tail.
    changes.resize(n < 256 ? n : 256);
    return changes;
}

class VibrationTest : public ::testing::Test
{
protected:
    VibrationTest()
    {
        NLedStandInReset();
        m_settings.Load(nullptr);
        SetGlobalSettings(&m_settings);
    }
    ~VibrationTest()
    {
        // The destructor body runs before m_settings is destroyed, so the global pointer does not
        // outlive the object it points to.
        SetGlobalSettings(nullptr);
        NLedStandInReset();
    }

    // Plays a code to its end and returns the changes of the vibrator with their times
    // relative to the first one.
    std::vector<NLedStateChange> Play(CVibrationWnd& vibration, unsigned int code)
    {
        NLedStandInClearRecord();
        vibration.Vibrate(code);
        // The longest code has 32 steps of 250 ms, 8 seconds in all, which fits into the 12
        // seconds allowed.
        EXPECT_TRUE(PumpUntil([&] { return vibration.IsIdle(); }, 12000));
        std::vector<NLedStateChange> changes = Record();
        for (size_t i = 1; i < changes.size(); ++i)
            changes[i].tick -= changes[0].tick;
        // The first tick is the base for the loop above, so it may be zeroed only after the loop.
        if (!changes.empty())
            changes[0].tick = 0;
        return changes;
    }

    CGlobalSettings m_settings;
};

// Less than one 250 ms step, so a change that comes a whole step early or late still fails.
const int kSlack = 200;   // Wine's timers on a loaded machine
}

TEST_F(VibrationTest, CodesPlayAsStepsOf250Milliseconds)
{
    CVibrationWnd vibration(nullptr);
    EXPECT_EQ(1, vibration.GetDetectedVibrator());

    struct Case { unsigned int code; std::vector<int> states; std::vector<int> times; };
    // Bit 0 is the first step and a set bit means on. Code 5 is binary 101: on at 0, off at 250,
    // on at 500, off at 750. Code 0x18 starts with three zero steps, which are dropped, and its
    // two set bits give 500 ms.
    const Case cases[] = {
        { 15, { 1, 0 }, { 0, 1000 } },
        { 5, { 1, 0, 1, 0 }, { 0, 250, 500, 750 } },
        { 0x80000000u, { 1, 0 }, { 0, 250 } },     // 31 leading zero steps are dropped
        { 0x18, { 1, 0 }, { 0, 500 } },
    };
    for (const Case& c : cases)
    {
        std::vector<NLedStateChange> changes = Play(vibration, c.code);
        ASSERT_EQ(c.states.size(), changes.size()) << c.code;
        for (size_t i = 0; i < changes.size(); ++i)
        {
            EXPECT_EQ(1u, changes[i].led) << c.code;
            EXPECT_EQ(c.states[i], changes[i].state) << c.code << " change " << i;
            EXPECT_NEAR(c.times[i], static_cast<int>(changes[i].tick), kSlack) << c.code << " change " << i;
        }
    }
    NLedStandInClearRecord();
    // Without a set bit there is no pattern: the window is idle at once, before any message is
    // pumped.
    vibration.Vibrate(0);
    EXPECT_TRUE(vibration.IsIdle());
    EXPECT_TRUE(Record().empty());
}

TEST_F(VibrationTest, QueuedCodesFollowEachOtherAndTheChosenDeviceIsUsed)
{
    const LONG devices[] = { 0, -1, 0, -1 };
    NLedStandInConfigure(4, devices);
    m_settings.m_nVibraLed = 3;
    CVibrationWnd vibration(nullptr);
    NLedStandInClearRecord();
    vibration.Vibrate(1);
    vibration.Vibrate(1);
    EXPECT_TRUE(PumpUntil([&] { return vibration.IsIdle(); }, 5000));
    std::vector<NLedStateChange> changes = Record();
    // Two one-step codes give on, off, on, off. If the second replaced or lengthened the first,
    // there would be only two changes.
    ASSERT_EQ(4u, changes.size());
    for (size_t i = 0; i < changes.size(); ++i)
    {
        EXPECT_EQ(3u, changes[i].led);
        EXPECT_EQ(i % 2 == 0 ? 1 : 0, changes[i].state);
    }
    // The second pattern starts only after the first one's closing step.
    EXPECT_GE(static_cast<int>(changes[2].tick - changes[1].tick), 250 - kSlack);
}

TEST_F(VibrationTest, NoVibratorMeansNothingVibrates)
{
    const LONG ledsOnly[] = { 0, 500 };
    NLedStandInConfigure(2, ledsOnly);
    CVibrationWnd vibration(nullptr);
    EXPECT_EQ(-1, vibration.GetDetectedVibrator());
    NLedStandInClearRecord();
    vibration.Vibrate(3);
    // Even without a device the window has to become idle again, otherwise callers waiting for
    // IsIdle() would hang.
    EXPECT_TRUE(PumpUntil([&] { return vibration.IsIdle(); }, 3000));
    EXPECT_TRUE(Record().empty());
}

TEST_F(VibrationTest, DestroyingTheWindowMidPatternSwitchesTheVibratorOff)
{
    m_settings.m_nVibraLed = 1;
    {
        CVibrationWnd vibration(nullptr);
        // Eight set bits last 2000 ms, so after 300 ms the pattern is in its second step and the
        // vibrator is still on.
        vibration.Vibrate(0xFF);
        PumpFor(300);
        EXPECT_EQ(1, NLedStandInGetState(1));
    }
    EXPECT_EQ(0, NLedStandInGetState(1));
}

TEST_F(VibrationTest, LedBlinkingAndCount)
{
    EXPECT_EQ(2, GetLedCount());
    NLedStandInClearRecord();
    SetLedBlinking(true);
    // State 2 is blinking; the vibrator patterns use 1, steadily on.
    EXPECT_EQ(2, NLedStandInGetState(0));
    SetLedBlinking(false);
    EXPECT_EQ(0, NLedStandInGetState(0));
    m_settings.m_nBlinkLed = 1;
    SetLedBlinking(true);
    EXPECT_EQ(2, NLedStandInGetState(1));
    std::vector<NLedStateChange> changes = Record();
    // The three changes are LED 0 blinking, LED 0 off and, after the setting changed, LED 1
    // blinking.
    ASSERT_EQ(3u, changes.size());
    EXPECT_EQ(0u, changes[0].led);
    EXPECT_EQ(1u, changes[2].led);

    const LONG three[] = { -1, 0, 0 };
    NLedStandInConfigure(3, three);
    EXPECT_EQ(3, GetLedCount());
}

TEST_F(VibrationTest, AlertsFollowTheGlobalSwitches)
{
    CAlerts alerts(nullptr);
    m_settings.m_alerts.m_nSoundOn = 0;
    struct Case { const char* what; unsigned int vibraOn, softMode, status, on; bool vibrates; };
    const Case cases[] = {
        { "plain", 1, 0, 2, 1, true },
        { "vibration switched off", 0, 0, 2, 1, false },
        { "alert switched off", 1, 0, 2, 0, false },
        { "soft mode while Occupied", 1, 1, 13, 1, false },
        { "soft mode while N/A", 1, 1, 12, 1, false },
        { "soft mode while online", 1, 1, 2, 1, true },
    };
    // Static because the query is a lambda without captures, which cannot reach an ordinary local
    // variable.
    static unsigned int s_status;
    CAlerts::SetOwnStatusQuery([](unsigned int* status) { *status = s_status; return true; });
    for (const Case& c : cases)
    {
        m_settings.m_alerts.m_nVibraOn = c.vibraOn;
        m_settings.m_alerts.m_nSoftMode = c.softMode;
        m_settings.m_alerts.m_alerts[0].m_nOn = c.on;
        s_status = c.status;
        NLedStandInClearRecord();
        alerts.PlayAlert(0);
        // Checked before pumping: an accepted alert must make the window busy within the call
        // itself.
        EXPECT_EQ(c.vibrates, !alerts.GetVibrationWnd()->IsIdle()) << c.what;
        // Lets the pattern run out, so that the next case does not find the window still busy.
        EXPECT_TRUE(PumpUntil([&] { return alerts.GetVibrationWnd()->IsIdle(); }, 5000));
    }
    // An index past the end plays the last record (code 3 of the default pack: two steps on).
    m_settings.m_alerts.m_nSoftMode = 0;
    NLedStandInClearRecord();
    // The last case left m_nVibraOn at 1, which this alert needs in order to vibrate.
    alerts.PlayAlert(7);
    EXPECT_TRUE(PumpUntil([&] { return alerts.GetVibrationWnd()->IsIdle(); }, 5000));
    std::vector<NLedStateChange> changes = Record();
    ASSERT_EQ(2u, changes.size());
    EXPECT_NEAR(500, static_cast<int>(changes[1].tick - changes[0].tick), kSlack);

    // The editor's preview ignores the global switches.
    m_settings.m_alerts.m_nVibraOn = 0;
    alerts.PlayRecord(CAlertRecord(1, 0, CZavString(), 1));
    EXPECT_FALSE(alerts.GetVibrationWnd()->IsIdle());
    EXPECT_TRUE(PumpUntil([&] { return alerts.GetVibrationWnd()->IsIdle(); }, 5000));
    // The query belongs to the class, not to this object, and would otherwise stay set for later
    // tests.
    CAlerts::SetOwnStatusQuery(nullptr);
}
