// The three Russian packs as the components load them: each DLL by path with its export
// bound by name, every id checked against its component's English table, and the
// language controller switching each component between English and Russian.
#include <gtest/gtest.h>
#include <windows.h>
#include "CeCompat.h"
#include "ProgramTexts.h"
#include "UvoTexts.h"
#include "XmppTables.h"
#include "ZavFile.h"
#include "ZavWMMUI_Controller.h"
#include <string>
#include <vector>

using MUI::CZavWMMUI_Controller;
using MUI::ZavTextGetter;

namespace
{

// Ties a pack to the English table it must mirror. The tests run the same checks over each entry,
// so a component added to the table below is covered without new test code.
struct Component
{
    const char* name;
    const wchar_t* prefix; // the pack is prefix + "Russian.dll"
    // Fills the text and answers true for a known id, false otherwise. Several loops below use
    // that false as the end of the table.
    ZavTextGetter english;
};

// The order must match the enum below, because test cases pick an entry by its enum value.
const Component kComponents[] = {
    {"program", L"Zav_", ZavBuiltInText},
    {"Uvo", L"Uvo_", GetBuiltInText},
    {"Jabber", L"Gox_", XmppBuiltInText},
};
// Indexes into kComponents. ComponentCount also sizes the per-component answers in the id range
// test.
enum
{
    Program,
    Uvo,
    Jabber,
    ComponentCount
};

// Far beyond every table: an English text added past a pack's end shows up here.
const int kScanEnd = 2000;

// Copies by length, not up to a terminator, so a zero character inside a text would survive and
// show up in a comparison.
std::wstring Wide(CZavString s)
{
    return std::wstring(s.c_str(), s.GetLength());
}

// Used for failure messages. The first call measures and the second fills; the length is passed
// explicitly, so no terminator is counted. An empty text measures 0 and comes back empty.
std::string Utf8(const std::wstring& w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), &out[0], n, nullptr, nullptr);
    return out;
}

CZavString PackPath(const Component& c)
{
    // No separator is added, so the folder has to end with one. Prefix "Gox_" gives the file
    // Gox_Russian.dll.
    return GetAppDir() + CZavString(c.prefix) + CZavString(L"Russian.dll");
}

// One pack loaded by path, its export looked up by name as the controller does.
class LoadedPack
{
public:
    explicit LoadedPack(const Component& c) : m_module(LoadLibraryW(PackPath(c).c_str())), m_get(nullptr)
    {
        // A failed load and a missing export both leave m_get null, so Ok() covers the two cases.
        if (m_module)
            m_get = reinterpret_cast<ZavTextGetter>(GetProcAddressW(m_module, L"MUI_GetString"));
    }
    ~LoadedPack()
    {
        // Gives back the reference taken in the constructor. If it were kept, the DLL would stay
        // in the process and the controller test's GetModuleHandleW check would fail.
        if (m_module)
            FreeLibrary(m_module);
    }
    bool Ok() const { return m_get != nullptr; }
    // Calls through m_get without a check, so a test has to assert Ok() first.
    bool Get(int id, CZavString& text) const { return m_get(id, text); }

private:
    HMODULE m_module;
    ZavTextGetter m_get;
};

// The printf markers of a text, in order ("%s", "%d", "%%", "%02d" ...).
std::vector<std::wstring> FormatMarkers(const std::wstring& text)
{
    std::vector<std::wstring> markers;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != L'%')
            continue;
        size_t end = i + 1;
        // Skips flags, width, precision and length letters. In "%02d" it passes 0 and 2 and stops
        // at d, which gives a marker of four characters. A blank counts as a flag, so "50% done"
        // yields the marker "% d".
        while (end < text.size() && wcschr(L"-+ #0123456789.lhI", text[end]))
            ++end;
        // A text that ends before a conversion character adds no marker for that last percent
        // sign.
        if (end < text.size())
            markers.push_back(text.substr(i, end - i + 1));
        // Continues after the conversion character. For "%%" this steps over the second sign,
        // which would otherwise start a marker of its own.
        i = end;
    }
    return markers;
}

// One letter from the Cyrillic block is enough, so a text that mixes in Latin words passes. An
// empty text does not.
bool HasCyrillic(const std::wstring& text)
{
    for (wchar_t c : text)
        if (c >= 0x0400 && c <= 0x04FF)
            return true;
    return false;
}

int CountOf(const std::wstring& text, wchar_t c)
{
    int n = 0;
    for (wchar_t t : text)
        n += t == c;
    return n;
}

// CP1251 holds the text exactly: no unmapped character, no best-fit replacement.
bool RoundTripsThroughCp1251(const std::wstring& text)
{
    BOOL usedDefault = FALSE;
    // Without WC_NO_BEST_FIT_CHARS a similar-looking character could be put in silently, with
    // usedDefault left FALSE.
    int n = WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, &usedDefault);
    // An empty text measures 0 and so counts as a failure too.
    if (n <= 0 || usedDefault)
        return false;
    std::string bytes(n, '\0');
    WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, text.c_str(), static_cast<int>(text.size()), &bytes[0], n,
                        nullptr, &usedDefault);
    // Bytes that CP1251 can't decode make this return 0, which leaves the result empty and unequal
    // to the text.
    int m = MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, bytes.c_str(), n, nullptr, 0);
    std::wstring back(m, L'\0');
    MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, bytes.c_str(), n, &back[0], m);
    return !usedDefault && back == text;
}

// Texts that read the same in Russian and carry no Cyrillic letter.
bool KeptAsItStands(const std::wstring& english)
{
    // Takes the English text, matched exactly and with case. An entry here lifts the Cyrillic
    // check from the translation, so add a text only if it really stays in Latin letters.
    return english == L"Email";
}

} // namespace

TEST(LangPacks, EveryEnglishTextHasARussianOneAndNoMore)
{
    for (const Component& c : kComponents)
    {
        SCOPED_TRACE(c.name);
        LoadedPack pack(c);
        ASSERT_TRUE(pack.Ok());
        // Starts below zero so that negative ids are compared as well. The scan runs on past the
        // table's end, which also catches a pack with more texts than the English table.
        for (int id = -2; id < kScanEnd; ++id)
        {
            CZavString english, russian;
            bool hasEnglish = c.english(id, english);
            bool hasRussian = pack.Get(id, russian);
            // Stops at the first difference, since one missing entry could shift the ids after it
            // and flood the output.
            ASSERT_EQ(hasEnglish, hasRussian) << "id " << id;
            if (hasRussian)
            {
                EXPECT_NE(0, russian.GetLength()) << "id " << id;
            }
        }
    }
}

TEST(LangPacks, RussianTextsKeepTheEnglishMarkersAndBlanks)
{
    for (const Component& c : kComponents)
    {
        SCOPED_TRACE(c.name);
        LoadedPack pack(c);
        ASSERT_TRUE(pack.Ok());
        CZavString english;
        // Ends at the first id the English table refuses, so the ids must run from 0 without a
        // gap; texts after a gap would not be checked here.
        for (int id = 0; c.english(id, english); ++id)
        {
            CZavString russianText;
            ASSERT_TRUE(pack.Get(id, russianText)) << "id " << id;
            std::wstring en = Wide(english), ru = Wide(russianText);
            SCOPED_TRACE("id " + std::to_string(id) + ": " + Utf8(ru));
            // Order matters as well as content: arguments are consumed in sequence, so "%s %d"
            // translated as "%d %s" would read the wrong ones.
            EXPECT_TRUE(FormatMarkers(en) == FormatMarkers(ru));
            EXPECT_EQ(CountOf(en, L'\n'), CountOf(ru, L'\n'));
            // Compares whether a blank stands at each end, not how many. front() and back() need a
            // text that isn't empty.
            EXPECT_EQ(en.front() == L' ', ru.front() == L' ');
            EXPECT_EQ(en.back() == L' ', ru.back() == L' ');
            EXPECT_TRUE(RoundTripsThroughCp1251(ru));
            // An English text copied over untranslated, or typed in Latin look-alikes ("OK").
            EXPECT_TRUE(HasCyrillic(ru) || KeptAsItStands(en));
            english = CZavString();
        }
    }
}

TEST(LangPacks, CyrillicTextsArriveAsTheirUnicodeCharacters)
{
    struct Case
    {
        int component;
        int id;
        // Some are spelled as escapes, which don't depend on how the source file's encoding is
        // read. An escape takes in every hex digit that follows it, so a plain a to f or a digit
        // can't come directly after one.
        const wchar_t* expected;
    } cases[] = {
        {Program, 0, L"\x041D\x0435 \x0432 \x0441\x0435\x0442\x0438"}, // Не в сети
        {Program, 88, L"Звук включён"},                                  // ё is 0xB8 in CP1251
        {Program, 80, L"Сохранять историю для «Не в списке»"},           // guillemets
        {Program, 214, L"Zav PDA — товарный знак его авторов. Все прочие названия — товарные знаки их владельцев."},
        {Program, 116, L" <пусто>"},
        {Program, 228, L"\x041E\x041A"}, // Cyrillic О and К, not Latin
        {Program, 248, L"АаБбВвГг"},
        {Uvo, 14, L"Не в сети"},
        {Uvo, 154, L"Учётная запись заблокирована из-за возраста (младше 13 лет)"},
        {Uvo, 38, L"Запрос авторизации: "},
        {Jabber, 13, L"Не в сети"},
        {Jabber, 22, L"Использовать SSL"},
        {Jabber, 71, L"Сервер принимает пароль только открытым текстом. Включите «Использовать SSL» в параметрах "
                     L"учётной записи, чтобы входить по защищённому соединению."},
    };
    for (const Case& t : cases)
    {
        LoadedPack pack(kComponents[t.component]);
        ASSERT_TRUE(pack.Ok());
        CZavString text;
        ASSERT_TRUE(pack.Get(t.id, text)) << kComponents[t.component].name << " id " << t.id;
        EXPECT_EQ(std::wstring(t.expected), Wide(text)) << kComponents[t.component].name << " id " << t.id;
    }
}

TEST(LangPacks, IdsOutsideATableAnswerFalseAndLeaveTheTextAlone)
{
    struct Case
    {
        int id;
        // In enum order. Ids 265 and 266 stand on either side of the end of the program's table,
        // so adding a program text means moving these rows.
        bool known[ComponentCount];
    } cases[] = {
        {265, {true, false, false}},
        {266, {false, false, false}},
        {-1, {false, false, false}},
        {INT_MIN, {false, false, false}},
    };
    for (const Case& t : cases)
        for (int k = 0; k < ComponentCount; ++k)
        {
            LoadedPack pack(kComponents[k]);
            ASSERT_TRUE(pack.Ok());
            // Starts with a known value, so a pack that clears or overwrites the text before
            // answering false is noticed.
            CZavString text(L"kept");
            EXPECT_EQ(t.known[k], pack.Get(t.id, text)) << kComponents[k].name << " id " << t.id;
            if (!t.known[k])
            {
                EXPECT_TRUE(text == CZavString(L"kept")) << kComponents[k].name << " id " << t.id;
            }
        }
}

TEST(LangPacks, EachComponentsControllerSwitchesToRussianAndBack)
{
    for (const Component& c : kComponents)
    {
        SCOPED_TRACE(c.name);
        // English is named as the built-in language and comes from the table function, so no pack
        // is expected to be loaded for it.
        CZavWMMUI_Controller lang(GetAppDir(), CZavString(c.prefix), CZavString(L"English"), c.english);
        CZavString english;
        // Id 14 has an English text in all three components, which lets one id serve the whole
        // loop.
        ASSERT_TRUE(c.english(14, english));
        std::wstring packFile = std::wstring(c.prefix) + L"Russian.dll";

        // The second round loads the pack again after it was unloaded.
        for (int round = 0; round < 2; ++round)
        {
            lang.ChangeLang(CZavString(L"Russian"));
            ASSERT_TRUE(lang.IsPackLoaded());
            EXPECT_TRUE(lang.GetCurLang() == CZavString(L"Russian"));
            CZavString text;
            lang.GetString(14, text);
            EXPECT_TRUE(HasCyrillic(Wide(text)));
            EXPECT_FALSE(text == english);

            lang.ChangeLang(CZavString(L"English"));
            EXPECT_FALSE(lang.IsPackLoaded());
            // Looks the DLL up by file name in the process. Null shows that the module is really
            // gone, not just that the controller forgot it.
            EXPECT_EQ(nullptr, GetModuleHandleW(packFile.c_str()));
            text = CZavString();
            lang.GetString(14, text);
            EXPECT_TRUE(text == english);
        }
    }
}

namespace
{
// Names one text across the components; the component is an index into kComponents.
struct TextRef
{
    int component;
    int id;
};

bool IsListed(const TextRef* list, size_t count, int component, int id)
{
    for (size_t i = 0; i < count; ++i)
        if (list[i].component == component && list[i].id == id)
            return true;
    return false;
}

// Works on its own copy. CharLowerBuffW also lowers Cyrillic letters, which the term search relies
// on for its Russian side.
std::wstring Lower(std::wstring text)
{
    CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}
} // namespace

TEST(LangPacks, AnEnglishTextReadsTheSameInEveryPack)
{
    // The same English word with another meaning: a file's name, an x-status's title.
    const TextRef kOtherMeaning[] = {{Uvo, 29}};
    // These two and the list of places grow together, so one index gives a text, its translation
    // and its origin.
    std::vector<std::wstring> english, russian;
    std::vector<TextRef> where;
    for (int k = 0; k < ComponentCount; ++k)
    {
        LoadedPack pack(kComponents[k]);
        ASSERT_TRUE(pack.Ok());
        CZavString en;
        for (int id = 0; kComponents[k].english(id, en); ++id, en = CZavString())
        {
            // The continue still runs the loop's step, which moves to the next id and empties the
            // text.
            if (IsListed(kOtherMeaning, sizeof(kOtherMeaning) / sizeof(kOtherMeaning[0]), k, id))
                continue;
            CZavString ru;
            pack.Get(id, ru);
            // The English is lowered but the Russian is not: "Online" and "online" count as the
            // same text, and their translations must then agree in case too.
            english.push_back(Lower(Wide(en)));
            russian.push_back(Wide(ru));
            where.push_back(TextRef{k, id});
        }
    }
    for (size_t i = 0; i < english.size(); ++i)
        for (size_t j = i + 1; j < english.size(); ++j)
            if (english[i] == english[j])
            {
                EXPECT_EQ(russian[i], russian[j])
                    << Utf8(english[i]) << ": " << kComponents[where[i].component].name << " id " << where[i].id
                    << " and " << kComponents[where[j].component].name << " id " << where[j].id;
            }
}

TEST(LangPacks, TheKeyTermsKeepOneRussianWord)
{
    const struct
    {
        const wchar_t* english;
        // Stems are cut before the ending changes: "учётн" fits both "учётная" and "учётной".
        const wchar_t* russian; // the stem every translation carries
    } kTerms[] = {
        {L"contact", L"контакт"}, {L"account", L"учётн"}, {L"group", L"групп"},
        {L"status", L"статус"},   {L"history", L"истори"},
    };
    // Where Russian says it with another word: status bar, marital status, a database's state.
    const TextRef kIdiom[] = {{Program, 59}, {Uvo, 97}, {Uvo, 135}, {Uvo, 136}};
    for (int k = 0; k < ComponentCount; ++k)
    {
        LoadedPack pack(kComponents[k]);
        ASSERT_TRUE(pack.Ok());
        CZavString en;
        for (int id = 0; kComponents[k].english(id, en); ++id, en = CZavString())
        {
            if (IsListed(kIdiom, sizeof(kIdiom) / sizeof(kIdiom[0]), k, id))
                continue;
            CZavString ru;
            pack.Get(id, ru);
            std::wstring lowEn = Lower(Wide(en)), lowRu = Lower(Wide(ru));
            // Terms are found as parts of words, so "groups" counts as "group". A text with
            // several terms is checked for each of them.
            for (const auto& term : kTerms)
                if (lowEn.find(term.english) != std::wstring::npos)
                {
                    EXPECT_NE(std::wstring::npos, lowRu.find(term.russian))
                        << kComponents[k].name << " id " << id << ": " << Utf8(lowRu);
                }
        }
    }
}

TEST(LangPacks, AQuotedLabelReadsAsThatLabelsTranslation)
{
    // 'Turn on "Use SSL"' must name the check box by its Russian text, in «».
    int quoted = 0;
    for (int k = 0; k < ComponentCount; ++k)
    {
        LoadedPack pack(kComponents[k]);
        ASSERT_TRUE(pack.Ok());
        CZavString en;
        for (int id = 0; kComponents[k].english(id, en); ++id, en = CZavString())
        {
            std::wstring text = Wide(en);
            for (size_t open = text.find(L'"'); open != std::wstring::npos; open = text.find(L'"', open + 1))
            {
                size_t close = text.find(L'"', open + 1);
                // A quote without a partner ends the search in this text.
                if (close == std::wstring::npos)
                    break;
                // In 'Turn on "Use SSL"' the quotes stand at 8 and 16, so 16 - 8 - 1 = 7
                // characters are taken: Use SSL.
                std::wstring label = text.substr(open + 1, close - open - 1);
                // Moves on to the closing quote, so the next search starts behind it. Otherwise
                // the words between two quoted labels would be taken for a label.
                open = close;
                // The label's own id, in the same component.
                CZavString other;
                for (int labelId = 0; kComponents[k].english(labelId, other); ++labelId, other = CZavString())
                {
                    // The match is exact, with case. Quoted words that are no label of this
                    // component fall through the loop and aren't counted.
                    if (Wide(other) != label)
                        continue;
                    CZavString ru, ruLabel;
                    pack.Get(id, ru);
                    pack.Get(labelId, ruLabel);
                    std::wstring expected = L"\x00AB" + Wide(ruLabel) + L"\x00BB";
                    EXPECT_NE(std::wstring::npos, Wide(ru).find(expected))
                        << kComponents[k].name << " id " << id << " should name id " << labelId << " as "
                        << Utf8(expected);
                    ++quoted;
                    // The first id with this text decides, so a label that occurs twice is checked
                    // and counted once per quotation.
                    break;
                }
            }
        }
    }
    // Guards against a test that passes because it found nothing to compare, for example after the
    // quote style in the English texts changed.
    EXPECT_GE(quoted, 3); // "Not in list", "Send message", "Use SSL"
}
