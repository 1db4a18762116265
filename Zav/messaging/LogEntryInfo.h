// CLogEntryInfo: one entry of a message log, as the history loaders and the message
// window hand it to the log.
#pragma once
#include "ZavString.h"
#include "ZavArray.h"

class CLogEntryInfo
{
public:
    enum Kind { KindIncoming = 0, KindOutgoing = 1, KindEvent = 2, KindSeparator = 3 };

    // The three numbers are set by the creator.
    CLogEntryInfo() : m_nKind(KindIncoming), m_nNumber(-1), m_nIcon(-1) {}
    explicit CLogEntryInfo(unsigned int kind) : m_nKind(kind), m_nNumber(-1), m_nIcon(-1) {}
    CLogEntryInfo(unsigned int kind, int number, int icon, const CZavString& name, const CZavString& time,
                  const CZavString& text)
        : m_nKind(kind), m_nNumber(number), m_nIcon(icon), m_strName(name), m_strTime(time), m_strText(text)
    {
    }

    unsigned int m_nKind;
    int m_nNumber;   // outgoing message number matched by acknowledgements, -1 none
    int m_nIcon;     // skin image, -1 none
    CZavString m_strName;
    CZavString m_strTime;
    CZavString m_strText;
};

typedef CZavArray<CLogEntryInfo> CLogEntryArray;
