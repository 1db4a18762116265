// CCapability and CCapabilityTable: the 16-byte capability identifiers users announce, by id name.
#pragma once
#include <stdint.h>
#include "Tlv.h"
#include "TreeMap.h"
#include "ZavArray.h"
#include "ZavString.h"

class CContactRecord;

// One capability; its identifier is kept exactly in wire order.
class CCapability
{
public:
    CCapability();
    CCapability(const uint8_t guid[16], const CZavString& name, const CZavString& description);
    CCapability(const CCapability& other);
    CCapability& operator=(const CCapability& other);
    virtual ~CCapability();

    uint8_t m_guid[16];
    CZavString m_name;        // empty for an identifier the table does not know
    CZavString m_description;
};

// A built-in row of the table, in insertion order.
struct CCapabilityRow
{
    uint8_t guid[16];
    const char* name;
    const char* description;
};

// The built-in rows (103) and their count.
const CCapabilityRow* GetBuiltInCapabilityRows(int& count);

// The account's dictionary of known capabilities, ordered by identifier bytes.
class CCapabilityTable
{
public:
    // Filled with the built-in rows.
    CCapabilityTable();

    // True when the identifier is in the table afterwards (a present row stays).
    bool Insert(const CCapability& capability);
    // The stored row with exactly these 16 bytes, or null.
    const CCapability* Find(const uint8_t* guid) const;
    // The first row in identifier order whose id name equals name exactly, or null.
    const CCapability* FindByName(const CZavString& name) const;
    // True when the table knows the name and some element of the list shares the
    // first byteCount (1 to 16) bytes of that row.
    bool HasCapability(const CZavArray<CCapability>& list, const CZavString& name, int byteCount) const;
    // Appends the user's TLV 0x000D identifiers, then the expanded TLV 0x0019 pairs.
    void ParseUserCapabilities(const CTlvChain& userInfo, CZavArray<CCapability>& out) const;
    // 1 to 5 for a client of the program's own family, else 0.
    int DetectOwnClient(const CContactRecord& contact) const;

    unsigned int GetCount() const { return m_tree.GetCount(); }
    int CheckInvariants() const { return m_tree.CheckInvariants(); }

private:
    CCapabilityTable(const CCapabilityTable&) = delete;
    CCapabilityTable& operator=(const CCapabilityTable&) = delete;

    struct Order
    {
        static int Compare(const CCapability& a, const CCapability& b);
    };
    void Append(const uint8_t* guid, CZavArray<CCapability>& out) const;

    CTreeMap<CCapability, Order> m_tree;
};
