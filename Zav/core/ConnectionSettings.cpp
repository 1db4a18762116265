// The connection settings record's members. The record crosses from the network manager to
// the plug-ins by value and the core exports nothing, so the core and every plug-in compile
// this one source.
#include "NetConnection.h"

CConnectionSettings::CConnectionSettings()
    : m_nPort(0), m_nProxyType(PROXY_NONE), m_nProxyPort(0), m_nProxyAuthSlot(0), m_nSecure(SECURE_NONE)
{
}

CConnectionSettings::CConnectionSettings(const CConnectionSettings& other)
    : m_sNetworkName(other.m_sNetworkName), m_sHost(other.m_sHost), m_nPort(other.m_nPort),
      m_nProxyType(other.m_nProxyType), m_sProxyHost(other.m_sProxyHost), m_nProxyPort(other.m_nProxyPort),
      m_nProxyAuthSlot(other.m_nProxyAuthSlot), m_sProxyLogin(other.m_sProxyLogin),
      m_sProxyPassword(other.m_sProxyPassword), m_nSecure(other.m_nSecure)
{
}

CConnectionSettings& CConnectionSettings::operator=(const CConnectionSettings& other)
{
    if (this != &other)
    {
        m_sNetworkName = other.m_sNetworkName;
        m_sHost = other.m_sHost;
        m_nPort = other.m_nPort;
        m_nProxyType = other.m_nProxyType;
        m_sProxyHost = other.m_sProxyHost;
        m_nProxyPort = other.m_nProxyPort;
        m_nProxyAuthSlot = other.m_nProxyAuthSlot;
        m_sProxyLogin = other.m_sProxyLogin;
        m_sProxyPassword = other.m_sProxyPassword;
        m_nSecure = other.m_nSecure;
    }
    return *this;
}

CConnectionSettings::~CConnectionSettings()
{
}
