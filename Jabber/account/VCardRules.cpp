// The vCard mappings.
#include "VCardRules.h"
#include <string.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace XmppVCard
{
namespace
{
// Maps a vCard to keyed contact details and back. Reset blanks the keys, Store fills them from a
// received vCard, and Build creates a new vCard from them, copying over those received elements
// that the keys do not stand for. CategoryOf ties the last two together: it must sort elements by
// the same tests that Store uses to choose keys, or Build would lose or double entries. The
// details object passed in holds all the lasting state. A new text key belongs in this list as
// well, because Reset clears texts only through it.
const wchar_t* const kStringKeys[] = {
    L"Jabber: display name", L"Jabber: prefix name", L"Jabber: first name", L"Jabber: last name",
    L"Jabber: midle name", L"Jabber: suffix name", L"Jabber: nick name", L"Jabber: gender", L"Jabber: home page",
    L"Jabber: home country", L"Jabber: home state", L"Jabber: home city", L"Jabber: home address",
    L"Jabber: home zip", L"Jabber: home e-mail", L"Jabber: work country", L"Jabber: work state",
    L"Jabber: work city", L"Jabber: work address", L"Jabber: work zip", L"Jabber: work e-mail",
    L"Jabber: work company", L"Jabber: work department", L"Jabber: work position", L"Jabber: work role",
    L"Jabber: home phone", L"Jabber: home fax", L"Jabber: cell phone", L"Jabber: work phone", L"Jabber: work fax",
    L"Jabber: about",
};

// Accepts a null element and a null name, so callers can pass children without checking them
// first.
bool Named(const CXmlElement* e, const char* name)
{
    return e && e->m_pName && strcmp(e->m_pName, name) == 0;
}

// Parsed elements hold UTF-16; a built copy holds escaped UTF-8, good enough to test for text.
CZavString TextOf(const CXmlElement* e)
{
    if (e && e->m_pText)
        return CZavString(e->m_pText);
    return e && e->m_pText8 ? CZavString(e->m_pText8, 65001) : CZavString();
}

CZavString ChildText(const CXmlElement* e, const char* name)
{
    return TextOf(FindChild(e, name));
}

// Empty text leaves the key alone, so a vCard with an empty or missing element does not erase an
// earlier value. Call Reset before Store when old values must not survive.
void StoreText(MDetails& d, const wchar_t* key, const CZavString& text)
{
    if (text.GetLength())
        d.SetString(key, text);
}

CZavString CrLf(const CZavString& text)
{
    unsigned short* converted = LfToCrLf(text.Data());
    CZavString out(converted);
    delete[] converted;
    return out;
}

// The categories whose last received element a details key stands for.
enum Category
{
    NotMapped,
    Singleton, // FN, N, NICKNAME, BDAY, GENDER, ORG, TITLE, ROLE, URL, DESC: always written
    EmailHome, EmailWork, AdrHome, AdrWork, TelCell, TelWorkFax, TelWork, TelHomeFax, TelHome,
    CategoryCount
};

// Tells Build which key, if any, an element would have filled in Store. Order matters as it does
// there: HOME beats WORK for an address, and CELL beats WORK for a phone. NotMapped means that
// Store ignores the element, so Build passes it on.
Category CategoryOf(const CXmlElement* e)
{
    static const char* const kSingles[] = {"FN", "N", "NICKNAME", "BDAY", "GENDER", "ORG", "TITLE", "ROLE", "URL", "DESC"};
    for (const char* s : kSingles)
        if (Named(e, s))
            return Singleton;
    if (Named(e, "EMAIL"))
        return FindChild(e, "WORK") ? EmailWork : EmailHome;
    if (Named(e, "ADR"))
        return FindChild(e, "HOME") ? AdrHome : (FindChild(e, "WORK") ? AdrWork : NotMapped);
    if (Named(e, "TEL"))
    {
        // Store skips a phone without a number, so it must not count as the last one of its
        // category.
        if (ChildText(e, "NUMBER").GetLength() == 0)
            return NotMapped;
        if (FindChild(e, "CELL"))
            return TelCell;
        if (FindChild(e, "WORK"))
            return FindChild(e, "FAX") ? TelWorkFax : TelWork;
        return FindChild(e, "FAX") ? TelHomeFax : TelHome;
    }
    return NotMapped;
}

// Adds the child in either case: with the stored value, or bare when the key is missing, or when
// it is empty and skipEmpty is set. Elements written through it are therefore present even without
// data.
CXmlElement* Field(CXmlElement* parent, const char* name, MDetails& d, const wchar_t* key, bool skipEmpty = false)
{
    CZavString value;
    if (d.GetString(key, value) && (!skipEmpty || value.GetLength()))
        return parent->AddChild(name, value.Data());
    return parent->AddChild(name);
}

bool Has(MDetails& d, const wchar_t* key)
{
    CZavString value;
    return d.GetString(key, value);
}
}

void Reset(MDetails& d)
{
    // Keys are overwritten with blanks and zeros rather than removed. Build treats a zero year,
    // month or day as no birthday.
    for (const wchar_t* key : kStringKeys)
        d.SetString(key, CZavString());
    d.SetWord(L"Jabber: birth year", 0);
    d.SetByte(L"Jabber: birth month", 0);
    d.SetByte(L"Jabber: birth day", 0);
    d.SetByte(L"Jabber: age", 0);
}

void Store(const CXmlElement* vcard, MDetails& d)
{
    // A null vCard ends the loop at once and changes nothing. Elements are taken in document
    // order, so of two that fill the same key with text the later one wins; Build depends on this
    // when it looks for the last of each category.
    for (int i = 0; vcard && i < vcard->m_nChildren; ++i)
    {
        const CXmlElement* e = vcard->m_ppChildren[i];
        if (Named(e, "FN"))
            StoreText(d, L"Jabber: display name", TextOf(e));
        else if (Named(e, "NICKNAME"))
            StoreText(d, L"Jabber: nick name", TextOf(e));
        else if (Named(e, "N"))
        {
            StoreText(d, L"Jabber: first name", ChildText(e, "GIVEN"));
            StoreText(d, L"Jabber: last name", ChildText(e, "FAMILY"));
            StoreText(d, L"Jabber: midle name", ChildText(e, "MIDDLE"));
        }
        else if (Named(e, "EMAIL"))
        {
            CZavString address = ChildText(e, "USERID");
            // Some vCards put the address straight into EMAIL instead of into a USERID child.
            if (address.GetLength() == 0)
                address = TextOf(e);
            // An address without a WORK marker counts as home, as in CategoryOf.
            StoreText(d, FindChild(e, "WORK") ? L"Jabber: work e-mail" : L"Jabber: home e-mail", address);
        }
        else if (Named(e, "BDAY"))
        {
            CZavString text = TextOf(e);
            char* bytes = Utf16ToUtf8(text.Data());
            int year = 0, month = 0, day = 0;
            // All three numbers are required, so a partial date leaves the stored birthday whole.
            // "1980-05-17" gives 1980, 5 and 17, while "19800517" is read as one number and is
            // ignored.
            if (bytes && sscanf(bytes, "%d-%d-%d", &year, &month, &day) == 3)
            {
                d.SetWord(L"Jabber: birth year", static_cast<unsigned short>(year));
                d.SetByte(L"Jabber: birth month", static_cast<unsigned char>(month));
                d.SetByte(L"Jabber: birth day", static_cast<unsigned char>(day));
            }
            delete[] bytes;
        }
        else if (Named(e, "GENDER"))
        {
            CZavString text = TextOf(e);
            if (text.GetLength() == 0)
                continue;
            // Only the first letter counts, in either case, so "f" and "female" give the same
            // result. The empty text was ruled out above, so there is a first character to read.
            unsigned short first = text.Data()[0];
            d.SetString(L"Jabber: gender", CZavString(first == 'm' || first == 'M'   ? L"Male"
                                                      : first == 'f' || first == 'F' ? L"Female"
                                                                                     : L""));
        }
        else if (Named(e, "ADR") && (FindChild(e, "HOME") || FindChild(e, "WORK")))
        {
            // An address marked with both kinds is stored as home. One with neither marker never
            // gets here, and Build copies it unchanged.
            bool home = FindChild(e, "HOME") != nullptr;
            CZavString street = ChildText(e, "STREET");
            CZavString extra = ChildText(e, "EXTADR");
            // Both spellings of the extended address occur, and EXTADR is preferred.
            if (extra.GetLength() == 0)
                extra = ChildText(e, "EXTADD");
            if (street.GetLength() || extra.GetLength())
            {
                CZavString address = street + CZavString(L"\r\n") + extra;
                // The limit covers the joined text, with the line break counted as two characters:
                // a street of 100 and an extra part of 40 make 142, so the extra part keeps its
                // first 25.
                if (address.GetLength() > 127)
                    address = address.Substring(0, 127);
                d.SetString(home ? L"Jabber: home address" : L"Jabber: work address", address);
            }
            StoreText(d, home ? L"Jabber: home city" : L"Jabber: work city", ChildText(e, "LOCALITY"));
            StoreText(d, home ? L"Jabber: home state" : L"Jabber: work state", ChildText(e, "REGION"));
            StoreText(d, home ? L"Jabber: home zip" : L"Jabber: work zip", ChildText(e, "PCODE"));
            CZavString country = ChildText(e, "CTRY");
            // Build writes the country under both names, and either one is enough here.
            if (country.GetLength() == 0)
                country = ChildText(e, "COUNTRY");
            StoreText(d, home ? L"Jabber: home country" : L"Jabber: work country", country);
        }
        else if (Named(e, "TEL"))
        {
            CZavString number = ChildText(e, "NUMBER");
            if (number.GetLength() == 0)
                continue;
            // Home phone is the fallback for a number with no CELL, WORK or FAX marker. The chain
            // below has to match the TEL branch of CategoryOf.
            const wchar_t* key = L"Jabber: home phone";
            if (FindChild(e, "CELL"))
                key = L"Jabber: cell phone";
            else if (FindChild(e, "WORK"))
                key = FindChild(e, "FAX") ? L"Jabber: work fax" : L"Jabber: work phone";
            else if (FindChild(e, "FAX"))
                key = L"Jabber: home fax";
            d.SetString(key, number);
        }
        else if (Named(e, "URL"))
            StoreText(d, L"Jabber: home page", TextOf(e));
        else if (Named(e, "ORG"))
        {
            StoreText(d, L"Jabber: work company", ChildText(e, "ORGNAME"));
            StoreText(d, L"Jabber: work department", ChildText(e, "ORGUNIT"));
        }
        else if (Named(e, "ROLE"))
            StoreText(d, L"Jabber: work role", TextOf(e));
        else if (Named(e, "TITLE"))
            StoreText(d, L"Jabber: work position", TextOf(e));
        else if (Named(e, "DESC"))
            StoreText(d, L"Jabber: about", CrLf(TextOf(e)));
    }
}

// Makes a deep copy, one recursion per nesting level, so the new tree shares no elements with the
// received one. An attribute without a value in either encoding is left out.
CXmlElement* Clone(const CXmlElement* parsed)
{
    CXmlElement* copy = new CXmlElement(parsed->m_pName ? parsed->m_pName : "x");
    for (int i = 0; i < parsed->m_nAttributes; ++i)
    {
        const CXmlAttribute* a = parsed->m_ppAttributes[i];
        if (a->m_pValue)
            copy->AddAttribute(a->m_pName, a->m_pValue);
        else if (a->m_pValue8)
            copy->AddAttributeUtf8(a->m_pName, a->m_pValue8);
    }
    if (parsed->m_pText)
        copy->SetText(parsed->m_pText);
    else if (parsed->m_pText8)
        copy->SetEscapedText(parsed->m_pText8); // a built element: already escaped
    for (int i = 0; i < parsed->m_nChildren; ++i)
        copy->AddChild(Clone(parsed->m_ppChildren[i]));
    return copy;
}

CXmlElement* Build(MDetails& d, const CXmlElement* received)
{
    CXmlElement* v = new CXmlElement("vCard");
    v->AddAttributeUtf8("xmlns", "vcard-temp");
    // Marks the categories that the keys have supplied. A received element may be replaced only if
    // its category is marked; otherwise its data would vanish from the new vCard.
    bool written[CategoryCount] = {};
    Field(v, "FN", d, L"Jabber: display name");
    CXmlElement* n = v->AddChild("N");
    Field(n, "GIVEN", d, L"Jabber: first name");
    Field(n, "MIDDLE", d, L"Jabber: midle name");
    Field(n, "FAMILY", d, L"Jabber: last name");
    Field(v, "NICKNAME", d, L"Jabber: nick name");
    unsigned short year = 0;
    unsigned char month = 0, day = 0;
    // The birthday is written only when all three parts exist and are non-zero; otherwise an empty
    // BDAY goes out.
    if (d.GetWord(L"Jabber: birth year", year) && d.GetByte(L"Jabber: birth month", month) &&
        d.GetByte(L"Jabber: birth day", day) && year && month && day)
    {
        char date[32];
        // Even the largest values, 65535-255-255, take 13 characters and a zero. The sscanf in
        // Store reads this form back.
        snprintf(date, sizeof date, "%d-%d-%d", year, month, day);
        v->AddChild("BDAY", date);
    }
    else
        v->AddChild("BDAY");
    Field(v, "GENDER", d, L"Jabber: gender", true);
    struct Email
    {
        const wchar_t* key;
        const char* where;
        Category category;
    } emails[] = {{L"Jabber: home e-mail", "HOME", EmailHome}, {L"Jabber: work e-mail", "WORK", EmailWork}};
    // Unlike the address blocks below, an e-mail is written only if its key exists. Without the
    // key the category stays unmarked and the received addresses are all carried over.
    for (const Email& e : emails)
        if (Has(d, e.key))
        {
            CXmlElement* email = v->AddChild("EMAIL");
            email->AddChild(e.where);
            Field(email, "USERID", d, e.key);
            written[e.category] = true;
        }
    const wchar_t* const adrKeys[2][5] = {
        {L"Jabber: home address", L"Jabber: home city", L"Jabber: home state", L"Jabber: home zip", L"Jabber: home country"},
        {L"Jabber: work address", L"Jabber: work city", L"Jabber: work state", L"Jabber: work zip", L"Jabber: work country"}};
    // Round 0 is home and round 1 is work, matching the rows of adrKeys. Both blocks are written
    // and marked in any case, so the last received address of each kind is always replaced.
    for (int w = 0; w < 2; ++w)
    {
        CXmlElement* adr = v->AddChild("ADR");
        adr->AddChild(w ? "WORK" : "HOME");
        Field(adr, "STREET", d, adrKeys[w][0]);
        Field(adr, "LOCALITY", d, adrKeys[w][1]);
        Field(adr, "REGION", d, adrKeys[w][2]);
        Field(adr, "PCODE", d, adrKeys[w][3]);
        Field(adr, "CTRY", d, adrKeys[w][4]);
        // The same value goes out under a second name for readers that look for COUNTRY instead of
        // CTRY.
        Field(adr, "COUNTRY", d, adrKeys[w][4]);
        written[w ? AdrWork : AdrHome] = true;
    }
    CXmlElement* org = v->AddChild("ORG");
    Field(org, "ORGNAME", d, L"Jabber: work company");
    Field(org, "ORGUNIT", d, L"Jabber: work department");
    Field(v, "TITLE", d, L"Jabber: work position");
    Field(v, "ROLE", d, L"Jabber: work role");
    Field(v, "URL", d, L"Jabber: home page");
    Field(v, "DESC", d, L"Jabber: about");
    // The markers must lead CategoryOf back to the category in the same row: HOME with FAX has
    // neither CELL nor WORK and so gives TelHomeFax.
    struct Tel
    {
        const wchar_t* key;
        std::vector<const char*> kinds;
        Category category;
    } tels[] = {
        {L"Jabber: home phone", {"HOME"}, TelHome},        {L"Jabber: home fax", {"HOME", "FAX"}, TelHomeFax},
        {L"Jabber: cell phone", {"CELL"}, TelCell},        {L"Jabber: work phone", {"WORK"}, TelWork},
        {L"Jabber: work fax", {"WORK", "FAX"}, TelWorkFax},
    };
    for (const Tel& t : tels)
        if (Has(d, t.key))
        {
            CXmlElement* tel = v->AddChild("TEL");
            Field(tel, "NUMBER", d, t.key);
            for (const char* k : t.kinds)
                tel->AddChild(k);
            written[t.category] = true;
        }
    // With no received vCard there is nothing to carry over, and the result holds the stored
    // details alone.
    if (!received)
        return v;
    // What the keys stand for is the last received element of each category.
    std::vector<int> last(CategoryCount, -1);
    // A later index overwrites an earlier one, which leaves the last position of each category, or
    // -1 if there was none.
    for (int i = 0; i < received->m_nChildren; ++i)
        last[CategoryOf(received->m_ppChildren[i])] = i;
    for (int i = 0; i < received->m_nChildren; ++i)
    {
        const CXmlElement* e = received->m_ppChildren[i];
        Category c = CategoryOf(e);
        // Skips what has already been written from the keys. With home e-mails at positions 2, 5
        // and 7 and the key present, 7 is skipped and 2 and 5 are copied; without the key all
        // three are copied. Singletons are skipped even when repeated, since one of each was
        // written above.
        if (c == Singleton || (c != NotMapped && written[c] && last[c] == i))
            continue;
        // The copy is needed because the new vCard takes the child into its own tree, while the
        // received one stays as it was.
        v->AddChild(Clone(e));
    }
    return v;
}
}
