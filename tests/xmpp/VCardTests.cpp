// The vCard mappings both ways, on a map standing in for the details properties.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include "VCardRules.h"
#include "XmlStreamParser.h"

namespace
{
// Strings and numbers live in separate maps, while words and bytes share one, so a key written
// with SetByte can be read back with GetWord. A getter returns false for a key that was not set
// and leaves out as it was.
class CMapDetails : public XmppVCard::MDetails
{
public:
    bool GetString(const wchar_t* key, CZavString& out) override
    {
        auto it = strings.find(key);
        if (it == strings.end())
            return false;
        out = CZavString(it->second.c_str());
        return true;
    }
    bool GetWord(const wchar_t* key, unsigned short& out) override
    {
        auto it = numbers.find(key);
        return it != numbers.end() ? (out = static_cast<unsigned short>(it->second), true) : false;
    }
    bool GetByte(const wchar_t* key, unsigned char& out) override
    {
        auto it = numbers.find(key);
        return it != numbers.end() ? (out = static_cast<unsigned char>(it->second), true) : false;
    }
    void SetString(const wchar_t* key, const CZavString& value) override
    {
        // The casts treat 16-bit units as wchar_t, which holds where wchar_t is 16 bits wide, as
        // on Windows. A null Data() is swapped for L"" because a std::wstring may not be built
        // from a null pointer.
        strings[key] = std::wstring(reinterpret_cast<const wchar_t*>(value.Data() ? value.Data() : reinterpret_cast<const unsigned short*>(L"")),
                                    static_cast<size_t>(value.GetLength()));
    }
    void SetWord(const wchar_t* key, unsigned short value) override { numbers[key] = value; }
    void SetByte(const wchar_t* key, unsigned char value) override { numbers[key] = value; }
    // The tests read both maps with operator[], which adds a missing key as an empty string or 0.
    // An expected L"" or 0 therefore matches an absent key as well as one stored empty.
    std::map<std::wstring, std::wstring> strings;
    std::map<std::wstring, int> numbers;
};

// Wraps inner in a stream, an iq and a vCard and hands the parsed vCard to fn from inside Feed.
// The parser is local, so fn has to finish with the element before it returns. inner must be
// balanced, or the iq would not close where the callback waits for it.
template <class F> void WithVCard(const std::string& inner, F fn)
{
    struct Ctx
    {
        F* fn;
    } ctx{&fn};
    CXmlStreamParser parser;
    parser.Init();
    // The stream is depth 1 and the iq depth 2, so this fires when the iq closes, and the stream
    // itself can stay open. The lambda captures nothing and reaches fn through the context
    // pointer.
    parser.SetCallback(2, 1, [](CXmlElement* e, void* c) { (*static_cast<Ctx*>(c)->fn)(FindChild(e, "vCard")); }, &ctx);
    std::string all = "<stream:stream xmlns='jabber:client'><iq type='result'><vCard xmlns='vcard-temp'>" + inner +
                      "</vCard></iq>";
    parser.Feed(all.data(), static_cast<int>(all.size()));
}

TEST(VCard, ReceivedFields)
{
    // Each row checks one key. Some pin a choice: of two home EMAILs the last wins (b@x), USERID
    // beats the element's own text, a FAX without WORK goes to the home fax, a TEL without NUMBER
    // stores nothing, and line feeds in DESC become CR LF.
    struct Row
    {
        const char* vcard;
        const wchar_t* key;
        const wchar_t* value; // null: the key stays empty after the reset
    } rows[] = {
        {"<FN>Full</FN>", L"Jabber: display name", L"Full"},
        {"<FN>Full</FN>", L"Jabber: nick name", L""},
        {"<N><GIVEN>G</GIVEN><FAMILY>F</FAMILY><MIDDLE>M</MIDDLE></N>", L"Jabber: midle name", L"M"},
        {"<EMAIL><INTERNET/><USERID>u@x</USERID>own text</EMAIL>", L"Jabber: home e-mail", L"u@x"},
        {"<EMAIL>plain@x</EMAIL>", L"Jabber: home e-mail", L"plain@x"},
        {"<EMAIL><USERID>a@x</USERID></EMAIL><EMAIL><USERID>b@x</USERID></EMAIL>", L"Jabber: home e-mail", L"b@x"},
        {"<EMAIL><WORK/><USERID>w@x</USERID></EMAIL>", L"Jabber: work e-mail", L"w@x"},
        {"<GENDER>male</GENDER>", L"Jabber: gender", L"Male"},
        {"<GENDER>F</GENDER>", L"Jabber: gender", L"Female"},
        {"<GENDER>X</GENDER>", L"Jabber: gender", L""},
        {"<ADR><HOME/><STREET>Main 1</STREET><EXTADD>flat 2</EXTADD><LOCALITY>Town</LOCALITY><COUNTRY>RU</COUNTRY></ADR>",
         L"Jabber: home address", L"Main 1\r\nflat 2"},
        {"<ADR><HOME/><COUNTRY>RU</COUNTRY></ADR>", L"Jabber: home country", L"RU"},
        {"<ADR><WORK/><LOCALITY>City</LOCALITY></ADR>", L"Jabber: work city", L"City"},
        {"<TEL><WORK/><FAX/><NUMBER>1</NUMBER></TEL>", L"Jabber: work fax", L"1"},
        {"<TEL><WORK/><FAX/></TEL>", L"Jabber: work fax", L""},
        {"<TEL><CELL/><NUMBER>2</NUMBER></TEL>", L"Jabber: cell phone", L"2"},
        {"<TEL><HOME/><VOICE/><NUMBER>3</NUMBER></TEL>", L"Jabber: home phone", L"3"},
        {"<TEL><FAX/><NUMBER>4</NUMBER></TEL>", L"Jabber: home fax", L"4"},
        {"<ORG><ORGNAME>Co</ORGNAME><ORGUNIT>Dep</ORGUNIT></ORG>", L"Jabber: work department", L"Dep"},
        {"<ROLE>Boss</ROLE>", L"Jabber: work role", L"Boss"},
        {"<TITLE>Chief</TITLE>", L"Jabber: work position", L"Chief"},
        {"<URL>http://h</URL>", L"Jabber: home page", L"http://h"},
        {"<DESC>one\ntwo</DESC>", L"Jabber: about", L"one\r\ntwo"},
    };
    for (const Row& r : rows)
        WithVCard(r.vcard, [&](CXmlElement* v) {
            CMapDetails d;
            d.SetString(L"Jabber: work role", CZavString(L"old"));
            d.SetString(L"Jabber: notes", CZavString(L"mine"));
            // Reset goes before Store; the other way round it would clear what Store has just
            // written. The seeded note has to survive both calls.
            XmppVCard::Reset(d);
            XmppVCard::Store(v, d);
            EXPECT_EQ(r.value, d.strings[r.key]) << r.vcard;
            EXPECT_EQ(L"mine", d.strings[L"Jabber: notes"]) << "the note is not a vCard field";
        });
    struct Birthday
    {
        const char* text;
        // A birthday is taken whole or not at all: "1980-5" has a year and a month but no day, so
        // all three numbers are 0.
        int year, month, day;
    } days[] = {{"1980-05-17", 1980, 5, 17}, {"1980", 0, 0, 0}, {"1980-5", 0, 0, 0}, {"x", 0, 0, 0}};
    for (const Birthday& b : days)
        WithVCard(std::string("<BDAY>") + b.text + "</BDAY>", [&](CXmlElement* v) {
            CMapDetails d;
            XmppVCard::Reset(d);
            XmppVCard::Store(v, d);
            EXPECT_EQ(b.year, d.numbers[L"Jabber: birth year"]) << b.text;
            EXPECT_EQ(b.month, d.numbers[L"Jabber: birth month"]) << b.text;
            EXPECT_EQ(b.day, d.numbers[L"Jabber: birth day"]) << b.text;
        });
}

// Takes over e: the element is deleted here once its text is copied out of the new[] buffer, so
// pass a tree that nothing else uses or frees.
std::string Serialized(CXmlElement* e)
{
    char* text = Serialize(e);
    std::string s(text);
    delete[] text;
    delete e;
    return s;
}

TEST(VCard, PublishedFieldsKeepWhatTheKeysDoNotHold)
{
    CMapDetails d;
    d.SetString(L"Jabber: display name", CZavString(L"A & B"));
    d.SetWord(L"Jabber: birth year", 1980);
    d.SetByte(L"Jabber: birth month", 5);
    d.SetByte(L"Jabber: birth day", 7);
    d.SetString(L"Jabber: gender", CZavString(L""));
    std::string none = Serialized(XmppVCard::Build(d, nullptr));
    // A find result of 0 pins the start of the output and the order of its fields. Names and
    // nickname have no key here and still come out as empty elements, and the date has no leading
    // zeros: 1980, 5, 7 gives 1980-5-7.
    EXPECT_EQ(0u, none.find("<vCard xmlns='vcard-temp'><FN>A &amp; B</FN><N><GIVEN/><MIDDLE/><FAMILY/></N><NICKNAME/>"
                            "<BDAY>1980-5-7</BDAY><GENDER/><ADR><HOME/>"))
        << none;
    EXPECT_EQ(std::string::npos, none.find("<EMAIL")) << "no e-mail keys, no EMAIL";
    EXPECT_EQ(std::string::npos, none.find("<TEL")) << none;
    EXPECT_NE(std::string::npos, none.find("<ADR><WORK/><STREET/><LOCALITY/><REGION/><PCODE/><CTRY/><COUNTRY/></ADR>"));

    d.SetString(L"Jabber: home phone", CZavString(L"555"));
    WithVCard("<FN>Old</FN><PHOTO><TYPE>image/png</TYPE><BINVAL>iVBOR</BINVAL></PHOTO>"
              "<TEL><HOME/><NUMBER>111</NUMBER></TEL><TEL><HOME/><NUMBER>222</NUMBER></TEL>"
              "<JABBERID>a@x</JABBERID><X-CUSTOM kind='k'>v</X-CUSTOM>",
              [&](CXmlElement* parsed) {
                  // The account keeps a built copy of the received vCard until it publishes.
                  CXmlElement* received = XmppVCard::Clone(parsed);
                  // Serialized frees the built tree and received is freed right after it, so the
                  // two trees must not share nodes.
                  std::string s = Serialized(XmppVCard::Build(d, received));
                  delete received;
                  // An entry built from the key has NUMBER before HOME, the received ones have it
                  // after, so these searches tell the two kinds apart. 555 takes the place of 222,
                  // the last home number, and 111 is carried over.
                  EXPECT_NE(std::string::npos, s.find("<TEL><NUMBER>555</NUMBER><HOME/></TEL>")) << s;
                  EXPECT_NE(std::string::npos, s.find("<TEL><HOME/><NUMBER>111</NUMBER></TEL>")) << "a second number stays";
                  EXPECT_EQ(std::string::npos, s.find("222")) << "the number the key stands for is replaced";
                  EXPECT_NE(std::string::npos, s.find("<PHOTO><TYPE>image/png</TYPE><BINVAL>iVBOR</BINVAL></PHOTO>")) << s;
                  EXPECT_NE(std::string::npos, s.find("<JABBERID>a@x</JABBERID><X-CUSTOM kind='k'>v</X-CUSTOM>")) << s;
                  EXPECT_EQ(std::string::npos, s.find("Old")) << s;
              });
}
}
