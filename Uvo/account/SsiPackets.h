// Family 0x13: the server-stored contact list, its edits and the authorization requests and replies.
#pragma once
#include "Flap.h"
#include "Tlv.h"
#include "ZavArray.h"

// One server contact list item.
class CSsiItem
{
public:
    CSsiItem() : m_groupId(0), m_itemId(0), m_itemType(0) {}

    CZavString m_name;
    uint16_t m_groupId;
    uint16_t m_itemId;
    uint16_t m_itemType;
    CTlvChain m_chain;
};

// SNAC(13,18): asks a user for authorization.
// An SSI command with no body: the roster request and the edit frame start and end.
class CSsiBarePacket : public CSnacPacket
{
public:
    CSsiBarePacket(uint16_t subtype, uint32_t requestId) : CSnacPacket(0, 0, 0x13, subtype, 0, requestId) {}

protected:
    bool WriteFrame(CWireWriter& out) override
    {
        WriteSnacHeader(out);
        return FinishFrame(out);
    }
};

class CSendAuthRequestPacket : public CSnacPacket
{
public:
    CSendAuthRequestPacket(uint16_t sequence, uint32_t requestId, const CZavString& screenName,
                           const CZavString& reason);

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    std::string m_name;
    std::string m_reason;

public:
    // Only ever sent: no incoming frame is this packet.
    uint32_t Unpack(const uint8_t*, int) override { return 0; }
};

// SNAC(13,1A): grants or declines a user's request.
class CSendAuthReplyPacket : public CSnacPacket
{
public:
    CSendAuthReplyPacket(uint16_t sequence, uint32_t requestId, const CZavString& screenName, uint8_t granted);

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    std::string m_name;
    uint8_t m_granted;

public:
    // Only ever sent: no incoming frame is this packet.
    uint32_t Unpack(const uint8_t*, int) override { return 0; }
};

// SNAC(13,08/09/0A): one item added, modified or deleted. An item whose name and
// chain do not fit in the frame is refused (Pack writes nothing and returns 0).
class CSsiItemPacket : public CSnacPacket
{
public:
    CSsiItemPacket(uint16_t subtype, uint16_t sequence, uint32_t requestId, const CZavString& name,
                   uint16_t groupId, uint16_t itemId, uint16_t itemType, const CTlvChain& chain);

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    std::string m_name;
    uint16_t m_groupId;
    uint16_t m_itemId;
    uint16_t m_itemType;
    CTlvChain m_chain;

public:
    // Only ever sent: no incoming frame is this packet.
    uint32_t Unpack(const uint8_t*, int) override { return 0; }
};

class CSsiAddItemPacket : public CSsiItemPacket
{
public:
    CSsiAddItemPacket(uint16_t sequence, uint32_t requestId, const CZavString& name, uint16_t groupId,
                      uint16_t itemId, uint16_t itemType, const CTlvChain& chain)
        : CSsiItemPacket(0x08, sequence, requestId, name, groupId, itemId, itemType, chain)
    {
    }
};

class CSsiModifyItemPacket : public CSsiItemPacket
{
public:
    CSsiModifyItemPacket(uint16_t sequence, uint32_t requestId, const CZavString& name, uint16_t groupId,
                         uint16_t itemId, uint16_t itemType, const CTlvChain& chain)
        : CSsiItemPacket(0x09, sequence, requestId, name, groupId, itemId, itemType, chain)
    {
    }
};

class CSsiDeleteItemPacket : public CSsiItemPacket
{
public:
    CSsiDeleteItemPacket(uint16_t sequence, uint32_t requestId, const CZavString& name, uint16_t groupId,
                         uint16_t itemId, uint16_t itemType, const CTlvChain& chain)
        : CSsiItemPacket(0x0A, sequence, requestId, name, groupId, itemId, itemType, chain)
    {
    }
};

// SNAC(13,19): a user asks us for authorization.
class CAuthRequestPacket : public CSnacPacket
{
public:
    CAuthRequestPacket();
    uint32_t Unpack(const uint8_t* data, int size) override;

    CZavString m_screenName;
    CZavString m_reason;

protected:
    // Only ever received: Pack writes nothing and answers 0.
    bool WriteFrame(CWireWriter&) override { return false; }
};

// SNAC(13,1B): a user's answer to our request.
class CAuthReplyPacket : public CSnacPacket
{
public:
    CAuthReplyPacket();
    uint32_t Unpack(const uint8_t* data, int size) override;

    CZavString m_screenName;
    uint8_t m_granted;
    CZavString m_reason;

protected:
    // Only ever received: Pack writes nothing and answers 0.
    bool WriteFrame(CWireWriter&) override { return false; }
};

// SNAC(13,0E): the result of an edit (the first result only).
class CSsiResultPacket : public CSnacPacket
{
public:
    CSsiResultPacket();
    uint32_t Unpack(const uint8_t* data, int size) override;

    uint16_t m_resultCode;

protected:
    // Only ever received: Pack writes nothing and answers 0.
    bool WriteFrame(CWireWriter&) override { return false; }
};

// SNAC(13,06): the server contact list, or a part of it when flags bit 0 is set.
class CSsiRosterPacket : public CSnacPacket
{
public:
    CSsiRosterPacket();
    uint32_t Unpack(const uint8_t* data, int size) override;
    // Parses a list body at data (no headers), also the stored cache; 0 when
    // an item does not fit in size.
    uint32_t UnpackBody(const uint8_t* data, int size);

    CZavArray<CSsiItem> m_items;
    uint32_t m_lastChange; // 0 when not read

protected:
    // Only ever received: Pack writes nothing and answers 0.
    bool WriteFrame(CWireWriter&) override { return false; }
};
