// The element tree: building, reading, writing and the text helpers.
#include "XmlElement.h"
#include <windows.h>
#include <string.h>
#include <stdio.h>
#include <limits.h>
#include <new>

namespace
{
const int kGrowth = 20;

char* CopyBytes(const char* text, int length)
{
    char* copy = new char[length + 1];
    memcpy(copy, text, static_cast<size_t>(length));
    copy[length] = 0;
    return copy;
}

char* CopyName(const char* name)
{
    return name ? CopyBytes(name, static_cast<int>(strlen(name))) : nullptr;
}

// Appends to an owned array of pointers, growing it by kGrowth when full.
template <typename T>
void AppendGrowing(T**& items, int& count, int& capacity, T* item)
{
    if (count == capacity)
    {
        T** grown = new T*[static_cast<size_t>(capacity) + kGrowth];
        if (count)
            memcpy(grown, items, sizeof(T*) * static_cast<size_t>(count));
        delete[] items;
        items = grown;
        capacity += kGrowth;
    }
    items[count++] = item;
}

// XML 1.0 allows tab, LF, CR, U+0020-U+D7FF, U+E000-U+FFFD and paired surrogates.
bool AllowedUnit(unsigned short c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    return c != 0xFFFE && c != 0xFFFF;
}

// The entity of one of the five characters markup escapes; null for any other.
const char* EntityOf(unsigned int c)
{
    switch (c)
    {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '\'': return "&apos;";
    case '"': return "&quot;";
    }
    return nullptr;
}

// UTF-16 to UTF-8 with what XML forbids dropped, the five characters escaped when asked.
char* EncodeUtf8(const unsigned short* text, int length, bool escape)
{
    if (!text)
        length = 0;
    else if (length < 0)
        length = Utf16Length(text);
    // Six bytes per unit covers "&quot;" and every UTF-8 form.
    char* out = new char[static_cast<size_t>(length) * 6 + 1];
    char* w = out;
    for (int i = 0; i < length; ++i)
    {
        unsigned int c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            if (i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            {
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
                ++i;
                *w++ = static_cast<char>(0xF0 | (c >> 18));
                *w++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                *w++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                *w++ = static_cast<char>(0x80 | (c & 0x3F));
            }
            continue; // a lone high surrogate is dropped
        }
        if ((c >= 0xDC00 && c <= 0xDFFF) || !AllowedUnit(static_cast<unsigned short>(c)))
            continue;
        if (escape)
        {
            const char* entity = EntityOf(c);
            if (entity)
            {
                size_t n = strlen(entity);
                memcpy(w, entity, n);
                w += n;
                continue;
            }
        }
        if (c < 0x80)
            *w++ = static_cast<char>(c);
        else if (c < 0x800)
        {
            *w++ = static_cast<char>(0xC0 | (c >> 6));
            *w++ = static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            *w++ = static_cast<char>(0xE0 | (c >> 12));
            *w++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *w++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    *w = 0;
    return out;
}

// Into out (length + 1 units): never more UTF-16 units than bytes; plain ASCII (most of a
// stream) needs no platform call.
int ConvertInto(const char* text, int length, unsigned int codePage, unsigned short* out)
{
    int i = 0;
    for (; i < length && static_cast<unsigned char>(text[i]) < 0x80; ++i)
        out[i] = static_cast<unsigned char>(text[i]);
    int n = i;
    if (i < length)
        n = i + MultiByteToWideChar(codePage, 0, text + i, length - i, reinterpret_cast<wchar_t*>(out + i), length - i);
    out[n] = 0;
    return n;
}

unsigned short* FromCodePage(const char* text, int length, unsigned int codePage)
{
    if (!text)
        return nullptr;
    if (length < 0)
        length = static_cast<int>(strlen(text));
    unsigned short* out = new unsigned short[static_cast<size_t>(length) + 1];
    ConvertInto(text, length, codePage, out);
    return out;
}

char* EscapedFrom1251(const char* text)
{
    unsigned short* wide = FromCodePage(text, -1, 1251);
    char* out = EncodeUtf8(wide, -1, true);
    delete[] wide;
    return out;
}

int EscapedLength(const char* value)
{
    int n = 0;
    for (const char* p = value; *p; ++p)
    {
        const char* entity = EntityOf(static_cast<unsigned char>(*p));
        n += entity ? static_cast<int>(strlen(entity)) : 1;
    }
    return n;
}

char* WriteEscaped(char* w, const char* value)
{
    for (const char* p = value; *p; ++p)
    {
        const char* entity = EntityOf(static_cast<unsigned char>(*p));
        if (entity)
        {
            size_t n = strlen(entity);
            memcpy(w, entity, n);
            w += n;
        }
        else
            *w++ = *p;
    }
    return w;
}

char* WriteText(char* w, const char* text)
{
    size_t n = strlen(text);
    memcpy(w, text, n);
    return w + n;
}

char* WriteElement(char* w, const CXmlElement* e)
{
    if (e->m_pProlog)
        w = WriteText(w, e->m_pProlog);
    *w++ = '<';
    w = WriteText(w, e->m_pName ? e->m_pName : "");
    for (int i = 0; i < e->m_nAttributes; ++i)
    {
        const CXmlAttribute* a = e->m_ppAttributes[i];
        *w++ = ' ';
        w = WriteText(w, a->m_pName);
        *w++ = '=';
        *w++ = '\'';
        if (a->m_pValue8)
            w = WriteEscaped(w, a->m_pValue8);
        *w++ = '\'';
    }
    if (e->m_nChildren > 0 || e->m_pText8)
    {
        *w++ = '>';
        if (e->m_pText8)
            w = WriteText(w, e->m_pText8);
        for (int i = 0; i < e->m_nChildren; ++i)
            w = WriteElement(w, e->m_ppChildren[i]);
        *w++ = '<';
        *w++ = '/';
        w = WriteText(w, e->m_pName ? e->m_pName : "");
        *w++ = '>';
    }
    else if (e->m_openOnly)
        *w++ = '>';
    else
    {
        *w++ = '/';
        *w++ = '>';
    }
    return w;
}

// Appends a code point as UTF-8; false for what XML does not allow.
bool PutCodePoint(char*& w, unsigned long c)
{
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF)
        return false;
    if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D)
        return false;
    if (c < 0x80)
        *w++ = static_cast<char>(c);
    else if (c < 0x800)
    {
        *w++ = static_cast<char>(0xC0 | (c >> 6));
        *w++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        *w++ = static_cast<char>(0xE0 | (c >> 12));
        *w++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *w++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        *w++ = static_cast<char>(0xF0 | (c >> 18));
        *w++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *w++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *w++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return true;
}
}

// --- attributes ---

CXmlAttribute::CXmlAttribute(const char* name, int nameLength)
    : m_pName(nullptr), m_pValue8(nullptr), m_pValue(nullptr), m_bValueInline(false)
{
    if (nameLength < static_cast<int>(sizeof m_inlineName))
    {
        m_pName = m_inlineName;
        memcpy(m_pName, name, static_cast<size_t>(nameLength));
        m_pName[nameLength] = 0;
    }
    else
        m_pName = CopyBytes(name, nameLength);
}

CXmlAttribute::~CXmlAttribute()
{
    if (m_pName != m_inlineName)
        delete[] m_pName;
    delete[] m_pValue8;
    if (!m_bValueInline)
        delete[] m_pValue;
}

CXmlAttribute* CXmlAttribute::NewParsed(const char* name, int nameLength, const char* value, int valueLength)
{
    void* block = ::operator new(sizeof(CXmlAttribute) + sizeof(unsigned short) * (static_cast<size_t>(valueLength) + 1));
    CXmlAttribute* a = new (block) CXmlAttribute(name, nameLength);
    a->m_pValue = reinterpret_cast<unsigned short*>(static_cast<char*>(block) + sizeof(CXmlAttribute));
    a->m_bValueInline = true;
    DecodeTextInto(value, valueLength, a->m_pValue);
    return a;
}

// --- elements ---

CXmlElement::CXmlElement(const char* name)
    : m_depth(0), m_pName(nullptr), m_pText8(nullptr), m_pText(nullptr), m_nAttributes(0),
      m_nAttributeCapacity(0), m_ppAttributes(nullptr), m_nChildren(0), m_nChildCapacity(0), m_ppChildren(nullptr),
      m_closed(0), m_pProlog(nullptr), m_openOnly(0)
{
    if (name)
        SetName(name, static_cast<int>(strlen(name)));
}

void CXmlElement::SetName(const char* name, int length)
{
    if (m_pName != m_inlineName)
        delete[] m_pName;
    if (length < static_cast<int>(sizeof m_inlineName))
    {
        m_pName = m_inlineName;
        memcpy(m_pName, name, static_cast<size_t>(length));
        m_pName[length] = 0;
    }
    else
        m_pName = CopyBytes(name, length);
}

CXmlElement::CXmlElement(const char* name, const unsigned short* text) : CXmlElement(name)
{
    SetText(text);
}

CXmlElement::CXmlElement(const char* name, const char* text1251) : CXmlElement(name)
{
    m_pText8 = EscapedFrom1251(text1251 ? text1251 : "");
}

CXmlElement::~CXmlElement()
{
    Clear();
}

void CXmlElement::Clear()
{
    for (int i = 0; i < m_nChildren; ++i)
        delete m_ppChildren[i];
    delete[] m_ppChildren;
    for (int i = 0; i < m_nAttributes; ++i)
        delete m_ppAttributes[i];
    delete[] m_ppAttributes;
    if (m_pName != m_inlineName)
        delete[] m_pName;
    delete[] m_pText8;
    delete[] m_pText;
    m_ppChildren = nullptr;
    m_ppAttributes = nullptr;
    m_pName = nullptr;
    m_pText8 = nullptr;
    m_pText = nullptr;
    m_nChildren = m_nChildCapacity = m_nAttributes = m_nAttributeCapacity = 0;
    m_closed = 0;
}

void CXmlElement::SetText(const unsigned short* text)
{
    delete[] m_pText8;
    static const unsigned short kEmpty[1] = {0};
    m_pText8 = EncodeUtf8(text ? text : kEmpty, -1, true);
}

void CXmlElement::SetEscapedText(const char* utf8)
{
    delete[] m_pText8;
    m_pText8 = CopyName(utf8 ? utf8 : "");
}

void CXmlElement::AppendParsedAttribute(CXmlAttribute* attribute)
{
    AppendGrowing(m_ppAttributes, m_nAttributes, m_nAttributeCapacity, attribute);
}

void CXmlElement::AppendParsedChild(CXmlElement* child)
{
    AppendGrowing(m_ppChildren, m_nChildren, m_nChildCapacity, child);
}

void CXmlElement::SetParsedText(unsigned short* text)
{
    delete[] m_pText;
    m_pText = text;
}

void CXmlElement::AddAttributeUtf8(const char* name, const char* value)
{
    unsigned short* wide = FromCodePage(value ? value : "", -1, CP_UTF8);
    AddAttribute(name, wide);
    delete[] wide;
}

void CXmlElement::AddAttribute(const char* name, const unsigned short* value)
{
    CXmlAttribute* a = new CXmlAttribute(name, static_cast<int>(strlen(name)));
    static const unsigned short kEmpty[1] = {0};
    a->m_pValue8 = EncodeUtf8(value ? value : kEmpty, -1, false);
    AppendParsedAttribute(a);
}

void CXmlElement::AddAttribute(const char* name, const char* value1251)
{
    unsigned short* wide = FromCodePage(value1251 ? value1251 : "", -1, 1251);
    AddAttribute(name, wide);
    delete[] wide;
}

void CXmlElement::AddAttribute(const char* name, int value)
{
    char digits[16];
    snprintf(digits, sizeof digits, "%d", value);
    AddAttributeUtf8(name, digits);
}

void CXmlElement::SetDepth(uint32_t depth)
{
    m_depth = depth;
    for (int i = 0; i < m_nChildren; ++i)
        m_ppChildren[i]->SetDepth(depth + 1);
}

CXmlElement* CXmlElement::AddChild(CXmlElement* child)
{
    child->SetDepth(m_depth + 1);
    AppendParsedChild(child);
    return child;
}

CXmlElement* CXmlElement::AddChild(const char* name)
{
    return AddChild(new CXmlElement(name));
}

CXmlElement* CXmlElement::AddChild(const char* name, const unsigned short* text)
{
    return AddChild(new CXmlElement(name, text));
}

CXmlElement* CXmlElement::AddChild(const char* name, const char* text1251)
{
    return AddChild(new CXmlElement(name, text1251));
}

// --- reading ---

const unsigned short* GetAttribute(const CXmlElement* element, const char* name)
{
    if (!element || !name || !*name)
        return nullptr;
    for (int i = 0; i < element->m_nAttributes; ++i)
        if (strcmp(element->m_ppAttributes[i]->m_pName, name) == 0)
            return element->m_ppAttributes[i]->m_pValue;
    return nullptr;
}

CXmlElement* FirstChild(const CXmlElement* element)
{
    return element && element->m_nChildren > 0 ? element->m_ppChildren[0] : nullptr;
}

CXmlElement* FindChild(const CXmlElement* element, const char* name, int n)
{
    if (!element || !name)
        return nullptr;
    for (int i = 0; i < element->m_nChildren; ++i)
    {
        CXmlElement* c = element->m_ppChildren[i];
        if (c->m_pName && strcmp(c->m_pName, name) == 0 && --n == 0)
            return c;
    }
    return nullptr;
}

CXmlElement* FindChildWithAttribute(const CXmlElement* element, const char* childName, const char* attributeName,
                                    const unsigned short* value)
{
    if (!element || !childName || !*childName || !attributeName || !*attributeName || !value || !*value)
        return nullptr;
    for (int i = 0; i < element->m_nChildren; ++i)
    {
        CXmlElement* c = element->m_ppChildren[i];
        if (c->m_pName && strcmp(c->m_pName, childName) == 0 && Utf16Equal(GetAttribute(c, attributeName), value))
            return c;
    }
    return nullptr;
}

int ParseRequestNumber(const CXmlElement* element)
{
    const unsigned short* id = GetAttribute(element, "id");
    if (!id || id[0] != 'z' || id[1] != 'a' || id[2] != 'v' || id[3] != '_')
        return -1;
    long long n = 0;
    for (const unsigned short* p = id + 4; *p >= '0' && *p <= '9'; ++p)
    {
        n = n * 10 + (*p - '0');
        if (n > INT_MAX)
            return -1;
    }
    return static_cast<int>(n);
}

void RemoveChild(CXmlElement* parent, CXmlElement* child)
{
    if (!parent)
        return;
    for (int i = 0; i < parent->m_nChildren; ++i)
    {
        if (parent->m_ppChildren[i] != child)
            continue;
        memmove(parent->m_ppChildren + i, parent->m_ppChildren + i + 1,
                sizeof(CXmlElement*) * static_cast<size_t>(parent->m_nChildren - i - 1));
        --parent->m_nChildren;
        delete child;
        return;
    }
}

// --- building helpers ---

CXmlElement* AddQuery(CXmlElement* parent, const char* xmlns)
{
    CXmlElement* query = parent->AddChild("query");
    query->AddAttributeUtf8("xmlns", xmlns);
    return query;
}

CXmlElement* BuildIq(const char* type, int requestNumber, const unsigned short* to)
{
    CXmlElement* iq = new CXmlElement("iq");
    if (type)
        iq->AddAttributeUtf8("type", type);
    if (to)
        iq->AddAttribute("to", to);
    if (requestNumber != -1)
        AddRequestId(iq, requestNumber);
    return iq;
}

CXmlElement* BuildIqWithId(const char* type, const unsigned short* id, const unsigned short* to)
{
    CXmlElement* iq = new CXmlElement("iq");
    if (type)
        iq->AddAttributeUtf8("type", type);
    if (to)
        iq->AddAttribute("to", to);
    if (id)
        iq->AddAttribute("id", id);
    return iq;
}

void AddRequestId(CXmlElement* element, int requestNumber)
{
    char id[32];
    snprintf(id, sizeof id, "zav_%d", requestNumber);
    element->AddAttributeUtf8("id", id);
}

// --- writing ---

int SerializedSize(const CXmlElement* e)
{
    int nameLength = e->m_pName ? static_cast<int>(strlen(e->m_pName)) : 0;
    int size = (e->m_pProlog ? static_cast<int>(strlen(e->m_pProlog)) : 0) + 2 * (nameLength + 5) +
               (e->m_pText8 ? static_cast<int>(strlen(e->m_pText8)) : 0);
    for (int i = 0; i < e->m_nAttributes; ++i)
    {
        const CXmlAttribute* a = e->m_ppAttributes[i];
        size += static_cast<int>(strlen(a->m_pName)) + (a->m_pValue8 ? EscapedLength(a->m_pValue8) : 0) + 4;
    }
    for (int i = 0; i < e->m_nChildren; ++i)
        size += SerializedSize(e->m_ppChildren[i]);
    return size;
}

char* Serialize(const CXmlElement* element, int* length)
{
    char* out = new char[static_cast<size_t>(SerializedSize(element)) + 1];
    char* end = WriteElement(out, element);
    *end = 0;
    if (length)
        *length = static_cast<int>(end - out);
    return out;
}

// --- text helpers ---

int DecodeEntities(char* text, int length)
{
    char* w = text;
    const char* r = text;
    const char* end = text + length;
    while (r < end)
    {
        if (*r != '&')
        {
            *w++ = *r++;
            continue;
        }
        const char* semi = static_cast<const char*>(memchr(r, ';', static_cast<size_t>(end - r)));
        size_t n = semi ? static_cast<size_t>(semi - r + 1) : 0;
        char c = 0;
        if (n == 5 && memcmp(r, "&amp;", 5) == 0)
            c = '&';
        else if (n == 6 && memcmp(r, "&apos;", 6) == 0)
            c = '\'';
        else if (n == 4 && memcmp(r, "&gt;", 4) == 0)
            c = '>';
        else if (n == 4 && memcmp(r, "&lt;", 4) == 0)
            c = '<';
        else if (n == 6 && memcmp(r, "&quot;", 6) == 0)
            c = '"';
        if (c)
        {
            *w++ = c;
            r += n;
            continue;
        }
        if (n >= 4 && r[1] == '#' && n <= 12)
        {
            bool hex = r[2] == 'x';
            unsigned long value = 0;
            const char* p = r + (hex ? 3 : 2);
            bool ok = p < semi;
            for (; ok && p < semi; ++p)
            {
                int d = (*p >= '0' && *p <= '9') ? *p - '0'
                      : (hex && *p >= 'a' && *p <= 'f') ? *p - 'a' + 10
                      : (hex && *p >= 'A' && *p <= 'F') ? *p - 'A' + 10 : -1;
                if (d < 0)
                    ok = false;
                else
                    value = value * (hex ? 16 : 10) + static_cast<unsigned long>(d);
                if (value > 0x10FFFF)
                    ok = false;
            }
            // The UTF-8 form is never longer than the reference it replaces.
            char* mark = w;
            if (ok && PutCodePoint(w, value))
            {
                r += n;
                continue;
            }
            w = mark;
        }
        *w++ = *r++;
    }
    return static_cast<int>(w - text);
}

int DecodeTextInto(const char* bytes, int length, unsigned short* out)
{
    if (!memchr(bytes, '&', static_cast<size_t>(length)))
        return ConvertInto(bytes, length, CP_UTF8, out);
    char* copy = CopyBytes(bytes, length);
    int n = ConvertInto(copy, DecodeEntities(copy, length), CP_UTF8, out);
    delete[] copy;
    return n;
}

unsigned short* DecodeText(const char* bytes, int length)
{
    if (!memchr(bytes, '&', static_cast<size_t>(length)))
        return FromCodePage(bytes, length, CP_UTF8);
    char* copy = CopyBytes(bytes, length);
    int n = DecodeEntities(copy, length);
    unsigned short* out = FromCodePage(copy, n, CP_UTF8);
    delete[] copy;
    return out;
}

char* EscapeXmlUtf8(const unsigned short* text)
{
    return EncodeUtf8(text, -1, true);
}

char* EscapeXmlUtf8(const char* utf8, int length)
{
    unsigned short* wide = FromCodePage(utf8, length, CP_UTF8);
    char* out = EncodeUtf8(wide, -1, true);
    delete[] wide;
    return out;
}

unsigned short* Utf8ToUtf16(const char* bytes, int length)
{
    return FromCodePage(bytes, length, CP_UTF8);
}

char* Utf16ToUtf8(const unsigned short* text, int length)
{
    return text ? EncodeUtf8(text, length, false) : nullptr;
}

int Utf16Length(const unsigned short* text)
{
    int n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

bool Utf16Equal(const unsigned short* a, const unsigned short* b)
{
    if (!a || !b)
        return a == b;
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

bool Utf16EqualsAscii(const unsigned short* a, const char* ascii)
{
    if (!a || !ascii)
        return false;
    while (*a && *a == static_cast<unsigned char>(*ascii))
        ++a, ++ascii;
    return *a == 0 && *ascii == 0;
}

static unsigned short* CopyUnits(const unsigned short* text, int length)
{
    unsigned short* out = new unsigned short[static_cast<size_t>(length) + 1];
    memcpy(out, text, sizeof(unsigned short) * static_cast<size_t>(length));
    out[length] = 0;
    return out;
}

unsigned short* JidNodeCopy(const unsigned short* jid)
{
    if (!jid)
        return CopyUnits(jid, 0);
    int n = Utf16Length(jid);
    for (int i = 0; i < n; ++i)
        if (jid[i] == '@')
            return CopyUnits(jid, i);
    for (int i = 0; i < n; ++i)
        if (jid[i] == '/')
            return CopyUnits(jid, i);
    return CopyUnits(jid, n);
}

void BareJidCopy(const unsigned short* jid, unsigned short* destination, int capacity)
{
    if (capacity <= 0)
        return;
    int i = 0;
    if (jid)
        for (; i < capacity - 1 && jid[i] && jid[i] != '/'; ++i)
            destination[i] = jid[i];
    destination[i] = 0;
}

unsigned short* LfToCrLf(const unsigned short* text)
{
    int n = Utf16Length(text);
    if (n == 0)
        return nullptr;
    unsigned short* out = new unsigned short[static_cast<size_t>(n) * 2 + 1];
    int w = 0;
    for (int i = 0; i < n; ++i)
    {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out[w++] = '\r';
        out[w++] = text[i];
    }
    out[w] = 0;
    return out;
}
