// The Uvo account's tables that need no server: status words, texts and icon files, and
// the protection of the stored password digest.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "UvoAccount.h"
#include "XStatus.h"
#include "ZavSync.h"

namespace
{

TEST(UvoStatusWords, EachStatusGoesOutAsItsWord)
{
    const struct
    {
        unsigned int status;
        uint16_t word;
    } cases[] = {{2, 0x0000},  {3, 0x0100},  {4, 0x0100},  {5, 0x0020},  {6, 0x3000}, {7, 0x4000},
                 {8, 0x5000},  {9, 0x6000},  {10, 0x2001}, {11, 0x0001}, {12, 0x0004}, {13, 0x0010},
                 {14, 0x0002}, {0, 0xFFFF},  {1, 0xFFFF},  {15, 0xFFFF}};
    for (const auto& c : cases)
        EXPECT_EQ(c.word, StatusToWire(c.status)) << c.status;
}

TEST(UvoStatusWords, ReceivedWordsAreTestedInTheirOrder)
{
    const struct
    {
        uint16_t word;
        unsigned int status;
    } cases[] = {{0x0000, 2},  {0x0011, 13}, {0x0005, 12}, {0x2001, 10}, {0x0120, 5},  {0x0100, 3}, {0x0101, 11},
                 {0x3000, 6},  {0x4000, 7},  {0x5000, 8},  {0x6000, 9},  {0x0001, 11}, {0x0004, 12}, {0x0010, 13},
                 {0x0002, 14}, {0x0006, 12}, {0x0012, 14}, {0x7000, 2},  {0x3001, 11}};
    for (const auto& c : cases)
        EXPECT_EQ(c.status, WireToStatus(c.word)) << std::hex << c.word;
    // Every status that goes out comes back as itself, except the two invisibles.
    for (unsigned int status = 2; status <= 14; ++status)
        EXPECT_EQ(status == 4 ? 3u : status, WireToStatus(StatusToWire(status))) << status;
}

TEST(UvoTexts, BuiltInEnglishTextsByIdAndNothingBeyond)
{
    const struct
    {
        int id;
        const char* text;
    } cases[] = {{0, "Update contact list"},
                 {14, "Offline"},
                 {38, "Authorization request: "},
                 {116, "Server pause"},
                 {123, "Invalid UIN or password"},
                 {155, "Your account used on another computer"},
                 {157, "OK"},
                 {158, "Cancel"}};
    for (const auto& c : cases)
    {
        CZavString text;
        ASSERT_TRUE(GetBuiltInText(c.id, text)) << c.id;
        EXPECT_EQ(CZavString(c.text, 65001u), text) << c.id;
    }
    for (int id = 0; id <= 158; ++id)
    {
        CZavString text;
        EXPECT_TRUE(GetBuiltInText(id, text) && text.GetLength() > 0) << id;
    }
    CZavString untouched(L"keep");
    EXPECT_FALSE(GetBuiltInText(159, untouched));
    EXPECT_FALSE(GetBuiltInText(-1, untouched));
    EXPECT_EQ(CZavString(L"keep"), untouched);
}

TEST(UvoIcons, TableHasItsFilesInPositionOrder)
{
    EXPECT_STREQ(L"uvo_status_offline.png", GetUvoIconFile(0));
    EXPECT_STREQ(L"uvo_xstatus_mode.png", GetUvoIconFile(20));
    EXPECT_STREQ(L"uvo_priv_st_vis4all.png", GetUvoIconFile(57));
    EXPECT_STREQ(L"uvo_proto.png", GetUvoIconFile(73));
    EXPECT_STREQ(L"uvo_opt_additional.png", GetUvoIconFile(75));
    EXPECT_STREQ(L"uvo_opt_additional.png", GetUvoIconFile(500)); // beyond: the last one
}

TEST(UvoPassword, DigestIsStoredProtectedAndBothFormsRead)
{
    const uint8_t digest[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    CZavArray<uint8_t> stored(64);
    ASSERT_TRUE(ProtectPasswordDigest(digest, stored));
    ASSERT_GT(stored.GetCount(), 16);
    // The digest does not appear in what is stored.
    bool inClear = false;
    for (int i = 0; i + 16 <= stored.GetCount(); ++i)
        inClear = inClear || memcmp(&stored[i], digest, 16) == 0;
    EXPECT_FALSE(inClear);
    uint8_t back[16] = {};
    ASSERT_TRUE(UnprotectPasswordDigest(&stored[0], stored.GetCount(), back));
    EXPECT_EQ(0, memcmp(digest, back, 16));
    // An older plain value still reads; damaged protected data does not.
    uint8_t plain[16] = {};
    ASSERT_TRUE(UnprotectPasswordDigest(digest, 16, plain));
    EXPECT_EQ(0, memcmp(digest, plain, 16));
    stored[stored.GetCount() - 5] ^= 0x5A; // inside the signature at the end
    uint8_t damaged[16] = {};
    EXPECT_FALSE(UnprotectPasswordDigest(&stored[0], stored.GetCount(), damaged));
    EXPECT_FALSE(UnprotectPasswordDigest(digest, 10, damaged));
}

TEST(UvoSequence, FlapNumbersWrapAfter0x8000)
{
    CUvoAccount account;
    account.m_nFlapSequence = 0x7FFF;
    EXPECT_EQ(0x8000u, account.NextFlapSequence());
    EXPECT_EQ(0u, account.NextFlapSequence());
    EXPECT_EQ(1u, account.NextFlapSequence());
}

} // namespace

#include "ClientDetector.h"

namespace
{

// A user-info chain with direct-connection data (version at 9, three values at 23..34)
// and full capabilities.
CTlvChain UserInfo(uint16_t version, uint32_t dc1, const std::vector<std::string>& caps, bool withDc = true)
{
    CTlvChain chain;
    if (withDc)
    {
        uint8_t dc[37] = {};
        dc[9] = static_cast<uint8_t>(version >> 8);
        dc[10] = static_cast<uint8_t>(version);
        for (int i = 0; i < 4; ++i)
            dc[23 + i] = static_cast<uint8_t>(dc1 >> (24 - 8 * i));
        chain.Add(CTlv(0x000C, static_cast<uint16_t>(sizeof dc), dc));
    }
    std::string bytes;
    for (const std::string& hex : caps)
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes += static_cast<char>(strtol(hex.substr(i, 2).c_str(), nullptr, 16));
    if (!bytes.empty())
        chain.Add(CTlv(0x000D, static_cast<uint16_t>(bytes.size()), reinterpret_cast<const uint8_t*>(bytes.data())));
    return chain;
}

std::vector<unsigned short> Units(const std::wstring& text)
{
    return std::vector<unsigned short>(text.begin(), text.end());
}

int32_t Picture(const CZavString& file, void* context)
{
    static_cast<std::vector<CZavString>*>(context)->push_back(file);
    return 100 + static_cast<int32_t>(static_cast<std::vector<CZavString>*>(context)->size());
}

const char kTyping[] = "563FC8090B6F41BD9F79422609DFA2F3";
const char kMiranda[] = "4D6972616E64614D0000000000000000";
const char kUnknown[] = "0102030405060708090A0B0C0D0E0F10";

TEST(UvoClientDetector, RulesAreReadAndTriedInFileOrder)
{
    const std::wstring rules = L"; comment\r\n"
                               L"[Miranda]\r\nNAME=Miranda\r\ncaps=4d6972616e64614d\r\npic=miranda.png\r\n"
                               L"[exact]\r\nname=exact\r\ncaps=!563fc8090b6f41, 0102\r\n"
                               L"[version]\r\nname=v9\r\nprotover=9\r\ndcinfo1=FFFFFF42\r\n"
                               L"[noname]\r\ncaps=\r\npic=dropped.png\r\n"
                               L"[not typing]\r\nname=plain\r\ncaps=\r\nnocaps=563fc8090b6f41bd\r\n"
                               L"[any]\r\nname=any\r\npic=any.png\r\n"
                               L"[never]\r\nname=never\r\n";
    std::vector<unsigned short> text = Units(rules);
    std::vector<CZavString> pictures;
    CClientDetector detector;
    detector.Parse(text.data(), static_cast<int>(text.size()), Picture, &pictures);
    ASSERT_EQ(6, detector.GetCount());
    EXPECT_EQ(CZavString(L"miranda"), detector[0].m_name); // lower case
    EXPECT_EQ(8, detector[0].m_caps[0].length);
    EXPECT_EQ(101, detector[0].m_picture);
    EXPECT_EQ(-1, detector[1].m_picture);
    ASSERT_EQ(3u, pictures.size()); // the nameless definition's picture is registered but dropped
    EXPECT_EQ(CZavString(L"Clients\\miranda.png"), pictures[0]);

    CCapabilityTable table;
    const struct
    {
        const char* what;
        CTlvChain info;
        int expected;
    } cases[] = {
        {"miranda caps", UserInfo(8, 0, {kMiranda, kTyping}), 0},
        {"exactly two with both", UserInfo(8, 0, {kTyping, kUnknown}), 1},
        {"three: not exact", UserInfo(8, 0, {kTyping, kUnknown, kUnknown}), 4},
        {"version and dc1", UserInfo(9, 0xFFFFFF42, {kTyping}), 2},
        {"version, wrong dc1", UserInfo(9, 0xFFFFFF43, {}), 4},
        {"some caps but no typing", UserInfo(8, 0, {kUnknown}), 3},
        {"no capabilities at all", UserInfo(8, 0, {}), 4},
        {"no direct-connection data", UserInfo(8, 0, {kMiranda}, false), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, detector.Identify(table, c.info)) << c.what;

    detector.Clear();
    EXPECT_EQ(0, detector.GetCount());
    EXPECT_EQ(-1, detector.Identify(table, UserInfo(8, 0, {kMiranda})));
}

TEST(UvoClientDetector, OnlyCrLfLinesCount)
{
    const struct
    {
        const wchar_t* text;
        int definitions;
    } cases[] = {{L"[a]\nname=a\n", 0}, {L"[a]\r\nname=a", 0}, {L"[a]\r\nname=a\r\n", 1}, {L"name=first\r\n", 1}};
    for (const auto& c : cases)
    {
        std::vector<unsigned short> text = Units(c.text);
        CClientDetector detector;
        detector.Parse(text.data(), static_cast<int>(text.size()), nullptr, nullptr);
        EXPECT_EQ(c.definitions, detector.GetCount()) << static_cast<int>(&c - cases);
    }
}

} // namespace

namespace
{
struct TXStatusWriter
{
    CXStatusTable* table;
    volatile long stop;
};

unsigned int WriteXStatusTexts(void* parameter)
{
    TXStatusWriter* w = static_cast<TXStatusWriter*>(parameter);
    const CZavString longTitle(L"A title long enough to need its own buffer every time it is set");
    for (unsigned int i = 0; !w->stop; ++i)
        w->table->SetTexts(3, (i & 1) ? longTitle : CZavString(L"t"), (i & 1) ? CZavString(L"x") : longTitle);
    return 0;
}
} // namespace

// The menus write the texts on the GUI thread while the account's thread reads them to answer.
TEST(UvoXStatusTable, TextsReadWhileAnotherThreadSetsThemAreWhole)
{
    CXStatusTable table;
    ASSERT_GT(table.GetCount(), 3);
    table.SetTexts(3, CZavString(L"t"), CZavString(L"A text"));
    TXStatusWriter writer = {&table, 0};
    CZavThread thread(L"xstatus writer", WriteXStatusTexts, &writer);
    thread.Resume();
    int torn = 0;
    for (int i = 0; i < 200000; ++i)
    {
        CZavString title, text;
        ASSERT_TRUE(table.GetTexts(3, title, text));
        bool shortTitle = title.GetLength() == 1;
        bool shortText = text.GetLength() == 1;
        if (shortTitle == shortText)
            ++torn;
    }
    writer.stop = 1;
    EXPECT_TRUE(thread.WaitTermination(5000));
    EXPECT_EQ(0, torn) << "a title from one setting and a text from another";
}
