// The capability table, users' capability lists, own-client detection and the x-status table.
#include "Capabilities.h"
#include "ContactRecord.h"
#include "OscarTestUtil.h"
#include "XStatus.h"

namespace
{
Bytes Guid(const CZavString& name, const CCapabilityTable& table)
{
    // An unknown name gives an empty result instead of a failure, so a mistyped name shows up only
    // in the comparison that uses it.
    const CCapability* c = table.FindByName(name);
    return c ? Bytes(c->m_guid, c->m_guid + 16) : Bytes();
}

CContactRecord WithCaps(const Bytes& full, const Bytes& shortCaps = Bytes())
{
    // TLV 0x0D holds full 16-byte identifiers and TLV 0x19 two-byte short ones. An empty argument
    // leaves the TLV out altogether instead of adding one of length 0.
    CContactRecord r;
    if (!full.empty())
        r.m_userInfo.Add(CTlv(0x0D, static_cast<uint16_t>(full.size()), full.data()));
    if (!shortCaps.empty())
        r.m_userInfo.Add(CTlv(0x19, static_cast<uint16_t>(shortCaps.size()), shortCaps.data()));
    return r;
}
}

TEST(CapabilityTable, BuiltInRows)
{
    CCapabilityTable table;
    EXPECT_EQ(103u, table.GetCount());
    EXPECT_GT(table.CheckInvariants(), 0);
    struct Case
    {
        const wchar_t* name;
        const char* guid;
        const wchar_t* description;
    } cases[] = {
        {L"caUvoRelay", "09 46 13 49 4C 7F 11 D1 82 22 44 45 53 54 00 00", L"Uvo ServerRelay"},
        {L"capXS1pic", "01 D8 D7 EE AC 3B 49 2A A5 8D D3 D8 77 E6 6B 92", L"XStatus(Angry)"},
        {L"capXS35pic", "00 72 D9 08 4A D1 43 DD 91 99 6F 02 69 66 02 6F", L"XStatus(RuJournal)"},
        {L"caGames2", "09 46 13 4A 4C 7F 11 D1 22 82 44 45 53 54 00 00", L"Advanced Chat Features"},
        {L"caSIMPPro", "53 49 4D 50 5F 50 52 4F 53 49 4D 50 5F 50 52 4F", L"Using SimpPRO"},
        {L"caJimm", "4A 69 6D 6D 20 00 00 00 00 00 00 00 00 00 00 00", L""},
        {L"caZavPDA", "56 3F C8 09 0B 6F 41 5A 41 56 20 20 20 20 20 21", L"IM is Zav for PDA"},
        {L"caZavNorvik", "7C 73 75 02 C3 BE 4F 3E A6 9F 01 53 13 43 1E 1A", L"IM is Zav Norvik"},
        {L"caSmartCaps", "09 46 01 FF 4C 7F 11 D1 82 22 44 45 53 54 00 00", L"Smart Caps"},
    };
    for (const Case& c : cases)
    {
        const CCapability* row = table.FindByName(CZavString(c.name));
        ASSERT_NE(nullptr, row) << c.guid;
        EXPECT_EQ(c.guid, Hex(row->m_guid, 16));
        EXPECT_EQ(c.description, W(row->m_description));
        // Compares addresses: both lookups must return the same stored row, not equal copies.
        EXPECT_EQ(row, table.Find(B(c.guid).data()));
    }
    EXPECT_EQ(nullptr, table.FindByName(CZavString(L"cauvorelay")));
    EXPECT_EQ(nullptr, table.Find(B("00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01").data()));

    // Inserting a known identifier keeps the stored row.
    CCapability dup(B("09 46 13 49 4C 7F 11 D1 82 22 44 45 53 54 00 00").data(), CZavString(L"other"), CZavString(L"x"));
    // True is returned although nothing is added: count and name stay as they were.
    EXPECT_TRUE(table.Insert(dup));
    EXPECT_EQ(103u, table.GetCount());
    EXPECT_EQ(L"caUvoRelay", W(table.Find(dup.m_guid)->m_name));
}

TEST(CapabilityTable, ParseUserCapabilities)
{
    CCapabilityTable table;
    Bytes relay = Guid(CZavString(L"caUvoRelay"), table);
    Bytes unknown = B("AA BB CC DD EE FF 00 11 22 33 44 55 66 77 88 99");
    Wr full;
    full.Raw(relay).Raw(unknown).Zeros(8); // 40 bytes: two identifiers, 8 ignored
    CZavArray<CCapability> list;
    // The short list is five bytes: two identifiers, with the odd byte ignored. Each pair fills
    // bytes 2 and 3 of 09 46 .. .. 4C 7F 11 D1 82 22 44 45 53 54 00 00, so 13 49 expands to
    // caUvoRelay and 12 34 to an identifier without a row.
    table.ParseUserCapabilities(WithCaps(full.v, B("13 49 12 34 07")).m_userInfo, list);
    // 40 / 16 gives 2 and 5 / 2 gives 2. Full identifiers come first; unknown ones stay in the
    // list with an empty name, and caUvoRelay, sent in both forms, is kept twice.
    ASSERT_EQ(4, list.GetCount());
    EXPECT_EQ(L"caUvoRelay", W(list[0].m_name));
    EXPECT_EQ(L"", W(list[1].m_name));
    EXPECT_EQ(Hex(unknown), Hex(list[1].m_guid, 16));
    EXPECT_EQ(L"caUvoRelay", W(list[2].m_name));
    EXPECT_EQ(L"Uvo ServerRelay", W(list[2].m_description));
    EXPECT_EQ("09 46 12 34 4C 7F 11 D1 82 22 44 45 53 54 00 00", Hex(list[3].m_guid, 16));
    EXPECT_EQ(L"", W(list[3].m_name));

    EXPECT_TRUE(table.HasCapability(list, CZavString(L"caUvoRelay"), 16));
    EXPECT_FALSE(table.HasCapability(list, CZavString(L"caUTF8support"), 16));
    EXPECT_FALSE(table.HasCapability(list, CZavString(L"noSuchName"), 16));
    // The last argument is the number of identifier bytes compared. caUTF8support is not in the
    // list, but its first three bytes match an entry's.
    EXPECT_TRUE(table.HasCapability(list, CZavString(L"caUTF8support"), 3)) << "prefix compare";
    CZavArray<CCapability> empty;
    EXPECT_FALSE(table.HasCapability(empty, CZavString(L"caUvoRelay"), 16));
}

TEST(CapabilityTable, DetectOwnClient)
{
    CCapabilityTable table;
    struct Case
    {
        Bytes caps;
        int result;
    } cases[] = {
        {B("56 3F C8 09 0B 6F 41 5A 41 56 01 02 03 04 05 06"), 1},
        {Guid(CZavString(L"caZavPDA"), table), 1},
        {Guid(CZavString(L"caZavMobile"), table), 1},
        {Guid(CZavString(L"caZavPDASymbian"), table), 3},
        {Guid(CZavString(L"caZavNorvik"), table), 5},
        {Guid(CZavString(L"caTyping"), table), 0},
        {Bytes(), 0},
    };
    // The first row shares ten bytes with caZavPDA and differs in the last six, yet both give 1,
    // so those six do not decide the result. No capabilities at all give 0.
    for (const Case& c : cases)
        EXPECT_EQ(c.result, table.DetectOwnClient(WithCaps(c.caps))) << Hex(c.caps);
}

TEST(XStatusTable, Rows)
{
    CXStatusTable xs;
    CCapabilityTable table;
    ASSERT_EQ(35, xs.GetCount());
    EXPECT_EQ(L"capXS1pic", W(xs[0].m_name));
    EXPECT_EQ(L"XStatus(RuJournal)", W(xs[34].m_description));
    for (int i = 0; i < 35; ++i)
        EXPECT_EQ(Hex(Guid(xs[i].m_name, table)), Hex(xs[i].m_guid, 16));

    Bytes x12 = Guid(CZavString(L"capXS12pic"), table), x3 = Guid(CZavString(L"capXS3pic"), table);
    Bytes other = Guid(CZavString(L"caTyping"), table);
    // The second argument counts 16-byte identifiers, not bytes. The first x-status in the input
    // wins, whatever its number: 12 before 3 gives 12, the reverse gives 3. 0 means none was
    // found.
    EXPECT_EQ(12, xs.FindIndex(Wr().Raw(other).Raw(x12).Raw(x3).v.data(), 3));
    EXPECT_EQ(3, xs.FindIndex(Wr().Raw(x3).Raw(x12).v.data(), 2));
    EXPECT_EQ(0, xs.FindIndex(other.data(), 1));
    EXPECT_EQ(0, xs.FindIndex(x3.data(), 0));

    CZavString title(L"keep"), text(L"keep");
    // Rows are numbered 0 to 34 here, whereas FindIndex reserves 0 for no match. -1 becomes the
    // largest unsigned value and is refused like 35. A refused index leaves title and text
    // unchanged.
    EXPECT_FALSE(xs.GetTexts(35, title, text));
    EXPECT_FALSE(xs.GetTexts(static_cast<unsigned>(-1), title, text));
    EXPECT_EQ(L"keep", W(title));
    EXPECT_TRUE(xs.SetTexts(34, CZavString(L"T"), CZavString(L"D")));
    EXPECT_FALSE(xs.SetTexts(35, CZavString(L"T"), CZavString(L"D")));
    EXPECT_TRUE(xs.GetTexts(34, title, text));
    EXPECT_EQ(L"T", W(title));
    EXPECT_EQ(L"D", W(text));
}
