// Feature masks of XMPP peers: the table of feature bits, the own capabilities, and the
// per-account cache from a caps node (or client name) and version to a mask.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>
#include "ZavSync.h"
#include "ZavString.h"

class CContactTable;

namespace XmppCaps
{
const uint64_t kUnknown = 0x8000000000000000ull;
const uint64_t kPending = 0x8000000000000001ull;
const uint64_t kTimedOut = 0x8000000000000002ull;
inline bool Known(uint64_t mask) { return (mask >> 63) == 0; }

struct Feature
{
    const char* xmlns;
    const char* description;
};
extern const Feature kDiscoFeatureTable[35];

struct OwnCaps
{
    const char* name;
    uint64_t mask;
};
// The own extensions, then the own version; ends with an empty row.
extern const OwnCaps kCapsExtTable[6];
extern const char kOwnCapsNode[];
extern const char kOwnVersion[];
}

class CCapsCache
{
public:
    // Milliseconds (wrapping); tests replace it.
    static uint32_t (*s_tick)();

    CCapsCache() {}
    // 1, or 0 when memory runs out.
    int Set(const CZavString& node, const CZavString& version, uint32_t low, uint32_t high, uint32_t extra);
    uint64_t Lookup(const CZavString& node, const CZavString& version);
    void RegisterOwnCaps();
    void Clear();

private:
    struct Version
    {
        CZavString name;
        uint64_t value;
        uint32_t extra;
        uint32_t pendingSince;
    };
    struct Node
    {
        CZavString name;
        std::vector<Version> versions; // newest first
    };
    CZavCriticalSection m_lock; // guards the lists; taken alone
    std::vector<Node> m_nodes;  // newest first
};

// What a JID's resource is known to support (a mask, or one of the special values).
uint64_t JidFeatures(CContactTable& table, CCapsCache& cache, const CZavString& jid, bool complete);
