// CClientDetector: guesses the client program a contact runs from its direct-connection
// values and capabilities, by the rules of the plug-in's "Clients\Clients.cfg".
#pragma once
#include <stdint.h>
#include "ZavString.h"
#include "ZavArray.h"
#include "Tlv.h"

class CCapabilityTable;

// The leading bytes of a capability, in wire order.
struct CCapabilityPattern
{
    CCapabilityPattern() : value(), length(0) {}
    uint8_t value[16];
    uint8_t length; // bytes compared, 0..16; 0 matches any capability
};

class CClientDefinition
{
public:
    CClientDefinition();
    CClientDefinition(const CClientDefinition& other);
    CClientDefinition& operator=(const CClientDefinition& other);
    ~CClientDefinition();

    CZavString m_name;
    uint32_t m_protocolVersion;
    uint8_t m_protocolVersionSet;
    uint32_t m_dcInfo[3];
    uint8_t m_dcInfoSet[3];
    CZavArray<CCapabilityPattern> m_caps;
    uint8_t m_capsCountExact;
    CZavArray<CCapabilityPattern> m_noCaps;
    int32_t m_picture; // image id, -1 none
};

// Registers a picture file (relative to the plug-in's folder); its image id or -1.
typedef int32_t (*ClientPictureLoader)(const CZavString& file, void* context);

class CClientDetector : public CZavArray<CClientDefinition>
{
public:
    CClientDetector() : CZavArray<CClientDefinition>(10) {}
    // Reads the rules once, while none are loaded: UTF-16LE text, CR LF lines.
    void Load(const CZavString& path, ClientPictureLoader loader, void* context);
    // Parses rules from text (the byte-order mark already skipped).
    void Parse(const unsigned short* text, int length, ClientPictureLoader loader, void* context);
    // The index of the first definition matching the user, -1 when none.
    int Identify(const CCapabilityTable& table, const CTlvChain& userInfo) const;
    void Clear();
};

// The one detector of the plug-in, shared by its accounts.
CClientDetector& UvoClientDetector();
