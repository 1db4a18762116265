#include <gtest/gtest.h>
#include "ColorScheme.h"
#include "SkinBackground.h"
#include "ProgramFolders.h"
#include "SkinTestUtil.h"

using namespace SkinTest;

namespace
{
std::string Entries(int count, int firstNumber, unsigned int base)
{
    std::string text;
    char entry[32];
    for (int i = 0; i < count; ++i)
    {
        snprintf(entry, sizeof(entry), "\r\n%d=%06X", firstNumber + i * 7, base + i);
        text += entry;
    }
    return text;
}
}

TEST(ColorsFile, ParseTable)
{
    struct Case { const char* what; std::string text; bool ok; unsigned int first, last; };
    const Case cases[] = {
        { "32 entries numbered 1..32", "[ZavColors]" + Entries(32, 1, 0x100), true, 0x100, 0x11F },
        { "any numbering, read in order", "[ZavColors]" + Entries(32, 90, 0xA00), true, 0xA00, 0xA1F },
        { "extra text after 32 is not read", "[ZavColors]" + Entries(32, 1, 0) + "\r\n33=ZZZZZZ", true, 0, 0x1F },
        { "31 entries", "[ZavColors]" + Entries(31, 1, 0x100), false, 0, 0 },
        { "bad header", "[ZavColours]" + Entries(32, 1, 0x100), false, 0, 0 },
        { "header only", "[ZavColors]", false, 0, 0 },
        { "empty", "", false, 0, 0 },
        { "no digits after =", "[ZavColors]\r\n1=ZZZZZZ" + Entries(31, 2, 0), false, 0, 0 },
        { "entry cut short at the end", "[ZavColors]" + Entries(31, 1, 0) + "\r\n32=0A", false, 0, 0 },
        { "short number before a non-hex character",
          "[ZavColors]\r\n1=12\r\n\r\n" + Entries(31, 2, 0x50), true, 0x12, 0x6E },
    };
    for (const Case& c : cases)
    {
        COLORREF table[ZAV_SKIN_COLOR_COUNT] = {};
        bool ok = ParseColorsText(c.text.data(), static_cast<unsigned int>(c.text.size()), table);
        EXPECT_EQ(c.ok, ok) << c.what;
        if (ok && c.ok)
        {
            EXPECT_EQ(c.first, table[0]) << c.what;
            EXPECT_EQ(c.last, table[31]) << c.what;
        }
    }
}

TEST(ColorsFile, SaveWritesTheFixedFormAndLoadReadsItBack)
{
    CTempFolder folder(L"ColorsTest");
    COLORREF defaults[ZAV_SKIN_COLOR_COUNT];
    GetDefaultSkinColors(defaults);
    std::wstring path = folder / L"_colors.ini";
    ColorScheme::SaveFile(path.c_str(), defaults);
    unsigned int size = 0;
    unsigned char* bytes = ReadWholeFile(path.c_str(), &size);
    ASSERT_NE(nullptr, bytes);
    std::string text(reinterpret_cast<char*>(bytes), size);
    delete[] bytes;
    EXPECT_EQ(0u, text.find("[ZavColors]\r\n1=008000\r\n2=FFFFFF\r\n3=C8D0D4"));
    EXPECT_EQ(text.size() - 11, text.rfind("\r\n32=C97E35"));

    COLORREF changed[ZAV_SKIN_COLOR_COUNT];
    for (int i = 0; i < ZAV_SKIN_COLOR_COUNT; ++i)
        changed[i] = RGB(i, 255 - i, i * 3);
    ColorScheme::SaveFile(path.c_str(), changed);
    COLORREF back[ZAV_SKIN_COLOR_COUNT] = {};
    ColorScheme::LoadFile(path.c_str(), back);
    EXPECT_EQ(0, memcmp(changed, back, sizeof(back)));

    // 31 entries: everything becomes the default, also the colours already read.
    WriteText(path, "[ZavColors]" + Entries(31, 1, 0x123));
    ColorScheme::LoadFile(path.c_str(), back);
    EXPECT_EQ(0, memcmp(defaults, back, sizeof(back)));
    ColorScheme::LoadFile((folder / L"missing.ini").c_str(), changed);
    EXPECT_EQ(0, memcmp(defaults, changed, sizeof(back)));
}

TEST(ColorsFile, DefaultSkinColorsAndTheDefaultSkinsFile)
{
    EXPECT_EQ(RGB(255, 0, 0), GetSkinColor(7));
    EXPECT_EQ(RGB(0, 128, 0), GetSkinColor(0));
    COLORREF fromSkin[ZAV_SKIN_COLOR_COUNT], defaults[ZAV_SKIN_COLOR_COUNT];
    GetDefaultSkinColors(defaults);
    LoadSkinColors(CZavString(L"Zav PDA skin"), fromSkin);
    EXPECT_EQ(0, memcmp(defaults, fromSkin, sizeof(defaults)));
}
