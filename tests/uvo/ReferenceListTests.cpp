// The reference lists read from fixture files that a Python script wrote next to this
// program, and the plug-in's own eight lists.
#include <gtest/gtest.h>
#include <string>
#include "ReferenceLists.h"
#include "ZavFile.h"

namespace
{

CZavString Fixture(const wchar_t* name)
{
    return GetAppDir() + CZavString(L"reffixtures\\") + CZavString(name);
}

std::wstring Ws(const CZavString& s)
{
    return s.GetLength() ? std::wstring(reinterpret_cast<const wchar_t*>(s.Data()), s.GetLength()) : std::wstring();
}

std::string Items(const CReferenceList& list)
{
    CZavArray<CReferenceItem> items(10);
    list.GetItems(items);
    std::string out;
    for (int i = 0; i < items.GetCount(); ++i)
    {
        std::wstring name = Ws(items[i].name);
        out += std::to_string(items[i].code) + "=" + std::string(name.begin(), name.end()) + "|";
    }
    return out;
}

TEST(ReferenceList, FilesGiveTheirLinesInNameOrder)
{
    const struct
    {
        const wchar_t* file;
        const char* items;
    } cases[] = {
        // Further semicolons dropped, blanks kept, the first of two equal names kept.
        {L"plain.txt", "12= Spaced |3=Alpha|7=FooBar|"},
        {L"nofinal.txt", "1=First|2=Last|"},
        // The over-long line is skipped, the next one still read.
        {L"long.txt", "3=After|1=Before|"},
        // A byte-order mark is not part of the first code.
        {L"bom.txt", "49=Germany|44=United Kingdom|"},
        // A code that is not a number is 0; an empty line is an empty name with code 0.
        {L"junk.txt", "0=|0=Named|"},
        {L"empty.txt", ""},
        {L"missing.txt", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.file, c.file + wcslen(c.file)));
        CReferenceList list;
        CReferenceList::Load(Fixture(c.file), list);
        std::string got = Items(list);
        // The tree orders by code units: a blank sorts before letters.
        EXPECT_EQ(std::string(c.items), got);
    }
}

TEST(ReferenceList, LookupsBothWaysAndASecondLoadChangesNothing)
{
    CReferenceList list;
    CReferenceList::Load(Fixture(L"plain.txt"), list);
    CReferenceList::Load(Fixture(L"bom.txt"), list);
    EXPECT_EQ(3u, list.GetCount());
    EXPECT_EQ(L"FooBar", Ws(list.GetName(7)));
    EXPECT_EQ(L"", Ws(list.GetName(99)));
    CReferenceItem item;
    ASSERT_TRUE(list.FindByName(CZavString(L"Alpha"), item));
    EXPECT_EQ(3u, item.code);
    EXPECT_FALSE(list.FindByName(CZavString(L"alpha"), item));
}

TEST(ReferenceList, PagesShareTheListsUntilTheLastOneGoes)
{
    CZavString folder = GetAppDir() + CZavString(L"Protos\\Uvo\\");
    LoadReferenceLists(folder); // first page
    LoadReferenceLists(folder); // a second dialog's page
    unsigned int countries = ReferenceList(RefCountries).GetCount();
    EXPECT_GT(countries, 100u);
    FreeReferenceLists();
    EXPECT_EQ(countries, ReferenceList(RefCountries).GetCount()) << "closing one page emptied the other's lists";
    FreeReferenceLists();
    EXPECT_EQ(0u, ReferenceList(RefCountries).GetCount());
    // The lists are read again for the next page.
    LoadReferenceLists(folder);
    EXPECT_EQ(countries, ReferenceList(RefCountries).GetCount());
    FreeReferenceLists();
}

TEST(ReferenceList, ThePluginsListsHoldTheNetworksCodes)
{
    CZavString folder = GetAppDir() + CZavString(L"Protos\\Uvo\\");
    LoadReferenceLists(folder);
    const struct
    {
        ReferenceListKind kind;
        uint32_t code;
        const wchar_t* name;
    } cases[] = {{RefCountries, 1, L"USA"},          {RefCountries, 7, L"Russia"},
                 {RefCountries, 49, L"Germany"},     {RefCountries, 380, L"Ukraine"},
                 {RefCountries, 107, L"Canada"},     {RefLanguages, 12, L"English"},
                 {RefLanguages, 38, L"Russian"},     {RefInterests, 100, L"Art"},
                 {RefInterests, 113, L"Music"},      {RefOccupations, 5, L"Computers"},
                 {RefOccupations, 99, L"Other Services"}, {RefGender, 1, L"Female"},
                 {RefGender, 2, L"Male"},            {RefMaritalStatus, 20, L"Married"},
                 {RefGroups, 200, L"Alumni Org."},   {RefPastBackgrounds, 303, L"University"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.name), Ws(ReferenceList(c.kind).GetName(c.code))) << c.kind << "/" << c.code;
    for (int kind = 0; kind < RefListCount; ++kind)
        EXPECT_GT(ReferenceList(static_cast<ReferenceListKind>(kind)).GetCount(), 1u) << kind;
    FreeReferenceLists();
}

} // namespace
