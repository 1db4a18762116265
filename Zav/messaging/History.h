// Per-contact history files ("History\<protocol>_<account>_<contact>.zlg"): appending one
// message, loading all or the most recent ones as log entries, and deleting the file.
#pragma once
#include <windows.h>
#include <stdint.h>
#include <string>
#include "ZavString.h"
#include "LogEntryInfo.h"

class CTlvChain;

// The file header in memory. The reserved fields and field42 are written back as read;
// the two strings keep their stored bytes so a header rewrite never moves the records.
struct HistoryHeader
{
    HistoryHeader();

    uint8_t m_nVersion;
    uint32_t m_nTotalSize;      // bytes of all records behind the strings
    uint8_t m_nReserved8;
    uint32_t m_nReserved9;
    uint32_t m_nReserved13;
    uint8_t m_nReserved17;
    uint32_t m_nReserved18;
    uint32_t m_nReserved22;
    uint32_t m_nReserved26;
    uint32_t m_nReserved30;
    uint32_t m_nCount;
    uint32_t m_nLastNumber;
    uint16_t m_nField42;
    CZavString m_strAccountName;
    CZavString m_strAlias;

    // The stored string bytes, terminator included (set by the reader, or from the
    // strings by SetStrings), and the offset of the first record.
    std::string m_rawAccountName;
    std::string m_rawAlias;
    uint32_t m_nRecordsStart;

    // Makes the stored forms from the two strings (UTF-8 with a terminating zero).
    void SetStrings(const CZavString& accountName, const CZavString& alias);
};

enum HistoryError
{
    HistoryOk = 0,
    HistoryCannotOpen = 1,
    HistoryBadHeader = 2,
    HistoryBadVersion = 3,
    HistoryIoError = 4
};

// What the history needs to know of a contact.
struct HistoryContact
{
    CZavString m_strProtocol;      // the protocol entry's name
    CZavString m_strAccount;       // the account's name without the GUID prefix
    CZavString m_strAccountName;   // the contact's "Account name"
    CZavString m_strAlias;         // the contact's current "CL Alias"
    bool m_bNotInList = false;
};

// Fills the record of a contact; false when the contact or its account is unknown. The
// default asks the contact-list data service and the protocols manager; tests and the
// program may install another (null restores the default).
typedef bool (*HistoryContactLookup)(unsigned int contactId, HistoryContact& out);
void SetHistoryContactLookup(HistoryContactLookup lookup);
bool LookupHistoryContact(unsigned int contactId, HistoryContact& out);

// The name shown on loaded outgoing entries (the message window's "your name").
void SetHistoryOwnName(const CZavString& name);
CZavString GetHistoryOwnName();

// Longest stored text in UTF-8 bytes, and longest record body a reader accepts.
const uint32_t kHistoryMaxText = 65535;
const uint32_t kHistoryMaxBody = 1024 * 1024;

// The file name made from the three names: separators, reserved and control characters
// become "_"; a path past MAX_PATH gets its contact part cut and a hash of the whole name.
// Empty when the result cannot be made.
CZavString MakeHistoryPath(const CZavString& appDir, const CZavString& protocol, const CZavString& account,
                           const CZavString& contactName);
// The contact's file path; creates the "History" folder. Empty for an unknown contact or
// one without "Account name".
CZavString GetHistoryPath(unsigned int contactId);

int ReadHistoryHeader(HANDLE file, HistoryHeader& header);
int WriteHistoryHeader(HANDLE file, const HistoryHeader& header);
int ReadHistoryRecord(HANDLE file, CTlvChain& chain);
int SkipHistoryRecord(HANDLE file);
int WriteHistoryRecord(HANDLE file, const CTlvChain& chain);

bool IsHistoryKept(bool notInList);
int AppendToHistory(unsigned int contactId, unsigned int direction, unsigned int unixTime, const CZavString& text);
int LoadHistory(unsigned int contactId, CLogEntryArray& entries);
int LoadRecentHistory(unsigned int contactId, unsigned int count, CLogEntryArray& entries);
bool DeleteHistory(unsigned int contactId);

// The text as stored: up to its first NUL, in UTF-8, cut at a whole character to fit
// kHistoryMaxText bytes.
std::string HistoryTextBytes(const CZavString& text);
