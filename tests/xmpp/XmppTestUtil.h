// Helpers of the XMPP tests: dumps of parsed elements and a callback recorder.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "XmlStreamParser.h"

inline std::string U8(const unsigned short* text)
{
    // Makes a missing text visible in a dump, where an empty one prints as nothing.
    if (!text)
        return "(null)";
    // The converter returns an array the caller must free, so the text is copied before the
    // delete.
    char* s = Utf16ToUtf8(text);
    std::string out(s);
    delete[] s;
    return out;
}

inline std::vector<unsigned short> W16(const char* utf8)
{
    unsigned short* w = Utf8ToUtf16(utf8, static_cast<int>(strlen(utf8)));
    // The extra unit keeps the terminating zero, so data() can be passed as a C string: "ab" gives
    // three units.
    std::vector<unsigned short> v(w, w + Utf16Length(w) + 1);
    delete[] w;
    return v;
}

// name[a=v,b=w]{text}(child child)
inline std::string Dump(const CXmlElement* e)
{
    // For example, an element a with x='1', text hi and an empty child b gives a[x=1]{hi}(b). The
    // text is printed before the children wherever it stood in the input.
    std::string s = e->m_pName ? e->m_pName : "";
    if (e->m_nAttributes)
    {
        s += "[";
        for (int i = 0; i < e->m_nAttributes; ++i)
        {
            if (i)
                s += ",";
            s += e->m_ppAttributes[i]->m_pName;
            s += "=" + U8(e->m_ppAttributes[i]->m_pValue);
        }
        s += "]";
    }
    // Null text is left out, while text that is present but empty prints as {}.
    if (e->m_pText)
        s += "{" + U8(e->m_pText) + "}";
    if (e->m_nChildren)
    {
        s += "(";
        for (int i = 0; i < e->m_nChildren; ++i)
            s += (i ? " " : "") + Dump(e->m_ppChildren[i]);
        s += ")";
    }
    return s;
}

// Records every callback as one line: "S1 name", "E1 name", "S2 name", "E2 dump".
struct CallbackLog
{
    std::vector<std::string> lines;

    static void Start1(CXmlElement* e, void* c) { static_cast<CallbackLog*>(c)->lines.push_back("S1 " + Dump(e)); }
    static void End1(CXmlElement* e, void* c) { static_cast<CallbackLog*>(c)->lines.push_back("E1 " + std::string(e->m_pName)); }
    static void Start2(CXmlElement* e, void* c) { static_cast<CallbackLog*>(c)->lines.push_back("S2 " + std::string(e->m_pName)); }
    static void End2(CXmlElement* e, void* c) { static_cast<CallbackLog*>(c)->lines.push_back("E2 " + Dump(e)); }

    // Registers this object's address with the parser, so the log must stay in place while the
    // parser is fed. With starts false only the E1 and E2 lines are recorded.
    void Attach(CXmlStreamParser& parser, bool starts = true)
    {
        parser.Init();
        if (starts)
        {
            parser.SetCallback(1, 0, Start1, this);
            parser.SetCallback(2, 0, Start2, this);
        }
        parser.SetCallback(1, 1, End1, this);
        parser.SetCallback(2, 1, End2, this);
    }

    std::string Joined() const
    {
        std::string s;
        for (size_t i = 0; i < lines.size(); ++i)
            s += (i ? "|" : "") + lines[i];
        return s;
    }
};

// Feeds the input the way the account does: appends each chunk to a buffer, feeds it and
// keeps what was not consumed.
struct StreamFeeder
{
    // The parser holds a pointer to the log beside it, so a copied feeder would still write to the
    // log of the original.
    CXmlStreamParser parser;
    CallbackLog log;
    std::string pending;

    StreamFeeder(bool starts = true) { log.Attach(parser, starts); }
    void Push(const std::string& chunk)
    {
        // A chunk may end in the middle of a tag; the part the parser did not consume stays in
        // front of the next chunk.
        pending += chunk;
        int used = parser.Feed(pending.data(), static_cast<int>(pending.size()));
        // Checked before the erase, where a negative count cast to size_t would become huge and
        // clear the whole buffer.
        ASSERT_GE(used, 0);
        ASSERT_LE(used, static_cast<int>(pending.size()));
        pending.erase(0, static_cast<size_t>(used));
    }
};
