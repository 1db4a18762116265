// The Uvo account's tables that need no server: status words, texts and icon files, and
// the protection of the stored password digest.
#include <gtest/gtest.h>
#include <string.h>
#include "UvoAccount.h"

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
