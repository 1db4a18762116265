// The stream parser: tokens out of the receive buffer, the open element path, the callbacks.
#include "XmlStreamParser.h"
#include <string.h>

int CXmlStreamParser::s_maxToken = 4 * 1024 * 1024;
int CXmlStreamParser::s_maxStanza = 16 * 1024 * 1024;
int CXmlStreamParser::s_maxDepth = 64;

namespace
{
inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool IsNameEnd(char c)
{
    return c == '>' || IsSpace(c);
}

const char* FindBytes(const char* from, const char* end, const char* what, int n)
{
    while (from + n <= end)
    {
        const char* p = static_cast<const char*>(memchr(from, what[0], static_cast<size_t>(end - from - n + 1)));
        if (!p)
            return nullptr;
        if (memcmp(p, what, static_cast<size_t>(n)) == 0)
            return p;
        from = p + 1;
    }
    return nullptr;
}

// True when the available bytes are a prefix of the literal (more may complete it).
bool IsPrefixOf(const char* p, const char* end, const char* literal)
{
    for (; *literal; ++literal, ++p)
    {
        if (p == end)
            return true;
        if (*p != *literal)
            return false;
    }
    return true;
}

bool StartsWith(const char* p, const char* end, const char* literal)
{
    size_t n = strlen(literal);
    return static_cast<size_t>(end - p) >= n && memcmp(p, literal, n) == 0;
}
}

CXmlStreamParser::CXmlStreamParser()
    : m_root(nullptr), m_ppOpen(new CXmlElement*[8]), m_nOpen(0), m_nOpenCapacity(8), m_stanzaBytes(0),
      m_error(XmlErrorNone), m_bPaused(false), m_callbacks(), m_contexts()
{
    m_ppOpen[0] = &m_root;
}

CXmlStreamParser::~CXmlStreamParser()
{
    delete[] m_ppOpen;
}

void CXmlStreamParser::Init()
{
    m_root.Clear();
    m_nOpen = 0;
    m_stanzaBytes = 0;
    m_error = XmlErrorNone;
    memset(m_callbacks, 0, sizeof m_callbacks);
    memset(m_contexts, 0, sizeof m_contexts);
}

void CXmlStreamParser::Reset()
{
    Init();
}

int CXmlStreamParser::SetCallback(int depth, int which, XmlElementCallback callback, void* context)
{
    if ((depth != 1 && depth != 2) || (which != 0 && which != 1))
        return 0;
    m_callbacks[depth - 1][which] = callback;
    m_contexts[depth - 1][which] = context;
    return 1;
}

void CXmlStreamParser::Fail(XmlParseError error)
{
    if (m_error == XmlErrorNone)
        m_error = error;
}

int CXmlStreamParser::Feed(const char* buffer, int length)
{
    if (m_error || !buffer || length <= 0)
        return 0;
    m_bPaused = false;
    const char* p = buffer;
    const char* end = buffer + length;
    // White space between stanzas carries nothing; inside a stanza it is character data.
    if (m_nOpen <= 1)
        while (p < end && IsSpace(*p))
            ++p;
    while (p < end && !m_error && !m_bPaused)
    {
        const char* tokenStart = p;
        bool insideBefore = m_nOpen >= 2;
        if (*p != '<')
        {
            const char* lt = static_cast<const char*>(memchr(p, '<', static_cast<size_t>(end - p)));
            const char* runEnd = lt ? lt : end;
            if (memchr(p, 0, static_cast<size_t>(runEnd - p)))
            {
                Fail(XmlErrorNulByte);
                break;
            }
            if (!lt)
            {
                if (end - p > s_maxToken)
                    Fail(XmlErrorTokenTooLong);
                break;
            }
            if (lt - p > s_maxToken)
            {
                Fail(XmlErrorTokenTooLong);
                break;
            }
            OnText(p, static_cast<int>(lt - p));
            p = lt;
        }
        else if (IsPrefixOf(p, end, "<!--") && (end - p < 4 || p[3] == '-'))
        {
            if (end - p < 4)
                break;
            const char* close = FindBytes(p + 4, end, "-->", 3);
            if (!close)
            {
                if (memchr(p, 0, static_cast<size_t>(end - p)))
                    Fail(XmlErrorNulByte);
                else if (end - p > s_maxToken)
                    Fail(XmlErrorTokenTooLong);
                break;
            }
            if (memchr(p, 0, static_cast<size_t>(close - p)))
            {
                Fail(XmlErrorNulByte);
                break;
            }
            p = close + 3;
        }
        else if (end - p >= 2 && p[1] == '!')
        {
            if (IsPrefixOf(p, end, "<![CDATA["))
            {
                if (!StartsWith(p, end, "<![CDATA["))
                    break;
                const char* close = FindBytes(p + 9, end, "]]>", 3);
                const char* limit = close ? close : end;
                if (memchr(p, 0, static_cast<size_t>(limit - p)))
                {
                    Fail(XmlErrorNulByte);
                    break;
                }
                if (!close)
                {
                    if (end - p > s_maxToken)
                        Fail(XmlErrorTokenTooLong);
                    break;
                }
                // Character data as it stands: no entity in it means anything.
                if (m_nOpen >= 1)
                    Current()->SetParsedText(Utf8ToUtf16(p + 9, static_cast<int>(close - (p + 9))));
                p = close + 3;
            }
            else
            {
                // Document type declarations have no place in a stream.
                Fail(XmlErrorMarkup);
                break;
            }
        }
        else
        {
            // A tag: find its ">" outside quoted text.
            const char* q = p + 1;
            const char* gt = nullptr;
            bool open = false;
            while (q < end)
            {
                char c = *q;
                if (c == 0)
                    break;
                if (c == '"' || c == '\'')
                {
                    const char* close = static_cast<const char*>(memchr(q + 1, c, static_cast<size_t>(end - q - 1)));
                    if (!close)
                    {
                        open = true;
                        break;
                    }
                    q = close + 1;
                    continue;
                }
                if (c == '>')
                {
                    gt = q;
                    break;
                }
                ++q;
            }
            const char* scanned = gt ? gt : end;
            if (memchr(p, 0, static_cast<size_t>(scanned - p)))
            {
                Fail(XmlErrorNulByte);
                break;
            }
            if (!gt || open)
            {
                if (end - p > s_maxToken)
                    Fail(XmlErrorTokenTooLong);
                break;
            }
            if (gt - p > s_maxToken)
            {
                Fail(XmlErrorTokenTooLong);
                break;
            }
            const char* name = p + 1;
            const char* nameEnd = name;
            while (nameEnd < gt && !IsNameEnd(*nameEnd))
                ++nameEnd;
            TagKind kind = TagStart;
            if (name < nameEnd && *name == '/')
            {
                kind = TagEnd;
                ++name;
            }
            else if (nameEnd > name && nameEnd[-1] == '/')
            {
                kind = TagEmpty;
                --nameEnd;
            }
            const char* attributes = nameEnd + (kind == TagEmpty ? 1 : 0);
            while (attributes < gt && IsSpace(*attributes))
                ++attributes;
            const char* attributesEnd = gt;
            if (attributesEnd > attributes && attributesEnd[-1] == '/' && kind == TagStart)
            {
                --attributesEnd;
                kind = TagEmpty;
            }
            if (attributes > attributesEnd)
                attributes = attributesEnd;
            OnTag(kind, name, static_cast<int>(nameEnd - name), attributes, static_cast<int>(attributesEnd - attributes));
            p = gt + 1;
            if (kind != TagStart && m_nOpen <= 1)
                while (p < end && IsSpace(*p))
                    ++p;
        }
        // Bytes of the stanza being read, from its start tag through its end tag.
        if (insideBefore || m_nOpen >= 2)
        {
            m_stanzaBytes += p - tokenStart;
            if (m_stanzaBytes > s_maxStanza)
                Fail(XmlErrorStanzaTooLarge);
        }
        if (m_nOpen < 2)
            m_stanzaBytes = 0;
    }
    return static_cast<int>(p - buffer);
}

void CXmlStreamParser::OnText(const char* text, int length)
{
    if (m_nOpen < 1)
        return; // text outside the stream element belongs to nothing
    Current()->SetParsedText(DecodeText(text, length));
}

void CXmlStreamParser::Finish(CXmlElement* element)
{
    // The element is closed and is the last child of the element below it on the path.
    int depth = static_cast<int>(element->m_depth);
    CXmlElement* parent = m_ppOpen[m_nOpen];
    if (depth == 1 || depth == 2)
    {
        XmlElementCallback callback = m_callbacks[depth - 1][1];
        if (callback)
        {
            callback(element, m_contexts[depth - 1][1]);
            RemoveChild(parent, element);
        }
    }
}

void CXmlStreamParser::OnTag(TagKind kind, const char* name, int nameLength, const char* attributes,
                             int attributeLength)
{
    if (nameLength > 0 && name[0] == '?')
        return; // the XML declaration and other processing instructions
    CXmlElement* current = Current();
    if (kind == TagEnd)
    {
        if (m_nOpen == 0 || !current->m_pName || static_cast<int>(strlen(current->m_pName)) != nameLength ||
            memcmp(current->m_pName, name, static_cast<size_t>(nameLength)) != 0)
            return; // an unmatched end tag is dropped
        current->m_closed = 1;
        --m_nOpen;
        Finish(current);
        return;
    }
    if (m_nOpen >= s_maxDepth)
    {
        Fail(XmlErrorTooDeep);
        return;
    }
    CXmlElement* element = new CXmlElement(nullptr);
    element->SetName(name, nameLength);
    element->m_depth = current->m_depth + 1;
    ParseAttributes(element, attributes, attributeLength);
    current->AppendParsedChild(element);
    int depth = static_cast<int>(element->m_depth);
    if (kind == TagStart)
    {
        if (m_nOpen + 1 >= m_nOpenCapacity)
        {
            CXmlElement** grown = new CXmlElement*[static_cast<size_t>(m_nOpenCapacity) * 2];
            memcpy(grown, m_ppOpen, sizeof(CXmlElement*) * static_cast<size_t>(m_nOpen + 1));
            delete[] m_ppOpen;
            m_ppOpen = grown;
            m_nOpenCapacity *= 2;
        }
        m_ppOpen[++m_nOpen] = element;
        if (depth == 1 || depth == 2)
        {
            XmlElementCallback callback = m_callbacks[depth - 1][0];
            if (callback)
                callback(element, m_contexts[depth - 1][0]);
        }
        return;
    }
    element->m_closed = 1;
    Finish(element);
}

void CXmlStreamParser::ParseAttributes(CXmlElement* element, const char* text, int length)
{
    const char* p = text;
    const char* end = text + length;
    while (true)
    {
        while (p < end && IsSpace(*p))
            ++p;
        if (p >= end)
            return;
        const char* name = p;
        while (p < end && *p != '=' && !IsSpace(*p))
            ++p;
        int nameLength = static_cast<int>(p - name);
        while (p < end && IsSpace(*p))
            ++p;
        if (p >= end || *p != '=')
        {
            element->AppendParsedAttribute(CXmlAttribute::NewParsed(name, nameLength, "", 0));
            if (p >= end)
                return;
            continue;
        }
        ++p;
        while (p < end && IsSpace(*p))
            ++p;
        const char* value = p;
        const char* valueEnd;
        if (p < end && (*p == '"' || *p == '\''))
        {
            const char* close = static_cast<const char*>(memchr(p + 1, *p, static_cast<size_t>(end - p - 1)));
            value = p + 1;
            valueEnd = close ? close : end;
            p = close ? close + 1 : end;
        }
        else
        {
            while (p < end && !IsSpace(*p))
                ++p;
            valueEnd = p;
        }
        element->AppendParsedAttribute(
            CXmlAttribute::NewParsed(name, nameLength, value, static_cast<int>(valueEnd - value)));
    }
}
