// CXmlElement and CXmlAttribute: the element tree of every stanza the account builds or reads.
#pragma once
#include <stdint.h>

// One attribute. Built elements keep the value as UTF-8 (escaped only when written);
// parsed elements keep it as UTF-16. The element owns its attributes.
class CXmlAttribute
{
public:
    CXmlAttribute(const char* name, int nameLength);
    ~CXmlAttribute();
    // A parsed attribute: the object and its decoded value in one block.
    static CXmlAttribute* NewParsed(const char* name, int nameLength, const char* value, int valueLength);
    static void* operator new(size_t size) { return ::operator new(size); }
    static void* operator new(size_t, void* where) { return where; }
    static void operator delete(void* block) { ::operator delete(block); }
    static void operator delete(void*, void*) {}

    char* m_pName;            // owned, zero-terminated (short names live in the object)
    char* m_pValue8;          // owned; set in built elements
    unsigned short* m_pValue; // owned; set in parsed elements

private:
    char m_inlineName[16];
    bool m_bValueInline;
    CXmlAttribute(const CXmlAttribute&) = delete;
    CXmlAttribute& operator=(const CXmlAttribute&) = delete;
};

// One element. The parent owns its children, attributes, name and text; the prolog is not owned.
class CXmlElement
{
public:
    explicit CXmlElement(const char* name);
    CXmlElement(const char* name, const unsigned short* text);
    // 8-bit text in code page 1251.
    CXmlElement(const char* name, const char* text1251);
    ~CXmlElement();

    // Attributes are appended in order; nothing checks for a repeated name.
    void AddAttribute(const char* name, const unsigned short* value);
    void AddAttribute(const char* name, const char* value1251);
    void AddAttribute(const char* name, int value);
    // UTF-8 value as it stands (after dropping what XML forbids).
    void AddAttributeUtf8(const char* name, const char* value);

    // Takes ownership; the child's depth becomes this depth + 1 (and so on down).
    CXmlElement* AddChild(CXmlElement* child);
    CXmlElement* AddChild(const char* name);
    CXmlElement* AddChild(const char* name, const unsigned short* text);
    CXmlElement* AddChild(const char* name, const char* text1251);

    // Built elements: the text as UTF-8, escaped once on the way in.
    void SetText(const unsigned short* text);
    // UTF-8 text already escaped for XML (the message body); stored as it stands.
    void SetEscapedText(const char* utf8);

    // Parser side: appends without bounds on growth beyond the parser's own checks.
    void SetName(const char* name, int length);
    void AppendParsedAttribute(CXmlAttribute* attribute);
    void AppendParsedChild(CXmlElement* child);
    void SetParsedText(unsigned short* text); // takes ownership

    uint32_t m_depth;
    char* m_pName;           // null only for the parser's root
    char* m_pText8;          // built elements: UTF-8, already escaped; null when none
    unsigned short* m_pText; // parsed elements: UTF-16; null when none
    int m_nAttributes;
    int m_nAttributeCapacity;
    CXmlAttribute** m_ppAttributes;
    int m_nChildren;
    int m_nChildCapacity;
    CXmlElement** m_ppChildren;
    uint32_t m_closed;
    const char* m_pProlog; // not owned
    uint8_t m_openOnly;

    // Destroys children, attributes, text and name; keeps the element itself.
    void Clear();

private:
    CXmlElement(const CXmlElement&) = delete;
    CXmlElement& operator=(const CXmlElement&) = delete;
    void SetDepth(uint32_t depth);
    // Short names need no allocation of their own: most of a stream's names are short.
    char m_inlineName[24];
};

// Reading. Names compare bytes exactly.
const unsigned short* GetAttribute(const CXmlElement* element, const char* name);
CXmlElement* FirstChild(const CXmlElement* element);
CXmlElement* FindChild(const CXmlElement* element, const char* name, int n = 1);
CXmlElement* FindChildWithAttribute(const CXmlElement* element, const char* childName, const char* attributeName,
                                    const unsigned short* value);
// "zav_" followed by digits: the number (0 without digits); -1 without the prefix, without
// an id, or when the number does not fit in 31 bits.
int ParseRequestNumber(const CXmlElement* element);
void RemoveChild(CXmlElement* parent, CXmlElement* child);

// Building helpers.
CXmlElement* AddQuery(CXmlElement* parent, const char* xmlns);
CXmlElement* BuildIq(const char* type, int requestNumber, const unsigned short* to);
CXmlElement* BuildIqWithId(const char* type, const unsigned short* id, const unsigned short* to);
void AddRequestId(CXmlElement* element, int requestNumber);

// Writing. The caller frees the buffer with delete[].
int SerializedSize(const CXmlElement* element);
char* Serialize(const CXmlElement* element, int* length = nullptr);

// Text helpers.
// The five predefined entities and numeric references decoded in place; returns the new length.
// Anything else after "&" stays as it is.
int DecodeEntities(char* text, int length);
// A new UTF-16 text (delete[]) of the decoded bytes.
unsigned short* DecodeText(const char* bytes, int length);
// The same into out (room for length + 1 units); returns the units written before the zero.
int DecodeTextInto(const char* bytes, int length, unsigned short* out);
// A new UTF-8 text (delete[]) with the five XML characters escaped and forbidden characters dropped.
char* EscapeXmlUtf8(const unsigned short* text);
char* EscapeXmlUtf8(const char* utf8, int length);
// UTF-16 helpers (delete[] the results).
unsigned short* JidNodeCopy(const unsigned short* jid);
void BareJidCopy(const unsigned short* jid, unsigned short* destination, int capacity);
unsigned short* LfToCrLf(const unsigned short* text);
// A new UTF-16 text (delete[]) of UTF-8 bytes, converted by the platform.
unsigned short* Utf8ToUtf16(const char* bytes, int length);
// A new UTF-8 text (delete[]) of a UTF-16 text; null gives null.
char* Utf16ToUtf8(const unsigned short* text, int length = -1);
int Utf16Length(const unsigned short* text);
// Exact UTF-16 comparison of two zero-terminated texts (null equals only null).
bool Utf16Equal(const unsigned short* a, const unsigned short* b);
// UTF-16 text against an ASCII literal.
bool Utf16EqualsAscii(const unsigned short* a, const char* ascii);
