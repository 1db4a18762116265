// CXmlStreamParser: the incremental parser of the server's stream; hands the stream header
// (depth 1) and complete stanzas (depth 2) to callbacks.
#pragma once
#include "XmlElement.h"

typedef void (*XmlElementCallback)(CXmlElement* element, void* context);

// Why a stream was given up. Once set it stays set until Init or Reset.
enum XmlParseError
{
    XmlErrorNone = 0,
    XmlErrorNulByte,      // a NUL byte in the stream
    XmlErrorTokenTooLong, // one tag, text run or comment over the token bound
    XmlErrorStanzaTooLarge,
    XmlErrorTooDeep,
    XmlErrorMarkup,       // a document type declaration or another construct XMPP forbids
};

class CXmlStreamParser
{
public:
    // Bounds of what one stream may make the parser hold; tests lower them.
    static int s_maxToken;       // 4 MiB
    static int s_maxStanza;      // 16 MiB, counted from a stanza's start tag through its end
    static int s_maxDepth;       // 64 levels below the root

    CXmlStreamParser();
    ~CXmlStreamParser();

    // Empties the tree and clears the callbacks and the error.
    void Init();
    // depth 1 or 2, which 0 = start, 1 = end; 1 on success, 0 for anything else.
    int SetCallback(int depth, int which, XmlElementCallback callback, void* context);
    // Destroys the tree and clears everything, callbacks included.
    void Reset();

    // Parses length bytes (never reading past them) and returns how many at the start were
    // consumed; the caller keeps the rest and calls again with more data appended. After an
    // error nothing more is consumed: see Error().
    int Feed(const char* buffer, int length);

    // From a callback: Feed returns after the current token, leaving the rest unconsumed
    // (the bytes behind a stream restart belong to the next stream).
    void Pause() { m_bPaused = true; }
    XmlParseError Error() const { return m_error; }
    // The open element path: root at 0.
    int OpenDepth() const { return m_nOpen; }
    CXmlElement* Root() { return &m_root; }

private:
    CXmlStreamParser(const CXmlStreamParser&) = delete;
    CXmlStreamParser& operator=(const CXmlStreamParser&) = delete;

    enum TagKind { TagStart, TagEnd, TagEmpty };
    void OnTag(TagKind kind, const char* name, int nameLength, const char* attributes, int attributeLength);
    void OnText(const char* text, int length);
    void ParseAttributes(CXmlElement* element, const char* text, int length);
    void Fail(XmlParseError error);
    void Finish(CXmlElement* element);
    CXmlElement* Current() { return m_ppOpen[m_nOpen]; }

    CXmlElement m_root;
    // The open path: m_ppOpen[0] is the root, m_ppOpen[m_nOpen] the current element.
    CXmlElement** m_ppOpen;
    int m_nOpen;
    int m_nOpenCapacity;
    long long m_stanzaBytes; // bytes of the open stanza so far
    XmlParseError m_error;
    bool m_bPaused;
    XmlElementCallback m_callbacks[2][2];
    void* m_contexts[2][2];
};
