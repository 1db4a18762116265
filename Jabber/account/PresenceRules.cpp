// Presence mapping tables.
#include "PresenceRules.h"
#include <string>
#include <string.h>

namespace XmppPresence
{
// Translates between presence stanzas and numeric status codes in both directions. On the way in,
// Read takes a coarse status from "show" and lets a "zav:x:status" extension refine it; on the way
// out, BuildOwn writes the same two parts, so status 13 travels as "dnd" plus value 8. The number
// tables of StatusFromExtended and ExtendedValueOf mirror each other and must change together.
// Nothing is kept between calls.
unsigned int PreferredStatus(unsigned int a, unsigned int b)
{
    // Earlier entries win: for 11 and 14 the loop meets 14 first and returns it, whichever
    // argument held it.
    static const unsigned int kOrder[] = {5, 2, 6, 7, 8, 9, 14, 13, 11, 10, 12, 3};
    for (unsigned int s : kOrder)
        if (a == s || b == s)
            return s;
    // Reached when neither status is in the table: 0 then wins over an unlisted code, otherwise
    // the first argument is returned.
    return (a == 0 || b == 0) ? 0 : a;
}

unsigned int StatusFromShow(const unsigned short* show)
{
    if (Utf16EqualsAscii(show, "away"))
        return 11;
    if (Utf16EqualsAscii(show, "xa"))
        return 12;
    if (Utf16EqualsAscii(show, "dnd"))
        return 14;
    if (Utf16EqualsAscii(show, "chat"))
        return 5;
    // Any other text ends here too; 2 is also the status that BuildOwn sends without a show.
    return 2;
}

unsigned int StatusFromExtended(unsigned int value, unsigned int current)
{
    switch (value)
    {
    case 4: return 6;
    case 5: return 7;
    case 6: return 8;
    case 7: return 9;
    case 8: return 13;
    case 10: return 10;
    default: return current;
    }
}

signed char PriorityFromText(const unsigned short* text)
{
    if (!text)
        return 0;
    const unsigned short* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    unsigned int value = 0;
    // Unsigned arithmetic wraps at 2^32, a multiple of 256, so the low byte stays right for any
    // number of digits. "-200" becomes 2^32 - 200, whose low byte is 56. Text without digits gives
    // 0.
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + (*p - '0');
    if (negative)
        value = 0u - value;
    return static_cast<signed char>(static_cast<unsigned char>(value & 0xFF));
}

void Read(const CXmlElement* stanza, unsigned int* status, signed char* priority, CZavString* text)
{
    CXmlElement* show = FindChild(stanza, "show");
    unsigned int s = StatusFromShow(show ? show->m_pText : nullptr);
    CXmlElement* prio = FindChild(stanza, "priority");
    *priority = prio ? PriorityFromText(prio->m_pText) : 0;
    CXmlElement* st = FindChild(stanza, "status");
    *text = st && st->m_pText ? CZavString(st->m_pText) : CZavString();
    // Has to run after show was mapped, because an unknown value keeps the status found so far.
    // With several extensions the last known value wins: "away" with value 10 goes from 11 to 10.
    for (int i = 0; i < stanza->m_nChildren; ++i)
    {
        CXmlElement* x = stanza->m_ppChildren[i];
        if (!x->m_pName || strcmp(x->m_pName, "x") != 0 || !Utf16EqualsAscii(GetAttribute(x, "xmlns"), "zav:x:status"))
            continue;
        if (const unsigned short* v = GetAttribute(x, "value"))
            s = StatusFromExtended(CZavString(v).Uint(), s);
    }
    *status = s;
}

unsigned int StateOf(unsigned int status)
{
    // Coarser than the status: 6 to 9 fall to 2, 10 joins 11 and 13 joins 14. ExtendedValueOf is
    // non-zero for exactly these codes and so keeps the difference.
    switch (status)
    {
    case 3: case 4: return 3;
    case 5: return 5;
    case 10: case 11: return 11;
    case 12: return 12;
    case 13: case 14: return 14;
    default: return 2;
    }
}

unsigned int ExtendedValueOf(unsigned int status)
{
    switch (status)
    {
    case 6: return 4;
    case 7: return 5;
    case 8: return 6;
    case 9: return 7;
    case 10: return 10;
    case 13: return 8;
    default: return 0;
    }
}

CXmlElement* BuildOwn(unsigned int requested, unsigned int extendedValue, char* const* texts, const char* capsNode,
                      const unsigned short* to, CXmlElement* extra)
{
    CXmlElement* p = new CXmlElement("presence");
    p->AddChild("priority", "0");
    if (to)
        p->AddAttribute("to", to);
    if (extra)
        p->AddChild(extra);
    CXmlElement* c = p->AddChild("c");
    c->AddAttributeUtf8("xmlns", "http://jabber.org/protocol/caps");
    c->AddAttributeUtf8("node", capsNode);
    c->AddAttributeUtf8("ver", "0.1.1.1");
    const char* show = nullptr;
    int text = -1;
    // Codes 6 to 9 take the default and get neither show nor text, so only the extension value
    // tells them apart in the stanza.
    switch (requested)
    {
    case 2: text = MsgOnline; break;
    case 3: break; // servers refuse type "invisible": a privacy list hides this presence
    case 5: show = "chat"; text = MsgFreeForChat; break;
    case 10: case 11: show = "away"; text = MsgAway; break;
    case 12: show = "xa"; text = MsgNotAvailable; break;
    case 13: case 14: show = "dnd"; text = MsgDoNotDisturb; break;
    default: break;
    }
    if (show)
        p->AddChild("show")->SetEscapedText(show);
    if (text >= 0 && texts && texts[text])
        p->AddChild("status", texts[text]);
    if (extendedValue)
    {
        CXmlElement* x = p->AddChild("x");
        x->AddAttributeUtf8("xmlns", "zav:x:status");
        x->AddAttribute("value", static_cast<int>(extendedValue));
    }
    return p;
}

char* EscapeXmlText(const unsigned short* text)
{
    if (!text)
        return nullptr;
    std::basic_string<unsigned short> out;
    for (const unsigned short* p = text; *p; ++p)
    {
        unsigned short ch = *p;
        const char* entity = nullptr;
        switch (ch)
        {
        // This continue belongs to the for loop, so the character adds nothing to the output.
        case '\r': continue;
        case '"': entity = "&quot;"; break;
        case '&': entity = "&amp;"; break;
        case '\'': entity = "&apos;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        default: break;
        }
        if (entity)
        {
            for (const char* e = entity; *e; ++e)
                out.push_back(static_cast<unsigned short>(*e));
            continue;
        }
        if (ch < 32 && ch != '\t' && ch != '\n')
            ch = ' ';
        out.push_back(ch);
    }
    return Utf16ToUtf8(out.c_str(), static_cast<int>(out.size()));
}
}
