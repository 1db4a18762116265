// ZAV_GUID: the 16-byte identifier of services, protocols, event sources and owners.
#pragma once
#include "ZavString.h"

struct ZAVCOMMON_API ZAV_GUID
{
    unsigned int first;
    unsigned short second;
    unsigned short third;
    unsigned char tail[8];

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
    CZavString GetString() const;
    // Reads a 38-unit text; stops at the first mismatch, later fields keep their values.
    void SetString(const CZavString& text);
    bool operator==(const ZAV_GUID& other) const;
    bool operator!=(const ZAV_GUID& other) const { return !(*this == other); }
    // Byte-wise order of the 16 bytes as laid out in memory.
    bool operator<(const ZAV_GUID& other) const;
};

static_assert(sizeof(ZAV_GUID) == 16, "ZAV_GUID is 16 bytes");
