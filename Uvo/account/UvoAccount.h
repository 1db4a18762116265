// CUvoAccount: the Uvo account, as far as the packet layer needs it.
#pragma once
#include <stdint.h>
#include "ZavString.h"

// The part of the account loaded at creation and saved at destruction.
struct CUvoAccountSettings
{
    CUvoAccountSettings() : m_passwordDigest(), m_showStandardIcon(0), m_showXStatus(1), m_showPrivacyStatus(1),
                            m_showClientIcons(1), m_typingNotification(1)
    {
    }

    CZavString m_accountName;
    uint8_t m_passwordDigest[16];
    uint8_t m_showStandardIcon;
    uint8_t m_showXStatus;
    uint8_t m_showPrivacyStatus;
    uint8_t m_showClientIcons;
    uint8_t m_typingNotification;
};

class CUvoAccount
{
public:
    // A copy of the own screen name.
    CZavString GetAccountName() const { return m_settings.m_accountName; }

    CUvoAccountSettings m_settings;
};
