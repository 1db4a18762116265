#include <gtest/gtest.h>
#include "AlertPack.h"
#include "SkinTestUtil.h"

using namespace SkinTest;

TEST(AlertsIni, ParseTable)
{
    struct Case { const char* what; std::string text; bool ok; const wchar_t* third; unsigned int codes[3]; };
    const std::string h = "[ZavAlerts]\r\n";
    const Case cases[] = {
        { "three records", h + "In=in.wav 1111\r\nOut=out.wav 0\r\nOnline=on.wav 11\r\n", true, L"P\\on.wav",
          { 15, 0, 3 } },
        { "third record ends the file", h + "a=1.wav 1\nb=2.wav 01\nc=3.wav 001", true, L"P\\3.wav", { 1, 2, 4 } },
        { "keys are not read, tabs are white space", h + "x y z=1.wav\t\t101\r\n==2.wav 01\r\n=3.wav 0", true,
          L"P\\3.wav", { 5, 2, 0 } },
        { "text after the third record is ignored", h + "a=1.wav 1\r\nb=2.wav 1\r\nc=3.wav 1\r\nd=4.wav 1\r\n", true,
          L"P\\3.wav", { 1, 1, 1 } },
        { "an empty file name", h + "a= 1\r\nb=2.wav 1\r\nc=3.wav 1", true, L"P\\3.wav", { 1, 1, 1 } },
        { "only two records", h + "a=1.wav 1\r\nb=2.wav 1\r\n", false, nullptr, {} },
        { "second code at the end", h + "a=1.wav 1\r\nb=2.wav 1", false, nullptr, {} },
        { "name runs to the end", h + "a=1.wav 1\r\nb=2.wav 1\r\nc=3.wav", false, nullptr, {} },
        { "wrong header", "[ZavAlert]\r\n a=1.wav 1\r\nb=2.wav 1\r\nc=3.wav 1", false, nullptr, {} },
        { "header without line end", "[ZavAlerts]a=1.wav 1\r\nb=2.wav 1\r\nc=3.wav 1", false, nullptr, {} },
        { "header only", h, false, nullptr, {} },
        { "a name too long for a path", h + "a=" + std::string(300, 'n') + " 1\r\nb=2.wav 1\r\nc=3.wav 1", false,
          nullptr, {} },
        { "a code too long for its buffer", h + "a=1.wav " + std::string(300, '1') + "\r\nb=2.wav 1\r\nc=3.wav 1",
          false, nullptr, {} },
    };
    for (const Case& c : cases)
    {
        CAlertList list;
        list.Add(CAlertRecord());
        bool ok = ParseAlertsText(c.text.data(), static_cast<unsigned int>(c.text.size()), L"P\\", list);
        EXPECT_EQ(c.ok, ok) << c.what;
        if (!ok)
        {
            EXPECT_EQ(0, list.GetCount()) << c.what;
            continue;
        }
        ASSERT_EQ(3, list.GetCount()) << c.what;
        EXPECT_STREQ(c.third, list[2].m_strSoundFile.c_str()) << c.what;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(c.codes[i], list[i].m_nVibraCode) << c.what << " record " << i;
            EXPECT_EQ(1u, list[i].m_nOn);
            EXPECT_EQ(1u, list[i].m_nSoundOn);
        }
    }
}

TEST(AlertsIni, PacksLoadFromTheAlertsFolderOrGiveTheDefaults)
{
    CAlertList list;
    LoadAlertPack(CZavString(L"Zav PDA alerts"), list);
    ASSERT_EQ(3, list.GetCount());
    EXPECT_EQ(AppDir() + L"Alerts\\Zav PDA alerts\\contact_online.wav",
              std::wstring(list[2].m_strSoundFile.c_str()));
    EXPECT_EQ(15u, list[0].m_nVibraCode);

    CTempFolder two(L"Alerts\\Two records");
    WriteText(two / L"_alerts.ini", "[ZavAlerts]\r\na=1.wav 1\r\nb=2.wav 1\r\n");
    for (const wchar_t* pack : { L"Two records", L"Missing pack" })
    {
        LoadAlertPack(CZavString(pack), list);
        ASSERT_EQ(3, list.GetCount());
        const unsigned int codes[] = { 15, 0, 3 };
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(1u, list[i].m_nOn);
            EXPECT_EQ(0u, list[i].m_nSoundOn);
            EXPECT_EQ(0, list[i].m_strSoundFile.GetLength());
            EXPECT_EQ(codes[i], list[i].m_nVibraCode);
        }
    }
}

TEST(VibraCode, TextForms)
{
    struct Case { unsigned int code; const wchar_t* text; };
    const Case cases[] = {
        { 0, L"0" }, { 4, L"001" }, { 15, L"1111" }, { 5, L"101" }, { 0x80000000u, L"00000000000000000000000000000001" },
        { 0xFFFFFFFFu, L"11111111111111111111111111111111" },
    };
    for (const Case& c : cases)
    {
        wchar_t buffer[33];
        VibraCodeToText(c.code, buffer);
        EXPECT_STREQ(c.text, buffer);
        EXPECT_EQ(c.code, VibraCodeFromText(CZavString(c.text)));
    }
    EXPECT_EQ(4u, VibraCodeFromText(CZavString(L"00100")));
    EXPECT_EQ(7u, VibraCodeFromText(CZavString(L"1x1")));
    EXPECT_EQ(0u, VibraCodeFromText(CZavString(L"")));
    // Only the first 32 characters count.
    EXPECT_EQ(0x80000000u, VibraCodeFromText(CZavString(L"0000000000000000000000000000000111")));
}
