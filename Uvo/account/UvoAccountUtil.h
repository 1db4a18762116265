// Small helpers the Uvo account's source files share.
#pragma once
#include <stdint.h>
#include "ZavString.h"
#include "ZavSync.h"
#include "Tlv.h"
#include "Wire.h"

namespace UvoAccountUtil
{

// A request id or cookie half; not a secret.
inline uint32_t RandomId()
{
    return (static_cast<uint32_t>(CZavRand::Rand()) << 16) ^ static_cast<uint32_t>(CZavRand::Rand());
}

inline CZavString Key(const wchar_t* name)
{
    return CZavString(name);
}

// A TLV's bytes as UTF-8 text; empty without the TLV.
inline CZavString Utf8Text(const CTlv* tlv)
{
    return tlv ? Wire::Decode(tlv->GetData(), tlv->GetLength(), Wire::kCodePageUtf8) : CZavString();
}

// A contact is an AIM contact when its name does not start with a digit.
inline bool IsAimName(const CZavString& name)
{
    const unsigned short* units = name.Data();
    return name.GetLength() == 0 || units[0] < '0' || units[0] > '9';
}

// The direct-connection version: the u16 at byte 9 of TLV 0x0C, 0 without it.
inline uint16_t DirectVersion(const CTlvChain& info)
{
    const CTlv* tlv = info.Find(0x000C);
    if (!tlv || tlv->GetLength() < 11)
        return 0;
    return static_cast<uint16_t>((tlv->GetData()[9] << 8) | tlv->GetData()[10]);
}

} // namespace UvoAccountUtil
