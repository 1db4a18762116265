// CUvoSearchRequest: what the find-user pages ask the network for.
#pragma once
#include <stdint.h>
#include "ZavString.h"
#include "ZavArray.h"

struct CUvoSearchRequest
{
    enum
    {
        kByNumber = 0,
        kByEmail = 1,
        kByDetails = 2
    };

    CUvoSearchRequest()
        : m_kind(kByNumber), m_number(0), m_onlineOnly(0), m_language(0), m_gender(0), m_lowestAge(0),
          m_highestAge(0), m_maritalStatus(0), m_country(0), m_occupation(0), m_organizationCode(0),
          m_pastBackgroundCode(0), m_interestCode(0)
    {
    }

    uint32_t m_kind;
    uint32_t m_number;
    CZavString m_email;
    uint8_t m_onlineOnly;
    CZavString m_nickName;
    CZavString m_firstName;
    CZavString m_lastName;
    uint8_t m_language;
    uint8_t m_gender;
    uint8_t m_lowestAge;
    uint8_t m_highestAge;
    uint8_t m_maritalStatus;
    uint16_t m_country;
    CZavString m_city;
    uint16_t m_occupation;
    uint16_t m_organizationCode;
    uint16_t m_pastBackgroundCode;
    uint16_t m_interestCode;
    CZavString m_keywords;
};

// One search result as it crosses the bus to the search dialog.
class CSearchResultInfo
{
public:
    CSearchResultInfo() : m_nContact(0), m_images(1), m_nGender(0), m_nAge(0) {}
    unsigned int m_nContact; // the not-in-list contact made for the result
    CZavArray<unsigned int> m_images;
    CZavString m_sUin;
    CZavString m_sNick;
    CZavString m_sFirstName;
    CZavString m_sLastName;
    CZavString m_sEmail;
    uint8_t m_nGender;
    uint16_t m_nAge;
};
