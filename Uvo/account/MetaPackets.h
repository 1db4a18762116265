// Family 0x15: meta requests about users (details, search, offline messages) and their replies.
// The SNAC and the outer TLV 1 header are big-endian; the meta block inside is little-endian.
#pragma once
#include "Flap.h"
#include "Tlv.h"
#include "UvoSearchRequest.h"

// SNAC(15,02): one meta request. Sent bare (L = 10) for the offline message commands.
class CMetaRequestPacket : public CSnacPacket
{
public:
    enum
    {
        kCommandInfo = 0x07D0,
        kCommandOfflineMessages = 0x003C,
        kCommandDeleteOffline = 0x003E
    };

    CMetaRequestPacket(uint16_t sequence, uint32_t requestId, uint16_t metaLength, uint32_t owner,
                       uint16_t command, uint16_t metaSequence);

protected:
    bool WriteFrame(CWireWriter& out) override;
    // Writes the headers (L from m_metaLength); the command data starts at 30.
    void WriteMetaHeader(CWireWriter& out);
    // Sets L from what was written and patches both headers.
    bool FinishMeta(CWireWriter& out);

    uint16_t m_metaLength;
    uint32_t m_owner;
    uint16_t m_command;
    uint16_t m_metaSequence;

public:
    // Only ever sent: no incoming frame is this packet.
    uint32_t Unpack(const uint8_t*, int) override { return 0; }
};

class CMetaSearchByEmailPacket : public CMetaRequestPacket
{
public:
    CMetaSearchByEmailPacket(uint16_t sequence, uint32_t requestId, uint32_t owner, uint16_t metaSequence,
                             const CZavString& email);

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    std::string m_email;
};

class CMetaSearchByUinPacket : public CMetaRequestPacket
{
public:
    CMetaSearchByUinPacket(uint16_t sequence, uint32_t requestId, uint32_t owner, uint16_t metaSequence,
                           uint32_t number);

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    uint32_t m_number;
};

// Reads the account's search request only while packing; it must outlive the packet.
class CMetaSearchByDetailsPacket : public CMetaRequestPacket
{
public:
    CMetaSearchByDetailsPacket(uint16_t sequence, uint32_t requestId, uint32_t owner, uint16_t metaSequence,
                               const CUvoSearchRequest* request);

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    const CUvoSearchRequest* m_pRequest;
};

class CMetaFullInfoRequestPacket : public CMetaRequestPacket
{
public:
    CMetaFullInfoRequestPacket(uint16_t sequence, uint32_t requestId, uint32_t owner, uint16_t metaSequence,
                               uint32_t number);

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    uint32_t m_number;
};

// The own details as a little-endian chain; one too big for the frame is refused.
class CMetaSetInfoPacket : public CMetaRequestPacket
{
public:
    CMetaSetInfoPacket(uint16_t sequence, uint32_t requestId, uint32_t owner, uint16_t metaSequence,
                       const CTlvChain& chain);

protected:
    bool WriteFrame(CWireWriter& out) override;

private:
    CTlvChain m_chain;
};

// SNAC(15,03): a meta reply. Neither family nor subtype is tested.
class CMetaReplyPacket : public CSnacPacket
{
public:
    CMetaReplyPacket();
    // Returns H + 14, where the command data begins.
    uint32_t Unpack(const uint8_t* data, int size) override;

    uint16_t m_tlvLength;
    uint32_t m_owner;
    uint16_t m_command;
    uint16_t m_metaSequence;

protected:
    // Only ever received: Pack writes nothing and answers 0.
    bool WriteFrame(CWireWriter&) override { return false; }
};

// A reply to an information request, with its info subtype.
class CMetaInfoReplyPacket : public CMetaReplyPacket
{
public:
    CMetaInfoReplyPacket();
    uint32_t Unpack(const uint8_t* data, int size) override;
    virtual bool IsSuccess();

    uint16_t m_infoSubtype;

protected:
    // The base reply, the own subtype and the result byte; 0 when not this reply,
    // else the offset of the fields (or H + 17 with the failed flag set).
    uint32_t UnpackInfoHeader(const uint8_t* data, int size, uint16_t subtype, CWireReader& in);

    bool m_failed;
};

class CMetaBasicInfoPacket : public CMetaInfoReplyPacket
{
public:
    CMetaBasicInfoPacket();
    uint32_t Unpack(const uint8_t* data, int size) override;
    bool IsSuccess() override { return !m_failed; }

    CZavString m_nickName, m_firstName, m_lastName, m_email, m_homeCity, m_homeState, m_homePhone, m_homeFax,
        m_homeAddress, m_cellPhone, m_homeZip;
    uint16_t m_homeCountry;
    uint8_t m_gmtOffset, m_authorization, m_webAware, m_directConnection, m_publishEmail;
};

class CMetaWorkInfoPacket : public CMetaInfoReplyPacket
{
public:
    CMetaWorkInfoPacket();
    uint32_t Unpack(const uint8_t* data, int size) override;
    bool IsSuccess() override { return !m_failed; }

    CZavString m_workCity, m_workState, m_workPhone, m_workFax, m_workAddress, m_workZip;
    uint16_t m_workCountry;
    CZavString m_company, m_department, m_position;
    uint16_t m_occupation;
    CZavString m_webPage;
};

class CMetaMoreInfoPacket : public CMetaInfoReplyPacket
{
public:
    CMetaMoreInfoPacket();
    uint32_t Unpack(const uint8_t* data, int size) override;
    bool IsSuccess() override { return !m_failed; }

    uint16_t m_age;
    uint8_t m_gender;
    CZavString m_homePage;
    uint16_t m_birthYear;
    uint8_t m_birthMonth, m_birthDay;
    uint8_t m_language1, m_language2, m_language3;
    CZavString m_originalCity, m_originalState;
    uint16_t m_originalCountry;
    uint8_t m_maritalStatus;
    CZavString m_localizationId, m_localizationEmail;
};

class CMetaAboutPacket : public CMetaInfoReplyPacket
{
public:
    CMetaAboutPacket();
    uint32_t Unpack(const uint8_t* data, int size) override;
    bool IsSuccess() override { return !m_failed; }

    CZavString m_about;
};

class CMetaInterestsPacket : public CMetaInfoReplyPacket
{
public:
    CMetaInterestsPacket();
    uint32_t Unpack(const uint8_t* data, int size) override;
    bool IsSuccess() override { return !m_failed; }

    int m_count; // interests filled, at most 4
    uint16_t m_categories[4];
    CZavString m_keywords[4];
};

// An offline message (meta command 0x0041).
class COfflineMessagePacket : public CMetaReplyPacket
{
public:
    COfflineMessagePacket();
    uint32_t Unpack(const uint8_t* data, int size) override;
    CZavString GetSenderUin() const;

    uint32_t m_sender;
    uint16_t m_year;
    uint8_t m_month, m_day, m_hour, m_minute;
    uint8_t m_type, m_flags;
    CZavString m_text;
};

// One user found by a search.
class CSearchResult
{
public:
    CSearchResult() : m_number(0), m_authorization(0), m_status(0), m_gender(0), m_age(0) {}
    virtual ~CSearchResult() {}
    // Reads the record at data; the offset behind it, 1 for a reply without a
    // user (result 0x32 or 0x14), 0 when it is not a result or does not fit.
    int Parse(const uint8_t* data, int size);

    uint32_t m_number;
    CZavString m_nickName, m_firstName, m_lastName, m_email;
    uint8_t m_authorization;
    uint16_t m_status;
    uint8_t m_gender;
    uint16_t m_age;
};

// Search reply subtype 0x01A4, or 0x01AE for the last result.
class CMetaSearchResultPacket : public CMetaReplyPacket
{
public:
    CMetaSearchResultPacket();
    uint32_t Unpack(const uint8_t* data, int size) override;

    CSearchResult m_result;
    bool m_isLast;
};
