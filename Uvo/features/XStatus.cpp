#include "XStatus.h"
#include <stdio.h>
#include <string.h>

CXStatusTable::CXStatusTable() : CZavArray<CXStatus>(10)
{
    int count = 0;
    const CCapabilityRow* rows = GetBuiltInCapabilityRows(count);
    for (int n = 1; n <= 35; ++n)
    {
        char name[16];
        snprintf(name, sizeof(name), "capXS%dpic", n);
        for (int i = 0; i < count; ++i)
        {
            if (strcmp(rows[i].name, name) != 0)
                continue;
            CXStatus x;
            memcpy(x.m_guid, rows[i].guid, 16);
            x.m_name = CZavString(rows[i].name, 65001u);
            x.m_description = CZavString(rows[i].description, 65001u);
            Add(x);
            break;
        }
    }
}

int CXStatusTable::FindIndex(const uint8_t* ids, int count) const
{
    if (!ids)
        return 0;
    for (int k = 0; k < count; ++k)
        for (int row = 0; row < GetCount(); ++row)
            if (memcmp(ids + 16 * k, (*this)[row].m_guid, 16) == 0)
                return row + 1;
    return 0;
}

bool CXStatusTable::GetTexts(unsigned int index, CZavString& title, CZavString& text) const
{
    if (index >= static_cast<unsigned int>(GetCount()))
        return false;
    CZavLock lock(m_textsLock);
    title = (*this)[index].m_title;
    text = (*this)[index].m_text;
    return true;
}

bool CXStatusTable::SetTexts(unsigned int index, const CZavString& title, const CZavString& text)
{
    if (index >= static_cast<unsigned int>(GetCount()))
        return false;
    CZavLock lock(m_textsLock);
    (*this)[index].m_title = title;
    (*this)[index].m_text = text;
    return true;
}
