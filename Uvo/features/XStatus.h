// CXStatusTable: the 35 extended statuses with the titles and descriptions the user gave them.
#pragma once
#include "Capabilities.h"
#include "ZavSync.h"

class CXStatus : public CCapability
{
public:
    CZavString m_title;
    CZavString m_text;
};

// Row n - 1 is x-status n (capability capXSnpic); 0 means no x-status.
class CXStatusTable : public CZavArray<CXStatus>
{
public:
    CXStatusTable();

    // 1 + the row of the first identifier of the run that is an x-status, 0 when none.
    int FindIndex(const uint8_t* ids, int count) const;
    // False when index is not below the row count (the outputs stay untouched).
    bool GetTexts(unsigned int index, CZavString& title, CZavString& text) const;
    bool SetTexts(unsigned int index, const CZavString& title, const CZavString& text);

private:
    // The menus set the texts on the GUI thread while the account's thread answers with them.
    mutable CZavCriticalSection m_textsLock;
};
