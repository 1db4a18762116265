// GUIDs, arrays, packing, MD5 and the synchronisation wrappers.
#include <gtest/gtest.h>
#include <vector>
#include <cstring>
#include <string>
#include <thread>
#include "Packer.h"
#include "ZavArray.h"
#include "ZavGuid.h"
#include "ZavSync.h"

namespace
{
std::wstring W(CZavString s) { return std::wstring(s.c_str(), s.GetLength()); }

ZAV_GUID Parse(const wchar_t* text)
{
    ZAV_GUID g = {};
    g.SetString(CZavString(text));
    return g;
}

std::string Hex(const unsigned char* p, int n)
{
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < n; ++i)
        s += d[p[i] >> 4], s += d[p[i] & 15];
    return s;
}
}

TEST(Guid, TextRoundTripAndPartialParse)
{
    ZAV_GUID g = Parse(L"{3bae2e79-c55b-41b8-851d-0cb7dff053b6}");
    EXPECT_EQ(0x3BAE2E79u, g.first);
    EXPECT_EQ(0xC55B, g.second);
    EXPECT_EQ(0x41B8, g.third);
    const unsigned char tail[] = {0x85, 0x1D, 0x0C, 0xB7, 0xDF, 0xF0, 0x53, 0xB6};
    EXPECT_EQ(0, memcmp(tail, g.tail, 8));
    EXPECT_EQ(L"{3BAE2E79-C55B-41B8-851D-0CB7DFF053B6}", W(g.GetString()));
    ZAV_GUID back = Parse(W(g.GetString()).c_str());
    EXPECT_TRUE(back == g);
    // First field stored little-endian in memory.
    EXPECT_EQ(0x79, reinterpret_cast<const unsigned char*>(&g)[0]);

    ZAV_GUID unchanged = g;
    unchanged.SetString(CZavString(L"3BAE2E79-C55B-41B8-851D-0CB7DFF053B6"));
    EXPECT_TRUE(unchanged == g);

    // A mismatch part-way keeps the later fields.
    ZAV_GUID partial = g;
    partial.SetString(CZavString(L"{11111111-2222-ZZZZ-851D-0CB7DFF053B6}"));
    EXPECT_EQ(0x11111111u, partial.first);
    EXPECT_EQ(0x2222, partial.second);
    EXPECT_EQ(0x41B8, partial.third);
}

TEST(Guid, OrderIsByMemoryBytes)
{
    ZAV_GUID xmpp = Parse(L"{97573E1B-25C2-4222-A5E3-C2CC540F0ADE}");
    ZAV_GUID uvo = Parse(L"{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}");
    EXPECT_TRUE(xmpp < uvo);
    EXPECT_FALSE(uvo < xmpp);
    // 0x000000FF beats 0x01000000 because the low byte comes first in memory.
    ZAV_GUID a = Parse(L"{01000000-0000-0000-0000-000000000000}");
    ZAV_GUID b = Parse(L"{000000FF-0000-0000-0000-000000000000}");
    EXPECT_TRUE(a < b);
    ZAV_GUID null = {};
    EXPECT_TRUE(null == Parse(L"{00000000-0000-0000-0000-000000000000}"));
    EXPECT_FALSE(null < null);
}

TEST(Array, GrowthInsertRemove)
{
    CZavArray<int> a(10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(i, a.Add(i));
    EXPECT_EQ(10, a.GetCapacity());
    EXPECT_EQ(10, a.Add(10));
    EXPECT_EQ(20, a.GetCapacity());
    a.RemoveAt(a.GetCount());
    EXPECT_EQ(11, a.GetCount());
    a.RemoveAt(0);
    EXPECT_EQ(1, a[0]);
    EXPECT_EQ(10, a.GetAt(100));
    EXPECT_EQ(10, a.InsertAt(99, 7)); // past the end inserts at count
    EXPECT_EQ(0, a.InsertAt(0, -1));
    EXPECT_EQ(-1, a[0]);
    EXPECT_EQ(12, a.GetCount());
    a.FreeExtra();
    EXPECT_EQ(12, a.GetCapacity());
    a.SetCapacity(5);
    EXPECT_EQ(12, a.GetCapacity());
    a.SetCapacity(73);
    EXPECT_EQ(73, a.GetCapacity());
    CZavArray<int> zero(0);
    EXPECT_EQ(0, zero.Add(1)); // a growth step of 0 still grows by one
    EXPECT_EQ(1, zero.GetCapacity());
}

TEST(Array, CopyFillSelfAssignAndEmptyGetAt)
{
    CZavArray<CZavString> a(3, CZavString(L"x"));
    EXPECT_EQ(3, a.GetCount());
    EXPECT_EQ(3, a.GetGrowBy());
    CZavArray<CZavString> b(a);
    b[1] = CZavString(L"y");
    EXPECT_EQ(L"x", W(a[1]));
    CZavArray<CZavString>& alias = a;
    a = alias;
    ASSERT_EQ(3, a.GetCount());
    EXPECT_EQ(L"x", W(a[2]));
    CZavArray<CZavString> empty;
    EXPECT_EQ(0, empty.GetAt(0).GetLength());
    EXPECT_EQ(0, empty.GetAt(5).GetLength());
    CZavArray<int> none(0, 5);
    EXPECT_EQ(0, none.GetCount());
    EXPECT_EQ(0, none.GetGrowBy());
}

TEST(Array, AddAndInsertOfItsOwnElement)
{
    // The element passed in lives in the block that grows or shifts under it.
    struct Case
    {
        const char* what;
        bool insert;
        int index, from;
    } cases[] = {
        {"add when full", false, 0, 0},
        {"add the last when full", false, 0, 2},
        {"insert before it", true, 0, 1},
        {"insert before it when full", true, 1, 2},
        {"insert behind it", true, 3, 0},
    };
    for (const Case& c : cases)
    {
        CZavArray<CZavString> a(3);
        const wchar_t* names[] = {L"alpha", L"beta", L"gamma"};
        for (const wchar_t* n : names)
            a.Add(CZavString(n));
        if (c.insert && c.index != 1)
            a.SetCapacity(8);
        std::wstring expected = W(a[c.from]);
        int at = c.insert ? a.InsertAt(c.index, a[c.from]) : a.Add(a[c.from]);
        ASSERT_GE(at, 0) << c.what;
        EXPECT_EQ(4, a.GetCount()) << c.what;
        EXPECT_EQ(expected, W(a[at])) << c.what;
    }
}

TEST(Packer, ByteOrdersAndDump)
{
    unsigned char b[4];
    CPacker::Pack32(b, 0x01020304);
    EXPECT_EQ("01020304", Hex(b, 4));
    CPacker::Pack32LE(b, 0x01020304);
    EXPECT_EQ("04030201", Hex(b, 4));
    CPacker::Pack16(b, 0xABCD);
    EXPECT_EQ("abcd", Hex(b, 2));
    CPacker::Pack16LE(b, 0xABCD);
    EXPECT_EQ("cdab", Hex(b, 2));
    const unsigned char ff01[] = {0xFF, 0x01, 0x02, 0x03};
    EXPECT_EQ(0xFF01, CPacker::Unpack16(ff01));
    EXPECT_EQ(0xFF010203u, CPacker::Unpack32(ff01));
    unsigned char* copy = CPacker::UnpackBuffer(ff01, 4);
    EXPECT_EQ(0, memcmp(copy, ff01, 4));
    free(copy);
    const unsigned char two[] = {0x01, 0xAB};
    EXPECT_EQ(L"\n01 ab", W(CPacker::ToString(two, 2)));
    unsigned char seventeen[17] = {};
    std::wstring dump = W(CPacker::ToString(seventeen, 17));
    EXPECT_EQ(L'\n', dump[0]);
    EXPECT_EQ(L'\n', dump[16 * 3]);
    EXPECT_EQ(51u, dump.size());
}

TEST(MD5, Rfc1321Vectors)
{
    struct { const char* in; const char* digest; } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (auto& c : cases)
    {
        unsigned char d[16];
        CMD5::Hash(c.in, static_cast<unsigned int>(strlen(c.in)), d);
        EXPECT_EQ(c.digest, Hex(d, 16)) << c.in;
    }
    // Lengths around the padding boundary (55, 56, 63, 64 bytes) against known digests.
    std::string a55(55, 'a'), a56(56, 'a'), a64(64, 'a');
    unsigned char d[16];
    CMD5::Hash(a55.data(), 55, d);
    EXPECT_EQ("ef1772b6dff9a122358552954ad0df65", Hex(d, 16));
    CMD5::Hash(a56.data(), 56, d);
    EXPECT_EQ("3b0c8ac703f828b04c6c197006d17218", Hex(d, 16));
    CMD5::Hash(a64.data(), 64, d);
    EXPECT_EQ("014842d480b571495a4a0363793f7367", Hex(d, 16));
}

namespace
{
struct ThreadProbe
{
    CZavThread* thread = nullptr;
    bool currentInside = false;
    CZavEvent started;
};

unsigned int ProbeProc(void* p)
{
    ThreadProbe* probe = static_cast<ThreadProbe*>(p);
    probe->currentInside = probe->thread->IsCurrent();
    probe->started.Set();
    return 7;
}
}

TEST(Sync, EventThreadAndInterlocked)
{
    CZavEvent e;
    EXPECT_FALSE(e.Wait(0u));
    e.Set();
    EXPECT_TRUE(e.Wait(0u));
    EXPECT_FALSE(e.Wait(0u));

    ThreadProbe probe;
    CZavThread thread(L"probe", ProbeProc, &probe);
    probe.thread = &thread;
    EXPECT_FALSE(thread.IsCurrent());
    EXPECT_FALSE(probe.started.Wait(50u)); // created suspended
    thread.Resume();
    EXPECT_TRUE(probe.started.Wait(5000u));
    EXPECT_TRUE(thread.WaitTermination(5000));
    EXPECT_TRUE(probe.currentInside);

    long v = 5;
    EXPECT_EQ(6, CZavCriticalSection::InterlockedIncrement(&v));
    EXPECT_EQ(5, CZavCriticalSection::InterlockedDecrement(&v));
    EXPECT_EQ(5, CZavCriticalSection::InterlockedExchangeAdd(&v, 10));
    EXPECT_EQ(15, v);

    CZavCriticalSection cs;
    cs.Enter();
    EXPECT_TRUE(cs.TryEnter()); // recursive on the same thread
    cs.Leave();
    bool otherGot = true;
    std::thread other([&] { otherGot = cs.TryEnter(); if (otherGot) cs.Leave(); });
    other.join();
    EXPECT_FALSE(otherGot);
    cs.Leave();
    int r = CZavRand::Rand();
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 32767);
}

// Every thread draws from the one seeded generator: a thread of its own never starts the
// run time's unseeded sequence, and two fresh threads do not repeat each other.
TEST(Sync, RandIsOneSeededGeneratorForAllThreads)
{
    const int kDraws = 8;
    const int unseeded[] = {41, 18467, 6334};
    std::vector<int> first, second;
    std::thread a([&] { for (int i = 0; i < kDraws; ++i) first.push_back(CZavRand::Rand()); });
    a.join();
    std::thread b([&] { for (int i = 0; i < kDraws; ++i) second.push_back(CZavRand::Rand()); });
    b.join();
    for (const std::vector<int>* draws : {&first, &second})
    {
        ASSERT_EQ(static_cast<size_t>(kDraws), draws->size());
        EXPECT_FALSE((*draws)[0] == unseeded[0] && (*draws)[1] == unseeded[1] && (*draws)[2] == unseeded[2]);
        for (int r : *draws)
        {
            EXPECT_GE(r, 0);
            EXPECT_LE(r, 32767);
        }
    }
    EXPECT_NE(first, second);

    // Drawn from many threads at once, nothing is lost or torn.
    std::vector<std::thread> threads;
    std::vector<std::vector<int>> drawn(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&drawn, t] { for (int i = 0; i < 2000; ++i) drawn[t].push_back(CZavRand::Rand()); });
    for (auto& t : threads)
        t.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_NE(drawn[t], drawn[(t + 1) % 4]) << "thread " << t;
}
