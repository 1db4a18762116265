// Files, folder listings, DLL loading, the program folder and time, on real files.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <string>
#include <vector>
#include "ZavFile.h"
#include "../common/TempFolder.h"

namespace
{
std::wstring W(CZavString s) { return std::wstring(s.c_str(), s.GetLength()); }

// A fresh folder under the temp directory, removed at the end.
class TempFolder : public testing::Test
{
protected:
    TempFolder() : m_folder(UniquePath()), m_dir(m_folder.Path() + L"\\") {}
    static std::wstring UniquePath()
    {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        return std::wstring(base) + L"zavtest" + std::to_wstring(GetCurrentProcessId()) + L"_" +
               std::to_wstring(GetTickCount());
    }
    CZavString Path(const wchar_t* name) const { return CZavString((m_dir + name).c_str()); }
    ZavTest::CTempFolder m_folder;
    std::wstring m_dir; // with its trailing backslash
};

std::vector<std::wstring> List(const CZavString& folder, int flags)
{
    CZavArray<CZavString> names;
    EXPECT_TRUE(CZavFileSystem::GetDirectoryFiles(folder, flags, names));
    std::vector<std::wstring> out;
    for (int i = 0; i < names.GetCount(); ++i)
        out.push_back(W(names[i]));
    std::sort(out.begin(), out.end());
    return out;
}
}

using FileTest = TempFolder;

TEST_F(FileTest, CreateOpenReplaceReadWriteSeek)
{
    CZavString p = Path(L"a.bin");
    {
        CZavFile f(p, CZavFile::ModeRead);
        EXPECT_FALSE(f.Open());
    }
    {
        CZavFile f(p, CZavFile::ModeWrite);
        ASSERT_TRUE(f.Create());
        EXPECT_TRUE(f.Write("hello", 5));
        EXPECT_TRUE(f.Write("", 0));
        f.Close();
        f.Close(); // a second close is harmless
    }
    {
        CZavFile f(p, CZavFile::ModeWrite);
        EXPECT_FALSE(f.Create());
    }
    {
        CZavFile f(p, CZavFile::ModeRead);
        ASSERT_TRUE(f.Open());
        EXPECT_EQ(5u, f.Size());
        char buf[8] = {};
        EXPECT_TRUE(f.Seek(CZavFile::SeekBegin, 1));
        EXPECT_EQ(3u, f.Read(buf, 3));
        EXPECT_STREQ("ell", buf);
        EXPECT_TRUE(f.Seek(CZavFile::SeekEnd, 0));
        EXPECT_EQ(0u, f.Read(buf, 3));
        EXPECT_TRUE(f.Seek(7, 0)); // an unknown type counts as from the beginning
        EXPECT_EQ(5u, f.Read(buf, 8));
        EXPECT_FALSE(f.Write("x", 1)); // read mode cannot write
    }
    {
        CZavFile f(p, CZavFile::ModeWrite);
        ASSERT_TRUE(f.Replace());
        f.Close();
        CZavFile r(p, CZavFile::ModeRead);
        ASSERT_TRUE(r.Open());
        EXPECT_EQ(0u, r.Size());
    }
}

TEST_F(FileTest, DirectoryListingHasNoDotEntries)
{
    CreateDirectoryW((m_dir + L"sub").c_str(), nullptr);
    for (const wchar_t* n : {L"one.txt", L"two.txt"})
    {
        CZavFile f(Path(n), CZavFile::ModeWrite);
        ASSERT_TRUE(f.Create());
    }
    CZavString dir(m_dir.c_str());
    EXPECT_EQ((std::vector<std::wstring>{L"sub"}), List(dir, 1));
    EXPECT_EQ((std::vector<std::wstring>{L"one.txt", L"two.txt"}), List(dir, 2));
    EXPECT_EQ((std::vector<std::wstring>{L"one.txt", L"sub", L"two.txt"}), List(dir, 3));
    EXPECT_TRUE(List(dir, 0).empty());
    EXPECT_TRUE(List(Path(L"missing\\"), 3).empty());
    // An empty sub-folder lists nothing, not "." and "..".
    EXPECT_TRUE(List(Path(L"sub\\"), 3).empty());
}

TEST(Dll, LoadFindByWideNameUnload)
{
    CZavDll dll;
    EXPECT_FALSE(dll.Unload());
    ASSERT_TRUE(dll.Load(CZavString(L"TestDll.dll"), GetAppDir()));
    typedef int (*AnswerFn)();
    AnswerFn answer = reinterpret_cast<AnswerFn>(dll.GetProcAddressW(CZavString(L"TestDllAnswer")));
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(42, answer());
    EXPECT_EQ(nullptr, dll.GetProcAddressW(CZavString(L"testdllanswer")));
    EXPECT_EQ(nullptr, dll.GetProcAddressW(CZavString(L"Missing")));
    EXPECT_TRUE(dll.Unload());
    CZavDll missing;
    EXPECT_FALSE(missing.Load(CZavString(L"NoSuch.dll"), GetAppDir()));
}

// A second Load lets the first module go: one Unload then maps the DLL out.
TEST(Dll, LoadTwiceHoldsOneReference)
{
    ASSERT_EQ(nullptr, GetModuleHandleW(L"TestDll.dll"));
    CZavDll dll;
    ASSERT_TRUE(dll.Load(CZavString(L"TestDll.dll"), GetAppDir()));
    ASSERT_TRUE(dll.Load(CZavString(L"TestDll.dll"), GetAppDir()));
    EXPECT_NE(nullptr, GetModuleHandleW(L"TestDll.dll"));
    EXPECT_TRUE(dll.Unload());
    EXPECT_EQ(nullptr, GetModuleHandleW(L"TestDll.dll"));
    EXPECT_FALSE(dll.Unload());
}

TEST(AppDir, CachedWithTrailingBackslash)
{
    CZavString a = GetAppDir(), b = GetAppDir();
    EXPECT_TRUE(a == b);
    ASSERT_GT(a.GetLength(), 0);
    EXPECT_EQ(L'\\', W(a).back());
    EXPECT_NE(std::wstring::npos, W(a).find(L"bin"));
}

TEST(Time, UnixRoundTripAndFormat)
{
    CZavTime epoch(0u);
    EXPECT_EQ(70, epoch.m_nYear); // the tests pin TZ to UTC
    EXPECT_EQ(0, epoch.m_nMon);
    EXPECT_EQ(1, epoch.m_nMday);
    EXPECT_EQ(0u, epoch.GetUnixTime());
    CZavTime t(1700000000u);
    EXPECT_EQ(1700000000u, t.GetUnixTime());
    EXPECT_EQ(L"2023-11-14 22:13:20", W(t.ToString(CZavString(L"%Y-%m-%d %H:%M:%S"))));
    CZavTime now;
    EXPECT_GT(now.GetUnixTime(), 1700000000u);
}

namespace
{
// Unix times that every zone must bring back: the ends of the range, the epoch, and the
// hours around the changes of the clocks of 2023 in the eastern United States.
std::vector<unsigned int> RoundTripTimes()
{
    std::vector<unsigned int> times = {0u, 1u, 18000u, 86399u, 86400u, 951782400u, 1000000000u, 1700000000u,
                                       0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
    for (unsigned int t = 1678600800u - 7200u; t <= 1678600800u + 7200u; t += 900u)
        times.push_back(t); // 12 March 2023, 07:00 UTC
    for (unsigned int t = 1699164000u - 7200u; t <= 1699164000u + 7200u; t += 900u)
        times.push_back(t); // 5 November 2023, 06:00 UTC
    unsigned int x = 12345u;
    for (int i = 0; i < 300; ++i)
    {
        x = x * 1103515245u + 12345u;
        times.push_back(x);
    }
    return times;
}

long ZoneBias()
{
    TIME_ZONE_INFORMATION tz;
    GetTimeZoneInformation(&tz);
    return tz.Bias;
}
} // namespace

// Runs in every zone: CTest runs it once more under the eastern United States' zone
// (Wine takes the zone from TZ when the process starts).
TEST(TimeZone, EveryTimeRoundTrips)
{
    // The zone asked for really is in force, daylight saving included.
    wchar_t expected[16] = {};
    if (GetEnvironmentVariableW(L"ZAV_EXPECT_BIAS", expected, 16))
    {
        ASSERT_EQ(_wtol(expected), ZoneBias());
        EXPECT_EQ(1, CZavTime(1688169600u).m_nIsDst); // 1 July 2023
        EXPECT_EQ(0, CZavTime(1673000000u).m_nIsDst); // 6 January 2023
    }
    for (unsigned int t : RoundTripTimes())
        EXPECT_EQ(t, CZavTime(t).GetUnixTime()) << "unix time " << t << " under bias " << ZoneBias();
    // The epoch's local fields are the zone's offset away from midnight of 1 January 1970.
    TIME_ZONE_INFORMATION tz;
    GetTimeZoneInformation(&tz);
    CZavTime epoch(0u);
    long long day = epoch.m_nYear < 70 ? -1 : epoch.m_nYday;
    long long local = day * 86400LL + epoch.m_nHour * 3600LL + epoch.m_nMin * 60LL + epoch.m_nSec;
    EXPECT_EQ(-60LL * (tz.Bias + (epoch.m_nIsDst ? tz.DaylightBias : tz.StandardBias)), local);
}

// At most 254 characters: a longer text keeps its beginning.
TEST(Time, ToStringHoldsAtMost254Characters)
{
    CZavTime t(1700000000u);
    for (size_t length : {253u, 254u, 255u, 300u})
    {
        std::wstring format(length, L'x');
        CZavString text = t.ToString(CZavString(format.c_str()));
        EXPECT_EQ(static_cast<int>(std::min<size_t>(length, 254)), text.GetLength()) << length;
    }
    std::wstring longYear = std::wstring(250, L'y') + L"%Y";
    EXPECT_EQ(std::wstring(250, L'y') + L"2023", W(t.ToString(CZavString(longYear.c_str()))));
}
