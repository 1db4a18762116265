/*
 * Builds small WAV files in memory, good and damaged, and checks how they are parsed and how the
 * player queues them. FormatChunk() and DataChunk() make the chunks from little-endian fields and
 * Riff() wraps them. The parser test reads these bytes directly, while the player tests write them
 * to a temporary folder through File(). ExpectSound() tells whether a working sound device is
 * expected, so the player tests have an outcome for both kinds of machine.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include "Alerts.h"
#include "GlobalSettings.h"
#include "SkinTestUtil.h"

using namespace SkinTest;

namespace
{
void Put32(std::string& s, unsigned int v)
{
    // Lowest byte first, as RIFF requires: 22050 is 0x5622 and becomes 22 56 00 00.
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Put16(std::string& s, unsigned int v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

// The size must be at least 16, because size - 16 is unsigned and would wrap around below that.
// The case with a shorter format chunk therefore builds its bytes by hand. Size 18 adds two zero
// bytes, the place of cbSize.
std::string FormatChunk(unsigned int size = 16)
{
    std::string s = "fmt ";
    Put32(s, size);
    Put16(s, 1);          // PCM
    Put16(s, 1);          // mono
    Put32(s, 22050);
    // Bytes per second: 22050 samples of 2 bytes each. The next two fields are the 2 bytes per
    // sample frame and the 16 bits per sample.
    Put32(s, 44100);
    Put16(s, 2);
    Put16(s, 16);
    s += std::string(size - 16, '\0');
    return s;
}

// The declared size and the real number of bytes are separate, so that a test can make the header
// lie about its data.
std::string DataChunk(unsigned int declared, unsigned int actual)
{
    std::string s = "data";
    Put32(s, declared);
    // Both bytes of a sample get the same value, which climbs from 0 to 63 and starts again, a
    // quiet sawtooth.
    for (unsigned int i = 0; i < actual; ++i)
        s += static_cast<char>((i / 2) % 64);
    return s;
}

std::string Riff(const std::string& body)
{
    std::string s = "RIFF";
    // The RIFF size leaves out its own 8-byte header but counts the four letters of WAVE, hence
    // the 4.
    Put32(s, static_cast<unsigned int>(body.size() + 4));
    return s + "WAVE" + body;
}

// 16-bit mono PCM at 22050 Hz lasting the given time.
std::string Sound(unsigned int milliseconds)
{
    // Multiplies before dividing to keep short times exact: 400 ms give 17640 bytes. The unsigned
    // product would overflow above about 97 seconds.
    unsigned int bytes = 22050 * 2 * milliseconds / 1000;
    return Riff(FormatChunk() + DataChunk(bytes, bytes));
}

bool ExpectSound()
{
    // An unset variable gives null, which counts as no sound expected.
    const char* value = getenv("ZAV_EXPECT_SOUND");
    return value && value[0] == '1';
}

class WavPlayerTest : public ::testing::Test
{
protected:
    WavPlayerTest() : m_folder(L"WavTest")
    {
        m_settings.Load(nullptr);
        m_settings.m_alerts.m_nAdvancedSound = 1;
        SetGlobalSettings(&m_settings);
    }
    // Clears the global pointer while m_settings still exists; the members are destroyed after
    // this body.
    ~WavPlayerTest() { SetGlobalSettings(nullptr); }
    CZavString File(const wchar_t* name, const std::string& bytes)
    {
        std::wstring path = m_folder / name;
        WriteBytes(path, bytes.data(), bytes.size());
        return CZavString(path.c_str());
    }

    CTempFolder m_folder;
    CGlobalSettings m_settings;
};
}

TEST(WavFile, HeaderAndChunkTable)
{
    struct Case { const char* what; std::string file; bool ok; unsigned int offset, size; };
    // The canonical offset 44 is 12 bytes of RIFF header, 24 of format chunk and 8 of data header.
    // The LIST chunk adds 14: its header, 5 bytes and a padding byte, giving 58. Binary literals
    // carry an explicit length because a plain C string would end at the first zero byte.
    const Case cases[] = {
        { "canonical", Riff(FormatChunk() + DataChunk(100, 100)), true, 44, 100 },
        { "a chunk before the data", Riff(FormatChunk() + "LIST" + std::string("\x05\0\0\0abcde\0", 10) +
                                          DataChunk(8, 8)), true, 58, 8 },
        { "a longer format chunk", Riff(FormatChunk(18) + DataChunk(4, 4)), true, 46, 4 },
        { "data size past the file", Riff(FormatChunk() + DataChunk(100000, 20)), true, 44, 20 },
        { "odd data rounds to whole samples", Riff(FormatChunk() + DataChunk(7, 7)), true, 44, 6 },
        { "shorter than its header", Riff(FormatChunk()).substr(0, 30), false, 0, 0 },
        { "no data chunk", Riff(FormatChunk()), false, 0, 0 },
        { "empty data", Riff(FormatChunk() + DataChunk(0, 0)), false, 0, 0 },
        { "data before format", Riff(DataChunk(8, 8) + FormatChunk()), false, 0, 0 },
        { "format too short", Riff("fmt " + std::string("\x08\0\0\0", 4) + std::string(8, '\1') +
                                   DataChunk(8, 8)), false, 0, 0 },
        { "a chunk running past the file", Riff(FormatChunk() + "junk" + std::string("\xFF\xFF\0\0", 4) + "xx"),
          false, 0, 0 },
        { "not RIFF", "RIFX" + Riff(FormatChunk() + DataChunk(8, 8)).substr(4), false, 0, 0 },
        { "empty", "", false, 0, 0 },
    };
    for (const Case& c : cases)
    {
        WAVEFORMATEX format = {};
        unsigned int offset = 0, size = 0;
        bool ok = ParseWavFile(reinterpret_cast<const unsigned char*>(c.file.data()),
                               static_cast<unsigned int>(c.file.size()), &format, &offset, &size);
        EXPECT_EQ(c.ok, ok) << c.what;
        if (ok && c.ok)
        {
            EXPECT_EQ(c.offset, offset) << c.what;
            EXPECT_EQ(c.size, size) << c.what;
            // For the data size past the file this is exact: 44 + 20 is the whole 64-byte file.
            EXPECT_LE(offset + size, c.file.size()) << c.what;
            EXPECT_EQ(22050u, format.nSamplesPerSec);
            EXPECT_EQ(16, format.wBitsPerSample);
            EXPECT_EQ(0, format.cbSize);
        }
    }
}

TEST(WavFile, VolumeIsTheSameOnBothChannels)
{
    EXPECT_EQ(0xFFFFFFFFu, AlertVolumeToWaveVolume(10));
    // Each 16-bit half holds one channel: 65535 * 5 / 10 is 32767, or 0x7FFF. Volumes above 10 are
    // held at the maximum.
    EXPECT_EQ(0x7FFF7FFFu, AlertVolumeToWaveVolume(5));
    EXPECT_EQ(0x19991999u, AlertVolumeToWaveVolume(1));
    EXPECT_EQ(0u, AlertVolumeToWaveVolume(0));
    EXPECT_EQ(0xFFFFFFFFu, AlertVolumeToWaveVolume(11));
}

TEST_F(WavPlayerTest, TwoAlertsInARowPlayOneAfterTheOther)
{
    CZavString first = File(L"first.wav", Sound(400));
    CZavString second = File(L"second.wav", Sound(300));
    CWavPlayer player(nullptr);
    DWORD start = GetTickCount();
    player.Play(first);
    player.Play(second);
    if (!ExpectSound())
    {
        // No device: nothing is queued or playing, and nothing waited.
        EXPECT_EQ(0u, waveOutGetNumDevs());
        EXPECT_EQ(0, player.GetPlaying());
        EXPECT_EQ(0, player.GetQueueLength());
        EXPECT_LT(GetTickCount() - start, 2000u);
        return;
    }
    ASSERT_GT(waveOutGetNumDevs(), 0u);
    std::wstring output = BuildTreePath("alsa-test-out.raw");
    // The next three checks come before any pumping, while the first sound plays and the second
    // still waits.
    EXPECT_EQ(1, player.GetPlaying());
    EXPECT_EQ(1, player.GetQueueLength());
    EXPECT_EQ(0, player.GetFinishedCount());
    // The second buffer is written only after the device has finished the first.
    ASSERT_TRUE(PumpUntil([&] { return player.GetQueueLength() == 0; }, 5000));
    // An empty queue means the second sound has started, and by then the first must already be
    // counted as finished.
    EXPECT_EQ(1, player.GetFinishedCount());
    EXPECT_EQ(1, player.GetPlaying());
    ASSERT_TRUE(PumpUntil([&] { return player.GetPlaying() == 0; }, 5000));
    EXPECT_EQ(2, player.GetFinishedCount());
    // The sounds last 700 ms together; the rest is allowance for a slow machine.
    EXPECT_LT(GetTickCount() - start, 4000u);
    // The sound really went through Wine's ALSA driver to the file device.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(GetFileAttributesExW(output.c_str(), GetFileExInfoStandard, &data));
    EXPECT_GT(data.nFileSizeLow, 0u);
}

TEST_F(WavPlayerTest, BadFilesAreNotPlayed)
{
    CWavPlayer player(nullptr);
    std::string good = Sound(50);
    // Forty bytes end right after the data chunk's name, before its size.
    player.Play(File(L"short.wav", good.substr(0, 40)));
    player.Play(File(L"text.wav", "this is not a sound"));
    player.Play(CZavString(L"Z:\\no\\such\\file.wav"));
    player.Play(File(L"empty.wav", ""));
    EXPECT_EQ(0, player.GetPlaying());
    EXPECT_EQ(0, player.GetQueueLength());
    // A file with extra chunks plays its data only.
    player.Play(File(L"chunks.wav", Riff(FormatChunk(18) + "LIST" + std::string("\x02\0\0\0ab", 6) +
                                         DataChunk(4410, 4410))));
    // The same player must still work after the four rejected files. The 4410 data bytes last 100
    // ms.
    EXPECT_EQ(ExpectSound() ? 1 : 0, player.GetPlaying());
    EXPECT_TRUE(PumpUntil([&] { return player.GetPlaying() == 0; }, 5000));
}

TEST_F(WavPlayerTest, TheSimpleEngineAndTheDestructorNeverWait)
{
    CZavString sound = File(L"long.wav", Sound(2000));
    DWORD start = GetTickCount();
    m_settings.m_alerts.m_nAdvancedSound = 0;
    {
        CWavPlayer player(nullptr);
        player.Play(sound);
        // The engine is switched on a living player, so both ways of playing are used by one
        // object.
        m_settings.m_alerts.m_nAdvancedSound = 1;
        player.Play(sound);
        player.Play(sound);
        player.Play(sound);
        // Queued sounds are dropped unplayed when the player goes.
    }
    // A null sound stops whatever PlaySound is still playing.
    PlaySoundW(nullptr, nullptr, 0);
    // The limit is shorter than a single 2000 ms sound, so waiting for even one to end would fail.
    EXPECT_LT(GetTickCount() - start, 1500u);

    // The alert's record decides whether the player plays at all.
    CWavPlayer player(nullptr);
    m_settings.m_alerts.m_alerts[0] = CAlertRecord(1, 0, sound, 0);
    player.PlayAlert(0);
    EXPECT_EQ(0, player.GetPlaying());
    // The same record was silent a moment ago; only its own sound switch has changed.
    m_settings.m_alerts.m_alerts[0].m_nSoundOn = 1;
    player.PlayAlert(0);
    EXPECT_EQ(ExpectSound() ? 1 : 0, player.GetPlaying());
}
