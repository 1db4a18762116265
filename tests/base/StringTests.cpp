// CZavString: construction, comparison, editing, numbers, code pages and base64.
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>
#include "ZavString.h"

namespace
{
std::wstring W(CZavString s)
{
    return std::wstring(s.c_str(), s.GetLength());
}
CZavString S(const wchar_t* t) { return CZavString(t); }
}

TEST(ZavString, ConstructionFromNullAndLengths)
{
    EXPECT_EQ(0, CZavString(static_cast<const wchar_t*>(nullptr)).GetLength());
    EXPECT_EQ(0, CZavString(L"abc", 0).GetLength());
    EXPECT_EQ(0, CZavString(static_cast<const char*>(nullptr), 65001u).GetLength());
    const wchar_t withZero[] = {L'a', 0, L'b'};
    EXPECT_EQ(3, CZavString(withZero, 3).GetLength());
    EXPECT_EQ(L"-2147483648", W(CZavString(INT_MIN)));
    EXPECT_EQ(L"0", W(CZavString(0)));
    EXPECT_EQ(L"123", W(CZavString(123)));
}

TEST(ZavString, CompareOrder)
{
    struct { const wchar_t* a; const wchar_t* b; int expected; } cases[] = {
        {L"abc", L"abd", -1}, {L"abc", L"ab", 1}, {L"", L"", 0}, {L"ab", L"abc", -1},
        {L"abc", L"b", -1}, {L"B", L"a", -1}, {L"x", L"x", 0},
    };
    for (auto& c : cases)
    {
        CZavString a(c.a), b(c.b);
        int got = a < b ? -1 : (a > b ? 1 : 0);
        EXPECT_EQ(c.expected, got) << testing::PrintToString(std::wstring(c.a)) << " vs "
                                   << testing::PrintToString(std::wstring(c.b));
        EXPECT_EQ(c.expected == 0, a == b);
        EXPECT_EQ(c.expected != 0, a != b);
        EXPECT_EQ(c.expected <= 0, a <= b);
        EXPECT_EQ(c.expected >= 0, a >= b);
    }
    // Units compare unsigned: U+FFFF sorts after 'a'.
    const wchar_t high[] = {0xFFFF, 0};
    EXPECT_TRUE(S(L"a") < CZavString(high));
}

TEST(ZavString, SubstringFindRemove)
{
    CZavString hello(L"hello");
    EXPECT_EQ(L"ello", W(hello.Substring(1, 100)));
    EXPECT_EQ(L"", W(hello.Substring(5, 1)));
    EXPECT_EQ(L"", W(hello.Substring(-1, 2)));
    EXPECT_EQ(L"", W(hello.Substring(1, 0)));
    EXPECT_EQ(3, hello.Find(0, S(L"lo")));
    EXPECT_EQ(-1, hello.Find(4, S(L"lo")));
    EXPECT_EQ(0, hello.Find(-7, S(L"h")));
    EXPECT_EQ(-1, hello.Find(6, S(L"h")));
    EXPECT_EQ(2, hello.Find(2, CZavString()));

    struct { const wchar_t* text; const wchar_t* what; const wchar_t* expected; } cases[] = {
        {L"aabb", L"ab", L"ab"}, {L"abab", L"ab", L""}, {L"xyz", L"", L"xyz"},
        {L"a-b-c", L"-", L"abc"}, {L"none", L"q", L"none"},
    };
    for (auto& c : cases)
    {
        CZavString s(c.text);
        s.Remove(S(c.what));
        EXPECT_EQ(c.expected, W(s)) << "removing from " << testing::PrintToString(std::wstring(c.text));
    }
    CZavString joined = S(L"ab") + S(L"cd");
    joined += S(L"e");
    EXPECT_EQ(L"abcde", W(joined));
    EXPECT_EQ(L"c", W(joined[2]));
    EXPECT_EQ(0, joined[5].GetLength());
    EXPECT_EQ(0, joined[-1].GetLength());
    CZavString upper(L"MiXeD");
    upper.ToLower();
    EXPECT_EQ(L"mixed", W(upper));
}

// Find matches a pattern only up to its first zero unit; exactly that much must go, and a
// string removed from itself must not move the text under its own pattern.
TEST(ZavString, RemoveTakesExactlyWhatWasMatched)
{
    const wchar_t aZeroB[] = {L'a', 0, L'b'};
    const wchar_t zeroA[] = {0, L'a'};
    struct { const wchar_t* name; CZavString text; CZavString what; bool self; const wchar_t* expected; } cases[] = {
        {L"itself", S(L"abcabc"), CZavString(), true, L""},
        {L"pattern with a zero inside", S(L"xa"), CZavString(aZeroB, 3), false, L"x"},
        {L"pattern starting with a zero", S(L"abc"), CZavString(zeroA, 2), false, L"abc"},
        {L"pattern with a zero, two matches", S(L"axaya"), CZavString(aZeroB, 3), false, L"xy"},
    };
    for (auto& c : cases)
    {
        CZavString s(c.text);
        if (c.self)
            s.Remove(s);
        else
            s.Remove(c.what);
        EXPECT_EQ(c.expected, W(s)) << c.name;
        EXPECT_EQ(static_cast<int>(wcslen(c.expected)), s.GetLength()) << c.name;
    }
}

// Order over both lengths: texts that differ only after an embedded zero differ.
TEST(ZavString, CompareSeesPastEmbeddedZeros)
{
    const wchar_t aZero[] = {L'a', 0};
    const wchar_t aZeroB[] = {L'a', 0, L'b'};
    const wchar_t aZeroC[] = {L'a', 0, L'c'};
    struct { CZavString a; CZavString b; int expected; } cases[] = {
        {CZavString(aZero, 2), CZavString(aZeroB, 3), -1},
        {CZavString(aZeroC, 3), CZavString(aZeroB, 3), 1},
        {CZavString(aZeroB, 3), CZavString(aZeroB, 3), 0},
        {CZavString(aZero, 2), S(L"a"), 1},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const auto& c = cases[i];
        int got = c.a < c.b ? -1 : (c.a > c.b ? 1 : 0);
        EXPECT_EQ(c.expected, got) << "case " << i;
        EXPECT_EQ(c.expected == 0, c.a == c.b) << "case " << i;
    }
}

TEST(ZavString, ToLowerUsesTheSystemCaseMapping)
{
    struct { const wchar_t* text; const wchar_t* expected; } cases[] = {
        {L"\x041F\x0420\x0418\x0412\x0415\x0422", L"\x043F\x0440\x0438\x0432\x0435\x0442"},
        {L"\x0401\x0416 Ab1", L"\x0451\x0436 ab1"},
        {L"\x00C9T\x00C9", L"\x00E9t\x00E9"},
    };
    for (auto& c : cases)
    {
        CZavString s(c.text);
        s.ToLower();
        EXPECT_EQ(c.expected, W(s)) << testing::PrintToString(std::wstring(c.text));
    }
    const wchar_t withZero[] = {L'\x0414', 0, L'\x0414'};
    CZavString zero(withZero, 3);
    zero.ToLower();
    const wchar_t lowered[] = {L'\x0434', 0, L'\x0434'};
    EXPECT_TRUE(zero == CZavString(lowered, 3));
}

TEST(ZavString, Numbers)
{
    EXPECT_EQ(42u, S(L"  42xyz").Uint());
    EXPECT_EQ(0u, S(L"xyz").Uint());
    EXPECT_EQ(static_cast<unsigned int>(-5), S(L"-5").Uint());
    EXPECT_EQ(255u, S(L"ff").UintFromHex());
    EXPECT_EQ(0xABCDEF12u, S(L"abcdef123").UintFromHex());
    EXPECT_EQ(0u, S(L"zz").UintFromHex());
}

TEST(ZavString, CodePagesRoundTrip)
{
    // UTF-8 Cyrillic and a supplementary character survive 65001 both ways.
    const char utf8[] = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xF0\x9F\x98\x80";
    CZavString s(utf8, 65001u);
    EXPECT_EQ(9, s.GetLength());
    char* back = s.GetBuffer(65001);
    EXPECT_STREQ(utf8, back);
    s.FreeBuffer(back);
    // The same word in code page 1251.
    const char cp1251[] = "\xCF\xF0\xE8\xE2\xE5\xF2";
    CZavString c(cp1251, 1251u);
    EXPECT_TRUE(c == CZavString(utf8, 12, 65001u));
    char* b1251 = c.GetBuffer(1251);
    EXPECT_STREQ(cp1251, b1251);
    c.FreeBuffer(b1251);
    // The device's ANSI code page is 1251 too.
    char* ansi = c.GetBuffer(0);
    EXPECT_STREQ(cp1251, ansi);
    c.FreeBuffer(ansi);
    // Explicit length cuts at the first zero among the converted units.
    const char trailing[] = {'a', 'b', 0, 'c', 0, 0};
    EXPECT_EQ(L"ab", W(CZavString(trailing, 6, 65001u)));
    char* empty = CZavString().GetBuffer(65001);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, empty[0]);
    CZavString().FreeBuffer(empty);
}

TEST(ZavString, ZeroTerminatedViewIsStable)
{
    CZavString e;
    EXPECT_EQ(0, static_cast<unsigned short*>(e)[0]);
    EXPECT_EQ(0, static_cast<unsigned short*>(e)[0]);
    EXPECT_EQ(0, e.GetLength());
    CZavString s(L"shared");
    unsigned short* first = s;
    unsigned short* second = s;
    EXPECT_EQ(first, second);
    EXPECT_EQ(6, s.GetLength());
    // Several threads reading the view of one global string see the same block.
    std::vector<std::thread> readers;
    std::vector<unsigned short*> seen(8);
    for (int i = 0; i < 8; ++i)
        readers.emplace_back([&, i] { seen[i] = s; });
    for (auto& t : readers)
        t.join();
    for (auto* p : seen)
        EXPECT_EQ(first, p);
}

TEST(ZavString, Base64)
{
    struct { const char* bytes; const wchar_t* text; } encode[] = {
        {"abc", L"YWJj"}, {"a", L"YQ=="}, {"ab", L"YWI="}, {"", L""},
        {"user:password", L"dXNlcjpwYXNzd29yZA=="},
    };
    for (auto& c : encode)
    {
        CZavString enc = CZavString::GetBase64EncodedString(reinterpret_cast<const unsigned char*>(c.bytes),
                                                            static_cast<int>(strlen(c.bytes)));
        EXPECT_EQ(c.text, W(enc));
        EXPECT_EQ(c.text, W(CZavString(c.bytes, 65001u).GetBase64EncodedString()));
    }
    EXPECT_EQ(0, CZavString::GetBase64EncodedString(nullptr, 3).GetLength());
    // All bits of the last character that no byte fills are zero.
    const unsigned char ff[] = {0xFF};
    EXPECT_EQ(L"/w==", W(CZavString::GetBase64EncodedString(ff, 1)));

    struct { const wchar_t* text; const wchar_t* expected; } decode[] = {
        {L"YW\r\nJj", L"abc"}, {L"YW=j", L"a"}, {L"Y", L""}, {L"YW*j", L""},
        {L"YWJj", L"abc"}, {L"YQ==", L"a"}, {L"YWI=", L"ab"}, {L"", L""},
        {L"YWJjZA==", L"abcd"}, {L"YWJj\nZGVm", L"abcdef"}, {L"YQ==ZZZZ", L"a"},
        // A unit above the byte range is outside the alphabet, whatever its low byte.
        {L"YW\x0143j", L""},
    };
    for (auto& c : decode)
        EXPECT_EQ(c.expected, W(S(c.text).GetBase64DecodedString())) << testing::PrintToString(std::wstring(c.text));
}

// Several threads whose decodes are the first of the process all get the bytes: the
// decoding table is never seen half built. CTest also runs this alone in a fresh process,
// where these really are the first decodes.
TEST(Base64FirstUse, ConcurrentFirstDecodesAllSucceed)
{
    const int kThreads = 8;
    volatile long go = 0;
    std::vector<std::wstring> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&results, &go, t] {
            while (!go)
            {
            }
            results[t] = W(S(L"YWJjZGVmZ2hpams=").GetBase64DecodedString());
        });
    go = 1;
    for (auto& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(L"abcdefghijk", results[t]) << "thread " << t;
}
