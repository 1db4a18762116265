// Checks on the property-list blobs that the core services read back from the settings.
#pragma once

namespace Services
{

// The largest "Accounts data" or "CL data" blob the services read; a larger size is damage.
const unsigned int kMaxSettingsBlob = 16u * 1024u * 1024u;

// True when bytes[0..size) is a complete chain of serialised property records
// ([u8 N][N name bytes][u32 LE S][S data bytes] back to back), every size inside its
// bounds. Checked before any list is parsed, so no size read from the file reaches an
// allocation or a copy unchecked.
inline bool IsPropertyListBlob(const unsigned char* bytes, unsigned int size)
{
    if (!bytes && size)
        return false;
    unsigned int at = 0;
    while (at < size)
    {
        unsigned int left = size - at;
        unsigned int nameLength = bytes[at];
        if (left < 5u || left - 5u < nameLength)
            return false;
        const unsigned char* p = bytes + at + 1 + nameLength;
        unsigned int dataSize = static_cast<unsigned int>(p[0]) | (static_cast<unsigned int>(p[1]) << 8) |
                                (static_cast<unsigned int>(p[2]) << 16) | (static_cast<unsigned int>(p[3]) << 24);
        if (dataSize > left - 5u - nameLength)
            return false;
        at += 5u + nameLength + dataSize;
    }
    return true;
}

} // namespace Services
